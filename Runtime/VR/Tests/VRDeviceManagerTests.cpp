// The device manager: the requested list, registration, start-up, loading with fall-back, swaps at
// frame start with their refusals, and the render scales kept across swaps.
#include <cstring>

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/VR/Tests/VRTestFixture.h"

namespace
{
using VRDeviceManagerTest = VRTest;

// An empty enabled list ignores -vrmode and gives just "None". Otherwise the command-line names
// are put ahead of the enabled list and duplicates stay: "cardboard,None" before {"None",
// "cardboard"} gives four entries. The switch matches whatever its case, the empty piece in "a,,b"
// is dropped, and a -vrmode with no value adds nothing.
TEST_F(VRDeviceManagerTest, RequestedDevicesPutTheCommandLineNamesInFront)
{
    struct Case
    {
        std::vector<std::string> enabled;
        std::vector<const char*> arguments;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{}, {"-vrmode", "fakehmd"}, {"None"}},
        {{"None", "cardboard"}, {}, {"None", "cardboard"}},
        {{"None", "cardboard"}, {"-vrmode", "cardboard,None"}, {"cardboard", "None", "None", "cardboard"}},
        {{"fakehmd"}, {"-VRMode", "a,,b"}, {"a", "b", "fakehmd"}},
        {{"fakehmd"}, {"-vrmode"}, {"fakehmd"}},
    };
    for (const Case& c : cases)
    {
        // The pair of counts differs for every row (0/2, 2/0, 2/2, 1/2, 1/1), so a failure message
        // identifies its row.
        SCOPED_TRACE(testing::Message() << c.enabled.size() << " enabled, " << c.arguments.size() << " arguments");
        SetArguments(c.arguments);
        LogCapture log;
        EXPECT_EQ(Manager(c.enabled).GetRequestedDevices(), c.expected);
    }
}

// Registration is filtered by the enabled list, and names are compared without regard to case,
// both when registering and when finding. Registering a name again replaces the earlier
// descriptor.
TEST_F(VRDeviceManagerTest, RegistrationKeepsEnabledNamesOnlyAndTheNewestCopyLast)
{
    VRDeviceManager& manager = Manager({"cardboard", "fakehmd"});
    VRDeviceDescriptor first = MakeFakeHmdDescriptor("CardBoard");
    // The value only marks this copy, so that the lookups below can tell which of the two
    // descriptors they were given.
    first.flagA = 1;
    manager.RegisterDevice(first);
    manager.RegisterDevice(MakeFakeHmdDescriptor("other"));
    EXPECT_EQ(manager.FindDevice("other"), nullptr);
    ASSERT_NE(manager.FindDevice("cardboard"), nullptr);
    EXPECT_EQ(manager.FindDevice("CARDBOARD")->flagA, 1);

    VRDeviceDescriptor second = MakeFakeHmdDescriptor("cardboard");
    second.flagA = 2;
    manager.RegisterDevice(second);
    EXPECT_EQ(manager.FindDevice("cardboard")->flagA, 2);
    // The newer copy is found after "fakehmd", which was registered before either.
    manager.RegisterDevice(MakeFakeHmdDescriptor("FAKEHMD"));
    // The lookup in lower case returns the descriptor with its own spelling, which shows that the
    // re-registered copy took the place of the earlier "fakehmd".
    EXPECT_EQ(VRBoundedName(manager.FindDevice("fakehmd")->deviceName), "FAKEHMD");
}

