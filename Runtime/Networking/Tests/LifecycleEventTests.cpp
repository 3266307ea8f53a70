// The lifecycle and deviceInfo events, the device facts' rules and the persistent values.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Platform/ApplicationInformation.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Networking/CloudWebService/DeviceFacts.h"
#include "Runtime/Networking/Connect/LifecycleEvents.h"
#include "Runtime/Serialize/Json/JsonTextWriter.h"

using namespace VexraEngine::Connect;
namespace CloudWebService = VexraEngine::CloudWebService;
using CloudWebService::DeviceFacts;

namespace
{
// A version of 0 and no prefix give the flat form, in which the members follow "type" directly and
// are not wrapped in a "msg" object.
std::string FlatRecord(const CloudServiceEvent& event)
{
    core::string out;
    event.ToJson(out, 0, nullptr);
    return std::string(out.data(), out.size());
}

// These values are part of the device hash. Each call returns a fresh, equal set, so a test can
// change one member and compare the hash with that of an unchanged set.
DeviceFacts CheapFacts()
{
    DeviceFacts facts;
    facts.osVersion = "17.2";
    facts.appVersion = "1.4";
    facts.engineVersion = "2019.4.1";
    facts.debugBuild = true;
    return facts;
}
}  // namespace

TEST(LifecycleEvent, EventsWriteTheirMembersAndOptionalOnesOnlyWhenSet)
{
    AppInstallEvent install;
    EXPECT_EQ(install.GetFlags(), 1u);
    // Empty texts are left out completely and not written as "", while the time stamp is written
    // even when it is 0.
    EXPECT_EQ(FlatRecord(install), "{\"type\":\"appInstall\",\"ts\":0}");
    install.engineVersion = "2019.4.1";
    install.appVersion = "1.4";
    EXPECT_EQ(FlatRecord(install), "{\"type\":\"appInstall\",\"ts\":0,\"vexra_ver\":\"2019.4.1\",\"app_ver\":\"1.4\"}");
    AppUpdateEvent update;
    update.appVersion = "1.5";
    EXPECT_EQ(FlatRecord(update), "{\"type\":\"appUpdate\",\"ts\":0,\"app_ver\":\"1.5\"}");

    // The three optional durations disappear at 0, but the local time offset stays, since 0 is a
    // real offset.
    EXPECT_EQ(FlatRecord(AppRunningEvent(42, 0, 0, 0)), "{\"type\":\"appRunning\",\"ts\":0,\"duration\":42,\"local_time_offset\":0}");
    AppRunningEvent running(42, 40, 30, 20);
    // A negative offset shows that the value is written as a signed number.
    running.localTimeOffset = -3600;
    EXPECT_EQ(FlatRecord(running), "{\"type\":\"appRunning\",\"ts\":0,\"duration\":42,\"focus_duration\":40,\"play_duration\":30,"
                                   "\"user_duration\":20,\"local_time_offset\":-3600}");
    EXPECT_EQ(running.GetFlags(), 0u);

    AppStartEvent start;
    AppStopEvent stop;
    EXPECT_EQ(FlatRecord(start), "{\"type\":\"appStart\",\"ts\":0}");
    EXPECT_EQ(FlatRecord(stop), "{\"type\":\"appStop\",\"ts\":0}");
    EXPECT_EQ(start.GetFlags(), 1u);
    EXPECT_EQ(stop.GetFlags(), 1u);
}

