#pragma once
// Touch tracking: the platform's touches become 128 tracking slots, one per finger, keyed by the
// platform's touch object; once a frame UpdateTouchesForFrame settles the slots (an end that came
// in the frame of its begin is shown one frame later; a finger without events this frame is
// stationary with zero delta) and copies them, compacted, into the readable touch table that
// input and scripts read by index. The accelerometer queue (up to 120 samples a frame) shares the
// frame counter.
//
//     IOSTouchesBegan(changed, all);          // from the game view, between frames
//     IOSProcessInput();                      // each frame, before the player loop
//     for (int32_t i = 0; i < GetTouchCount(); ++i) { TouchRecord t; GetTouch(i, t); ... }
//
// Main thread for the touch tables (no lock); IOSQueueAcceleration from any thread (the
// acceleration mutex).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace uikit
{
struct Touch;
class View;
}  // namespace uikit

// The readable part of a touch, copied bytewise into the managed touch value.
struct TouchRecord
{
    int32_t fingerId;  // the slot 0..127, stable for the life of the touch
    float positionX, positionY;         // screen pixels, origin bottom-left
    float rawPositionX, rawPositionY;   // the platform location in the reference view, points, origin top-left
    float deltaPositionX, deltaPositionY;
    float deltaTime;                    // seconds, never negative
    int32_t tapCount;
    int32_t phase;                      // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    int32_t type;                       // 0 direct, 1 indirect, 2 stylus
    float pressure, maximumPressure;
    float radius, radiusVariance;
    float altitudeAngle, azimuthAngle;  // always 0 on this platform
};
static_assert(sizeof(TouchRecord) == 68, "the managed touch value's layout");
static_assert(offsetof(TouchRecord, positionX) == 4 && offsetof(TouchRecord, rawPositionX) == 12 &&
                  offsetof(TouchRecord, deltaPositionX) == 20 && offsetof(TouchRecord, deltaTime) == 28 &&
                  offsetof(TouchRecord, tapCount) == 32 && offsetof(TouchRecord, phase) == 36 &&
                  offsetof(TouchRecord, type) == 40 && offsetof(TouchRecord, pressure) == 44 &&
                  offsetof(TouchRecord, maximumPressure) == 48 && offsetof(TouchRecord, radius) == 52 &&
                  offsetof(TouchRecord, radiusVariance) == 56 && offsetof(TouchRecord, altitudeAngle) == 60 &&
                  offsetof(TouchRecord, azimuthAngle) == 64,
              "the managed touch value's field offsets");

enum : int32_t
{
    kTouchSlotCount = 128,
    kMaxAccelerationEventsPerFrame = 120,
};

struct AccelerationEvent
{
    float x, y, z;
    float deltaTime;
};

// The four touch callbacks of the game view: `changed` the touches of the callback, `all` every
// touch of the event.
void IOSTouchesBegan(const std::vector<uikit::Touch*>& changed, const std::vector<uikit::Touch*>& all);
void IOSTouchesMoved(const std::vector<uikit::Touch*>& changed, const std::vector<uikit::Touch*>& all);
void IOSTouchesEnded(const std::vector<uikit::Touch*>& changed, const std::vector<uikit::Touch*>& all);
void IOSTouchesCancelled(const std::vector<uikit::Touch*>& changed, const std::vector<uikit::Touch*>& all);

// Mode 0: the view's touches are ignored (the keyboard's toolbar); 1: they are taken in the game
// view's coordinates; other modes: neither.
void IOSRegisterTouchView(const uikit::View* view, int32_t mode);
// The game view (the reference view of mode 1 and the size touches are scaled by).
void SetTouchGameView(const uikit::View* view);

void UpdateTouchesForFrame();
void ResetTouches();
void ResetTouchTracking();
// Player clean-up: the slots reset, the acceleration list cleared.
void ShutdownTouchTracking();

// The readable table.
int32_t GetTouchCount();
bool GetTouch(int32_t index, TouchRecord& out);
int32_t GetActiveTouchCount();
uint32_t GetTouchFrameCounter();

void IOSQueueAcceleration(float x, float y, float z, double timestamp);
void GetLastAcceleration(float out[3]);
// The samples of the current frame, oldest first.
std::vector<AccelerationEvent> GetAccelerationEvents();
bool IsTouchPressureSupported();
// The platform's screen-point to engine screen-pixel mapping: origin bottom-left.
void ViewToScreenPoint(float viewX, float viewY, const uikit::View* view, float& screenX, float& screenY);
