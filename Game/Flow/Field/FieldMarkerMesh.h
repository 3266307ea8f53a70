#pragma once
// The battle field's marker layer: one mesh of textured squares, one a cell, each lying on top of
// whatever stands on its cell (a tile, a slope whose corners follow its turn), its picture taken
// from an 8 x 4 atlas by the cell's action code. The play controller rebuilds it from a unit's plan
// or from a list of cells and fades it out; every build fades it in (over a third of a second) and
// the whole layer fades through the material's fade property (HashedNames::kFade).
//
//     markers->BuildFromActions(unit->Actions);   // one square per entry, the entry's picture
//     markers->BuildFromCells(cells, 7);          // the picture of code 7 on every cell
//     markers->FadeOut();                          // the mesh stays until the next build
//
// Cell (x, y) is the field object GameSceneManager::GetObjectByIndex gives (none outside the 60 x
// 60 field: the cell is skipped); its square is centred at world (x - 30, z = y - 30), 0.1 above the
// top of the object's collider. An object without a collider is skipped with a warning. Start
// caches the mesh filter's mesh (a new one when the filter has none) and the renderer's material
// instance; without a mesh filter a build logs and leaves the layer as it is. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/CellAction.h"
#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class ProceduralMeshBehaviour final : public VexraEngine::MonoBehaviour
{
public:
    // The atlas: 8 columns x 4 rows, one picture 0.125 x 0.25 in texture coordinates.
    static constexpr float kPictureWidth = 0.125f, kPictureHeight = 0.25f;
    // The fade runs at 3 a second: in or out in a third of a second.
    static constexpr float kFadeRate = 3.0f;

    VexraEngine::Mesh* MarkerMesh = nullptr;
    cv::List<Vector3f>* Vertices = nullptr;
    cv::List<Vector2f>* Uvs = nullptr;
    cv::List<int32_t>* Triangles = nullptr;
    VexraEngine::Coroutine* FadeRoutine = nullptr;
    VexraEngine::Material* MarkerMaterial = nullptr;
    // The height offsets of the four corners of the square being added (a slope's by its turn).
    cv::Array<float>* CornerHeights = nullptr;
    // 0 invisible to 1 opaque.
    float FadeValue = 0.0f;

    ProceduralMeshBehaviour();
    void Start();
    void BuildFromCells(cv::List<GridCell>* cells, int32_t code);
    void BuildFromActions(cv::List<CellAction*>* actions);
    // The fade restarted as a fade out from the current value.
    void FadeOut();
    // The picture's lower left corner in the atlas for an action code ((0, 0) for 0, 10, 31 and any
    // code outside 1 to 30).
    static Vector2f PictureOrigin(int32_t code);
    // The slope's corner heights for its turn about the vertical axis (whole degrees, rounded
    // down): 0, 90, 180 and 270 have theirs; false for any other turn.
    static bool SlopeHeights(int32_t degrees, float heights[4]);

    CV_CLASS(ProceduralMeshBehaviour, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(MarkerMesh, Vertices, Uvs, Triangles, FadeRoutine, MarkerMaterial, CornerHeights, FadeValue),
             CV_METHODS(Start));

private:
    bool BeginBuild();
    void AddCell(GridCell cell, int32_t code);
    void EndBuild();
    void AddSquare(VexraEngine::Transform* object, int32_t code, float x, float z);
    void RestartFade(bool in);
    void WriteFade(float value);
    cv::Coroutine RunFade(bool in);
};
}  // namespace Game