TEST(LifecycleEvent, DeviceInfoHashIgnoresTheCollectStep)
{
    DeviceInfoEvent first(CheapFacts());
    EXPECT_EQ(first.GetFlags(), 2u);
    // Starts from the same cheap facts, adds some that only the collect step supplies, and changes
    // one cheap fact to see that it is ignored.
    DeviceFacts rest = CheapFacts();
    rest.model = "iPhone8,2";
    rest.ram = 2048;
    rest.gfxName = "Renderer";
    rest.osVersion = "ignored";  // the cheap part of the collect step's input is not taken
    first.Collect(rest);
    // Compared with an event that never ran the collect step. The hash therefore can be known
    // before the remaining facts are gathered, and gathering them does not make the device look
    // changed.
    EXPECT_EQ(first.GetHash(), DeviceInfoEvent(CheapFacts()).GetHash());
    EXPECT_EQ(std::string(first.GetFacts().osVersion.c_str()), "17.2");
    EXPECT_EQ(std::string(first.GetFacts().model.c_str()), "iPhone8,2");

    // Each cheap member does change it.
    DeviceFacts other = CheapFacts();
    other.debugBuild = false;
    EXPECT_NE(DeviceInfoEvent(other).GetHash(), first.GetHash());
    // Reset to the common set first, so that the VR model is the only difference and the earlier
    // change of the debug flag cannot cause the new hash.
    other = CheapFacts();
    other.vrDeviceModel = "m";
    EXPECT_NE(DeviceInfoEvent(other).GetHash(), first.GetHash());

    const std::string record = FlatRecord(first);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // check. The hash is taken from the event because its value is not fixed in the test.
    EXPECT_EQ(record.rfind("{\"type\":\"deviceInfo\",\"ts\":0,\"os_ver\":\"17.2\",\"app_ver\":\"1.4\",\"debug_build\":true,"
                           "\"device_info_hash\":" + std::to_string(first.GetHash()) + ",\"make\":\"iPhonePlayer\",\"model\":\"iPhone8,2\"",
                           0),
              0u)
        << record;
    // Unlike the optional members of the lifecycle events, a number that is 0 is still written
    // here.
    EXPECT_NE(record.find("\"cpu_freq\":0,"), std::string::npos);
    EXPECT_NE(record.find(",\"render_target_count\":0}"), std::string::npos);
    // Only the start and the end of the record are spelled out above, so this check covers the
    // syntax of everything between.
    EXPECT_TRUE(IsWellFormedJsonText(record.data(), record.size()));

    // The constructor with the advertising id makes a separate, small record that holds neither
    // the device facts nor their hash.
    EXPECT_EQ(FlatRecord(DeviceInfoEvent("ads-1", true)), "{\"type\":\"deviceInfo\",\"ts\":0,\"adsid\":\"ads-1\",\"ads_tracking\":true}");
}

TEST(DeviceFacts, InstallKindsGraphicsVersionAndFlags)
{
    // Kinds outside 1 to 5, including a negative one, have to give an empty text and must not
    // index past a table or return null. Only kind 1 names a store.
    const struct
    {
        int32_t kind;
        const char* mode;
        const char* store;
    } kinds[] = {{0, "", ""}, {1, "store", "Apple Store"}, {2, "dev_release", ""}, {3, "adhoc", ""},
                 {4, "enterprise", ""}, {5, "editor", ""}, {6, "", ""}, {-1, "", ""}};
    for (const auto& k : kinds)
    {
        EXPECT_STREQ(CloudWebService::InstallModeText(k.kind), k.mode) << k.kind;
        EXPECT_STREQ(CloudWebService::InstallStoreText(k.kind), k.store) << k.kind;
    }

    // The driver text is cut off together with the space before it: "Metal 2 drv" with "drv"
    // becomes "Metal 2". If it stands at the very start or at index 1, or is empty or not found,
    // the version stays whole, so the result never ends up empty in these rows.
    const struct
    {
        const char* version;
        const char* driver;
        const char* expected;
    } versions[] = {
        {"OpenGL ES 3.2 Mesa 22.3", "Mesa 22.3", "OpenGL ES 3.2"},
        {"Metal 2 drv", "drv", "Metal 2"},
        {"drv Metal", "drv", "drv Metal"},
        {"Xdrv Metal", "drv", "Xdrv Metal"},
        {"Metal 2", "none", "Metal 2"},
        {"Metal 2", "", "Metal 2"},
    };
    for (const auto& v : versions)
        EXPECT_EQ(std::string(CloudWebService::GraphicsVersionText(core::string(v.version), core::string(v.driver)).c_str()), v.expected)
            << v.version;

    // Four bits are set whatever the arguments are. Bits 24 and 25 are added when both arguments
    // are true.
    const uint32_t always = (1u << 6) | (1u << 11) | (1u << 30) | (1u << 31);
    EXPECT_EQ(CloudWebService::DeviceFlagBits(false, false), always);
    EXPECT_EQ(CloudWebService::DeviceFlagBits(true, true), always | (1u << 24) | (1u << 25));
    EXPECT_EQ(DeviceFacts().cpuFrequency, 0u);
    EXPECT_EQ(std::string(CloudWebService::ScreenText(1334, 750).c_str()), "1334 x 750");
}

