/*
 * Drives procedural materials from a package archive through linking, generation, caching and
 * reloading, and checks the resulting flags, texture states and pixels. A test builds its
 * materials, wakes them with AwakeFromLoad, which queues them and makes the substance system if
 * there is none, and then calls ProcessQueued before it looks at results. The difference in
 * substanceComputeCount around a step tells how many outputs were really computed and how many
 * came from elsewhere. The cache tests repeat such a run with a new system over one folder, so
 * what carries over does so through files. The last one puts a recording host in place of the
 * system's own cache handling.
 */
#include <gtest/gtest.h>

#include <algorithm>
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
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{

// Fixture with the brick graph as an archive and as a ready material. Tests reach textures and
// inputs by position: texture 0 is the albedo and 1 the normal map; input 0 is the colour, 1 the
// pattern and 2 the output size.
class ProceduralGeneration : public ProceduralObjectModel
{
public:
    // Parses and packs the graph anew, so two calls give two separate archives. Materials that are
    // to share a prototype must be given the same one.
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
            // Both halves of the uid start out equal. Linking may renumber an output, and the high
            // half still tells which output of the package it was.
            texture.GetOutput().substanceTextureUID = (uid << 32) | uid;
            material.GetTextures().push_back(&texture);
        }
        // Each pair is the input's identifier in the graph and its internal type.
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
        // The size is given as powers of two: 5 means 32 texels a side, which is what Pixels
        // counts on.
        material.GetInputs()[2].value.scalar[0] = material.GetInputs()[2].value.scalar[1] = 5;
        return material;
    }
    // Needs a readable material whose outputs are 32 x 32, since the buffer size is fixed.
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
    // The counter isn't reset between tests, so a test takes its value first and compares
    // differences.
    const uint64_t computed = substanceComputeCount();
    first.AwakeFromLoad(kDidLoadFromDisk);
    second.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(GetSubstanceSystem(), nullptr);
    GetSubstanceSystem()->ProcessQueued(nullptr);
    // Two materials with two outputs each.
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
    // Output 10 keeps its number in the high half although the whole uid differs from the first
    // material's.
    EXPECT_EQ(second.GetTextures()[0]->GetOutput().substanceTextureUID >> 32, 10u);
    EXPECT_EQ(Pixels(first, 0), Pixels(second, 0));
    const std::vector<uint8_t> normal = Pixels(first, 1);
    // Blue of texel (4, 4): (4 * 32 + 4) * 4 is 528, and blue is byte 530. A full blue is a normal
    // that points straight out.
    EXPECT_EQ(normal[(4 * 32 + 4) * 4 + 2], 255) << "a flat brick face";

    // A new colour for the second material regenerates it alone.
    const float blue[4] = {0.1f, 0.2f, 0.9f, 1.0f};
    second.SetInputValue("color", blue);
    second.RebuildTextures();
    GetSubstanceSystem()->ProcessQueued(nullptr);
    const std::vector<uint8_t> firstAlbedo = Pixels(first, 0), secondAlbedo = Pixels(second, 0);
    // The same brick texel as above. The default colour has more red (0.7) than blue (0.2), the
    // new one more blue (0.9) than red (0.1), so comparing the two channels shows which colour was
    // used.
    const size_t brick = (4 * 32 + 4) * 4;
    EXPECT_GT(firstAlbedo[brick], firstAlbedo[brick + 2]);
    EXPECT_LT(secondAlbedo[brick], secondAlbedo[brick + 2]);
}