TEST_F(VRDeviceManagerTest, NamesFilledToAllSixtyFourBytesAreReadNoFurther)
{
    // A name with no terminator, followed in memory by the product name's text.
    VRDeviceDescriptor descriptor = MakeFakeHmdDescriptor();
    // Every byte of the array is filled, so no null terminator is left and a plain C string read
    // would run on into the next field.
    std::memset(descriptor.deviceName, 'x', sizeof(descriptor.deviceName));
    const std::string name(64, 'x');
    // The 64-character name has to be in the enabled list as well, or registration would drop the
    // descriptor.
    VRDeviceManager& manager = Manager({name});
    manager.RegisterDevice(descriptor);
    ASSERT_NE(manager.FindDevice(name), nullptr);
    // This longer name would be the one found if the comparison read past the array into the
    // product name.
    EXPECT_EQ(manager.FindDevice(name + "Fake"), nullptr);
    manager.LoadDevice({name}, true);
    ASSERT_NE(GetVRDevice(), nullptr);
    EXPECT_EQ(GetVRDevice()->GetDeviceName(), name);
    EXPECT_EQ(manager.GetCurrentDeviceName(), name);

    // The model name in the device state has the same fixed-size form, so it gets the same test:
    // the bytes are written straight into the state, without a terminator, and must come back as
    // exactly 64 characters.
    char model[kVRNameLength];
    std::memset(model, 'm', sizeof(model));
    std::memcpy(GetVRDevice()->GetState().modelName, model, sizeof(model));
    EXPECT_EQ(GetVRDevice()->GetModelName(), std::string(64, 'm'));
}

// With nothing enabled, start-up makes no device and leaves the player loop hooks null, so a frame
// has no VR work to call and the plug-in is not reached.
TEST_F(VRDeviceManagerTest, WithNoEnabledDevicesNothingOfVRRuns)
{
    VRDeviceManager& manager = Manager({});
    EXPECT_EQ(StartUp(manager), nullptr);
    EXPECT_EQ(manager.GetCurrentDeviceName(), "None");
    EXPECT_FALSE(manager.GetEnabled());
    const VRPlayerLoopHooks& hooks = GetVRPlayerLoopHooks();
    EXPECT_EQ(hooks.fixedUpdate, nullptr);
    EXPECT_EQ(hooks.earlyUpdate, nullptr);
    EXPECT_EQ(hooks.frameBegin, nullptr);
    EXPECT_EQ(hooks.postRender, nullptr);
    EXPECT_EQ(hooks.frameEnd, nullptr);
    // A frame is run as well, because the checks on the plug-in's log below have to cover the
    // frame path and not just start-up.
    RunFrame(manager);
    EXPECT_EQ(FakeHmdLog().initializeCalls, 0);
    EXPECT_TRUE(FakeHmdLog().events.empty());
}

// Start-up has two steps. OnGraphicsStartup creates the device object without calling the
// plug-in's initialize; EnsureDevice then initialises it, enters VR and installs the hooks.
// UnloadDevice takes back both the device and the hooks.
TEST_F(VRDeviceManagerTest, StartUpMakesTheDeviceUninitialisedThenEntersVRAtTheFirstSceneLoad)
{
    // The switch puts "fakehmd" ahead of the "None" that leads the enabled list; with "None"
    // first, no device would be made.
    SetArguments({"-vrmode", "fakehmd"});
    VRDeviceManager& manager = Manager({"None", "fakehmd"});
    manager.OnGraphicsStartup();
    ASSERT_NE(GetVRDevice(), nullptr);
    EXPECT_FALSE(manager.IsInitialized());
    EXPECT_EQ(FakeHmdLog().initializeCalls, 0);

    LogCapture log;
    manager.EnsureDevice();
    EXPECT_EQ(FakeHmdLog().initializeCalls, 1);
    EXPECT_TRUE(GetVRDevice()->IsActive());
    EXPECT_TRUE(manager.GetEnabled());
    EXPECT_EQ(GetVRDevice()->GetModelName(), "Fake HMD");
    EXPECT_NE(GetVRPlayerLoopHooks().frameBegin, nullptr);
    manager.UnloadDevice();
    EXPECT_EQ(GetVRDevice(), nullptr);
    EXPECT_EQ(GetVRPlayerLoopHooks().frameBegin, nullptr);
}

