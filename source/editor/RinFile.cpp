/*
 * Builds the exact text an export writes for a RIN document, writes it to disk, and checks a file
 * before its XML may become the editor's document. createFileText starts from createWriterText's
 * output, and write takes that finished text and stores it through a temporary file. import runs
 * its checks in order and returns at the first failure, each time with a message for the user.
 * Only a file that passes every check has its root element moved into a new RINDocument, with the
 * creator compared against this program's DPID.
 */
#include "RinFile.h"

#include "SafeXml.h"
#include "XmlAccess.h"

namespace RinFile
{
namespace
{
    juce::String readCreatorDpid (juce::XmlElement& root)
    {
        // The root is taken by non-const reference, so this lookup may change the parsed tree;
        // import calls it before moving the tree, so any change is carried into the document.
        auto* partyId = findOrCreateChild (findOrCreateChild (findOrCreateChild (&root, "FileHeader"), "FileCreator"), "PartyId");
        return accessTextElement (partyId, "DPID")->getText();
    }
}

//==============================================================================
juce::String createWriterText (const juce::XmlElement& document)
{
    // For example, the text starts "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<rin:..."
    // and ends with the writer's text and one more CR LF.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n" + SafeXml::toIndentedText (document, 60, "\r\n") + "\r\n";
}

juce::String createFileText (const juce::XmlElement& document)
{
    auto text = createWriterText (document);
    // In "...?>\r\n\r\n<rin:..." the first line feed ends the first CR LF, so removing it leaves
    // "...?>\r\r\n<rin:...".
    const auto firstLineFeed = text.indexOfChar ('\n');

    // Text with no line feed at all is returned unchanged.
    if (firstLineFeed >= 0)
        text = text.substring (0, firstLineFeed) + text.substring (firstLineFeed + 1);

    return text;
}

bool write (const juce::File& target, const juce::String& fileText)
{
    // The temporary file sits beside the target, so the final move stays on the same volume; if it
    // is never moved, it is removed when this object goes out of scope.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        // The block ends before the overwrite, so the stream is closed and its buffer written
        // before the file is moved.
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return false;

        // "\r\n" as the line ending keeps CR LF and CR CR LF as they are and
        // turns a bare line feed inside a text into CR LF.
        if (! out.writeText (fileText, false, false, "\r\n"))
            return false;

        // Flushing first makes the status check below also catch failures in bytes that were still
        // buffered.
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

//==============================================================================
bool hasImportableExtension (const juce::File& file)
{
    const auto extension = file.getFileExtension();
    // The comparison is case-sensitive, so "song.RIN" is rejected.
    return extension == ".rin" || extension == ".xml";
}

ImportResult import (const juce::File& file)
{
    ImportResult result;

    if (! hasImportableExtension (file))
    {
        result.errorMessage = "Not a valid RIN or XML file";
        return result;
    }

    auto parsed = SafeXml::parseFile (file);

    if (parsed.element == nullptr)
    {
        // Parsing can fail without giving a text, so the user still gets a reason.
        result.parserError = parsed.error.isNotEmpty() ? parsed.error : juce::String ("the file holds no element");
        result.errorMessage = "Unable to import " + file.getFileName() + ",\n" + result.parserError;
        return result;
    }

    if (parsed.element->getTagName() != RIN_ROOT_TAG)
    {
        result.errorMessage = "The imported file does not contain the proper top level tag, <rin:RecordingInformationNotification>";
        return result;
    }

    // Any DPID other than ZARN_DPID marks the file as another creator's, including one that is
    // empty or newly added.
    result.fromAnotherCreator = readCreatorDpid (*parsed.element) != ZARN_DPID;
    // This moves the parsed root into the document, so parsed.element must not be read again.
    result.document = std::make_unique<RINDocument> (std::move (*parsed.element));
    return result;
}
}
