#pragma once

#include "ReportTypesetter.h"

#include <string>
#include <vector>

class PDFUsedFont;

//==============================================================================
/** One call that the report makes to PDF-Writer to put something into the file. */
struct ReportCall
{
    enum class Kind
    {
        loadFont,     // GetFontForFile (text, 0), giving font
        loadGlyphRunFont, // loadGlyphRunFont (text), giving font
        newPage,      // a new PDFPage with the US-Letter media box
        startContext, // StartPageContentContext on the newest page
        endContext,   // EndPageContentContext
        writePage,    // WritePageAndRelease of the newest page
        text,         // WriteText (x, y, text) in font at size, black
        image,        // the logo at (x, y) from the file named by text
        glyphs        // drawGlyphRun (glyphRun)
    };

    Kind kind;
    double x = 0, y = 0;
    std::string text;
    PDFUsedFont* font = nullptr;
    int size = 0;
    GlyphRun glyphRun;
};

/** Records, while it lives, the calls that the reports written on this thread make to
    PDF-Writer, in order: replayed into another file, they give the same file without the
    report's own work (reading the document, measuring and wrapping). The benchmark times
    that replay. The fonts are only keys: they belong to the report's writer and are gone
    once the report returns.
*/
class ScopedReportRecording
{
public:
    ScopedReportRecording();
    ~ScopedReportRecording();

    ScopedReportRecording (const ScopedReportRecording&) = delete;
    ScopedReportRecording& operator= (const ScopedReportRecording&) = delete;

    std::vector<ReportCall> calls;

private:
    ScopedReportRecording* previous;
};

/** Adds a call to the innermost recording on this thread, if any. */
void recordReportCall (const ReportCall& call);

/** True while a recording lives on this thread. */
bool isRecordingReportCalls();
