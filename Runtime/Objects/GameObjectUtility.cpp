/*
 * Decides which components a game object may carry and adds them, creates game objects and
 * primitives, and looks objects and components up. An add runs in two phases: CanAddComponent
 * walks requirements and conflicts recursively and fills a list, then AddComponentInternalChecked
 * produces and attaches each entry in list order. The rules are tables indexed by runtime type,
 * built on first use and rebuilt when the type registry changes. Scripts and built-in meshes or
 * materials are reached through two service tables that are registered separately; while the
 * script table is null, script classes cannot be added.
 */
#include "Runtime/Objects/GameObjectUtility.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformHandOver.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
// Class ids of the rule rows.
enum : ClassID
{
    // FindTypeByClassID turns these ids into types when the tables are built, so they must match
    // the registry's numbers. An id the registry doesn't know makes its row drop out silently.
    kTransformID = 4,
    kCameraID = 20,
    kMeshRendererID = 23,
    kRendererID = 25,
    kMeshFilterID = 33,
    kRigidbody2DID = 50,
    kCollider2DID = 53,
    kRigidbodyID = 54,
    kColliderID = 56,
    kJointID = 57,
    kBoxCollider2DID = 61,
    kBoxColliderID = 65,
    kAudioListenerID = 81,
    kAudioSourceID = 82,
    kGUILayerID = 92,
    kTrailRendererID = 96,
    kTextMeshID = 102,
    kLightID = 108,
    kMonoBehaviourID = 114,
    kLineRendererID = 120,
    kGUIElementID = 133,
    kSphereColliderID = 135,
    kSkinnedMeshRendererID = 137,
    kSpringJointID = 145,
    kParticleSystemID = 198,
    kParticleSystemRendererID = 199,
    kSpriteRendererID = 212,
    kCanvasID = 223,
    kRectTransformID = 224,
};

// In a required row, other must be present before type is added; in a conflict row, other must be
// absent. A conflict row is only consulted when type is the one being added, so a mutual conflict
// needs a row in each direction.
struct RuleRow
{
    ClassID type;
    ClassID other;
};

// The rows whose classes this player registers: {class, required class}.
constexpr RuleRow kRequiredRows[] = {
    {kCameraID, kTransformID},         {kGUILayerID, kCameraID},         {kMeshFilterID, kTransformID},
    {kSkinnedMeshRendererID, kTransformID}, {kRendererID, kTransformID}, {kTrailRendererID, kTransformID},
    {kLineRendererID, kTransformID},   {kMeshRendererID, kTransformID},  {kSpriteRendererID, kTransformID},
    {kGUIElementID, kTransformID},     {kLightID, kTransformID},         {kParticleSystemID, kTransformID},
    {kParticleSystemRendererID, kTransformID}, {kRigidbodyID, kTransformID}, {kColliderID, kTransformID},
    {kBoxColliderID, kTransformID},    {kSphereColliderID, kTransformID}, {kRigidbody2DID, kTransformID},
    {kCollider2DID, kTransformID},     {kBoxCollider2DID, kTransformID}, {kAudioListenerID, kTransformID},
    {kAudioSourceID, kTransformID},    {kTextMeshID, kTransformID},      {kTextMeshID, kMeshRendererID},
    {kJointID, kRigidbodyID},          {kCanvasID, kRectTransformID},
};

// Each pair (A, B) is added to A and its descendants.
constexpr RuleRow kConflictRows[] = {
    {kMeshFilterID, kTextMeshID},      {kTextMeshID, kMeshFilterID},     {kMeshFilterID, kSpriteRendererID},
    {kSpriteRendererID, kMeshFilterID}, {kMeshRendererID, kSpriteRendererID}, {kSpriteRendererID, kMeshRendererID},
    {kRigidbodyID, kRigidbody2DID},    {kRigidbodyID, kCollider2DID},    {kColliderID, kRigidbody2DID},
    {kColliderID, kCollider2DID},      {kJointID, kRigidbody2DID},       {kJointID, kCollider2DID},
    {kRigidbody2DID, kRigidbodyID},    {kRigidbody2DID, kColliderID},    {kRigidbody2DID, kJointID},
    {kCollider2DID, kRigidbodyID},     {kCollider2DID, kColliderID},     {kCollider2DID, kJointID},
};

// Matched by exact type, not by descent, so a class derived from one of these does not inherit the
// permission. A second AudioSource passes; a second Light is refused.
constexpr ClassID kAllowMultiple[] = {kSpringJointID, kAudioSourceID, kMonoBehaviourID,
                                      kBoxColliderID, kSphereColliderID, kBoxCollider2DID};

using TypeList = dynamic_array<const ClassType*>;

