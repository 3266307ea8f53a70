#pragma once
// The engine assembly's managed classes of one area (DebugClasses.h): exceptions, attributes, stack traces, the log handlers, Debug and the unhandled-exception
// handler.
// The internal-call members of a class come from its row list (ScriptingAPI/Members/<Class>Members.h,
// declared by including the list in the class); members with managed logic are written here.
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/ApplicationClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
// The exception the engine raises for its own rules; its result code is E_POINTER (-2147467261),
// set as the field's default so that an exception made by name (the class's factory, no managed
// constructor) carries it too.
class VexraException : public System::Exception
{
public:
    static constexpr int32_t kResultCode = static_cast<int32_t>(0x80004003u);
    int32_t hResult = kResultCode;
    int32_t get_HResult() const { return hResult; }
    // The three message forms: a fixed message, a message, a message with its inner exception.
    static VexraException* New();
    static VexraException* New(cv::Str message);
    static VexraException* New(cv::Str message, System::Exception* innerException);
    CV_CLASS(VexraException, System::Exception, CV_NONSERIALIZED(hResult), CV_METHODS(get_HResult));
};

// Composite formatting ("{0}", "{1,4}", "{2:F2}") in the invariant culture: numbers never take a
// decimal comma, whatever the process's locale says.
class TextFormat final : public System::Object
{
public:
    static cv::Str Format(cv::Str format, cv::Array<System::Object*>* arguments);
    CV_CLASS(TextFormat, System::Object, CV_METHODS(Format));
};

// --- Helpers the native side calls by name (the coroutine and yield classes: YieldInstructions.h)

// The class attributes the native side asks the managed side about. The walks of the first three
// go from the script class through its bases up to MonoBehaviour (which is not examined) and read
// each class's own attributes.
class AttributeHelperEngine final : public System::Object
{
public:
    // The class of the walk nearest to MonoBehaviour that carries DisallowMultipleInclusionAttribute,
    // or null.
    static System::Type* GetParentTypeDisallowingMultipleInclusion(System::Type* type);
    // The component types the walk's RequiredComponentsAttribute attributes name: for a class right
    // below MonoBehaviour with one such attribute, its three types as they are (nulls included);
    // otherwise every named type in walk order, or null when no class of the walk has one.
    static cv::Array<System::Type*>* GetRequiredComponents(System::Type* type);
    // Whether a class of the walk carries EditorScriptAttribute.
    static bool CheckIsEditorScript(System::Type* type);
    // The order of a script class: the nearest DefaultExecutionOrder attribute of it or its bases,
    // 0 without one.
    static int32_t GetDefaultExecutionOrderFor(System::Type* type);
    // The first attribute of the class T on the type, its bases' attributes included, or null.
    template <class T>
    static const cv::Attribute* FindAttribute(System::Type* type)
    {
        return FindAttribute(type, T::StaticClass());
    }
    static const cv::Attribute* FindAttribute(System::Type* type, const cv::Class* attributeClass);
    CV_CLASS(AttributeHelperEngine, System::Object,
             CV_METHODS(GetParentTypeDisallowingMultipleInclusion, GetRequiredComponents, CheckIsEditorScript,
                        GetDefaultExecutionOrderFor));
};

// The components a script needs on its game object: added before the script, when missing, by the
// component rules. Up to three component types (engine classes or scripts) an attribute:
//     CV_CLASS(Lamp, MonoBehaviour, cvb.ClassAttribute(RequiredComponentsAttribute::StaticClass(), {Light::StaticClass()}))
class RequiredComponentsAttribute final : public System::Attribute
{
public:
    CV_CLASS(RequiredComponentsAttribute, System::Attribute);
};

// At most one script of the class (or of a class derived from it) on a game object.
//     CV_CLASS(Manager, MonoBehaviour, cvb.ClassAttribute(DisallowMultipleInclusionAttribute::StaticClass()))
class DisallowMultipleInclusionAttribute final : public System::Attribute
{
public:
    CV_CLASS(DisallowMultipleInclusionAttribute, System::Attribute);
};

// Marks a script that belongs to the editor: it is not added to game objects.
class EditorScriptAttribute final : public System::Attribute
{
public:
    CV_CLASS(EditorScriptAttribute, System::Attribute);
};

// Sets the execution order of a script class: the attribute's number is the order.
//     CV_CLASS(Late, MonoBehaviour, cvb.ClassAttribute(DefaultExecutionOrder::StaticClass(), nullptr, 100))
class DefaultExecutionOrder final : public System::Attribute
{
public:
    CV_CLASS(DefaultExecutionOrder, System::Attribute);
};

