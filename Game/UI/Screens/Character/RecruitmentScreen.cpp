/*
 * Shows recruitment candidates in slots and lets the player assign a unit to one, refresh them or
 * buy one. UserProfile holds the slots' state; BuildSlotModels makes display models from it and
 * Refresh draws them, so the models are built before the drawing. Click handlers take the slot
 * from the pressed button, keep it in currentSlot and send a command, mostly after the picker or a
 * dialog. Successful assignments and purchases are written to the profile from the reply. The
 * price effect of an assignment waits in pendingOnEnable until the screen is enabled again, or
 * plays at once if it is still active.
 */
#include "Game/UI/Screens/Character/RecruitmentScreen.h"

#include <algorithm>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/ProfileRecords.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Scene/IntTag.h"
#include "Game/Scene/UiPanelRegistry.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Character/RecruitmentRun.h"
#include "Game/UI/Screens/Character/RecruitmentSlotRules.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"

namespace Game
{
namespace
{
using VexraEngine::GameObject;
using VexraEngine::Transform;

constexpr char16_t kRecruitTicketWaitName[] = u"TicketWait";
constexpr char16_t kRecruitRefreshButtonName[] = u"RefreshButton";
constexpr char16_t kRecruitSelectionName[] = u"Selection";
constexpr char16_t kRecruitNothingName[] = u"NothingToChoose";
constexpr char16_t kRecruitPickerGuideName[] = u"PickerGuide";
constexpr char16_t kRecruitSlotPartName[] = u"SlotPart";
constexpr char16_t kRecruitAssignName[] = u"AssignButton";
constexpr char16_t kRecruitCurrentPriceName[] = u"CurrentPrice";
constexpr char16_t kRecruitFixedPriceName[] = u"FixedPrice";
constexpr char16_t kRecruitDetailName[] = u"DetailButton";
constexpr char16_t kRecruitBuyFixedName[] = u"BuyFixedButton";
constexpr char16_t kRecruitBuyCurrentName[] = u"BuyCurrentButton";
// Times in seconds. The balloon appears 0.1 after the effect starts and stays for 2.0, so it is
// gone after about 2.1.
constexpr float kRecruitBalloonDelay = 0.1f;
constexpr float kRecruitBalloonHold = 2.0f;
constexpr float kRecruitCountStart = 0.3f;
constexpr float kRecruitCountDuration = 0.5f;

void RecruitText(NGUI::UILabel* label, cv::Str text)
{
    if (ScreenParts::IsLive(label))
        label->set_text(text);
}

NGUI::UILabel* RecruitLabelAt(Transform* root, const char16_t* name)
{
    return ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(root, name));
}

// A part without a button is passed over quietly, so a prefab may leave one out.
void RecruitWire(Transform* at, cv::Delegate<void()>* handler)
{
    if (auto* button = ScreenParts::PartOf<NGUI::UIButton>(at))
        NGUI::EventDelegate::Add(button->onClick, handler);
}

void RecruitShowObject(GameObject* object, bool shown)
{
    if (ScreenParts::IsLive(object))
        object->SetActive(shown);
}

// The slot index of the pressed button: the IntTag in its parents.
int32_t RecruitPressedSlot()
{
    NGUI::UIButton* pressed = NGUI::UIButton::current;
    // Slot 0 is the answer both here and when no parent carries a tag, so 0 does not prove that
    // slot 0 was pressed.
    if (!ScreenParts::IsLive(pressed))
        return 0;
    // The walk starts at the button itself and takes the nearest tag, because the tag sits on the
    // slot item while the buttons lie deeper in it.
    for (Transform* at = pressed->get_transform(); ScreenParts::IsLive(at); at = at->get_parent())
        if (auto* tag = ScreenParts::PartOf<IntTag>(at))
            return tag->get_Value();
    return 0;
}

// The reverse of RankKey: a grade text from the pair table becomes 0 to 3, and an unknown text
// becomes -1.
int32_t RecruitFamilyGrade(cv::Str grade)
{
    if (grade == cv::Str(CV_LIT(RecruitmentScreen::kRank3Key)))
        return 3;
    if (grade == cv::Str(CV_LIT(RecruitmentScreen::kRank2Key)))
        return 2;
    if (grade == cv::Str(CV_LIT(RecruitmentScreen::kRank1Key)))
        return 1;
    if (grade == cv::Str(CV_LIT(RecruitmentScreen::kRank0Key)))
        return 0;
    return -1;
}

// The character's picture (its asset key under the pictures' folder); null when it has none.
VexraEngine::Texture* RecruitPicture(int32_t characterId)
{
    CharacterRecord* row = MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(characterId);
    if (row == nullptr || cv::Str::IsNullOrEmpty(row->assetKey))
        return nullptr;
    return VexraEngine::Resources::Load<VexraEngine::Texture>(
        cv::ConcatParts({CV_LIT(RecruitmentScreen::kPicturePrefix), row->assetKey}));
}

// An unknown class gives a null string, not an empty one; AffinityRank tests for null to tell it
// from a class with a family.
cv::Str RecruitFamilyOf(int32_t classId)
{
    CharacterClassRecord* row = MasterDataRegistry::get_Instance()->get_CharacterClassTable()->Get(classId);
    return row != nullptr ? row->familyKey : cv::Str();
}
}  // namespace

// --- The picker's entries -------------------------------------------------------------------------

RecruitmentPickerEntry::RecruitmentPickerEntry(int32_t candidateCharacterId, CharacterUnitModel* pickedUnit)
    : unit(pickedUnit), rank(AffinityRank(candidateCharacterId, pickedUnit))
{
}

