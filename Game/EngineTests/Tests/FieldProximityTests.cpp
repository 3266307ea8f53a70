// The battle field's unit views, proximity and frame step over a recording view link on a small
// fixture field: what the proximity update shows and labels by distance and which target it
// tracks, the marker and prop queries, the movement range, the clearing and release of the lists,
// the prefab cache, the enemy and party views, the nearest unit, the boss's relocation and walk,
// the indicator's growth and the camera's zoom permission.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/RandomUtil.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/HeldSceneObjects.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Game/Scene/Camera/CameraFollowOffset.h"
#include "Game/Scene/Field/FieldMapController.h"
#include "Game/Scene/Field/FieldNames.h"
#include "Game/Scene/GridCellTile.h"
#include "Game/Scene/SceneObjects.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace FieldProximityTests
{
using Game::FieldDecorationRecord;
using Game::FieldLink;
using Game::FieldMarkerRecord;
using Game::FieldPropRecord;
using Game::FieldTargetRecord;
using Game::FieldUnit;
using Game::FieldViewLink;
using Game::GridCell;
using Game::SceneBehaviour07;

// What the field told the view link. Labels are numbered from 1 in the order they were made.
struct Recorded
{
    // Each entry's place is its label number minus one, so hidden number 1 refers to labels[0].
    // The tests compare the two lists through that link.
    std::vector<std::string> labels;  // "marker <name>" or "unit <name> <number>"
    std::vector<int> hidden;          // label numbers hidden
    std::vector<std::string> released;
    std::vector<int> targets;  // ids told by FindNearestTarget
    std::vector<GridCell> drawn;
    // Plain call counts. They show that an update or a hide ran exactly as often as expected,
    // which a state read afterwards could not tell.
    int refreshes = 0, rangeHidden = 0, handed = 0, shownUnits = 0;
    std::vector<GridCell> usedCells;  // cells that are not free
    std::vector<GridCell> freeCells;  // drawn by popFreeCell from the back
    // Holds the exceptions, not the flags that are set: with an empty list, flagSet answers true
    // for every key.
    std::vector<std::string> unsetFlags;
    bool zoom = true;
    // The distribution: its entries, the one that raises, the entries spawned and play started.
    int entries = 0, raising = -1, started = 0;
    std::vector<int> spawned;
    std::vector<GridCell> given;
    // The link's lambdas capture nothing, so they cannot reach the fixture. The spawn callback
    // uses this pointer to register the objects it makes with the running test's holder.
    HeldSceneObjects* held = nullptr;
    VexraEngine::Transform* exit = nullptr;
    VexraEngine::MonoBehaviour* controller = nullptr;
};
// One record for the whole process, because the link callbacks need a place they can reach without
// captures. It outlives a single test, so SetUp has to reset it.
Recorded& Rec()
{
    static Recorded recorded;
    return recorded;
}

System::Object* NewLabel(const std::string& text)
{
    // The text goes in before the number is taken from the list's size, so the first label gets 1
    // and not 0.
    Rec().labels.push_back(text);
    // A label stands for its number (a target record's id).
    auto* label = cv::New<FieldTargetRecord>();
    label->id = static_cast<int32_t>(Rec().labels.size());
    return label;
}

// Builds a fresh link on every call. A test that needs one more callback, such as isEventStage or
// reachCells, takes this link, sets that member and passes it to SetViewLink again, keeping all
// the recording callbacks.
FieldViewLink RecordingViewLink()
{
    FieldViewLink link;
    link.markerLabel = [](VexraEngine::MonoBehaviour*, cv::Str name, Vector3f, ColorRGBAf, ColorRGBAf) {
        return NewLabel("marker " + Utf8Of(name));
    };
    link.unitLabel = [](VexraEngine::MonoBehaviour*, Vector3f, cv::Str name, cv::Str number, ColorRGBAf, ColorRGBAf) {
        return NewLabel("unit " + Utf8Of(name) + " " + Utf8Of(number));
    };
    link.hideLabel = [](VexraEngine::MonoBehaviour*, System::Object* label) {
        // The cast holds because both label callbacks make their labels through NewLabel. A label
        // of another type returned from either of them would break this line.
        Rec().hidden.push_back(cv::As<FieldTargetRecord>(label)->id);
    };
    link.refreshMarkerLabels = [](VexraEngine::MonoBehaviour*) { ++Rec().refreshes; };
    link.showUnitLabel = [](VexraEngine::MonoBehaviour*, FieldUnit*, float) { ++Rec().shownUnits; };
    link.handUnit = [](VexraEngine::MonoBehaviour*, FieldUnit*) { ++Rec().handed; };
    link.tellTarget = [](VexraEngine::MonoBehaviour*, FieldTargetRecord* target) { Rec().targets.push_back(target->id); };
    link.drawRange = [](VexraEngine::MonoBehaviour*, cv::List<GridCell>* cells, int32_t) {
        for (int32_t i = 0; i < cells->get_Count(); ++i)
            Rec().drawn.push_back(cells->get_Item(i));
    };
    link.hideRange = [](VexraEngine::MonoBehaviour*) { ++Rec().rangeHidden; };
    // A cell is free unless a test has listed it, so tests that don't care about occupancy need no
    // set-up.
    link.cellFree = [](GridCell c) {
        for (GridCell used : Rec().usedCells)
            if (used == c)
                return false;
        return true;
    };
    // Takes from the back, so a test that lists several cells gets them in reverse order. An empty
    // list gives the invalid cell instead of failing.
    link.popFreeCell = [] {
        if (Rec().freeCells.empty())
            return GridCell::Invalid();
        const GridCell c = Rec().freeCells.back();
        Rec().freeCells.pop_back();
        return c;
    };
    link.exitObject = [] { return Rec().exit; };
    link.timedRelease = [](VexraEngine::GameObject* object) { Rec().released.push_back(Utf8Of(object->get_name())); };
    link.flagSet = [](cv::Str key) {
        for (const std::string& unset : Rec().unsetFlags)
            if (unset == Utf8Of(key))
                return false;
        return true;
    };
    link.zoomAllowed = [](VexraEngine::MonoBehaviour*) { return Rec().zoom; };
    link.enemyEntryCount = [] { return Rec().entries; };
    // The raising entry throws before anything is made, so it leaves no object and no view behind.
    // The index is recorded last, which means that spawned lists only the entries that were fully
    // placed. The default raising value of -1 matches no entry counted from 0.
    link.spawnEnemyEntry = [](SceneBehaviour07* field, int32_t index, GridCell cell) {
        if (index == Rec().raising)
            cv::ThrowByName("System", "InvalidOperationException", "no such enemy");
        VexraEngine::GameObject* root = Rec().held->Made(MakeSceneChild(nullptr, "Enemy"));
        MakeSceneChild(root->get_transform(), "Model");
        field->CreateEnemyView(cv::Str("E"), root, cell);
        Rec().spawned.push_back(index);
        return true;
    };
    link.startPlay = [](VexraEngine::MonoBehaviour*) { ++Rec().started; };
    return link;
}

FieldLink RecordingLink()
{
    FieldLink link;
    link.playControllerOn = [](VexraEngine::GameObject*) { return Rec().controller; };
    // Pattern 3: the four neighbours, in the order right, left, up, down.
    link.areaCells = [](int32_t, GridCell c) {
        auto* cells = cv::New<cv::List<GridCell>>();
        // The order matters together with LowestSource, which takes the first cell still allowed.
        // From (20, 20) the candidates are (21, 20), (19, 20), (20, 21) and (20, 19), so an
        // unhindered boss goes right.
        for (GridCell d : {GridCell{1, 0}, GridCell{-1, 0}, GridCell{0, 1}, GridCell{0, -1}})
            cells->Add(GridCell{c.x + d.x, c.y + d.y});
        return cells;
    };
    // Column 6 has no cell objects.
    link.cellHasObject = [](GridCell c) { return c.x != 6; };
    // Records the cells handed back to the free ones. The distribution test uses this to see that
    // a failed entry does not keep its cell.
    link.giveFreeCell = [](GridCell c) { Rec().given.push_back(c); };
    return link;
}

// Draws the lowest value of every range: the boss always takes the first remaining cell.
class LowestSource final : public Game::RandomSource
{
public:
    double NextDouble() override { return 0.0; }
    // The upper bound is ignored, so a draw from [1, 4) gives 1 and a draw of a list index gives
    // 0. This makes every random choice in these tests predictable.
    int32_t Next(int32_t low, int32_t) override { return low; }
};

// Sets up a field with recording links, a clock stepped by hand and a fixed random source. The
// helpers below add records straight to the field's lists, so a test decides the exact cells and
// their order, calls a field method and then reads the record or the lists.
class FieldProximityTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        SteppedFrames::Begin(m_Time);
        // The time manager's first frames are not of the stepped length.
        for (int i = 0; i < 3; ++i)
            Step();
        // Clears what the previous test left in the shared record. This must come before held and
        // controller are set, since the assignment resets them to null as well.
        Rec() = Recorded{};
        Rec().held = &m_Held;
        Game::RandomUtil::SetSource(&m_Random);
        // The links belong to the class and not to an instance, so they are set before the field
        // component is added and are put back to empty ones in TearDown.
        SceneBehaviour07::SetLink(RecordingLink());
        SceneBehaviour07::SetViewLink(RecordingViewLink());
        VexraEngine::GameObject* object = Made(MakeSceneChild(nullptr, "Field"));
        m_Field = Kept(object->AddComponent<SceneBehaviour07>());
        m_Display = Kept(Made(MakeSceneChild(nullptr, "Display"))->AddComponent<SceneBehaviour07>());
        // The controller is stored in the record as well as in the field, because the
        // playControllerOn callback answers from the record, whichever object it is asked about.
        Rec().controller = Kept(Made(MakeSceneChild(nullptr, "Controller"))->AddComponent<SceneBehaviour07>());
        m_Field->messageDisplay = m_Display;
        m_Field->playController = Rec().controller;
    }
    // The held objects are released first, while the links and the random source are still in
    // place. The links are then replaced by empty ones, so that no later test records into this
    // one, and the clock is ended only after the base fixture has been torn down.
    void TearDown() override
    {
        m_Held.Release();
        SceneBehaviour07::SetViewLink(FieldViewLink{});
        SceneBehaviour07::SetLink(FieldLink{});
        // RandomUtil was given the address of m_Random, a member of this fixture. Without this
        // call it would keep pointing to an object that is destroyed with the test.
        Game::RandomUtil::SetSource(nullptr);
        FieldSceneTest::TearDown();
        SteppedFrames::End(m_Time);
    }
    template <class T>
    T* Kept(T* object)
    {
        return m_Held.Kept(object);
    }
    VexraEngine::GameObject* Made(VexraEngine::GameObject* object) { return m_Held.Made(object); }
    // An object standing on a cell's position (world (x - 30, 0, y - 30)).
    VexraEngine::Transform* Object(const char* name, GridCell cell)
    {
        VexraEngine::Transform* t = Made(MakeSceneChild(nullptr, name))->get_transform();
        // Cell (30, 30) lies at the world's origin and one cell is one unit: (45, 30) becomes (15,
        // 0, 0) and (30, 34) becomes (0, 0, 4). The tests' expected positions follow from this.
        t->set_position(Vector3f(static_cast<float>(cell.x - 30), 0.0f, static_cast<float>(cell.y - 30)));
        return t;
    }
    // Cell and transform are set from the same value, so lookups by cell and by world position
    // agree unless a test moves the transform. The object carries the marker's name, which lets a
    // test identify a returned transform by name. The marker is appended, so the order of calls is
    // the order in which ties are decided.
    FieldMarkerRecord* AddMarker(int id, const char* name, GridCell cell)
    {
        auto* marker = cv::New<FieldMarkerRecord>();
        marker->id = id;
        marker->name = cv::Str(name);
        marker->cell = cell;
        marker->transform = Object(name, cell);
        m_Field->eventMarkers->Add(marker);
        return marker;
    }
    // Props get their ids from the caller in the same way as markers. The tests give the two kinds
    // different ids, so an id in an expectation cannot be mistaken for the other kind.
    FieldPropRecord* AddProp(int id, GridCell cell)
    {
        auto* prop = cv::New<FieldPropRecord>();
        prop->id = id;
        prop->cell = cell;
        prop->transform = Object(("Prop" + std::to_string(id)).c_str(), cell);
        m_Field->props->Add(prop);
        return prop;
    }
    FieldDecorationRecord* AddDecoration(const char* name, GridCell cell)
    {
        auto* decoration = cv::New<FieldDecorationRecord>();
        decoration->cell = cell;
        decoration->transform = Object(name, cell);
        // The animation sits on a child and not on the decoration's own object. The names expected
        // in the released list are still those of the decoration itself.
        MakeSceneChild(decoration->transform, "Burst")->AddComponent<VexraEngine::Animation>();
        m_Field->decorations->Add(decoration);
        return decoration;
    }
    // A unit model: a root with its model as first child.
    VexraEngine::GameObject* Model(const char* name)
    {
        VexraEngine::GameObject* root = Made(MakeSceneChild(nullptr, name));
        MakeSceneChild(root->get_transform(), "Model");
        return root;
    }
    // Reads the object's own active flag, not whether its parents are active, so it shows just
    // what the field set on this object.
    static bool Shown(VexraEngine::Transform* t) { return t->get_gameObject()->get_activeSelf(); }
    // The default of 0.1 s is part of several expectations, among them the boss's 1.5 cells a
    // frame and the sweep's 3 a frame. Changing it changes those numbers.
    void Step(double seconds = 0.1) { SteppedFrames::StepBy(m_Time, seconds); }

    TestTimeAndInputManagers m_Time;
    LowestSource m_Random;
    SceneBehaviour07* m_Field = nullptr;
    SceneBehaviour07* m_Display = nullptr;
    // Keeps the objects made by the tests until TearDown releases them. Kept and Made return what
    // they are given, so a creation can be wrapped in place.
    HeldSceneObjects m_Held;
};

