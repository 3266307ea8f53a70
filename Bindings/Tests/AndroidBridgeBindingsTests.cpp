// The Java bridge's managed layers over the inert native side: every guarded call answers zero,
// every handle construction raises the plain exception of a null reference (again at each try),
// argument values and arrays convert without a virtual machine; and, with a few native entries
// replaced by test bodies, a pending Java exception is cleared, raised once as JavaCallException
// with its local references deleted, and a handle releases its references once.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using VexraEngine::AndroidJNIGuarded;
using VexraEngine::AndroidJNIHelper;
using VexraEngine::jvalue;

// Runs the call and names what it raised: the exception's class, or "none".
std::string Raised(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (System::Exception* exception)
    {
        // Managed exceptions are thrown as pointers, so catching the base pointer also takes the
        // derived classes. The name comes from the object's own class, so a NullReferenceException
        // is not reported as Exception.
        return exception->GetClass()->name;
    }
    return "none";
}

void* HandleAt(cv::Array<jvalue>* values, int32_t index)
{
    // Reads the stored word as a pointer, which is meaningful just for arguments passed as
    // references or null.
    return reinterpret_cast<void*>(values->Elements()[index].m_Storage);
}

class AndroidBridge : public BindingsTest
{
};

TEST_F(AndroidBridge, OnThisPlatformEveryCallAnswersZeroAndNoHandleCanBeMade)
{
    // The pointer holds its own address, which gives a non-null handle without making any Java
    // object. The calls below return zero even though their handles are not null.
    void* marker = &marker;
    EXPECT_EQ(AndroidJNIGuarded::FindClass(cv::Str("java/lang/String")), nullptr);
    EXPECT_EQ(AndroidJNIGuarded::GetMethodID(marker, cv::Str("length"), cv::Str("()I")), nullptr);
    EXPECT_EQ(AndroidJNIGuarded::CallIntMethod(marker, marker, nullptr), 0);
    EXPECT_TRUE(AndroidJNIGuarded::CallStaticStringMethod(marker, marker, nullptr).IsNull());
    EXPECT_EQ(AndroidJNIGuarded::CallStaticObjectMethod(marker, marker, nullptr), nullptr);
    EXPECT_EQ(AndroidJNIGuarded::FromIntArray(marker), nullptr);
    EXPECT_EQ(AndroidJNIGuarded::GetArrayLength(marker), 0);
    // These calls return nothing, so the check is simply that they come back without raising.
    AndroidJNIGuarded::SetIntField(marker, marker, 3);
    AndroidJNIGuarded::CallVoidMethod(marker, marker, nullptr);
    AndroidJNIGuarded::DeleteLocalRef(nullptr);
    EXPECT_EQ(AndroidJNIHelper::LookUpMethod(marker, cv::Str("m"), cv::Str("()V"), false), nullptr) << "no raise either";
    EXPECT_EQ(AndroidJNIHelper::LookUpField(marker, cv::Str("f"), cv::Str("I"), true), nullptr);
    EXPECT_EQ(AndroidJNIHelper::LookUpConstructor(marker, cv::Str("()V")), nullptr);

    // The class lookup gives 0, which the class handle refuses: the plain exception, each time.
    struct Case
    {
        const char* what;
        // Each maker discards its result, since the loop below looks just at what was raised.
        std::function<void()> make;
    };
    const Case cases[] = {
        {"object by name", [] { VexraEngine::JavaObjectHandle::Create(cv::Str("java/util/ArrayList"), nullptr); }},
        {"class by name", [] { VexraEngine::JavaClassHandle::Create(cv::Str("java.lang.String")); }},
        {"proxy by interface name", [] { VexraEngine::AndroidJavaProxy::Create(cv::Str("java.lang.Runnable")); }},
        {"runnable proxy", [] { VexraEngine::JavaRunnableProxy::Create(VexraEngine::JavaRunnableCallback::FromLambda([] {})); }},
        {"wrapped runnable", [] { AndroidJNIHelper::WrapRunnable(VexraEngine::JavaRunnableCallback::FromLambda([] {})); }},
        {"object over 0", [] { VexraEngine::JavaObjectHandle::FromReference(nullptr); }},
        {"class over 0", [] { VexraEngine::JavaClassHandle::FromReference(nullptr); }},
    };
    // Two attempts per case show that the first failure leaves no half-made state behind that
    // would let the second one through or change its exception.
    for (const Case& c : cases)
        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_EQ(Raised(c.make), "Exception") << c.what << " attempt " << attempt;
    EXPECT_EQ(VexraEngine::JavaObjectHandle::s_ClassOfClasses, nullptr) << "a failed lookup leaves the cache empty";
}

