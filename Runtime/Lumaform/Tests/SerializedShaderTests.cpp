/*
 * Checks how the parsed form of a shader is stored and restored. Most tests build a record in
 * memory, turn it into bytes with WriteRecord, read those into another record with ReadRecord, and
 * compare fields or a second write. The layout tests look at type tree nodes or at raw byte
 * offsets instead, and the refusal tests alter stored bytes before reading them. Names in a pass
 * are stored as indices into the pass's own table, so several tests depend on that table being
 * rebuilt before a write and resolved after a read. The last test covers channel bindings and the
 * ordered error list, without the fixture.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Lumaform/SerializedShader.h"
#include "Runtime/Lumaform/ShaderErrorList.h"
#include "Runtime/Lumaform/Tests/LumaformTestSupport.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Adds nothing to the shared fixture; the separate type gives these tests a suite name of their
// own in gtest.
class SerializedShaderTest : public LumaformTest
{
};

// Indexes without checks, so the shader must have a subshader with a pass, and its vertex stage
// more than index programs. The result refers into the shader and is valid only as long as those
// vectors are unchanged.
const SerializedSubProgram& FirstVertexProgram(const SerializedShader& shader, size_t index = 0)
{
    return shader.m_SubShaders[0].m_Passes[0].m_Programs[kSerializedStageVertex].m_SubPrograms[index];
}

// Copies the four bytes because the offset need not be aligned for a uint32_t. The value is taken
// in the host's byte order, and the caller must make sure that at + 4 does not pass the end.
uint32_t ReadU32(const Bytes& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}
}  // namespace

TEST_F(SerializedShaderTest, WriteReadWriteIsByteIdenticalInBothByteOrders)
{
    SerializedShader original = MakeSampleParsedForm();
    const Bytes first = WriteRecord(original);

    // The read goes into a fresh record, so a field that the reader skipped would keep its default
    // and show up as a difference in the second write.
    SerializedShader native;
    ASSERT_TRUE(ReadRecord(first, native));
    EXPECT_EQ(WriteRecord(native), first);

    // Swapping needs the width of each field, which raw bytes do not tell; the tree built from the
    // same record supplies it. The swap works in place, so it is done on a copy and the native
    // bytes stay available for comparison.
    TypeTree tree;
    BuildRecordTree(original, tree);
    Bytes big = first;
    ASSERT_TRUE(SwapObjectDataByTypeTree(big.data(), big.size(), tree));
    // Proves that the swap changed something; otherwise the read below would not start from the
    // other byte order.
    ASSERT_NE(big, first);
    SerializedShader swapped;
    ASSERT_TRUE(ReadRecord(big, swapped, true));
    // Writing uses native order whatever order the record was read from, so the result must match
    // the first bytes and not the swapped ones.
    EXPECT_EQ(WriteRecord(swapped), first);

    // What the read restored: names from the pass's table, keyword sets, tags, state values.
    const SerializedPass& pass = swapped.m_SubShaders[0].m_Passes[0];
    EXPECT_EQ(swapped.m_Name, "Sample/Everything");
    EXPECT_EQ(swapped.m_FallbackName, "Diffuse");
    EXPECT_EQ(swapped.m_PropInfo.m_Props[1].m_DefTexture.m_DefaultName, "white");
    EXPECT_EQ(swapped.m_PropInfo.m_Props[0].m_Attributes.at(0), "HDR");
    EXPECT_EQ(swapped.m_SubShaders[0].m_LOD, 200);
    EXPECT_EQ(pass.m_State.culling.name.GetName(), std::string("_Cull"));
    EXPECT_FALSE(pass.m_State.zTest.name.IsValid());
    EXPECT_EQ(pass.m_State.rtBlend[0].destBlend.val, 10.0f);
    EXPECT_TRUE(pass.m_State.lighting);
    EXPECT_EQ(pass.m_Tags.tags.at(GetShaderTagID("Queue").id), GetShaderTagID("Geometry").id);
    // The sample's first vertex variant has no keywords and its second has SAMPLE_ON, so checking
    // both shows that keyword sets are restored per variant and not shared across the stage.
    const SerializedSubProgram& withKeyword = FirstVertexProgram(swapped, 1);
    EXPECT_TRUE(withKeyword.m_KeywordSet.IsEnabled(ShaderKeywords::GetIndex("SAMPLE_ON")));
    EXPECT_TRUE(FirstVertexProgram(swapped, 0).m_KeywordSet.IsEmpty());
    EXPECT_EQ(withKeyword.m_VectorParams.at(0).m_Name, "_Color");
    EXPECT_EQ(withKeyword.m_ConstantBuffers.at(0).m_VectorParams.at(0).m_Name, "_MainTex_ST");
    EXPECT_EQ(withKeyword.m_UAVParams.at(0).m_OriginalIndex, 5);
    EXPECT_EQ(withKeyword.m_ShaderHardwareTier, 1);
    EXPECT_EQ(swapped.m_SubShaders[0].m_Passes[2].m_UseName, "Standard/FORWARD");
}

// Stored data is matched to fields by these names and types, so renaming a member's stored name or
// type string changes the format. The table spells out the paths to make such a change fail here.
TEST_F(SerializedShaderTest, TypeTreeCarriesTheStoredNamesTypesAndVersions)
{
    SerializedShader shader = MakeSampleParsedForm();
    TypeTree tree;
    BuildRecordTree(shader, tree);
    struct Case
    {
        const char* path;
        const char* type;
    };
    // In a path, "Array.data" steps from a vector node to the node of its element. A path that
    // ends at the vector itself, such as m_PropInfo.m_Props, gives the container's type.
    const Case cases[] = {
        {"m_PropInfo", "SerializedProperties"},
        {"m_PropInfo.m_Props", "vector"},
        {"m_SubShaders.Array.data.m_Passes.Array.data.m_State", "SerializedShaderState"},
        {"m_SubShaders.Array.data.m_Passes.Array.data.m_State.rtBlend7", "SerializedShaderRTBlendState"},
        {"m_SubShaders.Array.data.m_Passes.Array.data.m_State.fogColor", "SerializedShaderVectorValue"},
        {"m_SubShaders.Array.data.m_Passes.Array.data.m_NameIndices", "map"},
        {"m_SubShaders.Array.data.m_Passes.Array.data.progDomain", "SerializedProgram"},
        {"m_SubShaders.Array.data.m_Passes.Array.data.m_Tags", "SerializedTagMap"},
        {"m_SubShaders.Array.data.m_Passes.Array.data.m_Tags.tags", "map"},
        {"m_SubShaders.Array.data.m_Passes.Array.data.progVertex.m_SubPrograms.Array.data", "SerializedSubProgram"},
        {"m_SubShaders.Array.data.m_Passes.Array.data.progVertex.m_SubPrograms.Array.data.m_GpuProgramType", "SInt8"},
        {"m_SubShaders.Array.data.m_Passes.Array.data.progVertex.m_SubPrograms.Array.data.m_Channels",
         "ParserBindChannels"},
        {"m_Dependencies.Array.data", "SerializedShaderDependency"},
        {"m_DisableNoSubshadersMessage", "bool"},
    };
    for (const Case& c : cases)
    {
        const TypeTreeIterator node = tree.Root().FindChild(c.path);
        // Must stop the test on a missing node, because the next line asks that node for its type.
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(node.Type(), c.type) << c.path;
    }
    const char* kSubProgram = "m_SubShaders.Array.data.m_Passes.Array.data.progVertex.m_SubPrograms.Array.data";
    // Both records carry version 2, which is how a reader can tell them from data stored in an
    // earlier layout.
    EXPECT_EQ(tree.Root().FindChild(kSubProgram).GetNode().m_Version, 2);
    EXPECT_EQ(tree.Root().FindChild("m_SubShaders.Array.data.m_Passes.Array.data.m_State").GetNode().m_Version, 2);
    // The elements are two bytes wide, so a list with an odd number of them ends off a word
    // boundary. The padding test below relies on this.
    const TypeTreeIterator keywords = tree.Root().FindChild(
        "m_SubShaders.Array.data.m_Passes.Array.data.progVertex.m_SubPrograms.Array.data.m_KeywordIndices.Array.data");
    ASSERT_FALSE(keywords.IsNull());
    EXPECT_STREQ(keywords.Type(), "UInt16");
}

TEST_F(SerializedShaderTest, StringsAndOddKeywordListsArePaddedOnlyWhereTheLayoutSays)
{
    // Lengths 0 to 5 cover the empty string, each possible remainder and the step past a full
    // word: length 4 needs no padding, while length 5 is padded to 8.
    for (size_t length = 0; length <= 5; ++length)
    {
        SerializedShaderDependency dependency{core::string(length, 'a'), core::string("b")};
        const Bytes bytes = WriteRecord(dependency);
        const size_t padded = (length + 3) / 4 * 4;
        // The sum is the first count, its padded characters, the second count and "b" padded to a
        // word. For length 5 that is 4 + 8 + 4 + 4 = 20 bytes, with the second count at offset 12.
        ASSERT_EQ(bytes.size(), 4 + padded + 4 + 4) << length;
        EXPECT_EQ(ReadU32(bytes, 4 + padded), 1u) << length;
    }

    // One keyword index (2 bytes): the tier and type bytes follow at once, then the alignment.
    SerializedSubProgram program;
    program.m_KeywordIndices = {7};
    program.m_ShaderHardwareTier = 2;
    // This is -1, written so that the byte expected in the stored form, 0xFF, can be seen.
    program.m_GpuProgramType = 0xFF - 256;
    const Bytes bytes = WriteRecord(program);
    // The keyword count therefore starts at offset 12 and its single index fills 16 and 17. The
    // tier byte is at 18 and the type byte at 19, which ends on a word boundary at 20. Seven more
    // words bring the record to 48 bytes. Padding placed right after the index would move both
    // single bytes.
    const size_t keywords = 4 + 4 + 4;   // blob index, channel count, source map
    EXPECT_EQ(ReadU32(bytes, keywords), 1u);
    EXPECT_EQ(bytes[keywords + 6], 2u);
    EXPECT_EQ(bytes[keywords + 7], 0xFFu);
    EXPECT_EQ(bytes.size(), keywords + 8 + 7 * 4);
    SerializedSubProgram read;
    ASSERT_TRUE(ReadRecord(bytes, read));
    EXPECT_EQ(read.m_GpuProgramType, -1);
}

TEST_F(SerializedShaderTest, StoredValuesReadBackAsTheFormatSays)
{
    // A parameter type of 0xFF is -1 in memory.
    VectorParameter parameter;
    parameter.m_Type = -1;
    VectorParameter readParameter;
    ASSERT_TRUE(ReadRecord(WriteRecord(parameter), readParameter));
    EXPECT_EQ(readParameter.m_Type, -1);

    // A value bound to no property is stored as "<noninit>" and reads back unbound.
    SerializedShaderFloatValue unbound;
    unbound.val = 3.0f;
    const Bytes bytes = WriteRecord(unbound);
    // The float comes first and takes four bytes, so the length of the name is at offset 4 and its
    // nine characters start at offset 8.
    ASSERT_EQ(ReadU32(bytes, 4), 9u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 8), 9), "<noninit>");
    SerializedShaderFloatValue readValue;
    // Binds the target first, so that the check below shows the read clearing a name and not just
    // leaving a new value unbound.
    readValue.name.Init("_Other");
    ASSERT_TRUE(ReadRecord(bytes, readValue));
    EXPECT_FALSE(readValue.name.IsValid());

    // Tag ids the registry does not know are written as "<unknown tag>".
    SerializedTagMap tags;
    // The key is an id without a registered tag, while the value is a known one. After the round
    // trip the key's number is lost and the entry is found under the id of the placeholder text,
    // with its value intact.
    tags.tags[0x7FFFFF00] = GetShaderTagID("Opaque").id;
    SerializedTagMap readTags;
    ASSERT_TRUE(ReadRecord(WriteRecord(tags), readTags));
    EXPECT_EQ(readTags.tags.at(GetShaderTagID("<unknown tag>").id), GetShaderTagID("Opaque").id);

    // Resized elements take the defaults of the format.
    SerializedProperty property;
    EXPECT_EQ(property.m_DefTexture.m_TexDim, 1);
    ShaderBindChannel channel;
    EXPECT_EQ(channel.source, -1);
    EXPECT_EQ(channel.target, -1);
    SerializedShaderRTBlendState blend;
    EXPECT_EQ(blend.srcBlend.val, 1.0f);
    EXPECT_EQ(blend.colMask.val, 15.0f);
    EXPECT_EQ(SerializedSubProgram().m_BlobIndex, kSerializedNoBlobIndex);
}

TEST_F(SerializedShaderTest, PassNamesResolveThroughTheStoredTable)
{
    SerializedShader shader = MakeSampleParsedForm();
    // Works on a single pass, since the name table belongs to the pass and its record can be
    // written and read without the shader around it.
    SerializedPass pass = shader.m_SubShaders[0].m_Passes[0];
    Bytes bytes = WriteRecord(pass);
    SerializedPass read;
    ASSERT_TRUE(ReadRecord(bytes, read));
    // Every parameter name and keyword got one index, first use first.
    ASSERT_EQ(read.m_NameIndices.at("_Color"), 0);
    EXPECT_EQ(read.m_NameIndices.size(), 9u);

    // A name stored twice keeps its first index; an index the table lacks leaves the name as it was.
    read.m_NameIndices.clear();
    read.m_NameIndices.emplace("_Color", 0);
    SerializedPass other;
    // Sets the bit of the vertex stage, the one stage that is given a program below.
    other.m_ProgramMask = 1u << kSerializedStageVertex;
    SerializedSubProgram program;
    program.m_VectorParams.resize(2);
    // Index 0 has an entry in the table filled below and index 9 has none, so one call shows both
    // a resolved name and one left alone.
    program.m_VectorParams[0].m_NameIndex = 0;
    program.m_VectorParams[1].m_NameIndex = 9;
    program.m_VectorParams[1].m_Name = "kept";
    other.m_Programs[kSerializedStageVertex].m_SubPrograms.push_back(program);
    other.m_NameIndices.emplace("first", 0);
    // The table maps names to indices, while the parameters hold indices, so restoring looks it up
    // in the opposite direction.
    Lumaform::RestorePassNames(other);
    EXPECT_EQ(other.m_Programs[kSerializedStageVertex].m_SubPrograms[0].m_VectorParams[0].m_Name, "first");
    EXPECT_EQ(other.m_Programs[kSerializedStageVertex].m_SubPrograms[0].m_VectorParams[1].m_Name, "kept");
}

TEST_F(SerializedShaderTest, UsedPassNamesSplitAtTheLastSlashAndRefuseOverlongShaderNames)
{
    struct Case
    {
        const char* useName;
        bool splits;
        const char* shader;
        const char* pass;
    };
    // The second row has two slashes and must split at the last, because shader names may contain
    // slashes themselves. The last row has a slash but nothing before it, and an empty shader name
    // counts as no split.
    const Case cases[] = {
        {"Standard/FORWARD", true, "Standard", "FORWARD"},
        {"Hidden/Internal-StencilWrite/BASE", true, "Hidden/Internal-StencilWrite", "BASE"},
        {"NoSlash", false, "", ""},
        {"/FORWARD", false, "", ""},
    };
    for (const Case& c : cases)
    {
        core::string shader, pass;
        EXPECT_EQ(Lumaform::SplitUsedPassName(core::string(c.useName), shader, pass), c.splits) << c.useName;
        if (c.splits)
        {
            EXPECT_EQ(shader, c.shader);
            EXPECT_EQ(pass, c.pass);
        }
    }
    // The shader part must fit the runtime's 256-byte buffer with its terminator.
    for (size_t length : {size_t(255), size_t(256), size_t(300)})
    {
        core::string shader, pass;
        const core::string useName = core::string(length, 'S') + "/P";
        EXPECT_EQ(Lumaform::SplitUsedPassName(useName, shader, pass), length < 256) << length;
        if (length < 256)
        {
            EXPECT_EQ(shader.size(), length);
        }
    }
}

// A variant's stored keyword list names at most as many keywords as a keyword set holds. The pass
// below is the writer's, with its first variant's list made 300 entries long, each naming one of the
// 300 names of the pass's table: the list is refused with one error before any of its names is
// registered, that variant is dropped and the pass's other variant stays.
TEST_F(SerializedShaderTest, AStoredKeywordListLongerThanAKeywordSetIsRefusedWithOneError)
{
    SerializedPass pass;
    pass.m_ProgramMask = 1u << kSerializedStageVertex;
    SerializedSubProgram listing, plain;
    for (int32_t i = 0; i < 300; ++i)
        listing.AddVectorParam(core::string(("LISTED_" + std::to_string(i)).c_str()), 16 * i, 0, 0, 4, false);
    // Reuses the name of the first parameter, so it shares that table entry. The table then has
    // the 300 listed names plus PLAIN_ON, which gives the 301 checked below.
    listing.AddKeyword(ShaderKeywords::GetIndex("LISTED_0"));
    plain.AddKeyword(ShaderKeywords::GetIndex("PLAIN_ON"));
    pass.m_Programs[kSerializedStageVertex].m_SubPrograms = {listing, plain};
    // Indices are assigned in the pass's copies of the variants, not in the local ones. That is
    // why the variant to be altered is taken from the pass afterwards.
    Lumaform::RebuildPassNames(pass);
    ASSERT_EQ(pass.m_NameIndices.size(), 301u);
    SerializedSubProgram stored = pass.m_Programs[kSerializedStageVertex].m_SubPrograms[0];
    ASSERT_EQ(stored.m_KeywordIndices, std::vector<uint16_t>{0});

    // The variant's record stands in the pass's bytes as it stands alone (at a word boundary, so
    // its alignment is the same); the long list takes its place.
    const Bytes passBytes = WriteRecord(pass);
    const Bytes variantBytes = WriteRecord(stored);
    // Finds the variant by its bytes, so the test needs no offsets of the fields that precede it
    // in the pass.
    const auto at = std::search(passBytes.begin(), passBytes.end(), variantBytes.begin(), variantBytes.end());
    ASSERT_NE(at, passBytes.end());
    ASSERT_EQ((at - passBytes.begin()) % 4, 0);
    // The keyword part grows from 4 + 2 + 2 = 8 bytes to 4 + 600 + 2 = 606, padded to 608. The
    // growth of 600 is a multiple of four, so the bytes after the variant keep their alignment.
    stored.m_KeywordIndices.clear();
    for (uint16_t i = 0; i < 300; ++i)
        stored.m_KeywordIndices.push_back(i);
    Bytes longList(passBytes.begin(), at);
    const Bytes longVariant = WriteRecord(stored);
    longList.insert(longList.end(), longVariant.begin(), longVariant.end());
    // Continues after the old variant, whose length is that of its original bytes and not of the
    // longer replacement.
    longList.insert(longList.end(), at + variantBytes.size(), passBytes.end());

    // Taken after LISTED_0 and PLAIN_ON were registered above, so any increase during the read
    // would come from the refused list.
    const int32_t keywords = ShaderKeywords::GetCount();
    LogCapture log;
    SerializedPass read;
    // The read as a whole still succeeds: an overlong list costs its variant, and the stream goes
    // on to the next one.
    ASSERT_TRUE(ReadRecord(longList, read));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message,
              "A shader variant stores 300 keywords, more than the 256 of a keyword set; the variant is dropped");
    EXPECT_EQ(log.Messages()[0].mode & kLogModeError, kLogModeError);
    EXPECT_EQ(ShaderKeywords::GetCount(), keywords) << "no name of the list was registered";
    const std::vector<SerializedSubProgram>& variants = read.m_Programs[kSerializedStageVertex].m_SubPrograms;
    ASSERT_EQ(variants.size(), 1u);
    EXPECT_TRUE(variants[0].m_KeywordSet == plain.m_KeywordSet);
    if (ShaderKeywords::GetCount() != keywords)
        ShaderKeywords::Cleanup();   // a full table would change the suite's later keywords
}

TEST_F(SerializedShaderTest, HugeStoredCountsAreRefusedBeforeTheyAllocate)
{
    SerializedShader shader = MakeSampleParsedForm();
    Bytes bytes = WriteRecord(shader);
    // The first count is the property vector's: claim 2^31 - 1 of them.
    const uint32_t huge = 0x7FFFFFFFu;
    // Overwrites the count in place and leaves the length of the data unchanged, so the claim is
    // far beyond what the remaining bytes could hold.
    std::memcpy(bytes.data(), &huge, 4);
    SerializedShader read;
    LogCapture log;
    EXPECT_FALSE(ReadRecord(bytes, read));
    EXPECT_TRUE(read.m_PropInfo.m_Props.empty());
    EXPECT_GE(log.Count(), 1u);
}

TEST(ShaderErrorList, ChannelBindingsAreValidatedIntoOneOrderedRecordEach)
{
    struct Case
    {
        int32_t source, target;
        bool valid;
    };
    // Validity depends on the pair, not on either number alone: target 2 is accepted from source 1
    // but not from 3, and target 3 is refused from both 1 and 8. A target of -1 is accepted here
    // for source 9.
    const Case cases[] = {{0, 0, true},  {3, 12, true}, {9, -1, true}, {1, 2, true},  {2, 1, true},
                          {7, 11, true}, {1, 3, false}, {8, 3, false}, {0, 28, false}, {3, 2, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsValidChannelBinding(c.source, c.target), c.valid) << c.source << " to " << c.target;

    SerializedSubProgram program;
    ShaderErrorList errors;
    program.AddChannel(3, 12, &errors);
    program.AddChannel(1, 3, &errors);
    program.AddChannel(1, 3, &errors);   // the same record is kept once
    ASSERT_EQ(program.m_Channels.m_Channels.size(), 1u);
    // The source map has one bit per bound source, so binding source 3 gives 8. A bit for source 1
    // would mean that the refused binding had been recorded.
    EXPECT_EQ(program.m_Channels.m_SourceMap, 1 << 3);   // the refused pair changed nothing
    ASSERT_EQ(errors.GetErrors().size(), 1u);
    EXPECT_EQ(errors.GetErrors().begin()->message, "Invalid channel binding (1 to 3)");
    EXPECT_EQ(errors.GetErrors().begin()->line, -1);
    // Errors come before warnings, then platform, then message.
    errors.AddError(core::string("b"), 9, false);
    errors.AddError(core::string("a"), 9, false);
    errors.AddError(core::string("c"), 5, false);
    std::vector<std::string> order;
    for (const ShaderError& error : errors.GetErrors())
        order.emplace_back(error.message.c_str());
    EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "b", "Invalid channel binding (1 to 3)"}));
}
