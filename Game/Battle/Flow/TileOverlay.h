#pragma once
// The tile overlay of the battle field: a mesh of quads over grid cells that shows where a unit
// may move or strike, drawn with one material, shown and hidden smoothly by driving its fade level
// (the float property kLevelProperty) from Level. Show raises the level from 0 to 1, Hide lowers
// it to 0, each by 3 x the frame time per frame (about a third of a second at any frame rate); a
// running fade is stopped before the next one starts.
//
//     overlay->Filter = filter;      // the mesh filter whose renderer draws OverlayMaterial
//     overlay->OverlayMaterial = renderer->get_material();
//     overlay->SetQuads(centres, colours);   // one quad per centre, in its colour
//     overlay->Show(play);           // a raising routine on the play controller
//     overlay->Hide(play);
//
// SetQuads lays a flat square of side kQuadSize (a little under a cell, so neighbours stay apart)
// on each centre, facing up, its four vertices in the centre's colour; the mesh is made on first
// use and rewritten in place after. Fewer colours than centres: the missing ones are white. No
// filter: nothing is drawn (Level still moves).
//
// The routines: lowering writes Level - 3 dt while Level > 0, then an exact 0 (Level keeps its
// last value, which may be a little below 0); raising starts Level at 0 and writes Level + 3 dt
// while Level < 1, then an exact 1. Each step yields one frame (null). Reset is not supported;
// a disposed routine ends at its next step. Without a material only Level moves. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Flow/ActionStage.h"
#include "Game/Battle/Flow/FrameRoutine.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"
#include "ScriptingAPI/RendererClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class TileOverlay;

// One fade of the overlay (FrameRoutine.h): raising (true) or lowering.
class TileOverlayFade final : public FrameRoutine
{
public:
    TileOverlay* Overlay = nullptr;
    bool Raising = false;

    bool StepOnce(bool first) override;

    CV_CLASS(TileOverlayFade, FrameRoutine, CV_NONSERIALIZED(Overlay, Raising));
};

class TileOverlay final : public System::Object
{
public:
    static constexpr char16_t kLevelProperty[] = u"_FadeLevel";
    // Level per second.
    static constexpr float kFadeRate = 3.0f;

    // The side of a cell's quad (cells are one unit apart).
    static constexpr float kQuadSize = 0.9f;

    float Level = 0;
    VexraEngine::Material* OverlayMaterial = nullptr;
    VexraEngine::MeshFilter* Filter = nullptr;
    VexraEngine::Mesh* QuadMesh = nullptr;
    // The stage that hosts the fades and gives the frame time.
    IActionStage* Host = nullptr;
    TileOverlayFade* Fade = nullptr;

    // The property id, computed once.
    static int32_t LevelPropertyId();
    TileOverlayFade* RaiseLevelRoutine();
    TileOverlayFade* LowerLevelRoutine();
    void Show(IActionStage* host) { StartFade(host, RaiseLevelRoutine()); }
    void Hide(IActionStage* host) { StartFade(host, LowerLevelRoutine()); }
    void WriteLevel(float value);
    void SetQuads(cv::List<Vector3f>* centres, cv::List<ColorRGBAf>* colours);
    float FrameTime() { return Host == nullptr ? 0.0f : Host->GetFrameTime(); }

    CV_CLASS(TileOverlay, System::Object, CV_NONSERIALIZED(Level, OverlayMaterial, Filter, QuadMesh, Host, Fade));

private:
    void StartFade(IActionStage* host, TileOverlayFade* fade);
};
}  // namespace Game
