#include "Runtime/Mono/Coroutine.h"

#include <atomic>
#include <cstring>
#include <cmath>
#include <limits>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/AsyncOperation.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Kits/Corvic/Coroutine.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace
{
constinit CoroutineWWWWait g_WWWWait = nullptr;
constexpr const char* kCoroutineLogFile = "Runtime/Mono/Coroutine";
std::atomic<size_t> gLiveRecords{0};

void FreeRecord(Coroutine* record)
{
    VEXRA_DELETE(record, MemLabel::ScriptManager);
    --gLiveRecords;
}

void Schedule(Coroutine* record, uint32_t mode, float delay)
{
    DelayedCallManager* calls = GetDelayedCallManager();
    if (calls == nullptr)
    {
        Coroutine::Release(record);
        return;
    }
    const int32_t target = record->behaviour != nullptr ? record->behaviour->GetInstanceID() : 0;
    calls->CallDelayed(&Coroutine::Continue, target, record, &Coroutine::ReleaseCallback, mode, delay, 0.0f);
}

// The next step of a coroutine that yielded null, for the next frame: a new entry with a
// reference of its own, whose walk steps it through StepNextFrame (which keeps it scheduled
// from then on without a new entry).
void ScheduleNextFrame(Coroutine* record)
{
    DelayedCallManager* calls = GetCallingDelayedCallManager();
    if (calls == nullptr)
        calls = GetDelayedCallManager();
    if (calls == nullptr)
        return;
    ++record->refCount;
    const int32_t target = record->behaviour != nullptr ? record->behaviour->GetInstanceID() : 0;
    calls->CallNextFrame(&Coroutine::Continue, &Coroutine::StepNextFrame, target, record, &Coroutine::ReleaseCallback);
}

// Whether the helper's own call can be left out: it is SetupCoroutine.InvokeMoveNext's, and its
// class needs no static initialisation any more.
inline bool HelperCallable(ScriptingMethodPtr helper)
{
    return helper->invoker == &cv::detail::Invoke<&VexraEngine::SetupCoroutine::InvokeMoveNext> &&
           !NeedsStaticInitialization(helper->klass);
}

// The helper last found callable, so that a step resumed every frame compares one pointer: an
// invoker never changes and a class, once initialised, stays so. Its own address while there is
// none; forgotten with the core class table (whose methods may go with it).
constinit const void* gCallableHelper = &gCallableHelper;

// A step (the enumerator's MoveNext or resume), its exceptions caught as the helper's invoker
// catches them and logged as the invocation logs them.
template <class Step>
inline void StepCaught(Step step, int32_t instanceID, bool* continues, ScriptingExceptionPtr* exception)
{
    try
    {
        *continues = step();
    }
    catch (System::Exception* managed)
    {
        *exception = managed;
    }
    catch (...)
    {
        *exception = cv::detail::CurrentNativeException();
    }
    if (*exception != nullptr) [[unlikely]]
    {
        *continues = false;
        Scripting::LogException(*exception, instanceID, nullptr);
    }
}

// The enumerator's MoveNext through the interface (the record's routine is set), caught.
inline void MoveNextCaught(const Coroutine& record, int32_t instanceID, bool* continues,
                           ScriptingExceptionPtr* exception)
{
    // The runtime's own class is final: it is resumed without the interface.
    StepCaught([&record] { return record.own != nullptr ? record.own->Resume() : record.routine->MoveNext(); },
               instanceID, continues, exception);
}

// One step through SetupCoroutine.InvokeMoveNext without its invocation record. False when the
// helper's own call is needed.
bool MoveNextDirectly(const Coroutine& record, ScriptingObject* enumerator, ScriptingMethodPtr helper,
                      int32_t instanceID, bool* continues, ScriptingExceptionPtr* exception)
{
    if (record.routine == nullptr || enumerator == nullptr || !HelperCallable(helper))
        return false;
    MoveNextCaught(record, instanceID, continues, exception);
    return true;
}

bool Derives(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return base != nullptr && klass != nullptr && (klass == base || cv::IsSubclassOf(klass, base, false));
}
}  // namespace

size_t Coroutine::GetLiveCount()
{
    return gLiveRecords.load();
}

