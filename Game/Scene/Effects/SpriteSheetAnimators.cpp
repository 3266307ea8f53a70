/*
 * Animates main texture offsets, either stepping through the cells of a sheet or scrolling
 * steadily. For sheets, OnEnable lays out the grid and picks the material, then each Update adds
 * time, asks StepFrame what changed and calls ShowFrame for a new frame. StepFrame leaves
 * lastFrame alone on a new frame; ShowFrame records it, so skipping that call would report the
 * same frame again. The scroller shares only the material helper.
 */
#include "Game/Scene/Effects/SpriteSheetAnimators.h"

#include <algorithm>
#include <cmath>

#include "Game/Common/UnscaledClock.h"

namespace Game
{
namespace
{
VexraEngine::Material* SheetMaterial(VexraEngine::Renderer* renderer, bool instance)
{
    if (!VexraEngine::Object::op_Implicit(renderer))
        return nullptr;
    return instance ? renderer->get_material() : renderer->get_sharedMaterial();
}
}  // namespace

void SpriteSheetBase::LayOut()
{
    // Counts below 1 are taken as 1, which keeps the divisions valid. A sheet of 4 columns and 2
    // rows has 8 frames of size (0.25, 0.5).
    const int32_t columns = std::max(Columns, 1);
    const int32_t rows = std::max(Rows, 1);
    frameCount = columns * rows;
    frameSize = Vector2f(1.0f / static_cast<float>(columns), 1.0f / static_cast<float>(rows));
}

SheetStep SpriteSheetBase::StepFrame()
{
    if (!VexraEngine::Object::op_Implicit(targetRenderer) || !targetRenderer->get_enabled())
        return SheetStep::Unchanged;
    const int32_t columns = std::max(Columns, 1);
    // Fractions are cut off: 0.5 seconds at 12 frames per second is frame 6, which on 4 columns is
    // column 2, row 1.
    int32_t frame = static_cast<int32_t>(elapsed * static_cast<float>(FramesPerSecond));
    if (Loop && frameCount > 0)
        frame %= frameCount;
    currentFrame = frame;
    column = static_cast<float>(frame % columns);
    row = frame / columns;
    if (frame == lastFrame)
        return SheetStep::Unchanged;
    // Reached only without Loop once a sheet is laid out, since the remainder stays below
    // frameCount. Rewinding here lets the next run begin at frame 0.
    if (frame >= frameCount)
    {
        lastFrame = -1;
        elapsed = 0.0f;
        return SheetStep::Ended;
    }
    return SheetStep::Frame;
}

void SpriteSheetBase::ShowFrame()
{
    // Rows count from the top while the offset counts from the bottom. On a 4 by 2 sheet, row 0
    // has y = 0.5 and row 1 has y = 0.
    offset = Vector2f(column * frameSize.x, 1.0f - frameSize.y - static_cast<float>(row) * frameSize.y);
    if (VexraEngine::Object::op_Implicit(material))
    {
        material->set_mainTextureOffset(offset);
        material->set_mainTextureScale(frameSize);
    }
    lastFrame = currentFrame;
}

void SpriteSheetColliderAnimator::Start()
{
    targetRenderer = GetComponent<VexraEngine::Renderer>();
    auto* collider = GetComponent<VexraEngine::Collider>();
    if (VexraEngine::Object::op_Implicit(collider))
    {
        targetCollider = collider;
        targetCollider->set_enabled(false);
        targetCollider->set_isTrigger(true);
    }
}

void SpriteSheetColliderAnimator::OnEnable()
{
    // The elapsed time is kept: a finished run was already rewound by StepFrame, and one
    // interrupted midway goes on from there.
    currentFrame = 0;
    LayOut();
    if (targetRenderer == nullptr)
        targetRenderer = GetComponent<VexraEngine::Renderer>();
    material = SheetMaterial(targetRenderer, !UseSharedMaterial);
}

void SpriteSheetColliderAnimator::Update()
{
    if (VexraEngine::Object::op_Implicit(targetRenderer) && targetRenderer->get_enabled())
        elapsed += VexraEngine::Time::get_deltaTime();
    const SheetStep step = StepFrame();
    if (step == SheetStep::Ended)
    {
        get_gameObject()->SetActive(false);
        if (VexraEngine::Object::op_Implicit(targetCollider))
            targetCollider->set_enabled(false);
        return;
    }
    if (step != SheetStep::Frame)
        return;
    // Compared with >= because a slow update can jump past the start frame.
    if (currentFrame >= ColliderStartFrame && VexraEngine::Object::op_Implicit(targetCollider))
        targetCollider->set_enabled(true);
    ShowFrame();
}

void SpriteSheetAnimator::OnEnable()
{
    elapsed = 0.0f;
    LayOut();
    if (targetRenderer == nullptr)
        Awake();
    material = SheetMaterial(targetRenderer, UseInstanceMaterial);
}

void SpriteSheetAnimator::Update()
{
    if (!VexraEngine::Object::op_Implicit(targetRenderer) || !targetRenderer->get_enabled())
        return;
    if (!paused)
    {
        const float scale = VexraEngine::Time::get_timeScale();
        // Dividing by the scale undoes it: a delta of 0.008 at scale 0.5 counts as 0.016. At scale
        // 0 nothing is added, so the sheet stands still.
        if (!UseUnscaledTime)
            elapsed += VexraEngine::Time::get_deltaTime();
        else if (scale != 0.0f)
            elapsed += VexraEngine::Time::get_deltaTime() / scale;
    }
    const SheetStep step = StepFrame();
    if (step == SheetStep::Ended)
    {
        if (DeactivateAtEnd)
            get_gameObject()->SetActive(false);
        return;
    }
    if (step == SheetStep::Frame)
        ShowFrame();
}

void MainTextureScroller::Start() { material = SheetMaterial(GetComponent<VexraEngine::Renderer>(), UseInstanceMaterial); }

void MainTextureScroller::OnEnable()
{
    elapsed = 0.0f;
    if (ResetOnRestart)
        offset = 0.0f;
}

void MainTextureScroller::Update()
{
    if (Lifetime > 0.0f)
    {
        elapsed += VexraEngine::Time::get_deltaTime();
        // Past the lifetime, the texture stays at its last offset unless the object is to be
        // deactivated. A Lifetime of 0 or less sets no end.
        if (elapsed > Lifetime)
        {
            if (!DeactivateAtEnd)
                return;
            get_gameObject()->SetActive(false);
        }
    }
    offset += Speed * (UseUnscaledTime ? UnscaledClock::get_DeltaTime() : VexraEngine::Time::get_deltaTime());
    if (Limit > 0.1f)
    {
        // The absolute value lets a negative Speed reach the limit too.
        if (std::fabs(offset) >= Limit)
        {
            if (!DeactivateAtEnd)
                return;
            get_gameObject()->SetActive(false);
        }
    }
    else
    {
        // Drops whole turns and keeps the sign: 1.25 becomes 0.25 and -1.25 becomes -0.25. A
        // repeating texture looks the same, and the offset stays small.
        offset = std::fmod(offset, 1.0f);
    }
    const Vector2f at = BothAxes ? Vector2f(offset, offset) : (Vertical ? Vector2f(0.0f, offset) : Vector2f(offset, 0.0f));
    if (VexraEngine::Object::op_Implicit(material))
        material->set_mainTextureOffset(at);
}
}  // namespace Game
