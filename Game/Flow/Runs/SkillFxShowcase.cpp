#include "Game/Flow/Runs/SkillFxShowcase.h"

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
    gPassedOn = link;
    link.applyCellAction = [](int32_t hitCount, GridCell cell, int32_t hit) {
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
    ++frame;
    if (controller == nullptr)
    {
        controller = PlayController::FindTagged();
        if (controller == nullptr)
            return;
        ListenToEffects();
        // The player's frame of the show's first frame, which the run's screenshots count in.
        GameLog::Info(cv::Format(CV_LIT(u"SkillFxShow: {0} is the player's frame {1}"), frame,
                                 VexraEngine::Time::get_frameCount()));
    }
    if (castInterval > 0 && frame >= castFrame && (frame - castFrame) % castInterval == 0)
        if (const int32_t index = (frame - castFrame) / castInterval; index < kSkillCount)
            Use(kSkillIds[index], cv::Concat({cv::Str(CV_LIT(kAssetPrefix)), cv::DecimalText(kSkillIds[index]).Get()}), true);
    if (faultFrame > 0 && frame == faultFrame)
    {
        Use(0, cv::Str(CV_LIT(kMissingAsset)), true);
        Use(0, cv::Str(CV_LIT(kPlainAsset)), true);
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
    leader->SkillTargetCell = target->GetCell();
    controller->actingUnit = leader;
    GameLog::Info(ShowPrefix(frame) + cv::Format(CV_LIT(u"cast {0} on ({1}, {2})"), asset, target->GetCell().x,
                                                 target->GetCell().y));
    controller->actions.StartSkillEffect(action);
}
}  // namespace Game
