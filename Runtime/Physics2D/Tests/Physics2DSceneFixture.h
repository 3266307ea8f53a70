#pragma once
// Game objects with 2D bodies and colliders over the object model's test classes: the message
// system, the 2D classes with their handlers, the settings in slot 16, the 2D world and the
// manager. Make builds a game object; TearDown destroys them before the world ends.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Tests/CapsuleCollider2D.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/TimeAndInput/TimeManager.h"

// The capsule collider has no class id of the player's; the tests give it one no list uses.
inline constexpr int32_t kCapsuleColliderTestClassID = 9970;

class Physics2DSceneTest : public ::testing::Test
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
        // The object model's test list without its stand-ins for the 2D classes.
        for (const ClassListEntry& entry : kObjectModelTestClasses)
            if (entry.classID != 19 && entry.classID != 50 && entry.classID != 53 && entry.classID != 61)
                RegisterClass(*GetTypeRegistry(), MakeClassListRegistration(list, entry));
        RegisterClass(*GetTypeRegistry(), Physics2DSettings::MakeRegistration(19));
        RegisterClass(*GetTypeRegistry(), TimeManager::MakeRegistration(5));
        RegisterPhysics2DComponentClasses(*GetTypeRegistry());
        RegisterClass(*GetTypeRegistry(), CapsuleCollider2D::MakeRegistration(kCapsuleColliderTestClassID));
        RegisterTestClasses(*GetTypeRegistry());
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        InitializeMessageSystem(GetTypeRegistry());
        InitializePhysics2DComponentClasses();
        RegisterTestHandlers();
        MessageHandler::Get().InitializeClasses();
        CreatePhysics2DManager();
        Physics2DSettings::InitializeClass();
        settings = Object::Produce<Physics2DSettings>();
        SetGameManager(kPhysics2DSettings, settings);
    }
    void TearDown() override
    {
        // By instance id: a test may have destroyed some of them.
        for (int32_t id : m_Objects)
            if (auto* go = dynamic_cast<GameObject*>(Object::IDToPointer(id)))
                DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
        SetGameManager(kPhysics2DSettings, nullptr);
        Object::Delete(settings);
        Physics2DSettings::CleanupClass();
        DestroyPhysics2DManager();
        ClearFieldNameConversions();
        CleanupMessageSystem();
        TypeRegistryCleanup();
    }
    virtual void RegisterTestClasses(TypeRegistry&) {}
    virtual void RegisterTestHandlers() {}

public:

    // A game object at position (angle in degrees about z) with the named components after its
    // transform; a child of parent when given.
    GameObject& Make(const char* name, std::initializer_list<const char*> components, const Vector3f& position,
                     float degrees = 0.0f, Transform* parent = nullptr)
    {
        GameObject* go = CreateGameObjectWithComponents(name, {"Transform"});
        Transform& transform = *static_cast<Transform*>(go->GetTransform());
        if (parent != nullptr)
            transform.SetParent(parent);
        else
            m_Objects.push_back(go->GetInstanceID());
        transform.SetPosition(position);
        const float half = degrees * 0.5f * 0.017453292f;
        transform.SetRotation(Quaternionf(0, 0, std::sin(half), std::cos(half)));
        for (const char* component : components)
            AddComponentByName(*go, component, nullptr);
        return *go;
    }
    static Transform& TransformOf(GameObject& go) { return *static_cast<Transform*>(go.GetTransform()); }
    static Rigidbody2D& BodyOf(GameObject& go) { return *go.QueryComponent<Rigidbody2D>(); }
    static BoxCollider2D& BoxOf(GameObject& go) { return *go.QueryComponent<BoxCollider2D>(); }
    static CapsuleCollider2D& CapsuleOf(GameObject& go) { return *go.QueryComponent<CapsuleCollider2D>(); }
    static b2World& World() { return *Physics2DWorld::GetWorld(); }
    static Physics2DManager& Manager() { return *GetPhysics2DManager(); }
    static void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Manager().Simulate();
    }

    Physics2DSettings* settings = nullptr;
    std::vector<int32_t> m_Objects;   // the root game objects made, by instance id
};
