#pragma once
// Popup 10's behaviour: the player types a name into the kit's text input and picks one of two
// option cards, then submits; the panel sends the name request (NameEntryRules, code 1101) through
// the request gate with the waiting indicator.
//
// Children: 0 the first mode's two cards, 1 the second mode's, 2 the submit button (its widget's
// alpha is faded), 3 the title label; the input (unless set) the child "Name"; "Extra/Button" the extra element (second mode only, while
// the extra menu is allowed). A card is the group's child "CardA" or "CardB" (clicks: children 0
// and 1, each button tagged with its index by an IntTag), with a renderer for its face and, on
// its child 0, one for its cover.
//
// The first mode (the new player: the title and the hub open it so) stores the first-mode marker,
// fills the input with the profile's text and shows submit after the first card choice; its
// answer makes the profile, stores the step after the last row of the second episode and changes
// to the home scene. The second mode (a rename) fades submit in one second after it starts; its
// answer goes to the opener's callback (or renames the profile), closes popup 10 and opens 18.
// SubmitDefault sends option 0 in the second mode's number; its answer is checked and sent again
// in the first mode, whose answer closes popup 10 quietly. An error answer shows the message of
// codes 20001 to 20004 and builds the panel again with an empty name.
//
// Main thread only; answers arrive in the request layer's dispatch of the frame update.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/NGUI/UIInput.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
class NameEntryPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 10;
    static constexpr const char16_t* kSecondModeCall = u"NameEntryPanel.SetSecondMode";
    // The preference of the chosen card (others read it with default 1) and the device's
    // first-mode marker.
    static constexpr const char16_t* kOptionKey = u"name_entry_option";
    static constexpr const char16_t* kFirstModeShownKey = u"name_entry_first_mode_shown";
    using ResultCallback = cv::Delegate<void(cv::Str name, int32_t number)>;

    bool secondMode = false;
    VexraEngine::Transform* firstGroup = nullptr;
    VexraEngine::Transform* secondGroup = nullptr;
    VexraEngine::Transform* submitButton = nullptr;
    VexraEngine::Transform* titleLabel = nullptr;
    VexraEngine::Transform* extraElement = nullptr;
    ResultCallback* resultCallback = nullptr;
    cv::Array<PlayRoutine*>* effects = nullptr;
    NGUI::UIInput* nameInput = nullptr;
    int32_t choice = 0;
    PlayRoutine* submitFade = nullptr;

    NameEntryPanel();
    void SetSecondMode(bool value) { secondMode = value; }
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Awake();
    void Start();
    void OnFirstModeOptionClicked() { ChooseCard(false); }
    void OnSecondModeOptionClicked() { ChooseCard(true); }
    // False when nothing was sent (an empty name, or the request manager cannot send).
    bool Submit();
    bool SubmitDefault();
    // The submit button's click.
    void OnSubmitClicked() { Submit(); }
    void OnCheckedReply(int32_t code, RequestCallbacks* reply);
    void OnRegistered(int32_t code, RequestCallbacks* reply);
    void OnNameChanged(int32_t code, RequestCallbacks* reply);
    void OnNameChangedQuiet(int32_t code, RequestCallbacks* reply);
    void OnRequestFailed(ServerRequest* request);

    CV_CLASS(NameEntryPanel, PopupScreenComponent, CV_SERIALIZED(nameInput),
             CV_NONSERIALIZED(secondMode, firstGroup, secondGroup, submitButton, titleLabel, extraElement,
                              resultCallback, effects, choice, submitFade),
             CV_METHODS(SetSecondMode, Awake, Start, OnFirstModeOptionClicked, OnSecondModeOptionClicked, Submit,
                        SubmitDefault, OnSubmitClicked));

private:
    void ChooseCard(bool secondGroupClicked);
    void BuildCards(VexraEngine::Transform* group, VexraEngine::Texture* a, VexraEngine::Texture* b);
    bool Send(cv::Str name, int32_t option, bool firstModeNumber, ResultHandler* handler);
    // The answer to the opener's callback (else, when asked, a deferred profile of that name) and
    // popup 10 closed; false for an answer without a payload.
    bool CloseWithResult(RequestCallbacks* reply, bool renameWithoutCallback);
    static cv::Coroutine CoverEffect(VexraEngine::Material* cover);
    static cv::Coroutine SubmitFadeSteps(NameEntryPanel* panel);
};
}  // namespace Game
