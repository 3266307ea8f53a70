#pragma once
// The engine's view of the managed world: wrappers of engine objects, GC handle records, object,
// string and array creation, and the forwarders through which native code asks the Corvic runtime
// about classes, methods, fields, types and threads. Nothing else in the engine calls the runtime.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Kits/Corvic/Runtime.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/BaseObject.h"

using ScriptingObject = System::Object;
using ScriptingClassPtr = cv::Class*;
using ScriptingMethodPtr = cv::Method*;
using ScriptingFieldPtr = cv::Field*;
using ScriptingImagePtr = cv::Image*;
using ScriptingStringPtr = System::String*;
using ScriptingArrayPtr = System::Array*;
using ScriptingExceptionPtr = System::Exception*;
using ScriptingTypePtr = System::Type*;

// The handle record every engine object and tracked native record embeds.
struct ScriptingGCHandle
{
    int64_t handle = -1;
    int32_t kind = 0;  // 0 none, 1 weak, 2 strong
    ScriptingObject* object = nullptr;

    static void Acquire(ScriptingGCHandle& record, ScriptingObject* object, int32_t kind);
    static void AcquireStrong(ScriptingGCHandle& record, ScriptingObject* object) { Acquire(record, object, 2); }
    static void Release(ScriptingGCHandle& record);
    static ScriptingObject* GetTarget(int64_t handle);
    // The record's object: the cached object for the strong kind, else the handle's target.
    static ScriptingObject* Resolve(const ScriptingGCHandle& record);
};

namespace Scripting
{
// --- Wrappers -----------------------------------------------------------------------------------
ScriptingObject* WrapperForObject(Object* object);
ScriptingObject* WrapperForInstanceID(int32_t instanceID);
ScriptingObject* AttachWrapper(ScriptingObject* wrapper, Object* object);
ScriptingObject* CreateWrapperForObject(ScriptingClassPtr klass, Object* object);
ScriptingObject* TrackedReferenceWrapper(ScriptingGCHandle* record, ScriptingClassPtr klass);
void* NativePointerOfWrapper(ScriptingObject* wrapper);
void SetNativePointerOfWrapper(ScriptingObject* wrapper, void* pointer);
int32_t InstanceIDOfWrapper(ScriptingObject* wrapper);
// Installs the handle operations into the object model (the runtime's strong handles).
void InstallObjectHandleOperations();

// --- Objects ------------------------------------------------------------------------------------
ScriptingObject* NewObjectNoException(ScriptingClassPtr klass);
void RunDefaultConstructor(ScriptingObject* object);
ScriptingObject* NewObjectAndConstruct(ScriptingClassPtr klass, ScriptingExceptionPtr* exception);
ScriptingObject* NewWrapperAndConstruct(ScriptingClassPtr klass, Object* object, ScriptingExceptionPtr* exception);
ScriptingObject* NewObjectAndConstructLogged(ScriptingClassPtr klass);
void RunDefaultConstructorLogged(ScriptingObject* object);
ScriptingClassPtr GetObjectClass(ScriptingObject* object);
ScriptingObject* Box(ScriptingClassPtr klass, const void* value);
void* Unbox(ScriptingObject* object);

// --- Strings ------------------------------------------------------------------------------------
core::string StringToCoreString(ScriptingStringPtr string);
// The same text as a std::string, converted straight into it (null: the empty string).
std::string StringToStdString(ScriptingStringPtr string);
// A non-null string's UTF-8 text into out (four bytes per UTF-16 unit at the least); its size, 0 for
// a text that does not convert.
size_t ConvertStringToUTF8(ScriptingStringPtr string, char* out);
ScriptingStringPtr NewString(const char* utf8);
ScriptingStringPtr NewStringWithLength(const char* utf8, size_t byteCount);

// --- Classes, types, threads, collection ----------------------------------------------------------
ScriptingImagePtr GetCorlibImage();
ScriptingClassPtr ClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name);
ScriptingClassPtr ClassFromTypeObject(ScriptingTypePtr type);
ScriptingTypePtr TypeObjectForClass(ScriptingClassPtr klass);
ScriptingClassPtr GetArrayClass(ScriptingClassPtr elementClass, int32_t rank);
ScriptingMethodPtr GetVirtualMethod(ScriptingObject* object, ScriptingMethodPtr method);
const char* GetDomain();
cv::Thread* CurrentThread();
// Main thread, before starting a thread that will attach (see cv::EnableThreadAttach).
void EnableThreadAttach();
cv::Thread* AttachThread(const char* domain);
void DetachThread(cv::Thread* thread);
bool IsThreadAttached();
void CollectGarbage();
// Runs the finalizers of the managed objects found unreachable; on the main thread only (elsewhere,
// and before the runtime starts, nothing runs). The player calls it once a frame.
void RunPendingFinalizers();
// The reachability walk of the managed heap for the unused-asset collection: reports every
// object of the filter class reachable from the given roots and from the statics (conservative).
using LivenessCallback = cv::LivenessCallback;
cv::LivenessState* LivenessBegin(ScriptingClassPtr filter, LivenessCallback callback, void* userData);
void LivenessFromRoot(cv::LivenessState* state, ScriptingObject* root);
void LivenessFromStatics(cv::LivenessState* state);
void LivenessEnd(cv::LivenessState* state);

// Core-library collection checks of the script-field serializer.
bool IsCorlibGenericList(ScriptingClassPtr klass);
bool IsCorlibGenericDictionary(ScriptingClassPtr klass);
ScriptingFieldPtr GenericListCountField(ScriptingClassPtr klass);
core::string UnsupportedEnumMessage(ScriptingFieldPtr field);
}  // namespace Scripting

