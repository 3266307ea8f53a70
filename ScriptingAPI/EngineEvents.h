#pragma once
// Engine events (VexraEngine.Events): serializable multicast callbacks with persistent listeners
// (stored with the scene: target object, method name, argument mode, stored argument) and
// run-time listeners added by scripts. Invoking an event calls every persistent listener in stored
// order, then every run-time listener in the order added.
//
//     VexraEvent* clicked = cv::New<VexraEvent>();
//     clicked->AddListener(cv::Bind<&Door::Open>(door));   // a run-time listener
//     clicked->Invoke();                                   // persistent ones first, then Open
//
// Persistent listeners name their method and, for the object mode, their argument's type in
// stored data. Both resolve through the runtime's class registry only (a registered method of the
// target's class or one of its bases, a class registered under the stored name); a name that is
// not registered makes no call and reports nothing. The calls are built lazily, on the first
// invocation after construction or after the persistent list was marked changed.
//
// The one-argument listener call (ListenerCall1<T>) and the stored-argument call live here because
// the persistent binding makes them; the typed events over them are the UI framework's.
#include <atomic>
#include <cstdint>
#include <type_traits>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/MarkerClasses.h"

namespace VexraEngine::Events
{
CV_NAMESPACE("VexraEngine.Events");

// What the method of a persistent listener takes.
enum class PersistentListenerMode : int32_t
{
    EventDefined = 0,  // the event's own argument types
    Void = 1,
    Object = 2,        // one engine object of the stored type (VexraEngine.Object when unresolved)
    Int = 3,
    Float = 4,
    String = 5,
    Bool = 6,
};
CV_ENUM(PersistentListenerMode)

// Whether a persistent listener is called: every value but Off is callable in the running game.
enum class ListenerCallState : int32_t
{
    Off = 0,
    On = 1,
    RuntimeOnly = 2,
};
CV_ENUM(ListenerCallState)

// The callback of the argument-less event.
using VexraAction = cv::Delegate<void()>;

// The argument record of a persistent listener. The serializer keeps the stored type name short:
// both callbacks trim the version, culture and key parts (TrimTypeName).
class PersistentListenerArgument final : public System::Object
{
public:
    VexraEngine::Object* m_ObjectArgument = nullptr;
    cv::Str m_ObjectArgumentAssemblyTypeName;
    int32_t m_IntArgument = 0;
    float m_FloatArgument = 0.0f;
    cv::Str m_StringArgument;
    bool m_BoolArgument = false;

    VexraEngine::Object* get_objectArgument() const { return m_ObjectArgument; }
    cv::Str get_objectArgumentTypeName() const { return m_ObjectArgumentAssemblyTypeName; }
    int32_t get_intArgument() const { return m_IntArgument; }
    float get_floatArgument() const { return m_FloatArgument; }
    cv::Str get_stringArgument() const { return m_StringArgument; }
    bool get_boolArgument() const { return m_BoolArgument; }
    // Keeps the type and assembly names of the stored type name: the text before the first of
    // ", Version=", ", Culture=" and ", PublicKeyToken=" that occurs.
    void TrimTypeName();
    void OnBeforeSerialize() { TrimTypeName(); }
    void OnAfterDeserialize() { TrimTypeName(); }
    // The class the object mode's method takes: the stored type name resolved through the class
    // registry (first with the engine assembly's name appended when it names no assembly, then as
    // stored), else VexraEngine.Object.
    const cv::Class* ResolveObjectArgumentClass() const;

