#include "ReportTypesetter.h"

#include <AbstractContentContext.h>
#include <FreeTypeFaceWrapper.h>
#include <PDFUsedFont.h>
#include <PDFWriter.h>

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace
{
constexpr char32_t replacementMark = 0xfffd;
constexpr char32_t zeroWidthSpace = 0x200b;

hb_unicode_funcs_t* unicodeData()
{
    return hb_unicode_funcs_get_default();
}

hb_unicode_general_category_t categoryOf (char32_t c)
{
    return hb_unicode_general_category (unicodeData(), c);
}

hb_script_t scriptOf (char32_t c)
{
    return hb_unicode_script (unicodeData(), c);
}

bool isSharedScript (hb_script_t script)
{
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

bool isMark (char32_t c)
{
    const auto category = categoryOf (c);
    return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK
        || category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK
        || category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// Invisible characters that steer joining, direction or variants: they need no glyph, and
// HarfBuzz leaves them out where the font has none.
bool isIgnorable (char32_t c)
{
    return categoryOf (c) == HB_UNICODE_GENERAL_CATEGORY_FORMAT
        || (c >= 0xfe00 && c <= 0xfe0f) || (c >= 0xe0100 && c <= 0xe01ef);
}

bool isRegionalIndicator (char32_t c)
{
    return c >= 0x1f1e6 && c <= 0x1f1ff;
}

// Whether c belongs to the unit (the user-perceived character) that previous is part of:
// marks, joiners and emoji modifiers stay with what they modify, and a consonant after a
// virama joins it in a conjunct.
bool continuesUnit (char32_t previous, char32_t c)
{
    if (isMark (c) || c == 0x200c || c == 0x200d || previous == 0x200d)
        return true;

    if ((c >= 0x1f3fb && c <= 0x1f3ff) || (c >= 0xe0020 && c <= 0xe007f))
        return true;

    return hb_unicode_combining_class (unicodeData(), previous) == HB_UNICODE_COMBINING_CLASS_VIRAMA
        && categoryOf (c) == HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER;
}

//==============================================================================
// Line breaking inside text without spaces: between ideographs and kana, except before
// closing punctuation, small kana and the prolonged sound mark, or after opening punctuation.

bool isIdeographic (char32_t c)
{
    const auto script = scriptOf (c);
    return script == HB_SCRIPT_HAN || script == HB_SCRIPT_HIRAGANA || script == HB_SCRIPT_KATAKANA
        || script == HB_SCRIPT_BOPOMOFO || (c >= 0x3000 && c <= 0x303f) || (c >= 0xff00 && c <= 0xffef);
}

bool mustNotStartLine (char32_t c)
{
    static const std::u32string smallKana (U"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308e\u3095\u3096"
                                           U"\u30a1\u30a3\u30a5\u30a7\u30a9\u30c3\u30e3\u30e5\u30e7\u30ee\u30f5\u30f6\u30fc");
    const auto category = categoryOf (c);
    return category == HB_UNICODE_GENERAL_CATEGORY_CLOSE_PUNCTUATION
        || category == HB_UNICODE_GENERAL_CATEGORY_FINAL_PUNCTUATION
        || category == HB_UNICODE_GENERAL_CATEGORY_OTHER_PUNCTUATION
        || smallKana.find (c) != std::u32string::npos;
}

bool mustNotEndLine (char32_t c)
{
    const auto category = categoryOf (c);
    return category == HB_UNICODE_GENERAL_CATEGORY_OPEN_PUNCTUATION
        || category == HB_UNICODE_GENERAL_CATEGORY_INITIAL_PUNCTUATION;
}

bool isWhiteSpace (char32_t c)
{
    return juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) c);
}

juce::String codePointName (juce::juce_wchar c)
{
    return "U+" + juce::String::toHexString ((int) c).toUpperCase().paddedLeft ('0', 4);
}

std::string utf16Hex (const std::u32string& text)
{
    juce::String hex ("<FEFF");

    for (auto c : text)
    {
        if (c >= 0x10000)
        {
            c -= 0x10000;
            hex << juce::String::toHexString ((int) (0xd800 + (c >> 10))).paddedLeft ('0', 4)
                << juce::String::toHexString ((int) (0xdc00 + (c & 0x3ff))).paddedLeft ('0', 4);
        }
        else
        {
            hex << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
        }
    }

    return (hex + ">").toStdString();
}
} // namespace

