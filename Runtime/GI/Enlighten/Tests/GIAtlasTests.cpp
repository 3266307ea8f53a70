/*
 * Checks how the runtime manager places one lighting system's output in a shared atlas, remakes
 * the atlas textures when format support changes, and lets them go. The fixture puts the GI files
 * in a temporary folder and Map says where the system sits; SyncSceneSystems then registers it,
 * and Update carries solved pixels into the textures. Map therefore has to run before the sync,
 * and the sync before an output texture is asked for. The last test bypasses the manager and works
 * on an atlas record and a kit texture directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/GISystemTextures.h"
#include "Runtime/GI/Tests/GIFileFixture.h"
#include "Runtime/Textures/EnlightenSceneMapping.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"

using namespace GITestFiles;

namespace
{
const Hash128 kAtlas(0xa71a5, 1);

// The texture classes over a recording device, with the GI files of one 2x1 system in a folder.
class GIAtlasTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // With RGB9e5 off the irradiance is made as RGBM, the name the first test expects; that
        // test turns the format on later to force a remake.
        GetGraphicsCaps().supportsTextureFormat[kTexFormatRGB9e5Float] = false;
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystem();
            m_CreatedFileSystem = true;
        }
        // mkdtemp overwrites the X's in place, so it needs this writable string, which afterwards
        // holds the real folder path.
        std::string pattern = (std::filesystem::temp_directory_path() / "gi-atlas-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Root = pattern;
        InstallGIKitServices();
        PutAllGIFiles(m_Root, GIFiles());
        inputs.ambient.mode = kGIAmbientFlat;
        inputs.ambient.sky = {1, 1, 1, 1};
        manager = std::make_unique<EnlightenRuntimeManager>();
        // The manager is handed addresses, so what a test later changes in the mapping is seen at
        // the next sync.
        manager->SetSceneSource(&mapping, &settings);
        manager->SetSceneInputs(&inputs);
        manager->SetUnthreaded(true);
    }
    void TearDown() override
    {
        // The manager goes first, while the kit services and the device it was using are still
        // there.
        manager.reset();
        UninstallGIKitServices();
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::filesystem::remove_all(m_Root, ignored);
        if (m_CreatedFileSystem)
            DestroyFileSystem();
        TextureTest::TearDown();
    }
    // Offsets count texels in a 4x4 atlas. The system is 2x1, so offset (1, 2) covers texels (1,
    // 2) and (2, 2). The index is rebuilt after the lists have grown, as it is derived from them.
    void Map(int32_t offsetX, int32_t offsetY)
    {
        EnlightenSystemInformation system;
        system.inputSystemHash = Hash128(1, 0);
        system.radiositySystemHash = kSystem;
        system.atlasOffsetX = offsetX;
        system.atlasOffsetY = offsetY;
        mapping.m_Systems.push_back(system);
        mapping.m_SystemAtlases.push_back({4, kAtlas, 0});
        mapping.RebuildRendererIndex();
    }
    Texture2D* Own(Texture2D* texture)
    {
        m_Textures.push_back(texture);
        return texture;
    }

    std::string m_Root;
    bool m_CreatedFileSystem = false;
    EnlightenSceneMapping mapping;
    GISettings settings;
    GISceneInputs inputs;
    std::unique_ptr<EnlightenRuntimeManager> manager;
};

// The row length is fixed at 4 texels of 4 bytes, so this fits only the 4-wide atlas: texel (1, 2)
// starts at byte (2 * 4 + 1) * 4 = 36.
const uint8_t* Texel(Texture2D* texture, int32_t x, int32_t y)
{
    return texture->GetCPUData()->GetData() + (size_t(y) * 4 + x) * 4;
}
}  // namespace

// The kit writes the system's rectangle of the atlas; the engine applies it after the kit's
// update and releases the atlas once no system uses it.
TEST_F(GIAtlasTest, OutputsLandInTheSystemRectangleAndTheAtlasGoesWithItsLastSystem)
{
    Map(1, 2);
    manager->SyncSceneSystems(core::string(m_Root.c_str()));
    ASSERT_TRUE(manager->IsSystemRegistered(kSystem));
    EXPECT_EQ(manager->AtlasCount(), 1u);
    Texture2D* irradiance = manager->GetSystemOutputTexture(kSystem, 0);
    ASSERT_NE(irradiance, nullptr);
    ASSERT_NE(manager->GetSystemOutputTexture(kSystem, 1), nullptr);
    ASSERT_NE(manager->GetSystemOutputTexture(kSystem, 2), nullptr);
    EXPECT_STREQ(irradiance->GetName(), "Vexra GI (4x4) Irradiance RGBM");
    // The ID outlives the texture: once the atlas is remade the pointer dangles, but the ID can
    // still be looked up and must give null.
    const int32_t irradianceID = irradiance->GetInstanceID();
    ASSERT_EQ(manager->RealtimeTextureIDs().size(), 3u);
    EXPECT_EQ(manager->RealtimeTextureIDs()[0], irradiance->GetTextureID());

    EXPECT_FALSE(manager->AreOutputsUpToDate()) << "nothing solved yet";
    // The solved outputs replace the device textures' pixels in place; none is made again.
    const size_t uploadsBefore = device.uploads.size(), subUploadsBefore = device.subUploads.size();
    const int32_t remadeBefore = device.uploadsOverLiveTextures;
    for (int frame = 0; frame < 3; ++frame)
        manager->Update();
    EXPECT_EQ(device.uploads.size(), uploadsBefore);
    EXPECT_EQ(device.uploadsOverLiveTextures, remadeBefore);
    ASSERT_GT(device.subUploads.size(), subUploadsBefore);
    // The last upload spans the whole 4x4 level, 64 bytes, although the system fills just two
    // texels of it.
    EXPECT_EQ(device.subUploads.back().width, 4);
    EXPECT_EQ(device.subUploads.back().bytes.size(), 4u * 4u * 4u);
    EXPECT_TRUE(manager->AreOutputsUpToDate());
    const uint8_t* inside = Texel(irradiance, 1, 2);
    EXPECT_GT(inside[0] + inside[1] + inside[2] + inside[3], 0) << "the sky lights the system";
    // The neighbours left, right, below and above of the covered pair; a wrong offset or row
    // length would light one of them.
    for (const auto& [x, y] : {std::pair{0, 2}, {3, 2}, {1, 1}, {1, 3}})
    {
        const uint8_t* outside = Texel(irradiance, x, y);
        EXPECT_EQ(outside[0] | outside[1] | outside[2] | outside[3], 0) << x << "," << y;
    }

    // A device with RGB9e5: the next frame re-makes the kit's manager and the atlas in that format.
    GetGraphicsCaps().supportsTextureFormat[kTexFormatRGB9e5Float] = true;
    manager->Update();
    EXPECT_EQ(Object::IDToPointer(irradianceID), nullptr);
    Texture2D* rgb9e5 = manager->GetSystemOutputTexture(kSystem, 0);
    ASSERT_NE(rgb9e5, nullptr);
    EXPECT_STREQ(rgb9e5->GetName(), "Vexra GI (4x4) Irradiance RGB9e5");
    const int32_t rgb9e5ID = rgb9e5->GetInstanceID();
    // The renderers draw the new textures, never the ids of the ones just released.
    ASSERT_EQ(manager->RealtimeTextureIDs().size(), 3u);
    EXPECT_EQ(manager->RealtimeTextureIDs()[0], rgb9e5->GetTextureID());
    EXPECT_EQ(manager->RealtimeTextureIDs()[1], manager->GetSystemOutputTexture(kSystem, 1)->GetTextureID());

    // With nothing mapped, the sync drops the system, and after one more update its atlas must be
    // gone too.
    mapping.Clear();
    manager->SyncSceneSystems("");
    manager->Update();
    EXPECT_EQ(manager->AtlasCount(), 0u);
    EXPECT_EQ(Object::IDToPointer(rgb9e5ID), nullptr);
    EXPECT_TRUE(manager->RealtimeTextureIDs().empty());
}

TEST_F(GIAtlasTest, ARectangleOutsideTheAtlasGetsNoTextures)
{
    Map(3, 0);  // 2 texels wide from x 3 in an atlas of 4
    LogCapture log;
    manager->SyncSceneSystems(core::string(m_Root.c_str()));
    EXPECT_TRUE(manager->IsSystemRegistered(kSystem));
    EXPECT_EQ(manager->GetSystemOutputTexture(kSystem, 0), nullptr);
    EXPECT_EQ(manager->AtlasCount(), 0u);
    const Hash128 input(1, 0);
    EXPECT_TRUE(log.Contains("GI output for inputsystem: " + std::string(Hash128ToString(&input).c_str()) + " (" +
                             Hash128ToString(&kSystem).c_str() + ") is missing."))
        << log.Console();
    // One message covers the system, not one for each of its three missing textures.
    EXPECT_EQ(log.Count(), 1u) << log.Console();
    // A registered system keeps its three slots even without textures, with ID 0 in the first,
    // whereas the list is empty once no system is left.
    ASSERT_EQ(manager->RealtimeTextureIDs().size(), 3u);
    EXPECT_EQ(manager->RealtimeTextureIDs()[0], 0u);
}

TEST_F(GIAtlasTest, ARecordInUseKeepsItsTexturesAndMissingTexturesAreNotApplied)
{
    Texture2D* texture = Own(BuildSystemTexture(4, 4, kGITextureDirectionality));
    ASSERT_NE(texture, nullptr);
    auto* record = new AtlasTextureRecord();
    record->textures[0] = 0;                        // failed to build
    record->textures[1] = texture->GetInstanceID();
    record->textures[2] = 0x7fff0001;               // gone
    record->dirty[0] = record->dirty[1] = record->dirty[2] = 1;
    // Both kinds of upload are summed, so the check holds whichever path the texture takes; of
    // three dirty slots just the live one may add to it.
    const size_t uploads = device.uploads.size() + device.subUploads.size();
    ApplyDirtyAtlasTextures(*record);
    EXPECT_EQ(device.uploads.size() + device.subUploads.size(), uploads + 1);
    // The flags of the two slots without a texture are cleared as well, so they are not tried
    // again.
    EXPECT_EQ(record->dirty[0] | record->dirty[1] | record->dirty[2], 0);

    // A non-zero use count makes the release refuse and log, leaving the texture alive.
    record->inUse.store(1);
    record->textures[2] = 0;
    LogCapture log;
    ReleaseAtlasTextureRecord(record);
    EXPECT_TRUE(log.Contains("Attempting to release atlas texture that is in use. Cannot release texture.")) << log.Console();
    EXPECT_EQ(Object::IDToPointer(texture->GetInstanceID()), texture);

    EXPECT_EQ(VexraGPUTexture::Create(nullptr, 16, 3), nullptr);
    uint8_t memory[16];
    VexraGPUTexture* gpu = VexraGPUTexture::Create(memory, 16, 11);
    ASSERT_NE(gpu, nullptr);
    // The updater points at the caller's own buffer, not a copy, so that buffer has to outlive the
    // texture.
    EXPECT_EQ(gpu->GetUpdater()->GetTextureData(), memory);
    EXPECT_TRUE(gpu->GetUpdater()->IsFormat(11));
    EXPECT_FALSE(gpu->GetUpdater()->IsFormat(3));
    gpu->Release();
}
