/*
 * Implements the object model the kit's classes rest on: atomic reference counts, per-thread
 * autorelease pools, lookup of classes by name, a settable system version and a counting
 * semaphore. An autoreleased object goes on a list belonging to the calling thread, and the pool
 * being destroyed releases what was added since it was opened. Pools therefore have to close on
 * the thread that opened them, innermost first. The class table, the usage switch and the version
 * string are shared by the whole process.
 */
#include "Kits/Metal/MTLObject.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace mtl
{
std::atomic<int64_t> MTLObject::s_Live{0};

MTLObject::MTLObject() { s_Live.fetch_add(1, std::memory_order_relaxed); }

MTLObject::~MTLObject() { s_Live.fetch_sub(1, std::memory_order_relaxed); }

MTLObject* MTLObject::retain()
{
    // Relaxed order is enough here, since the caller already holds a reference and nothing is read
    // on the strength of the new count.
    m_References.fetch_add(1, std::memory_order_relaxed);
    return this;
}

void MTLObject::release()
{
    // The thread that takes the count from 1 to 0 deletes. Acquire-release order makes the other
    // threads' earlier writes to the object visible before its destructor runs.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

MTLObject* MTLObject::autorelease()
{
    MTLAutoreleasePool::Add(this);
    return this;
}

int64_t MTLObject::LiveObjectCount() { return s_Live.load(std::memory_order_relaxed); }

namespace
{
thread_local std::vector<MTLObject*> t_Autoreleased;
thread_local int32_t t_PoolDepth = 0;
}  // namespace

// Nested pools share one list: each remembers the list's length at its opening and owns only the
// entries above it.
MTLAutoreleasePool::MTLAutoreleasePool() : m_Start(t_Autoreleased.size()) { ++t_PoolDepth; }

MTLAutoreleasePool::~MTLAutoreleasePool()
{
    // Releasing may autorelease more objects into this pool: drain until it is empty.
    while (t_Autoreleased.size() > m_Start)
    {
        MTLObject* object = t_Autoreleased.back();
        // Popped before the release, because a destructor run by it may push onto the same vector.
        t_Autoreleased.pop_back();
        object->release();
    }
    // Lowered only after the drain, so that Add still accepts objects autoreleased by the
    // destructors above.
    --t_PoolDepth;
}

void MTLAutoreleasePool::Add(MTLObject* object)
{
    if (t_PoolDepth > 0)
        t_Autoreleased.push_back(object);
}

size_t MTLAutoreleasePool::PendingCount() { return t_Autoreleased.size(); }

NSError::NSError(std::string description, std::string failureReason)
    : m_Description(std::move(description)), m_Reason(std::move(failureReason))
{
}

namespace
{
constexpr const char* kClassNames[] = {
    "MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor",
    "MTLComputePipelineDescriptor", "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor",
    "MTLRenderPassAttachmentDescriptor", "MTLRenderPassColorAttachmentDescriptor",
    "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor", "MTLSamplerDescriptor",
    "MTLVertexDescriptor", "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor", "MTLTextureDescriptor",
    "MTLCompileOptions",
};
// Parallel to kClassNames: an entry's name stays null until MTLBundleClassNamed first hands it
// out.
MTLClassObject s_Classes[sizeof(kClassNames) / sizeof(kClassNames[0])] = {};
std::atomic<bool> s_TextureDescriptorHasUsage{true};
std::string s_SystemVersion = "9.0";
}  // namespace

bool MTLClassObject::hasProperty(const char* property) const
{
    return std::strcmp(name, "MTLTextureDescriptor") == 0 && std::strcmp(property, "usage") == 0 &&
           s_TextureDescriptorHasUsage.load();
}

const MTLClassObject* MTLBundleClassNamed(const char* name)
{
    for (size_t i = 0; i < sizeof(kClassNames) / sizeof(kClassNames[0]); ++i)
    {
        if (std::strcmp(kClassNames[i], name) == 0)
        {
            s_Classes[i].name = kClassNames[i];
            return &s_Classes[i];
        }
    }
    return nullptr;
}

const MTLBundle* MTLFrameworkBundle()
{
    static const MTLBundle bundle;
    return &bundle;
}

void MTLSetTextureDescriptorHasUsage(bool has) { s_TextureDescriptorHasUsage.store(has); }

const std::string& UIDeviceSystemVersion() { return s_SystemVersion; }

void UIDeviceSetSystemVersion(const std::string& version) { s_SystemVersion = version; }

// Returns -1, 0 or 1. "9.0" against "10.0" gives -1, as 9 is less than 10, where a plain string
// comparison would put "10.0" first. Leading zeros do not count: "9.01" equals "9.1".
int32_t NSNumericCompare(const std::string& a, const std::string& b)
{
    // Runs of digits compare by value, every other character by its code.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
    {
        const bool digitA = a[i] >= '0' && a[i] <= '9';
        const bool digitB = b[j] >= '0' && b[j] <= '9';
        if (digitA && digitB)
        {
            uint64_t valueA = 0, valueB = 0;
            while (i < a.size() && a[i] >= '0' && a[i] <= '9')
                valueA = valueA * 10 + static_cast<uint64_t>(a[i++] - '0');
            while (j < b.size() && b[j] >= '0' && b[j] <= '9')
                valueB = valueB * 10 + static_cast<uint64_t>(b[j++] - '0');
            if (valueA != valueB)
                return valueA < valueB ? -1 : 1;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // One string ran out with all before it equal, so the longer is greater: "9.0.1" comes after
    // "9.0".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

DispatchSemaphore::DispatchSemaphore(uint32_t value)
{
    if (sem_init(&m_Semaphore, 0, value) != 0)
        std::abort();
}

DispatchSemaphore::~DispatchSemaphore() { sem_destroy(&m_Semaphore); }

void DispatchSemaphore::signal() { sem_post(&m_Semaphore); }

void DispatchSemaphore::wait()
{
    // A signal handler can interrupt sem_wait before the count was taken, so only EINTR waits
    // again.
    while (sem_wait(&m_Semaphore) != 0 && errno == EINTR)
    {
    }
}
}  // namespace mtl
