// The unit detail screen's status tab: the stat grid, the growth points spent one at a time and
// confirmed or cancelled, the purchase of a unit on offer and the two paid resets.
#include <cmath>
#include <initializer_list>
#include <string>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stages/FieldServiceData.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitDispatchManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Units/UnitDetailScreen.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UISprite.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
using VexraEngine::Transform;

// The stat rows' fixed name texts and icon sprites, in row order.
constexpr const char* kUDStatNames[UnitDetailScreen::kStatRows] = {"HP", "SP", "ATK", "DEF",
                                                                         "MDF", "POW", "RES", "CRT"};
constexpr const char* kUDStatIcons[UnitDetailScreen::kStatRows] = {
    "StatHp", "StatSp", "StatAttack", "StatDefense", "StatMagic", "StatPower", "StatResist", "StatCritical"};

// Rows turn this colour in RefreshStats when their text changed and the caller asked for
// highlighting. RefreshStats never sets the plain colour back; ClearPending does that when the
// pending mode ends.
const ColorRGBAf kUDChanged(0.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kUDPlain(1.0f, 1.0f, 1.0f, 1.0f);

// Answers null for a parent that is not live, so lookups can be nested, as with the price label
// inside "PriceButton" inside the offer panel, without a test at each level.
Transform* UDStatusNamed(Transform* parent, const char* name)
{
    return ScreenParts::IsLive(parent) ? parent->Find(cv::Str(name)) : nullptr;
}

NGUI::UILabel* UDLabelAt(Transform* at) { return ScreenParts::PartOf<NGUI::UILabel>(at); }

// Sets the label to the parts' text, compared with its text in place: the same text makes no
// string and leaves the label as it is; true when the text changed.
bool UDSetParts(NGUI::UILabel* label, std::initializer_list<cv::TextPart> parts)
{
    int32_t total = 0;
    for (const cv::TextPart& part : parts)
        total += part.length;
    const cv::Str current = label->get_text();
    // Lengths are compared before characters. For 12 and 30 the parts "12", " / " and "30" give 2
    // + 3 + 2 = 7, so only a seven-character text is read further and the comparison below cannot
    // run past its end. Parts that add up to nothing match a null or empty text.
    if (total == 0 ? cv::Str::IsNullOrEmpty(current) : !current.IsNull() && current.Length() == total)
    {
        const char16_t* at = total == 0 ? nullptr : current.Chars();
        bool same = true;
        for (const cv::TextPart& part : parts)
        {
            // Compares each part at its own offset in the label's text, so equality is settled
            // without joining the parts into a string first.
            if (part.length > 0 && std::char_traits<char16_t>::compare(at, part.units, static_cast<size_t>(part.length)) != 0)
            {
                same = false;
                break;
            }
            at += part.length;
        }
        if (same)
            return false;
    }
    label->set_text(cv::ConcatParts(parts));
    return true;
}

void UDStatusLabel(Transform* at, cv::Str text)
{
    if (NGUI::UILabel* label = UDLabelAt(at))
        label->set_text(text);
}

// The hire's result (the action record's third field, a JSON object); null without one.
UnitHireResult* UDHireResult(ServerRequest* answer)
{
    UserValueRecord* record = RewardManager::ReadActionRecord(answer);
    if (record == nullptr || cv::Str::IsNullOrEmpty(record->GetC()))
        return nullptr;
    // A text that does not parse is caught here and becomes null, so OnHireDone, which has already
    // moved the unit to the main roster by then, still finishes the rest of the purchase.
    try
    {
        return JsonUtil::Deserialize<UnitHireResult>(record->GetC());
    }
    catch (System::Exception*)
    {
        GameLog::Error(CV_LIT(u"The hire answer's result does not read; the character's records are left as they were."));
        return nullptr;
    }
}

// The third field of the action record a command's answer carries; false (logged) without one.
bool UDAnswerNumber(ServerRequest* answer, const char* action, int32_t& value)
{
    // Callers must use the value only when this returns true. Both reset handlers return on false
    // before they change the unit.
    UserValueRecord* record = RewardManager::ReadActionRecord(answer);
    if (record == nullptr || !UserValueRecord::TryParseInt(record->GetC(), value))
    {
        GameLog::Error(cv::Format(CV_LIT(u"The {0} answer holds no result number; the unit is left as it was."),
                                  cv::Str(action)));
        return false;
    }
    return true;
}
}  // namespace

