#pragma once
// One object per type, reached from anywhere through a static accessor.
//
//     class UnitRosterManager final : public Game::Singleton<UnitRosterManager>
//     {
//     public:
//         int32_t Count() const;
//         CV_CLASS(UnitRosterManager, Game::Singleton<UnitRosterManager>);
//     };
//     int32_t n = UnitRosterManager::get_Instance()->Count();
//
// Singleton<T>::get_Instance answers a made instance from one acquiring load of its slot; until
// then it takes the one lock of its closed type, creates T with its parameterless C++ constructor
// inside the lock the first time and returns the same object afterwards; GetExisting answers the object only once it is made
// (null before, creating nothing). A constructor that throws stores nothing: the exception
// reaches the caller and the next access tries again. A constructor that asks for its own type
// would construct again without bound; it raises InvalidOperationException instead. Asking for
// other singleton types from a constructor is allowed (creation order is then the lock order).
//
// LazySingleton<T> takes no lock and is for the main thread only.
//
// The instance sits in memory the collector scans and lives until the process ends;
// ResetSingletonsForTests forgets every instance so that tests stay apart.
#include "Game/Common/GameNamespace.h"
#include <atomic>
#include <mutex>
#include <thread>

#include "Kits/Corvic/Class.h"

namespace Game
{
namespace detail
{
// One closed type's state: the lock, the instance slot (scanned, never collected) and the
// thread that is constructing the instance.
struct SingletonState
{
    std::mutex lock;
    System::Object** slot = nullptr;
    std::atomic<std::thread::id> constructing{};
};
// Makes the state's slot and enters the state in the test reset list (once per closed type).
void InitSingletonState(SingletonState& state);
// A scanned instance slot of its own, entered in the test reset list (the unlocked singletons').
System::Object** NewSingletonSlot();
// Raises InvalidOperationException naming the type whose constructor asked for itself.
[[noreturn]] void ThrowSelfRequest(const cv::Class* klass);
}  // namespace detail

// Forgets the instance of every singleton type (tests only: the game itself never clears one).
void ResetSingletonsForTests();

template <class T>
class Singleton : public System::Object
{
public:
    static T* get_Instance()
    {
        detail::SingletonState& state = State();
        // A stored instance is complete (stored with release after its construction): no lock.
        if (System::Object* made = __atomic_load_n(state.slot, __ATOMIC_ACQUIRE); made != nullptr)
            return static_cast<T*>(made);
        if (state.constructing.load(std::memory_order_relaxed) == std::this_thread::get_id())
            detail::ThrowSelfRequest(T::StaticClass());
        std::lock_guard<std::mutex> guard(state.lock);
        System::Object* value = __atomic_load_n(state.slot, __ATOMIC_ACQUIRE);
        if (value == nullptr)
        {
            state.constructing.store(std::this_thread::get_id(), std::memory_order_relaxed);
            try
            {
                value = cv::New<T>();
            }
            catch (...)
            {
                state.constructing.store(std::thread::id(), std::memory_order_relaxed);
                throw;
            }
            state.constructing.store(std::thread::id(), std::memory_order_relaxed);
            __atomic_store_n(state.slot, value, __ATOMIC_RELEASE);
        }
        return static_cast<T*>(value);
    }

    // The instance when one has been made, else null (nothing is created).
    static T* GetExisting()
    {
        detail::SingletonState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        return static_cast<T*>(__atomic_load_n(state.slot, __ATOMIC_ACQUIRE));
    }

private:
    static detail::SingletonState& State()
    {
        static detail::SingletonState* const state = [] {
            auto* made = new detail::SingletonState();  // lives for the process
            detail::InitSingletonState(*made);
            return made;
        }();
        return *state;
    }

public:
    CV_CLASS_NAMED(Singleton, "Singleton`1", System::Object);
};

template <class T>
class LazySingleton : public System::Object
{
public:
    static T* get_Instance()
    {
        System::Object** slot = Slot();
        if (*slot == nullptr)
            *slot = cv::New<T>();
        return static_cast<T*>(*slot);
    }
    // Overridable, never called by the base.
    virtual void OnInitialize() {}

private:
    static System::Object** Slot()
    {
        static System::Object** const slot = detail::NewSingletonSlot();
        return slot;
    }

public:
    CV_CLASS_NAMED(LazySingleton, "LazySingleton`1", System::Object);
};
}  // namespace Game
