/*
 * Keeps each view's network record in step with its stored fields, and clones, counts and destroys
 * prefabs that carry views. AddToManager is the central step: it settles the view id, rebuilds the
 * adapters for the observed component through BuildObserved and then registers the record; the
 * setters run it again on a view already entered. The record holds raw pointers to adapters the
 * view owns, so they are cleared before the adapters are reset. In the factory, Instantiate
 * remembers its clone, and CallOnNetworkInstantiate later works on that one.
 */
#include "Runtime/Networking/Legacy/NetworkView.h"

#include <cstdio>

#include "Runtime/Core/Startup/Log.h"

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkScriptInvocation.h"
#include "Runtime/Networking/Legacy/NetworkViewSerializers.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(NetworkView)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(NetworkView)

namespace
{
NetworkManager* GetNetworkManagerIfExists()
{
    Object* manager = GetGameManagerIfExists(kNetworkManager);
    return manager != nullptr && manager->Is<NetworkManager>() ? static_cast<NetworkManager*>(manager) : nullptr;
}
}  // namespace

// The pointer back to the component is how NetworkPrefabFactory::Destroy gets from a record to its
// game object.
NetworkView::NetworkView(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) { m_State.component = this; }

NetworkView::~NetworkView()
{
    // A view destroyed without leaving (its manager went first, or it was never awoken) leaves
    // no record behind in a live manager.
    if (m_State.manager != nullptr)
        m_State.manager->UnregisterView(&m_State);
}

Component* NetworkView::GetObserved() const
{
    // Resolved from the instance id at each call, so an observed object that has since been
    // destroyed gives null rather than a stale pointer.
    Object* object = Object::IDToPointer(m_Observed.GetInstanceID());
    return object != nullptr && object->Is<Component>() ? static_cast<Component*>(object) : nullptr;
}

void NetworkView::SetObserved(Component* observed)
{
    m_Observed = PPtr<Component>::FromInstanceID(observed != nullptr ? observed->GetInstanceID() : 0);
    // On a view not entered only the stored reference changes; the next AddToManager picks it up.
    if (IsAddedToManager())
        AddToManager();
}

void NetworkView::SetStateSynchronization(int32_t mode)
{
    m_StateSynchronization = mode;
    if (IsAddedToManager())
        AddToManager();
}

void NetworkView::SetSceneViewID(const NetworkViewID& viewID)
{
    m_SceneID = viewID.id;
    m_ScenePrefix = viewID.levelPrefix;
    // Set directly because AddToManager takes the stored scene id only while the record has none;
    // without this an earlier id would stay in use.
    m_State.viewID = viewID;
    if (IsAddedToManager())
        AddToManager();
}

// Manager may be null, as AddToManager calls this whether or not one exists. With nothing
// observed, the record is left with neither an observer nor an RPC target.
void NetworkView::BuildObserved(NetworkManager* manager)
{
    m_State.observed = nullptr;
    m_State.rpcTarget = nullptr;
    m_ObservedAdapter.reset();
    m_RpcTarget.reset();
    Component* observed = GetObserved();
    if (observed == nullptr)
        return;
    if (observed->Is<MonoBehaviour>())
    {
        MonoBehaviour& script = *static_cast<MonoBehaviour*>(observed);
        m_ObservedAdapter = std::make_unique<ScriptStateObserver>(script.GetInstanceID());
        // A script component without a managed instance still gets its state observer but no RPC
        // target.
        if (ScriptingObject* instance = script.GetInstance())
            m_RpcTarget = std::make_unique<ScriptRpcTarget>(instance, GetInstanceID());
    }
    else
        m_ObservedAdapter = std::make_unique<ObservedComponent>(observed->GetInstanceID(), manager, GetInstanceID());
    m_State.observed = m_ObservedAdapter.get();
    m_State.rpcTarget = m_RpcTarget.get();
}

void NetworkView::AddToManager()
{
    NetworkManager* manager = GetNetworkManagerIfExists();
    // Mode, id and adapters are all set before RegisterView, because the manager's choice of list
    // depends on whether the view sends state.
    m_State.stateSynchronization = m_StateSynchronization;
    // An id already assigned wins, so one the manager gave to a clone survives disabling and
    // enabling. A stored id of 0 means none; 7 with prefix 0 becomes Scene(7, 0).
    if (m_State.viewID.IsUnassigned() && m_SceneID != 0)
        m_State.viewID = NetworkViewID::Scene(m_SceneID, m_ScenePrefix);
    BuildObserved(manager);
    // A view without an id (a prefab's, or a clone's before the manager gives it its instantiated
    // id and enters it itself) is in no list: it could be neither sent nor found.
    if (manager != nullptr && !m_State.viewID.IsUnassigned())
        manager->RegisterView(&m_State);
    else if (m_State.manager != nullptr)
        m_State.manager->UnregisterView(&m_State);
}

