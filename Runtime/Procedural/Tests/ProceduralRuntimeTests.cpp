/*
 * Tests how procedural materials and their textures behave while the engine runs. The fixture
 * builds a material with a package, one texture and four inputs, and a test then awakens it,
 * changes its inputs or flags, or asks for a rebuild. The effects are read back from the
 * material's flags, the pending queue of the substance system, the test device's list of uploads
 * and the captured log. The substance system is shared and made on demand, so the checks that none
 * exists must come before anything is queued. The playing flag, the clock and the time manager are
 * shared as well and are reset after use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <vector>

#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Image/ImageBlit.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Procedural/Tests/ProceduralTestSupport.h"

namespace
{
class ProceduralRuntime : public ProceduralObjectModel
{
public:
    void TearDown() override
    {
        // The playing flag outlives the fixture, so a test that changed it would otherwise decide
        // how the next one runs.
        SetIsWorldPlaying(m_WasPlaying);
        ProceduralObjectModel::TearDown();
    }
    // A material with a package, one texture and the inputs of the tests.
    ProceduralMaterial& Material(int32_t behavior)
    {
        // Each call makes a new material, so a test can hold several without shared inputs. The
        // texture is listed in the material but not pointed back at it: the awake does that, and
        // tests that skip the awake call SetSubstanceMaterial themselves.
        ProceduralMaterial& material = Make<ProceduralMaterial>();
        material.SetName("Wall");
        material.SetLoadingBehavior(behavior);
        material.SetSubstancePackage(&Make<SubstanceArchive>());
        ProceduralTexture& texture = Make<ProceduralTexture>();
        material.GetTextures().push_back(&texture);
        SubstanceInput count;
        count.name = "count";
        // Values of this type are stored whole: 2.6 given to "count" is kept as 3.
        count.internalType = 4;
        SubstanceInput size;
        size.name = "size";
        size.label = "Brick size";
        size.internalType = 1;
        // The flag goes with the range below: -5 is stored as 0.25 and 7 as 2. The label differs
        // from the name so that lookup by either can be tested.
        size.flags |= kSubstanceInputClamp;
        size.minimum = 0.25f;
        size.maximum = 2.0f;
        SubstanceInput pattern;
        pattern.name = "pattern";
        pattern.type = kSubstanceInputTypeEnum;
        pattern.internalType = 4;
        // The values leave a gap at 4, which gives the tests a number inside the span that is
        // still not an item.
        pattern.enumValues = {{3, "running"}, {5, "stack"}};
        SubstanceInput time;
        time.name = "$time";
        time.internalType = 0;
        material.GetInputs() = {count, size, pattern, time};
        return material;
    }
    // The result of the search is dereferenced unchecked, so the name must be one of the
    // material's inputs.
    static SubstanceInput& Input(ProceduralMaterial& material, const char* name) { return *material.FindInput(name); }
    // Read when the fixture is constructed, before the test body can change the flag. GoogleTest
    // constructs a new fixture for each test.
    bool m_WasPlaying = IsWorldPlaying();
};

// The order of the cases matters: those that must not queue come first, because the last one
// creates the system and a null check after it would fail.
TEST_F(ProceduralRuntime, AwakeQueuesOnlyWhatCanAndShouldBeGenerated)
{
    // It has a package, so the missing textures are what marks it broken.
    ProceduralMaterial& empty = Make<ProceduralMaterial>();
    empty.SetSubstancePackage(&Make<SubstanceArchive>());
    empty.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_NE(empty.GetFlags() & kProceduralFlagBroken, 0u) << "no textures";
    EXPECT_EQ(GetSubstanceSystem(), nullptr) << "never queued: no system is made";

    ProceduralMaterial& unpackaged = Material(kProceduralLoadingGenerate);
    unpackaged.SetSubstancePackage(PPtr<SubstanceArchive>());
    unpackaged.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_NE(unpackaged.GetFlags() & kProceduralFlagBroken, 0u);
    ProceduralMaterial& baked = Material(kProceduralLoadingBakeAndDiscard);
    baked.SetSubstancePackage(PPtr<SubstanceArchive>());
    baked.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(baked.GetFlags() & kProceduralFlagBroken, 0u) << "'BakeAndDiscard' needs no package";
    EXPECT_EQ(GetSubstanceSystem(), nullptr);

    // Texture and package are both present here, so the loading behavior alone keeps it out of the
    // queue.
    ProceduralMaterial& idle = Material(kProceduralLoadingDoNothing);
    idle.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(GetSubstanceSystem(), nullptr);
    ProceduralMaterial& generated = Material(kProceduralLoadingGenerate);
    generated.AwakeFromLoad(kDidLoadFromDisk);
    // Asserted rather than expected, because the next checks dereference the system.
    ASSERT_NE(GetSubstanceSystem(), nullptr);
    EXPECT_EQ(generated.GetPendingGenerationCount(), 1);
    // The material has no engine handle yet, so the command is the packing one and not
    // kSubstanceCommandGenerate.
    EXPECT_NE(GetSubstanceSystem()->FindPendingCommand(kSubstanceCommandQueueForPacking, generated.GetInstanceID()), nullptr);
    EXPECT_NE(generated.GetFlags() & kProceduralFlagRegenerateAll, 0u);
    EXPECT_EQ(generated.GetTextures()[0]->GetSubstanceMaterial().GetInstanceID(), generated.GetInstanceID());
}

TEST_F(ProceduralRuntime, TwoRequestsInAFrameLeaveOne)
{
    // Without an engine handle a rebuild queues a packing command, with one it queues a generate
    // command. The merging of repeated requests has to work for both types.
    for (const bool linked : {false, true})
    {
        ProceduralMaterial& material = Material(kProceduralLoadingGenerate);
        material.SetHasEngineHandle(linked);
        material.RebuildTextures();
        SubstanceSystem& system = *GetSubstanceSystem();
        // Measured after the first request instead of compared with 1, since the command of the
        // first pass is still queued during the second.
        const size_t queued = system.GetPendingQueueSize();
        material.RebuildTextures();
        EXPECT_EQ(system.GetPendingQueueSize(), queued) << linked;
        EXPECT_EQ(material.GetPendingGenerationCount(), 1) << linked;
        const uint32_t type = linked ? kSubstanceCommandGenerate : kSubstanceCommandQueueForPacking;
        EXPECT_NE(system.FindPendingCommand(type, material.GetInstanceID()), nullptr);
    }
}

TEST_F(ProceduralRuntime, InputValuesAreSanitisedAndChangeOnlyWhenTheyDiffer)
{
    ProceduralMaterial& material = Material(kProceduralLoadingGenerate);
    struct Case
    {
        const char* name;
        float given;
        // What FindInput must show after the call, once the given value has been rounded, clamped
        // or matched to the list.
        float stored;
    };
    // The results for "count" fit adding a half and dropping the fraction: 2.5 becomes 3, and -1.7
    // + 0.5 = -1.2 becomes -1, where rounding to nearest would give -2. "pattern" takes 4 to 3,
    // its first item, as 4 is not in the list. The cases share one material, so the order counts:
    // the last "size" case leaves the 1.5 that is checked after the loop.
    const Case cases[] = {
        {"count", 2.6f, 3.0f},   {"count", -1.7f, -1.0f}, {"count", 2.5f, 3.0f},
        {"Brick size", -5.0f, 0.25f}, {"size", 7.0f, 2.0f}, {"size", 1.5f, 1.5f},
        {"pattern", 4.0f, 3.0f}, {"pattern", 5.0f, 5.0f},
    };
    for (const Case& c : cases)
    {
        const float value[4] = {c.given, c.given, 0, 0};
        material.SetInputValue(c.name, value);
        EXPECT_EQ(material.FindInput(c.name)->value.scalar[0], c.stored) << c.name << " " << c.given;
    }
    EXPECT_EQ(Input(material, "size").value.scalar[1], 1.5f) << "both components of a float2";

    SubstanceInput& count = Input(material, "count");
    // Cleared by hand so that the flag, if found set afterwards, can come from the next call
    // alone.
    count.flags &= ~kSubstanceInputChanged;
    const float seven[4] = {7, 0, 0, 0};
    material.SetInputValue("count", seven);
    EXPECT_NE(count.flags & kSubstanceInputChanged, 0u);
    count.flags &= ~kSubstanceInputChanged;
    material.SetInputValue("count", seven);
    EXPECT_EQ(count.flags & kSubstanceInputChanged, 0u) << "the same value again changes nothing";

    // A cached material's change bypasses the cache and re-applies every input.
    material.SetLoadingBehavior(kProceduralLoadingCache);
    // A value other than the stored 7 is needed, since an equal one counts as no change.
    const float eight[4] = {8, 0, 0, 0};
    material.SetInputValue("count", eight);
    EXPECT_NE(material.GetFlags() & kProceduralFlagCacheBypass, 0u);
}

TEST_F(ProceduralRuntime, TimeUpdatesAtTheAnimationRateAndAtOnceAfterAReset)
{
    ProceduralMaterial& material = Material(kProceduralLoadingGenerate);
    // The rate acts as an interval in milliseconds, here 0.042 s, and not as updates per second.
    material.SetAnimationUpdateRate(42);
    // The steps run on one material, with the last accepted time as the base. 0.05 is taken, 0.091
    // is not because 0.091 - 0.05 = 0.041 is below 0.042, and 0.1 is because 0.05 has passed. Then
    // 0.02 lies before the last accepted 0.1, which means the time was reset, and it is taken at
    // once. 0.03 is again only 0.01 later and is skipped.
    const std::pair<float, float> steps[] = {{0.01f, 0.0f},  {0.05f, 0.05f}, {0.06f, 0.05f}, {0.091f, 0.05f},
                                             {0.1f, 0.1f},   {0.02f, 0.02f}, {0.03f, 0.02f}};
    for (const auto& [time, expected] : steps)
    {
        material.UpdateAnimation(time);
        EXPECT_FLOAT_EQ(Input(material, "$time").value.scalar[0], expected) << time;
    }
    ProceduralMaterial& still = Material(kProceduralLoadingGenerate);
    // A rate of 0 turns the updates off, even after five seconds.
    still.SetAnimationUpdateRate(0);
    still.UpdateAnimation(5.0f);
    EXPECT_EQ(Input(still, "$time").value.scalar[0], 0.0f);
}

// SetClock is given a plain function, which can carry no state, so the time it reports is kept in
// a static the test can set.
double s_AnimationClock = 0.0;
double AnimationClock() { return s_AnimationClock; }

TEST_F(ProceduralRuntime, TheFrameStepGivesAnimatedMaterialsTheTimeOnlyWhilePlaying)
{
    LogCapture log;  // the tests' package is empty: its packing fails on the generator
    TimeManager::SetClock(&AnimationClock);
    s_AnimationClock = 0.0;
    TimeManager& time = Make<TimeManager>();
    time.Reset();
    time.ResetTime(true);
    // The manager is made by this test, so the table must let go of it at the end, as the time
    // manager must let go of the clock function.
    SetGameManager(kTimeManager, &time);
    ProceduralMaterial& animated = Material(kProceduralLoadingDoNothing);
    animated.SetFlags(kProceduralFlagAnimated);
    animated.SetAnimationUpdateRate(10);
    ProceduralMaterial& gone = Material(kProceduralLoadingDoNothing);
    gone.SetFlags(kProceduralFlagAnimated);
    SubstanceSystem& system = CreateSubstanceSystem();
    system.AddAnimated(animated);
    system.AddAnimated(gone);
    // Adding a material a second time leaves one entry, hence a size of 2 after three calls.
    system.AddAnimated(animated);
    ASSERT_EQ(system.GetAnimated().size(), 2u);
    for (const double clock : {0.1, 0.2, 0.3})
    {
        s_AnimationClock = clock;
        time.Update();
    }
    // If the time were still 0, the checks below that "$time" stays 0 would pass without proving
    // anything.
    ASSERT_GT(time.GetCurTime(), 0.0);

    SetIsWorldPlaying(false);
    system.Update(false);
    EXPECT_EQ(Input(animated, "$time").value.scalar[0], 0.0f) << "not while the player is stopped";
    // Playing is switched on before the loading pass, so that the argument of Update is the one
    // thing left to hold the time back.
    SetIsWorldPlaying(true);
    system.Update(true);
    EXPECT_EQ(Input(animated, "$time").value.scalar[0], 0.0f) << "not in a loading pass";
    // The list holds instance IDs, not pointers, so the next Update can find that this one has no
    // object any more and drop it.
    Destroy(gone);
    system.Update(false);
    // The manager keeps the time as a double and the input as a float, so the expected value is
    // narrowed the same way.
    EXPECT_EQ(Input(animated, "$time").value.scalar[0], static_cast<float>(time.GetCurTime()));
    EXPECT_NE(Input(animated, "$time").flags & kSubstanceInputChanged, 0u);
    EXPECT_EQ(system.GetAnimated(), std::vector<int32_t>{animated.GetInstanceID()}) << "the gone material left the list";
    // Runs what the time change queued while the log capture is still in scope to take the packing
    // error.
    system.ProcessQueued(nullptr);
    SetGameManager(kTimeManager, nullptr);
    TimeManager::SetClock(nullptr);
}

TEST_F(ProceduralRuntime, BakeAndDiscardRefusesInputsWhilePlaying)
{
    LogCapture log;
    ProceduralMaterial& material = Material(kProceduralLoadingBakeAndDiscard);
    SetIsWorldPlaying(true);
    const float value[4] = {4, 0, 0, 0};
    material.SetInputValue("count", value);
    EXPECT_TRUE(log.Contains("ProceduralMaterial Wall is in 'BakeAndDiscard' mode and its inputs cannot be set."));
    // Still the value the input was made with: the refusal comes before anything is stored.
    EXPECT_EQ(Input(material, "count").value.scalar[0], 0.0f);
    material.RebuildTextures();
    EXPECT_EQ(GetSubstanceSystem(), nullptr) << "nothing is queued";
}

TEST_F(ProceduralRuntime, GetPixels32NeedsARawOutputOfAReadableMaterial)
{
    ProceduralMaterial& material = Material(kProceduralLoadingGenerate);
    ProceduralTexture& texture = *material.GetTextures()[0];
    // There is no awake in this test, so the link to the material, whose name and flags decide the
    // outcome, is set here.
    texture.SetSubstanceMaterial(&material);
    texture.GetBakedData() = {1, 2, 3, 4, 5, 6, 7, 8};
    texture.SetBakedParameters({2, 1, 1, kTexFormatARGB32});
    const char* kRaw = "Substance Wall should be set to RAW in order to use GetPixels32 on its texture outputs.";
    const char* kReadable =
        "The isReadable property of Substance Wall should be set to true in order to use GetPixels32 on its texture outputs.";
    struct Case
    {
        int32_t format;
        uint32_t flags;
        // The first two tell which message is expected in the log, not what the texture has: raw
        // is true where the format is not raw. The third is the result of GetPixels32.
        bool raw, readable, ok;
    };
    // The first case fails both conditions and expects both messages, so the format check must not
    // return before the readable check has run.
    const Case cases[] = {{0, 0, true, true, false}, {1, 0, false, true, false}, {0, kProceduralFlagReadable, true, false, false},
                          {1, kProceduralFlagReadable, false, false, true}};
    for (const Case& c : cases)
    {
        // A new capture per case keeps the messages of an earlier case from satisfying this one.
        LogCapture log;
        texture.GetOutput().format = c.format;
        material.SetFlags(c.flags);
        uint8_t pixels[8] = {};
        EXPECT_EQ(texture.GetPixels32(pixels), c.ok);
        EXPECT_EQ(log.Contains(kRaw), c.raw);
        EXPECT_EQ(log.Contains(kReadable), c.readable);
        if (c.ok)
        {
            // The stored order is ARGB and the result is RGBA, so the first byte of a pixel moves
            // to its end: 1, 2, 3, 4 becomes 2, 3, 4, 1.
            EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 8), (std::vector<uint8_t>{2, 3, 4, 1, 6, 7, 8, 5}));
        }
    }
}
}  // namespace

namespace
{
// The managed runtime the engine's exceptions are made in.
void EnsureScriptingRuntime()
{
    // Initialization happens once in the process, however many tests ask for it.
    static std::once_flag once;
    std::call_once(once, [] { cv::Initialize("Procedural tests"); });
}

TEST_F(ProceduralRuntime, TheAwakeUploadsBakedDataOrAPlaceholder)
{
    struct Case
    {
        const char* what;
        TextureParameters baked;
        size_t bakedBytes;
        // The expected upload state: 0 with nothing on the device, 1 for the placeholder, 3 for
        // baked pixels.
        int32_t state;
        int32_t width, format;
        bool error;
    };
    // Four by two pixels of four bytes need 32 bytes, so 32 is accepted and 31 is one short. No
    // bytes at all is not an error and gives the placeholder.
    const Case cases[] = {
        {"nothing baked: a 1 x 1 opaque placeholder", {}, 0, 1, 1, kTexFormatARGB32, false},
        {"baked pixels go up with their parameters", {4, 2, 1, kTexFormatRGBA32}, 32, 3, 4, kTexFormatRGBA32, false},
        {"baked parameters without pixels: a placeholder", {4, 2, 1, kTexFormatRGBA32}, 0, 1, 1, kTexFormatARGB32, false},
        {"baked pixels shorter than their parameters are refused", {4, 2, 1, kTexFormatRGBA32}, 31, 0, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        // The list is shared by the cases, and the check for exactly one upload needs it empty at
        // the start.
        device.uploads.clear();
        ProceduralTexture& texture = Make<ProceduralTexture>();
        texture.SetName("Bricks");
        texture.SetBakedParameters(c.baked);
        texture.GetBakedData().assign(c.bakedBytes, 0x7F);
        texture.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(texture.GetUploadState(), c.state) << c.what;
        EXPECT_EQ(log.Contains("The baked data of Bricks is 31 bytes, 32 expected"), c.error) << c.what;
        // A width of 0 in the table marks the case that uploads nothing, so the checks on the
        // upload are skipped.
        if (c.width == 0)
        {
            EXPECT_TRUE(device.uploads.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(device.uploads.size(), 1u) << c.what;
        EXPECT_EQ(device.uploads[0].width, c.width) << c.what;
        EXPECT_EQ(device.uploads[0].format, c.format) << c.what;
        if (c.state == 3)
        {
            EXPECT_EQ(texture.GetTextureParameters(), c.baked);
            EXPECT_TRUE(texture.GetBakedData().empty()) << "let go once on the device";
        }
        texture.DeleteDeviceTexture();
        EXPECT_EQ(texture.GetUploadState(), 0);
    }
    // A normal map with X in alpha is uploaded as a plain one; the shuffle keeps the stored mode.
    ProceduralTexture& normal = Make<ProceduralTexture>();
    normal.SetLightmapFormat(3);
    normal.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(normal.GetLightmapFormat(), 4);
    EXPECT_EQ(normal.GetOutputUsageMode(), 3);
}

TEST_F(ProceduralRuntime, ExtractImageConvertsTheKeptPixelsOrReportsThemNotAccessible)
{
    ProceduralMaterial& material = Material(kProceduralLoadingGenerate);
    material.SetFlags(kProceduralFlagReadable);
    ProceduralTexture& texture = *material.GetTextures()[0];
    texture.SetSubstanceMaterial(&material);
    texture.GetOutput().format = 1;
    texture.GetBakedData() = {1, 2, 3, 4, 5, 6, 7, 8};
    texture.SetBakedParameters({2, 1, 1, kTexFormatRGBA32});
    uint8_t rgba[8] = {};
    // Two pixels in one row of 8 bytes. The format matches the stored one, so the bytes come out
    // as they are.
    EXPECT_TRUE(texture.ExtractImage(ImageReference{kTexFormatRGBA32, 2, 1, 8, rgba}));
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    uint8_t argb[8] = {};
    EXPECT_TRUE(texture.ExtractImage(ImageReference{kTexFormatARGB32, 2, 1, 8, argb}));
    // From RGBA to ARGB the last byte of a pixel moves to its front: 1, 2, 3, 4 becomes 4, 1, 2,
    // 3.
    EXPECT_EQ(std::vector<uint8_t>(argb, argb + 8), (std::vector<uint8_t>{4, 1, 2, 3, 8, 5, 6, 7}));

    LogCapture log;
    // Clearing the flags takes away readability while the pixels stay in place, so the refusal
    // comes from the flag and not from missing data.
    material.SetFlags(0);
    EXPECT_FALSE(texture.ExtractImage(ImageReference{kTexFormatRGBA32, 2, 1, 8, rgba}));
    EXPECT_TRUE(log.Contains("Texture data not accessible."));
    EXPECT_TRUE(log.Contains(
        "The isReadable property of Substance Wall should be set to true in order to use GetPixels32 on its texture outputs."));
}

TEST_F(ProceduralRuntime, AFrozenMaterialRaisesWhenItIsQueued)
{
    // Must come before the rebuild, which makes a managed exception object.
    EnsureScriptingRuntime();
    ProceduralMaterial& material = Material(kProceduralLoadingDoNothing);
    material.SetFlags(kProceduralFlagAnimated);
    SubstanceSystem& system = CreateSubstanceSystem();
    // Added before the freeze, so that the empty list below shows the freeze took it out.
    system.AddAnimated(material);
    material.FreezeAndReleaseSourceData();
    EXPECT_TRUE(material.IsFrozen());
    EXPECT_TRUE(system.GetAnimated().empty()) << "the frame step never rebuilds it";
    const size_t pending = system.GetPendingQueueSize();
    // Without this flag a rebuild that raised nothing would skip the handler and its checks
    // unnoticed.
    bool raised = false;
    try
    {
        material.RebuildTextures();
    }
    catch (System::InvalidOperationException* e)
    {
        raised = true;
        EXPECT_TRUE(e->get_Message() == "ProceduralMaterial Wall has been frozen with FreezeAndReleaseSourceData() and "
                                        "QueueSubstance() cannot be used anymore.");
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(material.GetPendingGenerationCount(), 0) << "no generation is left counted as pending";
    EXPECT_EQ(system.GetPendingQueueSize(), pending) << "nothing queued";
    // A clone of a frozen material is not refreshed from its package.
    ProceduralMaterial& clone = ProceduralMaterial::Clone(material);
    // Clone does not go through Make, so the copy is put among the fixture's objects by hand.
    m_Objects.push_back(&clone);
    EXPECT_TRUE(clone.IsFrozen());
}
}  // namespace
