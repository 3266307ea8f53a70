// The battle stage's links of its field to the play flow (FieldStageLinks.h).
#include "Game/Flow/Field/FieldStageLinks.h"

#include "Game/Common/RandomUtil.h"
#include "Game/Common/SeededRandomSource.h"
#include "Game/Data/Stages/StageDraws.h"
#include "Game/Flow/Field/FieldMessages.h"
#include "Game/Flow/Field/ServedStageBuilder.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Battle/BattleUnitList.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Stages/AreaRunManager.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Stages/FieldRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/Field/FieldBuildLink.h"
#include "Game/Scene/Field/FieldBuildNames.h"
#include "Game/Scene/Field/FieldLink.h"
#include "Game/Scene/Field/FieldMapController.h"
#include "Game/Scene/Field/FieldNames.h"
#include "Game/Scene/Field/FieldUnitViews.h"
#include "Game/Scene/SceneObjects.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// The start area's pattern: the square of radius 1; the enemy spread's 5: radius 2; 8: the four
// neighbours.
cv::List<GridCell>* AreaCells(int32_t pattern, GridCell centre)
{
    // The centre is left out in each pattern, and nothing is checked against the field's edge:
    // centre (0, 0) also yields (-1, 0). The caller gets raw cells.
    auto* cells = cv::New<cv::List<GridCell>>();
    if (pattern == 8)
    {
        for (GridCell d : {GridCell{1, 0}, GridCell{-1, 0}, GridCell{0, 1}, GridCell{0, -1}})
            cells->Add(GridCell{centre.x + d.x, centre.y + d.y});
        return cells;
    }
    // Any pattern other than 5 and 8 falls back to radius 1, which gives 8 cells; radius 2 gives
    // 24.
    const int32_t r = pattern == 5 ? 2 : 1;
    for (int32_t dx = -r; dx <= r; ++dx)
        for (int32_t dy = -r; dy <= r; ++dy)
            if (dx != 0 || dy != 0)
                cells->Add(GridCell{centre.x + dx, centre.y + dy});
    return cells;
}

constexpr int32_t kPropSlots = 4;

GameSceneManager* Grid() { return GameSceneManager::GetInstance(); }

// A cell's standing position: the top of its object's collider, or the cell's world point without one.
Vector3f StandingPosition(GridCell c)
{
    return Grid()->GetObjectByIndex(c) != nullptr ? Grid()->GetCellTopPosition(c) : GameSceneManager::WorldOfCell(c);
}

// The callers test the result for null, as there may be no current field of this class.
SceneBehaviour07* CurrentField() { return cv::As<SceneBehaviour07>(FieldRegistry::get_Instance()->GetCurrentField()); }

// The stage the links serve and what was drawn for it, kept under strong handles: the drawn rows
// outlive the frames between the field's questions.
struct DrawnStage
{
    // 0 means no fixed stage: CurrentStage then asks the area run for its stage.
    int32_t stageId = 0;
    // Set as soon as drawing begins, so it says that a draw was attempted, not that a stage was
    // found.
    bool drawn = false;
    StageMapRecord* map = nullptr;
    // Handles to the drawn lists, 0 while there is none. Held turns them back into pointers and
    // ForgetDrawn frees them.
    uint32_t mainList = 0, specialList = 0, events = 0, props = 0;
    // The party members' views the field made (their bodies, in the party's order).
    uint32_t partyViews = 0;
};
DrawnStage& Drawn()
{
    // One record for the whole process. The link entries are plain functions without captures, so
    // this is where they share what was drawn.
    static DrawnStage drawn;
    return drawn;
}

void ForgetDrawn()
{
    DrawnStage& d = Drawn();
    // Each handle is zeroed once freed, so a second call does nothing more. The stage id is kept;
    // Install and Clear set it themselves.
    for (uint32_t* handle : {&d.mainList, &d.specialList, &d.events, &d.props, &d.partyViews})
        if (*handle != 0)
        {
            cv::FreeHandle(*handle);
            *handle = 0;
        }
    d.map = nullptr;
    d.drawn = false;
}

StageRecord* CurrentStage()
{
    // A stage given to Install wins over the area run's, which lets a field be built without any
    // run.
    const int32_t id = Drawn().stageId;
    if (id != 0)
        return MasterDataRegistry::get_Instance()->get_StageTable()->Get(id);
    AreaRunManager* runs = AreaRunManager::get_Instance();
    return runs != nullptr ? runs->GetCurrentStage() : nullptr;
}

