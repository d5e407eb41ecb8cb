#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
// The form's colours. Plain values: safe to use from any static initialiser.
inline const juce::Colour ZARN_BLACK     { 0xff070707 };
inline const juce::Colour ZARN_DARK_GREY { 0xff263237 };
inline const juce::Colour ZARN_MID_GREY  { 0xff525252 };
inline const juce::Colour ZARN_GREY      { 0xffb2b2b2 };
inline const juce::Colour ZARN_ORANGE    { 0xffff9600 };

//==============================================================================
// The embedded UI font. Both are made on first use: the framework's font
// machinery must not be touched while the plug-in's statics are constructed.
juce::Typeface::Ptr typefaceptr();

/** The bold style of the same family, for the framework's bold texts (titles, tooltips). */
juce::Typeface::Ptr boldTypefaceptr();

/** The UI font at the framework's default height of 14. */
juce::Font ZARN_FONT();

/** The family name of the embedded UI font. */
inline constexpr const char* ZARN_FONT_FAMILY = "Lato";

//==============================================================================
// Text in scripts that the embedded font lacks (Arabic, Hebrew, Devanagari,
// Chinese, Japanese, Korean...) is drawn with the fonts that the set-up installs.

/** True when the embedded UI font has a glyph for every character of the text. */
bool embeddedFontDrawsWhole (const juce::String& text);

/** The embedded UI font for the characters it has and, for each one it lacks, the
    first installed fallback font that has it; a character that none has is drawn
    as the embedded font draws it. Text that the embedded font has whole is laid out
    and drawn exactly as with typefaceptr(). */
juce::Typeface::Ptr fallbackTypefaceptr();

/** The UI font at height 14 for a text: ZARN_FONT() when the embedded font draws
    the text whole, otherwise the same on fallbackTypefaceptr(). */
juce::Font ZARN_FONT_FOR (const juce::String& text);

/** The family name of fallbackTypefaceptr(), so that a font derived from it (made
    bold, say) finds its way back to the UI font. */
inline constexpr const char* ZARN_FALLBACK_FONT_FAMILY = "Lato with fallbacks";

//==============================================================================
// Component property keys binding widgets to the document.
inline const juce::Identifier XML_REF { "XmlElement" };
inline const juce::Identifier AVS_REF { "AvsReference" };
