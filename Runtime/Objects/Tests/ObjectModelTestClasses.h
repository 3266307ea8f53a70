#pragma once
// The class list of the object-model tests: the object model's own classes, and stand-in entries
// (no class of their own: they are registered from the list's records) for the classes of other
// areas that the component rules and the transform tests name, with the ids, names and bases of
// the player's list. StartObjectModel sets up the object model over a class list as the player's
// start-up does (header only, so that any area's test program can use it with its own list).
#include <vector>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassList.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"

inline constexpr ClassListEntry kObjectModelTestClasses[] = {
    {8, "Behaviour", "", 2, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &Vexra::Behaviour::MakeRegistration},
    {2, "Component", "Vexra", 18, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &Vexra::Component::MakeRegistration},
    {18, "EditorExtension", "", 0, kClassFlagAbstract},
    {20, "Camera", "", 8, kClassFlagSealed},
    {1, "GameObject", "", 18, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &GameObject::MakeRegistration},
    {3, "LevelGameManager", "", 9, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &LevelGameManager::MakeRegistration},
    {9, "GameManager", "", 0, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr, &GameManager::MakeRegistration},
    {6, "GlobalGameManager", "", 9, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &GlobalGameManager::MakeRegistration},
    {33, "MeshFilter", "", 2, kClassFlagNone},
    {25, "Renderer", "", 2, kClassFlagAbstract},
    {92, "GUILayer", "", 8, kClassFlagNone},
    {130, "NamedObject", "", 18, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr, &NamedObject::MakeRegistration},
    {21, "Material", "", 130, kClassFlagNone},
    {212, "SpriteRenderer", "", 25, kClassFlagSealed},
    {4, "Transform", "", 2, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &Transform::MakeRegistration},
    {224, "RectTransform", "UI", 4, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &RectTransform::MakeRegistration},
    {54, "Rigidbody", "", 2, kClassFlagSealed},
    {57, "Joint", "Vexra", 2, kClassFlagAbstract},
    {145, "SpringJoint", "Vexra", 57, kClassFlagSealed},
    {56, "Collider", "", 2, kClassFlagAbstract},
    {65, "BoxCollider", "", 56, kClassFlagSealed},
    {135, "SphereCollider", "", 56, kClassFlagSealed},
    {50, "Rigidbody2D", "", 2, kClassFlagSealed},
    {53, "Collider2D", "", 8, kClassFlagAbstract},
    {61, "BoxCollider2D", "", 53, kClassFlagSealed},
    {23, "MeshRenderer", "", 25, kClassFlagSealed},
    {114, "MonoBehaviour", "", 8, kClassFlagSealed},
    {78, "TagManager", "", 6, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr, &TagManager::MakeRegistration},
    {98, "DelayedCallManager", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &DelayedCallManager::MakeRegistration},
};
inline constexpr int32_t kObjectModelTestClassCount =
    static_cast<int32_t>(sizeof(kObjectModelTestClasses) / sizeof(kObjectModelTestClasses[0]));

// The pseudo types of message parameters and stored fields.
inline constexpr PseudoTypeEntry kObjectModelTestPseudoTypes[] = {
    {100000, "int"},       {100001, "bool"},     {100002, "float"},      {100011, "void"},
    {100010, "Polygon2D"}, {100005, "Vector3f"}, {100004, "Collision"},  {100007, "Collision2D"},
    {100003, "MonoObject"}, {100006, "RootMotionData"},
};
inline constexpr int32_t kObjectModelTestPseudoTypeCount =
    static_cast<int32_t>(sizeof(kObjectModelTestPseudoTypes) / sizeof(kObjectModelTestPseudoTypes[0]));

inline constinit ClassType gObjectModelTestClassRecords[kObjectModelTestClassCount];
inline constinit ClassType gObjectModelTestPseudoTypeRecords[kObjectModelTestPseudoTypeCount];

inline const ClassList& GetObjectModelTestClassList()
{
    static constexpr ClassList list = {kObjectModelTestClasses,     kObjectModelTestClassCount,
                                       gObjectModelTestClassRecords, kObjectModelTestPseudoTypes,
                                       kObjectModelTestPseudoTypeCount, gObjectModelTestPseudoTypeRecords};
    return list;
}

// The entry of an id in the test list, or null.
inline const ClassListEntry* FindObjectModelTestClass(ClassID classID)
{
    for (const ClassListEntry& entry : kObjectModelTestClasses)
        if (entry.classID == classID)
            return &entry;
    return nullptr;
}

// The object model as start-up leaves it over the list: its classes registered and initialised,
// the instance-id map and the message system.
inline void StartObjectModel(const ClassList& list)
{
    CleanupMessageSystem();
    TypeRegistryStartup();
    TypeRegistry& registry = *GetTypeRegistry();
    RegisterClassList(registry, list);
    InitializeTypes(registry);
    Object::InitializeObjectModel();
    InitializeMessageSystem(&registry);
    CallInitializeClassCallbacks(registry);
    MessageHandler::Get().InitializeClasses();
    CallPostInitializeClassCallbacks(registry);
}

// The object model over the test list with the caller's entries instead of its classes (the same
// list with some entries made by their real classes, say). The entries must outlive the model.
inline void StartObjectModelWithClasses(const std::vector<ClassListEntry>& entries)
{
    static std::vector<ClassType> records;
    static ClassList list;
    records.assign(entries.size(), ClassType());
    list = GetObjectModelTestClassList();
    list.classes = entries.data();
    list.classCount = static_cast<int32_t>(entries.size());
    list.classRecords = records.data();
    StartObjectModel(list);
}

inline void StopObjectModel()
{
    CallCleanupClassCallbacks(*GetTypeRegistry());
    CleanupMessageSystem();
    TypeRegistryCleanup();
}
