#include "Game/Scene/SceneClasses.h"

#include "Game/Scene/Audio/SoundManager.h"
#include "Game/Scene/Scenario/IScenarioHost.h"
#include "Game/Scene/Effects/DamageCalculator.h"
#include "Game/Scene/Export/SceneExportRun.h"
#include "Game/Scene/Json/JsonElement.h"
#include "Game/Scene/Effects/DebugConsoleWrapper.h"
#include "Game/Scene/Effects/DelayedRoutineBehaviour.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/Effects/EffectPreviewTarget.h"
#include "Game/Scene/SkillFx/SkillFxActorParts.h"
#include "Game/Scene/SkillFx/SkillFxCloneStrike.h"
#include "Game/Scene/SkillFx/SkillFxSettings.h"
#include "Game/Scene/SkillFx/SkillFxShots.h"
#include "Game/Scene/SkillFx/SkillFxVolleys.h"
#include "Game/Scene/Effects/UnitHomingEffect.h"
#include "Game/Scene/SceneBehaviour03.h"
// The local mover (the dialogue portrait's slide).
#include "Game/Scene/LocalMover.h"
#include "Game/Scene/Effects/PathPointMarker.h"
#include "Game/Scene/Effects/ScenePathLine.h"
#include "Game/Scene/Effects/RandomFieldEffect.h"
#include "Game/Scene/Effects/ResourceObjectPool.h"
#include "Game/Scene/Effects/TransformPathHelper.h"
#include "Game/Scene/Effects/UnitEffectParts.h"
#include "Game/Scene/Field/FieldEventPart.h"
#include "Game/Scene/Field/FieldFacility.h"
#include "Game/Scene/Field/FieldGround.h"
#include "Game/Scene/Field/FieldPlacements.h"
#include "Game/Scene/Field/FieldRecords.h"
#include "Game/Scene/Field/FieldUnitViews.h"
#include "Game/Scene/Fragments.h"
#include "Game/Scene/GridCellTile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Scene/SceneMoverBehaviour02.h"
#include "Game/Scene/SceneObjectHandle.h"
#include "Game/Scene/StageCamera.h"
#include "Game/Scene/StageField.h"
#include "Game/Scene/TextAssetByteReader.h"
#include "Game/Scene/UiPanelRegistry.h"
#include "Game/Scene/Support/SupportLevelClasses.h"
#include "Game/Server/Stores/ObjectMover.h"
// The free-fly camera and the tween kit it flies with.
#include "Game/Scene/Camera/CameraFovZoom.h"
#include "Kits/Tween/TweenPath.h"
// The decorating scene behaviours: texture scroll records, small behaviours, the mesh emitter,
// the roster lineup.
#include "Game/Scene/Support/MeshEmitterEffect.h"
#include "Game/Scene/Support/RosterLineupBehaviour.h"
#include "Game/Scene/Support/SmallSceneBehaviours.h"
#include "Game/Scene/Support/TextureScroller.h"
// The scene support behaviours: the movers' burst.
#include "Game/Scene/Support/ChildPopper.h"
#include "Game/Scene/BezierPathBehaviour.h"
#include "Game/Scene/Support/CurveRibbonMesh.h"
#include "Game/Scene/Effects/MeshMaterialEffectA.h"
#include "Game/Scene/Effects/MeshMaterialEffectB.h"
#include "Game/Scene/Effects/MeshRecords.h"
#include "Game/Scene/Effects/LightningBoltLine.h"
#include "Game/Scene/Support/FigureOverlayBehaviour.h"
#include "Game/Scene/Support/SineArcBehaviour.h"
// The effects that play in the scene: the camera-facing sprite, the transform animations, the
// timed effects, the sheet animators, the texture scroller, the sequence spawner and the particle
// turbulence and motion, the small scene components.
#include "Game/Scene/Effects/CameraFacingSprite.h"
#include "Game/Scene/Effects/ParticleMotion.h"
#include "Game/Scene/Effects/VelocityFieldCurve.h"
#include "Game/Scene/Effects/SceneEffectsRun.h"
#include "Game/Scene/Effects/ParticleNoiseTurbulence.h"
#include "Game/Scene/Effects/PrefabSequenceSpawner.h"
#include "Game/Scene/Effects/SceneEffectComponents.h"
#include "Game/Scene/Effects/SpriteSheetAnimators.h"
#include "Game/Scene/Effects/TextureSheetAnimator.h"
#include "Game/Scene/Effects/TimedEffects.h"
#include "Game/Scene/Effects/TransformAnimations.h"
// The widget value animators and the pop-in; the marker types and the tile-grid aids.
#include "Game/Scene/Support/WidgetAnimators.h"
#include "Game/Scene/Effects/EffectViewers.h"
#include "Game/Scene/Effects/MarkerTypes.h"
#include "Game/Scene/Effects/TileGridAids.h"