// Rates how well a unit fits the candidate: 3 for the same character, 2 for the same class family,
// else the grade listed for the two families. The tests run from the closest match down and the
// first that holds decides. Missing records or an unlisted pair give -1.
int32_t RecruitmentPickerEntry::AffinityRank(int32_t candidateCharacterId, CharacterUnitModel* unit)
{
    if (unit == nullptr)
        return -1;
    MasterDataRegistry* tables = MasterDataRegistry::get_Instance();
    CharacterRecord* candidate = tables->get_CharacterTable()->Get(candidateCharacterId);
    CharacterClassRecord* unitClass = unit->get_ClassRecord();
    if (candidate == nullptr || unitClass == nullptr)
        return -1;
    // The same character is the closest affinity.
    if (unit->GetMasterId() == candidateCharacterId)
        return 3;
    const cv::Str candidateFamily = RecruitFamilyOf(candidate->classId);
    if (candidateFamily.IsNull() || unitClass->familyKey.IsNull())
        return -1;
    if (candidateFamily == unitClass->familyKey)
        return 2;
    // The candidate's family comes first in the key: families "a" and "b" look for "a_b", and a
    // row "b_a" does not match.
    const cv::Str pair = cv::ConcatParts({candidateFamily, CV_LIT(u"_"), unitClass->familyKey});
    // The first row with the key decides, even when its grade text is unknown and gives -1.
    for (TextPairRecord* row : *tables->get_TextPairTable()->GetAll())
        if (row != nullptr && row->pairKey == pair)
            return RecruitFamilyGrade(row->grade);
    return -1;
}

// A negative result puts this entry before the other. Affinity and the unit's Param3 total are
// compared by ComparePickerOrder, and a missing unit counts with a total of 0.
int32_t RecruitmentPickerEntry::CompareTo(RecruitmentPickerEntry* other) const
{
    auto total = [](CharacterUnitModel* u) { return u != nullptr ? u->GetParam3Total() : 0; };
    return RecruitmentSlotRules::ComparePickerOrder(rank, total(unit), other->rank, total(other->unit));
}

// Ranks outside 0 to 3, such as the -1 of an unrated pair, give an empty text.
cv::Str RecruitmentPickerEntry::RankKey(int32_t rank)
{
    switch (rank)
    {
    case 0: return CV_LIT(RecruitmentScreen::kRank0Key);
    case 1: return CV_LIT(RecruitmentScreen::kRank1Key);
    case 2: return CV_LIT(RecruitmentScreen::kRank2Key);
    case 3: return CV_LIT(RecruitmentScreen::kRank3Key);
    default: return cv::EmptyString();
    }
}

// Translates the reply's fields to the names of the profile's record: assignsLeft goes to count,
// price to sixth and third to seventh.
SlotUpdateRecord* RecruitmentSlotUpdate::AsSlotUpdate() const
{
    auto* update = cv::New<SlotUpdateRecord>();
    update->slotIndex = slotIndex;
    update->count = assignsLeft;
    update->sixth = price;
    update->seventh = third;
    return update;
}

// --- The screen ---------------------------------------------------------------------------------------

RecruitmentScreen::RecruitmentScreen()
    : slotModels(cv::New<cv::List<CharacterUnitModel*>>()),
      slotParts(cv::New<cv::List<GameObject*>>()),
      pickerEntries(cv::New<cv::List<RecruitmentPickerEntry*>>())
{
}

void RecruitmentScreen::Awake()
{
    Transform* root = get_transform();
    slotPanel = ScreenParts::ChildAt(root, 0);
    pickerPanel = ScreenParts::ChildAt(root, 1);
    pickerWrap = ScreenParts::PartAt<NGUI::UIWrapContent>(pickerPanel, {0, 0});
    if (ScreenParts::IsLive(pickerWrap))
    {
        if (ScreenParts::IsLive(pickerItemPrefab))
            for (int32_t i = 0; i < kPickerItemCount; ++i)
            {
                GameObject* item = NGUI::NGUITools::AddChild(pickerWrap->get_gameObject(), pickerItemPrefab);
                RecruitWire(item->get_transform(), cv::Bind<&RecruitmentScreen::OnClickPickerItem>(this));
            }
        // Must follow the loop above, so that the items just added are among the collected
        // children.
        pickerWrap->CollectActiveChildren();
        pickerWrap->onInitializeItem = cv::Bind<&RecruitmentScreen::OnInitializePickerItem>(this);
    }
    Transform* row = ScreenParts::ChildAt(slotPanel, 0);
    if (ScreenParts::IsLive(row) && ScreenParts::IsLive(slotItemPrefab))
        for (int32_t i = 0; i < kSlotItemCount; ++i)
        {
            GameObject* item = NGUI::NGUITools::AddChild(row->get_gameObject(), slotItemPrefab);
            Transform* info = ScreenParts::ChildAt(item->get_transform(), 1);
            Transform* assign = UIManager::FindNamed(info, kRecruitAssignName);
            // Gathers the parts that HideSlotParts and ShowSlotParts switch together: the named
            // part and the inside of the assign button, once per slot item.
            if (Transform* part = UIManager::FindNamed(info, kRecruitSlotPartName))
                slotParts->Add(part->get_gameObject());
            if (Transform* inside = ScreenParts::ChildAt(assign, 0))
                slotParts->Add(inside->get_gameObject());
            // The items share one handler for each kind of button. Which slot was meant is found
            // at click time from the IntTag that RedrawSlot writes.
            RecruitWire(assign, cv::Bind<&RecruitmentScreen::OnClickAssign>(this));
            RecruitWire(UIManager::FindNamed(info, kRecruitDetailName), cv::Bind<&RecruitmentScreen::OnClickDetail>(this));
            RecruitWire(UIManager::FindNamed(info, kRecruitBuyFixedName),
                        cv::Bind<&RecruitmentScreen::OnClickBuyFixed>(this));
            RecruitWire(UIManager::FindNamed(info, kRecruitBuyCurrentName),
                        cv::Bind<&RecruitmentScreen::OnClickBuyCurrent>(this));
        }
    RecruitWire(UIManager::FindNamed(slotPanel, kRecruitRefreshButtonName),
                cv::Bind<&RecruitmentScreen::OnClickRefresh>(this));
    RecruitWire(ScreenParts::ChildAt(UIManager::FindNamed(pickerPanel, kRecruitSelectionName), 0),
                cv::Bind<&RecruitmentScreen::OnClickConfirmAssign>(this));
}

void RecruitmentScreen::OnEnable()
{
    // Comes before Refresh, which draws only what slotModels holds.
    BuildSlotModels();
    Refresh();
    // Both are hidden before the pending effect starts, because the effect may show the marker in
    // its very first step and hiding it afterwards would undo that.
    RecruitShowObject(priceBalloon, false);
    RecruitShowObject(changeMarker, false);
    if (cv::Delegate<void()>* pending = pendingOnEnable)
    {
        // Cleared before the call, so the effect plays once and a later enabling does not repeat
        // it.
        pendingOnEnable = nullptr;
        pending->Invoke();
    }
    ShowSlotParts();
    UserProfile* profile = UserProfile::get_Instance();
    // The guide starts by itself only from step 0, with at least one ticket in hand and the field
    // ready for it; later steps follow from NextGuideStep's own callback.
    GameFieldManager* field = GameFieldManager::GetInstance();
    if (profile->levelInfo != nullptr && profile->GetTickets() >= 1 && guideStep == 0 && field != nullptr &&
        field->CanInteract(kGuideId))
        NextGuideStep();
}

