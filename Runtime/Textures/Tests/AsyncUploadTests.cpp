// Streamed textures upload through the asynchronous upload manager: reads into the staging ring,
// uploads within the time slice, the ring's sizing, and read failures that end the wait.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// Follows streamed data from a resource file through the staging ring to the recording device,
// beginning with the ring by itself. A texture woken from stored bytes queues a command; each
// AsyncResourceUpload step may start reads and upload what has arrived, and WaitForCurrentRead
// between steps keeps the result independent of disk speed. CompleteStreamedUpload and
// SyncAsyncResourceUpload finish one command without such steps. Later tests fill commands by hand
// to reach each texture dimension. The checks compare the bytes the device received with those
// written to the file, and the manager's counters with the expected ring size.
TEST(AsyncUploadStagingRing, AllocatesAndReleasesInOrderAcrossTheWrap)
{
    // The test owns the storage, so a returned block can be compared with an offset from its
    // start.
    alignas(16) uint8_t storage[64];
    AsyncUploadStagingRing ring;
    ring.Create(64, storage);
    struct Step
    {
        char op;          // 'a' allocate, 'r' release
        uint64_t bytes;
        int64_t offset;   // expected offset of an allocation, -1 for a failure
    };
    // Traced with writer W and reader R: 32 and 24 bytes bring W to 56, and releasing 32 puts R at
    // 32. The next 16 do not fit in the last 8 bytes, so they go to offset 0 and W is 16. Now 32 -
    // 16 - 1 = 15 bytes are free, as W meeting R would look like an empty ring. Releases come in
    // the order of the allocations, and the 8 skipped bytes are passed over on the way. Once
    // empty, the ring hands out all 64 bytes from the start.
    const Step steps[] = {
        {'a', 32, 0},  {'a', 24, 32}, {'a', 16, -1},  // 8 left at the end, and the start is in use
        {'r', 32, 0},  {'a', 16, 0},                  // wraps to the start
        {'a', 16, -1},                                // one byte short of the reader
        {'a', 15, 16},                                // R - W - 1
        {'r', 24, 0},  {'r', 16, 0},                  // the reader wraps too
        {'r', 15, 0},                                 // empty again at 31
        {'a', 64, 0},                                 // the whole ring, from the start
        {'a', 4, -1},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        const Step& step = steps[i];
        // Its offset column has no meaning; a release gives back the oldest bytes by count alone.
        if (step.op == 'r')
        {
            ring.Release(step.bytes);
            continue;
        }
        uint8_t* block = ring.Allocate(step.bytes);
        if (step.offset < 0)
            EXPECT_EQ(nullptr, block) << "step " << i;
        else
            EXPECT_EQ(storage + step.offset, block) << "step " << i;
    }
    ring.Free();
}

