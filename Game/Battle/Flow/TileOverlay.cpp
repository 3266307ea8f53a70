#include "Game/Battle/Flow/TileOverlay.h"

namespace Game
{
bool TileOverlayFade::StepOnce(bool first)
{
    TileOverlay* overlay = Overlay;
    if (Raising && first)
        overlay->Level = 0;
    const bool going = Raising ? overlay->Level < 1.0f : overlay->Level > 0.0f;
    if (!going)
    {
        overlay->WriteLevel(Raising ? 1.0f : 0.0f);
        return false;
    }
    const float delta = TileOverlay::kFadeRate * overlay->FrameTime();
    overlay->Level = Raising ? overlay->Level + delta : overlay->Level - delta;
    overlay->WriteLevel(overlay->Level);
    return true;
}

int32_t TileOverlay::LevelPropertyId()
{
    static const int32_t id = VexraEngine::Shader::PropertyToID(CV_LIT(kLevelProperty));
    return id;
}

void TileOverlay::WriteLevel(float value)
{
    if (VexraEngine::Object::op_Implicit(OverlayMaterial))
        OverlayMaterial->SetFloat(LevelPropertyId(), value);
}

TileOverlayFade* TileOverlay::RaiseLevelRoutine()
{
    auto* fade = cv::New<TileOverlayFade>();
    fade->Overlay = this;
    fade->Raising = true;
    return fade;
}

TileOverlayFade* TileOverlay::LowerLevelRoutine()
{
    auto* fade = cv::New<TileOverlayFade>();
    fade->Overlay = this;
    return fade;
}

void TileOverlay::StartFade(IActionStage* host, TileOverlayFade* fade)
{
    Host = host;
    if (Fade != nullptr && host != nullptr)
        host->StopRoutine(Fade);
    Fade = fade;
    if (host != nullptr)
        host->StartRoutine(fade);
}
}  // namespace Game
