// The route map panel on scene objects: node kinds and their badges and sizes from the route and
// the map rows, the marker and the visited nodes, a stored layout read back, replaced when it has
// the wrong count or is far too long, a walk that boxes itself in, a route past the node limit,
// and the two buttons (the home scene, the end-of-play report of kind 3).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/EngineTests/Tests/PopupSessionFixture.h"
#include "Game/EngineTests/Tests/RouteWalkScript.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/UI/Screens/Misc/RandomPickPanel.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace RouteMapTests
{
using Game::DataRecordSet;
using Game::RandomPickPanel;
using Game::RouteLayout;
using GameTests::LogText;

class RouteMapPanelTest : public PopupSessionTest
{
protected:
    void SetUp() override
    {
        PopupSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        DataRecordSet::get_Instance()->ClearRoute();
        Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 1, false);
    }
    void TearDown() override
    {
        RouteLayout::SetDefaultPicker(nullptr, nullptr);
        Game::GameSceneManager::SetInstance(nullptr);
        DataRecordSet::get_Instance()->ClearRoute();
        DataRecordSet::get_Instance()->firstKind = 0;
        PopupSessionTest::TearDown();
    }
    // The panel's tree (node container, title, marker with its arrow) and an inactive node prefab
    // (state, icon, badge); the panel wakes when the root is shown.
    RandomPickPanel* MakePanel()
    {
        if (m_Prefab == nullptr)
        {
            m_Prefab = MakeSceneChild(nullptr, "NodePrefab");
            m_Prefab->SetActive(false);
            for (const char* name : {"State", "Icon", "Badge"})
                MakeSceneChild(m_Prefab->get_transform(), name)->AddComponent<NGUI::UISprite>();
        }
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "RouteMap");
        root->SetActive(false);
        MakeSceneChild(root->get_transform(), "Nodes");
        m_Title = MakeSceneChild(root->get_transform(), "Title")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(MakeSceneChild(root->get_transform(), "Marker")->get_transform(), "Arrow");
        auto* panel = root->AddComponent<RandomPickPanel>();
        panel->nodePrefab = m_Prefab;
        root->SetActive(true);
        return panel;
    }
    static VexraEngine::Transform* Node(RandomPickPanel* panel, int32_t i) { return panel->NodeAt(i); }
    static NGUI::UISprite* NodePart(RandomPickPanel* panel, int32_t i, int32_t part)
    {
        return Node(panel, i)->GetChild(part)->GetComponent<NGUI::UISprite>();
    }
    static int32_t ShownNodes(RandomPickPanel* panel)
    {
        int32_t shown = 0;
        for (int32_t i = 0; i < panel->nodeContainer->get_childCount(); ++i)
            shown += panel->nodeContainer->GetChild(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
        return shown;
    }
    // Every shown node at a position of its own, inside the 600-unit map.
    static void ExpectPlacedApart(RandomPickPanel* panel)
    {
        std::set<std::pair<float, float>> seen;
        for (int32_t i = 0; i < panel->nodeCount; ++i)
        {
            const Vector3f at = Node(panel, i)->get_localPosition();
            EXPECT_TRUE(seen.insert({at.x, at.y}).second) << i;
            EXPECT_LE(std::abs(at.x), 301.0f) << i;
            EXPECT_LE(std::abs(at.y), 301.0f) << i;
        }
    }
    static void StoreLayoutText(const std::string& text)
    {
        Game::SecurePrefs::SetString(CV_LIT(RouteLayout::kStoreKey), cv::Str(text.c_str()));
    }
    static void AddRestNodes(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            DataRecordSet::get_Instance()->AddRouteNode(430000 + i % 5000, 0, false);
    }
    VexraEngine::GameObject* m_Prefab = nullptr;
    NGUI::UILabel* m_Title = nullptr;
};

