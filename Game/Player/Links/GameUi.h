#pragma once
// The game's screens as the player's state reaches them: the UI manager's reward popup and notices,
// its displays' redraws and routines, a unit's XP gain and stat changes, the running banner and its
// text, the special-entry flag and the auto-play indicator; the notice line's notices and count; the popups by id (open, redraw, close, the messages of the list popup 11, the
// parameter popup 4, the status change popup 50, an info panel's value); and the sprite and label
// widgets a reward fills. Message boxes go through the request layer's Game/Server/Transport/MessageBoxLink.h.
//
// The screens sit above the player's state (UIManager, PopupManager and the widgets of Game/UI): the
// UI layer's InstallUiHooks (Game/UI/UiHooks.cpp, called from RegisterGameClasses) installs their
// answers with GameUi::Install. Until it does (a lower layer's own test program), each call does the
// least: a request to show or redraw something does nothing, a query answers false, a widget counts
// as absent (so nothing is filled), and the date check of a dated entry answers false. Main thread
// only.
//
//     Game::GameUi::ShowRewardNotice(20, key, 3);
//     if (Game::GameUi::IsPopupOpen(kCharacterDetailPopup)) Game::GameUi::RefreshPopup(kCharacterDetailPopup);
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/String.h"

namespace Game
{
class CharacterUnitModel;

class GameUi final
{
public:
    // The UI's answers; the UI layer installs a table with every entry set.
    struct Hooks
    {
        // The UI manager (UIManager.h names each call).
        void (*showRewardPopup)(int32_t kind, System::Object* key, int32_t count);
        void (*showRewardNotice)(int32_t kind, System::Object* key, int32_t count);
        void (*refreshMaterialDisplay)();
        void (*startRefreshRoutine)(int32_t value);
        void (*requestUpdate)();
        void (*showUnitPopup)(int32_t popupId, int64_t unitKey);
        void (*showXpGain)(int64_t unitKey, int32_t levels, int32_t value, float before, float after);
        void (*onStatAChanged)(int64_t unitKey);
        void (*onStatBChanged)(int64_t unitKey);
        void (*startBanner)(int32_t value);
        void (*stopBanner)();
        void (*showBannerText)(cv::Str text);
        bool (*isActiveNow)(cv::Str startText, cv::Str endText, int64_t nowMillis);
        void (*setSpecialEntryFlag)(bool on);
        bool (*isTrackIndicatorShown)(int32_t kind);
        void (*refreshTrackIndicators)();
        void (*applyTracksToPlay)();
        void (*showAutomationResult)(int32_t code, int32_t value, int32_t kind, cv::Str key, int32_t count);
        void (*refreshStepDisplay)();
        void (*refreshPointsDisplay)();
        bool (*isAutoRoutineRunning)();
        void (*setAutoIndicator)(bool on);
        void (*setAutoRoutine)(bool on);
        // The notice queue (Game/UI/Notices/NoticeQueue.h): a notice under a title, of a channel (0: a plain one),
        // and the unread count it shows.
        void (*addNotice)(cv::Str title, cv::Str text, int32_t channel);
        void (*setNoticeCount)(int32_t count);
        // The popups (PopupManager.h names each call).
        bool (*isPopupOpen)(int32_t id);
        void (*refreshPopup)(int32_t id);
        void (*closePopup)(int32_t id);
        void (*sendToPopup11)(cv::Str message);
        void (*refresh4)(int32_t page);
        void (*setPanelLabel)(int32_t id, System::Object* value);
        bool (*checkManagerStates)();
        void (*showPopup50)(bool flag, int32_t oldValue, int32_t newValue);
        // The UI kit's widgets (Kits/NGUI UISprite, UILabel): a sprite or label the caller was handed;
        // the mode flag is the sprite's second material variant.
        bool (*isWidgetAlive)(System::Object* widget);
        void (*setSpriteName)(System::Object* sprite, cv::Str name);
        void (*setLabelText)(System::Object* label, cv::Str text);
        void (*setWidgetModeFlag)(System::Object* widget, bool flag);
        // The menu screens (MenuScreenManager.CloseAll): every one closed.
        void (*closeAllMenus)();
        // After an item's use: a value panel of the UI manager, the popups' root, every open popup,
        // and the character detail screen's view of a unit's level change.
        void (*refreshValuePanel)(int32_t panel);
        void (*refreshPopupRoot)();
        void (*refreshAllPopups)();
        void (*showLevelChange)(CharacterUnitModel* unit, int32_t oldLevel, int32_t newLevel, float oldProgress,
                                float newProgress);
        // The play HUD's item bar: its slots' and the fixed item's counts after the inventory changed.
        void (*refreshItemBar)();
        // The hub's profile counters: counter 1 or 2 (the currencies) or 3 (the held record's
        // count) changed; the panel counts it up.
        void (*animateCounter)(int32_t counter);
        // The level-up and unit reveal (popup 34): the units' levels before, their keys, the
        // leader's result values.
        void (*showPopup34)(System::Object* oldLevels, System::Object* unitKeys, System::Object* result);
    };

    // Installs the table (kept, not copied); null removes it.
    static void Install(const Hooks* hooks);
    // Closes every menu screen.
    static void CloseAllMenus();

