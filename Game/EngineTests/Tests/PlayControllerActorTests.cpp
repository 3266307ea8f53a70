// The play controller's cell traps and scene actors in the engine: the trap markers drawn from the
// pool under their parent (a freed marker reused, none instantiated after warm-up, the first trap
// of a cell removed), the actor searches by id and key (the player-actor key resolved by the
// profile number except for the placed objects), the get-or-create forms over the character
// table, the destroy forms, the model rebuild and the editor's cube.
#include <cmath>
#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Scene/Field/FieldMapController.h"
#include "Game/Scene/Field/FieldRecords.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Scanned.h"

namespace PlayControllerActorTests
{
using Game::BattleUnit;
using Game::GridCell;
using Game::PlayController;
using Game::SceneObjectHandle;

// The link's lambdas capture nothing and read these namespace-scope values when called, so a test
// changes the profile or makes creation fail by plain assignment, without installing a new link.
// The values outlive a test, which is why SetUp resets them.
int32_t s_Profile = 0;
// One id and key pair per call of the link's createStoryActor, in call order, with failed calls
// included.
std::vector<std::pair<int32_t, std::u16string>> s_Created;
bool s_CreateFails = false;

// The length counts UTF-16 code units up to the terminator, so the text must be non-null and
// zero-terminated.
cv::Str U(const char16_t* text) { return cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text))); }
// A null string comes back empty, so a comparison through this helper can't tell null from empty.
std::u16string Text(cv::Str text) { return text.IsNull() ? std::u16string() : std::u16string(text.Chars(), text.Length()); }

::testing::AssertionResult SamePoint(Vector3f a, Vector3f b)
{
    // Each axis must differ by strictly less than 1e-4. A NaN coordinate makes its comparison
    // false and so ends in the failure branch.
    if (std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f && std::abs(a.z - b.z) < 1e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

class PlayControllerActorTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        s_Profile = 0;
        s_Created.clear();
        s_CreateFails = false;
        // Members not set here keep their defaults. A test that needs a further hook copies the
        // installed link, adds the hook and installs the copy.
        PlayController::FieldPlayLink link;
        link.profileNumber = [] { return s_Profile; };
        link.createStoryActor = [](int32_t id, cv::Str key) -> SceneObjectHandle* {
            // Recorded before the failure check, so the list counts attempts, not successes.
            s_Created.push_back({id, Text(key)});
            if (s_CreateFails)
                return nullptr;
            // The actor is handed back without being put in a list. Its later presence in
            // sceneActors is therefore the controller's doing, which the get-or-create test relies
            // on when it counts entries.
            auto* actor = cv::New<SceneObjectHandle>();
            actor->actorId = id;
            actor->actorKey = key;
            return actor;
        };
        Game::PlayFieldEvents::SetFieldPlayLink(link);
        m_Controller = AddScript<PlayController>(MakeGameObject("CameraRig"));
    }
    void TearDown() override
    {
        // The link is set through PlayFieldEvents, not on the controller, so it has to be replaced
        // by an empty one here or the lambdas would stay installed after the test.
        Game::PlayFieldEvents::SetFieldPlayLink({});
        FieldSceneTest::TearDown();
    }
    VexraEngine::Transform* Object(const char* name)
    {
        return static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(MakeGameObject(name))));
    }
    // A trap parent with an inactive prefab beside it.
    void SetUpTraps()
    {
        m_Controller->cellTrapParent = Object("Traps");
        VexraEngine::Transform* prefab = Object("TrapMarker");
        // The prefab is a separate object, not a child of the trap parent, so it enters neither
        // the child count nor the count of active markers.
        prefab->get_gameObject()->SetActive(false);
        m_Controller->cellTrapPrefab = prefab->get_gameObject();
    }
    // Counts direct children by their own active flag. A freed marker stays under the parent but
    // is switched off, so this count can fall to 0 while get_childCount() stays at 100.
    int32_t ActiveMarkers()
    {
        int32_t active = 0;
        for (int32_t i = 0; i < m_Controller->cellTrapParent->get_childCount(); ++i)
            active += m_Controller->cellTrapParent->GetChild(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
        return active;
    }
    // The list is taken as a reference to the pointer, so a list made here for a null field is
    // stored back in the controller and the next call adds to the same one.
    SceneObjectHandle* Actor(cv::List<SceneObjectHandle*>*& list, int32_t id, const char16_t* key, const char* name)
    {
        auto* actor = cv::New<SceneObjectHandle>();
        if (list == nullptr)
            list = cv::New<cv::List<SceneObjectHandle*>>();
        list->Add(actor);
        actor->actorId = id;
        actor->actorKey = U(key);
        actor->root = Object(name);
        return actor;
    }
    // Registers a unit without a character model, at cell (1, 1). Its id and key are set by hand
    // so the actor searches can match it.
    BattleUnit* Unit(int32_t id, const char16_t* key)
    {
        BattleUnit* unit = Game::BattleUnitList::get_Instance()->Add(nullptr, 0, {1, 1});
        unit->actorId = id;
        unit->actorKey = U(key);
        unit->root = Object("Unit");
        return unit;
    }
    PlayController* m_Controller = nullptr;
};