// Adds a file system, the upload manager, its device hooks and a temporary folder to the texture
// fixture. The folder is new for each test, so resource names may repeat between tests.
class AsyncUpload : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        CreateFileSystem();
        GfxDeviceHooks hooks;
        // The hooks are filled and installed before the manager is created, so that the device's
        // AsyncResourceUpload reaches the manager in the tests.
        SetAsyncUploadDeviceHooks(hooks);
        SetGfxDeviceHooks(&hooks);
        CreateAsyncUploadManager();
        // A writable array and not a pointer to a literal, because mkdtemp writes the final name
        // over the X characters.
        char folder[] = "/tmp/vexra-async-upload-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Folder = folder;
    }
    // The base goes first, so its clean-up still finds the upload manager. The folder goes last,
    // after the manager and the file system that read from it.
    void TearDown() override
    {
        TextureTest::TearDown();
        DestroyAsyncUploadManager();
        SetGfxDeviceHooks(nullptr);
        DestroyFileSystem();
        std::filesystem::remove_all(m_Folder);
    }

    // A stored RGBA32 texture whose image data lies in the resource file at offset; the file
    // receives the texels (cut to keepBytes when given). Returns the loaded texture, woken.
    Texture2D* LoadStreamed(int32_t width, int32_t height, const std::string& resource, uint32_t offset,
                            std::vector<uint8_t>& texels, int64_t keepBytes = -1, const char* name = "streamed",
                            int32_t lightmapFormat = 0)
    {
        Texture2D* source = MakeRGBA(width, height, true);
        source->SetName(name);
        source->SetLightmapFormat(lightmapFormat);
        // The texels are copied out now; the caller later compares them with what the device
        // received.
        const SharedTextureData& data = *source->GetCPUData();
        texels.assign(data.GetData(), data.GetData() + data.GetImageSize());
        StreamingInfo info;
        info.path = (m_Folder + "/" + resource).c_str();
        info.offset = offset;
        // The full size even when keepBytes cuts the file, so a short file is found out by the
        // read and not at wake.
        info.size = static_cast<uint32_t>(texels.size());
        source->SetStreamData(info);
        // Opening for both reading and writing keeps an existing file's content but fails when
        // there is none; the second open then creates it. Several textures can thus share one file
        // at different offsets.
        std::fstream file(m_Folder + "/" + resource, std::ios::binary | std::ios::in | std::ios::out);
        if (!file)
            file.open(m_Folder + "/" + resource, std::ios::binary | std::ios::out);
        // The offset may lie beyond the end of the file; the gap is then filled with zeros.
        file.seekp(offset);
        file.write(reinterpret_cast<const char*>(texels.data()),
                   keepBytes < 0 ? static_cast<std::streamsize>(texels.size()) : keepBytes);
        file.close();
        Texture2D* texture = Make();
        // A trip through the stored form gives a texture that knows the path, offset and size but
        // holds no image.
        EXPECT_TRUE(ReadObjectBytes(*texture, WriteObjectBytes(*source)));
        EXPECT_EQ(nullptr, texture->GetCPUData()) << "a streamed texture keeps no unfilled CPU copy";
        // Waking with this mode is what queues the upload, so the texture is returned with its
        // command pending unless its region is refused.
        texture->AwakeFromLoad(kDidLoadFromDisk);
        return texture;
    }
    // Steps until nothing is pending (a bounded number of frames); the number of steps.
    int StepUntilDone(const std::vector<Texture2D*>& textures, int32_t sliceMs, int32_t stagingMB)
    {
        // The limit turns an upload that never ends into a failed expectation (-1) and not a
        // hanging test.
        for (int frame = 1; frame <= 1000; ++frame)
        {
            GetGfxDevice().AsyncResourceUpload(sliceMs, stagingMB, 0);
            bool pending = false;
            for (Texture2D* texture : textures)
                pending |= texture->IsStreamedUploadPending();
            if (!pending)
                return frame;
            // Lets the read started by this step finish, so the next step has data to upload and
            // the number of steps stays small.
            GetAsyncUploadManager()->WaitForCurrentRead();
        }
        return -1;
    }

    std::string m_Folder;
};

// Four textures of widths 64, 72, 80 and 88 lie in one file with 16 bytes between them, so a wrong
// offset would show up in the bytes.
TEST_F(AsyncUpload, StreamedTexturesUploadOverFramesAndTheRingIsFreedAfterwards)
{
    std::vector<std::vector<uint8_t>> texels(4);
    std::vector<Texture2D*> textures;
    uint32_t offset = 0;
    for (int i = 0; i < 4; ++i)
    {
        textures.push_back(LoadStreamed(64 + i * 8, 32, "level.resource", offset, texels[i]));
        offset += static_cast<uint32_t>(texels[i].size()) + 16;
    }
    EXPECT_TRUE(device.uploads.empty()) << "waking a streamed texture does not upload it";
    // The ring is not made until a step finds work for it.
    EXPECT_EQ(0u, GetAsyncUploadManager()->GetCounters().stagingCapacity);
    // More than one step, because the first has to start the reads whose data a later one uploads.
    EXPECT_GT(StepUntilDone(textures, 2, 1), 1);
    ASSERT_EQ(4u, device.uploads.size());
    // Uploads are expected in the order in which the textures were queued.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(textures[i]->GetTextureID(), device.uploads[i].texture);
        EXPECT_EQ(64 + i * 8, device.uploads[i].width);
        EXPECT_EQ(textures[i]->CountMipmaps(), device.uploads[i].mipCount);
        EXPECT_EQ(texels[i], device.uploads[i].bytes) << "texture " << i;
        EXPECT_EQ(textures[i], Texture::FindTextureByID(textures[i]->GetTextureID()));
    }
    EXPECT_EQ("streamed", device.names.back().second);
    // Idle: one more step gives the staging memory back.
    GetGfxDevice().AsyncResourceUpload(2, 1, 0);
    // The capacity falls back to 0 while the peak stays at 1 << 20, the 1 MB passed as staging
    // size.
    const AsyncUploadManager::Counters counters = GetAsyncUploadManager()->GetCounters();
    EXPECT_EQ(0u, counters.stagingCapacity);
    EXPECT_EQ(1u << 20, counters.peakCapacity);
    EXPECT_EQ(0u, counters.commandsQueued);
}

