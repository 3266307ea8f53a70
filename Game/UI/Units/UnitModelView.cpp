/*
 * Runs a unit's 3D preview and the panels around it: a model standing at world height 200, a
 * detached camera that zooms and shakes, the skill slots, the area cells and the portrait fade.
 * PlayPreview lays out the cells, replaces the effect object and starts the skill animation; the
 * effect itself plays later, when the model body's event reaches SetActiveState. Zoom and shake
 * share one routine slot, cameraRoutine with cameraRunning, so a new camera move has to stop the
 * old one first. FirstActiveSlot picks the skill that the note, the preview and the effect all
 * show, so these agree as long as the unit's skills stay the same.
 */
#include "Game/UI/Units/UnitModelView.h"

#include <algorithm>

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/Effects/EffectNames.h"
#include "Game/Scene/SkillFx/SkillFxSettings.h"
#include "Game/Scene/IntTag.h"
#include "Game/Scene/SceneBehaviour03.h"
#include "Game/Scene/UiPanelRegistry.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace UnitModelViewParts
{
// The camera's places and the preview's rows.
constexpr float kCameraX = -3.5f;
// Effects that are not centred push the zoom target back by kBackStep, from -3.5 to -6.5.
constexpr float kCameraZ = -3.5f;
constexpr float kCameraHeight = 202.3f;
// Besides being the zoom's target height, this is the height Refresh3 puts the camera back to when
// it cuts a running routine off.
constexpr float kZoomHeight = 202.7f;
// SetActiveState shifts the effect's grid cells by a literal 3 to match this step, so the two must
// change together or the effect plays beside the cells on display.
constexpr float kBackStep = -3.0f;
// The camera heights are absolute, not offsets from this: the camera looks from 2.3 above the
// model's place, or 2.7 when zoomed. Moving the model means moving kCameraHeight and kZoomHeight
// with it.
constexpr float kModelHeight = 200.0f;
constexpr float kCameraDepth = 0.9f;
constexpr float kZoomInRate = 4.0f;
constexpr float kZoomOutRate = 12.0f;
// Used twice by the shake: as the rate of approach and, inverted, as the length of one swing, 1/30
// second. Raising it makes swings both faster and shorter.
constexpr float kShakeRate = 30.0f;
constexpr int32_t kShakeSwings = 3;
constexpr float kShakeLift = 0.2f;
// Turns each swing against the last at half its size: 0.2 up, 0.1 down, then 0.05 up.
constexpr float kShakeFactor = -0.5f;
constexpr float kPreviewDelay = 0.5f;
// Fade progress per second, so a portrait takes half a second to appear.
constexpr float kFadeRate = 2.0f;
// How far over the model's height the overlay copy's blend starts.
constexpr float kOverlayRise = 0.05f;
// Texts and keys of the skill slots and the note.
constexpr char16_t kCaptionKey[] = u"unit_detail_skills";
constexpr char16_t kNoSkillKey[] = u"unit_detail_no_skill";
constexpr char16_t kPassiveFirstKey[] = u"unit_skill_passive_leader";
constexpr char16_t kPassiveKey[] = u"unit_skill_passive";
constexpr char16_t kActiveKey[] = u"unit_skill_active";
constexpr char16_t kLockedKey[] = u"unit_skill_locked";
constexpr char16_t kOpenSlotKey[] = u"unit_skill_open_slot";
constexpr char16_t kNameSuffix[] = u"_name";
constexpr char16_t kDescriptionSuffix[] = u"_desc";
constexpr char16_t kLevelPrefix[] = u"Lv.";
constexpr char16_t kValuePrefix[] = u"x";
constexpr char16_t kRequirementPrefix[] = u"Lv.";
// NGUI's inline colour code: the text after it turns grey until kDimClose restores the colour
// before it, so the two must be used as a pair.
constexpr char16_t kDimOpen[] = u"[808080]";
constexpr char16_t kDimClose[] = u"[-]";
constexpr char16_t kSlotName[] = u"Skill";
constexpr char16_t kSlotButton[] = u"Button";
constexpr char16_t kValueLabel[] = u"Value";
constexpr char16_t kActiveBadge[] = u"ActiveNumber";
constexpr char16_t kPortraitQuad[] = u"Portrait";

cv::Str Text(const char16_t* text) { return UIManager::TextOf(text); }
// Builds the localization key of a skill's text from its id: id 12 with the name suffix gives
// "12_name".
cv::Str Key(int32_t id, const char16_t* suffix) { return cv::ConcatParts({cv::DecimalText(id), Text(suffix)}); }
// A transform without a label is skipped, which lets the slot code write to optional children
// without testing them.
void SetLabel(VexraEngine::Transform* at, cv::Str text)
{
    if (NGUI::UILabel* label = ScreenParts::PartOf<NGUI::UILabel>(at))
        label->set_text(text);
}
VexraEngine::Transform* Named(VexraEngine::Transform* parent, const char16_t* name)
{
    return ScreenParts::IsLive(parent) ? parent->Find(Text(name)) : nullptr;
}
Vector3f Lerp(Vector3f a, Vector3f b, float t)
{
    // Callers pass frame time times a rate, which passes 1 on slow frames: at rate 12 a frame of
    // 0.1 seconds gives 1.2. The clamp makes such a frame land on the target instead of
    // overshooting it.
    t = std::clamp(t, 0.0f, 1.0f);
    return Vector3f(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
// Decides whether the area is shown around the model itself or kBackStep in front of it.
// PlayPreview and SetActiveState both ask this, so cells, camera and effect follow the same
// choice.
bool Centred(SkillRecord* skill) { return skill->effectKey == Text(UnitModelView::kCentredEffect); }
// Plays (or only stops and clears) every particle system at or below the transform.
void RestartParticles(VexraEngine::Transform* root, bool play)
{
    if (!ScreenParts::IsLive(root))
        return;
    // The true includes inactive objects, so systems that are hidden at the moment are reset as
    // well.
    cv::Array<VexraEngine::Component*>* systems = root->get_gameObject()->GetComponentsInChildren(
        cv::TypeObjectForClass(VexraEngine::ParticleSystem::StaticClass()), true);
    for (VexraEngine::Component* component : *systems)
        if (auto* system = cv::As<VexraEngine::ParticleSystem>(component); ScreenParts::IsLive(system))
        {
            // The false arguments keep each call to its own system; children are in the array
            // already and get their own turn.
            system->Stop(false, 0);
            system->Clear(false);
            if (play)
                system->Play(false);
        }
}
}  // namespace UnitModelViewParts
namespace MV = UnitModelViewParts;

// --- The viewport --------------------------------------------------------------------------------

Rectf UnitModelView::PreviewViewport(float aspect, float scale)
{
    // Places the picture inside a centred 1.6 wide frame fitted into the screen, and shrinks it
    // about the screen's centre by scale. At aspect 1.6 and scale 1 the rect is x 0.1, y 0.2,
    // width 0.3, height 0.54.
    const float u = aspect / 1.6f, v = 1.6f / aspect;
    // A wider screen squeezes only the horizontal values. For aspect 2 and scale 1, u is 1.25 and
    // v is 0.8, so x is 0.5 - (0.5 - 0.8 * 0.225) = 0.18 and the width is 0.24, while y and height
    // stay 0.2 and 0.54.
    if (aspect > 1.6f)
        return Rectf(0.5f - (0.5f - v * ((u - 1.0f) * 0.5f + 0.1f)) * scale, 0.5f - 0.3f * scale, v * 0.3f * scale,
                     0.54f * scale);
    // A narrower screen squeezes only the vertical values. For aspect 1.28 and scale 1, u is 0.8
    // and v is 1.25, so y is 0.5 - (0.5 - 0.8 * 0.325) = 0.26 and the height is 0.432.
    return Rectf(0.5f - 0.4f * scale, 0.5f - (0.5f - u * ((v - 1.0f) * 0.5f + 0.2f)) * scale, 0.3f * scale,
                 u * 0.54f * scale);
}

VexraEngine::Camera* UnitModelView::PreviewCameraComponent() const { return ScreenParts::PartOf<VexraEngine::Camera>(previewCamera); }

void UnitModelView::SetupPreviewCamera()
{
    // A routine left running would go on moving the camera and overwrite the field of view and
    // position set below.
    StopCameraRoutine();
    VexraEngine::Camera* camera = PreviewCameraComponent();
    if (camera == nullptr)
        return;
    camera->set_fieldOfView(kPreviewFov);
    const int32_t height = VexraEngine::Screen::get_height();
    // The integers are cast before dividing, or 1920 by 1080 would give 1. A height of zero falls
    // back to 1.6, the aspect at which both viewport branches agree.
    const float aspect = height > 0 ? static_cast<float>(VexraEngine::Screen::get_width()) / static_cast<float>(height) : 1.6f;
    // Detached from its parent, the camera is no longer moved or scaled with it, and its local
    // position equals its world position, which the shake relies on.
    previewCamera->SetParent(nullptr);
    previewCamera->set_position(Vector3f(MV::kCameraX, MV::kCameraHeight, MV::kCameraZ));
    // The viewport takes the scale this popup is drawn at, so the model's picture keeps its place
    // within the popup when that is scaled.
    camera->set_rect(PreviewViewport(aspect, PopupManager::GetInstance()->GetDrawnScale(get_transform())));
    camera->set_depth(MV::kCameraDepth);
    ScreenParts::SetShown(cellRoot, false);
    RefreshSkillNote();
}

// --- Camera routines -----------------------------------------------------------------------------

void UnitModelView::StopCameraRoutine()
{
    // Stopping abandons the routine wherever it is, and its closing lines do not run. The camera
    // therefore stays mid-move, and both fields are cleared here in the routine's place.
    if (cameraRunning && cameraRoutine != nullptr)
        StopCoroutine(cameraRoutine);
    cameraRoutine = nullptr;
    cameraRunning = false;
}

void UnitModelView::StartCameraRoutine(cv::Coroutine routine)
{
    // Set before the start because StartCoroutine runs the routine up to its first yield at once.
    // A routine that ends within that step clears the flag, and setting it afterwards would mark a
    // finished routine as running.
    cameraRunning = true;
    VexraEngine::Coroutine* started = StartCoroutine(routine);
    // A routine that ended in its first step is none.
    cameraRoutine = cameraRunning ? started : nullptr;
}

// Moves the camera and its field of view a share of the remaining way each frame, dt times rate:
// at rate 4 and 0.02 seconds that is 8 percent. The approach slows toward the end and nothing
// snaps to the target when the time is up. Leaving tab 1 ends it early with the camera where it
// got to.
cv::Coroutine UnitModelView::ZoomRoutine(UnitModelView* view, Vector3f target, float fromFov, float toFov, float rate)
{
    // The first frame only sets up.
    float elapsed = 0.0f;
    // The field of view starts from the given value, not from the camera's current one, whereas
    // the position continues from wherever the camera is.
    float fov = fromFov;
    co_yield nullptr;
    while (elapsed < kZoomSeconds && view->currentTab == 1)
    {
        const float dt = VexraEngine::Time::get_deltaTime();
        elapsed += dt;
        ++view->zoomFrames;
        if (ScreenParts::IsLive(view->previewCamera))
            view->previewCamera->set_position(MV::Lerp(view->previewCamera->get_position(), target, dt * rate));
        fov = MV::Lerp(fov, toFov, dt * rate);
        if (VexraEngine::Camera* camera = view->PreviewCameraComponent())
            camera->set_fieldOfView(fov);
        co_yield nullptr;
    }
    view->cameraRunning = false;
    view->cameraRoutine = nullptr;
}

// Swings the camera about its starting place three times, with shrinking offsets, then puts it
// back exactly. The starting place is read at the first step, so the camera must be at rest when
// this begins.
cv::Coroutine UnitModelView::ShakeRoutine(UnitModelView* view)
{
    VexraEngine::Transform* camera = view->previewCamera;
    if (!ScreenParts::IsLive(camera))
    {
        view->cameraRunning = false;
        co_return;
    }
    const Vector3f start = camera->get_localPosition();
    Vector3f offset(0.0f, MV::kShakeLift, 0.0f);
    for (int32_t swing = 0; swing < MV::kShakeSwings; ++swing)
    {
        for (float t = 0.0f; t < 1.0f / MV::kShakeRate;)
        {
            // The same dt advances the clock and the blend. A frame of 1/30 second or longer
            // covers a whole swing: it lands on the offset and ends the inner loop.
            const float dt = VexraEngine::Time::get_deltaTime();
            t += dt;
            if (ScreenParts::IsLive(camera))
                camera->set_localPosition(MV::Lerp(camera->get_localPosition(), start + offset, dt * MV::kShakeRate));
            co_yield nullptr;
            // With time stopped, t would never grow and the swing would never end, so a frame
            // without time moves on to the next swing.
            if (dt <= 0.0f)
                break;
        }
        offset = offset * MV::kShakeFactor;
    }
    if (ScreenParts::IsLive(camera))
        camera->set_localPosition(start);
    view->cameraRunning = false;
    view->cameraRoutine = nullptr;
}

void UnitModelView::Refresh3()
{
    // A cut-off shake leaves the camera above or below its rest height, and the new shake would
    // take that as its starting place, so repeated calls would drift. Resetting the height first
    // prevents this; x and z stay as they are.
    if (cameraRunning)
    {
        StopCameraRoutine();
        if (ScreenParts::IsLive(previewCamera))
        {
            Vector3f at = previewCamera->get_position();
            at.y = MV::kZoomHeight;
            previewCamera->set_position(at);
        }
    }
    StartCameraRoutine(ShakeRoutine(this));
}

void UnitModelView::Refresh4()
{
    StopCameraRoutine();
    // Unity does not start coroutines on an inactive object, so there is nothing to zoom out with
    // while the view is hidden.
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    ScreenParts::SetShown(cellRoot, false);
    RefreshSkillNote();
    StartCameraRoutine(
        ZoomRoutine(this, Vector3f(MV::kCameraX, MV::kCameraHeight, MV::kCameraZ), kZoomedFov, kPreviewFov, MV::kZoomOutRate));
}

// Returns the short name hash of the state the model's animator is in on layer 0, or 0 without an
// animator.
int32_t UnitModelView::Refresh()
{
    if (!ScreenParts::IsLive(modelAnimator))
        return 0;
    return modelAnimator->GetCurrentAnimatorStateInfo(0).m_ShortNameHash;
}

// Sends the model back from the skill animation. The return clip goes into the same slot
// PlayPreview fills with the skill's clip, and it goes in before Play so that the state starts
// with it.
void UnitModelView::Refresh2()
{
    if (ScreenParts::IsLive(modelOverride))
        if (VexraEngine::AnimationClip* clip = FindClip(MV::Text(kReturnClip)))
            modelOverride->set_Item(MV::Text(kSkillClipSlot), clip);
    if (ScreenParts::IsLive(modelAnimator))
        modelAnimator->Play(HashedNames::Get(HashedNames::kJump));
}

// May return what the registry gives for an unknown name, so callers test the result before
// putting it into a slot.
VexraEngine::AnimationClip* UnitModelView::FindClip(cv::Str name) const
{
    if (cv::Str::IsNullOrEmpty(name))
        return nullptr;
    // The model's controller carries the clips its slots take; the registry's clip of the name else.
    if (ScreenParts::IsLive(modelOverride))
        if (VexraEngine::AnimationClip* own = modelOverride->get_Item(name); ScreenParts::IsLive(own))
            return own;
    return UiPanelRegistry::GetInstance()->GetClip(name);
}

// --- The model -----------------------------------------------------------------------------------

void UnitModelView::LoadModel()
{
    if (unit == nullptr)
        return;
    // The same model is reused until modelNeedsReload is set. Whoever changes the unit has to set
    // that flag, or the former unit's model stays on show.
    if (ScreenParts::IsLive(model) && !modelNeedsReload)
    {
        model->get_gameObject()->SetActive(true);
        if (ScreenParts::IsLive(modelAnimator))
            modelAnimator->SetBool(HashedNames::Get(HashedNames::kMoving), true);
        AttachWeapon();
        return;
    }
    if (ScreenParts::IsLive(model))
        VexraEngine::Object::Destroy(model->get_gameObject());
    // Cleared before loading, so a failed load leaves no pointers to the destroyed model, and the
    // next call tries again because the model is not live.
    model = nullptr;
    modelAnimator = nullptr;
    modelNeedsReload = false;
    auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(
        cv::ConcatParts({MV::Text(kModelPrefix), unit->GetDisplayName()}));
    if (!ScreenParts::IsLive(prefab))
    {
        GameLog::Info(cv::Format(CV_LIT(u"UnitModelView: no model for {0}"), unit->GetDisplayName()));
        return;
    }
    auto* made = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab));
    if (!ScreenParts::IsLive(made))
        return;
    model = made->get_transform();
    if (VexraEngine::Transform* body = ScreenParts::ChildAt(model, 0))
    {
        // This hook is what starts the skill effect: the body's component calls SetActiveState
        // during the animation. It sits on the body, child 0, the same object the animator is
        // taken from.
        body->get_gameObject()->AddComponent<SceneBehaviour03>()->onEvent = cv::Bind<&UnitModelView::SetActiveState>(this);
        modelAnimator = ScreenParts::PartOf<VexraEngine::Animator>(body);
    }
    CharacterClassRecord* classRow = unit->get_ClassRecord();
    // The controller is chosen by the class's family key, so classes sharing a family share their
    // animations. Without a class record or a controller, the model keeps what its prefab brings.
    auto* controller = classRow == nullptr ? nullptr
                                           : VexraEngine::Resources::Load<VexraEngine::RuntimeAnimatorController>(
                                                 cv::ConcatParts({MV::Text(kControllerPrefix), classRow->familyKey}));
    if (ScreenParts::IsLive(controller))
    {
        // One override controller serves every model this view loads; later models only swap the
        // controller beneath it. FindClip and the clip slots work through it.
        if (!ScreenParts::IsLive(modelOverride))
        {
            modelOverride = cv::New<VexraEngine::AnimatorOverrideController>();
            modelOverride->Construct(controller);
        }
        else
        {
            modelOverride->set_runtimeAnimatorController(controller);
        }
        if (ScreenParts::IsLive(modelAnimator))
            modelAnimator->set_runtimeAnimatorController(modelOverride);
    }
    made->set_name(MV::Text(kModelName));
    model->set_position(Vector3f(0.0f, MV::kModelHeight, 0.0f));
    model->set_rotation(Quaternionf::identity);
    // The camera stands on the negative z side, so the body is turned half round to face it. The
    // root keeps its identity rotation.
    if (VexraEngine::Transform* body = ScreenParts::ChildAt(model, 0))
        body->set_localRotation(VexraEngine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
    if (ScreenParts::IsLive(modelAnimator))
        modelAnimator->SetBool(HashedNames::Get(HashedNames::kMoving), true);
    AttachWeapon();
    // The overlay copy of the body's second part, its blend height just over the model's place.
    if (VexraEngine::Transform* part = ScreenParts::ChildAt(ScreenParts::ChildAt(model, 0), 1))
        if (VexraEngine::Renderer* overlay = UiPanelRegistry::GetInstance()->CloneWithOverlayMaterial(part))
            if (VexraEngine::Material* material = overlay->get_material(); ScreenParts::IsLive(material))
                material->SetFloat(HashedNames::Get(HashedNames::kBlend), model->get_position().y + MV::kOverlayRise);
}

void UnitModelView::AttachWeapon()
{
    // When nothing is attached, modelPanel keeps its earlier value.
    cv::Array<VexraEngine::Transform*>* attached = UiPanelRegistry::OpenPanel(unit, model);
    if (attached != nullptr && attached->Length() > 0)
        modelPanel = (*attached)[0];
}

// --- The skills tab ------------------------------------------------------------------------------

int32_t UnitModelView::FirstActiveSlot(int32_t least) const
{
    // Returns the first slot whose skill has an activeFlag of at least the given value, or -1,
    // also when there is no unit. A result of 0 or more thus proves that both unit and skill
    // exist, and callers use them without further tests.
    for (int32_t i = 0; unit != nullptr && i < kSkillSlots; ++i)
        if (SkillRecord* skill = unit->GetSkill(i); skill != nullptr && skill->activeFlag >= least)
            return i;
    return -1;
}

void UnitModelView::RefreshSkillNote()
{
    const int32_t slot = FirstActiveSlot(1);
    if (slot < 0)
    {
        ScreenParts::SetShown(skillNamePlate, false);
        ScreenParts::SetShown(noSkillNote, true);
        MV::SetLabel(ScreenParts::ChildAt(skillNamePlate, 0), Localization::Get(MV::Text(MV::kNoSkillKey)));
        return;
    }
    ScreenParts::SetShown(skillNamePlate, true);
    ScreenParts::SetShown(noSkillNote, false);
    MV::SetLabel(ScreenParts::ChildAt(skillNamePlate, 0), Localization::Get(MV::Key(unit->GetSkill(slot)->id, MV::kNameSuffix)));
}

// Needs a unit, since FillSkillSlot reads it untested. Slots are made on the first call and then
// reused, so later calls only refill them.
void UnitModelView::RefreshSkillSlots()
{
    if (VexraEngine::Transform* caption = ScreenParts::ChildAt(captionBar, 0))
    {
        ScreenParts::SetShown(caption, true);
        MV::SetLabel(caption, Localization::Get(MV::Text(MV::kCaptionKey)));
    }
    LoadModel();
    VexraEngine::Transform* list = ScreenParts::ChildAt(skillPage, 0);
    if (!ScreenParts::IsLive(list))
        return;
    for (int32_t i = 0; i < kSkillSlots; ++i)
    {
        VexraEngine::Transform* slot = ScreenParts::ChildAt(list, i);
        // Naming, placing and wiring happen only when a slot is made. Doing them on every refresh
        // would add the click handler again each time.
        if (slot == nullptr)
        {
            if (!ScreenParts::IsLive(skillSlotPrefab))
                return;
            VexraEngine::GameObject* made = NGUI::NGUITools::AddChild(list->get_gameObject(), skillSlotPrefab);
            made->set_name(cv::ConcatParts({MV::Text(MV::kSlotName), cv::DecimalText(i)}));
            made->get_transform()->set_localPosition(GameSceneManager::CenteredColumnOffset(kSkillSlots, i, kSkillSlotSpacing));
            if (VexraEngine::Transform* button = MV::Named(made->get_transform(), MV::kSlotButton))
            {
                // The tag carries the slot's index for the shared click handler. A tag the prefab
                // already has keeps its own value.
                if (button->GetComponent<IntTag>() == nullptr)
                    button->get_gameObject()->AddComponent<IntTag>()->set_Value(i);
                auto* click = ScreenParts::PartOf<NGUI::UIButton>(button);
                if (click != nullptr && onSkillSlotClick != nullptr)
                    NGUI::EventDelegate::Add(click->onClick, onSkillSlotClick);
            }
            slot = made->get_transform();
        }
        FillSkillSlot(slot, i);
    }
}

// Fills one slot in one of three ways: no skill, skill usable, or skill present but its slot still
// locked. Slots are reused, so every branch must also clear or hide what another may have left,
// such as texts, badge and button.
void UnitModelView::FillSkillSlot(VexraEngine::Transform* slot, int32_t index)
{
    using ScreenParts::ChildAt;
    VexraEngine::Transform* icon = ChildAt(slot, 0);
    VexraEngine::Transform* name = ChildAt(slot, 1);
    VexraEngine::Transform* requirement = ChildAt(name, 0);
    VexraEngine::Transform* button = MV::Named(slot, MV::kSlotButton);
    VexraEngine::Transform* value = MV::Named(slot, MV::kValueLabel);
    VexraEngine::Transform* badge = MV::Named(slot, MV::kActiveBadge);
    // Hidden up front, because only an active skill shows it again below.
    ScreenParts::SetShown(value, false);
    const int32_t state = unit->GetState();
    SkillRecord* skill = unit->GetSkill(index);
    NGUI::UISprite* iconSprite = ScreenParts::PartOf<NGUI::UISprite>(icon);
    if (skill == nullptr)
    {
        if (iconSprite != nullptr)
            iconSprite->set_spriteName(cv::EmptyString());
        MV::SetLabel(ChildAt(icon, 0), cv::EmptyString());
        MV::SetLabel(ChildAt(slot, 2), cv::EmptyString());
        MV::SetLabel(ChildAt(slot, 3), cv::EmptyString());
        ScreenParts::SetShown(badge, false);
        // Only state 2 explains an empty slot. With an unlock level of 10, a unit at level 9 gets
        // the grey locked text and "Lv.10", while at level 10 it gets the open slot text and the
        // button.
        if (state == 2)
        {
            const int32_t level = UnitRosterManager::GetUnlockLevel(index);
            const bool locked = unit->GetLevel() < level;
            MV::SetLabel(name, locked ? cv::ConcatParts({MV::Text(MV::kDimOpen), Localization::Get(MV::Text(MV::kLockedKey)),
                                                          MV::Text(MV::kDimClose)})
                                      : Localization::Get(MV::Text(MV::kOpenSlotKey)));
            MV::SetLabel(requirement, locked ? cv::ConcatParts({MV::Text(MV::kRequirementPrefix), cv::DecimalText(level)})
                                             : cv::Str(cv::EmptyString()));
            ScreenParts::SetShown(button, !locked);
        }
        else
        {
            MV::SetLabel(name, cv::EmptyString());
            MV::SetLabel(requirement, cv::EmptyString());
            ScreenParts::SetShown(button, false);
        }
        return;
    }
    if (iconSprite != nullptr)
        iconSprite->set_spriteName(skill->assetName);
    if (skill->activeFlag < 1)
    {
        // A passive skill in slot 0 carries its own caption, distinct from passives in the other
        // slots.
        MV::SetLabel(ChildAt(icon, 0), Localization::Get(MV::Text(index == 0 ? MV::kPassiveFirstKey : MV::kPassiveKey)));
        ScreenParts::SetShown(badge, false);
    }
    else
    {
        MV::SetLabel(ChildAt(icon, 0), Localization::Get(MV::Text(MV::kActiveKey)));
        ScreenParts::SetShown(value, true);
        MV::SetLabel(value, cv::ConcatParts({MV::Text(MV::kValuePrefix), cv::DecimalText(unit->GetSkillScaledValue(index))}));
        ScreenParts::SetShown(badge, true);
        MV::SetLabel(ChildAt(badge, 0), cv::DecimalText(skill->costBase));
    }
    const cv::Str description = Localization::Get(MV::Key(skill->id, MV::kDescriptionSuffix));
    if (unit->IsSlotEnabled(index))
    {
        MV::SetLabel(ChildAt(slot, 3), description);
        MV::SetLabel(name, Localization::Get(MV::Key(skill->id, MV::kNameSuffix)));
        MV::SetLabel(ChildAt(slot, 2), cv::ConcatParts({MV::Text(MV::kLevelPrefix), cv::DecimalText(unit->GetSkillLevel(index))}));
        MV::SetLabel(requirement, cv::EmptyString());
        // Even an enabled slot offers its button only for a state of 0 or more and roster kind 0;
        // otherwise the skill is just displayed.
        ScreenParts::SetShown(button, state >= 0 && rosterKind == 0);
        if (iconSprite != nullptr)
            iconSprite->set_isGrey(false);
        return;
    }
    // The locked skill keeps its description in grey, but its name gives way to the locked text,
    // with the level that opens the slot beside it.
    MV::SetLabel(ChildAt(slot, 3), cv::ConcatParts({MV::Text(MV::kDimOpen), description, MV::Text(MV::kDimClose)}));
    MV::SetLabel(name, cv::ConcatParts({MV::Text(MV::kDimOpen), Localization::Get(MV::Text(MV::kLockedKey)), MV::Text(MV::kDimClose)}));
    MV::SetLabel(ChildAt(slot, 2), cv::EmptyString());
    MV::SetLabel(requirement, cv::ConcatParts({MV::Text(MV::kRequirementPrefix), cv::DecimalText(UnitRosterManager::GetUnlockLevel(index))}));
    ScreenParts::SetShown(button, false);
    if (iconSprite != nullptr)
        iconSprite->set_isGrey(true);
}

// --- The area cells and the preview --------------------------------------------------------------

void UnitModelView::PlaceAreaCells(int32_t areaId, Vector3f origin)
{
    if (!ScreenParts::IsLive(cellRoot))
        return;
    ScreenParts::SetShown(cellRoot, true);
    // All cells are hidden first, since a smaller area than the last one would leave the surplus
    // cells visible.
    for (int32_t i = 0; i < cellRoot->get_childCount(); ++i)
        cellRoot->GetChild(i)->get_gameObject()->SetActive(false);
    cv::List<GridCell>* cells = BattleCalc::get_Instance()->GetAreaCells(areaId, GridCell{0, 0}, true);
    for (int32_t j = 0; j < cells->get_Count(); ++j)
    {
        // Existing children are reused by index and missing ones are appended under the root, so
        // the pool grows to the largest area shown so far.
        VexraEngine::Transform* cell = ScreenParts::ChildAt(cellRoot, j);
        if (cell == nullptr)
        {
            if (!ScreenParts::IsLive(cellPrefab))
                return;
            auto* made = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(cellPrefab, cellRoot));
            if (!ScreenParts::IsLive(made))
                return;
            cell = made->get_transform();
        }
        cell->get_gameObject()->SetActive(true);
        const GridCell at = (*cells)[j];
        // The grid's y becomes world z. With the origin at (0, 200, -3), cell (1, 2) lands at (1,
        // 200, -1).
        cell->set_position(origin + Vector3f(static_cast<float>(at.x), 0.0f, static_cast<float>(at.y)));
    }
}