template <typename T>
T* Held(uint32_t handle)
{
    // The cast is unchecked, so T must be the very type the handle was made for. A zero handle
    // gives null.
    return handle != 0 ? static_cast<T*>(cv::HandleTarget(handle)) : nullptr;
}

FieldEnemyPlacement* Placement(EnemyRecord* enemy)
{
    auto* record = cv::New<FieldEnemyPlacement>();
    record->modelName = enemy->modelKey;
    record->data = enemy;
    return record;
}

// The stage's map, objects, enemies and extra enemy drawn once, in the builders' order.
DrawnStage& Draw()
{
    DrawnStage& d = Drawn();
    // Later questions get the same rows, so the map name, the fog and the enemies all belong to
    // one draw until Install or Clear forgets it.
    if (d.drawn)
        return d;
    // Set before the work, so a missing stage is remembered too: the error is logged once and
    // later calls return empty but valid lists.
    d.drawn = true;
    auto* main = cv::New<cv::List<FieldEnemyPlacement*>>();
    // Each list goes under its handle when it is made, before the rows are drawn, so it stays
    // alive while they are added and between later calls.
    d.mainList = cv::NewStrongHandle(main);
    d.specialList = cv::NewStrongHandle(cv::New<cv::List<FieldEnemyPlacement*>>());
    auto* events = cv::New<cv::List<FieldObjectRef*>>();
    d.events = cv::NewStrongHandle(events);
    auto* props = cv::New<cv::List<GridCell>>();
    d.props = cv::NewStrongHandle(props);
    StageRecord* stage = CurrentStage();
    if (stage == nullptr)
    {
        VexraEngine::Debug::LogError(cv::Str("FieldStageLinks: no current stage; the field is built empty"));
        return d;
    }
    // The map row belongs to the master data's table, which holds it. The area run's stage keeps
    // the map its run chose (the server's record or the run's own draw).
    AreaRunManager* runs = d.stageId == 0 ? AreaRunManager::get_Instance() : nullptr;
    AreaRun* run = runs != nullptr ? runs->get_Run() : nullptr;
    // The run's map counts only if the run is on this very stage record and has already chosen a
    // map; otherwise one is drawn now.
    d.map = run != nullptr && run->currentStage == stage && run->currentMap != nullptr ? run->currentMap
                                                                                      : StageDraws::DrawMap(stage);
    // Keep the sequence of map, objects, enemies and extra enemy: where the draws share one random
    // sequence, swapping them changes what a given seed produces.
    for (StageObjectRecord* object : *StageDraws::DrawObjects(stage))
        events->Add(FieldObjectRef::Make(5, object->id, object->key2));
    for (EnemyRecord* enemy : *StageDraws::DrawEnemies(stage))
        main->Add(Placement(enemy));
    // The stage's extra enemy (every pick pool's enemy a boss) stands first on the special list,
    // where the standard build places the boss.
    if (EnemyRecord* boss = StageDraws::DrawPickEnemy(stage))
        Held<cv::List<FieldEnemyPlacement*>>(d.specialList)->Add(Placement(boss));
    // The stage's prop slots, none stored yet.
    for (int32_t i = 0; i < kPropSlots; ++i)
        props->Add(GridCell::Invalid());
    return d;
}

VexraEngine::MonoBehaviour* MessageDisplayOn(VexraEngine::GameObject* object)
{
    // The parts are searched in the order GetComponents returns them, and the first one that
    // implements the interface wins.
    cv::Array<VexraEngine::Component*>* parts =
        object->GetComponents(cv::TypeObjectForClass(VexraEngine::MonoBehaviour::StaticClass()));
    if (parts != nullptr)
        for (int32_t i = 0; i < parts->Length(); ++i)
            if (cv::As<IFieldMessages>((*parts)[i]) != nullptr)
                return cv::As<VexraEngine::MonoBehaviour>((*parts)[i]);
    return nullptr;
}

template <typename T>
T* LoadResource(cv::Str path)
{
    auto* loaded = VexraEngine::Resources::Load<T>(path);
    // Folds a dead object into plain null, so the callers can test the result with an ordinary
    // pointer comparison.
    return IsLiveObject(loaded) ? loaded : nullptr;
}

