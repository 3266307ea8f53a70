/*
 * Checks that the binary form of a compiled sub-program parses into the expected fields and that
 * malformed entries are refused with null. Entries are put together by hand in the order the
 * parser reads them, so a test can damage a single count, length or pair. A small wrapper destroys
 * parsed results at the end of their scope. One test also sends a parsed form through the writer
 * and back, and the last one captures the log to check the error text. Keyword names go into a
 * global table, which one test watches for leftovers.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Lumaform/BinaryShaderData.h"
#include "Runtime/Lumaform/SerializedShader.h"

namespace
{
// Writes entries word by word.
struct EntryBuilder
{
    std::vector<uint8_t> bytes;
    EntryBuilder& U(uint32_t value)
    {
        // Lowest byte first: 0x0102 becomes 02 01 00 00. Negative values are cast by the tests, so
        // -1 is written as four 0xFF bytes.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    EntryBuilder& S(const std::string& text)
    {
        U(static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        // Pads the text to a multiple of four, while the length word keeps the unpadded size.
        // Length 5 gets 3 zero bytes; the outer modulo turns the 4 that length 8 would get into 0.
        bytes.resize(bytes.size() + (4 - text.size() % 4) % 4, 0);
        return *this;
    }
    // Magic, type, the four skipped words, the keywords and the code.
    EntryBuilder& Head(uint32_t type, std::vector<std::string> keywords = {}, std::string code = "void main(){}")
    {
        // Seven words precede the keyword names. A test appends the source mask, channels, buffers
        // and bindings after the code.
        U(kBinaryShaderDataMagic).U(type).U(0).U(0).U(0).U(0).U(static_cast<uint32_t>(keywords.size()));
        for (const std::string& keyword : keywords)
            S(keyword);
        return S(code);
    }
    SerializedSubProgram* Parse() const { return ParseBinaryShaderData(bytes.data(), bytes.data() + bytes.size()); }
};

struct Parsed
{
    // Owned by the wrapper, so a failed ASSERT, which leaves the test early, still gets the
    // sub-program destroyed.
    SerializedSubProgram* program;
    explicit Parsed(SerializedSubProgram* p) : program(p) {}
    ~Parsed() { DestroyBinaryShaderData(program); }
    SerializedSubProgram* operator->() const { return program; }
};
}  // namespace

TEST(BinaryShaderDataTest, ProgramTypeNeedsTheMagicAndEightBytes)
{
    // Four bytes have room for the magic but not for the type, so the query has to answer 0
    // instead of reading on.
    EntryBuilder onlyMagic;
    onlyMagic.U(kBinaryShaderDataMagic);
    EXPECT_EQ(GetBinaryShaderDataProgramType(onlyMagic.bytes.data(), onlyMagic.bytes.data() + 4), 0);
    EXPECT_EQ(onlyMagic.Parse(), nullptr);

    EntryBuilder wrongMagic;
    wrongMagic.U(0x0C044F33).U(4);
    EXPECT_EQ(GetBinaryShaderDataProgramType(wrongMagic.bytes.data(), wrongMagic.bytes.data() + 8), 0);
    EntryBuilder typed;
    typed.U(kBinaryShaderDataMagic).U(4);
    EXPECT_EQ(GetBinaryShaderDataProgramType(typed.bytes.data(), typed.bytes.data() + 8), 4);
}

TEST(BinaryShaderDataTest, StringsTakeTheirPaddedLength)
{
    EntryBuilder entry;
    entry.S("abcde").U(0xABCDEF01);
    // 4 length bytes, 5 letters, 3 bytes of padding and the 4 of the next word make 16, so the
    // read below must stop at 12.
    ASSERT_EQ(entry.bytes.size(), 16u);
    const uint8_t* position = entry.bytes.data();
    core::string text;
    ASSERT_TRUE(ReadBinaryShaderDataString(position, entry.bytes.data() + entry.bytes.size(), text));
    EXPECT_EQ(text, "abcde");
    EXPECT_EQ(position - entry.bytes.data(), 12);
    // The text's padding must fit too, and a length near 2^32 cannot wrap around.
    position = entry.bytes.data();
    // Ten bytes hold the length and all five letters (4 + 5 = 9) but not the padding, which ends
    // at 12.
    EXPECT_FALSE(ReadBinaryShaderDataString(position, entry.bytes.data() + 10, text));
    EntryBuilder huge;
    // Rounded up to a multiple of four in 32 bits, this length becomes 0 and would pass a bounds
    // check. The read must fail and leave the position where it was.
    huge.U(0xFFFFFFFFu).U(0);
    position = huge.bytes.data();
    EXPECT_FALSE(ReadBinaryShaderDataString(position, huge.bytes.data() + huge.bytes.size(), text));
    EXPECT_EQ(position, huge.bytes.data());
}

TEST(BinaryShaderDataTest, AnEntryBecomesASubProgram)
{
    EntryBuilder entry;
    entry.Head(4, {"FOG_LINEAR", "SHADOWS_SCREEN"}, "#version 300 es\n");
    entry.U(0x100);   // source mask
    // A count of 3, then pairs of source and target. Two sources aim at input 12, and the last
    // pair has no input.
    entry.U(3).U(3).U(12).U(4).U(12).U(5).U(static_cast<uint32_t>(-1));   // (3,12), (4,12), (5,-1)
    entry.U(2);   // buffers
    // The parameters of this first buffer end up in the sub-program's own lists, while the second
    // buffer becomes a constant buffer that holds its own. After a parameter's name, the fourth
    // word tells a matrix (1) from a vector (0), the fifth is the array size and the sixth the
    // index.
    entry.S("").U(0).U(2);
    entry.S("_Color").U(0).U(1).U(4).U(0).U(0).U(0);
    entry.S("vexra_ObjectToWorld").U(0).U(4).U(4).U(1).U(0).U(16);
    entry.S("PerDraw").U(64).U(1);
    entry.S("_MainTex_ST").U(0).U(1).U(4).U(0).U(2).U(48);
    entry.U(6);   // bindings
    // The last word packs two values: the low byte is the dimension and the signed rest the
    // sampler index. 0xFFFFFF02 gives 2 and -1; 770 is 3 x 256 + 2 and gives 2 and 3.
    entry.S("_MainTex").U(0).U(3).U(0xFFFFFF02u);
    entry.S("_Detail").U(0).U(4).U(770);
    entry.S("PerDraw").U(1).U(1).U(0);
    // Kind 7 is none of the kinds checked here. Parsing has to continue past it, which the checks
    // on _Points and _Result prove.
    entry.S("_Skipped").U(7).U(9).U(9);
    entry.S("_Points").U(2).U(2).U(0);
    entry.S("_Result").U(3).U(0).U(6);
    entry.U(0xDEADBEEF);   // bytes after the last binding are ignored

    Parsed program(entry.Parse());
    ASSERT_NE(program.program, nullptr);
    EXPECT_EQ(program->m_GpuProgramType, 4);
    EXPECT_TRUE(program->m_KeywordSet.IsEnabled(ShaderKeywords::GetIndex("SHADOWS_SCREEN")));
    EXPECT_EQ(program->m_KeywordSet.CountEnabled(), 2);
    EXPECT_EQ(std::string(program->m_Code.begin(), program->m_Code.end()), "#version 300 es\n");
    ASSERT_EQ(program->m_Channels.m_Channels.size(), 1u);
    EXPECT_EQ(program->m_Channels.m_Channels[0].source, 4);   // the later source of input 12
    // Each source adds its bit to the stored mask, even source 3, which was replaced, and source
    // 5, which has no input: 8 + 16 + 32 + 256 = 312.
    EXPECT_EQ(program->m_Channels.m_SourceMap, (1 << 3) | (1 << 4) | (1 << 5) | 0x100);
    ASSERT_EQ(program->m_VectorParams.size(), 1u);
    EXPECT_EQ(program->m_VectorParams[0].m_Dim, 4);
    ASSERT_EQ(program->m_MatrixParams.size(), 1u);
    EXPECT_EQ(program->m_MatrixParams[0].m_RowCount, 4);
    EXPECT_EQ(program->m_MatrixParams[0].m_Index, 16);
    ASSERT_EQ(program->m_ConstantBuffers.size(), 1u);
    EXPECT_EQ(program->m_ConstantBuffers[0].m_Size, 64);
    ASSERT_EQ(program->m_ConstantBuffers[0].m_VectorParams.size(), 1u);
    EXPECT_EQ(program->m_ConstantBuffers[0].m_VectorParams[0].m_ArraySize, 2);
    ASSERT_EQ(program->m_TextureParams.size(), 2u);
    EXPECT_EQ(program->m_TextureParams[0].m_SamplerIndex, -1);
    EXPECT_EQ(program->m_TextureParams[0].m_Dim, 2);
    EXPECT_EQ(program->m_TextureParams[1].m_SamplerIndex, 3);
    EXPECT_EQ(program->m_TextureParams[1].m_Dim, 2);
    EXPECT_EQ(program->m_ConstantBufferBindings.size(), 1u);
    EXPECT_EQ(program->m_BufferParams.at(0).m_Name, "_Points");
    EXPECT_EQ(program->m_UAVParams.at(0).m_OriginalIndex, 6);
    EXPECT_EQ(program->m_VectorParams[0].m_NameIndex, -1);

    // The writer's entry parses back into the same sub-program.
    std::vector<uint8_t> written;
    WriteBinaryShaderData(*program.program, written);
    Parsed again(ParseBinaryShaderData(written.data(), written.data() + written.size()));
    ASSERT_NE(again.program, nullptr);
    std::vector<uint8_t> rewritten;
    WriteBinaryShaderData(*again.program, rewritten);
    // Two writer outputs are compared, because the hand-built entry also carries a trailing word
    // that the parser ignores.
    EXPECT_EQ(rewritten, written);
    EXPECT_EQ(again->m_TextureParams[0].m_SamplerIndex, -1);
    EXPECT_EQ(again->m_ConstantBuffers[0].m_VectorParams[0].m_Name, "_MainTex_ST");
}

TEST(BinaryShaderDataTest, EntriesThatDoNotHoldWhatTheyAnnounceAreRefused)
{
    EntryBuilder complete;
    complete.Head(4).U(0).U(0).U(1).S("").U(0).U(0).U(2).S("_A").U(0).U(0).U(0).S("_B").U(0).U(1).U(0);
    {
        // Shows that the uncut entry parses, so the failures below come from the missing bytes
        // alone.
        Parsed program(complete.Parse());
        ASSERT_NE(program.program, nullptr);
    }
    // Every cut shorter than the whole entry fails it, the middle of the binding list included.
    for (size_t length = 0; length < complete.bytes.size(); ++length)
        EXPECT_EQ(ParseBinaryShaderData(complete.bytes.data(), complete.bytes.data() + length), nullptr) << length;

    struct Case
    {
        const char* what;
        EntryBuilder entry;
    };
    Case cases[] = {{"keyword count of 2^31", {}},          {"code past the end", {}},
                    {"channel count past the end", {}},     {"parameter count past the end", {}},
                    {"binding count of 2^32 - 1", {}},      {"more keywords than a keyword set holds", {}}};
    // As a signed 32-bit number this count is negative, and the 0xFFFFFFFF of the binding case is
    // -1, so a signed comparison with the bytes left would let both through.
    cases[0].entry.U(kBinaryShaderDataMagic).U(4).U(0).U(0).U(0).U(0).U(0x80000000u).S("A");
    cases[1].entry.U(kBinaryShaderDataMagic).U(4).U(0).U(0).U(0).U(0).U(0).U(1000).U(0);
    // 0x40000000 pairs of 8 bytes make 2^33, which is 0 in 32 bits; a size check has to survive
    // that multiplication.
    cases[2].entry.Head(4).U(0).U(0x40000000u).U(1).U(1);
    cases[3].entry.Head(4).U(0).U(0).U(1).S("").U(0).U(0x10000000u).S("_A");
    cases[4].entry.Head(4).U(0).U(0).U(0).U(0xFFFFFFFFu).S("_A").U(0).U(0).U(0);
    std::vector<std::string> names;
    // 300 names are more than the 256 bits (4 x 64) of a keyword set. All of them are really
    // present in the entry, so it is the count that must get it refused.
    for (int i = 0; i < 300; ++i)
        names.push_back("ENTRY_KEYWORD_" + std::to_string(i));
    cases[5].entry.Head(4, names).U(0).U(0).U(0).U(0);
    // Refused before any name of the entry is registered.
    const int32_t keywords = ShaderKeywords::GetCount();
    for (const Case& c : cases)
        EXPECT_EQ(c.entry.Parse(), nullptr) << c.what;
    EXPECT_EQ(ShaderKeywords::GetCount(), keywords);
    if (ShaderKeywords::GetCount() != keywords)
        ShaderKeywords::Cleanup();   // a full table would change the suite's later keywords
}

// A channel pair no vertex input takes refuses the entry with an error naming it; the valid pairs
// around it parse.
TEST(BinaryShaderDataTest, InvalidChannelBindingsRefuseTheEntryWithAnError)
{
    struct Case
    {
        int32_t source, target;
        const char* error;   // null: the entry parses
    };
    // The pairs sit on the borders: target 27 passes and 28 does not, source 7 passes and 8 does
    // not. Source 9 is accepted only because its target is -1, and sources 1 and 2 are each tried
    // with an allowed target and with its refused neighbour.
    const Case cases[] = {
        {0, 0, nullptr},      {1, 2, nullptr},  {2, 1, nullptr},
        {7, 11, nullptr},     {3, 27, nullptr}, {9, -1, nullptr},
        {1, 3, "Invalid channel binding (1 to 3) in binary shader data"},
        {2, 0, "Invalid channel binding (2 to 0) in binary shader data"},
        {8, 3, "Invalid channel binding (8 to 3) in binary shader data"},
        {0, 28, "Invalid channel binding (0 to 28) in binary shader data"},
        {-5, 12, "Invalid channel binding (-5 to 12) in binary shader data"},
        {3, -2, "Invalid channel binding (3 to -2) in binary shader data"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.source << " to " << c.target);
        // A valid pair first, then the case's pair, then the rest of an entry.
        EntryBuilder entry;
        // The channel count is 2 and the pair 0 to 0 is read first, so a refusal is also tested
        // after a channel was already accepted.
        entry.Head(4).U(0).U(2).U(0).U(0).U(static_cast<uint32_t>(c.source)).U(static_cast<uint32_t>(c.target));
        entry.U(0).U(0);   // no buffers, no bindings
        // Has to exist before the parse, or the error would not be captured.
        LogCapture log;
        Parsed program(entry.Parse());
        if (c.error == nullptr)
        {
            ASSERT_NE(program.program, nullptr);
            EXPECT_EQ(log.Count(), 0u);
            continue;
        }
        EXPECT_EQ(program.program, nullptr);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Messages()[0].message, c.error);
        EXPECT_EQ(log.Messages()[0].mode, static_cast<uint32_t>(kLogModeError));
    }
}
