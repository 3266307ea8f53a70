#pragma once
// The managed classes of the engine assembly "VexraEngine.dll" that native code binds to, all of them:
// one header per area (below); managed code includes the areas it uses. This header adds the
// registration of every class and the development tool connection's classes.
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/CameraClasses.h"
#include "ScriptingAPI/PhysicsClasses.h"
#include "ScriptingAPI/Physics2DClasses.h"
#include "ScriptingAPI/RendererClasses.h"
#include "ScriptingAPI/AudioClasses.h"
#include "ScriptingAPI/AssetClasses.h"
#include "ScriptingAPI/InputClasses.h"
#include "ScriptingAPI/IMGUIClasses.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/ParticleSystemClasses.h"
#include "ScriptingAPI/TextClasses.h"
#include "ScriptingAPI/UIClasses.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/DebugClasses.h"
#include "ScriptingAPI/SceneManagementClasses.h"
#include "ScriptingAPI/NetworkingClasses.h"
#include "ScriptingAPI/NotificationClasses.h"
#include "ScriptingAPI/AnalyticsClasses.h"
#include "ScriptingAPI/SocialPlatformsClasses.h"
#include "ScriptingAPI/TextEditorClasses.h"
#include "ScriptingAPI/GUILayoutClasses.h"
#include "ScriptingAPI/AndroidBridgeClasses.h"
#include "ScriptingAPI/LegacyNetworkClasses.h"

// Registers the classes of the headers above into the engine assembly's image, base classes first.
void RegisterEngineScriptingClasses(cv::Image* image);

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine::Networking::PlayerConnection
{
CV_NAMESPACE("VexraEngine.Networking.PlayerConnection");

// A message from an attached development tool: the sender's id and the message's bytes.
class MessageEventArgs final : public System::Object
{
public:
    int32_t playerId = 0;
    cv::Array<uint8_t>* data = nullptr;
    CV_CLASS(MessageEventArgs, System::Object, CV_NONSERIALIZED(playerId, data));
};

// The subscribers of one message type: the type's id kept as text (parsed into an identifier at
// every read; a text that is no identifier raises FormatException), how many subscribed, and the
// event their handlers are on.
class MessageTypeSubscribers final : public System::Object
{
public:
    using MessageHandler = cv::Delegate<void(MessageEventArgs*)>;
    cv::Str m_messageTypeId;
    int32_t subscriberCount = 0;
    cv::Event<void(MessageEventArgs*)> messageCallback;

    // A record with no subscriber and an empty event.
    static MessageTypeSubscribers* New();
    System::Guid get_MessageTypeId() const;
    void set_MessageTypeId(System::Guid id) { m_messageTypeId = id.ToString(); }
    // The predicate of the subscriber lookups: whether the record's id is `id`.
    static bool MatchesId(System::Guid id, const MessageTypeSubscribers* record);
    CV_CLASS(MessageTypeSubscribers, System::Object, CV_NONSERIALIZED(m_messageTypeId, subscriberCount),
             CV_NATIVE(messageCallback), CV_METHODS(get_MessageTypeId, set_MessageTypeId, MatchesId));
};
// The subscriptions of the tool's messages and the events of tools connecting and leaving.
class EditorConnectionEvents final : public System::Object
{
public:
    using PlayerIdEvent = cv::Event<void(int32_t)>;
    cv::List<MessageTypeSubscribers*>* subscriptions = nullptr;
    PlayerIdEvent connectionEvent;
    PlayerIdEvent disconnectionEvent;
    static EditorConnectionEvents* New();
    // Hands the message to each subscription of the id in list order (a handler that raises ends
    // the walk and the exception goes on); without one, an error naming the id is logged.
    void InvokeMessageIdSubscribers(System::Guid messageId, cv::Array<uint8_t>* data, int32_t playerId);
    CV_CLASS(EditorConnectionEvents, System::Object, CV_NONSERIALIZED(subscriptions), CV_NATIVE(connectionEvent),
             CV_NATIVE(disconnectionEvent));
};

// The player's end of the development tool connection: one hidden instance, made at first use,
// which the native side reaches through the static callbacks by name.
class PlayerConnection final : public ScriptableObject
{
public:
    EditorConnectionEvents* events = nullptr;
    cv::List<int32_t>* connectedPlayers = nullptr;
    static PlayerConnection* GetInstance();
    static void ConnectedCallbackInternal(int32_t playerId);
    static void DisconnectedCallback(int32_t playerId);
    // The message's bytes copied (null for size 0), then its id parsed as an identifier; a text
    // that is none raises FormatException. The native caller uses DeliverMessage, which logs it.
    static void MessageCallbackInternal(const void* data, uint64_t size, int32_t playerId, cv::Str messageId);
    // MessageCallbackInternal for native callers: nothing raised unwinds into native frames, an
    // exception is logged and false returned.
    static bool DeliverMessage(const void* data, uint64_t size, int32_t playerId, cv::Str messageId);
    CV_CLASS(PlayerConnection, ScriptableObject, CV_NONSERIALIZED(events, connectedPlayers),
             CV_METHODS(ConnectedCallbackInternal, DisconnectedCallback, MessageCallbackInternal));
};
void RegisterPlayerConnectionClasses(cv::Image* image);
}  // namespace VexraEngine::Networking::PlayerConnection

#undef VEXRA_ROW