//==============================================================================
juce::String stringOfCharacters (const char32_t* begin, const char32_t* end)
{
    using Pointer = juce::CharPointer_UTF32;
    return juce::String (Pointer (reinterpret_cast<const Pointer::CharType*> (begin)),
                         Pointer (reinterpret_cast<const Pointer::CharType*> (end)));
}

//==============================================================================
void drawGlyphRun (AbstractContentContext& context, const GlyphRun& run)
{
    if (run.glyphs.empty() || run.font == nullptr)
        return;

    // Readers take a run's text from its glyphs, in the order they stand; where the glyphs of
    // a script do not follow its characters, the run says what it reads.
    if (! run.actualText.empty())
        context.WriteFreeCode ("/Span <</ActualText " + utf16Hex (run.actualText) + ">> BDC\n");

    context.SetupColor (AbstractContentContext::TextOptions (run.font, run.size, AbstractContentContext::eGray, 0));
    context.BT();
    context.Tf (run.font, run.size);
    context.Tm (1, 0, 0, 1, run.x, run.y);

    // Each glyph goes where HarfBuzz put it: the font's own width moves the pen after a
    // glyph, and a TJ adjustment (in thousandths of an em, leftwards) makes up the rest;
    // a glyph set above or below the baseline goes in a TJ of its own with a text rise.
    GlyphUnicodeMappingListOrDoubleList items;
    GlyphUnicodeMappingList glyphs;
    double pen = 0, natural = 0, rise = 0;

    const auto showPending = [&]
    {
        if (! glyphs.empty())
            items.push_back (glyphs);

        glyphs.clear();

        if (! items.empty())
            context.TJ (items);

        items.clear();
    };

    for (const auto& glyph : run.glyphs)
    {
        if (glyph.yOffset != rise)
        {
            showPending();
            rise = glyph.yOffset;
            context.Ts (rise * run.size);
        }

        const auto target = (pen + glyph.xOffset) * 1000.0;
        const auto shift = std::round ((natural - target) * 1000.0) / 1000.0;

        if (shift != 0)
        {
            if (! glyphs.empty())
                items.push_back (glyphs);

            glyphs.clear();
            items.push_back (shift);
        }

        glyphs.push_back (GlyphUnicodeMapping (glyph.id, ULongVector (glyph.text.begin(), glyph.text.end())));
        natural += glyph.pdfWidth - shift; // where the font's own width leaves the text position
        pen += glyph.advance;
    }

    showPending();

    if (rise != 0)
        context.Ts (0);

    context.ET();

    if (! run.actualText.empty())
        context.WriteFreeCode ("EMC\n");
}

PDFUsedFont* loadGlyphRunFont (PDFWriter& writer, const juce::String& path)
{
    // PDF-Writer keeps one font object per path: the same file asked for under an
    // equivalent path is an object of its own.
    const auto slash = path.lastIndexOfChar ('/');
    const auto ownPath = path.substring (0, slash + 1) + "./" + path.substring (slash + 1);
    auto* font = writer.GetFontForFile (ownPath.toStdString(), 0);

    // A font whose first glyphs cannot take the simple form is written in its CID form from
    // then on: the first glyph handed over, the empty glyph with no text, settles it.
    if (font != nullptr)
    {
        ObjectIDType fontObject = 0;
        UShortList codes;
        bool isCid = false;

        if (font->EncodeStringForShowing ({ GlyphUnicodeMapping (0, ULongVector()) }, fontObject, codes, isCid) != PDFHummus::eSuccess
            || ! isCid)
            return nullptr;
    }

    return font;
}

