// The system: set-up, the output (no sound or the WAV writer), the mixer, stream and file
// threads, sound creation, playback and the per-frame update.
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Kits/FMOD/Internal.h"

namespace FMOD
{
namespace
{
// Guards g_Device, which is copied whole in and out, so that a system reading it on one thread
// cannot get half of a description that another thread is setting.
std::mutex g_DeviceLock;
FMOD_WAVWRITER_DEVICE g_Device;

constexpr FMOD_GUID kWavWriterGuid = {0x76584157u, 0x5657, 0x5257, {'W', 'R', 'I', 'T', 'E', 'R', 0, 1}};

// The raw count matters only in raw mode, where 0 or less falls back to stereo. Modes not listed,
// stereo among them, give 2 channels.
int SpeakerChannels(FMOD_SPEAKERMODE mode, int raw)
{
    switch (mode)
    {
    case FMOD_SPEAKERMODE_RAW: return raw > 0 ? raw : 2;
    case FMOD_SPEAKERMODE_MONO: return 1;
    case FMOD_SPEAKERMODE_QUAD: return 4;
    case FMOD_SPEAKERMODE_SURROUND: return 5;
    case FMOD_SPEAKERMODE_5POINT1: return 6;
    case FMOD_SPEAKERMODE_7POINT1: return 8;
    default: return 2;
    }
}

// Linux takes at most 15 characters here; a longer name is refused and the thread keeps its old
// one.
void NameThread(const char* name) { pthread_setname_np(pthread_self(), name); }

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

FMOD_VECTOR Sub(const FMOD_VECTOR& a, const FMOD_VECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const FMOD_VECTOR& a, const FMOD_VECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
FMOD_VECTOR Cross(const FMOD_VECTOR& a, const FMOD_VECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const FMOD_VECTOR& a) { return std::sqrt(Dot(a, a)); }
}  // namespace

void SetWavWriterDevice(const FMOD_WAVWRITER_DEVICE& device)
{
    std::lock_guard<std::mutex> guard(g_DeviceLock);
    g_Device = device;
}

FMOD_WAVWRITER_DEVICE GetWavWriterDevice()
{
    std::lock_guard<std::mutex> guard(g_DeviceLock);
    return g_Device;
}

// Builds the object in two allocations, the public shell and its Impl. The caller's pointer is
// nulled first and set only at the end, so after a failure it never points to a half-made system.
FMOD_RESULT System_Create(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = nullptr;
    void* mem = fmodkit::Alloc(sizeof(System), FMOD_MEMORY_NORMAL);
    if (mem == nullptr)
        return FMOD_ERR_MEMORY;
    System* s = new (mem) System();
    s->m_Impl = fmodkit::New<System::Impl>();
    if (s->m_Impl == nullptr)
    {
        fmodkit::Free(mem, FMOD_MEMORY_NORMAL);
        return FMOD_ERR_MEMORY;
    }
    s->m_Impl->self = s;
    // A first copy of the device settings; init takes a fresh one, so a device set between the two
    // calls still counts.
    s->m_Impl->device = GetWavWriterDevice();
    *system = s;
    return FMOD_OK;
}

// Closes first, since Shutdown works on the Impl that is deleted next. The object then destroys
// and frees itself, so neither the caller nor this method may touch it after the Free.
FMOD_RESULT System::release()
{
    close();
    fmodkit::Delete(m_Impl);
    this->~System();
    fmodkit::Free(this, FMOD_MEMORY_NORMAL);
    return FMOD_OK;
}

// Does nothing on a system that is not running, so it may be called twice. The settings stay, and
// init may be called again afterwards.
FMOD_RESULT System::close()
{
    if (m_Impl->initialised)
        m_Impl->Shutdown();
    return FMOD_OK;
}

// Stops the threads, finishes the output file and only then frees the objects. The order matters:
// the threads hold plain pointers to sounds, units and channels, so none of these may go while a
// thread still runs.
void System::Impl::Shutdown()
{
    {
        // The flag is set under the lock that the file thread and the real-time mixer hold from
        // testing it until they sleep. Set without the lock, it could change just after the test,
        // and the wake-up below would be lost.
        std::lock_guard<std::mutex> guard(threadLock);
        quit = true;
    }
    {
        // Taken and dropped at once, for the same reason: the stream thread tests quit and goes to
        // sleep under streamLock. Once the lock has been free, that thread either sleeps and gets
        // the notify below, or will see quit at its next test.
        std::lock_guard<std::mutex> guard(streamLock);
    }
    mixerWake.notify_all();
    // A non-real-time mixer sleeps on this counter and not on a condition variable, and it wakes
    // only when the value has changed. It then finds quit set and leaves without mixing the extra
    // block; init puts the counters back to 0.
    blocksAsked.fetch_add(1, std::memory_order_release);
    blocksAsked.notify_all();
    streamWake.notify_all();
    fileWake.notify_all();
    // The file thread first: an open it finishes may start the stream thread.
    if (filer.joinable())
        filer.join();
    if (streamer.joinable())
        streamer.join();
    if (mixer.joinable())
        mixer.join();
    // The mixer is joined by now, so no block can follow once the header's sizes have been worked
    // out.
    CloseOutput();
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Sounds, groups and units the caller left behind go with the system; channels end silently.
    for (Channel::Impl* ch : channels)
    {
        FreeUnit(ch->unit);
        fmodkit::Delete(ch);
    }
    channels.clear();
    channelsUsed = 0;
    while (!sounds.empty())
    {
        Sound::Impl* s = sounds.back();
        sounds.pop_back();
        s->FreeData();
        fmodkit::Delete(s);
    }
    streams.clear();
    streamCount = 0;
    // The file thread leaves on quit without emptying its queue, so opens that never started may
    // still be listed here.
    fileQueue.clear();
    for (DSP::Impl* d : dsps)
    {
        // Only units made by createDSP carry a caller's description. Its release gets the state
        // while the unit still exists.
        if (d->kind == DSP::Impl::kCustom && d->desc.release != nullptr)
            d->desc.release(&d->state);
        FreeUnit(d);
    }
    dsps.clear();
    for (ChannelGroup::Impl* g : groups)
    {
        FreeUnit(g->unit);
        fmodkit::Delete(g);
    }
    groups.clear();
    master = nullptr;
    FreeUnit(root);
    root = nullptr;
    // With initialised and quit both cleared, a later init can build everything anew; a quit left
    // set would make its threads leave at once.
    initialised = false;
    quit = false;
    clock = 0;
}

// Settles the output, rate and channel count, then builds the mixing graph, opens the output and,
// for a real-time output, starts the mixer. The flags and the last argument are ignored. A system
// already running must be closed first.
FMOD_RESULT System::init(int maxchannels, FMOD_INITFLAGS, void*)
{
    Impl* s = m_Impl;
    if (s->initialised)
        return FMOD_ERR_INITIALIZED;
    // AudibleOrder keeps a channel's index in 12 bits; 4095 channels have indices 0 to 4094, which
    // fit.
    if (maxchannels <= 0 || maxchannels > 4095)
        return FMOD_ERR_INVALID_PARAM;
    s->device = GetWavWriterDevice();
    FMOD_OUTPUTTYPE out = s->output;
    // Autodetect is settled here and kept in activeOutput, while output keeps what the caller
    // asked for, so a later init chooses again.
    if (out == FMOD_OUTPUTTYPE_AUTODETECT)
        out = s->device.present ? FMOD_OUTPUTTYPE_WAVWRITER : FMOD_OUTPUTTYPE_NOSOUND;
    if ((out == FMOD_OUTPUTTYPE_WAVWRITER || out == FMOD_OUTPUTTYPE_WAVWRITER_NRT) && (!s->device.present || s->device.failInit))
        return FMOD_ERR_OUTPUT_INIT;
    if (out == FMOD_OUTPUTTYPE_UNKNOWN)
        return FMOD_ERR_OUTPUT_INIT;
    s->activeOutput = out;
    // A rate from setSoftwareFormat wins. Otherwise each init picks it anew: the device's own rate
    // when the output writes, 48000 when it does not.
    if (!s->rateSet)
        s->rate = s->Writes() ? s->device.nativeRate : 48000;
    s->outChannels = SpeakerChannels(s->speakerMode, s->numOutputChannels);
    if (s->dspBufferLength > 16384)
        return FMOD_ERR_INVALID_PARAM;

    std::lock_guard<std::recursive_mutex> guard(s->lock);
    // The graph is pulled from the root: the master group's unit feeds the root, and channels and
    // groups feed the master. DSPConnect takes the receiving unit first.
    s->root = NewUnit(s, DSP::Impl::kRoot, "FMOD SoundCard Unit");
    ChannelGroup::Impl* m = fmodkit::New<ChannelGroup::Impl>();
    if (s->root == nullptr || m == nullptr)
        return FMOD_ERR_MEMORY;
    m->system = s;
    std::strcpy(m->name, "FMOD master group");
    m->master = true;
    m->unit = NewUnit(s, DSP::Impl::kGroup, "ChannelGroup");
    m->unit->group = m;
    s->groups.push_back(m);
    s->master = m;
    ++s->groupSerial;
    DSPConnect(s->root, m->unit, nullptr);
    // All channels are made here, so starting a sound later only picks one and allocates no
    // channel.
    s->channels.reserve(size_t(maxchannels));
    for (int i = 0; i < maxchannels; ++i)
    {
        Channel::Impl* ch = fmodkit::New<Channel::Impl>();
        if (ch == nullptr)
            return FMOD_ERR_MEMORY;
        ch->system = s;
        ch->index = i;
        // The unit stays unconnected until StartChannel links it to a group, so an idle channel is
        // not part of the graph.
        ch->unit = NewUnit(s, DSP::Impl::kChannel, "Channel");
        ch->unit->channel = ch;
        s->channels.push_back(ch);
    }
    // Interleaved samples for one block: 1024 frames of stereo make 2048 floats. MixBlock copies
    // exactly this many, which is why the block length and channel count must not change while the
    // system runs.
    s->mixBuffer.assign(size_t(s->dspBufferLength) * s->outChannels, 0.0f);
    // Must come before the mixer starts, since WriteBlock uses the file without a lock.
    s->OpenOutput();
    s->initialised = true;
    s->clock = 0;
    // Equal counters mean that no block is owed. Both are reset before any mixer thread exists, so
    // its first wait compares 0 with 0 and sleeps.
    s->blocksAsked = 0;
    s->blocksMixed = 0;
    // A real-time output's mixer paces itself from the start. The other threads start with their
    // first work (a non-real-time block, a stream, a non-blocking open), so that a system made
    // only to decode samples (the bundle writer's) runs on its caller's thread alone.
    if (s->RealTime())
        s->mixer = std::thread([s] { s->MixerThread(); });
    return FMOD_OK;
}

// Does nothing while a thread is already held: joinable stays true from the start until Shutdown
// joins it, so there is one stream thread at most.
void System::Impl::StartStreamThread()
{
    if (!streamer.joinable())
        streamer = std::thread([this] { StreamThread(); });
}

void System::Impl::StartFileThread()
{
    if (!filer.joinable())
        filer = std::thread([this] { FileThread(); });
}

// Clears the counts for each run, then opens the file if the output writes and the device names a
// path. A file that cannot be opened is no error: wav stays null, and blocks are still mixed and
// counted.
void System::Impl::OpenOutput()
{
    framesWritten = 0;
    underruns = 0;
    wavDataBytes = 0;
    if (!Writes() || device.path == nullptr || device.path[0] == 0)
        return;
    wav = std::fopen(device.path, "wb");
    if (wav == nullptr)
        return;
    // Zeroes hold the header's place, because the sizes in it are known only when CloseOutput
    // runs.
    uint8_t header[44] = {};
    std::fwrite(header, 1, sizeof(header), wav);
}

// Goes back to the start and writes the real header over the zeroes that OpenOutput left, using
// the byte count that WriteBlock kept. Without it the file would hold samples that no player
// recognises.
void System::Impl::CloseOutput()
{
    if (wav == nullptr)
        return;
    const bool f = device.floatSamples;
    uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own 8 first bytes: 44 - 8 = 36, plus the data. The fields have
    // 32 bits, so a longer recording is given as the largest value and does not wrap to a small
    // one.
    Put32(h + 4, uint32_t(std::min<uint64_t>(36 + wavDataBytes, 0xFFFFFFFFu)));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    // Format tag 3 is floating point, 1 is plain integer PCM.
    Put16(h + 20, f ? 3 : 1);
    Put16(h + 22, uint16_t(outChannels));
    Put32(h + 24, uint32_t(rate));
    const int bytes = f ? 4 : 2;
    // Bytes per second: 48000 Hz, 2 channels and 2 bytes a sample give 192000, with 4 bytes a
    // frame in the next field.
    Put32(h + 28, uint32_t(rate * outChannels * bytes));
    Put16(h + 32, uint16_t(outChannels * bytes));
    Put16(h + 34, uint16_t(bytes * 8));
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, uint32_t(std::min<uint64_t>(wavDataBytes, 0xFFFFFFFFu)));
    std::fseek(wav, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof(h), wav);
    std::fclose(wav);
    // Makes a second call do nothing.
    wav = nullptr;
}

// Runs on the mixer thread after the system lock has been let go, so a slow disk does not hold up
// callers. Frames are counted even when there is no file.
void System::Impl::WriteBlock(const float* data, unsigned int frames)
{
    framesWritten.fetch_add(frames, std::memory_order_relaxed);
    if (wav == nullptr)
        return;
    const size_t n = size_t(frames) * outChannels;
    if (device.floatSamples)
    {
        std::fwrite(data, sizeof(float), n, wav);
        wavDataBytes += n * 4;
        return;
    }
    // The buffer is a member so that its memory is used again for each block.
    writeBuffer.resize(n * 2);
    for (size_t i = 0; i < n; ++i)
    {
        // Clamped before scaling, because a sample of 1.5 would not fit in 16 bits. The range is
        // symmetric: 1.0 becomes 32767 and -1.0 becomes -32767.
        float v = std::max(-1.0f, std::min(1.0f, data[i]));
        int16_t q = int16_t(std::lrint(v * 32767.0f));
        writeBuffer[2 * i] = uint8_t(q);
        // The unsigned cast keeps the shift clear of the sign: -2 is 0xFFFE and is stored as FE,
        // FF.
        writeBuffer[2 * i + 1] = uint8_t(uint16_t(q) >> 8);
    }
    std::fwrite(writeBuffer.data(), 1, writeBuffer.size(), wav);
    wavDataBytes += n * 2;
}

// Call with the system lock held, since it walks the graph that other threads change under that
// lock. Pulls one block from the root into mixBuffer.
void System::Impl::MixBlock()
{
    const uint64_t tick = clock.load(std::memory_order_relaxed);
    const float* out = ProcessUnit(root, tick, dspBufferLength);
    std::memcpy(mixBuffer.data(), out, sizeof(float) * mixBuffer.size());
    // The clock counts frames and moves only after the block is mixed: with 1024-frame blocks it
    // reads 0, 1024, 2048. The release pairs with the acquire in getDSPClock.
    clock.store(tick + dspBufferLength, std::memory_order_release);
}

namespace
{
// Sleeps until `counter` differs from `seen` (a futex wait, after the library's few spins). Update
// and the mixer hand each non-real-time block to each other this way. Neither side watches for the
// other's answer: a block takes longer to mix than a wake-up takes, and a caller watching through
// it would spend as much CPU as the mixer.
void WaitPast(const std::atomic<uint32_t>& counter, uint32_t seen)
{
    // Tests for a different value and not a greater one, so the wait stays right when the 32-bit
    // counter wraps to 0.
    while (counter.load(std::memory_order_acquire) == seen)
        counter.wait(seen, std::memory_order_acquire);
}
}  // namespace

// Works in one of two ways. A real-time output mixes a block whenever its time has come; a
// non-real-time one mixes exactly one block for each request from update. In both, the lock covers
// the mixing but not the writing.
void System::Impl::MixerThread()
{
    NameThread("FMOD mixer");
    using Clock = std::chrono::steady_clock;
    // Seconds per block: 1024 frames at 48000 Hz last about 21.3 ms.
    const auto blockTime = std::chrono::duration<double>(double(dspBufferLength) / rate);
    Clock::time_point next = Clock::now();
    for (;;)
    {
        if (RealTime())
        {
            if (quit)
                return;
            {
                std::lock_guard<std::recursive_mutex> guard(lock);
                MixBlock();
            }
            // No lock is needed: while the threads run, only this thread touches mixBuffer.
            WriteBlock(mixBuffer.data(), dspBufferLength);
            // Each due time is counted from the one before, not from now, so late wake-ups do not
            // add up. A mixer that is a little late finds the next time already past and catches
            // up without sleeping.
            next += std::chrono::duration_cast<Clock::duration>(blockTime);
            const Clock::time_point now = Clock::now();
            // The device holds dspNumBuffers blocks: an underrun is a mixer later than all of them.
            if (now > next + std::chrono::duration_cast<Clock::duration>(blockTime * dspNumBuffers))
            {
                // Starting again from now gives up the lost time; otherwise the mixer would rush
                // through all the missed blocks. With 4 buffers of 21.3 ms this happens when it is
                // more than about 85 ms late.
                underruns.fetch_add(1, std::memory_order_relaxed);
                next = now;
            }
            std::unique_lock<std::mutex> wait(threadLock);
            // Sleeps until the next block is due; the quit test lets Shutdown cut the sleep short.
            mixerWake.wait_until(wait, next, [this] { return quit.load(); });
            continue;
        }
        // Non-real-time: one block for each of update's requests.
        const uint32_t mixed = blocksMixed.load(std::memory_order_relaxed);
        // Requests and finished blocks are equal while nothing is asked for, so waiting for
        // blocksAsked to leave this value is waiting for the next request.
        WaitPast(blocksAsked, mixed);
        if (quit)
            return;
        {
            std::lock_guard<std::recursive_mutex> guard(lock);
            MixBlock();
        }
        WriteBlock(mixBuffer.data(), dspBufferLength);
        // Published after both mixing and writing. The release pairs with the acquire in update's
        // wait, so when update goes on it sees all that the mixer did for this block, including
        // channels marked as ended.
        blocksMixed.store(mixed + 1, std::memory_order_release);
        blocksMixed.notify_one();
    }
}

// Decodes one chunk for a stream into its ring and tells whether there is reason to try again at
// once. The ring's lock is held for the bookkeeping and the copy but not while reading from the
// decoder, so the ring's other users do not wait for decoding.
bool System::Impl::FillStream(Sound::Impl* s)
{
    StreamRing* r = s->ring;
    uint64_t generation;
    size_t space;
    {
        std::lock_guard<std::mutex> guard(r->lock);
        if (!r->active)
            return false;
        // StartChannel only leaves a request; the decoder is moved here, between two reads. The
        // ring is emptied along with it, since its frames belong to the old position. A seek that
        // fails ends the stream.
        if (r->seekPending)
        {
            r->seekPending = false;
            r->count = 0;
            r->readPos = 0;
            r->eof = false;
            if (!s->decoder->Seek(r->seekFrame))
                r->eof = true;
        }
        // With fewer than 256 frames free, a decode would bring too little to be worth its cost.
        // The false answer lets the stream thread sleep.
        if (r->eof || r->capacity - r->count < 256)
            return false;
        generation = r->generation;
        space = std::min<size_t>(r->capacity - r->count, kStreamChunkFrames);
    }
    float temp[kStreamChunkFrames * 2];
    // The buffer has room for kStreamChunkFrames of stereo, so sounds with more channels get fewer
    // frames a pass: six channels get a third of that number.
    size_t chunk = std::min(space, sizeof(temp) / sizeof(float) / size_t(s->channels));
    size_t n = s->decoder->Read(temp, chunk);
    bool eof = false;
    if (n == 0 || s->decoder->failed)
    {
        bool loop;
        {
            std::lock_guard<std::mutex> guard(r->lock);
            loop = r->loop;
        }
        // At the end of a looped sound the decoder goes back to the start and reads on in the same
        // pass, so the ring gets the first frames right after the last. A decoder that has failed
        // is not started again.
        if (loop && !s->decoder->failed && s->decoder->Seek(0))
            n = s->decoder->Read(temp, chunk);
        if (n == 0 || s->decoder->failed)
            eof = true;
    }
    std::lock_guard<std::mutex> guard(r->lock);
    // StartChannel raised the generation while the decoder was reading, so these frames belong to
    // the earlier play and are dropped. Answering true brings the thread back at once to serve the
    // new seek.
    if (r->generation != generation)
        return true;
    // At most two contiguous runs of the ring.
    const size_t at = (r->readPos + r->count) % r->capacity;
    // With a capacity of 1000, readPos 900 and count 50, writing starts at 950: of 200 frames, 50
    // go to the end of the ring and 150 to its start.
    const size_t first = std::min(n, r->capacity - at);
    const size_t ch = size_t(r->channels);
    std::memcpy(r->data.data() + at * ch, temp, sizeof(float) * first * ch);
    if (n > first)
        std::memcpy(r->data.data(), temp + first * ch, sizeof(float) * (n - first) * ch);
    r->count += n;
    // Marked only after the last frames are in the ring. decodeFailed keeps a broken stream apart
    // from one that just ended.
    if (eof)
    {
        r->eof = true;
        r->decodeFailed = s->decoder->failed;
    }
    return n > 0;
}

// Goes round all streams and fills each one. streamLock guards the list but is open while
// decoding; streamBusy names the sound in use during that time, and streamIdle tells waiters that
// it has been let go.
void System::Impl::StreamThread()
{
    NameThread("FMOD stream");
    std::unique_lock<std::mutex> guard(streamLock);
    while (!quit)
    {
        bool worked = false;
        // Goes by index and reads the size again at each step, because an iterator would not
        // survive a change to the list made while the lock is open.
        for (size_t i = 0; i < streams.size(); ++i)
        {
            // The list may change while the lock is open; a stream missed goes in the next pass.
            Sound::Impl* s = streams[i];
            streamBusy = s;
            guard.unlock();
            const bool filled = FillStream(s);
            guard.lock();
            streamBusy = nullptr;
            streamIdle.notify_all();
            streamFilled.notify_all();
            worked |= filled;
        }
        // Sleeps only when no stream had work. The 5 ms limit lets it notice room in a ring even
        // if nobody notifies it.
        if (!worked)
            streamWake.wait_for(guard, std::chrono::milliseconds(5));
    }
}

// Opens queued sounds one at a time, oldest first. The lock is dropped during the open itself, so
// callers can go on queueing.
void System::Impl::FileThread()
{
    NameThread("FMOD file");
    std::unique_lock<std::mutex> guard(threadLock);
    for (;;)
    {
        fileWake.wait(guard, [this] { return quit.load() || !fileQueue.empty(); });
        if (quit)
            return;
        Sound::Impl* s = fileQueue.front();
        fileQueue.erase(fileQueue.begin());
        // Set before the lock opens, so WaitUntilOpened finds the sound either in the queue or
        // here, with no gap between the two.
        fileBusy = s;
        guard.unlock();
        s->Open();
        guard.lock();
        fileBusy = nullptr;
        fileDone.notify_all();
    }
}

// On return the file thread is no longer using the sound: a queued open is taken off the list, a
// running one is waited for, and a sound found in neither place returns at once. The sound must
// not be queued again meanwhile.
void System::Impl::WaitUntilOpened(Sound::Impl* s)
{
    std::unique_lock<std::mutex> guard(threadLock);
    for (size_t i = 0; i < fileQueue.size(); ++i)
        if (fileQueue[i] == s)
        {
            // Not started yet: it never will be.
            fileQueue.erase(fileQueue.begin() + i);
            return;
        }
    fileDone.wait(guard, [&] { return fileBusy != s; });
}

// Must be called regularly. It refreshes the channels' 3D values and voice choice, has one block
// mixed if the output is not real-time, then ends finished channels and makes the callbacks, so
// these run on the caller's thread.
FMOD_RESULT System::update()
{
    Impl* s = m_Impl;
    if (!s->initialised)
        return FMOD_ERR_UNINITIALIZED;
    // The 3D values and the voice choice go into the channels' mixing records: no wait for a
    // block in progress.
    fmodkit::Vector<Channel::Impl*> virtualChanged;
    s->UpdateMixingRecords(virtualChanged);
    if (!s->RealTime())
    {
        // Streams decode ahead of the block, then the mixer thread mixes one block.
        {
        std::unique_lock<std::mutex> guard(s->streamLock);
        // One limit shared by all streams, not one for each: a stuck decoder delays this block by
        // 2 seconds at most, however many streams there are.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        for (Sound::Impl* snd : s->streams)
        {
            // For a 1024-frame block at 48000 Hz, a 44100 Hz sound needs 1024 * 0.91875 * 2, cut
            // to 1881, plus 4: 1885 frames. Half the capacity is the upper limit, since a small
            // ring might never hold more.
            StreamRing* r = snd->ring;
            // Enough decoded frames for the next block (at up to twice the sound's own rate).
            const size_t need = std::min(r->capacity / 2,
                                         size_t(double(s->dspBufferLength) * double(snd->rate) / double(s->rate) * 2.0) + 4);
            // A stream that is stopped or at its end counts as ready, as no more frames will come.
            // One with a seek pending does not, because its frames are from before the jump.
            const auto ready = [r, need] {
                std::lock_guard<std::mutex> rg(r->lock);
                return !r->active || r->eof || (!r->seekPending && r->count >= need);
            };
            // A stream far enough ahead is woken only once a whole decode chunk fits, so that it
            // decodes in large pieces alongside the mixer instead of one block at a time.
            bool roomForChunk;
            {
                std::lock_guard<std::mutex> rg(r->lock);
                roomForChunk = r->capacity - r->count >= std::min<size_t>(kStreamChunkFrames, r->capacity / 2);
            }
            if (roomForChunk || !ready())
            {
                s->streamWake.notify_all();
                // Waiting opens streamLock, which the stream thread needs to go on. When the
                // stream is ready already, this returns at once and the notify above was only a
                // hint to decode ahead.
                s->streamFilled.wait_until(guard, deadline, ready);
            }
        }
        }
        // The mixer of a non-real-time output starts with the first block asked for.
        if (!s->mixer.joinable())
            s->mixer = std::thread([s] { s->MixerThread(); });
        const uint32_t asked = s->blocksAsked.load(std::memory_order_relaxed) + 1;
        s->blocksAsked.store(asked, std::memory_order_release);
        s->blocksAsked.notify_one();
        // At the third update asked is 3, and the wait lasts while blocksMixed is still 2. So each
        // call returns with its own block finished, and the mixer is never more than one request
        // behind.
        WaitPast(s->blocksMixed, asked - 1);
    }
    else if (s->streamCount.load(std::memory_order_relaxed) != 0)
        s->streamWake.notify_all();
    // Channels that ended by themselves are reported here, on the caller's thread.
    // (The end flag is the mixer's; the channel list and the rest are the caller's.) The list is
    // scanned only after the mixer marked an end; one still inside its end callback waits for the
    // next update.
    if (s->endsPending.exchange(false, std::memory_order_acquire))
        for (size_t i = 0; i < s->channelsUsed; ++i)
            if (Channel::Impl* ch = s->channels[i]; ch->inUse && ch->endedByMixer)
            {
                if (ch->ending)
                    s->endsPending.store(true, std::memory_order_relaxed);
                else
                    s->EndChannel(ch);
            }
    // Made last, when the channel may have ended in the meantime, either just above or inside an
    // earlier callback; hence the test of inUse.
    for (Channel::Impl* ch : virtualChanged)
        if (ch->inUse && ch->callback != nullptr)
            ch->callback(reinterpret_cast<FMOD_CHANNEL*>(static_cast<Channel*>(ch)), FMOD_CHANNEL_CALLBACKTYPE_VIRTUALVOICE,
                         reinterpret_cast<void*>(uintptr_t(ch->isVirtual)), nullptr);
    // The exchange clears the flag as it reads it, so several notices between two updates make one
    // callback.
    if (s->deviceListChanged.exchange(false) && s->systemCallback != nullptr)
        s->systemCallback(reinterpret_cast<FMOD_SYSTEM*>(this), FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr);
    return FMOD_OK;
}

// Works out what the mixer and the voice choice need for each playing channel. Calls made by a
// caller's rolloff function happen here, on the thread that called update.
void System::Impl::UpdateMixingRecords(fmodkit::Vector<Channel::Impl*>& changed)
{
    FMOD_VECTOR forward = listenerForward, up = listenerUp;
    // With up (0, 1, 0) and forward (0, 0, 1) this gives (1, 0, 0), so positive x is to the right.
    FMOD_VECTOR right = Cross(up, forward);
    // Up and forward along the same line give a zero vector. It is left as it is, not divided by
    // 0, and 3D sounds then sit in the middle.
    const float rl = Length(right);
    if (rl > 0)
        right = {right.x / rl, right.y / rl, right.z / rl};
    // One pass over the channels: each playing 3D channel's values (all the rolloff callbacks are
    // made before the voice choice), then its audibility for the choice.
    // (Written by index into room for every channel, then cut to the channels written.)
    if (audible.size() < channelsUsed)
        audible.resize(channelsUsed);
    Audible* written = audible.data();
    size_t count = 0;
    for (size_t i = 0; i < channelsUsed; ++i)
        if (Channel::Impl* ch = channels[i]; ch->inUse && ch->mixing)
        {
            if ((ch->mode & FMOD_3D) != 0)
                Update3D(ch, right);
            float a = ch->mute ? 0.0f : ch->volume.Get();
            // panLevel blends between plain 2D and full 3D loudness: a level of 0.5 and a gain of
            // 0.2 give 0.1 + 0.5 = 0.6.
            if ((ch->mode & FMOD_3D) != 0)
                a *= ch->panLevel * ch->gain3D + (1.0f - ch->panLevel);
            // The groups above a channel rarely change: their factor is kept with the channel.
            if (ch->factorSerial != groupSerial || ch->factorGroup != ch->group)
            {
                // Multiplies up the chain to the master group. The result holds until groupSerial
                // moves or the channel changes group, so any change to a group's volume or place
                // must raise the serial.
                float f = 1.0f;
                for (const ChannelGroup::Impl* g = ch->group; g != nullptr; g = g->parent)
                    f *= g->volume * g->audibilityFactor;
                ch->groupFactor = f;
                ch->factorGroup = ch->group;
                ch->factorSerial = groupSerial;
            }
            // In the key below, a negative or not-a-number result counts as silence, because
            // AudibleOrder can order only floats of at least 0.
            a *= ch->groupFactor;
            // (The partition needs a strict order.)
            written[count++] = {ch, AudibleOrder(ch->priority, a >= 0.0f ? a : 0.0f, ch->index), ch->reportedVirtual};
        }
    audible.resize(count);
    ChooseVirtual(changed);
}

// Turns a channel's place and movement into the three values kept for mixing: gain3D, pan3D and
// doppler. `right` must have length 1 or 0.
[[gnu::always_inline]] inline void System::Impl::Update3D(Channel::Impl* ch, const FMOD_VECTOR& right)
{
    // d points from the listener to the sound. A head-relative position is already measured from
    // the listener, so nothing is subtracted.
    FMOD_VECTOR d = (ch->mode & FMOD_3D_HEADRELATIVE) != 0 ? ch->pos : Sub(ch->pos, listenerPos);
    const float dist = Length(d);
    float gain;
    if (rolloffCallback != nullptr)
        gain = rolloffCallback(reinterpret_cast<FMOD_CHANNEL*>(static_cast<Channel*>(ch)), dist);
    else
    {
        const float mn = ch->minDistance, mx = ch->maxDistance;
        const float dd = std::min(dist, mx);
        // With a minimum of 1 and a scale of 1, distance 4 gives 1 / (1 + 3) = 0.25. Inside the
        // minimum the gain is 1, and past the maximum it stops falling because the distance is
        // held there.
        gain = dd <= mn ? 1.0f : mn / (mn + rolloffScale * (dd - mn));
    }
    // Written as a negated test so that a not-a-number gain, perhaps from the callback, also
    // becomes 0; `gain < 0` would let it through.
    if (!(gain >= 0.0f))
        gain = 0.0f;
    gain = std::min(gain, 1.0f);
    // Cone: full volume inside the inner angle, the outside volume past the outer one.
    if (ch->coneInside < 360.0f || ch->coneOutside < 360.0f)
    {
        const float ol = Length(ch->coneOrientation);
        if (ol > 0 && dist > 0)
        {
            // d is negated to look from the sound towards the listener. A result of 1 means the
            // cone points straight at the listener.
            const float c = -Dot(ch->coneOrientation, d) / (ol * dist);
            // Doubled because the cone's angles are full widths: a listener 45 degrees off the
            // axis is at 90. The clamp is needed since rounding can push c just past 1, where acos
            // has no answer.
            const float angle = std::acos(std::max(-1.0f, std::min(1.0f, c))) * 2.0f * 180.0f / float(M_PI);
            // Between the two angles the volume falls in a straight line. With angles 90 and 180
            // and an outside volume of 0.2, an angle of 135 gives 1 - 0.8 * 45 / 90 = 0.6.
            float cone = 1.0f;
            if (angle > ch->coneOutside)
                cone = ch->coneOutsideVolume;
            else if (angle > ch->coneInside && ch->coneOutside > ch->coneInside)
                cone = 1.0f + (ch->coneOutsideVolume - 1.0f) * (angle - ch->coneInside) / (ch->coneOutside - ch->coneInside);
            gain *= cone;
        }
    }
    ch->gain3D = gain;
    // The sideways share of the direction: 1 straight to the right, -1 to the left, 0 ahead or
    // behind. A spread of 90 halves it, and 180 or more puts the sound in the middle.
    float pan = dist > 0 ? Dot(d, right) / dist : 0.0f;
    pan *= 1.0f - std::min(ch->spread, 180.0f) / 180.0f;
    ch->pan3D = pan;
    float doppler = 1.0f;
    if (dopplerScale > 0 && ch->dopplerLevel > 0 && dist > 0)
    {
        const float c = 340.0f / std::max(distanceFactor, 0.0001f);
        const float vs = Dot(ch->vel, d) / dist, vl = Dot(listenerVel, d) / dist;
        const float k = dopplerScale * ch->dopplerLevel;
        doppler = (c - k * vl) / std::max(c + k * vs, 1.0f);
        // Holds the factor between two octaves down and two up, so that very fast movement cannot
        // ask the resampler for an extreme rate.
        doppler = std::max(0.25f, std::min(4.0f, doppler));
    }
    ch->doppler = doppler;
}

// Packs three sort keys into one number, the smaller the more important: priority from bit 43 up,
// loudness in the 31 bits below, index in the lowest 12. At equal priority, audibility 1.0 has the
// middle field 0x407FFFFF and 0.5 has 0x40FFFFFF, so the louder one comes first. The index makes
// each key different.
uint64_t System::Impl::AudibleOrder(int priority, float audibility, int index)
{
    // A float of at least 0 orders as its bits; the louder, the smaller the middle field.
    uint32_t bits = 0;
    std::memcpy(&bits, &audibility, sizeof(bits));
    return (uint64_t(uint32_t(priority)) << 43) | (uint64_t(0x7FFFFFFFu - (bits & 0x7FFFFFFFu)) << 12) |
           uint64_t(uint32_t(index) & 0xFFFu);
}

// Puts the channels that get a real voice in the first places of `audible`, then writes the flags
// of those whose state changed and adds them to `changed` for update's callbacks.
void System::Impl::ChooseVirtual(fmodkit::Vector<Channel::Impl*>& changed)
{
    // The real voices go to the most important channels (lowest priority value first, then the
    // loudest, ties in channel order): only which side of the cut a channel falls on matters.
    const size_t real = size_t(std::max(softwareChannels, 0));
    const auto moreImportant = [](const Audible& a, const Audible& b) { return a.order < b.order; };
    // The order is strict, so any selection gives the same cut: a few channels past it are moved
    // to the end one by one (the least important of the rest each time), more by a partition.
    const size_t past = audible.size() > real ? audible.size() - real : 0;
    // With 32 real voices, 40 playing channels are 8 past the cut and go through nth_element,
    // while 34 take two passes of the loop. With 32 or fewer nothing is moved.
    if (past > 4)
        std::nth_element(audible.begin(), audible.begin() + std::ptrdiff_t(real), audible.end(), moreImportant);
    else
        for (size_t end = audible.size(); end > real; --end)
        {
            size_t least = 0;
            for (size_t i = 1; i < end; ++i)
                if (moreImportant(audible[least], audible[i]))
                    least = i;
            std::swap(audible[least], audible[end - 1]);
        }
    // A channel's two flags are equal outside this loop (a start clears both), so only the
    // channels that cross the cut are written.
    const size_t count = audible.size();
    const Audible* chosen = audible.data();
    for (size_t i = 0; i < count; ++i)
    {
        // Places from `real` on are virtual. The old state comes from the copy in `audible`, so
        // channels that stay on their side are not touched at all.
        const bool v = i >= real;
        if (v != chosen[i].wasVirtual)
        {
            Channel::Impl* ch = chosen[i].channel;
            ch->isVirtual = v;
            ch->reportedVirtual = v;
            changed.push_back(ch);
        }
    }
}

// Takes the lowest free index, which keeps channelsUsed, and with it the scans in update, short. A
// channel inside its end callback still has inUse set and is passed over.
Channel::Impl* System::Impl::FreeChannel()
{
    for (Channel::Impl* ch : channels)
        if (!ch->inUse)
            return ch;
    return nullptr;
}

// Takes a channel out of the graph and lets go of its sound, under the lock so that no block is
// being mixed meanwhile. inUse stays set; the caller clears it when the channel may be given out
// again.
void System::Impl::DetachChannel(Channel::Impl* ch)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    ch->mixing = false;
    // Each disconnect takes its entry off the list, which is what ends these loops.
    while (!ch->unit->outputs.empty())
        DSPDisconnect(ch->unit->outputs.back());
    while (!ch->unit->inputs.empty())
        DSPDisconnect(ch->unit->inputs.back());
    // Stops the ring only if the stream still belongs to this channel, so a channel that lost the
    // stream cannot silence the one now playing it.
    if (ch->sound != nullptr && ch->sound->streamChannel == ch)
    {
        ch->sound->streamChannel = nullptr;
        std::lock_guard<std::mutex> rg(ch->sound->ring->lock);
        ch->sound->ring->active = false;
    }
    ch->sound = nullptr;
    ch->playDsp = nullptr;
    ch->group = nullptr;
}

