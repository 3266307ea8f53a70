/*
 * Turns texts into cipher data and back in two independent ways. DesTextCipher converts strings to
 * UTF-8 bytes, leaves the block work to DesBlocks and reads the key or vector a caller does not
 * pass from one shared state. BitBlockCipher does its own block work: Schedule must fill the round
 * keys before Crypt runs, so both of its text methods schedule first and then run Crypt over the
 * data in place, 8 bytes at a time. It numbers the bits of a byte from the lowest, where standard
 * DES starts at the highest, so the two classes cannot read each other's output.
 */
#include "Game/Server/Transport/TextCiphers.h"

#include <cstring>
#include <string>

#include "Game/Common/Utf8Text.h"
#include "Game/Common/CryptoUtil.h"
#include "Game/Common/DesBlocks.h"
#include "Kits/Corvic/Base64.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Unicode/PercentEscape.h"

namespace Game
{
namespace
{
// Both pointers are null until Des() fills them in, so every access goes through Des() and not
// straight to the statics.
struct DesState
{
    cv::Array<uint8_t>* key = nullptr;
    cv::Array<uint8_t>* iv = nullptr;
};

// Byte strings carry the data between the runtime's arrays and the native code. An empty one gives
// an array of length 0 with nothing copied.
cv::Array<uint8_t>* ArrayOf(const std::string& bytes)
{
    auto* array = cv::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return array;
}

// The length is passed explicitly, so zero bytes inside the data survive the copy.
std::string BytesOf(cv::Array<uint8_t>* array)
{
    return std::string(reinterpret_cast<const char*>(array->Elements()), static_cast<size_t>(array->Length()));
}

std::string EncodeUtf8(cv::Str text)
{
    std::string out;
    AppendUTF8(out, text.Chars(), text.Length());
    return out;
}

// The lambda runs on the first call only. Later calls return the same state, with whatever SetKey
// and SetIv have put there since.
DesState& Des()
{
    static DesState* state = [] {
        DesState* made = &cv::Statics<DesState>();
        // The built-in block both start as (a setting: SetKey and SetIv replace them).
        made->key = ArrayOf("vxTc8Blk");
        // A second array rather than the key's own, so that writing into the array GetKey returns
        // leaves the vector alone.
        made->iv = ArrayOf("vxTc8Blk");
        return made;
    }();
    return *state;
}

void CheckKeySize(cv::Array<uint8_t>* key)
{
    if (key->Length() != 8)
        cv::ThrowByName("System.Security.Cryptography", "CryptographicException",
                        "Specified key is not a valid size for this algorithm.");
}
}  // namespace

// Reads exactly 8 bytes without asking for the length, which holds because the starting key has 8
// and SetKey refuses any other size.
cv::Str DesTextCipher::GetKeyText()
{
    return cv::Str(cv::NewStringUTF8(reinterpret_cast<const char*>(Des().key->Elements()), 8));
}
void DesTextCipher::SetKeyText(cv::Str keyText) { SetKey(ArrayOf(EncodeUtf8(keyText))); }
cv::Array<uint8_t>* DesTextCipher::GetKey() { return Des().key; }
// The null test has to come before CheckKeySize, which reads the length. The array is kept, not
// copied: a caller that changes its elements later changes the key for all following operations,
// and the same goes for the array GetKey hands out.
void DesTextCipher::SetKey(cv::Array<uint8_t>* key)
{
    if (key == nullptr)
        cv::ThrowNullReference();
    CheckKeySize(key);
    Des().key = key;
}
cv::Array<uint8_t>* DesTextCipher::GetIv() { return Des().iv; }
// Null is accepted here; the operations that use the shared vector then return null until another
// one is set.
void DesTextCipher::SetIv(cv::Array<uint8_t>* iv) { Des().iv = iv; }

cv::Array<uint8_t>* DesTextCipher::Encrypt(cv::Array<uint8_t>* key, cv::Array<uint8_t>* iv, cv::Str text)
{
    if (key == nullptr || iv == nullptr || text.IsNull())
        return nullptr;
    return ArrayOf(DesBlocks::Encrypt(BytesOf(key), BytesOf(iv), EncodeUtf8(text)));
}

cv::Str DesTextCipher::Decrypt(cv::Array<uint8_t>* key, cv::Array<uint8_t>* iv, cv::Array<uint8_t>* bytes)
{
    if (key == nullptr || iv == nullptr || bytes == nullptr)
        return cv::Str();
    std::string plain = DesBlocks::Decrypt(BytesOf(key), BytesOf(iv), BytesOf(bytes));
    // Drops one leading UTF-8 byte order mark, so a text from a peer that writes one compares
    // equal to the plain text. A result shorter than 3 bytes never matches and is left as it is.
    if (plain.compare(0, 3, "\xEF\xBB\xBF") == 0)
        plain.erase(0, 3);
    return cv::Str(cv::NewStringUTF8(plain.data(), plain.size()));
}

cv::Array<uint8_t>* DesTextCipher::Encrypt(cv::Str keyText, cv::Str text)
{
    // Only the key comes from the caller; the vector is still the shared one, so both sides need
    // the same vector as well as the same key text.
    return keyText.IsNull() ? nullptr : Encrypt(ArrayOf(EncodeUtf8(keyText)), GetIv(), text);
}

cv::Str DesTextCipher::Decrypt(cv::Str keyText, cv::Array<uint8_t>* bytes)
{
    return keyText.IsNull() ? cv::Str() : Decrypt(ArrayOf(EncodeUtf8(keyText)), GetIv(), bytes);
}

cv::Str DesTextCipher::EncryptToText(cv::Str text)
{
    cv::Array<uint8_t>* cipher = Encrypt(text);
    // Happens for a null text or a null shared vector, and is passed on as a null string rather
    // than as an empty one.
    if (cipher == nullptr)
        return cv::Str();
    const std::string bytes = BytesOf(cipher);
    std::string out(cv::Base64::EncodedSize(bytes.size()), '\0');
    cv::Base64::Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out.data());
    return cv::Str(cv::NewStringUTF8(out.data(), out.size()));
}

