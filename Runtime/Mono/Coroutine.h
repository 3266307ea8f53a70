#pragma once
// The record of one running coroutine of a behaviour, and the steps that drive it. A record is
// listed in its behaviour's coroutine list (new ones at the front) and counted by its holders:
// each pending resumption (a delayed call whose clean-up releases it, the waiter link of another
// coroutine, the completion callback of an awaited asynchronous operation) holds one reference
// and each step holds one while it runs; the list holds none. A record that a managed "Coroutine"
// object refers to outlives its last release until that object is finalized. Main thread only.
#include <cstdint>

#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/BehaviourManager.h"

class AsyncOperation;
namespace cv
{
class CoroutineEnumerator;
}
struct DelayedCallNextFrameBatch;
class MonoBehaviour;

class alignas(64) Coroutine : public ListElement
{
public:
    // What the step of a coroutine resumed every frame reads comes first, in the cache line of the
    // list links (records are aligned to a line).
    MonoBehaviour* behaviour = nullptr;
    // The enumerator as the managed enumerator interface (null when it does not implement it):
    // a step calls MoveNext through it as SetupCoroutine.InvokeMoveNext would. Only a view of what
    // the strong handle below holds (the collector does not move objects); cleared with it.
    System::Collections::IEnumerator* routine = nullptr;
    int32_t behaviourID = 0;   // the instance id of behaviour while it is set
    int32_t refCount = 1;
    // The enumerator when it is the runtime's own coroutine class (whose MoveNext and Current need
    // no invocation), else null: a step resumes it and reads what it yielded directly. Set and
    // cleared with routine.
    cv::CoroutineEnumerator* own = nullptr;
    // The enumerator of any other class whose MoveNext and current value are plain calls through
    // the interface (routine, its get_Current method invocable directly), else null: a next-frame
    // step calls both in line, as the runtime's own enumerator is resumed, and keeps its entry
    // for a yield of null. Set and cleared with routine.
    System::Collections::IEnumerator* inLine = nullptr;
    uint8_t done = 0;
    uint8_t nested = 0;
    // Whether the awaited operation's completion callback still holds this record, and whether
    // it is between that callback and its clean-up.
    uint8_t awaitingOperation = 0;
    uint8_t resumedByOperation = 0;
    int32_t heldByManaged = 0;
    Coroutine* waiter = nullptr;
    Coroutine* waitingFor = nullptr;
    // The awaited operation (one reference of it is held until the record is released).
    AsyncOperation* asyncOperation = nullptr;
    ScriptingGCHandle enumerator;
    ScriptingMethodPtr startMethod = nullptr;
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr current = nullptr;

    ScriptingObject* GetEnumerator() const { return ScriptingGCHandle::Resolve(enumerator); }

    // One step. 0 when the record was released during the step (touch nothing more), else 1; with
    // askAgain, kCallAgainNextFrame when it yielded null and is to be resumed the next frame
    // (scheduling that is then the caller's).
    static int32_t Run(Coroutine* record, bool* raisedException = nullptr, bool askAgain = false);
    // The delayed-call callback of every resumption.
    static int32_t Continue(Object* target, void* record);
    // The step of a resumption waiting for the next frame: Continue, but a yield of null is
    // answered with kCallAgainNextFrame (the delayed calls schedule the entry again).
    static int32_t StepNextFrame(Object* target, void* record);
    // StepNextFrame for a run of its entries at once, in one loop (the delayed calls' batch
    // stepper of StepNextFrame, installed with the behaviour class).
    static void StepNextFrameBatch(DelayedCallNextFrameBatch& batch);
    // The delayed-call clean-up: drops one reference. 0 when the record was freed.
    static int32_t Release(Coroutine* record);
    static void ReleaseCallback(void* record);
    // The native side of the managed "Coroutine" object's finalizer.
    static void Finalize(Coroutine* record);
    // Unlinks from the list, clears the behaviour and drops the link to an awaited coroutine.
    static void Stop(Coroutine* record);
    // A new managed "Coroutine" object for a still-running record (the record is marked held);
    // null without the class.
    static ScriptingObject* Wrap(Coroutine* record);
    // The record of a managed "Coroutine" object (its first field), or null.
    static Coroutine* FromManaged(ScriptingObject* object);
    static size_t GetLiveCount();
    // Forgets the coroutine helper found callable (the core class table is released).
    static void ForgetCallableHelper();

private:
    // The rest of a step after MoveNext (which returned continues or raised exception, already
    // logged), with the step's reference still held.
    // A next-frame step once it resumes the runtime's own enumerator in line.
    static int32_t ResumeOrFinish(Coroutine* record);
    // yielded, when set, is the value the step already read (not read again).
    static int32_t AfterStep(Coroutine* record, ScriptingObject* enumerator, bool continues,
                             ScriptingExceptionPtr exception, bool* raisedException, bool askAgain,
                             ScriptingObject* const* yielded = nullptr);
    // What the step yielded, read through the enumerator it ran on unless given.
    static void ProcessYield(Coroutine* record, ScriptingObject* enumerator, ScriptingObject* const* yielded = nullptr);
    // The resumption after a WWW: only while the coroutine still runs for its behaviour.
    static int32_t ContinueAfterWWW(Object* owner, void* record);
    static void AwaitOperation(Coroutine* record, AsyncOperation& operation);
    static void ContinueAfterOperation(Object* target, void* record);
    // The clean-up of the operation's callback (run after it, or alone when it is cancelled).
    static void ReleaseFromOperation(void* record);
    // Clears the operation's completion callback when it is still this record's.
    static void DetachFromOperation(Coroutine* record);
};

using CoroutineRecord = Coroutine;

// The wait of a coroutine that yields a managed WWW, which the web-request area sets when it
// starts (while unset, such a coroutine is not resumed). It gets the managed WWW, the behaviour,
// the record (which holds one reference for the wait), the resumption to call once the download
// is done and the clean-up that drops the record's reference; false when it could not wait (the
// clean-up has then run).
using CoroutineWWWResume = int32_t (*)(Object* owner, void* record);
using CoroutineWWWWait = bool (*)(ScriptingObject* www, Object* owner, void* record, CoroutineWWWResume resume,
                                  void (*cleanup)(void* record));
void SetCoroutineWWWWait(CoroutineWWWWait wait);
