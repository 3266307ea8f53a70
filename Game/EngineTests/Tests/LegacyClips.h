#pragma once
// A legacy animation added to an engine object, with an empty legacy clip of each name; the clips
// go to `owned`, which the test deletes after its scene.
#include <initializer_list>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "ScriptingAPI/AnimationClasses.h"

inline VexraEngine::Animation* AddLegacyClips(GameObject& object, std::initializer_list<const char*> clips,
                                              std::vector<Object*>& owned)
{
    auto* animation = static_cast<Animation*>(AddComponent(object, Animation::GetClassTypeStatic()));
    for (const char* name : clips)
    {
        AnimationClip* clip = Object::Produce<AnimationClip>();
        clip->SetName(name);
        clip->SetLegacy(true);
        owned.push_back(clip);
        animation->AddClip(*clip);
    }
    return static_cast<VexraEngine::Animation*>(Scripting::WrapperForObject(animation));
}