int32_t Coroutine::Run(Coroutine* record, bool* raisedException, bool askAgain)
{
    ++record->refCount;
    // The runtime's own enumerator is the object the handle holds, without resolving it.
    ScriptingObject* enumerator =
        record->own != nullptr ? static_cast<ScriptingObject*>(record->own) : record->GetEnumerator();
    const int32_t instanceID = record->behaviour != nullptr ? record->behaviourID : 0;
    bool continues = false;
    ScriptingExceptionPtr exception = nullptr;
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (core.setupCoroutine_InvokeMoveNext != nullptr &&
        MoveNextDirectly(*record, enumerator, core.setupCoroutine_InvokeMoveNext, instanceID, &continues, &exception))
    {
    }
    else if (core.setupCoroutine_InvokeMoveNext != nullptr)
    {
        uint8_t result = 0;
        ScriptingInvocation invocation(core.setupCoroutine_InvokeMoveNext);
        invocation.AddObject(enumerator);
        invocation.AddIntPtr(reinterpret_cast<intptr_t>(&result));
        invocation.instanceID = instanceID;
        invocation.Invoke(&exception);
        continues = exception == nullptr && result != 0;
    }
    else
    {
        ScriptingInvocation invocation;
        invocation.InitForObject(enumerator, record->moveNext);
        invocation.instanceID = instanceID;
        continues = invocation.InvokeBool(&exception);
    }
    return AfterStep(record, enumerator, continues, exception, raisedException, askAgain);
}

int32_t Coroutine::AfterStep(Coroutine* record, ScriptingObject* enumerator, bool continues,
                             ScriptingExceptionPtr exception, bool* raisedException, bool askAgain,
                             ScriptingObject* const* yielded)
{
    if (raisedException != nullptr)
        *raisedException = exception != nullptr;

    // The step's reference: the last one frees the record.
    if (record->refCount == 1)
    {
        Release(record);
        return 0;
    }
    --record->refCount;
    if (exception != nullptr)
        return 1;
    if (continues)
    {
        if (record->behaviour == nullptr)
            return 1;
        if (record->own != nullptr && record->own->m_Current == nullptr)
        {
            // yield null, the common case
            if (askAgain)
                return kCallAgainNextFrame;
            ScheduleNextFrame(record);
        }
        else
            ProcessYield(record, enumerator, yielded);   // the record's handle still holds it
        return 1;
    }
    if (Coroutine* waiter = record->waiter)
    {
        waiter->waitingFor = nullptr;
        record->waiter = nullptr;
        if (waiter->behaviour != nullptr)
        {
            record->done = 1;
            Run(waiter);
        }
        Release(waiter);
    }
    return 1;
}

void Coroutine::ProcessYield(Coroutine* record, ScriptingObject* enumerator, ScriptingObject* const* yielded)
{
    MonoBehaviour* behaviour = record->behaviour;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObject* value = nullptr;
    if (yielded != nullptr)
        value = *yielded;
    else if (record->own != nullptr)
        value = record->own->m_Current;   // what its get_Current returns
    else if (enumerator != nullptr && CanInvokeDirectly(record->current))
    {
        void* none[1] = {nullptr};
        value = record->current->invoker(enumerator, none, &exception);
        if (exception != nullptr)
            Scripting::LogException(exception, behaviour->GetInstanceID(), nullptr);
    }
    else
    {
        ScriptingInvocation getter;
        getter.InitForObject(enumerator, record->current);
        getter.instanceID = behaviour->GetInstanceID();
        value = getter.Invoke(&exception);
    }
    if (exception != nullptr)
        return;
    if (value == nullptr)
    {
        ScheduleNextFrame(record);
        return;
    }
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ScriptingClassPtr klass = Scripting::GetObjectClass(value);
    if (Derives(klass, core.waitForSeconds))
    {
        ++record->refCount;
        float seconds = *reinterpret_cast<const float*>(reinterpret_cast<const char*>(value) + 16);
        if (std::isnan(seconds))
        {
            ReportMessage("float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.",
                          0, kCoroutineLogFile, 0, kLogModeError, behaviour->GetInstanceID());
            // An infinite delay is never due and keeps the delayed calls in order (NaN would not).
            seconds = std::numeric_limits<float>::infinity();
        }
        Schedule(record, kRunDynamicFrameRate | kWaitForNextFrame, seconds);
        return;
    }
    if (Derives(klass, core.waitForFixedUpdate))
    {
        ++record->refCount;
        Schedule(record, kRunFixedFrameRate, 0.0f);
        return;
    }
    if (Derives(klass, core.waitForEndOfFrame))
    {
        ++record->refCount;
        Schedule(record, kEndOfFrame, -1.0f);
        return;
    }
    if (cv::IsInstance(value, cv::corlib::IEnumerator()))
    {
        Coroutine* nested = nullptr;
        if (!behaviour->StartCoroutine(value, nullptr, &nested))
            return;  // nothing holds the record: it ends with this step
        ++record->refCount;
        if (nested != nullptr)
        {
            nested->nested = 1;
            nested->waiter = record;
            record->nested = 1;
            record->waitingFor = nested;
        }
        else
            Schedule(record, kRunDynamicFrameRate | kWaitForNextFrame, 0.0f);
        return;
    }
    if (Derives(klass, core.coroutine))
    {
        Coroutine* awaited = FromManaged(value);
        if (awaited == nullptr || awaited->done != 0)
        {
            Continue(behaviour, record);
            return;
        }
        if (awaited->waiter != nullptr)
        {
            ReportMessage("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can "
                          "wait for another coroutine!",
                          0, kCoroutineLogFile, 0, kLogModeLog, behaviour->GetInstanceID());
            return;
        }
        ++record->refCount;
        awaited->waiter = record;
        record->waitingFor = awaited;
        return;
    }
    if (Derives(klass, core.www))
    {
        if (g_WWWWait == nullptr)
            return;  // no web requests: not resumed
        ++record->refCount;
        g_WWWWait(value, behaviour, record, &Coroutine::ContinueAfterWWW, &Coroutine::ReleaseCallback);
        return;
    }
    if (Derives(klass, core.asyncOperation))
        if (AsyncOperation* operation = static_cast<AsyncOperation*>(Scripting::NativePointerOfWrapper(value)))
        {
            AwaitOperation(record, *operation);
            return;
        }
    ++record->refCount;
    Schedule(record, kRunDynamicFrameRate | kWaitForNextFrame, 0.0f);
}

