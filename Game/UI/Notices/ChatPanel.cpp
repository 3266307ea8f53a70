/*
 * Carries received chat lines to the screen and typed messages to the server. Received lines enter
 * the store's queue through the hooks, and the store's callback makes an open panel drain them
 * into the log view, which rebuilds its label from its rows. Outgoing text is filtered and sent as
 * a request; sending adds nothing to the log itself. The panel sets the store's callbacks in Start
 * and clears them in OnDestroy, so lines that arrive between two screens stay queued until the
 * next Start.
 */
#include "Game/UI/Notices/ChatPanel.h"

#include <string>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Player/Links/ChatLink.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Messages/WireKeys.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// The markup the kit's label reads, removed from a typed message.
constexpr const char16_t* kChatRemovedTexts[] = {u"[-]", u"[b]", u"[/b]", u"[i]", u"[/i]",
                                                 u"[u]", u"[/u]", u"[s]", u"[/s]"};

std::u16string ChatUnits(cv::Str text)
{
    // A null or empty string becomes an empty one here, so the characters are read only when there
    // are some.
    return cv::Str::IsNullOrEmpty(text) ? std::u16string() : std::u16string(text.Chars(), text.Length());
}

cv::Str ChatText(const std::u16string& units)
{
    return cv::Str(cv::NewString(units.data(), static_cast<int32_t>(units.size())));
}

void ChatRemoveAll(std::u16string& text, const std::u16string& what)
{
    // An empty search text is found at every position and erasing it changes nothing, so the loop
    // below would never end. Filter does pass one whenever the message holds no colour code.
    if (what.empty())
        return;
    // The erase moves the rest of the text left, so the search goes on from the same index: in
    // "a[b][b]c" both hits are at 1.
    for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

bool ChatIsHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// The first colour code "[RRGGBB]" of the text, empty when it holds none.
std::u16string ChatFirstColourCode(const std::u16string& text)
{
    // The bound keeps text[at + 7] inside the text; a bracket further right has even less room, so
    // the loop can end there. In "x[FF8800]y" the bracket is at 1, 1 + 8 fits the 10 units, the
    // closing bracket is at 8 and "[FF8800]" is returned.
    for (size_t at = text.find(u'['); at != std::u16string::npos && at + 8 <= text.size(); at = text.find(u'[', at + 1))
    {
        bool hex = text[at + 7] == u']';
        for (size_t i = 1; hex && i <= 6; ++i)
            hex = ChatIsHex(text[at + i]);
        if (hex)
            return text.substr(at, 8);
    }
    return std::u16string();
}

// A chat request through the gate, answered by its result handler (5001's notices, 5003's channel).
bool ChatSend(int32_t code, ParamBag* params)
{
    // The code picks both the request and its result handler, so the callers hand over only the
    // parameters.
    return ServerCallGate::Send(code, params, true, ServerResultHandlers::DefaultHandler(code), nullptr, nullptr,
                                nullptr);
}

// The line cut to the limit, a surrogate pair kept whole.
size_t ChatCutLength(const std::u16string& line)
{
    if (line.size() <= static_cast<size_t>(InputFieldItem::kMaxLineLength))
        return line.size();
    size_t length = InputFieldItem::kMaxLineLength;
    // A high surrogate as the last kept unit has its other half just past the cut. In a 300-unit
    // line with a pair at 255 and 256 the cut falls to 255 units, dropping the whole pair.
    if (line[length - 1] >= 0xD800 && line[length - 1] <= 0xDBFF)
        --length;
    return length;
}

// A typed channel number: an optional sign and decimal digits, saturated far outside the
// channels; false for anything else.
bool ChatParseChannel(cv::Str text, int64_t& value)
{
    const std::u16string units = ChatUnits(text);
    size_t at = 0;
    while (at < units.size() && units[at] == u' ')
        ++at;
    bool negative = false;
    // The index steps past either sign, but only a minus sets the flag.
    if (at < units.size() && (units[at] == u'-' || units[at] == u'+'))
        negative = units[at++] == u'-';
    // An empty text, one of spaces only and one that ends at its sign stop here, before a missing
    // digit could pass as 0.
    if (at >= units.size())
        return false;
    int64_t number = 0;
    for (; at < units.size() && units[at] != u' '; ++at)
    {
        if (units[at] < u'0' || units[at] > u'9')
            return false;
        // Above 100000 the number stops growing while further digits are still checked, so a long
        // input cannot overflow: "1234567" stays at 123456, which is far enough out for
        // ClampChannel.
        number = number > 100000 ? number : number * 10 + (units[at] - u'0');
    }
    while (at < units.size() && units[at] == u' ')
        ++at;
    // Only spaces may follow the digits: " 12 " gives 12, "12 3" is refused.
    if (at != units.size())
        return false;
    value = negative ? -number : number;
    return true;
}
}  // namespace

