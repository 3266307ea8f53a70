/*
 * Drives the class list, level cap and promotion popups by scripted keys on two units it makes
 * itself, and logs what they show. Update makes the units on its first call, then hands Press and
 * Report to ScriptedRunKeys; Press does a key's work and sets reportKey, and Report writes the
 * line. The keys build on one another: key 2 needs the list opened by key 1, and key 3 closes it.
 * Keys 3 and 4 pass through two states, so Press logs the first itself and leaves the second to
 * reportKey.
 */
#include "Game/UI/Screens/Character/ClassPromotionRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Character/ClassChangeListScreen.h"
#include "Game/UI/Widgets/ScriptedRunKeys.h"
#include "Game/UI/Screens/Character/UnitRankPopups.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
template <class T>
T* GrowthRunScreen(int32_t id)
{
    VexraEngine::Transform* root = ClassPromotionRun::PopupRoot(id);
    return root != nullptr ? root->GetComponent<T>() : nullptr;
}

bool GrowthRunShown(VexraEngine::Component* screen)
{
    return ScreenParts::IsLive(screen) && screen->get_gameObject()->get_activeSelf();
}

// Gives -1 for a missing sprite, so the log tells that apart from a width of 0.
int32_t GrowthRunWidth(VexraEngine::Transform* at, std::initializer_list<int32_t> path)
{
    auto* sprite = ScreenParts::PartAt<NGUI::UISprite>(at, path);
    return ScreenParts::IsLive(sprite) ? sprite->get_width() : -1;
}
}  // namespace

// Gives null both for a popup without a record and for one whose root is destroyed, so callers
// need a single test.
VexraEngine::Transform* ClassPromotionRun::PopupRoot(int32_t id)
{
    PopupRecord* record = PopupManager::GetInstance()->FindPopup(id);
    VexraEngine::Transform* root = record != nullptr ? record->root.Get() : nullptr;
    return ScreenParts::IsLive(root) ? root : nullptr;
}

void ClassPromotionRun::MakeUnits()
{
    // Set before the attempt, so a failure is not repeated on the next frame; Press then ignores
    // the keys because the units are null.
    made = true;
    MakeGrowthUnits(leader, unit);
}

// Leaves both references set or both null, even when the leader had already entered the roster. An
// existing profile is kept, but its currency is still set to 100000. At the default rate of 500 a
// level, the leader's level 10 prices a class change at 5000.
bool ClassPromotionRun::MakeGrowthUnits(CharacterUnitModel*& leader, CharacterUnitModel*& unit)
{
    // The scene manager loads the prefabs the interface root takes.
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->SetCurrencyA(100000);
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    leader = CharacterUnitModel::Create(kLeaderKey, 100000, 0, UnitRosterManager::kLeaderState, 1, 0);
    unit = CharacterUnitModel::Create(kUnitKey, 100002, 0, 0, 1, 0);
    if (leader == nullptr || unit == nullptr || !roster->AddUnit(leader, false) || !roster->AddUnit(unit, false))
    {
        GameLog::Error(CV_LIT(u"ClassPromotionRun: the units could not be made"));
        leader = nullptr;
        unit = nullptr;
        return false;
    }
    leader->get_UnitData()->level = 10;
    return true;
}

// Goes through the screen's own click handler. The row is found by the name OnInitializeItem gave
// it, so the class must be on a row drawn at this moment. True means that the click and the
// confirmation were made, not that the class changed; the report shows that.
bool ClassPromotionRun::ChooseClass(int32_t classId)
{
    auto* list = GrowthRunScreen<RecordListScreen>(RecordListScreen::kPopupId);
    VexraEngine::Transform* row = list != nullptr && ScreenParts::IsLive(list->wrapContent)
                                      ? list->wrapContent->get_transform()->Find(cv::DecimalText(classId))
                                      : nullptr;
    if (row == nullptr)
    {
        GameLog::Error(CV_LIT(u"ClassPromotionRun: no row of the class"));
        return false;
    }
    // OnClickRow takes the class from the tag on UIButton::current, so the button is put there for
    // the call and removed afterwards.
    NGUI::UIButton::current = ScreenParts::PartAt<NGUI::UIButton>(row, {1, 3});
    list->OnClickRow();
    NGUI::UIButton::current = nullptr;
    ScriptedRunKeys::ConfirmLastDialog();
    return true;
}