void RecruitmentScreen::OnDisable()
{
    // Refresh starts the countdown only when it is not running, so clearing the flag here makes
    // the next enabling read the wait afresh.
    countdownRunning = false;
    countdownPaused = false;
}

void RecruitmentScreen::Update()
{
    if (!countdownRunning || countdownPaused)
        return;
    // Counts down the seconds to the next step. TickCountdown sets it to 1, so the label changes
    // about once a second and not on every frame.
    nextCountdownStep -= VexraEngine::Time::get_deltaTime();
    if (nextCountdownStep <= 0.0f)
        TickCountdown();
}

NGUI::UILabel* RecruitmentScreen::CountdownLabel()
{
    return RecruitLabelAt(ScreenParts::ChildAt(slotPanel, 1), kRecruitTicketWaitName);
}

// One step of the ticket countdown: the wait read again (a ticket due now is added and the
// screen redrawn by the profile's callback), the label hidden once the tickets are full.
void RecruitmentScreen::TickCountdown()
{
    UserProfile* profile = UserProfile::get_Instance();
    RecruitmentScreen* self = this;
    // The callback may come when the screen is gone, hence the check. The Refresh it calls does
    // not enter TickCountdown again, because countdownRunning is already set whenever a tick runs.
    auto* added = cv::Delegate<bool()>::FromLambda([self]() {
        if (ScreenParts::IsLive(self))
            self->Refresh();
        return true;
    });
    const System::TimeSpan wait = profile->GetTicketWait(added);
    NGUI::UILabel* label = CountdownLabel();
    // Both conditions must hold: a wait of 0 with 2 of 5 tickets keeps the countdown going, and
    // only a full stock ends it.
    if (wait.get_Ticks() <= 0 && profile->GetTickets() >= profile->GetMaxTickets())
    {
        countdownRunning = false;
        if (ScreenParts::IsLive(label))
            label->get_gameObject()->SetActive(false);
        return;
    }
    RecruitText(label, RecruitmentSlotRules::TicketWaitText(wait));
    nextCountdownStep = 1.0f;
}

// Writes the count and tells whether the stock is full. More tickets than the maximum count as
// full too: 6 of 5 gives true.
bool RecruitmentScreen::RefreshTicketLabel()
{
    UserProfile* profile = UserProfile::get_Instance();
    const int32_t tickets = profile->GetTickets();
    const int32_t most = profile->GetMaxTickets();
    RecruitText(ScreenParts::PartAt<NGUI::UILabel>(slotPanel, {1, 0}),
                cv::Format(Localization::Get(CV_LIT(kTicketCountKey)), tickets, most));
    return tickets >= most;
}

Transform* RecruitmentScreen::BalloonTransform() const
{
    return ScreenParts::IsLive(priceBalloon) ? priceBalloon->get_transform() : nullptr;
}

Transform* RecruitmentScreen::MarkerTransform() const
{
    return ScreenParts::IsLive(changeMarker) ? changeMarker->get_transform() : nullptr;
}

// An item is found by its place under the row, so that place is the slot's index; other children
// in the row would shift it.
Transform* RecruitmentScreen::SlotItem(int32_t index) { return ScreenParts::ChildAt(slotPanel, {0, index}); }

void RecruitmentScreen::BuildSlotModels()
{
    slotModels->Clear();
    UserProfile* profile = UserProfile::get_Instance();
    for (int32_t i = 0; i < profile->CountFilledSlots(); ++i)
    {
        const int32_t characterId = profile->GetSlotCharacterId(i);
        if (profile->GetRecruitSlot(i) == nullptr || characterId == 0)
            continue;
        const int32_t grade = profile->GetSlotGrade(i);
        // A grade of 0 ends the list here, while a slot without a record or character above is
        // merely passed over.
        if (grade == 0)
            break;
        // Made with key 0 and not added to the roster: the model serves the slot's drawing, the
        // detail popup and the picker's candidate id.
        CharacterUnitModel* model = CharacterUnitModel::Create(0, characterId, 12, 0, grade, profile->GetSlotLevelCap(i));
        if (model == nullptr)
        {
            GameLog::Error(cv::Format(CV_LIT(u"The recruitment slot {0} names the unknown character {1}"), i, characterId));
            // An unknown character also ends the list, so the slots after it get no model and are
            // not drawn.
            break;
        }
        slotModels->Add(model);
    }
}

void RecruitmentScreen::Refresh()
{
    UserProfile* profile = UserProfile::get_Instance();
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
    {
        // Without profile data there is nothing to draw, and both panels stay hidden until a later
        // Refresh finds some.
        ScreenParts::SetShown(slotPanel, false);
        ScreenParts::SetShown(pickerPanel, false);
        return;
    }
    // Each successful pass ends on the slot panel, so calling Refresh also closes an open picker.
    ScreenParts::SetShown(slotPanel, true);
    ScreenParts::SetShown(pickerPanel, false);
    filledSlotCount = profile->CountFilledSlots();
    const bool full = RefreshTicketLabel();
    NGUI::UILabel* countdown = CountdownLabel();
    if (ScreenParts::IsLive(countdown))
        countdown->get_gameObject()->SetActive(!full);
    if (!full && !countdownRunning)
    {
        // Set before the tick, since the tick can call Refresh back through the ticket callback;
        // with the flag still off the two would call each other again.
        countdownRunning = true;
        countdownPaused = false;
        TickCountdown();
    }
    // All items are hidden first, so a slot that was bought or has lost its model does not stay on
    // the screen.
    for (int32_t i = 0; i < kSlotItemCount; ++i)
        ScreenParts::SetShown(SlotItem(i), false);
    int32_t shown = 0;
    for (int32_t i = 0; i < slotModels->get_Count(); ++i)
    {
        Transform* item = SlotItem(i);
        // Only open slots are drawn; a slot set to the bought state drops out here.
        if (item == nullptr || profile->GetSlotState(i) != kOpenState)
            continue;
        ScreenParts::SetShown(item, true);
        RedrawSlot(i, item);
        ++shown;
    }
    RecruitShowObject(emptyNotice, shown == 0);
    // Placing needs a second pass, because SlotX depends on how many items are shown. Two open
    // slots get SlotX(2, 0) and SlotX(2, 1); if slot 0 is bought, slot 1 alone gets SlotX(1, 0).
    int32_t placed = 0;
    for (int32_t i = 0; i < filledSlotCount && i < kSlotItemCount; ++i)
    {
        Transform* item = SlotItem(i);
        // The parents count as well: while the screen itself is inactive no item is placed, and
        // the Refresh of the next OnEnable does it.
        if (item != nullptr && item->get_gameObject()->get_activeInHierarchy())
            item->set_localPosition(Vector3f(RecruitmentSlotRules::SlotX(shown, placed++), 0.0f, 0.0f));
    }
}

