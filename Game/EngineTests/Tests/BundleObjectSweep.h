#pragma once
// The objects a test loaded from a written bundle, destroyed before the bundle's files go: the
// ids alive before the bundle was written are kept; of the rest, first the root game objects
// (with their components and children), then the objects without a game object (the assets and
// managers, among them behaviours such as the kit's atlases). Left alive, their ids would be
// handed out again for the next bundle's objects.
//
//     std::set<int32_t> before;
//     CollectAllObjectIds(before);
//     ... write and load the bundle ...
//     DestroyObjectsLoadedSince(before);
#include <set>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"

inline void CollectAllObjectIds(std::set<int32_t>& ids)
{
    dynamic_array<Object*, alignof(Object*)> objects(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(GetObjectClassType(), objects);
    for (Object* object : objects)
        ids.insert(object->GetInstanceID());
}

inline void DestroyObjectsLoadedSince(const std::set<int32_t>& before)
{
    std::set<int32_t> after;
    CollectAllObjectIds(after);
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t id : after)
        {
            Object* object = before.count(id) == 0 ? Object::IDToPointer(id) : nullptr;
            if (object == nullptr ||
                (object->Is<Component>() && static_cast<Component*>(object)->GetGameObjectPtr() != nullptr))
                continue;
            const bool root = object->Is<GameObject>() &&
                              (static_cast<GameObject*>(object)->GetTransform() == nullptr ||
                               static_cast<Transform*>(static_cast<GameObject*>(object)->GetTransform())->GetParent() == nullptr);
            if (pass == 0 ? root : !object->Is<GameObject>())
                DestroyObject(object);
        }
}
