/*
 * Collects touch events into slots between frames and publishes a settled copy of them once a
 * frame. The touch callbacks all run ProcessTouches, which finds or claims a slot and merges the
 * event into its record; UpdateTouchesForFrame then completes the records, copies them to the
 * table the getters read, advances the frame counter and frees finished slots. A slot stamp below
 * the counter means no event has reached that slot in this frame, and most decisions here rest on
 * that comparison. Acceleration samples take a separate path under their mutex and use the same
 * counter to tell old samples from current ones.
 */
#include "Classes/TouchTracking.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "Classes/DeviceInformation.h"
#include "Classes/ShellFlags.h"
#include "Kits/UIKit/Application.h"
#include "Kits/UIKit/View.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
// ProcessTouches casts the platform's phase and type straight to these numbers, so both sides must
// keep the same values.
enum : int32_t
{
    kPhaseBegan = 0,
    kPhaseMoved = 1,
    kPhaseStationary = 2,
    kPhaseEnded = 3,
    kPhaseCancelled = 4,
    kTypeIndirect = 1,
    kTypeStylus = 2,
};

struct TouchSlot
{
    TouchRecord record;
    const uikit::Touch* touch;  // null: a free slot
    uint32_t stamp;             // the frame counter of the slot's last event
    double lastTimestamp;
    int32_t deferredPhase;      // an end that came in the frame of the begin
};

// Also asked of deferredPhase, where 0 means that no end is waiting; that works because 0 is the
// began phase and not a finished one.
bool IsFinished(int32_t phase) { return phase == kPhaseEnded || phase == kPhaseCancelled; }

constinit TouchSlot s_Slots[kTouchSlotCount] = {};
// One past the highest slot in use. Slots from here up have a null touch, so the per-frame loops
// stop at this mark.
constinit int32_t s_HighWater = 0;
constinit TouchSlot s_Readable[kTouchSlotCount] = {};
constinit int32_t s_ReadableCount = 0;
// Counted on the main thread; the accelerometer queue's thread reads it to stamp its samples.
constinit std::atomic<uint32_t> s_Frame{1};
// Not owned, and dereferenced for coordinates and bounds, so the view must live as long as it is
// set here. The two lists below are only compared by address.
constinit const uikit::View* s_GameView = nullptr;
std::vector<const uikit::View*> s_IgnoredViews;
std::vector<const uikit::View*> s_GameCoordinateViews;
constinit int8_t s_ForceAvailable = -1;  // -1 not computed yet
constinit int8_t s_StylusSupported = -1;

// Acceleration, under its mutex (samples come from a sensor thread).
std::recursive_mutex s_AccelerationMutex;
AccelerationEvent s_Acceleration[kMaxAccelerationEventsPerFrame];
int32_t s_AccelerationCount = 0;
float s_LastAcceleration[3] = {0, 0, 0};
double s_LastAccelerationTime = 0;
// Frame of the newest sample. It starts at 0 while the counter starts at 1, so the very first
// sample already counts as opening a new frame.
uint32_t s_AccelerationFrame = 0;

bool Contains(const std::vector<const uikit::View*>& views, const uikit::View* view)
{
    return std::find(views.begin(), views.end(), view) != views.end();
}

bool ForceAvailable()
{
    // Worked out on the first call and then kept, as nothing sets the value back to -1. IsRunning
    // is asked before Get through the short circuit.
    if (s_ForceAvailable < 0)
    {
        const bool screenForce = uikit::PlatformApplication::IsRunning() &&
                                 uikit::PlatformApplication::Get().GetMainScreen().GetForceTouchCapability() == 2;
        s_ForceAvailable = GetShellFlags().systemVersion90 && screenForce ? 1 : 0;
    }
    return s_ForceAvailable != 0;
}

bool StylusSupported()
{
    if (s_StylusSupported < 0)
        s_StylusSupported = GetShellFlags().systemVersion91 && IOSIsIPadPro() != 0 ? 1 : 0;
    return s_StylusSupported != 0;
}

void ClearRecord(TouchRecord& record, int32_t fingerId)
{
    std::memset(&record, 0, sizeof(record));
    record.fingerId = fingerId;
}

// Starts a slot's record for a new frame. Deltas must return to zero because ProcessTouches adds
// to them; position, type and radius stay as they were. Pressure 1 of 1 is what readers get when
// no force is reported.
void ResetSlotForPhase(TouchSlot& slot, int32_t phase)
{
    slot.record.deltaPositionX = slot.record.deltaPositionY = 0;
    slot.record.deltaTime = 0;
    slot.record.tapCount = 0;
    slot.record.phase = phase;
    slot.deferredPhase = 0;
    slot.record.pressure = slot.record.maximumPressure = 1.0f;
    slot.record.altitudeAngle = slot.record.azimuthAngle = 0;
}

