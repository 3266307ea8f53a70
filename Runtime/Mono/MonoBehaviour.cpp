/*
 * Binds a native behaviour to its managed script instance and turns engine events into managed
 * calls. SetScript and SetScriptClass lead to Rebuild, which takes the object out of the managers,
 * swaps instance and method table, and puts it back. AddToManager lists the object according to
 * the methods its script has, and the update entries then run Start first if it is still due.
 * Managed code may destroy the object during a call, so many methods read the instance ID
 * beforehand and check it before touching members again. Transfer binds the script before the
 * script's own fields.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include <cstring>
#include <type_traits>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/CollisionArgument.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Objects/Physics2DInterface.h"
#include "Runtime/Mono/ManagedAttributeManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptFieldTransfer.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(MonoBehaviour)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(MonoBehaviour)

namespace
{
constexpr const char* kBehaviourLogFile = "Runtime/Mono/MonoBehaviour";

void Report(const core::string& text, uint32_t mode, int32_t instanceID)
{
    ReportMessage(text.c_str(), 0, kBehaviourLogFile, 0, mode, instanceID);
}

// The playing flag of the object model: the player always plays.
bool IsPlaying()
{
    return true;
}

// The delayed Start call of activation.
int32_t DelayedStart(Object* object, void*)
{
    // The delayed call may run after an update has already run Start; CallStart then returns at
    // once because m_StartDone is set.
    if (object != nullptr && object->Is<MonoBehaviour>())
        static_cast<MonoBehaviour*>(object)->CallStart();
    return 1;
}

// Looks the ID up afresh instead of using a pointer. After a managed call the object's memory may
// be gone, so a local copy of the ID is what a method can still rely on.
bool IsAlive(int32_t instanceID)
{
    return Object::IDToPointer(instanceID) != nullptr;
}

// The position in the registered list of the message numbered so.
int32_t RegisteredPosition(int32_t messageIndex)
{
    // A message's index isn't its position in the list, while the method table is laid out by
    // position. A message with index 40 found at position 3 has its method in slot
    // kFixedMethodCount + 3. The result is -1 when no registered message has that index.
    const int32_t count = MessageIdentifier::GetRegisteredMessageCount();
    for (int32_t k = 0; k < count; ++k)
        if (const MessageIdentifier* message = MessageIdentifier::GetRegisteredMessage(k))
            if (message->index == messageIndex)
                return k;
    return -1;
}

void HandleScriptMessage(Object* receiver, int32_t messageIndex, MessageData& data)
{
    const int32_t k = RegisteredPosition(messageIndex);
    if (receiver != nullptr && k >= 0 && receiver->Is<MonoBehaviour>())
        static_cast<MonoBehaviour*>(receiver)->HandleEngineMessage(k, data);
}

bool CanHandleScriptMessage(Object* receiver, int32_t messageIndex, MessageData&, const MessageIdentifier&)
{
    if (receiver == nullptr || !receiver->Is<MonoBehaviour>())
        return false;
    const MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    const int32_t k = RegisteredPosition(messageIndex);
    // Checks the slot that HandleEngineMessage will call. The enabled state plays no part here;
    // HandleEngineMessage tests it itself, since that depends on the message's options.
    return k >= 0 && behaviour.HasInstance() && behaviour.GetMethod(kFixedMethodCount + k) != nullptr;
}
}  // namespace

namespace
{
// The update lists' report of an exception raised by a direct update call, logged as the
// behaviour's own call logs it.
void LogDirectUpdateFailure(int32_t instanceID, System::Exception* exception)
{
    Scripting::LogException(exception, instanceID, nullptr);
}
}  // namespace

void MonoBehaviour::InitializeClass()
{
    Vexra::SetBehaviourDirectCallFailure(&LogDirectUpdateFailure);
    SetDelayedCallNextFrameBatch(&Coroutine::StepNextFrame, &Coroutine::StepNextFrameBatch);
    MessageHandler::Get().SetScriptMessageHandler(GetClassTypeStatic(), &HandleScriptMessage, &CanHandleScriptMessage);
}

namespace
{
CollisionArgumentMaker s_CollisionArgumentMaker = nullptr;
}

void SetCollisionArgumentMaker(CollisionArgumentMaker maker) { s_CollisionArgumentMaker = maker; }
CollisionArgumentMaker GetCollisionArgumentMaker() { return s_CollisionArgumentMaker; }

// Delivers the message at registered position k to the script's method. Data is converted only
// when the method declares exactly one parameter and the message carries a type, so a script may
// declare the method without a parameter and still be called.
void MonoBehaviour::HandleEngineMessage(int32_t k, MessageData& data)
{
    const MessageIdentifier* message = MessageIdentifier::GetRegisteredMessage(k);
    ScriptingMethodPtr method = GetMethod(kFixedMethodCount + k);
    if (message == nullptr || method == nullptr || IsStateMachine() || !HasInstance())
        return;
    // A message without this option still reaches a disabled behaviour.
    if (!GetEnabled() && message->HasOption(MessageIdentifier::kDontSendToDisabled))
        return;
    ScriptingInvocation invocation;
    invocation.InitForObject(GetInstance(), method);
    invocation.instanceID = GetInstanceID();
    const char* typeName = data.type != nullptr ? data.type->className : nullptr;
    if (method->parameterCount == 1 && typeName != nullptr)
    {
        // The payload's type name picks the conversion. A name that none of the comparisons match
        // is read as an engine object and passed as its managed wrapper.
        if (std::strcmp(typeName, "int") == 0)
            invocation.AddInt(data.GetInt());
        else if (std::strcmp(typeName, "float") == 0)
            invocation.AddFloat(data.GetFloat());
        else if (std::strcmp(typeName, "bool") == 0)
            invocation.AddBoolean(data.GetBool());
        else if (std::strcmp(typeName, "Collision2D") == 0)
        {
            // The 2D physics module makes the managed collision; without one nothing is called.
            IPhysics2D* physics = GetIPhysics2D();
            ScriptingObject* collision = physics != nullptr ? physics->ConvertCollisionToScripting(data.GetPointer()) : nullptr;
            if (collision == nullptr)
                return;
            invocation.AddObject(collision);
        }
        else if (std::strcmp(typeName, "Collision") == 0)
        {
            // The maker is installed through SetCollisionArgumentMaker. While there is none, the
            // message is dropped instead of being delivered with a null collision.
            CollisionArgumentMaker maker = GetCollisionArgumentMaker();
            ScriptingObject* collision = maker != nullptr ? maker(data.GetPointer()) : nullptr;
            if (collision == nullptr)
                return;
            invocation.AddObject(collision);
        }
        else if (std::strcmp(typeName, "MonoObject") == 0)
        {
            ScriptingObject* object = static_cast<ScriptingObject*>(const_cast<void*>(data.GetPointer()));
            ScriptingClassPtr given = Scripting::GetObjectClass(object);
            // Reading the first parameter is valid because this branch requires parameterCount to
            // be 1. The argument's class must equal the parameter's or pass IsSubclassOf;
            // otherwise the call is reported and dropped, so the method doesn't run with an object
            // of the wrong type.
            ScriptingClassPtr expected = method->parameters[0];
            if (given == nullptr || (given != expected && !cv::IsSubclassOf(given, expected, true)))
            {
                Report(Format("%s couldn't be called because the expected parameter %s doesn't match %s.", method->name,
                              expected->name, given != nullptr ? given->name : "null"),
                       kLogModeError, GetInstanceID());
                return;
            }
            invocation.AddObject(object);
        }
        else
            invocation.AddObject(Scripting::WrapperForObject(data.GetObject()));
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObject* result = invocation.Invoke(&exception);
    // A method returning IEnumerator has only created its iterator so far; StartCoroutine is what
    // makes it run. The declared return type is compared exactly, so a method declared to return
    // object isn't started as a coroutine even if it hands back an iterator.
    if (result != nullptr && exception == nullptr && method->returnType == cv::corlib::IEnumerator())
        StartCoroutine(result, method, nullptr);
}

MonoBehaviour::MonoBehaviour(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // An empty list is a head that points at itself, which is the end condition of the
    // destructor's loop. The head is a bare list element and must not be cast to Coroutine.
    m_Coroutines.prev = m_Coroutines.next = &m_Coroutines;
    m_RenderObjectNode.owner = this;
}

namespace
{
MonoBehaviour::GUIHooks s_GUIHooks;
}  // namespace

MonoBehaviour::~MonoBehaviour()
{
    // Records still listed (an object freed without its clean-up) no longer name this behaviour.
    while (m_Coroutines.next != &m_Coroutines)
    {
        Coroutine* record = static_cast<Coroutine*>(m_Coroutines.next);
        // Unlinking the first record moves the head's next on to the following one, so the loop
        // ends once the head points at itself again.
        record->RemoveFromList();
        record->behaviour = nullptr;
    }
    m_RenderObjectNode.RemoveFromList();
    if (s_GUIHooks.remove != nullptr)
        s_GUIHooks.remove(*this);
    // MainThreadCleanup sets the pointer to null after its own release, so an object that went
    // through it doesn't give its reference back twice.
    ScriptCache::Release(m_ScriptCache);
    m_ScriptCache = nullptr;
}

namespace
{
MonoBehaviour::AudioFilterHooks s_AudioFilterHooks;
constinit ListElement* s_RenderObjectReceivers = nullptr;
MonoBehaviour::ImageEffectHooks s_ImageEffectHooks;

bool MethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attribute)
{
    return attribute != nullptr && ScriptingMethod::HasAttribute(method, attribute);
}
}  // namespace

void MonoBehaviour::SetAudioFilterHooks(const AudioFilterHooks& hooks) { s_AudioFilterHooks = hooks; }
void MonoBehaviour::SetImageEffectHooks(const ImageEffectHooks& hooks) { s_ImageEffectHooks = hooks; }

void MonoBehaviour::SetGUIHooks(const GUIHooks& hooks) { s_GUIHooks = hooks; }

// Hands an exception to the caller without logging it. The result is true whenever no exception
// was set, also when the script has no such method or no instance, where InvokeWithoutArguments
// itself returns false.
bool MonoBehaviour::CallGUIMethod(ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    InvokeWithoutArguments(GetMethod(kGUI), exception, false);
    return *exception == nullptr;
}

void MonoBehaviour::SetRenderObjectReceivers(ListElement* head) { s_RenderObjectReceivers = head; }

void MonoBehaviour::CallRenderObject()
{
    // StartIfNeeded also tells whether the object survived its Start, so nothing below touches a
    // destroyed behaviour. The active state is read afterwards because Start may have changed it.
    if (GetInstance() == nullptr || !StartIfNeeded())
        return;
    if (IsGameObjectActive())
        CallMessageMethod(GetMethod(kRenderObject));
}

void MonoBehaviour::MainThreadCleanup()
{
    // The hook runs while m_AudioCustomFilter is still set; the pointer is cleared afterwards.
    if (m_AudioCustomFilter != nullptr && s_AudioFilterHooks.destroyed != nullptr)
        s_AudioFilterHooks.destroyed(*this);
    m_AudioCustomFilter = nullptr;
    // Coroutines and pending calls die with the object (the delayed-call manager drops entries
    // whose object is gone; the list must not point at this object any more).
    StopAllCoroutines();
    Super::MainThreadCleanup();
    // The nodes are part of this object, so they must leave the lists before its memory goes, or a
    // list walk would step into freed memory.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
    // m_Methods points into the cache's own array, so it is dropped before the reference that
    // keeps the cache alive.
    m_Methods = nullptr;
    ScriptCache::Release(m_ScriptCache);
    m_ScriptCache = nullptr;
}

void MonoBehaviour::Reset()
{
    Super::Reset();
    if (!IsPlaying() && HasInstance())
        CallMethodByName("Reset");
}

const char* MonoBehaviour::GetName() const
{
    // An attached behaviour has no name of its own: reading and setting go to the game object.
    // m_Name serves objects without one, and SetName stores a null name there as an empty string.
    if (const GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

ScriptingObject* MonoBehaviour::GetInstance() const
{
    return static_cast<ScriptingObject*>(GetCachedScriptingObject());
}

bool MonoBehaviour::IsInstanceAlive() const
{
    ScriptingObject* instance = GetInstance();
    // Checks the link from both ends. A managed wrapper can outlast its native object or be
    // detached from it, as ReleaseInstanceState does, and its native pointer then no longer names
    // this behaviour.
    return instance != nullptr && Scripting::NativePointerOfWrapper(instance) == this;
}

MonoScript* MonoBehaviour::GetScript() const
{
    if (m_Script == 0)
        return nullptr;
    // The ID is resolved on each call and no pointer is kept, so a script that can't be found
    // gives null. An ID that belongs to an object of another class counts as no script too.
    Object* object = PPtr<Object>::FromInstanceID(m_Script).Get();
    return object != nullptr && object->Is<MonoScript>() ? static_cast<MonoScript*>(object) : nullptr;
}

ScriptingArrayPtr MonoBehaviour::GetRequiredComponentsForClass(ScriptingClassPtr klass)
{
    return ManagedAttributeManager::GetRequiredComponents(klass);
}

core::string MonoBehaviour::GetScriptDisplayName() const
{
    if (const MonoScript* script = GetScript())
        return script->GetScriptFullName();
    ScriptingClassPtr klass = GetScriptClass();
    if (klass == nullptr)
        return core::string();
    // Without a script object the name is put together from the class: Door in namespace Game
    // gives "Game.Door", and without a namespace just "Door".
    core::string name(klass->nameSpace != nullptr ? klass->nameSpace : "");
    if (!name.empty())
        name += ".";
    name += klass->name;
    return name;
}

bool MonoBehaviour::IsGameObjectActive() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// --- Binding ------------------------------------------------------------------------------------

void MonoBehaviour::ReportMissingScript()
{
    // A cache can exist without a class, so both are tested; a behaviour whose class is known
    // isn't missing its script.
    if (!IsPlaying() || (m_ScriptCache != nullptr && m_ScriptCache->klass != nullptr))
        return;
    const GameObject* gameObject = GetGameObjectPtr();
    Report(Format("The referenced script on this Behaviour (Game Object '%s') is missing!",
                  gameObject != nullptr ? gameObject->GetName() : "<null>"),
           kLogModeWarning, GetInstanceID());
}

// Tells whether a script's type fits this object. On a game object the two ScriptableObject kinds
// are refused. Without a game object, an object not bound yet takes any type, and one already
// bound to a ScriptableObject type refuses only MonoBehaviour scripts. A null script is accepted
// so that an unresolved reference can be kept.
bool MonoBehaviour::AcceptsScript(MonoScript* script) const
{
    if (script == nullptr)
        return true;
    const int32_t type = script->GetScriptType();
    if (GetGameObjectPtr() == nullptr)
    {
        if (m_ScriptCache == nullptr)
            return true;
        if (m_ScriptCache->scriptType == kScriptTypeScriptableObjectDerived)
            return type != kScriptTypeMonoBehaviourDerived;
    }
    return type != kScriptTypeScriptableObjectDerived && type != kScriptTypeEditorScriptableObjectDerived;
}

void MonoBehaviour::SetScript(int32_t scriptInstanceID, ScriptingObject* instance)
{
    // Setting the same script again without a new instance changes nothing, so a repeated read
    // keeps the managed instance and its state. The missing-script warning may still be given.
    if (scriptInstanceID == m_Script && (m_ScriptCache != nullptr || scriptInstanceID == 0) && instance == nullptr)
    {
        ReportMissingScript();
        return;
    }
    Object* object = scriptInstanceID != 0 ? PPtr<Object>::FromInstanceID(scriptInstanceID).Get() : nullptr;
    MonoScript* script = object != nullptr && object->Is<MonoScript>() ? static_cast<MonoScript*>(object) : nullptr;
    // A refused script is stored as 0, while the ID of a script that can't be found is kept, so
    // writing the object out again preserves the reference. GetScript then resolves m_Script anew,
    // because it may just have become 0.
    m_Script = AcceptsScript(script) ? scriptInstanceID : 0;
    script = GetScript();
    Rebuild(script != nullptr ? script->GetScriptClass() : nullptr, instance);
}

void MonoBehaviour::SetScriptClass(ScriptingClassPtr klass, ScriptingObject* instance)
{
    if (klass == nullptr)
    {
        ReportMissingScript();
        return;
    }
    // A class that belongs to a known MonoScript is bound through SetScript, so that m_Script
    // records the script and not just the class.
    if (const MonoManager* manager = GetMonoManagerIfExists())
        if (MonoScript* script = manager->FindScriptByClass(klass))
        {
            const int32_t type = script->GetScriptType();
            if (type != kScriptTypeMonoBehaviourDerived && type != kScriptTypeScriptableObjectDerived &&
                type != kScriptTypeEditorScriptableObjectDerived)
                Report(Format("Instance of %s couldn't be created. The the script class needs to derive from "
                              "ScriptableObject.",
                              klass->name),
                       kLogModeError, GetInstanceID());
            else if (script->GetScriptClass() == nullptr)
                Report(Format("Instance of %s couldn't be created. All script needs to successfully compile first!",
                              klass->name),
                       kLogModeError, GetInstanceID());
            else
            {
                SetScript(script->GetInstanceID(), instance);
                return;
            }
        }
    Rebuild(klass, instance);
}

void MonoBehaviour::CopyScriptFrom(const MonoBehaviour& other)
{
    // The script's ID is preferred so that the copy refers to the same script object; the class
    // alone is the fallback when the source has none.
    if (other.GetScript() != nullptr)
        SetScript(other.m_Script);
    else
        SetScriptClass(other.GetScriptClass());
}

void MonoBehaviour::PrepareClone(const Object& source)
{
    if (source.Is<MonoBehaviour>())
        CopyScriptFrom(static_cast<const MonoBehaviour&>(source));
}

void MonoBehaviour::Rebuild(ScriptingClassPtr klass, ScriptingObject* instance)
{
    // Which lists hold the object depends on its script's methods, so it is removed under the old
    // method table and added again under the new one. Removing it first also lets the old instance
    // receive its kRemoveFromManager call while it still exists.
    const bool wasAdded = IsAddedToManager();
    if (wasAdded)
        RemoveFromManager();
    CreateInstance(klass, instance);
    // The flag is read again because managed code run by the removal or the construction may have
    // changed it.
    if (wasAdded && IsAddedToManager())
        AddToManager();
}

void MonoBehaviour::ReleaseInstanceState()
{
    // The update lists may hold the raw instance pointer, so their direct calls are dropped before
    // the instance is let go.
    ClearDirectUpdateCalls();
    if (GetInstance() != nullptr)
    {
        // The wrapper is detached while it can still be reached through this object. Managed code
        // may go on holding it, and its native pointer must not lead back here.
        Scripting::SetNativePointerOfWrapper(GetInstance(), nullptr);
        SetCachedScriptingObject(nullptr);
    }
    m_Methods = nullptr;
    ScriptCache::Release(m_ScriptCache);
    m_ScriptCache = nullptr;
}

void MonoBehaviour::CreateInstance(ScriptingClassPtr klass, ScriptingObject* instance)
{
    ReleaseInstanceState();
    MonoScript* script = GetScript();
    ScriptCache* cache = nullptr;
    if (script != nullptr && script->GetScriptCache() != nullptr)
    {
        // The script owns a ready cache that its behaviours share, so this object just adds a
        // reference, which ReleaseInstanceState later gives back.
        cache = script->GetScriptCache();
        ScriptCache::Retain(cache);
    }
    else
    {
        cache = ScriptCache::Acquire(klass, this, 0);
        // The manager's map keeps the first reference of a new cache; this object adds its own.
        if (MonoManager* manager = GetMonoManagerIfExists())
        {
            // Compares pointers, so only this very cache under its key counts as known. It has to
            // be read before AddScriptCache, which would make the answer true.
            const bool known = manager->FindScriptCache(cache->key) == cache;
            ScriptCache::Retain(cache);
            if (!known)
                manager->AddScriptCache(cache);
        }
    }
    m_ScriptCache = cache;

    // Both branches must have produced a cache by now, even for a null class. The cache stays set
    // through the early returns below, so the script type and class can still be asked for
    // although there is no instance.
    const int32_t type = cache->scriptType;
    const bool runnable = type == kScriptTypeMonoBehaviourDerived || type == kScriptTypeScriptableObjectDerived ||
                          type == kScriptTypeEditorScriptableObjectDerived;
    if (!runnable)
    {
        if (IsPlaying())
            Report(ScriptTypeErrorText(type, GetScriptDisplayName().c_str()), kLogModeWarning, GetInstanceID());
        return;
    }
    // A ScriptableObject kind can't live on a game object, so it gets neither a method table nor
    // an instance here.
    if (type != kScriptTypeMonoBehaviourDerived && GetGameObjectPtr() != nullptr)
        return;
    m_Methods = cache->methods.data();
    // A supplied instance already exists on the managed side and is only attached; no constructor
    // is run for it.
    if (instance != nullptr)
    {
        Scripting::AttachWrapper(instance, this);
        return;
    }
    ScriptingExceptionPtr exception = nullptr;
    // An exception from the constructor is logged but leaves the object bound. Only a null result
    // counts as failure, and the method table is then taken back so that no methods are found
    // without an instance.
    ScriptingObject* created = Scripting::NewWrapperAndConstruct(cache->klass, this, &exception);
    if (created == nullptr)
    {
        m_Methods = nullptr;
        if (IsPlaying())
            Report(Format("The script behaviour '%s' could not be instantiated!", GetScriptDisplayName().c_str()),
                   kLogModeWarning, GetInstanceID());
    }
    else if (exception != nullptr)
        Scripting::LogException(exception, GetInstanceID(), nullptr);
}

// --- Calls --------------------------------------------------------------------------------------

bool MonoBehaviour::InvokeWithoutArguments(ScriptingMethodPtr method, ScriptingExceptionPtr* exception,
                                           bool logException)
{
    // False means either that nothing was called (no method, no instance, or a method with
    // parameters) or that the call raised an exception. When nothing was called the exception is
    // left untouched, so callers set it to null beforehand and can tell the cases apart.
    ScriptingObject* instance = GetInstance();
    if (method == nullptr || instance == nullptr || method->parameterCount != 0)
        return false;
    ScriptingInvocation invocation;
    invocation.InitForObject(instance, method);
    invocation.instanceID = GetInstanceID();
    invocation.logException = logException;
    invocation.Invoke(exception);
    return *exception == nullptr;
}

// Accepts a null method and returns false for it, so callers can pass GetMethod's result
// unchecked.
bool MonoBehaviour::CallMessageMethod(ScriptingMethodPtr method)
{
    ScriptingExceptionPtr exception = nullptr;
    return InvokeWithoutArguments(method, &exception, true);
}

void MonoBehaviour::RenderImageFilter(Object* source, Object* destination)
{
    if (!HasInstance() || GetMethod(kRenderImageFilter) == nullptr)
        return;
    const int32_t id = GetInstanceID();
    if (m_StartDone == 0)
    {
        CallStart();
        if (!IsAlive(id) || !HasInstance())
            return;
    }
    // Start may have rebound the script and with it replaced the method table, so the method is
    // looked up again after the earlier test.
    ScriptingMethodPtr method = GetMethod(kRenderImageFilter);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation;
    invocation.InitForObject(GetInstance(), method);
    invocation.instanceID = id;
    // A missing source or destination is passed as a managed null, which keeps the two arguments
    // in their places.
    invocation.AddObject(source != nullptr ? Scripting::WrapperForObject(source) : nullptr);
    invocation.AddObject(destination != nullptr ? Scripting::WrapperForObject(destination) : nullptr);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

bool MonoBehaviour::CallMethodByName(const char* name)
{
    ScriptingClassPtr klass = GetScriptClass();
    if (klass == nullptr || GetInstance() == nullptr)
        return false;
    // The filter passes over overloads that take parameters. The result says that a method was
    // found, not that it ran without an exception.
    ScriptingMethodPtr method = ScriptingClass::FindMethodInHierarchy(klass, name, kMethodFilterRejectParameters);
    if (method == nullptr)
        return false;
    CallMessageMethod(method);
    return true;
}

void MonoBehaviour::CallAwake()
{
    // Set before any managed code runs. A script that gets itself added to the managers from
    // within its Awake would otherwise be awakened a second time by AddToManager.
    m_AwakeDone = 1;
    const int32_t id = GetInstanceID();
    if (ScriptingMethodPtr internalAwake = GetMethod(kInternalAwake))
    {
        CallMessageMethod(internalAwake);
        if (!IsAlive(id))
            return;
    }
    if (ScriptingMethodPtr awake = GetMethod(kAwake))
    {
        const bool ok = CallMessageMethod(awake);
        // An Awake that raised disables the behaviour, so a half-initialised script isn't updated.
        // IsAlive comes first because IsInstanceAlive and SetEnabled read this object.
        if (!ok && IsAlive(id) && IsInstanceAlive())
            SetEnabled(false);
    }
}

// The result tells whether the object still exists, not whether Start succeeded.
bool MonoBehaviour::StartIfNeeded()
{
    if (m_StartDone != 0)
        return true;
    const int32_t id = GetInstanceID();
    CallStart();
    return IsAlive(id);
}

void MonoBehaviour::CallStart()
{
    if (m_StartDone != 0)
        return;
    // Set before the calls, so an update or delayed call that reaches this object while Start is
    // running doesn't start it again.
    m_StartDone = 1;
    const int32_t id = GetInstanceID();
    if (ScriptingMethodPtr main = GetMethod(kCoroutineMain))
    {
        // Either entry may be an ordinary method or a coroutine. kCoroutineMain runs first and may
        // destroy the object, in which case kCoroutineStart is not looked up.
        InvokeMethodOrCoroutine(main, nullptr);
        if (!IsAlive(id))
            return;
    }
    if (ScriptingMethodPtr start = GetMethod(kCoroutineStart))
        InvokeMethodOrCoroutine(start, nullptr);
}

// Inlined into the three update entries: the walk of the update lists lands here for every
// behaviour of every frame. index is kUpdate, kLateUpdate or kFixedUpdate.
__attribute__((always_inline)) inline void MonoBehaviour::CallUpdateMethod(int32_t index)
{
    // The hot path: Start has run, the instance is strongly held (read in place) and the cache
    // already knows the entry callable straight through its invoker. It checks what the general
    // path below checks in that state (the entry set implies a method, no state machine and
    // nothing left for the general call path to do), one load away from the behaviour.
    const ScriptCache* cache = m_ScriptCache;
    const ScriptingObjectHandle& handle = GetScriptingHandle();
    if (cache != nullptr && m_Methods != nullptr && cache->directUpdateInvokers[index] != nullptr && m_StartDone != 0 &&
        handle.kind == kScriptingHandleStrongCached && handle.object != nullptr)
    {
        const cv::Invoker direct = cache->directUpdateInvokers[index];
        if (!IsGameObjectActive())
            return;
        // The update list calls the entry itself from now on, while nothing it depends on changes.
        UpdateNode(index).SetDirectCall(static_cast<ScriptingObject*>(handle.object), direct, GetGameObjectPtr());
        // The call may destroy the behaviour: the report's id is read before it.
        const int32_t id = GetInstanceID();
        ScriptingExceptionPtr exception = nullptr;
        // The invoker takes an argument array even for a method without parameters, so it gets one
        // unused slot.
        void* none[1] = {nullptr};
        direct(static_cast<ScriptingObject*>(handle.object), none, &exception);
        if (exception != nullptr)
            Scripting::LogException(exception, id, nullptr);
        return;
    }
    CallUpdateMethodGeneral(index);
}

BehaviourListNode& MonoBehaviour::UpdateNode(int32_t index)
{
    // An index other than kUpdate or kFixedUpdate selects the late node, so callers must pass one
    // of the three update indices.
    return index == kUpdate ? m_UpdateNode : index == kFixedUpdate ? m_FixedUpdateNode : m_LateUpdateNode;
}

// A stored direct call keeps the instance, invoker and game object as raw pointers. Code that
// replaces the instance or its script must call this first, or the lists would go on calling the
// old one.
void MonoBehaviour::ClearDirectUpdateCalls()
{
    m_UpdateNode.ClearDirectCall();
    m_FixedUpdateNode.ClearDirectCall();
    m_LateUpdateNode.ClearDirectCall();
}

void MonoBehaviour::SetCachedScriptingObject(ScriptingObjectPtr wrapper)
{
    ClearDirectUpdateCalls();
    Super::SetCachedScriptingObject(wrapper);
}

// The update call in every other state: Start still to run, an instance held otherwise, an entry
// not known yet to be callable directly (which it records once it is).
void MonoBehaviour::CallUpdateMethodGeneral(int32_t index)
{
    if (IsStateMachine() || m_Methods == nullptr)
        return;
    ScriptingObject* instance = GetInstance();
    if (instance == nullptr)
        return;
    if (m_StartDone == 0)
    {
        if (!StartIfNeeded())
            return;
        // Start may have replaced the instance or unbound it, so the earlier pointer can't be used
        // any more. The null test further down covers the second case, and the method is looked up
        // after this point for the same reason.
        instance = GetInstance();
    }
    ScriptingMethodPtr method = GetMethod(index);
    if (method == nullptr || !IsGameObjectActive())
        return;
    // An instance method with an invoker and no parameters, whose class needs no static
    // initialisation, is called through its invoker directly, as the general call path would.
    // Everything else goes through CallMessageMethod, which raises and logs what the direct call
    // would skip.
    if (instance == nullptr || !CanInvokeDirectly(method))
    {
        CallMessageMethod(method);
        return;
    }
    // The entry is recorded for the cache it came from (Start may have rebound the script).
    if (m_ScriptCache != nullptr && !IsStateMachine())
        m_ScriptCache->directUpdateInvokers[index] = method->invoker;
    const int32_t id = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    void* none[1] = {nullptr};
    method->invoker(instance, none, &exception);
    if (exception != nullptr)
        Scripting::LogException(exception, id, nullptr);
}

void MonoBehaviour::Update()
{
    CallUpdateMethod(kUpdate);
}
void MonoBehaviour::FixedUpdate()
{
    CallUpdateMethod(kFixedUpdate);
}
void MonoBehaviour::LateUpdate()
{
    CallUpdateMethod(kLateUpdate);
}

// --- Life cycle ---------------------------------------------------------------------------------

void MonoBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Which messages the game object supports depends on the script, so the set is marked for
    // renewal even when there is no instance.
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetSupportedMessagesDirty();
    if (!HasInstance())
    {
        Super::AwakeFromLoad(mode);
        return;
    }
    const int32_t id = GetInstanceID();
    const bool stateMachine = IsStateMachine();
    const bool active = IsGameObjectActive();
    if ((static_cast<int32_t>(mode) & 0x10) != 0 && active && !stateMachine)
        if (ScriptingMethodPtr applied = GetMethod(kOnDidApplyAnimationProperties))
        {
            CallMessageMethod(applied);
            if (!IsAlive(id))
                return;
        }
    // An enabled behaviour on an active game object leaves Awake to AddToManager, which runs it
    // when m_AwakeDone is still 0.
    if (!stateMachine && GetEnabled() && active)
    {
        Super::AwakeFromLoad(mode);
        return;
    }
    // Past the return above, a is a disabled behaviour on an active game object, b a
    // ScriptableObject and c an enabled state machine that is shared between animators or not
    // persistent. For a disabled, not yet awakened behaviour on an active object a is true and b
    // and c are false: it gets Awake, but no kAddToManager call until it is enabled.
    const bool a = !stateMachine && m_AwakeDone == 0 && active;
    const bool b = m_AwakeDone == 0 && !stateMachine && GetScriptType() == kScriptTypeScriptableObjectDerived;
    const bool c = stateMachine && m_AwakeDone == 0 && GetEnabled() &&
                   (m_ScriptCache->isSharedBetweenAnimators != 0 || !IsPersistent());
    if (a || b || c)
    {
        CallAwake();
        if (!IsAlive(id))
            return;
    }
    if (b || c)
    {
        CallMessageMethod(GetMethod(kAddToManager));
        if (!IsAlive(id))
            return;
    }
    Super::AwakeFromLoad(mode);
}

void MonoBehaviour::AddToManager()
{
    if (m_AudioCustomFilter != nullptr && s_AudioFilterHooks.enabledChanged != nullptr)
        s_AudioFilterHooks.enabledChanged(*this, true);
    if (!HasInstance() || IsStateMachine())
        return;
    const int32_t id = GetInstanceID();
    // An update may arrive before the delayed call and run Start itself. Scripts with neither
    // start method queue nothing.
    if (GetMethod(kCoroutineStart) != nullptr || GetMethod(kCoroutineMain) != nullptr)
        if (DelayedCallManager* calls = GetDelayedCallManager())
            calls->CallDelayed(&DelayedStart, id, nullptr, nullptr, 7, -10.0f, 0.0f);
    const int32_t order = GetExecutionOrder();
    if (BehaviourManagersExist())
    {
        // A behaviour is listed only for the updates its script implements, so the others cost
        // nothing per frame. One execution order applies to the three lists.
        if (GetMethod(kUpdate) != nullptr)
            GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
        if (GetMethod(kFixedUpdate) != nullptr)
            GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
        if (GetMethod(kLateUpdate) != nullptr)
            GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    }
    // Inserting before the head of a circular list puts the node last, so receivers stay in the
    // order in which they were added.
    if (GetMethod(kRenderObject) != nullptr && s_RenderObjectReceivers != nullptr)
        m_RenderObjectNode.InsertBefore(*s_RenderObjectReceivers);
    if (GetMethod(kGUI) != nullptr)
    {
        if (s_GUIHooks.add != nullptr)
            s_GUIHooks.add(*this);
        else
            PrintConsole("OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n");
    }
    // The object is already listed when Awake runs. If Awake destroys or disables it, the enable
    // call and the image-effect hook below must not follow.
    if (m_AwakeDone == 0)
    {
        CallAwake();
        if (!IsAlive(id) || !GetEnabled())
            return;
    }
    if (ScriptingMethodPtr onEnable = GetMethod(kAddToManager))
        if (IsGameObjectActive())
        {
            CallMessageMethod(onEnable);
            if (!IsAlive(id) || !GetEnabled())
                return;
        }
    // Comes last, so a behaviour that kAddToManager destroyed or disabled isn't registered as an
    // image effect.
    if (ScriptingMethodPtr renderImage = GetMethod(kRenderImageFilter))
        if (s_ImageEffectHooks.add != nullptr)
        {
            const CoreScriptingClasses& core = GetCoreScriptingClasses();
            s_ImageEffectHooks.add(*this, MethodHasAttribute(renderImage, core.imageEffectOpaque),
                                   MethodHasAttribute(renderImage, core.imageEffectTransformsToLDR));
        }
}

void MonoBehaviour::RemoveFromManager()
{
    if (m_AudioCustomFilter != nullptr && s_AudioFilterHooks.enabledChanged != nullptr)
        s_AudioFilterHooks.enabledChanged(*this, false);
    // The nodes leave the lists before managed code runs, so a script that destroys the object in
    // its disable call doesn't leave a dangling entry.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
    if (s_GUIHooks.remove != nullptr)
        s_GUIHooks.remove(*this);
    if (HasInstance() && GetMethod(kRenderImageFilter) != nullptr && s_ImageEffectHooks.remove != nullptr)
        s_ImageEffectHooks.remove(*this);
    if (IsStateMachine() || !HasInstance())
        return;
    const int32_t id = GetInstanceID();
    // An object that was never awakened gets no disable calls, since it had no enable call to
    // match.
    if (m_AwakeDone != 0)
    {
        if (ScriptingMethodPtr onDisable = GetMethod(kRemoveFromManager))
        {
            CallMessageMethod(onDisable);
            if (!IsAlive(id))
                return;
        }
        if (ScriptingMethodPtr internal = GetMethod(kRemoveFromManagerInternal))
        {
            CallMessageMethod(internal);
            if (!IsAlive(id))
                return;
        }
    }
    // The same condition as in AddToManager, so a Start that was queued there and hasn't run yet
    // is withdrawn. Adding the behaviour again queues it anew.
    if (GetMethod(kCoroutineStart) != nullptr || GetMethod(kCoroutineMain) != nullptr)
        if (DelayedCallManager* calls = GetDelayedCallManager())
            calls->CancelCallDelayed(id, &DelayedStart);
}

void MonoBehaviour::Deactivate(int32_t deactivateMode)
{
    // RemoveFromManager leaves coroutines alone, so disabling a behaviour lets them continue;
    // deactivation is what ends them.
    StopAllCoroutines();
    Super::Deactivate(deactivateMode);
}

void MonoBehaviour::WillDestroyComponent()
{
    // A script may destroy its own object again from the calls below. The second entry is reported
    // and ends here, so kOnDestroy isn't called twice.
    if (m_DestroyInProgress != 0)
    {
        Report("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour",
               kLogModeError, GetInstanceID());
        return;
    }
    m_DestroyInProgress = 1;
    // Without a preceding Awake the script gets no kOnDestroy call either.
    if (!HasInstance() || m_AwakeDone == 0)
        return;
    const int32_t id = GetInstanceID();
    // AwakeFromLoad makes the kAddToManager call for a ScriptableObject itself, and this is its
    // counterpart, made before kOnDestroy.
    if (GetScriptType() == kScriptTypeScriptableObjectDerived)
    {
        CallMessageMethod(GetMethod(kRemoveFromManager));
        if (!IsAlive(id))
            return;
        CallMessageMethod(GetMethod(kRemoveFromManagerInternal));
        if (!IsAlive(id))
            return;
    }
    CallMessageMethod(GetMethod(kOnDestroy));
}

bool MonoBehaviour::DisableBeforeUnload()
{
    // With no script or no instance there is nothing to disable, and the answer is true. Otherwise
    // the result says whether the managed instance is still linked to this object after the calls.
    if (GetScript() == nullptr || !HasInstance())
        return true;
    const bool stateMachine = IsStateMachine();
    // These are the kinds that AwakeFromLoad enables directly, with the same conditions for state
    // machines. Ordinary behaviours are left out because RemoveFromManager makes their disable
    // calls.
    if ((!stateMachine && GetScriptType() == kScriptTypeScriptableObjectDerived) ||
        (stateMachine && (m_ScriptCache->isSharedBetweenAnimators != 0 || !IsPersistent())))
    {
        CallMessageMethod(GetMethod(kRemoveFromManager));
        if (IsInstanceAlive())
            CallMessageMethod(GetMethod(kRemoveFromManagerInternal));
    }
    return IsInstanceAlive();
}

uint32_t MonoBehaviour::GetSupportedMessages()
{
    if (!HasInstance())
        return 0;
    uint32_t mask = 0;
    const int32_t count = MessageIdentifier::GetRegisteredMessageCount();
    for (int32_t k = 0; k < count; ++k)
    {
        const MessageIdentifier* message = MessageIdentifier::GetRegisteredMessage(k);
        // A message counts when it goes to scripts, this script has a method for it and it owns a
        // bit. Two such messages with bits 0x2 and 0x8 give the mask 0xA; without an instance the
        // mask is 0.
        if (message == nullptr || !message->HasOption(MessageIdentifier::kSendToScripts) ||
            GetMethod(kFixedMethodCount + k) == nullptr)
            continue;
        if (message->HasOption(MessageIdentifier::kSupportedMessage))
            mask |= message->GetSupportedMessageBit();
    }
    return mask;
}

// --- Stored form --------------------------------------------------------------------------------

namespace
{
// The script's fields through the installed script-field serialization; nothing while none is.
template <class TransferFunction>
void TransferInstalledScriptFields(TransferFunction& transfer, ScriptingObject* instance, ScriptingClassPtr klass,
                                   ScriptCache* cache)
{
    const ScriptFieldTransferFunctions* functions = GetScriptFieldTransferFunctions();
    if (functions == nullptr)
        return;
    // The branch is chosen at compile time because the function pointers take different transfer
    // types. A type not named here falls through to remapPPtr, so a new kind of transfer needs a
    // branch of its own.
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead>)
        functions->streamedRead(transfer, instance, klass, cache);
    else if constexpr (std::is_same_v<TransferFunction, StreamedBinaryWrite>)
        functions->streamedWrite(transfer, instance, klass, cache);
    else if constexpr (std::is_same_v<TransferFunction, CheckedBinaryReader>)
        functions->checkedRead(transfer, instance, klass, cache);
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
        functions->typeTreeBuild(transfer, instance, klass, cache);
    else
        functions->remapPPtr(transfer, instance, klass, cache);
}
}  // namespace

template <class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Reading fills this local and not m_Script, so a new ID takes effect through SetScript, which
    // also rebuilds the instance.
    PPtr<MonoScript> script = PPtr<MonoScript>::FromInstanceID(m_Script);
    transfer.Transfer(script, "m_Script");
    if (transfer.IsRemapPPtrTransfer())
    {
        // A remap pass deals with references, so the name is left out; the script is bound again
        // in case its ID was changed.
        if (transfer.IsReadingPPtr())
            SetScript(script.GetInstanceID());
    }
    else
    {
        // Must come before the script's fields: it creates the instance they are read into. If it
        // came later, HasInstance would be false below for a freshly loaded object and its fields
        // would be skipped.
        if (transfer.IsReading())
            SetScript(script.GetInstanceID());
        // Reading and writing share this sequence, so the order of the fields and the alignment
        // after the name are part of the stored layout.
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
    }
    // The script's own serialized fields follow the engine fields. Without an instance (no script,
    // or one that cannot run) there is nothing to fill; a reader leaves the stored fields unread.
    if (HasInstance())
        TransferInstalledScriptFields(transfer, GetInstance(), GetScriptClass(), GetScriptCache());
}
