/*
 * Rewires the links of two transforms in place: father pointers, children arrays and root list
 * membership. A father link has two ends, the pointer in the child and the entry in the father's
 * array, and the father and children steps change both. HandOverSceneRoot decides by the father
 * that into has at that moment, so its result depends on whether HandOverFather ran before it.
 */
#include "Runtime/Objects/Transform/TransformHandOver.h"

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace TransformHandOver
{
void RemoveFromChildren(Transform& father, const Transform& child)
{
    Transform::TransformList& children = father.GetChildrenInternal();
    // The index stays put after an erase because the next entry has moved into slot i; advancing
    // there would miss the second of two adjacent duplicates.
    for (size_t i = 0; i < children.size();)
    {
        if (children[i] == &child)
            children.erase(children.begin() + i);
        else
            ++i;
    }
}

void HandOverFather(Transform& from, Transform& into)
{
    Transform* father = from.GetParent();
    from.SetParentInternal(nullptr);
    if (father == nullptr)
        return;
    const bool takeSlot = into.GetParent() == nullptr && father != &into && !father->IsChildOf(into);
    // FindChildSlot gives the children count for a transform that is not listed. When into is
    // listed already, writing it into from's slot as well would list it twice, so from is just
    // removed.
    if (!takeSlot || father->FindChildSlot(&into) != father->GetChildrenCount())
    {
        RemoveFromChildren(*father, from);
        if (takeSlot)
            into.SetParentInternal(father);
        return;
    }
    // The first entry becomes into; repeated entries of a loaded array go.
    Transform::TransformList& siblings = father->GetChildrenInternal();
    bool placed = false;
    for (size_t i = 0; i < siblings.size();)
    {
        if (siblings[i] != &from)
        {
            ++i;
        }
        else if (!placed)
        {
            // Overwriting keeps the sibling order: [a, from, b, from] becomes [a, into, b].
            siblings[i++] = &into;
            placed = true;
        }
        else
        {
            siblings.erase(siblings.begin() + i);
        }
    }
    into.SetParentInternal(father);
}

void HandOverChildren(Transform& from, Transform& into)
{
    Transform::TransformList& children = from.GetChildrenInternal();
    for (Transform* child : children)
    {
        // When into is itself a child of from it is skipped, or it would become its own father. A
        // child listed twice is skipped the second time, as its father is into by then.
        if (child == nullptr || child == &into || child->GetParent() != &from)
            continue;
        child->SetParentInternal(&into);
        if (into.FindChildSlot(child) == into.GetChildrenCount())
            into.GetChildrenInternal().push_back(child);
    }
    children.clear();
}

void HandOverSceneRoot(Transform& from, Transform& into)
{
    // The scene is read before the unlink below, while the node still tells whether from was in a
    // root list.
    VexraScene* scene = from.GetSceneRootNode().IsLinked() ? from.GetSceneInternal() : nullptr;
    UnlinkSceneRoot(from);
    if (into.GetParent() != nullptr)
    {
        UnlinkSceneRoot(into);
        return;
    }
    if (scene != nullptr && into.GetSceneInternal() != scene)
    {
        UnlinkSceneRoot(into);
        if (const SceneRootHooks* hooks = GetSceneRootHooks())
            hooks->addRootTransform(scene, into);
    }
}

void TakeLocalValues(Transform& into, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    into.SetSerializedValues(position, rotation, scale);
    if (into.IsAttached())
        into.SetLocalTRS(position, rotation, scale);
    if (into.Is<RectTransform>())
        static_cast<RectTransform&>(into).SetAnchoredPositionWithoutNotification(Vector2f(position.x, position.y));
}
}  // namespace TransformHandOver
