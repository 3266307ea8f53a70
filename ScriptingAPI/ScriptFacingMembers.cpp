// The script-facing members of the engine assembly's classes that do their work in managed code:
// the managed helpers the native side calls by name and the log message texts. (The members that
// forward to internal calls come from the classes' rows: EngineMembers.cpp.)
#include <cstring>

#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
// --- MonoBehaviour ----------------------------------------------------------------------------------

void MonoBehaviour::Print(System::Object* message)
{
    Debug::Log(message);
}

// --- Class attributes and exception texts -------------------------------------------------------------

int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(System::Type* type)
{
    const cv::Class* attribute = DefaultExecutionOrder::StaticClass();
    for (const cv::Class* klass = cv::ClassFromTypeObject(type); klass != nullptr; klass = klass->parent)
        for (uint32_t i = 0; i < klass->attributeCount; ++i)
            if (klass->attributes[i].attributeClass == attribute)
                return static_cast<int32_t>(klass->attributes[i].number);
    return 0;
}

void StackTraceUtility::ExtractStringFromExceptionInternal(System::Object* exceptionObject, cv::Str& message,
                                                           cv::Str& stackTrace)
{
    if (exceptionObject == nullptr)
        cv::ThrowByName("System", "ArgumentException", "ExtractStringFromExceptionInternal called with null exception");
    auto* exception = dynamic_cast<System::Exception*>(exceptionObject);
    if (exception == nullptr)
        cv::ThrowByName("System", "ArgumentException",
                        "ExtractStringFromExceptionInternal called with an object that is not a System.Exception");
    message = CV_LIT(u"");
    cv::Str trace = CV_LIT(u"");
    for (System::Exception* e = exception; e != nullptr; e = e->innerException)
    {
        const cv::Str own = cv::Str::IsNullOrEmpty(e->stackTrace) ? cv::Str(CV_LIT(u"")) : e->stackTrace;
        cv::Str newTrace = trace.Length() == 0 ? own : own + CV_LIT(u"\n") + trace;
        // The short class name, as the engine's messages show it.
        cv::Str text(e->GetClass()->name);
        if (!cv::Str::IsNullOrEmpty(e->message))
            text = text + CV_LIT(u": ") + e->message;
        message = text;
        if (e->innerException != nullptr)
            newTrace = CV_LIT(u"Rethrow as ") + text + CV_LIT(u"\n") + newTrace;
        trace = newTrace;
    }
    stackTrace = trace + CV_LIT(u"\n");
}

// --- Logging ---------------------------------------------------------------------------------------------

namespace
{
// The text of a log message object: "Null" for null, a string as it is, an exception or an
// engine object by its own text, any other object by its class's full name.
cv::Str MessageText(System::Object* message)
{
    if (message == nullptr)
        return CV_LIT(u"Null");
    if (message->GetClass() == cv::corlib::String())
        return cv::Str(static_cast<System::String*>(message));
    if (auto* exception = dynamic_cast<System::Exception*>(message))
        return exception->ToString();
    if (cv::IsInstance(message, Object::StaticClass()))
        return static_cast<Object*>(message)->ToString();
    char name[256];
    cv::GetFullName(message->GetClass(), name, sizeof(name));
    return cv::Str(name);
}
}  // namespace

void Debug::Log(System::Object* message, Object* context)
{
    DebugLogHandler::Internal_Log(LogType::Log, MessageText(message), context);
}

void Debug::LogWarning(System::Object* message, Object* context)
{
    DebugLogHandler::Internal_Log(LogType::Warning, MessageText(message), context);
}

void Debug::LogError(System::Object* message, Object* context)
{
    DebugLogHandler::Internal_Log(LogType::Error, MessageText(message), context);
}
}  // namespace VexraEngine
