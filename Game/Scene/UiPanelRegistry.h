#pragma once
// The interface's registry of unit figures: the 3D models of units that screens and the field show
// outside a battle. It makes a unit's model from its name, attaches the model of the unit's weapon
// to the model's weapon points (and names what is attached there), copies a part of a model under
// the same parent with the overlay material, and finds animation clips by name.
//
//     UiPanelRegistry* figures = Game::UiPanelRegistry::GetInstance();
//     VexraEngine::Transform* model = Game::UiPanelRegistry::CreateUnitModel(unit->GetDisplayName());
//     cv::Array<VexraEngine::Transform*>* weapons = Game::UiPanelRegistry::OpenPanel(unit, model);
//     VexraEngine::Renderer* overlay = figures->CloneWithOverlayMaterial(model->GetChild(0)->GetChild(1));
//
// A model is a prefab whose child 0 is the body: it carries the animator, and the weapon points
// (kMainPoint, kSecondPoint) are its children. The weapon of a unit is the model of the piece it
// wears in equipment slot 0, named by the piece's name key under kWeaponPrefix; a unit without one,
// or whose piece has no model, holds its class family's default weapon (family key +
// kDefaultWeaponSuffix). The main point takes the weapon; the family kDualWeaponFamily holds a copy
// in the second point too. Attaching again replaces what each point held.
//
// This is the registry's least form, what the unit detail and the field's previews need. The unit
// figure manager completes it: the two clip libraries behind GetClip (here the clip resources
// under kClipPrefix), the grade effect, the cut-in, hiding a figure's equipment, and the figures of
// the battle's units. All resource paths and child names are content texts. Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class CharacterUnitModel;

class UiPanelRegistry final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr char kObjectName[] = "UiPanelRegistry";
    static constexpr char16_t kModelPrefix[] = u"Units/Models/";
    static constexpr char16_t kFigureController[] = u"Units/Controllers/figure";
    static constexpr char16_t kWeaponPrefix[] = u"Units/Weapons/";
    static constexpr char16_t kDefaultWeaponSuffix[] = u"_weapon";
    static constexpr char16_t kDualWeaponFamily[] = u"family_blade";
    static constexpr char16_t kMainPoint[] = u"WeaponPoint";
    static constexpr char16_t kSecondPoint[] = u"WeaponPoint2";
    static constexpr char16_t kOverlayMaterial[] = u"Units/Overlay";
    static constexpr char16_t kClipPrefix[] = u"Units/Clips/";
    // Where an overlay copy stands over its original (local, along up).
    static constexpr float kOverlayLift = 0.1f;

    // Loaded on first use; null while the resource holds no material (then tried again).
    VexraEngine::Material* overlayMaterial = nullptr;

    // The registry of the run: the live one, else the first in the loaded scenes, else a new one on
    // an object of its own kept across scene loads.
    static UiPanelRegistry* GetInstance();
    void Awake() { DontDestroyOnLoad(this); }

    // The unit model of the name (kModelPrefix + name), made at the prefab's local place; its body's
    // animator gets the figure controller when that resource is one, and the body the animation
    // event relay (the caller sets its callback). Null when the resource holds no prefab.
    static VexraEngine::Transform* CreateUnitModel(cv::Str name);
    // Removes what the model's weapon points held and attaches the unit's weapon: element 0 the
    // weapon in the main point, element 1 the copy in the second point (null but for the dual
    // family, or when the model has no second point). Element 0 is null when the model has no main
    // point or no weapon model (own or default) exists; a null unit or model gives two nulls.
    static cv::Array<VexraEngine::Transform*>* OpenPanel(CharacterUnitModel* unit, VexraEngine::Transform* model);
    // What the model's main and second weapon points hold (their child 0), in OpenPanel's order;
    // null where a point is missing or empty.
    static cv::Array<VexraEngine::Transform*>* GetPanelsFor(VexraEngine::Transform* model);
    // The weapon model's resource name of the unit (kWeaponPrefix left out): its slot 0 piece's
    // name key, else the default of its class family; empty for a unit without a class.
    static cv::Str WeaponNameOf(CharacterUnitModel* unit);
    static cv::Str DefaultWeaponNameOf(CharacterUnitModel* unit);

    // A copy of the part under the part's parent at local (0, kOverlayLift, 0), its renderer given
    // the overlay material; the copy's renderer (null for a dead part or a part without one).
    VexraEngine::Renderer* CloneWithOverlayMaterial(VexraEngine::Transform* part);
    VexraEngine::Material* GetOverlayMaterial();
    // The clip resource kClipPrefix + name, or null.
    VexraEngine::AnimationClip* GetClip(cv::Str name);

    CV_CLASS(UiPanelRegistry, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(overlayMaterial), CV_METHODS(Awake));
};
}  // namespace Game
