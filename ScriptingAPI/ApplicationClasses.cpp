// The managed side of the application services: Application's log and low-memory handlers, the
// epoch clock, the preferences' write failure, the engine's exception, composite formatting, the
// touches array and the logger behind Debug.
#include <atomic>

#include "Kits/Corvic/Convert.h"
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
// --- Application ---------------------------------------------------------------------------------------

namespace
{
// Connects scripts with the application services, keeping handlers, displays, the logger and the
// player connection in static blocks fetched through cv::Statics. Script messages pass the
// logger's filter, become text and reach the internal log calls through the default handler, while
// messages reported by the engine go out through Application's events. Displays are created on
// first use and later replaced as a whole list. Preferences turn a refused write into an
// exception. Incoming player messages are copied into a managed array, then matched by Guid
// against the subscriptions.
struct ApplicationStatics
{
    cv::Event<void()> lowMemory;
    cv::Event<void(cv::Str, cv::Str, LogType)> logMessage;
    cv::Event<void(cv::Str, cv::Str, LogType)> logMessageThreaded;
};
ApplicationStatics& Handlers() { return cv::Statics<ApplicationStatics>(); }
}  // namespace

void Application::CallLowMemory()
{
    // The handler is read once into a local, so the null test and the call use the same delegate
    // even if the event changes in between.
    if (LowMemoryCallback* handler = Handlers().lowMemory.Get())
        handler->Invoke();
}

void Application::CallLogCallback(cv::Str logString, cv::Str stackTrace, LogType type, bool invokedOnMainThread)
{
    // A main-thread message goes to both events, so a handler added to both runs twice for it. A
    // message from another thread skips this one.
    if (invokedOnMainThread)
        if (LogCallback* handler = Handlers().logMessage.Get())
            handler->Invoke(logString, stackTrace, type);
    if (LogCallback* threaded = Handlers().logMessageThreaded.Get())
        threaded->Invoke(logString, stackTrace, type);
}

// --- TouchScreenKeyboard ---------------------------------------------------------------------------------

bool TouchScreenKeyboard::IsSupportedHere() { return IsSupportedOn(static_cast<int32_t>(Application::get_platform())); }

bool Application::HasLogHandlerFor(bool mainThread)
{
    // Mirrors the conditions in CallLogCallback and has to change with them: if this answered
    // false too often, messages would be dropped before a handler saw them.
    return Handlers().logMessageThreaded.Get() != nullptr || (mainThread && Handlers().logMessage.Get() != nullptr);
}

void Application::add_lowMemory(LowMemoryCallback* handler) { Handlers().lowMemory.Add(handler); }
void Application::remove_lowMemory(LowMemoryCallback* handler) { Handlers().lowMemory.Remove(handler); }
void Application::add_logMessageReceived(LogCallback* handler) { Handlers().logMessage.Add(handler); }
void Application::remove_logMessageReceived(LogCallback* handler) { Handlers().logMessage.Remove(handler); }
void Application::add_logMessageReceivedThreaded(LogCallback* handler)
{
    // Other threads' messages reach the handler on those threads, attached for the call.
    cv::EnableThreadAttach();
    Handlers().logMessageThreaded.Add(handler);
}
void Application::remove_logMessageReceivedThreaded(LogCallback* handler)
{
    Handlers().logMessageThreaded.Remove(handler);
}

System::DateTime EngineClock::get_epoch()
{
    // A function-local static is built once, on the first call, even when several threads arrive
    // together.
    static const System::DateTime epoch(1970, 1, 1, 0, 0, 0, System::DateTimeKind::Utc);
    return epoch;
}

// --- Displays ------------------------------------------------------------------------------------------

namespace
{
struct DisplayStatics
{
    cv::Array<Display*>* displays = nullptr;
    Display* mainDisplay = nullptr;
    cv::Event<void()> displaysUpdated;
};
// The class state, with the placeholder display until the engine reports its displays.
DisplayStatics& Displays()
{
    DisplayStatics& state = cv::Statics<DisplayStatics>();
    if (state.displays == nullptr)
    {
        state.displays = cv::Array<Display*>::New(1);
        // Slot 0 and the main display are the same object, as they are after RecreateDisplayList,
        // and both getters can return their field without a null test.
        state.mainDisplay = (*state.displays)[0] = Display::Create(nullptr);
    }
    return state;
}
}  // namespace