TEST(PersistentValues, RoundTripAndRefuseEmptyOrBrokenTexts)
{
    PersistentValues values;
    // The value contains quotes of its own, so writing and reading have to escape and unescape
    // them.
    values.config_etag = "\"abc\"";
    values.engine_ver = "2019.4.1";
    values.app_ver = "1.4";
    // Larger than 2147483647, so passing it through a signed 32-bit number would change it. The
    // event time below needs more than 32 bits for the same kind of check.
    values.app_info_hash = 4000000000u;
    values.app_installed = true;
    values.custom_event_time = 1700000000123ull;
    values.custom_event_count = 7;
    const core::string text = values.ToJson();
    EXPECT_EQ(std::string(text.c_str()), "{\"config_etag\":\"\\\"abc\\\"\",\"app_info_hash\":4000000000,\"app_installed\":true,"
                                         "\"engine_ver\":\"2019.4.1\",\"app_ver\":\"1.4\",\"custom_event_time\":1700000000123,"
                                         "\"custom_event_count\":7}");
    PersistentValues read;
    ASSERT_TRUE(read.FromJson(text));
    // Writing the values again and comparing the texts covers every member that is written,
    // without a check for each.
    EXPECT_EQ(read.ToJson(), text);

    // Holds a value before the failed reads, to show that a refused text leaves the object as it
    // was and not half filled.
    PersistentValues untouched;
    untouched.app_ver = "keep";
    EXPECT_FALSE(untouched.FromJson(core::string()));
    LogCapture log;
    EXPECT_FALSE(untouched.FromJson(core::string("{\"app_ver\":")));
    // This is valid JSON but an array, so a syntax check alone is not enough: the top level has to
    // be an object.
    EXPECT_FALSE(untouched.FromJson(core::string("[1]")));
    EXPECT_TRUE(log.Contains("The stored connect values are not a JSON object; ignored"));
    EXPECT_EQ(std::string(untouched.app_ver.c_str()), "keep");

    read.Reset();
    EXPECT_TRUE(read.config_etag.empty());
    EXPECT_EQ(read.app_info_hash, 0u);
    EXPECT_FALSE(read.app_installed);
    EXPECT_EQ(read.custom_event_count, 0u);
    // Reset does not return the object to its initial state: the app version survives, while the
    // tag, the hash, the installed mark and the event count are cleared.
    EXPECT_EQ(std::string(read.app_ver.c_str()), "1.4");
}

TEST(PersistentValues, FirstRunInstallsSameBuildStartsVersionChangeUpdates)
{
    const core::string engine("2019.4.1"), app("1.4");
    // Default values say that the app is not yet installed, so the result is an install and a
    // start. The missing versions do not count as an update.
    PersistentValues stored;  // first run: nothing stored
    LifecycleStartEvents events = DecideStartEvents(stored, engine, app);
    EXPECT_TRUE(events.install && events.start && !events.update);

    // Sets by hand what a first run has to store. Without the installed mark and both versions,
    // the next run could not be told from a first one or from an update.
    stored.app_installed = true;
    stored.engine_ver = engine;
    stored.app_ver = app;
    PersistentValues reloaded;
    ASSERT_TRUE(reloaded.FromJson(stored.ToJson()));  // the second run reads what the first stored
    events = DecideStartEvents(reloaded, engine, app);
    EXPECT_TRUE(events.start && !events.install && !events.update);

    // Only the app version differs, which is enough for an update. The start event is sent in all
    // three cases, and install and update exclude each other.
    events = DecideStartEvents(reloaded, engine, core::string("1.5"));
    EXPECT_TRUE(events.start && events.update && !events.install);
}

namespace
{
const char* ShellOsVersion() { return "17.2"; }
const char* ShellModel() { return "iPhone8,2"; }
const char* ShellNoText() { return nullptr; }
int32_t ShellCpuCount() { return 6; }
int32_t ShellBadCount() { return -4; }
}  // namespace

