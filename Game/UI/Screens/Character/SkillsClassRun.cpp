/*
 * Plays a fixed sequence of seven keys through the skill and class change popups and logs the
 * state each one leaves. Update makes the units on its first frame, then hands Press and Report to
 * ScriptedRunKeys. Press drives the real screens through their buttons and handlers and stores the
 * key in reportKey; Report reads the popups and the unit models back into one log line. The keys
 * build on each other: key 4 needs the popup that key 3 opens, and key 7 the one from key 6.
 */
#include "Game/UI/Screens/Character/SkillsClassRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Widgets/ScriptedRunKeys.h"
#include "Game/UI/Screens/Character/ClassChangeListScreen.h"
#include "Game/UI/Popups/EffectPopups.h"
#include "Game/UI/Screens/Character/SkillInheritancePanel.h"
#include "Game/UI/Screens/Character/SkillListPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Units/UnitDetailScreen.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
namespace
{
// Gives null both when the popup has no root and when the root lacks the component, so callers
// test one pointer for either case.
template <class T>
T* SkillsRunScreen(int32_t id)
{
    VexraEngine::Transform* root = ClassPromotionRun::PopupRoot(id);
    return root != nullptr ? root->GetComponent<T>() : nullptr;
}

// An int for the log line. The live check must come first, as the game object is read from the
// screen; activeInHierarchy also turns 0 when a parent is inactive.
int32_t SkillsRunShown(VexraEngine::Component* screen)
{
    return ScreenParts::IsLive(screen) && screen->get_gameObject()->get_activeInHierarchy() ? 1 : 0;
}

// A missing panel or label gives "-", which keeps it apart from a label whose text is empty.
cv::Str SkillsRunText(SkillListPanel* panel, const char16_t* name)
{
    auto* label = panel != nullptr ? ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(panel->panelTransform, name))
                                   : nullptr;
    return label != nullptr ? cv::Str(label->get_text()) : cv::Str(CV_LIT(u"-"));
}

// A button's click as a tap runs it: the button current while its click handlers run.
void SkillsRunClick(NGUI::UIButton* button)
{
    // Handlers find the tapped button through this static, as in NGUI's own clicks; it is cleared
    // afterwards so that later code does not take this button for the sender.
    NGUI::UIButton::current = button;
    NGUI::EventDelegate::Execute(button->onClick);
    NGUI::UIButton::current = nullptr;
}

// Popup 12's row of the source unit's candidate of the inherited slot; null when none shows it.
VexraEngine::Transform* SkillsRunInheritRow(SkillInheritancePanel* panel)
{
    // The position in otherSkills is also the number in the row's name: a match at position 2
    // looks up the prefix followed by 2. If several entries match, the last one counts.
    int32_t index = -1;
    for (int32_t i = 0; panel != nullptr && i < panel->otherSkills->get_Count(); ++i)
        if ((*panel->otherSkills)[i]->unitKey == SkillsClassRun::kSourceKey &&
            (*panel->otherSkills)[i]->slot == SkillsClassRun::kInheritSlot)
            index = i;
    // An index of 0 or more is found only with a panel present, so panel needs no test of its own
    // here.
    if (index < 0 || !ScreenParts::IsLive(panel->wrapContent))
        return nullptr;
    return panel->wrapContent->get_transform()->Find(
        cv::ConcatParts({CV_LIT(SkillInheritancePanel::kRowNamePrefix), cv::DecimalDigits(index)}));
}

// Row 0 is the current level and row 1 the next. The panel must have filled levelRows before this
// is called.
cv::Str SkillsRunRowLevel(SkillListPanel* panel, int32_t row)
{
    VexraEngine::Transform* at = panel != nullptr ? (*panel->levelRows)[row] : nullptr;
    auto* label = ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(at, SkillListPanel::kLevelLabelName));
    return label != nullptr ? cv::Str(label->get_text()) : cv::Str(CV_LIT(u"-"));
}
}  // namespace

void SkillsClassRun::MakeUnits()
{
    // Set before the attempt, so units that could not be made are not tried again on every frame.
    made = true;
    if (!ClassPromotionRun::MakeGrowthUnits(leader, unit))
        return;
    // Band 1 opens slots 0 and 1, so kListSlot is unlocked and popup 11 shows the level-up's cost
    // and not its lock text.
    unit->SetBandAndCap(1, 40, false);
    auto* ids = cv::New<cv::List<int32_t>>();
    for (int32_t id : {310501, 312269, 310511, 310521})
        ids->Add(id);
    unit->SetSkills(ids);
    (*unit->get_UnitData()->SkillLevels())[kListSlot] = 3;
    // The points that popup 11's requirement label sets against the need of the level-3 cost row.
    unit->get_UnitData()->skillPoints = 5;
}

