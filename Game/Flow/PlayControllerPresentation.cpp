// The play controller's leader presentation: the field clips on the leader's override controller,
// the lantern, the mount, darkness with the ambient light and fog, the ground rings, the ambience,
// the camera rig and the scene light, and the stage's one-shot effects.
#include "Game/Flow/PlayControllerTypes.h"

#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Flow/GameSceneManager.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/StageCamera.h"
#include "Game/Scene/StageField.h"
#include "Game/Server/Stores/ModelTable.h"

#include <string>

namespace Game
{
namespace
{
// The animator and material names the presentation sets.
constexpr char16_t kWalkingBool[] = u"Walking";
constexpr char16_t kAnimationOffset[] = u"Offset";
constexpr char16_t kShadowHeight[] = u"_ShadowHeight";
constexpr char16_t kRingTexture[] = u"_MainTex";
// The mount's effect where it appears or goes.
constexpr int32_t kMountEffect = 0;

// The ten model kinds with a clip prefix of their own: six take the first, two each the others.
struct KindPrefix
{
    const char16_t* kind;
    const char16_t* prefix;
};
constexpr KindPrefix kKindPrefixes[] = {
    {u"human_a", u"Human"}, {u"human_b", u"Human"}, {u"human_c", u"Human"}, {u"elf_a", u"Human"},
    {u"elf_b", u"Human"},   {u"dwarf", u"Human"},   {u"beast_a", u"Beast"}, {u"beast_b", u"Beast"},
    {u"small_a", u"Small"}, {u"small_b", u"Small"},
};

// A table entry's text (the named texts are literals).
cv::Str Text(const char16_t* text)
{
    return cv::Str(cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text))));
}

// The first transform of the name in the subtree (the transform itself included); null when none.
VexraEngine::Transform* FindBelow(VexraEngine::Transform* root, cv::Str name)
{
    if (!PlayController::IsLive(root))
        return nullptr;
    if (root->get_name() == name)
        return root;
    for (int32_t i = 0; i < root->get_childCount(); ++i)
        if (VexraEngine::Transform* found = FindBelow(root->GetChild(i), name))
            return found;
    return nullptr;
}

void ShowChild(VexraEngine::Transform* parent, int32_t index, bool shown)
{
    if (PlayController::IsLive(parent) && parent->get_childCount() > index)
        parent->GetChild(index)->get_gameObject()->SetActive(shown);
}

// The collection features (the mount, the companion) count in play mode 1 while the stage data set
// is below its first-value limit.
bool CollectionEnabled()
{
    return PlayController::PlayMode() == 1 && !DataRecordSet::get_Instance()->CheckFirstValueLimit();
}

void SetShadowHeight(VexraEngine::Renderer* shadow, float height)
{
    if (PlayController::IsLive(shadow))
        if (VexraEngine::Material* material = shadow->get_material())
            material->SetFloat(CV_LIT(kShadowHeight), height);
}
}  // namespace

cv::Str PlayController::GetClipPrefix(cv::Str kind)
{
    if (kind == nullptr)
        return cv::EmptyString();
    for (const KindPrefix& entry : kKindPrefixes)
        if (kind == Text(entry.kind))
            return Text(entry.prefix);
    return cv::EmptyString();
}

