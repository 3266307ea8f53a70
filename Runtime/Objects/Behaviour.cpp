/*
 * Keeps a behaviour's manager membership in step with its enabled flag and its game object's
 * active state. Loading and toggling go through UpdateEnabledState, while deactivation and
 * clean-up remove directly; all of them consult m_IsAdded, so AddToManager and RemoveFromManager
 * strictly alternate.
 */
#include "Runtime/Objects/Behaviour.h"

#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace Vexra
{
constinit ClassType Behaviour::ms_ClassType;

// Abstract: never a factory, whatever the class list says.
ClassRegistration Behaviour::MakeRegistration(ClassID classID, bool isAbstract, const char* classNamespace)
{
    ClassRegistration r;
    r.base = Super::GetClassTypeStatic();
    r.factory = nullptr;
    r.className = "Behaviour";
    r.classNamespace = classNamespace;
    r.classID = classID;
    r.size = static_cast<int32_t>(sizeof(Behaviour));
    r.isAbstract = true;
    (void)isAbstract;
    r.destination = &ms_ClassType;
    r.initializeClass = &Behaviour::InitializeClass;
    r.cleanupClass = &Behaviour::CleanupClass;
    return r;
}

VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Behaviour)

Behaviour::Behaviour(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_Enabled(1), m_IsAdded(0)
{
}

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}

bool Behaviour::IsGameObjectActiveInHierarchy() const
{
    // A detached behaviour counts as inactive, so UpdateEnabledState removes it or leaves it out.
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateEnabledState(IsGameObjectActiveInHierarchy());
}

void Behaviour::MainThreadCleanup()
{
    // The subclass is still whole here, so its RemoveFromManager runs; its destructor could not.
    if (m_IsAdded != 0)
    {
        // Cleared before the call, so a nested update or clean-up doesn't remove it a second time.
        m_IsAdded = 0;
        RemoveFromManager();
    }
    Super::MainThreadCleanup();
}

void Behaviour::Deactivate(int32_t deactivateMode)
{
    Super::Deactivate(deactivateMode);
    // m_Enabled is left alone, so a later UpdateEnabledState(true) can add the behaviour again.
    if (m_IsAdded != 0)
    {
        m_IsAdded = 0;
        RemoveFromManager();
    }
}

void Behaviour::SetEnabled(bool value)
{
    if (value == (m_Enabled != 0))
        return;
    // Stored first because UpdateEnabledState reads it. Enabling under an inactive game object
    // changes only this flag.
    m_Enabled = value ? 1 : 0;
    UpdateEnabledState(IsGameObjectActiveInHierarchy());
}

void Behaviour::UpdateEnabledState(bool active)
{
    // When the wanted and added states already agree, neither branch runs, so repeated calls are
    // harmless.
    const bool wanted = active && m_Enabled != 0;
    if (wanted && m_IsAdded == 0)
    {
        m_IsAdded = 1;
        AddToManager();
    }
    else if (!wanted && m_IsAdded != 0)
    {
        m_IsAdded = 0;
        RemoveFromManager();
    }
}
}  // namespace Vexra
