/*
 * Makes figures, weapons, effects, clips and materials from resources, whose paths are a fixed
 * prefix plus a name or a fixed path, and hangs them on named points of a figure. The registry is
 * one scene object reached through GetInstance; its children 0 and 1 hold the two clip libraries,
 * so their order matters. OpenPanel seats weapons on a model's points and GetPanelsFor reads them
 * back from there, with no record kept in between. A resource that cannot be had mostly shows as
 * null, which callers must expect.
 */
#include "Game/Scene/UiPanelRegistry.h"

#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/Singleton.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/UserEquipment/EquipmentSet.h"
#include "Game/Scene/SceneBehaviour03.h"
#include "Game/Scene/SceneObjectHandle.h"
#include "Game/Scene/SceneObjects.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace UiPanelRegistryParts
{
System::Object** RegistrySlot()
{
    static System::Object** const slot = detail::NewSingletonSlot();
    return slot;
}
cv::Str Text(const char16_t* text)
{
    return cv::Str(cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text))));
}
// The named points are looked for below the model's first child, not below the model itself. A
// dead or childless model gives null, which Point passes on.
VexraEngine::Transform* Body(VexraEngine::Transform* model)
{
    return IsLiveObject(model) && model->get_childCount() > 0 ? model->GetChild(0) : nullptr;
}
VexraEngine::Transform* Point(VexraEngine::Transform* model, const char16_t* name)
{
    VexraEngine::Transform* body = Body(model);
    if (body == nullptr)
        return nullptr;
    VexraEngine::Transform* point = body->Find(Text(name));
    return IsLiveObject(point) ? point : nullptr;
}
// Looks at the first child only. It accepts null so that the result of Point can be passed in
// unchecked.
VexraEngine::Transform* HeldBy(VexraEngine::Transform* point)
{
    return point != nullptr && point->get_childCount() > 0 ? point->GetChild(0) : nullptr;
}
// Takes what the point held off it first, so that the point holds the new weapon alone at once
// (the destruction itself waits for the frame's end).
void Clear(VexraEngine::Transform* point)
{
    if (VexraEngine::Transform* held = HeldBy(point))
    {
        // Without this step the old weapon would still be child 0 until the frame's end, and
        // HeldBy would return it instead of the new one.
        held->SetParent(nullptr, false);
        VexraEngine::Object::Destroy(held->get_gameObject());
    }
}
// The instance of the prefab at the resource path, at the prefab's local place; null without one.
VexraEngine::Transform* SpawnAt(cv::Str path)
{
    auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(path);
    if (!IsLiveObject(prefab))
        return nullptr;
    // Each call makes a new instance, which belongs to the caller; nothing here keeps track of it.
    auto* made = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab));
    return IsLiveObject(made) ? made->get_transform() : nullptr;
}
VexraEngine::Transform* Spawn(cv::Str name)
{
    return SpawnAt(cv::ConcatParts({Text(UiPanelRegistry::kWeaponPrefix), name}));
}
// The library of the registry's child, or of a new instance of the library prefab made its child.
FigureClipLibrary* LibraryOf(VexraEngine::Transform* owner, int32_t index, const char16_t* path)
{
    VexraEngine::Transform* child = nullptr;
    // An existing child at the index is taken as it is, even when it turns out to have no library.
    // A new one is added after the present children, so it lands at `index` only when the lower
    // places are filled.
    if (owner->get_childCount() > index)
        child = owner->GetChild(index);
    else if (VexraEngine::Transform* made = SpawnAt(Text(path)))
    {
        made->SetParent(owner, false);
        child = made;
    }
    if (child == nullptr)
        return nullptr;
    auto* library = child->GetComponent<FigureClipLibrary>();
    return IsLiveObject(library) ? library : nullptr;
}
void Seat(VexraEngine::Transform* weapon, VexraEngine::Transform* point)
{
    // The parent comes first because the three values after it are relative to it. They replace
    // the prefab's own placement, so the weapon takes exactly the place, turn and scale of the
    // point.
    weapon->SetParent(point, false);
    weapon->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
    weapon->set_localRotation(Quaternionf::identity);
    weapon->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
}
}  // namespace UiPanelRegistryParts
namespace UPR = UiPanelRegistryParts;

// Walks the list in order, so with two clips of one name the first wins. Destroyed entries are
// passed over, and the key must be the full clip name with its prefix, as FindClip and FindAltClip
// build it.
VexraEngine::AnimationClip* FigureClipLibrary::Find(cv::Str key)
{
    if (clips == nullptr)
        return nullptr;
    for (VexraEngine::AnimationClip* clip : *clips)
        if (IsLiveObject(clip) && clip->get_name() == key)
            return clip;
    return nullptr;
}