// Both tables hold typeCount lists and are indexed by ClassType::runtimeTypeIndex. They are raw
// allocations with lists constructed in place, so each list has to be destroyed by hand before the
// memory is freed.
struct ComponentRules
{
    // registry and typeCount record what the tables were built from. Rules() compares them with
    // the current values to notice stale tables.
    TypeRegistry* registry = nullptr;
    uint32_t typeCount = 0;
    TypeList* required = nullptr;    // per runtime type index
    TypeList* conflicts = nullptr;   // per runtime type index
    TypeList allowMultiple{MemLabel::Resource};
};
constinit ComponentRules* gRules = nullptr;

// Rows can overlap, as when a class and its base both require Transform; the linear search keeps
// one entry each and preserves the order in which the rows were applied.
void AddUnique(TypeList& list, const ClassType* type)
{
    for (const ClassType* t : list)
        if (t == type)
            return;
    list.push_back(type);
}

// Relies on a type and its descendants occupying consecutive runtime indices, with descendantCount
// including the type itself. With index 10 and count 3, the rows 10, 11 and 12 receive the entry.
void AddToTypeAndDerived(TypeList* table, const ClassType* type, const ClassType* other)
{
    const uint32_t first = static_cast<uint32_t>(type->runtimeTypeIndex);
    for (uint32_t i = first; i < first + static_cast<uint32_t>(type->descendantCount); ++i)
        AddUnique(table[i], other);
}

// Go through this accessor rather than gRules, since it builds missing or stale tables. A rebuild
// frees the old lists, so pointers into them must not be kept across a change of the registry.
ComponentRules& Rules()
{
    if (gRules == nullptr || gRules->registry != GetTypeRegistry() || gRules->typeCount != gRuntimeTypeTable.count)
        InitializeComponentRules();
    return *gRules;
}

bool ListHasType(const TypeList& list, const ClassType* type)
{
    for (const ClassType* t : list)
        if (t == type)
            return true;
    return false;
}

bool HasComponentDerivedFrom(const GameObject& gameObject, const ClassType* type)
{
    return gameObject.QueryComponentByType(type) != nullptr;
}

using RequestList = dynamic_array<ComponentRequest>;

// Covers components that are approved in the current check but not yet on the object, which a
// query on the object would miss.
bool PendingHasDerivedFrom(const RequestList& pending, const ClassType* type)
{
    for (const ComponentRequest& request : pending)
        if (request.type->IsDerivedFrom(type))
            return true;
    return false;
}

// The error pointer is optional throughout; passing null only drops the text. The string is
// overwritten, not appended to.
void SetError(core::string* error, const core::string& text)
{
    if (error != nullptr)
        *error = text;
}

void SendDidAddComponent(GameObject& gameObject, Component& component)
{
    MessageData data;
    data.SetObject(&component, Component::GetClassTypeStatic());
    gameObject.SendMessage(kOnDidAddComponent, data);
}

// The result points into name, so it lives only as long as name does. sizeof counts the
// terminating zero, hence the minus one: 13 - 1 = 12 characters are compared and skipped, and
// "VexraEngine.Light" becomes "Light".
const char* SkipEnginePrefix(const char* name)
{
    static constexpr char kPrefix[] = "VexraEngine.";
    return std::strncmp(name, kPrefix, sizeof(kPrefix) - 1) == 0 ? name + sizeof(kPrefix) - 1 : name;
}
}  // namespace

// Can be called again at any time, because it drops the previous tables first. Both tables are
// sized from gRuntimeTypeTable.count, so the types must be registered before this runs.
void InitializeComponentRules()
{
    CleanupComponentRules();
    gRules = VEXRA_NEW(ComponentRules, MemLabel::Resource)();
    gRules->registry = GetTypeRegistry();
    gRules->typeCount = gRuntimeTypeTable.count;
    const uint32_t n = gRules->typeCount;
    // With no types registered, one element is still requested so that the allocation is never of
    // size zero. That element is not constructed, and cleanup doesn't destroy it either, since
    // both loops run to typeCount.
    gRules->required = static_cast<TypeList*>(VEXRA_MALLOC(MemLabel::Resource, sizeof(TypeList) * (n ? n : 1)));
    gRules->conflicts = static_cast<TypeList*>(VEXRA_MALLOC(MemLabel::Resource, sizeof(TypeList) * (n ? n : 1)));
    for (uint32_t i = 0; i < n; ++i)
    {
        new (&gRules->required[i]) TypeList(MemLabel::Resource);
        new (&gRules->conflicts[i]) TypeList(MemLabel::Resource);
    }
    for (const RuleRow& row : kRequiredRows)
    {
        const ClassType* type = FindTypeByClassID(row.type);
        const ClassType* other = FindTypeByClassID(row.other);
        // A row takes effect only if both of its classes are registered. A descendantCount of zero
        // would describe an empty index range, so such a type is passed over as well.
        if (type != nullptr && other != nullptr && type->descendantCount > 0)
            AddToTypeAndDerived(gRules->required, type, other);
    }
    for (const RuleRow& row : kConflictRows)
    {
        const ClassType* type = FindTypeByClassID(row.type);
        const ClassType* other = FindTypeByClassID(row.other);
        if (type != nullptr && other != nullptr && type->descendantCount > 0)
            AddToTypeAndDerived(gRules->conflicts, type, other);
    }
    for (ClassID id : kAllowMultiple)
        if (const ClassType* type = FindTypeByClassID(id))
            AddUnique(gRules->allowMultiple, type);
}

