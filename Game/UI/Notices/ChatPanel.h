#pragma once
// Chat: the store of received lines, the log view that shows them and popup 26's screen.
//
// - ChatMessageStore (a lazy singleton, least form): the queue of chat lines waiting to be shown,
//   the current channel and two callbacks, one each (a new assignment replaces the old one).
//   AddMessage queues "sender: text" and calls onMessage; SetChannel keeps the channel, queues the
//   localised notice kChannelNoticeKey ("{0}" the channel) and calls both callbacks. The queue
//   keeps the newest kMaxQueued lines, each cut to kMaxLineLength: lines pushed while no chat
//   screen is open wait here. The request layer's chat link (5002 lines of kind 1, the channel
//   5003 confirms) reaches it through InstallChatHooks.
//
// - InputFieldItem, the log view (least form): the label on its own object shows the newest
//   kMaxLines lines, one a row. AppendLine splits a message at its line breaks and cuts each line
//   to kMaxLineLength UTF-16 units (never inside a surrogate pair). The label's markup is off, so
//   a colour or link code in another player's line prints as the characters it is.
//
// - TextComposePanel, popup 26 (`ShowPopup26`): child 0 carries the message input (`UIInput`, its
//   label child 0), child 4 the channel box; the children kChannelEntryName (its child 1 the typed
//   channel number), kChannelLabelName (its child 0 the channel label) and kLogName (the log view)
//   are found by name at any depth. SendMessage sends one message a send interval (the model
//   table's kSendIntervalKey, whole seconds, 1 by default): the label's text loses the nine markup
//   texts of kRemovedTexts and then every occurrence of the first colour code ("[RRGGBB]") it
//   holds, the input is emptied and, when anything is left, request 5001 (kind 1) carries it,
//   with the player's code between two kSenderSeparator in front while the model table's
//   kSenderPrefixKey is 1. JoinChannel sends 5003 with the typed number limited to 1..254 (a text
//   that is no number joins nothing and is logged).
//
//     Game::ChatMessageStore::get_Instance()->AddMessage(CV_LIT(u"mika"), CV_LIT(u"hello"));
//
// Main thread only; the store's callbacks run in the frame update that handles the chat replies.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Common/Singleton.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/NGUI/UIInput.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
class ChatMessageStore final : public LazySingleton<ChatMessageStore>
{
public:
    using Callback = cv::Delegate<void()>;
    static constexpr int32_t kMaxQueued = 200;
    // A queued line longer than this is cut (the log view cuts its rows shorter still).
    static constexpr int32_t kMaxLineLength = 16384;
    static constexpr const char16_t kChannelNoticeKey[] = u"chat_channel_joined";
    static constexpr const char16_t kLineFormat[] = u"{0}: {1}";

    cv::List<cv::Str>* lines = nullptr;
    int32_t channel = 1;
    Callback* onMessage = nullptr;
    Callback* onChannelChanged = nullptr;

    ChatMessageStore();
    int32_t get_Channel() const { return channel; }
    void SetChannel(int32_t value);
    void AddMessage(cv::Str sender, cv::Str text);
    bool HasMessages() const { return lines->get_Count() > 0; }
    // The oldest queued line; null when none is queued.
    cv::Str Dequeue();

    CV_CLASS(ChatMessageStore, LazySingleton<ChatMessageStore>,
             CV_NONSERIALIZED(lines, channel, onMessage, onChannelChanged));

private:
    void Queue(cv::Str line);
};

class InputFieldItem final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kMaxLines = 50;
    static constexpr int32_t kMaxLineLength = 256;

    NGUI::UILabel* label = nullptr;
    cv::List<cv::Str>* rows = nullptr;
    ColorRGBAf defaultColor{1.0f, 1.0f, 1.0f, 1.0f};

    void Awake();
    void AppendLine(cv::Str text);
    // Lays the rows out again with the newest at the bottom.
    void ScrollToEnd();
    int32_t get_RowCount() const { return rows != nullptr ? rows->get_Count() : 0; }
    cv::Str RowAt(int32_t index) const { return (*rows)[index]; }
    void SetDefaultColor(ColorRGBAf color);

    CV_CLASS(InputFieldItem, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(label, rows, defaultColor),
             CV_METHODS(Awake, AppendLine, ScrollToEnd));

private:
    void EnsureLabel();
};

class TextComposePanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 26;
    static constexpr int32_t kMessageKind = 1;
    static constexpr int32_t kLowestChannel = 1;
    static constexpr int32_t kHighestChannel = 254;
    static constexpr const char16_t kChannelEntryName[] = u"ChannelEntry";
    static constexpr const char16_t kChannelLabelName[] = u"ChannelTitle";
    static constexpr const char16_t kLogName[] = u"ChatLog";
    static constexpr const char16_t kSendIntervalKey[] = u"chat_send_interval";
    static constexpr const char16_t kSenderPrefixKey[] = u"chat_sender_prefix";
    static constexpr const char16_t kChannelTitleKey[] = u"chat_channel_title";
    static constexpr const char16_t kChannelSeparator[] = u" ";
    static constexpr const char16_t kSenderSeparator[] = u"|";

    VexraEngine::Transform* channelBox = nullptr;
    VexraEngine::Transform* channelEntry = nullptr;
    NGUI::UILabel* channelLabel = nullptr;
    NGUI::UILabel* messageLabel = nullptr;
    NGUI::UIInput* messageInput = nullptr;
    NGUI::UILabel* channelNumberLabel = nullptr;
    InputFieldItem* chatLog = nullptr;
    bool prefixSender = false;
    float sendInterval = 1.0f;
    bool canSend = true;

    // The text as sent: the removed texts, then the first colour code's every occurrence, gone.
    static cv::Str Filter(cv::Str text);
    // The channel a typed number joins: below 2 gives 1, 255 or more 254.
    static int32_t ClampChannel(int64_t typed);

    void Awake();
    void Start();
    void OnDestroy();
    void ShowQueuedMessages();
    void RefreshChannelLabel();
    // False when nothing was sent (the interval runs, the filtered text is empty, no send).
    bool SendMessage();
    void ShowChannelBox();
    void HideChannelBox();
    // False when nothing was sent.
    bool JoinChannel();
    void Close();

    CV_CLASS(TextComposePanel, PopupScreenComponent,
             CV_NONSERIALIZED(channelBox, channelEntry, channelLabel, messageLabel, messageInput, channelNumberLabel,
                              chatLog, prefixSender, sendInterval, canSend),
             CV_METHODS(Awake, Start, OnDestroy, ShowQueuedMessages, RefreshChannelLabel, SendMessage, ShowChannelBox,
                        HideChannelBox, JoinChannel, Close));

private:
    static cv::Coroutine SendCooldown(TextComposePanel* panel, float seconds);
};

void RegisterChatClasses(cv::Image* image);
// Sets the request layer's chat link (Game/Player/Links/ChatLink.h) to the store; InstallUiHooks calls it.
void InstallChatHooks();
}  // namespace Game