    CV_CLASS(PersistentListenerArgument, System::Object,
             CV_FIELD(m_ObjectArgument, {cv::kFieldAttrPublic, "objectArgument"}),
             CV_FIELD(m_ObjectArgumentAssemblyTypeName, {cv::kFieldAttrPublic, "objectArgumentAssemblyTypeName"}),
             CV_FIELD(m_IntArgument, {cv::kFieldAttrPublic, "intArgument"}),
             CV_FIELD(m_FloatArgument, {cv::kFieldAttrPublic, "floatArgument"}),
             CV_FIELD(m_StringArgument, {cv::kFieldAttrPublic, "stringArgument"}), CV_SERIALIZED(m_BoolArgument),
             cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
             CV_METHODS(OnBeforeSerialize, OnAfterDeserialize), VEXRA_SERIALIZATION_CALLBACKS);
};

class ListenerCallBase;
class VexraEventBase;

// One stored listener: target, method name, mode, argument record and call state.
class PersistentListener final : public System::Object
{
public:
    VexraEngine::Object* m_Target = nullptr;
    cv::Str m_MethodName;
    PersistentListenerMode m_Mode = PersistentListenerMode::EventDefined;
    PersistentListenerArgument* m_Arguments = nullptr;  // made on first read when none was stored
    ListenerCallState m_CallState = ListenerCallState::RuntimeOnly;

    VexraEngine::Object* get_target() const { return m_Target; }
    cv::Str get_methodName() const { return m_MethodName; }
    PersistentListenerMode get_mode() const { return m_Mode; }
    PersistentListenerArgument* get_arguments();
    // A live target and a method name that is not empty.
    bool IsValid() const;
    // The call for this entry on the event, or null (off, method not found, unknown mode).
    ListenerCallBase* CreateRuntimeCall(VexraEventBase* event);
    // The object mode's call: a stored-argument call over the resolved type, the stored object
    // passed as null when it is a live object that type does not accept.
    static ListenerCallBase* CreateObjectArgumentCall(VexraEngine::Object* target, const cv::Method* method,
                                                      PersistentListenerArgument* arguments);

    CV_CLASS(PersistentListener, System::Object, CV_FIELD(m_Target, {cv::kFieldAttrPublic, "instance"}),
             CV_FIELD(m_MethodName, {cv::kFieldAttrPublic, "methodName"}),
             CV_FIELD(m_Mode, {cv::kFieldAttrPublic, "mode"}), CV_FIELD(m_Arguments, {cv::kFieldAttrPublic, "arguments"}),
             CV_FIELD(m_CallState, {cv::kFieldAttrPublic, "enabled"}),
             cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable));
};

// The stored listeners of one event.
class PersistentListenerGroup final : public System::Object
{
public:
    cv::List<PersistentListener*>* m_Entries = nullptr;  // made on first read when none was stored

    cv::List<PersistentListener*>* get_entries();
    // Adds the call of every valid entry, in order, to the event's persistent calls.
    void BuildCalls(class ListenerCallList* list, VexraEventBase* event);

    CV_CLASS(PersistentListenerGroup, System::Object, CV_FIELD(m_Entries, {cv::kFieldAttrPublic, "m_Listeners"}),
             cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable));
};

// A callable entry of an event: the untyped invoke with the event's argument array, and the
// match of a (target, method) pair that RemoveListener uses.
class ListenerCallBase : public System::Object
{
public:
    ListenerCallBase() = default;
    // Checks its arguments only: ArgumentNullException "target", then "method".
    ListenerCallBase(System::Object* target, const cv::Method* method);
    virtual void Invoke(cv::Array<System::Object*>* args) = 0;
    virtual bool Matches(System::Object* target, const cv::Method* method) = 0;
    // Whether the delegate may be called now: a static one always, one bound to an engine object
    // only while that object lives. A null delegate raises NullReferenceException.
    static bool MayInvoke(cv::DelegateBase* callback);
    // The delegate's target and method against the pair (the target by identity).
    static bool DelegateMatches(cv::DelegateBase* callback, System::Object* target, const cv::Method* method);

    CV_CLASS(ListenerCallBase, System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract));
};

// The argument-less call.
class ListenerCall final : public ListenerCallBase
{
public:
    VexraAction* m_Callback = nullptr;  // swapped only through std::atomic_ref

    ListenerCall() = default;
    // A delegate for the method bound to the target (the delegate creation's error when it does
    // not fit an argument-less callback).
    ListenerCall(System::Object* target, const cv::Method* method);
    explicit ListenerCall(VexraAction* callback) { AddCallback(callback); }
    void AddCallback(VexraAction* callback);
    void RemoveCallback(VexraAction* callback);
    void Invoke(cv::Array<System::Object*>* args) override;
    bool Matches(System::Object* target, const cv::Method* method) override;

