/*
 * Makes, copies and clears child objects. Both AddChild forms end in TakeParent, which parents the
 * new object and hands it the parent's layer; without a live parent it stays as created.
 */
#include "Kits/NGUI/NGUITools.h"

namespace NGUI
{
namespace
{
// A non-null pointer can still compare equal to null, so both are asked, the pointer first.
bool Alive(VexraEngine::Object* object)
{
    return object != nullptr && !object->CvEqualsNull();
}

void TakeParent(VexraEngine::GameObject* child, VexraEngine::GameObject* parent)
{
    if (!Alive(parent))
        return;
    // The copy's local values are the prefab's: parented without keeping the world pose.
    child->get_transform()->SetParent(parent->get_transform(), false);
    child->set_layer(parent->get_layer());
}
}  // namespace

VexraEngine::GameObject* NGUITools::AddChild(VexraEngine::GameObject* parent)
{
    auto* child = cv::New<VexraEngine::GameObject>();
    child->Construct();
    TakeParent(child, parent);
    return child;
}

VexraEngine::GameObject* NGUITools::AddChild(VexraEngine::GameObject* parent, VexraEngine::GameObject* prefab)
{
    if (!Alive(prefab))
        return nullptr;
    VexraEngine::Object* copy = VexraEngine::Object::Instantiate(prefab);
    auto* child = cv::As<VexraEngine::GameObject>(copy);
    if (!Alive(child))
        return nullptr;
    TakeParent(child, parent);
    return child;
}

void NGUITools::DestroyChildren(VexraEngine::Transform* parent)
{
    if (!Alive(parent))
        return;
    // Detaching shrinks the child list, so it counts down. Counting up over three children would
    // remove the first, then find the third at index 1 and skip the second.
    for (int32_t i = parent->get_childCount() - 1; i >= 0; --i)
    {
        VexraEngine::GameObject* child = parent->GetChild(i)->get_gameObject();
        child->get_transform()->SetParent(nullptr, false);
        VexraEngine::Object::Destroy(child);
    }
}
}  // namespace NGUI
