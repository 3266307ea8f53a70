/*
 * Gives the parts of a game object their shared behaviour: class registration, naming, message
 * routing and a check of the link to the owner. Most of it turns on m_GameObject: while set, name
 * and message calls go through to the game object; while null, they fall back to the class name,
 * zero or doing nothing. CheckConsistency compares that pointer with the owner's component list
 * and either has the component relisted or clears the pointer.
 */
#include "Runtime/Objects/Component.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ClassList.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace Vexra
{
constinit ClassType Component::ms_ClassType;

namespace
{
Object* ProduceComponent(MemoryLabel label, ObjectCreationMode mode)
{
    void* memory = AllocateObjectMemory(sizeof(Component), 16, label);
    // A failed allocation is passed on as null, without running the constructor.
    return memory != nullptr ? new (memory) Component(label, mode) : nullptr;
}
}  // namespace

// Registered below EditorExtension, which adds nothing to Object and has no class of its own.
ClassRegistration Component::MakeRegistration(ClassID classID, bool isAbstract, const char* classNamespace)
{
    ClassRegistration r;
    r.base = GetClassRecord(18);
    // An abstract class is registered without a factory.
    r.factory = isAbstract ? nullptr : &ProduceComponent;
    r.className = "Component";
    r.classNamespace = classNamespace;
    r.classID = classID;
    r.size = static_cast<int32_t>(sizeof(Component));
    r.isAbstract = isAbstract;
    r.destination = &ms_ClassType;
    return r;
}

VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Component)

std::atomic<uint64_t> Component::s_PlacementChanges{0};

// Starts detached; initialising the pointer directly leaves the placement change count alone.
Component::Component(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_GameObject(nullptr)
{
}

void Component::AwakeFromLoad(AwakeFromLoadMode)
{
}

const char* Component::GetName() const
{
    return m_GameObject != nullptr ? m_GameObject->GetName() : GetClassName();
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

uint32_t Component::GetSupportedMessages()
{
    // Looked up by run-time type, so a derived class gets its own mask without overriding this.
    return GameObjectMessages::GetSupportedMessageMask(static_cast<int32_t>(GetRuntimeTypeIndex()));
}

void Component::SetEnabled(bool)
{
    // The requested value is ignored: a class with an enabled flag must override this.
    const core::string message = Format(
        "Component of class '%s' does not support SetEnabled calls. Do not call SetEnabled on this class.",
        GetClassName());
    ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
}

int32_t Component::GetGameObjectInstanceID() const
{
    return m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0;
}

void Component::CheckConsistency()
{
    Super::CheckConsistency();
    // A negative index means the owner's list lacks this component; a detached one has nothing to
    // compare.
    if (m_GameObject == nullptr || m_GameObject->GetComponentIndex(this) >= 0)
        return;
    // Only a game object loaded together with the component (not awake yet) is mended: a live one
    // must not take components a stream names for it.
    if (m_GameObject->HasAwoken() || m_GameObject->IsBeingDestroyed())
    {
        const core::string message = Format("CheckConsistency: GameObject does not reference component %s and is "
                                            "already loaded. Leaving the component detached.",
                                            GetClassName());
        ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        // Goes through the setter, not a plain assignment, so the placement change count moves and
        // caches holding the old owner lapse.
        SetGameObjectInternal(nullptr);
        return;
    }
    const core::string message =
        Format("CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName());
    ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, m_GameObject->GetInstanceID());
    m_GameObject->ReattachComponent(*this);
}

void Component::SendMessageToGameObject(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessage(message, data);
}

void Component::SendMessageToSelf(const MessageIdentifier& message, MessageData& data)
{
    // Bypasses the game object, so its other components are not sent the message.
    GameObjectMessages::DeliverToComponent(*this, message, data);
}
}  // namespace Vexra
