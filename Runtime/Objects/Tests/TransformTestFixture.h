#pragma once
// Fixture of the transform, creation, destruction and cloning tests: the player's class list (with
// small stand-ins for the component classes of other modules that the rules name), the message
// system with a probe component that records the transform messages, and the class callbacks.
// Every game object the test leaves is destroyed in TearDown.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"

// A component of a class the test list names but whose module is not here: answers the listed
// class as its type, so the component rules and queries see it as that class.
template <ClassID kID, class Base = Component>
class ListedClassStandIn : public Base
{
public:
    ListedClassStandIn(MemoryLabel label, ObjectCreationMode mode) : Base(label, mode) {}
    const ClassType* GetType() const override { return GetClassRecord(kID); }
};

class BehaviourStandInBase : public Behaviour
{
public:
    BehaviourStandInBase(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// Records the transform messages its game object receives, as "<name>:<message>[:flags]".
class TransformProbe : public Component
{
    VEXRA_DECLARE_OBJECT_CLASS(TransformProbe, Component)
public:
    TransformProbe(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    ~TransformProbe() override;

    static ClassID GetClassIDStatic() { return 90401; }
    static void RegisterHandlers();

    PPtr<Object> reference;   // serialized as "m_Reference"
    PPtr<Object> asset;       // serialized as "m_Asset"
    int32_t value = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void WillDestroyComponent() override
    {
        if (s_OnWillDestroy != nullptr)
            s_OnWillDestroy(*this);
    }
    void MainThreadCleanup() override
    {
        if (s_OnMainThreadCleanup != nullptr)
            s_OnMainThreadCleanup(*this);
    }
    static inline void (*s_OnWillDestroy)(TransformProbe&) = nullptr;
    static inline void (*s_OnMainThreadCleanup)(TransformProbe&) = nullptr;
    // Called after each recorded message, with the receiving probe.
    static inline void (*s_OnMessage)(TransformProbe&) = nullptr;
    static std::vector<std::string> s_Log;
    static std::atomic<int32_t> s_DestructorsOnDeletionThread;
    static std::atomic<int32_t> s_DestructorsElsewhere;
};

class TransformFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game object with a transform (and a probe when asked), under parent when given.
    GameObject* MakeGameObject(const char* name, Transform* parent = nullptr, bool probe = false);
    static Transform& TransformOf(GameObject* g) { return *g->QueryComponent<Transform>(); }
    static std::vector<std::string>& Log() { return TransformProbe::s_Log; }
};
