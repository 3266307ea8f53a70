// The GI frame stage as the player runs it: the start-up record fills and clears its loop slot and
// the module, each frame the scene's live lights reach the kit by their hashes, and the scene's
// light probes get the probe sets' output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Math/SpookyHash.h"
#include "Runtime/Core/Modules/IEnlighten.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GISceneStage.h"
#include "Runtime/GI/Tests/GIFileFixture.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include <GLES3/gl3.h>
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/RenderLoop/LightProbes.h"
#include "Runtime/Textures/EnlightenSceneMapping.h"

using namespace GITestFiles;

namespace
{
GIStageFunction gSlot = nullptr;

class GIStageTest : public GIFolderTest
{
protected:
    GIStageTest() : GIFolderTest("gi-stage") {}
    void SetUp() override
    {
        GIFolderTest::SetUp();
        static std::vector<ClassListEntry> entries;
        entries.assign(kObjectModelTestClasses, kObjectModelTestClasses + kObjectModelTestClassCount);
        entries.push_back(ClassListEntry{108, "Light", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
                                         &Light::MakeRegistration});
        entries.push_back(ClassListEntry{258, "LightProbes", "", 130, kClassFlagSealed, 0, nullptr, nullptr, nullptr,
                                         nullptr, &LightProbes::MakeRegistration});
        // The atlas textures of the on-device run.
        entries.push_back(ClassListEntry{27, "Texture", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr,
                                         nullptr, &Texture::MakeRegistration});
        entries.push_back(ClassListEntry{28, "Texture2D", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr,
                                         nullptr, &Texture2D::MakeRegistration});
        StartObjectModelWithClasses(entries);
        SetGfxDevice(&device);
        // The record the player's start-up list enters; run by hand so no other record of the
        // process list runs.
        const int32_t index = GetInitCleanupList().GetCount();
        RegisterEnlightenInitCleanup(&gSlot);
        record = GetInitCleanupList().GetRecord(index);
    }
    void TearDown() override
    {
        if (GetEnlightenRuntimeManager() != nullptr)
            record.cleanup(record.userData);
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        if (probes != nullptr)
            Object::Delete(probes);
        SetGfxDevice(nullptr);
        StopObjectModel();
        GIFolderTest::TearDown();
    }
    Light& MakeLight(int32_t type)
    {
        GameObject* go = CreateGameObjectWithComponents("Light", {"Transform", "Light"});
        objects.push_back(go);
        Light& light = *go->QueryComponent<Light>();
        light.SetLightType(type);
        return light;
    }
    // The module with the fixture's one system registered and an unthreaded kit.
    EnlightenRuntimeManager& StartWithSystem()
    {
        record.init(record.userData);
        EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();
        manager.SetSceneSource(&mapping, &settings);
        manager.SetLightProbes(probes);
        manager.SetUnthreaded(true);
        PutAll(GIFiles());
        EnlightenSystemInformation system;
        system.inputSystemHash = Hash128(1, 0);
        system.radiositySystemHash = kSystem;
        mapping.m_Systems.push_back(system);
        mapping.RebuildRendererIndex();
        manager.SyncSceneSystems(Folder());
        return manager;
    }

    // Three scene probes; the fixture's probe set (one probe over the fixture's system) starts at
    // the given probe.
    void MakeProbes(int64_t firstProbe)
    {
        probes = Object::Produce<LightProbes>();
        probes->GetData().positions.assign(3, Vector3f(0, 0, 0));
        const SortedKeyRecord table[] = {{kProbes, firstProbe}};
        probes->SetProbeSetTable(table, 1);
        mapping.m_Probesets.push_back(kProbes);
    }

    // The precomputed red-wall box (defined below); an atlas of the given size when above 0.
    void StartBoxScene(Hash128& system, Light*& lightOut, int32_t atlasSize = 0);

    InitCleanupRecord record{};
    LightProbes* probes = nullptr;
    SpyGfxDevice device;
    std::vector<GameObject*> objects;
    EnlightenSceneMapping mapping;
    GISettings settings;
};
}  // namespace

