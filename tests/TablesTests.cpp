/*
 * Checks fixed tables of choices. Each table must have its exact row count, every row must be
 * non-empty printable ASCII, and only the country codes may repeat. Display-name tables and their
 * code tables are parallel arrays matched by row index. The tests pin chosen rows, name-to-code
 * pairs, and the rule that instrument codes are the names without blanks, apart from seventeen
 * listed rows. The country code table starts with eighteen codes in the order of the common
 * country names, then a full list in which each of those codes appears once more.
 */
#include "ZarnTables.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    // Pairs a table with the row count it must have; the name labels failures through
    // SCOPED_TRACE.
    struct TableSize
    {
        const char* name;
        const juce::StringArray& table;
        int rows;
    };

    // Names and codes that belong together share a count, such as 49 contributor role names and 49
    // codes. Country codes have 267 rows against 18 common country names, since the codes also
    // hold the full list.
    const TableSize allTables[] {
        { "session types",          ZARN_SESSIONTYPE_VALUES,           7 },
        { "bit depths",             ZARN_SESSIONBITDEPTH_VALUES,       6 },
        { "sample rates",           ZARN_SESSIONSAMPLERATE_VALUES,     9 },
        { "timecodes",              ZARN_SESSIONTIMECODE_VALUES,       4 },
        { "frame rates",            ZARN_SESSIONFRAMERATE_VALUES,      4 },
        { "data carrier names",     ZARN_SESSIONDATACARRIER_VALUES,    19 },
        { "data carrier codes",     ZARN_SESSIONDATACARRIER_AVS,       19 },
        { "file type names",        ZARN_SESSIONFILETYPE_VALUES,       7 },
        { "file type codes",        ZARN_SESSIONFILETYPE_AVS,          7 },
        { "songwriter role names",  ZARN_SONGWRITERROLE_VALUES,        3 },
        { "songwriter role codes",  ZARN_SONGWRITERROLE_AVS,           3 },
        { "contributor role names", ZARN_CONTRIBUTORROLE_VALUES,       49 },
        { "contributor role codes", ZARN_CONTRIBUTORROLE_AVS,          49 },
        { "instrument names",       ZARN_CONTRIBUTORINSTRUMENT_VALUES, 190 },
        { "instrument codes",       ZARN_CONTRIBUTORINSTRUMENT_AVS,    190 },
        { "common countries",       ZARN_COMMONCOUNTRY_VALUES,         18 },
        { "country codes",          ZARN_COUNTRY_AVS,                  267 },
    };

    bool isPlainAscii (const juce::String& text)
    {
        // Iterating a juce::String yields Unicode code points, so any character outside printable
        // ASCII 32 to 126 fails, accented letters and tabs included.
        for (auto c : text)
            if (c < 32 || c > 126)
                return false;

        return true;
    }

    struct Row
    {
        const juce::StringArray& table;
        int row;
        const char* text;
    };

    // ASSERT_LT returns from this helper at the first out-of-range row and skips the rest of the
    // list, so no indexed read runs past the table's end.
    void expectRows (std::initializer_list<Row> rows)
    {
        for (auto& r : rows)
        {
            ASSERT_LT (r.row, r.table.size());
            EXPECT_EQ (r.table[r.row], juce::String (r.text)) << "row " << r.row;
        }
    }
}

TEST (Tables, EveryTableHasItsRowCountOfNonEmptyAsciiRowsAndOnlyCountryCodesRepeat)
{
    for (auto& t : allTables)
    {
        SCOPED_TRACE (t.name);
        EXPECT_EQ (t.table.size(), t.rows);

        for (auto& row : t.table)
        {
            EXPECT_TRUE (row.isNotEmpty());
            EXPECT_TRUE (isPlainAscii (row)) << row;
        }

        // removeDuplicates with false compares case-sensitively. Only the country codes may
        // shrink, and by exactly 18, because each common code appears once in the leading block
        // and once in the full list: 267 - 18 = 249 distinct.
        juce::StringArray distinct (t.table);
        distinct.removeDuplicates (false);
        EXPECT_EQ (distinct.size(), &t.table == &ZARN_COUNTRY_AVS ? t.rows - 18 : t.rows);
    }
}

