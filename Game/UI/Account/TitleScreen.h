#pragma once
// The title screen's behaviour over its rules (TitleScreenRules): the language and region chosen
// on the first start (device country, else system language) and restored later, the logos and
// title images of the language, the connection state's text on its label (the request manager's
// state handler), the sign-in 2 s after the start (the stored login kind, or the sign-in choice
// popup 45 whose buttons carry their kind in an IntTag), the user's code in the account box and
// the tap gate: an accepted tap (not on the tap layers within 30 units, a second apart, never
// before a sign-in or over a popup) lets the request manager's connection sequence go on (a login
// waiting at state 3 proceeds to the game server's session, whenever it gets there) and, once the
// connection is up or none is required, leaves the title through the scene manager
// (`ProceedFromTitle`; a new player's session answer leaves it on its own). Each state text shown
// is logged ("Title: state N: text"). Under the first language option popup 64 opens once (until
// its confirmation is stored). Main thread only.
//
// The device sign-in (kind 1) stores the login and starts the sequence
// (`AccountInfo::BeginServerSession`); kinds 2 to 4 sign in through the account-provider registry
// (kinds 3 and 4 have no provider yet: logged). The chosen region is the account information
// record's (AccountInfo), which the options' language list changes. Not built yet: the request
// manager's retry signal (a tap while the sequence is not at state 3 only waits for it), the last
// failed provider kind.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Account/TitleScreenRules.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/CameraClasses.h"

namespace Game
{
class TitleScreen final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kStartDelay = 2.0f;
    static constexpr int32_t kSignInPopup = 45;

    VexraEngine::Transform* logoRoot = nullptr;
    NGUI::UILabel* stateLabel = nullptr;
    int32_t serverState = 0;
    VexraEngine::Transform* accountBox = nullptr;
    VexraEngine::Transform* languageImage = nullptr;
    VexraEngine::Texture* imageFirstMain = nullptr;
    VexraEngine::Texture* imageOtherMain = nullptr;
    VexraEngine::Texture* imageSixthSecond = nullptr;
    VexraEngine::Texture* imageFirstSecond = nullptr;
    VexraEngine::Transform* signInPopupRoot = nullptr;
    bool ready = false;
    // An accepted tap waiting for the connection sequence (ProceedWhenConnected).
    bool proceedRequested = false;
    VexraEngine::LayerMask tapLayers{0};
    VexraEngine::Camera* tapCamera = nullptr;
    TitleTapGate tapGate;
    cv::Str regionCode;

    // The game's start: the stored session read, push messages subscribed (once a process), and
    // the account registry told that the title is up, so a kind-2 sign-in with a saved id goes on.
    void Awake();
    void Start();
    void Update();
    void OnServerStateChanged(int32_t state);
    void RefreshLogo();
    void RefreshLanguageImages();
    void ShowAccountCode();
    void BeginSignIn();
    void SignIn(int32_t kind);
    void ShowSignInChoice();
    void OnSignInChoice();
    // The accepted tap's signal to the request manager (see the .cpp).
    void ProceedWhenConnected();
    // The options screen's "RefreshLanguage" (to the interface root, which the title's object is):
    // the region of the current language, the logos, the images and the state text again.
    void RefreshLanguage();
    // The account list's "OnAccountChosen" (to the scene's message target): the account box again.
    void OnAccountChosen() { ShowAccountCode(); }
    void OpenPopup998();
    void OpenPopup37();
    void OpenPopup44();

    CV_CLASS(TitleScreen, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(logoRoot, stateLabel, accountBox, languageImage, imageFirstMain, imageOtherMain,
                           imageSixthSecond, imageFirstSecond, tapLayers, tapCamera),
             CV_NONSERIALIZED(serverState, signInPopupRoot, ready, proceedRequested, regionCode), CV_NATIVE(tapGate),
             CV_METHODS(Awake, Start, Update, OnServerStateChanged, RefreshLogo, RefreshLanguageImages, ShowAccountCode,
                        BeginSignIn, SignIn, ShowSignInChoice, OnSignInChoice, RefreshLanguage, OnAccountChosen,
                        OpenPopup998, OpenPopup37, OpenPopup44));

private:
    static cv::Coroutine DelayedStart(TitleScreen* screen);
    bool TapHitsLayers();
};
}  // namespace Game