//==============================================================================
double ShapedText::width (int begin, int end, int size) const
{
    if (end <= begin)
        return 0;

    const auto before = begin > 0 ? unitEnds[(size_t) begin - 1] : 0.0;
    return (unitEnds[(size_t) end - 1] - before) * size;
}

int ShapedText::nextBreak (int from) const
{
    return from < length() ? breaks[(size_t) std::max (0, from)] : -1;
}

bool ShapedText::isSpace (int unit) const
{
    return isWhiteSpace (characters[(size_t) unitStarts[(size_t) unit]]);
}

juce::String ShapedText::text (int begin, int end) const
{
    return stringOfCharacters (characters.data() + unitStarts[(size_t) begin], characters.data() + unitStarts[(size_t) end]);
}

//==============================================================================
struct ReportTypesetter::Face
{
    Face (const juce::String& filePath, PDFUsedFont* loaded)
        : path (filePath),
          blob (hb_blob_create_from_file (filePath.toRawUTF8())),
          face (hb_face_create (blob, 0)),
          font (hb_font_create (face)),
          unitsPerEm (std::max (1u, hb_face_get_upem (face))),
          usable (hb_face_get_glyph_count (face) > 0),
          pdfFont (loaded)
    {
    }

    ~Face()
    {
        hb_font_destroy (font);
        hb_face_destroy (face);
        hb_blob_destroy (blob);
    }

    bool has (char32_t c) const
    {
        hb_codepoint_t glyph = 0;
        return usable && hb_font_get_nominal_glyph (font, c, &glyph);
    }

    /** The glyph's width as PDF-Writer writes it into the font's dictionary, in
        thousandths of an em. */
    double pdfWidthOf (unsigned short glyph)
    {
        if (pdfFont == nullptr)
            return 0;

        auto found = pdfWidths.find (glyph);

        if (found == pdfWidths.end())
            found = pdfWidths.emplace (glyph, (double) pdfFont->GetFreeTypeFont()->GetGlyphWidth (glyph)).first;

        return found->second;
    }

    /** The characters that the font draws with the glyph of a lower code point, such as
        U+00A0 with the space's: a glyph reads back as one text in a whole file. */
    void findCharactersSharingAGlyph()
    {
        auto* unicodes = hb_set_create();
        hb_face_collect_unicodes (face, unicodes);
        std::unordered_set<hb_codepoint_t> glyphsSeen;

        for (hb_codepoint_t c = HB_SET_VALUE_INVALID; hb_set_next (unicodes, &c);)
        {
            hb_codepoint_t glyph = 0;

            if (hb_font_get_nominal_glyph (font, c, &glyph) && ! glyphsSeen.insert (glyph).second)
                sharingAGlyph.insert ((char32_t) c);
        }

        hb_set_destroy (unicodes);
    }

    /** The text that PDF-Writer keeps for the glyph, as the first run that drew it gave it:
        the glyph reads back as that text wherever it stands in the file. */
    const std::vector<unsigned long>& textOfGlyph (unsigned short glyph, const std::vector<unsigned long>& text)
    {
        return textsOfGlyphs.try_emplace (glyph, text).first->second;
    }

    const juce::String path;
    hb_blob_t* const blob;
    hb_face_t* const face;
    hb_font_t* const font;
    const unsigned int unitsPerEm;
    bool usable;
    PDFUsedFont* pdfFont;
    std::unordered_map<unsigned short, double> pdfWidths;
    std::unordered_set<char32_t> sharingAGlyph;

    // The empty glyph has no text: it settled the font's form (loadGlyphRunFont).
    std::unordered_map<unsigned short, std::vector<unsigned long>> textsOfGlyphs { { 0, {} } };

    JUCE_DECLARE_NON_COPYABLE (Face)
};

