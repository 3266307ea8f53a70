#pragma once
// Shared pieces of the player-services tests: the class registry as start-up leaves it, a
// recorder of process-exit requests, and a builder of stored streams in either byte order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/ProcessExit.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"

// Registers the player's classes and creates the object model for one test; objects made with
// Make are deleted afterwards.
class PlayerClassesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A registry another fixture's start left live (the bindings' fixture keeps its classes
        // started from test to test): its classes stop before they start again, or each class
        // start would run twice over what the first made.
        if (TypeRegistry* live = GetTypeRegistry())
            CallCleanupClassCallbacks(*live);
        TypeRegistryStartup();
        RegisterPlayerClasses(*GetTypeRegistry());
        RegisterTestClasses(*GetTypeRegistry());
        InitializeTypes(*GetTypeRegistry());
        // With messages, the player's order: the messages numbered, the classes register their
        // handlers, then the handler tables are built (so that messages such as a transform's
        // change reach the components).
        if (m_Messages)
        {
            CleanupMessageSystem();
            InitializeMessageSystem(GetTypeRegistry());
        }
        CallInitializeClassCallbacks(*GetTypeRegistry());
        if (m_Messages)
            MessageHandler::Get().InitializeClasses();
        Object::InitializeObjectModel();
        s_ExitCodes.clear();
        m_PreviousExitHook = SetProcessExitHook(&RecordExit);
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::Delete(object);
        m_Objects.clear();
        SetProcessExitHook(m_PreviousExitHook);
        CallCleanupClassCallbacks(*GetTypeRegistry());
        TypeRegistryCleanup();
    }

    template <class T>
    T* Make()
    {
        T* object = Object::Produce<T>();
        m_Objects.push_back(object);
        return object;
    }

    // A test's own classes beside the player's (their class start-up runs with the player's).
    virtual void RegisterTestClasses(TypeRegistry&) {}

    static void RecordExit(int code) { s_ExitCodes.push_back(code); }
    static inline std::vector<int> s_ExitCodes;
    bool m_Messages = false;

private:
    std::vector<Object*> m_Objects;
    ProcessExitHook m_PreviousExitHook = nullptr;
};

inline TransferBytes Truncated(const TransferBytes& bytes, size_t size)
{
    TransferBytes copy(MemLabel::Test);
    copy.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    return copy;
}
