/*
 * Destroys objects at once on request. DestroyObject sorts its argument into component, game
 * object or anything else, and refuses with an error report when the current state forbids
 * destruction. A component is deactivated, told, taken out of its game object and deleted on its
 * own. A game object goes to DestroyGameObjectHierarchy, which walks the tree twice: once to mark
 * and count, once to queue the objects for batch deletion with children first. The world-playing
 * flag at the end is independent of this.
 */
#include "Runtime/Objects/ObjectDestruction.h"

#include <atomic>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/BatchDelete.h"

namespace
{
constexpr const char* kDestroyedTwice =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
constexpr const char* kGameObjectBeingActivated = "Cannot destroy GameObject while it is being activated or deactivated.";

void ReportDestroyError(const char* message, int32_t instanceID)
{
    ReportMessage(message, 0, __FILE__, __LINE__, kLogModeError, instanceID);
}

bool IsWalkRunning(const GameObject& g)
{
    return (g.GetActivationState() & kActivationWalkMask) != 0;
}

// Null when any link is missing: no transform, no father, or a father without a game object.
// Callers treat null as having no parent to check.
GameObject* TransformParentGameObject(const GameObject& g)
{
    Transform* transform = g.QueryComponent<Transform>();
    Transform* father = transform != nullptr ? transform->GetParent() : nullptr;
    return father != nullptr ? father->GetGameObjectPtr() : nullptr;
}

// The tree children of a game object, as game objects.
template <class Visit>
void ForEachChildGameObject(const GameObject& g, Visit&& visit)
{
    Transform* transform = g.QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChildren()[i];
        // The child must point back to this transform, so an entry whose parent link disagrees is
        // not walked as part of the subtree. The queueing pass applies the same test.
        if (child != nullptr && child->GetParent() == transform && child->GetGameObjectPtr() != nullptr)
            visit(*child->GetGameObjectPtr());
    }
}

// Ties a batch to a scope: the constructor opens the hold and the batch, the destructor closes
// them, so early exits from the queueing loop's scope cannot leave the hold open.
class DeletionQueue
{
public:
    // Freeing is held until the last batch is committed: a clean-up may walk objects of the
    // hierarchy that sit in an earlier batch (a parent's clean-up runs after its children's).
    explicit DeletionQueue(size_t count)
    {
        BeginBatchDeleteHold();
        BeginBatchDelete(m_Batch, count);
    }
    ~DeletionQueue()
    {
        // The commit comes before the hold ends, so the last batch is also unregistered before
        // freeing may start.
        CommitBatchDelete(m_Batch);
        EndBatchDeleteHold();
    }
    // A copy would commit the same batch and end the same hold a second time.
    DeletionQueue(const DeletionQueue&) = delete;
    DeletionQueue& operator=(const DeletionQueue&) = delete;

    // Reports a locked object but does not stop anything: callers queue the object regardless of
    // the outcome.
    void Check(Object& object)
    {
        if ((object.GetHideFlags() & kHideFlagDestroyNotAllowed) != 0)
        {
            const core::string message = Format("Destroying object \"%s\" is not allowed at this time.", object.GetName());
            ReportDestroyError(message.c_str(), object.GetInstanceID());
        }
    }
    void Queue(Object& object) { AddToBatchDelete(&object, m_Batch); }

private:
    BatchDeleteBatch m_Batch;
};
}  // namespace

// Collects the class names of the components whose required types include this component's exact
// type, and refuses while it is the last of its type. The error text is written for a refused
// transform or dependency and cleared on success.
bool CanRemoveComponent(Component& c, core::string* error)
{
    GameObject* g = c.GetGameObjectPtr();
    // A component without a game object, or not in its list, is refused with the error text left
    // untouched.
    if (g == nullptr || g->GetComponentIndex(&c) < 0)
        return false;
    if (c.GetType() == Transform::GetClassTypeStatic())
    {
        if (error != nullptr)
            *error = Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, please "
                            "call 'Destroy' on the game object instead. Destroying the transform component is not "
                            "allowed.",
                            g->GetName());
        return false;
    }
    const ClassType* type = c.GetTypeFromFlags();
    core::string dependents;
    // Counts the component itself too, so 1 means that it is the only one of its type.
    size_t sameKind = 0;
    for (size_t i = 0; i < g->GetComponentCount(); ++i)
    {
        Component& other = g->GetComponentAtIndex(i);
        if (const dynamic_array<const ClassType*>* required = GetRequiredComponents(other.GetTypeFromFlags()))
            for (const ClassType* r : *required)
                if (r == type)
                {
                    if (!dependents.empty())
                        dependents.append(", ");
                    dependents.append(other.GetClassName());
                    // One match is enough; going on could list the same dependent twice.
                    break;
                }
        if (other.GetTypeFromFlags() == type)
            ++sameKind;
    }
    // Dependents only matter when no other component of the type would stay. With two of the type
    // and one dependent, sameKind is 2 and removal is allowed; with one, it is 1 and removal is
    // refused.
    if (sameKind < 2 && !dependents.empty())
    {
        if (error != nullptr)
            *error = Format("Can't remove %s because %s depends on it", c.GetClassName(), dependents.c_str());
        return false;
    }
    if (error != nullptr)
        *error = core::string();
    return true;
}

