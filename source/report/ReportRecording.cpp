/*
 * Keeps a per-thread stack of live recordings, linked through each one's previous pointer, so
 * recorded calls reach only the innermost recording on the calling thread.
 */
#include "ReportRecording.h"

namespace
{
thread_local ScopedReportRecording* activeRecording = nullptr;
}

ScopedReportRecording::ScopedReportRecording() : previous (activeRecording)
{
    activeRecording = this;
}

ScopedReportRecording::~ScopedReportRecording()
{
    // Restores the recording active at construction, so recordings must end in reverse order of
    // creation.
    activeRecording = previous;
}

void recordReportCall (const ReportCall& call)
{
    if (activeRecording != nullptr)
        activeRecording->calls.push_back (call);
}

bool isRecordingReportCalls()
{
    return activeRecording != nullptr;
}
