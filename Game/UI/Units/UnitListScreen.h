#pragma once
// Popup 23's behaviour: the player's units in one of five modes over the kit's wrap content, with
// the mode's side panel (party slots, timer slots, the leader's level-up or the release's yields).
// Its rules and state are UnitListModel's; this draws them and wires the buttons.
//
//     popups->ShowPopup23(0);                      // SetMode(0), then the popup shows: RefreshView
//     screen->Refresh();                           // another subsystem redraws an open screen
//
// The screen's object: children 0-4 are the list root (its child 0 the scroll view whose child 0
// carries the wrap content; its child 1 the empty-list notice), the party panel (child 0 the slots'
// container), the timer slot panel (child 0 the slots' container, child "Occupancy" its count
// label), the level-up panel and the release panel. Named children anywhere below: "Title",
// "Count", "SortBar" (a SharedItemView whose children are the sort buttons in bar order: level,
// rank, class, party first, state; the bar tags each with its index), "ActionMenu" (a LongTag; four button children: detail, add or remove, and two
// unused here) and the buttons "CloseButton", "ModeButton" (IntTag 1 opens popup 28),
// "ExpandButton", "AutoFillButton", "ClearButton", "LevelUpButton" and "ReleaseButton". The
// level-up panel holds "LevelUpSlots" (pick slots), "TotalExp", "LeaderLevel", "Avatar",
// "PlayerName" and "NextLevel" (its child 0 a second label); the release panel "ReleaseSlots"
// (pick slots) and "Yields" (five slots: child 0 the icon, child 1 the amount).
//
// A list item (a copy of unitItemPrefab): a LongTag, a kit button, child 0 the portrait, and the
// named children "Background", "Info" ("ClassIcon", "RankIcon", "Level", "Name", "Gauges" with two
// progress bars), "PartyMark", "PickMark", "Timer" (child 1 its label), "Dark", "New", "Lock" and
// "Engaged". Ten items are made whatever the capacity; rows past the shown units are drawn empty.
// A timer slot (timedSlotPrefab): an IntTag, a kit button, child 0 the unit group (a sprite; its
// child 0 the finished marker, child 1 the running marker), child 1 the lock group, child 2 the
// empty group. A party slot (partySlotPrefab): a LongTag, a UnitPartySlot (its press and drag),
// child 0 the unit group ("RankIcon", "Level", "Dark"), child 1 the empty group. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/SharedItemView.h"
#include "Game/UI/Units/UnitListModel.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "Game/Scene/IntTag.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
class CharacterUnitModel;
class UnitParty;
class UnitListScreen;

// A party slot's press, handed to the screen: a press starts the drag routine, which moves the
// slot under the finger until the release ends it.
class UnitPartySlot final : public VexraEngine::MonoBehaviour
{
public:
    UnitListScreen* screen = nullptr;
    bool pressed = false;
    void OnPress(bool down);
    CV_CLASS(UnitPartySlot, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(screen, pressed), CV_METHODS(OnPress));
};

// The parts of one list item, found once when the item is made (the item's children by name).
class UnitListItem final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Transform* portrait = nullptr;
    NGUI::UIWidget* portraitWidget = nullptr;
    // The portrait's texture widget (child 0 when it is one): the unit's picture by its display name.
    NGUI::UITexture* portraitTexture = nullptr;
    NGUI::UIWidget* background = nullptr;
    VexraEngine::Transform* info = nullptr;
    NGUI::UISprite* classIcon = nullptr;
    NGUI::UISprite* rankIcon = nullptr;
    NGUI::UILabel* levelLabel = nullptr;
    NGUI::UILabel* nameLabel = nullptr;
    NGUI::UIProgressBar* gaugeA = nullptr;
    NGUI::UIProgressBar* gaugeB = nullptr;
    VexraEngine::Transform* partyMark = nullptr;
    VexraEngine::Transform* pickMark = nullptr;
    VexraEngine::Transform* timer = nullptr;
    VexraEngine::Transform* timerText = nullptr;
    VexraEngine::Transform* dark = nullptr;
    VexraEngine::Transform* newBadge = nullptr;
    VexraEngine::Transform* lockMark = nullptr;
    VexraEngine::Transform* engaged = nullptr;
    LongTag* tag = nullptr;
    void FindParts();
    // The parts of an item (found and kept on the item the first time).
    static UnitListItem* Of(VexraEngine::Transform* item);
    CV_CLASS(UnitListItem, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(portrait, portraitWidget, portraitTexture, background, info, classIcon, rankIcon, levelLabel, nameLabel,
                              gaugeA, gaugeB, partyMark, pickMark, timer, timerText, dark, newBadge, lockMark, engaged,
                              tag));
};

