#pragma once
// The physics classes over the object model's test class list, the module started (scene and
// ray-cast interface) and a physics manager in slot 9; game objects made with Add are destroyed
// in TearDown, before the module stops.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"

class PhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CleanupMessageSystem();
        TypeRegistryStartup();
        const ClassList& list = GetObjectModelTestClassList();
        for (int32_t i = 0; i < list.pseudoTypeCount; ++i)
            RegisterPseudoType(*GetTypeRegistry(), list.pseudoTypes[i].classID, &list.pseudoTypeRecords[i],
                               list.pseudoTypes[i].name, "");
        // The object model's test list without its stand-ins for the physics classes.
        for (const ClassListEntry& entry : kObjectModelTestClasses)
            if (entry.classID != 54 && entry.classID != 56 && entry.classID != 57 && entry.classID != 65 &&
                entry.classID != 135 && entry.classID != 145)
                RegisterClass(*GetTypeRegistry(), MakeClassListRegistration(GetObjectModelTestClassList(), entry));
        RegisterPhysicsClasses(*GetTypeRegistry());
        RegisterTestClasses(*GetTypeRegistry());
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        InitializeMessageSystem(GetTypeRegistry());
        RegisterTestHandlers();
        // The physics classes' handlers ("OnTransformChanged", "OnLayersChanged") go in before
        // the handler tables are built, as in the player.
        PhysicsManager::InitializeClass();
        MessageHandler::Get().InitializeClasses();
        manager = Object::Produce<PhysicsManager>();
        SetGameManager(kPhysicsManager, manager);
    }
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
        SetGameManager(kPhysicsManager, nullptr);
        Object::Delete(manager);
        PhysicsManager::CleanupClass();
        CleanupMessageSystem();
        TypeRegistryCleanup();
    }
    // The test's own classes and their message handlers.
    virtual void RegisterTestClasses(TypeRegistry&) {}
    virtual void RegisterTestHandlers() {}

    // A game object with a transform at position (scale given) and a collider of class T.
    template <class T>
    T& Add(const char* name, const Vector3f& position, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        GameObject* go = CreateGameObjectWithComponents(name, {"Transform", T::GetClassTypeStatic()->className});
        m_Objects.push_back(go);
        auto* transform = static_cast<Transform*>(go->GetTransform());
        transform->SetPosition(position);
        transform->SetLocalScale(scale);
        T& collider = *go->QueryComponent<T>();
        collider.TransformChanged();
        return collider;
    }

    // A game object with a transform at position and the named components after it.
    GameObject& Make(const char* name, std::initializer_list<const char*> components, const Vector3f& position,
                     Transform* parent = nullptr)
    {
        GameObject* go = CreateGameObjectWithComponents(name, {"Transform"});
        auto* transform = static_cast<Transform*>(go->GetTransform());
        if (parent != nullptr)
            transform->SetParent(parent);
        else
            m_Objects.push_back(go);
        transform->SetPosition(position);
        for (const char* component : components)
            AddComponentByName(*go, component, nullptr);
        return *go;
    }
    static Transform& TransformOf(GameObject& go) { return *static_cast<Transform*>(go.GetTransform()); }

    PhysicsManager* manager = nullptr;
    std::vector<GameObject*> m_Objects;
};
