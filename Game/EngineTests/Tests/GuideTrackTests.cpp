// The guided introductions over a scene of the test's own: popup 4's prefab with the dialogue
// presenter (its dialogue box's text, name plate and portrait), the hub menu with its main page's buttons and the
// marker container. The stored step and its resume, the finished track, the rows that store other
// values or show nothing, the completion's report and hub buttons, the markers' dismissal and the
// guided stage's prompt.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Scene/LocalMover.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/PlayHud/FollowTargetHud.h"
#include "Game/UI/Guide/GuideManager.h"
#include "Game/UI/Hub/HubButtonDescriptor.h"
#include "Game/UI/Hub/HubMenuPanel.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Popups/DialoguePresenter.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Textures/Texture2D.h"

namespace GuideTrackTests
{
using Game::GuideManager;
using Game::HubMenuPanel;
using Game::PopupManager;

// Fixture for the guide tests. SetUp builds the scene, registers popup prefabs and puts the shared
// singletons into a known state; the helpers then read what the player would see (Line, BoxLabel,
// Portrait) or what was saved (Stored). The guide, the stores and the profile are process-wide
// instances, so a value one test leaves behind could otherwise decide the step another test starts
// from.
class GuideTrackTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        // The hub's tag ids carry on where the kTags block ends: kFirstUserTag plus the size of
        // kTags, then one more for each name, so none of them lands on an id inside that block.
        int tag = TagManager::kFirstUserTag + static_cast<int>(std::size(kTags));
        for (const char* name : {HubMenuPanel::kMenuTag, HubMenuPanel::kControllerTag, HubMenuPanel::kHubSceneTag})
            m_Tags->RegisterTag(tag++, name);
        // This has to exist before the first UsePrefab or AddEntry call below, as both write into
        // it.
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        Tag(MakeGameObject("UIRoot"), "UIRoot");

