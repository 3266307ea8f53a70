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
// The registry is also the unit figure manager (UnitFigureManager names the same class): figures
// spawned off stage (SpawnFigure, at y = kOffstageHeight until the caller moves them), the grade
// effect on a figure's effect point, the two clip libraries (FigureClipLibrary, children 0 and 1 of
// the registry's object: the first made with the registry, the second on first need), hiding a
// handle's equipment and grade effect, and the cut-in (made on first use, then re-activated). The
// registry keeps no list of what it spawned: figures, effects and equipment belong to the caller.
// GetClip still reads the single clip resources under kClipPrefix for the unit detail. All
// resource paths and child names are content texts. Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/ParticleSystemClasses.h"

namespace Game
{
class CharacterUnitModel;
class SceneObjectHandle;

// A figure's clip library: a content object whose clips the figure manager finds by name.
class FigureClipLibrary final : public VexraEngine::MonoBehaviour
{
public:
    cv::Array<VexraEngine::AnimationClip*>* clips = nullptr;
    // The first clip whose object name is the key (ordinal), or null.
    VexraEngine::AnimationClip* Find(cv::Str key);
    CV_CLASS(FigureClipLibrary, VexraEngine::MonoBehaviour, CV_SERIALIZED(clips), CV_METHODS(Find));
};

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
    static constexpr char16_t kClipLibrary[] = u"Units/Clips/library";
    static constexpr char16_t kAltClipLibrary[] = u"Units/Clips/library_alt";
    static constexpr char16_t kLibraryClipPrefix[] = u"figure_";
    static constexpr char16_t kGradeEffect[] = u"Units/Effects/grade";
    static constexpr char16_t kEffectPoint[] = u"EffectPoint";
    static constexpr char16_t kPointA[] = u"HeadPoint";
    static constexpr char16_t kPointB[] = u"FootPoint";
    static constexpr char16_t kCutIn[] = u"UI/CutIn/CutInEffect";
    // Where SpawnFigure leaves a figure (world y) until its caller places it.
    static constexpr float kOffstageHeight = -100.0f;
    // A grade effect stands kGradeEffectLift above its point, scaled grade x step + base.
    static constexpr float kGradeEffectLift = 0.2f;
    static constexpr float kGradeScaleStep = 0.4f;
    static constexpr float kGradeScaleBase = 0.7f;

    // Loaded on first use; null while the resource holds no material (then tried again).
    VexraEngine::Material* overlayMaterial = nullptr;
    FigureClipLibrary* clipLibrary = nullptr;
    FigureClipLibrary* altClipLibrary = nullptr;
    VexraEngine::Transform* cutIn = nullptr;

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

    // The clip kLibraryClipPrefix + name of the first or the second library, or null (also when a
    // library prefab is missing).
    VexraEngine::AnimationClip* FindClip(cv::Str name);
    VexraEngine::AnimationClip* FindAltClip(cv::Str name);
    // The figure kModelPrefix + name (no controller, no relay) at world (0, kOffstageHeight, 0);
    // null when the resource holds no prefab.
    static VexraEngine::Transform* SpawnFigure(cv::Str name);
    static VexraEngine::Transform* SpawnUnitFigure(CharacterUnitModel* unit);
    // The grade effect (kGradeEffect) on the figure's effect point for a unit whose grade (its
    // record's deployment code) is above 0; its particle system, or null when nothing was attached
    // (no grade, no point, no effect prefab).
    static VexraEngine::ParticleSystem* AttachGradeEffect(CharacterUnitModel* unit, VexraEngine::Transform* figure);
    // The named points under the figure's body, or null.
    static VexraEngine::Transform* FindPointA(VexraEngine::Transform* figure);
    static VexraEngine::Transform* FindPointB(VexraEngine::Transform* figure);
    // Hides or shows what the handle holds: every live piece of its equipment, its grade effect.
    void SetEquipmentHidden(SceneObjectHandle* handle, bool hidden);
    void SetGradeEffectHidden(SceneObjectHandle* handle, bool hidden);
    // Makes the cut-in (kCutIn) on first use, re-activates it after, and starts its presentation.
    void ShowCutIn();
    // Starts the cut-in's presentation on its object (the cut-in effect's SetActiveState): the
    // effect belongs to the interface layer above, which sets this when it registers its
    // classes; none until then (the object is only shown).
    using CutInStarter = void (*)(VexraEngine::Transform* cutIn);
    static void SetCutInStarter(CutInStarter starter);

    CV_CLASS(UiPanelRegistry, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(overlayMaterial, clipLibrary, altClipLibrary, cutIn),
             CV_METHODS(Awake, FindClip, FindAltClip, ShowCutIn));

private:
    FigureClipLibrary* FirstLibrary();
    FigureClipLibrary* SecondLibrary();
};

// The figure manager's name in the hub's and the battle's code.
using UnitFigureManager = UiPanelRegistry;
}  // namespace Game