// Covers two ways for packing to fail: a sound package with an input it doesn't have, and package
// data the linker won't take. Both must leave the material flagged as broken and a message in the
// log.
TEST_F(ProceduralGeneration, AnInputMissingFromTheLinkedBlockBreaksTheMaterial)
{
    LogCapture log;
    SubstanceArchive& archive = Package();
    ProceduralMaterial& material = Material(archive, "Odd");
    // No input of the brick graph has this identifier, so the pattern input finds no match in the
    // linked block.
    material.GetInputs()[1].internalIdentifier = 99;
    const uint64_t computed = substanceComputeCount();
    material.AwakeFromLoad(kDidLoadFromDisk);
    GetSubstanceSystem()->ProcessQueued(nullptr);
    EXPECT_TRUE(log.Contains("Failed to pack substances (SubstanceInputDesc)"));
    EXPECT_NE(material.GetFlags() & kProceduralFlagBroken, 0u);
    // The failure comes before generation, so not even the outputs that don't need the input are
    // computed.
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
// The material is put together by hand because this graph has neither the inputs nor the second
// output that Material sets up. The texture isn't readable, so its parameters are checked and not
// its pixels.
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
    // The exponent is cut from 13 to 11 on both axes, giving 2^11 = 2048, and the texture is still
    // generated.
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
        // An existing file system is used as it is. The flag makes TearDown destroy the one made
        // here and no other.
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystem();
            m_CreatedFileSystem = true;
        }
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vexra-substance-cache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override
    {
        // The objects go first, then the folder, and the file system last.
        ProceduralGeneration::TearDown();
        DeleteFileOrDirectory(m_Folder);
        if (m_CreatedFileSystem)
            DestroyFileSystem();
    }
    // One run: a fresh system, a cached material, generated until idle; its albedo and normal.
    std::vector<std::vector<uint8_t>> Run(bool ownFolder = true, uint64_t hashLow = 0x0000000000FF0001ull)
    {
        // Dropping the system forces the next one to find earlier results on disk. The order below
        // matters: AwakeFromLoad creates the new system, and the cache folder must be set on it
        // before ProcessQueued does the work.
        DestroySubstanceSystem();
        SubstanceArchive& archive = Package();
        ProceduralMaterial& material = Material(archive, "Cached");
        material.SetLoadingBehavior(kProceduralLoadingCache);
        // The hash picks the entry folder. Runs with the same hash share their cache files, and
        // another hashLow starts with an empty entry.
        material.SetHash(Hash128(hashLow, 0x0102030405060708ull));
        material.AwakeFromLoad(kDidLoadFromDisk);
        if (ownFolder)
            GetSubstanceSystem()->SetCacheFolder(m_Folder);
        GetSubstanceSystem()->ProcessQueued(nullptr);
        // Kept for the test, which looks into the entry folder after the run.
        m_EntryFolder = GetSubstanceSystem()->CacheFolderOf(reinterpret_cast<const uint8_t*>(&material.GetHash()));
        return {Pixels(material, 0), Pixels(material, 1)};
    }
    // Root of the cache, made for one test and deleted with everything in it.
    core::string m_Folder;
    // Entry folder of the latest Run; each Run replaces it, also when the cache host chose the
    // place.
    core::string m_EntryFolder;
    bool m_CreatedFileSystem = false;
};

TEST_F(ProceduralCache, ASecondRunReadsTheCacheFilesAndComputesNothing)
{
    uint64_t computed = substanceComputeCount();
    const std::vector<std::vector<uint8_t>> first = Run();
    // The first run finds an empty folder and computes both outputs.
    EXPECT_EQ(substanceComputeCount() - computed, 2u);
    EXPECT_TRUE(IsFileCreated(m_EntryFolder + "/10.cache"));
    EXPECT_TRUE(IsFileCreated(m_EntryFolder + "/11.cache"));
    core::string info;
    ASSERT_TRUE(ReadStringFromFile(&info, m_EntryFolder + "/__info"));
    // The list holds one file name a line, and the leading newline in the search shows that
    // something stands before the first name.
    EXPECT_NE(info.find("\n10.cache\n11.cache\n"), core::string::npos);
    computed = substanceComputeCount();
    EXPECT_EQ(Run(), first);
    EXPECT_EQ(substanceComputeCount(), computed) << "every output came from its cache file";
}

