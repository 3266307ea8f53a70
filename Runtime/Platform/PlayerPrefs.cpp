/*
 * Stores preferences in the standard user defaults. A setter maps the key, asks the write gate and
 * only then hands the value to the store; a getter maps the key, fetches the value and checks its
 * kind before converting it. The setters do not call Sync themselves, whereas DeleteAll ends with
 * it. The gate and the delete-all callbacks are the only state held here.
 */
#include "Runtime/Platform/PlayerPrefs.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "Kits/UIKit/UserDefaults.h"

namespace PlayerPrefs
{
namespace
{
constinit CallbackArray<void(int32_t phase)> s_DeleteAllCallbacks;
constinit std::atomic<WriteGate> s_WriteGate{nullptr};

bool Accepted(const std::string& storeKey)
{
    // Loaded once, so the null test and the call use the same pointer even if the gate is swapped
    // meanwhile. The acquire pairs with the release in SetWriteGate: whatever was written before
    // installing a gate is visible to the thread that calls it.
    WriteGate gate = s_WriteGate.load(std::memory_order_acquire);
    return gate == nullptr || gate(storeKey);
}

uikit::UserDefaults& Store() { return uikit::UserDefaults::Standard(); }
std::string StoreKey(const core::string& key)
{
    const core::string mapped = MapKey(key);
    // The length is passed along, so a zero byte inside a key does not cut it short.
    return std::string(mapped.c_str(), mapped.size());
}
}  // namespace

void SetWriteGate(WriteGate gate) { s_WriteGate.store(gate, std::memory_order_release); }

core::string MapKey(const core::string& key)
{
    core::string mapped = key;
    // Bytewise replacement cannot damage UTF-8 text, as the byte of '@' never occurs inside a
    // multi-byte character.
    for (size_t i = 0; i < mapped.size(); ++i)
        if (mapped[i] == '@')
            mapped[i] = '_';
    return mapped;
}

bool SetInt(const core::string& key, int32_t value)
{
    std::string storeKey = StoreKey(key);
    if (!Accepted(storeKey))
        return false;
    // The key is moved only now, after the gate has read it.
    Store().SetInteger(std::move(storeKey), value);
    return true;
}

bool SetFloat(const core::string& key, float value)
{
    std::string storeKey = StoreKey(key);
    if (!Accepted(storeKey))
        return false;
    Store().SetReal(std::move(storeKey), value);
    return true;
}

bool SetString(const core::string& key, const core::string& value)
{
    std::string storeKey = StoreKey(key);
    if (!Accepted(storeKey))
        return false;
    Store().SetString(std::move(storeKey), std::string(value.c_str(), value.size()));
    return true;
}

bool SetStringBytes(const core::string& key, std::string&& value)
{
    std::string storeKey = StoreKey(key);
    if (!Accepted(storeKey))
        return false;
    Store().SetString(std::move(storeKey), std::move(value));
    return true;
}

void GetStringBytes(const core::string& key, std::string& value)
{
    // The caller's buffer may still hold an earlier string, so a failed copy must empty it.
    if (!Store().CopyString(StoreKey(key), value))
        value.clear();
}

void MapKeyInPlace(std::string& key)
{
    // Each search resumes after the last hit with the bytes that remain. For "a@b@" the first hit
    // is index 1, the next search covers 2 bytes from index 2 and hits index 3, and the last
    // covers 0 bytes and ends the loop.
    for (char* at = static_cast<char*>(std::memchr(key.data(), '@', key.size())); at != nullptr;
         at = static_cast<char*>(std::memchr(at + 1, '@', key.size() - static_cast<size_t>(at + 1 - key.data()))))
        *at = '_';
}

int32_t GetInt(const core::string& key, int32_t defaultValue) { return GetIntForStoreKey(StoreKey(key), defaultValue); }

int32_t GetIntForStoreKey(const std::string& storeKey, int32_t defaultValue)
{
    const uikit::PropertyValue value = Store().ValueForKey(storeKey);
    // A stored boolean is accepted as well; a real, a string or a missing key gives the default.
    if (value.GetKind() != uikit::PropertyValue::Kind::Integer && value.GetKind() != uikit::PropertyValue::Kind::Boolean)
        return defaultValue;
    // Keeps the low 32 bits: a stored 4294967303 reads as 7, and 4294967295 as -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value.GetInteger())));
}

float GetFloat(const core::string& key, float defaultValue)
{
    const uikit::PropertyValue value = Store().ValueForKey(StoreKey(key));
    return value.GetKind() == uikit::PropertyValue::Kind::Real ? static_cast<float>(value.GetReal()) : defaultValue;
}

core::string GetString(const core::string& key, const core::string& defaultValue)
{
    const uikit::PropertyValue value = Store().ValueForKey(StoreKey(key));
    if (value.GetKind() != uikit::PropertyValue::Kind::String)
        return defaultValue;
    return core::string(value.GetString().c_str(), value.GetString().size());
}

// A value of any kind counts, so this can be true while a typed getter still returns its default.
bool HasKey(const core::string& key) { return !Store().ValueForKey(StoreKey(key)).IsNone(); }

void DeleteKey(const core::string& key) { Store().RemoveObject(StoreKey(key)); }

void DeleteAll()
{
    s_DeleteAllCallbacks.Invoke(0);
    for (const std::string& key : Store().ApplicationKeys())
        Store().RemoveObject(key);
    // Runs after the removal but before Sync, so preferences a callback writes in this phase are
    // part of the same Sync.
    s_DeleteAllCallbacks.Invoke(1);
    Sync();
}

bool Sync() { return Store().Synchronize(); }

CallbackArray<void(int32_t phase)>& GetDeleteAllCallbacks() { return s_DeleteAllCallbacks; }
}  // namespace PlayerPrefs