void Coroutine::AwaitOperation(Coroutine* record, AsyncOperation& operation)
{
    ++record->refCount;
    if (operation.IsDone())
    {
        Schedule(record, kRunDynamicFrameRate | kWaitForNextFrame, 0.0f);
        return;
    }
    if (operation.HasCompletionCallback())
    {
        ReportMessage("This asynchronous operation is already being yielded from another coroutine. An asynchronous "
                      "operation can only be yielded once.",
                      0, kCoroutineLogFile, 0, kLogModeError, record->behaviour->GetInstanceID());
        Schedule(record, kRunDynamicFrameRate | kWaitForNextFrame, 0.0f);
        return;
    }
    operation.SetCompletionCallback(&Coroutine::ContinueAfterOperation, record->behaviour->GetInstanceID(), record,
                                    &Coroutine::ReleaseFromOperation);
    record->awaitingOperation = 1;
    operation.Retain();
    if (AsyncOperation* previous = record->asyncOperation)
        previous->Release();
    record->asyncOperation = &operation;
}

void Coroutine::ContinueAfterOperation(Object* target, void* userData)
{
    // The callback's reference stays until the operation runs the clean-up after this call, so
    // the record outlives the step even when the step stops its own coroutine.
    Coroutine* record = static_cast<Coroutine*>(userData);
    record->awaitingOperation = 0;
    Continue(target, record);
    // The step may have started to wait for another operation: the clean-up that follows is
    // this callback's and must leave that wait alone.
    record->resumedByOperation = 1;
}

void Coroutine::ReleaseFromOperation(void* userData)
{
    Coroutine* record = static_cast<Coroutine*>(userData);
    if (record->resumedByOperation != 0)
        record->resumedByOperation = 0;
    else
        record->awaitingOperation = 0;   // cancelled: the callback never ran
    Release(record);
}

void Coroutine::DetachFromOperation(Coroutine* record)
{
    AsyncOperation* operation = record->asyncOperation;
    if (record->awaitingOperation != 0 && operation != nullptr && operation->GetCompletionUserData() == record)
        operation->SetCompletionCallback(nullptr, 0, nullptr, nullptr);
    record->awaitingOperation = 0;
}

void SetCoroutineWWWWait(CoroutineWWWWait wait)
{
    g_WWWWait = wait;
}

int32_t Coroutine::ContinueAfterWWW(Object* owner, void* userData)
{
    Coroutine* record = static_cast<Coroutine*>(userData);
    if (record->behaviour == nullptr || owner != static_cast<Object*>(record->behaviour))
        return 0;   // stopped meanwhile
    return Continue(owner, record);
}

int32_t Coroutine::Continue(Object* target, void* userData)
{
    Coroutine* record = static_cast<Coroutine*>(userData);
    if (target != nullptr && target == static_cast<Object*>(record->behaviour))
        return Run(record);
    ReportMessage("Coroutine continue failure", 0, kCoroutineLogFile, 0, kLogModeError, 0);
    return 1;
}