void PlayController::RefreshLeader(bool carry)
{
    if (PlayMode() == 3)
        return;
    BattleUnit* next = BattleUnitList::get_Instance()->GetAt(0);
    bool moveMount = false;
    if (leader != nullptr && leader != next)
    {
        if (VexraEngine::AnimatorOverrideController* clips = leader->GetOverrideController())
        {
            const cv::Str prefix = GetClipPrefix(leader->kindKey);
            clips->set_Item(prefix + CV_LIT(kClipA), savedClipA);
            clips->set_Item(CV_LIT(kClipB), savedClipB);
            clips->set_Item(prefix + CV_LIT(kClipC), savedClipC);
        }
        if (leader->mounted)
        {
            DismountLeader(leader);
            moveMount = true;
        }
    }
    // The leader's own clips are kept when it becomes the leader: a refresh of the same leader
    // would otherwise keep the field clips as its own, and it would never get them back.
    const bool changed = leader != next;
    leader = next;
    if (leader != nullptr && changed)
        if (VexraEngine::AnimatorOverrideController* clips = leader->GetOverrideController())
        {
            const cv::Str prefix = GetClipPrefix(leader->kindKey);
            savedClipA = clips->get_Item(prefix + CV_LIT(kClipA));
            savedClipB = clips->get_Item(CV_LIT(kClipB));
            savedClipC = clips->get_Item(prefix + CV_LIT(kClipC));
            clips->set_Item(prefix + CV_LIT(kClipA), fieldClipA);
            clips->set_Item(CV_LIT(kClipB), fieldClipB);
            clips->set_Item(prefix + CV_LIT(kClipC), fieldClipC);
        }
    if (carry)
        AttachLanternForBattle();
    else
        AttachLantern();
    if (moveMount && leader != nullptr)
    {
        MountLeader(leader);
        if (PlayController::IsLive(leader->mountAnimator))
        {
            leader->mountAnimator->SetBool(CV_LIT(kWalkingBool), true);
            leader->mountAnimator->Play(CV_LIT(kMountState));
        }
    }
}

void PlayController::AttachLantern()
{
    if (!PlayController::IsLive(lanternTransform))
        return;
    lanternTransform->get_gameObject()->SetActive(true);
    lanternAttached = true;
    if (leader == nullptr || !PlayController::IsLive(leader->root))
        return;
    if (battleMode)
    {
        lanternTransform->SetParent(nullptr, true);
        VexraEngine::Transform* model = leader->GetModel();
        const Vector3f right = model != nullptr ? model->get_right() : leader->root->get_right();
        Vector3f at = lanternTransform->get_position() + right * -0.1f;
        at.y = leader->root->get_position().y + 0.3f;
        lanternTransform->set_position(at);
        ShowChild(lanternTransform, 2, true);
        if (lanternTransform->get_childCount() > 2)
            lanternTransform->GetChild(2)->set_up(Vector3f(0.0f, 1.0f, 0.0f));
        return;
    }
    VexraEngine::Transform* point = FindBelow(leader->root, CV_LIT(kAttachPoint));
    lanternTransform->SetParent(point != nullptr ? point : leader->root, false);
    lanternTransform->set_localPosition(Vector3f(-0.1f, 0.05f, 0.0f));
    lanternTransform->set_localRotation(VexraEngine::Quaternion::Euler(90.0f, -90.0f, 90.0f));
    ShowChild(lanternTransform, 2, false);
}

void PlayController::AttachLanternForBattle()
{
    if (PlayController::IsLive(lanternTransform))
        lanternTransform->get_gameObject()->SetActive(true);
    if (leader == nullptr)
        return;
    VexraEngine::AnimatorOverrideController* clips = leader->GetOverrideController();
    if (clips == nullptr)
        return;
    if (!battleMode)
    {
        AttachLantern();
        return;
    }
    clips->set_Item(CV_LIT(kClipD), lanternClip);
    if (VexraEngine::Transform* model = leader->GetModel())
        if (VexraEngine::Animator* animator = model->GetComponent<VexraEngine::Animator>())
            animator->CrossFade(CV_LIT(kCarryState), 0.1f);
}

void PlayController::UpdateLantern()
{
    bool lit = true;
    if (PlayMode() != 3)
    {
        const int32_t needed = ModelTable::get_Instance()->GetIntValue(CV_LIT(kLanternParameter), cv::BoxValue<int32_t>(0));
        lit = needed < DataRecordSet::get_Instance()->GetCurrentCount();
    }
    SetFieldLit(lit);
    RefreshLeader(false);
    if (stageField != nullptr && leader != nullptr)
        stageField->RevealAround(leader->GetCell());
}