// The resource spawner's least form: the map prefab of the group loaded and instantiated at once,
// the field handed the prop and decoration prefabs the standard build places, then its builder.
void LoadMap(SceneBehaviour07* field, cv::Str name, cv::Str group, FieldBuilder builder)
{
    // The path is the prefix, the group, a slash and the map's name.
    const cv::Str path = cv::Concat({cv::Str(FieldNames::kMapResourcePrefix), group, cv::Str("/"), name});
    auto* prefab = LoadResource<VexraEngine::GameObject>(path);
    if (prefab == nullptr)
    {
        VexraEngine::Debug::LogError(cv::Concat({cv::Str("FieldStageLinks: no map prefab at "), path}), field);
        return;
    }
    // Filled only while the list is empty, so loading another map does not add the same props
    // twice. A prefab that fails to load is left out.
    if (field->propPrefabs->get_Count() == 0)
        for (const char* prop : {FieldBuildNames::kPropPrefabA, FieldBuildNames::kPropPrefabB})
            if (auto* loaded = LoadResource<VexraEngine::GameObject>(cv::Str(prop)))
                field->propPrefabs->Add(loaded);
    // A decoration prefab the field already has is kept.
    if (!IsLiveObject(field->decorationPrefab))
        field->decorationPrefab = LoadResource<VexraEngine::GameObject>(cv::Str(FieldBuildNames::kDecorationPrefab));
    auto* instance = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab));
    // Called before LoadMap returns, so the field has to be ready for its map at the moment it
    // asks for one.
    field->OnMapLoaded(instance->get_transform(), builder);
}

// The player's current party: its filled slots in slot order (null: no party).
System::Object* CurrentPartyMembers()
{
    // The list travels through the field as a plain object. PartyMemberCount casts it back, so
    // both must agree on the list's type.
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    UnitParty* party = roster != nullptr ? roster->GetCurrentParty() : nullptr;
    return party != nullptr ? party->GetMembers(false) : nullptr;
}

int32_t PartyMemberCount(System::Object* party)
{
    auto* members = cv::As<cv::List<CharacterUnitModel*>>(party);
    // Null, or an object of another type, counts as an empty party.
    return members != nullptr ? members->get_Count() : 0;
}

// A member's view: its body, the stage's prefab of its place in the party, at the grid's root
// until the stage stands it on the map (a missing prefab is the grid's error line, and no view).
// The views past the stage's places are not made.
void CreateMemberView(SceneBehaviour07*, System::Object* party, int32_t index)
{
    // Three limits apply: no negative index, no more views than the stage has places, and none
    // past the party's last member.
    if (index < 0 || index >= FieldStageLinks::kPartyPlaces || index >= PartyMemberCount(party))
        return;
    DrawnStage& d = Drawn();
    // The list is made with the first view and then lives until ForgetDrawn.
    if (d.partyViews == 0)
        d.partyViews = cv::NewStrongHandle(cv::New<cv::List<VexraEngine::Transform*>>());
    auto* views = Held<cv::List<VexraEngine::Transform*>>(d.partyViews);
    // Keeps each view at its member's index even if views are made out of order. If member 2 comes
    // first, entries 0 and 1 are filled with null, and PartyView returns null for them.
    while (views->get_Count() < index)
        views->Add(nullptr);
    VexraEngine::Transform* body =
        Grid()->InstantiateResourceAtRoot(cv::Concat({cv::Str(FieldStageLinks::kPartyViewPrefix), cv::DecimalText(index)}));
    // After the padding the count is at least the index. When equal, the body is appended; when
    // greater, the entry exists already and is replaced.
    if (views->get_Count() == index)
        views->Add(body);
    else
        views->set_Item(index, body);
}