TEST_F(GIStageTest, TheStartupRecordFillsTheSlotAndTheModuleAndItsCleanupEmptiesBoth)
{
    EXPECT_EQ(record.order, 0);
    record.init(record.userData);
    ASSERT_NE(GetEnlightenRuntimeManager(), nullptr);
    EXPECT_EQ(GetIEnlighten(), static_cast<IEnlighten*>(GetEnlightenRuntimeManager()));
    EXPECT_EQ(gSlot, &RealtimeGIFrameStage);
    record.cleanup(record.userData);
    EXPECT_EQ(gSlot, nullptr);
    EXPECT_EQ(GetIEnlighten(), nullptr);
    EXPECT_EQ(GetEnlightenRuntimeManager(), nullptr);
    RealtimeGIFrameStage();  // without the module: nothing
}

TEST_F(GIStageTest, TheStageHandsTheLiveLightsToTheKitAndFollowsTheirChanges)
{
    EnlightenRuntimeManager& manager = StartWithSystem();
    Light& point = MakeLight(::kLightPoint);
    Light& quiet = MakeLight(::kLightSpot);
    quiet.SetBounceIntensity(0.0f);
    gSlot();
    EXPECT_EQ(manager.KitUpdateCount(), 1u);
    EXPECT_EQ(manager.RegisteredLightCount(), 2u);
    ASSERT_EQ(manager.SentLights().Size(), 1u);  // bounce intensity 0 never reaches the kit
    const Hash128 first = manager.SentLights()[0];
    EXPECT_EQ(manager.EnvironmentUploads(), 1u);  // no render settings: the default ambient

    gSlot();  // nothing changed
    EXPECT_EQ(manager.SentLights()[0], first);
    EXPECT_EQ(manager.EnvironmentUploads(), 1u);

    point.SetColor(ColorRGBAf(1, 0, 0, 1));
    gSlot();
    ASSERT_EQ(manager.SentLights().Size(), 1u);
    EXPECT_FALSE(manager.SentLights()[0] == first);

    // A moved point light is a new light; a disabled one leaves the kit at the next frame.
    static_cast<Transform*>(point.GetGameObject().GetTransform())->SetPosition(Vector3f(0, 3, 0));
    const Hash128 red = manager.SentLights()[0];
    gSlot();
    EXPECT_FALSE(manager.SentLights()[0] == red);
    point.SetEnabled(false);
    gSlot();
    EXPECT_EQ(manager.SentLights().Size(), 0u);
    EXPECT_EQ(manager.RegisteredLightCount(), 1u);

    // Realtime lightmaps off: the stage does nothing at all.
    settings.m_EnableRealtimeLightmaps = false;
    point.SetEnabled(true);
    gSlot();
    EXPECT_EQ(manager.RegisteredLightCount(), 1u);
    EXPECT_EQ(manager.KitUpdateCount(), 5u);
}

// The probe set writes its slice of the scene's probe output; the light probes take the whole
// output when a set's version changes; unmapping removes the set and its data.
TEST_F(GIStageTest, AProbeSetWritesItsSliceAndTheSceneProbesTakeTheOutput)
{
    MakeProbes(1);
    LogCapture log;
    EnlightenRuntimeManager& manager = StartWithSystem();
    ASSERT_TRUE(manager.IsProbeSetRegistered(kProbes));
    ASSERT_EQ(manager.ProbeOutput().size(), 3u);
    EXPECT_EQ(probes->GetRealtimeCoefficientCount(), 3);  // handed over at the sync, zero
    gSlot();
    // The default ambient reaches the probe through its environment visibility.
    const auto& out = manager.ProbeOutput();
    EXPECT_GT(out[1].sh[0], 0.0f);
    EXPECT_EQ(out[0].sh[0], 0.0f);
    EXPECT_EQ(out[2].sh[0], 0.0f);
    ASSERT_EQ(probes->GetRealtimeCoefficientCount(), 3);
    EXPECT_EQ(probes->GetRealtimeCoefficients()[1].sh[0], out[1].sh[0]);
    EXPECT_EQ(log.Count(), 0u) << log.Console();

    mapping.m_Probesets.clear();
    manager.SyncSceneSystems(Folder());
    EXPECT_FALSE(manager.IsProbeSetRegistered(kProbes));
    EXPECT_FALSE(manager.DataStore().LoadedProbeSets().Contains(kProbes));
}

