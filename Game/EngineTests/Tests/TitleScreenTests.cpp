// The title screen on scene objects: the connection state's text on its label (no text keeps
// what it shows), the stored login kind signing in at the delayed start, the account box with the
// user's code, the first start's logos by the device's region, and the game's start at its awake.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Server/Session/AccountProviderBase.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Session/ServerSessionData.h"
#include "Game/Server/Session/SocialGamingAccountProvider.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/UI/Account/AccountProviderRegistry.h"
#include "Game/UI/Account/TitleScreen.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/UIKit/UserDefaults.h"

namespace TitleScreenTests
{
using Game::TitleScreen;

// Builds a title screen with its label, logos and account box, on user defaults in a folder of its
// own and with fixed texts for two connection states and the account code.
class TitleScreenTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        // Must be a writable array: mkdtemp puts the final name in place of the X characters.
        char pattern[] = "/tmp/title-screen-XXXXXX";
        m_Folder = mkdtemp(pattern);
        uikit::UserDefaults::ConfigureStandard(m_Folder, "com.example.game", 0, nullptr, nullptr);
        Game::Localization::SetOverride(CV_LIT(u"title_state_1"), CV_LIT(u"Signed in"));
        Game::Localization::SetOverride(CV_LIT(u"title_state_3"), CV_LIT(u"Loading data"));
        Game::Localization::SetOverride(CV_LIT(u"title_account_code"), CV_LIT(u"User {0}"));
    }
    void TearDown() override
    {
        Game::Localization::ClearOverrides();
        // The logo test changes the language, and the tests set a login and a user record on
        // singletons. Both are put back here, or the next test would start signed in or in French.
        Game::Localization::SetLanguage(Game::Localization::DefaultLanguage());
        Game::ResetSingletonsForTests();
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        // Deleted after the defaults have been pointed elsewhere, so they no longer refer to this
        // folder.
        std::filesystem::remove_all(m_Folder);
        FieldSceneTest::TearDown();
    }
    // Returns a screen whose awake has already run with its fields filled in. The tests on the
    // kind-2 provider rely on that effect and ignore the returned pointer.
    TitleScreen* MakeScreen()
    {
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "Title");
        // The object stays inactive while it is built, because adding a component to an active
        // object runs its awake at once, before the label, logo and box fields are set. Activating
        // it at the end runs the awake with everything in place.
        root->SetActive(false);
        auto* screen = root->AddComponent<TitleScreen>();
        screen->stateLabel = MakeSceneChild(root->get_transform(), "State")->AddComponent<NGUI::UILabel>();
        screen->logoRoot = MakeSceneChild(root->get_transform(), "Logos")->get_transform();
        // The order matters: the logo test reads the main logo as child 0 and the sub logo as
        // child 1.
        MakeSceneChild(screen->logoRoot, "Logo")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(screen->logoRoot, "SubLogo")->AddComponent<NGUI::UISprite>();
        screen->accountBox = MakeSceneChild(root->get_transform(), "AccountBox")->get_transform();
        // The label sits two levels down, under Frame. The account box test fetches it by the same
        // path, GetChild(0) twice.
        MakeSceneChild(MakeSceneChild(screen->accountBox, "Frame")->get_transform(), "Code")->AddComponent<NGUI::UILabel>();
        // Starts switched off, so a test can see ShowAccountCode switch it on.
        screen->accountBox->get_gameObject()->SetActive(false);
        root->SetActive(true);
        return screen;
    }
    std::string m_Folder;
};

TEST_F(TitleScreenTest, TheStateLabelFollowsTheStatesThatHaveATextAndKeepsItOtherwise)
{
    TitleScreen* screen = MakeScreen();
    // A text that no state produces, so an untouched label can be recognised.
    screen->stateLabel->set_text(cv::Str("Starting"));
    screen->OnServerStateChanged(1);
    EXPECT_EQ(Utf8Of(screen->stateLabel->get_text()), "Starting") << "state 1 before any sign-in has no text";
    screen->OnServerStateChanged(3);
    EXPECT_EQ(Utf8Of(screen->stateLabel->get_text()), "Loading data");
    screen->OnServerStateChanged(7);
    EXPECT_EQ(Utf8Of(screen->stateLabel->get_text()), "Loading data");
    // A state without a text leaves the label alone but is still recorded.
    EXPECT_EQ(screen->serverState, 7);

    // A stored login kind signs in without the choice popup; state 1 then has its text.
    Game::ServerSession::get_Instance()->SetLogin(1, cv::EmptyString(), false);
    screen->BeginSignIn();
    // The same state that left the label unchanged at the start of this test now sets it, because
    // the sign-in has begun in between.
    screen->OnServerStateChanged(1);
    EXPECT_EQ(Utf8Of(screen->stateLabel->get_text()), "Signed in");
    EXPECT_EQ(Game::ServerSession::get_Instance()->GetLoginType(), 1);
}

