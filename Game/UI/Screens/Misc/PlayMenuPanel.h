#pragma once
// The menu shown during a play; what it offers follows the profile's play mode: in mode 1 a note
// with the profile's continue value and a question that heals the party by the continue
// percentage (kContinuePercentKey, as the table gives it) and saves every unit before popup 32
// shows, whose close ends the play; in mode 3 the question that ends the ranked play (the player
// state's status change of the unflagged kind); in mode 6 the one that ends the play (the scene
// manager's end-of-play report). Any other mode hides the note and the end button does nothing.
// The item button uses the first held item of kind 1 in kItemCategory (the use confirmation) or,
// with none, asks whether to open the shop (popup 100 with 1); the leave button leaves the play
// without a report; the retry button asks the server to start the area run's area again (1309, as
// the area select starts it) and, with the answer's run record adopted, restores the party's
// values and builds the stage anew in the field scene (a refused or failed start shows the area
// select's notice and the play goes on); the check button runs the popup manager's state check;
// the close button closes the menu (the field's display ends its menu mode; a menu outside the
// field only hides).
//
// The note's label is child 2 of the child kNoteName. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class PlayMenuPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char16_t kNoteName[] = u"Note";
    static constexpr const char16_t kNoteKey[] = u"play_menu_note";
    static constexpr const char16_t kContinueQuestionKey[] = u"play_menu_continue";
    static constexpr const char16_t kEndEventQuestionKey[] = u"play_menu_end_event";
    static constexpr const char16_t kEndPlayQuestionKey[] = u"play_menu_end_play";
    static constexpr const char16_t kContinuePercentKey[] = u"continue_heal_percent";
    static constexpr const char16_t kNoItemQuestionKey[] = u"play_menu_no_item";
    static constexpr const char16_t kItemCategory[] = u"play_item";
    static constexpr int32_t kItemSlot = 1;
    static constexpr int32_t kContinuePopup = 32;
    static constexpr int32_t kShopPopupMode = 1;

    static int32_t ContinuePercent();
    void OnEnable() { ShowModeNote(); }
    void ShowModeNote();
    void OnClickEndPlay();
    void OnClickManagerCheck();
    void OnClickUseItem();
    void OnClickLeave();
    void OnClickClose();
    void OnClickRetry();
    void OnRetryStarted(ServerRequest* request);
    void OnRetryFailed(ServerRequest* request);
    void OpenEventScreen();
    // Heals every unit by the continue percentage of its full values, saves them, opens popup 32.
    void ContinuePlay();
    void EndEventPlay();
    void EndModeSixPlay();
    void AfterContinuePopup();

    CV_CLASS(PlayMenuPanel, VexraEngine::MonoBehaviour,
             CV_METHODS(OnEnable, ShowModeNote, OnClickEndPlay, OnClickManagerCheck, OnClickUseItem, OnClickLeave, OnClickClose, OnClickRetry,
                        OpenEventScreen, ContinuePlay, EndEventPlay, EndModeSixPlay, AfterContinuePopup));
};
}  // namespace Game
