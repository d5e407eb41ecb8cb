/*
 * Measures report text through thread-local state: measureReportText and measureReportCharacters
 * go to the cache of the innermost live ScopedTextMeasureCache, or straight to PDF-Writer. A
 * TextMeasureCache keeps tables per font: each glyph's advance and box in PDF units, loaded once
 * by loadMetrics, and each text's unscaled box, built by findBox. measure scales the stored box by
 * the font size on each call, so one entry serves every size. Both scoped guards save the value
 * they replace and restore it when destroyed, so they nest.
 */
#include "TextMeasureCache.h"

#include <UnicodeString.h>

#include <algorithm>

#include <ft2build.h>
#include FT_GLYPH_H

namespace
{
// The cache of the innermost live ScopedTextMeasureCache on this thread, or null when there is
// none.
thread_local TextMeasureCache* activeCache = nullptr;
// Set while a ScopedDirectTextMeasuring lives; it is checked ahead of activeCache.
thread_local bool measureDirectly = false;
}

//==============================================================================
TextMeasureCache::GlyphMetrics TextMeasureCache::loadMetrics (PDFUsedFont& font, unsigned int glyph)
{
    auto& face = *font.GetFreeTypeFont();
    GlyphMetrics metrics;

    // The same calls, in the same order, as CalculateTextDimensions makes per glyph.
    metrics.advance = face.GetGlyphWidth (glyph);

    // On a failed load only the advance is set and loaded stays false, which callers take as
    // failure.
    if (face.LoadGlyph (face.GetGlyphIndexInFreeTypeIndexes (glyph)) != 0)
        return metrics;

    FT_Glyph outline = nullptr;

    if (FT_Get_Glyph (face->glyph, &outline) != 0)
        return metrics;

    FT_Glyph_Get_CBox (outline, FT_GLYPH_BBOX_UNSCALED, &metrics.box);
    FT_Done_Glyph (outline);

    // Font units become PDF units (thousandths of an em), so measure later scales them by fontSize
    // / 1000.
    metrics.box.xMin = face.GetInPDFMeasurements (metrics.box.xMin);
    metrics.box.xMax = face.GetInPDFMeasurements (metrics.box.xMax);
    metrics.box.yMin = face.GetInPDFMeasurements (metrics.box.yMin);
    metrics.box.yMax = face.GetInPDFMeasurements (metrics.box.yMax);
    metrics.loaded = true;
    return metrics;
}

const TextMeasureCache::GlyphMetrics& TextMeasureCache::metricsOf (PDFUsedFont& font, FontTables& tables, unsigned int glyph)
{
    auto found = tables.glyphs.find (glyph);

    if (found == tables.glyphs.end())
        found = tables.glyphs.emplace (glyph, loadMetrics (font, glyph)).first;

    return found->second;
}

// The box in PDF units, as CalculateTextDimensions builds it; false when a glyph
// could not be loaded.
bool TextMeasureCache::findBox (PDFUsedFont& font, FontTables& tables, const std::string& utf8Text, FT_BBox& box)
{
    UnicodeString unicode;
    unicode.FromUTF8 (utf8Text);

    UIntList glyphs;
    font.GetFreeTypeFont()->GetGlyphsForUnicodeText (unicode.GetUnicodeList(), glyphs);

    // PDF-Writer's pen is an int and its box starts at +-32000.
    int penX = 0;
    // With these start values an empty text leaves xMin above xMax, which the check after the loop
    // turns into an all-zero box.
    box.xMin = box.yMin = 32000;
    box.xMax = box.yMax = -32000;

    for (const auto glyph : glyphs)
    {
        const auto& metrics = metricsOf (font, tables, glyph);

        if (! metrics.loaded)
            return false;

        // Only x is offset by the pen; every glyph sits on the same baseline, so y extents are
        // taken as they are.
        const FT_Pos x = penX;
        box.xMin = std::min (box.xMin, metrics.box.xMin + x);
        box.yMin = std::min (box.yMin, metrics.box.yMin);
        box.xMax = std::max (box.xMax, metrics.box.xMax + x);
        box.yMax = std::max (box.yMax, metrics.box.yMax);

        // The pen is cut back to an int after each glyph, as PDF-Writer keeps it.
        penX = static_cast<int> (penX + metrics.advance);
    }

    if (box.xMin > box.xMax)
        box.xMin = box.yMin = box.xMax = box.yMax = 0;

    return true;
}