void RecruitmentScreen::RedrawSlot(int32_t index, Transform* item)
{
    UserProfile* profile = UserProfile::get_Instance();
    // The index is used unchecked, so it must lie within slotModels; Refresh calls this from its
    // loop over that list.
    CharacterUnitModel* model = (*slotModels)[index];
    // This tag is what the click handlers read back, so it has to equal the index used for the
    // profile's slot.
    if (auto* tag = ScreenParts::PartOf<IntTag>(item))
        tag->set_Value(index);
    if (auto* picture = ScreenParts::PartAt<NGUI::UITexture>(item, {0}))
        picture->set_mainTexture(RecruitPicture(model->GetMasterId()));
    Transform* info = ScreenParts::ChildAt(item, 1);
    RecruitText(ScreenParts::PartAt<NGUI::UILabel>(info, {0, 0}),
                Localization::Get(cv::ConcatParts({cv::DecimalDigits(model->GetMasterId()), CV_LIT(kNameKeySuffix)})));
    if (auto* rank = ScreenParts::PartAt<NGUI::UISprite>(info, {0, 1}))
        rank->set_spriteName(cv::ConcatParts({CV_LIT(kRankSpritePrefix), cv::DecimalDigits(model->GetBand())}));
    RecruitText(ScreenParts::PartAt<NGUI::UILabel>(info, {0, 2}),
                cv::Format(Localization::Get(CV_LIT(kLevelFormatKey)), model->GetLevel(), model->GetLevelCap()));
    RecruitText(RecruitLabelAt(info, kRecruitFixedPriceName), cv::DecimalText(profile->GetSlotFixedPrice(index)));
    RecruitText(RecruitLabelAt(info, kRecruitCurrentPriceName), cv::DecimalText(profile->GetSlotCurrentPrice(index)));
    Transform* assign = UIManager::FindNamed(info, kRecruitAssignName);
    const int32_t left = profile->GetSlotAssignsLeft(index);
    // With no assignments left the whole button disappears and its label is left unwritten.
    ScreenParts::SetShown(assign, left >= 1);
    if (left >= 1)
        RecruitText(ScreenParts::PartAt<NGUI::UILabel>(assign, {0}),
                    cv::Format(Localization::Get(CV_LIT(kAssignsLeftKey)), left));
}

// Serves as the second callback of the screen's dialogs and runs on each enabling, undoing
// HideSlotParts.
void RecruitmentScreen::ShowSlotParts()
{
    for (GameObject* part : *slotParts)
        RecruitShowObject(part, true);
}

void RecruitmentScreen::HideSlotParts()
{
    for (GameObject* part : *slotParts)
        RecruitShowObject(part, false);
}

void RecruitmentScreen::OnClickDetail()
{
    const int32_t slot = RecruitPressedSlot();
    // The tag can point past the list, for one after SendRefresh has emptied it, so the range is
    // checked before the model is taken.
    if (slot >= 0 && slot < slotModels->get_Count())
        PopupManager::GetInstance()->ShowPopup2Variant2((*slotModels)[slot]);
}

// Gives the lowest open slot, or -1 when none is open; only slots that have a model are looked at.
int32_t RecruitmentScreen::FirstOpenSlot()
{
    for (int32_t i = 0; i < slotModels->get_Count(); ++i)
        if (UserProfile::get_Instance()->GetSlotState(i) == kOpenState)
            return i;
    return -1;
}

// Shows the next step of the guide and passes itself as the callback, so each finished step leads
// to the following one. The loop lets a step be skipped without waiting for the player.
void RecruitmentScreen::NextGuideStep()
{
    GameFieldManager* field = GameFieldManager::GetInstance();
    if (field == nullptr)
        return;
    UserProfile* profile = UserProfile::get_Instance();
    auto next = cv::Bind<&RecruitmentScreen::NextGuideStep>(this);
    for (;;)
    {
        // Show is given the raised number: the first call handles step 0 and shows guide page 1.
        const int32_t step = guideStep++;
        const int32_t open = FirstOpenSlot();
        Transform* openInfo = open >= 0 ? ScreenParts::ChildAt(SlotItem(open), 1) : nullptr;
        switch (step)
        {
        case 0: field->Show(kGuideId, guideStep, nullptr, next); return;
        // Points to the ticket area only when no slot is open; with an open slot the loop goes
        // straight on to step 2.
        case 1:
            if (open >= 0)
                continue;
            field->Show(kGuideId, guideStep, ScreenParts::ChildAt(slotPanel, 1), next);
            return;
        case 2: field->Show(kGuideId, guideStep, slotPanel, next); return;
        case 3:
            if (profile->GetSlotAssignsLeft(open) < 1)
            {
                // Leaves out the picker's steps 4 and 5. With 0 assignments left, step 3 sets 6,
                // the loop comes round and the guide points to the buy button as page 7.
                guideStep = 6;
                continue;
            }
            field->Show(kGuideId, guideStep, UIManager::FindNamed(openInfo, kRecruitAssignName), next);
            return;
        case 4: field->Show(kGuideId, guideStep, UIManager::FindNamed(pickerPanel, kRecruitPickerGuideName), next); return;
        case 5:
        {
            // The confirm button is worth pointing at only when some unit can still be assigned;
            // if every unit is used, the guide is closed instead.
            bool someFree = false;
            for (CharacterUnitModel* unit : *UnitRosterManager::get_Instance()->GetList(0))
                someFree = someFree || (unit != nullptr && !profile->IsUnitUsed(unit->GetUnitKey()));
            if (someFree)
                field->Show(kGuideId, guideStep,
                            ScreenParts::ChildAt(UIManager::FindNamed(pickerPanel, kRecruitSelectionName), 0), next);
            else
                field->CloseGuide(kGuideId, guideStep, nullptr, nullptr, true);
            return;
        }
        case 6: field->Show(kGuideId, guideStep, UIManager::FindNamed(openInfo, kRecruitBuyCurrentName), next); return;
        default: return;
        }
    }
}