// Does nothing when no tables exist. Resetting gRules to null lets the next Rules() call build
// fresh ones.
void CleanupComponentRules()
{
    if (gRules == nullptr)
        return;
    // Uses the count stored at build time, not the current gRuntimeTypeTable.count, so that
    // exactly the lists that were constructed get destroyed even if the type table has changed
    // since.
    for (uint32_t i = 0; i < gRules->typeCount; ++i)
    {
        gRules->required[i].~TypeList();
        gRules->conflicts[i].~TypeList();
    }
    VEXRA_FREE(MemLabel::Resource, gRules->required);
    VEXRA_FREE(MemLabel::Resource, gRules->conflicts);
    VEXRA_DELETE(gRules, MemLabel::Resource);
    gRules = nullptr;
}

// Returns null for a null type or an index outside the tables, and an empty list for a type
// without requirements. The unsigned cast catches negative indices too: -1 becomes 4294967295 and
// fails the same comparison. The list belongs to the rules and is valid until they are rebuilt or
// cleaned up.
const dynamic_array<const ClassType*>* GetRequiredComponents(const ClassType* type)
{
    ComponentRules& rules = Rules();
    if (type == nullptr || static_cast<uint32_t>(type->runtimeTypeIndex) >= rules.typeCount)
        return nullptr;
    return &rules.required[type->runtimeTypeIndex];
}

static const TypeList* GetConflicts(const ClassType* type)
{
    ComponentRules& rules = Rules();
    if (type == nullptr || static_cast<uint32_t>(type->runtimeTypeIndex) >= rules.typeCount)
        return nullptr;
    return &rules.conflicts[type->runtimeTypeIndex];
}

// Returns the first component, in the object's component order, that derives from a class in the
// type's conflict list. For a MeshFilter the list holds TextMesh and SpriteRenderer, so an
// existing SpriteRenderer is returned.
Component* FindConflictingComponent(const GameObject& gameObject, const ClassType* type)
{
    const TypeList* conflicts = GetConflicts(type);
    if (conflicts == nullptr || conflicts->empty())
        return nullptr;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        for (const ClassType* c : *conflicts)
            if (component.IsDerivedFrom(c))
                return &component;
    }
    return nullptr;
}

// Tests only duplicates and conflicts with what is already on the object. Requirements, abstract
// types and objects being destroyed are left to CanAddComponent, which also produces the messages.
bool CanAddComponentSimple(const GameObject& gameObject, const ClassType* type)
{
    if (type == nullptr)
        return false;
    // The duplicate test counts derived components as well: an object with a RectTransform already
    // has a Transform for this purpose, so adding a plain Transform is refused.
    if (HasComponentDerivedFrom(gameObject, type) && !ListHasType(Rules().allowMultiple, type))
        return false;
    return FindConflictingComponent(gameObject, type) == nullptr;
}

// An abstract requirement can't be created automatically because there is no telling which derived
// class is wanted. The error lists the candidates, so two classes X and Y appear as 'X' or 'Y',
// and the user has to add one first.
bool CanAddRequiredComponent(const GameObject& gameObject, const ClassType* required, core::string* error)
{
    if (!required->isAbstract)
        return true;
    dynamic_array<const ClassType*, alignof(const ClassType*)> derived(MemLabel::TempAlloc);
    FindAllDerivedClasses(required, derived, true);
    core::string types;
    for (size_t i = 0; i < derived.size(); ++i)
    {
        if (i != 0)
            types.append(" or ");
        types.append("'");
        types.append(derived[i]->className);
        types.append("'");
    }
    SetError(error, Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                           types.c_str(), gameObject.GetName()));
    return false;
}

namespace
{
constinit const ScriptComponentServices* gScriptServices = nullptr;
}  // namespace

// Only the pointer is stored, so the table must outlive its use here. Passing null turns script
// support off again.
void SetScriptComponentServices(const ScriptComponentServices* services)
{
    gScriptServices = services;
}

