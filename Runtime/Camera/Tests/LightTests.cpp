// Lights and their shared record: the reset values, the clamps after loading (silent but for the
// spot cookie), the script setters that store as given, the derived values (final colour in both
// intensity modes with the colour temperature, spot terms, area range, shader record), the
// copy-on-write record under a job's reference, the cookie rule, the list of added lights with
// the main light, and the stored form with its older versions and renamed fields.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Halos.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Textures/TextureObjectMap.h"

namespace
{
// Matched as text against the captured log, so a reworded message in the light code has to be
// changed here too. The cookie test counts its occurrences.
constexpr const char* kSquareCookieError = "Spotlight cookies must be square (width and height must be equal)";

// A global because the colour space hook is a plain function pointer and cannot reach a fixture
// member. SetUp puts it back to gamma, so a test that switches to linear does not affect the next
// one.
int32_t gColorSpace = kGammaColorSpace;
int32_t QueryTestColorSpace() { return gColorSpace; }

// Starts an object model with the light, texture, flare and settings classes for each test, on a
// recording device. Objects made by the helpers belong to the fixture: game objects go to
// m_GameObjects, objects without one to m_Objects, and TearDown destroys both. A test that
// destroys an entry itself has to remove it from its list first, or TearDown would destroy it a
// second time.
class LightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static storage outlives SetUp. The assign starts again from the shared classes, so the
        // entries pushed below do not pile up as duplicates from one test to the next.
        static std::vector<ClassListEntry> entries;
        entries.assign(kObjectModelTestClasses, kObjectModelTestClasses + kObjectModelTestClassCount);
        // The fourth value names the parent class by its number: Cubemap gives 28, which is
        // Texture2D's own number, and Texture2D gives 27, which is Texture's. A class added here
        // needs its parent in the list as well.
        entries.push_back(ClassListEntry{108, "Light", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
                                         &Light::MakeRegistration});
        entries.push_back(ClassListEntry{27, "Texture", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr,
                                         nullptr, &Texture::MakeRegistration});
        entries.push_back(ClassListEntry{28, "Texture2D", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr,
                                         nullptr, &Texture2D::MakeRegistration});
        entries.push_back(ClassListEntry{89, "Cubemap", "", 28, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                                         &Cubemap::MakeRegistration});
        entries.push_back(ClassListEntry{121, "Flare", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                                         &Flare::MakeRegistration});
        entries.push_back(ClassListEntry{30, "GraphicsSettings", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr,
                                         nullptr, &GraphicsSettings::MakeRegistration});
        StartObjectModelWithClasses(entries);
        SetGfxDevice(&m_Device);
        CreateTextureLookupMap();
        gColorSpace = kGammaColorSpace;
        // Installed last and removed first among the hooks here; TearDown undoes the texture map,
        // the device and the object model in the reverse order of their setup.
        SetActiveColorSpaceQuery(&QueryTestColorSpace);
    }
    void TearDown() override
    {
        // Game objects go first: their lights may still refer to the textures and other objects
        // that the next loop deletes.
        for (GameObject* go : m_GameObjects)
            DestroyGameObjectHierarchy(*go);
        for (Object* object : m_Objects)
        {
            // These objects have no game object that would destroy them, so they are cleaned up
            // and deleted one by one while the device and the texture map still exist.
            object->MainThreadCleanup();
            Object::Delete(object);
        }
        // With every game object gone the global list of added lights has to be empty; a light
        // left in it would be a dangling pointer for the next test.
        EXPECT_EQ(Light::GetFirstLight(), nullptr);
        SetActiveColorSpaceQuery(nullptr);
        DestroyTextureLookupMap();
        SetGfxDevice(nullptr);
        StopObjectModel();
    }

    // Makes a light on an active game object, so it is in the list of added lights from the start.
    // The position and rotation are set after the component exists and reach the light through its
    // reaction to transform changes. The reference is valid until the game object is destroyed.
    Light& Make(const Vector3f& position = Vector3f(0, 0, 0), const Quaternionf& rotation = Quaternionf::identity)
    {
        GameObject* go = CreateGameObjectWithComponents("Light", {"Transform", "Light"});
        Transform& transform = *static_cast<Transform*>(go->GetTransform());
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        m_GameObjects.push_back(go);
        return *go->QueryComponent<Light>();
    }
    Texture2D* MakeTexture(int32_t width, int32_t height)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        // Recorded before the upload is checked, so the texture is deleted in TearDown even when
        // InitTexture fails.
        m_Objects.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, 0));
        return texture;
    }
    Cubemap* MakeCubemap(int32_t size)
    {
        Cubemap* cube = Object::Produce<Cubemap>();
        cube->Reset();
        m_Objects.push_back(cube);
        // Six images, one for each face, where the 2D helper passes one.
        EXPECT_TRUE(cube->InitTexture(size, size, kTexFormatRGBA32, 0, 6, -1, 0));
        return cube;
    }

    SpyGfxDevice m_Device;
    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};