namespace
{
// Whether a next-frame step of the record can step its enumerator in line (its object still the
// behaviour, the enumerator the runtime's own or another one stepped through the interface, the
// helper known callable).
inline bool ResumesInLine(const Coroutine& record, Object* target)
{
    return target != nullptr && target == static_cast<Object*>(record.behaviour) &&
           (record.own != nullptr || record.inLine != nullptr) &&
           GetCoreScriptingClasses().setupCoroutine_InvokeMoveNext == gCallableHelper;
}

// The enumerator stepped as Run steps it: the runtime's own (own) resumed, any other (other)
// moved on and its current value read through the interface, as ProcessYield reads it (only
// while it continues for its behaviour; an exception of either call is logged and ends it). True
// when it yielded null (the entry is to be called again next frame), else continues, exception
// and yielded (what it yielded, when read) are AfterStep's. The step takes no reference of its
// own: the entry's keeps the record alive through the body, since the delayed calls run its
// clean-up only after the step returns (cancelling, clearing and destroying the behaviour during
// the step leave the entry being stepped alone).
inline bool ResumeInLine(const Coroutine& record, cv::CoroutineEnumerator* own, System::Collections::IEnumerator* other,
                         bool* continues, ScriptingExceptionPtr* exception, ScriptingObject** yielded)
{
    const int32_t instanceID = record.behaviourID;   // the step's behaviour, as it was before the step
    if (own != nullptr) [[likely]]
    {
        StepCaught([own] { return own->Resume(); }, instanceID, continues, exception);
        *yielded = own->m_Current;
        return *continues && record.behaviour != nullptr && *yielded == nullptr;
    }
    StepCaught([other] { return other->MoveNext(); }, instanceID, continues, exception);
    if (!*continues || record.behaviour == nullptr)
        return false;
    StepCaught(
        [other, yielded] {
            *yielded = other->get_Current();
            return true;
        },
        instanceID, continues, exception);
    return *continues && *yielded == nullptr;
}

}  // namespace

int32_t Coroutine::StepNextFrame(Object* target, void* userData)
{
    Coroutine* record = static_cast<Coroutine*>(userData);
    if (!ResumesInLine(*record, target)) [[unlikely]]
    {
        if (target == nullptr || target != static_cast<Object*>(record->behaviour))
            return Continue(target, record);
        ScriptingMethodPtr helper = GetCoreScriptingClasses().setupCoroutine_InvokeMoveNext;
        if ((record->own == nullptr && record->inLine == nullptr) || helper == nullptr || !HelperCallable(helper))
            return Run(record, nullptr, true);
        gCallableHelper = helper;
    }
    return ResumeOrFinish(record);
}

// What follows an in-line step: a yield of null answered at once, anything else as Run answers it.
int32_t Coroutine::ResumeOrFinish(Coroutine* record)
{
    bool continues = false;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObject* yielded = nullptr;
    cv::CoroutineEnumerator* const own = record->own;
    if (ResumeInLine(*record, own, record->inLine, &continues, &exception, &yielded)) [[likely]]
        return kCallAgainNextFrame;   // (the entry's reference kept the routine set)
    ++record->refCount;   // what AfterStep gives back
    ScriptingObject* const enumerator = own != nullptr ? static_cast<ScriptingObject*>(own) : record->GetEnumerator();
    return AfterStep(record, enumerator, continues, exception, nullptr, true, &yielded);
}

// How far ahead of the entry being stepped the batch asks for the next records (their first line)
// and, once those are in, for their enumerators' blocks (enumerator and frame, two lines): the
// steps of ten thousand coroutines wait on these reads more than on their own instructions.
constexpr ptrdiff_t kRecordAhead = 16;
constexpr ptrdiff_t kEnumeratorAhead = 8;

