/*
 * Runs the area select list: it fills a small set of reused rows, centres one of them and takes a
 * tap on the centred row through the checks to the scene change. Awake builds the rows and binds
 * the callbacks; OnEnable starts FillRoutine, which shows the rows and centres one over successive
 * frames. OnCenter records the centred row and its area number, and the entry from OnClickItem to
 * EnterArea works on that number and the current mode. Online, StartArea sends a request and
 * OnStarted enters once its answer has started a run; offline the run starts at once.
 */
#include "Game/UI/Screens/Misc/AreaSelectScreen.h"

#include <algorithm>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/IdKind.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Stages/StageDraws.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Stages/AreaRunManager.h"
#include "Game/Player/Stores/AreaRewardProgress.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/UI/Hub/HubSceneParts.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Misc/AreaEnterRun.h"
#include "Game/UI/Screens/Misc/TitleResumeRun.h"
#include "Game/UI/Screens/Misc/AreaSelectRules.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Scanned.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/SpringPanel.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UICenterOnChild.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITweener.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace
{
// These two colours tint the row's name; the icon is greyed separately through SetGreyed.
const ColorRGBAf kAreaLockedColour(0.5f, 0.5f, 0.5f, 1.0f);
const ColorRGBAf kAreaOpenColour(1.0f, 1.0f, 1.0f, 1.0f);

// The session is asked afresh at each use, so the screen can open online and still find itself
// offline at a tap.
bool Online() { return ServerSession::get_Instance()->IsReady(); }

VexraEngine::Transform* AreaRowPart(VexraEngine::Transform* row, const char16_t* name)
{
    return ScreenParts::IsLive(row) ? UIManager::FindNamed(row, name) : nullptr;
}

// Lets the fill methods pass a lookup's result straight in: a label that is not there is skipped.
void SetAreaText(NGUI::UILabel* label, cv::Str text)
{
    if (ScreenParts::IsLive(label))
        label->set_text(text);
}

// A part that is switched on below a hidden parent counts as hidden. OnClickItem reads the rows'
// marks through this, so what the fill methods showed decides what a tap does.
bool ActiveInHierarchy(VexraEngine::Transform* part)
{
    return ScreenParts::IsLive(part) && part->get_gameObject()->get_activeInHierarchy();
}

// The current party's members in slot order (the first slots as many as are filled; empty ones
// skipped).
cv::ScannedVector<CharacterUnitModel*> AreaPartyUnits()
{
    cv::ScannedVector<CharacterUnitModel*> units;
    UnitParty* party = UnitRosterManager::get_Instance()->GetCurrentParty();
    if (party == nullptr)
        return units;
    const int32_t filled = party->FilledSlotCount();
    for (int32_t slot = 0; slot < filled; ++slot)
        if (CharacterUnitModel* unit = party->GetMemberAt(slot))
            units.push_back(unit);
    return units;
}

// The character row of an asset key (null for none or the empty key).
CharacterRecord* CharacterOfAssetKey(cv::Str key)
{
    // An empty key is turned away before the search, since it would otherwise match a row whose
    // own asset key is empty.
    if (cv::Str::IsNullOrEmpty(key))
        return nullptr;
    return MasterDataRegistry::get_Instance()->get_CharacterTable()->Find(
        [key](CharacterRecord* row) { return row != nullptr && row->assetKey == key; });
}

// The main areas the player's progress records count a clear of: the start-up's area list (1211)
// and the clears the goal's results (1309) add to it.
int32_t ClearedAreas()
{
    // This counts cleared areas, not the furthest one: with areas 1 and 3 cleared the result is 2.
    // An area with several records still counts once.
    AreaRewardProgress* progress = AreaRewardProgress::get_Instance();
    int32_t cleared = 0;
    for (AreaRecord* area : *MasterDataRegistry::get_Instance()->get_AreaTable()->GetAll())
        if (area != nullptr && area->areaKind == AreaSelectRules::kMainKind && progress->GetRecordCount(area->id) > 0)
            ++cleared;
    return cleared;
}
}  // namespace

// Main and special areas share one table and differ by number (3 against 1003), so this lookup
// serves both modes. The result is null when no row has the number.
AreaRecord* AreaSelectScreen::FindArea(int32_t number)
{
    return MasterDataRegistry::get_Instance()->get_AreaTable()->Find(
        [number](AreaRecord* area) { return area != nullptr && area->areaNumber == number; });
}

// The conditions run left to right, so the row is known to exist before its id is read and the map
// choices are asked for last. A false result makes CheckParty skip its level, own character and
// size rules, and makes StartArea report the stage as one the tables cannot build.
bool AreaSelectScreen::IsStagePlayable(StageRecord* stage)
{
    return stage != nullptr && IdKind::Classify(stage->id) == IdKind::kStage && FindArea(stage->areaNumber) != nullptr &&
           StageDraws::MapChoices(stage)->get_Count() > 0;
}

