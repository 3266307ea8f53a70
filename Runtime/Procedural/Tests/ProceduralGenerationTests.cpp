#include <gtest/gtest.h>

#include <vector>

#include "Kits/Substance/Substance.h"
#include "Kits/Substance/SubstancePackage.h"
#include "Kits/Substance/SubstanceText.h"
#include "Kits/Substance/Tests/BrickGraph.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Procedural/Tests/ProceduralTestSupport.h"

namespace
{

class ProceduralGeneration : public ProceduralObjectModel
{
public:
    SubstanceArchive& Package()
    {
        substance::Package package;
        std::string error;
        EXPECT_TRUE(substance::ParseGraphText(BrickGraphText(5), package, error)) << error;
        SubstanceArchive& archive = Make<SubstanceArchive>();
        archive.SetPackageData(substance::WritePackage(package));
        return archive;
    }
    // A readable material of the brick graph with its albedo and normal textures (RAW outputs).
    ProceduralMaterial& Material(SubstanceArchive& archive, const char* name)
    {
        ProceduralMaterial& material = Make<ProceduralMaterial>();
        material.SetName(name);
        material.SetSubstancePackage(&archive);
        material.SetGenerateMipmaps(false);
        material.SetFlags(kProceduralFlagReadable);
        for (const uint64_t uid : {10ull, 11ull})
        {
            ProceduralTexture& texture = Make<ProceduralTexture>();
            texture.GetOutput().format = 1;
            texture.GetOutput().substanceTextureUID = (uid << 32) | uid;
            material.GetTextures().push_back(&texture);
        }
        const std::pair<const char*, std::pair<uint32_t, int32_t>> inputs[] = {
            {"color", {1, 3}}, {"pattern", {2, 4}}, {"$outputsize", {3, 8}}};
        for (const auto& [inputName, ids] : inputs)
        {
            SubstanceInput input;
            input.name = inputName;
            input.internalIdentifier = ids.first;
            input.internalType = ids.second;
            material.GetInputs().push_back(input);
        }
        material.GetInputs()[0].value.scalar[0] = 0.7f;
        material.GetInputs()[0].value.scalar[1] = 0.3f;
        material.GetInputs()[0].value.scalar[2] = 0.2f;
        material.GetInputs()[0].value.scalar[3] = 1.0f;
        material.GetInputs()[2].value.scalar[0] = material.GetInputs()[2].value.scalar[1] = 5;
        return material;
    }
    static std::vector<uint8_t> Pixels(ProceduralMaterial& material, size_t output)
    {
        std::vector<uint8_t> pixels(32 * 32 * 4);
        EXPECT_TRUE(material.GetTextures()[output]->GetPixels32(pixels.data()));
        return pixels;
    }
};

TEST_F(ProceduralGeneration, MaterialsOfOnePrototypeLinkTogetherAndGenerateThroughTheKit)
{
    SubstanceArchive& archive = Package();
    ProceduralMaterial& first = Material(archive, "First");
    ProceduralMaterial& second = Material(archive, "Second");
    const uint64_t computed = substanceComputeCount();
    first.AwakeFromLoad(kDidLoadFromDisk);
    second.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(GetSubstanceSystem(), nullptr);
    GetSubstanceSystem()->ProcessQueued(nullptr);
    EXPECT_EQ(substanceComputeCount() - computed, 4u);
    for (ProceduralMaterial* material : {&first, &second})
    {
        EXPECT_EQ(material->GetFlags() & kProceduralFlagBroken, 0u) << material->GetName();
        for (PPtr<ProceduralTexture>& texture : material->GetTextures())
        {
            EXPECT_EQ(texture->GetUploadState(), 4);
            EXPECT_EQ(texture->GetTextureParameters(), (TextureParameters{32, 32, 1, kTexFormatRGBA32}));
        }
        EXPECT_EQ(material->GetPendingGenerationCount(), 0);
    }
    // The second copy of the package was renumbered: its outputs follow their new uids.
    EXPECT_NE(first.GetTextures()[0]->GetOutput().substanceTextureUID, second.GetTextures()[0]->GetOutput().substanceTextureUID);
    EXPECT_EQ(second.GetTextures()[0]->GetOutput().substanceTextureUID >> 32, 10u);
    EXPECT_EQ(Pixels(first, 0), Pixels(second, 0));
    const std::vector<uint8_t> normal = Pixels(first, 1);
    EXPECT_EQ(normal[(4 * 32 + 4) * 4 + 2], 255) << "a flat brick face";

    // A new colour for the second material regenerates it alone.
    const float blue[4] = {0.1f, 0.2f, 0.9f, 1.0f};
    second.SetInputValue("color", blue);
    second.RebuildTextures();
    GetSubstanceSystem()->ProcessQueued(nullptr);
    const std::vector<uint8_t> firstAlbedo = Pixels(first, 0), secondAlbedo = Pixels(second, 0);
    const size_t brick = (4 * 32 + 4) * 4;
    EXPECT_GT(firstAlbedo[brick], firstAlbedo[brick + 2]);
    EXPECT_LT(secondAlbedo[brick], secondAlbedo[brick + 2]);
}

TEST_F(ProceduralGeneration, AnInputMissingFromTheLinkedBlockBreaksTheMaterial)
{
    LogCapture log;
    SubstanceArchive& archive = Package();
    ProceduralMaterial& material = Material(archive, "Odd");
    material.GetInputs()[1].internalIdentifier = 99;
    const uint64_t computed = substanceComputeCount();
    material.AwakeFromLoad(kDidLoadFromDisk);
    GetSubstanceSystem()->ProcessQueued(nullptr);
    EXPECT_TRUE(log.Contains("Failed to pack substances (SubstanceInputDesc)"));
    EXPECT_NE(material.GetFlags() & kProceduralFlagBroken, 0u);
    EXPECT_EQ(substanceComputeCount(), computed);

    // A damaged package is refused by the linker.
    LogCapture damaged;
    SubstanceArchive& broken = Make<SubstanceArchive>();
    broken.SetPackageData({'V', 'X', 'S', 'B', 1, 0, 0, 0, 9});
    ProceduralMaterial& other = Material(broken, "Damaged");
    other.AwakeFromLoad(kDidLoadFromDisk);
    GetSubstanceSystem()->ProcessQueued(nullptr);
    EXPECT_TRUE(damaged.Contains("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)"));
    EXPECT_NE(other.GetFlags() & kProceduralFlagBroken, 0u);
}
}  // namespace

