/*
 * Collects a name and one of two options, sends them to the server and acts on the answer by mode.
 * Awake finds the children and wires the clicks, then Start dresses the group of the current mode,
 * so the mode must be set before Start runs. A card click stores the choice that Submit sends with
 * the typed text. The reply handlers take the name from the reply, not from the input field. A
 * failed request runs Start again on the same panel, so Start has to cope with state left from an
 * earlier run.
 */
#include "Game/UI/Account/NameEntryPanel.h"

#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/Widgets/ScreenParts.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Flow/FlowNames.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Session/GameSessionController.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Messages/WireKeys.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Account/NameEntryRules.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIWidget.h"

namespace Game
{
namespace
{
// The game's shader property of a table entry (the property ids follow the table's first four
// animator hashes).
int32_t CardProperty(int32_t entry) { return HashedNames::Get(HashedNames::kMainTex + entry); }

// A transform that is not live is skipped, so callers can pass optional children without checking
// them.
void ShowObject(VexraEngine::Transform* transform, bool shown)
{
    if (ScreenParts::IsLive(transform))
        transform->get_gameObject()->SetActive(shown);
}

// Gives null as soon as one link (transform, renderer, material) is not live, so one null test at
// the caller covers a card without a renderer.
VexraEngine::Material* MaterialOf(VexraEngine::Transform* transform)
{
    if (!ScreenParts::IsLive(transform))
        return nullptr;
    VexraEngine::Renderer* renderer = transform->GetComponent<VexraEngine::Renderer>();
    if (!ScreenParts::IsLive(renderer))
        return nullptr;
    VexraEngine::Material* material = renderer->get_material();
    return ScreenParts::IsLive(material) ? material : nullptr;
}

VexraEngine::Transform* CoverOf(VexraEngine::Transform* card)
{
    return ScreenParts::IsLive(card) && card->get_childCount() > 0 ? card->GetChild(0) : nullptr;
}

// Finds the card by name: index 0 gives CardA, every other index CardB. Clicks go through
// ClickedCardOf instead, which uses the child order.
VexraEngine::Transform* CardOf(VexraEngine::Transform* group, int32_t index)
{
    if (!ScreenParts::IsLive(group))
        return nullptr;
    if (index == 0)
        return group->Find(CV_LIT(u"CardA"));
    return group->Find(CV_LIT(u"CardB"));
}

// An index outside the group's children gives null rather than reaching GetChild.
VexraEngine::Transform* ClickedCardOf(VexraEngine::Transform* group, int32_t index)
{
    return ScreenParts::IsLive(group) && index >= 0 && index < group->get_childCount() ? group->GetChild(index) : nullptr;
}

NGUI::UIWidget* WidgetOf(VexraEngine::Transform* transform)
{
    if (!ScreenParts::IsLive(transform))
        return nullptr;
    NGUI::UIWidget* widget = transform->GetComponent<NGUI::UIWidget>();
    return ScreenParts::IsLive(widget) ? widget : nullptr;
}

// The reply's name and option number; false without a payload.
bool ReadReply(RequestCallbacks* reply, cv::Str& name, int32_t& option)
{
    auto* bag = reply != nullptr ? cv::As<ResponseBag>(reply->Result()) : nullptr;
    // A reply without the name key counts as having no payload, and name and option stay
    // untouched. A missing number alone is accepted and read as 0.
    if (bag == nullptr || !bag->Contains(CV_LIT(WireKeys::nameText)))
        return false;
    name = bag->GetString(CV_LIT(WireKeys::nameText));
    option = bag->GetIntOrDefault(CV_LIT(WireKeys::nameNumber), 0);
    return true;
}
}  // namespace

// One slot for each card's running cover effect, indexed by card number 0 or 1.
NameEntryPanel::NameEntryPanel() : effects(cv::Array<PlayRoutine*>::New(2)) {}

void NameEntryPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    // The argument's class is compared with bool before unboxing, because the cast below relies on
    // it. Another call name, no argument, or an argument of another type leaves the mode as it
    // was.
    if (call == cv::Str(CV_LIT(u"NameEntryPanel.SetSecondMode")) && args != nullptr && args->Length() > 0 &&
        (*args)[0] != nullptr && (*args)[0]->GetClass() == cv::TypeOf<bool>())
        SetSecondMode(*static_cast<bool*>(cv::Unbox((*args)[0])));
}