// The walk's batch of StepNextFrame entries: each resumed in line while it yields null again.
// What the batch gives is read once into locals, which the steps' calls leave alone (only the
// sequence and whether the batch is still on are the manager's to change meanwhile). The next
// sequence is counted here and written back after each re-yield, before the next step could ask
// the manager for it; a step that asks ends the batch, so the count is never read again.
void Coroutine::StepNextFrameBatch(DelayedCallNextFrameBatch& batch)
{
    DelayedCallNextFrameItem* item = batch.item;
    DelayedCallNextFrameItem* const end = batch.end;
    DelayedCallNextFrameItem** const current = batch.current;
    const bool* const inBatch = batch.inBatch;
    uint64_t* const sequence = batch.sequence;
    const uint64_t firstSequence = *sequence;
    uint64_t nextSequence = firstSequence;
    const double time = batch.time;
    const int32_t updateCount = batch.updateCount;
    const int32_t nextFrame = batch.nextFrame;
    const int32_t frame = batch.frame;
    int32_t result = kDelayedCallNotStepped;
    for (; item != end; ++item)
    {
        if (item->slot == kDelayedCallNextFrameHole)
            continue;
        if (end - item > kRecordAhead)
        {
            __builtin_prefetch(item[kRecordAhead].userData);
            // (a later entry's record is read only while the entry holds it, and only when it is one)
            const DelayedCallNextFrameItem& ahead = item[kEnumeratorAhead];
            if (ahead.slot != kDelayedCallNextFrameHole && ahead.step == &Coroutine::StepNextFrame)
            {
                // (the own block, else the object of an enumerator stepped in line, else nothing)
                const Coroutine* aheadRecord = static_cast<const Coroutine*>(ahead.userData);
                const char* block = aheadRecord->own != nullptr
                                        ? reinterpret_cast<const char*>(aheadRecord->own)
                                        : reinterpret_cast<const char*>(aheadRecord->inLine);
                if (block != nullptr)
                {
                    __builtin_prefetch(block);
                    __builtin_prefetch(block + 64);
                }
            }
        }
        Coroutine* record = static_cast<Coroutine*>(item->userData);
        if (frame < item->frame || item->unmapStamp != Object::GetUnmapCount() ||
            item->step != &Coroutine::StepNextFrame || !ResumesInLine(*record, item->object)) [[unlikely]]
            break;   // the walk's general way
        // (read before the running entry is set, which the compiler would take to change them)
        cv::CoroutineEnumerator* const own = record->own;
        System::Collections::IEnumerator* const other = record->inLine;
        *current = item;
        bool continues = false;
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObject* yielded = nullptr;
        const bool again = ResumeInLine(*record, own, other, &continues, &exception, &yielded);
        if (!again || !*inBatch) [[unlikely]]
        {
            if (again)
                result = kCallAgainNextFrame;
            else
            {
                ++record->refCount;   // what AfterStep gives back
                ScriptingObject* const enumerator =
                    own != nullptr ? static_cast<ScriptingObject*>(own) : record->GetEnumerator();
                result = AfterStep(record, enumerator, continues, exception, nullptr, true, &yielded);
            }
            break;
        }
        item->time = time;
        item->sequence = nextSequence;
        *sequence = ++nextSequence;
        item->timeStamp = updateCount;
        item->frame = nextFrame;
    }
    batch.item = item;
    batch.result = result;
    batch.reYielded = nextSequence != firstSequence;
}

void Coroutine::ForgetCallableHelper()
{
    gCallableHelper = &gCallableHelper;
}

void Coroutine::ReleaseCallback(void* record)
{
    Release(static_cast<Coroutine*>(record));
}

int32_t Coroutine::Release(Coroutine* record)
{
    if (--record->refCount > 0)
        return 1;
    record->done = 1;
    if (Coroutine* waiter = record->waiter)
    {
        record->waiter = nullptr;
        waiter->waitingFor = nullptr;
        Release(waiter);
    }
    if (Coroutine* awaited = record->waitingFor)
    {
        awaited->waiter = nullptr;
        record->waitingFor = nullptr;
    }
    record->RemoveFromList();
    if (AsyncOperation* operation = record->asyncOperation)
    {
        DetachFromOperation(record);
        record->asyncOperation = nullptr;
        operation->Release();
    }
    ScriptingGCHandle::Release(record->enumerator);
    record->routine = nullptr;
    record->own = nullptr;
    record->inLine = nullptr;
    if (record->heldByManaged != 0)
        return 1;
    FreeRecord(record);
    return 0;
}

void Coroutine::Finalize(Coroutine* record)
{
    if (record == nullptr || record->heldByManaged == 0)
        return;
    if (record->refCount > 0)
    {
        record->heldByManaged = 0;
        return;
    }
    if (record->IsInList())
    {
        ReportMessage("coroutine->IsInList()", 0, kCoroutineLogFile, 0, kLogModeError, 0);
        return;
    }
    FreeRecord(record);
}

void Coroutine::Stop(Coroutine* record)
{
    record->RemoveFromList();
    record->behaviour = nullptr;
    if (Coroutine* awaited = record->waitingFor)
    {
        awaited->waiter = nullptr;
        record->waitingFor = nullptr;
        Release(record);
    }
    else if (record->awaitingOperation != 0)
    {
        // The operation will not resume it: its callback lets go of the record now.
        DetachFromOperation(record);
        Release(record);
    }
}