// Null means that no stage belongs to the area: OnClickItem still runs its checks with it, while
// StartArea and EnterArea stop there.
StageRecord* AreaSelectScreen::FindStageOfArea(int32_t number)
{
    return MasterDataRegistry::get_Instance()->get_StageTable()->Find(
        [number](StageRecord* stage) { return stage != nullptr && stage->areaNumber == number; });
}

void AreaSelectScreen::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    int32_t shownMode = 0, index = 0;
    // Both numbers are read into locals first, so a call with another name or an unreadable
    // argument leaves the mode and the index as they were.
    if (call == cv::Str(CV_LIT(kSetupCall)) && ScreenParts::ArgNumber(args, 0, shownMode) &&
        ScreenParts::ArgNumber(args, 1, index))
        Setup(shownMode, index);
}

void AreaSelectScreen::Setup(int32_t shownMode, int32_t index)
{
    // -1 is the mark for "no index asked for", so a call with it changes nothing, not even the
    // mode.
    if (index == -1)
        return;
    // Nothing is redrawn here. The next FillRoutine reads the mode when it starts and takes the
    // index after its first wait, and OnEnable may still put the mode back to the special areas.
    pendingIndex = index;
    mode = shownMode;
}

void AreaSelectScreen::Awake()
{
    VexraEngine::Transform* root = get_transform();
    scrollView = ScreenParts::PartAt<NGUI::UIScrollView>(root, {0});
    wrapContent = ScreenParts::PartAt<NGUI::UIWrapContent>(root, {0, 0});
    badgeRoot = UIManager::FindNamed(root, kBadgeName);
    // The scene parts found above stay set even when the method ends here; the methods that need
    // the wrap content ask for it again.
    if (!ScreenParts::IsLive(wrapContent))
        return;
    if (ScreenParts::IsLive(itemPrefab))
        for (int32_t i = 0; i < AreaSelectRules::kListRows; ++i)
        {
            VexraEngine::GameObject* row = NGUI::NGUITools::AddChild(wrapContent->get_gameObject(), itemPrefab);
            // The rows share one handler, which learns from UIButton::current which of them was
            // tapped.
            if (auto* button = row->GetComponent<NGUI::UIButton>(); ScreenParts::IsLive(button))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&AreaSelectScreen::OnClickItem>(this));
        }
    // This has to follow the loop, because the rows to be collected are the ones it has just
    // added.
    wrapContent->CollectActiveChildren();
    wrapContent->onInitializeItem = cv::Bind<&AreaSelectScreen::OnInitializeItem>(this);
    if (auto* centre = wrapContent->GetComponent<NGUI::UICenterOnChild>(); ScreenParts::IsLive(centre))
    {
        NGUI::UICenterOnChild::Centered* handler = cv::Bind<&AreaSelectScreen::OnCenter>(this);
        // Combine adds the handler to those already bound to onCenter; a plain assignment would
        // drop them.
        centre->onCenter = NGUI::UICenterOnChild::Centered::Combine(centre->onCenter, handler);
    }
}

void AreaSelectScreen::OnEnable()
{
    // Without a ready session the screen opens on the story's areas. A session that does not hold
    // the player's own progress yet (a new player's, whose play is guided) counts as not ready, as
    // for the guided-play rule: the new player's first entry is the story's first area.
    if (!Online() || !SceneObjectController::SessionHoldsProgress())
        mode = AreaSelectRules::kSpecialMode;
    // Rows already on screen show fresh data.
    if (ScreenParts::IsLive(wrapContent))
    {
        VexraEngine::Transform* rows = wrapContent->get_transform();
        for (int32_t i = 0; i < rows->get_childCount(); ++i)
        {
            VexraEngine::Transform* row = rows->GetChild(i);
            // The rows move about as the list scrolls, so a row's position, not its place among
            // the children, tells which list entry it shows. Children without an IntTag are not
            // area rows and are passed over.
            if (ScreenParts::PartOf<IntTag>(row) != nullptr)
                wrapContent->UpdateItemAt(wrapContent->ListIndexOf(row->get_localPosition()));
        }
    }
    // The fill is a coroutine because the centring has to wait until a frame after the rows are
    // shown.
    StartCoroutine(FillRoutine(this));
}

// The texts depend on the mode alone, so they have to be set again after it changes; FillRoutine
// does this before it shows the rows.
void AreaSelectScreen::ShowTexts()
{
    const bool main = mode == AreaSelectRules::kMainMode;
    VexraEngine::Transform* root = get_transform();
    SetAreaText(ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(root, kTitleName)),
                Localization::Get((main ? cv::Str(CV_LIT(kMainTitleKey)) : cv::Str(CV_LIT(kSpecialTitleKey)))));
    SetAreaText(ScreenParts::PartAt<NGUI::UILabel>(headerRoot, {0}),
                Localization::Get((main ? cv::Str(CV_LIT(kMainSwitchKey)) : cv::Str(CV_LIT(kSpecialSwitchKey)))));
    if (auto* sprite = ScreenParts::PartAt<NGUI::UISprite>(headerRoot, {1}))
        sprite->set_spriteName((main ? cv::Str(CV_LIT(kSwitchSpriteMain)) : cv::Str(CV_LIT(kSwitchSpriteSpecial))));
    ScreenParts::SetShown(badgeRoot, main);
}

