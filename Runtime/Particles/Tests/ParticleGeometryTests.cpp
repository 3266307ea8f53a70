// The geometry set-up of a particle renderer's job: normal bending, the span axes of horizontal
// and vertical billboards (a view along the up axis collapses them to zero, never to NaN), the
// texture-sheet tiles and flag bits, the camera velocity in view space and the sort; the
// renderer's world and local boxes.
#include <cmath>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
using ParticleGeometryTest = ParticleTest;

// True only when all three components are ordinary numbers, so a single NaN or infinity in an axis
// fails the check.
bool Finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST_F(ParticleGeometryTest, NormalBendingFollowsTheNormalDirectionInSinglePrecision)
{
    // The system supplies the modules and the store; its own render mode plays no part, because
    // each case writes its settings straight into a fresh job.
    ParticleSystem* system = MakeSystem();
    particletest::SeedParticles(*system, 3);
    struct Case
    {
        uint16_t mode;
        float direction;
        float factor;
        Vector3f vector;
    };
    // Built from the same single-precision steps as the expected sine terms, because the factors
    // below are compared exactly. A double cosine or a literal 0 would not match the tiny
    // remainder that float rounding leaves.
    const float c90 = std::cos(1.0f * 90.0f * 0.017453292f);
    // Direction 1 stands for a bend of 90 degrees and direction 0 for none: the factor follows the
    // cosine and the vector's length the sine. A plain billboard's factor is also scaled by
    // 0.70710677, so direction 0 gives 0.70710677 there but 1 for a stretched one.
    const Case cases[] = {
        {kParticleRenderBillboard, 1.0f, c90 * 0.70710677f, Vector3f(0, 0, std::sin(90.0f * 0.017453292f))},
        {kParticleRenderBillboard, 0.0f, 0.70710677f, Vector3f(0, 0, 0)},
        {kParticleRenderStretch, 0.0f, 1.0f, Vector3f(0, 0, 0)},
        // Horizontal: (-1, 0, 0) x (0, 0, 1) = (0, 1, 0).
        {kParticleRenderHorizontalBillboard, 1.0f, c90, Vector3f(0, std::sin(90.0f * 0.017453292f), 0)},
    };
    for (const Case& c : cases)
    {
        ParticleGeometryJob job;
        job.settings.renderMode = c.mode;
        job.settings.normalDirection = c.direction;
        ParticleRenderData data;
        // The set-up hands back its result in two places: the factor is the return value, while
        // the vector is written into the job and checked on the next line.
        EXPECT_EQ(SetupParticleGeometry(system->GetModules(), data, system->GetStore(), job), c.factor) << c.mode;
        EXPECT_EQ(job.normalBendVector, c.vector) << c.mode << " " << c.direction;
    }
    EXPECT_NE(c90, 0.0f);  // cos 90 degrees in single precision is not 0
    EXPECT_LT(std::fabs(c90), 1e-7f);
}

TEST_F(ParticleGeometryTest, AVerticalBillboardViewedAlongUpCollapsesToZeroNotNaN)
{
    ParticleSystem* system = MakeSystem();
    particletest::SeedParticles(*system, 1);
    struct Case
    {
        float pitchDegrees;
        bool collapsed;
    };
    // A pitch of plus or minus 90 degrees about x puts the view direction on the up axis, where up
    // and view no longer span a plane. At 30 degrees they still do, which shows that the collapse
    // is tied to the parallel case and not to vertical billboards as such.
    for (const Case& c : {Case{90.0f, true}, Case{-90.0f, true}, Case{30.0f, false}})
    {
        ParticleGeometryJob job;
        Matrix3x3f pitch;
        pitch.SetAxisAngle(Vector3f(1, 0, 0), c.pitchDegrees * 0.017453292f);
        job.viewMatrix = Matrix4x4f(pitch);
        // The job carries the view matrix and its inverse as separate fields, so whoever changes
        // one has to refresh the other before the set-up runs.
        Matrix4x4f::InvertAffine(job.viewMatrix, job.inverseViewMatrix);
        job.settings.renderMode = kParticleRenderVerticalBillboard;
        ParticleRenderData data;
        SetupParticleGeometry(system->GetModules(), data, system->GetStore(), job);
        // Checked for every pitch, since normalising a zero-length axis would divide 0 by 0 and
        // spread NaN into the vertices.
        EXPECT_TRUE(Finite(job.spanAxisA) && Finite(job.spanAxisB) && Finite(job.normalBendVector)) << c.pitchDegrees;
        if (c.collapsed)
        {
            // The span axis is only nearly zero, because 90 degrees in single precision leaves a
            // small remainder, hence the tolerance. The bend vector has to be exactly zero.
            EXPECT_LT(Magnitude(job.spanAxisA), 1e-5f) << c.pitchDegrees;
            EXPECT_EQ(job.normalBendVector, Vector3f(0, 0, 0));
        }
        else
            EXPECT_NEAR(Magnitude(job.spanAxisA), 1.0f, 1e-5f);
        // Only the first axis collapses; the second keeps unit length in all three cases.
        EXPECT_NEAR(Magnitude(job.spanAxisB), 1.0f, 1e-5f);
    }
}