// Checks the stored defaults and the values derived from them, so a changed default may need more
// than one line changed here. The derived spot terms come from the default angle of 30 degrees.
TEST_F(LightTest, ResetValuesOfANewLight)
{
    Light& light = Make();
    const SharedLightData& d = light.GetLightData();
    // The single reference is the light's own. The setters rely on this count to decide between
    // writing in place and copying.
    EXPECT_EQ(d.GetRefCount(), 1);
    EXPECT_EQ(d.type, kLightPoint);
    EXPECT_EQ(d.color, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(d.intensity, 1.0f);
    EXPECT_EQ(d.range, 10.0f);
    EXPECT_EQ(d.spotAngle, 30.0f);
    EXPECT_EQ(d.cookieSize, 10.0f);
    // Half of 30 degrees is 15: the cotangent of 15 degrees is 3.7320508 and 1 / cos(15 degrees)
    // is 1.0352762.
    EXPECT_FLOAT_EQ(d.cotanHalfSpotAngle, 3.7320508f);
    EXPECT_FLOAT_EQ(d.invCosHalfSpotAngle, 1.0352762f);
    // Equals sqrt(199) / 2, the same number that a 1 x 1 area at intensity 1 gives in the derived
    // values test.
    EXPECT_NEAR(d.areaRange, 7.0533681f, 1e-5f);
    EXPECT_EQ(d.cullingMask.m_Bits, 0xFFFFFFFFu);
    EXPECT_EQ(d.lightmapping, kLightmappingRealtime);
    EXPECT_EQ(d.bakingOutput.probeOcclusionLightIndex, -1);
    EXPECT_EQ(d.bakingOutput.lightmappingMask, 0);
    EXPECT_EQ(d.colorTemperature, 6570.0f);
    EXPECT_FALSE(d.useColorTemperature);
    EXPECT_EQ(d.shadows.m_Resolution, -1);
    EXPECT_EQ(d.shadows.m_Bias, 0.05f);
    EXPECT_EQ(d.shadows.m_NormalBias, 0.4f);
    EXPECT_EQ(d.shadows.m_NearPlane, 0.2f);
    EXPECT_EQ(d.bounceIntensity, 1.0f);
    EXPECT_EQ(d.finalColor, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(d.ownerInstanceID, light.GetInstanceID());
    EXPECT_EQ(GetLightmappingMask(d), kLightmappingMaskRealtime);
    EXPECT_EQ(light.GetLightmapBakeType(), 0);
}

// Each case puts a raw value into a fresh light through a setter, runs CheckConsistency as loading
// does, and tests the stored result with its predicate. Values the setters themselves would limit
// are written straight into the record at the end.
TEST_F(LightTest, LoadedValuesAreClampedSilently)
{
    // Used by the direct writes at the end. The case lambdas become plain function pointers and
    // cannot capture it, so the NaN case makes its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        void (*set)(Light&);
        bool (*holds)(const SharedLightData&);
    };
    // The near plane's lower limit is the smaller of 0.1 and one hundredth of the range: range 5
    // gives 0.05, while range 50 would give 0.5 and so stays at 0.1. Its upper limit is 10. Types
    // clamp to the nearest end, 7 to area and -2 to spot, and ending up as an area light also
    // forces baked lightmapping.
    const Case cases[] = {
        {"spot angle 0", [](Light& l) { l.SetSpotAngle(0.0f); }, [](const SharedLightData& d) { return d.spotAngle == 1.0f; }},
        {"spot angle 200", [](Light& l) { l.SetSpotAngle(200.0f); }, [](const SharedLightData& d) { return d.spotAngle == 179.0f; }},
        {"spot angle NaN", [](Light& l) { l.SetSpotAngle(std::numeric_limits<float>::quiet_NaN()); },
         [](const SharedLightData& d) { return d.spotAngle == 1.0f; }},
        {"type 7", [](Light& l) { l.SetLightType(7); },
         [](const SharedLightData& d) { return d.type == kLightArea && d.lightmapping == kLightmappingBaked; }},
        {"type -2", [](Light& l) { l.SetLightType(-2); }, [](const SharedLightData& d) { return d.type == kLightSpot; }},
        {"lightmapping 3", [](Light& l) { l.SetLightmapping(3); }, [](const SharedLightData& d) { return d.lightmapping == 4; }},
        {"lightmapping 1", [](Light& l) { l.SetLightmapping(1); }, [](const SharedLightData& d) { return d.lightmapping == 1; }},
        {"negative sizes",
         [](Light& l) {
             // Only the three sizes below are under test; y keeps its valid 2.0 to show that the
             // components of the area size are clamped separately.
             l.SetRange(5.0f);
             l.SetCookieSize(-1.0f);
             l.SetAreaSize(Vector2f(-1.0f, 2.0f));
             l.SetBounceIntensity(-3.0f);
         },
         [](const SharedLightData& d) {
             return d.cookieSize == 0.0f && d.areaSize.x == 0.0f && d.areaSize.y == 2.0f && d.bounceIntensity == 0.0f;
         }},
        {"near plane 0, range 5", [](Light& l) { l.SetRange(5.0f); l.SetShadowNearPlane(0.0f); },
         [](const SharedLightData& d) { return d.shadows.m_NearPlane == 5.0f * 0.01f; }},
        {"near plane 0, range 50", [](Light& l) { l.SetRange(50.0f); l.SetShadowNearPlane(0.0f); },
         [](const SharedLightData& d) { return d.shadows.m_NearPlane == 0.1f; }},
        {"near plane 0.07, range 100", [](Light& l) { l.SetRange(100.0f); l.SetShadowNearPlane(0.07f); },
         [](const SharedLightData& d) { return d.shadows.m_NearPlane == 0.1f; }},
        {"near plane 20", [](Light& l) { l.SetShadowNearPlane(20.0f); },
         [](const SharedLightData& d) { return d.shadows.m_NearPlane == 10.0f; }},
        {"biases", [](Light& l) { l.SetShadowBias(-1.0f); l.SetShadowNormalBias(5.0f); },
         [](const SharedLightData& d) { return d.shadows.m_Bias == 0.0f && d.shadows.m_NormalBias == 3.0f; }},
        {"bias 20", [](Light& l) { l.SetShadowBias(20.0f); }, [](const SharedLightData& d) { return d.shadows.m_Bias == 10.0f; }},
    };
    for (const Case& c : cases)
    {
        // A new light for each case, so a range or type set by one case cannot shift the limits of
        // another.
        Light& light = Make();
        {
            LogCapture setting;   // a script's type 7 is reported when the record is computed
            c.set(light);
        }
        // Opened after the setters have run, so the count covers CheckConsistency alone.
        LogCapture log;
        light.CheckConsistency();
        EXPECT_TRUE(c.holds(light.GetLightData())) << c.what;
        EXPECT_EQ(log.Count(), 0u) << c.what << ": " << log.Console();
    }
    // Loaded intensity and range below 0 become 0 (the script setters already store 0).
    Light& light = Make();
    // Makes the record private to this light before it is written directly. The reference below
    // must be taken afterwards, because unsharing may replace the record. Direct writes are needed
    // since SetIntensity would already turn -2 into 0.
    light.UnshareLightData();
    SharedLightData& d = *light.GetSharedLightData();
    d.intensity = -2.0f;
    d.range = nan;
    d.shadows.m_Strength = 4.0f;
    light.CheckConsistency();
    EXPECT_EQ(d.intensity, 0.0f);
    EXPECT_EQ(d.range, 0.0f);
    EXPECT_EQ(d.shadows.m_Strength, 1.0f);
}

// Intensity, range and shadow strength are limited in their setters, while the spot angle is
// stored as given until the next load.
TEST_F(LightTest, ScriptSettersStoreAsGivenExceptTheirOwnLimits)
{
    Light& light = Make();
    light.SetIntensity(-1.0f);
    EXPECT_EQ(light.GetIntensity(), 0.0f);
    light.SetRange(-5.0f);
    EXPECT_EQ(light.GetRange(), 0.0f);
    light.SetSpotAngle(200.0f);
    EXPECT_EQ(light.GetSpotAngle(), 200.0f);   // only loading clamps
    {
        LogCapture log;
        light.SetShadowStrength(1.5f);
        EXPECT_EQ(light.GetShadowStrength(), 1.0f);
        EXPECT_EQ(log.CountOf("Shadow strength 1.500000 was clamped to 0..1 range."), 1u) << log.Console();
        // NaN ends up as full strength and is reported like a value out of range. The total of 2
        // below is therefore the 1.5 and the NaN, with nothing logged for the valid 0.5.
        light.SetShadowStrength(std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ(light.GetShadowStrength(), 1.0f);
        light.SetShadowStrength(0.5f);
        EXPECT_EQ(log.Count(), 2u);
    }
    // Choosing the area type switches lightmapping to baked at once, without waiting for
    // CheckConsistency; the check that follows must leave that unchanged.
    light.SetLightType(kLightArea);
    EXPECT_EQ(light.GetLightmapping(), kLightmappingBaked);
    light.CheckConsistency();
    EXPECT_EQ(light.GetLightmapping(), kLightmappingBaked);
    EXPECT_EQ(light.GetLightmapBakeType(), 2);
    EXPECT_EQ(GetLightmappingMask(light.GetLightData()), kLightmappingMaskBaked);
    {
        LogCapture log;
        // The message comes from the setter itself, as it recomputes the record. This is why the
        // clamping test captures the log around its setters.
        light.SetLightType(9);
        EXPECT_EQ(log.CountOf("Unsupported light type"), 1u);
    }
}

// Calls PrecalcLightData on a bare record, with no Light or graphics settings involved. The second
// argument selects linear-intensity mode and the third the colour space, so the same fields can be
// compared across modes.
TEST_F(LightTest, DerivedValues)
{
    SharedLightData d(MemLabel::Renderer);
    struct Case
    {
        float intensity, width, height, expected;
    };
    // The root is undefined below intensity 0.005: such area lights reach nothing.
    const Case areaCases[] = {
        {1.0f, 1.0f, 1.0f, 7.0533681f},
        {2.0f, 2.0f, 4.0f, std::sqrt(399.0f) * 2.0f},
        {0.005f, 1.0f, 1.0f, 0.0f},
        {0.001f, 3.0f, 3.0f, 0.0f},
        {0.0f, 1.0f, 1.0f, 0.0f},
    };
    // The expected values follow sqrt(200 * intensity - 1) times half the longer side. Intensity 2
    // on a 2 x 4 area gives sqrt(399) * 2, about 39.95; at 0.005 the term under the root reaches
    // 0, and below that it would be negative.
    for (const Case& c : areaCases)
    {
        d.intensity = c.intensity;
        d.areaSize = Vector2f(c.width, c.height);
        PrecalcLightData(d, false, kGammaColorSpace);
        EXPECT_NEAR(d.areaRange, c.expected, 1e-4f) << c.intensity;
        EXPECT_FALSE(std::isnan(d.areaRange));
    }

    // Final colour: intensity applied before the conversion, or after it in linear-intensity mode
    // (with the colour temperature's filter when the light uses it).
    d.color = ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f);
    // Intensity 2 is picked so that the gamma products fall on both sides of 1: red 0.5 becomes 1,
    // green 0.25 becomes 0.5 and blue 1 becomes 2.
    d.intensity = 2.0f;
    d.colorTemperature = 3000.0f;
    d.useColorTemperature = true;
    // Without linear intensity the products are converted after multiplying, and the temperature
    // is ignored although the light asks for it. Blue, at 2, lies above 1 and is expected as 2 to
    // the power 2.2. Alpha is 0.5 * 2 = 1.
    PrecalcLightData(d, false, kLinearColorSpace);
    EXPECT_FLOAT_EQ(d.finalColor.r, 1.0f);
    EXPECT_FLOAT_EQ(d.finalColor.g, GammaToLinearSpace(0.5f));
    EXPECT_FLOAT_EQ(d.finalColor.b, std::pow(2.0f, 2.2f));
    EXPECT_FLOAT_EQ(d.finalColor.a, 1.0f);
    const ColorRGBAf filter = CorrelatedColorTemperatureToRGB(3000.0f);
    // Here each channel is converted first and then multiplied by intensity and filter, so green
    // is the linear value of 0.25 doubled, not the linear value of 0.5. Alpha takes the intensity
    // but neither the conversion nor the filter: 0.5 * 2 = 1.
    PrecalcLightData(d, true, kLinearColorSpace);
    EXPECT_FLOAT_EQ(d.finalColor.r, GammaToLinearSpace(0.5f) * 2.0f * filter.r);
    EXPECT_FLOAT_EQ(d.finalColor.g, GammaToLinearSpace(0.25f) * 2.0f * filter.g);
    EXPECT_FLOAT_EQ(d.finalColor.b, 2.0f * filter.b);
    EXPECT_FLOAT_EQ(d.finalColor.a, 1.0f);
    EXPECT_LT(filter.b, 1.0f);   // 3000 K is warm
    d.useColorTemperature = false;
    PrecalcLightData(d, true, kLinearColorSpace);
    EXPECT_FLOAT_EQ(d.finalColor.b, 2.0f);
    // The shader record keeps the linear colour in linear space, the gamma one in gamma space.
    EXPECT_EQ(d.shaderRecord.color, d.finalColor);
    // finalColor is still linear here, and only the shader record's copy is converted back to
    // gamma.
    PrecalcLightData(d, true, kGammaColorSpace);
    EXPECT_FLOAT_EQ(d.shaderRecord.color.g, LinearToGammaSpace(d.finalColor.g));

    // Spot terms.
    d.spotAngle = 90.0f;
    // Half of 90 degrees is 45, where the cotangent is 1 and 1 / cos is the square root of 2.
    PrecalcLightData(d, false, kGammaColorSpace);
    EXPECT_NEAR(d.cotanHalfSpotAngle, 1.0f, 1e-6f);
    EXPECT_NEAR(d.invCosHalfSpotAngle, std::sqrt(2.0f), 1e-6f);
}

// The graphics settings' switch reaches every light through the hook the lights install.
TEST_F(LightTest, TheLinearIntensitySwitchRecomputesEveryLight)
{
    // The light's values are chosen so that the two modes differ clearly: red is 0.5 * 2 = 1 in
    // the default mode, but about 0.214 * 2 = 0.428 before the filter in linear-intensity mode.
    Light& light = Make();
    light.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    light.SetIntensity(2.0f);
    light.SetColorTemperature(2000.0f);
    light.SetUseColorTemperature(true);
    EXPECT_FLOAT_EQ(light.GetFinalColor().r, 1.0f);   // no settings: intensity first, no temperature
    GraphicsSettings* settings = Object::Produce<GraphicsSettings>();
    m_Objects.push_back(settings);
    SetGameManager(kGraphicsSettings, settings);
    // No setter of the light is called after this, so the new final colour can only come from the
    // hook's recomputation.
    settings->SetLightsUseLinearIntensity(true);
    const ColorRGBAf filter = CorrelatedColorTemperatureToRGB(2000.0f);
    EXPECT_FLOAT_EQ(light.GetFinalColor().r, GammaToLinearSpace(0.5f) * 2.0f * filter.r);
    EXPECT_FLOAT_EQ(light.GetFinalColor().b, GammaToLinearSpace(0.5f) * 2.0f * filter.b);
    settings->SetLightsUseLinearIntensity(false);
    EXPECT_FLOAT_EQ(light.GetFinalColor().r, 1.0f);
    // Empties the manager slot before TearDown deletes the settings; otherwise the slot would
    // point at a deleted object.
    SetGameManager(kGraphicsSettings, nullptr);
}

// A light whose flare resolves keeps one flare entry while it is added: a point light its
// position, a directional light its forward direction, the shader colour, its layer bit, layers 1
// and 2 ignored, the default strength and fade speed without render settings; the entry is freed
// when the light is disabled, its flare cleared or the flare asset destroyed.
TEST_F(LightTest, AFlareEntryFollowsTheLightWhileItsFlareResolves)
{
    // The manager is global. The handle 0 expected below requires that no entry is left over from
    // elsewhere.
    GetFlareManager().Clear();
    Light& light = Make(Vector3f(1, 2, 3));
    light.SetLightType(kLightPoint);
    light.GetGameObject().SetLayer(4);
    // For flares -1 means no entry, because 0 is a valid index into Flares(). Halo handles differ:
    // there 0 means none.
    EXPECT_EQ(-1, light.GetFlareHandle());
    Flare* flare = Object::Produce<Flare>();
    light.SetFlare(PPtr<Flare>(flare));
    ASSERT_EQ(0, light.GetFlareHandle());
    const FlareEntry& entry = GetFlareManager().Flares()[0];
    EXPECT_TRUE(entry.inUse);
    EXPECT_FALSE(entry.directional);
    EXPECT_EQ(Vector3f(1, 2, 3), entry.position);
    EXPECT_EQ(flare->GetInstanceID(), entry.flareAsset);
    EXPECT_EQ(1 << 4, entry.layer);
    // Layers 1 and 2 as bits: 2 + 4 = 6.
    EXPECT_EQ(6, entry.ignoredLayers);
    EXPECT_EQ(1.0f, entry.brightness);
    EXPECT_EQ(3.0f, entry.fadeSpeed);
    EXPECT_EQ(light.GetSharedLightData()->shaderRecord.color, entry.color);

    // For a directional light the entry's position field carries the forward direction, so a
    // reader of the entry has to look at the directional flag first.
    light.SetLightType(kLightDirectional);
    EXPECT_TRUE(GetFlareManager().Flares()[0].directional);
    EXPECT_EQ(light.GetSharedLightData()->GetForward(), GetFlareManager().Flares()[0].position);
    // Disabling frees the slot but leaves it in the array with inUse cleared. That is why entry 0
    // can still be inspected, and why enabling the light again gets handle 0 back.
    light.SetEnabled(false);
    EXPECT_EQ(-1, light.GetFlareHandle());
    EXPECT_FALSE(GetFlareManager().Flares()[0].inUse);
    light.SetEnabled(true);
    EXPECT_EQ(0, light.GetFlareHandle());
    // Deleting the asset does not touch the entry by itself; the light finds out when a later
    // setter refreshes it.
    Object::Delete(flare);
    light.SetIntensity(2.0f);   // a dead flare releases the entry at the next refresh
    EXPECT_EQ(-1, light.GetFlareHandle());
    EXPECT_FALSE(GetFlareManager().Flares()[0].inUse);
    GetFlareManager().Clear();
}

// A light that draws a halo keeps one entry while it is added: its position, the shader colour
// scaled by the halo strength (0.5 without render settings), its layer bit and strength x range;
// the entry follows the transform and goes when the halo is turned off or the light disabled.
TEST_F(LightTest, AHaloEntryFollowsTheLightWhileItDrawsOne)
{
    // Halos are global too, and the counts below assume that this light's halo is the only one.
    GetHalos().clear();
    Light& light = Make(Vector3f(1, 2, 3));
    light.SetLightType(kLightPoint);
    light.SetRange(4.0f);
    light.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(0, light.GetHaloHandle());
    EXPECT_TRUE(GetHalos().empty());
    light.GetGameObject().SetLayer(3);
    light.SetDrawHalo(true);
    ASSERT_NE(0, light.GetHaloHandle());
    const HaloEntry* halo = FindHalo(light.GetHaloHandle());
    ASSERT_NE(nullptr, halo);
    EXPECT_EQ(Vector3f(1, 2, 3), halo->position);
    // Halo strength 0.5 times range 4.
    EXPECT_EQ(2.0f, halo->radius);
    EXPECT_EQ(1 << 3, halo->layers);
    // The strength is converted to gamma space before it scales the colour, so the factor is about
    // 0.735 and not 0.5. It applies to alpha as well.
    const float scale = LinearToGammaSpace(0.5f);
    const ColorRGBAf record = light.GetSharedLightData()->shaderRecord.color;
    // The entry stores bytes per channel, so the expected colour goes through the same rounding
    // and can be compared exactly.
    EXPECT_EQ(ColorRGBA32(ColorRGBAf(record.r * scale, record.g * scale, record.b * scale, record.a * scale)),
              halo->color);

    // The halo is looked up again by handle after the move instead of reusing the earlier pointer,
    // which need not survive a change to the list.
    static_cast<Transform*>(light.GetGameObject().GetTransform())->SetPosition(Vector3f(-1, 0, 5));
    EXPECT_EQ(Vector3f(-1, 0, 5), FindHalo(light.GetHaloHandle())->position);
    light.SetDrawHalo(false);
    EXPECT_EQ(0, light.GetHaloHandle());
    EXPECT_TRUE(GetHalos().empty());
    light.SetDrawHalo(true);
    EXPECT_EQ(1u, GetHalos().size());
    light.SetEnabled(false);
    EXPECT_TRUE(GetHalos().empty());
    light.SetEnabled(true);
    EXPECT_EQ(1u, GetHalos().size());
    // The halo has to go with a destroyed light as well. The list is cleared on the next line so
    // that TearDown does not destroy the game object again; the light reference is dead from here
    // on.
    DestroyGameObjectHierarchy(light.GetGameObject());
    m_GameObjects.clear();
    EXPECT_TRUE(GetHalos().empty());
}

// Runs one light through the four types and checks what each writes to the shader record. The
// record's fields change meaning with the type, above all position and range.
TEST_F(LightTest, ShaderRecordByTypeFollowsTheTransform)
{
    // EulerToQuaternion takes radians, hence the factor. The quarter turn about y makes the
    // light's forward direction +x.
    Light& light = Make(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0, 90, 0) * (3.14159265f / 180.0f)));
    light.SetRange(5.0f);
    const LightShaderRecord& r = light.GetLightData().shaderRecord;
    EXPECT_EQ(r.position, Vector4f(1, 2, 3, 1));
    EXPECT_EQ(r.spotDirection, Vector4f(1, 0, 0, 0));
    EXPECT_FLOAT_EQ(r.attenuation, 1.0f);
    EXPECT_EQ(r.spotAngle, -1.0f);
    EXPECT_EQ(r.range, 5.0f);
    EXPECT_EQ(r.type, 2.0f);

    light.SetLightType(kLightSpot);
    const LightShaderRecord& spot = light.GetLightData().shaderRecord;
    EXPECT_NEAR(spot.spotDirection.x, 1.0f, 1e-6f);   // turned 90 degrees about y: +z becomes +x
    EXPECT_NEAR(spot.spotDirection.z, 0.0f, 1e-6f);
    EXPECT_EQ(spot.spotAngle, 30.0f);

    // A directional light puts its direction into position and marks it with w = 0, where a point
    // light has w = 1. Its attenuation is 0 because distance plays no part.
    light.SetLightType(kLightDirectional);
    const LightShaderRecord& sun = light.GetLightData().shaderRecord;
    EXPECT_NEAR(sun.position.x, 1.0f, 1e-6f);
    EXPECT_EQ(sun.position.w, 0.0f);
    EXPECT_EQ(sun.attenuation, 0.0f);

    // Moving the transform of an added light refreshes its matrices and record.
    light.SetLightType(kLightPoint);
    // No setter of the light is called; the transform change alone has to refresh the matrices and
    // the record.
    static_cast<Transform*>(light.GetGameObject().GetTransform())->SetPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(light.GetLightData().shaderRecord.position, Vector4f(4, 5, 6, 1));
    EXPECT_EQ(light.GetWorldPosition(), Vector3f(4, 5, 6));

    light.SetLightType(kLightArea);
    // An area light reports its derived range instead of the stored 5: sqrt(200 * 1 - 1) times
    // half the longer side, 2 / 2, gives about 14.1.
    light.SetAreaSize(Vector2f(2.0f, 1.0f));
    EXPECT_NEAR(light.GetLightData().shaderRecord.range, light.GetAreaRange(), 1e-6f);
    EXPECT_NEAR(light.GetAreaRange(), std::sqrt(199.0f), 1e-4f);
}

