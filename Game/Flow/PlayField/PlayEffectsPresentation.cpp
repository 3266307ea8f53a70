// The play controller's leader presentation: the field clips on the leader's override controller,
// the lantern, the mount, darkness with the ambient light and fog, the ground rings, the ambience,
// the camera rig and the scene light, and the stage's one-shot effects.
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Flow/Scene/GameSceneManager.h"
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
    // The search goes depth first, so a match deep under an early child wins over a direct child
    // that comes later in the order.
    for (int32_t i = 0; i < root->get_childCount(); ++i)
        if (VexraEngine::Transform* found = FindBelow(root->GetChild(i), name))
            return found;
    return nullptr;
}

// An index the parent does not have is ignored: index 2 needs at least three children. Callers can
// pass a missing parent too.
void ShowChild(VexraEngine::Transform* parent, int32_t index, bool shown)
{
    if (PlayController::IsLive(parent) && parent->get_childCount() > index)
        parent->GetChild(index)->get_gameObject()->SetActive(shown);
}

// The collection features (the mount, the companion) count in play mode 1 while the stage data set
// is below its first-value limit.
bool CollectionEnabled()
{
    return PlayWalk::PlayMode() == 1 && !DataRecordSet::get_Instance()->CheckFirstValueLimit();
}

void SetShadowHeight(VexraEngine::Renderer* shadow, float height)
{
    if (PlayController::IsLive(shadow))
        if (VexraEngine::Material* material = shadow->get_material())
            material->SetFloat(CV_LIT(kShadowHeight), height);
}
}  // namespace

// Kinds are compared by their text: "dwarf" gives "Human". A null or unlisted kind gives the empty
// string, so a clip key built from it is just the bare clip name.
cv::Str PlayEffects::GetClipPrefix(cv::Str kind)
{
    if (kind == nullptr)
        return cv::EmptyString();
    for (const KindPrefix& entry : kKindPrefixes)
        if (kind == Text(entry.kind))
            return Text(entry.prefix);
    return cv::EmptyString();
}

// Hands the leader role to the unit now in slot 0. The old leader gets its clips back and
// dismounts before the role moves; then the new leader's clips are saved and replaced, the lantern
// is attached and the mount follows. With the same leader as before, only the lantern step runs.
// Play mode 3 changes nothing.
void PlayEffects::RefreshLeader(bool carry)
{
    if (PlayWalk::PlayMode() == 3)
        return;
    // Slot 0 may hold no unit. The old leader is still restored below, and the steps for a new
    // leader are then skipped.
    BattleUnit* next = BattleUnitList::get_Instance()->GetAt(0);
    bool moveMount = false;
    // There is one set of saved clips for the whole play, so the old leader's must be written back
    // before the new leader's overwrite them further down.
    if (play.leader != nullptr && play.leader != next)
    {
        if (VexraEngine::AnimatorOverrideController* clips = play.leader->field.GetOverrideController())
        {
            // Clips A and C are keyed with the kind's prefix and clip B without it. For "beast_a"
            // the first key is "Beast" followed by kClipA. Saving and restoring must build the
            // same keys.
            const cv::Str prefix = GetClipPrefix(play.leader->kindKey);
            clips->set_Item(prefix + CV_LIT(kClipA), play.savedClipA);
            clips->set_Item(CV_LIT(kClipB), play.savedClipB);
            clips->set_Item(prefix + CV_LIT(kClipC), play.savedClipC);
        }
        if (play.leader->mounted)
        {
            DismountLeader(play.leader);
            moveMount = true;
        }
    }
    // The leader's own clips are kept when it becomes the leader: a refresh of the same leader
    // would otherwise keep the field clips as its own, and it would never get them back.
    const bool changed = play.leader != next;
    // Set before the lantern and mount steps, because AttachLantern and AttachLanternForBattle
    // take the unit from play.leader.
    play.leader = next;
    if (play.leader != nullptr && changed)
        if (VexraEngine::AnimatorOverrideController* clips = play.leader->field.GetOverrideController())
        {
            const cv::Str prefix = GetClipPrefix(play.leader->kindKey);
            // The three reads must come before the three writes below; otherwise the field clips
            // would be saved as the unit's own.
            play.savedClipA = clips->get_Item(prefix + CV_LIT(kClipA));
            play.savedClipB = clips->get_Item(CV_LIT(kClipB));
            play.savedClipC = clips->get_Item(prefix + CV_LIT(kClipC));
            clips->set_Item(prefix + CV_LIT(kClipA), play.fieldClipA);
            clips->set_Item(CV_LIT(kClipB), play.fieldClipB);
            clips->set_Item(prefix + CV_LIT(kClipC), play.fieldClipC);
        }
    if (carry)
        AttachLanternForBattle();
    else
        AttachLantern();
    if (moveMount && play.leader != nullptr)
    {
        MountLeader(play.leader);
        // MountLeader can return without making a mount, for instance when no prefab is set, so
        // the animator is tested before use.
        if (PlayController::IsLive(play.leader->mountAnimator))
        {
            play.leader->mountAnimator->SetBool(CV_LIT(kWalkingBool), true);
            play.leader->mountAnimator->Play(CV_LIT(kMountState));
        }
    }
}

