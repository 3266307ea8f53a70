// The options screen on scene objects over the engine's preferences: what an empty and a stored
// store show on the kit's controls, each control's change stored at once (a stepped slider's
// rounded value, a switch's flip), a refused write stopping the change, the tabs, the language
// list's check mark, the profile code, the link state's layout, and the account links through the
// provider registry (with a scripted provider of kind 2) and the reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/OptionStoreRecorder.h"
#include "Game/EngineTests/Tests/OptionsPrefab.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Session/AccountInfo.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/Account/AccountProviderRegistry.h"
#include "Kits/SocialNetwork/SocialNetwork.h"
#include "Game/UI/Screens/Options/OptionsPanel.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UISprite.h"

namespace OptionsPanelTests
{
using Game::OptionSettings;
using Game::OptionsPanel;
using Prefs = VexraEngine::PlayerPrefs;

// Fixture for the tests below. Each test starts from an empty preferences folder and cleared
// recordings, puts in place whatever the panel should find when it opens, and then calls
// MakePanel. A value stored after MakePanel would test a change, not the opening display.
class OptionsPanelTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        // The scene comes up before the store opens and goes down after it closes, so the
        // listeners and the write gate exist only while there is a scene.
        FieldSceneTest::SetUp();
        m_Store.Open("options-panel");
    }
    void TearDown() override
    {
        // The current button is a static pointer that outlives a test, so it is cleared before the
        // scene's objects go.
        NGUI::UIButton::current = nullptr;
        Game::Localization::ClearOverrides();
        m_Store.Close();
        // Runs after Close has removed the write gate, so a test that ended with `refuse` still
        // set cannot have the gate consulted by this language change.
        Game::Localization::SetLanguage(Game::Localization::DefaultLanguage());
        FieldSceneTest::TearDown();
    }
    // Builds the prefab, activates it and calls Start directly, so the panel has started by the
    // time a test gets it. The region "XX" is there for the failing case: it gets a list item like
    // the others but matches no region the game knows.
    OptionsPanel* MakePanel()
    {
        VexraEngine::GameObject* root = MakeOptionsPrefab(true, {"JP", "FR", "XX"});
        root->SetActive(true);
        auto* panel = root->GetComponent<OptionsPanel>();
        panel->Start();
        return panel;
    }
    // The name must be one that MakeOptionsPrefab gives a child of the settings tab, since the
    // helpers below use the result without a null check.
    static VexraEngine::Transform* Control(OptionsPanel* panel, const char* name)
    {
        return panel->settingsTab->Find(cv::Str(name));
    }
    // Child 0 of a switch is its knob, whose x tells the state: 0 is on, 260 is off. For a slider,
    // child 0 would be the fill sprite.
    static float KnobX(OptionsPanel* panel, const char* name) { return Control(panel, name)->GetChild(0)->get_localPosition().x; }
    static NGUI::UISlider* Slider(OptionsPanel* panel, const char* name)
    {
        return Control(panel, name)->GetComponent<NGUI::UISlider>();
    }
    // Reads the check object's own active flag, so the answer holds even while the profile tab
    // around it is hidden.
    static bool Checked(OptionsPanel* panel, const char* region)
    {
        return panel->profileTab->Find(CV_LIT(u"LanguageList"))->Find(cv::Str(region))->Find(CV_LIT(u"Mark"))->GetChild(0)->get_gameObject()->get_activeSelf();
    }
    // Only the folder belongs to this object. The recordings are static, because the gate and the
    // log sink are plain functions, so tests read them through the type's name.
    OptionStoreRecorder m_Store;
};

TEST_F(OptionsPanelTest, AnEmptyStoreShowsTogglesOffKnobsOffAndHalfVolumesAndWritesNothing)
{
    OptionsPanel* panel = MakePanel();
    for (const char* name : {"ToggleA", "CameraEffect"})
        EXPECT_FALSE(Control(panel, name)->GetComponent<NGUI::UIToggle>()->get_value()) << name;
    for (const char* name : {"LowFrameRate", "HalfResolution"})
        EXPECT_EQ(KnobX(panel, name), 260.0f) << name;
    for (const char* name : {"MusicVolume", "EffectVolume", "SecondEffectVolume"})
        EXPECT_FLOAT_EQ(Slider(panel, name)->get_value(), 0.5f) << name;
    // Giving the sliders their opening values must not pass for a change by the player, or opening
    // the screen would call the volume listener.
    EXPECT_TRUE(OptionStoreRecorder::told.empty()) << "showing the values tells nobody";
    EXPECT_FALSE(Prefs::HasKey(OptionSettings::KeyOf(OptionSettings::Volume::Music))) << "nor stores them";
}