// A job may read a record while the main thread changes the light. A setter that finds a second
// reference therefore writes to a copy, and the holder keeps seeing the old values.
TEST_F(LightTest, AWriterCopiesTheRecordAJobHolds)
{
    Light& light = Make();
    SharedLightData* held = light.GetSharedLightData();
    held->Retain();   // a culling job's reference
    // The count is 2 at this point, so the setter copies the record, changes the copy and drops
    // the light's reference to the old one. What remains is the job's single reference, with
    // intensity still 1.
    light.SetIntensity(3.0f);
    EXPECT_NE(light.GetSharedLightData(), held);
    EXPECT_EQ(held->intensity, 1.0f);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(light.GetIntensity(), 3.0f);
    EXPECT_EQ(light.GetLightData().GetRefCount(), 1);
    // Fields the setter did not touch have to carry over into the copy.
    EXPECT_EQ(light.GetLightData().range, held->range);
    // Gives up the last reference, so the held pointer must not be used after this.
    held->Release();
    // Without another holder the record is written in place.
    const SharedLightData* own = light.GetSharedLightData();
    light.SetRange(2.0f);
    EXPECT_EQ(light.GetSharedLightData(), own);
}

// A point light keeps only a cube cookie, a spot light only a square 2D one, and a directional
// light takes a 2D cookie of any shape. The wrong kind is dropped silently; a 2D cookie that is
// not square on a spot light also logs an error.
TEST_F(LightTest, CookieKindAndTheSquareSpotRule)
{
    Texture2D* square = MakeTexture(64, 64);
    Texture2D* wide = MakeTexture(256, 128);
    Cubemap* cube = MakeCubemap(32);
    struct Case
    {
        const char* what;
        int32_t type;
        Texture* cookie;
        bool kept;
        size_t errors;
    };
    const Case cases[] = {
        {"point, 2D", kLightPoint, square, false, 0},
        {"point, cube", kLightPoint, cube, true, 0},
        {"spot, cube", kLightSpot, cube, false, 0},
        {"spot, 256x128", kLightSpot, wide, false, 1},
        {"spot, square", kLightSpot, square, true, 0},
        {"directional, 256x128", kLightDirectional, wide, true, 0},
    };
    for (const Case& c : cases)
    {
        Light& light = Make();
        light.SetLightType(c.type);
        light.SetCookie(c.cookie);
        EXPECT_TRUE(light.GetLightData().hasCookie) << c.what;   // scripts' values stay until the check
        LogCapture log;
        light.CheckConsistency();
        // Recomputes the derived cookie fields after CheckConsistency has settled the reference;
        // the expectations below cover both the reference and the derived copy.
        light.SetLightDirty();
        EXPECT_EQ(light.GetCookie() != nullptr, c.kept) << c.what;
        EXPECT_EQ(light.GetLightData().hasCookie, c.kept) << c.what;
        EXPECT_EQ(log.CountOf(kSquareCookieError), c.errors) << c.what << ": " << log.Console();
        // Together with the count of the known message this shows that nothing else was logged.
        EXPECT_EQ(log.Count(), c.errors) << c.what;
        if (c.kept)
        {
            // The record carries its own copy of the texture's ID, size and dimension, so a reader
            // of the record does not need the texture object.
            const LightCookieTexture& t = light.GetLightData().cookieTexture;
            EXPECT_EQ(t.textureID, c.cookie->GetTextureID());
            EXPECT_EQ(t.width, c.cookie->GetDataWidth());
            EXPECT_EQ(t.dimension, c.cookie->GetDimension());
        }
        else
            EXPECT_EQ(light.GetLightData().cookieTexture.textureID, 0) << c.what;
    }
    // A reference that resolves to nothing counts as no cookie and is kept for a later load.
    Light& light = Make();
    // Written directly, since SetCookie takes a live texture. The ID belongs to no object made
    // here, so the reference cannot resolve.
    light.UnshareLightData();
    light.GetSharedLightData()->cookie = PPtr<Texture>::FromInstanceID(987654);
    light.CheckConsistency();
    light.SetLightDirty();
    EXPECT_FALSE(light.GetLightData().hasCookie);
    EXPECT_EQ(light.GetLightData().cookieTexture.textureID, 0);
}

