#pragma once
// The 103 built-in value names of the animation evaluation (its nodes' generic inputs and outputs,
// the state machine's timing values, the root-motion and foot values, the generic transform
// channels and the dynamic curve), each with its id, the CRC-32 of the name's bytes. Entry 43 is
// "GravityWeight", which the animation set looks up among its float values.
#include <cstdint>

namespace orvane::animation
{
constexpr int32_t kBuiltinValueCount = 103;
constexpr int32_t kGravityWeightValue = 43;

struct BuiltinValueName
{
    uint32_t id;
    const char* name;
};

// The table in index order, built on first use (safe from any thread) and constant afterwards.
const BuiltinValueName* GetBuiltinValueNameTable();
// The id of entry index (0 to 102; other indexes are a programmer error).
uint32_t GetBuiltinValueID(int32_t index);
}  // namespace orvane::animation
