// The battle field's other builders: the scenario placements of an event stage, the anchor field,
// the gate field with its gates opened by number, and the formation field (FieldMapController.h).
// The services come through FieldBuildLink (FieldBuildLink.h).
#include "Game/Scene/Field/FieldMapController.h"

#include <algorithm>

#include "Game/Scene/Audio/SoundManager.h"
#include "Game/Scene/Field/FieldBuildNames.h"
#include "Game/Scene/Field/FieldNames.h"
#include "Game/Scene/SceneObjects.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
namespace Names = FieldBuildNames;
// Both areas have the value 3 but are separate constants: one is used for the cells taken around
// the scenario boss, the other for the cells searched around a formation member, so changing one
// leaves the other alone.
constexpr int32_t kScenarioBossArea = 3, kFormationArea = 3;
constexpr int32_t kSpecialFogEnd = 34;

// It has to stay constexpr, since the static table of colours in BuildFormationField is built from
// it at compile time. Alpha is fixed at 1.
constexpr ColorRGBAf Colour3(float r, float g, float b) { return ColorRGBAf(r, g, b, 1.0f); }

// The parts are joined into one line, and the field goes along as the log entry's context object,
// so the entry can be traced to its scene object.
void LogSpecialError(SceneBehaviour07* field, std::initializer_list<cv::Str> parts)
{
    VexraEngine::Debug::LogError(cv::Concat({cv::Str("SceneBehaviour07: "), cv::Concat(parts)}), field);
}

// Called inside BuildGateField's try block, so the message reaches BuildFailed while buildStep
// still holds the number of the step that gave up.
[[noreturn]] void ThrowSpecialError(cv::Str message)
{
    System::Exception* failure = cv::NewException(System::InvalidOperationException::StaticClass(), "");
    failure->message = message;
    cv::Throw(failure);
}

// Yields 0, an empty layer mask, when there is no play controller or no mask service. Callers pass
// that value on to cellUnder without checking it.
int32_t CellMask(SceneBehaviour07* field)
{
    const FieldLink& link = SceneBehaviour07::Link();
    return field->playController != nullptr && link.cellLayerMask != nullptr ? link.cellLayerMask(field->playController) : 0;
}

// The grid cell under a child found by path under the root; Invalid when there is no such child.
GridCell CellUnderChild(SceneBehaviour07* field, VexraEngine::Transform* root, cv::Str path)
{
    // Find looks only among direct children unless the path has slashes, so callers must pass the
    // transform that directly holds the anchors: the map root in some builders, the anchor
    // container in others.
    VexraEngine::Transform* child = IsLiveObject(root) ? root->Find(path) : nullptr;
    if (!IsLiveObject(child) || SceneBehaviour07::Link().cellUnder == nullptr)
        return GridCell::Invalid();
    return SceneBehaviour07::Link().cellUnder(CellMask(field), child->get_position());
}

// The number is appended without padding: the anchor prefix with 3 gives the prefix followed by
// "3". Child names in the map must match this exactly.
cv::Str Numbered(const char* prefix, int32_t n) { return cv::Concat({cv::Str(prefix), cv::DecimalText(n)}); }

// The build's hand-over: the battle state reset, the unit callbacks over both lists, the field
// ready and the play controller told.
void HandOver(SceneBehaviour07* field)
{
    // The order matters: the reset comes before the unit callbacks, so it cannot undo what they
    // set up, and fieldReady is set before the play controller is told, so a controller that reads
    // the flag at once finds it true. A service that is not linked is skipped, but fieldReady is
    // set regardless.
    const FieldBuildLink& build = SceneBehaviour07::BuildLink();
    if (build.resetBattleState != nullptr)
        build.resetBattleState();
    if (build.runUnitCallbacks != nullptr)
    {
        build.runUnitCallbacks(field, 0);
        build.runUnitCallbacks(field, 1);
    }
    field->fieldReady = true;
    if (field->playController != nullptr && SceneBehaviour07::Link().fieldReady != nullptr)
        SceneBehaviour07::Link().fieldReady(field->playController);
}

