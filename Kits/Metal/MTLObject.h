#pragma once
// The object model of the Metal stand-in: reference-counted objects with retain, release and
// autorelease, autorelease pools, error objects, the descriptor classes looked up by name, the
// operating system's version and dispatch semaphores.
//
//     mtl::MTLAutoreleasePool pool;                       // pops (releases) at scope end
//     mtl::MTLBuffer* buffer = device->newBufferWithLength(64, 0);   // +1: the caller releases
//     buffer->autorelease();                              // or released with the pool
//
// Objects made by a "new..." call belong to the caller (one reference); everything else a call
// returns is borrowed. Reference counts are atomic; autorelease pools are per thread.
#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace mtl
{
class MTLObject
{
public:
    MTLObject();
    // A copy is a new object (one reference) with the same label.
    MTLObject(const MTLObject& other) : MTLObject() { m_Label = other.m_Label; }
    MTLObject& operator=(const MTLObject& other)
    {
        m_Label = other.m_Label;
        return *this;
    }

    MTLObject* retain();
    void release();
    // Released by the innermost autorelease pool of the calling thread (leaked without one).
    MTLObject* autorelease();
    int32_t retainCount() const { return m_References.load(std::memory_order_relaxed); }

    const std::string& label() const { return m_Label; }
    void setLabel(const std::string& label) { m_Label = label; }

    // Objects alive in the process (every kind), for leak checks in tests.
    static int64_t LiveObjectCount();

protected:
    virtual ~MTLObject();

private:
    std::atomic<int32_t> m_References{1};
    std::string m_Label;
    static std::atomic<int64_t> s_Live;
};

// Releases a reference and clears the pointer (nothing for null).
template <class T>
inline void MTLRelease(T*& object)
{
    if (object != nullptr)
        object->release();
    object = nullptr;
}
// Keeps a new reference in slot, dropping the previous one.
template <class T>
inline void MTLAssign(T*& slot, T* object)
{
    if (object != nullptr)
        object->retain();
    if (slot != nullptr)
        slot->release();
    slot = object;
}

class MTLAutoreleasePool
{
public:
    MTLAutoreleasePool();
    ~MTLAutoreleasePool();
    MTLAutoreleasePool(const MTLAutoreleasePool&) = delete;
    MTLAutoreleasePool& operator=(const MTLAutoreleasePool&) = delete;
    static void Add(MTLObject* object);
    // Objects waiting in the calling thread's pools.
    static size_t PendingCount();

private:
    size_t m_Start;
};

class NSError final : public MTLObject
{
public:
    NSError(std::string description, std::string failureReason);
    // Empty texts stand for the platform's "no text" answers.
    const std::string& localizedDescription() const { return m_Description; }
    const std::string& localizedFailureReason() const { return m_Reason; }

private:
    std::string m_Description;
    std::string m_Reason;
};

// The descriptor classes by name, as the framework's bundle hands them out ("MTLRenderPassDescriptor",
// ...): null for a name the kit does not know. hasProperty answers the runtime's property probe
// ("usage" of "MTLTextureDescriptor", unless switched off for tests).
struct MTLClassObject
{
    const char* name;
    bool hasProperty(const char* property) const;
};
const MTLClassObject* MTLBundleClassNamed(const char* name);
// The framework's bundle, as native plug-ins are handed it to look the classes up themselves.
struct MTLBundle
{
    const MTLClassObject* classNamed(const char* name) const { return MTLBundleClassNamed(name); }
};
const MTLBundle* MTLFrameworkBundle();
void MTLSetTextureDescriptorHasUsage(bool has);

// The operating system's version ("UIDevice currentDevice systemVersion"), "9.0" unless set.
const std::string& UIDeviceSystemVersion();
void UIDeviceSetSystemVersion(const std::string& version);
// compare:options: with the numeric search: -1 ascending (a below b), 0 same, 1 descending.
int32_t NSNumericCompare(const std::string& a, const std::string& b);

// A dispatch semaphore over a POSIX semaphore.
class DispatchSemaphore
{
public:
    explicit DispatchSemaphore(uint32_t value);
    ~DispatchSemaphore();
    DispatchSemaphore(const DispatchSemaphore&) = delete;
    DispatchSemaphore& operator=(const DispatchSemaphore&) = delete;
    void signal();
    void wait();

private:
    sem_t m_Semaphore;
};
}  // namespace mtl
