/*
 * Connects the engine's native objects with the managed objects of the cv runtime. GC handle
 * records keep managed objects reachable or watch them weakly, and wrappers tie a managed object
 * to its native one in both directions. WrapperForObject looks for an existing wrapper, else finds
 * the scripting class of the engine type, allocates an object and lets AttachWrapper link the two
 * under a lock. Creation helpers turn a failed allocation into null and differ in how they report
 * a constructor's exception. Strings are converted between UTF-16 and UTF-8 here, and much of the
 * remainder forwards to cv or reads its class, method and field data.
 */
#include "Runtime/Mono/ScriptingAPI.h"

#include <cstring>

#include "Kits/Corvic/AsciiText.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Kits/Unicode/Utf.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/PPtr.h"

// --- Handle records -----------------------------------------------------------------------------

void ScriptingGCHandle::Acquire(ScriptingGCHandle& record, ScriptingObject* object, int32_t kind)
{
    // Overwrites the record without freeing a handle it may still hold, so a used record has to go
    // through Release first.
    record.kind = kind;
    if (object == nullptr)
    {
        // -1 marks a record without a handle; Release and GetTarget both test for it.
        record.handle = -1;
        record.object = nullptr;
        return;
    }
    // Kind 1 is weak; each other kind gets a strong handle.
    const uint32_t handle = kind == 1 ? cv::NewWeakHandle(object) : cv::NewStrongHandle(object);
    record.handle = static_cast<int64_t>(handle);
    // A weak handle doesn't keep its target alive, so no raw pointer is stored that could outlive
    // the object.
    record.object = kind == 1 ? nullptr : object;
}

// Resets the record fully, so a second Release does nothing and Resolve answers null afterwards.
void ScriptingGCHandle::Release(ScriptingGCHandle& record)
{
    if (record.handle != -1)
        cv::FreeHandle(static_cast<uint32_t>(record.handle));
    record.kind = 0;
    record.handle = -1;
    record.object = nullptr;
}

// Handles are 32-bit values widened without sign, so even 0xFFFFFFFF is stored as 4294967295 and
// can't be mistaken for -1.
ScriptingObject* ScriptingGCHandle::GetTarget(int64_t handle)
{
    return handle == -1 ? nullptr : cv::HandleTarget(static_cast<uint32_t>(handle));
}

ScriptingObject* ScriptingGCHandle::Resolve(const ScriptingGCHandle& record)
{
    // Kind 2 can skip the handle lookup: its strong handle keeps the object alive, so the stored
    // pointer stays good until Release. Other kinds ask the handle, which gives null once a weak
    // target is collected.
    if (record.kind == 2)
        return record.object;
    return GetTarget(record.handle);
}

namespace
{
int64_t AcquireStrongForObject(ScriptingObjectPtr wrapper)
{
    return static_cast<int64_t>(cv::NewStrongHandle(static_cast<ScriptingObject*>(wrapper)));
}
ScriptingObjectPtr TargetForObject(int64_t handle)
{
    return ScriptingGCHandle::GetTarget(handle);
}
void ReleaseForObject(int64_t handle)
{
    // Zero counts as "no handle" here as well as negative values, unlike in
    // ScriptingGCHandle::Release, which tests for -1 alone.
    if (handle > 0)
        cv::FreeHandle(static_cast<uint32_t>(handle));
}
// Cuts the link from the managed side, so a wrapper that outlives its native object reads as null
// instead of pointing at freed memory.
void ClearNativeObject(ScriptingObjectPtr wrapper)
{
    Scripting::SetNativePointerOfWrapper(static_cast<ScriptingObject*>(wrapper), nullptr);
}
// The functions are matched to the struct's fields by position, so their order must follow its
// declaration.
constinit const ScriptingHandleOperations kObjectHandleOperations = {
    &AcquireStrongForObject, &TargetForObject, &ReleaseForObject, &ClearNativeObject};

ScriptingObject* ObjectHandleTarget(const Object& object)
{
    return static_cast<ScriptingObject*>(object.GetCachedScriptingObject());
}
}  // namespace