// Each node's kind from its class and map row: a rest node 1, a stage node by its map key (extra
// 2, special 3, boss 4; a key with none carries the kind before), a special node the route's
// value + 100, a node of no class the carried kind (without the mark of the node before); a stage
// node without a map row adds no node.
TEST_F(RouteMapPanelTest, NodeKindsGiveTheirSizesAndBadges)
{
    ASSERT_GT(Game::MasterDataRegistry::get_Instance()->get_StageMapTable()->MergeAllJson(
                  CV_LIT(u"[{\"id\":401902,\"no\":902,\"mapKey\":\"map_boss_01\",\"fogEndDistance\":34}]")),
              0);
    DataRecordSet* route = DataRecordSet::get_Instance();
    route->AddRouteNode(430001, 0, false);       // rest: 1
    route->AddRouteNode(400002, 401087, true);   // map_extra_01, marked: -2
    route->AddRouteNode(5, 0, false);            // no class: 2, unmarked
    route->AddRouteNode(411001, 0, false);       // special: 5 + 100
    route->AddRouteNode(400003, 401902, false);  // boss: 4
    route->AddRouteNode(400004, 409999, true);   // no map row: no node
    route->AddRouteNode(610001, 401097, false);  // map_special_1: 3
    route->AddRouteNode(400005, 401082, false);  // scene_village: carries 3
    route->routeSpecialValue = 5;
    route->routeCurrentIndex = 3;
    route->routeTitle = CV_LIT(u"Route of the north");
    RandomPickPanel* panel = MakePanel();
    ASSERT_EQ(panel->nodeCount, 7);
    const struct
    {
        int32_t kind, size;
        const char* badge;  // null: hidden
        bool red;
    } expected[] = {{1, 45, nullptr, false}, {-2, 60, "Badge", true}, {2, 60, nullptr, false}, {105, 40, "Shine", false},
                    {4, 90, nullptr, false}, {3, 75, nullptr, false},  {3, 75, nullptr, false}};
    for (int32_t i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(panel->nodeKinds->get_Item(i), expected[i].kind);
        NGUI::UISprite* icon = NodePart(panel, i, 1);
        EXPECT_EQ(icon->get_width(), expected[i].size);
        EXPECT_EQ(icon->get_height(), expected[i].size);
        NGUI::UISprite* badge = NodePart(panel, i, 2);
        EXPECT_EQ(badge->get_gameObject()->get_activeSelf(), expected[i].badge != nullptr);
        if (expected[i].badge != nullptr)
        {
            EXPECT_EQ(Utf8Of(badge->get_spriteName()), expected[i].badge);
            EXPECT_EQ(badge->get_color().r, expected[i].red ? 1.0f : 0.0f);
            EXPECT_EQ(badge->get_color().g, expected[i].red ? 0.0f : 1.0f);
        }
        // Current node 3: nodes 0 and 1 are visited.
        NGUI::UISprite* state = NodePart(panel, i, 0);
        EXPECT_EQ(Utf8Of(state->get_spriteName()), i < 2 ? "check_on" : "check_off");
        EXPECT_EQ(state->get_color().r, i < 2 ? 0.0f : 1.0f);
    }
    EXPECT_EQ(ShownNodes(panel), 7);
    ExpectPlacedApart(panel);
    EXPECT_EQ(Text(m_Title), "Route of the north");
    const Vector3f markerAt = panel->marker->get_position(), nodeAt = Node(panel, 2)->get_position();
    EXPECT_NEAR(markerAt.x, nodeAt.x, 1e-3f) << "the marker sits on node current - 1";
    EXPECT_NEAR(markerAt.y, nodeAt.y, 1e-3f);
    EXPECT_TRUE(panel->marker->GetChild(0)->get_gameObject()->get_activeSelf());

    // Index 0 names no node: the marker's arrow hides; a first record of kind 5 puts it at the origin.
    route->routeCurrentIndex = 0;
    panel->OnEnable();
    EXPECT_FALSE(panel->marker->GetChild(0)->get_gameObject()->get_activeSelf());
    route->firstKind = 5;
    panel->OnEnable();
    EXPECT_TRUE(panel->marker->GetChild(0)->get_gameObject()->get_activeSelf());
    EXPECT_EQ(panel->marker->get_position().x, 0.0f);
    EXPECT_EQ(Utf8Of(NodePart(panel, 0, 0)->get_spriteName()), "check_off");
}

