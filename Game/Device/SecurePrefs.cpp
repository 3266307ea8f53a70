#include "Game/Device/SecurePrefs.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "Game/Common/Utf8Text.h"
#include "Game/Device/Rijndael.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
namespace
{
// The values stored data was written with.
constexpr char kDefaultVector[] = "V3xr4-Pr3fs-1n1t-V3ct0r-2f6a9c1d";
constexpr char kDefaultKeySuffix[] = "vexra-prefs-key!";
constexpr char kDefaultKeyPrefix[] = "vxp";
constexpr char kCounterKeys[2][16] = {"counter.first", "counter.second"};
static_assert(sizeof(kDefaultVector) == Rijndael256Cbc::kBlockSize + 1, "the vector is 32 characters");

struct Settings
{
    std::string vector = kDefaultVector;
    std::u16string keySuffix;
};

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
PrefsStatics& S()
{
    PrefsStatics& statics = cv::Statics<PrefsStatics>();
    if (statics.keyPrefix.IsNull())
        statics.keyPrefix = cv::Str(kDefaultKeyPrefix);
    return statics;
}

std::string Utf8(const cv::Str& text)
{
    std::string bytes;
    if (!text.IsNull())
        AppendUTF8(bytes, text.Chars(), text.Length());
    return bytes;
}

cv::Str FromUtf8(const std::string& bytes) { return cv::Str(cv::NewStringUTF8(bytes.data(), bytes.size())); }

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two Base64 digits for each 12-bit value, as the two UTF-16 units of a 32-bit word in memory
// order: a group of three bytes is two look-ups.
struct DigitPairTable
{
    uint32_t units[4096];
    constexpr DigitPairTable() : units()
    {
        for (uint32_t v = 0; v < 4096; ++v)
            units[v] = uint32_t(uint8_t(kAlphabet[v >> 6])) | (uint32_t(uint8_t(kAlphabet[v & 63])) << 16);
    }
};
constexpr DigitPairTable kDigitPairs;
static_assert(std::endian::native == std::endian::little, "the digit pairs are laid out for little-endian words");

// The Base64 text of the bytes, written straight into a managed (UTF-16) text: whole groups of
// three bytes first, then the padded tail.
cv::Str ToBase64Text(const std::string& bytes)
{
    const size_t size = bytes.size(), whole = size / 3 * 3;
    System::String* text = cv::NewStringToFill(static_cast<int32_t>((size + 2) / 3 * 4));
    char16_t* out = text->Chars();
    const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t i = 0; i < whole; i += 3, out += 4)
    {
        const uint32_t group = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        const uint64_t four = uint64_t(kDigitPairs.units[group >> 12]) | (uint64_t(kDigitPairs.units[group & 4095]) << 32);
        std::memcpy(out, &four, sizeof four);
    }
    if (whole < size)
    {
        const bool two = size - whole == 2;
        const uint32_t group = (uint32_t(in[whole]) << 16) | (two ? uint32_t(in[whole + 1]) << 8 : 0u);
        out[0] = static_cast<char16_t>(kAlphabet[group >> 18]);
        out[1] = static_cast<char16_t>(kAlphabet[(group >> 12) & 63]);
        out[2] = two ? static_cast<char16_t>(kAlphabet[(group >> 6) & 63]) : u'=';
        out[3] = u'=';
    }
    return cv::Str(text);
}

// The value of each Base64 digit; -1 for other characters.
struct DigitTable
{
    int8_t value[256];
    constexpr DigitTable() : value()
    {
        for (int32_t c = 0; c < 256; ++c)
            value[c] = -1;
        for (int32_t d = 0; d < 64; ++d)
            value[static_cast<uint8_t>(kAlphabet[d])] = static_cast<int8_t>(d);
    }
};
constexpr DigitTable kDigits;