// The sensor bits: the fixed ones, then one per sensor the shell reports and one for an iPhone model.
TEST(DeviceFacts, SensorBitsFollowTheGyroscopeTheCompassAndTheModel)
{
    // The fixed bits are 1, 2 and 7, which is 0x86. The gyroscope adds bit 0 and gives 0x87. The
    // compass and an iPhone model together add bits 3 and 5, 0x28, which gives 0xAE, and all of
    // them give 0xAF. "iPhone8,2" counts as an iPhone, while "iPhon" is one letter short and must
    // not match.
    const struct
    {
        bool gyroscope, compass;
        const char* model;
        uint32_t expected;
    } cases[] = {
        {false, false, "", 0x86u},       {true, false, "iPad7,1", 0x87u}, {false, true, "iPhone", 0xAEu},
        {true, true, "iPhone8,2", 0xAFu}, {false, false, "iPhon", 0x86u},
    };
    for (const auto& row : cases)
        EXPECT_EQ(CloudWebService::SensorBits(row.gyroscope, row.compass, core::string(row.model)), row.expected)
            << row.gyroscope << row.compass << row.model;
}

TEST(DeviceFacts, GatheringAsksTheShellTheApplicationTheScreenAndTheGraphicsCaps)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are one shared object that the reference above changes in place, so a copy
    // is kept and put back at the end. The checks use EXPECT, which carries on after a failure, so
    // the restore is still reached.
    const GraphicsCaps savedCaps = caps;
    caps.rendererString = "Test Renderer";
    caps.vendorString = "Test Vendor";
    caps.driverVersionString = "drv-9";
    // Ends with the driver text set above, so the gathered version has to come out shortened to
    // "OpenGL ES 3.0".
    caps.deviceVersionString = "OpenGL ES 3.0 drv-9";
    caps.graphicsShaderLevel = 40;
    caps.maxTextureSize = 8192;
    caps.maxCubeMapSize = 4096;
    caps.maxRenderTargets = 4;
    // One format on and the other off gives bit 24 without bit 25 in the flags checked below.
    caps.supportsRenderTextureFormat[1] = true;
    caps.supportsRenderTextureFormat[3] = false;
    GetFixedSizeScreenManager().SetSize(640, 480);

    CloudWebService::DeviceFactsHooks hooks;
    hooks.osVersion = &ShellOsVersion;
    hooks.model = &ShellModel;
    hooks.deviceName = &ShellNoText;  // a hook without an answer gives an empty text
    hooks.cpuCount = &ShellCpuCount;
    hooks.ramMegabytes = &ShellBadCount;  // a negative count gives 0
    hooks.compassAvailable = [] { return true; };
    CloudWebService::SetDeviceFactsHooks(&hooks);
    DeviceFacts facts;
    // A leftover value, to show that gathering overwrites the member: it has to come back as 0.
    facts.cpuFrequency = 77;
    CloudWebService::GatherDeviceFacts(facts);
    // The hooks object is local to this test, so its registration is taken back as soon as the
    // facts are gathered.
    CloudWebService::SetDeviceFactsHooks(nullptr);

    EXPECT_EQ(facts.osVersion, "17.2");
    EXPECT_EQ(facts.model, "iPhone8,2");
    EXPECT_EQ(facts.deviceName, "");
    EXPECT_EQ(facts.cpu, "");
    EXPECT_EQ(facts.cpuCount, 6u);
    EXPECT_EQ(facts.ram, 0u);
    EXPECT_EQ(facts.cpuFrequency, 0u);
    EXPECT_EQ(facts.make, "iPhonePlayer");
    // Compared with the application's own functions and not with fixed texts, so the check holds
    // whatever version, bundle and install mode the test program has.
    EXPECT_EQ(facts.appVersion, GetApplicationVersion());
    EXPECT_EQ(facts.appName, GetBundleIdentifier());
    EXPECT_EQ(facts.appInstallMode, CloudWebService::InstallModeText(GetInstallMode()));
    EXPECT_EQ(facts.appInstallStore, CloudWebService::InstallStoreText(GetInstallMode()));
    EXPECT_EQ(facts.screen, "640 x 480");
    EXPECT_EQ(facts.gfxName, "Test Renderer");
    EXPECT_EQ(facts.gfxVendor, "Test Vendor");
    EXPECT_EQ(facts.gfxDriver, "drv-9");
    EXPECT_EQ(facts.gfxVersion, "OpenGL ES 3.0");
    EXPECT_EQ(facts.gfxShader, 40u);
    EXPECT_EQ(facts.maxTextureSize, 8192);
    EXPECT_EQ(facts.maxCubemapSize, 4096);
    EXPECT_EQ(facts.renderTargetCount, 4);
    EXPECT_EQ(facts.flags, (1u << 6) | (1u << 11) | (1u << 24) | (1u << 30) | (1u << 31));
    // The same value as 0xAE in the sensor test, here reached through the hooks: no gyroscope hook
    // is set, so bit 0 is missing.
    EXPECT_EQ(facts.sensors, (1u << 1) | (1u << 2) | (1u << 3) | (1u << 5) | (1u << 7)) << "compass, an iPhone";

    // Without the shell's hooks its facts are empty, and the rest is still gathered.
    DeviceFacts bare;
    // No hook is set any more, so only the three fixed sensor bits remain. The screen size does
    // not come from the shell and is still there.
    CloudWebService::GatherDeviceFacts(bare);
    EXPECT_EQ(bare.sensors, (1u << 1) | (1u << 2) | (1u << 7));
    EXPECT_EQ(bare.osVersion, "");
    EXPECT_EQ(bare.model, "");
    EXPECT_EQ(bare.cpuCount, 0u);
    EXPECT_EQ(bare.screen, "640 x 480");

    GetFixedSizeScreenManager().SetSize(0, 0);
    caps = savedCaps;
}

