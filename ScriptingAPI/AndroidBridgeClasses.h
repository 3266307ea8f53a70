#pragma once
// The engine assembly's bridge to the other platform's Java runtime: the raw calls (AndroidJNI), the guarded calls that turn a pending
// Java exception into JavaCallException (AndroidJNIGuarded), the helpers that build signatures,
// argument values, Java arrays and member lookups (AndroidJNIHelper, JavaReflectionBridge), and the
// handles scripts hold (JavaObjectHandle, JavaClassHandle, AndroidJavaProxy, JavaRunnableProxy).
// The native bodies are empty on this platform: every lookup gives 0, so no handle can be made and
// each construction raises the plain System.Exception of a null reference.
//
//     void* stringClass = AndroidJNIGuarded::FindClass(cv::Str("java/lang/String"));   // 0 here
//     JavaObjectHandle::Create(cv::Str("java.util.ArrayList"), nullptr);               // raises here
#include "ScriptingAPI/EngineObjectClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
// One JNI argument: the JNI standard's union of a boolean, byte, char, short, int, long, float,
// double and object handle, 8 bytes; an argument list is an array of these in argument order.
struct jvalue
{
    uint64_t m_Storage = 0;  // the member written last, in its leading bytes (AndroidBridgeClasses.cpp)
    CV_STRUCT(jvalue, CV_FIELD(m_Storage, {cv::kFieldAttrPrivate}));
};
static_assert(sizeof(jvalue) == 8, "the JNI argument union");

class AndroidJNI final : public System::Object
{
public:
#include "ScriptingAPI/Members/AndroidJNIMembers.h"
    CV_CLASS(AndroidJNI, System::Object);
};

// A Java exception seen through the bridge: its description as the message, and the Java stack
// trace, which the stack trace text starts with.
class JavaCallException final : public System::Exception
{
public:
    cv::Str mJavaStackTrace;
    static JavaCallException* New(cv::Str description, cv::Str javaStackTrace);
    cv::Str get_StackTrace() { return cv::Concat({mJavaStackTrace, System::Exception::get_StackTrace()}); }
    CV_CLASS(JavaCallException, System::Exception, CV_NONSERIALIZED(mJavaStackTrace), CV_METHODS(get_StackTrace));
};

// The raw calls followed, whatever they did, by the pending-exception check; when both raise, the
// check's exception is the one that leaves. Handles come back as results. The deletes skip a 0
// handle and check nothing.
class AndroidJNIGuarded final : public System::Object
{
public:
#define VEXRA_JNI_GUARDED(Result, Name, Params, Arguments) static Result Name Params;
#define VEXRA_JNI_GUARDED_HANDLE(Name, Params, Arguments) static void* Name Params;
#include "ScriptingAPI/AndroidJNIGuardedRows.h"
#undef VEXRA_JNI_GUARDED
#undef VEXRA_JNI_GUARDED_HANDLE
    static void DeleteLocalRef(void* reference);
    static void DeleteGlobalRef(void* reference);
    // A pending Java exception: cleared, then raised as JavaCallException with the throwable's
    // description and stack trace (the throwable's and the classes' local references deleted first).
    static void CheckPendingException();
    CV_CLASS(AndroidJNIGuarded, System::Object);
};

class JavaClassHandle;

// A Java object with its class, each held by a global reference the handle owns and releases once
// (Dispose, or the finalizer).
class JavaObjectHandle : public System::Object
{
public:
    bool m_Disposed = false;
    void* m_ObjectReference = nullptr;
    void* m_ClassReference = nullptr;
    static inline bool s_DebugTrace = false;
    static inline JavaClassHandle* s_ClassOfClasses = nullptr;

