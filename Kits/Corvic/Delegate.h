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

    // Same target and method (entries of a combined delegate compare as lists).
    bool EqualsSingle(const DelegateBase* other) const noexcept
    {
        return other != nullptr && m_Target == other->m_Target && m_MethodKey == other->m_MethodKey &&
               m_Thunk == other->m_Thunk;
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
}  // namespace cv
