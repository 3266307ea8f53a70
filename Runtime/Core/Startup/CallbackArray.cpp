/*
 * Keeps the full-array report out of the template, so CallbackArray.h needs no Log.h.
 */
#include "Runtime/Core/Startup/CallbackArray.h"

#include "Runtime/Core/Startup/Log.h"

void ReportCallbackRegistrationFailed()
{
    ReportMessage("Callback registration failed. Increase kMaxCallback.", 0, "", 100, kLogModeErrorWithFile, 0);
}
