#pragma once
// The overlay that introduces a ranked challenge's opponent, on the overlay's root and started by
// the engine: the header (level, name, score, avatar) at once, then after one second the
// opponent's units one by one 0.1 s apart, in a row 160 apart centred on the overlay, and two
// seconds after the last unit the scene manager fades the root's panel out (speed 3) and hides it.
//
// The opponent is the player state's loaded player (PlayerStateManager::currentPlayer, the
// challenge's opponent record), its units the unit models the challenge's scene took from it
// (PlayerStateManager::builtUnits, read after the first second). Without a loaded player the
// routine stops at once. The name is shown with the kit's markup escaped and cut like a ranking
// row's; the avatar is looked up lower-cased in the avatar sprite's atlas, the fallback otherwise.
//
// Children: 0 the unit row (its child 0 the unit item template, also the first unit's item: child
// 0 the portrait texture, 1 the frame sprite, 2 the level label; the row grows by copies of it), 1
// the header (child 0 level, child 1 name with the avatar sprite as its child 0, child 2 score).
// Items are shown at zero scale; the template's own tween grows them. The portrait is the
// character's icon texture (the opponent's look applied) loaded from kPortraitFolder. Main thread
// only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class RankedOpponentIntro final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kFirstWait = 1.0f;
    static constexpr float kUnitWait = 0.1f;
    static constexpr float kLastWait = 2.0f;
    static constexpr float kSpacing = 160.0f;
    static constexpr int32_t kFadeSpeed = 3;
    static constexpr const char16_t kPortraitFolder[] = u"UI/Portraits/";

    VexraEngine::Transform* unitRow = nullptr;
    VexraEngine::Transform* header = nullptr;

    void Awake();
    void Start();
    // The header as the routine's first step shows it; false without an opponent.
    bool ShowHeader();

    CV_CLASS(RankedOpponentIntro, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(unitRow, header),
             CV_METHODS(Awake, Start));

private:
    static cv::Coroutine RevealRoutine(RankedOpponentIntro* intro);
};
}  // namespace Game
