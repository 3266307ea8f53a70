// Encodings by charset name: lookup (case, aliases, refused names), the round trip through
// iconv, and the replacement of what an encoding cannot express.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Kits/Corvic/Encoding.h"
#include "Kits/Corvic/String.h"
#include "Kits/Corvic/Tests/CorvicTestClasses.h"
#include "Kits/Unicode/Tests/ReferenceTables.h"

namespace
{
// The tests make managed strings and encodings, so the runtime is brought up before each body
// runs.
class EncodingTest : public ::testing::Test
{
protected:
    void SetUp() override { Tests::EnsureRuntime(); }
};

// Copies a managed string's UTF-16 units by length, so a NUL inside survives and comparisons go by
// content, not by pointer. It reads through the pointer without a check, so the string must not be
// null.
std::u16string Units(System::String* s) { return std::u16string(s->Chars(), static_cast<size_t>(s->Length())); }

TEST_F(EncodingTest, LookupByName)
{
    struct Case
    {
        const char* name;
        bool known;
    };
    const Case cases[] = {
        {"ISO-8859-1", true}, {"iso-8859-1", true}, {"latin1", true}, {"UTF-8", true}, {"utf8", true},
        {"us-ascii", true},   {"windows-1252", true}, {"x-no-such-charset", false}, {"", false},
        // iconv's own suffixes and path-like names are not charset names.
        {"UTF-8//TRANSLIT", false}, {"../../etc", false}, {"utf 8", false},
        {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cv::Encoding::GetEncoding(c.name) != nullptr, c.known) << c.name;
    // Both sides are pointers: the name must lead to the very object that UTF8() hands out, not to
    // an equal one.
    EXPECT_EQ(cv::Encoding::GetEncoding("UTF-8"), cv::Encoding::UTF8());
    EXPECT_EQ(cv::Encoding::GetEncoding("Iso-8859-1"), cv::Encoding::GetEncoding("iso-8859-1")) << "made once";
}

TEST_F(EncodingTest, Latin1RoundTripAndUnmappable)
{
    const cv::Encoding* latin1 = cv::Encoding::GetEncoding("ISO-8859-1");
    ASSERT_NE(latin1, nullptr);
    // The space after \xE9 also ends the hex escape. In ISO-8859-1 a byte's value is its code
    // point, so E9 and FF become U+00E9 and U+00FF, and encoding gives the same six bytes again.
    const std::string bytes = "caf\xE9 \xFF";
    System::String* text = latin1->GetString(bytes.data(), bytes.size());
    EXPECT_EQ(Units(text), u"caf\u00E9 \u00FF");
    EXPECT_EQ(latin1->GetBytes(cv::Str(text)), bytes);
    // U+20AC has no byte in ISO-8859-1. The length of 3 leaves out the terminator, and the one
    // unit in the middle turns into one "?".
    const char16_t euro[] = u"a\u20ACb";
    EXPECT_EQ(latin1->GetBytes(euro, 3), "a?b") << "a character outside the charset becomes ?";
}

TEST_F(EncodingTest, InvalidBytesBecomeReplacementCharacters)
{
    const cv::Encoding* sjis = cv::Encoding::GetEncoding("SHIFT_JIS");
    ASSERT_NE(sjis, nullptr);
    const std::string broken = "a\x81";  // a lead byte cut at the end
    EXPECT_EQ(Units(sjis->GetString(broken.data(), broken.size())), u"a\uFFFD");
    // C3 A9 is the UTF-8 form of U+00E9. ASCII knows neither byte and gives one "?" for each,
    // while UTF-8 joins the two into one character.
    const std::string ascii = "ok\xC3\xA9";
    EXPECT_EQ(Units(cv::Encoding::ASCII()->GetString(ascii.data(), ascii.size())), u"ok??");
    EXPECT_EQ(Units(cv::Encoding::UTF8()->GetString(ascii.data(), ascii.size())), u"ok\u00E9");
    EXPECT_EQ(cv::Encoding::UTF8()->GetBytes(cv::Str()), "");
}

// Every way the runtime turns UTF-8 into strings and back gives the conversion table's answers:
// one U+FFFD for each maximal ill-formed subpart, one for each unpaired surrogate.
TEST_F(EncodingTest, UtfPathsGiveTheConversionTablesAnswers)
{
    constexpr const char* kTable = VEXRA_SOURCE_DIR "/Kits/Unicode/Tests/UnicodeCases.txt";
    const std::vector<unicode::tests::CodecCase> decoding = unicode::tests::ReadCodecCases(kTable, "utf8");
    const std::vector<unicode::tests::CodecCase> encoding = unicode::tests::ReadCodecCases(kTable, "utf16");
    // Without these two checks a table that was not found would give empty lists, and the loops
    // below would pass without comparing anything.
    ASSERT_GT(decoding.size(), 20u);
    ASSERT_GT(encoding.size(), 10u);
    for (const unicode::tests::CodecCase& c : decoding)
    {
        const cv::Str decoded(cv::NewStringUTF8(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(Units(decoded.Get()), c.units) << c.units.size();
        EXPECT_EQ(Units(cv::Encoding::UTF8()->GetString(c.bytes.data(), c.bytes.size())), c.units);
        // The comparison takes a C string, which ends at its first NUL, so rows with a NUL among
        // their bytes are left out.
        if (c.bytes.find('\0') == std::string::npos)
        {
            EXPECT_TRUE(decoded == c.bytes.c_str()) << "a string equals the UTF-8 it was decoded from";
        }
    }
    for (const unicode::tests::CodecCase& c : encoding)
    {
        System::String* text = cv::NewString(c.units.data(), static_cast<int32_t>(c.units.size()));
        EXPECT_EQ(cv::Encoding::UTF8()->GetBytes(cv::Str(text)), c.bytes);
        // The result is a malloc block that the caller frees. Building a std::string from it stops
        // at the first NUL, so this comparison suits only rows whose bytes contain none.
        char* utf8 = cv::StringToUTF8Malloc(text);
        EXPECT_EQ(std::string(utf8), c.bytes);
        std::free(utf8);
    }
}
}  // namespace

#include "Kits/Corvic/Regex.h"

namespace
{
TEST_F(EncodingTest, RegexMatchesAndRefusesBadPatterns)
{
    const cv::Regex host("^[a-z0-9-]+(\\.[a-z0-9-]+)+(:[0-9]+)?(/.*)?$", cv::Regex::kIgnoreCase);
    ASSERT_TRUE(host.Valid());
    EXPECT_TRUE(host.IsMatch("Example.COM/path"));
    EXPECT_TRUE(host.IsMatch(cv::Str("a.b:80")));
    EXPECT_FALSE(host.IsMatch("http://a.b/"));
    EXPECT_FALSE(host.IsMatch(cv::Str()));
    // A pattern that does not compile leaves an object that can still be asked: it matches
    // nothing, not even its own text.
    const cv::Regex broken("(unclosed");
    EXPECT_FALSE(broken.Valid());
    EXPECT_FALSE(broken.IsMatch("(unclosed"));
}
}  // namespace
