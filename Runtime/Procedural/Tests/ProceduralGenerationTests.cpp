#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Kits/Substance/Substance.h"
#include "Kits/Substance/SubstancePackage.h"
#include "Kits/Substance/SubstanceText.h"
#include "Kits/Substance/Tests/BrickGraph.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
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

namespace
{
// Runs of a cached brick material over one cache folder, each with a system of its own.
class ProceduralCache : public ProceduralGeneration
{
public:
    void SetUp() override
    {
        ProceduralGeneration::SetUp();
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystem();
            m_CreatedFileSystem = true;
        }
        char pattern[] = "/tmp/vexra-substance-cache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override
    {
        ProceduralGeneration::TearDown();
        DeleteFileOrDirectory(m_Folder);
        if (m_CreatedFileSystem)
            DestroyFileSystem();
    }
    // One run: a fresh system, a cached material, generated until idle; its albedo and normal.
    std::vector<std::vector<uint8_t>> Run()
    {
        DestroySubstanceSystem();
        SubstanceArchive& archive = Package();
        ProceduralMaterial& material = Material(archive, "Cached");
        material.SetLoadingBehavior(kProceduralLoadingCache);
        material.SetHash(Hash128(0x0000000000FF0001ull, 0x0102030405060708ull));
        material.AwakeFromLoad(kDidLoadFromDisk);
        GetSubstanceSystem()->SetCacheFolder(m_Folder);
        GetSubstanceSystem()->ProcessQueued(nullptr);
        m_EntryFolder = GetSubstanceSystem()->CacheFolderOf(reinterpret_cast<const uint8_t*>(&material.GetHash()));
        return {Pixels(material, 0), Pixels(material, 1)};
    }
    core::string m_Folder;
    core::string m_EntryFolder;
    bool m_CreatedFileSystem = false;
};

TEST_F(ProceduralCache, ASecondRunReadsTheCacheFilesAndComputesNothing)
{
    uint64_t computed = substanceComputeCount();
    const std::vector<std::vector<uint8_t>> first = Run();
    EXPECT_EQ(substanceComputeCount() - computed, 2u);
    EXPECT_TRUE(IsFileCreated(m_EntryFolder + "/10.cache"));
    EXPECT_TRUE(IsFileCreated(m_EntryFolder + "/11.cache"));
    core::string info;
    ASSERT_TRUE(ReadStringFromFile(&info, m_EntryFolder + "/__info"));
    EXPECT_NE(info.find("\n10.cache\n11.cache\n"), core::string::npos);
    computed = substanceComputeCount();
    EXPECT_EQ(Run(), first);
    EXPECT_EQ(substanceComputeCount(), computed) << "every output came from its cache file";
}

TEST_F(ProceduralCache, DamagedCacheFilesAreDeletedAndComputedAnew)
{
    const std::vector<std::vector<uint8_t>> first = Run();
    core::string valid;
    ASSERT_TRUE(ReadStringFromFile(&valid, m_EntryFolder + "/10.cache"));
    struct Case
    {
        const char* what;
        void (*damage)(core::string&);
    };
    const Case cases[] = {
        {"cut short", [](core::string& b) { b.resize(b.size() - 1); }},
        {"a byte more", [](core::string& b) { b.push_back('x'); }},
        {"magic", [](core::string& b) { b[0] = 0; }},
        {"size not its levels", [](core::string& b) { b[16] = static_cast<char>(b[16] + 4); }},
        {"unknown format", [](core::string& b) { b[8] = 3; }},
        {"data", [](core::string& b) { std::memset(&b[20], 0xFF, b.size() - 20); }},
        {"header only", [](core::string& b) { b.resize(12); }},
    };
    for (const Case& c : cases)
    {
        core::string damaged = valid;
        c.damage(damaged);
        ASSERT_TRUE(WriteBytesToFile(damaged.data(), damaged.size(), m_EntryFolder + "/10.cache"));
        const uint64_t computed = substanceComputeCount();
        EXPECT_EQ(Run(), first) << c.what;
        EXPECT_EQ(substanceComputeCount() - computed, 1u) << c.what << ": only the damaged output";
        core::string rewritten;
        ASSERT_TRUE(ReadStringFromFile(&rewritten, m_EntryFolder + "/10.cache"));
        EXPECT_EQ(rewritten, valid) << c.what;
    }
    // "__info" names only the system's own files: others are dropped and left alone.
    const core::string foreign = m_Folder + "/notes.cache";
    ASSERT_TRUE(WriteBytesToFile("x", 1, foreign));
    const core::string info = "0\n../notes.cache\n10.cache\nnotes.txt\n11.cache\n";
    ASSERT_TRUE(WriteBytesToFile(info.data(), info.size(), m_EntryFolder + "/__info"));
    const uint64_t computed = substanceComputeCount();
    EXPECT_EQ(Run(), first);
    EXPECT_EQ(substanceComputeCount(), computed);
    EXPECT_TRUE(IsFileCreated(foreign));
    core::string kept;
    ASSERT_TRUE(ReadStringFromFile(&kept, m_EntryFolder + "/__info"));
    EXPECT_EQ(kept.find("notes"), core::string::npos);
}
}  // namespace