TEST_F(AsyncUpload, SizesTheDeviceCannotTakeAreScaledAndPaddedAsTheDirectUploadDoes)
{
    // Restricted non-power-of-two support: a mipmapped 100 x 60 texture needs 128 x 64 images,
    // scaled under the texture id and padded under the unscaled id; usage mode 6 takes the padded
    // image alone. The conversion runs at once without a job queue and as a job with one.
    GetGraphicsCaps().npotSupport = 1;
    struct Case
    {
        int32_t usage, workers;
    };
    // Each usage mode runs without a job queue and with two workers; the bytes must be the same
    // either way.
    for (const Case c : {Case{0, 0}, Case{6, 0}, Case{0, 2}, Case{6, 2}})
    {
        const int32_t usage = c.usage;
        if (c.workers > 0)
            CreateJobQueue(c.workers);
        device.uploads.clear();
        // The direct upload of an equal texture is the reference, so the test needs no scaling or
        // padding code of its own.
        Texture2D* direct = MakeRGBA(100, 60, true);
        direct->SetLightmapFormat(usage);
        direct->UploadTexture();
        // A copy, since the device's list is cleared before the streamed texture runs.
        const std::vector<TextureRecordingDevice::Upload> expected = device.uploads;
        ASSERT_EQ(usage == 6 ? 1u : 2u, expected.size());
        device.uploads.clear();

        std::vector<uint8_t> texels;
        Texture2D* texture = LoadStreamed(100, 60, "npot.resource", 0, texels, -1, "streamed", usage);
        EXPECT_EQ(usage != 6, texture->HasUnscaledCopy());
        EXPECT_GT(StepUntilDone({texture}, 2, 1), 0);
        ASSERT_EQ(expected.size(), device.uploads.size()) << usage;
        // In the order of the uploads: scaled image first, padded one second. Mode 6 has one
        // upload, so the loop stops before the unscaled id.
        const TextureID ids[2] = {texture->GetTextureID(), texture->GetUnscaledTextureID()};
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const auto& upload = device.uploads[i];
            EXPECT_EQ(ids[i], upload.texture) << i;
            // 128 and 64 are the next powers of two above 100 and 60.
            EXPECT_EQ(128, upload.width) << i;
            EXPECT_EQ(64, upload.height) << i;
            EXPECT_EQ(expected[i].mipCount, upload.mipCount) << i;
            EXPECT_EQ(expected[i].bytes, upload.bytes) << "usage " << usage << " upload " << i;
            EXPECT_EQ(texture, Texture::FindTextureByID(ids[i]));
        }
        float x = 0, y = 0;
        // The device image is larger than the 100 x 60 texture, so the texel size is compared with
        // that of the direct texture, which went through the same enlargement.
        texture->GetTexelSize(x, y);
        float directX = 0, directY = 0;
        direct->GetTexelSize(directX, directY);
        EXPECT_FLOAT_EQ(directX, x) << usage;
        EXPECT_FLOAT_EQ(directY, y) << usage;
        device.deleted.clear();
        texture->UnloadFromGfxDevice(false);
        // Unloading must delete each id that received an image, again the main one first.
        EXPECT_EQ(std::vector<TextureID>(ids, ids + expected.size()), device.deleted) << usage;
        if (c.workers > 0)
        {
            EXPECT_GT(GetJobQueue()->GetStartedWorkerCount(), 0);   // the conversion was scheduled
            // Removed at the end of each case, so that a case without workers does not find a
            // queue left by another.
            DestroyJobQueue();
        }
    }
}

