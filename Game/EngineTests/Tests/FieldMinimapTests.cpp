// The field minimap on scene objects: the marker follows the tracked object's X and Z (never its
// height), icons are made from the template as the placements need them (turned once, when made)
// and the surplus hidden, a placement without a row keeps its icon as it was, and the profile's
// map-icon flag stops the icon step.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/Field/FieldPlacements.h"
#include "Game/UI/Field/FieldMinimapPanel.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/Corvic/Scanned.h"

namespace FieldMinimapTests
{
using Game::FieldMinimapPanel;
using Game::SceneAnimatorLogic01;

class FieldMinimapTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Tags->RegisterTag(TagManager::kFirstUserTag + std::size(kTags), SceneAnimatorLogic01::kPlacementTag);
        Game::UserProfile::get_Instance()->SetMapIconFlag(true);
        m_Player = MakeSceneChild(nullptr, "Player");
        Tag(static_cast<GameObject*>(Native(m_Player)), FieldMinimapPanel::kPlayerTag);
        VexraEngine::GameObject* holder = MakeSceneChild(nullptr, "Placements");
        Tag(static_cast<GameObject*>(Native(holder)), SceneAnimatorLogic01::kPlacementTag);
        m_Logic = AddScript<SceneAnimatorLogic01>(static_cast<GameObject*>(Native(holder)));

        VexraEngine::GameObject* map = MakeSceneChild(nullptr, "Minimap");
        m_Marker = MakeSceneChild(map->get_transform(), "Marker")->get_transform();
        m_Icons = MakeSceneChild(map->get_transform(), "Icons")->get_transform();
        VexraEngine::GameObject* icon = MakeSceneChild(m_Icons, "Icon");
        icon->AddComponent<NGUI::UISprite>();
        MakeSceneChild(icon->get_transform(), "Name")->AddComponent<NGUI::UILabel>();
        m_Panel = AddScript<FieldMinimapPanel>(static_cast<GameObject*>(Native(map)));
        m_Panel->positionMarker = m_Marker;
        m_Panel->iconRoot = m_Icons;
        m_Made = {m_Player, holder, map};
    }
    // The tagged objects would be found by the next test's panel.
    void TearDown() override
    {
        for (VexraEngine::GameObject* made : m_Made)
            if (VexraEngine::Object::op_Implicit(made))
                VexraEngine::Object::DestroyImmediate(made);
        FieldSceneTest::TearDown();
    }

    VexraEngine::Transform* Icon(int32_t i) { return m_Icons->GetChild(i); }
    float TurnOf(int32_t i) { return Icon(i)->get_localEulerAngles().z; }

    VexraEngine::GameObject* m_Player = nullptr;
    SceneAnimatorLogic01* m_Logic = nullptr;
    VexraEngine::Transform* m_Marker = nullptr;
    VexraEngine::Transform* m_Icons = nullptr;
    FieldMinimapPanel* m_Panel = nullptr;
    cv::ScannedVector<VexraEngine::GameObject*> m_Made;
};

TEST_F(FieldMinimapTest, TheMarkerMapsWorldXAndZAndIgnoresHeight)
{
    m_Player->get_transform()->set_position(Vector3f(10.0f, 3.0f, -5.0f));
    m_Panel->UpdateMap();
    EXPECT_EQ(m_Marker->get_localPosition(), Vector3f(10.0f * 8.4f, -5.0f * 8.4f, 0.0f));
    m_Player->get_transform()->set_position(Vector3f(10.0f, 250.0f, -5.0f));
    m_Panel->UpdateMap();
    EXPECT_EQ(m_Marker->get_localPosition(), Vector3f(10.0f * 8.4f, -5.0f * 8.4f, 0.0f));
    EXPECT_NEAR(FieldMinimapPanel::IconPosition(30, 30).x, 5.04f, 1e-4f);
}

TEST_F(FieldMinimapTest, MorePlacementsMakeTurnedIconsAndFewerHideTheRest)
{
    Game::Localization::SetOverride(CV_LIT(u"403001_name"), CV_LIT(u"Chest"));
    const int32_t chest = 403001;
    m_Logic->AddPlacement(chest, 30, 30);
    m_Logic->AddPlacement(chest, 31, 29);
    m_Logic->AddPlacement(chest, 20, 40);
    m_Panel->UpdateMap();
    ASSERT_EQ(m_Icons->get_childCount(), 3);
    // The template keeps its own turn; the two made icons are turned.
    EXPECT_NEAR(TurnOf(0), 0.0f, 1e-3f);
    EXPECT_NEAR(TurnOf(1), 315.0f, 1e-3f);
    EXPECT_NEAR(TurnOf(2), 315.0f, 1e-3f);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Icon(i)->get_gameObject()->get_activeSelf()) << i;
    EXPECT_EQ(Utf8Of(Icon(1)->GetComponent<NGUI::UISprite>()->get_spriteName()), "block1_normal");
    EXPECT_EQ(Utf8Of(Icon(1)->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text()), "Chest");
    const Vector3f second = Icon(1)->get_localPosition();
    EXPECT_NEAR(second.x, (31 - 29.4f) * 8.4f, 1e-4f);
    EXPECT_NEAR(second.y, (29 - 29.4f) * 8.4f, 1e-4f);

    // One placement left, its id without a row: its icon shows unchanged, the rest are hidden and
    // reused icons keep their turn.
    m_Logic->get_Placements()->Clear();
    m_Logic->AddPlacement(1, 0, 0);
    m_Logic->AddPlacement(-7, 0, 0);
    m_Panel->UpdateMap();
    EXPECT_EQ(m_Icons->get_childCount(), 3);
    EXPECT_TRUE(Icon(0)->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(Icon(1)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(Icon(2)->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Icon(1)->get_localPosition(), second);
    EXPECT_NEAR(TurnOf(1), 315.0f, 1e-3f);

    // Without the map-icon flag the icons keep their state.
    Game::UserProfile::get_Instance()->SetMapIconFlag(false);
    m_Logic->get_Placements()->Clear();
    m_Panel->UpdateMap();
    EXPECT_TRUE(Icon(1)->get_gameObject()->get_activeSelf());
}

TEST_F(FieldMinimapTest, WithoutTheTrackedObjectTheUpdateStopsBeforeTheIcons)
{
    VexraEngine::Object::DestroyImmediate(m_Player);
    ASSERT_FALSE(VexraEngine::Object::op_Implicit(m_Player));
    ASSERT_EQ(VexraEngine::GameObject::FindWithTag(cv::Str(FieldMinimapPanel::kPlayerTag)), nullptr);
    m_Logic->AddPlacement(403001, 30, 30);
    m_Logic->AddPlacement(403001, 30, 30);
    m_Panel->UpdateMap();
    EXPECT_EQ(m_Icons->get_childCount(), 1);
}
}  // namespace FieldMinimapTests