void NetworkView::RemoveFromManager()
{
    // Unregistered first, while the record's pointers are still valid. The view id is kept, so
    // enabling the view again enters it under the same id.
    if (m_State.manager != nullptr)
        m_State.manager->UnregisterView(&m_State);
    m_State.observed = nullptr;
    m_State.rpcTarget = nullptr;
    m_ObservedAdapter.reset();
    m_RpcTarget.reset();
}

namespace
{
// Loaded when it is not yet (a prefab of the resources is read on first use).
GameObject* FindPrefab(int32_t prefab) { return PPtr<GameObject>::FromInstanceID(prefab).Get(); }

// Depth first, each game object's views in component order.
void CollectViews(Transform& transform, std::vector<NetworkViewState*>* views, int32_t& count)
{
    // Instantiate and CountViews share this walk, so both follow the same rules. A root with two
    // views and a child with one gives the root's two, then the child's, and adds 3 to count,
    // which the caller must start at 0.
    if (GameObject* gameObject = transform.GetGameObjectPtr())
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Component& component = gameObject->GetComponentAtIndex(i);
            if (!component.Is<NetworkView>())
                continue;
            ++count;
            if (views != nullptr)
                views->push_back(&static_cast<NetworkView&>(component).GetState());
        }
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectViews(transform.GetChild(i), views, count);
}
}  // namespace

INetworkObjectFactory::Result NetworkPrefabFactory::Instantiate(int32_t prefab, uint8_t componentIndex, const float* position,
                                                                const float* rotation, std::vector<NetworkViewState*>& views)
{
    GameObject* source = FindPrefab(prefab);
    if (source == nullptr)
        return kNotAPrefab;
    // Checked before cloning, so a bad index creates nothing: with three components, 2 is the last
    // valid index.
    if (componentIndex != 255 && componentIndex >= source->GetComponentCount())
        return kComponentOutOfBounds;
    // Reads three floats from position and four from rotation.
    Object* clone = ::Instantiate(*source, Vector3f(position[0], position[1], position[2]),
                                  Quaternionf(rotation[0], rotation[1], rotation[2], rotation[3]));
    if (clone == nullptr || !clone->Is<GameObject>())
        return kNotAPrefab;
    // Kept as an id and not a pointer, so a clone destroyed in the meantime is noticed on lookup.
    m_LastClone = clone->GetInstanceID();
    Component* transform = static_cast<GameObject*>(clone)->GetTransform();
    int32_t count = 0;
    if (transform != nullptr)
        CollectViews(*static_cast<Transform*>(transform), &views, count);
    return kCreated;
}

int32_t NetworkPrefabFactory::CountViews(int32_t prefab)
{
    // Works on the prefab itself without cloning it; a prefab that is not found counts as 0 views.
    GameObject* source = FindPrefab(prefab);
    Component* transform = source != nullptr ? source->GetTransform() : nullptr;
    int32_t count = 0;
    if (transform != nullptr)
        CollectViews(*static_cast<Transform*>(transform), nullptr, count);
    return count;
}

void NetworkPrefabFactory::Destroy(NetworkViewState& view)
{
    if (view.component == nullptr)
        return;
    // The whole game object goes, along with its other components. The component alone is
    // destroyed only when it belongs to no game object.
    if (GameObject* gameObject = view.component->GetGameObjectPtr())
        DestroyObject(gameObject);
    else
        DestroyObject(view.component);
}

namespace
{
void CallOnNetworkInstantiateBelow(Transform& transform, const NetworkMessageInfo& info)
{
    if (GameObject* gameObject = transform.GetGameObjectPtr())
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Component& component = gameObject->GetComponentAtIndex(i);
            if (!component.Is<MonoBehaviour>())
                continue;
            ScriptingObject* instance = static_cast<MonoBehaviour&>(component).GetInstance();
            // Reported against the game object and skipped, so the remaining scripts still get
            // their call.
            if (instance == nullptr)
            {
                char text[256];
                std::snprintf(text, sizeof text, "Network instantiated object, %s, has a missing script component attached",
                              gameObject->GetName());
                ErrorStringObject(text, gameObject->GetInstanceID());
                continue;
            }
            const ScriptRpcTarget target(instance, component.GetInstanceID());
            if (ScriptingMethodPtr method = target.FindMethod("OnNetworkInstantiate"))
            {
                // The stream is empty, so the method can take no parameters or just a
                // NetworkMessageInfo. One that asks for an int, say, is reported as a mismatch;
                // the result is ignored and the walk goes on.
                BitStream none;
                InvokeNetworkScriptMethod(instance, method, none, info, component.GetInstanceID());
            }
        }
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CallOnNetworkInstantiateBelow(transform.GetChild(i), info);
}
}  // namespace

void NetworkPrefabFactory::CallOnNetworkInstantiate(const NetworkMessageInfo& info)
{
    // Does nothing when the last clone no longer exists.
    Object* clone = Object::IDToPointer(m_LastClone);
    if (clone == nullptr || !clone->Is<GameObject>())
        return;
    if (Component* transform = static_cast<GameObject*>(clone)->GetTransform())
        CallOnNetworkInstantiateBelow(*static_cast<Transform*>(transform), info);
}