// --- The store -----------------------------------------------------------------------------------

ChatMessageStore::ChatMessageStore() : lines(cv::New<cv::List<cv::Str>>()) {}

void ChatMessageStore::Queue(cv::Str line)
{
    // The null test comes first because the length is read only from a real string.
    if (!line.IsNull() && line.Length() > kMaxLineLength)
        line = cv::Str(cv::NewString(line.Chars(), kMaxLineLength));
    // Room is made before the line is added, so the count never passes kMaxQueued: with 200 lines
    // waiting, the oldest goes and the new one becomes the 200th.
    while (lines->get_Count() >= kMaxQueued)
        lines->RemoveAt(0);
    lines->Add(line);
}

void ChatMessageStore::SetChannel(int32_t value)
{
    // The channel is stored before the callbacks run, because the panel's label refresh reads it
    // back through get_Channel. The notice is queued before onMessage for the same reason: that
    // callback drains the queue.
    channel = value;
    Queue(cv::Format(Localization::Get(CV_LIT(kChannelNoticeKey)), value));
    if (onMessage != nullptr)
        onMessage->Invoke();
    if (onChannelChanged != nullptr)
        onChannelChanged->Invoke();
}

void ChatMessageStore::AddMessage(cv::Str sender, cv::Str text)
{
    // A null sender or text is formatted as an empty one, so "mika" with a null text gives "mika:
    // ".
    Queue(cv::Format(CV_LIT(kLineFormat), sender.IsNull() ? cv::Str(cv::EmptyString()) : sender,
                     text.IsNull() ? cv::Str(cv::EmptyString()) : text));
    if (onMessage != nullptr)
        onMessage->Invoke();
}

cv::Str ChatMessageStore::Dequeue()
{
    if (lines->get_Count() == 0)
        return cv::Str();
    // Queue adds at the end and this takes from the front, so lines leave in the order they came.
    const cv::Str line = (*lines)[0];
    lines->RemoveAt(0);
    return line;
}

// --- The log view --------------------------------------------------------------------------------

void InputFieldItem::Awake() { EnsureLabel(); }

// AppendLine, ScrollToEnd and SetDefaultColor call this first, so they work even before Awake has
// run. A label that is no longer live is looked up again, and the markup is switched off each
// time, which covers a newly found label too.
void InputFieldItem::EnsureLabel()
{
    if (rows == nullptr)
        rows = cv::New<cv::List<cv::Str>>();
    if (!ScreenParts::IsLive(label))
        label = ScreenParts::PartOf<NGUI::UILabel>(get_transform());
    if (label != nullptr)
        label->set_supportEncoding(false);
}

void InputFieldItem::SetDefaultColor(ColorRGBAf color)
{
    defaultColor = color;
    EnsureLabel();
    if (label != nullptr)
        label->set_color(color);
}