// --- The unit picker ---------------------------------------------------------------------------------

void RecruitmentScreen::OnClickAssign()
{
    // Kept for the whole assignment: the picker, the command and the price effect all read the
    // slot from here.
    currentSlot = RecruitPressedSlot();
    if (UserProfile::get_Instance()->HasAssignsLeft(currentSlot))
        OpenPicker();
    else
        MessageBoxManager::ShowMessageKey(CV_LIT(kCannotAssignKey));
}

void RecruitmentScreen::OpenPicker()
{
    // With no live button the slot set earlier stands; RecruitPressedSlot would otherwise turn it
    // into 0.
    if (ScreenParts::IsLive(NGUI::UIButton::current))
        currentSlot = RecruitPressedSlot();
    // Holds back Update's ticks while the picker covers the slots.
    countdownPaused = true;
    // Forgotten so that OnInitializePickerItem can take the mark of the chosen row anew as the
    // rows are filled.
    selectedMarker = nullptr;
    ScreenParts::SetShown(slotPanel, false);
    ScreenParts::SetShown(pickerPanel, true);
    pickerEntries->Clear();
    // A slot without a model gives 0 as the candidate, which the list is then rated against.
    const int32_t candidate =
        currentSlot >= 0 && currentSlot < slotModels->get_Count() ? (*slotModels)[currentSlot]->GetMasterId() : 0;
    cv::List<CharacterUnitModel*>* units = UnitRosterManager::get_Instance()->GetList(0);
    // The new entries wait in a managed list (the collector does not look into a vector while the
    // next one is made); their order is sorted as places in it.
    auto* made = cv::New<cv::List<RecruitmentPickerEntry*>>();
    for (CharacterUnitModel* unit : *units)
        if (unit != nullptr && unit->GetState() >= 0)
            made->Add(cv::New<RecruitmentPickerEntry>(candidate, unit));
    std::vector<int32_t> order(static_cast<size_t>(made->get_Count()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int32_t>(i);
    // The sort is stable, so entries that compare as equal keep the roster's order and the list
    // does not jump between openings.
    std::stable_sort(order.begin(), order.end(),
                     [made](int32_t a, int32_t b) { return made->get_Item(a)->CompareTo(made->get_Item(b)) < 0; });
    for (int32_t at : order)
        pickerEntries->Add(made->get_Item(at));
    UserProfile* profile = UserProfile::get_Instance();
    // Preselects the first free unit in sorted order: if the first entry is used and the second
    // free, the second is chosen.
    for (RecruitmentPickerEntry* entry : *pickerEntries)
        if (!profile->IsUnitUsed(entry->unit->GetUnitKey()))
        {
            selectedUnitId = entry->unit->GetUnitKey();
            break;
        }
    ScreenParts::SetShown(UIManager::FindNamed(pickerPanel, kRecruitSelectionName), selectedUnitId != 0);
    ScreenParts::SetShown(UIManager::FindNamed(pickerPanel, kRecruitNothingName), selectedUnitId == 0);
    if (ScreenParts::IsLive(pickerWrap))
    {
        // Comes after the sorting and the preselection, because filling the rows reads both. The
        // count is the roster's: with 10 units and 8 entries, rows 8 and 9 find no entry and are
        // switched off by OnInitializePickerItem.
        pickerWrap->ShowFirstItems(units->get_Count());
        pickerWrap->RepositionChildren(false, 0);
    }
}

void RecruitmentScreen::OnInitializePickerItem(GameObject* item, int32_t, int32_t realIndex)
{
    if (!ScreenParts::IsLive(item))
        return;
    CharacterUnitModel* unit =
        realIndex >= 0 && realIndex < pickerEntries->get_Count() ? (*pickerEntries)[realIndex]->unit : nullptr;
    if (unit == nullptr)
    {
        item->SetActive(false);
        return;
    }
    // The rows are recycled, so one that was switched off for an index without an entry has to be
    // switched on again.
    item->SetActive(true);
    Transform* at = item->get_transform();
    // OnClickPickerItem learns the unit from this tag, so it is rewritten each time the row gets
    // another unit.
    if (auto* tag = ScreenParts::PartOf<LongTag>(at))
        tag->set_Value(unit->GetUnitKey());
    Transform* parts = ScreenParts::ChildAt(at, 3);
    if (auto* rank = ScreenParts::PartAt<NGUI::UISprite>(parts, {0}))
        rank->set_spriteName(cv::ConcatParts({CV_LIT(kRankSpritePrefix), cv::DecimalDigits(unit->GetBand())}));
    RecruitText(ScreenParts::PartAt<NGUI::UILabel>(parts, {1}), cv::DecimalText(unit->GetParam3Total()));
    RecruitText(ScreenParts::PartAt<NGUI::UILabel>(parts, {2}),
                Localization::Get(RecruitmentPickerEntry::RankKey((*pickerEntries)[realIndex]->rank)));
    RecruitText(ScreenParts::PartAt<NGUI::UILabel>(parts, {3}),
                cv::ConcatParts({CV_LIT(kPickerLevelPrefix), cv::DecimalDigits(unit->GetLevel())}));
    ScreenParts::SetShown(ScreenParts::ChildAt(at, 1), false);
    // Child 0 of the mark is the sign of the chosen unit, child 1 that of a used one. Both
    // branches set the signs explicitly, since a recycled row still carries those of its former
    // unit.
    Transform* mark = ScreenParts::ChildAt(at, 4);
    const bool chosen = unit->GetUnitKey() == selectedUnitId;
    // Used is tested first, so a unit that is both used and selected shows as used.
    if (UserProfile::get_Instance()->IsUnitUsed(unit->GetUnitKey()))
    {
        ScreenParts::SetShown(mark, true);
        ScreenParts::SetShown(ScreenParts::ChildAt(mark, 0), false);
        ScreenParts::SetShown(ScreenParts::ChildAt(mark, 1), true);
    }
    else
    {
        ScreenParts::SetShown(ScreenParts::ChildAt(mark, 1), false);
        ScreenParts::SetShown(mark, chosen);
        if (chosen)
            ScreenParts::SetShown(ScreenParts::ChildAt(mark, 0), true);
    }
    // Only the first match is taken; from then on clicks move the marker, and OnClickPickerItem
    // needs it to unmark the old row.
    if (chosen && selectedMarker == nullptr)
        selectedMarker = mark;
}

void RecruitmentScreen::OnClickPickerItem()
{
    const int64_t id = LongTag::ValueOn(NGUI::UIButton::current, 0);
    // A row without a tag and a unit already used are ignored, and the selection stays as it was.
    if (id == 0 || UserProfile::get_Instance()->IsUnitUsed(id))
        return;
    // The old sign goes off before the new one comes on. In this order a second click on the
    // chosen row leaves its sign visible; the other way round would remove it.
    ScreenParts::SetShown(ScreenParts::ChildAt(selectedMarker, 0), false);
    Transform* mark = ScreenParts::ChildAt(NGUI::UIButton::current->get_transform(), 4);
    ScreenParts::SetShown(mark, true);
    ScreenParts::SetShown(ScreenParts::ChildAt(mark, 0), true);
    selectedUnitId = id;
    selectedMarker = mark;
}

void RecruitmentScreen::OnClickConfirmAssign()
{
    if (selectedUnitId == 0)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kChooseUnitKey));
        return;
    }
    // Asked again at this point because selectedUnitId outlives the click that set it, and the
    // unit may have been used since.
    if (UserProfile::get_Instance()->IsUnitUsed(selectedUnitId))
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kCannotAssignKey));
        return;
    }
    RequestParams::Build(RecruitmentSlotRules::AssignCommand(currentSlot, selectedUnitId),
                         cv::Bind<&RecruitmentScreen::OnAssignSucceeded>(this),
                         cv::Bind<&RecruitmentScreen::OnRequestFailed>(this));
}

