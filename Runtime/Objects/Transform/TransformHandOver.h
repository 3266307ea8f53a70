#pragma once
// Handing one transform's place over to another transform of the same game object: its father
// and slot among the father's children, its children, its place in a scene's root list and its
// local values. Replacing a transform by one of another class and merging two transforms of one
// game object are built from these steps. They edit the persistent structure only; the caller
// looks after the hierarchy blocks.
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class Transform;

namespace TransformHandOver
{
// Every entry of child leaves father's children array.
void RemoveFromChildren(Transform& father, const Transform& child);
// from leaves its father. into takes from's slot among the father's children and the father
// when into has no father of its own and the father is not into or below it (which would make a
// cycle); otherwise from is only removed from the father's children.
void HandOverFather(Transform& from, Transform& into);
// Each child that names from as its father becomes a child of into (appended when into does
// not list it yet); from's children array is emptied. into must not lie below from.
void HandOverChildren(Transform& from, Transform& into);
// from leaves its scene's root list. into, when it is a root, joins that scene's list in place
// of any other; a transform with a father leaves its root list.
void HandOverSceneRoot(Transform& from, Transform& into);
// into takes the local values (its serialized copies, and its entry when attached); a rectangle
// transform also takes the x and y of the position as its anchored position.
void TakeLocalValues(Transform& into, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
}  // namespace TransformHandOver
