/*
 * Fills a country combo box in two parts: the common countries from ZARN_COMMONCOUNTRY_VALUES with
 * ids from 1, then a separator, then the 249 names below, converted from UTF-8 into one
 * StringArray and added with ids that continue after the items already in the box. A picked item
 * becomes a territory code by its index, not its id, so the order of the names is what ties them
 * to ZARN_COUNTRY_AVS. Inserting, removing or sorting a name would shift the code of every later
 * name.
 */
#include "CountryList.h"

#include "ZarnTables.h"

namespace
{
    // UTF-8 text: every name is converted as UTF-8, never byte by byte.
    // Row 18 + i of ZARN_COUNTRY_AVS holds the code of name i.
    const char* const countryNames[]
    {
        "Afghanistan", "Åland Islands", "Albania", "Algeria", "American Samoa", "Andorra", "Angola", "Anguilla",
        "Antarctica", "Antigua and Barbuda", "Argentina", "Armenia", "Aruba", "Australia", "Austria",
        "Azerbaijan", "Bahamas", "Bahrain", "Bangladesh", "Barbados", "Belarus", "Belgium", "Belize", "Benin",
        "Bermuda", "Bhutan", "Bolivia (Plurinational State of)", "Bonaire, Sint Eustatius and Saba",
        "Bosnia and Herzegovina", "Botswana", "Bouvet Island", "Brazil", "British Indian Ocean Territory",
        "Brunei Darussalam", "Bulgaria", "Burkina Faso", "Burundi", "Cambodia", "Cameroon", "Canada",
        "Cabo Verde", "Cayman Islands", "Central African Republic", "Chad", "Chile", "China", "Christmas Island",
        "Cocos (Keeling) Islands", "Colombia", "Comoros", "Congo", "Congo (Democratic Republic of the)",
        "Cook Islands", "Costa Rica", "Côte dIvoire", "Croatia", "Cuba", "Curaçao", "Cyprus", "Czech Republic",
        "Denmark", "Djibouti", "Dominica", "Dominican Republic", "Ecuador", "Egypt", "El Salvador",
        "Equatorial Guinea", "Eritrea", "Estonia", "Ethiopia", "Falkland Islands (Malvinas)", "Faroe Islands",
        "Fiji", "Finland", "France", "French Guiana", "French Polynesia", "French Southern Territories", "Gabon",
        "Gambia", "Georgia", "Germany", "Ghana", "Gibraltar", "Greece", "Greenland", "Grenada", "Guadeloupe",
        "Guam", "Guatemala", "Guernsey", "Guinea", "Guinea-Bissau", "Guyana", "Haiti",
        "Heard Island and McDonald Islands", "Holy See", "Honduras", "Hong Kong", "Hungary", "Iceland", "India",
        "Indonesia", "Iran (Islamic Republic of)", "Iraq", "Ireland", "Isle of Man", "Israel", "Italy",
        "Jamaica", "Japan", "Jersey", "Jordan", "Kazakhstan", "Kenya", "Kiribati",
        "Korea (Democratic Peoples Republic of)", "Korea (Republic of)", "Kuwait", "Kyrgyzstan",
        "Lao Peoples Democratic Republic", "Latvia", "Lebanon", "Lesotho", "Liberia", "Libya", "Liechtenstein",
        "Lithuania", "Luxembourg", "Macao", "Macedonia (the former Yugoslav Republic of)", "Madagascar",
        "Malawi", "Malaysia", "Maldives", "Mali", "Malta", "Marshall Islands", "Martinique", "Mauritania",
        "Mauritius", "Mayotte", "Mexico", "Micronesia (Federated States of)", "Moldova (Republic of)", "Monaco",
        "Mongolia", "Montenegro", "Montserrat", "Morocco", "Mozambique", "Myanmar", "Namibia", "Nauru", "Nepal",
        "Netherlands", "New Caledonia", "New Zealand", "Nicaragua", "Niger", "Nigeria", "Niue", "Norfolk Island",
        "Northern Mariana Islands", "Norway", "Oman", "Pakistan", "Palau", "Palestine, State of", "Panama",
        "Papua New Guinea", "Paraguay", "Peru", "Philippines", "Pitcairn", "Poland", "Portugal", "Puerto Rico",
        "Qatar", "Réunion", "Romania", "Russian Federation", "Rwanda", "Saint Barthélemy",
        "Saint Helena, Ascension and Tristan da Cunha", "Saint Kitts and Nevis", "Saint Lucia",
        "Saint Martin (French part)", "Saint Pierre and Miquelon", "Saint Vincent and the Grenadines", "Samoa",
        "San Marino", "Sao Tome and Principe", "Saudi Arabia", "Senegal", "Serbia", "Seychelles", "Sierra Leone",
        "Singapore", "Sint Maarten (Dutch part)", "Slovakia", "Slovenia", "Solomon Islands", "Somalia",
        "South Africa", "South Georgia and the South Sandwich Islands", "South Sudan", "Spain", "Sri Lanka",
        "Sudan", "Suriname", "Svalbard and Jan Mayen", "Swaziland", "Sweden", "Switzerland",
        "Syrian Arab Republic", "Taiwan, Province of China", "Tajikistan", "Tanzania, United Republic of",
        "Thailand", "Timor-Leste", "Togo", "Tokelau", "Tonga", "Trinidad and Tobago", "Tunisia", "Turkey",
        "Turkmenistan", "Turks and Caicos Islands", "Tuvalu", "Uganda", "Ukraine", "United Arab Emirates",
        "United Kingdom of Great Britain and Northern Ireland", "United States of America",
        "United States Minor Outlying Islands", "Uruguay", "Uzbekistan", "Vanuatu",
        "Venezuela (Bolivarian Republic of)", "Viet Nam", "Virgin Islands (British)", "Virgin Islands (U.S.)",
        "Wallis and Futuna", "Western Sahara", "Yemen", "Zambia", "Zimbabwe"
    };

    // Fails the build when a name is added or removed without changing numCountryNames in the
    // header, which the reservation below and the header's index range both rely on.
    static_assert (std::size (countryNames) == numCountryNames);
}

void populateCountriesList (juce::ComboBox* box)
{
    // A null box is a caller error, so debug builds stop here; release builds reach the return
    // below and the call adds nothing.
    jassert (box != nullptr);

    if (box == nullptr)
        return;

    // The common countries come first, with ids from 1; the code each one stands for comes from
    // its index in the box, not from this id.
    box->addItemList (ZARN_COMMONCOUNTRY_VALUES, 1);
    // Keeps the short common list visibly apart from the full list that follows it.
    box->addSeparator();

    // All names are collected first, so the box gets the full list in a single addItemList call.
    juce::StringArray names;
    // Reserves exactly numCountryNames slots, so the 249 adds below never reallocate.
    names.ensureStorageAllocated (numCountryNames);

    // Names such as Åland Islands or Réunion hold multi-byte characters, which is why each one is
    // decoded with fromUTF8.
    for (const auto* name : countryNames)
        names.add (juce::String::fromUTF8 (name));

    // Ids continue after the items already present; codes follow the item index,
    // so the id skipped here never matters.
    box->addItemList (names, box->getNumItems() + 1);
}
