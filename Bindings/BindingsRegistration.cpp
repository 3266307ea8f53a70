#include <cstring>

#include "Bindings/BindingsCalls.h"

namespace
{
// One registration row: the full managed name (registered under the part before "("), the native
// body and its signature tag.
struct InternalCallRow
{
    const char* fullName;
    cv::InternalFunction function;
    uint32_t signatureTag;
};

#define VEXRA_ROW(Static, Class, Ret, Member, Native, FullName, Params)                          \
    {FullName, reinterpret_cast<cv::InternalFunction>(static_cast<ICallFn_##Native*>(&Native)), \
     VEXRA_ROW_TAG(Ret, Params)},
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

void InstallBindingsInternalCalls()
{
    for (const InternalCallRow& row : kBindingCalls)
        RegisterRow(row);
    InstallPlayerPrefsByteStore();
    InstallTextRenderingScriptingHooks();
    InstallUIScriptingHooks();
    InstallAnimationScriptingHooks();
    InstallGameCenterScriptInvoker();
}
