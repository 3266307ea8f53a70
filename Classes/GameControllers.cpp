/*
 * Polls the connected controllers and writes their state through a replaceable sink as key states
 * and axes. Each poll clears the aggregate buttons, reads the controllers in list order, merges
 * their presses into the aggregate and sends that last. Pause presses arrive between polls through
 * a handler, wait as flags and are used up by the next poll. One static state block holds the
 * flags, the key codes already looked up and the last derived attitude; it is set up on first use
 * and lasts until it is reset.
 */
#include "Classes/GameControllers.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Kits/UIKit/GameController.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/TimeAndInput/KeyNames.h"

namespace
{
// One "joystick button %d" key, with the presses of all controllers in the current poll merged
// into it.
struct AggregatedButton
{
    int32_t keyCode;
    bool pressed;
};

// Only the first four controllers have a pause flag; for later ones button 0 is reported as
// released.
constexpr int32_t kPauseSlots = 4;
// Key codes of "joystick %d button %d" kept after the first look-up (codes never change).
constexpr int32_t kCachedJoysticks = 16;

// Everything that lasts from poll to poll, so that assigning a fresh value is a full reset. The
// sink and the clock stay outside and survive it.
struct PollState
{
    bool initialised = false;
    bool controllerClass = false;
    AggregatedButton aggregated[kJoystickButtonCount] = {};
    uint8_t pausePressed[kPauseSlots] = {};
    float previousAttitude[4] = {0, 0, 0, 1};
    double previousTime = 0;
    int32_t keyCodes[kCachedJoysticks][kJoystickButtonCount] = {};
    // Kept apart from the codes, so that a look-up that gave 0 also counts as done.
    bool keyCodeKnown[kCachedJoysticks][kJoystickButtonCount] = {};
};
constinit PollState g_Poll{};

int32_t DefaultKeyCode(const char* name)
{
    return KeyNameToCode(name);
}

constexpr JoystickSink kInputManagerSink{DefaultKeyCode, ReportJoystickButton, ReportJoystickAxis};
constinit const JoystickSink* g_Sink = &kInputManagerSink;

double SecondsSinceReferenceDate();
using Clock = double (*)();
constinit Clock g_Clock = SecondsSinceReferenceDate;

double SecondsSinceReferenceDate()
{
    // The platform's reference date is 2001-01-01 00:00:00 UTC.
    constexpr double kReferenceDateUnix = 978307200.0;
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() - kReferenceDateUnix;
}

void SetUpOnce()
{
    if (g_Poll.initialised)
        return;
    g_Poll.controllerClass = uikit::LookUpControllerClass();
    for (int32_t n = 0; n < kJoystickButtonCount; ++n)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "joystick button %d", n);
        // The codes come from the sink in use at set-up, so a later change of sink needs
        // ResetJoystickPolling to take effect here.
        g_Poll.aggregated[n] = {g_Sink->keyCode(name), false};
    }
    g_Poll.initialised = true;
}

int32_t IndexOf(const uikit::GameController& controller)
{
    const auto& list = uikit::GetGameControllers();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == &controller)
            return static_cast<int32_t>(i);
    return -1;
}

void ReportElement(int32_t joystick, int32_t number, const uikit::ControllerButton& button)
{
    ReportAggregatedJoystickButton(joystick, number, button.pressed);
    // The axis has the button's number and is not analogue: a value of 0.3 is written as 1.
    g_Sink->setAxis(joystick, number, button.value != 0 ? 1.0f : 0.0f);
}

// Buttons 4..15 in the order of the kit's elements; the basic profile has no triggers.
void ReportButtons(int32_t joystick, const uikit::ControllerButton (&buttons)[uikit::kControllerButtonCount], bool triggers)
{
    for (int32_t i = 0; i < uikit::kControllerButtonCount; ++i)
    {
        // Skipped triggers leave their numbers unused, so the other buttons have the same numbers
        // in both profiles.
        if (!triggers && (i == uikit::kLeftTrigger || i == uikit::kRightTrigger))
            continue;
        ReportElement(joystick, 4 + i, buttons[i]);
    }
}

