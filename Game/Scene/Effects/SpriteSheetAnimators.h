#pragma once
// The behaviours that animate their renderer's material by its main texture offset, each frame:
//
// - `SpriteSheetColliderAnimator`: steps through a `Columns` x `Rows` sheet (rows from the top) at
//   `FramesPerSecond`, its collider (a trigger, off at Start) on from `ColliderStartFrame`; at the
//   sheet's end it hides its object and switches the collider off (or loops with `Loop`).
// - `SpriteSheetAnimator`: the same sheet, optionally on unscaled time, paused and resumed by the
//   game flow (`Pause`, `Resume`); at the end it hides its object with `DeactivateAtEnd`.
// - `MainTextureScroller`: scrolls the main texture along x, y (`Vertical`) or both at `Speed`,
//   wrapping into (-1, 1) unless `Limit` (above 0.1) ends it; `Lifetime` ends it too. At an end it
//   hides its object with `DeactivateAtEnd`, else the texture stands.
//
// A step showing the frame already shown leaves the material alone; nothing steps while the
// renderer is off. A sheet of no columns or rows counts as one. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/PhysicsClasses.h"
#include "ScriptingAPI/RendererClasses.h"

namespace Game
{
// What a sprite-sheet step came to.
enum class SheetStep : int32_t
{
    Unchanged = 0,  // no renderer, renderer off, or the frame already shown
    Frame = 1,      // a new frame: the caller shows it
    Ended = 2,      // past the sheet's last frame (elapsed and last frame reset)
};

// The sheet both animators step through: its layout, its cursor and the material it writes.
class SpriteSheetBase : public VexraEngine::MonoBehaviour
{
public:
    int32_t Columns = 4;
    int32_t Rows = 4;
    int32_t FramesPerSecond = 20;
    bool Loop = false;
    int32_t currentFrame = 0;
    int32_t lastFrame = -1;
    float elapsed = 0.0f;
    int32_t frameCount = 0;
    Vector2f frameSize = Vector2f(0.0f, 0.0f);
    Vector2f offset = Vector2f(0.0f, 0.0f);
    float column = 0.0f;
    int32_t row = 0;
    VexraEngine::Renderer* targetRenderer = nullptr;
    VexraEngine::Material* material = nullptr;

    // Frame count and frame size from the layout (no columns or rows count as one).
    void LayOut();
    // The frame of the elapsed time, its column and row; an ended sheet resets its time.
    SheetStep StepFrame();
    // The frame just stepped to: its cell as the main texture's offset and scale.
    void ShowFrame();

    CV_CLASS(SpriteSheetBase, VexraEngine::MonoBehaviour, CV_SERIALIZED(Columns, Rows, FramesPerSecond, Loop),
             CV_NONSERIALIZED(currentFrame, lastFrame, elapsed, frameCount, frameSize, offset, column, row,
                              targetRenderer, material));
};

class SpriteSheetColliderAnimator final : public SpriteSheetBase
{
public:
    int32_t ColliderStartFrame = 1;
    bool UseSharedMaterial = false;
    VexraEngine::Collider* targetCollider = nullptr;

    void Start();
    void OnEnable();
    void Update();

    CV_CLASS(SpriteSheetColliderAnimator, SpriteSheetBase, CV_SERIALIZED(ColliderStartFrame, UseSharedMaterial),
             CV_NONSERIALIZED(targetCollider), CV_METHODS(Start, OnEnable, Update));
};

class SpriteSheetAnimator final : public SpriteSheetBase
{
public:
    bool DeactivateAtEnd = true;
    bool UseInstanceMaterial = false;
    bool UseUnscaledTime = false;
    bool paused = false;

    void Awake() { targetRenderer = GetComponent<VexraEngine::Renderer>(); }
    void OnEnable();
    void Pause() { paused = true; }
    void Resume() { paused = false; }
    void Update();

    CV_CLASS(SpriteSheetAnimator, SpriteSheetBase, CV_SERIALIZED(DeactivateAtEnd, UseInstanceMaterial, UseUnscaledTime),
             CV_NONSERIALIZED(paused), CV_METHODS(Awake, OnEnable, Pause, Resume, Update));
};

class MainTextureScroller final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Material* material = nullptr;
    bool BothAxes = false;
    bool Vertical = false;
    bool ResetOnRestart = false;
    bool UseUnscaledTime = false;
    bool UseInstanceMaterial = true;
    float Limit = 0.0f;
    float Speed = 1.0f;
    float Lifetime = 0.0f;
    bool DeactivateAtEnd = true;
    float offset = 0.0f;
    float elapsed = 0.0f;

    void Start();
    void OnEnable();
    void Update();

    CV_CLASS(MainTextureScroller, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(material, BothAxes, Vertical, ResetOnRestart, UseUnscaledTime, UseInstanceMaterial, Limit,
                           Speed, Lifetime, DeactivateAtEnd),
             CV_NONSERIALIZED(offset, elapsed), CV_METHODS(Start, OnEnable, Update));
};
}  // namespace Game