TEST_F(AndroidBridge, ArgumentValuesTakePrimitivesByExactTypeAndArraysConvertByElement)
{
    // One slot for each kind of conversion: int, bool, a signed byte and an unsigned int with no
    // Java form here, double, null and a character.
    auto* arguments = Keep(cv::Array<System::Object*>::New(7));
    (*arguments)[0] = cv::BoxValue(int32_t{-2});
    (*arguments)[1] = cv::BoxValue(true);
    (*arguments)[2] = cv::BoxValue(int8_t{5});     // other primitives stay zero
    (*arguments)[3] = cv::BoxValue(uint32_t{7});
    (*arguments)[4] = cv::BoxValue(2.5);
    (*arguments)[5] = nullptr;
    (*arguments)[6] = cv::BoxValue(u'x');
    cv::Array<jvalue>* values = AndroidJNIHelper::BuildArgumentValues(arguments);
    ASSERT_EQ(values->Length(), 7);
    int32_t integer = 0;
    // The slot is a 64-bit word while the int fills four bytes of it. Copying those bytes out
    // compares the value -2 alone and says nothing about the other four.
    std::memcpy(&integer, &values->Elements()[0].m_Storage, sizeof(integer));
    EXPECT_EQ(integer, -2);
    // Here the whole word is compared, so the bytes beside the bool must be zero as well.
    EXPECT_EQ(values->Elements()[1].m_Storage, 1u);
    EXPECT_EQ(values->Elements()[2].m_Storage, 0u);
    EXPECT_EQ(values->Elements()[3].m_Storage, 0u);
    double real = 0;
    // A double is stored by its bit pattern, not converted to an integer, so 2.5 has to be copied
    // back out as a double.
    std::memcpy(&real, &values->Elements()[4].m_Storage, sizeof(real));
    EXPECT_EQ(real, 2.5);
    EXPECT_EQ(HandleAt(values, 5), nullptr);
    EXPECT_EQ(values->Elements()[6].m_Storage, uint64_t(u'x'));
    AndroidJNIHelper::ReleaseArgumentValues(arguments, values);

    // A managed list is an object with no Java counterpart. Unlike the unsupported primitives
    // above, which quietly become zero, it raises, and a null argument array raises a different
    // class again.
    auto* unsupported = cv::Array<System::Object*>::New(1);
    (*unsupported)[0] = cv::New<cv::List<int32_t>>();
    EXPECT_EQ(Raised([&] { AndroidJNIHelper::BuildArgumentValues(unsupported); }), "Exception");
    EXPECT_EQ(Raised([] { AndroidJNIHelper::BuildArgumentValues(nullptr); }), "NullReferenceException");

    EXPECT_EQ(AndroidJNIHelper::ToJavaArray(cv::Array<int32_t>::New(3)), nullptr) << "inert: a 0 handle";
    EXPECT_EQ(AndroidJNIHelper::ToJavaArray(cv::Array<System::String*>::New(2)), nullptr);
    EXPECT_EQ(AndroidJNIHelper::ToJavaArray(cv::Array<uint32_t>::New(2)), nullptr) << "other primitive elements";
    // No element is set in this array, so it is the element type that is refused, not a value
    // found in it.
    EXPECT_EQ(Raised([] { AndroidJNIHelper::ToJavaArray(cv::Array<cv::List<int32_t>*>::New(1)); }), "Exception");
    EXPECT_EQ(Raised([] { AndroidJNIHelper::ToJavaArray(nullptr); }), "NullReferenceException");

    auto* call = cv::Array<System::Object*>::New(2);
    (*call)[0] = cv::BoxValue(int64_t{1});
    (*call)[1] = cv::Array<uint8_t>::New(1);
    // A long gives J and a byte array gives [B, in argument order inside the parentheses. The
    // return type follows them, and a class is written as L, its path with slashes, and a
    // semicolon.
    EXPECT_EQ(Utf8Of(AndroidJNIHelper::SignatureOfCall(System::String::StaticClass(), call)), "(J[B)Ljava/lang/String;");
    EXPECT_EQ(Utf8Of(AndroidJNIHelper::SignatureOfCall(cv::TypeOf<bool>(), cv::Array<System::Object*>::New(0))), "()Z");
    // A signed byte has no Java form here, so its signature is empty text rather than an
    // exception.
    EXPECT_EQ(Utf8Of(AndroidJNIHelper::SignatureOf(cv::BoxValue(int8_t{1}))), "");
}