        GameObject* dialogue = MakeGameObject("GuidePopup");
        AddScript<NGUI::UIPanel>(dialogue);
        // The order of the children is part of the setup: Text becomes child 0 and NamePlate child
        // 1, which is how BoxLabel picks them. The portrait comes third and is looked up by name
        // instead.
        GameObject* box = MakeGameObject("DialogueBox", &TransformOf(dialogue));
        for (const char* label : {"Text", "NamePlate"})
            AddScript<NGUI::UILabel>(MakeGameObject(label, &TransformOf(box)));
        auto* portrait = static_cast<VexraEngine::GameObject*>(Wrap(MakeGameObject("Portrait", &TransformOf(box))));
        portrait->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(NewMaterial("Portrait"));
        portrait->AddComponent<Game::LocalMoverA>();
        // A small blank texture is enough, since the tests check only that the portrait is shown
        // and where it moves, not its pixels. It is registered in lower case, like the popup paths
        // in UsePrefab.
        m_Picture = Object::Produce<Texture2D>();
        m_Picture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0);
        m_Resources->AddEntry("ui/guide/picturea", m_Picture->GetInstanceID());
        AddScript<Game::DialoguePresenter>(dialogue);
        UsePrefab(4, dialogue);
        // The record's Name is the text expected on the name plate at step 2 of track 1. The level
        // info is made anew for each test and taken off the profile again in TearDown.
        Game::UserProfile::get_Instance()->levelInfo = cv::New<Game::PlayerLevelInfo>();
        Game::UserProfile::get_Instance()->levelInfo->record->Name = CV_LIT(u"Mia");
        // Popups 5 and 23 share one empty panel because the tests only look for their ids among
        // the popup manager's records and never read their content.
        GameObject* bare = MakeGameObject("BarePopup");
        AddScript<NGUI::UIPanel>(bare);
        for (int id : {5, 23})
            UsePrefab(id, bare);

        // One "key = text" pair per line. In guide_t1_6 the {0} takes the area's name and the {1}
        // the group's text, giving "Go to Area 2: " and then whatever area_group_1 resolves to;
        // that key is not loaded here, so the test asks Localization for it too.
        Game::Localization::LoadLanguageText(CV_LIT(u"English"),
                                             CV_LIT(u"guide_t1_1 = One\nguide_t1_2 = Two\nguide_t1_3 = Three\n"
                                                    u"guide_t1_4 = Four\nguide_t1_36 = Track one done\n"
                                                    u"guide_t2_26 = Track two done\nguide_caption_a = Look\n"
                                                    u"guide_t1_6 = Go to {0}: {1}\nguide_area_number_2 = Area 2\n"
                                                    u"guide_fix_party = Fix the party\n"));
        // Stored steps and server-reported tracks are emptied together, because GetStep depends on
        // both: a leftover entry for a track would make it read as finished even with nothing
        // stored.
        Game::ParameterStore::get_Instance()->Clear();
        Game::UserCollectionModel::get_Instance()->Reset();
        Game::ServerSession::get_Instance()->SetPlayerId(0);
        // The endpoint is on the local machine, so that requests the guide sends do not go out to
        // a real server.
        Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
        Game::ServerClient::SetInstance(nullptr);
        m_Guide = GuideManager::GetInstance();
    }
    void TearDown() override
    {
        Game::ServerClient::SetInstance(nullptr);
        Game::UserProfile::get_Instance()->levelInfo = nullptr;
        VexraEngine::Object::DestroyImmediate(m_Guide->get_gameObject());
        // The manager slot is emptied before the object is deleted, so that it never holds a
        // pointer to a freed resource manager.
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        Object::Delete(m_Picture);
        GameClockSceneTest::TearDown();
    }
    // Makes a scene object stand in as the prefab of a popup id. The entry holds only the object's
    // instance id, so the object must still be alive when the popup is opened.
    void UsePrefab(int id, GameObject* prefab)
    {
        std::string path = Utf8Of(PopupManager::PopupPrefabPath(id));
        // tolower is undefined for negative values other than EOF, and a plain char may be
        // negative, hence the cast to unsigned char first.
        for (char& c : path)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m_Resources->AddEntry(path.c_str(), prefab->GetInstanceID());
    }
    // Gives null while popup 4 has no root. BoxLabel, Line and Portrait use the result unchecked,
    // so a test must know the dialogue is open before calling them.
    Game::DialoguePresenter* Dialogue()
    {
        VexraEngine::Transform* root = PopupManager::GetInstance()->GetRoot(4);
        return root == nullptr ? nullptr : root->GetComponent<Game::DialoguePresenter>();
    }
    bool DialogueOpen() { return PopupManager::GetInstance()->IsRegisteredOpen(4); }
    // The dialogue box's text and its name plate (the speaker's profile text or the picture's caption).
    std::string BoxLabel(int child)
    {
        return Utf8Of(Dialogue()->dialogueBox->GetChild(child)->GetComponent<NGUI::UILabel>()->get_text());
    }
    std::string Line() { return BoxLabel(0); }
    // The dialogue box's portrait: shown or not (a placed portrait is restarted, shown again a
    // frame later), and its mover, whose target a placed picture sets by the style.
    VexraEngine::Transform* Portrait() { return Dialogue()->dialogueBox->Find(CV_LIT(u"Portrait")); }
    bool PortraitShown() { return Portrait()->get_gameObject()->get_activeSelf(); }
    // Reads the saved text straight from the store, past GetStep, which can answer differently: a
    // track the server reports as finished reads as kFinished whatever is saved.
    static std::string Stored(const char16_t* key) { return Utf8Of(Game::ParameterStore::Get(Game::UIManager::TextOf(key), nullptr)); }
    // The server reports the track: its entry with level 1.
    static void ServerFinishes(int32_t track)
    {
        // The track number is used twice, as the entry's kind and as its key in the collection.
        auto* entry = cv::New<Game::UserCollectionEntry>();
        entry->kind = track;
        entry->level = 1;
        Game::UserCollectionModel::get_Instance()->get_Entries()->set_Item(track, entry);
    }
    // A hub menu with its main page's two track buttons, the marker container and its prefab.
    HubMenuPanel* MakeHub()
    {
        GameObject* menu = MakeGameObject("Menu");
        Tag(menu, HubMenuPanel::kMenuTag);
        GameObject* pages = MakeGameObject("Pages", &TransformOf(menu));
        // Both pages get buttons with the same names, so a test has to give the full path, such as
        // Page0/Buttons/Track2Button, to say which one it means.
        for (int i = 0; i < 2; ++i)
        {
            GameObject* page = MakeGameObject(("Page" + std::to_string(i)).c_str(), &TransformOf(pages));
            GameObject* buttons = MakeGameObject("Buttons", &TransformOf(page));
            MakeGameObject("NewIcon1", &TransformOf(MakeGameObject("Track1Button", &TransformOf(buttons))));
            MakeGameObject("NewIcon2", &TransformOf(MakeGameObject("Track2Button", &TransformOf(buttons))));
        }
        GameObject* markers = MakeGameObject("Markers", &TransformOf(menu));
        // The prefab stays outside the marker container, so the container's child count is exactly
        // the number of markers the panel has made.
        GameObject* markerPrefab = MakeGameObject("MarkerPrefab");
        AddScript<Game::UIFollowTargetHud>(markerPrefab);
        auto* hub = AddScript<HubMenuPanel>(menu);
        hub->pagesRoot = Script(pages);
        hub->markerRoot = Script(markers);
        hub->markerPrefab = Script(markerPrefab)->get_gameObject();
        return hub;
    }
    // Goes from the engine's transform to its scripting wrapper, the type the panel's fields take.
    // The cast is unchecked and holds because the wrapped object is itself a Transform.
    static VexraEngine::Transform* Script(GameObject* object)
    {
        return static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(object)));
    }

    // The fixture owns the resource manager and the picture: Produce in SetUp is paired with
    // Delete in TearDown. The guide is the shared instance, and TearDown destroys its game object
    // instead.
    ResourceManager* m_Resources = nullptr;
    Texture2D* m_Picture = nullptr;
    GuideManager* m_Guide = nullptr;
};

