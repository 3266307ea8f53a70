/*
 * Forwards graphics device events, render events and audio definition requests to the plug-in
 * records of one process-wide list, and remembers the renderer type of the last initialise event.
 * Readers fetch the list with Get and treat a null answer as an empty list. Only AddNativePlugin
 * creates the list on demand; otherwise its start-up record does.
 */
#include "Runtime/Player/NativePluginCallbacks.h"

#include <atomic>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/RegisteredStatic.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
struct NativePluginList
{
    dynamic_array<NativePluginRecord> records{MemLabel::Default};
};

constinit RegisteredStatic<NativePluginList> s_NativePlugins(MemLabel::Default, 16, "NativePlugins", "Player",
                                                             kRegisteredStaticCreateByStartupList, 0);
// Written by the thread that creates or destroys the device, read by plug-ins on any thread.
constinit std::atomic<int32_t> s_RendererType{kGfxRendererNull};

void DestroyList(void* holder)
{
    RegisteredStatic<NativePluginList>::Destroy(holder);
    s_RendererType.store(kGfxRendererNull, std::memory_order_relaxed);
}
}  // namespace

void InvokeGfxDeviceEventCallbacks(void* device, int32_t rendererType, int32_t eventType)
{
    // Stored before any callback runs, so a callback that asks for the renderer type gets the new
    // one. A shutdown event leaves the value alone; DestroyList resets it.
    if (eventType == kGfxDeviceEventInitialize)
        s_RendererType.store(rendererType, std::memory_order_relaxed);
    GetGlobalCallbackArrays().graphicsDeviceEvent.Invoke(eventType);
    if (NativePluginList* list = s_NativePlugins.Get())
        for (const NativePluginRecord& record : list->records)
            if (record.deviceEvent != nullptr)
                record.deviceEvent(device, rendererType, eventType);
}

int32_t GetGfxDeviceRendererType()
{
    // Relaxed order publishes the number alone, so a reader must not conclude from it that other
    // device data is visible to its thread.
    return s_RendererType.load(std::memory_order_relaxed);
}

void InvokePluginRenderEvent(int32_t eventID)
{
    NativePluginList* list = s_NativePlugins.Get();
    if (list == nullptr || !IsGfxDevice())
        return;
    for (const NativePluginRecord& record : list->records)
    {
        if (record.renderEvent == nullptr)
            continue;
        // The before and after steps surround each callback separately, and a record without a
        // callback causes neither.
        GfxDevice& device = GetUncheckedRealGfxDevice();
        device.BeforePluginEvent();
        record.renderEvent(eventID);
        device.AfterPluginEvent();
    }
}

int32_t GetNativePluginCount()
{
    NativePluginList* list = s_NativePlugins.Get();
    return list != nullptr ? static_cast<int32_t>(list->records.size()) : 0;
}

int32_t InvokeNativePluginAudioCallback(int32_t index, void** definitionsOut)
{
    // Without a list the count is 0, so every index is refused here and the Get below is not null.
    if (index < 0 || index >= GetNativePluginCount())
        return 0;
    const NativePluginRecord& record = s_NativePlugins.Get()->records[static_cast<size_t>(index)];
    return record.audioEffectDefinitions != nullptr ? record.audioEffectDefinitions(definitionsOut) : 0;
}

void AddNativePlugin(const NativePluginRecord& record)
{
    s_NativePlugins.GetOrCreate()->records.push_back(record);
}

void RegisterNativePluginListStatic()
{
    s_NativePlugins.RegisterWithCallbacks(&RegisteredStatic<NativePluginList>::Create, &DestroyList);
}

void DestroyNativePluginList()
{
    DestroyList(&s_NativePlugins);
}