TEST_F(PlayControllerActorTest, TrapMarkersComeFromThePoolAndOnlyTheFirstTrapOfACellGoes)
{
    SetUpTraps();
    BattleUnit* owner = Unit(1, u"owner");
    // Two traps share cell (3, 4) and differ in power, 1.5 and 2.5, so the test can tell which of
    // them a removal took. The third, at column 70, covers a cell without a tile.
    m_Controller->fieldEvents.PlaceCellTrap({3, 4}, owner, 1.5f);
    m_Controller->fieldEvents.PlaceCellTrap({3, 4}, owner, 2.5f);
    m_Controller->fieldEvents.PlaceCellTrap({70, 2}, owner, 1.0f);
    ASSERT_EQ(m_Controller->cellTraps->get_Count(), 3);
    EXPECT_EQ(m_Controller->markersMade, 3);
    EXPECT_EQ(ActiveMarkers(), 3);
    Game::CellTrapRecord* first = (*m_Controller->cellTraps)[0];
    EXPECT_TRUE(first->active);
    EXPECT_EQ(first->owner, owner);
    EXPECT_FLOAT_EQ(first->power, 1.5f);
    // A cell without a tile (outside the grid too) puts its marker at (x, 0, y).
    const Vector3f outside = (*m_Controller->cellTraps)[2]->marker->get_position();
    EXPECT_TRUE(SamePoint(outside, Vector3f(70.0f, 0.0f, 2.0f)));
    // The marker is remembered before the removal because the record's own pointer is null
    // afterwards.
    VexraEngine::Transform* freed = first->marker;
    // The powers go from 1.5, 2.5, 1.0 to 2.5, 1.0: one call takes one trap, and the rest keep
    // their order.
    m_Controller->fieldEvents.RemoveCellTrap({3, 4});
    ASSERT_EQ(m_Controller->cellTraps->get_Count(), 2);
    EXPECT_FLOAT_EQ((*m_Controller->cellTraps)[0]->power, 2.5f) << "the later trap of the cell stays";
    EXPECT_EQ(first->marker, nullptr);
    EXPECT_FALSE(freed->get_gameObject()->get_activeSelf());
    m_Controller->fieldEvents.RemoveCellTrap({9, 9});
    EXPECT_EQ(m_Controller->cellTraps->get_Count(), 2) << "no trap on the cell: nothing changes";
    // The new trap is appended, so it is at index 2, behind the 2.5 trap and the one at column 70.
    m_Controller->fieldEvents.PlaceCellTrap({5, 5}, owner, 1.0f);
    EXPECT_EQ(m_Controller->markersMade, 3) << "the freed marker is reused";
    EXPECT_EQ((*m_Controller->cellTraps)[2]->marker, freed);
    // The reused marker must be moved to its new cell; left alone it would still show the place of
    // the removed trap.
    EXPECT_TRUE(SamePoint(freed->get_position(), Vector3f(5.0f, 0.0f, 5.0f)));
}

TEST_F(PlayControllerActorTest, LayingAndClearingAHundredMarkersTwiceInstantiatesNothingTheSecondTime)
{
    SetUpTraps();
    BattleUnit* owner = Unit(1, u"owner");
    // The first pass fills the pool and the second must live off it, so the total of markers made
    // reads 100 after both.
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        for (int32_t i = 0; i < 100; ++i)
            m_Controller->fieldEvents.PlaceCellTrap({i % 60, i / 60}, owner, 1.0f);
        EXPECT_EQ(ActiveMarkers(), 100);
        for (int32_t i = 0; i < 100; ++i)
            m_Controller->fieldEvents.RemoveCellTrap({i % 60, i / 60});
        EXPECT_EQ(m_Controller->cellTraps->get_Count(), 0);
        EXPECT_EQ(ActiveMarkers(), 0);
        EXPECT_EQ(m_Controller->markersMade, 100) << "pass " << pass;
    }
    // Removed markers are kept as children for reuse; 200 here would mean the second pass had made
    // its own.
    EXPECT_EQ(m_Controller->cellTrapParent->get_childCount(), 100);
}