ScriptingObject* Coroutine::Wrap(Coroutine* record)
{
    ScriptingClassPtr klass = GetCoreScriptingClasses().coroutine;
    if (record == nullptr || klass == nullptr)
        return nullptr;
    ScriptingObject* object = Scripting::NewObjectNoException(klass);
    if (object == nullptr)
        return nullptr;
    Scripting::SetNativePointerOfWrapper(object, record);
    record->heldByManaged = 1;
    return object;
}

Coroutine* Coroutine::FromManaged(ScriptingObject* object)
{
    return static_cast<Coroutine*>(Scripting::NativePointerOfWrapper(object));
}

// --- The behaviour's side -------------------------------------------------------------------------

namespace
{
bool StartedFromName(void* entry, void* name)
{
    const Coroutine* record = static_cast<const Coroutine*>(entry);
    return record->startMethod != nullptr && std::strcmp(record->startMethod->name, static_cast<const char*>(name)) == 0;
}
bool HasEnumerator(void* entry, void* enumerator)
{
    const Coroutine* record = static_cast<const Coroutine*>(entry);
    return record->GetEnumerator() == enumerator ||
           (record->nested != 0 && record->waiter != nullptr && record->waiter->GetEnumerator() == enumerator);
}
bool IsRecord(void* entry, void* target)
{
    const Coroutine* record = static_cast<const Coroutine*>(entry);
    return record == target || (record->nested != 0 && record->waiter == target);
}

template <class Match>
Coroutine* FirstListed(ListElement& head, Match&& match)
{
    for (ListElement* e = head.next; e != &head; e = e->next)
        if (match(static_cast<Coroutine*>(e)))
            return static_cast<Coroutine*>(e);
    return nullptr;
}

void CancelResumptions(int32_t instanceID, DelayedCallPredicate predicate, void* userData)
{
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(instanceID, &Coroutine::Continue, predicate, userData);
}

void LogError(const core::string& text, int32_t instanceID, uint32_t mode = kLogModeError)
{
    ReportMessage(text.c_str(), 0, kCoroutineLogFile, 0, mode, instanceID);
}

int32_t InvokeCallback(Object* object, void* userData)
{
    if (object == nullptr || !object->Is<MonoBehaviour>())
        return 1;
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(object);
    ScriptingClassPtr klass = behaviour.GetScriptClass();
    if (klass == nullptr || !behaviour.HasInstance())
        return 1;
    ScriptingMethodPtr method =
        ScriptingClass::FindMethodInHierarchy(klass, static_cast<const char*>(userData), kMethodFilterRejectParameters);
    if (method != nullptr)
        behaviour.CallMessageMethod(method);
    return 1;
}
void FreeInvokeName(void* userData)
{
    VEXRA_FREE(MemLabel::ScriptManager, userData);
}
bool SameName(void* entry, void* name)
{
    return std::strcmp(static_cast<const char*>(entry), static_cast<const char*>(name)) == 0;
}
}  // namespace

bool MonoBehaviour::StartCoroutine(ScriptingObject* enumerator, ScriptingMethodPtr startMethod, Coroutine** out)
{
    if (out != nullptr)
        *out = nullptr;
    ScriptingClassPtr klass = Scripting::GetObjectClass(enumerator);
    ScriptingMethodPtr moveNext = klass != nullptr ? cv::FindMethod(klass, "MoveNext", 0) : nullptr;
    ScriptingMethodPtr current = klass != nullptr ? cv::FindMethod(klass, "get_Current", 0) : nullptr;
    if (moveNext == nullptr || current == nullptr)
    {
        if (startMethod != nullptr)
            LogError(Format("Coroutine '%s' couldn't be started!", startMethod->name), GetInstanceID(), kLogModeLog);
        else
            LogError("Coroutine couldn't be started!", GetInstanceID(), kLogModeLog);
        return false;
    }
    Coroutine* record = VEXRA_NEW(Coroutine, MemLabel::ScriptManager)();
    ++gLiveRecords;
    ScriptingGCHandle::AcquireStrong(record->enumerator, enumerator);
    record->startMethod = startMethod;
    record->moveNext = moveNext;
    record->current = current;
    record->routine = dynamic_cast<System::Collections::IEnumerator*>(enumerator);
    record->own = klass == cv::CoroutineEnumerator::StaticClass() && record->routine != nullptr &&
                          current->klass == klass && !NeedsStaticInitialization(klass)
                      ? static_cast<cv::CoroutineEnumerator*>(record->routine)
                      : nullptr;
    // Any other enumerator is stepped in line when its current value's getter is as plain a call
    // as its MoveNext (which Run already calls through the interface).
    record->inLine = record->own == nullptr && record->routine != nullptr && !NeedsStaticInitialization(klass) &&
                             CanInvokeDirectly(current)
                         ? record->routine
                         : nullptr;
    record->behaviour = this;
    record->behaviourID = GetInstanceID();
    record->InsertBefore(*m_Coroutines.next);

    bool raised = false;
    Coroutine::Run(record, &raised);
    const int32_t noted = record->refCount;
    Coroutine::Release(record);
    if (noted > 1)
    {
        if (out != nullptr)
            *out = record;
        return true;
    }
    return !raised;
}

