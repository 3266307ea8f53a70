#pragma once
// Typed engine events: VexraEvent1<T0> to VexraEvent4<T0, T1, T2, T3> (managed "VexraEvent`1" to
// "VexraEvent`4" of VexraEngine.Events) over the engine's event base, and the typed listener calls
// with two to four arguments (the one-argument call is the engine's ListenerCall1).
//
//     class ValueChanged final : public VexraEngine::Events::VexraEvent1<float> { CV_CLASS(...); };
//     changed->AddListener(cv::Bind<&Label::Show>(label));
//     changed->Invoke(0.5f);   // persistent listeners first, then Show(0.5)
//
// Every invoke hands the listeners one object array. An event owns one, made at its first invoke
// and reused; an invoke entered again from inside a listener of the same event gets an array of
// its own, so the outer invoke's later listeners still receive the outer arguments.
#include <cstdint>
#include <utility>

#include "ScriptingAPI/EngineEvents.h"
#include "UI/Core/GenericClasses.h"

namespace VexraEngine::Events
{
// The generic definitions (registered with the framework's assembly).
cv::Class* VexraEvent1Definition();
cv::Class* VexraEvent2Definition();
cv::Class* VexraEvent3Definition();
cv::Class* VexraEvent4Definition();
cv::Class* ListenerCall2Definition();
cv::Class* ListenerCall3Definition();
cv::Class* ListenerCall4Definition();

namespace detail
{
// The N-argument call: the count first, then each argument's type, then whether the target may
// be called, then the conversions, then one call.
template <class Action, class... T, size_t... I>
void InvokeTyped(Action* callback, cv::Array<System::Object*>* args, std::index_sequence<I...>)
{
    if (args == nullptr)
        cv::ThrowNullReference();
    if (args->Length() != static_cast<int32_t>(sizeof...(T)))
        ThrowArgumentCount(static_cast<int32_t>(sizeof...(T)), args->Length());
    (CheckArgumentType<T>((*args)[static_cast<int32_t>(I)]), ...);
    if (!ListenerCallBase::MayInvoke(callback))
        return;
    callback->Invoke(ConvertArgument<T>((*args)[static_cast<int32_t>(I)])...);
}

// Guards the event's own argument array: the outermost invoke uses it, a nested one gets a new one.
struct InvokeDepth
{
    int32_t& depth;
    explicit InvokeDepth(int32_t& value) : depth(value) { ++depth; }
    ~InvokeDepth() { --depth; }
    InvokeDepth(const InvokeDepth&) = delete;
    InvokeDepth& operator=(const InvokeDepth&) = delete;
};
}  // namespace detail

#define VEXRA_DETAIL_LISTENER_CALL(Name, DefinitionName, ...)                                              \
    using Action = cv::Delegate<void(__VA_ARGS__)>;                                                         \
    Action* m_Callback = nullptr;                                                                           \
    Name() = default;                                                                                       \
    Name(System::Object* target, const cv::Method* method) : ListenerCallBase(target, method)               \
    {                                                                                                       \
        m_Callback = cv::CreateBoundDelegate<Action>(method, target);                                       \
    }                                                                                                       \
    explicit Name(Action* callback) : m_Callback(callback) {}                                               \
    bool Matches(System::Object* target, const cv::Method* method) override                                 \
    {                                                                                                       \
        return DelegateMatches(m_Callback, target, method);                                                 \
    }

template <class T0, class T1>
class ListenerCall2 final : public ListenerCallBase
{
public:
    VEXRA_DETAIL_LISTENER_CALL(ListenerCall2, ListenerCall2Definition, T0, T1)
    void Invoke(cv::Array<System::Object*>* args) override
    {
        detail::InvokeTyped<Action, T0, T1>(m_Callback, args, std::make_index_sequence<2>());
    }
    VEXRA_UI_GENERIC_CLASS(ListenerCall2, "ListenerCall`2", "VexraEngine.Events", ListenerCallBase,
                           ListenerCall2Definition, T0, T1)
};

template <class T0, class T1, class T2>
class ListenerCall3 final : public ListenerCallBase
{
public:
    VEXRA_DETAIL_LISTENER_CALL(ListenerCall3, ListenerCall3Definition, T0, T1, T2)
    void Invoke(cv::Array<System::Object*>* args) override
    {
        detail::InvokeTyped<Action, T0, T1, T2>(m_Callback, args, std::make_index_sequence<3>());
    }
    VEXRA_UI_GENERIC_CLASS(ListenerCall3, "ListenerCall`3", "VexraEngine.Events", ListenerCallBase,
                           ListenerCall3Definition, T0, T1, T2)
};

template <class T0, class T1, class T2, class T3>
class ListenerCall4 final : public ListenerCallBase
{
public:
    VEXRA_DETAIL_LISTENER_CALL(ListenerCall4, ListenerCall4Definition, T0, T1, T2, T3)
    void Invoke(cv::Array<System::Object*>* args) override
    {
        detail::InvokeTyped<Action, T0, T1, T2, T3>(m_Callback, args, std::make_index_sequence<4>());
    }
    VEXRA_UI_GENERIC_CLASS(ListenerCall4, "ListenerCall`4", "VexraEngine.Events", ListenerCallBase,
                           ListenerCall4Definition, T0, T1, T2, T3)
};
#undef VEXRA_DETAIL_LISTENER_CALL

// The typed event of N arguments (N = the number of types): the method search over the event's own
// types, the call over them, and the invoke through the shared argument array.
template <class Call, class... T>
class TypedEventBase : public VexraEventBase
{
public:
    cv::Array<System::Object*>* m_ArgumentCache = nullptr;
    int32_t m_InvokeDepth = 0;

