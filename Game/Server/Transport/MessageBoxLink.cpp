/*
 * Passes message box calls from the lower layers on to the UI through two process-wide function
 * pointers. Each Show function tests its pointer on every call, so a shower set later takes effect
 * from the next box, and setting null goes back to logging.
 */
#include "Game/Server/Transport/MessageBoxLink.h"

#include "Game/Common/GameLog.h"

namespace Game
{
namespace
{
// Set once at registration, read on the main thread: plain static storage.
constinit MessageBoxKeyShower messageBoxKeyShower = nullptr;
constinit MessageDialogShower messageDialogShower = nullptr;

void LogUnshown(cv::Str text)
{
    // A null text is spelled out, which keeps it apart from an empty one in the log.
    GameLog::Info(cv::Str("Message box (none shown): ") + (text.IsNull() ? cv::Str("<null>") : text));
}
}  // namespace

void SetMessageBoxKeyShower(MessageBoxKeyShower shower) { messageBoxKeyShower = shower; }

void ShowMessageBoxKey(cv::Str key)
{
    if (messageBoxKeyShower != nullptr)
        messageBoxKeyShower(key);
    else
        LogUnshown(key);
}

void SetMessageDialogShower(MessageDialogShower shower) { messageDialogShower = shower; }
MessageDialogShower GetMessageDialogShower() { return messageDialogShower; }

System::Object* ShowMessageDialog(int32_t type, cv::Str text, cv::Delegate<void()>* onConfirm,
                                  cv::Delegate<void()>* onSecond, cv::Str iconName, cv::Str valueText, cv::Str text3,
                                  cv::Str text4)
{
    if (messageDialogShower != nullptr)
        return messageDialogShower(type, text, onConfirm, onSecond, iconName, valueText, text3, text4);
    LogUnshown(text);
    return nullptr;
}
}  // namespace Game
