// The hub's 3D backdrop over tab prefabs of the test's own: tab switches (each tab object made
// once, the colours, a bad index refused before anything is hidden), the home tab's companions by
// progress and collection entry, and the notification markers with their seen preferences and
// hiding codes.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/HeldSceneObjects.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/Server/Session/ServerSessionData.h"
#include "Game/UI/Hub/HubBackdrop.h"
#include "Game/UI/Hub/HubBackdropNames.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Player/ResourceManager.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using Game::HubBackdropButton;
using Game::SceneCameraBehaviour02;
namespace BackdropNames = Game::HubBackdropNames;

// Builds four tab prefabs and the companion resources, puts a started backdrop behaviour over them
// and checks what its tabs show. SetUp makes the prefabs and registers the resources, and
// Backdrop() wires a behaviour to them and starts it. A test sets progress, collection entries,
// preferences or the session record first and then calls SelectTab, because the results are read
// straight from the tab objects that call leaves. Shown, HomeChild, ActiveMarkers and
// MaterialColour do that reading. Player preferences, game singletons and the resource manager
// slot are shared beyond one backdrop, so they are cleared or reset between tests or table rows.
std::string BackdropUtf8(const char16_t* text) { return Utf8Of(cv::Str(cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text))))); }

// Two kinds of objects live here: those the fixture makes, which m_Held releases, and the tab
// instances the backdrops make, which TearDown destroys by walking m_Backdrops.
class HubBackdropTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        // The manager must exist before the companions further down, since Resource() adds its
        // entries to m_Resources.
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        // Preferences outlive a test, so a seen flag left behind would hide a marker that the
        // marker test expects.
        ClearPrefs();
        // The tab prefabs: tab 0 with the home tab's children, the others a marker root each.
        for (int tab = 0; tab < 4; ++tab)
        {
            VexraEngine::GameObject* prefab = Made(("TabPrefab" + std::to_string(tab)).c_str(), nullptr);
            VexraEngine::Transform* root = prefab->get_transform();
            VexraEngine::Transform* markers = Child(root, BackdropNames::kMarkerRoot);
            for (const char16_t* marker : {BackdropNames::kMarkerA, BackdropNames::kMarkerB, BackdropNames::kMarkerC, BackdropNames::kMarkerE})
                Child(markers, marker);
            // Banner and decoration go under all four tabs, so a banner found missing later was
            // removed by the backdrop and not left out of the prefab.
            Child(root, BackdropNames::kEventBanner);
            Child(root, BackdropNames::kEventDecoration);
            if (tab == 0)
            {
                VexraEngine::Transform* glow = Child(root, BackdropNames::kGlowObject);
                glow->get_gameObject()->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(NewMaterial("Glow"));
                Child(root, BackdropNames::kGlowCover);
                Child(root, BackdropNames::kCompanionAAnchor);
                Child(root, BackdropNames::kCompanionBAnchor);
                for (const char16_t* name : {BackdropNames::kCompanionAButton, BackdropNames::kCompanionBButton})
                {
                    auto* button = Child(root, name)->get_gameObject()->AddComponent<HubBackdropButton>();
                    // The two texts differ so that a test can tell a locked button: its actionText
                    // then reads "Locked" instead of "Meet".
                    button->actionText = cv::Str("Meet");
                    button->lockedText = cv::Str("Locked");
                }
            }
            // Pushed in tab order, so the index in m_Prefabs is the tab number that Backdrop()
            // relies on.
            m_Prefabs.push_back(m_Held.Kept(root));
        }
        // The companions: A with an animator, B with an animated first child; each a second child
        // for its shadow.
        VexraEngine::GameObject* companionA = Resource(BackdropNames::kCompanionAPrefab);
        companionA->AddComponent<VexraEngine::Animator>();
        Child(companionA->get_transform(), u"Body");
        Child(companionA->get_transform(), u"Shadow");
        VexraEngine::GameObject* companionB = Resource(BackdropNames::kCompanionBPrefab);
        Child(companionB->get_transform(), u"Body")->get_gameObject()->AddComponent<VexraEngine::Animation>();
        Child(companionB->get_transform(), u"Shadow");
        VexraEngine::GameObject* figure = Resource(BackdropNames::kFigurePrefab);
        // The animation sits on the figure's root, not on its body as with companion B; the
        // placement test picks out the figures by this component on the tab's direct children.
        figure->AddComponent<VexraEngine::Animation>();
        Child(figure->get_transform(), u"Body");
        Child(figure->get_transform(), u"Shadow")->get_gameObject()->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(NewMaterial("Shadow"));
        Resource(BackdropNames::kCompanionALocked);
        Resource(BackdropNames::kCompanionBLocked);
    }
    // Order matters: the tab instances are reached through the backdrops, so they are destroyed
    // before m_Held lets the backdrops go, and the resource manager goes only after the objects.
    void TearDown() override
    {
        ClearPrefs();
        for (SceneCameraBehaviour02* backdrop : m_Backdrops)
            for (int tab = 0; tab < 4; ++tab)
                if (VexraEngine::Transform* made = (*backdrop->TabInstances())[tab]; VexraEngine::Object::op_Implicit(made))
                    VexraEngine::Object::DestroyImmediate(made->get_gameObject());
        m_Held.Release();
        // The feature check made the guide manager's object: it goes with the test.
        if (Game::GameFieldManager* guides = Game::GameFieldManager::GetInstance())
            VexraEngine::Object::DestroyImmediate(guides->get_gameObject());
        // The slot is emptied before the delete so that it does not point at a deleted manager.
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        GameClockSceneTest::TearDown();
    }
    static void ClearPrefs()
    {
        VexraEngine::PlayerPrefs::DeleteKey(cv::Str(BackdropUtf8(BackdropNames::kCompanionASeenPref).c_str()));
        VexraEngine::PlayerPrefs::DeleteKey(cv::Str(BackdropUtf8(BackdropNames::kCompanionBSeenPref).c_str()));
    }
    // Makes an object that m_Held releases at the end of the test; a null parent puts it at the
    // top of the scene.
    VexraEngine::GameObject* Made(const char* name, VexraEngine::Transform* parent)
    {
        return m_Held.Made(MakeSceneChild(parent, name));
    }
    // Unlike Made(), this does not register the child with m_Held: it belongs to its parent's
    // hierarchy.
    static VexraEngine::Transform* Child(VexraEngine::Transform* parent, const char16_t* name)
    {
        return MakeSceneChild(parent, BackdropUtf8(name).c_str())->get_transform();
    }
    // Makes an object and registers it under the lower-case form of its path, so a path
    // "Hub/Figure" is entered as "hub/figure" while the object keeps the name "Hub/Figure". The
    // entry holds the instance id, not a pointer, so the object must stay alive while it may be
    // loaded.
    VexraEngine::GameObject* Resource(const char16_t* path)
    {
        std::string key = BackdropUtf8(path);
        VexraEngine::GameObject* object = Made(key.c_str(), nullptr);
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m_Resources->AddEntry(key.c_str(), Native(object)->GetInstanceID());
        return object;
    }
    // The progress count is the number of server list keys with a positive value.
    static void SetProgress(int count)
    {
        // A count of 2 sets area_0 and area_1; 0 sets nothing. Keys are only added, so calling
        // this with 9 and then 1 leaves nine positive keys; a test that needs a lower count resets
        // the singletons first.
        for (int i = 0; i < count; ++i)
            Game::ServerDataList::get_Instance()->SetValue(cv::Str(("area_" + std::to_string(i)).c_str()), 1);
    }
    // Puts an entry of the kind into the collection. An inactive entry still exists, so its
    // companion appears but rests; the active flag sets both switchFlag and charge.
    static void AddEntry(int32_t kind, bool active)
    {
        auto* collection = Game::UserCollectionModel::get_Instance();
        // The collection has no entry container until Reset() makes it, which also applies after
        // the singletons are reset.
        if (collection->entries == nullptr)
            collection->Reset();
        auto* entry = cv::New<Game::UserCollectionEntry>();
        entry->kind = kind;
        entry->level = 1;
        entry->switchFlag = active ? 1 : 0;
        entry->charge = active ? 1 : 0;
        collection->entries->set_Item(kind, entry);
    }
    // A backdrop behaviour (its first child the backdrop with a renderer) over the four prefabs,
    // started; its marker container holds one marker object.
    SceneCameraBehaviour02* Backdrop()
    {
        // Each call makes a separate backdrop with no tab instances yet, over the same four
        // prefabs. All fields are filled before Start() runs.
        VexraEngine::GameObject* holder = Made("Backdrop", nullptr);
        Made("Surface", holder->get_transform())->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(NewMaterial("Backdrop"));
        auto* backdrop = m_Held.Kept(holder->AddComponent<SceneCameraBehaviour02>());
        for (int tab = 0; tab < 4; ++tab)
            (*backdrop->TabPrefabs())[tab] = m_Prefabs[tab];
        // The container starts empty and the marker prefab stands outside it, so ActiveMarkers()
        // never counts the prefab itself.
        backdrop->markerContainer = Made("Markers", nullptr)->get_transform();
        backdrop->markerPrefab = Made("Marker", nullptr);
        backdrop->Start();
        // Recorded so that TearDown can find and destroy the tab instances this backdrop makes.
        m_Backdrops.push_back(backdrop);
        return backdrop;
    }
    // False both for a tab not made yet and for one that is made but hidden, so the callers need
    // not tell the two apart.
    static bool Shown(SceneCameraBehaviour02* backdrop, int tab)
    {
        VexraEngine::Transform* object = (*backdrop->TabInstances())[tab];
        return VexraEngine::Object::op_Implicit(object) && object->get_gameObject()->get_activeSelf();
    }
    // The names of the active markers, in the container's order.
    static std::vector<std::string> ActiveMarkers(SceneCameraBehaviour02* backdrop)
    {
        std::vector<std::string> names;
        VexraEngine::Transform* container = backdrop->markerContainer;
        // Hidden markers can remain in the container, so the active flag decides and not the child
        // count.
        for (int32_t i = 0; i < container->get_childCount(); ++i)
            if (container->GetChild(i)->get_gameObject()->get_activeSelf())
                names.push_back(Utf8Of(container->GetChild(i)->get_name()));
        return names;
    }
    static ColorRGBAf MaterialColour(SceneCameraBehaviour02* backdrop)
    {
        // Read from the material itself, so a test can check that the colour reached the
        // renderer's side and not only GetBackdropColour().
        return backdrop->backdropMaterial->GetColor(CV_LIT(BackdropNames::kColourProperty));
    }
    // Tab 0 must have been selected before, or there is no instance to search. An object the
    // engine counts as gone is turned into a plain nullptr, so tests can compare directly.
    static VexraEngine::Transform* HomeChild(SceneCameraBehaviour02* backdrop, const char16_t* name)
    {
        VexraEngine::Transform* child = (*backdrop->TabInstances())[0]->Find(cv::Str(BackdropUtf8(name).c_str()));
        return VexraEngine::Object::op_Implicit(child) ? child : nullptr;
    }

    ResourceManager* m_Resources = nullptr;
    HeldSceneObjects m_Held;
    cv::ScannedVector<VexraEngine::Transform*> m_Prefabs;
    cv::ScannedVector<SceneCameraBehaviour02*> m_Backdrops;
};