// A set the probe table does not list is skipped silently; one whose slice lies past the scene's
// probes is refused with its message (its data stays, so a later sync may add it).
TEST_F(GIStageTest, ProbeSetsOutsideTheSceneProbesAreNotAdded)
{
    MakeProbes(-1);
    {
        LogCapture log;
        EnlightenRuntimeManager& manager = StartWithSystem();
        EXPECT_FALSE(manager.IsProbeSetRegistered(kProbes));
        EXPECT_EQ(log.Count(), 0u) << log.Console();
    }
    const SortedKeyRecord past[] = {{kProbes, 3}};
    probes->SetProbeSetTable(past, 1);
    LogCapture log;
    GetEnlightenRuntimeManager()->SyncSceneSystems(Folder());
    EXPECT_FALSE(GetEnlightenRuntimeManager()->IsProbeSetRegistered(kProbes));
    EXPECT_TRUE(log.Contains(("Error adding Enlighten probe set: Failed to allocate probe set " +
                              std::string(Hash128ToString(&kProbes).c_str()) + ".").c_str()))
        << log.Console();
    const SortedKeyRecord inside[] = {{kProbes, 2}};
    probes->SetProbeSetTable(inside, 1);
    GetEnlightenRuntimeManager()->SyncSceneSystems(Folder());
    EXPECT_TRUE(GetEnlightenRuntimeManager()->IsProbeSetRegistered(kProbes));
}

namespace
{
// The hash of its 32-digit text form (bytes in order).
Hash128 HashFromText(const std::string& text)
{
    unsigned char bytes[16] = {};
    for (size_t i = 0; i < 16 && 2 * i + 1 < text.size(); ++i)
        bytes[i] = static_cast<unsigned char>(std::stoul(text.substr(2 * i, 2), nullptr, 16));
    Hash128 hash;
    std::memcpy(&hash, bytes, 16);
    return hash;
}

// Mean irradiance of one quad's clusters (each quad is 4 x 4 clusters, in scene order).
Vector3f QuadMean(const Enlighten::CpuSystem& system, int quad)
{
    Vector3f sum(0, 0, 0);
    for (int c = quad * 16; c < quad * 16 + 16; ++c)
        sum += Vector3f(system.ClusterIrradiance()[c * 3], system.ClusterIrradiance()[c * 3 + 1],
                        system.ClusterIrradiance()[c * 3 + 2]);
    return sum / 16.0f;
}
}  // namespace

