// The stored form's Base64: the vector runs and the plain form give the same digits and the same
// bytes (or the same refusal) for every length, every character in every place of a text, and
// texts with white space and padding.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Game/Common/CryptoUtil.h"
#include "Game/Device/Base64.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Kits/Unicode/Tests/ReferenceTables.h"

namespace
{
// EncodedSize fixes the length up front and Encode then writes into the string's own storage. The
// '?' filling is no Base64 digit, so a place that Encode left unwritten would show up in the
// comparisons.
std::string Encoded(const std::string& bytes, bool portable)
{
    std::string text(Game::Base64::EncodedSize(bytes.size()), '?');
    Game::Base64::Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text.data(), portable);
    return text;
}

// The decoded bytes, or "refused".
std::string Decoded(const std::string& text, bool portable)
{
    // The old content shows that a successful Decode replaces the string instead of adding to it:
    // for the empty text the result must be "", not "stale".
    std::string bytes = "stale";
    // Refusal and bytes share one string type, so that a single EXPECT_EQ can compare both; no
    // test text may therefore decode to the word "refused" itself.
    return Game::Base64::Decode(text.data(), text.size(), bytes, portable) ? bytes : std::string("refused");
}
}  // namespace

TEST(Base64, EveryLengthEncodesAndDecodesTheSameBothWays)
{
    // A fixed seed gives the same bytes on each run, so a failing length can be repeated.
    std::mt19937 random(5);
    // The step is 1 up to length 100 and 999 after it: 0, 1, ... 99, 100, 1099, 2098, 3097, 4096.
    // The short lengths meet each remainder modulo 3, and so each form of padding, many times.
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
    // The three bytes split into the six-bit values 62, 63, 62, 63, which are the last two digits
    // of the alphabet.
    EXPECT_EQ(Encoded("\xfb\xff\xbf", false), "+/+/");
    // The length is passed because the text starts with zero bytes, which would end a C string at
    // once. The 19 bytes give 28 digits: 12 zeros make sixteen 'A', the next three bytes "+/+/",
    // and the four 'x' make "eHh4" and the padded "eA==".
    const std::string run("\0\0\0\0\0\0\0\0\0\0\0\0\xfb\xff\xbf" "xxxx", 19);
    EXPECT_EQ(Encoded(run, false), "AAAAAAAAAAAAAAAA+/+/eHh4eA==");
}

TEST(Base64, EveryCharacterInEveryPlaceIsTakenOrRefusedAsThePlainFormDoes)
{
    // The 34 bytes leave one over after eleven groups of three, so the text ends in "==". The loop
    // changes only the first 36 places, and the last twelve characters stay valid.
    const std::string valid = Encoded("0123456789abcdefghijklmnopqrstuvwx", true);  // 48 digits
    for (size_t place = 0; place < 36; ++place)
        for (int32_t c = 0; c < 256; ++c)
        {
            std::string text = valid;
            text[place] = static_cast<char>(c);
            // The two forms are only compared with each other here; the right answers themselves
            // are held by the tests below.
            ASSERT_EQ(Decoded(text, false), Decoded(text, true)) << place << " " << c;
        }
}

