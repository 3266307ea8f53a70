/*
 * Makes the party's leader use skills on set frames and logs what comes of them. Update hooks the
 * effect link and the blow calculator once it has a play controller, then picks the uses from its
 * own frame count. Use builds the action, starts it through the controller's Strike and keeps it
 * in three parallel lists, which ReportOutcomes goes through until the action is finished. The
 * hooks capture nothing, so they reach the show through file-level variables.
 */
#include "Game/Flow/Runs/SkillFxShowcase.h"

#include "Game/Battle/BattleHit.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/BattleUnitList.h"
#include "Game/Common/GameLog.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
namespace
{
// The show that listens, and the link entries it passes each notice on to.
SkillFxShowcase* gListening = nullptr;
EffectLink gPassedOn;

cv::Str ShowPrefix(int32_t frame) { return cv::Format(CV_LIT(u"SkillFxShow: {0} "), frame); }
}  // namespace

void SkillFxShowcase::ListenToEffects()
{
    gListening = this;
    EffectLink link = EffectManager::Link();
    // Kept as it stood before SetLink, because the new entries call the earlier ones through it; a
    // copy taken afterwards would make each notice call itself without end.
    gPassedOn = link;
    link.applyCellAction = [](int32_t hitCount, GridCell cell, int32_t hit) {
        // The pointer can outlast the show, so it is tested before its frame is read. The passing
        // on below stands outside this test, so an earlier listener still gets its notices.
        if (gListening != nullptr && PlayController::IsLive(gListening))
            GameLog::Info(ShowPrefix(gListening->frame) +
                          cv::Format(CV_LIT(u"hit ({0}, {1}) {2} of {3}"), cell.x, cell.y, hit, hitCount));
        if (gPassedOn.applyCellAction != nullptr)
            gPassedOn.applyCellAction(hitCount, cell, hit);
    };
    link.actionDone = [](bool fieldMode, VexraEngine::GameObject* object) {
        if (gListening != nullptr && PlayController::IsLive(gListening) && PlayController::IsLive(object))
            GameLog::Info(ShowPrefix(gListening->frame) + CV_LIT(u"end ") + object->get_name());
        if (gPassedOn.actionDone != nullptr)
            gPassedOn.actionDone(fieldMode, object);
    };
    EffectManager::SetLink(link);
}

void SkillFxShowcase::Update()
{
    // Counted even while no controller is found, so a use whose frame passes in that time is
    // skipped, not made up later.
    ++frame;
    if (controller == nullptr)
    {
        controller = PlayController::FindTagged();
        if (controller == nullptr)
            return;
        // Reached once, since the controller is set from here on.
        ListenToEffects();
        // The enemies stand through every use (one blow would fell them): each blow takes one
        // hit point and never misses, so each use strikes a standing enemy.
        BattleHitCalculator calculator;
        calculator.compute = [](BattleUnit*, AttackInfo*, DefenseInfo*) {
            HitResult hit;
            hit.damage = 1;
            hit.floatDamage = 1.0f;
            return hit;
        };
        calculator.checkHit = [](BattleUnit*, AttackInfo*, DefenseInfo*) { return 0; };
        BattleHitCalculator::Set(calculator);
        // The player's frame of the show's first frame, which the run's screenshots count in.
        GameLog::Info(cv::Format(CV_LIT(u"SkillFxShow: {0} is the player's frame {1}"), frame,
                                 VexraEngine::Time::get_frameCount()));
    }
    // The interval test comes first and keeps a zero out of the remainder. With 200 and 130, frame
    // 200 gives index 0, frame 330 index 1 and frame 980 index 6; frame 1110 gives 7, which ends
    // the series.
    if (castInterval > 0 && frame >= castFrame && (frame - castFrame) % castInterval == 0)
        if (const int32_t index = (frame - castFrame) / castInterval; index < kSkillCount)
            Use(kSkillIds[index], cv::Concat({cv::Str(CV_LIT(kAssetPrefix)), cv::DecimalText(kSkillIds[index]).Get()}), true);
    if (faultFrame > 0 && frame == faultFrame)
    {
        Use(kSkillIds[0], cv::Str(CV_LIT(kMissingAsset)), true);
        Use(kSkillIds[1], cv::Str(CV_LIT(kPlainAsset)), true);
    }
    ReportOutcomes();
}