TEST_F(HubBackdropTest, TabSwitchesMakeEachTabOnceAndRecolourTheBackdrop)
{
    SceneCameraBehaviour02* backdrop = Backdrop();
    ASSERT_NE(backdrop->backdropMaterial, nullptr);
    struct Case
    {
        int tab;
        ColorRGBAf colour;
    };
    // Tab 2 comes twice in a row to show that selecting the current tab again makes nothing new.
    // Tab 1 comes last, and the check after the loop depends on that.
    const Case cases[] = {
        {2, ColorRGBAf(0.3f, 0.1f, 0.2f, 1)}, {2, ColorRGBAf(0.3f, 0.1f, 0.2f, 1)}, {0, ColorRGBAf(0.4f, 0.1f, 0, 1)},
        {3, ColorRGBAf(0.2f, 0.2f, 0.2f, 1)}, {1, ColorRGBAf(0.301f, 0.223f, 0.102f, 1)},
    };
    VexraEngine::Transform* firstTab2 = nullptr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tab);
        backdrop->SelectTab(c.tab);
        // Only the first visit is stored; the comparison after the loop then covers the repeat and
        // the later switches to tabs 0, 3 and 1.
        if (c.tab == 2 && firstTab2 == nullptr)
            firstTab2 = (*backdrop->TabInstances())[2];
        EXPECT_EQ(backdrop->currentTab, c.tab);
        for (int tab = 0; tab < 4; ++tab)
            EXPECT_EQ(Shown(backdrop, tab), tab == c.tab) << "tab " << tab;
        EXPECT_EQ(backdrop->GetBackdropColour(), c.colour);
        EXPECT_EQ(MaterialColour(backdrop), c.colour);
    }
    EXPECT_EQ((*backdrop->TabInstances())[2], firstTab2) << "the same tab twice is made once";
    // Each tab has a marker root of the same name, so the parent's name proves that the search ran
    // in tab 1, the last one selected.
    EXPECT_EQ(Utf8Of(backdrop->FindInActiveTab(CV_LIT(BackdropNames::kMarkerRoot))->get_parent()->get_name()),
              Utf8Of((*backdrop->TabInstances())[1]->get_name()));
}