// A managed string to an engine string (UTF-8; null gives the empty string).
core::string ScriptingStringToCoreString(ScriptingStringPtr* address);

// A managed string's UTF-8 text for as long as this object lives, without an engine string: up to
// 499 UTF-16 units converted into the object itself, longer texts into a block of the temporary
// allocator. Null, or a text that does not convert (a lone surrogate), gives the empty text, as
// Scripting::StringToCoreString does.
class ScriptingStringUTF8
{
public:
    explicit ScriptingStringUTF8(ScriptingStringPtr string);
    ~ScriptingStringUTF8();
    ScriptingStringUTF8(const ScriptingStringUTF8&) = delete;
    ScriptingStringUTF8& operator=(const ScriptingStringUTF8&) = delete;
    const char* c_str() const { return m_Text; }
    size_t size() const { return m_Size; }

private:
    static constexpr size_t kInlineUnits = 499;
    char m_Inline[kInlineUnits * 4 + 1];
    char* m_Text;
    size_t m_Size = 0;
};

namespace ScriptingClass
{
const char* GetName(ScriptingClassPtr klass);
const char* GetNamespace(ScriptingClassPtr klass);
ScriptingClassPtr GetParent(ScriptingClassPtr klass);
ScriptingClassPtr GetDeclaringClass(ScriptingClassPtr klass);
ScriptingImagePtr GetImage(ScriptingClassPtr klass);
const char* GetImageName(ScriptingClassPtr klass);
bool IsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base);
bool HasParent(ScriptingClassPtr klass, ScriptingClassPtr parent);
bool IsValueType(ScriptingClassPtr klass);
bool IsEnum(ScriptingClassPtr klass);
bool IsGeneric(ScriptingClassPtr klass);
bool IsInflated(ScriptingClassPtr klass);
bool IsAbstract(ScriptingClassPtr klass);
bool IsInterface(ScriptingClassPtr klass);
uint32_t GetFlags(ScriptingClassPtr klass);
int32_t GetInstanceSize(ScriptingClassPtr klass);
int32_t GetArrayElementSize(ScriptingClassPtr klass);
ScriptingClassPtr GetEnumBaseType(ScriptingClassPtr klass);
cv::ElementKind GetElementKind(ScriptingClassPtr klass);
ScriptingFieldPtr GetField(ScriptingClassPtr klass, const char* name);
bool HasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
}  // namespace ScriptingClass

namespace ScriptingMethod
{
const char* GetName(ScriptingMethodPtr method);
int32_t GetParameterCount(ScriptingMethodPtr method);
ScriptingClassPtr GetParameterType(ScriptingMethodPtr method, int32_t index);
ScriptingClassPtr GetReturnType(ScriptingMethodPtr method);
ScriptingClassPtr GetClass(ScriptingMethodPtr method);
bool IsInstance(ScriptingMethodPtr method);
bool HasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
}  // namespace ScriptingMethod

namespace ScriptingField
{
const char* GetName(ScriptingFieldPtr field);
uint32_t GetFlags(ScriptingFieldPtr field);
ScriptingClassPtr GetParent(ScriptingFieldPtr field);
int32_t GetOffset(ScriptingFieldPtr field);
ScriptingClassPtr GetType(ScriptingFieldPtr field);
bool HasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
}  // namespace ScriptingField

namespace ScriptingArray
{
ScriptingArrayPtr New(ScriptingClassPtr elementClass, int32_t elementSize, int32_t length);
inline void* ElementAddress(ScriptingArrayPtr array, int32_t index, int32_t elementSize)
{
    return reinterpret_cast<char*>(array) + 32 + static_cast<intptr_t>(index) * elementSize;
}
inline void SetObjectElement(ScriptingArrayPtr array, int32_t index, ScriptingObject* value)
{
    *static_cast<ScriptingObject**>(ElementAddress(array, index, 8)) = value;
}
inline ScriptingObject* GetObjectElement(ScriptingArrayPtr array, int32_t index)
{
    return *static_cast<ScriptingObject**>(ElementAddress(array, index, 8));
}
inline void SetStringElement(ScriptingArrayPtr array, int32_t index, ScriptingStringPtr value)
{
    *static_cast<ScriptingStringPtr*>(ElementAddress(array, index, 8)) = value;
}
inline ScriptingStringPtr GetStringElement(ScriptingArrayPtr array, int32_t index)
{
    return *static_cast<ScriptingStringPtr*>(ElementAddress(array, index, 8));
}
inline uint32_t GetLength(ScriptingArrayPtr array) { return static_cast<uint32_t>(array->Length()); }
ScriptingArrayPtr FromObjects(ScriptingObject* const* objects, int32_t count, ScriptingClassPtr elementClass);
}  // namespace ScriptingArray

inline int32_t ScriptingArrayLengthOrZero(ScriptingArrayPtr array)
{
    return array != nullptr ? array->Length() : 0;
}
inline int32_t ScriptingStringLength(ScriptingStringPtr string)
{
    return string->Length();
}
inline const uint16_t* ScriptingStringChars(ScriptingStringPtr string)
{
    return reinterpret_cast<const uint16_t*>(string->Chars());
}

// Attaches a native thread to the runtime on construction when it is not the main thread and is
// not attached yet; the thread stays attached afterwards.
class ScriptingThreadAttach
{
public:
    explicit ScriptingThreadAttach(const char* domain);
};
