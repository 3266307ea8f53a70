#pragma once
// The call record through which native code calls managed methods, the raising of managed
// exceptions from native code, and the logging of exceptions with their texts.
#include <cstdint>

#include "Runtime/Mono/ScriptingAPI.h"

// Whether a cached parameterless instance method can be called on a non-null instance straight
// through its invoker: it has one and its class needs no static initialisation any more. The
// general call path checks nothing else for such a call, so both give the same result.
inline bool NeedsStaticInitialization(const cv::Class* klass)
{
    return klass != nullptr && klass->staticConstructor != nullptr &&
           __atomic_load_n(&klass->staticConstructorState, __ATOMIC_ACQUIRE) != 2;
}
inline bool CanInvokeDirectly(ScriptingMethodPtr method)
{
    return method->invoker != nullptr && method->parameterCount == 0 && !NeedsStaticInitialization(method->klass);
}

enum ScriptingArgumentTag : int32_t
{
    kArgBoolean = 0,
    kArgInt = 1,
    kArgFloat = 2,
    kArgValue8 = 3,
    kArgString = 4,
    kArgObject = 5,
    kArgStructAddress = 6,
    kArgArray = 7,
    kArgEnum = 8,
    kArgInt64 = 9,
    kArgIntPtr = 10,
    kArgValue8b = 11,
    kArgRawAddress = 12,
};

class ScriptingArguments
{
public:
    enum { kMaxArguments = 12 };
    ScriptingArguments() = default;
    ScriptingArguments(const ScriptingArguments& other) { CopyFrom(other); }
    ScriptingArguments& operator=(const ScriptingArguments& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }

    void AddBoolean(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    void AddManagedString(ScriptingStringPtr value) { AddReference(value, kArgString); }
    void AddObject(ScriptingObject* value) { AddReference(value, kArgObject); }
    void AddObject(void* structAddress) { AddReference(structAddress, kArgStructAddress); }
    void AddArray(ScriptingArrayPtr value) { AddReference(value, kArgArray); }
    void AddEnum(int32_t value);
    void AddInt64(int64_t value);
    void AddIntPtr(intptr_t value);
    void AddPointer(void* address) { AddReference(address, kArgRawAddress); }
    int32_t Count() const { return m_Count; }
    void Reset();

    void** Pointers() { return m_Pointers; }
    int32_t Tag(int32_t index) const { return m_Tags[index]; }

protected:
    void AddReference(void* value, int32_t tag);
    void AddSlot(const void* value, size_t size, int32_t tag);
    void CopyFrom(const ScriptingArguments& other);

    uint64_t m_Slots[kMaxArguments] = {};
    void* m_Pointers[kMaxArguments] = {};
    int32_t m_Tags[kMaxArguments] = {};
    int32_t m_Count = 0;
};

class ScriptingInvocation : public ScriptingArguments
{
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(ScriptingMethodPtr method) : method(method) {}

    void InitForObject(ScriptingObject* target, ScriptingMethodPtr method);
    void InitForValue(void* alternative, ScriptingMethodPtr method);
    void InitForObjectAndName(ScriptingObject* target, const char* methodName);
    void InitForClassAndName(ScriptingClassPtr klass, const char* methodName);
    void InitForStaticMethod(const char* assembly, const char* nameSpace, const char* className,
                             const char* methodName);

    using ScriptingArguments::AddObject;
    // A new managed string from UTF-8.
    void AddString(const char* utf8) { AddManagedString(Scripting::NewString(utf8)); }
    void AdjustArgumentCount();

    // The result (boxed for values; null for none or after an exception). With the convert flag
    // the arguments are checked against the parameter types. A null exception out logs and drops.
    ScriptingObject* Invoke(ScriptingExceptionPtr* exception = nullptr, bool convert = false);
    ScriptingObject* InvokeChecked(ScriptingExceptionPtr* exception = nullptr);
    bool InvokeBool(ScriptingExceptionPtr* exception = nullptr);
    int32_t InvokeInt(ScriptingExceptionPtr* exception = nullptr);
    ScriptingStringPtr InvokeString(ScriptingExceptionPtr* exception = nullptr);

    ScriptingMethodPtr method = nullptr;
    ScriptingObject* target = nullptr;
    void* alternativeTarget = nullptr;
    int32_t instanceID = 0;
    bool logException = true;
};

struct ScriptingExceptionInfo
{
    core::string message;
    core::string processedStackTrace;
    core::string stackTrace;
    int32_t errorNumber = 0;
    core::string file;
    int32_t line = -1;
};

namespace Scripting
{
void LogException(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix);
void ExtractExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info);
void PostprocessStackTrace(const char* stackTrace, core::string& out);
// Hands every logged message to the scripts through Application.CallLogCallback (message, stack
// trace, log type, whether on the main thread); null stops it (returning once no thread is still
// handing one over). Another thread hands its messages over only when it is attached to the
// runtime or thread attach is enabled (the scripts' threaded handler enables it): such a thread is
// attached for the call and detached after it. An exception of a handler is logged (not handed
// over again) and goes no further.
void SetLogMessageReceiver(ScriptingMethodPtr callLogCallback);
// The logger's stack-trace hook.
void ExtractStackTraceForLog(const char* message, char* processedTrace, char* rawTrace, int32_t errorNum, char* file,
                             int32_t* line, uint32_t mode, int32_t instanceID);
// It keeps only the trace's addresses when the log asks (GetDeferredStackTraceRequest) and
// formatting is allowed; the formatter makes the same texts from them when they are read (on an
// attached thread while formatting is allowed; else the texts stay empty).
void FormatStackTraceForLog(const uintptr_t* addresses, int32_t count, uint32_t mode, const char* file, int32_t line,
                            char* processedTrace, char* rawTrace);
// Whether kept addresses may be formatted (the runtime and the engine assembly are up).
void SetDeferredStackTracesFormattable(bool formattable);

[[noreturn]] void RaiseCorlibException(const char* nameSpace, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void RaiseIndexOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseVexraException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentNullException(const char* parameterName);
[[noreturn]] void RaiseNullReferenceExceptionForObject(ScriptingObject* object);
[[noreturn]] void RaiseException(ScriptingExceptionPtr exception);

template <class T>
T* NullCheck(T* pointer)
{
    if (pointer == nullptr)
        RaiseNullReferenceException("(null)");
    return pointer;
}
inline intptr_t NullCheck(intptr_t value)
{
    if (value == 0)
        RaiseNullReferenceException("(null)");
    return value;
}
}  // namespace Scripting

// The buffer raise messages are formatted in (longer messages are cut).
enum { kRaiseMessageBufferSize = 5120 };
