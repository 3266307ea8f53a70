#pragma once
// Recursive mutex: the same thread may lock it repeatedly and must unlock it as often.
#include <pthread.h>

class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    bool TryLock();
    // Returns once no other thread holds the mutex at that moment.
    void WaitUntilUnlocked();

    // Scoped lock.
    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(&mutex) { m_Mutex->Lock(); }
        ~AutoLock() { AutoUnlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;
        void AutoUnlock()
        {
            if (m_Mutex != nullptr)
            {
                m_Mutex->Unlock();
                m_Mutex = nullptr;
            }
        }

    private:
        Mutex* m_Mutex;
    };

private:
    pthread_mutex_t m_Mutex;
};
