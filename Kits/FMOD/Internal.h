#pragma once
// The kit's inner records. Public objects are these records seen through their interface class
// (each Impl derives from its class and adds the data), so a pointer converts with static_cast.
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "Kits/FMOD/FMOD.h"
#include "Kits/FMOD/SoundBank.h"

namespace fmodkit
{
void* Alloc(size_t size, FMOD_MEMORY_TYPE type);

// A value of a channel's mixing record: written on the caller's thread without the system lock
// and read by the mixer once a block. Each value is whole on its own; the mixer may see one
// frame's changes spread over two blocks, which is inaudible.
template <class T>
class MixValue
{
public:
    MixValue(T value = T()) : m_Value(value) {}
    MixValue& operator=(T value)
    {
        m_Value.store(value, std::memory_order_relaxed);
        return *this;
    }
    operator T() const { return m_Value.load(std::memory_order_relaxed); }
    T Get() const { return m_Value.load(std::memory_order_relaxed); }

private:
    std::atomic<T> m_Value;
};

// A level in millibels as a linear gain (-10000 and below is silence).
float MillibelsToGain(int millibels);
void Free(void* p, FMOD_MEMORY_TYPE type);

template <class T, class... Args>
T* New(Args&&... args)
{
    void* p = Alloc(sizeof(T), FMOD_MEMORY_NORMAL);
    if (p == nullptr)
        return nullptr;
    return new (p) T(static_cast<Args&&>(args)...);
}
template <class T>
void Delete(T* p)
{
    if (p == nullptr)
        return;
    p->~T();
    Free(p, FMOD_MEMORY_NORMAL);
}

// Standard containers of the kit draw on the kit's allocator.
template <class T, FMOD_MEMORY_TYPE Type = FMOD_MEMORY_NORMAL>
struct Allocator
{
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U, Type>&) {}
    T* allocate(size_t n)
    {
        void* p = Alloc(n * sizeof(T), Type);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { Free(p, Type); }
    template <class U>
    struct rebind { using other = Allocator<U, Type>; };
    bool operator==(const Allocator&) const { return true; }
    bool operator!=(const Allocator&) const { return false; }
};
template <class T, FMOD_MEMORY_TYPE Type = FMOD_MEMORY_NORMAL>
using Vector = std::vector<T, Allocator<T, Type>>;

// The file callbacks the system uses (the C library's when none are set).
struct FileFunctions
{
    FMOD_FILE_OPENCALLBACK open = nullptr;
    FMOD_FILE_CLOSECALLBACK close = nullptr;
    FMOD_FILE_READCALLBACK read = nullptr;
    FMOD_FILE_SEEKCALLBACK seek = nullptr;
};

// A byte range of a file or of memory, read through the file callbacks; positions are relative to
// the range's start and reads never go past its end.
class ByteSource
{
public:
    ~ByteSource();
    static FMOD_RESULT OpenFile(const FileFunctions& files, const char* path, uint64_t offset, uint64_t length,
                                ByteSource** out);
    // copy: the source reads its own copy of the bytes (else the caller's, which must outlive it).
    static FMOD_RESULT OpenMemory(const void* data, uint64_t size, bool copy, ByteSource** out);
    // A second source over a sub-range of this one: its own file handle, or a share of this one's
    // copied bytes, which stay until the last source over them is deleted.
    FMOD_RESULT OpenRange(uint64_t offset, uint64_t length, ByteSource** out) const;

    uint64_t Size() const { return m_Size; }
    // Reads up to `size` bytes at `position`; answers the bytes read (0 at the end or on failure).
    size_t ReadAt(uint64_t position, void* buffer, size_t size);
    // Reads exactly `size` bytes at `position`.
    bool ReadExact(uint64_t position, void* buffer, size_t size) { return ReadAt(position, buffer, size) == size; }

