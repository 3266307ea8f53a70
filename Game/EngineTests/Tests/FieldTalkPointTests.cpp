// The field's talk points and followers on a small field scene: a character registered by the
// registrar once the field manager is ready gets a marker; a tap on it walks the player's
// character to the spot in front of the character and opens its talk; its lines are picked among
// their variants; followers keep to their target until it is destroyed.
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Field/FieldManager.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Field/FieldTalkPoints.h"
#include "Game/UI/Field/FieldMessageDisplay.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
using Game::FieldManager;
using Game::FieldMessageDisplay;
using Game::NpcTalkPoint;
using Game::PlayController;
using Game::PopupManager;

// Draws the lowest value of each range and remembers the ranges asked for.
class LowestSource final : public Game::RandomSource
{
public:
    std::vector<std::pair<int32_t, int32_t>> ranges;
    double NextDouble() override { return 0.0; }
    // The upper bound is exclusive: Next(1, 3) records (1, 3) and returns 2. A draw over variants
    // 1 to n therefore lands on variant n, and the lines expected in the tests rest on that.
    int32_t Next(int32_t low, int32_t high) override
    {
        ranges.emplace_back(low, high);
        return high - 1;  // the highest the range allows
    }
};

std::string Text(cv::Str text) { return Utf8Of(text); }

class FieldTalkPointTest : public FieldSceneTest
{
protected:
    // Builds the scene without running any Start, so a test can still change or destroy objects
    // first. The tagged objects have to exist before the behaviours' Start runs; without the
    // message display's object, the talk point's Start logs a null reference.
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        Game::RandomUtil::SetSource(&m_Random);

        GameObject* player = MakeGameObject("Player");
        Tag(player, "PlayController");
        m_Controller = AddScript<PlayController>(player);
        m_Hero = MakeGameObject("Hero");
        m_Controller->character = Script(&TransformOf(m_Hero));

        GameObject* messages = MakeGameObject("Messages");
        Tag(messages, "FieldMessage");
        m_Display = AddScript<FieldMessageDisplay>(messages);

        GameObject* root = MakeGameObject("UI Root");
        Tag(root, "UIRoot");
        m_MarkerParent = MakeGameObject("FieldMarkers", &TransformOf(root));

        // The marker prefab: follow component, its button child, the button's sprite child.
        m_Prefab = MakeGameObject("Marker");
        AddScript<Game::UIFollowTarget>(m_Prefab);
        // The order of children matters: the tests reach the button as the marker's child 0 and
        // the sprite as the button's child 0.
        GameObject* button = MakeGameObject("Button", &TransformOf(m_Prefab));
        AddScript<NGUI::UIButton>(button);
        AddScript<NGUI::UISprite>(MakeGameObject("Icon", &TransformOf(button)));
        // The prefab is inactive, so a marker found active was switched on by the set-up and did
        // not merely inherit the state.
        m_Prefab->SetActive(false);

        GameObject* field = MakeGameObject("Field");
        Tag(field, "FieldManager");
        m_Field = AddScript<FieldManager>(field);
        m_Field->markerPrefab = static_cast<VexraEngine::GameObject*>(Wrap(m_Prefab));

        // A 10 by 10 field of ground tiles, cells (0..9, 0..9), scanned into the field grid.
        m_Controller->walkLayerMask = 1 << Game::GameSceneManager::kGroundLayer;
        // The tiles are scanned before Mira exists and before anything registers. The set-up looks
        // up the tile in front of her, and reserving her surroundings needs a filled grid.
        MakeGroundAndScan(0, 0, 9, 9);

