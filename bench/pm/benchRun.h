/*
** benchRun.h: what the Google Benchmark programs of bench/pm share: a
** reporter that keeps the median (or only) time of every benchmark for the
** ratio table printed after the usual output, and the run itself with a
** default number of repetitions.
*/
#ifndef QV_BENCH_RUN_H
#define QV_BENCH_RUN_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

/* The console output, plus the median (or only) time of every benchmark. */
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            std::string name = r.run_name.str();
            if (median || (r.run_type == Run::RT_Iteration && !times.count(name)))
                times[name] = r.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};

/* Runs the benchmarks the arguments select, repetitions times reported as
** aggregates unless the caller says otherwise, then prints the table that
** printTable makes of the times. */
inline int runBenchmarks(int argc, char **argv, const char *repetitions,
                         void (*printTable)(const std::map<std::string, double> &)) {
    std::vector<char *> args(argv, argv + argc);
    bool reps = false;
    for (int i = 1; i < argc; i++) reps |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    static std::string r1;
    static char r2[] = "--benchmark_report_aggregates_only=true";
    r1 = std::string("--benchmark_repetitions=") + repetitions;
    if (!reps) {
        args.push_back(r1.data());
        args.push_back(r2);
    }
    int n = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    TableReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    benchmark::Shutdown();
    std::fflush(stdout);
    printTable(rep.times);
    return 0;
}

#endif