TEST_F(AsyncUpload, AReloadedStreamedBlockTextureQueuesAgain)
{
    // A streamed 8 x 4 x 3 mip-mapped array: uploaded once at wake, read and uploaded again when
    // a new master limit reloads the textures.
    GetGraphicsCaps().supports2DArrayTextures = GetGraphicsCaps().gles.has2DArrayTextures = true;
    GetGraphicsCaps().maxTextureArraySlices = 256;
    Texture2DArray* source = Make<Texture2DArray>();
    ASSERT_TRUE(source->InitTexture(8, 4, 3, kTexFormatRGBA32, true));
    const size_t size = static_cast<size_t>(source->GetDataSize());
    // 7 is odd, so the bytes pass through all 256 values before they repeat, and a small shift in
    // the data would be noticed.
    for (size_t i = 0; i < size; ++i)
        source->GetImageData()[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> texels(source->GetImageData(), source->GetImageData() + size);
    const std::string path = m_Folder + "/array.resource";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(texels.data()), size);
    StreamingInfo info;
    info.path = path.c_str();
    info.size = static_cast<uint32_t>(size);
    source->SetStreamData(info);
    Texture2DArray* texture = Make<Texture2DArray>();
    ASSERT_TRUE(ReadObjectBytes(*texture, WriteObjectBytes(*source)));
    texture->AwakeFromLoad(kDidLoadFromDisk);

    // The first pass follows the wake, the second the reload that the new master limit sets off.
    // Both have to find the upload pending, which shows that the texture queued again by itself.
    for (int pass = 0; pass < 2; ++pass)
    {
        if (pass == 1)
            Texture::SetMasterTextureLimit(1, true);
        EXPECT_TRUE(texture->IsStreamedUploadPending()) << pass;
        // Stops after 100 frames at the latest; the expectation behind the loop then reports an
        // upload still pending.
        for (int frame = 0; frame < 100 && texture->IsStreamedUploadPending(); ++frame)
        {
            GetGfxDevice().AsyncResourceUpload(2, 1, 0);
            GetAsyncUploadManager()->WaitForCurrentRead();
        }
        EXPECT_FALSE(texture->IsStreamedUploadPending()) << pass;
        // The source, which holds its block, reloads from it as well: only the streamed one counts.
        std::vector<const TextureRecordingDevice::BlockUpload*> uploads;
        for (const TextureRecordingDevice::BlockUpload& upload : device.blockUploads)
            if (upload.upload.texture == texture->GetTextureID())
                uploads.push_back(&upload);
        // The device's list is not cleared between passes, so the count grows from one to two.
        ASSERT_EQ(static_cast<size_t>(pass + 1), uploads.size());
        EXPECT_EQ(3, uploads.back()->depth);
        // The whole chain in both passes: unlike the 2D texture in the reload test below, the
        // array is not cut by the master limit.
        EXPECT_EQ(texels, uploads.back()->upload.bytes) << pass;
    }
    EXPECT_EQ(nullptr, texture->GetImageData());   // both uploads came from the resource file
}