TEST_F(GuideTrackTest, ATrackPlaysAsAChainOfPopupsAndResumesAfterTheLastStepShown)
{
    EXPECT_EQ(m_Guide->GetStep(1), 0);
    // Advance shows the step after the stored one: 0 is stored, so step 1 opens.
    m_Guide->Advance(1);
    ASSERT_TRUE(DialogueOpen());
    EXPECT_EQ(Line(), "One");
    EXPECT_EQ(BoxLabel(1), "Look") << "step 1 is a picture of pair A: its caption on the name plate";
    Step();
    EXPECT_TRUE(PortraitShown()) << "and the picture as the portrait";
    EXPECT_EQ(Portrait()->GetComponent<Game::LocalMoverA>()->target, Vector3f(300.0f, 368.0f, 0.0f))
        << "placed on the right (style 3)";
    // Turning the only page of a step leads straight into the next one, with no further Advance
    // call from the test.
    Dialogue()->AdvancePage();
    EXPECT_EQ(Line(), "Two");
    EXPECT_EQ(BoxLabel(1), "Mia") << "step 2 is the speaker's line: the player's profile text";
    EXPECT_FALSE(PortraitShown()) << "the leader's name is no texture: no portrait";
    Dialogue()->AdvancePage();
    EXPECT_EQ(Line(), "Three");
    EXPECT_TRUE(DialogueOpen());
    // Step 3 is still on screen here, so a step is stored when it is shown, not when the player
    // leaves it.
    EXPECT_EQ(m_Guide->GetStep(1), 3);
    EXPECT_EQ(Stored(GuideManager::kProgressKey1), "3");
    EXPECT_EQ(m_Guide->GetStep(2), 0) << "the other track is untouched";

    // A new start reads the stored step: the next step is 4.
    PopupManager::GetInstance()->ClosePopup(4, false);
    // Wiping the step held in memory imitates a restart. The 4 that follows can then only come
    // from the stored 3 plus one.
    m_Guide->shownStep = -1;
    m_Guide->Advance(1);
    EXPECT_EQ(m_Guide->shownStep, 4);
    EXPECT_EQ(Line(), "Four");
    // Replay shows the stored step itself, where Advance would have moved on to 5.
    m_Guide->Replay(1);
    EXPECT_EQ(m_Guide->shownStep, 4) << "the current step again";

    m_Guide->ResetProgress();
    EXPECT_EQ(m_Guide->GetStep(1), 0);
    EXPECT_EQ(Stored(GuideManager::kProgressKey2), "0");
}

