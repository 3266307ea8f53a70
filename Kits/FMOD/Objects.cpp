// Sounds (opening, decoding, sub-sounds of banks), channels, channel groups, DSP units and their
// connections.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Kits/FMOD/Internal.h"

namespace FMOD
{
namespace
{
// The largest decoded sample: 256 MiB of floats (about 11 minutes of stereo at 48 kHz); longer
// sounds play as streams.
constexpr uint64_t kMaxSampleFloats = uint64_t(1) << 26;

// Rejects NaN and the infinities. Setters call it before they clamp, because comparisons with NaN
// are false: a NaN pan passed through std::min and std::max would come out as -1 instead of an
// error.
bool ValidFloat(float v) { return std::isfinite(v); }
}  // namespace

// Checks the arguments, picks the byte source, builds the Sound::Impl and then opens it, either
// here or through the file queue. On failure the caller's pointer stays null. A non-blocking open
// returns FMOD_OK before the data has been looked at, so its errors show up later through the open
// state.
FMOD_RESULT System::Impl::CreateSoundImpl(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info,
                                          Sound** out)
{
    if (out == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *out = nullptr;
    if (!initialised)
        return FMOD_ERR_UNINITIALIZED;
    // cbsize must equal the structure's size exactly, which catches callers built with another
    // layout before a field is read.
    if (nameOrData == nullptr || (info != nullptr && info->cbsize != int(sizeof(FMOD_CREATESOUNDEXINFO))))
        return FMOD_ERR_INVALID_PARAM;
    // A zeroed copy stands in when no info is given, so the code below reads ex without testing
    // info again.
    FMOD_CREATESOUNDEXINFO ex{};
    if (info != nullptr)
        ex = *info;
    const bool user = (mode & FMOD_OPENUSER) != 0;
    // A user sound: its callbacks give its samples, as floats, in frames of 1 to 8 channels; it is
    // read on the caller's thread (a sample, or a non-blocking open on the file thread) or on the
    // stream thread (a stream).
    if (user && (info == nullptr || ex.pcmreadcallback == nullptr || ex.numchannels < 1 || ex.numchannels > 8 ||
                 ex.defaultfrequency <= 0 || ex.format != FMOD_SOUND_FORMAT_PCMFLOAT ||
                 ex.length < sizeof(float) * unsigned(ex.numchannels)))
        return FMOD_ERR_INVALID_PARAM;
    // Stays null for a user sound, whose samples come from its callback; Open tells the two apart
    // by FMOD_OPENUSER.
    fmodkit::ByteSource* source = nullptr;
    FMOD_RESULT r = FMOD_OK;
    if (!user && (mode & (FMOD_OPENMEMORY | FMOD_OPENMEMORY_POINT)) != 0)
        r = fmodkit::ByteSource::OpenMemory(nameOrData, ex.length, (mode & FMOD_OPENMEMORY_POINT) == 0, &source);
    else if (!user)
        r = fmodkit::ByteSource::OpenFile(files, nameOrData, ex.fileoffset, ex.length, &source);
    if (r != FMOD_OK)
        return r;
    Sound::Impl* s = fmodkit::New<Sound::Impl>();
    if (s == nullptr)
    {
        // The new sound would have taken over the source; without one it has to be freed here.
        fmodkit::Delete(source);
        return FMOD_ERR_MEMORY;
    }
    s->system = this;
    s->mode = mode;
    s->userData = ex.userdata;
    s->stream = (mode & FMOD_CREATESTREAM) != 0;
    // From here the sound owns the source, so failures further down are cleaned up by releasing
    // the sound.
    s->source = source;
    s->info = ex;
    s->wantedType = ex.suggestedsoundtype;
    {
        // The sound is listed before it is opened, so release can take the same path for a sound
        // that failed to open as for one that works.
        std::lock_guard<std::recursive_mutex> guard(lock);
        sounds.push_back(s);
    }
    if ((mode & FMOD_NONBLOCKING) != 0)
    {
        // Set before the sound is queued. Set afterwards, it could overwrite the READY or ERROR
        // state that the file thread had already stored.
        s->openState = FMOD_OPENSTATE_LOADING;
        {
            std::lock_guard<std::mutex> guard(threadLock);
            StartFileThread();
            fileQueue.push_back(s);
        }
        fileWake.notify_all();
        *out = s;
        return FMOD_OK;
    }
    r = s->Open();
    if (r != FMOD_OK)
    {
        // Open has already stored the error state, so release does not wait; it unlists the sound
        // and frees what was opened so far. s is gone afterwards.
        s->release();
        return r;
    }
    *out = s;
    return FMOD_OK;
}

// Takes over the decoder d and turns it into something playable. A stream keeps d and gets a ring
// buffer that the stream thread serves; a sample is decoded whole into pcm and d is deleted on
// each way out.
static FMOD_RESULT OpenPlayableFrom(Sound::Impl* s, fmodkit::Decoder* d)
{
    s->type = d->type;
    s->format = d->format;
    s->bits = d->bits;
    s->channels = d->channels;
    s->rate = d->rate;
    if (s->stream)
    {
        s->frames = d->frames;
        // Stored before the ring is allocated, so if that fails, FreeData still finds and deletes
        // the decoder.
        s->decoder = d;
        s->ring = fmodkit::New<StreamRing>();
        if (s->ring == nullptr)
            return FMOD_ERR_MEMORY;
        // Capacity in frames: the caller's buffer size up to 1048576, or half a second with a
        // floor of 8192. At 48000 Hz that gives 24000 frames; at 11025 Hz half a second is 5512,
        // so 8192 is used.
        const size_t capacity = s->info.decodebuffersize != 0 ? std::min<size_t>(s->info.decodebuffersize, 1u << 20)
                                                              : std::max<size_t>(size_t(s->rate) / 2, 8192);
        s->ring->capacity = capacity;
        s->ring->channels = s->channels;
        s->ring->data.assign(capacity * size_t(s->channels), 0.0f);
        // The ring is complete before the sound enters the list, because the stream thread may
        // take it up as soon as the lock is let go. streamCount is kept equal to the list's size
        // under the same lock.
        std::lock_guard<std::mutex> guard(s->system->streamLock);
        s->system->StartStreamThread();
        s->system->streams.push_back(s);
        s->system->streamCount = s->system->streams.size();
    }
    else
    {
        // Samples decode whole into one block sized from the header's frame count (a tracker
        // module's from its song's length), which also ends the decode: a count of none or past
        // the limit is refused before anything is decoded, and data that ends early or fails to
        // decode is a format error.
        const bool known = d->type != FMOD_SOUND_TYPE_TRACKER;
        const uint64_t frames = d->frames;
        const size_t channels = size_t(d->channels);
        // Dividing the limit instead of multiplying the count avoids overflow with a huge frame
        // count from a header. For stereo the limit is 67108864 / 2 = 33554432 frames.
        if (frames == 0 || frames > kMaxSampleFloats / channels)
        {
            fmodkit::Delete(d);
            return FMOD_ERR_FORMAT;
        }
        float* pcm = static_cast<float*>(fmodkit::Alloc(size_t(frames) * channels * sizeof(float), FMOD_MEMORY_SAMPLEDATA));
        if (pcm == nullptr)
        {
            fmodkit::Delete(d);
            return FMOD_ERR_MEMORY;
        }
        // Read in chunks of 32768 floats (a user sound's read callback sees the same calls).
        const uint64_t chunkFrames = (4096 * 8) / channels;
        uint64_t total = 0;
        while (total < frames)
        {
            // The last read is cut to what is left, so the decoder cannot be asked for more than
            // the block holds.
            const size_t n = d->Read(pcm + size_t(total) * channels, size_t(std::min(frames - total, chunkFrames)));
            if (n == 0)
                break;
            total += n;
        }
        // Only a tracker module may end before its announced length; its sound then has the frames
        // really decoded. With 100000 announced and 96000 read, a module is kept at 96000 while
        // another format is refused.
        const bool failed = d->failed || total == 0 || (known && total < frames);
        fmodkit::Delete(d);
        if (failed)
        {
            // pcm has not been handed to the sound yet, so FreeData would not find it.
            fmodkit::Free(pcm, FMOD_MEMORY_SAMPLEDATA);
            return FMOD_ERR_FORMAT;
        }
        s->frames = total;
        s->pcm = pcm;
    }
    s->loopStart = 0;
    // The loop end is the index of the last frame, included in the loop: 48000 frames give 0 to
    // 47999. A stream that reports no length gets 0.
    s->loopEnd = s->frames > 0 ? uint32_t(std::min<uint64_t>(s->frames - 1, 0xFFFFFFFFu)) : 0;
    return FMOD_OK;
}

// Hands the source to OpenDecoder for good: neither this function nor Open frees it afterwards,
// whether the call succeeds or fails.
static FMOD_RESULT OpenPlayable(Sound::Impl* s, fmodkit::ByteSource* source, FMOD_SOUND_TYPE type)
{
    fmodkit::Decoder* d = nullptr;
    FMOD_RESULT r = fmodkit::OpenDecoder(source, type, &s->info, s->mode, &d);
    return r == FMOD_OK ? OpenPlayableFrom(s, d) : r;
}

// Runs on the caller's thread or, for a non-blocking open, on the file thread. It takes one of
// three ways: a user sound, a bank with its sub-sounds, or a single sound. Each ends by storing
// openResult and then openState, so a thread that sees the state change also sees the result.
FMOD_RESULT Sound::Impl::Open()
{
    if ((mode & FMOD_OPENUSER) != 0)
    {
        fmodkit::Decoder* d = nullptr;
        FMOD_RESULT r = fmodkit::OpenUserDecoder(this, info, &d);
        if (r == FMOD_OK)
            r = OpenPlayableFrom(this, d);
        openResult = r;
        // The release store pairs with the acquire loads in the getters: whoever reads READY also
        // sees the type, rate and length written before it.
        openState.store(r == FMOD_OK ? FMOD_OPENSTATE_READY : FMOD_OPENSTATE_ERROR, std::memory_order_release);
        return r;
    }
    FMOD_RESULT r = FMOD_OK;
    fmodkit::ByteSource* src = source;
    // Ownership moves to src. If source kept the pointer, FreeData would delete it a second time.
    source = nullptr;
    uint8_t head[fmodkit::kBankHeaderSize] = {};
    // A short read is not an error yet, as a small sound file may be shorter than a bank header.
    // got tells IsBank how much of head is real.
    const size_t got = src->ReadAt(0, head, sizeof(head));
    if (fmodkit::IsBank(head, got))
    {
        isBank = true;
        type = FMOD_SOUND_TYPE_BANK;
        uint32_t count = 0;
        // Data recognised as a bank must hold a full header that agrees with the size of the
        // source.
        if (got < sizeof(head) || !fmodkit::ReadBankHeader(head, src->Size(), &count))
            r = FMOD_ERR_FORMAT;
        // The loop stops at the first entry that fails, which makes the whole bank fail.
        // Sub-sounds opened before that stay in the list until FreeData.
        for (uint32_t i = 0; r == FMOD_OK && i < count; ++i)
        {
            uint8_t e[fmodkit::kBankEntrySize];
            fmodkit::BankEntry entry;
            if (!src->ReadExact(fmodkit::kBankHeaderSize + uint64_t(i) * fmodkit::kBankEntrySize, e, sizeof(e)) ||
                !fmodkit::ReadBankEntry(e, count, src->Size(), &entry))
            {
                r = FMOD_ERR_FORMAT;
                break;
            }
            Sound::Impl* sub = fmodkit::New<Sound::Impl>();
            if (sub == nullptr)
            {
                r = FMOD_ERR_MEMORY;
                break;
            }
            sub->system = system;
            sub->parent = this;
            // The sub-sound is opened right here as part of the bank's own open, so it must not
            // carry the non-blocking flag.
            sub->mode = mode & ~FMOD_NONBLOCKING;
            sub->stream = stream;
            sub->info = info;
            // Added before it is opened, so FreeData also frees a sub-sound that failed halfway.
            subsounds.push_back(sub);
            fmodkit::ByteSource* range = nullptr;
            r = src->OpenRange(entry.offset, entry.size, &range);
            // Goes to OpenPlayable rather than Open, so an entry is decoded as a sound and does
            // not build sub-sounds of its own.
            if (r == FMOD_OK)
                r = OpenPlayable(sub, range,
                                 entry.kind == fmodkit::kBankEntryTracker ? FMOD_SOUND_TYPE_TRACKER : FMOD_SOUND_TYPE_UNKNOWN);
            // An entry that ends too early means a damaged bank, so the caller gets a format error
            // instead of an end of file.
            if (r == FMOD_ERR_FILE_EOF)
                r = FMOD_ERR_FORMAT;
            sub->openState = r == FMOD_OK ? FMOD_OPENSTATE_READY : FMOD_OPENSTATE_ERROR;
        }
        // The sub-sounds read through their own ranges from here on, so a range must not depend on
        // src staying alive.
        fmodkit::Delete(src);
        if (r == FMOD_OK && !subsounds.empty())
        {
            // The bank has no samples itself; it reports the channels and rate of its first
            // sub-sound. The others may differ.
            channels = subsounds[0]->channels;
            rate = subsounds[0]->rate;
        }
    }
    else if (wantedType == FMOD_SOUND_TYPE_BANK)
    {
        // The caller insisted on a bank and the data is none; src was not handed on, so it is
        // freed here.
        fmodkit::Delete(src);
        r = FMOD_ERR_FORMAT;
    }
    else
        r = OpenPlayable(this, src, wantedType);
    openResult = r;
    openState.store(r == FMOD_OK ? FMOD_OPENSTATE_READY : FMOD_OPENSTATE_ERROR, std::memory_order_release);
    return r;
}

// Frees what the sound owns, sub-sounds first, and clears the pointers, so a second call finds
// nothing left. Channels must have let go of the sound before, as pcm and the ring go away here.
void Sound::Impl::FreeData()
{
    for (Sound::Impl* sub : subsounds)
    {
        sub->FreeData();
        fmodkit::Delete(sub);
    }
    subsounds.clear();
    if (ring != nullptr)
    {
        {
            std::unique_lock<std::mutex> guard(system->streamLock);
            // Waits until the stream thread is done with this sound, then unlists it under the
            // same lock, so the thread cannot pick it up again before the ring and decoder are
            // deleted. release gets here holding the system lock, so the stream thread must not
            // wait for that lock while streamBusy names the sound.
            system->streamIdle.wait(guard, [this] { return system->streamBusy != this; });
            auto& list = system->streams;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
            system->streamCount = list.size();
        }
        fmodkit::Delete(ring);
        ring = nullptr;
    }
    fmodkit::Delete(decoder);
    decoder = nullptr;
    fmodkit::Free(pcm, FMOD_MEMORY_SAMPLEDATA);
    pcm = nullptr;
    fmodkit::Delete(source);
    source = nullptr;
}

// --- Sound ---------------------------------------------------------------------------------------

static Sound::Impl* S(Sound* s) { return static_cast<Sound::Impl*>(s); }

// Waits for an open in progress, ends the channels that use the sound, then unlists and frees it.
// The pointer, and those of its sub-sounds, are invalid after FMOD_OK.
FMOD_RESULT Sound::release()
{
    Impl* s = S(this);
    if (s->parent != nullptr)
        return FMOD_ERR_SUBSOUND_ALLOCATED;  // released with its bank
    System::Impl* sys = s->system;
    // The file thread still writes to a sound that is loading, so freeing it now would pull the
    // memory from under it.
    if (s->openState.load(std::memory_order_acquire) == FMOD_OPENSTATE_LOADING)
        sys->WaitUntilOpened(s);
    // Channels playing the sound (or one of its sub-sounds) end first, with their callbacks.
    for (Channel::Impl* ch : sys->channels)
    {
        // Channels already ending are passed over, so a channel whose end is in progress is not
        // ended twice.
        if (!ch->inUse || ch->ending || ch->sound == nullptr)
            continue;
        // The parent test catches channels that play a sub-sound, since those samples are freed
        // along with the bank.
        if (ch->sound == s || ch->sound->parent == s)
            sys->EndChannel(ch);
    }
    // Taken only after the channels have ended, so this method does not itself hold the lock while
    // EndChannel runs.
    std::lock_guard<std::recursive_mutex> guard(sys->lock);
    auto& list = sys->sounds;
    list.erase(std::remove(list.begin(), list.end(), s), list.end());
    s->FreeData();
    fmodkit::Delete(s);
    return FMOD_OK;
}

FMOD_RESULT Sound::getSystemObject(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = S(this)->system->self;
    return FMOD_OK;
}

FMOD_RESULT Sound::setUserData(void* userdata)
{
    S(this)->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT Sound::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = S(this)->userData;
    return FMOD_OK;
}

// Converts the frame count to the unit asked for; results too large for 32 bits are cut to
// 0xFFFFFFFF. At 44100 Hz, 66150 frames are 1500 ms. Bytes are counted in the source's bit depth,
// not in the floats kept in memory: 1000 stereo frames of 16 bits give 4000.
FMOD_RESULT Sound::getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype)
{
    Impl* s = S(this);
    if (length == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // While the sound is loading, the opening thread may still be writing these fields, so they
    // are read only once READY is seen.
    if (s->openState.load(std::memory_order_acquire) != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    if (lengthtype == FMOD_TIMEUNIT_MS)
        *length = s->rate > 0 ? unsigned(std::min<uint64_t>(s->frames * 1000 / uint64_t(s->rate), 0xFFFFFFFFu)) : 0;
    else if (lengthtype == FMOD_TIMEUNIT_PCM)
        *length = unsigned(std::min<uint64_t>(s->frames, 0xFFFFFFFFu));
    else if (lengthtype == FMOD_TIMEUNIT_PCMBYTES)
        *length = unsigned(std::min<uint64_t>(s->frames * uint64_t(s->channels) * uint64_t(s->bits / 8), 0xFFFFFFFFu));
    else
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

// Only the frequency comes from the data; volume 1, centre pan and priority 128 are the same for
// every sound. Null pointers are skipped.
FMOD_RESULT Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    Impl* s = S(this);
    if (s->openState.load(std::memory_order_acquire) != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    if (frequency)
        *frequency = float(s->rate);
    if (volume)
        *volume = 1.0f;
    if (pan)
        *pan = 0.0f;
    if (priority)
        *priority = 128;
    return FMOD_OK;
}

// Reports the format as the decoder gave it; samples are held as floats whatever this says.
FMOD_RESULT Sound::getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits)
{
    Impl* s = S(this);
    if (s->openState.load(std::memory_order_acquire) != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    if (type)
        *type = s->type;
    if (format)
        *format = s->format;
    if (channels)
        *channels = s->channels;
    if (bits)
        *bits = s->bits;
    return FMOD_OK;
}

// Gives 0 for a sound that is not a bank. It needs READY because the list grows while the bank
// opens.
FMOD_RESULT Sound::getNumSubSounds(int* numsubsounds)
{
    Impl* s = S(this);
    if (numsubsounds == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (s->openState.load(std::memory_order_acquire) != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    *numsubsounds = int(s->subsounds.size());
    return FMOD_OK;
}

// The sub-sound still belongs to its bank: release on it is refused, and it disappears when the
// bank is released.
FMOD_RESULT Sound::getSubSound(int index, Sound** subsound)
{
    Impl* s = S(this);
    if (subsound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *subsound = nullptr;
    if (s->openState.load(std::memory_order_acquire) != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    if (index < 0 || size_t(index) >= s->subsounds.size())
        return FMOD_ERR_INVALID_PARAM;
    *subsound = s->subsounds[size_t(index)];
    return FMOD_OK;
}

// Answers in each state, including loading and error, so callers can poll it after a non-blocking
// open. The state is loaded once so that the values returned agree with each other; buffering is
// either 0 or 100, with no steps between.
FMOD_RESULT Sound::getOpenState(FMOD_OPENSTATE* openstate, unsigned int* percentbuffered, bool* starving, bool* diskbusy)
{
    Impl* s = S(this);
    const int state = s->openState.load(std::memory_order_acquire);
    if (openstate)
        *openstate = state;
    if (percentbuffered)
        *percentbuffered = state == FMOD_OPENSTATE_READY ? 100 : 0;
    if (starving)
        *starving = false;
    if (diskbusy)
        *diskbusy = state == FMOD_OPENSTATE_LOADING;
    return FMOD_OK;
}

// Call it once the sound is ready, because opening writes the default points over earlier ones.
// Start and end may be equal, and the end frame is part of the loop.
FMOD_RESULT Sound::setLoopPoints(unsigned int loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int loopend,
                                 FMOD_TIMEUNIT loopendtype)
{
    Impl* s = S(this);
    if (loopstarttype != FMOD_TIMEUNIT_PCM && loopstarttype != FMOD_TIMEUNIT_MS)
        return FMOD_ERR_INVALID_PARAM;
    if (loopendtype != FMOD_TIMEUNIT_PCM && loopendtype != FMOD_TIMEUNIT_MS)
        return FMOD_ERR_INVALID_PARAM;
    auto toPcm = [s](unsigned int v, FMOD_TIMEUNIT t) {
        // Widened to 64 bits before multiplying: 1500 ms at 44100 Hz is 66150000 before the
        // division and 66150 after it, while longer times would overflow 32 bits.
        return t == FMOD_TIMEUNIT_PCM ? v : unsigned(uint64_t(v) * uint64_t(std::max(s->rate, 0)) / 1000);
    };
    const unsigned int a = toPcm(loopstart, loopstarttype), b = toPcm(loopend, loopendtype);
    // Compared after conversion, as the two points may be given in different units.
    if (a > b)
        return FMOD_ERR_INVALID_PARAM;
    // An end past the data is kept as given; playback loops at the last frame.
    std::lock_guard<std::recursive_mutex> guard(s->system->lock);
    // Both points change under the lock, so code holding it does not see a new start with an old
    // end.
    s->loopStart = a;
    s->loopEnd = b;
    return FMOD_OK;
}

FMOD_RESULT Sound::getLoopPoints(unsigned int* loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int* loopend,
                                 FMOD_TIMEUNIT loopendtype)
{
    Impl* s = S(this);
    // Rounds down, as setLoopPoints does, so milliseconds may come back one lower: at 44100 Hz, 1
    // ms is stored as frame 44 and read back as 0. A unit other than PCM is treated as
    // milliseconds.
    auto fromPcm = [s](unsigned int v, FMOD_TIMEUNIT t) {
        return t == FMOD_TIMEUNIT_PCM || s->rate <= 0 ? v : unsigned(uint64_t(v) * 1000 / uint64_t(s->rate));
    };
    if (loopstart)
        *loopstart = fromPcm(s->loopStart, loopstarttype);
    if (loopend)
        *loopend = fromPcm(s->loopEnd, loopendtype);
    return FMOD_OK;
}

// The mode given at creation; Channel::setMode changes the channel's copy and not this one.
FMOD_RESULT Sound::getMode(FMOD_MODE* mode)
{
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mode = S(this)->mode;
    return FMOD_OK;
}

// --- Channel -------------------------------------------------------------------------------------

// Calls that change the sound's place in the graph, its position, delays or mode take the system
// lock. The parameter calls (CHANNEL_PARAMETER) touch only the channel's mixing record and what
// the caller's thread alone reads, so they never wait for a block in progress.
#define CHANNEL_PARAMETER                                      \
    Channel::Impl* ch = static_cast<Channel::Impl*>(this);     \
    if (!ch->inUse)                                            \
        return FMOD_ERR_INVALID_HANDLE
// Declares ch and guard in the method's own scope, so it stands first and the lock is held until
// the method returns. The lock is recursive, so helpers that take it again on the same thread do
// not block.
#define CHANNEL_BEGIN  \
    CHANNEL_PARAMETER; \
    std::lock_guard<std::recursive_mutex> guard(ch->system->lock)

FMOD_RESULT Channel::stop()
{
    Channel::Impl* ch = static_cast<Channel::Impl*>(this);
    if (!ch->inUse)
        return FMOD_ERR_INVALID_HANDLE;
    // A stop during the channel's own end, for example from its callback, succeeds without
    // starting the end again.
    if (ch->ending)
        return FMOD_OK;
    ch->system->EndChannel(ch);
    return FMOD_OK;
}

FMOD_RESULT Channel::setPaused(bool paused)
{
    CHANNEL_PARAMETER;
    ch->paused = paused;
    return FMOD_OK;
}

FMOD_RESULT Channel::getPaused(bool* paused)
{
    CHANNEL_PARAMETER;
    if (paused == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *paused = ch->paused;
    return FMOD_OK;
}

// Clamps to 0 to 1, so a channel cannot amplify; a ChannelGroup's volume has no upper limit. NaN
// and infinities are errors instead.
FMOD_RESULT Channel::setVolume(float volume)
{
    CHANNEL_PARAMETER;
    if (!ValidFloat(volume))
        return FMOD_ERR_INVALID_FLOAT;
    ch->volume = std::max(0.0f, std::min(volume, 1.0f));
    return FMOD_OK;
}

FMOD_RESULT Channel::getVolume(float* volume)
{
    CHANNEL_PARAMETER;
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *volume = ch->volume;
    return FMOD_OK;
}

// Zero and negative rates become 1 Hz rather than stopping or reversing the sound. With output at
// 48000 Hz the upper limit is 768000.
FMOD_RESULT Channel::setFrequency(float frequency)
{
    CHANNEL_PARAMETER;
    if (!ValidFloat(frequency))
        return FMOD_ERR_INVALID_FLOAT;
    // Playback runs forward only; the rate is kept to a sane range.
    ch->frequency = std::max(1.0f, std::min(frequency, float(ch->system->rate) * 16.0f));
    return FMOD_OK;
}

FMOD_RESULT Channel::getFrequency(float* frequency)
{
    CHANNEL_PARAMETER;
    if (frequency == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *frequency = ch->frequency;
    return FMOD_OK;
}

FMOD_RESULT Channel::setPan(float pan)
{
    CHANNEL_PARAMETER;
    if (!ValidFloat(pan))
        return FMOD_ERR_INVALID_FLOAT;
    ch->pan = std::max(-1.0f, std::min(pan, 1.0f));
    return FMOD_OK;
}

// Each delay is a 64-bit number given in two halves: high 1 and low 5 make 4294967301. Both halves
// 0 mark it as not set.
FMOD_RESULT Channel::setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo)
{
    CHANNEL_BEGIN;
    if (delaytype < FMOD_DELAYTYPE_END_MS || delaytype >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    ch->delay[delaytype] = uint64_t(delayhi) << 32 | delaylo;
    ch->delaySet[delaytype] = delayhi != 0 || delaylo != 0;
    // Also turned into an absolute end time: 500 ms at 48000 Hz ends 24000 clock steps from now.
    // Only the low half counts as milliseconds. The lock keeps the clock still between reading it
    // and storing the sum.
    if (delaytype == FMOD_DELAYTYPE_END_MS && ch->delaySet[delaytype])
    {
        // Milliseconds from now, as a clock value.
        ch->delay[FMOD_DELAYTYPE_DSPCLOCK_END] = ch->system->clock + uint64_t(delaylo) * uint64_t(ch->system->rate) / 1000;
        ch->delaySet[FMOD_DELAYTYPE_DSPCLOCK_END] = true;
    }
    return FMOD_OK;
}

// Returns the value as stored. After END_MS was set, that type gives back the milliseconds, while
// DSPCLOCK_END gives the clock value worked out from them.
FMOD_RESULT Channel::getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo)
{
    CHANNEL_BEGIN;
    if (delaytype < FMOD_DELAYTYPE_END_MS || delaytype >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    if (delayhi)
        *delayhi = unsigned(ch->delay[delaytype] >> 32);
    if (delaylo)
        *delaylo = unsigned(ch->delay[delaytype]);
    return FMOD_OK;
}

FMOD_RESULT Channel::setMute(bool mute)
{
    CHANNEL_PARAMETER;
    ch->mute = mute;
    return FMOD_OK;
}

// Accepts 0 to 256, both included; other values are refused and not clamped.
FMOD_RESULT Channel::setPriority(int priority)
{
    CHANNEL_PARAMETER;
    if (priority < 0 || priority > 256)
        return FMOD_ERR_INVALID_PARAM;
    ch->priority = priority;
    return FMOD_OK;
}

// A sample only needs a new position, while a stream posts a seek request in its ring that the
// stream thread carries out later. At 44100 Hz, 2000 ms is frame 88200.
FMOD_RESULT Channel::setPosition(unsigned int position, FMOD_TIMEUNIT postype)
{
    CHANNEL_BEGIN;
    Sound::Impl* s = ch->sound;
    // A channel playing a DSP unit has no sound and so no position to set.
    if (s == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    uint64_t frame;
    if (postype == FMOD_TIMEUNIT_PCM)
        frame = position;
    else if (postype == FMOD_TIMEUNIT_MS)
        frame = uint64_t(position) * uint64_t(s->rate) / 1000;
    else
        return FMOD_ERR_INVALID_PARAM;
    // The frame count itself is already outside: 48000 frames allow 0 to 47999. A stream of
    // unknown length has 0 frames and skips the test.
    if (s->frames != 0 && frame >= s->frames)
        return FMOD_ERR_INVALID_POSITION;
    if (!s->stream)
    {
        ch->position = double(frame);
        return FMOD_OK;
    }
    // The ring's lock is taken inside the system lock; code that needs both must keep this order
    // to avoid a deadlock.
    std::lock_guard<std::mutex> rg(s->ring->lock);
    if (s->ring->seekPending)
        return FMOD_ERR_NOTREADY;  // the stream thread has not taken the last request yet
    s->ring->generation++;
    s->ring->seekPending = true;
    s->ring->seekFrame = frame;
    // Drops what was buffered for the old position. Clearing eof lets a stream that had reached
    // its end be read again.
    s->ring->count = 0;
    s->ring->eof = false;
    ch->streamPrimed = false;
    ch->streamFrac = 0.0;
    // getPosition adds this count to position for a stream, so both are reset together; otherwise
    // the frames played before the seek would be added to the new place.
    ch->streamConsumed = 0;
    ch->position = double(frame);
    return FMOD_OK;
}

// For a stream, position is the start of the current run and streamConsumed the frames taken
// since: a seek to 48000 followed by 1200 frames reads 49200. Fractions of a frame are cut off.
FMOD_RESULT Channel::getPosition(unsigned int* position, FMOD_TIMEUNIT postype)
{
    CHANNEL_BEGIN;
    if (position == nullptr || ch->sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    const double frame = ch->sound->stream ? ch->position + double(ch->streamConsumed) : ch->position;
    if (postype == FMOD_TIMEUNIT_PCM)
        *position = unsigned(frame);
    else if (postype == FMOD_TIMEUNIT_MS)
        *position = ch->sound->rate > 0 ? unsigned(frame * 1000.0 / ch->sound->rate) : 0;
    else
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

FMOD_RESULT Channel::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    CHANNEL_PARAMETER;
    if (prop == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // The gain is recomputed only when Direct changes, which spares repeated calls the conversion.
    // The test needs the old value, so it comes before the copy.
    if (prop->Direct != ch->reverb.Direct)
        ch->directGain = fmodkit::MillibelsToGain(prop->Direct);
    ch->reverb = *prop;
    return FMOD_OK;
}

FMOD_RESULT Channel::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    CHANNEL_PARAMETER;
    if (prop == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *prop = ch->reverb;
    return FMOD_OK;
}

// Null means the master group. Old outputs are cut first, or the channel would be heard through
// both groups. ch->group and the graph have to change together, because ChannelGroup::release
// finds its channels by ch->group.
FMOD_RESULT Channel::setChannelGroup(ChannelGroup* channelgroup)
{
    CHANNEL_BEGIN;
    ChannelGroup::Impl* g = channelgroup != nullptr ? static_cast<ChannelGroup::Impl*>(channelgroup) : ch->system->master;
    while (!ch->unit->outputs.empty())
        DSPDisconnect(ch->unit->outputs.back());
    ch->group = g;
    // The reading unit comes first, the unit that supplies sound second: the group's unit gets the
    // channel's unit as an input.
    return DSPConnect(g->unit, ch->unit, nullptr);
}

FMOD_RESULT Channel::getChannelGroup(ChannelGroup** channelgroup)
{
    CHANNEL_BEGIN;
    if (channelgroup == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *channelgroup = ch->group;
    return FMOD_OK;
}

FMOD_RESULT Channel::setCallback(FMOD_CHANNEL_CALLBACK callback)
{
    CHANNEL_BEGIN;
    ch->callback = callback;
    return FMOD_OK;
}

// Refused on a channel in 2D mode. A null position or velocity leaves that value as it was.
FMOD_RESULT Channel::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)
{
    CHANNEL_PARAMETER;
    if ((ch->mode & FMOD_3D) == 0)
        return FMOD_ERR_NEEDS3D;
    if (pos)
        ch->pos = *pos;
    if (vel)
        ch->vel = *vel;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DMinMaxDistance(float mindistance, float maxdistance)
{
    CHANNEL_PARAMETER;
    if ((ch->mode & FMOD_3D) == 0)
        return FMOD_ERR_NEEDS3D;
    // Written as negated comparisons so that NaN fails them. Checking the larger distance for
    // infinity is enough, since the smaller one cannot exceed it. Equal distances are allowed.
    if (!(mindistance >= 0) || !(maxdistance >= mindistance) || !ValidFloat(maxdistance))
        return FMOD_ERR_INVALID_PARAM;
    ch->minDistance = mindistance;
    ch->maxDistance = maxdistance;
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DMinMaxDistance(float* mindistance, float* maxdistance)
{
    CHANNEL_PARAMETER;
    if (mindistance)
        *mindistance = ch->minDistance;
    if (maxdistance)
        *maxdistance = ch->maxDistance;
    return FMOD_OK;
}

// Angles in degrees with 0 <= inside <= outside <= 360, and a volume of 0 to 1. The negated tests
// also refuse NaN. Nothing is stored unless all three values pass.
FMOD_RESULT Channel::set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume)
{
    CHANNEL_PARAMETER;
    if (!(insideconeangle >= 0) || !(outsideconeangle >= insideconeangle) || outsideconeangle > 360.0f ||
        !(outsidevolume >= 0) || outsidevolume > 1.0f)
        return FMOD_ERR_INVALID_PARAM;
    ch->coneInside = insideconeangle;
    ch->coneOutside = outsideconeangle;
    ch->coneOutsideVolume = outsidevolume;
    return FMOD_OK;
}

// Stored as given, without scaling to unit length.
FMOD_RESULT Channel::set3DConeOrientation(FMOD_VECTOR* orientation)
{
    CHANNEL_PARAMETER;
    if (orientation == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ch->coneOrientation = *orientation;
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DConeOrientation(FMOD_VECTOR* orientation)
{
    CHANNEL_PARAMETER;
    if (orientation == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *orientation = ch->coneOrientation;
    return FMOD_OK;
}

// Takes 0 to 360 degrees; like the next two setters it refuses values outside the range, NaN
// included, rather than clamping them.
FMOD_RESULT Channel::set3DSpread(float angle)
{
    CHANNEL_PARAMETER;
    if (!(angle >= 0) || angle > 360.0f)
        return FMOD_ERR_INVALID_PARAM;
    ch->spread = angle;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DPanLevel(float level)
{
    CHANNEL_PARAMETER;
    if (!(level >= 0) || level > 1.0f)
        return FMOD_ERR_INVALID_PARAM;
    ch->panLevel = level;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DDopplerLevel(float level)
{
    CHANNEL_PARAMETER;
    if (!(level >= 0) || level > 5.0f)
        return FMOD_ERR_INVALID_PARAM;
    ch->dopplerLevel = level;
    return FMOD_OK;
}

// Written without CHANNEL_PARAMETER so that a dead handle still sets the answer to false before
// the error is returned; a caller that ignores the result then reads a usable value.
FMOD_RESULT Channel::isPlaying(bool* isplaying)
{
    Channel::Impl* ch = static_cast<Channel::Impl*>(this);
    if (isplaying == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (!ch->inUse)
    {
        *isplaying = false;
        return FMOD_ERR_INVALID_HANDLE;
    }
    *isplaying = ch->mixing;
    return FMOD_OK;
}

FMOD_RESULT Channel::isVirtual(bool* isvirtual)
{
    CHANNEL_PARAMETER;
    if (isvirtual == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *isvirtual = ch->isVirtual;
    return FMOD_OK;
}

// Replaces loop bits only when some are given, and likewise the 2D and 3D bits; other bits are
// ignored. LOOP_NORMAL on a channel with 3D and LOOP_OFF leaves 3D and LOOP_NORMAL.
FMOD_RESULT Channel::setMode(FMOD_MODE mode)
{
    CHANNEL_BEGIN;
    const FMOD_MODE loopBits = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI;
    if ((mode & loopBits) != 0)
    {
        ch->mode = (ch->mode & ~loopBits) | (mode & loopBits);
        if (ch->sound != nullptr && ch->sound->stream)
        {
            std::lock_guard<std::mutex> rg(ch->sound->ring->lock);
            // The ring holds its own copy of the setting, so it has to follow the mode. Only
            // LOOP_NORMAL makes a stream loop; LOOP_BIDI does not.
            ch->sound->ring->loop = (ch->mode & FMOD_LOOP_NORMAL) != 0;
        }
    }
    if ((mode & (FMOD_2D | FMOD_3D)) != 0)
        ch->mode = (ch->mode & ~(FMOD_2D | FMOD_3D)) | (mode & (FMOD_2D | FMOD_3D));
    return FMOD_OK;
}

FMOD_RESULT Channel::getMode(FMOD_MODE* mode)
{
    CHANNEL_BEGIN;
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mode = ch->mode;
    return FMOD_OK;
}

FMOD_RESULT Channel::setUserData(void* userdata)
{
    CHANNEL_PARAMETER;
    ch->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT Channel::getUserData(void** userdata)
{
    CHANNEL_PARAMETER;
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = ch->userData;
    return FMOD_OK;
}

// The result may be null, as a channel can play a DSP unit instead of a sound.
FMOD_RESULT Channel::getCurrentSound(Sound** sound)
{
    CHANNEL_BEGIN;
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *sound = ch->sound;
    return FMOD_OK;
}

FMOD_RESULT Channel::getDSPHead(DSP** dsp)
{
    CHANNEL_BEGIN;
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = ch->unit;
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DAudibility(float* audibility)
{
    CHANNEL_PARAMETER;
    if (audibility == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *audibility = ch->gain3D;
    return FMOD_OK;
}

#undef CHANNEL_BEGIN
#undef CHANNEL_PARAMETER

// --- ChannelGroup --------------------------------------------------------------------------------

static ChannelGroup::Impl* G(ChannelGroup* g) { return static_cast<ChannelGroup::Impl*>(g); }

// Dissolves the group without stopping its sounds: channels and child groups go to the master
// group, added units are taken off the chain, and only then is the group's own unit freed. The
// master group cannot be released, as it is where the others are moved.
FMOD_RESULT ChannelGroup::release()
{
    Impl* g = G(this);
    if (g->master)
        return FMOD_ERR_INVALID_HANDLE;
    System::Impl* sys = g->system;
    std::lock_guard<std::recursive_mutex> guard(sys->lock);
    // Raised on changes to the group tree, a group's volume or its audibility factor, so a new
    // method that alters one of these has to raise it too.
    ++sys->groupSerial;
    // Its channels and groups move to the master group.
    for (Channel::Impl* ch : sys->channels)
        if (ch->inUse && ch->group == g)
        {
            while (!ch->unit->outputs.empty())
                DSPDisconnect(ch->unit->outputs.back());
            ch->group = sys->master;
            DSPConnect(sys->master->unit, ch->unit, nullptr);
        }
    for (ChannelGroup::Impl* child : g->children)
    {
        // The child is moved by the top of its chain, not its own unit, so effects added to the
        // child stay between it and the master.
        DSP::Impl* top = child->Top();
        while (!top->outputs.empty())
            DSPDisconnect(top->outputs.back());
        child->parent = sys->master;
        sys->master->children.push_back(child);
        DSPConnect(sys->master->unit, top, nullptr);
    }
    if (g->parent != nullptr)
    {
        auto& c = g->parent->children;
        // Without this the parent would keep a pointer to the deleted group.
        c.erase(std::remove(c.begin(), c.end(), g), c.end());
    }
    // Units added to the group stay alive (their owner releases them) but leave the chain.
    for (DSP::Impl* d : sys->dsps)
        if (d->chainOf == g)
        {
            // Cleared so that the unit can be given to addDSP again, which refuses one that
            // belongs to a chain or still has connections.
            d->chainOf = nullptr;
            while (!d->inputs.empty())
                DSPDisconnect(d->inputs.back());
            while (!d->outputs.empty())
                DSPDisconnect(d->outputs.back());
        }
    FreeUnit(g->unit);
    auto& list = sys->groups;
    list.erase(std::remove(list.begin(), list.end(), g), list.end());
    fmodkit::Delete(g);
    return FMOD_OK;
}

// Moves the group under this one, out of its former parent if it had one. Its whole chain comes
// along, since the top unit is what gets connected.
FMOD_RESULT ChannelGroup::addGroup(ChannelGroup* group)
{
    Impl* g = G(this);
    if (group == nullptr || group == this)
        return FMOD_ERR_INVALID_PARAM;
    Impl* child = G(group);
    // Walks up from this group to the root. If the new child is found on the way, the link would
    // close a circle: with B inside A, B cannot take A.
    for (Impl* p = g; p != nullptr; p = p->parent)
        if (p == child)
            return FMOD_ERR_DSP_CONNECTION;
    std::lock_guard<std::recursive_mutex> guard(g->system->lock);
    DSP::Impl* top = child->Top();
    while (!top->outputs.empty())
        DSPDisconnect(top->outputs.back());
    if (child->parent != nullptr)
    {
        auto& c = child->parent->children;
        c.erase(std::remove(c.begin(), c.end(), child), c.end());
    }
    child->parent = g;
    ++g->system->groupSerial;
    g->children.push_back(child);
    return DSPConnect(g->unit, top, nullptr);
}

FMOD_RESULT ChannelGroup::getParentGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *group = G(this)->parent;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getDSPHead(DSP** dsp)
{
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(G(this)->system->lock);
    *dsp = G(this)->Top();
    return FMOD_OK;
}

// Puts a free unit at the output end of the group's chain. With group unit U feeding M, adding X
// gives U to X to M; adding Y next gives U to X to Y to M, so the unit added last works on the
// sound last.
FMOD_RESULT ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
{
    Impl* g = G(this);
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    DSP::Impl* d = static_cast<DSP::Impl*>(dsp);
    // The units that belong to channels and groups are managed by these and cannot be added as
    // effects.
    if (d->kind != DSP::Impl::kCustom && d->kind != DSP::Impl::kBuiltin)
        return FMOD_ERR_INVALID_PARAM;
    if (d->chainOf != nullptr || !d->inputs.empty() || !d->outputs.empty())
        return FMOD_ERR_DSP_CONNECTION;
    std::lock_guard<std::recursive_mutex> guard(g->system->lock);
    // The unit goes on top of the chain: it takes over the top's outputs and reads the old top.
    DSP::Impl* top = g->Top();
    while (!top->outputs.empty())
    {
        DSPConnection::Impl* c = top->outputs.back();
        // Output and mix are copied out first, because the connection must not be used after
        // DSPDisconnect. Each turn removes one output of the old top, and the new link starts at
        // d, so the loop comes to an end.
        DSP::Impl* out = c->output;
        float mix = c->mix;
        DSPDisconnect(c);
        DSPConnection::Impl* n = nullptr;
        DSPConnect(out, d, &n);
        // Carries the old level over, so a link to the parent set to 0.5 is still 0.5 after the
        // unit is added.
        if (n != nullptr)
            n->mix = mix;
    }
    d->chainOf = g;
    d->active = true;
    DSPConnection::Impl* in = nullptr;
    FMOD_RESULT r = DSPConnect(d, top, &in);
    // The caller gets the link between the new unit and the old top, not the links towards the
    // parent; it is null if the connection was not made.
    if (connection != nullptr)
        *connection = in;
    return r;
}

// Negative values become 0, but there is no upper limit: a group, unlike a channel, may amplify.
FMOD_RESULT ChannelGroup::setVolume(float volume)
{
    if (!ValidFloat(volume))
        return FMOD_ERR_INVALID_FLOAT;
    std::lock_guard<std::recursive_mutex> guard(G(this)->system->lock);
    G(this)->volume = std::max(0.0f, volume);
    ++G(this)->system->groupSerial;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getVolume(float* volume)
{
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *volume = G(this)->volume;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setAudibilityFactor(float factor)
{
    if (!ValidFloat(factor) || factor < 0)
        return FMOD_ERR_INVALID_PARAM;
    G(this)->audibilityFactor = factor;  // read only by update's voice choice
    ++G(this)->system->groupSerial;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getName(char* name, int namelen)
{
    if (name == nullptr || namelen <= 0)
        return FMOD_ERR_INVALID_PARAM;
    // strncpy writes no terminator when the name fills the space, hence the explicit 0 below. With
    // namelen 5, a group called Music comes back as Musi.
    std::strncpy(name, G(this)->name, size_t(namelen) - 1);
    name[namelen - 1] = 0;
    return FMOD_OK;
}

// Counts the channels directly in this group; those in child groups are not included.
FMOD_RESULT ChannelGroup::getNumChannels(int* numchannels)
{
    if (numchannels == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(G(this)->system->lock);
    int n = 0;
    for (Channel::Impl* ch : G(this)->system->channels)
        n += ch->inUse && ch->group == G(this);
    *numchannels = n;
    return FMOD_OK;
}

// --- DSP -----------------------------------------------------------------------------------------

static DSP::Impl* D(DSP* d) { return static_cast<DSP::Impl*>(d); }

// Takes the unit out of the graph but keeps it alive for later use. In a chain with a single
// input, its neighbours are joined again: with U to X to M, removing X leaves U to M. Otherwise
// its connections are simply cut.
FMOD_RESULT DSP::remove()
{
    DSP::Impl* d = D(this);
    std::lock_guard<std::recursive_mutex> guard(d->system->lock);
    // Taken out of a chain, the unit's inputs feed its outputs directly.
    if (d->chainOf != nullptr && d->inputs.size() == 1)
    {
        DSP::Impl* below = d->inputs[0]->input;
        // Targets and levels are saved first, because the disconnects below empty the list they
        // come from.
        fmodkit::Vector<std::pair<DSP::Impl*, float>> outs;
        for (DSPConnection::Impl* c : d->outputs)
            outs.push_back({c->output, c->mix});
        while (!d->outputs.empty())
            DSPDisconnect(d->outputs.back());
        DSPDisconnect(d->inputs[0]);
        for (auto& o : outs)
        {
            DSPConnection::Impl* n = nullptr;
            DSPConnect(o.first, below, &n);
            // The rebuilt link takes the level of the unit's output; the level of its former input
            // is dropped.
            if (n != nullptr)
                n->mix = o.second;
        }
    }
    else
    {
        while (!d->inputs.empty())
            DSPDisconnect(d->inputs.back());
        while (!d->outputs.empty())
            DSPDisconnect(d->outputs.back());
    }
    d->chainOf = nullptr;
    return FMOD_OK;
}

// Takes the unit out of the graph, ends the channels that play it, runs its release callback and
// then frees it. Units owned by channels or groups are refused, as these free them themselves.
FMOD_RESULT DSP::release()
{
    DSP::Impl* d = D(this);
    if (d->kind != DSP::Impl::kCustom && d->kind != DSP::Impl::kBuiltin)
        return FMOD_ERR_INVALID_HANDLE;
    System::Impl* sys = d->system;
    remove();
    // Channels that play the unit end first.
    for (Channel::Impl* ch : sys->channels)
        if (ch->inUse && !ch->ending && ch->playDsp == d)
            sys->EndChannel(ch);
    std::lock_guard<std::recursive_mutex> guard(sys->lock);
    // The callback comes before FreeUnit, since it still needs the unit's state to free its own
    // data.
    if (d->kind == DSP::Impl::kCustom && d->desc.release != nullptr)
        d->desc.release(&d->state);
    auto& list = sys->dsps;
    // Unlisted before it is freed, so the list does not hold a pointer to a dead unit.
    list.erase(std::remove(list.begin(), list.end(), d), list.end());
    FreeUnit(d);
    return FMOD_OK;
}

// Indexes follow the current list and may shift when a connection is made or cut, so they should
// not be kept across changes to the graph.
FMOD_RESULT DSP::getInput(int index, DSP** input, DSPConnection** inputconnection)
{
    DSP::Impl* d = D(this);
    std::lock_guard<std::recursive_mutex> guard(d->system->lock);
    if (index < 0 || size_t(index) >= d->inputs.size())
        return FMOD_ERR_INVALID_PARAM;
    if (input)
        *input = d->inputs[size_t(index)]->input;
    if (inputconnection)
        *inputconnection = d->inputs[size_t(index)];
    return FMOD_OK;
}

FMOD_RESULT DSP::getOutput(int index, DSP** output, DSPConnection** outputconnection)
{
    DSP::Impl* d = D(this);
    std::lock_guard<std::recursive_mutex> guard(d->system->lock);
    if (index < 0 || size_t(index) >= d->outputs.size())
        return FMOD_ERR_INVALID_PARAM;
    if (output)
        *output = d->outputs[size_t(index)]->output;
    if (outputconnection)
        *outputconnection = d->outputs[size_t(index)];
    return FMOD_OK;
}

FMOD_RESULT DSP::getNumInputs(int* numinputs)
{
    if (numinputs == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(D(this)->system->lock);
    *numinputs = int(D(this)->inputs.size());
    return FMOD_OK;
}

FMOD_RESULT DSP::getNumOutputs(int* numoutputs)
{
    if (numoutputs == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(D(this)->system->lock);
    *numoutputs = int(D(this)->outputs.size());
    return FMOD_OK;
}

// Makes this unit read from target. The link is a plain one: chainOf is not set, so the unit does
// not become part of a group's chain.
FMOD_RESULT DSP::addInput(DSP* target, DSPConnection** connection)
{
    if (target == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(D(this)->system->lock);
    DSPConnection::Impl* c = nullptr;
    FMOD_RESULT r = DSPConnect(D(this), D(target), &c);
    if (connection)
        *connection = c;
    return r;
}

// Cuts one side or both without joining the neighbours. chainOf is left alone, so a unit in a
// group's chain is taken out with remove, which clears it.
FMOD_RESULT DSP::disconnectAll(bool inputs, bool outputs)
{
    DSP::Impl* d = D(this);
    std::lock_guard<std::recursive_mutex> guard(d->system->lock);
    if (inputs)
        while (!d->inputs.empty())
            DSPDisconnect(d->inputs.back());
    if (outputs)
        while (!d->outputs.empty())
            DSPDisconnect(d->outputs.back());
    return FMOD_OK;
}

FMOD_RESULT DSP::getInfo(char* name, unsigned int* version, int* channels, int* configwidth, int* configheight)
{
    DSP::Impl* d = D(this);
    if (name)
    {
        // Copies a fixed 32 bytes, so the caller's buffer must be at least that large; the last
        // byte is always made the terminator.
        std::memcpy(name, d->name, 32);
        name[31] = 0;
    }
    if (version)
        *version = d->desc.version;
    if (channels)
        *channels = d->desc.channels;
    if (configwidth)
        *configwidth = d->desc.configwidth;
    if (configheight)
        *configheight = d->desc.configheight;
    return FMOD_OK;
}

FMOD_RESULT DSP::getBypass(bool* bypass)
{
    if (bypass == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(D(this)->system->lock);
    *bypass = D(this)->bypass;
    return FMOD_OK;
}

FMOD_RESULT DSP::setBypass(bool bypass)
{
    // Flags that the mixer may use are changed under the system lock, so the call may wait for a
    // block in progress.
    std::lock_guard<std::recursive_mutex> guard(D(this)->system->lock);
    D(this)->bypass = bypass;
    return FMOD_OK;
}

FMOD_RESULT DSP::setActive(bool active)
{
    std::lock_guard<std::recursive_mutex> guard(D(this)->system->lock);
    D(this)->active = active;
    return FMOD_OK;
}

FMOD_RESULT DSP::getActive(bool* active)
{
    if (active == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> guard(D(this)->system->lock);
    *active = D(this)->active;
    return FMOD_OK;
}

// A built-in unit stores the value in one of four slots; a custom unit checks it against its own
// description and passes it to its callback, which runs with the system lock held.
FMOD_RESULT DSP::setParameter(int index, float value)
{
    DSP::Impl* d = D(this);
    std::lock_guard<std::recursive_mutex> guard(d->system->lock);
    if (d->kind == DSP::Impl::kBuiltin)
    {
        // Only the index and finiteness are tested for built-in units; no range is applied here.
        if (index < 0 || index >= 4 || !ValidFloat(value))
            return FMOD_ERR_INVALID_PARAM;
        d->params[index] = value;
        return FMOD_OK;
    }
    if (index < 0 || index >= d->desc.numparameters)
        return FMOD_ERR_INVALID_PARAM;
    const FMOD_DSP_PARAMETERDESC& p = d->desc.paramdesc[index];
    // NaN fails both comparisons and is refused along with values outside the range. The limits
    // themselves are allowed.
    if (!(value >= p.min && value <= p.max))
        return FMOD_ERR_INVALID_PARAM;
    return d->desc.setparameter != nullptr ? d->desc.setparameter(&d->state, index, value) : FMOD_OK;
}

// Gives the value as a number, as text, or both; a null pointer skips that part. Built-in units
// format the stored value, so 0.5 reads as 0.5, while custom units supply both through their
// callback.
FMOD_RESULT DSP::getParameter(int index, float* value, char* valuestr, int valuestrlen)
{
    DSP::Impl* d = D(this);
    std::lock_guard<std::recursive_mutex> guard(d->system->lock);
    if (d->kind == DSP::Impl::kBuiltin)
    {
        if (index < 0 || index >= 4)
            return FMOD_ERR_INVALID_PARAM;
        if (value)
            *value = d->params[index];
        if (valuestr && valuestrlen > 0)
            std::snprintf(valuestr, size_t(valuestrlen), "%g", double(d->params[index]));
        return FMOD_OK;
    }
    if (index < 0 || index >= d->desc.numparameters)
        return FMOD_ERR_INVALID_PARAM;
    float v = 0.0f;
    // The callback may write at most 32 characters, the terminator included. Starting from zeros
    // gives an empty text if it writes nothing or is absent.
    char text[32] = {};
    FMOD_RESULT r = d->desc.getparameter != nullptr ? d->desc.getparameter(&d->state, index, &v, text) : FMOD_OK;
    if (value)
        *value = v;
    if (valuestr && valuestrlen > 0)
    {
        // The text goes through the local buffer because the callback is not told the length of
        // the caller's.
        std::strncpy(valuestr, text, size_t(valuestrlen) - 1);
        valuestr[valuestrlen - 1] = 0;
    }
    return r;
}

FMOD_RESULT DSP::getNumParameters(int* numparams)
{
    if (numparams == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *numparams = D(this)->kind == DSP::Impl::kBuiltin ? 4 : D(this)->desc.numparameters;
    return FMOD_OK;
}

// Clears the sound history, that is filter memory, delay line and phase, and keeps the parameters.
// The delay line keeps its length. A custom unit then resets its own data through its callback.
FMOD_RESULT DSP::reset()
{
    DSP::Impl* d = D(this);
    std::lock_guard<std::recursive_mutex> guard(d->system->lock);
    std::memset(d->filterState, 0, sizeof(d->filterState));
    std::fill(d->delayLine.begin(), d->delayLine.end(), 0.0f);
    d->phase = 0.0;
    return d->kind == DSP::Impl::kCustom && d->desc.reset != nullptr ? d->desc.reset(&d->state) : FMOD_OK;
}

FMOD_RESULT DSP::setUserData(void* userdata)
{
    D(this)->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT DSP::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = D(this)->userData;
    return FMOD_OK;
}

// --- DSPConnection -------------------------------------------------------------------------------

FMOD_RESULT DSPConnection::setMix(float volume)
{
    DSPConnection::Impl* c = static_cast<DSPConnection::Impl*>(this);
    // Negative levels are refused rather than clamped, and there is no upper limit.
    if (!ValidFloat(volume) || volume < 0)
        return FMOD_ERR_INVALID_PARAM;
    // A connection holds no system of its own here, so the lock is reached through the unit at its
    // input.
    std::lock_guard<std::recursive_mutex> guard(c->input->system->lock);
    c->mix = volume;
    return FMOD_OK;
}

FMOD_RESULT DSPConnection::getMix(float* volume)
{
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *volume = static_cast<DSPConnection::Impl*>(this)->mix;
    return FMOD_OK;
}

// The input is the unit that supplies the sound; the output, given by getOutput, is the unit that
// reads it.
FMOD_RESULT DSPConnection::getInput(DSP** input)
{
    if (input == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *input = static_cast<DSPConnection::Impl*>(this)->input;
    return FMOD_OK;
}

FMOD_RESULT DSPConnection::getOutput(DSP** output)
{
    if (output == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *output = static_cast<DSPConnection::Impl*>(this)->output;
    return FMOD_OK;
}
}  // namespace FMOD