namespace
{
// A component a script requires is there already, or decided on in this check.
bool HasOrPendingRequirement(GameObject& g, const RequestList& pending, const ComponentRequest& required)
{
    // A requirement without a script class is an engine component, for which any derived component
    // will do. Below this point gScriptServices is used unchecked, because CanAddComponent has
    // already returned if it is null.
    if (required.scriptClass == nullptr)
        return HasComponentDerivedFrom(g, required.type) || PendingHasDerivedFrom(pending, required.type);
    // Pending requests are matched by descent from the required script class, so a script derived
    // from it satisfies the requirement.
    for (const ComponentRequest& request : pending)
        if (request.scriptClass != nullptr &&
            gScriptServices->scriptClassDerivesFrom(request.scriptClass, required.scriptClass))
            return true;
    for (size_t i = 0; i < g.GetComponentCount(); ++i)
    {
        Component& component = g.GetComponentAtIndex(i);
        if (component.GetClassID() == kMonoBehaviourID &&
            gScriptServices->behaviourHasScript(component, required.scriptClass))
            return true;
    }
    return false;
}
}  // namespace

// Adds nothing itself. pending collects every type accepted for examination, before its
// requirements are looked at; addList collects the same types after their requirements, which
// makes it a valid creation order. For a GUILayer on an empty object, with all classes registered,
// pending grows as GUILayer, Camera, Transform, and addList as Transform, Camera, GUILayer. On
// failure both lists may be partly filled and should be discarded.
bool CanAddComponent(GameObject& g, const ClassType* t, RequestList& addList, RequestList& pending, core::string* error,
                     void* scriptClass)
{
    if (g.IsBeingDestroyed())
    {
        SetError(error, core::string("Can't add component to object that is being destroyed."));
        return false;
    }
    if (t == nullptr || !t->IsDerivedFrom(Component::GetClassTypeStatic()))
    {
        SetError(error, Format("Can't add component because '%s' is not derived from Component.",
                               t != nullptr ? t->className : ""));
        return false;
    }
    if (Component* conflicting = FindConflictingComponent(g, t))
    {
        SetError(error,
                 Format("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                        t->className, g.GetName(), conflicting->GetClassName()));
        return false;
    }
    // Conflicts must also be tested against components decided on in this same check. A script
    // that requires both SpriteRenderer and MeshFilter fails here on the second one, although
    // neither is on the object yet.
    if (const TypeList* conflicts = GetConflicts(t))
        for (const ComponentRequest& p : pending)
            for (const ClassType* c : *conflicts)
                if (p.type->IsDerivedFrom(c))
                {
                    SetError(error, Format("Can't add component '%s' to %s because it conflicts with the '%s' derived "
                                           "component!",
                                           t->className, g.GetName(), p.type->className));
                    return false;
                }
    if (!CanAddComponentSimple(g, t))
    {
        SetError(error,
                 Format("Can't add component '%s' to %s because such a component is already added to the game object!",
                        t->className, g.GetName()));
        return false;
    }
    if (g.IsPersistent() && (g.GetHideFlags() & 8) != 0)
    {
        SetError(error, Format("Can't add component '%s' to %s because the game object is a generated prefab and can "
                               "only be modified through an AssetPostprocessor.",
                               t->className, g.GetName()));
        return false;
    }
    if (t->isAbstract)
    {
        SetError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that "
                               "is derived from '%s' instead.",
                               t->className, t->className));
        return false;
    }
    // Has to come before the requirements are walked. Classes that require each other then find
    // the other one pending and the recursion ends.
    pending.push_back(ComponentRequest{t, scriptClass});
    if (const TypeList* required = GetRequiredComponents(t))
    {
        // A copy: the recursion may grow the rule lists' users, never the lists themselves.
        for (size_t i = 0; i < required->size(); ++i)
        {
            const ClassType* r = (*required)[i];
            // A pending entry counts as satisfied even if its own requirements are still being
            // worked through further up the recursion.
            if (HasComponentDerivedFrom(g, r) || PendingHasDerivedFrom(pending, r))
                continue;
            if (!CanAddRequiredComponent(g, r, error) || !CanAddComponent(g, r, addList, pending, error))
                return false;
        }
    }
    // Only the exact MonoBehaviour class carries a script. Its engine requirements from the rule
    // tables were handled above; what follows are those declared by the script class itself.
    if (t->classID == kMonoBehaviourID && scriptClass != nullptr)
    {
        if (gScriptServices == nullptr)
        {
            SetError(error, Format("Can't add component because class '%s' doesn't exist!", t->className));
            return false;
        }
        if (!gScriptServices->canAddScript(g, scriptClass, error))
            return false;
        // The components the script requires, engine classes and scripts, each under the same rules.
        RequestList required(MemLabel::TempAlloc);
        gScriptServices->requiredComponents(scriptClass, required);
        for (const ComponentRequest& r : required)
        {
            // Tested inside the loop, not once beforehand, because each accepted requirement may
            // bring in others that satisfy later entries.
            if (HasOrPendingRequirement(g, pending, r))
                continue;
            if (!CanAddRequiredComponent(g, r.type, error) ||
                !CanAddComponent(g, r.type, addList, pending, error, r.scriptClass))
                return false;
        }
    }
    // Appended only after all requirements, so each component is created when those it depends on
    // already exist. The type first requested ends up last.
    addList.push_back(ComponentRequest{t, scriptClass});
    return true;
}