TEST_F(PlayControllerActorTest, ActorsAreFoundByIdAndByTheResolvedKeyButPlacedObjectsByTheGivenKey)
{
    const std::u16string marked = std::u16string(u"hero") + Game::PlayFieldEvents::kPlayerActorMarker;
    // The unit and the scripted actor share id 5 on purpose, so the search by id is decided by the
    // order in which the lists are searched. Their keys differ, so the search by key can reach
    // either one.
    BattleUnit* unit = Unit(5, Game::PlayFieldEvents::kPlayerActorKeyA);
    SceneObjectHandle* scripted = Actor(m_Controller->sceneActors, 5, Game::PlayFieldEvents::kPlayerActorKeyB, "Scripted");
    SceneObjectHandle* placed = Actor(m_Controller->placedObjects, 6, marked.c_str(), "Placed");
    SceneObjectHandle* plain = Actor(m_Controller->sceneActors, 7, u"guide", "Guide");
    EXPECT_EQ(m_Controller->fieldEvents.FindActorById(5), unit) << "the player units first";
    EXPECT_EQ(m_Controller->fieldEvents.FindActorById(6), placed);
    EXPECT_EQ(m_Controller->fieldEvents.FindActorById(7), plain);
    EXPECT_EQ(m_Controller->fieldEvents.FindActorById(8), nullptr);
    struct Case { int32_t profile; SceneObjectHandle* found; };
    // Profile 1 resolves to the unit's key, 0 to the scripted actor's, 2 leaves the key, which only
    // the placed object carries (the placed objects always take the key as given).
    for (const Case& c : {Case{1, unit}, Case{0, scripted}, Case{2, placed}})
    {
        s_Profile = c.profile;
        EXPECT_EQ(m_Controller->fieldEvents.FindActorByKey(U(marked.c_str())), c.found) << c.profile;
    }
    // The profile is still 2 from the last case; a key without the marker is found as given.
    EXPECT_EQ(m_Controller->fieldEvents.FindActorByKey(U(u"guide")), plain);
    EXPECT_EQ(m_Controller->fieldEvents.FindActorByKey(cv::Str()), nullptr);
}

TEST_F(PlayControllerActorTest, GetOrCreateUsesTheCharacterRowAndAMissingRowGivesNullByIdAndIdZeroByKey)
{
    // The row needs a non-zero id and a non-empty key. Id 0 is what an actor made from an unknown
    // key gets, so a row with that id would blur the two cases checked below.
    Game::CharacterRecord* row = Game::MasterDataRegistry::get_Instance()->get_CharacterTable()->Find(
        [](Game::CharacterRecord* r) { return r->id != 0 && !r->nameKey.IsNull() && r->nameKey.Length() > 0; });
    ASSERT_NE(row, nullptr);
    constexpr int32_t kMissing = 987654321;
    EXPECT_EQ(m_Controller->fieldEvents.GetOrCreateActorById(kMissing), nullptr);
    EXPECT_TRUE(s_Created.empty()) << "no row: nothing is made";
    SceneObjectHandle* byId = m_Controller->fieldEvents.GetOrCreateActorById(row->id);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(s_Created.back(), (std::pair<int32_t, std::u16string>{row->id, Text(row->nameKey)}));
    EXPECT_EQ(m_Controller->fieldEvents.GetOrCreateActorById(row->id), byId) << "found again, not made twice";
    // The actor made by id carries the row's key, so the search by key finds it and the creation
    // count stays at 1.
    EXPECT_EQ(m_Controller->fieldEvents.GetOrCreateActorByKey(row->nameKey), byId);
    EXPECT_EQ(s_Created.size(), 1u);
    // Unlike an unknown id, an unknown key still makes an actor: the key itself is enough to name
    // it, and the id falls back to 0.
    SceneObjectHandle* byKey = m_Controller->fieldEvents.GetOrCreateActorByKey(U(u"no_such_character"));
    ASSERT_NE(byKey, nullptr);
    EXPECT_EQ(s_Created.back(), (std::pair<int32_t, std::u16string>{0, u"no_such_character"}));
    EXPECT_EQ(m_Controller->sceneActors->get_Count(), 2);
    s_CreateFails = true;
    EXPECT_EQ(m_Controller->fieldEvents.GetOrCreateActorByKey(U(u"another")), nullptr);
    EXPECT_EQ(m_Controller->sceneActors->get_Count(), 2) << "a failed creation adds nothing";
}

