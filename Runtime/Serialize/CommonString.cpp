/*
 * Indexes the built-in name block in hash buckets and publishes the index through one atomic
 * pointer. The start-up callback fills the table before its release store, so a thread that gets
 * the pointer by the acquire load sees complete buckets. The clean-up callback withdraws the
 * pointer before freeing, but a pointer fetched earlier dangles after that, so readers must be
 * finished by then.
 */
#include "Runtime/Serialize/CommonString.h"

#include <atomic>
#include <cstring>
#include <new>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"

namespace
{
// Written on the main thread at start-up and shutdown, read from any thread in between.
constinit std::atomic<CommonStringTable*> gCommonStringTable{nullptr};
}

void CommonStringTable::Build(MemoryLabel memoryLabel)
{
    label = memoryLabel;
    for (auto& bucket : buckets)
    {
        bucket.clear_dealloc();
        bucket.set_label(memoryLabel);
    }
    uint32_t offset = 0;
    while (offset < kCommonStringBufferSize)
    {
        const char* text = kCommonStringBuffer + offset;
        const uint32_t hash = HashCommonStringFNV1a(text);
        buckets[hash % kCommonStringBucketCount].push_back(Entry{hash, text});
        // Steps over the text and its NUL: "AABB" at 0 leads to 5, and the empty string at 1057
        // leads to 1058, which ends the loop.
        offset += static_cast<uint32_t>(std::strlen(text)) + 1;
    }
    for (auto& bucket : buckets)
        bucket.shrink_to_fit();
}

const char* CommonStringTable::Lookup(const char* text) const
{
    if (text == nullptr)
        return nullptr;
    // Only the address range is tested, so a pointer into the middle of an entry comes back
    // unchanged too.
    if (IsCommonString(text))
        return text;
    const uint32_t hash = HashCommonStringFNV1a(text);
    const auto& bucket = buckets[hash % kCommonStringBucketCount];
    for (const Entry& entry : bucket)
        if (entry.hash == hash && std::strcmp(entry.text, text) == 0)
            return entry.text;
    return nullptr;
}

void CreateCommonStringTable(void*)
{
    if (gCommonStringTable.load(std::memory_order_acquire) != nullptr)
        return;
    void* memory = VEXRA_MALLOC_ALIGNED(MemLabel::String, sizeof(CommonStringTable), 16);
    CommonStringTable* table = new (memory) CommonStringTable();
    table->Build(MemLabel::String);
    gCommonStringTable.store(table, std::memory_order_release);
}

void DestroyCommonStringTable(void*)
{
    CommonStringTable* table = gCommonStringTable.exchange(nullptr, std::memory_order_acq_rel);
    if (table == nullptr)
        return;
    // Copied out because the table is destroyed before its memory is freed under this label.
    const MemoryLabel label = table->label;
    for (auto& bucket : table->buckets)
        bucket.clear_dealloc();
    table->~CommonStringTable();
    VEXRA_FREE(label, table);
}

void RegisterCommonStringTableInitCleanup()
{
    RegisterInitCleanupCallbacks(CreateCommonStringTable, DestroyCommonStringTable, 0);
}

const CommonStringTable* GetCommonStringTable()
{
    return gCommonStringTable.load(std::memory_order_acquire);
}
