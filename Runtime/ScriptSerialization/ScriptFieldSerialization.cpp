/*
 * Reads, writes, remaps and describes the fields of managed script objects by running compiled
 * command lists. A class is compiled, for one transfer key, into a flat list in which a field's
 * command holds its offset, its name and a handler from the table of that transfer kind. A run
 * walks the list with a state that carries the holder, the transfer and the next command; nested
 * values consume the commands that follow their own. The handler tables must exist before a list
 * is compiled, since a missing table gives an empty list. References a loading thread cannot
 * resolve are queued for the main thread.
 */
#include "Runtime/ScriptSerialization/ScriptFieldSerialization.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldTransfer.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/Json/JsonTransfer.h"
#include "Runtime/ScriptSerialization/ScriptFieldHandlers.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace
{
// Deepest level at which a field of a class, array or list type still gets a command. Fields of
// the root are at depth 0, and each nested class or array of nested classes adds one, so such a
// field passes at depth 7 and is refused at depth 8.
constexpr int kMaxDepth = 7;

// --- Registry -----------------------------------------------------------------------------------

struct Registry
{
    // Indexed by transfer kind. A kind without a table stays null, and the bound of 16 is checked
    // both when registering and when looking up.
    ScriptFieldHandlerTable* tables[16] = {};
};
Registry& GetRegistry()
{
    // A function-local static is built on the first call, so registering works whatever the order
    // in which other static objects are set up.
    static Registry registry;
    return registry;
}

// "PPtr<$Class>" texts, one per class, kept for the process (the lists point at them).
const char* InternReferenceTypeName(const char* className)
{
    static std::mutex lock;
    // A std::set does not move its strings when it grows, and this one is not deleted, so commands
    // can keep the returned pointer. A second call for "Camera" finds the existing "PPtr<$Camera>"
    // and returns the same address.
    static std::set<std::string>* names = new std::set<std::string>();
    std::lock_guard<std::mutex> guard(lock);
    return names->insert(std::string("PPtr<$") + className + ">").first->c_str();
}

// The state carries the transfer as an untyped pointer, so TF must be the very type that started
// the run. This holds as long as a list is compiled from the handler table of the kind it is run
// with; mixing kinds would treat one transfer object as another.
template <class TF>
TF& TransferOf(ScriptTransferRunState& state)
{
    return *static_cast<TF*>(state.transfer);
}

// Tells whether the last named field was found in the data. Handlers ask this before they store,
// so a field missing from the data keeps the value it already had, such as one set by its
// constructor.
template <class TF>
bool DidRead(TF& transfer)
{
    if constexpr (std::is_same_v<TF, CheckedBinaryReader>)
        return transfer.DidReadLastField();
    else
        return transfer.DidReadLastProperty();
}

// Whether the kind stores values into the managed fields (reading, or remapping with write-back).
template <class TF>
bool StoresIntoFields(TF& transfer)
{
    if constexpr (std::is_same_v<TF, RemapPPtrTransfer>)
        return transfer.IsReadingPPtr();
    else
        return transfer.IsReading();
}

// Whether the kind takes values from the managed fields.
template <class TF>
constexpr bool kTakesFromFields = std::is_same_v<TF, StreamedBinaryWrite> || std::is_same_v<TF, JsonWriteTransfer> ||
                                  std::is_same_v<TF, RemapPPtrTransfer>;

// Gives null for a null class, so an unresolved field or element class can be passed straight in.
ScriptingObject* NewConstructed(ScriptingClassPtr klass)
{
    return klass != nullptr ? Scripting::NewObjectAndConstructLogged(klass) : nullptr;
}

// The wrapper of an id. JSON comes from outside and loading-thread reads must not load: both
// resolve only objects that are loaded now.
ScriptingObject* WrapperForID(int32_t instanceID, bool onlyLoaded)
{
    if (instanceID == 0)
        return nullptr;
    if (onlyLoaded)
    {
        Object* object = Object::IDToPointer(instanceID);
        return object != nullptr ? Scripting::WrapperForObject(object) : nullptr;
    }
    return Scripting::WrapperForInstanceID(instanceID);
}

// The wrapper when the field's class can hold it (no class: any); otherwise the field stays null
// and the data's wrong reference is logged with the field's name (a stored file names a game
// object where the field wants its transform, say).
ScriptingObject* OfFieldClass(ScriptingObject* wrapper, ScriptingClassPtr fieldClass, const char* fieldName)
{
    if (wrapper == nullptr || fieldClass == nullptr)
        return wrapper;
    ScriptingClassPtr held = Scripting::GetObjectClass(wrapper);
    if (held == fieldClass || ScriptingClass::IsSubclassOf(held, fieldClass))
        return wrapper;
    ErrorString(Format("The reference in the field '%s' is a %s, not a %s: the field stays null", fieldName,
                       ScriptingClass::GetName(held), ScriptingClass::GetName(fieldClass))
                    .c_str());
    return nullptr;
}

template <class TF>
bool OnlyLoadedObjects(TF& transfer)
{
    return kIsJsonTransfer<TF> || transfer.HasOption(kThreadedSerialization);
}

// References a loading-thread read could not resolve because their objects were not integrated
// yet (a behaviour naming an asset of the same load): filled on the main thread once the load's
// objects are integrated, before any of them is woken. The root instance is held strongly
// until then, so that the slot (in it or in an object it holds) stays where it is.
// A scene's own objects are registered only when the scene wakes, after the rest of its load (the
// shared assets) was integrated and woken: a reference into the scene that the first pass cannot
// fill waits for the next passes, at most kDeferredPasses in all, then stays null.
constexpr int kDeferredPasses = 4;
// One reference slot still to be filled. The slot, the class and the field name are plain pointers
// and must stay valid until the entry is dropped; the name belongs to the class's field data.
struct DeferredReference
{
    ScriptingGCHandle root;
    ScriptingObject** slot = nullptr;
    int32_t instanceID = 0;
    int passes = 0;
    ScriptingClassPtr fieldClass = nullptr;
    const char* fieldName = "";
};
// Guards both the list pointer and its contents, since loading threads append entries while the
// main thread takes them out.
std::mutex s_DeferredLock;
std::vector<DeferredReference>* s_Deferred = nullptr;
// The outermost object whose fields this thread is transferring, set and restored by
// TransferFieldsOf; null outside a transfer.
thread_local ScriptingObject* t_ReadRoot = nullptr;

void DeferReference(ScriptingObject** slot, int32_t instanceID, ScriptingClassPtr fieldClass, const char* fieldName)
{
    // Without a root there is nothing that could hold the slot in place, so the reference is left
    // null instead of being queued.
    if (t_ReadRoot == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_DeferredLock);
    if (s_Deferred == nullptr)
        s_Deferred = new std::vector<DeferredReference>();
    s_Deferred->push_back(DeferredReference{});
    DeferredReference& entry = s_Deferred->back();
    ScriptingGCHandle::AcquireStrong(entry.root, t_ReadRoot);
    entry.slot = slot;
    entry.instanceID = instanceID;
    entry.fieldClass = fieldClass;
    entry.fieldName = fieldName;
}

// Makes one pass over the queued references. Entries are taken out under the lock but resolved
// outside it, so loading threads can queue more in the meantime; those wait for the next pass.
void ResolveDeferredReferences()
{
    std::vector<DeferredReference> pending;
    {
        std::lock_guard<std::mutex> lock(s_DeferredLock);
        if (s_Deferred == nullptr || s_Deferred->empty())
            return;
        pending.swap(*s_Deferred);
    }
    std::vector<DeferredReference> waiting;
    for (DeferredReference& entry : pending)
    {
        // A slot the main thread set meanwhile keeps its value.
        ScriptingObject* found = nullptr;
        if (*entry.slot == nullptr)
        {
            found = WrapperForID(entry.instanceID, true);
            *entry.slot = OfFieldClass(found, entry.fieldClass, entry.fieldName);
        }
        // An entry waits only while no object was found. A found object of the wrong class leaves
        // the slot null but ends the entry, so its error is logged once. The counter reaches 1, 2
        // and 3 on passes that keep the entry; on the fourth pass it reaches 4 and the entry is
        // released with its slot still null.
        if (*entry.slot == nullptr && found == nullptr && ++entry.passes < kDeferredPasses)
        {
            // The copy takes the root handle along, which is why this path skips the release
            // below: the slot must stay in place until the next pass.
            waiting.push_back(entry);
            continue;
        }
        ScriptingGCHandle::Release(entry.root);
    }
    if (waiting.empty())
        return;
    // Entries queued during the pass are already in the list, and the waiting ones go in behind
    // them.
    std::lock_guard<std::mutex> lock(s_DeferredLock);
    s_Deferred->insert(s_Deferred->end(), waiting.begin(), waiting.end());
}

// A persistent pointer given as an instance id, under the type name of its command.
struct ScriptPPtr
{
    // 0 stands for a null reference; WrapperForID turns it into a null wrapper without any lookup.
    int32_t instanceID = 0;
    const char* typeName = nullptr;  // "PPtr<$Class>" where the layout names the class
    static const char* GetTypeString() { return "PPtr<$>"; }
    static constexpr uint32_t kMinimumStreamedSize = kPPtrStreamedSize;
    template <class TF>
    void Transfer(TF& transfer)
    {
        TransferPPtrInstanceID(instanceID, transfer);
    }
};

// --- In-place values ------------------------------------------------------------------------------

template <class TF, class T, uint32_t kExtraFlags, bool kAlign>
void InPlaceValue(const ScriptFieldCommand& command, ScriptTransferRunState& state)
{
    TF& transfer = TransferOf<TF>(state);
    T scratch{};
    T* value = static_cast<T*>(state.holder.FieldAddress(command.offset));
    // With no address to work on, for instance inside a nested object that is null, a scratch
    // value takes the field's place. The field is still named to the transfer, and a stream still
    // moves past its bytes.
    if (value == nullptr)
        value = &scratch;
    // The checked reader works with the type names of the stored fields, so a struct passes its
    // own type string along; plain numbers take the ordinary call.
    if constexpr (std::is_same_v<TF, CheckedBinaryReader> && !std::is_arithmetic_v<T>)
        transfer.TransferWithTypeString(*value, command.name, SerializeTraits<T>::GetTypeString(value),
                                        command.metaFlags | kExtraFlags);
    else
        transfer.Transfer(*value, command.name, command.metaFlags | kExtraFlags);
    // The 8-bit and 16-bit rows ask for this, so that the next field starts at an aligned
    // position: a boolean takes its one byte and then the padding.
    if constexpr (kAlign)
        transfer.Align();
}

// Arrays: read into / written from a temporary native array. Conversion between the managed
// elements and the native ones per element sort.
template <class Native>
struct InPlaceElements
{
    // Copies raw bytes, which needs managed elements of the same size and layout as Native and an
    // array of at least count elements. Five int32_t elements move 20 bytes.
    static void ToNative(System::Array* array, int32_t count, dynamic_array<Native>& out)
    {
        out.resize_uninitialized(static_cast<size_t>(count));
        if (count > 0)
            std::memcpy(static_cast<void*>(out.data()), array->Data(), sizeof(Native) * static_cast<size_t>(count));
    }
    static void ToManaged(const dynamic_array<Native>& in, System::Array* array)
    {
        // An empty native array may have a null data pointer, which memcpy must not be given even
        // for zero bytes.
        if (!in.empty())
            std::memcpy(array->Data(), in.data(), sizeof(Native) * in.size());
    }
};

// Managed strings are objects of their own, so the elements cannot be copied as one block; each is
// converted, and storing makes a new managed string per element.
struct StringElements
{
    static void ToNative(System::Array* array, int32_t count, dynamic_array<core::string>& out)
    {
        out.resize_initialized(static_cast<size_t>(count), core::string());
        for (int32_t i = 0; i < count; ++i)
            out[i] = Scripting::StringToCoreString(ScriptingArray::GetStringElement(array, i));
    }
    static void ToManaged(const dynamic_array<core::string>& in, System::Array* array)
    {
        for (size_t i = 0; i < in.size(); ++i)
            ScriptingArray::SetStringElement(array, static_cast<int32_t>(i),
                                             Scripting::NewStringWithLength(in[i].c_str(), in[i].size()));
    }
};

// For elements that are managed objects owning a native value, such as curves. The native value is
// copied from or into the element, so element objects of a reused array keep their identity.
template <class Native>
struct WrappedElements
{
    static void ToNative(System::Array* array, int32_t count, dynamic_array<Native>& out)
    {
        // The slots start as default values, so a null element, or one without a native value, is
        // transferred as a default. The count stays the same and later elements keep their index.
        out.resize_initialized(static_cast<size_t>(count), Native());
        for (int32_t i = 0; i < count; ++i)
            if (const Native* native = static_cast<const Native*>(NativeValueOfManagedObject(ScriptingArray::GetObjectElement(array, i))))
                out[i] = *native;
    }
    static void ToManaged(const dynamic_array<Native>& in, System::Array* array)
    {
        ScriptingClassPtr elementClass = array->GetClass()->elementClass;
        for (size_t i = 0; i < in.size(); ++i)
        {
            ScriptingObject* element = ScriptingArray::GetObjectElement(array, static_cast<int32_t>(i));
            // A newly made array holds nulls, so a missing element object is constructed and
            // stored before its native value can be set.
            if (element == nullptr)
            {
                element = NewConstructed(elementClass);
                ScriptingArray::SetObjectElement(array, static_cast<int32_t>(i), element);
            }
            if (Native* native = static_cast<Native*>(NativeValueOfManagedObject(element)))
                *native = in[i];
        }
    }
};

// Containers whose array node aligns the stream after the elements (byte and boolean arrays).
template <class Container>
struct AlignedArray
{
    // Refers to the caller's array, so a read through the wrapper fills that array directly.
    Container& data;
};
}  // namespace