// Damages "10.cache" in one way at a time and expects the same three things: correct pixels, one
// output computed, and a file equal to the undamaged one. After that the list file is given names
// that don't belong in it.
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
    // The cases write at fixed offsets of the file: the format at byte 8, a size at byte 16 and
    // data from byte 20. The "data" case keeps the length and the first 20 bytes as they were, so
    // the damage shows up only in what follows them.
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
        // Starts from the valid bytes each time, so that damages don't add up.
        core::string damaged = valid;
        c.damage(damaged);
        ASSERT_TRUE(WriteBytesToFile(damaged.data(), damaged.size(), m_EntryFolder + "/10.cache"));
        const uint64_t computed = substanceComputeCount();
        EXPECT_EQ(Run(), first) << c.what;
        // "11.cache" is untouched and still serves its output.
        EXPECT_EQ(substanceComputeCount() - computed, 1u) << c.what << ": only the damaged output";
        core::string rewritten;
        ASSERT_TRUE(ReadStringFromFile(&rewritten, m_EntryFolder + "/10.cache"));
        // Equal bytes also mean that the same pixels are always written as the same file here,
        // which the comparison relies on.
        EXPECT_EQ(rewritten, valid) << c.what;
    }
    // "__info" names only the system's own files: others are dropped and left alone.
    const core::string foreign = m_Folder + "/notes.cache";
    ASSERT_TRUE(WriteBytesToFile("x", 1, foreign));
    // Two foreign names stand between the real ones, one of them with a path that leads out of the
    // entry folder. The real ones must still be found after them.
    const core::string info = "0\n../notes.cache\n10.cache\nnotes.txt\n11.cache\n";
    ASSERT_TRUE(WriteBytesToFile(info.data(), info.size(), m_EntryFolder + "/__info"));
    const uint64_t computed = substanceComputeCount();
    EXPECT_EQ(Run(), first);
    EXPECT_EQ(substanceComputeCount(), computed);
    EXPECT_TRUE(IsFileCreated(foreign));
    core::string kept;
    ASSERT_TRUE(ReadStringFromFile(&kept, m_EntryFolder + "/__info"));
    // The list is written again without the foreign names even though this run computed nothing.
    EXPECT_EQ(kept.find("notes"), core::string::npos);
}
}  // namespace