// A slice of 0 ms separates the two halves of a step. The read is started once and has time to
// finish, yet three frames leave the upload pending until it is forced.
TEST_F(AsyncUpload, TimeSliceZeroStartsReadsButUploadsNothing)
{
    std::vector<uint8_t> texels;
    Texture2D* texture = LoadStreamed(16, 16, "a.resource", 0, texels);
    for (int frame = 0; frame < 3; ++frame)
    {
        GetGfxDevice().AsyncResourceUpload(0, 1, 0);
        GetAsyncUploadManager()->WaitForCurrentRead();
    }
    EXPECT_TRUE(device.uploads.empty());
    // Still one after three frames: a read already made is not started again while its upload
    // waits.
    EXPECT_EQ(1u, GetAsyncUploadManager()->GetCounters().readsStarted);
    EXPECT_TRUE(texture->IsStreamedUploadPending());
    // Forcing the upload completes it at once.
    texture->CompleteStreamedUpload();
    EXPECT_FALSE(texture->IsStreamedUploadPending());
    ASSERT_EQ(1u, device.uploads.size());
    EXPECT_EQ(texels, device.uploads[0].bytes);
}

// The texture keeps no image in memory, so a reload has to go back to the file. At limit 1 the
// first level, 64 * 32 * 4 = 8192 bytes, is left out and the upload begins with the 32 x 16 level.
TEST_F(AsyncUpload, AReloadReadsTheResourceAgainAtTheNewMasterLimit)
{
    std::vector<uint8_t> texels;
    Texture2D* texture = LoadStreamed(64, 32, "reload.resource", 0, texels);
    ASSERT_GT(StepUntilDone({texture}, 2, 1), 0);
    ASSERT_EQ(1u, device.uploads.size());
    Texture::SetMasterTextureLimit(1, true);
    EXPECT_TRUE(texture->IsStreamedUploadPending());
    ASSERT_GT(StepUntilDone({texture}, 2, 1), 0);
    const TextureRecordingDevice::Upload& again = device.uploads.back();
    ASSERT_EQ(texture->GetTextureID(), again.texture);
    EXPECT_EQ(32, again.width);
    // The texture still counts its full chain; the device receives one level fewer.
    EXPECT_EQ(texture->CountMipmaps() - 1, again.mipCount);
    // The first level dropped: the upload starts at level 1 of the stored chain.
    EXPECT_EQ(std::vector<uint8_t>(texels.begin() + 64 * 32 * 4, texels.end()), again.bytes);
}

// A request larger than the ring is not refused. The step notes its size and starts nothing, and a
// later step makes a ring large enough for it.
TEST_F(AsyncUpload, TextureLargerThanTheStagingSizeIsHeldBackAndTheRingGrows)
{
    std::vector<uint8_t> texels;
    // 1024 x 512 RGBA32 with mips: about 2.7 MB against a 1 MB ring.
    Texture2D* texture = LoadStreamed(1024, 512, "big.resource", 0, texels);
    GetGfxDevice().AsyncResourceUpload(2, 1, 0);   // ring of 1 MB made, the read does not fit
    AsyncUploadManager::Counters counters = GetAsyncUploadManager()->GetCounters();
    EXPECT_EQ(1u << 20, counters.stagingCapacity);
    EXPECT_EQ(0u, counters.readsStarted);
    // The request is the data size rounded up to a multiple of 4: adding 3 and clearing the two
    // low bits turns 5 into 8 and leaves 8 as it is.
    EXPECT_EQ((texels.size() + 3) & ~size_t(3), counters.largestRequest);
    // The first of these steps has the larger ring and starts the read, the wait lets it finish,
    // and the second uploads.
    EXPECT_EQ(2, StepUntilDone({texture}, 2, 1));
    counters = GetAsyncUploadManager()->GetCounters();
    // About 2.7 MB do not fit in 2 MB, so the ring becomes 4 MB.
    EXPECT_EQ(4u << 20, counters.peakCapacity) << "the next power of two above the request";
    ASSERT_EQ(1u, device.uploads.size());
    EXPECT_EQ(texels, device.uploads[0].bytes);
}

