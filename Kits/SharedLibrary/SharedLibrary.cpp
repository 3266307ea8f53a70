#include "Kits/SharedLibrary/SharedLibrary.h"

#include <dlfcn.h>

namespace sharedlib
{
void* Open(const char* soname, std::string& failure)
{
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        const char* reason = dlerror();
        failure = reason != nullptr ? reason : std::string(soname) + " was not found";
    }
    return library;
}

void Close(void* library)
{
    if (library != nullptr)
        dlclose(library);
}

void* EntryLookup::Find(const char* name)
{
    for (size_t i = 0; i < m_Count; ++i)
        if (void* address = m_Libraries[i] != nullptr ? dlsym(m_Libraries[i], name) : nullptr)
            return address;
    m_Failure += m_Failure.empty() ? "missing " : ", ";
    m_Failure += name;
    m_Complete = false;
    return nullptr;
}
}  // namespace sharedlib