void ReportMotion(int32_t joystick, const uikit::ControllerMotion& motion)
{
    float rate[3], attitude[4];
    // The controller's own rate and attitude are used unless it says that it has none; only then
    // are they derived from gravity.
    if (!motion.answersHasAttitude || motion.hasAttitudeAndRotationRate)
    {
        std::memcpy(rate, motion.rotationRate, sizeof(rate));
        std::memcpy(attitude, motion.attitude, sizeof(attitude));
    }
    else
    {
        static constexpr float kDown[3] = {0, 0, -1};
        // The derived attitude is the turn that brings gravity onto straight down. Gravity alone
        // says nothing about a turn around itself.
        QuaternionFromTo(motion.gravity, kDown, attitude);
        // d = p^-1 * q with p the previous derived attitude.
        const float* p = g_Poll.previousAttitude;
        // The inverse is the conjugate over the squared length, which stays right when p is not
        // exactly of unit length.
        const float n = p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3];
        const float ix = -p[0] / n, iy = -p[1] / n, iz = -p[2] / n, iw = p[3] / n;
        const float* q = attitude;
        const float dx = iw * q[0] + ix * q[3] + iy * q[2] - iz * q[1];
        const float dy = iw * q[1] - ix * q[2] + iy * q[3] + iz * q[0];
        const float dz = iw * q[2] + ix * q[1] - iy * q[0] + iz * q[3];
        const float dw = iw * q[3] - ix * q[0] - iy * q[1] - iz * q[2];
        const double now = g_Clock();
        // The rate is the turn over the time since the previous derivation; equal timestamps give
        // no rate (and keep the previous attitude for the next one).
        if (now > g_Poll.previousTime)
        {
            // After a reset previousTime is 0, so with the system clock the first interval is
            // hundreds of millions of seconds and the first rate is close to zero.
            const float k = static_cast<float>(1.0 / (now - g_Poll.previousTime));
            rate[0] = std::atan2(2 * (dw * dy + dx * dz), 1 - 2 * (dx * dx + dy * dy)) * k;
            // Rounding can push the argument slightly past 1, where asin would give NaN.
            rate[1] = std::asin(std::fmax(-1.0f, std::fmin(1.0f, 2 * (dw * dx - dy * dz)))) * k;
            // A turn of 0.2 radians about z within 0.1 s has dx = dy = 0, so this is atan2(sin
            // 0.2, cos 0.2) * 10 = 2 radians per second.
            rate[2] = std::atan2(2 * (dx * dy + dw * dz), 1 - 2 * (dx * dx + dz * dz)) * k;
            std::memcpy(g_Poll.previousAttitude, attitude, sizeof(attitude));
            g_Poll.previousTime = now;
        }
        else
        {
            rate[0] = rate[1] = rate[2] = 0;
        }
    }
    for (int32_t i = 0; i < 3; ++i)
    {
        // Gravity takes axes 15 to 17, acceleration 18 to 20, the rate 21 to 23 and the attitude
        // 24 to 27.
        g_Sink->setAxis(joystick, 15 + i, motion.gravity[i]);
        g_Sink->setAxis(joystick, 18 + i, motion.userAcceleration[i]);
        g_Sink->setAxis(joystick, 21 + i, rate[i]);
    }
    for (int32_t i = 0; i < 4; ++i)
        g_Sink->setAxis(joystick, 24 + i, attitude[i]);
}
}  // namespace

// Builds the quaternion from the cross product and the half angle, without trigonometry. For a =
// (1, 0, 0) and b = (0, 1, 0), c is 0 and s is 1.414, which gives z = w = 0.707, a quarter turn
// about z.
void QuaternionFromTo(const float a[3], const float b[3], float out[4])
{
    constexpr float kEpsilon = 1.1920929e-7f;
    const float la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const float lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    out[0] = out[1] = out[2] = 0;
    out[3] = 1;
    // A vector without length has no direction: the result stays the identity and the divisions
    // below are avoided.
    if (la < kEpsilon || lb < kEpsilon)
        return;
    const float ax = a[0] / la, ay = a[1] / la, az = a[2] / la;
    const float bx = b[0] / lb, by = b[1] / lb, bz = b[2] / lb;
    const float c = ax * bx + ay * by + az * bz;
    if (c >= 0.999999f)
        return;
    if (c < -0.999999f)
    {
        out[2] = 1;
        out[3] = 0;
        return;
    }
    const float s = std::sqrt((1 + c) * 2);
    const float x = (ay * bz - az * by) / s, y = (az * bx - ax * bz) / s, z = (ax * by - ay * bx) / s, w = s / 2;
    const float l = std::sqrt(x * x + y * y + z * z + w * w);
    out[0] = x / l;
    out[1] = y / l;
    out[2] = z / l;
    out[3] = w / l;
}

// Sends one controller's button at once but only merges it into the aggregate, which goes out at
// the end of the poll. Joysticks 1 to 16 use the cached key code; others are looked up on each
// call.
void ReportAggregatedJoystickButton(int32_t joystick, int32_t button, bool pressed)
{
    VEXRA_ASSERT(button >= 0 && button < kJoystickButtonCount);
    const bool cached = joystick >= 1 && joystick <= kCachedJoysticks;
    int32_t code = 0;
    if (cached && g_Poll.keyCodeKnown[joystick - 1][button])
        code = g_Poll.keyCodes[joystick - 1][button];
    else
    {
        char name[48];
        std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
        code = g_Sink->keyCode(name);
        if (cached)
        {
            g_Poll.keyCodes[joystick - 1][button] = code;
            g_Poll.keyCodeKnown[joystick - 1][button] = true;
        }
    }
    g_Sink->setButton(code, pressed);
    // Merged with "or", so a controller that does not press the button cannot release it for
    // another one that does.
    g_Poll.aggregated[button].pressed |= pressed;
}

