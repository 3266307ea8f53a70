#pragma once
// One entry of the action sequence (ActionSequencer.h), the actor that performs it and the
// sequence's listener. An entry's Finish tells the sequencer that its action is over.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class SequenceEntry;

// What performs an entry's action (a battle unit for its own entry, a trigger for the entries it
// makes).
class ISequenceActor : public System::Interface
{
public:
    virtual void Execute(int32_t kind, int64_t argument) = 0;
    virtual void OnCycleReset() = 0;
    virtual bool CanAct(SequenceEntry* entry) = 0;
    virtual void OnCannotAct() = 0;
    CV_INTERFACE(ISequenceActor);

protected:
    ~ISequenceActor() = default;
};

// Told about cycles and consulted after errors (the play controller).
class ISequencerListener : public System::Interface
{
public:
    virtual void OnCycleStarted(int32_t cycle, int32_t parameter) = 0;
    virtual void ResumeEntry(SequenceEntry* entry, int32_t value) = 0;
    virtual cv::Str GetStateName() = 0;
    CV_INTERFACE(ISequencerListener);

protected:
    ~ISequencerListener() = default;
};

using SequencerGate = cv::Delegate<bool()>;
using SequencerCallback = cv::Delegate<void()>;

class SequenceEntry final : public System::Object
{
public:
    int32_t Priority = 0;
    bool IsDone = false;
    bool IsRunning = false;
    // The unit's key: identifies the unit across copies of its entry.
    int64_t UnitKey = 0;
    cv::Str DisplayName = cv::EmptyString();
    cv::Str Label = cv::EmptyString();
    // 0 for a registered entry, 1 to 8 for a copy made by Enqueue.
    int32_t Kind = 0;
    int32_t RunCount = 0;
    int64_t Argument = 0;
    ISequenceActor* Actor = nullptr;

    SequenceEntry() = default;
    // A copy: key, names and actor of the other entry; run count, flags, kind, priority and
    // argument start afresh.
    static SequenceEntry* CopyOf(SequenceEntry* other);

    // Marks the entry done and tells the sequencer (which then moves on); a registered entry whose
    // copy is acting finishes that copy (ActionSequencer::ActingEntryFor).
    void Finish();
    // Asks the actor; when it can act, starts the entry (true), else tells it (false).
    bool TryStart();
    void Start();
    void ResetForCycle();
    // Both flags cleared; with full, the run count too.
    void Reset(bool full);
    bool IsIdle() const { return !IsDone && !IsRunning; }
    void MarkDoneAndRunning();
    bool HasRun() const { return RunCount > 0; }
    bool get_IsDone() const { return IsDone; }
    void set_Actor(ISequenceActor* actor) { Actor = actor; }

    CV_CLASS(SequenceEntry, System::Object,
             CV_NONSERIALIZED(Priority, IsDone, IsRunning, UnitKey, DisplayName, Label, Kind, RunCount, Argument, Actor));
};

}  // namespace Game
