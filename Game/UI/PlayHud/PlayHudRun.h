#pragma once
// A scene behaviour for scripted player runs on the test stage, standing in for the field screen
// that builds the play HUD (not built yet): once the stage has its party it puts the profile in the
// play state (as a served stage's answer would), gives the leader the roster's first unit (a new
// player's, wounded to 0 of stat A so that a recovery item applies) and the stage `charges`
// auto-play charges of `chargeSeconds` each, and makes the item bar, the gauge and a unit panel for
// each party unit ("UI/Hud/UnitPanel" under the interface root's "HudLeft", scaled by
// `panelScale`, attached and laid out by the UI manager). A touch that begins within 12 screen
// points of a party unit (the main camera's projection of its body), while the picker is open, is
// the field screen's tap on that unit (UIManager::UseChosenItemOn). The gauge's first tap while it
// holds charges and no countdown runs starts the mode view and the countdown, standing in for the
// auto-play popup's start (popup 80 starts no mode). Every frame it logs what changed, for the run's
// golden lines: "PlayHudRun: slots A B C", "PlayHudRun: picker N", "PlayHudRun: charges N",
// "PlayHudRun: countdown on|off", "PlayHudRun: item N on the leader" (tools/LoopbackServer's
// hud-run-test.sh). At the player frame `noticeFrame` (none at 0) it shows the timed notice and
// the notice banner A over the leader, standing in for the field's notices, and logs
// "PlayHudRun: notice on|off | banner on|off" as they show and hide. Main thread only.
//
//     PlayHud
//     + Game.PlayHudRun charges=2 noticeFrame=500
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class PlayHudRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kTapReach = 12.0f;

    int32_t charges = 2;
    // The seconds one charge lasts on this stage (0: the gauge's own setting).
    int32_t chargeSeconds = 0;
    // The scale of the unit panels' container (their column is 96 units apart).
    float panelScale = 1.0f;
    // The player frame that shows the timed notice and the banner (0: never).
    int32_t noticeFrame = 0;
    static constexpr const char kPanelContainer[] = "HudLeft";
    static constexpr const char16_t kPanelPath[] = u"UI/Hud/UnitPanel";
    bool built = false;
    bool modeStarted = false;
    bool noticesShown = false;
    cv::Str shown = cv::EmptyString();
    cv::Str noticesLogged = cv::EmptyString();

    void Update();
    // The gauge's extra tap handler (see the header).
    void OnGaugeTapped();

    CV_CLASS(PlayHudRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(charges, chargeSeconds, panelScale, noticeFrame),
             CV_NONSERIALIZED(built, modeStarted, noticesShown, shown, noticesLogged),
             CV_METHODS(Update, OnGaugeTapped));

private:
    void Build();
    void MakeUnitPanels();
    void HandleUnitTap();
    void LogChanges();
    void ShowNotices();
    void LogNotices();
};
}  // namespace Game
