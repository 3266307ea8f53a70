// The procedural scene of Samples/ProceduralBundle written by the bundle writer (its package
// built from bricks.graph by vexra-substance at build time) and loaded by the player's scene
// manager: the player loop's generation stage (slot 79) generates both walls' albedo and normal
// textures on the generator thread, which match the golden images within 1 per channel; a new
// colour given by the test's behaviour stage (the script-update slot) is in the right wall's
// textures two frames later, the left wall's untouched.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/Tests/GoldenImage.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/PlayerDataWriter/Tests/SceneTestSupport.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceSystem.h"

namespace
{
constexpr int32_t kWallSize = 32;

// The test's behaviour: at the frame asked for, the right wall takes a green tint.
int s_Frame = 0;
int s_RecolourAtFrame = -1;
void BehaviourStage()
{
    ++s_Frame;
    if (s_Frame != s_RecolourAtFrame)
        return;
    GameObject* wall = scenetest::FindByName("RightWall");
    Material* material = nullptr;
    if (wall != nullptr)
        material = wall->QueryComponent<MeshRenderer>()->GetMaterial(0);
    ASSERT_TRUE(material != nullptr && material->Is<ProceduralMaterial>());
    const float green[4] = {0.2f, 0.8f, 0.3f, 1.0f};
    static_cast<ProceduralMaterial*>(material)->SetInputValue("color", green);
    static_cast<ProceduralMaterial*>(material)->RebuildTextures();
}
void GenerationStage()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->Update(false);
}

class ProceduralSceneTest : public PlayerClassesTest
{
protected:
    ProceduralSceneTest() { m_Messages = true; }
    void SetUp() override
    {
        PlayerClassesTest::SetUp();
        CreateFileSystem();
        CreateJobQueue(1);
        // No player module: only the time stage and the test's own stages run.
        m_Played.Start(VEXRA_SOURCE_DIR "/Samples/ProceduralBundle", "Procedural", "/tmp/vexra-procedural-scene-XXXXXX");
        for (const char* file : {"wall.procedural", "stack.procedural"})
            Copy(core::string(VEXRA_SOURCE_DIR "/Samples/ProceduralBundle/") + file, file, behavior());
        Copy(core::string(VEXRA_PROCEDURAL_PACKAGE), "bricks.vxsb");
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        PlayerLoopSlots[56] = &BehaviourStage;
        PlayerLoopSlots[79] = &GenerationStage;
        s_Frame = 0;
        s_RecolourAtFrame = -1;
    }
    void TearDown() override
    {
        if (m_Loaded)
            scenetest::UnloadWrittenBundle(m_Bundle);
        DestroySubstanceSystem();
        m_Played.Stop();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        DestroyJobQueue();
        DestroyFileSystem();
        PlayerClassesTest::TearDown();
    }
    // The loading behaviour the materials are written with.
    virtual const char* behavior() const { return "behavior 1"; }
    void Copy(const core::string& from, const char* to, const char* behaviorLine = nullptr)
    {
        core::string bytes;
        ASSERT_TRUE(ReadStringFromFile(&bytes, from)) << from.c_str();
        const size_t at = behaviorLine != nullptr ? bytes.find("behavior 1") : core::string::npos;
        if (at != core::string::npos)
            bytes.replace(at, 10, behaviorLine);
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), m_Played.sources + "/" + to));
    }
    bool Load()
    {
        core::string error;
        m_Loaded = true;
        EXPECT_TRUE(m_Bundle.Create(m_Played.sources, error)) << error.c_str();
        return scenetest::LoadFirstScene(m_Bundle);
    }
    // One frame of the player loop; then the generator is let finish what it was handed, so that
    // what the next frame integrates does not depend on the thread's speed.
    void Frame()
    {
        scenetest::PlayedSample::clock += 1.0 / 60.0;
        PlayerLoop();
        SubstanceSystem* system = GetSubstanceSystem();
        for (int i = 0; system != nullptr && system->IsGeneratorBusy() && i < 5000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    static ProceduralMaterial* WallMaterial(const char* name)
    {
        GameObject* wall = scenetest::FindByName(name);
        Material* material = nullptr;
        if (wall != nullptr)
            material = wall->QueryComponent<MeshRenderer>()->GetMaterial(0);
        return material != nullptr && material->Is<ProceduralMaterial>() ? static_cast<ProceduralMaterial*>(material) : nullptr;
    }
    static bool Generated(ProceduralMaterial& material)
    {
        for (PPtr<ProceduralTexture>& texture : material.GetTextures())
            if (texture.Get() == nullptr || texture->GetUploadState() != 4)
                return false;
        return !material.GetTextures().empty();
    }
    static std::vector<uint8_t> Pixels(ProceduralMaterial& material, size_t output)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(kWallSize) * kWallSize * 4);
        EXPECT_TRUE(material.GetTextures()[output]->GetPixels32(pixels.data())) << material.GetName();
        return pixels;
    }

    scenetest::PlayedSample m_Played;
    SampleBundleFolder m_Bundle;
    SpyGfxDevice m_Device;
    bool m_Loaded = false;
};