// --- stats ---------------------------------------------------------------------------------------------

void UnitDetailScreen::GaugeValues(const CharacterUnitModel::Statistics& stats, int32_t& a, int32_t& b)
{
    // A current value above its maximum is cut to the maximum: with a current 120 and a full 100
    // the row reads "100 / 100", not "120 / 100".
    a = std::min(stats.statA, unit->GetCurrentStatA());
    b = std::min(stats.statB, unit->GetCurrentStatB());
    // The scene's index only matters for a unit in play (the state test first: it is cheap).
    if (StateCodeOf(unit) > 0 && VexraEngine::SceneManagement::SceneManager::GetActiveScene().get_buildIndex() == 1)
    {
        a = stats.statA;
        b = stats.statB;
    }
}

void UnitDetailScreen::FindStatusLabels()
{
    // Found once for the rows the grid holds (again when the rows change: the grid is made on the
    // first refresh), so a refresh looks up no component.
    const int32_t rows = ScreenParts::IsLive(statGrid) ? statGrid->get_childCount() : 0;
    // The row count is the cache's key. A call made before the grid has rows stores 0; once the
    // eight rows exist the count differs and the labels are found again, with fresh records of
    // what was shown.
    if (statusLabels != nullptr && statusLabelRows == rows)
        return;
    // Twelve labels: eight rows, three growth stats at 8 to 10 and the unspent points at 11. Label
    // i keeps its two numbers at 2i and 2i + 1, so label 9 uses 18 and 19. A label added here
    // needs room in all three arrays.
    statusLabels = cv::Array<NGUI::UILabel*>::New(kStatRows + 4);
    shownNumbers = cv::Array<int32_t>::New(2 * (kStatRows + 4));
    shownTexts = cv::Array<cv::Str>::New(kStatRows + 4);
    statusLabelRows = rows;
    // Bounded by the real child count as well, because GetChild is called directly on the grid,
    // which may still be empty at this point.
    for (int32_t i = 0; i < kStatRows && i < rows; ++i)
        (*statusLabels)[i] = UDLabelAt(ScreenParts::ChildAt(statGrid->GetChild(i), 0));
    for (int32_t k = 0; k < 3; ++k)
        (*statusLabels)[kStatRows + k] = UDLabelAt(ScreenParts::ChildAt(ScreenParts::ChildAt(growthStats, k), 0));
    (*statusLabels)[kStatRows + 3] = UDLabelAt(ScreenParts::ChildAt(ScreenParts::ChildAt(growthBadge, 0), 0));
}

NGUI::UILabel* UnitDetailScreen::StatusLabel(int32_t index)
{
    if (statusLabels == nullptr)
        FindStatusLabels();
    // The label is tested again on every call, since one found earlier may be gone by now. Callers
    // skip a null instead of treating it as an error.
    NGUI::UILabel* label = index >= 0 && index < statusLabels->Length() ? (*statusLabels)[index] : nullptr;
    return label != nullptr && !label->CvEqualsNull() ? label : nullptr;
}

bool UnitDetailScreen::ShowStatusNumbers(int32_t index, NGUI::UILabel* label, int32_t first, int32_t second, bool pair)
{
    // The label must come from StatusLabel with the same index: that call makes the arrays read
    // below, and the remembered numbers belong to the index, not to the label passed in.
    VEXRA_ASSERT_MSG(label != nullptr && index >= 0 && index < shownTexts->Length(), "a status row of the screen's own labels");
    System::String* held = label->get_text();
    int32_t& shownFirst = (*shownNumbers)[2 * index];
    int32_t& shownSecond = (*shownNumbers)[2 * index + 1];
    // Compares the string object, not its characters. The same object means that nothing else has
    // written the label since the last refresh, so equal numbers are enough to stop here. The
    // second number counts only for a pair.
    if (held != nullptr && (*shownTexts)[index].Get() == held && shownFirst == first && (!pair || shownSecond == second))
        return false;
    // Even when the quick test fails the text may turn out equal, for instance after another
    // writer set the same digits. UDSetParts then reports no change and the row is not
    // highlighted.
    const bool changed = pair ? UDSetParts(label, {cv::DecimalDigits(first), cv::TextPart(CV_LIT(kRowSeparator)),
                                                   cv::DecimalDigits(second)})
                              : UDSetParts(label, {cv::DecimalDigits(first)});
    // Recorded even when the text did not change, so the next call with these numbers can leave by
    // the quick test above.
    shownFirst = first;
    shownSecond = second;
    (*shownTexts)[index] = label->get_text();
    return changed;
}

