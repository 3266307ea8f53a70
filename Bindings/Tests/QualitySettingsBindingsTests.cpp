// VexraEngine.QualitySettings through its internal calls: the current level's vertical-sync
// interval and shadow distance, and the answers while the quality settings do not exist; the
// active colour space as the installed player settings answer it.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/PlayerSettings.h"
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

TEST_F(BindingsTest, QualitySettingsGiveThePlayersColorSpace)
{
    for (int32_t space : {1, 0})
    {
        static int32_t s_Answer = 0;
        s_Answer = space;
        SetActiveColorSpaceQuery([] { return s_Answer; });
        EXPECT_EQ(VexraEngine::QualitySettings::get_activeColorSpace(), space);
    }
    // The player settings' own query back, as every player settings object installs it.
    Object::Delete(Object::Produce<PlayerSettings>());
}
}  // namespace
