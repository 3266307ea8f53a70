/*
 * Drives the substance system by hand, with hooks that replace real generation by a small fixed
 * result. A test queues materials, and Update hands the commands to the generator thread; a later
 * Update or ProcessQueued takes the results back and uploads them on the test's thread. The tests
 * steer the timing with the generator's hold flag and by waiting for it to be idle, then check
 * signals, queue sizes, upload states and the recorded uploads. Others cover error logging, format
 * mapping, the hardware record and the release of engine handles.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "Kits/Substance/Substance.h"
#include "Kits/Substance/SubstancePackage.h"
#include "Kits/Substance/SubstanceText.h"
#include "Kits/Substance/Tests/BrickGraph.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Procedural/Tests/ProceduralTestSupport.h"

namespace
{
// Generation on the generator thread: one 4x4 RGBA result for the material's texture (the map is
// written before the generation starts and only read there); a gate holds the generator busy.
struct Generator
{
    // Maps a material's instance ID to the instance ID of its texture.
    std::map<int32_t, int32_t> textureOf;
    // Set by the test and polled by the generator thread, hence atomic, like the counters the test
    // reads back.
    std::atomic<bool> hold{false};
    std::atomic<int32_t> generations{0};
    std::atomic<int32_t> packs{0};
    std::atomic<int32_t> packedRequests{0};
    // Kit format 0, which uploads as RGBA32.
    uint8_t format = 0;

    static bool Generate(SubstanceRequest& request, std::map<int32_t, SubstanceTextureResult>& results, void* user)
    {
        auto* self = static_cast<Generator*>(user);
        // A generation that has begun stays here until the test clears hold, so the system reports
        // a busy generator for as long as the test needs.
        while (self->hold.load())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        SubstanceTextureResult result;
        // 4 x 4 texels of 4 bytes are the 64 bytes filled below. The hook does not free them; they
        // leave with the result.
        result.pixels = SubstanceSystem::OnMalloc(4 * 4 * 4, 16);
        std::memset(result.pixels, 0x7F, 64);
        result.width = result.height = 4;
        result.format = self->format;
        result.mipCount = 1;
        // Results are keyed by texture, not by material. at() throws for an unknown material and
        // never inserts, so the map is not changed on this thread.
        results[self->textureOf.at(request.materialInstanceID)] = result;
        self->generations.fetch_add(1);
        return true;
    }
    static void Pack(std::vector<SubstanceRequest*>& requests, void* user)
    {
        // Calls and requests are counted apart, so one batch of two can be told from two batches
        // of one.
        auto* self = static_cast<Generator*>(user);
        self->packs.fetch_add(1);
        self->packedRequests.fetch_add(static_cast<int32_t>(requests.size()));
    }
};

class SubstanceSystemTest : public ProceduralObjectModel
{
public:
    SubstanceSystem& System()
    {
        SubstanceSystem& system = CreateSubstanceSystem();
        // The hooks get the address of a fixture member, which is still alive when TearDown
        // destroys the system. They are set before the first Update can hand over work.
        system.SetHooks(&Generator::Pack, &Generator::Generate, &generator);
        return system;
    }
    // A material with one texture that the generator fills (already linked: it generates at once).
    ProceduralMaterial& MaterialWithTexture()
    {
        ProceduralMaterial& material = Make<ProceduralMaterial>();
        material.SetHasEngineHandle(true);
        ProceduralTexture& texture = Make<ProceduralTexture>();
        // The link is made in both directions: the texture knows its material, and the material
        // lists the texture.
        texture.SetSubstanceMaterial(&material);
        material.GetTextures().push_back(&texture);
        generator.textureOf[material.GetInstanceID()] = texture.GetInstanceID();
        return material;
    }
    // Waits for the generator only; finished results still need an Update or ProcessQueued to be
    // integrated. Clear hold before calling this with a generation in flight, or the loop never
    // ends.
    static void WaitForIdleGenerator(SubstanceSystem& system)
    {
        while (system.IsGeneratorBusy())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    static ProceduralTexture& TextureOf(ProceduralMaterial& material) { return *material.GetTextures()[0]; }
    Generator generator;
};

TEST_F(SubstanceSystemTest, WithoutASystemTheStageDoesNothing)
{
    EXPECT_EQ(GetSubstanceSystem(), nullptr);
    // Destroying without a system must be harmless, because the fixture's TearDown does it after
    // every test, including those that never create one.
    DestroySubstanceSystem();
    EXPECT_EQ(GetSubstanceSystem(), nullptr);
}

TEST_F(SubstanceSystemTest, HandOversSignalOnlyWithWorkAndWaitForABusyGenerator)
{
    SubstanceSystem& system = System();
    system.Update(false);  // the ready command
    EXPECT_EQ(system.GetWorkSignals(), 1u);
    WaitForIdleGenerator(system);
    system.Update(false);
    EXPECT_EQ(system.GetWorkSignals(), 1u) << "an empty pending queue signals nothing";

    ProceduralMaterial& first = MaterialWithTexture();
    ProceduralMaterial& second = MaterialWithTexture();
    // The gate closes before the first material is handed over. Otherwise its generation could
    // finish before the second Update, which would then signal a third time.
    generator.hold = true;
    first.QueueSubstance(false);
    system.Update(false);
    EXPECT_EQ(system.GetWorkSignals(), 2u);
    second.QueueSubstance(false);
    system.Update(false);
    EXPECT_EQ(system.GetWorkSignals(), 2u) << "the busy generator keeps new commands";
    EXPECT_EQ(system.GetPendingQueueSize(), 1u);
    generator.hold = false;
    WaitForIdleGenerator(system);
    // With the generator idle again, this step hands over the second material's waiting command,
    // the third signal after the ready command and the first material.
    system.Update(false);
    EXPECT_EQ(system.GetWorkSignals(), 3u);
    // Finishes what is left without further Updates; both textures then reach state 4, the state
    // after an upload.
    system.ProcessQueued(nullptr);
    EXPECT_EQ(generator.generations.load(), 2);
    EXPECT_EQ(TextureOf(first).GetUploadState(), 4);
    EXPECT_EQ(TextureOf(second).GetUploadState(), 4);
    EXPECT_EQ(first.GetPendingGenerationCount(), 0);
    EXPECT_FALSE(system.IsProcessing());
}

// The wait a frame makes for what the frame before handed the generator: while the generation is
// held the wait ends at its deadline with false; once it has run the wait returns true and the
// very next step integrates the new texture.
TEST_F(SubstanceSystemTest, AWaitForTheGeneratorReturnsOnceItsWorkRanOrAtItsDeadline)
{
    SubstanceSystem& system = System();
    // The deadline is an absolute steady clock time in nanoseconds, not a duration. It is computed
    // anew for each call, so each wait gets its full 30 seconds, and a hang fails the test instead
    // of blocking it.
    const auto later = [] {
        return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                            (std::chrono::steady_clock::now() + std::chrono::seconds(30)).time_since_epoch())
                            .count());
    };
    system.Update(false);  // the ready command
    // The ready command must be done first, so that the busy state seen later can only come from
    // the held generation.
    ASSERT_TRUE(system.WaitForGenerator(later()));
    EXPECT_FALSE(system.IsGeneratorBusy());

    ProceduralMaterial& material = MaterialWithTexture();
    generator.hold = true;
    material.QueueSubstance(false);
    system.Update(false);
    const uint64_t soon = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       (std::chrono::steady_clock::now() + std::chrono::milliseconds(20)).time_since_epoch())
                                       .count());
    EXPECT_FALSE(system.WaitForGenerator(soon));
    EXPECT_TRUE(system.IsGeneratorBusy());
    system.Update(false);
    // Only the uploaded state is ruled out; the state in between is left open.
    EXPECT_NE(TextureOf(material).GetUploadState(), 4) << "nothing integrated while the generation is held";

    generator.hold = false;
    ASSERT_TRUE(system.WaitForGenerator(later()));
    EXPECT_FALSE(system.IsGeneratorBusy());
    system.Update(false);
    EXPECT_EQ(TextureOf(material).GetUploadState(), 4);
    EXPECT_EQ(generator.generations.load(), 1);
    EXPECT_EQ(material.GetPendingGenerationCount(), 0);
}

TEST_F(SubstanceSystemTest, TwoRequestsInAFrameMakeOnePackCommand)
{
    SubstanceSystem& system = System();
    const bool wasPlaying = IsWorldPlaying();
    // The flag is global, so the old value is put back once both requests are queued.
    SetIsWorldPlaying(true);
    for (int i = 0; i < 2; ++i)
    {
        // The test does not delete the request after queuing it.
        auto* request = VEXRA_NEW(SubstanceRequest, MemLabel::Substance)();
        request->materialInstanceID = MaterialWithTexture().GetInstanceID();
        request->loadingBehavior = kProceduralLoadingDoNothing;
        system.QueueForPacking(request);
    }
    SetIsWorldPlaying(wasPlaying);
    // No Update runs between the two calls to QueueForPacking, so this one finds both requests and
    // packs them together.
    system.Update(false);
    system.ProcessQueued(nullptr);
    EXPECT_EQ(generator.packs.load(), 1);
    EXPECT_EQ(generator.packedRequests.load(), 2);
    EXPECT_EQ(generator.generations.load(), 0) << "behaviour 0 is not generated while playing";
}

TEST_F(SubstanceSystemTest, FortyMaterialsAreIntegratedAFrameAndTheFenceFollowsTheLast)
{
    SubstanceSystem& system = System();
    std::vector<ProceduralMaterial*> materials;
    // One more than the 40 a frame integrates, so exactly one material is left over.
    for (int i = 0; i < 41; ++i)
        materials.push_back(&MaterialWithTexture());
    // Clears the ready command out of the way; a generator still busy with it would keep the 41
    // generations from being handed over in the next Update.
    system.Update(false);
    WaitForIdleGenerator(system);
    for (ProceduralMaterial* material : materials)
        material->QueueSubstance(false);
    system.Update(false);  // hands over the 41 generations
    WaitForIdleGenerator(system);
    system.Update(false);  // takes every result, integrates 40
    int32_t uploaded = 0;
    for (ProceduralMaterial* material : materials)
        uploaded += TextureOf(*material).GetUploadState() == 4;
    EXPECT_EQ(uploaded, 40);
    EXPECT_EQ(system.GetFinishedMaterialCount(), 1u);
    // The highest ID is searched for, so the test does not depend on IDs rising in the order of
    // creation.
    ProceduralMaterial* highest = materials[0];
    for (ProceduralMaterial* material : materials)
        if (material->GetInstanceID() > highest->GetInstanceID())
            highest = material;
    EXPECT_EQ(TextureOf(*highest).GetUploadState(), 0) << "the highest instance id waits";
    EXPECT_EQ(system.GetOutstandingResults(), 1);
    EXPECT_EQ(system.GetPendingQueueSize(), 0u) << "no fence before every result is in";
    // The 41st result is integrated here, which brings the outstanding count from 1 to 0 and lets
    // the fence be queued.
    system.Update(false);
    EXPECT_EQ(TextureOf(*highest).GetUploadState(), 4);
    EXPECT_EQ(system.GetOutstandingResults(), 0);
    EXPECT_EQ(system.GetPendingQueueSize(), 1u) << "the fence command";
    system.ProcessQueued(nullptr);
    EXPECT_FALSE(system.IsProcessing());
    EXPECT_EQ(device.uploads.size(), 41u);
}

TEST_F(SubstanceSystemTest, AMaterialDestroyedInFlightIsSkippedAndItsResultsFreed)
{
    SubstanceSystem& system = System();
    ProceduralMaterial& kept = MaterialWithTexture();
    ProceduralMaterial& gone = MaterialWithTexture();
    // Taken now, because TextureOf needs the material, which is destroyed below. The texture
    // itself stays with the fixture.
    ProceduralTexture& goneTexture = TextureOf(gone);
    kept.QueueSubstance(false);
    gone.QueueSubstance(false);
    system.Update(false);
    WaitForIdleGenerator(system);
    // The generation has run but its result has not been integrated yet, so the system meets a
    // result whose material no longer exists.
    Destroy(gone);
    system.ProcessQueued(nullptr);
    EXPECT_EQ(TextureOf(kept).GetUploadState(), 4);
    EXPECT_EQ(goneTexture.GetUploadState(), 0);
    // The skipped result must be counted off too, or the system would go on expecting it.
    EXPECT_EQ(system.GetOutstandingResults(), 0);
    EXPECT_EQ(device.uploads.size(), 1u);
}

TEST_F(SubstanceSystemTest, ErrorsPostedByTheGeneratorAreLoggedWithTheMaterialsName)
{
    LogCapture log;
    SubstanceSystem& system = System();
    ProceduralMaterial& material = MaterialWithTexture();
    material.SetName("Wall");
    // The second ID belongs to no object, so the message falls back to INVALID for the name.
    for (const int32_t id : {material.GetInstanceID(), 987654})
    {
        SubstanceCommand command;
        command.type = kSubstanceCommandReportError;
        command.id = id;
        command.value = 12;
        command.pointer = SubstanceSystem::OnMalloc(8, 16);
        // Six letters and the terminating zero make 7 bytes, which fit the 8 allocated.
        std::memcpy(command.pointer, "Inputs", 7);
        system.PostToMainThread(command, true);
    }
    system.Update(false);
    EXPECT_TRUE(log.Contains("Inputs Material(Wall) Error Code (12)"));
    EXPECT_TRUE(log.Contains("Inputs Material(INVALID) Error Code (12)"));
}

TEST_F(SubstanceSystemTest, KitFormatsMapToTextureFormatsAndUnknownOnesUploadAsRGBA)
{
    struct Case
    {
        uint8_t kit;
        int32_t texture;
        bool error;
    };
    // Each row holds the kit's format, the expected texture format and whether an error is logged.
    // Format 3 is the unknown one that falls back to RGBA32.
    const Case cases[] = {{0, kTexFormatRGBA32, false}, {1, kTexFormatDXT1, false}, {7, kTexFormatPVRTC_RGBA4, false},
                          {11, kTexFormatETC_RGB4, false}, {17, kTexFormatDXT5, false}, {3, kTexFormatRGBA32, true}};
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the message of one row from satisfying another.
        LogCapture log;
        ProceduralTexture& texture = Make<ProceduralTexture>();
        // 512 bytes, enough for the largest case: an RGBA chain of 64 + 16 + 4 + 1 = 85 texels
        // takes 340.
        std::vector<uint8_t> pixels(8 * 8 * 4 * 2, 0x40);
        SubstanceTextureResult result;
        // The vector keeps ownership, so the upload must not free these pixels.
        result.pixels = pixels.data();
        result.width = result.height = 8;
        result.format = c.kit;
        result.mipCount = 0;
        // Emptied so that the first upload recorded below belongs to this case.
        device.uploads.clear();
        texture.UploadSubstanceTexture(result);
        // mip count 0 is the whole chain; the spy device decodes the compressed formats itself.
        EXPECT_EQ(texture.GetTextureParameters(), (TextureParameters{8, 8, 4, c.texture})) << int(c.kit);
        if (c.texture == kTexFormatRGBA32)
        {
            ASSERT_EQ(device.uploads.size(), 1u);
            EXPECT_EQ(device.uploads[0].format, kTexFormatRGBA32);
            // Sizes 8, 4, 2 and 1 make four levels.
            EXPECT_EQ(device.uploads[0].mipCount, 4);
        }
        EXPECT_EQ(log.Contains("Substance output format 3 is not supposed to be generated by the Substance engine"), c.error);
    }
}

TEST_F(SubstanceSystemTest, HardwareRecordsAndBudgets)
{
    uint8_t record[112];
    // Returns bytes 4 to 11 of a newly built record. For 6 cores, usage 1 sets one of them to 9,
    // usage 2 sets three and usage 3 sets all eight; usage 2 with a single core still sets one.
    auto codes = [&](int32_t usage, int32_t cores) {
        BuildSubstanceHardwareRecord(record, usage, cores, 0x8000000);
        return std::vector<uint8_t>(record + 4, record + 12);
    };
    EXPECT_EQ(codes(1, 6), (std::vector<uint8_t>{9, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(codes(2, 6), (std::vector<uint8_t>{9, 9, 9, 1, 1, 1, 1, 1}));
    EXPECT_EQ(codes(3, 6), (std::vector<uint8_t>(8, 9)));
    EXPECT_EQ(codes(2, 1), (std::vector<uint8_t>{9, 1, 1, 1, 1, 1, 1, 1}));
    BuildSubstanceHardwareRecord(record, 3, 6, 0x8000000);
    EXPECT_EQ(record[35], 9);
    uint64_t budget = 0;
    // Copied out because a byte array cannot be read through a 64-bit pointer without breaking
    // alignment and aliasing rules.
    std::memcpy(&budget, record + 72, 8);
    EXPECT_EQ(budget, 0x8000000u);
    // The OR is 0 only if each byte is. Bytes 36, 71 and 80 border the codes and the budget at 72
    // to 79, so a field written too far would show. The array starts uninitialised, so the builder
    // has to write these zeros.
    EXPECT_EQ(record[0] | record[36] | record[71] | record[80] | record[111], 0);
    EXPECT_EQ(SubstanceActiveBudget(1), 128u << 20);
    EXPECT_EQ(SubstanceActiveBudget(2), 256u << 20);
    EXPECT_EQ(SubstanceActiveBudget(3), 0u);
    EXPECT_EQ(SubstanceActiveBudget(7), 64u << 20);
    EXPECT_EQ(SubstanceIdleBudget(4), 1u);
}

TEST_F(SubstanceSystemTest, ProcessQueuedWithAnEmptyTotalWritesOne)
{
    SubstanceSystem& system = System();
    // Starts at 0, so the 1 can only have been written by ProcessQueued.
    float output = 0;
    SubstanceSystem::Progress progress;
    progress.output = &output;
    system.ProcessQueued(&progress);
    EXPECT_EQ(output, 1.0f);
}
}  // namespace


namespace
{
TEST_F(SubstanceSystemTest, AnEngineHandleIsReleasedOnTheMainThreadOnlyWhileTheGeneratorIsIdle)
{
    SubstanceSystem& system = System();
    substance::Package package;
    std::string error;
    ASSERT_TRUE(substance::ParseGraphText(BrickGraphText(2), package, error));
    package.linked = true;
    const std::vector<uint8_t> bytes = substance::WritePackage(package);
    // 64-bit words give the package 8-byte alignment. The size rounds up, so 9 bytes would take 2
    // words, while the calls below still pass the exact byte count.
    std::vector<uint64_t> block((bytes.size() + 7) / 8);
    std::memcpy(block.data(), bytes.data(), bytes.size());
    SubstanceHandle* busyHandle = nullptr;
    SubstanceHandle* idleHandle = nullptr;
    ASSERT_EQ(substanceHandleInit(&busyHandle, system.GetContext(), block.data(), bytes.size(), nullptr), 0u);
    ASSERT_EQ(substanceHandleInit(&idleHandle, system.GetContext(), block.data(), bytes.size(), nullptr), 0u);

    ProceduralMaterial& material = MaterialWithTexture();
    generator.hold = true;
    material.QueueSubstance(false);
    system.Update(false);
    ASSERT_TRUE(system.IsGeneratorBusy());
    // Taken as a baseline, so the checks count only what the releases add.
    const size_t pending = system.GetPendingQueueSize();
    // The generator is inside a generation, so the release becomes a command in the pending queue.
    system.ReleaseEngineHandle(busyHandle);
    EXPECT_EQ(system.GetPendingQueueSize(), pending + 1) << "left to the generator";
    generator.hold = false;
    WaitForIdleGenerator(system);
    // No Update has run since, so the first handle's command is still queued; an unchanged count
    // shows that this release added none.
    system.ReleaseEngineHandle(idleHandle);
    EXPECT_EQ(system.GetPendingQueueSize(), pending + 1) << "released at once";
    system.ProcessQueued(nullptr);
    EXPECT_EQ(system.GetPendingQueueSize(), 0u);
}
}  // namespace