    ByteSource() = default;

private:
    // Copied bytes with the count of the sources reading them (any thread may delete the last).
    struct SharedBytes
    {
        std::atomic<uint32_t> references{1};
        uint8_t* bytes = nullptr;
    };

    FileFunctions m_Files;
    char* m_Path = nullptr;
    void* m_Handle = nullptr;
    void* m_FileUser = nullptr;
    FILE* m_Stdio = nullptr;
    const uint8_t* m_Memory = nullptr;
    SharedBytes* m_Shared = nullptr;
    uint64_t m_Base = 0;
    uint64_t m_Size = 0;
    uint64_t m_FilePosition = UINT64_MAX;
};

// Decodes one stream of audio to interleaved floats.
class Decoder
{
public:
    virtual ~Decoder() = default;
    // Up to `frames` frames into `out` (channels() floats each); 0 at the end. A decoding error
    // sets failed().
    virtual size_t Read(float* out, size_t frames) = 0;
    virtual bool Seek(uint64_t frame) = 0;

    int channels = 0;
    int rate = 0;
    uint64_t frames = 0;  // as the header tells; the decoded count may differ for damaged data
    FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_PCM16;
    int bits = 16;
    bool failed = false;
};

// Opens a decoder on the source (which it then owns): type 0 probes libsndfile's formats, then
// tracker modules. Answers FMOD_ERR_FORMAT for data it cannot read.
FMOD_RESULT OpenDecoder(ByteSource* source, FMOD_SOUND_TYPE type, const FMOD_CREATESOUNDEXINFO* info,
                        FMOD_MODE mode, Decoder** out);
// A decoder over the read and position callbacks of a sound opened with FMOD_OPENUSER (`info`
// checked by the caller): `info.length` bytes of floats, `info.numchannels` a frame, read through
// the callbacks with `sound` as their first argument.
FMOD_RESULT OpenUserDecoder(FMOD::Sound* sound, const FMOD_CREATESOUNDEXINFO& info, Decoder** out);
}  // namespace fmodkit

namespace FMOD
{
struct StreamRing;

struct Sound::Impl : Sound
{
    System::Impl* system = nullptr;
    Impl* parent = nullptr;
    fmodkit::Vector<Impl*> subsounds;
    FMOD_MODE mode = 0;
    void* userData = nullptr;
    std::atomic<int> openState{FMOD_OPENSTATE_LOADING};
    FMOD_RESULT openResult = FMOD_OK;
    FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_PCM16;
    int bits = 16;
    int channels = 0;
    int rate = 0;
    uint64_t frames = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;  // last frame of the loop
    bool stream = false;
    bool isBank = false;
    float* pcm = nullptr;  // decoded sample data (memory type FMOD_MEMORY_SAMPLEDATA)
    // Streams: the decoder (used by the stream thread only once open) and the ring it fills.
    fmodkit::Decoder* decoder = nullptr;
    StreamRing* ring = nullptr;
    // Open arguments kept for the file thread.
    fmodkit::ByteSource* source = nullptr;
    FMOD_CREATESOUNDEXINFO info{};
    FMOD_SOUND_TYPE wantedType = FMOD_SOUND_TYPE_UNKNOWN;
    Channel::Impl* streamChannel = nullptr;  // the channel playing this stream