// Ends a channel in three steps: silence it, tell the caller, then take it apart. The callback
// runs without the lock, so it does not block the mixer, and it still finds the channel's sound in
// place.
void System::Impl::EndChannel(Channel::Impl* ch)
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        ch->mixing = false;
        // Keeps StartChannel from taking this channel from inside its own end callback, when it is
        // only half ended.
        ch->ending = true;
    }
    if (ch->callback != nullptr)
        ch->callback(reinterpret_cast<FMOD_CHANNEL*>(static_cast<Channel*>(ch)), FMOD_CHANNEL_CALLBACKTYPE_END, nullptr,
                     nullptr);
    DetachChannel(ch);
    std::lock_guard<std::recursive_mutex> guard(lock);
    ch->callback = nullptr;
    ch->userData = nullptr;
    ch->ending = false;
    ch->endedByMixer = false;
    // Cleared last, since from here on FreeChannel may hand the channel out again.
    ch->inUse = false;
}

static FMOD_RESULT StartChannel(System::Impl* s, int channelid, Sound::Impl* sound, DSP::Impl* dsp, bool paused,
                                Channel** channel)
{
    if (!s->initialised)
        return FMOD_ERR_UNINITIALIZED;
    Channel::Impl* ch = nullptr;
    // FREE picks an idle channel, REUSE takes the one the caller passes in or else an idle one,
    // and a number from 0 names a channel directly.
    if (channelid == FMOD_CHANNEL_FREE)
        ch = s->FreeChannel();
    else if (channelid == FMOD_CHANNEL_REUSE)
        ch = channel != nullptr && *channel != nullptr ? static_cast<Channel::Impl*>(*channel) : s->FreeChannel();
    else if (channelid >= 0 && size_t(channelid) < s->channels.size())
        ch = s->channels[size_t(channelid)];
    else
        return FMOD_ERR_INVALID_PARAM;
    if (ch == nullptr)
        return FMOD_ERR_CHANNEL_ALLOC;
    // A channel that is still playing is ended properly first, so its owner gets the end callback
    // before the new sound takes over.
    if (ch->inUse)
    {
        if (ch->ending)
            return FMOD_ERR_CHANNEL_ALLOC;
        s->EndChannel(ch);
    }
    // A stream plays on one channel at a time: a second play takes it over.
    if (sound != nullptr && sound->stream && sound->streamChannel != nullptr && sound->streamChannel->inUse)
        s->EndChannel(sound->streamChannel);
    std::lock_guard<std::recursive_mutex> guard(s->lock);
    // One past the highest index ever started: using channel 7 makes it 8. It does not shrink
    // until Shutdown, so the scans up to it miss no channel in use.
    s->channelsUsed = std::max(s->channelsUsed, size_t(ch->index) + 1);
    ch->inUse = true;
    ch->mixing = true;
    ch->endedByMixer = false;
    ch->sound = sound;
    ch->playDsp = dsp;
    // From here on the settings go back to their defaults, as the channel may still carry the pan,
    // cone or delays of the sound before. A new per-channel setting needs its reset here too.
    ch->callback = nullptr;
    ch->userData = nullptr;
    ch->mode = sound != nullptr ? sound->mode : FMOD_2D;
    ch->volume = 1.0f;
    // A unit played directly has no rate of its own and runs at the system's.
    ch->frequency = sound != nullptr ? float(sound->rate) : float(s->rate);
    ch->pan = 0.0f;
    ch->mute = false;
    ch->paused = paused;
    ch->priority = 128;
    std::memset(ch->delay, 0, sizeof(ch->delay));
    std::memset(ch->delaySet, 0, sizeof(ch->delaySet));
    ch->position = 0.0;
    ch->streamConsumed = 0;
    ch->streamPrimed = false;
    ch->streamFrac = 0.0;
    ch->pos = ch->vel = {0, 0, 0};
    ch->coneOrientation = {0, 0, 1};
    ch->minDistance = 1.0f;
    ch->maxDistance = 10000.0f;
    ch->coneInside = ch->coneOutside = 360.0f;
    ch->coneOutsideVolume = 1.0f;
    ch->spread = 0.0f;
    ch->panLevel = 1.0f;
    ch->dopplerLevel = 1.0f;
    ch->reverb = {0, 0, 0, nullptr};
    ch->gain3D = 1.0f;
    ch->pan3D = 0.0f;
    ch->doppler = 1.0f;
    // Both are cleared together because ChooseVirtual relies on their being equal when it starts.
    ch->isVirtual = ch->reportedVirtual = false;
    ch->group = s->master;
    DSPConnect(s->master->unit, ch->unit, nullptr);
    // A played unit takes the sound's place as the source of the channel's unit.
    if (dsp != nullptr)
        DSPConnect(ch->unit, dsp, nullptr);
    if (sound != nullptr && sound->stream)
    {
        // Restarts the stream from frame 0. The new generation makes FillStream drop a chunk it
        // may be decoding right now, and count 0 keeps leftover frames from being heard. The
        // stream thread moves the decoder itself when it meets seekPending.
        sound->streamChannel = ch;
        std::lock_guard<std::mutex> rg(sound->ring->lock);
        sound->ring->active = true;
        sound->ring->loop = (ch->mode & FMOD_LOOP_NORMAL) != 0;
        sound->ring->generation++;
        sound->ring->seekPending = true;
        sound->ring->seekFrame = 0;
        sound->ring->count = 0;
        sound->ring->eof = false;
    }
    // Wakes the stream thread after the ring's lock is free; otherwise it might sleep on for up to
    // 5 ms.
    if (sound != nullptr && sound->stream)
        s->streamWake.notify_all();
    *channel = ch;
    return FMOD_OK;
}

