/*
 * Computes MD5 and SHA-1 digests in hexadecimal, runs DES and AES in CBC mode through Nettle, and
 * does some small text rewrites. The digest and cipher methods mostly check their arguments, turn
 * UTF-16 text into a byte string with Utf8String, work on those bytes and build the result with
 * Hex or TextFromUtf8. DES goes through DesBlocks, which throws on bad input, while AesDecrypt
 * answers a failed decryption with a null text. What outlives a call is the pair of settings
 * behind CryptoDefaults and a per-thread buffer in WriteMd5HexOfTexts.
 */
#include "Game/Common/CryptoUtil.h"

#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Game/Common/Utf8Text.h"
#include "Game/Common/DesBlocks.h"
#include "Kits/Corvic/Base64.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
struct CryptoSettings
{
    cv::Str defaultKey;
    cv::Str salt;
};
// The lambda runs once, on the first call, under the language's guard for function-local statics.
// The built-in values are therefore in place before a getter reads them, and cannot overwrite what
// SetDefaultKey or SetSalt stored later.
CryptoSettings& CryptoDefaults()
{
    static CryptoSettings* settings = [] {
        CryptoSettings* made = &cv::Statics<CryptoSettings>();
        made->defaultKey = CV_LIT(u"vx8Kq2Lm");
        made->salt = CV_LIT(u"vexra-digest-salt");
        return made;
    }();
    return *settings;
}

[[noreturn]] void ThrowNull(const char* parameter)
{
    const std::string text = std::string("Value cannot be null.\nParameter name: ") + parameter;
    cv::Throw(cv::NewException(System::ArgumentNullException::StaticClass(), text.c_str()));
}

[[noreturn]] void ThrowCrypto(const char* text)
{
    cv::ThrowByName("System.Security.Cryptography", "CryptographicException", text);
}

std::string Utf8String(cv::Str text)
{
    std::string out;
    AppendUTF8(out, text.Chars(), text.Length());
    return out;
}

// Writes exactly 2 * length UTF-16 units and no terminator, high half of the byte first: 0xA7
// gives "a7". The caller must provide the room, 32 units for an MD5 digest.
void WriteHex(const uint8_t* data, size_t length, char16_t* out)
{
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    for (size_t i = 0; i < length; ++i)
    {
        out[2 * i] = kDigits[data[i] >> 4];
        out[2 * i + 1] = kDigits[data[i] & 15];
    }
}

cv::Str Hex(const uint8_t* data, size_t length)
{
    System::String* text = cv::NewStringToFill(static_cast<int32_t>(2 * length));
    WriteHex(data, length, text->Chars());
    return cv::Str(text);
}

void Md5Of(const std::string& bytes, uint8_t (&digest)[MD5_DIGEST_SIZE])
{
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    md5_digest(&context, MD5_DIGEST_SIZE, digest);
}

cv::Str Md5Hex(const std::string& bytes)
{
    uint8_t digest[MD5_DIGEST_SIZE];
    Md5Of(bytes, digest);
    return Hex(digest, sizeof digest);
}

cv::Str TextFromUtf8(const std::string& utf8) { return cv::Str(cv::NewStringUTF8(utf8.data(), utf8.size())); }

// Appends PKCS #7 padding to a whole number of blocks.
void Pad(std::string& bytes, size_t block)
{
    // The pad is 1 to block bytes, never 0. With blocks of 8, 5 bytes get three bytes of value 3,
    // and 8 bytes get a whole extra block of eight 8s, so Unpad can rely on the last byte being a
    // pad size.
    const size_t pad = block - bytes.size() % block;
    bytes.append(pad, static_cast<char>(pad));
}

