#pragma once
// The C++ heap calls of a benchmark while it counts them: Peers/CountingHeap.cpp replaces the
// global operator new and delete of the program that links it (its blocks come from malloc). A unit
// of its own, so that no caller inlines the replacements and pairs malloc's blocks with delete.
#include <atomic>
#include <cstdint>

namespace CountingHeap
{
// While set, each operator new adds one to calls.
extern std::atomic<bool> counting;
extern std::atomic<int64_t> calls;
}  // namespace CountingHeap