// Covers the order of the global light list, the choice of the main light and the limits below
// which a light counts as lighting nothing.
TEST_F(LightTest, AddedLightsInOrderAndTheMainLight)
{
    Light& a = Make();
    Light& b = Make();
    Light& c = Make();
    std::vector<Light*> order;
    for (Light* l = Light::GetFirstLight(); l != nullptr; l = Light::GetNextLight(l))
        order.push_back(l);
    EXPECT_EQ(order, (std::vector<Light*>{&a, &b, &c}));
    // Re-adding moves a light to the end; disabling takes it out.
    a.SetEnabled(false);
    EXPECT_FALSE(a.IsInLightList());
    // Taking a out and adding it again gives b, c, a; removing b then leaves c, a.
    a.SetEnabled(true);
    b.SetEnabled(false);
    order.clear();
    for (Light* l = Light::GetFirstLight(); l != nullptr; l = Light::GetNextLight(l))
        order.push_back(l);
    EXPECT_EQ(order, (std::vector<Light*>{&c, &a}));
    b.SetEnabled(true);

    // The lights exist and are enabled, but point lights do not qualify as main light.
    EXPECT_EQ(Light::FindMainLight(false), nullptr);   // no directional light yet
    for (Light* l : {&a, &b, &c})
        l->SetLightType(kLightDirectional);
    a.SetIntensity(2.0f);
    b.SetIntensity(0.5f);
    // Shadows weigh in the choice: b counts as 0.5 * 16 = 8 against 2 for a. The 10 of c would
    // beat both if its render mode did not rule it out.
    b.SetShadows(kShadowsHard);   // x16 beats a
    c.SetIntensity(10.0f);
    c.SetRenderMode(kLightRenderModeNotImportant);   // never the main light
    EXPECT_EQ(Light::FindMainLight(false), &b);
    // With an empty culling mask b lights no layer, so this lookup falls to a, although b still
    // has the higher weight.
    b.SetCullingMask(0);
    EXPECT_EQ(Light::FindMainLight(true), &a);
    // Equals: the first wins.
    Light* pair[] = {&a, &a};
    // A later light has to be strictly brighter to replace an earlier one, so the result does not
    // depend on anything but list order when lights are equal.
    EXPECT_EQ(Light::PickBrightest(pair, 2), 0);
    Light* none[] = {&c};
    // No candidate is left when the only light is marked not important, and -1 says so.
    EXPECT_EQ(Light::PickBrightest(none, 1), -1);

    // Lit-for-mask limits.
    Light& spot = Make();
    spot.SetLightType(kLightSpot);
    EXPECT_TRUE(spot.IsLitForMask(1));
    // Zero is reachable because the setter stores the angle unclamped. It rules the light out as a
    // spot only: the same angle is ignored once the type becomes point.
    spot.SetSpotAngle(0.0f);
    EXPECT_FALSE(spot.IsLitForMask(1));
    spot.SetLightType(kLightPoint);
    EXPECT_TRUE(spot.IsLitForMask(1));
    // A light this dim counts as off even though its intensity is above zero.
    spot.SetIntensity(0.0005f);
    EXPECT_FALSE(spot.IsLitForMask(1));
}

