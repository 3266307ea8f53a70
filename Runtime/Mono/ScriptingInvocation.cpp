/*
 * Carries native calls into managed methods and managed errors back out. A caller picks a method
 * and target, adds arguments in parameter order and invokes; an exception comes back as a value
 * and is logged unless logException is off. The log support below is built on that same call:
 * exception texts, script log handlers and stack traces come from invoking managed helpers. The
 * raise functions go the other way, formatting a message and throwing a managed exception to their
 * caller. Log calls may come from different threads, so the log callback and the deferred-trace
 * switch are atomics, stored with release and loaded with acquire.
 */
#include "Runtime/Mono/ScriptingInvocation.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/LogWithStackTraces.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "ScriptingAPI/EngineClasses.h"

// --- Arguments ----------------------------------------------------------------------------------

void ScriptingArguments::AddSlot(const void* value, size_t size, int32_t tag)
{
    // Cleared first because Reset leaves old slot contents in place: a one-byte boolean would
    // otherwise sit beside remnants of an earlier, wider argument. The count must be below
    // kMaxArguments on entry.
    m_Slots[m_Count] = 0;
    std::memcpy(&m_Slots[m_Count], value, size);
    m_Pointers[m_Count] = &m_Slots[m_Count];
    m_Tags[m_Count] = tag;
    ++m_Count;
}

// The pointer itself is the argument and the slot stays unused. CopyFrom relies on this to tell
// references from values.
void ScriptingArguments::AddReference(void* value, int32_t tag)
{
    m_Pointers[m_Count] = value;
    m_Tags[m_Count] = tag;
    ++m_Count;
}

void ScriptingArguments::AddBoolean(bool value)
{
    const uint8_t byte = value ? 1 : 0;
    AddSlot(&byte, 1, kArgBoolean);
}
void ScriptingArguments::AddInt(int32_t value) { AddSlot(&value, sizeof(value), kArgInt); }
void ScriptingArguments::AddFloat(float value) { AddSlot(&value, sizeof(value), kArgFloat); }
// Copies 32 bits, so the managed enum must have a 32-bit underlying type.
void ScriptingArguments::AddEnum(int32_t value) { AddSlot(&value, sizeof(value), kArgEnum); }
void ScriptingArguments::AddInt64(int64_t value) { AddSlot(&value, sizeof(value), kArgInt64); }
void ScriptingArguments::AddIntPtr(intptr_t value) { AddSlot(&value, sizeof(value), kArgIntPtr); }

void ScriptingArguments::Reset()
{
    // Drops the pointers so no reference outlives the reset. Slots and tags keep their old
    // contents, as each later add overwrites its own.
    for (void*& pointer : m_Pointers)
        pointer = nullptr;
    m_Count = 0;
}

// Copies the argument list so that it no longer depends on the source. With an int in argument 0
// and an object in argument 1, the copy's pointer 0 moves to its own slot 0, while pointer 1 still
// holds the object's address. Keeping pointer 0 unchanged would leave it dangling once the source
// is gone.
void ScriptingArguments::CopyFrom(const ScriptingArguments& other)
{
    m_Count = other.m_Count;
    for (int32_t i = 0; i < kMaxArguments; ++i)
    {
        m_Slots[i] = other.m_Slots[i];
        m_Tags[i] = other.m_Tags[i];
        // Value arguments point at the copy's own slots.
        m_Pointers[i] = other.m_Pointers[i] == &other.m_Slots[i] ? &m_Slots[i] : other.m_Pointers[i];
    }
}

// --- Invocation ---------------------------------------------------------------------------------

void ScriptingInvocation::InitForObject(ScriptingObject* object, ScriptingMethodPtr m)
{
    target = object;
    method = m;
}

void ScriptingInvocation::InitForValue(void* alternative, ScriptingMethodPtr m)
{
    // Used by Invoke only while target is null; a target set earlier takes precedence.
    alternativeTarget = alternative;
    method = m;
}

void ScriptingInvocation::InitForObjectAndName(ScriptingObject* object, const char* methodName)
{
    target = object;
    // A null object gives a null method, which InvokeChecked answers with null instead of making
    // the call.
    method = object != nullptr ? cv::FindMethod(object->GetClass(), methodName, -1) : nullptr;
}

void ScriptingInvocation::InitForClassAndName(ScriptingClassPtr klass, const char* methodName)
{
    method = cv::FindMethod(klass, methodName, -1);
}