cv::Str DesTextCipher::DecryptFromText(cv::Str base64Text)
{
    if (base64Text.IsNull())
        return cv::Str();
    const std::string text = EncodeUtf8(base64Text);
    std::string bytes;
    // Damaged Base64 is raised as an exception before any decryption starts, while a null text
    // above just gives null.
    if (!cv::Base64::Decode(text.data(), text.size(), bytes))
        cv::Throw(cv::NewException(System::FormatException::StaticClass(), "The input is not a valid Base-64 string."));
    return Decrypt(ArrayOf(bytes));
}

// --- BitBlockCipher ---------------------------------------------------------------------------------

namespace
{
// 1-based source bit positions.
constexpr uint8_t kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                              35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                              46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr uint8_t kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                              26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                              51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr uint8_t kIp[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4, 62, 54, 46, 38, 30, 22,
                             14, 6,  64, 56, 48, 40, 32, 24, 16, 8, 57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
                             27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr uint8_t kExpansion[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr uint8_t kPbox[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                               2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr uint8_t kFp[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31, 38, 6, 46, 14, 54, 22,
                             62, 30, 37, 5, 45, 13, 53, 21, 61, 29, 36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11,
                             51, 19, 59, 27, 34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
constexpr uint8_t kSboxes[8][64] = {
    {14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7, 0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8,
     4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0, 15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13},
    {15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10, 3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15, 13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8, 13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1,
     13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7, 1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12},
    {7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15, 13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9,
     10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4, 3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14},
    {2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9, 14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6,
     4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14, 11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3},
    {12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11, 10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8,
     9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6, 4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13},
    {4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1, 13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6,
     1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2, 6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12},
    {13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7, 1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2,
     7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8, 2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}};

// Output bit i is input bit table[i] - 1, the tables being 1-based. The result is built in temp
// first because callers pass the same buffer as in and out; writing directly would overwrite bits
// still to be read. The count may be 64 at most, the size of temp.
void Permute(const uint8_t* table, int count, const uint8_t* in, uint8_t* out)
{
    uint8_t temp[64];
    for (int i = 0; i < count; ++i)
        temp[i] = in[table[i] - 1];
    std::memcpy(out, temp, static_cast<size_t>(count));
}

// Bit i of the block is bit i % 8 of byte i / 8, lowest first: a first byte of 0x05 becomes 1, 0,
// 1, 0, 0, 0, 0, 0. Pack uses the same order, so the two undo each other.
void Spread(const uint8_t* bytes, uint8_t* bits)
{
    for (int i = 0; i < 64; ++i)
        bits[i] = (bytes[i / 8] >> (i % 8)) & 1;
}

void Pack(const uint8_t* bits, uint8_t* bytes)
{
    // The loop below only ors bits in, so the old contents have to be cleared first.
    std::memset(bytes, 0, 8);
    for (int i = 0; i < 64; ++i)
        bytes[i / 8] = static_cast<uint8_t>(bytes[i / 8] | (bits[i] << (i % 8)));
}

// Rotates towards index 0: with by = 1, bit 1 moves to 0 and bit 0 goes round to 27.
void Rotate(uint8_t* half, int by)
{
    uint8_t temp[28];
    for (int i = 0; i < 28; ++i)
        temp[i] = half[(i + by) % 28];
    std::memcpy(half, temp, 28);
}

// Widens the 32-bit half to 48 bits, mixes in the round key, shrinks each group of 6 bits to 4
// through its own table and permutes the 32 bits that result. The half itself is not changed, as
// Crypt still needs it.
void RoundFunction(const uint8_t* half, const uint8_t* key, uint8_t* out)
{
    uint8_t expanded[48];
    Permute(kExpansion, 48, half, expanded);
    for (int i = 0; i < 48; ++i)
        expanded[i] ^= key[i];
    uint8_t boxed[32];
    for (int b = 0; b < 8; ++b)
    {
        const uint8_t* x = expanded + 6 * b;
        // The outer two bits choose one of four rows of 16 and the inner four the column. Bits 1,
        // 0, 1, 1, 0, 1 give 32 + 16 + 0 + 4 + 2 + 0 = 54, which is row 3, column 6.
        const uint8_t entry = kSboxes[b][32 * x[0] + 16 * x[5] + 8 * x[1] + 4 * x[2] + 2 * x[3] + x[4]];
        // The entry is unpacked lowest bit first, so 13 becomes 1, 0, 1, 1. Encryption and
        // decryption share this function, but a change of order here would make texts encrypted
        // earlier unreadable.
        for (int i = 0; i < 4; ++i)
            boxed[4 * b + i] = (entry >> i) & 1;
    }
    Permute(kPbox, 32, boxed, out);
}

bool IsPlain(uint32_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

// The work buffers belong to the instance and are reused by each call, so two operations must not
// run on one instance at the same time.
BitBlockCipher::BitBlockCipher()
    : keyBits(cv::Array<uint8_t>::New(64)), block(cv::Array<uint8_t>::New(64)), roundKeys(cv::Array<uint8_t>::New(16 * 48))
{
}

// Derives the 16 round keys from the first 8 bytes of the key's UTF-8 form. A shorter key is
// filled up with zero bytes and anything past the eighth byte has no effect, so "abcdefgh" and
// "abcdefghi" give the same keys.
void BitBlockCipher::Schedule(cv::Str keyText)
{
    if (keyText.IsNull())
        cv::ThrowNullReference();
    const std::string key = EncodeUtf8(keyText);
    uint8_t bytes[8] = {};
    std::memcpy(bytes, key.data(), key.size() < 8 ? key.size() : 8);
    uint8_t* bits = keyBits->Elements();
    Spread(bytes, bits);
    Permute(kPc1, 56, bits, bits);
    // The rotations add up from round to round, so the rounds must be computed in order. The two
    // 28-bit halves turn separately, and the shifts sum to 28, one full turn.
    for (int r = 0; r < 16; ++r)
    {
        Rotate(bits, kShifts[r]);
        Rotate(bits + 28, kShifts[r]);
        Permute(kPc2, 48, bits, roundKeys->Elements() + 48 * r);
    }
}

// Transforms one 8-byte block in place. The caller must have run Schedule and must pass 8 readable
// and writable bytes.
void BitBlockCipher::Crypt(uint8_t* bytes, bool decrypt)
{
    uint8_t* bits = block->Elements();
    Spread(bytes, bits);
    Permute(kIp, 64, bits, bits);
    uint8_t* left = bits;
    uint8_t* right = bits + 32;
    uint8_t saved[32], f[32];
    for (int i = 0; i < 16; ++i)
    {
        // Decryption takes the round keys from last to first, so its first round starts at offset
        // 48 * 15 = 720.
        const uint8_t* key = roundKeys->Elements() + 48 * (decrypt ? 15 - i : i);
        if (!decrypt)
        {
            // The old right half becomes the new left half, so it is saved before the mix
            // overwrites it.
            std::memcpy(saved, right, 32);
            RoundFunction(right, key, f);
            for (int j = 0; j < 32; ++j)
                right[j] = f[j] ^ left[j];
            std::memcpy(left, saved, 32);
        }
        else
        {
            // Mirrors the encrypting branch: the left half holds what was the right half before
            // that round, so the same function value cancels out and gives back the old left half.
            std::memcpy(saved, left, 32);
            RoundFunction(left, key, f);
            for (int j = 0; j < 32; ++j)
                left[j] = f[j] ^ right[j];
            std::memcpy(right, saved, 32);
        }
    }
    // The halves are not exchanged before the final permutation (the inverse of the initial one).
    Permute(kFp, 64, bits, bits);
    Pack(bits, bytes);
}

cv::Str BitBlockCipher::EncryptText(cv::Str text, cv::Str keyText)
{
    if (text.IsNull())
        cv::ThrowNullReference();
    Schedule(keyText);
    // Two bytes per UTF-16 unit, low byte first. Surrogates pass through as ordinary units.
    std::string data(static_cast<size_t>(text.Length()) * 2, '\0');
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        data[2 * i] = static_cast<char>(text.Chars()[i] & 0xFF);
        data[2 * i + 1] = static_cast<char>(text.Chars()[i] >> 8);
    }
    // Three characters make 6 bytes and get 2 zeros; four make 8 and get none. An empty text has
    // no blocks and stays empty.
    if (data.size() % 8 != 0)
        data.append(8 - data.size() % 8, '\0');
    for (size_t at = 0; at < data.size(); at += 8)
        Crypt(reinterpret_cast<uint8_t*>(&data[at]), false);
    // Every byte but a letter or a digit escaped.
    static constexpr unicode::PercentEscape kCipherEscape(" !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", 0);
    const std::string out = kCipherEscape.Encoded(data);
    return cv::Str(cv::NewStringUTF8(out.data(), out.size()));
}

cv::Str BitBlockCipher::DecryptText(cv::Str cipherText, cv::Str keyText)
{
    if (cipherText.IsNull())
        cv::ThrowNullReference();
    Schedule(keyText);
    std::string data;
    const char16_t* units = cipherText.Chars();
    const int32_t length = cipherText.Length();
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = units[i];
        // Letters and digits stand for themselves. Any other unit, not just a percent sign, is
        // taken as the start of a three-unit escape.
        if (IsPlain(c))
        {
            data.push_back(static_cast<char>(c));
            continue;
        }
        // Digits missing at the end of the text count as 0, so a final "%4" reads as 0x40 and
        // nothing past the end is touched.
        const char16_t high = i + 1 < length ? units[i + 1] : u'0';
        const char16_t low = i + 2 < length ? units[i + 2] : u'0';
        // Skips the two digits; the loop's own increment then steps over the escape sign.
        i += 2;
        int highValue = 0;
        // Handles both cases in one step: 'A' is 65 - 7 = 58 and 'a' is 97 - 7 = 90, and both
        // leave 10 when divided by 16.
        if ((high >= u'A' && high <= u'Z') || (high >= u'a' && high <= u'z'))
            highValue = (high - 7) % 16;
        else if (high >= u'0' && high <= u'9')
            highValue = high - u'0';
        data.push_back(static_cast<char>(highValue * 16 + HexDigitValue(low)));
    }
    // Checked before the loop because Crypt works on 8 bytes whatever is left.
    if (data.size() % 8 != 0)
        cv::Throw(cv::NewException(System::ArgumentException::StaticClass(), "The cipher text is not whole blocks."));
    for (size_t at = 0; at < data.size(); at += 8)
        Crypt(reinterpret_cast<uint8_t*>(&data[at]), true);
    std::u16string plain;
    // The casts to uint8_t keep a byte of 0x80 or more from being sign-extended, which would set
    // the high bits of the unit.
    for (size_t i = 0; i + 1 < data.size(); i += 2)
        plain.push_back(static_cast<char16_t>(static_cast<uint8_t>(data[i]) | static_cast<uint8_t>(data[i + 1]) << 8));
    // Takes off the zero padding. Zero units that ended the original text look the same and go
    // with it.
    while (!plain.empty() && plain.back() == u'\0')
        plain.pop_back();
    return cv::Str(cv::NewString(plain.data(), static_cast<int32_t>(plain.size())));
}

// The result can reach 35, since letters after F are counted on: 'F' gives 15 and 'z' gives 35.
int32_t BitBlockCipher::HexDigitValue(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return c - 87;
    if (c >= u'A' && c <= u'Z')
        return c - 55;
    if (c >= u'0' && c <= u'9')
        return c - 48;
    return 0;
}

cv::Str BitBlockCipher::ReplaceAll(cv::Str source, cv::Str search, cv::Str replacement)
{
    if (source.IsNull() || search.IsNull())
        cv::ThrowNullReference();
    const std::u16string text(source.Chars(), static_cast<size_t>(source.Length()));
    const std::u16string from(search.Chars(), static_cast<size_t>(search.Length()));
    const std::u16string to = replacement.IsNull() ? std::u16string()
                                                    : std::u16string(replacement.Chars(), static_cast<size_t>(replacement.Length()));
    // An empty search text would be found at the same place again and again, and the loop would
    // not end.
    if (from.empty())
        return source;
    std::u16string out;
    size_t start = 0;
    // The search goes on behind each match in the source, so inserted text is not searched again:
    // replacing "aa" with "b" in "aaa" gives "ba".
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, start))
    {
        out.append(text, start, at - start);
        out += to;
        start = at + from.size();
    }
    out.append(text, start, std::u16string::npos);
    return cv::Str(cv::NewString(out.data(), static_cast<int32_t>(out.size())));
}
}  // namespace Game
