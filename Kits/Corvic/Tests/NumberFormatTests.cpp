// The standard number formats ("F", "N", "E", "G", "P", "C", "D", "X", "R" and the plain text) of
// doubles, floats, 32- and 64-bit integers and decimals, and the decimals made from doubles and
// floats, against NumberFormatCases.txt: the texts NumberFormatCases.py wrote with Python's float,
// struct and decimal modules for edge values and for 10,000 random values a type (the same
// SplitMix64 draws here and there).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Decimal.h"
#include "Kits/Corvic/Scanned.h"
#include "Kits/Corvic/Tests/CorvicTestClasses.h"
#include "Kits/Unicode/Tests/ReferenceTables.h"

namespace
{
using unicode::tests::RunHash;
using unicode::tests::SplitMix;

// The reference table in memory. Edge values carry their expected text, while random values are
// kept only as hashes, one for each run of `chunk` values. Both maps use the same "kind spec" key,
// by which the random test finds how many of a key's `count` values were edge values.
struct FormatCases
{
    uint64_t seed = 0;
    size_t count = 0;
    size_t chunk = 0;
    struct Edge
    {
        std::string kind, label, spec, text;
    };
    std::vector<Edge> edges;
    std::map<std::string, std::vector<uint32_t>> runs;  // "kind spec" to the runs' hashes
    std::map<std::string, size_t> edgeCounts;            // "kind spec" to its edge values
};

FormatCases ReadFormatCases()
{
    FormatCases cases;
    unicode::tests::ReadTable(VEXRA_SOURCE_DIR "/Kits/Corvic/Tests/NumberFormatCases.txt", [&](const std::string& word, std::istream& fields) {
        if (word == "seed")
            fields >> cases.seed >> cases.count >> cases.chunk;
        else if (word == "edge")
        {
            FormatCases::Edge edge;
            fields >> edge.kind >> edge.label >> edge.spec;
            // Takes the rest of the line instead of one field, because an expected text may itself
            // contain spaces.
            edge.text = unicode::tests::RestOfLine(fields);
            ++cases.edgeCounts[edge.kind + " " + edge.spec];
            cases.edges.push_back(edge);
        }
        else if (word == "runs")
        {
            std::string kind, spec;
            fields >> kind >> spec;
            cases.runs[kind + " " + spec] = unicode::tests::ReadRunHashes(fields);
        }
    });
    return cases;
}

// The draws of NumberFormatCases.py, in its order.

double DoubleOfBits(uint64_t bits)
{
    double value;
    // Copies the bits unchanged; a cast would convert the number instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float FloatOfBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Draws a decimal text and parses it, so the double is the one nearest to a short decimal number.
// The mantissa has up to seven digits and the exponent runs from -20 to 20: 125, -2 and a minus
// sign give "-125e-2", which is -1.25. Each draw has a statement of its own, since their order
// must match the script's.
double DecimalText(SplitMix& rng)
{
    const uint64_t mantissa = rng.Next() % 10000000;
    const int exponent = static_cast<int>(rng.Next() % 41) - 20;
    const bool negative = (rng.Next() & 1) != 0;
    const std::string text = (negative ? "-" : "") + std::to_string(mantissa) + "e" + std::to_string(exponent);
    return std::strtod(text.c_str(), nullptr);
}

// Gives -1000 to 1000 in steps of 0.001: a remainder of 1001500 becomes 1500 and then 1.5. The
// cast to a signed type comes before the subtraction, which would otherwise wrap below zero.
double Thousandths(SplitMix& rng) { return static_cast<double>(static_cast<int64_t>(rng.Next() % 2000001) - 1000000) / 1000.0; }

// Gives a whole number below 2^bits divided by a power of two, so 5 with a shift of 1 is 2.5. Such
// values have a finite binary fraction and often lie exactly halfway between two roundings.
double Binary(SplitMix& rng, int bits)
{
    const uint64_t mantissa = rng.Next() % (uint64_t{1} << bits);
    const int shift = static_cast<int>(rng.Next() % 64);
    const bool negative = (rng.Next() & 1) != 0;
    const double value = std::ldexp(static_cast<double>(mantissa), -shift);
    return negative ? -value : value;
}

double RandomDouble(SplitMix& rng)
{
    switch (rng.Next() % 4)
    {
    case 0:
    {
        uint64_t bits = rng.Next();
        // An exponent field of all ones means infinity or NaN. Flipping its lowest bit turns 0x7FF
        // into 0x7FE, which is finite, without a further draw that would shift all later values.
        if (((bits >> 52) & 0x7FF) == 0x7FF)
            bits ^= uint64_t{1} << 52;
        return DoubleOfBits(bits);
    }
    case 1: return DecimalText(rng);
    case 2: return Thousandths(rng);
    default: return Binary(rng, 53);
    }
}

// Mirrors RandomDouble but chooses in two draws, first one in four for raw bits and then one in
// three among the rest. The two functions therefore use up the generator differently and cannot
// stand in for each other.
float RandomFloat(SplitMix& rng)
{
    if (rng.Next() % 4 == 0)
    {
        uint32_t bits = static_cast<uint32_t>(rng.Next());
        if (((bits >> 23) & 0xFF) == 0xFF)
            bits ^= 1u << 23;
        return FloatOfBits(bits);
    }
    switch (rng.Next() % 3)
    {
    case 0: return static_cast<float>(DecimalText(rng));
    case 1: return static_cast<float>(Thousandths(rng));
    // 24 bits are the precision of a float, so this cast loses nothing, while the two above round.
    default: return static_cast<float>(Binary(rng, 24));
    }
}

uint64_t RandomIntegerBits(SplitMix& rng, int bits)
{
    // Shifting a 64-bit value by 64 is undefined, so the full mask is written out separately.
    const uint64_t mask = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    uint64_t value = rng.Next() & mask;
    // Shifting by 0 to bits - 1 yields numbers of many lengths; plain draws would nearly all be
    // long. The complement after it makes negative ones: 5 in 32 bits becomes 0xFFFFFFFA, which is
    // -6.
    value >>= rng.Next() % static_cast<uint64_t>(bits);
    if ((rng.Next() & 1) != 0)
        value = ~value & mask;
    return value;
}

System::Decimal RandomDecimal(SplitMix& rng)
{
    const uint64_t low = rng.Next();
    const uint64_t high = rng.Next() & 0xFFFFFFFF;
    // Joins 64 low and 32 high bits into a 96-bit coefficient and shifts it right by 0 to 96,
    // where 96 leaves zero. The scale then puts 0 to 28 digits after the point.
    const unsigned __int128 coefficient = ((static_cast<unsigned __int128>(high) << 64) | low) >> (rng.Next() % 97);
    const int32_t scale = static_cast<int32_t>(rng.Next() % 29);
    const bool negative = (rng.Next() & 1) != 0;
    return System::Decimal(static_cast<uint64_t>(coefficient), static_cast<uint32_t>(coefficient >> 64), negative, scale);
}

// "-12.50" as a decimal.
System::Decimal DecimalOfLabel(const std::string& label) { return System::Decimal::Parse(cv::Str(label.c_str())); }

std::string Utf8(cv::Str s)
{
    char* utf8 = cv::StringToUTF8Malloc(s.Get());
    // Text is copied before the block is freed. A null result becomes "<null>", which shows up as
    // a mismatch instead of a crash, and free accepts null.
    std::string text = utf8 != nullptr ? utf8 : "<null>";
    std::free(utf8);
    return text;
}

// The value a kind's label names (doubles and floats by their bits).
System::Object* BoxLabel(const std::string& kind, const std::string& label)
{
    // The decimal-of kinds box the double or float itself; the conversion to a decimal happens
    // later in TextOf, under the spec "M". Labels of these kinds are hexadecimal bit patterns,
    // those of integers plain decimal numbers.
    if (kind == "double" || kind == "decimal-of-double")
        return cv::BoxValue(DoubleOfBits(std::stoull(label, nullptr, 16)));
    if (kind == "float" || kind == "decimal-of-float")
        return cv::BoxValue(FloatOfBits(static_cast<uint32_t>(std::stoul(label, nullptr, 16))));
    if (kind == "int32")
        return cv::BoxValue(static_cast<int32_t>(std::stol(label)));
    if (kind == "int64")
        return cv::BoxValue(static_cast<int64_t>(std::stoll(label)));
    return cv::BoxValue(DecimalOfLabel(label));
}

// The random values of a kind, boxed, in the script's order.
cv::ScannedVector<System::Object*> RandomValues(const std::string& kind, uint64_t seed, size_t count)
{
    // The generator starts anew from the table's seed on every call, so a kind gives the same
    // values for each format and does not depend on which kinds were drawn before.
    SplitMix rng(seed);
    // The boxes are held only by this vector while more are allocated, so it must be one whose
    // contents the collector can see.
    cv::ScannedVector<System::Object*> values;
    for (size_t i = 0; i < count; ++i)
    {
        if (kind == "double" || kind == "decimal-of-double")
            values.push_back(cv::BoxValue(RandomDouble(rng)));
        else if (kind == "float" || kind == "decimal-of-float")
            values.push_back(cv::BoxValue(RandomFloat(rng)));
        else if (kind == "int32")
            values.push_back(cv::BoxValue(static_cast<int32_t>(static_cast<uint32_t>(RandomIntegerBits(rng, 32)))));
        else if (kind == "int64")
            values.push_back(cv::BoxValue(static_cast<int64_t>(RandomIntegerBits(rng, 64))));
        else
            values.push_back(cv::BoxValue(RandomDecimal(rng)));
    }
    return values;
}

// A value's text under a format as String.Format gives it ("-": no format; "M": the text of the
// decimal Convert.ToDecimal makes of it).
std::string TextOf(System::Object* value, const std::string& spec)
{
    if (spec == "M")
    {
        try
        {
            // A double or float outside the decimal range throws here, and the table has its own
            // word for that outcome.
            return Utf8(System::Convert::ToDecimal(value).ToString());
        }
        catch (System::OverflowException*)
        {
            return "<overflow>";
        }
    }
    // The spec goes inside a composite format, so "F2" becomes "{0:F2}" and "-" the bare "{0}".
    const std::string format = spec == "-" ? "{0}" : "{0:" + spec + "}";
    System::Object* arguments[] = {value};
    const std::string text = Utf8(cv::StringFormatObjects(cv::Str(format.c_str()), arguments, 1));
    // A format that is refused comes back as the format text itself, which is read here as
    // "<invalid>".
    return text == format ? "<invalid>" : text;
}


class NumberFormatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tests::EnsureRuntime();
        // Silences the reports of refused formats while a test runs; TearDown takes this reporter
        // away again.
        cv::SetFormatErrorReporter([](const char*) {});
    }
    void TearDown() override { cv::SetFormatErrorReporter(nullptr); }
};
}  // namespace