void ScriptingInvocation::InitForStaticMethod(const char* assembly, const char* nameSpace, const char* className,
                                              const char* methodName)
{
    method = Scripting::FindMethodInAssembly(assembly, nameSpace, className, methodName);
}

// Drops surplus arguments only. With three added and a method taking one, the count becomes 1 and
// InvokeChecked accepts the call; with too few added the count stays, and InvokeChecked still
// refuses.
void ScriptingInvocation::AdjustArgumentCount()
{
    if (method != nullptr && static_cast<int32_t>(method->parameterCount) < m_Count)
        m_Count = static_cast<int32_t>(method->parameterCount);
}

ScriptingObject* ScriptingInvocation::Invoke(ScriptingExceptionPtr* exceptionOut, bool convert)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObject* self = target;
    // The 16 bytes stand for the object header in front of a boxed value: a value at 0x1010 gives
    // self 0x1000. No real header lies there, so self must not be treated as an object, for
    // example by asking for its class.
    if (self == nullptr && alternativeTarget != nullptr)
        // A value's method receives the value's address as a box would hold it.
        self = reinterpret_cast<ScriptingObject*>(static_cast<char*>(alternativeTarget) - 16);
    ScriptingObject* result = nullptr;
    // Only with convert does a wrong argument count become an exception, and the method is then
    // not run. Otherwise the call receives the pointers without their count, so the caller must
    // have added as many as the method reads.
    if (convert && method != nullptr && static_cast<int32_t>(method->parameterCount) != m_Count)
        exception = cv::NewExceptionByName(nullptr, "System.Reflection", "TargetParameterCountException",
                                           "Number of parameters specified does not match the expected number.");
    else
        result = cv::Invoke(method, self, m_Pointers, &exception);
    // Written on success too, as null, so the caller can test it after any Invoke. Passing it does
    // not suppress the logging below; only logException does.
    if (exceptionOut != nullptr)
        *exceptionOut = exception;
    if (exception != nullptr)
    {
        // On the main thread the engine's call reports the exception and the frame goes on. Off it
        // the exception is unhandled: the domain's event reports it (the engine's catcher logs the
        // chain); with no catcher, or one that fails, it is logged here.
        if (logException && (CurrentThreadIsMainThread() || !cv::RaiseUnhandledException(exception)))
            Scripting::LogException(exception, instanceID, nullptr);
        // A null return alone does not show a failure, since a method may return null itself; the
        // exception tells them apart.
        return nullptr;
    }
    return result;
}

ScriptingObject* ScriptingInvocation::InvokeChecked(ScriptingExceptionPtr* exceptionOut)
{
    // This early return leaves exceptionOut untouched, so a caller that reads it must set it to
    // null beforehand.
    if (method == nullptr || static_cast<int32_t>(method->parameterCount) != m_Count)
        return nullptr;
    ScriptingExceptionPtr local = nullptr;
    return Invoke(exceptionOut != nullptr ? exceptionOut : &local);
}

bool ScriptingInvocation::InvokeBool(ScriptingExceptionPtr* exceptionOut)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObject* result = Invoke(&exception);
    if (exceptionOut != nullptr)
        *exceptionOut = exception;
    // An exception and a null result both count as false. The first byte of the boxed value is
    // read, so the method must return a boolean.
    return exception == nullptr && result != nullptr && *static_cast<uint8_t*>(cv::Unbox(result)) != 0;
}

int32_t ScriptingInvocation::InvokeInt(ScriptingExceptionPtr* exceptionOut)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObject* result = Invoke(&exception);
    if (exceptionOut != nullptr)
        *exceptionOut = exception;
    // 0 stands for an exception, a null result or a real 0; exceptionOut separates the first from
    // the others. The method must return a 32-bit value.
    return exception == nullptr && result != nullptr ? *static_cast<int32_t*>(cv::Unbox(result)) : 0;
}

ScriptingStringPtr ScriptingInvocation::InvokeString(ScriptingExceptionPtr* exceptionOut)
{
    // The cast is unchecked, so the method must return a string. An exception gives null.
    return static_cast<ScriptingStringPtr>(Invoke(exceptionOut));
}

// --- Exception texts ----------------------------------------------------------------------------

