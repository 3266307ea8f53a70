#pragma once
// The tag behaviours: one value held by a scene object for the code that later gets only the
// object back (a click callback, a list item found again by name, a child picked from a grid).
// A screen that fills a list sets an index or id (IntTag) and a data record (ObjectTag) on each
// item (LongTag for a 64-bit serial or unit key); the item's handler reads them back. IntTagAlt has
// IntTag's shape but is a distinct component type (a lookup for one never finds the other): the
// play controller reads it on objects it has just activated. Setting a value has no side effect.
// Main thread only.
//
//     int32_t index = button->GetComponent<Game::IntTag>()->get_Value();
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class IntTag final : public VexraEngine::MonoBehaviour
{
public:
    int32_t value = 0;
    int32_t get_Value() const { return value; }
    void set_Value(int32_t number) { value = number; }
    // The tag on the object of a component (null, destroyed or untagged: the fallback).
    static int32_t ValueOn(VexraEngine::Component* component, int32_t fallback);

    CV_CLASS(IntTag, VexraEngine::MonoBehaviour, CV_SERIALIZED(value), CV_METHODS(get_Value, set_Value));
};

class IntTagAlt final : public VexraEngine::MonoBehaviour
{
public:
    int32_t value = 0;
    int32_t get_Value() const { return value; }
    void set_Value(int32_t number) { value = number; }

    CV_CLASS(IntTagAlt, VexraEngine::MonoBehaviour, CV_SERIALIZED(value), CV_METHODS(get_Value, set_Value));
};

// A 64-bit value (a unit's serial on a list item, the key of the unit a field party slot shows).
class LongTag final : public VexraEngine::MonoBehaviour
{
public:
    int64_t value = 0;
    int64_t get_Value() const { return value; }
    void set_Value(int64_t number) { value = number; }
    // The tag on the object of a component (null, destroyed or untagged: the fallback).
    static int64_t ValueOn(VexraEngine::Component* component, int64_t fallback);

    CV_CLASS(LongTag, VexraEngine::MonoBehaviour, CV_SERIALIZED(value), CV_METHODS(get_Value, set_Value));
};

// A reference to any managed object (not owned: an engine object destroyed elsewhere reads as
// null through the engine's null test).
class ObjectTag final : public VexraEngine::MonoBehaviour
{
public:
    System::Object* target = nullptr;
    System::Object* get_Target() const { return target; }
    void set_Target(System::Object* object) { target = object; }

    CV_CLASS(ObjectTag, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(target), CV_METHODS(get_Target, set_Target));
};
}  // namespace Game