template <class Container>
struct SerializeTraits<AlignedArray<Container> >
{
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 4;
    static const char* GetTypeString(const void* = nullptr) { return "vector"; }
    // The align mark goes on the "Array" node once it is closed (not inherited by its children).
    template <class TF>
    static void Transfer(AlignedArray<Container>& holder, TF& transfer)
    {
        transfer.TransferSTLStyleArray(holder.data, kNoTransferFlags);
        transfer.Align();
    }
};

namespace
{
// Array-element handler of a row: the managed elements through a temporary native array.
template <class TF, class Native, class Elements, int kSmall>
void RowArrayElements(const ScriptFieldCommand& command, ScriptTransferRunState& state)
{
    TF& transfer = TransferOf<TF>(state);
    if constexpr (std::is_same_v<TF, JsonReadTransfer> && std::is_same_v<Elements, InPlaceElements<Native> > &&
                  kIsJsonScalarElement<Native>)
    {
        // Numbers from JSON go straight into the managed array (of the member's length; a member
        // that is not an array gives an empty one), with no native array between.
        if (!transfer.BeginField(command.name, "vector", command.metaFlags))
            return;
        const int32_t count = std::max(transfer.BeginArrayElements(), 0);
        // An array of the right length is refilled in place, so other holders of the same array
        // see the new numbers. valueClass is the declared element class: an array of an enum is
        // created as that enum, although its numbers pass through the row of the underlying type.
        if (state.array.array == nullptr || state.array.count != count)
            state.array.array = ScriptingArray::New(command.valueClass, 0, count);
        state.array.count = count;
        if (count > 0 && state.array.array != nullptr)
            transfer.ReadScalarElements(static_cast<Native*>(state.array.array->Data()), count);
        transfer.EndArrayElements();
        transfer.EndField();
        return;
    }
    // The thread's stack allocator: the temporary is freed before anything else it allocated.
    dynamic_array<Native> temp(MemLabel::TempAlloc);
    // Only kinds that take values from the fields load the temporary; for the readers it starts
    // empty and is sized by the data. Remapping loads it too, because its result is stored back
    // over the elements.
    if (kTakesFromFields<TF> && state.array.array != nullptr && state.array.count > 0)
        Elements::ToNative(state.array.array, state.array.count, temp);
    // kSmall chooses the padding of the array: 0 adds none, 1 aligns on the array node and again
    // after the field, 2 aligns after the field alone.
    if constexpr (kSmall == 1)
    {
        AlignedArray<dynamic_array<Native> > holder{temp};
        transfer.TransferWithTypeString(holder, command.name, "vector", command.metaFlags);
    }
    else
        transfer.TransferWithTypeString(temp, command.name, "vector", command.metaFlags);
    if constexpr (kSmall != 0)
        transfer.Align();
    // Returning with state.array untouched leaves ArrayOrList with the array the field had before.
    if (!StoresIntoFields(transfer) || !DidRead(transfer))
        return;
    const int32_t count = static_cast<int32_t>(temp.size());
    // For a list, state.array.count is its length and not the capacity of its backing array. A
    // list of 5 in a backing array of 8 keeps that array when 5 elements are read; reading 6 makes
    // a new array of exactly 6.
    if (state.array.array == nullptr || state.array.count != count)
        state.array.array = ScriptingArray::New(command.valueClass, 0, count);
    state.array.count = count;
    Elements::ToManaged(temp, state.array.array);
}

// --- Strings ----------------------------------------------------------------------------------------

template <class TF>
void StringValue(const ScriptFieldCommand& command, ScriptTransferRunState& state)
{
    TF& transfer = TransferOf<TF>(state);
    ScriptingStringPtr* slot = static_cast<ScriptingStringPtr*>(state.holder.FieldAddress(command.offset));
    if constexpr (std::is_same_v<TF, JsonReadTransfer>)
    {
        // A JSON string member becomes the managed string straight from the tree, without entering
        // the member; other kinds of member take the reader's conversions through a native string.
        const char* chars = nullptr;
        size_t length = 0;
        const int32_t found = transfer.ReadStringMember(command.name, command.metaFlags, chars, length);
        // 1 brings the characters, 2 sends the member to the conversion further down, and any
        // other result leaves the field as it was.
        if (found != 2)
        {
            if (found == 1 && slot != nullptr)
                *slot = Scripting::NewStringWithLength(chars, length);
            return;
        }
        // Once the member is entered, EndField must follow, also when there is no slot to store
        // into; otherwise the reader would stay inside this member for the next field.
        if (!transfer.BeginField(command.name, "string", command.metaFlags))
            return;
        core::string converted(MemLabel::TempJobAlloc);
        // The characters are used where they lie if the member is a string. Otherwise its text is
        // built in converted, which has to live until the managed string has been made from it.
        if (slot != nullptr && !transfer.CurrentString(chars, length))
        {
            transfer.TransferStringData(converted);
            chars = converted.c_str();
            length = converted.size();
        }
        if (slot != nullptr)
            *slot = Scripting::NewStringWithLength(chars, length);
        transfer.EndField();
        return;
    }
    core::string text(MemLabel::TempJobAlloc);
    if (kTakesFromFields<TF> && slot != nullptr)
        text = Scripting::StringToCoreString(*slot);
    if constexpr (std::is_same_v<TF, CheckedBinaryReader>)
    {
        // "string" is a primitive name here: a stored field of another type goes through the
        // converter table (none: the empty string).
        ConversionFunction converter = nullptr;
        const int result = transfer.BeginTransfer(command.name, "string", &converter, false);
        // An absent field returns without EndTransfer; a field that was found, with the expected
        // type or another, goes on to it.
        if (result == kFieldAbsent)
            return;
        if (result == kFieldOtherType)
        {
            if (converter != nullptr)
                converter(&text, transfer);
        }
        else
            SerializeTraits<core::string>::Transfer(text, transfer);
        transfer.EndTransfer();
    }
    else
        transfer.Transfer(text, command.name, command.metaFlags);
    // The old string object is not changed: a field that was read gets a new string, and a field
    // missing from the data keeps the one it had.
    if (slot != nullptr && transfer.IsReading() && DidRead(transfer))
        *slot = Scripting::NewStringWithLength(text.c_str(), text.size());
}

// --- Managed objects that own a native value (curves, gradients, rect offsets) ---------------------

template <class TF, class Native>
void WrappedValue(const ScriptFieldCommand& command, ScriptTransferRunState& state)
{
    TF& transfer = TransferOf<TF>(state);
    ScriptingObject** slot = static_cast<ScriptingObject**>(state.holder.FieldAddress(command.offset));
    // The transfer works on a native copy and not on the object's own value, so a field missing
    // from the data leaves the existing object untouched.
    Native scratch;
    if (kTakesFromFields<TF> && slot != nullptr)
    {
        // A null field is written as a new default instance (not stored).
        ScriptingObject* object = *slot != nullptr ? *slot : NewConstructed(command.typeClass);
        if (const Native* native = static_cast<const Native*>(NativeValueOfManagedObject(object)))
            scratch = *native;
    }
    transfer.TransferWithTypeString(scratch, command.name, SerializeTraits<Native>::GetTypeString(&scratch),
                                    command.metaFlags);
    if (slot == nullptr || !StoresIntoFields(transfer) || !DidRead(transfer))
        return;
    // An existing object is kept and its native value overwritten, so other references to the same
    // curve or gradient see the change. Only a null field gets a new object.
    if (*slot == nullptr)
        *slot = NewConstructed(command.typeClass);
    if (Native* native = static_cast<Native*>(NativeValueOfManagedObject(*slot)))
        *native = scratch;
}

// Styles: after a style is stored its managed "InternalOnAfterDeserialize" runs.
void InvokeStyleAfterDeserialize(ScriptingObject* style)
{
    if (style == nullptr)
        return;
    // A class without this method is no error; the style then just keeps the transferred values.
    ScriptingMethodPtr method = ScriptingClass::FindMethod(Scripting::GetObjectClass(style), "InternalOnAfterDeserialize");
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.InitForObject(style, method);
    invocation.Invoke();
}

template <class TF>
void StyleValue(const ScriptFieldCommand& command, ScriptTransferRunState& state)
{
    // Must run first: it fills the style object, or creates one for a null field, and the method
    // called below works on that object.
    WrappedValue<TF, GUIStyle>(command, state);
    TF& transfer = TransferOf<TF>(state);
    ScriptingObject** slot = static_cast<ScriptingObject**>(state.holder.FieldAddress(command.offset));
    if (slot != nullptr && transfer.IsReading() && DidRead(transfer))
        InvokeStyleAfterDeserialize(*slot);
}

template <class TF>
void StyleArrayElements(const ScriptFieldCommand& command, ScriptTransferRunState& state)
{
    // Must run before the loop below, since it may replace state.array.array, and the elements to
    // notify are those of the new array.
    RowArrayElements<TF, GUIStyle, WrappedElements<GUIStyle>, 0>(command, state);
    TF& transfer = TransferOf<TF>(state);
    if (!transfer.IsReading() || !DidRead(transfer) || state.array.array == nullptr)
        return;
    for (int32_t i = 0; i < state.array.count; ++i)
        InvokeStyleAfterDeserialize(ScriptingArray::GetObjectElement(state.array.array, i));
}

// --- Engine-object references -------------------------------------------------------------------------

template <class TF>
void ReferenceValue(const ScriptFieldCommand& command, ScriptTransferRunState& state)
{
    TF& transfer = TransferOf<TF>(state);
    ScriptingObject** slot = static_cast<ScriptingObject**>(state.holder.FieldAddress(command.offset));
    ScriptPPtr pointer;
    if (kTakesFromFields<TF> && slot != nullptr)
        pointer.instanceID = Scripting::InstanceIDOfWrapper(*slot);
    // The checked reader and the JSON reader ask for the bare name. The other kinds pass the name
    // with the field's class, so a layout built from the field shows what it refers to.
    const char* typeName = std::is_same_v<TF, CheckedBinaryReader> || std::is_same_v<TF, JsonReadTransfer>
                               ? "PPtr<$>"
                               : command.referenceTypeName;
    transfer.TransferWithTypeString(pointer, command.name, typeName, command.metaFlags);
    if (slot != nullptr && StoresIntoFields(transfer) && DidRead(transfer))
    {
        ScriptingObject* found = WrapperForID(pointer.instanceID, OnlyLoadedObjects(transfer));
        *slot = OfFieldClass(found, command.typeClass, command.name);
        // The test looks at the wrapper from before the class check, so a loaded object of the
        // wrong class is not queued: its error is already logged and the field stays null.
        if constexpr (!kIsJsonTransfer<TF>)
            if (found == nullptr && pointer.instanceID != 0 && transfer.HasOption(kThreadedSerialization))
                DeferReference(slot, pointer.instanceID, command.typeClass, command.name);
    }
}

struct ReferenceElements
{
    bool onlyLoaded = false;
    static void ToNative(System::Array* array, int32_t count, dynamic_array<ScriptPPtr>& out)
    {
        out.resize_initialized(static_cast<size_t>(count), ScriptPPtr());
        for (int32_t i = 0; i < count; ++i)
            out[i].instanceID = Scripting::InstanceIDOfWrapper(ScriptingArray::GetObjectElement(array, i));
    }
};

template <class TF>
void ReferenceArrayElements(const ScriptFieldCommand& command, ScriptTransferRunState& state)
{
    TF& transfer = TransferOf<TF>(state);
    dynamic_array<ScriptPPtr> temp(MemLabel::TempJobAlloc);
    if (kTakesFromFields<TF> && state.array.array != nullptr && state.array.count > 0)
        ReferenceElements::ToNative(state.array.array, state.array.count, temp);
    // One element is made even when the managed array is null or empty, since a layout without an
    // element would have no node to carry the class name.
    if constexpr (std::is_same_v<TF, TypeTreeBuilder>)
    {
        // The element node names the field's class.
        temp.resize_initialized(1, ScriptPPtr());
        temp[0].typeName = command.referenceTypeName;
    }
    transfer.TransferWithTypeString(temp, command.name, "vector", command.metaFlags);
    if (!StoresIntoFields(transfer) || !DidRead(transfer))
        return;
    const int32_t count = static_cast<int32_t>(temp.size());
    if (state.array.array == nullptr || state.array.count != count)
        state.array.array = ScriptingArray::New(command.valueClass, 0, count);
    state.array.count = count;
    const bool onlyLoaded = OnlyLoadedObjects(transfer);
    for (int32_t i = 0; i < count; ++i)
    {
        // Each index is written, also with null, so an old reference in a reused array does not
        // survive a stored null.
        ScriptingObject* found = WrapperForID(temp[i].instanceID, onlyLoaded);
        ScriptingArray::SetObjectElement(state.array.array, i, OfFieldClass(found, command.valueClass, command.name));
        // An element naming an object of the same load, not integrated yet, is filled as a field is.
        if constexpr (!kIsJsonTransfer<TF>)
            if (found == nullptr && temp[i].instanceID != 0 && transfer.HasOption(kThreadedSerialization))
                DeferReference(static_cast<ScriptingObject**>(ScriptingArray::ElementAddress(state.array.array, i, 8)),
                               temp[i].instanceID, command.valueClass, command.name);
    }
}
}  // namespace

