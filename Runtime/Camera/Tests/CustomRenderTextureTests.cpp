// Custom render textures on the recording device: the order of a frame's updates follows what
// each material samples (a cycle included), on-demand and periodic textures update only when due,
// and the update zones turn into their pass batches and wrapped copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CustomRenderTexture.h"
#include "Runtime/Camera/Tests/CameraTestClasses.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/TextureObjectMap.h"

namespace
{
// Each test runs on a freshly started object model, with the recording device set as the graphics
// device. Tests make textures and materials through the helpers, register the textures themselves,
// then step the manager with Frame. The fixture keeps a pointer to each object it makes, and
// TearDown destroys them.
class CustomRenderTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The caps are global and changed below, so they are copied before anything else runs and
        // put back in TearDown.
        m_SavedCaps = GetGraphicsCaps();
        std::vector<ClassListEntry> extra = CameraTestTextureClasses();
        extra.push_back({21, "Material", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                         &Material::MakeRegistration});
        // This entry is also what brings the manager into being: it is made by the class start-up,
        // which the assertion at the end of SetUp checks.
        extra.push_back({86, "CustomRenderTexture", "", 84, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                         &CustomRenderTexture::MakeRegistration});
        StartCameraObjectModel(64, 32, extra);
        SetGfxDevice(&m_Device);
        CreateTextureLookupMap();
        GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDefault] = true;
        GetGraphicsCaps().npotRenderTextureSupport = 2;
        ASSERT_NE(GetCustomRenderTextureManager(), nullptr) << "the class start-up makes the manager";
    }
    void TearDown() override
    {
        // The objects go first, while the lookup map, the device and the object model they were
        // made with are still there. The device is cleared only after the render buffers are
        // cleaned up.
        for (CustomRenderTexture* texture : m_Textures)
            Object::DestroySingleObject(texture->GetInstanceID());
        for (Material* material : m_Materials)
            Object::DestroySingleObject(material->GetInstanceID());
        GetRenderBufferManager().Cleanup();
        DestroyTextureLookupMap();
        SetGfxDevice(nullptr);
        StopObjectModel();
        EXPECT_EQ(GetCustomRenderTextureManager(), nullptr) << "the class clean-up destroys the manager";
        Texture::ResetGlobalState();
        GetFixedSizeScreenManager().SetSize(0, 0);
        // Restored last, so that nothing the steps above do to the caps reaches the next test.
        GetGraphicsCaps() = m_SavedCaps;
    }

    // Returns an awake 8 x 8 texture that is not yet registered, so each test chooses its material
    // and the registration order. The reference stays good until TearDown: m_Textures holds
    // pointers, and its growth does not move the objects.
    CustomRenderTexture& Make(const char* name, int32_t updateMode, bool doubleBuffered = false)
    {
        CustomRenderTexture* texture = Object::Produce<CustomRenderTexture>();
        texture->Reset();
        texture->SetName(name);
        texture->SetWidth(8);
        texture->SetHeight(8);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        texture->SetUpdateMode(updateMode);
        texture->SetDoubleBuffered(doubleBuffered);
        m_Textures.push_back(texture);
        return *texture;
    }
    // A material that samples the given textures (as stored texture properties).
    Material& Sampling(std::initializer_list<Texture*> textures)
    {
        Material* material = Object::Produce<Material>();
        material->Reset();
        int index = 0;
        for (Texture* texture : textures)
        {
            // Each texture gets its own property name (_Input0, _Input1 and so on), since a
            // repeated name would overwrite the earlier entry in the map. An empty list gives a
            // material that samples nothing.
            const std::string name = "_Input" + std::to_string(index++);
            material->GetSavedProperties().m_TexEnvs[ShaderPropertyName::Find(name.c_str())].m_Texture =
                PPtr<Texture>(texture);
        }
        m_Materials.push_back(material);
        return *material;
    }
    // The manager reports instance IDs, so expected textures are turned into IDs in the given
    // order. Comparing the vectors then checks the order as well as the members.
    static std::vector<int32_t> Ids(std::initializer_list<const CustomRenderTexture*> textures)
    {
        std::vector<int32_t> ids;
        for (const CustomRenderTexture* texture : textures)
            ids.push_back(texture->GetInstanceID());
        return ids;
    }
    // Runs one manager update and returns the IDs it updated, in update order. The frame number
    // must differ from the last one used, because a repeated number updates nothing. The result is
    // a reference, so a test that compares frames copies it first.
    const std::vector<int32_t>& Frame(int32_t frame, float deltaTime = 0.02f)
    {
        GetCustomRenderTextureManager()->Update(frame, deltaTime, false);
        return GetCustomRenderTextureManager()->GetLastUpdated();
    }

    // The global device pointer refers to this member; TearDown clears it before the fixture is
    // destroyed.
    SpyGfxDevice m_Device{kGfxRendererOpenGLES3x};
    GraphicsCaps m_SavedCaps;
    std::vector<CustomRenderTexture*> m_Textures;
    std::vector<Material*> m_Materials;
};

