#pragma once
// `TextureSheetAnimator`: plays a `tilesX` x `tilesY` sheet on the material of its object's
// material holder (`EffectMaterialSettings`, its first field) by one tile's scale and a stepped
// offset on every texture property listed. A routine steps one tile per wait of 1 / (frame rate x
// the rate curve at the cycle's progress), after `startDelay`, looping or stopping after one
// cycle; with `frameBlending` every frame hands the shader the next tile (`kNextTileProperty`:
// scale and offset) and the blend factor (`kBlendProperty`). The first step shows the second row's
// first tile (frame `tilesX`); frames 0 .. `tilesX` - 1 come last in each cycle (offset y 1).
// Without a material holder nothing is written but the indexes still step; a rate of 0 holds the
// tile until disabled. Disabling stops the routine and the delayed start; enabling again starts a
// new cycle. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Scene/Support/MeshEmitterEffect.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class TextureSheetAnimator final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char kDefaultTextureProperty[] = "_MainTex";
    static constexpr const char kStartMethod[] = "StartPlayRoutine";
    static constexpr const char kNextTileProperty[] = "_NextTile";
    static constexpr const char kBlendProperty[] = "_TileBlend";

    int32_t tilesX = 4;
    int32_t tilesY = 4;
    float framesPerSecond = 30.0f;
    bool frameBlending = false;
    int32_t startFrame = 0;
    bool loop = true;
    float startDelay = 0.0f;
    cv::Array<cv::Str>* textureProperties = nullptr;
    VexraEngine::AnimationCurve* rateCurve = nullptr;

    bool started = false;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;
    int32_t framesThisCycle = 0;
    float cycleDuration = 0.0f;
    bool playing = false;
    bool playbackBegun = false;
    EffectMaterialSettings* materialHolder = nullptr;
    float frameTime = 0.0f;
    float cycleStartTime = 0.0f;
    bool cycleFinished = false;

    void Start();
    void OnEnable();
    void OnDisable();
    void Update();
    void StartPlayRoutine() { StartCoroutine(CreatePlayRoutine()); }
    void ResetSheet();
    void BeginPlayback();
    void StepFrame();
    cv::Coroutine CreatePlayRoutine();
    // The tile of frame i: its scale (x, y) and offset (z, w).
    Vector4f TileOf(int32_t frame) const;

    CV_CLASS(TextureSheetAnimator, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(tilesX, tilesY, framesPerSecond, frameBlending, startFrame, loop, startDelay,
                           textureProperties, rateCurve),
             CV_NONSERIALIZED(started, frameIndex, frameCount, framesThisCycle, cycleDuration, playing, playbackBegun,
                              materialHolder, frameTime, cycleStartTime, cycleFinished),
             CV_METHODS(Start, OnEnable, OnDisable, Update, StartPlayRoutine, ResetSheet, BeginPlayback, StepFrame));

private:
    // The holder's material when the holder is alive, else null.
    VexraEngine::Material* HeldMaterial() const;
    float RateNow() const;
};
}  // namespace Game
