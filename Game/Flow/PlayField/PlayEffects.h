#pragma once
// The effects of the play controller: the effect routines (projectile, impact, vanish, appear)
// and the skill effect display, the leader's presentation (lantern, mounts, rings, ambience, the
// dark field, pickups and spawns) and the skill presenter's scene operations. The controller owns
// the state (the scene settings and what the effects showed); it calls these.
#include "Game/Flow/Play/PlayLinks.h"
#include "Game/Flow/Play/PlayPart.h"

namespace Game
{
class PlayEffects final : public PlayPart
{
public:
    explicit PlayEffects(PlayController& owner) : PlayPart(owner) {}

    // Presentation.
    void RefreshLeader(bool carry);
    void SetDark(bool dark, bool force);
    // --- The leader's presentation (PlayEffectsPresentation.cpp) ------------------------------
    // The leader takes the stage's field clips on its override controller (its own kept to give
    // back), carries the lantern (on its attach point in the field, beside it in battle) and may
    // ride the mount, which quickens the walk; dark tiles switch the ambient light, the fog, the
    // camera's background and the scene light; the camera rig and the scene light follow a
    // transform. The clip names are kClipA, kClipB and kClipC (A and C after the model kind's prefix,
    // GetClipPrefix); kClipD is the clip the lantern replaces in battle.
    static constexpr char16_t kClipA[] = u"FieldIdle", kClipB[] = u"FieldWalk", kClipC[] = u"FieldRun",
                              kClipD[] = u"BattleCarry";
    static constexpr char16_t kRiderState[] = u"Ride", kIdleState[] = u"Idle", kCarryState[] = u"Carry";
    static constexpr char16_t kMountState[] = u"MountIdle";
    static constexpr char16_t kAttachPoint[] = u"LanternPoint";
    static constexpr char16_t kAmbiencePrefix[] = u"Ambience/Ambience";
    static constexpr char16_t kAreaMarkerResource[] = u"Effects/AreaMarker";
    // The stage parameter whose value the stage's count must pass for the lantern to be lit.
    static constexpr char16_t kLanternParameter[] = u"lantern_lit_count";
    static constexpr float kMountedStepScale = 0.8f;
    static cv::Str GetClipPrefix(cv::Str kind);
    void AttachLantern();
    void AttachLanternForBattle();
    void UpdateLantern();
    void MountLeader(BattleUnit* unit);
    void DismountLeader(BattleUnit* unit);
    void SetUnitRing(BattleUnit* unit, int32_t index);
    void SetAmbience(int32_t kind, ColorRGBAf light);
    void SetLightMode(int32_t mode);
    void MoveCameraTo(Vector3f point, float speed);
    void PlayPickupEffect();
    void PlayPickupAt(VexraEngine::Transform* at);
    void PlaySpawnEffect(BattleUnit* unit);
    void ShowAreaMarker(bool show, Vector3f position);
    void PlaceDirectionArrow(float angle, VexraEngine::Transform* at);
    // --- The skill presenter's scene operations (PlayControllerPresenter.cpp) ----------------
    // SuppressHitEvents sets suppressHitEvents: ResolveAction raises no hit events (kinds 8 and 10)
    // for the rest of the action; the next action's start clears it (BeginUnitTurn and Strike, the
    // two places an action of a unit starts). PlayUnitEffect shows the heal effect (healEffect,
    // through PlayHealEffectAt: one at a time) at the unit's scene position moved
    // kUnitEffectTowardCamera units toward the main camera, so it draws in front of the model; the
    // unit's position itself without a main camera or with the camera on the unit; nothing for a
    // unit without a scene object.
    static constexpr float kUnitEffectTowardCamera = 0.5f;
    Vector3f UnitEffectPoint(BattleUnit* unit);
    // The vanish, appear and projectile routines these events start are the effect routines'
    // (below), the duel's move-and-attack routines the move routines' (below).
    // The party is renumbered after a defeat by RenumberPlayerUnit (callbacks and hooks, below).
    // --- The effect routines and the skill effect display (PlayEffects.cpp,
    // UnitSkillEffectDisplay.cpp) -------------------------------------------------------------
    // Routines of the routine form that show what an action does to the field, each made here and
    // started by its caller on the controller:
    //  - the projectile (CreateProjectileRoutine): the shooter's projectile leaves its muzzle (a
    //    second-kind unit's) or kProjectileLift over it towards the centre of the target's body
    //    bounds; a ProjectileKind of kind 2 flies an arc (it climbs at kArcClimb, falls at
    //    kArcFall, eases toward the aim by kArcEase a second, lands below the aim's height: the
    //    effect manager's flag cleared and its effect 0 at the aim), any other flies straight at
    //    the shooter's projectileSpeed until the distance measured before a frame's move is at most
    //    kHitDistance; then it is hidden, the blow lands (AttackWithActive) and the shooter's done
    //    mark is set. A missing shooter, target or projectile ends it at once.
    //  - the impact (CreateImpactRoutine): impactEffectObject at the point facing as the unit's
    //    model, its first child's particles played, the unit frozen (animator speed 0) with the
    //    sweep trail under arrowTransform's first child on for kImpactSeconds; then the trail off,
    //    the camera rig's view narrowed by a degree and the animator at speed 1. A unit without an
    //    animator ends it at once.
    //  - the vanish (CreateVanishRoutine): vanishFlash at the body, kVanishFlashSeconds, vanishBurst,
    //    the renderer's material to dissolveMaterialA (useMaterialA non-zero) or dissolveMaterial,
    //    the extra object destroyed (destroy) or hidden, the fade property (fadePropertyId) from 0
    //    up by kVanishRate a second to 1, then the body destroyed or hidden. Without a renderer the
    //    fade is skipped; the body is always removed or hidden at the end (also when the routine is
    //    disposed or fails on the way, so no half-dissolved unit stays on the field).
    //  - the appear (CreateAppearRoutine): waits out battle mode and another appear
    //    (appearInProgress), halts the walk, waits while a popup is open, locks input; the unit
    //    takes the first free cell with a tile of the area kAppearArea around the leader (else the
    //    leader's own), joins the unit list, the battle's records and the party's numbering; its
    //    appear clip (kAppearClip) plays at kAppearSpeed with its HUD parts shown and its ring
    //    hidden while dissolveMaterial fades in from 1 down by kAppearRate a second; then its own
    //    material (BaseMaterial), the spawn effect, its panel, the leader refreshed and framed, the
    //    flags cleared and input unlocked (AfterAppear). The flags, the input lock and the halted
    //    walk are released however it ends, and a unit stopped while fading in gets its own
    //    material and animator speed back.
    // The skill effect display (ShowSkillEffect, a unit effect's reporter's form; ShowUnitText;
    // ClearSkillEffect): over a unit with a model and its shown flag (onField), the skill's name
    // (the localised text of the skill id's number + kSkillNameSuffix, in cyan, unless it is
    // kUnsetFlagText), then each key's text in white (empty keys and kSkipKey skipped; a text
    // with kTwoArgMarker formatted with the amount twice, else one with kOneArgMarker with it
    // once), then the skill row's effect (its assetName; none, empty or kUnsetFlagText: none) from
    // the pooled effects (ResourceObjectPool: handed out again once hidden, so a warm pool makes no
    // instance) following the model under the unit id's number; the effect kFadeEffectName puts
    // fadeMaterial on and hides the weapon models and the level badge. The clear stops the pooled
    // effect, takes the fade look off (BaseMaterial back, the attachments shown), clears the slot's
    // status icon when it shows the effect and hides the effect's status mark (PlayEffectLink); a
    // slot past the icons stops after the effect. The per-unit material actions: the shader value
    // (HashedNames::kEmission) reset to 0, and the lit (kLitTexture) or dark (kDarkTexture) unit
    // texture, which SetFieldLit applies to every player unit on the field.
    //
    //     controller->StartCoroutine(controller->CreateVanishRoutine(0, body, renderer, nullptr, false));
    //     controller->ShowSkillEffect(unit, 310501, keys, 0, 20);
    static constexpr char16_t kFadeProperty[] = u"_DissolveAmount";
    static constexpr float kProjectileLift = 0.6f, kProjectileReach = 100.0f, kHitDistance = 0.5f;
    static constexpr float kArcClimb = 20.0f, kArcFall = -40.0f, kArcEase = 3.0f;
    static constexpr int32_t kLandingEffect = 0;
    static constexpr float kImpactSeconds = 0.2f, kImpactNarrowing = 1.0f;
    static constexpr float kVanishFlashSeconds = 1.0f, kVanishRate = 0.5f;
    static constexpr float kAppearRate = 0.8f, kAppearSpeed = 0.4f, kAppearEffectLift = 0.4f, kAppearFocus = 5.0f;
    static constexpr int32_t kAppearArea = 3;
    static constexpr char16_t kAppearClip[] = u"Appear";
    static constexpr char16_t kSkillNameSuffix[] = u"_skill_name";
    static constexpr char16_t kSkipKey[] = u"-";
    static constexpr char16_t kOneArgMarker[] = u"{0}";
    static constexpr char16_t kTwoArgMarker[] = u"{1}";
    static constexpr char16_t kUnsetFlagText[] = u"none";
    static constexpr char16_t kFadeEffectName[] = u"fade";
    PlayRoutine* CreateProjectileRoutine(BattleUnit* unit, BattleUnit* target);
    PlayRoutine* CreateImpactRoutine(BattleUnit* unit, Vector3f point);
    PlayRoutine* CreateVanishRoutine(int32_t useMaterialA, VexraEngine::Transform* body, VexraEngine::Renderer* renderer,
                                     VexraEngine::GameObject* extraObject, bool destroy);
    PlayRoutine* CreateAppearRoutine(BattleUnit* unit);
    // The shot's blow on its target: the unit's (the acting unit when null) basic action with its
    // impact effect.
    // The end of an appear: input unlocked and automatic play stopped.
    void AfterAppear();


    void TriggerUnitReaction(int64_t unitKey, int32_t value);
    void ForwardAnimatorEvent(VexraEngine::Animator* animator, int64_t unitKey);
    void ShowEventEffect(float angle, VexraEngine::Transform* target);
    void DropHeldObject();
    void PlayStepEffect(int64_t unitKey, VexraEngine::Transform* target);

    void PlayStageMusic();
    void PlayAltMusic();
    PlayRoutine* CreateHealEffectRoutine(float x, float y, float z);
    void PlayHealEffectAt(float x, float y, float z);
    void RefreshCollectionLabel();
    System::Object* InvokeExternalQuery();
};
}  // namespace Game