FMOD_RESULT System::playSound(int channelid, Sound* sound, bool paused, Channel** channel)
{
    if (sound == nullptr || channel == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Sound::Impl* s = static_cast<Sound::Impl*>(sound);
    // A non-blocking open may still be running on the file thread. Until it is done the caller
    // gets NOTREADY, and after a failure the open's own error.
    if (s->openState.load(std::memory_order_acquire) != FMOD_OPENSTATE_READY)
        return s->openState == FMOD_OPENSTATE_ERROR ? s->openResult : FMOD_ERR_NOTREADY;
    // The bank as a whole has no audio to play; the caller must pick one of its sub-sounds.
    if (s->isBank)
        return FMOD_ERR_SUBSOUNDS;
    // Cleared so that a failed call leaves null, except for REUSE, where the pointer is also input
    // and must reach StartChannel.
    if (channelid != FMOD_CHANNEL_REUSE)
        *channel = nullptr;
    return StartChannel(m_Impl, channelid, s, nullptr, paused, channel);
}

// Starts a channel with a unit as its source and no sound.
FMOD_RESULT System::playDSP(int channelid, DSP* dsp, bool paused, Channel** channel)
{
    if (dsp == nullptr || channel == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (channelid != FMOD_CHANNEL_REUSE)
        *channel = nullptr;
    return StartChannel(m_Impl, channelid, nullptr, static_cast<DSP::Impl*>(dsp), paused, channel);
}

// All four callbacks or none: a handle from one file system means nothing to another's read or
// close. Four nulls take the caller's functions out again.
FMOD_RESULT System::setFileSystem(FMOD_FILE_OPENCALLBACK useropen, FMOD_FILE_CLOSECALLBACK userclose,
                                  FMOD_FILE_READCALLBACK userread, FMOD_FILE_SEEKCALLBACK userseek, int)
{
    const bool all = useropen && userclose && userread && userseek;
    const bool none = !useropen && !userclose && !userread && !userseek;
    if (!all && !none)
        return FMOD_ERR_INVALID_PARAM;
    m_Impl->files = {useropen, userclose, userread, userseek};
    return FMOD_OK;
}

FMOD_RESULT System::getVersion(unsigned int* version)
{
    if (version == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *version = 0x00044400;
    return FMOD_OK;
}

FMOD_RESULT System::setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT)
{
    if (filebuffersize == 0)
        return FMOD_ERR_INVALID_PARAM;
    m_Impl->streamBufferSize = filebuffersize;
    return FMOD_OK;
}

FMOD_RESULT System::setCallback(FMOD_SYSTEM_CALLBACK callback)
{
    m_Impl->systemCallback = callback;
    return FMOD_OK;
}

FMOD_RESULT System::set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback)
{
    std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
    m_Impl->rolloffCallback = callback;
    return FMOD_OK;
}

FMOD_RESULT System::set3DSettings(float dopplerscale, float distancefactor, float rolloffscale)
{
    // The negated tests refuse not-a-number as well. distancefactor must be above 0 because
    // Update3D divides by it.
    if (!(dopplerscale >= 0) || !(distancefactor > 0) || !(rolloffscale >= 0))
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
    m_Impl->dopplerScale = dopplerscale;
    m_Impl->distanceFactor = distancefactor;
    m_Impl->rolloffScale = rolloffscale;
    return FMOD_OK;
}

// A null pointer means that the caller does not want that value.
FMOD_RESULT System::get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale)
{
    if (dopplerscale)
        *dopplerscale = m_Impl->dopplerScale;
    if (distancefactor)
        *distancefactor = m_Impl->distanceFactor;
    if (rolloffscale)
        *rolloffscale = m_Impl->rolloffScale;
    return FMOD_OK;
}