// Checks the whole padding before cutting it, and leaves the bytes as they were when it returns
// false. With blocks of 8, an ending of 03 03 03 loses three bytes, while 01 03 03 is refused.
bool Unpad(std::string& bytes, size_t block)
{
    if (bytes.empty() || bytes.size() % block != 0)
        return false;
    const size_t pad = static_cast<uint8_t>(bytes.back());
    // Besides refusing values Pad never writes, the upper bound keeps bytes.size() - pad below
    // from wrapping, since at least one block is present here.
    if (pad == 0 || pad > block)
        return false;
    for (size_t i = bytes.size() - pad; i < bytes.size(); ++i)
        if (static_cast<uint8_t>(bytes[i]) != pad)
            return false;
    bytes.erase(bytes.size() - pad);
    return true;
}

}  // namespace

namespace DesBlocks
{
namespace
{
void DesKey(des_ctx& context, const std::string& key)
{
    // The size has to be checked first: des_set_key takes no length and reads 8 bytes. It returns
    // 0 for a weak key, which is refused too.
    if (key.size() != DES_KEY_SIZE)
        ThrowCrypto("Specified key is not a valid size for this algorithm.");
    if (!des_set_key(&context, reinterpret_cast<const uint8_t*>(key.data())))
        ThrowCrypto("Specified key is a known weak key for 'DES' and cannot be used.");
}
}  // namespace

std::string Encrypt(const std::string& key, const std::string& vector, std::string plain)
{
    des_ctx context;
    DesKey(context, key);
    if (vector.size() != DES_BLOCK_SIZE)
        ThrowCrypto("Specified initialization vector (IV) does not match the block size for this algorithm.");
    Pad(plain, DES_BLOCK_SIZE);
    std::string cipher(plain.size(), '\0');
    // cbc_encrypt advances the vector in place as it chains blocks, so it gets a copy; DesEncrypt
    // passes one string as both key and vector.
    uint8_t iv[DES_BLOCK_SIZE];
    std::memcpy(iv, vector.data(), DES_BLOCK_SIZE);
    // The cast is needed because Nettle's CBC routines take a block function over an untyped
    // context.
    cbc_encrypt(&context, reinterpret_cast<nettle_cipher_func*>(des_encrypt), DES_BLOCK_SIZE, iv, plain.size(),
                reinterpret_cast<uint8_t*>(cipher.data()), reinterpret_cast<const uint8_t*>(plain.data()));
    return cipher;
}

std::string Decrypt(const std::string& key, const std::string& vector, const std::string& cipher)
{
    des_ctx context;
    DesKey(context, key);
    if (vector.size() != DES_BLOCK_SIZE)
        ThrowCrypto("Specified initialization vector (IV) does not match the block size for this algorithm.");
    // Pad adds at least one byte, so even an empty text encrypts to a full block; an empty cipher
    // text is thus as invalid as a partial block.
    if (cipher.empty() || cipher.size() % DES_BLOCK_SIZE != 0)
        ThrowCrypto("Length of the data to decrypt is invalid.");
    std::string plain(cipher.size(), '\0');
    uint8_t iv[DES_BLOCK_SIZE];
    std::memcpy(iv, vector.data(), DES_BLOCK_SIZE);
    cbc_decrypt(&context, reinterpret_cast<nettle_cipher_func*>(des_decrypt), DES_BLOCK_SIZE, iv, cipher.size(),
                reinterpret_cast<uint8_t*>(plain.data()), reinterpret_cast<const uint8_t*>(cipher.data()));
    // CBC decryption itself reports no error, so a wrong key normally shows up only here, as
    // padding that does not fit.
    if (!Unpad(plain, DES_BLOCK_SIZE))
        ThrowCrypto("Padding is invalid and cannot be removed.");
    return plain;
}
}  // namespace DesBlocks

namespace
{

// The search resumes after the inserted text, so a replacement is not scanned again: in "a=b=c"
// with "%3D" for "=", the first match is at 1 and the next search starts at 4. The pattern must
// not be empty, as it would match at every position.
std::string Replace(std::string text, const char* from, const char* to)
{
    const size_t fromLength = std::strlen(from), toLength = std::strlen(to);
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + toLength))
        text.replace(at, fromLength, to);
    return text;
}