namespace Scripting
{
// Fills info through the managed extraction helper, then derives the cleaned trace from the raw
// one. Without the helper the message and raw trace keep their fresh values, and post-processing
// still runs on that trace.
void ExtractExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info)
{
    info = ScriptingExceptionInfo();
    info.file = "currently not available on corvic";
    ScriptingMethodPtr extract = GetCoreScriptingClasses().stackTraceUtility_ExtractStringFromExceptionInternal;
    if (extract != nullptr)
    {
        ScriptingStringPtr message = nullptr;
        ScriptingStringPtr trace = nullptr;
        ScriptingInvocation invocation(extract);
        invocation.AddObject(static_cast<ScriptingObject*>(exception));
        // The helper writes its two strings through these addresses. The locals start as null, so
        // a text it does not supply is skipped below.
        invocation.AddPointer(&message);
        invocation.AddPointer(&trace);
        ScriptingExceptionPtr thrown = nullptr;
        invocation.Invoke(&thrown);
        // The helper itself threw: the failure is reported by class name, and info goes back
        // without message or traces from the helper.
        if (thrown != nullptr)
        {
            core::string text = "Couldn't extract exception string from exception (another exception of class '";
            text += thrown->GetClass()->name;
            text += "' was thrown while processing the stack trace)";
            ReportMessage(text.c_str(), 0, __FILE__, 468, kLogModeError, 0);
            info.file = "currently not available on corvic";
            return;
        }
        if (message != nullptr)
            info.message = StringToCoreString(message);
        if (trace != nullptr)
            info.stackTrace = StringToCoreString(trace);
    }
    PostprocessStackTrace(info.stackTrace.c_str(), info.processedStackTrace);
}

// Leaves out unchanged when the managed method is missing or throws, so the caller's initial value
// serves as the fallback.
void PostprocessStackTrace(const char* stackTrace, core::string& out)
{
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    if (classes.stackTraceUtility_PostprocessStacktrace == nullptr)
        return;
    ScriptingInvocation invocation(classes.stackTraceUtility_PostprocessStacktrace);
    invocation.AddString(stackTrace);
    invocation.AddBoolean(true);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObject* result = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        PrintConsole("Failed to postprocess stacktrace\n");
        return;
    }
    out = StringToCoreString(static_cast<ScriptingStringPtr>(result));
}

// The prefix is joined to the message directly, so it must bring its own separator: "Load: " and
// "bad file" give "Load: bad file".
void LogException(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix)
{
    ScriptingExceptionInfo info;
    ExtractExceptionInfo(exception, info);
    core::string message;
    if (prefix != nullptr)
        message = prefix;
    message += info.message;
    // The exception's own traces (where it was thrown), not the place it is logged from.
    ReportMessageWithStackTraces(message.c_str(), info.processedStackTrace.c_str(), info.stackTrace.c_str(),
                                 info.errorNumber, info.file.c_str(), info.line, kLogModeException | 0x100, instanceID);
}

namespace
{
// Constant-initialised, so a message logged before any static constructor has run finds null.
constinit std::atomic<ScriptingMethodPtr> s_CallLogCallback{nullptr};

// Passes one log entry to the scripts' handler on whichever thread logged it. A thread unknown to
// the runtime is attached for this one call, and the cheaper checks come first so that most of the
// work is avoided when no script listens.
void DeliverLogMessage(const LogEntry& entry)
{
    // Loaded once into a local, so a receiver cleared by another thread after the null check
    // cannot turn the method null before the call.
    ScriptingMethodPtr method = s_CallLogCallback.load(std::memory_order_acquire);
    if (method == nullptr)
        return;
    const bool mainThread = CurrentThreadIsMainThread();
    cv::Thread* attached = nullptr;
    if (!mainThread && !cv::IsThreadAttached())
    {
        if (!cv::IsThreadAttachEnabled())
            return;
        // The handlers are read again by the call itself; this only spares the attach and the
        // texts when no script listens (the events are read without the runtime).
        if (!VexraEngine::Application::HasLogHandlerFor(false))
            return;
        attached = cv::AttachThread();
        if (attached == nullptr)
            return;
    }
    else if (!VexraEngine::Application::HasLogHandlerFor(mainThread))
        return;
    // Placed after the attach, because FormatStackTraceForLog produces no text on a thread the
    // runtime does not know, and after the early returns, so an unheard message costs no
    // formatting.
    ResolveStackTraces(const_cast<LogEntry&>(entry));  // a handler reads it
    {
        // The inner scope ends the invocation before the thread is detached.
        ScriptingInvocation invocation(method);
        invocation.AddString(entry.message);
        invocation.AddString(entry.callbackStackTrace != nullptr ? entry.callbackStackTrace : "");
        invocation.AddEnum(static_cast<int32_t>(LogTypeFromMode(entry.mode)));
        invocation.AddBoolean(mainThread);
        invocation.Invoke();  // an exception is logged
    }
    // Detaches only a thread attached here; one that was already attached stays so.
    if (attached != nullptr)
        cv::DetachThread(attached);
}
}  // namespace

