// The lightmap settings: scenes loaded additively merge their lightmaps into the active scene's
// settings and shift their renderers' indices, unloads cut them out again in any order, the render
// snapshot is copied on write, the stored form (written by the serialized-file writer from a text
// source) reads back, and the realtime GI scene mapping merges and splits per scene.
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Modules/IEnlighten.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/SerializedFileWriter/SerializedFileSource.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/Serialize/SerializeHash128.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"

namespace
{
// Stand-ins for the renderers above this area: each knows the lightmap it was baked with, so a
// test can tell whether its index still points at it.
struct FakeRenderer
{
    // Position in the merged lightmap list. Loading a scene adds the number of lightmaps ahead of
    // it, and unloading takes it away again; 0xFFFF marks a renderer without a lightmap and must
    // survive both.
    uint16_t index;
    uint16_t dynamicIndex;
    int32_t ownLightmap;   // the instance id its lightmap entry must hold (0: none)
};
// State shared by the three access callbacks and the tests. The callbacks are plain function
// pointers with no context argument, so the map has to live at file scope; SetUp and TearDown both
// clear it.
std::map<int32_t, FakeRenderer> s_Renderers;

// Answers false for an id that is no renderer and leaves the outputs alone. The object lists given
// to OnSceneLoaded start with the settings object's own id, which is such a case.
bool GetFakeIndices(int32_t id, uint16_t& index, uint16_t& dynamicIndex)
{
    const auto at = s_Renderers.find(id);
    if (at == s_Renderers.end())
        return false;
    index = at->second.index;
    dynamicIndex = at->second.dynamicIndex;
    return true;
}
void SetFakeIndices(int32_t id, uint16_t index, uint16_t dynamicIndex)
{
    // ownLightmap is left untouched, so it remains the independent truth the index is checked
    // against. An unknown id would gain an entry with ownLightmap 0, which the check then holds to
    // the reserved values.
    s_Renderers[id].index = index;
    s_Renderers[id].dynamicIndex = dynamicIndex;
}
// Appends without clearing, in ascending id order because the map is sorted.
void CollectFakeRenderers(dynamic_array<int32_t>& out)
{
    for (const auto& [id, renderer] : s_Renderers)
        out.push_back(id);
}

// Connects the lightmap settings to the fake renderers and owns the settings objects the tests
// create. Each one goes into m_Settings as soon as it exists, so TearDown deletes it even when an
// ASSERT ends the test early.
class LightmapSettingsTest : public TextureTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so everything made here lives
        // inside its lifetime.
        TextureTest::SetUp();
        s_Renderers.clear();
        LightmapRendererAccess access;
        access.getIndices = &GetFakeIndices;
        access.setIndices = &SetFakeIndices;
        access.collectSceneRenderers = &CollectFakeRenderers;
        SetLightmapRendererAccess(access);
    }
    void TearDown() override
    {
        ClearLightmapRendererAccess();
        s_Renderers.clear();
        // The manager slot is emptied before the settings are deleted, so it never holds a pointer
        // to a deleted object. Tests that did not fill the slot pass through here as well.
        SetGameManager(27, nullptr);
        for (LightmapSettings* settings : m_Settings)
            Object::Delete(settings);
        TextureTest::TearDown();
    }

    // A scene's settings with count lightmaps whose colour textures are ids base..base+count-1, and
    // its renderers: renderer i (id rendererBase + i) uses lightmap i; one more renderer has none.
    LightmapSettings* MakeScene(int32_t count, int32_t base, int32_t rendererBase, std::vector<int32_t>& objects)
    {
        LightmapSettings* settings = Object::Produce<LightmapSettings>();
        settings->Reset();
        m_Settings.push_back(settings);
        dynamic_array<LightmapData> lightmaps(MemLabel::Test);
        for (int32_t i = 0; i < count; ++i)
        {
            LightmapData data;
            // Just the id is set; no texture with that id is created, which is enough for tests
            // that compare ids.
            data.m_Lightmap.SetInstanceID(base + i);
            lightmaps.push_back(data);
        }
        settings->SetLightmaps(lightmaps);
        // This id is how OnSceneLoaded reaches the loaded scene's settings: the tests hand it the
        // id list and no pointer to the other settings object.
        objects.push_back(settings->GetInstanceID());
        for (int32_t i = 0; i < count; ++i)
        {
            // Indices start at 0 in each scene, as if it had been baked alone. With five lightmaps
            // already merged, local index 2 has to become 7.
            s_Renderers[rendererBase + i] = FakeRenderer{static_cast<uint16_t>(i), 0xFFFF, base + i};
            objects.push_back(rendererBase + i);
        }
        // The two fields get different reserved values, so a shift or a mix-up of index and
        // dynamicIndex would show in the check.
        s_Renderers[rendererBase + count] = FakeRenderer{0xFFFF, 0xFFFE, 0};
        objects.push_back(rendererBase + count);
        return settings;
    }

    // Every renderer still points at its own lightmap; those without keep the reserved values.
    void ExpectRenderersOnTheirOwnLightmaps(const LightmapSettings& current)
    {
        for (const auto& [id, renderer] : s_Renderers)
        {
            // Zero can mean "none" because the lightmap ids in these tests start at 7100.
            if (renderer.ownLightmap == 0)
            {
                EXPECT_EQ(renderer.index, 0xFFFF) << id;
                EXPECT_EQ(renderer.dynamicIndex, 0xFFFE) << id;
                continue;
            }
            // Guards the array access below. In a helper, ASSERT returns from the helper alone and
            // the calling test carries on.
            ASSERT_LT(renderer.index, current.GetLightmaps().size()) << id;
            EXPECT_EQ(current.GetLightmaps()[renderer.index].m_Lightmap.GetInstanceID(), renderer.ownLightmap) << id;
        }
    }
    // Drops a scene's renderers, as its unload destroys them.
    static void DestroyRenderers(int32_t rendererBase, int32_t count)
    {
        // The bound is inclusive because MakeScene adds one renderer without a lightmap after the
        // count others. Tests call this before OnSceneUnloaded, so no renderer is left pointing at
        // a lightmap that is being cut out.
        for (int32_t i = 0; i <= count; ++i)
            s_Renderers.erase(rendererBase + i);
    }
    // Packs each range into one pair so that a whole list compares in a single EXPECT_EQ. A range
    // starting at 8 with 2 lightmaps gives 802; the packing stays unambiguous while counts are
    // below 100.
    static std::vector<std::pair<int32_t, int32_t>> Ranges(const LightmapSettings& settings)
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const SceneIndexRange& range : settings.GetLightmapSceneRanges())
            out.push_back({range.sceneHandle, range.first * 100 + range.count});
        return out;
    }

    std::vector<LightmapSettings*> m_Settings;
};