namespace Scripting
{
// Hands the engine's object code the four functions above, through which it can work with handles
// without knowing the cv runtime.
void InstallObjectHandleOperations()
{
    SetScriptingHandleOperations(&kObjectHandleOperations);
}

// --- Wrappers -----------------------------------------------------------------------------------

void* NativePointerOfWrapper(ScriptingObject* wrapper)
{
    // The native pointer sits 16 bytes into the managed object. SetNativePointerOfWrapper uses the
    // same offset, and the managed wrapper classes must keep their pointer field there.
    return wrapper != nullptr ? *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + 16) : nullptr;
}

// Must be given an object whose class really has the pointer field at that place; on another class
// this would overwrite unrelated data.
void SetNativePointerOfWrapper(ScriptingObject* wrapper, void* pointer)
{
    if (wrapper != nullptr)
        *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + 16) = pointer;
}

int32_t InstanceIDOfWrapper(ScriptingObject* wrapper)
{
    // The cast holds only for wrappers of engine objects. A wrapper from TrackedReferenceWrapper
    // stores the address of its handle record in the same place and must not be passed here.
    Object* object = static_cast<Object*>(NativePointerOfWrapper(wrapper));
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Callers have to go on with the returned wrapper, not the one they passed in: if another thread
// was faster, the result is that thread's wrapper.
ScriptingObject* AttachWrapper(ScriptingObject* wrapper, Object* object)
{
    ObjectCreationAutoLock lock;
    // WrapperForObject makes the same test without the lock, so it has to be repeated here.
    // Otherwise two threads could each attach a wrapper to one object.
    if (ScriptingObject* existing = ObjectHandleTarget(*object))
        return existing;  // the new wrapper is abandoned; the collector reclaims it
    // Set before the object learns of the wrapper, so a wrapper found through the object already
    // has its native pointer.
    SetNativePointerOfWrapper(wrapper, object);
    object->SetCachedScriptingObject(wrapper);
    return wrapper;
}

// Runs no constructor; NewWrapperAndConstruct is the variant that does.
ScriptingObject* CreateWrapperForObject(ScriptingClassPtr klass, Object* object)
{
    ScriptingObject* wrapper = NewObjectNoException(klass);
    if (wrapper == nullptr)
        return nullptr;
    return AttachWrapper(wrapper, object);
}

ScriptingObject* WrapperForObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // The common case: an object keeps one wrapper, so repeated calls give the same managed
    // object.
    if (ScriptingObject* existing = ObjectHandleTarget(*object))
        return existing;
    const ClassType* type = object->GetType();
    // A behaviour's managed object is its script instance, which only the behaviour creates.
    if (type != nullptr && type->className != nullptr && std::strcmp(type->className, "MonoBehaviour") == 0)
        return nullptr;
    // Climbs from the object's own type to its bases and takes the first with a scripting class,
    // so a type without one is wrapped as its nearest base that has one. The walk stops before the
    // root Object type, and null is returned if nothing was found by then.
    for (; type != nullptr && type != GetObjectClassType(); type = type->base)
        if (ScriptingClassPtr klass = ScriptingClassForEngineType(type))
            return CreateWrapperForObject(klass, object);
    return nullptr;
}

ScriptingObject* WrapperForInstanceID(int32_t instanceID)
{
    // Instance ID 0 stands for no object, so no lookup is made.
    if (instanceID == 0)
        return nullptr;
    return WrapperForObject(PPtr<Object>::FromInstanceID(instanceID).Get());
}