// Accepts both letter cases, although Hex writes lower case only; -1 marks any other character,
// which lets the caller test both digits before combining them.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}  // namespace

cv::Str CryptoUtil::Md5HexOfBytes(cv::Array<uint8_t>* bytes)
{
    if (bytes == nullptr)
        ThrowNull("buffer");
    return Md5Hex(std::string(reinterpret_cast<const char*>(bytes->Elements()), static_cast<size_t>(bytes->Length())));
}

cv::Str CryptoUtil::Md5HexOfText(cv::Str text)
{
    if (text.IsNull())
        ThrowNull("s");
    return Md5Hex(Utf8String(text));
}

void CryptoUtil::WriteMd5HexOfTexts(cv::Str first, cv::Str second, char16_t* out)
{
    // The UTF-8 bytes of the two texts one after the other, in a buffer kept for the next call;
    // a surrogate pair split between them is one character of the joined text, so that case
    // encodes the joined text.
    thread_local std::string bytes;
    bytes.clear();
    // Null texts count as empty here instead of raising an exception as in Md5HexOfText; with two
    // of them the digest is that of no bytes.
    const int32_t a = first.IsNull() ? 0 : first.Length(), b = second.IsNull() ? 0 : second.Length();
    // The length tests come first because they guard the two index expressions. For U+1F600 the
    // first text ends in D83D and the second starts with DE00: encoded apart, neither half is a
    // character, while the joined text gives the four bytes F0 9F 98 80.
    const bool splitPair = a > 0 && b > 0 && first.Chars()[a - 1] >= 0xD800 && first.Chars()[a - 1] <= 0xDBFF &&
                           second.Chars()[0] >= 0xDC00 && second.Chars()[0] <= 0xDFFF;
    if (splitPair)
    {
        cv::Str whole = first + second;
        AppendUTF8(bytes, whole.Chars(), whole.Length());
    }
    else
    {
        if (a > 0)
            AppendUTF8(bytes, first.Chars(), a);
        if (b > 0)
            AppendUTF8(bytes, second.Chars(), b);
    }
    uint8_t digest[MD5_DIGEST_SIZE];
    Md5Of(bytes, digest);
    WriteHex(digest, sizeof digest, out);
}

cv::Str CryptoUtil::Md5HexOfFileText(cv::Str path)
{
    if (path.IsNull())
        ThrowNull("path");
    FILE* file = std::fopen(Utf8String(path).c_str(), "rb");
    // Any failure to open the file ends here, not only a missing one.
    if (file == nullptr)
        return cv::EmptyString();
    std::string bytes;
    char buffer[8192];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    std::fclose(file);
    // compare clamps its range to the size, so a file shorter than three bytes just compares
    // unequal. Cutting the mark before hashing gives a file the same digest with or without it.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    // Decoded and encoded again: invalid sequences count as U+FFFD, as the text reader sees them.
    return Md5Hex(Utf8String(TextFromUtf8(bytes)));
}

cv::Str CryptoUtil::Md5HexByEncodingName(cv::Str text, cv::Str salt, cv::Str encodingName)
{
    if (text.IsNull())
        ThrowNull("s");
    if (encodingName.IsNull())
        ThrowNull("name");
    // Joining before encoding keeps a surrogate pair that straddles text and salt in one piece.
    cv::Str whole = cv::Str::IsNullOrEmpty(salt) ? text : text + salt;
    std::string name = Utf8String(encodingName);
    // Only ASCII letters are lowered, independent of the locale, so "UTF-8" matches "utf-8" below.
    // The error message shows the lowered name.
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    // The ASCII branch works per UTF-16 unit, so a character stored as a surrogate pair becomes
    // two question marks.
    std::string bytes;
    if (name == "utf-8" || name == "utf8")
        bytes = Utf8String(whole);
    else if (name == "ascii" || name == "us-ascii")
        for (int32_t i = 0; i < whole.Length(); ++i)
            bytes.push_back(whole.Chars()[i] < 0x80 ? static_cast<char>(whole.Chars()[i]) : '?');
    else if (name == "utf-16" || name == "unicode" || name == "utf-16le")
        for (int32_t i = 0; i < whole.Length(); ++i)
        {
            // Low byte first and no byte order mark: "A" gives 41 00. Surrogates are written as
            // they stand, two bytes per unit.
            bytes.push_back(static_cast<char>(whole.Chars()[i] & 0xFF));
            bytes.push_back(static_cast<char>(whole.Chars()[i] >> 8));
        }
    else
    {
        const std::string message = "'" + name + "' is not a supported encoding name.\nParameter name: name";
        cv::Throw(cv::NewException(System::ArgumentException::StaticClass(), message.c_str()));
    }
    return Md5Hex(bytes);
}

