/*
 * Records and logs the message boxes asked for, and draws them from a pool that holds one box for
 * each kind. Show, ShowMessageKey and ShowMessageText build a dialog and pass it to Draw, which
 * finds or makes the manager, refuses while a box of kind 1 to 3 is up, and lets Setup fill and
 * activate the pooled box. The buttons and the two timed routines come back through OnFirstButton,
 * OnSecondButton and Close, which act on the dialog, kind and actions set up last.
 */
#include "Game/UI/MessageBoxes/MessageBoxManager.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "ScriptingAPI/ManagedAssert.h"

#include <algorithm>

namespace Game
{
namespace
{
struct MessageBoxStatics
{
    cv::Str lastKey;
    int32_t shown = 0;
    MessageDialog* lastDialog = nullptr;
    MessageBoxManager* instance = nullptr;
};
MessageBoxStatics& MessageBoxState() { return cv::Statics<MessageBoxStatics>(); }

cv::Dictionary<int32_t, VexraEngine::Transform*>* NewPool()
{
    return cv::New<cv::Dictionary<int32_t, VexraEngine::Transform*>>();
}
}  // namespace

// The dialog keeps type 0 and so is drawn as a notice. It starts closed because a notice waits for
// no answer, and it is not stored as the last dialog, so IsBusy does not change. If Draw refuses
// it, the count and the log line still stand.
void MessageBoxManager::ShowMessageText(cv::Str text)
{
    ++MessageBoxState().shown;
    GameLog::Info(cv::Str("Message box: ") + (text.IsNull() ? cv::Str("<null>") : text));
    auto* dialog = cv::New<MessageDialog>();
    dialog->text = text.IsNull() ? cv::Str(cv::EmptyString()) : text;
    dialog->open = false;
    Draw(dialog);
}

void MessageBoxManager::ShowMessageKey(cv::Str key)
{
    MessageBoxState().lastKey = key;
    ++MessageBoxState().shown;
    GameLog::Info(cv::Str("Message box: ") + (key.IsNull() ? cv::Str("<null>") : key));
    // A notice of the key's text, without callbacks.
    auto* dialog = cv::New<MessageDialog>();
    dialog->text = Localization::Get(key);
    dialog->open = false;
    Draw(dialog);
}

MessageDialog* MessageBoxManager::Show(int32_t type, cv::Str text, cv::Delegate<void()>* onConfirm,
                                       cv::Delegate<void()>* onSecond, cv::Str iconName, cv::Str valueText,
                                       cv::Str text3, cv::Str text4)
{
    auto* dialog = cv::New<MessageDialog>();
    dialog->type = type;
    dialog->text = text;
    dialog->onConfirm = onConfirm;
    dialog->onSecond = onSecond;
    dialog->iconName = iconName;
    dialog->valueText = valueText;
    dialog->text3 = text3;
    dialog->text4 = text4;
    ++MessageBoxState().shown;
    GameLog::Info(cv::Str("Message box: ") + (text.IsNull() ? cv::Str("<null>") : text));
    // This test comes before lastDialog is written, because LastDialog and IsBusy must go on
    // reporting the waiting box. Kinds 0 and 4 give way: with either of them up, the new box goes
    // on to Draw.
    MessageBoxManager* manager = GetExisting();
    // A box drawn over a waiting one is dropped: the waiting one stays the last.
    if (manager != nullptr && manager->IsShowing() && manager->currentType != 0 && manager->currentType != 4)
    {
        // Returned already closed, so that the caller does not take a dropped box for a waiting
        // one.
        dialog->open = false;
        return dialog;
    }
    // Draw's answer is not used: with no manager to draw on, the dialog stays recorded and open,
    // and Confirm can still answer it.
    MessageBoxState().lastDialog = dialog;
    Draw(dialog);
    return dialog;
}

bool MessageBoxManager::HandleBackKey()
{
    MessageBoxManager* manager = GetExisting();
    if (manager != nullptr && manager->IsShowing())
        return manager->DismissActive();
    return IsBusy();
}

void MessageDialog::Confirm()
{
    // A dialog that is on screen goes through OnFirstButton so that its box is hidden too; Setup
    // has stored this dialog's onConfirm as firstAction, so the same callback runs. A dialog that
    // is not on screen only has its flag cleared and its callback run.
    MessageBoxManager* manager = MessageBoxManager::GetExisting();
    if (manager != nullptr && manager->dialog == this && manager->IsShowing())
    {
        manager->OnFirstButton();
        return;
    }
    open = false;
    if (onConfirm != nullptr)
        onConfirm->Invoke();
}

// --- The drawn pool ---------------------------------------------------------------------------

MessageBoxManager* MessageBoxManager::GetExisting()
{
    // The reference lets this function clear the shared slot itself. A destroyed manager can leave
    // a pointer that differs from nullptr but reads as null through cv::Ref; without the reset,
    // callers that compare with nullptr would go on using it.
    MessageBoxManager*& instance = MessageBoxState().instance;
    if (cv::Ref<MessageBoxManager>(instance).IsNull())
        instance = nullptr;
    return instance;
}

// The prefab of kind 0 alone decides whether a manager is made. A game without it gets null, and
// since the slot stays empty, the next call searches again.
MessageBoxManager* MessageBoxManager::GetInstance()
{
    VEXRA_ASSERT_MAIN_THREAD();  // finds or makes the scene's object
    MessageBoxManager*& instance = MessageBoxState().instance;
    if (GetExisting() != nullptr)
        return instance;
    try
    {
        instance = VexraEngine::Object::FindObjectOfType<MessageBoxManager>();
        if (instance != nullptr)
            return instance;
        // Made only for a game that has the boxes (bundles without them draw nothing).
        if (VexraEngine::Resources::Load<VexraEngine::GameObject>(
                cv::ConcatParts({cv::Str(kPrefabPrefix), cv::DecimalDigits(0)})) == nullptr)
            return nullptr;
    }
    catch (System::Exception*)
    {
        // No engine beneath (the game's own test programs): the boxes stay recorded only.
        return instance = nullptr;
    }
    VexraEngine::Transform* root = UIManager::GetInstance()->GetInterfaceRoot();
    VexraEngine::GameObject* object = nullptr;
    if (root != nullptr)
    {
        object = NGUI::NGUITools::AddChild(root->get_gameObject());
        object->set_name(cv::Str(kObjectName));
    }
    else
    {
        object = cv::New<VexraEngine::GameObject>();
        VexraEngine::GameObject::Internal_CreateGameObject(object, cv::Str(kObjectName));
    }
    instance = object->AddComponent<MessageBoxManager>();
    return instance;
}

// A manager that was already in the scene enters the shared slot here too. Its object then goes
// inactive, so no box counts as showing until Draw turns the object on.
void MessageBoxManager::Awake()
{
    MessageBoxState().instance = this;
    if (popups == nullptr)
        popups = NewPool();
    get_gameObject()->SetActive(false);
}

VexraEngine::Transform* MessageBoxManager::PopupOf(int32_t type)
{
    VexraEngine::Transform* popup = nullptr;
    // The engine-object rule: a destroyed box reads as missing.
    if (popups == nullptr || !popups->TryGetValue(type, popup) || cv::Ref<VexraEngine::Transform>(popup).IsNull())
        return nullptr;
    return popup;
}

// Asks for activity in the hierarchy, not for the box's own flag: a box left switched on under an
// inactive manager object does not count as showing.
bool MessageBoxManager::IsShowing()
{
    if (popups == nullptr)
        return false;
    for (int32_t i = 0; i < kKinds; ++i)
    {
        VexraEngine::Transform* popup = PopupOf(i);
        if (popup != nullptr && popup->get_gameObject()->get_activeInHierarchy())
            return true;
    }
    return false;
}

namespace
{
template <class T>
T* ChildComponent(VexraEngine::Transform* parent, const char* name)
{
    VexraEngine::Transform* child = parent->Find(cv::Str(name));
    return child != nullptr ? child->GetComponent<T>() : nullptr;
}

void WireButton(VexraEngine::Transform* popup, const char* name, cv::Delegate<void()>* callback)
{
    VexraEngine::Transform* child = popup->Find(cv::Str(name));
    NGUI::UIButton* button = child != nullptr ? child->GetComponent<NGUI::UIButton>() : nullptr;
    if (button == nullptr)
        return;
    if (button->onClick == nullptr)
        button->onClick = cv::New<cv::List<NGUI::EventDelegate*>>();
    // The old entries go first, so that wiring the same box again does not make one press run
    // several callbacks.
    button->onClick->Clear();
    NGUI::EventDelegate::Add(button->onClick, callback);
    child->get_gameObject()->set_layer(MessageBoxManager::kButtonLayer);
}

cv::Coroutine AutoCloseRoutine(MessageBoxManager* manager, int32_t length)
{
    co_yield cv::New<VexraEngine::WaitForSeconds>(MessageBoxManager::NoticeSeconds(length));
    manager->Close();
}

// The kind-4 time-out: the bar is first written a frame after the start and full after 5 s of game
// time, when the box closes with its second action.
cv::Coroutine ProgressRoutine(MessageBoxManager* manager, NGUI::UIProgressBar* bar)
{
    float progress = 0.0f;
    co_yield nullptr;
    for (;;)
    {
        // At 0.2 a second, a frame of 0.5 s adds 0.1, so ten such frames fill the bar. A box
        // without a bar still times out.
        progress += VexraEngine::Time::get_deltaTime() * MessageBoxManager::kProgressPerSecond;
        if (bar != nullptr)
            bar->set_value(progress);
        if (progress >= 1.0f)
        {
            // The second action may show another box at once, so the routine ends here and does
            // not write to the bar again.
            manager->OnSecondButton();
            co_return;
        }
        co_yield nullptr;
    }
}

// A kind-4 button's label and icon.
void FillButton(VexraEngine::Transform* popup, const char* name, cv::Str text, cv::Str icon)
{
    VexraEngine::Transform* button = popup->Find(cv::Str(name));
    if (button == nullptr)
        return;
    if (NGUI::UILabel* label = ChildComponent<NGUI::UILabel>(button, MessageBoxManager::kDetailChild))
        label->set_text(text.IsNull() ? cv::Str(cv::EmptyString()) : text);
    if (NGUI::UISprite* sprite = ChildComponent<NGUI::UISprite>(button, MessageBoxManager::kButtonIconChild))
        sprite->set_spriteName(icon);
}
}  // namespace

// PopupOf reads a destroyed box as missing, so the prefab is then loaded again and the new box
// takes the old one's place in the pool.
VexraEngine::Transform* MessageBoxManager::GetPopup(int32_t type)
{
    if (type < 0 || type >= kKinds)
    {
        GameLog::Error(cv::Concat({cv::Str("Message box: the type "), cv::DecimalText(type), cv::Str(" is not one of 0 to 4")}));
        return nullptr;
    }
    if (popups == nullptr)
        popups = NewPool();
    if (VexraEngine::Transform* popup = PopupOf(type))
        return popup;
    const cv::Str path = cv::ConcatParts({cv::Str(kPrefabPrefix), cv::DecimalDigits(type)});
    auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(path);
    if (prefab == nullptr)
    {
        GameLog::Error(cv::Str("Message box: the box \"") + path + cv::Str("\" cannot be loaded"));
        return nullptr;
    }
    // The box hangs under the manager's own object, so switching that object off hides the box
    // whatever its own flag says.
    AdoptPopup(type, NGUI::NGUITools::AddChild(get_gameObject(), prefab)->get_transform());
    return PopupOf(type);
}

void MessageBoxManager::AdoptPopup(int32_t type, VexraEngine::Transform* popup)
{
    if (type < 0 || type >= kKinds)
        return;
    if (popups == nullptr)
        popups = NewPool();
    popups->set_Item(type, popup);
    // The lambdas call the manager's methods, which read firstAction and secondAction at the
    // moment of the press. One wiring therefore serves every dialog later drawn in this box, each
    // with its own callbacks.
    WireButton(popup, kFirstButtonChild, cv::Delegate<void()>::FromLambda([manager = this] { manager->OnFirstButton(); }));
    WireButton(popup, kSecondButtonChild, cv::Delegate<void()>::FromLambda([manager = this] { manager->OnSecondButton(); }));
}

// 10 characters give 0.7, raised to 1 s; 20 give 1.4 s; 40 give 2.8, cut to 2 s.
float MessageBoxManager::NoticeSeconds(int32_t length)
{
    return std::clamp(static_cast<float>(length) * 0.07f, 1.0f, 2.0f);
}

void MessageBoxManager::SetPopupActive(bool show, int32_t type)
{
    VexraEngine::Transform* own = PopupOf(type);
    if (show)
    {
        get_gameObject()->SetActive(true);
        for (int32_t i = 0; i < kKinds; ++i)
            if (VexraEngine::Transform* popup = PopupOf(i); popup != nullptr && i != type)
                popup->get_gameObject()->SetActive(false);
        if (own != nullptr)
            own->get_gameObject()->SetActive(true);
        return;
    }
    // The other boxes are checked while the manager's object is still active; once it is off, none
    // of its children would read as active in the hierarchy.
    bool otherShown = false;
    for (int32_t i = 0; i < kKinds; ++i)
        if (VexraEngine::Transform* popup = PopupOf(i);
            i != type && popup != nullptr && popup->get_gameObject()->get_activeInHierarchy())
            otherShown = true;
    if (!otherShown)
        get_gameObject()->SetActive(false);
    // The box's own flag is cleared as well. Otherwise it would come back as soon as Draw turns
    // the manager's object on for another kind.
    if (own != nullptr)
        own->get_gameObject()->SetActive(false);
}

bool MessageBoxManager::Setup(int32_t type, cv::Str text, cv::Delegate<void()>* first, cv::Delegate<void()>* second,
                              cv::Str detailIcon, cv::Str detailText, cv::Str secondIcon, cv::Str secondText)
{
    // The box and its message label are looked up before anything is stored, so a failure leaves
    // currentType and the two actions as they were.
    VexraEngine::Transform* popup = GetPopup(type);
    NGUI::UILabel* message = popup != nullptr ? ChildComponent<NGUI::UILabel>(popup, kMessageChild) : nullptr;
    if (message == nullptr)
    {
        // A kind without its box (or a box without its message) draws nothing.
        if (!IsShowing())
            get_gameObject()->SetActive(false);
        return false;
    }
    // The earlier timer must end before the new box is filled. A notice's timer would close the
    // new box early, and a kind-4 timer would run the new box's second action, since both act on
    // whatever is current when they fire.
    if (routine != nullptr)
        StopCoroutine_Auto(routine);
    routine = nullptr;
    currentType = type;
    SetPopupActive(true, type);
    get_transform()->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
    message->set_text(text.IsNull() ? cv::Str(cv::EmptyString()) : text);
    firstAction = first;
    secondAction = second;
    if (VexraEngine::Transform* detail = popup->Find(cv::Str(kDetailChild)))
    {
        // Boxes are reused, so the detail line and the message height are set again each time: the
        // message sits at 50 with a detail line and at 30 without one. A box that has no detail
        // child keeps its message where it is.
        float y = 30;
        if (cv::Str::IsNullOrEmpty(detailText))
            detail->get_gameObject()->SetActive(false);
        else
        {
            detail->get_gameObject()->SetActive(true);
            if (auto* label = detail->GetComponent<NGUI::UILabel>())
                label->set_text(detailText);
            if (detail->get_childCount() > 0)
                if (auto* icon = detail->GetChild(0)->GetComponent<NGUI::UISprite>())
                    icon->set_spriteName(detailIcon);
            y = 50;
        }
        message->get_transform()->set_localPosition(Vector3f(0.0f, y, 0.0f));
    }
    // A null text counts as length 0 and so shows for the shortest time, 1 s.
    if (type == 0)
        routine = StartCoroutine(PlayRoutine::Make(AutoCloseRoutine(this, text.IsNull() ? 0 : text.Length())));
    else if (type == 3)
    {
        // The extra line gets the same text as the detail line.
        if (NGUI::UILabel* extra = ChildComponent<NGUI::UILabel>(popup, kExtraChild))
            extra->set_text(detailText);
    }
    else if (type == 4)
    {
        // In this kind the detail text and icon belong to the first button, and the second text
        // and icon to the second.
        FillButton(popup, kFirstButtonChild, detailText, detailIcon);
        FillButton(popup, kSecondButtonChild, secondText, secondIcon);
        routine = StartCoroutine(PlayRoutine::Make(ProgressRoutine(this, ChildComponent<NGUI::UIProgressBar>(popup, kProgressChild))));
    }
    return true;
}

bool MessageBoxManager::Draw(MessageDialog* dialog)
{
    MessageBoxManager* manager = GetInstance();
    if (manager == nullptr)
        return false;
    if (manager->popups == nullptr)
        manager->popups = NewPool();
    for (int32_t i = 0; i < kKinds; ++i)
    {
        VexraEngine::Transform* popup = manager->PopupOf(i);
        if (popup == nullptr || !popup->get_gameObject()->get_activeInHierarchy())
            continue;
        // currentType is the kind set up last and stands for the kind of the active box. Show has
        // already made the same test, but the two notice methods depend on this one.
        if (manager->currentType != 0 && manager->currentType != 4)
            return false;
        popup->get_gameObject()->SetActive(false);
    }
    manager->get_gameObject()->SetActive(true);
    // Setup can fail, for example when the prefab is missing. The earlier record is then put back,
    // so that the manager does not name a dialog that was never drawn.
    MessageDialog* before = manager->dialog;
    manager->dialog = dialog;
    // iconName and valueText arrive as the detail icon and text, text3 as the second icon and
    // text4 as the second text.
    if (manager->Setup(dialog->type, dialog->text, dialog->onConfirm, dialog->onSecond, dialog->iconName,
                       dialog->valueText, dialog->text3, dialog->text4))
        return true;
    manager->dialog = before;
    return false;
}

void MessageBoxManager::Close()
{
    // Once the object is inactive, a further Close changes nothing. The kind, the dialog and the
    // actions stay set after closing, and the button methods rely on this when they read their
    // action.
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    if (dialog != nullptr)
        dialog->open = false;
    SetPopupActive(false, currentType);
}

void MessageBoxManager::OnFirstButton()
{
    // Closing comes first because the action may show a box of its own. With a box of kind 1 to 3
    // still up, Show would drop that new box, and a Close after the action would hide it.
    Close();
    if (firstAction != nullptr)
        firstAction->Invoke();
}

void MessageBoxManager::OnSecondButton()
{
    Close();
    if (secondAction != nullptr)
        secondAction->Invoke();
}

// The result is noted before the box closes, so it says that the key was used even if nothing is
// up afterwards. Kind 1 matches neither branch: it stays up and the answer is still true. Kind 4
// ends with its second action, just as when its time runs out.
bool MessageBoxManager::DismissActive()
{
    bool shown = false;
    for (int32_t i = 0; popups != nullptr && i < kKinds; ++i)
    {
        VexraEngine::Transform* popup = PopupOf(i);
        if (popup == nullptr || !popup->get_gameObject()->get_activeInHierarchy())
            continue;
        shown = true;
        if (currentType >= 2)
            OnSecondButton();
        else if (currentType == 0)
        {
            // Without this the notice's timer could still fire and close a box shown later.
            if (routine != nullptr)
                StopCoroutine_Auto(routine);
            routine = nullptr;
            Close();
        }
    }
    return shown;
}

MessageDialog* MessageBoxManager::LastDialog() { return MessageBoxState().lastDialog; }
// Show is the one place that stores lastDialog, so notices shown by key or text do not make this
// true.
bool MessageBoxManager::IsBusy()
{
    return MessageBoxState().lastDialog != nullptr && MessageBoxState().lastDialog->open;
}

cv::Str MessageBoxManager::LastKey() { return MessageBoxState().lastKey; }
int32_t MessageBoxManager::ShownCount() { return MessageBoxState().shown; }

void TouchConfirmsMessageBox::Update()
{
    if (!MessageBoxManager::IsBusy())
        return;
    for (int32_t i = 0; i < VexraEngine::Input::get_touchCount(); ++i)
        if (VexraEngine::Input::GetTouch(i).get_phase() == VexraEngine::TouchPhase::Began)
        {
            // Confirm also hides the box if this dialog is the one drawn. Only one touch is used
            // in a frame, because the callback may put up a new box that a second touch would then
            // answer.
            MessageDialog* dialog = MessageBoxManager::LastDialog();
            GameLog::Info(cv::Str("Message box confirmed: ") + (dialog->text.IsNull() ? cv::Str("<null>") : dialog->text));
            dialog->Confirm();
            return;
        }
}
}  // namespace Game
