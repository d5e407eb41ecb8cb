#pragma once

#include <PDFUsedFont.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

//==============================================================================
/**
    Measures text exactly as PDFUsedFont::CalculateTextDimensions does, from each
    glyph's advance and box kept per font after their first load, and keeps the
    box of each text measured.

    PDF-Writer loads every glyph from the font file twice per measurement; a report
    measures a few hundred distinct strings thousands of times. The box is rebuilt
    with the same integer steps, start values and scaling, so the results are equal
    to the last bit. The fonts must outlive the cache.
*/
class TextMeasureCache
{
public:
    PDFUsedFont::TextMeasures measure (PDFUsedFont& font, const std::string& utf8Text, long fontSize);

    /** The extent of one character's glyph as CalculateTextDimensions takes it, in the
        font's PDF units: a text's box is that of its glyphs, each from the pen position
        that the advances before it add up to. */
    struct GlyphExtent
    {
        FT_Pos advance = 0, xMin = 0, xMax = 0;
    };

    /** Each character's glyph extent; false when a glyph cannot be loaded. */
    bool measureEach (PDFUsedFont& font, const std::vector<char32_t>& text, std::vector<GlyphExtent>& extents);

private:
    struct GlyphMetrics
    {
        FT_Pos advance = 0;
        FT_BBox box {};
        bool loaded = false;
    };

    /** A font's glyphs, and the unscaled boxes of the texts measured so far. */
    struct FontTables
    {
        std::unordered_map<unsigned int, GlyphMetrics> glyphs;
        std::unordered_map<std::string, FT_BBox> texts;
    };

    static GlyphMetrics loadMetrics (PDFUsedFont& font, unsigned int glyph);
    static const GlyphMetrics& metricsOf (PDFUsedFont& font, FontTables& tables, unsigned int glyph);
    static bool findBox (PDFUsedFont& font, FontTables& tables, const std::string& utf8Text, FT_BBox& box);

    std::map<PDFUsedFont*, FontTables> fonts;
};

//==============================================================================
/**
    Measuring for the report: through the cache of the innermost
    ScopedTextMeasureCache on this thread, or straight through PDF-Writer when
    there is none or a ScopedDirectTextMeasuring is alive.
*/
PDFUsedFont::TextMeasures measureReportText (PDFUsedFont& font, const std::string& utf8Text, long fontSize);

/** Each character's glyph extent, through the innermost ScopedTextMeasureCache; false when
    there is none, a ScopedDirectTextMeasuring is alive, or a glyph cannot be loaded. */
bool measureReportCharacters (PDFUsedFont& font, const std::vector<char32_t>& text,
                              std::vector<TextMeasureCache::GlyphExtent>& extents);

/** Gives this thread's measuring a fresh cache while it lives (one per PDFWriter,
    since the cache keys fonts by address). */
class ScopedTextMeasureCache
{
public:
    ScopedTextMeasureCache();
    ~ScopedTextMeasureCache();

    ScopedTextMeasureCache (const ScopedTextMeasureCache&) = delete;
    ScopedTextMeasureCache& operator= (const ScopedTextMeasureCache&) = delete;

private:
    TextMeasureCache cache;
    TextMeasureCache* previous;
};

/** Sends this thread's measuring straight through PDF-Writer while it lives, even
    inside a ScopedTextMeasureCache: the reference that the cache is held to. */
class ScopedDirectTextMeasuring
{
public:
    ScopedDirectTextMeasuring();
    ~ScopedDirectTextMeasuring();

    ScopedDirectTextMeasuring (const ScopedDirectTextMeasuring&) = delete;
    ScopedDirectTextMeasuring& operator= (const ScopedDirectTextMeasuring&) = delete;

private:
    bool previous;
};
