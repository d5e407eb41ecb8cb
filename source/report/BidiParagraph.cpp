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

void appendUtf16 (std::vector<UChar>& utf16, char32_t c)
{
    if (c > 0x10ffff)
        c = 0xfffd;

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

bool isJoiner (char32_t c)
{
    return c == 0x200c || c == 0x200d;
}

// A character that belongs with the one before it: a stretch never starts with one.
bool extendsThePrevious (char32_t c)
{
    const auto category = u_charType ((UChar32) c);

    return category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK || category == U_COMBINING_SPACING_MARK
        || isJoiner (c) || directionOf (c) == U_DIR_NON_SPACING_MARK
        || u_hasBinaryProperty ((UChar32) c, UCHAR_GRAPHEME_EXTEND)
        || u_hasBinaryProperty ((UChar32) c, UCHAR_EMOJI_MODIFIER);
}

//==============================================================================
// A stretch may end before the first strong letter of a first-strong isolate: each one
// becomes the isolate that its letter asks for (left to right when it has none), before
// any stretch is cut.
std::vector<char32_t> withFirstStrongIsolatesResolved (const std::vector<char32_t>& text)
{
    auto resolved = text;
    std::vector<std::pair<size_t, bool>> open; // each open isolate, and whether it waits for a letter

    const auto settle = [&] (const std::pair<size_t, bool>& isolate, char32_t control)
    {
        if (isolate.second)
            resolved[isolate.first] = control;
    };

    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto direction = directionOf (text[i]);

        if (opensIsolate (direction))
        {
            open.emplace_back (i, direction == U_FIRST_STRONG_ISOLATE);
        }
        else if (direction == U_POP_DIRECTIONAL_ISOLATE && ! open.empty())
        {
            settle (open.back(), 0x2066);
            open.pop_back();
        }
        else if (isStrong (direction) && ! open.empty())
        {
            settle (open.back(), direction == U_LEFT_TO_RIGHT ? 0x2066 : 0x2067);
            open.back().second = false;
        }
        else if (direction == U_BLOCK_SEPARATOR)
        {
            for (const auto& isolate : open)
                settle (isolate, 0x2066);

            open.clear();
        }
    }

    for (const auto& isolate : open)
        settle (isolate, 0x2066);

    return resolved;
}

//==============================================================================
// The embeddings, overrides and isolates open at a point of a paragraph, kept as the
// algorithm's rules X1 to X8 keep them, with the last strong letter seen at each depth:
// what a stretch that starts there must be prefixed with to resolve as the whole would.
// Controls beyond the deepest level are counted, as the algorithm counts them, but not
// carried.
class OpenControls
{
public:
    explicit OpenControls (unsigned char baseLevel)
        : entries { { 0, baseLevel, false, U_OTHER_NEUTRAL } }
    {
    }

    bool noneOpen() const noexcept { return entries.size() == 1 && overflowIsolates == 0 && overflowEmbeddings == 0; }

    // First-strong isolates must have been resolved.
    void step (char32_t c)
    {
        const auto direction = directionOf (c);

        switch (direction)
        {
            case U_LEFT_TO_RIGHT:
            case U_RIGHT_TO_LEFT:
            case U_RIGHT_TO_LEFT_ARABIC:
                entries.back().lastStrong = direction;
                break;

            case U_LEFT_TO_RIGHT_EMBEDDING:
            case U_LEFT_TO_RIGHT_OVERRIDE:
            case U_RIGHT_TO_LEFT_EMBEDDING:
            case U_RIGHT_TO_LEFT_OVERRIDE:
            case U_LEFT_TO_RIGHT_ISOLATE:
            case U_RIGHT_TO_LEFT_ISOLATE:
                open (c, direction);
                break;

            case U_POP_DIRECTIONAL_FORMAT:
                if (overflowIsolates > 0)
                    break;

                if (overflowEmbeddings > 0)
                {
                    --overflowEmbeddings;
                }
                else if (entries.size() > 1 && ! entries.back().isolate)
                {
                    // The text after an embedding starts a level run whose start takes the
                    // direction of the higher level, the embedding's.
                    const auto closed = entries.back().level;
                    entries.pop_back();
                    entries.back().lastStrong = (closed & 1) != 0 ? U_RIGHT_TO_LEFT : U_LEFT_TO_RIGHT;
                }
                break;

            case U_POP_DIRECTIONAL_ISOLATE:
                if (overflowIsolates > 0)
                {
                    --overflowIsolates;
                }
                else if (validIsolates > 0)
                {
                    overflowEmbeddings = 0;

                    while (! entries.back().isolate)
                        entries.pop_back();

                    entries.pop_back();
                    --validIsolates;
                }
                break;

            case U_BLOCK_SEPARATOR:
                entries.resize (1);
                entries.back().lastStrong = U_OTHER_NEUTRAL;
                validIsolates = overflowIsolates = overflowEmbeddings = 0;
                break;

            default:
                break;
        }
    }