// type must not be null, since its name and id go into the error text. A produced object that
// turns out not to be a component is deleted here, so the caller has nothing to free on failure.
Component* ProduceComponent(const ClassType* type, core::string* error)
{
    Object* object = Object::Produce(type, 0, MemLabel::BaseObject, kCreateObjectDefault);
    if (object == nullptr || !object->Is<Component>())
    {
        if (object != nullptr)
            Object::Delete(object);
        SetError(error, Format("Failure to create component of type '%s' (0x%08X)", type->className,
                               static_cast<uint32_t>(type->classID)));
        return nullptr;
    }
    object->Reset();
    return static_cast<Component*>(object);
}

namespace
{
// The new transform takes the old one's place: its values, its father and children, its slot in
// the father's children and its hierarchy entry. The old transform is destroyed.
void ReplaceTransform(GameObject& g, Transform& old, Transform& replacement)
{
    // Must run first: the serialized position, rotation and scale are read further down, after the
    // old transform has been cut off from its hierarchy.
    old.CopyHierarchyValuesToSerialized();
    TransformHandOver::HandOverFather(old, replacement);
    TransformHandOver::HandOverChildren(old, replacement);
    if (TransformHierarchy* h = old.GetHierarchy())
    {
        // The hierarchy slot keeps its index and only changes its occupant. The old transform's
        // index is read twice before it is set to -1, so clearing it must stay the last of these
        // steps.
        h->mainTransforms[old.GetIndex()] = &replacement;
        replacement.SetHierarchyInternal(h, old.GetIndex());
        old.SetHierarchyInternal(nullptr, -1);
    }
    TransformHandOver::HandOverSceneRoot(old, replacement);
    TransformHandOver::TakeLocalValues(replacement, old.GetSerializedLocalPosition(), old.GetSerializedLocalRotation(),
                                       old.GetSerializedLocalScale());
    GameObject::Container& list = g.GetComponentContainerInternal();
    const int32_t index = g.GetComponentIndex(&old);
    // The replacement first takes over the old transform's position in the component list, so the
    // list never holds both.
    if (index >= 0)
        list[static_cast<size_t>(index)] = GameObject::MakeComponentPair(&replacement);
    // The transform belongs at the front, where AddComponentAtFront puts it too. With [A, B, T]
    // and index 2 the list becomes [T, A, B]. The pair is copied out before the erase because
    // erasing shifts the elements.
    if (index > 0)
    {
        const ComponentPair pair = list[static_cast<size_t>(index)];
        list.erase(list.begin() + index);
        list.insert(list.begin(), pair);
    }
    // The old transform is detached from the game object before it is deleted, and deleted last
    // because its values, links and index are needed up to here.
    old.SetGameObjectInternal(nullptr);
    g.FinishAddingComponent(replacement);
    Object::Delete(&old);
}

// Expects a type that CanAddComponent has approved and performs one step of the list, without
// looking at conflicts or requirements again. Transforms are either swapped in for the existing
// one or put at the front; other components are appended and may get a script.
Component* AddComponentInternalChecked(GameObject& g, const ClassType* t, void* scriptClass, core::string* error)
{
    if (t == nullptr)
        return nullptr;
    const ClassType* transformType = Transform::GetClassTypeStatic();
    if (t == transformType && g.QueryComponentExactType(transformType) != nullptr)
    {
        SetError(error, Format("Can't add a %s component because one is already added.", t->className));
        return nullptr;
    }
    Component* component = ProduceComponent(t, error);
    if (component == nullptr)
        return nullptr;
    if (t->IsDerivedFrom(transformType))
    {
        Transform* existing = g.QueryComponent<Transform>();
        // Reached when a Canvas is added to an object with a plain Transform: the required
        // RectTransform is not there yet, so it is produced and replaces the Transform, keeping
        // its children and local values.
        if (existing != nullptr)
        {
            ReplaceTransform(g, *existing, static_cast<Transform&>(*component));
            static_cast<Transform*>(component)->ResetAfterReplace();
        }
        else
        {
            g.AddComponentAtFront(component);
            component->Reset();
            component->SmartReset();
        }
    }
    else
    {
        g.AddComponentInternal(component);
        if (scriptClass != nullptr && gScriptServices != nullptr)
        {
            // The id is taken beforehand because attaching a script may destroy the component. If
            // the id no longer resolves to an object, the pointer is dead and must not be touched,
            // not even for cleanup.
            const int32_t id = component->GetInstanceID();
            if (!gScriptServices->attachScript(*component, scriptClass) || Object::IDToPointer(id) == nullptr)
                return nullptr;
        }
        component->Reset();
        component->SmartReset();
    }
    // The message goes out after the reset and before AwakeFromLoad, so receivers see a component
    // with its default values that has not been awakened yet.
    SendDidAddComponent(g, *component);
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}
}  // namespace