TEST_F(CustomRenderTextureTest, TwoDoubleBufferedTexturesSamplingEachOtherUpdateOnceAFrameInAStableOrder)
{
    CustomRenderTexture& a = Make("A", CustomRenderTexture::kUpdateRealtime, true);
    CustomRenderTexture& b = Make("B", CustomRenderTexture::kUpdateRealtime, true);
    a.SetMaterial(&Sampling({&b}));
    b.SetMaterial(&Sampling({&a}));
    a.RegisterWithManager();
    b.RegisterWithManager();
    const std::vector<int32_t> first = Frame(1);
    ASSERT_EQ(first.size(), 2u);
    // Two entries that differ mean each texture was updated exactly once. Which of the two comes
    // first is left open; only its stability is checked below.
    EXPECT_NE(first[0], first[1]);
    for (int32_t frame = 2; frame <= 4; ++frame)
        EXPECT_EQ(Frame(frame), first) << frame;
    // A second call in the same frame does nothing.
    GetCustomRenderTextureManager()->Update(4, 0.02f, false);
    // The list describes the latest call, not the latest frame: the repeated call empties it.
    EXPECT_TRUE(GetCustomRenderTextureManager()->GetLastUpdated().empty());
    ASSERT_NE(a.GetDoubleBufferRenderTexture(), nullptr);
    EXPECT_STREQ(a.GetDoubleBufferRenderTexture()->GetName(), "A_2");
    EXPECT_EQ(a.GetDoubleBufferRenderTexture()->GetWidth(), 8);
}

TEST_F(CustomRenderTextureTest, DependenciesComeFirstAndCyclesBreakWhereTheWalkMeetsThem)
{
    // Registered in the order c, b, a, d: c samples b, b samples a, d samples nothing.
    CustomRenderTexture& a = Make("A", CustomRenderTexture::kUpdateRealtime);
    CustomRenderTexture& b = Make("B", CustomRenderTexture::kUpdateRealtime);
    CustomRenderTexture& c = Make("C", CustomRenderTexture::kUpdateRealtime);
    CustomRenderTexture& d = Make("D", CustomRenderTexture::kUpdateRealtime);
    b.SetMaterial(&Sampling({&a}));
    c.SetMaterial(&Sampling({&b, &c}));   // sampling itself is no dependency
    d.SetMaterial(&Sampling({}));
    // Registration runs against the dependencies, so simply updating in registration order would
    // give c, b, a, d and fail.
    for (CustomRenderTexture* texture : {&c, &b, &a, &d})
        texture->RegisterWithManager();
    // The walk goes from c to b to a and lists each texture after the one it samples, giving a, b,
    // c. Then d follows, having nothing to wait for.
    EXPECT_EQ(Frame(1), Ids({&a, &b, &c, &d}));

    // a now samples c: the cycle a -> c -> b -> a is broken at the texture the walk started from.
    a.SetMaterial(&Sampling({&c}));
    // Starting at c, the walk reaches b, then a, and there meets c again, which it does not
    // follow. So a is still listed first. A walk started at a would have given b, c, a instead.
    const std::vector<int32_t> cycle = Frame(2);
    EXPECT_EQ(cycle, Ids({&a, &b, &c, &d}));
    EXPECT_EQ(Frame(3), cycle);
}

TEST_F(CustomRenderTextureTest, OnDemandAndPeriodicTexturesUpdateOnlyWhenDue)
{
    CustomRenderTexture& onDemand = Make("OnDemand", CustomRenderTexture::kUpdateOnDemand);
    onDemand.SetMaterial(&Sampling({}));
    onDemand.RegisterWithManager();
    EXPECT_EQ(Frame(1), Ids({&onDemand})) << "its first scan asks for one update";
    EXPECT_TRUE(Frame(2).empty());
    EXPECT_TRUE(Frame(3).empty());
    // Asks for one update, which the next frame carries out and uses up.
    onDemand.Update();
    EXPECT_EQ(Frame(4), Ids({&onDemand}));
    EXPECT_TRUE(Frame(5).empty());
    // A new material is a new scan: one update.
    onDemand.SetMaterial(&Sampling({}));
    EXPECT_EQ(Frame(6), Ids({&onDemand}));
    EXPECT_TRUE(Frame(7).empty());

    CustomRenderTexture& periodic = Make("Periodic", CustomRenderTexture::kUpdateRealtime);
    periodic.SetMaterial(&Sampling({}));
    periodic.SetUpdatePeriod(0.5f);
    periodic.RegisterWithManager();
    // The on-demand texture is still registered but has nothing due, so a frame that is not empty
    // can only come from the periodic one. Time is gathered from the deltaTime argument: 0.2, 0.4,
    // 0.6 makes frame 12 due. The count then starts again from zero; carrying the spare 0.1 s over
    // would make frame 14 due instead of 15.
    std::vector<int32_t> updatedFrames;
    for (int32_t frame = 10; frame < 20; ++frame)
        if (!Frame(frame, 0.2f).empty())
            updatedFrames.push_back(frame);
    // 0.2 s a frame: due again once 0.5 s have gathered, i.e. every third frame.
    EXPECT_EQ(updatedFrames, (std::vector<int32_t>{12, 15, 18}));
}