void SetLogMessageReceiver(ScriptingMethodPtr callLogCallback)
{
    // The handlers' statics are made here, on the main thread, before another thread reads them.
    if (callLogCallback != nullptr)
        VexraEngine::Application::HasLogHandlerFor(true);
    // The method is stored before the callback is installed, so the first delivery finds it. When
    // clearing, null is stored first, and a delivery that then loads it returns without calling a
    // script.
    s_CallLogCallback.store(callLogCallback, std::memory_order_release);
    SetLogMessageCallback(callLogCallback != nullptr ? &DeliverLogMessage : nullptr);
}

namespace
{
// The log's texts of a script trace: the raw trace with the source position (unless the mode's
// 0x4000 bit says not), and its cleaned form for the scripts.
void FinishStackTraceTexts(core::string raw, uint32_t mode, const char* file, int32_t line, char* processedTrace,
                           char* rawTrace)
{
    // Both output buffers stay untouched when there is no trace.
    if (raw.empty())
        return;
    if ((mode & 0x4000) == 0)
    {
        char buffer[kStackTraceBufferSize];
        std::snprintf(buffer, sizeof(buffer), "%s\n[%s line %d]", raw.c_str(), file, line);
        raw = buffer;
    }
    // Both outputs must hold kStackTraceBufferSize bytes; longer text is truncated and terminated.
    std::snprintf(rawTrace, kStackTraceBufferSize, "%s", raw.c_str());
    core::string processed;
    // If post-processing fails, processed stays empty and the scripts' trace becomes an empty
    // string, while the raw trace is kept.
    PostprocessStackTrace(raw.c_str(), processed);
    std::snprintf(processedTrace, kStackTraceBufferSize, "%s", processed.c_str());
}

// False until SetDeferredStackTracesFormattable turns it on; until then traces are turned into
// text at once.
std::atomic<bool> s_DeferredTracesFormattable{false};
}  // namespace

// Captures the current managed stack for a message being logged, either as text in the buffers or
// as bare addresses in the pending deferred request. An early return leaves both untouched.
void ExtractStackTraceForLog(const char*, char* processedTrace, char* rawTrace, int32_t, char* file, int32_t* line,
                             uint32_t mode, int32_t)
{
    if ((mode & kLogModeDontExtractStacktrace) != 0 || !cv::IsThreadAttached())
        return;
    ScriptingMethodPtr extract =
        FindMethod("VexraEngine.dll", "VexraEngine", "StackTraceUtility", "ExtractStackTrace");
    // No arguments are added below, so only a parameterless method fits.
    if (extract == nullptr || extract->parameterCount != 0)
        return;
    // Deferred, the trace keeps only its addresses. The call is the same one either way, so the
    // frames (and the texts made from them later) are the same.
    DeferredStackTrace* deferred =
        s_DeferredTracesFormattable.load(std::memory_order_acquire) ? GetDeferredStackTraceRequest() : nullptr;
    // Lives on this stack frame and starts with count 0. Without a deferred request it has no
    // address buffer and is not installed.
    VexraEngine::StackTraceUtility::TraceAddressCapture capture{deferred != nullptr ? deferred->addresses : nullptr,
                                                                kDeferredStackTraceCapacity, 0};
    VexraEngine::StackTraceUtility::SetTraceAddressCapture(deferred != nullptr ? &capture : nullptr);
    ScriptingInvocation invocation(extract);
    // Logging an exception from here would start another log message, with its own trace
    // extraction, in the middle of this one; the failure goes to the console instead.
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObject* result = invocation.Invoke(&exception);
    // Cleared before the exception check so that no path leaves a pointer to the dead local
    // capture. Invoke hands the exception back as a value, so this line is reached after a failed
    // call too.
    VexraEngine::StackTraceUtility::SetTraceAddressCapture(nullptr);
    if (exception != nullptr)
    {
        PrintConsole("Failed to extract corvic stacktrace from Log message\n");
        return;
    }
    if (deferred != nullptr)
    {
        // The returned string is ignored here; FormatStackTraceForLog later builds the text from
        // these addresses and adds the source position then.
        deferred->count = capture.count;
        return;
    }
    FinishStackTraceTexts(StringToCoreString(static_cast<ScriptingStringPtr>(result)), mode, file, *line,
                          processedTrace, rawTrace);
}