TEST_F(HubBackdropTest, AnIndexOutsideTheTabsIsRefusedAndTheShownTabStays)
{
    SceneCameraBehaviour02* backdrop = Backdrop();
    backdrop->SelectTab(1);
    const ColorRGBAf shown = backdrop->GetBackdropColour();
    // 4 is the first index past the four tabs, 99 lies far beyond and -1 lies below the first.
    for (int bad : {4, 99, -1})
    {
        SCOPED_TRACE(bad);
        // A new capture for each index, so the count of one belongs to this refusal alone.
        LogCapture log;
        backdrop->SelectTab(bad);
        EXPECT_EQ(log.Count(), 1u) << log.Console();
        EXPECT_TRUE(Shown(backdrop, 1)) << "the shown tab is left as it was";
        EXPECT_EQ(backdrop->currentTab, 1);
        EXPECT_EQ(backdrop->GetBackdropColour(), shown);
    }
}

TEST_F(HubBackdropTest, TheHomeTabsCompanionsFollowProgressAndTheCollection)
{
    struct Case
    {
        int progress;
        bool entryA, entryB;
        bool glow, buttonA, buttonB;
        int32_t codeA, codeB;  // the buttons' codes, when they stay
        bool companionA, companionB;
    };
    // Progress opens the parts and the entry decides what stands there. At progress 2 with both
    // entries, companion A appears, while B has neither button nor companion although its entry
    // exists. At 9 without entries both buttons stay, but with their locked codes.
    const Case cases[] = {
        {0, true, true, false, false, false, 0, 0, false, false},
        {1, true, true, true, false, false, 0, 0, false, false},
        {2, false, false, true, true, false, SceneCameraBehaviour02::kCompanionALockedCode, 0, false, false},
        {2, true, true, true, true, false, 0, 0, true, false},
        {9, false, false, true, true, true, SceneCameraBehaviour02::kCompanionALockedCode,
         SceneCameraBehaviour02::kCompanionBLockedCode, false, false},
        {9, true, true, true, true, true, 0, 0, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "progress " << c.progress << " entries " << c.entryA);
        // Progress keys and entries pile up in the singletons; without the reset the third row
        // would still find the entries of the second.
        Game::ResetSingletonsForTests();
        SetProgress(c.progress);
        if (c.entryA)
            AddEntry(SceneCameraBehaviour02::kCompanionAEntry, true);
        if (c.entryB)
            AddEntry(SceneCameraBehaviour02::kCompanionBEntry, false);
        SceneCameraBehaviour02* backdrop = Backdrop();
        backdrop->SelectTab(0);
        Step();  // what the set-up destroyed goes at the end of the frame
        EXPECT_EQ(HomeChild(backdrop, BackdropNames::kGlowObject) != nullptr, c.glow);
        VexraEngine::Transform* buttonA = HomeChild(backdrop, BackdropNames::kCompanionAButton);
        VexraEngine::Transform* buttonB = HomeChild(backdrop, BackdropNames::kCompanionBButton);
        EXPECT_EQ(buttonA != nullptr, c.buttonA);
        EXPECT_EQ(buttonB != nullptr, c.buttonB);
        // A code of 0 means the row makes no claim about the button's code. Rows with a code also
        // expect the button, so the pointer is set here.
        if (c.codeA != 0)
        {
            auto* button = buttonA->GetComponent<HubBackdropButton>();
            EXPECT_EQ(button->actionCode, c.codeA);
            EXPECT_EQ(Utf8Of(button->actionText), "Locked");
        }
        if (c.codeB != 0)
        {
            EXPECT_EQ(buttonB->GetComponent<HubBackdropButton>()->actionCode, c.codeB);
        }
        EXPECT_EQ(static_cast<bool>(backdrop->companionA), c.companionA);
        EXPECT_EQ(static_cast<bool>(backdrop->companionB), c.companionB);
        VexraEngine::Transform* anchorA = HomeChild(backdrop, BackdropNames::kCompanionAAnchor);
        if (c.buttonA)
        {
            EXPECT_EQ(anchorA->get_childCount(), 1) << "a companion or its locked placeholder on the anchor";
        }
        // Entry A is added as active and entry B as inactive, so one row covers both a companion
        // with a running routine and one without.
        if (c.companionA)
        {
            EXPECT_EQ(backdrop->companionA->get_parent(), anchorA);
            EXPECT_NE(backdrop->companionARoutine, nullptr) << "an active companion idles";
        }
        if (c.companionB)
        {
            EXPECT_EQ(backdrop->companionBRoutine, nullptr) << "an inactive companion rests";
        }
    }
}

