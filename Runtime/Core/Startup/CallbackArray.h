#pragma once
// Fixed-capacity, allocation-free lists of (function, user data) pairs kept in registration
// order. Areas announce events by invoking an array; other areas subscribe by registering.
//
//   CallbackArray<void()> onSceneLoaded;          // callbacks: void f() or void f(const void* userData)
//   CallbackArray<void(bool)> onPause;            // void f(bool) or void f(const void* userData, bool)
//
// The array owns nothing. It takes no lock: registration, removal and invocation happen on one
// thread at a time (the main thread for the engine's own arrays). An array with static storage is
// zero-initialised and needs no constructor to run.
#include <cstddef>
#include <cstdint>

enum { kMaxCallback = 64 };

// Reports "Callback registration failed. Increase kMaxCallback." through the engine log.
void ReportCallbackRegistrationFailed();

template <class Signature>
class CallbackArray;

template <class... Args>
class CallbackArray<void(Args...)>
{
public:
    using FunctionType = void (*)(Args...);
    using FunctionTypeWithUserData = void (*)(const void* userData, Args...);

    constexpr CallbackArray() = default;

    // Exactly one of the two functions is given. The entry goes to the end; a full array reports
    // an error and stays unchanged.
    void Register(FunctionType function, FunctionTypeWithUserData functionWithUserData = nullptr,
                  const void* userData = nullptr)
    {
        if (function == nullptr && functionWithUserData == nullptr)
            return;
        if (m_Count >= kMaxCallback)
        {
            ReportCallbackRegistrationFailed();
            return;
        }
        Entry& entry = m_Entries[m_Count];
        if (function != nullptr)
        {
            entry.function = reinterpret_cast<GenericFunction>(function);
            entry.hasUserData = 0;
        }
        else
        {
            entry.function = reinterpret_cast<GenericFunction>(functionWithUserData);
            entry.hasUserData = 1;
        }
        entry.userData = userData;
        ++m_Count;
    }
    void Register(FunctionTypeWithUserData functionWithUserData, const void* userData)
    {
        Register(nullptr, functionWithUserData, userData);
    }

    // Removes the first entry whose function and user data both equal the given ones, whichever
    // form the entry has; the entries behind it move down one place. No match: nothing happens.
    void Unregister(FunctionType function, const void* userData = nullptr)
    {
        UnregisterGeneric(reinterpret_cast<GenericFunction>(function), userData);
    }
    void Unregister(FunctionTypeWithUserData function, const void* userData)
    {
        UnregisterGeneric(reinterpret_cast<GenericFunction>(function), userData);
    }

    // Calls the entries in index order. The count is read again before each call, so an entry
    // registered by a callback is called in the same pass, and an entry that moves down into the
    // place of one removed by a callback is skipped in this pass.
    void Invoke(Args... args)
    {
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            const Entry& entry = m_Entries[i];
            if (entry.hasUserData)
                reinterpret_cast<FunctionTypeWithUserData>(entry.function)(entry.userData, args...);
            else
                reinterpret_cast<FunctionType>(entry.function)(args...);
        }
    }

    uint32_t GetNumRegistered() const { return m_Count; }
    bool IsRegistered(FunctionType function, const void* userData = nullptr) const
    {
        return Find(reinterpret_cast<GenericFunction>(function), userData) >= 0;
    }
    bool IsRegistered(FunctionTypeWithUserData function, const void* userData) const
    {
        return Find(reinterpret_cast<GenericFunction>(function), userData) >= 0;
    }

private:
    using GenericFunction = void (*)();
    struct Entry
    {
        GenericFunction function = nullptr;
        const void* userData = nullptr;
        uint8_t hasUserData = 0;
    };

    int Find(GenericFunction function, const void* userData) const
    {
        for (uint32_t i = 0; i < m_Count; ++i)
            if (m_Entries[i].function == function && m_Entries[i].userData == userData)
                return int(i);
        return -1;
    }

    void UnregisterGeneric(GenericFunction function, const void* userData)
    {
        const int found = Find(function, userData);
        if (found < 0)
            return;
        for (uint32_t i = uint32_t(found); i + 1 < m_Count; ++i)
            m_Entries[i] = m_Entries[i + 1];
        --m_Count;
        m_Entries[m_Count] = Entry();
    }

    Entry m_Entries[kMaxCallback] = {};
    uint32_t m_Count = 0;
};