void PlayController::MountLeader(BattleUnit* unit)
{
    if (unit == nullptr || !CollectionEnabled() || !PlayController::IsLive(unit->root))
        return;
    const int32_t level = UserCollectionModel::get_Instance()->GetLevel(1);
    LevelCurveRecordA* row =
        MasterDataRegistry::get_Instance()->get_LevelCurveTableA()->Find([level](LevelCurveRecordA* r) { return r->level == level; });
    walkSpeed = row != nullptr ? static_cast<float>(row->bonus) * 0.01f * kFootSpeed + kFootSpeed : 3.3f;
    mountStepScale = kMountedStepScale;
    unit->mounted = true;
    if (!PlayController::IsLive(unit->mount))
    {
        if (!PlayController::IsLive(mountPrefab))
            return;
        auto* made = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(mountPrefab));
        if (made == nullptr)
            return;
        ++mountsMade;
        unit->mount = made;
        VexraEngine::Transform* body = made->get_transform();
        body->SetParent(unit->root, false);
        body->set_localPosition(Vector3f::zero);
        unit->mountAnimator = made->GetComponentInChildren<VexraEngine::Animator>();
        unit->mountShadow =
            body->get_childCount() > 1 ? body->GetChild(1)->GetComponentInChildren<VexraEngine::Renderer>() : nullptr;
    }
    VexraEngine::Transform* model = unit->GetModel();
    if (model != nullptr)
        if (VexraEngine::Animator* animator = model->GetComponent<VexraEngine::Animator>())
            animator->Play(CV_LIT(kRiderState));
    VexraEngine::Transform* mountBody = unit->mount->get_transform();
    if (model != nullptr)
        mountBody->set_localRotation(model->get_localRotation());
    unit->mount->SetActive(true);
    if (PlayController::IsLive(unit->mountAnimator))
        unit->mountAnimator->SetFloat(CV_LIT(kAnimationOffset), static_cast<float>(RandomUtil::Range(0, 1001)) / 1000.0f);
    SetShadowHeight(unit->mountShadow, unit->root->get_position().y + 0.02f);
    if (EffectManager* effects = EffectManager::GetInstance())
        effects->PlayEffect(kMountEffect, mountBody->get_position());
}

void PlayController::DismountLeader(BattleUnit* unit)
{
    if (unit == nullptr || !unit->mounted || !CollectionEnabled())
        return;
    walkSpeed = kFootSpeed;
    mountStepScale = 1.0f;
    unit->mounted = false;
    if (PlayController::IsLive(unit->mount))
    {
        unit->mount->SetActive(false);
        if (EffectManager* effects = EffectManager::GetInstance())
            effects->PlayEffect(kMountEffect, unit->mount->get_transform()->get_position());
    }
    VexraEngine::Transform* model = unit->GetModel();
    if (unit->get_Flag2())
        unit->walkAnimation = true;
    else if (model != nullptr)
        if (VexraEngine::Animator* animator = model->GetComponent<VexraEngine::Animator>())
            animator->Play(CV_LIT(kIdleState));
    if (model != nullptr)
        model->set_localPosition(Vector3f::zero);
}

void PlayController::SetDark(bool dark, bool force)
{
    if (!force && isDark == dark)
        return;
    isDark = dark;
    ++darkSwitches;
    if (stageField != nullptr)
        stageField->SetDark(dark);
    if (dark)
    {
        const ColorRGBAf sky(0.31f, 0.31f, 0.4f, 1.0f);
        const ColorRGBAf shade(sky.r * 0.6f, sky.g * 0.6f, sky.b * 0.6f, sky.a * 0.6f);
        VexraEngine::RenderSettings::INTERNAL_set_ambientSkyColor(sky);
        VexraEngine::RenderSettings::INTERNAL_set_fogColor(shade);
        if (PlayController::IsLive(mainCamera))
            mainCamera->set_backgroundColor(shade);
        if (PlayController::IsLive(lightFlicker))
            lightFlicker->SetDarkMode();
        ShowChild(lanternTransform, 1, true);
    }
    else
    {
        if (PlayController::IsLive(lightFlicker))
            lightFlicker->SetNormalMode();
        UpdateLantern();
    }
    ShowChild(rigTransform, 0, !dark);
}