UiPanelRegistry* UiPanelRegistry::GetInstance()
{
    VEXRA_ASSERT_MAIN_THREAD();  // it finds or makes a scene object
    UiPanelRegistry* registry = FindOrMakeComponent<UiPanelRegistry>(UPR::RegistrySlot(), kObjectName);
    // A new registry takes the first library as child 0 at once.
    if (registry->get_transform()->get_childCount() == 0)
        registry->FirstLibrary();
    return registry;
}

FigureClipLibrary* UiPanelRegistry::FirstLibrary()
{
    // The reference is kept after the first success. While it is null or destroyed each call looks
    // again, so a library that could not be loaded is tried anew.
    if (!IsLiveObject(clipLibrary))
        clipLibrary = UPR::LibraryOf(get_transform(), 0, kClipLibrary);
    return clipLibrary;
}

FigureClipLibrary* UiPanelRegistry::SecondLibrary()
{
    if (!IsLiveObject(altClipLibrary))
    {
        // Fills child 0 before child 1 is asked for; otherwise the second library could be added
        // as child 0 and later be taken for the first.
        FirstLibrary();
        altClipLibrary = UPR::LibraryOf(get_transform(), 1, kAltClipLibrary);
    }
    return altClipLibrary;
}

VexraEngine::AnimationClip* UiPanelRegistry::FindClip(cv::Str name)
{
    FigureClipLibrary* library = FirstLibrary();
    // Searches the clips the library already holds; GetClip loads a single clip by its own
    // resource path instead.
    return library == nullptr ? nullptr : library->Find(cv::ConcatParts({UPR::Text(kLibraryClipPrefix), name}));
}

VexraEngine::AnimationClip* UiPanelRegistry::FindAltClip(cv::Str name)
{
    FigureClipLibrary* library = SecondLibrary();
    return library == nullptr ? nullptr : library->Find(cv::ConcatParts({UPR::Text(kLibraryClipPrefix), name}));
}

VexraEngine::Transform* UiPanelRegistry::SpawnFigure(cv::Str name)
{
    VexraEngine::Transform* figure = UPR::SpawnAt(cv::ConcatParts({UPR::Text(kModelPrefix), name}));
    if (figure == nullptr)
    {
        GameLog::Info(cv::Format(CV_LIT(u"UiPanelRegistry: no unit figure {0}"), name));
        return nullptr;
    }
    // Sets the world position, so the figure waits at kOffstageHeight above the origin until the
    // caller places it.
    figure->set_position(Vector3f(0.0f, kOffstageHeight, 0.0f));
    return figure;
}

VexraEngine::Transform* UiPanelRegistry::SpawnUnitFigure(CharacterUnitModel* unit)
{
    return unit == nullptr ? nullptr : SpawnFigure(unit->GetDisplayName());
}

// Hangs the effect on the figure's effect point, sized by the unit's grade. Null comes back for a
// missing unit or unit data, a grade of 0 or less, a missing point or a missing prefab. An effect
// without a particle system also gives null but stays attached.
VexraEngine::ParticleSystem* UiPanelRegistry::AttachGradeEffect(CharacterUnitModel* unit, VexraEngine::Transform* figure)
{
    UserUnitData* data = unit == nullptr ? nullptr : unit->get_UnitData();
    const int32_t grade = data == nullptr ? 0 : data->get_State();
    if (grade <= 0)
        return nullptr;
    VexraEngine::Transform* point = UPR::Point(figure, kEffectPoint);
    if (point == nullptr)
        return nullptr;
    VexraEngine::Transform* effect = UPR::SpawnAt(UPR::Text(kGradeEffect));
    if (effect == nullptr)
        return nullptr;
    // Parented first, so that the lift, the turn and the scale below count from the effect point.
    effect->SetParent(point, false);
    effect->set_localPosition(Vector3f(0.0f, kGradeEffectLift, 0.0f));
    effect->set_localRotation(VexraEngine::Quaternion::Euler(-90.0f, 0.0f, 90.0f));
    // Grows evenly with the grade: grade 3 gives 3 x kGradeScaleStep + kGradeScaleBase, the same
    // on all three axes.
    const float scale = static_cast<float>(grade) * kGradeScaleStep + kGradeScaleBase;
    effect->set_localScale(Vector3f(scale, scale, scale));
    auto* particles = effect->GetComponent<VexraEngine::ParticleSystem>();
    return IsLiveObject(particles) ? particles : nullptr;
}

