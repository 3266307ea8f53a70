#pragma once
// The encrypted preference store: typed values (texts, 64- and 32-bit integers, doubles, floats)
// kept in the player preferences in a form a player cannot read or edit. Each value's text is
// encrypted with Rijndael (256-bit block, CBC, PKCS#7) under a 128-bit key derived from the
// caller's key, and stored as Base64 under the current key prefix; an empty value is stored as
// the empty text, unencrypted. Numbers are written and read in the invariant culture (integers
// as 64-bit decimal, floats and doubles as the double's 15-digit general form), so the 32-bit and
// float forms are views of the 64-bit and double ones.
//
//     Game::SecurePrefs::SetInt(CV_LIT(u"stamina"), 12);
//     Game::SecurePrefs::GetInt(CV_LIT(u"stamina"), 0);      // 12
//     Game::SecurePrefs::SetKeyPrefix(CV_LIT(u"user42"));    // another player's values
//
// The store key is prefix + "." + key; the cipher key is the UTF-8 of the first 16 characters of
// key + the key suffix (so it does not depend on the prefix). The vector and the key suffix are
// settings (VEXRA_SECURE_PREFS_VECTOR, 32 ASCII characters, and VEXRA_SECURE_PREFS_KEY_SUFFIX,
// read once; their defaults are the values stored data was written with).
//
// Failures never lose a value: a value that cannot be encrypted (a key with non-ASCII characters
// gives no legal cipher key) leaves the stored one as it was and logs an error; a stored text that
// is not Base64 or does not decrypt reads as the getter's default with one error line (never the
// value); a stored number that does not parse reads as the default too. Writes reach the
// preference store in memory; they reach disk at the store's own save points. Main thread only.
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class SecurePrefs final : public System::Object
{
public:
    static cv::Str GetKeyPrefix();
    // A null or empty prefix is ignored.
    static void SetKeyPrefix(cv::Str prefix);
    static void ResetKeyPrefix();
    static bool IsDefaultKeyPrefix();
    static cv::Str MakeStoreKey(cv::Str key);
    static bool HasKey(cv::Str key);

    static cv::Str GetString(cv::Str key) { return GetString(key, cv::Str()); }
    // A key never stored gives the default (stored, encrypted, when it is not empty); a key stored
    // with the empty text gives the empty text.
    static cv::Str GetString(cv::Str key, cv::Str defaultValue);
    static void SetString(cv::Str key, cv::Str value);
    static int64_t GetLong(cv::Str key);
    static int64_t GetLong(cv::Str key, int64_t defaultValue);
    static void SetLong(cv::Str key, int64_t value);
    static int32_t GetInt(cv::Str key) { return static_cast<int32_t>(GetLong(key)); }
    static int32_t GetInt(cv::Str key, int32_t defaultValue) { return static_cast<int32_t>(GetLong(key, defaultValue)); }
    static void SetInt(cv::Str key, int32_t value) { SetLong(key, value); }
    static double GetDouble(cv::Str key);
    static double GetDouble(cv::Str key, double defaultValue);
    static void SetDouble(cv::Str key, double value);
    static float GetFloat(cv::Str key) { return static_cast<float>(GetDouble(key)); }
    static float GetFloat(cv::Str key, float defaultValue) { return static_cast<float>(GetDouble(key, defaultValue)); }
    static void SetFloat(cv::Str key, float value) { SetDouble(key, value); }
    // Adds to one of two counters (`selector` picks it); a negative amount larger than the counter
    // changes nothing and gives false.
    static bool AddToCounter(int32_t amount, bool selector);

    // The stored form's steps: null when the value cannot be encrypted (logged); Decrypt gives
    // null for bytes that do not decrypt; FromBase64 null for a text that is not Base64.
    static cv::Str Encrypt(cv::Str plain, cv::Str keyText, cv::Str vectorText);
    static cv::Str Decrypt(cv::Array<uint8_t>* sealed, cv::Str keyText, cv::Str vectorText);
    static cv::Array<uint8_t>* FromBase64(cv::Str text);

    CV_CLASS(SecurePrefs, System::Object);
};
}  // namespace Game