Display* Display::Create(void* handle)
{
    Display* display = cv::New<Display>();
    display->nativeDisplay = handle;
    return display;
}

int32_t Display::get_renderingWidth()
{
    int32_t width = 0, height = 0;
    // The call reports both sizes through pointers, so each getter fetches the pair and keeps one.
    // The zeros above are the answer if nothing is written.
    GetRenderingExtImpl(nativeDisplay, &width, &height);
    return width;
}
int32_t Display::get_renderingHeight()
{
    int32_t width = 0, height = 0;
    GetRenderingExtImpl(nativeDisplay, &width, &height);
    return height;
}
int32_t Display::get_systemWidth()
{
    int32_t width = 0, height = 0;
    GetSystemExtImpl(nativeDisplay, &width, &height);
    return width;
}
int32_t Display::get_systemHeight()
{
    int32_t width = 0, height = 0;
    GetSystemExtImpl(nativeDisplay, &width, &height);
    return height;
}

Vector3f Display::RelativeMouseAt(Vector3f position)
{
    int32_t x = 0, y = 0;
    // The casts drop the fraction towards zero: 10.9 becomes 10 and -0.5 becomes 0. The returned
    // index travels as a float in z.
    const int32_t index =
        RelativeMouseAtImpl(static_cast<int32_t>(position.x), static_cast<int32_t>(position.y), &x, &y);
    return Vector3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(index));
}

cv::Array<Display*>* Display::get_displays() { return Displays().displays; }
Display* Display::get_main() { return Displays().mainDisplay; }

void Display::RecreateDisplayList(cv::Array<void*>* handles)
{
    if (handles == nullptr)
        cv::ThrowByName("System", "NullReferenceException", "Object reference not set to an instance of an object");
    if (handles->Length() == 0)
        cv::ThrowByName("System", "IndexOutOfRangeException", "The display list needs at least the main display.");
    DisplayStatics& state = Displays();
    // The new list is filled completely before it replaces the old one, so an exception while
    // creating a display leaves the earlier state in place. A script still holding the old array
    // keeps its old Display objects, and the update handlers in the same block are untouched.
    cv::Array<Display*>* list = cv::Array<Display*>::New(handles->Length());
    for (int32_t i = 0; i < handles->Length(); ++i)
        (*list)[i] = Create((*handles)[i]);
    state.displays = list;
    state.mainDisplay = (*list)[0];
}

void Display::FireDisplaysUpdated()
{
    if (DisplaysUpdatedDelegate* handler = Displays().displaysUpdated.Get())
        handler->Invoke();
}
void Display::add_onDisplaysUpdated(DisplaysUpdatedDelegate* handler) { Displays().displaysUpdated.Add(handler); }
void Display::remove_onDisplaysUpdated(DisplaysUpdatedDelegate* handler)
{
    Displays().displaysUpdated.Remove(handler);
}

// --- Preferences ---------------------------------------------------------------------------------------

namespace
{
[[noreturn]] void ThrowWriteRefused()
{
    auto* exception = cv::New<PreferencesWriteException>();
    exception->message = CV_LIT(u"Could not store preference value");
    cv::Throw(exception);
}
}  // namespace

void PlayerPrefs::SetInt(cv::Str key, int32_t value)
{
    // The native setter reports a refusal only through its result; here it becomes an exception,
    // so callers of the three setters must be ready for one.
    if (!TrySetInt(key, value))
        ThrowWriteRefused();
}
void PlayerPrefs::SetFloat(cv::Str key, float value)
{
    if (!TrySetFloat(key, value))
        ThrowWriteRefused();
}
void PlayerPrefs::SetString(cv::Str key, cv::Str value)
{
    if (!TrySetSetString(key, value))
        ThrowWriteRefused();
}

// --- The engine's exception and formatting --------------------------------------------------------------

VexraException* VexraException::New()
{
    // The three forms chain to the last one, which alone fills the fields; an exception made here
    // ends up with this text and a null inner exception.
    return New(CV_LIT(u"A Vexra Runtime exception occured!"));
}

AsyncOperation* Application::LoadSceneAsync(cv::Str sceneName)
{
    return SceneManagement::SceneManager::LoadSceneAsync(sceneName, SceneManagement::LoadSceneMode::Single);
}

VexraException* VexraException::New(cv::Str message)
{
    return New(message, nullptr);
}