// Standard Base64 with padding, from a managed text; white space is skipped as the base library
// does.
std::optional<std::string> DecodeBase64(const cv::Str& text)
{
    std::string bytes;
    if (text.IsNull())
        return bytes;
    const char16_t* units = text.Chars();
    const int32_t length = text.Length();
    bytes.resize(static_cast<size_t>(length) / 4 * 3 + 3);
    char* out = bytes.data();
    uint32_t group = 0;
    int32_t count = 0, padding = 0;
    int32_t i = 0;
    // Whole groups of four digits without white space or padding, the stored texts' usual form.
    for (; i + 4 <= length; i += 4)
    {
        const char16_t c0 = units[i], c1 = units[i + 1], c2 = units[i + 2], c3 = units[i + 3];
        if ((c0 | c1 | c2 | c3) >= 256)
            break;
        const int32_t d0 = kDigits.value[c0], d1 = kDigits.value[c1], d2 = kDigits.value[c2], d3 = kDigits.value[c3];
        if ((d0 | d1 | d2 | d3) < 0)
            break;
        const uint32_t quad = (uint32_t(d0) << 18) | (uint32_t(d1) << 12) | (uint32_t(d2) << 6) | uint32_t(d3);
        out[0] = static_cast<char>(quad >> 16);
        out[1] = static_cast<char>((quad >> 8) & 255);
        out[2] = static_cast<char>(quad & 255);
        out += 3;
    }
    for (; i < length; ++i)
    {
        const char16_t c = units[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
            continue;
        const int8_t digit = c < 256 ? kDigits.value[c] : -1;
        if (c == u'=' && count >= 2)
            ++padding, group <<= 6;
        else if (digit < 0 || padding != 0)
            return std::nullopt;
        else
            group = (group << 6) | static_cast<uint32_t>(digit);
        if (++count == 4)
        {
            for (int32_t k = 0; k < 3 - padding; ++k)
                *out++ = static_cast<char>((group >> (16 - 8 * k)) & 255);
            if (padding != 0)
                count = 5;  // nothing may follow the padding
            else
                count = 0, group = 0;
        }
        else if (count > 4)
            return std::nullopt;
    }
    if (count != 0 && count != 5)
        return std::nullopt;
    bytes.resize(static_cast<size_t>(out - bytes.data()));
    return bytes;
}

std::optional<Rijndael256Cbc> MakeCipher(const cv::Str& keyText, const cv::Str& vectorText)
{
    const std::string key = Utf8(keyText), vector = Utf8(vectorText);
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
    text.resize(text.size() < 16 ? text.size() : 16);
    if (!cached.filled || cached.keyText != text)
    {
        std::string bytes;
        AppendUTF8(bytes, text.data(), static_cast<int32_t>(text.size()));
        const std::string& vector = GetSettings().vector;
        uint8_t iv[Rijndael256Cbc::kBlockSize];
        std::memcpy(iv, vector.data(), sizeof iv);
        cached.cipher.reset();
        if (Rijndael256Cbc cipher(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), iv); cipher.IsValid())
            cached.cipher = cipher;
        cached.keyText = std::move(text);
        cached.filled = true;
    }
    return cached.cipher ? &*cached.cipher : nullptr;
}

// The plain text of a stored text, or none (logged once, without the value).
std::optional<cv::Str> ReadStored(const cv::Str& key, const cv::Str& stored)
{
    const std::optional<std::string> sealed = DecodeBase64(stored);
    const Rijndael256Cbc* cipher = CipherFor(key);
    std::optional<std::string> plain;
    if (sealed && cipher)
        plain = cipher->Decrypt(*sealed);
    if (!plain)
    {
        VexraEngine::Debug::LogError(
            cv::Str("SecurePrefs: the stored value of '") + key + cv::Str("' cannot be read; the default is used."));
        return std::nullopt;
    }
    // A leading byte-order mark is honoured.
    if (plain->compare(0, 3, "\xEF\xBB\xBF") == 0)
        plain->erase(0, 3);
    return FromUtf8(*plain);
}

std::optional<int64_t> ParseLong(const cv::Str& text)
{
    bool negative = false, overflow = false;
    uint64_t magnitude = 0;
    if (!cv::ParseInteger(text.Chars(), text.Length(), negative, magnitude, overflow) || overflow ||
        magnitude > (negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX)))
        return std::nullopt;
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

