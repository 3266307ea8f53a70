/*
 * Exercises the object readers and writers, the validation, the RGBX texture, the two colour
 * encodings, the solver and the probe projection, mostly on one small hand-made scene. A fixture
 * installs a counting allocator and an error collector, so leaks and message texts can both be
 * checked. BuildBox fills the headers and blocks; the tests then write them to memory and read
 * them back, spoil them, or hand them to CpuSystem and ProbeSet. Whatever a fixture test makes
 * must be freed before its body ends, because the allocation count is compared with zero
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Kits/Enlighten/Tests/BlockRecords.h"
#include "Kits/Enlighten/EnlightenObjects.h"
#include "Kits/Enlighten/EnlightenSolver.h"

using namespace Enlighten;

namespace
{
// Counts what the kit allocates, so tests see leaks and the largest single request.
struct CountingAllocator final : Geo::AnsiAllocator
{
    // Rises on Allocate and falls on Free, so zero means the two balance; it is signed so that a
    // surplus free shows as a negative count.
    int64_t live = 0;
    size_t largest = 0;
    void* Allocate(size_t size, size_t alignment, const char* file, int line, const char* what) override
    {
        ++live;
        largest = std::max(largest, size);
        return AnsiAllocator::Allocate(size, alignment, file, line, what);
    }
    void Free(void* pointer, const char* file, int line, const char* what) override
    {
        --live;
        AnsiAllocator::Free(pointer, file, line, what);
    }
};

// gtest builds a new fixture for each test, so the count and the messages start empty. Locals of
// the test body, such as a Box, are destroyed before TearDown runs and can still free their blocks
// through the installed allocator.
class KitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Geo::SetMemoryAllocator(&allocator);
        // The lambda captures nothing, so it converts to the plain function pointer the kit takes;
        // the vector to fill travels through the user pointer instead.
        Geo::SetErrorHandler([](const char* text, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
                             &errors);
    }
    void TearDown() override
    {
        // The handler's user pointer and the allocator both lead into this fixture, so they are
        // withdrawn here before it is destroyed.
        Geo::SetErrorHandler(nullptr, nullptr);
        Geo::SetMemoryAllocator(nullptr);
        EXPECT_EQ(allocator.live, 0) << "kit allocations left";
    }
    CountingAllocator allocator;
    std::vector<std::string> errors;
};

// A red wall (x = 0, facing +x, clusters 0 and 1) beside a white floor (y = 0, facing +y; cluster 2
// next to the wall, cluster 3 far from it). Output 4 x 1 texels, one per cluster; chart 0 the
// wall, chart 1 the floor. One probe at the box centre.
struct Box
{
    InputWorkspace workspace;
    RadSystemCore core;
    RadProbeSetCore probes;
    // Frees block by block without looking at the headers, so a test may spoil the counts and the
    // memory still goes back to the allocator.
    ~Box()
    {
        for (DataBlock* b : {&workspace.blocks[0], &workspace.blocks[1], &workspace.blocks[2], &workspace.blocks[3],
                             &core.blocks[0], &core.blocks[1], &core.blocks[2], &core.blocks[3], &probes.blocks[0],
                             &probes.blocks[1], &probes.blocks[2], &probes.blocks[3], &probes.blocks[4]})
            FreeDataBlock(*b);
    }
    static constexpr float kProbe[3] = {1, 1, 1};
};

// Each count written into a header matches the records in its block. The validation test depends
// on that: its cases must fail for the one thing they spoil.
void BuildBox(Box& box)
{
    const std::vector<ClusterRecord> clusters = {
        {{0, 0.5f, 0.5f}, {1, 0, 0}, 1, 0, {0.25f, 0.5f}},
        {{0, 1.5f, 0.5f}, {1, 0, 0}, 1, 0, {0.25f, 0.5f}},
        {{0.5f, 0, 0.5f}, {0, 1, 0}, 1, 1, {0.75f, 0.5f}},
        {{1.5f, 0, 0.5f}, {0, 1, 0}, 1, 1, {0.75f, 0.5f}},
    };
    box.workspace.header = {4, 2, 4, 1};
    SetRecords(box.workspace.blocks[0], clusters);
    // Chart 0 starts at texel 0 and chart 1 at texel 2, each 2 wide, so they fill the 4 texels
    // exactly. A width of 3 for chart 1 would reach 2 + 3 = 5.
    SetRecords(box.workspace.blocks[1], std::vector<ChartRecord>{{0, 0, 2, 1}, {2, 0, 2, 1}});
    SetRecords(box.workspace.blocks[2], std::vector<int32_t>{0, 0, 1, 1});
    // The floor next to the wall sees much more of it than the far floor does.
    const std::vector<FormFactorRecord> factors = {
        {2, 0, 0.25f}, {2, 1, 0.1f}, {3, 0, 0.08f}, {3, 1, 0.05f},
        {0, 2, 0.25f}, {1, 2, 0.1f}, {0, 3, 0.08f}, {1, 3, 0.05f},
    };
    box.core.header = {4, 1, 4, uint32_t(factors.size()), 4, {1, 2, 3, 4}, {}};
    // The table is symmetric: clusters 0 and 2 have 0.25 in both directions. The near floor's
    // factors with the wall add up to 0.25 + 0.1 = 0.35, the far floor's to 0.08 + 0.05 = 0.13, so
    // cluster 2 must turn out redder than cluster 3.
    SetRecords(box.core.blocks[0], factors);
    SetRecords(box.core.blocks[1], std::vector<uint8_t>(40, 0xEE));  // notes: never read
    // Each texel takes one cluster with weight 1, so texel t of an output must equal the
    // irradiance of cluster t; the solver test compares them directly.
    SetRecords(box.core.blocks[2], std::vector<TexelWeightRecord>{{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}});
    std::vector<ProbeTransferRecord> transfers;
    for (uint32_t c = 0; c < 4; ++c)
    {
        ProbeTransferRecord r{0, c, {}};
        float d[3];
        for (int k = 0; k < 3; ++k)
            d[k] = clusters[c].position[k] - Box::kProbe[k];
        // Cluster 0 at (0, 0.5, 0.5) gives d = (-1, -0.5, -0.5), a length of sqrt(1.5) = 1.22 and
        // a unit x of -0.82. No cluster sits on the probe, so the length is not 0.
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (float& v : d)
            v /= length;
        ShBasis(d, r.coefficients);
        for (float& v : r.coefficients)
            v *= 0.5f;  // the cluster's solid angle seen from the probe
        transfers.push_back(r);
    }
    box.probes.header = {1, 4, 4, 2, {1, 2, 3, 4}, {}};
    SetRecords(box.probes.blocks[0], transfers);
    // One environment visibility per probe. With 0 the probe sees no sky, which the probe test
    // uses to show that an environment leaves its output alone.
    SetRecords(box.probes.blocks[1], std::vector<float>{0.0f});
}

// Object is deduced from both arguments, so a writer for another type does not compile. A failed
// write is recorded, but the bytes written so far are still returned.
template <typename Object>
std::string WriteToString(const Object& object, bool (*write)(const Object&, Geo::IGeoStream&))
{
    Geo::MemoryStream stream;
    EXPECT_TRUE(write(object, stream));
    return stream.Bytes();
}

// The memory of one output: RGBA rows of a given pitch, reporting one kit format.
struct TestUpdater final : IGpuTextureUpdater, IGpuTexture
{
    std::vector<uint8_t> bytes;
    int32_t pitch, format;
    // rowPitch is in bytes and may exceed width x 4; the rest of each row is then guard space that
    // must keep its 0xAB filling.
    TestUpdater(int32_t width, int32_t height, int32_t rowPitch, int32_t kitFormat)
        : bytes(size_t(rowPitch) * height, 0xAB), pitch(rowPitch), format(kitFormat) { (void)width; }
    void Release() override {}
    void* GetTextureData() override { return bytes.data(); }
    int32_t GetRowPitch() override { return pitch; }
    bool IsFormat(int32_t kitFormat) override { return kitFormat == format; }
    IGpuTextureUpdater* GetUpdater() override { return this; }
    // Reads the first row only, enough for outputs of height 1. Both formats take 4 bytes per
    // texel, and memcpy reads the packed word without needing aligned storage.
    void Texel(int x, float rgb[3]) const
    {
        if (format == kOutputFormatRGB9E5)
        {
            uint32_t packed;
            std::memcpy(&packed, bytes.data() + x * 4, 4);
            DecodeRGB9E5(packed, rgb);
        }
        else
            DecodeRGBM(bytes.data() + x * 4, rgb);
    }
};

LightRecord PointLight(float x, float y, float z, float r, float g, float b)
{
    LightRecord light{};
    light.type = kLightPoint;
    light.position[0] = x, light.position[1] = y, light.position[2] = z;
    light.colour[0] = r, light.colour[1] = g, light.colour[2] = b;
    light.range = 10;
    return light;
}
}  // namespace

TEST_F(KitTest, ObjectFilesRoundTripAndSkipUnselectedBlocks)
{
    Box box;
    BuildBox(box);
    Geo::MemoryStream iws(WriteToString(box.workspace, &WriteInputWorkspace));
    InputWorkspace* workspace = ReadInputWorkspace(iws, kAllBlocks);
    ASSERT_NE(workspace, nullptr);
    EXPECT_TRUE(ValidateInputWorkspace(*workspace));
    EXPECT_EQ(0, std::memcmp(workspace->blocks[0].m_DataStart, box.workspace.blocks[0].m_DataStart,
                             size_t(box.workspace.blocks[0].m_Length)));

    // The system core is read with bit 4 only: the notes blocks are skipped whatever they hold.
    Geo::MemoryStream rsc(WriteToString(box.core, &WriteRadSystemCore));
    RadSystemCore* core = ReadRadSystemCore(rsc, 4);
    ASSERT_NE(core, nullptr);
    // The mask leaves this block out, so the reader steps over its 40 bytes and the pointer stays
    // null.
    EXPECT_EQ(core->blocks[1].m_DataStart, nullptr);
    EXPECT_EQ(core->header.texelWeightCount, 4u);
    EXPECT_TRUE(ValidateRadSystemCore(*core, *workspace));
    // Stopping exactly at the end of the bytes shows that a skipped block is passed over by its
    // stored length.
    EXPECT_EQ(rsc.GetPosition(), rsc.Bytes().size());

    Geo::MemoryStream rpc(WriteToString(box.probes, &WriteRadProbeSetCore));
    RadProbeSetCore* probes = ReadRadProbeSetCore(rpc, kAllBlocks);
    ASSERT_NE(probes, nullptr);
    EXPECT_TRUE(ValidateRadProbeSetCore(*probes, 4));
    EXPECT_TRUE(errors.empty());
    FreeInputWorkspace(workspace);
    FreeRadSystemCore(core);
    FreeRadProbeSetCore(probes);
}

// Hostile object files: what each reader says and that nothing stays allocated.
TEST_F(KitTest, HostileObjectFilesAreRefusedWithTheirMessages)
{
    Box box;
    BuildBox(box);
    ClusterAlbedoWorkspaceMaterialData albedo;
    albedo.header = {4, 1, {}};
    SetRecords(albedo.blocks[0], std::vector<uint32_t>{0, 0, 0, 0});
    SetRecords(albedo.blocks[1], std::vector<uint64_t>{7, 9});
    const std::string iws = WriteToString(box.workspace, &WriteInputWorkspace);
    const std::string rsc = WriteToString(box.core, &WriteRadSystemCore);
    const std::string rpc = WriteToString(box.probes, &WriteRadProbeSetCore);
    const std::string caw = WriteToString(albedo, &WriteClusterAlbedoWorkspaceMaterialData);
    FreeDataBlock(albedo.blocks[0]);
    FreeDataBlock(albedo.blocks[1]);

    // Takes the bytes by value and patches that copy, so the cases do not affect one another. The
    // magic is at offset 0 and the version at offset 4.
    auto withWord = [](std::string bytes, size_t offset, uint32_t value) {
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    // The first block's length field of an object whose header is n bytes sits at 8 + n + 4.
    struct Case
    {
        const char* name;
        char kind;  // w iws, s rsc, p rpc, a caw
        // The workspace header has 16 bytes, so its first length field is at 8 + 16 + 4 = 28. In
        // the core, 8 + 48 passes the header, 8 more the first block's own header and m_Length its
        // data; 4 further on is the length of the second block, the skipped one.
        std::string bytes;
        bool accepted;
        // Null together with a refusal means the reader turns the file down silently, as for
        // another version; null together with acceptance is the cut material data.
        const char* message;  // expected single message, or null for none
    } cases[] = {
        {"wrong magic", 'w', withWord(iws, 0, 0x12345678), false, "ReadInputWorkspace failed : invalid data format"},
        {"wrong magic rsc", 's', withWord(rsc, 0, 0), false, "ReadRadSystemCore failed : invalid data format"},
        {"wrong magic rpc", 'p', withWord(rpc, 0, 1), false, "ReadRadProbeSetCore failed : invalid data format"},
        {"wrong magic caw", 'a', withWord(caw, 0, 1), false,
         "ReadClusterAlbedoWorkspaceMaterialData failed : invalid data format"},
        {"empty file", 'w', "", false, "ReadInputWorkspace failed : invalid data format"},
        {"other version", 'w', withWord(iws, 4, kInputWorkspaceVersion + 1), false, nullptr},
        {"other version rpc", 'p', withWord(rpc, 4, 39), false, nullptr},
        {"cut in header", 's', rsc.substr(0, 30), false, "ReadRadSystemCore failed : corrupt data"},
        {"cut in blocks iws", 'w', iws.substr(0, iws.size() - 3), false, "ReadInputWorkspace failed : corrupt data"},
        {"cut in blocks rsc", 's', rsc.substr(0, rsc.size() - 1), false, "ReadRadSystemCore failed : corrupt data"},
        {"cut in blocks rpc", 'p', rpc.substr(0, rpc.size() - 5), false, "ReadRadProbeSetCore failed : corrupt data"},
        {"cut caw is read as is", 'a', caw.substr(0, caw.size() - 4), true, nullptr},
        {"block length past the file", 'w', withWord(iws, 8 + 16 + 4, 60 << 20), false,
         "ReadInputWorkspace failed : corrupt data"},
        {"skipped block past the file", 's', withWord(rsc, 8 + 48 + 8 + int(box.core.blocks[0].m_Length) + 4, 1 << 20),
         false, "ReadRadSystemCore failed : corrupt data"},
    };
    const int64_t liveBefore = allocator.live;  // the box's own blocks
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        errors.clear();
        // Building the box and the earlier cases already raised the peak, so it restarts here to
        // cover this read alone.
        allocator.largest = 0;
        Geo::MemoryStream stream(c.bytes);
        void* object = nullptr;
        switch (c.kind)
        {
        // Freed whether or not the read succeeded: refused cases pass null, so the free functions
        // have to accept it.
        case 'w': object = ReadInputWorkspace(stream, kAllBlocks); FreeInputWorkspace(static_cast<InputWorkspace*>(object)); break;
        case 's': object = ReadRadSystemCore(stream, 4); FreeRadSystemCore(static_cast<RadSystemCore*>(object)); break;
        case 'p': object = ReadRadProbeSetCore(stream, kAllBlocks); FreeRadProbeSetCore(static_cast<RadProbeSetCore*>(object)); break;
        default:
            object = ReadClusterAlbedoWorkspaceMaterialData(stream);
            FreeClusterAlbedoWorkspaceMaterialData(static_cast<ClusterAlbedoWorkspaceMaterialData*>(object));
        }
        EXPECT_EQ(object != nullptr, c.accepted);
        if (c.message)
            EXPECT_EQ(errors, std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(errors.empty());
        // A stored length far past the file never becomes one allocation of that size.
        EXPECT_LE(allocator.largest, size_t(1) << 17);
        EXPECT_EQ(allocator.live, liveBefore);
    }
}

// Counts inside the objects are checked against their blocks and limits before the solver uses them.
TEST_F(KitTest, ValidationRefusesCountsAndIndexesTheBlocksDoNotBack)
{
    struct Case
    {
        const char* name;
        // Where a case changes a count in both headers, as with clusterCount 5, workspace and core
        // still agree, so the refusal has to come from the missing records.
        void (*spoil)(Box&);
    } cases[] = {
        {"more clusters than records", [](Box& b) { b.workspace.header.clusterCount = 5; b.core.header.clusterCount = 5; }},
        {"cluster count past the limit", [](Box& b) { b.workspace.header.clusterCount = kMaxClusters + 1; }},
        {"output larger than the owners", [](Box& b) { b.workspace.header.outputWidth = 5; b.core.header.outputWidth = 5; }},
        {"cluster names a missing chart", [](Box& b) { static_cast<ClusterRecord*>(b.workspace.blocks[0].m_DataStart)[1].chart = 2; }},
        {"chart outside the output", [](Box& b) { static_cast<ChartRecord*>(b.workspace.blocks[1].m_DataStart)[1].width = 3; }},
        {"texel owner out of range", [](Box& b) { static_cast<int32_t*>(b.workspace.blocks[2].m_DataStart)[0] = 7; }},
        {"form factor count past its block", [](Box& b) { b.core.header.formFactorCount = 9; }},
        {"form factor source out of range", [](Box& b) { static_cast<FormFactorRecord*>(b.core.blocks[0].m_DataStart)[3].source = 4; }},
        {"form factor not finite", [](Box& b) { static_cast<FormFactorRecord*>(b.core.blocks[0].m_DataStart)[0].factor = std::nanf(""); }},
        {"texel weight on a missing texel", [](Box& b) { static_cast<TexelWeightRecord*>(b.core.blocks[2].m_DataStart)[2].texel = 4; }},
        {"core of another workspace", [](Box& b) { b.core.header.outputHeight = 2; }},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases spoil headers and blocks in place, so each one needs a box of its own.
        Box box;
        BuildBox(box);
        c.spoil(box);
        errors.clear();
        // No validator is called first, so Create has to check its input itself, and a refusal
        // must leave no allocation for TearDown to find.
        EXPECT_EQ(CpuSystem::Create(box.workspace, box.core, nullptr, 0), nullptr);
        EXPECT_FALSE(errors.empty());
    }
    struct ProbeCase
    {
        const char* name;
        void (*spoil)(RadProbeSetCore&);
    } probeCases[] = {
        {"SH order 3", [](RadProbeSetCore& p) { p.header.shOrder = 3; }},
        {"more probes than visibilities", [](RadProbeSetCore& p) { p.header.probeCount = 2; }},
        {"transfer count past its block", [](RadProbeSetCore& p) { p.header.transferCount = 5; }},
        {"transfer names a missing cluster", [](RadProbeSetCore& p) { static_cast<ProbeTransferRecord*>(p.blocks[0].m_DataStart)[0].cluster = 4; }},
    };
    for (ProbeCase& c : probeCases)
    {
        SCOPED_TRACE(c.name);
        Box box;
        BuildBox(box);
        c.spoil(box.probes);
        EXPECT_EQ(ProbeSet::Create(box.probes, 4), nullptr);
    }
    Box box;
    BuildBox(box);
    // Three floats are 12 bytes where four clusters need 16; Create receives the size in bytes and
    // can tell.
    const float visibility[3] = {1, 1, 1};  // one short of the clusters
    EXPECT_EQ(CpuSystem::Create(box.workspace, box.core, visibility, sizeof(visibility)), nullptr);
}

TEST_F(KitTest, RgbxTextureFileForm)
{
    Geo::GeoRGBXTexture texture;
    ASSERT_TRUE(texture.Create(3, 2));
    for (int i = 0; i < 24; ++i)
        texture.GetTexels()[i] = uint8_t(i * 7);
    Geo::MemoryStream saved;
    ASSERT_TRUE(texture.Save(saved));
    const std::string bytes = saved.Bytes();

    // An unknown chunk between the version and the body is skipped with its console line.
    std::string withExtra = bytes;
    const uint32_t extra[] = {Geo::FourCC('N', 'O', 'T', 'E'), 4, 0};
    // Offset 24 is the end of the version chunk: 8 bytes of FORM header, 4 of form type and 12 of
    // VERS.
    withExtra.insert(24, reinterpret_cast<const char*>(extra), 12);
    uint32_t formSize;
    std::memcpy(&formSize, withExtra.data() + 4, 4);
    // The FORM size bounds the chunks inside it, so it has to grow by the 12 inserted bytes or the
    // body would end past the form.
    formSize += 12;
    std::memcpy(withExtra.data() + 4, &formSize, 4);
    Geo::MemoryStream extraStream(withExtra);
    Geo::GeoRGBXTexture loaded;
    ASSERT_TRUE(loaded.Load(extraStream, ~0u));
    EXPECT_EQ(errors, std::vector<std::string>{"Unknown block : NOTE\n"});
    ASSERT_EQ(loaded.GetWidth(), 3);
    EXPECT_EQ(0, std::memcmp(loaded.GetTexels(), texture.GetTexels(), 24));

    // Offsets into the saved form: 0 is FORM, 8 the form type, 12 VERS, 28 the BODY size and 32
    // the width. A width of 200 asks for 200 x 2 x 4 = 1600 texel bytes where the body holds 24;
    // 5000 is over the edge limit of 4096.
    auto patched = [&](size_t offset, uint32_t value) {
        std::string b = bytes;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"not an RTEX form", patched(8, Geo::FourCC('R', 'M', 'A', 'P')), "Stream is not a GeoRGBXTexture object"},
        {"first chunk not FORM", patched(0, Geo::FourCC('B', 'O', 'D', 'Y')), nullptr},
        {"second chunk not VERS", patched(12, Geo::FourCC('B', 'O', 'D', 'Y')), nullptr},
        {"texels past the body", patched(32, 200), nullptr},
        {"edge above the limit", patched(32, 5000), nullptr},
        {"body past the form", patched(28, 1 << 30), nullptr},
        {"cut short", bytes.substr(0, bytes.size() - 1), nullptr},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        errors.clear();
        Geo::MemoryStream stream(c.bytes);
        Geo::GeoRGBXTexture bad;
        EXPECT_FALSE(bad.Load(stream, ~0u));
        EXPECT_EQ(bad.GetTexels(), nullptr);
        EXPECT_EQ(errors.size(), c.message ? 1u : 0u);
        // A failed size check above does not stop the test, so the test for empty keeps errors[0]
        // from reading an empty vector.
        if (c.message && !errors.empty())
        {
            EXPECT_EQ(errors[0], c.message);
        }
    }
}

TEST(KitEncoding, Rgb9e5AndRgbmKeepTheirPrecision)
{
    const float values[][3] = {{0, 0, 0}, {1, 0.5f, 0.25f}, {0.01f, 0.02f, 0.003f}, {40, 3, 0.5f}, {7.9f, 7.9f, 7.9f}};
    for (const auto& v : values)
    {
        float back[3];
        DecodeRGB9E5(EncodeRGB9E5(v[0], v[1], v[2]), back);
        // The three channels share one exponent set by the largest, so the error of a small
        // channel scales with the top value: for {40, 3, 0.5} the tolerance is about 40 / 256 =
        // 0.16 on all three.
        const float top = std::max({v[0], v[1], v[2]});
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(back[k], v[k], top / 256 + 1e-6f) << k;
        if (top <= kRgbmRange)
        {
            uint8_t rgbm[4];
            EncodeRGBM(v, rgbm);
            DecodeRGBM(rgbm, back);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(back[k], v[k], top / 64 + 1e-3f) << k;
        }
    }
    float back[3];
    // Input the format cannot hold: NaN and negative channels become 0, and 1e30 is clamped to the
    // format's maximum, just above 65000.
    DecodeRGB9E5(EncodeRGB9E5(std::nanf(""), -1, 1e30f), back);
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(back[1], 0);
    EXPECT_GT(back[2], 60000);
}

// The red wall bounces red onto the floor beside it; the light, the emissive wall and the bounce
// count each move the floor's texels.
TEST_F(KitTest, SolverBouncesColourAndWritesTexelsOfEitherFormat)
{
    Box box;
    BuildBox(box);
    CpuSystem* system = CpuSystem::Create(box.workspace, box.core, nullptr, 0);
    ASSERT_NE(system, nullptr);
    const float red[3] = {0.9f, 0.1f, 0.1f};
    for (int c = 0; c < 2; ++c)
        std::memcpy(system->Albedo() + c * 3, red, sizeof(red));
    for (int c = 2; c < 4; ++c)
        std::fill(system->Albedo() + c * 3, system->Albedo() + c * 3 + 3, 0.8f);
    const LightRecord light = PointLight(1, 1.8f, 0.5f, 6, 6, 6);
    SolverInputs inputs;
    inputs.lights = &light;
    inputs.lightCount = 1;
    system->Solve(inputs);
    // Taken once and read again after later Solve calls, so the test relies on the solver writing
    // its results into the same array.
    const float* irradiance = system->ClusterIrradiance();
    // The white light alone lights the floor grey; the red wall adds red next to it.
    EXPECT_GT(irradiance[2 * 3 + 0] - irradiance[2 * 3 + 1], 0.05f * irradiance[2 * 3 + 1]);
    EXPECT_GT(irradiance[2 * 3 + 0] - irradiance[2 * 3 + 1], irradiance[3 * 3 + 0] - irradiance[3 * 3 + 1]);

    // The first texture has 32-byte rows for 4 texels of 4 bytes, leaving 16 guard bytes from byte
    // 16 on; the other two are packed tightly.
    TestUpdater rgb9e5(4, 1, 32, kOutputFormatRGB9E5), rgbm(4, 1, 16, kOutputFormatRGBA8), dir(4, 1, 16, kOutputFormatRGBA8);
    ASSERT_TRUE(system->WriteOutputs(&rgb9e5, &dir));
    ASSERT_TRUE(system->WriteOutputs(&rgbm, nullptr));
    for (int t = 0; t < 4; ++t)
    {
        float a[3], b[3];
        rgb9e5.Texel(t, a);
        rgbm.Texel(t, b);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(a[k], irradiance[t * 3 + k], irradiance[t * 3 + k] / 64 + 1e-4f);
            EXPECT_NEAR(b[k], irradiance[t * 3 + k], 0.1f);
        }
    }
    EXPECT_EQ(rgb9e5.bytes[16], 0xAB) << "wrote past the system's rectangle";
    // The floor's light comes from above: its direction's y is well above the middle.
    EXPECT_GT(dir.bytes[2 * 4 + 1], 160);

    // Without bounces the floor gets no red.
    const float bounced = irradiance[2 * 3 + 0];
    inputs.bounces = 0;
    // The copy takes over bounces = 0 and also drops the indirect part, while inputs keeps its own
    // indirectScale for the solves further down.
    SolverInputs noIndirect = inputs;
    noIndirect.indirectScale = 0;
    system->Solve(noIndirect);
    EXPECT_FLOAT_EQ(irradiance[2 * 3 + 0], irradiance[2 * 3 + 1]);
    EXPECT_LT(irradiance[2 * 3 + 0], bounced);

    // Light off: only the emissive wall lights the floor, red.
    inputs.lightCount = 0;
    inputs.bounces = 2;
    system->Solve(inputs);
    // Exactly 0 needs two things: the emissive values start at zero, and nothing of the earlier
    // lit solves carries over.
    EXPECT_EQ(irradiance[2 * 3 + 0], 0);
    for (int c = 0; c < 2; ++c)
        system->Emissive()[c * 3] = 2.0f;
    system->Solve(inputs);
    EXPECT_GT(irradiance[2 * 3 + 0], 0.5f);
    EXPECT_LT(irradiance[2 * 3 + 2], 0.05f * irradiance[2 * 3 + 0]);
    EXPECT_GT(irradiance[2 * 3 + 0], irradiance[3 * 3 + 0]);
    CpuSystem::Destroy(system);
}

TEST_F(KitTest, LightTypesAndEnvironment)
{
    Box box;
    BuildBox(box);
    CpuSystem* system = CpuSystem::Create(box.workspace, box.core, nullptr, 0);
    ASSERT_NE(system, nullptr);
    // Solves with this one light and no indirect part, then returns the red channel of cluster 2.
    // It holds system by reference, so it must not run between Destroy and the next Create.
    auto floorNear = [&](const LightRecord& light) {
        SolverInputs inputs;
        inputs.lights = &light;
        inputs.lightCount = 1;
        inputs.indirectScale = 0;
        system->Solve(inputs);
        return system->ClusterIrradiance()[2 * 3];
    };
    LightRecord sun{};
    sun.type = kLightDirectional;
    // The direction is the way the light travels. Straight down onto a floor facing +y the cosine
    // is 1, so the irradiance equals the colour, 2.
    sun.direction[1] = -1;
    sun.colour[0] = 2;
    EXPECT_FLOAT_EQ(floorNear(sun), 2.0f);  // straight down onto the floor
    sun.direction[1] = 1;
    EXPECT_EQ(floorNear(sun), 0.0f);  // from below

    // The light stands 2 units straight above cluster 2, so the cosine to its axis is 1, past the
    // inner 0.95. Turned to +x it is 0, below the outer 0.9.
    LightRecord spot = PointLight(0.5f, 2, 0.5f, 1, 1, 1);
    spot.type = kLightSpot;
    spot.direction[1] = -1;
    spot.spotCosOuter = 0.9f, spot.spotCosInner = 0.95f;
    const float inside = floorNear(spot);
    EXPECT_GT(inside, 0);
    spot.direction[1] = 0, spot.direction[0] = 1;  // pointing away from the floor cluster
    EXPECT_EQ(floorNear(spot), 0.0f);
    LightRecord far = PointLight(0.5f, 2, 0.5f, 1, 1, 1);
    far.range = 1.5f;  // the floor is past it
    EXPECT_EQ(floorNear(far), 0.0f);

    // A uniform environment of radiance 1 gives pi on every cluster that sees it.
    std::vector<float> cube(6 * 2 * 2 * 4, 1.0f);
    Environment environment;
    ASSERT_TRUE(EnvironmentFromCube(2, cube.data(), environment));
    // An edge of 0 is refused. The environment is then built again, so the solve below does not
    // depend on what the refused call left in it.
    EXPECT_FALSE(EnvironmentFromCube(0, cube.data(), environment));
    ASSERT_TRUE(EnvironmentFromCube(2, cube.data(), environment));
    CpuSystem::Destroy(system);
    const float visibility[4] = {1, 1, 0.5f, 0};
    system = CpuSystem::Create(box.workspace, box.core, visibility, sizeof(visibility));
    ASSERT_NE(system, nullptr);
    SolverInputs inputs;
    inputs.environment = &environment;
    inputs.indirectScale = 0;
    system->Solve(inputs);
    // Radiance 1 weighted by the cosine integrates to pi over a hemisphere. Cluster 2 has
    // visibility 0.5 and gets half, about 1.571; cluster 3 has 0 and gets nothing.
    EXPECT_NEAR(system->ClusterIrradiance()[0], 3.14159f, 1e-3f);
    EXPECT_NEAR(system->ClusterIrradiance()[2 * 3], 3.14159f / 2, 1e-3f);
    EXPECT_EQ(system->ClusterIrradiance()[3 * 3], 0.0f);
    CpuSystem::Destroy(system);
}

// The probe at the box centre sees the red wall and the white floor: its ambient term is red.
TEST_F(KitTest, ProbeSetProjectsTheSolutionIntoShOrderTwo)
{
    Box box;
    BuildBox(box);
    CpuSystem* system = CpuSystem::Create(box.workspace, box.core, nullptr, 0);
    ProbeSet* probes = ProbeSet::Create(box.probes, 4);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(probes, nullptr);
    for (int c = 0; c < 2; ++c)
        system->Albedo()[c * 3 + 0] = 0.9f, system->Albedo()[c * 3 + 1] = system->Albedo()[c * 3 + 2] = 0.1f;
    const LightRecord light = PointLight(1, 1.8f, 0.5f, 6, 6, 6);
    SolverInputs inputs;
    inputs.lights = &light;
    inputs.lightCount = 1;
    system->Solve(inputs);
    // The version starts at 0 and rises by one with an Update, which lets a reader notice new
    // output.
    EXPECT_EQ(probes->OutputVersion(), 0u);
    probes->Update(*system, nullptr);
    EXPECT_EQ(probes->OutputVersion(), 1u);
    // Nine coefficients per colour channel, red first, so blue starts at 2 * 9. The pointer is
    // read again after the second Update, which must write in place.
    const float* sh = probes->Output();
    EXPECT_GT(sh[0 * 9 + 0], 1.2f * sh[2 * 9 + 0]);  // red ambient above blue
    // The wall lies toward -x of the probe, so the red band-1 x coefficient is negative.
    EXPECT_LT(sh[0 * 9 + 3], 0.0f);
    // The probe's environment visibility is 0: a bright sky changes nothing.
    std::vector<float> cube(6 * 4, 5.0f);
    Environment environment;
    ASSERT_TRUE(EnvironmentFromCube(1, cube.data(), environment));
    const float before = sh[0];
    probes->Update(*system, &environment);
    EXPECT_FLOAT_EQ(sh[0], before);
    ProbeSet::Destroy(probes);
    CpuSystem::Destroy(system);
}