// Takes the type string from the pointer itself at run time, so array elements can carry a class
// name; without data or a name it falls back to the bare form. The specialization stands outside
// the unnamed namespace because it belongs in that of the primary template.
template <>
struct SerializeTraits<ScriptPPtr> : SerializeTraitsBase<ScriptPPtr>
{
    static const char* GetTypeString(const void* data)
    {
        const ScriptPPtr* pointer = static_cast<const ScriptPPtr*>(data);
        return pointer != nullptr && pointer->typeName != nullptr ? pointer->typeName : "PPtr<$>";
    }
    template <class TF>
    static void Transfer(ScriptPPtr& data, TF& transfer)
    {
        data.Transfer(transfer);
    }
};

// --- Nested classes ---------------------------------------------------------------------------------

namespace
{
// Runs the commands of one value. Each nesting level gets a state of its own, so a nested run
// cannot change the holder or the position of the outer one.
void RunCommands(const ScriptFieldCommand* begin, const ScriptFieldCommand* end, const ScriptValueRef& holder,
                 void* transfer)
{
    ScriptTransferRunState state;
    state.holder = holder;
    state.transfer = transfer;
    state.end = end;
    for (const ScriptFieldCommand* command = begin; command < end; command = state.next)
    {
        // Set before the handler runs, so that a nested or array handler finds its sub-commands at
        // next and can move next past them.
        state.next = command + 1;
        command->handler(*command, state);
    }
}

// The sub-commands of a nested value, run as the value's own transfer.
struct NestedRun
{
    // The range is borrowed from the enclosing command list, which must outlive the run.
    const ScriptFieldCommand* begin = nullptr;
    const ScriptFieldCommand* end = nullptr;
    ScriptValueRef ref;
    const char* typeName = "Generic Mono";
    template <class TF>
    void Transfer(TF& transfer)
    {
        RunCommands(begin, end, ref, &transfer);
    }
};

// Works out where a nested value lives. A struct stays inside the memory of its outer object and
// is addressed by an offset; a class field is an object of its own, reached through the slot.
ScriptValueRef ResolveNestedValue(const ScriptFieldCommand& command, const ScriptValueRef& holder)
{
    ScriptValueRef ref;
    ref.klass = command.typeClass;
    // Under a null holder a nested class has no object, and its plain fields then use scratch
    // values. A struct gets a boxed instance instead, so that its fields have addresses.
    if (holder.pointer != nullptr)
    {
        if (command.isValueType)
        {
            ref.isObject = false;
            ref.pointer = holder.pointer;
            // Field offsets count from the start of an object and include its 16-byte header,
            // which a struct inside another struct does not have. For a struct at offset 24 of an
            // object, its own struct field with offset 20 lies at 24 + 20 - 16 = 28 from the start
            // of the object.
            ref.valueOffset = holder.isObject ? command.offset : holder.valueOffset + command.offset - 16;
        }
        else
        {
            ScriptingObject** slot = static_cast<ScriptingObject**>(holder.FieldAddress(command.offset));
            // A null nested object is created and stored for every transfer kind, writing
            // included. After a transfer the field therefore holds a default instance, and saving
            // an object can change it in this way.
            if (*slot == nullptr)
                *slot = NewConstructed(command.typeClass);
            ref.pointer = reinterpret_cast<char*>(*slot);
        }
    }
    else if (command.isValueType)
        ref.pointer = reinterpret_cast<char*>(Scripting::Box(command.typeClass, nullptr));
    return ref;
}

template <class TF>
void NestedValue(const ScriptFieldCommand& command, ScriptTransferRunState& state)
{
    NestedRun run;
    // A command at index 4 with three sub-commands runs indexes 5 to 7, and the outer loop goes on
    // at 8. Next is moved before the transfer, so the sub-commands are skipped even when the field
    // is missing from the data and they do not run.
    run.begin = state.next;
    run.end = state.next + command.subCommandCount;
    state.next = run.end;
    run.ref = ResolveNestedValue(command, state.holder);
    run.typeName = command.typeClassName;
    TransferOf<TF>(state).TransferWithTypeString(run, command.name, command.typeClassName, command.metaFlags);
}

// The elements of an array of nested values, as a container the kinds' array transfers walk:
// resizing it makes (or keeps) the managed array of that length.
struct NestedElement
{
    NestedRun run;
    template <class TF>
    void Transfer(TF& transfer)
    {
        run.Transfer(transfer);
    }
};

struct NestedElements
{
    using value_type = NestedElement;
    const ScriptFieldCommand* command = nullptr;
    const ScriptFieldCommand* programBegin = nullptr;
    const ScriptFieldCommand* programEnd = nullptr;
    // Points into the running state, so an array made in resize is seen by ArrayOrList, which then
    // stores it in the field.
    ScriptArrayRef* ref = nullptr;
    // True when the data decides the length. It is false for remapping, which walks the elements
    // of the array that is already there.
    bool reading = false;
    dynamic_array<NestedElement> elements{MemLabel::TempJobAlloc};

