/*
 * Looks a scene object up by tag and turns a lookup that raises into null instead of passing the
 * exception on.
 */
#include "Game/Scene/TaggedObject.h"

#include "Kits/Corvic/Runtime.h"

namespace Game
{
VexraEngine::GameObject* FindTaggedObject(const char* tag)
{
    try
    {
        cv::Ref<VexraEngine::GameObject> found(VexraEngine::GameObject::FindGameObjectWithTag(cv::Str(tag)));
        return found != nullptr ? found.Get() : nullptr;
    }
    catch (System::Exception*)
    {
        return nullptr;
    }
}
}  // namespace Game
