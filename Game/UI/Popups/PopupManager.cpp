/*
 * Keeps the game's popups: registers their objects, shows and closes them by layer, brings back
 * displaced ones and routes the back key. Two sets of records live side by side: the instance's
 * list of registered prefab popups, driven by ActivatePopup and ClosePopup, and a static
 * dictionary of screens entered by Open and Close. The generated ShowPopup methods all pass
 * through RunOpener, which creates the prefab if needed, hands over the arguments and activates
 * it. openIds holds the shown ids in opening order; its change from and to empty switches the
 * surrounding interface.
 */
#include "Game/UI/Popups/PopupManager.h"

#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/Notices/NoticeListOpener.h"
#include "Game/UI/Screens/Daily/DailyScreenOpener.h"
#include "Game/UI/Screens/Options/OptionsScreenOpener.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/PlayHud/FollowTargetHud.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/NGUI/UILabel.h"
#include "Game/Flow/Play/PlayController.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
// State that is not tied to one manager object. Reset must put back every field here, so a new
// field needs a line there too.
struct PopupStatics
{
    // The screens' own records, keyed by id. They are apart from the instance's records list, and
    // an id may be in either.
    cv::Dictionary<int32_t, PopupRecord*>* popups = nullptr;
    FieldMessageRecord* fieldMessage = nullptr;
    ValuePopupRecord* valuePopup = nullptr;
    PopupManager* instance = nullptr;
    bool sceneTagUndefined = false;
    int32_t rootRefreshes = 0;
    bool soundTagUndefined = false;
    bool backKeySpent = false;
};
PopupStatics& PopupState() { return cv::Statics<PopupStatics>(); }

// Searches only the screens' dictionary; FindPopup is the counterpart for the registered popups.
PopupRecord* Find(int32_t id)
{
    PopupRecord* record = nullptr;
    if (PopupState().popups != nullptr)
        PopupState().popups->TryGetValue(id, record);
    return record;
}
bool Alive(VexraEngine::Transform* root) { return !cv::Ref<VexraEngine::Transform>(root).IsNull(); }

constexpr int32_t kNoReceiver = static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver);

// A target without a handler for the message is no error, since no receiver is required; a missing
// target is skipped.
void Send(VexraEngine::Component* target, const char16_t* message, System::Object* value)
{
    if (!cv::Ref<VexraEngine::Component>(target).IsNull())
        target->SendMessage(PopupManager::MessageText(message), value, kNoReceiver);
}
// An empty message means that nothing is to be sent. RunOpener relies on this when a row carries
// kNoOpenMessage.
void SendText(VexraEngine::Component* target, cv::Str message, System::Object* value)
{
    if (!cv::Ref<VexraEngine::Component>(target).IsNull() && !cv::Str::IsNullOrEmpty(message))
        target->SendMessage(message, value, kNoReceiver);
}

// The scene's message target: the object of the tag, or null (none, or the tag is not defined).
// The player's tags are fixed at build time: once the search raised for an undefined tag it is not
// asked again (an exception at every activation cost most of its time) until Reset.
VexraEngine::GameObject* SceneMessageTarget()
{
    if (PopupState().sceneTagUndefined)
        return nullptr;
    try
    {
        cv::Ref<VexraEngine::GameObject> found(
            VexraEngine::GameObject::FindGameObjectWithTag(cv::Str(PopupManager::kSceneMessageTag)));
        return found.IsNull() ? nullptr : found.Get();
    }
    catch (System::Exception*)
    {
        PopupState().sceneTagUndefined = true;
        return nullptr;
    }
}
void SendToScene(VexraEngine::GameObject* scene, const char16_t* message, bool value)
{
    if (scene != nullptr)
        scene->SendMessage(PopupManager::MessageText(message), cv::BoxValue<bool>(value), kNoReceiver);
}

NGUI::UIPanel* PanelOf(VexraEngine::Component* component)
{
    if (cv::Ref<VexraEngine::Component>(component).IsNull())
        return nullptr;
    cv::Ref<NGUI::UIPanel> panel(component->GetComponent<NGUI::UIPanel>());
    return panel.IsNull() ? nullptr : panel.Get();
}

// The scene manager when a main camera exists for its camera steps (without one they are skipped).
GameSceneManager* CameraFlow()
{
    GameSceneManager* flow = GameSceneManager::GetExisting();
    return flow != nullptr && !cv::Ref<VexraEngine::Camera>(VexraEngine::Camera::get_main()).IsNull() ? flow : nullptr;
}

// The backdrop effect on the main camera: switched when the camera carries one.
void SetBackdrop(bool on)
{
    cv::Ref<VexraEngine::Camera> camera(VexraEngine::Camera::get_main());
    if (camera.IsNull())
        return;
    if (PopupBackdropEffect* backdrop = camera->GetComponent<PopupBackdropEffect>())
        backdrop->set_enabled(on);
}

// Only notes the call. Each use is followed by the UIManager call that does the work, and the two
// must carry the same values.
void RecordUi(const char16_t* what, int32_t kind, int64_t value)
{
    UIManager::GetInstance()->RecordCall(what, kind, value);
}
}  // namespace

// --- The registered popups --------------------------------------------------------------------------

PopupManager::PopupManager()
    : records(cv::New<cv::List<PopupRecord*>>()),
      openIds(cv::New<cv::List<int32_t>>()),
      displaced(cv::New<cv::List<PopupRecord*>>())
{
}

// Builds a new managed string at each call; the name must end in a zero character, because its
// length is found by scanning.
cv::Str PopupManager::MessageText(const char16_t* name)
{
    return cv::Str(cv::NewString(name, static_cast<int32_t>(std::char_traits<char16_t>::length(name))));
}

// After Reset the next call makes a fresh manager with empty lists, so a pointer kept from before
// would refer to the old one.
PopupManager* PopupManager::GetInstance()
{
    VEXRA_ASSERT_MAIN_THREAD();  // made on first use
    if (PopupState().instance == nullptr)
        PopupState().instance = cv::New<PopupManager>();
    return PopupState().instance;
}