    size_t size() const { return elements.size(); }
    bool empty() const { return elements.empty(); }
    NestedElement* data() { return elements.data(); }
    NestedElement* begin() { return elements.begin(); }
    NestedElement* end() { return elements.end(); }
    NestedElement& operator[](size_t i) { return elements[i]; }
    void clear() { elements.clear(); }
    void resize(size_t count)
    {
        // A matching length keeps the array and its element objects, which are then filled in
        // place; any other length starts a new array.
        if (reading && (ref->array == nullptr || ref->count != static_cast<int32_t>(count)))
            ref->array = ScriptingArray::New(command->valueClass, 0, static_cast<int32_t>(count));
        if (reading)
            ref->count = static_cast<int32_t>(count);
        // Must come after the array is settled, because the elements take their addresses from
        // ref->array.
        Fill(count);
    }
    // One element per index of the managed array (value elements in place, reference elements
    // created and stored when null).
    void Fill(size_t count)
    {
        elements.resize_initialized(count, NestedElement());
        ScriptingClassPtr elementClass = command->valueClass;
        const bool valueType = elementClass != nullptr && ScriptingClass::IsValueType(elementClass);
        const int32_t size = elementClass != nullptr ? ScriptingClass::GetArrayElementSize(elementClass) : 8;
        for (size_t i = 0; i < count; ++i)
        {
            NestedRun& run = elements[i].run;
            // All elements run the same sub-commands; they differ only in the value that run.ref
            // points to.
            run.begin = programBegin;
            run.end = programEnd;
            run.typeName = command->elementClassName;
            run.ref.klass = elementClass;
            // Without a managed array the element keeps a null pointer, and its commands still
            // name their fields to the transfer.
            if (ref == nullptr || ref->array == nullptr)
                continue;
            const int32_t index = static_cast<int32_t>(i);
            if (valueType)
            {
                run.ref.isObject = false;
                run.ref.pointer = reinterpret_cast<char*>(ref->array);
                // The elements start 32 bytes into the array object. Element 2 of a 12-byte struct
                // lies at 32 + 2 * 12 = 56; a struct field in it with offset 20 then lies at 56 +
                // 20 - 16 = 60 from the start of the array.
                run.ref.valueOffset = 32 + index * size;
            }
            else
            {
                ScriptingObject* element = ScriptingArray::GetObjectElement(ref->array, index);
                // This happens on writing as well, so a null element is saved as a default
                // instance and the array holds that instance afterwards.
                if (element == nullptr)
                {
                    element = NewConstructed(elementClass);
                    ScriptingArray::SetObjectElement(ref->array, index, element);
                }
                run.ref.pointer = reinterpret_cast<char*>(element);
            }
        }
    }
};
}  // namespace

template <>
struct SerializeTraits<NestedElement> : SerializeTraitsBase<NestedElement>
{
    static const char* GetTypeString(const void* data)
    {
        const NestedElement* element = static_cast<const NestedElement*>(data);
        return element != nullptr && element->run.typeName != nullptr ? element->run.typeName : "Generic Mono";
    }
    template <class TF>
    static void Transfer(NestedElement& data, TF& transfer)
    {
        data.Transfer(transfer);
    }
};

template <>
struct SerializeTraits<NestedRun> : SerializeTraitsBase<NestedRun>
{
    static const char* GetTypeString(const void* data)
    {
        return data != nullptr ? static_cast<const NestedRun*>(data)->typeName : "Generic Mono";
    }
    template <class TF>
    static void Transfer(NestedRun& data, TF& transfer)
    {
        data.Transfer(transfer);
    }
};

// The array transfers drive NestedElements through its container members, above all resize when
// reading, so these have to behave as those of a vector do.
template <>
struct SerializeTraits<NestedElements> : SerializeTraitsSTLStyleArray<NestedElements>
{
};

