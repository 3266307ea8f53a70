/*
 * Builds the host objects of self-creating panels and closes them on request. HideIfShown asks
 * IsShown first and then hands over to the virtual OnHide, so a derived panel decides what closing
 * means.
 */
#include "Game/Scene/SceneMoverBehaviour02.h"

#include "Kits/NGUI/UISprite.h"

namespace Game
{
bool SceneMoverBehaviour02::HideIfShown()
{
    if (!IsShown())
        return false;
    OnHide();
    return true;
}

bool SceneMoverBehaviour02::IsShown()
{
    VexraEngine::GameObject* object = get_gameObject();
    // An object that is active itself but sits under an inactive parent counts as not shown, so
    // HideIfShown then skips OnHide.
    return !cv::Ref<VexraEngine::GameObject>(object).IsNull() && object->get_activeInHierarchy();
}

VexraEngine::GameObject* SceneMoverBehaviour02::CreateHostObject(cv::Str name)
{
    auto* object = cv::New<VexraEngine::GameObject>();
    VexraEngine::GameObject::Internal_CreateGameObject(object, name);
    object->set_layer(kOverlayLayer);
    VexraEngine::Transform* transform = object->get_transform();
    VexraEngine::GameObject* root = nullptr;
    try
    {
        root = VexraEngine::GameObject::FindWithTag(cv::Str(PanelRootTag));
    }
    catch (System::Exception*)
    {
        root = nullptr;  // the tag is not defined
    }
    if (!cv::Ref<VexraEngine::GameObject>(root).IsNull())
        transform->set_parent(root->get_transform());
    // Scale and position are local, so they are set after the parent and hold in the root's space.
    transform->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
    transform->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
    object->AddComponent<NGUI::UISprite>()->set_spriteName(cv::Str(cv::EmptyString()));
    object->AddComponent<VexraEngine::BoxCollider>()->set_size(Vector3f(kBlockerSize, kBlockerSize, 0.0f));
    return object;
}
}  // namespace Game
