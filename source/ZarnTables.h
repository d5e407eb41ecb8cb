#pragma once

#include <juce_core/juce_core.h>

// Display tables (_VALUES) hold the texts a choice shows; code tables (_AVS) hold the
// RIN allowed-value codes the document stores. A display table and its code table are
// index-aligned: row i of one names the same choice as row i of the other.

extern const juce::StringArray ZARN_SESSIONTYPE_VALUES;
extern const juce::StringArray ZARN_SESSIONBITDEPTH_VALUES;
extern const juce::StringArray ZARN_SESSIONSAMPLERATE_VALUES;
extern const juce::StringArray ZARN_SESSIONTIMECODE_VALUES;
extern const juce::StringArray ZARN_SESSIONFRAMERATE_VALUES;
extern const juce::StringArray ZARN_SESSIONDATACARRIER_VALUES;
extern const juce::StringArray ZARN_SESSIONDATACARRIER_AVS;
extern const juce::StringArray ZARN_SESSIONFILETYPE_VALUES;
extern const juce::StringArray ZARN_SESSIONFILETYPE_AVS;
extern const juce::StringArray ZARN_SONGWRITERROLE_VALUES;
extern const juce::StringArray ZARN_SONGWRITERROLE_AVS;
extern const juce::StringArray ZARN_CONTRIBUTORROLE_VALUES;
extern const juce::StringArray ZARN_CONTRIBUTORROLE_AVS;
extern const juce::StringArray ZARN_CONTRIBUTORINSTRUMENT_VALUES;
extern const juce::StringArray ZARN_CONTRIBUTORINSTRUMENT_AVS;
extern const juce::StringArray ZARN_COMMONCOUNTRY_VALUES;
extern const juce::StringArray ZARN_COUNTRY_AVS;

/** The text a choice shows now, for a text that an earlier version of the tables showed
    (a stored value with its unit); any other text comes back unchanged. */
juce::String currentChoiceText (const juce::String& text);