TEST_F(PlayControllerActorTest, DestroyingRemovesAFoundActorAndAMissOrAPlayerUnitLeavesTheLists)
{
    // The unit is in the registry, not in sceneActors, so destroying by its id finds it yet must
    // leave both the registry and the scene list as they were.
    BattleUnit* unit = Unit(5, u"hero");
    SceneObjectHandle* scripted = Actor(m_Controller->sceneActors, 7, u"guide", "Guide");
    Actor(m_Controller->sceneActors, 8, u"elder", "Elder");
    m_Controller->fieldEvents.DestroyActorById(99);
    m_Controller->fieldEvents.DestroyActorByKey(U(u"nobody"));
    m_Controller->fieldEvents.DestroyActorByKey(cv::Str());
    EXPECT_EQ(m_Controller->sceneActors->get_Count(), 2) << "a miss does nothing";
    m_Controller->fieldEvents.DestroyActorByKey(U(u"guide"));
    EXPECT_EQ(m_Controller->sceneActors->get_Count(), 1);
    EXPECT_FALSE(m_Controller->sceneActors->Contains(scripted));
    m_Controller->fieldEvents.DestroyActorById(5);
    EXPECT_EQ(m_Controller->sceneActors->get_Count(), 1);
    EXPECT_EQ(Game::BattleUnitList::get_Instance()->IndexOf(unit), 0) << "the unit keeps its registry entry";
}

// What the link's createModel returns; null plays the part of a model that could not be made.
VexraEngine::Transform* s_NewModel = nullptr;

TEST_F(PlayControllerActorTest, ARebuiltModelStandsWhereTheOldOneStoodAndKeepsTheSelection)
{
    PlayController::FieldPlayLink link = Game::PlayFieldEvents::GetFieldPlayLink();
    link.createModel = [](BattleUnit*) { return s_NewModel; };
    Game::PlayFieldEvents::SetFieldPlayLink(link);
    for (const bool selected : {false, true})
    {
        SCOPED_TRACE(selected);
        BattleUnit* unit = Unit(5, u"hero");
        // A position away from the origin, so a new model left at its default place would fail the
        // check.
        unit->root->set_position(Vector3f(2.0f, 0.5f, 3.0f));
        s_NewModel = Object("NewModel");
        m_Controller->selectionCursor = Object("Cursor");
        // The cursor hangs under the old root in both passes, selected or not. Where it ends up
        // then shows whether the rebuild carried it over.
        m_Controller->selectionCursor->SetParent(unit->root);
        m_Controller->selectedUnit = selected ? unit : nullptr;
        const int32_t rebuilds = m_Controller->modelRebuilds;
        // The list holds a single unit, so its own value plus 1000 matches none.
        m_Controller->fieldEvents.RebuildUnitModel(unit->GetControllerData() + 1000);
        EXPECT_EQ(m_Controller->modelRebuilds, rebuilds) << "no unit of the id: nothing";
        VexraEngine::Transform* old = unit->root;
        VexraEngine::Transform* pending = s_NewModel;
        // The prepared model is set aside so that the first valid rebuild gets null. The old root
        // and the cursor's parent must survive that attempt, since the second rebuild starts from
        // them.
        s_NewModel = nullptr;
        m_Controller->fieldEvents.RebuildUnitModel(unit->GetControllerData());
        EXPECT_EQ(unit->root, old) << "no new model: the old one stays";
        EXPECT_EQ(m_Controller->selectionCursor->get_parent(), old);
        s_NewModel = pending;
        m_Controller->fieldEvents.RebuildUnitModel(unit->GetControllerData());
        EXPECT_EQ(m_Controller->modelRebuilds, rebuilds + 1);
        EXPECT_EQ(unit->root, s_NewModel);
        EXPECT_TRUE(SamePoint(s_NewModel->get_position(), Vector3f(2.0f, 0.5f, 3.0f)));
        EXPECT_EQ(m_Controller->selectionCursor->get_parent() == s_NewModel, selected);
        // The loop itself does not switch the light off between passes, so the unselected pass
        // goes first, before a reselection can turn it on.
        EXPECT_EQ(m_Controller->spotLightOn, selected) << "the lead unit is reselected with its light";
        if (selected)
        {
            EXPECT_EQ(m_Controller->selectedUnit, Game::BattleUnitList::get_Instance()->GetAt(0));
        }
        // The next pass adds a unit with the same id and key and expects it at index 0, so the old
        // one has to go first.
        Game::BattleUnitList::get_Instance()->Clear();
    }
    s_NewModel = nullptr;
}