// Joins the play kind, the build step and the exception's message into one text, which goes to
// both the log and the error report, while the player sees only the message behind kBuildErrorKey.
// resetKind tells resetAfterError which builder failed: 1 from the gate field, 2 from the
// formation field.
void BuildFailed(SceneBehaviour07* field, System::Exception* failure, int32_t resetKind)
{
    const FieldBuildLink& build = SceneBehaviour07::BuildLink();
    const cv::Str text = cv::Concat({cv::Str(Names::kErrorPrefix), cv::DecimalText(field->playKind), cv::Str(Names::kErrorSeparator),
                                     cv::DecimalText(field->buildStep), cv::Str(": "), failure->get_Message()});
    LogSpecialError(field, {cv::Str("the field build failed: "), text});
    if (build.showMessage != nullptr)
        build.showMessage(cv::Str(Names::kBuildErrorKey));
    if (build.resetAfterError != nullptr)
        build.resetAfterError(resetKind);
    if (build.reportError != nullptr)
        build.reportError(text, field);
}

void PlaySound(const char* path)
{
    // The resources keep a loaded clip, so each play after the first finds it at once.
    auto* clip = VexraEngine::Resources::Load<VexraEngine::AudioClip>(cv::Str(path));
    // A missing clip or sound manager means silence without a log entry, so a wrong path shows up
    // only as a missing sound.
    SoundManager* sound = SoundManager::FindInScene();
    if (IsLiveObject(clip) && sound != nullptr)
        sound->PlayOnChannel(clip, false, false, SoundChannelKind::FirstFree);
}

// Must run before anything that reads mapRoot, such as the anchor lookups of the anchor and gate
// fields. The exit sign is hidden only when the link gives a live exit object.
void CommonStart(SceneBehaviour07* field, VexraEngine::Transform* root)
{
    field->mapRoot = root;
    const FieldBuildLink& build = SceneBehaviour07::BuildLink();
    VexraEngine::Transform* exit = build.exitObject != nullptr ? build.exitObject() : nullptr;
    if (IsLiveObject(exit) && IsLiveObject(field->exitSign))
        field->exitSign->get_gameObject()->SetActive(false);
}
}  // namespace

