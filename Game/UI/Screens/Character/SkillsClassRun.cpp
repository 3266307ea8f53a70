#include "Game/UI/Screens/Character/SkillsClassRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Player/UnitRosterManager.h"
#include "Game/Server/UserUnitData.h"
#include "Game/UI/MessageBoxManager.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/ScreenParts.h"
#include "Game/UI/ScriptedRunKeys.h"
#include "Game/UI/Screens/Character/ClassChangeListScreen.h"
#include "Game/UI/Screens/Character/SkillListPanel.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/Units/UnitDetailScreen.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
namespace
{
template <class T>
T* SkillsRunScreen(int32_t id)
{
    VexraEngine::Transform* root = ClassPromotionRun::PopupRoot(id);
    return root != nullptr ? root->GetComponent<T>() : nullptr;
}

int32_t SkillsRunShown(VexraEngine::Component* screen)
{
    return ScreenParts::IsLive(screen) && screen->get_gameObject()->get_activeInHierarchy() ? 1 : 0;
}

cv::Str SkillsRunText(SkillListPanel* panel, const char16_t* name)
{
    auto* label = panel != nullptr ? ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(panel->panelTransform, name))
                                   : nullptr;
    return label != nullptr ? cv::Str(label->get_text()) : cv::Str(CV_LIT(u"-"));
}

cv::Str SkillsRunRowLevel(SkillListPanel* panel, int32_t row)
{
    VexraEngine::Transform* at = panel != nullptr ? (*panel->levelRows)[row] : nullptr;
    auto* label = ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(at, SkillListPanel::kLevelLabelName));
    return label != nullptr ? cv::Str(label->get_text()) : cv::Str(CV_LIT(u"-"));
}
}  // namespace

void SkillsClassRun::MakeUnits()
{
    made = true;
    if (!ClassPromotionRun::MakeGrowthUnits(leader, unit))
        return;
    unit->SetBandAndCap(1, 40, false);
    auto* ids = cv::New<cv::List<int32_t>>();
    for (int32_t id : {310501, 312269, 310511, 310521})
        ids->Add(id);
    unit->SetSkills(ids);
    (*unit->get_UnitData()->SkillLevels())[kListSlot] = 3;
    unit->get_UnitData()->skillPoints = 5;
}

void SkillsClassRun::OpenSkillList()
{
    PopupManager* popups = PopupManager::GetInstance();
    popups->ShowPopup2(kUnitKey);
    auto* detail = SkillsRunScreen<UnitDetailScreen>(2);
    if (detail == nullptr)
    {
        GameLog::Error(CV_LIT(u"SkillsClassRun: popup 2 did not open"));
        return;
    }
    detail->ShowTab(UnitDetailScreen::kSkillTab);
    // The slot's button as a tap runs it: the button current while its click handlers run.
    VexraEngine::Transform* slot = UIManager::FindNamed(detail->get_transform(), kListSlotName);
    auto* button = ScreenParts::PartOf<NGUI::UIButton>(UIManager::FindNamed(slot, u"Button"));
    if (button == nullptr)
    {
        GameLog::Error(CV_LIT(u"SkillsClassRun: popup 2 shows no button on the skill slot"));
        return;
    }
    NGUI::UIButton::current = button;
    NGUI::EventDelegate::Execute(button->onClick);
    NGUI::UIButton::current = nullptr;
}

void SkillsClassRun::Report(int32_t key)
{
    if (key <= 2)
    {
        auto* panel = SkillsRunScreen<SkillListPanel>(SkillListPanel::kPopupId);
        auto* detail = SkillsRunScreen<UnitDetailScreen>(2);
        GameLog::Info(cv::Format(
            CV_LIT(u"SkillsClassRun: key {0} popup 2 unit {1} popup 11 shown {2} unit {3} slot {4} level {5} rows {6} and {7} rate {8} cost {9} requirement {10} in flight {11} last key {12}"),
            key, detail != nullptr && detail->unit != nullptr ? detail->unit->GetUnitKey() : 0, SkillsRunShown(panel),
            panel != nullptr ? panel->unitKey : 0, panel != nullptr ? panel->slot : -1,
            unit != nullptr ? unit->GetSkillLevel(kListSlot) : 0, SkillsRunRowLevel(panel, 0), SkillsRunRowLevel(panel, 1),
            SkillsRunText(panel, SkillListPanel::kRateLabelName), SkillsRunText(panel, SkillListPanel::kCostLabelName),
            SkillsRunText(panel, SkillListPanel::kRequirementLabelName),
            panel != nullptr && panel->levelUpInFlight ? 1 : 0, MessageBoxManager::LastKey()));
        return;
    }
    // Keys 3-5: the own character's skill slot and popup 12.
    auto* list = SkillsRunScreen<RecordListScreen>(RecordListScreen::kPopupId);
    GameLog::Info(cv::Format(CV_LIT(u"SkillsClassRun: key {0} popup 24 shown {1} rows {2} level {3} class {4} in flight {5}"),
                             key, SkillsRunShown(list), ClassPromotionRun::ClassRows(),
                             leader != nullptr ? leader->GetLevel() : 0, leader != nullptr ? leader->GetClassId() : 0,
                             list != nullptr && list->changeInFlight ? 1 : 0));
}

void SkillsClassRun::Press(int32_t key)
{
    if (leader == nullptr || unit == nullptr)
        return;
    PopupManager* popups = PopupManager::GetInstance();
    switch (key)
    {
        case 1:
            OpenSkillList();
            break;
        case 2:
        {
            auto* panel = SkillsRunScreen<SkillListPanel>(SkillListPanel::kPopupId);
            if (panel == nullptr)
                return;
            // Two taps before the answer: the second is refused while action 32 is in flight.
            panel->OnClickLevelUp();
            panel->OnClickLevelUp();
            break;
        }
        // Keys 3-5: the own character's skill slot and popup 12.
        case 6:
            popups->ClosePopup(SkillListPanel::kPopupId, false);
            popups->ClosePopup(2, false);
            popups->ShowPopup24(cv::BoxValue<int64_t>(leader->GetUnitKey()));
            break;
        case 7:
            // The rows are drawn once the list has started (the frames after its opening).
            if (!ClassPromotionRun::ChooseClass(kTargetClass))
                return;
            break;
        default:
            return;
    }
    reportKey = key;
}

void SkillsClassRun::Update()
{
    if (!made)
        MakeUnits();
    ScriptedRunKeys::Update(
        kKeyCount, reportKey, this, [](void* self, int32_t key) { static_cast<SkillsClassRun*>(self)->Press(key); },
        [](void* self, int32_t key) { static_cast<SkillsClassRun*>(self)->Report(key); });
}
}  // namespace Game
