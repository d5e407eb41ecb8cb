/*
 * Tests that RIN files are written byte for byte, and drives the plugin editor's export, import,
 * tab, logo and dialog paths through the Commands fixture. The fixture opens an editor whose
 * prompts come from a PromptScript: each test queues the answers, files and overwrite choices it
 * wants, clicks named widgets, and then checks the recorded prompts, the files on disk and the
 * processor's document. Output the export and import code sends to std::cout is captured, so tests
 * can compare it and keep it off the log. Deadline, FIFOs and a PATH-placed script let tests check
 * behaviour that would otherwise block or reach outside the process.
 */
#include "EditorTestFixture.h"
#include "HostileXml.h"
#include "SafeXml.h"
#include "XmlAccess.h"
#include "editor/RinFile.h"

#include <gtest/gtest.h>

#include "LogoFile.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Loads the raw bytes and decodes them as UTF-8, so every CR and LF written stays in the
    // comparison. A missing file gives an empty string.
    juce::String readBytes (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    }
}

//==============================================================================
TEST (RinFile, WritesTheDeclarationCrCrLfAndTheIndentedDocumentAsAsciiWithCrLfLineEnds)
{
    // A namespaced root with three attributes, so the writer's attribute wrapping is exercised
    // along with its text escaping.
    juce::XmlElement root ("rin:Root");
    root.setAttribute ("xmlns:rin", "http://ddex.net/xml/rin/10");
    root.setAttribute ("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    root.setAttribute ("SchemaVersionId", "rin/10");
    auto* party = root.createNewChildElement ("Party");
    party->createNewChildElement ("FullName")->addTextElement (juce::CharPointer_UTF8 ("Zo\xc3\xab & \xe6\x9d\x8e"));
    // The text holds a lone LF, a tab, a CR LF pair and a lone CR, so each way a line break can
    // reach the writer is covered.
    party->createNewChildElement ("Comment")->addTextElement ("one\ntwo\tthree\r\nfour\rfive");
    root.createNewChildElement ("SessionList");

    // The declaration ends in CR CR LF. The third attribute wraps onto a line indented ten spaces,
    // the width of "<rin:Root ". Non-ASCII characters become decimal references and & becomes
    // &amp;. In text, an LF becomes the CR LF line end while tab and CR become &#9; and &#13;, so
    // "\r\n" turns into "&#13;" plus CR LF. The empty element closes itself.
    const juce::String expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\r\n"
        "<rin:Root xmlns:rin=\"http://ddex.net/xml/rin/10\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\r\n"
        "          SchemaVersionId=\"rin/10\">\r\n"
        "  <Party>\r\n"
        "    <FullName>Zo&#235; &amp; &#26446;</FullName>\r\n"
        "    <Comment>one\r\ntwo&#9;three&#13;\r\nfour&#13;five</Comment>\r\n"
        "  </Party>\r\n"
        "  <SessionList/>\r\n"
        "</rin:Root>\r\n";

    const testing_helpers::ScopedTemporaryHome home;
    const auto target = home.getFolder().getChildFile ("credits.rin");

    ASSERT_TRUE (RinFile::write (target, RinFile::createFileText (root)));
    EXPECT_EQ (readBytes (target), expected);
    // The byte count must match too, so nothing extra such as a byte-order mark comes before the
    // text.
    EXPECT_EQ (target.getSize(), (juce::int64) expected.getNumBytesAsUTF8());

    // Every character comes back, the carriage returns in the text included.
    const auto imported = SafeXml::parseFile (target);
    ASSERT_NE (imported.element, nullptr) << imported.error;
    // False means attribute order is not ignored: attributes must read back in the order they were
    // written.
    EXPECT_TRUE (imported.element->isEquivalentTo (&root, false));
}

TEST (RinFile, ReplacesAnExistingFileWithoutLeavingATemporaryFileAndFailsInAMissingFolder)
{
    const testing_helpers::ScopedTemporaryHome home;
    const auto target = home.getFolder().getChildFile ("credits.rin");
    // The old content is longer than the new file, so a write that did not truncate would leave
    // its tail behind.
    ASSERT_TRUE (target.replaceWithText ("an older and much longer file than the new one will be, by far"));

    const juce::XmlElement root ("R");
    ASSERT_TRUE (RinFile::write (target, RinFile::createFileText (root)));
    EXPECT_EQ (readBytes (target), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\r\n<R/>\r\n");
    // The first count skips hidden files and the second includes them. With both at one, no
    // temporary file is left beside the target, visible or hidden.
    EXPECT_EQ (home.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (home.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    const auto unreachable = home.getFolder().getChildFile ("missing").getChildFile ("credits.rin");
    // Writing into a folder that does not exist fails and creates neither the folder nor the file.
    EXPECT_FALSE (RinFile::write (unreachable, RinFile::createFileText (root)));
    EXPECT_FALSE (unreachable.exists());
}

//==============================================================================
namespace
{
    /** Collects what is written to std::cout while it lives. */
    class CapturedOutput
    {
    public:
        // Swaps std::cout's buffer for this object's and keeps the old one. buffer is declared
        // before previous, so it is already built when rdbuf uses it. Each instance restores only
        // the buffer it replaced, so nested instances must end in reverse order, as scoped locals
        // do.
        CapturedOutput() : previous (std::cout.rdbuf (buffer.rdbuf())) {}
        ~CapturedOutput()   { std::cout.rdbuf (previous); }

        juce::String text() const   { return juce::String::fromUTF8 (buffer.str().c_str()); }

    private:
        std::ostringstream buffer;
        std::streambuf* previous;
    };

    /** Hides what changes from one export to the next: identifiers and times. */
    juce::String maskVolatile (const juce::String& text)
    {
        // Both patterns are static and compiled once. A run of 32 lowercase hex digits becomes
        // UUID; then a YYYY-MM-DD date, alone or followed by a T time with optional fraction and
        // offset, becomes DATE.
        static const std::regex uuid ("[0-9a-f]{32}");
        static const std::regex time ("\\d{4}-\\d{2}-\\d{2}(T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?([+-]\\d{2}:\\d{2}|Z)?)?");
        auto masked = std::regex_replace (text.toStdString(), uuid, "UUID");
        masked = std::regex_replace (masked, time, "DATE");
        return juce::String (masked);
    }

    // Takes the first child of each name in turn. Once a step is missing, nullptr passes through
    // the remaining steps, and an empty list returns element unchanged.
    juce::XmlElement* childPath (juce::XmlElement* element, const juce::StringArray& tags)
    {
        for (const auto& tag : tags)
            if (element != nullptr)
                element = element->getChildByName (tag);

        return element;
    }

    // Gives an empty string when any element on the path is absent.
    juce::String projectArtistOf (juce::XmlElement* document)
    {
        auto* artist = childPath (document, { "ProjectList", "Project", "ProjectArtist" });
        return artist != nullptr ? artist->getAllSubText() : juce::String();
    }

    //==============================================================================
    class Commands : public ::testing::Test
    {
    protected:
        juce::Component& widget (const juce::String& name)     { return open.widget (name); }
        FormField& field (const juce::String& name)            { return open.widget<FormField> (name); }

        void type (const juce::String& fieldName, const juce::String& text)
        {
            // A synchronous notification lets the field's listeners update the document before
            // type returns.
            field (fieldName).setText (text, juce::sendNotificationSync);
        }

        void click (const juce::String& controlName, juce::ModifierKeys mods = {})
        {
            // Messages are pumped only while the editor exists, because a click can close it, as
            // the dialog test does. Pumping lets the work a click posts for later run before the
            // test checks the result.
            testing_helpers::clickOn (widget (controlName), mods);

            if (open.editor != nullptr)
                testing_helpers::pumpMessages (10);
        }

        // These are the four fields whose absence the export reports.
        void fillRequiredFields (const juce::String& artist = "The Artist")
        {
            type ("Project Artist", artist);
            type ("Project Title", "The Project");
            type ("Project Label", "The Label");
            type ("Recording Title", "The Song");
        }

        /** The message boxes shown so far, without questions and dialogs. */
        std::vector<PromptScript::Shown> messages() const
        {
            std::vector<PromptScript::Shown> result;

            // Questions, open and save dialogs and overwrite prompts are recorded too; only
            // entries whose kind is "message" are kept.
            for (auto& s : script.shown)
                if (s.kind == "message")
                    result.push_back (s);

            return result;
        }

        int numTabs()                       { return open.tabs().getNumTabs(); }
        RINDocument* document()             { return open.processor.getDocument(); }
        juce::File inHome (const juce::String& path)   { return open.home.getFolder().getChildFile (path); }

        // Declared before open, so it is built first and destroyed last, and output written while
        // the editor is built or torn down is captured as well.
        const CapturedOutput exportedText;   // keeps the exports' copies off the test log
        testing_helpers::OpenEditor open;
        // This binds to the prompts of an editor that is already constructed, which the member
        // order above guarantees.
        PromptScript& script = *open.prompts;
    };
}

//==============================================================================
TEST_F (Commands, AFreshFormIsNotExportedAndTheBoxListsTheFourMissingEntries)
{
    click ("Export Button");

    ASSERT_EQ (messages().size(), 1u);
    EXPECT_EQ (messages()[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (messages()[0].title, "Invalid Form");
    EXPECT_EQ (messages()[0].message, "- Project artist is required\n"
                                          "- Project title is required\n"
                                          "- Project label is required\n"
                                          "- Recording title is required");
    // Only the warning was shown: no format question comes after a failed validation.
    EXPECT_EQ (script.shown.size(), 1u);
    // The header's FileName stays empty, so the refused export did not change the document there.
    EXPECT_TRUE (childPath (document(), { "FileHeader", "FileName" })->getAllSubText().isEmpty());
}

TEST_F (Commands, OnlyTheCurrentSessionsDateAndContributorsAreValidated)
{
    fillRequiredFields();
    click ("New Tab Button");
    ASSERT_EQ (numTabs(), 2);
    open.selectTab (0);
    type ("Session Name", "June 1st");
    click ("Contributor Viewport Title");
    type ("Contributor ISNI", "not an isni");

    click ("Export Button");
    ASSERT_EQ (messages().size(), 1u);
    EXPECT_EQ (messages()[0].message, "- Invalid session date, format as YYYY-MM-DD\n"
                                      "- Contributor has an invalid ISNI");
    // No format question appears while validation fails.
    EXPECT_EQ (script.count ("threeWay"), 0);

    // A stored date that does not fit, as an imported file may bring, stops
    // the export only while its session is the current one.
    open.selectTab (1);
    // Puts an invalid date straight into the first session's StartDateTime, without going through
    // the field.
    auto* firstSession = document()->getChildByName ("SessionList")->getFirstChildElement();
    accessTextElement (firstSession, "StartDateTime")->setText ("June 1st");
    click ("Export Button");
    // With tab 1 current, the bad date in session 0 is not checked. The export reaches the format
    // question, and since no answer is queued, no save dialog follows.
    EXPECT_EQ (messages().size(), 1u);
    ASSERT_EQ (script.shown.back().kind, "threeWay");
    EXPECT_EQ (script.shown.back().title, "Export Document");
    EXPECT_EQ (script.shown.back().message, "What format would you like to export in?");
    EXPECT_EQ (script.shown.back().buttons, juce::StringArray ("RIN/XML", "PDF", "Cancel"));
    EXPECT_EQ (script.count ("save"), 0);

    open.selectTab (0);
    click ("Export Button");
    ASSERT_EQ (messages().size(), 2u);
    // Back on tab 0, the stored date is reported by itself.
    EXPECT_EQ (messages()[1].message, "- Invalid session date, format as YYYY-MM-DD");

    // A date of the right pattern that no calendar has stops it alike.
    type ("Session Name", "2026-02-30");
    // The text matches the pattern, but its day is past the end of the month, and it is refused
    // the same way.
    click ("Export Button");
    ASSERT_EQ (messages().size(), 3u);
    EXPECT_EQ (messages()[2].message, "- Invalid session date, format as YYYY-MM-DD");
}

TEST_F (Commands, RinExportWritesTheExactFileUnderTheRinExtensionAndRefillsTheForm)
{
    fillRequiredFields (juce::CharPointer_UTF8 ("Bj\xc3\xb6rk \xe6\x9d\x8e"));
    const auto existing = inHome ("credits.rin");
    existing.replaceWithText ("an older export");

    // The dialog asked about credits.txt: the question about the file the
    // export replaces comes after the extension is set, in the dialog's words.
    script.threeWayAnswers = { 1, 1 };
    // Each queue gives one entry per export click. On the first click the overwrite answer is
    // false, so the export stops; on the second it is true.
    script.filesToSave = { inHome ("credits.txt"), inHome ("credits.txt") };
    script.overwrites = { false, true };
    click ("Export Button");

    // The first click showed, in order, the format question, the save dialog and the overwrite
    // prompt.
    ASSERT_EQ (script.shown.size(), 3u);
    EXPECT_EQ (script.shown[2].kind, "overwrite");
    EXPECT_EQ (script.shown[2].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (script.shown[2].title, "File already exists");
    EXPECT_EQ (script.shown[2].message, "There's already a file called: " + existing.getFullPathName()
                                          + "\n\nAre you sure you want to overwrite it?");
    EXPECT_EQ (script.shown[2].buttons.joinIntoString ("|"), "Overwrite|Cancel");
    // Refusing the overwrite leaves the old file as it was.
    EXPECT_EQ (existing.loadFileAsString(), "an older export");

    script.shown.clear();
    const CapturedOutput output;
    click ("Export Button");

    ASSERT_EQ (messages().size(), 1u);
    EXPECT_EQ (messages()[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (messages()[0].title, "Export Complete");
    EXPECT_EQ (messages()[0].message, "Wrote document to credits.rin");
    EXPECT_EQ (script.shown[1].title, "Save File");
    EXPECT_EQ (script.shown[2].kind, "overwrite");
    // credits.txt was what was chosen, but the extension is replaced and only credits.rin is
    // written.
    EXPECT_FALSE (inHome ("credits.txt").exists());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (existing.loadFileAsData (bytes));
    const auto written = bytes.toString();
    // The export also prints the written text to std::cout, followed by a newline.
    EXPECT_EQ (output.text(), written + "\n");

    // Every byte is below 0x80: the non-ASCII artist name can only appear as character references.
    for (size_t i = 0; i < bytes.getSize(); ++i)
        ASSERT_LT (static_cast<const juce::uint8*> (bytes.getData())[i], 0x80) << "at byte " << i;

    const auto golden = juce::File (TALVENOR_TEST_DATA_DIR).getChildFile ("commands-export.rin");
    juce::MemoryBlock goldenBytes;
    golden.loadFileAsData (goldenBytes);

    // The comparison is made after masking identifiers and times. On a mismatch, the masked output
    // is saved to the temporary folder so it can be compared by hand.
    if (maskVolatile (written) != goldenBytes.toString())
    {
        const auto actual = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("commands-export.rin");
        actual.replaceWithText (maskVolatile (written), false, false, nullptr);
        ADD_FAILURE() << "The exported file differs from " << golden.getFullPathName()
                      << "; its masked bytes are in " << actual.getFullPathName();
    }

    // The preparation removed elements that the fields were bound to: after
    // the refill an edit lands in the current document again.
    EXPECT_EQ (field ("Project Artist").getText(), juce::String (juce::CharPointer_UTF8 ("Bj\xc3\xb6rk \xe6\x9d\x8e")));
    type ("Recording Comments", "after export");
    // The edit reaching the document shows that the fields were bound again after the export's
    // preparation.
    EXPECT_EQ (childPath (document(), { "ResourceList", "SoundRecording", "Comment" })->getAllSubText(), "after export");
}

TEST_F (Commands, ExportsEndInTheirBoxWithTheFormRefilled)
{
    // description labels the trace. format is the three-way answer, chosen is the file given to
    // the save dialog, written is the file expected on disk or nullptr, and title and text are the
    // expected box.
    struct Case
    {
        const char* description;
        int format;
        const char* chosen;
        const char* written;
        const char* title;
        const char* text;
    };

    // In the three-way question, answer 1 is the first button, RIN/XML, and answer 2 is PDF.
    const Case cases[] = {
        { "PDF, extension added", 2, "credits", "credits.pdf", "Export Complete", "Wrote document to credits.pdf" },
        { "PDF, extension replaced", 2, "credits.rin", "credits.pdf", "Export Complete", "Wrote document to credits.pdf" },
        { "RIN into a missing folder", 1, "missing/credits.rin", nullptr, "ERROR",
          "Unable to write file. You may not have permission to access the folder or the path was corrupt." },
        { "PDF into a missing folder", 2, "missing/credits.pdf", nullptr, "ERROR",
          "Unable to write file. You may not have permission to access the folder or the path was corrupt." },
    };

    fillRequiredFields();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        script.shown.clear();
        script.threeWayAnswers = { c.format };
        script.filesToSave = { inHome (c.chosen) };
        script.overwrites = { true };
        click ("Export Button");

        ASSERT_EQ (messages().size(), 1u);
        EXPECT_EQ (messages()[0].title, c.title);
        EXPECT_EQ (messages()[0].message, c.text);
        // A failed write never creates the missing folder.
        EXPECT_FALSE (inHome ("missing").exists());

        if (c.written != nullptr)
        {
            juce::MemoryBlock pdf;
            ASSERT_TRUE (inHome (c.written).loadFileAsData (pdf));
            const std::string bytes (static_cast<const char*> (pdf.getData()), pdf.getSize());
            // rfind from position 0 checks the prefix. The find starts 8 bytes before the end, so
            // the EOF marker must sit at the file's tail.
            EXPECT_EQ (bytes.rfind ("%PDF-", 0), 0u);
            EXPECT_NE (bytes.find ("%%EOF", bytes.size() - 8), std::string::npos);
        }

        // The form is refilled after every outcome, failures included, and the next edit must
        // still reach the document.
        EXPECT_EQ (field ("Project Artist").getText(), "The Artist");
        type ("Project Title", c.description);
        EXPECT_EQ (childPath (document(), { "ProjectList", "Project", "Title" })->getAllSubText(), c.description);
    }
}

TEST_F (Commands, APdfExportSaysWhichValuesItCouldNotPrintWhole)
{
    // No installed font has the flamingo (U+1F9A9).
    const juce::String comment (juce::CharPointer_UTF8 ("Flamingo \xf0\x9f\xa6\xa9 take"));
    fillRequiredFields();
    type ("Recording Comments", comment);

    script.threeWayAnswers = { 2 };
    script.filesToSave = { inHome ("credits.pdf") };
    click ("Export Button");

    ASSERT_EQ (messages().size(), 1u);
    EXPECT_EQ (messages()[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (messages()[0].title, "Export Complete");
    // Each value that was not printed whole is listed by section and field, followed by the code
    // points concerned.
    EXPECT_EQ (messages()[0].message,
               "Wrote document to credits.pdf\n\n"
               "Some characters could not be printed: no installed font has them, and the PDF shows a replacement mark "
               "in their place, or they are marks past the 30 that one letter can carry, and are left out. Not printed whole:\n"
               "- Recording, Comments: " + comment + " (U+1F9A9)");
    EXPECT_TRUE (inHome ("credits.pdf").existsAsFile());
}

TEST_F (Commands, AnExportedFileImportsWithoutWarningAndExportsToTheSameBytes)
{
    fillRequiredFields (juce::CharPointer_UTF8 ("Zo\xc3\xab"));
    click ("Songwriter Viewport Title");
    type ("Songwriter Name", "Writer One");
    click ("Contributor Viewport Title");
    type ("Contributor Name", "Player One");

    const auto file = inHome ("round.rin");
    // The second answer and file are used by the re-export further down.
    script.threeWayAnswers = { 1, 1 };
    script.filesToSave = { file, file };
    click ("Export Button");
    const auto first = maskVolatile (file.loadFileAsString());

    // The artist is changed so the import can be seen to overwrite it.
    type ("Project Artist", "Someone Else");
    script.shown.clear();
    script.filesToOpen = { file };
    click ("Import Button");

    // Only the open dialog is shown: a file carrying this build's own DPID imports without a
    // warning.
    ASSERT_EQ (script.shown.size(), 1u);
    EXPECT_EQ (script.shown[0].kind, "open");
    EXPECT_EQ (script.shown[0].title, "Open File");
    EXPECT_EQ (projectArtistOf (document()), juce::String (juce::CharPointer_UTF8 ("Zo\xc3\xab")));
    EXPECT_EQ (field ("Project Artist").getText(), juce::String (juce::CharPointer_UTF8 ("Zo\xc3\xab")));
    EXPECT_EQ (field ("Songwriter Name").getText(), "Writer One");
    EXPECT_EQ (field ("Contributor Name").getText(), "Player One");

    click ("Export Button");
    // Once identifiers and times are masked, the re-export is identical to the first export.
    EXPECT_EQ (maskVolatile (file.loadFileAsString()), first);
}

TEST_F (Commands, ImportsReplaceTheDocumentOnlyWithARinDocumentAndLoseNothingOtherwise)
{
    // replaces means the import swaps in a new document. creator is the DPID expected under
    // FileHeader afterwards.
    struct Case
    {
        const char* fileName;
        std::function<void (const juce::File&)> write;
        const char* title;
        juce::String textStart;
        bool replaces;
        juce::String creator {};
    };

    // Writes a minimal RIN file with the given header text and "Imported" as the project artist.
    const auto rinWithCreator = [] (const juce::String& header)
    {
        return [header] (const juce::File& f)
        {
            f.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rin:RecordingInformationNotification>" + header
                               + "<ProjectList><Project><ProjectArtist>Imported</ProjectArtist></Project></ProjectList>"
                                 "</rin:RecordingInformationNotification>");
        };
    };

    // replaceWithData deletes the file when given no bytes: an empty file is created.
    const auto bytes = [] (std::string content)
    {
        return [content] (const juce::File& f) { f.replaceWithData (content.data(), content.size()) && f.create(); };
    };

    std::string deep;
    // Nests 300 elements, one inside the next.
    for (int i = 0; i < 300; ++i) deep += "<a>";
    for (int i = 0; i < 300; ++i) deep += "</a>";

    // Nine entity levels, each naming the level below ten times, so lol9 would expand to 10^8
    // copies of "lol", which is 300 million characters.
    const std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                               "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
                               "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
                               "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">"
                               "<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">"
                               "<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">"
                               "<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">"
                               "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">"
                               "<!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">]>"
                               "<rin:RecordingInformationNotification>&lol9;</rin:RecordingInformationNotification>";

    // Writes 17 * 1024 * 1024 = 17,825,792 spaces between the root tags: well-formed, but large.
    const auto huge = [] (const juce::File& f)
    {
        juce::FileOutputStream out (f);
        out << "<rin:RecordingInformationNotification>";
        out.writeRepeatedByte (' ', 17 * 1024 * 1024);
        out << "</rin:RecordingInformationNotification>";
    };

    // mine carries the build's own DPID; theirs carries a different one.
    const juce::String mine = "<FileHeader><FileCreator><PartyId><DPID>" + juce::String (ZARN_DPID) + "</DPID></PartyId></FileCreator></FileHeader>";
    const juce::String theirs = "<FileHeader><FileCreator><PartyId><DPID>PADPIDA0000000001X</DPID></PartyId></FileCreator></FileHeader>";
    const juce::String warning = "This imported file originates from another software. Its structure is not guaranteed "
                                 "to be valid and may not conform to the RIN specification.";
    const juce::String notValid = "Not a valid RIN or XML file";

    // Extensions are matched case-sensitively: .RIN and .Xml are refused like .txt even though
    // their content is valid. Files that do not parse get "Unable to import" followed by the
    // parser's text.
    const Case cases[] = {
        { "upper.RIN", rinWithCreator (mine), "ERROR", notValid, false },
        { "mixed.Xml", rinWithCreator (mine), "ERROR", notValid, false },
        { "text.txt", rinWithCreator (mine), "ERROR", notValid, false },
        { "unprefixed.rin", bytes ("<RecordingInformationNotification/>"), "ERROR",
          "The imported file does not contain the proper top level tag, <rin:RecordingInformationNotification>", false },
        { "malformed.rin", bytes ("<rin:RecordingInformationNotification><a></rin:RecordingInformationNotification>"),
          "ERROR", "Unable to import malformed.rin,\n", false },
        { "empty.xml", bytes (""), "ERROR", "Unable to import empty.xml,\nnot enough input", false },
        { "cut.rin", bytes ("<r>ab\xe2"), "ERROR", "Unable to import cut.rin,\n", false },
        { "deep.rin", bytes (deep), "ERROR", "Unable to import deep.rin,\n", false },
        { "laughs.rin", bytes (laughs), "ERROR", "Unable to import laughs.rin,\n", false },
        { "huge.rin", huge, "ERROR", "Unable to import huge.rin,\n", false },
        { "other.xml", rinWithCreator (theirs), "WARNING", warning, true, "PADPIDA0000000001X" },
        { "headerless.rin", rinWithCreator ({}), "WARNING", warning, true, "" },
        { "mine.rin", rinWithCreator (mine), nullptr, {}, true, ZARN_DPID },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        script.shown.clear();

        // The artist is retyped in each case, so a refused import must leave "Kept Artist" in
        // place.
        type ("Project Artist", "Kept Artist");
        // Comparing the pointer tells whether the document was replaced or kept.
        const auto* before = document();
        const auto file = inHome (c.fileName);
        c.write (file);
        script.filesToOpen = { file };

        const CapturedOutput output;
        click ("Import Button");

        if (c.title == nullptr)
        {
            EXPECT_TRUE (messages().empty());
        }
        else
        {
            ASSERT_EQ (messages().size(), 1u);
            EXPECT_EQ (messages()[0].icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ (messages()[0].title, c.title);
            EXPECT_TRUE (messages()[0].message.startsWith (c.textStart)) << messages()[0].message;
        }

        // The parser's text is whatever follows ",\n" in the message.
        const auto parserText = messages().empty() ? juce::String()
                                                   : messages()[0].message.fromFirstOccurrenceOf (",\n", false, false);
        // Parse failures also print the parser's text to std::cout; every other outcome prints
        // nothing.
        if (juce::String (c.textStart).startsWith ("Unable to import"))
        {
            EXPECT_TRUE (parserText.isNotEmpty());
            EXPECT_EQ (output.text(), parserText + "\n");
        }
        else
        {
            EXPECT_TRUE (output.text().isEmpty());
        }

        const juce::String expectedArtist (c.replaces ? "Imported" : "Kept Artist");
        EXPECT_EQ (c.replaces, document() != before);
        EXPECT_EQ (projectArtistOf (document()), expectedArtist);
        EXPECT_EQ (field ("Project Artist").getText(), expectedArtist);
        // Every imported document and every kept one shows a single session tab.
        EXPECT_EQ (numTabs(), 1);

        // A header-less file still ends up with a DPID element, and it is empty.
        if (c.replaces)
        {
            auto* dpid = childPath (document(), { "FileHeader", "FileCreator", "PartyId", "DPID" });
            ASSERT_NE (dpid, nullptr);
            EXPECT_EQ (dpid->getAllSubText(), c.creator);
        }

        // The file is deleted so it does not stay in the home folder for the cases that follow.
        file.deleteFile();
    }
}

TEST_F (Commands, HostileFilesNeitherCrashNorHangAndEndInTheErrorBoxWithTheDocumentKept)
{
    for (const auto& input : hostile_xml::inputs())
    {
        SCOPED_TRACE (input.name);
        script.shown.clear();

        const auto* before = document();
        const auto file = inHome ("hostile.rin");
        file.replaceWithData (input.bytes.data(), input.bytes.size());
        script.filesToOpen = { file };

        const CapturedOutput output;
        click ("Import Button");

        // None of them has the RIN root: the well-formed ones are refused for that.
        ASSERT_EQ (messages().size(), 1u);
        EXPECT_EQ (messages()[0].title, "ERROR");
        // The message starts with the parse-failure prefix exactly when the input's readAs is
        // empty.
        EXPECT_EQ (messages()[0].message.startsWith ("Unable to import hostile.rin,\n"), input.readAs.empty()) << messages()[0].message;
        // The document pointer is unchanged, so no hostile input replaced the document.
        EXPECT_EQ (document(), before);
    }
}

namespace
{
    /** Ends the test program with a message when the work in its scope has not
        returned in time: a test that would hang fails instead. */
    class Deadline
    {
    public:
        // The watcher starts waiting as soon as the object is built.
        Deadline (std::string workToName, std::chrono::seconds limitToKeep)
            : what (std::move (workToName)), limit (limitToKeep)
        {
            watcher = std::thread ([this]
            {
                std::unique_lock<std::mutex> lock (mutex);

                // With the predicate, the wait returns false only if the limit passes while done
                // is still false. The predicate also handles a destructor that set done before the
                // watcher started waiting.
                if (! finished.wait_for (lock, limit, [this] { return done; }))
                {
                    std::cerr << what << " did not return within " << limit.count() << " seconds" << std::endl;
                    // _Exit ends the process at once, without unwinding, since a blocked test
                    // thread could never be joined.
                    std::_Exit (EXIT_FAILURE);
                }
            });
        }

        // done is set under the mutex, so the watcher cannot miss it between checking the
        // predicate and waiting. The watcher is woken and joined before the members go away.
        ~Deadline()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                done = true;
            }

            finished.notify_one();
            watcher.join();
        }

    private:
        const std::string what;
        const std::chrono::seconds limit;
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::thread watcher;
    };
}

TEST_F (Commands, ImportingWhatIsNotAFileReturnsAtOnceWithTheReasonAndKeepsTheDocument)
{
    struct Case
    {
        const char* fileName;
        std::function<bool (const char* path)> make;
        const char* reason;
    };

    // A pipe that nothing writes into blocks whoever opens it to read; a device
    // reports no size and may never end.
    const Case cases[] = {
        { "x.xml", [] (const char* path) { return mkfifo (path, 0600) == 0; },                "it is a pipe, not a file" },
        { "z.xml", [] (const char* path) { return symlink ("/dev/zero", path) == 0; },        "it is a device, not a file" },
        { "x.xml", [] (const char* path) { return juce::File (path).createDirectory().wasOk(); }, "it is a folder, not a file" },
    };

    // The path x.xml is used twice; this works because each case removes what it made.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reason);
        script.shown.clear();

        const auto* before = document();
        const auto path = inHome (c.fileName);
        // Each case must be able to create its special file, or the rest of the case means
        // nothing.
        ASSERT_TRUE (c.make (path.getFullPathName().toRawUTF8()));
        script.filesToOpen = { path };

        {
            const CapturedOutput output;
            // The capture is declared before the deadline, so the deadline ends first when the
            // block closes, and both cover only the click. The import must return within 10
            // seconds.
            const Deadline deadline (std::string ("The import of ") + c.fileName + ", where " + c.reason + ",", std::chrono::seconds (10));
            click ("Import Button");
        }

        ASSERT_EQ (messages().size(), 1u);
        EXPECT_EQ (messages()[0].title, "ERROR");
        // The message is exactly the file name followed by the reason.
        EXPECT_EQ (messages()[0].message, juce::String ("Unable to import ") + c.fileName + ",\n" + c.reason);
        EXPECT_EQ (document(), before);

        // deleteRecursively removes the folder, the pipe and the link alike.
        path.deleteRecursively();
    }
}

TEST_F (Commands, ThePlusSquareMakesAtMostSixTabsButKeepsMoreFromADocument)
{
    // Starting from one tab, four clicks give five.
    for (int i = 0; i < 4; ++i)
        click ("New Tab Button");

    ASSERT_EQ (numTabs(), 5);
    click ("New Tab Button");
    EXPECT_EQ (numTabs(), 6);
    click ("New Tab Button");
    // A click with six tabs open adds nothing, and the session list holds six sessions.
    EXPECT_EQ (numTabs(), 6);
    EXPECT_EQ (document()->getChildByName ("SessionList")->getNumChildElements(), 6);

    auto* sessions = document()->getChildByName ("SessionList");
    // Copying the first session straight into the list brings it to seven, beyond the button's
    // limit.
    sessions->addChildElement (new juce::XmlElement (*sessions->getFirstChildElement()));
    // populateForm rebuilds the tabs from the document, so the seventh session gets its own tab.
    open.editor->populateForm();
    testing_helpers::pumpMessages();
    ASSERT_EQ (numTabs(), 7);
    click ("New Tab Button");
    EXPECT_EQ (numTabs(), 7);

    // The removal asks for confirmation; the queued true accepts it.
    script.confirmations = { true };
    click ("Remove Session Button");
    EXPECT_EQ (numTabs(), 6);
}

TEST_F (Commands, ACtrlClickOnExportDumpsTheUnpreparedDocumentAndShowsNothing)
{
    // Computed before the click from the unprepared document. The writer text's declaration ends
    // in CR LF CR LF, unlike createFileText's CR CR LF.
    const auto expected = RinFile::createWriterText (*document()) + "\n";

    const CapturedOutput output;
    click ("Export Button", juce::ModifierKeys::ctrlModifier);

    EXPECT_EQ (output.text(), expected);
    EXPECT_TRUE (output.text().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<rin:RecordingInformationNotification"));
    EXPECT_TRUE (script.shown.empty());
    // FileName stays empty because a ctrl-click skips the export's preparation.
    EXPECT_TRUE (childPath (document(), { "FileHeader", "FileName" })->getAllSubText().isEmpty());
}

TEST_F (Commands, ADialogOutlivedByItsEditorOrDocumentNeitherCrashesNorWritesIntoTheOldDocument)
{
    fillRequiredFields();
    const auto file = inHome ("late.rin");
    script.threeWayAnswers = { 1 };
    script.filesToSave = { file };

    // The host restores another state while the save dialog is open.
    script.whileOpen = [this]
    {
        // The hook runs each time a prompt is shown; it acts only once the save dialog is up.
        if (script.shown.back().kind != "save")
            return;

        // Clearing the hook first makes it run once only.
        script.whileOpen = nullptr;
        // The new document sets its artist to "Restored", so the refill can be seen in the form.
        auto restored = std::make_unique<RINDocument>();
        accessTextElement (childPath (restored.get(), { "ProjectList", "Project" }), "ProjectArtist")->setText ("Restored");
        open.processor.setDocument (std::move (restored));
        open.editor->populateForm();
    };
    click ("Export Button");

    // The checks passed for the document replaced: nothing is written.
    EXPECT_FALSE (file.exists());
    // The export ends in the "Document Changed" box, the only message shown.
    EXPECT_EQ (script.shown.back().title, "Document Changed");
    EXPECT_EQ (script.count ("message"), 1);
    EXPECT_EQ (field ("Project Artist").getText(), "Restored");

    // The host closes the editor while the open dialog is up.
    script.filesToOpen = { file };
    script.whileOpen = [this]
    {
        // Closing the editor here means click skips its message pump afterwards, because the
        // editor is gone.
        script.whileOpen = nullptr;
        open.close();
    };
    const auto* before = document();
    click ("Import Button");

    // The editor is gone and the processor's document is unchanged.
    EXPECT_EQ (open.editor, nullptr);
    EXPECT_EQ (document(), before);
}

TEST_F (Commands, TheLogoOpensTheLoginPageInTheDefaultBrowser)
{
    // A stand-in browser that notes the address it was asked to open.
    const auto bin = inHome ("bin");
    const auto opened = inHome ("opened.txt");
    ASSERT_TRUE (bin.createDirectory());
    const auto browser = bin.getChildFile ("xdg-open");
    // The script writes its first argument to a .part file and then renames it, so opened.txt only
    // ever appears complete. It sets its own PATH because the test's PATH holds only bin.
    ASSERT_TRUE (browser.replaceWithText ("#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s' \"$1\" > '" + opened.getFullPathName() + ".part'\n"
                                          "mv '" + opened.getFullPathName() + ".part' '" + opened.getFullPathName() + "'\n",
                                          false, false, "\n"));
    ASSERT_TRUE (browser.setExecutePermission (true));

    const juce::String previousPath (std::getenv ("PATH"));
    // With bin as the whole PATH, the xdg-open that gets run is the script. The old PATH is
    // restored straight after the click.
    setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1);
    click ("Talvenor Logo Button");
    setenv ("PATH", previousPath.toRawUTF8(), 1);

    // Waits up to 10000 ms for the script to record the address.
    ASSERT_TRUE (testing_helpers::runMessageLoopUntil ([&] { return opened.existsAsFile(); }, 10000));
    EXPECT_EQ (opened.loadFileAsString(), "https://zarnwave.com/login");
    // Opening the browser shows no prompt.
    EXPECT_TRUE (script.shown.empty());
}

TEST_F (Commands, APdfExportWritesItsFileWithoutHoldingTheDocumentLock)
{
    // The logo becomes a pipe: each time the report opens it, the writing end below
    // opens too, and looks at the lock while the report waits for the logo's bytes.
    const auto logo = zarnLogoFile();
    // The logo file is deleted and a FIFO made at the same path, so the report's reads of the logo
    // go through the pipe.
    ASSERT_TRUE (logo.deleteFile());
    const auto logoPath = logo.getFullPathName().toStdString();
    ASSERT_EQ (mkfifo (logoPath.c_str(), 0600), 0);

    std::atomic<bool> exportDone { false };
    std::atomic<int> opens { 0 }, opensUnderLock { 0 };
    auto& lock = open.processor.getDocumentLock();

    // Each loop opens the writing end, which blocks until a reader opens the pipe, and checks the
    // lock while the report waits for the logo's bytes.
    std::thread logoWriter ([&]
    {
        while (! exportDone)
        {
            // The global qualifier is needed because the fixture's member open would otherwise
            // hide the POSIX function.
            const auto fd = ::open (logoPath.c_str(), O_WRONLY);

            if (fd < 0)
                return;

            // Checking again keeps the open woken at the end from counting as a report read.
            if (! exportDone)
            {
                ++opens;

                // tryEnter fails only while another thread holds the lock, which counts as a read
                // made under the lock.
                if (lock.tryEnter())
                    lock.exit();
                else
                    ++opensUnderLock;
            }

            ::close (fd);
        }
    });

    fillRequiredFields();
    script.threeWayAnswers = { 2 };
    script.filesToSave = { inHome ("credits.pdf") };
    click ("Export Button");

    // Wakes the writing end if it waits for another reader, then takes the pipe away.
    exportDone = true;
    // The non-blocking read open releases a writer blocked in open; that writer then sees
    // exportDone and leaves the loop.
    const auto reader = ::open (logoPath.c_str(), O_RDONLY | O_NONBLOCK);
    logoWriter.join();
    ::close (reader);
    ::unlink (logoPath.c_str());

    ASSERT_EQ (messages().size(), 1u);
    EXPECT_EQ (messages()[0].title, "Export Complete");
    // At least one read of the logo happened, and none of them happened while the document lock
    // was held.
    EXPECT_GT (opens.load(), 0);
    EXPECT_EQ (opensUnderLock.load(), 0);
}
