// The stage field's story actors: the actors the stage's scripts name by character, made on the
// map with the character key's model.
#include "Game/Scene/Field/FieldMapController.h"

#include "Game/Scene/SceneObjectHandle.h"
#include "Game/Scene/SceneObjects.h"

namespace Game
{
SceneObjectHandle* SceneBehaviour07::CreateStoryActor(int32_t id, cv::Str key)
{
    if (key == nullptr || key.Length() == 0)
        return nullptr;
    auto* object = cv::New<VexraEngine::GameObject>();
    VexraEngine::GameObject::Internal_CreateGameObject(object, key);
    VexraEngine::Transform* root = object->get_transform();
    if (IsLiveObject(mapRoot))
        root->SetParent(mapRoot, false);
    if (VexraEngine::GameObject* prefab = LoadModelPrefab(key); IsLiveObject(prefab))
        VexraEngine::Object::Instantiate(prefab, root, false);
    auto* actor = cv::New<SceneObjectHandle>();
    actor->root = root;
    actor->actorKey = key;
    actor->actorId = id;
    return actor;
}
}  // namespace Game