// Gives the list's length and the row to open on when nothing else asks for one. In a main list of
// 20 rows with 3 areas cleared, a stored last area of 3 gives index 2, and no stored area gives
// index 3.
void AreaSelectScreen::OpeningOf(int32_t& count, int32_t& index) const
{
    cv::List<AreaRecord*>* all = MasterDataRegistry::get_Instance()->get_AreaTable()->GetAll();
    const int32_t kind = mode == AreaSelectRules::kMainMode ? AreaSelectRules::kMainKind : AreaSelectRules::kSpecialKind;
    int32_t rows = 0;
    for (AreaRecord* area : *all)
        rows += area != nullptr && area->areaKind == kind ? 1 : 0;
    if (mode == AreaSelectRules::kMainMode)
    {
        count = rows;
        index = AreaSelectRules::MainOpeningIndex(
            rows, ClearedAreas(), VexraEngine::PlayerPrefs::GetInt(cv::Str(CV_LIT(AreaSelectRules::kLastAreaKey)), 0));
        return;
    }
    // A profile count of 1 is passed, so the one-row case does not arise here. With 15 rows,
    // progress 2 opens on index 2 and progress 20 on index 14.
    const AreaSelectRules::Opening opening =
        AreaSelectRules::SpecialOpening(1, rows, SceneObjectController::get_Instance()->GetProgressIndex());
    count = opening.count;
    index = opening.index;
}

cv::Coroutine AreaSelectScreen::FillRoutine(AreaSelectScreen* screen)
{
    // The screen can be destroyed while the coroutine waits, so it is held through a Ref and asked
    // for again after each wait.
    cv::Ref<AreaSelectScreen> self(screen);
    self->ShowTexts();
    int32_t count = 0, index = 0;
    self->OpeningOf(count, index);
    if (ScreenParts::IsLive(self->wrapContent))
        self->wrapContent->ShowFirstItems(count);
    co_yield nullptr;
    if (self.IsNull())
        co_return;
    // An empty list gives 0, so the clamp below still has valid bounds.
    const int32_t last = std::max(count - 1, 0);
    // The row centred last, when it is of this mode's list: showing the rows put the view back at
    // its start, so a re-activated screen is centred on it again.
    const int32_t left = self->centeredNumber - AreaSelectRules::AreaNumber(self->mode, 0);
    // An index asked for through Setup comes first, then the opening index on a first fill or
    // after a mode switch, then the row left last. In the special list a centred 1003 gives 1003 -
    // 1001 = 2; in the main list the same number gives 1002, which is outside, and nothing is
    // centred.
    if (self->pendingIndex != -1)
        self->CenterOnIndex(std::clamp(self->pendingIndex, 0, last));
    else if (!self->centeredOnce)
        self->CenterOnIndex(index);
    else if (left >= 0 && left <= last)
        self->CenterOnIndex(left);
    // The request is used up here; otherwise the next time the screen is enabled it would jump to
    // the same row again.
    self->pendingIndex = -1;
    self->centeredOnce = true;
    co_yield nullptr;
    if (self.IsNull() || !ScreenParts::IsLive(self->wrapContent))
        co_return;
    // Recenter picks the child nearest the middle of the view and reports it through onCenter.
    // That call reaches OnCenter, which sets the centred row and number that the taps depend on.
    if (auto* centre = self->wrapContent->GetComponent<NGUI::UICenterOnChild>(); ScreenParts::IsLive(centre))
        centre->Recenter();
}

// Moves the view so that the row of a list index sits in the middle. The view shifts left by the
// index times the item size: with an item size of 200, index 3 puts it at x = -600. Callers pass
// an index already limited to the list.
void AreaSelectScreen::CenterOnIndex(int32_t index)
{
    if (!ScreenParts::IsLive(wrapContent) || !ScreenParts::IsLive(scrollView))
        return;
    wrapContent->RepositionChildren(false, index);
    VexraEngine::Transform* view = scrollView->get_transform();
    const Vector3f target(static_cast<float>(-(index * wrapContent->itemSize)), view->get_localPosition().y, 0.0f);
    // MoveRelative takes an offset, hence the difference, while the spring below is given the
    // target position itself.
    scrollView->MoveRelative(target - view->get_localPosition());
    NGUI::SpringPanel::Begin(scrollView->get_gameObject(), target, kSpringStrength);
}

