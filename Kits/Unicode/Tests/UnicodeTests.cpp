// The conversion between UTF-8 and UTF-16 and the case map against UnicodeCases.txt (written by
// UnicodeCases.py from Python's codecs and its Unicode data: edge cases in full, 20,000 random
// strings a direction by the hash of each run of 100), and the percent encoding's rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Kits/Unicode/CaseMap.h"
#include "Kits/Unicode/PercentEscape.h"
#include "Kits/Unicode/Utf.h"
#include "Kits/Unicode/Tests/ReferenceTables.h"

namespace
{
using unicode::tests::BytesOfHex;
using unicode::tests::RunHash;
using unicode::tests::UnitsOfHex;
using unicode::tests::SplitMix;

// The table in memory. Each list in `runs` must hold randomCount / chunk hashes, and a unit
// missing from `cases` is expected to map to itself.
struct UnicodeCases
{
    uint64_t seed = 0;
    size_t randomCount = 0, chunk = 0;
    std::vector<std::pair<std::string, std::string>> utf8, utf16;  // case and answer, as written
    std::map<std::string, std::vector<uint32_t>> runs;
    std::map<char16_t, std::pair<char16_t, char16_t>> cases;  // code point to lower and upper
};

// Picks the fields by each line's first word and skips lines with another word. A file that cannot
// be opened gives an empty table, not an error, so the tests check a minimum size before they
// loop.
UnicodeCases ReadUnicodeCases()
{
    UnicodeCases table;
    unicode::tests::ReadTable(VEXRA_SOURCE_DIR "/Kits/Unicode/Tests/UnicodeCases.txt", [&](const std::string& word, std::istream& fields) {
        if (word == "seed")
            fields >> table.seed >> table.randomCount >> table.chunk;
        else if (word == "utf8" || word == "utf16")
        {
            std::string input;
            // Extraction stops before the separating space, which RestOfLine then drops: "utf8
            // c3a9 00e9" gives the input "c3a9" and the answer "00e9". An answer of several units
            // keeps its inner spaces.
            fields >> input;
            (word == "utf8" ? table.utf8 : table.utf16).emplace_back(input, unicode::tests::RestOfLine(fields));
        }
        else if (word == "runs")
        {
            std::string kind;
            fields >> kind;
            table.runs[kind] = unicode::tests::ReadRunHashes(fields);
        }
        else if (word == "case")
        {
            std::string code, lower, upper;
            fields >> code >> lower >> upper;
            table.cases[static_cast<char16_t>(std::stoul(code, nullptr, 16))] = {
                static_cast<char16_t>(std::stoul(lower, nullptr, 16)), static_cast<char16_t>(std::stoul(upper, nullptr, 16))};
        }
    });
    return table;
}


// UnicodeCases.py's pieces, in its order.
const char* const kBytePieces[] = {"a",    "\x80", "\xbf", "\xc0", "\xc1", "\xc2", "\xdf", "\xe0", "\xe1",
                                   "\xed", "\xee", "\xef", "\xf0", "\xf1", "\xf4", "\xf5", "\xff", "\x9f",
                                   "\xa0", "\x8f", "\x90", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
                                   "\xed\xa0\x80", "\xef\xbf\xbd"};
// Both surrogate halves are here on their own, so chance puts them together as valid pairs (D83D
// then DE00 is U+1F600) or leaves them unpaired.
const char16_t kUnitPieces[] = {0x61, 0xE9, 0x20AC, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xD83D, 0xDE00, 0xFFFD, 0xFFFF};

// The number and order of draws must match the script's: one for the piece count (0 to 7), one for
// each index, and one more only for a raw byte. An extra or missing draw shifts every later case
// and changes the hashes.
std::string RandomBytes(SplitMix& rng)
{
    std::string out;
    constexpr size_t kPieces = sizeof kBytePieces / sizeof kBytePieces[0];
    for (uint64_t n = rng.Next() % 8; n > 0; --n)
    {
        // With 26 pieces the index runs from 0 to 26, and 26 stands for a raw byte. That is also
        // the only way to a zero byte, as the pieces are appended as C strings.
        const size_t index = rng.Next() % (kPieces + 1);
        if (index < kPieces)
            out += kBytePieces[index];
        else
            out.push_back(static_cast<char>(rng.Next() & 0xFF));
    }
    return out;
}

std::u16string RandomUnits(SplitMix& rng)
{
    std::u16string out;
    constexpr size_t kPieces = sizeof kUnitPieces / sizeof kUnitPieces[0];
    for (uint64_t n = rng.Next() % 8; n > 0; --n)
    {
        const size_t index = rng.Next() % (kPieces + 1);
        // The conditional operator evaluates one branch only, so the second draw happens just when
        // the index is past the pieces.
        out.push_back(index < kPieces ? kUnitPieces[index] : static_cast<char16_t>(rng.Next() & 0xFFFF));
    }
    return out;
}

// Writes the table's notation, including "-" for an empty text, so that answers compare as
// strings. The unsigned loop variable keeps the digit index within 0 to 15.
std::string HexBytes(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
    {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out.empty() ? "-" : out;
}

std::string HexUnits(const std::u16string& units, char separator = ' ')
{
    std::string out;
    char text[8];
    for (char16_t unit : units)
    {
        // The separator goes before every unit but the first: 0x61, 0xE9 gives "0061 00e9". The
        // temporary string lives until the call returns, and the longest piece takes 6 of the 8
        // chars with its terminator.
        std::snprintf(text, sizeof text, "%s%04x", out.empty() ? "" : std::string(1, separator).c_str(), unsigned{unit});
        out += text;
    }
    return out.empty() ? "-" : out;
}

std::string Decoded(const std::string& bytes) { return HexUnits(unicode::Utf16Of(bytes)); }
std::string Encoded(const std::u16string& units) { return HexBytes(unicode::Utf8Of(units)); }


// The random cases' answers, run by run, against the table's hashes; a failing run is named.
template <class Make, class Answer>
void CheckRuns(const UnicodeCases& table, const char* kind, Make make, Answer answer)
{
    // Throws when the table has no runs of this kind, which fails the test.
    const std::vector<uint32_t>& hashes = table.runs.at(kind);
    ASSERT_EQ(hashes.size(), table.randomCount / table.chunk);
    // One generator serves all the runs, so a run's cases depend on every draw before it; a single
    // run cannot be repeated without replaying the earlier ones.
    SplitMix rng(table.seed);
    for (size_t run = 0; run < hashes.size(); ++run)
    {
        std::vector<std::string> answers;
        for (size_t i = 0; i < table.chunk; ++i)
            answers.push_back(answer(make(rng)));
        EXPECT_EQ(RunHash(answers), hashes[run]) << kind << " run " << run << " differs (UnicodeCases.py --show " << kind
                                             << " " << run << " lists its cases)";
    }
}
}  // namespace

// A cut-off sequence counts as one subpart: E2 82 before 'a' gives one U+FFFD and then 'a', while
// C0 80 gives two, since C0 can start nothing.
TEST(Utf8ToUtf16, IllFormedBytesGiveOneReplacementEachMaximalSubpart)
{
    const UnicodeCases table = ReadUnicodeCases();
    ASSERT_GT(table.utf8.size(), 20u) << "UnicodeCases.txt not read";
    for (const auto& [input, answer] : table.utf8)
        EXPECT_EQ(Decoded(BytesOfHex(input)), answer) << input;
    CheckRuns(table, "utf8", RandomBytes, Decoded);
}

TEST(Utf16ToUtf8, UnpairedSurrogatesBecomeOneReplacementEach)
{
    const UnicodeCases table = ReadUnicodeCases();
    ASSERT_GT(table.utf16.size(), 10u) << "UnicodeCases.txt not read";
    for (const auto& [input, answer] : table.utf16)
        EXPECT_EQ(Encoded(UnitsOfHex(input, ',')), answer) << input;
    CheckRuns(table, "utf16", RandomUnits, Encoded);
    // The buffer bound holds: three bytes a unit at most.
    const std::u16string lone(7, u'\xD800');
    // U+FFFD takes three UTF-8 bytes, so 7 lone surrogates give 21. A valid pair needs only four
    // bytes for its two units, which makes this the worst case.
    EXPECT_EQ(unicode::Utf8Of(lone).size(), lone.size() * unicode::kMaxUtf8BytesPerUnit);
}

TEST(CaseMap, EveryUnitOfTheBasicPlaneMapsAsTheUnicodeDataSays)
{
    const UnicodeCases table = ReadUnicodeCases();
    ASSERT_GT(table.cases.size(), 2000u) << "UnicodeCases.txt not read";
    int failures = 0;
    // The counter is wider than a unit because a char16_t would wrap to 0 after 0xFFFF and the
    // loop would not end.
    for (uint32_t code = 0; code < 0x10000; ++code)
    {
        const char16_t unit = static_cast<char16_t>(code);
        const auto found = table.cases.find(unit);
        const char16_t lower = found != table.cases.end() ? found->second.first : unit;
        const char16_t upper = found != table.cases.end() ? found->second.second : unit;
        // The count comes last so that only mismatches raise it. The first 20 are printed, and the
        // rest still show in the total below.
        if ((unicode::ToLowerInvariant(unit) != lower || unicode::ToUpperInvariant(unit) != upper) && ++failures <= 20)
            ADD_FAILURE() << std::hex << "U+" << code << ": lower " << unsigned{unicode::ToLowerInvariant(unit)}
                          << " (expected " << unsigned{lower} << "), upper " << unsigned{unicode::ToUpperInvariant(unit)}
                          << " (expected " << unsigned{upper} << ")";
    }
    EXPECT_EQ(failures, 0);
    std::u16string greek = u"\u0391\u03A3\u1F88x";
    EXPECT_TRUE(unicode::LowerInvariantInPlace(greek.data(), greek.size()));
    EXPECT_EQ(greek, u"\u03B1\u03C3\u1F80x");
    // The text is lower case by now, so a second pass changes nothing and must say so.
    EXPECT_FALSE(unicode::LowerInvariantInPlace(greek.data(), greek.size()));
}

TEST(PercentEscape, RulesChooseTheKeptBytesTheSpaceAndTheDigits)
{
    constexpr unicode::PercentEscape kUrl("@&;:<>=?\"'/\\!#%+$,{}|^[]`", '+');
    constexpr unicode::PercentEscape kLower("&=", '+', '%', false);
    // A space character of 0 means the rule has none, so a blank becomes %20. The escape character
    // is escaped even with an empty reserved list, hence "%25".
    constexpr unicode::PercentEscape kNoSpace("", 0);
    // '_' is reserved here because it also stands for a space; left as it is, the two could not be
    // told apart.
    constexpr unicode::PercentEscape kQ("=?_", '_', '=');
    // The second input gives its length, 5, because its leading zero byte would otherwise end the
    // string at once.
    struct Case
    {
        const unicode::PercentEscape* rule;
        std::string input, expected;
    } cases[] = {
        {&kUrl, "a b&c=d/e~", "a+b%26c%3Dd%2Fe~"},
        {&kUrl, std::string("\x00\x1f\x7f\xc3\xa9", 5), "%00%1F%7F%C3%A9"},
        {&kLower, "x=\xff y", "x%3d%ff+y"},
        {&kNoSpace, "a b%", "a%20b%25"},
        {&kQ, "a b=_?", "a_b=3D=5F=3F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rule->Encoded(c.input), c.expected) << c.input;
    // A UTF-16 text is escaped as its UTF-8 bytes, an unpaired surrogate as U+FFFD's.
    const std::u16string text = u"\u00e9 \xD800!";
    // Measures first, then writes into a buffer of exactly that size: 6 for the accented letter, 1
    // for the space, 9 for U+FFFD and 3 for '!' make 19. The returned end pointer shows that both
    // passes agree.
    std::string out(kUrl.EncodedLengthOfUtf16(text.data(), text.size()), '\0');
    EXPECT_EQ(kUrl.EncodeUtf16(text.data(), text.size(), out.data()), out.data() + out.size());
    EXPECT_EQ(out, "%C3%A9+%EF%BF%BD%21");
}
