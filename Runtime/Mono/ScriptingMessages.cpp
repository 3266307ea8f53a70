/*
 * Calls a method by name on the components of a game object that carry a live script instance.
 * SendMessage does the work for one object; BroadcastMessage runs it on the object and then
 * recursively on its children, SendMessageUpwards on the object and then on its ancestors. A
 * called script may destroy or move objects, so the walks keep instance ids across a call and look
 * the object up again before touching it.
 */
#include "Runtime/Mono/ScriptingMessages.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingMethodCache.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace Scripting
{
bool SendMessage(GameObject& gameObject, const char* name, ScriptingObject* argument)
{
    if (!gameObject.IsActiveInHierarchy())
        return false;
    // This branch adds a warning to the log and nothing more; the message is still delivered.
    if ((GetDisallowImmediateDestroyFlags() & 4u) != 0)
        ReportMessage("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.", 0, "", 287,
                      kLogModeWarning, 0);
    const int32_t id = gameObject.GetInstanceID();
    const ClassType* behaviourType = MonoBehaviour::GetClassTypeStatic();
    bool called = false;
    // The count is read again on each turn, because a called method may add or remove components.
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (component.GetType() != behaviourType)
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
        ScriptingClassPtr klass = behaviour.GetScriptClass();
        if (klass == nullptr || behaviour.GetInstance() == nullptr)
            continue;
        ScriptingMethodPtr method = ScriptingMethodCache::FindMethod(klass, name);
        if (method == nullptr)
            continue;
        behaviour.InvokeMethodOrCoroutine(method, argument);
        called = true;
        // Once the id no longer resolves, the reference gameObject is dead, so the walk must end
        // before the loop condition reads the component count again.
        if (Object::IDToPointer(id) == nullptr)
            return true;
    }
    return called;
}

bool BroadcastMessage(GameObject& gameObject, const char* name, ScriptingObject* argument)
{
    const int32_t id = gameObject.GetInstanceID();
    bool called = SendMessage(gameObject, name, argument);
    GameObject* self = static_cast<GameObject*>(Object::IDToPointer(id));
    if (self == nullptr)
        return called;
    Transform* transform = self->QueryComponent<Transform>();
    if (transform == nullptr)
        return called;
    // Ids first: a receiver may destroy or move children while the walk goes on.
    dynamic_array<int32_t> children(MemLabel::TempAlloc);
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        children.push_back(transform->GetChild(i).GetGameObjectInstanceID());
    for (int32_t child : children)
    {
        Object* object = Object::IDToPointer(child);
        // The compound assignment does not short-circuit, so the remaining children are still
        // visited after one of them has answered.
        if (object != nullptr && object->Is<GameObject>())
            called |= BroadcastMessage(*static_cast<GameObject*>(object), name, argument);
    }
    return called;
}

bool SendMessageUpwards(GameObject& gameObject, const char* name, ScriptingObject* argument)
{
    bool called = false;
    int32_t id = gameObject.GetInstanceID();
    while (id != 0)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || !object->Is<GameObject>())
            break;
        GameObject& current = *static_cast<GameObject*>(object);
        Transform* before = current.QueryComponent<Transform>();
        // The parent is read before the call as a fallback: if a receiver destroys this object,
        // the upward walk still knows where to go on. Zero ends the loop at a root.
        const int32_t parent = before != nullptr && before->GetParent() != nullptr
                                   ? before->GetParent()->GetGameObjectInstanceID()
                                   : 0;
        called |= SendMessage(current, name, argument);
        // The parent after the call, when the receiver is still there (it may have moved).
        if (Object* again = Object::IDToPointer(id))
        {
            Transform* after = static_cast<GameObject*>(again)->QueryComponent<Transform>();
            id = after != nullptr && after->GetParent() != nullptr ? after->GetParent()->GetGameObjectInstanceID() : 0;
        }
        else
            id = parent;
    }
    return called;
}
}  // namespace Scripting