        m_Characters = MakeGameObject("Characters");
        m_Mira = MakeGameObject("Mira", &TransformOf(m_Characters));
        // Cell (5, 5) lies at (-25, 0, -25). Cells up to three steps away are still inside the
        // field, so a missing object there means a reserved cell and not the field's edge.
        TransformOf(m_Mira).SetPosition(World(5, 5));
        m_Talk = AddScript<NpcTalkPoint>(m_Mira);
        AddScript<Game::FieldObstacle>(m_Mira);
        m_Registrar = AddScript<Game::FieldNpcRegistrar>(m_Characters);
    }
    void TearDown() override
    {
        // The random source is a member of this fixture, so the global pointer to it has to be
        // cleared before the fixture is destroyed.
        Game::RandomUtil::SetSource(nullptr);
        FieldSceneTest::TearDown();
    }
    // Script-side fields and setters take the VexraEngine type, while the fixture works with
    // engine transforms; Wrap crosses from one to the other, and Native goes back.
    static VexraEngine::Transform* Script(Transform* transform)
    {
        return static_cast<VexraEngine::Transform*>(Wrap(transform));
    }

    // The scene's start: each behaviour's Start, then frames until the manager is ready.
    void StartScene(int framesBeforeReady = 2)
    {
        // The registrar's Start begins a routine that waits for the manager's ready flag, so the
        // flag is raised only after the waiting frames. The last Frame() gives that routine the
        // step in which it registers Mira; without it the marker would still be null.
        NativeOf(m_Field).CallStart();
        NativeOf(m_Talk).CallStart();
        NativeOf(m_Registrar).CallStart();
        for (int i = 0; i < framesBeforeReady; ++i)
            Frame();
        m_Field->ready = true;
        Frame();
    }
    // Needs a finished set-up, since it reads through the marker; the same holds for
    // MarkerButton().
    GameObject* MarkerObject() { return static_cast<Transform*>(Native(m_Talk->marker.Get()))->GetGameObjectPtr(); }
    NGUI::UIButton* MarkerButton()
    {
        return Game::ComponentOf<NGUI::UIButton>(m_Talk->marker->GetChild(0));
    }
    // The world point over the centre of cell (x, y).
    static Vector3f World(int x, int y) { return Vector3f(static_cast<float>(x) - 30.0f, 0.0f, static_cast<float>(y) - 30.0f); }
    static bool CellHoldsObject(int x, int y) { return Game::GameSceneManager::GetInstance()->GetObjectAt(x, y) != nullptr; }

    LowestSource m_Random;
    PlayController* m_Controller = nullptr;
    FieldMessageDisplay* m_Display = nullptr;
    FieldManager* m_Field = nullptr;
    NpcTalkPoint* m_Talk = nullptr;
    Game::FieldNpcRegistrar* m_Registrar = nullptr;
    GameObject* m_Hero = nullptr;
    GameObject* m_MarkerParent = nullptr;
    GameObject* m_Prefab = nullptr;
    GameObject* m_Characters = nullptr;
    GameObject* m_Mira = nullptr;
};
}  // namespace

TEST_F(FieldTalkPointTest, TheRegistrarWaitsForTheManagerThenSetsUpEveryChild)
{
    // StartScene() is not used here because it raises the ready flag itself, and this test has to
    // look at the state before that.
    NativeOf(m_Talk).CallStart();
    NativeOf(m_Registrar).CallStart();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(m_Field->registeredNames, nullptr) << "nothing registers before the manager is ready";
    m_Field->ready = true;
    Frame();
    ASSERT_NE(m_Field->registeredNames, nullptr);
    ASSERT_EQ(m_Field->registeredNames->get_Count(), 1);
    EXPECT_EQ(Text(m_Field->registeredNames->get_Item(0)), "Mira");
    // The prefix is "field_" followed by the name of the registered child; the localisation keys
    // of its lines start with it.
    EXPECT_EQ(Text(m_Talk->linePrefix), "field_Mira");

    // The marker: under the interface root's marker parent, active, showing and following Mira.
    ASSERT_NE(m_Talk->marker, nullptr);
    GameObject* marker = MarkerObject();
    EXPECT_EQ(TransformOf(marker).GetParent(), &TransformOf(m_MarkerParent));
    EXPECT_TRUE(marker->IsActive());
    auto* follow = Game::ComponentOf<Game::UIFollowTarget>(m_Talk->marker.Get());
    ASSERT_NE(follow, nullptr);
    // Both sides are compared as engine objects, so the check does not depend on which script-side
    // wrapper was returned.
    EXPECT_EQ(Native(follow->target.Get()), &TransformOf(m_Mira));
    auto* sprite = Game::ComponentOf<NGUI::UISprite>(m_Talk->marker->GetChild(0)->GetChild(0));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(Text(sprite->mSpriteName), "Mira");
    ASSERT_NE(m_Display->names, nullptr);
    EXPECT_EQ(Text(m_Display->names->get_Item(0)), "Mira");
    // The approach target is the ground tile of the cell in front of Mira, taken from the grid,
    // and is where a tap later sends the hero.
    EXPECT_EQ(Native(m_Talk->approachTarget.Get()),
              Native(Game::GameSceneManager::GetInstance()->GetObjectAt(5, 6)->get_gameObject()));
}

