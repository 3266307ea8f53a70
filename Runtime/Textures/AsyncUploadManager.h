#pragma once
// Asynchronous upload of streamed textures: a texture whose pixels lie in a resource file region
// ("m_StreamData") is not uploaded where it was loaded. Its wake describes the work in an
// AsyncUploadCommand and queues it; once a frame, on the thread that owns the device, the manager
// reads queued commands' bytes through the asynchronous file reader into a staging ring and
// creates the device textures within the frame's time slice. Loading never waits on it; code
// that needs a texture at once forces its upload (SyncAsyncResourceUpload through the device).
//
//     AsyncUploadCommand* command = GetAsyncUploadManager()->AcquireCommand();
//     ... fill the command (Texture::QueueStreamedUpload does) ...
//     const uint32_t sequence = GetAsyncUploadManager()->QueueCommand(command);
//     ...
//     UpdateAsyncUploads();                                    // every frame
//     AsyncUploadManager::IsCommandDone(command, sequence);    // true once uploaded or failed
//
// A read that fails (a missing or short resource file) prints "async texture load: failed to load
// <texture> from <path>" to the console and finishes the command without a device texture, so no
// waiter hangs. At most 32 reads are in flight; the staging ring is sized by the quality
// setting's buffer size (or the largest single texture, to the next power of two) and freed when
// nothing is in flight. Every staging position, counter and size product is 64-bit. A 2D texture
// whose size the device cannot take (no non-power-of-two support) reserves staging for its scaled
// and padded images too; they are made from the read bytes by the direct upload's own scaling
// in a job on the job queue, scheduled when the read completes (run at once when there is no
// queue); the step moves the command on once the job's fence is done.
//
// Threads: commands are acquired, filled and queued on any thread; the step runs on the device's
// thread only (the main thread here, since the device is not threaded). The producer and the step
// meet only in the lock-free queues, the atomic queued counter and a command's sequence word; a
// conversion job owns its command until its fence is done.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/AtomicContainers.h"
#include "Runtime/Core/Threads/JobTypes.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class Texture;
struct GfxDeviceHooks;

// Packed flags of a command: bits 0-7 mip count, 8-13 anisotropy, 14-17 dimension, 18-21 usage
// mode, 22-24 filter, 25-26 wrap, 27-28 colour space, bit 29 converted before upload, bit 30 an
// unscaled copy goes to the second id, bit 31 the texture has a mip chain.
namespace AsyncUploadFlags
{
inline constexpr uint32_t Pack(uint32_t value, int shift, int bits) { return (value & ((1u << bits) - 1)) << shift; }
inline constexpr uint32_t Unpack(uint32_t flags, int shift, int bits) { return (flags >> shift) & ((1u << bits) - 1); }
inline constexpr int kMipCountShift = 0, kMipCountBits = 8;
inline constexpr int kAnisoShift = 8, kAnisoBits = 6;
inline constexpr int kDimensionShift = 14, kDimensionBits = 4;
inline constexpr int kUsageShift = 18, kUsageBits = 4;
inline constexpr int kFilterShift = 22, kFilterBits = 3;
inline constexpr int kWrapShift = 25, kWrapBits = 2;
inline constexpr int kColorSpaceShift = 27, kColorSpaceBits = 2;
inline constexpr uint32_t kConvert = 1u << 29;
inline constexpr uint32_t kUnscaledCopy = 1u << 30;
inline constexpr uint32_t kHasMipChain = 1u << 31;
}  // namespace AsyncUploadFlags

// An image made from the read bytes before upload, in the staging memory behind them.
struct AsyncUploadImage
{
    uint8_t* data = nullptr;
    uint64_t imageStride = 0;   // bytes of one image with its levels
    int32_t width = 0, height = 0, imageCount = 0, format = 0, mipCount = 0;

    uint64_t Bytes() const { return imageStride * static_cast<uint64_t>(imageCount > 0 ? imageCount : 0); }
};

struct AsyncUploadCommand : AtomicListNode
{
    TextureID textureID = 0;
    TextureID secondTextureID = 0;
    uint64_t totalDataSize = 0;   // bytes of one image with its mip chain
    uint64_t imageSize = 0;
    uint64_t faceSize = 0;
    int32_t imageCount = 1;       // images of totalDataSize bytes (a volume is one)
    int32_t cubemapCount = 0;
    int32_t width = 0, height = 0, elementCount = 0, dataWidth = 0, dataHeight = 0;   // elements: slices or depth
    uint32_t uploadFlags = 0;
    float mipBias = 0.0f;
    int32_t format = 0;
    uint32_t flags = 0;            // AsyncUploadFlags
    uint8_t* staging = nullptr;    // into the staging ring while the command is in flight
    Texture* texture = nullptr;
    uint64_t fileOffset = 0;
    std::atomic<uint32_t> sequence{1};   // advances on every finish; never 0
    uint64_t stagingReserved = 0;
    int32_t mipLevelsToSkip = 0;
    core::string path;   // resolved
    core::string name;
    // With kConvert: B the scaled image uploaded to the texture id, A the padded one uploaded to
    // the second id (or, for usage mode 6, the only one, to the texture id).
    AsyncUploadImage convertedA, convertedB;
    // The conversion job of a read command (kConvert): scheduled once when its read completes;
    // the job owns the command until the fence reports completion.
    JobFence conversionFence;
    bool conversionScheduled = false;

