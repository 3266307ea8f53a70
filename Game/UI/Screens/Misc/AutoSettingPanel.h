#pragma once
// Popup 70: the roster's units in a row, each with its two gauges, and the buttons that switch the
// player's auto setting (track 2 of UserCollectionModel) off or on through the server (request
// 1329) before running the opener's continuation and closing. A switch to the state already held
// runs the continuation and closes at once, without a request; a change runs it only when the
// server accepts, so a refused change leaves the popup open. Cancel closes without it.
//
// Children of the popup: 1 the message label. `unitRow` (set in the scene) holds the unit slots,
// its child 0 the template: a slot's child 0 is the unit's icon sprite, children 1 and 2 its first
// and second gauge (kit progress bars). Main thread only.
//
//     panel->Setup(cv::Delegate<void()>::FromLambda([] { ... }));
//     panel->ShowUnits();
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class AutoSettingPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 70;
    static constexpr int32_t kAutoEntry = 2;
    static constexpr float kSlotSpacing = 90.0f;

    // The opener's calls: the message first, the continuation when the popup is made.
    static constexpr const char16_t kLabelCall[] = u"SimpleInfoItem.SetLabel";
    static constexpr const char16_t kSetupCall[] = u"SimpleInfoItem.Setup";

    VexraEngine::Transform* unitRow = nullptr;
    cv::Delegate<void()>* onDone = nullptr;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;

    void Setup(cv::Delegate<void()>* callback) { onDone = callback; }
    void SetLabel(System::Object* text) override;
    void ShowUnits();
    void Done();
    void TurnAutoOff() { Turn(0); }
    void TurnAutoOn() { Turn(1); }
    void Cancel();

    CV_CLASS(AutoSettingPanel, PopupScreenComponent, CV_SERIALIZED(unitRow), CV_NONSERIALIZED(onDone),
             CV_METHODS(Setup, SetLabel, ShowUnits, Done, TurnAutoOff, TurnAutoOn, Cancel));

private:
    // To the value (0 off, 1 on): Done at once when the setting holds it, else the request.
    void Turn(int32_t value);
};
}  // namespace Game
