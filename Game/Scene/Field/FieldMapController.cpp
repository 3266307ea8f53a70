// The battle field's map controller: its partners, start-up, party views and map loading
// (FieldMapController.h).
#include "Game/Scene/Field/FieldMapController.h"

#include "Game/Player/Stages/FieldRegistry.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/Field/FieldNames.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/Scene/TaggedObject.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
FieldLink& CurrentFieldLink()
{
    // Built on first use, so SetLink works however early it is called; until then every entry is
    // null and the field runs on its fallbacks.
    static FieldLink link;
    return link;
}

bool IsLiveTransform(VexraEngine::Transform* transform) { return IsLiveObject(transform); }
}  // namespace

// Replaces the whole link: an entry left null in the new one is unset again, whatever the previous
// link held.
void SceneBehaviour07::SetLink(const FieldLink& link) { CurrentFieldLink() = link; }
const FieldLink& SceneBehaviour07::Link() { return CurrentFieldLink(); }

bool SceneBehaviour07::RevealAround(GridPoint cell)
{
    // A link entry decides alone; revealCells is then not consulted, even when the entry answers
    // false.
    if (Link().revealAround != nullptr)
        return Link().revealAround(this, cell);
    return revealCells != nullptr && revealCells->Contains(cell);
}

// The collections exist from construction on, so code such as OnDestroy can use them even if Start
// has not run. revealCells, startArea and enemyRoster are not made here and stay null until
// someone sets them.
SceneBehaviour07::SceneBehaviour07()
    : prefabCache(cv::New<cv::Dictionary<cv::Str, System::Object*>>()),
      extraUnits(cv::New<cv::List<System::Object*>>()),
      props(cv::New<cv::List<FieldPropRecord*>>()),
      decorations(cv::New<cv::List<FieldDecorationRecord*>>()),
      eventMarkers(cv::New<cv::List<FieldMarkerRecord*>>()),
      clearedMarkers(cv::New<cv::List<FieldMarkerRecord*>>()),
      propPrefabs(cv::New<cv::List<System::Object*>>()),
      overrideMapName(cv::Str("")),
      overrideGroup(cv::Str("")),
      usedBossCells(cv::New<cv::List<GridCell>>()),
      rangeCells(cv::New<cv::List<GridCell>>()),
      facilities(cv::New<cv::List<System::Object*>>()),
      gates(cv::New<cv::List<System::Object*>>()),
      fixedSlots(cv::Array<System::Object*>::New(kFixedSlots)),
      // Unit views, proximity and frame step.
      units(cv::New<cv::List<FieldUnit*>>()),
      nearestTarget(cv::New<FieldTargetRecord>()),
      missingPrefabs(cv::New<cv::List<cv::Str>>())
{
}

void SceneBehaviour07::Start()
{
    const FieldLink& link = Link();
    if (VexraEngine::GameObject* object = FindTaggedObject(FieldNames::kPlayControllerTag); object != nullptr)
        playController = link.playControllerOn != nullptr ? link.playControllerOn(object) : nullptr;
    if (VexraEngine::GameObject* object = FindTaggedObject(FieldNames::kMessageDisplayTag); object != nullptr)
        messageDisplay = link.messageDisplayOn != nullptr ? link.messageDisplayOn(object) : nullptr;
    mapColourId = VexraEngine::Shader::PropertyToID(cv::Str(FieldNames::kMapColourProperty));
    flashId = VexraEngine::Shader::PropertyToID(cv::Str(FieldNames::kFlashProperty));
    depthId = VexraEngine::Shader::PropertyToID(cv::Str(FieldNames::kDepthProperty));
    // Needs the controller found above, so the tag lookup has to come first.
    if (playController != nullptr && link.controllerPartOf != nullptr)
        controllerPart = link.controllerPartOf(playController, this);
    FieldRegistry::get_Instance()->Register(this);
    // The play kind is read once, before the party views (an empty party of kind 4 is activated).
    playKind = UserProfile::get_Instance()->GetStateCode();
    // Comes before the map is loaded: without a loadMap entry the map can be built inside LoadMap,
    // and the controller would otherwise hear that the field is ready before it hears of the party
    // views.
    CreatePartyViews();

    // Without a live sun light the map still loads and just the light settings are skipped.
    const bool lit = IsLiveObject(sunLight);
    switch (playKind)
    {
    case 1:
    case 4:
        LoadMap(FieldBuilder::Standard);
        if (lit)
            sunLight->set_intensity(IsSpecialStage() ? 0.5f : 2.0f);
        break;
    case 2:
    case 6:
        LoadMap(playKind == 2 ? FieldBuilder::SpecialA : FieldBuilder::SpecialB);
        if (lit)
            sunLight->set_intensity(2.0f);
        break;
    case 3:
        // Kind 3 sets its own colour and rotation here and is therefore left out of the shared
        // daylight block after the switch.
        LoadMap(FieldBuilder::Formation);
        if (lit)
        {
            sunLight->set_intensity(1.0f);
            sunLight->set_color(ColorRGBAf(0.0f, 0.8f, 1.0f, 1.0f));
            sunLight->get_transform()->set_rotation(VexraEngine::Quaternion::Euler(10.0f, -130.0f, -67.0f));
        }
        break;
    default:
        // Any other play kind loads no map; the scene manager is told the no-map mode instead.
        if (link.setSceneMode != nullptr)
            link.setSceneMode(cv::Str(FieldNames::kNoMapMode));
        break;
    }
    if (lit && (playKind == 1 || playKind == 2 || playKind == 4 || playKind == 6))
    {
        sunLight->set_color(ColorRGBAf(0.99f, 1.0f, 0.75f, 1.0f));
        sunLight->get_transform()->set_rotation(VexraEngine::Quaternion::Euler(3.0f, -130.0f, 0.0f));
    }
    VexraEngine::PlayerPrefs::SetInt(cv::Str(FieldNames::kLastPlayKindKey), playKind);
}