    void appendTo (std::vector<UChar>& utf16) const
    {
        for (const auto& entry : entries)
        {
            if (entry.control != 0)
                appendUtf16 (utf16, entry.control);

            if (entry.lastStrong != U_OTHER_NEUTRAL)
                utf16.push_back (entry.lastStrong == U_LEFT_TO_RIGHT ? 0x200e : entry.lastStrong == U_RIGHT_TO_LEFT ? 0x200f : 0x061c);
        }
    }

private:
    struct Entry
    {
        char32_t control;
        unsigned char level;
        bool isolate;
        UCharDirection lastStrong;
    };

    void open (char32_t control, UCharDirection direction)
    {
        const auto rightToLeft = direction == U_RIGHT_TO_LEFT_EMBEDDING || direction == U_RIGHT_TO_LEFT_OVERRIDE
                              || direction == U_RIGHT_TO_LEFT_ISOLATE;
        const auto isolate = direction == U_LEFT_TO_RIGHT_ISOLATE || direction == U_RIGHT_TO_LEFT_ISOLATE;
        const auto current = entries.back().level;
        const auto level = rightToLeft ? (current + 1) | 1 : (current + 2) & ~1;

        if (level <= UBIDI_MAX_EXPLICIT_LEVEL && overflowIsolates == 0 && overflowEmbeddings == 0)
        {
            entries.push_back ({ control, (unsigned char) level, isolate, U_OTHER_NEUTRAL });
            validIsolates += isolate ? 1 : 0;
        }
        else if (isolate)
        {
            ++overflowIsolates;
        }
        else if (overflowIsolates == 0)
        {
            ++overflowEmbeddings;
        }
    }

    std::vector<Entry> entries;
    int validIsolates = 0, overflowIsolates = 0, overflowEmbeddings = 0;
};

//==============================================================================
// For each place between two characters, 1 where no bracket pair spans it, paired as the
// algorithm pairs them (within 63 open brackets) but across the whole text: a cut inside
// a pair resolves its halves apart.
std::vector<unsigned char> placesOutsideBracketPairs (const std::vector<char32_t>& text)
{
    std::vector<int> spanning (text.size() + 1);
    std::vector<std::pair<UChar32, size_t>> openers; // each one's closing bracket and place

    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = (UChar32) text[i];
        const auto type = (UBidiPairedBracketType) u_getIntPropertyValue (c, UCHAR_BIDI_PAIRED_BRACKET_TYPE);

        if (type == U_BPT_OPEN)
        {
            if (openers.size() == 63)
                openers.clear();

            openers.emplace_back (u_getBidiPairedBracket (c), i);
        }
        else if (type == U_BPT_CLOSE)
        {
            for (auto opener = openers.size(); opener-- > 0;)
            {
                if (openers[opener].first == c)
                {
                    ++spanning[openers[opener].second + 1];
                    --spanning[i + 1];
                    openers.resize (opener);
                    break;
                }
            }
        }
    }

    std::vector<unsigned char> outside (text.size() + 1);

    for (size_t i = 0, depth = 0; i <= text.size(); ++i)
    {
        depth += (size_t) spanning[i];
        outside[i] = depth == 0 ? 1 : 0;
    }

    return outside;
}