// Scene handles and id bases of the three scenes: A has 5 lightmaps, B 3, C 2.
constexpr int32_t kA = 1, kB = 2, kC = 3, kD = 4;
using RangeRows = std::vector<std::pair<int32_t, int32_t>>;   // (scene, first * 100 + count)

TEST_F(LightmapSettingsTest, AdditiveLoadsAndUnloadsInAnotherOrderKeepEveryRendererOnItsOwnLightmap)
{
    std::vector<int32_t> a, b, c, d;
    LightmapSettings* current = MakeScene(5, 7100, 900100, a);
    SetGameManager(27, current);
    // The first load names the current settings themselves, so their five lightmaps get a range
    // starting at 0 and are not appended a second time.
    current->OnSceneLoaded(kA, a.data(), a.size(), 0);
    EXPECT_EQ(Ranges(*current), (RangeRows{{kA, 5}}));

    MakeScene(3, 7200, 900200, b);
    // B's three lightmaps land at 5 to 7 behind A's five, so its renderers move from 0..2 to 5..7.
    current->OnSceneLoaded(kB, b.data(), b.size(), 1);
    EXPECT_EQ(s_Renderers[900200].index, 5);
    EXPECT_EQ(s_Renderers[900202].index, 7);
    EXPECT_EQ(Ranges(*current), (RangeRows{{kA, 5}, {kB, 503}}));
    ExpectRenderersOnTheirOwnLightmaps(*current);

    MakeScene(2, 7300, 900300, c);
    current->OnSceneLoaded(kC, c.data(), c.size(), 5);
    // C starts at 8, after 5 + 3 lightmaps, which packs to 802. Its last argument differs from
    // B's, and the merge result follows the same rule.
    EXPECT_EQ(Ranges(*current), (RangeRows{{kA, 5}, {kB, 503}, {kC, 802}}));
    ExpectRenderersOnTheirOwnLightmaps(*current);

    // The first scene goes: B and C move to the front, their indices 5..9 become 0..4.
    DestroyRenderers(900100, 5);
    // The renderers of A are already gone, so the shift of -5 concerns B and C alone. B's range
    // start goes from 5 to 0 and C's from 8 to 3; renderer 900301 goes from 9 to 4.
    current->OnSceneUnloaded(kA);
    EXPECT_EQ(current->GetLightmaps().size(), 5u);
    EXPECT_EQ(Ranges(*current), (RangeRows{{kB, 3}, {kC, 302}}));
    EXPECT_EQ(s_Renderers[900200].index, 0);
    EXPECT_EQ(s_Renderers[900301].index, 4);
    ExpectRenderersOnTheirOwnLightmaps(*current);

    // The last-loaded scene goes: nothing behind it shifts.
    DestroyRenderers(900300, 2);
    current->OnSceneUnloaded(kC);
    EXPECT_EQ(Ranges(*current), (RangeRows{{kB, 3}}));
    ExpectRenderersOnTheirOwnLightmaps(*current);

    // A fourth scene appends after what is left; unloading an unknown scene changes nothing.
    MakeScene(2, 7400, 900400, d);
    // B still holds positions 0 to 2, so D starts at 3 although its handle is the highest and two
    // scenes have left in between.
    current->OnSceneLoaded(kD, d.data(), d.size(), 1);
    current->OnSceneUnloaded(77);
    EXPECT_EQ(Ranges(*current), (RangeRows{{kB, 3}, {kD, 302}}));
    ExpectRenderersOnTheirOwnLightmaps(*current);
    DestroyRenderers(900200, 3);
    // D's range now moves from 3 to 0, which shows that a scene appended after earlier removals is
    // shifted like the others.
    current->OnSceneUnloaded(kB);
    EXPECT_EQ(Ranges(*current), (RangeRows{{kD, 2}}));
    ExpectRenderersOnTheirOwnLightmaps(*current);
}

TEST_F(LightmapSettingsTest, TheAppendLimitAndAModeMismatchAreReportedAndTheListStays)
{
    // Starts from an empty list, so the sizes below count nothing but what AppendLightmaps adds.
    std::vector<int32_t> a, b;
    LightmapSettings* current = MakeScene(0, 7100, 900100, a);
    dynamic_array<LightmapData> many(MemLabel::Test);
    // 65530 + 4 is 65534, one past the limit of 65533. The limit keeps the highest index at 65532
    // (0xFFFC), below the reserved 0xFFFE and 0xFFFF.
    many.resize(65530);
    EXPECT_TRUE(current->AppendLightmaps(kA, many));
    dynamic_array<LightmapData> four(MemLabel::Test);
    four.resize(4);
    {
        // The block ends this capture, so the message count of the second half starts again from
        // zero.
        LogCapture log;
        EXPECT_FALSE(current->AppendLightmaps(kB, four));
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Messages()[0].message,
                  "Can't append 4 lightmaps, since that would exceed the 65533 lightmaps limit. ");
        EXPECT_EQ(log.Messages()[0].mode & kLogModeError, kLogModeError);
    }
    // The refused append is all or nothing: none of the four entries is added, not even the three
    // that would still fit.
    EXPECT_EQ(current->GetLightmaps().size(), 65530u);
    four.resize(3);
    EXPECT_TRUE(current->AppendLightmaps(kB, four));   // 65533 in all: the limit itself

    // A second, small current settings object keeps the mode check apart from the full list above.
    // The list a is not used again; b describes the scene that is loaded.
    LightmapSettings* fresh = MakeScene(1, 7200, 900200, a);
    LightmapSettings* loaded = MakeScene(1, 7300, 900300, b);
    loaded->SetLightmapsMode(LightmapSettings::kNonDirectional);
    LogCapture log;
    // A mode mismatch only warns. The lightmaps are merged all the same, giving 1 + 1 entries, and
    // the current settings keep their own mode.
    fresh->OnSceneLoaded(kC, b.data(), b.size(), 1);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message,
              "The loaded level has a different lightmaps mode than the current one. Current: Directional. Loaded: "
              "Non-Directional. Will use: Directional.");
    EXPECT_EQ(log.Messages()[0].mode & kLogModeWarning, kLogModeWarning);
    EXPECT_EQ(fresh->GetLightmapsMode(), LightmapSettings::kDirectional);
    EXPECT_EQ(fresh->GetLightmaps().size(), 2u);
}