TouchSlot* FindSlot(const uikit::Touch* touch)
{
    const uint32_t f = s_Frame;
    for (int32_t i = 0; i < s_HighWater; ++i)
    {
        TouchSlot& slot = s_Slots[i];
        // An object whose end is already recorded or waiting in this frame doesn't match. If the
        // platform reuses it for a new touch at once, that touch gets its own slot and the earlier
        // end is still delivered.
        if (slot.touch == touch && !IsFinished(slot.deferredPhase) &&
            (slot.stamp < f || !IsFinished(slot.record.phase)))
            return &slot;
    }
    // Takes the lowest free slot, searching all 128 since the free one may lie above the mark. The
    // slot index becomes the finger id.
    for (int32_t i = 0; i < kTouchSlotCount; ++i)
    {
        TouchSlot& slot = s_Slots[i];
        if (slot.touch != nullptr)
            continue;
        ClearRecord(slot.record, i);
        slot.touch = touch;
        // Below any counter value, which starts at 1, so the first event is treated as the slot's
        // first of the frame.
        slot.stamp = 0;
        slot.lastTimestamp = 0;
        slot.deferredPhase = 0;
        s_HighWater = std::max(s_HighWater, i + 1);
        return &slot;
    }
    return nullptr;
}

// Merges the changed touches into their slots, then cancels tracked touches absent from the event.
// Several events for a finger in one frame end up in one record: deltas add up, while position and
// tap count take the latest value.
void ProcessTouches(const std::vector<uikit::Touch*>& changed, const std::vector<uikit::Touch*>& all)
{
    const uint32_t f = s_Frame;
    const ShellFlags& flags = GetShellFlags();
    for (const uikit::Touch* t : changed)
    {
        if (t == nullptr || Contains(s_IgnoredViews, t->view))
            continue;
        TouchSlot* slot = FindSlot(t);
        if (slot == nullptr)
        {
            ErrorString("Out of free touches!");
            continue;
        }
        const int32_t p = static_cast<int32_t>(t->phase);
        if (p == kPhaseBegan)
        {
            // Makes the elapsed time below zero for a begin.
            slot->lastTimestamp = t->timestamp;
            ResetSlotForPhase(*slot, p);
        }
        else if (slot->stamp < f)
            ResetSlotForPhase(*slot, p);
        else if (IsFinished(p))
        {
            // Readers must see the begin before the end. With both in frame 7, the record stays
            // began and is published so; in frame 8 the stamp 7 is older, UpdateTouchesForFrame
            // moves the waiting phase in, publishes it and frees the slot.
            if (slot->record.phase == kPhaseBegan)
                slot->deferredPhase = p;
            else
                slot->record.phase = p;
        }
        else if (p == kPhaseMoved && slot->record.phase == kPhaseStationary)
            slot->record.phase = kPhaseMoved;

        const uikit::View* reference = Contains(s_GameCoordinateViews, t->view) && s_GameView != nullptr ? s_GameView : t->view;
        if (flags.systemVersion90)
            slot->record.type = static_cast<int32_t>(t->type);
        const uikit::Point location = t->LocationInView(reference);
        const uikit::Point previous = t->PreviousLocationInView(reference);
        float x = 0, y = 0, px = 0, py = 0;
        ViewToScreenPoint(location.x, location.y, reference, x, y);
        ViewToScreenPoint(previous.x, previous.y, reference, px, py);
        slot->record.positionX = x;
        slot->record.positionY = y;
        slot->record.rawPositionX = location.x;
        slot->record.rawPositionY = location.y;
        // Summed over the frame's events: moves of 10 and 5 pixels give 15. The y delta is
        // positive for an upward move, because both points are already flipped to the bottom-left
        // origin.
        slot->record.deltaPositionX += x - px;
        slot->record.deltaPositionY += y - py;
        if (flags.systemVersion80)
        {
            slot->record.radius = t->majorRadius;
            slot->record.radiusVariance = t->majorRadiusTolerance;
        }
        slot->record.tapCount = t->tapCount;
        const double elapsed = t->timestamp - slot->lastTimestamp;
        // Events with an equal or earlier timestamp add nothing, which keeps the frame's time from
        // shrinking.
        if (elapsed > 0)
            slot->record.deltaTime += static_cast<float>(elapsed);
        slot->lastTimestamp = t->timestamp;
        slot->stamp = f;
        // Without a stylus or force support the 1 of 1 set by ResetSlotForPhase stays in place.
        if (slot->record.type == kTypeStylus || ForceAvailable())
        {
            slot->record.pressure = t->force;
            slot->record.maximumPressure = t->maximumPossibleForce;
        }
        slot->record.deltaTime = std::max(slot->record.deltaTime, 0.0f);
        slot->lastTimestamp = std::max(slot->lastTimestamp, 0.0);
    }
    // A touch that left the event without an end is cancelled.
    for (int32_t i = 0; i < s_HighWater; ++i)
    {
        TouchSlot& slot = s_Slots[i];
        // A slot with a waiting end is passed over, otherwise its real end would be replaced by a
        // cancel.
        if (slot.touch == nullptr || IsFinished(slot.record.phase) || IsFinished(slot.deferredPhase))
            continue;
        if (std::find(all.begin(), all.end(), slot.touch) == all.end())
            slot.record.phase = kPhaseCancelled;
    }
}
}  // namespace

