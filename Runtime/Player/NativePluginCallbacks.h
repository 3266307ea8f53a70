#pragma once
// Graphics device events and the callbacks of native plug-ins.
//
// A graphics device back end announces its initialise (0) and shutdown (1) events here: the
// renderer type of an initialise event is remembered (the plug-in graphics interface answers it),
// the event goes to every callback of the global graphicsDeviceEvent array in registration order,
// then to the device-event callback of every native plug-in record, in list order.
//
// The native plug-in list is created empty by its start-up record and released at shutdown; a
// plug-in linked into the player enters its record with AddNativePlugin.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum GfxDeviceEventType : int32_t
{
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1,
};

// Renderer types the back ends pass are GfxDeviceRendererType; 4 means that no renderer has
// reported itself.

struct NativePluginRecord
{
    const char* name = "";
    // (native device or null, renderer type, event kind)
    void (*deviceEvent)(void* device, int32_t rendererType, int32_t eventType) = nullptr;
    // (event id), run on the render thread between the device's plug-in event steps.
    void (*renderEvent)(int32_t eventID) = nullptr;
    // Stores the plug-in's audio effect definitions at the out location; answers their number.
    int32_t (*audioEffectDefinitions)(void** definitionsOut) = nullptr;
};

// Stores the renderer type of an initialise event, then invokes the global graphicsDeviceEvent
// array with the event kind and every plug-in's device-event callback.
void InvokeGfxDeviceEventCallbacks(void* device, int32_t rendererType, int32_t eventType);
// The renderer type of the last initialise event; 4 before any.
int32_t GetGfxDeviceRendererType();

// For each plug-in with a render-event callback: the real device's BeforePluginEvent, the callback
// with the id, AfterPluginEvent. Nothing without a graphics device.
void InvokePluginRenderEvent(int32_t eventID);

int32_t GetNativePluginCount();
// The audio-effect-definition callback's answer of plug-in index; 0 for an index out of range or a
// plug-in without one.
int32_t InvokeNativePluginAudioCallback(int32_t index, void** definitionsOut);

// Appends a record (the list is created when it does not exist yet).
void AddNativePlugin(const NativePluginRecord& record);

// Enters the list's record in the start-up and clean-up list: created by the start-up callback,
// released (and the renderer type reset to 4) by the clean-up callback.
void RegisterNativePluginListStatic();
// The clean-up step now: releases the list and resets the renderer type.
void DestroyNativePluginList();
