#pragma once
// The unit detail screen's model view, skills tab and skill preview. The unit's 3D model stands
// far from the interface at (0, 200, 0); the preview camera looks at it from (-3.5, 202.3, -3.5)
// and draws into a viewport rectangle that follows the screen's aspect a (two formulas meeting at
// a = 1.6, PreviewViewport). Tab 1 lists the four skill slots and previews the first active skill:
// the model plays the skill's clip while the camera zooms in, the skill's area cells light around
// the model and the effect object plays on them, with the effect manager in preview mode routing
// its callbacks here (IEffectPreviewTarget: hits shake the camera, the end zooms out).
//
//     view->unit = unit;  view->previewCamera = camera;  view->cellRoot = cells;  ...
//     view->SetupPreviewCamera();   // on set-up and on entering tab 1
//     view->RefreshSkillSlots();    // tab 1: slots built once, the model loaded or reused
//     view->PlayPreview();
//
// One camera routine runs at a time (`cameraRoutine`); the zooms run only while `currentTab` is 1,
// so a tab change ends one on its next frame. Cells are pooled under `cellRoot`, skill slots made
// once, and the model made again only when the unit changed (`modelNeedsReload`). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Scene/Effects/EffectPreviewTarget.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class SkillRecord;

class UnitModelView final : public VexraEngine::MonoBehaviour, public IEffectPreviewTarget
{
public:
    static constexpr int32_t kSkillSlots = 4;
    static constexpr int32_t kSkillSlotSpacing = 154;
    static constexpr float kPreviewFov = 35.0f;
    static constexpr float kZoomedFov = 50.0f;
    static constexpr float kZoomSeconds = 0.6f;
    // The effect name of a preview that stands on the model's cell (others stand 3 back along z).
    static constexpr char16_t kCentredEffect[] = u"center";
    // The messages the effect object gets (no receiver required).
    static constexpr char16_t kStopMessage[] = u"StopPreview";
    static constexpr char16_t kPlayMessage[] = u"PlayPreview";
    static constexpr char16_t kModelPrefix[] = u"Units/Models/";
    static constexpr char16_t kControllerPrefix[] = u"Units/Controllers/";
    static constexpr char16_t kEffectPrefix[] = u"Units/Effects/";
    static constexpr char16_t kModelName[] = u"PreviewModel";
    // The clip of the override controller the skill clip replaces.
    static constexpr char16_t kSkillClipSlot[] = u"Skill";
    static constexpr char16_t kReturnClip[] = u"Return";

    CharacterUnitModel* unit = nullptr;
    VexraEngine::Transform* model = nullptr;
    VexraEngine::Animator* modelAnimator = nullptr;
    VexraEngine::AnimatorOverrideController* modelOverride = nullptr;
    VexraEngine::Transform* previewCamera = nullptr;
    System::Object* modelPanel = nullptr;
    bool modelNeedsReload = false;
    VexraEngine::Transform* cellRoot = nullptr;
    VexraEngine::GameObject* cellPrefab = nullptr;
    VexraEngine::Transform* previewEffect = nullptr;
    VexraEngine::Transform* hitEffect = nullptr;
    VexraEngine::Coroutine* cameraRoutine = nullptr;
    bool cameraRunning = false;
    VexraEngine::Coroutine* portraitRoutine = nullptr;
    VexraEngine::Transform* glowEffect = nullptr;
    VexraEngine::Transform* skillPage = nullptr;
    VexraEngine::Transform* skillNamePlate = nullptr;
    VexraEngine::Transform* noSkillNote = nullptr;
    VexraEngine::Transform* captionBar = nullptr;
    VexraEngine::Transform* classPanel = nullptr;
    VexraEngine::GameObject* skillSlotPrefab = nullptr;
    // What a made skill slot's button runs on its click (the detail screen's opener of the skill
    // popups, which reads the slot from the button's IntTag); null: nothing.
    cv::Delegate<void()>* onSkillSlotClick = nullptr;
    int32_t rosterKind = 0;
    int32_t currentTab = 0;
    // The frames the zoom routines ran (for the tests and the scripted runs).
    int32_t zoomFrames = 0;