TEST (Tables, RowsKeepTheirExactSpellingAndOrderOdditiesIncluded)
{
    // Pins first, last and sample rows, so a reordering or respelling shows up. Row 5 of the
    // sample rates must be 176.4kHz, and Bell Tree must follow Glockenspiel at rows 28 and 29.
    expectRows ({
        { ZARN_SESSIONTYPE_VALUES, 0, "Tracking" },      { ZARN_SESSIONTYPE_VALUES, 6, "Demo" },
        { ZARN_SESSIONBITDEPTH_VALUES, 0, "8-bit" },     { ZARN_SESSIONBITDEPTH_VALUES, 5, "32-bit" },
        { ZARN_SESSIONSAMPLERATE_VALUES, 1, "44.1kHz" }, { ZARN_SESSIONSAMPLERATE_VALUES, 5, "176.4kHz" },
        { ZARN_SESSIONSAMPLERATE_VALUES, 8, "384kHz" },
        { ZARN_SESSIONTIMECODE_VALUES, 3, "VITC" },
        { ZARN_SESSIONFRAMERATE_VALUES, 2, "29.97fps" },
        { ZARN_SESSIONDATACARRIER_VALUES, 0, "1\" Analog Open Reel Tape" },
        { ZARN_SESSIONDATACARRIER_VALUES, 5, "1/4\" Digital Open Reel Tape" },
        { ZARN_SESSIONDATACARRIER_VALUES, 18, "USB Hard Disk" },
        { ZARN_SESSIONFILETYPE_VALUES, 3, "Analog" },    { ZARN_SESSIONFILETYPE_AVS, 3, "AnaFile" },
        { ZARN_CONTRIBUTORINSTRUMENT_VALUES, 28, "Glockenspiel" },
        { ZARN_CONTRIBUTORINSTRUMENT_VALUES, 29, "Bell Tree" },
        { ZARN_CONTRIBUTORINSTRUMENT_VALUES, 189, "Zither" },
        { ZARN_COUNTRY_AVS, 266, "ZW" },
    });
}

TEST (Tables, DisplayAndCodeTablesNameTheSameChoiceInTheSameRow)
{
    // Parallel tables must have the same length before a row found in one is used to index the
    // other.
    ASSERT_EQ (ZARN_SESSIONDATACARRIER_VALUES.size(), ZARN_SESSIONDATACARRIER_AVS.size());
    ASSERT_EQ (ZARN_SESSIONFILETYPE_VALUES.size(), ZARN_SESSIONFILETYPE_AVS.size());
    ASSERT_EQ (ZARN_SONGWRITERROLE_VALUES.size(), ZARN_SONGWRITERROLE_AVS.size());
    ASSERT_EQ (ZARN_CONTRIBUTORROLE_VALUES.size(), ZARN_CONTRIBUTORROLE_AVS.size());
    ASSERT_EQ (ZARN_CONTRIBUTORINSTRUMENT_VALUES.size(), ZARN_CONTRIBUTORINSTRUMENT_AVS.size());

    struct Pair
    {
        const juce::StringArray& names;
        const juce::StringArray& codes;
        const char* name;
        const char* code;
    };

    const Pair pairs[] {
        { ZARN_SESSIONDATACARRIER_VALUES, ZARN_SESSIONDATACARRIER_AVS, "2\" Analog Open Reel Tape", "2InchAnalogAudioTape_10.5InchReel" },
        { ZARN_SESSIONDATACARRIER_VALUES, ZARN_SESSIONDATACARRIER_AVS, "ADAT Tape", "S-VhsAnalogVideoTape_StandardCassette" },
        { ZARN_SESSIONDATACARRIER_VALUES, ZARN_SESSIONDATACARRIER_AVS, "DA-88/DA-98 Cassette", "Hi-8AnalogVideoTape" },
        { ZARN_SESSIONDATACARRIER_VALUES, ZARN_SESSIONDATACARRIER_AVS, "DVD+R", "Dvd+RRecordableOpticalDiskSingleSided_SingleLayer_12cm" },
        { ZARN_SESSIONDATACARRIER_VALUES, ZARN_SESSIONDATACARRIER_AVS, "Flash Drive", "SolidStateMemoryStorageCards" },
        { ZARN_SESSIONDATACARRIER_VALUES, ZARN_SESSIONDATACARRIER_AVS, "USB Hard Disk", "HardDiskDrive_ExternalUsbInterface" },
        { ZARN_SESSIONFILETYPE_VALUES, ZARN_SESSIONFILETYPE_AVS, "DSD", "DsdFile" },
        { ZARN_SONGWRITERROLE_VALUES, ZARN_SONGWRITERROLE_AVS, "Composer/Lyricist", "ComposerLyricist" },
        { ZARN_CONTRIBUTORROLE_VALUES, ZARN_CONTRIBUTORROLE_AVS, "A & R Coordinator", "AandRCoordinator" },
        { ZARN_CONTRIBUTORROLE_VALUES, ZARN_CONTRIBUTORROLE_AVS, "Musician", "Musician" },
        { ZARN_CONTRIBUTORROLE_VALUES, ZARN_CONTRIBUTORROLE_AVS, "Producer", "StudioProducer" },
        { ZARN_CONTRIBUTORROLE_VALUES, ZARN_CONTRIBUTORROLE_AVS, "Transfers And Safeties 2nd Engineer", "TransfersandSafetiesSecondEngineer" },
        { ZARN_CONTRIBUTORROLE_VALUES, ZARN_CONTRIBUTORROLE_AVS, "Vocal Producer", "VocalProducer" },
        { ZARN_CONTRIBUTORINSTRUMENT_VALUES, ZARN_CONTRIBUTORINSTRUMENT_AVS, "Vocals", "Voice" },
    };

    for (auto& p : pairs)
    {
        // Finds the display name's row and checks that the code table holds the expected code at
        // that same row. Codes need not resemble names: ADAT Tape maps to a video tape code.
        const auto row = p.names.indexOf (p.name);
        ASSERT_GE (row, 0) << p.name;
        EXPECT_EQ (p.codes[row], juce::String (p.code)) << p.name;
    }

    // Pins Musician's position at row 20 as well as its code.
    EXPECT_EQ (ZARN_CONTRIBUTORROLE_VALUES.indexOf ("Musician"), 20);
}

