#include "ZarnConstants.h"

#include <BinaryData.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

namespace
{
    //==============================================================================
    /** A font file opened with FreeType only to read its character map. */
    class FontFile final
    {
    public:
        FontFile (const void* data, size_t size)
        {
            if (library != nullptr
                && FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) != 0)
                face = nullptr;
        }

        explicit FontFile (const juce::File& file)
        {
            if (library != nullptr
                && FT_New_Face (library, file.getFullPathName().toRawUTF8(), 0, &face) != 0)
                face = nullptr;
        }

        ~FontFile()
        {
            if (face != nullptr)
                FT_Done_Face (face);

            if (library != nullptr)
                FT_Done_FreeType (library);
        }

        FT_Face get() const noexcept    { return face; }

    private:
        static FT_Library makeLibrary()
        {
            FT_Library made = nullptr;
            return FT_Init_FreeType (&made) == 0 ? made : nullptr;
        }

        FT_Library library = makeLibrary();
        FT_Face face = nullptr;

        JUCE_DECLARE_NON_COPYABLE (FontFile)
    };

    //==============================================================================
    /** The characters that a font has glyphs for, as sorted ranges. */
    class CharacterSet final
    {
    public:
        CharacterSet() = default;

        /** Reads the character map that JUCE's FreeType typefaces look glyphs up in. */
        explicit CharacterSet (FT_Face face)
        {
            if (face == nullptr)
                return;

            if (FT_Select_Charmap (face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0)
                FT_Set_Charmap (face, face->charmaps[0]);

            // Codes come in rising order.
            FT_UInt glyph = 0;

            for (auto code = FT_Get_First_Char (face, &glyph); glyph != 0; code = FT_Get_Next_Char (face, code, &glyph))
            {
                const auto c = (juce::juce_wchar) code;

                if (! ranges.empty() && ranges.back().last + 1 == c)
                    ranges.back().last = c;
                else
                    ranges.push_back ({ c, c });
            }
        }

        bool contains (juce::juce_wchar c) const noexcept
        {
            const auto after = std::upper_bound (ranges.begin(), ranges.end(), c,
                                                 [] (juce::juce_wchar value, const Range& range) { return value < range.first; });
            return after != ranges.begin() && c <= std::prev (after)->last;
        }

        bool containsAll (const juce::String& text) const noexcept
        {
            for (auto p = text.getCharPointer(); ! p.isEmpty();)
                if (! contains (p.getAndAdvance()))
                    return false;

            return true;
        }

    private:
        struct Range
        {
            juce::juce_wchar first, last;
        };

        std::vector<Range> ranges;
    };

    //==============================================================================
    /** An installed font that the UI falls back to, opened when first asked for. */
    class FallbackFont final
    {
    public:
        explicit FallbackFont (const char* path) : file (path) {}

        bool has (juce::juce_wchar c)
        {
            std::call_once (opened, [this] { open(); });
            return characters.contains (c);
        }

        /** Only for a font that has() said yes for. */
        juce::Typeface& getTypeface() const noexcept    { return *typeface; }

    private:
        void open()
        {
            const FontFile font { juce::File (file) };

            if (font.get() == nullptr)
                return;

            const juce::String family (font.get()->family_name), style (font.get()->style_name);

            // JUCE finds the same file by its names in its scan of the system's font folders.
            auto found = juce::Typeface::createSystemTypefaceFor (juce::Font (family, style, 14.0f));

            if (found == nullptr || found->getName() != family)
                return;

            typeface = std::move (found);
            characters = CharacterSet (font.get());
        }

        const char* const file;
        std::once_flag opened;
        juce::Typeface::Ptr typeface;
        CharacterSet characters;

        JUCE_DECLARE_NON_COPYABLE (FallbackFont)
    };

    //==============================================================================
    /** The embedded typeface for what it has, the installed fallback fonts for the rest. */
    class FallbackTypeface final : public juce::Typeface
    {
    public:
        FallbackTypeface (juce::Typeface::Ptr embeddedTypeface, const CharacterSet& embeddedCharacters)
            : Typeface (ZARN_FALLBACK_FONT_FAMILY, "Regular"),
              embedded (std::move (embeddedTypeface)),
              embeddedSet (embeddedCharacters)
        {
        }

        float getAscent() const override                  { return embedded->getAscent(); }
        float getDescent() const override                 { return embedded->getDescent(); }
        float getHeightToPointsFactor() const override    { return embedded->getHeightToPointsFactor(); }

        float getStringWidth (const juce::String& text) override
        {
            auto width = 0.0f;

            forEachRun (text, [&width] (juce::Typeface& typeface, const juce::String& run, int)
            {
                width += typeface.getStringWidth (run);
            });

            return width;
        }

        void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
        {
            xOffsets.add (0.0f);
            auto x = 0.0f;

            forEachRun (text, [&] (juce::Typeface& typeface, const juce::String& run, int source)
            {
                juce::Array<int> runGlyphs;
                juce::Array<float> runOffsets;
                typeface.getGlyphPositions (run, runGlyphs, runOffsets);

                for (auto i = 0; i < runGlyphs.size(); ++i)
                {
                    glyphs.add ((source << glyphBits) | runGlyphs.getUnchecked (i));
                    xOffsets.add (x + runOffsets[i + 1]);
                }

                x += runOffsets.getLast();
            });
        }

        bool getOutlineForGlyph (int glyph, juce::Path& path) override
        {
            return typefaceFrom (glyph >> glyphBits).getOutlineForGlyph (glyph & glyphMask, path);
        }

        juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& transform, float fontHeight) override
        {
            return typefaceFrom (glyph >> glyphBits).getEdgeTableForGlyph (glyph & glyphMask, transform, fontHeight);
        }

    private:
        //==============================================================================
        // A glyph number is the drawing typeface's own (for JUCE's FreeType typefaces a
        // character code, below 2^21) with the typeface's source number above it. The
        // embedded typeface is source 0, so its glyph numbers stay its own.
        static constexpr int glyphBits = 21;
        static constexpr int glyphMask = (1 << glyphBits) - 1;

        // Installed by scripts/setup.sh. A character comes from the first that has it;
        // Hangul from NanumGothic first, as Droid Sans Fallback has a handful of
        // syllables only (가 among them) and would break Korean words up.
        enum Fallback { dejaVuSans, lohitDevanagari, droidSansFallback, nanumGothic, numFallbacks };

        std::array<FallbackFont, numFallbacks> fallbacks {
            FallbackFont ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
            FallbackFont ("/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf"),
            FallbackFont ("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"),
            FallbackFont ("/usr/share/fonts/truetype/nanum/NanumGothic.ttf"),
        };

        static constexpr Fallback order[]       { dejaVuSans, lohitDevanagari, droidSansFallback, nanumGothic };
        static constexpr Fallback hangulOrder[] { nanumGothic, dejaVuSans, lohitDevanagari, droidSansFallback };

        static bool isHangul (juce::juce_wchar c) noexcept
        {
            return (c >= 0x1100 && c <= 0x11ff) || (c >= 0x3130 && c <= 0x318f)
                || (c >= 0xa960 && c <= 0xa97f) || (c >= 0xac00 && c <= 0xd7ff);
        }

        /** 0 for the embedded typeface, 1 + the fallback's number otherwise. A character
            that no font has stays with the embedded typeface, which draws it as it always did. */
        int sourceOf (juce::juce_wchar c)
        {
            if (embeddedSet.contains (c))
                return 0;

            for (auto fallback : isHangul (c) ? hangulOrder : order)
                if (fallbacks[(size_t) fallback].has (c))
                    return 1 + (int) fallback;

            return 0;
        }

        juce::Typeface& typefaceFrom (int source) const noexcept
        {
            return source == 0 ? *embedded : fallbacks[(size_t) source - 1].getTypeface();
        }

        /** Calls back with each longest run of characters drawn by one typeface. */
        template <typename Callback>
        void forEachRun (const juce::String& text, Callback&& callback)
        {
            auto p = text.getCharPointer();
            auto runStart = p;
            auto runSource = -1;

            while (! p.isEmpty())
            {
                const auto here = p;
                const auto source = sourceOf (p.getAndAdvance());

                if (source != runSource)
                {
                    if (runSource >= 0)
                        callback (typefaceFrom (runSource), juce::String (runStart, here), runSource);

                    runStart = here;
                    runSource = source;
                }
            }

            if (runSource >= 0)
                callback (typefaceFrom (runSource), juce::String (runStart, p), runSource);
        }

        const juce::Typeface::Ptr embedded;
        const CharacterSet embeddedSet;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FallbackTypeface)
    };

    //==============================================================================
    // Released with the framework's other shared objects when it shuts down, and
    // made again on the next use.
    class EmbeddedTypeface final : private juce::DeletedAtShutdown
    {
    public:
        EmbeddedTypeface() = default;
        ~EmbeddedTypeface() override     { clearSingletonInstance(); }

        const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::LatoRegular_ttf,
                                                                                      (size_t) BinaryData::LatoRegular_ttfSize);
        const juce::Typeface::Ptr boldTypeface = juce::Typeface::createSystemTypefaceFor (BinaryData::LatoBold_ttf,
                                                                                          (size_t) BinaryData::LatoBold_ttfSize);

        // The bold style has the same characters.
        const CharacterSet characters { FontFile (BinaryData::LatoRegular_ttf, (size_t) BinaryData::LatoRegular_ttfSize).get() };

        const juce::Typeface::Ptr fallbackTypeface = new FallbackTypeface (typeface, characters);

        JUCE_DECLARE_SINGLETON (EmbeddedTypeface, false)
    };

    JUCE_IMPLEMENT_SINGLETON (EmbeddedTypeface)
}

juce::Typeface::Ptr typefaceptr()
{
    return EmbeddedTypeface::getInstance()->typeface;
}

juce::Typeface::Ptr boldTypefaceptr()
{
    return EmbeddedTypeface::getInstance()->boldTypeface;
}

juce::Font ZARN_FONT()
{
    return juce::Font (typefaceptr());
}

//==============================================================================
bool embeddedFontDrawsWhole (const juce::String& text)
{
    return EmbeddedTypeface::getInstance()->characters.containsAll (text);
}

juce::Typeface::Ptr fallbackTypefaceptr()
{
    return EmbeddedTypeface::getInstance()->fallbackTypeface;
}

juce::Font ZARN_FONT_FOR (const juce::String& text)
{
    const auto* embedded = EmbeddedTypeface::getInstance();
    return juce::Font (embedded->characters.containsAll (text) ? embedded->typeface : embedded->fallbackTypeface);
}
