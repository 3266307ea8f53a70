/*
 * Finds a scene object's character list by testing its behaviours in turn for the interface.
 */
#include "Game/Field/FieldUi.h"

namespace Game
{
IFieldCharacters* FindFieldCharacters(VexraEngine::GameObject* object)
{
    if (cv::Ref<VexraEngine::GameObject>(object).IsNull())
        return nullptr;
    cv::Array<VexraEngine::Component*>* parts =
        object->GetComponents(cv::TypeObjectForClass(VexraEngine::MonoBehaviour::StaticClass()));
    // The search stops at the first match, so a second implementer on the object is ignored.
    if (parts != nullptr)
        for (int32_t i = 0; i < parts->Length(); ++i)
            if (IFieldCharacters* characters = cv::As<IFieldCharacters>((*parts)[i]))
                return characters;
    return nullptr;
}
}  // namespace Game
