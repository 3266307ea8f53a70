#pragma once
// Run-time copies of engine objects. Cloning a game object, or a component on one, copies the game
// object with its whole transform subtree: every descendant game object and every component, each
// a new object with a new instance id. Any other object is copied alone. Each object's data goes
// through its own binary transfer (written to memory blocks, read back into the clone); then every
// persistent pointer inside the clones that names a copied source is redirected to that source's
// clone. Game objects and plain transforms are not transferred: the game object fields are copied
// directly and the transform subtree is copied as one block of hierarchy entries. The root clone
// is named after the source with "(Clone)" appended, and all clones are awoken together.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class Object;
class Transform;

// Sorted pairs (source instance id, clone instance id).
struct CloneRemapPair
{
    int32_t source;
    int32_t clone;
};
using CloneRemapTable = dynamic_array<CloneRemapPair>;

Object* CloneObject(Object& source);
Object* CloneObject(Object& source, Transform* parent, bool worldPositionStays);
Object* Instantiate(Object& source, const Vector3f& position, const Quaternionf& rotation);
Object* Instantiate(Object& source, Transform* parent, const Vector3f& position, const Quaternionf& rotation);

// Building blocks (the clone is not awoken yet).
Object* CloneObjectImpl(Object& source, Transform* parent, CloneRemapTable& table);
Object* InstantiateAt(Object& source, Transform* parent, const Vector3f& position, const Quaternionf& rotation,
                      CloneRemapTable& table);
void AwakeClonedObjects(Object*& clone, const CloneRemapTable& table);