namespace
{
// A directory in the place of the cache file makes the write fail. The run must still give its
// outputs, clear the obstacle away and list the file that could be written.
TEST_F(ProceduralCache, ACacheFileThatCannotBeWrittenIsDeletedAndLeftOutOfTheList)
{
    // The first run's folder, with a directory where "10.cache" would be written.
    Run();
    ASSERT_TRUE(DeleteFileOrDirectory(m_EntryFolder + "/10.cache"));
    // With the list gone, the "11.cache" left by the first run isn't used either, which is why two
    // outputs are computed below.
    ASSERT_TRUE(DeleteFileOrDirectory(m_EntryFolder + "/__info"));
    ASSERT_TRUE(CreateDirectory(m_EntryFolder + "/10.cache"));
    // A file inside makes the directory non-empty, so clearing it away has to take its contents
    // along.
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

// Queues requests directly instead of waking the materials, so that the system sees nothing but
// one request to be skipped for its loading behavior and one for its broken flag.
TEST_F(ProceduralGeneration, OnlyBrokenOrBakeAndDiscardRequestsMakeNoLink)
{
    SubstanceArchive& archive = Package();
    ProceduralMaterial& baked = Material(archive, "Baked");
    baked.SetLoadingBehavior(kProceduralLoadingBakeAndDiscard);
    ProceduralMaterial& broken = Material(archive, "Broken");
    broken.SetFlags(broken.GetFlags() | kProceduralFlagBroken);
    // Made explicitly, because no AwakeFromLoad runs here to create it.
    SubstanceSystem& system = CreateSubstanceSystem();
    for (ProceduralMaterial* material : {&baked, &broken})
    {
        // The request carries its own copy of the flags and the loading behavior, so both must be
        // set on the material before this point. The test hands the request over and doesn't free
        // it.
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

namespace
{
// Compares three materials of one archive that differ in the usage mode of their normal texture.
// The plain one gives the reference channels; a texel with green 200 should have about 55 in red,
// green and blue under mode 3, and in green alone under mode 4.
TEST_F(ProceduralGeneration, UsageModesThreeAndFourShuffleTheNormalChannels)
{
    SubstanceArchive& archive = Package();
    ProceduralMaterial& plain = Material(archive, "Plain");
    ProceduralMaterial& alphaX = Material(archive, "AlphaX");
    ProceduralMaterial& inverted = Material(archive, "Inverted");
    alphaX.GetTextures()[1]->SetLightmapFormat(3);
    inverted.GetTextures()[1]->SetLightmapFormat(4);
    for (ProceduralMaterial* material : {&plain, &alphaX, &inverted})
        material->AwakeFromLoad(kDidLoadFromDisk);
    GetSubstanceSystem()->ProcessQueued(nullptr);
    const std::vector<uint8_t> normal = Pixels(plain, 1), three = Pixels(alphaX, 1), four = Pixels(inverted, 1);
    size_t checked = 0;
    for (size_t i = 0; i < normal.size(); i += 4)
    {
        const uint8_t r = normal[i], g = normal[i + 1], b = normal[i + 2];
        EXPECT_EQ(normal[i + 3], r) << "alpha from the output's own red (a grey alpha source)";
        // 3: red, green and blue from the inverted green, alpha from red; 4: green inverted.
        EXPECT_NEAR(three[i], 255 - g, 1);
        EXPECT_EQ(three[i + 1], three[i]);
        EXPECT_EQ(three[i + 2], three[i]);
        EXPECT_EQ(three[i + 3], r);
        EXPECT_EQ(four[i], r);
        EXPECT_NEAR(four[i + 1], 255 - g, 1);
        EXPECT_EQ(four[i + 2], b);
        // At green 128 the inverse is 127, within the tolerance, so such a texel would pass with
        // no inversion at all. At least one texel has to differ for the test to prove anything.
        checked += g != 128 ? 1 : 0;
    }
    EXPECT_GT(checked, 0u) << "the normal map has slopes";
    EXPECT_EQ(Pixels(plain, 0), Pixels(inverted, 0)) << "the albedo keeps its channels";
}

// With the own-linked-data flag, the output size and the seed become constants of the block, so
// their absence from its inputs is expected. The second half repeats the missing seed without the
// flag.
TEST_F(ProceduralGeneration, OutputSizeAndSeedLinkedAsConstantsAreNoMissingInputs)
{
    LogCapture log;
    SubstanceArchive& archive = Package();
    ProceduralMaterial& material = Material(archive, "Constant");
    material.SetFlags(material.GetFlags() | kProceduralFlagOwnLinkedData);
    // Unequal exponents tell the axes apart: 6 gives a width of 64, 4 a height of 16.
    material.GetInputs()[2].value.scalar[0] = 6;
    material.GetInputs()[2].value.scalar[1] = 4;
    SubstanceInput seed;
    seed.name = "$randomseed";
    seed.internalIdentifier = 4;
    seed.internalType = 4;
    material.GetInputs().push_back(seed);
    material.AwakeFromLoad(kDidLoadFromDisk);
    GetSubstanceSystem()->ProcessQueued(nullptr);
    EXPECT_FALSE(log.Contains("Failed to pack substances (SubstanceInputDesc)"));
    EXPECT_EQ(material.GetFlags() & kProceduralFlagBroken, 0u);
    EXPECT_EQ(material.GetTextures()[0]->GetTextureParameters().width, 64) << "the constant's value";
    EXPECT_EQ(material.GetTextures()[0]->GetTextureParameters().height, 16);
    // An index of -1 marks an input with no counterpart in the linked block. The colour on the
    // next line must still have one, as it stays adjustable.
    EXPECT_EQ(material.GetInputs()[2].internalIndex, static_cast<uint32_t>(-1)) << "no input of the block";
    EXPECT_NE(material.GetInputs()[0].internalIndex, static_cast<uint32_t>(-1));

    // Without 0x20 a missing "$randomseed" is an error like any other input.
    LogCapture second;
    ProceduralMaterial& live = Material(archive, "Live");
    SubstanceInput missing = seed;
    // An identifier the graph doesn't have, so the lookup has to fail.
    missing.internalIdentifier = 77;
    live.GetInputs().push_back(missing);
    live.AwakeFromLoad(kDidLoadFromDisk);
    GetSubstanceSystem()->ProcessQueued(nullptr);
    EXPECT_TRUE(second.Contains("Failed to pack substances (SubstanceInputDesc)"));
    EXPECT_NE(live.GetFlags() & kProceduralFlagBroken, 0u);
}

// Follows a clone from sharing its source's textures to having its own. The source's pixels are
// saved before the clone exists, so a write into the shared textures would show in the later
// comparison.
TEST_F(ProceduralGeneration, AClonesTexturesAreItsOwnFromItsFirstRebuild)
{
    SubstanceArchive& archive = Package();
    ProceduralMaterial& source = Material(archive, "Wall");
    source.GetTextures()[0]->SetName("Wall albedo");
    source.GetSavedProperties().m_TexEnvs[ShaderPropertyName::Find("_MainTex")].m_Texture = PPtr<Texture>(source.GetTextures()[0]);
    source.AwakeFromLoad(kDidLoadFromDisk);
    GetSubstanceSystem()->ProcessQueued(nullptr);
    const std::vector<uint8_t> sourceAlbedo = Pixels(source, 0);

    ProceduralMaterial& clone = ProceduralMaterial::Clone(source);
    // The clone and, further down, its textures don't come from Make, so they are added to the
    // fixture's object list by hand.
    m_Objects.push_back(&clone);
    EXPECT_EQ(clone.GetTextures(), source.GetTextures()) << "shared until the first rebuild";
    EXPECT_EQ(clone.GetFlags() & (kProceduralFlagClonedTextures | kProceduralFlagSharedLinkedData),
              kProceduralFlagClonedTextures | kProceduralFlagSharedLinkedData);
    EXPECT_EQ(clone.GetFlags() & kProceduralFlagReadable, kProceduralFlagReadable);
    EXPECT_EQ(clone.GetPrototypeName(), source.GetPrototypeName());

    const float blue[4] = {0.1f, 0.2f, 0.9f, 1.0f};
    clone.SetInputValue("color", blue);
    // This is the step that ends the sharing: it replaces the clone's textures with named copies
    // that point back to the clone, and clears the cloned-textures flag. The pixels follow in
    // ProcessQueued.
    clone.RebuildTextures();
    ASSERT_EQ(clone.GetTextures().size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        ProceduralTexture* own = clone.GetTextures()[i];
        m_Objects.push_back(own);
        EXPECT_NE(own, source.GetTextures()[i].Get());
        EXPECT_EQ(own->GetSubstanceMaterial().GetInstanceID(), clone.GetInstanceID());
    }
    EXPECT_STREQ(clone.GetTextures()[0]->GetName(), "Wall albedo (Clone)");
    EXPECT_EQ(clone.GetFlags() & kProceduralFlagClonedTextures, 0u);
    GetSubstanceSystem()->ProcessQueued(nullptr);
    EXPECT_EQ(clone.GetTextures()[0]->GetUploadState(), 4);
    const std::vector<uint8_t> cloneAlbedo = Pixels(clone, 0);
    const size_t brick = (4 * 32 + 4) * 4;
    EXPECT_LT(cloneAlbedo[brick], cloneAlbedo[brick + 2]) << "the clone's blue";
    EXPECT_GT(sourceAlbedo[brick], sourceAlbedo[brick + 2]);
    EXPECT_EQ(Pixels(source, 0), sourceAlbedo) << "the source keeps its textures and pixels";
    // The colour doesn't enter the normal map, so separately generated textures hold equal pixels.
    EXPECT_EQ(Pixels(clone, 1), Pixels(source, 1));
    // The clone's copy of the property sheet names its own texture once generated.
    const int32_t mainTex = ShaderPropertyName::Find("_MainTex");
    // Checked after ProcessQueued, since the clone's sheet is expected to name the new texture
    // once that has been generated. The source's sheet must not have moved with it.
    EXPECT_EQ(clone.GetSavedProperties().m_TexEnvs.at(mainTex).m_Texture.GetInstanceID(),
              clone.GetTextures()[0].GetInstanceID());
    EXPECT_EQ(source.GetSavedProperties().m_TexEnvs.at(mainTex).m_Texture.GetInstanceID(),
              source.GetTextures()[0].GetInstanceID());
}

// The two arguments ask for the unload and the upload half of a reload. Both halves in one call
// touch what was generated before, while an upload call of its own also generates materials that
// never were.
TEST_F(ProceduralGeneration, ReloadAllUnloadsGeneratedTexturesAndGeneratesThemAgain)
{
    ProceduralMaterial::ReloadAll(true, true);  // no material: nothing, and no system is made
    EXPECT_EQ(GetSubstanceSystem(), nullptr);
    SubstanceArchive& archive = Package();
    ProceduralMaterial& material = Material(archive, "Wall");
    // Never woken, so its textures stay in state 0 and show how each kind of reload treats such a
    // material.
    ProceduralMaterial& waiting = Material(archive, "Waiting");
    material.AwakeFromLoad(kDidLoadFromDisk);
    GetSubstanceSystem()->ProcessQueued(nullptr);
    const std::vector<uint8_t> albedo = Pixels(material, 0);

    // One pass (unload and upload): what was generated is unloaded and generated again; a
    // material with a texture in another state (never generated) is left alone.
    uint64_t computed = substanceComputeCount();
    ProceduralMaterial::ReloadAll(true, true);
    // The two outputs of the first material alone.
    EXPECT_EQ(substanceComputeCount() - computed, 2u);
    EXPECT_EQ(material.GetTextures()[0]->GetUploadState(), 4);
    EXPECT_EQ(Pixels(material, 0), albedo);
    EXPECT_EQ(waiting.GetTextures()[0]->GetUploadState(), 0);
    // The flag is set although nothing was generated for this material, so it doesn't tell that
    // textures were made.
    EXPECT_NE(waiting.GetFlags() & kProceduralFlagReloaded, 0u);

    // Two passes, as after a device loss: unload, then upload everything again.
    ProceduralMaterial::ReloadAll(true, false);
    for (PPtr<ProceduralTexture>& texture : material.GetTextures())
    {
        EXPECT_EQ(texture->GetUploadState(), 0);
        EXPECT_FALSE(texture->HasGeneratedData());
    }
    computed = substanceComputeCount();
    ProceduralMaterial::ReloadAll(false, true);
    // Two outputs for each of the two materials: the waiting one is now generated for the first
    // time.
    EXPECT_EQ(substanceComputeCount() - computed, 4u);
    EXPECT_EQ(Pixels(material, 0), albedo);
    EXPECT_EQ(waiting.GetTextures()[1]->GetUploadState(), 4);
}
}  // namespace

namespace
{
// Sends a 2 x 2 picture through a graph that passes it on to a 4 x 4 output, so each source texel
// covers a 2 x 2 square. Four different colours make a flip on either axis visible.
TEST_F(ProceduralGeneration, AnImageInputTakesItsTexturesPixelsTopRowFirst)
{
    substance::Package package;
    std::string error;
    ASSERT_TRUE(substance::ParseGraphText("graph decal\ninput 1 picture image\ninput 3 $outputsize int2 default=2,2\n"
                                          "node picture image bind=picture\noutput 10 decal picture\n",
                                          package, error))
        << error;
    SubstanceArchive& archive = Make<SubstanceArchive>();
    archive.SetPackageData(substance::WritePackage(package));
    ProceduralMaterial& material = Make<ProceduralMaterial>();
    material.SetName("Decal");
    material.SetSubstancePackage(&archive);
    material.SetGenerateMipmaps(false);
    material.SetFlags(kProceduralFlagReadable);
    ProceduralTexture& output = Make<ProceduralTexture>();
    output.GetOutput().format = 1;
    output.GetOutput().substanceTextureUID = (10ull << 32) | 10u;
    material.GetTextures().push_back(&output);
    SubstanceInput picture;
    picture.name = "picture";
    picture.type = kSubstanceInputTypeTexture;
    picture.internalType = 5;
    picture.internalIdentifier = 1;
    SubstanceInput size;
    size.name = "$outputsize";
    size.internalType = 8;
    size.internalIdentifier = 3;
    size.value.scalar[0] = size.value.scalar[1] = 2;
    // Replaces the whole input list, picture first. The size exponent of 2 gives the 4 texels a
    // side that the buffers below assume.
    material.GetInputs() = {picture, size};

    // A 2 x 2 texture, bottom row first: red, green below blue, white.
    Texture2D& texture = Make<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0));
    const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    ASSERT_TRUE(texture.SetPixels32(0, colors, 4));
    material.AwakeFromLoad(kDidLoadFromDisk);
    GetSubstanceSystem()->ProcessQueued(nullptr);
    std::vector<uint8_t> pixels(4 * 4 * 4);
    ASSERT_TRUE(output.GetPixels32(pixels.data()));
    EXPECT_EQ(pixels, std::vector<uint8_t>(64, 0)) << "no texture: transparent black";

    material.SetInputTexture("picture", &texture);
    // The changed flag is set by SetInputTexture itself, before any rebuild.
    EXPECT_NE(material.FindInput("picture")->flags & kSubstanceInputChanged, 0u);
    material.RebuildTextures();
    GetSubstanceSystem()->ProcessQueued(nullptr);
    ASSERT_TRUE(output.GetPixels32(pixels.data()));
    // Reads the red, green and blue of one texel and leaves alpha out. It captures the buffer by
    // reference, so it shows the latest read: (3, 1) starts at byte (1 * 4 + 3) * 4 = 28.
    auto texel = [&](int x, int y) {
        return std::vector<uint8_t>(pixels.begin() + (y * 4 + x) * 4, pixels.begin() + (y * 4 + x) * 4 + 3);
    };
    // The kit's top rows hold the texture's top row (blue, white).
    EXPECT_EQ(texel(0, 0), (std::vector<uint8_t>{0, 0, 255}));
    EXPECT_EQ(texel(3, 1), (std::vector<uint8_t>{255, 255, 255}));
    // Red is the first source colour, in the bottom row, and comes out in the last rows of the
    // output.
    EXPECT_EQ(texel(1, 3), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(texel(2, 2), (std::vector<uint8_t>{0, 255, 0}));

    // A texture that is not readable gives no pixels: the image input is cleared.
    texture.SetIsReadable(false);
    // Going through null makes setting the same texture again a real change of the input's value.
    material.SetInputTexture("picture", nullptr);
    material.SetInputTexture("picture", &texture);
    material.RebuildTextures();
    GetSubstanceSystem()->ProcessQueued(nullptr);
    ASSERT_TRUE(output.GetPixels32(pixels.data()));
    // The same result as with no texture at all, and nothing of the colours generated before
    // remains.
    EXPECT_EQ(pixels, std::vector<uint8_t>(64, 0));
}
}  // namespace

namespace
{
// A cache host standing for the caching manager: its own info format, room on request, and a
// record of what it was asked.
struct RecordingCacheHost
{
    // Returned as the cache root whenever the system asks.
    core::string folder;
    // The answer to each request for room; a test turns it off to refuse writes.
    bool room = true;
    std::vector<uint64_t> roomAsked;
    // Folder and held state in the order of the calls, true for taken and false for let go.
    std::vector<std::pair<core::string, bool>> holds;
    // The callbacks capture nothing and get the recorder through the user pointer, so it must stay
    // where it is for as long as the host is set.
    SubstanceCacheHost Host()
    {
        return {[](void* user) { return static_cast<RecordingCacheHost*>(user)->folder; },
                [](const core::string& at, std::vector<core::string>& names, void*) {
                    core::string text;
                    // A missing file or one without the "host" line counts as no list. This keeps
                    // the host's format apart from the system's own.
                    if (!ReadStringFromFile(&text, at + "/__info") || text.find("host\n") != 0)
                        return false;
                    // Names start after the 5 bytes of "host" and its newline. Each must end in a
                    // newline, as the writer below sees to: for "10.cache" alone, start is 5, end
                    // is 13 and the next start is 14, the size of the text.
                    for (size_t start = 5; start < text.size();)
                    {
                        const size_t end = text.find('\n', start);
                        names.push_back(text.substr(start, end - start));
                        start = end + 1;
                    }
                    return true;
                },
                [](const core::string& at, const std::vector<core::string>& names, void*) {
                    core::string text = "host\n";
                    for (const core::string& name : names)
                        text += name + "\n";
                    WriteBytesToFile(text.data(), text.size(), at + "/__info");
                },
                [](uint64_t bytes, void* user) {
                    auto* self = static_cast<RecordingCacheHost*>(user);
                    // Recorded before the answer, so refused requests are counted too.
                    self->roomAsked.push_back(bytes);
                    return self->room;
                },
                [](const core::string& at, bool held, void* user) {
                    static_cast<RecordingCacheHost*>(user)->holds.emplace_back(at, held);
                },
                this};
    }
};

TEST_F(ProceduralCache, TheCacheHostGivesTheFolderInfoFilesRoomAndUse)
{
    RecordingCacheHost recorder;
    // Lies under m_Folder, so TearDown removes it as well.
    recorder.folder = m_Folder + "/hosted";
    const SubstanceCacheHost host = recorder.Host();
    SetSubstanceCacheHost(&host);
    uint64_t computed = substanceComputeCount();
    // With false, Run sets no folder on the system, and the cache host's folder is used.
    const std::vector<std::vector<uint8_t>> first = Run(false);
    EXPECT_EQ(substanceComputeCount() - computed, 2u);
    EXPECT_EQ(m_EntryFolder.find(recorder.folder + "/"), 0u) << m_EntryFolder.c_str();
    core::string info;
    ASSERT_TRUE(ReadStringFromFile(&info, m_EntryFolder + "/__info"));
    EXPECT_EQ(info, "host\n10.cache\n11.cache\n");
    ASSERT_EQ(recorder.roomAsked.size(), 2u);
    std::vector<uint64_t> sizes;
    for (const char* name : {"/10.cache", "/11.cache"})
    {
        core::string file;
        ASSERT_TRUE(ReadStringFromFile(&file, m_EntryFolder + name));
        sizes.push_back(file.size());
    }
    // Both lists are sorted so that the comparison doesn't depend on which output is written
    // first.
    std::sort(sizes.begin(), sizes.end());
    std::sort(recorder.roomAsked.begin(), recorder.roomAsked.end());
    EXPECT_EQ(recorder.roomAsked, sizes) << "room for each whole file";
    ASSERT_FALSE(recorder.holds.empty());
    // The first call must take the entry folder and the last must let it go. Calls between them
    // are not judged.
    EXPECT_EQ(recorder.holds.front(), std::make_pair(m_EntryFolder, true));
    EXPECT_EQ(recorder.holds.back(), std::make_pair(m_EntryFolder, false));

    // The host's info file is what the next run reads.
    recorder.holds.clear();
    computed = substanceComputeCount();
    EXPECT_EQ(Run(false), first);
    EXPECT_EQ(substanceComputeCount(), computed);
    // One take and one release, even though nothing is written in this run.
    EXPECT_EQ(recorder.holds.size(), 2u) << "held while read";

    // No room: nothing is kept, the empty folder goes; a folder the system was given wins.
    recorder.room = false;
    LogCapture quiet;
    // A new hash gives an entry folder with no files, so the run has to compute and then ask for
    // room, which is refused.
    Run(false, 0x77);
    EXPECT_FALSE(FileOrDirectoryExists(m_EntryFolder));
    recorder.room = true;
    Run(true);
    EXPECT_EQ(m_EntryFolder.find(m_Folder + "/"), 0u);
    // The host's folder lies inside m_Folder, so the check above would accept it too. This one
    // shows that the folder set on the system was used.
    EXPECT_EQ(m_EntryFolder.find(recorder.folder), core::string::npos);
    // The host refers to the local recorder and is unset before that goes out of scope.
    SetSubstanceCacheHost(nullptr);
}
}  // namespace