namespace
{
template <class TF>
void NestedArrayElements(const ScriptFieldCommand& command, ScriptTransferRunState& state)
{
    TF& transfer = TransferOf<TF>(state);
    NestedElements container;
    container.command = &command;
    container.programBegin = state.next;
    container.programEnd = state.next + command.subCommandCount;
    // ArrayOrList copies this position back into the outer state. Without it the outer loop would
    // run the element's commands against the object that holds the array.
    state.next = container.programEnd;
    container.ref = &state.array;
    container.reading = StoresIntoFields(transfer) && !std::is_same_v<TF, RemapPPtrTransfer>;
    if constexpr (std::is_same_v<TF, TypeTreeBuilder>)
        container.Fill(1);  // the layout of one element, also for an empty array
    else if (!container.reading || std::is_same_v<TF, RemapPPtrTransfer>)
        container.Fill(state.array.array != nullptr ? static_cast<size_t>(state.array.count) : 0);
    const char* typeName = command.elementClassName != nullptr ? command.elementClassName : "Generic Mono";
    transfer.TransferWithTypeString(container, command.name, typeName, command.metaFlags);
}

// --- Arrays and lists -------------------------------------------------------------------------------

template <class TF>
void ArrayOrList(const ScriptFieldCommand& command, ScriptTransferRunState& state)
{
    TF& transfer = TransferOf<TF>(state);
    ScriptingObject** slot = static_cast<ScriptingObject**>(state.holder.FieldAddress(command.offset));
    ScriptingObject* list = nullptr;
    // A copy of the state lets the element handler replace the array and move next on its own; of
    // the two, only next goes back unconditionally.
    ScriptTransferRunState inner = state;
    inner.array = ScriptArrayRef();
    if (slot != nullptr)
    {
        if (command.isList)
        {
            list = *slot;
            // The new list is not put into the field yet, so that a binary read which finds no
            // such field can leave it null.
            if (list == nullptr && StoresIntoFields(transfer))
                list = NewConstructed(command.typeClass);
            if (list != nullptr)
            {
                // The list object keeps its backing array at byte 16 and its length at byte 24,
                // and these offsets must match the runtime's list class. The length is used and
                // not the array's capacity, so spare slots at the end are not transferred.
                System::Array* items = *reinterpret_cast<System::Array**>(reinterpret_cast<char*>(list) + 16);
                if (items != nullptr)
                    inner.array = {items, *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(list) + 24)};
            }
        }
        else if (*slot != nullptr)
        {
            System::Array* array = static_cast<System::Array*>(*slot);
            inner.array = {array, array->Length()};
        }
    }
    command.elementHandler(command, inner);
    state.next = inner.next;
    if (slot == nullptr || !StoresIntoFields(transfer))
        return;
    // A count of -1 means that there was no array and the handler stored none, so the field stays
    // as it is. An array that existed keeps its count when its member is missing, and is simply
    // stored back.
    if (inner.array.count == -1)
    {
        // JSON: a null list field ends holding the new empty list even when its member is absent.
        if (std::is_same_v<TF, JsonReadTransfer> && command.isList && *slot == nullptr && list != nullptr)
            *slot = list;
        return;
    }
    if (command.isList)
    {
        // The list object stays the same and receives the array and the length, so other
        // references to that list see the new elements.
        char* base = reinterpret_cast<char*>(list);
        *reinterpret_cast<System::Array**>(base + 16) = inner.array.array;
        *reinterpret_cast<int32_t*>(base + 24) = inner.array.count;
        *slot = list;
    }
    else
        *slot = inner.array.array;
}

// --- Callbacks ----------------------------------------------------------------------------------------

template <class TF>
void Callback(const ScriptFieldCommand& command, ScriptTransferRunState& state)
{
    TF& transfer = TransferOf<TF>(state);
    if constexpr (std::is_same_v<TF, TypeTreeBuilder>)
        return;
    // A null holder has no object to call the method on, as happens for elements without a managed
    // array.
    if (transfer.HasOption(kDontRunSerializationCallbacks) || state.holder.pointer == nullptr)
        return;
    bool run;
    // Remapping runs the before-callback on each pass and the after-callback only when it stores
    // into the fields. The other kinds run one side: after when reading, before otherwise.
    if constexpr (std::is_same_v<TF, RemapPPtrTransfer>)
        run = command.before ? true : transfer.IsReadingPPtr();
    else
        run = transfer.IsReading() ? command.after != 0 : command.before != 0;
    if (!run)
        return;
    ScriptingInvocation invocation(command.method);
    // A struct is called at its place inside the outer object, so what the method changes lands in
    // the real field and not in a copy.
    if (state.holder.isObject)
        invocation.InitForObject(reinterpret_cast<ScriptingObject*>(state.holder.pointer), command.method);
    else
        invocation.InitForValue(state.holder.pointer + state.holder.valueOffset, command.method);
    invocation.Invoke();
}

// --- Table filling ---------------------------------------------------------------------------------

template <class TF, class T, uint32_t kExtra, bool kAlign, int kSmall>
ScriptFieldHandlerEntry InPlaceRow(ScriptingClassPtr klass, uint32_t metaFlags)
{
    // The last value marks the row as carrying no references, so a references-only list leaves
    // these fields out.
    return {klass, &InPlaceValue<TF, T, kExtra, kAlign>, &RowArrayElements<TF, T, InPlaceElements<T>, kSmall>, metaFlags, 0};
}

template <class TF>
void FillTable(ScriptFieldHandlerTable& table)
{
    const CommonScriptingClasses& corlib = GetMonoScriptCache();
    const CoreScriptingClasses& engine = GetCoreScriptingClasses();
    constexpr uint32_t kCompact = kTransferAsCompactValue;
    // Starting from an empty table means that filling it again does not double its rows.
    table.rows.clear();
    auto add = [&](const ScriptFieldHandlerEntry& entry) { table.rows.push_back(entry); };
    // FindHandler scans the rows from the front, so the order affects only how soon a class is
    // found, provided no class appears twice. A row whose class is null is passed over there.
    add(InPlaceRow<TF, int32_t, 0, false, 0>(corlib.int32, 0));
    // Differs from the byte row only in its meta flag: booleans are stored as one byte and padded
    // in the same way.
    add(InPlaceRow<TF, uint8_t, 0, true, 1>(corlib.boolean, kTreatIntegerValueAsBoolean));
    add(InPlaceRow<TF, float, 0, false, 0>(corlib.floatSingle, 0));
    add({corlib.string, &StringValue<TF>, &RowArrayElements<TF, core::string, StringElements, 0>, 0, 0});
    add(InPlaceRow<TF, Vector3f, kCompact, false, 0>(engine.vector3, 0));
    add(InPlaceRow<TF, Vector2f, kCompact, false, 0>(engine.vector2, 0));
    add(InPlaceRow<TF, Quaternionf, kCompact, false, 0>(engine.quaternion, 0));
    add(InPlaceRow<TF, ScriptColor, kCompact, false, 0>(engine.color, 0));
    add(InPlaceRow<TF, ScriptBounds, 0, false, 0>(engine.bounds, 0));
    add(InPlaceRow<TF, uint8_t, 0, true, 1>(corlib.byte, 0));
    add(InPlaceRow<TF, int16_t, 0, true, 2>(corlib.int16, 0));
    add(InPlaceRow<TF, int64_t, 0, false, 0>(corlib.int64, 0));
    // Shares its handlers with the unsigned 16-bit row further down; the meta flag is the only
    // difference.
    add(InPlaceRow<TF, uint16_t, 0, true, 2>(corlib.charClass, kCharPropertyMask));
    add(InPlaceRow<TF, Vector4f, kCompact, false, 0>(engine.vector4, 0));
    add(InPlaceRow<TF, Rectf, 0, false, 0>(engine.rect, 0));  // the engine's own "Rectf"
    add(InPlaceRow<TF, ScriptMatrix, 0, false, 0>(engine.matrix4x4, 0));
    add(InPlaceRow<TF, ScriptColor32, 0, false, 0>(engine.color32, 0));
    add(InPlaceRow<TF, ScriptLayerMask, 0, false, 0>(engine.layerMask, 0));
    add(InPlaceRow<TF, ScriptPropertyName, 0, false, 0>(engine.propertyName, 0));
    add({engine.animationCurve, &WrappedValue<TF, AnimationCurve>,
         &RowArrayElements<TF, AnimationCurve, WrappedElements<AnimationCurve>, 0>, 0, 0});
    add({engine.gradient, &WrappedValue<TF, Gradient>, &RowArrayElements<TF, Gradient, WrappedElements<Gradient>, 0>, 0, 0});
    add({engine.rectOffset, &WrappedValue<TF, RectOffsetData>,
         &RowArrayElements<TF, RectOffsetData, WrappedElements<RectOffsetData>, 0>, 0, 0});
    add(InPlaceRow<TF, int8_t, 0, true, 2>(corlib.sByte, 0));
    add(InPlaceRow<TF, uint16_t, 0, true, 2>(corlib.uInt16, 0));
    add(InPlaceRow<TF, uint32_t, 0, false, 0>(corlib.uInt32, 0));
    add(InPlaceRow<TF, uint64_t, 0, false, 0>(corlib.uInt64, 0));
    add(InPlaceRow<TF, double, 0, false, 0>(corlib.floatDouble, 0));
    // The style row exists only when the immediate-mode GUI module is there when the table is filled.
    if (IIMGUI* imgui = GetIMGUIModule())
        if (ScriptingClassPtr style = imgui->GetGUIStyleClass())
            add({style, &StyleValue<TF>, &StyleArrayElements<TF>, 0, 1});
    table.callbackHandler = &Callback<TF>;
    table.arrayListHandler = &ArrayOrList<TF>;
    // Kept outside the rows and without a class, so no lookup returns it; the Emit functions
    // choose it themselves for a class that passes IsSerializableNestedClass.
    table.nestedClass = {nullptr, &NestedValue<TF>, &NestedArrayElements<TF>, 0, 0};
    // Kept outside the rows because it matches subclasses and not one exact class. Its address
    // also serves as the mark by which the Emit functions recognise a reference and give it a type
    // name.
    table.engineObject = {engine.object, &ReferenceValue<TF>, &ReferenceArrayElements<TF>, 0, 1};
}

template <class TF>
void CreateTable(uint8_t id)
{
    ScriptFieldHandlerTable* table = GetRegistry().tables[id];
    // An existing table is refilled and not replaced, so pointers to it stay valid and a second
    // call allocates no second table.
    if (table == nullptr)
        table = VEXRA_NEW(ScriptFieldHandlerTable, MemLabel::Serialization)();
    FillTable<TF>(*table);
    RegisterScriptFieldHandlerTable(id, table);
}
}  // namespace

void RegisterScriptFieldHandlerTable(uint8_t id, ScriptFieldHandlerTable* table)
{
    // An id of 16 or more is ignored without a message, and a later lookup for it gives null.
    if (id < 16)
        GetRegistry().tables[id] = table;
}