// For native data that is not an engine Object: the record inside it plays the part of the cached
// wrapper. The wrapper is made on first use and returned again while the record still resolves.
ScriptingObject* TrackedReferenceWrapper(ScriptingGCHandle* record, ScriptingClassPtr klass)
{
    if (record == nullptr)
        return nullptr;
    if (ScriptingObject* existing = ScriptingGCHandle::Resolve(*record))
        return existing;
    // The record has a handle but its target is gone. The old handle is freed first, because
    // acquiring a new one overwrites it.
    if (record->handle != -1)
        ScriptingGCHandle::Release(*record);
    ScriptingObject* wrapper = NewObjectNoException(klass);
    if (wrapper == nullptr)
        return nullptr;
    ScriptingGCHandle::AcquireStrong(*record, wrapper);
    // The wrapper points at the record itself, so the record must stay at this address as long as
    // the wrapper is used.
    SetNativePointerOfWrapper(wrapper, record);
    return wrapper;
}

// --- Objects ------------------------------------------------------------------------------------

ScriptingObject* NewObjectNoException(ScriptingClassPtr klass)
{
    // The runtime reports a managed exception by throwing a System::Exception pointer. It is
    // dropped here, and callers learn of the failure only through null.
    try
    {
        return cv::NewObject(klass);
    }
    catch (System::Exception*)
    {
        return nullptr;
    }
}

// An exception from the constructor is caught in the local and discarded;
// RunDefaultConstructorLogged reports it.
void RunDefaultConstructor(ScriptingObject* object)
{
    ScriptingExceptionPtr exception = nullptr;
    cv::RunDefaultConstructor(object, &exception);
}

ScriptingObject* NewObjectAndConstruct(ScriptingClassPtr klass, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    // Failure has two forms: a null result with no exception if the allocation failed, or a valid
    // object with the exception set if its constructor threw. Callers that care must look at both.
    ScriptingObject* object = NewObjectNoException(klass);
    if (object != nullptr)
        cv::RunDefaultConstructor(object, exception);
    return object;
}

ScriptingObject* NewWrapperAndConstruct(ScriptingClassPtr klass, Object* native, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingObject* object = NewObjectNoException(klass);
    if (object == nullptr)
        return nullptr;
    // Attached before the constructor runs, so constructor code can already reach the native
    // object. The result is assigned back because AttachWrapper may return a different wrapper.
    object = AttachWrapper(object, native);
    cv::RunDefaultConstructor(object, exception);
    return object;
}

ScriptingObject* NewObjectAndConstructLogged(ScriptingClassPtr klass)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObject* object = NewObjectAndConstruct(klass, &exception);
    // The object is returned even after its constructor threw; the log entry is the only sign of
    // it.
    if (exception != nullptr)
        LogException(exception, 0, nullptr);
    return object;
}

void RunDefaultConstructorLogged(ScriptingObject* object)
{
    if (object == nullptr)
        return;
    ScriptingExceptionPtr exception = nullptr;
    cv::RunDefaultConstructor(object, &exception);
    if (exception != nullptr)
        LogException(exception, 0, nullptr);
}

// Null gives null. The cast only removes the const that GetClass adds.
ScriptingClassPtr GetObjectClass(ScriptingObject* object)
{
    return object != nullptr ? const_cast<ScriptingClassPtr>(object->GetClass()) : nullptr;
}

ScriptingObject* Box(ScriptingClassPtr klass, const void* value)
{
    return cv::BoxRaw(klass, value);
}

void* Unbox(ScriptingObject* object)
{
    return cv::Unbox(object);
}

// --- Strings ------------------------------------------------------------------------------------

// Writes a non-null string's UTF-8 text into out, which holds at least four bytes per UTF-16 unit,
// and answers its size: the ASCII head (usually the whole text) is copied 16 units at a time and the
// rest converted (an unpaired surrogate as U+FFFD).
size_t ConvertStringToUTF8(ScriptingStringPtr string, char* out)
{
    // No terminator is counted in the result; ScriptingStringUTF8 adds its own.
    const size_t units = static_cast<size_t>(string->Length());
    const size_t ascii = cv::NarrowAscii(string->Chars(), units, out);
    if (ascii == units)
        return ascii;
    // An ASCII unit becomes one byte, so the same number is the offset into the source and into
    // out. If the head of "abé" is 2 units, the last letter goes to out + 2 as two bytes and the
    // size is 4.
    return ascii + unicode::Utf16ToUtf8(string->Chars() + ascii, units - ascii, out + ascii);
}