// Places the content of one scenario step per call. The tests run from step 1 upwards and each of
// the first three branches returns, so the first step not yet passed decides what appears. After
// step 3 there is content only while 4 and 5 are passed and 6 is not; in other states the call
// places nothing.
void SceneBehaviour07::PlaceForScenario(VexraEngine::Transform* root)
{
    const FieldBuildLink& build = BuildLink();
    // Without the scenarioPassed service no step counts as passed, so the call falls into the step
    // 1 branch.
    auto passed = [&build](int32_t n) { return build.scenarioPassed != nullptr && build.scenarioPassed(n); };
    auto anchor = [this, root](int32_t n) {
        return CellUnderChild(this, root, Numbered(Names::kScenarioAnchorPrefix, n));
    };
    auto valid = [](GridCell cell) { return cell != GridCell::Invalid(); };
    cv::List<FieldEnemyPlacement*>* main = build.mainList != nullptr ? build.mainList() : nullptr;
    // A missing list counts as size 0, so the size checks below also protect the later uses of
    // main from a null pointer.
    const int32_t size = main != nullptr ? main->get_Count() : 0;
    // A record's cell: its fixed position when both halves are set, else the anchor's.
    auto cellOf = [](FieldEnemyPlacement* record, GridCell at) {
        return record->x != 0 && record->y != 0 ? record->Cell() : at;
    };

    if (!passed(1))
    {
        // This check and the one after the marker are independent of each other, and both start
        // the same routine: one before the marker is placed, the other after it.
        if (build.scenarioThresholdReached != nullptr && build.scenarioThresholdReached() && build.startFieldRoutine != nullptr &&
            playController != nullptr)
            build.startFieldRoutine(playController);
        if (const GridCell cell = anchor(1); valid(cell))
            PlaceEventMarker(MakeObjectRef(4, 403286), cell);
        else
            LogSpecialError(this, {cv::Str("the scenario anchor 1 is missing")});
        if (build.scenarioMaterialHeld != nullptr && build.scenarioMaterialHeld() && build.startFieldRoutine != nullptr &&
            playController != nullptr)
            build.startFieldRoutine(playController);
        return;
    }
    if (!passed(2))
    {
        // Unlike anchor 1, a missing anchor 2 is passed over without a log entry.
        if (const GridCell cell = anchor(2); valid(cell))
            PlaceEventMarker(MakeObjectRef(5, 403287), cell);
        return;
    }
    if (!passed(3))
    {
        if (size == 0)
            return;
        // next counts records used, not anchors visited, so a missing anchor costs no enemy. With
        // anchors 3 and 5 present and 4 missing, record 0 goes to anchor 3 and record 1 to anchor
        // 5.
        int32_t next = 0;
        for (int32_t n = 3; n <= 5; ++n)
        {
            const GridCell cell = anchor(n);
            if (!valid(cell))
            {
                // A missing anchor 5 is reported only when anchor 4 exists; a map that lacks both
                // is accepted silently.
                if (n == 5 && valid(anchor(4)))
                    LogSpecialError(this, {cv::Str("the scenario anchor 5 is missing beside anchor 4")});
                continue;
            }
            if (next < size)
            {
                FieldEnemyPlacement* record = main->get_Item(next);
                // A record at (12, 40) keeps that cell, while one at (0, 0) takes the anchor's.
                // The result is written back, so the record carries its final cell when
                // commitPlacements runs.
                record->SetCell(cellOf(record, cell));
                // The record is fetched before this call, so it does not matter whether next++ or
                // record->Cell() is evaluated first.
                PlaceEnemyAt(next++, record->Cell());
            }
        }
        if (const GridCell bossAnchor = anchor(6); valid(bossAnchor))
        {
            cv::List<FieldEnemyPlacement*>* special = build.specialList != nullptr ? build.specialList() : nullptr;
            // The boss is entry 0 of the special list when there is one; otherwise the last record
            // of the main list stands in. That index is valid because an empty main list has
            // already returned.
            FieldEnemyPlacement* boss = special != nullptr && special->get_Count() > 0 ? special->get_Item(0) : nullptr;
            if (boss == nullptr)
            {
                boss = main->get_Item(size - 1);
                if (boss->dataKind == 0)
                {
                    if (build.commitPlacements != nullptr)
                        build.commitPlacements();
                    return;
                }
            }
            const GridCell cell = cellOf(boss, bossAnchor);
            boss->SetCell(cell);
            // The area's cells are handed to takeFreeCell before the prefab is loaded, so they are
            // taken even when the load then fails. areaCells may give no list, in which case
            // nothing is taken.
            if (Link().takeFreeCell != nullptr)
                if (cv::List<GridCell>* area = Link().areaCells != nullptr ? Link().areaCells(kScenarioBossArea, cell) : nullptr)
                    for (int32_t i = 0; i < area->get_Count(); ++i)
                        Link().takeFreeCell(area->get_Item(i));
            const cv::Str path = cv::Concat({cv::Str(Names::kBossPrefix), boss->modelName});
            auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(path);
            if (IsLiveObject(prefab))
            {
                // Without the position service the boss is created at the world origin. The
                // quaternion (0, 0, 0, 1) means no rotation.
                const Vector3f at = build.standingPosition != nullptr ? build.standingPosition(cell) : Vector3f(0, 0, 0);
                auto* instance = cv::As<VexraEngine::GameObject>(
                    VexraEngine::Object::Instantiate(prefab, at, Quaternionf(0, 0, 0, 1)));
                // bossTransform is set before createEnemyView because the view is built on this
                // transform.
                bossTransform = instance->get_transform();
                System::Object* unit =
                    build.createEnemyView != nullptr ? build.createEnemyView(this, boss, bossTransform, cell) : nullptr;
                if (unit != nullptr && build.addUnit != nullptr)
                    build.addUnit(unit);
                boss->placed = true;
            }
            else
                LogSpecialError(this, {cv::Str("no boss prefab at "), path});
        }
        // One commit covers both the enemies and the boss, so it comes after both. It also runs
        // when the boss anchor or the boss prefab is missing.
        if (build.commitPlacements != nullptr)
            build.commitPlacements();
        return;
    }
    if (passed(4) && passed(5) && !passed(6))
    {
        if (size == 0)
            return;
        VexraEngine::Transform* container = IsLiveObject(root) ? root->Find(cv::Str(Names::kEnemyAnchorContainer)) : nullptr;
        if (!IsLiveObject(container))
        {
            LogSpecialError(this, {cv::Str("the scenario's enemy anchors are missing")});
            return;
        }
        const cv::Str wanted(Names::kEnemyAnchor);
        int32_t next = 0;
        // Children are taken in hierarchy order and matched by name. A child with another name
        // uses up no record, and the loop ends when either the children or the records run out, so
        // the order of the anchors in the map decides which enemy stands where.
        for (int32_t i = 0; i < container->get_childCount() && next < size; ++i)
        {
            VexraEngine::Transform* child = container->GetChild(i);
            if (!(child->get_name() == wanted) || Link().cellUnder == nullptr)
                continue;
            const GridCell cell = Link().cellUnder(CellMask(this), child->get_position());
            FieldEnemyPlacement* record = main->get_Item(next);
            record->SetCell(cellOf(record, cell));
            PlaceEnemyAt(next++, record->Cell());
        }
        if (build.commitPlacements != nullptr)
            build.commitPlacements();
    }
}

