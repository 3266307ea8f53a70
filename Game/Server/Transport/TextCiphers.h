#pragma once
// Two self-contained text ciphers for a peer that knows the same key; neither is on the request
// path (requests are signed, not encrypted).
//
//     auto* cipher = Game::DesTextCipher::Encrypt(CV_LIT(u"secret text"));   // current key and vector
//     cv::Str back = Game::DesTextCipher::Decrypt(cipher);
//     cv::Str hidden = Game::BitBlockCipher().EncryptText(CV_LIT(u"text"), CV_LIT(u"key"));
//
// DesTextCipher: DES-CBC with PKCS #7 padding over UTF-8 texts. Its key and vector are settings
// (SetKey, SetIv, SetKeyText) that start as the same built-in 8-byte block; a key of another size
// raises System.Security.Cryptography.CryptographicException; an operation given a null key,
// vector or data gives null. EncryptToText gives the cipher bytes in Base64, DecryptFromText
// reverses it. Main thread only (the key and vector are shared).
//
// BitBlockCipher: a 16-round Feistel cipher computed bit by bit (bits one per byte, least
// significant first), each 8-byte block on its own, over the UTF-16 little-endian bytes of the
// text padded with zeros; its text form keeps digits and ASCII letters and writes any other byte
// as "%" and two hexadecimal digits. A decoded text whose byte count is not a multiple of 8 raises
// ArgumentException (a peer's damaged text never reads past the end). One instance per use.
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class DesTextCipher final : public System::Object
{
public:
    static cv::Str GetKeyText();
    static void SetKeyText(cv::Str keyText);
    static cv::Array<uint8_t>* GetKey();
    static void SetKey(cv::Array<uint8_t>* key);
    static cv::Array<uint8_t>* GetIv();
    static void SetIv(cv::Array<uint8_t>* iv);
    static cv::Array<uint8_t>* Encrypt(cv::Array<uint8_t>* key, cv::Array<uint8_t>* iv, cv::Str text);
    static cv::Str Decrypt(cv::Array<uint8_t>* key, cv::Array<uint8_t>* iv, cv::Array<uint8_t>* bytes);
    static cv::Array<uint8_t>* Encrypt(cv::Str text) { return Encrypt(GetKey(), GetIv(), text); }
    static cv::Array<uint8_t>* Encrypt(cv::Str keyText, cv::Str text);
    static cv::Str Decrypt(cv::Array<uint8_t>* bytes) { return Decrypt(GetKey(), GetIv(), bytes); }
    static cv::Str Decrypt(cv::Str keyText, cv::Array<uint8_t>* bytes);
    static cv::Str EncryptToText(cv::Str text);
    static cv::Str DecryptFromText(cv::Str base64Text);
    CV_CLASS(DesTextCipher, System::Object);
};

class BitBlockCipher final : public System::Object
{
public:
    cv::Array<uint8_t>* keyBits = nullptr;    // 64: the key, then C (0-27) and D (28-55)
    cv::Array<uint8_t>* block = nullptr;      // 64: left half 0-31, right half 32-63
    cv::Array<uint8_t>* roundKeys = nullptr;  // 16 x 48

    BitBlockCipher();
    cv::Str EncryptText(cv::Str text, cv::Str keyText);
    cv::Str DecryptText(cv::Str cipherText, cv::Str keyText);
    // a-z: code - 87, A-Z: code - 55, 0-9: code - 48, else 0.
    static int32_t HexDigitValue(char16_t c);
    // Every occurrence of search (found from the end of the previous one) replaced.
    static cv::Str ReplaceAll(cv::Str source, cv::Str search, cv::Str replacement);
    CV_CLASS(BitBlockCipher, System::Object, CV_NONSERIALIZED(keyBits, block, roundKeys));

private:
    void Schedule(cv::Str keyText);
    void Crypt(uint8_t* bytes, bool decrypt);
};
}  // namespace Game
