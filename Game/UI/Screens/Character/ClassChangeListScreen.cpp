/*
 * Lists one group's classes for a unit and changes class through a confirmed server action.
 * ReceiveCall leads to Setup, which finds the unit, fills the header and picks group 0;
 * ShowClasses stores the ids, and the wrap content has OnInitializeItem draw them on a fixed pool
 * of rows made in Awake. A click runs OnClickRow, which leaves the chosen id in pendingClassId for
 * SendClassChange, and the answer comes back to OnClassChanged. From the send until an answer or a
 * failure, changeInFlight bars a second one.
 */
#include "Game/UI/Screens/Character/ClassChangeListScreen.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "Game/Common/Conversions.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Scanned.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
const ColorRGBAf kClassLockedTint(0.6f, 0.0f, 0.0f, 1.0f);
const ColorRGBAf kClassOpenTint(1.0f, 1.0f, 1.0f, 1.0f);

void ClassListText(NGUI::UILabel* label, cv::Str text)
{
    if (ScreenParts::IsLive(label))
        label->set_text(text);
}

// An unknown filter gives a null string, not an empty one; ShowClasses tests for null and then
// keeps the group it had.
cv::Str ClassListGroup(int32_t filter)
{
    switch (filter)
    {
    case 0: return CV_LIT(RecordListScreen::kGroupKey0);
    case 1: return CV_LIT(RecordListScreen::kGroupKey1);
    case 2: return CV_LIT(RecordListScreen::kGroupKey2);
    default: return cv::Str();
    }
}

CharacterClassRecord* ClassListRow(int32_t id)
{
    return MasterDataRegistry::get_Instance()->get_CharacterClassTable()->Get(id);
}

// A destroyed button or one without a tag gives 0. OnClickRow looks that up as a class id, while
// OnClickFilter takes it as filter 0, the first group.
int32_t ClassListTagOf(VexraEngine::Component* clicked)
{
    IntTag* tag = ScreenParts::IsLive(clicked) ? ScreenParts::PartOf<IntTag>(clicked->get_transform()) : nullptr;
    return tag != nullptr ? tag->get_Value() : 0;
}
}  // namespace

RecordListScreen::RecordListScreen() : classIds(cv::New<cv::List<int32_t>>()) {}

// Calls with another name are ignored. The argument may be a unit model, reduced to its key, or a
// boxed 64-bit key; Setup then looks the unit up in the roster. A boxed 32-bit number matches
// neither and ends in the log.
void RecordListScreen::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (call != cv::Str(CV_LIT(kSetupCall)))
        return;
    System::Object* arg = ScreenParts::ArgAt(args, 0);
    if (auto* model = cv::As<CharacterUnitModel>(arg))
        Setup(model->GetUnitKey());
    else if (arg != nullptr && arg->GetClass() == cv::TypeOf<int64_t>())
        Setup(*static_cast<int64_t*>(cv::Unbox(arg)));
    else
        GameLog::Error(CV_LIT(u"The class change list was opened without a unit"));
}

void RecordListScreen::Awake()
{
    VexraEngine::Transform* root = get_transform();
    wrapContent = ScreenParts::PartAt<NGUI::UIWrapContent>(root, {0, 0, 0});
    headerPanel = UIManager::FindNamed(root, kHeaderName);
    if (ScreenParts::IsLive(wrapContent))
    {
        if (ScreenParts::IsLive(rowPrefab))
            for (int32_t i = 0; i < kRowCount; ++i)
            {
                // The rows must be children of the wrap content before CollectActiveChildren
                // gathers them. They are reused while scrolling, so the click handler is bound to
                // the screen, and the class is read from the row's tag at click time.
                VexraEngine::GameObject* row = NGUI::NGUITools::AddChild(wrapContent->get_gameObject(), rowPrefab);
                VexraEngine::Transform* button = UIManager::FindNamed(row->get_transform(), kRowButtonName);
                if (auto* click = ScreenParts::PartOf<NGUI::UIButton>(button))
                    NGUI::EventDelegate::Add(click->onClick, cv::Bind<&RecordListScreen::OnClickRow>(this));
            }
        wrapContent->CollectActiveChildren();
        wrapContent->onInitializeItem = cv::Bind<&RecordListScreen::OnInitializeItem>(this);
    }
    leader = UnitRosterManager::get_Instance()->GetLeaderUnit();
    costPerLevel = CostPerLevelFromTable();
}

