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
};
MessageBoxStatics& S() { return cv::Statics<MessageBoxStatics>(); }
}  // namespace

void MessageBoxManager::ShowMessageKey(cv::Str key)
{
    S().lastKey = key;
    ++S().shown;
    GameLog::Info(cv::Str("Message box: ") + (key.IsNull() ? cv::Str("<null>") : key));
}

cv::Str MessageBoxManager::LastKey() { return S().lastKey; }
int32_t MessageBoxManager::ShownCount() { return S().shown; }
}  // namespace Game