void SceneBehaviour07::OnDestroy()
{
    if (Link().releaseUnits != nullptr)
        Link().releaseUnits();
    extraUnits->Clear();
    // The registry is emptied just when it still points at this field, so a field that registered
    // in the meantime keeps its place.
    if (FieldRegistry::get_Instance()->GetCurrentField() == this)
        FieldRegistry::get_Instance()->Clear();
    playController = nullptr;
    controllerPart = nullptr;
    // Unit views, proximity and frame step.
    ReleaseFieldLists();
}

bool SceneBehaviour07::IsSpecialStage()
{
    if (Link().stageInfo == nullptr)
        return false;
    const FieldStageInfo info = Link().stageInfo();
    // Either mark is enough: stage kind 3, or sub-kind 7 on any stage kind. The answer picks the
    // map group and, for kinds 1 and 4, the dimmer sun.
    return info.stageKind == 3 || info.subKind == 7;
}

cv::Str SceneBehaviour07::GetMapName()
{
    // The override wins over the play kind and the stage data, so the link is not asked at all.
    if (layoutOverride)
        return overrideMapName;
    const FieldStageInfo info = Link().stageInfo != nullptr ? Link().stageInfo() : FieldStageInfo{};
    switch (playKind)
    {
    case 1:
    case 4:
        return info.mapName;
    case 2:
    case 6:
        return info.eventMapName;
    case 3:
        return info.formationMapName;
    default:
        return cv::Str("");
    }
}

cv::Str SceneBehaviour07::GetMapGroup()
{
    // The order of these tests decides: a special stage comes first, then the event and formation
    // kinds, and the override's group counts for what is left.
    if (IsSpecialStage())
        return cv::Str(FieldNames::kSpecialStageGroup);
    if (playKind == 2 || playKind == 6)
        return cv::Str(FieldNames::kEventGroup);
    if (playKind == 3)
        return cv::Str(FieldNames::kFormationGroup);
    if (layoutOverride)
        return overrideGroup;
    // Ordinary stages are grouped by theme number: kind 1 with theme 2 gives the group "2", and
    // kind 4 gives "3" because its theme is fixed.
    return cv::DecimalText(GetTheme());
}

int32_t SceneBehaviour07::GetTheme()
{
    if (layoutOverride)
        return overrideTheme;
    const FieldStageInfo info = Link().stageInfo != nullptr ? Link().stageInfo() : FieldStageInfo{};
    switch (playKind)
    {
    // Kinds 3 and 4 use theme 3 whatever the stage data says; kinds without a case of their own
    // fall back to 1.
    case 3:
    case 4:
        return 3;
    case 1:
        return info.theme;
    case 6:
        return info.eventTheme;
    default:
        return 1;
    }
}

