// Digests and ciphers of the server layer against independent answers (md5sum, openssl), their
// inverses, and the text ciphers' round trips and text forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "Game/Common/CryptoUtil.h"
#include "Game/Server/Transport/TextCiphers.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Unicode/Tests/ReferenceTables.h"

namespace
{
using Game::BitBlockCipher;
using Game::CryptoUtil;
using Game::DesTextCipher;
using GameTests::Utf8;

class CryptoUtilTest : public ::testing::Test
{
protected:
    // GoogleTest calls this before every test body, so the runtime is up before a test makes its
    // first string or managed object.
    void SetUp() override { GameTests::EnsureRuntime(); }
};

TEST_F(CryptoUtilTest, DigestsAndCipherTexts)
{
    // The expected texts also fix the output form. DES gives hex: the 11 bytes of "secret text"
    // fill two 8-byte blocks, so 32 digits. AES gives Base64. The safe form changes two
    // characters: C3 BF C3 BE 3F 3E is "w7/Dvj8+" in standard Base64 and "w7_Dvj8-" here. "<null>"
    // stands for a null result, which is distinct from an empty string.
    const struct
    {
        const char* what;
        // A lambda without captures converts to this plain function pointer, so each call runs
        // only in the loop below and not while the table is built.
        cv::Str (*make)();
        const char* expected;
    } cases[] = {
        {"MD5 of no bytes", [] { return CryptoUtil::Md5HexOfText(CV_LIT(u"")); }, "d41d8cd98f00b204e9800998ecf8427e"},
        {"MD5 of a non-ASCII text", [] { return CryptoUtil::Md5HexUtf8(CV_LIT(u"\u00e9")); }, "66ddcd97cfdeabb2f6fb8a999b4bc76f"},
        {"MD5 over UTF-16", [] { return CryptoUtil::Md5HexByEncodingName(CV_LIT(u"a"), CV_LIT(u"b"), CV_LIT(u"UTF-16")); },
         "aa3a791e273bce9cf4a2a7caa9028b36"},
        {"salted MD5", [] { return CryptoUtil::SaltedMd5Hex(CV_LIT(u"abc")); }, "8e14673bbb3b0cabc8e568f7268b36b9"},
        {"SHA-1", [] { return CryptoUtil::Sha1Hex(CV_LIT(u"abc")); }, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"DES-CBC, the key as vector",
         [] { return CryptoUtil::DesEncrypt(CV_LIT(u"secret text"), CV_LIT(u"k8Y4m2Qz")); }, "d5603f08135b8cbac8b363740698e26b"},
        {"AES-128-CBC",
         [] { return CryptoUtil::AesEncrypt(CV_LIT(u"hello aes"), CV_LIT(u"0123456789abcdef"), CV_LIT(u"fedcba9876543210")); },
         "2PCatutl3dwZVYE3JHqzbg=="},
        {"DES back", [] { return CryptoUtil::DesDecrypt(CV_LIT(u"D5FB928CEC51F95E095B1968AD74E6F6"), CV_LIT(u"k8Y4m2Qz"), CV_LIT(u"k8Y4m2Qz")); },
         "secret text"},
        {"the default DES key undoes itself",
         [] { return CryptoUtil::DesDecryptDefault(CryptoUtil::DesEncryptDefault(CV_LIT(u"round trip"))); }, "round trip"},
        {"AES back",
         [] { return CryptoUtil::AesDecrypt(CV_LIT(u"2PCatutl3dwZVYE3JHqzbg=="), CV_LIT(u"0123456789abcdef"), CV_LIT(u"fedcba9876543210")); },
         "hello aes"},
        {"AES with a wrong key", [] { return CryptoUtil::AesDecrypt(CV_LIT(u"2PCatutl3dwZVYE3JHqzbg=="), CV_LIT(u"0123456789abcdeX"), CV_LIT(u"fedcba9876543210")); },
         "<null>"},
        {"safe Base64", [] { return CryptoUtil::ToSafeBase64(CV_LIT(u"\u00ff\u00fe?>")); }, "w7_Dvj8-"},
        {"safe Base64 back", [] { return CryptoUtil::FromSafeBase64(CryptoUtil::ToSafeBase64(CV_LIT(u"any text \u00e9"))); }, "any text \xC3\xA9"},
        {"escapes", [] { return CryptoUtil::EscapeText(CV_LIT(u"a&b=c+d?")); }, "a%26b%3Dc%2Bd%3F"},
        {"escapes back", [] { return CryptoUtil::UnescapeText(CV_LIT(u"a%26b%3Dc%2Bd%3F")); }, "a&b=c+d?"},
        {"DES of nothing", [] { return CryptoUtil::DesEncrypt(CV_LIT(u""), CV_LIT(u"k8Y4m2Qz")); }, "<null>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(c.make()), c.expected) << c.what;

    // The runtime throws exceptions as pointers, so the expected type is a pointer too, and a base
    // class pointer also matches derived exceptions. The key fails because DES needs exactly eight
    // bytes.
    EXPECT_THROW(CryptoUtil::DesEncrypt(CV_LIT(u"x"), CV_LIT(u"short")), System::Exception*);
    EXPECT_THROW(CryptoUtil::DesDecrypt(CV_LIT(u"00112233"), CV_LIT(u"k8Y4m2Qz"), CV_LIT(u"k8Y4m2Qz")), System::Exception*)
        << "half a block";
    EXPECT_THROW(CryptoUtil::Md5HexByEncodingName(CV_LIT(u"a"), cv::Str(), CV_LIT(u"ebcdic")), System::ArgumentException*);
    // A null text is an error here, while the empty text given to Md5HexOfText in the table has a
    // digest.
    EXPECT_THROW(CryptoUtil::Sha1Hex(cv::Str()), System::ArgumentNullException*);
}

TEST_F(CryptoUtilTest, FileTextDigest)
{
    // mkstemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/crypto-text-XXXXXX";
    const int fd = mkstemp(path);
    // The literal is split after \xBF because a hex escape would otherwise swallow "abc" as
    // further digits. The seven bytes are a three-byte UTF-8 byte order mark, three letters and
    // FF, which is never valid in UTF-8.
    ASSERT_EQ(write(fd, "\xEF\xBB\xBF" "abc\xFF", 7), 7);
    close(fd);
    // Decoding drops the mark and turns FF into U+FFFD, so the digest differs from one over the
    // file's raw bytes.
    EXPECT_EQ(Utf8(CryptoUtil::Md5HexOfFileText(cv::Str(path))), Utf8(CryptoUtil::Md5HexOfText(CV_LIT(u"abc\ufffd"))))
        << "the digest of the decoded text";
    unlink(path);
    // With the file gone the result is an empty string, neither null nor an exception.
    EXPECT_EQ(Utf8(CryptoUtil::Md5HexOfFileText(cv::Str(path))), "");
}

TEST_F(CryptoUtilTest, DesTextCipher)
{
    EXPECT_EQ(DesTextCipher::Encrypt(nullptr, DesTextCipher::GetIv(), CV_LIT(u"x")), nullptr);
    EXPECT_EQ(DesTextCipher::Encrypt(DesTextCipher::GetKey(), nullptr, CV_LIT(u"x")), nullptr);
    EXPECT_EQ(DesTextCipher::Encrypt(DesTextCipher::GetKey(), DesTextCipher::GetIv(), cv::Str()), nullptr);
    EXPECT_THROW(DesTextCipher::SetKeyText(CV_LIT(u"seven77")), System::Exception*);
    // The key is static and outlives this test, so it is saved here and put back at the end. The
    // checks between are EXPECT, which carry on after a failure and so still reach the restore.
    cv::Str before = DesTextCipher::GetKeyText();
    DesTextCipher::SetKeyText(CV_LIT(u"k8Y4m2Qz"));
    EXPECT_EQ(Utf8(DesTextCipher::GetKeyText()), "k8Y4m2Qz");
    EXPECT_EQ(Utf8(DesTextCipher::Decrypt(DesTextCipher::Encrypt(CV_LIT(u"t\u00e9xt")))), "t\xC3\xA9xt");
    cv::Str text = DesTextCipher::EncryptToText(CV_LIT(u"a reversible form"));
    EXPECT_EQ(Utf8(DesTextCipher::DecryptFromText(text)), "a reversible form");
    DesTextCipher::SetKeyText(before);
}

// The cipher text's Base64 is the runtime's: what the reference table refuses is refused with a
// FormatException (Game/Device/Tests/Base64Cases.txt: bad padding, white space beyond the
// runtime's), the rest is taken (and then decrypted or not).
TEST_F(CryptoUtilTest, DesTextCipherReadsBase64AsTheRuntimeDoes)
{
    int read = 0;
    unicode::tests::ReadTable(VEXRA_SOURCE_DIR "/Game/Device/Tests/Base64Cases.txt", [&](const std::string& word, std::istream& fields) {
        if (word != "edge")
            return;
        std::string text, bytes;
        fields >> text >> bytes;
        // The table holds the input as hex, which lets a row carry white space and control
        // characters. Each decoded byte then becomes one UTF-16 unit.
        const std::string latin1 = unicode::tests::BytesOfHex(text);
        const std::u16string units(latin1.begin(), latin1.end());
        bool refused = false;
        // Handlers are tried in order, so FormatException must come before its base class. Any
        // other exception means the Base64 was accepted and a later step failed, which leaves
        // refused false.
        try
        {
            DesTextCipher::DecryptFromText(cv::Str(cv::NewString(units.data(), static_cast<int32_t>(units.size()))));
        }
        catch (System::FormatException*)
        {
            refused = true;
        }
        catch (System::Exception*)
        {
        }
        EXPECT_EQ(refused, bytes == "invalid") << text;
        ++read;
    });
    // Without this, a table that yields no "edge" rows would let the test pass having checked
    // nothing.
    EXPECT_GT(read, 20);
}

TEST_F(CryptoUtilTest, BitBlockCipher)
{
    // The lengths cover an exact block (four units, eight bytes), a partial second block and no
    // data. The last text looks like an escape itself and must come back unchanged.
    const char16_t* texts[] = {u"abcd", u"abcde", u"", u"\u00e9t\u00e9 \u4e2d", u"x%41"};
    for (const char16_t* text : texts)
    {
        cv::Str plain = cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text)));
        cv::Str hidden = cv::New<BitBlockCipher>()->EncryptText(plain, CV_LIT(u"key text"));
        EXPECT_EQ(Utf8(cv::New<BitBlockCipher>()->DecryptText(hidden, CV_LIT(u"key text"))), Utf8(plain));
        // An empty text has no blocks, so a wrong key could not change the result.
        if (plain.Length() > 0)
        {
            EXPECT_NE(Utf8(cv::New<BitBlockCipher>()->DecryptText(hidden, CV_LIT(u"other key"))), Utf8(plain));
        }
        // Each cipher byte is a letter or digit (one unit) or "%" and two digits (three).
        size_t bytes = 0;
        const std::string form = Utf8(hidden);
        for (size_t i = 0; i < form.size(); ++i, ++bytes)
            if (form[i] == '%')
                i += 2;
        const size_t units = std::char_traits<char16_t>::length(text);
        // The division rounds up to a multiple of eight: 5 units give (10 + 7) / 8 * 8 = 16, 4
        // units give 8 and none give 0. An exact fit therefore gains no extra padding block.
        EXPECT_EQ(bytes, (units * 2 + 7) / 8 * 8) << "whole blocks of the UTF-16 bytes";
    }
    // Three plain letters stand for three cipher bytes, which is not a whole block.
    EXPECT_THROW(cv::New<BitBlockCipher>()->DecryptText(CV_LIT(u"abc"), CV_LIT(u"k")), System::ArgumentException*);
    EXPECT_EQ(BitBlockCipher::HexDigitValue(u'f'), 15);
    EXPECT_EQ(BitBlockCipher::HexDigitValue(u'F'), 15);
    // A character that is no hex digit counts as 0 and raises no error.
    EXPECT_EQ(BitBlockCipher::HexDigitValue(u'%'), 0);
    EXPECT_EQ(Utf8(BitBlockCipher::ReplaceAll(CV_LIT(u"aXXbbbbXXc"), CV_LIT(u"XX"), CV_LIT(u"-"))), "a-bbbb-c");
    // Matches are taken from the left and do not overlap: the first two letters become "b" and the
    // third stays. A search from the right would give "ab".
    EXPECT_EQ(Utf8(BitBlockCipher::ReplaceAll(CV_LIT(u"aaa"), CV_LIT(u"aa"), CV_LIT(u"b"))), "ba");
}
}  // namespace