class UnitListScreen final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 23;
    static constexpr int32_t kBoostPopupId = 14;
    static constexpr float kSlotSpacing = 116.0f;
    static constexpr float kTimerRefreshSeconds = 60.0f;
    // The fixed texts: the player preference of the sort settings, the title prefix, the rank icon
    // prefix, the level prefix, the shared count format, the timer slot count parameter, the add and
    // remove labels, the release title, the level-up texts and the tag and message a saved party is
    // announced with.
    static constexpr const char16_t kSortPrefsKey[] = u"unit_list_sort_settings";
    static constexpr const char16_t kTitlePrefix[] = u"unit_list_title_";
    static constexpr const char16_t kRankIconPrefix[] = u"rank_";
    static constexpr const char16_t kLevelPrefix[] = u"Lv.";
    static constexpr const char16_t kCountFormat[] = u"{0}/{1}";
    static constexpr const char16_t kTimerSlotParameter[] = u"unit_timer_slot_items";
    static constexpr const char16_t kAddKey[] = u"unit_list_add";
    static constexpr const char16_t kRemoveKey[] = u"unit_list_remove";
    static constexpr const char16_t kReleaseTitleKey[] = u"unit_list_title_release";
    static constexpr const char16_t kLevelUpQuestionKey[] = u"msg_unit_list_level_up";
    static constexpr const char16_t kNothingPickedKey[] = u"msg_unit_list_nothing_picked";
    static constexpr const char16_t kReleaseNothingKey[] = u"msg_unit_list_release_nothing";
    static constexpr const char16_t kReleaseQuestionKey[] = u"msg_unit_list_release";
    static constexpr const char16_t kHighRankKey[] = u"msg_unit_list_release_high_rank";
    static constexpr const char16_t kNoFreeSlotKey[] = u"msg_unit_list_no_free_slot";
    static constexpr const char16_t kLeavePartyKey[] = u"msg_unit_list_leave_party";
    static constexpr const char16_t kMaximumKey[] = u"unit_list_level_max";
    static constexpr const char16_t kNextLevelKey[] = u"unit_list_next_level";
    static constexpr const char16_t kAvatarPrefix[] = u"avatar_";
    static constexpr const char16_t kPartyTag[] = u"SceneMessage";
    static constexpr const char16_t kPartyMessage[] = u"OnPartyChanged";

    VexraEngine::GameObject* unitItemPrefab = nullptr;
    VexraEngine::GameObject* partySlotPrefab = nullptr;
    VexraEngine::GameObject* timedSlotPrefab = nullptr;
    NGUI::UIWrapContent* unitWrap = nullptr;
    VexraEngine::Transform* listRoot = nullptr;
    VexraEngine::Transform* partyPanel = nullptr;
    VexraEngine::Transform* timedSlotPanel = nullptr;
    VexraEngine::Transform* levelUpPanel = nullptr;
    VexraEngine::Transform* materialPanel = nullptr;
    VexraEngine::Transform* actionMenu = nullptr;
    NGUI::UILabel* countLabel = nullptr;
    NGUI::UILabel* titleLabel = nullptr;
    SharedItemView* sortTabBar = nullptr;
    UnitListModel* model = nullptr;
    VexraEngine::Coroutine* timerRoutine = nullptr;
    VexraEngine::Coroutine* dragRoutine = nullptr;
    VexraEngine::WaitForSeconds* minuteWait = nullptr;
    int32_t unitItemCount = UnitListModel::kItemCount;
    bool initialised = false;
    // The step counter of the mode's guide (17 party formation, 23 timers, 18 leader level-up).
    int32_t guideStep = 0;

    UnitListScreen();
    void Awake() { Initialise(); }
    void OnEnable() { RefreshView(); }
    void OnDisable() { OnScreenClosed(); }
    void Initialise();
    // The popup opener's call before it shows the popup ("UnitListScreen.SetMode", the mode).
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void SetMode(int32_t mode);
    void Refresh() { RefreshView(); }
    void RefreshView();
    void BuildList();
    void OnInitializeUnitItem(VexraEngine::GameObject* item, int32_t wrapIndex, int32_t dataIndex);
    void BindUnitItem(VexraEngine::Transform* item, CharacterUnitModel* unit);
    // The data index of the topmost row shown (0 without rows).
    int32_t FirstShownIndex();
    // Every item showing the serial drawn again.
    void RedrawSerial(int64_t serial);
    void CloseActionMenu();
    void MoveActionMenu(VexraEngine::Transform* item);
    void OnUnitItemClicked();
    void OnUnitTapped(VexraEngine::Transform* item);
    void OnCloseClicked();
    void OnModeButtonClicked();
    void OnExpandCapacityClicked();
    void OnSortButtonClicked();
    void ChangeSort(int32_t key);
    void OnListDragStarted() { CloseActionMenu(); }

    // Party formation (modes 0 and 4).
    void ShowPartyPanel();
    void OnPartyToggleClicked();
    void OnAutoFillClicked();
    void OnClearClicked();
    void OnDetailClicked();
    void OnPartySlotPressed(UnitPartySlot* slot);
    void OnScreenClosed();
    // Writes the party when its serials or their order changed; true when it was written.
    bool SaveParty();
    // State 3's save rules: the stored party's members that are not ready leave it, and the last
    // new member that is not ready is dropped with its message.
    void DropUnreadyMembers(UnitParty* party, cv::List<int64_t>* wanted);

    // Timers, level-up and release (modes 1-3).
    void ShowTimedSlotPanel();
    void OnTimedSlotClicked();
    void UnlockNextSlot();
    void OnTimerConfirmed();
    void PlaceOnTimer(int64_t serial);
    void ShowLevelUpPanel();
    void OnLevelUpClicked();
    void ExecuteLevelUp();
    void ShowReleasePanel();
    void ShowReleaseSlots();
    void OnReleaseClicked();
    void ExecuteRelease();
    void SendRelease();
    void OnPickedSlotClicked();

    // The first-use guides, started by each list build of their mode while they are pending; each
    // step shows one page (the new step number) and runs the next step when the page closes.
    static constexpr int32_t kPartyGuide = 17;
    static constexpr int32_t kLevelUpGuide = 18;
    static constexpr int32_t kTimerGuide = 23;
    void StartModeGuide();
    void PartyGuideStep();
    void LevelUpGuideStep();
    void TimerGuideStep();

    // The state value the party rules read (the profile's state code).
    static int32_t StateValue();

    CV_CLASS(UnitListScreen, PopupScreenComponent, CV_SERIALIZED(unitItemPrefab, partySlotPrefab, timedSlotPrefab),
             CV_NONSERIALIZED(unitWrap, listRoot, partyPanel, timedSlotPanel, levelUpPanel, materialPanel, actionMenu,
                              countLabel, titleLabel, sortTabBar, model, timerRoutine, dragRoutine, minuteWait,
                              unitItemCount, initialised, guideStep),
             CV_METHODS(Awake, OnEnable, OnDisable, Initialise, SetMode, Refresh, RefreshView, BuildList,
                        OnInitializeUnitItem, CloseActionMenu, OnUnitItemClicked, OnCloseClicked, OnModeButtonClicked,
                        OnExpandCapacityClicked, OnSortButtonClicked, ChangeSort, OnListDragStarted,
                        OnPartyToggleClicked, OnAutoFillClicked, OnClearClicked, OnDetailClicked, OnScreenClosed,
                        OnTimedSlotClicked, OnTimerConfirmed, OnLevelUpClicked, OnReleaseClicked,
                        OnPickedSlotClicked, PartyGuideStep, LevelUpGuideStep, TimerGuideStep));

private:
    VexraEngine::Transform* FindNamed(cv::Str name);
    void WireButton(const char* name, cv::Delegate<void()>* handler);
    void ShowOnly(VexraEngine::Transform* panel);
    void SetTitle(int32_t number);
    void ShowPickSlots(VexraEngine::Transform* root);
    void CompleteTimer(int64_t serial, bool redrawPanel);
    VexraEngine::Transform* FirstItemOf(int64_t serial);
    // The list item of the topmost row whose tag names a unit passing the test, or null.
    VexraEngine::Transform* FirstItemWhere(bool (*test)(UnitListScreen* screen, CharacterUnitModel* unit));
    static cv::Coroutine TimerRoutine(UnitListScreen* screen);
    static cv::Coroutine DragRoutine(UnitListScreen* screen, UnitPartySlot* slot);
};
}  // namespace Game