TEST_F(LightmapSettingsTest, ARenderJobKeepsItsSnapshotWhileTheSettingsChange)
{
    std::vector<int32_t> a, b;
    LightmapSettings* current = MakeScene(2, 7100, 900100, a);
    // GetSharedData hands out a counted reference: one belongs to the settings and one to this
    // test, hence 2. It has to be matched by the Release below.
    SharedLightmapSettingsData* held = current->GetSharedData();
    EXPECT_EQ(held->GetRefCount(), 2);
    // Kept so the check can tell an untouched array from one that was reallocated with the same
    // content.
    const LightmapTextureEntry* heldEntries = held->staticEntries;
    MakeScene(3, 7200, 900200, b);
    current->OnSceneLoaded(kB, b.data(), b.size(), 1);
    // The job's snapshot is untouched; the settings work on a copy of their own.
    EXPECT_EQ(held->staticCount, 2);
    EXPECT_EQ(held->staticEntries, heldEntries);
    // Back to 1 because the settings gave up their reference when they switched to the copy; the
    // test is now the last holder.
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_NE(&current->PeekSharedData(), held);
    // The new snapshot holds the merged list, 2 + 3 entries, while the held one still says 2.
    EXPECT_EQ(current->PeekSharedData().staticCount, 5);
    EXPECT_EQ(current->PeekSharedData().directional, 1);
    // Drops the last reference, so held and heldEntries must not be used after this line.
    held->Release();
    // With nobody else holding it, a change needs no copy.
    const SharedLightmapSettingsData* own = &current->PeekSharedData();
    current->SetLightmapsMode(LightmapSettings::kNonDirectional);
    // The address is the same, so the change was made in place: the settings were the sole holder
    // of this snapshot.
    EXPECT_EQ(&current->PeekSharedData(), own);
    EXPECT_EQ(own->directional, 0);
}

// One stored hash: 16 bytes.
std::string HashLines(const char* name, int first)
{
    // The source text stores a hash as sixteen single bytes of the same name. The mask keeps each
    // value within a byte, and the starts used below (1, 40, 80, 120) give ranges that don't
    // overlap, so swapped hashes would differ.
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += "  uint8 " + std::string(name) + " " + std::to_string((first + i) & 0xFF) + "\n";
    return text;
}

