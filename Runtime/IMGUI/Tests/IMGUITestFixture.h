#pragma once
// A registry with the time and input managers, each produced into its manager slot, and a clock
// the test moves by hand.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/InputManager.h"
#include "Runtime/IMGUI/TimeManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/TypeRegistry.h"

class ManagersTest : public ::testing::Test
{
protected:
    static inline double s_Now = 0.0;
    static double Clock() { return s_Now; }

    void SetUp() override
    {
        s_Now = 100.0;
        TimeManager::SetClock(&Clock);
        TypeRegistryStartup();
        RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
        RegisterClass(*GetTypeRegistry(), TimeManager::MakeRegistration(5));
        RegisterClass(*GetTypeRegistry(), InputManager::MakeRegistration(13));
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        InputManager::InitializeClass();
        m_Time = Object::Produce<TimeManager>();
        m_Input = Object::Produce<InputManager>();
        SetGameManager(kTimeManager, m_Time);
        SetGameManager(kInputManager, m_Input);
    }
    void TearDown() override
    {
        SetGameManager(kTimeManager, nullptr);
        SetGameManager(kInputManager, nullptr);
        Object::Delete(m_Input);
        Object::Delete(m_Time);
        InputManager::CleanupClass();
        TypeRegistryCleanup();
        TimeManager::SetClock(nullptr);
    }

    // One frame of the given real length: the clock moves, then the frame clock updates.
    void Frame(double seconds)
    {
        s_Now += seconds;
        m_Time->Update();
    }
    // Runs the fixed-step loop and answers how many steps ran.
    int FixedSteps()
    {
        int steps = 0;
        while (m_Time->StepFixedTime())
            ++steps;
        return steps;
    }

    TimeManager* m_Time = nullptr;
    InputManager* m_Input = nullptr;
};