void AreaSelectScreen::OnCenter(VexraEngine::GameObject* row)
{
    if (!ScreenParts::IsLive(row) || !ScreenParts::IsLive(wrapContent))
        return;
    centeredItem = row->get_transform();
    // A row without a tag gives 0, which belongs to no area, as main numbers start at 1 and
    // special ones at 1001.
    centeredNumber = IntTag::ValueOn(centeredItem, 0);
    VexraEngine::Transform* rows = wrapContent->get_transform();
    for (int32_t i = 0; i < rows->get_childCount(); ++i)
    {
        VexraEngine::Transform* child = rows->GetChild(i);
        // The loop goes over the other rows too, so that the row centred before plays its tween
        // backwards and loses its centred part.
        const bool centred = child == centeredItem;
        if (auto* tween = ScreenParts::PartOf<NGUI::UITweener>(child))
            tween->Play(centred);
        ScreenParts::SetShown(ScreenParts::ChildAt(child, {0, 0}), centred);
    }
}

// Called by the wrap content when a row takes a new list entry. The real index decides the
// content; the middle argument is not used. Both marks are hidden first because a reused row still
// carries those of the entry it showed before.
void AreaSelectScreen::OnInitializeItem(VexraEngine::GameObject* row, int32_t, int32_t realIndex)
{
    if (!ScreenParts::IsLive(row))
        return;
    VexraEngine::Transform* at = row->get_transform();
    ScreenParts::SetShown(AreaRowPart(at, kLockName), false);
    ScreenParts::SetShown(AreaRowPart(at, kClearName), false);
    if (mode == AreaSelectRules::kMainMode)
        FillMainRow(at, realIndex);
    else
        FillSpecialRow(at, realIndex);
}

void AreaSelectScreen::FillMainRow(VexraEngine::Transform* row, int32_t r)
{
    const int32_t number = AreaSelectRules::AreaNumber(AreaSelectRules::kMainMode, r);
    row->get_gameObject()->set_name(cv::DecimalText(r));
    AreaRecord* area = FindArea(number);
    if (area == nullptr)
        return;
    auto* icon = ScreenParts::PartAt<NGUI::UISprite>(row, {0});
    auto* name = ScreenParts::PartOf<NGUI::UILabel>(AreaRowPart(row, kNameName));
    if (icon != nullptr)
        icon->set_spriteName(cv::ConcatParts({CV_LIT(kMainIconPrefix), cv::DecimalText(area->subNumber)}));
    SetAreaText(name, Localization::Get(cv::ConcatParts({CV_LIT(kNamePrefix), cv::DecimalText(area->subNumber)})));
    // With 3 areas cleared, rows 0 to 3 are open and row 4 is the first locked one.
    const bool locked = AreaSelectRules::IsMainRowLocked(r, ClearedAreas());
    if (icon != nullptr)
        icon->SetGreyed(locked);
    if (name != nullptr)
        name->set_color(locked ? kAreaLockedColour : kAreaOpenColour);
    ScreenParts::SetShown(AreaRowPart(row, kLockName), locked);
    VexraEngine::Transform* holder = AreaRowPart(row, kRequirementName);
    // A locked row does not show the level holder, so a tap on it is answered by the lock message
    // alone.
    const bool belowLevel = !locked && UnitRosterManager::get_Instance()->GetLeaderLevel() < area->requiredLevel;
    if (belowLevel)
    {
        requiredLevel = area->requiredLevel;
        SetAreaText(ScreenParts::PartAt<NGUI::UILabel>(holder, {0}),
                    Localization::Format(CV_LIT(kRequirementKey), area->requiredLevel));
    }
    ScreenParts::SetShown(holder, belowLevel);
    SetAreaText(ScreenParts::PartOf<NGUI::UILabel>(AreaRowPart(row, kInfoName)),
                cv::ConcatParts({Localization::Get(CV_LIT(kGroupCaptionKey)), CV_LIT(kInfoSeparator),
                                 Localization::Get(area->groupNameKey)}));
    // OnCenter reads the area number back from this tag, so it has to match the area whose texts
    // the row shows.
    if (auto* tag = ScreenParts::PartOf<IntTag>(row))
        tag->set_Value(number);
    VexraEngine::Transform* cost = AreaRowPart(row, kCostName);
    // The special rows hide this part, and the same row objects serve both modes, so it has to be
    // shown again here.
    ScreenParts::SetShown(cost, true);
    if (ScreenParts::IsLive(cost))
        SetAreaText(cost->GetComponentInChildren<NGUI::UILabel>(), cv::DecimalText(area->awardCount));
}