void SceneBehaviour07::CreatePartyViews()
{
    const FieldLink& link = Link();
    if (link.partyList == nullptr || link.partyCount == nullptr)
        return;
    System::Object* party = link.partyList();
    // The null test must stay ahead of the count, which is handed the party. After activation the
    // list is fetched again, since the old pointer may be null, and it is tested once more below
    // because it may still be empty.
    if ((party == nullptr || link.partyCount(party) == 0) && playKind == 4 && link.activateLinkedParty != nullptr)
    {
        link.activateLinkedParty();
        party = link.partyList();
    }
    if (party == nullptr || link.partyCount(party) == 0)
        return;
    // Sorting comes before the views are made, because each view is made from its index in the
    // party and a later sort would leave the indices pointing at other members.
    if (link.sortParty != nullptr)
        link.sortParty(party);
    const int32_t count = link.partyCount(party);
    if (link.createMemberView != nullptr)
        for (int32_t i = 0; i < count; ++i)
            link.createMemberView(this, party, i);
    if (messageDisplay != nullptr && link.refreshPartyDisplay != nullptr)
        link.refreshPartyDisplay(messageDisplay, party);
    if (playController != nullptr && link.partyViewsMade != nullptr)
        link.partyViewsMade(playController);
}

void SceneBehaviour07::LoadMap(FieldBuilder builder)
{
    const FieldLink& link = Link();
    // Cleared first, so a second load counts as not ready until its build has finished, and a load
    // that fails leaves it false.
    fieldReady = false;
    // A placed map ends the load here: neither the theme message nor the map name and group are
    // used, and mapPresent is called after the build call returns.
    if (VexraEngine::GameObject* placed = FindTaggedObject(FieldNames::kPlacedMapTag); placed != nullptr)
    {
        // A map placed in the scene beforehand is built by the standard builder, whatever the kind.
        OnMapLoaded(placed->get_transform(), FieldBuilder::Standard);
        if (link.mapPresent != nullptr)
            link.mapPresent();
        return;
    }
    // Told before the map is requested, since the build may run to its end inside this call.
    if (playController != nullptr && link.tellTheme != nullptr)
        link.tellTheme(playController, GetTheme());
    const cv::Str name = GetMapName();
    const cv::Str group = GetMapGroup();
    // The spawner takes over from here and hands the root to OnMapLoaded, so the field need not be
    // ready when LoadMap returns.
    if (link.loadMap != nullptr)
    {
        link.loadMap(this, name, group, builder);
        return;
    }
    // Group "2" and name "map_field_01" give the prefix followed by "2/map_field_01".
    const cv::Str path = cv::Concat({cv::Str(FieldNames::kMapResourcePrefix), group, cv::Str("/"), name});
    auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(path);
    // Without a prefab the load stops after the error: no builder runs and the controller is not
    // told that the field is ready.
    if (!IsLiveObject(prefab))
    {
        VexraEngine::Debug::LogError(cv::Concat({cv::Str("SceneBehaviour07: no map prefab at "), path}), this);
        return;
    }
    auto* instance = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab));
    OnMapLoaded(instance->get_transform(), builder);
}

void SceneBehaviour07::OnMapLoaded(VexraEngine::Transform* root, FieldBuilder builder)
{
    // A root that is no longer alive is dropped silently, and fieldReady keeps the false that
    // LoadMap gave it.
    if (!IsLiveTransform(root))
        return;
    // The link's builder comes first, then the field's own builders if the build link can find map
    // records, then the least build. The least build takes no builder kind, so every play kind is
    // built alike there.
    if (Link().buildMap != nullptr)
        Link().buildMap(this, builder, root);
    else if (BuildLink().findMapRecord != nullptr)
        RunBuilder(builder, root);
    else
        RunLeastBuild(root);
}

void SceneBehaviour07::RunLeastBuild(VexraEngine::Transform* root)
{
    const FieldStageInfo info = Link().stageInfo != nullptr ? Link().stageInfo() : FieldStageInfo{};
    const int32_t timeIndex = GetTimeIndex();
    ambientColour = GetAmbientColour(timeIndex);
    fogColour = GetFogColour(timeIndex);
    startArea = SetupMapRoot(root, cv::Str(FieldNames::kVariantContainer), info.fogEnd);
    // The start area's cells go back to the free cells one by one; the list itself is kept in
    // startArea.
    if (Link().giveFreeCell != nullptr)
        for (int32_t i = 0; i < startArea->get_Count(); ++i)
            Link().giveFreeCell(startArea->get_Item(i));
    // Set before the controller is called, so a handler that looks at the flag finds it true.
    fieldReady = true;
    if (playController != nullptr && Link().fieldReady != nullptr)
        Link().fieldReady(playController);
}
}  // namespace Game
