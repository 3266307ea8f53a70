/*
 * Tests the path from a text description to a working procedural material. ReadProceduralSource
 * turns the statements into a ProceduralSource, and MakeProceduralMaterial combines that with an
 * archive built from a package of the brick graph. The result is checked member by member, then
 * awakened and generated to see that the pieces fit together. Both steps report failure through a
 * return value and an error text, and the tables of bad input check that the text names the cause.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kits/Substance/SubstancePackage.h"
#include "Kits/Substance/SubstanceText.h"
#include "Kits/Substance/Tests/BrickGraph.h"
#include "Runtime/Procedural/ProceduralMaterialSource.h"
#include "Runtime/Procedural/Tests/ProceduralTestSupport.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
// The first half reads one text with most kinds of statement, the second a list of texts that must
// each fail with a given message.
TEST(ProceduralSourceText, StatementsAreReadAndMalformedOnesNamed)
{
    ProceduralSource source;
    core::string error;
    // The first line ends in a # remark, which must not become part of the package name.
    ASSERT_TRUE(ReadProceduralSource(core::string("package p.vxsb # the file\ngraph bricks\nbehavior 4\nreadable 1\nmipmaps 0\n"
                                                  "rate 100\ninput color 0.1 0.2 0.3 1\noutput 10 raw _MainTex\noutput 11 compressed\n"),
                                     "a.procedural", source, error))
        << error.c_str();
    EXPECT_EQ(source.package, "p.vxsb");
    EXPECT_EQ(source.graph, "bricks");
    EXPECT_EQ(source.behavior, 4);
    EXPECT_TRUE(source.readable);
    EXPECT_FALSE(source.mipmaps);
    EXPECT_EQ(source.rate, 100);
    ASSERT_EQ(source.inputs.size(), 1u);
    EXPECT_EQ(source.inputs[0].count, 4);
    EXPECT_EQ(source.inputs[0].value[2], 0.3f);
    ASSERT_EQ(source.outputs.size(), 2u);
    // "raw" reads as format 1 and "compressed" as 0. The second output names no shader property,
    // which is allowed.
    EXPECT_EQ(source.outputs[0].format, 1);
    EXPECT_EQ(source.outputs[0].property, "_MainTex");
    EXPECT_EQ(source.outputs[1].format, 0);

    // The expected text is a fragment of the message, and lines count from 1. Behavior 6 is just
    // past the range 0 to 5, and an input takes one to four finite numbers, so five, none and nan
    // are refused. The last two texts have well-formed statements but lack an output or a package,
    // so their message carries no line number.
    const std::pair<const char*, const char*> refused[] = {
        {"package p\noutput 10 raw\nbehavior 6\n", "a.procedural line 3: malformed behavior statement (behavior <0-5>)"},
        {"package p\nreadable 2\noutput 10 raw\n", "line 2: malformed readable statement"},
        {"package p\ninput color 1 2 3 4 5\noutput 10 raw\n", "line 2: malformed input statement"},
        {"package p\ninput color nan\noutput 10 raw\n", "line 2: malformed input statement"},
        {"package p\ninput color\noutput 10 raw\n", "line 2: malformed input statement"},
        {"package p\noutput 10 rgba\n", "line 2: malformed output statement"},
        {"package p\noutput -1 raw\n", "line 2: malformed output statement"},
        {"package p\noutput 10 raw _MainTex extra\n", "line 2: malformed output statement"},
        {"package p q\noutput 10 raw\n", "line 1: malformed package statement"},
        {"package p\ncolour red\n", "line 2: unknown statement 'colour'"},
        {"package p\n", "needs a package statement and at least one output"},
        {"output 10 raw\n", "needs a package statement and at least one output"},
    };
    for (const auto& [text, expected] : refused)
    {
        // Cleared so that the message of the previous text cannot satisfy the search.
        error.clear();
        EXPECT_FALSE(ReadProceduralSource(core::string(text), "a.procedural", source, error)) << text;
        EXPECT_NE(std::string(error.c_str()).find(expected), std::string::npos) << text << " gave: " << error.c_str();
    }
}

// Builds materials from source text and the brick package. Its Make takes a text and hides the
// Make template of the base class inside this fixture.
class ProceduralSourceMaterial : public ProceduralObjectModel
{
public:
    static std::vector<uint8_t> BrickPackage()
    {
        // Goes from graph text through the parsed package to the bytes an archive is made from, so
        // no package file is needed on disk.
        substance::Package package;
        std::string error;
        EXPECT_TRUE(substance::ParseGraphText(BrickGraphText(5), package, error)) << error;
        return substance::WritePackage(package);
    }
    // Takes what MakeProceduralMaterial made into the fixture's objects.
    ProceduralMaterial* Make(const char* text, SubstanceArchive& archive, core::string& error)
    {
        ProceduralSource source;
        EXPECT_TRUE(ReadProceduralSource(core::string(text), "m.procedural", source, error)) << error.c_str();
        ProceduralMaterial* material = nullptr;
        std::vector<ProceduralTexture*> textures;
        // The objects that came back are handed to the fixture before the result is looked at, so
        // a make that failed halfway leaves none behind.
        const bool made = MakeProceduralMaterial(source, archive, "Wall", material, textures, error);
        if (material != nullptr)
            m_Objects.push_back(material);
        m_Objects.insert(m_Objects.end(), textures.begin(), textures.end());
        return made ? material : nullptr;
    }
    SubstanceArchive& Archive()
    {
        core::string error;
        SubstanceArchive* archive = MakeSubstanceArchive(BrickPackage(), "bricks", error);
        EXPECT_NE(archive, nullptr) << error.c_str();
        m_Objects.push_back(archive);
        return *archive;
    }
};

TEST_F(ProceduralSourceMaterial, TheMaterialHasTheGraphsInputsAndATexturePerOutput)
{
    SubstanceArchive& archive = Archive();
    EXPECT_STREQ(archive.GetName(), "bricks");
    core::string error;
    // The values are chosen to need correcting: 2 and -1 lie outside the color range, 7 is no item
    // of the pattern list, and 6.4 and 6.6 must become whole numbers. Output 11 is listed before
    // 10 to show that the textures follow the order of the source.
    ProceduralMaterial* material =
        Make("package bricks.vxsb\nreadable 1\ninput color 2 0.5 -1 1\ninput pattern 7\ninput $outputsize 6.4 6.6\n"
             "output 11 raw _BumpMap\noutput 10 compressed\n",
             archive, error);
    ASSERT_NE(material, nullptr) << error.c_str();
    EXPECT_TRUE(error.empty()) << error.c_str();
    EXPECT_EQ(material->GetPrototypeName(), "bricks");
    EXPECT_EQ(material->GetSubstancePackage().GetInstanceID(), archive.GetInstanceID());
    EXPECT_EQ(material->GetFlags(), kProceduralFlagReadable);
    EXPECT_NE(material->GetHash(), Hash128());
    // The inputs come from the graph, not from the text: three are named there, and "$randomseed"
    // is present with its own value.
    ASSERT_EQ(material->GetInputs().size(), 4u);
    const SubstanceInput& color = *material->FindInput("color");
    EXPECT_EQ(color.internalIdentifier, 1u);
    EXPECT_EQ(color.internalType, 3);
    EXPECT_EQ(color.type, 4);
    EXPECT_NE(color.flags & kSubstanceInputClamp, 0u);
    EXPECT_EQ(color.value.scalar[0], 1.0f) << "clamped to the graph's range";
    EXPECT_EQ(color.value.scalar[1], 0.5f);
    EXPECT_EQ(color.value.scalar[2], 0.0f);
    const SubstanceInput& pattern = *material->FindInput("pattern");
    EXPECT_EQ(pattern.type, kSubstanceInputTypeEnum);
    ASSERT_EQ(pattern.enumValues.size(), 2u);
    EXPECT_EQ(pattern.enumValues[1].text, "stack");
    EXPECT_EQ(pattern.value.scalar[0], 0.0f) << "a value not in the list takes the first item's";
    const SubstanceInput& size = *material->FindInput("$outputsize");
    EXPECT_EQ(size.value.scalar[0], 6.0f) << "integers round";
    EXPECT_EQ(size.value.scalar[1], 7.0f);
    EXPECT_EQ(material->FindInput("$randomseed")->value.scalar[0], 0.0f);

    ASSERT_EQ(material->GetTextures().size(), 2u);
    ProceduralTexture& normal = *material->GetTextures()[0];
    // Both 32-bit halves hold 11. The ull suffix makes the shift a 64-bit one, as an int could not
    // hold the result.
    EXPECT_EQ(normal.GetOutput().substanceTextureUID, (11ull << 32) | 11u);
    EXPECT_EQ(normal.GetOutput().format, 1);
    EXPECT_EQ(normal.GetSubstanceMaterial().GetInstanceID(), material->GetInstanceID());
    EXPECT_STREQ(normal.GetName(), "Wall normal");
    EXPECT_EQ(material->GetTextures()[1]->GetOutput().format, 0);
    const auto& envs = material->GetSavedProperties().m_TexEnvs;
    // Asserted first because at() throws when the key is absent.
    ASSERT_EQ(envs.count(ShaderPropertyName::Find("_BumpMap")), 1u);
    EXPECT_EQ(envs.at(ShaderPropertyName::Find("_BumpMap")).m_Texture.GetInstanceID(), normal.GetInstanceID());

    // The material generates through the kit: its outputs at 2^6 by 2^7.
    material->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(GetSubstanceSystem(), nullptr);
    // No frame step runs in this test, so the queue that the awake filled is worked off here,
    // before the sizes are read.
    GetSubstanceSystem()->ProcessQueued(nullptr);
    EXPECT_EQ(material->GetFlags() & kProceduralFlagBroken, 0u);
    EXPECT_EQ(normal.GetTextureParameters().width, 64);
    EXPECT_EQ(normal.GetTextureParameters().height, 128);
}

TEST_F(ProceduralSourceMaterial, UnknownNamesAndDamagedPackagesAreRefused)
{
    SubstanceArchive& archive = Archive();
    // The last two texts name no graph, yet their messages speak of 'bricks': the package's graph
    // is used when the source leaves it out. The name after "package" plays no part here, since
    // the archive is passed in directly.
    const std::pair<const char*, const char*> cases[] = {
        {"package p\ngraph walls\noutput 10 raw\n", "'Wall': the package has no graph 'walls'"},
        {"package p\ninput colour 1\noutput 10 raw\n", "'Wall': the graph 'bricks' has no input 'colour'"},
        {"package p\noutput 12 raw\n", "'Wall': the graph 'bricks' has no output 12"},
    };
    for (const auto& [text, expected] : cases)
    {
        core::string error;
        EXPECT_EQ(Make(text, archive, error), nullptr) << text;
        EXPECT_NE(std::string(error.c_str()).find(expected), std::string::npos) << text << " gave: " << error.c_str();
    }
    std::vector<uint8_t> bytes = BrickPackage();
    // Nothing at all, a short beginning, and a package that lacks just its last byte, so damage at
    // the very end has to be noticed too.
    for (const size_t size : {size_t(0), size_t(8), bytes.size() - 1})
    {
        core::string error;
        EXPECT_EQ(MakeSubstanceArchive(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)),
                                       "cut", error),
                  nullptr);
        EXPECT_NE(std::string(error.c_str()).find("the package 'cut' is refused: "), std::string::npos) << error.c_str();
    }
}
}  // namespace
