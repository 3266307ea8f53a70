/*
 * Gives each built-in animation value a numeric id, the CRC32 of its name. The names are listed in
 * a fixed order, and one table pairs each with its id at the same index. The table is built on the
 * first request, and both access functions read that single copy.
 */
#include "Runtime/AnimationEvaluation/BuiltinValueNames.h"

#include <cstring>

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Utilities/CRC32.h"

namespace orvane::animation
{
namespace
{
// The position of a name is its index for GetBuiltinValueID, so reordering changes which id an
// index returns. The list must fill kBuiltinValueCount entries: a shorter one leaves null pointers
// that reach strlen.
constexpr const char* kBuiltinNames[kBuiltinValueCount] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W", "Result", "Min", "Max", "Value", "MinMin", "MinMax", "MaxMin",
    "MaxMax", "In", "Out", "RangeA", "RangeB", "RangeC", "RangeD", "RangeE", "WeightA", "WeightB", "WeightC", "WeightD", "WeightE",
    "OutA", "OutB", "OutC", "OutD", "OutE", "Num", "Den", "Rem", "DampTime", "DeltaTime", "PreviousValue", "GravityWeight",
    "SrcRefX", "DstRefX", "SrcPivotX", "DstPivotX", "RefWeight", "PivotWeight", "XI", "XO", "Condition", "StateTime", "StateSpeed",
    "StateExitTime", "DoTransition", "NextStateStartTime", "TransitionDuration", "TransitionOffset", "TransitionStartTime",
    "StateMachineWeight", "TransitionTime", "BlendWeight", "StateWeight", "StabilizeFeet", "RootX", "LeftFoot.WeightT",
    "LeftFoot.WeightR", "RightFoot.WeightT", "RightFoot.WeightR", "ComputeSource", "LookAt", "LeftFootX", "RightFootX",
    "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT", "RightFootSpeedQ", "LeftFootStableT", "LeftFootStableQ",
    "RightFootStableT", "RightFootStableQ", "RootSpeedT", "RootSpeedQ", "RootStableT", "RootStableQ", "LeftFootProjX",
    "RightFootProjX", "PlantFeet", "LeftFootSafeX", "RightFootSafeX", "PositionX", "PositionY", "PositionZ", "QuaternionX",
    "QuaternionY", "QuaternionZ", "QuaternionW", "ScaleX", "ScaleY", "ScaleZ", "DynamicCurve",
};

struct Table
{
    BuiltinValueName entries[kBuiltinValueCount];
    Table()
    {
        for (int32_t i = 0; i < kBuiltinValueCount; ++i)
            entries[i] = {CRC32::Compute(kBuiltinNames[i], std::strlen(kBuiltinNames[i])), kBuiltinNames[i]};
    }
};
}  // namespace

const BuiltinValueName* GetBuiltinValueNameTable()
{
    // A function-local static is constructed once, even when several threads make the first call,
    // and the returned pointer stays valid afterwards.
    static const Table table;
    return table.entries;
}

uint32_t GetBuiltinValueID(int32_t index)
{
    // Valid indexes run from 0 to kBuiltinValueCount - 1.
    VEXRA_ASSERT(index >= 0 && index < kBuiltinValueCount);
    return GetBuiltinValueNameTable()[index].id;
}
}  // namespace orvane::animation