// Registers a popup but does not show it: the root is switched off and waits for ActivatePopup.
// The result is false when a live popup already holds the id, or when the root is gone.
bool PopupManager::OpenPopup(int32_t id, int32_t style, int32_t layer, VexraEngine::Transform* root,
                             VexraEngine::Component* target, cv::Str openMessage, cv::Str closeMessage,
                             bool sceneEffect, int32_t pages)
{
    auto* record = cv::New<PopupRecord>(id);
    record->style = style;
    record->layer = layer;
    record->root = root;
    record->RootObject = Alive(root) ? root->get_gameObject() : nullptr;
    record->target = target;
    record->openMessage = openMessage;
    record->closeMessage = closeMessage;
    record->sceneEffect = sceneEffect;
    record->pageHelp = cv::New<cv::List<bool>>();
    if (Alive(root))
        root->get_gameObject()->SetActive(false);
    // Notes for each page whether a help text exists. Popup 11 with two pages asks for
    // "PopupHelp_11_0_Text" and "PopupHelp_11_1_Text"; ActivatePopup later looks the answer up by
    // page.
    for (int32_t page = 0; page < pages; ++page)
        record->pageHelp->Add(Localization::Exists(cv::ConcatParts(
            {CV_LIT(u"PopupHelp_"), cv::DecimalDigits(id), CV_LIT(u"_"), cv::DecimalDigits(page), CV_LIT(u"_Text")})));
    return RegisterPopup(record);
}

bool PopupManager::RegisterPopup(PopupRecord* record)
{
    if (record == nullptr || !Alive(record->root))
        return false;
    if (PopupRecord* existing = FindPopup(record->id))
    {
        // A record whose object went with its scene can never be shown again: the new object
        // takes its place.
        if (Alive(existing->root))
            return false;
        // The old id must leave openIds as well: a leftover would keep the count above 0, and the
        // steps for the first popup opened and the last one closed would not run.
        openIds->Remove(existing->id);
        displaced->Remove(existing);
        records->Remove(existing);
    }
    // The object's own scale is read once, before ActivatePopup writes the interface scale over
    // it. Reading it at each showing would multiply the two again and again. Only x is read and
    // later used for all three axes; zero or a negative value becomes 1.
    const float own = record->root->get_localScale().x;
    record->ownScale = own > 0.0f ? own : 1.0f;
    records->Add(record);
    if (records->get_Count() <= kCachedRecords)
        return true;
    // Evict the first closed record from the second on, never the one just registered nor one
    // waiting to be restored; with none such the cache keeps one more.
    for (int32_t i = 1; i < records->get_Count(); ++i)
    {
        PopupRecord* cached = records->get_Item(i);
        if (cached == record || cached->isOpen || displaced->Contains(cached))
            continue;
        if (Alive(cached->root))
        {
            // Destroyed and the unused assets unloaded a frame later by the live scene manager.
            GameSceneManager* flow = GameSceneManager::GetExisting();
            if (!cv::Ref<GameSceneManager>(flow).IsNull())
                flow->DestroyAndUnload(cached->root->get_gameObject());
            else
                VexraEngine::Object::Destroy(cached->root->get_gameObject());
        }
        // One record at most is evicted per registration, and leaving the loop at once means the
        // shifted indices are not used.
        records->RemoveAt(i);
        break;
    }
    return true;
}

// Returns the record even when its object has been destroyed, so callers that touch the root must
// test it themselves.
PopupRecord* PopupManager::FindPopup(int32_t id)
{
    for (PopupRecord* record : *records)
        if (record->id == id)
            return record;
    return nullptr;
}

bool PopupManager::IsRegisteredOpen(int32_t id)
{
    PopupRecord* record = FindPopup(id);
    return record != nullptr && record->isOpen;
}

// The flag is read again at the close, so changing it while the popup is shown decides whether the
// backdrop message is sent with false.
bool PopupManager::SetSceneEffect(int32_t id, bool flag)
{
    PopupRecord* record = FindPopup(id);
    if (record == nullptr)
        return false;
    record->sceneEffect = flag;
    return true;
}

// Writes the alpha whether or not the listed popup is shown. ActivatePopup sets its own alpha on a
// popup that it opens, so a value left on a closed one does not last.
void PopupManager::DimListPopups(float alpha)
{
    for (int32_t id : kDimmedPopups)
        if (VexraEngine::GameObject* object = GetPopupObject(id))
        {
            cv::Ref<NGUI::UIPanel> panel(object->GetComponent<NGUI::UIPanel>());
            if (!panel.IsNull())
                panel->set_alpha(alpha);
        }
}

// Keeps one entry per id, moved to the top of the stack. The walk runs backwards because RemoveAt
// shifts the entries behind it.
void PopupManager::PushDisplaced(PopupRecord* record)
{
    for (int32_t i = displaced->get_Count() - 1; i >= 0; --i)
        if (displaced->get_Item(i)->id == record->id)
            displaced->RemoveAt(i);
    displaced->Add(record);
}

// Scene index 0 is exempt from the restriction. Elsewhere either condition is enough: the value
// limit reported by the records, or a session that is not ready.
bool PopupManager::IsRestrictedByScenario()
{
    if (GameSceneManager::IsActiveSceneIndex(0))
        return false;
    return DataRecordSet::get_Instance()->CheckFirstValueLimit() || !ServerSession::get_Instance()->IsReady();
}