TEST_F(OptionsPanelTest, EachChangeIsStoredAtOnceAndARefusedWriteStopsItBeforeAnyoneHears)
{
    // The same stored number, 2, goes under a switch and a toggle because the two read it
    // differently: a switch takes it as on, a toggle as off.
    Prefs::SetInt(OptionSettings::KeyOf(OptionSettings::Switch::LowFrameRate), 2);
    Prefs::SetInt(OptionSettings::KeyOf(OptionSettings::Toggle::CameraEffect), 2);
    OptionsPanel* panel = MakePanel();
    EXPECT_EQ(KnobX(panel, "LowFrameRate"), 0.0f) << "a stored 2 is on";
    EXPECT_FALSE(Control(panel, "CameraEffect")->GetComponent<NGUI::UIToggle>()->get_value()) << "only 1 is on";

    // Pressing the switch that holds 2 stores 1, not 0. Both count as on, so the knob stays at 0.
    Control(panel, "LowFrameRate")->GetComponent<NGUI::UIButton>()->OnClick();
    EXPECT_EQ(Prefs::GetInt(OptionSettings::KeyOf(OptionSettings::Switch::LowFrameRate), -1), 1);
    EXPECT_EQ(KnobX(panel, "LowFrameRate"), 0.0f);
    Control(panel, "ToggleA")->GetComponent<NGUI::UIToggle>()->OnClick();
    EXPECT_EQ(Prefs::GetInt(OptionSettings::KeyOf(OptionSettings::Toggle::OptionA), -1), 1);
    NGUI::UISlider* music = Slider(panel, "MusicVolume");
    // Five steps lie 0.25 apart. The fill is 200 units wide, so a move of 55 adds 55 / 200 = 0.275
    // to the opening 0.5; 0.775 is 3.1 steps, which rounds to the third.
    music->numberOfSteps = 5;
    music->MoveBy(55.0f);  // 0.5 + 0.275 rounds to the step 0.75
    EXPECT_FLOAT_EQ(Prefs::GetFloat(OptionSettings::KeyOf(OptionSettings::Volume::Music), -1.0f), 0.75f);
    // The listeners read the preference at the moment they are called, so the stored values in
    // these lines prove that the write came before the call. ToggleA's change is stored too but
    // adds no line, as no listener reports it.
    EXPECT_EQ(OptionStoreRecorder::told, (std::vector<std::string>{"frameRate=1", "option.musicVolume=0.750000 stored 0.750000"}));

    // The gate is closed after the earlier changes went through and the list is emptied, so
    // whatever appears in it from here on would come from a refused change.
    OptionStoreRecorder::refuse = true;
    OptionStoreRecorder::told.clear();
    Control(panel, "HalfResolution")->GetComponent<NGUI::UIButton>()->OnClick();
    Slider(panel, "EffectVolume")->set_value(0.9f);
    EXPECT_TRUE(OptionStoreRecorder::told.empty());
    EXPECT_EQ(KnobX(panel, "HalfResolution"), 260.0f) << "the refused flip leaves the knob";
    // One error line for each refused write: the switch's and the slider's.
    EXPECT_EQ(OptionStoreRecorder::errors.size(), 2u);
}

