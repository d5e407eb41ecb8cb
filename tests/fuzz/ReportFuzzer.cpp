// libFuzzer target for the PDF credits list: the input's text goes into a credits
// document and the document is exported, so that any text a document can hold goes
// through the typesetter. Zero bytes split the input into the values below; an input
// without one puts its whole text into each of them. The export must always write
// its file.
#include "report/CreditsReport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
    // Printed in each of the report's ways: the comments after a bold label, the session
    // type as a bold heading, the party's name after its roles' labels and alone on the
    // songwriters' line.
    enum Value { projectComment, sessionType, partyName, sessionComment, numValues };

    bool isXmlCharacter (juce::uint32 c)
    {
        return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff)
            || (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
    }

    // As the reader of outside files leaves it: a malformed sequence, or a character that
    // XML cannot carry, becomes U+FFFD.
    juce::String textOf (const std::uint8_t* bytes, size_t size)
    {
        juce::Array<juce::juce_wchar> characters;
        size_t i = 0;

        while (i < size)
        {
            const juce::uint32 lead = bytes[i];
            int extra = 0;
            juce::uint32 value = lead, minimum = 0;

            if (lead >= 0xc0 && lead < 0xe0)        { extra = 1; value = lead & 0x1fu; minimum = 0x80; }
            else if (lead >= 0xe0 && lead < 0xf0)   { extra = 2; value = lead & 0x0fu; minimum = 0x800; }
            else if (lead >= 0xf0 && lead < 0xf8)   { extra = 3; value = lead & 0x07u; minimum = 0x10000; }
            else if (lead >= 0x80)                  { extra = -1; }

            int taken = 0;

            while (extra > 0 && taken < extra && i + 1 + (size_t) taken < size
                   && (bytes[i + 1 + (size_t) taken] & 0xc0) == 0x80)
            {
                value = (value << 6) | (bytes[i + 1 + (size_t) taken] & 0x3fu);
                ++taken;
            }

            const bool whole = extra >= 0 && taken == extra && value >= minimum;
            characters.add ((juce::juce_wchar) (whole && isXmlCharacter (value) ? value : 0xfffd));
            i += 1 + (size_t) taken;
        }

        characters.add (0);
        return juce::String (juce::CharPointer_UTF32 (characters.getRawDataPointer()));
    }

    juce::XmlElement* addChild (juce::XmlElement& parent, const char* tag, const juce::String& text = {})
    {
        auto* child = parent.createNewChildElement (tag);

        if (text.isNotEmpty())
            child->addTextElement (text);

        return child;
    }

    std::unique_ptr<juce::XmlElement> creditsDocument (const juce::String (&values)[numValues])
    {
        auto document = std::make_unique<juce::XmlElement> ("rin:RecordingInformationNotification");

        auto* party = addChild (*addChild (*document, "PartyList"), "Party");
        addChild (*party, "PartyReference", "P-00001");
        addChild (*addChild (*party, "PartyName"), "FullName", values[partyName]);

        auto* songwriter = addChild (*addChild (*addChild (*document, "MusicalWorkList"), "MusicalWork"), "ContributorReference");
        addChild (*songwriter, "MusicalWorkContributorReference", "P-00001");
        addChild (*songwriter, "Role", "Composer");

        auto* recording = addChild (*addChild (*document, "ResourceList"), "SoundRecording");
        addChild (*addChild (*recording, "Title"), "TitleText", "Night Drive");

        auto* project = addChild (*addChild (*document, "ProjectList"), "Project");
        addChild (*project, "Title", "Night Drive");
        addChild (*project, "Label", "P-00001");
        addChild (*project, "Comment", values[projectComment]);

        auto* session = addChild (*addChild (*document, "SessionList"), "Session");
        addChild (*session, "SessionType", values[sessionType]);
        addChild (*session, "VenueName", "Studio A");
        addChild (*session, "Comment", values[sessionComment]);

        auto* contributor = addChild (*session, "ContributorReference");
        addChild (*contributor, "SessionContributorReference", "P-00001");
        addChild (*contributor, "Role", "StudioProducer");
        addChild (*contributor, "Role", "Musician");
        addChild (*contributor, "InstrumentType", "Guitar");

        return document;
    }

    // The report looks for the logo in the home folder: the process takes a fresh one,
    // without a logo, and removes it when it ends.
    juce::File& home()
    {
        static juce::File folder;
        return folder;
    }

    void removeHome()
    {
        home().deleteRecursively();
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    home() = juce::File::createTempFile ("report-fuzzer");

    if (! home().createDirectory())
        std::abort();

    setenv ("HOME", home().getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    std::atexit (removeHome);

    // Without the report's fonts no input could be written.
    juce::String plain[numValues];
    auto document = creditsDocument (plain);

    if (! writePDF (home().getChildFile ("credits.pdf"), document.get()))
    {
        std::fputs ("The report could not be written: are Liberation Sans and the fallback fonts installed?\n", stderr);
        std::abort();
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::String values[numValues];
    int value = 0;
    size_t start = 0;

    for (size_t i = 0; i <= size && value < numValues; ++i)
    {
        if (i == size || data[i] == 0)
        {
            values[value++] = textOf (data + start, i - start);
            start = i + 1;
        }
    }

    if (value == 1)
        for (auto& each : values)
            each = values[0];

    auto document = creditsDocument (values);
    const auto target = home().getChildFile ("credits.pdf");
    const auto result = writePDF (target, document.get());

    if (! result || target.getSize() == 0)
        std::abort();

    result.describeWhatWasNotPrinted();
    return 0;
}