VexraException* VexraException::New(cv::Str message, System::Exception* innerException)
{
    auto* exception = cv::New<VexraException>();
    exception->message = message;
    exception->innerException = innerException;
    return exception;
}

cv::Str TextFormat::Format(cv::Str format, cv::Array<System::Object*>* arguments)
{
    if (format.Get() == nullptr)
        cv::ThrowByName("System", "ArgumentNullException", "format");
    // Checked before the elements and length are read below. An empty array is accepted and
    // formats with no arguments.
    if (arguments == nullptr)
        cv::ThrowByName("System", "ArgumentNullException", "args");
    return cv::StringFormatObjects(format, arguments->Elements(), arguments->Length());
}

// --- Input -----------------------------------------------------------------------------------------------

cv::Array<Touch>* Input::get_touches()
{
    const int32_t count = get_touchCount();
    // The count is read once, so the array's size and the loop agree. A negative count gives an
    // empty array, not null, and the loop doesn't run.
    cv::Array<Touch>* touches = cv::Array<Touch>::New(count > 0 ? count : 0);
    for (int32_t i = 0; i < count; ++i)
        (*touches)[i] = GetTouch(i);
    return touches;
}

// --- Logging ---------------------------------------------------------------------------------------------

namespace
{
// Made at the first use, from any thread: the first logger published wins.
struct DebugStatics
{
    std::atomic<DebugLogger*> logger{nullptr};
};

cv::Array<System::Object*>* OneArgument(System::Object* first)
{
    cv::Array<System::Object*>* arguments = cv::Array<System::Object*>::New(1);
    (*arguments)[0] = first;
    return arguments;
}
}  // namespace

IMessageLogger* Debug::get_logger()
{
    std::atomic<DebugLogger*>& logger = cv::Statics<DebugStatics>().logger;
    DebugLogger* current = logger.load(std::memory_order_acquire);
    if (current == nullptr)
    {
        DebugLogger* made = DebugLogger::New(cv::New<DebugLogHandler>());
        // On success current is still null, so the new logger is returned. On failure the exchange
        // has loaded the other thread's logger into current, and the one made here is dropped. The
        // release half of the ordering publishes the finished object to the acquire load above.
        current = logger.compare_exchange_strong(current, made, std::memory_order_acq_rel) ? made : current;
    }
    return current;
}

void DebugLogHandler::LogFormat(LogType logType, VexraEngine::Object* context, cv::Str format, cv::Array<System::Object*>* arguments)
{
    // The logger's one-message format over a string formats to that string: no parse needed.
    if (format.Length() == 3 && format.Get()->Chars()[0] == u'{' && format.Get()->Chars()[1] == u'0' &&
        format.Get()->Chars()[2] == u'}' && arguments != nullptr && arguments->Length() == 1 && (*arguments)[0] != nullptr &&
        (*arguments)[0]->GetClass() == cv::corlib::String())
    {
        Internal_Log(logType, cv::Str(static_cast<System::String*>((*arguments)[0])), context);
        return;
    }
    // Anything but one non-null string under exactly {0} comes here, including a single null
    // argument. A null argument array raises in Format.
    Internal_Log(logType, TextFormat::Format(format, arguments), context);
}

void DebugLogHandler::LogException(System::Exception* exception, VexraEngine::Object* context)
{
    Internal_LogException(exception, context);
}

DebugLogger* DebugLogger::New(IMessageLogHandler* handler)
{
    auto* logger = cv::New<DebugLogger>();
    // Goes through the setter so that both handler fields are filled together.
    logger->set_logHandler(handler);
    return logger;
}

// "Null" for null, a string as it is, an exception or an engine object by its own text, any other
// object by its text form (its ToString, else its class's full name).
cv::Str DebugLogger::MessageText(System::Object* message)
{
    if (message == nullptr)
        return CV_LIT(u"Null");
    // The exact class test justifies the unchecked cast, and returning the string itself avoids
    // making another text.
    if (message->GetClass() == cv::corlib::String())
        return cv::Str(static_cast<System::String*>(message));
    if (auto* exception = dynamic_cast<System::Exception*>(message))
        return exception->ToString();
    if (cv::IsInstance(message, VexraEngine::Object::StaticClass()))
        return static_cast<VexraEngine::Object*>(message)->ToString();
    return cv::ToText(message);
}