// Takes the unit's key from text2 and the slot's new values as JSON from text3. Both are read and
// checked before the profile is changed, so a bad reply changes nothing.
void RecruitmentScreen::OnAssignSucceeded(UserValueRecord* reply)
{
    UserProfile* profile = UserProfile::get_Instance();
    RecruitmentSlotUpdate* update = nullptr;
    int64_t unitId = 0;
    try
    {
        unitId = reply != nullptr ? ValueConvert::ToLong(reply->text2.Get()) : 0;
        update = reply != nullptr && !cv::Str::IsNullOrEmpty(reply->text3)
                     ? JsonUtil::Deserialize<RecruitmentSlotUpdate>(reply->text3)
                     : nullptr;
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The assignment's answer was not read: {0}"), e->get_Message()));
        // An unreadable number or JSON ends in the same branch as an empty reply, which logs and
        // redraws.
        update = nullptr;
    }
    if (update == nullptr || unitId == 0 || profile->GetRecruitSlot(update->slotIndex) == nullptr)
    {
        GameLog::Error(CV_LIT(u"The assignment's answer names no slot or unit; nothing changed"));
        Refresh();
        return;
    }
    profile->AddUsedUnit(unitId);
    // The old price and third value have to be read before ApplySlotUpdate overwrites them; read
    // later, the effect would see no change.
    const int32_t oldPrice = profile->GetSlotCurrentPrice(update->slotIndex);
    const int32_t oldThird = profile->GetSlotThirdValue(update->slotIndex);
    profile->ApplySlotUpdate(update->AsSlotUpdate());
    const int32_t newPrice = update->price;
    const bool changed = update->third != oldThird;
    RecruitmentScreen* self = this;
    // The prices are fixed now, while the slot is read from currentSlot when the effect runs. The
    // effect is stored and not started, because the result popup comes first.
    pendingOnEnable = cv::Delegate<void()>::FromLambda([self, oldPrice, newPrice, changed]() {
        if (ScreenParts::IsLive(self))
            self->StartAssignEffect(self->currentSlot, oldPrice, newPrice, changed);
    });
    // The model on display names the character; the profile's slot is asked only when the list
    // does not reach that far.
    const int32_t characterId = update->slotIndex < slotModels->get_Count()
                                    ? (*slotModels)[update->slotIndex]->GetMasterId()
                                    : profile->GetSlotCharacterId(update->slotIndex);
    PopupManager* popups = PopupManager::GetInstance();
    popups->ShowPopup4(
        RecruitPicture(characterId),
        Localization::Get(cv::ConcatParts({cv::DecimalDigits(update->result), CV_LIT(kResultKeySuffix)})).Get(),
        Localization::Get(cv::ConcatParts({cv::DecimalDigits(characterId), CV_LIT(kNameKeySuffix)})).Get(),
        cv::BoxValue<int32_t>(0), nullptr, RecruitmentSlotRules::PriceDropPercent(oldPrice, newPrice));
    // The sound is optional: without a sound manager or a clip the rest goes on unchanged.
    if (SoundManager* sounds = popups->GetSoundManager(); sounds != nullptr && assignClip != nullptr)
        sounds->PlayEffect(assignClip, false, false);
    // The result popup covers the screen; its closing enables the screen again, which plays the
    // count-down. Without the popup layer the screen goes on at once.
    if (get_gameObject()->get_activeInHierarchy())
    {
        BuildSlotModels();
        Refresh();
        if (cv::Delegate<void()>* pending = pendingOnEnable)
        {
            // Cleared before the call as in OnEnable, so closing the popup does not play the
            // effect a second time.
            pendingOnEnable = nullptr;
            pending->Invoke();
        }
    }
}