cv::Str SecurePrefs::GetKeyPrefix() { return S().keyPrefix; }

void SecurePrefs::SetKeyPrefix(cv::Str prefix)
{
    if (!cv::Str::IsNullOrEmpty(prefix))
        S().keyPrefix = prefix;
}

void SecurePrefs::ResetKeyPrefix() { S().keyPrefix = cv::Str(kDefaultKeyPrefix); }
bool SecurePrefs::IsDefaultKeyPrefix() { return S().keyPrefix == kDefaultKeyPrefix; }

cv::Str SecurePrefs::MakeStoreKey(cv::Str key) { return S().keyPrefix + CV_LIT(u".") + key; }

bool SecurePrefs::HasKey(cv::Str key) { return VexraEngine::PlayerPrefs::HasKey(MakeStoreKey(key)); }

cv::Str SecurePrefs::GetString(cv::Str key, cv::Str defaultValue)
{
    if (cv::Str::IsNullOrEmpty(key))
        return CV_LIT(u"");
    const cv::Str stored = VexraEngine::PlayerPrefs::GetString(MakeStoreKey(key), CV_LIT(u""));
    if (!cv::Str::IsNullOrEmpty(stored))
    {
        const std::optional<cv::Str> plain = ReadStored(key, stored);
        return plain ? *plain : (defaultValue.IsNull() ? cv::Str(CV_LIT(u"")) : defaultValue);
    }
    if (!HasKey(key) && !cv::Str::IsNullOrEmpty(defaultValue))
    {
        SetString(key, defaultValue);
        return defaultValue;
    }
    return CV_LIT(u"");
}

void SecurePrefs::SetString(cv::Str key, cv::Str value)
{
    if (cv::Str::IsNullOrEmpty(key))
        return;
    cv::Str stored = CV_LIT(u"");
    if (!cv::Str::IsNullOrEmpty(value))
    {
        const Rijndael256Cbc* cipher = CipherFor(key);
        if (cipher != nullptr)
            stored = ToBase64Text(cipher->Encrypt(Utf8(value)));
        else
        {
            ReportIllegalKey();
            VexraEngine::Debug::LogError(cv::Str("SecurePrefs: the value of '") + key +
                                         cv::Str("' cannot be encrypted; the stored value is kept."));
            return;
        }
    }
    VexraEngine::PlayerPrefs::SetString(MakeStoreKey(key), stored);
}

namespace
{
// A number getter with a default: the default's text when the key was never stored (stored
// with it), and the default stored and returned when the stored text is empty.
template <class T, class Parse>
T GetNumber(cv::Str key, T defaultValue, cv::Str (*text)(T), Parse parse)
{
    const cv::Str stored = SecurePrefs::GetString(key, text(defaultValue));
    if (cv::Str::IsNullOrEmpty(stored))
    {
        SecurePrefs::SetString(key, text(defaultValue));
        return defaultValue;
    }
    return ParsedOr<T>(key, stored, defaultValue, parse);
}
}  // namespace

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
    if (amount < 0 && static_cast<int64_t>(counter) < -static_cast<int64_t>(amount))
        return false;
    SetInt(key, static_cast<int32_t>(static_cast<uint32_t>(counter) + static_cast<uint32_t>(amount)));
    return true;
}

cv::Str SecurePrefs::Encrypt(cv::Str plain, cv::Str keyText, cv::Str vectorText)
{
    std::optional<Rijndael256Cbc> cipher = MakeCipher(keyText, vectorText);
    if (!cipher)
    {
        ReportIllegalKey();
        return cv::Str();
    }
    return ToBase64Text(cipher->Encrypt(Utf8(plain)));
}

cv::Str SecurePrefs::Decrypt(cv::Array<uint8_t>* sealed, cv::Str keyText, cv::Str vectorText)
{
    std::optional<Rijndael256Cbc> cipher = MakeCipher(keyText, vectorText);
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
    if (!bytes->empty())
        std::memcpy(array->Elements(), bytes->data(), bytes->size());
    return array;
}
}  // namespace Game
