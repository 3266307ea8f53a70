#pragma once
// The mouse the touch screen drives: the number of active touches holds mouse buttons 0..2 down,
// the mean touch position becomes the mouse position and its change the mouse movement, and the
// same information becomes GUI mouse events in the GUI event queue. The platform layer calls
// SimulateMouseWithTouches once per frame, after it updated its touch table and before the player
// loop, with display 0; it sets the touch source at start-up (the touch table sits above the
// input area). Main thread only; the state here lives for the process.
#include <cstdint>

struct InputEvent;

// What the simulation reads of one touch.
struct SimulatedTouch
{
    float x = 0.0f, y = 0.0f;   // screen pixels, y upwards
    int32_t tapCount = 0;
    int32_t type = 0;           // 1: indirect, left out of the mean position
};

struct MouseSimulationTouchSource
{
    int32_t (*activeCount)();
    int32_t (*count)();
    // False when the touch of the index is not delivered.
    bool (*get)(int32_t index, SimulatedTouch& out);
};
// Sets the touch source (all null: no touches).
void SetMouseSimulationTouchSource(const MouseSimulationTouchSource& source);

void SimulateMouseWithTouches(int32_t displayIndex);
void QueueMouseEventsFromTouches(int32_t displayIndex, const bool pressed[3]);
void QueueMouseButtonEvent(int32_t displayIndex, int32_t button, bool down);
void FillMouseEvent(int32_t displayIndex, InputEvent& event);