    FMOD_RESULT Open();  // decodes or prepares the stream; sets openState
    void FreeData();
};

// The most frames the stream thread decodes into a ring at a time.
constexpr size_t kStreamChunkFrames = 4096;

// The frames a stream has decoded ahead of its channel.
struct StreamRing
{
    std::mutex lock;
    fmodkit::Vector<float, FMOD_MEMORY_STREAM_DECODE> data;
    size_t capacity = 0;  // frames
    size_t readPos = 0, count = 0;
    int channels = 0;
    uint64_t generation = 0;   // bumped by every seek request
    bool seekPending = false;
    uint64_t seekFrame = 0;
    bool eof = false;
    bool loop = false;
    bool active = false;       // a channel plays it
    bool decodeFailed = false;
};

struct DSPConnection::Impl : DSPConnection
{
    DSP::Impl* input = nullptr;
    DSP::Impl* output = nullptr;
    float mix = 1.0f;
};

struct Channel::Impl : Channel
{
    // First, what the update's passes over all channels read (the 3D values, the voice choice, the
    // end check): two or three cache lines a channel rather than one for every few fields.
    bool inUse = false;       // between play and the end callback's return
    bool ending = false;      // inside its end callback
    bool reportedVirtual = false;
    // The mixing record: what the mixer reads of the channel each block. The parameter setters
    // write it without the system lock, so that a frame's updates never wait for a block in
    // progress (a slow custom unit included). `paused`, `mixing` and `endedByMixer` the mixer
    // also writes (a pause delay, the end of the sound).
    fmodkit::MixValue<bool> mute = false, paused = false, isVirtual = false;
    fmodkit::MixValue<bool> mixing = false;  // the mixer plays it (cleared when it ends or is stopped)
    fmodkit::MixValue<bool> endedByMixer = false;
    int index = 0;
    FMOD_MODE mode = 0;
    int priority = 128;
    ChannelGroup::Impl* group = nullptr;
    // The product of the volumes and audibility factors of `group` and the groups above it, as
    // update's voice choice last worked it out, valid while the system's group serial and the
    // group are those it was worked out under.
    const ChannelGroup::Impl* factorGroup = nullptr;
    uint32_t factorSerial = 0;
    float groupFactor = 1.0f;
    void* userData = nullptr;
    fmodkit::MixValue<float> volume = 1.0f, panLevel = 1.0f;
    // Written by update, read by the mixer.
    fmodkit::MixValue<float> gain3D = 1.0f, pan3D = 0.0f, doppler = 1.0f;
    FMOD_VECTOR pos{}, vel{};
    float minDistance = 1.0f, maxDistance = 10000.0f;
    float coneInside = 360.0f, coneOutside = 360.0f, coneOutsideVolume = 1.0f;
    float spread = 0.0f, dopplerLevel = 1.0f;
    FMOD_VECTOR coneOrientation{0, 0, 1};

    System::Impl* system = nullptr;
    Sound::Impl* sound = nullptr;
    DSP::Impl* playDsp = nullptr;
    DSP::Impl* unit = nullptr;
    FMOD_CHANNEL_CALLBACK callback = nullptr;
    fmodkit::MixValue<float> frequency = 0.0f, pan = 0.0f;
    fmodkit::MixValue<float> directGain = 1.0f;  // the reverb properties' direct level
    uint64_t delay[FMOD_DELAYTYPE_MAX] = {};
    bool delaySet[FMOD_DELAYTYPE_MAX] = {};
    double position = 0.0;          // frames into the sound
    uint64_t streamConsumed = 0;    // frames taken from a stream's ring since its last seek
    float prevFrame[8] = {}, nextFrame[8] = {};
    bool streamPrimed = false;
    double streamFrac = 0.0;
    FMOD_REVERB_CHANNELPROPERTIES reverb{0, 0, 0, nullptr};
};

struct ChannelGroup::Impl : ChannelGroup
{
    System::Impl* system = nullptr;
    char name[64] = {};
    DSP::Impl* unit = nullptr;  // the group's own unit: sums its inputs and applies the volume
    ChannelGroup::Impl* parent = nullptr;
    fmodkit::Vector<ChannelGroup::Impl*> children;
    float volume = 1.0f;
    float audibilityFactor = 1.0f;
    bool master = false;

