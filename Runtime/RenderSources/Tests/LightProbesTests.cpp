// The light-probe set: written from its text source by the serialized-file writer, read back,
// checked when it loads and reached through the lightmap settings; the settings' cache of it; the
// sorted key index.
#include <gtest/gtest.h>

#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/RenderLoop/LightProbeTetrahedra.h"
#include "Runtime/RenderLoop/Tests/ProbeInterpolation.h"
#include "Runtime/RenderLoop/LightProbes.h"
#include "Runtime/RenderSources/LightProbesSource.h"
#include "Runtime/SerializedFileWriter/SerializedFileSource.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/Textures/LightmapSettings.h"

namespace
{
int32_t g_LightingChanges = 0;
void CountLightingChange()
{
    ++g_LightingChanges;
}

// A unit cube's eight probes (probe i's first red coefficient is i) cut into the six tetrahedra
// around its main diagonal.
std::string CubeProbesBlock()
{
    std::string block = "engine 2 LightProbes\n  name Cube probes\n";
    for (int32_t i = 0; i < 8; ++i)
    {
        block += "  probe " + std::to_string(i & 1) + " " + std::to_string((i >> 1) & 1) + " " +
                 std::to_string((i >> 2) & 1) + "  " + std::to_string(i);
        for (int32_t k = 1; k < 27; ++k)
            block += " 0";
        block += "\n";
    }
    block += "  tetrahedron 0 1 3 7\n  tetrahedron 0 1 5 7\n  tetrahedron 0 2 3 7\n"
             "  tetrahedron 0 2 6 7\n  tetrahedron 0 4 5 7\n  tetrahedron 0 4 6 7\nend\n";
    return block;
}

class LightProbesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static std::vector<ClassListEntry> entries;
        entries.assign(kObjectModelTestClasses, kObjectModelTestClasses + kObjectModelTestClassCount);
        entries.push_back({157, "LightmapSettings", "", 3, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                           &LightmapSettings::MakeRegistration});
        entries.push_back({258, "LightProbes", "", 130, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
                           &LightProbes::MakeRegistration});
        StartObjectModelWithClasses(entries);
        m_OwnFileSystem = GetFileSystem() == nullptr;
        if (m_OwnFileSystem)
            CreateFileSystem();
        m_Settings = Object::Produce<LightmapSettings>();
        SetGameManager(27, m_Settings);
        g_LightingChanges = 0;
        GetGlobalCallbackArrays().lightingDataChanged.Register(&CountLightingChange);
    }
    void TearDown() override
    {
        GetGlobalCallbackArrays().lightingDataChanged.Unregister(&CountLightingChange);
        SetGameManager(27, nullptr);
        for (Object* object : m_Objects)
            Object::Delete(object);
        Object::Delete(m_Settings);
        std::remove(m_Path.c_str());
        if (m_OwnFileSystem)
            DestroyFileSystem();
        StopObjectModel();
    }

    // The set of the source's "engine 2 LightProbes" block written to a file and read back into a
    // new set, not yet awoken; null (with the writer's error) when the source is refused.
    LightProbes* WriteAndRead(const std::string& block, core::string& error)
    {
        const core::string text(("version 17\nendian little\ntypetrees yes\n" + block).c_str());
        SerializedFileWriterOptions options;
        if (!ParseSerializedFileSourceOptions(text, options, error))
            return nullptr;
        SerializedFileWriter writer(options);
        SetSerializedFileSourceObjectMaker(&MakeLightProbesFromSource);
        const bool parsed = ParseSerializedFileSourceObjects(text, writer, error);
        SetSerializedFileSourceObjectMaker(nullptr);
        m_Path = "/tmp/vexra-light-probes-" + std::to_string(getpid()) + ".assets";
        const bool written = parsed && writer.WriteToFile(core::string(m_Path.c_str()));
        ReleaseSourceLightProbes();
        if (!written)
            return nullptr;
        SerializedFile file;
        if (file.InitializeRead(core::string(m_Path.c_str()), nullptr, 7168, false, 0, 0, 0xFFFFFFFFu) !=
            kSerializedFileOpened)
            return nullptr;
        LightProbes* probes = Object::Produce<LightProbes>();
        m_Objects.push_back(probes);
        file.ReadObject(2, 258, false, *probes);
        return probes;
    }

    LightmapSettings* m_Settings = nullptr;
    std::vector<Object*> m_Objects;
    std::string m_Path;
    bool m_OwnFileSystem = false;
};

}  // namespace

