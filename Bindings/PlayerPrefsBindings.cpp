// The native side of VexraEngine.PlayerPrefs: each member forwards to the player preferences of
// the platform (Runtime/Platform/PlayerPrefs.h); a null key or value reads as the empty string.
#include "Bindings/BindingsCalls.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
namespace
{
// The key in the store's form, written straight into storeKey (the most frequent read: no
// core::string, no conversion buffer): an ASCII key, the usual one, is narrowed with its '@'
// mapped in the same pass; any other goes through the UTF-8 conversion, then the mapping.
void StoreKeyOf(ScriptingStringPtr key, std::string& storeKey)
{
    if (key == nullptr)
        return;
    const char16_t* units = key->Chars();
    const size_t count = static_cast<size_t>(key->Length());
    storeKey.resize(count);
    char* out = storeKey.data();
    size_t i = 0;
#if defined(__SSE2__)
    // Eight units a step: all below 0x80, each '@' raised to '_', packed to bytes.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i at = _mm_set1_epi16(static_cast<short>('@'));
    const __m128i raise = _mm_set1_epi16(static_cast<short>('_' - '@'));
    for (; i + 8 <= count; i += 8)
    {
        __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(eight, high), _mm_setzero_si128())) != 0xFFFF)
            break;
        eight = _mm_add_epi16(eight, _mm_and_si128(_mm_cmpeq_epi16(eight, at), raise));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(eight, eight));
    }
#endif
    for (; i < count && units[i] < 0x80; ++i)
        out[i] = units[i] == u'@' ? '_' : static_cast<char>(units[i]);
    if (i == count)
        return;
    const ScriptingStringUTF8 text(key);
    storeKey.assign(text.c_str(), text.size());
    ::PlayerPrefs::MapKeyInPlace(storeKey);
}
}  // namespace

int32_t PlayerPrefs_GetInt(ScriptingStringPtr key, int32_t defaultValue)
{
    std::string storeKey;
    StoreKeyOf(key, storeKey);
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