// A failed read has to finish its command as well, or a caller waiting for the texture would never
// return. The console line names the texture and its path.
TEST_F(AsyncUpload, MissingOrShortResourceEndsTheWaitWithTheConsoleLine)
{
    struct Case
    {
        const char* what;
        bool createFile;
        int64_t keepBytes;
    };
    // The short file holds 100 bytes of an image whose first level alone takes 32 * 32 * 4 = 4096.
    const Case cases[] = {{"missing file", false, -1}, {"short file", true, 100}};
    for (const Case& c : cases)
    {
        LogCapture log;
        std::vector<uint8_t> texels;
        Texture2D* texture = nullptr;
        if (c.createFile)
            texture = LoadStreamed(32, 32, "short.resource", 0, texels, c.keepBytes, "broken");
        else
        {
            texture = LoadStreamed(32, 32, "present.resource", 0, texels, -1, "broken");
            // Removed after the texture has been woken, because LoadStreamed always writes the
            // file.
            std::filesystem::remove(m_Folder + "/present.resource");
        }
        // No step has run before this call, so it has to see the read through by itself.
        texture->CompleteStreamedUpload();   // must return
        EXPECT_FALSE(texture->IsStreamedUploadPending()) << c.what;
        EXPECT_NE(std::string::npos, log.Console().find("async texture load: failed to load broken from " + m_Folder))
            << c.what << ": " << log.Console();
        EXPECT_TRUE(device.uploads.empty()) << c.what;
    }
}

// The texture outlives the manager that held its command. It must notice that the command is gone
// and not wait for a read that nobody will finish.
TEST_F(AsyncUpload, AManagerShutDownWithReadsInFlightLeavesNoWaitBehind)
{
    std::vector<uint8_t> texels;
    Texture2D* texture = LoadStreamed(256, 256, "late.resource", 0, texels);
    // With a slice of 0 the read can start but nothing is uploaded, so the command is still open
    // when the manager is destroyed.
    GetGfxDevice().AsyncResourceUpload(0, 1, 0);   // the read starts
    DestroyAsyncUploadManager();
    CreateAsyncUploadManager();
    // The command went with the old manager: nothing pending, nothing to wait for.
    EXPECT_FALSE(texture->IsStreamedUploadPending());
    texture->CompleteStreamedUpload();
    EXPECT_TRUE(device.uploads.empty());
}

// The stored size is checked against the image at wake, before anything is queued, so the mistake
// is reported without touching the file.
TEST_F(AsyncUpload, StoredRegionThatCannotHoldTheImageIsRefused)
{
    Texture2D* source = MakeRGBA(32, 32, false);
    StreamingInfo info;
    info.path = (m_Folder + "/x.resource").c_str();
    // One byte less than the 4096 that 32 x 32 RGBA32 texels need, the closest size that must be
    // refused.
    info.size = 32 * 32 * 4 - 1;
    source->SetStreamData(info);
    Texture2D* texture = Make();
    ASSERT_TRUE(ReadObjectBytes(*texture, WriteObjectBytes(*source)));
    LogCapture log;
    texture->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(texture->IsStreamedUploadPending());
    bool reported = false;
    // The message is searched for its fixed part, since the whole text may hold more than the test
    // wants to pin down.
    for (const CapturedMessage& message : log.Messages())
        reported |= message.message.find("does not hold its image data (4096 bytes)") != std::string::npos;
    EXPECT_TRUE(reported);
    GetGfxDevice().AsyncResourceUpload(2, 1, 0);
    // Had a command been queued, this step would have made a ring.
    EXPECT_EQ(0u, GetAsyncUploadManager()->GetCounters().stagingCapacity);
}