// The set written from its source loads back whole: the lightmap settings that reference it hand
// it out once it has loaded (which raises the lighting-data change), and points interpolate its
// probes through the built cells.
TEST_F(LightProbesTest, ASetWrittenFromItsSourceIsReachedThroughTheLightmapSettings)
{
    core::string error;
    LightProbes* probes = WriteAndRead(CubeProbesBlock(), error);
    ASSERT_NE(probes, nullptr) << error.c_str();
    EXPECT_EQ(GetLightProbes(), nullptr);   // not referenced yet
    m_Settings->SetLightProbesID(probes->GetInstanceID());
    LogCapture log;
    probes->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(g_LightingChanges, 1);
    EXPECT_EQ(GetLightProbes(), probes);
    EXPECT_STREQ(probes->GetName(), "Cube probes");
    EXPECT_EQ(probes->GetProbeCount(), 8);
    EXPECT_GT(probes->GetTetrahedronCount(), 6);   // the inner cells and the hull's outer cells
    EXPECT_NEAR(InterpolatedFirstCoefficient(probes->GetDrawData(), Vector3f(0.5f, 0.5f, 0.5f)), 3.5f, 1e-4f);
    EXPECT_NEAR(InterpolatedFirstCoefficient(probes->GetDrawData(), Vector3f(1.0f, 1.0f, 0.0f)), 3.0f, 1e-4f);

    // A reference to an object of another class gives no set.
    m_Settings->SetLightProbesID(m_Settings->GetInstanceID());
    EXPECT_EQ(GetLightProbes(), nullptr);
}

// Stored cells that name probes or cells past the counts are written as they are and refused when
// the set loads, with one error line: the set keeps its probes and no cells, so nothing walks them.
TEST_F(LightProbesTest, StoredCellsPastTheCountsAreRefusedOnLoad)
{
    const std::string matrix = "  1 0 0 0  0 1 0 0  0 0 1 0\n";
    const std::string probes = "  probe 0 0 0\n  probe 1 0 0\n  probe 0 1 0\n  probe 0 0 1\n";
    const std::string normals = "  normal 0 0 1\n  normal 0 0 1\n  normal 0 0 1\n  normal 0 0 1\n";
    const struct
    {
        const char* cell;
        const char* message;
    } kCases[] = {
        {"  cell 0 1 2 9  -1 -1 -1 -1", "Light probe cell 0 refers to probe 9 of 4."},
        {"  cell 0 1 2 3  5 -1 -1 -1", "Light probe cell 0 refers to cell 5 of 1."},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.cell);
        core::string error;
        LightProbes* set = WriteAndRead("engine 2 LightProbes\n" + probes + c.cell + matrix + normals + "end\n", error);
        ASSERT_NE(set, nullptr) << error.c_str();
        EXPECT_EQ(set->GetTetrahedronCount(), 1);
        LogCapture log;
        set->AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_STREQ(log.Messages()[0].message.c_str(), c.message);
        EXPECT_EQ(set->GetTetrahedronCount(), 0);
        EXPECT_EQ(set->GetProbeCount(), 4);
        int32_t hint = 0;
        float w[4], t;
        FindLightProbeTetrahedron(set->GetDrawData(), Vector3f(0.1f, 0.1f, 0.1f), hint, w, t);
        EXPECT_EQ(hint, -1);
    }
}

// Sources the maker refuses, each with its reason (lines count from the file's first, the block
// starting on line 4).
TEST_F(LightProbesTest, MalformedSourcesAreRefusedWithTheirLine)
{
    const struct
    {
        const char* lines;
        const char* reason;
    } kCases[] = {
        {"  probe 0 0\n", "line 5: unknown or malformed light-probe statement"},
        {"  probe 0 0 x\n", "line 5: a value is not a number"},
        {"  probe 0 0 0\n  tetrahedron 0 0.5 0 0\n", "line 6: a tetrahedron names probes by index"},
        {"  probe 0 0 0\n  tetrahedron 0 1 2 3\n", "a tetrahedron names probe 1 of 1"},
        {"  probe 0 0 0\n  normal 0 0 1\n  tetrahedron 0 0 0 0\n", "tetrahedra and stored cells or normals do not mix"},
        {"  glow 1\n", "line 5: unknown or malformed light-probe statement"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.lines);
        core::string error;
        EXPECT_EQ(WriteAndRead(std::string("engine 2 LightProbes\n") + c.lines + "end\n", error), nullptr);
        EXPECT_NE(std::string(error.c_str()).find(c.reason), std::string::npos) << error.c_str();
    }
}