void InputFieldItem::AppendLine(cv::Str text)
{
    EnsureLabel();
    const std::u16string units = ChatUnits(text);
    size_t start = 0;
    // The loop ends after the piece that has no break behind it, so every message adds at least
    // one row: an empty text adds one empty row, and "a\nb\n" adds "a", "b" and an empty row.
    for (;;)
    {
        const size_t end = units.find(u'\n', start);
        std::u16string line = units.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        // Splitting at the line feed leaves the carriage return of a "\r\n" break at the end of
        // the piece.
        if (!line.empty() && line.back() == u'\r')
            line.pop_back();
        rows->Add(cv::Str(cv::NewString(line.data(), static_cast<int32_t>(ChatCutLength(line)))));
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    // Trimming waits until all pieces are in, so a message of 60 lines leaves its last 50 and
    // pushes out every older row.
    while (rows->get_Count() > kMaxLines)
        rows->RemoveAt(0);
    ScrollToEnd();
}

// Joins all rows with one break between neighbours and replaces the label's whole text. Nothing is
// added to what the label held, so calling it without new rows, as Start does, is harmless.
void InputFieldItem::ScrollToEnd()
{
    EnsureLabel();
    if (label == nullptr)
        return;
    std::u16string shown;
    for (int32_t i = 0; i < rows->get_Count(); ++i)
    {
        if (i > 0)
            shown += u'\n';
        shown += ChatUnits((*rows)[i]);
    }
    label->set_text(ChatText(shown));
}

// --- Popup 26 ------------------------------------------------------------------------------------

cv::Str TextComposePanel::Filter(cv::Str text)
{
    std::u16string units = ChatUnits(text);
    // The markup goes before the colour code is looked for, so the search runs on what is left:
    // "[b]hi[FF0000]x" becomes "hi[FF0000]x" and then "hix".
    for (const char16_t* removed : kChatRemovedTexts)
        ChatRemoveAll(units, removed);
    ChatRemoveAll(units, ChatFirstColourCode(units));
    return ChatText(units);
}

int32_t TextComposePanel::ClampChannel(int64_t typed)
{
    // The limits are applied in 64 bits and the cast comes last, so no typed number wraps: -5 and
    // 0 give 1, 300 gives 254.
    return static_cast<int32_t>(typed < 2 ? kLowestChannel : typed > kHighestChannel ? kHighestChannel : typed);
}

void TextComposePanel::Awake()
{
    VexraEngine::Transform* root = get_transform();
    channelBox = ScreenParts::ChildAt(root, 4);
    // The entry must be found before channelNumberLabel, which is looked up beneath it.
    channelEntry = UIManager::FindNamed(root, kChannelEntryName);
    channelLabel = ScreenParts::PartAt<NGUI::UILabel>(UIManager::FindNamed(root, kChannelLabelName), {0});
    messageLabel = ScreenParts::PartAt<NGUI::UILabel>(root, {0, 0});
    messageInput = ScreenParts::PartAt<NGUI::UIInput>(root, {0});
    channelNumberLabel = ScreenParts::PartAt<NGUI::UILabel>(channelEntry, {1});
    chatLog = ScreenParts::PartOf<InputFieldItem>(UIManager::FindNamed(root, kLogName));
    ModelTable* settings = ModelTable::get_Instance();
    const int32_t seconds = settings->GetIntValue(CV_LIT(kSendIntervalKey), cv::BoxValue<int32_t>(1));
    sendInterval = static_cast<float>(seconds);
}

void TextComposePanel::Start()
{
    ChatMessageStore* store = ChatMessageStore::get_Instance();
    // The lambdas hold this panel's bare pointer, so OnDestroy has to clear them before the panel
    // is gone.
    store->onMessage = ChatMessageStore::Callback::FromLambda([this] { ShowQueuedMessages(); });
    store->onChannelChanged = ChatMessageStore::Callback::FromLambda([this] { RefreshChannelLabel(); });
    // Lines queued before the callbacks were set are not announced again, so they are drained here
    // once.
    ShowQueuedMessages();
    RefreshChannelLabel();
    if (ScreenParts::IsLive(channelEntry))
    {
        // Only the depth is taken from the panel; x and y are fixed.
        const Vector3f at = get_transform()->get_position();
        channelEntry->set_position(Vector3f(0.0f, 20.0f, at.z));
    }
    if (chatLog != nullptr)
        chatLog->ScrollToEnd();
    prefixSender = ModelTable::get_Instance()->GetIntValue(CV_LIT(kSenderPrefixKey), cv::BoxValue<int32_t>(0)) == 1;
}

void TextComposePanel::OnDestroy()
{
    ChatMessageStore* store = ChatMessageStore::get_Instance();
    store->onMessage = nullptr;
    store->onChannelChanged = nullptr;
}

void TextComposePanel::ShowQueuedMessages()
{
    // A panel that is no longer live returns before touching the queue, which keeps the lines for
    // the next screen.
    if (!ScreenParts::IsLive(this))
        return;
    if (chatLog != nullptr)
        chatLog->SetDefaultColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    ChatMessageStore* store = ChatMessageStore::get_Instance();
    // Lines are taken out even when there is no log view, so the loop still ends; those lines are
    // then dropped.
    while (store->HasMessages())
    {
        const cv::Str line = store->Dequeue();
        if (chatLog != nullptr)
            chatLog->AppendLine(line);
    }
}

void TextComposePanel::RefreshChannelLabel()
{
    if (!ScreenParts::IsLive(this) || channelLabel == nullptr)
        return;
    // Shows the channel the store holds, not the one typed.
    channelLabel->set_text(cv::Concat({Localization::Get(CV_LIT(kChannelTitleKey)), CV_LIT(kChannelSeparator),
                                       cv::DecimalText(ChatMessageStore::get_Instance()->get_Channel())}));
}

cv::Coroutine TextComposePanel::SendCooldown(TextComposePanel* panel, float seconds)
{
    co_yield cv::New<VexraEngine::WaitForSeconds>(seconds);
    // The panel can be destroyed during the wait, so it is checked before the flag is written.
    if (ScreenParts::IsLive(panel))
        panel->canSend = true;
}

bool TextComposePanel::SendMessage()
{
    if (!canSend)
        return false;
    // The interval starts before the text is looked at, so an empty message or a failed send also
    // uses it up.
    canSend = false;
    StartCoroutine(SendCooldown(this, sendInterval));
    // The text is read before the label and the input are emptied below; after that this copy is
    // the only one, and a failed send does not put it back.
    const cv::Str typed = messageLabel != nullptr ? messageLabel->get_text() : cv::Str(cv::EmptyString());
    const cv::Str filtered = Filter(typed);
    if (messageLabel != nullptr)
        messageLabel->set_text(cv::EmptyString());
    if (messageInput != nullptr)
        messageInput->set_value(cv::EmptyString());
    if (cv::Str::IsNullOrEmpty(filtered))
        return false;
    cv::Str message = filtered;
    if (prefixSender)
    {
        UserProfile* profile = UserProfile::get_Instance();
        // Without level info the code stays empty but both separators remain: "hello" goes out as
        // "||hello", and with the code "AB1" as "|ab1|hello".
        const cv::Str code = profile->levelInfo != nullptr ? CommonUtil::ToLowerInvariant(profile->GetProfileCode())
                                                           : cv::Str(cv::EmptyString());
        message = cv::Concat({CV_LIT(kSenderSeparator), code, CV_LIT(kSenderSeparator), filtered});
    }
    auto* params = cv::New<ParamBag>();
    params->Set(CV_LIT(WireKeys::kindCode), cv::BoxValue<int32_t>(kMessageKind));
    params->Set(CV_LIT(WireKeys::kindText), message.Get());
    return ChatSend(5001, params);
}

void TextComposePanel::ShowChannelBox() { ScreenParts::SetShown(channelBox, true); }

void TextComposePanel::HideChannelBox() { ScreenParts::SetShown(channelBox, false); }

bool TextComposePanel::JoinChannel()
{
    const cv::Str typed = channelNumberLabel != nullptr ? channelNumberLabel->get_text() : cv::Str(cv::EmptyString());
    int64_t number = 0;
    bool sent = false;
    if (ChatParseChannel(typed, number))
    {
        auto* params = cv::New<ParamBag>();
        // The clamp comes before the cast to a byte: 300 goes out as 254, where a bare cast would
        // give 44.
        params->Set(CV_LIT(WireKeys::confirmByte), cv::BoxValue<uint8_t>(static_cast<uint8_t>(ClampChannel(number))));
        sent = ChatSend(5003, params);
    }
    else
        GameLog::Error(cv::Format(CV_LIT(u"Chat: the channel '{0}' is no number; nothing joined."),
                                  typed.IsNull() ? cv::Str(cv::EmptyString()) : typed));
    // The store's channel changes only through SetChannel, so right after sending the label still
    // shows the old one; onChannelChanged refreshes it later.
    RefreshChannelLabel();
    HideChannelBox();
    return sent;
}

void TextComposePanel::Close() { PopupManager::GetInstance()->ClosePopup(kPopupId, false); }

namespace
{
// The table has static storage, so the address handed to Install stays valid for the whole run.
// The lambdas capture nothing and fetch the store on each call.
constexpr ChatLink::Hooks kChatHooks = {
    .addLine = [](cv::Str sender, cv::Str text) { ChatMessageStore::get_Instance()->AddMessage(sender, text); },
    .setChannel = [](int32_t channel) { ChatMessageStore::get_Instance()->SetChannel(channel); },
};
}  // namespace

void InstallChatHooks() { ChatLink::Install(&kChatHooks); }

void RegisterChatClasses(cv::Image* image)
{
    cv::RegisterClass<LazySingleton<ChatMessageStore>>(image);
    cv::RegisterClass<ChatMessageStore>(image);
    cv::RegisterClass<InputFieldItem>(image);
    cv::RegisterClass<TextComposePanel>(image);
}
}  // namespace Game
