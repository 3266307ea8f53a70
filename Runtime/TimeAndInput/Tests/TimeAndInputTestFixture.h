#pragma once
// A registry with the time and input managers, each produced into its manager slot, and a clock
// the test moves by hand.
#include <gtest/gtest.h>

#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/TypeRegistry.h"

class ManagersTest : public ::testing::Test
{
protected:
    static inline double& s_Now = TestTimeAndInputManagers::now;

    void SetUp() override
    {
        TypeRegistryStartup();
        RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
        RegisterClass(*GetTypeRegistry(), TimeManager::MakeRegistration(5));
        RegisterClass(*GetTypeRegistry(), InputManager::MakeRegistration(13));
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        InputManager::InitializeClass();
        m_Managers.Make(100.0);
        m_Time = m_Managers.time;
        m_Input = m_Managers.input;
    }
    void TearDown() override
    {
        m_Managers.Destroy();
        InputManager::CleanupClass();
        TypeRegistryCleanup();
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

    TestTimeAndInputManagers m_Managers;
    TimeManager* m_Time = nullptr;
    InputManager* m_Input = nullptr;
};