VexraEngine::Transform* UnitModelView::CreateSkillEffect(SkillRecord* skill)
{
    // Looks for the effect under the skill's effect key first and its asset name second. Returns
    // null when neither loads, in which case the preview animates without an effect.
    auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(cv::ConcatParts({MV::Text(kEffectPrefix), skill->effectKey}));
    cv::Str name = skill->effectKey;
    if (!ScreenParts::IsLive(prefab))
    {
        prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(cv::ConcatParts({MV::Text(kEffectPrefix), skill->assetName}));
        name = skill->assetName;
    }
    if (!ScreenParts::IsLive(prefab))
        return nullptr;
    auto* made = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab));
    if (!ScreenParts::IsLive(made))
        return nullptr;
    // Replaces the name Unity gives a copy, which ends in "(Clone)", with the key the prefab was
    // found under.
    made->set_name(name);
    return made->get_transform();
}

// The steps are ordered: the old effect is stopped even if no active skill follows, and the new
// one is in place before the animation starts, because the animation's event plays whatever
// previewEffect then holds.
void UnitModelView::PlayPreview()
{
    ScreenParts::SetShown(skillNamePlate, false);
    if (ScreenParts::IsLive(previewEffect))
        previewEffect->get_gameObject()->SendMessage(MV::Text(kStopMessage), nullptr,
                                                    static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
    const int32_t slot = FirstActiveSlot(1);
    if (slot < 0)
        return;
    SkillRecord* skill = unit->GetSkill(slot);
    const bool centred = MV::Centred(skill);
    PlaceAreaCells(skill->areaCode, Vector3f(0.0f, MV::kModelHeight, centred ? 0.0f : MV::kBackStep));
    if (ScreenParts::IsLive(previewEffect))
    {
        // A presenter takes its detached effect objects with it; any other effect just goes.
        previewEffect->get_gameObject()->SendMessage(cv::Str(EffectNames::kDisposeMessage), nullptr,
                                                    static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
        // Destroy takes effect at the end of the frame, so the pointer is replaced right below
        // rather than left on a dying object.
        VexraEngine::Object::Destroy(previewEffect->get_gameObject());
    }
    previewEffect = CreateSkillEffect(skill);
    SkillFxSettings* settings = ScreenParts::PartOf<SkillFxSettings>(previewEffect);
    if (ScreenParts::IsLive(modelAnimator))
    {
        // Without settings or a clip of that name, the slot keeps the clip from before and the
        // state plays that one.
        if (ScreenParts::IsLive(modelOverride) && settings != nullptr)
            if (VexraEngine::AnimationClip* clip = FindClip(settings->clipName))
                modelOverride->set_Item(MV::Text(kSkillClipSlot), clip);
        modelAnimator->Play(HashedNames::Get(HashedNames::kHitAgain));
    }
    EffectManager* effects = EffectManager::GetInstance();
    // Units in state 2 preview silently; the rest of the preview is the same for them.
    if (settings != nullptr && ScreenParts::IsLive(settings->sound) && unit->GetState() != 2)
        effects->PlaySound(settings->sound);
    if (settings != nullptr && ScreenParts::IsLive(model))
        effects->PlayIndexedEffect(ScreenParts::ChildAt(model, 0), settings->effectIndex);
    const Vector3f target(MV::kCameraX, MV::kZoomHeight, centred ? MV::kCameraZ : MV::kCameraZ + MV::kBackStep);
    StopCameraRoutine();
    StartCameraRoutine(ZoomRoutine(this, target, kPreviewFov, kZoomedFov, MV::kZoomInRate));
}

cv::Coroutine UnitModelView::DelayedPreviewRoutine(UnitModelView* view)
{
    // WaitForSeconds counts scaled time, so a stopped time scale holds the preview back too.
    co_yield cv::New<VexraEngine::WaitForSeconds>(MV::kPreviewDelay);
    view->PlayPreview();
}

// Called by the model body's event in the middle of the skill animation; it places the effect and
// plays it on the skill's area. Without an effect or an active skill it does nothing.
void UnitModelView::SetActiveState()
{
    const int32_t slot = FirstActiveSlot(1);
    if (!ScreenParts::IsLive(previewEffect) || slot < 0)
        return;
    SkillRecord* skill = unit->GetSkill(slot);
    cv::List<GridCell>* cells = BattleCalc::get_Instance()->GetAreaCells(skill->areaCode, GridCell{0, 0}, true);
    float back = 0.0f;
    if (!MV::Centred(skill))
    {
        back = MV::kBackStep;
        for (int32_t i = 0; i < cells->get_Count(); ++i)
        {
            GridCell moved = (*cells)[i];
            // Moves the cells to where PlaceAreaCells drew them: cell (1, 2) becomes (1, -1),
            // which matches world z 2 + kBackStep = -1.
            moved.y -= 3;
            cells->set_Item(i, moved);
        }
    }
    previewEffect->set_position(Vector3f(0.0f, MV::kModelHeight, back));
    previewEffect->set_forward(Vector3f(0.0f, 0.0f, -1.0f));
    // Must come before the messages, because SendMessage does not reach an inactive object.
    previewEffect->get_gameObject()->SetActive(true);
    // An empty area still gives the effect one target, the cell at the origin.
    if (cells->get_Count() == 0)
        cells->Add(GridCell{0, 0});
    EffectManager* effects = EffectManager::GetInstance();
    // Target and mode are set before the messages go out, so that whatever these start already
    // finds the preview set up.
    effects->SetPreviewTarget(this);
    effects->SetPreviewMode(true);
    const int32_t dontRequireReceiver = static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver);
    previewEffect->get_gameObject()->SendMessage(MV::Text(kPlayMessage), cells, dontRequireReceiver);
    // A skill effect presenter on the effect plays the skill's own choreography on the same cells.
    previewEffect->get_gameObject()->SendMessage(cv::Str(EffectNames::kTargetsMessage), cells, dontRequireReceiver);
}

// --- The class panel's portrait and glow ---------------------------------------------------------

cv::Coroutine UnitModelView::FadeInRoutine(VexraEngine::Material* material, VexraEngine::Texture* texture)
{
    // Leaves the material untouched when the picture did not load, so the former portrait stays.
    if (!ScreenParts::IsLive(texture) || !ScreenParts::IsLive(material))
        co_return;
    // The texture is set in the first step, which runs inside StartCoroutine. A refresh during the
    // fade therefore finds the right texture and does not start over.
    material->set_mainTexture(texture);
    material->SetFloat(HashedNames::Get(HashedNames::kOutlineWidth), 0.0f);
    material->SetFloat(HashedNames::Get(HashedNames::kFlashColor), 0.0f);
    float d = 0.0f;
    while (true)
    {
        // At 0.02 seconds a frame, d grows by 0.04 and the fade takes about 25 frames. Capping at
        // 1 makes the last frame show full colour before the loop ends.
        d = std::min(1.0f, d + VexraEngine::Time::get_deltaTime() * MV::kFadeRate);
        // Colour and alpha rise together, so the picture comes up from black and transparent at
        // once.
        if (ScreenParts::IsLive(material))
            material->SetColor(HashedNames::Get(HashedNames::kColor), ColorRGBAf(d, d, d, d));
        co_yield nullptr;
        if (d >= 1.0f)
            break;
    }
}

void UnitModelView::RefreshPortrait()
{
    if (unit == nullptr)
        return;
    auto* texture = VexraEngine::Resources::Load<VexraEngine::Texture>(unit->GetDisplayName());
    auto* renderer = ScreenParts::PartOf<VexraEngine::Renderer>(MV::Named(classPanel, MV::kPortraitQuad));
    if (renderer == nullptr)
        return;
    VexraEngine::Material* material = renderer->get_material();
    if (!ScreenParts::IsLive(material))
        return;
    if (material->get_mainTexture() != texture)
    {
        // Two fades on one material would fight over its colour, so the earlier one is stopped
        // first.
        if (portraitRoutine != nullptr)
            StopCoroutine(portraitRoutine);
        portraitRoutine = StartCoroutine(FadeInRoutine(material, texture));
    }
    // Set on every refresh, not just with a new picture, because the unit's state can change while
    // its portrait stays the same.
    material->SetFloat(HashedNames::Get(HashedNames::kOutlineColor), unit->GetState() >= 0 ? 0.0f : 1.0f);
}

void UnitModelView::RefreshGlow()
{
    // Each call restarts the glow from nothing. It plays for a state above 0 in roster kind 0;
    // otherwise, or without a unit, the particles are stopped and cleared.
    MV::RestartParticles(glowEffect, unit != nullptr && unit->GetState() > 0 && rosterKind == 0);
}
// --- The skill trigger relay ---------------------------------------------------------------------

void UnitModelView::OnSkillEvent(SkillRecord* skill, System::Object* argument)
{
    // Lets through only skills whose trigger kind is the unit model's self effect kind; others,
    // and a null skill, are dropped.
    if (skill != nullptr && skill->triggerKind == CharacterUnitModel::SelfEffectKind())
        ApplySkillTrigger(skill, argument);
}

void UnitModelView::ApplySkillTrigger(SkillRecord* skill, System::Object* argument)
{
    // A unit that already reports its effects as applied is left alone, so the trigger is not
    // applied on top of them.
    if (unit != nullptr && !unit->get_EffectsApplied())
        SkillRegistry::get_Instance()->ApplyTrigger(skill, unit, argument);
}

}  // namespace Game
