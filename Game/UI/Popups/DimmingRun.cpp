#include "Game/UI/Popups/DimmingRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Screens/Character/ClassPromotionRun.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIPanel.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
namespace
{
constexpr int32_t kDimmingRunListPopup = 11;
constexpr int32_t kDimmingRunOverPopup = 999;
constexpr int32_t kDimmingRunSlot = 1;
// The unit's four skills (slot 1's an active one).
constexpr int32_t kDimmingRunSkills[] = {310501, 312269, 310511, 310521};
// The frames between a state reached and its frame taken, for the labels' and sprites' layout.
constexpr int32_t kDimmingRunShotFrames = 2;

// The alpha of the popup's panel, or -1 when it has no live object or panel.
float DimmingRunAlpha(int32_t id)
{
    VexraEngine::GameObject* object = PopupManager::GetInstance()->GetPopupObject(id);
    if (!ScreenParts::IsLive(object))
        return -1.0f;
    cv::Ref<NGUI::UIPanel> panel(object->GetComponent<NGUI::UIPanel>());
    return panel.IsNull() ? -1.0f : panel->get_alpha();
}

bool DimmingRunShown(int32_t id)
{
    VexraEngine::GameObject* object = PopupManager::GetInstance()->GetPopupObject(id);
    return ScreenParts::IsLive(object) && object->get_activeInHierarchy();
}
}  // namespace

void DimmingRun::Log(const char* state)
{
    // Alphas in hundredths (-100: no panel).
    const auto hundredths = [](float alpha) { return static_cast<int32_t>(alpha * 100.0f + (alpha < 0 ? -0.5f : 0.5f)); };
    GameLog::Info(cv::Format(CV_LIT(u"DimmingRun: {0}: popup 11 shown {1} alpha {2}%, popup 999 shown {3} alpha {4}%"),
                             cv::Str(state), DimmingRunShown(kDimmingRunListPopup) ? 1 : 0,
                             hundredths(DimmingRunAlpha(kDimmingRunListPopup)), DimmingRunShown(kDimmingRunOverPopup) ? 1 : 0,
                             hundredths(DimmingRunAlpha(kDimmingRunOverPopup))));
}

void DimmingRun::Update()
{
    if (waitFrames > 0)
    {
        --waitFrames;
        return;
    }
    PopupManager* popups = PopupManager::GetInstance();
    switch (step)
    {
    case 0:
    {
        // The second unit of the growth run with its four skills, slot 1's at level 3.
        CharacterUnitModel* leader = nullptr;
        CharacterUnitModel* unit = nullptr;
        if (!ClassPromotionRun::MakeGrowthUnits(leader, unit))
        {
            step = 9;
            return;
        }
        auto* skills = cv::New<cv::List<int32_t>>();
        for (const int32_t id : kDimmingRunSkills)
            skills->Add(id);
        unit->SetBandAndCap(1, 40, false);  // band 1: slots 0 and 1 open
        unit->SetSkills(skills);
        (*unit->get_UnitData()->SkillLevels())[kDimmingRunSlot] = 3;
        popups->ShowPopup11(cv::BoxValue<int64_t>(unit->GetUnitKey()), cv::BoxValue<int32_t>(kDimmingRunSlot));
        step = 1;
        return;
    }
    case 1:  // popup 11 faded in
        if (DimmingRunAlpha(kDimmingRunListPopup) < 1.0f)
            return;
        Log("list shown");
        popups->ShowPopup999();
        step = 2;
        return;
    case 2:  // popup 999 faded in over it
        if (DimmingRunAlpha(kDimmingRunOverPopup) < 1.0f)
            return;
        Log("layer 21 shown");
        waitFrames = kDimmingRunShotFrames;
        step = 3;
        return;
    case 3:
        VexraEngine::ScreenCapture::CaptureScreenshot(CV_LIT(u"dimming-dimmed.png"), 1);
        step = 4;
        return;
    case 4:
        popups->ClosePopup(kDimmingRunOverPopup, false);
        step = 5;
        return;
    case 5:  // popup 999 gone
        if (DimmingRunShown(kDimmingRunOverPopup))
            return;
        Log("layer 21 closed");
        waitFrames = kDimmingRunShotFrames;
        step = 6;
        return;
    case 6:
        VexraEngine::ScreenCapture::CaptureScreenshot(CV_LIT(u"dimming-restored.png"), 1);
        step = 7;
        return;
    case 7:
        Log("done");
        step = 9;
        return;
    default:
        return;
    }
}
}  // namespace Game