// --- Stored form ---

// Version 8 with the colour under its former name "m_ColorFilter" and the bounce intensity under
// "m_IndirectIntensity".
struct LightRenamedFields
{
    int32_t type = kLightSpot;
    ColorRGBAf color{0.25f, 0.5f, 0.75f, 1.0f};
    float bounce = 3.0f;
    // The stand-alone layouts give the same type name as the real component, so the data they
    // write is read as a Light.
    static const char* GetTypeString() { return "Light"; }
    template <class T>
    void Transfer(T& transfer)
    {
        // The current version, so no version upgrade runs and the former names alone decide how
        // the values are found.
        transfer.SetVersion(8);
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(color, "m_ColorFilter");
        transfer.Transfer(bounce, "m_IndirectIntensity");
    }
};

// The fields older versions converted.
struct LightOlderVersion
{
    // The cases below fill this struct by position, so the order of the fields must stay as it is
    // or their initialisers must change too.
    int version = 2;
    float intensity = 0.5f;
    float spotAngle = 40.0f;
    LightBakingOutput baking;
    bool actuallyLightmapped = true;
    // Not stored itself; it decides whether m_ActuallyLightmapped is written, to cover data that
    // lacks the field.
    bool storeActuallyLightmapped = true;
    float temperature = 4000.0f;
    static const char* GetTypeString() { return "Light"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(intensity, "m_Intensity");
        transfer.Transfer(spotAngle, "m_SpotAngle");
        transfer.Transfer(baking, "m_BakingOutput");
        if (storeActuallyLightmapped)
        {
            transfer.Transfer(actuallyLightmapped, "m_ActuallyLightmapped");
            // Pads after the one-byte bool so that the float that follows starts on an aligned
            // offset.
            transfer.Align();
        }
        transfer.Transfer(temperature, "m_ColorTemperature");
    }
};

