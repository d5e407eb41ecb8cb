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
// Component property keys binding widgets to the document.
inline const juce::Identifier XML_REF { "XmlElement" };
inline const juce::Identifier AVS_REF { "AvsReference" };
