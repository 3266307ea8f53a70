/*
 * Connects behaviours to the image filter chain of their camera through an add and a remove hook.
 * Both hooks look for the camera on the behaviour's own game object and do nothing when there is
 * none.
 */
#include "Runtime/Camera/ScriptImageEffects.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
void RenderScriptFilter(void* component, RenderTexture* source, RenderTexture* destination)
{
    // EntryFor stores a Component pointer as void*, so the cast goes back through Component first;
    // a direct cast to MonoBehaviour would skip the base-to-derived step.
    static_cast<MonoBehaviour*>(static_cast<Component*>(component))->RenderImageFilter(source, destination);
}

Camera* CameraOf(MonoBehaviour& behaviour)
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
}

ImageFilter EntryFor(MonoBehaviour& behaviour, bool afterOpaque, bool transformsToLDR)
{
    return ImageFilter{static_cast<Component*>(&behaviour), &RenderScriptFilter, transformsToLDR, afterOpaque};
}

void AddFilter(MonoBehaviour& behaviour, bool afterOpaque, bool transformsToLDR)
{
    if (Camera* camera = CameraOf(behaviour))
        camera->AddImageFilter(EntryFor(behaviour, afterOpaque, transformsToLDR));
}

void RemoveFilter(MonoBehaviour& behaviour)
{
    // The remove hook gets no flags, so both are false here, whatever the add passed.
    if (Camera* camera = CameraOf(behaviour))
        camera->RemoveImageFilter(EntryFor(behaviour, false, false));
}
}  // namespace

void InstallScriptImageEffects()
{
    MonoBehaviour::ImageEffectHooks hooks;
    hooks.add = &AddFilter;
    hooks.remove = &RemoveFilter;
    MonoBehaviour::SetImageEffectHooks(hooks);
}

void RemoveScriptImageEffects() { MonoBehaviour::SetImageEffectHooks(MonoBehaviour::ImageEffectHooks{}); }