void AreaSelectScreen::FillSpecialRow(VexraEngine::Transform* row, int32_t r)
{
    const int32_t number = AreaSelectRules::AreaNumber(AreaSelectRules::kSpecialMode, r);
    row->get_gameObject()->set_name(cv::DecimalText(r));
    AreaRecord* area = FindArea(number);
    if (area == nullptr)
    {
        // A list entry without an area row is hidden whole rather than left with the content of
        // the entry before it.
        row->get_gameObject()->SetActive(false);
        return;
    }
    // The row may have been switched off for an entry without an area, so a found area switches it
    // on again.
    row->get_gameObject()->SetActive(true);
    auto* icon = ScreenParts::PartAt<NGUI::UISprite>(row, {0});
    auto* name = ScreenParts::PartOf<NGUI::UILabel>(AreaRowPart(row, kNameName));
    SetAreaText(name, Localization::Get(cv::ConcatParts({CV_LIT(kNamePrefix), cv::DecimalText(area->subNumber)})));
    const int32_t progress = SceneObjectController::get_Instance()->GetProgressIndex();
    VexraEngine::Transform* holder = AreaRowPart(row, kRequirementName);
    // Progress 0 opens row 0 alone and progress 1 opens rows 0 and 1. Row 2 stays locked even at
    // progress 5.
    const bool locked = AreaSelectRules::IsSpecialRowLocked(r, progress);
    if (locked)
    {
        if (icon != nullptr)
            icon->set_spriteName(CV_LIT(kLockedIcon));
        // The holder may still be showing from the entry this row had before, and the locked
        // branch does not reach the call that sets it below.
        ScreenParts::SetShown(holder, false);
    }
    else
    {
        if (icon != nullptr)
            icon->set_spriteName(cv::ConcatParts({CV_LIT(kSpecialIconPrefix), cv::DecimalText(r)}));
        const int32_t leaderLevel = UnitRosterManager::get_Instance()->GetLeaderLevel();
        // At progress 1, row 0 counts as cleared and its holder stays hidden. Row 1 shows the
        // required level while the leader is below it, and the party limit from that level on.
        const AreaSelectRules::Holder shown = AreaSelectRules::SpecialRowHolder(r, progress, leaderLevel, area->requiredLevel);
        auto* text = ScreenParts::PartAt<NGUI::UILabel>(holder, {0});
        if (shown == AreaSelectRules::Holder::LevelRequirement)
        {
            requiredLevel = area->requiredLevel;
            SetAreaText(text, Localization::Format(CV_LIT(kRequirementKey), area->requiredLevel));
        }
        else if (shown == AreaSelectRules::Holder::PartyLimit)
            SetAreaText(text, Localization::Format(CV_LIT(kPartyLimitKey), area->partySizeLimit));
        ScreenParts::SetShown(holder, shown != AreaSelectRules::Holder::Hidden);
        // Locked rows need no such call, as OnInitializeItem has already hidden the mark.
        ScreenParts::SetShown(AreaRowPart(row, kClearName), r < progress);
    }
    if (icon != nullptr)
        icon->SetGreyed(locked);
    if (name != nullptr)
        name->set_color(locked ? kAreaLockedColour : kAreaOpenColour);
    ScreenParts::SetShown(AreaRowPart(row, kLockName), locked);
    // The text shows the place in the list, so area 1003 appears as 3.
    SetAreaText(ScreenParts::PartOf<NGUI::UILabel>(AreaRowPart(row, kInfoName)), Localization::Format(CV_LIT(kNumberKey), r + 1));
    if (auto* tag = ScreenParts::PartOf<IntTag>(row))
        tag->set_Value(number);
    ScreenParts::SetShown(AreaRowPart(row, kCostName), false);
}

void AreaSelectScreen::OnClickSwitchMode()
{
    if (!Online())
    {
        // Offline the screen may still be in the main mode from an earlier session, so the mode is
        // set back as well as the message shown.
        mode = AreaSelectRules::kSpecialMode;
        MessageBoxManager::ShowMessageKey(CV_LIT(kOfflineKey));
        return;
    }
    mode = AreaSelectRules::SwitchedMode(mode, true);
    // Makes FillRoutine use the new list's opening index. Left set, the old number would be taken
    // for a row to return to: main area 3 gives 3 - 1001 = -998 in the special list, and nothing
    // would be centred.
    centeredOnce = false;
    StartCoroutine(FillRoutine(this));
}

void AreaSelectScreen::OnClickOpen29()
{
    if (mode == AreaSelectRules::kMainMode)
        PopupManager::GetInstance()->ShowPopup29();
}

void AreaSelectScreen::ShowLevelMessage()
{
    MessageBoxManager::Show(3, Localization::Format(CV_LIT(kLevelMessageKey), requiredLevel), nullptr, nullptr,
                            cv::EmptyString(), Localization::Get(CV_LIT(kLevelCaptionKey)), cv::EmptyString(),
                            cv::EmptyString());
}