// Deactivates the subtree's root, prepares the tree from the top down, detaches it from its
// parent, then queues it from the bottom up. The checks in DestroyObject are not repeated here,
// apart from the one for a running activation walk.
void DestroyGameObjectHierarchy(GameObject& root)
{
    root.Deactivate(2);

    // Preparation, depth first: every game object is marked and its components told.
    size_t counter = 0;
    {
        dynamic_array<GameObject*> stack(MemLabel::TempAlloc);
        stack.push_back(&root);
        while (!stack.empty())
        {
            GameObject* g = stack[stack.size() - 1];
            stack.pop_back();
            if (IsWalkRunning(*g))
            {
                ReportDestroyError(kGameObjectBeingActivated, g->GetInstanceID());
                // Its children have not been pushed yet, so this pass leaves out the whole branch
                // below it.
                continue;
            }
            g->WillDestroyGameObject();
            // One for the game object plus its components: a game object with 3 components adds 4.
            // The total is given to the batch as its expected size.
            counter += g->GetComponentCount() + 1;
            dynamic_array<GameObject*> children(MemLabel::TempAlloc);
            ForEachChildGameObject(*g, [&children](GameObject& child) { children.push_back(&child); });
            // Pushed in reverse because the stack pops the last entry first: children A, B, C are
            // pushed as C, B, A and visited as A, B, C.
            for (size_t i = children.size(); i-- > 0;)
                stack.push_back(children[i]);
        }
    }

    // Done after the preparation walk, so the game objects are told while the root still hangs
    // under its parent.
    if (Transform* transform = root.QueryComponent<Transform>())
        transform->RemoveFromParentForDestroy();
    // Each prepared game object adds at least 1, so 0 means that the root itself was refused and
    // no child was reached.
    if (counter == 0)
        return;

    // Queueing, children before their game object (post-order, iterative).
    DeletionQueue queue(counter);
    // A game object whose children are still being visited; nextChild is where the visit resumes
    // when the frame is on top again.
    struct Frame
    {
        GameObject* gameObject;
        size_t nextChild;
    };
    dynamic_array<Frame> stack(MemLabel::TempAlloc);
    stack.push_back(Frame{&root, 0});
    while (!stack.empty())
    {
        Frame& top = stack[stack.size() - 1];
        // Copied out because top refers into the stack's storage and must not be used after a push
        // or pop.
        GameObject* g = top.gameObject;
        Transform* transform = g->QueryComponent<Transform>();
        // A frame stays on the stack until its children are used up. For a root with children A
        // and B the queue receives A, B, then the root, each after its own components.
        if (transform != nullptr && top.nextChild < transform->GetChildrenCount())
        {
            Transform* child = transform->GetChildren()[top.nextChild++];
            if (child != nullptr && child->GetParent() == transform && child->GetGameObjectPtr() != nullptr)
                stack.push_back(Frame{child->GetGameObjectPtr(), 0});   // may move the storage
            continue;
        }
        stack.pop_back();
        if (IsWalkRunning(*g))
        {
            ReportDestroyError(kGameObjectBeingActivated, g->GetInstanceID());
            continue;
        }
        queue.Check(*g);
        for (size_t i = 0; i < g->GetComponentCount(); ++i)
        {
            Component& component = g->GetComponentAtIndex(i);
            queue.Check(component);
            queue.Queue(component);
        }
        queue.Queue(*g);
    }
}

