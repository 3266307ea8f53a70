// The handlers of the answers that only the layers above the player's state act on: the login
// check starts the game flow (FlowLink), the dated entries and the notices go to the screens
// (GameUi). Until those layers set their links the answers are still read (a bad read fails the
// handler as any other's) and change nothing above the player's state.
#include <string>

#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Player/Links/ChatLink.h"
#include "Game/Player/Links/FlowLink.h"
#include "Game/Player/Links/GameUi.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Server/Stores/NoticeService.h"
#include "Game/Server/Messages/ServerRecordList.h"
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

cv::Str NoticeLiteral(const char16_t* text)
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

// The check answer: mode 3 starts the game flow.
void ServerResultHandlers::OnResult1102(int32_t, RequestCallbacks* request)
{
    GuardedResult(1102, [&] {
        if (ResultReader::Int(ResultReader::Answer(request), CV_LIT(u"mainArg")) == ResultCodes::kStartFlowMode)
            FlowLink::StartGameFlow();
    });
}

// The dated entries: the special entry flag is on when an entry active now (server clock) carries
// the special name; each name counts once. Each entry: an int, its name, its start and end texts.
void ServerResultHandlers::OnResult1225(int32_t, RequestCallbacks* request)
{
    GuardedResult(1225, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        ResultReader::Int(answer, CV_LIT(u"mainArg"));
        cv::List<ServerRecord*>* entries = ServerRecords::Of(ResultReader::List(answer, CV_LIT(u"f1225a")));
        if (entries == nullptr)
            return;
        GameUi::SetSpecialEntryFlag(false);
        const int64_t now = ServerClock::NowUnixMillis();
        auto* seen = cv::New<cv::List<cv::Str>>();
        for (ServerRecord* entry : *entries)
        {
            const cv::Str name = ServerRecords::Text(entry, 1);
            if (!GameUi::IsActiveNow(ServerRecords::Text(entry, 2), ServerRecords::Text(entry, 3), now))
                continue;
            if (seen->Contains(name))
                continue;
            seen->Add(name);
            if (!name.IsNull() && name == GameUi::SpecialEntryName())
                GameUi::SetSpecialEntryFlag(true);
        }
    });
}

// A fixed notice by its code: 20012 and 20013 have one each, other codes none.
void ServerResultHandlers::OnResult5001(int32_t, RequestCallbacks* request)
{
    GuardedResult(5001, [&] {
        const int32_t code = ValueConvert::ToInt(ResultReader::Answer(request)->Get(CV_LIT(u"f5001a")));
        if (code == ResultCodes::kNotice20012)
            GameUi::AddNotice(cv::EmptyString(), NoticeLiteral(kNoticeText20012), 0);
        else if (code == ResultCodes::kNotice20013)
            GameUi::AddNotice(cv::EmptyString(), NoticeLiteral(kNoticeText20013), 0);
    });
}

// A message of a channel: 1 a player's notice, and a line of the chat (ChatLink.h); 100 a system message, in the banner line and as a
// notice under the system title; 101-104 typed notices; other channels nothing.
void ServerResultHandlers::OnResult5002(int32_t, RequestCallbacks* request)
{
    GuardedResult(5002, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const cv::Str sender = RequiredText(answer->Get(CV_LIT(u"nameText")));
        const int32_t channel = ValueConvert::ToInt(answer->Get(CV_LIT(u"kindCode")));
        const cv::Str message = RequiredText(answer->Get(CV_LIT(u"kindText")));
        if (channel == 1)
        {
            GameUi::AddNotice(sender, message, 0);
            ChatLink::AddLine(sender, message);
        }
        else if (channel == 100)
        {
            GameUi::ShowBannerText(message);
            const cv::Str title = cv::Concat({NoticeLiteral(kSystemTitlePrefix), Localization::Get(NoticeLiteral(kSystemTitleKey)),
                                              NoticeLiteral(kSystemTitleSuffix)});
            GameUi::AddNotice(title, message, 0);
        }
        else if (channel >= 101 && channel <= 104)
            GameUi::AddNotice(sender, message, channel);
    });
}

// The unread notice count: kept by the notice service and shown; the chat takes the confirmed
// byte as the channel it joined (ChatLink.h).
void ServerResultHandlers::OnResult5003(int32_t, RequestCallbacks* request)
{
    GuardedResult(5003, [&] {
        const int32_t count = ValueConvert::ToInt(ResultReader::Answer(request)->Get(CV_LIT(u"confirmByte")));
        NoticeService::get_Instance()->set_Count(count);
        GameUi::SetNoticeCount(count);
        ChatLink::SetChannel(count);
    });
}
}  // namespace Game