TEST_F(HubBackdropTest, MarkersStayUntilSeenAndHideByTheirCodes)
{
    SetProgress(9);
    AddEntry(SceneCameraBehaviour02::kCompanionAEntry, true);
    AddEntry(SceneCameraBehaviour02::kCompanionBEntry, true);
    // Set before the tab is made, so that B's marker is already left out at the first selection.
    VexraEngine::PlayerPrefs::SetInt(cv::Str(BackdropUtf8(BackdropNames::kCompanionBSeenPref).c_str()), 1);
    SceneCameraBehaviour02* backdrop = Backdrop();
    backdrop->SelectTab(0);
    // The feature marker, and companion A's (its seen preference is still 0); B was seen.
    EXPECT_EQ(ActiveMarkers(backdrop), (std::vector<std::string>{BackdropUtf8(BackdropNames::kMarkerA), BackdropUtf8(BackdropNames::kMarkerC)}));
    backdrop->SelectTab(2);
    EXPECT_TRUE(ActiveMarkers(backdrop).empty()) << "tab 2's counter marker waits for its counter";
    backdrop->SelectTab(0);
    EXPECT_EQ(ActiveMarkers(backdrop).size(), 2u) << "re-marked on coming back";

    for (int code : {3, 15, 0, -1})
        backdrop->HideMarkerForCode(code);
    EXPECT_EQ(ActiveMarkers(backdrop).size(), 2u) << "codes without a marker change nothing";
    // Code 14 hides companion A's marker and leaves the feature marker alone.
    backdrop->HideMarkerForCode(14);
    EXPECT_EQ(ActiveMarkers(backdrop), std::vector<std::string>{BackdropUtf8(BackdropNames::kMarkerA)});
    // Coming back to the tab marks it again, as shown above, so this trip checks that the
    // re-marking respects the dismissal.
    backdrop->SelectTab(1);
    backdrop->SelectTab(0);
    EXPECT_EQ(ActiveMarkers(backdrop), std::vector<std::string>{BackdropUtf8(BackdropNames::kMarkerA)}) << "a dismissed marker stays hidden";

    // Once companion A is seen, a fresh backdrop no longer marks it.
    VexraEngine::PlayerPrefs::SetInt(cv::Str(BackdropUtf8(BackdropNames::kCompanionASeenPref).c_str()), 1);
    // A second behaviour is needed because the first has already hidden this marker by its code
    // and could not show the effect of the preference.
    SceneCameraBehaviour02* again = Backdrop();
    again->SelectTab(0);
    EXPECT_EQ(ActiveMarkers(again), std::vector<std::string>{BackdropUtf8(BackdropNames::kMarkerA)});
}

