/*
 * Keeps one process-wide allocator and one error handler, and builds memory-backed stream reads
 * and writes, a bounded byte reader and a chunked texture format on them. Texture texels and the
 * bounded reader's buffers come from GeoAlloc and go back through GeoFree. An allocator must
 * therefore be set before either is used, and must stay the same while such blocks are live.
 * Texture loading takes its sizes from the stream, checks them against the enclosing chunk and the
 * edge limit, and only then allocates through Create.
 */
#include "Kits/Enlighten/GeoBase.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Geo
{
namespace
{
std::atomic<AnsiAllocator*> g_Allocator{nullptr};
std::atomic<ErrorHandler> g_ErrorHandler{nullptr};
std::atomic<void*> g_ErrorUser{nullptr};
}  // namespace

void* AnsiAllocator::Allocate(size_t size, size_t alignment, const char*, int, const char*)
{
    // posix_memalign rejects an alignment smaller than a pointer, so a request for 4 is raised to
    // 8 on a 64-bit build.
    if (alignment < alignof(void*))
        alignment = alignof(void*);
    void* pointer = nullptr;
    return posix_memalign(&pointer, alignment, size) == 0 ? pointer : nullptr;
}

void AnsiAllocator::Free(void* pointer, const char*, int, const char*)
{
    std::free(pointer);
}

void SetMemoryAllocator(AnsiAllocator* allocator) { g_Allocator.store(allocator); }
AnsiAllocator* GetMemoryAllocator() { return g_Allocator.load(); }

void* GeoAlloc(size_t size, size_t alignment, const char* description)
{
    AnsiAllocator* allocator = g_Allocator.load();
    // A zero size also gives null, so callers that accept empty data must test the size before
    // treating null as a failure, as GeoRGBXTexture::Create does.
    if (allocator == nullptr || size == 0)
        return nullptr;
    return allocator->Allocate(size, alignment, __FILE__, __LINE__, description);
}

void GeoFree(void* pointer)
{
    AnsiAllocator* allocator = g_Allocator.load();
    if (pointer != nullptr && allocator != nullptr)
        allocator->Free(pointer, __FILE__, __LINE__, "");
}

void SetErrorHandler(ErrorHandler handler, void* user)
{
    // The user pointer is stored first, so a thread that already sees the new handler does not
    // pair it with the previous user pointer.
    g_ErrorUser.store(user);
    g_ErrorHandler.store(handler);
}

void ReportError(const char* format, ...)
{
    ErrorHandler handler = g_ErrorHandler.load();
    if (handler == nullptr)
        return;
    // Longer messages are cut to 511 characters plus the terminator.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    handler(text, g_ErrorUser.load());
}

size_t MemoryStream::Read(void* destination, size_t elementSize, size_t count)
{
    if (elementSize == 0 || count == 0)
        return 0;
    const uint64_t size = m_Bytes.size();
    const uint64_t left = m_Position < size ? size - m_Position : 0;
    // Only whole elements are copied: with 10 bytes left, a read of three 4-byte elements copies
    // two, advances 8 bytes, returns 2 and clears m_Ok.
    const uint64_t whole = left / elementSize < count ? left / elementSize : count;
    std::memcpy(destination, m_Bytes.data() + (whole ? m_Position : 0), whole * elementSize);
    m_Position += whole * elementSize;
    if (whole < count)
        m_Ok = false;
    return whole;
}

size_t MemoryStream::Write(const void* source, size_t elementSize, size_t count)
{
    const size_t n = elementSize * count;
    if (n == 0)
        return 0;
    if (m_Bytes.size() < m_Position + n)
        m_Bytes.resize(m_Position + n);
    std::memcpy(m_Bytes.data() + m_Position, source, n);
    m_Position += n;
    return count;
}

// Memory grows with the bytes that really arrive, so a huge n over a short stream fails before a
// huge allocation. For n = 200 KB the capacity goes 64, 128, then 200 KB. The caller frees the
// result with GeoFree; null means failure or n == 0.
void* ReadBoundedBytes(IGeoStream& stream, uint64_t n, const char* description)
{
    constexpr uint64_t kPiece = 64 << 10;
    uint8_t* data = nullptr;
    uint64_t have = 0, capacity = 0;
    while (have < n)
    {
        const uint64_t piece = n - have < kPiece ? n - have : kPiece;
        if (have + piece > capacity)
        {
            uint64_t grown = capacity * 2 > kPiece ? capacity * 2 : kPiece;
            grown = grown < n ? grown : n;
            auto* bigger = static_cast<uint8_t*>(GeoAlloc(size_t(grown), 16, description));
            if (bigger == nullptr)
            {
                GeoFree(data);
                return nullptr;
            }
            if (have)
                std::memcpy(bigger, data, size_t(have));
            GeoFree(data);
            data = bigger;
            capacity = grown;
        }
        if (stream.Read(data + have, 1, size_t(piece)) != piece)
        {
            GeoFree(data);
            return nullptr;
        }
        have += piece;
    }
    return data;
}

GeoRGBXTexture::~GeoRGBXTexture() { Clear(); }

void GeoRGBXTexture::Clear()
{
    GeoFree(m_Texels);
    m_Texels = nullptr;
    m_Width = m_Height = 0;
}

// The old texels are dropped even when the call fails. The dimensions are set last, so a failure
// leaves a 0 x 0 texture; a zero edge succeeds with null texels.
bool GeoRGBXTexture::Create(int32_t width, int32_t height)
{
    Clear();
    if (width < 0 || height < 0 || width > kMaxTextureEdge || height > kMaxTextureEdge)
        return false;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (bytes != 0)
    {
        m_Texels = static_cast<uint8_t*>(GeoAlloc(bytes, 16, "GeoRGBXTexture"));
        if (m_Texels == nullptr)
            return false;
        std::memset(m_Texels, 0, bytes);
    }
    m_Width = width;
    m_Height = height;
    return true;
}

bool GeoRGBXTexture::Load(IGeoStream& stream, uint32_t)
{
    Clear();
    uint32_t header[3];
    if (stream.Read(header, 4, 3) != 3 || header[0] != FourCC('F', 'O', 'R', 'M') || header[1] < 4)
        return false;
    if (header[2] != FourCC('R', 'T', 'E', 'X'))
    {
        ReportError("Stream is not a GeoRGBXTexture object");
        return false;
    }
    // The form size counts from just after the size field and so includes the 4-byte type already
    // read, hence the minus 4.
    const uint64_t formEnd = stream.GetPosition() - 4 + header[1];
    bool sawVersion = false, sawBody = false;
    while (stream.GetPosition() < formEnd)
    {
        uint32_t chunk[2];
        if (stream.Read(chunk, 4, 2) != 2)
            return false;
        const uint64_t start = stream.GetPosition();
        if (chunk[1] > formEnd - start)
            return false;  // a chunk that runs past its form
        if (!sawVersion)
        {
            // The second chunk must be the version.
            uint32_t version = 0;
            if (chunk[0] != FourCC('V', 'E', 'R', 'S') || chunk[1] < 4 || !ReadValue(stream, version))
                return false;
            sawVersion = true;
        }
        else if (chunk[0] == FourCC('B', 'O', 'D', 'Y') && !sawBody)
        {
            int32_t fields[4];
            if (chunk[1] < sizeof(fields) || stream.Read(fields, 4, 4) != 4)
                return false;
            const int32_t width = fields[0], height = fields[1];
            if (width < 0 || height < 0 || width > kMaxTextureEdge || height > kMaxTextureEdge)
                return false;
            const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
            // Comparing with the chunk's payload before Create keeps a small chunk with large
            // dimensions from causing a large allocation. The subtraction cannot wrap, because the
            // chunk size was checked above.
            if (bytes > chunk[1] - sizeof(fields) || !Create(width, height))
                return false;
            if (bytes != 0 && stream.Read(m_Texels, 4, size_t(bytes / 4)) != bytes / 4)
            {
                Clear();
                return false;
            }
            sawBody = true;
        }
        else
        {
            const char* id = reinterpret_cast<const char*>(&chunk[0]);
            ReportError("Unknown block : %c%c%c%c\n", id[0], id[1], id[2], id[3]);
        }
        // Seeking from the chunk's start skips unknown chunks, repeated bodies and any surplus
        // bytes after the parts that were read.
        stream.SetPosition(start + chunk[1]);
    }
    if (!sawBody || !stream.IsOk())
    {
        Clear();
        return false;
    }
    return true;
}

bool GeoRGBXTexture::Save(IGeoStream& stream) const
{
    const uint32_t texelBytes = uint32_t(m_Width) * uint32_t(m_Height) * 4;
    const uint32_t bodySize = 16 + texelBytes;
    // Form type, version header and value, body header, then body. A 2 x 2 texture has 16 texel
    // bytes, a body of 32 and a form of 56, so the stream takes 64 bytes.
    const uint32_t formSize = 4 + 8 + 4 + 8 + bodySize;
    const uint32_t head[] = {FourCC('F', 'O', 'R', 'M'), formSize, FourCC('R', 'T', 'E', 'X'),
                             FourCC('V', 'E', 'R', 'S'), 4, 1, FourCC('B', 'O', 'D', 'Y'), bodySize};
    const int32_t fields[] = {m_Width, m_Height, 0, 0};
    bool ok = stream.Write(head, 4, 8) == 8 && stream.Write(fields, 4, 4) == 4;
    if (texelBytes != 0)
        ok = ok && stream.Write(m_Texels, 4, texelBytes / 4) == texelBytes / 4;
    return ok && stream.IsOk();
}
}  // namespace Geo