// The four callbacks differ in name only: the phase is read from each touch. Each must pass the
// event's complete touch list, since whatever is missing from it gets cancelled.
void IOSTouchesBegan(const std::vector<uikit::Touch*>& changed, const std::vector<uikit::Touch*>& all) { ProcessTouches(changed, all); }
void IOSTouchesMoved(const std::vector<uikit::Touch*>& changed, const std::vector<uikit::Touch*>& all) { ProcessTouches(changed, all); }
void IOSTouchesEnded(const std::vector<uikit::Touch*>& changed, const std::vector<uikit::Touch*>& all) { ProcessTouches(changed, all); }
void IOSTouchesCancelled(const std::vector<uikit::Touch*>& changed, const std::vector<uikit::Touch*>& all) { ProcessTouches(changed, all); }

void IOSRegisterTouchView(const uikit::View* view, int32_t mode)
{
    // Removed from both lists first, so a view is in at most one of them and registering twice
    // leaves no duplicate. Any mode other than 0 and 1 thus unregisters the view.
    s_IgnoredViews.erase(std::remove(s_IgnoredViews.begin(), s_IgnoredViews.end(), view), s_IgnoredViews.end());
    s_GameCoordinateViews.erase(std::remove(s_GameCoordinateViews.begin(), s_GameCoordinateViews.end(), view),
                                s_GameCoordinateViews.end());
    if (mode == 0)
        s_IgnoredViews.push_back(view);
    else if (mode == 1)
        s_GameCoordinateViews.push_back(view);
}

void SetTouchGameView(const uikit::View* view) { s_GameView = view; }

// Scales by the view's size and flips y. On a 640 by 960 screen, point (80, 120) of a 320 by 480
// view gives x = 640 * 0.25 = 160 and y = 960 * 0.75 = 720. A null view counts as 1 by 1, and an
// empty side as 1, which avoids dividing by zero.
void ViewToScreenPoint(float viewX, float viewY, const uikit::View* view, float& screenX, float& screenY)
{
    const ScreenManager& screen = GetScreenManager();
    const uikit::Size size = view != nullptr ? view->GetBounds().size : uikit::Size{1, 1};
    const float width = size.width > 0 ? size.width : 1.0f;
    const float height = size.height > 0 ? size.height : 1.0f;
    screenX = static_cast<float>(screen.GetWidth()) * (viewX / width);
    screenY = static_cast<float>(screen.GetHeight()) * (1.0f - viewY / height);
}

void UpdateTouchesForFrame()
{
    const uint32_t f = s_Frame;
    for (int32_t i = 0; i < s_HighWater; ++i)
    {
        TouchSlot& slot = s_Slots[i];
        // Must run before the stationary pass. That pass would stamp the slot with the current
        // frame, this test would then fail every time, and the waiting end would never come out.
        if (slot.stamp < f && slot.touch != nullptr && !IsFinished(slot.record.phase) && IsFinished(slot.deferredPhase))
        {
            slot.record.phase = slot.deferredPhase;
            slot.deferredPhase = 0;
            slot.record.deltaPositionX = slot.record.deltaPositionY = 0;
            slot.stamp = f;
        }
    }
    for (int32_t i = 0; i < s_HighWater; ++i)
    {
        TouchSlot& slot = s_Slots[i];
        // Not stamped this frame means no event came, so the finger rests. Finished phases are
        // left alone, including a cancel, which ProcessTouches sets without a stamp.
        if (slot.stamp < f && slot.touch != nullptr && !IsFinished(slot.record.phase))
        {
            slot.record.phase = kPhaseStationary;
            slot.record.deltaPositionX = slot.record.deltaPositionY = 0;
            slot.stamp = f;
        }
    }
    // Copied before finished slots are freed below, so an end or cancel is readable for one frame.
    // Free slots are skipped, hence index and finger id can differ: with slots 0 and 2 in use,
    // index 1 holds finger 2.
    s_ReadableCount = 0;
    for (int32_t i = 0; i < s_HighWater; ++i)
        if (s_Slots[i].touch != nullptr)
            s_Readable[s_ReadableCount++] = s_Slots[i];
    // From here every stamp is older than the counter, and the next events open a new frame.
    ++s_Frame;
    int32_t highest = -1;
    for (int32_t i = 0; i < s_HighWater; ++i)
    {
        TouchSlot& slot = s_Slots[i];
        // Frees finished slots and lowers the mark to just above the last live one. With 0 and 2
        // live and 1 ended, the mark stays 3 and the next touch takes slot 1.
        if (slot.touch == nullptr || IsFinished(slot.record.phase))
            slot.touch = nullptr;
        else
            highest = i;
    }
    s_HighWater = highest + 1;
    // Mouse emulation from touches and the game controllers' poll come with the input area.
}