FieldLink MakeFieldLink()
{
    FieldLink link;
    // The field knows the play controller only as a MonoBehaviour, so it can hold one without
    // depending on the play flow's classes.
    link.playControllerOn = [](VexraEngine::GameObject* object) -> VexraEngine::MonoBehaviour* {
        return object->GetComponent<PlayController>();
    };
    link.messageDisplayOn = &MessageDisplayOn;
    link.cellLayerMask = [](VexraEngine::MonoBehaviour* controller) {
        PlayController* play = cv::As<PlayController>(controller);
        // A controller of another class gives an empty mask.
        return play != nullptr ? play->tileLayerMask : 0;
    };
    // Both arguments are ignored: the scan goes through the one grid manager.
    link.buildGrid = [](VexraEngine::Transform*, SceneBehaviour07*) { Grid()->ScanField(nullptr); };
    FieldStageLinks::SetGridEntries(link);
    link.stageInfo = [] {
        FieldStageInfo info;
        StageRecord* stage = CurrentStage();
        // Without a stage the default info is returned and no draw is started.
        if (stage == nullptr)
            return info;
        info.theme = StageDraws::Theme(stage);
        // The first question about the map makes the whole draw, enemies and objects included. The
        // theme is already set by then, so it is filled in even when there is no map.
        if (StageMapRecord* map = Draw().map)
        {
            info.mapName = map->mapKey;
            info.fogEnd = map->fogEndDistance;
        }
        return info;
    };
    link.loadMap = &LoadMap;
    link.partyList = &CurrentPartyMembers;
    link.partyCount = &PartyMemberCount;
    link.createMemberView = &CreateMemberView;
    // The battle's units go with the field.
    link.releaseUnits = [] { BattleUnitList::get_Instance()->Clear(); };
    // The mode is only written to the log.
    link.setSceneMode = [](cv::Str mode) {
        VexraEngine::Debug::Log(cv::Concat({cv::Str("FieldStageLinks: scene mode "), mode}));
    };
    return link;
}

// The current stage data's first-value test: the data set's first record past its limit, or the
// stage the field is built for past it (the story areas' stages, from 600000 on), as the area
// run's special-chain test reads it. An event stage starts its scenario as it builds.
bool IsEventStage()
{
    // Either test is enough, and the stage is looked up anew on each call, so the answer follows
    // the area run when no fixed stage is set.
    return DataRecordSet::get_Instance()->CheckFirstValueLimit() || AreaRunManager::IsChainStage(CurrentStage());
}

struct StageScenarioEntries
{
    // All four stay null until FieldStageLinks::SetScenarioEntries and SetScenarioTests fill them.
    int32_t (*findStep)(cv::Str mapName) = nullptr;
    void (*runStep)(int32_t step) = nullptr;
    bool (*passed)(int32_t scenario) = nullptr;
    bool (*materialHeld)() = nullptr;
};

StageScenarioEntries& ScenarioEntries()
{
    static StageScenarioEntries entries;
    return entries;
}

FieldBuildLink MakeBuildLink()
{
    FieldBuildLink link;
    FieldStageLinks::SetGridEntries(link);
    link.isEventStage = &IsEventStage;
    // These four pointers are copied when the link is made, so the setters must run before
    // Install. A later change reaches the field only with the next Install.
    link.findScenarioStep = ScenarioEntries().findStep;
    link.runScenarioStep = ScenarioEntries().runStep;
    link.scenarioPassed = ScenarioEntries().passed;
    link.scenarioMaterialHeld = ScenarioEntries().materialHeld;
    link.exitObject = []() -> VexraEngine::Transform* {
        SceneBehaviour07* field = CurrentField();
        // Looked up under the loaded map, so it is null as long as the field has no live map root.
        return field != nullptr && IsLiveObject(field->mapRoot) ? field->mapRoot->Find(cv::Str(FieldBuildNames::kExitAnchor))
                                                                : nullptr;
    };
    // Uses the cell's plain world point, not the top of the collider standing there as
    // StandingPosition does.
    link.putOnCell = [](VexraEngine::Transform* t, GridCell c) { t->set_position(GameSceneManager::WorldOfCell(c)); };
    // A marker the builders name by its stage object row (the scenario placements'): its model the
    // row's, as the stage's drawn objects have (null for an id the table lacks).
    link.makeObjectRef = [](int32_t kind, int32_t id) -> FieldObjectRef* {
        StageObjectRecord* row = MasterDataRegistry::get_Instance()->get_StageObjectTable()->Get(id);
        return row != nullptr ? FieldObjectRef::Make(kind, id, row->key2) : nullptr;
    };
    // The name and the flag are ignored: the answer is the map drawn for this stage. When there is
    // none, the outputs are left unwritten.
    link.findMapRecord = [](bool, cv::Str, int32_t* timeOfDay, int32_t* fogEnd) {
        StageMapRecord* map = Draw().map;
        if (map == nullptr)
            return false;
        *timeOfDay = 1;
        *fogEnd = map->fogEndDistance;
        return true;
    };
    // These four entries go through Draw, so whichever the builder asks first starts the draw.
    // They hand out the held lists themselves, not copies, so a change made to one shows up in the
    // next answer.
    link.mainList = [] { return Held<cv::List<FieldEnemyPlacement*>>(Draw().mainList); };
    link.specialList = [] { return Held<cv::List<FieldEnemyPlacement*>>(Draw().specialList); };
    link.eventList = [] { return Held<cv::List<FieldObjectRef*>>(Draw().events); };
    link.prepareProps = [] { return Held<cv::List<GridCell>>(Draw().props); };
    link.reportError = [](cv::Str text, SceneBehaviour07* field) {
        VexraEngine::Debug::LogError(cv::Concat({cv::Str("FieldStageLinks: the field could not be built: "), text}), field);
    };
    link.createEnemyView = [](SceneBehaviour07* field, FieldEnemyPlacement* record, VexraEngine::Transform* instance,
                              GridCell cell) -> System::Object* {
        // The record's data kind reaches the field only as a yes or no: is it 1.
        return field->CreateEnemyView(record->modelName, instance->get_gameObject(), cell, record->dataKind == 1);
    };
    // This entry and the next three look up the current field on each call, so they follow a
    // change of field and cope with there being none.
    link.setBossUnit = [](System::Object* unit) {
        if (SceneBehaviour07* field = CurrentField())
            field->bossUnit = cv::As<FieldUnit>(unit);
    };
    link.hasBossUnit = [] {
        SceneBehaviour07* field = CurrentField();
        return field != nullptr && field->bossUnit != nullptr;
    };
    link.unitCount = [] {
        SceneBehaviour07* field = CurrentField();
        return field != nullptr ? field->units->get_Count() : 0;
    };
    link.firstUnitCell = [] {
        SceneBehaviour07* field = CurrentField();
        // An empty unit list and a null first entry both end in the invalid cell.
        FieldUnit* first = field != nullptr && field->units->get_Count() > 0 ? field->units->get_Item(0) : nullptr;
        return first != nullptr ? first->cell : GridCell::Invalid();
    };
    return link;
}