    // new JavaObjectHandle(className, arguments): a null argument array is one null argument.
    static JavaObjectHandle* Create(cv::Str className, cv::Array<System::Object*>* arguments);
    // Over an object reference; 0 raises System.Exception.
    static JavaObjectHandle* FromReference(void* objectReference);
    void* ObjectReference() { return m_ObjectReference; }
    void* ClassReference() { return m_ClassReference; }
    // Calls without a result; the method is looked up before the arguments are converted.
    void Invoke(cv::Str methodName, cv::Array<System::Object*>* arguments);
    void InvokeStatic(cv::Str methodName, cv::Array<System::Object*>* arguments);
    // Typed calls and field access, for T one of int32_t, bool, uint8_t, int16_t, int64_t, float,
    // double, char16_t (the Java primitives), int8_t, uint16_t, uint32_t, uint64_t (no Java form:
    // the default value, nothing called or written), cv::Str, JavaObjectHandle* and JavaClassHandle*
    // (a null Java result gives null, any other a new handle; the local reference is deleted), and
    // cv::Array<E>* of those primitives, cv::Str, int8_t or uint32_t (a null Java array gives
    // null, another converts element by element; other primitive elements give null), of
    // JavaObjectHandle* (a null element raises) or of JavaClassHandle* (raises: no such array).
    template <class T>
    T Invoke(cv::Str methodName, cv::Array<System::Object*>* arguments);
    template <class T>
    T InvokeStatic(cv::Str methodName, cv::Array<System::Object*>* arguments);
    template <class T>
    T ReadStaticField(cv::Str fieldName);
    // A null handle or array value raises NullReferenceException; a null string is written as
    // null; an array goes as a new Java array, deleted after the write.
    template <class T>
    void WriteField(cv::Str fieldName, T value);
    void Dispose() { Dispose(true); }
    virtual void Dispose(bool disposing);
    void Finalize();

    // The Java class of that name ("a/b/C" or "a.b.C"), as a handle over the class object.
    static JavaObjectHandle* LookUpClassByName(cv::Str className);
    static JavaClassHandle* ClassOfClasses();
    static JavaObjectHandle* WrapObjectAndDeleteLocal(void* localReference);
    static JavaClassHandle* WrapClassAndDeleteLocal(void* localReference);
    static void DebugTrace(cv::Str text);
    CV_CLASS(JavaObjectHandle, System::Object, CV_NONSERIALIZED(m_Disposed), CV_NATIVE(m_ObjectReference, m_ClassReference),
             CV_FINALIZER(), CV_METHODS(ObjectReference, ClassReference));

protected:
    void InvokeVoid(cv::Str methodName, cv::Array<System::Object*>* arguments, bool isStatic);
    template <class T>
    T InvokeTyped(cv::Str methodName, cv::Array<System::Object*>* arguments, bool isStatic);
};

// A Java class alone (object reference 0), through which static members are reached.
class JavaClassHandle final : public JavaObjectHandle
{
public:
    static JavaClassHandle* Create(cv::Str className);
    // Over a class reference; 0 raises System.Exception.
    static JavaClassHandle* FromReference(void* classReference);
    CV_CLASS(JavaClassHandle, JavaObjectHandle);
};

// The delegate a Java runnable runs.
using JavaRunnableCallback = cv::Delegate<void()>;

// A managed object standing for a Java interface (an argument only: Java cannot call into it here).
class AndroidJavaProxy : public System::Object
{
public:
    JavaClassHandle* javaInterface = nullptr;
    static AndroidJavaProxy* Create(cv::Str interfaceName);
    static AndroidJavaProxy* Create(JavaClassHandle* javaInterface);
    CV_CLASS(AndroidJavaProxy, System::Object, CV_NONSERIALIZED(javaInterface));

protected:
    void Init(JavaClassHandle* interfaceHandle) { javaInterface = interfaceHandle; }
};

// A delegate standing for java.lang.Runnable.
class JavaRunnableProxy final : public AndroidJavaProxy
{
public:
    JavaRunnableCallback* mRunnable = nullptr;
    static JavaRunnableProxy* Create(JavaRunnableCallback* runnable);
    CV_CLASS(JavaRunnableProxy, AndroidJavaProxy, CV_NONSERIALIZED(mRunnable));
};

