#pragma once
// Text digests and ciphers of the server layer. Stateless apart from two settings; every digest
// and cipher context lives for one call; any thread.
//
//     cv::Str sum = Game::CryptoUtil::Md5HexOfText(CV_LIT(u"abc"));  // "900150983cd24fb0d6963f7d28e17f72"
//     cv::Str hex = Game::CryptoUtil::DesEncrypt(CV_LIT(u"text"), CV_LIT(u"8bytekey"));
//     cv::Str back = Game::CryptoUtil::DesDecrypt(hex, CV_LIT(u"8bytekey"), CV_LIT(u"8bytekey"));
//
// Digests are lower-case hexadecimal. DES is CBC with PKCS #7 padding, the key and the vector
// both the key text's UTF-8 bytes (8 of them); its cipher text is two hexadecimal digits a byte.
// AES is CBC with PKCS #7 padding over the key's and vector's UTF-8 bytes, its cipher text Base64.
// The default DES key and the salt of SaltedMd5Hex are settings (SetDefaultKey, SetSalt) with
// built-in defaults; neither is ever logged. A null text, salt or array raises
// ArgumentNullException; a key or vector of the wrong size and bad padding raise
// System.Security.Cryptography.CryptographicException (AesDecrypt gives null instead).
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class CryptoUtil final : public System::Object
{
public:
    static cv::Str Md5HexOfBytes(cv::Array<uint8_t>* bytes);
    static cv::Str Md5HexOfText(cv::Str text);
    // The digest of the text first + second (its UTF-8 bytes) as 32 lower-case hexadecimal digits
    // written at out, without building the joined text.
    static void WriteMd5HexOfTexts(cv::Str first, cv::Str second, char16_t* out);
    static cv::Str Md5HexUtf8(cv::Str text) { return Md5HexOfText(text); }
    static cv::Str HexOfMd5(cv::Array<uint8_t>* bytes) { return Md5HexOfBytes(bytes); }
    // The empty text when no file is there; else the digest of its text (UTF-8, a BOM skipped,
    // invalid bytes decoded as U+FFFD).
    static cv::Str Md5HexOfFileText(cv::Str path);
    // The text followed by the salt (when not empty) in the named encoding ("utf-8", "ascii",
    // "utf-16"); ArgumentException for another name.
    static cv::Str Md5HexByEncodingName(cv::Str text, cv::Str salt, cv::Str encodingName);
    static cv::Str Md5HexDefaultEncoding(cv::Str text) { return Md5HexByEncodingName(text, cv::Str(), CV_LIT(u"utf-8")); }
    // MD5 over the text's UTF-8 bytes, a 4-byte separator and the salt's UTF-8 bytes.
    static cv::Str SaltedMd5Hex(cv::Str text);
    static cv::Str Sha1Hex(cv::Str text);

    // Null for a null or empty text.
    static cv::Str DesEncrypt(cv::Str text, cv::Str keyText);
    static cv::Str DesEncryptDefault(cv::Str text) { return DesEncrypt(text, GetDefaultKey()); }
    // Null for a null or empty hex text; an empty key text means the default key.
    static cv::Str DesDecrypt(cv::Str hexText, cv::Str keyText, cv::Str vectorText);
    // The inverse of DesEncryptDefault (its key is its vector too).
    static cv::Str DesDecryptDefault(cv::Str hexText) { return DesDecrypt(hexText, GetDefaultKey(), GetDefaultKey()); }
    static cv::Str AesEncrypt(cv::Str text, cv::Str keyText, cv::Str vectorText);
    static cv::Str AesDecrypt(cv::Str base64Text, cv::Str keyText, cv::Str vectorText);

    static cv::Str GetDefaultKey();
    static void SetDefaultKey(cv::Str keyText);
    static void SetSalt(cv::Str salt);
    // Base64 of the UTF-8 bytes with "+" "/" "=" made "-" "_" "."; the empty text for null or empty.
    static cv::Str ToSafeBase64(cv::Str text);
    static cv::Str FromSafeBase64(cv::Str text);
    // "&" "=" "+" "?" made "%26" "%3D" "%2B" "%3F", and back in the same order.
    static cv::Str EscapeText(cv::Str text);
    static cv::Str UnescapeText(cv::Str text);

    CV_CLASS(CryptoUtil, System::Object);
};
}  // namespace Game
