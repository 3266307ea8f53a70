#pragma once
// The player's pause, focus, low-memory and quit notifications: the platform layer reports
// pauses, focus changes and low memory; the player's clean-up asks whether it may quit.
#include <cstdint>

struct MessageIdentifier;
struct MessageData;

// New state 0 running, 1 paused by the VR device, 2 paused by the platform layer. Nothing happens
// for the current state, for 1 while paused by the platform, or before the build settings load.
void SetPlayerPause(int32_t newState, bool notify);
// Records focus and sends "OnApplicationFocus" to every game object active in the hierarchy.
void SetPlayerFocus(bool focused);
bool GetPlayerFocus();
// Global event array 28, then the scripts' low-memory event.
void NotifyLowMemory();
// Sends "OnApplicationQuit"; an unforced quit is cancelled when a script cleared both quit
// request flags while receiving it. True when the quit may go ahead (then the subsystems that
// must react to a quit have been told).
bool RequestPlayerQuit(bool forced);
// Player settings exist and their "runInBackground" flag is set.
bool ShouldRunInBackground();
// The 64-byte record the graphics device copies into every presented frame's data (all zeros).
const void* GetFramePresentRecord();

// Sends the message with the data to every game object active in the hierarchy (ids first, so a
// receiver that destroys objects does not disturb the walk).
void BroadcastMessageToActiveGameObjects(const MessageIdentifier& message, MessageData& data);
