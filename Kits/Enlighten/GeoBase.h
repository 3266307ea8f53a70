#pragma once
// The GI kit's foundations: the allocator the engine installs, the kit's error reporting, the
// stream the kit reads its objects through, and the RGBX texture with its chunked file form.
//
// Every object the kit makes comes from the installed allocator (GeoAlloc / GeoFree); without an
// installed allocator the kit's allocations fail (return null) rather than falling back to the heap.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace Geo
{
// 128-bit identifiers of systems, probe sets, lights and environments.
struct GeoGuid
{
    uint64_t A = 0, B = 0;
    friend bool operator==(const GeoGuid&, const GeoGuid&) = default;
    friend bool operator<(const GeoGuid& l, const GeoGuid& r) { return l.A != r.A ? l.A < r.A : l.B < r.B; }
};

// The allocator the engine installs at start-up (null at shutdown).
class AnsiAllocator
{
public:
    virtual ~AnsiAllocator() = default;
    virtual void* Allocate(size_t size, size_t alignment, const char* file, int line, const char* description);
    virtual void Free(void* pointer, const char* file, int line, const char* description);
};

void SetMemoryAllocator(AnsiAllocator* allocator);
AnsiAllocator* GetMemoryAllocator();
// Null when no allocator is installed or size is 0.
void* GeoAlloc(size_t size, size_t alignment, const char* description);
void GeoFree(void* pointer);

// The kit's error reporting: one handler for every error and warning text (null: discarded).
using ErrorHandler = void (*)(const char* message, void* user);
void SetErrorHandler(ErrorHandler handler, void* user);
void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The stream the kit reads its object files through (the engine implements it over its files).
class IGeoStream
{
public:
    virtual ~IGeoStream() = default;
    // Returns the number of whole elements read; a short read marks the stream failed.
    virtual size_t Read(void* destination, size_t elementSize, size_t count) = 0;
    virtual size_t Write(const void* source, size_t elementSize, size_t count) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual bool SetPosition(uint64_t position) = 0;
    virtual bool IsOk() const = 0;
};

// A stream over bytes in memory (the precompute tool and the tests write and read through it).
class MemoryStream final : public IGeoStream
{
public:
    MemoryStream() = default;
    explicit MemoryStream(std::string bytes) : m_Bytes(std::move(bytes)) {}
    size_t Read(void* destination, size_t elementSize, size_t count) override;
    size_t Write(const void* source, size_t elementSize, size_t count) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t position) override { m_Position = position; return true; }
    bool IsOk() const override { return m_Ok; }
    const std::string& Bytes() const { return m_Bytes; }

private:
    std::string m_Bytes;
    uint64_t m_Position = 0;
    bool m_Ok = true;
};

// Reads n bytes into new kit memory (16-byte aligned) in 64 KiB pieces, so a stored size past the
// end of the stream fails after reading what is there, never by allocating it; null on a short
// read or no memory (nothing stays allocated).
void* ReadBoundedBytes(IGeoStream& stream, uint64_t n, const char* description);

// Reads count elements of a trivially copyable type; false on a short read.
template <typename T>
inline bool ReadValue(IGeoStream& stream, T& value)
{
    return stream.Read(&value, sizeof(T), 1) == 1;
}

// The kit's 4-byte RGBX texture. File form (little-endian), chunks of a 4-character id (its
// characters in order) and a u32 size counting the bytes after the chunk header:
// "FORM" size, form type "RTEX"; "VERS" 4, u32 version; "BODY": int32 width, int32 height, two
// int32 fields, width x height texels of 4 bytes. Other chunks inside FORM are skipped after the
// console line "Unknown block : %c%c%c%c\n". Sizes are bounded by the FORM size and the texels by
// the BODY size before anything is allocated; edges above kMaxTextureEdge are refused.
constexpr int32_t kMaxTextureEdge = 4096;

class GeoRGBXTexture
{
public:
    GeoRGBXTexture() = default;
    ~GeoRGBXTexture();
    GeoRGBXTexture(const GeoRGBXTexture&) = delete;
    GeoRGBXTexture& operator=(const GeoRGBXTexture&) = delete;

    // Makes width x height zeroed texels; false for a bad size or failed allocation.
    bool Create(int32_t width, int32_t height);
    bool Load(IGeoStream& stream, uint32_t flags);
    bool Save(IGeoStream& stream) const;

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    uint8_t* GetTexels() { return m_Texels; }
    const uint8_t* GetTexels() const { return m_Texels; }

private:
    void Clear();
    int32_t m_Width = 0, m_Height = 0;
    uint8_t* m_Texels = nullptr;
};

// Four characters as the u32 they read as when stored in order (little-endian).
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
}  // namespace Geo
