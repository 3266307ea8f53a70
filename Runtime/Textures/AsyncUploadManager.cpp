/*
 * Streams texture data from files to the graphics device in small time slices. A command from
 * AcquireCommand is filled in by its user and passed to QueueCommand; StartReads gives it staging
 * memory and a read slot, HandleFinishedReads moves it on once its bytes have arrived and any
 * conversion is done, and AsyncResourceUpload creates the texture and recycles the command through
 * FinishCommand. Slots are filled and emptied in the same circular order. Each finish raises the
 * command's sequence number, which is how a waiting caller learns that its upload is over.
 */
#include "Runtime/Textures/AsyncUploadManager.h"

#include <algorithm>
#include <chrono>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/PowerOfTwo.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
using namespace AsyncUploadFlags;

// A starting stock, not a limit: when a free list is empty, a new node or command is created and
// joins the list after use.
constexpr int kPreallocated = 32;
constinit AsyncUploadManager* gManager = nullptr;
// Goes up with each manager created and is not reset when one is destroyed, so something
// remembered under one manager can be told apart from its successor's.
constinit uint32_t gGeneration = 0;

// Only a view: the chain points into the image's own memory, which must outlive it.
TextureImageChain ChainOf(const AsyncUploadImage& image)
{
    return TextureImageChain{image.data, static_cast<int64_t>(image.imageStride), image.width, image.height,
                             image.format, image.mipCount, image.imageCount};
}

// The scaled (B) and padded (A) images of a texture the device cannot take at its size, made
// from the read bytes with the upload's own scaling; levels the source lacks stay zero.
void ConvertStreamedImages(const AsyncUploadCommand& command)
{
    const int32_t mipCount =
        std::max<int32_t>(static_cast<int32_t>(Unpack(command.flags, kMipCountShift, kMipCountBits)), 1);
    const TextureImageChain source{command.staging, static_cast<int64_t>(command.totalDataSize), command.width,
                                   command.height, command.format, mipCount, command.imageCount};
    const TextureImageChain scaled = ChainOf(command.convertedB), padded = ChainOf(command.convertedA);
    // One fill clears both images because StartReads places A directly behind B in the staging
    // memory. Changing that layout would break this line.
    std::fill_n(command.convertedB.data, command.convertedB.Bytes() + command.convertedA.Bytes(), uint8_t(0));
    const bool padOnly = Unpack(command.flags, kUsageShift, kUsageBits) == 6;
    ConvertUploadImages(source, padOnly ? nullptr : &scaled, padded,
                        std::min({source.mipCount, scaled.mipCount, padded.mipCount}));
}

// The job works on the command itself, so the command and its staging memory must stay in place
// until the fence is done. The read slot holds on to them until then.
void ConvertStreamedImagesJob(void* command)
{
    ConvertStreamedImages(*static_cast<const AsyncUploadCommand*>(command));
}

void UploadConvertedImage(const AsyncUploadImage& image, const AsyncUploadCommand& command, TextureID id,
                          const GLTextureSettings& settings, int32_t colorSpace)
{
    // The mip count as the direct upload of such images gives it.
    const bool hasMips = (command.flags & kHasMipChain) != 0;
    // A packed count of 0 is treated as one level.
    const int32_t packed = std::max<int32_t>(static_cast<int32_t>(Unpack(command.flags, kMipCountShift, kMipCountBits)), 1);
    // Where GLES cannot limit the highest level, a mipmapped texture needs its complete chain to
    // be sampled, so all levels of the image go up. With 3 packed levels and 7 in the image, that
    // case uploads 7 and the others upload 3.
    const int32_t mipCount = hasMips && !GetGraphicsCaps().gles.hasMaxMipLevel ? image.mipCount
                                                                               : std::min(packed, image.mipCount);
    UploadTexture2DData(id, image.data, static_cast<size_t>(image.imageStride), image.width, image.height, mipCount,
                        image.format, UploadFlagsForColorSpace(command.uploadFlags, colorSpace),
                        Texture::GetMasterTextureLimit());
    ApplyTextureSettings(settings, id, kTexDim2D, mipCount > 1, colorSpace, 2,
                         !IsPowerOfTwo(image.width) || !IsPowerOfTwo(image.height));
}

