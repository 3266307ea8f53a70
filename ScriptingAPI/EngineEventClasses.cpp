// Engine events: the persistent binding through the class registry, the call lists and the
// argument-less event (EngineEvents.h).
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/EngineEvents.h"

namespace VexraEngine::Events
{
namespace
{
// Gives an owned copy, so the buffer from cv::StringToUTF8Malloc can be freed here and callers
// have nothing to release. Null text and empty text both come back as an empty string; a caller
// that must tell them apart has to test the cv::Str first.
std::string Utf8(const cv::Str& text)
{
    if (text.IsNull())
        return std::string();
    char* bytes = cv::StringToUTF8Malloc(text.Get());
    std::string copy(bytes != nullptr ? bytes : "");
    std::free(bytes);
    return copy;
}

std::string FullName(const cv::Class* klass)
{
    char buffer[512];
    cv::GetFullName(klass, buffer, sizeof(buffer));
    return buffer;
}

// A class by "Namespace.Name" in an image, or null.
cv::Class* ClassInImage(const cv::Image* image, const std::string& fullName)
{
    if (image == nullptr || fullName.empty())
        return nullptr;
    // The last dot separates the namespace from the name: "VexraEngine.Events.VexraEvent" gives
    // "VexraEngine.Events" and "VexraEvent". Without a dot the namespace is empty and the whole
    // text is the name.
    const size_t dot = fullName.rfind('.');
    const std::string nameSpace = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
    const std::string name = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    return cv::ClassFromName(image, nameSpace.c_str(), name.c_str());
}

std::string Trimmed(const std::string& text)
{
    // Strips spaces only, not tabs or line ends. For " ab " the first kept index is 1 and the last
    // is 2, so the length is 2 - 1 + 1 = 2. Text made of spaces alone becomes empty, which
    // ClassInImage answers with null.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "Type, Assembly[, ...]" looked up without raising: in the named assembly, else (no assembly) in
// the engine assembly and then the core library.
cv::Class* LookUpTypeName(const std::string& qualified)
{
    // With no comma, find gives npos and substr(0, npos) takes the whole text, so the type name is
    // right in both cases.
    const size_t comma = qualified.find(',');
    const std::string typeName = Trimmed(qualified.substr(0, comma));
    if (comma == std::string::npos)
    {
        if (cv::Class* found = ClassInImage(cv::OpenAssembly("VexraEngine"), typeName))
            return found;
        return ClassInImage(cv::GetCorlibImage(), typeName);
    }
    const std::string rest = qualified.substr(comma + 1);
    const std::string assembly = Trimmed(rest.substr(0, rest.find(',')));
    // A comma with nothing behind it ("A.B,") ends in null and does not fall back to the engine
    // assembly as a name without a comma does.
    if (assembly.empty())
        return nullptr;
    if (assembly == "mscorlib")
        return ClassInImage(cv::GetCorlibImage(), typeName);
    return ClassInImage(cv::OpenAssembly(assembly.c_str()), typeName);
}
}  // namespace

// --- Argument record, listener, group -----------------------------------------------------------------

void PersistentListenerArgument::TrimTypeName()
{
    if (cv::Str::IsNullOrEmpty(m_ObjectArgumentAssemblyTypeName))
        return;
    const std::string name = Utf8(m_ObjectArgumentAssemblyTypeName);
    size_t cut = std::string::npos;
    for (const char* marker : {", Version=", ", Culture=", ", PublicKeyToken="})
    {
        const size_t at = name.find(marker);
        if (at != std::string::npos && (cut == std::string::npos || at < cut))
            cut = at;
    }
    if (cut != std::string::npos)
        m_ObjectArgumentAssemblyTypeName = cv::Str(name.substr(0, cut).c_str());
}

// An empty or unresolvable name gives the engine's Object class, not null. FindMethod and
// CreateObjectArgumentCall both take the type from here, so the parameter type searched for and
// the type the argument is checked against agree.
const cv::Class* PersistentListenerArgument::ResolveObjectArgumentClass() const
{
    const cv::Class* fallback = VexraEngine::Object::StaticClass();
    if (cv::Str::IsNullOrEmpty(m_ObjectArgumentAssemblyTypeName))
        return fallback;
    const std::string stored = Utf8(m_ObjectArgumentAssemblyTypeName);
    if (stored.find(',') == std::string::npos)
    {
        // A name stored without an assembly is tried in the engine assembly first. If that fails,
        // the lookup below goes through the engine assembly and then the core library. A name that
        // has a comma skips this step and is looked up once, as stored.
        if (cv::Class* found = LookUpTypeName(stored + ", VexraEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"))
            return found;
    }
    if (cv::Class* found = LookUpTypeName(stored))
        return found;
    return fallback;
}

PersistentListenerArgument* PersistentListener::get_arguments()
{
    // Made on first request and kept in the entry, so callers can read the stored arguments
    // without a null test, even for an entry that never had any.
    if (m_Arguments == nullptr)
        m_Arguments = cv::New<PersistentListenerArgument>();
    return m_Arguments;
}

// Tests the target and the method name only. An entry switched off still counts as valid here;
// CreateRuntimeCall is what drops it. The target is compared through cv::Ref and not as a raw
// pointer.
bool PersistentListener::IsValid() const
{
    return cv::Ref<VexraEngine::Object>(m_Target) != nullptr && !cv::Str::IsNullOrEmpty(m_MethodName);
}

// Turns a stored entry into a call object, or returns null when the event is null, the entry is
// Off, no method fits or the mode is unknown. BuildCalls leaves such entries out. The method is
// looked up before anything is built because the call constructors raise on a null method. On and
// RuntimeOnly are treated alike.
ListenerCallBase* PersistentListener::CreateRuntimeCall(VexraEventBase* event)
{
    if (event == nullptr || m_CallState == ListenerCallState::Off)
        return nullptr;
    const cv::Method* method = event->FindMethod(this);
    if (method == nullptr)
        return nullptr;
    PersistentListenerArgument* arguments = get_arguments();
    switch (m_Mode)
    {
    // The event itself picks the kind of call, since its arguments arrive at invocation. The other
    // modes either take no argument or carry the value stored in the entry, copied into the call
    // when it is built.
    case PersistentListenerMode::EventDefined:
        return event->CreateEventCall(m_Target, method);
    case PersistentListenerMode::Void:
        return cv::New<ListenerCall>(m_Target, method);
    case PersistentListenerMode::Object:
        return CreateObjectArgumentCall(m_Target, method, arguments);
    case PersistentListenerMode::Int:
        return cv::New<StoredArgumentCall<int32_t>>(m_Target, method, arguments->m_IntArgument);
    case PersistentListenerMode::Float:
        return cv::New<StoredArgumentCall<float>>(m_Target, method, arguments->m_FloatArgument);
    case PersistentListenerMode::String:
        return cv::New<StoredArgumentCall<cv::Str>>(m_Target, method, arguments->m_StringArgument);
    case PersistentListenerMode::Bool:
        return cv::New<StoredArgumentCall<bool>>(m_Target, method, arguments->m_BoolArgument);
    }
    return nullptr;
}

ListenerCallBase* PersistentListener::CreateObjectArgumentCall(VexraEngine::Object* target, const cv::Method* method,
                                                               PersistentListenerArgument* arguments)
{
    const cv::Class* type = arguments->ResolveObjectArgumentClass();
    System::Object* argument = arguments->m_ObjectArgument;
    // An argument of the wrong type is replaced by null, so the method never receives a live
    // object its parameter type does not allow. An argument that already compares equal to null
    // skips the type check and is passed on as it is.
    if (cv::Ref<VexraEngine::Object>(arguments->m_ObjectArgument) != nullptr && !cv::IsInstance(argument, type))
        argument = nullptr;
    return cv::New<StoredObjectArgumentCall>(target, method, argument);
}

cv::List<PersistentListener*>* PersistentListenerGroup::get_entries()
{
    if (m_Entries == nullptr)
        m_Entries = cv::New<cv::List<PersistentListener*>>();
    return m_Entries;
}

// Appends in entry order and does not clear the list first; RebuildPersistentIfDirty does that,
// and without it a second build would run every persistent listener twice.
void PersistentListenerGroup::BuildCalls(ListenerCallList* list, VexraEventBase* event)
{
    cv::List<PersistentListener*>* entries = get_entries();
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        PersistentListener* entry = (*entries)[i];
        if (entry == nullptr || !entry->IsValid())
            continue;
        if (ListenerCallBase* call = entry->CreateRuntimeCall(event))
            list->AddPersistentCall(call);
    }
}

// --- Listener calls ----------------------------------------------------------------------------------

namespace detail
{
void ThrowArgumentCount(int32_t expected, int32_t given)
{
    const std::string text = "the listener call takes " + std::to_string(expected) + " argument(s), " +
                             std::to_string(given) + " given";
    cv::ThrowByName("System", "ArgumentException", text.c_str());
}

void ThrowArgumentType(const cv::Class* given, const cv::Class* expected)
{
    const std::string text = "the listener call's argument is a " + FullName(given) + ", it takes a " + FullName(expected);
    cv::ThrowByName("System", "ArgumentException", text.c_str());
}

void ThrowArgumentNull(const char* parameter)
{
    System::Exception* exception = cv::NewException(System::ArgumentNullException::StaticClass(), parameter);
    exception->paramName = cv::Str(parameter);
    cv::Throw(exception);
}
}  // namespace detail

// Raises before the constructor body of a derived call runs, so ListenerCall can bind its delegate
// and StoredObjectArgumentCall can use its target without testing either again. With both missing,
// the target is the one reported.
ListenerCallBase::ListenerCallBase(System::Object* target, const cv::Method* method)
{
    if (target == nullptr)
        detail::ThrowArgumentNull("target");
    if (method == nullptr)
        detail::ThrowArgumentNull("method");
}

// A callback bound to no object may run. One whose target exists but reports itself equal to null
// is skipped silently, while a null callback raises.
bool ListenerCallBase::MayInvoke(cv::DelegateBase* callback)
{
    if (callback == nullptr)
        cv::ThrowNullReference();
    System::Object* target = callback->BoundTarget();
    return target == nullptr || !target->CvEqualsNull();
}

// The target is compared by identity, not through CvEqualsNull as in MayInvoke, so a listener
// whose target now counts as null can still be found and removed.
bool ListenerCallBase::DelegateMatches(cv::DelegateBase* callback, System::Object* target, const cv::Method* method)
{
    if (callback == nullptr)
        cv::ThrowNullReference();
    if (callback->BoundTarget() != target)
        return false;
    return cv::DelegateMethod(callback) == method;
}

ListenerCall::ListenerCall(System::Object* target, const cv::Method* method) : ListenerCallBase(target, method)
{
    AddCallback(cv::CreateBoundDelegate<VexraAction>(method, target));
}

void ListenerCall::AddCallback(VexraAction* callback)
{
    std::atomic_ref<VexraAction*> field(m_Callback);
    VexraAction* current = field.load();
    // A failed exchange writes the field's present value into `current`, and the loop condition
    // then combines again from it. If two threads add A and B to an empty field and A wins, the
    // second attempt finds A and stores A with B, so neither is lost. The weak form may also fail
    // without a change, which the loop absorbs.
    while (!field.compare_exchange_weak(current, VexraAction::Combine(current, callback)))
    {
    }
}

void ListenerCall::RemoveCallback(VexraAction* callback)
{
    std::atomic_ref<VexraAction*> field(m_Callback);
    VexraAction* current = field.load();
    // The same retry as in AddCallback: the removal is worked out again from the fresh value, so a
    // callback added meanwhile by another thread survives.
    while (!field.compare_exchange_weak(current, VexraAction::Remove(current, callback)))
    {
    }
}

void ListenerCall::Invoke(cv::Array<System::Object*>*)
{
    // Loaded once, so the test and the call see the same delegate even if another thread replaces
    // the field in between. The argument array is ignored, since the action takes none.
    VexraAction* callback = std::atomic_ref<VexraAction*>(m_Callback).load();
    if (MayInvoke(callback))
        callback->Invoke();
}

bool ListenerCall::Matches(System::Object* target, const cv::Method* method)
{
    return DelegateMatches(std::atomic_ref<VexraAction*>(m_Callback).load(), target, method);
}

StoredObjectArgumentCall::StoredObjectArgumentCall(System::Object* target, const cv::Method* method,
                                                   System::Object* argument)
    : ListenerCallBase(target, method), m_Target(target), m_Method(method)
{
    // The argument is fixed when the call is built; Invoke reads it from this one-element array
    // and ignores the array it is given.
    m_ArgumentCache = cv::Array<System::Object*>::New(1);
    (*m_ArgumentCache)[0] = argument;
}

void StoredObjectArgumentCall::Invoke(cv::Array<System::Object*>*)
{
    if (m_Target->CvEqualsNull())
        return;
    void* slots[] = {(*m_ArgumentCache)[0]};
    // An exception from the method comes back through this pointer and is thrown again here. It
    // then leaves ListenerCallList::Invoke, so the listeners after this one do not run.
    System::Exception* exception = nullptr;
    cv::Invoke(m_Method, m_Target, slots, &exception);
    if (exception != nullptr)
        cv::Throw(exception);
}

bool StoredObjectArgumentCall::Matches(System::Object* target, const cv::Method* method)
{
    return m_Target == target && m_Method == method;
}

// --- Call list ---------------------------------------------------------------------------------------

ListenerCallList* ListenerCallList::Create()
{
    // The other methods use the three lists without a null test, so a call list has to be obtained
    // here and not by cv::New alone.
    ListenerCallList* list = cv::New<ListenerCallList>();
    list->m_Persistent = cv::New<cv::List<ListenerCallBase*>>();
    list->m_Runtime = cv::New<cv::List<ListenerCallBase*>>();
    list->m_Executing = cv::New<cv::List<ListenerCallBase*>>();
    return list;
}

void ListenerCallList::AddPersistentCall(ListenerCallBase* call)
{
    m_Persistent->Add(call);
    m_Dirty = true;
}

void ListenerCallList::AddListener(ListenerCallBase* call)
{
    m_Runtime->Add(call);
    m_Dirty = true;
}

// Removes every runtime call that matches, duplicates included, and leaves persistent calls alone.
// Matches are collected before anything is removed, so an exception raised by Matches leaves the
// list unchanged.
void ListenerCallList::RemoveListener(System::Object* target, const cv::Method* method)
{
    cv::List<ListenerCallBase*>* matched = cv::New<cv::List<ListenerCallBase*>>();
    for (int32_t i = 0; i < m_Runtime->get_Count(); ++i)
        if ((*m_Runtime)[i]->Matches(target, method))
            matched->Add((*m_Runtime)[i]);
    // Walks from the end because RemoveAt shifts later entries down. With matches at 1 and 2,
    // removing 1 first would move the second match to index 1 and a forward walk would step over
    // it.
    for (int32_t i = m_Runtime->get_Count() - 1; i >= 0; --i)
        if (matched->Contains((*m_Runtime)[i]))
            m_Runtime->RemoveAt(i);
    m_Dirty = true;
}

void ListenerCallList::ClearRuntime()
{
    m_Runtime->Clear();
    m_Dirty = true;
}

void ListenerCallList::ClearPersistent()
{
    m_Persistent->Clear();
    m_Dirty = true;
}

// Runs persistent calls before runtime calls, each in the order they were added. The combined list
// is kept between invocations and refilled only after a change.
void ListenerCallList::Invoke(cv::Array<System::Object*>* args)
{
    if (m_Dirty)
    {
        m_Executing->Clear();
        for (int32_t i = 0; i < m_Persistent->get_Count(); ++i)
            m_Executing->Add((*m_Persistent)[i]);
        for (int32_t i = 0; i < m_Runtime->get_Count(); ++i)
            m_Executing->Add((*m_Runtime)[i]);
        // Cleared before the calls run, so a listener that adds or removes another sets it again.
        // Such a change waits in m_Persistent or m_Runtime until an Invoke refills m_Executing.
        m_Dirty = false;
    }
    for (int32_t i = 0; i < m_Executing->get_Count(); ++i)
        (*m_Executing)[i]->Invoke(args);
}

// --- Event base --------------------------------------------------------------------------------------

ListenerCallList* VexraEventBase::CallList()
{
    if (m_CallList == nullptr)
    {
        // The type name is stored along with the first call list, but only if it is still null, so
        // a name already present is kept.
        m_CallList = ListenerCallList::Create();
        if (m_EventTypeName.IsNull())
            StoreTypeName();
    }
    return m_CallList;
}

PersistentListenerGroup* VexraEventBase::PersistentGroup()
{
    if (m_PersistentGroup == nullptr)
        m_PersistentGroup = cv::New<PersistentListenerGroup>();
    return m_PersistentGroup;
}

void VexraEventBase::StoreTypeName()
{
    // Builds "Namespace.Name, Assembly", for example "VexraEngine.Events.VexraEvent, VexraEngine",
    // the form LookUpTypeName can read. A class without an image or assembly name is given the
    // engine assembly.
    const cv::Class* klass = GetClass();
    const char* assembly = klass->image != nullptr && klass->image->assemblyName != nullptr ? klass->image->assemblyName
                                                                                          : "VexraEngine";
    m_EventTypeName = cv::Str((FullName(klass) + ", " + assembly).c_str());
}

void VexraEventBase::OnAfterDeserialize()
{
    // Calls built from the entries held before loading no longer apply, so they are dropped; the
    // next invocation builds new ones. The type name is then written afresh from the object's
    // class, over whatever was loaded.
    MarkPersistentDirty();
    StoreTypeName();
}

void VexraEventBase::MarkPersistentDirty()
{
    // Drops the built calls at once instead of only resetting the flag. Listeners added at run
    // time stay.
    CallList()->ClearPersistent();
    m_PersistentBuilt = false;
}

void VexraEventBase::RebuildPersistentIfDirty()
{
    if (m_PersistentBuilt)
        return;
    // A build that failed part-way (a method that cannot be bound) leaves no half list behind: the
    // next invocation builds the whole list again.
    ListenerCallList* list = CallList();
    list->ClearPersistent();
    PersistentGroup()->BuildCalls(list, this);
    m_PersistentBuilt = true;
}

void VexraEventBase::Invoke(cv::Array<System::Object*>* args)
{
    // Must come first: it puts the persistent calls into the list that the next line runs. Binding
    // therefore happens at the first invocation after a load, not during the load.
    RebuildPersistentIfDirty();
    CallList()->Invoke(args);
}

const cv::Method* VexraEventBase::FindMethod(PersistentListener* entry)
{
    // Resolved for every mode, though only Object mode uses it. Going through get_arguments also
    // gives an entry without an argument record a new one.
    const cv::Class* type = entry->get_arguments()->ResolveObjectArgumentClass();
    return FindMethod(entry->m_MethodName, entry->m_Target, entry->m_Mode, type);
}

// Translates the mode into a parameter list: none for Void, exactly one type for Object, Int,
// Float, String and Bool. EventDefined is left to the event's own FindEventMethod. An unknown mode
// gives null, and CreateRuntimeCall then makes no call.
const cv::Method* VexraEventBase::FindMethod(cv::Str name, System::Object* listener, PersistentListenerMode mode,
                                             const cv::Class* argumentType)
{
    const cv::Class* one[1] = {nullptr};
    switch (mode)
    {
    case PersistentListenerMode::EventDefined:
        return FindEventMethod(name, listener);
    case PersistentListenerMode::Void:
        return FindValidMethod(listener, name, nullptr, 0);
    case PersistentListenerMode::Object:
        one[0] = argumentType != nullptr ? argumentType : VexraEngine::Object::StaticClass();
        break;
    case PersistentListenerMode::Int:
        one[0] = cv::TypeOf<int32_t>();
        break;
    case PersistentListenerMode::Float:
        one[0] = cv::TypeOf<float>();
        break;
    case PersistentListenerMode::String:
        one[0] = cv::TypeOf<cv::Str>();
        break;
    case PersistentListenerMode::Bool:
        one[0] = cv::TypeOf<bool>();
        break;
    default:
        return nullptr;
    }
    return FindValidMethod(listener, name, one, 1);
}

const cv::Method* VexraEventBase::FindValidMethod(System::Object* target, cv::Str name, const cv::Class* const* types,
                                                  int32_t count)
{
    if (target == nullptr)
        cv::ThrowNullReference();
    const std::string wanted = Utf8(name);
    const cv::Class* root = System::Object::StaticClass();
    // Goes from the target's own class up through its bases, so a method in a derived class wins
    // over one of the same signature in a base. The walk stops before System::Object, whose
    // methods cannot be bound this way.
    for (const cv::Class* klass = target->GetClass(); klass != nullptr && klass != root; klass = klass->parent)
    {
        for (uint32_t m = 0; m < klass->methodCount; ++m)
        {
            const cv::Method& method = klass->methods[m];
            if ((method.flags & cv::kMethodStatic) != 0 || method.parameterCount != static_cast<uint32_t>(count) ||
                std::strcmp(method.name, wanted.c_str()) != 0)
                continue;
            // Parameter types must be the very same class; a parameter of a base type does not
            // match. With a count of 0 the loop does not run and `types` is not read, which is why
            // callers may pass null for it.
            bool exact = true;
            for (int32_t i = 0; i < count && exact; ++i)
                exact = method.parameters[i] == types[i];
            if (exact)
                return &method;
        }
    }
    return nullptr;
}

cv::Str VexraEventBase::ToString()
{
    const std::string text = FullName(GetClass()) + " " + FullName(GetClass());
    return cv::Str(text.c_str());
}

// --- The argument-less event ---------------------------------------------------------------------------

VexraEvent* VexraEvent::Create()
{
    VexraEvent* event = cv::New<VexraEvent>();
    event->CallList();
    return event;
}

void VexraEvent::RemoveListener(VexraAction* callback)
{
    if (callback == nullptr)
        cv::ThrowNullReference();
    // Removal goes by target and method, so a different delegate object bound to the same pair
    // removes the listener too.
    VexraEventBase::RemoveListener(callback->BoundTarget(), cv::DelegateMethod(callback));
}

ListenerCallBase* VexraEvent::CreateCall(VexraAction* callback)
{
    return cv::New<ListenerCall>(callback);
}

const cv::Method* VexraEvent::FindEventMethod(cv::Str name, System::Object* target)
{
    return FindValidMethod(target, name, nullptr, 0);
}

ListenerCallBase* VexraEvent::CreateEventCall(System::Object* target, const cv::Method* method)
{
    return cv::New<ListenerCall>(target, method);
}

void VexraEvent::Invoke()
{
    // The base Invoke takes an array, so an empty one is made at the first invocation and reused
    // afterwards.
    if (m_EmptyArguments == nullptr)
        m_EmptyArguments = cv::Array<System::Object*>::New(0);
    VexraEventBase::Invoke(m_EmptyArguments);
}

// --- Registration ------------------------------------------------------------------------------------

cv::Class* ListenerCallDefinition()
{
    // One record for the whole program, initialized at compile time, so its address can be taken
    // during static initialization. It stays without content until RegisterEngineEventClasses
    // fills it in.
    static constinit cv::Class record;
    return &record;
}

cv::Class* StoredArgumentCallDefinition()
{
    static constinit cv::Class record;
    return &record;
}

void RegisterEngineEventClasses(cv::Image* image)
{
    static constexpr const char* kModeNames[] = {"EventDefined", "Void", "Object", "Int", "Float", "String", "Bool"};
    static constexpr int64_t kModeValues[] = {0, 1, 2, 3, 4, 5, 6};
    cv::RegisterEnum<PersistentListenerMode>(image, "PersistentListenerMode", "VexraEngine.Events", kModeNames,
                                             kModeValues, 7);
    static constexpr const char* kStateNames[] = {"Off", "On", "RuntimeOnly"};
    static constexpr int64_t kStateValues[] = {0, 1, 2};
    cv::RegisterEnum<ListenerCallState>(image, "ListenerCallState", "VexraEngine.Events", kStateNames, kStateValues,
                                        3);
    cv::RegisterClass<PersistentListenerArgument>(image);
    cv::RegisterClass<PersistentListener>(image);
    cv::RegisterClass<PersistentListenerGroup>(image);
    cv::RegisterClass<ListenerCallBase>(image);
    cv::RegisterClass<ListenerCall>(image);
    cv::RegisterClass<StoredObjectArgumentCall>(image);
    cv::RegisterClass<ListenerCallList>(image);
    cv::RegisterClass<VexraEventBase>(image);
    cv::RegisterClass<VexraEvent>(image);
    cv::ClassBuilder builder(image);
    // The "`1" suffix is the .NET way of marking one generic parameter. These records stand for
    // the open generic types and name ListenerCallBase as their parent, so they follow its
    // registration above.
    builder.BeginRecord(ListenerCallDefinition(), "ListenerCall`1", "VexraEngine.Events",
                        ListenerCallBase::StaticClass(), 32);
    builder.SetFlags(cv::kClassGenericDefinition);
    builder.End();
    builder.BeginRecord(StoredArgumentCallDefinition(), "StoredArgumentCall`1", "VexraEngine.Events",
                        ListenerCallBase::StaticClass(), 48);
    builder.SetFlags(cv::kClassGenericDefinition);
    builder.End();
}
}  // namespace VexraEngine::Events