TEST_F(GuideTrackTest, AFinishedTrackNeverShowsAgainAndTheRowsStoreWhatTheySay)
{
    // An unfinished step is stored first, to prove that the server's report outranks it.
    m_Guide->SetStep(1, 12, true);
    ServerFinishes(1);
    EXPECT_EQ(m_Guide->GetStep(1), GuideManager::kFinished) << "whatever is stored";
    m_Guide->Replay(1);
    EXPECT_FALSE(DialogueOpen());
    EXPECT_EQ(m_Guide->GetStep(2), 0);

    // Outside the tracks' steps nothing shows.
    m_Guide->RunTrack1(37);
    // The two sides of the range: -1 lies below it, and 27 is the first value past track 2's
    // closing step 26, just as 37 is past track 1's 36.
    m_Guide->RunTrack2(-1);
    m_Guide->RunTrack2(27);
    EXPECT_FALSE(DialogueOpen());
    EXPECT_EQ(m_Guide->shownTrack, 0);

    // Track 2 step 13 closes into a stored 14 without showing it; Replay shows 14.
    m_Guide->RunTrack2(13);
    // An assertion that stops the test, because the next line goes through Dialogue(), which may
    // be null if nothing opened.
    ASSERT_TRUE(DialogueOpen());
    Dialogue()->AdvancePage();
    EXPECT_FALSE(DialogueOpen());
    EXPECT_EQ(m_Guide->GetStep(2), 14);
    m_Guide->Replay(2);
    EXPECT_EQ(m_Guide->shownStep, 14);

    // The plain messages store the step after them; the area message its own with popup 5 behind.
    m_Guide->RunTrack2(20);
    EXPECT_EQ(m_Guide->GetStep(2), 21);
    EXPECT_EQ(Game::MessageBoxManager::LastDialog()->type, 0);
    // Track 1 was reported finished above. Unless that entry is removed, GetStep(1) would keep
    // answering kFinished and hide what RunTrack1 stores.
    Game::UserCollectionModel::get_Instance()->Reset();
    m_Guide->RunTrack1(31);
    EXPECT_EQ(m_Guide->GetStep(1), 32);
    // Running a step directly may also move the stored value back, here from 32 to 6.
    m_Guide->RunTrack1(6);
    EXPECT_EQ(m_Guide->GetStep(1), 6);
    EXPECT_TRUE(m_Guide->IsAtAreaStep(1));
    Game::MessageDialog* area = Game::MessageBoxManager::LastDialog();
    EXPECT_EQ(area->type, 3);
    EXPECT_EQ(Utf8Of(area->text), "Go to Area 2: " + Utf8Of(Game::Localization::Get(CV_LIT(u"area_group_1"))));
    area->Confirm();
    bool listOpened = false;
    for (Game::PopupRecord* record : *PopupManager::GetInstance()->records)
        listOpened = listOpened || record->id == 5;
    EXPECT_TRUE(listOpened) << "the go button opens the area list";
}

TEST_F(GuideTrackTest, CompletionStoresTheDoneValueReportsTheTrackAndUnlocksItsHubButton)
{
    HubMenuPanel* hub = MakeHub();
    // Both tracks get an entry, so the last two checks can tell that completing track 2 removes
    // its own key and leaves track 1's in place.
    Game::ServerDataList::get_Instance()->SetValue(Game::UIManager::TextOf(GuideManager::kEntryKey2), 1);
    Game::ServerDataList::get_Instance()->SetValue(Game::UIManager::TextOf(GuideManager::kEntryKey1), 1);
    m_Guide->SetStep(1, 5, true);
    // The count before the completion is also the index of the request it adds: with n pending,
    // the new one is item n. The count is asserted before that item is read.
    const int32_t before = Game::ServerClient::Instance()->FindPendingByCode(1329)->get_Count();

    hub->SetGuideMarker(false, Game::UIManager::TextOf(GuideManager::kMarker2));  // dismissed before: cleared by the completion
    m_Guide->RunTrack2(26);
    EXPECT_EQ(Stored(GuideManager::kProgressKey2), "999");
    EXPECT_EQ(m_Guide->GetStep(1), 5) << "track 1 untouched";
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastDialog()->text), "Track two done");
    cv::List<Game::ServerRequest*>* sent = Game::ServerClient::Instance()->FindPendingByCode(1329);
    ASSERT_EQ(sent->get_Count(), before + 1);
    EXPECT_EQ(Utf8Of(Game::CommonUtil::ToText(sent->get_Item(before)->get_Params()->Get(CV_LIT(u"firstText")))), "2");

    VexraEngine::Transform* button = hub->pagesRoot->Find(CV_LIT(u"Page0/Buttons/Track2Button"));
    auto* descriptor = button->GetComponent<Game::HubButtonDescriptor>();
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->action, HubMenuPanel::kTrack2Action);
    EXPECT_EQ(Utf8Of(descriptor->captionKey), "hub_button_track2");
    EXPECT_EQ(button->Find(CV_LIT(u"Track1Button")), nullptr);
    // MakeHub puts no descriptor on either button, so the one on Track2Button came from the
    // completion, and track 1's button must still have none.
    EXPECT_EQ(hub->pagesRoot->Find(CV_LIT(u"Page0/Buttons/Track1Button"))->GetComponent<Game::HubButtonDescriptor>(), nullptr);
    ASSERT_EQ(hub->markerRoot->get_childCount(), 1);
    EXPECT_EQ(hub->markerRoot->GetChild(0)->GetComponent<Game::UIFollowTargetHud>()->target, button);
    EXPECT_FALSE(Game::ServerDataList::get_Instance()->values->ContainsKey(Game::UIManager::TextOf(GuideManager::kEntryKey2)));
    EXPECT_TRUE(Game::ServerDataList::get_Instance()->values->ContainsKey(Game::UIManager::TextOf(GuideManager::kEntryKey1)));
}