void NameEntryPanel::Awake()
{
    VexraEngine::Transform* panel = get_transform();
    VexraEngine::Transform** slots[] = {&firstGroup, &secondGroup, &submitButton, &titleLabel};
    // The slots follow the child order, and a child that does not exist leaves its slot null: with
    // three children, titleLabel is null and the other three are set.
    for (int32_t i = 0; i < 4; ++i)
        *slots[i] = i < panel->get_childCount() ? panel->GetChild(i) : nullptr;
    VexraEngine::Transform* extra = panel->Find(CV_LIT(u"Extra"));
    extraElement = ScreenParts::IsLive(extra) ? extra->Find(CV_LIT(u"Button")) : nullptr;
    // A prefab that does not name its input gives it as the child "Name".
    if (!ScreenParts::IsLive(nameInput))
        if (VexraEngine::Transform* name = panel->Find(CV_LIT(u"Name")))
            nameInput = name->GetComponent<NGUI::UIInput>();
    // The cards' and the submit button's clicks: each card's button calls its group's handler.
    for (const bool second : {false, true})
    {
        VexraEngine::Transform* group = second ? secondGroup : firstGroup;
        // Every child with a live button is wired, whatever its name; ChooseCard later tells the
        // cards apart by the button's tag.
        for (int32_t i = 0; ScreenParts::IsLive(group) && i < group->get_childCount(); ++i)
            if (NGUI::UIButton* button = group->GetChild(i)->GetComponent<NGUI::UIButton>(); ScreenParts::IsLive(button))
                NGUI::EventDelegate::Add(button->onClick, second ? cv::Bind<&NameEntryPanel::OnSecondModeOptionClicked>(this)
                                                                 : cv::Bind<&NameEntryPanel::OnFirstModeOptionClicked>(this));
    }
    if (ScreenParts::IsLive(submitButton))
        if (NGUI::UIButton* button = submitButton->GetComponent<NGUI::UIButton>(); ScreenParts::IsLive(button))
            NGUI::EventDelegate::Add(button->onClick, cv::Bind<&NameEntryPanel::OnSubmitClicked>(this));
}

// Puts a on card 0 and b on card 1. Face and cover share the texture, with the cover tinted gray.
// A card that lacks a face or cover material just skips that half.
void NameEntryPanel::BuildCards(VexraEngine::Transform* group, VexraEngine::Texture* a, VexraEngine::Texture* b)
{
    VexraEngine::Texture* textures[] = {a, b};
    for (int32_t i = 0; i < 2; ++i)
    {
        VexraEngine::Transform* card = CardOf(group, i);
        if (VexraEngine::Material* face = MaterialOf(card))
        {
            face->set_mainTexture(textures[i]);
            face->SetFloat(CardProperty(10), 0.0f);
            face->SetFloat(CardProperty(11), 1.0f);
        }
        if (VexraEngine::Material* cover = MaterialOf(CoverOf(card)))
        {
            cover->set_mainTexture(textures[i]);
            cover->set_color(VexraEngine::Color::get_gray());
            cover->SetFloat(CardProperty(10), 1.0f);
        }
    }
}