ScriptFieldHandlerTable* GetScriptFieldHandlerTable(ScriptTransferKey key)
{
    return key.kind < 16 ? GetRegistry().tables[key.kind] : nullptr;
}

void CreateScriptFieldHandlerTables()
{
    // The script cache holds its command cache as an untyped pointer, so this callback supplies
    // the type needed to free it.
    ScriptCache::SetCommandCacheDestroyer(
        [](void* cache) { DestroyScriptClassCommandCache(static_cast<ScriptClassCommandCache*>(cache)); });
    // Both byte orders use the same reader type. They need two tables because the registry is
    // indexed by kind, and the reader reports its kind at run time.
    CreateTable<StreamedBinaryRead>(kTransferKindBinaryRead);
    CreateTable<StreamedBinaryRead>(kTransferKindSwappedBinaryRead);
    CreateTable<StreamedBinaryWrite>(kTransferKindBinaryWrite);
    CreateTable<TypeTreeBuilder>(kTransferKindTypeTreeBuild);
    CreateTable<RemapPPtrTransfer>(kTransferKindRemapPPtr);
    CreateTable<CheckedBinaryReader>(kTransferKindCheckedBinaryRead);
    CreateTable<JsonReadTransfer>(kTransferKindJsonRead);
    CreateTable<JsonWriteTransfer>(kTransferKindJsonWrite);
}

void InstallScriptFieldSerialization()
{
    // Static, so the address handed over stays valid after this call. The casts pick one overload
    // each, and the order has to follow the members of ScriptFieldTransferFunctions. The JSON
    // kinds are not listed; they are reached through the entry points at the end of this file.
    static constexpr ScriptFieldTransferFunctions kFunctions = {
        &CreateScriptFieldHandlerTables,
        static_cast<void (*)(StreamedBinaryRead&, ScriptingObject*, ScriptingClassPtr, ScriptCache*)>(&TransferScriptFields),
        static_cast<void (*)(StreamedBinaryWrite&, ScriptingObject*, ScriptingClassPtr, ScriptCache*)>(&TransferScriptFields),
        static_cast<void (*)(CheckedBinaryReader&, ScriptingObject*, ScriptingClassPtr, ScriptCache*)>(&TransferScriptFields),
        static_cast<void (*)(TypeTreeBuilder&, ScriptingObject*, ScriptingClassPtr, ScriptCache*)>(&TransferScriptFields),
        static_cast<void (*)(RemapPPtrTransfer&, ScriptingObject*, ScriptingClassPtr, ScriptCache*)>(&TransferScriptFields),
        &ResolveDeferredReferences,
    };
    SetScriptFieldTransferFunctions(&kFunctions);
}

// --- Compilation ----------------------------------------------------------------------------------