core::string StringToCoreString(ScriptingStringPtr string)
{
    if (string == nullptr)
        return core::string();
    const ScriptingStringUTF8 text(string);
    // The size is passed along, so a zero character inside the string does not cut it short.
    return core::string(text.c_str(), text.size());
}

std::string StringToStdString(ScriptingStringPtr string)
{
    // Converted straight into the result (no second copy).
    std::string result;
    if (string == nullptr)
        return result;
    // Reserves the worst case, then shrinks to what was written: "abc" takes 12 bytes first and
    // ends with 3. The buffer must not be read before the second resize.
    result.resize(static_cast<size_t>(string->Length()) * 4);
    result.resize(ConvertStringToUTF8(string, result.data()));
    return result;
}

ScriptingStringPtr NewString(const char* utf8)
{
    return cv::NewStringUTF8(utf8);
}

// The length is in bytes, not characters, so the text needs no terminator.
ScriptingStringPtr NewStringWithLength(const char* utf8, size_t byteCount)
{
    return cv::NewStringUTF8(utf8, byteCount);
}

// --- Classes, types, threads ----------------------------------------------------------------------

ScriptingImagePtr GetCorlibImage() { return cv::GetCorlibImage(); }
ScriptingClassPtr ClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    return cv::ClassFromName(image, nameSpace, name);
}
ScriptingClassPtr ClassFromTypeObject(ScriptingTypePtr type)
{
    return const_cast<ScriptingClassPtr>(cv::ClassFromTypeObject(type));
}
ScriptingTypePtr TypeObjectForClass(ScriptingClassPtr klass) { return cv::TypeObjectForClass(klass); }
ScriptingClassPtr GetArrayClass(ScriptingClassPtr elementClass, int32_t rank)
{
    return cv::GetArrayClass(elementClass, rank);
}
ScriptingMethodPtr GetVirtualMethod(ScriptingObject* object, ScriptingMethodPtr method)
{
    return cv::GetVirtualMethod(object, method);
}
const char* GetDomain() { return cv::GetDomainName(); }
cv::Thread* CurrentThread() { return cv::CurrentThread(); }
void EnableThreadAttach() { cv::EnableThreadAttach(); }
// The name argument is ignored.
cv::Thread* AttachThread(const char*) { return cv::AttachThread(); }
void DetachThread(cv::Thread* thread) { cv::DetachThread(thread); }
bool IsThreadAttached() { return cv::IsThreadAttached(); }
void CollectGarbage() { cv::CollectGarbage(); }
void RunPendingFinalizers() { cv::RunPendingFinalizers(); }

bool IsCorlibGenericList(ScriptingClassPtr klass)
{
    // The name alone would also match a script's own generic List, so the image must be the core
    // library as well. The namespace is not compared.
    return klass != nullptr && std::strcmp(klass->name, "List`1") == 0 && klass->image == cv::GetCorlibImage();
}
bool IsCorlibGenericDictionary(ScriptingClassPtr klass)
{
    return klass != nullptr && std::strcmp(klass->name, "Dictionary`2") == 0 && klass->image == cv::GetCorlibImage();
}
ScriptingFieldPtr GenericListCountField(ScriptingClassPtr klass)
{
    // Takes the field by position, not by name, and so relies on the count being the second field
    // in the core library's List. Other classes, and a list class with fewer than two fields, give
    // null.
    return IsCorlibGenericList(klass) && klass->fieldCount > 1 ? &klass->fields[1] : nullptr;
}
core::string UnsupportedEnumMessage(ScriptingFieldPtr field)
{
    char typeName[256];
    cv::GetFullName(field->type, typeName, sizeof(typeName));
    // A field without a parent class is reported with an empty class name.
    return Format("Unsupported enum type '%s' used for field '%s' in class '%s'", typeName, field->name,
                  field->parent != nullptr ? field->parent->name : "");
}
}  // namespace Scripting

