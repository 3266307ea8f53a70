/*
 * Keeps the popups' state as plain records in one shared block: a dictionary from id to screen and
 * active flag, plus the field message and the value change last shown. Nothing is drawn here; Open
 * and Close maintain the records, and the other calls find a record and pass a refresh, message or
 * value to its screen. An id without a record, or a record without a screen, is passed over
 * silently.
 */
#include "Game/UI/PopupManager.h"

#include "Game/Flow/GameSceneManager.h"
#include "Game/UI/MessageBoxManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
struct PopupStatics
{
    // Null until the first Open and again after Reset, so each use has to test it.
    cv::Dictionary<int32_t, PopupRecord*>* popups = nullptr;
    FieldMessageRecord* fieldMessage = nullptr;
    ValuePopupRecord* valuePopup = nullptr;
};
PopupStatics& PopupState() { return cv::Statics<PopupStatics>(); }

PopupRecord* Find(int32_t id)
{
    PopupRecord* record = nullptr;
    if (PopupState().popups != nullptr)
        PopupState().popups->TryGetValue(id, record);
    return record;
}
}  // namespace

void PopupManager::Open(int32_t id, PopupScreen* screen)
{
    if (PopupState().popups == nullptr)
        PopupState().popups = cv::New<cv::Dictionary<int32_t, PopupRecord*>>();
    // A new record starts active, so opening an id again also undoes an earlier SetActive(id,
    // false).
    auto* record = cv::New<PopupRecord>();
    record->screen = screen;
    PopupState().popups->set_Item(id, record);
}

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
    // A popup closed by an earlier screen's redraw is still in this list and is redrawn; one
    // opened meanwhile is not. The active flag is read at each turn, so a change made during the
    // loop counts.
    for (PopupRecord* record : *records)
        if (record->active && record->screen != nullptr)
            record->screen->Refresh();
}

void PopupManager::ClearPopups()
{
    if (PopupState().popups != nullptr)
        PopupState().popups->Clear();
}

void PopupManager::SetActive(int32_t id, bool active)
{
    if (PopupRecord* record = Find(id))
        record->active = active;
}

bool PopupManager::IsPopupOpen(int32_t id)
{
    PopupRecord* record = Find(id);
    return record != nullptr && record->active;
}

PopupScreen* PopupManager::GetPopupLink(int32_t id)
{
    PopupRecord* record = Find(id);
    return record != nullptr ? record->screen : nullptr;
}

void PopupManager::SendToPopup11(cv::Str message)
{
    // Unlike SetPanelLabel, this does not ask for the active flag, so a hidden list popup receives
    // the message too.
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
    if (IsPopupOpen(id))
        if (PopupScreen* screen = GetPopupLink(id))
            screen->SetLabel(value);
}

bool PopupManager::CheckManagerStates()
{
    // The early return leaves the flow's pending state unconsumed while a box is busy, so a later
    // call can still take it.
    if (MessageBoxManager::IsBusy())
        return true;
    GameSceneManager* flow = GameSceneManager::GetExisting();
    return flow != nullptr && flow->ConsumePendingState();
}
void PopupManager::OpenFieldTalk() { Open(kFieldTalkPopup, nullptr); }

void PopupManager::ShowFieldMessage(VexraEngine::Transform* anchor, cv::Str title, cv::Str body, cv::Str second,
                                    cv::Delegate<void()>* onClose)
{
    auto* record = cv::New<FieldMessageRecord>();
    record->anchor = anchor;
    record->title = title;
    record->body = body;
    record->second = second;
    record->onClose = onClose;
    PopupState().fieldMessage = record;
}

void PopupManager::HideFieldMessage()
{
    // Only the flag changes: the record stays readable through GetFieldMessage, and `onClose` is
    // not called here.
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
    PopupState().valuePopup = record;
    Open(kStatusChangePopup, nullptr);
}

ValuePopupRecord* PopupManager::GetValuePopup() { return PopupState().valuePopup; }

void PopupManager::Reset()
{
    // Goes further than ClearPopups, which empties the dictionary but keeps the field message and
    // the value popup.
    PopupState().popups = nullptr;
    PopupState().fieldMessage = nullptr;
    PopupState().valuePopup = nullptr;
}
}  // namespace Game
