#pragma once
// Counting semaphore, created with count 0. Signal raises the count (waking one waiter per
// unit), WaitForSignal lowers it, blocking while it is 0. Waits are not cut short by signals
// delivered to the thread (for example the garbage collector's suspend signal).
#include <cstdint>
#include <semaphore.h>

class Semaphore
{
public:
    // Created and ready (count 0).
    Semaphore() { Create(); }
    ~Semaphore() { Destroy(); }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // (Re)creates the platform object with count 0; a live one is destroyed first.
    void Create();
    // Releases the platform object; waiting or signalling afterwards is refused until Create.
    void Destroy();
    // Destroy, then Create: the count returns to 0.
    void Reset()
    {
        Destroy();
        Create();
    }
    bool IsCreated() const { return m_Created; }

    // Blocks without time-out until the count is positive, then lowers it.
    void WaitForSignal();
    // Lowers the count when it is positive; never blocks. True when it did.
    bool TryWaitForSignal();
    // Waits at most the given number of seconds (monotonic clock). True when signalled.
    bool WaitForSignal(double timeoutSeconds);
    // Raises the count by count (at least 1 when count is positive).
    void Signal(int32_t count = 1);

private:
    sem_t m_Semaphore;
    bool m_Created = false;
};