namespace
{
TEST_F(ProceduralGeneration, AnOutputSizeAboveTheBoundIsClampedWithAWarning)
{
    LogCapture log;
    substance::Package package;
    std::string error;
    ASSERT_TRUE(substance::ParseGraphText("graph flat\ninput 3 $outputsize int2 default=4,4\nnode c uniform p=1,0,0,1\n"
                                          "output 10 color c\n",
                                          package, error))
        << error;
    SubstanceArchive& archive = Make<SubstanceArchive>();
    archive.SetPackageData(substance::WritePackage(package));
    ProceduralMaterial& material = Make<ProceduralMaterial>();
    material.SetSubstancePackage(&archive);
    material.SetGenerateMipmaps(false);
    ProceduralTexture& texture = Make<ProceduralTexture>();
    texture.GetOutput().format = 1;
    texture.GetOutput().substanceTextureUID = (10ull << 32) | 10;
    material.GetTextures().push_back(&texture);
    SubstanceInput size;
    size.name = "$outputsize";
    size.internalIdentifier = 3;
    size.internalType = 8;
    size.value.scalar[0] = size.value.scalar[1] = 13;  // 8192 texels a side
    material.GetInputs().push_back(size);
    material.AwakeFromLoad(kDidLoadFromDisk);
    GetSubstanceSystem()->ProcessQueued(nullptr);
    EXPECT_TRUE(log.Contains("Substance output size 2^13 is above 2^11 and is clamped"));
    EXPECT_EQ(texture.GetTextureParameters(), (TextureParameters{2048, 2048, 1, kTexFormatRGBA32}));
}
}  // namespace
