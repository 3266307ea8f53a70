/*
 * Follows GI data from its file name to a committed store entry. The tests cover naming and
 * archive fallback, the loaders on damaged files, the windowed stream, the hash set that says
 * which systems are wanted, and the store that loads, commits and unloads by such sets. The file
 * tests write a known good set into a temporary folder, then alter or delete single files, and a
 * log capture shows which errors came out. The store test is one long sequence in which each step
 * builds on the state left by the one before.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Kits/Enlighten/Tests/BlockRecords.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/Tests/TempFolderTest.h"
#include "Runtime/GI/GIDataStore.h"
#include "Runtime/GI/Tests/GIFileFixture.h"

using namespace Enlighten;

namespace
{
using namespace GITestFiles;
using GIFilesTest = GIFolderTest;

}  // namespace

TEST(GIFileNames, NamesPlatformsAndArchiveFallback)
{
    // A name is the two 64-bit words of the hash with the low byte first: 0x1122334455667788
    // starts 88 77 66, and that first byte also names the folder. The iws and rpc files carry the
    // platform's name as a last extension, the caw file does not.
    EXPECT_STREQ(GetGIFileName(kSystem, "iws").c_str(), "88/887766554433221100ffeeddccbbaa99.iws.neo");
    EXPECT_STREQ(GetGIFileName(kSystem, "caw").c_str(), "88/887766554433221100ffeeddccbbaa99.caw");
    EXPECT_STREQ(GetGIFileName(kProbes, "rpc").c_str(), "08/08070605040302010100000000000000.rpc.neo");
    // Both -1 and 5 give "neo"; indices outside the known range, such as 6 and -2, give "nil"
    // instead of failing.
    const struct { int index; const char* name; } platforms[] = {{-1, "neo"}, {0, "ref"}, {1, "sse"}, {2, "nil"}, {5, "neo"}, {6, "nil"}, {-2, "nil"}};
    for (const auto& p : platforms)
        EXPECT_STREQ(GetDataPlatformName(p.index), p.name) << p.index;

    // Creates a file system only when none is running and later destroys only that one, so the
    // test works alone as well as in a program that keeps its own.
    const bool ownFileSystem = GetFileSystem() == nullptr;
    if (ownFileSystem)
        CreateFileSystem();
    core::string candidates[2];
    // A scene inside an archive gets a second place to look, the Lightmaps folder of the archive
    // root; a plain folder gets just the one path.
    EXPECT_EQ(GetGIFileCandidates("archive:/CAB-1/scene", "ab/x.iws.neo", candidates), 2);
    EXPECT_STREQ(candidates[1].c_str(), "archive:/Lightmaps/ab/x.iws.neo");
    EXPECT_EQ(GetGIFileCandidates("/data/scene", "ab/x.iws.neo", candidates), 1);
    EXPECT_STREQ(candidates[0].c_str(), "/data/scene/ab/x.iws.neo");
    if (ownFileSystem)
        DestroyFileSystem();
}

// Hostile and damaged files: the messages each gives, and what still loads.
TEST_F(GIFilesTest, DamagedFilesGiveTheirMessagesAndLeaveNothing)
{
    // The intact bytes each case starts from. A case alters one file only, so its messages can be
    // traced to that file.
    const GIFiles good;
    const std::string failed = "Failed reading from: '";
    const std::string iwsName = GetGIFileName(kSystem, "iws").c_str(), rscName = GetGIFileName(kSystem, "rsc").c_str();
    const std::string rpcName = GetGIFileName(kProbes, "rpc").c_str(), cawName = GetGIFileName(kSystem, "caw").c_str();
    struct Case
    {
        const char* name;
        const Hash128* hash;
        const char* kind;
        // What is written in place of the good file. For the block length case the word at 8 + 16
        // + 4 becomes 0x7FFFFFF0, which is the 2147483632 bytes quoted in its message.
        std::string bytes;
        // True for two cases: the shortened caw and the ecm of width 0.
        bool loads;
        // Compared in full and in order: a more specific complaint, where there is one, comes
        // before the line that names the file. An empty list means the load must stay silent.
        std::vector<std::string> messages;
    } cases[] = {
        {"wrong magic", &kSystem, "iws", Word(good.iws, 0, 0xDEADBEEF), false,
         {"ReadInputWorkspace failed : invalid data format", failed + iwsName + "'.\n"}},
        {"other version", &kSystem, "rsc", Word(good.rsc, 4, 36), false, {failed + rscName + "'.\n"}},
        {"iws cut in a block", &kSystem, "iws", Cut(good.iws, 2), false,
         {"ReadInputWorkspace failed : corrupt data", failed + iwsName + "'.\n"}},
        {"rsc cut in a block", &kSystem, "rsc", Cut(good.rsc, 2), false,
         {"ReadRadSystemCore failed : corrupt data", failed + rscName + "'.\n"}},
        {"rpc cut in its header", &kProbes, "rpc", good.rpc.substr(0, 100), false,
         {"ReadRadProbeSetCore failed : corrupt data", failed + rpcName + "'.\n"}},
        {"block length past the file", &kSystem, "iws", Word(good.iws, 8 + 16 + 4, 0x7FFFFFF0), false,
         {"Enlighten: data block of 2147483632 bytes is above the limit", "ReadInputWorkspace failed : corrupt data",
          failed + iwsName + "'.\n"}},
        {"caw cut short is read as is", &kSystem, "caw", Cut(good.caw, 4), true, {}},
        {"ecm of width 0", &kSystem, "ecm", Word(good.ecm, 0, 0), true, {}},
        {"ecm larger than the file", &kSystem, "ecm", Word(good.ecm, 4, 1 << 20), false,
         {failed + std::string(GetGIFileName(kSystem, "ecm").c_str()) + "'.\n"}},
        {"pos with fewer positions than its count", &kProbes, "pos", Word(good.pos, 0, 3), false,
         {failed + std::string(GetGIFileName(kProbes, "pos").c_str()) + "'.\n"}},
        {"vis longer than the file", &kSystem, "vis", Word(good.vis, 0, 4000), false,
         {failed + std::string(GetGIFileName(kSystem, "vis").c_str()) + "'.\n"}},
        {"rgb not a texture", &kSystem, "rgb", Word(good.rgb, 8, 0), false,
         {"Stream is not a GeoRGBXTexture object", failed + std::string(GetGIFileName(kSystem, "rgb").c_str()) + "'.\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Rewrites every file, which undoes the damage of the previous case before this one is
        // applied.
        PutAll(good);
        Put(*c.hash, c.kind, c.bytes);
        // Created inside the loop, so each case sees only its own messages.
        LogCapture log;
        bool loaded = false;
        const std::string kind = c.kind;
        // The pointer has no value until a load succeeds, so it is passed on only when loaded is
        // true and null is passed otherwise. The lines below follow the same rule.
        if (kind == "iws") { InputWorkspace* o; loaded = LoadInputWorkspace(Folder(), kSystem, o); FreeInputWorkspace(loaded ? o : nullptr); }
        if (kind == "rsc") { RadSystemCore* o; loaded = LoadRadSystemCore(Folder(), kSystem, o); FreeRadSystemCore(loaded ? o : nullptr); }
        if (kind == "caw") { ClusterAlbedoWorkspaceMaterialData* o; loaded = LoadClusterAlbedoWorkspaceMaterialData(Folder(), kSystem, o); FreeClusterAlbedoWorkspaceMaterialData(loaded ? o : nullptr); }
        if (kind == "rpc") { RadProbeSetCore* o; loaded = LoadRadProbeSetCore(Folder(), kProbes, o); FreeRadProbeSetCore(loaded ? o : nullptr); }
        if (kind == "vis") { VisibilityData* o; loaded = LoadVisibilityData(Folder(), kSystem, o); DestroyVisibilityData(loaded ? o : nullptr); }
        if (kind == "pos") { ProbeSetPositions* o; loaded = LoadProbeSetPositions(Folder(), kProbes, o); DestroyProbeSetPositions(loaded ? o : nullptr); }
        if (kind == "rgb") { Geo::GeoRGBXTexture* o; loaded = LoadRGBXTexture(Folder(), kSystem, o); DestroyRGBXTexture(loaded ? o : nullptr); }
        if (kind == "ecm")
        {
            ChartIndexMap* o = nullptr;
            loaded = LoadChartIndexMap(Folder(), kSystem, o);
            if (loaded)
            {
                EXPECT_EQ(o->data, nullptr);  // the only loading case is the empty map
            }
            DestroyChartIndexMap(loaded ? o : nullptr);
        }
        EXPECT_EQ(loaded, c.loads);
        std::vector<std::string> texts;
        for (const CapturedMessage& m : log.Messages())
        {
            texts.push_back(m.message);
            // The mode is a set of bits, so the error bit is masked out; other bits may be set
            // beside it.
            EXPECT_EQ(m.mode & kLogModeError, uint32_t(kLogModeError));
        }
        EXPECT_EQ(texts, c.messages);
    }
    LogCapture log;
    InputWorkspace* none = nullptr;
    // A file that is not there gives a different message from a damaged one: "Failed opening"
    // instead of "Failed reading".
    EXPECT_FALSE(LoadInputWorkspace(core::string((m_Root + "/missing").c_str()), kSystem, none));
    EXPECT_TRUE(log.Contains("Failed opening GI file: '" + iwsName + "'.\n"));
}

TEST_F(GIFilesTest, StreamWindowReadsZeroLargeAndAcrossBlocks)
{
    std::string bytes(10000, 0);
    // 13 is odd, so the pattern runs through all 256 byte values before it repeats, and a read
    // that starts up to 255 bytes off cannot match.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 13);
    WriteText("data", bytes);
    FileAccessor file;
    ASSERT_TRUE(file.Open(P("data").c_str(), FileOpenMode::Read));
    VexraGeoStream stream(file);
    char buffer[6000];
    // Read takes an element size and a count and returns whole elements. A count of zero must
    // leave the position where it was.
    EXPECT_EQ(stream.Read(buffer, 4, 0), 0u);
    EXPECT_EQ(stream.GetPosition(), 0u);
    stream.SetPosition(4090);  // across the first window's end
    // Three elements of 4 bytes, so bytes 4090 to 4101 have to arrive without a gap or a repeat.
    ASSERT_EQ(stream.Read(buffer, 4, 3), 3u);
    EXPECT_EQ(0, std::memcmp(buffer, bytes.data() + 4090, 12));
    stream.SetPosition(100);  // larger than the window
    ASSERT_EQ(stream.Read(buffer, 1, 5000), 5000u);
    EXPECT_EQ(0, std::memcmp(buffer, bytes.data() + 100, 5000));
    stream.SetPosition(9990);
    EXPECT_EQ(stream.Read(buffer, 4, 5), 2u);  // 10 bytes left: two whole elements
    // A short read marks the stream as failed even though it delivered some elements, so callers
    // can check once after several reads.
    EXPECT_FALSE(stream.IsOk());
    file.Close();
}

TEST(GIHash128Set, CombinedHashIgnoresOrderAndDuplicates)
{
    Hash128Set a, b;
    for (uint64_t k : {5, 1, 9, 3})
        a.Insert(Hash128(k, k * 7));
    // The same four keys in another order, with 3 inserted twice; the second insert must change
    // neither the hash nor the size.
    for (uint64_t k : {9, 3, 3, 1, 5})
        b.Insert(Hash128(k, k * 7));
    EXPECT_EQ(a.CombinedHash(), b.CombinedHash());
    EXPECT_EQ(b.Size(), 4u);
    b.Remove(Hash128(3, 21));
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(b.Contains(Hash128(3, 21)));
    dynamic_array<Hash128> removed, added;
    b.Insert(Hash128(4, 28));
    // By now a holds 1, 3, 5, 9 and b holds 1, 4, 5, 9. Going from a to b therefore removes key 3,
    // hash (3, 21), and adds key 4, hash (4, 28).
    ComputeSetChanges(a, b, removed, added);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], Hash128(3, 21));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], Hash128(4, 28));
    // An empty set combines to the invalid hash, so it can be told from a set with these entries.
    EXPECT_FALSE(Hash128Set().CombinedHash().IsValid());
}

TEST_F(GIFilesTest, StoreLoadsOnceCommitsCompleteSystemsAndUnloadsTheUnwanted)
{
    const GIFiles files;
    PutAll(files);
    Hash128Set systems, probes;
    systems.Insert(kSystem);
    probes.Insert(kProbes);
    GIDataStore store;
    {
        LogCapture log;
        EXPECT_TRUE(store.LoadSystems(Folder(), systems));
        EXPECT_TRUE(store.LoadProbeSets(Folder(), probes));
        EXPECT_EQ(log.Count(), 0u);
    }
    // Loading alone does not publish anything: the entry is listed as loaded only after
    // CommitPending.
    EXPECT_EQ(store.LoadedSystems().Size(), 0u);
    store.CommitPending();
    EXPECT_TRUE(store.LoadedSystems().Contains(kSystem));
    EXPECT_TRUE(store.LoadedProbeSets().Contains(kProbes));
    const RadiosityData* data = store.FindSystem(kSystem);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->inputWorkspace && data->visibility && data->systemCore && data->materialData && data->rgbxTexture &&
                data->chartIndexMap);
    EXPECT_EQ(store.FindProbeSet(kProbes)->positions->count, 1u);

    // Orphans: loaded systems the kit does not have.
    Hash128Set registered = systems;
    // The system is in the registered set, so this call must leave it alone.
    store.UnloadOrphans(registered);
    EXPECT_TRUE(store.LoadedSystems().Contains(kSystem));

    // The same wanted set again loads nothing, even with the files gone.
    std::filesystem::remove_all(m_Root + "/88");
    {
        LogCapture log;
        // The deleted folder held all six files of the system, so an attempt to open one would
        // have logged an error. The empty log shows that the disk was not touched.
        EXPECT_TRUE(store.LoadSystems(Folder(), systems));
        EXPECT_EQ(log.Count(), 0u);
    }
    // With nothing registered the system is an orphan and goes; probe sets are not affected by
    // this call.
    store.UnloadOrphans(Hash128Set());
    EXPECT_EQ(store.FindSystem(kSystem), nullptr);
    EXPECT_TRUE(store.LoadedProbeSets().Contains(kProbes));
    store.UnloadSystemsNotIn(Hash128Set());
    store.UnloadProbeSetsNotIn(Hash128Set());
    EXPECT_EQ(store.LoadedProbeSets().Size(), 0u);

    // Without its "rgb" a system loses what it loaded before; its "caw" still loads into a fresh
    // entry, and the incomplete entry is never committed.
    PutAll(files);
    // Takes away one of the six files, which is enough to make the whole system incomplete.
    std::filesystem::remove(P(GetGIFileName(kSystem, "rgb").c_str()));
    LogCapture log;
    EXPECT_FALSE(store.LoadSystems(Folder(), systems));
    // The message prints the hash in the same byte order as the file name, so it can be matched
    // with the files on disk.
    EXPECT_TRUE(log.Contains("Failed loading Enlighten system data for hash: 0x887766554433221100ffeeddccbbaa99"));
    // FindSystem also returns entries that are not committed, so finding one does not prove that
    // it is complete.
    data = store.FindSystem(kSystem);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->inputWorkspace, nullptr);
    EXPECT_NE(data->materialData, nullptr);
    store.CommitPending();
    EXPECT_FALSE(store.LoadedSystems().Contains(kSystem));
    // An incomplete entry the scene no longer wants goes too (else it blocks every later load).
    store.UnloadSystemsNotIn(Hash128Set());
    EXPECT_EQ(store.FindSystem(kSystem), nullptr);
    // The same rule for probe sets: the failed load may leave a partial entry, and unloading
    // against an empty set must clear it.
    std::filesystem::remove(P(GetGIFileName(kProbes, "pos").c_str()));
    EXPECT_FALSE(store.LoadProbeSets(Folder(), probes));
    store.UnloadProbeSetsNotIn(Hash128Set());
    EXPECT_EQ(store.FindProbeSet(kProbes), nullptr);
    // The entry is already gone at this point, so unloading it again must do no harm.
    store.UnloadSystem(kSystem);
    store.UnloadSystem(Hash128(42, 42));  // no entry: only the sets
    EXPECT_EQ(store.FindSystem(kSystem), nullptr);
}
