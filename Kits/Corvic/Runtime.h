#pragma once
// The Corvic runtime: start-up and shutdown, images (assemblies as registered modules), class and
// method lookups, GC handles, threads, collection and finalizers, invocation, internal calls.
#include <cstddef>
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"

namespace cv
{
// --- Life cycle ---------------------------------------------------------------------------------

// A module registers its classes into its image, in order (no self-registering statics).
using ModuleRegistration = void (*)(Image* image);
struct ModuleEntry
{
    const char* imageName;      // "VexraEngine.dll"
    const char* assemblyName;   // "VexraEngine"
    ModuleRegistration registerClasses;
};

// Modules known to the process; set before Initialize. The core library is always present.
void SetModules(const ModuleEntry* modules, size_t count);

void SetConfigDirectory(const char* path);
void SetAssembliesPath(const char* path);
void SetCommandLine(int argc, const char* const* argv);
// The process's command line as SetCommandLine gave it, copied (0 and null before it did; the
// arguments null-terminated).
int GetCommandLineCount();
const char* const* GetCommandLineArguments();
void SetUnhandledExceptionPolicy(int policy);
// Starts the collector (interior pointers on), attaches the calling thread as the main thread,
// creates the root domain and registers the core library. The C numeric locale stays "C". Returns
// false when called twice without Shutdown or when the collector cannot start.
bool Initialize(const char* domainName, const char* runtimeVersion = "v2.0.50727");
// Runs the finalizer of every object that has one, reachable or not (as a domain unload does),
// on the main thread; the runtime is then no longer initialized.
void Shutdown();
bool IsInitialized();
const char* GetDomainName();
const char* GetConfigDirectory();
const char* GetAssembliesPath();

// Opens an assembly of a registered module by file name (also by its last path component without
// extension); registers its classes on first open. Null when no module has that name.
Image* OpenAssembly(const char* name);
Image* GetCorlibImage();
const char* GetImageName(const Image* image);

// --- Lookups ------------------------------------------------------------------------------------

// A top-level class by namespace and name (nested classes are not found this way).
Class* ClassFromName(const Image* image, const char* nameSpace, const char* name);
// Nested class by name.
Class* NestedClass(const Class* outer, const char* name);
// Methods: the first of the name in the class's own methods with the parameter count (-1 any).
Method* ClassOwnMethod(const Class* klass, const char* name, int32_t parameterCount = -1);
// Searching the parents too.
Method* FindMethod(const Class* klass, const char* name, int32_t parameterCount = -1);
// A field by name, searching the parents too.
Field* FindField(const Class* klass, const char* name);
// The override of a method for an object's class (same name and parameter count, the most
// derived declaration); the method itself when none.
Method* GetVirtualMethod(const System::Object* object, Method* method);
bool HasAttribute(const Attribute* attributes, uint32_t count, const Class* attributeClass);
// The full name "Namespace.Outer/Inner".
void GetFullName(const Class* klass, char* buffer, size_t size);
// The bytes one element of this class takes in an array (-1 for classes that cannot be elements).
int32_t ArrayElementSize(const Class* klass);

// --- Objects ------------------------------------------------------------------------------------

// The parameterless ".ctor": runs it when the class (or a parent) registers one.
void RunDefaultConstructor(System::Object* object, System::Exception** exception);

// --- GC handles ---------------------------------------------------------------------------------

// 32-bit handles; 0 is never a valid handle.
uint32_t NewStrongHandle(System::Object* object);
// A weak handle (not tracking resurrection): reads null once the target is collected.
uint32_t NewWeakHandle(System::Object* object);
System::Object* HandleTarget(uint32_t handle);
void FreeHandle(uint32_t handle);

// --- Collector, threads, finalizers ---------------------------------------------------------------

void CollectGarbage();
size_t HeapSize();
// A collection every n managed allocations (0 off), the first after 1 to n of them as the seed
// gives (seed % n allocations are counted as made).
void SetGCStress(uint32_t everyNAllocations);
// A collection after pseudo-random counts of 1 to 2n - 1 managed allocations, n on average (0 off),
// drawn from the seed: the same collections in every run with the same seed, at every position of
// a repeating allocation pattern. GetGCStress gives n. Under either setting each thread counts its
// own allocations and draws its own points (the main thread from the seed, the others from the
// seed and the order in which they first allocate), so one thread's points never move with
// another's allocations; a new setting restarts every thread's.
void SetSampledGCStress(uint32_t meanAllocations);
uint32_t GetGCStress();
// The seed the two settings above start from when set (0 at start-up; seed 0 draws the intervals
// of the one fixed seed the runs had before they took seeds).
void SetGCStressSeed(uint64_t seed);
uint64_t GetGCStressSeed();
// The stress run of the environment, set at start-up: CORVIC_GC_STRESS=n collects every n
// allocations, ~n after sampled intervals of n on average; ":SEED" after either (~24:5) gives
// the seed, else CORVIC_GC_STRESS_SEED does (so that a CTest test whose own environment sets
// CORVIC_GC_STRESS runs with a seed from outside), else it is 0. A setting that is no such text is
// reported on standard error and makes no stress collections. The run writes to standard error
// "collector stress: a collection after 24 managed allocations on average with seed 5
// (CORVIC_GC_STRESS=~24:5 repeats the run)" when it starts, and the same seed text after
// "collector stress: signal N" when a crash signal (SEGV, BUS, FPE, ILL, ABRT) ends it: its handler
// writes only prepared bytes, then hands the signal to the handler before it (a sanitizer's) or to
// its default action.
// Writes "collector stress: <event>" and the seed text on standard error during such a run (a
// test's failure: Kits/Corvic/Tests/StressFailureReport.h); nothing otherwise.
void ReportGCStress(const char* event);
// Holds the stress run's collections off on the calling thread while it lives (it nests, and does
// nothing without a stress run), for a build that a process repeats many times over with the same
// allocation pattern (each test's fresh master data): its first run met the stress at every
// statement, and each repeat would spend seconds collecting over the same pattern again. The
// sampled intervals resume where they stopped.
class GCStressPause
{
public:
    GCStressPause();
    ~GCStressPause();
    GCStressPause(const GCStressPause&) = delete;
    GCStressPause& operator=(const GCStressPause&) = delete;
};
// Runs the finalizers of unreachable objects; only on the main thread (elsewhere it does nothing).
// Returns the number run.
size_t RunPendingFinalizers();
size_t PendingFinalizerCount();

// The runtime's record of an attached thread.
struct Thread;
// Lets threads other than the main one attach from now on. The collector then locks its
// allocations and starts its parallel markers, so a process that never attaches a second thread
// never starts them. Called on the main thread (at most the first call acts) before starting a
// thread that will attach; a thread attaching without it enables it itself, which is safe only
// while the main thread makes no managed allocation (it waits for that thread, say).
void EnableThreadAttach();
// Whether EnableThreadAttach has acted (on any thread).
bool IsThreadAttachEnabled();
Thread* AttachThread();
void DetachThread(Thread* thread);
Thread* CurrentThread();
bool IsThreadAttached();
bool IsMainThread();
// Attaches on construction when needed; the thread stays attached afterwards.
class ThreadScope
{
public:
    ThreadScope() { if (!IsThreadAttached()) AttachThread(); }
};

// Liveness walk: reports every object of a filter class reachable from a root object or from
// the registered statics. Conservative (it may report too much, never too little).
using LivenessCallback = void (*)(System::Object* object, void* userData);
struct LivenessState;
LivenessState* LivenessBegin(const Class* filter, LivenessCallback callback, void* userData);
void LivenessFromRoot(LivenessState* state, System::Object* root);
void LivenessFromStatics(LivenessState* state);
void LivenessEnd(LivenessState* state);

// Static state of managed classes: a block in scanned memory that lives for the process, so the
// collector sees the references it holds.
void* AllocateStatics(size_t size);
template <class T>
T& Statics()
{
    static T* block = new (AllocateStatics(sizeof(T))) T();
    return *block;
}

// --- Invocation -----------------------------------------------------------------------------------

// Calls a method. For an instance method self is the object; for a method of a value type self
// is a box. Returns the result (boxed for values), null for void or after an exception, which is
// stored in *exception (required).
System::Object* Invoke(const Method* method, System::Object* self, void** args, System::Exception** exception);
// The same with the arguments in a managed array of objects, converted to the parameter types
// (boxed values are unboxed); a count or type mismatch gives TargetParameterCountException or
// ArgumentException.
System::Object* InvokeConverted(const Method* method, System::Object* self, Array<System::Object*>* arguments,
                                System::Exception** exception);
// Invocation by name: the first method of that name and parameter count on the object's class.
// A missing method gives MissingMethodException.
System::Object* InvokeByName(System::Object* self, const char* name, void** args, int32_t count,
                             System::Exception** exception);

// --- Internal calls -------------------------------------------------------------------------------

using InternalFunction = void (*)();
// Adds or replaces the entry of a name ("Namespace.Class::Method"); the name is copied.
void AddInternalCall(const char* name, InternalFunction function, uint32_t signatureTag = 0);
// The whole string first, then the part before the first "("; null when neither is registered.
InternalFunction ResolveInternalCall(const char* name, uint32_t* signatureTag = nullptr);
size_t InternalCallCount();
void ClearInternalCalls();  // tests only

// The per-method cache of the managed side of an internal call: resolved on the first call; a
// miss raises MissingMethodException with the full text and is tried again on the next call. In
// debug builds a signature tag that differs from the registered one is reported at resolution.
struct InternalCallSlot
{
    const char* fullName;     // with its parameter list
    uint32_t signatureTag;
    InternalFunction cached;
};
InternalFunction ResolveSlot(InternalCallSlot& slot);
// Reports a signature mismatch (debug builds): set by the embedder to reach its log.
using SignatureMismatchReporter = void (*)(const char* fullName, uint32_t expected, uint32_t registered);
void SetSignatureMismatchReporter(SignatureMismatchReporter reporter);
}  // namespace cv
