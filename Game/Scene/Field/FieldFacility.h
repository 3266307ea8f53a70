#pragma once
// The component of a facility prefab on the battle field (an entrance or a stage facility built on
// a spawn point): the opener it runs, the value it hands the opener and the field that built it.
// Its least form keeps the three and runs the opener on Open; the facility's own interaction (the
// touch that opens it, its shown state) replaces Open's caller when the field's facilities are
// played.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Scene/Field/FieldLink.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class FieldFacility final : public VexraEngine::MonoBehaviour
{
public:
    FieldFacilityOpener opener = nullptr;
    int32_t value = 0;
    System::Object* field = nullptr;
    bool initialised = false;

    void Initialise(FieldFacilityOpener facilityOpener, int32_t facilityValue, System::Object* owner)
    {
        opener = facilityOpener;
        value = facilityValue;
        field = owner;
        initialised = true;
    }
    // Runs the opener with the value; false when the facility has none.
    bool Open()
    {
        if (opener == nullptr)
            return false;
        opener(value);
        return true;
    }
    CV_CLASS(FieldFacility, VexraEngine::MonoBehaviour, CV_NATIVE(opener), CV_NONSERIALIZED(value, field, initialised));
};
}  // namespace Game