FieldViewLink MakeViewLink()
{
    FieldViewLink link;
    link.standingPosition = &StandingPosition;
    link.isEventStage = &IsEventStage;
    link.cellFree = [](GridCell c) { return Grid()->IsCellFree(c); };
    link.popFreeCell = [] {
        // The count is tested first, so a random cell is taken only from a list that has one; the
        // invalid cell tells the caller that none is left.
        return Grid()->freeCells->get_Count() > 0 ? Grid()->TakeRandomFreeCell() : GridCell::Invalid();
    };
    return link;
}
}  // namespace

void FieldStageLinks::SetGridEntries(FieldLink& link)
{
    // The layer argument is ignored: the cell is computed from the world position alone.
    link.cellUnder = [](int32_t, Vector3f at) { return GameSceneManager::CellOfWorld(at); };
    link.cellHasObject = [](GridCell c) { return Grid()->GetObjectByIndex(c) != nullptr; };
    link.takeFreeCell = [](GridCell c) { Grid()->RemoveFreeCell(c); };
    link.giveFreeCell = [](GridCell c) {
        // A cell that is already free is not added again. Listed twice, it could be handed out
        // twice.
        if (!Grid()->IsCellFree(c))
            Grid()->AddFreeCell(c);
    };
    link.areaCells = &AreaCells;
}

void FieldStageLinks::SetGridEntries(FieldBuildLink& link)
{
    link.standingPosition = &StandingPosition;
    link.cellObject = [](GridCell c) { return Grid()->GetObjectByIndex(c); };
    link.takeCellObject = [](GridCell c) { return Grid()->RemoveObject(c); };
    link.putCellObject = [](GridCell c, VexraEngine::Transform* t) { Grid()->PlaceObject(c, t); };
    // Collects the list that takeSpawnCell draws from, so it has to run before the first spawn
    // cell is taken.
    link.computeSpawnCells = [] { Grid()->CollectCandidateCells(); };
    link.takeSpawnCell = [] {
        return Grid()->candidateCells->get_Count() > 0 ? Grid()->TakeRandomCandidateCell() : GridCell::Invalid();
    };
    link.takeFreeCell = [] {
        return Grid()->freeCells->get_Count() > 0 ? Grid()->TakeRandomFreeCell() : GridCell::Invalid();
    };
    link.freeCellCount = [] { return Grid()->freeCells->get_Count(); };
    link.isCellFree = [](GridCell c) { return Grid()->IsCellFree(c); };
    // Collects the candidates afresh and copies them to the spare list. The next three entries
    // count, take and thin out the spare copy, while takeSpawnCell draws from the candidate list
    // itself.
    link.refillCandidates = [] {
        Grid()->CollectCandidateCells();
        Grid()->CopyCandidatesToSpare();
    };
    link.candidateCount = [] { return Grid()->GetSpareCellCount(); };
    link.takeCandidate = [] { return Grid()->TakeRandomSpareCell(); };
    link.removeCandidateNeighbours = [](GridCell c) { Grid()->RemoveSpareNeighbours(c); };
    link.blockCell = [](GridCell c) { Grid()->MarkCellBlocked(c); };
}