//==============================================================================
ReportTypesetter::ReportTypesetter (const juce::String& primaryRegularPath, const juce::String& primaryBoldPath,
                                    const std::vector<FallbackFont>& fallbacks, FontLoader fontLoader)
    : loadFont (std::move (fontLoader))
{
    for (const auto& path : { primaryRegularPath, primaryBoldPath })
    {
        faces.push_back (std::make_unique<Face> (path, nullptr));
        faces.back()->findCharactersSharingAGlyph();
    }

    chains[0].push_back (0);
    chains[1].push_back (1);

    std::map<juce::String, int> byPath;

    const auto faceFor = [&] (const juce::String& path)
    {
        if (const auto found = byPath.find (path); found != byPath.end())
            return found->second;

        faces.push_back (std::make_unique<Face> (path, nullptr));
        return byPath[path] = (int) faces.size() - 1;
    };

    for (const auto& fallback : fallbacks)
    {
        const int weights[] { faceFor (fallback.regularPath), faceFor (fallback.boldPath.isNotEmpty() ? fallback.boldPath : fallback.regularPath) };

        for (int weight = 0; weight < 2; ++weight)
        {
            chains[weight].push_back (weights[weight]);

            for (const auto& code : juce::StringArray::fromTokens (fallback.scripts, false))
                preferred[weight].emplace ((unsigned int) hb_script_from_string (code.toRawUTF8(), -1), weights[weight]);
        }
    }
}

ReportTypesetter::~ReportTypesetter() = default;

bool ReportTypesetter::isPlain (const juce::String& text, bool bold) const
{
    const auto& primary = *faces[bold ? 1 : 0];

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (char32_t) p.getAndAdvance();

        if ((c < 0x20 || c >= 0x7f) && (! primary.has (c) || primary.sharingAGlyph.count (c) != 0))
            return false;
    }

    return true;
}

PDFUsedFont* ReportTypesetter::pdfFontOf (Face& face)
{
    if (face.pdfFont == nullptr && face.usable)
    {
        face.pdfFont = loadFont != nullptr ? loadFont (face.path) : nullptr;
        face.usable = face.pdfFont != nullptr;
    }

    return face.pdfFont;
}

// The face for a unit of characters: Liberation Sans whenever it has them all, else the
// face that comes first for the unit's script, else the first fallback that has them all.
// Spaces, digits and punctuation stay in the face of the text around them when it has them.
// Failing all that, the first face that has the unit's first character; -1 when none has.
int ReportTypesetter::chooseFace (bool bold, const char32_t* characters, int count, int previous) const
{
    const auto& chain = chains[bold ? 1 : 0];

    const auto hasAll = [&] (int index)
    {
        const auto& face = *faces[(size_t) index];

        for (int i = 0; i < count; ++i)
            if (! isIgnorable (characters[i]) && ! face.has (characters[i]))
                return false;

        return true;
    };

    const auto script = scriptOf (characters[0]);

    if (isSharedScript (script) && previous >= 0 && hasAll (previous))
        return previous;

    if (hasAll (chain.front()))
        return chain.front();

    const auto& preferences = preferred[bold ? 1 : 0];

    if (const auto found = preferences.find ((unsigned int) script); found != preferences.end() && hasAll (found->second))
        return found->second;

    for (const auto index : chain)
        if (hasAll (index))
            return index;

    for (const auto index : chain)
        if (faces[(size_t) index]->has (characters[0]))
            return index;

    return -1;
}

