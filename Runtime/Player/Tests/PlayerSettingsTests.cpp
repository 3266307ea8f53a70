/*
 * Checks that player settings keep their stored layout, their defaults, their repairs and their
 * effect on process-wide state. PlayerSettingsStream writes the expected bytes by hand, so the
 * class's own transfer is compared with something it did not produce, and StreamChanges swaps
 * single values in that stream. Tests read such a stream into a fresh object, or write an object
 * out and compare the bytes. The fixture owns the objects until tear-down, restores the stack
 * trace kinds and empties the manager table that some tests fill.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/IMGUI/Cursor.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"

namespace
{
// What a test changes in the stored stream of the default settings.
struct StreamChanges
{
    // The initial values here equal what Reset gives, so an unchanged StreamChanges describes a
    // reset object.
    int32_t macFullscreenMode = 2;
    int32_t activeColorSpace = 0;
    // Six entries of 1, the length that Reset and CheckConsistency bring the list to.
    std::vector<int32_t> stackTraceTypes = std::vector<int32_t>(6, 1);
    // When this is set the stream ends right after the count, so no logo data stands behind it.
    std::optional<uint32_t> logoCount;   // a bare count where the logo list begins
    std::string bundleVersion = "1.0";
};

// The stored form of reset settings, field by field in stream order, built independently of the
// class's transfer.
StoredStream PlayerSettingsStream(bool big, const StreamChanges& changes = StreamChanges())
{
    // The byte order is chosen once here, so the same chain of calls builds both the native and
    // the swapped stream.
    StoredStream s(big);
    s.Value(uint32_t(0)).Value(uint32_t(0)).Value(uint32_t(0)).Value(uint32_t(0));   // productGUID
    // The Align calls belong to the layout as much as the values do: one too many or too few can
    // shift what follows and break the byte comparison with the writer.
    s.Bool(false).Align();                                                            // AndroidProfiler
    // The 4 and the 60 are the values the reset test expects for defaultScreenOrientation and
    // accelerometerFrequency.
    s.Int(4).Int(2).Bool(false).Align().Int(60).Align();
    s.String("").String("");                                                          // company, product
    s.PPtr(0).Float(0).Float(0);                                                      // cursor, hot spot
    s.Float(34.0f / 255.0f).Float(44.0f / 255.0f).Float(54.0f / 255.0f).Float(1.0f);  // splash colour
    s.Bool(true).Bool(true).Align();
    s.Float(1.0f).Int(1).Int(1).Int(0).Align();
    s.Float(1).Float(1).Float(1).Float(1);
    s.Float(0).Float(0).Float(1).Float(1).Float(0).Float(0).Float(1).Float(1);         // the two uv rects
    // Returning early cuts the stream at the count, so even a count of ordinary size promises
    // elements that are not there.
    if (changes.logoCount)
        return s.Value(*changes.logoCount);
    s.Int(0);                                                                         // logos
    s.PPtr(0).PPtr(0).PPtr(0).PPtr(0);                                                // splash textures, tracking loss
    s.Int(1024).Int(768).Int(960).Int(600).Int(0).Int(changes.activeColorSpace);
    s.Bool(true).Bool(false).Align();
    // The count comes from the vector, so a list of 4 or 8 entries is still well formed and the
    // fields after it are read from the right place.
    s.Int(static_cast<int32_t>(changes.stackTraceTypes.size()));
    for (int32_t type : changes.stackTraceTypes)
        s.Int(type);
    s.Int(-1).Int(-1).Int(-1).Int(0).Int(1);
    s.Bool(true).Bool(true).Bool(true).Bool(true).Bool(true).Bool(true).Bool(true).Bool(false).Align();
    s.Bool(true).Bool(true).Bool(false).Bool(false).Bool(false).Bool(false).Align();
    s.Int(0).Bool(false).Bool(true).Bool(true).Bool(false).Bool(false).Bool(false).Align();
    s.String("public.app-category.games");
    s.Bool(false).Bool(false).Bool(false).Bool(false).Bool(false).Bool(false).Bool(false).Bool(false).Bool(true).Align();
    // The mode is stored as given, 0 included; turning 0 into 1 is left to the class's transfer.
    s.Int(0).Int(changes.macFullscreenMode).Int(1).Int(1).Align();
    s.Value(uint32_t(0)).Bool(false).Align().Bool(false).Align().Bool(false).Align();
    s.Bool(false).Bool(true).Bool(false).Bool(false).Align();
    s.Int(0).Int(0).Int(3).Int(0).Int(1).Int(0).Int(0).Bool(true).Align();
    s.Int(0).Int(1).Bool(false).Bool(false).Bool(false).Bool(false).Bool(false).Bool(true).Align();
    s.Int(0);                                                                         // wiiUControllerCount
    s.Bool(true).Bool(true).Bool(true).Bool(true).Bool(true).Align();                 // aspect ratios
    s.String(changes.bundleVersion);
    s.Int(0);                                                                         // preloadedAssets
    s.Int(0).Bool(true).Bool(false).Bool(false).Align();
    s.Align();                                                                        // vr: none
    s.Int(0).Align().Bool(false).Align();                                             // cardboard
    s.Int(0).Bool(false).Align().Align();                                             // daydream
    s.Int(1).Align();                                                                 // hololens
    s.Align();
    s.Bool(false).Align().Bool(false).Align().Align();
    // No Align follows the last two bools, so the stream ends in field data and even the smallest
    // cut in the truncation test removes part of a field.
    s.String("").String("").String("").Bool(false).Bool(false);
    return s;
}

// Stack trace kinds and the manager table outlive a single test, so this fixture saves the first
// and clears the second.
class PlayerSettingsTest : public PlayerClassesTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it registers the classes and creates the object
        // model that Make depends on.
        PlayerClassesTest::SetUp();
        for (int i = 0; i < LogType_NumLevels; ++i)
            m_StackTraceTypes[i] = GetStackTraceLogType(static_cast<LogType>(i));
    }
    void TearDown() override
    {
        // AwakeFromLoad overwrites the kinds for the whole process; without this loop later tests
        // would run with the values of the last settings awakened.
        for (int i = 0; i < LogType_NumLevels; ++i)
            SetStackTraceLogType(static_cast<LogType>(i), m_StackTraceTypes[i]);
        // The table may still point at settings made by this test, so it is emptied before the
        // base class deletes those objects.
        ClearGameManagerTable();
        PlayerClassesTest::TearDown();
    }

    // Gives settings with the default values. Make alone is not enough for that: a fresh object
    // has, for example, an empty bundleVersion. The fixture keeps ownership, so callers must not
    // delete the result.
    PlayerSettings* MakeReset()
    {
        PlayerSettings* settings = Make<PlayerSettings>();
        settings->Reset();
        return settings;
    }

private:
    // Indexed by the LogType value, with the kinds found before the test ran.
    StackTraceLogType m_StackTraceTypes[LogType_NumLevels] = {};
};

// Dirties both kinds of field before Reset: names and GUID, which have to survive, and ordinary
// settings, which have to return to their defaults.
TEST_F(PlayerSettingsTest, ResetGivesTheDefaultsAndKeepsTheIdentity)
{
    PlayerSettings* settings = Make<PlayerSettings>();
    EXPECT_EQ(6u, settings->m_StackTraceTypes.size());
    EXPECT_TRUE(settings->bundleVersion.empty());
    settings->companyName = "Maker";
    settings->projectName = "Project";
    settings->productGUID = GUID(1, 2, 3, 4);
    settings->defaultScreenOrientation = 1;
    // Entry 1 is changed and the list then cut to two entries, so Reset has to do two things: keep
    // the 0 at index 1 and fill indices 2 to 5 with 1.
    settings->m_StackTraceTypes[1] = 0;
    settings->m_StackTraceTypes.resize_initialized(2, 0);
    settings->EditSplashScreen().logos.push_back(SplashScreenLogo());
    settings->Reset();

    EXPECT_STREQ("Maker", settings->companyName.c_str());
    EXPECT_STREQ("Project", settings->projectName.c_str());
    EXPECT_EQ(GUID(1, 2, 3, 4), settings->productGUID);
    EXPECT_EQ(4, settings->defaultScreenOrientation);
    EXPECT_EQ(60, settings->accelerometerFrequency);
    EXPECT_STREQ("1.0", settings->bundleVersion.c_str());
    EXPECT_STREQ("public.app-category.games", settings->macAppStoreCategory.c_str());
    ASSERT_EQ(6u, settings->m_StackTraceTypes.size());
    EXPECT_EQ(0, settings->m_StackTraceTypes[1]);   // kept entries keep their values
    EXPECT_EQ(1, settings->m_StackTraceTypes[5]);
    EXPECT_TRUE(settings->GetSplashScreen().logos.empty());
    // The splash settings point back at the object that holds them, and this link has to hold
    // after Reset too.
    EXPECT_EQ(settings, settings->GetSplashScreen().owner);
    EXPECT_FLOAT_EQ(34.0f / 255.0f, settings->GetSplashScreen().backgroundColor.r);
    EXPECT_EQ(2, settings->macFullscreenMode);
    EXPECT_EQ(3, settings->xboxOneXResolution);
    EXPECT_EQ(1, settings->vrSettings.hololensDepthFormat);
    EXPECT_TRUE(settings->m_SupportedAspectRatios.others && settings->m_SupportedAspectRatios.ratio16x9);
}

// Compares the writer with the hand-built stream, so a field added, dropped or moved in the
// transfer fails here until the builder is changed to match.
TEST_F(PlayerSettingsTest, WriterProducesTheStoredLayout)
{
    PlayerSettings* settings = MakeReset();
    const TransferBytes written = WriteObjectBytes(*settings);
    const TransferBytes expected = PlayerSettingsStream(false).Get();
    // The sizes must be asserted first, because memcmp reads expected.size() bytes from both
    // buffers.
    ASSERT_EQ(expected.size(), written.size());
    EXPECT_EQ(0, std::memcmp(expected.data(), written.data(), expected.size()));
}

TEST_F(PlayerSettingsTest, BothByteOrdersReadTheLayout)
{
    StreamChanges changes;
    // Both changed values differ from the defaults of 0 and "1.0", so finding them afterwards
    // shows they came from the stream.
    changes.activeColorSpace = 1;
    changes.bundleVersion = "2.5";
    for (bool big : {false, true})
    {
        // Reset is not called on this object, so default values cannot hide a field that the read
        // missed.
        PlayerSettings* settings = Make<PlayerSettings>();
        // The swap option goes with the big stream alone; the other one is already in the order
        // the reader expects.
        ASSERT_TRUE(ReadObjectBytes(*settings, PlayerSettingsStream(big, changes).Get(), big ? TransferOptions(kSwapEndianess) : kNoTransferOptions));
        EXPECT_EQ(1, settings->GetActiveColorSpace());
        EXPECT_STREQ("2.5", settings->bundleVersion.c_str());
        // Read in either order, the settings write the native stream of the same values.
        const TransferBytes written = WriteObjectBytes(*settings);
        // Built with false for both passes, since writing gives native order whatever order was
        // read.
        const TransferBytes expected = PlayerSettingsStream(false, changes).Get();
        ASSERT_EQ(expected.size(), written.size()) << big;
        EXPECT_EQ(0, std::memcmp(expected.data(), written.data(), expected.size())) << big;
    }
}

// Writes changed settings, reads them into a second object and writes that one again. Equal bytes
// cover all transferred fields at once, but a field skipped in both directions would also give
// equal bytes, so some values are checked directly as well.
TEST_F(PlayerSettingsTest, WriteAndReadBackReproducesEveryField)
{
    PlayerSettings* settings = MakeReset();
    settings->productGUID = GUID(9, 8, 7, 6);
    settings->companyName = "Company";
    settings->productName = "Product";
    settings->defaultCursor.instanceID = 42;
    settings->cursorHotspot = Vector2f(3.0f, 4.0f);
    SplashScreenSettings& splash = settings->EditSplashScreen();
    splash.animation = 2;
    splash.backgroundLandscapeUvs.width = 0.5f;
    SplashScreenLogo logo;
    logo.logo.instanceID = 44;
    logo.duration = 3.5f;
    splash.logos.push_back(logo);
    splash.virtualRealitySplashScreen.instanceID = 46;
    // This is the flag behind orientation 3, which the last check of the test asks for.
    settings->allowedAutorotateToLandscapeLeft = false;
    settings->deferSystemGesturesMode = 5;
    settings->xboxSpeechDB = 0xDEADBEEFu;   // settings of other targets are carried
    settings->wiiUControllerCount = 3;
    settings->n3dsEnableVSync = true;
    // One ratio is turned off while others stays on, so flags read back in the wrong order would
    // be noticed.
    settings->m_SupportedAspectRatios.ratio5x4 = false;
    settings->preloadedAssets.push_back(PPtr<Object>::FromInstanceID(48));
    settings->vrSettings.cardboardEnableTransitionView = true;
    settings->vrSettings.daydreamDepthFormat = 2;
    settings->cloudProjectId = "cloud";
    settings->enableNewInputSystem = true;

    const TransferBytes first = WriteObjectBytes(*settings);
    PlayerSettings* copy = Make<PlayerSettings>();
    ASSERT_TRUE(ReadObjectBytes(*copy, first));
    const TransferBytes second = WriteObjectBytes(*copy);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size()));
    EXPECT_EQ(0xDEADBEEFu, copy->xboxSpeechDB);
    // Asserted rather than expected, because the next checks index the first logo.
    ASSERT_EQ(1u, copy->GetSplashScreen().logos.size());
    EXPECT_EQ(44, copy->GetSplashScreen().logos[0].logo.instanceID);
    EXPECT_FLOAT_EQ(3.5f, copy->GetSplashScreen().logos[0].duration);
    EXPECT_FALSE(copy->m_SupportedAspectRatios.ratio5x4);
    EXPECT_TRUE(copy->m_SupportedAspectRatios.others);
    EXPECT_EQ(2, copy->vrSettings.daydreamDepthFormat);
    EXPECT_FALSE(copy->GetAutorotationAllowed(3));
}

// The change from 0 to 1 happens during the read itself: neither CheckConsistency nor
// AwakeFromLoad is called here. The stored values 1, 2 and 3 come through unchanged.
TEST_F(PlayerSettingsTest, StoredFullscreenModeZeroReadsAsOne)
{
    const struct
    {
        int32_t stored;
        int32_t read;
    } cases[] = {{0, 1}, {2, 2}, {1, 1}, {3, 3}};
    for (const auto& c : cases)
    {
        StreamChanges changes;
        changes.macFullscreenMode = c.stored;
        PlayerSettings* settings = Make<PlayerSettings>();
        ASSERT_TRUE(ReadObjectBytes(*settings, PlayerSettingsStream(false, changes).Get()));
        EXPECT_EQ(c.read, settings->macFullscreenMode) << c.stored;
    }
}

// Colour spaces outside 0 to 1 move to the nearer end, so 7 becomes 1 and -3 becomes 0. A list of
// four stack trace entries gains two 1s, a list of eight keeps its first six, and a correct list
// is left alone.
TEST_F(PlayerSettingsTest, ConsistencyCheckRepairsColourSpaceAndStackTraceList)
{
    const struct
    {
        int32_t colorSpace;
        std::vector<int32_t> stackTraces;
        int32_t expectedColorSpace;
        std::vector<int32_t> expectedStackTraces;
    } cases[] = {
        {7, {2, 0, 2, 0}, 1, {2, 0, 2, 0, 1, 1}},
        {-3, {0, 0, 0, 0, 0, 0, 2, 2}, 0, {0, 0, 0, 0, 0, 0}},
        {1, {2, 2, 2, 2, 2, 2}, 1, {2, 2, 2, 2, 2, 2}},
    };
    for (const auto& c : cases)
    {
        StreamChanges changes;
        changes.activeColorSpace = c.colorSpace;
        changes.stackTraceTypes = c.stackTraces;
        PlayerSettings* settings = Make<PlayerSettings>();
        // Created before the read, so the later count of 0 covers both reading and repairing: odd
        // values are corrected without a message.
        LogCapture capture;
        ASSERT_TRUE(ReadObjectBytes(*settings, PlayerSettingsStream(false, changes).Get()));
        settings->CheckConsistency();
        EXPECT_EQ(0u, capture.Count());
        EXPECT_EQ(c.expectedColorSpace, settings->GetActiveColorSpace()) << c.colorSpace;
        EXPECT_EQ(c.expectedStackTraces,
                  std::vector<int32_t>(settings->m_StackTraceTypes.begin(), settings->m_StackTraceTypes.end()));
    }
}

// Follows the cursor through four situations: a load mode that sets it but no device, a device but
// the default mode, both together, and the class callback. Stack trace kinds are applied already
// in the first, without a device.
TEST_F(PlayerSettingsTest, AwakeSetsStackTraceKindsAndTheCursorWithADevice)
{
    StreamChanges changes;
    // Neighbouring entries differ, so a list applied one log type too early or too late gives a
    // wrong kind below.
    changes.stackTraceTypes = {2, 0, 1, 2, 0, 1};
    PlayerSettings* settings = Make<PlayerSettings>();
    ASSERT_TRUE(ReadObjectBytes(*settings, PlayerSettingsStream(false, changes).Get()));
    // Set after the read, because the stream stores a hot spot of zero and would overwrite it.
    settings->cursorHotspot = Vector2f(5.0f, 6.0f);
    // The default cursor state is shared by the process, so it is cleared to make the changed flag
    // start as false.
    Cursor::GetDefaultCursorState() = Cursor::DefaultCursorState();

    settings->CheckConsistency();
    settings->AwakeFromLoad(static_cast<AwakeFromLoadMode>(1));
    EXPECT_EQ(StackTraceLogType_Full, GetStackTraceLogType(LogType_Error));
    EXPECT_EQ(StackTraceLogType_None, GetStackTraceLogType(LogType_Assert));
    EXPECT_EQ(StackTraceLogType_ScriptOnly, GetStackTraceLogType(LogType_Warning));
    EXPECT_FALSE(Cursor::GetDefaultCursorState().changed);   // no graphics device yet
    SpyGfxDevice device;
    SetGfxDevice(&device);
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);           // another mode: no cursor
    EXPECT_FALSE(Cursor::GetDefaultCursorState().changed);
    settings->AwakeFromLoad(static_cast<AwakeFromLoadMode>(2));
    // The device is a local object, so its pointer is withdrawn before the test ends and the
    // object goes away.
    SetGfxDevice(nullptr);
    EXPECT_TRUE(Cursor::GetDefaultCursorState().changed);
    // Cleared again, so the flag checked after PostInitializeClass cannot be left over from the
    // awake above.
    Cursor::GetDefaultCursorState() = Cursor::DefaultCursorState();

    // The post-initialise class callback sets the cursor once graphics exist.
    SetGameManager(kPlayerSettings, settings);
    // The callback takes no argument and finds the settings through the manager table, so they
    // have to be registered first.
    PlayerSettings::PostInitializeClass();
    EXPECT_TRUE(Cursor::GetDefaultCursorState().changed);
    EXPECT_EQ(0, Cursor::GetDefaultCursorState().textureInstanceID);   // the reference does not resolve
    EXPECT_FLOAT_EQ(5.0f, Cursor::GetDefaultCursorState().hotspot.x);
}

TEST_F(PlayerSettingsTest, OrientationsAndAccessorsWithoutSettings)
{
    // These three checks need an empty manager table: the free functions answer -1, false and null
    // when no settings are registered.
    EXPECT_EQ(-1, GetActiveColorSpace());
    EXPECT_FALSE(GetRunInBackground());
    EXPECT_EQ(nullptr, GetPlayerSettingsIfExists());

    PlayerSettings* settings = MakeReset();
    settings->allowedAutorotateToPortraitUpsideDown = false;
    settings->runInBackground = true;
    settings->m_ActiveColorSpace = 1;
    SetGameManager(kPlayerSettings, settings);
    EXPECT_EQ(settings, &GetPlayerSettings());
    EXPECT_EQ(1, GetActiveColorSpace());
    EXPECT_TRUE(GetRunInBackground());

    // Orientations run from 0 to 3. Index 1 reads allowedAutorotateToPortraitUpsideDown, which was
    // turned off above, while 0 and 2 still have their reset values.
    EXPECT_TRUE(settings->GetAutorotationAllowed(0));
    EXPECT_FALSE(settings->GetAutorotationAllowed(1));
    EXPECT_TRUE(settings->GetAutorotationAllowed(2));
    // The nearest values outside the range on both sides; they are refused with one error message
    // and not wrapped or clamped.
    for (int32_t bad : {4, -1})
    {
        LogCapture capture;
        EXPECT_FALSE(settings->GetAutorotationAllowed(bad));
        const std::vector<CapturedMessage> messages = capture.Messages();
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ("orientation out of range", messages[0].message);
        EXPECT_EQ(uint32_t(kLogModeError), messages[0].mode);
    }
    // A negative opacity is stored as it is, and the getter raises it to 0.
    settings->EditSplashScreen().overlayOpacity = -0.5f;
    EXPECT_EQ(0.0f, settings->GetOverlayOpacity());
}

// The renames are already in place when the test starts, because the base set-up runs the class
// initialise callbacks.
TEST_F(PlayerSettingsTest, ClassInitialisationRegistersTheRenames)
{
    const struct
    {
        const char* newName;
        const char* oldName;
    } cases[] = {
        {"defaultScreenWidthWeb", "defaultWebScreenWidth"}, {"defaultScreenHeightWeb", "defaultWebScreenHeight"},
        {"bundleVersion", "iPhoneBundleVersion"},           {"submitAnalytics", "enableHWStatistics"},
        {"muteOtherAudioSources", "Override IPod Music"},   {"m_StereoRenderingPath", "singlePassStereoRendering"},
    };
    for (const auto& c : cases)
    {
        // There is room for four old names, so a second name registered for the same field would
        // show up as a count other than 1.
        const char* found[4] = {};
        ASSERT_EQ(1u, FindFieldNameConversions("PlayerSettings", c.newName, found, 4)) << c.newName;
        EXPECT_STREQ(c.oldName, found[0]);
    }
    // Renames are kept per class: the same field name under another class finds nothing. With
    // capacity 0 the output pointer can be null.
    EXPECT_EQ(0u, FindFieldNameConversions("BuildSettings", "bundleVersion", nullptr, 0));
}

// Collects the ids a reference walk meets and maps each to id + 1000.
class ShiftIDs : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
    {
        // Recording before shifting keeps the original ids in the order the walk meets them.
        seen.push_back(oldInstanceID);
        return oldInstanceID + 1000;
    }
    std::vector<int32_t> seen;
};

// The ids are distinct and rise in transfer order, from the cursor through the logo and splash
// textures to the preloaded asset. One comparison with 2 to 14 therefore checks that no reference
// is missed, repeated or visited out of order.
TEST_F(PlayerSettingsTest, ReferenceWalkVisitsOnlyTheReferences)
{
    PlayerSettings* settings = MakeReset();
    settings->defaultCursor.instanceID = 2;
    SplashScreenSettings& splash = settings->EditSplashScreen();
    SplashScreenLogo logo;
    logo.logo.instanceID = 4;
    splash.logos.push_back(logo);
    splash.backgroundLandscape.instanceID = 6;
    splash.backgroundPortrait.instanceID = 8;
    splash.virtualRealitySplashScreen.instanceID = 10;
    settings->holographicTrackingLossScreen.instanceID = 12;
    settings->preloadedAssets.push_back(PPtr<Object>::FromInstanceID(14));
    // A remap runs the same transfer code as a read, so the change from 0 to 1 is expected here
    // too, although the walk deals with references.
    settings->macFullscreenMode = 0;

    ShiftIDs functor;
    RemapPPtrTransfer remap(kNoTransferOptions, true);
    remap.SetGenerateIDFunctor(&functor);
    settings->VirtualTransfer(remap);
    EXPECT_EQ((std::vector<int32_t>{2, 4, 6, 8, 10, 12, 14}), functor.seen);
    // The new ids are written back into the settings: 2 became 1002, inside the logo list 4 became
    // 1004.
    EXPECT_EQ(1002, settings->defaultCursor.instanceID);
    EXPECT_EQ(1004, settings->GetSplashScreen().logos[0].logo.instanceID);
    EXPECT_EQ(1014, settings->preloadedAssets[0].GetInstanceID());
    EXPECT_EQ(1, settings->macFullscreenMode);
}

TEST_F(PlayerSettingsTest, BadCountsAndTruncatedBodiesAreRefused)
{
    // As a signed number the first count is the lowest value, the second the highest and the third
    // -1. The last is an ordinary size, but the stream ends right after it.
    for (uint32_t count : {0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFFu, 100000u})
    {
        StreamChanges changes;
        changes.logoCount = count;
        PlayerSettings* settings = Make<PlayerSettings>();
        LogCapture capture;
        EXPECT_FALSE(ReadObjectBytes(*settings, PlayerSettingsStream(false, changes).Get())) << count;
        EXPECT_TRUE(settings->GetSplashScreen().logos.empty());
        EXPECT_GT(capture.Count(), 0u);
    }
    const TransferBytes valid = PlayerSettingsStream(false).Get();
    LogCapture capture;
    // Tries all proper prefixes, from no bytes to one byte short. The full size is left out
    // because that read succeeds.
    for (size_t size = 0; size < valid.size(); ++size)
    {
        PlayerSettings* settings = Make<PlayerSettings>();
        EXPECT_FALSE(ReadObjectBytes(*settings, Truncated(valid, size))) << size;
    }
}
}  // namespace