// Test bodies for a few native entries: a pending throwable that ExceptionClear clears, the two
// texts the check asks Java for, and reference bookkeeping.
void* gPending = nullptr;
// These records are shared by all the tests in the file, so a test has to clear the ones it
// compares before the calls it wants to observe.
std::vector<void*> gDeletedLocal, gDeletedGlobal;
int gGlobalsMade = 0;
// Entries that give a handle return nothing and write it through their last parameter, and the
// bodies must follow that form.
void FakeExceptionOccurred(void** handle) { *handle = gPending; }
void FakeExceptionClear() { gPending = nullptr; }
System::String* FakeCallStringMethod(void*, void*, System::Array*) { return cv::NewStringUTF8("java.lang.IllegalStateException: boom"); }
System::String* FakeCallStaticStringMethod(void*, void*, System::Array*) { return cv::NewStringUTF8("\tat Example.run(Example.java:3)\n"); }
// Every name finds the same class, 0x100, so two lookups show up later as two deletions of 0x100.
void FakeFindClass(System::String*, void** handle) { *handle = reinterpret_cast<void*>(0x100); }
void FakeDeleteLocalRef(void* reference) { gDeletedLocal.push_back(reference); }
void FakeDeleteGlobalRef(void* reference) { gDeletedGlobal.push_back(reference); }
// The global reference is the given one plus one, so 0x10 becomes 0x11. Expectations can then tell
// a global reference from the local one it was made from.
void FakeNewGlobalRef(void* reference, void** handle)
{
    ++gGlobalsMade;
    *handle = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(reference) + 1);
}
// All objects share the local class reference 0x200, whose global form is 0x201.
void FakeGetObjectClass(void*, void** handle) { *handle = reinterpret_cast<void*>(0x200); }
// Each object's class follows from the object; the element class ToObjectArray was given.
void FakeClassOfObject(void* object, void** handle) { *handle = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(object) + 0x1000); }
void* gElementClass = nullptr;
void FakeToObjectArray(System::Array*, void* elementClass, void** handle)
{
    gElementClass = elementClass;
    *handle = reinterpret_cast<void*>(0x900);
}

// Puts test bodies in front of native entries for its lifetime.
class ReplacedEntries
{
public:
    // Resolves each slot before saving it, so that what is put back later is the real entry and
    // not the content of a slot nobody has used yet. List a slot once: saved values are restored
    // in list order, so a second mention would bring the first test body back.
    ReplacedEntries(std::initializer_list<std::pair<cv::InternalCallSlot*, cv::InternalFunction>> entries)
    {
        for (const auto& [slot, body] : entries)
        {
            cv::ResolveSlot(*slot);
            m_Saved.push_back({slot, slot->cached});
            slot->cached = body;
        }
    }
    // Runs on every way out of the test, including the early return of a failed ASSERT, so later
    // tests find the native entries again.
    ~ReplacedEntries()
    {
        for (const auto& [slot, body] : m_Saved)
            slot->cached = body;
    }

private:
    std::vector<std::pair<cv::InternalCallSlot*, cv::InternalFunction>> m_Saved;
};

// The cast drops the parameter types, so the compiler cannot check a body against its entry. The
// two signatures must agree exactly, because the entry's callers call through the entry's own
// type.
template <class F>
cv::InternalFunction Body(F* function)
{
    return reinterpret_cast<cv::InternalFunction>(function);
}