namespace
{
struct FieldDesc
{
    ScriptingFieldPtr field = nullptr;
    ScriptingClassPtr typeClass = nullptr;
    int32_t elementKind = 0;
    uint32_t metaFlags = 0;
    int depth = 0;
    // Links outward through descriptions that live on the stack of the running recursion. It
    // serves the depth warning and must not be kept after compilation.
    const FieldDesc* enclosing = nullptr;
    ScriptingClassPtr valueClass = nullptr;
};

// The settings under which one class is compiled. It is copied for a base or nested class, so the
// recursion can change klass and depth without affecting its caller.
struct Context
{
    ScriptingClassPtr klass = nullptr;
    int depth = 0;
    ScriptTransferKey key;
    const ScriptFieldHandlerTable* table = nullptr;
};

bool IsArrayClass(ScriptingClassPtr klass)
{
    return klass != nullptr && (klass->flags & cv::kClassArray) != 0;
}

// Gives "Game::Enemy.target" for a class in a namespace and "Enemy.target" for one without. The
// class named is the one that declares the field, so an inherited field shows its base class.
core::string FormatFieldName(const FieldDesc& desc)
{
    ScriptingClassPtr declaring = desc.field->parent;
    const char* nameSpace = declaring->nameSpace != nullptr ? declaring->nameSpace : "";
    if (*nameSpace != '\0')
        return Format("%s::%s.%s", nameSpace, declaring->name, desc.field->name);
    return Format("%s.%s", declaring->name, desc.field->name);
}

void ReportDepthWarning(const FieldDesc& desc)
{
    core::string hierarchy;
    // The refused field is printed first as 8, and the numbers fall towards the root. A base class
    // is compiled without its enclosing link, so the chain ends early at an inherited field.
    int counter = kMaxDepth + 1;
    for (const FieldDesc* d = &desc; d != nullptr; d = d->enclosing)
        hierarchy += Format("%i: %s\n", counter--, FormatFieldName(*d).c_str());
    const core::string message = Format(
        "Serialization depth limit %i exceeded at '%s'. There may be an object composition cycle in one or more of "
        "your serialized classes.\n\nSerialization hierarchy:\n%s",
        kMaxDepth, FormatFieldName(desc).c_str(), hierarchy.c_str());
    int32_t instanceID = 0;
    // The script is looked up only to give the message an object to point at; on another thread
    // the warning goes out with id 0.
    if (CurrentThreadIsMainThread())
        if (MonoManager* manager = GetMonoManagerIfExists())
            if (MonoScript* script = manager->FindScriptByClass(desc.field->parent))
                instanceID = script->GetInstanceID();
    WarningStringObject(message.c_str(), instanceID);
}

bool IsSerializableNestedClass(ScriptingClassPtr klass)
{
    if (klass == nullptr || (klass->typeAttributes & cv::kTypeAttrSerializable) == 0)
        return false;
    if (ScriptingClass::IsAbstract(klass) || ScriptingClass::IsInterface(klass) ||
        (klass->flags & cv::kClassGenericParameter) != 0)
        return false;
    // Core library types are refused even when they are marked serializable. So is a class whose
    // assembly the manager does not list, which means that without a manager all nested classes
    // are refused.
    if (klass->image == Scripting::GetCorlibImage())
        return false;
    MonoManager* manager = GetMonoManagerIfExists();
    return manager != nullptr && manager->GetAssemblyIndex(klass->image) >= 0;
}

bool IsSerializableField(const FieldDesc& desc, const Context& context, ScriptFieldCommandList& list)
{
    const uint32_t flags = desc.field->flags;
    // These fields are refused before any attribute is looked at, so marking a static or read-only
    // field for serialization has no effect.
    if (flags & (cv::kFieldAttrStatic | cv::kFieldAttrInitOnly | cv::kFieldAttrNotSerialized | cv::kFieldAttrLiteral))
        return false;
    ScriptingClassPtr type = desc.typeClass;
    if (Scripting::IsCorlibGenericDictionary(type))
        return false;
    const CoreScriptingClasses& engine = GetCoreScriptingClasses();
    if (desc.elementKind == static_cast<int32_t>(cv::ElementKind::Class))
    {
        const CommonScriptingClasses& corlib = GetMonoScriptCache();
        if (corlib.multicastDelegate != nullptr && ScriptingClass::IsSubclassOf(type, corlib.multicastDelegate))
            return false;
        // Refuses a class that holds itself directly, such as a list node with a next node, which
        // would nest without end. Engine objects are exempt because they are stored as references
        // and not by content. Longer cycles run into the depth limit below.
        if (type == desc.field->parent && !(engine.object != nullptr && ScriptingClass::IsSubclassOf(type, engine.object)))
            return false;
    }
    // Numbers and structs still pass at depth 8. A struct cannot contain itself, so a cycle has to
    // go through a class, an array or a list, and cutting those is enough to end the recursion.
    if (desc.depth > kMaxDepth &&
        (desc.elementKind == static_cast<int32_t>(cv::ElementKind::Class) || IsArrayClass(type) ||
         Scripting::IsCorlibGenericList(type)))
    {
        // A cycle can reach the limit through many fields, so only the first one found is
        // reported.
        if (!list.depthWarningReported)
            ReportDepthWarning(desc);
        list.depthWarningReported = 1;
        return false;
    }
    if (std::strchr(desc.field->name, '.') != nullptr)
        return false;
    // Access is a value of several bits and not a flag of its own, so it is masked and compared as
    // a whole. A field with any other access needs one of the attributes below.
    if ((flags & cv::kFieldAttrAccessMask) == cv::kFieldAttrPublic)
        return true;
    // Asks the class whose fields are being walked, so this mark on a derived class does not bring
    // in the private fields of its base.
    if (engine.serializePrivateVariables != nullptr && ScriptingClass::HasAttribute(context.klass, engine.serializePrivateVariables))
        return true;
    return engine.serializeField != nullptr && ScriptingField::HasAttribute(desc.field, engine.serializeField);
}

const ScriptFieldHandlerEntry* FindHandler(const ScriptFieldHandlerTable& table, ScriptingClassPtr klass, ScriptingFieldPtr field)
{
    // An enum is handled as its underlying number: one based on byte uses the byte row. An enum
    // based on a 64-bit integer is reported and gets no handler.
    if (klass != nullptr && ScriptingClass::IsEnum(klass))
    {
        ScriptingClassPtr underlying = ScriptingClass::GetEnumBaseType(klass);
        if (underlying != nullptr && (underlying->elementKind == cv::ElementKind::I8 || underlying->elementKind == cv::ElementKind::U8))
        {
            ErrorString(Scripting::UnsupportedEnumMessage(field).c_str());
            return nullptr;
        }
        klass = underlying;
    }
    // The result points into the table and is valid until the table is refilled, so callers copy
    // what they need into the command and do not keep the pointer.
    for (const ScriptFieldHandlerEntry& row : table.rows)
        if (row.klass != nullptr && row.klass == klass)
            return &row;
    const CoreScriptingClasses& engine = GetCoreScriptingClasses();
    if (klass != nullptr && klass->elementKind == cv::ElementKind::Class && engine.object != nullptr &&
        ScriptingClass::IsSubclassOf(klass, engine.object))
        return &table.engineObject;
    return nullptr;
}

// Declared ahead because compiling is recursive: BuildCommands reaches a nested class through the
// Emit functions and CompileNested, which calls it again.
void BuildCommands(const Context& context, ScriptFieldCommandList& list, bool isBase, const FieldDesc* enclosing);

// Fills in what field commands have in common. The names are borrowed from the class data.
// valueClass starts as the field's own class, and EmitArrayCommands replaces it with the element
// class.
ScriptFieldCommand MakePayload(const FieldDesc& desc)
{
    ScriptFieldCommand command;
    command.field = desc.field;
    command.name = desc.field->name;
    command.typeClass = desc.typeClass;
    command.typeClassName = desc.typeClass->name;
    command.elementKind = desc.elementKind;
    command.offset = desc.field->offset;
    command.metaFlags = desc.metaFlags;
    command.valueClass = desc.typeClass;
    command.valueElementKind = static_cast<int32_t>(desc.typeClass->elementKind);
    command.isValueType = ScriptingClass::IsValueType(desc.typeClass);
    command.isList = Scripting::IsCorlibGenericList(desc.typeClass);
    return command;
}

// Compiles a nested class into its own list; the caller appends it after its command.
bool CompileNested(const Context& context, ScriptingClassPtr klass, int depth, const FieldDesc* enclosing,
                   ScriptFieldCommandList& list, ScriptFieldCommandList& nested)
{
    Context inner = context;
    inner.klass = klass;
    inner.depth = depth;
    // The flag goes into the nested list and comes back from it, so a limit exceeded at any level
    // gives one warning for the whole list.
    nested.depthWarningReported = list.depthWarningReported;
    BuildCommands(inner, nested, false, enclosing);
    list.depthWarningReported |= nested.depthWarningReported;
    // A references-only list drops a nested class that produced no commands. Callback commands
    // count as well, so a class with callbacks is kept even when it holds no references.
    return context.key.referencesOnly == 0 || !nested.commands.empty();
}

void AppendNested(ScriptFieldCommandList& list, ScriptFieldCommand command, const ScriptFieldCommandList& nested)
{
    // Counts all commands below this one, deeper levels included. A nested class with two plain
    // fields and an inner class of three fields gives 2 + 1 + 3 = 6, which is the number
    // NestedValue has to skip.
    command.subCommandCount = static_cast<int32_t>(nested.commands.size());
    list.commands.push_back(command);
    for (const ScriptFieldCommand& c : nested.commands)
        list.commands.push_back(c);
}

void EmitArrayCommands(const Context& context, const FieldDesc& desc, ScriptFieldCommandList& list)
{
    ScriptingClassPtr elementClass = nullptr;
    if (Scripting::IsCorlibGenericList(desc.typeClass))
        elementClass = desc.typeClass->genericArgumentCount > 0 ? desc.typeClass->genericArguments[0] : nullptr;
    else
        elementClass = desc.typeClass->elementClass;
    if (elementClass == nullptr)
        return;
    // Starts as a copy of the array field's description, so the depth warning names that field,
    // while the elements count as one level deeper.
    FieldDesc element = desc;
    element.depth = desc.depth + 1;
    element.valueClass = elementClass;
    ScriptFieldCommand command = MakePayload(desc);
    command.valueClass = elementClass;
    command.valueElementKind = static_cast<int32_t>(elementClass->elementKind);
    command.handler = context.table->arrayListHandler;
    // An element class with a row of its own needs just one command: the row's array handler moves
    // the whole array, with no sub-commands per element.
    if (const ScriptFieldHandlerEntry* row = FindHandler(*context.table, elementClass, desc.field))
    {
        if (row->arrayHandler == nullptr)
            return;
        command.metaFlags |= row->metaFlags;
        if (context.key.referencesOnly && !row->carriesReferences)
            return;
        command.elementHandler = row->arrayHandler;
        if (row == &context.table->engineObject)
            command.referenceTypeName = InternReferenceTypeName(elementClass->name);
        list.commands.push_back(command);
        return;
    }
    const cv::ElementKind kind = elementClass->elementKind;
    // An array or list as an element is refused, so a field of type int[][] or a list of arrays
    // gets no command.
    if ((kind != cv::ElementKind::ValueType && kind != cv::ElementKind::Class) || IsArrayClass(elementClass) ||
        Scripting::IsCorlibGenericList(elementClass) || !IsSerializableNestedClass(elementClass))
        return;
    ScriptFieldCommandList nested;
    if (!CompileNested(context, elementClass, element.depth, &element, list, nested))
        return;
    command.elementHandler = context.table->nestedClass.arrayHandler;
    command.elementClassName = elementClass->name;
    AppendNested(list, command, nested);
}

void EmitFieldCommands(const Context& context, const FieldDesc& desc, ScriptFieldCommandList& list)
{
    if (IsArrayClass(desc.typeClass) || Scripting::IsCorlibGenericList(desc.typeClass))
    {
        EmitArrayCommands(context, desc, list);
        return;
    }
    ScriptFieldCommand command = MakePayload(desc);
    if (const ScriptFieldHandlerEntry* row = FindHandler(*context.table, desc.typeClass, desc.field))
    {
        if (row->valueHandler == nullptr)
            return;
        command.metaFlags |= row->metaFlags;
        command.handler = row->valueHandler;
        if (row == &context.table->engineObject)
            command.referenceTypeName = InternReferenceTypeName(desc.typeClass->name);
        // A references-only list leaves out plain values. The return applies either way, so a
        // class with a row is not tried as a nested class afterwards.
        if (row->carriesReferences || context.key.referencesOnly == 0)
            list.commands.push_back(command);
        return;
    }
    const cv::ElementKind kind = desc.typeClass->elementKind;
    bool nestedAllowed = kind == cv::ElementKind::ValueType || kind == cv::ElementKind::Class;
    const CoreScriptingClasses& engine = GetCoreScriptingClasses();
    // Generic types are refused here except the exposed reference. It is compared by name because
    // each type argument makes a different class, while the name stays the same.
    if (kind == cv::ElementKind::GenericInst)
        nestedAllowed = engine.exposedReference != nullptr && std::strcmp(engine.exposedReference->name, desc.typeClass->name) == 0;
    if (!nestedAllowed || !IsSerializableNestedClass(desc.typeClass))
        return;
    // A separate list is needed because the command in front must know the number of sub-commands,
    // and because CompileNested may decide that both are dropped.
    ScriptFieldCommandList nested;
    if (!CompileNested(context, desc.typeClass, desc.depth + 1, &desc, list, nested))
        return;
    command.handler = context.table->nestedClass.valueHandler;
    AppendNested(list, command, nested);
}

void AddCallbackCommand(const Context& context, ScriptFieldCommandList& list, ScriptingMethodPtr interfaceMethod,
                        uint8_t before, uint8_t after)
{
    const CoreScriptingClasses& engine = GetCoreScriptingClasses();
    if (engine.iSerializationCallbackReceiver == nullptr || interfaceMethod == nullptr ||
        !ScriptingClass::IsSubclassOf(context.klass, engine.iSerializationCallbackReceiver))
        return;
    // The instance serves only to find the class's own implementation of the interface method; the
    // command keeps the method and not the object.
    ScriptingObject* probe = Scripting::NewObjectNoException(context.klass);
    if (probe == nullptr)
        return;
    ScriptingMethodPtr method = Scripting::GetVirtualMethod(probe, interfaceMethod);
    // When the lookup gives nothing, or just the interface method itself, the method is sought on
    // the class by name without parameters. If that fails too, the class gets no callback command.
    if (method == nullptr || method == interfaceMethod)
        method = ScriptingClass::FindMethod(context.klass, interfaceMethod->name, 0);
    if (method == nullptr)
        return;
    ScriptFieldCommand command;
    command.handler = context.table->callbackHandler;
    command.method = method;
    command.before = before;
    command.after = after;
    list.commands.push_back(command);
}

void BuildCommands(const Context& context, ScriptFieldCommandList& list, bool isBase, const FieldDesc* enclosing)
{
    const CoreScriptingClasses& engine = GetCoreScriptingClasses();
    // Callbacks bracket the whole value: the before-command comes ahead of the inherited fields,
    // the after-command behind the class's own. A base pass adds none, since otherwise they would
    // run once for each level of inheritance.
    if (!isBase)
        AddCallbackCommand(context, list, engine.iSerializationCallbackReceiver_OnBeforeSerialize, 1, 0);
    ScriptingClassPtr parent = ScriptingClass::GetParent(context.klass);
    // Inherited fields come before the class's own, and a plain binary stream is read in command
    // order, so changing this order would break data already stored. The walk stops at the
    // engine's base classes, at a dictionary and at the runtime's root classes.
    if (parent != nullptr && parent != engine.monoBehaviour && parent != engine.scriptableObject && parent != engine.object &&
        !Scripting::IsCorlibGenericDictionary(parent) && parent != GetMonoScriptCache().systemObject &&
        parent != GetMonoScriptCache().valueType)
    {
        Context base = context;
        base.klass = parent;
        BuildCommands(base, list, true, nullptr);
    }
    for (uint32_t i = 0; i < context.klass->fieldCount; ++i)
    {
        FieldDesc desc;
        desc.field = &context.klass->fields[i];
        desc.typeClass = desc.field->type;
        if (desc.typeClass == nullptr)
            continue;
        desc.elementKind = static_cast<int32_t>(desc.typeClass->elementKind);
        desc.depth = context.depth;
        desc.enclosing = enclosing;
        if (IsSerializableField(desc, context, list))
            EmitFieldCommands(context, desc, list);
    }
    if (!isBase)
        AddCallbackCommand(context, list, engine.iSerializationCallbackReceiver_OnAfterDeserialize, 0, 1);
}

// These keys are compiled together when a class is first used with its cache. Each entry needs
// room in the arrays of ScriptClassCommandCache. A key that is not listed here is compiled anew
// for each transfer.
constexpr ScriptTransferKey kCachedKeys[] = {{1, 0}, {3, 0}, {6, 0}, {7, 1}, {5, 0}, {9, 0}, {8, 0}};

// Only the remapping kind asks for a references-only list. The pair must equal an entry of
// kCachedKeys, or the cache lookup finds nothing.
ScriptTransferKey KeyOfKind(uint8_t kind)
{
    return ScriptTransferKey{kind, static_cast<uint8_t>(kind == kTransferKindRemapPPtr ? 1 : 0)};
}
}  // namespace