namespace
{
// A source that answers false has to give the same result as having no source at all.
bool NoBuildSettings(CloudWebService::BuildFacts&) { return false; }
// Fills the facts that the test then counts. The device called "none" is a list entry like any
// other, so two VR devices are expected.
bool DevelopmentBuildFacts(CloudWebService::BuildFacts& out)
{
    out.developmentBuild = true;
    out.vrDevices = {core::string("cardboard"), core::string("none")};
    out.buildTags = {core::string("beta")};
    out.buildVersion = "2.3.4";
    out.buildGuid = "00112233445566778899aabbccddeeff";
    out.vrDeviceName = "cardboard";
    out.vrDeviceModel = "v2";
    return true;
}
const char* ShellDeviceId() { return "device-77"; }
}  // namespace

TEST(DeviceFacts, TheBuildFactsComeFromThePlayerAndChangeTheDeviceHash)
{
    const struct
    {
        CloudWebService::BuildFactsSource source;
        bool debug;
        size_t vrDevices, buildTags;
        const char* buildVersion;
        const char* vrName;
    } cases[] = {
        {nullptr, false, 0, 0, "", ""},
        {&NoBuildSettings, false, 0, 0, "", ""},
        {&DevelopmentBuildFacts, true, 2, 1, "2.3.4", "cardboard"},
    };
    // Filled by the first row, which has no source, and used by the rows after it, so that row has
    // to stay first.
    uint32_t hashWithout = 0;
    for (const auto& c : cases)
    {
        CloudWebService::SetBuildFactsSource(c.source);
        DeviceFacts facts;
        // Starting from true makes the rows that expect false meaningful: without the overwrite
        // they would keep this value.
        facts.debugBuild = true;  // replaced by what the build says
        CloudWebService::GatherDeviceFacts(facts);
        CloudWebService::SetBuildFactsSource(nullptr);
        EXPECT_EQ(facts.engineVersion, GetEngineVersionString());
        EXPECT_EQ(facts.debugBuild, c.debug);
        EXPECT_EQ(facts.vrDevices.size(), c.vrDevices);
        EXPECT_EQ(facts.buildTags.size(), c.buildTags);
        EXPECT_EQ(facts.appBuildVersion, c.buildVersion);
        EXPECT_EQ(facts.vrDeviceName, c.vrName);
        // The rows differ only in the build facts, so a changed hash can only come from them. A
        // source without an answer must leave the hash equal to the one without a source, or the
        // same device would look like a new one.
        const uint32_t hash = ComputeDeviceInfoHash(facts);
        if (c.source == nullptr)
            hashWithout = hash;
        else if (c.debug)
            EXPECT_NE(hash, hashWithout);  // the debug flag and the VR device are in the cheap part
        else
            EXPECT_EQ(hash, hashWithout);
    }
    // Without a hook the identifier is an empty text. Once a hook is set, its answer is returned.
    EXPECT_EQ(CloudWebService::GetDeviceIdentifier(), "");
    CloudWebService::DeviceFactsHooks hooks;
    hooks.deviceIdentifier = &ShellDeviceId;
    CloudWebService::SetDeviceFactsHooks(&hooks);
    EXPECT_EQ(CloudWebService::GetDeviceIdentifier(), "device-77");
    CloudWebService::SetDeviceFactsHooks(nullptr);
}