cv::Str CryptoUtil::SaltedMd5Hex(cv::Str text)
{
    if (text.IsNull())
        ThrowNull("s");
    // The explicit length of 4 matters: the separator begins with a zero byte, where a string
    // built from the pointer alone would end, leaving no separator at all.
    return Md5Hex(Utf8String(text) + std::string("\x00\x7c\x7c\x00", 4) + Utf8String(CryptoDefaults().salt));
}

cv::Str CryptoUtil::Sha1Hex(cv::Str text)
{
    if (text.IsNull())
        ThrowNull("s");
    const std::string bytes = Utf8String(text);
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof digest, digest);
    return Hex(digest, sizeof digest);
}

cv::Str CryptoUtil::DesEncrypt(cv::Str text, cv::Str keyText)
{
    // This test precedes the key check, so an empty text gives null even when the key is null.
    if (cv::Str::IsNullOrEmpty(text))
        return cv::Str();
    if (keyText.IsNull())
        ThrowNull("key");
    const std::string key = Utf8String(keyText);
    // The key text is also the vector, so it must encode to exactly 8 UTF-8 bytes, and DesDecrypt
    // needs the same text for both arguments. A 5-byte text pads to one block and comes out as 16
    // digits.
    const std::string cipher = DesBlocks::Encrypt(key, key, Utf8String(text));
    return Hex(reinterpret_cast<const uint8_t*>(cipher.data()), cipher.size());
}

cv::Str CryptoUtil::DesDecrypt(cv::Str hexText, cv::Str keyText, cv::Str vectorText)
{
    // Only the key falls back to the default; the vector has no such fallback, so callers relying
    // on the default key must still pass a vector of 8 bytes.
    if (cv::Str::IsNullOrEmpty(keyText))
        keyText = GetDefaultKey();
    if (cv::Str::IsNullOrEmpty(hexText))
        return cv::Str();
    const std::string hex = Utf8String(hexText);
    std::string cipher;
    // The bound keeps hex[i + 1] in range, so digits are read strictly in pairs: "4a7f" gives the
    // bytes 4A and 7F.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
    {
        const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            cv::Throw(cv::NewException(System::FormatException::StaticClass(), "The text is not hexadecimal."));
        cipher.push_back(static_cast<char>(high * 16 + low));
    }
    // A null vector becomes an empty string, which DesBlocks::Decrypt then refuses with a
    // CryptographicException.
    const std::string vector = vectorText.IsNull() ? std::string() : Utf8String(vectorText);
    const std::string plain = DesBlocks::Decrypt(Utf8String(keyText), vector, cipher);
    return TextFromUtf8(plain);
}

