#pragma once
// The player preferences: integers, floats and strings kept in the application's user defaults
// (the kit's standard store), so that what one build writes the next one reads.
//
//     PlayerPrefs::SetInt("@best", 7);           // stored under "_best"
//     PlayerPrefs::GetInt("_best", 0);           // 7
//     PlayerPrefs::Sync();                       // written to disk atomically
//
// Keys are UTF-8 with every "@" replaced by "_". An integer is stored as a 64-bit integer, a
// float as a real, a string as a string; there is no other type tag, so a key holds whatever kind
// was written last, and reading it as another kind gives the default (a float read as an int, an
// int read as a float). A stored integer wider than 32 bits reads truncated. Any thread: the
// store locks itself; the operations keep no state of their own.
#include <cstdint>
#include <string>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Startup/CallbackArray.h"

namespace PlayerPrefs
{
bool SetInt(const core::string& key, int32_t value);
bool SetFloat(const core::string& key, float value);
bool SetString(const core::string& key, const core::string& value);
int32_t GetInt(const core::string& key, int32_t defaultValue);
float GetFloat(const core::string& key, float defaultValue);
core::string GetString(const core::string& key, const core::string& defaultValue);
// The string forms on the stored bytes themselves, for large values (no copy through
// core::string): the set takes the bytes over; the get copies the stored string into `value`
// (its buffer reused) and empties it when the key holds no string, as GetString with "" does.
bool SetStringBytes(const core::string& key, std::string&& value);
void GetStringBytes(const core::string& key, std::string& value);
bool HasKey(const core::string& key);
void DeleteKey(const core::string& key);
// The delete-all callbacks with 0, every key of the application's domain removed, the callbacks
// with 1, then Sync.
void DeleteAll();
// Writes the store to disk; false when the write failed (reported through the log).
bool Sync();

// For fault tests of a store that refuses writes: a gate asked with the store key before every
// set; false refuses the write (the set returns false and the key keeps its earlier value). Null
// (the default) accepts every write.
using WriteGate = bool (*)(const std::string& storeKey);
void SetWriteGate(WriteGate gate);

// Modules that must react to a full wipe register here (main thread).
CallbackArray<void(int32_t phase)>& GetDeleteAllCallbacks();
// The store key of an engine key.
core::string MapKey(const core::string& key);
// MapKey on the key's bytes in place.
void MapKeyInPlace(std::string& key);
// GetInt of a key already in the store's form, for callers that hold it as bytes (the scripts'
// reads: no copy through core::string).
int32_t GetIntForStoreKey(const std::string& storeKey, int32_t defaultValue);
}  // namespace PlayerPrefs