bool PopupManager::PassesScenarioStep(int32_t id)
{
    for (int32_t open : kUnrestrictedPopups)
        if (open == id)
            return true;
    // The stored step's row lists the ids it lets open, comma-separated, each matched as written.
    ScenarioStepRecord* step =
        MasterDataRegistry::get_Instance()->get_ScenarioStepTable()->Get(UserProfile::get_Instance()->GetStoredStep());
    // A step without a row, or with an empty list, allows nothing beyond kUnrestrictedPopups.
    if (step == nullptr || cv::Str::IsNullOrEmpty(step->allowedPopups))
        return false;
    const std::u16string list(step->allowedPopups.Chars(), step->allowedPopups.Length());
    const std::string decimal = std::to_string(id);
    const std::u16string wanted(decimal.begin(), decimal.end());
    // For "11,43" the first pass compares "11" and moves start to 3; the second finds no comma,
    // takes the end (5), compares "43" and moves start to 6, which ends the loop. Whole entries
    // are compared, so id 1 does not match "11", and a space beside a number prevents a match.
    size_t start = 0;
    while (start <= list.size())
    {
        const size_t comma = std::min(list.find(u',', start), list.size());
        if (list.compare(start, comma - start, wanted) == 0)
            return true;
        start = comma + 1;
    }
    return false;
}

// Shows a registered popup and returns its target, or null when it is unknown, destroyed or
// refused. The order matters: refusals come before any change, then rivals are closed, then the
// surroundings are switched for a first popup, and last the popup itself is shown and animated.
VexraEngine::Component* PopupManager::ActivatePopup(int32_t id, int32_t page)
{
    PopupRecord* record = FindPopup(id);
    if (record == nullptr || !Alive(record->root))
        return nullptr;
    // A scenario step that restricts the interface refuses the popups it does not list.
    if (IsRestrictedByScenario() && !PassesScenarioStep(id))
    {
        MessageBoxManager::ShowMessageKey(MessageText(kRestrictedKey));
        return nullptr;
    }
    // The play HUD's item picker closes under every popup.
    UIManager::GetInstance()->OpenItemPicker(0);
    // Close the shown popups of the same or a higher layer, keeping them (but layer 1) to restore.
    auto* shown = cv::New<cv::List<PopupRecord*>>();
    for (PopupRecord* other : *records)
        if (other != record && other->isOpen && other->layer >= record->layer)
            shown->Add(other);
    // The rivals were collected first because a close sends messages, whose handlers may change
    // the record list. A popup of layer 5 closes shown ones of layers 5 and 7 and leaves one of
    // layer 3 open beneath it.
    for (PopupRecord* other : *shown)
    {
        if (other->layer != kBaseLayer)
            PushDisplaced(other);
        // keepStack is true so that the close does not at once bring back the popup just pushed.
        ClosePopup(other->id, true);
    }
    // Shown now, it no longer waits to come back: a stale entry would bring it back after the
    // player closed it.
    for (int32_t i = displaced->get_Count() - 1; i >= 0; --i)
        if (displaced->get_Item(i)->id == id)
            displaced->RemoveAt(i);
    // This has to follow the closes above: closing a popup above the dimming layer sets the listed
    // panels back to full alpha.
    if (record->layer > kDimmingLayer)
        DimListPopups(kDimmedAlpha);
    VexraEngine::GameObject* scene = SceneMessageTarget();
    GameSceneManager* flow = GameSceneManager::GetExisting();
    // Also reached when the closes above emptied the list: ClosePopup has then switched the
    // surroundings off and they are switched on again here. A popup opened over another skips
    // this, so activePage and the size toggle keep the first popup's values.
    if (openIds->get_Count() == 0)
    {
        GameSceneManager* camera = CameraFlow();
        if (record->sceneEffect)
            SetBackdrop(true);
        HideNoticeA();
        if (record->layer != kBaseLayer)
        {
            RecordUi(UIManager::kPopupButtonPanel, 1, 0);
            UIManager::GetInstance()->SetPopupButtonPanelActive(true);
            RecordUi(UIManager::kProfilePanel, 1, 0);
            UIManager::GetInstance()->ShowProfilePanel(true);
            if (record->sceneEffect)
            {
                SendToScene(scene, kBackdropMessage, true);
                if (camera != nullptr)
                    camera->RestrictMainCamera();
            }
        }
        SendToScene(scene, kPopupStateMessage, true);
        activePage = page;
        // A page below 0 or past the registered pages counts as one without help.
        const bool help = page >= 0 && page < record->pageHelp->get_Count() && record->pageHelp->get_Item(page);
        RecordUi(UIManager::kSizeToggle, 1, help ? 1 : 0);
        UIManager::GetInstance()->ShowSizeToggle(true, help);
    }
    if (SoundManager* sounds = GetSoundManager())
        sounds->PlayPopupOpen();
    NGUI::UIPanel* panel = PanelOf(record->root.Get());
    if (panel != nullptr)
    {
        // A popup whose own scale is 0.5 is drawn at 0.5 with the size setting at 0, and at 0.5
        // times kLargeUiScale otherwise. The alpha goes to 0 before the object is switched on, so
        // that it is not seen at full strength ahead of its opening.
        const float scale = GetUiScale() * record->ownScale;
        record->root->set_localScale(Vector3f(scale, scale, scale));
        panel->set_alpha(0.0f);
    }
    // An id is appended once and keeps its place if the popup is activated again while open.
    // HandleBackKey takes the last id as the newest.
    if (!record->isOpen)
    {
        record->isOpen = true;
        if (!openIds->Contains(id))
            openIds->Add(id);
    }
    // The object is switched on before the message and the opening routine, so both work on an
    // active popup.
    record->root->get_gameObject()->SetActive(true);
    SendText(record->target.Get(), record->openMessage, record->root.Get());
    // The opening on the live scene manager: 3 the one-frame reveal, 1 the swing-in, 0 the rise
    // over half a second while the popup stays shown. Without one it shows at once.
    const bool opens = record->style == 0 || record->style == 1 || record->style == 3;
    if (opens && !cv::Ref<GameSceneManager>(flow).IsNull())
    {
        if (record->style == 3)
            flow->PlayPulseRoutine(panel);
        else if (record->style == 1)
            flow->PlaySpinRoutine(record->root.Get(), panel);
        else
            flow->PlayRiseRoutine(record->root.Get(), panel);
    }
    else if (opens && panel != nullptr)
        panel->set_alpha(1.0f);
    HideNoticeB();
    RecordUi(UIManager::kSideMenu, 0, 0);
    UIManager::GetInstance()->SetSideMenuOpen(false);
    return record->target.IsNull() ? nullptr : record->target.Get();
}

