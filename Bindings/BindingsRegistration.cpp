#include <cstring>

#include "Bindings/BindingsCalls.h"

namespace
{
#define VEXRA_ROW(Static, Class, Ret, Member, Native, FullName, Params)                          \
    {FullName, reinterpret_cast<cv::InternalFunction>(static_cast<ICallFn_##Native*>(&Native)), \
     InternalCallSignatureTag(#Ret VEXRA_ROW_STRINGIZE Params)},
const InternalCallRow kBindingCalls[] = {
#include "ScriptingAPI/Members/AllMembers.h"
};
#undef VEXRA_ROW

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
}  // namespace

void RegisterInternalCallRows(const InternalCallRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        RegisterRow(rows[i]);
}

void RegisterInternalCall(const char* name, const void* function)
{
    cv::AddInternalCall(name, reinterpret_cast<cv::InternalFunction>(const_cast<void*>(function)), 0);
}

void InstallBindingsInternalCalls()
{
    RegisterInternalCallRows(kBindingCalls, sizeof(kBindingCalls) / sizeof(kBindingCalls[0]));
}
