#include "Kits/Corvic/Rijndael.h"

#include <cpuid.h>
#include <immintrin.h>

#include <array>
#include <cstring>

namespace cv::Cryptography
{
namespace
{
constexpr int32_t kColumns = 8;  // Nb: 32-bit columns of the 256-bit state
// ShiftRows offsets of rows 1..3 for an eight-column state.
constexpr int32_t kShift[4] = {0, 1, 3, 4};

constexpr uint8_t XTime(uint8_t x) { return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1b : 0)); }

constexpr uint8_t Multiply(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    for (; b != 0; b >>= 1, a = XTime(a))
        if (b & 1)
            product ^= a;
    return product;
}

struct Tables
{
    std::array<uint8_t, 256> sbox{}, inverse{};
};

// The multiplicative inverses come from the powers of the generator 3 and their logarithms (the
// inverse of 3^k is 3^(255-k)), one pass over the field rather than a search per element, which
// keeps the table within every compiler's constant-evaluation budget.
constexpr Tables MakeTables()
{
    std::array<uint8_t, 256> power{}, logarithm{};
    uint8_t p = 1;
    for (int32_t k = 0; k < 255; ++k)
    {
        power[static_cast<size_t>(k)] = p;
        logarithm[p] = static_cast<uint8_t>(k);
        p = static_cast<uint8_t>(p ^ XTime(p));
    }
    Tables t;
    for (int32_t x = 0; x < 256; ++x)
    {
        const uint8_t inv = x == 0 ? 0 : power[static_cast<size_t>((255 - logarithm[static_cast<size_t>(x)]) % 255)];
        uint8_t s = inv;
        for (int32_t i = 1; i < 5; ++i)
            s ^= static_cast<uint8_t>((inv << i) | (inv >> (8 - i)));
        s ^= 0x63;
        t.sbox[static_cast<size_t>(x)] = s;
        t.inverse[s] = static_cast<uint8_t>(x);
    }
    return t;
}
constexpr Tables kTables = MakeTables();
static_assert(kTables.sbox[0x00] == 0x63 && kTables.sbox[0x01] == 0x7c && kTables.sbox[0x53] == 0xed &&
              kTables.sbox[0xff] == 0x16 && kTables.inverse[0x63] == 0x00, "the substitution box");

// The state is column-major: byte 4 * column + row.
void SubBytes(uint8_t* s, const std::array<uint8_t, 256>& box)
{
    for (size_t i = 0; i < Rijndael256Cbc::kBlockSize; ++i)
        s[i] = box[s[i]];
}

void ShiftRows(uint8_t* s, bool inverse)
{
    uint8_t copy[Rijndael256Cbc::kBlockSize];
    std::memcpy(copy, s, sizeof copy);
    for (int32_t r = 1; r < 4; ++r)
        for (int32_t c = 0; c < kColumns; ++c)
        {
            const int32_t from = inverse ? (c - kShift[r] + kColumns) % kColumns : (c + kShift[r]) % kColumns;
            s[4 * c + r] = copy[4 * from + r];
        }
}

void MixColumn(uint8_t* column, bool inverse)
{
    const uint8_t a[4] = {column[0], column[1], column[2], column[3]};
    const uint8_t m[4] = {static_cast<uint8_t>(inverse ? 14 : 2), static_cast<uint8_t>(inverse ? 11 : 3),
                          static_cast<uint8_t>(inverse ? 13 : 1), static_cast<uint8_t>(inverse ? 9 : 1)};
    for (int32_t r = 0; r < 4; ++r)
        column[r] = Multiply(a[r], m[0]) ^ Multiply(a[(r + 1) % 4], m[1]) ^ Multiply(a[(r + 2) % 4], m[2]) ^
                    Multiply(a[(r + 3) % 4], m[3]);
}

void MixColumns(uint8_t* s, bool inverse)
{
    for (int32_t c = 0; c < kColumns; ++c)
        MixColumn(s + 4 * c, inverse);
}

void AddKey(uint8_t* s, const uint8_t* key)
{
    for (size_t i = 0; i < Rijndael256Cbc::kBlockSize; ++i)
        s[i] ^= key[i];
}