VexraEngine::Transform* UiPanelRegistry::FindPointA(VexraEngine::Transform* figure)
{
    return UPR::Point(figure, kPointA);
}

VexraEngine::Transform* UiPanelRegistry::FindPointB(VexraEngine::Transform* figure)
{
    return UPR::Point(figure, kPointB);
}

void UiPanelRegistry::SetEquipmentHidden(SceneObjectHandle* handle, bool hidden)
{
    if (handle == nullptr || handle->equipment == nullptr)
        return;
    // The pieces are switched off, not destroyed, so the same call with `hidden` false brings them
    // back. Pieces destroyed in the meantime are skipped.
    for (VexraEngine::Transform* piece : *handle->equipment)
        if (IsLiveObject(piece))
            piece->get_gameObject()->SetActive(!hidden);
}

void UiPanelRegistry::SetGradeEffectHidden(SceneObjectHandle* handle, bool hidden)
{
    if (handle != nullptr && IsLiveObject(handle->gradeEffect))
        handle->gradeEffect->get_gameObject()->SetActive(!hidden);
}

namespace
{
// Shared by the whole program rather than held by the registry, so it can be set before a registry
// exists. While it is null, ShowCutIn shows the object and starts nothing.
UiPanelRegistry::CutInStarter gCutInStarter = nullptr;
}  // namespace

void UiPanelRegistry::SetCutInStarter(CutInStarter starter) { gCutInStarter = starter; }

void UiPanelRegistry::ShowCutIn()
{
    // The first call makes the instance and later calls switch the same one on again; a new one is
    // made only after it has been destroyed.
    if (!IsLiveObject(cutIn))
        cutIn = UPR::SpawnAt(UPR::Text(kCutIn));
    else
        cutIn->get_gameObject()->SetActive(true);
    if (cutIn == nullptr)
        return;
    if (CutInStarter starter = gCutInStarter)
        starter(cutIn);
}

// Loads the same prefabs as SpawnFigure, but leaves the model at the prefab's place and equips its
// body with the shared animator controller and a SceneBehaviour03.
VexraEngine::Transform* UiPanelRegistry::CreateUnitModel(cv::Str name)
{
    auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(cv::ConcatParts({UPR::Text(kModelPrefix), name}));
    if (!IsLiveObject(prefab))
    {
        GameLog::Info(cv::Format(CV_LIT(u"UiPanelRegistry: no unit model {0}"), name));
        return nullptr;
    }
    auto* made = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab));
    if (!IsLiveObject(made))
        return nullptr;
    VexraEngine::Transform* model = made->get_transform();
    // A model without a body is still returned, just without controller and behaviour.
    if (VexraEngine::Transform* body = UPR::Body(model))
    {
        auto* controller = VexraEngine::Resources::Load<VexraEngine::RuntimeAnimatorController>(UPR::Text(kFigureController));
        auto* animator = body->GetComponent<VexraEngine::Animator>();
        if (IsLiveObject(controller) && IsLiveObject(animator))
            animator->set_runtimeAnimatorController(controller);
        // Added only when the prefab has none, so that the body does not carry two.
        if (!IsLiveObject(body->GetComponent<SceneBehaviour03>()))
            body->get_gameObject()->AddComponent<SceneBehaviour03>();
    }
    return model;
}

cv::Str UiPanelRegistry::DefaultWeaponNameOf(CharacterUnitModel* unit)
{
    CharacterClassRecord* classRow = unit == nullptr ? nullptr : unit->get_ClassRecord();
    // Without a class row or a family key there is no name to build; the empty result tells
    // OpenPanel to spawn nothing.
    if (classRow == nullptr || cv::Str::IsNullOrEmpty(classRow->familyKey))
        return cv::EmptyString();
    return cv::ConcatParts({classRow->familyKey, UPR::Text(kDefaultWeaponSuffix)});
}

cv::Str UiPanelRegistry::WeaponNameOf(CharacterUnitModel* unit)
{
    EquipmentSet* set = unit == nullptr ? nullptr : unit->get_LinkedSet();
    DataEntry* worn = set == nullptr ? nullptr : set->GetSlot(0);
    // Each link from slot 0 to the name key may be absent, and the first gap falls through to the
    // class's default weapon.
    if (worn != nullptr && worn->IsValid() && worn->get_Second() != nullptr && !cv::Str::IsNullOrEmpty(worn->get_Second()->nameKey))
        return worn->get_Second()->nameKey;
    return DefaultWeaponNameOf(unit);
}