void RecordListScreen::Start()
{
    if (ScreenParts::IsLive(wrapContent))
        wrapContent->RepositionChildren();
    GameFieldManager* field = GameFieldManager::GetInstance();
    if (field != nullptr && field->CanInteract(kGuideId))
        GuideStep();
}

// Shows one guide page and passes itself on as the callback for the next. guideStep moves on
// before Show, so pages count from 1: with guideStep at 2, the call stores 3 and shows page 3 at
// target A. From step 5 on nothing is shown, which ends the chain.
void RecordListScreen::GuideStep()
{
    const int32_t s = guideStep;
    guideStep = s + 1;
    GameFieldManager* field = GameFieldManager::GetInstance();
    if (field == nullptr)
        return;
    auto next = cv::Bind<&RecordListScreen::GuideStep>(this);
    if (s == 0 || s == 1 || s == 4)
        field->Show(kGuideId, guideStep, nullptr, next);
    else if (s == 2 || s == 3)
        field->Show(kGuideId, guideStep,
                    UIManager::FindNamed(get_transform(), s == 2 ? kGuideTargetAName : kGuideTargetBName), next);
}

// Can run again on the same instance, so it replaces the unit and goes back to group 0. An unknown
// key is logged and drawing goes on; UnitLevel then gives 0 and row clicks are dropped.
void RecordListScreen::Setup(int64_t unitKey)
{
    unit = UnitRosterManager::get_Instance()->TryGet(unitKey);
    if (unit == nullptr)
        GameLog::Error(cv::Format(CV_LIT(u"The class change list has no unit {0}"), unitKey));
    if (leader == nullptr)
        leader = UnitRosterManager::get_Instance()->GetLeaderUnit();
    ShowHeader();
    ShowClasses(0);
    // Each opening redraws the rows (Start draws them only the first time).
    if (ScreenParts::IsLive(wrapContent))
        wrapContent->RepositionChildren();
}

int32_t RecordListScreen::UnitLevel() const { return unit != nullptr ? unit->GetLevel() : 0; }

void RecordListScreen::ShowHeader()
{
    if (unit == nullptr)
        return;
    CharacterClassRecord* current = unit->get_ClassRecord();
    if (current != nullptr)
        ClassListText(ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(get_transform(), kClassLabelName)),
                      Localization::Get(cv::ConcatParts({cv::DecimalDigits(current->id), CV_LIT(kClassNameSuffix)})));
    ClassListText(ScreenParts::PartAt<NGUI::UILabel>(headerPanel, {0}), cv::DecimalText(UnitLevel()));
}

// The count is taken before hidden classes are dropped. With table rows A (level 20, flag 0), B
// (level 10, flag 1) and C (level 10, flag 0), matches is 3, the sort gives B, C, A, and the ids
// returned are those of C and A.
cv::List<int32_t>* RecordListScreen::VisibleClassIds(cv::Str groupKey, int32_t* matches)
{
    cv::ScannedVector<CharacterClassRecord*> rows;
    for (CharacterClassRecord* row : *MasterDataRegistry::get_Instance()->get_CharacterClassTable()->GetAll())
        if (row != nullptr && row->familyKey == groupKey)
            rows.push_back(row);
    if (matches != nullptr)
        *matches = static_cast<int32_t>(rows.size());
    std::stable_sort(rows.begin(), rows.end(), [](CharacterClassRecord* a, CharacterClassRecord* b) {
        return a->requiredLevel < b->requiredLevel;
    });
    auto* ids = cv::New<cv::List<int32_t>>();
    for (CharacterClassRecord* row : rows)
        if (row->flag <= 0)
            ids->Add(row->id);
    return ids;
}

int32_t RecordListScreen::CostPerLevelFromTable()
{
    for (auto* row : *MasterDataRegistry::get_Instance()->get_CharacterParameterTable()->GetAll())
        if (row != nullptr && row->nameKey == cv::Str(CV_LIT(kCostParameterName)))
            return TruncToInt32(row->value);
    return kDefaultCostPerLevel;
}

// The product is formed in 64 bits, where two 32-bit factors cannot overflow. At 500 a level,
// level 10 costs 5000; level 4294967 still fits with 2147483500, while level 4294968 gives
// 2147484000 and is refused. Callers must go by the result and not by a cost of 0, because level 0
// also costs 0 and succeeds.
bool RecordListScreen::ChangeCost(int32_t perLevel, int32_t level, int32_t& cost)
{
    const int64_t product = static_cast<int64_t>(perLevel) * static_cast<int64_t>(level);
    if (perLevel < 0 || level < 0 || product > INT32_MAX)
    {
        cost = 0;
        return false;
    }
    cost = static_cast<int32_t>(product);
    return true;
}

