#pragma once
// The field registry: the singleton that holds the battle field behaviour of the current stage,
// registered by the field when it starts. Least form until the field's anchor cells and the
// kind-6 target land with the special builders' work, which adds them here: it keeps the field
// (an object, the field's class sits in a layer above) and forgets it on Clear.
//
//     FieldRegistry::get_Instance()->Register(field);
#include "Game/Common/GameNamespace.h"

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class FieldRegistry final : public LazySingleton<FieldRegistry>
{
public:
    System::Object* currentField = nullptr;
    void Register(System::Object* field) { currentField = field; }
    System::Object* GetCurrentField() const { return currentField; }
    void Clear() { currentField = nullptr; }
    CV_CLASS(FieldRegistry, LazySingleton<FieldRegistry>, CV_NONSERIALIZED(currentField));
};
}  // namespace Game