// There is no try block here, unlike the gate and formation builders: an exception goes on to the
// caller, and buildStep is not touched.
void SceneBehaviour07::BuildAnchorField(VexraEngine::Transform* root)
{
    if (!IsLiveObject(root))
    {
        LogSpecialError(this, {cv::Str("the anchor field has no map root")});
        return;
    }
    const FieldBuildLink& build = BuildLink();
    CommonStart(this, root);
    ambientColour = GetAmbientColour(2);
    fogColour = GetFogColour(2);
    startArea = SetupMapRoot(root, cv::Str(FieldNames::kVariantContainer), kSpecialFogEnd);
    // When the service reports that anchor cells already exist, the map is not searched and
    // applyAnchorCells is not called, so the existing cells stay in force.
    if (build.hasAnchorCells == nullptr || !build.hasAnchorCells())
    {
        auto* cells = cv::New<cv::List<GridCell>>();
        for (int32_t i = 1; i <= 4; ++i)
        {
            const GridCell cell = CellUnderChild(this, mapRoot, Numbered(Names::kAnchorPrefix, i));
            if (cell == GridCell::Invalid())
                LogSpecialError(this, {cv::Str("the map has no anchor "), cv::DecimalText(i)});
            // A missing anchor is logged but still added as Invalid, so the list has four entries
            // and anchor i stays at index i - 1. Leaving it out would shift the later anchors.
            cells->Add(cell);
        }
        // Invalid in the second argument says that this field has no exit cell; the gate field
        // passes its real one there.
        if (build.applyAnchorCells != nullptr)
            build.applyAnchorCells(cells, GridCell::Invalid());
    }
    HandOver(this);
}

