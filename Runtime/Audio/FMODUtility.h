#pragma once
// Checking the audio kit's results: a non-zero result is logged as an error
// "<file>(<line>) : Error executing <call> (<the kit's error text>)" with no object, and the
// caller goes on or stops as its operation says.
#include "Kits/FMOD/FMOD.h"

// Logs the error line of a failed call; answers false.
bool ReportFMODFailure(FMOD_RESULT result, const char* file, int line, const char* call);
// True for FMOD_OK; otherwise logs the error line and answers false.
inline bool CheckFMODCall(FMOD_RESULT result, const char* file, int line, const char* call)
{
    return result == FMOD_OK || ReportFMODFailure(result, file, line, call);
}
// The kit's text of a result ("Unknown error." past the last code).
const char* FMODErrorText(FMOD_RESULT result);

// The checks below log the file name that the checking file defines as VEXRA_AUDIO_SOURCE_FILE (a string
// literal, defined before its first check and undefined at its end).
// Runs a kit call and checks it with its own text.
#define FMOD_CHECKED(call) CheckFMODCall((call), VEXRA_AUDIO_SOURCE_FILE, __LINE__, #call)
// Checks a result with a call text given.
#define FMOD_CHECK_RESULT(result, text) CheckFMODCall((result), VEXRA_AUDIO_SOURCE_FILE, __LINE__, (text))