TEST_F(PlayControllerActorTest, WithoutALinkTheStageFieldMakesTheStoryActorAndTakesTheCellsObject)
{
    // A fresh link instead of a copy: it leaves createStoryActor unset, which sends the creation
    // to the stage field.
    PlayController::FieldPlayLink link;
    link.profileNumber = [] { return s_Profile; };
    Game::PlayFieldEvents::SetFieldPlayLink(link);
    auto* field = AddScript<Game::SceneBehaviour07>(MakeGameObject("StageField"));
    m_Controller->stageField = field;
    field->mapRoot = Object("Map");
    SceneObjectHandle* made = m_Controller->fieldEvents.GetOrCreateActorByKey(U(u"story_guide"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->actorId, 0);
    EXPECT_EQ(Text(made->actorKey), u"story_guide");
    EXPECT_EQ(Text(made->root->get_name()), u"story_guide");
    EXPECT_EQ(made->root->get_parent(), field->mapRoot);
    EXPECT_EQ(m_Controller->fieldEvents.FindActorByKey(U(u"story_guide")), made);
    EXPECT_EQ(m_Controller->fieldEvents.GetOrCreateActorByKey(U(u"")), nullptr) << "an empty key makes nothing";
    // A cell command aimed at a marked cell takes the marker off the field.
    auto* marker = cv::New<Game::FieldMarkerRecord>();
    // The record is listed first and filled afterwards; the list holds the pointer, so the later
    // cell and transform are seen through it.
    field->eventMarkers->Add(marker);
    marker->cell = {4, 4};
    marker->transform = Object("Rock");
    auto* run = Keep(cv::New<Game::SkillRun>());
    run->targetingKind = Game::SkillRun::kCellTargeting;
    m_Controller->currentSkillRun = run;
    m_Controller->turnRunning = true;
    m_Controller->fieldEvents.ApplyCellCommand(1, {4, 4}, 1);
    // The marker moves from one list to the other instead of just vanishing, and a second take at
    // the same cell finds nothing.
    EXPECT_EQ(field->eventMarkers->get_Count(), 0);
    EXPECT_EQ(field->clearedMarkers->get_Count(), 1);
    EXPECT_EQ(field->TakeObjectAt({4, 4}), nullptr) << "taken once";
    m_Controller->currentSkillRun = nullptr;
}

cv::ScannedVector<BattleUnit*> s_Refreshed;

TEST_F(PlayControllerActorTest, OnlyTheUnitsOfTheCharacterTakeItsWeaponsAndSkillsAgain)
{
    PlayController::FieldPlayLink link = Game::PlayFieldEvents::GetFieldPlayLink();
    link.refreshUnit = [](BattleUnit* unit, bool ofCharacter) {
        EXPECT_TRUE(ofCharacter);
        s_Refreshed.push_back(unit);
    };
    Game::PlayFieldEvents::SetFieldPlayLink(link);
    s_Refreshed.clear();
    auto* first = Keep(cv::New<Game::CharacterUnitModel>());
    auto* second = Keep(cv::New<Game::CharacterUnitModel>());
    // The two models differ in unitKey, so a refresh that ignored the character would record both
    // units instead of the first.
    first->unitKey = 11;
    second->unitKey = 12;
    BattleUnit* a = Game::BattleUnitList::get_Instance()->Add(first, 0, {1, 1});
    Game::BattleUnitList::get_Instance()->Add(second, 0, {2, 1});
    // The character is named by the unit's GetControllerData() value, the same value
    // RebuildUnitModel takes.
    m_Controller->fieldEvents.RefreshUnitsOfCharacter(a->GetControllerData());
    EXPECT_EQ(s_Refreshed, cv::ScannedVector<BattleUnit*>{a});
    s_Refreshed.clear();
    m_Controller->fieldEvents.RefreshUnitsOfCharacter(-5);
    EXPECT_TRUE(s_Refreshed.empty());
}

TEST_F(PlayControllerActorTest, TheCubeIsDrawnOnlyOnceItsCentreIsSet)
{
    m_Controller->fieldEvents.DrawGizmo();
    // A centre of (0, 0, 0) counts as not set, even when it is set explicitly, so the draw after
    // it adds nothing.
    m_Controller->SetGizmoCenter(0.0f, 0.0f, 0.0f);
    m_Controller->fieldEvents.DrawGizmo();
    EXPECT_EQ(m_Controller->gizmoDraws, 0);
    // One zero coordinate does not matter: (1, 0, 2) is a set centre. The counter then reads 1, as
    // the two earlier calls left it at 0.
    m_Controller->SetGizmoCenter(1.0f, 0.0f, 2.0f);
    m_Controller->fieldEvents.DrawGizmo();
    EXPECT_EQ(m_Controller->gizmoDraws, 1);
}
}  // namespace PlayControllerActorTests
