#include "Runtime/Core/Utilities/Compression.h"

#include <cstdio>
#include <lz4.h>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"

namespace
{
constexpr size_t kMaxLz4Size = 0x7FFFFFFE;
}

bool Lz4Decompressor::Decompress(const void* source, size_t* sourceLength, void* target, size_t* targetLength)
{
    if (*sourceLength > kMaxLz4Size || *targetLength > kMaxLz4Size)
        return false;
    const int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(target),
                                             static_cast<int>(*sourceLength), static_cast<int>(*targetLength));
    if (produced <= 0)
        return false;
    *targetLength = static_cast<size_t>(produced);
    return true;
}

size_t Lz4Compressor::GetMaxCompressedSize(size_t size) const
{
    return size > kMaxLz4Size ? 0 : static_cast<size_t>(LZ4_compressBound(static_cast<int>(size)));
}

bool Lz4Compressor::Compress(const void* source, size_t sourceLength, void* target, size_t* targetLength, int)
{
    if (sourceLength > kMaxLz4Size || *targetLength > kMaxLz4Size)
        return false;
    const int produced = LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(target),
                                              static_cast<int>(sourceLength), static_cast<int>(*targetLength));
    if (produced <= 0)
        return false;
    *targetLength = static_cast<size_t>(produced);
    return true;
}

IDecompressor* CreateDecompressor(int type, MemoryLabel label)
{
    switch (type)
    {
    case kCompressionNone: return nullptr;
    case kCompressionLzma: return CreateLzmaDecompressor(label);
    case kCompressionLz4:
    case kCompressionLz4HC: return VEXRA_NEW(Lz4Decompressor, label)();
    default: break;
    }
    char message[128];
    std::snprintf(message, sizeof(message), "Decompressing this format (%d) is not supported on this platform.", type);
    ErrorString(message);
    return nullptr;
}

ICompressor* CreateCompressor(int type, MemoryLabel label)
{
    if (type == kCompressionNone)
        return nullptr;
    if (type == kCompressionLz4)
        return VEXRA_NEW(Lz4Compressor, label)();
    char message[128];
    std::snprintf(message, sizeof(message), "Compressing this format (%d) is not supported on this platform.", type);
    ErrorString(message);
    return nullptr;
}

void DestroyDecompressor(IDecompressor* decompressor, MemoryLabel label)
{
    if (decompressor != nullptr)
        VEXRA_DELETE(decompressor, label);
}

void DestroyCompressor(ICompressor* compressor, MemoryLabel label)
{
    if (compressor != nullptr)
        VEXRA_DELETE(compressor, label);
}