// Distance here is the sum of the column and row differences. Markers and props are shown up to 14
// and decorations up to 7, and each limit is tested on both sides.
TEST_F(FieldProximityTest, MarkersPropsAndDecorationsAreShownByTheirDistanceToTheUnit)
{
    struct Case
    {
        const char* what;
        GridCell cell;
        bool shown;
    };
    // From the unit's cell (30, 30).
    const Case markers[] = {{"M15", {45, 30}, false}, {"M14", {30, 44}, true}, {"M0", {30, 30}, true}};
    // These two cells tell the sum of the differences from their maximum: (23, 22) is 7 + 8 = 15
    // away and hidden, (37, 23) is 7 + 7 = 14 away and shown. By the larger difference alone both
    // would be well within 14.
    const Case props[] = {{"P15", {23, 22}, false}, {"P14", {37, 23}, true}};
    // The same check for the limit of 7: (26, 34) is 4 + 4 = 8 away and stays hidden, although
    // neither difference is more than 4.
    const Case decorations[] = {{"D8", {26, 34}, false}, {"D7", {23, 30}, true}, {"D4", {32, 28}, true}};
    int id = 1;
    for (const Case& c : markers)
        AddMarker(id++, c.what, c.cell);
    for (const Case& c : props)
        AddProp(id++, c.cell);
    for (const Case& c : decorations)
        AddDecoration(c.what, c.cell);
    m_Field->SceneAnimLogic01(GridCell{30, 30});
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(markers[i].what);
        auto* marker = m_Field->eventMarkers->get_Item(i);
        EXPECT_EQ(Shown(marker->transform), markers[i].shown);
        EXPECT_EQ(marker->label != nullptr, markers[i].shown);
    }
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Shown(m_Field->props->get_Item(i)->transform), props[i].shown) << props[i].what;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Shown(m_Field->decorations->get_Item(i)->transform), decorations[i].shown)
            << decorations[i].what;
    // M15 gets no label at all, so M14 holds number 1 and M0 number 2. The hidden label checked
    // after the next step is therefore M14's.
    EXPECT_EQ(Rec().labels, (std::vector<std::string>{"marker M14", "marker M0"}));
    EXPECT_EQ(m_Field->nearestTarget->kind, FieldTargetRecord::kMarker);
    // The ids run on from 1 over all three kinds, so 3 is M0, which is on the unit's own cell at
    // distance 0.
    EXPECT_EQ(m_Field->nearestTarget->id, 3);

    // The unit walks on: M14 comes to 15 cells and loses its label; M15 comes to 14 and gains one.
    m_Field->SceneAnimLogic01(GridCell{31, 30});
    auto* m15 = m_Field->eventMarkers->get_Item(0);
    auto* m14 = m_Field->eventMarkers->get_Item(1);
    EXPECT_TRUE(Shown(m15->transform));
    EXPECT_FALSE(Shown(m14->transform));
    EXPECT_EQ(m14->label, nullptr);
    EXPECT_EQ(Rec().hidden, std::vector<int>{1});
    EXPECT_EQ(Rec().labels.back(), "marker M15");
    // One refresh for each of the two updates, not one for each label that changed.
    EXPECT_EQ(Rec().refreshes, 2);
}