// After the unknown name is skipped, the search goes on with the enabled list. "None" comes first
// there, so it is chosen before "fakehmd" and no device results.
TEST_F(VRDeviceManagerTest, UnknownCommandLineNamesAreLoggedAndSkipped)
{
    SetArguments({"-vrmode", "nosuchhmd"});
    VRDeviceManager& manager = Manager({"None", "fakehmd"});
    LogCapture log;
    EXPECT_EQ(StartUp(manager), nullptr);
    EXPECT_EQ(manager.GetCurrentDeviceName(), "None");
    EXPECT_TRUE(log.Contains("[VRDevice] The device nosuchhmd given with -vrmode is not available; it is skipped."));
}

// LoadDevice tries the names in order: "unregistered" has no descriptor, "broken" has one whose
// initialize returns false, and "fakehmd" succeeds.
TEST_F(VRDeviceManagerTest, ADeviceThatFailsToInitialiseIsDroppedForTheNextName)
{
    VRDeviceManager& manager = Manager({"broken", "fakehmd"});
    VRDeviceDescriptor broken = MakeFakeHmdDescriptor("broken");
    broken.initialize = [](VRDeviceState*, bool) { return false; };
    manager.RegisterDevice(broken);
    LogCapture log;
    manager.LoadDevice({"unregistered", "broken", "fakehmd"}, true);
    ASSERT_NE(GetVRDevice(), nullptr);
    EXPECT_EQ(GetVRDevice()->GetDeviceName(), "fakehmd");
    EXPECT_NE(log.Console().find("[VRDevice] Successfully created device fakehmd.\n"), std::string::npos);

    // Now both names fail. The device from the previous load is gone too, and the manager falls
    // back to "None" with a null device.
    FakeHmd().initializeSucceeds = false;
    manager.LoadDevice({"broken", "fakehmd"}, true);
    EXPECT_EQ(GetVRDevice(), nullptr);
    EXPECT_EQ(manager.GetCurrentDeviceName(), "None");
}

TEST_F(VRDeviceManagerTest, SwappingDevicesKeepsEachDevicesRenderScales)
{
    VRDeviceManager& manager = Manager({"fakehmd", "second"});
    manager.RegisterDevice(MakeFakeHmdDescriptor("second"));
    LogCapture log;
    manager.LoadDevice({"fakehmd"}, true);
    GetVRDevice()->SetRenderScale(1.5f);
    GetVRDevice()->SetRenderViewportScale(0.75f);

    // RequestLoad just records the request; the swap itself happens in the next FrameStart, so the
    // pending flag can be seen in between.
    manager.RequestLoad({"second"}, true);
    EXPECT_TRUE(manager.IsLoadPending());
    manager.FrameStart();
    ASSERT_NE(GetVRDevice(), nullptr);
    EXPECT_EQ(GetVRDevice()->GetDeviceName(), "second");
    EXPECT_TRUE(GetVRDevice()->IsActive());
    EXPECT_FLOAT_EQ(GetVRDevice()->GetRenderScale(), 1.0f);
    EXPECT_FLOAT_EQ(GetVRDevice()->GetRenderViewportScale(), 1.0f);

    // The second argument says whether the new device should be asked to enter VR. The scales come
    // back even when it is false.
    manager.RequestLoad({"fakehmd"}, false);
    manager.FrameStart();
    ASSERT_NE(GetVRDevice(), nullptr);
    EXPECT_EQ(GetVRDevice()->GetDeviceName(), "fakehmd");
    EXPECT_FALSE(GetVRDevice()->GetEnableRequested());
    EXPECT_FLOAT_EQ(GetVRDevice()->GetRenderScale(), 1.5f);
    EXPECT_FLOAT_EQ(GetVRDevice()->GetRenderViewportScale(), 0.75f);
}