namespace Game
{
void RegisterSceneClasses(cv::Image* image)
{
    // The local mover (the dialogue portrait's slide).
    cv::RegisterClass<LocalMoverA>(image);
    cv::RegisterClass<IScenarioHost>(image);
    cv::RegisterClass<IntTag>(image);
    cv::RegisterClass<FieldEventPart>(image);
    cv::RegisterClass<RandomFieldEffect>(image);
    cv::RegisterClass<IntTagAlt>(image);
    cv::RegisterClass<LongTag>(image);
    cv::RegisterClass<ObjectTag>(image);
    cv::RegisterClass<SceneBehaviour08>(image);
    cv::RegisterClass<SceneObjectRegistry>(image);
    // The field's records and unit views, before the field that holds them.
    cv::RegisterClass<FieldEnemyPlacement>(image);
    cv::RegisterClass<FieldObjectRef>(image);
    cv::RegisterClass<FieldGateRecord>(image);
    cv::RegisterClass<FieldMarkerRecord>(image);
    cv::RegisterClass<FieldPropRecord>(image);
    cv::RegisterClass<FieldDecorationRecord>(image);
    cv::RegisterClass<FieldTargetRecord>(image);
    cv::RegisterClass<FieldUnit>(image);
    cv::RegisterClass<SceneBehaviour07>(image);
    cv::RegisterClass<SceneMarker>(image);
    cv::RegisterClass<FieldPlacement>(image);
    cv::RegisterClass<SceneAnimatorLogic01>(image);
    cv::RegisterClass<FieldGround>(image);
    cv::RegisterClass<SceneObjectHandle>(image);
    cv::RegisterClass<TextAssetByteReader>(image);
    RegisterFragmentClasses(image);
    // The JSON element tree (its parser, binary form and converters).
    RegisterJsonElementClasses(image);
    // The scripted run of the scene exporter and the element tree.
    cv::RegisterClass<SceneExportRun>(image);
    cv::RegisterClass<SoundManager>(image);
    cv::RegisterClass<EffectManager>(image);
    // The skill preview's parts: the effect manager's preview target, the effect settings and the
    // animation-event relay.
    cv::RegisterClass<IEffectPreviewTarget>(image);
    cv::RegisterClass<SkillFxSettings>(image);
    // The skill effect presenters (their shared bases first) and the unit homing effect.
    cv::RegisterClass<SkillFxPresenter>(image);
    cv::RegisterClass<SkillFxVolley>(image);
    cv::RegisterClass<SkillFxHomingVolley>(image);
    cv::RegisterClass<SkillFxDropVolley>(image);
    cv::RegisterClass<SkillFxStraightShot>(image);
    cv::RegisterClass<SkillFxAreaBurst>(image);
    cv::RegisterClass<SkillFxAttachProp>(image);
    cv::RegisterClass<SkillFxTextureSwap>(image);
    cv::RegisterClass<SkillFxCloneStrike>(image);
    cv::RegisterClass<UnitHomingEffect>(image);
    cv::RegisterClass<SceneBehaviour03>(image);
    // The hit records (the player's state's classes) before the calculator that reads them.
    cv::RegisterClass<AttackInfo>(image);
    cv::RegisterClass<DefenseInfo>(image);
    cv::RegisterClass<DamageResult>(image);
    cv::RegisterClass<DamageCalculator>(image);
    cv::RegisterClass<ObjectMover>(image);
    cv::RegisterClass<ResourceObjectPool>(image);
    cv::RegisterClass<TransformPathHelper>(image);
    cv::RegisterClass<DeferredChildActivator>(image);
    cv::RegisterClass<SlideToTarget>(image);
    cv::RegisterClass<DebugConsoleWrapper>(image);
    cv::RegisterClass<DelayedRoutineBehaviour>(image);
    cv::RegisterClass<SceneMoverBehaviour02>(image);
    cv::RegisterClass<CameraFollowOffset>(image);
    cv::RegisterClass<LightFlicker>(image);
    // The effect routines' and the skill effect display's parts.
    RegisterUnitEffectPartClasses(image);
    // The line path the corner points redraw.
    cv::RegisterClass<ScenePathLine>(image);
    cv::RegisterClass<PathPointMarker>(image);
    // The interface's registry of unit figures (models, weapons, overlay copies).
    cv::RegisterClass<UiPanelRegistry>(image);
    cv::RegisterClass<FigureClipLibrary>(image);
    // The battle field's model owner (previews, entrance members).
    cv::RegisterClass<FieldModelOwner>(image);
    // The battle field's facility component (entrances and stage facilities).
    cv::RegisterClass<FieldFacility>(image);
    // The free-fly camera and the tween kit it flies with.
    cv::RegisterClass<CameraFovZoom>(image);
    Tween::RegisterClasses(image);
    // The level-building behaviours: path smoothing, mesh combining, the layout spawner.
    RegisterSupportLevelClasses(image);
    // The decorating scene behaviours: texture scroll records, small behaviours, the mesh emitter,
    // the roster lineup.
    cv::RegisterClass<TextureScroller>(image);
    cv::RegisterClass<RandomRotator>(image);
    cv::RegisterClass<TrailResetter>(image);
    cv::RegisterClass<TimedSpawnEntry>(image);
    cv::RegisterClass<TimedSpawner>(image);
    cv::RegisterClass<EmptyBehaviourB>(image);
    cv::RegisterClass<EmptyBehaviourC>(image);
    cv::RegisterClass<AnimatedAlpha>(image);
    cv::RegisterClass<AnimatedColor>(image);
    cv::RegisterClass<AnimatedWidth>(image);
    cv::RegisterClass<WidgetPopIn>(image);
    cv::RegisterClass<MarkerBehaviour>(image);
    cv::RegisterClass<EmptyStateBehaviour>(image);
    cv::RegisterClass<TileGridGizmo>(image);
    cv::RegisterClass<HsvColor>(image);
    cv::RegisterClass<EffectPreviewCycler>(image);
    cv::RegisterClass<EffectSpawner>(image);
    cv::RegisterClass<TileGizmoIcon>(image);
    cv::RegisterClass<EffectMaterialSettings>(image);
    cv::RegisterClass<MeshEmitterEffect>(image);
    cv::RegisterClass<RosterLineupBehaviour>(image);
    // The scene support behaviours: the other movers and the streak burst.
    cv::RegisterClass<LocalMoverB>(image);
    cv::RegisterClass<LocalMoverC>(image);
    cv::RegisterClass<ChildPopper>(image);
    cv::RegisterClass<SceneMotionSingleton>(image);
    // The cubic Bezier path (the field's paths and the scene's ribbon extend it).
    cv::RegisterClass<BezierPathBehaviour>(image);
    // The ribbon along the path.
    cv::RegisterClass<CurveRibbonMesh>(image);
    // The band along a polyline (with its accessors' inspector mark), the sine arc that draws one,
    // the figure overlay and the float-key order.
    cv::RegisterClass<ExposePropertyAttribute>(image);
    cv::RegisterClass<MeshMaterialEffectA>(image);
    cv::RegisterClass<PrefabAttacher>(image);
    cv::RegisterClass<MeshMaterialEffectB>(image);
    RegisterMeshRecordClasses(image);
    cv::RegisterClass<LightningBoltLine>(image);
    cv::RegisterClass<SineArcBehaviour>(image);
    cv::RegisterClass<FigureOverlayBehaviour>(image);
    cv::RegisterClass<FloatKeyRecord>(image);
    cv::RegisterClass<FloatKeyComparer>(image);
    // The effects that play in the scene: the camera-facing sprite, the transform animations, the
    // timed effects, the sheet animators, the texture scroller, the sequence spawner and the
    // particle turbulence and motion, the small scene components.
    cv::RegisterClass<SceneCameraBehaviour01>(image);
    cv::RegisterClass<RepeatingEulerRotator>(image);
    cv::RegisterClass<SceneRandomBehaviour01>(image);
    cv::RegisterClass<SceneTimedBehaviour01>(image);
    cv::RegisterClass<SceneRoutineBehaviour01>(image);
    cv::RegisterClass<SceneScaleEaser>(image);
    cv::RegisterClass<SceneRoutineBehaviour02>(image);
    cv::RegisterClass<SceneRoutineBehaviour03>(image);
    cv::RegisterClass<SceneRoutineBehaviour04>(image);
    cv::RegisterClass<SceneMaterialBehaviour01>(image);
    cv::RegisterClass<ForwardMover>(image);
    cv::RegisterClass<TimedSelfDestroy>(image);
    cv::RegisterClass<AnimationTriggeredBurst>(image);
    cv::RegisterClass<RootHeightMaterialParameter>(image);
    cv::RegisterClass<ColorFadeToTarget>(image);
    cv::RegisterClass<ChildEmitterBurst>(image);
    cv::RegisterClass<MaterialValueFade>(image);
    cv::RegisterClass<SpriteSheetBase>(image);
    cv::RegisterClass<SpriteSheetColliderAnimator>(image);
    cv::RegisterClass<SpriteSheetAnimator>(image);
    cv::RegisterClass<MainTextureScroller>(image);
    cv::RegisterClass<TextureSheetAnimator>(image);
    cv::RegisterClass<UiRecord02>(image);
    cv::RegisterClass<PrefabSequenceSpawner>(image);
    cv::RegisterClass<ParticleNoiseTurbulence>(image);
    cv::RegisterClass<ParticleMoverBase>(image);
    cv::RegisterClass<ParticleTargetLerp>(image);
    cv::RegisterClass<ParticleTargetSlerp>(image);
    cv::RegisterClass<ParticleChainSlerp>(image);
    cv::RegisterClass<ParticleTargetHoming>(image);
    cv::RegisterClass<ParticleSplineEmitter>(image);
    cv::RegisterClass<VelocityFieldPoint>(image);
    cv::RegisterClass<VelocityFieldCurve>(image);
    cv::RegisterClass<ParticleCurveFlow>(image);
    cv::RegisterClass<SceneEffectsRun>(image);
    cv::RegisterClass<ParticleColorGroup>(image);
    cv::RegisterClass<ParticleColorSetter>(image);
    cv::RegisterClass<CameraFieldOfViewGlobal>(image);
    cv::RegisterClass<LightCurveAnimator>(image);
    cv::RegisterClass<ReflectionProbeFollower>(image);
    cv::RegisterClass<FrameRateLabel>(image);
    cv::RegisterClass<EmptyBehaviourA>(image);
}
}  // namespace Game