// A later target replaces the tracked one only if it is strictly nearer. The markers are
// considered first, so a prop at the same distance loses to a marker.
TEST_F(FieldProximityTest, OfEquallyNearTargetsTheFirstInListOrderIsTrackedAndMarkersComeBeforeProps)
{
    struct Case
    {
        const char* what;
        std::vector<GridCell> markers, props;
        int kind, id;
    };
    const Case cases[] = {
        {"two markers at 3", {{33, 30}, {30, 27}}, {}, FieldTargetRecord::kMarker, 1},
        {"the nearer second marker", {{33, 30}, {30, 28}}, {}, FieldTargetRecord::kMarker, 2},
        {"a marker and a prop at 2", {{32, 30}}, {{30, 32}}, FieldTargetRecord::kMarker, 1},
        {"a nearer prop", {{33, 30}}, {{30, 31}}, FieldTargetRecord::kProp, 11},
        {"nothing within 14", {{50, 30}}, {{30, 10}}, FieldTargetRecord::kNone, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The same field serves every case. Without emptying both lists, the earlier cases'
        // markers and props would still compete for the nearest place.
        m_Field->eventMarkers->Clear();
        m_Field->props->Clear();
        int id = 1;
        for (GridCell cell : c.markers)
            AddMarker(id++, "M", cell);
        // Props start at 11, so an expected id also tells which list the target came from.
        id = 11;
        for (GridCell cell : c.props)
            AddProp(id++, cell);
        m_Field->SceneAnimLogic01(GridCell{30, 30});
        EXPECT_EQ(m_Field->nearestTarget->kind, c.kind);
        EXPECT_EQ(m_Field->nearestTarget->id, c.id);
    }
}

// From (30, 30) the decoration is exactly 3 cells away and plays. In the second update it is 2
// away and would qualify again, but its active flag has been cleared, so its object is released
// only once.
TEST_F(FieldProximityTest, ADecorationWithinThreeCellsPlaysOnceAndIsNotConsideredAgain)
{
    FieldDecorationRecord* near = AddDecoration("Near", GridCell{30, 33});
    m_Field->SceneAnimLogic01(GridCell{30, 30});
    m_Field->SceneAnimLogic01(GridCell{30, 31});
    EXPECT_FALSE(near->active);
    EXPECT_EQ(Rec().released, std::vector<std::string>{"Near"});
}

// The limit for units is exclusive: the unit 3 cells away is shown and the one exactly 8 away is
// hidden. The boss at 10 is shown regardless of distance. The return value says whether a unit
// stands on the given cell.
TEST_F(FieldProximityTest, UnitsWithinEightCellsAreShownAndLabelledAndTheOneOnTheCellIsFound)
{
    FieldUnit* nearUnit = m_Field->CreateEnemyView(cv::Str("Wolf"), Model("Wolf"), GridCell{33, 30});
    FieldUnit* farUnit = m_Field->CreateEnemyView(cv::Str("Bat"), Model("Bat"), GridCell{38, 30});
    FieldUnit* boss = m_Field->CreateEnemyView(cv::Str("Boss"), Model("Boss"), GridCell{40, 30}, true);
    EXPECT_FALSE(m_Field->SceneAnimLogic01(GridCell{30, 30}));
    EXPECT_TRUE(Shown(nearUnit->root));
    EXPECT_FALSE(Shown(farUnit->root));
    EXPECT_TRUE(Shown(boss->root)) << "a boss-kind unit stays shown";
    EXPECT_EQ(Rec().labels, std::vector<std::string>{"unit Wolf Lv0"});
    // From the near unit's own cell (33, 30) the answer turns true, and the far unit at (38, 30)
    // is now 5 cells away and comes into view.
    EXPECT_TRUE(m_Field->SceneAnimLogic01(GridCell{33, 30}));
    EXPECT_TRUE(Shown(farUnit->root));
    EXPECT_EQ(Rec().handed, 3);
}

// A miss is answered differently by each query: null from the lookup by cell, a zero position from
// GetMarkerPosition and null from the clearing. Clearing moves the marker from the event list to
// the cleared list and hides its label, so a second clearing at the same position finds nothing.
TEST_F(FieldProximityTest, MarkersAreFoundByCellPositionAndIdAndClearedOnce)
{
    FieldMarkerRecord* a = AddMarker(1, "A", GridCell{10, 10});
    FieldMarkerRecord* b = AddMarker(2, "B", GridCell{12, 10});
    // The update is needed first, because it makes the labels whose hiding is checked below. A
    // gets label 1, as it comes first in the list.
    m_Field->SceneAnimLogic01(GridCell{10, 10});
    EXPECT_EQ(m_Field->GetMarkerAt(GridCell{12, 10}), b);
    EXPECT_EQ(m_Field->GetMarkerAt(GridCell{11, 10}), nullptr);
    const Vector3f at = m_Field->GetMarkerPosition(GridCell{10, 10});
    EXPECT_FLOAT_EQ(at.x, -20.0f);
    EXPECT_FLOAT_EQ(m_Field->GetMarkerPosition(GridCell{1, 1}).x, 0.0f);

    EXPECT_EQ(m_Field->SceneLogic12(at.x, at.y, at.z), a);
    EXPECT_EQ(m_Field->SceneLogic12(at.x, at.y, at.z), nullptr) << "cleared once";
    EXPECT_EQ(a->label, nullptr);
    EXPECT_EQ(Rec().hidden, std::vector<int>{1});
    // A new record with only its id set is enough to clear B, which shows that the match is made
    // by id and not by object.
    auto* sameId = cv::New<FieldMarkerRecord>();
    sameId->id = 2;
    EXPECT_EQ(m_Field->SceneLogic13(sameId), b);
    EXPECT_EQ(m_Field->eventMarkers->get_Count(), 0);
    EXPECT_EQ(m_Field->clearedMarkers->get_Count(), 2);
}

// GetPropAt answers a miss with an empty record (id 0, no transform), while TakePropAt answers it
// with null and leaves the list alone. A caller of the first has to test the contents, a caller of
// the second the pointer.
TEST_F(FieldProximityTest, PropsAreAnsweredAndTakenOnlyWhereTheyStand)
{
    FieldPropRecord* prop = AddProp(5, GridCell{4, 4});
    EXPECT_EQ(m_Field->GetPropAt(GridCell{4, 4}), prop);
    FieldPropRecord* none = m_Field->GetPropAt(GridCell{5, 4});
    EXPECT_EQ(none->id, 0);
    EXPECT_EQ(none->transform, nullptr);
    EXPECT_EQ(m_Field->TakePropAt(GridCell{5, 4}), nullptr);
    EXPECT_EQ(m_Field->props->get_Count(), 1) << "a cell without a prop changes nothing";
    EXPECT_EQ(m_Field->TakePropAt(GridCell{4, 4}), prop->transform);
    EXPECT_EQ(m_Field->props->get_Count(), 0);
}

// The exit is chosen when no marker qualifies, or on an event stage while its own flag is unset.
// In the second case High and the exit both score 10 and the marker is still preferred.
TEST_F(FieldProximityTest, TheNearestTargetWeighsHeightAndFlagsAgainstTheExit)
{
    VexraEngine::Transform* exit = Object("Exit", GridCell{30, 40});
    exit->get_gameObject()->AddComponent<Game::SceneBehaviour08>()->SetCell(30, 40);
    Rec().exit = exit;
    FieldMarkerRecord* high = AddMarker(1, "High", GridCell{30, 32});
    // Cell (30, 32) already lies at (0, 0, 2), so this only raises the marker to height 2. Its
    // distance in cells stays 2.
    high->transform->set_position(Vector3f(0.0f, 2.0f, 2.0f - 0.0f));
    AddMarker(2, "Low", GridCell{30, 35});
    struct Case
    {
        const char* what;
        std::vector<std::string> unset;
        bool event;
        const char* expected;
    };
    // From (30, 30) at height 0: High scores 8 + 2, Low 5, the exit 10.
    const Case cases[] = {
        {"the lowest score", {}, false, "Low"},
        {"a marker whose flag is unset is skipped", {"Low"}, false, "High"},
        {"the exit below every marker", {"Low", "High"}, false, "Exit"},
        {"an event stage without the exit flag", {"FieldExit"}, true, "Exit"},
        {"an event stage with it", {}, true, "Low"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rec().unsetFlags = c.unset;
        // A lambda without captures can name a static local but not the loop's case. Every round
        // assigns the value again before the link is used.
        static bool eventStage;
        eventStage = c.event;
        FieldViewLink link = RecordingViewLink();
        link.isEventStage = [] { return eventStage; };
        SceneBehaviour07::SetViewLink(link);
        VexraEngine::Transform* found = m_Field->FindNearestTarget(GridCell{30, 30}, 0.0f);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(Utf8Of(found->get_name()), c.expected);
    }
    // Only markers are told to the link: 2 for Low, 1 for High and 2 for Low again. The two cases
    // that end at the exit add nothing.
    EXPECT_EQ(Rec().targets, (std::vector<int>{2, 1, 2}));
}

// The range is collected cell by cell, so a unit can be in it with only some of its cells. B's own
// cell (36, 30) is 6 away and counts, while its second cell (37, 31) is 7 + 1 = 8 away and does
// not.
TEST_F(FieldProximityTest, TheMovementRangeCollectsUnitCellsWithinSevenAndHidesOnlyWhenShown)
{
    m_Field->HideMoveRange();
    EXPECT_EQ(Rec().rangeHidden, 0);
    FieldUnit* unit = m_Field->CreateEnemyView(cv::Str("A"), Model("A"), GridCell{30, 30});
    FieldUnit* wide = m_Field->CreateEnemyView(cv::Str("B"), Model("B"), GridCell{36, 30});
    wide->occupied->Add(GridCell{37, 31});  // 8 away: left out
    m_Field->CreateEnemyView(cv::Str("C"), Model("C"), GridCell{30, 44});  // 14 away: skipped
    m_Field->SceneLogic07(true, unit);
    EXPECT_TRUE(m_Field->rangeShown);
    EXPECT_EQ(Rec().drawn, (std::vector<GridCell>{{30, 30}, {36, 30}}));
    m_Field->SceneLogic07(false, unit);
    EXPECT_FALSE(m_Field->rangeShown);
    EXPECT_EQ(m_Field->rangeCells->get_Count(), 0);
    m_Field->HideMoveRange();
    // Switching the range off and the later HideMoveRange give one hide between them, as the
    // second call finds nothing shown. The hide at the very start was ignored for the same reason.
    EXPECT_EQ(Rec().rangeHidden, 1);
    EXPECT_EQ(m_Field->GetActiveUnitCells()->get_Count(), 3);
    // FindUnitIdAtCell answers with the unit's reachKind, which is why this value is set and then
    // expected. A cell without a unit gives -1.
    unit->reachKind = 4;
    EXPECT_EQ(m_Field->FindUnitIdAtCell(GridCell{30, 30}), 4);
    EXPECT_EQ(m_Field->FindUnitIdAtCell(GridCell{1, 1}), -1);
}

// Covers the two ways a field ends. SceneToggleHelper01 empties the marker and prop lists and
// hides the objects, and OnDestroy also empties the decorations and both unit lists. Both have to
// hide the labels that are still shown before the markers are dropped.
TEST_F(FieldProximityTest, ClearingTheFieldHidesItsLabelsAndObjectsAndOnDestroyReleasesTheLists)
{
    AddMarker(1, "A", GridCell{30, 31});
    AddProp(2, GridCell{30, 32});
    FieldDecorationRecord* decoration = AddDecoration("D", GridCell{30, 36});
    m_Field->exitSign = Object("Sign", GridCell{1, 1});
    m_Field->indicator = Object("Indicator", GridCell{2, 2});
    m_Field->SceneAnimLogic01(GridCell{30, 30});
    // World (0, 0, 1) is cell (30, 31), so this clears marker A and hides label 1. The cleared
    // list then holds an entry, and its later count of 0 proves something.
    m_Field->SceneLogic12(0.0f, 0.0f, 1.0f);
    AddMarker(3, "B", GridCell{30, 33});
    m_Field->SceneAnimLogic01(GridCell{30, 30});
    m_Field->SceneToggleHelper01();
    EXPECT_EQ(m_Field->eventMarkers->get_Count(), 0);
    EXPECT_EQ(m_Field->clearedMarkers->get_Count(), 0);
    EXPECT_EQ(m_Field->props->get_Count(), 0);
    // Label 1 was hidden when A was cleared and label 2, B's, when the field was cleared. Each
    // number appears once, so an already cleared marker is not hidden a second time.
    EXPECT_EQ(Rec().hidden, (std::vector<int>{1, 2}));
    EXPECT_FALSE(Shown(decoration->transform));
    EXPECT_FALSE(Shown(m_Field->exitSign));
    EXPECT_FALSE(Shown(m_Field->indicator));

    AddMarker(4, "C", GridCell{30, 31});
    m_Field->CreateEnemyById(cv::Str("E"), Model("E"), GridCell{30, 34});
    m_Field->SceneAnimLogic01(GridCell{30, 30});
    m_Field->OnDestroy();
    EXPECT_EQ(m_Field->eventMarkers->get_Count(), 0);
    EXPECT_EQ(m_Field->decorations->get_Count(), 0);
    EXPECT_EQ(m_Field->units->get_Count(), 0);
    EXPECT_EQ(m_Field->extraUnits->get_Count(), 0);
    EXPECT_EQ(Rec().labels.back(), "marker C");
    EXPECT_EQ(Rec().hidden.back(), static_cast<int>(Rec().labels.size())) << "the marker's label goes with it";
}

// A failed load is remembered by name, so the second request answers null from the cache without
// another log line. The number of misses stays 1.
TEST_F(FieldProximityTest, AModelPrefabThatCannotBeLoadedIsCachedAsMissingAndLoggedOnce)
{
    LogCapture log;
    EXPECT_EQ(m_Field->LoadModelPrefab(cv::Str("NoSuchModel")), nullptr);
    EXPECT_EQ(m_Field->LoadModelPrefab(cv::Str("NoSuchModel")), nullptr);
    EXPECT_EQ(log.CountOf("SceneBehaviour07: no model prefab at Field/Enemies/NoSuchModel"), 1u) << log.Console();
    EXPECT_EQ(m_Field->missingPrefabs->get_Count(), 1);
    // Its enemy gets no view: the field goes on without it.
    EXPECT_EQ(m_Field->CreateEnemyView(cv::Str("NoSuchModel"), nullptr, GridCell{3, 3}), nullptr);
    EXPECT_TRUE(log.Contains("SceneBehaviour07: no model instance for NoSuchModel")) << log.Console();
    EXPECT_EQ(m_Field->units->get_Count(), 0);
}

// A view is placed on the wanted cell if that cell has an object, otherwise on one taken from the
// free cells. A reserve party member is created but inactive, and inactive units do not count
// among the active unit cells.
TEST_F(FieldProximityTest, EnemyAndPartyViewsStandOnTheirCellsOrAFreeOne)
{
    Rec().freeCells = {GridCell{9, 9}};
    VexraEngine::GameObject* marker = Made(MakeSceneChild(nullptr, "Marker"));
    FieldUnit* onGround = m_Field->CreateEnemyView(cv::Str("A"), Model("A"), GridCell{5, 5});
    FieldUnit* offGround = m_Field->CreateEnemyView(cv::Str("B"), Model("B"), GridCell{6, 5});
    EXPECT_EQ(onGround->cell, (GridCell{5, 5}));
    EXPECT_EQ(offGround->cell, (GridCell{9, 9})) << "column 6 has no cell object";
    // The free cell's column 9 gives 9 - 30 = -21, so the model was moved along with the cell
    // record. The height of 0.01 keeps it just above the ground plane at 0.
    EXPECT_FLOAT_EQ(offGround->root->get_position().x, -21.0f);
    EXPECT_FLOAT_EQ(offGround->root->get_position().y, 0.01f);
    EXPECT_EQ(Utf8Of(onGround->idText), std::string("0") + Game::FieldNames::kUnitIdSuffix);
    m_Field->SetupUnitView(onGround, 7, marker);
    EXPECT_EQ(onGround->renderDepth, 50);
    EXPECT_FALSE(marker->get_activeSelf());

    FieldUnit* reserve = m_Field->AddPartyView(Model("Reserve"), cv::Str("R"), 3, true);
    EXPECT_FALSE(reserve->active);
    EXPECT_FALSE(reserve->root->get_gameObject()->get_activeSelf());
    EXPECT_EQ(m_Field->GetActiveUnitCells()->get_Count(), 2);
    // Registration needs a unit on the cell. It marks that unit and shows its label once, while
    // the empty cell (1, 2) answers false and shows nothing, which leaves the count at 1.
    EXPECT_TRUE(m_Field->RegisterUnitAtCell(GridCell{5, 5}));
    EXPECT_TRUE(onGround->registered);
    EXPECT_FALSE(m_Field->RegisterUnitAtCell(GridCell{1, 2}));
    EXPECT_EQ(Rec().shownUnits, 1);
}

// With no active unit the answer is the exit's cell. Otherwise the lowest sum of cell distance and
// weighted height difference wins, and the earlier unit wins a tie: L and L2 both score 5 and L is
// returned.
TEST_F(FieldProximityTest, TheNearestUnitCellWeighsHeightAndFallsBackToTheExit)
{
    VexraEngine::Transform* exit = Object("Exit", GridCell{0, 0});
    exit->get_gameObject()->AddComponent<Game::SceneBehaviour08>()->SetCell(2, 3);
    Rec().exit = exit;
    EXPECT_EQ(m_Field->FindNearestUnitCell(GridCell{10, 10}, 0.0f), (GridCell{2, 3})) << "no active unit";
    FieldUnit* high = m_Field->CreateEnemyView(cv::Str("H"), Model("H"), GridCell{10, 12});
    // The root is put far from its cell on purpose. H still counts as 2 cells away, so the
    // distance comes from the unit's cell and only the height from its transform. Seen from height
    // 0, the one unit of height must add more than 3 for L's 5 to win; seen from height 1 it adds
    // nothing.
    high->root->set_position(Vector3f(0.0f, 1.0f, 0.0f));
    m_Field->CreateEnemyView(cv::Str("L"), Model("L"), GridCell{10, 15});
    m_Field->CreateEnemyView(cv::Str("L2"), Model("L2"), GridCell{15, 10});
    EXPECT_EQ(m_Field->FindNearestUnitCell(GridCell{10, 10}, 0.0f), (GridCell{10, 15})) << "the first lowest score";
    EXPECT_EQ(m_Field->FindNearestUnitCell(GridCell{10, 10}, 1.0f), (GridCell{10, 12}));
}

// A relocation picks a neighbour that is free and not in usedBossCells, and the walk is then
// carried out by Update. The boss's cell changes at once when a step is picked, while its
// transform follows over the frames.
TEST_F(FieldProximityTest, TheBossMovesOnlyToAFreeUnusedCellAndWalksThereStepByStep)
{
    FieldUnit* boss = m_Field->CreateEnemyView(cv::Str("Boss"), Model("Boss"), GridCell{20, 20}, true);
    m_Field->SetBossUnit(boss);
    EXPECT_EQ(m_Field->bossTransform, boss->root);
    EXPECT_FALSE(m_Field->RelocateBoss()) << "no kind-2 controller";
    boss->controllerValue = 2;

    // Every neighbour taken or used: nothing changes.
    Rec().usedCells = {GridCell{21, 20}, GridCell{19, 20}, GridCell{20, 21}};
    // Three neighbours are blocked by being occupied and the fourth by having been used, so both
    // conditions are needed for the refusal. Neither the cell nor bossMoved may change then.
    m_Field->usedBossCells->Add(GridCell{20, 19});
    EXPECT_FALSE(m_Field->MoveBossToRandomCell());
    EXPECT_EQ(boss->cell, (GridCell{20, 20}));
    EXPECT_FALSE(m_Field->bossMoved);

    // Steps from 1 (the lowest of [1, 4)): the boss walks to (20, 21), then one more step.
    Rec().usedCells.clear();
    m_Field->usedBossCells->Clear();
    // The lowest draw now gives 1, so exactly one further step remains after the first. A higher
    // minimum would make the walk below longer.
    m_Field->bossStepMin = 1;
    EXPECT_TRUE(m_Field->RelocateBoss());
    EXPECT_EQ(boss->cell, (GridCell{21, 20}));
    EXPECT_EQ(boss->remainingSteps, 1);
    EXPECT_TRUE(boss->walking);
    boss->moveSpeed = 10.0f;  // 1.5 cells a frame of 0.1 s
    // The clock has to advance before Update is called by hand, because the walk's distance is
    // taken from the frame's length.
    Step();
    m_Field->Update();
    // At 1.5 cells a frame the boss would pass its target one cell away, but it stops on it: 21 -
    // 30 = -9. The rest of the movement is not carried over to the next step.
    EXPECT_FLOAT_EQ(boss->root->get_position().x, -9.0f);
    EXPECT_EQ(boss->remainingSteps, 0) << "arrived: the next step is picked in the same frame";
    EXPECT_EQ(boss->cell, (GridCell{22, 20}));
    Step();
    m_Field->Update();
    EXPECT_FALSE(m_Field->bossMoved) << "no steps left: the walk stops on the target";
    EXPECT_FALSE(boss->walking);
    EXPECT_FLOAT_EQ(boss->root->get_position().x, -8.0f);
    // The list was emptied before the walk, so the two entries come from the two picked steps. A
    // cell once picked is closed to later picks until the list is cleared.
    EXPECT_EQ(m_Field->usedBossCells->get_Count(), 2);
}

TEST_F(FieldProximityTest, TheIndicatorGrowsUntilItsDepthReachesNinetyFivePercent)
{
    m_Field->indicator = Object("Indicator", GridCell{1, 1});
    m_Field->exitSign = Object("Sign", GridCell{1, 1});
    m_Field->exitSign->get_gameObject()->SetActive(false);
    System::Collections::IEnumerator* routine = m_Field->GrowIndicatorRoutine();
    int steps = 0;
    while (routine->MoveNext())
    {
        Step(0.3);
        ++steps;
    }
    EXPECT_EQ(steps, 5) << "one frame's wait, then 0.3, 0.6, 0.9 and 1.0";
    EXPECT_GE(m_Field->indicator->get_localScale().z, 0.95f);
    EXPECT_LE(m_Field->indicator->get_localScale().z, 1.0f);
    EXPECT_TRUE(Shown(m_Field->exitSign));
}

// An entry is placed only while cells are left. An entry that throws is counted and logged, gives
// its cell back and is not followed by a wait. Neither case stops the routine, and play is started
// once at the end even with no entries.
TEST_F(FieldProximityTest, TheDistributionPlacesWhatTheCellsAllowAndGoesOnPastAFailedEntry)
{
    struct Case
    {
        const char* what;
        int entries, cells, raising;
        std::vector<int> spawned;
        int waits;
    };
    const Case cases[] = {
        {"fewer cells than entries: the rest skipped without a wait", 5, 3, -1, {0, 1, 2}, 3},
        {"a failing entry is logged and the next ones are placed", 4, 4, 1, {0, 2, 3}, 3},
        {"no entries", 0, 4, -1, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Units from the previous case would otherwise stay on the field, and the failure count
        // would carry over into the next case's expectation.
        m_Field->units->Clear();
        m_Field->distributionFailures = 0;
        Rec().spawned.clear();
        Rec().given.clear();
        Rec().started = 0;
        Rec().entries = c.entries;
        Rec().raising = c.raising;
        // The party's unit stands at (0, 0).
        m_Field->PlaceUnitAtCell(m_Field->AddPartyView(Model("Leader"), cv::Str("Leader"), 0, false), GridCell{0, 0});
        auto* cells = cv::New<cv::List<GridCell>>();
        for (int i = 0; i < c.cells; ++i)
            cells->Add(GridCell{10 + i, 10});
        LogCapture log;
        System::Collections::IEnumerator* routine = m_Field->DistributeEnemiesRoutine(nullptr, cells);
        // Starting at -1 takes the opening wait out of the count. With no entries MoveNext is true
        // once, which gives 0; with four entries and one failing it is true four times, which
        // gives 3.
        int waits = -1;  // the first wait is the second before the first entry
        while (routine->MoveNext())
            ++waits;
        EXPECT_EQ(Rec().spawned, c.spawned);
        EXPECT_EQ(waits, c.waits) << "a placed entry is followed by its wait";
        EXPECT_EQ(m_Field->distributionFailures, c.raising >= 0 ? 1 : 0);
        if (c.raising >= 0)
        {
            EXPECT_TRUE(log.Contains("SceneBehaviour07: the enemy entry 1 failed: no such enemy")) << log.Console();
            EXPECT_EQ(Rec().given.size(), 1u) << "the failed entry's cell is given back";
        }
        EXPECT_EQ(Rec().started, 1) << "the party's unit stands on its cell: play starts";
    }
}

// The walk's golden list: after each step, the cell, the labelled markers, the markers shown, the
// props shown and the nearest target (kind:id).
constexpr const char kWalkGolden[] = R"((6, 10) labels Gate | markers Gate | props 11 | target 2:1
(7, 10) labels Gate | markers Gate | props 11 | target 2:1
(8, 10) labels Gate | markers Gate | props 11 | target 2:1
(9, 10) labels Gate | markers Gate | props 11 | target 2:1
(10, 10) labels Gate | markers Gate | props 11 | target 2:1
(11, 10) labels Gate | markers Gate | props 11 | target 2:1
(12, 10) labels Gate | markers Gate | props 11 | target 2:1
(13, 10) labels Gate | markers Gate | props 11 | target 2:1
(14, 10) labels Gate | markers Gate | props 11 | target 2:1
(15, 10) labels Gate | markers Gate | props 11 | target 2:1
(16, 10) labels Gate | markers Gate | props 11 | target 2:1
(17, 10) labels Gate | markers Gate | props 11 | target 2:1
(18, 10) labels Gate Well | markers Gate Well | props 11 | target 2:1
(19, 10) labels Gate Well | markers Gate Well | props 11 | target 2:1
(20, 10) labels Gate Well | markers Gate Well | props 11 | target 2:1
(21, 10) labels Gate Well | markers Gate Well | props 11 | target 2:1
(22, 10) labels Gate Well | markers Gate Well | props 11 | target 2:1
(23, 10) labels Gate Well | markers Gate Well | props 11 12 | target 2:2
(24, 10) labels Gate Well | markers Gate Well | props 11 12 | target 2:2
(25, 10) labels Gate Well | markers Gate Well | props 11 12 | target 2:2
(26, 10) labels Gate Well | markers Gate Well | props 11 12 | target 2:2
(27, 10) labels Well | markers Well | props 12 | target 2:2
(28, 10) labels Well | markers Well | props 12 | target 2:2
(29, 10) labels Well | markers Well | props 12 | target 2:2
(30, 10) labels Well | markers Well | props 12 | target 2:2
(31, 10) labels Well | markers Well | props 12 | target 2:2
(32, 10) labels Well | markers Well | props 12 | target 2:2
(33, 10) labels Well | markers Well | props 12 | target 1:12
(34, 10) labels Well | markers Well | props 12 | target 1:12
(34, 11) labels Well | markers Well | props 12 | target 1:12
(34, 12) labels Well | markers Well | props 12 | target 2:2
(34, 13) labels Well | markers Well | props 12 | target 2:2
(34, 14) labels Well | markers Well | props 12 | target 2:2
(34, 15) labels Well | markers Well | props 12 | target 2:2
(34, 16) labels Well Tower | markers Well Tower | props 12 | target 2:2
(34, 17) labels Well Tower | markers Well Tower | props 12 | target 2:2
(34, 18) labels Well Tower | markers Well Tower | props 12 | target 2:2
(34, 19) labels Well Tower | markers Well Tower | props 12 | target 2:2
(34, 20) labels Well Tower | markers Well Tower | props 12 | target 2:3
(34, 21) labels Well Tower | markers Well Tower | props 12 | target 2:3
)";

// Compares forty updates in a row with a stored text, so a change in any limit, tie rule or list
// order shows at the step where it happens. Camp and P3 stay more than 14 cells away during the
// whole walk and must not appear in it.
TEST_F(FieldProximityTest, AScriptedWalkOfFortyCellsShowsTheGoldenLabelsMarkersAndTargets)
{
    struct Placed
    {
        const char* name;
        GridCell cell;
    };
    // The cells produce both limits and ties. Well is 12 + 2 = 14 from (18, 10) and appears there;
    // Gate is 15 from (27, 10) and disappears. At (22, 10) both are 10 away and Gate stays the
    // target, and one step later Well is nearer with 9 against 11.
    const Placed markers[] = {{"Gate", {12, 10}}, {"Well", {30, 12}}, {"Tower", {44, 20}}, {"Camp", {20, 28}}};
    // P2 is placed to take the target over for a short time: from (33, 10) it is 3 + 1 = 4 away
    // and Well 3 + 2 = 5. At (34, 12) the order is reversed, 5 against 4, and the target goes back
    // to Well.
    const Placed props[] = {{"P1", {16, 14}}, {"P2", {36, 9}}, {"P3", {48, 30}}};
    // Both lie close enough to the path to play: D1 is 1 + 2 = 3 away from (13, 10) and D2 is 2 +
    // 1 = 3 away from (31, 10). The order of their release follows the walk.
    const Placed decorations[] = {{"D1", {14, 12}}, {"D2", {33, 11}}};
    int id = 1;
    for (const Placed& p : markers)
        AddMarker(id++, p.name, p.cell);
    id = 11;
    for (const Placed& p : props)
        AddProp(id++, p.cell);
    for (const Placed& p : decorations)
        AddDecoration(p.name, p.cell);
    // East along row 10 from (5, 10), then north along column 34: 40 steps.
    std::vector<GridCell> walk;
    for (int x = 6; x <= 34; ++x)
        walk.push_back({x, 10});
    for (int y = 11; y <= 21; ++y)
        walk.push_back({34, y});
    ASSERT_EQ(walk.size(), 40u);
    std::string actual;
    for (GridCell at : walk)
    {
        m_Field->SceneAnimLogic01(at);
        std::string labelled, shown, propsShown;
        for (int i = 0; i < m_Field->eventMarkers->get_Count(); ++i)
        {
            FieldMarkerRecord* marker = m_Field->eventMarkers->get_Item(i);
            // Label and visibility are collected separately, so a marker that is shown without a
            // label, or keeps its label while hidden, makes the line differ.
            if (marker->label != nullptr)
                labelled += " " + Utf8Of(marker->name);
            if (Shown(marker->transform))
                shown += " " + Utf8Of(marker->name);
        }
        for (int i = 0; i < m_Field->props->get_Count(); ++i)
            if (Shown(m_Field->props->get_Item(i)->transform))
                propsShown += " " + std::to_string(m_Field->props->get_Item(i)->id);
        actual += "(" + std::to_string(at.x) + ", " + std::to_string(at.y) + ") labels" + labelled + " | markers" + shown +
                  " | props" + propsShown + " | target " + std::to_string(m_Field->nearestTarget->kind) + ":" +
                  std::to_string(m_Field->nearestTarget->id) + "\n";
    }
    EXPECT_EQ(actual, kWalkGolden);
    EXPECT_EQ(Rec().released, (std::vector<std::string>{"D1", "D2"})) << "each decoration plays once";

    m_Field->SceneToggleHelper01();
    m_Field->OnDestroy();
    // Gate's label was hidden on the way and the others when the field was cleared. Equal counts
    // after OnDestroy mean that no label is left over and none was hidden twice in place of
    // another.
    EXPECT_EQ(Rec().hidden.size(), Rec().labels.size()) << "every label made is hidden again";
    EXPECT_EQ(m_Field->eventMarkers->get_Count() + m_Field->props->get_Count() + m_Field->decorations->get_Count(), 0);
}

TEST_F(FieldProximityTest, TheReachDisplayMarksTheUnitsInReachAndFacilitiesLoseTheirParts)
{
    FieldUnit* unit = m_Field->CreateEnemyView(cv::Str("A"), Model("A"), GridCell{10, 10});
    m_Field->CreateEnemyView(cv::Str("B"), Model("B"), GridCell{11, 10});
    m_Field->CreateEnemyView(cv::Str("C"), Model("C"), GridCell{20, 10});
    FieldViewLink link = RecordingViewLink();
    // The reach is just the cell to the right, so from (10, 10) it holds B at (11, 10) but not C
    // at (20, 10).
    link.reachCells = [](int32_t, GridCell c) {
        auto* cells = cv::New<cv::List<GridCell>>();
        cells->Add(GridCell{c.x + 1, c.y});
        return cells;
    };
    SceneBehaviour07::SetViewLink(link);
    EXPECT_TRUE(m_Field->SceneLogic10(unit));
    EXPECT_EQ(Rec().shownUnits, 2) << "the unit and the one in its reach";

    LogCapture log;
    EXPECT_EQ(m_Field->BuildStageObject(cv::Str("NoFacility"), Object("Spawn", GridCell{1, 1})), nullptr);
    EXPECT_TRUE(log.Contains("SceneBehaviour07: no facility prefab at Field/Facilities/NoFacility")) << log.Console();
    VexraEngine::Transform* facility = Object(Game::FieldNames::kMainFacilityName, GridCell{1, 1});
    VexraEngine::Transform* parts = MakeSceneChild(facility, "Parts")->get_transform();
    MakeSceneChild(parts, "Roof");
    // The part is looked for below the facility's child Parts, not directly below the facility.
    // Asking for a part that does not exist, such as Door, changes nothing.
    m_Field->facilities->Add(facility);
    m_Field->DestroyFacilityPart(cv::Str("Roof"));
    m_Field->DestroyFacilityPart(cv::Str("Door"));
    // The child count is read only after a frame, so the check does not depend on the part being
    // gone at the moment of the call.
    Frame();
    EXPECT_EQ(parts->get_childCount(), 0);

    m_Field->sunLight = Made(MakeSceneChild(nullptr, "Sun"))->AddComponent<VexraEngine::Light>();
    m_Field->SetNightMode(true);
    EXPECT_FALSE(m_Field->sunLight->get_gameObject()->get_activeSelf());
    m_Field->SetNightMode(false);
    EXPECT_TRUE(m_Field->sunLight->get_gameObject()->get_activeSelf());
}

// Both routines write a level and then yield, so the value read after each MoveNext is that
// frame's. The flash holds 8 for one frame and goes back to 1 when it ends.
TEST_F(FieldProximityTest, TheFlashAndTheSweepWriteTheirMaterialLevelsFrameByFrame)
{
    VexraEngine::Material* material = NewMaterial("Flashed");
    const int32_t flash = VexraEngine::Shader::PropertyToID(cv::Str(Game::FieldNames::kFlashProperty));
    System::Collections::IEnumerator* flashing = SceneBehaviour07::FlashMaterialRoutine(material);
    ASSERT_TRUE(flashing->MoveNext());
    EXPECT_FLOAT_EQ(material->GetFloat(flash), 8.0f);
    EXPECT_FALSE(flashing->MoveNext());
    EXPECT_FLOAT_EQ(material->GetFloat(flash), 1.0f);

    struct Case
    {
        bool reveal;
        std::vector<float> levels;
    };
    // Frames of 0.1 s: 3 a frame.
    const Case cases[] = {{true, {5.0f, 2.0f, -1.0f, -4.0f, -7.0f, -10.0f}}, {false, {-5.0f, -2.0f, 1.0f, 4.0f, 7.0f, 10.0f}}};
    const int32_t sweep = VexraEngine::Shader::PropertyToID(cv::Str(Game::FieldNames::kSweepProperty));
    const int32_t depth = VexraEngine::Shader::PropertyToID(cv::Str(Game::FieldNames::kDepthProperty));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reveal ? "reveal" : "hide");
        VexraEngine::Transform* night = Object("Night", GridCell{30, 34});
        auto* renderer = night->get_gameObject()->AddComponent<VexraEngine::MeshRenderer>();
        renderer->set_material(NewMaterial("Night"));
        System::Collections::IEnumerator* routine = m_Field->SweepRoutine(night, c.reveal);
        std::vector<float> levels;
        while (routine->MoveNext())
        {
            levels.push_back(renderer->get_material()->GetFloat(sweep));
            Step();
        }
        ASSERT_EQ(levels.size(), c.levels.size());
        for (size_t i = 0; i < levels.size(); ++i)
            EXPECT_NEAR(levels[i], c.levels[i], 1e-4f) << "frame " << i;
        // The object stands at z = 34 - 30 = 4, and both directions are expected to leave -4 in
        // the depth property.
        EXPECT_FLOAT_EQ(renderer->get_material()->GetFloat(depth), -4.0f);
    }
}

