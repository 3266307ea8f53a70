// The field's marker mesh over the scene manager's grid: every code's picture in the atlas as a
// table, the squares on flat tiles and on slopes by their turn, a plan's entries, the cells that
// give no square (off the field, no object, an object without a collider) and the fades.
#include <gtest/gtest.h>

#include <string>

#include "Game/Battle/CellAction.h"
#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/Flow/Field/FieldMarkerMesh.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Graphics/MeshRenderer.h"

namespace FieldMarkerMeshTests
{
using Game::GridCell;
using Game::ProceduralMeshBehaviour;
using Game::CellAction;

class FieldMarkerMeshTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        GameObject* object = MakeGameObject("Markers");
        AddComponent(*object, MeshFilter::GetClassTypeStatic());
        AddComponent(*object, MeshRenderer::GetClassTypeStatic());
        auto* managed = static_cast<VexraEngine::GameObject*>(Wrap(object));
        auto* mesh = cv::New<VexraEngine::Mesh>();
        mesh->Construct();
        managed->GetComponent<VexraEngine::MeshFilter>()->set_mesh(mesh);
        managed->GetComponent<VexraEngine::Renderer>()->set_sharedMaterial(NewMaterial("MarkerFade"));
        markers = AddScript<ProceduralMeshBehaviour>(object);
        m_Kept.push_back(cv::NewStrongHandle(markers));
        markers->Start();
    }
    // A tile named `name` on the cell turned about the vertical axis, in the grid.
    void Tile(GridCell cell, const char* name = "Ground", float turn = 0.0f)
    {
        GameObject* tile = MakeTile(cell.x, cell.y, Game::GameSceneManager::kGroundLayer, name);
        static_cast<VexraEngine::GameObject*>(Wrap(tile))->get_transform()->set_eulerAngles(Vector3f(0.0f, turn, 0.0f));
    }
    static cv::List<GridCell>* Cells(std::initializer_list<GridCell> cells)
    {
        auto* list = cv::New<cv::List<GridCell>>();
        for (GridCell cell : cells)
            list->Add(cell);
        return list;
    }
    float Fade() { return markers->MarkerMaterial->GetFloat(Game::HashedNames::Get(Game::HashedNames::kFade)); }
    int32_t VertexCount() { return markers->MarkerMesh->get_vertexCount(); }

    ProceduralMeshBehaviour* markers = nullptr;
};

// The picture origin of each code 0 to 32 and the square's four corners in their order.
TEST_F(FieldMarkerMeshTest, EveryCodesSquareTakesItsPictureOfTheAtlas)
{
    Tile({5, 7});
    Game::GameSceneManager::GetInstance()->ScanField(nullptr);
    // Codes 0 to 32 in order: the picture's column (of 8) and row (of 4).
    const int kOrigins[33][2] = {
        {0, 0}, {3, 0}, {2, 0}, {5, 0}, {0, 0}, {1, 0}, {4, 0}, {6, 0}, {2, 1}, {3, 0}, {0, 0},  // 0-10
        {0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {0, 2}, {1, 2},          // 11-20
        {2, 3}, {6, 3}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {0, 1}, {1, 1},          // 21-30
        {0, 0}, {0, 0},                                                                          // 31, 32
    };
    for (int32_t code = 0; code <= 32; ++code)
    {
        SCOPED_TRACE(code);
        markers->BuildFromCells(Cells({{5, 7}}), code);
        ASSERT_EQ(VertexCount(), 4);
        const float u = 0.125f * float(kOrigins[code][0]), v = 0.25f * float(kOrigins[code][1]);
        const Vector2f uvs[4] = {{u, v + 0.25f}, {u + 0.125f, v + 0.25f}, {u, v}, {u + 0.125f, v}};
        // Cell (5, 7) at world (-25, -23); the tile's top at 0.5, the square 0.1 above it.
        const Vector3f corners[4] = {{-25.5f, 0.6f, -22.5f}, {-24.5f, 0.6f, -22.5f}, {-25.5f, 0.6f, -23.5f},
                                     {-24.5f, 0.6f, -23.5f}};
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ((*markers->Uvs)[i].x, uvs[i].x) << i;
            EXPECT_FLOAT_EQ((*markers->Uvs)[i].y, uvs[i].y) << i;
            EXPECT_NEAR((*markers->Vertices)[i].x, corners[i].x, 1e-5f) << i;
            EXPECT_NEAR((*markers->Vertices)[i].y, corners[i].y, 1e-5f) << i;
            EXPECT_NEAR((*markers->Vertices)[i].z, corners[i].z, 1e-5f) << i;
        }
        cv::Array<int32_t>* triangles = markers->MarkerMesh->get_triangles();
        ASSERT_EQ(triangles->Length(), 6);
        const int32_t order[6] = {0, 1, 2, 2, 1, 3};
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ((*triangles)[i], order[i]);
    }
    // Codes outside the atlas's table and the shared pictures.
    for (int32_t code : {-3, 33, 99})
        EXPECT_TRUE(ProceduralMeshBehaviour::PictureOrigin(code) == Vector2f(0, 0)) << code;
    for (auto [a, b] : {std::pair{9, 1}, {13, 21}, {17, 22}, {10, 4}, {31, 4}})
        EXPECT_TRUE(ProceduralMeshBehaviour::PictureOrigin(a) == ProceduralMeshBehaviour::PictureOrigin(b)) << a << " " << b;
}