TEST_F(LightmapSettingsTest, TheStoredFormWrittenFromATextSourceReadsBack)
{
    // Creates the file system only when none exists and later destroys only one created here, so
    // the test runs alone or beside others that set one up.
    const bool ownFileSystem = GetFileSystem() == nullptr;
    if (ownFileSystem)
        CreateFileSystem();
    // The mapping (one renderer, one system, one atlas, one terrain entry), no light probes, two
    // lightmaps (references read back as their file ids without a persistent manager), mode 0, the
    // GI settings and the shadow-mask mode.
    std::string source = "version 17\nendian little\ntypetrees no\nobject 1 157 LightmapSettings\n";
    // The file carries no type trees, so the entries have to stand in the order in which the
    // settings read them. The values differ from field to field to expose a read that slips by
    // one.
    source += "  int m_Renderers 1\n  pptr renderer 9001 0\n  float x 0.5\n  float y 0.25\n  float z 0.125\n"
              "  float w 0\n  int systemId 0\n" + HashLines("instanceHash", 1);
    // The one system covers renderers 0 to 0 (index 0, size 1) and points at atlas 0, the links
    // that the lookups at the end of the test follow.
    source += "  int m_Systems 1\n  uint rendererIndex 0\n  uint rendererSize 1\n  int atlasIndex 0\n"
              "  int atlasOffsetX 4\n  int atlasOffsetY 8\n" + HashLines("inputSystemHash", 40) +
              HashLines("radiositySystemHash", 80);
    source += "  int m_Probesets 0\n  int m_SystemAtlases 1\n  int atlasSize 256\n" + HashLines("atlasHash", 120) +
              "  int firstSystemId 0\n  int m_TerrainChunks 0\n";
    // Each lightmap has three references: colour, directional and shadow mask. The gaps (0) sit in
    // different places in the two entries, so an offset between them would not go unnoticed.
    source += "  pptr m_LightProbes 0 0\n  int m_Lightmaps 2\n"
              "  pptr m_Lightmap 701 0\n  pptr m_DirLightmap 702 0\n  pptr m_ShadowMask 0 0\n"
              "  pptr m_Lightmap 703 0\n  pptr m_DirLightmap 0 0\n  pptr m_ShadowMask 704 0\n";
    // The align entries follow the mode and the two one-byte switches, where the reader skips
    // padding; leaving one out would shift the fields behind it.
    source += "  int m_LightmapsMode 0\n  align\n  float m_BounceScale 1.5\n  float m_IndirectOutputScale 2\n"
              "  float m_AlbedoBoost 1.25\n  float m_TemporalCoherenceThreshold 0.5\n"
              "  uint m_EnvironmentLightingMode 1\n  bool m_EnableBakedLightmaps 0\n"
              "  bool m_EnableRealtimeLightmaps 1\n  align\n  int m_ShadowMaskMode 1\nend\n";
    const core::string text(source.c_str());
    SerializedFileWriterOptions options;
    core::string error;
    // The text is parsed twice: first for the options, which the writer needs when it is
    // constructed, then for the objects that go into that writer.
    ASSERT_TRUE(ParseSerializedFileSourceOptions(text, options, error)) << error.c_str();
    SerializedFileWriter writer(options);
    ASSERT_TRUE(ParseSerializedFileSourceObjects(text, writer, error)) << error.c_str();
    // The process id keeps test processes running at the same time from writing to one another's
    // file.
    const std::string path = "/tmp/vexra-lightmap-settings-" + std::to_string(getpid()) + ".assets";
    ASSERT_TRUE(writer.WriteToFile(core::string(path.c_str())));
    {
        // The inner block closes the file before it is unlinked and before the file system it was
        // opened through may be destroyed.
        SerializedFile file;
        ASSERT_EQ(file.InitializeRead(core::string(path.c_str()), nullptr, 7168, false, 0, 0, 0xFFFFFFFFu),
                  kSerializedFileOpened);
        LightmapSettings* settings = Object::Produce<LightmapSettings>();
        m_Settings.push_back(settings);
        // The capture starts before the read, so both reading and waking have to be silent; a
        // field mismatch that logs anything fails here with its message.
        LogCapture log;
        file.ReadObject(1, 1, false, *settings);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages()[0].message.c_str() : "");

        ASSERT_EQ(settings->GetLightmaps().size(), 2u);
        EXPECT_EQ(settings->GetLightmaps()[0].m_Lightmap.GetInstanceID(), 701);
        EXPECT_EQ(settings->GetLightmaps()[0].m_DirLightmap.GetInstanceID(), 702);
        EXPECT_EQ(settings->GetLightmaps()[1].m_ShadowMask.GetInstanceID(), 704);
        EXPECT_EQ(settings->GetLightmapsMode(), LightmapSettings::kNonDirectional);
        // The render snapshot has to match the list that was just read, without any call to
        // SetLightmaps.
        EXPECT_EQ(settings->PeekSharedData().staticCount, 2);
        const GISettings& gi = settings->GetGISettings();
        // The stored numbers are exact in binary floating point, so plain equality is enough.
        EXPECT_EQ(gi.m_BounceScale, 1.5f);
        EXPECT_EQ(gi.m_IndirectOutputScale, 2.0f);
        EXPECT_EQ(gi.m_AlbedoBoost, 1.25f);
        EXPECT_EQ(gi.m_TemporalCoherenceThreshold, 0.5f);
        EXPECT_EQ(gi.m_EnvironmentLightingMode, 1u);
        EXPECT_FALSE(gi.m_EnableBakedLightmaps);
        EXPECT_TRUE(gi.m_EnableRealtimeLightmaps);
        // Lighting mode 1 with baked lightmaps off and realtime ones on counts as realtime GI in
        // use; with both switches on it would not.
        EXPECT_TRUE(gi.IsRealtimeGIUsed());
        EXPECT_EQ(settings->GetShadowMaskMode(), 1);
        const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
        // Found by id although the test never calls RebuildRendererIndex, so loading has to build
        // the lookup itself.
        const EnlightenRendererInformation* renderer = mapping.GetRendererInformation(9001);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->dynamicLightmapSTInSystem.y, 0.25f);
        ASSERT_EQ(mapping.m_Systems.size(), 1u);
        EXPECT_EQ(mapping.m_Systems[0].atlasOffsetY, 8);
        // Follows the chain from renderer 9001 over its systemId 0 to that system's hash; the
        // atlas lookup below goes on from the hash through atlasIndex 0.
        EXPECT_EQ(mapping.GetInputSystemHashForRenderer(9001), mapping.m_Systems[0].inputSystemHash);
        ASSERT_NE(mapping.FindSystemAtlas(mapping.m_Systems[0].inputSystemHash), nullptr);
        EXPECT_EQ(mapping.FindSystemAtlas(mapping.m_Systems[0].inputSystemHash)->atlasSize, 256);
    }
    unlink(path.c_str());
    if (ownFileSystem)
        DestroyFileSystem();
}

// The first layouts of a lightmap (its directional map named "m_IndirectLightmap") and of the GI
// settings (a "dynamic environment" switch where the lighting mode now is).
struct LightmapDataV1
{
    int32_t colour = 0, directional = 0;
    // Reports the current type's name, so the stored record is read as an early LightmapData and
    // not as an unrelated type.
    static const char* GetTypeString() { return "LightmapData"; }
    template <class T>
    void Transfer(T& transfer)
    {
        // The version goes with the record itself, separately from the version of the settings
        // that contain it.
        transfer.SetVersion(1);
        PPtr<Texture2D> lightmap, indirect, mask;
        lightmap.SetInstanceID(colour);
        indirect.SetInstanceID(directional);
        transfer.Transfer(lightmap, "m_Lightmap");
        // The old field name is the point of this record: the id stored under it must turn up in
        // m_DirLightmap.
        transfer.Transfer(indirect, "m_IndirectLightmap");
        transfer.Transfer(mask, "m_ShadowMask");
    }
};
struct GISettingsV1
{
    bool dynamicEnvironment = true;
    static const char* GetTypeString() { return "GISettings"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        float scales[4] = {1, 1, 1, 1};
        transfer.Transfer(scales[0], "m_BounceScale");
        transfer.Transfer(scales[1], "m_IndirectOutputScale");
        transfer.Transfer(scales[2], "m_AlbedoBoost");
        transfer.Transfer(scales[3], "m_TemporalCoherenceThreshold");
        // Stands at the place of the later lighting mode, with the opposite sense: true converts
        // to mode 0 and false to mode 1.
        transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
        bool baked = true, realtime = true;
        transfer.Transfer(baked, "m_EnableBakedLightmaps");
        transfer.Transfer(realtime, "m_EnableRealtimeLightmaps");
        // Three one-byte switches leave the stream off its four-byte boundary, so padding is
        // needed before the next field.
        transfer.Align();
    }
};

