/*
 * Plays a tiled texture by stepping texture offsets on a timer. Start and OnEnable reset the
 * counters and the tile scale, then begin one coroutine, at once or after a delay; it advances a
 * tile, writes the offset and waits as long as the rate curve asks. For blended playback Update
 * runs beside it, reading the index and cycle position the coroutine leaves. OnDisable clears the
 * flag that bars a second start, so enabling can begin again.
 */
#include "Game/Scene/Effects/TextureSheetAnimator.h"

#include <algorithm>

namespace Game
{
VexraEngine::Material* TextureSheetAnimator::HeldMaterial() const
{
    if (!VexraEngine::Object::op_Implicit(materialHolder) || !VexraEngine::Object::op_Implicit(materialHolder->material))
        return nullptr;
    return materialHolder->material;
}

Vector4f TextureSheetAnimator::TileOf(int32_t frame) const
{
    const int32_t row = frame / tilesX;
    const float x = static_cast<float>(frame) / static_cast<float>(tilesX) - static_cast<float>(row);
    const float y = 1.0f - static_cast<float>(row) / static_cast<float>(tilesY);
    return Vector4f(1.0f / static_cast<float>(tilesX), 1.0f / static_cast<float>(tilesY), x, y);
}

// 16 tiles at 30 a second make a cycle of 0.533 s, so 0.267 s in reads the curve at 0.5. Rates
// below 1 stretch the real cycle past that length; the clamp then holds the curve's end value.
float TextureSheetAnimator::RateNow() const
{
    const float progress = (VexraEngine::Time::get_time() - cycleStartTime) / cycleDuration;
    return rateCurve != nullptr ? rateCurve->Evaluate(std::clamp(progress, 0.0f, 1.0f)) : 1.0f;
}

void TextureSheetAnimator::ResetSheet()
{
    cycleFinished = false;
    frameCount = tilesX * tilesY;
    cycleDuration = static_cast<float>(frameCount) / framesPerSecond;
    frameIndex = tilesX - 1;
    framesThisCycle = 0;
    if (frameCount != 0)
        startFrame %= frameCount;
    VexraEngine::Material* material = HeldMaterial();
    if (material == nullptr || textureProperties == nullptr)
        return;
    const Vector4f tile = TileOf(0);
    for (cv::Str property : *textureProperties)
    {
        material->SetTextureScale(property, Vector2f(tile.x, tile.y));
        material->SetTextureOffset(property, Vector2f(0.0f, 0.0f));
    }
}

void TextureSheetAnimator::Start()
{
    if (textureProperties == nullptr)
    {
        textureProperties = cv::Array<cv::Str>::New(1);
        (*textureProperties)[0] = cv::Str(kDefaultTextureProperty);
    }
    if (rateCurve == nullptr)
        rateCurve = VexraEngine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.0f);
    materialHolder = GetComponent<EffectMaterialSettings>();
    ResetSheet();
    started = true;
    playing = true;
    BeginPlayback();
}

void TextureSheetAnimator::OnEnable()
{
    // The first enable comes before Start, which looks up the holder and begins playback itself.
    if (!started)
        return;
    ResetSheet();
    playing = true;
    BeginPlayback();
}

void TextureSheetAnimator::OnDisable()
{
    playing = false;
    playbackBegun = false;
    StopAllCoroutines();
    CancelInvoke();
}

void TextureSheetAnimator::BeginPlayback()
{
    if (playbackBegun)
        return;
    if (startDelay > 0.0001f)
        Invoke(cv::Str(kStartMethod), startDelay);
    else
        StartCoroutine(CreatePlayRoutine());
    playbackBegun = true;
}

void TextureSheetAnimator::StepFrame()
{
    framesThisCycle += 1;
    frameIndex = frameIndex + 1 >= frameCount ? 0 : frameIndex + 1;
    // With 4 x 4 tiles the index runs 4 to 15, then 0 to 3; the sixteenth step closes the cycle.
    if (framesThisCycle == frameCount)
    {
        cycleStartTime = VexraEngine::Time::get_time();
        framesThisCycle = 0;
        cycleFinished = true;
    }
    VexraEngine::Material* material = HeldMaterial();
    if (material != nullptr && textureProperties != nullptr)
    {
        const Vector4f tile = TileOf(frameIndex);
        for (cv::Str property : *textureProperties)
            material->SetTextureOffset(property, Vector2f(tile.z, tile.w));
    }
    if (frameBlending)
        frameTime = 0.0f;
}

cv::Coroutine TextureSheetAnimator::CreatePlayRoutine()
{
    cycleStartTime = VexraEngine::Time::get_time();
    for (;;)
    {
        if (!playing || (!loop && cycleFinished))
            break;
        StepFrame();
        if (!loop && cycleFinished)
            break;
        co_yield cv::New<VexraEngine::WaitForSeconds>(1.0f / (framesPerSecond * RateNow()));
    }
    playbackBegun = false;
}

void TextureSheetAnimator::Update()
{
    if (!frameBlending)
        return;
    frameTime += VexraEngine::Time::get_deltaTime();
    // Right after a cycle's last step the count is 0, so the blend target is the tile already
    // shown.
    const int32_t next = framesThisCycle != 0 ? frameIndex + 1 : frameIndex;
    VexraEngine::Material* material = HeldMaterial();
    if (material == nullptr)
        return;
    const Vector4f tile = TileOf(next);
    material->SetVector(cv::Str(kNextTileProperty), tile);
    // StepFrame zeroes frameTime, so this grows from 0 between steps: at 30 a second and rate 1,
    // 1/60 s gives 0.5.
    material->SetFloat(cv::Str(kBlendProperty), std::clamp(RateNow() * frameTime * framesPerSecond, 0.0f, 1.0f));
}
}  // namespace Game
