#pragma once
// Tables of managed classes and methods of the engine assembly, looked up by name once per domain
// load: each table is a record of handles filled from a constexpr array of rows by one loop.
#include <cstddef>
#include <cstdint>

enum ScriptingClassTableRowKind : uint8_t
{
    kOptionalClass,   // a missing class leaves null silently
    kRequiredClass,   // ... and is reported
    kOptionalMethod,  // a missing class or method leaves null silently
    kRequiredMethod,  // a missing method is reported
};

struct ScriptingClassTableRow
{
    ScriptingClassTableRowKind kind;
    const char* nameSpace;
    const char* className;  // '/' names nested classes
    const char* method;
    size_t offset;          // of the entry in the table record
};

// The table behind the slot, built when the slot is empty: allocated in the script-manager label,
// cleared, published, filled in row order; its rebuild and release functions are registered with
// the scripting manager's class-cache lists.
void* GetOrBuildScriptingClassTable(void*& slot, size_t size, const ScriptingClassTableRow* rows, size_t count,
                                    void (*rebuild)(), void (*release)());
void ReleaseScriptingClassTable(void*& slot);
