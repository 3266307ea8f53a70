/*
 * Keeps a process-wide map from class name to integration pointer, filled by registration and read
 * by exact, case-sensitive lookup. Registering a name again replaces its pointer.
 */
#include "Kits/VRSDK/VRSDK.h"

#include <map>
#include <string>

namespace
{
std::map<std::string, const VRSDKIntegrationClass*>& Classes()
{
    // Built on first use, so a registration during static initialization finds it ready.
    static std::map<std::string, const VRSDKIntegrationClass*> classes;
    return classes;
}
}  // namespace

const VRSDKIntegrationClass* VRSDKLookUpClass(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const auto found = Classes().find(name);
    return found != Classes().end() ? found->second : nullptr;
}

void VRSDKRegisterClass(const char* name, const VRSDKIntegrationClass* integration)
{
    if (name == nullptr)
        return;
    if (integration == nullptr)
        Classes().erase(name);
    else
        Classes()[name] = integration;
}