ScriptingObject* MonoBehaviour::StartCoroutineManaged(ScriptingObject* enumerator)
{
    if (!IsGameObjectActive())
    {
        LogError(Format("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()),
                 GetInstanceID());
        return nullptr;
    }
    Coroutine* record = nullptr;
    StartCoroutine(enumerator, nullptr, &record);
    return Coroutine::Wrap(record);
}

ScriptingObject* MonoBehaviour::StartCoroutineByName(const char* name, ScriptingObject* argument)
{
    if (!IsGameObjectActive())
    {
        LogError(Format("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name,
                        GetName()),
                 GetInstanceID());
        return nullptr;
    }
    ScriptingMethodPtr method = HasInstance() ? ScriptingClass::FindMethodInHierarchy(GetScriptClass(), name,
                                                                                      kMethodFilterRejectStatic)
                                              : nullptr;
    if (method == nullptr)
    {
        LogError(Format("Coroutine '%s' couldn't be started!", name), GetInstanceID());
        return nullptr;
    }
    return Coroutine::Wrap(InvokeMethodOrCoroutine(method, argument));
}

void MonoBehaviour::StopCoroutineByName(const char* name)
{
    CancelResumptions(GetInstanceID(), &StartedFromName, const_cast<char*>(name));
    if (Coroutine* record = FirstListed(m_Coroutines, [name](Coroutine* c) {
            return c->startMethod != nullptr && std::strcmp(c->startMethod->name, name) == 0;
        }))
        Coroutine::Stop(record);
}

void MonoBehaviour::StopCoroutineByEnumerator(ScriptingObject* enumerator)
{
    CancelResumptions(GetInstanceID(), &HasEnumerator, enumerator);
    if (Coroutine* record = FirstListed(m_Coroutines, [enumerator](Coroutine* c) { return c->GetEnumerator() == enumerator; }))
        Coroutine::Stop(record);
}

void MonoBehaviour::StopCoroutineByHandle(Coroutine* target)
{
    if (target == nullptr)
        return;
    CancelResumptions(GetInstanceID(), &IsRecord, target);
    if (FirstListed(m_Coroutines, [target](Coroutine* c) { return c == target; }) != nullptr)
        Coroutine::Stop(target);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_Coroutines.next == &m_Coroutines)
        return;
    CancelResumptions(GetInstanceID(), nullptr, nullptr);
    while (m_Coroutines.next != &m_Coroutines)
        Coroutine::Stop(static_cast<Coroutine*>(m_Coroutines.next));
}

size_t MonoBehaviour::GetCoroutineCount() const
{
    size_t count = 0;
    for (const ListElement* e = m_Coroutines.next; e != &m_Coroutines; e = e->next)
        ++count;
    return count;
}

Coroutine* MonoBehaviour::InvokeMethodOrCoroutine(ScriptingMethodPtr method, ScriptingObject* argument)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObject* result = InvokeMethodWithArgument(method, argument, &exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, GetInstanceID(), nullptr);
        return nullptr;
    }
    if (result == nullptr || method->returnType != cv::corlib::IEnumerator())
        return nullptr;
    Coroutine* record = nullptr;
    StartCoroutine(result, method, &record);
    return record;
}

