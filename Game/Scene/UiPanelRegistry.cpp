#include "Game/Scene/UiPanelRegistry.h"

#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/Singleton.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Player/UserEquipment/EquipmentSet.h"
#include "Game/Scene/SceneBehaviour03.h"
#include "Game/Scene/SceneObjects.h"
#include "Kits/Corvic/Format.h"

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
        held->SetParent(nullptr, false);
        VexraEngine::Object::Destroy(held->get_gameObject());
    }
}
VexraEngine::Transform* Spawn(cv::Str name)
{
    auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(cv::ConcatParts({Text(UiPanelRegistry::kWeaponPrefix), name}));
    if (!IsLiveObject(prefab))
        return nullptr;
    auto* made = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab));
    return IsLiveObject(made) ? made->get_transform() : nullptr;
}
void Seat(VexraEngine::Transform* weapon, VexraEngine::Transform* point)
{
    weapon->SetParent(point, false);
    weapon->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
    weapon->set_localRotation(Quaternionf::identity);
    weapon->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
}
}  // namespace UiPanelRegistryParts
namespace UPR = UiPanelRegistryParts;

UiPanelRegistry* UiPanelRegistry::GetInstance()
{
    return FindOrMakeComponent<UiPanelRegistry>(UPR::RegistrySlot(), kObjectName);
}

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
    if (VexraEngine::Transform* body = UPR::Body(model))
    {
        auto* controller = VexraEngine::Resources::Load<VexraEngine::RuntimeAnimatorController>(UPR::Text(kFigureController));
        auto* animator = body->GetComponent<VexraEngine::Animator>();
        if (IsLiveObject(controller) && IsLiveObject(animator))
            animator->set_runtimeAnimatorController(controller);
        if (!IsLiveObject(body->GetComponent<SceneBehaviour03>()))
            body->get_gameObject()->AddComponent<SceneBehaviour03>();
    }
    return model;
}

cv::Str UiPanelRegistry::DefaultWeaponNameOf(CharacterUnitModel* unit)
{
    CharacterClassRecord* classRow = unit == nullptr ? nullptr : unit->get_ClassRecord();
    if (classRow == nullptr || cv::Str::IsNullOrEmpty(classRow->familyKey))
        return cv::EmptyString();
    return cv::ConcatParts({classRow->familyKey, UPR::Text(kDefaultWeaponSuffix)});
}

cv::Str UiPanelRegistry::WeaponNameOf(CharacterUnitModel* unit)
{
    EquipmentSet* set = unit == nullptr ? nullptr : unit->get_LinkedSet();
    DataEntry* worn = set == nullptr ? nullptr : set->GetSlot(0);
    if (worn != nullptr && worn->IsValid() && worn->get_Second() != nullptr && !cv::Str::IsNullOrEmpty(worn->get_Second()->nameKey))
        return worn->get_Second()->nameKey;
    return DefaultWeaponNameOf(unit);
}

cv::Array<VexraEngine::Transform*>* UiPanelRegistry::OpenPanel(CharacterUnitModel* unit, VexraEngine::Transform* model)
{
    auto* result = cv::Array<VexraEngine::Transform*>::New(2);
    if (unit == nullptr || !IsLiveObject(model))
        return result;
    VexraEngine::Transform* main = UPR::Point(model, kMainPoint);
    VexraEngine::Transform* second = UPR::Point(model, kSecondPoint);
    UPR::Clear(second);
    UPR::Clear(main);
    if (main == nullptr)
        return result;
    VexraEngine::Transform* weapon = nullptr;
    if (cv::Str own = WeaponNameOf(unit); !cv::Str::IsNullOrEmpty(own))
        weapon = UPR::Spawn(own);
    if (weapon == nullptr)
        if (cv::Str fallback = DefaultWeaponNameOf(unit); !cv::Str::IsNullOrEmpty(fallback))
            weapon = UPR::Spawn(fallback);
    if (weapon == nullptr)
        return result;
    UPR::Seat(weapon, main);
    (*result)[0] = weapon;
    CharacterClassRecord* classRow = unit->get_ClassRecord();
    if (second == nullptr || classRow == nullptr || classRow->familyKey != UPR::Text(kDualWeaponFamily))
        return result;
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
    placed->set_localPosition(Vector3f(0.0f, kOverlayLift, 0.0f));
    auto* renderer = copy->GetComponent<VexraEngine::Renderer>();
    if (!IsLiveObject(renderer))
        return nullptr;
    if (VexraEngine::Material* material = GetOverlayMaterial())
        renderer->set_material(material);
    return renderer;
}

VexraEngine::AnimationClip* UiPanelRegistry::GetClip(cv::Str name)
{
    if (cv::Str::IsNullOrEmpty(name))
        return nullptr;
    auto* clip = VexraEngine::Resources::Load<VexraEngine::AnimationClip>(cv::ConcatParts({UPR::Text(kClipPrefix), name}));
    return IsLiveObject(clip) ? clip : nullptr;
}
}  // namespace Game
