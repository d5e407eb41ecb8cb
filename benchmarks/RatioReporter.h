/*
 * Extends the library's console reporter: each batch of runs prints as usual, and every completed
 * iteration run files its wall-clock and CPU seconds per iteration under its run name. Finalize
 * prints one table line per work-and-anchor row given at construction, in that order. Each line
 * uses the median of each name's values and the work-to-anchor ratio.
 */
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

/** The console report, followed by each work's median time as a multiple of its
    anchor's median time, both measured in the same run: wall-clock time, and the
    process's CPU time, which a busy machine disturbs less. */
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    struct Row
    {
        std::string work;
        std::string anchor;
    };

    explicit RatioReporter (std::vector<Row> rowsToPrint) : rows (std::move (rowsToPrint)) {}

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && ! run.error_occurred && run.iterations > 0)
            {
                /* Accumulated time over iterations is the time per iteration: 2.4 s over 1200
                   iterations gives 0.002 s, printed as 2.000 ms. */
                seconds[run.run_name.str()].push_back (run.real_accumulated_time / (double) run.iterations);
                cpuSeconds[run.run_name.str()].push_back (run.cpu_accumulated_time / (double) run.iterations);
            }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf ("\n%-34s %-32s %11s %11s %8s %11s %11s %8s\n", "work", "anchor", "work ms", "anchor ms",
                     "ratio", "work cpu", "anchor cpu", "ratio");

        for (const auto& row : rows)
        {
            const auto work = median (seconds, row.work);
            const auto anchor = median (seconds, row.anchor);
            const auto workCpu = median (cpuSeconds, row.work);
            const auto anchorCpu = median (cpuSeconds, row.anchor);

            /* A missing, errored or zero time on either side skips the row instead of printing a
               ratio against zero. */
            if (work <= 0.0 || anchor <= 0.0 || workCpu <= 0.0 || anchorCpu <= 0.0)
                continue;

            std::printf ("%-34s %-32s %11.3f %11.3f %7.2fx %11.3f %11.3f %7.2fx\n", row.work.c_str(), row.anchor.c_str(),
                         work * 1000.0, anchor * 1000.0, work / anchor,
                         workCpu * 1000.0, anchorCpu * 1000.0, workCpu / anchorCpu);
        }

        std::fflush (stdout);
    }

private:
    using Times = std::map<std::string, std::vector<double>>;

    static double median (const Times& times, const std::string& name)
    {
        const auto found = times.find (name);

        if (found == times.end() || found->second.empty())
            return 0.0;

        /* Sorts a copy, so the stored values keep their order: {3, 1, 2} gives 2, and {4, 1, 3, 2}
           gives the mean of 2 and 3, 2.5. */
        auto values = found->second;
        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 != 0 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
    }

    std::vector<Row> rows;
    /* Keyed by run name, for instance writeHardValue/0/25000. */
    Times seconds, cpuSeconds;
};