// Lists the ids the screen holds, which can outnumber the row objects; ids 3 and 7 give "3,7".
cv::Str ClassPromotionRun::ClassRows()
{
    auto* list = GrowthRunScreen<RecordListScreen>(RecordListScreen::kPopupId);
    cv::Str rows = cv::EmptyString();
    for (int32_t i = 0; list != nullptr && i < list->classIds->get_Count(); ++i)
        rows = cv::Concat({rows, i > 0 ? cv::Str(CV_LIT(u",")) : cv::Str(cv::EmptyString()),
                           cv::DecimalText((*list->classIds)[i])});
    return rows;
}

// Missing objects are logged as 0, -1 or a dash, so a line is written even when a popup or dialog
// is not there.
void ClassPromotionRun::Report(int32_t key)
{
    if (key <= 2)
    {
        auto* list = GrowthRunScreen<RecordListScreen>(RecordListScreen::kPopupId);
        const cv::Str rows = ClassRows();
        GameLog::Info(cv::Format(CV_LIT(u"ClassPromotionRun: key {0} popup 24 shown {1} rows {2} leader class {3} in flight {4}"),
                                 key, GrowthRunShown(list) ? 1 : 0, rows, leader != nullptr ? leader->GetClassId() : 0,
                                 list != nullptr && list->changeInFlight ? 1 : 0));
        return;
    }
    MessageDialog* dialog = MessageBoxManager::LastDialog();
    if (key == 3)
    {
        GameLog::Info(cv::Format(CV_LIT(u"ClassPromotionRun: key 3 rank {0} popup 13 shown {1} last dialog type {2} button {3} message {4}"),
                                 unit != nullptr ? unit->GetBand() : 0,
                                 GrowthRunShown(GrowthRunScreen<LevelCapPopup>(LevelCapPopup::kPopupId)) ? 1 : 0,
                                 dialog != nullptr ? dialog->type : -1,
                                 dialog != nullptr ? dialog->valueText : cv::Str(CV_LIT(u"-")), MessageBoxManager::LastKey()));
        return;
    }
    auto* promotion = GrowthRunScreen<PromotionPopup>(PromotionPopup::kPopupId);
    VexraEngine::Transform* ranks = promotion != nullptr ? promotion->rankView : nullptr;
    GameLog::Info(cv::Format(CV_LIT(u"ClassPromotionRun: key 4 popup 57 shown {0} rank {1} stars {2} and {3}"),
                             GrowthRunShown(promotion) ? 1 : 0, unit != nullptr ? unit->GetBand() : 0,
                             GrowthRunWidth(ranks, {0, 1}), GrowthRunWidth(ranks, {1, 1})));
}

void ClassPromotionRun::Press(int32_t key)
{
    if (leader == nullptr || unit == nullptr)
        return;
    PopupManager* popups = PopupManager::GetInstance();
    switch (key)
    {
        case 1:
            popups->ShowPopup24(cv::BoxValue<int64_t>(leader->GetUnitKey()));
            break;
        case 2:
            if (!ChooseClass(kTargetClass))
                return;
            break;
        case 3:
            popups->ClosePopup(RecordListScreen::kPopupId, false);
            unit->SetBandAndCap(4, UnitRankParts::BandMax(4), false);
            popups->ShowPopup13(unit);
            // Logged at once for band 4, because the opening at band 5 below changes the state
            // that the later report reads.
            Report(3);
            // The offer dismissed before the next opening.
            if (MessageBoxManager* boxes = MessageBoxManager::GetExisting(); boxes != nullptr && boxes->IsShowing())
                boxes->Close();
            if (MessageDialog* offer = MessageBoxManager::LastDialog(); offer != nullptr)
                offer->open = false;
            unit->SetBandAndCap(5, UnitRankParts::BandMax(5), false);
            popups->ShowPopup13(unit);
            break;
        case 4:
            unit->SetBandAndCap(1, UnitRankParts::BandMax(1), false);
            popups->ShowPopup57(unit);
            // Logged before the band goes to 5 and the same popup is refreshed; the two lines let
            // the star widths be compared.
            Report(4);
            unit->SetBandAndCap(5, UnitRankParts::BandMax(5), false);
            if (auto* promotion = GrowthRunScreen<PromotionPopup>(PromotionPopup::kPopupId))
                promotion->Refresh();
            break;
        default:
            return;
    }
    // The early returns above skip this, so an unknown key or a missing class row asks for no
    // report.
    reportKey = key;
}

void ClassPromotionRun::Update()
{
    if (!made)
        MakeUnits();
    ScriptedRunKeys::Update(
        4, reportKey, this, [](void* self, int32_t key) { static_cast<ClassPromotionRun*>(self)->Press(key); },
        [](void* self, int32_t key) { static_cast<ClassPromotionRun*>(self)->Report(key); });
}
}  // namespace Game