// Drops all touches at once, and the readable table with them, so readers get no end or cancel for
// fingers that were down.
void ResetTouches()
{
    for (int32_t i = 0; i < kTouchSlotCount; ++i)
    {
        TouchSlot& slot = s_Slots[i];
        ClearRecord(slot.record, i);
        slot.record.phase = kPhaseCancelled;
        slot.touch = nullptr;
        slot.stamp = 0;
        slot.lastTimestamp = 0;
        slot.deferredPhase = 0;
    }
    s_HighWater = 0;
    s_ReadableCount = 0;
}

void ResetTouchTracking()
{
    // Restarting the counter needs the slot reset that follows: stamps from higher frames would
    // otherwise pass for current ones.
    s_Frame = 1;
    ResetTouches();
    std::lock_guard<std::recursive_mutex> lock(s_AccelerationMutex);
    s_AccelerationCount = 0;
    s_LastAcceleration[0] = s_LastAcceleration[1] = s_LastAcceleration[2] = 0;
    s_LastAccelerationTime = 0;
}

void ShutdownTouchTracking()
{
    ResetTouches();
    std::lock_guard<std::recursive_mutex> lock(s_AccelerationMutex);
    s_AccelerationCount = 0;
}

int32_t GetTouchCount() { return s_ReadableCount; }

// The index is a position in this frame's table, not a finger id. Out of range, `out` is left
// untouched.
bool GetTouch(int32_t index, TouchRecord& out)
{
    if (index < 0 || index >= s_ReadableCount)
        return false;
    out = s_Readable[index].record;
    return true;
}

// Unlike GetTouchCount, leaves out touches in their final frame and indirect ones.
int32_t GetActiveTouchCount()
{
    int32_t count = 0;
    for (int32_t i = 0; i < s_ReadableCount; ++i)
    {
        const TouchSlot& slot = s_Readable[i];
        if (slot.touch != nullptr && !IsFinished(slot.record.phase) && slot.record.type != kTypeIndirect)
            ++count;
    }
    return count;
}

uint32_t GetTouchFrameCounter() { return s_Frame; }

void IOSQueueAcceleration(float x, float y, float z, double timestamp)
{
    std::lock_guard<std::recursive_mutex> lock(s_AccelerationMutex);
    // The first sample of a new frame discards the list of the previous one.
    if (s_AccelerationFrame != s_Frame)
    {
        s_AccelerationCount = 0;
        s_LastAcceleration[0] = s_LastAcceleration[1] = s_LastAcceleration[2] = 0;
    }
    // Samples past the 120th are not listed, yet they still update the last value and time below.
    if (s_AccelerationCount < kMaxAccelerationEventsPerFrame)
    {
        // The gap to the previous sample, even one from an earlier frame: times 10.00 and 10.02
        // give 0.02. The first sample has no predecessor and gets 0.
        const float dt = s_LastAccelerationTime > 0 ? static_cast<float>(timestamp - s_LastAccelerationTime) : 0.0f;
        s_Acceleration[s_AccelerationCount++] = {x, y, z, dt};
    }
    s_LastAcceleration[0] = x;
    s_LastAcceleration[1] = y;
    s_LastAcceleration[2] = z;
    s_LastAccelerationTime = timestamp;
    s_AccelerationFrame = s_Frame;
}

// Keeps returning the latest sample through frames without a new one, whereas
// GetAccelerationEvents returns an empty list then.
void GetLastAcceleration(float out[3])
{
    std::lock_guard<std::recursive_mutex> lock(s_AccelerationMutex);
    out[0] = s_LastAcceleration[0];
    out[1] = s_LastAcceleration[1];
    out[2] = s_LastAcceleration[2];
}

std::vector<AccelerationEvent> GetAccelerationEvents()
{
    std::lock_guard<std::recursive_mutex> lock(s_AccelerationMutex);
    if (s_AccelerationFrame != s_Frame)
        return {};
    // A copy made under the lock, so the caller can walk it while the sensor thread queues more.
    return std::vector<AccelerationEvent>(s_Acceleration, s_Acceleration + s_AccelerationCount);
}

bool IsTouchPressureSupported() { return ForceAvailable() || StylusSupported(); }
