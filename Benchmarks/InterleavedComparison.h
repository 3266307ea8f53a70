#pragma once
// The main's run of a benchmark program that sets engine work against its raw peer: the program's
// benchmarks in randomly interleaved repetitions (unless the command line chooses otherwise), then
// for each pair the ratio of the medians of CPU time and of real time, with the load average.
//
//     BENCHMARK(BM_EngineFrame)->Repetitions(9)->ReportAggregatesOnly(true);
//     BENCHMARK(BM_RawFrame)->Repetitions(9)->ReportAggregatesOnly(true);
//     return RunInterleavedComparisons("MyBenchmark", argc, argv, {{"BM_EngineFrame", "BM_RawFrame"}});
//
// A pair whose benchmarks did not both run (filtered out) prints nothing. 0, or 1 on unknown
// arguments.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

struct BenchmarkPair
{
    const char* engine;
    const char* raw;
};

// Keeps the medians of every benchmark by name (the part before the first '/').
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    struct Medians
    {
        double cpu = 0.0, real = 0.0;
    };
    std::map<std::string, Medians> medians;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            {
                const std::string name = run.benchmark_name();
                medians[name.substr(0, name.find('/'))] = Medians{run.GetAdjustedCPUTime(), run.GetAdjustedRealTime()};
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

inline int RunInterleavedComparisons(const char* program, int argc, char** argv, std::initializer_list<BenchmarkPair> pairs)
{
    std::vector<char*> arguments(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    int result = 1;
    if (!benchmark::ReportUnrecognizedArguments(count, arguments.data()))
    {
        MedianReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        double load[3] = {};
        getloadavg(load, 3);
        for (const BenchmarkPair& pair : pairs)
        {
            const auto engine = reporter.medians.find(pair.engine), raw = reporter.medians.find(pair.raw);
            if (engine != reporter.medians.end() && raw != reporter.medians.end() && raw->second.cpu > 0.0 &&
                raw->second.real > 0.0)
                printf("%s: %s / %s = %.2f CPU, %.2f real (medians), load average %.2f %.2f %.2f\n", program,
                       pair.engine, pair.raw, engine->second.cpu / raw->second.cpu, engine->second.real / raw->second.real,
                       load[0], load[1], load[2]);
        }
        result = 0;
    }
    benchmark::Shutdown();
    return result;
}
