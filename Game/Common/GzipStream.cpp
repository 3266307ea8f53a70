/*
 * Packs and unpacks gzip data held in memory, using zlib. Both inflaters start through Open, which
 * refuses input without the gzip magic, and both release the stream before returning. Inflate
 * suits an unknown size under a cap, while InflateExact fills a buffer whose size the caller
 * already knows, for instance from StatedSize.
 */
#include "Game/Common/GzipStream.h"

#include <zlib.h>

#include <algorithm>

namespace Game::Gzip
{
bool HasGzipMagic(const uint8_t* data, size_t length)
{
    return length >= 3 && data[0] == 0x1F && data[1] == 0x8B && data[2] == 0x08;
}

namespace
{
// A gzip-mode inflater over the whole input; false when the input is not a member's start.
bool Open(z_stream& stream, const uint8_t* data, size_t length)
{
    // Initialising comes last, so a false return leaves nothing to release and callers may skip
    // inflateEnd. Adding 16 to the window bits makes zlib accept the gzip wrapper only; the length
    // limit is there because avail_in is 32 bits wide.
    if (!HasGzipMagic(data, length) || length > UINT32_MAX || inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(length);
    return true;
}
}  // namespace

bool Inflate(const uint8_t* data, size_t length, std::string& out, size_t maxOutput)
{
    out.clear();
    z_stream stream{};
    if (!Open(stream, data, length))
        return false;
    // Grow in steps (doubling, from a guess of the input's size) so a large reply does not
    // copy byte by byte, and never past the cap.
    size_t capacity = std::min(maxOutput, std::max<size_t>(length * 4, 1024));
    int status = Z_OK;
    while (status != Z_STREAM_END)
    {
        if (out.size() == capacity)
        {
            if (capacity >= maxOutput)
            {
                // Full: one more byte would be past the cap, unless the stream ends right here.
                unsigned char probe;
                // Output of exactly maxOutput bytes can fill the buffer before zlib has reported
                // the end. The spare byte lets it finish, and an untouched avail_out shows nothing
                // more was produced.
                stream.next_out = &probe;
                stream.avail_out = 1;
                status = inflate(&stream, Z_NO_FLUSH);
                if (status == Z_STREAM_END && stream.avail_out == 1)
                    break;
                inflateEnd(&stream);
                out.clear();
                return false;
            }
            capacity = std::min(maxOutput, capacity * 2);
        }
        const size_t used = out.size();
        out.resize(capacity);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        stream.avail_out = static_cast<uInt>(std::min<size_t>(capacity - used, UINT32_MAX));
        status = inflate(&stream, Z_NO_FLUSH);
        // Drops the unwritten tail, so out.size() again counts only real output and the next round
        // appends after it.
        out.resize(capacity - stream.avail_out);
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;  // the input ended inside the member
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
    {
        out.clear();
        return false;
    }
    return true;
}

size_t StatedSize(const uint8_t* data, size_t length)
{
    // The shortest member has a 10-byte header and an 8-byte trailer, whose last four bytes hold
    // the unpacked size modulo 2^32, low byte first: 00 04 00 00 means 1024.
    if (!HasGzipMagic(data, length) || length < 18)
        return 0;
    const uint8_t* p = data + length - 4;
    return static_cast<size_t>(p[0]) | static_cast<size_t>(p[1]) << 8 | static_cast<size_t>(p[2]) << 16 |
           static_cast<size_t>(p[3]) << 24;
}

bool InflateExact(const uint8_t* data, size_t length, uint8_t* out, size_t size)
{
    z_stream stream{};
    if (size > UINT32_MAX || !Open(stream, data, length))
        return false;
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(size);
    const int status = inflate(&stream, Z_FINISH);
    // Both tests are needed: the first fails when the data is longer than size, the second when it
    // is shorter. The buffer may be partly written on failure.
    const bool exact = status == Z_STREAM_END && stream.avail_out == 0;
    inflateEnd(&stream);
    return exact;
}

void Deflate(const uint8_t* data, size_t length, std::string& out)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const size_t start = out.size();
    // Existing content of out is kept and the member goes after it. deflateBound covers the worst
    // case, so one Z_FINISH call suffices, and the unused tail is cut afterwards.
    out.resize(start + deflateBound(&stream, static_cast<uLong>(length)) + 32);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(length);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + start);
    stream.avail_out = static_cast<uInt>(out.size() - start);
    deflate(&stream, Z_FINISH);
    out.erase(out.size() - stream.avail_out);
    deflateEnd(&stream);
}
}  // namespace Game::Gzip