// A stored LightmapSettings of the given version, as a file of that time would give it; with
// firstRecords, its lightmap and GI records are their first layouts.
struct LightmapSettingsOldLayout
{
    int32_t version = 5;
    int32_t mode = 2;
    bool firstRecords = false;
    bool dynamicEnvironment = true;
    static const char* GetTypeString() { return "LightmapSettings"; }
    template <class T>
    void Transfer(T& transfer)
    {
        // The version is a member and not a constant, so this one layout can pose as each version
        // the test needs.
        transfer.SetVersion(version);
        EnlightenSceneMapping mapping;
        transfer.Transfer(mapping, "m_EnlightenSceneMapping");
        PPtr<Object> probes;
        transfer.Transfer(probes, "m_LightProbes");
        if (firstRecords)
        {
            // One record with two different ids, so the test can see which of them ends up as
            // colour and which as directional map.
            std::vector<LightmapDataV1> lightmaps(1, LightmapDataV1{31, 32});
            transfer.Transfer(lightmaps, "m_Lightmaps");
        }
        else
        {
            dynamic_array<LightmapData> lightmaps(MemLabel::Test);
            transfer.Transfer(lightmaps, "m_Lightmaps");
        }
        transfer.Transfer(mode, "m_LightmapsMode");
        transfer.Align();
        if (firstRecords)
        {
            GISettingsV1 gi{dynamicEnvironment};
            transfer.Transfer(gi, "m_GISettings");
        }
        else
        {
            GISettings gi;
            // Stored as true on purpose: the false expected for version 1 can then come from the
            // conversion alone.
            gi.m_EnableRealtimeLightmaps = true;
            transfer.Transfer(gi, "m_GISettings");
        }
        int32_t shadowMask = 2;
        transfer.Transfer(shadowMask, "m_ShadowMaskMode");
    }
};

TEST_F(LightmapSettingsTest, OlderVersionsConvertTheirModeAndSwitches)
{
    struct Case
    {
        int32_t version;
        int32_t storedMode;
        int32_t mode;
        bool baked, realtime;
    };
    // Version 9 keeps its mode 0, version 5 turns mode 2 into 1, and versions 3 and 1 turn mode 0
    // into 1; version 1 also loses its realtime switch. The table pins these four versions and
    // does not say where between them a rule starts or ends.
    for (const Case& c : {Case{9, 0, 0, true, true}, Case{5, 2, 1, true, true}, Case{3, 0, 1, true, true},
                          Case{1, 0, 1, true, false}})
    {
        LightmapSettingsOldLayout layout;
        layout.version = c.version;
        layout.mode = c.storedMode;
        LightmapSettings* settings = Object::Produce<LightmapSettings>();
        m_Settings.push_back(settings);
        EXPECT_TRUE(ReadOlderLayout(layout, *settings)) << c.version;
        EXPECT_EQ(settings->GetLightmapsMode(), c.mode) << c.version;
        EXPECT_EQ(settings->GetGISettings().m_EnableBakedLightmaps, c.baked) << c.version;
        EXPECT_EQ(settings->GetGISettings().m_EnableRealtimeLightmaps, c.realtime) << c.version;
    }
    // The first records: the indirect map becomes the directional one, and a static environment
    // (no dynamic one) becomes lighting mode 1.
    for (bool dynamicEnvironment : {true, false})
    {
        LightmapSettingsOldLayout layout;
        // The settings are at version 9, whose mode is kept, while the records inside are at
        // version 1. This shows that nested records convert by their own version.
        layout.version = 9;
        layout.mode = 1;
        layout.firstRecords = true;
        layout.dynamicEnvironment = dynamicEnvironment;
        LightmapSettings* settings = Object::Produce<LightmapSettings>();
        m_Settings.push_back(settings);
        EXPECT_TRUE(ReadOlderLayout(layout, *settings));
        ASSERT_EQ(settings->GetLightmaps().size(), 1u);
        EXPECT_EQ(settings->GetLightmaps()[0].m_Lightmap.GetInstanceID(), 31);
        EXPECT_EQ(settings->GetLightmaps()[0].m_DirLightmap.GetInstanceID(), 32);
        EXPECT_EQ(settings->GetGISettings().m_EnvironmentLightingMode, dynamicEnvironment ? 0u : 1u);
    }
}

TEST_F(LightmapSettingsTest, ALightmapCountPastTheBytesLeftFailsAndKeepsTheList)
{
    const bool ownFileSystem = GetFileSystem() == nullptr;
    if (ownFileSystem)
        CreateFileSystem();
    // Claims a hundred million lightmaps, followed by the bytes of a single reference. The mapping
    // before it is empty but valid, so reading gets as far as this count.
    const std::string source = "version 17\nendian little\ntypetrees no\nobject 1 157 LightmapSettings\n"
                               "  int m_Renderers 0\n  int m_Systems 0\n  int m_Probesets 0\n  int m_SystemAtlases 0\n"
                               "  int m_TerrainChunks 0\n  pptr m_LightProbes 0 0\n  int m_Lightmaps 100000000\n"
                               "  pptr m_Lightmap 1 0\nend\n";
    const core::string text(source.c_str());
    SerializedFileWriterOptions options;
    core::string error;
    ASSERT_TRUE(ParseSerializedFileSourceOptions(text, options, error)) << error.c_str();
    SerializedFileWriter writer(options);
    ASSERT_TRUE(ParseSerializedFileSourceObjects(text, writer, error)) << error.c_str();
    const std::string path = "/tmp/vexra-lightmap-hostile-" + std::to_string(getpid()) + ".assets";
    ASSERT_TRUE(writer.WriteToFile(core::string(path.c_str())));
    {
        SerializedFile file;
        ASSERT_EQ(file.InitializeRead(core::string(path.c_str()), nullptr, 7168, false, 0, 0, 0xFFFFFFFFu),
                  kSerializedFileOpened);
        std::vector<int32_t> objects;
        // The target already holds two lightmaps, so the final check can tell a list that was kept
        // from one that was emptied or partly filled.
        LightmapSettings* settings = MakeScene(2, 7100, 900100, objects);
        LogCapture log;
        file.ReadObject(1, 1, false, *settings);
        // At least one message and not exactly one, since a damaged object may cause further ones;
        // the first must name the corruption.
        ASSERT_GE(log.Count(), 1u);
        EXPECT_NE(log.Messages()[0].message.find("is corrupted"), std::string::npos) << log.Messages()[0].message;
        EXPECT_EQ(settings->GetLightmaps().size(), 2u) << "the stored count drives no allocation";
    }
    unlink(path.c_str());
    if (ownFileSystem)
        DestroyFileSystem();
}