// Checks the layout by name, order and type, then a write and read of changed values, then damaged
// bytes. A new, moved or renamed stored field makes the first part fail, as a reminder that
// existing data is affected.
TEST_F(LightTest, StoredFormRoundTripsInItsOrder)
{
    Light& light = Make();
    TypeTree tree;
    GenerateTypeTree(light, tree, kNoTransferOptions);
    const char* names[] = {"m_GameObject", "m_Enabled", "m_Type", "m_Color", "m_Intensity", "m_Range", "m_SpotAngle",
                           "m_CookieSize", "m_Shadows", "m_Cookie", "m_DrawHalo", "m_BakingOutput", "m_Flare",
                           "m_RenderMode", "m_CullingMask", "m_Lightmapping", "m_AreaSize", "m_BounceIntensity",
                           "m_ColorTemperature", "m_UseColorTemperature"};
    TypeTreeIterator child = tree.Root().FirstChild();
    for (const char* name : names)
    {
        ASSERT_FALSE(child.IsNull()) << name;
        EXPECT_STREQ(child.Name(), name);
        child = child.NextSibling();
    }
    // Nothing may follow the last listed name; without this line an extra field at the end would
    // go unnoticed.
    EXPECT_TRUE(child.IsNull());
    EXPECT_EQ(tree.Root().GetNode().m_Version, 8);
    EXPECT_STREQ(tree.Root().FindChild("m_Color").Type(), "ColorRGBA");
    EXPECT_STREQ(tree.Root().FindChild("m_Shadows").Type(), "ShadowSettings");
    // A dotted path reaches into a nested struct, here the near plane within the shadow settings.
    EXPECT_STREQ(tree.Root().FindChild("m_Shadows.m_NearPlane").Type(), "float");
    EXPECT_STREQ(tree.Root().FindChild("m_Cookie").Type(), "PPtr<Texture>");
    EXPECT_STREQ(tree.Root().FindChild("m_Flare").Type(), "PPtr<Flare>");
    EXPECT_STREQ(tree.Root().FindChild("m_BakingOutput.lightmappingMask").Type(), "int");
    EXPECT_STREQ(tree.Root().FindChild("m_CullingMask").Type(), "BitField");
    EXPECT_STREQ(tree.Root().FindChild("m_AreaSize").Type(), "Vector2f");

    // Most values differ from the defaults of a new light, so a field that was not read would show
    // up as its default.
    light.SetLightType(kLightSpot);
    light.SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    light.SetIntensity(2.5f);
    light.SetSpotAngle(45.0f);
    light.SetShadows(kShadowsSoft);
    light.SetShadowNearPlane(0.3f);
    light.SetDrawHalo(true);
    light.SetCullingMask(0x30u);
    light.SetAreaSize(Vector2f(2.0f, 3.0f));
    light.SetColorTemperature(5000.0f);
    light.SetUseColorTemperature(true);
    const TransferBytes bytes = WriteObjectBytes(light);
    Light& loaded = *Object::Produce<Light>();
    ASSERT_TRUE(ReadObjectBytes(loaded, bytes));
    const SharedLightData& d = loaded.GetLightData();
    EXPECT_EQ(d.type, kLightSpot);
    EXPECT_EQ(d.color, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(d.intensity, 2.5f);
    EXPECT_EQ(d.spotAngle, 45.0f);
    EXPECT_EQ(d.shadows.m_Type, kShadowsSoft);
    EXPECT_EQ(d.shadows.m_NearPlane, 0.3f);
    EXPECT_TRUE(d.drawHalo);
    EXPECT_EQ(d.cullingMask.m_Bits, 0x30u);
    EXPECT_EQ(d.areaSize, Vector2f(2.0f, 3.0f));
    EXPECT_EQ(d.colorTemperature, 5000.0f);
    EXPECT_TRUE(d.useColorTemperature);

    // Hostile bytes end cleanly; the clamps leave finite derived values.
    std::mt19937 random(108);
    // The generator has a fixed seed, so a failing round repeats with the same number, which the
    // assertions print.
    for (int i = 0; i < 200; ++i)
    {
        LogCapture quiet;
        // The result is ignored on purpose: a damaged read may fail or succeed, and the light has
        // to be usable in both cases.
        ReadObjectBytes(loaded, MutatedCopy(bytes, random));
        // The damaged bytes may have filled the game object reference with anything, so it is
        // cleared before the light does further work.
        loaded.SetGameObjectInternal(nullptr);
        loaded.CheckConsistency();
        loaded.SetLightDirty();
        // Fetched again in each round, since the light may have replaced its record. An angle of
        // at least 1 degree keeps the cotangent finite, at most about 115 for half a degree.
        const SharedLightData& m = loaded.GetLightData();
        ASSERT_GE(m.spotAngle, 1.0f) << i;
        ASSERT_LE(m.spotAngle, 179.0f) << i;
        ASSERT_TRUE(std::isfinite(m.cotanHalfSpotAngle)) << i;
        ASSERT_FALSE(std::isnan(m.areaRange)) << i;
    }
    loaded.SetGameObjectInternal(nullptr);
    Object::Delete(&loaded);
}

TEST_F(LightTest, RenamedFieldsReadUnderTheirFormerNames)
{
    Light& light = *Object::Produce<Light>();
    m_Objects.push_back(&light);
    LightRenamedFields layout;
    // Reads the small layout into a real light: colour and bounce intensity must arrive although
    // their stored names differ from today's, and the type shows that an unchanged name still
    // works beside them.
    ASSERT_TRUE(ReadOlderLayout(layout, light));
    EXPECT_EQ(light.GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));   // "m_ColorFilter" is the former name
    EXPECT_EQ(light.GetBounceIntensity(), 3.0f);
    EXPECT_EQ(light.GetLightType(), kLightSpot);
}

