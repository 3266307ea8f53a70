// The native side of VexraEngine.PlayerPrefs: each member forwards to the player preferences of
// the platform (Runtime/Platform/PlayerPrefs.h); a null key or value reads as the empty string.
#include "Bindings/BindingsCalls.h"

#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "ScriptingAPI/PlayerPrefsBytes.h"

namespace
{
core::string Text(ScriptingStringPtr value) { return ScriptingStringToCoreString(&value); }

// The byte form of the string members (ScriptingAPI/PlayerPrefsBytes.h), the key converted as
// the members convert it.
void SetStringBytes(ScriptingStringPtr key, std::string&& value) { ::PlayerPrefs::SetStringBytes(Text(key), std::move(value)); }
void GetStringBytes(ScriptingStringPtr key, std::string& value) { ::PlayerPrefs::GetStringBytes(Text(key), value); }
constexpr VexraEngine::PlayerPrefsBytes::Store kByteStore{&SetStringBytes, &GetStringBytes};
}  // namespace

void InstallPlayerPrefsByteStore() { VexraEngine::PlayerPrefsBytes::Install(&kByteStore); }

int32_t PlayerPrefs_TrySetInt(ScriptingStringPtr key, int32_t value) { return ::PlayerPrefs::SetInt(Text(key), value) ? 1 : 0; }
int32_t PlayerPrefs_TrySetFloat(ScriptingStringPtr key, float value) { return ::PlayerPrefs::SetFloat(Text(key), value) ? 1 : 0; }
int32_t PlayerPrefs_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    return ::PlayerPrefs::SetString(Text(key), Text(value)) ? 1 : 0;
}
// The key converted straight into the store's form (the most frequent read: no core::string copy).
int32_t PlayerPrefs_GetInt(ScriptingStringPtr key, int32_t defaultValue)
{
    const ScriptingStringUTF8 text(key);
    std::string storeKey(text.c_str(), text.size());
    ::PlayerPrefs::MapKeyInPlace(storeKey);
    return ::PlayerPrefs::GetIntForStoreKey(storeKey, defaultValue);
}
float PlayerPrefs_GetFloat(ScriptingStringPtr key, float defaultValue) { return ::PlayerPrefs::GetFloat(Text(key), defaultValue); }
ScriptingStringPtr PlayerPrefs_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    const core::string value = ::PlayerPrefs::GetString(Text(key), Text(defaultValue));
    return Scripting::NewStringWithLength(value.c_str(), value.size());
}
int32_t PlayerPrefs_HasKey(ScriptingStringPtr key) { return ::PlayerPrefs::HasKey(Text(key)) ? 1 : 0; }
void PlayerPrefs_DeleteKey(ScriptingStringPtr key) { ::PlayerPrefs::DeleteKey(Text(key)); }
void PlayerPrefs_DeleteAll() { ::PlayerPrefs::DeleteAll(); }
void PlayerPrefs_Save() { ::PlayerPrefs::Sync(); }
