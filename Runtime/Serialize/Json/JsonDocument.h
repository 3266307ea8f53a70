#pragma once
// The RapidJSON document types of the JSON transfers: every tree block comes from the engine's
// memory manager, through a pool whose values never free one by one (destroying a tree is not
// recursive, whatever its depth).
//
// Included only by the JSON transfers' own files: RapidJSON is a heavy header set.
#include <cstddef>

#include "Runtime/Core/Allocator/MemoryManager.h"

#ifndef RAPIDJSON_HAS_STDSTRING
#define RAPIDJSON_HAS_STDSTRING 0
#endif
#include <rapidjson/allocators.h>
#include <rapidjson/document.h>

// The pool's block source: labelled engine memory.
class JsonBlockAllocator
{
public:
    static const bool kNeedFree = true;
    void* Malloc(size_t size) { return size != 0 ? VEXRA_MALLOC(MemLabel::TempJobAlloc, size) : nullptr; }
    void* Realloc(void* block, size_t, size_t newSize)
    {
        if (newSize == 0)
        {
            Free(block);
            return nullptr;
        }
        return VEXRA_REALLOC(MemLabel::TempJobAlloc, block, newSize, 16);
    }
    static void Free(void* block)
    {
        if (block != nullptr)
            VEXRA_FREE(MemLabel::TempJobAlloc, block);
    }
};

using JsonAllocator = rapidjson::MemoryPoolAllocator<JsonBlockAllocator>;
using JsonDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, JsonAllocator, JsonBlockAllocator>;
using JsonValue = rapidjson::GenericValue<rapidjson::UTF8<>, JsonAllocator>;

// Texts from outside (server responses) may nest without end: the reader refuses deeper trees.
inline constexpr int kMaxJsonNestingDepth = 512;