    CV_CLASS(ListenerCall, ListenerCallBase, CV_NONSERIALIZED(m_Callback));
};

// The run-time generic definitions of the templates below (registered with the engine assembly).
cv::Class* ListenerCallDefinition();
cv::Class* StoredArgumentCallDefinition();

namespace detail
{
[[noreturn]] void ThrowArgumentCount(int32_t expected, int32_t given);
[[noreturn]] void ThrowArgumentType(const cv::Class* given, const cv::Class* expected);
[[noreturn]] void ThrowArgumentNull(const char* parameter);

// ArgumentException unless a non-null argument is of T (a null one passes).
template <class T>
void CheckArgumentType(System::Object* argument)
{
    if (argument == nullptr)
        return;
    const cv::Class* expected = cv::TypeOf<T>();
    if constexpr (cv::kIsReferenceType<T>)
    {
        if (!cv::IsInstance(argument, expected))
            ThrowArgumentType(argument->GetClass(), expected);
    }
    else if (!cv::CanUnboxAs(argument->GetClass(), expected))
        ThrowArgumentType(argument->GetClass(), expected);
}

// The argument as T: a reference as it is (the type was checked), a value unboxed (null raises
// NullReferenceException).
template <class T>
T ConvertArgument(System::Object* argument)
{
    if constexpr (std::is_same_v<T, cv::Str>)
        return cv::Str(static_cast<System::String*>(argument));
    else if constexpr (cv::kIsReferenceType<T>)
    {
        using Pointee = std::remove_pointer_t<T>;
        if constexpr (std::is_base_of_v<System::Object, Pointee>)
            return static_cast<T>(argument);
        else
            return argument != nullptr ? dynamic_cast<T>(argument) : nullptr;
    }
    else
        return cv::UnboxAs<T>(argument);
}

// The argument as an object-array element: a reference as it is, a value boxed.
template <class T>
System::Object* BoxArgument(const T& value)
{
    if constexpr (std::is_same_v<T, cv::Str>)
        return value.Get();
    else if constexpr (cv::kIsReferenceType<T>)
        return cv::ObjectOf(value);
    else
        return cv::BoxValue<T>(value);
}
}  // namespace detail

// The one-argument call over a typed callback chain; adding and removing swap the chain by
// compare-and-swap, so concurrent adds and removes lose nothing.
template <class T0>
class ListenerCall1 : public ListenerCallBase
{
public:
    using Action = cv::Delegate<void(T0)>;
    Action* m_Callback = nullptr;  // swapped only through std::atomic_ref

    ListenerCall1() = default;
    // A delegate for the method bound to the target (ArgumentException when it does not fit).
    ListenerCall1(System::Object* target, const cv::Method* method) : ListenerCallBase(target, method)
    {
        AddCallback(cv::CreateBoundDelegate<Action>(method, target));
    }
    explicit ListenerCall1(Action* callback) { AddCallback(callback); }

    void AddCallback(Action* callback)
    {
        std::atomic_ref<Action*> field(m_Callback);
        Action* current = field.load();
        while (!field.compare_exchange_weak(current, Action::Combine(current, callback)))
        {
        }
    }
    void RemoveCallback(Action* callback)
    {
        std::atomic_ref<Action*> field(m_Callback);
        Action* current = field.load();
        while (!field.compare_exchange_weak(current, Action::Remove(current, callback)))
        {
        }
    }
    // Checks the count and the type, skips a callback bound to a destroyed engine object, then
    // converts and calls.
    void Invoke(cv::Array<System::Object*>* args) override
    {
        if (args == nullptr)
            cv::ThrowNullReference();
        if (args->Length() != 1)
            detail::ThrowArgumentCount(1, args->Length());
        detail::CheckArgumentType<T0>((*args)[0]);
        Action* callback = std::atomic_ref<Action*>(m_Callback).load();
        if (!MayInvoke(callback))
            return;
        callback->Invoke(detail::ConvertArgument<T0>((*args)[0]));
    }
    bool Matches(System::Object* target, const cv::Method* method) override
    {
        return DelegateMatches(std::atomic_ref<Action*>(m_Callback).load(), target, method);
    }