void BuildScriptFieldCommandList(ScriptingClassPtr klass, ScriptTransferKey key, ScriptFieldCommandList& list)
{
    Context context;
    context.klass = klass;
    context.key = key;
    context.table = GetScriptFieldHandlerTable(key);
    // The list stays as it was passed in, normally empty, and running an empty list transfers
    // nothing.
    if (context.table == nullptr || klass == nullptr)
        return;
    BuildCommands(context, list, false, nullptr);
}

void DestroyScriptClassCommandCache(ScriptClassCommandCache* cache)
{
    if (cache == nullptr)
        return;
    // The lists and the cache were allocated under different labels in GetScriptClassCommands, and
    // each must be freed with its own.
    for (int i = 0; i < cache->count; ++i)
        VEXRA_DELETE(cache->lists[i], MemLabel::Serialization);
    VEXRA_DELETE(cache, MemLabel::ScriptManager);
}

const ScriptFieldCommandList* GetScriptClassCommands(ScriptCache* scriptCache, ScriptTransferKey key)
{
    if (scriptCache == nullptr || scriptCache->klass == nullptr)
        return nullptr;
    // Pairs with the exchange that publishes the cache, so a thread that sees the pointer also
    // sees the finished lists behind it.
    ScriptClassCommandCache* cache = static_cast<ScriptClassCommandCache*>(scriptCache->commandCache.load(std::memory_order_acquire));
    if (cache == nullptr)
    {
        ScriptClassCommandCache* built = VEXRA_NEW(ScriptClassCommandCache, MemLabel::ScriptManager)();
        // Carried from one key to the next, so a class that exceeds the depth limit is reported
        // once and not for each of the seven keys.
        uint8_t reported = 0;
        for (ScriptTransferKey k : kCachedKeys)
        {
            ScriptFieldCommandList* list = VEXRA_NEW(ScriptFieldCommandList, MemLabel::Serialization)();
            list->depthWarningReported = reported;
            BuildScriptFieldCommandList(scriptCache->klass, k, *list);
            reported |= list->depthWarningReported;
            built->keys[built->count] = k;
            built->lists[built->count++] = list;
        }
        void* expected = nullptr;
        // Several threads may build at the same time without a lock, and the first exchange wins.
        // A loser deletes its own build and uses the winner's, which the failed exchange has left
        // in expected.
        if (scriptCache->commandCache.compare_exchange_strong(expected, built, std::memory_order_acq_rel))
            cache = built;
        else
        {
            DestroyScriptClassCommandCache(built);
            cache = static_cast<ScriptClassCommandCache*>(expected);
        }
    }
    for (int i = 0; i < cache->count; ++i)
        if (cache->keys[i] == key)
            return cache->lists[i];
    return nullptr;
}

void RunScriptFieldCommands(const ScriptFieldCommandList& list, const ScriptValueRef& holder, void* transfer)
{
    RunCommands(list.commands.begin(), list.commands.end(), holder, transfer);
}

namespace
{
template <class TF>
void TransferFieldsOf(TF& transfer, uint8_t kind, ScriptingObject* object, ScriptingClassPtr klass, ScriptCache* cache)
{
    if (object == nullptr || klass == nullptr)
        return;
    const ScriptTransferKey key = KeyOfKind(kind);
    // Byte-swapped reads do not consult the cache, and a null cache, as the JSON entry points
    // pass, gives no list either. Both compile a temporary list for this one call, which must live
    // until the run is over.
    const ScriptFieldCommandList* list = kind == kTransferKindSwappedBinaryRead ? nullptr : GetScriptClassCommands(cache, key);
    ScriptFieldCommandList temporary;
    if (list == nullptr)
    {
        BuildScriptFieldCommandList(klass, key, temporary);
        list = &temporary;
    }
    ScriptValueRef holder;
    holder.pointer = reinterpret_cast<char*>(object);
    holder.klass = klass;
    // When a transfer starts inside another on the same thread, the outermost object stays the
    // root and deferred slots are held through it. The former value is put back at the end.
    ScriptingObject* const outer = t_ReadRoot;
    if (outer == nullptr)
        t_ReadRoot = object;
    RunScriptFieldCommands(*list, holder, &transfer);
    t_ReadRoot = outer;
}
}  // namespace

void TransferScriptFields(StreamedBinaryRead& transfer, ScriptingObject* object, ScriptingClassPtr klass, ScriptCache* cache)
{
    // One reader type serves both byte orders, so the kind has to be asked from the transfer; the
    // overloads below name theirs.
    TransferFieldsOf(transfer, transfer.GetTransferKind(), object, klass, cache);
}
void TransferScriptFields(StreamedBinaryWrite& transfer, ScriptingObject* object, ScriptingClassPtr klass, ScriptCache* cache)
{
    TransferFieldsOf(transfer, kTransferKindBinaryWrite, object, klass, cache);
}
void TransferScriptFields(CheckedBinaryReader& transfer, ScriptingObject* object, ScriptingClassPtr klass, ScriptCache* cache)
{
    TransferFieldsOf(transfer, kTransferKindCheckedBinaryRead, object, klass, cache);
}
void TransferScriptFields(TypeTreeBuilder& transfer, ScriptingObject* object, ScriptingClassPtr klass, ScriptCache* cache)
{
    TransferFieldsOf(transfer, kTransferKindTypeTreeBuild, object, klass, cache);
}
void TransferScriptFields(RemapPPtrTransfer& transfer, ScriptingObject* object, ScriptingClassPtr klass, ScriptCache* cache)
{
    TransferFieldsOf(transfer, kTransferKindRemapPPtr, object, klass, cache);
}
void TransferScriptFields(JsonReadTransfer& transfer, ScriptingObject* object, ScriptingClassPtr klass, ScriptCache* cache)
{
    TransferFieldsOf(transfer, kTransferKindJsonRead, object, klass, cache);
}
void TransferScriptFields(JsonWriteTransfer& transfer, ScriptingObject* object, ScriptingClassPtr klass, ScriptCache* cache)
{
    TransferFieldsOf(transfer, kTransferKindJsonWrite, object, klass, cache);
}

// --- JSON entry points ------------------------------------------------------------------------------

ScriptingObject* DeserializeScriptObjectNew(char* json, ScriptingClassPtr klass, core::string& error, TransferOptions options)
{
    JsonReadTransfer* reader = ParseJsonForRead(json, error, options);
    if (reader == nullptr)
        return nullptr;
    // Constructed before reading, so members missing from the JSON keep their constructor values.
    // If construction gives null, the transfer does nothing, the reader is still destroyed and
    // null is returned.
    ScriptingObject* object = NewConstructed(klass);
    TransferScriptFields(*reader, object, klass, nullptr);
    DestroyJsonReader(reader);
    return object;
}

bool DeserializeScriptObjectOverwrite(char* json, ScriptingObject* object, core::string& error, TransferOptions options)
{
    JsonReadTransfer* reader = ParseJsonForRead(json, error, options);
    if (reader == nullptr)
        return false;
    // Uses the object's actual class. Nested objects that already exist are filled in place, and
    // members missing from the JSON keep their current values.
    TransferScriptFields(*reader, object, Scripting::GetObjectClass(object), nullptr);
    DestroyJsonReader(reader);
    return true;
}

core::string SerializeScriptObjectToJson(ScriptingObject* object, bool pretty)
{
    JsonWriteTransfer writer;
    // Writing can change the object, since null nested fields and elements receive default
    // instances on the way. A null object leaves the writer without any fields.
    if (object != nullptr)
        TransferScriptFields(writer, object, Scripting::GetObjectClass(object), nullptr);
    core::string out;
    writer.OutputToString(out, pretty);
    return out;
}