// Replaces the weapons on the model's points. The result has two places, 0 for the main point and
// 1 for the second, and a place stays null when nothing was seated there. A null unit or a dead
// model returns before anything is cleared.
cv::Array<VexraEngine::Transform*>* UiPanelRegistry::OpenPanel(CharacterUnitModel* unit, VexraEngine::Transform* model)
{
    auto* result = cv::Array<VexraEngine::Transform*>::New(2);
    if (unit == nullptr || !IsLiveObject(model))
        return result;
    VexraEngine::Transform* main = UPR::Point(model, kMainPoint);
    VexraEngine::Transform* second = UPR::Point(model, kSecondPoint);
    // Both points are emptied before a weapon is looked for, so when none can be made the model
    // ends up bare instead of keeping the old one. Clear accepts a missing point.
    UPR::Clear(second);
    UPR::Clear(main);
    if (main == nullptr)
        return result;
    VexraEngine::Transform* weapon = nullptr;
    if (cv::Str own = WeaponNameOf(unit); !cv::Str::IsNullOrEmpty(own))
        weapon = UPR::Spawn(own);
    // The worn weapon may have a name but no prefab that loads; the class default then stands in
    // for it.
    if (weapon == nullptr)
        if (cv::Str fallback = DefaultWeaponNameOf(unit); !cv::Str::IsNullOrEmpty(fallback))
            weapon = UPR::Spawn(fallback);
    if (weapon == nullptr)
        return result;
    UPR::Seat(weapon, main);
    (*result)[0] = weapon;
    CharacterClassRecord* classRow = unit->get_ClassRecord();
    // Only the one family kDualWeaponFamily fills the second point; for the others the main weapon
    // is the whole result.
    if (second == nullptr || classRow == nullptr || classRow->familyKey != UPR::Text(kDualWeaponFamily))
        return result;
    // Clones the weapon already made, so both hands match even when it was the fallback. Seat then
    // moves the clone off the main weapon's placement.
    auto* copy = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(weapon->get_gameObject()));
    if (IsLiveObject(copy))
    {
        UPR::Seat(copy->get_transform(), second);
        (*result)[1] = copy->get_transform();
    }
    return result;
}

cv::Array<VexraEngine::Transform*>* UiPanelRegistry::GetPanelsFor(VexraEngine::Transform* model)
{
    // Reads the points as they are now: the first child of each counts, whoever put it there, and
    // a missing point or an empty one leaves null.
    auto* result = cv::Array<VexraEngine::Transform*>::New(2);
    (*result)[0] = UPR::HeldBy(UPR::Point(model, kMainPoint));
    (*result)[1] = UPR::HeldBy(UPR::Point(model, kSecondPoint));
    return result;
}

VexraEngine::Material* UiPanelRegistry::GetOverlayMaterial()
{
    if (!IsLiveObject(overlayMaterial))
    {
        auto* loaded = VexraEngine::Resources::Load<VexraEngine::Material>(UPR::Text(kOverlayMaterial));
        // A failed load leaves null, so the next call tries again; a loaded material is reused for
        // as long as it lives.
        overlayMaterial = IsLiveObject(loaded) ? loaded : nullptr;
    }
    return overlayMaterial;
}

VexraEngine::Renderer* UiPanelRegistry::CloneWithOverlayMaterial(VexraEngine::Transform* part)
{
    if (!IsLiveObject(part))
        return nullptr;
    auto* copy = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(part->get_gameObject(), part->get_parent(), false));
    if (!IsLiveObject(copy))
        return nullptr;
    VexraEngine::Transform* placed = copy->get_transform();
    // The clone shares the part's parent. Its local position is replaced, not shifted, so it sits
    // at kOverlayLift on the parent's y axis wherever the part itself was.
    placed->set_localPosition(Vector3f(0.0f, kOverlayLift, 0.0f));
    auto* renderer = copy->GetComponent<VexraEngine::Renderer>();
    if (!IsLiveObject(renderer))
        return nullptr;
    // When the material cannot be loaded the clone keeps the one it was copied with and is still
    // returned.
    if (VexraEngine::Material* material = GetOverlayMaterial())
        renderer->set_material(material);
    return renderer;
}

VexraEngine::AnimationClip* UiPanelRegistry::GetClip(cv::Str name)
{
    // An empty name would leave only the prefix as the path, so it is answered with null before
    // any load.
    if (cv::Str::IsNullOrEmpty(name))
        return nullptr;
    auto* clip = VexraEngine::Resources::Load<VexraEngine::AnimationClip>(cv::ConcatParts({UPR::Text(kClipPrefix), name}));
    return IsLiveObject(clip) ? clip : nullptr;
}
}  // namespace Game