Component* AddComponent(GameObject& g, const ClassType* type, core::string* error)
{
    return AddComponentWithScript(g, type, nullptr, error);
}

// Nothing is created unless the whole request passes the check, so a refused requirement leaves
// the object unchanged. If a later creation step fails, null is returned but the components added
// by earlier steps stay.
Component* AddComponentWithScript(GameObject& g, const ClassType* type, void* scriptClass, core::string* error)
{
    RequestList addList(MemLabel::TempAlloc);
    RequestList pending(MemLabel::TempAlloc);
    if (!CanAddComponent(g, type, addList, pending, error, scriptClass) || addList.empty())
        return nullptr;
    Component* last = nullptr;
    for (const ComponentRequest& request : addList)
    {
        // Each step writes to its own string because SetError overwrites; appending afterwards
        // keeps whatever the caller's string already held.
        core::string stepError;
        // Each script behaviour gets its own script; the requested component comes last.
        last = AddComponentInternalChecked(g, request.type, request.scriptClass, &stepError);
        if (error != nullptr)
            error->append(stepError);
        if (last == nullptr)
            return nullptr;
    }
    return last;
}

// Bypasses the rule tables: no duplicate, conflict or requirement check, no replacement of an
// existing transform, and no kOnDidAddComponent message. The caller is responsible for a valid
// combination.
Component* AddComponentUnchecked(GameObject& g, const ClassType* type)
{
    Object* object = Object::Produce(type, 0, MemLabel::BaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    if (!object->Is<Component>())
    {
        Object::Delete(object);
        return nullptr;
    }
    Component* component = static_cast<Component*>(object);
    const ClassType* transformClass = GetGameObjectTransformClass();
    if (type->IsDerivedFrom(Transform::GetClassTypeStatic()) ||
        (transformClass != nullptr && type->IsDerivedFrom(transformClass)))
        g.AddComponentAtFront(component);
    else
        g.AddComponentInternal(component);
    component->Reset();
    component->SmartReset();
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}

// Engine classes take precedence over scripts of the same name. A name that matches an engine type
// which isn't a component still gets a script lookup, and only when that fails too does the error
// tell the two cases apart.
Component* AddComponentByName(GameObject& g, const char* className, core::string* error)
{
    const char* name = SkipEnginePrefix(className != nullptr ? className : "");
    const ClassType* type = FindTypeByName(name);
    if (type != nullptr && type->IsDerivedFrom(Component::GetClassTypeStatic()))
        return AddComponent(g, type, error);
    if (gScriptServices != nullptr)
        if (void* scriptClass = gScriptServices->findScriptClassByName(name))
            return AddComponentWithScript(g, FindTypeByClassID(kMonoBehaviourID), scriptClass, error);
    if (type != nullptr)
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", name));
    else
        SetError(error, Format("Can't add component because class '%s' doesn't exist!", name));
    return nullptr;
}

// A name that fails is logged and the remaining names are still tried, so the object can end up
// with only some of the components.
void AddComponentsByName(GameObject& g, std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        core::string error;
        if (AddComponentByName(g, name, &error) == nullptr && !error.empty())
            ReportMessage(error.c_str(), 0, __FILE__, __LINE__, kLogModeError, 0);
    }
}

// The hide flags are set before Reset and AwakeFromLoad, so both already see them. Components are
// added after the optional activation. The object is returned even if some names failed; null
// means that its memory could not be allocated. No Transform is added unless a name asks for or
// requires one.
GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags,
                                          std::initializer_list<const char*> names)
{
    void* memory = AllocateObjectMemory(sizeof(GameObject), 16, MemLabel::BaseObject);
    if (memory == nullptr)
        return nullptr;
    GameObject* g = new (memory) GameObject(MemLabel::BaseObject, kCreateObjectDefault);
    Object::AssignNewInstanceID(g);
    g->SetHideFlags(hideFlags);
    g->Reset();
    g->SetName(name != nullptr ? name : "New Game Object");
    g->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (activate)
        g->Activate();
    AddComponentsByName(*g, names);
    return g;
}

