/*
 * Drives the player's module callback block, the native plug-in list, the plug-in interface
 * registry and the start-up records, and checks which callbacks run and in what order. The plug-in
 * stubs and recording devices append lines to one shared log, which a test compares as a whole, so
 * a missing, extra or misplaced call fails. The state under test is global to the process. The
 * plug-in fixture therefore rebuilds the list and the registry around each of its tests, while the
 * other tests restore or measure the state themselves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/NativePluginCallbacks.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/Player/PluginInterfaces.h"
#include "Runtime/VR/VRDeviceManager.h"

namespace
{
// Ordered log shared by the stubs and devices below. It is global because the plain callback
// signatures carry no context pointer, and the fixture clears it before each of its tests.
std::vector<std::string> gCalls;

// Module callbacks run the player's module list once; the start-up list's pending records run
// with it.
int gInitRecordRuns = 0;
void CountInitRecord(void*) { ++gInitRecordRuns; }
void Nothing() {}

TEST(ModuleCallbacks, RegistrationRunsOnceAndFillsBothArraysInModuleOrder)
{
    // Dropping the block first makes the test independent of whatever ran before it; the two
    // checks below confirm that the next access yields an empty, unregistered block.
    DestroyModuleCallbacks();
    ModuleCallbacks& block = GetModuleCallbacks();
    EXPECT_FALSE(block.registrationDone);
    EXPECT_EQ(0u, block.moduleInitialize.GetNumRegistered());

    gInitRecordRuns = 0;
    // Registered before the run, so this record is pending when RunModuleRegistration starts and
    // the counter goes from 0 to 1.
    RegisterInitCleanupCallbacks(&CountInitRecord, nullptr, 1000);
    RunModuleRegistration(block);
    EXPECT_TRUE(block.registrationDone);
    EXPECT_EQ(1, gInitRecordRuns);
    EXPECT_EQ(uint32_t(kPlayerModuleCount), block.moduleInitialize.GetNumRegistered());
    EXPECT_EQ(uint32_t(kPlayerModuleCount), block.moduleCleanup.GetNumRegistered());

    // A second record is pending now, but registration is already done: the repeated call must
    // neither run it nor append the modules again, and initialising and cleaning up the modules
    // must not run it either. The counter stays at 1 throughout.
    RegisterInitCleanupCallbacks(&CountInitRecord, nullptr, 1000);
    RunModuleRegistration(block);
    EXPECT_EQ(1, gInitRecordRuns);
    EXPECT_EQ(uint32_t(kPlayerModuleCount), block.moduleInitialize.GetNumRegistered());
    InitializeModules();
    CleanupModules();
    EXPECT_EQ(1, gInitRecordRuns);

    // The arrays' capacity holds: 64 entries, the 65th is refused with the array's error.
    LogCapture capture;
    // Registering the same function repeatedly adds a new entry each time, which is what lets this
    // loop fill the array from the module count up to the limit.
    while (block.moduleInitialize.GetNumRegistered() < kMaxCallback)
        block.moduleInitialize.Register(&Nothing);
    block.moduleInitialize.Register(&Nothing);
    EXPECT_EQ(uint32_t(kMaxCallback), block.moduleInitialize.GetNumRegistered());
    EXPECT_EQ(1u, capture.CountOf("Callback registration failed. Increase kMaxCallback."));
    DestroyModuleCallbacks();
    // Leaves no pending record behind in the process-wide list, where a later test's run would
    // pick it up.
    RunInitCallbacks();   // the second record (its init already counted as pending) runs now
}

// A device that records the plug-in event steps.
class PluginEventRecordingDevice : public SpyGfxDevice
{
public:
    // The name prefixes each logged step, so two devices writing to the same log can be told
    // apart.
    explicit PluginEventRecordingDevice(const char* name) : m_Name(name) {}
    void BeforePluginEvent() override { gCalls.push_back(m_Name + " before"); }
    void AfterPluginEvent() override { gCalls.push_back(m_Name + " after"); }

private:
    std::string m_Name;
};

void PluginDeviceEvent(void* device, int32_t renderer, int32_t event)
{
    // The device address differs from run to run, so only whether it is null is logged. A live
    // device with renderer 16 and event 0 gives "plugin device 1 16 0".
    gCalls.push_back("plugin device " + std::to_string(device != nullptr) + " " + std::to_string(renderer) + " " +
                     std::to_string(event));
}
void PluginRenderEvent(int32_t id) { gCalls.push_back("render " + std::to_string(id)); }
int32_t PluginAudioEffects(void** out)
{
    *out = nullptr;
    // A count no other path in these tests returns, so seeing 3 proves that this callback
    // answered.
    return 3;
}
void EventPlain(int32_t event) { gCalls.push_back("event " + std::to_string(event)); }
void EventWithData(const void* userData, int32_t event)
{
    // The user data is read as a C string, so whoever registers this callback must pass text that
    // ends in a null character and is still alive when the event fires.
    gCalls.push_back(std::string(static_cast<const char*>(userData)) + " event " + std::to_string(event));
}

class NativePluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DestroyNativePluginList();
        CreatePluginInterfaceRegistry();
        // Has to follow the creation of the registry: a registration made while there is none is
        // dropped, and the lookups by GUID would then find nothing.
        RegisterPluginGraphicsInterface();
        gCalls.clear();
    }
    void TearDown() override
    {
        // The recording devices are locals of a test body and are already destroyed here, so the
        // global pointers to them must not survive into the next test.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        DestroyNativePluginList();
        DestroyPluginInterfaceRegistry();
    }
};

TEST_F(NativePluginTest, RendererTypeFollowsInitialiseEventsOnly)
{
    EXPECT_EQ(4, GetGfxDeviceRendererType());
    IVexraGraphics* graphics =
        static_cast<IVexraGraphics*>(GetPluginInterfaces().GetInterface(&kVexraGraphicsInterfaceGUID));
    ASSERT_EQ(graphics, &GetPluginGraphicsInterface());
    EXPECT_EQ(4, graphics->GetRenderer());
    int metalDevice = 0;
    InvokeGfxDeviceEventCallbacks(&metalDevice, kGfxRendererMetal, kGfxDeviceEventInitialize);
    EXPECT_EQ(16, graphics->GetRenderer());
    InvokeGfxDeviceEventCallbacks(nullptr, kGfxRendererMetal, kGfxDeviceEventShutdown);
    EXPECT_EQ(16, graphics->GetRenderer());
    // The shutdown above names the renderer already stored, so it could not reveal a wrong store.
    // This one names a different renderer, and the type must still read 16.
    InvokeGfxDeviceEventCallbacks(nullptr, kGfxRendererOpenGLES3x, kGfxDeviceEventShutdown);
    EXPECT_EQ(16, graphics->GetRenderer());
}

TEST_F(NativePluginTest, DeviceEventsReachCallbacksThenPlugins)
{
    static const char kTag[] = "vr";
    IVexraGraphics& graphics = GetPluginGraphicsInterface();
    graphics.RegisterDeviceEventCallback(&EventPlain);
    // The array holds plain callbacks and callbacks with user data side by side. This one is
    // removed below with the same function and tag it was added with.
    GetGlobalCallbackArrays().graphicsDeviceEvent.Register(&EventWithData, kTag);
    NativePluginRecord record;
    record.name = "plugin";
    record.deviceEvent = &PluginDeviceEvent;
    AddNativePlugin(record);

    int device = 0;
    InvokeGfxDeviceEventCallbacks(&device, kGfxRendererMetal, kGfxDeviceEventInitialize);
    // Removed between the two events, so "event 0" is logged but "event 1" is not, while the
    // tagged callback and the plug-in see both events.
    graphics.UnregisterDeviceEventCallback(&EventPlain);
    InvokeGfxDeviceEventCallbacks(nullptr, kGfxRendererMetal, kGfxDeviceEventShutdown);
    GetGlobalCallbackArrays().graphicsDeviceEvent.Unregister(&EventWithData, kTag);
    EXPECT_EQ((std::vector<std::string>{"event 0", "vr event 0", "plugin device 1 16 0", "vr event 1",
                                        "plugin device 0 16 1"}),
              gCalls);
    // The callback array is not reset by the fixture, so a leftover entry would also fire in later
    // tests.
    EXPECT_EQ(0u, GetGlobalCallbackArrays().graphicsDeviceEvent.GetNumRegistered());
}

TEST_F(NativePluginTest, RenderEventsAreBracketedByTheRealDeviceAndAudioCallbacksAnswer)
{
    EXPECT_EQ(0, GetNativePluginCount());
    void* definitions = &definitions;
    EXPECT_EQ(0, InvokeNativePluginAudioCallback(0, &definitions));

    NativePluginRecord silent;
    AddNativePlugin(silent);
    NativePluginRecord renderer;
    renderer.renderEvent = &PluginRenderEvent;
    renderer.audioEffectDefinitions = &PluginAudioEffects;
    AddNativePlugin(renderer);
    EXPECT_EQ(2, GetNativePluginCount());
    // Index 0 is the plug-in without callbacks and answers 0, index 1 forwards to the stub and
    // gives 3, and 2 and -1 lie outside the two-entry list and give 0.
    EXPECT_EQ(0, InvokeNativePluginAudioCallback(0, &definitions));
    EXPECT_EQ(3, InvokeNativePluginAudioCallback(1, &definitions));
    EXPECT_EQ(0, InvokeNativePluginAudioCallback(2, &definitions));
    EXPECT_EQ(0, InvokeNativePluginAudioCallback(-1, &definitions));

    InvokePluginRenderEvent(5);   // no device: nothing
    EXPECT_TRUE(gCalls.empty());
    PluginEventRecordingDevice current("current");
    PluginEventRecordingDevice real("real");
    SetGfxDevice(&current);
    InvokePluginRenderEvent(6);
    SetRealGfxDevice(&real);   // a threaded device: the worker's device runs the steps
    InvokePluginRenderEvent(7);
    // The plug-in without a render callback adds no line. Event 6 is bracketed by the current
    // device, event 7 by the real one although the current device is still set.
    EXPECT_EQ((std::vector<std::string>{"current before", "render 6", "current after", "real before", "render 7",
                                        "real after"}),
              gCalls);
}

// A device plug-in finds the VR registration table under its key and registers its descriptor
// through it; the manager keeps it only when the build enables the name.
TEST_F(NativePluginTest, DevicePluginsRegisterThroughTheVRTableOfTheRegistry)
{
    RegisterPluginVRDeviceInterface();
    auto* table = static_cast<const VRDeviceRegistrationInterface*>(
        GetPluginInterfaces().GetInterfaceSplit(kVRDeviceRegistrationKeyHigh, kVRDeviceRegistrationKeyLow));
    ASSERT_EQ(table, &GetVRDeviceRegistrationInterface());
    VRDeviceManager& manager = GetVRDeviceManager();
    // A copy of the list, put back at the end because the manager outlives the fixture.
    const std::vector<std::string> saved = manager.GetEnabledDevices();
    manager.SetEnabledDevices({"pluginhmd"});
    for (const char* name : {"pluginhmd", "otherhmd"})
    {
        VRDeviceDescriptor descriptor{};
        VRSetName(descriptor.deviceName, name);
        table->registerDevice(&descriptor);
    }
    EXPECT_NE(manager.FindDevice("pluginhmd"), nullptr);
    EXPECT_EQ(manager.FindDevice("otherhmd"), nullptr);
    manager.SetEnabledDevices(saved);
}

TEST_F(NativePluginTest, InterfaceRegistryByPointerAndSplitForms)
{
    // This reference is used again after the registry has been destroyed below, so the interface
    // object must stay callable without it.
    IVexraInterfaces& interfaces = GetPluginInterfaces();
    const VexraInterfaceGUID id = {0x0123456789ABCDEFull, 0xFEDCBA9876543210ull};
    int first = 0, second = 0;
    EXPECT_EQ(nullptr, interfaces.GetInterface(&id));
    EXPECT_EQ(nullptr, interfaces.GetInterfaceSplit(id.first, id.second));
    interfaces.RegisterInterface(&id, &first);
    interfaces.RegisterInterfaceSplit(id.first, id.second, &second);   // the first registration stays
    EXPECT_EQ(&first, interfaces.GetInterface(&id));
    EXPECT_EQ(&first, interfaces.GetInterfaceSplit(id.first, id.second));
    // The halves compare as a pair: the same halves swapped are another id.
    EXPECT_EQ(nullptr, interfaces.GetInterfaceSplit(id.second, id.first));
    // The first half lies at the lower address of the 16 bytes.
    unsigned char bytes[16];
    // Copying the raw bytes pins the memory layout of the id and not just its member names: the
    // first eight bytes must equal the value passed as the first argument of the split lookup.
    std::memcpy(bytes, &kVexraGraphicsInterfaceGUID, 16);
    uint64_t lower;
    std::memcpy(&lower, bytes, 8);
    EXPECT_EQ(0x7CBA0A9CA4DDB544ull, lower);
    EXPECT_EQ(&GetPluginGraphicsInterface(),
              interfaces.GetInterfaceSplit(0x7CBA0A9CA4DDB544ull, 0x8C5AD4926EB17B11ull));

    // TearDown destroys the registry once more, so destroying an absent one has to be harmless.
    DestroyPluginInterfaceRegistry();
    EXPECT_EQ(nullptr, interfaces.GetInterface(&id));
    interfaces.RegisterInterface(&id, &first);   // without a registry nothing is kept
    EXPECT_EQ(nullptr, interfaces.GetInterface(&id));
}
}  // namespace

#include "Runtime/Player/AssetReferenceStorage.h"
#include "Runtime/Player/PlayerStartup.h"

namespace
{
TEST(PlayerStartup, RecordsCreateTheServicesInOrderAndTheirCleanupFreesThem)
{
    InitCleanupList& list = GetInitCleanupList();
    // The list belongs to the process and may already hold records, so the test checks growth: two
    // registration calls together must add exactly six.
    const int32_t before = list.GetCount();
    // Other services (the scene manager) may hold entries of their own.
    const size_t otherRoots = GetGlobalCallbackArrays().collectGarbageRoots.GetNumRegistered();
    RegisterPlayerStartupRecords();
    RegisterPlayerStartupRecords();   // once per process
    const int32_t after = list.GetCount();
    EXPECT_EQ(before + 6, after);

    RunInitCallbacks();
    ASSERT_NE(nullptr, GetAssetReferenceStorage());
    EXPECT_EQ(&GetPluginGraphicsInterface(), GetPluginInterfaces().GetInterface(&kVexraGraphicsInterfaceGUID));
    EXPECT_EQ(&GetVRDeviceRegistrationInterface(),
              GetPluginInterfaces().GetInterfaceSplit(kVRDeviceRegistrationKeyHigh, kVRDeviceRegistrationKeyLow));
    EXPECT_EQ(0, GetNativePluginCount());

    // The records' clean-up, last first, as the process's shutdown runs it.
    for (int32_t i = list.GetCount() - 1; i >= 0; --i)
    {
        const InitCleanupRecord& record = list.GetRecord(i);
        // Skips records that have no clean-up function or are not marked done. Going backwards
        // lets a service release what it registered in an earlier one before that one goes.
        if (record.cleanup != nullptr && record.done)
            record.cleanup(record.userData);
    }
    EXPECT_EQ(nullptr, GetAssetReferenceStorage());
    EXPECT_EQ(nullptr, GetPluginInterfaces().GetInterface(&kVexraGraphicsInterfaceGUID));
    // Back to the number measured at the start: what the services added as roots is gone, and the
    // entries of others are untouched.
    EXPECT_EQ(otherRoots, GetGlobalCallbackArrays().collectGarbageRoots.GetNumRegistered());
}
}  // namespace