// Places the lantern in one of two ways: in battle mode it stands free beside the leader,
// otherwise it hangs on the leader's attach point. It is switched on and marked attached even when
// there is no leader to place it by.
void PlayEffects::AttachLantern()
{
    if (!PlayController::IsLive(play.lanternTransform))
        return;
    play.lanternTransform->get_gameObject()->SetActive(true);
    play.lanternAttached = true;
    if (play.leader == nullptr || !PlayController::IsLive(play.leader->root))
        return;
    if (play.battleMode)
    {
        play.lanternTransform->SetParent(nullptr, true);
        VexraEngine::Transform* model = play.leader->field.GetModel();
        const Vector3f right = model != nullptr ? model->get_right() : play.leader->root->get_right();
        // The lantern shifts 0.1 against the model's right direction, then its height is replaced
        // by one measured from the leader's root: a root at y 1.0 puts it at 1.3.
        Vector3f at = play.lanternTransform->get_position() + right * -0.1f;
        at.y = play.leader->root->get_position().y + 0.3f;
        play.lanternTransform->set_position(at);
        ShowChild(play.lanternTransform, 2, true);
        // The carried lantern is rotated, so this child is turned to point straight up again once
        // the lantern stands free.
        if (play.lanternTransform->get_childCount() > 2)
            play.lanternTransform->GetChild(2)->set_up(Vector3f(0.0f, 1.0f, 0.0f));
        return;
    }
    // When no transform of that name exists below the leader, the root itself carries the lantern,
    // with the same local offset and rotation.
    VexraEngine::Transform* point = FindBelow(play.leader->root, CV_LIT(kAttachPoint));
    play.lanternTransform->SetParent(point != nullptr ? point : play.leader->root, false);
    play.lanternTransform->set_localPosition(Vector3f(-0.1f, 0.05f, 0.0f));
    play.lanternTransform->set_localRotation(VexraEngine::Quaternion::Euler(90.0f, -90.0f, 90.0f));
    // Child 2 belongs to the free-standing placement only; the battle branch above shows it again.
    ShowChild(play.lanternTransform, 2, false);
}

// In battle mode this leaves the lantern's parent and position alone and only swaps in the lantern
// clip and fades the leader's model to the carry state. Outside battle mode it hands over to
// AttachLantern.
void PlayEffects::AttachLanternForBattle()
{
    if (PlayController::IsLive(play.lanternTransform))
        play.lanternTransform->get_gameObject()->SetActive(true);
    if (play.leader == nullptr)
        return;
    VexraEngine::AnimatorOverrideController* clips = play.leader->field.GetOverrideController();
    if (clips == nullptr)
        return;
    if (!play.battleMode)
    {
        AttachLantern();
        return;
    }
    // Clip D, like clip B, is keyed without a kind prefix. It is set before the fade below, so the
    // new clip is in place when the carry state starts.
    clips->set_Item(CV_LIT(kClipD), play.lanternClip);
    if (VexraEngine::Transform* model = play.leader->field.GetModel())
        if (VexraEngine::Animator* animator = model->GetComponent<VexraEngine::Animator>())
            animator->CrossFade(CV_LIT(kCarryState), 0.1f);
}

