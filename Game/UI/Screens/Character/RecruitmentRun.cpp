/*
 * Drives the recruitment screen from scripted keys and logs what each key led to. Update makes the
 * profile, units and screen once, then hands Press and Report to ScriptedRunKeys on each frame.
 * Press imitates a click by setting UIButton::current and calling the screen's own handler, then
 * notes the key in reportKey. Report reads the results back from the screen, its labels and the
 * profile. The keys build on one another, since the later ones find the slot states and balances
 * the earlier ones left.
 */
#include "Game/UI/Screens/Character/RecruitmentRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Widgets/ScriptedRunKeys.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
namespace
{
using VexraEngine::Transform;

// A missing label reads as "-", so the log line keeps all its places.
cv::Str RecruitRunLabel(Transform* at)
{
    auto* label = ScreenParts::PartOf<NGUI::UILabel>(at);
    return label != nullptr ? label->get_text() : cv::Str(CV_LIT(u"-"));
}

// Only the object's own flag is read: a slot item under a hidden panel still counts as shown.
bool RecruitRunShown(Transform* at) { return ScreenParts::IsLive(at) && at->get_gameObject()->get_activeSelf(); }

}  // namespace

void RecruitmentRun::Make()
{
    // Set before the work, so a prefab that fails to load is tried and logged once and not again
    // on every frame.
    made = true;
    // The scene manager loads the prefabs the interface root takes.
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    // A profile that already has its data is kept; a new one is made only when there is none.
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->SetCurrencyA(100000);
    profile->SetCurrencyB(100);
    profile->FillStamina(false);
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    for (auto [key, character] : {std::pair<int64_t, int32_t>{7001, 100003}, {7002, 100002}, {7003, 100006}})
    {
        CharacterUnitModel* unit = CharacterUnitModel::Create(key, character, 0, 0, 1, 0);
        // A unit that fails is logged and the loop goes on with the next one.
        if (unit == nullptr || !roster->AddUnit(unit, false))
            GameLog::Error(CV_LIT(u"RecruitmentRun: the units could not be made"));
    }
    if (Transform* root = UIManager::GetInstance()->CreateUnderRoot(UIManager::TextOf(kScreenPrefab)))
        screen = root->GetComponent<RecruitmentScreen>();
    // With no live screen, Press and Report return at once, so this is the only line the run logs
    // about it.
    if (!ScreenParts::IsLive(screen))
        GameLog::Error(CV_LIT(u"RecruitmentRun: the screen's prefab did not load"));
}