ShapedText ReportTypesetter::shape (const juce::String& text, bool bold)
{
    ShapedText shaped;
    auto& characters = shaped.characters;

    // Controls have no glyph; the report's text keeps none but the white space they stand for.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (char32_t) p.getAndAdvance();
        characters.push_back (c < 0x20 || c == 0x7f ? U' ' : c);
    }

    const auto count = (int) characters.size();

    if (count == 0)
    {
        shaped.unitStarts.push_back (0);
        return shaped;
    }

    //==============================================================================
    // Order: the paragraph's embedding levels, its direction taken from its first strong
    // character (left to right when it has none).
    shaped.bidi = BidiParagraph (characters);
    const auto& levels = shaped.bidi.getLevels();

    // Past the most marks on one base, further marks are not printed, and invisible
    // characters are left out: HarfBuzz takes time in the square of a base's marks.
    auto& dropped = shaped.dropped;
    dropped.assign ((size_t) count, false);

    for (int i = 0, onBase = 0; i < count; ++i)
    {
        const auto c = characters[(size_t) i];

        if (! (isMark (c) || isIgnorable (c)))
            onBase = 0;
        else if (++onBase > ShapedText::mostMarksOnABase)
            dropped[(size_t) i] = true;
    }

    //==============================================================================
    // Units, and a face for each character: the unit's face where it has the character,
    // else the replacement mark.
    std::vector<bool> startsUnit ((size_t) count + 1, true);

    for (int i = 1, regionalIndicators = isRegionalIndicator (characters[0]) ? 1 : 0; i < count; ++i)
    {
        const auto c = characters[(size_t) i];
        startsUnit[(size_t) i] = ! (continuesUnit (characters[(size_t) i - 1], c)
                                    || (isRegionalIndicator (c) && regionalIndicators % 2 == 1));
        regionalIndicators = isRegionalIndicator (c) ? regionalIndicators + 1 : 0;
    }

    // HarfBuzz also takes time in the square of a syllable's length: a unit longer than any
    // script needs is cut, and each piece is shaped on its own.
    std::vector<bool> startsRun ((size_t) count + 1, false);

    for (int i = 0, inUnit = 0; i < count; ++i)
    {
        if (startsUnit[(size_t) i])
            inUnit = 0;

        if (dropped[(size_t) i])
            continue;

        if (inUnit == ShapedText::mostCharactersOfAUnit)
        {
            startsUnit[(size_t) i] = true;
            startsRun[(size_t) i] = true;
            inUnit = 0;
        }

        ++inUnit;
    }

    const auto& chain = chains[bold ? 1 : 0];
    auto shapingCharacters = characters;
    std::vector<int> faceOf ((size_t) count, chain.front());
    int replacementFace = -1;

    const auto findReplacementFace = [&]
    {
        if (replacementFace < 0)
        {
            for (const auto index : chain)
                if (faces[(size_t) index]->has (replacementMark) && pdfFontOf (*faces[(size_t) index]) != nullptr)
                    return replacementFace = index;

            replacementFace = chain.front();

            for (const auto index : chain)
                if (pdfFontOf (*faces[(size_t) index]) != nullptr)
                    return replacementFace = index;
        }

        return replacementFace;
    };

    for (int start = 0, previous = -1; start < count;)
    {
        int end = start + 1;

        while (! startsUnit[(size_t) end])
            ++end;

        auto face = chooseFace (bold, characters.data() + start, end - start, previous);

        // A fallback is loaded into the PDF when first chosen; one that PDF-Writer cannot
        // load is passed over from then on.
        while (face >= 0 && pdfFontOf (*faces[(size_t) face]) == nullptr)
            face = chooseFace (bold, characters.data() + start, end - start, previous);

        // One mark stands for each stretch of a unit that no font has; the rest of the
        // stretch becomes a zero width space, which HarfBuzz leaves out.
        auto inStretch = false;

        for (int i = start; i < end; ++i)
        {
            const auto c = characters[(size_t) i];

            if (dropped[(size_t) i])
            {
                faceOf[(size_t) i] = i > start ? faceOf[(size_t) i - 1] : std::max (face, chain.front());

                if (! isIgnorable (c))
                    shaped.missing.push_back ((juce::juce_wchar) c);
            }
            else if (face >= 0 && (isIgnorable (c) || faces[(size_t) face]->has (c)))
            {
                faceOf[(size_t) i] = face;
                inStretch = inStretch && isIgnorable (c);
            }
            else if (isIgnorable (c))
            {
                faceOf[(size_t) i] = findReplacementFace();
            }
            else
            {
                const auto replacement = findReplacementFace();
                faceOf[(size_t) i] = replacement;
                shapingCharacters[(size_t) i] = inStretch ? zeroWidthSpace
                                              : faces[(size_t) replacement]->has (replacementMark) ? replacementMark : U'?';
                inStretch = true;
                shaped.missing.push_back ((juce::juce_wchar) c);
            }
        }

        if (face >= 0)
            previous = face;

        start = end;
    }

    //==============================================================================
    // Runs of one face, one level and one script, each shaped by HarfBuzz with the whole
    // text around it as context.
    std::vector<hb_script_t> scripts ((size_t) count, HB_SCRIPT_COMMON);

    for (int i = 0; i < count; ++i)
    {
        const auto script = scriptOf (characters[(size_t) i]);
        scripts[(size_t) i] = ! isSharedScript (script) ? script : (i > 0 ? scripts[(size_t) i - 1] : HB_SCRIPT_COMMON);
    }

    for (int i = count - 1; i > 0; --i)
        if (scripts[(size_t) i - 1] == HB_SCRIPT_COMMON)
            scripts[(size_t) i - 1] = scripts[(size_t) i];

    shaped.runOfCharacter.assign ((size_t) count, 0);
    auto* buffer = hb_buffer_create();

    for (int start = 0; start < count;)
    {
        int end = start + 1;

        for (int inRun = 1; end < count && ! startsRun[(size_t) end] && faceOf[(size_t) end] == faceOf[(size_t) start]
                             && levels[(size_t) end] == levels[(size_t) start] && scripts[(size_t) end] == scripts[(size_t) start]
                             && ! (startsUnit[(size_t) end] && inRun >= ShapedText::longestRun);
             ++end)
        {
            if (! dropped[(size_t) end])
                ++inRun;
        }

        ShapedText::Run run;
        run.begin = start;
        run.end = end;
        run.face = faceOf[(size_t) start];
        run.rightToLeft = (levels[(size_t) start] & 1) != 0;

        auto& face = *faces[(size_t) run.face];
        hb_buffer_clear_contents (buffer);

        // The run's characters but those dropped, each stretch with the text around it.
        for (int from = start; from < end;)
        {
            auto to = from;

            while (to < end && ! dropped[(size_t) to])
                ++to;

            if (to > from)
                hb_buffer_add_utf32 (buffer, reinterpret_cast<const uint32_t*> (shapingCharacters.data()), count,
                                     (unsigned int) from, to - from);

            for (from = to; from < end && dropped[(size_t) from];)
                ++from;
        }

        hb_buffer_set_direction (buffer, run.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script (buffer, scripts[(size_t) start]);
        hb_buffer_set_cluster_level (buffer, HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
        hb_buffer_set_flags (buffer, (hb_buffer_flags_t) (HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES
                                                          | (start == 0 ? HB_BUFFER_FLAG_BOT : 0)
                                                          | (end == count ? HB_BUFFER_FLAG_EOT : 0)));
        hb_shape (face.font, buffer, nullptr, 0);

        unsigned int glyphCount = 0;
        const auto* infos = hb_buffer_get_glyph_infos (buffer, &glyphCount);
        const auto* positions = hb_buffer_get_glyph_positions (buffer, &glyphCount);
        const auto em = (double) face.unitsPerEm;

        // A glyph stands for the characters from its cluster to the next cluster of the run.
        std::vector<int> clusterStarts;

        for (unsigned int g = 0; g < glyphCount; ++g)
            clusterStarts.push_back ((int) infos[g].cluster);

        std::sort (clusterStarts.begin(), clusterStarts.end());
        clusterStarts.erase (std::unique (clusterStarts.begin(), clusterStarts.end()), clusterStarts.end());

        const auto clusterEnd = [&] (int cluster)
        {
            const auto next = std::upper_bound (clusterStarts.begin(), clusterStarts.end(), cluster);
            return next != clusterStarts.end() ? *next : end;
        };

        // Wrapping never cuts through a glyph: a ligature makes one unit of its characters.
        for (size_t k = 0; k < clusterStarts.size(); ++k)
            for (auto i = clusterStarts[k] + 1; i < clusterEnd (clusterStarts[k]); ++i)
                startsUnit[(size_t) i] = false;

        std::vector<bool> mapped ((size_t) (end - start), false);

        for (unsigned int g = 0; g < glyphCount; ++g)
        {
            const auto cluster = (int) infos[g].cluster;
            GlyphRun::Glyph glyph;
            glyph.id = (unsigned short) infos[g].codepoint;
            glyph.advance = positions[g].x_advance / em;
            glyph.xOffset = positions[g].x_offset / em;
            glyph.yOffset = positions[g].y_offset / em;
            glyph.pdfWidth = face.pdfWidthOf (glyph.id);

            // The first glyph of a cluster carries its characters; right-to-left glyphs stand
            // in visual order, and readers turn the whole run round, the characters that one
            // glyph stands for included.
            if (! mapped[(size_t) (cluster - start)])
            {
                mapped[(size_t) (cluster - start)] = true;

                // Invisible characters are left out: a glyph keeps one text for the whole file.
                for (auto i = cluster; i < clusterEnd (cluster) && glyph.text.size() < ShapedText::mostCharactersOfAGlyph; ++i)
                    if (! isIgnorable (shapingCharacters[(size_t) i]) && ! dropped[(size_t) i])
                        glyph.text.push_back (shapingCharacters[(size_t) i]);

                if (run.rightToLeft)
                    std::reverse (glyph.text.begin(), glyph.text.end());
            }

            run.glyphs.push_back (std::move (glyph));
            run.clusters.push_back (cluster);
        }

        run.byCluster.resize (run.glyphs.size());
        std::iota (run.byCluster.begin(), run.byCluster.end(), 0);
        std::stable_sort (run.byCluster.begin(), run.byCluster.end(),
                          [&run] (int a, int b) { return run.clusters[(size_t) a] < run.clusters[(size_t) b]; });

        for (int i = start; i < end; ++i)
            shaped.runOfCharacter[(size_t) i] = (int) shaped.runs.size();

        shaped.runs.push_back (std::move (run));
        start = end;
    }

    hb_buffer_destroy (buffer);
    shaped.printed = std::move (shapingCharacters);

    //==============================================================================
    // The units' advances, and where a line may end.
    std::vector<int> unitOf ((size_t) count, 0);

    for (int i = 0; i < count; ++i)
    {
        if (startsUnit[(size_t) i])
            shaped.unitStarts.push_back (i);

        unitOf[(size_t) i] = (int) shaped.unitStarts.size() - 1;
    }

    shaped.unitStarts.push_back (count);
    std::vector<double> advances (shaped.unitStarts.size() - 1, 0.0);

    for (const auto& run : shaped.runs)
        for (size_t g = 0; g < run.glyphs.size(); ++g)
            advances[(size_t) unitOf[(size_t) run.clusters[g]]] += run.glyphs[g].advance;

    std::partial_sum (advances.begin(), advances.end(), std::back_inserter (shaped.unitEnds));

    // Where a line may end, and from each unit the next such place.
    shaped.breaks.assign ((size_t) shaped.length(), -1);

    for (int unit = shaped.length() - 1; unit >= 0; --unit)
    {
        const auto first = characters[(size_t) shaped.unitStarts[(size_t) unit]];
        const auto last = unit > 0 ? characters[(size_t) shaped.unitStarts[(size_t) unit] - 1] : U' ';
        const auto breakBefore = isWhiteSpace (first)
                              || (unit > 0 && (isIdeographic (first) || isIdeographic (last))
                                  && ! isWhiteSpace (last) && ! mustNotStartLine (first) && ! mustNotEndLine (last));

        shaped.breaks[(size_t) unit] = breakBefore ? unit : unit + 1 < shaped.length() ? shaped.breaks[(size_t) unit + 1] : -1;
    }

    return shaped;
}

std::vector<GlyphRun> ReportTypesetter::layOut (double x, double y, const ShapedText& text, int begin, int end, int size)
{
    std::vector<GlyphRun> laidOut;

    if (begin >= end)
        return laidOut;

    const auto first = text.unitStarts[(size_t) begin];
    const auto last = text.unitStarts[(size_t) end];

    std::vector<int> order;
    std::vector<unsigned char> levels;
    text.bidi.orderLine (text.characters, first, last, order, levels);

    const auto levelOf = [&] (int character) { return levels[(size_t) (character - first)]; };

    // Left to right, each stretch of one run and one level that stands in order becomes one
    // glyph run.
    auto pen = x;
    std::vector<int> glyphsOfStretch;

    for (auto visual = 0; visual < last - first;)
    {
        const auto start = order[(size_t) visual];
        const auto runIndex = text.runOfCharacter[(size_t) start];
        const auto level = levelOf (start);
        const auto step = (level & 1) != 0 ? -1 : 1;
        auto previous = start;
        auto next = visual + 1;

        while (next < last - first && order[(size_t) next] == previous + step
               && text.runOfCharacter[(size_t) order[(size_t) next]] == runIndex && levelOf (order[(size_t) next]) == level)
            previous = order[(size_t) next++];

        const auto from = std::min (start, previous);
        const auto to = std::max (start, previous) + 1;
        const auto& run = text.runs[(size_t) runIndex];

        auto& face = *faces[(size_t) run.face];
        GlyphRun glyphRun;
        glyphRun.font = face.pdfFont;
        glyphRun.size = size;
        glyphRun.x = pen;
        glyphRun.y = y;

        // The stretch's glyphs, in the run's order.
        const auto byCluster = [&run] (int glyph, int cluster) { return run.clusters[(size_t) glyph] < cluster; };
        glyphsOfStretch.clear();

        for (auto g = std::lower_bound (run.byCluster.begin(), run.byCluster.end(), from, byCluster);
             g != run.byCluster.end() && run.clusters[(size_t) *g] < to; ++g)
            glyphsOfStretch.push_back (*g);

        std::sort (glyphsOfStretch.begin(), glyphsOfStretch.end());

        // What readers make of the glyphs: each glyph's text in the font, left to right, and
        // the whole turned round for right-to-left text. Where that is not the stretch's
        // characters, the run says what it reads.
        std::u32string reading, characters;

        for (const auto g : glyphsOfStretch)
        {
            auto glyph = run.glyphs[(size_t) g];
            glyph.text = face.textOfGlyph (glyph.id, glyph.text);

            if (glyph.text.empty())
                reading.push_back (0); // read as a zero character
            else
                reading.append (glyph.text.begin(), glyph.text.end());

            pen += glyph.advance * size;
            glyphRun.glyphs.push_back (std::move (glyph));
        }

        if (run.rightToLeft)
            std::reverse (reading.begin(), reading.end());

        for (auto i = from; i < to; ++i)
            if (! isIgnorable (text.printed[(size_t) i]) && ! text.dropped[(size_t) i])
                characters.push_back (text.printed[(size_t) i]);

        if (reading != characters)
            glyphRun.actualText = std::move (characters);

        if (! glyphRun.glyphs.empty())
            laidOut.push_back (std::move (glyphRun));

        visual = next;
    }

    return laidOut;
}

//==============================================================================
void ReportTypesetter::noteNotPrintedWhole (const juce::String& label, const juce::String& value,
                                            const std::vector<juce::juce_wchar>& missingCharacters)
{
    constexpr int longest = 80;
    constexpr int mostCodes = 8;
    auto text = (label + value.substring (0, longest + 1)).replaceCharacters ("\r\n\t", "   ");

    if (text.length() > longest)
        text = text.substring (0, longest).trimEnd() + "...";

    std::unordered_set<juce::juce_wchar> seen;
    juce::StringArray codes;
    int more = 0;

    for (const auto c : missingCharacters)
    {
        if (! seen.insert (c).second)
            continue;

        if (codes.size() < mostCodes)
            codes.add (codePointName (c));
        else
            ++more;
    }

    auto list = codes.joinIntoString (", ");

    if (more > 0)
        list << " and " << more << " more";

    notPrintedWhole.add ((currentPlace.isNotEmpty() ? currentPlace + ", " : juce::String()) + text.trim() + " (" + list + ")");
}
