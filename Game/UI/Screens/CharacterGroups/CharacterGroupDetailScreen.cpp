/*
 * Draws the current character group with its bonus, entry count, reward and member slots, and
 * takes the player from the start button into the stage. Awake finds the labels and hooks the slot
 * buttons, and must run before OnShown does anything. What is drawn comes from
 * CharacterGroupManager, so the manager is refreshed before the screen. Starting passes through
 * the member check, a question about a pending record and the entry cost, then StartChallenge
 * rebuilds the party and sends the request. startPending blocks a second start until the accept or
 * failure callback clears it.
 */
#include "Game/UI/Screens/CharacterGroups/CharacterGroupDetailScreen.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupParts.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"

namespace Game
{

namespace
{
CharacterGroupManager* DetailGroups() { return CharacterGroupManager::get_Instance(); }

// Callers here use type 0 with no callback for plain notices, and type 2 with a callback where the
// player has to confirm.
void ShowBox(cv::Str key, int32_t type, cv::Delegate<void()>* onConfirm)
{
    MessageBoxManager::Show(type, Localization::Get(key), onConfirm, nullptr, cv::EmptyString(),
                            cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

// A null unit or one without data answers 0 instead of failing, so lists with gaps can be
// searched.
int32_t MasterIdOf(CharacterUnitModel* unit) { return unit != nullptr && unit->data != nullptr ? unit->data->characterId : 0; }

// Returns the first unit in the list with this character id, or null when the list is null or has
// no match.
CharacterUnitModel* UnitOf(cv::List<CharacterUnitModel*>* units, int32_t masterId)
{
    if (units != nullptr)
        for (CharacterUnitModel* unit : *units)
            if (MasterIdOf(unit) == masterId)
                return unit;
    return nullptr;
}

// A missing unit or a missing party list counts as not in the party.
bool InCurrentParty(CharacterUnitModel* unit)
{
    cv::List<CharacterUnitModel*>* party = UnitRosterManager::get_Instance()->GetPartyUnitList();
    return unit != nullptr && party != nullptr && party->Contains(unit);
}
}  // namespace

void CharacterGroupDetailScreen::Awake()
{
    // Each path is a chain of child positions from the screen's root: {5, 0, 1} is child 1 of
    // child 0 of child 5. A change in the screen's hierarchy has to be matched here.
    VexraEngine::Transform* at = get_transform();
    nameLabel = ScreenParts::PartAt<NGUI::UILabel>(at, {1});
    descriptionLabel = ScreenParts::PartAt<NGUI::UILabel>(at, {2});
    bandLabel = ScreenParts::PartAt<NGUI::UILabel>(at, {3, 0});
    bonusRateLabel = ScreenParts::PartAt<NGUI::UILabel>(at, {4});
    attemptLabel = ScreenParts::PartAt<NGUI::UILabel>(at, {4, 0});
    freeEntriesLabel = ScreenParts::PartAt<NGUI::UILabel>(at, {5, 0, 0});
    entryCostLabel = ScreenParts::PartAt<NGUI::UILabel>(at, {5, 0, 1});
    rewardIcon = ScreenParts::PartAt<NGUI::UISprite>(at, {2, 1});
    rewardNameLabel = ScreenParts::PartAt<NGUI::UILabel>(at, {2, 1, 0});
    rewardAmountLabel = ScreenParts::PartAt<NGUI::UILabel>(at, {2, 1, 1});
    memberSlots = ScreenParts::ChildAt(at, {0, 0});
    // Lets OnShown work from now on. It is set even when the slot container is not live, in which
    // case the loop below does nothing.
    setUp = true;
    for (int32_t i = 0; ScreenParts::IsLive(memberSlots) && i < memberSlots->get_childCount(); ++i)
    {
        VexraEngine::Transform* slot = memberSlots->GetChild(i);
        // Every slot shares the same two handlers, so neither is told which slot was pressed; they
        // read that from the tag FillMemberSlots puts on the button. The slot itself opens the
        // unit, its child 1 changes the member.
        if (auto* button = ScreenParts::PartOf<NGUI::UIButton>(slot))
            NGUI::EventDelegate::Add(button->onClick, cv::Bind<&CharacterGroupDetailScreen::OnMemberSlotClicked>(this));
        if (auto* change = ScreenParts::PartAt<NGUI::UIButton>(slot, {1}))
            NGUI::EventDelegate::Add(change->onClick, cv::Bind<&CharacterGroupDetailScreen::OnChangeMemberClicked>(this));
    }
}

void CharacterGroupDetailScreen::OnShown()
{
    if (!setUp)
        return;
    // The manager goes first because Refresh below reads its group, members and counts.
    DetailGroups()->Refresh();
    Refresh();
    GameFieldManager* field = GameFieldManager::GetInstance();
    // The guide runs when the field allows it and it is the current one. The steps on this screen
    // begin at 5.
    if (field != nullptr && field->CanInteract(kGuide) && field->GetCurrentGuide() == kGuide)
    {
        guideStep = 5;
        ShowGuideStep();
    }
}

void CharacterGroupDetailScreen::Reload()
{
    // Begins the same group again under its own id before redrawing. With no current group it is
    // just a redraw.
    if (CharacterGroupRecord* current = DetailGroups()->get_CurrentGroup())
        DetailGroups()->BeginGroup(current->id);
    Refresh();
}

void CharacterGroupDetailScreen::Refresh()
{
    CharacterGroupManager* groups = DetailGroups();
    // The slots are laid out before the group is tested, so their number is brought up to date
    // even when there is no group and the texts are left as they were.
    LayOutMemberSlots(groups->get_MemberCount());
    CharacterGroupRecord* group = groups->get_CurrentGroup();
    if (group == nullptr)
        return;
    GroupScreenParts::SetText(nameLabel, GroupScreenParts::NameText(group->id));
    LevelBandRecord* band = groups->CurrentBandRow();
    GroupScreenParts::SetText(descriptionLabel, GroupScreenParts::FormatOwn(GroupScreenParts::KeyText(CV_LIT(kDescriptionFormat), group->id),
                                                          group->bonusValue));
    // Without a band row the label shows 0.
    GroupScreenParts::SetText(bandLabel, GroupScreenParts::FormatOwn(Localization::Get(CV_LIT(kBandLabelKey)),
                                                   band != nullptr ? band->no : 0));
    // The bonus is a float, and ValueConvert makes the whole number for the label, not a plain
    // cast.
    GroupScreenParts::SetText(bonusRateLabel,
            GroupScreenParts::FormatOwn(Localization::Get(CV_LIT(kBonusRateLabelKey)),
                                        ValueConvert::ToInt(cv::BoxValue<float>(groups->GetBonusAmount(true)))));
    // One is added to the remaining count: with 2 remaining the label gets 3.
    GroupScreenParts::SetText(attemptLabel, GroupScreenParts::FormatOwn(Localization::Get(CV_LIT(kAttemptLabelKey)),
                                                      groups->GetRemaining(true) + 1));
    // The free entry label and the cost label exclude each other. With 2 free entries the count is
    // shown and the cost hidden; with 0 it is the other way round.
    const int32_t free = CharacterGroupManager::GetCounterA();
    const bool hasFree = free > 0;
    // A label that is not live passes a null transform, so get_transform is not called on it.
    ScreenParts::SetShown(ScreenParts::IsLive(freeEntriesLabel) ? freeEntriesLabel->get_transform() : nullptr, hasFree);
    ScreenParts::SetShown(ScreenParts::IsLive(entryCostLabel) ? entryCostLabel->get_transform() : nullptr, !hasFree);
    if (hasFree)
        GroupScreenParts::SetText(freeEntriesLabel, cv::Format(CV_LIT(kFreeEntriesFormat), free, CharacterGroupManager::GetLimitB()));
    else
        GroupScreenParts::SetText(entryCostLabel, Localization::Format(CV_LIT(kEntryCostKey), CharacterGroupManager::GetNextCost()));
    GroupScreenParts::SetSprite(rewardIcon, RewardManager::get_Instance()->GetIconNameByName(group->rewardKind, group->rewardId.Get()));
    // The reward's name is found under a text key made of the reward id's digits followed by the
    // shared suffix.
    GroupScreenParts::SetText(rewardNameLabel, Localization::Get(cv::Concat({cv::DecimalText(CharacterGroupManager::GetRewardId(group)),
                                                           CV_LIT(GroupScreenParts::kRewardNameSuffix)})));
    GroupScreenParts::SetText(rewardAmountLabel, cv::DecimalText(group->rewardAmount));
}

void CharacterGroupDetailScreen::LayOutMemberSlots(int32_t count)
{
    GroupScreenParts::CentreSlots(memberSlots, count, false);
    FillMemberSlots();
}

void CharacterGroupDetailScreen::FillMemberSlots()
{
    CharacterGroupManager* groups = DetailGroups();
    cv::List<int32_t>* members = groups->get_MemberIds();
    // Needs the chosen list, the member ids and a live slot container. If one is missing, the
    // slots keep their earlier content.
    if (groups->get_Chosen() == nullptr || members == nullptr || !ScreenParts::IsLive(memberSlots))
        return;
    LevelBandRecord* band = groups->CurrentBandRow();
    // Three limits apply, since the member count, the id list and the slot objects are separate
    // sources. With a count of 4, 3 ids and 5 slots, just slots 0 to 2 are filled.
    for (int32_t i = 0; i < groups->get_MemberCount() && i < members->get_Count() && i < memberSlots->get_childCount(); ++i)
    {
        const int32_t m = (*members)[i];
        CharacterRecord* character = GroupScreenParts::FindCharacter(m);
        if (character == nullptr)
            return;
        VexraEngine::Transform* slot = memberSlots->GetChild(i);
        auto* portrait = ScreenParts::PartAt<NGUI::UISprite>(slot, {0, 0});
        GroupScreenParts::SetSprite(portrait, character->assetKey);
        GroupScreenParts::SetSprite(ScreenParts::PartAt<NGUI::UISprite>(slot, {2, 0}),
                  cv::Format(CV_LIT(GroupScreenParts::kBandIconFormat), band != nullptr ? band->no : 0));
        GroupScreenParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(slot, {2, 2}), GroupScreenParts::NameText(character->id));
        auto* level = ScreenParts::PartAt<NGUI::UILabel>(slot, {2, 1});
        VexraEngine::Transform* markA = GroupScreenParts::Named(slot, GroupScreenParts::kMarkA);
        VexraEngine::Transform* markB = GroupScreenParts::Named(slot, GroupScreenParts::kMarkB);
        // The slot has three looks, tried in order: a chosen unit in the current party at full
        // tint, a candidate in the party at 0.25, and no usable unit at 0. A chosen unit outside
        // the party fails the first test and is then looked for among the candidates.
        CharacterUnitModel* shown = UnitOf(groups->get_Chosen(), m);
        if (shown != nullptr && InCurrentParty(shown))
        {
            GroupScreenParts::SetTint(portrait, 1.0f);
            GroupScreenParts::SetText(level, cv::Format(CV_LIT(GroupScreenParts::kLevelFormat), shown->GetLevel()));
            ScreenParts::SetShown(markA, false);
            ScreenParts::SetShown(markB, false);
        }
        else if (shown = UnitOf(groups->get_Candidates(), m); shown != nullptr && InCurrentParty(shown))
        {
            GroupScreenParts::SetTint(portrait, 0.25f);
            GroupScreenParts::SetText(level, cv::Format(CV_LIT(GroupScreenParts::kLevelFormat), shown->GetLevel()));
            // For a candidate, the first mark stands for a unit that is not eligible; the second
            // needs an eligible unit with a positive flag. The two are not shown together.
            if (!CharacterGroupManager::IsEligible(shown))
            {
                ScreenParts::SetShown(markA, true);
                ScreenParts::SetShown(markB, false);
            }
            else if (shown->ConsumeFlag1() > 0)
            {
                ScreenParts::SetShown(markA, false);
                ScreenParts::SetShown(markB, true);
            }
        }
        else
        {
            // The search may have found a candidate that is not in the party. Clearing it keeps
            // that unit's key out of the tag below, so the slot acts as empty.
            shown = nullptr;
            GroupScreenParts::SetTint(portrait, 0.0f);
            GroupScreenParts::SetText(level, CV_LIT(kNoUnitLevelText));
            ScreenParts::SetShown(markA, false);
            ScreenParts::SetShown(markB, false);
        }
        // The slot's tag carries the unit key for OpenSlotUnit, with 0 for an empty slot. The
        // change button's tag carries the member's character id, which is what OpenMemberPick
        // expects.
        if (LongTag* tag = ScreenParts::PartOf<LongTag>(slot))
            tag->set_Value(shown != nullptr ? shown->GetUnitKey() : 0);
        if (LongTag* tag = ScreenParts::PartAt<LongTag>(slot, {1}))
            tag->set_Value(m);
    }
}

void CharacterGroupDetailScreen::ShowGuideStep()
{
    GameFieldManager* field = GameFieldManager::GetInstance();
    const int32_t s = guideStep;
    // The step moves on before Show is called, because this same method is the callback and must
    // find the next value. Step 5 shows text 6 at the named target, step 6 shows text 7 without a
    // target, and at step 7 neither branch applies, so the guide ends.
    guideStep = s + 1;
    if (field == nullptr)
        return;
    if (s == 5)
        field->Show(kGuide, 6, GroupScreenParts::Named(get_transform(), kGuideTargetName),
                    cv::Bind<&CharacterGroupDetailScreen::ShowGuideStep>(this));
    else if (s == 6)
        field->Show(kGuide, 7, nullptr, cv::Bind<&CharacterGroupDetailScreen::ShowGuideStep>(this));
}

// --- the buttons ----------------------------------------------------------------------------------

void CharacterGroupDetailScreen::OnMemberSlotClicked()
{
    // NGUI sets UIButton::current while it runs a click, so it is valid inside the handler and
    // should not be kept for later.
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (ScreenParts::IsLive(button))
        OpenSlotUnit(LongTag::ValueOn(button, 0));
}

void CharacterGroupDetailScreen::OpenSlotUnit(int64_t unitKey)
{
    // Real keys are positive; the 0 that FillMemberSlots writes for an empty slot lands here and
    // gets the notice.
    if (unitKey <= 0)
    {
        ShowBox(CV_LIT(kEmptySlotKey), 0, nullptr);
        return;
    }
    // The key is searched among the candidates. If none has it, the click has no effect.
    if (cv::List<CharacterUnitModel*>* candidates = DetailGroups()->get_Candidates())
        for (CharacterUnitModel* unit : *candidates)
            if (unit != nullptr && unit->GetUnitKey() == unitKey)
            {
                PopupManager::GetInstance()->ShowPopup2Variant2(unit);
                return;
            }
}

void CharacterGroupDetailScreen::OnChangeMemberClicked()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (ScreenParts::IsLive(button))
        OpenMemberPick(LongTag::ValueOn(button, 0));
}

void CharacterGroupDetailScreen::OpenMemberPick(int64_t memberId)
{
    // The range is tested first because the tag is 64 bits wide and the lookup takes 32. Without
    // that test an id of 4294967297 would be cut down to 1 and open another member's choice. A
    // member with no candidates gets the same notice as an empty slot.
    if (memberId <= 0 || memberId > INT32_MAX ||
        DetailGroups()->GetCandidates(static_cast<int32_t>(memberId))->get_Count() == 0)
    {
        ShowBox(CV_LIT(kEmptySlotKey), 0, nullptr);
        return;
    }
    PopupManager::GetInstance()->ShowPopup76(static_cast<int32_t>(memberId));
}

void CharacterGroupDetailScreen::OnCloseClicked() { PopupManager::GetInstance()->ClosePopup(kPopupId, false); }
void CharacterGroupDetailScreen::OnUnitListClicked() { PopupManager::GetInstance()->ShowPopup23(0); }
void CharacterGroupDetailScreen::OnHelpClicked() { MessageBoxManager::ShowMessageKey(CV_LIT(kHelpKey)); }

void CharacterGroupDetailScreen::OnRefreshCountsClicked()
{
    DetailGroups()->SendAction82(cv::Bind<&CharacterGroupDetailScreen::OnCountsRefreshed>(this));
}

void CharacterGroupDetailScreen::OnStartClicked()
{
    // Membership is checked before the pending record, so a player with an incomplete group is not
    // asked about a record for nothing.
    if (!DetailGroups()->HasAllMembers())
    {
        ShowBox(CV_LIT(kSelectEveryMemberKey), 0, nullptr);
        return;
    }
    // A current record has to be confirmed first; the cost question waits until that box is
    // accepted.
    if (DataRecordSet::get_Instance()->GetCurrent() != nullptr)
    {
        ShowBox(CV_LIT(kPendingConfirmKey), 2, cv::Bind<&CharacterGroupDetailScreen::OnPendingConfirmed>(this));
        return;
    }
    ConfirmEntry();
}

void CharacterGroupDetailScreen::OnPendingConfirmed()
{
    // Activates the first record and then goes to ConfirmEntry directly. Going back through
    // OnStartClicked could ask the same question again.
    DataRecordSet::get_Instance()->ActivateFirst();
    ConfirmEntry();
}

void CharacterGroupDetailScreen::ConfirmEntry()
{
    // A free entry skips both the balance check and the cost box.
    if (CharacterGroupManager::HasCounterA())
    {
        StartChallenge();
        return;
    }
    const int32_t cost = CharacterGroupManager::GetNextCost();
    // The change is passed as a negative amount: a cost of 30 is asked as -30. A refusal ends the
    // start here, before the box.
    if (!UserProfile::get_Instance()->CanChangeCurrencyB(-cost))
        return;
    // The box takes a delegate returning nothing, while StartChallenge returns a bool, hence the
    // separate method for the box.
    MessageBoxManager::Show(2, Localization::Format(CV_LIT(kEntryCostConfirmKey), cost),
                            cv::Bind<&CharacterGroupDetailScreen::StartChallengeFromBox>(this), nullptr, cv::EmptyString(),
                            cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

// Returns true once the start request has been handed over, and false for each earlier stop: a
// start already pending, no eligible unit, an ineligible one awaiting confirmation, or a session
// that is not ready.
bool CharacterGroupDetailScreen::StartChallenge()
{
    if (startPending)
        return false;
    CharacterGroupManager* groups = DetailGroups();
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    UserProfile* profile = UserProfile::get_Instance();
    // The state code and its party kind are read before SetStateCode changes the state further
    // down; the party edits and the activation below all use these values.
    const int32_t code = profile->GetStateCode();
    const int32_t kind = UnitRosterManager::GetPartyKind(code);
    // The chosen units become the party of the state's kind.
    for (CharacterUnitModel* member : *roster->GetPartyMembers(kind, 0, false))
        if (member != nullptr)
            roster->RemoveFromParty(kind, 0, member->GetUnitKey(), false);
    // The chosen units are added after the old members were taken out, so the party ends up
    // holding the new choice and no leftovers.
    for (CharacterUnitModel* unit : *groups->get_Chosen())
        if (unit != nullptr)
            roster->parties->AddMember(kind, 0, unit->GetUnitKey(), false);
    roster->ActivateParty(code, 0, false, true);
    int32_t ready = 0;
    for (CharacterUnitModel* unit : *roster->mainUnits)
        ready += CharacterGroupManager::IsEligible(unit) ? 1 : 0;
    // With no eligible unit the start is refused outright, while a mixed party just leads to a
    // question. With 2 eligible units out of 3 this test passes, and the loop below finds the
    // third and asks.
    if (ready == 0)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kNoUsableUnitKey));
        return false;
    }
    for (CharacterUnitModel* unit : *roster->GetPartyMembers(kind, 0, false))
        if (unit != nullptr && !CharacterGroupManager::IsEligible(unit))
        {
            ShowBox(CV_LIT(kUnusableUnitKey), 2, cv::Bind<&CharacterGroupDetailScreen::OnUnusableUnitConfirmed>(this));
            return false;
        }
    // The state changes after the unit checks, so a refusal or a question above leaves the
    // player's state code as it was.
    profile->SetStateCode(DataRecordSet::kGroupRunState, true);
    if (!ServerSession::get_Instance()->IsReady())
    {
        GameLog::Error(CV_LIT(u"The group stage's start waits for a signed-in session; nothing is sent"));
        return false;
    }
    DataRecordSet* records = DataRecordSet::get_Instance();
    // A send the request layer holds back stays registered and goes out later: the start waits for
    // its answer or its failure either way.
    startPending = true;
    // One of the two callbacks has to arrive for startPending to drop; until then StartChallenge
    // returns false at its first test.
    records->StartStage(records->GetLinkedValueIfSet(), kStageNumber, 0,
                        cv::Bind<&CharacterGroupDetailScreen::OnChallengeAccepted>(this),
                        cv::Bind<&CharacterGroupDetailScreen::OnChallengeFailed>(this));
    return true;
}