ScriptingObject* MonoBehaviour::InvokeMethodWithArgument(ScriptingMethodPtr method, ScriptingObject* argument,
                                                         ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingObject* instance = GetInstance();
    const int32_t count = static_cast<int32_t>(method->parameterCount);
    ScriptingInvocation invocation;
    invocation.InitForObject(instance, method);
    invocation.instanceID = GetInstanceID();
    invocation.logException = false;
    if (count == 0)
        return invocation.Invoke(exception);
    const core::string head = Format("Failed to call function %s of class %s\n", method->name,
                                     GetScriptDisplayName().c_str());
    if (argument == nullptr)
    {
        LogError(head + Format("Calling function %s with no parameters but the function requires %d.", method->name,
                               count),
                 GetInstanceID());
        return nullptr;
    }
    if (count != 1)
    {
        LogError(head + Format("Calling function %s with 1 parameter but the function requires %d.", method->name,
                               count),
                 GetInstanceID());
        return nullptr;
    }
    ScriptingClassPtr parameter = method->parameters[0];
    ScriptingClassPtr given = Scripting::GetObjectClass(argument);
    const cv::ElementKind want = parameter->elementKind;
    const cv::ElementKind have = given->elementKind;
    const void* value = cv::Unbox(argument);
    bool passed = false;
    double d = 0.0;
    float f = 0.0f;
    int32_t i = 0;
    const uint8_t code = static_cast<uint8_t>(want);
    if (code >= 2 && code <= 13)
    {
        if (given == parameter)
        {
            invocation.AddObject(const_cast<void*>(value));
            passed = true;
        }
        else if (want == cv::ElementKind::R8 && (have == cv::ElementKind::R4 || have == cv::ElementKind::I4))
        {
            d = have == cv::ElementKind::R4 ? *static_cast<const float*>(value) : *static_cast<const int32_t*>(value);
            invocation.AddObject(static_cast<void*>(&d));
            passed = true;
        }
        else if (want == cv::ElementKind::R4 && (have == cv::ElementKind::R8 || have == cv::ElementKind::I4))
        {
            f = have == cv::ElementKind::R8 ? static_cast<float>(*static_cast<const double*>(value))
                                            : static_cast<float>(*static_cast<const int32_t*>(value));
            invocation.AddObject(static_cast<void*>(&f));
            passed = true;
        }
        else if (want == cv::ElementKind::I4 && (have == cv::ElementKind::R8 || have == cv::ElementKind::R4))
        {
            i = have == cv::ElementKind::R8 ? static_cast<int32_t>(*static_cast<const double*>(value))
                                            : static_cast<int32_t>(*static_cast<const float*>(value));
            invocation.AddObject(static_cast<void*>(&i));
            passed = true;
        }
    }
    else if (want == cv::ElementKind::String)
    {
        if (have == cv::ElementKind::String)
        {
            invocation.AddObject(argument);
            passed = true;
        }
    }
    else if (want == cv::ElementKind::ValueType)
    {
        if (given == parameter)
        {
            invocation.AddObject(const_cast<void*>(value));
            passed = true;
        }
    }
    else if (want == cv::ElementKind::Object)
    {
        invocation.AddObject(argument);
        passed = true;
    }
    else if (Derives(given, parameter) || cv::IsSubclassOf(given, parameter, true))
    {
        invocation.AddObject(argument);
        passed = true;
    }
    if (passed)
        return invocation.Invoke(exception);
    ScriptingMethodPtr invokeMember = GetCoreScriptingClasses().setupCoroutine_InvokeMember;
    if (invokeMember == nullptr)
        return nullptr;
    ScriptingInvocation member(invokeMember);
    member.AddObject(instance);
    member.AddManagedString(Scripting::NewString(method->name));
    member.AddObject(argument);
    member.instanceID = GetInstanceID();
    member.logException = false;
    return member.Invoke(exception);
}

void MonoBehaviour::InvokeDelayed(const char* name, float delay, float repeatRate)
{
    if (!(repeatRate > 0.00001f || repeatRate == 0.0f))
        Scripting::RaiseVexraException("Invoke repeat rate has to be larger than 0.00001F)");
    DelayedCallManager* calls = GetDelayedCallManager();
    if (calls == nullptr || name == nullptr)
        return;
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(VEXRA_MALLOC(MemLabel::ScriptManager, length + 1));
    std::memcpy(copy, name, length + 1);
    calls->CallDelayed(&InvokeCallback, GetInstanceID(), copy, &FreeInvokeName,
                       kRunFixedFrameRate | kRunDynamicFrameRate, delay, repeatRate);
}

void MonoBehaviour::CancelInvoke(const char* name)
{
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(GetInstanceID(), &InvokeCallback, &SameName, const_cast<char*>(name));
}

void MonoBehaviour::CancelInvokeAll()
{
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(GetInstanceID(), &InvokeCallback);
}

bool MonoBehaviour::IsInvoking(const char* name) const
{
    const DelayedCallManager* calls = GetDelayedCallManager();
    return calls != nullptr && calls->HasDelayedCall(GetInstanceID(), &InvokeCallback, &SameName, const_cast<char*>(name));
}

bool MonoBehaviour::IsInvokingAny() const
{
    const DelayedCallManager* calls = GetDelayedCallManager();
    return calls != nullptr && calls->HasDelayedCall(GetInstanceID(), &InvokeCallback);
}