// ---- The realtime GI scene mapping ----

Hash128 HashOf(uint64_t value)
{
    // Fills both halves with different values, so a comparison that looks at the wrong half or
    // swaps them does not pass for non-zero input.
    Hash128 hash;
    hash.hash1 = value;
    hash.hash2 = value * 3;
    return hash;
}

// A scene's mapping: systems systems of renderersPerSystem renderers each (ids idBase..), one atlas
// per system.
EnlightenSceneMapping SceneMapping(int32_t systems, int32_t renderersPerSystem, int32_t idBase)
{
    // Builds a mapping whose links all start at 0. SceneMapping(3, 1, 500) gives renderers 500 to
    // 502, systems starting at renderers 0, 1 and 2, and atlases 0 to 2, so later offsets can be
    // read straight from the numbers.
    EnlightenSceneMapping mapping;
    for (int32_t s = 0; s < systems; ++s)
    {
        EnlightenSystemInformation system;
        system.rendererIndex = static_cast<uint32_t>(s * renderersPerSystem);
        system.rendererSize = static_cast<uint32_t>(renderersPerSystem);
        system.atlasIndex = s;
        // Derived from the system and not from a renderer. With one renderer per system the two
        // numbers agree, which is why renderer 501 can be checked against HashOf(501).
        system.inputSystemHash = HashOf(static_cast<uint64_t>(idBase + s));
        mapping.m_Systems.push_back(system);
        EnlightenSystemAtlasInformation atlas;
        atlas.firstSystemId = s;
        mapping.m_SystemAtlases.push_back(atlas);
        for (int32_t r = 0; r < renderersPerSystem; ++r)
        {
            EnlightenRendererInformation renderer;
            renderer.renderer = idBase + s * renderersPerSystem + r;
            renderer.systemId = s;
            mapping.m_Renderers.push_back(renderer);
        }
    }
    // The renderers were pushed straight into the array, so the lookup by id has to be rebuilt
    // before GetRendererInformation can find them.
    mapping.RebuildRendererIndex();
    return mapping;
}

// Compares the renderer ids and the links that merging re-bases. Hashes, renderer sizes and scene
// ranges are left out, so tests that care about those check them on their own.
bool SameArrays(const EnlightenSceneMapping& a, const EnlightenSceneMapping& b)
{
    // Equal sizes are checked first because the loops index b with the bounds of a.
    if (a.m_Renderers.size() != b.m_Renderers.size() || a.m_Systems.size() != b.m_Systems.size() ||
        a.m_SystemAtlases.size() != b.m_SystemAtlases.size())
        return false;
    for (size_t i = 0; i < a.m_Renderers.size(); ++i)
        if (a.m_Renderers[i].renderer != b.m_Renderers[i].renderer || a.m_Renderers[i].systemId != b.m_Renderers[i].systemId)
            return false;
    for (size_t i = 0; i < a.m_Systems.size(); ++i)
        if (a.m_Systems[i].rendererIndex != b.m_Systems[i].rendererIndex || a.m_Systems[i].atlasIndex != b.m_Systems[i].atlasIndex)
            return false;
    for (size_t i = 0; i < a.m_SystemAtlases.size(); ++i)
        if (a.m_SystemAtlases[i].firstSystemId != b.m_SystemAtlases[i].firstSystemId)
            return false;
    return true;
}