// The turning is spread over about a second, and the labels are refreshed only after its last
// frame, so the count must be 0 during the whole loop and 1 after it.
TEST_F(FieldProximityTest, TheUnitsFaceThePlayControllerForAboutASecondThenTheDisplayRefreshes)
{
    FieldUnit* unit = m_Field->CreateEnemyView(cv::Str("A"), Model("A"), GridCell{30, 30});
    unit->registered = true;
    // The unit is at the world's origin, so the controller lies straight along +x. A model turned
    // toward it has a forward direction whose x is close to 1.
    Rec().controller->get_transform()->set_position(Vector3f(10.0f, 0.0f, 0.0f));
    System::Collections::IEnumerator* routine = m_Field->FaceUnitsRoutine();
    int frames = 0;
    while (routine->MoveNext())
    {
        EXPECT_EQ(Rec().refreshes, 0);
        Step();
        ++frames;
    }
    // One second is ten frames of 0.1 s. One frame more or less is allowed, because the summed
    // lengths may fall just short of the full second or reach it early.
    EXPECT_GE(frames, 9);
    EXPECT_LE(frames, 11);
    EXPECT_EQ(Rec().refreshes, 1);
    const Vector3f forward = VexraEngine::Quaternion::op_Multiply(unit->Model()->get_localRotation(), Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_GT(forward.x, 0.9f) << "turned toward the controller";
}

// The camera asks through a static hook that is in place while a link with a zoom callback is set.
// ZoomAllowedOn passes the question on to that callback, and setting an empty link removes the
// hook, so the camera does not call into a field that cannot answer.
TEST_F(FieldProximityTest, TheCameraZoomsOnlyWhenThePlayControllerAllowsIt)
{
    ASSERT_EQ(Game::CameraFollowOffset::zoomAllowedHook, &SceneBehaviour07::ZoomAllowedOn);
    VexraEngine::GameObject* object = Rec().controller->get_gameObject();
    EXPECT_TRUE(SceneBehaviour07::ZoomAllowedOn(object));
    Rec().zoom = false;
    EXPECT_FALSE(SceneBehaviour07::ZoomAllowedOn(object));
    SceneBehaviour07::SetViewLink(FieldViewLink{});
    EXPECT_EQ(Game::CameraFollowOffset::zoomAllowedHook, nullptr);
}
}  // namespace FieldProximityTests