// Keys 1 and 3 share this path. The same slot button leads to popup 11 for the second unit and to
// popup 12 for the player's own character. A failure is logged and ends the method; the caller is
// not told.
void SkillsClassRun::OpenSkillSlot(int64_t unitKey)
{
    PopupManager* popups = PopupManager::GetInstance();
    popups->ShowPopup2(unitKey);
    auto* detail = SkillsRunScreen<UnitDetailScreen>(2);
    if (detail == nullptr)
    {
        GameLog::Error(CV_LIT(u"SkillsClassRun: popup 2 did not open"));
        return;
    }
    detail->ShowTab(UnitDetailScreen::kSkillTab);
    // The slot's button as a tap runs it: the button current while its click handlers run.
    VexraEngine::Transform* slot = UIManager::FindNamed(detail->get_transform(), kListSlotName);
    // Searched under the slot and not the whole popup, so that the general name "Button" means
    // this slot's button.
    auto* button = ScreenParts::PartOf<NGUI::UIButton>(UIManager::FindNamed(slot, u"Button"));
    if (button == nullptr)
    {
        GameLog::Error(CV_LIT(u"SkillsClassRun: popup 2 shows no button on the skill slot"));
        return;
    }
    SkillsRunClick(button);
}

void SkillsClassRun::Report(int32_t key)
{
    if (key <= 2)
    {
        auto* panel = SkillsRunScreen<SkillListPanel>(SkillListPanel::kPopupId);
        auto* detail = SkillsRunScreen<UnitDetailScreen>(2);
        // The level comes from the unit model but the rows from the labels, so the line also shows
        // whether the panel was redrawn: after a successful key 2, level 4 goes with rows for
        // levels 4 and 5. The last message key shows how the second tap was turned down.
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
    if (key <= 5)
    {
        ReportInheritance(key);
        return;
    }
    // Class and level are read from the own character's model, so key 7 logs 101008 only once the
    // change has reached the model.
    auto* list = SkillsRunScreen<RecordListScreen>(RecordListScreen::kPopupId);
    GameLog::Info(cv::Format(CV_LIT(u"SkillsClassRun: key {0} popup 24 shown {1} rows {2} level {3} class {4} in flight {5}"),
                             key, SkillsRunShown(list), ClassPromotionRun::ClassRows(),
                             leader != nullptr ? leader->GetLevel() : 0, leader != nullptr ? leader->GetClassId() : 0,
                             list != nullptr && list->changeInFlight ? 1 : 0));
}

// Prepares key 3's popup 12: two more units go into the roster and then the party. The source's
// slot 1 is put at level 3, which makes the inheritance cost 2000 x 3 = 6000. Units already in the
// party are not added twice.
void SkillsClassRun::AddInheritSources()
{
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // The own character's first skill slot opens at its level, as the server's tuning would have it.
    ModelTable::get_Instance()->Set(CV_LIT(u"skill_slot1_level"), CV_LIT(u"1"));
    // The fifth argument is the band: 1 for the first unit and 2 for the source.
    CharacterUnitModel* first = CharacterUnitModel::Create(kFirstSourceKey, 100003, 0, 0, 1, 0);
    CharacterUnitModel* source = CharacterUnitModel::Create(kSourceKey, 100004, 0, 0, 2, 0);
    // The null tests stand before AddUnit, and the chain stops at the first failure, so the party
    // list is left alone unless both units are in the roster.
    if (first == nullptr || source == nullptr || !roster->AddUnit(first, false) || !roster->AddUnit(source, false))
    {
        GameLog::Error(CV_LIT(u"SkillsClassRun: the inheritance's units could not be made"));
        return;
    }
    (*source->get_UnitData()->SkillLevels())[kInheritSlot] = 3;
    // Outside profile state 3 the panel lists the current party.
    for (CharacterUnitModel* member : {leader, unit, first, source})
        if (!roster->IsInPartyUnitList(member->GetUnitKey()))
            roster->get_PartyUnitList()->Add(member);
}

void SkillsClassRun::ReportInheritance(int32_t key)
{
    auto* panel = SkillsRunScreen<SkillInheritancePanel>(SkillInheritancePanel::kPopupId);
    if (key == 3)
    {
        // Builds one entry per candidate as unit:slot:skill, joined by commas; the source's slot 1
        // starts with "5002:1:".
        cv::Str rows = cv::EmptyString();
        for (int32_t i = 0; panel != nullptr && i < panel->otherSkills->get_Count(); ++i)
        {
            SkillInheritCandidate* e = (*panel->otherSkills)[i];
            rows = cv::Concat({rows, i > 0 ? cv::Str(CV_LIT(u",")) : cv::Str(cv::EmptyString()),
                               cv::Format(CV_LIT(u"{0}:{1}:{2}"), e->unitKey, e->slot, e->skill->id)});
        }
        auto* cost = ScreenParts::PartOf<NGUI::UILabel>(
            UIManager::FindNamed(SkillsRunInheritRow(panel), SkillInheritancePanel::kCostLabelName));
        GameLog::Info(cv::Format(CV_LIT(u"SkillsClassRun: key 3 popup 12 shown {0} unit {1} target slot {2} "
                                        u"candidates {3} cost of {4}:{5} {6}"),
                                 SkillsRunShown(panel), panel != nullptr && panel->unitModel != nullptr
                                                            ? panel->unitModel->GetUnitKey() : 0,
                                 panel != nullptr ? panel->targetSlot : -1, rows, kSourceKey, kInheritSlot,
                                 cost != nullptr ? cv::Str(cost->get_text()) : cv::Str(CV_LIT(u"-"))));
        return;
    }
    // Keys 4 and 5 read the own character's model, so a completed inheritance shows as level 3 in
    // slot 1. The two open flags tell key 4, which leaves popup 43 up, from key 5, which closes
    // both.
    SkillRecord* skill = leader != nullptr ? leader->GetSkill(kInheritSlot) : nullptr;
    GameLog::Info(cv::Format(CV_LIT(u"SkillsClassRun: key {0} own slot {1} skill {2} level {3} in flight {4} "
                                    u"popup 43 shown {5} popup 12 shown {6}"),
                             key, kInheritSlot, skill != nullptr ? skill->id : 0,
                             leader != nullptr ? leader->GetSkillLevel(kInheritSlot) : 0,
                             panel != nullptr && panel->inheritInFlight ? 1 : 0,
                             PopupManager::GetInstance()->IsRegisteredOpen(EffectPopupC::kPopupId) ? 1 : 0,
                             PopupManager::GetInstance()->IsRegisteredOpen(SkillInheritancePanel::kPopupId) ? 1 : 0));
}

// Runs one step of the sequence. A step that returns early leaves reportKey as it was, so its key
// is not stored for a report.
void SkillsClassRun::Press(int32_t key)
{
    if (leader == nullptr || unit == nullptr)
        return;
    PopupManager* popups = PopupManager::GetInstance();
    switch (key)
    {
        case 1:
            OpenSkillSlot(kUnitKey);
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
        // The order matters: the sources must be in the party and the own character's slot 1 open
        // before the click makes popup 12 list its candidates.
        case 3:
            popups->ClosePopup(SkillListPanel::kPopupId, false);
            popups->ClosePopup(2, false);
            AddInheritSources();
            OpenSkillSlot(kLeaderKey);
            break;
        case 4:
        {
            VexraEngine::Transform* row = SkillsRunInheritRow(SkillsRunScreen<SkillInheritancePanel>(SkillInheritancePanel::kPopupId));
            auto* button = ScreenParts::PartOf<NGUI::UIButton>(UIManager::FindNamed(row, SkillInheritancePanel::kRowButtonName));
            if (button == nullptr)
            {
                GameLog::Error(CV_LIT(u"SkillsClassRun: popup 12 shows no row of the source"));
                return;
            }
            SkillsRunClick(button);
            // Accepts the confirmation that the row's click has just opened, so it has to follow
            // the click directly.
            ScriptedRunKeys::ConfirmLastDialog();
            // The answer is taken in this frame, so that popup 43 opens on the same frame of every run.
            if (ServerClient* client = ServerClient::Instance())
                client->UpdateUntilAnswered(10.0);
            break;
        }
        case 5:
            popups->ClosePopup(EffectPopupC::kPopupId, false);
            popups->ClosePopup(SkillInheritancePanel::kPopupId, false);
            break;
        // Popup 2 has been open since key 3, because key 5 closes only popups 43 and 12.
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
    // The lambdas capture nothing and get this object back through self. A further key needs a
    // higher kKeyCount, a case in Press and a branch in Report, where any key above 5 otherwise
    // logs popup 24.
    ScriptedRunKeys::Update(
        kKeyCount, reportKey, this, [](void* self, int32_t key) { static_cast<SkillsClassRun*>(self)->Press(key); },
        [](void* self, int32_t key) { static_cast<SkillsClassRun*>(self)->Report(key); });
}
}  // namespace Game