// Powers of two stay as they are, 5 gives 8, and 0 gives 1.
uint64_t NextPowerOfTwo(uint64_t value)
{
    uint64_t result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

AsyncUploadCommand* NewCommand()
{
    return VEXRA_NEW(AsyncUploadCommand, MemLabel::GfxDevice)();
}

// Back to the state AcquireCommand hands out; the sequence is kept (it only moves forward).
void ClearCommand(AsyncUploadCommand& command)
{
    // The sequence must survive, because callers may still compare an old number against this
    // command after it was recycled.
    const uint32_t sequence = command.sequence.load(std::memory_order_relaxed);
    command.path = core::string();
    command.name = core::string();
    command.texture = nullptr;
    command.staging = nullptr;
    command.stagingReserved = 0;
    command.textureID = command.secondTextureID = 0;
    command.totalDataSize = command.imageSize = command.faceSize = command.fileOffset = 0;
    command.imageCount = 1;
    command.cubemapCount = command.width = command.height = command.elementCount = 0;
    command.dataWidth = command.dataHeight = command.format = command.mipLevelsToSkip = 0;
    command.uploadFlags = command.flags = 0;
    command.mipBias = 0.0f;
    command.convertedA = command.convertedB = AsyncUploadImage();
    command.conversionFence.Clear();
    command.conversionScheduled = false;
    // 0 is never left as a sequence number; a fresh command starts at 1.
    command.sequence.store(sequence == 0 ? 1u : sequence, std::memory_order_relaxed);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Staging ring

void AsyncUploadStagingRing::Create(uint64_t capacity, uint8_t* buffer)
{
    // Drops the previous buffer and with it every pointer handed out from it, so no command may
    // still hold staging memory when the ring is created anew.
    Free();
    // A buffer passed in stays the caller's and is not freed by the ring.
    m_Owned = buffer == nullptr;
    m_Buffer = buffer != nullptr ? buffer
                                 : static_cast<uint8_t*>(
                                     MemoryAllocate(capacity, 16, MemLabel::GfxDevice, 0, __FILE__, __LINE__));
    m_Capacity = capacity;
    m_Read.store(0);
    m_Write.store(0);
    m_WrapEnd.store(0);
    m_Wrapped.store(0);
}

void AsyncUploadStagingRing::Free()
{
    if (m_Buffer != nullptr && m_Owned)
        MemoryFree(m_Buffer, MemLabel::GfxDevice);
    m_Buffer = nullptr;
    m_Owned = false;
    m_Capacity = 0;
    m_Read.store(0);
    m_Write.store(0);
    m_WrapEnd.store(0);
    m_Wrapped.store(0);
}

// Hands out one contiguous piece or null, and changes nothing on failure. The used bytes run from
// read to write or, once wrapped, from read to the wrap end and then from 0 to write.
uint8_t* AsyncUploadStagingRing::Allocate(uint64_t n)
{
    if (m_Buffer == nullptr || n == 0)
        return nullptr;
    const uint64_t r = m_Read.load(std::memory_order_acquire);
    const uint64_t w = m_Write.load(std::memory_order_acquire);
    uint64_t offset = w, space = 0;
    bool wrap = false;
    // When wrapped, the free gap lies between write and read. One byte of it stays unused, so
    // write does not catch up with read here.
    if (m_Wrapped.load(std::memory_order_acquire) != 0)
        space = r > w ? r - w - 1 : 0;
    else
    {
        const uint64_t endSpace = m_Capacity - w;
        // If read equals write the ring is empty, and its whole capacity is available from the
        // start.
        const uint64_t startSpace = r < w ? r : m_Capacity;
        // The end of the buffer is preferred. With capacity 100, read 40 and write 80, a request
        // for 30 does not fit in the last 20 bytes but fits in the first 40, so it goes to offset
        // 0.
        if (endSpace >= n || startSpace < n)
            space = endSpace;
        else
        {
            offset = 0;
            space = startSpace;
            wrap = true;
        }
    }
    if (space < n)
        return nullptr;
    if (wrap && w != 0)
    {
        // Remembers where the data before the wrap ends: 80 in that example, with the last 20
        // bytes skipped. Release needs this mark to know when to jump back to the start.
        m_WrapEnd.store(w, std::memory_order_release);
        m_Write.store(0, std::memory_order_release);
        m_Wrapped.store(1, std::memory_order_release);
    }
    m_Write.store(offset + n, std::memory_order_release);
    return m_Buffer + offset;
}

// Takes a byte count, not a pointer: it frees from the oldest end of the ring, whichever piece the
// caller had in mind. The amount is capped at what is in use.
void AsyncUploadStagingRing::Release(uint64_t n)
{
    const uint64_t r = m_Read.load(std::memory_order_acquire);
    const uint64_t w = m_Write.load(std::memory_order_acquire);
    const uint64_t e = m_WrapEnd.load(std::memory_order_acquire);
    uint64_t released = 0;
    uint64_t from = r;
    if (m_Wrapped.load(std::memory_order_acquire) != 0)
    {
        // Everything before the wrap is already released, so reading continues at 0. In the
        // example, releasing 40 moves read from 40 to 80, the wrap end; the next release of 30
        // starts at 0, ends at 30 and clears the wrapped state.
        if (w != 0 && r >= e)
        {
            from = 0;
            m_Wrapped.store(0, std::memory_order_release);
            released = std::min(n, w);
        }
        else
            released = std::min(n, e - r);
    }
    else
        released = w >= r ? std::min(n, w - r) : 0;
    m_Read.store(from + released, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// Manager

AsyncUploadManager::AsyncUploadManager()
{
    // Nodes and commands are stocked in equal numbers, as a command occupies one node while it
    // sits in a queue.
    for (int i = 0; i < kPreallocated; ++i)
    {
        m_FreeNodes.Push(AtomicNode::Create());
        m_FreeCommands.Push(NewCommand());
    }
    for (ReadSlot& slot : m_Slots)
        slot.read.status = 3;
    // The reader the player made, or one of our own.
    if (GetAsyncReadManager() == nullptr)
    {
        CreateAsyncReadManager();
        m_OwnReader = GetAsyncReadManager();
    }
}

AsyncUploadManager::~AsyncUploadManager()
{
    // Reads in flight write into the ring: they finish first (a reader already gone completed
    // them as failed).
    AsyncReadManager* reader = GetAsyncReadManager();
    // This wait comes before anything is freed, because both the reader and the conversion jobs
    // write into staging memory.
    for (ReadSlot& slot : m_Slots)
    {
        if (!slot.free && reader != nullptr)
            reader->WaitForCompletion(&slot.read);
        // So do conversion jobs.
        if (!slot.free && slot.command != nullptr && slot.command->conversionScheduled)
            WaitForJobFence(slot.command->conversionFence);
    }
    // The reader is destroyed only if this manager made it and it is still the current one.
    if (m_OwnReader != nullptr && GetAsyncReadManager() == m_OwnReader)
        DestroyAsyncReadManager();
    // Unfinished commands from the queues, the held-back place and the slots are first gathered in
    // the free list, so that a single loop below deletes each of them once.
    auto drainQueue = [this](AtomicQueue& queue) {
        while (AtomicNode* node = queue.Dequeue())
        {
            m_FreeCommands.Push(static_cast<AsyncUploadCommand*>(node->data[0]));
            AtomicNode::Destroy(node);
        }
    };
    drainQueue(m_ReadQueue);
    drainQueue(m_UploadQueue);
    // A held-back command is in neither a queue nor a slot and would otherwise be missed.
    if (m_HeldBack != nullptr)
        m_FreeCommands.Push(m_HeldBack);
    for (ReadSlot& slot : m_Slots)
        if (!slot.free && slot.command != nullptr)
            m_FreeCommands.Push(slot.command);
    while (AtomicListNode* node = m_FreeNodes.Pop())
        AtomicNode::Destroy(static_cast<AtomicNode*>(node));
    while (AtomicListNode* node = m_FreeCommands.Pop())
        VEXRA_DELETE(static_cast<AsyncUploadCommand*>(node), MemLabel::GfxDevice);
    m_Ring.Free();
}

// The command comes back cleared but with its old sequence number, and belongs to the caller until
// it is queued.
AsyncUploadCommand* AsyncUploadManager::AcquireCommand()
{
    AtomicListNode* node = m_FreeCommands.Pop();
    AsyncUploadCommand* command = node != nullptr ? static_cast<AsyncUploadCommand*>(node) : NewCommand();
    ClearCommand(*command);
    return command;
}

// The command must be completely filled in by now: once it is in the queue, the uploading side may
// pick it up at any moment. The returned number is what a caller later passes to
// SyncAsyncResourceUpload.
uint32_t AsyncUploadManager::QueueCommand(AsyncUploadCommand* command)
{
    AtomicListNode* free = m_FreeNodes.Pop();
    AtomicNode* node = free != nullptr ? static_cast<AtomicNode*>(free) : AtomicNode::Create();
    node->SetData(0, command);
    // Read before the command is queued, since finishing it raises the number and the caller would
    // then wait for the wrong one.
    const uint32_t sequence = command->sequence.load(std::memory_order_relaxed);
    // Counted before it becomes visible in the queue. ResizeStaging takes equal counts of queued
    // and started commands as a sign of idleness, and would otherwise miss this one.
    m_CommandsQueued.fetch_add(1, std::memory_order_acq_rel);
    m_ReadQueue.Enqueue(node);
    return sequence;
}

void AsyncUploadManager::FinishCommand(AsyncUploadCommand& command)
{
    // Comes before ClearCommand, which sets the reserved size to 0. A command that got no staging
    // memory has nothing to release.
    if (command.stagingReserved != 0)
        m_Ring.Release(command.stagingReserved);
    ++m_CommandsFinished;
    ClearCommand(command);
    uint32_t next = command.sequence.load(std::memory_order_relaxed) + 1;
    // On overflow the number skips 0: after 4294967295 comes 1.
    if (next == 0)
        next = 1;
    // Raising the number is the signal that waiting callers look for. Once the command is pushed
    // after it, another user may acquire it, so it must not be touched any more.
    command.sequence.store(next, std::memory_order_release);
    m_FreeCommands.Push(&command);
}

// Goes through the slots in the order their reads were started and stops at the first that is not
// ready, even if later ones are. One call visits each slot at most once.
void AsyncUploadManager::HandleFinishedReads()
{
    for (int visited = 0; visited < kReadSlots; ++visited)
    {
        ReadSlot& slot = m_Slots[m_CompletionIndex];
        if (slot.free)
            return;
        // The acquire load makes the bytes written by the reader visible before the finished
        // status is acted upon.
        const int32_t status = __atomic_load_n(&slot.read.status, __ATOMIC_ACQUIRE);
        if (status == kAsyncReadInProgress)
            return;
        AsyncUploadCommand* command = slot.command;
        if (status == kAsyncReadComplete)
        {
            // The conversion runs as a job (inline when the job queue has no workers); the slots
            // complete in order, so this one holds the later ones until its fence is done.
            if ((command->flags & kConvert) != 0)
            {
                // A later call can find the same slot still converting; the flag keeps the job
                // from being scheduled twice.
                if (!command->conversionScheduled)
                {
                    command->conversionScheduled = true;
                    ScheduleJob(command->conversionFence, &ConvertStreamedImagesJob, command);
                }
                if (!IsJobFenceDone(command->conversionFence))
                    return;
                WaitForJobFence(command->conversionFence);
                command->conversionFence.Clear();
            }
            // From here the command is tracked by the upload queue alone. Its slot becomes free
            // for another read while its staging memory stays reserved until the upload.
            AtomicListNode* free = m_FreeNodes.Pop();
            AtomicNode* node = free != nullptr ? static_cast<AtomicNode*>(free) : AtomicNode::Create();
            node->SetData(0, command);
            m_UploadQueue.Enqueue(node);
        }
        else
        {
            // A failed read skips the upload but still finishes the command, so a caller waiting
            // on its sequence number is released.
            PrintConsole("async texture load: failed to load %s from %s\n", command->name.c_str(),
                         command->path.c_str());
            FinishCommand(*command);
        }
        // Returns the slot to its idle state, including the status value it had after
        // construction, and drops its reference to the path.
        slot.read.path = core::string();
        slot.read.buffer = nullptr;
        slot.read.size = slot.read.offset = 0;
        slot.read.userData = nullptr;
        slot.read.status = 3;
        slot.command = nullptr;
        slot.free = true;
        m_CompletionIndex = (m_CompletionIndex + 1) % kReadSlots;
    }
}

// Unpacks the sampler settings and sizes from the command's flags and uploads by dimension. Only
// an unknown dimension returns false. A kind of texture the device lacks is skipped and counts as
// success, so its command finishes normally.
bool AsyncUploadManager::UploadCommand(GfxDevice& device, AsyncUploadCommand& command)
{
    const uint32_t flags = command.flags;
    GLTextureSettings settings;
    settings.m_FilterMode = static_cast<int32_t>(Unpack(flags, kFilterShift, kFilterBits));
    settings.m_Aniso = static_cast<int32_t>(Unpack(flags, kAnisoShift, kAnisoBits));
    settings.m_WrapMode = static_cast<int32_t>(Unpack(flags, kWrapShift, kWrapBits));
    settings.m_MipBias = command.mipBias;
    const int32_t dimension = static_cast<int32_t>(Unpack(flags, kDimensionShift, kDimensionBits));
    const int32_t mipCount = std::max<int32_t>(static_cast<int32_t>(Unpack(flags, kMipCountShift, kMipCountBits)), 1);
    const int32_t colorSpace = static_cast<int32_t>(Unpack(flags, kColorSpaceShift, kColorSpaceBits));
    const bool hasMips = (flags & kHasMipChain) != 0;
    // Volume textures always upload linear.
    const uint32_t uploadFlags = UploadFlagsForColorSpace(command.uploadFlags, colorSpace);
    const uint8_t* data = command.staging;
    const GraphicsCaps& caps = GetGraphicsCaps();
    switch (dimension)
    {
        case kTexDim2D:
        {
            // Whatever the id held before is deleted first; the id itself is reused for the new
            // data.
            device.DeleteTexture(command.textureID);
            if ((flags & kConvert) != 0)
            {
                // Usage 6 has only the padded image A. Otherwise the main texture gets the scaled
                // image B, and A goes to the second texture if an unscaled copy is wanted.
                const bool padOnly = Unpack(flags, kUsageShift, kUsageBits) == 6;
                UploadConvertedImage(padOnly ? command.convertedA : command.convertedB, command, command.textureID,
                                     settings, colorSpace);
                if (!padOnly && (flags & kUnscaledCopy) != 0)
                {
                    device.DeleteTexture(command.secondTextureID);
                    UploadConvertedImage(command.convertedA, command, command.secondTextureID, settings, colorSpace);
                }
                return true;
            }
            const bool npot = !IsPowerOfTwo(command.width) || !IsPowerOfTwo(command.height);
            // Without conversion both textures are made from the same bytes. An id of 0 stands for
            // no second texture and is skipped.
            for (TextureID id : {command.textureID, (flags & kUnscaledCopy) != 0 ? command.secondTextureID : 0})
            {
                if (id == 0)
                    continue;
                UploadTexture2DData(id, data, static_cast<size_t>(command.totalDataSize), command.width,
                                    command.height, mipCount, command.format, uploadFlags,
                                    Texture::GetMasterTextureLimit());
                ApplyTextureSettings(settings, id, dimension, hasMips, colorSpace, 2, npot);
            }
            return true;
        }
        case kTexDimCube:
            device.DeleteTexture(command.textureID);
            device.UploadTextureCube(command.textureID, data, static_cast<size_t>(command.BytesToRead()), command.format,
                                     command.width, mipCount, uploadFlags);
            ApplyTextureSettings(settings, command.textureID, dimension, hasMips, colorSpace, 2, false);
            return true;
        case kTexDim3D:
            if (caps.gles.has3DTextures)
            {
                device.DeleteTexture(command.textureID);
                device.UploadTexture3D(command.textureID, data, static_cast<size_t>(command.BytesToRead()),
                                       command.format, command.width, command.height, command.elementCount, mipCount,
                                       command.uploadFlags);
                ApplyTextureSettings(settings, command.textureID, dimension, hasMips, colorSpace, 2, false);
            }
            return true;
        case kTexDim2DArray:
            if (caps.gles.has2DArrayTextures)
            {
                device.DeleteTexture(command.textureID);
                device.UploadTexture2DArray(command.textureID, data, static_cast<size_t>(command.BytesToRead()),
                                            command.format, command.width, command.height, command.elementCount,
                                            mipCount, uploadFlags);
                ApplyTextureSettings(settings, command.textureID, dimension, hasMips, colorSpace, 2, false);
            }
            return true;
        case kTexDimCubeArray:
            if (caps.hasCubeArrayTextures)
            {
                device.DeleteTexture(command.textureID);
                device.UploadTextureCubeArray(command.textureID, data, static_cast<size_t>(command.BytesToRead()),
                                              command.format, command.width, command.cubemapCount, mipCount,
                                              uploadFlags);
                ApplyTextureSettings(settings, command.textureID, dimension, hasMips, colorSpace, 2, false);
            }
            return true;
        default:
            return false;
    }
}

// Acts only when every started read has been finished, since replacing the ring would pull the
// memory from under the others.
void AsyncUploadManager::ResizeStaging(int32_t stagingSizeMB)
{
    if (m_ReadsStarted != m_CommandsFinished)
        return;
    uint64_t expected = m_ReadsStarted;
    // Equal counts mean that nothing is waiting either, so the ring is given back and counting
    // starts over. The exchange is atomic because a command may be queued at this very moment;
    // then it fails and the ring is kept or created.
    if (m_CommandsQueued.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
    {
        m_Ring.Free();
        m_LargestRequest = 0;
        m_ReadsStarted = m_CommandsFinished = 0;
        return;
    }
    // The configured size counts as at least 1 MB, and a larger single request wins. With 4 MB
    // configured and a request of 5000000 bytes, the ring becomes 8388608 bytes.
    const uint64_t required =
        std::max(static_cast<uint64_t>(std::max(stagingSizeMB, 1)) << 20, m_LargestRequest);
    if (required > m_Ring.GetCapacity())
    {
        m_Ring.Create(NextPowerOfTwo(required));
        m_PeakCapacity = std::max(m_PeakCapacity, m_Ring.GetCapacity());
    }
}

// Starts reads until the queue is empty, the next slot is taken or the ring is full. Without a
// ring it does nothing; ResizeStaging has to create one first.
void AsyncUploadManager::StartReads()
{
    if (!m_Ring.Exists())
        return;
    for (;;)
    {
        // A command held back by an earlier call goes first, so commands are read in the order
        // they were queued.
        AsyncUploadCommand* command = m_HeldBack;
        AtomicNode* node = nullptr;
        if (command == nullptr)
        {
            node = m_ReadQueue.Dequeue();
            if (node == nullptr)
                return;
            command = static_cast<AsyncUploadCommand*>(node->GetData(0));
            m_FreeNodes.Push(node);
        }
        m_HeldBack = nullptr;
        ReadSlot& slot = m_Slots[m_ReadIndex];
        // Slots are used in turn, so if the next one is busy, all are. The command waits outside
        // the queue, whose entries can only be added at the back.
        if (!slot.free)
        {
            m_HeldBack = command;
            return;
        }
        const uint64_t bytes = command->BytesToRead();
        // The request covers the read bytes plus room for converted images, rounded up to a
        // multiple of 4 so that the next piece starts aligned: 10 becomes 12.
        const uint64_t request = (command->StagingBytes() + 3) & ~uint64_t(3);
        // A request that the ring can hold only when empty, or not at all, is remembered. Once all
        // started reads are finished, ResizeStaging uses it to grow the ring; until then the
        // command stays held back.
        if (request >= m_Ring.GetCapacity())
            m_LargestRequest = std::max(m_LargestRequest, request);
        uint8_t* staging = m_Ring.Allocate(request);
        if (staging == nullptr)
        {
            m_HeldBack = command;
            return;
        }
        command->staging = staging;
        command->stagingReserved = request;
        if ((command->flags & kConvert) != 0)
        {
            // The staging memory is laid out as the file's bytes, then B, then A.
            // ConvertStreamedImages relies on this order.
            command->convertedB.data = staging + bytes;
            command->convertedA.data = command->convertedB.data + command->convertedB.Bytes();
        }
        slot.free = false;
        slot.command = command;
        slot.read.path = command->path;
        slot.read.offset = command->fileOffset;
        slot.read.size = bytes;
        slot.read.buffer = staging;
        slot.read.userData = command;
        slot.read.cancelled = false;
        ++m_ReadsStarted;
        m_ReadIndex = (m_ReadIndex + 1) % kReadSlots;
        // Comes last, because the reader may begin and even complete the read as soon as it has
        // the request.
        GetAsyncReadManager()->Request(&slot.read);
    }
}

// One slice of work: collect finished reads, upload until the time is used up, then start new
// reads. The time is checked before each upload, so a single large texture can overrun it. With a
// slice of 0 nothing is uploaded, but reads still move on.
void AsyncUploadManager::AsyncResourceUpload(GfxDevice& device, int32_t timeSliceMs, int32_t stagingSizeMB,
                                             TextureID stopAfter)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const auto budget = std::chrono::microseconds(static_cast<int64_t>(std::max(timeSliceMs, 0)) * 1000);
    HandleFinishedReads();
    while (Clock::now() - start < budget)
    {
        AtomicNode* node = m_UploadQueue.Dequeue();
        if (node == nullptr)
            break;
        AsyncUploadCommand* command = static_cast<AsyncUploadCommand*>(node->GetData(0));
        m_FreeNodes.Push(node);
        // A failed upload is reported and the command is finished all the same, so its memory and
        // sequence number do not get stuck.
        if (!UploadCommand(device, *command))
            ErrorString("AsyncResourceUpload failed.");
        else if (!command->name.empty())
            device.SetTextureName(command->textureID, command->name.c_str());
        // Has to be worked out before FinishCommand, which clears the texture id.
        const bool stop = stopAfter != 0 && command->textureID == stopAfter;
        FinishCommand(*command);
        if (stop)
            break;
    }
    // Runs after the uploads, which may just have emptied the ring, and before StartReads, which
    // needs the new one.
    ResizeStaging(stagingSizeMB);
    StartReads();
}

// Blocks until one particular command is finished, processing those ahead of it on the way. The
// sequence must be the one QueueCommand returned for this command: the loop ends only when that
// number has passed.
void AsyncUploadManager::SyncAsyncResourceUpload(GfxDevice& device, TextureID texture, AsyncUploadCommand* command,
                                                 uint32_t sequence, int32_t stagingSizeMB)
{
    while (!IsCommandDone(command, sequence))
    {
        AsyncResourceUpload(device, 2, stagingSizeMB, texture);
        // Sleeps on the oldest read instead of spinning. That read may belong to another command,
        // hence the loop.
        if (!IsCommandDone(command, sequence))
            WaitForCurrentRead();
    }
}

void AsyncUploadManager::WaitForCurrentRead()
{
    if (m_CommandsQueued.load(std::memory_order_acquire) == 0)
        return;
    ReadSlot& slot = m_Slots[m_CompletionIndex];
    if (slot.free)
        return;
    GetAsyncReadManager()->WaitForCompletion(&slot.read);
    // Only a job that is already scheduled can be waited for. A conversion that has not begun is
    // started by the next HandleFinishedReads, and the following wait covers it.
    if (slot.command != nullptr && slot.command->conversionScheduled)
        WaitForJobFence(slot.command->conversionFence);
}

// All values except the peak capacity return to 0 when ResizeStaging finds the manager idle, so
// they describe the current burst of work and not the whole run.
AsyncUploadManager::Counters AsyncUploadManager::GetCounters() const
{
    return {m_ReadsStarted, m_CommandsFinished, m_CommandsQueued.load(std::memory_order_acquire), m_Ring.GetCapacity(),
            m_LargestRequest, m_PeakCapacity};
}

// ---------------------------------------------------------------------------------------------

void CreateAsyncUploadManager()
{
    // A second call keeps the existing manager and its generation.
    if (gManager == nullptr)
    {
        gManager = VEXRA_NEW(AsyncUploadManager, MemLabel::GfxDevice)();
        ++gGeneration;
    }
}

void DestroyAsyncUploadManager()
{
    if (gManager != nullptr)
        VEXRA_DELETE(gManager, MemLabel::GfxDevice);
    gManager = nullptr;
}

AsyncUploadManager* GetAsyncUploadManager()
{
    return gManager;
}

// 0 means that there is no manager; the first one created has generation 1.
uint32_t GetAsyncUploadManagerGeneration()
{
    return gManager != nullptr ? gGeneration : 0;
}

void RegisterAsyncUploadInitCleanup()
{
    RegisterInitCleanupCallbacks([](void*) { CreateAsyncUploadManager(); }, [](void*) { DestroyAsyncUploadManager(); }, 0);
}

// The hooks look up the manager on each call instead of capturing it, so they stay valid when it
// is destroyed or created again. Without a manager, even the waiting hook returns at once.
void SetAsyncUploadDeviceHooks(GfxDeviceHooks& hooks)
{
    hooks.asyncResourceUpload = [](GfxDevice& device, int32_t timeSliceMs, int32_t stagingSizeMB, TextureID stopAfter) {
        if (gManager != nullptr)
            gManager->AsyncResourceUpload(device, timeSliceMs, stagingSizeMB, stopAfter);
    };
    hooks.syncAsyncResourceUpload = [](GfxDevice& device, TextureID texture, AsyncUploadCommand* command,
                                       uint32_t sequence, int32_t stagingSizeMB) {
        if (gManager != nullptr)
            gManager->SyncAsyncResourceUpload(device, texture, command, sequence, stagingSizeMB);
    };
}

// Goes through the device instead of calling the manager directly. The final 0 means that no
// texture ends the slice early.
void UpdateAsyncUploads()
{
    if (gManager != nullptr && IsGfxDevice())
        GetGfxDevice().AsyncResourceUpload(GetAsyncUploadTimeSlice(), GetAsyncUploadBufferSize(), 0);
}
