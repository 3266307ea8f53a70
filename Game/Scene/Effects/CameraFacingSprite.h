#pragma once
// `SceneCameraBehaviour01`: a flat effect object (sprite, quad) kept turned toward a camera, with
// its renderer's sorting applied and its materials' textures scrolled through one
// `TextureScroller` record per shared material. Main thread only.
//
// Facing (`faceCamera`, in LateUpdate and `SetTime`), with p the object's position and q the
// camera's rotation: mode 0 looks at p + q·forward with up q·up (upright, parallel to the view);
// mode 1 looks at p + q·down with up q·up and then lies flat (Euler x forced to 90, its turn about
// the vertical kept); mode 2 turns about the vertical only (the camera's forward without its y,
// world up); other modes leave the rotation alone. A destroyed camera is replaced by the main one.
//
// Scrolling: Update sums the frame time into `elapsed` and hands it to every record; `SetTime`
// hands its own time instead (until the next Update).
//
//     sprite->SetTime(2.0f);   // faces the camera, offsets at speed x 2
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Scene/Support/TextureScroller.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/CameraClasses.h"
#include "ScriptingAPI/RendererClasses.h"

namespace Game
{
class SceneCameraBehaviour01 final : public VexraEngine::MonoBehaviour
{
public:
    int32_t billboardMode = 0;
    VexraEngine::Camera* targetCamera = nullptr;
    bool faceCamera = false;
    bool applySorting = true;
    VexraEngine::Renderer* targetRenderer = nullptr;
    cv::List<TextureScroller*>* scrollers = cv::New<cv::List<TextureScroller*>>();
    float elapsed = 0.0f;
    int32_t sortingLayerId = 0;
    int32_t sortingOrder = 0;

    // The main camera and the object's own renderer.
    void Awake();
    void Start() { SetupScrollers(); }
    void Update();
    void LateUpdate() { FaceCamera(); }
    // One record per shared material of the renderer (kept in order, made or dropped at the end),
    // then the sorting. Without a renderer nothing changes.
    void SetupScrollers();
    void ApplySorting();
    void FaceCamera();
    void SetTime(float t);

    CV_CLASS(SceneCameraBehaviour01, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(billboardMode, targetCamera, faceCamera, applySorting, targetRenderer, scrollers, elapsed,
                           sortingLayerId, sortingOrder),
             CV_METHODS(Awake, Start, Update, LateUpdate, SetupScrollers, ApplySorting, FaceCamera, SetTime));

private:
    void ApplyScrollers(float t);
};
}  // namespace Game
