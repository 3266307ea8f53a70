#pragma once
// Coroutines: a method returning cv::Coroutine is a C++20 coroutine behind the managed enumerator
// interface. The body starts at the first MoveNext; co_yield sets Current; an exception leaves
// through MoveNext. The frame lives in the collector's heap (its locals keep their objects alive
// while the enumerator is reachable); an abandoned frame is destroyed by the enumerator's
// finalizer on the main thread.
//
//     cv::Coroutine Blink(float seconds)
//     {
//         co_yield cv::New<WaitForSeconds>(seconds);
//         ...
//     }
#include <coroutine>
#include <exception>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"

namespace cv
{
class CoroutineEnumerator;

// A coroutine's frame and its enumerator share one block of the collector's heap, the enumerator
// first (the block's object) and the frame after it, so that a resume reads one place and not
// two: the frame lives exactly as long as the enumerator, whose finalizer destroys it.
void* AllocateCoroutineFrame(size_t frameSize);

class Coroutine
{
public:
    struct promise_type
    {
        System::Object* current = nullptr;
        std::exception_ptr exception;
        CoroutineEnumerator* enumerator = nullptr;

        // The frame is the tail of its enumerator's block (see AllocateCoroutineFrame).
        static void* operator new(size_t size) { return AllocateCoroutineFrame(size); }
        static void operator delete(void*) noexcept {}  // the collector reclaims the frame

        Coroutine get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        std::suspend_always yield_value(System::Object* value) noexcept
        {
            current = value;
            return {};
        }
        std::suspend_always yield_value(std::nullptr_t) noexcept { return yield_value(static_cast<System::Object*>(nullptr)); }
        template <class T>
        std::suspend_always yield_value(Ref<T> value) noexcept
        {
            return yield_value(ObjectOf(value.Get()));
        }
        std::suspend_always yield_value(Str value) noexcept { return yield_value(static_cast<System::Object*>(value.Get())); }
        template <class T>
            requires(std::is_arithmetic_v<T>)
        std::suspend_always yield_value(T value)
        {
            return yield_value(BoxValue<T>(value));
        }
    };

    explicit Coroutine(CoroutineEnumerator* enumerator) noexcept : m_Enumerator(enumerator) {}
    CoroutineEnumerator* Enumerator() const noexcept { return m_Enumerator; }
    System::Collections::IEnumerator* AsEnumerator() const noexcept;

    // Methods returning a coroutine return the enumerator interface.
    static Class* StaticClass() noexcept { return corlib::IEnumerator(); }

private:
    CoroutineEnumerator* m_Enumerator;
};

// The managed object behind a coroutine.
class CoroutineEnumerator final : public System::Object, public System::Collections::IEnumerator
{
public:
    System::Object* m_Current = nullptr;
    void* m_Frame = nullptr;

    bool MoveNext() override;
    // MoveNext without the virtual call, for a caller that knows it holds this class (the step
    // of a coroutine resumed every frame): the resume and the yield are read in line, the end
    // and an exception leave through Finish.
    bool Resume();
    System::Object* get_Current() override { return m_Current; }
    void Reset() override;
    System::Object* CvObject() noexcept override { return this; }
    bool IsFinished() const noexcept { return m_Frame == nullptr; }
    void Finalize();

    static Class* StaticClass() noexcept;
    const Class* GetClass() const noexcept override { return StaticClass(); }
    [[noreturn]] void CvThrowSelf() override { throw this; }
    static void CvDescribe(ClassBuilder& builder);

private:
    // After a resume that ended the body or left it by an exception: the frame is destroyed, and
    // the exception thrown on (else false).
    bool Finish();
};

inline bool CoroutineEnumerator::Resume()
{
    if (m_Frame == nullptr)
        return false;
    const auto handle = std::coroutine_handle<Coroutine::promise_type>::from_address(m_Frame);
    Coroutine::promise_type& promise = handle.promise();
    promise.current = nullptr;
    handle.resume();
    if (promise.exception || handle.done()) [[unlikely]]
        return Finish();
    m_Current = promise.current;
    return true;
}

inline System::Collections::IEnumerator* Coroutine::AsEnumerator() const noexcept
{
    return m_Enumerator;
}
}  // namespace cv
