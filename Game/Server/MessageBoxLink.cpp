#include "Game/Server/MessageBoxLink.h"

#include "Game/Common/GameLog.h"

namespace Game
{
namespace
{
// Set once at registration, read on the main thread: plain static storage.
MessageBoxKeyShower messageBoxKeyShower = nullptr;
}  // namespace

void SetMessageBoxKeyShower(MessageBoxKeyShower shower) { messageBoxKeyShower = shower; }

void ShowMessageBoxKey(cv::Str key)
{
    if (messageBoxKeyShower != nullptr)
        messageBoxKeyShower(key);
    else
        GameLog::Info(cv::Str("Message box (none shown): ") + (key.IsNull() ? cv::Str("<null>") : key));
}
}  // namespace Game