TEST(Base64, WhiteSpaceAndPaddingFollowTheRules)
{
    // An accepted empty text has "" as its bytes, which differs from null. The refused texts are
    // those with missing or surplus padding, a lone digit ("Q===" carries just six bits, less than
    // a byte), anything but white space after the padding, or a character outside the alphabet,
    // such as '-'.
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

// Each caller of the runtime's Base64 (the stored form, the preferences' byte texts, the AES text
// helper) takes and refuses what Base64Cases.txt says (Python's strict Base64 after the runtime's
// white space); the decoder itself also runs the table's random texts.
TEST(Base64, EveryCallerGivesTheReferenceAnswers)
{
    GameTests::EnsureRuntime();
    constexpr const char* kTable = VEXRA_SOURCE_DIR "/Game/Device/Tests/Base64Cases.txt";
    std::vector<std::pair<std::string, std::string>> edges;  // text, bytes or "refused"
    std::vector<uint32_t> runs;
    uint64_t seed = 0;
    size_t count = 0, chunk = 0;
    unicode::tests::ReadTable(kTable, [&](const std::string& word, std::istream& fields) {
        if (word == "seed")
            fields >> seed >> count >> chunk;
        else if (word == "edge")
        {
            // Both fields are read as hex words because >> splits on white space, which a raw text
            // may contain.
            std::string text, bytes;
            fields >> text >> bytes;
            edges.emplace_back(unicode::tests::BytesOfHex(text),
                               bytes == "invalid" ? std::string("refused") : unicode::tests::BytesOfHex(bytes));
        }
        else if (word == "runs")
            runs = unicode::tests::ReadRunHashes(fields);
    });
    // Without this stop an unread table would leave the edge loop with nothing to check, and it
    // would pass.
    ASSERT_GT(edges.size(), 20u) << "Base64Cases.txt not read";
    for (const auto& [text, bytes] : edges)
    {
        for (const bool portable : {false, true})
            EXPECT_EQ(Decoded(text, portable), bytes) << text;
        // The managed callers take the text as Latin-1 units.
        const std::u16string units(text.begin(), text.end());
        const cv::Str managed(cv::NewString(units.data(), static_cast<int32_t>(units.size())));
        cv::Array<uint8_t>* array = Game::SecurePrefs::FromBase64(managed);
        EXPECT_EQ(array != nullptr ? std::string(reinterpret_cast<const char*>(array->Elements()), static_cast<size_t>(array->Length()))
                                   : std::string("refused"),
                  bytes)
            << text;
        // Only a FormatException counts as the Base64 refusal. Key and vector are left empty
        // because the decrypted text is not looked at; an exception of another type is not caught
        // here and fails the test.
        bool refused = false;
        try
        {
            Game::CryptoUtil::AesDecrypt(managed, cv::Str(), cv::Str());
        }
        catch (System::FormatException*)
        {
            refused = true;
        }
        EXPECT_EQ(refused, bytes == "refused") << text;
    }
    // The random texts, made of these pieces in Base64Cases.py's order.
    const char* const pieces[] = {"Q", "R", "U", "J", "D", "A", "w", "8", "+", "/", "=", "==", " ", "\t", "\r", "\n",
                                  "\v", "\f", "-", "_", "*", "QUJD", "QQ==", "QR=="};
    // One generator runs through all the texts, drawing first the number of pieces (0 to 9) and
    // then each piece. One draw more or less, or a piece added or moved, would change the texts
    // that follow and break their hashes.
    unicode::tests::SplitMix rng(seed);
    ASSERT_EQ(runs.size(), count / chunk);
    for (size_t run = 0; run < runs.size(); ++run)
    {
        std::vector<std::string> answers;
        for (size_t i = 0; i < chunk; ++i)
        {
            std::string text;
            for (uint64_t n = rng.Next() % 10; n > 0; --n)
                text += pieces[rng.Next() % (sizeof pieces / sizeof pieces[0])];
            std::string bytes;
            static constexpr char kHex[] = "0123456789abcdef";
            std::string hex;
            if (Game::Base64::Decode(text.data(), text.size(), bytes))
                for (unsigned char c : bytes)
                    hex += {kHex[c >> 4], kHex[c & 15]};
            // The spelling is part of what is hashed: "QQ==" answers "41", a text that decodes to
            // no bytes "-", and a refused one "invalid".
            answers.push_back(Game::Base64::Decode(text.data(), text.size(), bytes) ? (hex.empty() ? "-" : hex) : "invalid");
        }
        // A hash covers a whole chunk of answers, so a failure names the run but not the text in
        // it.
        EXPECT_EQ(unicode::tests::RunHash(answers), runs[run]) << "run " << run;
    }
}