    // The viewport rectangle (x, y, width, height) for the screen's aspect a and interface scale s:
    // with u = a / 1.6 and v = 1.6 / a, above 1.6 x = 0.5 - (0.5 - v ((u - 1) 0.5 + 0.1)) s,
    // y = 0.5 - 0.3 s, width v 0.3 s, height 0.54 s; else x = 0.5 - 0.4 s,
    // y = 0.5 - (0.5 - u ((v - 1) 0.5 + 0.2)) s, width 0.3 s, height u 0.54 s.
    static Rectf PreviewViewport(float aspect, float scale);

    // --- The effect manager's preview end points
    System::Object* CvObject() noexcept override { return this; }
    VexraEngine::Transform* GetValue() override { return hitEffect; }
    System::Object* GetValue2() override { return modelPanel; }
    VexraEngine::Transform* GetValue3() override { return model; }
    int32_t Refresh() override;
    void Refresh2() override;
    void Refresh3() override;
    void Refresh4() override;
    void SetActiveState();

    // --- The model, the camera and the slots
    void LoadModel();
    // The unit's weapon on the model's weapon points (the panel registry); modelPanel the weapon.
    void AttachWeapon();
    void SetupPreviewCamera();
    void ResetPreviewCamera() { SetupPreviewCamera(); }
    void RefreshSkillSlots();
    void PlaceAreaCells(int32_t areaId, Vector3f origin);
    void PlayPreview();
    void DelayedPreview() { StartCoroutine(DelayedPreviewRoutine(this)); }
    void RefreshSkillNote();
    void RefreshPortrait();
    void RefreshGlow();
    // --- The skill trigger relay: a skill's event for the shown unit. A passive skill (its trigger
    // kind the passive text) applies its trigger to the unit through the skill registry, with the
    // argument (a boxed level, or none for the level of the slot holding it), unless the unit's
    // effects are applied already (the unit's skip flag: they hold every passive skill).
    void OnSkillEvent(SkillRecord* skill, System::Object* argument);
    void ApplySkillTrigger(SkillRecord* skill, System::Object* argument);
    // Stops the camera routine that runs (nothing when none does).
    void StopCameraRoutine();
    // The first slot 0..3 whose skill has an activation of at least `least`, else -1.
    int32_t FirstActiveSlot(int32_t least) const;

    CV_CLASS(UnitModelView, VexraEngine::MonoBehaviour, CV_INTERFACES(IEffectPreviewTarget),
             CV_NONSERIALIZED(unit, model, modelAnimator, modelOverride, previewCamera, modelPanel, modelNeedsReload,
                              cellRoot, cellPrefab, previewEffect, hitEffect, cameraRoutine, cameraRunning,
                              portraitRoutine, glowEffect, skillPage, skillNamePlate, noSkillNote, captionBar,
                              classPanel, skillSlotPrefab, onSkillSlotClick, rosterKind, currentTab, zoomFrames),
             CV_METHODS(SetActiveState, LoadModel, SetupPreviewCamera, ResetPreviewCamera, RefreshSkillSlots,
                        PlayPreview, DelayedPreview, RefreshSkillNote, RefreshPortrait, RefreshGlow));

private:
    VexraEngine::Camera* PreviewCameraComponent() const;
    // The clip of the name: the model's controller's own (its further clips), else the clip
    // of the panel registry (UiPanelRegistry::GetClip); null when neither exists.
    VexraEngine::AnimationClip* FindClip(cv::Str name) const;
    void StartCameraRoutine(cv::Coroutine routine);
    void FillSkillSlot(VexraEngine::Transform* slot, int32_t index);
    static cv::Coroutine ZoomRoutine(UnitModelView* view, Vector3f target, float fromFov, float toFov, float rate);
    static cv::Coroutine ShakeRoutine(UnitModelView* view);
    static cv::Coroutine FadeInRoutine(VexraEngine::Material* material, VexraEngine::Texture* texture);
    static cv::Coroutine DelayedPreviewRoutine(UnitModelView* view);
    // The skill's effect object: the effect prefab named for the skill, else one named after its
    // icon, made and named so (null when neither exists).
    static VexraEngine::Transform* CreateSkillEffect(SkillRecord* skill);
};
}  // namespace Game