    const cv::Method* FindEventMethod(cv::Str name, System::Object* target) override
    {
        const cv::Class* types[] = {cv::TypeOf<T>()...};
        return FindValidMethod(target, name, types, static_cast<int32_t>(sizeof...(T)));
    }
    ListenerCallBase* CreateEventCall(System::Object* target, const cv::Method* method) override
    {
        return cv::New<Call>(target, method);
    }

protected:
    void InvokeWith(const T&... values)
    {
        cv::Array<System::Object*>* arguments = m_ArgumentCache;
        if (m_InvokeDepth > 0)
            arguments = cv::Array<System::Object*>::New(static_cast<int32_t>(sizeof...(T)));
        else if (arguments == nullptr)
            arguments = m_ArgumentCache = cv::Array<System::Object*>::New(static_cast<int32_t>(sizeof...(T)));
        int32_t slot = 0;
        ((arguments->Elements()[slot++] = detail::BoxArgument<T>(values)), ...);
        detail::InvokeDepth depth(m_InvokeDepth);
        VexraEventBase::Invoke(arguments);
    }
};

template <class T0>
class VexraEvent1 : public TypedEventBase<ListenerCall1<T0>, T0>
{
public:
    using Action = typename ListenerCall1<T0>::Action;
    void AddListener(Action* callback) { this->AddCall(MakeCall(callback)); }
    // Removes every run-time call of the callback's target and method (persistent calls stay).
    void RemoveListener(Action* callback)
    {
        if (callback == nullptr)
            cv::ThrowNullReference();
        VexraEventBase::RemoveListener(callback->BoundTarget(), cv::DelegateMethod(callback));
    }
    static ListenerCallBase* MakeCall(Action* callback) { return cv::New<ListenerCall1<T0>>(callback); }
    void Invoke(T0 a0) { this->InvokeWith(a0); }
    VEXRA_UI_GENERIC_CLASS(VexraEvent1, "VexraEvent`1", "VexraEngine.Events", VexraEventBase, VexraEvent1Definition,
                           T0)
};

template <class T0, class T1>
class VexraEvent2 : public TypedEventBase<ListenerCall2<T0, T1>, T0, T1>
{
public:
    using Action = typename ListenerCall2<T0, T1>::Action;
    void AddListener(Action* callback) { this->AddCall(cv::New<ListenerCall2<T0, T1>>(callback)); }
    void Invoke(T0 a0, T1 a1) { this->InvokeWith(a0, a1); }
    VEXRA_UI_GENERIC_CLASS(VexraEvent2, "VexraEvent`2", "VexraEngine.Events", VexraEventBase, VexraEvent2Definition,
                           T0, T1)
};

template <class T0, class T1, class T2>
class VexraEvent3 : public TypedEventBase<ListenerCall3<T0, T1, T2>, T0, T1, T2>
{
public:
    using Action = typename ListenerCall3<T0, T1, T2>::Action;
    void AddListener(Action* callback) { this->AddCall(cv::New<ListenerCall3<T0, T1, T2>>(callback)); }
    void Invoke(T0 a0, T1 a1, T2 a2) { this->InvokeWith(a0, a1, a2); }
    VEXRA_UI_GENERIC_CLASS(VexraEvent3, "VexraEvent`3", "VexraEngine.Events", VexraEventBase, VexraEvent3Definition,
                           T0, T1, T2)
};

template <class T0, class T1, class T2, class T3>
class VexraEvent4 : public TypedEventBase<ListenerCall4<T0, T1, T2, T3>, T0, T1, T2, T3>
{
public:
    using Action = typename ListenerCall4<T0, T1, T2, T3>::Action;
    void AddListener(Action* callback) { this->AddCall(cv::New<ListenerCall4<T0, T1, T2, T3>>(callback)); }
    void Invoke(T0 a0, T1 a1, T2 a2, T3 a3) { this->InvokeWith(a0, a1, a2, a3); }
    VEXRA_UI_GENERIC_CLASS(VexraEvent4, "VexraEvent`4", "VexraEngine.Events", VexraEventBase, VexraEvent4Definition,
                           T0, T1, T2, T3)
};

void RegisterTypedEventDefinitions(cv::Image* image);
}  // namespace VexraEngine::Events
