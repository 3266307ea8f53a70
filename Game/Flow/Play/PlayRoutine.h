#pragma once
// The common form of the game's timed routines: a plain managed enumerator the engine's coroutine
// stage advances once per frame (VexraEngine.MonoBehaviour::StartCoroutine), whose steps are a
// coroutine body:
//
//     auto* routine = Game::PlayRoutine::Make(FadeSteps(quad));   // state 0, not started
//     manager->StartCoroutine(routine);
//
// `current` is the value last yielded (null: resume next frame, or a wait), `state` 0 when made,
// the count of yields taken while it runs and -1 once it finished, failed or was disposed.
// MoveNext reads the state and sets -1 at once; a routine disposed during a step therefore ends
// at its next MoveNext. Reset raises NotSupportedException. An exception of a step leaves through
// MoveNext (the engine logs it and drops the routine). OnEnd runs exactly once when the routine
// ends by any of these paths: what a routine holds (a UI lock, a flag) is released there. Main
// thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class PlayRoutine : public System::Object, public System::Collections::IEnumerator, public System::IDisposable
{
public:
    static constexpr int32_t kFinished = -1;

    System::Collections::IEnumerator* body = nullptr;
    // The body while it is the coroutine Bind gave it (the runtime's coroutine class, resumed and
    // read without the interface), else null.
    cv::CoroutineEnumerator* steps = nullptr;
    System::Object* current = nullptr;
    bool disposing = false;
    int32_t state = 0;
    bool ended = false;
    // The body ran to its end (not failed, not disposed).
    bool completed = false;

    // A routine of the body's steps (the body is not started).
    static PlayRoutine* Make(cv::Coroutine body);

    bool MoveNext() override;
    System::Object* get_Current() override { return current; }
    [[noreturn]] void Reset() override;
    void Dispose() override;
    System::Object* CvObject() noexcept override { return this; }
    bool IsFinished() const { return state == kFinished; }

    // Called once when the routine ends (finished, failed or disposed).
    virtual void OnEnd() {}

    CV_CLASS(PlayRoutine, System::Object, CV_NONSERIALIZED(body, steps, current, disposing, state, ended, completed),
             CV_INTERFACES(System::Collections::IEnumerator, System::IDisposable),
             CV_METHODS(MoveNext, get_Current, Reset, Dispose));

protected:
    void Bind(cv::Coroutine coroutine);

private:
    void End();
};
}  // namespace Game