// Same sequence as CreateGameObjectWithHideFlags, but the flags keep their defaults and the object
// is activated in every case.
GameObject* CreateGameObjectWithComponents(const char* name, std::initializer_list<const char*> names)
{
    void* memory = AllocateObjectMemory(sizeof(GameObject), 16, MemLabel::BaseObject);
    if (memory == nullptr)
        return nullptr;
    GameObject* g = new (memory) GameObject(MemLabel::BaseObject, kCreateObjectDefault);
    Object::AssignNewInstanceID(g);
    g->Reset();
    g->SetName(name != nullptr ? name : "New Game Object");
    g->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    g->Activate();
    AddComponentsByName(*g, names);
    return g;
}

GameObject* CreateGameObject(const char* name)
{
    return CreateGameObjectWithComponents(name, {"Transform"});
}

// ---------------------------------------------------------------------------------------------
// Primitives

namespace
{
// Optional, like each of its function pointers: without them a primitive is still created, but
// gets no mesh or material here.
constinit const PrimitiveServices* gPrimitiveServices = nullptr;
}

void SetPrimitiveServices(const PrimitiveServices* services)
{
    gPrimitiveServices = services;
}

GameObject* CreatePrimitive(int32_t kind)
{
    struct Primitive
    {
        const char* name;
        const char* collider;
        const char* mesh;
    };
    // Indexed directly by kind, so the entries must stay in the order of the kPrimitive constants,
    // with Quad last to match the range check.
    static constexpr Primitive kPrimitives[] = {
        {"Sphere", "SphereCollider", "New-Sphere.fbx"}, {"Capsule", "CapsuleCollider", "New-Capsule.fbx"},
        {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx"}, {"Cube", "BoxCollider", "Cube.fbx"},
        {"Plane", "MeshCollider", "New-Plane.fbx"},    {"Quad", "MeshCollider", "Quad.fbx"},
    };
    if (kind < 0 || kind > kPrimitiveQuad)
        return nullptr;
    const Primitive& p = kPrimitives[kind];
    // Transform isn't named because MeshFilter requires it, and the add puts it on the object
    // first.
    GameObject* g = CreateGameObjectWithComponents(p.name, {"MeshFilter", p.collider, "MeshRenderer"});
    if (g == nullptr)
        return nullptr;
    if (Component* meshFilter = g->QueryComponentByClassID(kMeshFilterID))
        if (gPrimitiveServices != nullptr && gPrimitiveServices->setBuiltinMesh != nullptr)
            gPrimitiveServices->setBuiltinMesh(*meshFilter, p.mesh);
    // The collider was reset when it was added, before the mesh was assigned. For Cube and the
    // kinds after it, the reset and awake are repeated now that the mesh filter has been set up.
    if (kind >= kPrimitiveCube)
        if (Component* collider = g->QueryComponentByClassID(kColliderID))
        {
            collider->Reset();
            collider->SmartReset();
            collider->AwakeFromLoad(kDefaultAwakeFromLoad);
        }
    if (Component* renderer = g->QueryComponentByClassID(kRendererID))
        if (gPrimitiveServices != nullptr && gPrimitiveServices->setDefaultMaterial != nullptr)
            gPrimitiveServices->setDefaultMaterial(*renderer);
    return g;
}

// ---------------------------------------------------------------------------------------------
// Lookup helpers

GameObject* FindGameObjectWithTag(uint32_t tag)
{
    // The active list is circular with the head as a sentinel that owns no object. In an empty
    // list head.next is the head itself, so the loop body never runs.
    GameObjectListNode& head = GameObject::GetActiveList(0);
    for (GameObjectListNode* node = head.next; node != &head; node = node->next)
        if (node->owner->GetTag() == tag)
            return node->owner;
    return nullptr;
}

// Matches are appended in list order; result is not cleared, so a reused array keeps its earlier
// entries.
void FindGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& result)
{
    GameObjectListNode& head = GameObject::GetActiveList(0);
    for (GameObjectListNode* node = head.next; node != &head; node = node->next)
        if (node->owner->GetTag() == tag)
            result.push_back(node->owner);
}

// Returns the first enabled component derived from Camera on an active object with tag 5. A tagged
// object whose cameras are all disabled doesn't end the search; the next tagged object is tried.
Component* FindMainCamera()
{
    const ClassType* camera = FindTypeByClassID(kCameraID);
    if (camera == nullptr)
        return nullptr;
    GameObjectListNode& head = GameObject::GetActiveList(0);
    for (GameObjectListNode* node = head.next; node != &head; node = node->next)
    {
        GameObject& g = *node->owner;
        if (g.GetTag() != 5)
            continue;
        for (size_t i = 0; i < g.GetComponentCount(); ++i)
        {
            Component& c = g.GetComponentAtIndex(i);
            if (c.IsDerivedFrom(camera) && c.GetEnabled())
                return &c;
        }
    }
    return nullptr;
}