// The byte shuffles that let AES's own row shifts (within each 128-bit half) produce the 256-bit
// state's shifts: before an AES round, half h takes byte j from byte `source` of the whole state,
// picked by a blend of the two halves and a shuffle.
struct HalfShuffle
{
    alignas(16) uint8_t blend[16];    // 0x80: take the byte from the other half
    alignas(16) uint8_t shuffle[16];  // byte index within the blended register
};
struct Shuffles
{
    HalfShuffle encrypt[2], decrypt[2];
};

Shuffles MakeShuffles()
{
    Shuffles result{};
    for (const bool inverse : {false, true})
        for (int32_t half = 0; half < 2; ++half)
        {
            HalfShuffle& out = (inverse ? result.decrypt : result.encrypt)[half];
            for (int32_t j = 0; j < 16; ++j)
            {
                // Byte j of the half after AES's (inverse) shift is byte (4 c + r) of the half
                // before it; that byte must hold the 256-bit shift's output at column 4 half + c.
                const int32_t r = j % 4, cAfter = j / 4;
                const int32_t cBefore = inverse ? (cAfter - r + 4) % 4 : (cAfter + r) % 4;
                const int32_t wholeColumn = 4 * half + cAfter;
                const int32_t sourceColumn = inverse ? (wholeColumn - kShift[r] + kColumns) % kColumns
                                                     : (wholeColumn + kShift[r]) % kColumns;
                const int32_t source = 4 * sourceColumn + r;
                const int32_t target = 4 * cBefore + r;
                // Blend position (source mod 16) picks the source's half; the shuffle moves it.
                out.blend[source % 16] = (source / 16 == half) ? 0 : 0x80;
                out.shuffle[target] = static_cast<uint8_t>(source % 16);
            }
        }
    return result;
}

const Shuffles& GetShuffles()
{
    static const Shuffles shuffles = MakeShuffles();
    return shuffles;
}

constexpr int32_t kParallelBlocks = 4;

// The shuffles of one direction in registers, and the 256-bit shift before an AES round of one
// state (a, b): half 0 takes from b where its blend byte says so, half 1 from a.
struct ShiftMasks
{
    __m128i blend0, blend1, shuffle0, shuffle1;
};

__attribute__((target("aes,sse4.1"))) inline ShiftMasks LoadMasks(const HalfShuffle (&shuffle)[2])
{
    return {_mm_load_si128(reinterpret_cast<const __m128i*>(shuffle[0].blend)),
            _mm_load_si128(reinterpret_cast<const __m128i*>(shuffle[1].blend)),
            _mm_load_si128(reinterpret_cast<const __m128i*>(shuffle[0].shuffle)),
            _mm_load_si128(reinterpret_cast<const __m128i*>(shuffle[1].shuffle))};
}

__attribute__((target("aes,sse4.1"))) inline void Shift(const ShiftMasks& m, __m128i a, __m128i b, __m128i& t0, __m128i& t1)
{
    t0 = _mm_shuffle_epi8(_mm_blendv_epi8(a, b, m.blend0), m.shuffle0);
    t1 = _mm_shuffle_epi8(_mm_blendv_epi8(b, a, m.blend1), m.shuffle1);
}

