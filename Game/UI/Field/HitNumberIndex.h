#pragma once
// The field display's index of its hit numbers, kept beside their container so that a number
// finds its free item, its panel depth and the unit's previous number without walking the
// container (a flood of numbers in one frame would otherwise walk it once a number).
//
// An item is free from the moment its routine ends (never while a routine still owns it, even
// when it was hidden from outside), in use from its taking to that end. The index follows one
// container at a time: bound to another, it forgets the first and reads the new one's inactive
// children as free; an item of an earlier binding coming back is not taken in. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class HitNumberIndex final : public System::Object
{
public:
    // The container followed (null: none) and the binding's number, which every item's use carries.
    VexraEngine::Transform* root = nullptr;
    int32_t binding = 0;
    // The free items, the last freed on top; the items in use, by unit key, in the order taken.
    // Transforms, held as objects (a test program without the engine's classes has no list class
    // of theirs).
    cv::List<System::Object*>* freeItems = nullptr;
    cv::Dictionary<int64_t, cv::List<System::Object*>*>* unitItems = nullptr;
    int32_t inUse = 0;

    // Follows the container (the same one again: nothing); returns the binding's number.
    int32_t Bind(VexraEngine::Transform* container);
    // A free item that is still alive, inactive and the container's child (null: none).
    VexraEngine::Transform* TakeFree();
    // The item's use begins for the unit; returns the number of items in use, the new one included.
    int32_t Begin(int64_t unitKey, VexraEngine::Transform* item);
    // The unit's oldest item in use other than the given one and shown in the hierarchy (null:
    // none): the unit's first number on screen.
    VexraEngine::Transform* Previous(int64_t unitKey, VexraEngine::Transform* item) const;
    // The item's use ends: it is free again (unless its binding is over or it is gone).
    void End(int32_t itemBinding, int64_t unitKey, VexraEngine::Transform* item);

    CV_CLASS(HitNumberIndex, System::Object, CV_NONSERIALIZED(root, binding, freeItems, unitItems, inUse));
};
}  // namespace Game
