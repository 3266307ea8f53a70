#pragma once
// A number held by a scene object for the screens that share one handler among several buttons:
// a tab's index, a card's index, a row's record id. Set in the scene or by the screen that made
// the object. Main thread only.
//
//     int32_t index = button->GetComponent<Game::IntTag>()->get_Value();
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "ScriptingAPI/EngineClasses.h"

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
}  // namespace Game