// CBC encryption in place with the chain held in two registers from block to block: each block
// depends on the one before, so the time is the chain's latency, and nothing of it goes through
// memory. The round keys are read from memory (off the chain).
__attribute__((target("aes,sse4.1"))) void CbcEncryptAes(const uint8_t (*keys)[Rijndael256Cbc::kBlockSize], int32_t rounds,
                                                          const uint8_t* iv, uint8_t* data, size_t size)
{
    const ShiftMasks masks = LoadMasks(GetShuffles().encrypt);
    const __m128i first0 = _mm_load_si128(reinterpret_cast<const __m128i*>(keys[0]));
    const __m128i first1 = _mm_load_si128(reinterpret_cast<const __m128i*>(keys[0] + 16));
    const __m128i last0 = _mm_load_si128(reinterpret_cast<const __m128i*>(keys[rounds]));
    const __m128i last1 = _mm_load_si128(reinterpret_cast<const __m128i*>(keys[rounds] + 16));
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iv));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iv + 16));
    for (size_t at = 0; at < size; at += Rijndael256Cbc::kBlockSize)
    {
        auto* block = reinterpret_cast<__m128i*>(data + at);
        // The plain block and the first round key, combined before the chain reaches them.
        a = _mm_xor_si128(a, _mm_xor_si128(_mm_loadu_si128(block), first0));
        b = _mm_xor_si128(b, _mm_xor_si128(_mm_loadu_si128(block + 1), first1));
        for (int32_t i = 1; i < rounds; ++i)
        {
            __m128i t0, t1;
            Shift(masks, a, b, t0, t1);
            a = _mm_aesenc_si128(t0, _mm_load_si128(reinterpret_cast<const __m128i*>(keys[i])));
            b = _mm_aesenc_si128(t1, _mm_load_si128(reinterpret_cast<const __m128i*>(keys[i] + 16)));
        }
        __m128i t0, t1;
        Shift(masks, a, b, t0, t1);
        a = _mm_aesenclast_si128(t0, last0);
        b = _mm_aesenclast_si128(t1, last1);
        _mm_storeu_si128(block, a);
        _mm_storeu_si128(block + 1, b);
    }
}

// CBC decryption in place, `Blocks` blocks at a time (they are independent: each needs only its
// own cipher block and the one before). The cipher blocks are read again from memory for the
// final exclusive-or, last block first, so that no block is overwritten before the next one has
// used it and only the running states take registers.
template <int32_t Blocks>
__attribute__((target("aes,sse4.1"))) inline void CbcDecryptRun(const uint8_t (*keys)[Rijndael256Cbc::kBlockSize],
                                                                 int32_t rounds, const HalfShuffle (&shuffle)[2],
                                                                 __m128i (&previous)[2], uint8_t* data)
{
    const ShiftMasks masks = LoadMasks(shuffle);
    auto* blocks = reinterpret_cast<__m128i*>(data);
    __m128i a[Blocks], b[Blocks];
    const __m128i first0 = _mm_load_si128(reinterpret_cast<const __m128i*>(keys[rounds]));
    const __m128i first1 = _mm_load_si128(reinterpret_cast<const __m128i*>(keys[rounds] + 16));
#pragma GCC unroll 4
    for (int32_t k = 0; k < Blocks; ++k)
    {
        a[k] = _mm_xor_si128(_mm_loadu_si128(blocks + 2 * k), first0);
        b[k] = _mm_xor_si128(_mm_loadu_si128(blocks + 2 * k + 1), first1);
    }
    for (int32_t i = rounds - 1; i > 0; --i)
    {
        const __m128i key0 = _mm_load_si128(reinterpret_cast<const __m128i*>(keys[i]));
        const __m128i key1 = _mm_load_si128(reinterpret_cast<const __m128i*>(keys[i] + 16));
#pragma GCC unroll 4
        for (int32_t k = 0; k < Blocks; ++k)
        {
            __m128i t0, t1;
            Shift(masks, a[k], b[k], t0, t1);
            a[k] = _mm_aesdec_si128(t0, key0);
            b[k] = _mm_aesdec_si128(t1, key1);
        }
    }
    const __m128i last0 = _mm_load_si128(reinterpret_cast<const __m128i*>(keys[0]));
    const __m128i last1 = _mm_load_si128(reinterpret_cast<const __m128i*>(keys[0] + 16));
    const __m128i next0 = _mm_loadu_si128(blocks + 2 * (Blocks - 1));
    const __m128i next1 = _mm_loadu_si128(blocks + 2 * (Blocks - 1) + 1);
#pragma GCC unroll 4
    for (int32_t k = Blocks - 1; k >= 0; --k)
    {
        __m128i t0, t1;
        Shift(masks, a[k], b[k], t0, t1);
        const __m128i before0 = k == 0 ? previous[0] : _mm_loadu_si128(blocks + 2 * (k - 1));
        const __m128i before1 = k == 0 ? previous[1] : _mm_loadu_si128(blocks + 2 * (k - 1) + 1);
        _mm_storeu_si128(blocks + 2 * k, _mm_xor_si128(_mm_aesdeclast_si128(t0, last0), before0));
        _mm_storeu_si128(blocks + 2 * k + 1, _mm_xor_si128(_mm_aesdeclast_si128(t1, last1), before1));
    }
    previous[0] = next0;
    previous[1] = next1;
}

