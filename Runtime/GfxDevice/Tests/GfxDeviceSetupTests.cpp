/*
 * Runs device creation and teardown from start to finish with spy devices in place of real back
 * ends. The fixture installs factories and hooks that count their calls in file-level variables,
 * and the tests compare those counts with the devices, modes and log lines that result. A case
 * sets the command line with UseArguments, then the shell's rendering interface, and then
 * initialises, since both inputs decide what is built. The device must be destroyed before the
 * next case, because the current device, the client mode and the texture map are global. The last
 * tests leave creation aside and check the job sync hook and asynchronous commands on local
 * devices.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"

namespace
{
const char kClientLine0[] = "GfxDevice: creating device client; threaded=0\n";
const char kClientLine1[] = "GfxDevice: creating device client; threaded=1\n";

// Stands for the threaded client: it only remembers what it was made with.
class SpyClient final : public SpyGfxDevice
{
public:
    // The base is initialised before the members, so the renderer type is taken from the parameter
    // and not from real.
    SpyClient(GfxDevice* realDevice, bool isThreaded) : SpyGfxDevice(realDevice->GetRendererType()), real(realDevice), threaded(isThreaded) {}
    // Destroying the client also ends the device behind it, so one DestroyGfxDevice call takes
    // down both layers.
    ~SpyClient() override { DestroyRealGfxDevice(); }
    GfxDevice* real;
    bool threaded;
};

bool s_FailBackEnds = false;
int s_BackEndsMade = 0;
// A balance, not a total: creating a map adds one and destroying one subtracts one. It is 1 while
// a device is up and back to 0 afterwards.
int s_LookupMapsMade = 0;
int s_BeforeCreation = 0;
int s_GraphicsJobsCalls = 0;
bool s_GraphicsJobs = false;
// 7 marks the mode as untouched; the arguments under test set 0 or 1.
int32_t s_GraphicsJobMode = 7;

void CountBeforeCreation()
{
    ++s_BeforeCreation;
}

GfxDevice* MakeBackEnd(int32_t renderer)
{
    // Fails before counting, so s_BackEndsMade holds just the back ends that were really made.
    if (s_FailBackEnds)
        return nullptr;
    ++s_BackEndsMade;
    return VEXRA_NEW(SpyGfxDevice, MemLabel::GfxDevice)(renderer);
}

const GfxDeviceFactories kFactories = {
    &MakeBackEnd,
    [] { return MakeBackEnd(kGfxRendererMetal); },
    [](GfxDevice* real, bool threaded, uint32_t) -> GfxDevice* {
        // The client is made under the same memory label as the back ends, which is also the label
        // the secondary device is deleted with.
        return VEXRA_NEW(SpyClient, MemLabel::GfxDevice)(real, threaded);
    },
};

GfxDeviceHooks MakeHooks()
{
    GfxDeviceHooks hooks;
    hooks.createTextureLookupMap = [] { ++s_LookupMapsMade; };
    hooks.destroyTextureLookupMap = [] { --s_LookupMapsMade; };
    hooks.setGraphicsJobs = [](bool enabled, int32_t mode) {
        ++s_GraphicsJobsCalls;
        s_GraphicsJobs = enabled;
        // A negative mode means that no mode was chosen, and the previous one stays.
        if (mode >= 0)
            s_GraphicsJobMode = mode;
    };
    return hooks;
}

class GfxDeviceSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The command line and the threading mode belong to the whole test program, so they are
        // kept here for TearDown to put back.
        m_SavedCount = GetCommandLineArgumentCount();
        m_SavedArguments = GetCommandLineArguments();
        m_SavedMode = GetGfxThreadingMode();
        SetGfxDeviceFactories(&kFactories);
        const GfxDeviceHooks hooks = MakeHooks();
        SetGfxDeviceHooks(&hooks);
        s_FailBackEnds = false;
        s_BackEndsMade = s_LookupMapsMade = s_BeforeCreation = s_GraphicsJobsCalls = 0;
        s_GraphicsJobs = false;
        s_GraphicsJobMode = 7;
        GetBeforeGfxDeviceCreationCallbacks().Register(&CountBeforeCreation);
        // Destroying the device also removes the texture handle map. If one existed before the
        // test, TearDown has to create it again for whatever runs next.
        m_HadTextureMap = TextureHandleMap::Exists();
    }
    void TearDown() override
    {
        // Comes before the hooks and factories are cleared, so that a device left over from a
        // failed test is still taken down through the fixture's hooks.
        DestroyGfxDevice();
        GetBeforeGfxDeviceCreationCallbacks().Unregister(&CountBeforeCreation);
        SetGfxDeviceFactories(nullptr);
        SetGfxDeviceHooks(nullptr);
        SetCommandLineArguments(m_SavedCount, m_SavedArguments);
        SetGfxThreadingMode(m_SavedMode);
        SetGfxRenderingInterface(0);
        SetGfxClientMode(kGfxClientModeNone);
        if (m_HadTextureMap)
            TextureHandleMap::Create();
    }
    // Builds a command line with a program name in front, as a real one has, and parses it. The
    // array is a member because the global command line is given a pointer to it, which has to
    // stay valid until TearDown restores the saved one.
    void UseArguments(const std::vector<const char*>& arguments)
    {
        m_Arguments = {"player"};
        m_Arguments.insert(m_Arguments.end(), arguments.begin(), arguments.end());
        SetCommandLineArguments(static_cast<int>(m_Arguments.size()), m_Arguments.data());
        // Back to automatic first; otherwise a mode forced by an earlier case would carry over
        // into a case without arguments.
        SetGfxThreadingMode(kGfxThreadingModeAuto);
        ParseGfxThreadingModeArguments();
    }

    std::vector<const char*> m_Arguments;
    int m_SavedCount = 0;
    const char* const* m_SavedArguments = nullptr;
    GfxThreadingMode m_SavedMode = kGfxThreadingModeAuto;
    bool m_HadTextureMap = false;
};
}  // namespace

TEST_F(GfxDeviceSetupTest, ThreadingArgumentsAndProcessorsDecideTheClient)
{
    ASSERT_TRUE(IsInteractivePlayer());
    struct Case
    {
        std::vector<const char*> arguments;
        int32_t shellInterface;
        int32_t processors;
        const char* recorded;   // the one recorded argument, or null
        bool client;
        bool threaded;
        int32_t renderer;
    };
    // Without arguments, Metal gets a client that is threaded from two processors up. Position
    // does not settle conflicting arguments: direct beats mt when it comes first, and st beats mt
    // when it comes second. A forced mt gives a threaded client even on one processor, but OpenGL
    // ES gets no client at all, even when mt is asked for.
    const Case cases[] = {
        {{}, kShellRenderingMetal, 1, nullptr, true, false, kGfxRendererMetal},
        {{}, kShellRenderingMetal, 2, nullptr, true, true, kGfxRendererMetal},
        {{"-force-gfx-direct", "-force-gfx-mt"}, kShellRenderingMetal, 2, "-force-gfx-direct", false, false,
         kGfxRendererMetal},
        {{"-force-gfx-mt", "-force-gfx-st"}, kShellRenderingMetal, 1, "-force-gfx-st", true, false, kGfxRendererMetal},
        {{"-force-gfx-mt"}, kShellRenderingMetal, 1, "-force-gfx-mt", true, true, kGfxRendererMetal},
        {{"-force-gfx-st"}, kShellRenderingMetal, 8, "-force-gfx-st", true, false, kGfxRendererMetal},
        {{"-force-gfx-mt"}, kShellRenderingOpenGLES3, 4, "-force-gfx-mt", false, false, kGfxRendererOpenGLES3x},
        {{}, kShellRenderingOpenGLES2, 4, nullptr, false, false, kGfxRendererOpenGLES20},
    };
    for (const Case& c : cases)
    {
        UseArguments(c.arguments);
        const auto& recorded = GetRecognisedGfxArguments();
        ASSERT_EQ(c.recorded != nullptr ? 1u : 0u, recorded.size());
        if (c.recorded != nullptr)
        {
            EXPECT_STREQ(c.recorded, recorded[0].c_str());
        }
        SetGfxRenderingInterface(c.shellInterface);
        LogCapture capture;
        GfxDevice* device = InitializeGfxDeviceWithProcessors(0, c.processors);
        ASSERT_NE(nullptr, device);
        EXPECT_EQ(device, &CurrentGraphicsDevice());
        EXPECT_EQ(c.renderer, GetRealGfxDevice().GetRendererType());
        const std::string console = capture.Console();
        // Comparing both ways also catches a line that should be absent: a direct device must log
        // neither line, and a client must log just its own.
        EXPECT_EQ(c.client && !c.threaded, console.find(kClientLine0) != std::string::npos) << console;
        EXPECT_EQ(c.client && c.threaded, console.find(kClientLine1) != std::string::npos) << console;
        auto* client = dynamic_cast<SpyClient*>(device);
        EXPECT_EQ(c.client, client != nullptr);
        if (client != nullptr)
        {
            EXPECT_EQ(c.threaded, client->threaded);
            EXPECT_EQ(client->real, GetRealGfxDevicePointer());
            EXPECT_EQ(c.threaded ? kGfxClientModeThreaded : kGfxClientModeNonThreaded, GetGfxClientMode());
        }
        else
        {
            EXPECT_EQ(nullptr, GetRealGfxDevicePointer());   // the real device is the current one
            EXPECT_EQ(device, &GetRealGfxDevice());
        }
        EXPECT_TRUE(TextureHandleMap::Exists());
        EXPECT_EQ(1, s_LookupMapsMade);
        EXPECT_EQ(&SyncGraphicsJobsHook, GetGraphicsJobsSyncHook());
        DestroyGfxDevice();
        EXPECT_FALSE(IsGfxDevice());
        EXPECT_FALSE(TextureHandleMap::Exists());
        EXPECT_EQ(0, s_LookupMapsMade);
        EXPECT_EQ(nullptr, GetRealGfxDevicePointer());
        // Set back by hand so that the next case doesn't see this one's client mode.
        SetGfxClientMode(kGfxClientModeNone);
    }
    // The callback's counter isn't reset inside the loop, so it must end at one call per case, 8
    // in all.
    EXPECT_EQ(static_cast<int>(std::size(cases)), s_BeforeCreation);
}

TEST_F(GfxDeviceSetupTest, ABackEndThatCannotBeCreatedLeavesNothingBehind)
{
    struct Case
    {
        int32_t shellInterface;
        bool failBackEnd;
    };
    // Covers failure on the path that would have made a client, failure on the direct path, and an
    // interface that matches no renderer.
    const Case cases[] = {
        {kShellRenderingMetal, true},
        {kShellRenderingOpenGLES3, true},
        {7, false},   // no supported interface
    };
    for (const Case& c : cases)
    {
        UseArguments({});
        s_FailBackEnds = c.failBackEnd;
        SetGfxRenderingInterface(c.shellInterface);
        LogCapture capture;
        EXPECT_EQ(nullptr, InitializeGfxDeviceWithProcessors(0, 2));
        EXPECT_FALSE(IsGfxDevice());
        EXPECT_EQ(nullptr, GetRealGfxDevicePointer());
        EXPECT_EQ(kGfxClientModeNone, GetGfxClientMode());
        EXPECT_EQ(0, s_LookupMapsMade);
        EXPECT_EQ(nullptr, GetGraphicsJobsSyncHook());
    }
    // In the last case the factories would have succeeded and been counted, so zero shows that an
    // unsupported interface is turned down before a back end is made.
    EXPECT_EQ(0, s_BackEndsMade);
}

TEST_F(GfxDeviceSetupTest, SecondaryDevicesAreNotMadeCurrent)
{
    UseArguments({});
    SetGfxRenderingInterface(kShellRenderingOpenGLES3);
    // The secondary flag returns a device without the global side effects: no current device, no
    // creation callbacks and no lookup map.
    GfxDevice* device = InitializeGfxDeviceWithProcessors(kGfxCreateDeviceSecondary, 1);
    ASSERT_NE(nullptr, device);
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(0, s_BeforeCreation);
    EXPECT_EQ(0, s_LookupMapsMade);
    // It never became current, so DestroyGfxDevice would not find it and the caller has to delete
    // it.
    VEXRA_DELETE(device, MemLabel::GfxDevice);
}

TEST_F(GfxDeviceSetupTest, GraphicsJobsArgumentSetsThePlayerSwitches)
{
    struct Case
    {
        std::vector<const char*> arguments;
        int calls;
        bool enabled;
        int32_t mode;
    };
    // A mode of 7 in the result means that the argument left the mode alone. "off" disables jobs,
    // while an unknown or missing value enables them without choosing a mode.
    const Case cases[] = {
        {{}, 0, false, 7},
        {{"-force-gfx-jobs", "native"}, 1, true, 0},
        {{"-force-gfx-jobs", "legacy"}, 1, true, 1},
        {{"-force-gfx-jobs", "off"}, 1, false, 7},
        {{"-force-gfx-jobs", "Off"}, 1, true, 7},   // exact and case-sensitive
        {{"-force-gfx-jobs"}, 1, true, 7},
    };
    for (const Case& c : cases)
    {
        s_GraphicsJobsCalls = 0;
        s_GraphicsJobs = false;
        s_GraphicsJobMode = 7;
        UseArguments(c.arguments);
        SetGfxRenderingInterface(kShellRenderingOpenGLES3);
        ASSERT_NE(nullptr, InitializeGfxDeviceWithProcessors(0, 1));
        EXPECT_EQ(c.calls, s_GraphicsJobsCalls) << (c.arguments.size() > 1 ? c.arguments[1] : "");
        EXPECT_EQ(c.enabled, s_GraphicsJobs) << (c.arguments.size() > 1 ? c.arguments[1] : "");
        EXPECT_EQ(c.mode, s_GraphicsJobMode) << (c.arguments.size() > 1 ? c.arguments[1] : "");
        DestroyGfxDevice();
    }
}

namespace
{
// The inherited answer is to skip the sync, so the waiting path can't be reached without this
// override.
class JobSyncingDevice final : public SpyGfxDevice
{
public:
    bool skip = false;
    bool ShouldSkipJobSync() const override { return skip; }
};
}  // namespace

TEST_F(GfxDeviceSetupTest, GraphicsJobsSyncWaitsAndResetsTheDynamicResourcesUnlessSkipped)
{
    GfxDeviceHooks hooks = MakeHooks();
    // An easily recognised value: it must turn up as the dynamic vertex buffer's frame after a
    // reset, while a skipped sync leaves the frame at 0.
    hooks.dynamicVBOFrameValue = [] { return 42u; };
    SetGfxDeviceHooks(&hooks);
    for (bool skip : {false, true})
    {
        JobSyncingDevice device;
        device.skip = skip;
        SetGfxDevice(&device);
        device.SetRecording(true);
        SyncGraphicsJobsHook();
        EXPECT_EQ(skip ? 0u : 1u, device.CountCalls("SyncAsyncJobs"));
        EXPECT_EQ(skip ? 0u : 1u, device.CountCalls("ResetDynamicResources"));
        EXPECT_EQ(skip ? 0u : 42u, static_cast<CpuDynamicVBO&>(device.GetDynamicVBO()).GetFrame());
        // The device is local to the loop body, so it must stop being current before it is
        // destroyed. Otherwise TearDown would work on a dead object.
        SetGfxDevice(nullptr);
    }
}

TEST_F(GfxDeviceSetupTest, AsyncCommandsRunOnTheDeviceAndReleaseTheirArguments)
{
    // Release only counts, since the two arguments are local variables that must not be freed.
    struct Argument final : AsyncCommandArgument
    {
        int* released;
        explicit Argument(int* counter) : released(counter) {}
        void Release() override { ++*released; }
    };
    int released = 0;
    Argument first(&released), second(&released);
    AsyncCommandArgument* arguments[2] = {&first, &second};
    SpyGfxDevice device;
    std::vector<GfxDevice*> seen;
    // The callback notes the device it finds in its argument. Nothing here sets that member, so
    // two matching entries prove that ExecuteAsync fills it in before each call.
    device.ExecuteAsync(
        2, [](AsyncCommandArgument* argument, void* userData) { static_cast<std::vector<GfxDevice*>*>(userData)->push_back(argument->device); },
        arguments, &seen, JobFence());
    EXPECT_EQ((std::vector<GfxDevice*>{&device, &device}), seen);
    EXPECT_EQ(2, released);
}
