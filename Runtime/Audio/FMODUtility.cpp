/*
 * Turns a failed kit result into one logged error line and answers false in every case, so that
 * CheckFMODCall can return its answer directly.
 */
#include "Runtime/Audio/FMODUtility.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"

const char* FMODErrorText(FMOD_RESULT result) { return FMOD_ErrorString(result); }

bool ReportFMODFailure(FMOD_RESULT result, const char* file, int line, const char* call)
{
    core::string text = Format("%s(%d) : Error executing %s (%s)", file, line, call, FMODErrorText(result));
    ReportMessage(text.c_str(), 0, "", 0, kLogModeError, 0);
    return false;
}
