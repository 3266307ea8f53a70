#pragma once
// The engine assembly's coroutine handle and yield instructions, and the managed helpers through
// which the native scheduler steps enumerators and calls script methods by name. They stand on
// their own (no engine-object wrapper), so that programs with an engine assembly of their own
// can register them too; only WaitForRealSeconds calls the engine (Time.realtimeSinceStartup).
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"
#include "ScriptingAPI/EngineNamespace.h"
#include "ScriptingAPI/MemberRows.h"

namespace VexraEngine
{
// The native scheduler recognises the yielded values by class (a yielded null or any other value
// resumes in the next frame).

class YieldInstruction : public System::Object
{
public:
    CV_CLASS(YieldInstruction, System::Object);
};

// Resumes once that many seconds of the frame clock have passed; the delay is read natively as
// the first field.
class WaitForSeconds final : public YieldInstruction
{
public:
    float delay = 0.0f;
    explicit WaitForSeconds(float seconds = 0.0f) : delay(seconds) {}
    CV_CLASS(WaitForSeconds, YieldInstruction, CV_NATIVE(delay));
};
CV_ASSERT_OFFSET(WaitForSeconds, delay, 16)

// Resumes after the next fixed step.
class WaitForFixedUpdate final : public YieldInstruction
{
public:
    CV_CLASS(WaitForFixedUpdate, YieldInstruction);
};

// Resumes at the end of the frame (only while the frame renders).
class WaitForEndOfFrame final : public YieldInstruction
{
public:
    CV_CLASS(WaitForEndOfFrame, YieldInstruction);
};

// A yield instruction written in script: the scheduler runs it as a nested enumerator, which
// waits (one step a frame) while stillWaiting is true. Current is always null; Reset does nothing.
class ScriptedYieldInstruction : public System::Object, public System::Collections::IEnumerator
{
public:
    virtual bool get_stillWaiting() = 0;
    bool MoveNext() override { return get_stillWaiting(); }
    System::Object* get_Current() override { return nullptr; }
    void Reset() override {}
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(ScriptedYieldInstruction, System::Object, CV_INTERFACES(System::Collections::IEnumerator),
             CV_METHODS(get_stillWaiting, MoveNext, get_Current, Reset));
};

// Waits on the unscaled clock (Time.realtimeSinceStartup), whatever the time scale: until the
// clock reads resumeAt or more.
class WaitForRealSeconds final : public ScriptedYieldInstruction
{
public:
    float resumeAt = 0.0f;
    WaitForRealSeconds() = default;
    // resumeAt is the clock's reading now plus time.
    explicit WaitForRealSeconds(float time);
    bool get_stillWaiting() override;
    CV_CLASS(WaitForRealSeconds, ScriptedYieldInstruction, CV_FIELD(resumeAt, {cv::kFieldAttrPrivate}));
};

// The handle of a running coroutine, made only by the native side: the record's address. The
// record outlives the coroutine while the handle exists; the finalizer lets it go.
class Coroutine final : public YieldInstruction
{
public:
    void* m_Ptr = nullptr;
    void Finalize();
#define VEXRA_ROW VEXRA_ROW_DECLARE
#include "ScriptingAPI/Members/CoroutineMembers.h"
#undef VEXRA_ROW
    CV_CLASS(Coroutine, YieldInstruction, CV_NATIVE(m_Ptr), CV_FINALIZER());
};
CV_ASSERT_OFFSET(Coroutine, m_Ptr, 16)

// The two entry points through which the native scheduler drives enumerators and calls script
// methods by name with an argument it could not convert itself.
class SetupCoroutine final : public System::Object
{
public:
    // Steps the enumerator and stores its answer as one byte at the address.
    static void InvokeMoveNext(System::Object* enumerator, intptr_t returnValueAddress);
    // Calls the named method of the behaviour with the value as its one argument (none when the
    // value is null), converting it by the parameter type; the method's exceptions pass through.
    static System::Object* InvokeMember(System::Object* behaviour, cv::Str name, System::Object* value);
    CV_CLASS(SetupCoroutine, System::Object, CV_METHODS(InvokeMoveNext, InvokeMember));
};

}  // namespace VexraEngine
