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

namespace
{
// The classes of an attribute walk: the class, then its bases, until MonoBehaviour (not visited).
template <class Visit>
void WalkBelowMonoBehaviour(const cv::Class* klass, Visit visit)
{
    const cv::Class* monoBehaviour = MonoBehaviour::StaticClass();
    for (; klass != nullptr && klass != monoBehaviour; klass = klass->parent)
        visit(klass);
}

bool HasOwnAttribute(const cv::Class* klass, const cv::Class* attribute)
{
    for (uint32_t i = 0; i < klass->attributeCount; ++i)
        if (klass->attributes[i].attributeClass == attribute)
            return true;
    return false;
}
}  // namespace

System::Type* AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(System::Type* type)
{
    const cv::Class* found = nullptr;
    // The last one of the walk is the nearest to MonoBehaviour.
    WalkBelowMonoBehaviour(cv::ClassFromTypeObject(type), [&](const cv::Class* klass) {
        if (HasOwnAttribute(klass, DisallowMultipleInclusionAttribute::StaticClass()))
            found = klass;
    });
    return found != nullptr ? cv::TypeObjectForClass(found) : nullptr;
}

cv::Array<System::Type*>* AttributeHelperEngine::GetRequiredComponents(System::Type* type)
{
    const cv::Class* attribute = RequiredComponentsAttribute::StaticClass();
    const cv::Class* klass = cv::ClassFromTypeObject(type);
    // The class right below MonoBehaviour with the walk's only attribute: its three types as they
    // are.
    const cv::Attribute* only = nullptr;
    uint32_t seen = 0;
    WalkBelowMonoBehaviour(klass, [&](const cv::Class* walked) {
        const uint32_t before = seen;
        for (uint32_t i = 0; i < walked->attributeCount; ++i)
            if (walked->attributes[i].attributeClass == attribute)
            {
                only = &walked->attributes[i];
                ++seen;
            }
        if (before != 0 || seen - before != 1 || walked->parent != MonoBehaviour::StaticClass())
            only = nullptr;
    });
    if (only != nullptr)
    {
        cv::Array<System::Type*>* three = cv::Array<System::Type*>::New(3);
        for (uint32_t k = 0; k < 3 && k < only->typeCount; ++k)
            (*three)[static_cast<int32_t>(k)] = only->types[k] != nullptr ? cv::TypeObjectForClass(only->types[k]) : nullptr;
        return three;
    }
    // Otherwise every named type of the walk in order: counted, then copied.
    int32_t count = 0;
    bool any = false;
    auto eachType = [&](auto use) {
        WalkBelowMonoBehaviour(klass, [&](const cv::Class* walked) {
            for (uint32_t i = 0; i < walked->attributeCount; ++i)
            {
                const cv::Attribute& a = walked->attributes[i];
                if (a.attributeClass != attribute)
                    continue;
                any = true;
                for (uint32_t k = 0; k < 3 && k < a.typeCount; ++k)
                    if (a.types[k] != nullptr)
                        use(a.types[k]);
            }
        });
    };
    eachType([&](const cv::Class*) { ++count; });
    if (!any)
        return nullptr;
    cv::Array<System::Type*>* types = cv::Array<System::Type*>::New(count);
    int32_t next = 0;
    eachType([&](const cv::Class* required) { (*types)[next++] = cv::TypeObjectForClass(required); });
    return types;
}

bool AttributeHelperEngine::CheckIsEditorScript(System::Type* type)
{
    bool editor = false;
    WalkBelowMonoBehaviour(cv::ClassFromTypeObject(type), [&](const cv::Class* klass) {
        editor = editor || HasOwnAttribute(klass, EditorScriptAttribute::StaticClass());
    });
    return editor;
}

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

// --- Unhandled exceptions ----------------------------------------------------------------------------

void UnhandledExceptionHandler::OnUnhandledException(System::Object*, System::Object* exceptionObject)
{
    auto* exception = dynamic_cast<System::Exception*>(exceptionObject);
    if (exception == nullptr)
    {
        NativeUnhandledExceptionHandler(cv::Str(), cv::Str(), cv::Str());
        return;
    }
    LogExceptionChain(CV_LIT(u"Unhandled Exception: "), exception);
    NativeUnhandledExceptionHandler(cv::Str(exception->GetClass()->name), exception->message, exception->stackTrace);
}

void UnhandledExceptionHandler::LogExceptionChain(cv::Str, System::Exception* exception)
{
    for (System::Exception* e = exception; e != nullptr; e = e->innerException)
        Debug::LogException(e);
}
}  // namespace VexraEngine