// A null address and a null string behind a valid address both give an empty string.
core::string ScriptingStringToCoreString(ScriptingStringPtr* address)
{
    return Scripting::StringToCoreString(address != nullptr ? *address : nullptr);
}

ScriptingStringUTF8::ScriptingStringUTF8(ScriptingStringPtr string) : m_Text(m_Inline)
{
    // Terminated before the null test, so c_str() is a valid empty string for a null input too.
    m_Inline[0] = '\0';
    if (string == nullptr)
        return;
    // Four bytes per unit at the most, and the terminator.
    const size_t units = static_cast<size_t>(string->Length());
    // Short strings stay in the inline buffer, which must hold kInlineUnits at four bytes each
    // plus the terminator. Longer ones get a block of their own: 1000 units need 4001 bytes.
    if (units > kInlineUnits)
        m_Text = static_cast<char*>(VEXRA_MALLOC(MemLabel::TempAlloc, units * 4 + 1));
    m_Size = Scripting::ConvertStringToUTF8(string, m_Text);
    m_Text[m_Size] = '\0';
}

ScriptingStringUTF8::~ScriptingStringUTF8()
{
    // m_Text differs from the inline buffer only if the constructor allocated, so this comparison
    // decides whether there is a block to free. The label must match the one used there.
    if (m_Text != m_Inline)
        VEXRA_FREE(MemLabel::TempAlloc, m_Text);
}

ScriptingThreadAttach::ScriptingThreadAttach(const char*)
{
    // A thread that is already attached is left alone, and so is the main thread, which has to be
    // attached elsewhere.
    if (!CurrentThreadIsMainThread() && !cv::IsThreadAttached())
        cv::AttachThread();
}

// --- Forwarders ---------------------------------------------------------------------------------

namespace ScriptingClass
{
const char* GetName(ScriptingClassPtr klass) { return klass->name; }
const char* GetNamespace(ScriptingClassPtr klass) { return klass->nameSpace; }
ScriptingClassPtr GetParent(ScriptingClassPtr klass) { return klass->parent; }
ScriptingClassPtr GetDeclaringClass(ScriptingClassPtr klass) { return klass->declaringClass; }
ScriptingImagePtr GetImage(ScriptingClassPtr klass) { return klass->image; }
const char* GetImageName(ScriptingClassPtr klass) { return klass->image != nullptr ? klass->image->name : ""; }
bool IsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base) { return cv::IsSubclassOf(klass, base, true); }
// Differs from IsSubclassOf only in the last flag given to the runtime, so the two are not
// interchangeable.
bool HasParent(ScriptingClassPtr klass, ScriptingClassPtr parent) { return cv::IsSubclassOf(klass, parent, false); }
bool IsValueType(ScriptingClassPtr klass) { return (klass->flags & cv::kClassValueType) != 0; }
bool IsEnum(ScriptingClassPtr klass) { return (klass->flags & cv::kClassEnum) != 0; }
bool IsGeneric(ScriptingClassPtr klass) { return (klass->flags & cv::kClassGenericDefinition) != 0; }
// Separate from the flag that IsGeneric reads, so code that wants to catch both kinds of generic
// class has to ask both, as ScriptCache::Build does with the raw flags.
bool IsInflated(ScriptingClassPtr klass) { return (klass->flags & cv::kClassInflated) != 0; }
bool IsAbstract(ScriptingClassPtr klass) { return (klass->typeAttributes & cv::kTypeAttrAbstract) != 0; }
bool IsInterface(ScriptingClassPtr klass)
{
    // A generic type parameter is answered as an interface too, although its attributes need not
    // say so.
    return (klass->typeAttributes & cv::kTypeAttrInterface) != 0 || (klass->flags & cv::kClassGenericParameter) != 0;
}
// These are the type attributes, to be tested with the kTypeAttr values, not the kClass bits in
// klass->flags.
uint32_t GetFlags(ScriptingClassPtr klass) { return klass->typeAttributes; }
int32_t GetInstanceSize(ScriptingClassPtr klass) { return klass->instanceSize; }
int32_t GetArrayElementSize(ScriptingClassPtr klass) { return cv::ArrayElementSize(klass); }
ScriptingClassPtr GetEnumBaseType(ScriptingClassPtr klass) { return klass->enumBase; }
cv::ElementKind GetElementKind(ScriptingClassPtr klass) { return klass->elementKind; }
ScriptingFieldPtr GetField(ScriptingClassPtr klass, const char* name) { return cv::FindField(klass, name); }
bool HasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return cv::HasAttribute(klass->attributes, klass->attributeCount, attributeClass);
}
}  // namespace ScriptingClass