TEST_F(OptionsPanelTest, TheTabsShowOneAtATimeAndALanguageItemMovesTheCheckMark)
{
    // Language and info text are set before the panel is made, so the first checks show what it
    // picks up on opening.
    Game::Localization::SetLanguage(CV_LIT(u"ja"));
    Game::AccountInfo::get_Instance()->infoText = CV_LIT(u"plan B");
    OptionsPanel* panel = MakePanel();
    EXPECT_EQ(Utf8Of(panel->infoBlock->Find(CV_LIT(u"InfoText"))->GetComponent<NGUI::UILabel>()->get_text()), "plan B");
    EXPECT_TRUE(Checked(panel, "JP"));
    EXPECT_FALSE(Checked(panel, "FR"));
    panel->ShowTab(1);
    EXPECT_FALSE(panel->settingsTab->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(panel->profileTab->get_gameObject()->get_activeSelf());
    // The check mark follows the language, here Japanese, while the logo follows the account's
    // region code, so the two can differ until an item is chosen. Choosing one sets both.
    EXPECT_EQ(Utf8Of(panel->logoSprite->get_spriteName()), "title_logo_KR") << "the account's first region";
    // The number is still kept in currentTab, though it matches none of the tabs and the profile
    // tab stays visible.
    panel->ShowTab(3);
    EXPECT_EQ(panel->currentTab, 3);
    EXPECT_TRUE(panel->profileTab->get_gameObject()->get_activeSelf()) << "another number changes no tab";

    VexraEngine::Transform* list = panel->profileTab->Find(CV_LIT(u"LanguageList"));
    list->Find(CV_LIT(u"FR"))->GetComponent<NGUI::UIButton>()->OnClick();
    EXPECT_EQ(Utf8Of(Game::Localization::GetLanguage()), "fr");
    EXPECT_TRUE(Checked(panel, "FR"));
    EXPECT_FALSE(Checked(panel, "JP"));
    panel->ShowTab(1);
    EXPECT_EQ(Utf8Of(panel->logoSprite->get_spriteName()), "title_logo_FR") << "the item's region is stored";
    list->Find(CV_LIT(u"XX"))->GetComponent<NGUI::UIButton>()->OnClick();
    EXPECT_EQ(Utf8Of(Game::Localization::GetLanguage()), "fr") << "an item of no region changes nothing";
    EXPECT_EQ(Utf8Of(Game::AccountInfo::get_Instance()->get_RegionCode()), "FR");
    EXPECT_TRUE(Checked(panel, "FR"));
    // An ASSERT, because the next line reads the first element and must not run on an empty list.
    ASSERT_EQ(OptionStoreRecorder::errors.size(), 1u);
    EXPECT_NE(OptionStoreRecorder::errors[0].find("\"XX\""), std::string::npos) << OptionStoreRecorder::errors[0];
}
}  // namespace OptionsPanelTests