// Closes a shown popup and returns false if it was not open. With keepStack false it may also
// bring back the popup on top of the displaced stack; ActivatePopup passes true while it clears
// the way for another.
bool PopupManager::ClosePopup(int32_t id, bool keepStack)
{
    PopupRecord* record = FindPopup(id);
    if (record == nullptr || !record->isOpen)
        return false;
    // Marked closed before the close message goes out, so a handler that calls ClosePopup for the
    // same id gets false and does not run the close twice.
    record->isOpen = false;
    openIds->Remove(id);
    SendText(record->target.Get(), record->closeMessage, nullptr);
    VexraEngine::GameObject* scene = SceneMessageTarget();
    // The last popup has gone, so the surroundings that ActivatePopup switched for the first one
    // are switched back.
    if (openIds->get_Count() == 0)
    {
        if (MenuScreenManager* menus = MenuScreenManager::Current())
            menus->CloseAll();
        SetBackdrop(false);
        if (record->layer != kBaseLayer)
        {
            RecordUi(UIManager::kPopupButtonPanel, 0, 0);
            UIManager::GetInstance()->SetPopupButtonPanelActive(false);
            RecordUi(UIManager::kProfilePanel, 0, 0);
            UIManager::GetInstance()->ShowProfilePanel(false);
            if (record->sceneEffect)
                SendToScene(scene, kBackdropMessage, false);
        }
        SendToScene(scene, kPopupStateMessage, false);
        RecordUi(UIManager::kSizeToggle, 0, 0);
        UIManager::GetInstance()->ShowSizeToggle(false, false);
        // The scene manager's own effect comes back (as its option says) with the camera's mask.
        if (GameSceneManager* camera = CameraFlow())
        {
            camera->SetMainCameraEffect(true);
            camera->RestoreMainCamera();
        }
    }
    if (SoundManager* sounds = GetSoundManager())
        sounds->PlayPopupClose();
    // The object may have been destroyed with its scene; the record is closed all the same.
    if (Alive(record->root))
        record->root->get_gameObject()->SetActive(false);
    if (!keepStack && displaced->get_Count() > 0)
    {
        // The entry leaves the stack before it is shown. It comes back only if its layer is at
        // least that of the closed popup: after a layer 5 popup closes, a layer 7 entry is shown
        // and a layer 3 entry is dropped. A restored popup opens on page 0 and, if its target is
        // returned, gets kRestoreMessage.
        PopupRecord* top = displaced->get_Item(displaced->get_Count() - 1);
        displaced->RemoveAt(displaced->get_Count() - 1);
        if (top->layer >= record->layer)
            if (VexraEngine::Component* target = ActivatePopup(top->id, 0))
                Send(target, kRestoreMessage, nullptr);
    }
    if (record->layer > kDimmingLayer)
        DimListPopups(1.0f);
    return true;
}

void PopupManager::CloseOpenRecords(int32_t layer)
{
    // From a copy: a close may restore (activate) another record.
    auto* all = cv::New<cv::List<PopupRecord*>>();
    for (PopupRecord* record : *records)
        all->Add(record);
    // A negative layer means every layer. isOpen is tested at each turn, not when copying, because
    // an earlier close may have closed or restored this record.
    for (PopupRecord* record : *all)
        if (record->isOpen && (layer < 0 || record->layer == layer))
            ClosePopup(record->id, false);
}

void PopupManager::CloseAllPopups()
{
    // Emptied first, so that the closes below find nothing to bring back.
    displaced->Clear();
    CloseOpenRecords(-1);
}

void PopupManager::CloseLayer(int32_t layer) { CloseOpenRecords(layer); }

// Forgets a popup after running its normal close. The record also leaves the displaced stack, so a
// later close does not pick an entry that FindPopup no longer knows. The game object is not
// destroyed here.
bool PopupManager::RemovePopup(int32_t id)
{
    PopupRecord* record = FindPopup(id);
    if (record == nullptr)
        return false;
    if (record->isOpen)
        ClosePopup(id, false);
    displaced->Remove(record);
    return records->Remove(record);
}

void PopupManager::CloseAndForgetAll()
{
    CloseOpenRecords(-1);
    ForgetAll();
}

// Drops the records without the close steps: no message, no sound and no change to the interface.
// CloseAndForgetAll runs those first.
void PopupManager::ForgetAll()
{
    records->Clear();
    openIds->Clear();
}

// Returns the earliest opened id on the layer. 0 stands for none, so GetOpenTargetOnLayer treats
// it as no popup.
int32_t PopupManager::GetOpenIdOnLayer(int32_t layer)
{
    for (int32_t id : *openIds)
        if (PopupRecord* record = FindPopup(id))
            if (record->layer == layer)
                return id;
    return 0;
}

VexraEngine::Component* PopupManager::GetOpenTargetOnLayer(int32_t layer)
{
    const int32_t id = GetOpenIdOnLayer(layer);
    return id != 0 ? GetTarget(id) : nullptr;
}

// Stops at the first open id that has a record: if its target is gone the result is null, and
// later popups are not tried.
VexraEngine::Component* PopupManager::GetFirstOpenTarget()
{
    for (int32_t id : *openIds)
        if (PopupRecord* record = FindPopup(id))
            return record->target.IsNull() ? nullptr : record->target.Get();
    return nullptr;
}

VexraEngine::Transform* PopupManager::GetRoot(int32_t id)
{
    PopupRecord* record = FindPopup(id);
    return record == nullptr || record->root.IsNull() ? nullptr : record->root.Get();
}

VexraEngine::GameObject* PopupManager::GetPopupObject(int32_t id)
{
    VexraEngine::Transform* root = GetRoot(id);
    return root != nullptr ? root->get_gameObject() : nullptr;
}

VexraEngine::Component* PopupManager::GetTarget(int32_t id)
{
    PopupRecord* record = FindPopup(id);
    return record == nullptr || record->target.IsNull() ? nullptr : record->target.Get();
}