void RecruitmentRun::Report(int32_t key)
{
    if (!ScreenParts::IsLive(screen))
        return;
    UserProfile* profile = UserProfile::get_Instance();
    // Child 1 of a slot item holds its prices and buttons; the lambdas here and in Press look
    // below it.
    auto info = [this](int32_t slot) { return ScreenParts::ChildAt(screen->SlotItem(slot), 1); };
    auto x = [this](int32_t slot) {
        Transform* item = screen->SlotItem(slot);
        // The place is cut to a whole number for the log: -180.5 is written as -180.
        return RecruitRunShown(item) ? cv::DecimalText(static_cast<int32_t>(item->get_localPosition().x))
                                     : cv::Str(CV_LIT(u"hidden"));
    };
    const cv::Str price0 = RecruitRunLabel(UIManager::FindNamed(info(0), u"CurrentPrice"));
    switch (key)
    {
    case 1:
        GameLog::Info(cv::Format(CV_LIT(u"RecruitmentRun: key 1 slots {0} at {1} and {2} prices {3} and {4} fixed {5} and {6} tickets \"{7}\" countdown {8}"),
                                 screen->slotModels->get_Count(), x(0), x(1), price0,
                                 RecruitRunLabel(UIManager::FindNamed(info(1), u"CurrentPrice")),
                                 RecruitRunLabel(UIManager::FindNamed(info(0), u"FixedPrice")),
                                 RecruitRunLabel(UIManager::FindNamed(info(1), u"FixedPrice")),
                                 RecruitRunLabel(ScreenParts::ChildAt(screen->slotPanel, {1, 0})),
                                 screen->countdownRunning ? 1 : 0));
        return;
    case 2:
    {
        cv::Str order = cv::EmptyString();
        // Builds the list in picker order, each entry as character:affinity and a space, such as
        // "100002:3 ".
        for (RecruitmentPickerEntry* entry : *screen->pickerEntries)
            order = cv::Format(CV_LIT(u"{0}{1}:{2} "), order, entry->unit->GetMasterId(), entry->rank);
        // The last two places are swapped on purpose of the text: {7} is slot 0's price label and
        // {6} the balloon's text. {2} is the price the profile holds, which the label may still be
        // counting towards.
        GameLog::Info(cv::Format(CV_LIT(u"RecruitmentRun: key 2 picker (character:affinity) {0}used 7002 {1} slot 0 price {2} assigns {3} count-down {4} to {5} label {7} balloon \"{6}\""),
                                 order, profile->IsUnitUsed(7002) ? 1 : 0, profile->GetSlotCurrentPrice(0),
                                 profile->GetSlotAssignsLeft(0), screen->lastOldPrice, screen->lastNewPrice,
                                 RecruitRunLabel(ScreenParts::ChildAt(screen->BalloonTransform(), 1)), price0));
        return;
    }
    case 3:
        GameLog::Info(cv::Format(CV_LIT(u"RecruitmentRun: key 3 slot 0 label {0} fixed-price purchase with {1} gems: message {2} slot 1 state {3}"),
                                 price0, profile->GetCurrencyB(), MessageBoxManager::LastKey(),
                                 profile->GetSlotState(1)));
        return;
    case 4:
    case 5:
        GameLog::Info(cv::Format(CV_LIT(u"RecruitmentRun: key {0} states {1} and {2} slots at {3} and {4} empty notice {5}"), key,
                                 profile->GetSlotState(0), profile->GetSlotState(1), x(0), x(1),
                                 ScreenParts::IsLive(screen->emptyNotice) && screen->emptyNotice->get_activeSelf() ? 1 : 0));
        return;
    default:
        // The difference to the count taken in Press gives the dialogs this key opened: 4 before
        // and 4 now logs 0.
        GameLog::Info(cv::Format(CV_LIT(u"RecruitmentRun: key 6 dialogs opened {0} slot panel shown {1} tickets {2}"),
                                 MessageBoxManager::ShownCount() - dialogsBefore,
                                 RecruitRunShown(screen->slotPanel) ? 1 : 0, profile->GetTickets()));
        return;
    }
}

void RecruitmentRun::Press(int32_t key)
{
    if (!ScreenParts::IsLive(screen))
        return;
    // Only marks the button as current, without clicking it; the screen's handlers climb from it
    // to the slot's IntTag.
    auto press = [this](int32_t slot, const char16_t* button) {
        NGUI::UIButton::current =
            ScreenParts::PartOf<NGUI::UIButton>(UIManager::FindNamed(ScreenParts::ChildAt(screen->SlotItem(slot), 1), button));
    };
    switch (key)
    {
    case 1: screen->get_gameObject()->SetActive(true); break;
    case 2:
        press(0, u"AssignButton");
        screen->OnClickAssign();
        // Cleared before the confirmation, which needs no button: OnClickAssign has already kept
        // the slot in the screen's currentSlot.
        NGUI::UIButton::current = nullptr;
        screen->OnClickConfirmAssign();
        break;
    case 3:
        press(1, u"BuyFixedButton");
        screen->OnClickBuyFixed();
        NGUI::UIButton::current = nullptr;
        ScriptedRunKeys::ConfirmLastDialog();
        break;
    case 4:
        press(0, u"BuyCurrentButton");
        screen->OnClickBuyCurrent();
        NGUI::UIButton::current = nullptr;
        ScriptedRunKeys::ConfirmLastDialog();
        break;
    case 5:
        UserProfile::get_Instance()->SetCurrencyB(5000);
        press(1, u"BuyFixedButton");
        screen->OnClickBuyFixed();
        NGUI::UIButton::current = nullptr;
        ScriptedRunKeys::ConfirmLastDialog();
        break;
    case 6:
        dialogsBefore = MessageBoxManager::ShownCount();
        screen->OnClickRefresh();
        break;
    // A key without a case returns before reportKey is set, so no report is asked for.
    default: return;
    }
    reportKey = key;
}

void RecruitmentRun::Update()
{
    if (!made)
        Make();
    // The callbacks capture nothing and get this object back through the self pointer passed
    // before them.
    ScriptedRunKeys::Update(
        6, reportKey, this, [](void* self, int32_t key) { static_cast<RecruitmentRun*>(self)->Press(key); },
        [](void* self, int32_t key) { static_cast<RecruitmentRun*>(self)->Report(key); });
}
}  // namespace Game
