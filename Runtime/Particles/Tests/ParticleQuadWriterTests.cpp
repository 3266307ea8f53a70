// The billboard quad writer: corners of view, world and facing billboards with rotation, pivot,
// system scale and the screen-size clamp; dead particles and a negative minimum size collapse to
// the centre; sheet frames, random flip, whole groups of four, sorted order and the custom layout.
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
// Holds one vertex of the standard 36-byte layout once Write has unpacked it: position at byte 0,
// normal at 12, colour at 24 and the UV pair at 28. A change to that layout has to be made in the
// offsets inside Write as well.
struct Vertex
{
    Vector3f position, normal;
    uint32_t color;
    float u, v;
};

// Each test gets a fresh one-particle system, changes the particle or the job as it needs, and
// then calls Write to get the vertices back. The system and the render data are shared by all
// Write calls within one test, so a change made for one case stays until it is overwritten.
class ParticleQuadWriterTest : public ParticleTest
{
protected:
    // One particle at (1, 2, 3) of size 2 by sizeY, at rest, young.
    void SetUp() override
    {
        ParticleTest::SetUp();
        system = MakeSystem();
        particletest::SeedParticles(*system, 1);
        ParticleStore& store = system->GetStore();
        store.positionX[0] = 1.0f;
        store.positionY[0] = 2.0f;
        store.positionZ[0] = 3.0f;
        store.sizeX[0] = 2.0f;
        store.rotationZ[0] = 0.0f;
        // The four bytes FF, 80, 40 and C0 all differ, so a swapped channel would show up in the
        // colour checks.
        store.color[0] = 0xFF8040C0u;
        store.randomSeed[0] = 1234u;
        store.agePercent[0] = 10.0f;
    }

    // Runs the two steps a quad needs, render attributes first and then the writer, and unpacks
    // all 16 vertices. A negative sizeY leaves the particle's sizes alone. Zero or more switches
    // the store to separate sizes per axis, and it stays switched for later calls in the same
    // test.
    std::vector<Vertex> Write(ParticleGeometryJob& job, float sizeY = -1.0f)
    {
        ParticleStore& store = system->GetStore();
        if (sizeY >= 0.0f)
        {
            if (!store.has3DSize)
                store.Enable3DSize();
            store.sizeY[0] = sizeY;
            store.sizeZ[0] = 1.0f;
        }
        // The attributes are worked out again on every call because tests change the age, sizes or
        // velocity between calls, and the writer takes them from data.
        ComputeRenderAttributes(system->GetModules(), store, data.attributes);
        // Sixteen vertices of 36 bytes take 576 bytes. The 64 bytes behind them keep the 0xCD
        // fill, so a write that runs on past the last vertex changes the byte tested below.
        std::vector<uint8_t> bytes(36 * 16 + 64, 0xCD);
        WriteParticleQuads(bytes.data(), job, system->GetModules(), store, data, false);
        EXPECT_EQ(bytes[36 * 16], 0xCD);  // nothing past the four particles' vertices
        std::vector<Vertex> out(16);
        for (size_t i = 0; i < 16; ++i)
        {
            const uint8_t* v = bytes.data() + i * 36;
            // The fields are copied out by byte offset, so the check doesn't depend on how the
            // compiler lays out or aligns Vertex.
            std::memcpy(&out[i].position, v, 12);
            std::memcpy(&out[i].normal, v + 12, 12);
            std::memcpy(&out[i].color, v + 24, 4);
            std::memcpy(&out[i].u, v + 28, 4);
            std::memcpy(&out[i].v, v + 32, 4);
        }
        return out;
    }

    ParticleSystem* system = nullptr;
    ParticleRenderData data;
};

bool Near(const Vector3f& a, const Vector3f& b) { return CompareApproximately(a, b, 1e-5f); }

TEST_F(ParticleQuadWriterTest, ViewBillboardCornersWithTheirUVsColourAndBentNormals)
{
    ParticleGeometryJob job;
    // With a factor of 1 the expected normal is the corner's unit direction from the centre plus
    // the bend vector. For corner 0 that is (-0.7071, 0.7071, 0) + (0, 0, 0.5), which is
    // deliberately not of unit length.
    job.normalBendFactor = 1.0f;
    job.normalBendVector = Vector3f(0, 0, 0.5f);
    const std::vector<Vertex> v = Write(job);
    // Size 2 gives a half extent of 1 around (1, 2, 3), so corner 0 is (1 - 1, 2 + 1, 3) = (0, 3,
    // 3). The corners run top left, top right, bottom right, bottom left, and v is 1 along the top
    // edge.
    const Vector3f corners[4] = {{0, 3, 3}, {2, 3, 3}, {2, 1, 3}, {0, 1, 3}};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_TRUE(Near(v[j].position, corners[j])) << j;
        EXPECT_EQ(v[j].u, uvs[j][0]);
        EXPECT_EQ(v[j].v, uvs[j][1]);
        EXPECT_EQ(v[j].color, 0xFF8040C0u);
    }
    const float r = 0.70710677f;
    EXPECT_TRUE(Near(v[0].normal, Vector3f(-r, r, 0.5f)));
    EXPECT_TRUE(Near(v[2].normal, Vector3f(r, -r, 0.5f)));  // bend minus corner 0's direction
    // One live particle: four particles' worth of vertices are written.
    EXPECT_TRUE(std::isfinite(v[15].position.x));
}

