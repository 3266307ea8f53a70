#pragma once
// Delegates: cv::Delegate<R(Args...)> is a managed object holding a target, a static thunk that
// calls the bound member or function, a method key (for comparison and lookup) and an immutable
// invocation list. Combine appends; Remove takes out the last match; invoking a combined
// delegate calls every entry in order and returns the last result.
//
//     auto* d = cv::Bind<&Counter::Add>(counter);   // cv::Delegate<void(int32_t)>
//     d = cv::Delegate<void(int32_t)>::Combine(d, cv::BindStatic<&Log>());
//     d->Invoke(3);
//     auto* e = cv::Delegate<int32_t(int32_t)>::FromLambda([counter](int32_t n) { return counter->count + n; });
#include <atomic>
#include <cstdint>
#include <type_traits>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"

namespace cv
{
// The untyped part every delegate shares (the core library's "MulticastDelegate" family).
class DelegateBase : public System::MulticastDelegate
{
public:
    System::Object* m_Target = nullptr;
    void* m_Thunk = nullptr;
    const void* m_MethodKey = nullptr;
    Array<DelegateBase*>* m_InvocationList = nullptr;  // null for a single entry
    // The described method of a delegate made from a method description (CreateBoundDelegate,
    // CreateStaticDelegate); its m_Target is then a closure holding the bound object.
    const Method* m_Method = nullptr;

    // The object the method runs on (null for a static method).
    System::Object* BoundTarget() const noexcept;
    // Same target and method (entries of a combined delegate compare as lists). A delegate made
    // from a description equals one bound directly to the same member and object.
    bool EqualsSingle(const DelegateBase* other) const noexcept
    {
        if (other == nullptr || m_MethodKey != other->m_MethodKey || BoundTarget() != other->BoundTarget())
            return false;
        return m_Method != nullptr || other->m_Method != nullptr || m_Thunk == other->m_Thunk;
    }
    int32_t EntryCount() const noexcept { return m_InvocationList != nullptr ? m_InvocationList->Length() : 1; }
    DelegateBase* Entry(int32_t index) noexcept
    {
        return m_InvocationList != nullptr ? (*m_InvocationList)[index] : this;
    }

