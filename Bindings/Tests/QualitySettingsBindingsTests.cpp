// VexraEngine.QualitySettings through its internal calls: the current level's vertical-sync
// interval and shadow distance, and the answers while the quality settings do not exist.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Textures/QualitySettings.h"

namespace
{
TEST_F(BindingsTest, QualitySettingsReadTheVSyncCountAndSetTheShadowDistanceOfTheCurrentLevel)
{
    EXPECT_EQ(VexraEngine::QualitySettings::get_vSyncCount(), 0);
    VexraEngine::QualitySettings::set_shadowDistance(5.0f);   // nothing to change

    ::QualitySettings* quality = Object::Produce<::QualitySettings>();
    quality->Reset();
    SetGameManager(kQualitySettings, quality);
    quality->GetLevels()[5].vSyncCount = 2;
    EXPECT_EQ(VexraEngine::QualitySettings::get_vSyncCount(), 2);
    quality->SetCurrentIndex(0);
    EXPECT_EQ(VexraEngine::QualitySettings::get_vSyncCount(), 0);
    VexraEngine::QualitySettings::set_shadowDistance(-5.0f);
    EXPECT_EQ(quality->GetLevels()[0].shadowDistance, 0.0f);
    VexraEngine::QualitySettings::set_shadowDistance(25.0f);
    EXPECT_EQ(quality->GetShadowDistance(), 25.0f);
    EXPECT_EQ(quality->GetLevels()[1].shadowDistance, 20.0f);
    SetGameManager(kQualitySettings, nullptr);
    Object::Delete(quality);
}
}  // namespace