// Marks a behaviour's OnRenderImage: the camera runs it after opaque geometry, not at the end.
//     CV_CLASS(Blur, MonoBehaviour, CV_METHODS(OnRenderImage), cvb.MemberAttribute(ImageEffectOpaque::StaticClass()))
class ImageEffectOpaque final : public System::Attribute
{
public:
    CV_CLASS(ImageEffectOpaque, System::Attribute);
};

// Marks a behaviour's OnRenderImage as turning a high-dynamic-range image into a displayable one:
// the filters after it get low-dynamic-range textures.
class ImageEffectTransformsToLDR final : public System::Attribute
{
public:
    CV_CLASS(ImageEffectTransformsToLDR, System::Attribute);
};

// Turns stack traces and exceptions into log text (the native side calls SetProjectFolder,
// ExtractStackTrace, ExtractStringFromExceptionInternal and PostprocessStacktrace by name).
// Trace lines read "Namespace.Type:Method (Parameters) (at file:line)"; frames of the logging path
// itself (Debug, DebugLogger, DebugLogHandler, Assertions.Assert, MonoBehaviour.print) carry no
// position.
class StackTraceUtility final : public System::Object
{
public:
    // The folder removed from the front of trace file names ("\\" read as "/"); null raises
    // NullReferenceException.
    static void SetProjectFolder(cv::Str folder);
    // The calling code's trace (this method's own frame left out).
    static cv::Str ExtractStackTrace();
    // While set on a thread, ExtractStackTrace only keeps the return addresses of that trace in
    // the record (at most its capacity; count written) and answers an empty text: the engine's log
    // formats them (FormatStackTrace over StackTrace.FromAddresses) when the text is read. Null
    // clears it. Native only.
    struct TraceAddressCapture
    {
        uintptr_t* addresses;
        int32_t capacity;
        int32_t count;
    };
    static void SetTraceAddressCapture(TraceAddressCapture* capture);
    // The message of the innermost exception of the chain ("Type: message", or the type alone
    // for an empty message) and the traces of the chain, outermost last, then the current trace.
    static void ExtractStringFromExceptionInternal(System::Object* exception, cv::Str& message, cv::Str& stackTrace);
    // A raw trace (an exception's "  at ..." lines or ExtractStackTrace's) cleaned for the log:
    // wrapper and nameless frames dropped, "at " and offsets removed, " in file:line" written as
    // " (at file:line)", the project folder removed; with strip, runs of internal frames cut.
    static cv::Str PostprocessStacktrace(cv::Str trace, bool stripEngineInternalInformation);
    static cv::Str FormatStackTrace(System::Diagnostics::StackTrace* trace);
    // Whether a trace line (a string; anything else raises InvalidCastException) is a frame of
    // the engine's logging path or of the runtime's own classes.
    static bool IsInternalFrameLine(System::Object* line);
    CV_CLASS(StackTraceUtility, System::Object,
             CV_METHODS(SetProjectFolder, ExtractStackTrace, ExtractStringFromExceptionInternal, PostprocessStacktrace,
                        FormatStackTrace, IsInternalFrameLine));
};

// --- Logging --------------------------------------------------------------------------------------

// Where formatted log messages go: a text with its kind and context object, or an exception.
class IMessageLogHandler : public System::Interface
{
public:
    virtual void LogFormat(LogType logType, VexraEngine::Object* context, cv::Str format, cv::Array<System::Object*>* arguments) = 0;
    virtual void LogException(System::Exception* exception, VexraEngine::Object* context) = 0;
    CV_INTERFACE(IMessageLogHandler, CV_METHODS(LogFormat, LogException));

protected:
    ~IMessageLogHandler() = default;
};