// A red wall beside a white floor lit by one point light, precomputed by the tool, with the module
// started and the scene's system and probe set registered.
void GIStageTest::StartBoxScene(Hash128& system, Light*& lightOut, int32_t atlasSize)
{
    const std::string scene = std::string(m_Root.c_str()) + "/box.txt";
    std::ofstream(scene) << "system box\n"
                            "quad wall 4 4 0 0 0  0 2 0  0 0 2  albedo 0.9 0.1 0.1\n"
                            "quad floor 4 4 0 0 0  0 0 2  2 0 0  albedo 0.8 0.8 0.8\n"
                            "probe 1 1 1\n";
    const std::string folder = std::string(m_Root.c_str()) + "/gi";
    ASSERT_EQ(std::system((std::string(VEXRA_GI_PRECOMPUTE_PATH) + " " + scene + " " + folder).c_str()), 0);
    std::ifstream listing(folder + "/gi-mapping.txt");
    std::string line, systemText, probesText;
    while (std::getline(listing, line))
    {
        std::istringstream in(line);
        std::string word, name, radiosity;
        in >> word;
        if (word == "system")
            in >> name >> radiosity >> systemText;
        if (word == "probes")
            in >> probesText;
    }
    ASSERT_EQ(systemText.size(), 32u);
    ASSERT_EQ(probesText.size(), 32u);
    system = HashFromText(systemText);
    const Hash128 probeSet = HashFromText(probesText);

    record.init(record.userData);
    EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();
    manager.SetSceneSource(&mapping, &settings);
    manager.SetUnthreaded(true);
    probes = Object::Produce<LightProbes>();
    probes->GetData().positions.assign(1, Vector3f(1, 1, 1));
    const SortedKeyRecord table[] = {{probeSet, 0}};
    probes->SetProbeSetTable(table, 1);
    manager.SetLightProbes(probes);
    EnlightenSystemInformation info;
    info.inputSystemHash = system;  // the core's GUID is the system's hash
    info.radiositySystemHash = system;
    info.rendererSize = 1;
    mapping.m_Systems.push_back(info);
    if (atlasSize > 0)
        mapping.m_SystemAtlases.push_back({atlasSize, Hash128(7, 7), 0});
    EnlightenRendererInformation wall;
    wall.renderer = 501;
    SpookyHash::Hash128("wall", 4, &wall.instanceHash.hash1, &wall.instanceHash.hash2);
    mapping.m_Renderers.push_back(wall);
    mapping.m_Probesets.push_back(probeSet);
    mapping.RebuildRendererIndex();
    settings.m_EnvironmentLightingMode = 1;  // no environment: the light and the wall only
    Light& light = MakeLight(::kLightPoint);
    lightOut = &light;
    static_cast<Transform*>(light.GetGameObject().GetTransform())->SetPosition(Vector3f(1.2f, 1.5f, 1.0f));
    light.SetIntensity(4.0f);
    light.SetRange(6.0f);
    manager.SyncSceneSystems(core::string(folder.c_str()));
    ASSERT_TRUE(manager.IsSystemRegistered(system));
    ASSERT_TRUE(manager.IsProbeSetRegistered(probeSet));
}

// A red wall beside a white floor lit by one point light, precomputed by the tool and run by the
// frame stage: the floor takes red from the wall, the centre probe's ambient term is red, turning
// the light off darkens the floor within three frames, and an emissive colour on the wall shows on
// the floor within two.
TEST_F(GIStageTest, TheBoxSceneBouncesTheWallsColourAndFollowsTheLightAndTheEmission)
{
    Hash128 system;
    Light* lightPointer = nullptr;
    LogCapture log;
    StartBoxScene(system, lightPointer);
    if (HasFatalFailure())
        return;
    EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();
    Light& light = *lightPointer;
    for (int frame = 0; frame < 4; ++frame)
        gSlot();
    const Enlighten::CpuSystem& kit = *manager.GetKitSystem(system);
    const Vector3f lit = QuadMean(kit, 1);
    EXPECT_GT(lit.x, 1.10f * lit.y) << lit.x << " " << lit.y;  // red above green by 10 percent
    const SphericalHarmonicsL2& probe = probes->GetRealtimeCoefficients()[0];
    EXPECT_GT(probe.sh[0], probe.sh[18]);  // the ambient term's red above its blue
    EXPECT_EQ(log.Count(), 0u) << log.Console();

    light.SetEnabled(false);
    int frames = 0;
    while (frames < 3 && QuadMean(kit, 1).x > 0.1f * lit.x)
        gSlot(), ++frames;
    EXPECT_LE(QuadMean(kit, 1).x, 0.1f * lit.x) << "after " << frames << " frames";

    const float blueBefore = QuadMean(kit, 1).z;
    ASSERT_TRUE(manager.SetRendererEmissiveColor(501, ColorRGBAf(0, 0, 2, 1)));
    gSlot();
    gSlot();
    EXPECT_GT(QuadMean(kit, 1).z, blueBefore + 0.05f);
}

