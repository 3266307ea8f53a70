#pragma once
// Game controllers: the connected controllers in connection order, each with an extended or a basic
// gamepad profile (or none), an optional motion profile, a vendor name and a pause handler the
// controller calls when its pause button is pressed. The framework reads as absent until a
// controller is connected or it is made available (then LookUpControllerClass answers true).
//
//     auto* pad = uikit::ConnectGameController(uikit::GameController::Extended("Pad"));
//     pad->extended->buttons[uikit::kButtonA] = {1.0f, true};
//     pad->PressPause();
//
// Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace uikit
{
struct ControllerButton
{
    float value = 0;
    bool pressed = false;
};

// The pressable elements of a gamepad, in this order.
enum ControllerButtonIndex : int32_t
{
    kDpadUp = 0,
    kDpadRight,
    kDpadDown,
    kDpadLeft,
    kLeftShoulder,
    kRightShoulder,
    kLeftTrigger,  // extended profile only
    kRightTrigger,  // extended profile only
    kButtonY,
    kButtonB,
    kButtonA,
    kButtonX,
    kControllerButtonCount
};

struct ExtendedGamepad
{
    float leftX = 0, leftY = 0, rightX = 0, rightY = 0;  // thumbsticks, up is +1
    ControllerButton buttons[kControllerButtonCount];
};

struct BasicGamepad
{
    float dpadX = 0, dpadY = 0;
    ControllerButton buttons[kControllerButtonCount];  // no triggers: those two stay released
};

struct ControllerMotion
{
    float gravity[3] = {0, 0, -1};
    float userAcceleration[3] = {0, 0, 0};
    float rotationRate[3] = {0, 0, 0};
    float attitude[4] = {0, 0, 0, 1};
    // Older profiles do not answer whether they measure attitude and rotation rate.
    bool answersHasAttitude = false;
    bool hasAttitudeAndRotationRate = true;
};

struct GameController
{
    std::optional<ExtendedGamepad> extended;
    std::optional<BasicGamepad> basic;
    std::optional<ControllerMotion> motion;
    std::string vendorName;
    bool attachedToDevice = false;
    std::function<void(GameController&)> pausedHandler;

    static std::unique_ptr<GameController> Extended(std::string vendor);
    static std::unique_ptr<GameController> Basic(std::string vendor);
    // The pause button: the handler, when one is installed.
    void PressPause();
};

// False until a controller connects or the framework is made available.
bool LookUpControllerClass();
int32_t GetControllerClassLookUps();
void SetGameControllerFrameworkAvailable(bool available);
const std::vector<GameController*>& GetGameControllers();
GameController* ConnectGameController(std::unique_ptr<GameController> controller);
// False for an index outside the list.
bool DisconnectGameController(size_t index);
// No controllers, the framework absent, the look-up count zero.
void ResetGameControllers();
}  // namespace uikit