void UnitDetailScreen::RefreshStats(bool highlightChanges, bool animateGrowthStats)
{
    if (unit == nullptr)
        return;
    Transform* caption = ScreenParts::ChildAt(captionBar, 0);
    ScreenParts::SetShown(caption, true);
    // The caption is looked up again only when its label holds something else (another tab's
    // caption) or the language changed since (OnLocalize).
    if (NGUI::UILabel* captionLabel = UDLabelAt(caption);
        captionLabel != nullptr && (captionShown.IsNull() || captionLabel->get_text().Get() != captionShown.Get()))
    {
        captionLabel->set_text(Localization::Get(CV_LIT(kCaptionKey)));
        // Read back from the label instead of keeping the looked-up string, because the test above
        // compares string objects and must hold the one the label really has.
        captionShown = captionLabel->get_text();
    }
    // Rows are made only while the grid has no children; later refreshes reuse them and write just
    // their value labels.
    if (ScreenParts::IsLive(statGrid) && statGrid->get_childCount() == 0 && ScreenParts::IsLive(statRowPrefab))
    {
        // Positions follow from the index. Row 5 is odd, so x is 130, and 5 / 2 gives 2, so y is
        // 48 - 64 = -16. The even rows fill the left column.
        for (int32_t i = 0; i < kStatRows; ++i)
        {
            VexraEngine::GameObject* row = NGUI::NGUITools::AddChild(statGrid->get_gameObject(), statRowPrefab);
            if (!ScreenParts::IsLive(row))
                continue;
            Transform* at = row->get_transform();
            UDStatusLabel(ScreenParts::ChildAt(at, 1), cv::Str(kUDStatNames[i]));
            if (NGUI::UISprite* icon = ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(at, 3)))
                icon->set_spriteName(cv::Str(kUDStatIcons[i]));
            // Two columns 260 apart, four rows 32 apart about the grid's centre.
            at->set_localPosition(Vector3f(i % 2 == 0 ? -130.0f : 130.0f, 48.0f - 32.0f * static_cast<float>(i / 2), 0.0f));
        }
    }
    // Must follow the making of the rows: run earlier, the first refresh would find an empty grid
    // and leave the new rows without values.
    FindStatusLabels();
    // Every statistic from one read of the unit's bonus sources.
    CharacterUnitModel::Statistics stats;
    unit->ComputeStatistics(stats);
    // The texts are written in place and compared with the label's: a row whose text is the same
    // keeps its string, a changed one takes one new string (and the highlight).
    int32_t a = 0, b = 0;
    GaugeValues(stats, a, b);
    // Rows 0 and 1 are the gauges, written as "current / full". Rows 2 to 7 take derived[0] to
    // derived[5], so row 4 shows derived[2]. The order must match the name and icon tables at the
    // top.
    for (int32_t i = 0; i < kStatRows; ++i)
    {
        NGUI::UILabel* value = StatusLabel(i);
        if (value == nullptr)
            continue;
        const bool changed = i < 2 ? ShowStatusNumbers(i, value, i == 0 ? a : b, i == 0 ? stats.statA : stats.statB, true)
                                   : ShowStatusNumbers(i, value, stats.derived[i - 2], 0, false);
        // The colour stays on the row, so while several points are added one by one, the rows
        // changed by earlier taps remain marked along with the latest ones.
        if (highlightChanges && changed)
            value->set_color(kUDChanged);
    }
    const int32_t* growth = stats.paramTotal;
    // Fetched only when an animation is wanted. If no live manager is there, the loop falls back
    // to writing the numbers directly, so the growth stats are still updated.
    GameSceneManager* scenes = animateGrowthStats ? GameSceneManager::GetInstance() : nullptr;
    for (int32_t k = 0; k < 3; ++k)
    {
        NGUI::UILabel* label = StatusLabel(kStatRows + k);
        if (label == nullptr)
            continue;
        if (animateGrowthStats && ScreenParts::IsLive(scenes))
            scenes->StartSequenceCoroutine(label, cv::EmptyString(), nullptr, cv::EmptyString(), cv::EmptyString(),
                                           nullptr, 0.0f, 0.3f, 0.0f, static_cast<float>(growth[k]));
        else
            ShowStatusNumbers(kStatRows + k, label, growth[k], 0, false);
    }
    // The animated refresh leaves the unspent points alone. Its caller, OnGrowthResetDone, has
    // already written them through RefreshGrowthPoints.
    if (!animateGrowthStats)
        if (NGUI::UILabel* points = StatusLabel(kStatRows + 3))
            ShowStatusNumbers(kStatRows + 3, points, unit->get_UnitData()->growthPoints, 0, false);
}

