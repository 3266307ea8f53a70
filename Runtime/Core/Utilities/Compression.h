#pragma once
// The compression front end: archives and other compressed data name their compression by a
// small integer, and these factories turn it into a codec object.
//
//     IDecompressor* d = CreateDecompressor(kCompressionLz4, MemLabel::File);
//     if (d != nullptr && d->Decompress(src, &srcSize, dst, &dstSize)) ...
//     VEXRA_DELETE(d, MemLabel::File);    // the label the codec was created with
//
// LZ4 and LZ4HC data decompress in one shot; LZMA data (5 property bytes, then the raw stream)
// also decompress as a stream. Only LZ4 compresses.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Allocator/MemoryLabel.h"

enum CompressionType : int32_t
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3,
};

// The state of one decompression stream; Begin fills it, End releases it.
struct DecompressionStream
{
    void* state = nullptr;
};

class ICompressor
{
public:
    virtual ~ICompressor() = default;
    virtual CompressionType GetCompressionType() const = 0;
    virtual size_t GetMaxCompressedSize(size_t inputSize) const = 0;
    // Compresses srcSize bytes into dst, whose capacity *dstSize gives; on success *dstSize is the
    // compressed size.
    virtual bool Compress(const void* src, size_t srcSize, void* dst, size_t* dstSize) = 0;
    virtual bool BeginStreaming() = 0;
    virtual void EndStreaming() = 0;
    virtual bool CompressStreaming(const void* src, size_t* srcSize, void* dst, size_t* dstSize) = 0;
};

class IDecompressor
{
public:
    virtual ~IDecompressor() = default;
    virtual CompressionType GetCompressionType() const = 0;
    // One-shot: decompresses from src (*srcSize bytes) into dst (capacity *dstSize). On success
    // *dstSize is the decompressed size; what the codec consumed is written to *srcSize where the
    // format says so. On failure both sizes are left unchanged.
    virtual bool Decompress(const void* src, size_t* srcSize, void* dst, size_t* dstSize) = 0;
    virtual bool BeginStreaming(DecompressionStream& stream) = 0;
    virtual void EndStreaming(DecompressionStream& stream) = 0;
    // Decompresses one piece: *srcSize in is what is available and out what was consumed;
    // *dstSize in is the room and out what was written. finished becomes true at the stream's end.
    virtual bool DecompressStreaming(DecompressionStream& stream, const void* src, size_t* srcSize, void* dst,
                                     size_t* dstSize, bool* finished) = 0;
};

class Lz4Compressor : public ICompressor
{
public:
    CompressionType GetCompressionType() const override { return kCompressionLz4; }
    size_t GetMaxCompressedSize(size_t inputSize) const override;
    bool Compress(const void* src, size_t srcSize, void* dst, size_t* dstSize) override;
    bool BeginStreaming() override { return false; }
    void EndStreaming() override {}
    bool CompressStreaming(const void*, size_t*, void*, size_t*) override { return false; }
};

class Lz4Decompressor : public IDecompressor
{
public:
    CompressionType GetCompressionType() const override { return kCompressionLz4; }
    bool Decompress(const void* src, size_t* srcSize, void* dst, size_t* dstSize) override;
    bool BeginStreaming(DecompressionStream&) override { return false; }
    void EndStreaming(DecompressionStream&) override {}
    bool DecompressStreaming(DecompressionStream&, const void*, size_t*, void*, size_t*, bool*) override { return false; }
};

// LZMA data as archives store it: 5 property bytes (lc/lp/pb and the dictionary size), then the
// raw stream. One-shot decompression fills the destination (its capacity is the uncompressed
// size) or stops at the end marker, and reports the bytes consumed plus 5 as the source size; a
// valid empty stream answers true with 0 bytes. Streaming refuses (false, nothing consumed) a
// first chunk shorter than the 5 property bytes.
class LzmaDecompressor : public IDecompressor
{
public:
    static constexpr size_t kPropertiesSize = 5;

    CompressionType GetCompressionType() const override { return kCompressionLzma; }
    bool Decompress(const void* src, size_t* srcSize, void* dst, size_t* dstSize) override;
    bool BeginStreaming(DecompressionStream& stream) override;
    void EndStreaming(DecompressionStream& stream) override;
    bool DecompressStreaming(DecompressionStream& stream, const void* src, size_t* srcSize, void* dst,
                             size_t* dstSize, bool* finished) override;
};

// Type 2 gives a new Lz4Compressor; 0 null silently; anything else reports
// "Compressing this format (%d) is not supported on this platform." and gives null.
ICompressor* CreateCompressor(int32_t type, MemoryLabel label);
// Type 1 gives a new LzmaDecompressor, 2 and 3 a new Lz4Decompressor; 0 null silently; anything
// else reports "Decompressing this format (%d) is not supported on this platform." and gives null.
IDecompressor* CreateDecompressor(int32_t type, MemoryLabel label);