// Entering takes two taps: one centres a row, the next one on the centred row goes on. The marks
// the row shows are checked first, then the party rules, then a play still open. A refusal shows
// its message and ends the tap.
void AreaSelectScreen::OnClickItem()
{
    // NGUI sets this while the click callbacks run, so it has to be read here and not in anything
    // started from here.
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!ScreenParts::IsLive(button) || !ScreenParts::IsLive(wrapContent))
        return;
    VexraEngine::Transform* row = button->get_transform();
    // centeredItem is set by OnCenter and not by the tap, so a second tap counts once the centring
    // has been reported.
    if (row != centeredItem)
    {
        if (auto* centre = wrapContent->GetComponent<NGUI::UICenterOnChild>(); ScreenParts::IsLive(centre))
            centre->CenterOn(row);
        return;
    }
    if (mode == AreaSelectRules::kMainMode)
    {
        if (ActiveInHierarchy(AreaRowPart(row, kLockName)))
        {
            MessageBoxManager::ShowMessageKey(CV_LIT(kLockedKey));
            return;
        }
        if (ActiveInHierarchy(AreaRowPart(row, kRequirementName)))
        {
            ShowLevelMessage();
            return;
        }
    }
    else if (mode == AreaSelectRules::kSpecialMode)
    {
        if (ActiveInHierarchy(AreaRowPart(row, kLockName)))
        {
            // Two kinds of locked row have their own message; the area number in the row's tag
            // tells them apart.
            if (IntTag::ValueOn(row, 0) >= kNotYetFrom)
                MessageBoxManager::Show(1, Localization::Get(CV_LIT(kNotYetKey)), nullptr, nullptr, cv::EmptyString(),
                                        cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
            else
                MessageBoxManager::ShowMessageKey(CV_LIT(kLockedKey));
            return;
        }
        // A special area already cleared cannot be entered again, whereas the main list has no
        // such check.
        if (ActiveInHierarchy(AreaRowPart(row, kClearName)))
        {
            MessageBoxManager::ShowMessageKey(CV_LIT(kClearedKey));
            return;
        }
    }
    StageRecord* stage = FindStageOfArea(centeredNumber);
    AreaRecord* area = FindArea(centeredNumber);
    std::vector<int32_t> states;
    // The states are the values ScanParty compares: 2 marks the own character, and a negative one
    // standing before it breaks the party order.
    for (CharacterUnitModel* unit : AreaPartyUnits())
        states.push_back(unit->GetState());
    AreaSelectRules::PartyCheck check{IsStagePlayable(stage), Online(),
                                      UnitRosterManager::get_Instance()->GetLeaderLevel(),
                                      area != nullptr ? area->requiredLevel : 0,
                                      area != nullptr ? area->partySizeLimit : -1};
    switch (AreaSelectRules::CheckParty(check, states))
    {
    case AreaSelectRules::Refusal::LevelRequirement:
        // ShowLevelMessage reads the level from the member, so the centred area's level is stored
        // there first.
        requiredLevel = check.requiredLevel;
        ShowLevelMessage();
        return;
    case AreaSelectRules::Refusal::OwnCharacterMissing:
        MessageBoxManager::ShowMessageKey(CV_LIT(kOwnCharacterKey));
        return;
    case AreaSelectRules::Refusal::PartyLimit:
        MessageBoxManager::ShowMessageKey(CV_LIT(kPartyLimitMessageKey));
        return;
    case AreaSelectRules::Refusal::PartyOrder:
        // The box's action opens popup 23 and the tap ends here. The party is not put in order
        // automatically, and the area has to be tapped again.
        MessageBoxManager::Show(2, Localization::Get(CV_LIT(kPartyOrderKey)), cv::Bind<&AreaSelectScreen::OpenPopup23>(this),
                                nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
        return;
    case AreaSelectRules::Refusal::None:
        break;
    }
    // The special areas start without the question about an open play and without the party
    // confirmation.
    if (mode != AreaSelectRules::kMainMode)
    {
        StartArea();
        return;
    }
    // A play still open (a current record below the limit) is asked about before the party.
    DataRecordSet* records = DataRecordSet::get_Instance();
    if (records->GetCurrent() != nullptr && !records->CheckFirstValueLimit())
    {
        // The entry goes on from the box's action, and the return below keeps the confirmation
        // from opening at the same time.
        MessageBoxManager::Show(2, Localization::Get(CV_LIT(kPendingPlayKey)),
                                cv::Bind<&AreaSelectScreen::ConfirmParty>(this), nullptr, cv::EmptyString(),
                                cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
        return;
    }
    ConfirmParty();
}

void AreaSelectScreen::ConfirmParty()
{
    // The party is counted afresh, as this may run from a message box some time after the tap.
    // Three members lead to popup 36, four or more to popup 70; StartArea is the action in both
    // cases.
    const int32_t count = static_cast<int32_t>(AreaPartyUnits().size());
    auto* start = cv::Bind<&AreaSelectScreen::StartArea>(this);
    if (AreaSelectRules::ConfirmPopup(count) == AreaSelectRules::kLargePartyConfirmPopup)
        PopupManager::GetInstance()->ShowPopup70(Localization::Get(CV_LIT(kPartyConfirmKey)).Get(), start);
    else
        PopupManager::GetInstance()->ShowPopup36(start);
}

void AreaSelectScreen::StartArea()
{
    StageRecord* stage = FindStageOfArea(centeredNumber);
    if (stage == nullptr)
        return;
    const bool playable = IsStagePlayable(stage);
    if (!playable)
    {
        // The tables cannot build this stage: the server's data is asked for again (a reconnect,
        // whose session refreshes the player's data) and the play starts served.
        GameLog::Error(cv::Format(CV_LIT(u"Area select: stage {0} of area {1} cannot be built from the tables; its data is asked again"),
                                  stage->id, centeredNumber));
        // This marks the reconnect as wanted and does not stop the start, which goes on below as
        // for any other stage.
        if (Online())
            ServerRequestManager::GetInstance()->SetReconnectPending(true);
    }
    UserProfile::get_Instance()->SetStateCode(StartState(playable, SceneObjectController::IsGuidedPlay()), true);
    if (!Online())
    {
        // Offline there is no answer to wait for, so the run is started and the area entered
        // within the same call.
        AreaRunManager::get_Instance()->StartAt(centeredNumber, 1, true);
        EnterArea();
        return;
    }
    // One start request is out at a time, so a repeated tap sends nothing. Both answer handlers
    // clear the flag, which makes a new try possible after a failure.
    if (startPending)
        return;
    VexraEngine::PlayerPrefs::SetInt(cv::Str(CV_LIT(kStartCountKeyA)), 0);
    VexraEngine::PlayerPrefs::SetInt(cv::Str(CV_LIT(kStartCountKeyB)), 0);
    DataRecordSet* records = DataRecordSet::get_Instance();
    // Without a current party the request carries 0 as the party's number.
    UnitParty* party = UnitRosterManager::get_Instance()->GetCurrentParty();
    // Set before the send: if a handler ran inside StartStage, setting the flag afterwards would
    // leave it on and block later starts.
    startPending = true;
    // A send the request layer holds back stays registered and goes out later: the entry waits for
    // its answer or its failure either way.
    records->StartStage(records->GetLinkedValueIfSet(), centeredNumber, party != nullptr ? party->get_Number() : 0,
                        cv::Bind<&AreaSelectScreen::OnStarted>(this), cv::Bind<&AreaSelectScreen::OnStartFailed>(this));
}

// Both conditions are needed: a stage the tables can build still gives kOtherState when the play
// is not guided.
int32_t AreaSelectScreen::StartState(bool playable, bool guidedPlay)
{
    return playable && guidedPlay ? kPlayableState : kOtherState;
}

void AreaSelectScreen::OnStarted(ServerRequest* request)
{
    // Cleared before the result is looked at, so the screen takes a new start whether or not the
    // run can be made.
    startPending = false;
    if (!StartRunOfAnswer(request, centeredNumber))
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kStartFailedKey));
        return;
    }
    EnterArea();
}

