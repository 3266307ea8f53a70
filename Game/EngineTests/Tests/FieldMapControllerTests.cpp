// The battle field's map controller over a recording link: its start by play kind (the builder,
// the map's name and group, the sun light, the scene manager's mode, the stored kind), a map placed
// beforehand, the party views, and the atmosphere: the colour tables by theme and time of day, the
// variant drawn from its container, the start area and the brightness.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Stages/FieldRegistry.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/Field/FieldMapController.h"
#include "Game/Scene/Field/FieldNames.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/RenderLoop/RenderSettings.h"

namespace FieldMapControllerTests
{
using Game::FieldBuilder;
using Game::FieldLink;
using Game::FieldStageInfo;
using Game::GridCell;
using Game::SceneBehaviour07;

// What the field asked of the link.
struct Recorded
{
    std::vector<std::string> loads;  // "name|group|builder"
    std::vector<int> builds;         // builders run by buildMap
    std::vector<std::string> modes;
    std::vector<int> views;
    std::vector<GridCell> taken, given;
    // Each counter goes up by one per call of its link entry. activations is also read back by
    // partyCount, so resetting it changes the answers the field gets.
    int mapPresent = 0, activations = 0, refreshes = 0, viewsMade = 0, ready = 0, released = 0;
    // The stage's numbers; its names are made at each call from the texts below (the test's own
    // memory holds no managed strings).
    FieldStageInfo stage;
    std::string mapName, eventMapName, formationMapName;
    // The party's size as the link reports it before and after activateLinkedParty has been
    // called.
    int partySize = 0, partySizeAfterActivation = 0;
    VexraEngine::MonoBehaviour* controller = nullptr;
};
// The link's lambdas capture nothing, so they reach the record through this function. The static
// outlives a single test, which is why SetUp overwrites it.
Recorded& Rec()
{
    static Recorded recorded;
    return recorded;
}

// Gives a new link at each call. A test can replace or clear an entry on its own copy and pass
// that to SetLink, while the remaining entries go on writing to the one record.
FieldLink RecordingLink()
{
    FieldLink link;
    // The object asked about is ignored: the answer is the component SetUp stored in the record.
    link.playControllerOn = [](VexraEngine::GameObject*) { return Rec().controller; };
    link.setSceneMode = [](cv::Str mode) { Rec().modes.push_back(Utf8Of(mode)); };
    link.mapPresent = [] { ++Rec().mapPresent; };
    // The names are read at the time of the call, so a test that changes Rec().mapName between two
    // starts gets the new name at the next one.
    link.stageInfo = [] {
        FieldStageInfo info = Rec().stage;
        info.mapName = cv::Str(Rec().mapName.c_str());
        info.eventMapName = cv::Str(Rec().eventMapName.c_str());
        info.formationMapName = cv::Str(Rec().formationMapName.c_str());
        return info;
    };
    // Only notes the request and does not call OnMapLoaded, so a field started over this link
    // stays without a map and its fieldReady stays false.
    link.loadMap = [](SceneBehaviour07*, cv::Str name, cv::Str group, FieldBuilder builder) {
        Rec().loads.push_back(Utf8Of(name) + "|" + Utf8Of(group) + "|" + std::to_string(static_cast<int>(builder)));
    };
    link.buildMap = [](SceneBehaviour07*, FieldBuilder builder, VexraEngine::Transform*) {
        Rec().builds.push_back(static_cast<int>(builder));
    };
    // The list is empty on purpose of no check: the field learns the size from partyCount, which
    // ignores the list.
    link.partyList = []() -> System::Object* { return cv::New<cv::List<int32_t>>(); };
    // The answer switches with the first activation: with sizes 0 and 2 the field first sees an
    // empty party and, after activateLinkedParty, one of 2.
    link.partyCount = [](System::Object*) { return Rec().activations > 0 ? Rec().partySizeAfterActivation : Rec().partySize; };
    link.activateLinkedParty = [] { ++Rec().activations; };
    link.createMemberView = [](SceneBehaviour07*, System::Object*, int32_t index) { Rec().views.push_back(index); };
    link.refreshPartyDisplay = [](VexraEngine::MonoBehaviour*, System::Object*) { ++Rec().refreshes; };
    link.partyViewsMade = [](VexraEngine::MonoBehaviour*) { ++Rec().viewsMade; };
    link.fieldReady = [](VexraEngine::MonoBehaviour*) { ++Rec().ready; };
    link.releaseUnits = [] { ++Rec().released; };
    // Adding 30.5 and cutting off the fraction rounds to the nearest cell, with world 0 in cell
    // 30: x = -25 gives 5.5 and so cell 5. The cut goes towards zero, so this holds for
    // coordinates from -30.5 upwards.
    link.cellUnder = [](int32_t, Vector3f at) {
        return GridCell{static_cast<int32_t>(at.x + 30.5f), static_cast<int32_t>(at.z + 30.5f)};
    };
    // Pattern 8 gives the four side neighbours in the order +x, -x, +y, -y, without the centre;
    // other patterns give an empty list. The field itself adds the centre, which is why the tests
    // look for it at index 4.
    link.areaCells = [](int32_t pattern, GridCell c) {
        auto* cells = cv::New<cv::List<GridCell>>();
        if (pattern == 8)
            for (GridCell d : {GridCell{1, 0}, GridCell{-1, 0}, GridCell{0, 1}, GridCell{0, -1}})
                cells->Add(GridCell{c.x + d.x, c.y + d.y});
        return cells;
    };
    // Column 6 is the one without objects. Around cell (5, 5) that singles out the neighbour (6,
    // 5), so a test can tell whether the field asks before it takes a cell.
    link.cellHasObject = [](GridCell c) { return c.x != 6; };
    link.takeFreeCell = [](GridCell c) { Rec().taken.push_back(c); };
    link.giveFreeCell = [](GridCell c) { Rec().given.push_back(c); };
    return link;
}

class FieldMapControllerTest : public FieldSceneTest
{
protected:
    // Leaves a stage of theme 2, the recording link and a tagged play controller. The base fixture
    // goes first, because the tag manager and the scene used below come from it.
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_RenderSettings = Object::Produce<::RenderSettings>();
        SetGameManager(kRenderSettings, m_RenderSettings);
        m_Tags->RegisterTag(TagManager::kFirstUserTag + 4, Game::FieldNames::kPlacedMapTag);
        // Must come before the lines that fill the stage and the controller, or it would wipe
        // them; without it the calls of the previous test would be counted here.
        Rec() = Recorded{};
        Rec().stage.stageKind = 1;
        Rec().stage.theme = 2;
        Rec().mapName = "M2";
        Rec().eventMapName = "E1";
        Rec().stage.eventTheme = 5;
        Rec().formationMapName = "F1";
        // The link belongs to the class, not to one field, so it serves every SceneBehaviour07
        // made afterwards, until the next SetLink.
        SceneBehaviour07::SetLink(RecordingLink());
        VexraEngine::GameObject* controller = Made(MakeSceneChild(nullptr, "Controller"));
        Tag(static_cast<GameObject*>(Native(controller)), Game::FieldNames::kPlayControllerTag);
        // The controller only has to be a MonoBehaviour whose address can be compared; it is not
        // started as a field.
        Rec().controller = Kept(controller->AddComponent<SceneBehaviour07>());
    }
    // Undoes SetUp from the objects outwards: the scene objects go while the link and the render
    // settings are still in place, then the link, the profile and the manager slot are reset, and
    // the base fixture comes last.
    void TearDown() override
    {
        for (uint32_t handle : m_Made)
        {
            // The handle keeps the wrapper reachable up to this call, so it is freed only
            // afterwards. An object that a test destroyed itself, such as the party test's
            // Display, is still listed and passes here a second time.
            VexraEngine::Object::DestroyImmediate(static_cast<VexraEngine::GameObject*>(cv::HandleTarget(handle)));
            cv::FreeHandle(handle);
        }
        m_Made.clear();
        for (uint32_t handle : m_Kept)
            cv::FreeHandle(handle);
        m_Kept.clear();
        SceneBehaviour07::SetLink(FieldLink{});
        // The profile is a single shared instance and MakeField writes the play kind into it, so
        // the value would otherwise reach later tests.
        Game::UserProfile::get_Instance()->cachedStateCode = 0;
        // The slot is emptied before the delete, so that the manager table does not point at freed
        // settings.
        SetGameManager(kRenderSettings, nullptr);
        Object::Delete(m_RenderSettings);
        FieldSceneTest::TearDown();
    }
    // The wrappers the fixture holds, kept alive for the test.
    template <class T>
    T* Kept(T* object)
    {
        // A strong handle keeps the collector from taking an object that only the test's native
        // memory refers to. TearDown frees the handle but does not destroy the object, unlike with
        // Made.
        m_Kept.push_back(cv::NewStrongHandle(object));
        return object;
    }
    // For root objects: TearDown destroys them together with their children, so children need no
    // entry of their own.
    VexraEngine::GameObject* Made(VexraEngine::GameObject* object)
    {
        m_Made.push_back(cv::NewStrongHandle(object));
        return object;
    }
    // A field with its sun light (intensity 1.3, grey) for the play kind, not started.
    SceneBehaviour07* MakeField(int32_t playKind)
    {
        // Start takes the play kind from the profile, so it has to be there first. Tests that call
        // the field's methods without Start set field->playKind themselves.
        Game::UserProfile::get_Instance()->cachedStateCode = playKind;
        VexraEngine::GameObject* object = Made(MakeSceneChild(nullptr, "Field"));
        auto* field = Kept(object->AddComponent<SceneBehaviour07>());
        field->sunLight = Made(MakeSceneChild(nullptr, "Sun"))->AddComponent<VexraEngine::Light>();
        // This intensity and grey differ from what the play kinds set, so finding them again after
        // Start shows that the light was left alone.
        field->sunLight->set_intensity(1.3f);
        field->sunLight->set_color(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
        return field;
    }
    // A map root with a variant container of `variants` children (-1: no container).
    VexraEngine::Transform* MakeMap(int variants)
    {
        VexraEngine::GameObject* root = Made(MakeSceneChild(nullptr, "Map"));
        if (variants >= 0)
        {
            VexraEngine::Transform* container = MakeSceneChild(root->get_transform(), Game::FieldNames::kVariantContainer)->get_transform();
            // The container lies in cell (10, 10), away from its variants, so a start area around
            // the wrong transform would show in the cells.
            container->set_position(Vector3f(-20.0f, 0.0f, -20.0f));
            // The position is set in world space after parenting, so the container's offset does
            // not add to it: V0 is at x = -25 in cell (5, 5), V1 at x = -24 in cell (6, 5).
            for (int i = 0; i < variants; ++i)
                MakeSceneChild(container, ("V" + std::to_string(i)).c_str())
                    ->get_transform()
                    ->set_position(Vector3f(static_cast<float>(i) - 25.0f, 0.0f, -25.0f));
        }
        return root->get_transform();
    }
    std::vector<uint32_t> m_Made, m_Kept;
    ::RenderSettings* m_RenderSettings = nullptr;
};

// Alpha is compared as well, which matters for the fog and background: the brightness scales their
// alpha too.
void ExpectColour(ColorRGBAf actual, ColorRGBAf expected, const char* what)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
}