namespace ScriptingMethod
{
const char* GetName(ScriptingMethodPtr method) { return method->name; }
int32_t GetParameterCount(ScriptingMethodPtr method) { return static_cast<int32_t>(method->parameterCount); }
ScriptingClassPtr GetParameterType(ScriptingMethodPtr method, int32_t index)
{
    // The sign is tested before the cast, since a negative index would turn into a large unsigned
    // one. With two parameters, indexes 0 and 1 give a class; -1 and 2 give null.
    return index >= 0 && static_cast<uint32_t>(index) < method->parameterCount ? method->parameters[index] : nullptr;
}
ScriptingClassPtr GetReturnType(ScriptingMethodPtr method) { return method->returnType; }
ScriptingClassPtr GetClass(ScriptingMethodPtr method) { return method->klass; }
bool IsInstance(ScriptingMethodPtr method) { return (method->flags & cv::kMethodStatic) == 0; }
bool HasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return cv::HasAttribute(method->attributes, method->attributeCount, attributeClass);
}
}  // namespace ScriptingMethod

namespace ScriptingField
{
const char* GetName(ScriptingFieldPtr field) { return field->name; }
uint32_t GetFlags(ScriptingFieldPtr field) { return field->flags; }
ScriptingClassPtr GetParent(ScriptingFieldPtr field) { return field->parent; }
int32_t GetOffset(ScriptingFieldPtr field) { return field->offset; }
ScriptingClassPtr GetType(ScriptingFieldPtr field) { return field->type; }
bool HasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return cv::HasAttribute(field->attributes, field->attributeCount, attributeClass);
}
}  // namespace ScriptingField

namespace ScriptingArray
{
// The element size argument is ignored; the size follows from the element class.
ScriptingArrayPtr New(ScriptingClassPtr elementClass, int32_t, int32_t length)
{
    return cv::NewArray(elementClass, length);
}
// The objects array must hold at least count pointers. With a count of 0 it is not read.
ScriptingArrayPtr FromObjects(ScriptingObject* const* objects, int32_t count, ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array = cv::NewArray(elementClass, count);
    for (int32_t i = 0; i < count; ++i)
        SetObjectElement(array, i, objects[i]);
    return array;
}
}  // namespace ScriptingArray

namespace Scripting
{
// Starts a liveness walk. The state goes to LivenessFromRoot and LivenessFromStatics as often as
// needed and last to LivenessEnd; those three ignore a null state, so callers need no test of
// their own.
cv::LivenessState* LivenessBegin(ScriptingClassPtr filter, LivenessCallback callback, void* userData)
{
    return cv::LivenessBegin(filter, callback, userData);
}
void LivenessFromRoot(cv::LivenessState* state, ScriptingObject* root)
{
    if (state != nullptr && root != nullptr)
        cv::LivenessFromRoot(state, root);
}
void LivenessFromStatics(cv::LivenessState* state)
{
    if (state != nullptr)
        cv::LivenessFromStatics(state);
}
void LivenessEnd(cv::LivenessState* state)
{
    if (state != nullptr)
        cv::LivenessEnd(state);
}
}  // namespace Scripting