// Each case stores the fields in an older version's layout and checks the light after reading.
// Upgrades add up: version 2 data gets its cookie size from the spot angle (40 * 2 = 80) and also
// the doubled intensity, the new lightmapping mask and the temperature reset of the later
// versions.
TEST_F(LightTest, OlderVersionsAreUpgraded)
{
    struct Case
    {
        const char* what;
        LightOlderVersion layout;
        int32_t colorSpace;
        float cookieSize, intensity;
        int32_t mask;
        float temperature;
    };
    // Values different from the defaults, so it shows whether an upgrade resets them (up to
    // version 6) or keeps them (from version 7).
    LightBakingOutput baked;
    baked.probeOcclusionLightIndex = 3;
    baked.occlusionMaskChannel = 2;
    baked.lightmappingMask = 4;
    const Case cases[] = {
        // Version 2: the cookie size follows the spot angle; every later upgrade applies too.
        {"v2", {2, 0.5f, 40.0f, baked, true, true, 4000.0f}, kGammaColorSpace, 80.0f, 1.0f, kLightmappingMaskBaked, 6570.0f},
        // Version 5 in a linear project: the doubled intensity converted to gamma space.
        {"v5 linear", {5, 0.5f, 40.0f, baked, false, true, 4000.0f}, kLinearColorSpace, 10.0f, 1.0f, 0, 6570.0f},
        {"v5 linear 0.2", {5, 0.2f, 40.0f, baked, false, true, 4000.0f}, kLinearColorSpace, 10.0f,
         LinearToGammaSpace(0.4f), 0, 6570.0f},
        // Version 6 without "m_ActuallyLightmapped": from the stored mask.
        {"v6 absent", {6, 0.5f, 40.0f, baked, false, false, 4000.0f}, kGammaColorSpace, 10.0f, 0.5f,
         kLightmappingMaskBaked, 6570.0f},
        {"v7", {7, 0.5f, 40.0f, baked, false, false, 4000.0f}, kGammaColorSpace, 10.0f, 0.5f, 4, 6570.0f},
        {"v8", {8, 0.5f, 40.0f, baked, false, false, 4000.0f}, kGammaColorSpace, 10.0f, 0.5f, 4, 4000.0f},
    };
    for (const Case& c : cases)
    {
        // Has to be set before the read, because the intensity upgrade asks for the colour space:
        // 0.2 doubles to 0.4 and in a linear project is then converted to gamma.
        gColorSpace = c.colorSpace;
        Light& light = *Object::Produce<Light>();
        m_Objects.push_back(&light);
        // The layout does not store this flag. Set beforehand, it shows that reading data older
        // than version 8 turns it off, while version 8 data leaves it alone.
        light.SetUseColorTemperature(true);
        LightOlderVersion layout = c.layout;
        ASSERT_TRUE(ReadOlderLayout(layout, light)) << c.what;
        const SharedLightData& d = light.GetLightData();
        EXPECT_FLOAT_EQ(d.cookieSize, c.cookieSize) << c.what;
        EXPECT_FLOAT_EQ(d.intensity, c.intensity) << c.what;
        EXPECT_EQ(d.bakingOutput.lightmappingMask, c.mask) << c.what;
        EXPECT_EQ(d.colorTemperature, c.temperature) << c.what;
        EXPECT_EQ(d.useColorTemperature, c.layout.version >= 8) << c.what;
        // Up to version 6 the stored occlusion index 3 and channel 2 are discarded for -1, and the
        // mask is rebuilt from m_ActuallyLightmapped or, where that is absent, from whether the
        // stored mask was set.
        if (c.layout.version <= 6)
        {
            EXPECT_EQ(d.bakingOutput.probeOcclusionLightIndex, -1) << c.what;
            EXPECT_EQ(d.bakingOutput.occlusionMaskChannel, -1) << c.what;
        }
        else
            EXPECT_EQ(d.bakingOutput.probeOcclusionLightIndex, 3) << c.what;
    }
}
}  // namespace

