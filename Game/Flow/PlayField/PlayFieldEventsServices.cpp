// The play controller's side of the field service panels: the field-changed callback and the
// routine an upgrade starts.
#include "Game/Flow/Play/PlayController.h"

namespace Game
{
void PlayFieldEvents::InvokeFieldChanged()
{
    ++play.fieldChanges;
    if (play.fieldChanged != nullptr)
        play.fieldChanged->Invoke();
}

void PlayFieldEvents::StartFieldRoutine()
{
    if (play.fieldRoutineFlag && play.fieldRoutine != nullptr)
        play.fieldRoutine->Invoke();
}
}  // namespace Game