    DSP::Impl* Top() const;  // the highest unit of the group's chain
};

struct DSP::Impl : DSP
{
    enum Kind { kCustom, kBuiltin, kGroup, kChannel, kRoot };
    System::Impl* system = nullptr;
    Kind kind = kCustom;
    FMOD_DSP_TYPE builtin = FMOD_DSP_TYPE_UNKNOWN;
    char name[32] = {};
    FMOD_DSP_DESCRIPTION desc{};
    FMOD_DSP_STATE state{};
    void* userData = nullptr;
    bool bypass = false, active = true;
    fmodkit::Vector<DSPConnection::Impl*> inputs, outputs;
    ChannelGroup::Impl* group = nullptr;
    Channel::Impl* channel = nullptr;
    ChannelGroup::Impl* chainOf = nullptr;  // the group whose chain holds this unit (added with addDSP)
    // Mixer state.
    fmodkit::Vector<float, FMOD_MEMORY_DSP_OUTPUTBUFFER> buffer, scratch;
    uint64_t mixedTick = UINT64_MAX;
    bool visiting = false;
    float params[4] = {};
    double phase = 0.0;
    float filterState[8] = {};
    fmodkit::Vector<float, FMOD_MEMORY_DSP_OUTPUTBUFFER> delayLine;
    size_t delayPos = 0;
};

struct System::Impl
{
    System* self = nullptr;
    std::recursive_mutex lock;
    fmodkit::FileFunctions files;
    FMOD_SYSTEM_CALLBACK systemCallback = nullptr;
    FMOD_3D_ROLLOFFCALLBACK rolloffCallback = nullptr;
    bool initialised = false;
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
    FMOD_OUTPUTTYPE activeOutput = FMOD_OUTPUTTYPE_NOSOUND;
    FMOD_WAVWRITER_DEVICE device;
    int driver = 0;
    FMOD_SPEAKERMODE speakerMode = FMOD_SPEAKERMODE_STEREO;
    unsigned int dspBufferLength = 1024;
    int dspNumBuffers = 4;
    int rate = 48000;
    bool rateSet = false;
    FMOD_SOUND_FORMAT softwareFormat = FMOD_SOUND_FORMAT_PCMFLOAT;
    int numOutputChannels = 0;
    int maxInputChannels = 6;
    FMOD_DSP_RESAMPLER resampler = FMOD_DSP_RESAMPLER_LINEAR;
    int softwareChannels = 64;
    unsigned int streamBufferSize = 16384;
    float dopplerScale = 1.0f, distanceFactor = 1.0f, rolloffScale = 1.0f;
    FMOD_VECTOR listenerPos{}, listenerVel{}, listenerForward{0, 0, 1}, listenerUp{0, 1, 0};
    int outChannels = 2;

    fmodkit::Vector<Channel::Impl*> channels;
    fmodkit::Vector<Sound::Impl*> streams;  // open stream sounds (the stream thread's work)
    fmodkit::Vector<Sound::Impl*> sounds;   // every sound, to release at close
    fmodkit::Vector<ChannelGroup::Impl*> groups;
    fmodkit::Vector<DSP::Impl*> dsps;
    ChannelGroup::Impl* master = nullptr;
    DSP::Impl* root = nullptr;

    std::atomic<uint64_t> clock{0};
    std::atomic<uint64_t> underruns{0};
    std::atomic<uint64_t> starvations{0};
    std::atomic<uint64_t> framesWritten{0};
    std::atomic<bool> deviceListChanged{false};
    // Set by the mixer after it marked a channel as ended, so that update scans the channels only then.
    std::atomic<bool> endsPending{false};

    // Output.
    FILE* wav = nullptr;
    uint64_t wavDataBytes = 0;
    fmodkit::Vector<float, FMOD_MEMORY_DSP_OUTPUTBUFFER> mixBuffer;
    fmodkit::Vector<uint8_t, FMOD_MEMORY_DSP_OUTPUTBUFFER> writeBuffer;