// Works out whether the field is lit, then refreshes the leader and reveals the cells around it.
// SetDark calls this when darkness ends.
void PlayEffects::UpdateLantern()
{
    bool lit = true;
    if (PlayWalk::PlayMode() != 3)
    {
        const int32_t needed = ModelTable::get_Instance()->GetIntValue(CV_LIT(kLanternParameter), cv::BoxValue<int32_t>(0));
        // The count must exceed the parameter, not just reach it: with a parameter of 10, a count
        // of 10 leaves the field unlit and 11 lights it. In play mode 3 the field is lit without
        // this test.
        lit = needed < DataRecordSet::get_Instance()->GetCurrentCount();
    }
    play.SetFieldLit(lit);
    RefreshLeader(false);
    // Comes after RefreshLeader so that the cell is the current leader's and not that of a unit
    // which has just lost the role.
    if (play.stageField != nullptr && play.leader != nullptr)
        play.stageField->RevealAround(play.leader->GetCell());
}

// Sets the play's walk speed and step scale, marks the unit mounted, then makes the mount or shows
// the one it already has. Without a live prefab it stops after the speed and flag are set, so a
// mounted unit may have no mount object.
void PlayEffects::MountLeader(BattleUnit* unit)
{
    if (unit == nullptr || !CollectionEnabled() || !PlayController::IsLive(unit->root))
        return;
    const int32_t level = UserCollectionModel::get_Instance()->GetLevel(1);
    LevelCurveRecordA* row =
        MasterDataRegistry::get_Instance()->get_LevelCurveTableA()->Find([level](LevelCurveRecordA* r) { return r->level == level; });
    // The bonus is a percentage on top of foot speed: a bonus of 20 gives 1.2 times kFootSpeed. A
    // level without a row gets the fixed 3.3.
    play.walkSpeed = row != nullptr ? static_cast<float>(row->bonus) * 0.01f * PlayStage::kFootSpeed + PlayStage::kFootSpeed : 3.3f;
    play.mountStepScale = kMountedStepScale;
    unit->mounted = true;
    // DismountLeader only hides the mount, so a unit that mounts again reuses its object and
    // mountsMade does not grow.
    if (!PlayController::IsLive(unit->mount))
    {
        if (!PlayController::IsLive(play.mountPrefab))
            return;
        auto* made = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(play.mountPrefab));
        if (made == nullptr)
            return;
        ++play.mountsMade;
        unit->mount = made;
        VexraEngine::Transform* body = made->get_transform();
        body->SetParent(unit->root, false);
        body->set_localPosition(Vector3f::zero);
        unit->mountAnimator = made->GetComponentInChildren<VexraEngine::Animator>();
        // The shadow renderer is looked for under the mount's second child. It stays null when
        // there is no such child, which SetShadowHeight tolerates.
        unit->mountShadow =
            body->get_childCount() > 1 ? body->GetChild(1)->GetComponentInChildren<VexraEngine::Renderer>() : nullptr;
    }
    VexraEngine::Transform* model = unit->field.GetModel();
    if (model != nullptr)
        if (VexraEngine::Animator* animator = model->GetComponent<VexraEngine::Animator>())
            animator->Play(CV_LIT(kRiderState));
    // The mount is a sibling of the model under the unit's root, so it has to copy the model's
    // local rotation to face the same way.
    VexraEngine::Transform* mountBody = unit->mount->get_transform();
    if (model != nullptr)
        mountBody->set_localRotation(model->get_localRotation());
    unit->mount->SetActive(true);
    // The drawn whole number becomes a fraction in thousandths: 250 gives an offset of 0.25.
    if (PlayController::IsLive(unit->mountAnimator))
        unit->mountAnimator->SetFloat(CV_LIT(kAnimationOffset), static_cast<float>(RandomUtil::Range(0, 1001)) / 1000.0f);
    // Keeps the shadow 0.02 above the unit's root: a root at y 1.0 gives 1.02.
    SetShadowHeight(unit->mountShadow, unit->root->get_position().y + 0.02f);
    if (EffectManager* effects = EffectManager::GetInstance())
        effects->PlayEffect(kMountEffect, mountBody->get_position());
}