void NameEntryPanel::Start()
{
    UserProfile* profile = UserProfile::get_Instance();
    if (secondMode)
    {
        ShowObject(extraElement, ServerRequestManager::GetInstance()->IsUnrestricted());
        ShowObject(firstGroup, false);
        ShowObject(secondGroup, true);
        if (NGUI::UILabel* title = cv::As<NGUI::UILabel>(WidgetOf(titleLabel)))
            title->set_text(Localization::Get(CV_LIT(u"name_entry_title_second")));
        // Start runs again after a failed request. The earlier fade is disposed first, since two
        // fades running together would both raise the same widget's alpha.
        if (submitFade != nullptr)
            submitFade->Dispose();
        submitFade = PlayRoutine::Make(SubmitFadeSteps(this));
        StartCoroutine(submitFade);
        auto* a = VexraEngine::Resources::Load<VexraEngine::Texture>(UserProfile::GetOptionImageName(0));
        auto* b = VexraEngine::Resources::Load<VexraEngine::Texture>(UserProfile::GetOptionImageName(1));
        BuildCards(secondGroup, a, b);
        return;
    }
    SecurePrefs::SetInt(CV_LIT(u"name_entry_first_mode_shown"), 1);
    ShowObject(extraElement, false);
    ShowObject(firstGroup, true);
    ShowObject(secondGroup, false);
    BuildCards(firstGroup, VexraEngine::Resources::Load<VexraEngine::Texture>(CV_LIT(u"UI/NameEntry/first_card_a")),
               VexraEngine::Resources::Load<VexraEngine::Texture>(CV_LIT(u"UI/NameEntry/first_card_b")));
    if (ScreenParts::IsLive(nameInput))
        nameInput->set_value(profile->GetProfileText());
    if (NGUI::UILabel* title = cv::As<NGUI::UILabel>(WidgetOf(titleLabel)))
        title->set_text(Localization::Get(CV_LIT(u"name_entry_title_first")));
    for (int32_t i = 0; i < 2; ++i)
        if (VexraEngine::Material* cover = MaterialOf(CoverOf(CardOf(firstGroup, i))))
            cover->SetColor(CardProperty(5), VexraEngine::Color::get_white());
    // The button stays hidden until ChooseCard shows it. Alpha is set to full because this mode
    // runs no fade. After a failed request the player therefore has to pick a card again before
    // submitting.
    ShowObject(submitButton, false);
    if (NGUI::UIWidget* widget = WidgetOf(submitButton))
        widget->set_alpha(1.0f);
}

// Waits one second, shows the button, then adds each frame's delta time to the alpha, so the fade
// itself lasts about a second: at 0.25 s a frame, four steps. A button without a widget is shown
// at once with no fade.
cv::Coroutine NameEntryPanel::SubmitFadeSteps(NameEntryPanel* panel)
{
    co_yield cv::New<VexraEngine::WaitForSeconds>(1.0f);
    NGUI::UIWidget* widget = WidgetOf(panel->submitButton);
    ShowObject(panel->submitButton, true);
    if (widget == nullptr)
        co_return;
    widget->set_alpha(0.0f);
    while (ScreenParts::IsLive(widget) && widget->get_alpha() < 1.0f)
    {
        co_yield nullptr;
        // The widget is tested again after the yield, because it can be destroyed between two
        // frames.
        if (ScreenParts::IsLive(widget))
            widget->set_alpha(widget->get_alpha() + VexraEngine::Time::get_deltaTime());
    }
}

// Lowers the cover's amount from 1 to 0 over about one second. It ends early when the material is
// no longer live after a yield.
cv::Coroutine NameEntryPanel::CoverEffect(VexraEngine::Material* cover)
{
    const int32_t amount = CardProperty(11);
    cover->SetFloat(CardProperty(12), 0.05f);
    float value = 1.0f;
    cover->SetFloat(amount, value);
    while (value > 0.0f)
    {
        co_yield nullptr;
        if (!ScreenParts::IsLive(cover))
            co_return;
        value -= VexraEngine::Time::get_deltaTime();
        // The last step is clamped so that the shader gets exactly 0: 0.01 left and a frame of
        // 0.033 would otherwise give -0.023.
        if (value < 0.0f)
            value = 0.0f;
        cover->SetFloat(amount, value);
    }
}