// A command for an id that holds a device texture (a reload) replaces it: the old one is deleted
// before the upload, for every kind.
TEST_F(AsyncUpload, ACommandForAnUploadedTextureDeletesTheOldDeviceTextureFirst)
{
    const std::string path = m_Folder + "/raw.resource";
    // 384 bytes are enough for the largest commands here, those with six faces of 4 x 4 x 4 = 64
    // bytes.
    std::ofstream(path, std::ios::binary) << std::string(4 * 4 * 4 * 6, 'x');
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.gles.has3DTextures = caps.gles.has2DArrayTextures = caps.hasCubeArrayTextures = true;
    AsyncUploadManager& manager = *GetAsyncUploadManager();
    const struct
    {
        int32_t dimension;
        TextureID id;
    } cases[] = {{kTexDim2D, 71}, {kTexDimCube, 72}, {kTexDim3D, 73}, {kTexDim2DArray, 74}, {kTexDimCubeArray, 75}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dimension);
        // The first pass makes the device texture, the second finds it live under the same id and
        // has to replace it.
        for (int pass = 0; pass < 2; ++pass)
        {
            // The order is acquire, fill in, queue, then sync. The fields must be complete before
            // QueueCommand, which returns the sequence number that later identifies this use of
            // the command.
            AsyncUploadCommand* command = manager.AcquireCommand();
            command->textureID = c.id;
            command->path = path.c_str();
            command->width = command->height = 4;
            command->elementCount = 1;
            command->cubemapCount = 1;
            command->format = kTexFormatRGBA32;
            command->totalDataSize = c.dimension == kTexDimCube || c.dimension == kTexDimCubeArray ? 4 * 4 * 4 * 6 : 4 * 4 * 4;
            // The dimension has no field of its own; it is packed into its bits of the flags, and
            // the upload step picks the kind of device texture from it.
            command->flags = AsyncUploadFlags::Pack(static_cast<uint32_t>(c.dimension), AsyncUploadFlags::kDimensionShift,
                                                    AsyncUploadFlags::kDimensionBits);
            const uint32_t sequence = manager.QueueCommand(command);
            // Reads and uploads this command before it returns, so the loop needs no frame steps.
            manager.SyncAsyncResourceUpload(GetGfxDevice(), c.id, command, sequence, 1);
            ASSERT_TRUE(AsyncUploadManager::IsCommandDone(command, sequence));
        }
        // One live texture after two uploads, and none made over a live one: the old texture was
        // deleted first.
        EXPECT_EQ(1u, device.live.count(c.id));
        EXPECT_EQ(0, device.uploadsOverLiveTextures);
    }
    // Two passes each for the 2D and the cube texture; the block list holds 3 kinds times 2
    // passes, as 3D textures, 2D arrays and cube arrays share it.
    EXPECT_EQ(2u, device.uploads.size());
    EXPECT_EQ(2u, device.cubeUploads.size());
    EXPECT_EQ(6u, device.blockUploads.size());
}

// The command must be marked done on both paths, since anyone waiting for its sequence number
// would otherwise wait for ever.
TEST_F(AsyncUpload, UnsupportedDimensionsFinishWithoutADeviceTexture)
{
    // A cube-array command on a device without cube arrays succeeds without uploading; an unknown
    // dimension fails with the step's error. Either way the command finishes.
    const std::string path = m_Folder + "/raw.resource";
    std::ofstream(path, std::ios::binary) << std::string(256, 'x');
    GetGraphicsCaps().hasCubeArrayTextures = false;
    AsyncUploadManager& manager = *GetAsyncUploadManager();
    // The casts give the enumerator and the plain number one type, as the list in the loop needs.
    for (const int32_t dimension : {int32_t(kTexDimCubeArray), int32_t(9)})
    {
        LogCapture log;
        AsyncUploadCommand* command = manager.AcquireCommand();
        command->textureID = 77;
        command->path = path.c_str();
        command->totalDataSize = 256;
        command->width = command->height = 4;
        command->format = kTexFormatRGBA32;
        command->flags = AsyncUploadFlags::Pack(static_cast<uint32_t>(dimension), AsyncUploadFlags::kDimensionShift,
                                                AsyncUploadFlags::kDimensionBits);
        const uint32_t sequence = manager.QueueCommand(command);
        manager.SyncAsyncResourceUpload(GetGfxDevice(), 77, command, sequence, 1);
        EXPECT_TRUE(AsyncUploadManager::IsCommandDone(command, sequence));
        // The error line belongs to the unknown dimension alone; the missing cube-array support
        // passes without it.
        EXPECT_EQ(dimension == 9, log.Contains("AsyncResourceUpload failed.")) << dimension;
    }
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_TRUE(device.cubeUploads.empty());
}
}  // namespace
