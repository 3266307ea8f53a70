#pragma once
// Creating game objects and adding components under the component rules, the primitive
// factory, and the lookup helpers scripts use (tag search, main camera, hierarchy paths).
//
// The rules (built once on first use, InitializeComponentRules): classes that must be present
// before a class is added (required components, added first and recursively), classes that may
// not be present together (conflicts), and the classes of which a game object may hold more
// than one (every other class is allowed once, counting derived classes). Every check runs
// before the first component is created, so a refused request leaves the game object unchanged.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/ClassType.h"

class Object;
class GameObject;
class Transform;
namespace Vexra
{
class Component;
}
using Vexra::Component;

// --- Creating game objects ---
// A null name becomes "New Game Object"; the game object gets a transform.
GameObject* CreateGameObject(const char* name);
GameObject* CreateGameObjectWithComponents(const char* name, std::initializer_list<const char*> componentNames);
GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags,
                                          std::initializer_list<const char*> componentNames);
// Each failure is reported as an error with the failed call's text; the next name is tried.
void AddComponentsByName(GameObject& gameObject, std::initializer_list<const char*> componentNames);

// --- Adding components ---
Component* AddComponentByName(GameObject& gameObject, const char* className, core::string* error);
// The requested component, after every component it requires; null when refused.
Component* AddComponent(GameObject& gameObject, const ClassType* type, core::string* error = nullptr);
// No rule checks and no message (repairs).
Component* AddComponentUnchecked(GameObject& gameObject, const ClassType* type);
Component* ProduceComponent(const ClassType* type, core::string* error);

// --- Script behaviours ---
// One request of an add: the class and, for a script behaviour (MonoBehaviour), its script class
// (null for engine classes).
struct ComponentRequest
{
    const ClassType* type;
    void* scriptClass;
};

// What adding and finding script behaviours needs of the scripting layer, which installs it. A
// script class is the scripting layer's class record, opaque here. Without the services no
// script behaviour is added.
struct ScriptComponentServices
{
    // The script class named so (by a script asset), or null.
    void* (*findScriptClassByName)(const char* name);
    // The script's own rules for adding it to the game object (a valid script, at most one of a
    // single-instance kind); false with the error text set.
    bool (*canAddScript)(GameObject& gameObject, void* scriptClass, core::string* error);
    // The components the script class requires, in order, appended to out: engine classes with a
    // null script class, scripts as MonoBehaviour with theirs (a required script without a script
    // object is left out).
    void (*requiredComponents)(void* scriptClass, dynamic_array<ComponentRequest>& out);
    // Whether the script class is the base or derives from it.
    bool (*scriptClassDerivesFrom)(void* scriptClass, void* base);
    // Binds the class to a new behaviour; false when the behaviour did not survive.
    bool (*attachScript)(Component& behaviour, void* scriptClass);
    // Whether the behaviour's script class is the class or derives from it.
    bool (*behaviourHasScript)(Component& behaviour, void* scriptClass);
    // "Namespace.Class" of a behaviour's script (empty without one).
    core::string (*scriptTypeName)(Component& behaviour);
};
void SetScriptComponentServices(const ScriptComponentServices* services);
// AddComponent with the script class of a MonoBehaviour (null for engine classes).
Component* AddComponentWithScript(GameObject& gameObject, const ClassType* type, void* scriptClass,
                                  core::string* error = nullptr);
// For MonoBehaviour the first behaviour whose script class is the class or derives from it (null
// for a null class); for other types the first component of the type.
Component* QueryComponentByClassOrScript(GameObject& gameObject, const ClassType* type, void* scriptClass);

// --- Rules ---
void InitializeComponentRules();
void CleanupComponentRules();
// The classes the type requires, in rule order (empty for none).
const dynamic_array<const ClassType*>* GetRequiredComponents(const ClassType* type);
Component* FindConflictingComponent(const GameObject& gameObject, const ClassType* type);
bool CanAddComponentSimple(const GameObject& gameObject, const ClassType* type);
bool CanAddRequiredComponent(const GameObject& gameObject, const ClassType* required, core::string* error);
// The full check; fills the add list (creation order) on success. A script's required components
// (the scripting layer's answer) are checked and added like an engine class's.
bool CanAddComponent(GameObject& gameObject, const ClassType* type, dynamic_array<ComponentRequest>& addList,
                     dynamic_array<ComponentRequest>& pendingList, core::string* error, void* scriptClass = nullptr);

// --- Primitives ---
enum PrimitiveType : int32_t
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5,
};
// What the primitive factory needs of the mesh and renderer modules: give the mesh filter the
// built-in mesh of that name (none found: no mesh), and put the default material into a
// renderer's material slot 0. The modules install them; without them the primitive keeps its
// components without mesh and material.
struct PrimitiveServices
{
    void (*setBuiltinMesh)(Component& meshFilter, const char* meshName);
    void (*setDefaultMaterial)(Component& renderer);
};
void SetPrimitiveServices(const PrimitiveServices* services);
GameObject* CreatePrimitive(int32_t kind);

// --- Lookup helpers ---
GameObject* FindGameObjectWithTag(uint32_t tag);
void FindGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& result);
// The first enabled camera on a game object tagged "MainCamera" (tag 5).
Component* FindMainCamera();
void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, const ClassType* type,
                             dynamic_array<Component*>& result);
Component* FindComponentInParents(GameObject& gameObject, const ClassType* type);
Transform* GetTransformOfObject(Object* object);
// "Root/Arm/Hand" for a game object Hand under Arm under Root (or a component of it).
core::string GetHierarchyPath(Object* object);
core::string FormatHierarchyPath(Object* object);
// "<name> (VexraEngine.<class>)"; "null" for null.
core::string ObjectToString(Object* object);