TEST_F(AndroidBridge, APendingJavaExceptionIsClearedAndRaisedOnceWithItsReferencesDeleted)
{
    ReplacedEntries replaced{
        {&kICallSlot_AndroidJNI_INTERNAL_CALL_ExceptionOccurred, Body(&FakeExceptionOccurred)},
        {&kICallSlot_AndroidJNI_ExceptionClear, Body(&FakeExceptionClear)},
        {&kICallSlot_AndroidJNI_CallStringMethod, Body(&FakeCallStringMethod)},
        {&kICallSlot_AndroidJNI_CallStaticStringMethod, Body(&FakeCallStaticStringMethod)},
        {&kICallSlot_AndroidJNI_INTERNAL_CALL_FindClass, Body(&FakeFindClass)},
        {&kICallSlot_AndroidJNI_DeleteLocalRef, Body(&FakeDeleteLocalRef)},
    };
    gDeletedLocal.clear();
    // An arbitrary non-null value. It is compared and passed around but never read through, as the
    // entries that receive it are test bodies.
    void* throwable = reinterpret_cast<void*>(0x50);
    gPending = throwable;
    try
    {
        // The length entry is not replaced and would give 0 for this null array, so anything
        // raised here comes from the check for a pending throwable that accompanies the call.
        AndroidJNIGuarded::GetArrayLength(nullptr);
        ADD_FAILURE() << "nothing raised";
    }
    catch (VexraEngine::JavaCallException* exception)
    {
        EXPECT_EQ(Utf8Of(exception->get_Message()), "java.lang.IllegalStateException: boom");
        // Searching backwards from position 0 can match at the very start or nowhere, so this is a
        // prefix test. Text may follow the Java trace.
        EXPECT_EQ(Utf8Of(exception->get_StackTrace()).rfind("\tat Example.run(Example.java:3)\n", 0), 0u)
            << "the Java trace comes first";
    }
    EXPECT_EQ(gPending, nullptr) << "cleared";
    // The throwable and the two classes the check found.
    EXPECT_EQ(gDeletedLocal, (std::vector<void*>{throwable, reinterpret_cast<void*>(0x100), reinterpret_cast<void*>(0x100)}));
    EXPECT_EQ(Raised([] { AndroidJNIGuarded::GetArrayLength(nullptr); }), "none") << "nothing pending any more";

    // When the call itself raises too, the check's exception is the one that leaves.
    gPending = throwable;
    EXPECT_EQ(Raised([] { AndroidJNIHelper::ToJavaArray(cv::Array<cv::List<int32_t>*>::New(1)); }), "Exception")
        << "no guarded call before the element check";
    gPending = throwable;
    EXPECT_EQ(Raised([] { AndroidJNIGuarded::SetStringField(nullptr, nullptr, cv::Str()); }), "JavaCallException");
    gPending = nullptr;
}

TEST_F(AndroidBridge, AHandleOverAReferenceReleasesBothGlobalReferencesOnce)
{
    ReplacedEntries replaced{
        {&kICallSlot_AndroidJNI_INTERNAL_CALL_NewGlobalRef, Body(&FakeNewGlobalRef)},
        {&kICallSlot_AndroidJNI_INTERNAL_CALL_GetObjectClass, Body(&FakeGetObjectClass)},
        {&kICallSlot_AndroidJNI_DeleteGlobalRef, Body(&FakeDeleteGlobalRef)},
        {&kICallSlot_AndroidJNI_DeleteLocalRef, Body(&FakeDeleteLocalRef)},
    };
    gDeletedLocal.clear();
    gDeletedGlobal.clear();
    gGlobalsMade = 0;
    // The object becomes 0x10 + 1 = 0x11, and its class, found as 0x200, becomes 0x201. The handle
    // keeps these two global references.
    VexraEngine::JavaObjectHandle* handle = Keep(VexraEngine::JavaObjectHandle::FromReference(reinterpret_cast<void*>(0x10)));
    EXPECT_EQ(handle->ObjectReference(), reinterpret_cast<void*>(0x11));
    EXPECT_EQ(handle->ClassReference(), reinterpret_cast<void*>(0x201));
    // The caller's own 0x10 is not in the list: the handle makes a global reference from it and
    // leaves releasing it to the caller.
    EXPECT_EQ(gDeletedLocal, (std::vector<void*>{reinterpret_cast<void*>(0x200)})) << "the class's local reference";
    // Three releases in a row must delete each global reference a single time, the object first
    // and then the class. A repeated release would show as extra entries in the list below.
    handle->Dispose();
    handle->Dispose();
    handle->Finalize();
    EXPECT_EQ(gDeletedGlobal, (std::vector<void*>{reinterpret_cast<void*>(0x11), reinterpret_cast<void*>(0x201)}));

    // A class handle holds its class alone; its signature is the class of classes'.
    VexraEngine::JavaClassHandle* type = Keep(VexraEngine::JavaClassHandle::FromReference(reinterpret_cast<void*>(0x30)));
    EXPECT_EQ(type->ObjectReference(), nullptr);
    EXPECT_EQ(Utf8Of(AndroidJNIHelper::SignatureOf(type)), "Ljava/lang/Class;");
    auto* arguments = cv::Array<System::Object*>::New(2);
    (*arguments)[0] = type;
    (*arguments)[1] = handle;
    // The array mixes both kinds of handle to show which reference each contributes: 0x30 + 1 =
    // 0x31 for the class and 0x11 for the object.
    cv::Array<jvalue>* values = AndroidJNIHelper::BuildArgumentValues(arguments);
    EXPECT_EQ(HandleAt(values, 0), reinterpret_cast<void*>(0x31)) << "a class handle passes its class";
    EXPECT_EQ(HandleAt(values, 1), reinterpret_cast<void*>(0x11)) << "an object handle its object";
    gDeletedLocal.clear();
    AndroidJNIHelper::ReleaseArgumentValues(arguments, values);
    EXPECT_TRUE(gDeletedLocal.empty()) << "borrowed references are not deleted";
    // Disposed while the test bodies are still in place, so the made-up 0x31 goes to
    // FakeDeleteGlobalRef and not to the native entry.
    type->Dispose();
}