    // The reward popup for one granted reward, and a granted reward's short notice (the UI ignores
    // kinds without a notice).
    static void ShowRewardPopup(int32_t kind, System::Object* key, int32_t count);
    static void ShowRewardNotice(int32_t kind, System::Object* key, int32_t count);
    static void RefreshMaterialDisplay();
    static void StartRefreshRoutine(int32_t value);
    // The screens that show the player's progress redraw at the next frame.
    static void RequestUpdate();
    // A unit's popup (the character detail popup) for the unit key.
    static void ShowUnitPopup(int32_t popupId, int64_t unitKey);
    // A unit's XP gain: the levels gained, a constant, the progress before and after.
    static void ShowXpGain(int64_t unitKey, int32_t levels, int32_t value, float before, float after);
    // What shows a unit's current stat A (or B) redraws.
    static void OnStatAChanged(int64_t unitKey);
    static void OnStatBChanged(int64_t unitKey);
    static void StartBanner(int32_t value);
    static void StopBanner();
    // A text in the banner line.
    static void ShowBannerText(cv::Str text);
    // Whether start < now < end (Unix milliseconds of the server clock) for a dated entry's texts.
    static bool IsActiveNow(cv::Str startText, cv::Str endText, int64_t nowMillis);
    // The flag the screens keep while a dated entry of the special name is active.
    static void SetSpecialEntryFlag(bool on);
    static cv::Str SpecialEntryName() { return CV_LIT(u"special_entry"); }
    // The play screen's track indicators: whether the kind shows one, their redraw, and the tracks'
    // state handed to the running play.
    static bool IsTrackIndicatorShown(int32_t kind);
    static void RefreshTrackIndicators();
    static void ApplyTracksToPlay();
    // The result of an automatic combine or sale: the action code, a value, the reward kind, key
    // and count.
    static void ShowAutomationResult(int32_t code, int32_t value, int32_t kind, cv::Str key, int32_t count);
    static void RefreshStepDisplay();
    static void RefreshPointsDisplay();
    // The item bar's counts redraw (nothing while it is not shown).
    static void RefreshItemBar();
    // A profile counter changed (1 and 2 the currencies, 3 the held record's count).
    static void AnimateCounter(int32_t counter);
    // The auto-play routine and indicator.
    static bool IsAutoRoutineRunning();
    static void SetAutoIndicator(bool on);
    static void SetAutoRoutine(bool on);
    // A notice in the notice line, under its title; channel 0 is a plain notice, 101-104 typed ones.
    static void AddNotice(cv::Str title, cv::Str text, int32_t channel);
    static void SetNoticeCount(int32_t count);

    // True when the popup is open and active.
    static bool IsPopupOpen(int32_t id);
    // Redraws the popup's screen when it has one (open or hidden behind another).
    static void RefreshPopup(int32_t id);
    static void ClosePopup(int32_t id);
    static void SendToPopup11(cv::Str message);
    // Redraws the parameter popup (4) when it is open; the value selects its page.
    static void Refresh4(int32_t page);
    // Hands the value to the info panel of the popup's screen when the popup is open.
    static void SetPanelLabel(int32_t id, System::Object* value);
    // Lets the popups settle before a new box: true when they were busy.
    static bool CheckManagerStates();
    // The status change popup (50) with the flag and the values before and after the change.
    static void ShowPopup50(bool flag, int32_t oldValue, int32_t newValue);
    // The level-up and unit reveal (34) with the units' old levels (a list of ints), their keys (a
    // list of 64-bit ints) and the leader's four result values (a list of ints, or null).
    static void ShowPopup34(System::Object* oldLevels, System::Object* unitKeys, System::Object* result);
    // The UI manager's value panels: 1 shows value A, 2 value B, 3 the lantern count.
    static constexpr int32_t kValuePanelA = 1, kValuePanelB = 2, kLanternPanel = 3;
    static void RefreshValuePanel(int32_t panel);
    static void RefreshPopupRoot();
    // Redraws every open, active popup.
    static void RefreshAllPopups();
    // The character detail screen (popup 1's) shows the unit's level and progress (toward the next
    // level) before and after a change.
    static constexpr int32_t kCharacterDetailPopup = 1;
    static void ShowLevelChange(CharacterUnitModel* unit, int32_t oldLevel, int32_t newLevel, float oldProgress,
                                float newProgress);

    // A widget that exists and was not destroyed; the fillers skip the others.
    static bool IsWidgetAlive(System::Object* widget);
    static void SetSpriteName(System::Object* sprite, cv::Str name);
    static void SetLabelText(System::Object* label, cv::Str text);
    static void SetWidgetModeFlag(System::Object* widget, bool flag);

    // The shortage messages of the two currencies, shown by key (MessageBoxManager names them too).
    static cv::Str CurrencyAShortageKey() { return CV_LIT(u"msg_coin_insufficient"); }
    static cv::Str CurrencyBShortageKey() { return CV_LIT(u"msg_gem_insufficient"); }
    static void ShowCurrencyAShortage();
    static void ShowCurrencyBShortage();
};
}  // namespace Game