TEST_F(ParticleGeometryTest, SheetTilesAndFlagBitsComeFromTheTextureSheetModule)
{
    ParticleSystem* system = MakeSystem();
    particletest::SeedParticles(*system, 2);
    UVModule& uv = system->GetModules().uv;
    struct Case
    {
        // The tile counts are unsigned here because they are shifted into the flag word; the
        // module takes the same counts as signed integers.
        uint32_t tilesX, tilesY;
        int32_t mask;
        bool enabled;
        float flipU;
        bool frames;        // per-particle sheet frames: the module on with more than one tile
        uint32_t wantHigh;  // bits 24-30
    };
    // With 2 x 3 tiles, mask 3 and flipU 0.5, the mask bits stay as 3 and both the frames and the
    // flip bit are added. On a single tile the frames bit goes, with the module off both go, and
    // the mask bits remain. In the second case frames are still computed for 8 tiles although mask
    // 0 leaves no bit set.
    const Case cases[] = {
        {1, 1, 0, true, 1.0f, false, 0},  // mask 0 clears the frame and flip bits
        {4, 2, 0, true, 1.0f, true, 0},
        {4, 2, 33, true, 0.0f, true, (1u << 24) | kGeometrySheetFrames},
        {2, 3, 3, true, 0.5f, true, (3u << 24) | kGeometrySheetFrames | kGeometrySheetFlip},
        {1, 1, 3, true, 0.5f, false, (3u << 24) | kGeometrySheetFlip},
        {2, 3, 3, false, 0.5f, false, 3u << 24},
    };
    const size_t count = system->GetStore().GetCount();
    for (const Case& c : cases)
    {
        // One system serves every case, so each module field that a case depends on is written
        // again here and nothing carries over from the case before.
        uv.uvChannelMask = c.mask;
        uv.enabled = c.enabled;
        uv.flipU = c.flipU;
        uv.tilesX = static_cast<int32_t>(c.tilesX);
        uv.tilesY = static_cast<int32_t>(c.tilesY);
        ParticleGeometryJob job;
        // All seven mask bits start out set, so the set-up has to clear stale ones as well as add
        // new ones: in the first case 0x7F must become 0. The tile counts and the local-space bit
        // are there to show that the rest of the word survives.
        job.geometryFlags = c.tilesX | (c.tilesY << kGeometryTilesYShift) | (0x7Fu << kGeometryUVMaskShift) | kGeometryLocalSpace;
        ParticleRenderData data;
        SetupParticleGeometry(system->GetModules(), data, system->GetStore(), job);
        EXPECT_EQ(data.hasSheetFrames, c.frames) << c.tilesX << "x" << c.tilesY;
        // The frames are padded to a multiple of four: 2 particles give (2 + 3) & ~3 = 4 entries.
        // Without frames the array stays empty.
        EXPECT_EQ(data.sheetFrames.size(), c.frames ? (count + 3) & ~size_t(3) : 0u);
        EXPECT_EQ(job.sheetTileCount, static_cast<float>(c.tilesX * c.tilesY));
        // A tile's size is its share of the sheet, so 2 x 3 tiles give a width of 1/2 and a height
        // of 1/3. Exact comparison works because the expected value is the same single-precision
        // division.
        EXPECT_EQ(job.sheetTileWidth, 1.0f / static_cast<float>(c.tilesX));
        EXPECT_EQ(job.sheetTileHeight, 1.0f / static_cast<float>(c.tilesY));
        EXPECT_EQ(job.geometryFlags & (0x7Fu << kGeometryUVMaskShift), c.wantHigh) << c.mask;
        EXPECT_NE(job.geometryFlags & kGeometryLocalSpace, 0u);  // the other bits stay
        // The low 24 bits hold the two tile counts and must come out exactly as they went in.
        EXPECT_EQ(job.geometryFlags & 0xFFFFFFu, c.tilesX | (c.tilesY << kGeometryTilesYShift));
    }
}