__attribute__((target("aes,sse4.1"))) void CbcDecryptAes(const uint8_t (*keys)[Rijndael256Cbc::kBlockSize], int32_t rounds,
                                                          const uint8_t* iv, uint8_t* data, size_t size)
{
    const HalfShuffle(&shuffle)[2] = GetShuffles().decrypt;
    __m128i previous[2] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(iv)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(iv + 16))};
    size_t at = 0;
    for (const size_t group = kParallelBlocks * Rijndael256Cbc::kBlockSize; at + group <= size; at += group)
        CbcDecryptRun<kParallelBlocks>(keys, rounds, shuffle, previous, data + at);
    for (; at < size; at += Rijndael256Cbc::kBlockSize)
        CbcDecryptRun<1>(keys, rounds, shuffle, previous, data + at);
}

// InvMixColumns of a round key (both halves) with the processor's instruction.
__attribute__((target("aes"))) void InverseMixKey(uint8_t* key)
{
    for (int32_t half = 0; half < 2; ++half)
    {
        auto* at = reinterpret_cast<__m128i*>(key + 16 * half);
        _mm_store_si128(at, _mm_aesimc_si128(_mm_load_si128(at)));
    }
}
}  // namespace

bool Rijndael256Cbc::HasAesInstructions()
{
    static const bool has = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_AES) != 0 && (ecx & bit_SSE4_1) != 0;
    }();
    return has;
}

Rijndael256Cbc::Rijndael256Cbc(const uint8_t* key, size_t keySize, const uint8_t (&iv)[kBlockSize])
{
    if (key == nullptr || (keySize != 16 && keySize != 24 && keySize != 32))
        return;
    std::memcpy(m_Iv, iv, kBlockSize);
    const int32_t keyWords = static_cast<int32_t>(keySize / 4);
    m_Rounds = (keyWords > kColumns ? keyWords : kColumns) + 6;
    const int32_t totalWords = kColumns * (m_Rounds + 1);
    uint8_t words[kColumns * 15][4];
    std::memcpy(words, key, keySize);
    uint8_t rcon = 1;
    for (int32_t i = keyWords; i < totalWords; ++i)
    {
        uint8_t t[4] = {words[i - 1][0], words[i - 1][1], words[i - 1][2], words[i - 1][3]};
        if (i % keyWords == 0)
        {
            const uint8_t first = t[0];
            t[0] = static_cast<uint8_t>(kTables.sbox[t[1]] ^ rcon);
            t[1] = kTables.sbox[t[2]];
            t[2] = kTables.sbox[t[3]];
            t[3] = kTables.sbox[first];
            rcon = XTime(rcon);
        }
        else if (keyWords > 6 && i % keyWords == 4)
            for (uint8_t& b : t)
                b = kTables.sbox[b];
        for (int32_t k = 0; k < 4; ++k)
            words[i][k] = words[i - keyWords][k] ^ t[k];
    }
    for (int32_t r = 0; r <= m_Rounds; ++r)
    {
        std::memcpy(m_Keys[r], words[kColumns * r], kBlockSize);
        std::memcpy(m_InverseKeys[r], m_Keys[r], kBlockSize);
        if (r == 0 || r == m_Rounds)
            continue;
        if (HasAesInstructions())
            InverseMixKey(m_InverseKeys[r]);
        else
            MixColumns(m_InverseKeys[r], true);
    }
}