namespace
{
// Plays the price effect on one slot. The texts, the price count and the change marker are started
// before the first wait, so they run at once; the balloon follows after the delay, and balloon and
// marker are hidden together at the end.
cv::Coroutine RecruitAssignSteps(RecruitmentScreen* screen, int32_t slot, int32_t oldPrice, int32_t newPrice, bool changed)
{
    Transform* info = ScreenParts::ChildAt(screen->SlotItem(slot), 1);
    Transform* buy = UIManager::FindNamed(info, kRecruitBuyCurrentName);
    Transform* balloon = screen->BalloonTransform();
    // There is one balloon for all slots, so it is moved under the buy button of the slot that
    // changed.
    if (ScreenParts::IsLive(balloon) && ScreenParts::IsLive(buy))
        balloon->set_parent(buy);
    RecruitText(ScreenParts::PartAt<NGUI::UILabel>(balloon, {1}),
                Localization::Get(UIManager::TextOf(RecruitmentSlotRules::PriceBalloonKey(oldPrice, newPrice))));
    // The difference is taken in 64 bits, so two extreme prices cannot overflow it. A fall from
    // 500 to 350 shows 150 after the prefix.
    RecruitText(ScreenParts::PartAt<NGUI::UILabel>(balloon, {0}),
                cv::ConcatParts({CV_LIT(RecruitmentScreen::kPriceDropPrefix),
                                 cv::DecimalText(int64_t{oldPrice} - newPrice)}));
    // The count-down runs on the screen itself (the scene manager's routine, started here).
    NGUI::UILabel* price = RecruitLabelAt(info, kRecruitCurrentPriceName);
    // Refresh has already written the new price, so an unchanged or higher price needs no count
    // and the label simply stays.
    if (oldPrice > newPrice && ScreenParts::IsLive(price))
        screen->StartCoroutine(GameSceneManager::CountUpRoutine(price, cv::EmptyString(), nullptr, cv::EmptyString(),
                                                                cv::EmptyString(), nullptr, kRecruitCountStart,
                                                                kRecruitCountDuration, static_cast<float>(oldPrice),
                                                                static_cast<float>(newPrice)));
    Transform* marker = screen->MarkerTransform();
    Transform* assign = UIManager::FindNamed(info, kRecruitAssignName);
    if (changed && ScreenParts::IsLive(marker) && ScreenParts::IsLive(assign))
    {
        marker->set_position(assign->get_position());
        ScreenParts::SetShown(marker, true);
    }
    co_yield cv::New<VexraEngine::WaitForSeconds>(kRecruitBalloonDelay);
    // The balloon is checked again, since it may have been destroyed during the wait. Place and
    // scale are set after the change of parent, relative to the new button.
    if (ScreenParts::IsLive(balloon))
    {
        balloon->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
        ScreenParts::SetShown(balloon, true);
        balloon->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
    }
    co_yield cv::New<VexraEngine::WaitForSeconds>(kRecruitBalloonHold);
    // A routine that StartAssignEffect stops does not get this far; OnEnable hides both parts as
    // well.
    ScreenParts::SetShown(balloon, false);
    ScreenParts::SetShown(marker, false);
}
}  // namespace

void RecruitmentScreen::StartAssignEffect(int32_t slot, int32_t oldPrice, int32_t newPrice, bool changed)
{
    // Balloon and marker are shared, so an earlier effect is stopped before a new one uses them;
    // otherwise its end would hide the new balloon too soon.
    if (assignEffectRoutine != nullptr)
        StopCoroutine(assignEffectRoutine);
    // Kept for reading from outside; RecruitmentRun logs them.
    lastOldPrice = oldPrice;
    lastNewPrice = newPrice;
    assignEffectRoutine = StartCoroutine(PlayRoutine::Make(RecruitAssignSteps(this, slot, oldPrice, newPrice, changed)));
}

// --- Refresh and purchases ------------------------------------------------------------------------------

int32_t RecruitmentScreen::PaidRefreshPrice()
{
    // An empty text gives a price of 0, while a text that is no number gives -1, which the callers
    // test for and refuse.
    try
    {
        const cv::Str text = ModelTable::get_Instance()->GetValueOrEmpty(CV_LIT(kPaidRefreshPriceKey));
        return cv::Str::IsNullOrEmpty(text) ? 0 : ValueConvert::ToInt(text.Get());
    }
    catch (System::Exception*)
    {
        GameLog::Error(CV_LIT(u"The paid refresh's price is no number; the refresh is refused"));
        return -1;
    }
}