// Makes the clicked card the choice, restarts its cover effect and puts the other card's cover
// back to its full amount.
void NameEntryPanel::ChooseCard(bool secondGroupClicked)
{
    if (!NameEntryRules::IsOwnGroup(secondMode, secondGroupClicked))
        return;
    // Only a tag value of 1 picks card 1; every other value picks card 0, which keeps the index
    // inside the two effect slots. The other card is then (0 + 1) % 2 = 1 or (1 + 1) % 2 = 0.
    const int32_t card = IntTag::ValueOn(NGUI::UIButton::current, 0) == 1 ? 1 : 0;
    const int32_t other = (card + 1) % 2;
    choice = card;
    // Both effects are stopped, not just the clicked card's. If card 1 is clicked 0.4 s after card
    // 0, card 0's effect stands near 0.6; left running, it would overwrite the reset to 1 below.
    for (const int32_t index : {card, other})
        if (PlayRoutine* running = (*effects)[index])
        {
            running->Dispose();
            (*effects)[index] = nullptr;
        }
    VexraEngine::Transform* group = secondMode ? secondGroup : firstGroup;
    if (VexraEngine::Material* cover = MaterialOf(CoverOf(ClickedCardOf(group, card))))
    {
        PlayRoutine* effect = PlayRoutine::Make(CoverEffect(cover));
        (*effects)[card] = effect;
        StartCoroutine(effect);
    }
    if (VexraEngine::Material* otherCover = MaterialOf(CoverOf(ClickedCardOf(group, other))))
        otherCover->SetFloat(CardProperty(11), 1.0f);
    // In the second mode SubmitFadeSteps shows the button, independent of any card choice.
    if (!secondMode)
        ShowObject(submitButton, true);
}

// Common path of all the name requests; they differ in option, number and reply handler but share
// OnRequestFailed. Note that the flag is inverted for BuildRequest. True means the request was
// handed to the gate, not that the server accepted it.
bool NameEntryPanel::Send(cv::Str name, int32_t option, bool firstModeNumber, ResultHandler* handler)
{
    ParamBag* params = NameEntryRules::BuildRequest(name, option, !firstModeNumber);
    if (params == nullptr)
        return false;
    ServerCallGate::Send(NameEntryRules::kRequestCode, params, true, handler, nullptr,
                         cv::Bind<&NameEntryPanel::OnRequestFailed>(this), nullptr);
    return true;
}

bool NameEntryPanel::Submit()
{
    const cv::Str name = ScreenParts::IsLive(nameInput) ? nameInput->get_value() : cv::Str();
    // The cleaned name serves only this emptiness test; Send gets the text as typed.
    if (cv::Str::IsNullOrEmpty(NameEntryRules::CleanName(name)))
        return false;
    if (!ServerRequestManager::GetInstance()->CanSend())
        return false;
    if (secondMode)
    {
        // Stored before the request goes out, so the preference keeps the new choice even when the
        // request fails.
        VexraEngine::PlayerPrefs::SetInt(CV_LIT(u"name_entry_option"), choice);
        return Send(name, choice, false, cv::Bind<&NameEntryPanel::OnNameChanged>(this));
    }
    return Send(name, choice, true, cv::Bind<&NameEntryPanel::OnRegistered>(this));
}

bool NameEntryPanel::SubmitDefault()
{
    // Cleared before any check, so the opener's callback is gone even when this returns false. The
    // closing reply then has no handler to call.
    resultCallback = nullptr;
    const cv::Str name = ScreenParts::IsLive(nameInput) ? nameInput->get_value() : cv::Str();
    if (cv::Str::IsNullOrEmpty(NameEntryRules::CleanName(name)) || !ServerRequestManager::GetInstance()->CanSend())
        return false;
    // Starts a chain of two requests: option 0 goes out here whatever card was chosen,
    // OnCheckedReply sends option 1, and OnNameChangedQuiet closes the popup.
    return Send(name, 0, false, cv::Bind<&NameEntryPanel::OnCheckedReply>(this));
}