void Rijndael256Cbc::EncryptBlock(const uint8_t* in, uint8_t* out, bool portable) const
{
    // One block is CBC from a zero vector.
    static constexpr uint8_t kZero[kBlockSize] = {};
    if (!portable && HasAesInstructions())
    {
        std::memmove(out, in, kBlockSize);
        return CbcEncryptAes(m_Keys, m_Rounds, kZero, out, kBlockSize);
    }
    uint8_t s[kBlockSize];
    std::memcpy(s, in, kBlockSize);
    AddKey(s, m_Keys[0]);
    for (int32_t round = 1; round <= m_Rounds; ++round)
    {
        SubBytes(s, kTables.sbox);
        ShiftRows(s, false);
        if (round != m_Rounds)
            MixColumns(s, false);
        AddKey(s, m_Keys[round]);
    }
    std::memcpy(out, s, kBlockSize);
}

void Rijndael256Cbc::DecryptBlock(const uint8_t* in, uint8_t* out, bool portable) const
{
    static constexpr uint8_t kZero[kBlockSize] = {};
    if (!portable && HasAesInstructions())
    {
        std::memmove(out, in, kBlockSize);
        return CbcDecryptAes(m_InverseKeys, m_Rounds, kZero, out, kBlockSize);
    }
    uint8_t s[kBlockSize];
    std::memcpy(s, in, kBlockSize);
    AddKey(s, m_Keys[m_Rounds]);
    for (int32_t round = m_Rounds - 1; round >= 0; --round)
    {
        ShiftRows(s, true);
        SubBytes(s, kTables.inverse);
        AddKey(s, m_Keys[round]);
        if (round != 0)
            MixColumns(s, true);
    }
    std::memcpy(out, s, kBlockSize);
}

void Rijndael256Cbc::EncryptBlocks(uint8_t* data, size_t size) const
{
    if (HasAesInstructions())
        return CbcEncryptAes(m_Keys, m_Rounds, m_Iv, data, size);
    uint8_t chain[kBlockSize];
    std::memcpy(chain, m_Iv, kBlockSize);
    for (size_t at = 0; at < size; at += kBlockSize)
    {
        for (size_t i = 0; i < kBlockSize; ++i)
            chain[i] ^= data[at + i];
        EncryptBlock(chain, chain, true);
        std::memcpy(data + at, chain, kBlockSize);
    }
}

void Rijndael256Cbc::DecryptBlocks(uint8_t* data, size_t size) const
{
    if (HasAesInstructions())
        return CbcDecryptAes(m_InverseKeys, m_Rounds, m_Iv, data, size);
    uint8_t previous[kBlockSize], sealed[kBlockSize];
    std::memcpy(previous, m_Iv, kBlockSize);
    for (size_t at = 0; at < size; at += kBlockSize)
    {
        std::memcpy(sealed, data + at, kBlockSize);
        DecryptBlock(sealed, data + at, true);
        for (size_t i = 0; i < kBlockSize; ++i)
            data[at + i] ^= previous[i];
        std::memcpy(previous, sealed, kBlockSize);
    }
}

void Rijndael256Cbc::Seal(std::string& text) const
{
    if (!IsValid())
        return text.clear();
    const size_t padding = kBlockSize - text.size() % kBlockSize;
    text.append(padding, static_cast<char>(padding));
    EncryptBlocks(reinterpret_cast<uint8_t*>(text.data()), text.size());
}

bool Rijndael256Cbc::Open(std::string& text) const
{
    if (!IsValid() || text.empty() || text.size() % kBlockSize != 0)
        return false;
    auto* bytes = reinterpret_cast<uint8_t*>(text.data());
    DecryptBlocks(bytes, text.size());
    const uint8_t padding = bytes[text.size() - 1];
    if (padding == 0 || padding > kBlockSize)
        return false;
    for (size_t i = text.size() - padding; i < text.size(); ++i)
        if (bytes[i] != padding)
            return false;
    text.erase(text.size() - padding);
    return true;
}

std::string Rijndael256Cbc::Encrypt(const std::string& plain) const
{
    std::string sealed;
    sealed.reserve(plain.size() + kBlockSize);
    sealed = plain;
    Seal(sealed);
    return sealed;
}

std::optional<std::string> Rijndael256Cbc::Decrypt(const std::string& sealed) const
{
    std::string plain = sealed;
    if (!Open(plain))
        return std::nullopt;
    return plain;
}
}  // namespace cv::Cryptography
