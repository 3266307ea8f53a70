#pragma once
// The test stage's skill effect show (the game bundle's "Field" scene with its test stage builder
// and two enemies, Samples/Game), for the scripted run of the skill effect presenters: from
// castFrame (its own frame count from its first update), every castInterval frames, the party's
// leader uses the next of the seven skills whose markers the bundle holds (kSkillIds, each marker
// "Battle/SlotMarkers/chara_skill_" + id) on the first enemy (while the show runs each blow takes one
// hit point and never misses, so each use strikes a standing enemy), as the play controller's current
// action through its own strike (PlayController::Strike: the marker placed on the leader's cell,
// turned as its model, told the targets and the level; the blow waits for the effect's hits). The
// show logs each use ("SkillFxShow: FRAME cast ASSET on (X, Y)"), each hit the effect manager hands
// on ("SkillFxShow: FRAME hit (X, Y) N of M"), each end ("SkillFxShow: FRAME end ASSET"), each
// action's outcome once it is over ("SkillFxShow: FRAME outcome of skill ID: the enemy struck,
// the action over", or "not struck"), and once the player's frame of its first frame (the run's
// screenshots count player frames). At faultFrame (0: none) it uses the first two skills again
// with broken markers: one the bundle does not hold and one without a presenter (the test skill's
// marker), which the controller reports in a line each; their outcomes are those of the first
// pass, since a skill's blow never waits for an effect that cannot show.
//     Show
//     + Game.SkillFxShowcase castFrame=200 castInterval=130 faultFrame=1100
//
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Flow/Play/PlayController.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class SkillFxShowcase final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kSkillCount = 7;
    static constexpr int32_t kSkillIds[kSkillCount] = {312101, 312104, 312107, 312110, 312113, 312116, 312119};
    static constexpr char16_t kMarkerPrefix[] = u"Battle/SlotMarkers/";
    static constexpr char16_t kAssetPrefix[] = u"chara_skill_";
    // The broken uses: an asset the bundle holds no marker for, and the test skill's marker (a
    // skill visual, no presenter).
    static constexpr char16_t kMissingAsset[] = u"chara_skill_missing";
    static constexpr char16_t kPlainAsset[] = u"TestSkill";
    // The slot the show's skills take on the leader (the test stage's skill keeps slot 0).
    static constexpr int32_t kShowSlot = 3;

    int32_t castFrame = 200;
    int32_t castInterval = 130;
    int32_t faultFrame = 0;
    int32_t frame = 0;
    PlayController* controller = nullptr;
    // The uses whose outcome is not logged yet, their enemies and the enemies' hit points before.
    cv::List<SkillAction*>* pending = nullptr;
    cv::List<BattleUnit*>* pendingTargets = nullptr;
    cv::List<int32_t>* pendingHp = nullptr;

    void Update();
    // The blows' calculator goes back to the battle's own.
    void OnDestroy();

    CV_CLASS(SkillFxShowcase, VexraEngine::MonoBehaviour, CV_SERIALIZED(castFrame, castInterval, faultFrame),
             CV_NONSERIALIZED(frame, controller, pending, pendingTargets, pendingHp), CV_METHODS(Update, OnDestroy));

private:
    void Use(int32_t skillId, cv::Str asset, bool load);
    void ListenToEffects();
    // The outcome of each pending use that is over.
    void ReportOutcomes();
};
}  // namespace Game