void PlayController::SetUnitRing(BattleUnit* unit, int32_t index)
{
    if (unit == nullptr || !PlayController::IsLive(unit->groundRing) || ringTextures == nullptr)
        return;
    if (index == 0)
        index = lanternLit ? 0 : 4;
    if (index < 0 || index >= ringTextures->Length())
        return;
    if (VexraEngine::Material* material = unit->groundRing->get_material())
        material->SetTexture(CV_LIT(kRingTexture), cv::As<VexraEngine::Texture>((*ringTextures)[index]));
}

void PlayController::SetAmbience(int32_t kind, ColorRGBAf light)
{
    if (PlayController::IsLive(lightFlicker))
        lightFlicker->SetBaseColor(light);
    if (PlayController::IsLive(ambience))
        VexraEngine::Object::Destroy(ambience->get_gameObject());
    ambience = nullptr;
    const int32_t mode = PlayMode();
    if (stageField == nullptr || stageField->ambienceOff || mode == 3 || mode == 6)
        return;
    if (GameSceneManager* manager = GameSceneManager::GetExisting())
        ambience = manager->InstantiateResource(rigTransform, cv::Str(CV_LIT(kAmbiencePrefix)) + cv::Format(CV_LIT(u"{0}"), kind));
}

void PlayController::SetLightMode(int32_t mode)
{
    if (PlayController::IsLive(lightFlicker))
        lightFlicker->SetMode(mode);
}

void PlayController::MoveCameraTo(Vector3f point, float speed)
{
    if (PlayController::IsLive(cameraRig))
        cameraRig->MoveTo(point, speed);
}

void PlayController::PlayPickupEffect()
{
    if (leader == nullptr || !PlayController::IsLive(leader->mount) || !PlayController::IsLive(pickupEffectTransform))
        return;
    pickupEffectTransform->set_position(leader->mount->get_transform()->get_position() + Vector3f(0.0f, 0.2f, 0.0f));
    if (PlayController::IsLive(pickupParticles))
        VexraEngine::ParticleSystem::Internal_Play(pickupParticles);
}

void PlayController::PlayPickupAt(VexraEngine::Transform* at)
{
    if (!PlayController::IsLive(at) || !PlayController::IsLive(pickupEffectTransform))
        return;
    pickupEffectTransform->set_position(at->get_position() + Vector3f(0.0f, 0.2f, 0.0f));
    if (PlayController::IsLive(pickupParticles))
        VexraEngine::ParticleSystem::Internal_Play(pickupParticles);
}

void PlayController::PlaySpawnEffect(BattleUnit* unit)
{
    if (unit == nullptr || !PlayController::IsLive(unit->root) || !PlayController::IsLive(placeEffectTransform))
        return;
    placeEffectTransform->set_position(unit->root->get_position() + Vector3f(0.0f, 0.1f, 0.0f));
    PlayParticles(placeEffectTransform);
}

void PlayController::ShowAreaMarker(bool show, Vector3f position)
{
    if (areaMarker == nullptr)
        if (GameSceneManager* manager = GameSceneManager::GetExisting())
            areaMarker = manager->InstantiateResourceAtRoot(CV_LIT(kAreaMarkerResource));
    if (!PlayController::IsLive(areaMarker))
        return;
    if (show)
        areaMarker->set_position(position);
    areaMarker->get_gameObject()->SetActive(show);
}

void PlayController::PlaceDirectionArrow(float angle, VexraEngine::Transform* at)
{
    if (!PlayController::IsLive(arrowTransform) || !PlayController::IsLive(at))
        return;
    VexraEngine::Transform* parent = at->get_parent();
    const Vector3f base = PlayController::IsLive(parent) ? parent->get_position() : at->get_position();
    arrowTransform->set_position(base + Vector3f(0.0f, 0.3f, 0.0f));
    arrowTransform->set_rotation(at->get_localRotation());
    if (arrowTransform->get_childCount() > 0)
    {
        VexraEngine::Transform* child = arrowTransform->GetChild(0);
        child->set_localRotation(VexraEngine::Quaternion::Euler(0.0f, 0.0f, angle));
        child->get_gameObject()->SetActive(true);
    }
}
}  // namespace Game