    static cv::Class* Record() noexcept
    {
        static constinit cv::Class record;
        return &record;
    }
    static cv::Class* StaticClass() noexcept
    {
        static cv::Class* const registered = cv::RegisterOneArgumentInstance<T0>(&Describe, ListenerCallDefinition());
        return registered;
    }
    const cv::Class* GetClass() const noexcept override { return StaticClass(); }
    [[noreturn]] void CvThrowSelf() override { throw this; }

private:
    static void Describe(cv::ClassBuilder& cvb)
    {
        cvb.BeginRecord(Record(), "ListenerCall`1", "VexraEngine.Events", ListenerCallBase::StaticClass(),
                        static_cast<int32_t>(sizeof(ListenerCall1)));
        cvb.End();
        // The callback is no listed field: the collector scans the call's objects.
        Record()->flags &= ~cv::kClassPointerFree;
    }
};

// A one-argument call that replays the argument stored with its persistent listener, whatever the
// event was invoked with.
template <class T>
class StoredArgumentCall final : public ListenerCall1<T>
{
public:
    cv::Array<System::Object*>* m_ArgumentCache = nullptr;

    StoredArgumentCall(System::Object* target, const cv::Method* method, T argument)
        : ListenerCall1<T>(target, method)
    {
        m_ArgumentCache = cv::Array<System::Object*>::New(1);
        (*m_ArgumentCache)[0] = detail::BoxArgument<T>(argument);
    }
    void Invoke(cv::Array<System::Object*>*) override { ListenerCall1<T>::Invoke(m_ArgumentCache); }

    static cv::Class* Record() noexcept
    {
        static constinit cv::Class record;
        return &record;
    }
    static cv::Class* StaticClass() noexcept
    {
        static cv::Class* const registered =
            cv::RegisterOneArgumentInstance<T>(&Describe, StoredArgumentCallDefinition());
        return registered;
    }
    const cv::Class* GetClass() const noexcept override { return StaticClass(); }
    [[noreturn]] void CvThrowSelf() override { throw this; }

private:
    static void Describe(cv::ClassBuilder& cvb)
    {
        cvb.BeginRecord(Record(), "StoredArgumentCall`1", "VexraEngine.Events", ListenerCall1<T>::StaticClass(),
                        static_cast<int32_t>(sizeof(StoredArgumentCall)));
        cvb.End();
        Record()->flags &= ~cv::kClassPointerFree;
    }
};

// The object mode's call for any stored type: the method takes one reference of that type (found
// by the registry walk), and is called through its description with the stored object.
class StoredObjectArgumentCall final : public ListenerCallBase
{
public:
    System::Object* m_Target = nullptr;
    const cv::Method* m_Method = nullptr;
    cv::Array<System::Object*>* m_ArgumentCache = nullptr;

    StoredObjectArgumentCall(System::Object* target, const cv::Method* method, System::Object* argument);
    void Invoke(cv::Array<System::Object*>* args) override;
    bool Matches(System::Object* target, const cv::Method* method) override;

    CV_CLASS(StoredObjectArgumentCall, ListenerCallBase, CV_NONSERIALIZED(m_Target, m_ArgumentCache),
             CV_NATIVE(m_Method));
};

// The calls of one event: the built persistent calls, the run-time calls, and the snapshot an
// invocation walks (rebuilt, persistent calls first, when a list changed).
class ListenerCallList final : public System::Object
{
public:
    cv::List<ListenerCallBase*>* m_Persistent = nullptr;
    cv::List<ListenerCallBase*>* m_Runtime = nullptr;
    cv::List<ListenerCallBase*>* m_Executing = nullptr;
    bool m_Dirty = true;

