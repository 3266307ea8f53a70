#pragma once
// Small scene components the play controller's effect routines and skill effect display read:
//  - SweepTrail: the sweep trail of a strike's impact (under the direction arrow's first child);
//    SetOn and SetOff set and clear its active flag. The trail's drawing comes with the in-scene
//    effects' work, which replaces this least form; until then the flag and its switch count are
//    what it keeps.
//  - ProjectileKind: on a projectile, the kind of its flight (2: an arc, any other: straight).
//  - UnitStatusIcon: a status icon of a unit (BattleUnit::statusIcons), showing one effect id
//    (0: none); Show takes an id and shows the icon's object, Clear forgets it and hides the object.
//
//     if (auto* icon = object->GetComponent<Game::UnitStatusIcon>()) icon->Clear();
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class SweepTrail final : public VexraEngine::MonoBehaviour
{
public:
    bool active = false;
    int32_t switches = 0;
    void SetOn()
    {
        active = true;
        ++switches;
    }
    void SetOff()
    {
        active = false;
        ++switches;
    }
    CV_CLASS(SweepTrail, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(active, switches), CV_METHODS(SetOn, SetOff));
};

class ProjectileKind final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kArc = 2;
    int32_t kind = 0;
    int32_t get_Kind() const { return kind; }
    CV_CLASS(ProjectileKind, VexraEngine::MonoBehaviour, CV_SERIALIZED(kind));
};

class UnitStatusIcon final : public VexraEngine::MonoBehaviour
{
public:
    int32_t effectId = 0;
    int32_t get_EffectId() const { return effectId; }
    void Show(int32_t id);
    void Clear();
    CV_CLASS(UnitStatusIcon, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(effectId), CV_METHODS(Show, Clear));
};

void RegisterUnitEffectPartClasses(cv::Image* image);
}  // namespace Game
