#pragma once
// The engine's compressor and decompressor interfaces and their factories. Compression types:
// 0 none, 1 LZMA, 2 and 3 LZ4. LZ4 works on whole blocks only (no streams); LZMA decodes whole
// buffers and streams.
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

class IDecompressor
{
public:
    virtual ~IDecompressor() = default;
    virtual int GetCompressionType() const = 0;
    // sourceLength and targetLength: the sizes in, the bytes consumed and produced out.
    virtual bool Decompress(const void* source, size_t* sourceLength, void* target, size_t* targetLength) = 0;
    // state in/out: created when null, otherwise made ready for a new stream.
    virtual bool CreateStreamState(void** state) = 0;
    virtual void ReleaseStreamState(void* state) = 0;
    virtual bool DecompressStream(void* state, const void* source, size_t* sourceLength, void* target,
                                  size_t* targetLength, bool final) = 0;
};

class ICompressor
{
public:
    virtual ~ICompressor() = default;
    virtual int GetCompressionType() const = 0;
    virtual size_t GetMaxCompressedSize(size_t size) const = 0;
    virtual bool Compress(const void* source, size_t sourceLength, void* target, size_t* targetLength, int level) = 0;
    virtual bool CreateStreamState(void** state, int level) = 0;
    virtual void ReleaseStreamState(void* state) = 0;
    virtual bool CompressStream(void* state, const void* source, size_t* sourceLength, void* target, size_t* targetLength,
                                bool final) = 0;
};

class Lz4Decompressor : public IDecompressor
{
public:
    int GetCompressionType() const override { return kCompressionLz4; }
    // One LZ4 block into exactly the target capacity (the safe decoder); true when it produced
    // more than 0 bytes. Sizes above 0x7FFFFFFE are refused.
    bool Decompress(const void* source, size_t* sourceLength, void* target, size_t* targetLength) override;
    bool CreateStreamState(void**) override { return false; }
    void ReleaseStreamState(void*) override {}
    bool DecompressStream(void*, const void*, size_t*, void*, size_t*, bool) override { return false; }
};

class Lz4Compressor : public ICompressor
{
public:
    int GetCompressionType() const override { return kCompressionLz4; }
    size_t GetMaxCompressedSize(size_t size) const override;
    bool Compress(const void* source, size_t sourceLength, void* target, size_t* targetLength, int level) override;
    bool CreateStreamState(void**, int) override { return false; }
    void ReleaseStreamState(void*) override {}
    bool CompressStream(void*, const void*, size_t*, void*, size_t*, bool) override { return false; }
};

// Null for type 0 (no message); for an unknown type the message
// "Decompressing this format (%d) is not supported on this platform." is logged and null given.
IDecompressor* CreateDecompressor(int type, MemoryLabel label);
// Null for type 0; only LZ4 (2) is made; other types log
// "Compressing this format (%d) is not supported on this platform.".
ICompressor* CreateCompressor(int type, MemoryLabel label);
// Frees a compressor or decompressor made by the factories.
void DestroyDecompressor(IDecompressor* decompressor, MemoryLabel label);
void DestroyCompressor(ICompressor* compressor, MemoryLabel label);

// The LZMA decoder, with the file system (Runtime/Files/Archive/LzmaDecompressor.cpp).
IDecompressor* CreateLzmaDecompressor(MemoryLabel label);
