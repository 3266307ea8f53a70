// The managed side of the other platform's Java bridge: the guarded calls with their
// pending-exception check, the JNI type signatures, argument values and Java arrays, the member
// lookups through the reflection bridge, and the object, class and proxy handles. On this platform
// every native body is empty, so each lookup gives 0 and every handle construction raises.
#include <cstring>
#include <string>

#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/FinalizerRelease.h"

namespace VexraEngine
{
namespace
{
// Lets managed code call Java through JNI. A call on a JavaObjectHandle builds a JNI signature
// from its arguments, looks the member up through JavaReflectionBridge with a direct JNI lookup as
// fallback, turns the arguments into jvalue slots, calls through AndroidJNIGuarded and converts
// the result. The guarded layer turns a pending Java exception into a managed JavaCallException
// after the raw call. Local references are deleted by the step that made them or by its caller's
// clean-up, while handles own global references until disposal. The class references, method ids
// and ready flag in statics are filled at first use and shared by later calls.
constexpr const char* kNullObjectMessage = "JNI: Init'd JavaObjectHandle with null ptr!";
constexpr const char* kNullClassMessage = "JNI: Init'd JavaClassHandle with null ptr!";

// Being noreturn, it can end a function that returns a value, as in SignatureOfType and
// ToJavaArray, without a return statement after it.
[[noreturn]] void ThrowPlain(const std::string& message)
{
    cv::ThrowByName("System", "Exception", message.c_str());
}

template <class T>
void Store(jvalue& value, T member)
{
    // A member narrower than the storage overwrites only its first bytes, so the slot is cleared
    // first to keep the remaining bytes zero. Storing an int32_t of 5 writes four bytes and leaves
    // whatever follows them at 0.
    value.m_Storage = 0;
    std::memcpy(&value.m_Storage, &member, sizeof(T));
}

// The reverse of Store for a reference; it has meaning only for a slot that holds a handle, and a
// slot left at zero reads back as null.
void* HandleOf(const jvalue& value)
{
    void* handle = nullptr;
    std::memcpy(&handle, &value.m_Storage, sizeof(handle));
    return handle;
}

// The raw call, then the check in every case; the check's exception wins over the call's.
template <class F>
decltype(auto) Guarded(F&& call)
{
    try
    {
        // A void call has no result to keep while the check runs, so it needs a branch of its own.
        if constexpr (std::is_void_v<decltype(call())>)
        {
            call();
            AndroidJNIGuarded::CheckPendingException();
        }
        else
        {
            decltype(auto) result = call();
            AndroidJNIGuarded::CheckPendingException();
            return result;
        }
    }
    catch (System::Object*)
    {
        // The check raises by itself when Java left an exception pending, and then the rethrow
        // below is not reached. With nothing pending, the call's own exception goes on unchanged.
        AndroidJNIGuarded::CheckPendingException();
        throw;
    }
}

// The body, then the clean-up in every case: also when the body raises (the body's exception
// leaves after it).
template <class Body, class Cleanup>
void ThenAlways(Body&& body, Cleanup&& cleanup)
{
    // Only managed exceptions, thrown as object pointers, are caught; a C++ exception of another
    // kind would pass without the clean-up.
    try
    {
        body();
    }
    catch (System::Object*)
    {
        cleanup();
        throw;
    }
    // Stands outside the try so that a clean-up that raises here is not caught above and run a
    // second time.
    cleanup();
}

// The array with one null element that a call with a null argument array means.
cv::Array<System::Object*>* ArgumentsOrOneNull(cv::Array<System::Object*>* arguments)
{
    // A null argument array therefore means one null parameter, with the signature part
    // (Ljava/lang/Object;). To call a method without parameters the caller passes an empty array,
    // which gives ().
    return arguments != nullptr ? arguments : cv::Array<System::Object*>::New(1);
}

// The managed primitives this bridge gives no Java form. SignatureOfType answers an empty text for
// them, BuildArgumentValues leaves their slot at zero and ToJavaArray gives null. kNoJavaForm is
// the compile-time twin of this test, so the two must list the same types.
bool IsUnsignedOrOtherPrimitive(const cv::Class* type)
{
    return type == cv::TypeOf<int8_t>() || type == cv::TypeOf<uint16_t>() || type == cv::TypeOf<uint32_t>() ||
           type == cv::TypeOf<uint64_t>();
}

bool IsArray(const cv::Class* type)
{
    return (type->flags & cv::kClassArray) != 0 && type->elementClass != nullptr;
}

std::string NameOf(const cv::Class* type)
{
    return type != nullptr && type->name != nullptr ? type->name : "?";
}

// The name Java reports for the class of a class object, through Class.getName.
std::string JavaClassName(void* classObject)
{
    // The class of a class object is java.lang.Class, which is where getName is looked up; the
    // call itself then runs on classObject.
    void* classOfClass = AndroidJNIGuarded::GetObjectClass(classObject);
    void* getName = AndroidJNIGuarded::GetMethodID(classOfClass, cv::Str("getName"), cv::Str("()Ljava/lang/String;"));
    // The method id outlives this local reference, because an id stays valid as long as its class
    // is loaded.
    AndroidJNIGuarded::DeleteLocalRef(classOfClass);
    const cv::Str name = AndroidJNIGuarded::CallStringMethod(classObject, getName, cv::Array<jvalue>::New(0));
    std::string text = name.IsNull() ? std::string() : cv::Encoding::UTF8()->GetBytes(name);
    // Class.getName answers with dots while JNI signatures use slashes: java.lang.String becomes
    // java/lang/String. A null name has already become an empty text.
    for (char& c : text)
        if (c == '.')
            c = '/';
    return text;
}

std::string SignatureOfType(const cv::Class* type, System::Object* value, bool valueIsType, int depth);

// The signature of one actual argument: a boxed int gives I, and null, whose type cannot be known,
// counts as java.lang.Object.
std::string SignatureOfValue(System::Object* value)
{
    if (value == nullptr)
        return "Ljava/lang/Object;";
    return SignatureOfType(value->GetClass(), value, false, 0);
}

// Works in two modes. With valueIsType false the value itself is described, so a proxy or object
// handle can name its real Java class. With it true only the managed type is known, as for a
// result, a field or an array element, and an object handle falls back to java.lang.Object. The
// depth counts nested arrays.
std::string SignatureOfType(const cv::Class* type, System::Object* value, bool valueIsType, int depth)
{
    if (type == cv::TypeOf<int32_t>())
        return "I";
    if (type == cv::TypeOf<bool>())
        return "Z";
    if (type == cv::TypeOf<uint8_t>())
        return "B";
    if (type == cv::TypeOf<int16_t>())
        return "S";
    if (type == cv::TypeOf<int64_t>())
        return "J";
    if (type == cv::TypeOf<float>())
        return "F";
    if (type == cv::TypeOf<double>())
        return "D";
    if (type == cv::TypeOf<char16_t>())
        return "C";
    if (IsUnsignedOrOtherPrimitive(type))
        return "";
    if (type == System::String::StaticClass())
        return "Ljava/lang/String;";
    // A proxy is described by the Java interface it implements, which only the instance knows; a
    // proxy type without a value falls through to the tests below.
    if (!valueIsType && value != nullptr)
        if (auto* proxy = dynamic_cast<AndroidJavaProxy*>(value))
        {
            // Without an interface there is no class name to ask Java for.
            if (proxy->javaInterface == nullptr)
                cv::ThrowNullReference();
            return "L" + JavaClassName(proxy->javaInterface->ClassReference()) + ";";
        }
    // No null test is needed here, since dynamic_cast of a null pointer gives null.
    if (!valueIsType && dynamic_cast<JavaRunnableCallback*>(value) != nullptr)
        return "Ljava/lang/Runnable;";
    // This comparison and the next are exact, so an instance of a class derived from either handle
    // does not match them.
    if (type == JavaClassHandle::StaticClass())
        return "Ljava/lang/Class;";
    if (type == JavaObjectHandle::StaticClass())
    {
        if (valueIsType || value == nullptr)
            return "Ljava/lang/Object;";
        // The object's own class is asked from Java, so a handle on a java.util.ArrayList gives
        // Ljava/util/ArrayList; and not the general object form.
        return "L" + JavaClassName(static_cast<JavaObjectHandle*>(value)->ClassReference()) + ";";
    }
    if (IsArray(type) && depth < 255)
    {
        if (type->rank != 1)
            ThrowPlain("JNI: only one-dimensional arrays have a signature.");
        return "[" + SignatureOfType(type->elementClass, nullptr, true, depth + 1);
    }
    // The last word of the message tells the mode: "equal" when only a type was given, "instance"
    // when a value was described.
    ThrowPlain("JNI: unknown signature for type '" + NameOf(type) + "' (obj = " + (value != nullptr ? NameOf(value->GetClass()) : "null") +
               ") " + (valueIsType ? "equal" : "instance"));
}

// The parenthesised parameter part without a result type, which the caller appends. The arguments
// 5, true and "a" give (IZLjava/lang/String;). A null array raises here, so the invoking methods
// replace it through ArgumentsOrOneNull first.
std::string ArgumentList(cv::Array<System::Object*>* arguments)
{
    if (arguments == nullptr)
        cv::ThrowNullReference();
    std::string signature = "(";
    for (int32_t i = 0; i < arguments->Length(); ++i)
        signature += SignatureOfValue((*arguments)[i]);
    return signature + ")";
}

// The reflection step, then the direct one when it raised: a non-zero id from the direct step is
// the answer, a zero one raises the reflection step's exception again.
template <class Reflect, class Direct>
void* LookUpWithFallback(Reflect reflect, Direct direct)
{
    System::Exception* failure = nullptr;
    try
    {
        // A reflection step that ends without an exception is final even when its id is zero; only
        // an exception leads to the direct step.
        return reflect();
    }
    catch (System::Exception* exception)
    {
        failure = exception;
    }
    // Runs outside the catch block, so an exception of the direct step leaves this function in
    // place of the stored one. The stored one is raised only when the direct step quietly answers
    // zero.
    void* id = direct();
    if (id != nullptr)
        return id;
    cv::Throw(failure);
}
}  // namespace

// The description, which CheckPendingException takes from the throwable's toString, becomes the
// ordinary exception message; the Java stack trace is kept apart from it.
JavaCallException* JavaCallException::New(cv::Str description, cv::Str javaStackTrace)
{
    auto* exception = cv::New<JavaCallException>();
    exception->message = description;
    exception->mJavaStackTrace = javaStackTrace;
    return exception;
}

// Defines one guarded method that forwards to the AndroidJNI method of the same name and returns
// its result. The rows header included below supplies the names, parameters and arguments.
#define VEXRA_JNI_GUARDED(Result, Name, Params, Arguments) \
    Result AndroidJNIGuarded::Name Params { return Guarded([&] { return AndroidJNI::Name Arguments; }); }
// For raw calls that write their handle through a last out parameter: the guarded method returns
// the handle instead, and it is null if the raw call writes nothing.
#define VEXRA_JNI_GUARDED_HANDLE(Name, Params, Arguments)                                           \
    void* AndroidJNIGuarded::Name Params                                                            \
    {                                                                                               \
        return Guarded([&] {                                                                        \
            void* handle = nullptr;                                                                 \
            AndroidJNI::Name(VEXRA_JNI_UNPAREN Arguments, &handle);                                 \
            return handle;                                                                          \
        });                                                                                         \
    }
// Strips the parentheses around an argument list so that the out pointer can be appended: (a, b)
// becomes a, b, &handle. It may be defined after the macro that names it, because it is expanded
// only where the rows use that macro.
#define VEXRA_JNI_UNPAREN(...) __VA_ARGS__
#include "ScriptingAPI/AndroidJNIGuardedRows.h"
#undef VEXRA_JNI_UNPAREN
#undef VEXRA_JNI_GUARDED
#undef VEXRA_JNI_GUARDED_HANDLE

// Null is skipped, so a clean-up can pass references that were never obtained. It makes no
// exception check either: CheckPendingException uses it in its own clean-up, and a check here
// would lead back into that method.
void AndroidJNIGuarded::DeleteLocalRef(void* reference)
{
    if (reference != nullptr)
        AndroidJNI::DeleteLocalRef(reference);
}

// Skipping null matters to Dispose, since a class handle made from a class reference has no object
// reference to delete.
void AndroidJNIGuarded::DeleteGlobalRef(void* reference)
{
    if (reference != nullptr)
        AndroidJNI::DeleteGlobalRef(reference);
}

// Turns a pending Java exception into a managed JavaCallException, and returns quietly when none
// is pending. The steps run in a fixed order: take the throwable, clear the pending state, read
// its texts, drop the references, raise.
void AndroidJNIGuarded::CheckPendingException()
{
    void* throwable = nullptr;
    AndroidJNI::ExceptionOccurred(&throwable);
    if (throwable == nullptr)
        return;
    // JNI permits very few calls while an exception is pending, so it has to be cleared before the
    // class lookups and calls below. The throwable reference taken above keeps the object
    // reachable.
    AndroidJNI::ExceptionClear();
    void* throwableClass = nullptr;
    void* logClass = nullptr;
    // Captures by reference, so it sees the handles as they stand when it runs; those not yet
    // obtained are null and skipped.
    const auto release = [&] {
        DeleteLocalRef(throwable);
        DeleteLocalRef(throwableClass);
        DeleteLocalRef(logClass);
    };
    cv::Str description, stackTrace;
    // The body uses the raw AndroidJNI calls on purpose: the guarded ones end in this method, and
    // a failure while reading the texts would start it again.
    ThenAlways(
        [&] {
            AndroidJNI::FindClass(cv::Str("java/lang/Throwable"), &throwableClass);
            AndroidJNI::FindClass(cv::Str("android/util/Log"), &logClass);
            void* toString = nullptr;
            void* getStackTraceString = nullptr;
            AndroidJNI::GetMethodID(throwableClass, cv::Str("toString"), cv::Str("()Ljava/lang/String;"), &toString);
            AndroidJNI::GetStaticMethodID(logClass, cv::Str("getStackTraceString"), cv::Str("(Ljava/lang/Throwable;)Ljava/lang/String;"),
                                          &getStackTraceString);
            description = AndroidJNI::CallStringMethod(throwable, toString, cv::Array<jvalue>::New(0));
            auto* argument = cv::Array<jvalue>::New(1);
            // getStackTraceString is a static method of android.util.Log and takes the throwable
            // as its one argument, whereas toString above is called on the throwable itself.
            Store(argument->Elements()[0], throwable);
            stackTrace = AndroidJNI::CallStaticStringMethod(logClass, getStackTraceString, argument);
        },
        release);
    // Raised after the references are gone; the two texts are managed strings and do not depend on
    // them.
    cv::Throw(JavaCallException::New(description, stackTrace));
}

// --- Signatures, argument values, arrays ----------------------------------------------------------

cv::Str AndroidJNIHelper::SignatureOf(System::Object* value)
{
    return cv::Str(SignatureOfValue(value).c_str());
}

cv::Str AndroidJNIHelper::SignatureOfArguments(cv::Array<System::Object*>* arguments)
{
    // The V stands for a void result, and JNI gives constructors the same ending. The arguments 5
    // and "a" give (ILjava/lang/String;)V.
    return cv::Str((ArgumentList(arguments) + "V").c_str());
}

cv::Str AndroidJNIHelper::SignatureOfCall(const cv::Class* resultType, cv::Array<System::Object*>* arguments)
{
    // The result is described as a type, since no value exists before the call: an empty argument
    // array with an int result gives ()I.
    return cv::Str((ArgumentList(arguments) + SignatureOfType(resultType, nullptr, true, 0)).c_str());
}

// Fills one slot per argument, in the same order as SignatureOfArguments describes them. Strings,
// arrays, proxies and runnables get new Java references, which the caller gives back through
// ReleaseArgumentValues with the same argument array. Object and class handles lend the references
// they own.
cv::Array<jvalue>* AndroidJNIHelper::BuildArgumentValues(cv::Array<System::Object*>* arguments)
{
    if (arguments == nullptr)
        cv::ThrowNullReference();
    auto* values = cv::Array<jvalue>::New(arguments->Length());
    for (int32_t i = 0; i < arguments->Length(); ++i)
    {
        System::Object* argument = (*arguments)[i];
        jvalue& value = values->Elements()[i];
        if (argument == nullptr)
            continue;  // the null handle
        // Primitives are matched by exact class and unboxed at their own width. Among the
        // reference types, a class handle is tested before an object handle so that it passes its
        // class reference and not its object reference. An argument that fits no branch raises.
        const cv::Class* type = argument->GetClass();
        if (type == cv::TypeOf<int32_t>())
            Store(value, *static_cast<int32_t*>(cv::Unbox(argument)));
        else if (type == cv::TypeOf<bool>())
            Store(value, *static_cast<bool*>(cv::Unbox(argument)));
        else if (type == cv::TypeOf<uint8_t>())
            Store(value, *static_cast<uint8_t*>(cv::Unbox(argument)));
        else if (type == cv::TypeOf<int16_t>())
            Store(value, *static_cast<int16_t*>(cv::Unbox(argument)));
        else if (type == cv::TypeOf<int64_t>())
            Store(value, *static_cast<int64_t*>(cv::Unbox(argument)));
        else if (type == cv::TypeOf<float>())
            Store(value, *static_cast<float*>(cv::Unbox(argument)));
        else if (type == cv::TypeOf<double>())
            Store(value, *static_cast<double*>(cv::Unbox(argument)));
        else if (type == cv::TypeOf<char16_t>())
            Store(value, *static_cast<char16_t*>(cv::Unbox(argument)));
        else if (IsUnsignedOrOtherPrimitive(type))
            continue;  // left zero
        else if (type == System::String::StaticClass())
            Store(value, AndroidJNIGuarded::NewStringUTF(cv::Str(static_cast<System::String*>(argument))));
        else if (auto* classHandle = dynamic_cast<JavaClassHandle*>(argument))
            Store(value, classHandle->ClassReference());
        else if (auto* objectHandle = dynamic_cast<JavaObjectHandle*>(argument))
            Store(value, objectHandle->ObjectReference());
        else if (IsArray(type))
            Store(value, ToJavaArray(static_cast<System::Array*>(argument)));
        else if (auto* proxy = dynamic_cast<AndroidJavaProxy*>(argument))
            Store(value, CreateJavaProxy(proxy));
        else if (auto* runnable = dynamic_cast<JavaRunnableCallback*>(argument))
            Store(value, WrapRunnable(runnable));
        else
            ThrowPlain("JNI: Unknown argument type '" + NameOf(type) + "'");
    }
    return values;
}

void AndroidJNIHelper::ReleaseArgumentValues(cv::Array<System::Object*>* arguments, cv::Array<jvalue>* values)
{
    // The values are still null when building them raised, and the callers' clean-up runs in that
    // case too.
    if (arguments == nullptr || values == nullptr)
        return;
    const int32_t count = arguments->Length() < values->Length() ? arguments->Length() : values->Length();
    for (int32_t i = 0; i < count; ++i)
    {
        System::Object* argument = (*arguments)[i];
        if (argument == nullptr)
            continue;
        const cv::Class* type = argument->GetClass();
        // Only the kinds for which BuildArgumentValues creates a reference are listed; both
        // methods must change together. Deleting the reference of an object or class handle here
        // would break a handle that is still in use. An array without a Java form left a null
        // handle, which DeleteLocalRef skips.
        if (type == System::String::StaticClass() || dynamic_cast<JavaRunnableCallback*>(argument) != nullptr ||
            dynamic_cast<AndroidJavaProxy*>(argument) != nullptr || IsArray(type))
            AndroidJNIGuarded::DeleteLocalRef(HandleOf(values->Elements()[i]));
    }
}

// Copies a managed array into a new Java array and returns a local reference that the caller must
// delete. The element class picks the way: a primitive with a Java form has its own guarded call,
// while strings and object handles are built below.
void* AndroidJNIHelper::ToJavaArray(System::Array* array)
{
    if (array == nullptr)
        cv::ThrowNullReference();
    const cv::Class* element = array->GetClass()->elementClass;
    if (element == cv::TypeOf<int32_t>())
        return AndroidJNIGuarded::ToIntArray(array);
    if (element == cv::TypeOf<bool>())
        return AndroidJNIGuarded::ToBooleanArray(array);
    if (element == cv::TypeOf<uint8_t>())
        return AndroidJNIGuarded::ToByteArray(array);
    if (element == cv::TypeOf<int16_t>())
        return AndroidJNIGuarded::ToShortArray(array);
    if (element == cv::TypeOf<int64_t>())
        return AndroidJNIGuarded::ToLongArray(array);
    if (element == cv::TypeOf<float>())
        return AndroidJNIGuarded::ToFloatArray(array);
    if (element == cv::TypeOf<double>())
        return AndroidJNIGuarded::ToDoubleArray(array);
    if (element == cv::TypeOf<char16_t>())
        return AndroidJNIGuarded::ToCharArray(array);
    if (IsUnsignedOrOtherPrimitive(element))
        return nullptr;
    if (element == System::String::StaticClass())
    {
        auto* strings = static_cast<cv::Array<cv::Str>*>(array);
        // Java arrays of objects need their element class at creation, and the elements start as
        // null until the loop sets them.
        void* stringClass = AndroidJNIGuarded::FindClass(cv::Str("java/lang/String"));
        void* javaArray = nullptr;
        AndroidJNI::NewObjectArray(strings->Length(), stringClass, nullptr, &javaArray);
        for (int32_t i = 0; i < strings->Length(); ++i)
        {
            void* text = AndroidJNIGuarded::NewStringUTF((*strings)[i]);
            AndroidJNI::SetObjectArrayElement(javaArray, i, text);
            // The array keeps the string alive once it is set, so the local reference is dropped
            // in each round. Otherwise a long array would pile up one local reference per element.
            AndroidJNIGuarded::DeleteLocalRef(text);
        }
        AndroidJNIGuarded::DeleteLocalRef(stringClass);
        return javaArray;
    }
    if (element == JavaObjectHandle::StaticClass())
    {
        auto* handles = static_cast<cv::Array<JavaObjectHandle*>*>(array);
        // java.lang.Object can hold any element, so it is the element class when the handles do
        // not share one class reference.
        void* fallback = AndroidJNIGuarded::FindClass(cv::Str("java/lang/Object"));
        auto* references = cv::Array<void*>::New(handles->Length());
        void* elementClass = nullptr;
        for (int32_t i = 0; i < handles->Length(); ++i)
        {
            JavaObjectHandle* handle = (*handles)[i];
            // The slot in references stays null, so the Java array keeps a null at the same index,
            // and the handle has no say in the element class.
            if (handle == nullptr)
                continue;
            (*references)[i] = handle->ObjectReference();
            // Reference values are compared here, without asking Java whether the classes are the
            // same. The first handle's reference is taken as it is, and a differing one switches
            // to the fallback for good: A, A gives A, while A, B, A gives java.lang.Object.
            if (handle->ClassReference() != elementClass)
                elementClass = elementClass == nullptr ? handle->ClassReference() : fallback;
        }
        void* javaArray = nullptr;
        // The chosen element class may be the fallback itself, so that reference must live until
        // the array has been made.
        ThenAlways(
            [&] {
                javaArray = AndroidJNIGuarded::ToObjectArray(references, elementClass);
            },
            [&] { AndroidJNIGuarded::DeleteLocalRef(fallback); });
        return javaArray;
    }
    // Reached, for example, by an array of class handles or an array of arrays, for which no
    // branch above exists.
    ThrowPlain("JNI: Unknown array type '" + NameOf(element) + "'");
}

// Returns through its result what the two-argument overload writes through an out pointer; the
// handle stays null when that overload writes nothing.
void* AndroidJNIHelper::CreateJavaProxy(AndroidJavaProxy* proxy)
{
    void* handle = nullptr;
    AndroidJNIHelper::CreateJavaProxy(static_cast<System::Object*>(proxy), &handle);
    return handle;
}

// A runnable has no Java interface of its own, so it is wrapped in a proxy for java/lang/Runnable
// before it is handed to Java.
void* AndroidJNIHelper::WrapRunnable(JavaRunnableCallback* runnable)
{
    return CreateJavaProxy(JavaRunnableProxy::Create(runnable));
}

// --- Member lookups -------------------------------------------------------------------------------

void* AndroidJNIHelper::LookUpConstructor(void* javaClass, cv::Str signature)
{
    // Stays null when the reflection step raises before finding a member; the clean-up then has
    // nothing to delete.
    void* member = nullptr;
    const auto release = [&] { AndroidJNIGuarded::DeleteLocalRef(member); };
    void* id = nullptr;
    ThenAlways(
        [&] {
            // The reflected constructor object is needed only to get its id, so it is deleted once
            // the lookup ends and the id is kept. The fallback asks JNI directly under <init>, the
            // name JNI gives to constructors.
            id = LookUpWithFallback(
                [&] {
                    member = JavaReflectionBridge::FindConstructorMember(javaClass, signature);
                    return AndroidJNIGuarded::FromReflectedMethod(member);
                },
                [&] { return AndroidJNIGuarded::GetMethodID(javaClass, cv::Str("<init>"), signature); });
        },
        release);
    return id;
}

void* AndroidJNIHelper::LookUpConstructor(void* javaClass, cv::Array<System::Object*>* arguments)
{
    return LookUpConstructor(javaClass, SignatureOfArguments(arguments));
}

// Turns a failed lookup into a null id. LookUpWithFallback then raises the reflection step's
// exception instead of the direct one's.
void* AndroidJNIHelper::LookUpMethodDirect(void* javaClass, cv::Str methodName, cv::Str signature, bool isStatic)
{
    try
    {
        return isStatic ? AndroidJNIGuarded::GetStaticMethodID(javaClass, methodName, signature)
                        : AndroidJNIGuarded::GetMethodID(javaClass, methodName, signature);
    }
    catch (System::Exception*)
    {
        return nullptr;
    }
}

// Finds a method id by name and full signature. The name, the signature and the static flag must
// all fit, since JNI keeps static and instance methods apart and tells overloads from each other
// by their signature.
void* AndroidJNIHelper::LookUpMethod(void* javaClass, cv::Str methodName, cv::Str signature, bool isStatic)
{
    void* member = nullptr;
    void* id = nullptr;
    ThenAlways(
        [&] {
            id = LookUpWithFallback(
                [&] {
                    member = JavaReflectionBridge::FindMethodMember(javaClass, methodName, signature, isStatic);
                    return AndroidJNIGuarded::FromReflectedMethod(member);
                },
                [&] { return LookUpMethodDirect(javaClass, methodName, signature, isStatic); });
        },
        [&] { AndroidJNIGuarded::DeleteLocalRef(member); });
    return id;
}

// Describes the method as returning void, which suits InvokeVoid; a call with a result has to pass
// a signature from SignatureOfCall to the other overload.
void* AndroidJNIHelper::LookUpMethod(void* javaClass, cv::Str methodName, cv::Array<System::Object*>* arguments, bool isStatic)
{
    return LookUpMethod(javaClass, methodName, SignatureOfArguments(arguments), isStatic);
}

void* AndroidJNIHelper::LookUpField(void* javaClass, cv::Str fieldName, cv::Str signature, bool isStatic)
{
    void* member = nullptr;
    void* id = nullptr;
    ThenAlways(
        [&] {
            // Unlike LookUpMethod, the direct step here may raise, so when both steps fail the
            // caller sees the direct step's exception.
            id = LookUpWithFallback(
                [&] {
                    member = JavaReflectionBridge::FindFieldMember(javaClass, fieldName, signature, isStatic);
                    return AndroidJNIGuarded::FromReflectedField(member);
                },
                [&] {
                    return isStatic ? AndroidJNIGuarded::GetStaticFieldID(javaClass, fieldName, signature)
                                    : AndroidJNIGuarded::GetFieldID(javaClass, fieldName, signature);
                });
        },
        [&] { AndroidJNIGuarded::DeleteLocalRef(member); });
    return id;
}

// --- The reflection bridge ------------------------------------------------------------------------

void* JavaReflectionBridge::StaticMethodIdOf(cv::Str className, cv::Str methodName, cv::Str signature)
{
    // The class reference serves only this lookup. The id remains usable after its deletion while
    // the class stays loaded, which the global reference kept by EnsureReady ensures for the
    // helper class.
    void* javaClass = AndroidJNIGuarded::FindClass(className);
    void* id = nullptr;
    ThenAlways(
        [&] {
            id = AndroidJNIGuarded::GetStaticMethodID(javaClass, methodName, signature);
        },
        [&] { AndroidJNIGuarded::DeleteLocalRef(javaClass); });
    return id;
}

// Fills the helper class reference and the method ids that the Find methods read, so each of those
// calls this first. Later calls return at the flag.
void JavaReflectionBridge::EnsureReady()
{
    if (s_Ready)
        return;
    const cv::Str helper("com/vexra/player/ReflectionHelper");
    void* local = AndroidJNIGuarded::FindClass(helper);
    // A local reference ends with its native frame and belongs to one thread; the class is kept
    // across calls, so it needs a global one.
    AndroidJNI::NewGlobalRef(local, &s_ReflectionHelperClass);
    AndroidJNIGuarded::DeleteLocalRef(local);
    // The names and signatures are the contract with the Java helper class and must match its
    // methods exactly. A wrong letter shows up only when the lookup runs.
    s_GetConstructorId = StaticMethodIdOf(helper, cv::Str("getConstructorID"),
                                          cv::Str("(Ljava/lang/Class;Ljava/lang/String;)Ljava/lang/reflect/Constructor;"));
    // The parameters are the class, the name, the signature and a boolean for static, in the order
    // in which FindMember fills its four slots.
    s_GetMethodId = StaticMethodIdOf(helper, cv::Str("getMethodID"),
                                     cv::Str("(Ljava/lang/Class;Ljava/lang/String;Ljava/lang/String;Z)Ljava/lang/reflect/Method;"));
    s_GetFieldId = StaticMethodIdOf(helper, cv::Str("getFieldID"),
                                    cv::Str("(Ljava/lang/Class;Ljava/lang/String;Ljava/lang/String;Z)Ljava/lang/reflect/Field;"));
    // This id belongs to newProxyInstance, which takes an int and a class and answers an object.
    s_CreateInvocationErrorId = StaticMethodIdOf(helper, cv::Str("newProxyInstance"),
                                                 cv::Str("(ILjava/lang/Class;)Ljava/lang/Object;"));
    // Set last, so a lookup that raises leaves the flag false and the next call tries again.
    s_Ready = true;
}

// Asks the Java helper for the constructor object that fits the signature. The answer is a local
// reference which the caller deletes, as LookUpConstructor does.
void* JavaReflectionBridge::FindConstructorMember(void* javaClass, cv::Str signature)
{
    EnsureReady();
    auto* arguments = cv::Array<jvalue>::New(2);
    Store(arguments->Elements()[0], javaClass);
    void* text = AndroidJNIGuarded::NewStringUTF(signature);
    Store(arguments->Elements()[1], text);
    void* member = nullptr;
    ThenAlways(
        [&] {
            member = AndroidJNIGuarded::CallStaticObjectMethod(s_ReflectionHelperClass, s_GetConstructorId, arguments);
        },
        [&] { AndroidJNIGuarded::DeleteLocalRef(text); });
    return member;
}

namespace
{
// Shared by the method and field lookups, whose helper methods take the same four parameters. The
// caller must have run EnsureReady before, because methodId and the helper class come from it. The
// member returned is a local reference for the caller to delete.
void* FindMember(void* methodId, void* javaClass, cv::Str name, cv::Str signature, bool isStatic)
{
    auto* arguments = cv::Array<jvalue>::New(4);
    Store(arguments->Elements()[0], javaClass);
    void* nameText = AndroidJNIGuarded::NewStringUTF(name);
    Store(arguments->Elements()[1], nameText);
    // Declared outside the body so that the clean-up can reach it; it is still null when creating
    // the text raises.
    void* signatureText = nullptr;
    void* member = nullptr;
    ThenAlways(
        [&] {
            signatureText = AndroidJNIGuarded::NewStringUTF(signature);
            Store(arguments->Elements()[2], signatureText);
            Store(arguments->Elements()[3], isStatic);
            member = AndroidJNIGuarded::CallStaticObjectMethod(JavaReflectionBridge::s_ReflectionHelperClass, methodId, arguments);
        },
        [&] { AndroidJNIGuarded::DeleteLocalRef(nameText); AndroidJNIGuarded::DeleteLocalRef(signatureText); });
    return member;
}
}  // namespace

void* JavaReflectionBridge::FindMethodMember(void* javaClass, cv::Str methodName, cv::Str signature, bool isStatic)
{
    // Has to come before the next line, which reads the method id that it fills.
    EnsureReady();
    return FindMember(s_GetMethodId, javaClass, methodName, signature, isStatic);
}

void* JavaReflectionBridge::FindFieldMember(void* javaClass, cv::Str fieldName, cv::Str signature, bool isStatic)
{
    EnsureReady();
    return FindMember(s_GetFieldId, javaClass, fieldName, signature, isStatic);
}

// --- Handles --------------------------------------------------------------------------------------

void JavaObjectHandle::DebugTrace(cv::Str text)
{
    // The switch is tested only here, so the callers have already joined their text even when
    // tracing is off.
    if (s_DebugTrace)
        Debug::Log(text);
}

// The handle on java.lang.Class is made once and shared. If the class reference is null,
// FromReference raises before the assignment and the next call starts afresh.
JavaClassHandle* JavaObjectHandle::ClassOfClasses()
{
    if (s_ClassOfClasses == nullptr)
        s_ClassOfClasses = JavaClassHandle::FromReference(AndroidJNIGuarded::FindClass(cv::Str("java/lang/Class")));
    return s_ClassOfClasses;
}

JavaObjectHandle* JavaObjectHandle::LookUpClassByName(cv::Str className)
{
    JavaClassHandle* classes = ClassOfClasses();
    std::string dotted = className.IsNull() ? std::string() : cv::Encoding::UTF8()->GetBytes(className);
    // Class.forName expects dots where FindClass expects slashes, so java/lang/Runnable is turned
    // into java.lang.Runnable. Names already written with dots pass unchanged.
    for (char& c : dotted)
        if (c == '/')
            c = '.';
    auto* arguments = cv::Array<System::Object*>::New(1);
    (*arguments)[0] = cv::Str(dotted.c_str()).Get();
    void* forName = AndroidJNIHelper::LookUpMethod(classes->ClassReference(), cv::Str("forName"),
                                                   cv::Str("(Ljava/lang/String;)Ljava/lang/Class;"), true);
    cv::Array<jvalue>* values = AndroidJNIHelper::BuildArgumentValues(arguments);
    void* found = nullptr;
    ThenAlways(
        [&] {
            found = AndroidJNIGuarded::CallStaticObjectMethod(classes->ClassReference(), forName, values);
        },
        [&] { AndroidJNIHelper::ReleaseArgumentValues(arguments, values); });
    // A null answer is passed on as null, and the Create methods turn it into their own exception.
    // Otherwise the local reference is replaced by the handle's global ones.
    return found != nullptr ? WrapObjectAndDeleteLocal(found) : nullptr;
}

// Makes a handle with its own global references to the object and to its class. The reference
// passed in is left alone, so a caller holding a local one must still delete it;
// WrapObjectAndDeleteLocal does both.
JavaObjectHandle* JavaObjectHandle::FromReference(void* objectReference)
{
    if (objectReference == nullptr)
        ThrowPlain(kNullObjectMessage);
    auto* handle = cv::New<JavaObjectHandle>();
    void* objectClass = AndroidJNIGuarded::GetObjectClass(objectReference);
    AndroidJNI::NewGlobalRef(objectReference, &handle->m_ObjectReference);
    AndroidJNI::NewGlobalRef(objectClass, &handle->m_ClassReference);
    AndroidJNIGuarded::DeleteLocalRef(objectClass);
    return handle;
}

// Takes over the local reference: it is deleted even when FromReference raises, so the caller must
// not use it afterwards.
JavaObjectHandle* JavaObjectHandle::WrapObjectAndDeleteLocal(void* localReference)
{
    JavaObjectHandle* handle = nullptr;
    ThenAlways(
        [&] {
            handle = FromReference(localReference);
        },
        [&] { AndroidJNIGuarded::DeleteLocalRef(localReference); });
    return handle;
}

// The class counterpart, for a result that is itself a java.lang.Class; the handle then refers to
// that class and not to an object of it.
JavaClassHandle* JavaObjectHandle::WrapClassAndDeleteLocal(void* localReference)
{
    JavaClassHandle* handle = nullptr;
    ThenAlways(
        [&] {
            handle = JavaClassHandle::FromReference(localReference);
        },
        [&] { AndroidJNIGuarded::DeleteLocalRef(localReference); });
    return handle;
}

// Creates a new Java object: find the class, convert the arguments, look up the constructor that
// fits them, construct, and keep global references. A null argument array looks for a constructor
// with one object parameter, an empty array for the one without parameters.
JavaObjectHandle* JavaObjectHandle::Create(cv::Str className, cv::Array<System::Object*>* arguments)
{
    DebugTrace(cv::Concat({cv::Str("Creating Java object: "), className}));
    arguments = ArgumentsOrOneNull(arguments);
    JavaObjectHandle* found = LookUpClassByName(className);
    if (found == nullptr)
        ThrowPlain(kNullClassMessage);
    auto* handle = cv::New<JavaObjectHandle>();
    cv::Array<jvalue>* values = nullptr;
    ThenAlways(
        [&] {
            // The new handle takes its own global reference to the class, so disposing of the
            // lookup handle in the clean-up does not affect it.
            AndroidJNI::NewGlobalRef(found->ObjectReference(), &handle->m_ClassReference);
            values = AndroidJNIHelper::BuildArgumentValues(arguments);
            void* constructor = AndroidJNIHelper::LookUpConstructor(handle->m_ClassReference, arguments);
            void* object = AndroidJNIGuarded::NewObject(handle->m_ClassReference, constructor, values);
            AndroidJNI::NewGlobalRef(object, &handle->m_ObjectReference);
            // The global reference is made first; after that the local one is no longer needed to
            // keep the object alive.
            AndroidJNIGuarded::DeleteLocalRef(object);
        },
        [&] { AndroidJNIHelper::ReleaseArgumentValues(arguments, values); found->Dispose(); });
    return handle;
}

// The common path of the calls without a result. The class reference serves the lookup in both
// cases, but an instance call runs on the object reference and a static one on the class
// reference.
void JavaObjectHandle::InvokeVoid(cv::Str methodName, cv::Array<System::Object*>* arguments, bool isStatic)
{
    arguments = ArgumentsOrOneNull(arguments);
    void* method = AndroidJNIHelper::LookUpMethod(m_ClassReference, methodName, arguments, isStatic);
    cv::Array<jvalue>* values = nullptr;
    // The lookup above creates no argument references, so only the conversion and the call need
    // the clean-up. The references must live until the call has returned.
    ThenAlways(
        [&] {
            values = AndroidJNIHelper::BuildArgumentValues(arguments);
            if (isStatic)
                AndroidJNIGuarded::CallStaticVoidMethod(m_ClassReference, method, values);
            else
                AndroidJNIGuarded::CallVoidMethod(m_ObjectReference, method, values);
        },
        [&] { AndroidJNIHelper::ReleaseArgumentValues(arguments, values); });
}

void JavaObjectHandle::Invoke(cv::Str methodName, cv::Array<System::Object*>* arguments)
{
    InvokeVoid(methodName, arguments, false);
}

void JavaObjectHandle::InvokeStatic(cv::Str methodName, cv::Array<System::Object*>* arguments)
{
    InvokeVoid(methodName, arguments, true);
}

namespace
{
// Tells at compile time which types have no Java form, so the typed calls and fields can leave
// them out without a JNI call.
template <class T>
constexpr bool kNoJavaForm = std::is_same_v<T, int8_t> || std::is_same_v<T, uint16_t> || std::is_same_v<T, uint32_t> ||
                             std::is_same_v<T, uint64_t>;

// The element type of a managed array type (void for any other type).
template <class T>
struct ArrayElementOf
{
    using type = void;
};
// Matches a pointer to a managed array and yields its element type: cv::Array<int32_t>* gives
// int32_t, while a plain int32_t keeps the void of the general template.
template <class E>
struct ArrayElementOf<cv::Array<E>*>
{
    using type = E;
};
template <class T>
constexpr bool kIsManagedArray = !std::is_void_v<typename ArrayElementOf<T>::type>;

// A Java array as a managed array of the array type's element type: primitives through the
// guarded from-array calls (a null answer raises NullReferenceException), strings and object
// handles element by element (each element's local reference deleted; a null element of a handle
// array raises the null-reference Exception); other primitive elements give null, any other
// element type raises. The Java array's own local reference is left to the caller.
System::Array* JavaArrayToManaged(const cv::Class* arrayType, void* javaArray)
{
    using G = AndroidJNIGuarded;
    const cv::Class* element = arrayType->elementClass;
    System::Array* converted = nullptr;
    if (element == cv::TypeOf<int32_t>())
        converted = G::FromIntArray(javaArray);
    else if (element == cv::TypeOf<bool>())
        converted = G::FromBooleanArray(javaArray);
    else if (element == cv::TypeOf<uint8_t>())
        converted = G::FromByteArray(javaArray);
    else if (element == cv::TypeOf<int16_t>())
        converted = G::FromShortArray(javaArray);
    else if (element == cv::TypeOf<int64_t>())
        converted = G::FromLongArray(javaArray);
    else if (element == cv::TypeOf<float>())
        converted = G::FromFloatArray(javaArray);
    else if (element == cv::TypeOf<double>())
        converted = G::FromDoubleArray(javaArray);
    else if (element == cv::TypeOf<char16_t>())
        converted = G::FromCharArray(javaArray);
    else if (IsUnsignedOrOtherPrimitive(element))
        return nullptr;
    else if (element == System::String::StaticClass() || element == JavaObjectHandle::StaticClass())
    {
        // Both element kinds share one loop, since Java stores either as an object array; the flag
        // decides how an item is converted and which array type receives it.
        const bool strings = element == System::String::StaticClass();
        const int32_t length = G::GetArrayLength(javaArray);
        if (length < 0)
            ThrowPlain("JNI: a Java array reported a negative length.");
        System::Array* elements = cv::NewArray(const_cast<cv::Class*>(element), length);
        for (int32_t i = 0; i < length; ++i)
        {
            void* item = nullptr;
            AndroidJNI::GetObjectArrayElement(javaArray, i, &item);
            // Runs per element, so an item that cannot be converted still has its reference
            // deleted before the exception leaves the loop.
            ThenAlways(
                [&] {
                    if (strings)
                        static_cast<cv::Array<cv::Str>*>(elements)->Elements()[i] = G::GetStringUTFChars(item);
                    else
                        static_cast<cv::Array<JavaObjectHandle*>*>(elements)->Elements()[i] = JavaObjectHandle::FromReference(item);
                },
                [&] { G::DeleteLocalRef(item); });
        }
        return elements;
    }
    else
        ThrowPlain("JNI: no managed array of element type '" + NameOf(element) + "' can be made from a Java array.");
    // Covers the primitive calls above; the string and handle arrays and the elements without a
    // Java form have already returned.
    if (converted == nullptr)
        cv::ThrowNullReference();
    return converted;
}

// Gives the managed class that stands for T in a signature. The array case has to come before the
// pointer case, because a managed array is a pointer as well and needs the array type, not the
// class of what it points to.
template <class T>
const cv::Class* ClassOfResult()
{
    if constexpr (kIsManagedArray<T>)
        return cv::TypeOf<T>();
    else if constexpr (std::is_same_v<T, cv::Str>)
        return System::String::StaticClass();
    else if constexpr (std::is_pointer_v<T>)
        return std::remove_pointer_t<T>::StaticClass();
    else
        return cv::TypeOf<T>();
}

// An object result by its type: 0 gives null; a class or object handle wraps it (its local
// reference deleted); an array converts to a managed one.
template <class T>
T ObjectResultOfType(void* result)
{
    // A Java null becomes a managed null here, because FromReference would raise on it.
    if (result == nullptr)
        return nullptr;
    if constexpr (kIsManagedArray<T>)
        return cv::ArrayCast<typename ArrayElementOf<T>::type>(JavaArrayToManaged(cv::TypeOf<T>(), result));
    else if constexpr (std::is_same_v<T, JavaClassHandle*>)
        return JavaObjectHandle::WrapClassAndDeleteLocal(result);
    else
        return JavaObjectHandle::WrapObjectAndDeleteLocal(result);
}

// A call's result by its type: instance calls on the object, static ones on the class.
template <class T>
T CallOfType(void* target, void* method, cv::Array<jvalue>* values, bool isStatic)
{
    using G = AndroidJNIGuarded;
    // The choice of the JNI call is made at compile time from T; only static or instance is
    // decided at run time. The target and the method id must both be of the kind that isStatic
    // names. A type without a Java form answers its zero value and the Java method is not called.
    if constexpr (std::is_same_v<T, int32_t>)
        return isStatic ? G::CallStaticIntMethod(target, method, values) : G::CallIntMethod(target, method, values);
    else if constexpr (std::is_same_v<T, bool>)
        return isStatic ? G::CallStaticBooleanMethod(target, method, values) : G::CallBooleanMethod(target, method, values);
    else if constexpr (std::is_same_v<T, uint8_t>)
        return isStatic ? G::CallStaticByteMethod(target, method, values) : G::CallByteMethod(target, method, values);
    else if constexpr (std::is_same_v<T, int16_t>)
        return isStatic ? G::CallStaticShortMethod(target, method, values) : G::CallShortMethod(target, method, values);
    else if constexpr (std::is_same_v<T, int64_t>)
        return isStatic ? G::CallStaticLongMethod(target, method, values) : G::CallLongMethod(target, method, values);
    else if constexpr (std::is_same_v<T, float>)
        return isStatic ? G::CallStaticFloatMethod(target, method, values) : G::CallFloatMethod(target, method, values);
    else if constexpr (std::is_same_v<T, double>)
        return isStatic ? G::CallStaticDoubleMethod(target, method, values) : G::CallDoubleMethod(target, method, values);
    else if constexpr (std::is_same_v<T, char16_t>)
        return isStatic ? G::CallStaticCharMethod(target, method, values) : G::CallCharMethod(target, method, values);
    else if constexpr (kNoJavaForm<T>)
        return T{};
    else if constexpr (std::is_same_v<T, cv::Str>)
        return isStatic ? G::CallStaticStringMethod(target, method, values) : G::CallStringMethod(target, method, values);
    else
        return ObjectResultOfType<T>(isStatic ? G::CallStaticObjectMethod(target, method, values)
                                              : G::CallObjectMethod(target, method, values));
}

// The field counterpart of CallOfType, with the same mapping from T to a JNI call. It covers
// static fields alone, so it takes the class and needs no flag.
template <class T>
T StaticFieldOfType(void* javaClass, void* field)
{
    using G = AndroidJNIGuarded;
    if constexpr (std::is_same_v<T, int32_t>)
        return G::GetStaticIntField(javaClass, field);
    else if constexpr (std::is_same_v<T, bool>)
        return G::GetStaticBooleanField(javaClass, field);
    else if constexpr (std::is_same_v<T, uint8_t>)
        return G::GetStaticByteField(javaClass, field);
    else if constexpr (std::is_same_v<T, int16_t>)
        return G::GetStaticShortField(javaClass, field);
    else if constexpr (std::is_same_v<T, int64_t>)
        return G::GetStaticLongField(javaClass, field);
    else if constexpr (std::is_same_v<T, float>)
        return G::GetStaticFloatField(javaClass, field);
    else if constexpr (std::is_same_v<T, double>)
        return G::GetStaticDoubleField(javaClass, field);
    else if constexpr (std::is_same_v<T, char16_t>)
        return G::GetStaticCharField(javaClass, field);
    else if constexpr (kNoJavaForm<T>)
        return T{};
    else if constexpr (std::is_same_v<T, cv::Str>)
        return G::GetStaticStringField(javaClass, field);
    else
        return ObjectResultOfType<T>(G::GetStaticObjectField(javaClass, field));
}
}  // namespace

template <class T>
T JavaObjectHandle::InvokeTyped(cv::Str methodName, cv::Array<System::Object*>* arguments, bool isStatic)
{
    arguments = ArgumentsOrOneNull(arguments);
    void* method = AndroidJNIHelper::LookUpMethod(m_ClassReference, methodName,
                                                  AndroidJNIHelper::SignatureOfCall(ClassOfResult<T>(), arguments), isStatic);
    cv::Array<jvalue>* values = nullptr;
    T result{};
    // The result is converted inside the body, while the argument references still exist, and they
    // are released afterwards even when the Java method raised.
    ThenAlways(
        [&] {
            values = AndroidJNIHelper::BuildArgumentValues(arguments);
            result = CallOfType<T>(isStatic ? m_ClassReference : m_ObjectReference, method, values, isStatic);
        },
        [&] { AndroidJNIHelper::ReleaseArgumentValues(arguments, values); });
    return result;
}

template <class T>
T JavaObjectHandle::Invoke(cv::Str methodName, cv::Array<System::Object*>* arguments)
{
    return InvokeTyped<T>(methodName, arguments, false);
}

template <class T>
T JavaObjectHandle::InvokeStatic(cv::Str methodName, cv::Array<System::Object*>* arguments)
{
    return InvokeTyped<T>(methodName, arguments, true);
}

template <class T>
T JavaObjectHandle::ReadStaticField(cv::Str fieldName)
{
    const cv::Str signature(SignatureOfType(ClassOfResult<T>(), nullptr, true, 0).c_str());
    void* field = AndroidJNIHelper::LookUpField(m_ClassReference, fieldName, signature, true);
    return StaticFieldOfType<T>(m_ClassReference, field);
}

template <class T>
void JavaObjectHandle::WriteField(cv::Str fieldName, T value)
{
    // The lookup goes through the class reference and asks for an instance field; the write below
    // then goes to the object reference.
    const cv::Str signature(SignatureOfType(ClassOfResult<T>(), nullptr, true, 0).c_str());
    void* field = AndroidJNIHelper::LookUpField(m_ClassReference, fieldName, signature, false);
    using G = AndroidJNIGuarded;
    void* object = m_ObjectReference;
    if constexpr (std::is_same_v<T, int32_t>)
        G::SetIntField(object, field, value);
    else if constexpr (std::is_same_v<T, bool>)
        G::SetBooleanField(object, field, value);
    else if constexpr (std::is_same_v<T, uint8_t>)
        G::SetByteField(object, field, value);
    else if constexpr (std::is_same_v<T, int16_t>)
        G::SetShortField(object, field, value);
    else if constexpr (std::is_same_v<T, int64_t>)
        G::SetLongField(object, field, value);
    else if constexpr (std::is_same_v<T, float>)
        G::SetFloatField(object, field, value);
    else if constexpr (std::is_same_v<T, double>)
        G::SetDoubleField(object, field, value);
    else if constexpr (std::is_same_v<T, char16_t>)
        G::SetCharField(object, field, value);
    else if constexpr (kNoJavaForm<T>)
        return;
    else if constexpr (std::is_same_v<T, cv::Str>)
        G::SetStringField(object, field, value);
    else if constexpr (kIsManagedArray<T>)
    {
        // The field keeps the new Java array alive once it is set, so the local reference can go.
        // A null managed array raises in ToJavaArray, before anything is written.
        void* javaArray = AndroidJNIHelper::ToJavaArray(value);
        ThenAlways([&] { G::SetObjectField(object, field, javaArray); }, [&] { G::DeleteLocalRef(javaArray); });
    }
    else
    {
        // A null handle raises as well, so a field cannot be set to null through this method with
        // a handle type.
        if (value == nullptr)
            cv::ThrowNullReference();
        if constexpr (std::is_same_v<T, JavaClassHandle*>)
            G::SetObjectField(object, field, value->ClassReference());
        else
            G::SetObjectField(object, field, value->ObjectReference());
    }
}

// The template bodies exist only in this source, so code elsewhere can link only against the types
// instantiated below. A further type needs its own row as well as a branch in the mappings above;
// arrays of uint16_t and uint64_t, for instance, have no row.
#define VEXRA_JNI_TYPED(T)                                                                          \
    template T JavaObjectHandle::Invoke<T>(cv::Str, cv::Array<System::Object*>*);                   \
    template T JavaObjectHandle::InvokeStatic<T>(cv::Str, cv::Array<System::Object*>*);             \
    template T JavaObjectHandle::ReadStaticField<T>(cv::Str);                                       \
    template void JavaObjectHandle::WriteField<T>(cv::Str, T);
VEXRA_JNI_TYPED(int32_t)
VEXRA_JNI_TYPED(bool)
VEXRA_JNI_TYPED(uint8_t)
VEXRA_JNI_TYPED(int16_t)
VEXRA_JNI_TYPED(int64_t)
VEXRA_JNI_TYPED(float)
VEXRA_JNI_TYPED(double)
VEXRA_JNI_TYPED(char16_t)
VEXRA_JNI_TYPED(int8_t)
VEXRA_JNI_TYPED(uint16_t)
VEXRA_JNI_TYPED(uint32_t)
VEXRA_JNI_TYPED(uint64_t)
VEXRA_JNI_TYPED(cv::Str)
VEXRA_JNI_TYPED(JavaObjectHandle*)
VEXRA_JNI_TYPED(JavaClassHandle*)
VEXRA_JNI_TYPED(cv::Array<int32_t>*)
VEXRA_JNI_TYPED(cv::Array<bool>*)
VEXRA_JNI_TYPED(cv::Array<uint8_t>*)
VEXRA_JNI_TYPED(cv::Array<int16_t>*)
VEXRA_JNI_TYPED(cv::Array<int64_t>*)
VEXRA_JNI_TYPED(cv::Array<float>*)
VEXRA_JNI_TYPED(cv::Array<double>*)
VEXRA_JNI_TYPED(cv::Array<char16_t>*)
VEXRA_JNI_TYPED(cv::Array<int8_t>*)
VEXRA_JNI_TYPED(cv::Array<uint32_t>*)
VEXRA_JNI_TYPED(cv::Array<cv::Str>*)
VEXRA_JNI_TYPED(cv::Array<JavaObjectHandle*>*)
VEXRA_JNI_TYPED(cv::Array<JavaClassHandle*>*)
#undef VEXRA_JNI_TYPED

void JavaObjectHandle::Dispose(bool)
{
    // Makes a repeated disposal harmless: after an explicit one, the finalizer finds the flag set
    // and deletes nothing twice.
    if (m_Disposed)
        return;
    // Set before the deletions, so a deletion that raises is not repeated by a later call.
    m_Disposed = true;
    AndroidJNIGuarded::DeleteGlobalRef(m_ObjectReference);
    AndroidJNIGuarded::DeleteGlobalRef(m_ClassReference);
}

void JavaObjectHandle::Finalize()
{
    ReleaseFromFinalizer("JavaObjectHandle: its Java references could not be released.", [&] { Dispose(true); });
}

// A class handle made here holds only a class reference. Calls through it are meant to be static
// ones, which take the class as their target.
JavaClassHandle* JavaClassHandle::FromReference(void* classReference)
{
    if (classReference == nullptr)
        ThrowPlain(kNullClassMessage);
    auto* handle = cv::New<JavaClassHandle>();
    AndroidJNI::NewGlobalRef(classReference, &handle->m_ClassReference);
    return handle;
}

JavaClassHandle* JavaClassHandle::Create(cv::Str className)
{
    DebugTrace(cv::Concat({cv::Str("Creating Java class: "), className}));
    JavaObjectHandle* found = LookUpClassByName(className);
    if (found == nullptr)
        ThrowPlain(kNullClassMessage);
    auto* handle = cv::New<JavaClassHandle>();
    // The class sits in the lookup handle's object reference. The new global reference has to be
    // made before Dispose below, which deletes the one held by the lookup handle.
    AndroidJNI::NewGlobalRef(found->ObjectReference(), &handle->m_ClassReference);
    found->Dispose();
    return handle;
}

AndroidJavaProxy* AndroidJavaProxy::Create(cv::Str interfaceName)
{
    // Looked up first, so an unknown interface raises before a proxy object exists.
    JavaClassHandle* javaInterface = JavaClassHandle::Create(interfaceName);
    auto* proxy = cv::New<AndroidJavaProxy>();
    proxy->Init(javaInterface);
    return proxy;
}

// Uses the given handle itself and makes no copy of it, so the caller must not dispose of it while
// the proxy is in use.
AndroidJavaProxy* AndroidJavaProxy::Create(JavaClassHandle* javaInterface)
{
    auto* proxy = cv::New<AndroidJavaProxy>();
    proxy->Init(javaInterface);
    return proxy;
}

JavaRunnableProxy* JavaRunnableProxy::Create(JavaRunnableCallback* runnable)
{
    JavaClassHandle* javaInterface = JavaClassHandle::Create(cv::Str("java/lang/Runnable"));
    auto* proxy = cv::New<JavaRunnableProxy>();
    proxy->Init(javaInterface);
    // The callback is set after Init, and WrapRunnable passes the proxy on to Java only once this
    // method has returned, so Java does not meet a proxy without its callback.
    proxy->mRunnable = runnable;
    return proxy;
}

void RegisterAndroidBridgeClasses(cv::Image* image)
{
    cv::RegisterClass<jvalue>(image);
    cv::RegisterClass<AndroidJNI>(image);
    cv::RegisterClass<JavaCallException>(image);
    cv::RegisterClass<AndroidJNIGuarded>(image);
    cv::RegisterClass<JavaObjectHandle>(image);
    cv::RegisterClass<JavaClassHandle>(image);
    cv::RegisterClass<AndroidJavaProxy>(image);
    cv::RegisterClass<JavaRunnableProxy>(image);
    cv::RegisterClass<AndroidJNIHelper>(image);
    cv::RegisterClass<JavaReflectionBridge>(image);
}
}  // namespace VexraEngine