TEST_F(CustomRenderTextureTest, ZonesBatchBySixteenAndSwapsAndWrapAcrossTheEdges)
{
    CustomRenderTexture& texture = Make("Zones", CustomRenderTexture::kUpdateRealtime);
    // One zone more than a batch holds, so the 17 split into 16 and 1. No material, registration
    // or frame is needed, as the arrays are rebuilt by a direct call.
    std::vector<CustomRenderTextureUpdateZone> zones(17);
    texture.SetUpdateZones(zones);
    texture.RebuildZoneArraysIfChanged();
    ASSERT_EQ(texture.GetPassBatches().size(), 2u);
    EXPECT_EQ(texture.GetPassBatches()[0].count, 16);
    EXPECT_EQ(texture.GetPassBatches()[1].count, 1);

    zones.resize(3);
    zones[1].needsSwap = true;
    texture.SetUpdateZones(zones);
    texture.RebuildZoneArraysIfChanged();
    // A swap can only open a batch, so zone 1 cannot join zone 0: the batches are {0} and {1, 2}.
    ASSERT_EQ(texture.GetPassBatches().size(), 2u);
    EXPECT_EQ(texture.GetPassBatches()[0].count, 1);
    EXPECT_TRUE(texture.GetPassBatches()[1].needsSwap);
    EXPECT_EQ(texture.GetPassBatches()[1].count, 2) << "the zone after the swapping one joins its batch";

    CustomRenderTextureUpdateZone edge;
    edge.centreAndRotation = Vector4f(0.95f, 0.5f, 0.5f, 0.0f);
    edge.size = Vector4f(0.2f, 0.2f, 1.0f, 0.0f);
    texture.SetUpdateZones({edge});
    texture.SetWrapUpdateZones(true);
    texture.RebuildZoneArraysIfChanged();
    // In x the zone covers 0.85 to 1.05 and so crosses the right edge. Its copy sits one texture
    // width to the left, centred at 0.95 - 1 = -0.05. In y it covers 0.4 to 0.6 and crosses
    // nothing, so there is one copy and not three.
    ASSERT_EQ(texture.GetZoneCentres().size(), 2u);
    EXPECT_FLOAT_EQ(texture.GetZoneCentres()[1].x, -0.05f);
    EXPECT_FLOAT_EQ(texture.GetZoneCentres()[1].y, 0.5f);

    texture.SetUpdateZones({});
    texture.SetUpdateZoneSpace(CustomRenderTexture::kZoneSpacePixel);
    texture.RebuildZoneArraysIfChanged();
    // With no zones set, one zone covering the whole texture stands in. In pixel space its centre
    // is half of 8 x 8, while z stays at 0.5. Wrapping is still on, but this zone only touches the
    // edges, so no copy is added.
    ASSERT_EQ(texture.GetZoneCentres().size(), 1u);
    EXPECT_EQ(texture.GetZoneCentres()[0], Vector4f(4.0f, 4.0f, 0.5f, 0.0f));
}
}  // namespace

// The device events reach the manager through the global device-event list: a device made or
// reset queues every on-demand texture's update again (its contents are gone); a shutdown does not.
TEST_F(CustomRenderTextureTest, ADeviceMadeOrResetUpdatesTheOnDemandTexturesAgain)
{
    // An on-demand texture is used because a realtime one would update every frame and hide the
    // effect of the event.
    CustomRenderTexture& onDemand = Make("OnDemand", CustomRenderTexture::kUpdateOnDemand);
    onDemand.SetMaterial(&Sampling({}));
    onDemand.RegisterWithManager();
    // Uses up the update asked for by the first scan, so later ones can only come from the events.
    EXPECT_EQ(Frame(1), Ids({&onDemand}));
    const struct
    {
        int32_t event;
        bool updates;
    } kCases[] = {{0, true}, {1, false}, {7, true}};
    // Each case takes two new frame numbers, 2 to 7 in all, since a repeated number would be
    // skipped and look like a missing update.
    int32_t frame = 2;
    for (const auto& c : kCases)
    {
        GetGlobalCallbackArrays().graphicsDeviceEvent.Invoke(c.event);
        EXPECT_EQ(Frame(frame++), c.updates ? Ids({&onDemand}) : Ids({})) << "event " << c.event;
        EXPECT_TRUE(Frame(frame++).empty()) << "once only, after event " << c.event;
    }
}