TEST_F(AndroidBridge, AnArrayOfObjectHandlesTakesTheirCommonClassOrTheRootObjectClass)
{
    ReplacedEntries replaced{
        {&kICallSlot_AndroidJNI_INTERNAL_CALL_NewGlobalRef, Body(&FakeNewGlobalRef)},
        {&kICallSlot_AndroidJNI_INTERNAL_CALL_GetObjectClass, Body(&FakeClassOfObject)},
        {&kICallSlot_AndroidJNI_INTERNAL_CALL_FindClass, Body(&FakeFindClass)},
        {&kICallSlot_AndroidJNI_INTERNAL_CALL_ToObjectArray, Body(&FakeToObjectArray)},
        {&kICallSlot_AndroidJNI_DeleteGlobalRef, Body(&FakeDeleteGlobalRef)},
        {&kICallSlot_AndroidJNI_DeleteLocalRef, Body(&FakeDeleteLocalRef)},
    };
    using VexraEngine::JavaObjectHandle;
    // The first two handles wrap the same reference, so FakeClassOfObject gives them equal
    // classes. The third wraps another one and gets a different class.
    JavaObjectHandle* first = Keep(JavaObjectHandle::FromReference(reinterpret_cast<void*>(0x10)));
    JavaObjectHandle* same = Keep(JavaObjectHandle::FromReference(reinterpret_cast<void*>(0x10)));
    JavaObjectHandle* other = Keep(JavaObjectHandle::FromReference(reinterpret_cast<void*>(0x20)));
    struct Case
    {
        const char* what;
        cv::ScannedVector<JavaObjectHandle*> elements;
        void* elementClass;
    };
    // The common class is sought among the non-null elements: the null between two handles of one
    // class does not disturb it, while a second class makes the element class 0x100. With no
    // handle at all there is no class to pass, and null goes to the native side.
    const Case cases[] = {
        {"one class", {first, nullptr, same}, first->ClassReference()},
        {"two classes", {first, other}, reinterpret_cast<void*>(0x100)},  // the root object class FindClass gave
        {"all null", {nullptr, nullptr}, nullptr},
    };
    for (const Case& c : cases)
    {
        auto* array = cv::Array<JavaObjectHandle*>::New(static_cast<int32_t>(c.elements.size()));
        for (size_t i = 0; i < c.elements.size(); ++i)
            (*array)[static_cast<int32_t>(i)] = c.elements[i];
        // A value no case expects. Without it, the all-null case could not tell a null element
        // class that was passed from a body that was never called.
        gElementClass = reinterpret_cast<void*>(0xdead);
        EXPECT_EQ(AndroidJNIHelper::ToJavaArray(array), reinterpret_cast<void*>(0x900)) << c.what;
        EXPECT_EQ(gElementClass, c.elementClass) << c.what;
    }
    // The handles are released before the replaced entries go back, since their references mean
    // nothing to the native side.
    for (JavaObjectHandle* handle : {first, same, other})
        handle->Dispose();
}

// Stands for whatever object Java returns. The bodies for object methods and static object fields
// all hand it out, so a test sets it before each call.
void* gObjectResult = nullptr;
int gIntCalls = 0, gStringWrites = 0;
bool gWrittenNull = false;
void FakeCallObjectMethod(void*, void*, System::Array*, void** handle) { *handle = gObjectResult; }
int32_t FakeCallIntMethod(void*, void*, System::Array*)
{
    ++gIntCalls;
    return 7;
}
void FakeSetStringField(void*, void*, System::String* value)
{
    // The count and the flag are needed together: the count proves that a write took place, and
    // the flag that the value written was null.
    ++gStringWrites;
    gWrittenNull = value == nullptr;
}

