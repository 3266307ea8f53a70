/*
 * Keeps two small tables of strings, one written by the exception handler and one by engine
 * callbacks, and hands out pointers into them by slot. The engine-initialized callback fills three
 * identifier slots; the analytics callback rewrites the fourth on its own at each session event.
 * Readers only check the index and return the stored buffer, so a pointer stays good until its
 * slot is assigned again. The trap reads none of this state.
 */
#include "Runtime/Platform/CrashReport.h"

#include <csignal>
#include <cstdlib>
#include <string>

#include "Kits/UIKit/Bundle.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/VersionNumber.h"

namespace
{
constinit bool s_ManagedException = false;
std::string s_Details[3];
std::string s_Identifiers[kCrashIdentifierCount];

void CopyEngineIdentifiers()
{
    s_Identifiers[kCrashEngineVersion] = GetEngineVersionString();
    s_Identifiers[kCrashBuildIdentifier] = uikit::Bundle::Main().GetInfoString("CFBundleVersion", "");
    // The platform hands out no device identifier here (the scripts read null as well).
    s_Identifiers[kCrashDeviceIdentifier] = "unknown";
}

void CopyAnalyticsSession(int32_t, uint64_t sessionID, uint64_t)
{
    // Id 0 stands for no session and empties the slot, so a reader gets "" and not "0".
    s_Identifiers[kCrashAnalyticsSession] = sessionID != 0 ? std::to_string(sessionID) : std::string();
}
}  // namespace

void IOSTrap()
{
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("int3");
#else
    std::raise(SIGTRAP);
#endif
    // Reached when the trap comes back, for example when a debugger continues past it or a SIGTRAP
    // handler returns. The function is declared noreturn, so control must not run off its end.
    std::abort();
}

void NativeUnhandledExceptionHandler(const char* exceptionName, const char* message, const char* stackTrace)
{
    s_ManagedException = true;
    const char* texts[3] = {exceptionName, message, stackTrace};
    // A std::string must not be assigned a null pointer, so null becomes "" first, which also
    // wipes the text of an earlier report.
    for (int32_t i = 0; i < 3; ++i)
        s_Details[i] = texts[i] != nullptr ? texts[i] : "";
}

bool HasManagedException() { return s_ManagedException; }

const char* GetCrashReportDetail(int32_t slot) { return slot >= 0 && slot < 3 ? s_Details[slot].c_str() : ""; }

void RegisterCrashDetailCallbacks()
{
    GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
    if (!callbacks.engineInitialized.IsRegistered(&CopyEngineIdentifiers))
        callbacks.engineInitialized.Register(&CopyEngineIdentifiers);
    if (!callbacks.analyticsSessionEvent.IsRegistered(&CopyAnalyticsSession))
        callbacks.analyticsSessionEvent.Register(&CopyAnalyticsSession);
}

void UnregisterCrashDetailCallbacks()
{
    GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
    callbacks.engineInitialized.Unregister(&CopyEngineIdentifiers);
    callbacks.analyticsSessionEvent.Unregister(&CopyAnalyticsSession);
}

const char* GetCrashReportIdentifier(int32_t slot)
{
    return slot >= 0 && slot < kCrashIdentifierCount ? s_Identifiers[slot].c_str() : "";
}
