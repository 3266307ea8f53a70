#pragma once
// The Rijndael block cipher with a 256-bit block (the wider sibling of AES, which fixes the block
// at 128 bits) and a 128-, 192- or 256-bit key, in CBC mode with PKCS#7 padding: the runtime's
// Rijndael cipher (System.Security.Cryptography's) at that block size.
//
//     cv::Cryptography::Rijndael256Cbc cipher(key, 16, iv);          // iv: 32 bytes
//     std::string sealed = cipher.Encrypt(plain);        // a whole number of 32-byte blocks
//     std::optional<std::string> opened = cipher.Decrypt(sealed);   // none: not a whole number
//                                                                  // of blocks, or bad padding
//
// Uses the processor's AES instructions where it has them (the 256-bit state run as two AES
// states with the rows' shifts done by byte shuffles), the portable form elsewhere; both give the
// same bytes. With them, encryption keeps the CBC chain in registers from block to block and
// decryption runs four blocks at a time. A cipher object is immutable after construction: any
// thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace cv::Cryptography
{
class Rijndael256Cbc
{
public:
    static constexpr size_t kBlockSize = 32;

    // `keySize` is 16, 24 or 32 (others: IsValid false, and every operation gives none or "").
    Rijndael256Cbc(const uint8_t* key, size_t keySize, const uint8_t (&iv)[kBlockSize]);
    bool IsValid() const { return m_Rounds != 0; }

    std::string Encrypt(const std::string& plain) const;
    std::optional<std::string> Decrypt(const std::string& sealed) const;
    // The same in place: Seal pads `text` and encrypts it (an invalid cipher empties it); Open
    // decrypts it and removes the padding, false (the text then unspecified) where Decrypt gives
    // none.
    void Seal(std::string& text) const;
    bool Open(std::string& text) const;
    // CBC over whole blocks in place (`size` a multiple of kBlockSize), from the vector.
    void EncryptBlocks(uint8_t* data, size_t size) const;
    void DecryptBlocks(uint8_t* data, size_t size) const;

    // One block, for the test vectors (ECB). `portable` forces the portable form.
    void EncryptBlock(const uint8_t* in, uint8_t* out, bool portable = false) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out, bool portable = false) const;
    static bool HasAesInstructions();

private:
    int32_t m_Rounds = 0;
    uint8_t m_Iv[kBlockSize] = {};
    // Round keys 0..Nr of the cipher, and of the equivalent inverse cipher (InvMixColumns applied
    // to keys 1..Nr-1) in the same order.
    alignas(16) uint8_t m_Keys[15][kBlockSize] = {};
    alignas(16) uint8_t m_InverseKeys[15][kBlockSize] = {};
};
}  // namespace cv::Cryptography