TEST_F(GuideTrackTest, ADismissedMarkerStaysHiddenUntilItsDismissalIsCleared)
{
    HubMenuPanel* hub = MakeHub();
    const cv::Str name = CV_LIT(u"Track1Button");
    hub->SetGuideMarker(true, name);
    ASSERT_EQ(hub->markerRoot->get_childCount(), 1);
    VexraEngine::GameObject* marker = hub->markerRoot->GetChild(0)->get_gameObject();
    EXPECT_TRUE(marker->get_activeSelf());
    // Hiding a marker by its button's name also records a dismissal. The object stays in the
    // container, inactive, and later requests to show it are ignored until the dismissal is
    // cleared.
    hub->SetGuideMarker(false, name);
    EXPECT_FALSE(marker->get_activeSelf());
    hub->SetGuideMarker(true, name);
    EXPECT_FALSE(marker->get_activeSelf()) << "dismissed";
    // The result tells whether there was a dismissal to clear, so the same call a second time
    // gives false.
    EXPECT_TRUE(hub->ClearMarkerDismissal(name));
    EXPECT_FALSE(hub->ClearMarkerDismissal(name));
    hub->SetGuideMarker(true, name);
    EXPECT_TRUE(marker->get_activeSelf());
    EXPECT_EQ(hub->markerRoot->get_childCount(), 1) << "the free marker is reused";
    // The first marker is in use for the other button, so this one needs a second object and the
    // count goes to 2.
    hub->SetGuideMarker(true, CV_LIT(u"Track2Button"));
    EXPECT_EQ(hub->markerRoot->get_childCount(), 2);
    // Hiding without naming a button applies to both markers at once.
    hub->SetGuideMarker(false, cv::EmptyString());
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(hub->markerRoot->GetChild(i)->get_gameObject()->get_activeSelf());
    // A name that matches no button must not bring back a hidden marker.
    hub->SetGuideMarker(true, CV_LIT(u"Missing"));
    EXPECT_FALSE(hub->markerRoot->GetChild(0)->get_gameObject()->get_activeSelf());
}

TEST_F(GuideTrackTest, TheGuidedStagePromptStartsTheStageOrAsksToFixAPartyWithAUnitAway)
{
    // Confirming the prompt changes the scene through this manager, so it must be installed first;
    // its currentSceneName is what shows that the battle was requested.
    auto* scenes = AddScript<Game::GameSceneManager>(MakeGameObject("SceneManager"));
    Game::GameSceneManager::SetInstance(scenes);
    m_Guide->RunTrack1(28);
    // Unlike the plain messages, which store the following step, the prompt stores its own: 28
    // stays 28, and Replay would ask again.
    EXPECT_EQ(m_Guide->GetStep(1), 28);
    Game::MessageDialog* prompt = Game::MessageBoxManager::LastDialog();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->type, 3);
    prompt->Confirm();
    EXPECT_EQ(Game::DataRecordSet::get_Instance()->selectedRecord, GuideManager::kGuideStage1);
    EXPECT_EQ(Game::DataRecordSet::get_Instance()->selectedCount, 1);
    EXPECT_EQ(Utf8Of(scenes->currentSceneName), Utf8Of(Game::UIManager::TextOf(GuideManager::kGuidedBattleScene)));

    // A unit away before the leader: the fix-party message instead, whose button opens the unit list.
    Game::UnitRosterManager* roster = Game::UnitRosterManager::get_Instance();
    // The units enter the roster in the order of this list. The state also keeps their keys apart:
    // 9000 - 1 = 8999 and 9000 + 2 = 9002.
    for (int32_t state : {-1, 2})
    {
        auto* unit = cv::New<Game::CharacterUnitModel>();
        unit->data->unitKey = 9000 + state;
        unit->data->state = state;
        roster->mainUnits->Add(unit);
    }
    m_Guide->RunTrack2(17);
    Game::MessageDialog* fix = Game::MessageBoxManager::LastDialog();
    EXPECT_EQ(fix->type, 2);
    EXPECT_EQ(Utf8Of(fix->text), "Fix the party");
    // The step is stored even though the stage could not be started, so the guide returns to this
    // prompt once the party is fixed.
    EXPECT_EQ(m_Guide->GetStep(2), 17);
    fix->Confirm();
    bool listOpened = false;
    for (Game::PopupRecord* record : *PopupManager::GetInstance()->records)
        listOpened = listOpened || record->id == 23;
    EXPECT_TRUE(listOpened);
}
}  // namespace GuideTrackTests