void SceneBehaviour07::BuildGateField(VexraEngine::Transform* root)
{
    if (!IsLiveObject(root))
    {
        LogSpecialError(this, {cv::Str("the gate field has no map root")});
        return;
    }
    const FieldBuildLink& build = BuildLink();
    // buildStep is raised before each stage of the build, so when something throws, the number in
    // the error text names the stage that was running.
    buildStep = 0;
    try
    {
        buildStep = 1;
        CommonStart(this, root);
        ambientColour = Colour3(0.35f, 0.30f, 0.39f);
        fogColour = Colour3(0.176f, 0.176f, 0.176f);
        buildStep = 2;
        startArea = SetupMapRoot(root, cv::Str(FieldNames::kVariantContainer), kSpecialFogEnd);
        if (build.runUnitCallbacks != nullptr)
            build.runUnitCallbacks(this, 0);
        buildStep = 3;
        auto* gatePrefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(cv::Str(Names::kGatePrefab));
        VexraEngine::Transform* container = mapRoot->Find(cv::Str(Names::kAnchorContainer));
        // The gates, anchors and doors all hang under this container, so its absence ends the
        // build through the catch below. A single missing anchor is only logged.
        if (!IsLiveObject(container))
            ThrowSpecialError(cv::Concat({cv::Str("the map has no anchor container "), cv::Str(Names::kAnchorContainer)}));
        buildStep = 4;
        auto* anchors = cv::New<cv::List<GridCell>>();
        const int32_t steps = build.eventStepCount != nullptr ? build.eventStepCount() : 0;
        const int32_t mask = CellMask(this);
        for (int32_t i = 1; i <= 4; ++i)
        {
            const GridCell cell = CellUnderChild(this, container, Numbered(Names::kAnchorPrefix, i));
            if (cell == GridCell::Invalid())
                LogSpecialError(this, {cv::Str("the map has no anchor "), cv::DecimalText(i)});
            anchors->Add(cell);
            // Gates stand only for numbers up to steps - 1. With 3 steps, anchors 1 and 2 get
            // gates and 3 and 4 do not; with 0 or 1 there are none, and from 5 on all four have
            // them. The anchor cell is added above this test, so the list stays complete either
            // way.
            if (steps - 1 < i)
                continue;
            const cv::Str gateName = cv::Concat({Numbered(Names::kAnchorPrefix, i), cv::Str(Names::kGateSuffix)});
            // The loop runs on after a match, so several children with the same name each get a
            // gate. They share the number i, and OpenGates opens them together.
            for (int32_t c = 0; c < container->get_childCount(); ++c)
            {
                VexraEngine::Transform* child = container->GetChild(c);
                if (!(child->get_name() == gateName))
                    continue;
                if (!IsLiveObject(gatePrefab))
                {
                    LogSpecialError(this, {cv::Str("no gate prefab at "), cv::Str(Names::kGatePrefab)});
                    // Leaves only the search for this number; the remaining anchors, the doors and
                    // the hand-over still follow.
                    break;
                }
                auto* gate = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(gatePrefab));
                gate->get_transform()->set_rotation(child->get_rotation());
                // The fallback here is cell Zero, whereas CellUnderChild gives Invalid when the
                // service is missing.
                const GridCell gateCell = Link().cellUnder != nullptr ? Link().cellUnder(mask, child->get_position()) : GridCell::Zero();
                if (build.putOnCell != nullptr)
                    build.putOnCell(gate->get_transform(), gateCell);
                auto* record = cv::New<FieldGateRecord>();
                record->gate = gate->get_transform();
                // The object taken out of the cell is kept in the record because OpenGates needs
                // it to fill the cell again. It may be null.
                record->cellObject = build.takeCellObject != nullptr ? build.takeCellObject(gateCell) : nullptr;
                record->number = i;
                record->cell = gateCell;
                gates->Add(record);
            }
        }
        buildStep = 5;
        auto* doorPrefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(cv::Str(Names::kDoorPrefab));
        const char* doorAnchors[] = {Names::kDoorAnchorA, Names::kDoorAnchorB};
        for (int32_t j = 0; j < 2; ++j)
        {
            // door is the anchor in the map, not the door itself; the instance made below takes
            // its cell and rotation from it.
            VexraEngine::Transform* door = container->Find(cv::Str(doorAnchors[j]));
            if (!IsLiveObject(doorPrefab) || !IsLiveObject(door))
            {
                LogSpecialError(this, {cv::Str("no door or door anchor "), cv::Str(doorAnchors[j])});
                continue;
            }
            auto* instance = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(doorPrefab));
            // The first door's animation starts at time 0 and the second's at 0.5, so the two do
            // not move in step. A door without the component or the state is still placed.
            if (auto* animation = instance->GetComponent<VexraEngine::Animation>(); IsLiveObject(animation))
                if (VexraEngine::AnimationState* state = animation->get_Item(cv::Str(Names::kDoorState)); state != nullptr)
                    state->set_time(0.5f * static_cast<float>(j));
            const GridCell cell = Link().cellUnder != nullptr ? Link().cellUnder(mask, door->get_position()) : GridCell::Zero();
            if (build.putOnCell != nullptr)
                build.putOnCell(instance->get_transform(), cell);
            instance->get_transform()->set_rotation(door->get_rotation());
        }
        buildStep = 6;
        // The exit anchor is looked up under the map root, not in the container. If it is missing,
        // Invalid is passed on without a log entry here.
        const GridCell exit = CellUnderChild(this, mapRoot, cv::Str(Names::kExitAnchor));
        if (build.applyAnchorCells != nullptr)
            build.applyAnchorCells(anchors, exit);
        buildStep = 7;
        // The hand-over is inside the try block, so an exception from the unit callbacks or the
        // play controller is reported as step 7.
        HandOver(this);
    }
    catch (System::Exception* failure)
    {
        BuildFailed(this, failure, 1);
    }
}