TEST_F(FieldTalkPointTest, ARegistrarWithoutAFieldManagerRegistersNothing)
{
    // The tagged object without a field manager component: the routine ends at once.
    GameObject* field = static_cast<MonoBehaviour*>(Native(m_Field))->GetGameObjectPtr();
    // Only the component goes; its object keeps the tag, so the lookup by tag still succeeds and
    // the component is what is missing.
    DestroyObject(static_cast<MonoBehaviour*>(Native(m_Field)));
    NativeOf(m_Registrar).CallStart();
    EXPECT_EQ(NativeOf(m_Registrar).GetCoroutineCount(), 0u);

    // No object with the tag at all: a null reference the engine logs.
    DestroyObject(field);
    LogCapture capture;
    // A new registrar is used because the fixture's one has already had its Start.
    auto* second = AddScript<Game::FieldNpcRegistrar>(MakeGameObject("MoreCharacters"));
    NativeOf(second).CallStart();
    bool logged = false;
    for (const CapturedMessage& message : capture.Messages())
        logged |= message.message.find("NullReferenceException") != std::string::npos;
    EXPECT_TRUE(logged) << capture.Console();
    EXPECT_EQ(NativeOf(second).GetCoroutineCount(), 0u);
}

// Mira stands on cell (5, 5) facing +z: the spot in front is cell (5, 6), which stays walkable;
// the other twelve points around her are taken off the field grid.
TEST_F(FieldTalkPointTest, AnObstacleReservesItsSurroundingsButTheApproachCell)
{
    StartScene();
    // The cells not kept are those whose steps from (5, 5) in x and y add up to at most two, such
    // as (6, 6) with 1 + 1. (6, 7) with 1 + 2 and (5, 8) with 0 + 3 lie just outside and stay. The
    // approach cell (5, 6) is the one exception within reach.
    const struct
    {
        int x, y;
        bool kept;
    } cells[] = {{5, 5, false}, {5, 6, true},  {5, 4, false}, {6, 5, false}, {4, 5, false},
                 {5, 7, false}, {5, 3, false}, {7, 5, false}, {3, 5, false}, {6, 6, false},
                 {6, 4, false}, {4, 6, false}, {4, 4, false}, {5, 8, true},  {6, 7, true},
                 {8, 5, true},  {0, 0, true}};
    for (const auto& c : cells)
        EXPECT_EQ(CellHoldsObject(c.x, c.y), c.kept) << c.x << "," << c.y;
}