TEST_F(ProceduralSceneTest, BothWallsGenerateTheGoldenTexturesAndANewColourArrivesWithinTwoFrames)
{
    ASSERT_TRUE(Load());
    ProceduralMaterial* left = WallMaterial("LeftWall");
    ProceduralMaterial* right = WallMaterial("RightWall");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(GetSubstanceSystem(), nullptr) << "the walls' awake made the generation system";
    for (int frame = 0; frame < 10 && !(Generated(*left) && Generated(*right)); ++frame)
        Frame();
    ASSERT_TRUE(Generated(*left) && Generated(*right));
    EXPECT_EQ(left->GetFlags() & kProceduralFlagBroken, 0u);
    EXPECT_EQ(right->GetFlags() & kProceduralFlagBroken, 0u);
    EXPECT_EQ(left->GetTextures()[0]->GetTextureParameters(), (TextureParameters{kWallSize, kWallSize, 1, kTexFormatRGBA32}));
    // The second copy of the package was renumbered in the linked block.
    EXPECT_NE(left->GetTextures()[0]->GetOutput().substanceTextureUID, right->GetTextures()[0]->GetOutput().substanceTextureUID);
    golden::Expect(Pixels(*left, 0), kWallSize, "ProceduralWallAlbedo.ppm.txt", 1);
    golden::Expect(Pixels(*left, 1), kWallSize, "ProceduralWallNormal.ppm.txt", 1);
    golden::Expect(Pixels(*right, 0), kWallSize, "ProceduralStackAlbedo.ppm.txt", 1);
    golden::Expect(Pixels(*right, 1), kWallSize, "ProceduralStackNormal.ppm.txt", 1);

    const std::vector<uint8_t> leftAlbedo = Pixels(*left, 0), rightAlbedo = Pixels(*right, 0), rightNormal = Pixels(*right, 1);
    s_RecolourAtFrame = s_Frame + 1;
    Frame();
    Frame();
    const std::vector<uint8_t> recoloured = Pixels(*right, 0);
    EXPECT_NE(recoloured, rightAlbedo) << "the new colour is in the texture two frames later";
    const size_t brick = (static_cast<size_t>(4) * kWallSize + 4) * 4;
    EXPECT_GT(recoloured[brick + 1], recoloured[brick]) << "a green brick";
    EXPECT_GT(recoloured[brick + 1], recoloured[brick + 2]);
    EXPECT_EQ(Pixels(*right, 1), rightNormal) << "the colour does not touch the height";
    EXPECT_EQ(Pixels(*left, 0), leftAlbedo);
}

// The same walls cached (loading behaviour 4): the first run computes and writes "%u.cache" files,
// a second run of the same bundle reads them and computes nothing, a damaged file is deleted and
// that output computed anew.
class ProceduralCachedSceneTest : public ProceduralSceneTest
{
protected:
    const char* behavior() const override { return "behavior 4"; }
    // Writes and loads the bundle, plays until both walls are generated; the four textures' pixels.
    std::vector<std::vector<uint8_t>> Run()
    {
        std::vector<std::vector<uint8_t>> pixels;
        if (m_Loaded)
            scenetest::UnloadWrittenBundle(m_Bundle);
        DestroySubstanceSystem();
        EXPECT_TRUE(Load());
        ProceduralMaterial* left = WallMaterial("LeftWall");
        ProceduralMaterial* right = WallMaterial("RightWall");
        SubstanceSystem* system = GetSubstanceSystem();
        EXPECT_TRUE(left != nullptr && right != nullptr && system != nullptr);
        if (left == nullptr || right == nullptr || system == nullptr)
            return pixels;
        system->SetCacheFolder(m_Played.sources + "/cache");
        for (int frame = 0; frame < 10 && !(Generated(*left) && Generated(*right)); ++frame)
            Frame();
        EXPECT_TRUE(Generated(*left) && Generated(*right));
        for (ProceduralMaterial* material : {left, right})
            for (size_t output = 0; output < 2; ++output)
                pixels.push_back(Pixels(*material, output));
        return pixels;
    }
};

TEST_F(ProceduralCachedSceneTest, ASecondRunReadsTheCacheFilesAndADamagedOneIsComputedAnew)
{
    uint64_t computed = SubstanceSystem::GetKitComputeCount();
    const std::vector<std::vector<uint8_t>> first = Run();
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(SubstanceSystem::GetKitComputeCount() - computed, 4u);
    golden::Expect(first[0], kWallSize, "ProceduralWallAlbedo.ppm.txt", 1);

    computed = SubstanceSystem::GetKitComputeCount();
    EXPECT_EQ(Run(), first);
    EXPECT_EQ(SubstanceSystem::GetKitComputeCount(), computed) << "every output read from its cache file";

    // One cache file cut short: deleted, that output computed again and written anew.
    std::set<core::string> folders;
    GetFolderContentsAtPath(m_Played.sources + "/cache", false, folders, kFolderContentsFullPath);
    ASSERT_EQ(folders.size(), 2u) << "one folder per material hash";
    const core::string damaged = *folders.begin() + "/10.cache";
    core::string bytes;
    ASSERT_TRUE(ReadStringFromFile(&bytes, damaged));
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size() / 2, damaged));
    computed = SubstanceSystem::GetKitComputeCount();
    EXPECT_EQ(Run(), first);
    EXPECT_EQ(SubstanceSystem::GetKitComputeCount() - computed, 1u);
    core::string rewritten;
    ASSERT_TRUE(ReadStringFromFile(&rewritten, damaged));
    EXPECT_EQ(rewritten.size(), bytes.size());
}
}  // namespace
