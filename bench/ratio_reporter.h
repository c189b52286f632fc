#pragma once

// Runs the registered benchmarks and, after them, prints how each program benchmark compares
// with its baseline. Names follow "<group>/program" and "<group>/baseline".

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace stowletbench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only for a terminal, so that a log of the run reads as plain text.
    RatioReporter() : ConsoleReporter(::isatty(1) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark; otherwise its single run.
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_times[name] = run.GetAdjustedRealTime();
                m_fromMedian[name] = true;
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 &&
                       !m_fromMedian[name]) {
                m_times[name] = run.GetAdjustedRealTime();
            }
        }
    }

    // Prints program/baseline for every group that has both; goal is the allowed ratio. A key
    // "<group>/<name>" compares the group's program with "<group>/<name>" instead of its
    // baseline; a goal of 0 prints the ratio alone.
    void printRatios(const std::map<std::string, double>& goals) const {
        std::printf("\n%-36s %10s %8s %s\n", "group", "ratio", "goal", "");
        for (const auto& [key, goal] : goals) {
            const size_t slash = key.find('/');
            const std::string group = key.substr(0, slash);
            const auto program = find(group + "/program");
            const auto baseline = find(slash == std::string::npos ? group + "/baseline" : key);
            if (program <= 0 || baseline <= 0)
                continue;
            const double ratio = program / baseline;
            if (goal > 0)
                std::printf("%-36s %10.2f %8.2f %s\n", key.c_str(), ratio, goal,
                            ratio <= goal ? "met" : "MISSED");
            else
                std::printf("%-36s %10.2f %8s\n", key.c_str(), ratio, "-");
        }
    }

private:
    double find(const std::string& prefix) const {
        for (const auto& [name, time] : m_times) {
            if (name.rfind(prefix, 0) == 0)
                return time;
        }
        return -1;
    }
    std::map<std::string, double> m_times;
    std::map<std::string, bool> m_fromMedian;
};

// Unless told otherwise, each benchmark runs in seven repetitions, shuffled among the others so
// that a slow spell of a shared machine does not fall on one side only; medians are compared.
inline int runWithRatios(int argc, char** argv, const std::map<std::string, double>& goals) {
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (char* arg : args)
        repetitionsGiven =
            repetitionsGiven || std::string(arg).rfind("--benchmark_repetitions", 0) == 0;
    static char repetitions[] = "--benchmark_repetitions=7";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (!repetitionsGiven)
        args.insert(args.end(), {repetitions, interleave, aggregates});
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(goals);
    benchmark::Shutdown();
    return 0;
}

} // namespace stowletbench