// The conversions and lookups over the guarded calls.
class AndroidJNIHelper final : public System::Object
{
public:
#include "ScriptingAPI/Members/AndroidJNIHelperMembers.h"
    // JNI type signatures: null "Ljava/lang/Object;", the primitives I Z B S J F D C (other
    // primitives ""), a string "Ljava/lang/String;", a runnable "Ljava/lang/Runnable;", a class
    // handle "Ljava/lang/Class;", an object handle the class Java reports, a proxy its interface, a
    // one-dimensional array "[" and its element's; anything else raises System.Exception naming
    // the type.
    static cv::Str SignatureOf(System::Object* value);
    // "(" the arguments' signatures ")V"; a null array raises NullReferenceException.
    static cv::Str SignatureOfArguments(cv::Array<System::Object*>* arguments);
    // "(" the arguments' signatures ")" and the result type's.
    static cv::Str SignatureOfCall(const cv::Class* resultType, cv::Array<System::Object*>* arguments);
    // One jvalue per argument: primitives by exact type (other primitives stay zero), strings,
    // arrays, proxies and runnables as new local references, handles as the references they hold;
    // anything else raises System.Exception naming its type.
    static cv::Array<jvalue>* BuildArgumentValues(cv::Array<System::Object*>* arguments);
    // Deletes the local references BuildArgumentValues made (not the handles' own references).
    static void ReleaseArgumentValues(cv::Array<System::Object*>* arguments, cv::Array<jvalue>* values);
    // A Java array of the array's elements (primitives, strings, object handles); 0 for other
    // primitive elements; other elements raise System.Exception.
    static void* ToJavaArray(System::Array* array);
    static void* CreateJavaProxy(AndroidJavaProxy* proxy);
    static void* WrapRunnable(JavaRunnableCallback* runnable);
    // Member lookups through the reflection bridge, falling back to the direct JNI lookups.
    static void* LookUpConstructor(void* javaClass, cv::Str signature);
    static void* LookUpConstructor(void* javaClass, cv::Array<System::Object*>* arguments);
    static void* LookUpMethod(void* javaClass, cv::Str methodName, cv::Str signature, bool isStatic);
    static void* LookUpMethod(void* javaClass, cv::Str methodName, cv::Array<System::Object*>* arguments, bool isStatic);
    static void* LookUpMethodDirect(void* javaClass, cv::Str methodName, cv::Str signature, bool isStatic);
    static void* LookUpField(void* javaClass, cv::Str fieldName, cv::Str signature, bool isStatic);
    CV_CLASS(AndroidJNIHelper, System::Object, CV_METHODS(SignatureOf, SignatureOfArguments));
};

// The platform side's reflection class, asked for constructors, methods and fields by signature.
class JavaReflectionBridge final : public System::Object
{
public:
    static inline void* s_ReflectionHelperClass = nullptr;
    static inline void* s_GetConstructorId = nullptr;
    static inline void* s_GetMethodId = nullptr;
    static inline void* s_GetFieldId = nullptr;
    static inline void* s_CreateInvocationErrorId = nullptr;
    static inline bool s_Ready = false;
    static void* StaticMethodIdOf(cv::Str className, cv::Str methodName, cv::Str signature);
    static void* FindConstructorMember(void* javaClass, cv::Str signature);
    static void* FindMethodMember(void* javaClass, cv::Str methodName, cv::Str signature, bool isStatic);
    static void* FindFieldMember(void* javaClass, cv::Str fieldName, cv::Str signature, bool isStatic);
    // The class reference and method ids, looked up once.
    static void EnsureReady();
    CV_CLASS(JavaReflectionBridge, System::Object);
};

// Registers the classes above (part of RegisterEngineScriptingClasses).
void RegisterAndroidBridgeClasses(cv::Image* image);
}  // namespace VexraEngine

#undef VEXRA_ROW
