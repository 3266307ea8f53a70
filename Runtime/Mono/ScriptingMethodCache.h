#pragma once
// Methods looked up by name when engine code calls script methods by name (messages sent by name,
// animation events): one entry per (class, name hash), misses cached too. Two names whose hashes
// collide on one class share an entry.
#include <cstdint>

#include "Runtime/Mono/ScriptingAPI.h"

namespace ScriptingMethodCache
{
// The instance method of the name on the class or its bases, or null.
ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name);
// Empties the table back to 32 buckets (after a domain reload).
void Clear();
// Start-up and shutdown.
void Create();
void Destroy();
size_t GetEntryCount();
}  // namespace ScriptingMethodCache

// Enters the cache's creation and destruction into the start-up and clean-up list.
void RegisterScriptingMethodCacheInitCleanup();