IMessageLogHandler* DebugLogger::get_logHandler() { return m_HandlerInterface; }
void DebugLogger::set_logHandler(IMessageLogHandler* handler)
{
    // The object form is for the class test in LogMessage, the interface form for the calls. They
    // must change together, or the test would judge one handler while another gets the message.
    m_Handler = cv::ObjectOf(handler);
    m_HandlerInterface = handler;
}

IMessageLogHandler& DebugLogger::Handler()
{
    // The one place where a missing handler is caught: callers use the returned reference without
    // a test of their own.
    if (m_HandlerInterface == nullptr)
        cv::ThrowNullReference();
    return *m_HandlerInterface;
}

void DebugLogger::LogMessage(LogType type, System::Object* message, VexraEngine::Object* context)
{
    // The filter comes before the text is made, so a message that is filtered out never has its
    // ToString run.
    if (!IsLogTypeAllowed(type))
        return;
    // The default handler takes finished text directly, without an argument array or formatting.
    // The class must match exactly: a handler of another class, derived ones included, gets
    // LogFormat and so sees the message. A null handler also takes the second branch and raises in
    // Handler.
    if (m_Handler != nullptr && m_Handler->GetClass() == DebugLogHandler::StaticClass())
        DebugLogHandler::Internal_Log(type, MessageText(message), context);
    else
        Handler().LogFormat(type, context, CV_LIT(u"{0}"), OneArgument(MessageText(message).Get()));
}

void DebugLogger::Log(LogType type, System::Object* message) { LogMessage(type, message, nullptr); }

void DebugLogger::Log(LogType type, System::Object* message, VexraEngine::Object* context)
{
    LogMessage(type, message, context);
}

void DebugLogger::Log(LogType type, cv::Str tag, System::Object* message)
{
    if (!IsLogTypeAllowed(type))
        return;
    cv::Array<System::Object*>* arguments = cv::Array<System::Object*>::New(2);
    (*arguments)[0] = tag.Get();
    (*arguments)[1] = MessageText(message).Get();
    // The tag and message stay separate arguments, so a custom handler can tell them apart. With
    // tag Net and a null message the default handler logs "Net: Null".
    Handler().LogFormat(type, nullptr, CV_LIT(u"{0}: {1}"), arguments);
}

void DebugLogger::LogFormat(LogType type, cv::Str format, cv::Array<System::Object*>* arguments)
{
    if (IsLogTypeAllowed(type))
        Handler().LogFormat(type, nullptr, format, arguments);
}

void DebugLogger::LogFormat(LogType logType, VexraEngine::Object* context, cv::Str format, cv::Array<System::Object*>* arguments)
{
    if (IsLogTypeAllowed(logType))
        Handler().LogFormat(logType, context, format, arguments);
}

void DebugLogger::LogException(System::Exception* exception, VexraEngine::Object* context)
{
    // Only the enabled switch counts here; the type filter used by the other methods isn't asked.
    if (m_Enabled)
        Handler().LogException(exception, context);
}
}  // namespace VexraEngine

namespace VexraEngine::Networking::PlayerConnection
{
MessageTypeSubscribers* MessageTypeSubscribers::New()
{
    return cv::New<MessageTypeSubscribers>();
}

System::Guid MessageTypeSubscribers::get_MessageTypeId() const
{
    System::Guid id;
    // The stored text is parsed on each read, so a malformed id raises when it is used, and that
    // includes the comparison in MatchesId.
    if (!System::Guid::TryParse(m_messageTypeId, id))
        cv::ThrowByName("System", "FormatException",
                        "Guid should contain 32 digits with 4 dashes (xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx).");
    return id;
}

bool MessageTypeSubscribers::MatchesId(System::Guid id, const MessageTypeSubscribers* record)
{
    // A null record simply doesn't match; the test must come first because the id is read through
    // the pointer.
    return record != nullptr && record->get_MessageTypeId() == id;
}

EditorConnectionEvents* EditorConnectionEvents::New()
{
    EditorConnectionEvents* events = cv::New<EditorConnectionEvents>();
    // The list exists from the start because InvokeMessageIdSubscribers calls through it without a
    // null test.
    events->subscriptions = cv::New<cv::List<MessageTypeSubscribers*>>();
    return events;
}

void EditorConnectionEvents::InvokeMessageIdSubscribers(System::Guid messageId, cv::Array<uint8_t>* data, int32_t playerId)
{
    MessageEventArgs* message = nullptr;
    // The count is fixed before the loop, so a subscription that a handler appends waits for the
    // next message.
    const int32_t count = subscriptions->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        MessageTypeSubscribers* subscription = subscriptions->get_Item(i);
        if (!MessageTypeSubscribers::MatchesId(messageId, subscription))
            continue;
        // The arguments are made at the first match and shared by the later ones, so a change made
        // by one handler is seen by the next. The pointer also records that a match was found: a
        // matching record without a handler still sets it and prevents the error below.
        if (message == nullptr)
        {
            message = cv::New<MessageEventArgs>();
            message->playerId = playerId;
            message->data = data;
        }
        if (MessageTypeSubscribers::MessageHandler* handler = subscription->messageCallback.Get())
            handler->Invoke(message);
    }
    if (message == nullptr)
        Debug::LogError(cv::Concat({cv::Str("No actions found for messageId: "), messageId.ToString()}));
}