TEST_F(HubBackdropTest, TheGlowFadesOutFromJustBelowFullAndTheFiguresStandAtTheirPlaces)
{
    SetProgress(1);
    SceneCameraBehaviour02* backdrop = Backdrop();
    backdrop->SelectTab(0);
    VexraEngine::Transform* glow = HomeChild(backdrop, BackdropNames::kGlowObject);
    ASSERT_NE(glow, nullptr);
    VexraEngine::Material* material = glow->GetComponent<VexraEngine::Renderer>()->get_material();
    const int32_t level = Game::HashedNames::Get(Game::HashedNames::kGray);
    const float dt = GetTimeManager().GetDeltaTime();
    // No frame has been stepped since SelectTab, so the fade takes its first step within that
    // call. At 0.5 per second a frame of 0.1 s would leave 0.95.
    EXPECT_FLOAT_EQ(material->GetFloat(level), 1.0f - 0.5f * dt) << "the first step already fades";
    EXPECT_TRUE(HomeChild(backdrop, BackdropNames::kGlowCover)->get_gameObject()->get_activeSelf());
    Step(30);
    // A full fade takes two seconds; the last step may pass zero, hence the comparison instead of
    // an exact value.
    EXPECT_LE(material->GetFloat(level), 0.0f);

    backdrop->SelectTab(1);
    VexraEngine::Transform* tab = (*backdrop->TabInstances())[1];
    std::vector<Vector3f> placed;
    // The markers, banner and decoration of the prefab carry no Animation, so only the placed
    // figures are collected, in child order.
    for (int32_t i = 0; i < tab->get_childCount(); ++i)
        if (tab->GetChild(i)->GetComponent<VexraEngine::Animation>() != nullptr)
            placed.push_back(tab->GetChild(i)->get_position());
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_TRUE(Near(placed[0], Vector3f(1.98f, 0, 0.62f)));
    EXPECT_TRUE(Near(placed[1], Vector3f(0.476f, 0, 2.026f)));
}

