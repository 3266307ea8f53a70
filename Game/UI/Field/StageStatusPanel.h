#pragma once
// The stage status line of the play field: a line by the profile's state (state 0: kStatusPrefix
// and the current stage's number, or the stage's text once the stage table holds that number,
// which moves the profile to state 1; states 1 and 4: the stage's text; 2 and 3: their localised
// texts; any other: unchanged), `stateObject` shown in every state but 4, and the panel's
// actions: leaving to another mode, continuing with the party's gauges restored to the system
// parameter kRestorePercentKey (with a continue item, or by the record set's request), the bonus
// information, popup 32 and the shop (popup 100). The boxes' confirms run the panel's own actions.
// It keeps nothing but its parts. Awake finds the dialog (child 0 of `dialogRoot`); enabling the
// panel refreshes it. Main thread only.
//
//     StatusPanel
//     + Game.StageStatusPanel statusLabel=... dialogRoot=... markObject=... stateObject=...
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class StageStatusPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char16_t kStatusPrefix[] = u"Stage ";
    static constexpr const char16_t kLeaveKey[] = u"stage_status_leave";
    static constexpr const char16_t kBonusKey[] = u"stage_status_bonus";
    static constexpr const char16_t kContinueKey[] = u"stage_status_continue";
    static constexpr const char16_t kNoEntryKey[] = u"stage_status_no_entry";
    static constexpr const char16_t kState2Key[] = u"stage_status_state2";
    static constexpr const char16_t kState3Key[] = u"stage_status_state3";
    // The item category of the continue items (slot 1 of the item collection).
    static constexpr const char16_t kContinueCategory[] = u"continue";
    static constexpr const char16_t kRestorePercentKey[] = u"continue_restore_percent";
    // The mode the leave action switches to: the home scene.
    static constexpr const char16_t kLeaveMode[] = u"Home";

    NGUI::UILabel* statusLabel = nullptr;
    VexraEngine::Transform* dialogRoot = nullptr;
    VexraEngine::Component* markObject = nullptr;
    VexraEngine::Component* stateObject = nullptr;
    VexraEngine::Transform* dialog = nullptr;

    void Awake() { FindParts(); }
    void OnEnable() { Refresh(); }
    void FindParts();
    void Refresh();
    void SetDialogHidden(bool hidden);
    void SetMark(bool on);
    void OnLeave();
    void LeaveToMode();
    void OnBonusInfo();
    void OpenPopup32();
    void OnContinue();
    static void OpenShop();
    void ContinueWithEntry();
    void ContinueWithRequest();
    // The percent the party's gauges are restored to on a continue.
    static int32_t RestorePercent();

    CV_CLASS(StageStatusPanel, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(statusLabel, dialogRoot, markObject, stateObject), CV_NONSERIALIZED(dialog),
             CV_METHODS(Awake, OnEnable, FindParts, Refresh, SetDialogHidden, SetMark, OnLeave, LeaveToMode,
                        OnBonusInfo, OpenPopup32, OnContinue, OpenShop, ContinueWithEntry, ContinueWithRequest));

private:
    void HideDialog();
};
}  // namespace Game
