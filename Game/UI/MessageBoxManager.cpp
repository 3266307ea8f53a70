/*
 * Keeps a record of the message boxes asked for and writes each one to the log; nothing is drawn
 * here. Show returns a new dialog and remembers it in one shared state, where IsBusy reads its
 * open flag. TouchConfirmsMessageBox polls that flag and answers the waiting dialog through
 * Confirm, which clears the flag and runs the callback.
 */
#include "Game/UI/MessageBoxManager.h"

#include "Kits/Corvic/Runtime.h"
#include "Game/Common/GameLog.h"

namespace Game
{
namespace
{
struct MessageBoxStatics
{
    cv::Str lastKey;
    int32_t shown = 0;
    MessageDialog* lastDialog = nullptr;
};
MessageBoxStatics& MessageBoxState() { return cv::Statics<MessageBoxStatics>(); }
}  // namespace

void MessageBoxManager::ShowMessageKey(cv::Str key)
{
    MessageBoxState().lastKey = key;
    ++MessageBoxState().shown;
    GameLog::Info(cv::Str("Message box: ") + (key.IsNull() ? cv::Str("<null>") : key));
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
    // The new dialog replaces the last one even if that one is still open; from then on the new
    // one alone decides IsBusy.
    MessageBoxState().lastDialog = dialog;
    ++MessageBoxState().shown;
    GameLog::Info(cv::Str("Message box: ") + (text.IsNull() ? cv::Str("<null>") : text));
    return dialog;
}

MessageDialog* MessageBoxManager::LastDialog() { return MessageBoxState().lastDialog; }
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
            // IsBusy has just found a last dialog, so this is not null. Returning after one
            // confirmation keeps a second touch of the same frame from answering a box that the
            // callback has just shown.
            MessageDialog* dialog = MessageBoxManager::LastDialog();
            GameLog::Info(cv::Str("Message box confirmed: ") + (dialog->text.IsNull() ? cv::Str("<null>") : dialog->text));
            dialog->Confirm();
            return;
        }
}
}  // namespace Game
