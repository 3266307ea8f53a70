// The stored light probes: a round trip through the binary stream, the refusal of cells that name
// probes or cells past the counts when they load, and damaged bytes that never leave a walk able to
// read out of bounds.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/RenderLoop/LightProbeData.h"
#include "Runtime/RenderLoop/LightProbeTetrahedra.h"
#include "Runtime/RenderLoop/Tests/ProbeInterpolation.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace lptest
{
// An owner of the stored data, as the light-probe set object will be.
class ProbeDataHolder : public Object
{
    VEXRA_DECLARE_OBJECT_CLASS(ProbeDataHolder, Object)
public:
    ProbeDataHolder(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(data, "m_Data");
    }
    LightProbeData data;
};
VEXRA_IMPLEMENT_OBJECT_CLASS(ProbeDataHolder)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(ProbeDataHolder)
}  // namespace lptest

namespace
{
class LightProbeDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static std::vector<ClassListEntry> entries;
        entries.assign(kObjectModelTestClasses, kObjectModelTestClasses + kObjectModelTestClassCount);
        entries.push_back({1900100, "ProbeDataHolder", "", 0, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                           &lptest::ProbeDataHolder::MakeRegistration});
        StartObjectModelWithClasses(entries);
        m_Source = Object::Produce<lptest::ProbeDataHolder>();
        m_Loaded = Object::Produce<lptest::ProbeDataHolder>();
        // A unit cube's eight probes cut into the six tetrahedra around its main diagonal.
        LightProbeData& data = m_Source->data;
        for (int32_t i = 0; i < 8; ++i)
        {
            data.positions.push_back(Vector3f(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)));
            SphericalHarmonicsL2 sh{};
            sh.sh[0] = float(i);
            data.coefficients.push_back(sh);
        }
        const int32_t tetrahedra[] = {0, 1, 3, 7, 0, 1, 5, 7, 0, 2, 3, 7, 0, 2, 6, 7, 0, 4, 5, 7, 0, 4, 6, 7};
        ASSERT_TRUE(data.SetTetrahedra(tetrahedra, 6));
    }
    void TearDown() override
    {
        Object::Delete(m_Source);
        Object::Delete(m_Loaded);
        StopObjectModel();
    }
    lptest::ProbeDataHolder* m_Source = nullptr;
    lptest::ProbeDataHolder* m_Loaded = nullptr;
};

}  // namespace

TEST_F(LightProbeDataTest, RoundTripKeepsCellsAndInterpolation)
{
    ASSERT_TRUE(ReadObjectBytes(*m_Loaded, WriteObjectBytes(*m_Source)));
    LogCapture log;
    EXPECT_TRUE(m_Loaded->data.AwakeFromLoad());
    EXPECT_EQ(log.Count(), 0u);
    const LightProbeDrawData view = m_Loaded->data.GetDrawData();
    ASSERT_EQ(view.tetrahedronCount, m_Source->data.GetDrawData().tetrahedronCount);
    EXPECT_EQ(view.probeCount, 8);
    // Probe i carries coefficient i; at the cube's centre the weights sit on the diagonal 0-7.
    EXPECT_NEAR(InterpolatedFirstCoefficient(view, Vector3f(0.5f, 0.5f, 0.5f)), 3.5f, 1e-4f);
    EXPECT_NEAR(InterpolatedFirstCoefficient(view, Vector3f(1.0f, 0.0f, 0.0f)), 1.0f, 1e-4f);
}

TEST_F(LightProbeDataTest, CellsPastTheCountsAreRefusedWithOneLine)
{
    struct Case
    {
        int32_t cell, field, slot, value;
        const char* message;
    };
    const Case cases[] = {
        {2, 0, 1, 8, "Light probe cell 2 refers to probe 8 of 8."},
        {5, 1, 0, 1000, "Light probe cell 5 refers to cell 1000 of 18."},
        {9, 1, 2, -7, "Light probe cell 9 refers to cell -7 of 18."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        LightProbeData saved = m_Source->data;
        LightProbeTetrahedron& cell = m_Source->data.cells[c.cell];
        (c.field == 0 ? cell.probes : cell.neighbours)[c.slot] = c.value;
        ASSERT_TRUE(ReadObjectBytes(*m_Loaded, WriteObjectBytes(*m_Source)));
        m_Source->data = saved;
        LogCapture log;
        EXPECT_FALSE(m_Loaded->data.AwakeFromLoad());
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Messages()[0].message, c.message);
        // No cells are left to walk; the probes and coefficients stay.
        const LightProbeDrawData view = m_Loaded->data.GetDrawData();
        EXPECT_EQ(view.tetrahedronCount, 0);
        EXPECT_EQ(view.probeCount, 8);
        EXPECT_EQ(InterpolatedFirstCoefficient(view, Vector3f(0.5f, 0.5f, 0.5f)), -1.0f);
    }
    // Coefficients that do not match the probes are dropped with their own line.
    m_Source->data.coefficients.pop_back();
    ASSERT_TRUE(ReadObjectBytes(*m_Loaded, WriteObjectBytes(*m_Source)));
    LogCapture log;
    EXPECT_FALSE(m_Loaded->data.AwakeFromLoad());
    EXPECT_TRUE(log.Contains("Light probe data holds 7 coefficient sets for 8 probes."));
    EXPECT_EQ(m_Loaded->data.GetDrawData().coefficients, nullptr);
}

TEST_F(LightProbeDataTest, DamagedBytesNeverLeaveCellsThatReadOutOfBounds)
{
    const TransferBytes valid = WriteObjectBytes(*m_Source);
    std::mt19937 random(11);
    for (int32_t round = 0; round < 300; ++round)
    {
        lptest::ProbeDataHolder* loaded = Object::Produce<lptest::ProbeDataHolder>();
        LogCapture log;
        if (ReadObjectBytes(*loaded, MutatedCopy(valid, random)))
        {
            loaded->data.AwakeFromLoad();
            const LightProbeDrawData view = loaded->data.GetDrawData();
            ASSERT_TRUE(view.tetrahedronCount == 0 ||
                        ValidateLightProbeCells(view.tetrahedra, view.tetrahedronCount, view.probeCount,
                                                int32_t(loaded->data.hullNormals.size())));
            int32_t hint = round;
            float w[4], t;
            FindLightProbeTetrahedron(view, Vector3f(0.3f, -2.0f, 0.6f), hint, w, t);
        }
        Object::Delete(loaded);
    }
}