TEST_F(AndroidBridge, TypedCallsWrapObjectResultsAndUnsupportedPrimitivesCallNothing)
{
    ReplacedEntries replaced{
        {&kICallSlot_AndroidJNI_INTERNAL_CALL_NewGlobalRef, Body(&FakeNewGlobalRef)},
        {&kICallSlot_AndroidJNI_INTERNAL_CALL_GetObjectClass, Body(&FakeGetObjectClass)},
        {&kICallSlot_AndroidJNI_INTERNAL_CALL_CallObjectMethod, Body(&FakeCallObjectMethod)},
        {&kICallSlot_AndroidJNI_CallIntMethod, Body(&FakeCallIntMethod)},
        {&kICallSlot_AndroidJNI_SetStringField, Body(&FakeSetStringField)},
        {&kICallSlot_AndroidJNI_DeleteGlobalRef, Body(&FakeDeleteGlobalRef)},
        {&kICallSlot_AndroidJNI_DeleteLocalRef, Body(&FakeDeleteLocalRef)},
    };
    using VexraEngine::JavaClassHandle;
    using VexraEngine::JavaObjectHandle;
    // No entry that finds methods is replaced, so the method ids stay 0. The typed calls go ahead
    // regardless, and the bodies ignore the ids.
    JavaObjectHandle* handle = Keep(JavaObjectHandle::FromReference(reinterpret_cast<void*>(0x10)));
    gObjectResult = nullptr;
    // A null Java result comes back as a null handle. It is not wrapped, as making a handle over 0
    // would raise.
    EXPECT_EQ(handle->Invoke<JavaClassHandle*>(cv::Str("getClass"), cv::Array<System::Object*>::New(0)), nullptr);
    gObjectResult = reinterpret_cast<void*>(0x70);
    // Cleared after the handle was made, because its class lookup already deleted a local
    // reference that does not belong to this result.
    gDeletedLocal.clear();
    JavaClassHandle* result = Keep(handle->Invoke<JavaClassHandle*>(cv::Str("getClass"), cv::Array<System::Object*>::New(0)));
    ASSERT_NE(result, nullptr);
    // The returned object is itself the class, so its global form, 0x70 + 1 = 0x71, is the class
    // reference.
    EXPECT_EQ(result->ClassReference(), reinterpret_cast<void*>(0x71)) << "a global reference of its own";
    EXPECT_EQ(gDeletedLocal, (std::vector<void*>{reinterpret_cast<void*>(0x70)})) << "the result's local reference";

    gIntCalls = 0;
    // A null argument array is accepted here, although BuildArgumentValues raises when given one
    // directly.
    EXPECT_EQ(handle->Invoke<int32_t>(cv::Str("size"), nullptr), 7);
    // An unsigned int is not passed off as a Java int: the result is zero instead of the 7 that
    // FakeCallIntMethod would give, and the count stays at 1.
    EXPECT_EQ(handle->Invoke<uint32_t>(cv::Str("size"), nullptr), 0u);
    EXPECT_EQ(handle->InvokeStatic<int8_t>(cv::Str("size"), nullptr), 0);
    EXPECT_EQ(gIntCalls, 1) << "no Java form: nothing called";

    gStringWrites = 0;
    handle->WriteField<cv::Str>(cv::Str("name"), cv::Str());
    EXPECT_EQ(gStringWrites, 1);
    EXPECT_TRUE(gWrittenNull) << "a null string is written";
    // Null is treated differently by field type: a null string is written as such, while a null
    // handle raises, because its object reference is needed for the write.
    EXPECT_EQ(Raised([&] { handle->WriteField<JavaObjectHandle*>(cv::Str("next"), nullptr); }), "NullReferenceException");
    result->Dispose();
    handle->Dispose();
}
// A Java array the test bodies serve: 0x800, with the element references gArrayElements (each
// string element reads as "s" and its reference in hex), an int array {4, 5, 6}, a float array
// the native side cannot give (null).
constexpr uintptr_t kJavaArray = 0x800;
std::vector<void*> gArrayElements;
// Counts the bodies that convert a whole primitive array at once. String and handle arrays are
// read element by element and leave it at 0.
int gArrayConversions = 0;
void* gWrittenObject = nullptr;
// The member lookups' own static calls go to the (absent) reflection class: they get nothing.
void FakeCallStaticObjectMethod(void* javaClass, void*, System::Array*, void** handle) { *handle = javaClass != nullptr ? gObjectResult : nullptr; }
void FakeGetStaticObjectField(void*, void*, void** handle) { *handle = gObjectResult; }
System::Array* FakeFromIntArray(void* array)
{
    ++gArrayConversions;
    // Any reference other than the served array gives null, so a wrong handle cannot pass by
    // accident.
    if (array != reinterpret_cast<void*>(kJavaArray))
        return nullptr;
    auto* values = cv::Array<int32_t>::New(3);
    for (int32_t i = 0; i < 3; ++i)
        (*values)[i] = 4 + i;
    return values;
}
System::Array* FakeFromFloatArray(void*)
{
    ++gArrayConversions;
    return nullptr;
}
int32_t FakeGetArrayLength(void* array)
{
    // The length follows the case's element list, so the element loop under test asks for exactly
    // the references set for that case.
    return array == reinterpret_cast<void*>(kJavaArray) ? static_cast<int32_t>(gArrayElements.size()) : 0;
}
// An index outside the list makes at() throw instead of reading past the end, so a loop that runs
// too far is noticed.
void FakeGetObjectArrayElement(void*, int32_t index, void** handle) { *handle = gArrayElements.at(static_cast<size_t>(index)); }
System::String* FakeGetStringUTFChars(void* text)
{
    char buffer[32];
    // The reference's number becomes the text, so 0x81 reads as "s81" and shows both which element
    // was read and in what order.
    std::snprintf(buffer, sizeof(buffer), "s%zx", static_cast<size_t>(reinterpret_cast<uintptr_t>(text)));
    return cv::NewStringUTF8(buffer);
}
void FakeToIntArray(System::Array*, void** handle) { *handle = reinterpret_cast<void*>(0x900); }
void FakeSetObjectField(void*, void*, void* value) { gWrittenObject = value; }