// Starts the run from the request's answer and tells whether that worked. A null request, a result
// of another type and an empty record are treated alike, as an answer without a run record.
bool AreaSelectScreen::StartRunOfAnswer(ServerRequest* request, int32_t areaNo)
{
    auto* answer = cv::As<ResponseBag>(request != nullptr ? request->get_Result() : nullptr);
    const cv::Str record = answer != nullptr ? answer->GetString(CV_LIT(kRunRecordKey)) : cv::Str(cv::EmptyString());
    AreaRunManager* runs = AreaRunManager::get_Instance();
    // Without a record the run starts as it does offline, with the same arguments.
    if (cv::Str::IsNullOrEmpty(record))
        return runs->StartAt(areaNo, 1, true);
    return runs->StartServedRun(record, areaNo);
}

void AreaSelectScreen::OnStartFailed(ServerRequest*)
{
    startPending = false;
    MessageBoxManager::ShowMessageKey(CV_LIT(kStartFailedKey));
}

void AreaSelectScreen::EnterArea()
{
    // Special areas are not remembered: the value is read for the main list, where 1003 would be
    // logged as outside the list and ignored.
    if (mode == AreaSelectRules::kMainMode)
        VexraEngine::PlayerPrefs::SetInt(cv::Str(CV_LIT(AreaSelectRules::kLastAreaKey)), centeredNumber);
    if (FindStageOfArea(centeredNumber) == nullptr)
        return;
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // Every unit is checked before anything switches, so a refusal leaves the managers, the mode
    // and the party as they were.
    std::vector<int32_t> readiness;
    for (CharacterUnitModel* unit : AreaPartyUnits())
        readiness.push_back(unit->GetCurrentStatA());
    // A value of 0 or less refuses the whole party: {120, 0, 80} gives index 1 and stops here. The
    // result is -1 when nobody falls short, and also for an empty party.
    if (AreaSelectRules::FirstUnreadyUnit(readiness) >= 0)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kUnitNotReadyKey));
        return;
    }
    UserProfile::get_Instance()->ResetManagers();
    // The story step comes before the party is activated and prepared, because it may put another
    // unit into the party.
    if (!TakeStoryStep())
        return;
    GameSceneManager* scenes = GameSceneManager::GetInstance();
    if (scenes != nullptr)
        scenes->SetMode(kPlayMode);
    // The linked party when one is set, else the party the checks read (slot 0 is never sent).
    const int32_t linked = DataRecordSet::get_Instance()->GetLinkedValueIfSet();
    // A linked value of 7 activates party 7 with the linked flag set. A linked value of 0 means
    // none, and the mode code is used with the flag off.
    roster->ActivateParty(linked != 0 ? linked : UserProfile::get_Instance()->GetModeCode(), 0, linked != 0, false);
    const int32_t prepared = roster->PreparePartyForPlay();
    // Saving follows the preparation, so that any change it made to the units is saved too.
    roster->SaveUnits();
    DataRecordSet::get_Instance()->FinishStart();
    GameLog::Info(cv::Format(CV_LIT(u"Area select: area {0} entered with a party of {1}"), centeredNumber, prepared));
    // The scene change comes last, once the units are saved and the start is finished.
    if (scenes != nullptr)
        scenes->ChangeScene(CV_LIT(kFieldScene), false, nullptr);
}