VexraEngine::Transform* FieldStageLinks::PartyView(int32_t index)
{
    auto* views = Held<cv::List<VexraEngine::Transform*>>(Drawn().partyViews);
    // Covers a party without views and any index past those made. The live test below also turns
    // padded entries and destroyed bodies into null.
    if (views == nullptr || index < 0 || index >= views->get_Count())
        return nullptr;
    VexraEngine::Transform* body = views->get_Item(index);
    return IsLiveObject(body) ? body : nullptr;
}

void FieldStageLinks::SetScenarioEntries(int32_t (*findStep)(cv::Str mapName), void (*runStep)(int32_t step))
{
    // Stored for the next build link; the pair set by SetScenarioTests is left as it is.
    ScenarioEntries().findStep = findStep;
    ScenarioEntries().runStep = runStep;
}

void FieldStageLinks::SetScenarioTests(bool (*passed)(int32_t scenario), bool (*materialHeld)())
{
    ScenarioEntries().passed = passed;
    ScenarioEntries().materialHeld = materialHeld;
}

void FieldStageLinks::Install(int32_t stage)
{
    // What was drawn for the previous stage goes first, so the new stage is drawn afresh. The draw
    // itself waits for the field's first question.
    ForgetDrawn();
    Drawn().stageId = stage;
    SceneBehaviour07::SetLink(MakeFieldLink());
    SceneBehaviour07::SetBuildLink(MakeBuildLink());
    SceneBehaviour07::SetViewLink(MakeViewLink());
}

void FieldStageLinks::Clear()
{
    // Frees the handles and then puts empty links in place, so the field has no entry left that
    // would draw a stage again.
    ForgetDrawn();
    Drawn().stageId = 0;
    SceneBehaviour07::SetLink(FieldLink{});
    SceneBehaviour07::SetBuildLink(FieldBuildLink{});
    SceneBehaviour07::SetViewLink(FieldViewLink{});
}

// The links have to be in place before the field first uses them, so this object must wake before
// the field starts building.
void FieldStageLinks::Awake() { Install(stageId); }

void FieldStageLinks::OnDestroy() { Clear(); }

namespace
{
// Returns a reference to the pointer, so Awake and OnDestroy can replace it and not just read it.
// The source is owned through this pointer.
SeededRandomSource*& RunSource()
{
    static SeededRandomSource* source = nullptr;
    return source;
}
}  // namespace

void FieldFrameRun::Awake()
{
    // Removes a source left from an earlier run; deleting null does nothing. The new one is handed
    // to RandomUtil before anything draws again.
    delete RunSource();
    // The same seed gives the same sequence, so a run can be repeated.
    RunSource() = new SeededRandomSource(static_cast<uint64_t>(seed));
    RandomUtil::SetSource(RunSource());
    UserProfile::get_Instance()->SetStateCode(playKind, false);
}

namespace
{
// Cell (12, 7) is written as "12,7".
cv::Str FrameRunCellText(GridCell c) { return cv::Format(CV_LIT(u"{0},{1}"), c.x, c.y); }

// The kind (key1) of a marker's stage object row; empty for an id the table lacks.
cv::Str FrameRunObjectKind(int32_t id)
{
    StageObjectRecord* row = MasterDataRegistry::get_Instance()->get_StageObjectTable()->Get(id);
    return row != nullptr ? row->key1 : cv::Str(cv::EmptyString());
}

// The main camera moved by the cell's offset from the field's centre (where it looks at first).
void FrameRunLookAt(GridCell cell)
{
    VexraEngine::Camera* main = VexraEngine::Camera::get_main();
    if (!IsLiveObject(main))
        return;
    VexraEngine::Transform* t = main->get_transform();
    // The move is relative to where the camera stands now, so calls add up; Update makes at most
    // one. The height stays the same if both world points have the same one.
    t->set_position(t->get_position() + GameSceneManager::WorldOfCell(cell) - GameSceneManager::WorldOfCell(GridCell{30, 30}));
    VexraEngine::Debug::Log(cv::Concat({cv::Str("FieldFrame: the camera looks at "), FrameRunCellText(cell)}));
}
}  // namespace

