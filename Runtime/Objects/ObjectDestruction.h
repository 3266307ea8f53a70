#pragma once
// Immediate destruction of objects. A component that others depend on is not removed, a
// transform is not removed from its game object, nothing is destroyed while its game object is
// being activated, physics and animation callbacks forbid immediate destruction, and nothing is
// destroyed twice. A game object takes its whole subtree with it: the subtree is deactivated,
// every object is told, and the objects are unregistered in batches of up to 256 on the main
// thread (children before their game object) and freed on the "BatchDeleteObjects" thread only
// after the last batch is unregistered, so a clean-up may walk the children. Main thread only.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

class Object;
class GameObject;
namespace Vexra
{
class Component;
}

// The hide flag of objects whose destruction is locked ("is not allowed at this time").
inline constexpr uint32_t kHideFlagDestroyNotAllowed = 64;

void DestroyObject(Object* object, bool skipDependencyCheck = false);
bool CanRemoveComponent(Vexra::Component& component, core::string* error);
void DestroyGameObjectHierarchy(GameObject& gameObject);

// The player's playing flag: set while the world runs (always in the player); delayed
// destruction from scripts is refused while it is clear.
bool IsWorldPlaying();
void SetIsWorldPlaying(bool playing);
