#include "Classes/ProcessHooks.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <string>
#include <typeinfo>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/Mono/ScriptingManager.h"

namespace
{
constinit std::terminate_handler s_PreviousTerminate = nullptr;
constinit bool s_Installed = false;
constinit UncaughtExceptionWriter s_Writer = nullptr;
constinit struct sigaction s_PreviousTrap = {};
// The report's text: kept ready, the trap handler formats into it without allocating.
constinit char s_TrapReport[16384] = {};

// The crash report of a script's unhandled exception: the process traps right after the binding
// kept the exception's texts (Runtime/Platform/CrashReport.h), on the main thread, with the log
// written out. The report goes to the log in one entry; then the handler installed before this
// one (or the default action, which ends the process with the signal) takes the trap.
void TrapHandler(int signal)
{
    if (HasManagedException())
    {
        std::snprintf(s_TrapReport, sizeof(s_TrapReport), "Unhandled managed exception: %s: %s\n%s",
                      GetCrashReportDetail(0), GetCrashReportDetail(1), GetCrashReportDetail(2));
        ReportMessage(s_TrapReport, 0, __FILE__, __LINE__, kLogModeError | kLogModeDontExtractStacktrace, 0);
        std::fflush(nullptr);
    }
    sigaction(SIGTRAP, &s_PreviousTrap, nullptr);
    std::raise(signal);
}

std::string ExceptionTypeName(const std::type_info* type)
{
    if (type == nullptr)
        return "unknown";
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type->name();
    std::free(demangled);
    return name;
}

void UncaughtExceptionHandler()
{
    std::string reason = "(no exception)";
    std::string name = "none";
    if (std::exception_ptr current = std::current_exception())
    {
        name = ExceptionTypeName(abi::__cxa_current_exception_type());
        try
        {
            std::rethrow_exception(current);
        }
        catch (const std::exception& exception)
        {
            reason = exception.what();
        }
        catch (...)
        {
            reason = "(not a standard exception)";
        }
    }
    void* frames[64];
    const int count = backtrace(frames, 64);
    std::string text = "Uncaught exception: " + name + ": " + reason + "\n";
    if (char** symbols = backtrace_symbols(frames, count))
    {
        for (int i = 0; i < count; ++i)
            text += std::string(i == 0 ? "" : " | ") + symbols[i];
        std::free(symbols);
    }
    if (s_Writer != nullptr)
        s_Writer(text.c_str());
    else
        std::fprintf(stderr, "%s\n", text.c_str());
    if (s_PreviousTerminate != nullptr)
        s_PreviousTerminate();
    std::abort();
}
}  // namespace

void EngineProcessStart() { GetTimeSinceStartup(); }

void IOSInstallUncaughtExceptionHandler()
{
    if (s_Installed)
        return;
    s_Installed = true;
    s_PreviousTerminate = std::set_terminate(&UncaughtExceptionHandler);
    struct sigaction trap = {};
    trap.sa_handler = &TrapHandler;
    sigemptyset(&trap.sa_mask);
    sigaction(SIGTRAP, &trap, &s_PreviousTrap);
}

void SetUncaughtExceptionWriter(UncaughtExceptionWriter writer) { s_Writer = writer; }

ScriptingArrayPtr ToManagedStringArray(const std::vector<core::string>& strings)
{
    const int32_t count = static_cast<int32_t>(strings.size());
    ScriptingArrayPtr array = ScriptingArray::New(Scripting::FindCorlibClass("System", "String"), 8, count);
    if (array == nullptr)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        ScriptingArray::SetStringElement(array, i, Scripting::NewStringWithLength(strings[i].c_str(), strings[i].size()));
    return array;
}