void SkillFxShowcase::OnDestroy()
{
    // A set controller means the calculator was replaced; a show that never found one leaves it
    // alone.
    if (controller != nullptr)
        BattleHitCalculator::Set({});
}

void SkillFxShowcase::ReportOutcomes()
{
    if (pending == nullptr)
        return;
    // Runs from the back, because RemoveAt moves only the later entries, which are already done.
    for (int32_t i = pending->get_Count() - 1; i >= 0; --i)
    {
        SkillAction* action = (*pending)[i];
        if (!action->IsFinished())
            continue;
        // A target that went from 100 to 99 counts as struck.
        const bool struck = (*pendingTargets)[i]->GetHp() < (*pendingHp)[i];
        GameLog::Info(ShowPrefix(frame) + cv::Format(CV_LIT(u"outcome of skill {0}: {1}, the action over"),
                                                     action->skill->id,
                                                     struck ? cv::Str(CV_LIT(u"the enemy struck")) : cv::Str(CV_LIT(u"not struck"))));
        // The three lists share one index, so an entry leaves all of them together.
        pending->RemoveAt(i);
        pendingTargets->RemoveAt(i);
        pendingHp->RemoveAt(i);
    }
}

void SkillFxShowcase::Use(int32_t skillId, cv::Str asset, bool load)
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    BattleUnit* leader = units->GetAt(0);
    cv::List<BattleUnit*>* enemies = units->EngagedEnemies;
    BattleUnit* target = enemies != nullptr && enemies->get_Count() > 0 ? (*enemies)[0] : nullptr;
    if (leader == nullptr || target == nullptr)
    {
        GameLog::Error(CV_LIT(u"SkillFxShow: the stage has no leader and no enemy"));
        return;
    }
    if (leader->SlotMarkers == nullptr)
        leader->SlotMarkers = cv::Array<System::Object*>::New(4);
    // Stays null when no prefab is found, and that null then replaces the previous use's marker in
    // the slot.
    VexraEngine::GameObject* marker = nullptr;
    if (load)
        if (auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(
                cv::Concat({cv::Str(CV_LIT(kMarkerPrefix)), asset}));
            PlayController::IsLive(prefab))
        {
            marker = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab));
            marker->set_name(asset);
            marker->SetActive(false);
        }
    (*leader->SlotMarkers)[kShowSlot] = marker;
    auto* skill = cv::New<SkillRecord>();
    skill->id = skillId;
    skill->assetName = asset;
    auto* action = cv::New<SkillAction>();
    action->unit = leader;
    action->skill = skill;
    action->kind = SkillAction::kAimed;
    action->slot = kShowSlot;
    action->finished = SkillAction::kRunning;
    leader->SkillTargetCell = target->GetCell();
    leader->set_Partner(target);
    controller->actingUnit = leader;
    controller->currentAction = action;
    if (pending == nullptr)
    {
        pending = cv::New<cv::List<SkillAction*>>();
        pendingTargets = cv::New<cv::List<BattleUnit*>>();
        pendingHp = cv::New<cv::List<int32_t>>();
    }
    // Recorded before Strike, so the hit points are those before the blow even if it lands within
    // the call.
    pending->Add(action);
    pendingTargets->Add(target);
    pendingHp->Add(target->GetHp());
    GameLog::Info(ShowPrefix(frame) + cv::Format(CV_LIT(u"cast {0} on ({1}, {2})"), asset, target->GetCell().x,
                                                 target->GetCell().y));
    controller->Strike(leader);
}
}  // namespace Game
