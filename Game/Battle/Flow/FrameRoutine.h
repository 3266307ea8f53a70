#pragma once
// The common form of the battle flow's per-frame routines: a managed enumerator the play
// controller runs as a coroutine, one step a frame. The step number is 0 before the first step, 1
// while the routine runs and -1 once it ended or was disposed; MoveNext reads it and sets -1 at
// once, so a routine disposed during a step ends at its next MoveNext. Each step calls StepOnce
// (first: the routine's first step), which answers whether to yield one frame (the current value
// is then null) or to end. Reset is not supported. Main thread only.
//
//     class Fade final : public Game::FrameRoutine { bool StepOnce(bool first) override; ... };
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class FrameRoutine : public System::Object, public System::Collections::IEnumerator, public System::IDisposable
{
public:
    System::Object* CurrentValue = nullptr;
    bool Disposing = false;
    int32_t Step = 0;

    bool MoveNext() override;
    System::Object* get_Current() override { return CurrentValue; }
    [[noreturn]] void Reset() override;
    void Dispose() override
    {
        Disposing = true;
        Step = -1;
    }
    System::Object* CvObject() noexcept override { return this; }
    virtual bool StepOnce(bool first) = 0;

    CV_CLASS(FrameRoutine, System::Object, CV_NONSERIALIZED(CurrentValue, Disposing, Step),
             CV_INTERFACES(System::Collections::IEnumerator, System::IDisposable),
             CV_METHODS(MoveNext, get_Current, Reset, Dispose));
};
}  // namespace Game