void CharacterGroupDetailScreen::OnChallengeFailed(ServerRequest*)
{
    // Clearing the flag lets the player press start again after the message.
    startPending = false;
    MessageBoxManager::ShowMessageKey(CV_LIT(kStartFailedKey));
}

void CharacterGroupDetailScreen::OnChallengeAccepted(ServerRequest*)
{
    startPending = false;
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // Prepares each party unit for the stage before the scene changes; empty places are skipped.
    for (CharacterUnitModel* unit : *roster->GetPartyUnitList())
    {
        if (unit == nullptr)
            continue;
        // Tested before the renewal below, which overwrites this value and would hide that the
        // unit had none left. One such unit stops the scene change.
        if (unit->GetCurrentStatA() <= 0)
        {
            MessageBoxManager::ShowMessageKey(CV_LIT(kUnitNotReadyKey));
            return;
        }
        // The effects are refreshed first, and then both current stats are set to freshly computed
        // values.
        unit->RefreshEffects();
        unit->SetCurrentStatA(unit->ComputeStatA());
        unit->SetCurrentStatB(unit->ComputeStatB());
    }
    // The scene changes once the whole party has passed the loop, and just when a scene manager
    // exists.
    if (GameSceneManager* scenes = GameSceneManager::GetInstance())
        scenes->ChangeScene(CV_LIT(kSceneName), false, nullptr);
}
}  // namespace Game