    static Class* StaticClass() noexcept;
    const Class* GetClass() const noexcept override { return StaticClass(); }
    [[noreturn]] void CvThrowSelf() override { throw this; }
    static void CvDescribe(ClassBuilder& builder);

protected:
    // The entries of a and b in order (a's first); null when both are null.
    static DelegateBase* CombineLists(DelegateBase* a, DelegateBase* b, DelegateBase* (*make)());
    // a without the last run of b's entries; null when nothing is left.
    static DelegateBase* RemoveList(DelegateBase* a, DelegateBase* b, DelegateBase* (*make)());
};

// The managed object that carries a lambda's captures (scanned, so captured managed references
// keep their objects alive). One class, "System.Runtime.CompilerServices.Closure", for all.
class ClosureBase : public System::Object
{
public:
    static Class* StaticClass() noexcept;
    const Class* GetClass() const noexcept override { return StaticClass(); }
    [[noreturn]] void CvThrowSelf() override { throw this; }
    static void CvDescribe(ClassBuilder& builder);
};

template <class F>
class Closure final : public ClosureBase
{
public:
    explicit Closure(const F& f) : function(f) {}
    F function;
};

template <class Signature>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> final : public DelegateBase
{
public:
    using Thunk = R (*)(System::Object* target, A... args);

    R Invoke(A... args)
    {
        if (m_InvocationList == nullptr)
            return reinterpret_cast<Thunk>(m_Thunk)(m_Target, args...);
        Array<DelegateBase*>& list = *m_InvocationList;
        const int32_t count = list.Length();
        for (int32_t i = 0; i + 1 < count; ++i)
            reinterpret_cast<Thunk>(list[i]->m_Thunk)(list[i]->m_Target, args...);
        return reinterpret_cast<Thunk>(list[count - 1]->m_Thunk)(list[count - 1]->m_Target, args...);
    }
    R operator()(A... args) { return Invoke(args...); }

    static Delegate* Make(System::Object* target, Thunk thunk, const void* key)
    {
        Delegate* d = New<Delegate>();
        d->m_Target = target;
        d->m_Thunk = reinterpret_cast<void*>(thunk);
        d->m_MethodKey = key;
        return d;
    }
    // A lambda with trivially copyable captures, kept in a managed closure object.
    template <class F>
    static Delegate* FromLambda(const F& function)
    {
        static_assert(std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>,
                      "lambda captures are trivially copyable (values and managed pointers)");
        static constexpr char kKey = 0;
        Closure<F>* closure = New<Closure<F>>(function);
        return Make(closure, [](System::Object* target, A... args) -> R {
            return static_cast<Closure<F>*>(target)->function(args...);
        }, &kKey);
    }
    static Delegate* Combine(Delegate* a, Delegate* b) { return static_cast<Delegate*>(CombineLists(a, b, &MakeEmpty)); }
    static Delegate* Remove(Delegate* a, Delegate* b) { return static_cast<Delegate*>(RemoveList(a, b, &MakeEmpty)); }

private:
    static DelegateBase* MakeEmpty() { return New<Delegate>(); }
};

// An event: a delegate field that handlers are added to and removed from with compare-and-swap,
// so adding and removing from several threads loses no handler.
template <class Signature>
class Event
{
public:
    using DelegateType = Delegate<Signature>;
    void Add(DelegateType* handler)
    {
        DelegateType* current = m_Delegate.load();
        while (!m_Delegate.compare_exchange_weak(current, DelegateType::Combine(current, handler)))
        {
        }
    }
    void Remove(DelegateType* handler)
    {
        DelegateType* current = m_Delegate.load();
        while (!m_Delegate.compare_exchange_weak(current, DelegateType::Remove(current, handler)))
        {
        }
    }
    DelegateType* Get() const { return m_Delegate.load(); }

private:
    std::atomic<DelegateType*> m_Delegate{nullptr};
};

namespace detail
{
template <auto M, class F>
struct BoundThunk;
template <auto M, class C, class R, class... A>
struct BoundThunk<M, R (C::*)(A...)>
{
    using DelegateType = Delegate<R(A...)>;
    static R Call(System::Object* target, A... args) { return (static_cast<C*>(target)->*M)(args...); }
};
template <auto M, class C, class R, class... A>
struct BoundThunk<M, R (C::*)(A...) const>
{
    using DelegateType = Delegate<R(A...)>;
    static R Call(System::Object* target, A... args) { return (static_cast<const C*>(target)->*M)(args...); }
};
template <auto M, class R, class... A>
struct BoundThunk<M, R (*)(A...)>
{
    using DelegateType = Delegate<R(A...)>;
    static R Call(System::Object*, A... args) { return M(args...); }
};
}  // namespace detail

// A delegate of a member function bound to an object (NullReferenceException for null).
template <auto M, class C>
auto* Bind(C* object)
{
    using B = detail::BoundThunk<M, decltype(M)>;
    if (object == nullptr)
        ThrowNullReference();
    return B::DelegateType::Make(object, &B::Call, &detail::MethodKey<M>::kKey);
}
// A delegate of a static function.
template <auto M>
auto* BindStatic()
{
    using B = detail::BoundThunk<M, decltype(M)>;
    return B::DelegateType::Make(nullptr, &B::Call, &detail::MethodKey<M>::kKey);
}

// --- Delegates of method descriptions -------------------------------------------------------------
//
//     const cv::Method* add = cv::FindMethod(Counter::StaticClass(), "Add", 1);
//     auto* d = cv::CreateBoundDelegate<cv::Delegate<void(int32_t)>>(add, counter);
//     cv::DelegateMethod(d) == add;   // and d equals cv::Bind<&Counter::Add>(counter)
//
// The delegate calls the method through its invoker (arguments as the invoker takes them, a
// value result unboxed); what the method raises is thrown on. A method that does not fit the
// delegate type (static where an instance is wanted or the other way round, another parameter
// count, a parameter the delegate's argument cannot be passed to, a result of another type) or a
// target that is not of the method's class raises ArgumentException.

namespace detail
{
struct DescribedCall
{
    System::Object* target;
    const Method* method;
};
System::Object* InvokeDescribed(System::Object* closure, void** args);
// ArgumentException unless the method fits (see above); parameters and result of the delegate type.
void CheckBinding(const Method* method, System::Object* target, bool wantStatic, Class* const* parameters,
                  size_t count, Class* result);
DelegateBase* AttachDescription(DelegateBase* made, const Method* method);

template <class T>
void* ArgumentSlot(T& value)
{
    if constexpr (kIsReferenceType<T>)
        return Result(value);
    else
        return &value;
}
template <class R>
R DescribedResult(System::Object* result)
{
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_same_v<R, Str>)
        return Str(static_cast<System::String*>(result));
    else if constexpr (kIsReferenceType<R>)
        return static_cast<R>(result);
    else
        return UnboxAs<R>(result);
}

template <class D>
struct Described;
template <class R, class... A>
struct Described<Delegate<R(A...)>>
{
    static R Call(System::Object* closure, A... args)
    {
        void* slots[sizeof...(A) + 1] = {ArgumentSlot(args)..., nullptr};
        return DescribedResult<R>(InvokeDescribed(closure, slots));
    }
    static Delegate<R(A...)>* Make(const Method* method, System::Object* target, bool wantStatic)
    {
        Class* parameters[sizeof...(A) + 1] = {TypeOf<A>()..., nullptr};
        Class* result;
        if constexpr (std::is_void_v<R>)
            result = corlib::Void();
        else
            result = TypeOf<R>();
        CheckBinding(method, target, wantStatic, parameters, sizeof...(A), result);
        auto* closure = New<Closure<DescribedCall>>(DescribedCall{target, method});
        return static_cast<Delegate<R(A...)>*>(
            AttachDescription(Delegate<R(A...)>::Make(closure, &Call, method->key), method));
    }
};
}  // namespace detail

// A delegate of type D that calls the described instance method on target.
template <class D>
D* CreateBoundDelegate(const Method* method, System::Object* target)
{
    return detail::Described<D>::Make(method, target, false);
}
// A delegate of type D for the described static method.
template <class D>
D* CreateStaticDelegate(const Method* method)
{
    return detail::Described<D>::Make(method, nullptr, true);
}
// The description of the method a delegate calls (of its last entry); null for a static function
// bound directly (its class is not known). NullReferenceException for a null delegate.
const Method* DelegateMethod(const DelegateBase* d);

// The domain's unhandled-exception event (the core library's AppDomain.UnhandledException): each
// handler gets (null sender, the exception). The runtime itself never raises it; the host raises
// it for an exception that escaped a managed call the host made where nothing of its own reports
// it. Adding and removing are safe from any thread.
using UnhandledExceptionHandler = Delegate<void(System::Object* sender, System::Object* exception)>;
void AddUnhandledExceptionHandler(UnhandledExceptionHandler* handler);
void RemoveUnhandledExceptionHandler(UnhandledExceptionHandler* handler);
// Invokes the handlers in the order added, on the calling thread (which must be attached). False
// when none is subscribed or a handler raised (its exception is dropped): the caller then reports
// the exception itself.
bool RaiseUnhandledException(System::Exception* exception);
}  // namespace cv