namespace
{
// AES-CBC over a key of 16, 24 or 32 bytes (checked by the callers).
template <class Context>
void AesCbcWith(bool encrypt, void (*setEncrypt)(Context*, const uint8_t*), void (*setDecrypt)(Context*, const uint8_t*),
                void (*encryptBlock)(const Context*, size_t, uint8_t*, const uint8_t*),
                void (*decryptBlock)(const Context*, size_t, uint8_t*, const uint8_t*), const std::string& key,
                uint8_t* iv, size_t length, uint8_t* out, const uint8_t* in)
{
    // AES uses a different round-key schedule for each direction, so the key setter and the block
    // function must be of the same kind. The vector at iv is overwritten as the blocks are
    // chained.
    Context context;
    const auto* k = reinterpret_cast<const uint8_t*>(key.data());
    if (encrypt)
    {
        setEncrypt(&context, k);
        cbc_encrypt(&context, reinterpret_cast<nettle_cipher_func*>(encryptBlock), AES_BLOCK_SIZE, iv, length, out, in);
    }
    else
    {
        setDecrypt(&context, k);
        cbc_decrypt(&context, reinterpret_cast<nettle_cipher_func*>(decryptBlock), AES_BLOCK_SIZE, iv, length, out, in);
    }
    std::memset(&context, 0, sizeof context);
}

// The last branch takes any remaining size as 32 bytes, and the key setters get no length, so
// AesSizesOk must have accepted the key before this is called.
void AesCbc(bool encrypt, const std::string& key, uint8_t* iv, size_t length, uint8_t* out, const uint8_t* in)
{
    if (key.size() == 16)
        AesCbcWith<aes128_ctx>(encrypt, aes128_set_encrypt_key, aes128_set_decrypt_key, aes128_encrypt, aes128_decrypt, key,
                               iv, length, out, in);
    else if (key.size() == 24)
        AesCbcWith<aes192_ctx>(encrypt, aes192_set_encrypt_key, aes192_set_decrypt_key, aes192_encrypt, aes192_decrypt, key,
                               iv, length, out, in);
    else
        AesCbcWith<aes256_ctx>(encrypt, aes256_set_encrypt_key, aes256_set_decrypt_key, aes256_encrypt, aes256_decrypt, key,
                               iv, length, out, in);
}

// Sizes are counted in UTF-8 bytes, not characters: a key of 16 characters, one of them "é", has
// 17 bytes and is refused.
bool AesSizesOk(const std::string& key, const std::string& vector)
{
    return (key.size() == 16 || key.size() == 24 || key.size() == 32) && vector.size() == AES_BLOCK_SIZE;
}

// Base64 as the runtime's Convert writes and reads it (Kits/Corvic/Base64.h: white space skipped,
// padding required, trailing bits ignored).
std::string Base64Encoded(const std::string& bytes)
{
    std::string out(cv::Base64::EncodedSize(bytes.size()), '\0');
    cv::Base64::Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out.data());
    return out;
}

bool FromBase64(const std::string& text, std::string& bytes) { return cv::Base64::Decode(text.data(), text.size(), bytes); }
}  // namespace

cv::Str CryptoUtil::AesEncrypt(cv::Str text, cv::Str keyText, cv::Str vectorText)
{
    if (text.IsNull())
        ThrowNull("plainText");
    // When both are null, the message names the key.
    if (keyText.IsNull() || vectorText.IsNull())
        ThrowNull(keyText.IsNull() ? "key" : "iv");
    const std::string key = Utf8String(keyText);
    // Not const, because AesCbc changes the vector in place; this local copy is used for one call
    // only.
    std::string iv = Utf8String(vectorText);
    if (!AesSizesOk(key, iv))
        ThrowCrypto("Specified key or initialization vector is not a valid size for this algorithm.");
    std::string plain = Utf8String(text);
    Pad(plain, AES_BLOCK_SIZE);
    std::string cipher(plain.size(), '\0');
    AesCbc(true, key, reinterpret_cast<uint8_t*>(iv.data()), plain.size(), reinterpret_cast<uint8_t*>(cipher.data()),
           reinterpret_cast<const uint8_t*>(plain.data()));
    return TextFromUtf8(Base64Encoded(cipher));
}