void FieldFrameRun::Update()
{
    SceneBehaviour07* field = CurrentField();
    // Nothing below runs without a field, the brightness step included.
    if (field == nullptr)
        return;
    // Runs once, in the first frame that finds the field ready, when its units, props and markers
    // can be counted.
    if (!logged && field->fieldReady)
    {
        logged = true;
        // The link is empty once the stage links are cleared, so the entry is tested before it is
        // called.
        const FieldStageInfo info = SceneBehaviour07::Link().stageInfo != nullptr ? SceneBehaviour07::Link().stageInfo()
                                                                                   : FieldStageInfo{};
        VexraEngine::Debug::Log(cv::Format(CV_LIT(u"FieldFrame: map {0}, fog {1}, {2} enemies, {3} props, {4} decorations, "
                                                  u"markers {5}, ready {6}"),
                                           info.mapName, info.fogEnd, field->units->get_Count(), field->props->get_Count(),
                                           field->decorations->get_Count(), field->eventMarkers->get_Count(),
                                           field->fieldReady ? 1 : 0));
        // An x of -1 means that no focus has been chosen yet; the tests below rely on it.
        GridCell focus = GridCell::Invalid();
        if (IsLiveObject(field->bossTransform))
        {
            // The cell comes from where the boss's body stands in the world, so it is right even
            // when no boss unit is set; the name is then logged as empty.
            const GridCell cell = GameSceneManager::CellOfWorld(field->bossTransform->get_position());
            const cv::Str key = field->bossUnit != nullptr ? field->bossUnit->modelName : cv::Str(cv::EmptyString());
            VexraEngine::Debug::Log(cv::Concat({cv::Str("FieldFrame: boss "), key, cv::Str(" on "), FrameRunCellText(cell)}));
            // The boss takes the focus first, and a marker can claim it only while it is still
            // free.
            if (focusBoss != 0)
                focus = cell;
        }
        for (int32_t i = 0; i < field->eventMarkers->get_Count(); ++i)
        {
            auto* marker = cv::As<FieldMarkerRecord>(field->eventMarkers->get_Item(i));
            const cv::Str kind = FrameRunObjectKind(marker->id);
            VexraEngine::Debug::Log(cv::Concat({cv::Str("FieldFrame: marker "), cv::DecimalText(marker->id), cv::Str(" "), kind,
                                                cv::Str(" on "), FrameRunCellText(marker->cell)}));
            // The first marker of the wanted kind wins. An empty focusObject matches no marker,
            // even one whose own kind is empty.
            if (focus.x == -1 && !cv::Str::IsNullOrEmpty(focusObject) && kind == focusObject)
                focus = marker->cell;
        }
        if (focus.x != -1)
            FrameRunLookAt(focus);
    }
    // Stands outside the one-time block, so it does not wait for the field to be ready. Zero or
    // less turns it off, and the exact comparison limits it to a single frame.
    if (darkFrame > 0 && VexraEngine::Time::get_frameCount() == darkFrame)
    {
        field->SetAtmosphereBrightness(0.0f);
        VexraEngine::Debug::Log(cv::Str("FieldFrame: brightness 0"));
    }
}

void FieldFrameRun::OnDestroy()
{
    // RandomUtil lets go of the source before it is deleted; the other way round it would hold a
    // pointer to freed memory.
    RandomUtil::SetSource(nullptr);
    delete RunSource();
    RunSource() = nullptr;
}

void RegisterFieldStageLinkClasses(cv::Image* image)
{
    // The engine creates these behaviours through their registered classes, so a new one in this
    // group needs its line here too.
    cv::RegisterClass<FieldStageLinks>(image);
    cv::RegisterClass<FieldFrameRun>(image);
    cv::RegisterClass<ServedStageBuilder>(image);
}
}  // namespace Game