    // Threads: a real-time output's mixer from init, the others at their first work (the stream
    // thread under streamLock, the file thread under threadLock, a non-real-time mixer in update).
    std::thread mixer, streamer, filer;
    std::mutex threadLock;
    // The stream list and streamBusy. The stream thread decodes without it, so that a caller
    // whose streams are already far enough ahead need not wait for a decode in progress; a
    // stream's release waits while it is the one being filled (streamIdle).
    std::mutex streamLock;
    std::atomic<size_t> streamCount{0};  // the stream list's length, for update to read without the lock
    Sound::Impl* streamBusy = nullptr;
    std::condition_variable mixerWake, streamWake, streamFilled, streamIdle, fileWake;
    std::atomic<bool> quit{false};
    // The non-real-time outputs' handoff, without a lock: update raises blocksAsked by one and
    // sleeps until the mixer has raised blocksMixed to the same count; the mixer sleeps while
    // blocksAsked equals blocksMixed. Shutdown raises blocksAsked once more to wake the mixer.
    std::atomic<uint32_t> blocksAsked{0}, blocksMixed{0};
    fmodkit::Vector<Sound::Impl*> fileQueue;
    Sound::Impl* fileBusy = nullptr;
    std::condition_variable fileDone;

    bool RealTime() const { return activeOutput == FMOD_OUTPUTTYPE_WAVWRITER || activeOutput == FMOD_OUTPUTTYPE_NOSOUND; }
    bool Writes() const { return activeOutput == FMOD_OUTPUTTYPE_WAVWRITER || activeOutput == FMOD_OUTPUTTYPE_WAVWRITER_NRT; }

    void MixBlock();
    void MixerThread();
    void StreamThread();
    void FileThread();
    void StartStreamThread();  // under streamLock
    void StartFileThread();    // under threadLock
    bool FillStream(Sound::Impl* sound);
    // The caller's side of update: 3D values and the voice choice, written into the channels'
    // mixing records without the system lock; `changed` receives the channels that became
    // virtual or real.
    void UpdateMixingRecords(fmodkit::Vector<Channel::Impl*>& changed);
    void Update3D(Channel::Impl* ch, const FMOD_VECTOR& listenerRight);
    void ChooseVirtual(fmodkit::Vector<Channel::Impl*>& changed);
    // A playing channel in the voice choice, with what the choice compares in one number: the
    // priority (0-256), then the audibility (at least 0) from the loudest, then the channel index
    // (below 4096); a smaller order is the more important channel, and no two are equal.
    struct Audible
    {
        Channel::Impl* channel;
        uint64_t order;
        bool wasVirtual;
    };
    static uint64_t AudibleOrder(int priority, float audibility, int index);
    fmodkit::Vector<Audible> audible;  // UpdateVirtual's list, kept between updates
    // Changed with every group volume, audibility factor and parent (and group made or released):
    // the channels' cached group factors are worked out again after it moves. Caller's thread.
    uint32_t groupSerial = 1;
    // channels[0, channelsUsed) holds every channel started since init: update's passes stop
    // there. Never lowered; a start takes the lowest free channel, so it stays near the most
    // channels played at once. Caller's thread.
    size_t channelsUsed = 0;
    void OpenOutput();
    void CloseOutput();
    void WriteBlock(const float* data, unsigned int frames);
    void Shutdown();
    FMOD_RESULT CreateSoundImpl(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info, Sound** out);
    Channel::Impl* FreeChannel();
    void EndChannel(Channel::Impl* channel);  // delivers the end callback and frees the channel
    void DetachChannel(Channel::Impl* channel);
    void WaitUntilOpened(Sound::Impl* sound);
};

FMOD_RESULT DSPConnect(DSP::Impl* output, DSP::Impl* input, DSPConnection::Impl** connection);
void DSPDisconnect(DSPConnection::Impl* connection);
DSP::Impl* NewUnit(System::Impl* system, DSP::Impl::Kind kind, const char* name);
void FreeUnit(DSP::Impl* unit);
const float* ProcessUnit(DSP::Impl* unit, uint64_t tick, unsigned int frames);
}  // namespace FMOD