// Each row starts a new field over the same record. The fields of earlier rows stay alive until
// TearDown, so the registry check also shows that the newest start takes over as the current
// field.
TEST_F(FieldMapControllerTest, StartLoadsTheMapOfThePlayKindAndSetsTheSunLight)
{
    const ColorRGBAf standardLight(0.99f, 1.0f, 0.75f, 1.0f), formationLight(0.0f, 0.8f, 1.0f, 1.0f),
        unchanged(0.5f, 0.5f, 0.5f, 1.0f);
    struct Case
    {
        int32_t kind;
        int32_t subKind;
        bool overrideLayout;
        const char* load;  // "" : no map loaded, the scene manager's mode set instead
        float intensity;
        ColorRGBAf colour;
    };
    // The load texts follow from SetUp's stage: kind 1 joins map M2, group 2 from the theme, and
    // builder 0. Sub-kind 7 changes only the group and the sun's intensity, 0.5 in place of 2.0.
    // Kinds 2 and 6 load the same event map but with builders 1 and 2.
    const Case cases[] = {
        {0, 0, false, "", 1.3f, unchanged},
        {1, 0, false, "M2|2|0", 2.0f, standardLight},
        {1, 7, false, "M2|Special|0", 0.5f, standardLight},
        {2, 0, false, "E1|Event|1", 2.0f, standardLight},
        {3, 0, false, "F1|Formation|3", 1.0f, formationLight},
        {4, 0, false, "M2|3|0", 2.0f, standardLight},
        {5, 0, false, "", 1.3f, unchanged},
        {6, 0, false, "E1|Event|2", 2.0f, standardLight},
        // The layout override names the map, theme and group, but not the special, event and
        // formation groups.
        {1, 0, true, "Own|Grp|0", 2.0f, standardLight},
        {1, 7, true, "Own|Special|0", 0.5f, standardLight},
        {2, 0, true, "Own|Event|1", 2.0f, standardLight},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " sub-kind " + std::to_string(c.subKind) +
                     (c.overrideLayout ? " overridden" : ""));
        Rec().loads.clear();
        Rec().modes.clear();
        Rec().stage.subKind = c.subKind;
        SceneBehaviour07* field = MakeField(c.kind);
        // The override's names are filled in for every row, so the rows with the flag off also
        // show that the names alone have no effect.
        field->layoutOverride = c.overrideLayout;
        field->overrideMapName = cv::Str("Own");
        field->overrideGroup = cv::Str("Grp");
        field->Start();
        EXPECT_EQ(field->playController, Rec().controller);
        EXPECT_EQ(Game::FieldRegistry::get_Instance()->GetCurrentField(), field);
        // The kind is stored even where no map is loaded, as for kinds 0 and 5.
        EXPECT_EQ(VexraEngine::PlayerPrefs::GetInt(cv::Str(Game::FieldNames::kLastPlayKindKey)), c.kind);
        if (*c.load != '\0')
        {
            EXPECT_EQ(Rec().loads, std::vector<std::string>{c.load});
            EXPECT_TRUE(Rec().modes.empty());
        }
        else
        {
            EXPECT_TRUE(Rec().loads.empty());
            EXPECT_EQ(Rec().modes, std::vector<std::string>{Game::FieldNames::kNoMapMode});
        }
        EXPECT_FALSE(field->fieldReady) << "the builder has not run";
        EXPECT_FLOAT_EQ(field->sunLight->get_intensity(), c.intensity);
        ExpectColour(field->sunLight->get_color(), c.colour, "sun colour");
    }
}

