#pragma once
// The menu shown during a play; what it offers follows the profile's play mode: in mode 1 a note
// with the continue value and a question that heals the party by the continue percentage
// (kContinuePercentKey, as the table gives it) and saves every unit before popup 32 shows; in
// mode 3 the question that ends the ranked play; in mode 6 the one that ends the play. Any other
// mode hides the note and the end button does nothing. It also runs the popup manager's state
// check.
//
// The note's label is child 2 of the child kNoteName. The note's number is the continue
// percentage until the profile's own continue value is built; the ends of a play (the scene
// manager's end and leave, the play-end request) and the item use are not built yet: their
// questions' answers only close the box. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "ScriptingAPI/EngineClasses.h"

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
    static constexpr int32_t kContinuePopup = 32;

    static int32_t ContinuePercent();
    void OnEnable() { ShowModeNote(); }
    void ShowModeNote();
    void OnClickEndPlay();
    void OnClickManagerCheck();
    // Heals every unit by the continue percentage of its full values, saves them, opens popup 32.
    void ContinuePlay();
    void AfterContinuePopup() {}

    CV_CLASS(PlayMenuPanel, VexraEngine::MonoBehaviour,
             CV_METHODS(OnEnable, ShowModeNote, OnClickEndPlay, OnClickManagerCheck, ContinuePlay, AfterContinuePopup));
};
}  // namespace Game