// A logger: a switch, a severity filter and the handler the messages that pass go to.
class IMessageLogger : public IMessageLogHandler
{
public:
    virtual IMessageLogHandler* get_logHandler() = 0;
    virtual void set_logHandler(IMessageLogHandler* handler) = 0;
    virtual bool get_logEnabled() = 0;
    virtual void set_logEnabled(bool enabled) = 0;
    virtual LogType get_filterLogType() = 0;
    virtual void set_filterLogType(LogType type) = 0;
    virtual bool IsLogTypeAllowed(LogType type) = 0;
    virtual void Log(LogType type, System::Object* message) = 0;
    virtual void Log(LogType type, System::Object* message, VexraEngine::Object* context) = 0;
    virtual void Log(LogType type, cv::Str tag, System::Object* message) = 0;
    virtual void Log(System::Object* message) = 0;
    virtual void Log(cv::Str tag, System::Object* message) = 0;
    virtual void LogWarning(cv::Str tag, System::Object* message) = 0;
    virtual void LogError(cv::Str tag, System::Object* message) = 0;
    virtual void LogFormat(LogType type, cv::Str format, cv::Array<System::Object*>* arguments) = 0;
    using IMessageLogHandler::LogException;
    using IMessageLogHandler::LogFormat;
    virtual void LogException(System::Exception* exception) = 0;
    CV_INTERFACE(IMessageLogger, CV_METHODS(get_logHandler, set_logHandler, get_logEnabled, set_logEnabled,
                                            get_filterLogType, set_filterLogType, IsLogTypeAllowed, LogWarning,
                                            LogError));

protected:
    ~IMessageLogger() = default;
};

// Hands script log messages to the engine's log: the text of the format and its arguments with the
// context's instance id (main thread only), or the exception through the engine's exception report.
class DebugLogHandler final : public System::Object, public IMessageLogHandler
{
public:
#include "ScriptingAPI/Members/DebugLogHandlerMembers.h"
    void LogFormat(LogType logType, VexraEngine::Object* context, cv::Str format, cv::Array<System::Object*>* arguments) override;
    void LogException(System::Exception* exception, VexraEngine::Object* context) override;
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(DebugLogHandler, System::Object, CV_INTERFACES(IMessageLogHandler));
};

// The logger behind Debug: enabled and filtering at LogType.Log when made. A message passes when
// the logger is enabled and its kind is at most as mild as the filter, or is an exception; an
// exception logged with LogException passes whenever the logger is enabled. A null message logs
// "Null". A null handler makes every message that passes raise NullReferenceException.
class DebugLogger final : public System::Object, public IMessageLogger
{
public:
    System::Object* m_Handler = nullptr;  // an IMessageLogHandler
    bool m_Enabled = true;
    LogType m_FilterType = LogType::Log;
    IMessageLogHandler* m_HandlerInterface = nullptr;  // m_Handler as the interface, kept with it

    static DebugLogger* New(IMessageLogHandler* handler);
    static cv::Str MessageText(System::Object* message);

    IMessageLogHandler* get_logHandler() override;
    void set_logHandler(IMessageLogHandler* handler) override;
    bool get_logEnabled() override { return m_Enabled; }
    void set_logEnabled(bool enabled) override { m_Enabled = enabled; }
    LogType get_filterLogType() override { return m_FilterType; }
    void set_filterLogType(LogType type) override { m_FilterType = type; }
    bool IsLogTypeAllowed(LogType type) override
    {
        return m_Enabled && (static_cast<int32_t>(type) <= static_cast<int32_t>(m_FilterType) || type == LogType::Exception);
    }
    void Log(LogType type, System::Object* message) override;
    void Log(LogType type, System::Object* message, VexraEngine::Object* context) override;
    void Log(LogType type, cv::Str tag, System::Object* message) override;
    void Log(System::Object* message) override { Log(LogType::Log, message); }
    void Log(cv::Str tag, System::Object* message) override { Log(LogType::Log, tag, message); }
    void LogWarning(cv::Str tag, System::Object* message) override { Log(LogType::Warning, tag, message); }
    void LogError(cv::Str tag, System::Object* message) override { Log(LogType::Error, tag, message); }
    void LogFormat(LogType type, cv::Str format, cv::Array<System::Object*>* arguments) override;
    void LogFormat(LogType logType, VexraEngine::Object* context, cv::Str format, cv::Array<System::Object*>* arguments) override;
    void LogException(System::Exception* exception) override { LogException(exception, nullptr); }
    void LogException(System::Exception* exception, VexraEngine::Object* context) override;
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(DebugLogger, System::Object, CV_INTERFACES(IMessageLogger, IMessageLogHandler),
             CV_NONSERIALIZED(m_Handler, m_Enabled, m_FilterType), CV_NATIVE(m_HandlerInterface),
             CV_METHODS(get_logHandler, set_logHandler, get_logEnabled, set_logEnabled, get_filterLogType,
                        set_filterLogType, IsLogTypeAllowed, LogWarning, LogError, MessageText));

private:
    IMessageLogHandler& Handler();
    // A single message: straight to the engine's log when the handler is the engine's own (the
    // same text its composite formatting of "{0}" would give).
    void LogMessage(LogType type, System::Object* message, VexraEngine::Object* context);
};