TEST_F(FieldTalkPointTest, ATapWalksTheCharacterThereAndOpensItsTalk)
{
    Game::Localization::SetOverride(CV_LIT(u"field_Mira_talk1"), CV_LIT(u"Hello there."));
    Game::Localization::SetOverride(CV_LIT(u"field_Mira_talk2"), CV_LIT(u"Nice weather."));
    StartScene();
    // Checked before the tap, so that the popup found open afterwards is the tap's doing.
    ASSERT_FALSE(PopupManager::IsPopupOpen(PopupManager::kFieldTalkPopup));

    // The tap reaches the talk point through the marker's button (the scene's input seam).
    MarkerButton()->OnClick();
    // No frame is stepped after the click: in this scene the walk and the arrival both complete
    // inside OnClick().
    EXPECT_TRUE(Near(PositionOf(m_Hero), World(5, 6))) << "the hero stands in front of Mira";
    // From cell (5, 6) back to Mira on (5, 5) is one step in -z, so the hero faces her on arrival.
    EXPECT_TRUE(Near(m_Controller->arrivalFacing, Vector3f(0, 0, -1)));
    EXPECT_EQ(m_Controller->walkInterfaceHides, 1);
    EXPECT_EQ(m_Field->pendingResets, 1);
    EXPECT_TRUE(PopupManager::IsPopupOpen(PopupManager::kFieldTalkPopup));
    Game::FieldMessageRecord* message = PopupManager::GetFieldMessage();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(Text(message->title), "Mira");
    EXPECT_EQ(Text(message->body), "Nice weather.") << "variants 1 and 2: the draw was 1 or 2";
    // Two variants are present, so the draw is over 1 and 2 with 3 as the exclusive bound; the
    // source returns 2, hence the text of talk2.
    EXPECT_EQ(m_Random.ranges.back(), (std::pair<int32_t, int32_t>(1, 3)));
    EXPECT_EQ(Native(message->anchor), &TransformOf(m_Mira));
    EXPECT_TRUE(m_Talk->hasTalked);

    // The talk's end shows the marker again; the list entry taps the same way.
    MarkerObject()->SetActive(false);
    m_Controller->EndTalk();
    EXPECT_TRUE(MarkerObject()->IsActive());
    // The hero is moved away and the popups are reset; otherwise the checks after the second tap
    // would pass on what the first one left behind.
    TransformOf(m_Hero).SetPosition(World(0, 0));
    PopupManager::Reset();
    EXPECT_TRUE(m_Display->Tap(CV_LIT(u"Mira")));
    EXPECT_TRUE(Near(PositionOf(m_Hero), World(5, 6)));
    EXPECT_TRUE(PopupManager::IsPopupOpen(PopupManager::kFieldTalkPopup));
    EXPECT_FALSE(m_Display->Tap(CV_LIT(u"Nobody")));
}

TEST_F(FieldTalkPointTest, LinesArePickedAmongTheirVariants)
{
    StartScene();
    // With variants 1 to 3 the range is (1, 4) and the draw gives 3. A gap at variant 1, eleven
    // variants or none at all lead to no draw, and variant 1 is asked for; where the table lacks
    // it, its key is shown instead.
    const struct
    {
        std::vector<int> present;
        std::pair<int32_t, int32_t> range;  // the draw asked of the generator (none when empty)
        const char* shown;
    } cases[] = {
        {{1, 2, 3}, {1, 4}, "line 3"},
        // Only variant 1 missing: variant 1 is asked for anyway, and the table shows its key.
        {{2, 3}, {0, 0}, "field_Mira_greet1"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {0, 0}, "line 1"},
        {{}, {0, 0}, "field_Mira_greet1"},
    };
    for (const auto& c : cases)
    {
        // Overrides outlast a case, so the variants of the one before would otherwise be counted
        // too.
        Game::Localization::ClearOverrides();
        for (int n : c.present)
            Game::Localization::SetOverride(cv::Str(("field_Mira_greet" + std::to_string(n)).c_str()),
                                            cv::Str(("line " + std::to_string(n)).c_str()));
        m_Random.ranges.clear();
        m_Talk->Greet();
        // A range ending in 0 stands for an empty list, so those cases also fail if the generator
        // is asked at all.
        const std::vector<std::pair<int32_t, int32_t>> expected =
            c.range.second == 0 ? std::vector<std::pair<int32_t, int32_t>>{}
                                : std::vector<std::pair<int32_t, int32_t>>{c.range};
        EXPECT_EQ(m_Random.ranges, expected) << c.shown;
        EXPECT_EQ(Text(PopupManager::GetFieldMessage()->body), c.shown);
    }
}