TEST_F(ParticleQuadWriterTest, ShapesCollapseAndClampAsTheirCaseSays)
{
    // Corners 0 and 2 lie diagonally opposite, so these two positions fix both the centre and the
    // extents of an unrotated quad.
    struct Case
    {
        const char* name;
        float sizeY;         // -1: as the particle has it
        float age, minOffset, maxOffset;
        Vector3f pivot, scale;
        Vector3f corner0, corner2;
    };
    // The rows with sizeY -1 have to come first, because a later row leaves its own sizeY in the
    // store. In the maximum row the halves 1 and 0.5 come out as 0.5 and 0.25, so the proportions
    // are kept. In the pivot row the centre moves from x 1 to x 2, which puts the corners at x 1
    // and 3.
    const Case cases[] = {
        {"dead", -1, 100.0f, 0, 1e30f, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
        {"negative minimum", -1, 10.0f, -1.0f, 1e30f, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
        // 2 x 1 clamped to a half extent of 0.5: both halves shrink by a quarter.
        {"maximum", 1.0f, 10.0f, 0, 1.0f, {0, 0, 0}, {1, 1, 1}, {0.5f, 2.25f, 3}, {1.5f, 1.75f, 3}},
        // Pivot 0.5 on a 2 x 1 particle: one unit along the right axis.
        {"pivot", 1.0f, 10.0f, 0, 1e30f, {0.5f, 0, 0}, {1, 1, 1}, {1, 2.5f, 3}, {3, 1.5f, 3}},
        // System scale (1, 2, 3) on a view billboard: the up axis's world y scaled by 3.
        {"scale", 2.0f, 10.0f, 0, 1e30f, {0, 0, 0}, {1, 2, 3}, {0, 5, 3}, {2, -1, 3}},
    };
    for (const Case& c : cases)
    {
        // Set for every case, so that the age of 100 from the dead row doesn't carry over to the
        // rows after it.
        system->GetStore().agePercent[0] = c.age;
        ParticleGeometryJob job;
        job.minSizeOffset = c.minOffset;
        job.maxSizeOffset = c.maxOffset;
        job.settings.pivot = c.pivot;
        job.systemScale = c.scale;
        const std::vector<Vertex> v = Write(job, c.sizeY);
        EXPECT_TRUE(Near(v[0].position, c.corner0)) << c.name << " " << v[0].position.x << " " << v[0].position.y;
        EXPECT_TRUE(Near(v[2].position, c.corner2)) << c.name << " " << v[2].position.x << " " << v[2].position.y;
        // A collapsed quad has no extent to take a direction from, so the normals of all 16
        // vertices are checked for infinities and values that are not a number.
        for (const Vertex& vertex : v)
            EXPECT_TRUE(std::isfinite(vertex.normal.x) && std::isfinite(vertex.normal.y)) << c.name;
    }
}

TEST_F(ParticleQuadWriterTest, SheetFramesAndRandomFlipChooseTheCornerUVs)
{
    // A value of 1 for U and 0 for V takes the chance out of the random flip: the expected UVs are
    // mirrored in U and left alone in V.
    system->GetModules().uv.flipU = 1.0f;
    system->GetModules().uv.flipV = 0.0f;
    struct Case
    {
        bool frames, flip;
        float corner0[2], corner2[2];
    };
    // Sheet rows count down from the top of the texture, so row 1 of 2 is the lower half. Corner
    // 0, the top left, therefore gets v 0.5, and corner 2, the bottom right, gets u 0.25 and v 0.
    const Case cases[] = {
        // Tiles 4 x 2, frame 0.5: F = 4, column 0, row 1: u 0 to 0.25, v 0 to 0.5.
        {true, false, {0, 0.5f}, {0.25f, 0}},
        // Flip U: corners 0 and 1, 2 and 3 swap their UVs.
        {false, true, {1, 1}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        ParticleGeometryJob job;
        // The tile count across sits in the lowest bits and the count down is shifted above it.
        // The three sheet values set below have to agree with them: 4 x 2 is 8 tiles, each 1/4
        // wide and 1/2 high.
        job.geometryFlags = 4u | (2u << kGeometryTilesYShift) | (1u << kGeometryUVMaskShift) |
                            (c.frames ? kGeometrySheetFrames : 0u) | (c.flip ? kGeometrySheetFlip : 0u);
        job.sheetTileCount = 8.0f;
        job.sheetTileWidth = 0.25f;
        job.sheetTileHeight = 0.5f;
        data.hasSheetFrames = c.frames;
        // Quads are written in groups of four, so there is a frame for each place in the group
        // although one particle is alive.
        data.sheetFrames.assign(4, 0.5f);
        const std::vector<Vertex> v = Write(job);
        EXPECT_EQ(v[0].u, c.corner0[0]) << c.frames;
        EXPECT_EQ(v[0].v, c.corner0[1]) << c.frames;
        EXPECT_EQ(v[2].u, c.corner2[0]) << c.frames;
        EXPECT_EQ(v[2].v, c.corner2[1]) << c.frames;
    }
}

TEST_F(ParticleQuadWriterTest, FacingAtTheCameraAndSortedOrderStayDefined)
{
    ParticleGeometryJob job;
    job.settings.renderAlignment = 3;
    // With the camera exactly at the particle the direction between them has zero length, and the
    // writer has to fall back to a fixed facing direction instead of normalising it.
    job.inverseViewMatrix.SetTranslate(Vector3f(1, 2, 3));  // the camera at the particle
    // All four records are zero and so name particle 0, which is why the three quads after the
    // first must come out equal to it.
    data.sortKeys.assign(4, ParticleSortRecord{0, 0});
    const std::vector<Vertex> v = Write(job);
    EXPECT_TRUE(Near(v[0].position, Vector3f(0, 3, 3)));  // F = (0, 0, 1): the view corners
    for (int q = 1; q < 4; ++q)                             // the sorted tail repeats the particle
        for (int j = 0; j < 4; ++j)
            EXPECT_TRUE(Near(v[4 * q + j].position, v[j].position)) << q << " " << j;
}

TEST_F(ParticleQuadWriterTest, TheCustomLayoutWritesPositionNormalColourBlockAndTangent)
{
    ParticleGeometryJob job;
    job.settings.useCustomVertexStreams = true;
    // The list leaves out the normal, so the colour follows the position directly at byte 12.
    const uint8_t list[5] = {kStreamPosition, kStreamColor, kStreamUV0, kStreamCornerIndex, kStreamTangent};
    job.activeStreams.Assign(list, 5);
    // This counts just the block of UV pair and corner index, three floats. Position, colour and
    // tangent are added separately in the full stride of 12 + 4 + 12 + 16 = 44 bytes.
    job.customStreamStride = 12;
    ParticleStore& store = system->GetStore();
    // Write assumes 36-byte vertices, so this test computes the attributes and calls the writer
    // itself, with its own guard bytes behind vertex 15.
    ComputeRenderAttributes(system->GetModules(), store, data.attributes);
    const size_t stride = 12 + 4 + 12 + 16;
    std::vector<uint8_t> bytes(stride * 16 + 8, 0xCD);
    WriteParticleQuads(bytes.data(), job, system->GetModules(), store, data, false);
    EXPECT_EQ(bytes[stride * 16], 0xCD);
    for (int j = 0; j < 4; ++j)
    {
        const uint8_t* vertex = bytes.data() + j * stride;
        float corner, uv[2], tangent[4];
        uint32_t color;
        std::memcpy(&color, vertex + 12, 4);
        std::memcpy(uv, vertex + 16, 8);
        std::memcpy(&corner, vertex + 24, 4);
        std::memcpy(tangent, vertex + 28, 16);
        EXPECT_EQ(color, 0xFF8040C0u);
        // The corner index is stored as a float in the third place of the block, straight after
        // the UV pair.
        EXPECT_EQ(corner, static_cast<float>(j));
        EXPECT_EQ(uv[0], j == 1 || j == 2 ? 1.0f : 0.0f);
        EXPECT_EQ(tangent[0], 1.0f);  // corner 1 minus corner 0, along the right axis
        EXPECT_EQ(tangent[3], -1.0f);
    }
}

TEST(ParticleSinCos, ThePolynomialIsCloseToTheLibrarysSineAndCosine)
{
    // The range goes a little beyond a full turn in both directions (2 pi is about 6.283), so the
    // reduction of larger angles is tested as well as the polynomial itself.
    for (float theta = -7.0f; theta <= 7.0f; theta += 0.37f)
    {
        float s, c;
        ParticleSinCos(theta, s, c);
        EXPECT_NEAR(s, std::sin(theta), 2e-6f) << theta;
        EXPECT_NEAR(c, std::cos(theta), 2e-6f) << theta;
    }
}
}  // namespace

namespace
{
// A stretched quad has its length between corners 0 and 1 and between 3 and 2. The velocity used
// is the particle's minus the camera's times its scale, and the length adds up a part from the
// size and a part from the speed.
TEST_F(ParticleQuadWriterTest, StretchedQuadsRunBackAlongTheMotionRelativeToTheCamera)
{
    struct Case
    {
        const char* name;
        Vector3f velocity, cameraVelocity;
        float cameraScale, velocityScale, lengthScale;
        float length;  // |C1 - C0|: head to tail
    };
    // Length scale 2 times sizeY 1 gives 2 whatever the speed. Speed 3 times velocity scale 0.5
    // gives 1.5. In the last row the relative velocity is 3 - 1 * 3 = 0, so the length is 0 in
    // spite of the length scale, just as for the particle at rest.
    const Case cases[] = {
        {"at rest", {0, 0, 0}, {0, 0, 0}, 0, 0, 2, 0},
        {"length scale", {0, 3, 0}, {0, 0, 0}, 0, 0, 2, 2 * 1},  // sizeY 1 below
        {"velocity scale", {0, 3, 0}, {0, 0, 0}, 0, 0.5f, 0, 1.5f},
        {"camera along", {0, 3, 0}, {0, 3, 0}, 1, 0.5f, 2, 0},
    };
    for (const Case& c : cases)
    {
        ParticleStore& store = system->GetStore();
        store.velocityX[0] = c.velocity.x;
        store.velocityY[0] = c.velocity.y;
        store.velocityZ[0] = c.velocity.z;
        ParticleGeometryJob job;
        job.settings.renderMode = kParticleRenderStretch;
        job.cameraVelocity = c.cameraVelocity;
        job.settings.cameraVelocityScale = c.cameraScale;
        job.settings.velocityScale = c.velocityScale;
        job.settings.lengthScale = c.lengthScale;
        // A camera at (0, 0, 10) looking down -z at the particle.
        job.inverseViewMatrix.SetTranslate(Vector3f(0, 0, 10));
        // The job carries the view matrix and its inverse as separate fields, so both are filled
        // in and have to describe the same camera.
        Matrix4x4f::InvertAffine(job.inverseViewMatrix, job.localToViewMatrix);
        const std::vector<Vertex> v = Write(job, 1.0f);
        EXPECT_NEAR(Magnitude(v[1].position - v[0].position), c.length, 1e-4f) << c.name;
        EXPECT_NEAR(Magnitude(v[2].position - v[3].position), c.length, 1e-4f) << c.name;
        // The two rows without relative motion give no direction to stretch along, and this is
        // where a division by zero length would show.
        for (const Vertex& vertex : v)
            EXPECT_TRUE(std::isfinite(vertex.position.x) && std::isfinite(vertex.normal.x)) << c.name;
    }
}

// The writer takes both axes from the job, so giving the two modes the same axes must give the
// same quads. The half extent along each axis is 0.5 times 0.7071, about 0.35355, which makes a
// full edge about 0.707 of the size.
TEST_F(ParticleQuadWriterTest, HorizontalAndVerticalQuadsSpanSeventyPercentOfTheirAxes)
{
    std::vector<Vertex> modes[2];
    for (int m = 0; m < 2; ++m)
    {
        ParticleGeometryJob job;
        job.settings.renderMode = m == 0 ? kParticleRenderHorizontalBillboard : kParticleRenderVerticalBillboard;
        job.spanAxisA = Vector3f(-1, 0, 0);
        job.spanAxisB = Vector3f(0, 0, 1);
        // Replaces the size of 2 from the set-up, so that the expected offsets below can be read
        // directly as fractions of the size.
        system->GetStore().sizeX[0] = 1.0f;
        modes[m] = Write(job);
    }
    // Size 1, rotation 0: corner 0 at (+0.35355339, +0.35355339) in the span frame.
    const Vector3f offset = modes[0][0].position - Vector3f(1, 2, 3);
    // Axis A points along -x, so a positive step along it shows as a negative x offset. Axis B
    // points along +z and keeps its sign.
    EXPECT_NEAR(-offset.x, 0.35355339f, 1e-6f);
    EXPECT_NEAR(offset.z, 0.35355339f, 1e-6f);
    EXPECT_NEAR(offset.y, 0.0f, 1e-6f);
    for (size_t i = 0; i < 16; ++i)  // the simple members agree for the same axes
        EXPECT_EQ(modes[0][i].position, modes[1][i].position) << i;
}
}  // namespace
