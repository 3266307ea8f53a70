#pragma once
// The peer the game's JSON readers are measured against: RapidJSON's DOM parse of the same text,
// the document made anew each iteration, bytes counted as the readers count them.
//
//     void BM_RapidJsonDomParse(benchmark::State& state) { RunRapidJsonDomParse(state, Text()); }
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <string>

inline void RunRapidJsonDomParse(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(document.IsArray());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