TEST(EnlightenSceneMapping, ScenesMergeReBasedAndSplitBackInAnyOrder)
{
    // 5 systems of 12 renderers in all (two each, the last one four).
    EnlightenSceneMapping mapping = SceneMapping(5, 2, 100);
    mapping.m_Systems[1].rendererIndex = 2;
    // Ten renderers come from SceneMapping; these two bring them to twelve. They can join system 4
    // because it is the last one: a system's renderers must be contiguous, here positions 8 to 11.
    mapping.m_Renderers.push_back(EnlightenRendererInformation{150, {1, 1, 0, 0}, 4, Hash128()});
    mapping.m_Renderers.push_back(EnlightenRendererInformation{151, {1, 1, 0, 0}, 4, Hash128()});
    mapping.m_Systems[4].rendererSize = 4;
    mapping.RebuildRendererIndex();
    ASSERT_EQ(mapping.m_Renderers.size(), 12u);
    // Ranges of a mapping count systems, so the scene gets 5 and not its 12 renderers.
    SceneRangeList::ResetToSingleScene(mapping.m_SceneRanges, kA, 5);
    const EnlightenSceneMapping before = [&] {
        EnlightenSceneMapping copy;
        copy.CopyFrom(mapping);
        return copy;
    }();

    // Each kind of link moves by the size of the array it points into: system and atlas numbers by
    // 5, renderer positions by 12. The first system of B thus starts at renderer 12, and its third
    // atlas, local system 2, refers to system 7.
    mapping.AddScene(kB, SceneMapping(3, 1, 500));
    EXPECT_EQ(mapping.m_Renderers[12].systemId, 5);
    EXPECT_EQ(mapping.m_Systems[5].rendererIndex, 12u);
    EXPECT_EQ(mapping.m_Systems[5].atlasIndex, 5);
    EXPECT_EQ(mapping.m_SystemAtlases[7].firstSystemId, 7);
    ASSERT_NE(mapping.GetRendererInformation(502), nullptr);
    EXPECT_EQ(mapping.GetRendererInformation(502)->systemId, 7);
    EXPECT_EQ(mapping.GetInputSystemHashForRenderer(501), HashOf(501));
    EXPECT_EQ(mapping.FindSceneRange(kB), 1);

    // Removing the last-loaded scene restores the arrays exactly and shifts nothing.
    EXPECT_EQ(mapping.RemoveScene(mapping.FindSceneRange(kB)), EnlightenSceneMapping::kNoShift);
    EXPECT_TRUE(SameArrays(mapping, before));
    // The lookup by id must forget the removed renderers too; a leftover entry would point past
    // the shortened array.
    EXPECT_EQ(mapping.GetRendererInformation(502), nullptr);

    // Removing the first of two: what follows is re-based, and the atlases behind it shift by -5.
    mapping.AddScene(kB, SceneMapping(3, 1, 500));
    // The result packs two numbers into 64 bits: the first atlas index affected and the amount to
    // add. With 5 and -5, an atlas index of 6 kept elsewhere becomes 1.
    const uint64_t shift = mapping.RemoveScene(mapping.FindSceneRange(kA));
    EXPECT_EQ(EnlightenSceneMapping::ShiftThreshold(shift), 5);
    EXPECT_EQ(EnlightenSceneMapping::ShiftDelta(shift), -5);
    // B taken out of a merge equals B built alone, so its links are back to a base of 0.
    EXPECT_TRUE(SameArrays(mapping, SceneMapping(3, 1, 500)));
    ASSERT_EQ(mapping.m_SceneRanges.size(), 1u);
    EXPECT_EQ(mapping.m_SceneRanges[0].first, 0);
    EXPECT_EQ(mapping.GetRendererInformation(501)->systemId, 1);

    // Indices outside the systems are answered, not assumed away: -1 gives null, and 3, one past
    // the last of three systems, gives a count of 0.
    EXPECT_EQ(mapping.GetSystemFirstRenderer(-1), nullptr);
    EXPECT_EQ(mapping.GetSystemRendererCount(3), 0u);
    EXPECT_EQ(mapping.GetSystemFirstRenderer(2)->renderer, 502);
}

TEST(EnlightenSceneMapping, RemovingASceneOfNoSystemsLeavesTheOthersUnchanged)
{
    EnlightenSceneMapping mapping;
    mapping.AddScene(kA, SceneMapping(2, 2, 100));
    // Still gets a range, with count 0, so it can be found and removed like the others.
    mapping.AddScene(kB, EnlightenSceneMapping());   // a scene of no GI systems
    mapping.AddScene(kC, SceneMapping(1, 3, 300));
    EnlightenSceneMapping before;
    before.CopyFrom(mapping);
    // The scene is in the middle of the list, yet nothing moves because it has no systems; being
    // last is not the only case that yields kNoShift.
    EXPECT_EQ(mapping.RemoveScene(mapping.FindSceneRange(kB)), EnlightenSceneMapping::kNoShift);
    EXPECT_TRUE(SameArrays(mapping, before));
    ASSERT_EQ(mapping.m_SceneRanges.size(), 2u);
    EXPECT_EQ(mapping.m_SceneRanges[1].sceneHandle, kC);
    // C starts at 2 (two systems of A and none of B), both before and after the removal.
    EXPECT_EQ(mapping.m_SceneRanges[1].first, 2);
    EXPECT_EQ(mapping.GetRendererInformation(301)->systemId, 2);
    // An index outside the ranges changes nothing either.
    EXPECT_EQ(mapping.RemoveScene(7), EnlightenSceneMapping::kNoShift);
    EXPECT_TRUE(SameArrays(mapping, before));
}

TEST(EnlightenSceneMapping, TerrainChunksAndGISettingsQueries)
{
    EnlightenSceneMapping mapping = SceneMapping(4, 1, 200);
    // The terrain starts at system 0 and has 2 by 2 chunks, so systems 0 to 3, with hashes from
    // 200 to 203, are its chunks in order.
    mapping.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 2, 2});
    Vector4f st;
    // Hash 203 is chunk 3, column 1 and row 1 of two: scale 0.5 and offset 0.5 on both axes. Hash
    // 201 is chunk 1, column 1 and row 0, so its second offset is 0; columns run first.
    ASSERT_TRUE(mapping.GetTerrainChunkUVST(200, HashOf(203), st));
    EXPECT_EQ(st, Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    ASSERT_TRUE(mapping.GetTerrainChunkUVST(200, HashOf(201), st));
    EXPECT_EQ(st, Vector4f(0.5f, 0.5f, 0.5f, 0.0f));
    // Renderer 201 belongs to system 1, which is inside the terrain but is not its first system,
    // so it does not identify the terrain.
    EXPECT_FALSE(mapping.GetTerrainChunkUVST(201, HashOf(203), st));
    int32_t nx = 0, ny = 0, first = -1;
    EXPECT_TRUE(mapping.GetTerrainChunkCounts(HashOf(200), nx, ny));
    EXPECT_EQ(nx * 10 + ny, 22);
    // The two counts are optional outputs here and are passed as null; only the first system is
    // asked for.
    EXPECT_TRUE(mapping.GetTerrainChunksInfo(200, first, nullptr, nullptr));
    EXPECT_EQ(first, 0);

    struct Case
    {
        uint32_t mode;
        bool baked, realtime, used;
    };
    // With both switches on, the lighting mode decides: 0 counts as used and 1 does not. Mode 1
    // needs the baked switch off, and mode 0 with the realtime switch off is not used.
    for (const Case& c : {Case{1, false, true, true}, Case{1, true, true, false}, Case{0, true, true, true},
                          Case{0, true, false, false}})
    {
        GISettings gi;
        gi.m_EnvironmentLightingMode = c.mode;
        gi.m_EnableBakedLightmaps = c.baked;
        gi.m_EnableRealtimeLightmaps = c.realtime;
        EXPECT_EQ(gi.IsRealtimeGIUsed(), c.used) << c.mode << c.baked << c.realtime;
    }
    const float placement[4] = {0.5f, 0.25f, 0.1f, 0.2f};
    const EnlightenRendererInformation renderer{1, {0.5f, 0.5f, 0.25f, 0.25f}, 0, Hash128()};
    // Without a placement, the renderer's scale and offset within the system are returned
    // unchanged.
    EXPECT_EQ(ComputeDynamicLightmapST(nullptr, renderer), renderer.dynamicLightmapSTInSystem);
    // The result undoes the placement before applying the system's transform. On the first axis
    // the scale is 0.5 / 0.5 = 1 and the offset 0.25 - 0.1 = 0.15; a coordinate u placed as 0.5u +
    // 0.1 then gives 0.5u + 0.25, the system's own transform.
    const Vector4f placed = ComputeDynamicLightmapST(placement, renderer);
    EXPECT_FLOAT_EQ(placed.x, 1.0f);
    EXPECT_FLOAT_EQ(placed.y, 2.0f);
    EXPECT_FLOAT_EQ(placed.z, 0.25f - 0.1f / 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(placed.w, 0.25f - 0.2f / 0.25f * 0.5f);
}
}  // namespace

