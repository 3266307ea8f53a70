// Runtime life cycle, images, invocation and the internal-call table.
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "Kits/Corvic/Assert.h"
#include "Kits/Corvic/GcInternal.h"
#include "Kits/Corvic/Runtime.h"

namespace cv
{
namespace
{
struct RuntimeState
{
    const ModuleEntry* modules = nullptr;
    size_t moduleCount = 0;
    std::vector<Image*>* images = nullptr;  // one per module, same index
    std::string* configDirectory = nullptr;
    std::string* assembliesPath = nullptr;
    std::string* domainName = nullptr;
    // The command line, copied: callers pass vectors that need not outlive the call.
    std::vector<std::string>* arguments = nullptr;
    std::vector<const char*>* argumentTexts = nullptr;
    int exceptionPolicy = 0;
    bool initialized = false;
    bool corlibRegistered = false;
};
RuntimeState& State()
{
    static RuntimeState state;
    return state;
}

struct InternalCallEntry
{
    InternalFunction function;
    uint32_t signatureTag;
};
struct InternalCallTable
{
    std::shared_mutex lock;
    std::map<std::string, InternalCallEntry, std::less<>> entries;
};
InternalCallTable& Calls()
{
    static InternalCallTable* table = new InternalCallTable();
    return *table;
}

SignatureMismatchReporter gMismatchReporter = nullptr;

void SetString(std::string*& slot, const char* value)
{
    if (slot == nullptr)
        slot = new std::string();
    *slot = value != nullptr ? value : "";
}

bool NameMatches(const char* wanted, const char* imageName)
{
    if (std::strcmp(wanted, imageName) == 0)
        return true;
    const char* slash = std::strrchr(imageName, '/');
    const char* base = slash != nullptr ? slash + 1 : imageName;
    const char* dot = std::strrchr(base, '.');
    const size_t length = dot != nullptr ? static_cast<size_t>(dot - base) : std::strlen(base);
    return std::strlen(wanted) == length && std::strncmp(wanted, base, length) == 0;
}
}  // namespace

namespace
{
std::atomic<AssertionReporter> s_AssertionReporter{nullptr};
}  // namespace

void SetAssertionReporter(AssertionReporter reporter) { s_AssertionReporter.store(reporter); }

void ReportAssertionFailure(const char* condition, const char* message, const char* file, int32_t line)
{
    if (AssertionReporter reporter = s_AssertionReporter.load())
    {
        reporter(condition, message, file, line);
        return;
    }
    std::fprintf(stderr, "%s:%d: Assertion failed: %s%s%s\n", file, int(line), condition, message != nullptr ? ": " : "",
                 message != nullptr ? message : "");
    std::abort();
}

void SetModules(const ModuleEntry* modules, size_t count)
{
    RuntimeState& state = State();
    CV_ASSERT_MSG(!state.initialized, "modules are set before Initialize");
    state.modules = modules;
    state.moduleCount = count;
    if (state.images == nullptr)
        state.images = new std::vector<Image*>();
    state.images->assign(count, nullptr);
}

void SetConfigDirectory(const char* path) { SetString(State().configDirectory, path); }
void SetAssembliesPath(const char* path) { SetString(State().assembliesPath, path); }
void SetCommandLine(int argc, const char* const* argv)
{
    RuntimeState& state = State();
    auto* copied = new std::vector<std::string>();
    for (int i = 0; argv != nullptr && i < argc; ++i)
        copied->emplace_back(argv[i] != nullptr ? argv[i] : "");
    auto* texts = new std::vector<const char*>();
    for (const std::string& argument : *copied)
        texts->push_back(argument.c_str());
    texts->push_back(nullptr);
    delete state.argumentTexts;
    delete state.arguments;
    state.arguments = copied;
    state.argumentTexts = texts;
}
int GetCommandLineCount() { return State().arguments != nullptr ? static_cast<int>(State().arguments->size()) : 0; }
const char* const* GetCommandLineArguments()
{
    return State().argumentTexts != nullptr ? State().argumentTexts->data() : nullptr;
}
void SetUnhandledExceptionPolicy(int policy) { State().exceptionPolicy = policy; }
const char* GetConfigDirectory() { return State().configDirectory != nullptr ? State().configDirectory->c_str() : ""; }
const char* GetAssembliesPath() { return State().assembliesPath != nullptr ? State().assembliesPath->c_str() : ""; }
const char* GetDomainName() { return State().domainName != nullptr ? State().domainName->c_str() : nullptr; }
bool IsInitialized() { return State().initialized; }

bool Initialize(const char* domainName, const char* runtimeVersion)
{
    RuntimeState& state = State();
    if (state.initialized)
        return false;
    (void)runtimeVersion;
    // Numbers print and parse the same everywhere: the numeric locale stays "C" whatever the
    // environment says (request texts, preferences and wire formats never see a decimal comma).
    std::setlocale(LC_NUMERIC, "C");
    if (!StartCollector())
        return false;
    AttachThread();
    Image* corlib = GetCorlibImage();
    if (!state.corlibRegistered)
    {
        corlib->name = "mscorlib.dll";
        corlib->assemblyName = "mscorlib";
        RegisterCorlib(corlib);
        corlib->opened = true;
        state.corlibRegistered = true;
    }
    SetString(state.domainName, domainName != nullptr ? domainName : "");
    state.initialized = true;
    return true;
}

void Shutdown()
{
    RuntimeState& state = State();
    if (!state.initialized)
        return;
    CV_ASSERT_MSG(IsMainThread(), "the runtime shuts down on its main thread");
    FinalizeAllObjects();
    state.initialized = false;
    // Class records and images stay valid: pointers into them may outlive the runtime's use.
}

Image* GetCorlibImage()
{
    return corlib::GetImage();
}

Image* OpenAssembly(const char* name)
{
    RuntimeState& state = State();
    if (name == nullptr || !state.initialized)
        return nullptr;
    if (NameMatches(name, "mscorlib.dll"))
        return GetCorlibImage();
    for (size_t i = 0; i < state.moduleCount; ++i)
    {
        const ModuleEntry& module = state.modules[i];
        if (!NameMatches(name, module.imageName) && std::strcmp(name, module.assemblyName) != 0)
            continue;
        Image*& image = (*state.images)[i];
        if (image == nullptr)
        {
            image = new Image();
            image->name = module.imageName;
            image->assemblyName = module.assemblyName;
        }
        if (!image->opened)
        {
            image->opened = true;
            if (module.registerClasses != nullptr)
                module.registerClasses(image);
        }
        return image;
    }
    return nullptr;
}

// --- Invocation ---------------------------------------------------------------------------------

System::Object* Invoke(const Method* method, System::Object* self, void** args, System::Exception** exception)
{
    *exception = nullptr;
    try
    {
        if (method == nullptr || method->invoker == nullptr)
            ThrowByName("System", "MissingMethodException", "Method not found.");
        if ((method->flags & kMethodStatic) == 0 && self == nullptr)
            ThrowNullReference();
        if (method->klass != nullptr && method->klass->staticConstructor != nullptr)
            RunStaticConstructor(method->klass);
    }
    catch (System::Exception* raised)
    {
        *exception = raised;
        return nullptr;
    }
    void* none[1] = {nullptr};
    return method->invoker(self, args != nullptr ? args : none, exception);
}

System::Object* InvokeConverted(const Method* method, System::Object* self, Array<System::Object*>* arguments,
                                System::Exception** exception)
{
    *exception = nullptr;
    void* slots[32];
    try
    {
        if (method == nullptr)
            ThrowByName("System", "MissingMethodException", "Method not found.");
        const int32_t count = arguments != nullptr ? arguments->Length() : 0;
        if (count != static_cast<int32_t>(method->parameterCount) || count > 32)
            ThrowByName("System.Reflection", "TargetParameterCountException", "Number of parameters specified does not match the expected number.");
        for (int32_t i = 0; i < count; ++i)
        {
            System::Object* argument = arguments->Elements()[i];
            const Class* parameter = method->parameters[i];
            if ((parameter->flags & kClassValueType) != 0)
            {
                if (argument == nullptr || !CanUnboxAs(argument->GetClass(), parameter))
                {
                    char have[256];
                    char want[256];
                    GetFullName(argument != nullptr ? argument->GetClass() : nullptr, have, sizeof(have));
                    GetFullName(parameter, want, sizeof(want));
                    char message[600];
                    std::snprintf(message, sizeof(message), "Object of type '%s' cannot be converted to type '%s'.",
                                  argument != nullptr ? have : "null", want);
                    ThrowByName("System", "ArgumentException", message);
                }
                slots[i] = Unbox(argument);
            }
            else
            {
                if (argument != nullptr && !IsInstance(argument, parameter))
                {
                    char have[256];
                    char want[256];
                    GetFullName(argument->GetClass(), have, sizeof(have));
                    GetFullName(parameter, want, sizeof(want));
                    char message[600];
                    std::snprintf(message, sizeof(message), "Object of type '%s' cannot be converted to type '%s'.",
                                  have, want);
                    ThrowByName("System", "ArgumentException", message);
                }
                slots[i] = argument;
            }
        }
    }
    catch (System::Exception* raised)
    {
        *exception = raised;
        return nullptr;
    }
    return Invoke(method, self, slots, exception);
}

System::Object* InvokeByName(System::Object* self, const char* name, void** args, int32_t count,
                             System::Exception** exception)
{
    *exception = nullptr;
    const Method* method = self != nullptr ? FindMethod(self->GetClass(), name, count) : nullptr;
    if (method == nullptr)
    {
        try
        {
            if (self == nullptr)
                ThrowNullReference();
            char className[256];
            GetFullName(self->GetClass(), className, sizeof(className));
            char message[600];
            std::snprintf(message, sizeof(message), "Method '%s.%s' not found.", className, name);
            ThrowByName("System", "MissingMethodException", message);
        }
        catch (System::Exception* raised)
        {
            *exception = raised;
        }
        return nullptr;
    }
    return Invoke(method, self, args, exception);
}

// --- Internal calls -----------------------------------------------------------------------------

void AddInternalCall(const char* name, InternalFunction function, uint32_t signatureTag)
{
    if (name == nullptr)
        return;
    InternalCallTable& table = Calls();
    std::unique_lock<std::shared_mutex> guard(table.lock);
    table.entries[name] = InternalCallEntry{function, signatureTag};
}

InternalFunction ResolveInternalCall(const char* name, uint32_t* signatureTag)
{
    if (name == nullptr)
        return nullptr;
    InternalCallTable& table = Calls();
    std::shared_lock<std::shared_mutex> guard(table.lock);
    auto found = table.entries.find(std::string_view(name));
    if (found == table.entries.end())
    {
        const char* paren = std::strchr(name, '(');
        if (paren == nullptr)
            return nullptr;
        found = table.entries.find(std::string_view(name, static_cast<size_t>(paren - name)));
        if (found == table.entries.end())
            return nullptr;
    }
    if (signatureTag != nullptr)
        *signatureTag = found->second.signatureTag;
    return found->second.function;
}

size_t InternalCallCount()
{
    InternalCallTable& table = Calls();
    std::shared_lock<std::shared_mutex> guard(table.lock);
    return table.entries.size();
}

void ClearInternalCalls()
{
    InternalCallTable& table = Calls();
    std::unique_lock<std::shared_mutex> guard(table.lock);
    table.entries.clear();
}

void SetSignatureMismatchReporter(SignatureMismatchReporter reporter)
{
    gMismatchReporter = reporter;
}

InternalFunction ResolveSlot(InternalCallSlot& slot)
{
    InternalFunction cached = __atomic_load_n(&slot.cached, __ATOMIC_ACQUIRE);
    if (cached != nullptr)
        return cached;
    uint32_t tag = 0;
    InternalFunction function = ResolveInternalCall(slot.fullName, &tag);
    if (function == nullptr)
        ThrowByName("System", "MissingMethodException", slot.fullName);
#ifndef NDEBUG
    if (tag != 0 && slot.signatureTag != 0 && tag != slot.signatureTag && gMismatchReporter != nullptr)
        gMismatchReporter(slot.fullName, slot.signatureTag, tag);
#endif
    __atomic_store_n(&slot.cached, function, __ATOMIC_RELEASE);
    return function;
}
}  // namespace cv