namespace OptionsPanelTests
{
// A provider of kind 2 whose sign-in ends when the test says so.
class ScriptedAccountProvider final : public Game::AccountProviderBase
{
public:
    // Lets a test tell that a sign-in was started even though no answer has come yet.
    int32_t signIns = 0;
    int32_t GetKind() override { return 2; }
    // Counts and returns without calling the completion, which leaves the sign-in pending until
    // Finish.
    void SignIn() override { ++signIns; }
    void SignOut() override { signedIn = false; }
    // Needs a completion already set by a link request. signedIn is updated before the call, so a
    // callback that looks at the provider sees the outcome it is being told of. The text passed is
    // empty.
    void Finish(bool success)
    {
        signedIn = success;
        completion->Invoke(success, cv::EmptyString(), 2);
    }
    CV_CLASS(ScriptedAccountProvider, Game::AccountProviderBase, CV_NONSERIALIZED(signIns));
};

struct LinkReport
{
    static inline std::vector<std::string> calls;
    // An empty text leaves the trailing space in place, so a success of kind 1 without text reads
    // "1 ok ".
    static void Record(bool success, cv::Str text, int32_t kind)
    {
        calls.push_back(std::to_string(kind) + (success ? " ok " : " failed ") + Utf8Of(text));
    }
};

TEST_F(OptionsPanelTest, TheRegistryLinksThroughTheProviderOfAKindAndRefusesAKindWithout)
{
    // (The saved link, the title's logins and the social network's provider: AccountLinkTests.)
    using Game::AccountProviderRegistry;
    // The list is static and the fixture does not clear it, so the test does so itself.
    LinkReport::calls.clear();
    auto* callback = cv::BindStatic<&LinkReport::Record>();
    EXPECT_EQ(Utf8Of(AccountProviderRegistry::GetAccountText(1)), "") << "none registered";
    ASSERT_TRUE(AccountProviderRegistry::Link(1, callback));
    ASSERT_NE(AccountProviderRegistry::Find(1), nullptr) << "the local provider is made and kept";
    AccountProviderRegistry::Find(1)->SetAccountText(CV_LIT(u"device-7"));
    EXPECT_EQ(Utf8Of(AccountProviderRegistry::GetAccountText(1)), "device-7");
    ASSERT_TRUE(AccountProviderRegistry::Link(1, callback)) << "signed in: answered at once";
    // The second answer's text is empty as well, although the account text is "device-7" by then:
    // the callback does not carry the account text.
    EXPECT_EQ(LinkReport::calls, (std::vector<std::string>{"1 ok ", "1 ok "}));

    LinkReport::calls.clear();
    // With no provider for the kind, Link does three things: it returns false, calls the callback
    // with a failure and logs an error.
    for (int32_t kind : {2, 0})
        EXPECT_FALSE(AccountProviderRegistry::Link(kind, callback)) << kind;
    EXPECT_EQ(LinkReport::calls.size(), 2u) << "each told of the failure";
    // rfind from position 0 asks whether the line starts this way, which leaves the wording of the
    // failure open.
    EXPECT_EQ(LinkReport::calls[0].rfind("2 failed ", 0), 0u) << LinkReport::calls[0];
    ASSERT_EQ(OptionStoreRecorder::errors.size(), 2u);
    EXPECT_NE(OptionStoreRecorder::errors[0].find("kind 2"), std::string::npos) << OptionStoreRecorder::errors[0];
    OptionStoreRecorder::errors.clear();

    auto* scripted = cv::New<ScriptedAccountProvider>();
    AccountProviderRegistry::Register(scripted);
    LinkReport::calls.clear();
    ASSERT_TRUE(AccountProviderRegistry::Link(2, callback));
    EXPECT_TRUE(LinkReport::calls.empty()) << "the sign-in is under way";
    EXPECT_EQ(scripted->signIns, 1);
    scripted->Finish(true);
    EXPECT_EQ(LinkReport::calls, (std::vector<std::string>{"2 ok "}));
    AccountProviderRegistry::SignOutAll();
    EXPECT_FALSE(scripted->signedIn);
    // Signing out does not unregister: the provider of kind 1 is still found, only no longer
    // signed in.
    EXPECT_FALSE(AccountProviderRegistry::Find(1)->signedIn);
}

TEST_F(OptionsPanelTest, TheLinkButtonsAskTheServerOnlyAfterASuccessfulSignInWithOneCallbackAKind)
{
    OptionsPanel* panel = MakePanel();
    auto* scripted = cv::New<ScriptedAccountProvider>();
    scripted->SetAccountText(CV_LIT(u"partner-42"));
    Game::AccountProviderRegistry::Register(scripted);
    auto press = [&](const char* name) { panel->accountTab->Find(CV_LIT(u"Links"))->Find(cv::Str(name))->GetComponent<NGUI::UIButton>()->OnClick(); };
    press("LinkKind2");
    // Kept to compare by address: the panel must hand out one callback object per kind, not a new
    // one for each press.
    Game::AccountProviderBase::Completion* first = scripted->completion;
    EXPECT_EQ(first, OptionsPanel::LinkCallback(2));
    scripted->Finish(false);
    EXPECT_TRUE(OptionStoreRecorder::told.empty()) << "a failed sign-in asks nothing";
    press("LinkKind2");
    EXPECT_EQ(scripted->completion, first) << "the same callback both times";
    scripted->Finish(true);
    // The text sent to the server is the provider's account text, since Finish passes an empty
    // one.
    EXPECT_EQ(OptionStoreRecorder::told, (std::vector<std::string>{"link=2 partner-42"}));
    EXPECT_NE(OptionsPanel::LinkCallback(3), first);

    // Kind 3's login fails (the social network's stand-in has no outcome scripted); so does kind
    // 4's (no platform game service here), neither asking the server nor logging an error.
    socialnetwork::SetScript(socialnetwork::Script());
    press("LinkKind3");
    press("LinkKind4");
    socialnetwork::Reset();
    EXPECT_EQ(OptionStoreRecorder::told.size(), 1u);
    EXPECT_EQ(OptionStoreRecorder::errors.size(), 0u);

    // Puts the session in link state 2 first, so that the 0 read after the reset is a real change.
    Game::ServerSession::get_Instance()->SetLogin(2, CV_LIT(u"partner-42"), false);
    panel->accountTab->Find(CV_LIT(u"Reset"))->GetComponent<NGUI::UIButton>()->OnClick();
    EXPECT_EQ(Game::ServerSession::get_Instance()->GetLinkState(), 0) << "the session is emptied first";
    EXPECT_EQ(OptionStoreRecorder::told.back(), "restart");
}

TEST_F(OptionsPanelTest, TheAccountTabLaysTheLinkBlockOutByTheLinkState)
{
    // The override fixes the text around the placeholder, so the provider's name that fills {0}
    // can be looked for in the label.
    Game::Localization::SetOverride(CV_LIT(u"options_link_state"), CV_LIT(u"Linked with {0}"));
    OptionsPanel* panel = MakePanel();
    // The indices follow the order in which the prefab adds the account tab's children: the link
    // block, then the link text.
    VexraEngine::Transform* links = panel->accountTab->GetChild(0);
    VexraEngine::Transform* text = panel->accountTab->GetChild(1);
    auto y = [](VexraEngine::Transform* t) { return t->get_localPosition().y; };
    auto shown = [](VexraEngine::Transform* t) { return t->get_gameObject()->get_activeSelf(); };
    struct Case
    {
        int32_t state;
        float blockY;
        bool first, second, third, textShown;
        const char* label;
    };
    // Child 1 keeps its visibility in state 1 (shown from the state before: 2).
    const Case cases[] = {
        {2, -50, false, true, false, true, "Partner"}, {1, 0, false, true, true, false, "Partner"},
        {3, -50, false, false, true, true, "Social Network"}, {4, -50, false, true, false, true, "GameService"},
    };
    // All rows run on one panel, so their order matters. State 1 hides the link text without
    // rewriting it, which is why its row still expects "Partner", left from state 2.
    for (const Case& c : cases)
    {
        Game::ServerSession::get_Instance()->SetLogin(c.state, CV_LIT(u"x"), false);
        // From the second row on, tab 2 is already the current one, so this also shows that
        // choosing the same tab again lays it out afresh from the session.
        panel->ShowTab(2);
        EXPECT_EQ(y(links), c.blockY) << c.state;
        EXPECT_EQ(shown(links->GetChild(0)), c.first) << c.state;
        EXPECT_EQ(shown(links->GetChild(1)), c.second) << c.state;
        EXPECT_EQ(shown(links->GetChild(2)), c.third) << c.state;
        EXPECT_EQ(shown(text), c.textShown) << c.state;
        EXPECT_NE(Utf8Of(text->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text()).find(c.label), std::string::npos) << c.state;
    }
    // Checked before going back to state 1, so that the -30 below can only come from that state's
    // layout.
    EXPECT_EQ(y(links->GetChild(1)), 0.0f) << "state 4 placed it";
    Game::ServerSession::get_Instance()->SetLogin(1, CV_LIT(u"x"), false);
    panel->ShowTab(2);
    // Child 0 is hidden in state 1 but is placed all the same, at the height of the visible child
    // 2.
    EXPECT_EQ(y(links->GetChild(0)), 50.0f);
    EXPECT_EQ(y(links->GetChild(1)), -30.0f);
    EXPECT_EQ(y(links->GetChild(2)), 50.0f);
    for (int32_t state : {0, 5})
    {
        Game::ServerSession::get_Instance()->SetLogin(state, CV_LIT(u"x"), false);
        // Both are switched on by hand, because state 1 has already hidden the text; without this
        // the check could pass with ShowTab doing nothing.
        links->get_gameObject()->SetActive(true);
        text->get_gameObject()->SetActive(true);
        panel->ShowTab(2);
        EXPECT_FALSE(shown(links)) << state;
        EXPECT_FALSE(shown(text)) << state;
    }
}

TEST_F(OptionsPanelTest, TheProfileCodeNamesItsSpriteOrTheDefaultOneAndShowsItInUpperCase)
{
    OptionsPanel* panel = MakePanel();
    // Follows the prefab's nesting by index: the second child of the profile tab, its box, then
    // the label, which has the sprite as its own child.
    VexraEngine::Transform* label = panel->profileTab->GetChild(1)->GetChild(0)->GetChild(0);
    NGUI::UISprite* sprite = label->GetChild(0)->GetComponent<NGUI::UISprite>();
    auto* atlas = MakeSceneChild(nullptr, "Atlas")->AddComponent<NGUI::UIAtlas>();
    auto* known = cv::New<NGUI::UISpriteData>();
    known->name = CV_LIT(u"ab");
    // The atlas knows the one name "ab", so "zz" has to fall back.
    atlas->spriteList->Add(known);
    sprite->set_atlas(atlas);
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    // The profile is created before the loop reaches through levelInfo to set the code.
    profile->CreateNew(CV_LIT(u""), 0, false);
    // The label shows the name of the sprite chosen, not the code itself: "ab" is found and reads
    // AB, while "zz" is not and reads NOIMAGE.
    for (const auto& [code, expected] : {std::pair{cv::Str(CV_LIT(u"ab")), "AB"}, std::pair{cv::Str(CV_LIT(u"zz")), "NOIMAGE"}})
    {
        profile->levelInfo->get_ProfileData()->TagText = code;
        panel->ShowTab(1);
        EXPECT_EQ(Utf8Of(label->GetComponent<NGUI::UILabel>()->get_text()), expected);
    }
    // Upper case is for the label alone; the sprite keeps the lower-case name from the last pass.
    EXPECT_EQ(Utf8Of(sprite->get_spriteName()), "noimage");
}
}  // namespace OptionsPanelTests