namespace
{
// The box scene on the OpenGL ES device over Mesa: the module's atlas textures live on the device
// and are read back through a framebuffer (the irradiance is RGBM bytes, as RGB9e5 cannot be).
class GIStageOnMesa : public GIStageTest
{
protected:
    void SetUp() override
    {
        GIStageTest::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        if (!m_Context.Create())
            GTEST_SKIP() << "no surfaceless OpenGL ES context: " << m_Context.GetError();
        if (!TextureHandleMap::Exists())
        {
            TextureHandleMap::Create();
            m_OwnsMap = true;
        }
        m_Gles = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
        ASSERT_NE(m_Gles, nullptr);
        GetGraphicsCaps().supportsTextureFormat[kTexFormatRGB9e5Float] = false;
        SetGfxDevice(m_Gles);
    }
    void TearDown() override
    {
        if (GetEnlightenRuntimeManager() != nullptr)
            record.cleanup(record.userData);   // the atlases go while their device exists
        GIStageTest::TearDown();
        if (m_Gles != nullptr)
            VEXRA_DELETE(m_Gles, MemLabel::GfxDevice);
        m_Context.Destroy();
        if (m_OwnsMap)
            TextureHandleMap::Destroy();
        GetGraphicsCaps() = m_SavedCaps;
    }
    // Level 0 of a device texture as RGBA bytes, rows bottom first.
    std::vector<uint8_t> ReadTexels(const Texture2D& texture)
    {
        const int32_t width = texture.GetGLWidth(), height = texture.GetGLHeight();
        std::vector<uint8_t> pixels(size_t(width) * height * 4, 0x55);
        const auto* found = m_Gles->FindTextureRecord(texture.GetTextureID());
        EXPECT_NE(found, nullptr);
        if (found == nullptr)
            return pixels;
        GLuint framebuffer = 0, previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, reinterpret_cast<GLint*>(&previous));
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, found->name, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, previous);
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }
    // Sums of the decoded RGBM channels (colour times M) over every texel.
    static Vector3f Sum(const std::vector<uint8_t>& rgbm)
    {
        Vector3f sum(0, 0, 0);
        for (size_t at = 0; at + 3 < rgbm.size(); at += 4)
            sum += Vector3f(rgbm[at], rgbm[at + 1], rgbm[at + 2]) * float(rgbm[at + 3]);
        return sum;
    }

    GraphicsCaps m_SavedCaps;
    EglSurfacelessContext m_Context;
    GfxDeviceGLES* m_Gles = nullptr;
    bool m_OwnsMap = false;
};

// The player's frame stage over the precomputed box with the atlas on the device: the read-back
// irradiance texels are lit and redder than green (the wall's bounce), and dark within three
// frames of the light going off.
TEST_F(GIStageOnMesa, TheBoxSceneLightsTheRealtimeLightmapTexelsOnTheDevice)
{
    Hash128 system;
    Light* light = nullptr;
    LogCapture log;
    StartBoxScene(system, light, 64);
    if (HasFatalFailure())
        return;
    EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();
    for (int frame = 0; frame < 4; ++frame)
        gSlot();
    Texture2D* irradiance = manager.GetSystemOutputTexture(system, 0);
    ASSERT_NE(irradiance, nullptr);
    ASSERT_EQ(irradiance->GetTextureFormat(), kTexFormatRGBA32);
    const Vector3f lit = Sum(ReadTexels(*irradiance));
    EXPECT_GT(lit.x, 0.0f);
    EXPECT_GT(lit.x, lit.y) << lit.x << " " << lit.y;
    EXPECT_EQ(log.Count(), 0u) << log.Console();

    light->SetEnabled(false);
    Vector3f dark = lit;
    for (int frame = 0; frame < 3 && dark.x > 0.1f * lit.x; ++frame)
    {
        gSlot();
        dark = Sum(ReadTexels(*irradiance));
    }
    EXPECT_LE(dark.x, 0.1f * lit.x) << dark.x << " of " << lit.x;
}
}  // namespace
