/*
 * Runs the title up to the scene change: it sets up session and language, starts the sign-in after
 * a delay and waits for a tap. The delayed coroutine sets ready, without which the tap gate stays
 * shut. Server state changes arrive through a callback that stores the state and shows its text;
 * sign-in and language changes replay that stored state. Update steps the tap gate each frame, and
 * an accepted tap is remembered in proceedRequested until the connection allows the title to be
 * left.
 */
#include "Game/UI/Account/TitleScreen.h"

#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Device/DevicePluginBinding.h"
#include "Game/Device/PushMessageHandler.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Session/AccountInfo.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Session/ServerSessionData.h"
#include "Game/Server/Session/SocialGamingAccountProvider.h"
#include "Game/UI/Account/AccountProviderRegistry.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/SharedItemView.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"

namespace Game
{
namespace
{
bool IsTitlePart(const VexraEngine::Object* object) { return object != nullptr && !object->CvEqualsNull(); }

template <class T>
T* TitlePart(VexraEngine::Transform* transform)
{
    if (!IsTitlePart(transform))
        return nullptr;
    T* found = transform->GetComponent<T>();
    return IsTitlePart(found) ? found : nullptr;
}

VexraEngine::Transform* TitleChild(VexraEngine::Transform* parent, int32_t index)
{
    // A missing parent or an index past the last child gives null, so lookups can be chained
    // without a check at each level.
    return IsTitlePart(parent) && index < parent->get_childCount() ? parent->GetChild(index) : nullptr;
}

bool IsOption(int32_t row)
{
    const int32_t current = TitleScreenRules::RowOfOption(Localization::GetLanguage());
    return current == row;
}
}  // namespace

void TitleScreen::Awake()
{
    ServerSession::get_Instance();  // reads the stored record when it is made
    PushMessageHandler::get_Instance()->Subscribe();
    AccountProviderRegistry::MarkStarted();
    // The title's kind-2 sign-in is the platform's game service login, unless one is registered.
    if (!AccountProviderRegistry::HasKind2())
    {
        auto* platformLogin = cv::New<SocialGamingAccountProvider>();
        platformLogin->kind = AccountProviderRegistry::kRegisteredOnlyKind;
        AccountProviderRegistry::Register(platformLogin);
    }
}

void TitleScreen::Start()
{
    if (GameSceneManager* manager = GameSceneManager::GetExisting())
        manager->SetOverlay(cv::EmptyString(), 1.0f);
    ServerRequestManager::GetInstance()->SetStateChangedHandler(cv::Bind<&TitleScreen::OnServerStateChanged>(this));
    cv::Str country = DevicePluginBinding::GetCountryCode();
    // With no country from the device, "US" is passed, the one value that makes a first start
    // choose by system language instead of by country.
    regionCode = TitleScreenRules::SetUpLanguage(country.IsNull() ? cv::Str(CV_LIT(TitleScreenRules::kSystemLanguageCountry))
                                                                  : country,
                                                 VexraEngine::Application::get_systemLanguage());
    AccountInfo::get_Instance()->set_RegionCode(regionCode);
    RefreshLogo();
    StartCoroutine(PlayRoutine::Make(DelayedStart(this)));
}

cv::Coroutine TitleScreen::DelayedStart(TitleScreen* screen)
{
    screen->RefreshLanguageImages();
    co_yield cv::New<VexraEngine::WaitForSeconds>(kStartDelay);
    // Set only after the delay: until then Update reads no key and the gate's timer does not
    // advance.
    screen->ready = true;
    screen->BeginSignIn();
}

void TitleScreen::RefreshLogo()
{
    // For region code KR the two children get the sprites "title_logo_KR" and "title_logo_sub_KR";
    // a missing child or sprite is skipped.
    const cv::Str prefixes[] = {CV_LIT(TitleScreenRules::kLogoPrefix1), CV_LIT(TitleScreenRules::kLogoPrefix2)};
    for (int32_t i = 0; i < 2; ++i)
        if (NGUI::UISprite* logo = TitlePart<NGUI::UISprite>(TitleChild(logoRoot, i)))
            logo->set_spriteName(cv::Concat({prefixes[i], regionCode}));
}

void TitleScreen::RefreshLanguageImages()
{
    NGUI::UITexture* main = TitlePart<NGUI::UITexture>(languageImage);
    NGUI::UITexture* second = TitlePart<NGUI::UITexture>(TitleChild(languageImage, 0));
    // Row 0 is "ko" and row 5 is "ja" in TitleScreenRules::kRows, so reordering that table changes
    // which languages get their own images. Row 5 has its own second texture but shares the main
    // one with the languages after row 0.
    const bool first = IsOption(0), sixth = IsOption(5);
    if (main != nullptr)
        main->set_mainTexture(first ? imageFirstMain : imageOtherMain);
    if (first || sixth)
    {
        if (second != nullptr)
            second->set_mainTexture(first ? imageFirstSecond : imageSixthSecond);
        if (IsTitlePart(languageImage))
            GameSceneManager::ActivateChildren(languageImage);
        if (first && !ExternalLinkButton::IsConfirmed())
            PopupManager::GetInstance()->ShowPopup64();
    }
    else if (IsTitlePart(languageImage))
        GameSceneManager::DeactivateChildren(languageImage);
}

void TitleScreen::OnServerStateChanged(int32_t state)
{
    // Stored before the early returns, so RefreshLanguage and SignIn can replay a state that had
    // no text when it arrived.
    serverState = state;
    const cv::Str key = TitleScreenRules::StateTextKey(state, ServerSession::get_Instance()->GetLoginType(), 0);
    if (key.IsNull())
        return;
    const cv::Str text = Localization::Get(key);
    if (cv::Str::IsNullOrEmpty(text) || !IsTitlePart(stateLabel))
        return;
    stateLabel->set_text(text);
    GameLog::Info(cv::Format(CV_LIT(u"Title: state {0}: {1}"), state, text));
}

// Without a user record the box is left as it is. The label is the first child of the box's first
// child, and its text is set before the box is activated.
void TitleScreen::ShowAccountCode()
{
    UserRecord* record = ServerSessionData::get_Instance()->get_UserRecord();
    if (record == nullptr)
        return;
    VexraEngine::Transform* holder = TitleChild(accountBox, 0);
    if (NGUI::UILabel* label = TitlePart<NGUI::UILabel>(TitleChild(holder, 0)))
        label->set_text(TitleScreenRules::AccountCodeText(record->code, record->codeKind));
    if (IsTitlePart(accountBox))
        accountBox->get_gameObject()->SetActive(true);
}

void TitleScreen::BeginSignIn()
{
    const int32_t linkState = ServerSession::get_Instance()->GetLoginType();
    if (linkState != 0)
        SignIn(linkState);
    else
        ShowSignInChoice();
}

void TitleScreen::SignIn(int32_t kind)
{
    if (kind == 1)
    {
        // The login is set before the session begins; the state text is then shown again because
        // state 1 has text here only once a login kind is set.
        ServerSession::get_Instance()->SetLogin(1, cv::EmptyString(), true);
        AccountInfo::BeginServerSession();
        OnServerStateChanged(serverState);
        return;
    }
    if (kind >= 2 && kind <= 4 && AccountProviderRegistry::SignIn(kind))
        OnServerStateChanged(serverState);
}

void TitleScreen::ShowSignInChoice()
{
    PopupManager* popups = PopupManager::GetInstance();
    if (PopupManager::IsPopupOpen(kSignInPopup))
        return;
    popups->ShowPopup45();
    // A root already held means an earlier showing went through the setup below, so reopening the
    // popup skips it.
    if (signInPopupRoot != nullptr)
        return;
    signInPopupRoot = popups->GetRoot(kSignInPopup);
    VexraEngine::Transform* buttons = TitleChild(signInPopupRoot, 0);
    if (!IsTitlePart(buttons))
        return;
    if (VexraEngine::Transform* first = TitleChild(buttons, 0))
        first->get_gameObject()->SetActive(false);
    if (VexraEngine::Transform* second = TitleChild(buttons, 1))
        second->get_gameObject()->SetActive(true);
    GameSceneManager::LayoutActiveChildren(buttons, false, 74, 0);
    for (int32_t i = 0; i < buttons->get_childCount(); ++i)
        if (NGUI::UIButton* button = TitlePart<NGUI::UIButton>(buttons->GetChild(i)))
            NGUI::EventDelegate::Add(button->onClick, cv::Bind<&TitleScreen::OnSignInChoice>(this));
}

void TitleScreen::OnSignInChoice()
{
    // UIButton::current is the clicked button only while its click callback runs, so the kind is
    // read from it before anything else.
    SignIn(IntTag::ValueOn(NGUI::UIButton::current, 0));
    PopupManager::GetInstance()->CloseAllPopups();
}

bool TitleScreen::TapHitsLayers()
{
    if (!IsTitlePart(tapCamera))
        return false;
    const Ray ray = tapCamera->ScreenPointToRay(VexraEngine::Input::get_mousePosition());
    return VexraEngine::Physics::Raycast(ray.GetOrigin(), ray.GetDirection(), TitleTapGate::kTapDistance,
                                         tapLayers.m_Mask);
}

void TitleScreen::Update()
{
    // Tried on each frame, not just on a tap, because a tap accepted earlier may still be waiting
    // for the connection.
    ProceedWhenConnected();
    TitleTapGate::Frame frame;
    frame.ready = ready;
    frame.openPopups = PopupManager::GetInstance()->GetOpenPopupCount();
    frame.deltaTime = VexraEngine::Time::get_deltaTime();
    // Input is read only when ready with no popup open, and the ray is cast only for a key press;
    // the gate is still stepped every frame because it adds up its own timer.
    frame.keyDown = ready && frame.openPopups == 0 && VexraEngine::Input::get_anyKeyDown();
    frame.rayHit = frame.keyDown && TapHitsLayers();
    frame.linkState = ServerSession::get_Instance()->GetLoginType();
    if (!tapGate.Step(frame))
        return;
    proceedRequested = true;
    ProceedWhenConnected();
}

void TitleScreen::ProceedWhenConnected()
{
    // An accepted tap lets the connection sequence go on, whenever it gets there: a login waiting
    // at state 3 proceeds to the game server's session (whose answer leaves the title for a new
    // player); once the connection is up (or none is required) the title is left here, unless a
    // scene change is under way already.
    if (!proceedRequested)
        return;
    ServerRequestManager* requests = ServerRequestManager::GetInstance();
    if (requests->GetState() == 3)
    {
        // The request stays pending here: this only lets the login continue, and a later frame
        // leaves the title once the state has moved on.
        requests->SetAutoConnect(true);
        return;
    }
    // With a connection required, state 4 keeps the request waiting and state 100 lets it through,
    // given that CanSend is true; without that requirement CanSend alone decides.
    if (!requests->CanSend() || (requests->connectionRequired && requests->GetState() != 100))
        return;
    // Cleared before leaving so that one tap asks for one scene change; it is also dropped when
    // there is no manager or a transition is already running.
    proceedRequested = false;
    GameSceneManager* manager = GameSceneManager::GetExisting();
    if (manager != nullptr && !manager->isTransitioning)
        manager->ProceedFromTitle();
}

// The region code is read first because RefreshLogo builds sprite names from it; the stored state
// is then replayed to show its text in the new language.
void TitleScreen::RefreshLanguage()
{
    // The region the options chose with the language.
    regionCode = AccountInfo::get_Instance()->get_RegionCode();
    RefreshLogo();
    RefreshLanguageImages();
    OnServerStateChanged(serverState);
}

void TitleScreen::OpenPopup998() { PopupManager::GetInstance()->ShowPopup998(); }
void TitleScreen::OpenPopup37() { PopupManager::GetInstance()->ShowPopup37(); }
void TitleScreen::OpenPopup44() { PopupManager::GetInstance()->ShowPopup44(); }
}  // namespace Game