// The scripts' log calls, all through the logger (Debug.logger, made once over a DebugLogHandler).
// The drawing and breaks do nothing in this player; the developer console is the immediate-mode
// GUI module's (hidden without it).
class Debug final : public System::Object
{
public:
#include "ScriptingAPI/Members/DebugMembers.h"
    static IMessageLogger* get_logger();
    static void Log(System::Object* message, VexraEngine::Object* context = nullptr) { get_logger()->Log(LogType::Log, message, context); }
    static void Log(cv::Str message, VexraEngine::Object* context = nullptr) { Log(static_cast<System::Object*>(message.Get()), context); }
    static void LogWarning(System::Object* message, VexraEngine::Object* context = nullptr)
    {
        get_logger()->Log(LogType::Warning, message, context);
    }
    static void LogWarning(cv::Str message, VexraEngine::Object* context = nullptr)
    {
        LogWarning(static_cast<System::Object*>(message.Get()), context);
    }
    static void LogError(System::Object* message, VexraEngine::Object* context = nullptr)
    {
        get_logger()->Log(LogType::Error, message, context);
    }
    static void LogError(cv::Str message, VexraEngine::Object* context = nullptr)
    {
        LogError(static_cast<System::Object*>(message.Get()), context);
    }
    static void LogException(System::Exception* exception, VexraEngine::Object* context = nullptr)
    {
        get_logger()->LogException(exception, context);
    }
    static void LogFormat(cv::Str format, cv::Array<System::Object*>* arguments)
    {
        get_logger()->LogFormat(LogType::Log, format, arguments);
    }
    static void LogWarningFormat(cv::Str format, cv::Array<System::Object*>* arguments)
    {
        get_logger()->LogFormat(LogType::Warning, format, arguments);
    }
    static void LogWarningFormat(VexraEngine::Object* context, cv::Str format, cv::Array<System::Object*>* arguments)
    {
        get_logger()->LogFormat(LogType::Warning, context, format, arguments);
    }
    static void LogErrorFormat(cv::Str format, cv::Array<System::Object*>* arguments)
    {
        get_logger()->LogFormat(LogType::Error, format, arguments);
    }
    static void LogErrorFormat(VexraEngine::Object* context, cv::Str format, cv::Array<System::Object*>* arguments)
    {
        get_logger()->LogFormat(LogType::Error, context, format, arguments);
    }
    // A line from start to end (white, one frame, depth-tested unless said otherwise), and a ray
    // from start along direction.
    static void DrawLine(Vector3f start, Vector3f end, ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f),
                         float duration = 0.0f)
    {
        DrawLine(start, end, color, duration, true);
    }
    static void DrawRay(Vector3f start, Vector3f direction, ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f),
                        float duration = 0.0f, bool depthTest = true)
    {
        DrawLine(start, start + direction, color, duration, depthTest);
    }
    CV_CLASS(Debug, System::Object, CV_METHODS(get_logger));
};

// Where an exception that no script caught is reported: on the main thread its texts go to the
// crash report and the process stops; elsewhere the call does nothing.
class UnhandledExceptionHandler final : public System::Object
{
public:
#include "ScriptingAPI/Members/UnhandledExceptionHandlerMembers.h"
    // The catcher of an exception nothing caught (the domain's unhandled-exception event, which
    // the engine raises for an exception escaping a managed call it made off the main thread): an
    // exception is logged with its inner exceptions, then its type name, message and stack trace
    // go to the native handler; anything else hands over three nulls.
    static void OnUnhandledException(System::Object* sender, System::Object* exceptionObject);
    // Logs the exception, then its inner exception, and so on down the chain (the title is not
    // used).
    static void LogExceptionChain(cv::Str title, System::Exception* exception);
    // Called by the engine at start-up: makes the catcher's delegate once, keeps it and subscribes
    // it to the domain's unhandled-exception event.
    static void RegisterUECatcher();
    // The catcher's delegate, null before RegisterUECatcher.
    static cv::Delegate<void(System::Object*, System::Object*)>* GetCatcher();
    CV_CLASS(UnhandledExceptionHandler, System::Object, CV_METHODS(OnUnhandledException, LogExceptionChain, RegisterUECatcher));
};
}  // namespace VexraEngine

#undef VEXRA_ROW