// A player without a stored setting gets 1, which GetUiScale turns into the large scale.
int32_t PopupManager::GetUiSizeSetting() { return VexraEngine::PlayerPrefs::GetInt(cv::Str(kUiSizeKey), 1); }

float PopupManager::GetUiScale() { return GetUiSizeSetting() != 0 ? kLargeUiScale : 1.0f; }

// Climbs from the part to the nearest ancestor that is a popup's root and returns the scale
// ActivatePopup gives that root. A part outside every registered popup gets the interface scale
// alone.
float PopupManager::GetDrawnScale(VexraEngine::Transform* part)
{
    for (VexraEngine::Transform* at = part; Alive(at); at = at->get_parent())
        for (PopupRecord* record : *records)
            if (record->root.Get() == at)
                return GetUiScale() * record->ownScale;
    return GetUiScale();
}

// --- The openers --------------------------------------------------------------------------------------

namespace
{
// The row file is included three times: here for the indices, below for the table and further down
// for the methods. As all three follow the same row order, kOpener_ plus a name is the index of
// that name's row.
enum PopupOpenerIndex : int32_t
{
#define VEXRA_POPUP_OPENER(name, ...) kOpener_##name,
#include "Game/UI/Popups/PopupOpenerRows.h"
#undef VEXRA_POPUP_OPENER
    kOpenerCount
};

constexpr PopupOpenerRow kOpenerRows[] = {
#define VEXRA_POPUP_OPENER(name, id, layer, style, scene, pages, source, before, after, flags, params, bargs, aargs) \
    {#name, id, layer, style, scene, pages, source, before, after, flags},
#include "Game/UI/Popups/PopupOpenerRows.h"
#undef VEXRA_POPUP_OPENER
};
static_assert(std::size(kOpenerRows) == kOpenerCount);

// These overloads box an opener's argument by its declared type. The receiver must unbox the same
// type: IntArgument reads an int32_t, so a value meant for it must not be passed as int64_t.
System::Object* OpenerArgument(System::Object* value) { return value; }
System::Object* OpenerArgument(std::nullptr_t) { return nullptr; }
System::Object* OpenerArgument(bool value) { return cv::BoxValue<bool>(value); }
System::Object* OpenerArgument(int32_t value) { return cv::BoxValue<int32_t>(value); }
System::Object* OpenerArgument(int64_t value) { return cv::BoxValue<int64_t>(value); }
System::Object* OpenerArgument(float value) { return cv::BoxValue<float>(value); }

cv::Array<System::Object*>* OpenerArguments(std::initializer_list<System::Object*> values)
{
    auto* array = cv::Array<System::Object*>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (System::Object* value : values)
        (*array)[i++] = value;
    return array;
}
// With no values this gives an array of length 0, not null, which the kOnlyWithArgument test in
// RunOpener depends on.
template <class... A>
cv::Array<System::Object*>* OpenerArgs(A... values)
{
    return OpenerArguments({OpenerArgument(values)...});
}

// A missing or null argument reads as 0, so an absent second argument does not count as the -1
// that skips a call. The boxed type is not checked.
int32_t IntArgument(cv::Array<System::Object*>* args, int32_t index)
{
    if (args == nullptr || index >= args->Length() || (*args)[index] == nullptr)
        return 0;
    return *static_cast<int32_t*>(cv::Unbox((*args)[index]));
}

PopupScreenComponent* ScreenOf(VexraEngine::Component* component)
{
    if (cv::Ref<VexraEngine::Component>(component).IsNull())
        return nullptr;
    cv::Ref<PopupScreenComponent> screen(component->GetComponent<PopupScreenComponent>());
    return screen.IsNull() ? nullptr : screen.Get();
}
}  // namespace

const PopupOpenerRow* GetPopupOpenerRows() { return kOpenerRows; }
int32_t GetPopupOpenerRowCount() { return kOpenerCount; }

// A session that is not ready refuses silently, while a level that is too low also shows the
// required one. A level equal to the requirement passes.
bool PopupManager::PassesLeaderLevelGate()
{
    if (!ServerSession::get_Instance()->IsReady())
        return false;
    const int32_t required =
        ModelTable::get_Instance()->GetIntValue(CV_LIT(kLevelGateKey), cv::BoxValue<int32_t>(kLevelGateDefault));
    if (UnitRosterManager::get_Instance()->GetLeaderLevel() >= required)
        return true;
    MessageBoxManager::ShowMessageText(Localization::Format(CV_LIT(kLevelGateMessageKey), required));
    return false;
}

// Id 11 gives "UI/Popups/Popup11". Popup 88 has its own id and record but is made from the prefab
// of 87.
cv::Str PopupManager::PopupPrefabPath(int32_t id)
{
    return cv::ConcatParts({CV_LIT(u"UI/Popups/Popup"), cv::DecimalDigits(id == 88 ? 87 : id)});
}

// The common path of the generated openers: gate, creation if the object is missing, the call
// before activation, the activation, the call after it. before and after hold the boxed arguments
// of the two calls. Null is returned for a refusal, but also for a row that is only prepared and
// not shown.
VexraEngine::Component* PopupManager::RunOpener(int32_t index, cv::Array<System::Object*>* before,
                                                cv::Array<System::Object*>* after)
{
    // The rows are our own: an index outside them is the caller's fault.
    VEXRA_ASSERT(index >= 0 && index < kOpenerCount);
    if (index < 0 || index >= kOpenerCount)
        cv::ThrowIndexOutOfRange();
    const PopupOpenerRow& row = kOpenerRows[index];
    if ((row.flags & kGateLeaderLevel) != 0 && !PassesLeaderLevelGate())
        return nullptr;
    bool created = false;
    PopupRecord* record = FindPopup(row.id);
    // A record whose object was destroyed counts as missing; RegisterPopup then replaces it with
    // the one made here.
    if (record == nullptr || !Alive(record->root))
    {
        VexraEngine::Transform* root = UIManager::GetInstance()->CreateUnderRoot(PopupPrefabPath(row.id));
        if (root == nullptr)
        {
            // At every opening, not once a path as the resource's own line: each refused tap shows.
            GameLog::Error(cv::Concat({CV_LIT(u"PopupManager: popup "), cv::DecimalText(row.id),
                                       CV_LIT(u" has no prefab at \""), PopupPrefabPath(row.id),
                                       CV_LIT(u"\": the opener does nothing")}));
            return nullptr;
        }
        const cv::Str open = (row.flags & kNoOpenMessage) != 0 ? cv::Str(cv::EmptyString()) : MessageText(kOpenMessage);
        OpenPopup(row.id, row.style, row.layer, root, root, open, MessageText(kCloseMessage), row.sceneEffect,
                  row.pages);
        created = true;
    }
    VexraEngine::Transform* root = GetRoot(row.id);
    // Only rows with source kRoot look for the screen on the root. For others it stays null, and a
    // call before activation that is not skipped then ends the opener.
    PopupScreenComponent* screen = row.source == kRoot ? ScreenOf(root) : nullptr;
    const bool optional = (row.flags & kOnlyWithComponent) != 0;
    // With this flag the after call comes first and only when the object has just been made. The
    // block after the activation leaves such rows out, so later openings do not repeat it.
    if ((row.flags & kAfterCallAtCreationFirst) != 0 && created && row.afterCall != nullptr)
    {
        if (screen == nullptr)
            return nullptr;
        screen->ReceiveCall(MessageText(row.afterCall), after);
    }
    if (row.beforeCall != nullptr)
    {
        // Three cases pass over the call but still go on to the activation: a second argument of
        // -1, a missing or null first argument, and an optional screen that the prefab does not
        // carry, each only when its flag is set.
        const bool skipped = ((row.flags & kSkipWhenSecondIsMinusOne) != 0 && IntArgument(before, 1) == -1) ||
                             ((row.flags & kOnlyWithArgument) != 0 && (before->Length() == 0 || (*before)[0] == nullptr)) ||
                             (optional && screen == nullptr);
        if (!skipped)
        {
            // Without its screen the popup stays hidden.
            if (screen == nullptr)
                return nullptr;
            screen->ReceiveCall(MessageText(row.beforeCall), before);
        }
    }
    if ((row.flags & kNoActivation) != 0)
        return nullptr;
    const int32_t page = (row.flags & kPageArgument) != 0 ? IntArgument(before, 0) : 0;
    VexraEngine::Component* target = ActivatePopup(row.id, page);
    if (row.afterCall != nullptr && (row.flags & kAfterCallAtCreationFirst) == 0)
    {
        PopupScreenComponent* receiver = row.source == kTarget ? ScreenOf(target) : screen;
        // Refused, or without its screen: no call (a popup shown stays shown without its values).
        if (receiver != nullptr)
            receiver->ReceiveCall(MessageText(row.afterCall), after);
    }
    return target;
}

// Defines one PopupManager method per row. The row's params become the signature, and its two
// argument lists are boxed into the before and after arrays.
#define VEXRA_POPUP_OPENER(name, id, layer, style, scene, pages, source, before, after, flags, params, bargs, aargs) \
    VexraEngine::Component* PopupManager::name params                                                           \
    {                                                                                                         \
        return RunOpener(kOpener_##name, OpenerArgs bargs, OpenerArgs aargs);                                  \
    }
#include "Game/UI/Popups/PopupOpenerRows.h"
#undef VEXRA_POPUP_OPENER

// --- The back key and the relays ------------------------------------------------------------------------

bool PopupManager::HandleBackKey()
{
    // Asks the candidates from the topmost down and stops at the first that takes the key. True
    // tells the caller that the key is used up; false means that nothing here wanted it.
    if (MessageBoxManager::HandleBackKey())
        return true;
    // The field's panel asks whether to leave; a shown menu screen closes.
    GameFieldManager* field = GameFieldManager::GetInstance();
    if (field != nullptr && field->IsPanelShown())
    {
        field->AskLeaveConfirmation();
        return true;
    }
    MenuScreenManager* menus = MenuScreenManager::Current();
    if (menus != nullptr && menus->HandleBackKey())
        return true;
    // The daily and options screens and the notice list, shown over the hub outside the popup
    // stack, close before the popups.
    if (DailyScreenOpener::HideShown() || OptionsScreenOpener::HideShown() || NoticeListOpener::HideShown())
        return true;
    if (HasBackConfirmTarget())
    {
        MessageBoxManager::Show(2, Localization::Get(MessageText(kBackKeyConfirmKey)),
                                cv::Delegate<void()>::FromLambda([] { PopupManager::GetInstance()->OnBackKeyConfirmed(); }),
                                nullptr, cv::Str(cv::EmptyString()), cv::Str(cv::EmptyString()),
                                cv::Str(cv::EmptyString()), cv::Str(cv::EmptyString()));
        return true;
    }
    if (openIds->get_Count() == 0)
        return false;
    // The popup opened last is the one the key is meant for.
    const int32_t id = openIds->get_Item(openIds->get_Count() - 1);
    PopupRecord* record = FindPopup(id);
    if (record == nullptr)
        return false;
    if (record->layer != kBaseLayer)
    {
        ClosePopup(id, false);
        return true;
    }
    // A layer-1 popup decides itself whether the key closes it.
    Send(record->target.Get(), kBackMessage, nullptr);
    return !IsRegisteredOpen(id);
}

void PopupManager::OnBackKeyConfirmed()
{
    // Tested again, because the target may have gone while the confirmation box was open.
    if (HasBackConfirmTarget())
        Send(backConfirmTarget.Get(), kConfirmMessage, nullptr);
}

void PopupManager::NotifyPopup1()
{
    // The popup only has to exist, not to be shown, for the refresh message to be sent.
    if (PopupRecord* record = FindPopup(1))
        if (Alive(record->root))
            Send(record->root.Get(), kRefreshMessage, nullptr);
}

void PopupManager::SendToLayer11(cv::Str message)
{
    if (VexraEngine::Component* target = GetOpenTargetOnLayer(11))
        SendText(target, message, nullptr);
}

// At scale 0, waits on scaled time stand still, the effect popups' WaitForSeconds among them.
// RestartTimeAndClose1001 sets the scale to 1, whatever it was before.
void PopupManager::StopTime() { VexraEngine::Time::set_timeScale(0.0f); }

void PopupManager::RestartTimeAndClose1001()
{
    VexraEngine::Time::set_timeScale(1.0f);
    Close1001();
}

void CloseRelay::OnQuitClicked()
{
    // On a stage the confirmation is the leave popup: the stage is suspended and the player goes home.
    if (PlayController* stage = PlayController::FindTagged())
    {
        PopupManager::GetInstance()->ClosePopup(PopupManager::kQuitPopup, false);
        stage->Suspend();
        return;
    }
    GameSceneManager::QuitGame();
}

void CloseRelay::OnCancelClicked() { PopupManager::GetInstance()->ClosePopup(PopupManager::kQuitPopup, false); }

// --- The screens' own records -------------------------------------------------------------------------

void PopupManager::Open(int32_t id, PopupScreen* screen)
{
    if (PopupState().popups == nullptr)
        PopupState().popups = cv::New<cv::Dictionary<int32_t, PopupRecord*>>();
    // Opening an id again replaces its record, so an active flag changed through SetActive is
    // lost. The screen may be null: OpenFieldTalk and ShowPopup50 only mark their ids this way.
    auto* record = cv::New<PopupRecord>(id);
    record->screen = screen;
    PopupState().popups->set_Item(id, record);
}

// Only removes the dictionary entry. A registered popup of the same id stays open and needs
// ClosePopup.
void PopupManager::Close(int32_t id)
{
    if (PopupState().popups != nullptr)
        PopupState().popups->Remove(id);
}

void PopupManager::RefreshAllPopups()
{
    if (PopupState().popups == nullptr)
        return;
    // The screens may open or close popups while they redraw: the records of the moment first.
    auto* records = cv::New<cv::List<PopupRecord*>>();
    PopupState().popups->ForEach([records](int32_t, PopupRecord* record) { records->Add(record); });
    for (PopupRecord* record : *records)
        if (record->active && record->screen != nullptr)
            record->screen->Refresh();
}

// Counts and logs the request; nothing is redrawn here.
void PopupManager::RefreshPopupRoot()
{
    ++PopupState().rootRefreshes;
    GameLog::Info(CV_LIT(u"Popups: the root refreshed"));
}

int32_t PopupManager::GetRootRefreshCount() { return PopupState().rootRefreshes; }

// Runs no close steps. The instance pointer is tested directly, so that clearing before first use
// does not create a manager.
void PopupManager::ClearPopups()
{
    if (PopupState().popups != nullptr)
        PopupState().popups->Clear();
    // The registered popups' objects go with the scene: their records and the shown ids go too, or
    // the open count would stay above 0 and the next scene's stage would drop every touch.
    if (PopupState().instance != nullptr)
        PopupState().instance->ForgetAll();
}

// Affects the screens' records only. An inactive one stays in the dictionary, but RefreshAllPopups
// passes over it and IsPopupOpen does not count it.
void PopupManager::SetActive(int32_t id, bool active)
{
    if (PopupRecord* record = Find(id))
        record->active = active;
}

// True if either set of records has the id open. Like ClearPopups, it asks without creating the
// manager.
bool PopupManager::IsPopupOpen(int32_t id)
{
    PopupRecord* record = Find(id);
    if (record != nullptr && record->active)
        return true;
    return PopupState().instance != nullptr && PopupState().instance->IsRegisteredOpen(id);
}

// Null means either that the id has no record or that its record was opened without a screen.
PopupScreen* PopupManager::GetPopupLink(int32_t id)
{
    PopupRecord* record = Find(id);
    return record != nullptr ? record->screen : nullptr;
}

void PopupManager::SendToPopup11(cv::Str message)
{
    if (PopupScreen* screen = GetPopupLink(kListPopup))
        screen->ReceiveMessage(message);
}

void PopupManager::Refresh4(int32_t)
{
    if (IsPopupOpen(4))
        if (PopupScreen* screen = GetPopupLink(4))
            screen->Refresh();
}

void PopupManager::SetPanelLabel(int32_t id, System::Object* value)
{
    if (!IsPopupOpen(id))
        return;
    // The screen of the dictionary record goes first; without one the label goes to the component
    // on the registered popup's root.
    if (PopupScreen* screen = GetPopupLink(id))
        screen->SetLabel(value);
    else if (PopupScreenComponent* component = ScreenOf(GetInstance()->GetRoot(id)))
        component->SetLabel(value);
}

bool PopupManager::CheckManagerStates()
{
    // The early return leaves the scene manager's pending state unasked, so it is still there for
    // a later call once the message box and the back key no longer hold things up.
    if (MessageBoxManager::IsBusy() || PopupState().backKeySpent)
        return true;
    GameSceneManager* flow = GameSceneManager::GetExisting();
    return flow != nullptr && flow->ConsumePendingState();
}
void PopupManager::SetBackKeySpent(bool spent) { PopupState().backKeySpent = spent; }
void PopupManager::OpenFieldTalk() { Open(kFieldTalkPopup, nullptr); }

void PopupManager::ShowFieldMessage(VexraEngine::Transform* anchor, cv::Str title, cv::Str body, cv::Str second,
                                    cv::Delegate<void()>* onClose)
{
    // Each message gets a new record in place of the previous one, whose onClose is not called
    // here.
    auto* record = cv::New<FieldMessageRecord>();
    record->anchor = anchor;
    record->title = title;
    record->body = body;
    record->second = second;
    record->onClose = onClose;
    PopupState().fieldMessage = record;
}

// Clears only the open flag: GetFieldMessage still returns the record, so its reader has to look
// at the flag.
void PopupManager::HideFieldMessage()
{
    if (PopupState().fieldMessage != nullptr)
        PopupState().fieldMessage->open = false;
}

FieldMessageRecord* PopupManager::GetFieldMessage() { return PopupState().fieldMessage; }

void PopupManager::ShowPopup50(bool flag, int32_t oldValue, int32_t newValue)
{
    auto* record = cv::New<ValuePopupRecord>();
    record->id = kStatusChangePopup;
    record->flag = flag;
    record->oldValue = oldValue;
    record->newValue = newValue;
    // The values are stored before the id is marked open, so code that sees popup 50 open finds
    // them in place.
    PopupState().valuePopup = record;
    Open(kStatusChangePopup, nullptr);
}

ValuePopupRecord* PopupManager::GetValuePopup() { return PopupState().valuePopup; }

// Returns to the state before first use without closing anything. Clearing the two tag flags lets
// the searches for the scene target and the sound manager be tried again.
void PopupManager::Reset()
{
    PopupState().popups = nullptr;
    PopupState().fieldMessage = nullptr;
    PopupState().valuePopup = nullptr;
    PopupState().instance = nullptr;
    PopupState().sceneTagUndefined = false;
    PopupState().rootRefreshes = 0;
    PopupState().soundTagUndefined = false;
    PopupState().backKeySpent = false;
}

namespace
{
// The banner of the holder, made under the interface root when missing or destroyed.
DelayedActionRunner* NoticeBanner(cv::Ref<DelayedActionRunner>& holder, const char* prefabPath)
{
    if (holder.IsNull())
    {
        VexraEngine::Transform* made = UIManager::GetInstance()->CreateUnderRoot(cv::Str(prefabPath));
        cv::Ref<DelayedActionRunner> banner(made != nullptr ? made->GetComponent<DelayedActionRunner>() : nullptr);
        if (made != nullptr && banner.IsNull())
            VexraEngine::Debug::LogError(cv::Str("PopupManager: the notice banner at \"") + cv::Str(prefabPath) +
                                         cv::Str("\" has no banner behaviour."));
        // holder is the caller's own field, noticeA or noticeB, so the banner found here is used
        // again by the next notice.
        holder = banner;
    }
    return holder.IsNull() ? nullptr : holder.Get();
}
}  // namespace

void PopupManager::ShowNoticeA(VexraEngine::Component* target, cv::Str icon, cv::Str text, cv::Str second,
                               System::Object* payload)
{
    if (DelayedActionRunner* banner = NoticeBanner(noticeA, kNoticeBannerAPath))
        banner->Show(target, icon, text, second, payload);
}

void PopupManager::ShowNoticeB(VexraEngine::Component* target, cv::Str, cv::Str text, cv::Str, System::Object* payload)
{
    // Unlike ShowNoticeA this one is dropped while a popup is open, and it passes empty strings
    // for the icon and the second text. ActivatePopup hides it at every activation, but notice A
    // only at the first popup.
    if (GetOpenPopupCount() > 0)
        return;
    if (DelayedActionRunner* banner = NoticeBanner(noticeB, kNoticeBannerBPath))
        banner->Show(target, cv::EmptyString(), text, cv::EmptyString(), payload);
}

void PopupManager::HideNoticeA()
{
    if (!noticeA.IsNull())
        noticeA->Hide();
}

void PopupManager::HideNoticeB()
{
    if (!noticeB.IsNull())
        noticeB->Hide();
}

void PopupManager::ShowSpeech(VexraEngine::Transform* target, cv::Str text, cv::Delegate<void()>* onClose)
{
    if (GetOpenPopupCount() > 0)
        return;
    if (speechWindow.IsNull())
        speechWindow = cv::Ref<VexraEngine::Transform>(UIManager::GetInstance()->CreateUnderRoot(cv::Str(kSpeechWindowPath)));
    if (speechWindow.IsNull())
        return;
    VexraEngine::Transform* window = speechWindow.Get();
    // With a destroyed or null target the window keeps following the one it had before.
    if (auto* follow = window->GetComponent<UIFollowTargetHud>(); follow != nullptr && Alive(target))
        follow->target = target;
    if (auto* label = ScreenParts::PartAt<NGUI::UILabel>(window, {0, 0}))
        label->set_text(text);
    // A speech shown over one still open takes its place, and the earlier callback is not called.
    speechClosed = onClose;
    window->get_gameObject()->SetActive(true);
}

void PopupManager::HideSpeech()
{
    // A window already hidden ends here, so repeated calls are harmless.
    if (speechWindow.IsNull() || !speechWindow->get_gameObject()->get_activeSelf())
        return;
    speechWindow->get_gameObject()->SetActive(false);
    if (cv::Delegate<void()>* closed = speechClosed)
    {
        // Cleared before the call, so a callback that shows another speech can set its own without
        // having it wiped afterwards.
        speechClosed = nullptr;
        closed->Invoke();
    }
}

VexraEngine::Transform* PopupManager::GetShownSpeech() const
{
    return !speechWindow.IsNull() && speechWindow->get_gameObject()->get_activeSelf() ? speechWindow.Get() : nullptr;
}

// Finds the sound manager by tag and caches it. A destroyed one is searched for again, and so is
// one not found yet, at each call; only an undefined tag stops the search until Reset. Callers
// must expect null.
SoundManager* PopupManager::GetSoundManager()
{
    if (!cv::Ref<SoundManager>(soundManager).IsNull())
        return soundManager;
    soundManager = nullptr;
    if (PopupState().soundTagUndefined)
        return nullptr;
    try
    {
        cv::Ref<VexraEngine::GameObject> found(VexraEngine::GameObject::FindGameObjectWithTag(cv::Str(SoundManager::kSoundTag)));
        if (!found.IsNull())
        {
            cv::Ref<SoundManager> manager(found->GetComponent<SoundManager>());
            soundManager = manager.IsNull() ? nullptr : manager.Get();
        }
    }
    catch (System::Exception*)
    {
        PopupState().soundTagUndefined = true;
    }
    return soundManager;
}
}  // namespace Game