// There is one listener, number 0. A null argument leaves the earlier value as it was, so a caller
// may move the listener without giving its direction again.
FMOD_RESULT System::set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel,
                                            const FMOD_VECTOR* forward, const FMOD_VECTOR* up)
{
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    // Read only by update, on this thread: no lock.
    if (pos)
        m_Impl->listenerPos = *pos;
    if (vel)
        m_Impl->listenerVel = *vel;
    if (forward)
        m_Impl->listenerForward = *forward;
    if (up)
        m_Impl->listenerUp = *up;
    return FMOD_OK;
}

FMOD_RESULT System::setOutput(FMOD_OUTPUTTYPE output)
{
    if (m_Impl->initialised)
        return FMOD_ERR_INITIALIZED;
    // The range test relies on the order of the enum, with AUTODETECT first and WAVWRITER_NRT
    // last.
    if (output < FMOD_OUTPUTTYPE_AUTODETECT || output > FMOD_OUTPUTTYPE_WAVWRITER_NRT)
        return FMOD_ERR_INVALID_PARAM;
    m_Impl->output = output;
    return FMOD_OK;
}

// Before init this is the caller's choice, which may be autodetect; on a running system it is the
// output that init settled on.
FMOD_RESULT System::getOutput(FMOD_OUTPUTTYPE* output)
{
    if (output == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *output = m_Impl->initialised ? m_Impl->activeOutput : m_Impl->output;
    return FMOD_OK;
}

// There is at most one driver, the WAV writer, and none when the caller has chosen an output
// without sound.
FMOD_RESULT System::getNumDrivers(int* numdrivers)
{
    if (numdrivers == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    const FMOD_OUTPUTTYPE out = m_Impl->output;
    const bool nosound = out == FMOD_OUTPUTTYPE_NOSOUND || out == FMOD_OUTPUTTYPE_NOSOUND_NRT;
    *numdrivers = !nosound && GetWavWriterDevice().present ? 1 : 0;
    return FMOD_OK;
}

FMOD_RESULT System::getDriverInfo(int id, char* name, int namelen, FMOD_GUID* guid)
{
    // Starts at 0, so every id is refused when there is no driver.
    int n = 0;
    getNumDrivers(&n);
    if (id < 0 || id >= n)
        return FMOD_ERR_INVALID_PARAM;
    if (name != nullptr && namelen > 0)
    {
        std::strncpy(name, "WAV writer", size_t(namelen) - 1);
        // strncpy writes no final zero when it cuts the name. A namelen of 5 gives "WAV " and this
        // zero.
        name[namelen - 1] = 0;
    }
    if (guid != nullptr)
        *guid = kWavWriterGuid;
    return FMOD_OK;
}

FMOD_RESULT System::getDriverCaps(int id, FMOD_CAPS* caps, int* controlpaneloutputrate,
                                  FMOD_SPEAKERMODE* controlpanelspeakermode)
{
    int n = 0;
    getNumDrivers(&n);
    if (id < 0 || id >= n)
        return FMOD_ERR_INVALID_PARAM;
    const FMOD_WAVWRITER_DEVICE d = GetWavWriterDevice();
    if (caps)
        *caps = FMOD_CAPS_OUTPUT_MULTICHANNEL | FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT;
    if (controlpaneloutputrate)
        *controlpaneloutputrate = d.nativeRate;
    if (controlpanelspeakermode)
        *controlpanelspeakermode = d.controlPanelSpeakerMode;
    return FMOD_OK;
}

FMOD_RESULT System::setDriver(int driver)
{
    int n = 0;
    getNumDrivers(&n);
    if (driver < -1 || (driver >= 0 && driver >= n) || (driver == -1 && false))
        return FMOD_ERR_INVALID_PARAM;
    if (m_Impl->initialised && driver > 0)
        return FMOD_ERR_OUTPUT_INIT;
    // -1 is accepted even when there is no driver, and is kept as driver 0.
    m_Impl->driver = driver < 0 ? 0 : driver;
    return FMOD_OK;
}

FMOD_RESULT System::getDriver(int* driver)
{
    if (driver == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *driver = m_Impl->driver;
    return FMOD_OK;
}

FMOD_RESULT System::setSpeakerMode(FMOD_SPEAKERMODE speakermode)
{
    if (m_Impl->initialised)
        return FMOD_ERR_INITIALIZED;
    if (speakermode < 0 || speakermode >= FMOD_SPEAKERMODE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    const FMOD_OUTPUTTYPE out = m_Impl->output;
    // Autodetect counts as a device output here, since init may turn it into the WAV writer.
    const bool device = out == FMOD_OUTPUTTYPE_AUTODETECT || out == FMOD_OUTPUTTYPE_WAVWRITER || out == FMOD_OUTPUTTYPE_WAVWRITER_NRT;
    if (device && speakermode > GetWavWriterDevice().maxSpeakerMode)
        return FMOD_ERR_OUTPUT_FORMAT;
    m_Impl->speakerMode = speakermode;
    return FMOD_OK;
}

FMOD_RESULT System::getSpeakerMode(FMOD_SPEAKERMODE* speakermode)
{
    if (speakermode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *speakermode = m_Impl->speakerMode;
    return FMOD_OK;
}

// Fixed once the system runs, because init sizes mixBuffer from the length. The two numbers
// together set how late the real-time mixer may be: 4 buffers of 1024 frames at 48000 Hz allow
// about 85 ms.
FMOD_RESULT System::setDSPBufferSize(unsigned int bufferlength, int numbuffers)
{
    if (m_Impl->initialised)
        return FMOD_ERR_INITIALIZED;
    if (bufferlength < 16 || bufferlength > 16384 || numbuffers < 2 || numbuffers > 64)
        return FMOD_ERR_INVALID_PARAM;
    m_Impl->dspBufferLength = bufferlength;
    m_Impl->dspNumBuffers = numbuffers;
    return FMOD_OK;
}

FMOD_RESULT System::getDSPBufferSize(unsigned int* bufferlength, int* numbuffers)
{
    if (bufferlength)
        *bufferlength = m_Impl->dspBufferLength;
    if (numbuffers)
        *numbuffers = m_Impl->dspNumBuffers;
    return FMOD_OK;
}

// Stores the format for the next init. The channel count given here takes effect only in the raw
// speaker mode; the other modes bring their own.
FMOD_RESULT System::setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int numoutputchannels,
                                      int maxinputchannels, FMOD_DSP_RESAMPLER resamplemethod)
{
    Impl* s = m_Impl;
    if (s->initialised)
        return FMOD_ERR_INITIALIZED;
    if (samplerate < 8000 || samplerate > 192000 || numoutputchannels < 0 || numoutputchannels > 8 ||
        maxinputchannels < 0 || maxinputchannels > 8)
        return FMOD_ERR_INVALID_PARAM;
    const FMOD_OUTPUTTYPE out = s->output;
    const bool device = out == FMOD_OUTPUTTYPE_AUTODETECT || out == FMOD_OUTPUTTYPE_WAVWRITER || out == FMOD_OUTPUTTYPE_WAVWRITER_NRT;
    const FMOD_WAVWRITER_DEVICE d = GetWavWriterDevice();
    // The device's limits apply only if there is a device and the output may use it.
    if (device && d.present && (samplerate < d.minRate || samplerate > d.maxRate))
        return FMOD_ERR_INVALID_PARAM;
    s->rate = samplerate;
    // Tells init to keep this rate and not replace it with the device's.
    s->rateSet = true;
    s->softwareFormat = format;
    s->numOutputChannels = numoutputchannels;
    s->maxInputChannels = maxinputchannels;
    s->resampler = resamplemethod;
    return FMOD_OK;
}

FMOD_RESULT System::getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* numoutputchannels,
                                      int* maxinputchannels, FMOD_DSP_RESAMPLER* resamplemethod, int* bits)
{
    Impl* s = m_Impl;
    if (samplerate)
        *samplerate = s->rateSet || s->initialised ? s->rate : GetWavWriterDevice().nativeRate;
    if (format)
        *format = s->softwareFormat;
    // A running system answers the channel count really mixed, not the one asked for.
    if (numoutputchannels)
        *numoutputchannels = s->initialised ? s->outChannels : s->numOutputChannels;
    if (maxinputchannels)
        *maxinputchannels = s->maxInputChannels;
    if (resamplemethod)
        *resamplemethod = s->resampler;
    // Mixing is done in 32-bit floats, whatever the chosen format.
    if (bits)
        *bits = 32;
    return FMOD_OK;
}

// Sets how many channels get a real voice; ChooseVirtual makes the rest virtual, and with 0 that
// is all of them. The upper limit matches init's.
FMOD_RESULT System::setSoftwareChannels(int numsoftwarechannels)
{
    if (m_Impl->initialised)
        return FMOD_ERR_INITIALIZED;
    if (numsoftwarechannels < 0 || numsoftwarechannels > 4095)
        return FMOD_ERR_INVALID_PARAM;
    m_Impl->softwareChannels = numsoftwarechannels;
    return FMOD_OK;
}

FMOD_RESULT System::getMasterChannelGroup(ChannelGroup** channelgroup)
{
    if (channelgroup == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (!m_Impl->initialised)
        return FMOD_ERR_UNINITIALIZED;
    *channelgroup = m_Impl->master;
    return FMOD_OK;
}

FMOD_RESULT System::createChannelGroup(const char* name, ChannelGroup** channelgroup)
{
    if (channelgroup == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (!m_Impl->initialised)
        return FMOD_ERR_UNINITIALIZED;
    std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
    ChannelGroup::Impl* g = fmodkit::New<ChannelGroup::Impl>();
    if (g == nullptr)
        return FMOD_ERR_MEMORY;
    g->system = m_Impl;
    if (name != nullptr)
        std::strncpy(g->name, name, sizeof(g->name) - 1);
    g->unit = NewUnit(m_Impl, DSP::Impl::kGroup, "ChannelGroup");
    // Nothing refers to the group yet, so deleting it is enough to undo the work so far.
    if (g->unit == nullptr)
    {
        fmodkit::Delete(g);
        return FMOD_ERR_MEMORY;
    }
    g->unit->group = g;
    // A new group plays into the master group.
    g->parent = m_Impl->master;
    m_Impl->master->children.push_back(g);
    // Makes channels work out their kept group factor again at the next update.
    ++m_Impl->groupSerial;
    DSPConnect(m_Impl->master->unit, g->Top(), nullptr);
    m_Impl->groups.push_back(g);
    *channelgroup = g;
    return FMOD_OK;
}

FMOD_RESULT System::createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp)
{
    if (description == nullptr || dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (description->numparameters < 0 || (description->numparameters > 0 && description->paramdesc == nullptr))
        return FMOD_ERR_INVALID_PARAM;
    // The description's name field may fill its 32 bytes without a final zero; the 33rd byte here
    // supplies one.
    char name[33] = {};
    std::memcpy(name, description->name, 32);
    DSP::Impl* d = NewUnit(m_Impl, DSP::Impl::kCustom, name);
    if (d == nullptr)
        return FMOD_ERR_MEMORY;
    // The struct is copied, but paramdesc inside it is still the caller's pointer, so what it
    // points to must live as long as the unit.
    d->desc = *description;
    d->userData = description->userdata;
    *dsp = d;
    if (description->create != nullptr)
    {
        // Runs before the unit is listed and without the lock, so a slow create does not hold up
        // the mixer. If it fails, the unit is freed without a call to release, as there is nothing
        // created to give back.
        FMOD_RESULT r = description->create(&d->state);
        if (r != FMOD_OK)
        {
            *dsp = nullptr;
            FreeUnit(d);
            return r;
        }
    }
    std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
    m_Impl->dsps.push_back(d);
    return FMOD_OK;
}

FMOD_RESULT System::createDSPByType(FMOD_DSP_TYPE type, DSP** dsp)
{
    // Indexed by type, so the order must follow FMOD_DSP_TYPE. The test below keeps the index
    // inside the table.
    static const char* const kNames[] = {"", "FMOD Mixer", "FMOD Oscillator", "FMOD Lowpass", "FMOD Highpass", "SFX Reverb"};
    if (dsp == nullptr || type <= FMOD_DSP_TYPE_UNKNOWN || type > FMOD_DSP_TYPE_SFXREVERB)
        return FMOD_ERR_INVALID_PARAM;
    DSP::Impl* d = NewUnit(m_Impl, DSP::Impl::kBuiltin, kNames[type]);
    if (d == nullptr)
        return FMOD_ERR_MEMORY;
    d->builtin = type;
    if (type == FMOD_DSP_TYPE_OSCILLATOR)
        d->params[1] = 220.0f;
    if (type == FMOD_DSP_TYPE_LOWPASS || type == FMOD_DSP_TYPE_HIGHPASS)
        d->params[0] = 5000.0f;
    if (type == FMOD_DSP_TYPE_SFXREVERB)
        d->params[0] = 0.3f;
    std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
    m_Impl->dsps.push_back(d);
    *dsp = d;
    return FMOD_OK;
}

FMOD_RESULT System::getDSPClock(unsigned int* hi, unsigned int* lo)
{
    // One load gives both halves, so they belong to the same moment. A clock of 0x100000005 is
    // answered as hi 1, lo 5.
    const uint64_t c = m_Impl->clock.load(std::memory_order_acquire);
    if (hi)
        *hi = unsigned(c >> 32);
    if (lo)
        *lo = unsigned(c);
    return FMOD_OK;
}

FMOD_RESULT System::getChannelsPlaying(int* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(m_Impl->lock);
    int n = 0;
    // A channel inside its end callback is still in use but no longer mixing, so it is not
    // counted.
    for (Channel::Impl* ch : m_Impl->channels)
        n += ch->inUse && ch->mixing;
    *count = n;
    return FMOD_OK;
}

// Only leaves a mark; the caller's callback is made by the next update, on the thread that calls
// it.
FMOD_RESULT System::notifyDeviceListChanged()
{
    m_Impl->deviceListChanged = true;
    return FMOD_OK;
}

// Both counts start again at each init. Underruns come only from real-time outputs, since the
// others have no time to keep.
FMOD_RESULT System::getOutputStatistics(uint64_t* underruns, uint64_t* framesWritten)
{
    if (underruns)
        *underruns = m_Impl->underruns.load();
    if (framesWritten)
        *framesWritten = m_Impl->framesWritten.load();
    return FMOD_OK;
}

FMOD_RESULT System::createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound)
{
    return m_Impl->CreateSoundImpl(name_or_data, mode, exinfo, sound);
}

// Goes the same way as createSound; the added flag is the only difference.
FMOD_RESULT System::createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound)
{
    return m_Impl->CreateSoundImpl(name_or_data, mode | FMOD_CREATESTREAM, exinfo, sound);
}
}  // namespace FMOD