// The current class is tested first, so it counts as current even below its required level.
// Reaching the level is enough: level 10 against 10 is open, 9 against 10 is locked.
RecordListScreen::RowState RecordListScreen::StateOf(int32_t classId, int32_t leaderClassId, int32_t unitLevel,
                                                     int32_t requiredLevel)
{
    if (classId == leaderClassId)
        return kCurrent;
    return unitLevel < requiredLevel ? kLocked : kOpen;
}

// Both callers follow this with RepositionChildren, so that the rows are filled from the new ids.
// The ids and matchCount are replaced together because OnInitializeItem checks its index against
// both.
void RecordListScreen::ShowClasses(int32_t filter)
{
    const cv::Str group = ClassListGroup(filter);
    if (!group.IsNull())
        filterKey = group;
    classIds = VisibleClassIds(filterKey, &matchCount);
    if (ScreenParts::IsLive(wrapContent))
        wrapContent->ShowFirstItems(classIds->get_Count());
}

void RecordListScreen::OnClickFilter()
{
    ShowClasses(ClassListTagOf(NGUI::UIButton::current));
    if (ScreenParts::IsLive(wrapContent))
        wrapContent->RepositionChildren();
}

void RecordListScreen::OnInitializeItem(VexraEngine::GameObject* rowObject, int32_t, int32_t r)
{
    // Rows are asked for up to the visible count; the match count (hidden classes included) may be
    // larger, so the list itself bounds the index.
    if (r < 0 || r >= matchCount || r >= classIds->get_Count() || !ScreenParts::IsLive(rowObject))
        return;
    CharacterClassRecord* row = ClassListRow((*classIds)[r]);
    if (row == nullptr)
        return;
    int32_t cost = 0;
    const bool payable = ChangeCost(costPerLevel, UnitLevel(), cost);
    VexraEngine::Transform* at = rowObject->get_transform();
    rowObject->set_name(cv::DecimalText(row->id));
    VexraEngine::Transform* left = ScreenParts::ChildAt(at, 0);
    VexraEngine::Transform* right = ScreenParts::ChildAt(at, 1);
    // Rewritten on a refill because the row may have shown another class before; OnClickRow reads
    // it back from the clicked button.
    if (IntTag* tag = ScreenParts::PartOf<IntTag>(ScreenParts::ChildAt(right, 3)))
        tag->set_Value(row->id);
    ClassListText(ScreenParts::PartAt<NGUI::UILabel>(left, {1}),
                  Localization::Get(cv::ConcatParts({cv::DecimalDigits(row->id), CV_LIT(kClassNameSuffix)})));
    ClassListText(ScreenParts::PartAt<NGUI::UILabel>(left, {0}),
                  cv::ConcatParts({Localization::Get(CV_LIT(kRequiredLevelKey)), cv::DecimalDigits(row->requiredLevel)}));
    const RowState state =
        StateOf(row->id, leader != nullptr ? leader->GetClassId() : 0, UnitLevel(), row->requiredLevel);
    VexraEngine::Transform* change = UIManager::FindNamed(right, kChangeButtonName);
    // The three parts are switched both on and off here, since a reused row still carries the
    // state of its previous class.
    ScreenParts::SetShown(change, state == kOpen);
    ScreenParts::SetShown(ScreenParts::ChildAt(at, 2), state == kLocked);
    ScreenParts::SetShown(ScreenParts::ChildAt(at, 3), state == kCurrent);
    if (auto* icon = ScreenParts::PartOf<NGUI::UISprite>(left))
    {
        icon->set_color(state == kLocked ? kClassLockedTint : kClassOpenTint);
        icon->set_spriteName(cv::DecimalText(row->id));
    }
    ClassListText(ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(change, kCostLabelName)),
                  payable ? cv::ConcatParts({CV_LIT(kCostPrefix), cv::DecimalDigits(cost)}) : cv::Str(CV_LIT(u"-")));
    if (SkillRecord* skill = MasterDataRegistry::get_Instance()->get_SkillTable()->Get(row->skillId))
        ClassListText(ScreenParts::PartAt<NGUI::UILabel>(right, {0, 0}),
                      Localization::Get(cv::ConcatParts({cv::DecimalDigits(skill->id), CV_LIT(kSkillNameSuffix)})));
}

