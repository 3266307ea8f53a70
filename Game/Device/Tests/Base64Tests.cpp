// The stored form's Base64: the vector runs and the plain form give the same digits and the same
// bytes (or the same refusal) for every length, every character in every place of a text, and
// texts with white space and padding.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Game/Device/Base64.h"

namespace
{
std::string Encoded(const std::string& bytes, bool portable)
{
    std::string text(Game::Base64::EncodedSize(bytes.size()), '?');
    Game::Base64::Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text.data(), portable);
    return text;
}

// The decoded bytes, or "refused".
std::string Decoded(const std::string& text, bool portable)
{
    std::string bytes = "stale";
    return Game::Base64::Decode(text.data(), text.size(), bytes, portable) ? bytes : std::string("refused");
}
}  // namespace

TEST(Base64, EveryLengthEncodesAndDecodesTheSameBothWays)
{
    std::mt19937 random(5);
    for (size_t length = 0; length <= 4100; length += length < 100 ? 1 : 999)
    {
        std::string bytes(length, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random() & 255);
        const std::string text = Encoded(bytes, false);
        EXPECT_EQ(text, Encoded(bytes, true)) << length;
        EXPECT_EQ(Decoded(text, false), bytes) << length;
        EXPECT_EQ(Decoded(text, true), bytes) << length;
    }
    EXPECT_EQ(Encoded("\xfb\xff\xbf", false), "+/+/");
    const std::string run("\0\0\0\0\0\0\0\0\0\0\0\0\xfb\xff\xbf" "xxxx", 19);
    EXPECT_EQ(Encoded(run, false), "AAAAAAAAAAAAAAAA+/+/eHh4eA==");
}

TEST(Base64, EveryCharacterInEveryPlaceIsTakenOrRefusedAsThePlainFormDoes)
{
    const std::string valid = Encoded("0123456789abcdefghijklmnopqrstuvwx", true);  // 48 digits
    for (size_t place = 0; place < 36; ++place)
        for (int32_t c = 0; c < 256; ++c)
        {
            std::string text = valid;
            text[place] = static_cast<char>(c);
            ASSERT_EQ(Decoded(text, false), Decoded(text, true)) << place << " " << c;
        }
}

TEST(Base64, WhiteSpaceAndPaddingFollowTheRules)
{
    const struct
    {
        const char* text;
        const char* bytes;  // null: refused
    } cases[] = {{"", ""},
                 {"QQ==", "A"},
                 {"QUI=", "AB"},
                 {" Q U\tI =\r\n", "AB"},
                 {"QUJDREVGR0hJSktMTU5P\nUFFS", "ABCDEFGHIJKLMNOPQR"},
                 {"QUJDREVGR0hJSktMTU5PUFFSU1RV", "ABCDEFGHIJKLMNOPQRSTU"},
                 {"QUJDREVGR0hJSktMTU5PUFFSU1RVVlc=", "ABCDEFGHIJKLMNOPQRSTUVW"},
                 {"QQ", nullptr},
                 {"QQ=", nullptr},
                 {"Q===", nullptr},
                 {"QQ==QQ==", nullptr},
                 {"QQ===", nullptr},
                 {"QQ=A", nullptr},
                 {"QUJDREVGR0hJSktMTU5P-FFS", nullptr},
                 {"QUJD\xc3\xa9", nullptr}};
    for (const auto& c : cases)
        for (const bool portable : {false, true})
            EXPECT_EQ(Decoded(c.text, portable), c.bytes != nullptr ? std::string(c.bytes) : std::string("refused"))
                << c.text << " " << portable;
}
