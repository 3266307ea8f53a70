#pragma once
// The controller classes (91, 93, 221) over the clip tests' object model, for the test files
// that make controllers; a file's own test classes chain this list.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/AnimationEvaluation/ControllerSource.h"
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

// A controller named name with the constant of a controller text source (ControllerSource.h).
inline AnimatorController* MakeTestController(const char* name, const char* source)
{
    AnimatorController* controller = Object::Produce<AnimatorController>();
    controller->SetName(name);
    std::string error;
    orvane::animation::ControllerConstant* constant =
        orvane::animation::ReadControllerSource(orvane::animation::SplitSourceLines(source), controller->GetAllocator(), error);
    EXPECT_NE(constant, nullptr) << error;
    controller->SetControllerConstant(constant, 4096);
    return controller;
}