// A light's six event lists: a shadow pass runs only the buffers whose mask has its bit, and a
// destroyed light gives back its references.
TEST_F(LightTest, CommandBuffersRunByTheirPassMask)
{
    Light& light = Make();
    CommandBufferEventLists& lists = light.GetCommandBufferLists();
    EXPECT_EQ(lists.GetEventCount(), kLightEventCount);
    // Collects the global properties the buffers set, which makes it visible which of them ran.
    ShaderPropertySheet globals(MemLabel::Test);
    PassApplyContext context;
    context.m_GlobalProperties = &globals;
    RenderingCommandBuffer* passes[2];
    for (int32_t i = 0; i < 2; ++i)
    {
        passes[i] = VEXRA_NEW(RenderingCommandBuffer, MemLabel::Test)(MemLabel::Test, "Pass");
        // The arguments are the property's index and the raw bits of the float 1.0. Each buffer
        // writes its own property, 5 or 6, so their effects can be told apart.
        const int32_t args[2] = {5 + i, 0x3F800000};
        AppendRenderingCommand(*passes[i], kRenderCommandSetGlobalFloat, args, sizeof(args));
        // The masks are 1 for the first buffer and 2 for the second; the list takes a reference of
        // its own to each.
        lists.AddBuffer(kLightEventBeforeShadowMapPass, passes[i], 1u << i);
    }
    // Pass mask 2 shares a bit with the second buffer only, so property 6 appears while 5 stays
    // absent, which a negative offset indicates.
    lists.ExecuteEvent(kLightEventBeforeShadowMapPass, 0x2u, m_Device, context);
    EXPECT_LT(globals.FindFloatOffset(5), 0);
    EXPECT_GE(globals.FindFloatOffset(6), 0);
    // Even with all mask bits set, another event must not run the buffers added for the first one.
    lists.ExecuteEvent(kLightEventAfterShadowMapPass, 0xFFFFFFFFu, m_Device, context);
    EXPECT_LT(globals.FindFloatOffset(5), 0);

    // The count goes to 3: the creating reference, the light's and this one. Destroying the light
    // has to bring it down to 2, and the extra reference keeps the buffer readable for that check.
    passes[0]->Retain();
    DestroyGameObjectHierarchy(light.GetGameObject());
    m_GameObjects.clear();
    EXPECT_EQ(passes[0]->GetRefCount(), 2);  // the test's two; the light's went with it
    // The first buffer still has two references from the test, the second only its creating one,
    // so they need two releases and one.
    passes[0]->Release();
    passes[0]->Release();
    passes[1]->Release();
}