// Opens each gate with the given number: the gate is hidden, and the object taken from its cell at
// build time goes back into the grid. The records stay in the list. The sound plays once per call,
// however many gates matched, even if none did.
void SceneBehaviour07::OpenGates(int32_t number)
{
    const FieldBuildLink& build = BuildLink();
    for (int32_t i = 0; i < gates->get_Count(); ++i)
    {
        auto* record = cv::As<FieldGateRecord>(gates->get_Item(i));
        if (record->number != number)
            continue;
        // Both objects are tested separately, since a record may lack a cell object and either may
        // have been destroyed since the build.
        if (IsLiveObject(record->gate))
            record->gate->get_gameObject()->SetActive(false);
        if (IsLiveObject(record->cellObject))
        {
            // The child is moved by -2 in height first, and only then is the object put back on
            // its cell.
            if (build.moveCellChild != nullptr)
                build.moveCellChild(record->cellObject, Vector3f(0.0f, -2.0f, 0.0f));
            if (build.putCellObject != nullptr)
                build.putCellObject(record->cell, record->cellObject);
        }
    }
    PlaySound(Names::kGateSound);
}

// The callback runs before the sound, so if it throws, the sound is not played. A null callback is
// allowed.
void SceneBehaviour07::PlayOpenSound(cv::Delegate<void()>* callback)
{
    if (callback != nullptr)
        callback->Invoke();
    PlaySound(Names::kOpenSound);
}

