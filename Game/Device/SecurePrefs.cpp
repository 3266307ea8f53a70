/*
 * Keeps texts and numbers in the player preferences as Base64 of CBC-encrypted UTF-8. The long and
 * double methods convert to and from text and pass through GetString and SetString, which check
 * the main thread and get their cipher from CipherFor. That cipher depends on the caller's key
 * without the prefix, so another prefix changes where a value is kept, not how it is encrypted.
 * Encrypt and Decrypt work apart from the store, with a key and vector given by the caller.
 */
#include "Game/Device/SecurePrefs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "Game/Common/Utf8Text.h"
#include "Game/Device/Base64.h"
#include "Game/Device/Rijndael.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/DebugClasses.h"
#include "ScriptingAPI/ManagedAssert.h"
#include "ScriptingAPI/PlayerPrefsBytes.h"

namespace Game
{
namespace
{
// The values stored data was written with.
constexpr char kDefaultVector[] = "V3xr4-Pr3fs-1n1t-V3ct0r-2f6a9c1d";
constexpr char kDefaultKeySuffix[] = "vexra-prefs-key!";
constexpr char kDefaultKeyPrefix[] = "vxp";
constexpr char kCounterKeys[2][16] = {"counter.first", "counter.second"};
// The one extra character is the terminating null. CipherFor copies kBlockSize bytes from the
// vector without a length check of its own, relying on this and on the test in GetSettings.
static_assert(sizeof(kDefaultVector) == Rijndael256Cbc::kBlockSize + 1, "the vector is 32 characters");

// Both values take part in every stored text, so data must be read with the same pair it was
// written with.
struct Settings
{
    std::string vector = kDefaultVector;
    std::u16string keySuffix;
};

// Turns each byte into one UTF-16 unit, which is right for ASCII only; GetSettings tests the
// environment's suffix with IsAscii before it comes here.
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

bool IsAscii(const std::string& text)
{
    for (const unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

const Settings& GetSettings()
{
    static std::once_flag once;
    static Settings settings;
    // The environment is read once per process, at the first use of a cipher; later changes to the
    // variables have no effect. A value that fails its test leaves the default in place and is
    // logged.
    std::call_once(once, [] {
        settings.keySuffix = Widen(kDefaultKeySuffix);
        if (const char* vector = std::getenv("VEXRA_SECURE_PREFS_VECTOR"); vector != nullptr)
        {
            if (std::strlen(vector) == Rijndael256Cbc::kBlockSize && IsAscii(vector))
                settings.vector = vector;
            else
                VexraEngine::Debug::LogError(cv::Str("VEXRA_SECURE_PREFS_VECTOR must be 32 ASCII characters; the default is used."));
        }
        if (const char* suffix = std::getenv("VEXRA_SECURE_PREFS_KEY_SUFFIX"); suffix != nullptr)
        {
            if (*suffix != '\0' && IsAscii(suffix))
                settings.keySuffix = Widen(suffix);
            else
                VexraEngine::Debug::LogError(cv::Str("VEXRA_SECURE_PREFS_KEY_SUFFIX must be ASCII text; the default is used."));
        }
    });
    return settings;
}

struct PrefsStatics
{
    cv::Str keyPrefix;
};
PrefsStatics& PrefsState()
{
    PrefsStatics& statics = cv::Statics<PrefsStatics>();
    // A null prefix marks state that was not used yet. SetKeyPrefix refuses null and empty texts,
    // so the default is filled in only once.
    if (statics.keyPrefix.IsNull())
        statics.keyPrefix = cv::Str(kDefaultKeyPrefix);
    return statics;
}

std::string Utf8Bytes(const cv::Str& text)
{
    std::string bytes;
    if (!text.IsNull())
        AppendUTF8(bytes, text.Chars(), text.Length());
    return bytes;
}

cv::Str FromUtf8(const std::string& bytes) { return cv::Str(cv::NewStringUTF8(bytes.data(), bytes.size())); }

// The Base64 text of sealed bytes.
std::string ToBase64(const std::string& bytes)
{
    // The text is sized in advance because Encode writes straight into its buffer.
    std::string text(Base64::EncodedSize(bytes.size()), '\0');
    Base64::Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text.data());
    return text;
}

// The bytes of a managed Base64 text; none when it is not Base64 (no character past ASCII is a
// digit or white space).
std::optional<std::string> DecodeBase64(const cv::Str& text)
{
    std::string narrow, bytes;
    // Null gives zero bytes, not a failure, so FromBase64 returns an empty array for null and a
    // null pointer for malformed text.
    if (text.IsNull())
        return bytes;
    narrow.resize(static_cast<size_t>(text.Length()));
    const char16_t* units = text.Chars();
    for (size_t i = 0; i < narrow.size(); ++i)
    {
        // Tested before the narrowing, which would otherwise fold a unit such as U+0141 onto the
        // ASCII letter 0x41.
        if (units[i] >= 0x80)
            return std::nullopt;
        narrow[i] = static_cast<char>(units[i]);
    }
    if (!Base64::Decode(narrow.data(), narrow.size(), bytes))
        return std::nullopt;
    return bytes;
}

std::optional<Rijndael256Cbc> MakeCipher(const cv::Str& keyText, const cv::Str& vectorText)
{
    const std::string key = Utf8Bytes(keyText), vector = Utf8Bytes(vectorText);
    // The length counts UTF-8 bytes, not characters, and must be checked before memcpy reads a
    // whole block.
    if (vector.size() != Rijndael256Cbc::kBlockSize)
        return std::nullopt;
    uint8_t iv[Rijndael256Cbc::kBlockSize];
    std::memcpy(iv, vector.data(), sizeof iv);
    Rijndael256Cbc cipher(reinterpret_cast<const uint8_t*>(key.data()), key.size(), iv);
    if (!cipher.IsValid())
        return std::nullopt;
    return cipher;
}

void ReportIllegalKey()
{
    std::printf("SecurePrefs: cryptographic failure: %s\n", "the key or the vector has an illegal length");
}

// The cipher of a store key's values (none when the key gives no legal cipher key), kept for the
// last key used on this thread: a value's set and get, and a game's run of reads of one key,
// expand the key once.
const Rijndael256Cbc* CipherFor(const cv::Str& key)
{
    struct Cached
    {
        std::u16string keyText;
        std::optional<Rijndael256Cbc> cipher;
        bool filled = false;
    };
    thread_local Cached cached;
    // The first 16 characters of key + suffix.
    std::u16string text(key.Chars(), static_cast<size_t>(key.Length()));
    text += GetSettings().keySuffix;
    // With a 16-character suffix, the key "coins" takes 11 characters from it, while a key of 16
    // or more takes none. The cut counts UTF-16 units, so a key with characters past ASCII can
    // give more than 16 bytes; IsValid then decides.
    text.resize(text.size() < 16 ? text.size() : 16);
    if (!cached.filled || cached.keyText != text)
    {
        std::string bytes;
        AppendUTF8(bytes, text.data(), static_cast<int32_t>(text.size()));
        const std::string& vector = GetSettings().vector;
        uint8_t iv[Rijndael256Cbc::kBlockSize];
        std::memcpy(iv, vector.data(), sizeof iv);
        // An illegal key is cached too, as an empty cipher with filled set, so it is not expanded
        // again on the next call.
        cached.cipher.reset();
        if (Rijndael256Cbc cipher(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), iv); cipher.IsValid())
            cached.cipher = cipher;
        cached.keyText = std::move(text);
        cached.filled = true;
    }
    return cached.cipher ? &*cached.cipher : nullptr;
}

// The plain text of a stored (Base64) text, or none (logged once, without the value).
std::optional<cv::Str> ReadStored(const cv::Str& key, const std::string& stored)
{
    thread_local std::string plain;
    const Rijndael256Cbc* cipher = CipherFor(key);
    // The decoded bytes land in plain, and Open then decrypts them in place. The tests run left to
    // right, so the cipher is used only after the decoding worked and the pointer was found not to
    // be null.
    if (!Base64::Decode(stored.data(), stored.size(), plain) || cipher == nullptr || !cipher->Open(plain))
    {
        VexraEngine::Debug::LogError(
            cv::Str("SecurePrefs: the stored value of '") + key + cv::Str("' cannot be read; the default is used."));
        return std::nullopt;
    }
    // A leading byte-order mark is honoured.
    const size_t skip = plain.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    return cv::Str(cv::NewStringUTF8(plain.data() + skip, plain.size() - skip));
}

std::optional<int64_t> ParseLong(const cv::Str& text)
{
    bool negative = false, overflow = false;
    uint64_t magnitude = 0;
    // The negative side reaches one further: 9223372036854775808 is accepted with a minus sign and
    // refused without one.
    if (!cv::ParseInteger(text.Chars(), text.Length(), negative, magnitude, overflow) || overflow ||
        magnitude > (negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX)))
        return std::nullopt;
    // Negating as unsigned avoids signed overflow for INT64_MIN, whose magnitude does not fit an
    // int64_t.
    return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

std::optional<double> ParseReal(const cv::Str& text)
{
    double value = 0;
    bool overflow = false;
    if (!cv::ParseDouble(text.Chars(), text.Length(), value, overflow) || overflow)
        return std::nullopt;
    return value;
}

template <class T, class Parse>
T ParsedOr(cv::Str key, const cv::Str& text, T fallback, Parse parse)
{
    // An empty text gives the fallback silently; only a text that fails to parse is logged.
    if (cv::Str::IsNullOrEmpty(text))
        return fallback;
    if (const std::optional<T> value = parse(text))
        return *value;
    VexraEngine::Debug::LogError(cv::Str("SecurePrefs: the stored value of '") + key +
                                 cv::Str("' is not a number; the default is used."));
    return fallback;
}

cv::Str LongText(int64_t value) { return cv::ToText(cv::BoxValue<int64_t>(value)); }
cv::Str DoubleText(double value) { return cv::ToText(cv::BoxValue<double>(value)); }
}  // namespace

cv::Str SecurePrefs::GetKeyPrefix() { return PrefsState().keyPrefix; }

void SecurePrefs::SetKeyPrefix(cv::Str prefix)
{
    // A null or empty prefix is ignored and the current one stays; ResetKeyPrefix is the way back
    // to the default.
    if (!cv::Str::IsNullOrEmpty(prefix))
        PrefsState().keyPrefix = prefix;
}

void SecurePrefs::ResetKeyPrefix() { PrefsState().keyPrefix = cv::Str(kDefaultKeyPrefix); }
bool SecurePrefs::IsDefaultKeyPrefix() { return PrefsState().keyPrefix == kDefaultKeyPrefix; }

// With the prefix "vxp" the key "coins" is stored under "vxp.coins". Values written under one
// prefix are not found under another.
cv::Str SecurePrefs::MakeStoreKey(cv::Str key) { return PrefsState().keyPrefix + CV_LIT(u".") + key; }

bool SecurePrefs::HasKey(cv::Str key) { return VexraEngine::PlayerPrefs::HasKey(MakeStoreKey(key)); }

cv::Str SecurePrefs::GetString(cv::Str key, cv::Str defaultValue)
{
    VEXRA_ASSERT_MAIN_THREAD();  // the preference store is the main thread's
    if (cv::Str::IsNullOrEmpty(key))
        return CV_LIT(u"");
    // The stored text's bytes straight from the preference store (no managed text of it).
    thread_local std::string stored;
    // The buffer is reused between calls on the thread to spare an allocation.
    VexraEngine::PlayerPrefsBytes::GetString(MakeStoreKey(key), stored);
    if (!stored.empty())
    {
        const std::optional<cv::Str> plain = ReadStored(key, stored);
        // The unreadable text stays in the store; only the returned value falls back to the
        // default, with null turned into an empty text.
        return plain ? *plain : (defaultValue.IsNull() ? cv::Str(CV_LIT(u"")) : defaultValue);
    }
    // Reading can write: a key that was never stored is created with a non-empty default. A key
    // that exists with an empty text keeps it, and the caller gets the empty text instead of the
    // default.
    if (!HasKey(key) && !cv::Str::IsNullOrEmpty(defaultValue))
    {
        SetString(key, defaultValue);
        return defaultValue;
    }
    return CV_LIT(u"");
}

void SecurePrefs::SetString(cv::Str key, cv::Str value)
{
    VEXRA_ASSERT_MAIN_THREAD();
    if (cv::Str::IsNullOrEmpty(key))
        return;
    std::string stored;
    // An empty value is stored as an empty text without encryption, which lets GetString tell it
    // from a sealed one by its size alone.
    if (!cv::Str::IsNullOrEmpty(value))
    {
        const Rijndael256Cbc* cipher = CipherFor(key);
        if (cipher != nullptr)
        {
            thread_local std::string sealed;
            sealed.clear();
            AppendUTF8(sealed, value.Chars(), value.Length());
            // Seal works in place: sealed holds the plain UTF-8 before this call and the encrypted
            // bytes after it.
            cipher->Seal(sealed);
            stored = ToBase64(sealed);
        }
        else
        {
            ReportIllegalKey();
            VexraEngine::Debug::LogError(cv::Str("SecurePrefs: the value of '") + key +
                                         cv::Str("' cannot be encrypted; the stored value is kept."));
            // Leaving here skips the write below, which would otherwise replace the old value with
            // an empty text.
            return;
        }
    }
    VexraEngine::PlayerPrefsBytes::SetString(MakeStoreKey(key), std::move(stored));
}

namespace
{
// A number getter with a default: the default's text when the key was never stored (stored
// with it), and the default stored and returned when the stored text is empty.
template <class T, class Parse>
T GetNumber(cv::Str key, T defaultValue, cv::Str (*text)(T), Parse parse)
{
    // An unreadable stored value comes back from GetString as the default's text and so parses to
    // the default, without being overwritten.
    const cv::Str stored = SecurePrefs::GetString(key, text(defaultValue));
    if (cv::Str::IsNullOrEmpty(stored))
    {
        // GetString returns an existing empty text as it is, so the default has to be written
        // here.
        SecurePrefs::SetString(key, text(defaultValue));
        return defaultValue;
    }
    return ParsedOr<T>(key, stored, defaultValue, parse);
}
}  // namespace

// The type is spelled out because the literal 0 would otherwise make T an int, which does not
// match ParseLong's result.
int64_t SecurePrefs::GetLong(cv::Str key) { return ParsedOr<int64_t>(key, GetString(key), 0, ParseLong); }
int64_t SecurePrefs::GetLong(cv::Str key, int64_t defaultValue) { return GetNumber(key, defaultValue, &LongText, ParseLong); }
void SecurePrefs::SetLong(cv::Str key, int64_t value) { SetString(key, LongText(value)); }

double SecurePrefs::GetDouble(cv::Str key) { return ParsedOr<double>(key, GetString(key), 0.0, ParseReal); }
double SecurePrefs::GetDouble(cv::Str key, double defaultValue) { return GetNumber(key, defaultValue, &DoubleText, ParseReal); }
void SecurePrefs::SetDouble(cv::Str key, double value) { SetString(key, DoubleText(value)); }

bool SecurePrefs::AddToCounter(int32_t amount, bool selector)
{
    const cv::Str key(kCounterKeys[selector ? 0 : 1]);
    const int32_t counter = GetInt(key);
    // Only a withdrawal can be refused, and it leaves the counter unchanged: with 3 stored, -5
    // fails as 3 < 5, while -3 passes and leaves 0. The negation is done in 64 bits because
    // -INT32_MIN does not fit an int32_t.
    if (amount < 0 && static_cast<int64_t>(counter) < -static_cast<int64_t>(amount))
        return false;
    // The sum is formed unsigned, so going past INT32_MAX wraps round instead of being undefined.
    SetInt(key, static_cast<int32_t>(static_cast<uint32_t>(counter) + static_cast<uint32_t>(amount)));
    return true;
}

cv::Str SecurePrefs::Encrypt(cv::Str plain, cv::Str keyText, cv::Str vectorText)
{
    std::optional<Rijndael256Cbc> cipher = MakeCipher(keyText, vectorText);
    // A key or vector of illegal length gives a null text, whereas a null plain text is encrypted
    // as an empty one.
    if (!cipher)
    {
        ReportIllegalKey();
        return cv::Str();
    }
    const std::string text = ToBase64(cipher->Encrypt(Utf8Bytes(plain)));
    return FromUtf8(text);
}

cv::Str SecurePrefs::Decrypt(cv::Array<uint8_t>* sealed, cv::Str keyText, cv::Str vectorText)
{
    std::optional<Rijndael256Cbc> cipher = MakeCipher(keyText, vectorText);
    // A null array, an illegal key and bytes that do not decrypt all end in a null text, so the
    // caller cannot tell them apart.
    if (sealed == nullptr || !cipher)
        return cv::Str();
    const std::optional<std::string> plain =
        cipher->Decrypt(std::string(reinterpret_cast<const char*>(sealed->Elements()), static_cast<size_t>(sealed->Length())));
    return plain ? FromUtf8(*plain) : cv::Str();
}

cv::Array<uint8_t>* SecurePrefs::FromBase64(cv::Str text)
{
    const std::optional<std::string> bytes = DecodeBase64(text);
    if (!bytes)
        return nullptr;
    cv::Array<uint8_t>* array = cv::Array<uint8_t>::New(static_cast<int32_t>(bytes->size()));
    // An empty array needs no copy, so its element pointer is not touched.
    if (!bytes->empty())
        std::memcpy(array->Elements(), bytes->data(), bytes->size());
    return array;
}
}  // namespace Game