// Kinds 2, 3 and 6 would load with builders 1, 3 and 2, so getting Standard for each of them shows
// that the placed map decides and not the kind.
TEST_F(FieldMapControllerTest, AMapPlacedInTheSceneIsBuiltByTheStandardBuilderWhateverTheKind)
{
    VexraEngine::Transform* placed = MakeMap(2);
    // The tag is what makes this map count as placed; the maps other tests make with MakeMap go
    // without it.
    Tag(static_cast<GameObject*>(Native(placed->get_gameObject())), Game::FieldNames::kPlacedMapTag);
    for (int32_t kind : {1, 2, 3, 6})
    {
        SCOPED_TRACE(kind);
        Rec().builds.clear();
        MakeField(kind)->Start();
        // The loads are not cleared between the kinds, so this covers all starts so far; the
        // builds are cleared and checked for each kind.
        EXPECT_TRUE(Rec().loads.empty()) << "nothing is loaded";
        EXPECT_EQ(Rec().builds, std::vector<int>{static_cast<int>(FieldBuilder::Standard)});
    }
    // One report for each of the four starts.
    EXPECT_EQ(Rec().mapPresent, 4);
}

TEST_F(FieldMapControllerTest, ThePartyViewsAreMadeInOrderAndAnEmptyKindFourPartyIsActivatedOnce)
{
    struct Case
    {
        int32_t kind, size, sizeAfterActivation;
        int activations;
        std::vector<int> views;
    };
    const Case cases[] = {
        {1, 3, 0, 0, {0, 1, 2}},
        {1, 0, 2, 0, {}},      // only kind 4 activates the linked party
        {4, 0, 2, 1, {0, 1}},  // activated, then made
        {4, 0, 0, 1, {}},      // still empty: no views, no refresh
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.size));
        Rec().views.clear();
        // activations has to be back at 0 before Start: partyCount would otherwise answer with the
        // size after activation from its first call, and an empty party would not be seen as
        // empty.
        Rec().activations = Rec().refreshes = Rec().viewsMade = 0;
        Rec().partySize = c.size;
        Rec().partySizeAfterActivation = c.sizeAfterActivation;
        VexraEngine::GameObject* display = Made(MakeSceneChild(nullptr, "Display"));
        Tag(static_cast<GameObject*>(Native(display)), Game::FieldNames::kMessageDisplayTag);
        auto* shown = Kept(display->AddComponent<SceneBehaviour07>());
        FieldLink link = RecordingLink();
        // The lambda below captures nothing, so it reaches this row's display through a static,
        // which is set again for each row.
        static VexraEngine::MonoBehaviour* s_Display;
        s_Display = shown;
        link.messageDisplayOn = [](VexraEngine::GameObject*) { return s_Display; };
        // Replaces SetUp's link before the field starts; the copy differs only in its message
        // display.
        SceneBehaviour07::SetLink(link);
        MakeField(c.kind)->Start();
        EXPECT_EQ(Rec().activations, c.activations);
        EXPECT_EQ(Rec().views, c.views);
        // One refresh and one report serve the whole party, however many views were made.
        EXPECT_EQ(Rec().refreshes, c.views.empty() ? 0 : 1);
        EXPECT_EQ(Rec().viewsMade, c.views.empty() ? 0 : 1);
        // Leaves no tagged display behind, so the next row's field can find only its own.
        VexraEngine::Object::DestroyImmediate(display);
    }
}