// The layout is made once and read back on the next visit; a stored layout of another count and
// one of 10 MB are logged and replaced by a new one for the nodes shown.
TEST_F(RouteMapPanelTest, TheStoredLayoutIsKeptOrReplaced)
{
    AddRestNodes(6);
    RandomPickPanel* first = MakePanel();
    std::vector<Vector3f> placed;
    for (int32_t i = 0; i < 6; ++i)
        placed.push_back(Node(first, i)->get_localPosition());
    RandomPickPanel* again = MakePanel();
    for (int32_t i = 0; i < 6; ++i)
    {
        const Vector3f at = Node(again, i)->get_localPosition();
        EXPECT_TRUE(at.x == placed[i].x && at.y == placed[i].y) << i;
    }

    const struct
    {
        std::string text;
        const char* line;
    } cases[] = {{R"([{"x":1,"y":2,"z":0},{"x":3,"y":4,"z":0}])", "holds 2 positions for 6 nodes"},
                 {"[" + std::string(10 * 1024 * 1024, ' ') + "]", "is too long"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        GameTests::ClearLog();
        StoreLayoutText(c.text);
        RandomPickPanel* panel = MakePanel();
        EXPECT_NE(LogText().find(c.line), std::string::npos) << LogText();
        EXPECT_EQ(ShownNodes(panel), 6);
        ExpectPlacedApart(panel);
        std::vector<Game::RoutePosition> stored;
        EXPECT_TRUE(RouteLayout::Load(6, stored)) << "the replacement is stored";
    }
}

// A walk that boxes itself in at distances 1 and 2 still places every node.
TEST_F(RouteMapPanelTest, ABoxedInWalkStillPlacesEveryNode)
{
    RouteWalkScript script = RouteWalkScript::BoxedIn();
    RouteLayout::SetDefaultPicker(&RouteWalkScript::Pick, &script);
    AddRestNodes(RouteWalkScript::kBoxedNodeCount);
    RandomPickPanel* panel = MakePanel();
    ASSERT_EQ(panel->nodeCount, RouteWalkScript::kBoxedNodeCount);
    EXPECT_EQ(ShownNodes(panel), RouteWalkScript::kBoxedNodeCount);
    ExpectPlacedApart(panel);
    EXPECT_GE(script.next, script.cells.size()) << "the scripted walk was followed";
}

// A route of 10,000 nodes shows its first kMaxNodes, with a log line.
TEST_F(RouteMapPanelTest, ALongRouteIsBoundedAndLogged)
{
    AddRestNodes(10000);
    GameTests::ClearLog();
    RandomPickPanel* panel = MakePanel();
    EXPECT_EQ(panel->nodeCount, RandomPickPanel::kMaxNodes);
    EXPECT_EQ(panel->nodeContainer->get_childCount(), RandomPickPanel::kMaxNodes);
    EXPECT_NE(LogText().find("The route has 10000 nodes; the route map shows its first 256"), std::string::npos)
        << LogText();
    ExpectPlacedApart(panel);
}

// The end-play button sends the end-of-play report of kind 3; the scene button goes home.
TEST_F(RouteMapPanelTest, TheButtonsEndThePlayOrGoHome)
{
    AddRestNodes(2);
    RandomPickPanel* panel = MakePanel();
    const size_t before = SettledSeenCount();
    // The scene change runs on the scene manager's routines: a manager placed in the scene.
    Game::GameSceneManager* scenes = MakeSceneChild(nullptr, "Scenes")->AddComponent<Game::GameSceneManager>();
    Game::GameSceneManager::SetInstance(scenes);
    panel->OnEndPlayButton();
    ASSERT_TRUE(Answered(before)) << LogText();
    const std::vector<GameTests::SeenFrame> seen = m_Server->Seen();
    size_t reports = 0;
    for (size_t i = before; i < seen.size(); ++i)
        if (seen[i].Int("code") == 1309)
        {
            ++reports;
            EXPECT_EQ(seen[i].Int("leadNumber"), 3);
            EXPECT_EQ(seen[i].Int("firstText"), 3);
        }
    EXPECT_EQ(reports, 1u);

    ASSERT_TRUE(PumpUntil([&] { return m_Client->PendingCount() == 0; }));
    Step(30);
    scenes->currentSceneName = CV_LIT(u"Field");
    panel->OnSceneButton();
    Step(30);
    EXPECT_EQ(Utf8Of(scenes->currentSceneName), "Home");
}
}  // namespace RouteMapTests
