#include "Runtime/Platform/WebConnection/WWWConnectionDelegate.h"

#include <map>
#include <mutex>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"

namespace
{
constexpr const char* kDefaultDelegateClass = "VexraWWWConnectionDelegate";
constexpr const char* kDefaultProviderClass = "VexraWWWRequestDefaultProvider";

struct Registry
{
    std::mutex mutex;
    std::map<std::string, WWWConnectionDelegateFactory> delegates;
    std::map<std::string, WWWRequestProviderFactory> providers;
    std::string delegateClass = kDefaultDelegateClass;
    std::string providerClass = kDefaultProviderClass;
    std::string selfSignedCAFile;

    Registry()
    {
        delegates[kDefaultDelegateClass] = []() -> VexraWWWConnectionDelegate* {
            return VEXRA_NEW(VexraWWWConnectionDelegate, MemLabel::WebRequest)();
        };
        delegates["VexraWWWConnectionSelfSignedCertDelegate"] = []() -> VexraWWWConnectionDelegate* {
            return VEXRA_NEW(VexraWWWConnectionSelfSignedCertDelegate, MemLabel::WebRequest)();
        };
        providers[kDefaultProviderClass] = []() -> VexraWWWRequestProvider* {
            return VEXRA_NEW(VexraWWWRequestDefaultProvider, MemLabel::WebRequest)();
        };
    }
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

// The factory of the class in force; on a name nobody registered, the assertion and the default.
template <class Factory>
Factory FindFactory(const std::map<std::string, Factory>& factories, const std::string& name, const char* fallback,
                    const char* failure)
{
    auto found = factories.find(name);
    if (found != factories.end() && found->second != nullptr)
        return found->second;
    ReportAssertionFailure("NSClassFromString(className)", failure, __FILE__, __LINE__);
    return factories.at(fallback);
}
}  // namespace

bool VexraWWWConnectionSelfSignedCertDelegate::HandleServerTrustChallenge(WWWServerTrust& trust)
{
    const std::string file = WWWGetSelfSignedCertCAFile();
    if (file.empty())
        return false;
    trust.extraCAFile = file;
    return true;
}

WWWURLRequest VexraWWWRequestDefaultProvider::AllocRequest(const char* method, const char* url,
                                                           const std::vector<std::pair<std::string, std::string>>& headers)
{
    WWWURLRequest request;
    request.method = method != nullptr ? method : "";
    request.url = url != nullptr ? url : "";
    request.headers = headers;
    return request;
}

void WWWRegisterConnectionDelegateClass(const char* name, WWWConnectionDelegateFactory factory)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.delegates[name != nullptr ? name : ""] = factory;
}

void WWWRegisterRequestProviderClass(const char* name, WWWRequestProviderFactory factory)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.providers[name != nullptr ? name : ""] = factory;
}

void WWWSetConnectionDelegateClassName(const char* name)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.delegateClass = name != nullptr && name[0] != 0 ? name : kDefaultDelegateClass;
}

void WWWSetRequestProviderClassName(const char* name)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.providerClass = name != nullptr && name[0] != 0 ? name : kDefaultProviderClass;
}

std::string WWWGetConnectionDelegateClassName()
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.delegateClass;
}

std::string WWWGetRequestProviderClassName()
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.providerClass;
}

namespace
{
// A new object of the class in force under the registry's lock; on a name nobody registered, or
// a factory that makes nothing, the assertion and an object of the default class.
template <class Object, class Default, class Factory>
Object* NewObjectOfClassInForce(const std::map<std::string, Factory>& factories, const std::string& className,
                                const char* fallback, const char* failure)
{
    Factory factory;
    {
        std::lock_guard<std::mutex> lock(GetRegistry().mutex);
        factory = FindFactory(factories, className, fallback, failure);
    }
    Object* made = factory();
    if (made == nullptr)
    {
        ReportAssertionFailure("made != nil", failure, __FILE__, __LINE__);
        made = VEXRA_NEW(Default, MemLabel::WebRequest)();
    }
    return made;
}
}  // namespace

VexraWWWConnectionDelegate* WWWNewConnectionDelegate()
{
    Registry& registry = GetRegistry();
    return NewObjectOfClassInForce<VexraWWWConnectionDelegate, VexraWWWConnectionDelegate>(
        registry.delegates, WWWGetConnectionDelegateClassName(), kDefaultDelegateClass,
        "You MUST subclass VexraWWWConnectionDelegate");
}

VexraWWWRequestProvider* WWWNewRequestProvider()
{
    Registry& registry = GetRegistry();
    return NewObjectOfClassInForce<VexraWWWRequestProvider, VexraWWWRequestDefaultProvider>(
        registry.providers, WWWGetRequestProviderClassName(), kDefaultProviderClass,
        "You MUST implement VexraWWWRequestProvider protocol");
}

void WWWSetSelfSignedCertCAFile(const char* path)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.selfSignedCAFile = path != nullptr ? path : "";
}

std::string WWWGetSelfSignedCertCAFile()
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.selfSignedCAFile;
}