void NameEntryPanel::OnCheckedReply(int32_t, RequestCallbacks* reply)
{
    cv::Str name;
    int32_t option = 0;
    if (!ReadReply(reply, name, option))
        return;
    // The second request uses the name from the reply and a fixed option 1; the reply's own option
    // is not used. The preference below gets the panel's choice instead.
    Send(name, 1, true, cv::Bind<&NameEntryPanel::OnNameChangedQuiet>(this));
    VexraEngine::PlayerPrefs::SetInt(CV_LIT(u"name_entry_option"), choice);
}

void NameEntryPanel::OnRegistered(int32_t, RequestCallbacks* reply)
{
    cv::Str name;
    int32_t option = 0;
    // Without a payload nothing below runs: no profile is made and the scene does not change.
    if (!ReadReply(reply, name, option))
        return;
    // The registration's answer names the new player (its first value): the session takes the
    // player's id, so the player's requests and screens see a ready session (the login check that
    // the login's own answer sends on is not the registration's).
    if (auto* bag = cv::As<ResponseBag>(reply->Result()); bag != nullptr && bag->Contains(CV_LIT(WireKeys::stampValue)))
        ServerSession::get_Instance()->SetPlayerId(bag->GetLong(CV_LIT(WireKeys::stampValue)));
    UserProfile* profile = UserProfile::get_Instance();
    profile->CreateNew(name, option, false);
    profile->registeredFlag = 1;
    if (profile->levelInfo != nullptr && profile->levelInfo->record != nullptr)
    {
        profile->levelInfo->record->set_Count(3);
        profile->Save();
    }
    // The step after the last one of the second episode (the first game's steps start there).
    int32_t lastId = 0;
    // Keeps the id of the last matching row in table order, not the highest id. Rows 11, 12 and 15
    // of episode 2 give 15, so 16 is stored; with no such row, 1 is stored.
    for (ScenarioStepRecord* row : *MasterDataRegistry::get_Instance()->get_ScenarioStepTable()->GetAll())
        if (row != nullptr && row->episode == 2)
            lastId = row->id;
    UserProfile::SetStoredIndex(lastId + 1);
    // The server holds the new player's starting roster, party and stores: they are asked for now,
    // and the scene change's enter waits until the answers are in.
    GameSessionController::RequestStartupData();
    GameSceneManager::GetInstance()->ChangeScene(CV_LIT(FlowNames::kScene2), false, nullptr);
}

bool NameEntryPanel::CloseWithResult(RequestCallbacks* reply, bool renameWithoutCallback)
{
    cv::Str name;
    int32_t option = 0;
    if (!ReadReply(reply, name, option))
        return false;
    // With a callback set, the profile is left to the opener: NameEntryCommand::OnNameConfirmed
    // calls CreateNew itself, and renaming here as well would do it twice.
    if (resultCallback != nullptr)
        resultCallback->Invoke(name, option);
    else if (renameWithoutCallback)
        UserProfile::get_Instance()->CreateNew(name, option, true);
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
    return true;
}

void NameEntryPanel::OnNameChanged(int32_t, RequestCallbacks* reply)
{
    // Popup 18 follows only when the reply had a payload and popup 10 was closed; otherwise popup
    // 10 stays open.
    if (CloseWithResult(reply, true))
        PopupManager::GetInstance()->ShowPopup18(nullptr, nullptr, nullptr);
}

// Passing false leaves the profile alone, and SubmitDefault has already cleared the callback, so
// this only closes the popup.
void NameEntryPanel::OnNameChangedQuiet(int32_t, RequestCallbacks* reply) { CloseWithResult(reply, false); }

void NameEntryPanel::OnRequestFailed(ServerRequest* request)
{
    // A null request counts as code 0. A code with no error key shows no message, but the panel is
    // rebuilt all the same.
    const int32_t code = request != nullptr ? request->resultCode : 0;
    const cv::Str key = NameEntryRules::ErrorKey(code);
    if (!key.IsNull())
        MessageBoxManager::ShowMessageKey(key);
    // The object is activated before Start, which in the second mode starts the fade coroutine on
    // this panel.
    get_gameObject()->SetActive(true);
    if (ScreenParts::IsLive(nameInput))
        nameInput->set_value(cv::EmptyString());
    Start();
}
}  // namespace Game
