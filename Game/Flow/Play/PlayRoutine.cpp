/*
 * Runs a coroutine body one step per MoveNext and leads finish, failure and disposal alike into
 * End, whose flag keeps OnEnd from running twice.
 */
#include "Game/Flow/Play/PlayRoutine.h"

namespace Game
{
PlayRoutine* PlayRoutine::Make(cv::Coroutine steps)
{
    auto* routine = cv::New<PlayRoutine>();
    routine->Bind(steps);
    return routine;
}

void PlayRoutine::Bind(cv::Coroutine coroutine)
{
    body = coroutine.AsEnumerator();
    steps = coroutine.Enumerator();
}

bool PlayRoutine::MoveNext()
{
    const int32_t resumeAt = state;
    // Set before the step runs, so a throw or a Dispose during the step leaves the routine
    // finished. Only a yield without disposal restores the count, from 0 to 1 on the first step.
    state = kFinished;
    if (resumeAt < 0 || body == nullptr)
    {
        End();
        return false;
    }
    bool yielded = false;
    try
    {
        yielded = steps == body ? steps->Resume() : body->MoveNext();
    }
    catch (...)
    {
        End();
        throw;
    }
    if (!yielded)
    {
        current = nullptr;
        completed = !disposing;
        End();
        return false;
    }
    current = steps == body ? steps->m_Current : body->get_Current();
    if (!disposing)
        state = resumeAt + 1;
    return true;
}

void PlayRoutine::Reset() { cv::ThrowByName("System", "NotSupportedException", "Specified method is not supported."); }

void PlayRoutine::Dispose()
{
    disposing = true;
    state = kFinished;
    End();
}

void PlayRoutine::End()
{
    if (ended)
        return;
    ended = true;
    OnEnd();
}
}  // namespace Game