// Covers gameObject itself as well as everything below it, and appends to result without clearing
// it. The explicit stack keeps deep trees from using up the call stack.
void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, const ClassType* type,
                             dynamic_array<Component*>& result)
{
    // Pre-order over the transform tree, iteratively.
    dynamic_array<GameObject*> stack(MemLabel::TempAlloc);
    stack.push_back(&gameObject);
    while (!stack.empty())
    {
        GameObject* g = stack[stack.size() - 1];
        stack.pop_back();
        // Inactivity only hides an object's own components. Its children are still pushed and
        // tested one by one.
        if (includeInactive || g->IsActiveInHierarchy())
            for (size_t i = 0; i < g->GetComponentCount(); ++i)
                if (g->GetComponentAtIndex(i).IsDerivedFrom(type))
                    result.push_back(&g->GetComponentAtIndex(i));
        Transform* transform = g->QueryComponent<Transform>();
        if (transform == nullptr)
            continue;
        // Children are pushed in reverse so that they are popped in order: A, B, C go on as C, B,
        // A, and the whole subtree of A is finished before B is reached.
        for (size_t i = transform->GetChildrenCount(); i-- > 0;)
        {
            Transform* child = transform->GetChildren()[i];
            // A child is followed only if it names this transform as its parent, so an
            // inconsistent link cannot lead into another object's subtree.
            if (child != nullptr && child->GetParent() == transform && child->GetGameObjectPtr() != nullptr)
                stack.push_back(child->GetGameObjectPtr());
        }
    }
}

// The search starts at gameObject itself and takes inactive ancestors into account too. The
// nearest match wins.
Component* FindComponentInParents(GameObject& gameObject, const ClassType* type)
{
    size_t steps = 0;
    // A parent chain can't be longer than the number of loaded objects, so the bound never cuts a
    // valid search short but ends one caught in a cycle. With 10 loaded objects the limit is 11
    // and the body runs at most 12 times.
    const size_t limit = Object::GetLoadedObjectCount() + 1;
    for (GameObject* g = &gameObject; g != nullptr && steps++ <= limit;)
    {
        if (Component* c = g->QueryComponentByType(type))
            return c;
        Transform* transform = g->QueryComponent<Transform>();
        Transform* father = transform != nullptr ? transform->GetParent() : nullptr;
        g = father != nullptr ? father->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

// Accepts a game object or one of its components. Null, other kinds of objects, and components
// without a game object give null.
Transform* GetTransformOfObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    GameObject* g = nullptr;
    if (object->Is<GameObject>())
        g = static_cast<GameObject*>(object);
    else if (object->Is<Component>())
        g = static_cast<Component*>(object)->GetGameObjectPtr();
    return g != nullptr ? g->QueryComponent<Transform>() : nullptr;
}

// An empty string means that no game object could be derived from the argument. A game object
// without a transform has no path, so its bare name is returned.
core::string GetHierarchyPath(Object* object)
{
    GameObject* g = nullptr;
    if (object != nullptr && object->Is<GameObject>())
        g = static_cast<GameObject*>(object);
    else if (object != nullptr && object->Is<Component>())
        g = static_cast<Component*>(object)->GetGameObjectPtr();
    if (g == nullptr)
        return core::string();
    Transform* transform = g->QueryComponent<Transform>();
    if (transform == nullptr)
        return core::string(g->GetName());
    return CalculateTransformPath(*transform, nullptr);
}

core::string FormatHierarchyPath(Object* object)
{
    const core::string path = GetHierarchyPath(object);
    if (path.empty())
        return core::string();
    return Format("Scene hierarchy path \"%s\"", path.c_str());
}

// Script components share the class MonoBehaviour, so the type alone can't identify them; for that
// class the script decides, and without a script class or services the answer is null. Other types
// use the normal component query.
Component* QueryComponentByClassOrScript(GameObject& g, const ClassType* type, void* scriptClass)
{
    if (type == nullptr || type->classID != kMonoBehaviourID)
        return type != nullptr ? g.QueryComponentByType(type) : nullptr;
    if (scriptClass == nullptr || gScriptServices == nullptr)
        return nullptr;
    for (size_t i = 0; i < g.GetComponentCount(); ++i)
    {
        Component& component = g.GetComponentAtIndex(i);
        if (component.GetType() == type && gScriptServices->behaviourHasScript(component, scriptClass))
            return &component;
    }
    return nullptr;
}

// A script component shows its script type when the services can name it; otherwise the engine
// class is used, so a Light named Lamp gives "Lamp (VexraEngine.Light)".
core::string ObjectToString(Object* object)
{
    if (object == nullptr)
        return core::string("null");
    if (gScriptServices != nullptr && object->GetClassID() == kMonoBehaviourID)
    {
        const core::string name = gScriptServices->scriptTypeName(*static_cast<Component*>(object));
        if (!name.empty())
            return Format("%s (%s)", object->GetName(), name.c_str());
    }
    return Format("%s (VexraEngine.%s)", object->GetName(), object->GetClassName());
}
