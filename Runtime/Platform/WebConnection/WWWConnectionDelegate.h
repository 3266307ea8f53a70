#pragma once
// What a host may put in place of the connection's defaults: the delegate (one object per
// connection; its hook may widen whom "https" peers are checked against) and the request provider
// (builds the request a connection sends from method, URL and header fields). Both are chosen by
// name from a registry of factories, before the first request:
//
//     WWWRegisterConnectionDelegateClass("GameDelegate", [] () -> VexraWWWConnectionDelegate* {
//         return VEXRA_NEW(GameDelegate, MemLabel::WebRequest)(); });
//     WWWSetConnectionDelegateClassName("GameDelegate");
//
// A name that is not registered is an assertion failure ("You MUST subclass
// VexraWWWConnectionDelegate", "You MUST implement VexraWWWRequestProvider protocol"); the
// connection then goes on with the default class. The registry and the names are guarded by one
// lock; factories run on the thread that creates the connection.
#include <string>
#include <utility>
#include <vector>

// The request a connection sends.
struct WWWURLRequest
{
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;   // in the order given
};

// An "https" peer's certificate check: the authorities it is checked against. Verification of
// the peer and of its host name is never turned off; a hook can only add an authority file.
struct WWWServerTrust
{
    std::string extraCAFile;   // also trusted, besides the system's or the trusted CA file
};

class VexraWWWConnectionDelegate
{
public:
    virtual ~VexraWWWConnectionDelegate() = default;
    // The challenge hook for the server's certificate; true when it handled the challenge.
    // The base handles nothing: the standard check decides.
    virtual bool HandleServerTrustChallenge(WWWServerTrust&) { return false; }
};

// Trusts one more authority file, named by WWWSetSelfSignedCertCAFile (none while it is empty),
// for servers whose certificates a private authority signed.
class VexraWWWConnectionSelfSignedCertDelegate : public VexraWWWConnectionDelegate
{
public:
    bool HandleServerTrustChallenge(WWWServerTrust& trust) override;
};

class VexraWWWRequestProvider
{
public:
    virtual ~VexraWWWRequestProvider() = default;
    // A new request for the method, URL and header fields.
    virtual WWWURLRequest AllocRequest(const char* method, const char* url,
                                       const std::vector<std::pair<std::string, std::string>>& headers) = 0;
};

// Sets method, URL and every header field as given.
class VexraWWWRequestDefaultProvider : public VexraWWWRequestProvider
{
public:
    WWWURLRequest AllocRequest(const char* method, const char* url,
                               const std::vector<std::pair<std::string, std::string>>& headers) override;
};

// Factories return objects allocated with VEXRA_NEW under MemLabel::WebRequest (the connection
// deletes them so).
using WWWConnectionDelegateFactory = VexraWWWConnectionDelegate* (*)();
using WWWRequestProviderFactory = VexraWWWRequestProvider* (*)();

// Registers (or replaces) the factory of a class name. "VexraWWWConnectionDelegate",
// "VexraWWWConnectionSelfSignedCertDelegate" and "VexraWWWRequestDefaultProvider" are built in.
void WWWRegisterConnectionDelegateClass(const char* name, WWWConnectionDelegateFactory factory);
void WWWRegisterRequestProviderClass(const char* name, WWWRequestProviderFactory factory);
// The class names in force (null or empty: the default again).
void WWWSetConnectionDelegateClassName(const char* name);
void WWWSetRequestProviderClassName(const char* name);
std::string WWWGetConnectionDelegateClassName();
std::string WWWGetRequestProviderClassName();

// New objects of the classes in force (the default one after the assertion failure of a name
// that is not registered).
VexraWWWConnectionDelegate* WWWNewConnectionDelegate();
VexraWWWRequestProvider* WWWNewRequestProvider();

// The extra authority file of the self-signed-certificate delegate (a setting of the host).
void WWWSetSelfSignedCertCAFile(const char* path);
std::string WWWGetSelfSignedCertCAFile();