// The order of the checks decides the outcome: a null text or malformed Base64 raises an exception
// before the key is looked at, and from then on a null or wrongly sized key or vector, a partial
// block and bad padding give null.
cv::Str CryptoUtil::AesDecrypt(cv::Str base64Text, cv::Str keyText, cv::Str vectorText)
{
    if (base64Text.IsNull())
        ThrowNull("s");
    std::string cipher;
    if (!FromBase64(Utf8String(base64Text), cipher))
        cv::Throw(cv::NewException(System::FormatException::StaticClass(), "The input is not a valid Base-64 string."));
    if (keyText.IsNull() || vectorText.IsNull())
        return cv::Str();
    const std::string key = Utf8String(keyText);
    std::string iv = Utf8String(vectorText);
    if (!AesSizesOk(key, iv) || cipher.empty() || cipher.size() % AES_BLOCK_SIZE != 0)
        return cv::Str();
    std::string plain(cipher.size(), '\0');
    AesCbc(false, key, reinterpret_cast<uint8_t*>(iv.data()), cipher.size(), reinterpret_cast<uint8_t*>(plain.data()),
           reinterpret_cast<const uint8_t*>(cipher.data()));
    if (!Unpad(plain, AES_BLOCK_SIZE))
        return cv::Str();
    return TextFromUtf8(plain);
}

cv::Str CryptoUtil::GetDefaultKey() { return CryptoDefaults().defaultKey; }
// Applies from the next use of the default key. Text encrypted under the earlier default then
// needs that key passed to DesDecrypt explicitly.
void CryptoUtil::SetDefaultKey(cv::Str keyText) { CryptoDefaults().defaultKey = keyText; }
void CryptoUtil::SetSalt(cv::Str salt) { CryptoDefaults().salt = salt; }

cv::Str CryptoUtil::ToSafeBase64(cv::Str text)
{
    if (cv::Str::IsNullOrEmpty(text))
        return cv::EmptyString();
    // The three substitutes do not occur in Base64, so the mapping can be reversed: "~~~~" encodes
    // to "fn5+fg==" and becomes "fn5-fg..".
    return TextFromUtf8(Replace(Replace(Replace(Base64Encoded(Utf8String(text)), "+", "-"), "/", "_"), "=", "."));
}

cv::Str CryptoUtil::FromSafeBase64(cv::Str text)
{
    if (cv::Str::IsNullOrEmpty(text))
        return cv::EmptyString();
    std::string bytes;
    // The substitutes are mapped back before decoding. "+", "/" and "=" pass through unchanged, so
    // ordinary Base64 is read as well.
    if (!FromBase64(Replace(Replace(Replace(Utf8String(text), "-", "+"), "_", "/"), ".", "="), bytes))
        cv::Throw(cv::NewException(System::FormatException::StaticClass(), "The input is not a valid Base-64 string."));
    return TextFromUtf8(bytes);
}

namespace
{
// No replacement contains a character of the first column, so a later pair cannot alter what an
// earlier one wrote: "a=b&c" becomes "a%3Db%26c".
constexpr const char* kEscapes[][2] = {{"&", "%26"}, {"=", "%3D"}, {"+", "%2B"}, {"?", "%3F"}};
}

cv::Str CryptoUtil::EscapeText(cv::Str text)
{
    // A null text raises a null-reference exception here, not the ArgumentNullException of the
    // digest methods.
    if (text.IsNull())
        cv::ThrowNullReference();
    std::string out = Utf8String(text);
    for (const auto& pair : kEscapes)
        out = Replace(out, pair[0], pair[1]);
    return TextFromUtf8(out);
}

cv::Str CryptoUtil::UnescapeText(cv::Str text)
{
    if (text.IsNull())
        cv::ThrowNullReference();
    std::string out = Utf8String(text);
    // The match is exact in case: "%3D" turns back into "=", while "%3d" stays as it is.
    for (const auto& pair : kEscapes)
        out = Replace(out, pair[1], pair[0]);
    return TextFromUtf8(out);
}
}  // namespace Game
