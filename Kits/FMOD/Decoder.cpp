// Byte ranges of files and memory, and the decoders over them: libsndfile for PCM, ADPCM, FLAC,
// Ogg Vorbis, Opus and MPEG layer III; libopenmpt for tracker modules.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Kits/FMOD/CodecLibraries.h"
#include "Kits/FMOD/Internal.h"

namespace fmodkit
{
// Each source closes its own handle or stream, while copied bytes are counted across all ranges
// over them. The holder whose decrement sees 1 is the last and frees them; acquire-release
// ordering makes the other holders' use finish before that.
ByteSource::~ByteSource()
{
    if (m_Handle != nullptr && m_Files.close != nullptr)
        m_Files.close(m_Handle, m_FileUser);
    if (m_Stdio != nullptr)
        std::fclose(m_Stdio);
    if (m_Shared != nullptr && m_Shared->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        Free(m_Shared->bytes, FMOD_MEMORY_STREAM_FILE);
        Delete(m_Shared);
    }
    Free(m_Path, FMOD_MEMORY_NORMAL);
}

// A length of 0 means everything from offset to the end of the file. On success the caller owns
// *out; on each failure *out stays null and deleting the half-built source undoes whatever was
// already opened.
FMOD_RESULT ByteSource::OpenFile(const FileFunctions& files, const char* path, uint64_t offset, uint64_t length,
                                 ByteSource** out)
{
    *out = nullptr;
    if (path == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ByteSource* s = New<ByteSource>();
    if (s == nullptr)
        return FMOD_ERR_MEMORY;
    s->m_Files = files;
    const size_t len = std::strlen(path);
    // The path is copied because OpenRange opens the same file again later, when the caller's
    // string may be gone.
    s->m_Path = static_cast<char*>(Alloc(len + 1, FMOD_MEMORY_NORMAL));
    if (s->m_Path == nullptr)
    {
        Delete(s);
        return FMOD_ERR_MEMORY;
    }
    std::memcpy(s->m_Path, path, len + 1);
    uint64_t fileSize = 0;
    if (files.open != nullptr)
    {
        unsigned int size = 0;
        FMOD_RESULT r = files.open(path, 0, &size, &s->m_Handle, &s->m_FileUser);
        if (r != FMOD_OK)
        {
            // After a failed open there is nothing to close, so the handle is cleared before the
            // destructor looks at it.
            s->m_Handle = nullptr;
            Delete(s);
            return r;
        }
        fileSize = size;
    }
    else
    {
        s->m_Stdio = std::fopen(path, "rb");
        if (s->m_Stdio == nullptr)
        {
            Delete(s);
            return FMOD_ERR_FILE_NOTFOUND;
        }
        // Stdio gives no size directly, so it is taken from the position at the end of the file.
        if (std::fseek(s->m_Stdio, 0, SEEK_END) != 0)
        {
            Delete(s);
            return FMOD_ERR_FILE_BAD;
        }
        long end = std::ftell(s->m_Stdio);
        if (end < 0)
        {
            Delete(s);
            return FMOD_ERR_FILE_BAD;
        }
        fileSize = uint64_t(end);
    }
    // The range must lie inside the file.
    if (offset > fileSize || (length != 0 && length > fileSize - offset))
    {
        Delete(s);
        return FMOD_ERR_FILE_EOF;
    }
    s->m_Base = offset;
    s->m_Size = length != 0 ? length : fileSize - offset;
    *out = s;
    return FMOD_OK;
}

// With copy the source holds its own counted bytes; without it the caller's memory is only pointed
// at and must outlive this source and the ranges opened from it.
FMOD_RESULT ByteSource::OpenMemory(const void* data, uint64_t size, bool copy, ByteSource** out)
{
    *out = nullptr;
    if (data == nullptr || size == 0)
        return FMOD_ERR_INVALID_PARAM;
    ByteSource* s = New<ByteSource>();
    if (s == nullptr)
        return FMOD_ERR_MEMORY;
    if (copy)
    {
        s->m_Shared = New<SharedBytes>();
        if (s->m_Shared == nullptr)
        {
            Delete(s);
            return FMOD_ERR_MEMORY;
        }
        s->m_Shared->bytes = static_cast<uint8_t*>(Alloc(size, FMOD_MEMORY_STREAM_FILE));
        if (s->m_Shared->bytes == nullptr)
        {
            Delete(s);
            return FMOD_ERR_MEMORY;
        }
        std::memcpy(s->m_Shared->bytes, data, size);
        s->m_Memory = s->m_Shared->bytes;
    }
    else
        s->m_Memory = static_cast<const uint8_t*>(data);
    s->m_Size = size;
    *out = s;
    return FMOD_OK;
}

// Offsets are relative to this source, so ranges can be nested. A file range opens the path again
// at m_Base + offset, which gives it its own handle and read position; a memory range points into
// the same bytes.
FMOD_RESULT ByteSource::OpenRange(uint64_t offset, uint64_t length, ByteSource** out) const
{
    *out = nullptr;
    if (offset > m_Size || length > m_Size - offset)
        return FMOD_ERR_FILE_EOF;
    if (m_Memory == nullptr)
        return OpenFile(m_Files, m_Path, m_Base + offset, length, out);
    FMOD_RESULT r = OpenMemory(m_Memory + offset, length, false, out);
    if (r == FMOD_OK && m_Shared != nullptr)
    {
        // The new range was opened without a copy, so it must take a reference to keep the bytes
        // alive. Relaxed order is enough because this source already holds one.
        m_Shared->references.fetch_add(1, std::memory_order_relaxed);
        (*out)->m_Shared = m_Shared;
    }
    return r;
}

// Returns the bytes read, which may be fewer than asked, and 0 at the end or on failure. In a
// 1000-byte range, asking for 64 at 990 is cut to 10, so a read never runs into the data behind
// the range.
size_t ByteSource::ReadAt(uint64_t position, void* buffer, size_t size)
{
    if (position >= m_Size)
        return 0;
    if (size > m_Size - position)
        size = size_t(m_Size - position);
    if (m_Memory != nullptr)
    {
        std::memcpy(buffer, m_Memory + position, size);
        return size;
    }
    const uint64_t at = m_Base + position;
    if (m_Stdio != nullptr)
    {
        // m_FilePosition remembers where the last read ended, so consecutive reads skip the seek.
        // It is changed without a lock, so one source must not be read from two threads at once.
        if (at != m_FilePosition && std::fseek(m_Stdio, long(at), SEEK_SET) != 0)
            return 0;
        size_t n = std::fread(buffer, 1, size, m_Stdio);
        m_FilePosition = at + n;
        return n;
    }
    // The seek callback takes a 32-bit position, so anything beyond it cannot be reached through
    // the callbacks.
    if (at > 0xFFFFFFFFu)
        return 0;
    if (at != m_FilePosition && m_Files.seek(m_Handle, unsigned(at), m_FileUser) != FMOD_OK)
    {
        // After a failure the real position is unknown. UINT64_MAX can't equal a position that
        // passed the 32-bit check, so the next read is forced to seek.
        m_FilePosition = UINT64_MAX;
        return 0;
    }
    unsigned int read = 0;
    FMOD_RESULT r = m_Files.read(m_Handle, buffer, unsigned(size), &read, m_FileUser);
    // End of file is not a failure here: the callback may report it together with a short count,
    // and those bytes are still delivered.
    if (r != FMOD_OK && r != FMOD_ERR_FILE_EOF)
    {
        m_FilePosition = UINT64_MAX;
        return 0;
    }
    // A callback that reports more than was asked must not push the count past the caller's
    // buffer.
    if (read > size)
        read = unsigned(size);
    m_FilePosition = at + read;
    return read;
}

namespace
{
// libsndfile over a byte source.
class SndfileDecoder final : public Decoder
{
public:
    explicit SndfileDecoder(ByteSource* source) : m_Lib(Sndfile()), m_Source(source) {}
    // The file is closed before the source is deleted, because libsndfile reaches the source
    // through the callbacks while it is open.
    ~SndfileDecoder() override
    {
        if (m_File != nullptr)
            m_Lib->sf_close(m_File);
        Delete(m_Source);
    }

    // Failure leaves the source undeleted and possibly a file open, so the caller must call
    // ReleaseSource before deleting the decoder if it wants to use the source again.
    bool Open()
    {
        static SF_VIRTUAL_IO io = {&Length, &SeekCb, &ReadCb, &WriteCb, &Tell};
        if (m_Lib == nullptr)
            return false;
        SF_INFO info{};
        m_File = m_Lib->sf_open_virtual(&io, SFM_READ, &info, this);
        // Files outside 1 to 8 channels or above 768000 Hz are refused even when libsndfile can
        // read them, so later code can size its buffers by these values.
        if (m_File == nullptr || info.channels <= 0 || info.channels > 8 || info.samplerate <= 0 ||
            info.samplerate > 768000 || info.frames < 0)
            return false;
        channels = info.channels;
        rate = info.samplerate;
        frames = uint64_t(info.frames);
        switch (info.format & SF_FORMAT_TYPEMASK)
        {
        case SF_FORMAT_AIFF: type = FMOD_SOUND_TYPE_AIFF; break;
        case SF_FORMAT_FLAC: type = FMOD_SOUND_TYPE_FLAC; break;
        case SF_FORMAT_MPEG: type = FMOD_SOUND_TYPE_MPEG; break;
        case SF_FORMAT_OGG:
            // Opus and Vorbis share the Ogg container, so only the subtype tells them apart.
            type = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? FMOD_SOUND_TYPE_OPUS : FMOD_SOUND_TYPE_OGGVORBIS;
            break;
        default: type = FMOD_SOUND_TYPE_WAV; break;
        }
        switch (info.format & SF_FORMAT_SUBMASK)
        {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: format = FMOD_SOUND_FORMAT_PCM8; bits = 8; break;
        case SF_FORMAT_PCM_24: format = FMOD_SOUND_FORMAT_PCM24; bits = 24; break;
        case SF_FORMAT_PCM_32: format = FMOD_SOUND_FORMAT_PCM32; bits = 32; break;
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE: format = FMOD_SOUND_FORMAT_PCMFLOAT; bits = 32; break;
        // Compressed subtypes such as Vorbis, MPEG or ADPCM have no PCM width of their own and are
        // reported as 16-bit. This describes the sound only; Read delivers floats whatever the
        // format.
        default: format = FMOD_SOUND_FORMAT_PCM16; bits = 16; break;
        }
        return true;
    }

    // Hands the source back to the caller (after a failed open).
    void ReleaseSource()
    {
        if (m_File != nullptr)
            m_Lib->sf_close(m_File);
        m_File = nullptr;
        m_Source = nullptr;
    }

    // Counts are in frames, so out needs count * channels floats. A short read without an error is
    // the normal end; with one, the frames that did decode are still returned and failed is set.
    size_t Read(float* out, size_t count) override
    {
        sf_count_t n = m_Lib->sf_readf_float(m_File, out, sf_count_t(count));
        if (n < 0 || (n < sf_count_t(count) && m_Lib->sf_error(m_File) != SF_ERR_NO_ERROR))
            failed = true;
        return n < 0 ? 0 : size_t(n);
    }
    bool Seek(uint64_t frame) override { return m_Lib->sf_seek(m_File, sf_count_t(frame), SEEK_SET) >= 0; }

private:
    // The callbacks show libsndfile the byte range as a whole file starting at 0, with m_Position
    // as its file pointer.
    static sf_count_t Length(void* user) { return sf_count_t(static_cast<SndfileDecoder*>(user)->m_Source->Size()); }
    static sf_count_t SeekCb(sf_count_t offset, int whence, void* user)
    {
        SndfileDecoder* d = static_cast<SndfileDecoder*>(user);
        int64_t base = whence == SEEK_CUR ? int64_t(d->m_Position) : whence == SEEK_END ? int64_t(d->m_Source->Size()) : 0;
        // In a 1000-byte range, SEEK_END with -100 gives 900. A target past the end is accepted,
        // and ReadAt then returns 0 bytes there.
        int64_t to = base + int64_t(offset);
        if (to < 0)
            return -1;
        d->m_Position = uint64_t(to);
        return to;
    }
    static sf_count_t ReadCb(void* ptr, sf_count_t count, void* user)
    {
        SndfileDecoder* d = static_cast<SndfileDecoder*>(user);
        if (count <= 0)
            return 0;
        size_t n = d->m_Source->ReadAt(d->m_Position, ptr, size_t(count));
        d->m_Position += n;
        return sf_count_t(n);
    }
    static sf_count_t WriteCb(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* user) { return sf_count_t(static_cast<SndfileDecoder*>(user)->m_Position); }

    const SndfileEntryPoints* m_Lib;   // null when the library cannot be loaded: nothing opens
    ByteSource* m_Source;
    SNDFILE* m_File = nullptr;
    uint64_t m_Position = 0;
};

// Tracker modules: libopenmpt renders them to stereo at 48 kHz.
class TrackerDecoder final : public Decoder
{
public:
    ~TrackerDecoder() override
    {
        if (m_Module != nullptr)
            m_Lib->openmpt_module_destroy(m_Module);
    }

    // Takes ownership of the source and deletes it on success and failure alike, since the module
    // no longer needs it once loaded.
    bool Open(ByteSource* source)
    {
        // Modules are small: the whole range is read (bounded) and handed over.
        const uint64_t size = source->Size();
        // The limit is 64 MiB, checked before the buffer is allocated. A missing library also
        // stops here, before m_Lib is used.
        bool ok = m_Lib != nullptr && size > 0 && size <= (64u << 20);
        if (ok)
        {
            Vector<uint8_t, FMOD_MEMORY_STREAM_FILE> bytes(size_t(size), 0);
            ok = source->ReadExact(0, bytes.data(), bytes.size());
            if (ok)
            {
                int error = 0;
                // libopenmpt keeps what it needs from the data, so the buffer may go at the end of
                // this block.
                m_Module = m_Lib->openmpt_module_create_from_memory2(bytes.data(), bytes.size(), m_Lib->openmpt_log_func_silent,
                                                              nullptr, m_Lib->openmpt_error_func_ignore, nullptr, &error,
                                                              nullptr, nullptr);
                ok = m_Module != nullptr;
            }
        }
        Delete(source);
        if (!ok)
            return false;
        channels = 2;
        rate = 48000;
        double seconds = m_Lib->openmpt_module_get_duration_seconds(m_Module);
        // The song's length is the sound's length (none when the module gives none): it bounds
        // what a sample decodes.
        frames = seconds > 0 && seconds < 86400.0 ? uint64_t(std::ceil(seconds * rate)) : 0;
        type = FMOD_SOUND_TYPE_TRACKER;
        format = FMOD_SOUND_FORMAT_PCMFLOAT;
        bits = 32;
        return true;
    }

    size_t Read(float* out, size_t count) override
    {
        return m_Lib->openmpt_module_read_interleaved_float_stereo(m_Module, rate, count, out);
    }
    bool Seek(uint64_t frame) override
    {
        // The library works in seconds, so frame 24000 becomes 0.5.
        m_Lib->openmpt_module_set_position_seconds(m_Module, double(frame) / rate);
        return true;
    }

private:
    const OpenmptEntryPoints* m_Lib = Openmpt();   // null when the library cannot be loaded
    openmpt_module* m_Module = nullptr;
};
}  // namespace

namespace
{
// The samples of a user sound come from its read callback, a chunk at a time, up to its length.
class UserDecoder final : public Decoder
{
public:
    UserDecoder(FMOD::Sound* sound, const FMOD_CREATESOUNDEXINFO& info)
        : m_Sound(reinterpret_cast<FMOD_SOUND*>(sound)),
          m_Read(reinterpret_cast<FMOD_SOUND_PCMREADCALLBACK>(info.pcmreadcallback)),
          m_SetPosition(reinterpret_cast<FMOD_SOUND_PCMSETPOSCALLBACK>(info.pcmsetposcallback))
    {
        channels = info.numchannels;
        rate = info.defaultfrequency;
        // The length is given in bytes and counted as interleaved floats: 352800 bytes in stereo
        // are 44100 frames. The channel count must not be zero.
        frames = info.length / (sizeof(float) * size_t(info.numchannels));
        type = FMOD_SOUND_TYPE_USER;
        format = FMOD_SOUND_FORMAT_PCMFLOAT;
        bits = 32;
    }

    size_t Read(float* out, size_t count) override
    {
        // Seek and Read keep m_Position at or below frames, so this subtraction cannot wrap; at
        // the end it leaves 0 and the callback isn't called.
        count = size_t(std::min<uint64_t>(count, frames - m_Position));
        if (count == 0 || failed)
            return 0;
        const size_t floats = count * size_t(channels);
        // The callback may fill less than it was asked for, and the rest then plays as silence.
        std::fill(out, out + floats, 0.0f);
        if (m_Read(m_Sound, out, unsigned(floats * sizeof(float))) != FMOD_OK)
        {
            // The flag stays set, so later reads return 0 without calling back, and m_Position
            // keeps its value from before the failed chunk.
            failed = true;
            return 0;
        }
        m_Position += count;
        return count;
    }
    bool Seek(uint64_t frame) override
    {
        // Seeking to exactly the end is allowed; the next read then returns 0.
        if (frame > frames)
            return false;
        // The position callback is optional. When it refuses, m_Position is left alone so that it
        // still matches where the callback's data is.
        if (m_SetPosition != nullptr && m_SetPosition(m_Sound, 0, unsigned(frame), FMOD_TIMEUNIT_PCM) != FMOD_OK)
            return false;
        m_Position = frame;
        return true;
    }

private:
    FMOD_SOUND* m_Sound;
    FMOD_SOUND_PCMREADCALLBACK m_Read;
    FMOD_SOUND_PCMSETPOSCALLBACK m_SetPosition;
    uint64_t m_Position = 0;
};
}  // namespace

FMOD_RESULT OpenUserDecoder(FMOD::Sound* sound, const FMOD_CREATESOUNDEXINFO& info, Decoder** out)
{
    *out = New<UserDecoder>(sound, info);
    return *out != nullptr ? FMOD_OK : FMOD_ERR_MEMORY;
}

// Takes over the source in every case: the decoder keeps it, the tracker path consumes it, or it
// is deleted on failure. The caller must not touch it afterwards.
FMOD_RESULT OpenDecoder(ByteSource* source, FMOD_SOUND_TYPE type, const FMOD_CREATESOUNDEXINFO*, FMOD_MODE,
                        Decoder** out)
{
    *out = nullptr;
    if (type != FMOD_SOUND_TYPE_TRACKER)
    {
        // libsndfile first; a range it cannot read may still be a module.
        SndfileDecoder* d = New<SndfileDecoder>(source);
        if (d == nullptr)
        {
            Delete(source);
            return FMOD_ERR_MEMORY;
        }
        if (d->Open())
        {
            *out = d;
            return FMOD_OK;
        }
        // Without this, deleting the decoder would delete the source that the tracker attempt may
        // still need.
        d->ReleaseSource();
        Delete(d);
        if (type != FMOD_SOUND_TYPE_UNKNOWN)
        {
            Delete(source);
            // A null table means the library could not be loaded, which is reported apart from
            // data it could not decode.
            return Sndfile() == nullptr ? FMOD_ERR_PLUGIN_MISSING : FMOD_ERR_FORMAT;
        }
    }
    TrackerDecoder* t = New<TrackerDecoder>();
    if (t == nullptr)
    {
        Delete(source);
        return FMOD_ERR_MEMORY;
    }
    if (!t->Open(source))
    {
        // The source is already gone here, deleted inside Open, so only the decoder is left to
        // free.
        Delete(t);
        return Openmpt() == nullptr ? FMOD_ERR_PLUGIN_MISSING : FMOD_ERR_FORMAT;
    }
    *out = t;
    return FMOD_OK;
}
}  // namespace fmodkit
