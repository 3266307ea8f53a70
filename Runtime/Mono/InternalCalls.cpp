/*
 * Keeps a borrowed array of installer functions and runs it in order, after routing the runtime's
 * error reports to the engine log. The setter has to come before InstallInternalCallTable;
 * otherwise the count is still zero and nothing is installed.
 */
#include "Runtime/Mono/InternalCalls.h"

#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
constinit const InternalCallInstaller* gInstallers = nullptr;
constinit size_t gInstallerCount = 0;

// A format String.Format could not read, as an error of the engine's log.
void ReportFormatError(const char* message)
{
    ReportMessage(message, 0, __FILE__, __LINE__, kLogModeError, 0);
}
}  // namespace

void SetInternalCallInstallers(const InternalCallInstaller* installers, size_t count)
{
    // The array isn't copied, so it must stay valid until InstallInternalCallTable has walked it.
    gInstallers = installers;
    gInstallerCount = count;
}

void ReportInternalCallSignatureMismatch(const char* fullName, uint32_t expected, uint32_t registered)
{
    const core::string message = Format("Internal call %s is called with signature %08x but registered with %08x",
                                        fullName, expected, registered);
    ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, 0);
}

void InstallInternalCallTable()
{
    // Both reporters are set ahead of the loop, so they are already in place while installers run.
    cv::SetSignatureMismatchReporter(&ReportInternalCallSignatureMismatch);
    cv::SetFormatErrorReporter(&ReportFormatError);
    for (size_t i = 0; i < gInstallerCount; ++i)
        gInstallers[i]();
}