namespace
{
struct PlayerConnectionStatics
{
    PlayerConnection* instance = nullptr;
};
PlayerConnectionStatics& ConnectionStatics() { return cv::Statics<PlayerConnectionStatics>(); }
}  // namespace

PlayerConnection* PlayerConnection::GetInstance()
{
    // A reference to the static slot, so the assignment below also stores the new instance for
    // later calls.
    PlayerConnection*& instance = ConnectionStatics().instance;
    if (!Object::op_Implicit(instance))
    {
        instance = ScriptableObject::CreateInstance<PlayerConnection>();
        // The events and the player list are made together with the instance because the callbacks
        // below use them without null tests.
        instance->events = EditorConnectionEvents::New();
        instance->connectedPlayers = cv::New<cv::List<int32_t>>();
        instance->set_hideFlags(61);
    }
    return instance;
}

void PlayerConnection::ConnectedCallbackInternal(int32_t playerId)
{
    PlayerConnection* connection = GetInstance();
    // The player is listed before the handlers run, so a handler that looks at connectedPlayers
    // already finds the new id.
    connection->connectedPlayers->Add(playerId);
    if (EditorConnectionEvents::PlayerIdEvent::DelegateType* handler = connection->events->connectionEvent.Get())
        handler->Invoke(playerId);
}

void PlayerConnection::DisconnectedCallback(int32_t playerId)
{
    if (EditorConnectionEvents::PlayerIdEvent::DelegateType* handler = GetInstance()->events->disconnectionEvent.Get())
        handler->Invoke(playerId);
}

void PlayerConnection::MessageCallbackInternal(const void* data, uint64_t size, int32_t playerId, cv::Str messageId)
{
    cv::Array<uint8_t>* bytes = nullptr;
    // An empty message leaves the array null, so subscribers must accept null data; the source
    // pointer isn't read in that case.
    if (size != 0)
    {
        // Array lengths are signed 32-bit, so the size is tested before it is narrowed: 2147483647
        // passes this test, while 2147483648 raises instead of turning negative.
        if (size > static_cast<uint64_t>(INT32_MAX))
            cv::ThrowByName("System", "OverflowException", "The message is too large for a managed array.");
        bytes = cv::Array<uint8_t>::New(static_cast<int32_t>(size));
        std::memcpy(bytes->Elements(), data, static_cast<size_t>(size));
    }
    System::Guid id;
    // An id that doesn't parse raises here, before a subscriber has been called.
    if (!System::Guid::TryParse(messageId, id))
        cv::ThrowByName("System", "FormatException",
                        "Guid should contain 32 digits with 4 dashes (xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx).");
    GetInstance()->events->InvokeMessageIdSubscribers(id, bytes, playerId);
}

bool PlayerConnection::DeliverMessage(const void* data, uint64_t size, int32_t playerId, cv::Str messageId)
{
    try
    {
        // Managed exceptions from the copy, the id or the dispatch end here: they are logged and
        // become false. True means only that nothing was raised; a message without a matching
        // subscription logs its error and still returns true.
        MessageCallbackInternal(data, size, playerId, messageId);
        return true;
    }
    catch (System::Exception* exception)
    {
        Debug::LogException(exception);
        return false;
    }
}

void RegisterPlayerConnectionClasses(cv::Image* image)
{
    cv::RegisterClass<MessageEventArgs>(image);
    cv::RegisterClass<MessageTypeSubscribers>(image);
    cv::RegisterClass<EditorConnectionEvents>(image);
    cv::RegisterClass<PlayerConnection>(image);
}
}  // namespace VexraEngine::Networking::PlayerConnection