TEST_F(TitleScreenTest, TheAccountBoxShowsTheWholeGuestCodeOrTheRestOfAnyOther)
{
    TitleScreen* screen = MakeScreen();
    screen->ShowAccountCode();
    EXPECT_FALSE(screen->accountBox->get_gameObject()->get_activeSelf()) << "no user record: nothing";
    // The record has a code but no kind yet, so the box takes the branch that leaves out the first
    // character.
    auto* record = cv::New<Game::UserRecord>();
    record->code = cv::Str("A12345");
    Game::ServerSessionData::get_Instance()->SelectUser(record);
    screen->ShowAccountCode();
    NGUI::UILabel* label = screen->accountBox->GetChild(0)->GetChild(0)->GetComponent<NGUI::UILabel>();
    EXPECT_EQ(Utf8Of(label->get_text()), "User 12345");
    EXPECT_TRUE(screen->accountBox->get_gameObject()->get_activeSelf());
    // The record is changed in place after it was selected. The new text shows that
    // ShowAccountCode reads the selected record again on each call instead of keeping the first
    // text.
    record->codeKind = cv::Str("guest");
    screen->ShowAccountCode();
    EXPECT_EQ(Utf8Of(label->get_text()), "ID: A12345");
}

TEST_F(TitleScreenTest, TheLogosTakeTheRegionTheLanguageSetupChose)
{
    TitleScreen* screen = MakeScreen();
    // The region is handed to the screen here and RefreshLogo builds the sprite names from it: FR
    // gives title_logo_FR and title_logo_sub_FR. The language follows from the same setup call.
    screen->regionCode = Game::TitleScreenRules::SetUpLanguage(CV_LIT(u"FR"), 10);
    screen->RefreshLogo();
    EXPECT_EQ(Utf8Of(screen->logoRoot->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()), "title_logo_FR");
    EXPECT_EQ(Utf8Of(screen->logoRoot->GetChild(1)->GetComponent<NGUI::UISprite>()->get_spriteName()), "title_logo_sub_FR");
    EXPECT_EQ(Utf8Of(Game::Localization::GetLanguage()), "fr");
}

// A kind-2 provider the platform signed in before the game started (it never finishes a sign-in
// itself: a saved id is used at once).
class SignedInPartner final : public Game::AccountProviderBase
{
public:
    int32_t GetKind() override { return 2; }
    // Does nothing, so a login that appears in the test can come only from the saved id.
    void SignIn() override {}
    void SignOut() override { signedIn = false; }
    CV_CLASS(SignedInPartner, Game::AccountProviderBase);
};

TEST_F(TitleScreenTest, ItsAwakeLetsAKind2SignInWithASavedIdGoOn)
{
    using Game::AccountProviderRegistry;
    // An address on this machine, so going on with the sign-in does not contact a real server.
    Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
    // The kind and the id are saved together: they stand for an account linked in an earlier run,
    // and SignIn(2) needs both to go on without asking the provider.
    VexraEngine::PlayerPrefs::SetInt(cv::Str(AccountProviderRegistry::kLinkedKindPref), 2);
    VexraEngine::PlayerPrefs::SetString(cv::Str(AccountProviderRegistry::kLinkedIdPref), CV_LIT(u"partner-9"));
    auto* partner = cv::New<SignedInPartner>();
    // The strong handle keeps the provider from being garbage collected, so the pointer compared
    // at the end stays valid.
    cv::NewStrongHandle(partner);
    AccountProviderRegistry::Register(partner);
    // Login type and id in one text. "0 " therefore means no type and an empty id.
    auto login = [] {
        auto* session = Game::ServerSession::get_Instance();
        return std::to_string(session->GetLoginType()) + " " + Utf8Of(session->GetLoginId());
    };
    // SignIn reports true both before and after the title exists, so its return value cannot show
    // whether the saved id was used. The session's login does: it changes only with the second
    // call.
    ASSERT_TRUE(AccountProviderRegistry::SignIn(2));
    EXPECT_EQ(login(), "0 ") << "before the title is up the saved id waits";
    MakeScreen();
    ASSERT_TRUE(AccountProviderRegistry::SignIn(2));
    EXPECT_EQ(login(), "2 partner-9");
    EXPECT_EQ(AccountProviderRegistry::Find(2), partner) << "the title keeps a kind-2 provider registered before";
}

// Without one, the title registers the platform's game service login as kind 2, so the title's
// kind-2 sign-in has a provider.
TEST_F(TitleScreenTest, ItsAwakeRegistersThePlatformLoginAsKind2WhenNoneIsRegistered)
{
    using Game::AccountProviderRegistry;
    // A provider left over from another test would make the checks below pass without the title
    // registering anything.
    ASSERT_FALSE(AccountProviderRegistry::HasKind2());
    MakeScreen();
    // cv::As gives null for an object of another class, so the assert below also checks the
    // provider's type.
    auto* provider = cv::As<Game::SocialGamingAccountProvider>(AccountProviderRegistry::Find(2));
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->GetKind(), 2);
    // The first screen still exists. Its awake has filled kind 2, and the same pointer must be
    // found after the second awake.
    MakeScreen();
    EXPECT_EQ(AccountProviderRegistry::Find(2), provider) << "a second title registers no second one";
}
}  // namespace TitleScreenTests