// A managed array's elements as text: numbers, strings, or handles by their object references.
template <class E>
std::string Shown(cv::Array<E>* array)
{
    // A null array shows as "null" and an empty one as empty text, so the cases can tell them
    // apart.
    if (array == nullptr)
        return "null";
    std::string text;
    for (E element : *array)
    {
        text += text.empty() ? "" : " ";
        if constexpr (std::is_same_v<E, cv::Str>)
            text += Utf8Of(element);
        else if constexpr (std::is_pointer_v<E>)
        {
            char buffer[32];
            // Shows the handle's global reference, so an element that arrived as 0x81 appears as
            // "h82". The element must not be null, as it is read through here.
            std::snprintf(buffer, sizeof(buffer), "h%zx", static_cast<size_t>(reinterpret_cast<uintptr_t>(element->ObjectReference())));
            text += buffer;
            // The conversion made a new handle for each element, and this is the last use of it.
            // Disposing deletes global references, which the cases do not compare.
            element->Dispose();
        }
        else
            text += std::to_string(element);
    }
    return text;
}

TEST_F(AndroidBridge, ArrayResultsAndFieldsConvertElementByElementAndANullArrayIsNull)
{
    ReplacedEntries replaced{
        {&kICallSlot_AndroidJNI_INTERNAL_CALL_NewGlobalRef, Body(&FakeNewGlobalRef)},
        {&kICallSlot_AndroidJNI_INTERNAL_CALL_GetObjectClass, Body(&FakeGetObjectClass)},
        {&kICallSlot_AndroidJNI_INTERNAL_CALL_CallObjectMethod, Body(&FakeCallObjectMethod)},
        {&kICallSlot_AndroidJNI_INTERNAL_CALL_CallStaticObjectMethod, Body(&FakeCallStaticObjectMethod)},
        {&kICallSlot_AndroidJNI_INTERNAL_CALL_GetStaticObjectField, Body(&FakeGetStaticObjectField)},
        {&kICallSlot_AndroidJNI_FromIntArray, Body(&FakeFromIntArray)},
        {&kICallSlot_AndroidJNI_FromFloatArray, Body(&FakeFromFloatArray)},
        {&kICallSlot_AndroidJNI_GetArrayLength, Body(&FakeGetArrayLength)},
        {&kICallSlot_AndroidJNI_INTERNAL_CALL_GetObjectArrayElement, Body(&FakeGetObjectArrayElement)},
        {&kICallSlot_AndroidJNI_GetStringUTFChars, Body(&FakeGetStringUTFChars)},
        {&kICallSlot_AndroidJNI_INTERNAL_CALL_ToIntArray, Body(&FakeToIntArray)},
        {&kICallSlot_AndroidJNI_SetObjectField, Body(&FakeSetObjectField)},
        {&kICallSlot_AndroidJNI_DeleteGlobalRef, Body(&FakeDeleteGlobalRef)},
        {&kICallSlot_AndroidJNI_DeleteLocalRef, Body(&FakeDeleteLocalRef)},
    };
    using VexraEngine::JavaClassHandle;
    using VexraEngine::JavaObjectHandle;
    JavaObjectHandle* handle = Keep(JavaObjectHandle::FromReference(reinterpret_cast<void*>(0x10)));
    auto* none = cv::Array<System::Object*>::New(0);
    auto* ints = Keep(cv::Array<int32_t>::New(2));
    void* const array = reinterpret_cast<void*>(kJavaArray);
    void* const a = reinterpret_cast<void*>(0x81);
    void* const b = reinterpret_cast<void*>(0x82);
    // One row sets what Java returns, runs one conversion and states the text, the number of
    // whole-array conversions and the local references deleted, in order.
    struct Case
    {
        const char* what;
        void* javaResult;
        std::vector<void*> elements;
        std::function<std::string()> call;
        std::string outcome;
        int conversions;
        std::vector<void*> deletedLocal;  // the elements', never the array's own
    };
    // For two handles the deletions run 0x200, a, 0x200, b: each element's class reference goes
    // first, then the element itself. A null second element therefore raises after 0x200 and a are
    // gone. A null array from Java gives null without any conversion, but an array whose
    // conversion yields null raises after one. Class handle elements are refused before any
    // element is fetched.
    const Case cases[] = {
        {"int array", array, {}, [&] { return Shown(handle->Invoke<cv::Array<int32_t>*>(cv::Str("get"), none)); }, "4 5 6", 1, {}},
        {"null int array", nullptr, {}, [&] { return Shown(handle->Invoke<cv::Array<int32_t>*>(cv::Str("get"), none)); }, "null", 0, {}},
        {"string array", array, {a, b}, [&] { return Shown(handle->InvokeStatic<cv::Array<cv::Str>*>(cv::Str("names"), none)); },
         "s81 s82", 0, {a, b}},
        {"null string array", nullptr, {a}, [&] { return Shown(handle->InvokeStatic<cv::Array<cv::Str>*>(cv::Str("names"), none)); },
         "null", 0, {}},
        {"handle array field", array, {a, b}, [&] { return Shown(handle->ReadStaticField<cv::Array<JavaObjectHandle*>*>(cv::Str("all"))); },
         "h82 h83", 0, {reinterpret_cast<void*>(0x200), a, reinterpret_cast<void*>(0x200), b}},
        {"null handle array field", nullptr, {a}, [&] { return Shown(handle->ReadStaticField<cv::Array<JavaObjectHandle*>*>(cv::Str("all"))); },
         "null", 0, {}},
        {"null element of a handle array", array, {a, nullptr},
         [&] { return Raised([&] { handle->ReadStaticField<cv::Array<JavaObjectHandle*>*>(cv::Str("all")); }); }, "Exception", 0,
         {reinterpret_cast<void*>(0x200), a}},
        {"float array the native side cannot give", array, {},
         [&] { return Raised([&] { handle->Invoke<cv::Array<float>*>(cv::Str("get"), none); }); }, "NullReferenceException", 1, {}},
        {"other primitive elements", array, {}, [&] { return Shown(handle->Invoke<cv::Array<uint32_t>*>(cv::Str("get"), none)); }, "null", 0, {}},
        {"class handle elements", array, {a}, [&] { return Raised([&] { handle->Invoke<cv::Array<JavaClassHandle*>*>(cv::Str("get"), none); }); },
         "Exception", 0, {}},
        {"array field write", nullptr, {},
         [&] {
             // The managed array first becomes the Java array 0x900, which is written to the
             // field. That local reference is then deleted, as the row's last column expects.
             handle->WriteField<cv::Array<int32_t>*>(cv::Str("values"), ints);
             char buffer[32];
             std::snprintf(buffer, sizeof(buffer), "wrote %zx", static_cast<size_t>(reinterpret_cast<uintptr_t>(gWrittenObject)));
             return std::string(buffer);
         },
         "wrote 900", 0, {reinterpret_cast<void*>(0x900)}},
        {"null array field write", nullptr, {},
         [&] { return Raised([&] { handle->WriteField<cv::Array<int32_t>*>(cv::Str("values"), nullptr); }); }, "NullReferenceException", 0,
         {}},
    };
    for (const Case& c : cases)
    {
        // All shared records are set anew for each row, so no row depends on the one before it.
        // This also drops the class reference deleted while the handle was being made.
        gObjectResult = c.javaResult;
        gArrayElements = c.elements;
        gArrayConversions = 0;
        gDeletedLocal.clear();
        gWrittenObject = nullptr;
        // The call must come before the two checks below it, since it fills the counters and lists
        // they read.
        EXPECT_EQ(c.call(), c.outcome) << c.what;
        EXPECT_EQ(gArrayConversions, c.conversions) << c.what;
        EXPECT_EQ(gDeletedLocal, c.deletedLocal) << c.what;
    }
    // Still inside the lifetime of the replaced entries, so the handle's made-up references reach
    // the test body.
    handle->Dispose();
}
}  // namespace
