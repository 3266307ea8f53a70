/*
 * Builds a block of managed class and method handles on first request and hands back that same
 * block until it is released. The slot belongs to the caller and carries the state: null means not
 * built, anything else is the finished or still filling table.
 */
#include "Runtime/Mono/ScriptingClassTable.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mono/ScriptingManager.h"

namespace
{
constexpr const char* kClassTableAssembly = "VexraEngine.dll";

// An offset counts bytes from the start of the table, and each result is stored there as one
// pointer: offset 16 writes bytes 16 to 23 on a 64-bit build.
void Fill(void* table, const ScriptingClassTableRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const ScriptingClassTableRow& row = rows[i];
        void** entry = reinterpret_cast<void**>(static_cast<char*>(table) + row.offset);
        switch (row.kind)
        {
        case kOptionalClass:
            *entry = Scripting::FindClass(kClassTableAssembly, row.nameSpace, row.className);
            break;
        case kRequiredClass:
            *entry = Scripting::FindClassOrReport(kClassTableAssembly, row.nameSpace, row.className);
            break;
        case kOptionalMethod:
            *entry = Scripting::FindMethod(kClassTableAssembly, row.nameSpace, row.className, row.method);
            break;
        case kRequiredMethod:
            *entry = Scripting::FindMethodOrReport(kClassTableAssembly, row.nameSpace, row.className, row.method);
            break;
        }
    }
}
}  // namespace

void* GetOrBuildScriptingClassTable(void*& slot, size_t size, const ScriptingClassTableRow* rows, size_t count,
                                    void (*rebuild)(), void (*release)())
{
    if (slot != nullptr)
        return slot;
    // Published before filling, so lookups made while filling see the table.
    slot = MemoryAllocate(size, 16, MemLabel::ScriptManager, 0, __FILE__, __LINE__);
    // Entries not yet filled must read as null to a lookup made during the fill.
    std::memset(slot, 0, size);
    Fill(slot, rows, count);
    RegisterScriptingClassCache(rebuild, release);
    return slot;
}

void ReleaseScriptingClassTable(void*& slot)
{
    if (slot == nullptr)
        return;
    MemoryFree(slot, MemLabel::ScriptManager);
    // With the slot null again, the next request builds a new table.
    slot = nullptr;
}