// The first check that fails ends the click. The level is tested before the current class, the
// reverse of StateOf, so a current class above the unit's level gives the level message.
void RecordListScreen::OnClickRow()
{
    CharacterClassRecord* row = ClassListRow(ClassListTagOf(NGUI::UIButton::current));
    if (row == nullptr || unit == nullptr)
        return;
    if (changeInFlight)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kChangeInFlightKey));
        return;
    }
    if (UnitLevel() < row->requiredLevel)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kLevelTooLowKey));
        return;
    }
    if (leader == nullptr)
        return;
    if (row->id == leader->GetClassId())
    {
        PopupManager::GetInstance()->ClosePopup(kPopupId, false);
        MessageBoxManager::ShowMessageKey(CV_LIT(kAlreadyThisClassKey));
        return;
    }
    int32_t cost = 0;
    if (!ChangeCost(costPerLevel, UnitLevel(), cost))
    {
        MessageBoxManager::ShowMessageKey(RewardKinds::InsufficientCoinKey());
        return;
    }
    // The confirm callback takes no argument and runs later, when UIButton::current can no longer
    // be relied on, so the id waits here. Dismissing the dialog leaves it set until another click
    // reaches this point.
    pendingClassId = row->id;
    const cv::Str name =
        Localization::Get(cv::ConcatParts({cv::DecimalDigits(row->id), CV_LIT(kClassNameSuffix)}));
    MessageBoxManager::Show(2, cv::Format(Localization::Get(CV_LIT(kChangeConfirmKey)), name),
                            cv::Bind<&RecordListScreen::SendClassChange>(this), nullptr, CV_LIT(kCostPrefix),
                            cv::DecimalText(cost), cv::EmptyString(), cv::EmptyString());
}

// Time passes between the click and the confirmation, so the request state, the records and the
// price are checked again. The cost comes from the unit's level now, not from the figure in the
// dialog.
void RecordListScreen::SendClassChange()
{
    if (changeInFlight)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kChangeInFlightKey));
        return;
    }
    CharacterClassRecord* row = ClassListRow(pendingClassId);
    if (row == nullptr || leader == nullptr || unit == nullptr)
        return;
    int32_t cost = 0;
    if (!ChangeCost(costPerLevel, UnitLevel(), cost))
    {
        MessageBoxManager::ShowMessageKey(RewardKinds::InsufficientCoinKey());
        return;
    }
    // Shows its own shortage message.
    if (!RewardKinds::Apply(RewardKinds::kCoin, nullptr, -cost, true))
        return;
    // Set before sending, so that an answer arriving during the call can clear it and is not
    // overwritten afterwards.
    changeInFlight = true;
    RecordListScreen* self = this;
    // A failure may arrive after the popup is gone, so the screen is tested before its flag is
    // touched.
    auto* failed = RequestListener::FromLambda([self](ServerRequest*) {
        if (ScreenParts::IsLive(self))
            self->changeInFlight = false;
    });
    auto* record = UserValueRecord::Make(kChangeClassCode, {cv::DecimalText(leader->GetUnitKey()), cv::DecimalText(row->id)});
    // When the send is refused the flag is cleared here, or further confirms would stay barred.
    if (!RewardManager::get_Instance()->SendUserAction(record, cv::Bind<&RecordListScreen::OnClassChanged>(this), failed, 1))
        changeInFlight = false;
}

// The flag is cleared first, so an answer that cannot be used still leaves the screen open to
// another try. The class applied is the one the answer names, not pendingClassId.
void RecordListScreen::OnClassChanged(ServerRequest* response)
{
    changeInFlight = false;
    // The answer's record names the new class in its third field (as the command did).
    UserValueRecord* answer = RewardManager::ReadActionRecord(response);
    int32_t newId = 0;
    // Text that is not a number may throw; it becomes 0 and goes through the same lookup as a real
    // id.
    try
    {
        newId = answer != nullptr ? ValueConvert::ToInt(answer->text2.Get()) : 0;
    }
    catch (System::Exception*)
    {
        newId = 0;
    }
    CharacterClassRecord* row = ClassListRow(newId);
    if (row == nullptr || unit == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The class change answer names no class ({0})"), newId));
        return;
    }
    PlayerProfile::get_Instance()->classId = row->id;
    unit->ChangeClass(row);
    PopupManager::GetInstance()->ShowPopup60(cv::BoxValue<int32_t>(row->id));
}
}  // namespace Game
