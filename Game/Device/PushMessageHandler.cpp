/*
 * Connects the push SDK's two callbacks to the log and to the notification manager. Subscribe
 * registers the free functions OnTokenReceived and OnMessageReceived, then sets the manager up;
 * from then on the SDK calls them directly. OnMessageReceived checks the entries, has ParseId
 * convert the id and hands the result to the manager's ShowNow. The callbacks ignore their first
 * argument and reach the manager through its get_Instance.
 */
#include "Game/Device/PushMessageHandler.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "Game/Common/CryptoUtil.h"
#include "Kits/Analytics/Analytics.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
struct HandlerStatics
{
    PushMessageHandler* instance = nullptr;
};

void OnTokenReceived(void*, const std::string& token)
{
    // The token addresses this device: only its digest is logged.
    VexraEngine::Debug::Log(cv::Str("Push registration token (MD5): ") + CryptoUtil::Md5HexOfText(cv::Str(token.c_str())));
}

bool ParseId(const std::string& text, int32_t& id)
{
    // Without this test an empty text would pass as id 0, since strtoll stops at once on the
    // terminator.
    if (text.empty())
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // reject a good id.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The end test refuses trailing characters such as "12a"; the range test refuses 2147483648,
    // which fits a long long but not an int32_t.
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
        return false;
    id = static_cast<int32_t>(value);
    return true;
}

void OnMessageReceived(void*, const analytics::Message& message)
{
    if (message.notificationOpened)
        return;
    const auto title = message.data.find(PushMessageHandler::kTitleKey);
    const auto text = message.data.find(PushMessageHandler::kTextKey);
    const auto idText = message.data.find(PushMessageHandler::kIdKey);
    int32_t id = 0;
    // The order matters: the iterators are compared with end() before ParseId reads through
    // idText.
    if (title == message.data.end() || text == message.data.end() || idText == message.data.end() ||
        !ParseId(idText->second, id))
    {
        VexraEngine::Debug::LogError(CV_LIT(u"PushMessageHandler: a data message without a title, a text and a decimal id is not shown."));
        return;
    }
    // A managed exception is logged here and does not travel back into the SDK that made the call.
    try
    {
        NotificationManager* manager = NotificationManager::get_Instance();
        if (manager != nullptr)
            manager->ShowNow(cv::Str(title->second.c_str()), cv::Str(text->second.c_str()), id, nullptr, cv::Str(), -1);
    }
    catch (System::Exception* e)
    {
        VexraEngine::Debug::LogError(cv::Str("PushMessageHandler: showing a data message failed: ") + e->message);
    }
}
}  // namespace

PushMessageHandler* PushMessageHandler::get_Instance()
{
    HandlerStatics& statics = cv::Statics<HandlerStatics>();
    if (statics.instance == nullptr)
        statics.instance = cv::New<PushMessageHandler>();
    return statics.instance;
}

void PushMessageHandler::Subscribe()
{
    VEXRA_ASSERT_MAIN_THREAD();  // the notification manager is set up here
    // One try covers all the steps, so a throw from either registration also skips the manager's
    // setup.
    try
    {
        analytics::AddTokenReceivedHandler(&OnTokenReceived, nullptr);
        analytics::AddMessageReceivedHandler(&OnMessageReceived, nullptr);
        if (NotificationManager* manager = NotificationManager::get_Instance())
            manager->Setup(false, 0, false);
    }
    catch (...)
    {
        // The title screen goes on whatever failed here.
    }
}
}  // namespace Game
