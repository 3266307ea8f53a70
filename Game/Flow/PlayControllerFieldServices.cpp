// The play controller's side of the field service panels: the field-changed callback and the
// routine an upgrade starts.
#include "Game/Flow/PlayController.h"

namespace Game
{
void PlayController::InvokeFieldChanged()
{
    ++fieldChanges;
    if (fieldChanged != nullptr)
        fieldChanged->Invoke();
}

void PlayController::StartFieldRoutine()
{
    if (fieldRoutineFlag && fieldRoutine != nullptr)
        fieldRoutine->Invoke();
}
}  // namespace Game