void RecruitmentScreen::OnClickRefresh()
{
    UserProfile* profile = UserProfile::get_Instance();
    std::vector<RecruitmentSlotView> filled;
    // The rules get only the state and grade of each filled slot, in slot order, and decide from
    // these and the tickets whether and what to ask.
    for (int32_t i = 0, n = profile->CountFilledSlots(); i < n; ++i)
        filled.push_back({profile->GetSlotState(i), profile->GetSlotGrade(i)});
    const RecruitmentRefreshStep step = RecruitmentSlotRules::ChooseRefresh(
        profile->HasTickets(-1) ? 1 : 0, filled.data(), static_cast<int32_t>(filled.size()));
    if (step == RecruitmentRefreshStep::SendAtOnce)
    {
        SendRefresh(false);
        return;
    }
    HideSlotParts();
    // The steps that ask before spending a ticket share this dialog and differ only in the text
    // RefreshKey gives.
    if (step != RecruitmentRefreshStep::AskPaid)
    {
        MessageBoxManager::Show(2, Localization::Get(UIManager::TextOf(RecruitmentSlotRules::RefreshKey(step))),
                                cv::Bind<&RecruitmentScreen::OnConfirmTicketRefresh>(this),
                                cv::Bind<&RecruitmentScreen::ShowSlotParts>(this), cv::EmptyString(),
                                cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
        return;
    }
    const int32_t price = PaidRefreshPrice();
    if (price < 0 || !profile->CanAffordCurrency2(-price))
        return;
    MessageBoxManager::Show(2, Localization::Get(CV_LIT(RecruitmentSlotRules::kPaidRefreshKey)),
                            cv::Bind<&RecruitmentScreen::OnConfirmPaidRefresh>(this),
                            cv::Bind<&RecruitmentScreen::ShowSlotParts>(this), RewardManager::get_Instance()->GetIconName(2, nullptr),
                            cv::DecimalText(price), cv::EmptyString(), cv::EmptyString());
}

void RecruitmentScreen::OnConfirmTicketRefresh()
{
    // The tickets are checked again at the answer, since their number may have changed while the
    // dialog was open.
    if (UserProfile::get_Instance()->HasTickets(-1))
        SendRefresh(false);
}

void RecruitmentScreen::OnConfirmPaidRefresh()
{
    const int32_t price = PaidRefreshPrice();
    // The price is read anew and the cost is passed as a negative change: a price of 300 asks for
    // -300.
    if (price >= 0 && UserProfile::get_Instance()->CanAffordCurrency2(-price))
        SendRefresh(true);
}

void RecruitmentScreen::SendRefresh(bool paid)
{
    slotModels->Clear();
    GameFieldManager* field = GameFieldManager::GetInstance();
    // The command also says whether this screen's guide is the one running at the moment; with no
    // field manager that counts as no.
    UserValueRecord* record =
        RecruitmentSlotRules::RefreshCommand(paid, field != nullptr && field->GetCurrentGuide() == kGuideId);
    ScreenParts::SetShown(slotPanel, false);
    ScreenParts::SetShown(pickerPanel, false);
    // This callback captures nothing of the screen, so it can run after the screen is gone.
    RequestParams::Build(record, cv::Delegate<void(UserValueRecord*)>::FromLambda([](UserValueRecord*) {
                             if (UiPanelRegistry* panels = UiPanelRegistry::GetInstance())
                                 panels->ShowCutIn();
                         }),
                         cv::Bind<&RecruitmentScreen::OnRequestFailed>(this));
}

void RecruitmentScreen::OnClickBuyFixed()
{
    // Room for another character is checked before the dialog opens, so no purchase is offered
    // that could not be taken in.
    if (!RewardManager::get_Instance()->CheckCapacity(kCharacterKind, 0))
        return;
    // Noted now, because by the time the dialog is answered the current button is no longer the
    // one in this slot.
    currentSlot = RecruitPressedSlot();
    const int32_t price = UserProfile::get_Instance()->GetSlotFixedPrice(currentSlot);
    HideSlotParts();
    MessageBoxManager::Show(2, Localization::Get(CV_LIT(kBuyKey)), cv::Bind<&RecruitmentScreen::ConfirmBuyFixed>(this),
                            cv::Bind<&RecruitmentScreen::ShowSlotParts>(this), RewardManager::get_Instance()->GetIconName(2, nullptr),
                            cv::DecimalText(price), cv::EmptyString(), cv::EmptyString());
}

void RecruitmentScreen::OnClickBuyCurrent()
{
    if (!RewardManager::get_Instance()->CheckCapacity(kCharacterKind, 0))
        return;
    currentSlot = RecruitPressedSlot();
    // The price is kept together with the slot, so the amount checked on confirmation is the one
    // the dialog showed. The fixed price is instead read again from the profile.
    keptPrice = UserProfile::get_Instance()->GetSlotCurrentPrice(currentSlot);
    HideSlotParts();
    MessageBoxManager::Show(2, Localization::Get(CV_LIT(kBuyKey)), cv::Bind<&RecruitmentScreen::ConfirmBuyCurrent>(this),
                            cv::Bind<&RecruitmentScreen::ShowSlotParts>(this), RewardManager::get_Instance()->GetIconName(1, nullptr),
                            cv::DecimalText(keptPrice), cv::EmptyString(), cv::EmptyString());
}

void RecruitmentScreen::ConfirmBuyFixed()
{
    UserProfile* profile = UserProfile::get_Instance();
    const int32_t price = profile->GetSlotFixedPrice(currentSlot);
    // A slot without a price row would pass any balance: it is never sent.
    if (RecruitmentSlotRules::PurchaseStep(profile->GetCurrencyB(), price) == RecruitmentPurchaseStep::NoPrice)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The recruitment slot {0} has no fixed price; nothing was sent"), currentSlot));
        MessageBoxManager::ShowMessageKey(MessageBoxManager::CurrencyBShortageKey());
        return;
    }
    // The cost goes in as a negative change, so a price of 300 asks for -300; when the balance
    // does not allow it, nothing is sent.
    if (!profile->CanAffordCurrency2(-price))
        return;
    RequestParams::Build(RecruitmentSlotRules::BuyCommand(true, currentSlot),
                         cv::Bind<&RecruitmentScreen::OnBuySucceeded>(this),
                         cv::Bind<&RecruitmentScreen::OnRequestFailed>(this));
}

void RecruitmentScreen::ConfirmBuyCurrent()
{
    UserProfile* profile = UserProfile::get_Instance();
    // Refuses a slot without a price in the same way as ConfirmBuyFixed, but against currency A
    // and the kept price.
    if (RecruitmentSlotRules::PurchaseStep(profile->GetCurrencyA(), keptPrice) == RecruitmentPurchaseStep::NoPrice)
    {
        MessageBoxManager::ShowMessageKey(MessageBoxManager::CurrencyAShortageKey());
        return;
    }
    if (!profile->CanAffordCurrency1(-keptPrice))
        return;
    RequestParams::Build(RecruitmentSlotRules::BuyCommand(false, currentSlot),
                         cv::Bind<&RecruitmentScreen::OnBuySucceeded>(this),
                         cv::Bind<&RecruitmentScreen::OnRequestFailed>(this));
}

void RecruitmentScreen::OnBuySucceeded(UserValueRecord* reply)
{
    int32_t slot = 0;
    // The reply's text1 must be a number that names an existing slot; otherwise the error is
    // logged, no state changes and the screen is redrawn.
    if (reply == nullptr || !UserValueRecord::TryParseInt(reply->text1, slot) ||
        UserProfile::get_Instance()->GetRecruitSlot(slot) == nullptr)
    {
        GameLog::Error(CV_LIT(u"The purchase's answer names no slot; nothing changed"));
        Refresh();
        return;
    }
    // Set before the redraw, so that Refresh leaves the slot out and places the remaining ones
    // anew.
    UserProfile::get_Instance()->SetSlotState(slot, kBoughtState);
    PopupManager::GetInstance()->ShowPopup18(cv::BoxValue<int32_t>(0), cv::BoxValue<int32_t>(0), nullptr);
    // If the popup has disabled the screen, the redraw is left to the next OnEnable.
    if (get_gameObject()->get_activeInHierarchy())
        Refresh();
}

// A failed request changes no slot. Refresh brings the slot panel back, which the picker or
// SendRefresh had hidden.
void RecruitmentScreen::OnRequestFailed(UserValueRecord*) { Refresh(); }

// RecruitmentRun has no registration beside its own code; it is registered here together with the
// screen it drives.
void RegisterRecruitmentClasses(cv::Image* image)
{
    cv::RegisterClass<RecruitmentPickerEntry>(image);
    cv::RegisterClass<RecruitmentSlotUpdate>(image);
    cv::RegisterClass<RecruitmentScreen>(image);
    cv::RegisterClass<RecruitmentRun>(image);
}
}  // namespace Game
