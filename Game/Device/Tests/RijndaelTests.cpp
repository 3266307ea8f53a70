// Rijndael with a 256-bit block: the processor's AES instructions and the portable form give the
// same blocks, libmcrypt's "rijndael-256" agrees for every key size in ECB and CBC, and CBC
// decryption refuses damaged padding and lengths that are not whole blocks.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Game/Device/Rijndael.h"

#if VEXRA_HAVE_MCRYPT
#include <mcrypt.h>
#endif

namespace
{
// The generator is passed by reference so that each call goes on in its sequence; a copy would
// hand out the same bytes again for key, vector and text.
std::string RandomBytes(std::mt19937& random, size_t count)
{
    std::string bytes(count, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random() & 255);
    return bytes;
}

// The array reference makes the size part of the type, so a buffer of another length does not
// compile.
void FillIv(std::mt19937& random, uint8_t (&iv)[Game::Rijndael256Cbc::kBlockSize])
{
    for (uint8_t& b : iv)
        b = static_cast<uint8_t>(random() & 255);
}

#if VEXRA_HAVE_MCRYPT
// libmcrypt's answer for `mode` ("ecb" or "cbc"); the input is whole blocks.
std::string Mcrypt(const char* mode, const std::string& key, const uint8_t* iv, std::string data, bool decrypt)
{
    // The 256 in libmcrypt's name is the block size; the key size comes from the key passed at the
    // start of the operation. The casts are there because the library takes non-const pointers,
    // also for texts it only reads.
    MCRYPT td = mcrypt_module_open(const_cast<char*>("rijndael-256"), nullptr, const_cast<char*>(mode), nullptr);
    EXPECT_TRUE(td != MCRYPT_FAILED);
    // EXPECT_TRUE records the failure but does not stop, so the function must leave before the
    // failed handle is used.
    if (td == MCRYPT_FAILED)
        return std::string();
    EXPECT_EQ(mcrypt_generic_init(td, const_cast<char*>(key.data()), static_cast<int>(key.size()),
                                  const_cast<uint8_t*>(iv)), 0);
    // Both calls work in place; `data` is the function's own copy, so the caller's text stays as
    // it was. The module is opened anew for each call, so a CBC chain always starts from `iv`.
    if (decrypt)
        mdecrypt_generic(td, data.data(), static_cast<int>(data.size()));
    else
        mcrypt_generic(td, data.data(), static_cast<int>(data.size()));
    mcrypt_generic_deinit(td);
    mcrypt_module_close(td);
    return data;
}
#endif
}  // namespace

TEST(Rijndael256, TheAesInstructionPathMatchesThePortableForm)
{
    std::mt19937 random(7);
    for (const size_t keySize : {16u, 24u, 32u})
        for (int32_t round = 0; round < 20; ++round)
        {
            const std::string key = RandomBytes(random, keySize);
            uint8_t iv[Game::Rijndael256Cbc::kBlockSize];
            FillIv(random, iv);
            const Game::Rijndael256Cbc cipher(reinterpret_cast<const uint8_t*>(key.data()), keySize, iv);
            ASSERT_TRUE(cipher.IsValid());
            const std::string block = RandomBytes(random, 32);
            uint8_t fast[32], portable[32], back[32], backPortable[32];
            // The last argument picks the portable form; left out, the cipher uses its default
            // path. Both get the same block, and the vector plays no part in a single-block call.
            cipher.EncryptBlock(reinterpret_cast<const uint8_t*>(block.data()), fast);
            cipher.EncryptBlock(reinterpret_cast<const uint8_t*>(block.data()), portable, true);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(fast), 32), std::string(reinterpret_cast<char*>(portable), 32));
            // Both forms open the same sealed block and must each give back the original. Two
            // forms that shared one mistake would still pass here; the comparison with libmcrypt
            // covers that.
            cipher.DecryptBlock(fast, back);
            cipher.DecryptBlock(fast, backPortable, true);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 32), block);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(backPortable), 32), block);
        }
}