void IOSUpdateJoystickData()
{
    SetUpOnce();
    static const std::vector<uikit::GameController*> kNone;
    const std::vector<uikit::GameController*>& controllers = g_Poll.controllerClass ? uikit::GetGameControllers() : kNone;
    // Must come before the controllers are read, as the reports below only ever set these flags.
    for (AggregatedButton& b : g_Poll.aggregated)
        b.pressed = false;
    for (size_t i = 0; i < controllers.size(); ++i)
    {
        uikit::GameController& c = *controllers[i];
        const int32_t joystick = static_cast<int32_t>(i) + 1;
        // Installed only where there is no handler yet, so a controller that already has one keeps
        // it.
        if (!c.pausedHandler)
            c.pausedHandler = [](uikit::GameController& paused) {
                // The index is looked up at the time of the press, since the list may have changed
                // since the handler was installed.
                const int32_t index = IndexOf(paused);
                // The flag toggles, so two presses between two polls leave it at 0.
                if (index >= 0 && index < kPauseSlots)
                    g_Poll.pausePressed[index] ^= 1;
            };
        // The extended profile wins, so a controller that offers both is read once.
        if (c.extended)
        {
            const uikit::ExtendedGamepad& pad = *c.extended;
            g_Sink->setAxis(joystick, 0, pad.leftX);
            // The y axes change sign: a leftY of 0.5 is written as -0.5.
            g_Sink->setAxis(joystick, 1, -pad.leftY);
            g_Sink->setAxis(joystick, 2, pad.rightX);
            g_Sink->setAxis(joystick, 3, -pad.rightY);
            ReportButtons(joystick, pad.buttons, true);
        }
        else if (c.basic)
        {
            const uikit::BasicGamepad& pad = *c.basic;
            g_Sink->setAxis(joystick, 0, pad.dpadX);
            g_Sink->setAxis(joystick, 1, -pad.dpadY);
            ReportButtons(joystick, pad.buttons, false);
        }
        if (c.motion)
            ReportMotion(joystick, *c.motion);
        const bool paused = i < kPauseSlots && g_Poll.pausePressed[i] != 0;
        ReportAggregatedJoystickButton(joystick, 0, paused);
        // The flag is used up here, so the next poll reports button 0 as released unless there was
        // another press.
        if (i < kPauseSlots)
            g_Poll.pausePressed[i] = 0;
    }
    // All the keys are sent, released ones too; with no controller connected this releases the
    // whole aggregate.
    for (const AggregatedButton& b : g_Poll.aggregated)
        g_Sink->setButton(b.keyCode, b.pressed);
}

int32_t IOSGetJoystickCount()
{
    SetUpOnce();
    return g_Poll.controllerClass ? static_cast<int32_t>(uikit::GetGameControllers().size()) : 0;
}

void IOSGetJoystickName(int32_t index, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    SetUpOnce();
    const auto& list = uikit::GetGameControllers();
    if (!g_Poll.controllerClass || index < 0 || static_cast<size_t>(index) >= list.size())
    {
        std::snprintf(buffer, size, "unknown");
        return;
    }
    const uikit::GameController& c = *list[static_cast<size_t>(index)];
    // A vendor name containing "Forwarded" decides first, even for a controller attached to the
    // device.
    const char* connection = c.vendorName.find("Forwarded") != std::string::npos ? "unknown"
                             : c.attachedToDevice                                  ? "wired"
                                                                                   : "wireless";
    // The index counts from 0 and the printed number from 1; a name too long for the buffer is cut
    // and still terminated.
    std::snprintf(buffer, size, "[%s,%s] joystick %d by %s", c.extended ? "extended" : "basic", connection, index + 1,
                  c.vendorName.c_str());
}

void SetJoystickSink(const JoystickSink* sink)
{
    // Only the pointer is kept, so the sink must live as long as it is in use.
    g_Sink = sink ? sink : &kInputManagerSink;
}

void ReportJoystickButton(int32_t keyCode, bool pressed)
{
    if (InputManager* input = GetInputManagerIfExists())
        input->SetKeyState(keyCode, pressed);
}

void ReportJoystickAxis(int32_t joystick, int32_t axis, float value)
{
    if (InputManager* input = GetInputManagerIfExists())
        input->SetJoystickAxis(joystick, axis, value);
}

void SetJoystickClock(double (*clock)())
{
    g_Clock = clock ? clock : SecondsSinceReferenceDate;
}

void ResetJoystickPolling()
{
    // Pause handlers stay on their controllers and go on writing into the fresh state.
    g_Poll = PollState{};
}