void UnitDetailScreen::RefreshGrowthPoints()
{
    // The badge needs both unspent points and a state code of zero or more; with a negative state
    // it stays hidden even when points are left. A null unit hides it too.
    const bool shown = unit != nullptr && unit->get_UnitData()->growthPoints > 0 && StateCodeOf(unit) >= 0;
    ScreenParts::SetShown(growthBadge, shown);
    if (shown)
        UDStatusLabel(ScreenParts::ChildAt(ScreenParts::ChildAt(growthBadge, 0), 0), cv::DecimalText(unit->get_UnitData()->growthPoints));
}

int32_t UnitDetailScreen::OfferIndex()
{
    cv::List<CharacterUnitModel*>* offers = UnitRosterManager::get_Instance()->GetList(kOfferRoster);
    const int32_t index = offers != nullptr ? offers->IndexOf(unit) : -1;
    // A missing list or an absent unit gives -1, which becomes 0 so that GetPrice is not asked for
    // a negative place.
    return index < 0 ? 0 : index;
}

void UnitDetailScreen::RefreshStatusButtons()
{
    if (unit == nullptr)
        return;
    const int32_t rosterKind = RosterKindOf(unit);
    Transform* lockButton = UDStatusNamed(rootTransform, "LockButton");
    Transform* sideButton = UDStatusNamed(rootTransform, "SideButton");
    // A unit outside the main roster gets none of the owner's controls. The offer panel shows for
    // the offer list alone, so a unit of some other list has neither panel nor buttons here.
    if (rosterKind != kMainRoster)
    {
        ScreenParts::SetShown(offerPanel, rosterKind == kOfferRoster);
        for (Transform* hidden : {captionBar, timerPanel, actionRow, growthBadge, lockButton, sideButton})
            ScreenParts::SetShown(hidden, false);
        if (rosterKind == kOfferRoster)
            UDStatusLabel(UDStatusNamed(UDStatusNamed(offerPanel, "PriceButton"), "Price"),
                          cv::Concat({CV_LIT(kPricePrefix), cv::DecimalText(unit->GetPrice(OfferIndex()))}));
        // This branch returns early, so it has to bring the price button in line with
        // requestInFlight itself.
        RefreshRequestButtons();
        return;
    }
    ScreenParts::SetShown(offerPanel, false);
    for (Transform* shown : {captionBar, sideButton, lockButton})
        ScreenParts::SetShown(shown, true);
    // The sign of the state code picks the layout: zero or more shows the action buttons, a
    // negative one replaces them with the timer panel.
    const int32_t stateCode = StateCodeOf(unit);
    if (stateCode >= 0)
    {
        ScreenParts::SetShown(timerPanel, false);
        ScreenParts::SetShown(actionRow, true);
        const bool leader = stateCode == kLeaderState;
        // Paired by position with the names below. The leader state 2 shows A, D and E; state 0
        // shows B, C, D and F; state 1 shows only D and F. Entries must be moved in both arrays
        // together.
        const bool rules[6] = {leader, stateCode == 0, stateCode == 0, true, leader, !leader};
        static constexpr const char* kNames[6] = {"ActionA", "ActionB", "ActionC", "ActionD", "ActionE", "ActionF"};
        for (int32_t i = 0; i < 6; ++i)
            ScreenParts::SetShown(UDStatusNamed(actionRow, kNames[i]), rules[i]);
    }
    else
    {
        ScreenParts::SetShown(timerPanel, true);
        ScreenParts::SetShown(actionRow, false);
        const bool onTimer = UnitDispatchManager::get_Instance()->IsKeyAway(unit->GetUnitKey());
        UDStatusLabel(timerPanel, Localization::Get(onTimer ? CV_LIT(kTimerBusyKey) : CV_LIT(kTimerIdleKey)));
        ScreenParts::SetShown(ScreenParts::ChildAt(timerPanel, 0), !onTimer);
    }
    // The active buttons in a centred row, 110 apart.
    if (ScreenParts::IsLive(actionRow))
    {
        // Counts the row's children, not the six names, so "ResetButton" takes its place in the
        // row too. The button's own active flag is read, which makes the count work while the row
        // itself is hidden.
        int32_t active = 0;
        for (int32_t i = 0; i < actionRow->get_childCount(); ++i)
            active += actionRow->GetChild(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
        int32_t placed = 0;
        for (int32_t i = 0; i < actionRow->get_childCount(); ++i)
        {
            Transform* button = actionRow->GetChild(i);
            if (!button->get_gameObject()->get_activeSelf())
                continue;
            // With four active buttons the offsets are -1.5, -0.5, 0.5 and 1.5, giving x = -165,
            // -55, 55 and 165. With three they are -110, 0 and 110. Height and depth are kept.
            const float x = (static_cast<float>(placed++) - static_cast<float>(active - 1) * 0.5f) * kActionSpacing;
            button->set_localPosition(Vector3f(x, button->get_localPosition().y, button->get_localPosition().z));
        }
    }
    RefreshRequestButtons();
}

void UnitDetailScreen::RefreshRequestButtons()
{
    // Both pages have a "ResetButton" of their own, and the two are switched together. A button
    // that is not found is skipped.
    for (Transform* at : {ScreenParts::ChildAt(confirmBar, 0), UDStatusNamed(offerPanel, "PriceButton"),
                          UDStatusNamed(actionRow, "ResetButton"), UDStatusNamed(skillPage, "ResetButton")})
        if (NGUI::UIButton* button = ScreenParts::PartOf<NGUI::UIButton>(at))
            button->set_isEnabled(!requestInFlight);
}

// --- growth points ---------------------------------------------------------------------------------------

void UnitDetailScreen::AddGrowthPoint(int32_t stat)
{
    // No point may be added while a request waits: the allocation's points were copied when it was
    // sent, and ClearPending zeroes the pending ones on its answer, so a later point would drop
    // out of the record.
    if (unit == nullptr || RosterKindOf(unit) != kMainRoster || requestInFlight)
        return;
    // The point is taken on the local unit at once, before anything is sent. That is why
    // cancelling and failing both have to revert it.
    const bool spent = stat == 0 ? unit->AllocateToParam1() : stat == 1 ? unit->AllocateToParam2() : unit->AllocateToParam3();
    if (!spent)
    {
        MessageBoxManager::Show(0, Localization::Get(CV_LIT(kNoPointsKey)), nullptr, nullptr, cv::EmptyString(),
                                cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
        return;
    }
    // Called on every tap but acts on the first one alone. The count kept after it is what
    // RevertAllocation needs to give back exactly the points spent since then.
    EnterPendingMode();
    (*pendingPoints)[stat] += 1;
    RefreshStats(true, false);
    RefreshGrowthPoints();
}

void UnitDetailScreen::EnterPendingMode()
{
    if (growthPending)
        return;
    growthPending = true;
    // The panels hidden here are not brought back by ClearPending. RefreshStatusButtons restores
    // the ones that suit the unit's roster and state, so leaving the mode normally takes both
    // calls.
    ScreenParts::SetShown(actionRow, false);
    ScreenParts::SetShown(offerPanel, false);
    ScreenParts::SetShown(confirmBar, true);
    if (StateCodeOf(unit) < 0)
        ScreenParts::SetShown(timerPanel, false);
    ScreenParts::SetShown(captionBar, false);
}

void UnitDetailScreen::ConfirmGrowth()
{
    // A second tap before the answer sends nothing: the first allocation is on its way.
    if (!growthPending || requestInFlight || unit == nullptr)
        return;
    // Set before the send, because the answer handlers clear both fields; setting them afterwards
    // would undo an answer that arrived during the call.
    requestInFlight = true;
    allocationUnit = unit;
    // The values are copied, not the list pointer: ClearPending zeroes the pending points if the
    // player leaves the mode before the answer, and a failure still needs the amounts sent. Both
    // lists must hold three entries.
    for (int32_t k = 0; k < 3; ++k)
        (*allocationPoints)[k] = (*pendingPoints)[k];
    const bool sent = unit->SendAllocation(allocationPoints, cv::Bind<&UnitDetailScreen::OnGrowthConfirmed>(this),
                                           cv::Bind<&UnitDetailScreen::OnGrowthFailed>(this));
    if (!sent)
    {
        // Nothing reached the server: the points go back, as after a failed request.
        requestInFlight = false;
        // Cleared before the cancel below. With the request still marked as waiting,
        // CancelPendingGrowth would take its early branch and leave the points spent.
        allocationUnit = nullptr;
        CancelPendingGrowth();
        return;
    }
    RefreshStatusButtons();
}

void UnitDetailScreen::OnGrowthFailed()
{
    requestInFlight = false;
    CharacterUnitModel* sentFor = allocationUnit;
    allocationUnit = nullptr;
    // The revert goes to the unit the allocation was sent for, which may no longer be the one on
    // screen, and uses the copied amounts.
    if (sentFor != nullptr)
        sentFor->RevertAllocation(allocationPoints);
    // The labels and the pending mode are touched only if the same unit is still shown with its
    // points pending. After a change of unit they belong to someone else.
    if (sentFor == unit && growthPending)
    {
        RefreshStats(false, false);
        RefreshGrowthPoints();
        ClearPending();
    }
    RefreshStatusButtons();
}

void UnitDetailScreen::OnGrowthConfirmed()
{
    requestInFlight = false;
    CharacterUnitModel* sentFor = allocationUnit;
    allocationUnit = nullptr;
    // A unit in play: its battle unit takes the new stats and its panel's growth marker follows;
    // otherwise the unit's effects are rebuilt.
    BattleUnit* inPlay = sentFor != nullptr ? BattleUnitList::get_Instance()->FindByController(sentFor->GetUnitKey()) : nullptr;
    if (inPlay != nullptr)
    {
        inPlay->stats.RecomputeStats();
        inPlay->skills.Refresh();
        if (UIManager* ui = UIManager::GetInstance())
            ui->RefreshGrowthMarker(inPlay);
    }
    else if (sentFor != nullptr)
    {
        sentFor->RefreshEffects();
    }
    // The points were already spent locally, so success needs no change to them: ClearPending
    // merely forgets the record that a revert would have used.
    if (sentFor == unit && unit != nullptr)
    {
        RefreshStats(false, false);
        RefreshStatusBadge();
        ClearPending();
    }
    RefreshStatusButtons();
}

void UnitDetailScreen::CancelPendingGrowth()
{
    if (!growthPending)
        return;
    if (requestInFlight && allocationUnit != nullptr)
    {
        // The allocation is on its way: its answer decides the unit's points (a failure gives them
        // back); the screen only leaves the pending mode.
        ClearPending();
        return;
    }
    // The order matters: the revert reads the pending points, the two refreshes then show the
    // restored numbers, and only after that does ClearPending zero the record.
    if (unit != nullptr)
        unit->RevertAllocation(pendingPoints);
    RefreshStats(false, false);
    RefreshGrowthPoints();
    ClearPending();
    RefreshStatusButtons();
}

// Ends the pending mode on the screen without giving points back. A caller that wants them
// returned must revert first.
void UnitDetailScreen::ClearPending()
{
    growthPending = false;
    for (int32_t k = 0; k < 3; ++k)
        (*pendingPoints)[k] = 0;
    ScreenParts::SetShown(confirmBar, false);
    ScreenParts::SetShown(offerPanel, false);
    // Makes sure the label array exists and fits the grid's present rows before the highlight is
    // taken off them.
    FindStatusLabels();
    for (int32_t i = 0; i < kStatRows; ++i)
        if (NGUI::UILabel* value = StatusLabel(i))
            value->set_color(kUDPlain);
}

// --- purchase and resets -----------------------------------------------------------------------------------

void UnitDetailScreen::SendUnitCommand(int32_t command, void (UnitDetailScreen::*done)(ServerRequest*))
{
    // The unit must not be null, as its key is read below; the callers check it. The flag goes up
    // before the send so that the buttons are already inactive while it runs.
    requestInFlight = true;
    RefreshRequestButtons();
    UnitDetailScreen* self = this;
    auto* answer = RequestListener::FromLambda([self, done](ServerRequest* response) {
        // Lowered before the handler runs, so whatever the handler redraws sees the request as
        // finished. The refresh after it covers handlers that return early.
        self->requestInFlight = false;
        (self->*done)(response);
        self->RefreshRequestButtons();
    });
    RewardManager::get_Instance()->SendUserAction(
        UserValueRecord::Make(command, {cv::DecimalText(unit->GetUnitKey())}), answer,
        cv::Bind<&UnitDetailScreen::OnRequestFailed>(this), 1);
}

// Purchase and resets change the unit only in their answer handlers, so a failure has nothing to
// undo and just frees the buttons.
void UnitDetailScreen::OnRequestFailed(ServerRequest*)
{
    requestInFlight = false;
    RefreshRequestButtons();
}

void UnitDetailScreen::OnHireClicked()
{
    if (unit == nullptr || requestInFlight)
        return;
    // The price is fixed when the question is asked, so ConfirmHire tests the same amount the
    // player was shown, even if the offer list changes in between.
    pendingCost = unit->GetPrice(OfferIndex());
    MessageBoxManager::Show(2, Localization::Get(CV_LIT(kHireQuestionKey)), cv::Bind<&UnitDetailScreen::ConfirmHire>(this),
                            nullptr, CV_LIT(kPricePrefix), cv::DecimalText(pendingCost), cv::EmptyString(),
                            cv::EmptyString());
}

void UnitDetailScreen::ConfirmHire()
{
    // Tested again because the message box is answered later, when the unit or the request state
    // may differ from what they were at the question.
    if (unit == nullptr || requestInFlight)
        return;
    // The cost is passed as a negative change: a price of 300 is tested as -300. The resets do the
    // same but with 2 as the first argument.
    if (!RewardManager::get_Instance()->CanApply(1, cv::EmptyString(), -pendingCost, 1))
        return;
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // With a full roster the purchase is not sent. The player is handed to the roster's expansion
    // question and has to press the price button again afterwards.
    if (roster->IsFull())
    {
        roster->ConfirmCapacityExpansion();
        return;
    }
    SendUnitCommand(kHireCommand, &UnitDetailScreen::OnHireDone);
}

void UnitDetailScreen::OnHireDone(ServerRequest* response)
{
    if (unit == nullptr)
        return;
    UnitRosterManager::get_Instance()->ChangeCategory(unit, kMainRoster, true);
    // The hired character's records: its bond points and stage value only rise.
    if (UnitHireResult* result = UDHireResult(response))
    {
        CharacterBondManager* records = CharacterBondManager::get_Instance();
        records->SetBondPoints(unit->GetMasterId(), result->bondPoints);
        records->RaiseStageValue(unit->GetMasterId(), result->stageValue);
    }
    // The unit's offer entry counts the sale, and the field's service lists are written back.
    FieldServiceData* services = FieldServiceData::get_Instance();
    UnitOfferBlock* offers = services->GetUnitOfferBlock();
    // Both a missing block and a unit that is not in it give -1, and then nothing is counted or
    // saved.
    const int32_t offer = offers != nullptr ? offers->IndexOfUnit(unit->GetUnitKey()) : -1;
    if (offer >= 0)
    {
        offers->offers->get_Item(offer)->soldCount += 1;
        services->Save();
    }
    PopupManager* popups = PopupManager::GetInstance();
    popups->ShowPopup18(cv::BoxValue<int32_t>(0), cv::BoxValue<int32_t>(0), nullptr);
    // The tagged object may be absent, in which case the message is skipped. DontRequireReceiver
    // keeps an object without a handler for it from being an error.
    if (VexraEngine::GameObject* hub = ScreenParts::FindTagged(CV_LIT(kHubSceneTag)))
        hub->SendMessage(CV_LIT(kHiredMessage), cv::DecimalText(unit->GetUnitKey()).Get(),
                         static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
    // Closing comes last, since the steps above still read the shown unit.
    popups->ClosePopup(kPopupId, false);
}

void UnitDetailScreen::OnResetClicked()
{
    if (unit == nullptr || requestInFlight)
        return;
    if (unit->GetLevel() < 2)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kResetLevelKey));
        return;
    }
    // The equipment tab has nothing to reset. From here on the open tab alone decides the
    // parameter, the question and the command.
    if (currentTab != kStatusTab && currentTab != kSkillTab)
        return;
    const bool growth = currentTab == kStatusTab;
    ModelTable* parameters = ModelTable::get_Instance();
    const cv::Str key = growth ? CV_LIT(kGrowthResetParameter) : CV_LIT(kSkillResetParameter);
    // Without a cost parameter no question is asked, so a reset cannot start with an unknown
    // price.
    if (!parameters->Contains(key))
        return;
    const float cost = parameters->GetFloat(key, 0.0f);
    // Converting a float outside the integer range is undefined, so the range is tested first. A
    // cost of 12.7 becomes 12; a NaN, an infinity or a magnitude of 2.0e9 and above becomes the
    // largest integer, which can still be negated for CanApply.
    pendingCost = std::isfinite(cost) && std::fabs(cost) < 2.0e9f ? static_cast<int32_t>(cost) : INT32_MAX;
    MessageBoxManager::Show(2, Localization::Get(growth ? CV_LIT(kGrowthResetQuestionKey) : CV_LIT(kSkillResetQuestionKey)),
                            growth ? cv::Bind<&UnitDetailScreen::ConfirmGrowthReset>(this)
                                   : cv::Bind<&UnitDetailScreen::ConfirmSkillReset>(this),
                            nullptr, CV_LIT(kResetCostText), cv::DecimalText(pendingCost), cv::EmptyString(),
                            cv::EmptyString());
}

