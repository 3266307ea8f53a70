/*
 * Reads a tag's number through any component of the same object, returning the caller's fallback
 * when the component or the tag is missing or destroyed.
 */
#include "Game/Scene/IntTag.h"

namespace Game
{
int32_t IntTag::ValueOn(VexraEngine::Component* component, int32_t fallback)
{
    // The pointer test must come first, since CvEqualsNull is called through it.
    if (component == nullptr || component->CvEqualsNull())
        return fallback;
    IntTag* tag = component->GetComponent<IntTag>();
    return tag != nullptr && !tag->CvEqualsNull() ? tag->value : fallback;
}

int64_t LongTag::ValueOn(VexraEngine::Component* component, int64_t fallback)
{
    if (component == nullptr || component->CvEqualsNull())
        return fallback;
    LongTag* tag = component->GetComponent<LongTag>();
    return tag != nullptr && !tag->CvEqualsNull() ? tag->value : fallback;
}
}  // namespace Game
