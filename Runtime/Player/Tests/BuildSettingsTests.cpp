/*
 * Checks how build settings are read, written, queried and installed as a manager. BuildStream
 * composes the stored form by hand, field by field, so the reading tests compare the class with an
 * independent layout and not with its own writer; the writing test then compares the writer's
 * bytes with the same stream. The version sits in the middle of that stream, which lets the tests
 * tell what was taken before a refusal from what was not. Exit requests are observed through the
 * list s_ExitCodes, and error messages through a LogCapture that must exist before the read that
 * logs them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/RenderLoops/ForwardShaderRenderLoop.h"

namespace
{
class BuildSettingsTest : public PlayerClassesTest
{
protected:
    // Fills the scene list directly and then runs AwakeFromLoad, the same step that follows a read
    // from bytes in the layout test. An empty list is allowed and gives settings without scenes.
    // The order given is the order of the indices the tests expect.
    BuildSettings* MakeWithScenes(const std::vector<std::string>& scenes)
    {
        BuildSettings* settings = Make<BuildSettings>();
        for (const std::string& scene : scenes)
            settings->EditScenes().push_back(core::string(scene.c_str()));
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        return settings;
    }
};

// The two halves match the stored 16 bytes with the lowest byte of each half first: the bytes 1, 0
// x 7, 2, 0 x 7 are HashOf(1, 2), and a 9 followed by zeros is HashOf(9, 0).
Hash128 HashOf(uint64_t a, uint64_t b)
{
    return Hash128(a, b);
}

// The stored form of a build settings object, field by field.
// With a scene count given, the stream holds only that count where the scene list begins.
StoredStream BuildStream(bool big, const char* version, std::optional<uint32_t> sceneCount = std::nullopt)
{
    StoredStream s(big);
    // A given count replaces only the list's own count; no strings follow it and the plugin list
    // comes next. A reader that believed the count would therefore take the following fields for
    // scene paths.
    if (sceneCount)
        s.Value(*sceneCount);
    else
        s.Strings({"Assets/Scenes/Main.vexra", "Assets/Scenes/Battle.vexra"});
    s.Strings({"libPlugin"}).Strings({"cardboard"}).Strings({"tagA", "tagB"});
    // Four separate 32-bit values, so the GUID's words follow the stream's byte order, unlike the
    // hashes below, which go in as raw bytes.
    s.Value(uint32_t(1)).Value(uint32_t(2)).Value(uint32_t(3)).Value(uint32_t(0xA0B0C0D0u));
    // The values alternate so that two neighbouring flags read in the wrong order both come out
    // wrong. The padding after them is part of the layout: without it the version's length would
    // be read from the wrong place.
    s.Bool(false).Bool(true).Bool(false).Bool(true).Bool(false).Bool(true).Align();
    s.String(version).String("token");
    // runtimeClassHashes: TagManager (78), a class this player lacks (99999) and no class (-1).
    const uint8_t tagHash[16] = {1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    const uint8_t missingHash[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    const uint8_t noneHash[16] = {9};
    // Each entry is a class id of 4 bytes and a hash of 16, after a count of 4 bytes; the writer
    // test relies on these sizes.
    s.Int(3).Int(78).Bytes(tagHash, 16).Int(99999).Bytes(missingHash, 16).Int(-1).Bytes(noneHash, 16);
    // scriptHashes, in key order.
    const uint8_t key1[16] = {1}, value1[16] = {0x11}, key2[16] = {2}, value2[16] = {0x22};
    s.Int(2).Bytes(key1, 16).Bytes(value1, 16).Bytes(key2, 16).Bytes(value2, 16);
    // The graphics APIs are the last field, a count of 3 and three values. Finding them after a
    // read shows that the whole stream was consumed.
    s.Int(3).Int(16).Int(11).Int(8);
    return s;
}

TEST_F(BuildSettingsTest, SceneIndexFromNamesAndPaths)
{
    BuildSettings* settings = MakeWithScenes(
        {"Assets/Scenes/Main.vexra", "Assets/Other/Main.vexra", "Assets/Scenes/Battle.vexra", "Loose/Title.vexra"});
    // Scenes 0 and 1 share the file name Main, so the bare name finds only the first and the
    // second needs its folder, as in "Other/Main".
    const struct
    {
        const char* argument;
        int32_t index;
    } cases[] = {
        {"Main", 0},                       // bare name: the first scene of that file name
        {"Assets/Scenes/Main.vexra", 0},   // full path
        {"Scenes/Main", 0},                // path below the assets folder, without extension
        {"Scenes/Main.vexra", -1},         // neither the full path nor the reduced one
        {"MAIN", 0},                       // case is ignored
        {"Main.vexra", -1},                // a bare name is compared without its extension
        {"Other/Main", 1},
        {"assets/other/main.VEXRA", 1},
        {"Battle", 2},
        {"Loose/Title", 3},                // outside the assets folder only the extension goes
        {"Title", 3},
        {"Scenes", -1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.index, settings->GetSceneIndex(core::string(c.argument))) << c.argument;
}

TEST_F(BuildSettingsTest, LevelNamesAndEmptySceneList)
{
    BuildSettings* empty = MakeWithScenes({});
    EXPECT_EQ(-1, empty->GetSceneIndex(core::string("Main")));
    EXPECT_STREQ("", empty->GetLevelName(0).c_str());

    BuildSettings* settings = MakeWithScenes({"Assets/A.vexra", "Assets/B.vexra", "Assets/C.vexra"});
    EXPECT_STREQ("level0", settings->GetLevelName(0).c_str());
    EXPECT_STREQ("level2", settings->GetLevelName(2).c_str());
    // Three scenes have the indices 0 to 2, so 3 is the first index past the end; it and a
    // negative index both give an empty name.
    EXPECT_STREQ("", settings->GetLevelName(3).c_str());
    EXPECT_STREQ("", settings->GetLevelName(-1).c_str());
}

TEST(CompleteScenePath, AddsTheFolderAndTheExtensionWhenMissing)
{
    // The folder and the extension are completed independently and compared without case, so
    // "assets/Main.VEXRA" stays as it is. The folder test includes the slash: "AssetsMain.vexra"
    // merely starts with the same letters and still gets the folder.
    const struct
    {
        const char* name;
        const char* path;
    } cases[] = {
        {"Scenes/Main", "Assets/Scenes/Main.vexra"},
        {"assets/Main.VEXRA", "assets/Main.VEXRA"},
        {"Main", "Assets/Main.vexra"},
        {"AssetsMain.vexra", "Assets/AssetsMain.vexra"},
        {"Assets/Main", "Assets/Main.vexra"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.path, CompleteScenePath(core::string(c.name)).c_str()) << c.name;
}

TEST_F(BuildSettingsTest, ReadsTheStoredLayoutInBothByteOrders)
{
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        BuildSettings* settings = Make<BuildSettings>();
        const TransferBytes bytes = BuildStream(big, "5.6.1f1").Get();
        // The swap option must agree with the order BuildStream wrote; a mismatch would turn the
        // first count of 2 into 0x02000000.
        ASSERT_TRUE(ReadObjectBytes(*settings, bytes, big ? kSwapEndianess : kNoTransferOptions));
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_TRUE(s_ExitCodes.empty());

        ASSERT_EQ(2, settings->GetSceneCount());
        EXPECT_STREQ("Assets/Scenes/Battle.vexra", settings->GetScenePath(1).c_str());
        EXPECT_STREQ("level1", settings->GetLevelName(1).c_str());
        ASSERT_EQ(1u, settings->GetPreloadedPlugins().size());
        EXPECT_STREQ("cardboard", settings->GetEnabledVRDevices()[0].c_str());
        ASSERT_EQ(2u, settings->GetBuildTags().size());
        EXPECT_EQ(GUID(1, 2, 3, 0xA0B0C0D0u), settings->GetBuildGUID());
        EXPECT_FALSE(settings->HasShadows());
        EXPECT_TRUE(settings->HasSoftShadows());
        EXPECT_FALSE(settings->HasLocalLightShadows());
        EXPECT_TRUE(settings->IsDynamicBatchingEnabled());
        EXPECT_FALSE(settings->IsDebugBuild());
        EXPECT_TRUE(settings->UsesOnMouseEvents());
        EXPECT_STREQ("5.6.1f1", settings->GetVersion().c_str());
        EXPECT_STREQ("token", settings->GetAuthToken().c_str());

        // The hashes are bytes: the same in both byte orders.
        EXPECT_EQ(HashOf(1, 2), settings->GetRuntimeClassHash(TagManager::GetClassTypeStatic()));
        // The id 99999 belongs to no registered class, yet its hash must stay reachable, so it is
        // looked up through a placeholder record with the name checked below.
        const ClassType* missing = FindOrCreateTypeByClassID(99999);
        ASSERT_NE(missing, nullptr);
        EXPECT_STREQ("[UNREGISTERED]", missing->className);
        EXPECT_EQ(HashOf(0x0707070707070707ull, 0x0707070707070707ull), settings->GetRuntimeClassHash(missing));
        // The stored id -1 stands for no class and is found under a null type. A class absent from
        // the table, as in the next line, gives a default hash instead.
        EXPECT_EQ(HashOf(9, 0), settings->GetRuntimeClassHash(nullptr));
        EXPECT_EQ(Hash128(), settings->GetRuntimeClassHash(BuildSettings::GetClassTypeStatic()));
        EXPECT_EQ(HashOf(0x22, 0), settings->GetScriptHash(HashOf(2, 0)));
        EXPECT_EQ(Hash128(), settings->GetScriptHash(HashOf(3, 0)));

        const dynamic_array<int32_t>& apis = settings->GetGraphicsAPIs();
        ASSERT_EQ(3u, apis.size());
        EXPECT_EQ(16, apis[0]);
        EXPECT_EQ(8, apis[2]);
    }
}

TEST_F(BuildSettingsTest, WriterProducesTheStoredLayout)
{
    BuildSettings* settings = Make<BuildSettings>();
    ASSERT_TRUE(ReadObjectBytes(*settings, BuildStream(false, "5.6.1f1").Get()));
    const TransferBytes written = WriteObjectBytes(*settings);
    const TransferBytes expected = BuildStream(false, "5.6.1f1").Get();
    // The class table is written in record-address order; everything else must match byte for
    // byte, and the class table must read back to the same hashes.
    ASSERT_EQ(expected.size(), written.size());
    // Sizes counted from the end of the stream: two script entries of a 16-byte key and a 16-byte
    // value plus their count make 68, three APIs plus their count make 16, so the tail is 84
    // bytes. The class table before it takes 4 + 60 = 64, and the head is whatever remains.
    const size_t tail = (4 + 2 * 32) + (4 + 3 * 4);   // scriptHashes, m_GraphicsAPIs
    const size_t classTable = 4 + 3 * 20;
    const size_t head = expected.size() - tail - classTable;
    EXPECT_EQ(0, std::memcmp(expected.data(), written.data(), head));
    EXPECT_EQ(0, std::memcmp(expected.data() + head + classTable, written.data() + head + classTable, tail));
    // A fresh object is read from the written bytes, since the order of the class table may differ
    // from the expected stream and only its contents can be compared.
    BuildSettings* copy = Make<BuildSettings>();
    ASSERT_TRUE(ReadObjectBytes(*copy, written));
    EXPECT_EQ(3u, copy->GetRuntimeClassHashes().size());
    EXPECT_EQ(HashOf(1, 2), copy->GetRuntimeClassHash(TagManager::GetClassTypeStatic()));
    EXPECT_EQ(HashOf(9, 0), copy->GetRuntimeClassHash(nullptr));
}

TEST_F(BuildSettingsTest, VersionCheck)
{
    // The cases close in on the limit from both sides: 5.0.0a0 is refused and 5.0.0a1 is the
    // lowest accepted one.
    const struct
    {
        const char* version;
        bool accepted;
    } cases[] = {
        {"5.0.0a1", true}, {"5.0.0b1", true}, {"5.6.1f1", true}, {"2017.4.0f1", true},
        {"4.6.3f1", false}, {"4.0", false}, {"5.0.0a0", false}, {"1.6.0", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        // The list is shared by the cases of this loop: without clearing it, the code left by
        // 4.6.3f1 would make the count for 4.0 come out as 2.
        s_ExitCodes.clear();
        LogCapture capture;
        BuildSettings* settings = Make<BuildSettings>();
        ReadObjectBytes(*settings, BuildStream(false, c.version).Get());
        if (c.accepted)
        {
            EXPECT_TRUE(s_ExitCodes.empty());
            EXPECT_EQ(0u, capture.Count());
            // The APIs come after the version, so their presence shows that reading went on past
            // the check.
            EXPECT_EQ(3u, settings->GetGraphicsAPIs().size());
            continue;
        }
        ASSERT_EQ(1u, s_ExitCodes.size());
        EXPECT_EQ(1, s_ExitCodes[0]);
        const std::vector<CapturedMessage> messages = capture.Messages();
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ("Incompatible build settings.", messages[0].message);
        EXPECT_EQ(uint32_t(kLogModeError), messages[0].mode);
        // Nothing after the version is taken.
        EXPECT_TRUE(settings->GetRuntimeClassHashes().empty());
        EXPECT_TRUE(settings->GetGraphicsAPIs().empty());
    }
}

TEST_F(BuildSettingsTest, MalformedVersionIsReportedAndRefused)
{
    LogCapture capture;
    BuildSettings* settings = Make<BuildSettings>();
    ReadObjectBytes(*settings, BuildStream(false, "5-0").Get());
    // After the number 5 the parser expects a dot or the end and meets the hyphen. The malformed
    // text is reported first on its own and then refused like a version that is too old, with a
    // single exit request.
    EXPECT_TRUE(capture.Contains("Invalid version provided - separator (.) or end of string expected, got -"));
    EXPECT_TRUE(capture.Contains("Incompatible build settings."));
    EXPECT_EQ(std::vector<int>{1}, s_ExitCodes);
}

TEST_F(BuildSettingsTest, BadCountsAndTruncatedBodiesAreRefusedWithoutAllocation)
{
    // As signed 32-bit numbers the first and third counts are negative and the second is the
    // largest positive one; 1000000 is a plausible count that still exceeds what the short stream
    // can hold.
    for (uint32_t count : {0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFFu, 1000000u})
    {
        SCOPED_TRACE(count);
        LogCapture capture;
        BuildSettings* settings = Make<BuildSettings>();
        // The count is checked against the bytes that remain before anything is allocated.
        EXPECT_FALSE(ReadObjectBytes(*settings, BuildStream(false, "5.6.1f1", count).Get()));
        EXPECT_GT(capture.Count(), 0u);
        EXPECT_EQ(0, settings->GetSceneCount());
        EXPECT_TRUE(s_ExitCodes.empty());
    }

    // Every cut of a valid body fails cleanly, before or after the version: no exit request.
    const TransferBytes valid = BuildStream(false, "5.6.1f1").Get();
    LogCapture capture;
    // The full size is left out because that body reads successfully. Cuts that fall before or
    // inside the version matter most: a version that never arrived must count as a failed read,
    // not as an incompatible one.
    for (size_t size = 0; size < valid.size(); ++size)
    {
        BuildSettings* settings = Make<BuildSettings>();
        EXPECT_FALSE(ReadObjectBytes(*settings, Truncated(valid, size))) << size;
    }
    EXPECT_TRUE(s_ExitCodes.empty());
    EXPECT_FALSE(capture.Contains("Incompatible build settings."));
}

TEST_F(BuildSettingsTest, RegistrationAndManagerSlot)
{
    const ClassType* type = FindTypeByName("BuildSettings");
    ASSERT_EQ(type, BuildSettings::GetClassTypeStatic());
    EXPECT_EQ(141, type->classID);
    // The class's initialise callback entered its (empty) engine-initialised callback.
    EXPECT_EQ(1u, GetGlobalCallbackArrays().engineInitialized.GetNumRegistered());

    EXPECT_EQ(nullptr, GetBuildSettingsIfExists());
    BuildSettings* settings = Make<BuildSettings>();
    SetGameManager(kBuildSettings, settings);
    EXPECT_EQ(settings, GetBuildSettingsIfExists());
    EXPECT_EQ(settings, &GetBuildSettings());
    // The render loops' dynamic batching follows the installed settings.
    EXPECT_TRUE(IsBuildDynamicBatchingEnabled());
    // The flags are changed on the object already installed, so the next check shows that the
    // render loops ask the current settings and keep no earlier answer.
    settings->SetFlags(false, false, false, false, false, false);
    EXPECT_FALSE(IsBuildDynamicBatchingEnabled());
    // The installed object still has batching off at this point. The true that follows therefore
    // comes from the default for an empty slot, not from the last settings.
    SetGameManager(kBuildSettings, nullptr);
    EXPECT_TRUE(IsBuildDynamicBatchingEnabled());
}
}  // namespace