void UnitDetailScreen::ConfirmGrowthReset()
{
    if (unit == nullptr || requestInFlight || !RewardManager::get_Instance()->CanApply(2, cv::EmptyString(), -pendingCost, 1))
        return;
    SendUnitCommand(kGrowthResetCommand, &UnitDetailScreen::OnGrowthResetDone);
}

void UnitDetailScreen::ConfirmSkillReset()
{
    if (unit == nullptr || requestInFlight || !RewardManager::get_Instance()->CanApply(2, cv::EmptyString(), -pendingCost, 1))
        return;
    SendUnitCommand(kSkillResetCommand, &UnitDetailScreen::OnSkillResetDone);
}

void UnitDetailScreen::OnGrowthResetDone(ServerRequest* response)
{
    int32_t points = 0;
    if (unit == nullptr || !UDAnswerNumber(response, "growth reset", points))
        return;
    UserUnitData* data = unit->get_UnitData();
    // The answer's number replaces the unspent points instead of adding to them, and the three
    // allocations go to zero with it, before the refreshes below read either.
    data->growthPoints = points;
    data->allocated1 = data->allocated2 = data->allocated3 = 0;
    ShowTab(kStatusTab);
    RefreshGrowthPoints();
    RefreshStatusBadge();
    unit->RefreshEffects();
    // Run last, after the effects are rebuilt, with the growth stats animated and no row
    // highlighted.
    RefreshStats(false, true);
    MessageBoxManager::ShowMessageKey(CV_LIT(kGrowthResetDoneKey));
}

void UnitDetailScreen::OnSkillResetDone(ServerRequest* response)
{
    int32_t points = 0;
    if (unit == nullptr || !UDAnswerNumber(response, "skill reset", points))
        return;
    // The unit is changed before ShowTab, so the skills tab is drawn from the new points and
    // levels.
    unit->SetSkillPointsAndResetLevels(points);
    ShowTab(kSkillTab);
    // The unit's own effects and the party's passive skills afresh.
    unit->RefreshEffects();
    RefreshSkillBadge();
    MessageBoxManager::ShowMessageKey(CV_LIT(kSkillResetDoneKey));
}
}  // namespace Game
