/*
 * Passes requests from the player's state to the screens through one installed table of function
 * pointers. Methods that show or redraw go through GAME_UI_CALL, and those that ask a question go
 * through GAME_UI_QUERY; both look up the table pointer afresh on each call. The two currency
 * shortage messages skip the table and go to the message box link by key.
 */
#include "Game/Player/Links/GameUi.h"

#include "Game/Server/Transport/MessageBoxLink.h"

namespace Game
{
namespace
{
// Installed once at registration, read on the main thread: plain static storage.
constinit const GameUi::Hooks* installedUi = nullptr;
}  // namespace

// Only the pointer is stored, so the table must outlive its use here, and a later change to its
// entries takes effect on the next call. Installing another table replaces the first one whole.
void GameUi::Install(const Hooks* hooks) { installedUi = hooks; }

// Only the table pointer is tested, not the single entry, so a table with a null entry would crash
// when that entry is called. The do/while makes the expansion one statement that takes its own
// semicolon, which keeps it valid under an if without braces. The hook argument is the member's
// name, and an empty argument list gives a plain call such as installedUi->stopBanner().
#define GAME_UI_CALL(hook, ...)             \
    do                                      \
    {                                       \
        if (installedUi != nullptr)         \
            installedUi->hook(__VA_ARGS__); \
    } while (false)
// The && stops before the table is read when none is installed, which gives false. The outer
// parentheses keep the expression whole wherever it is used.
#define GAME_UI_QUERY(hook, ...) (installedUi != nullptr && installedUi->hook(__VA_ARGS__))

void GameUi::ShowRewardPopup(int32_t kind, System::Object* key, int32_t count)
{
    GAME_UI_CALL(showRewardPopup, kind, key, count);
}
void GameUi::ShowRewardNotice(int32_t kind, System::Object* key, int32_t count)
{
    GAME_UI_CALL(showRewardNotice, kind, key, count);
}
void GameUi::RefreshMaterialDisplay() { GAME_UI_CALL(refreshMaterialDisplay); }
void GameUi::StartRefreshRoutine(int32_t value) { GAME_UI_CALL(startRefreshRoutine, value); }
void GameUi::RequestUpdate() { GAME_UI_CALL(requestUpdate); }
void GameUi::ShowUnitPopup(int32_t popupId, int64_t unitKey) { GAME_UI_CALL(showUnitPopup, popupId, unitKey); }
void GameUi::ShowXpGain(int64_t unitKey, int32_t levels, int32_t value, float before, float after)
{
    GAME_UI_CALL(showXpGain, unitKey, levels, value, before, after);
}
void GameUi::OnStatAChanged(int64_t unitKey) { GAME_UI_CALL(onStatAChanged, unitKey); }
void GameUi::OnStatBChanged(int64_t unitKey) { GAME_UI_CALL(onStatBChanged, unitKey); }
void GameUi::RefreshItemBar() { GAME_UI_CALL(refreshItemBar); }
void GameUi::AnimateCounter(int32_t counter) { GAME_UI_CALL(animateCounter, counter); }
void GameUi::StartBanner(int32_t value) { GAME_UI_CALL(startBanner, value); }
void GameUi::StopBanner() { GAME_UI_CALL(stopBanner); }
void GameUi::ShowBannerText(cv::Str text) { GAME_UI_CALL(showBannerText, text); }
// Both texts go to the hook unparsed, so their date format is the UI's concern, and the current
// time comes from the caller instead of being read here.
bool GameUi::IsActiveNow(cv::Str startText, cv::Str endText, int64_t nowMillis)
{
    return GAME_UI_QUERY(isActiveNow, startText, endText, nowMillis);
}
void GameUi::SetSpecialEntryFlag(bool on) { GAME_UI_CALL(setSpecialEntryFlag, on); }
bool GameUi::IsTrackIndicatorShown(int32_t kind) { return GAME_UI_QUERY(isTrackIndicatorShown, kind); }
void GameUi::RefreshTrackIndicators() { GAME_UI_CALL(refreshTrackIndicators); }
void GameUi::ApplyTracksToPlay() { GAME_UI_CALL(applyTracksToPlay); }
void GameUi::ShowAutomationResult(int32_t code, int32_t value, int32_t kind, cv::Str key, int32_t count)
{
    GAME_UI_CALL(showAutomationResult, code, value, kind, key, count);
}
void GameUi::RefreshStepDisplay() { GAME_UI_CALL(refreshStepDisplay); }
void GameUi::RefreshPointsDisplay() { GAME_UI_CALL(refreshPointsDisplay); }
bool GameUi::IsAutoRoutineRunning() { return GAME_UI_QUERY(isAutoRoutineRunning); }
void GameUi::SetAutoIndicator(bool on) { GAME_UI_CALL(setAutoIndicator, on); }
void GameUi::SetAutoRoutine(bool on) { GAME_UI_CALL(setAutoRoutine, on); }
void GameUi::AddNotice(cv::Str title, cv::Str text, int32_t channel) { GAME_UI_CALL(addNotice, title, text, channel); }
void GameUi::SetNoticeCount(int32_t count) { GAME_UI_CALL(setNoticeCount, count); }

// With no table this answers false, so a caller that asks before it redraws skips the redraw too.
bool GameUi::IsPopupOpen(int32_t id) { return GAME_UI_QUERY(isPopupOpen, id); }
void GameUi::RefreshPopup(int32_t id) { GAME_UI_CALL(refreshPopup, id); }
void GameUi::ClosePopup(int32_t id) { GAME_UI_CALL(closePopup, id); }
void GameUi::SendToPopup11(cv::Str message) { GAME_UI_CALL(sendToPopup11, message); }
void GameUi::CloseAllMenus() { GAME_UI_CALL(closeAllMenus); }
void GameUi::RefreshValuePanel(int32_t panel) { GAME_UI_CALL(refreshValuePanel, panel); }
void GameUi::RefreshPopupRoot() { GAME_UI_CALL(refreshPopupRoot); }
void GameUi::RefreshAllPopups() { GAME_UI_CALL(refreshAllPopups); }
void GameUi::ShowLevelChange(CharacterUnitModel* unit, int32_t oldLevel, int32_t newLevel, float oldProgress,
                             float newProgress)
{
    GAME_UI_CALL(showLevelChange, unit, oldLevel, newLevel, oldProgress, newProgress);
}
void GameUi::Refresh4(int32_t page) { GAME_UI_CALL(refresh4, page); }
void GameUi::SetPanelLabel(int32_t id, System::Object* value) { GAME_UI_CALL(setPanelLabel, id, value); }
// False without a table reads as not busy, so a caller waiting for the popups to settle goes
// straight on.
bool GameUi::CheckManagerStates() { return GAME_UI_QUERY(checkManagerStates); }
void GameUi::ShowPopup50(bool flag, int32_t oldValue, int32_t newValue)
{
    GAME_UI_CALL(showPopup50, flag, oldValue, newValue);
}
void GameUi::ShowPopup34(System::Object* oldLevels, System::Object* unitKeys, System::Object* result)
{
    GAME_UI_CALL(showPopup34, oldLevels, unitKeys, result);
}

// The fillers rely on this answer: without a table every widget counts as gone, and they leave
// sprites and labels untouched.
bool GameUi::IsWidgetAlive(System::Object* widget) { return GAME_UI_QUERY(isWidgetAlive, widget); }
void GameUi::SetSpriteName(System::Object* sprite, cv::Str name) { GAME_UI_CALL(setSpriteName, sprite, name); }
void GameUi::SetLabelText(System::Object* label, cv::Str text) { GAME_UI_CALL(setLabelText, label, text); }
void GameUi::SetWidgetModeFlag(System::Object* widget, bool flag) { GAME_UI_CALL(setWidgetModeFlag, widget, flag); }

#undef GAME_UI_CALL
#undef GAME_UI_QUERY

// Does not depend on the installed table, so the request is made even before Install has run.
void GameUi::ShowCurrencyAShortage() { ShowMessageBoxKey(CurrencyAShortageKey()); }
void GameUi::ShowCurrencyBShortage() { ShowMessageBoxKey(CurrencyBShortageKey()); }
}  // namespace Game