TEST(Rijndael256, AgreesWithLibmcryptForEveryKeySizeInEcbAndCbc)
{
#if !VEXRA_HAVE_MCRYPT
    // The test is reported as skipped, not passed, when there is nothing to compare with.
    GTEST_SKIP() << "libmcrypt is not installed";
#else
    std::mt19937 random(11);
    for (const size_t keySize : {16u, 24u, 32u})
        for (const size_t length : {1u, 31u, 32u, 33u, 100u, 4096u})
        {
            const std::string key = RandomBytes(random, keySize);
            uint8_t iv[Game::Rijndael256Cbc::kBlockSize];
            FillIv(random, iv);
            const Game::Rijndael256Cbc cipher(reinterpret_cast<const uint8_t*>(key.data()), keySize, iv);
            const std::string plain = RandomBytes(random, length);
            const std::string sealed = cipher.Encrypt(plain);
            // libmcrypt pads nothing: give it our padded text and compare the blocks.
            const size_t padding = 32 - length % 32;
            const std::string padded = plain + std::string(padding, static_cast<char>(padding));
            EXPECT_EQ(sealed, Mcrypt("cbc", key, iv, padded, false)) << keySize << " " << length;
            // libmcrypt does not strip the padding, so its answer is the padded text, while our
            // own Decrypt gives the plain one.
            EXPECT_EQ(Mcrypt("cbc", key, iv, sealed, true), padded);
            EXPECT_EQ(cipher.Decrypt(sealed), plain);
            const std::string block = padded.substr(0, 32);
            uint8_t out[32];
            cipher.EncryptBlock(reinterpret_cast<const uint8_t*>(block.data()), out, true);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 32), Mcrypt("ecb", key, iv, block, false));
        }
#endif
}

TEST(Rijndael256, DecryptionRefusesWhatDoesNotDecrypt)
{
    const std::string key = "0123456789abcdef";
    uint8_t iv[Game::Rijndael256Cbc::kBlockSize] = {};
    const Game::Rijndael256Cbc cipher(reinterpret_cast<const uint8_t*>(key.data()), key.size(), iv);
    const std::string sealed = cipher.Encrypt("stamina");
    ASSERT_EQ(sealed.size(), 32u);
    EXPECT_EQ(cipher.Decrypt(sealed), "stamina");
    std::string flipped = sealed;
    // The text fills a single block, so one changed bit scrambles all of it, padding included.
    // Key, vector and text are fixed, so the refusal does not depend on chance.
    flipped[31] ^= 1;
    EXPECT_FALSE(cipher.Decrypt(flipped));
    EXPECT_FALSE(cipher.Decrypt(sealed.substr(0, 31)));
    // Zero bytes are a whole number of blocks but hold no padding, and even an empty text encrypts
    // to one block.
    EXPECT_FALSE(cipher.Decrypt(""));
    const std::string other = "fedcba9876543210";
    const Game::Rijndael256Cbc wrong(reinterpret_cast<const uint8_t*>(other.data()), other.size(), iv);
    const std::optional<std::string> opened = wrong.Decrypt(sealed);
    // A wrong key can by chance leave an ending that looks like legal padding, so either a refusal
    // or some other text is accepted.
    EXPECT_TRUE(!opened || *opened != "stamina");
    // An empty text is one block of padding.
    EXPECT_EQ(cipher.Encrypt("").size(), 32u);
    // Decrypt returns an optional, so this holds only for a present, empty text; a refusal would
    // not equal "".
    EXPECT_EQ(cipher.Decrypt(cipher.Encrypt("")), "");
    // Only 16, 24 and 32 byte keys are used above; a length of 15 makes an object that reports
    // itself invalid.
    EXPECT_FALSE(Game::Rijndael256Cbc(reinterpret_cast<const uint8_t*>(key.data()), 15, iv).IsValid());
}