// Undoes MountLeader: foot speed, a step scale of 1 and the mounted flag cleared. While the
// collection features are off it does nothing, so the unit keeps its mounted flag.
void PlayEffects::DismountLeader(BattleUnit* unit)
{
    if (unit == nullptr || !unit->mounted || !CollectionEnabled())
        return;
    play.walkSpeed = PlayStage::kFootSpeed;
    play.mountStepScale = 1.0f;
    unit->mounted = false;
    if (PlayController::IsLive(unit->mount))
    {
        unit->mount->SetActive(false);
        if (EffectManager* effects = EffectManager::GetInstance())
            effects->PlayEffect(kMountEffect, unit->mount->get_transform()->get_position());
    }
    VexraEngine::Transform* model = unit->field.GetModel();
    // A unit with this flag set only has its walk animation requested; the idle state is not
    // played on it.
    if (unit->get_Flag2())
        unit->walkAnimation = true;
    else if (model != nullptr)
        if (VexraEngine::Animator* animator = model->GetComponent<VexraEngine::Animator>())
            animator->Play(CV_LIT(kIdleState));
    if (model != nullptr)
        model->set_localPosition(Vector3f::zero);
}

// Switches the dark look on or off. A call that asks for the current state does nothing unless
// forced, so darkSwitches counts the applied switches, forced repeats included.
void PlayEffects::SetDark(bool dark, bool force)
{
    if (!force && play.isDark == dark)
        return;
    play.isDark = dark;
    ++play.darkSwitches;
    if (play.stageField != nullptr)
        play.stageField->SetDark(dark);
    if (dark)
    {
        const ColorRGBAf sky(0.31f, 0.31f, 0.4f, 1.0f);
        // All four channels are scaled to 60 percent, alpha too: 0.31 becomes 0.186 and 0.4
        // becomes 0.24. Fog and camera background share this colour, so distant objects fade into
        // the backdrop.
        const ColorRGBAf shade(sky.r * 0.6f, sky.g * 0.6f, sky.b * 0.6f, sky.a * 0.6f);
        VexraEngine::RenderSettings::INTERNAL_set_ambientSkyColor(sky);
        VexraEngine::RenderSettings::INTERNAL_set_fogColor(shade);
        if (PlayController::IsLive(play.mainCamera))
            play.mainCamera->set_backgroundColor(shade);
        if (PlayController::IsLive(play.lightFlicker))
            play.lightFlicker->SetDarkMode();
        ShowChild(play.lanternTransform, 1, true);
    }
    else
    {
        if (PlayController::IsLive(play.lightFlicker))
            play.lightFlicker->SetNormalMode();
        // This does more than the lantern: it also refreshes the leader and reveals the cells
        // around it.
        UpdateLantern();
    }
    ShowChild(play.rigTransform, 0, !dark);
}

void PlayEffects::SetUnitRing(BattleUnit* unit, int32_t index)
{
    if (unit == nullptr || !PlayController::IsLive(unit->groundRing) || play.ringTextures == nullptr)
        return;
    // Index 0 asks for the default ring, which depends on the lantern: texture 0 when lit, texture
    // 4 when not. Other indices are used as given.
    if (index == 0)
        index = play.lanternLit ? 0 : 4;
    // Checked after the default is resolved, so with fewer than five textures an unlit default
    // leaves the ring as it was.
    if (index < 0 || index >= play.ringTextures->Length())
        return;
    if (VexraEngine::Material* material = unit->groundRing->get_material())
        material->SetTexture(CV_LIT(kRingTexture), cv::As<VexraEngine::Texture>((*play.ringTextures)[index]));
}

// Sets the scene light's base colour, then replaces the ambience object. The colour is applied
// even where no ambience is made.
void PlayEffects::SetAmbience(int32_t kind, ColorRGBAf light)
{
    if (PlayController::IsLive(play.lightFlicker))
        play.lightFlicker->SetBaseColor(light);
    if (PlayController::IsLive(play.ambience))
        VexraEngine::Object::Destroy(play.ambience->get_gameObject());
    // Cleared at once, because the return below would otherwise leave the pointer on the object
    // just destroyed.
    play.ambience = nullptr;
    const int32_t mode = PlayWalk::PlayMode();
    if (play.stageField == nullptr || play.stageField->ambienceOff || mode == 3 || mode == 6)
        return;
    // The kind number is appended to the resource prefix, so kind 3 loads the prefix followed by
    // "3". The new object hangs under the camera rig's transform.
    if (GameSceneManager* manager = GameSceneManager::GetExisting())
        play.ambience = manager->InstantiateResource(play.rigTransform, cv::Str(CV_LIT(kAmbiencePrefix)) + cv::Format(CV_LIT(u"{0}"), kind));
}