TEST_F(ParticleGeometryTest, TheCameraVelocityTurnsIntoViewSpaceAndOnlySortedRenderersGetKeys)
{
    ParticleSystem* system = MakeSystem();
    particletest::SeedParticles(*system, 5);
    ParticleGeometryJob job;
    Matrix3x3f yaw;
    yaw.SetAxisAngle(Vector3f(0, 1, 0), 90.0f * 0.017453292f);
    job.viewMatrix = Matrix4x4f(yaw);
    // The same field is input and output: it holds the world-space velocity before the set-up and
    // the view-space one after it, so a job that is used again needs a fresh world velocity.
    job.cameraVelocity = Vector3f(1, 0, 0);
    ParticleRenderData data;
    SetupParticleGeometry(system->GetModules(), data, system->GetStore(), job);
    // The expected vector comes from the same rotation matrix, so the test does not fix a
    // handedness of its own.
    const Vector3f expected = yaw.MultiplyVector3(Vector3f(1, 0, 0));
    EXPECT_NEAR(job.cameraVelocity.x, expected.x, 1e-6f);
    EXPECT_NEAR(job.cameraVelocity.z, expected.z, 1e-6f);
    // A job left at its default sort mode gets no keys.
    EXPECT_TRUE(data.sortKeys.empty());
    EXPECT_EQ(data.attributes.color.size() >= 5, true);

    ParticleGeometryJob sorted;
    sorted.settings.sortMode = kParticleSortYoungestInFront;
    // The render data is the one from the unsorted set-up, so this also shows that the keys are
    // filled on reuse.
    SetupParticleGeometry(system->GetModules(), data, system->GetStore(), sorted);
    // Five keys are rounded up to a whole number of fours, which is 8.
    EXPECT_EQ(data.sortKeys.size(), 8u);
}
}  // namespace

namespace
{
using ParticleRendererBoundsTest = ParticleTest;

TEST_F(ParticleRendererBoundsTest, TheBoxesFollowTheSystemAndFallBackWhenTheMatrixIsSingular)
{
    ParticleSystem* system = MakeSystem();
    // The first vector is the centre and the second the half size, so this box runs from (3, 0,
    // -3) to (5, 4, 3).
    const AABB particles(Vector3f(4, 2, 0), Vector3f(1, 2, 3));
    struct Case
    {
        const char* name;
        bool withSystem;
        int32_t scalingMode;
        Vector3f position, scale;
        AABB wantWorld, wantLocal;
    };
    // The local box is the particles' world box taken back through the renderer's matrix. With
    // hierarchy scaling at position (2, 0, 0) and scale 2, the centre (4, 2, 0) becomes ((4 - 2) /
    // 2, 2 / 2, 0) = (1, 1, 0) and the extent (1, 2, 3) is halved. A scale of 0 on one axis has no
    // inverse, hence the fallback.
    const Case cases[] = {
        // No system: a point box at the renderer's position.
        {"no system", false, 0, Vector3f(5, 6, 7), Vector3f(1, 1, 1), AABB(Vector3f(5, 6, 7), Vector3f(0, 0, 0)),
         AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0))},
        // Hierarchy scaling with a zero scale: the world box is the local box.
        {"singular", true, 0, Vector3f(1, 0, 0), Vector3f(0, 1, 1), particles, particles},
        // Hierarchy scaling, scale 2: the local box is half the size, around the moved centre.
        {"hierarchy", true, 0, Vector3f(2, 0, 0), Vector3f(2, 2, 2), particles,
         AABB(Vector3f(1, 1, 0), Vector3f(0.5f, 1, 1.5f))},
        // Local scaling ignores the scale: only the position moves the box.
        {"local", true, 1, Vector3f(2, 0, 0), Vector3f(2, 2, 2), particles, AABB(Vector3f(2, 2, 0), Vector3f(1, 2, 3))},
    };
    for (const Case& c : cases)
    {
        system->GetSettings().scalingMode = c.scalingMode;
        Matrix4x4f world;
        world.SetTRS(c.position, Quaternionf::identity, c.scale);
        AABB worldBox, localBox;
        // The particle box is passed in every case; without a system it must be ignored in favour
        // of the renderer's position.
        ComputeParticleRendererBoxes(world, c.withSystem ? system : nullptr, particles, Quaternionf::identity, worldBox,
                                     localBox);
        // The world box is handed through or set directly, so it is compared exactly. The local
        // box has gone through an inverted matrix and is allowed rounding.
        EXPECT_EQ(worldBox.GetCenter(), c.wantWorld.GetCenter()) << c.name;
        EXPECT_EQ(worldBox.GetExtent(), c.wantWorld.GetExtent()) << c.name;
        EXPECT_TRUE(CompareApproximately(localBox.GetCenter(), c.wantLocal.GetCenter())) << c.name;
        EXPECT_TRUE(CompareApproximately(localBox.GetExtent(), c.wantLocal.GetExtent())) << c.name;
    }
}
}  // namespace