    // The bytes the read must deliver: the image data of every image (64-bit).
    uint64_t BytesToRead() const { return totalDataSize * static_cast<uint64_t>(imageCount > 0 ? imageCount : 0); }
    // The staging the command needs: the read bytes, then the converted images B and A.
    uint64_t StagingBytes() const
    {
        return BytesToRead() + ((flags & AsyncUploadFlags::kConvert) != 0 ? convertedB.Bytes() + convertedA.Bytes() : 0);
    }
};

// The staging ring: allocations are released in the order they were made.
class AsyncUploadStagingRing
{
public:
    // A power of two; 16-byte aligned storage (tests may pass their own buffer).
    void Create(uint64_t capacity, uint8_t* buffer = nullptr);
    void Free();
    bool Exists() const { return m_Buffer != nullptr; }
    uint64_t GetCapacity() const { return m_Capacity; }
    // Null when n bytes do not fit.
    uint8_t* Allocate(uint64_t n);
    void Release(uint64_t n);
    uint64_t GetReadPosition() const { return m_Read.load(std::memory_order_relaxed); }
    uint64_t GetWritePosition() const { return m_Write.load(std::memory_order_relaxed); }
    bool IsWrapped() const { return m_Wrapped.load(std::memory_order_relaxed) != 0; }

private:
    uint8_t* m_Buffer = nullptr;
    bool m_Owned = false;
    uint64_t m_Capacity = 0;
    std::atomic<uint64_t> m_Read{0}, m_Write{0}, m_WrapEnd{0};
    std::atomic<uint32_t> m_Wrapped{0};
};

class AsyncUploadManager
{
public:
    static constexpr int kReadSlots = 32;

    AsyncUploadManager();
    ~AsyncUploadManager();
    AsyncUploadManager(const AsyncUploadManager&) = delete;
    AsyncUploadManager& operator=(const AsyncUploadManager&) = delete;

    // A free command (strings empty, pointers null), recycled or new.
    AsyncUploadCommand* AcquireCommand();
    // A command acquired but not queued goes back unused.
    void ReturnCommand(AsyncUploadCommand* command) { m_FreeCommands.Push(command); }
    // Queues a filled command for reading; the sequence to hand to IsCommandDone.
    uint32_t QueueCommand(AsyncUploadCommand* command);
    static bool IsCommandDone(const AsyncUploadCommand* command, uint32_t sequence)
    {
        return command == nullptr || command->sequence.load(std::memory_order_acquire) != sequence;
    }

    // One step: finished reads move on, queued uploads run until the time slice is spent (or after
    // the command of stopAfter, when not 0), the ring is resized or freed and new reads start.
    void AsyncResourceUpload(GfxDevice& device, int32_t timeSliceMs, int32_t stagingSizeMB, TextureID stopAfter);
    // Steps with a 2 ms slice until the command is done.
    void SyncAsyncResourceUpload(GfxDevice& device, TextureID texture, AsyncUploadCommand* command, uint32_t sequence,
                                 int32_t stagingSizeMB);
    // Blocks until the read at the completion index has finished (when commands are queued).
    void WaitForCurrentRead();

    struct Counters
    {
        uint64_t readsStarted, commandsFinished, commandsQueued, stagingCapacity, largestRequest, peakCapacity;
    };
    Counters GetCounters() const;

private:
    struct ReadSlot
    {
        AsyncReadCommand read;
        AsyncUploadCommand* command = nullptr;
        bool free = true;
    };
    void HandleFinishedReads();
    bool UploadCommand(GfxDevice& device, AsyncUploadCommand& command);
    void FinishCommand(AsyncUploadCommand& command);
    void ResizeStaging(int32_t stagingSizeMB);
    void StartReads();

    AtomicQueue m_ReadQueue;
    AtomicQueue m_UploadQueue;
    AtomicStack m_FreeNodes;
    AtomicStack m_FreeCommands;
    AsyncUploadCommand* m_HeldBack = nullptr;
    ReadSlot m_Slots[kReadSlots];
    int32_t m_ReadIndex = 0;
    int32_t m_CompletionIndex = 0;
    AsyncUploadStagingRing m_Ring;
    uint64_t m_ReadsStarted = 0;
    uint64_t m_CommandsFinished = 0;
    std::atomic<uint64_t> m_CommandsQueued{0};
    uint64_t m_LargestRequest = 0;
    uint64_t m_PeakCapacity = 0;
    AsyncReadManager* m_OwnReader = nullptr;
};

// The process's manager (created at start-up, destroyed at clean-up); null outside.
void CreateAsyncUploadManager();
void DestroyAsyncUploadManager();
AsyncUploadManager* GetAsyncUploadManager();
// Changes with every manager made (0 while none exists): a command remembered from an earlier
// manager is gone with it.
uint32_t GetAsyncUploadManagerGeneration();
// Enters the manager's creation and destruction into the start-up and clean-up list.
void RegisterAsyncUploadInitCleanup();

// The device's two upload operations reach the manager through these hooks.
void SetAsyncUploadDeviceHooks(GfxDeviceHooks& hooks);

// Once a frame on the main thread: the device's upload step with the current quality level's
// time slice and buffer size (GetAsyncUploadTimeSlice, GetAsyncUploadBufferSize).
void UpdateAsyncUploads();