// Does its own start and finish instead of using CommonStart and HandOver: the exit sign is left
// alone, the battle state is reset before the members are placed, and the play controller is
// started through startFormationPlay.
void SceneBehaviour07::BuildFormationField(VexraEngine::Transform* root)
{
    if (!IsLiveObject(root))
    {
        LogSpecialError(this, {cv::Str("the formation field has no map root")});
        return;
    }
    const FieldBuildLink& build = BuildLink();
    buildStep = 0;
    try
    {
        buildStep = 1;
        mapRoot = root;
        if (playController != nullptr && build.setControllerMode != nullptr)
            build.setControllerMode(playController, 0);
        buildStep = 2;
        struct Colours
        {
            ColorRGBAf ambient, fog;
        };
        static constexpr Colours kColours[] = {
            {Colour3(0.4f, 0.5f, 0.63f), Colour3(0.04f, 0.1f, 0.18f)},   {Colour3(0.48f, 0.41f, 0.51f), Colour3(0.18f, 0.04f, 0.14f)},
            {Colour3(0.63f, 0.52f, 0.4f), Colour3(0.06f, 0.04f, 0.18f)}, {Colour3(0.63f, 0.4f, 0.4f), Colour3(0.04f, 0.05f, 0.18f)},
            {Colour3(0.37f, 0.51f, 0.35f), Colour3(0.18f, 0.04f, 0.04f)},
        };
        const int32_t attribute = build.formationAttribute != nullptr ? build.formationAttribute() : 0;
        // The attribute is 1-based and the table 0-based: attribute 2 reads entry 1, with ambient
        // (0.48, 0.41, 0.51). Outside 1 to 5, which includes the 0 used without a service, the
        // field keeps the colours it had.
        if (attribute >= 1 && attribute <= 5)
        {
            ambientColour = kColours[attribute - 1].ambient;
            fogColour = kColours[attribute - 1].fog;
        }
        buildStep = 3;
        startArea = SetupMapRoot(root, cv::Str(Names::kFormationContainer), kSpecialFogEnd);
        if (build.resetBattleState != nullptr)
            build.resetBattleState();
        if (build.runUnitCallbacks != nullptr)
            build.runUnitCallbacks(this, 0);
        buildStep = 4;
        auto* layerNames = cv::Array<cv::Str>::New(3);
        (*layerNames)[0] = cv::Str(Names::kFieldLayerA);
        (*layerNames)[1] = cv::Str(Names::kFieldLayerB);
        (*layerNames)[2] = cv::Str(Names::kFieldLayerC);
        // GetMask returns a bit mask of all three layers, while NameToLayer returns the plain
        // index of layer A. They are different kinds of number and must not be swapped in the
        // raycast call.
        const int32_t mask = VexraEngine::LayerMask::GetMask(layerNames);
        const int32_t ground = VexraEngine::LayerMask::NameToLayer(cv::Str(Names::kFieldLayerA));
        auto hits = [&build, mask, ground](Vector3f p) {
            return build.raycastHitsLayer != nullptr && build.raycastHitsLayer(mask, p, ground);
        };
        buildStep = 5;
        const int32_t members = build.formationCount != nullptr ? build.formationCount() : 0;
        for (int32_t i = 0; i < members; ++i)
        {
            const GridCell offset = build.formationOffset != nullptr ? build.formationOffset(i) : GridCell::Zero();
            // The offset's x becomes world x and its y becomes world z, each clamped to the range
            // used for the first try. An offset of (-10, 5) is tested at (-8, 1, 3).
            const float dx = static_cast<float>(std::clamp(offset.x, -8, 3));
            const float dz = static_cast<float>(std::clamp(offset.y, -2, 3));
            Vector3f p(dx, 1.0f, dz);
            bool found = hits(p);
            // If the first point has no ground, the cells around the offset are tried in list
            // order and the first hit wins. This search starts from the offset as given, not from
            // the clamped point.
            if (!found && Link().areaCells != nullptr)
                if (cv::List<GridCell>* around = Link().areaCells(kFormationArea, offset))
                    for (int32_t a = 0; a < around->get_Count() && !found; ++a)
                    {
                        const GridCell c = around->get_Item(a);
                        const Vector3f q(static_cast<float>(c.x), 1.0f, static_cast<float>(c.y));
                        if (hits(q))
                        {
                            p = q;
                            found = true;
                        }
                    }
            // A member without ground is left out, but the others keep their own index i, so
            // placeFormationMember may see gaps in the numbering.
            if (!found)
            {
                LogSpecialError(this, {cv::Str("formation member "), cv::DecimalText(i), cv::Str(" has no ground under it")});
                continue;
            }
            const GridCell cell = Link().cellUnder != nullptr ? Link().cellUnder(CellMask(this), p) : GridCell::Zero();
            // p.y is still the test height of 1, so the member is handed over at height 1.01, not
            // at the height where the ground was hit.
            if (build.placeFormationMember != nullptr)
                build.placeFormationMember(this, i, cell, Vector3f(p.x, p.y + 0.01f, p.z));
        }
        buildStep = 6;
        if (build.uiFieldStart != nullptr)
            build.uiFieldStart(0);
        // Set only after the members are placed and the UI has started, and before the controller
        // begins to play, so play does not start on a field still marked as not ready.
        fieldReady = true;
        if (playController != nullptr && build.startFormationPlay != nullptr)
            build.startFormationPlay(playController);
        if (playController != nullptr && build.setCameraDistance != nullptr)
            build.setCameraDistance(playController, 4.0f);
    }
    catch (System::Exception* failure)
    {
        BuildFailed(this, failure, 2);
    }
}
}  // namespace Game