namespace
{
TEST_F(ParticleRendererBoundsTest, EachFinishedUpdateGivesTheRendererTheParticlesWorldBox)
{
    ParticleSystem* system = MakeSystem();
    auto* renderer = static_cast<ParticleSystemRenderer*>(
        AddComponent(*system->GetGameObjectPtr(), ParticleSystemRenderer::GetClassTypeStatic()));
    // Stops the test here, before the pointer is read further down.
    ASSERT_NE(renderer, nullptr);
    system->Play();
    RunFor(0.5f);
    // Without live particles the comparison of the boxes would prove nothing, so an empty store
    // ends the test.
    ASSERT_GT(system->GetStore().GetCount(), 0u);
    const AABB box = system->GetWorldBounds();
    EXPECT_EQ(renderer->particleWorldBounds.GetCenter(), box.GetCenter());
    EXPECT_EQ(renderer->particleWorldBounds.GetExtent(), box.GetExtent());
    // Keeps the two equalities above from passing on a pair of empty boxes.
    EXPECT_GT(Magnitude(box.GetExtent()), 0.0f);
}
}  // namespace

namespace
{
// The render data's sheet frames: the whole sheet takes frac(startFrame + cycles x frame), a
// single row the row's share from its start (the given row, or a random one per particle); the
// tail up to four repeats the last particle.
TEST_F(ParticleGeometryTest, SheetFramesCoverTheWholeSheetOrOneRow)
{
    ParticleSystem* system = MakeSystem();
    particletest::SeedParticles(*system, 5);
    UVModule& uv = system->GetModules().uv;
    uv.enabled = true;
    uv.tilesX = 2;
    uv.tilesY = 2;
    struct Case
    {
        int32_t animationType;
        bool randomRow;
        int32_t rowIndex;
        float startFrame, frame, cycles;
        float want;  // -1: a random row's frame
    };
    // In the single-row mode each of the two rows owns half of the 0 to 1 range, so frame 0.5 in
    // row 0 gives 0 + 0.5 x 0.5 = 0.25. In the whole-sheet mode 2 x 0.999 = 1.998 wraps to 0.998.
    const Case cases[] = {
        {0, false, 0, 0.0f, 0.25f, 1.0f, 0.25f},
        {0, false, 0, 0.5f, 0.5f, 3.0f, 0.0f},    // frac(2.0)
        {0, false, 0, 0.0f, 0.999f, 2.0f, 0.998f},
        {1, false, 1, 0.0f, 0.25f, 1.0f, 0.625f},  // row 1 of 2: 0.5 + 0.25 x 0.5
        {1, false, 0, 0.0f, 0.5f, 1.0f, 0.25f},
        {1, true, 0, 0.0f, 0.5f, 1.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        uv.animationType = c.animationType;
        uv.randomRow = c.randomRow;
        uv.rowIndex = c.rowIndex;
        uv.cycles = c.cycles;
        // Constant curves give every particle the same frame whatever its age or seed, so one
        // expected value fits all five.
        uv.startFrame.SetScalarAndMode(kMinMaxConstant, c.startFrame);
        uv.frameOverTime.SetScalarAndMode(kMinMaxConstant, c.frame);
        dynamic_array<float, 16> frames(MemLabel::TempAlloc);
        UpdateSheetFrames(uv, system->GetStore(), frames);
        ASSERT_EQ(frames.size(), 8u);
        for (size_t i = 0; i < 5; ++i)
        {
            // Zero is a valid expected frame, so only a negative value marks the random row. Such
            // a particle lands on 0.25 or 0.75 depending on its row, and the remainder by 0.5 is
            // 0.25 for both.
            if (c.want >= 0.0f)
                EXPECT_NEAR(frames[i], c.want, 1e-6f) << c.animationType << " " << c.frame << " " << i;
            else  // the frame's position in its row is that of the row's half
                EXPECT_NEAR(std::fmod(frames[i], 0.5f), 0.25f, 1e-6f) << i;
            EXPECT_GE(frames[i], 0.0f);
            // The upper end is excluded because 1 would lie past the last tile; a whole number of
            // cycles wraps to 0 instead.
            EXPECT_LT(frames[i], 1.0f);
        }
        for (size_t i = 5; i < 8; ++i)
            EXPECT_EQ(frames[i], frames[4]);
    }
}
}  // namespace
