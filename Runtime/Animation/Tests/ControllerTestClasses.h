#pragma once
// The controller classes (91, 93, 221) over the clip tests' object model, for the test files
// that make controllers; a file's own test classes chain this list.
#include <iterator>
#include <string>

#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/AnimationEvaluation/ControllerSource.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/LegacyAnimation/Tests/ClipTestSupport.h"

inline const ClassList& ControllerClassList()
{
    static constexpr ClassListEntry kEntries[] = {
        {91, "AnimatorController", "", 93, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
         &AnimatorController::MakeRegistration},
        {93, "RuntimeAnimatorController", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
         &RuntimeAnimatorController::MakeRegistration},
        {221, "AnimatorOverrideController", "", 93, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
         &AnimatorOverrideController::MakeRegistration},
    };
    static constinit ClassType records[std::size(kEntries)];
    static const ClassList list = {kEntries, static_cast<int32_t>(std::size(kEntries)), records, nullptr, 0, nullptr,
                                   &ClipTestClassList()};
    return list;
}

// A controller named name with the constant of a controller text source (ControllerSource.h); a
// refused source logs its error and leaves the controller without a constant.
inline AnimatorController* MakeTestController(const char* name, const char* source)
{
    AnimatorController* controller = Object::Produce<AnimatorController>();
    controller->SetName(name);
    std::string error;
    orvane::animation::ControllerConstant* constant =
        orvane::animation::ReadControllerSource(orvane::animation::SplitSourceLines(source), controller->GetAllocator(), error);
    if (constant != nullptr)
        controller->SetControllerConstant(constant, 4096);
    else
        ErrorString(("Test controller source refused: " + error).c_str());
    return controller;
}