// Null is ignored. Refusals are reported and leave the object as it was; skip only leaves out the
// dependency check, not the others.
void DestroyObject(Object* object, bool skip)
{
    if (object == nullptr)
        return;
    if (object->Is<Component>())
    {
        Component& o = *static_cast<Component*>(object);
        if (o.IsDestroying())
        {
            ReportDestroyError(kDestroyedTwice, 0);
            return;
        }
        GameObject* g = o.GetGameObjectPtr();
        if (g == nullptr)
        {
            // With no owner there is no list to leave and no activation state to respect, so it is
            // told and deleted directly.
            o.WillDestroyComponent();
            Object::Delete(&o);
            return;
        }
        if ((GetDisallowImmediateDestroyFlags() & 1) != 0)
        {
            ReportDestroyError("Destroying components immediately is not permitted during physics trigger/contact, "
                               "animation event callbacks or OnValidate. You must use Destroy instead.",
                               o.GetInstanceID());
            return;
        }
        if (g->IsBeingDestroyed())
        {
            ReportDestroyError(kDestroyedTwice, 0);
            return;
        }
        if (IsWalkRunning(*g))
        {
            ReportDestroyError("Cannot destroy Component while GameObject is being activated or deactivated.",
                               g->GetInstanceID());
            return;
        }
        if (!skip)
        {
            core::string error;
            if (!CanRemoveComponent(o, &error))
            {
                ReportDestroyError(error.c_str(), o.GetInstanceID());
                return;
            }
        }
        // Still needed after CanRemoveComponent: that call is left out when skip is set, and it
        // compares the exact type, while this test also covers classes derived from Transform.
        if (o.Is<Transform>())
        {
            const core::string message =
                Format("Can't destroy %s component of '%s'. If you want to destroy the game object, please call "
                       "'Destroy' on the game object instead. Destroying the %s component is not allowed.",
                       o.GetClassName(), g->GetName(), o.GetClassName());
            ReportDestroyError(message.c_str(), o.GetInstanceID());
            return;
        }
        // Read before the callbacks below, since the component may no longer exist after them and
        // its id could not be read then.
        const int32_t id = o.GetInstanceID();
        if (g->IsActiveInHierarchy())
            o.Deactivate(1);
        // Deactivation may have destroyed the component. Looking up the id and comparing addresses
        // detects this without touching the object; the same test follows the destroy notice.
        if (Object::IDToPointer(id) != &o)
            return;
        o.WillDestroyComponent();
        if (Object::IDToPointer(id) != &o)
            return;
        // Looked up only now, because the callbacks may have changed the component list. The entry
        // is removed before the delete so that the game object keeps no pointer to a deleted
        // component.
        const int32_t index = g->GetComponentIndex(&o);
        if (index < 0)
            ReportDestroyError("Component Removing internal failure", 0);
        else
            g->RemoveComponentAtIndex(static_cast<size_t>(index));
        Object::Delete(&o);
        return;
    }
    if (object->Is<GameObject>())
    {
        GameObject& o = *static_cast<GameObject*>(object);
        if ((GetDisallowImmediateDestroyFlags() & 1) != 0)
        {
            ReportDestroyError("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                               "animation event callbacks or OnValidate. You must use Destroy instead.",
                               o.GetInstanceID());
            return;
        }
        if (o.IsBeingDestroyed())
        {
            ReportDestroyError(kDestroyedTwice, 0);
            return;
        }
        if (IsWalkRunning(o))
        {
            ReportDestroyError(kGameObjectBeingActivated, o.GetInstanceID());
            return;
        }
        // Looks one level up only: a parent in the middle of walking its children must not lose
        // one of them.
        if (GameObject* parent = TransformParentGameObject(o))
            if ((parent->GetActivationState() & (kActivatingChildren | kDeactivatingChildren)) != 0)
            {
                ReportDestroyError("Cannot destroy GameObject while it's parent is being activated or deactivated.",
                                   o.GetInstanceID());
                return;
            }
        DestroyGameObjectHierarchy(o);
        return;
    }
    Object::Delete(object);
}

namespace
{
constinit std::atomic<bool> gIsWorldPlaying{true};
}

bool IsWorldPlaying()
{
    // Relaxed order is enough for the flag's own value; it publishes no other data between
    // threads.
    return gIsWorldPlaying.load(std::memory_order_relaxed);
}

void SetIsWorldPlaying(bool playing)
{
    gIsWorldPlaying.store(playing, std::memory_order_relaxed);
}