void PlayEffects::SetLightMode(int32_t mode)
{
    if (PlayController::IsLive(play.lightFlicker))
        play.lightFlicker->SetMode(mode);
}

void PlayEffects::MoveCameraTo(Vector3f point, float speed)
{
    if (PlayController::IsLive(play.cameraRig))
        play.cameraRig->MoveTo(point, speed);
}

// Plays the pickup effect 0.2 above the leader's mount. It needs the mount object, not the mounted
// flag, so a leader that never had a mount shows nothing.
void PlayEffects::PlayPickupEffect()
{
    if (play.leader == nullptr || !PlayController::IsLive(play.leader->mount) || !PlayController::IsLive(play.pickupEffectTransform))
        return;
    play.pickupEffectTransform->set_position(play.leader->mount->get_transform()->get_position() + Vector3f(0.0f, 0.2f, 0.0f));
    if (PlayController::IsLive(play.pickupParticles))
        VexraEngine::ParticleSystem::Internal_Play(play.pickupParticles);
}

// Uses the same effect object as PlayPickupEffect, so a new pickup moves one that is still
// playing.
void PlayEffects::PlayPickupAt(VexraEngine::Transform* at)
{
    if (!PlayController::IsLive(at) || !PlayController::IsLive(play.pickupEffectTransform))
        return;
    play.pickupEffectTransform->set_position(at->get_position() + Vector3f(0.0f, 0.2f, 0.0f));
    if (PlayController::IsLive(play.pickupParticles))
        VexraEngine::ParticleSystem::Internal_Play(play.pickupParticles);
}

void PlayEffects::PlaySpawnEffect(BattleUnit* unit)
{
    if (unit == nullptr || !PlayController::IsLive(unit->root) || !PlayController::IsLive(play.placeEffectTransform))
        return;
    play.placeEffectTransform->set_position(unit->root->get_position() + Vector3f(0.0f, 0.1f, 0.0f));
    PlayStage::PlayParticles(play.placeEffectTransform);
}

// The marker is made on the first call, even one that hides it, and then reused. If it cannot be
// made, the next call tries again.
void PlayEffects::ShowAreaMarker(bool show, Vector3f position)
{
    if (play.areaMarker == nullptr)
        if (GameSceneManager* manager = GameSceneManager::GetExisting())
            play.areaMarker = manager->InstantiateResourceAtRoot(CV_LIT(kAreaMarkerResource));
    if (!PlayController::IsLive(play.areaMarker))
        return;
    // Moved before it is activated, so it does not appear at its previous place. Hiding ignores
    // the position argument.
    if (show)
        play.areaMarker->set_position(position);
    play.areaMarker->get_gameObject()->SetActive(show);
}

// Puts the arrow 0.3 above the parent of the given transform, or above the transform itself when
// it has no live parent. The angle, in degrees, turns only the arrow's first child about its local
// z axis; the arrow itself takes the transform's local rotation.
void PlayEffects::PlaceDirectionArrow(float angle, VexraEngine::Transform* at)
{
    if (!PlayController::IsLive(play.arrowTransform) || !PlayController::IsLive(at))
        return;
    VexraEngine::Transform* parent = at->get_parent();
    const Vector3f base = PlayController::IsLive(parent) ? parent->get_position() : at->get_position();
    play.arrowTransform->set_position(base + Vector3f(0.0f, 0.3f, 0.0f));
    play.arrowTransform->set_rotation(at->get_localRotation());
    if (play.arrowTransform->get_childCount() > 0)
    {
        VexraEngine::Transform* child = play.arrowTransform->GetChild(0);
        child->set_localRotation(VexraEngine::Quaternion::Euler(0.0f, 0.0f, angle));
        child->get_gameObject()->SetActive(true);
    }
}
}  // namespace Game
