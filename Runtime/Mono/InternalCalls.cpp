#include "Runtime/Mono/InternalCalls.h"

#include <cstring>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/BaseObject.h"

namespace
{
#define VEXRA_ICALL VEXRA_ICALL_ROW
const InternalCallRow kInternalCalls[] = {
#include "Runtime/Mono/InternalCallList.h"
};
#undef VEXRA_ICALL

void RegisterRow(const InternalCallRow& row)
{
    // Registered under the name without its parameter list.
    char name[512];
    const char* paren = std::strchr(row.fullName, '(');
    size_t length = paren != nullptr ? static_cast<size_t>(paren - row.fullName) : std::strlen(row.fullName);
    if (length >= sizeof(name))
        length = sizeof(name) - 1;
    std::memcpy(name, row.fullName, length);
    name[length] = '\0';
    cv::AddInternalCall(name, row.function, row.signatureTag);
}

constinit const InternalCallInstaller* gInstallers = nullptr;
constinit size_t gInstallerCount = 0;
}  // namespace

void RegisterInternalCallRows(const InternalCallRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        RegisterRow(rows[i]);
}

void SetInternalCallInstallers(const InternalCallInstaller* installers, size_t count)
{
    gInstallers = installers;
    gInstallerCount = count;
}

int32_t Object_GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return static_cast<int32_t>(Object::GetOffsetOfInstanceID());
}

void RegisterInternalCall(const char* name, const void* function)
{
    cv::AddInternalCall(name, reinterpret_cast<cv::InternalFunction>(const_cast<void*>(function)), 0);
}

void ReportInternalCallSignatureMismatch(const char* fullName, uint32_t expected, uint32_t registered)
{
    const core::string message = Format("Internal call %s is called with signature %08x but registered with %08x",
                                        fullName, expected, registered);
    ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, 0);
}

void InstallInternalCallTable()
{
    cv::SetSignatureMismatchReporter(&ReportInternalCallSignatureMismatch);
    RegisterInternalCallRows(kInternalCalls, sizeof(kInternalCalls) / sizeof(kInternalCalls[0]));
    for (size_t i = 0; i < gInstallerCount; ++i)
        gInstallers[i]();
}
