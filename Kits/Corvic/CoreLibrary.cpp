// The core library's generic collections, coroutine enumerator, delegates and monitors.
#include <condition_variable>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/GcInternal.h"
#include "Kits/Corvic/Monitor.h"
#include "Kits/Corvic/Runtime.h"

namespace cv
{
// --- Generic collections ----------------------------------------------------------------------------

namespace corlib
{
// The record is constant-initialized, so its address can be taken at any time, even before
// registration; RegisterCoreLibraryExtras fills in its contents. The dictionary and stack
// definitions work the same way.
Class* ListDefinition()
{
    static constinit Class record;
    return &record;
}
Class* DictionaryDefinition()
{
    static constinit Class record;
    return &record;
}
Class* StackDefinition()
{
    static constinit Class record;
    return &record;
}
}  // namespace corlib

void ThrowStackEmpty()
{
    ThrowByName("System", "InvalidOperationException", "Stack empty.");
}

// Builds the class through the describe callback, then marks it as an instance of the generic
// definition. With a null definition the class stays as described and the arguments are ignored.
Class* RegisterGenericInstance(void (*describe)(ClassBuilder& builder), Class* definition, Class* const* arguments,
                               uint32_t count)
{
    // Held to the end of the function, so the description and the generic fields set after it are
    // completed under one hold of the class lock.
    std::lock_guard<std::recursive_mutex> guard(ClassInitLock());
    ClassBuilder builder(corlib::GetImage());
    describe(builder);
    Class* klass = builder.Current();
    if (definition != nullptr)
    {
        // The class keeps its own copy of the argument list, so the caller's array need not
        // outlive the call. Nothing here frees the copy.
        Class** copy = new Class*[count];
        for (uint32_t i = 0; i < count; ++i)
            copy[i] = arguments[i];
        klass->genericDefinition = definition;
        klass->genericArguments = copy;
        klass->genericArgumentCount = count;
        klass->flags |= kClassInflated;
    }
    return klass;
}

void ThrowArgumentOutOfRange(const char* parameterName)
{
    // The exception is made and thrown in two steps because paramName has to be set in between.
    System::Exception* exception = NewExceptionByName(nullptr, "System", "ArgumentOutOfRangeException",
                                                      "Index was out of range. Must be non-negative and less than the size of the collection.");
    exception->paramName = Str(parameterName);
    Throw(exception);
}

void ThrowKeyNotFound()
{
    Throw(NewException(System::KeyNotFoundException::StaticClass(),
                       "The given key was not present in the dictionary."));
}

void ThrowDuplicateKey()
{
    ThrowByName("System", "ArgumentException", "An item with the same key has already been added.");
}

void ThrowCollectionModified()
{
    ThrowByName("System", "InvalidOperationException", "Collection was modified; enumeration operation may not execute.");
}

void ThrowBadComparer()
{
    ThrowByName("System", "ArgumentException",
                "Unable to sort because the IComparer.Compare() method returns inconsistent results. Either a value does not "
                "compare equal to itself, or one value repeatedly compared to another value yields different results.");
}

// Returns a prime not below min: first from the table, so 8 gives 11 and 12 gives 17, then by
// trial division above 7199369. A zero or negative min gives 3.
int32_t HashPrime(int32_t min)
{
    static constexpr int32_t kPrimes[] = {
        3,       7,       11,      17,      23,      29,      37,      47,      59,      71,      89,      107,
        131,     163,     197,     239,     293,     353,     431,     521,     631,     761,     919,     1103,
        1327,    1597,    1931,    2333,    2801,    3371,    4049,    4861,    5839,    7013,    8419,    10103,
        12143,   14591,   17519,   21023,   25229,   30293,   36353,   43627,   52361,   62851,   75431,   90523,
        108631,  130363,  156437,  187751,  225307,  270371,  324449,  389357,  467237,  560689,  672827,  807403,
        968897,  1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};
    for (int32_t prime : kPrimes)
        if (prime >= min)
            return prime;
    // Setting the lowest bit makes the first candidate odd, and steps of two keep it odd. The
    // bound stops the loop at 0x7FFFFFFF, before the addition could overflow.
    for (int32_t candidate = min | 1; candidate < 0x7FFFFFFF; candidate += 2)
    {
        // Skips candidates that are one more than a multiple of 101, so the result less one is
        // never divisible by 101. The table is not put through this test.
        if ((candidate - 1) % 101 == 0)
            continue;
        bool prime = true;
        // Odd divisors suffice because the candidate is odd. The square is computed in 64 bits,
        // since it can pass the 32-bit range for candidates near the limit.
        for (int32_t divisor = 3; static_cast<int64_t>(divisor) * divisor <= candidate; divisor += 2)
            if (candidate % divisor == 0)
            {
                prime = false;
                break;
            }
        if (prime)
            return candidate;
    }
    // Reached only when no candidate below 0x7FFFFFFF passes; the caller then gets its own number
    // back, prime or not.
    return min;
}

// --- Coroutines ----------------------------------------------------------------------------------

namespace
{
std::coroutine_handle<Coroutine::promise_type> HandleOf(void* frame)
{
    return std::coroutine_handle<Coroutine::promise_type>::from_address(frame);
}

// The block: the enumerator, the frame's size, the frame (at the frame's alignment).
constexpr size_t kFrameSizeOffset = sizeof(CoroutineEnumerator);
// Rounds the enumerator plus the stored size up to the default new alignment, so the frame behind
// them stays aligned. With a 40-byte enumerator, an 8-byte size and alignment 16, (40 + 8 + 15) /
// 16 * 16 gives 48.
constexpr size_t kEnumeratorRoom = (kFrameSizeOffset + sizeof(size_t) + __STDCPP_DEFAULT_NEW_ALIGNMENT__ - 1) /
                                   __STDCPP_DEFAULT_NEW_ALIGNMENT__ * __STDCPP_DEFAULT_NEW_ALIGNMENT__;
static_assert(alignof(CoroutineEnumerator) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

// Destroys a suspended frame and clears its bytes: a finished coroutine's locals no longer keep
// their objects alive through the enumerator's block.
void DestroyFrame(void* frame)
{
    // Destruction comes first because it runs the destructors of the frame's locals, which need
    // their bytes intact. The size is then read from in front of the frame, outside the range
    // being cleared.
    HandleOf(frame).destroy();
    size_t size = 0;
    std::memcpy(&size, static_cast<char*>(frame) - kEnumeratorRoom + kFrameSizeOffset, sizeof size);
    std::memset(frame, 0, size);
}
}  // namespace

void* AllocateCoroutineFrame(size_t frameSize)
{
    // Not pointer-free: the frame's locals keep their objects alive.
    char* block = static_cast<char*>(Allocate(kEnumeratorRoom + frameSize, false));
    // DestroyFrame reads this size back to know how many bytes to clear, so both must use the same
    // offset from the start of the block.
    std::memcpy(block + kFrameSizeOffset, &frameSize, sizeof frameSize);
    return block + kEnumeratorRoom;
}

Coroutine Coroutine::promise_type::get_return_object()
{
    // The enumerator is made in the room its frame's allocation left before the frame.
    void* frame = std::coroutine_handle<promise_type>::from_promise(*this).address();
    // Constructing in place bypasses the usual creation of an object, so the static constructor
    // and the note to the runtime are handled by hand here.
    const Class* klass = CoroutineEnumerator::StaticClass();
    if (klass->staticConstructor != nullptr)
        RunStaticConstructor(klass);
    auto* enumerator = new (static_cast<char*>(frame) - kEnumeratorRoom) CoroutineEnumerator();
    NoteObjectCreated(enumerator, klass);
    enumerator->m_Frame = frame;
    return Coroutine(enumerator);
}

bool CoroutineEnumerator::MoveNext()
{
    return Resume();
}

// Ends the iteration: destroys the frame, then either rethrows the exception stored in the promise
// or returns false. It needs a frame that is still present, as m_Frame is used without a null
// test.
bool CoroutineEnumerator::Finish()
{
    auto handle = HandleOf(m_Frame);
    Coroutine::promise_type& promise = handle.promise();
    m_Current = nullptr;
    // Cleared before the frame is destroyed, so a later Finalize finds null and does not destroy
    // the same frame again.
    m_Frame = nullptr;
    void* frame = handle.address();
    if (promise.exception)
    {
        // The promise lives inside the frame, so the exception is moved to a local first; after
        // DestroyFrame the promise no longer exists.
        std::exception_ptr exception = promise.exception;
        promise.exception = nullptr;
        DestroyFrame(frame);
        std::rethrow_exception(exception);
    }
    DestroyFrame(frame);
    return false;
}

void CoroutineEnumerator::Reset()
{
    ThrowByName("System", "NotSupportedException", "Specified method is not supported.");
}

// Handles an enumerator dropped before its coroutine ended: the suspended frame is destroyed here,
// which runs the destructors of its locals. After Finish there is nothing left to do.
void CoroutineEnumerator::Finalize()
{
    if (m_Frame == nullptr)
        return;
    void* frame = m_Frame;
    m_Frame = nullptr;
    DestroyFrame(frame);
}

Class* CoroutineEnumerator::StaticClass() noexcept
{
    static constinit Class record;
    return &record;
}

void CoroutineEnumerator::CvDescribe(ClassBuilder& builder)
{
    using CvSelf = CoroutineEnumerator;
    builder.Begin<CoroutineEnumerator, System::Object>("CoroutineEnumerator", "System.Runtime.CompilerServices");
    builder.Field("m_Current", &CvSelf::m_Current, FieldOptions{kFieldAttrPrivate | kFieldAttrNotSerialized});
    builder.Native(&CvSelf::m_Frame);
    builder.ImplementsIn<CvSelf, System::Collections::IEnumerator>();
    builder.Method<&CvSelf::MoveNext>("MoveNext");
    builder.Method<&CvSelf::get_Current>("get_Current");
    builder.Method<&CvSelf::Reset>("Reset");
    builder.SetTypeAttributes(kTypeAttrSealed);
    builder.SetFinalizer([](System::Object* object) { static_cast<CoroutineEnumerator*>(object)->Finalize(); });
    builder.End();
}

// --- Delegates -----------------------------------------------------------------------------------

Class* DelegateBase::StaticClass() noexcept
{
    static constinit Class record;
    return &record;
}

void DelegateBase::CvDescribe(ClassBuilder& builder)
{
    using CvSelf = DelegateBase;
    // The parent is given explicitly as MulticastDelegate, and the size is passed by hand. Only
    // the two object references are described as fields; the thunk, the method key and the method
    // pointer are not.
    builder.BeginRecord(StaticClass(), "NativeDelegate", "System", System::MulticastDelegate::StaticClass(),
                        static_cast<int32_t>(sizeof(DelegateBase)));
    builder.Field("m_Target", &CvSelf::m_Target, FieldOptions{kFieldAttrPrivate | kFieldAttrNotSerialized});
    builder.Field("m_InvocationList", &CvSelf::m_InvocationList,
                  FieldOptions{kFieldAttrPrivate | kFieldAttrNotSerialized});
    builder.SetTypeAttributes(kTypeAttrPublic | kTypeAttrSealed);
    builder.End();
}

Class* ClosureBase::StaticClass() noexcept
{
    static constinit Class record;
    return &record;
}

// No captures are described as fields here, so the description alone does not tell that a closure
// can hold references; the flag change at the end covers that.
void ClosureBase::CvDescribe(ClassBuilder& builder)
{
    builder.BeginRecord(StaticClass(), "Closure", "System.Runtime.CompilerServices", corlib::Object(),
                        static_cast<int32_t>(sizeof(ClosureBase)));
    builder.SetTypeAttributes(kTypeAttrSealed);
    builder.End();
    // The captures may hold managed references: closures are scanned.
    StaticClass()->flags &= ~kClassPointerFree;
}

// Gives the object the delegate was bound to. When m_Method is set, m_Target is not that object
// but a closure around a DescribedCall, and the real target is taken from inside it. The cast
// relies on m_Method being set only on delegates with such a closure.
System::Object* DelegateBase::BoundTarget() const noexcept
{
    if (m_Method == nullptr || m_Target == nullptr)
        return m_Target;
    return static_cast<const Closure<detail::DescribedCall>*>(m_Target)->function.target;
}

namespace detail
{
// Calls the method through its invoker, which reports a managed exception through the out
// parameter. It is thrown again here, so that callers see an ordinary throw and never a result
// beside a pending exception.
System::Object* InvokeDescribed(System::Object* closure, void** args)
{
    const DescribedCall& call = static_cast<Closure<DescribedCall>*>(closure)->function;
    System::Exception* exception = nullptr;
    System::Object* result = call.method->invoker(call.target, args, &exception);
    if (exception != nullptr)
        Throw(exception);
    return result;
}

// Checks that a described method can serve a delegate signature, and throws ArgumentException if
// not. Reference parameters may be wider in the method and its reference result may be narrower: a
// delegate taking a text can bind a method taking Object, but not the reverse. Value types and
// void must match exactly, as no boxing is done.
void CheckBinding(const Method* method, System::Object* target, bool wantStatic, Class* const* parameters,
                  size_t count, Class* result)
{
    if (method == nullptr)
        ThrowByName("System", "ArgumentNullException", "method");
    const bool isStatic = (method->flags & kMethodStatic) != 0;
    // The parameter count must be compared before the loop below, which indexes the method's
    // parameter array up to the delegate's count.
    bool fits = isStatic == wantStatic && method->parameterCount == count && method->invoker != nullptr;
    // An instance method needs a target whose class is the method's class or derives from it.
    if (fits && !wantStatic)
        fits = target != nullptr && IsSubclassOf(target->GetClass(), method->klass);
    for (size_t i = 0; fits && i < count; ++i)
    {
        const Class* wanted = method->parameters[i];
        const bool value = (parameters[i]->flags & kClassValueType) != 0;
        fits = value ? parameters[i] == wanted : IsSubclassOf(parameters[i], wanted);
    }
    if (fits)
    {
        const bool value = (result->flags & kClassValueType) != 0 || result == corlib::Void();
        fits = value ? method->returnType == result : IsSubclassOf(method->returnType, result);
    }
    if (!fits)
        ThrowByName("System", "ArgumentException", "method arguments are incompatible");
}

// Setting m_Method also changes how BoundTarget reads m_Target, so the delegate passed in must
// have been made over a DescribedCall closure.
DelegateBase* AttachDescription(DelegateBase* made, const Method* method)
{
    made->m_Method = method;
    return made;
}
}  // namespace detail

namespace
{
struct UnhandledExceptionStatics
{
    Event<void(System::Object*, System::Object*)> handlers;
};
UnhandledExceptionStatics& UnhandledExceptionEvent() { return Statics<UnhandledExceptionStatics>(); }
}  // namespace

void AddUnhandledExceptionHandler(UnhandledExceptionHandler* handler) { UnhandledExceptionEvent().handlers.Add(handler); }
void RemoveUnhandledExceptionHandler(UnhandledExceptionHandler* handler)
{
    UnhandledExceptionEvent().handlers.Remove(handler);
}

// Returns true only when handlers exist and their invocation ended without a managed exception.
// Anything thrown that is not a System::Exception pointer passes through to the caller.
bool RaiseUnhandledException(System::Exception* exception)
{
    UnhandledExceptionHandler* handlers = UnhandledExceptionEvent().handlers.Get();
    if (handlers == nullptr)
        return false;
    try
    {
        handlers->Invoke(nullptr, exception);
    }
    catch (System::Exception*)
    {
        return false;
    }
    return true;
}

// Finds the method description behind a delegate. A stored description wins; otherwise the key is
// searched from the target's own class up through its parents, so the most derived match is
// returned. Without a target, or without a match, the result is null.
const Method* DelegateMethod(const DelegateBase* d)
{
    if (d == nullptr)
        ThrowNullReference();
    if (d->m_Method != nullptr)
        return d->m_Method;
    // Bound directly: the member of the target's class (or a base) with the delegate's key.
    const System::Object* target = d->BoundTarget();
    for (const Class* klass = target != nullptr ? target->GetClass() : nullptr; klass != nullptr;
         klass = klass->parent)
        for (uint32_t i = 0; i < klass->methodCount; ++i)
            if (klass->methods[i].key == d->m_MethodKey)
                return &klass->methods[i];
    return nullptr;
}

namespace
{
// Turns a list of entries into a delegate. No entries give null, and a single entry is returned
// itself rather than wrapped, so a new delegate is made only for two or more.
DelegateBase* WithEntries(DelegateBase* (*make)(), DelegateBase* const* entries, int32_t count)
{
    if (count == 0)
        return nullptr;
    if (count == 1)
        return entries[0];
    auto* list = Array<DelegateBase*>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*list)[i] = entries[i];
    DelegateBase* combined = make();
    // A combined delegate carries the fields of its last entry, so asking it for its target or
    // method answers for that one. m_Target and m_Method must be copied together, because
    // BoundTarget interprets the first by the second.
    combined->m_Target = entries[count - 1]->m_Target;
    combined->m_Thunk = entries[count - 1]->m_Thunk;
    combined->m_MethodKey = entries[count - 1]->m_MethodKey;
    combined->m_Method = entries[count - 1]->m_Method;
    combined->m_InvocationList = list;
    return combined;
}
}  // namespace

// Lists the entries of a, then those of b, in a new delegate: [A, B] with [C] gives [A, B, C].
// Neither operand is changed, and a null operand yields the other one as it is.
DelegateBase* DelegateBase::CombineLists(DelegateBase* a, DelegateBase* b, DelegateBase* (*make)())
{
    if (a == nullptr)
        return b;
    if (b == nullptr)
        return a;
    const int32_t countA = a->EntryCount();
    const int32_t countB = b->EntryCount();
    auto* entries = Array<DelegateBase*>::New(countA + countB);
    for (int32_t i = 0; i < countA; ++i)
        (*entries)[i] = a->Entry(i);
    for (int32_t i = 0; i < countB; ++i)
        (*entries)[countA + i] = b->Entry(i);
    return WithEntries(make, entries->Elements(), entries->Length());
}

// Removes the last run of entries in a that equals the whole list of b, and returns a itself when
// there is none. Neither operand is changed.
DelegateBase* DelegateBase::RemoveList(DelegateBase* a, DelegateBase* b, DelegateBase* (*make)())
{
    if (a == nullptr || b == nullptr)
        return a;
    const int32_t countA = a->EntryCount();
    const int32_t countB = b->EntryCount();
    // Searches from the end. For [A, B, A, B] less [A, B] the first start is 2, which matches and
    // leaves [A, B]. When b is longer than a, the start is negative and the loop is skipped.
    for (int32_t start = countA - countB; start >= 0; --start)
    {
        bool match = true;
        for (int32_t j = 0; j < countB && match; ++j)
            match = a->Entry(start + j)->EqualsSingle(b->Entry(j));
        if (!match)
            continue;
        // The array gets at least one slot even when everything is removed; n, not the array's
        // length, then tells WithEntries that nothing is left, and the result is null.
        auto* rest = Array<DelegateBase*>::New(countA - countB > 0 ? countA - countB : 1);
        int32_t n = 0;
        for (int32_t i = 0; i < countA; ++i)
            if (i < start || i >= start + countB)
                (*rest)[n++] = a->Entry(i);
        return WithEntries(make, rest->Elements(), n);
    }
    return a;
}

// --- Monitors ------------------------------------------------------------------------------------

namespace
{
// The state of one object's monitor, reached through the object's cvMonitor field and read or
// changed only under MonitorLock. The monitor is held exactly when recursion is above zero; owner
// has meaning only then.
struct MonitorRecord
{
    std::thread::id owner;
    int32_t recursion = 0;
    int32_t users = 0;  // holders waiting to enter plus waiters on a pulse
    uint64_t pulses = 0;
    std::condition_variable entered;
    std::condition_variable pulsed;
};

// One mutex guards the monitor records of all objects. It is not held while a thread blocks, since
// the condition variables release it during their waits.
std::mutex& MonitorLock()
{
    static std::mutex lock;
    return lock;
}

// Gives the object's record, making one on first use. The caller must hold MonitorLock and go on
// to Acquire, as a fresh record has neither holder nor users.
MonitorRecord* Attach(System::Object* object)
{
    if (object == nullptr)
        ThrowNullReference();
    if (object->cvMonitor == 0)
        object->cvMonitor = reinterpret_cast<uintptr_t>(new MonitorRecord());
    return reinterpret_cast<MonitorRecord*>(object->cvMonitor);
}

void DetachIfUnused(System::Object* object, MonitorRecord* record)
{
    // A record goes away only when nobody holds the monitor and nobody waits on it; deleting it
    // earlier would destroy condition variables that threads still sleep on.
    if (record->recursion == 0 && record->users == 0)
    {
        object->cvMonitor = 0;
        delete record;
    }
}

// Returns the record only if the calling thread holds the monitor, and throws otherwise. Exit,
// Wait, Pulse and PulseAll depend on this check before they touch the record.
MonitorRecord* HeldRecord(System::Object* object)
{
    if (object == nullptr)
        ThrowNullReference();
    MonitorRecord* record = reinterpret_cast<MonitorRecord*>(object->cvMonitor);
    if (record == nullptr || record->recursion == 0 || record->owner != std::this_thread::get_id())
        Throw(NewException(System::Threading::SynchronizationLockException::StaticClass(),
                           "Object synchronization method was called from an unsynchronized block of code."));
    return record;
}

// Takes the monitor, waiting up to the timeout (-1 forever); false on timeout.
bool Acquire(std::unique_lock<std::mutex>& guard, System::Object* object, MonitorRecord* record, int32_t timeout)
{
    const std::thread::id self = std::this_thread::get_id();
    // The owner may enter again without waiting; each further entry adds one level that needs its
    // own Exit.
    if (record->recursion > 0 && record->owner == self)
    {
        ++record->recursion;
        return true;
    }
    // Counted before the wait releases the mutex, so that an Exit in the meantime keeps the record
    // and notifies instead of deleting it.
    ++record->users;
    const auto free = [record] { return record->recursion == 0; };
    bool got = true;
    // Both waits test the predicate first, so a free monitor is taken at once, and a timeout of
    // zero is a single attempt.
    if (timeout < 0)
        record->entered.wait(guard, free);
    else
        got = record->entered.wait_for(guard, std::chrono::milliseconds(timeout), free);
    --record->users;
    if (!got)
    {
        DetachIfUnused(object, record);
        return false;
    }
    record->owner = self;
    record->recursion = 1;
    return true;
}
}  // namespace

namespace Monitor
{
void Enter(System::Object* object)
{
    std::unique_lock<std::mutex> guard(MonitorLock());
    Acquire(guard, object, Attach(object), -1);
}

bool TryEnter(System::Object* object, int32_t millisecondsTimeout)
{
    std::unique_lock<std::mutex> guard(MonitorLock());
    // Any negative timeout is passed on as -1, which means waiting without limit.
    return Acquire(guard, object, Attach(object), millisecondsTimeout < 0 ? -1 : millisecondsTimeout);
}

void Exit(System::Object* object)
{
    std::unique_lock<std::mutex> guard(MonitorLock());
    MonitorRecord* record = HeldRecord(object);
    // Only the outermost Exit frees the monitor: after three entries, the first two calls just
    // lower the count to 2 and then 1.
    if (--record->recursion > 0)
        return;
    record->owner = std::thread::id();
    // Users also include threads waiting for a pulse, so the record may have to stay even when
    // nobody is waiting to enter. The notification is sent under the lock, while the record is
    // sure to exist.
    if (record->users > 0)
        record->entered.notify_one();
    else
        DetachIfUnused(object, record);
}

// Does not attach a record, so merely asking leaves an object that was never locked unchanged and
// gives false.
bool IsEntered(System::Object* object)
{
    std::unique_lock<std::mutex> guard(MonitorLock());
    if (object == nullptr)
        ThrowNullReference();
    const MonitorRecord* record = reinterpret_cast<const MonitorRecord*>(object->cvMonitor);
    return record != nullptr && record->recursion > 0 && record->owner == std::this_thread::get_id();
}

// Gives the monitor up completely, waits for a pulse or the timeout, and takes the monitor back
// before returning. The result is false on timeout, but the caller holds the monitor in either
// case.
bool Wait(System::Object* object, int32_t millisecondsTimeout)
{
    std::unique_lock<std::mutex> guard(MonitorLock());
    MonitorRecord* record = HeldRecord(object);
    // The full depth is saved and later restored: a thread that entered twice goes from 2 to 0 and
    // back to 2, and still owes two Exit calls.
    const int32_t recursion = record->recursion;
    // Noted before the monitor is released, so a pulse sent from then on shows up as a changed
    // count, while earlier pulses do not count.
    const uint64_t pulse = record->pulses;
    record->recursion = 0;
    record->owner = std::thread::id();
    // Keeps the record alive while this thread holds nothing; without it, another thread's Exit
    // could delete the record during the wait.
    ++record->users;
    record->entered.notify_one();
    const auto pulsed = [record, pulse] { return record->pulses != pulse; };
    bool signalled = true;
    if (millisecondsTimeout < 0)
        record->pulsed.wait(guard, pulsed);
    else
        signalled = record->pulsed.wait_for(guard, std::chrono::milliseconds(millisecondsTimeout), pulsed);
    // A thread that pulses still holds the monitor until its own Exit, so the waiter has to queue
    // for it again. This second wait has no timeout, and the call may therefore last longer than
    // the given time.
    record->entered.wait(guard, [record] { return record->recursion == 0; });
    --record->users;
    record->owner = std::this_thread::get_id();
    record->recursion = recursion;
    return signalled;
}

void Pulse(System::Object* object)
{
    std::unique_lock<std::mutex> guard(MonitorLock());
    MonitorRecord* record = HeldRecord(object);
    // Waiters test the counter, not the wakeup itself, so a notification without this change would
    // send them back to sleep. A pulse with no waiters has no later effect, as a new Wait starts
    // from the raised count.
    ++record->pulses;
    record->pulsed.notify_one();
}

void PulseAll(System::Object* object)
{
    std::unique_lock<std::mutex> guard(MonitorLock());
    MonitorRecord* record = HeldRecord(object);
    ++record->pulses;
    record->pulsed.notify_all();
}
}  // namespace Monitor

// --- Registration --------------------------------------------------------------------------------

void RegisterCoreLibraryExtras(Image* image)
{
    // The three generic definitions get a name, a parent, a fixed size and the definition flag,
    // but no fields or methods. The remaining classes are registered through their own
    // descriptions.
    ClassBuilder builder(image);
    builder.BeginRecord(corlib::ListDefinition(), "List`1", "System.Collections.Generic", corlib::Object(), 32);
    builder.SetFlags(kClassGenericDefinition);
    builder.End();
    builder.BeginRecord(corlib::DictionaryDefinition(), "Dictionary`2", "System.Collections.Generic",
                        corlib::Object(), 48);
    builder.SetFlags(kClassGenericDefinition);
    builder.End();
    builder.BeginRecord(corlib::StackDefinition(), "Stack`1", "System.Collections.Generic", corlib::Object(), 32);
    builder.SetFlags(kClassGenericDefinition);
    builder.End();
    RegisterClass<System::Threading::SynchronizationLockException>(image);
    RegisterClass<CoroutineEnumerator>(image);
    RegisterClass<DelegateBase>(image);
    RegisterClass<ClosureBase>(image);
}
}  // namespace cv
