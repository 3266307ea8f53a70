#include "Game/UI/UiHelper02.h"

#include <string>

#include "Game/Common/ValueConvert.h"
#include "Game/Player/ServerResultHandlers.h"
#include "Game/Server/NoticeService.h"
#include "Game/Common/Localization.h"
#include "Game/UI/UIManager.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
constexpr char16_t kNoticeText20012[] = u"notice_text_20012";
constexpr char16_t kNoticeText20013[] = u"notice_text_20013";
constexpr char16_t kSystemTitlePrefix[] = u"[";
constexpr char16_t kSystemTitleKey[] = u"notice_system_title";
constexpr char16_t kSystemTitleSuffix[] = u"]";

cv::Str Lit(const char16_t* text)
{
    return cv::Str(cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text))));
}

// The text form of a required answer value.
cv::Str RequiredText(System::Object* value)
{
    if (value == nullptr)
        cv::ThrowNullReference();
    return ValueConvert::ToText(value);
}
}  // namespace

// A fixed notice by its code: 20012 and 20013 have one each, other codes none.
void ServerResultHandlers::OnResult5001(int32_t, RequestCallbacks* request)
{
    GuardedResult(5001, [&] {
        const int32_t code = ValueConvert::ToInt(ResultReader::Answer(request)->Get(CV_LIT(u"f5001a")));
        if (code == ResultCodes::kNotice20012)
            UiHelper02::AddNotice(cv::EmptyString(), Lit(kNoticeText20012));
        else if (code == ResultCodes::kNotice20013)
            UiHelper02::AddNotice(cv::EmptyString(), Lit(kNoticeText20013));
    });
}

// A message of a channel: 1 a player's notice; 100 a system message, in the banner line and as a
// notice under the system title; 101-104 typed notices; other channels nothing.
void ServerResultHandlers::OnResult5002(int32_t, RequestCallbacks* request)
{
    GuardedResult(5002, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const cv::Str sender = RequiredText(answer->Get(CV_LIT(u"nameText")));
        const int32_t channel = ValueConvert::ToInt(answer->Get(CV_LIT(u"kindCode")));
        const cv::Str message = RequiredText(answer->Get(CV_LIT(u"kindText")));
        if (channel == 1)
            UiHelper02::AddNotice(sender, message);
        else if (channel == 100)
        {
            UIManager::GetInstance()->ShowBannerText(message);
            const cv::Str title =
                cv::Concat({Lit(kSystemTitlePrefix), Localization::Get(Lit(kSystemTitleKey)), Lit(kSystemTitleSuffix)});
            UiHelper02::AddNotice(title, message);
        }
        else if (channel >= 101 && channel <= 104)
            UiHelper02::AddTypedNotice(sender, message, channel);
    });
}

// The unread notice count: kept by the notice service and shown.
void ServerResultHandlers::OnResult5003(int32_t, RequestCallbacks* request)
{
    GuardedResult(5003, [&] {
        const int32_t count = ValueConvert::ToInt(ResultReader::Answer(request)->Get(CV_LIT(u"confirmByte")));
        NoticeService::get_Instance()->set_Count(count);
        UiHelper02::SetCount(count);
    });
}
}  // namespace Game
