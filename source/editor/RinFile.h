#pragma once

#include "RINDocument.h"

//==============================================================================
/** The RIN XML file format: the exact bytes an export writes and the checks an
    import makes before a file may replace the document. */
namespace RinFile
{
    /** The framework writer's text of the document: the UTF-8 declaration, two
        CR LF pairs, the document indented by two spaces with attributes wrapped
        after 60 characters, a final CR LF. Characters beyond ASCII become
        decimal character references, and so does a carriage return in text,
        which the framework's writer leaves raw for every reader to turn into a
        line feed. */
    juce::String createWriterText (const juce::XmlElement& document);

    /** The text of an exported file: the writer's text without its first line
        feed, so the declaration is followed by CR CR LF. */
    juce::String createFileText (const juce::XmlElement& document);

    /** Writes a file text (createFileText) as 8-bit text through a hidden
        temporary file beside the target, then moves it over the target. False
        when any step failed; an existing target is then left as it was. */
    bool write (const juce::File& target, const juce::String& fileText);

    //==============================================================================
    /** True only for the extensions ".rin" and ".xml", written in lower case. */
    bool hasImportableExtension (const juce::File& file);

    /** What an import found in a file. */
    struct ImportResult
    {
        /** The document to use, or null when the file cannot be imported. */
        std::unique_ptr<RINDocument> document;

        /** Why there is no document: the text of the "ERROR" box. */
        juce::String errorMessage;

        /** The parser's own text when the file did not parse. */
        juce::String parserError;

        /** The file names another creator than this program (or none). */
        bool fromAnotherCreator = false;
    };

    /** Checks the extension, parses the file with the bounded parser, checks
        the root tag and the file creator. A missing FileHeader, FileCreator,
        PartyId or DPID is added to the imported document. */
    ImportResult import (const juce::File& file);
}
