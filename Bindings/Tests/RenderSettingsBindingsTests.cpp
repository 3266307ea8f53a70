// VexraEngine.RenderSettings through its internal calls: the fog and ambient light of the settings
// in manager slot 26 read as stored, set unclamped with their dependent values refreshed, the
// ambient light and the sky colour as one property, and the answers while no settings exist.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/RenderLoop/RenderSettings.h"

namespace
{
TEST_F(BindingsTest, RenderSettingsReadAndSetTheActiveScenesFogAndAmbientLight)
{
    using Managed = VexraEngine::RenderSettings;
    EXPECT_EQ(Managed::get_fogMode(), 0);
    EXPECT_EQ(Managed::get_fogEndDistance(), 0.0f);
    Managed::set_fogEndDistance(5.0f);   // nothing to change
    EXPECT_EQ(Managed::INTERNAL_get_ambientLight(), ColorRGBAf(0, 0, 0, 0));

    ::RenderSettings* settings = Object::Produce<::RenderSettings>();
    SetGameManager(kRenderSettings, settings);
    EXPECT_EQ(Managed::get_fogMode(), 3);
    EXPECT_FLOAT_EQ(Managed::get_fogDensity(), 0.01f);
    // Stored as given: an end before the start stays so.
    Managed::set_fogStartDistance(50.0f);
    Managed::set_fogEndDistance(20.0f);
    EXPECT_EQ(Managed::get_fogStartDistance(), 50.0f);
    EXPECT_EQ(Managed::get_fogEndDistance(), 20.0f);
    ColorRGBAf fog(0.25f, 0.5f, 0.75f, 1.0f);
    Managed::INTERNAL_set_fogColor(fog);
    EXPECT_EQ(Managed::INTERNAL_get_fogColor(), fog);
    // The ambient light is the sky colour, and setting it refreshes the ambient probe (flat mode).
    settings->SetAmbientMode(::RenderSettings::kAmbientFlat);
    ColorRGBAf sky(1.0f, 0.0f, 0.0f, 1.0f);
    Managed::INTERNAL_set_ambientLight(sky);
    EXPECT_EQ(settings->GetAmbientSkyColor(), sky);
    EXPECT_EQ(settings->GetAmbientProbeInUse().sh[0], 1.0f);
    ColorRGBAf other(0.0f, 1.0f, 0.0f, 1.0f);
    Managed::INTERNAL_set_ambientSkyColor(other);
    EXPECT_EQ(Managed::INTERNAL_get_ambientLight(), other);
    Managed::set_ambientIntensity(3.0f);
    EXPECT_EQ(settings->GetAmbientIntensity(), 3.0f);
    Managed::set_reflectionIntensity(-2.0f);
    EXPECT_EQ(settings->GetReflectionIntensity(), -2.0f);

    SetGameManager(kRenderSettings, nullptr);
    Object::Delete(settings);
}
}  // namespace
