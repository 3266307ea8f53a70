// The UI manager's focus spotlight (UIManager.h): the mask, its shade's hole closing onto a target.
#include <cmath>

#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/UI/Guide/FocusSpotlight.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/NGUIMath.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIRoot.h"
#include "Kits/NGUI/UIWidget.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace
{
constexpr float kFocusArrived = 1e-10f;  // squared distance at which the hole is on the target

// The null test comes first because the second test is a call on the object itself.
bool IsLiveFocusPart(const VexraEngine::Object* object) { return object != nullptr && !object->CvEqualsNull(); }

// How far a span (centre, half size) moves to lie inside -half..half: to the middle when it is
// wider than the window.
float ShiftInside(float centre, float extent, float half)
{
    // A span exactly as wide as the window is centred too, so the two edge tests below only see
    // spans that fit.
    if (extent >= half)
        return -centre;
    if (centre - extent < -half)
        return -half - (centre - extent);
    // Example: with half 400, a span centred at 380 with extent 50 reaches 430 and is moved by
    // -30.
    if (centre + extent > half)
        return half - (centre + extent);
    return 0.0f;
}

// Runs in three stages: measure the target and place pointer and frame while hidden, wait out the
// delay, then close the hole frame by frame. Every early exit lies before the mask is touched.
cv::Coroutine FocusSteps(UIManager* ui, VexraEngine::Component* target, VexraEngine::Transform* pointer, float delay,
                         float offsetX, float offsetY)
{
    const float scale =
        PopupManager::GetInstance()->GetDrawnScale(IsLiveFocusPart(target) ? target->get_transform() : nullptr);
    co_yield nullptr;
    VexraEngine::Transform* mask = ui->GetFocusMask();
    // The target is tested again because it may have gone during the frame waited above.
    if (mask == nullptr || !IsLiveFocusPart(target))
        co_return;
    ui->RefreshWindowSize();
    const float width = static_cast<float>(ui->windowWidth), height = static_cast<float>(ui->windowHeight);
    VexraEngine::Transform* targetTransform = target->get_transform();
    const Vector3f world = targetTransform->get_position();
    // Without an interface camera the hole closes on the middle of the window.
    Vector3f viewport(0.5f, 0.5f, 0.0f);
    if (VexraEngine::Camera* camera = ui->GetUICamera())
        viewport = camera->WorldToViewportPoint(world);
    const float sx = viewport.x * width, sy = viewport.y * height;
    auto* box = target->GetComponent<VexraEngine::BoxCollider>();
    if (!IsLiveFocusPart(box))
        co_return;
    const Vector3f size = box->get_size();
    // Sizes are cut to whole units and then halved as integers: a collider 101 wide at scale 1
    // gives a half width of 50.
    const int32_t boxWidth = static_cast<int32_t>(size.x * scale), boxHeight = static_cast<int32_t>(size.y * scale);
    const float halfWidth = static_cast<float>(boxWidth / 2), halfHeight = static_cast<float>(boxHeight / 2);
    // The hole is held as four margins, not as a rectangle: x and y from the window's origin
    // edges, z and w from the opposite ones. In a 1000 by 600 window, a 200 by 100 box in the
    // middle gives (400, 250, 400, 250).
    const Vector4f hole(sx - halfWidth, sy - halfHeight, width - sx - halfWidth, height - sy - halfHeight);
    if (IsLiveFocusPart(pointer))
    {
        // The pointer starts on the target and is then moved in its parent's space. The offsets
        // are in half sizes of the box: x 1 goes one half width to the left, y 1 one half height
        // up.
        pointer->set_position(world);
        const Vector3f local = pointer->get_localPosition();
        pointer->set_localPosition(
            Vector3f(local.x - offsetX * halfWidth, local.y + offsetY * halfHeight, local.z));
    }
    // Hides a mask left on by an earlier focus, so that nothing covers the screen during the
    // delay.
    mask->get_gameObject()->SetActive(false);
    auto* shade = mask->get_childCount() > 0 ? mask->GetChild(0)->GetComponent<FocusShade>() : nullptr;
    auto* frame = mask->get_childCount() > 1 ? mask->GetChild(1)->GetComponent<NGUI::UIWidget>() : nullptr;
    if (IsLiveFocusPart(frame))
    {
        frame->SetDimensions(boxWidth, boxHeight);
        frame->get_gameObject()->SetActive(false);
        frame->get_transform()->set_position(world);
    }
    if (delay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    mask->get_gameObject()->SetActive(true);
    if (IsLiveFocusPart(pointer))
        pointer->get_gameObject()->SetActive(true);
    // Zero margins leave the hole as large as the window; growing them closes it.
    Vector4f border(0.0f, 0.0f, 0.0f, 0.0f);
    // MoveTowards does not pass its goal, so the last step lands on the hole and ends the loop.
    // The speed applies to the length of the four margins together, so a small target far from the
    // edges takes longer. While delta time is zero the loop just waits.
    while (VexraEngine::Vector4::SqrMagnitude(VexraEngine::Vector4::op_Subtraction(border, hole)) >= kFocusArrived)
    {
        border = VexraEngine::Vector4::MoveTowards(border, hole,
                                                   VexraEngine::Time::get_deltaTime() * UIManager::kFocusCloseSpeed);
        if (IsLiveFocusPart(shade))
            shade->set_border(border);
        co_yield nullptr;
    }
    // The frame has the target's final size, so it appears only once the hole has arrived.
    if (IsLiveFocusPart(frame))
        frame->get_gameObject()->SetActive(true);
}
}  // namespace

// Takes the size from the best source there is: the root panel's window, else the screen size
// times the kit root's pixel adjustment, else raw screen pixels. With an adjustment of 0.5, a 1600
// by 900 screen counts as 800 by 450.
void UIManager::RefreshWindowSize()
{
    Vector2f size(static_cast<float>(VexraEngine::Screen::get_width()), static_cast<float>(VexraEngine::Screen::get_height()));
    if (VexraEngine::Transform* root = GetInterfaceRoot())
    {
        if (auto* panel = root->GetComponent<NGUI::UIPanel>(); IsLiveFocusPart(panel))
            size = panel->GetWindowSize();
        else if (auto* kitRoot = root->GetComponent<NGUI::UIRoot>(); IsLiveFocusPart(kitRoot))
        {
            const float adjustment = kitRoot->GetPixelSizeAdjustment(VexraEngine::Screen::get_width(),
                                                                     VexraEngine::Screen::get_height());
            size = Vector2f(size.x * adjustment, size.y * adjustment);
        }
    }
    windowWidth = static_cast<int32_t>(size.x);
    windowHeight = static_cast<int32_t>(size.y);
}

VexraEngine::Camera* UIManager::GetUICamera()
{
    VexraEngine::Transform* root = GetInterfaceRoot();
    if (root == nullptr || root->get_childCount() == 0)
        return nullptr;
    // The camera is looked for on the root's first child only; any other arrangement yields null.
    auto* camera = root->GetChild(0)->GetComponent<VexraEngine::Camera>();
    return IsLiveFocusPart(camera) ? camera : nullptr;
}

VexraEngine::Transform* UIManager::GetFocusMask()
{
    // A failed load stores nothing, so the next call tries again.
    if (focusMask == nullptr)
    {
        VexraEngine::Transform* made = CreateUnderRoot(CV_LIT(kFocusMaskPrefab));
        if (made == nullptr)
            return nullptr;
        focusMask = made;
        // Made hidden: only a focus routine that reaches its target shows it.
        made->get_gameObject()->SetActive(false);
        // Has to come before the shade is sized, which reads the two fields this fills.
        RefreshWindowSize();
        if (made->get_childCount() > 0)
            if (auto* shade = made->GetChild(0)->GetComponent<NGUI::UIWidget>(); IsLiveFocusPart(shade))
                shade->SetDimensions(windowWidth, windowHeight);
    }
    return focusMask.Get();
}

void UIManager::ShowFocus(VexraEngine::Component* target, VexraEngine::Transform* pointer, float delay, float offsetX,
                          float offsetY)
{
    GameSceneManager* host = GameSceneManager::GetInstance();
    // Two routines at once would both drive the same shade. A finished one is left alone.
    if (focusRoutine != nullptr && focusSteps != nullptr && !focusSteps->IsFinished())
        host->StopCoroutine(focusRoutine);
    // Both are kept: the steps tell whether the routine has ended, the handle is what stops it.
    focusSteps = FocusRoutine(this, target, pointer, delay, offsetX, offsetY);
    focusRoutine = host->StartCoroutine(focusSteps);
}

void UIManager::HideFocus()
{
    // GetFocusMask makes the mask when there is none, so hiding can load the prefab.
    if (VexraEngine::Transform* mask = GetFocusMask())
        mask->get_gameObject()->SetActive(false);
}

PlayRoutine* UIManager::FocusRoutine(UIManager* ui, VexraEngine::Component* target, VexraEngine::Transform* pointer,
                                     float delay, float offsetX, float offsetY)
{
    return PlayRoutine::Make(FocusSteps(ui, target, pointer, delay, offsetX, offsetY));
}
void UIManager::PointAt(VexraEngine::Transform* target, VexraEngine::Transform* box, int32_t x, int32_t y)
{
    if (!IsLiveFocusPart(target) || !IsLiveFocusPart(box))
        return;
    box->set_position(target->get_position());
    const Vector3f local = box->get_localPosition();
    // Positive x moves the box left and positive y moves it up, the same signs as the focus
    // pointer's offsets.
    box->set_localPosition(Vector3f(local.x - static_cast<float>(x) * kPointOffset,
                                    local.y + static_cast<float>(y) * kPointOffset, local.z));
    box->get_gameObject()->SetActive(true);
    // A target near the screen's edge would leave part of the box outside the window: the box
    // moves back inside it (the window is centred on the interface root).
    VexraEngine::Transform* root = GetInterfaceRoot();
    if (root != nullptr)
        RefreshWindowSize();
    // Without a window (no screen yet) the box stays where it was placed.
    if (root != nullptr && windowWidth > 0 && windowHeight > 0)
    {
        // Bounds relative to the root are in the root's units, so they compare directly with half
        // the window size.
        const AABB bounds = NGUI::NGUIMath::CalculateRelativeWidgetBounds(root, box);
        const Vector3f shift(ShiftInside(bounds.m_Center.x, bounds.m_Extent.x, static_cast<float>(windowWidth) / 2.0f),
                             ShiftInside(bounds.m_Center.y, bounds.m_Extent.y, static_cast<float>(windowHeight) / 2.0f),
                             0.0f);
        if (shift.x != 0.0f || shift.y != 0.0f)
        {
            // The shift becomes a world offset as the difference of two transformed points, which
            // cancels the root's position and keeps its scale. At a root scale of 0.002, a shift
            // of -30 moves the box by -0.06.
            const Vector3f origin = root->TransformPoint(Vector3f(0.0f, 0.0f, 0.0f));
            const Vector3f moved = root->TransformPoint(shift);
            box->set_position(box->get_position() + (moved - origin));
        }
    }
    // Remembered for HidePointer; a call that returned early keeps the previous box.
    pointerBox = box;
}

void UIManager::HidePointer()
{
    if (pointerBox != nullptr)
        pointerBox->get_gameObject()->SetActive(false);
}

}  // namespace Game