TEST_F(NumberFormatTest, EdgeValuesGiveTheReferenceTexts)
{
    const FormatCases cases = ReadFormatCases();
    ASSERT_GT(cases.edges.size(), 500u) << "NumberFormatCases.txt not read";
    int failures = 0;
    for (const FormatCases::Edge& edge : cases.edges)
    {
        const std::string text = TextOf(BoxLabel(edge.kind, edge.label), edge.spec);
        // The count goes up only on a mismatch and keeps going past 40, so the final check sees
        // every failure while the output stays short.
        if (text != edge.text && ++failures <= 40)
            ADD_FAILURE() << edge.kind << " " << edge.label << " " << edge.spec << ": \"" << text << "\", expected \""
                          << edge.text << "\"";
    }
    EXPECT_EQ(failures, 0);
}

// A failing run names its index: `NumberFormatCases.py --show KIND FORMAT INDEX` prints the
// expected texts of its values.
TEST_F(NumberFormatTest, RandomValuesGiveTheReferenceTexts)
{
    const FormatCases cases = ReadFormatCases();
    ASSERT_FALSE(cases.runs.empty()) << "NumberFormatCases.txt not read";
    int failures = 0;
    for (const auto& [key, hashes] : cases.runs)
    {
        const std::string kind = key.substr(0, key.find(' '));
        const std::string spec = key.substr(key.find(' ') + 1);
        // The table's count includes the edge values. With a count of 100 and 10 edge values, 90
        // are drawn; at a chunk of 40 the division rounds up to 3 runs, the last with 10 values. A
        // key without edge values makes at() throw.
        const size_t randomCount = cases.count - cases.edgeCounts.at(key);
        const cv::ScannedVector<System::Object*> values = RandomValues(kind, cases.seed, randomCount);
        ASSERT_EQ(hashes.size(), (randomCount + cases.chunk - 1) / cases.chunk) << key;
        for (size_t run = 0; run < hashes.size(); ++run)
        {
            std::vector<std::string> texts;
            for (size_t i = run * cases.chunk; i < std::min(randomCount, (run + 1) * cases.chunk); ++i)
                texts.push_back(TextOf(values[i], spec));
            // A hash covers a whole run, so a mismatch tells only that some text in it differs.
            // The first three texts are shown as a starting point for comparing with the script.
            if (RunHash(texts) != hashes[run] && ++failures <= 10)
                ADD_FAILURE() << key << " run " << run << " differs; its first texts: " << texts[0] << " | " << texts[1]
                              << " | " << texts[2];
        }
    }
    EXPECT_EQ(failures, 0);
}
