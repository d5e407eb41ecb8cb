#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

/** The console report, followed by each work's median time as a multiple of its
    anchor's median time, both measured in the same run. */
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
                seconds[run.run_name.str()].push_back (run.real_accumulated_time / (double) run.iterations);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf ("\n%-48s %-40s %12s %12s %9s\n", "work", "anchor", "work (ms)", "anchor (ms)", "ratio");

        for (const auto& row : rows)
        {
            const auto work = median (row.work);
            const auto anchor = median (row.anchor);

            if (work <= 0.0 || anchor <= 0.0)
                continue;

            std::printf ("%-48s %-40s %12.3f %12.3f %8.2fx\n", row.work.c_str(), row.anchor.c_str(),
                         work * 1000.0, anchor * 1000.0, work / anchor);
        }

        std::fflush (stdout);
    }

private:
    double median (const std::string& name) const
    {
        const auto found = seconds.find (name);

        if (found == seconds.end() || found->second.empty())
            return 0.0;

        auto values = found->second;
        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 != 0 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
    }

    std::vector<Row> rows;
    std::map<std::string, std::vector<double>> seconds;
};