// The cache takes the referenced set, or none while nothing is referenced, and raises the
// lighting-data change; any other set is ignored.
TEST_F(LightProbesTest, TheCacheTakesOnlyTheReferencedSet)
{
    LightProbes* referenced = Object::Produce<LightProbes>();
    LightProbes* other = Object::Produce<LightProbes>();
    m_Objects.push_back(referenced);
    m_Objects.push_back(other);
    EXPECT_TRUE(SetLightProbesCache(*m_Settings, nullptr));
    EXPECT_FALSE(SetLightProbesCache(*m_Settings, other));
    m_Settings->SetLightProbesID(referenced->GetInstanceID());
    EXPECT_FALSE(SetLightProbesCache(*m_Settings, nullptr));
    EXPECT_FALSE(SetLightProbesCache(*m_Settings, other));
    EXPECT_TRUE(SetLightProbesCache(*m_Settings, referenced));
    EXPECT_EQ(g_LightingChanges, 2);
    EXPECT_EQ(GetLightProbes(), referenced);
    // Without lightmap settings there is no set.
    SetGameManager(27, nullptr);
    EXPECT_EQ(GetLightProbes(), nullptr);
}

// The sorted key index finds every key it was built from, whatever their order, by both halves,
// and answers -1 for absent keys and when empty.
// The realtime coefficients are taken only as one set a probe (or none for a set without probes),
// each time raising the lighting-data change; the view carries them as its second table, and a
// refused table leaves the one held.
TEST_F(LightProbesTest, RealtimeCoefficientsAreTakenOneSetAProbe)
{
    LightProbes* probes = Object::Produce<LightProbes>();
    m_Objects.push_back(probes);
    EXPECT_TRUE(probes->SetRealtimeCoefficients(nullptr, 0));   // no probes yet: none is right
    EXPECT_EQ(g_LightingChanges, 1);
    FillCubeLightProbes(probes->GetData());
    std::vector<SphericalHarmonicsL2> realtime(9);
    for (SphericalHarmonicsL2& sh : realtime)
        sh.SetZero();
    realtime[3].sh[0] = 5.0f;
    EXPECT_FALSE(probes->SetRealtimeCoefficients(realtime.data(), 7));
    EXPECT_FALSE(probes->SetRealtimeCoefficients(nullptr, 0));
    EXPECT_EQ(probes->GetDrawData().secondCoefficients, nullptr);
    ASSERT_TRUE(probes->SetRealtimeCoefficients(realtime.data(), 8));
    EXPECT_EQ(g_LightingChanges, 2);
    EXPECT_FALSE(probes->SetRealtimeCoefficients(realtime.data(), 9));
    EXPECT_EQ(g_LightingChanges, 2);
    const LightProbeDrawData view = probes->GetDrawData();
    ASSERT_NE(view.secondCoefficients, nullptr);
    EXPECT_EQ(view.secondCount, 8);
    EXPECT_EQ(view.secondCoefficients[3].values[0], 5.0f);
    // Probes loaded again with another count drop the table from the view.
    probes->GetData().positions.push_back(Vector3f(2, 2, 2));
    EXPECT_EQ(probes->GetDrawData().secondCoefficients, nullptr);
}

TEST(SortedKeyIndex, FindsEveryKeyAndNothingElse)
{
    SortedKeyIndex index;
    EXPECT_EQ(index.Find(Hash128(1, 2)), -1);
    std::mt19937_64 random(7);
    std::vector<SortedKeyRecord> records;
    for (int64_t i = 0; i < 500; ++i)
        records.push_back({Hash128(random() % 16, random()), i});   // first halves repeat
    index.Rebuild(records.data(), records.size());
    ASSERT_EQ(index.size(), records.size());
    for (const SortedKeyRecord& record : records)
        EXPECT_EQ(index.Find(record.key), record.value);
    EXPECT_EQ(index.Find(Hash128(99, 0)), -1);
    EXPECT_EQ(index.Find(Hash128(records[0].key.hash1, records[0].key.hash2 + 1)), -1);
    index.Rebuild(nullptr, 0);
    EXPECT_EQ(index.Find(records[0].key), -1);
}
