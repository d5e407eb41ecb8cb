#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Adds the common countries, a separator and every country and territory to a
    form combo box that holds only its "- no choice -" item and separator.

    Codes follow the item index: item index k (1 to 267) stands for row k - 1 of
    ZARN_COUNTRY_AVS. Item ids of the full list are one above their index. */
void populateCountriesList (juce::ComboBox* box);

/** The number of names in the full list (after the common countries). */
constexpr int numCountryNames = 249;
