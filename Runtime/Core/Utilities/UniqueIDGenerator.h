#pragma once
// Process-wide source of small ids for objects that need a compact key of their own (meshes key
// their draw caches with one): 24-bit values, never 0, so 0 can mean "none yet".
//
//     const uint32_t id = GetUniqueIDGenerator().Create();   // 1 .. 0xFFFFFF
//     ...
//     GetUniqueIDGenerator().Release(id);                     // back for reuse
//
// Released ids are handed out again, last released first, before new ones are counted up. When
// all 16,777,215 ids are in use Create answers 0 (and asserts: no owner should hold that many).
// Releasing 0 does nothing. Create and Release take one lock; the generator itself is made by
// its first user, on the main thread.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/Mutex.h"

class UniqueIDGenerator
{
public:
    enum : uint32_t { kMaxID = 0xFFFFFFu };

    UniqueIDGenerator() : m_Free(MemLabel::Manager) {}
    UniqueIDGenerator(const UniqueIDGenerator&) = delete;
    UniqueIDGenerator& operator=(const UniqueIDGenerator&) = delete;

    uint32_t Create();
    void Release(uint32_t id);

private:
    Mutex m_Mutex;
    uint32_t m_Next = 1;
    dynamic_array<uint32_t> m_Free;
};

// The generator, made on first use (the registered static "Managers"/"UniqueIDGenerator").
UniqueIDGenerator& GetUniqueIDGenerator();