TEST_F(HubBackdropTest, TheEventBannerStaysOnlyWhileTheRecordsEventRuns)
{
    struct Case
    {
        int state, progress;
        bool homeBanner, lastTabBanner;
    };
    // With state 0 neither tab keeps its banner. With state 1 the progress chooses the tab: at 50
    // the home tab has it, at 100 the last tab.
    const Case cases[] = {{0, 0, false, false}, {1, 50, true, false}, {1, 100, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.state << "/" << c.progress);
        Game::ResetSingletonsForTests();
        auto* record = cv::New<Game::SessionStageRecord>();
        record->state = c.state;
        record->progress = c.progress;
        Game::ServerSessionData::get_Instance()->currentRecord = record;
        SceneCameraBehaviour02* backdrop = Backdrop();
        backdrop->SelectTab(0);
        // Both tabs must be selected, since an instance exists only after its tab was shown; tab 0
        // is then hidden but can still be searched.
        backdrop->SelectTab(3);
        // Removed banners go at the end of the frame, so the search has to wait for one step.
        Step();
        for (int tab : {0, 3})
        {
            VexraEngine::Transform* banner = (*backdrop->TabInstances())[tab]->Find(cv::Str(BackdropUtf8(BackdropNames::kEventBanner).c_str()));
            EXPECT_EQ(VexraEngine::Object::op_Implicit(banner), tab == 0 ? c.homeBanner : c.lastTabBanner) << "tab " << tab;
        }
    }
}
}  // namespace