// The second half of a deferred capture: turns the stored addresses into the texts that
// ExtractStackTraceForLog would have written at once. The mode, file and line must be those of the
// original message, as they decide the position suffix.
void FormatStackTraceForLog(const uintptr_t* addresses, int32_t count, uint32_t mode, const char* file, int32_t line,
                            char* processedTrace, char* rawTrace)
{
    // A capture may be read after the runtime is gone, or on a thread it does not know.
    if (!s_DeferredTracesFormattable.load(std::memory_order_acquire) || !cv::IsThreadAttached())
        return;
    core::string raw;
    // These managed functions are called directly, not through Invoke, so an exception arrives as
    // a thrown pointer and has to be caught here.
    try
    {
        cv::Str text = VexraEngine::StackTraceUtility::FormatStackTrace(
            System::Diagnostics::StackTrace::FromAddresses(addresses, count, true));
        raw = StringToCoreString(text.Get());
    }
    catch (System::Exception*)
    {
        PrintConsole("Failed to extract corvic stacktrace from Log message\n");
        return;
    }
    FinishStackTraceTexts(raw, mode, file, line, processedTrace, rawTrace);
}

void SetDeferredStackTracesFormattable(bool formattable)
{
    // Turning this off has two effects: new messages get their text immediately, and captures not
    // yet formatted yield none.
    s_DeferredTracesFormattable.store(formattable, std::memory_order_release);
}

// --- Raising ------------------------------------------------------------------------------------

namespace
{
// Shared end of the formatted raise functions. The message is cut to kRaiseMessageBufferSize - 1
// characters, and control does not come back to the caller.
[[noreturn]] void RaiseFormatted(cv::Image* image, const char* nameSpace, const char* name, const char* format,
                                 va_list args)
{
    char message[kRaiseMessageBufferSize];
    std::vsnprintf(message, sizeof(message), format, args);
    ScriptingExceptionPtr exception = cv::NewExceptionByName(image, nameSpace, name, message);
    // If the named exception cannot be created, a plain System.Exception carries the same message,
    // so the error is still raised.
    if (exception == nullptr)
        exception = cv::NewException(System::Exception::StaticClass(), message);
    cv::Throw(exception);
}
}  // namespace

void RaiseException(ScriptingExceptionPtr exception)
{
    cv::Throw(exception);
}

void RaiseCorlibException(const char* nameSpace, const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(nullptr, nameSpace, name, format, args);
}

// A variadic function cannot forward its arguments as they are, so each generated function opens
// its own va_list and hands that to RaiseFormatted.
#define VEXRA_DEFINE_RAISE(Function, Name)                                                          \
    void Function(const char* format, ...)                                                          \
    {                                                                                               \
        va_list args;                                                                               \
        va_start(args, format);                                                                     \
        RaiseFormatted(nullptr, "System", Name, format, args);                                      \
    }
VEXRA_DEFINE_RAISE(RaiseIndexOutOfRangeException, "IndexOutOfRangeException")
VEXRA_DEFINE_RAISE(RaiseNullReferenceException, "NullReferenceException")
VEXRA_DEFINE_RAISE(RaiseArgumentException, "ArgumentException")
VEXRA_DEFINE_RAISE(RaiseInvalidOperationException, "InvalidOperationException")
#undef VEXRA_DEFINE_RAISE

void RaiseVexraException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Before the manager exists there is no engine image to pass, so null is passed; should the
    // lookup then find no class, RaiseFormatted falls back to System.Exception.
    RaiseFormatted(GetMonoManagerIfExists() != nullptr ? GetMonoManager().GetAssemblyImage(0) : nullptr, "VexraEngine", "VexraException", format, args);
}

void RaiseArgumentNullException(const char* parameterName)
{
    ScriptingExceptionPtr exception =
        cv::NewExceptionByName(nullptr, "System", "ArgumentNullException", "Value cannot be null.");
    // The creation call takes only a message, so the parameter name is set on the finished
    // exception before it is thrown.
    exception->paramName = cv::Str(parameterName);
    cv::Throw(exception);
}

// The object is ignored: the exception has an empty message whichever object is passed.
void RaiseNullReferenceExceptionForObject(ScriptingObject*)
{
    cv::Throw(cv::NewExceptionByName(nullptr, "System", "NullReferenceException", ""));
}
}  // namespace Scripting