TEST_F(FieldTalkPointTest, TheTalkToggleShowsTheFirstLineThenTheAgainLineAndHides)
{
    StartScene();
    m_Field->SetTalkVisibleAll(true);
    // No overrides are set, so the body shows the key itself, which tells which line was chosen.
    EXPECT_EQ(Text(PopupManager::GetFieldMessage()->body), "field_Mira_hello1");
    m_Field->SetTalkVisibleAll(true);
    EXPECT_EQ(Text(PopupManager::GetFieldMessage()->body), "field_Mira_again1");
    EXPECT_TRUE(PopupManager::GetFieldMessage()->open);
    m_Field->SetTalkVisibleAll(false);
    // Hiding closes the message but keeps its record, so the flag is checked here and not the
    // pointer.
    EXPECT_FALSE(PopupManager::GetFieldMessage()->open);

    // With its talk disabled in the scene the toggle does nothing.
    PopupManager::Reset();
    m_Talk->talkEnabled = false;
    m_Field->SetTalkVisibleAll(true);
    EXPECT_EQ(PopupManager::GetFieldMessage(), nullptr);
}

TEST_F(FieldTalkPointTest, WithoutATalkActionTheCharacterGetsNoMarkerAndKeepsTheGrid)
{
    // The registrar is not started, so the Setup() call below is the only one Mira gets.
    NativeOf(m_Talk).CallStart();
    m_Talk->Approach();  // before any set-up: nothing
    EXPECT_TRUE(Near(PositionOf(m_Hero), Vector3f(0, 0, 0)));
    // The prefab is valid and only the action is null, so the missing marker follows from the
    // action alone.
    m_Talk->Setup(nullptr, CV_LIT(u"field_Solo"), static_cast<VexraEngine::GameObject*>(Wrap(m_Prefab)));
    EXPECT_EQ(Text(m_Talk->linePrefix), "field_Solo");
    EXPECT_EQ(m_Talk->marker, nullptr);
    // Mira's own cell is among those a full set-up takes off the grid; here it still holds its
    // tile.
    EXPECT_TRUE(CellHoldsObject(5, 5));
    m_Talk->Approach();
    EXPECT_TRUE(Near(PositionOf(m_Hero), Vector3f(0, 0, 0)));
    EXPECT_EQ(m_Controller->walkInterfaceHides, 0);
}

TEST_F(FieldTalkPointTest, AMissingTaggedObjectIsANullReferenceTheEngineLogs)
{
    // The whole object is destroyed, tag included, so the lookup in the talk point's Start finds
    // nothing.
    DestroyObject(static_cast<MonoBehaviour*>(Native(m_Display))->GetGameObjectPtr());
    LogCapture capture;
    NativeOf(m_Talk).CallStart();
    bool logged = false;
    for (const CapturedMessage& message : capture.Messages())
        logged |= message.message.find("NullReferenceException") != std::string::npos;
    EXPECT_TRUE(logged) << capture.Console();
}

TEST_F(FieldTalkPointTest, AnOffsetFollowerKeepsItsOffsetAndStopsWhenItsTargetIsDestroyed)
{
    GameObject* leader = MakeGameObject("Leader");
    GameObject* pet = MakeGameObject("Pet");
    auto* follower = AddScript<Game::OffsetFollower>(pet);
    NativeOf(follower).CallStart();
    follower->SetTarget(Script(&TransformOf(leader)));
    follower->SetOffset(1, 0, -2);
    for (int frame = 1; frame <= 60; ++frame)
    {
        TransformOf(leader).SetPosition(Vector3f(0.5f * frame, 0, 0.25f * frame));
        // LateUpdate runs after the leader has moved, so the offset holds within the same frame
        // and with no easing: at frame 60 the leader is at (30, 0, 15) and the pet at (31, 0, 13).
        NativeOf(follower).LateUpdate();
        ASSERT_TRUE(Near(PositionOf(pet), PositionOf(leader) + Vector3f(1, 0, -2))) << "frame " << frame;
    }
    const Vector3f last = PositionOf(pet);
    DestroyObject(leader);
    // Capturing starts after the leader is destroyed, so the count covers just the follower's
    // updates without a target, which have to stay silent.
    LogCapture capture;
    for (int frame = 0; frame < 5; ++frame)
        NativeOf(follower).LateUpdate();
    EXPECT_TRUE(Near(PositionOf(pet), last));
    EXPECT_EQ(capture.Count(), 0u) << capture.Console();
}

