#pragma once
// Shared fixture of the game-object tests: registers EditorExtension, GameObject and Component
// (plus each test's own classes) when the registry lacks them, sets up the object model, and
// deletes every object the test made.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/TypeRegistry.h"

class GameObjectTestFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Created = GetTypeRegistry() == nullptr;
        if (m_Created)
            TypeRegistryStartup();
        TypeRegistry& registry = *GetTypeRegistry();
        if (FindTypeByClassID(18) == nullptr)
            RegisterClass(registry, MakeClassListRegistration(GetObjectModelTestClassList(), *FindObjectModelTestClass(18)));
        if (FindTypeByClassID(1) == nullptr)
            RegisterClass(registry, GameObject::MakeRegistration(1));
        if (FindTypeByClassID(2) == nullptr)
            RegisterClass(registry, Component::MakeRegistration(2, false, "Vexra"));
        RegisterTestClasses(registry);
        InitializeTypes(registry);
        Object::InitializeObjectModel();
        GameObject::InitializeClass();
    }
    void TearDown() override
    {
        DeleteObjects();
        GameObject::CleanupClass();
        if (m_Created)
            TypeRegistryCleanup();
    }

    // The test's own classes, registered once per registry.
    virtual void RegisterTestClasses(TypeRegistry&) {}

    void DeleteObjects()
    {
        for (Object* object : m_Objects)
            Object::Delete(object);
        m_Objects.clear();
    }

    template <class T>
    T* Make()
    {
        T* object = Object::Produce<T>(MemLabel::BaseObject, kCreateObjectDefault);
        object->Reset();
        m_Objects.push_back(object);
        return object;
    }

    bool m_Created = false;
    std::vector<Object*> m_Objects;
};