// OnDestroy is called directly and the object stays alive, so its fields can still be read
// afterwards. Kind 0 keeps map loading out of the test.
TEST_F(FieldMapControllerTest, OnDestroyReleasesTheUnitsAndLetsGoOfThePlayController)
{
    SceneBehaviour07* field = MakeField(0);
    field->Start();
    // Start leaves a list to add to; with one entry in it, the count of 0 below shows that
    // OnDestroy emptied it.
    field->extraUnits->Add(cv::New<cv::List<int32_t>>());
    field->OnDestroy();
    EXPECT_EQ(Rec().released, 1);
    EXPECT_EQ(field->extraUnits->get_Count(), 0);
    EXPECT_EQ(field->playController, nullptr);
    EXPECT_EQ(Game::FieldRegistry::get_Instance()->GetCurrentField(), nullptr);
}

// The colour tables: ambient, fog and the play controller's light by theme and time index; a
// special stage overrides the theme for ambient and fog; play kind 6 has its own light.
TEST_F(FieldMapControllerTest, TheAtmosphereColoursFollowThemeTimeAndSpecialStage)
{
    struct Case
    {
        int32_t theme, time, subKind, kind;
        ColorRGBAf ambient, fog, light;
    };
    auto rgb = [](float r, float g, float b) { return ColorRGBAf(r, g, b, 1.0f); };
    const ColorRGBAf black = rgb(0, 0, 0), warm = rgb(1, 0.6f, 0.227f);
    // In theme 1 the time index changes ambient and fog while the light stays warm, as
    // GetPlayerLightColour takes no time. The last two rows share theme 2 and sub-kind 7: ambient
    // and fog agree, and only the light differs between kinds 1 and 6.
    const Case cases[] = {
        {1, 0, 0, 1, rgb(0.33f, 0.44f, 0.54f), rgb(0.15f, 0.23f, 0.29f), warm},
        {1, 1, 0, 1, rgb(0.63f, 0.49f, 0.40f), rgb(0.25f, 0.24f, 0.20f), warm},
        {1, 2, 0, 1, rgb(0.52f, 0.38f, 0.60f), rgb(0.25f, 0.20f, 0.28f), warm},
        {1, 3, 0, 1, rgb(0.72f, 0.37f, 0.37f), rgb(0.30f, 0.17f, 0.17f), warm},
        {2, 0, 0, 1, rgb(0.5f, 0.37f, 0.30f), rgb(0.40f, 0.33f, 0.20f), rgb(0.69f, 0.74f, 0.49f)},
        {3, 2, 0, 1, rgb(0.30f, 0.27f, 0.32f), rgb(0.27f, 0.28f, 0.32f), rgb(0.5f, 0.5f, 0.5f)},
        {4, 0, 0, 1, rgb(0.5f, 0.37f, 0.30f), rgb(0.35f, 0.15f, 0.12f), warm},
        {5, 0, 0, 1, rgb(0.55f, 0.48f, 0.48f), rgb(0.23f, 0.17f, 0.31f), rgb(0.77f, 0.63f, 0.77f)},
        {6, 0, 0, 1, rgb(0.214f, 0.214f, 0.214f), rgb(0.167f, 0.167f, 0.167f), rgb(0.65f, 0.65f, 0.65f)},
        {7, 0, 0, 1, black, black, black},
        {2, 3, 7, 1, rgb(0.05f, 0, 0.2f), black, rgb(1, 0.2f, 0)},
        {2, 0, 7, 6, rgb(0.05f, 0, 0.2f), black, rgb(0.83f, 0.69f, 0.58f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("theme " + std::to_string(c.theme) + " time " + std::to_string(c.time) + " sub-kind " +
                     std::to_string(c.subKind) + " kind " + std::to_string(c.kind));
        Rec().stage.subKind = c.subKind;
        SceneBehaviour07* field = MakeField(c.kind);
        // Start is not run here, so the play kind is set by hand. The theme comes in through the
        // layout override and takes the place of the stage's theme 2.
        field->playKind = c.kind;
        field->layoutOverride = true;
        field->overrideTheme = c.theme;
        ExpectColour(field->GetAmbientColour(c.time), c.ambient, "ambient");
        ExpectColour(field->GetFogColour(c.time), c.fog, "fog");
        ExpectColour(field->GetPlayerLightColour(), c.light, "light");
    }
    // Theme 6's ambient also sets the sun to white at 2.0.
    Rec().stage.subKind = 0;
    // A new field has its sun at 1.3 and grey again, so the change can be seen. The sub-kind is
    // back at 0 because the last row left 7, which would override theme 6.
    SceneBehaviour07* field = MakeField(1);
    field->layoutOverride = true;
    field->overrideTheme = 6;
    // Called for its effect on the sun; the colour it returns was checked in the table.
    field->GetAmbientColour(0);
    EXPECT_FLOAT_EQ(field->sunLight->get_intensity(), 2.0f);
    ExpectColour(field->sunLight->get_color(), rgb(1, 1, 1), "theme 6 sun");
}

// SetupMapRoot is called directly, without Start, so the test sets the play controller itself. The
// last argument is the fog's end distance.
TEST_F(FieldMapControllerTest, TheVariantIsDrawnBelowTheLastChildAndTheStartAreaIsReserved)
{
    SceneBehaviour07* field = MakeField(1);
    field->playController = Rec().controller;
    struct Case
    {
        int variants;
        const char* variant;
    };
    // With two children only index 0 is below the last one, a single child is taken as it is, and
    // an empty container stands for the variant itself.
    const Case cases[] = {{2, "V0"}, {1, "V0"}, {0, "Variants"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.variants);
        // The draw is random, so one try proves little: if V1 could come up half the time, eight
        // draws would miss it with a chance of 1 in 256.
        for (int draw = 0; draw < 8; ++draw)
        {
            VexraEngine::Transform* map = MakeMap(c.variants);
            field->SetupMapRoot(map, cv::Str(Game::FieldNames::kVariantContainer), 45);
            EXPECT_EQ(Utf8Of(field->mapVariant->get_name()), c.variant);
            EXPECT_EQ(field->mapRoot, map);
        }
    }
    // Three variants: the first two are drawn, never the third.
    bool seen[3] = {false, false, false};
    // If V0 and V1 are equally likely, one of them stays out of 40 draws with a chance of about 2
    // in a million million, so the check on both is steady.
    for (int draw = 0; draw < 40; ++draw)
    {
        field->SetupMapRoot(MakeMap(3), cv::Str(Game::FieldNames::kVariantContainer), 45);
        // The second character of the name is the variant's number, so V1 marks seen[1].
        seen[Utf8Of(field->mapVariant->get_name())[1] - '0'] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
    EXPECT_FALSE(seen[2]);
    EXPECT_FLOAT_EQ(VexraEngine::RenderSettings::get_fogStartDistance(), 20.0f);
    EXPECT_FLOAT_EQ(VexraEngine::RenderSettings::get_fogEndDistance(), 45.0f);

    // The start area: pattern 8 around the variant's cell (V0 at world (-25, 0, -25): cell (5, 5))
    // and the cell itself; the cells with an object leave the free cells (all but x = 6).
    Rec().taken.clear();
    cv::List<GridCell>* area = field->SetupMapRoot(MakeMap(1), cv::Str(Game::FieldNames::kVariantContainer), 45);
    // Stops the test on a wrong count, since index 4 is read next.
    ASSERT_EQ(area->get_Count(), 5);
    EXPECT_TRUE(area->get_Item(4) == (GridCell{5, 5}));
    // Taken are (4, 5), (5, 6), (5, 4) and the centre (5, 5); (6, 5) is in the area but has no
    // object.
    EXPECT_EQ(Rec().taken.size(), 4u);

    // A map without the container: one error, the root stands for the variant.
    LogCapture log;
    VexraEngine::Transform* bare = MakeMap(-1);
    field->SetupMapRoot(bare, cv::Str(Game::FieldNames::kVariantContainer), 45);
    EXPECT_EQ(field->mapVariant, bare);
    EXPECT_TRUE(log.Contains("SceneBehaviour07: the map Map has no variant container Variants; its root stands for it"))
        << log.Console();
}

TEST_F(FieldMapControllerTest, TheLeastBuildGivesTheStartAreaBackAndTheBrightnessScalesEveryColour)
{
    VexraEngine::GameObject* eye = Made(MakeSceneChild(nullptr, "MainCamera"));
    // The background checks below rely on this tag: it marks the camera as the scene's main one.
    eye->set_tag(cv::Str("MainCamera"));
    VexraEngine::Camera* camera = Kept(eye->AddComponent<VexraEngine::Camera>());
    FieldLink link = RecordingLink();
    // With no builder in the link, OnMapLoaded does the least build itself: it sets up the map
    // root and the atmosphere, gives the start area back and reports the field ready.
    link.buildMap = nullptr;
    SceneBehaviour07::SetLink(link);
    Rec().stage.timeOfDay = 2;
    Rec().stage.fogEnd = 50;
    SceneBehaviour07* field = MakeField(1);
    field->playKind = 1;
    field->playController = Rec().controller;
    field->OnMapLoaded(MakeMap(2), FieldBuilder::Standard);
    // Theme 2: ambient (0.5, 0.37, 0.30), fog (0.40, 0.33, 0.20), at brightness 0.7.
    ExpectColour(field->ambientColour, ColorRGBAf(0.5f, 0.37f, 0.30f, 1.0f), "ambient");
    // Each channel is multiplied by 0.7, alpha included: 0.40 gives 0.28, 0.33 gives 0.231, 0.20
    // gives 0.14 and 1 gives 0.7. ambientColour above keeps the unscaled colour.
    ExpectColour(VexraEngine::RenderSettings::INTERNAL_get_fogColor(), ColorRGBAf(0.28f, 0.231f, 0.14f, 0.7f), "fog");
    ExpectColour(camera->get_backgroundColor(), ColorRGBAf(0.28f, 0.231f, 0.14f, 0.7f), "background");
    EXPECT_FLOAT_EQ(VexraEngine::RenderSettings::get_fogEndDistance(), 50.0f);
    EXPECT_TRUE(field->fieldReady);
    EXPECT_EQ(Rec().ready, 1);
    // All five cells come back, (6, 5) among them, although it was not taken for want of an
    // object. The centre is last, as in the area's list.
    ASSERT_EQ(Rec().given.size(), 5u) << "the start area back to the free cells";
    EXPECT_TRUE(Rec().given.back() == (GridCell{5, 5}));

    field->SetAtmosphereBrightness(0.0f);
    ExpectColour(VexraEngine::RenderSettings::INTERNAL_get_fogColor(), ColorRGBAf(0, 0, 0, 0), "fog at 0");
    ExpectColour(camera->get_backgroundColor(), ColorRGBAf(0, 0, 0, 0), "background at 0");
    ExpectColour(VexraEngine::RenderSettings::INTERNAL_get_ambientLight(), ColorRGBAf(0, 0, 0, 0), "ambient at 0");
}
// Without a loader the map prefab comes from the resources: a present one is instantiated and the
// least build makes the field ready; a missing one is logged and leaves the field empty.
TEST_F(FieldMapControllerTest, TheMapPrefabIsLoadedFromTheResourcesOrItsAbsenceLogged)
{
    ResourceManager* resources = Object::Produce<ResourceManager>();
    SetGameManager(kResourceManager, resources);
    FieldLink link = RecordingLink();
    // Both entries are cleared: without loadMap the field looks in the resources, and without
    // buildMap it finishes the map itself, so Start alone can make it ready.
    link.loadMap = nullptr;
    link.buildMap = nullptr;
    SceneBehaviour07::SetLink(link);
    VexraEngine::Transform* prefab = MakeMap(2);
    // The key is in lower case, while the field asks for Field/Maps, the group and the name as
    // they are written, here group 2 and M2; the lookup has to match them regardless of case.
    resources->AddEntry("field/maps/2/m2", Native(prefab->get_gameObject())->GetInstanceID());

    SceneBehaviour07* field = MakeField(1);
    field->Start();
    ASSERT_TRUE(field->mapRoot != nullptr);
    EXPECT_NE(field->mapRoot, prefab) << "an instance of the prefab";
    // Start made this instance, not the test's helpers, so it is listed here for TearDown to
    // destroy.
    Made(field->mapRoot->get_gameObject());
    EXPECT_EQ(Utf8Of(field->mapVariant->get_name()), "V0");
    EXPECT_TRUE(field->fieldReady);

    LogCapture log;
    // The next stageInfo call picks up this name, for which the resources have no entry.
    Rec().mapName = "Missing";
    SceneBehaviour07* bare = MakeField(1);
    bare->Start();
    EXPECT_FALSE(bare->fieldReady);
    EXPECT_EQ(bare->mapRoot, nullptr);
    EXPECT_TRUE(log.Contains("SceneBehaviour07: no map prefab at Field/Maps/2/Missing")) << log.Console();
    // The slot is emptied before the delete here as well, and before TearDown destroys the
    // remaining objects.
    SetGameManager(kResourceManager, nullptr);
    Object::Delete(resources);
}
}  // namespace FieldMapControllerTests