TEST_F(FieldTalkPointTest, ATrailingFollowerEasesTowardsAPointAboveAndInFrontOfItsTarget)
{
    GameObject* leader = MakeGameObject("Leader");
    GameObject* camera = MakeGameObject("Camera");
    TransformOf(leader).SetPosition(Vector3f(10, 0, 0));
    auto* follower = AddScript<Game::TrailingFollower>(camera);
    NativeOf(follower).CallStart();
    follower->SetTarget(Script(&TransformOf(leader)));
    follower->SetHeightAndDistance(3, -4);
    // The leader's (10, 0, 0) plus height 3 in y and distance -4 in z.
    const Vector3f goal(10, 3, -4);
    const struct
    {
        float frameTime;
        Vector3f expected;
    } cases[] = {
        {0.1f, Vector3f(4, 1.2f, -1.6f)},  // 40% of the way
        {0.25f, goal},                      // speed 4 x 0.25: exactly on the goal
        {1.0f, goal},                       // the factor is clamped to 1
    };
    for (const auto& c : cases)
    {
        // Each case starts from the origin again, so the expected point is the goal times the
        // factor: 4 x 0.1 = 0.4 gives (4, 1.2, -1.6).
        TransformOf(camera).SetPosition(Vector3f(0, 0, 0));
        follower->Follow(c.frameTime);
        EXPECT_TRUE(Near(PositionOf(camera), c.expected)) << c.frameTime;
    }
    // The rotation eases at four per second: a quarter second turns it all the way.
    const Quaternionf turned(0, 0.70710677f, 0, 0.70710677f), identity(0, 0, 0, 1);
    TransformOf(leader).SetRotation(turned);
    TransformOf(camera).SetRotation(identity);
    // 4 x 0.125 = 0.5, half of the quarter turn: 45 degrees, whose y is sin(22.5°), about 0.38,
    // inside the bounds below.
    follower->Follow(0.125f);
    const Quaternionf half = TransformOf(camera).GetRotation();
    EXPECT_GT(half.y, 0.3f);
    EXPECT_LT(half.y, 0.5f) << "half way between the two";
    follower->Follow(0.25f);
    const Quaternionf full = TransformOf(camera).GetRotation();
    EXPECT_NEAR(full.y, turned.y, 1e-5f);
    EXPECT_NEAR(full.w, turned.w, 1e-5f);

    DestroyObject(leader);
    TransformOf(camera).SetPosition(Vector3f(1, 1, 1));
    // With the target destroyed, Follow() leaves the camera where it was put, even with a frame
    // time that would otherwise carry it the whole way.
    follower->Follow(0.25f);
    EXPECT_TRUE(Near(PositionOf(camera), Vector3f(1, 1, 1)));
}

TEST_F(FieldTalkPointTest, TheBehavioursRegisterTheMessagesAndCallbacksTheyRelyOn)
{
    // The methods are looked up by name as strings, so renaming one in a behaviour breaks this
    // table at run time and not at compile time. Only the presence of a name is checked, not its
    // parameters.
    const struct
    {
        const cv::Class* klass;
        std::vector<const char*> methods;
    } cases[] = {
        {NpcTalkPoint::StaticClass(),
         {"Start", "OnDisable", "Setup", "Approach", "ArriveAndTalk", "Greet", "ShowLine", "SetTalkVisible",
          "RemoveMarker", "ShowMarker"}},
        {Game::FieldNpcRegistrar::StaticClass(), {"Start"}},
        {Game::OffsetFollower::StaticClass(), {"Start", "LateUpdate", "SetTarget", "SetOffset"}},
        {Game::TrailingFollower::StaticClass(), {"Start", "LateUpdate", "SetTarget", "SetHeightAndDistance"}},
        {FieldManager::StaticClass(), {"Awake", "OnDestroy"}},
        {NGUI::UIButton::StaticClass(), {"OnClick"}},
    };
    for (const auto& c : cases)
        for (const char* name : c.methods)
            EXPECT_NE(cv::ClassOwnMethod(c.klass, name), nullptr) << c.klass->name << "." << name;
}