TEST (Tables, InstrumentCodesAreTheNamesWithoutBlanksExceptSeventeenRows)
{
    struct Exception
    {
        int row;
        const char* name;
        const char* code;
    };

    const Exception exceptions[] {
        { 0, "12 String Guitar", "12-StringGuitar" }, { 1, "Accordion", "PluckedAccordion" },
        { 10, "B3 Organ", "HammondB3" },              { 11, "Backing Vocals", "Backgrounds" },
        { 62, "Dobro", "DobroGuitar" },               { 66, "Drums", "DrumSet" },
        { 67, "Dulcimer", "PluckedDulcimer" },        { 68, "Electric Bass", "ElectricBassGuitar" },
        { 70, "Organ", "ElectricOrgan" },             { 86, "Handclaps", "HandClaps" },
        { 90, "Harp", "ConcertHarp" },                { 118, "Percussion", "PercussionInstrument" },
        { 119, "Piano", "AcousticPiano" },            { 151, "Steel Guitar", "PedalSteelGuitar" },
        { 181, "Vocals", "Voice" },                   { 186, "Woodblock", "WoodBlock" },
        { 187, "Woodwinds", "WoodwindSection" },
    };

    // Collects the exception rows, so the loop below holds every other row to the blanks-removed
    // rule.
    std::set<int> exceptionRows;

    for (auto& e : exceptions)
    {
        exceptionRows.insert (e.row);
        EXPECT_EQ (ZARN_CONTRIBUTORINSTRUMENT_VALUES[e.row], juce::String (e.name));
        EXPECT_EQ (ZARN_CONTRIBUTORINSTRUMENT_AVS[e.row], juce::String (e.code));
    }

    for (int row = 0; row < ZARN_CONTRIBUTORINSTRUMENT_VALUES.size(); ++row)
    {
        if (exceptionRows.count (row) == 0)
        {
            // removeCharacters strips only spaces, so punctuation stays; row 19's code keeps its
            // parentheses as BassDrum(Kick).
            EXPECT_EQ (ZARN_CONTRIBUTORINSTRUMENT_AVS[row], ZARN_CONTRIBUTORINSTRUMENT_VALUES[row].removeCharacters (" "))
                << "row " << row;
        }
    }

    // Spot-checks codes made by the rule, including ones with parentheses and capitals taken from
    // the name's own spelling.
    expectRows ({
        { ZARN_CONTRIBUTORINSTRUMENT_AVS, 19, "BassDrum(Kick)" },
        { ZARN_CONTRIBUTORINSTRUMENT_AVS, 29, "BellTree" },
        { ZARN_CONTRIBUTORINSTRUMENT_AVS, 139, "SnareDrum(Marching)" },
        { ZARN_CONTRIBUTORINSTRUMENT_AVS, 177, "ViolaDaGamba" },
        { ZARN_CONTRIBUTORINSTRUMENT_AVS, 189, "Zither" },
    });
}

TEST (Tables, CommonCountryCodesAreFoundAmongTheFirstEighteenRowsBeforeTheFullList)
{
    const char* commonCodes[] { "US", "GB", "AU", "BE", "BR", "CA", "CN", "DK", "FR",
                                "DE", "NL", "IN", "IT", "JP", "MX", "NO", "ES", "SE" };

    // Each of the first 18 codes must match the common list in order, be the first occurrence of
    // that code, and occur exactly once more at row 18 or later.
    for (int row = 0; row < 18; ++row)
    {
        SCOPED_TRACE (ZARN_COMMONCOUNTRY_VALUES[row]);
        EXPECT_EQ (ZARN_COUNTRY_AVS[row], juce::String (commonCodes[row]));
        EXPECT_EQ (ZARN_COUNTRY_AVS.indexOf (commonCodes[row]), row);

        // indexOf with a start index searches from row 18 on. A second search from just past the
        // found row must find nothing, so the full list holds each common code once.
        const auto laterRow = ZARN_COUNTRY_AVS.indexOf (commonCodes[row], false, 18);
        EXPECT_GE (laterRow, 18);
        EXPECT_EQ (ZARN_COUNTRY_AVS.indexOf (commonCodes[row], false, laterRow + 1), -1);
    }

    // Holland's row among the common names indexes the code table directly and gives NL, so the
    // common names and the leading codes run in parallel.
    EXPECT_EQ (ZARN_COUNTRY_AVS[ZARN_COMMONCOUNTRY_VALUES.indexOf ("Holland")], "NL");
    // The full list begins at row 18 with AF.
    EXPECT_EQ (ZARN_COUNTRY_AVS[18], "AF");
    // Lookups are case-sensitive: lowercase "us" is not found.
    EXPECT_EQ (ZARN_COUNTRY_AVS.indexOf ("us"), -1);
}
