/*
 * A coroutine that yields null once and ends when resumed.
 */
#include "Game/Scene/Effects/DelayedRoutineBehaviour.h"

namespace Game
{
cv::Coroutine DelayedRoutineBehaviour::WaitOneFrame() { co_yield nullptr; }
}  // namespace Game