    static ListenerCallList* Create();
    void AddPersistentCall(ListenerCallBase* call);
    void AddListener(ListenerCallBase* call);
    // Removes every run-time call whose Matches is true; persistent calls stay.
    void RemoveListener(System::Object* target, const cv::Method* method);
    void ClearRuntime();
    void ClearPersistent();
    // Calls every call of the snapshot in order; a call's exception leaves at once.
    void Invoke(cv::Array<System::Object*>* args);

    CV_CLASS(ListenerCallList, System::Object, CV_NONSERIALIZED(m_Persistent, m_Runtime, m_Executing, m_Dirty));
};

// The base of every engine event: the persistent group (stored), the call list and the event's
// type name. Derived events name the method search and the call of their own argument types.
class VexraEventBase : public System::Object
{
public:
    ListenerCallList* m_CallList = nullptr;            // made on first use
    PersistentListenerGroup* m_PersistentGroup = nullptr;  // made on first read when none was stored
    cv::Str m_EventTypeName;
    // The persistent calls are built (cleared by MarkPersistentDirty): an event that is new or
    // was just read from stored data builds them at its next invocation.
    bool m_PersistentBuilt = false;

    // A method of the target taking exactly the event's own argument types, or null.
    virtual const cv::Method* FindEventMethod(cv::Str name, System::Object* target) = 0;
    // A call that forwards the event's own arguments to the method.
    virtual ListenerCallBase* CreateEventCall(System::Object* target, const cv::Method* method) = 0;

    ListenerCallList* CallList();
    PersistentListenerGroup* PersistentGroup();
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();
    void MarkPersistentDirty();
    void RebuildPersistentIfDirty();
    void AddCall(ListenerCallBase* call) { CallList()->AddListener(call); }
    void RemoveListener(System::Object* target, const cv::Method* method) { CallList()->RemoveListener(target, method); }
    void RemoveAllListeners() { CallList()->ClearRuntime(); }
    void Invoke(cv::Array<System::Object*>* args);
    // The method of a stored entry (its argument record resolves the object mode's type).
    const cv::Method* FindMethod(PersistentListener* entry);
    const cv::Method* FindMethod(cv::Str name, System::Object* listener, PersistentListenerMode mode,
                                 const cv::Class* argumentType);
    // The instance method of that name whose parameter types are exactly the given ones, searched
    // from the target's class through its bases (System.Object is never searched). A parameter that
    // disagrees with its requested type on being primitive rejects the method.
    static const cv::Method* FindValidMethod(System::Object* target, cv::Str name, const cv::Class* const* types,
                                             int32_t count);
    // The object's text, " " and the event's full type name.
    cv::Str ToString();

protected:
    // Stores the event's type name (the derived constructor calls it once its class is known).
    void StoreTypeName();

public:
    CV_CLASS(VexraEventBase, System::Object, CV_NONSERIALIZED(m_CallList),
             CV_FIELD(m_PersistentGroup, {cv::kFieldAttrPublic, "m_PersistentListeners"}),
             CV_SERIALIZED(m_EventTypeName), CV_NONSERIALIZED(m_PersistentBuilt),
             cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract | cv::kTypeAttrSerializable),
             CV_METHODS(OnBeforeSerialize, OnAfterDeserialize, ToString), VEXRA_SERIALIZATION_CALLBACKS);
};

// The argument-less event.
class VexraEvent : public VexraEventBase
{
public:
    cv::Array<System::Object*>* m_EmptyArguments = nullptr;

    VexraEvent() = default;
    static VexraEvent* Create();
    void AddListener(VexraAction* callback) { AddCall(CreateCall(callback)); }
    void RemoveListener(VexraAction* callback);
    static ListenerCallBase* CreateCall(VexraAction* callback);
    const cv::Method* FindEventMethod(cv::Str name, System::Object* target) override;
    ListenerCallBase* CreateEventCall(System::Object* target, const cv::Method* method) override;
    void Invoke();

    CV_CLASS(VexraEvent, VexraEventBase, CV_NONSERIALIZED(m_EmptyArguments),
             cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable));
};

void RegisterEngineEventClasses(cv::Image* image);
}  // namespace VexraEngine::Events