namespace
{
TEST_F(ProceduralCache, ACacheFileThatCannotBeWrittenIsDeletedAndLeftOutOfTheList)
{
    // The first run's folder, with a directory where "10.cache" would be written.
    Run();
    ASSERT_TRUE(DeleteFileOrDirectory(m_EntryFolder + "/10.cache"));
    ASSERT_TRUE(DeleteFileOrDirectory(m_EntryFolder + "/__info"));
    ASSERT_TRUE(CreateDirectory(m_EntryFolder + "/10.cache"));
    ASSERT_TRUE(WriteBytesToFile("x", 1, m_EntryFolder + "/10.cache/inside"));
    LogCapture log;
    const uint64_t computed = substanceComputeCount();
    Run();
    EXPECT_EQ(substanceComputeCount() - computed, 2u);
    EXPECT_TRUE(log.Contains("Error while writing compressed cache data"));
    EXPECT_FALSE(FileOrDirectoryExists(m_EntryFolder + "/10.cache"));
    core::string info;
    ASSERT_TRUE(ReadStringFromFile(&info, m_EntryFolder + "/__info"));
    EXPECT_EQ(info.find("10.cache"), core::string::npos);
    EXPECT_NE(info.find("11.cache"), core::string::npos);
}

TEST_F(ProceduralGeneration, OnlyBrokenOrBakeAndDiscardRequestsMakeNoLink)
{
    SubstanceArchive& archive = Package();
    ProceduralMaterial& baked = Material(archive, "Baked");
    baked.SetLoadingBehavior(kProceduralLoadingBakeAndDiscard);
    ProceduralMaterial& broken = Material(archive, "Broken");
    broken.SetFlags(broken.GetFlags() | kProceduralFlagBroken);
    SubstanceSystem& system = CreateSubstanceSystem();
    for (ProceduralMaterial* material : {&baked, &broken})
    {
        auto* request = VEXRA_NEW(SubstanceRequest, MemLabel::Substance)();
        request->materialInstanceID = material->GetInstanceID();
        request->flags = material->GetFlags();
        request->loadingBehavior = material->GetLoadingBehavior();
        request->package = archive.GetSharedPackageData();
        system.QueueForPacking(request);
    }
    const uint64_t computed = substanceComputeCount();
    system.Update(false);
    system.ProcessQueued(nullptr);
    EXPECT_FALSE(baked.HasEngineHandle());
    EXPECT_FALSE(broken.HasEngineHandle());
    EXPECT_EQ(substanceComputeCount(), computed);
}
}  // namespace