//==============================================================================
// Where the stretch that starts at `start` ends: the whole rest when it is short enough,
// else the best cut in the stretch's second half, the latest among equals. One outside
// every control beats one inside, then one outside every bracket pair; then between two
// strong letters, where neither side's levels depend on the other, beats after white
// space, which beats anywhere else. A stretch whose second half is all marks takes the
// rest of them.
size_t endOfStretch (const std::vector<char32_t>& text, const std::vector<unsigned char>& freedom, size_t start)
{
    const auto limit = start + (size_t) BidiParagraph::longestWholeParagraph;

    if (text.size() <= limit)
        return text.size();

    const auto canCut = [&text] (size_t cut) { return ! extendsThePrevious (text[cut]) && ! isJoiner (text[cut - 1]); };

    auto best = limit;
    auto bestScore = -1;

    for (auto cut = limit; cut > start + (size_t) BidiParagraph::longestWholeParagraph / 2 && bestScore < 11; --cut)
    {
        if (! canCut (cut))
            continue;

        const auto before = directionOf (text[cut - 1]);
        const auto where = isStrong (before) && isStrong (directionOf (text[cut])) ? 2
                         : before == U_WHITE_SPACE_NEUTRAL                          ? 1
                                                                                    : 0;
        const auto score = freedom[cut] * 3 + where;

        if (score > bestScore)
        {
            best = cut;
            bestScore = score;
        }
    }

    if (bestScore < 0)
        while (best < text.size() && ! canCut (best))
            ++best;

    return best;
}

bool endsLookAhead (UCharDirection direction)
{
    return isStrong (direction) || direction == U_EUROPEAN_NUMBER || direction == U_ARABIC_NUMBER || direction == U_BLOCK_SEPARATOR;
}

constexpr size_t longestLookAhead = 256;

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

    // Levels for characters start to end of the text, whose units in utf16 follow the
    // carried ones; a stretch that ICU refuses keeps the paragraph's level.
    const auto resolve = [&] (const std::vector<char32_t>& characters, size_t start, size_t end, size_t carried)
    {
        auto status = U_ZERO_ERROR;
        ubidi_setPara (bidi.get(), utf16.data(), (int32_t) utf16.size(), baseLevel, nullptr, &status);
        const auto* resolved = U_SUCCESS (status) ? ubidi_getLevels (bidi.get(), &status) : nullptr;

        if (resolved == nullptr || U_FAILURE (status))
            return;

        for (size_t i = start, unit = carried; i < end; unit += characters[i] >= 0x10000 && characters[i] <= 0x10ffff ? 2 : 1, ++i)
            levels[i] = resolved[unit];
    };

    if (bidi == nullptr || text.empty())
        return;

    if (text.size() <= (size_t) longestWholeParagraph)
    {
        for (const auto c : text)
            appendUtf16 (utf16, c);

        resolve (text, 0, text.size(), 0);
        return;
    }

    const auto characters = withFirstStrongIsolatesResolved (text);
    // 3 where nothing is open, 2 inside brackets only, 1 inside controls only.
    auto freedom = placesOutsideBracketPairs (characters);
    OpenControls open (baseLevel);

    for (size_t i = 0; i < characters.size(); ++i)
    {
        freedom[i] += open.noneOpen() ? 2 : 0;
        open.step (characters[i]);
    }

    open = OpenControls (baseLevel);

    for (size_t start = 0; start < characters.size();)
    {
        const auto end = endOfStretch (characters, freedom, start);

        utf16.clear();
        open.appendTo (utf16);
        const auto carried = utf16.size();

        for (auto i = start; i < end; ++i)
        {
            appendUtf16 (utf16, characters[i]);
            open.step (characters[i]);
        }

        // What follows the cut, up to the first letter or number, resolves the neutrals
        // before it, and keeps the stretch's last white space from taking the paragraph's
        // level as a line's end would.
        for (auto i = end; i < std::min (characters.size(), end + longestLookAhead); ++i)
        {
            appendUtf16 (utf16, characters[i]);

            if (endsLookAhead (directionOf (characters[i])))
                break;
        }

        resolve (characters, start, end, carried);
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