PDFUsedFont::TextMeasures TextMeasureCache::measure (PDFUsedFont& font, const std::string& utf8Text, long fontSize)
{
    // A font seen for the first time gets empty tables; fonts are keyed by address.
    auto& tables = fonts[&font];
    auto found = tables.texts.find (utf8Text);

    if (found == tables.texts.end())
    {
        FT_BBox box;

        // A glyph that FreeType cannot load leaves PDF-Writer working with whatever the
        // face last held: only PDF-Writer itself gives that result.
        if (! findBox (font, tables, utf8Text, box))
            return font.CalculateTextDimensions (utf8Text, fontSize);

        found = tables.texts.emplace (utf8Text, box).first;
    }

    const auto& box = found->second;
    PDFUsedFont::TextMeasures result;
    // For example, a stored xMax of 600 at size 10 gives 6.0 points.
    result.xMin = box.xMin * static_cast<double> (fontSize) / 1000.0;
    result.yMin = box.yMin * static_cast<double> (fontSize) / 1000.0;
    result.xMax = box.xMax * static_cast<double> (fontSize) / 1000.0;
    result.yMax = box.yMax * static_cast<double> (fontSize) / 1000.0;
    result.width = (box.xMax - box.xMin) * static_cast<double> (fontSize) / 1000.0;
    result.height = (box.yMax - box.yMin) * static_cast<double> (fontSize) / 1000.0;
    return result;
}

bool TextMeasureCache::measureEach (PDFUsedFont& font, const std::vector<char32_t>& text, std::vector<GlyphExtent>& extents)
{
    auto& tables = fonts[&font];

    UIntList glyphs;
    font.GetFreeTypeFont()->GetGlyphsForUnicodeText (ULongList (text.begin(), text.end()), glyphs);

    // When glyph and character counts differ they cannot be paired one to one, so no extents are
    // given.
    if (glyphs.size() != text.size())
        return false;

    // A load failure further on returns false with only the extents found so far.
    extents.clear();
    extents.reserve (glyphs.size());

    for (const auto glyph : glyphs)
    {
        const auto& metrics = metricsOf (font, tables, glyph);

        if (! metrics.loaded)
            return false;

        extents.push_back ({ metrics.advance, metrics.box.xMin, metrics.box.xMax });
    }

    return true;
}

//==============================================================================
PDFUsedFont::TextMeasures measureReportText (PDFUsedFont& font, const std::string& utf8Text, long fontSize)
{
    if (activeCache == nullptr || measureDirectly)
        return font.CalculateTextDimensions (utf8Text, fontSize);

    return activeCache->measure (font, utf8Text, fontSize);
}

bool measureReportCharacters (PDFUsedFont& font, const std::vector<char32_t>& text,
                              std::vector<TextMeasureCache::GlyphExtent>& extents)
{
    return activeCache != nullptr && ! measureDirectly && activeCache->measureEach (font, text, extents);
}

// Keeps the outer cache so that the destructor can restore it.
ScopedTextMeasureCache::ScopedTextMeasureCache() : previous (activeCache)
{
    activeCache = &cache;
}

ScopedTextMeasureCache::~ScopedTextMeasureCache()
{
    activeCache = previous;
}

ScopedDirectTextMeasuring::ScopedDirectTextMeasuring() : previous (measureDirectly)
{
    measureDirectly = true;
}

ScopedDirectTextMeasuring::~ScopedDirectTextMeasuring()
{
    measureDirectly = previous;
}
