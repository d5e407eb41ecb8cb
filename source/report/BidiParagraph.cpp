#include "BidiParagraph.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <memory>
#include <numeric>

namespace
{
UCharDirection directionOf (char32_t c)
{
    return u_charDirection ((UChar32) c);
}

bool isStrong (UCharDirection direction)
{
    return direction == U_LEFT_TO_RIGHT || direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
}

bool opensIsolate (UCharDirection direction)
{
    return direction == U_LEFT_TO_RIGHT_ISOLATE || direction == U_RIGHT_TO_LEFT_ISOLATE || direction == U_FIRST_STRONG_ISOLATE;
}

bool isSeparator (UCharDirection direction)
{
    return direction == U_SEGMENT_SEPARATOR || direction == U_BLOCK_SEPARATOR;
}

// What takes the paragraph's level at the end of a line or before a separator: white
// space and isolate controls, and the controls that the algorithm removes with them.
bool isWhiteSpaceOrControl (UCharDirection direction)
{
    switch (direction)
    {
        case U_WHITE_SPACE_NEUTRAL:
        case U_LEFT_TO_RIGHT_ISOLATE:
        case U_RIGHT_TO_LEFT_ISOLATE:
        case U_FIRST_STRONG_ISOLATE:
        case U_POP_DIRECTIONAL_ISOLATE:
        case U_BOUNDARY_NEUTRAL:
        case U_LEFT_TO_RIGHT_EMBEDDING:
        case U_RIGHT_TO_LEFT_EMBEDDING:
        case U_LEFT_TO_RIGHT_OVERRIDE:
        case U_RIGHT_TO_LEFT_OVERRIDE:
        case U_POP_DIRECTIONAL_FORMAT:
            return true;
        default:
            return false;
    }
}

// Where the stretch that starts at `start` ends: the whole rest when it is short enough,
// else between two strong letters in the stretch's second half, where the levels on
// either side depend on nothing across the cut, unless explicit controls or brackets
// span it.
size_t endOfStretch (const std::vector<char32_t>& text, size_t start)
{
    const auto limit = start + (size_t) BidiParagraph::longestWholeParagraph;

    if (text.size() <= limit)
        return text.size();

    for (auto cut = limit; cut > start + (size_t) BidiParagraph::longestWholeParagraph / 2; --cut)
        if (isStrong (directionOf (text[cut])) && isStrong (directionOf (text[cut - 1])))
            return cut;

    return limit;
}

struct BidiCloser
{
    void operator() (UBiDi* bidi) const { ubidi_close (bidi); }
};
} // namespace

//==============================================================================
BidiParagraph::BidiParagraph (const std::vector<char32_t>& text)
{
    int isolates = 0;

    for (const auto c : text)
    {
        const auto direction = directionOf (c);

        if (opensIsolate (direction))
        {
            ++isolates;
        }
        else if (direction == U_POP_DIRECTIONAL_ISOLATE)
        {
            isolates = std::max (0, isolates - 1);
        }
        else if (isolates == 0 && isStrong (direction))
        {
            baseLevel = direction == U_LEFT_TO_RIGHT ? 0 : 1;
            break;
        }
    }

    levels.assign (text.size(), baseLevel);

    const std::unique_ptr<UBiDi, BidiCloser> bidi (ubidi_open());
    std::vector<UChar> utf16;

    for (size_t start = 0; bidi != nullptr && start < text.size();)
    {
        const auto end = endOfStretch (text, start);
        utf16.clear();

        for (auto i = start; i < end; ++i)
        {
            const auto c = text[i] <= 0x10ffff ? text[i] : 0xfffd;

            if (c >= 0x10000)
            {
                utf16.push_back ((UChar) (0xd800 + ((c - 0x10000) >> 10)));
                utf16.push_back ((UChar) (0xdc00 + ((c - 0x10000) & 0x3ff)));
            }
            else
            {
                utf16.push_back ((UChar) c);
            }
        }

        // A stretch that ICU refuses keeps the paragraph's level.
        auto status = U_ZERO_ERROR;
        ubidi_setPara (bidi.get(), utf16.data(), (int32_t) utf16.size(), baseLevel, nullptr, &status);
        const auto* resolved = U_SUCCESS (status) ? ubidi_getLevels (bidi.get(), &status) : nullptr;

        if (resolved != nullptr && U_SUCCESS (status))
        {
            for (size_t i = start, unit = 0; i < end; unit += text[i] >= 0x10000 && text[i] <= 0x10ffff ? 2 : 1, ++i)
                levels[i] = resolved[unit];
        }

        start = end;
    }
}

void BidiParagraph::orderLine (const std::vector<char32_t>& text, int begin, int end,
                               std::vector<int>& visualOrder, std::vector<unsigned char>& lineLevels) const
{
    const auto count = std::max (0, end - begin);
    lineLevels.assign (levels.begin() + begin, levels.begin() + begin + count);

    // White space at the line's end, separators and the white space before them go to the
    // paragraph's level.
    auto trailing = true;

    for (int i = count - 1; i >= 0; --i)
    {
        const auto direction = directionOf (text[(size_t) (begin + i)]);
        trailing = isSeparator (direction) || (trailing && isWhiteSpaceOrControl (direction));

        if (trailing)
            lineLevels[(size_t) i] = baseLevel;
    }

    // ICU leaves the map alone for levels it does not take; they stay in logical order.
    std::vector<int32_t> map ((size_t) count);
    std::iota (map.begin(), map.end(), 0);

    if (count > 0)
        ubidi_reorderVisual (lineLevels.data(), count, map.data());

    visualOrder.resize ((size_t) count);

    for (int i = 0; i < count; ++i)
        visualOrder[(size_t) i] = begin + map[(size_t) i];
}