// Gives the step to store for this entry. -1 means the story has no part in it, because the play
// is not guided or the chapter is 0 or has no first step. Otherwise the result is what
// FindStageStep finds, where 0 means that there is no step to play.
int32_t AreaSelectScreen::StoryValue()
{
    if (!SceneObjectController::IsGuidedPlay())
        return -1;
    const int32_t chapter = SceneObjectController::GetCurrentChapter();
    if (chapter == 0 || SceneObjectController::get_Instance()->GetFirstStepIdOfChapter(chapter) == 0)
        return -1;
    return SceneObjectController::FindStageStep();
}

// Makes sure that the current party holds a unit of the story's character, and returns true when
// it does. The unit comes from the roster; none is created here.
bool AreaSelectScreen::EnsureStoryUnit(cv::Str assetKey)
{
    CharacterRecord* character = CharacterOfAssetKey(assetKey);
    if (character == nullptr)
    {
        GameLog::Error(cv::Concat({cv::Str("Area select: the story's character "), assetKey, cv::Str(" is no character row")}));
        return false;
    }
    // A character already in the party stays where it is, so entering again does not cost another
    // member its slot.
    for (CharacterUnitModel* unit : AreaPartyUnits())
        if (unit->character == character)
            return true;
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    UnitParty* party = roster->GetCurrentParty();
    CharacterUnitModel* found = nullptr;
    // When several units are of the same character, the first in roster order is taken.
    for (CharacterUnitModel* unit : *roster->mainUnits)
        if (unit != nullptr && unit->character == character && found == nullptr)
            found = unit;
    // The slot count is checked as well because the fallback slot below is the count less one,
    // which would be -1 for a party without slots.
    if (found == nullptr || party == nullptr || party->SlotCount() == 0)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Area select: the roster holds no unit of the story's character {0}"), character->id));
        return false;
    }
    // The first empty slot takes the story's unit, else the last member gives it its place.
    const int32_t empty = party->FirstEmptySlot();
    // In a party of four slots with slot 2 the first empty one, the unit goes to slot 2. In a full
    // party it replaces the member in slot 3.
    const int32_t slot = empty >= 0 ? empty : party->SlotCount() - 1;
    if (!party->SetMember(slot, found->GetUnitKey()))
        return false;
    GameLog::Info(cv::Format(CV_LIT(u"Area select: the story's character {0} joins the party in slot {1}"), character->id, slot));
    return true;
}

// Stores the story's step for a guided entry and tells EnterArea whether to go on. An entry
// outside the story returns true and leaves the stored step alone.
bool AreaSelectScreen::TakeStoryStep()
{
    const int32_t value = StoryValue();
    if (value < 0)
        return true;
    SceneObjectController* story = SceneObjectController::get_Instance();
    // Failing to add the unit does not stop the entry; the step's value alone decides that.
    if (!cv::Str::IsNullOrEmpty(story->storyCharacterKey))
        EnsureStoryUnit(story->storyCharacterKey);
    // The play is guided but has no step, so EnterArea returns before it sets the mode, activates
    // the party or changes the scene.
    if (value == 0)
    {
        GameLog::Info(cv::Format(CV_LIT(u"Area select: area {0}: the story has no step to play; nothing is entered"),
                                 centeredNumber));
        return false;
    }
    // Stored before the scene change, which EnterArea makes after this returns.
    UserProfile::SetStoredIndex(value);
    GameLog::Info(cv::Format(CV_LIT(u"Area select: area {0}: story step {1} stored"), centeredNumber, value));
    return true;
}

void AreaSelectScreen::OpenPopup23() { PopupManager::GetInstance()->ShowPopup23(0); }

// Registers the screen together with the two scripted runs. Their headers are included above for
// this function, as cv::RegisterClass is given the classes themselves.
void RegisterAreaSelectClasses(cv::Image* image)
{
    cv::RegisterClass<AreaSelectScreen>(image);
    cv::RegisterClass<AreaEnterRun>(image);
    cv::RegisterClass<TitleResumeRun>(image);
}
}  // namespace Game