namespace
{
// At file scope because the colour space query is a plain function pointer. The test changes it
// between cases while the query stays installed.
int32_t s_TestColorSpace = 0;
int32_t TestColorSpace()
{
    return s_TestColorSpace;
}
}  // namespace

// The decode vectors drawing reads: the baked one from the first lightmap's encoding (its stored
// colour space counts only under a linear active colour space), the realtime one from the active
// colour space alone.
TEST_F(LightmapSettingsTest, TheDecodeValuesFollowTheFirstLightmapAndTheActiveColourSpace)
{
    Texture2D* lightmap = Object::Produce<Texture2D>();
    lightmap->Reset();
    lightmap->SetLightmapFormat(2);
    lightmap->SetStoredColorSpaceNoApply(1);
    LightmapSettings* settings = Object::Produce<LightmapSettings>();
    settings->Reset();
    m_Settings.push_back(settings);
    SetActiveColorSpaceQuery(&TestColorSpace);
    // The first two rows use the same texture: under colour space 1 its scale is 34.493244, which
    // is 5 to the power 2.2, with exponent 2.2; under 0 it is plain 5 and 1. The last baked
    // component is 1 with a first lightmap and 0 without one, where scale and exponent are both 1.
    const struct
    {
        int32_t colorSpace;
        bool withLightmap;
        Vector4f baked;
        Vector4f realtime;
    } kCases[] = {
        {1, true, Vector4f(34.493244f, 2.2f, 0, 1), Vector4f(5, 1, 0, 0)},
        {0, true, Vector4f(5, 1, 0, 1), Vector4f(5, 1.0f / 2.2f, 0, 0)},
        {1, false, Vector4f(1, 1, 0, 0), Vector4f(5, 1, 0, 0)},
    };
    for (const auto& c : kCases)
    {
        s_TestColorSpace = c.colorSpace;
        dynamic_array<LightmapData> lightmaps(MemLabel::Test);
        if (c.withLightmap)
        {
            lightmaps.push_back(LightmapData{});
            // The settings refer to the texture by id, so it has to stay alive until the last case
            // has asked for its decode values.
            lightmaps.back().m_Lightmap.SetInstanceID(lightmap->GetInstanceID());
        }
        settings->SetLightmaps(lightmaps);
        const Vector4f baked = settings->GetBakedLightmapDecodeValues();
        const Vector4f realtime = LightmapSettings::GetRealtimeLightmapDecodeValues();
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(baked[i], c.baked[i]) << "space " << c.colorSpace << " lightmap " << c.withLightmap;
            EXPECT_FLOAT_EQ(realtime[i], c.realtime[i]) << "space " << c.colorSpace;
        }
    }
    // The query is global and would otherwise stay installed for later tests. Removing it also
    // sets up the check below, which covers the default without a query.
    SetActiveColorSpaceQuery(nullptr);
    EXPECT_FLOAT_EQ(LightmapSettings::GetRealtimeLightmapDecodeValues().y, 1.0f) << "no settings: as linear";
    Object::Delete(lightmap);
}

// The realtime GI output in the shared-exponent format holds the irradiance itself (alpha 1): its
// decode scale is 1, where the RGBM output's is 5; without the GI module the output is RGBM.
TEST_F(LightmapSettingsTest, TheRealtimeDecodeScaleFollowsTheGIOutputFormat)
{
    // A minimal GI module: the output format is the single answer the decode values depend on
    // here, and the other calls do nothing.
    struct OutputFormat final : IEnlighten
    {
        bool sharedExponent = false;
        bool SetRendererEmissiveColor(int32_t, const ColorRGBAf&) override { return false; }
        bool MarkRendererSystemDirty(int32_t) override { return false; }
        void LoadSceneGI(const core::string&) override {}
        void SyncSceneSystems(const core::string&) override {}
        void MarkAllSystemsDirty() override {}
        bool IsRealtimeGIOutputSharedExponent() const override { return sharedExponent; }
    } gi;
    // The module pointer is global and gi lives on this function's stack, so the previous module
    // has to be put back before returning. The checks are EXPECTs, which don't leave the function,
    // so the restore is reached.
    IEnlighten* const previous = GetIEnlighten();
    SetIEnlighten(nullptr);
    EXPECT_FLOAT_EQ(LightmapSettings::GetRealtimeLightmapDecodeValues().x, 5.0f) << "no GI module";
    SetIEnlighten(&gi);
    EXPECT_FLOAT_EQ(LightmapSettings::GetRealtimeLightmapDecodeValues().x, 5.0f) << "RGBM output";
    // Changed on the module already registered: the format is asked for at each call, so the next
    // decode value follows without registering again.
    gi.sharedExponent = true;
    EXPECT_FLOAT_EQ(LightmapSettings::GetRealtimeLightmapDecodeValues().x, 1.0f) << "shared-exponent output";
    SetIEnlighten(previous);
}