// A plan over flat tiles and slopes: a slope's corners follow its turn, one turned 45 degrees keeps
// the previous square's heights; a cell off the field or without an object gives no square.
TEST_F(FieldMarkerMeshTest, APlansSquaresLieOnTilesAndSlopesByTheirTurn)
{
    Tile({10, 10});
    Tile({11, 10}, "Slope", 0.0f);
    Tile({12, 10}, "Slope", 90.0f);
    Tile({13, 10}, "Slope", 180.0f);
    Tile({14, 10}, "Slope", 270.0f);
    Tile({15, 10}, "Slope", 45.0f);
    Tile({16, 10});
    Tile({17, 10}, "Slope", 45.0f);
    Game::GameSceneManager::GetInstance()->ScanField(nullptr);
    auto* plan = cv::New<cv::List<CellAction*>>();
    const int32_t codes[] = {7, 5, 6, 8, 9, 11, 31, 29};
    for (int32_t i = 0; i < 8; ++i)
        plan->Add(CellAction::Make({10 + i, 10}, codes[i]));
    plan->Add(CellAction::Make({20, 10}, 5));   // no object
    plan->Add(CellAction::Make({-1, 10}, 5));   // off the field
    plan->Add(CellAction::Make({10, 60}, 5));   // off the field
    markers->BuildFromActions(plan);
    ASSERT_EQ(VertexCount(), 8 * 4);
    const float heights[8][4] = {
        {0, 0, 0, 0},       {-0.4f, -0.4f, 0.1f, 0.1f}, {0.1f, -0.4f, 0.1f, -0.4f}, {0.1f, 0.1f, -0.4f, -0.4f},
        {-0.4f, 0.1f, -0.4f, 0.1f}, {-0.4f, 0.1f, -0.4f, 0.1f}, {0, 0, 0, 0}, {0, 0, 0, 0},
    };
    for (int32_t square = 0; square < 8; ++square)
    {
        SCOPED_TRACE(square);
        for (int32_t corner = 0; corner < 4; ++corner)
            EXPECT_NEAR((*markers->Vertices)[square * 4 + corner].y, 0.6f + heights[square][corner], 1e-5f) << corner;
        const Vector2f origin = ProceduralMeshBehaviour::PictureOrigin(codes[square]);
        EXPECT_FLOAT_EQ((*markers->Uvs)[square * 4 + 2].x, origin.x);
        EXPECT_FLOAT_EQ((*markers->Uvs)[square * 4 + 2].y, origin.y);
    }
    cv::Array<int32_t>* triangles = markers->MarkerMesh->get_triangles();
    ASSERT_EQ(triangles->Length(), 8 * 6);
    EXPECT_EQ((*triangles)[6 * 7 + 5], 7 * 4 + 3) << "the last square's indices from its base";
}

// An object without a collider is skipped with a warning; a list with no object on any cell
// gives an empty mesh that still fades in; the fade out starts where the fade in stood.
TEST_F(FieldMarkerMeshTest, CellsWithoutASquareAndTheFades)
{
    Tile({3, 3});
    GameObject* bare = MakeGameObject("Bare");
    Game::GameSceneManager::GetInstance()->ScanField(nullptr);
    Game::GameSceneManager::GetInstance()->PlaceObject({4, 3}, static_cast<VexraEngine::GameObject*>(Wrap(bare))->get_transform());
    {
        LogCapture log;
        markers->BuildFromCells(Cells({{4, 3}, {3, 3}}), 7);
        EXPECT_EQ(log.CountOf("Marker mesh: the field object Bare has no collider; its cell gets no marker"), 1u) << log.Console();
        EXPECT_EQ(VertexCount(), 4);
    }
    // Fading in from 0 at 3 a second over frames of 0.1 s: 0.3, 0.6, 0.9, then exactly 1.
    for (float expected : {0.3f, 0.6f, 0.9f})
    {
        EXPECT_NEAR(markers->FadeValue, expected, 1e-4f);
        EXPECT_NEAR(Fade(), expected, 1e-4f);
        Step();
    }
    Step();
    EXPECT_FLOAT_EQ(Fade(), 1.0f);
    EXPECT_FLOAT_EQ(markers->FadeValue, 1.0f);

    markers->BuildFromCells(Cells({{30, 50}, {-4, 4}}), 5);
    EXPECT_EQ(VertexCount(), 0) << "no square";
    EXPECT_EQ(markers->MarkerMesh->get_triangles()->Length(), 0);
    EXPECT_NEAR(Fade(), 0.3f, 1e-4f) << "the empty layer fades in all the same";
    Step();
    markers->FadeOut();
    EXPECT_NEAR(Fade(), 0.3f, 1e-4f) << "0.6 less 0.3: the fade out starts where the fade in stood";
    Step(4);
    EXPECT_FLOAT_EQ(Fade(), 0.0f);
    EXPECT_FLOAT_EQ(markers->FadeValue, 0.0f);
    EXPECT_EQ(markers->MarkerMesh->get_vertexCount(), 0);
}
}  // namespace FieldMarkerMeshTests
