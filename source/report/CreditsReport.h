#pragma once

#include "ReportPages.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** What writePDF did: whether it wrote the file, and which values it could not print whole. */
struct ReportResult
{
    bool written = false;

    /** Each value holding characters that no installed font has, which the PDF shows as a
        replacement mark: where it is, its label and text, and the characters' code points. */
    juce::StringArray notPrintedWhole;

    explicit operator bool() const noexcept { return written; }

    /** Nothing when every value was printed whole; else a plain statement of which were not,
        to follow the export's closing message. */
    juce::String describeWhatWasNotPrinted() const;
};

//==============================================================================
/** Writes the credits document as a PDF credits list. The result is false when the file
    could not be written or Liberation Sans could not be loaded; the target is then left as
    it was.
*/
ReportResult writePDF (const juce::File& file, juce::XmlElement* document);

ReportResult writePDF (const juce::File& file, juce::XmlElement* document, const ReportFonts& fonts);
