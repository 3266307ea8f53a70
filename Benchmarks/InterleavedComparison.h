#pragma once
// The main's run of a benchmark program that sets engine work against its raw peer: the program's
// benchmarks in randomly interleaved repetitions (unless the command line chooses otherwise), then
// for each pair the ratio of the medians of CPU time and of real time, with the load average.
//
//     BENCHMARK(BM_EngineFrame)->Repetitions(9)->ReportAggregatesOnly(true);
//     BENCHMARK(BM_RawFrame)->Repetitions(9)->ReportAggregatesOnly(true);
//     return RunInterleavedComparisons("MyBenchmark", argc, argv, {{"BM_EngineFrame", "BM_RawFrame"}});
//
// Benchmarks with arguments pair up argument by argument: BM_Engine/n:10 with BM_Raw/n:10, one
// line each, the arguments after the names. A pair whose benchmarks did not both run (filtered
// out) prints nothing. 0, or 1 on unknown arguments.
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

// Keeps the medians of every benchmark by function name and then by arguments ("" for none).
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    struct Medians
    {
        double cpu = 0.0, real = 0.0;
    };
    std::map<std::string, std::map<std::string, Medians>> medians;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name][run.run_name.args] =
                    Medians{run.GetAdjustedCPUTime(), run.GetAdjustedRealTime()};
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
            if (engine == reporter.medians.end() || raw == reporter.medians.end())
                continue;
            for (const auto& [args, engineMedians] : engine->second)
            {
                const auto rawMedians = raw->second.find(args);
                if (rawMedians == raw->second.end() || rawMedians->second.cpu <= 0.0 || rawMedians->second.real <= 0.0)
                    continue;
                printf("%s: %s / %s%s%s = %.2f CPU, %.2f real (medians), load average %.2f %.2f %.2f\n", program,
                       pair.engine, pair.raw, args.empty() ? "" : " ", args.c_str(),
                       engineMedians.cpu / rawMedians->second.cpu, engineMedians.real / rawMedians->second.real, load[0],
                       load[1], load[2]);
            }
        }
        result = 0;
    }
    benchmark::Shutdown();
    return result;
}
