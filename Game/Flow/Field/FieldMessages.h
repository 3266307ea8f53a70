#pragma once
// What a stage and its battle's turns show on the field's message display: the party's slots once
// the party's views stand on the field, the battle state when a battle starts, the turn layout of the field's HUD while a turn runs, the acting unit's turn banner and
// information panel, and the refresh of the timed-effect icons. The field's message display
// implements it (Game/UI/Field's FieldMessageDisplay); the play controller finds it on the object
// tagged "FieldMessage" at its Start (FindFieldMessages: the first behaviour of the object that
// implements it), and calls nothing without one.
//
//     if (IFieldMessages* messages = controller->fieldMessages) messages->SetTurnHud(true);
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class BattleUnit;
class CharacterUnitModel;

class IFieldMessages : public System::Interface
{
public:
    // The party's slots, one per unit model in list order, bound to the battle unit of each
    // model's key (the party's views made on the field; null: nothing).
    virtual void BuildPartySlots(cv::List<CharacterUnitModel*>* units) = 0;
    // The display enters its battle state (a battle has started).
    virtual void ShowBattleState() = 0;
    // The HUD's turn layout on (a turn begins) or off (it ends).
    virtual void SetTurnHud(bool on) = 0;
    // The acting unit's banner: its data, the localised turn message and its name.
    virtual void ShowTurnBanner(int64_t unitData, cv::Str message, cv::Str name) = 0;
    virtual void HideTurnBanner() = 0;
    virtual void ShowUnitInfo(BattleUnit* unit) = 0;
    virtual void RefreshEffectIcons() = 0;
    // A text floating over the followed transform in the colour (the unit's data names its owner).
    virtual void ShowFloatingText(int64_t unitData, VexraEngine::Transform* follow, cv::Str text, ColorRGBAf colour) = 0;
    // The boss gauge shows the boss of the id with its title and its hit points of the maximum.
    virtual void SetBossGauge(int64_t id, cv::Str title, int32_t hp, int32_t maxHp) = 0;
    // A skill's information (its localised title and text, the unit's name), shown or kept hidden.
    virtual void ShowSkillInfo(cv::Str title, cv::Str text, cv::Str name, bool visible) = 0;
    // A unit's HUD gauge following the transform in the colour (null when none is made).
    virtual VexraEngine::GameObject* CreateGauge(VexraEngine::Transform* follow, ColorRGBAf colour) = 0;
    // The turn's progress: its number and the warning gauge's fill (0: no warning).
    virtual void SetProgress(int32_t number, float warning) = 0;
    // The field event's pointer is hidden (a unit walks up to the event).
    virtual void HideEventPointer() = 0;
    // The collection label shows the play records' count while the collection is on, else it is
    // hidden. Least form: a display without that label does nothing; the field HUD's collection
    // work gives the display its label.
    virtual void RefreshCollectionLabel() {}
    // The stage's announcement banner, at whose end the field's controls (its menu button among
    // them) fade in. Least form: a display without the banner does nothing.
    virtual void ShowAnnouncement() {}
    CV_INTERFACE(IFieldMessages);

protected:
    ~IFieldMessages() = default;
};

// The first behaviour of the object that implements IFieldMessages, or null (no object, none).
IFieldMessages* FindFieldMessages(VexraEngine::GameObject* object);
}  // namespace Game