// The refusal happens inside RequestLoad, which logs it and leaves nothing pending, so the
// following FrameStart keeps the device. An empty list is reported as a request for "None".
TEST_F(VRDeviceManagerTest, ADeviceThatCannotBeUnloadedRefusesSwapsEvenToAnEmptyList)
{
    FakeHmd().cannotUnload = true;
    VRDeviceManager& manager = Manager({"fakehmd", "None"});
    LogCapture log;
    manager.RegisterBuiltInDevices();
    manager.LoadDevice({"fakehmd"}, true);
    struct Case
    {
        std::vector<std::string> names;
        const char* message;
    };
    const Case cases[] = {
        {{"None"}, "VRDevice fakehmd cannot be unloaded on this platform. Requested VRDevice None will not be loaded."},
        {{}, "VRDevice fakehmd cannot be unloaded on this platform. Requested VRDevice None will not be loaded."},
    };
    for (const Case& c : cases)
    {
        // Both rows expect the same text, so without clearing the log the second could pass on the
        // first one's message.
        log.Clear();
        manager.RequestLoad(c.names, true);
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_FALSE(manager.IsLoadPending());
        manager.FrameStart();
        ASSERT_NE(GetVRDevice(), nullptr);
        EXPECT_EQ(GetVRDevice()->GetDeviceName(), "fakehmd");
    }
}

TEST_F(VRDeviceManagerTest, TheRegistrationTableReachesTheProcessManager)
{
    VRDeviceManager& global = GetVRDeviceManager();
    // The process-wide manager outlives this test, so its enabled list is copied here and put back
    // at the end.
    const std::vector<std::string> saved = global.GetEnabledDevices();
    // The name must be enabled before the table is used, since registration drops names that are
    // not in the list.
    global.SetEnabledDevices({"tabled"});
    const VRDeviceDescriptor descriptor = MakeFakeHmdDescriptor("tabled");
    GetVRDeviceRegistrationInterface().registerDevice(&descriptor);
    // A null descriptor must be ignored and leave the earlier registration in place.
    GetVRDeviceRegistrationInterface().registerDevice(nullptr);
    EXPECT_NE(global.FindDevice("tabled"), nullptr);
    global.SetEnabledDevices(saved);
}
}  // namespace

namespace
{
// The three engine events carry the device through its life: graphicsDeviceReady makes it
// uninitialised, beforeFirstSceneLoad initialises it and enters VR, and playerQuit leaves VR.
TEST_F(VRDeviceManagerTest, TheEngineEventsDriveTheProcessManager)
{
    VRDeviceManager& global = GetVRDeviceManager();
    global.SetEnabledDevices({"fakehmd"});
    global.RegisterDevice(MakeFakeHmdDescriptor());
    RegisterVRDeviceManagerCallbacks();
    // Registering twice must have the effect of registering once; the single initialize call and
    // the single leave event below depend on it, and one unregister has to be enough.
    RegisterVRDeviceManagerCallbacks();
    LogCapture log;
    auto& arrays = GetGlobalCallbackArrays();
    arrays.graphicsDeviceReady.Invoke();
    ASSERT_NE(GetVRDevice(), nullptr);
    EXPECT_FALSE(global.IsInitialized());
    arrays.beforeFirstSceneLoad.Invoke();
    EXPECT_EQ(FakeHmdLog().initializeCalls, 1);
    EXPECT_TRUE(GetVRDevice()->IsActive());
    arrays.playerQuit.Invoke();
    EXPECT_FALSE(GetVRDevice()->IsActive());
    const std::vector<int32_t> codes = EventCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kVREventLeaveVRMode), 1);

    // The callbacks go before the device is unloaded. "fakehmd" is still enabled at that point, so
    // a callback left behind would create a device again on the next event.
    UnregisterVRDeviceManagerCallbacks();
    global.UnloadDevice();
    arrays.graphicsDeviceReady.Invoke();
    EXPECT_EQ(GetVRDevice(), nullptr);
    // Leaves the shared manager with nothing enabled for the tests that run after this one.
    global.SetEnabledDevices({});
}
}  // namespace
