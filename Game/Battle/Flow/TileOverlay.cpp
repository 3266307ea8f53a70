/*
 * Fades the battle field's overlay mesh in and out and rebuilds its quads. A fade object changes
 * Level on the overlay it points to and passes it to the material, one step per frame, while
 * SetQuads rewrites the geometry without touching the fade. StartFade stores the host before it
 * starts a routine, because the steps take their frame time from that host.
 */
#include "Game/Battle/Flow/TileOverlay.h"

namespace Game
{
bool TileOverlayFade::StepOnce(bool first)
{
    TileOverlay* overlay = Overlay;
    // Raising restarts from 0 even if the overlay is half visible; lowering goes on from the Level
    // reached so far.
    if (Raising && first)
        overlay->Level = 0;
    const bool going = Raising ? overlay->Level < 1.0f : overlay->Level > 0.0f;
    if (!going)
    {
        // The last step usually overshoots, so the end value is written exactly. With frames of
        // 0.02 s, raising writes 0.06, 0.12 and so on to 0.96 and 1.02, and the next step writes
        // 1.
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

void TileOverlay::SetQuads(cv::List<Vector3f>* centres, cv::List<ColorRGBAf>* colours)
{
    if (!VexraEngine::Object::op_Implicit(Filter))
        return;
    if (!VexraEngine::Object::op_Implicit(QuadMesh))
    {
        QuadMesh = cv::New<VexraEngine::Mesh>();
        QuadMesh->Construct();
        Filter->set_sharedMesh(QuadMesh);
    }
    // A null list counts as empty: the arrays then have length 0 and the mesh is left without
    // quads.
    const int32_t count = centres == nullptr ? 0 : centres->get_Count();
    auto* vertices = cv::Array<Vector3f>::New(count * 4);
    auto* tints = cv::Array<ColorRGBAf>::New(count * 4);
    auto* triangles = cv::Array<int32_t>::New(count * 6);
    const float half = kQuadSize * 0.5f;
    // Corners (-x -z), (+x -z), (-x +z), (+x +z); two triangles wound clockwise seen from above.
    static constexpr float kCornerX[] = {-1, 1, -1, 1}, kCornerZ[] = {-1, -1, 1, 1};
    static constexpr int32_t kQuadTriangles[] = {0, 2, 1, 1, 2, 3};
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector3f centre = (*centres)[i];
        const ColorRGBAf tint = colours != nullptr && i < colours->get_Count() ? (*colours)[i] : ColorRGBAf(1, 1, 1, 1);
        for (int32_t corner = 0; corner < 4; ++corner)
        {
            (*vertices)[i * 4 + corner] = Vector3f(centre.x + kCornerX[corner] * half, centre.y, centre.z + kCornerZ[corner] * half);
            (*tints)[i * 4 + corner] = tint;
        }
        // Quad i owns the vertices from i * 4 on, so quad 2 gets the triangles 8, 10, 9 and 9, 10,
        // 11.
        for (int32_t k = 0; k < 6; ++k)
            (*triangles)[i * 6 + k] = i * 4 + kQuadTriangles[k];
    }
    // The old triangles go first; otherwise they could index past the end of a shorter vertex
    // array.
    QuadMesh->Clear();
    QuadMesh->set_vertices(vertices);
    QuadMesh->set_colors(tints);
    QuadMesh->set_triangles(triangles);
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
