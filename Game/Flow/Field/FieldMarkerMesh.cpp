// The battle field's marker layer (FieldMarkerMesh.h).
#include "Game/Flow/Field/FieldMarkerMesh.h"

#include <cmath>
#include <string_view>

#include "Game/Flow/FlowNames.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/Server/Stores/HashedNames.h"

namespace Game
{
namespace
{
// The picture origins of codes 1 to 30 (index code - 1), in atlas columns and rows.
struct Picture
{
    // Columns run 0 to 7 and rows 0 to 3. PictureOrigin multiplies the row straight into v, so row
    // 0 is the strip at v = 0.
    int8_t column, row;
};
// Codes may share a picture: 1 and 9 both use (3, 0), 4 and 10 use (0, 0), 13 and 21 use (2, 3),
// 17 and 22 use (6, 3).
constexpr Picture kPictures[30] = {
    {3, 0}, {2, 0}, {5, 0}, {0, 0}, {1, 0}, {4, 0}, {6, 0}, {2, 1}, {3, 0}, {0, 0},  // 1-10
    {0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {0, 2}, {1, 2},  // 11-20
    {2, 3}, {6, 3}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {0, 1}, {1, 1},  // 21-30
};
// A flat object's corners: all four at the object's top.
constexpr float kFlatHeights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
// Lifts the square clear of the surface below; two surfaces at the same height would flicker
// through each other.
constexpr float kAboveTop = 0.1f;
// Half of the 60 cell field, so cell 30 is centred on world 0.
constexpr float kFieldOffset = 30.0f;
}  // namespace

ProceduralMeshBehaviour::ProceduralMeshBehaviour()
    : Vertices(cv::New<cv::List<Vector3f>>()),
      Uvs(cv::New<cv::List<Vector2f>>()),
      Triangles(cv::New<cv::List<int32_t>>()),
      CornerHeights(cv::Array<float>::New(4))
{
}

void ProceduralMeshBehaviour::Start()
{
    if (auto* renderer = GetComponent<VexraEngine::Renderer>(); IsLiveObject(renderer))
        MarkerMaterial = renderer->get_material();
    if (auto* filter = GetComponent<VexraEngine::MeshFilter>(); IsLiveObject(filter))
    {
        MarkerMesh = filter->get_mesh();
        // A filter without a mesh (the layer's prefab names none) gets its own.
        if (!IsLiveObject(MarkerMesh))
        {
            MarkerMesh = cv::New<VexraEngine::Mesh>();
            MarkerMesh->Construct();
            filter->set_mesh(MarkerMesh);
        }
    }
}

Vector2f ProceduralMeshBehaviour::PictureOrigin(int32_t code)
{
    // Keeps code - 1 inside the table. Codes outside it get the same picture as codes 4 and 10.
    if (code < 1 || code > 30)
        return Vector2f(0.0f, 0.0f);
    const Picture picture = kPictures[code - 1];
    // Code 12 is column 1, row 3, which gives the origin (0.125, 0.75).
    return Vector2f(kPictureWidth * float(picture.column), kPictureHeight * float(picture.row));
}

bool ProceduralMeshBehaviour::SlopeHeights(int32_t degrees, float heights[4])
{
    // Both are added to a height already 0.1 above the collider's top, so a low corner ends 0.3
    // below that top and a high one 0.2 above it.
    constexpr float lo = -0.4f, hi = 0.1f;
    // The corner order is AddSquare's: 0 is (-x, +z), 1 is (+x, +z), 2 is (-x, -z), 3 is (+x, -z).
    // At turn 0 the +z edge is therefore the low one. On false the array is left untouched.
    switch (degrees)
    {
    case 0: heights[0] = lo, heights[1] = lo, heights[2] = hi, heights[3] = hi; return true;
    case 90: heights[0] = hi, heights[1] = lo, heights[2] = hi, heights[3] = lo; return true;
    case 180: heights[0] = hi, heights[1] = hi, heights[2] = lo, heights[3] = lo; return true;
    case 270: heights[0] = lo, heights[1] = hi, heights[2] = lo, heights[3] = hi; return true;
    default: return false;
    }
}

void ProceduralMeshBehaviour::BuildFromCells(cv::List<GridCell>* cells, int32_t code)
{
    if (!BeginBuild())
        return;
    // A null list still passes through BeginBuild and EndBuild, so it empties the layer just as an
    // empty list does.
    if (cells != nullptr)
        for (int32_t i = 0; i < cells->get_Count(); ++i)
            AddCell((*cells)[i], code);
    EndBuild();
}

void ProceduralMeshBehaviour::BuildFromActions(cv::List<CellAction*>* actions)
{
    if (!BeginBuild())
        return;
    if (actions != nullptr)
        for (int32_t i = 0; i < actions->get_Count(); ++i)
            if (CellAction* action = (*actions)[i]; action != nullptr)
                AddCell(action->cell, action->get_Code());
    EndBuild();
}

bool ProceduralMeshBehaviour::BeginBuild()
{
    // Tested before anything is cleared, so a refused build keeps the old squares and leaves a
    // running fade alone.
    if (!IsLiveObject(MarkerMesh))
    {
        VexraEngine::Debug::LogError(cv::Str("Marker mesh: no mesh to build on (the object has no mesh filter, or Start has not run)"),
                                     this);
        return false;
    }
    // The old triangles go before new vertices arrive; otherwise they could index past the end of
    // a shorter vertex list.
    MarkerMesh->Clear();
    Vertices->Clear();
    Uvs->Clear();
    Triangles->Clear();
    return true;
}

void ProceduralMeshBehaviour::AddCell(GridCell cell, int32_t code)
{
    GameSceneManager* grid = GameSceneManager::GetExisting();
    // The range test comes before the lookup, so GetObjectByIndex is not asked for a cell outside
    // the field.
    if (grid == nullptr || !GameSceneManager::InField(cell.x, cell.y))
        return;
    VexraEngine::Transform* object = grid->GetObjectByIndex(cell);
    if (!IsLiveObject(object))
        return;
    // Cell (31, 28) becomes world x = 1, z = -2.
    AddSquare(object, code, float(cell.x) - kFieldOffset, float(cell.y) - kFieldOffset);
}

void ProceduralMeshBehaviour::AddSquare(VexraEngine::Transform* object, int32_t code, float x, float z)
{
    VexraEngine::Collider* collider = object->GetComponent<VexraEngine::Collider>();
    if (!IsLiveObject(collider))
    {
        VexraEngine::Debug::LogWarning(
            cv::Concat({cv::Str("Marker mesh: the field object "), object->get_name(), cv::Str(" has no collider; its cell gets no marker")}),
            this);
        return;
    }
    // This points into the shared array, so what one square writes is still there for the next.
    // That is why the flat branch below has to reset all four values.
    float* heights = CornerHeights->Elements();
    if (const cv::Str name = object->get_name();
        !name.IsNull() && std::u16string_view(name.Chars(), size_t(name.Length())).find(FlowNames::kSlopeMarkerName) !=
                              std::u16string_view::npos)
    {
        // Any other turn keeps the previous square's heights.
        const int32_t degrees = int32_t(std::floor(object->get_eulerAngles().y));
        SlopeHeights(degrees, heights);
    }
    else
        for (int32_t i = 0; i < 4; ++i)
            heights[i] = kFlatHeights[i];
    const float height = VexraEngine::Bounds::get_max(collider->get_bounds()).y + kAboveTop;
    const Vector2f p = PictureOrigin(code);
    // Read before the four corners are added, so it is the index of this square's first corner.
    const int32_t base = Vertices->get_Count();
    Vertices->Add(Vector3f(x - 0.5f, height + heights[0], z + 0.5f));
    Uvs->Add(Vector2f(p.x, p.y + kPictureHeight));
    Vertices->Add(Vector3f(x + 0.5f, height + heights[1], z + 0.5f));
    Uvs->Add(Vector2f(p.x + kPictureWidth, p.y + kPictureHeight));
    Vertices->Add(Vector3f(x - 0.5f, height + heights[2], z - 0.5f));
    Uvs->Add(p);
    Vertices->Add(Vector3f(x + 0.5f, height + heights[3], z - 0.5f));
    Uvs->Add(Vector2f(p.x + kPictureWidth, p.y));
    // Two triangles share the diagonal from corner 1 to corner 2 and are wound the same way, so
    // both face the same side. The second square has base 4 and adds 4, 5, 6, 6, 5, 7.
    for (int32_t index : {0, 1, 2, 2, 1, 3})
        Triangles->Add(base + index);
}

void ProceduralMeshBehaviour::EndBuild()
{
    // Vertices go in first because the triangles index them, and the normals are worked out last
    // from both.
    MarkerMesh->SetVertices(Vertices);
    MarkerMesh->SetUVs(0, Uvs);
    MarkerMesh->SetTriangles(Triangles, 0);
    MarkerMesh->RecalculateNormals();
    RestartFade(true);
}

void ProceduralMeshBehaviour::FadeOut() { RestartFade(false); }

void ProceduralMeshBehaviour::RestartFade(bool in)
{
    // Only one fade may run, since both directions write FadeValue and would pull against each
    // other in the same frame.
    if (FadeRoutine != nullptr)
        StopCoroutine(FadeRoutine);
    FadeRoutine = StartCoroutine(RunFade(in).AsEnumerator());
}

void ProceduralMeshBehaviour::WriteFade(float value)
{
    if (IsLiveObject(MarkerMaterial))
        MarkerMaterial->SetFloat(HashedNames::Get(HashedNames::kFade), value);
}

cv::Coroutine ProceduralMeshBehaviour::RunFade(bool in)
{
    // A fade in restarts from 0, while a fade out goes on from the current value: from 0.6 it
    // takes about 0.2 seconds.
    if (in)
    {
        FadeValue = 0.0f;
        while (FadeValue < 1.0f)
        {
            // At 60 frames a second each step is 0.05, so the fade takes about 20 frames. A long
            // frame can overshoot 1; the write after the loops then sets the exact end value.
            FadeValue += kFadeRate * VexraEngine::Time::get_deltaTime();
            WriteFade(FadeValue);
            co_yield nullptr;
        }
        FadeValue = 1.0f;
    }
    else
    {
        while (FadeValue > 0.0f)
        {
            FadeValue -= kFadeRate * VexraEngine::Time::get_deltaTime();
            WriteFade(FadeValue);
            co_yield nullptr;
        }
        FadeValue = 0.0f;
    }
    WriteFade(FadeValue);
}
}  // namespace Game
