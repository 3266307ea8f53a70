// The level layout spawner: a layout of 120 rows built over frames with the overlay going from 0
// to 1 (51/120 and 103/120 between), prefab instances sorted into their layers' roots, the static
// ones merged into the primary and secondary cells with their colliders still hit by a ray,
// placeholders for rows without a prefab, and the bad layouts ending cleanly with a log line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/LevelTestMeshes.h"
#include "Game/Scene/Support/LevelNames.h"
#include "Game/Scene/Support/MeshCombiner.h"
#include "Game/Scene/Support/ResourceSpawner.h"
#include "Game/Scene/Support/SupportLink.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Player/ResourceManager.h"

namespace
{
using Game::ResourceSpawner;
using MGameObject = VexraEngine::GameObject;

// What the spawner reported through the support link and the built callback, kept so that the
// tests can check order and counts.
struct SpawnerRecord
{
    std::vector<float> overlay;
    int primaryCells = 0;
    int secondaryCells = 0;
    int built = 0;
    std::string builtName;
    int resumed = 0;
};
// The link's lambdas capture nothing, so they reach the record through this function. It outlives
// a test and has to be reset in SetUp.
SpawnerRecord& SpawnerSeen()
{
    static SpawnerRecord record;
    return record;
}

class ResourceSpawnerTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        // Put in as the engine's resource manager for the test's length; TearDown takes it out
        // before deleting it, so the engine is not left with a dangling pointer.
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        SpawnerSeen() = SpawnerRecord{};
        Game::SupportLink link;
        // The overlay's text is dropped and its fraction kept, in the order of the calls.
        link.setOverlay = [](cv::Str, float fraction) { SpawnerSeen().overlay.push_back(fraction); };
        link.setPrimaryCell = [](int32_t, int32_t, MGameObject*) { ++SpawnerSeen().primaryCells; };
        link.setSecondaryCell = [](int32_t, int32_t, MGameObject*) { ++SpawnerSeen().secondaryCells; };
        link.resumeAfterBuild = [] { ++SpawnerSeen().resumed; };
        Game::SetSupportLink(link);
        // The mesh and the spawner are kept through strong handles, which hold managed objects
        // alive between uses; the fixture looks them up again when it needs them.
        m_Mesh = cv::NewStrongHandle(LevelTestMeshes::Quad());
        GameObject* host = MakeGameObject("Spawner");
        m_Spawner = cv::NewStrongHandle(AddScript<ResourceSpawner>(host));
        AddScript<Game::MeshCombinerB>(host);
    }
    void TearDown() override
    {
        // An empty link goes in first, so that the clean-up below no longer reports to the record.
        Game::SetSupportLink(Game::SupportLink{});
        // A test may load more than once and leave several roots of one name, hence the inner
        // loop. It ends because DestroyImmediate removes the object at once; with a delayed
        // destroy, Find would return the same one again.
        for (const char* root : {Game::LevelNames::kLevelRootName, Game::LevelNames::kStaticRootName,
                                 Game::LevelNames::kStaticRootBName, Game::LevelNames::kPlaceholderRootName,
                                 Game::LevelNames::kSpecialPlaceholderRootName, Game::LevelNames::kLayer16RootName,
                                 Game::LevelNames::kLayer17RootName})
            while (MGameObject* left = MGameObject::Find(cv::Str(root)))
                VexraEngine::Object::DestroyImmediate(left);
        // Before the handle is freed, since the mesh is reached through it.
        VexraEngine::Object::DestroyImmediate(static_cast<VexraEngine::Object*>(cv::HandleTarget(m_Mesh)));
        cv::FreeHandle(m_Mesh);
        cv::FreeHandle(m_Spawner);
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        FieldSceneTest::TearDown();
    }
    // The resources' paths are stored folded to lower case.
    static std::string Folded(std::string path)
    {
        for (char& c : path)
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        return path;
    }
    // Registers the text under its folded path, where a load by that path finds it.
    void AddText(const std::string& path, const std::string& text)
    {
        TextAsset* asset = Object::Produce<TextAsset>();
        asset->SetScript(core::string(text.c_str()));
        m_Resources->AddEntry(Folded(path).c_str(), asset->GetInstanceID());
    }
    // A prefab of the layout "Field": a quad mesh with a box collider on the layer, far below.
    void AddPrefab(const char* name, int layer)
    {
        auto* prefab = static_cast<MGameObject*>(Wrap(MakeGameObject(name)));
        // The prefab is a live object in the scene with its own collider. At y = -100 it is out of
        // reach of the test's ray, which starts at 10 and runs 40 down, to -30.
        prefab->get_transform()->set_position(Vector3f(0, -100, 0));
        prefab->set_layer(layer);
        prefab->AddComponent<VexraEngine::MeshFilter>()->set_sharedMesh(
            static_cast<VexraEngine::Mesh*>(cv::HandleTarget(m_Mesh)));
        prefab->AddComponent<VexraEngine::MeshRenderer>();
        prefab->AddComponent<VexraEngine::BoxCollider>();
        // The layout's name is part of the path, so these prefabs belong to Field alone.
        m_Resources->AddEntry(Folded(std::string(Game::LevelNames::kPrefabPathPrefix) + "Field" +
                              Game::LevelNames::kPrefabPathSuffix + name).c_str(),
                              Native(prefab)->GetInstanceID());
    }
    // Columns become quoted strings even when they hold numbers: Tile and 1 give
    // {"columns":["Tile","1"]}. Nothing is escaped, so a column must not contain a quote. The text
    // is copied, so a caller may pass the c_str() of a temporary made in the same expression.
    static std::string Row(std::initializer_list<const char*> columns)
    {
        std::string row = "{\"columns\":[";
        bool first = true;
        for (const char* column : columns)
        {
            row += (first ? "\"" : ",\"") + std::string(column) + "\"";
            first = false;
        }
        return row + "]}";
    }
    static std::string Rows(const std::vector<std::string>& rows)
    {
        std::string text = "[";
        for (size_t i = 0; i < rows.size(); ++i)
            text += (i > 0 ? "," : "") + rows[i];
        return text + "]";
    }
    ResourceSpawner* Spawner() { return static_cast<ResourceSpawner*>(cv::HandleTarget(m_Spawner)); }
    // Starts the build; the caller has to run frames for it to go on. The callback counts and
    // notes the name of the root it is given.
    void Load(const char* name)
    {
        Spawner()->Load(cv::Str(name), nullptr, ResourceSpawner::BuiltCallback::FromLambda([](VexraEngine::Transform* root) {
                            ++SpawnerSeen().built;
                            SpawnerSeen().builtName = Utf8Of(root->get_gameObject()->get_name());
                        }));
    }
    // Null when there is no level or it has no such child, so callers assert on the result before
    // using it.
    static VexraEngine::Transform* LevelChild(const char* name)
    {
        MGameObject* level = MGameObject::Find(cv::Str(Game::LevelNames::kLevelRootName));
        return level != nullptr ? level->get_transform()->Find(cv::Str(name)) : nullptr;
    }

    ResourceManager* m_Resources = nullptr;
    uint32_t m_Mesh = 0, m_Spawner = 0;
};

TEST_F(ResourceSpawnerTest, ALayoutIsBuiltOverFramesSortedByLayerAndMergedIntoCells)
{
    // Tiles on layer 13 and walls on 18 are the static pieces that get merged; props on 17 and
    // gates on 16 stay separate objects under their layers' roots.
    AddPrefab("Tile", 13);
    AddPrefab("Wall", 18);
    AddPrefab("Prop", 17);
    AddPrefab("Gate", 16);
    std::vector<std::string> rows;
    // 100 tiles on a 10 x 10 patch of cells (-5..4), then walls, props, gates and the odd rows: 120.
    for (int x = -5; x < 5; ++x)
        for (int z = -5; z < 5; ++z)
            rows.push_back(Row({"Tile", std::to_string(x).c_str(), "0", std::to_string(z).c_str(), "90", "1", "", "", ""}));
    // Rows 100 and 101, counted from 0 after the tiles, at opposite corners well outside the
    // tiles' patch.
    rows.push_back(Row({"Wall", "-20", "0", "-20", "0", "1", "", "", ""}));
    rows.push_back(Row({"Wall", "20", "0", "20", "0", "1", "", "", ""}));
    // Column 0 is the name, 1 to 3 the position, 5 the collider switch and 6 to 8 the scale. The
    // three props from here try column 6 set, blank and 0.
    rows.push_back(Row({"Prop", "1", "0", "1", "45", "", "2", "3", "4"}));
    rows.push_back(Row({"Prop", "2", "0", "1", "0", "", "", "5", "5"}));
    rows.push_back(Row({"Prop", "3", "0", "1", "0", "", "0", "5", "5"}));
    rows.push_back(Row({"Gate", "4", "0", "1", "0", "on", "", "", ""}));
    rows.push_back(Row({"Gate", "5", "0", "1", "0", "", "", "", ""}));
    // Row 107, the first of the placeholders. No prefab of this name was added.
    rows.push_back(Row({"Missing", "6", "1", "2", "0", "", "", "", ""}));
    rows.push_back(Row({Game::LevelNames::kSpecialPlaceholderName, "7", "0", "7", "0", "", "", "", ""}));
    rows.push_back(Row({"Prop", "8", "0", "1"}));            // short: skipped
    rows.push_back(Row({"Prop", "abc", "0", "9", "x", "", "", "", ""}));  // the numbers read 0
    // Rows 0 to 110 are in place, so nine fillers are added, rows 111 to 119.
    while (rows.size() < 120)
        rows.push_back(Row({"Missing", "0", "0", "0", "0", "", "", "", ""}));
    AddText(std::string(Game::LevelNames::kLayoutPathPrefix) + "Field", Rows(rows));

    // Has to exist before the load, so that lines logged at once are caught too.
    LogCapture log;
    Load("Field");
    // Enough frames for the whole build: 120 rows at 52 a step take three steps, and the merging
    // follows.
    for (int frame = 0; frame < 8; ++frame)
        Frame();
    EXPECT_EQ(log.CountOf("ResourceSpawner: the layout Field row 109 has fewer than nine columns; it is skipped"), 1u)
        << log.Console();
    EXPECT_EQ(log.CountOf("ResourceSpawner: the layout Field row 110 column 1 is no number: abc; it reads 0"), 1u);
    EXPECT_EQ(log.CountOf("ResourceSpawner: the layout Field row 110 column 4 is no number: x; it reads 0"), 1u);

    // The overlay: 0, after rows 52 and 104, then 1 (hidden); the callback heard the level root.
    ASSERT_EQ(SpawnerSeen().overlay.size(), 4u);
    EXPECT_FLOAT_EQ(SpawnerSeen().overlay[0], 0.0f);
    // The fraction uses the index of the step's last row, counted from 0: the 52nd row is index
    // 51, the 104th is 103.
    EXPECT_FLOAT_EQ(SpawnerSeen().overlay[1], 51.0f / 120.0f);
    EXPECT_FLOAT_EQ(SpawnerSeen().overlay[2], 103.0f / 120.0f);
    EXPECT_FLOAT_EQ(SpawnerSeen().overlay[3], 1.0f);
    EXPECT_EQ(SpawnerSeen().built, 1);
    EXPECT_EQ(SpawnerSeen().builtName, Game::LevelNames::kLevelRootName);
    EXPECT_EQ(SpawnerSeen().resumed, 1);
    EXPECT_EQ(SpawnerSeen().primaryCells, 16);
    EXPECT_EQ(SpawnerSeen().secondaryCells, 16);
    // The static roots just collect the instances for merging and are gone when the build ends.
    EXPECT_EQ(MGameObject::Find(cv::Str(Game::LevelNames::kStaticRootName)), nullptr);
    EXPECT_EQ(MGameObject::Find(cv::Str(Game::LevelNames::kStaticRootBName)), nullptr);

    // The layer-17 props carry the row's name; a scale applies only with column 6 set above 0.
    VexraEngine::Transform* props = LevelChild(Game::LevelNames::kLayer17RootName);
    ASSERT_NE(props, nullptr);
    // Rows 102, 103, 104 and 110, in the layout's order. The short row 109 made no object.
    ASSERT_EQ(props->get_childCount(), 4);
    EXPECT_EQ(Utf8Of(props->GetChild(0)->get_gameObject()->get_name()), "Prop");
    LevelTestMeshes::ExpectNear(props->GetChild(0)->get_localScale(), Vector3f(2, 3, 4));
    // The 5s in columns 7 and 8 are ignored here and in the next prop, because column 6 is blank
    // in one and 0 in the other.
    LevelTestMeshes::ExpectNear(props->GetChild(1)->get_localScale(), Vector3f(1, 1, 1));
    LevelTestMeshes::ExpectNear(props->GetChild(2)->get_localScale(), Vector3f(1, 1, 1));
    // The column reading abc became 0, while the good 9 beside it was kept: a bad number does not
    // cost the row.
    LevelTestMeshes::ExpectNear(props->GetChild(3)->get_position(), Vector3f(0, 0, 9));
    // The collider switch.
    VexraEngine::Transform* gates = LevelChild(Game::LevelNames::kLayer16RootName);
    ASSERT_NE(gates, nullptr);
    ASSERT_EQ(gates->get_childCount(), 2);
    // The gate with "on" in column 5 keeps its collider enabled; the one with a blank column has
    // it switched off.
    EXPECT_TRUE(gates->GetChild(0)->GetComponent<VexraEngine::BoxCollider>()->get_enabled());
    EXPECT_FALSE(gates->GetChild(1)->GetComponent<VexraEngine::BoxCollider>()->get_enabled());
    // Rows without a prefab: empty objects named after the row.
    VexraEngine::Transform* placeholders = LevelChild(Game::LevelNames::kPlaceholderRootName);
    ASSERT_NE(placeholders, nullptr);
    // Row 107 and the nine fillers. The special placeholder is not among them, as it has a root of
    // its own.
    EXPECT_EQ(placeholders->get_childCount(), 1 + 9);
    VexraEngine::Transform* missing = placeholders->GetChild(0);
    EXPECT_EQ(Utf8Of(missing->get_gameObject()->get_name()), "Missing");
    LevelTestMeshes::ExpectNear(missing->get_position(), Vector3f(6, 1, 2));
    EXPECT_EQ(missing->GetComponent<VexraEngine::MeshFilter>(), nullptr);
    VexraEngine::Transform* special = LevelChild(Game::LevelNames::kSpecialPlaceholderRootName);
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->get_childCount(), 1);

    // The tiles' colliders were kept: a tap's ray down on a tile still hits one, not a mesh.
    VexraEngine::Transform* colliders = LevelChild(Game::LevelNames::kColliderHolderName);
    ASSERT_NE(colliders, nullptr);
    // One for each tile and none for the two walls.
    EXPECT_EQ(colliders->get_childCount(), 100);
    VexraEngine::RaycastHit hit;
    // Straight down on the tile at x = 2, z = 3, with a mask that lets through layer 13 alone. The
    // parent check below shows that a kept collider was hit.
    ASSERT_TRUE(VexraEngine::Physics::Raycast(Vector3f(2, 10, 3), Vector3f(0, -1, 0), &hit, 40.0f, 1 << 13));
    EXPECT_EQ(hit.get_collider()->get_transform()->get_parent(), colliders);
    EXPECT_NEAR(hit.get_collider()->get_transform()->get_position().x, 2.0f, 1e-4f);

    // Loading the same layout again keeps the cached prefabs.
    VexraEngine::GameObject* cachedTile = nullptr;
    ASSERT_TRUE(Spawner()->prefabCache->TryGetValue(cv::Str("Tile"), cachedTile));
    // No frame is run before the check, so Load itself has to decide whether the cache is kept.
    Load("Field");
    VexraEngine::GameObject* again = nullptr;
    ASSERT_TRUE(Spawner()->prefabCache->TryGetValue(cv::Str("Tile"), again));
    EXPECT_EQ(again, cachedTile);
    // Another name empties the cache at once, even though no layout of that name was added.
    Load("Other");
    EXPECT_EQ(Spawner()->prefabCache->get_Count(), 0);
}

TEST_F(ResourceSpawnerTest, BadLayoutsEndCleanlyWithALogLine)
{
    AddPrefab("Tile", 13);
    // Cut off in the middle, so it can't be parsed. The next one is valid JSON but an object where
    // a list is expected.
    AddText(std::string(Game::LevelNames::kLayoutPathPrefix) + "Broken", "[{\"columns\": [\"Tile\"");
    AddText(std::string(Game::LevelNames::kLayoutPathPrefix) + "Shape", "{\"columns\": 3}");
    // A good layout at the bare prefix, with no name after it. It shows that the last case is
    // refused for its missing name and not for want of a text.
    AddText(Game::LevelNames::kLayoutPathPrefix, Rows({Row({"Tile", "0", "0", "0", "0", "1", "", "", ""})}));
    const struct
    {
        const char* name;
        const char* logged;  // null: nothing logged
        // The fractions expected, in order. A load that ends before the overlay is touched leaves
        // this empty; the one without a name opens the overlay at 0 and closes it at 1.
        std::vector<float> overlay;
    } cases[] = {
        {"Broken", "ResourceSpawner: the layout Broken is not a JSON list of rows; nothing is built", {}},
        {"Shape", "ResourceSpawner: the layout Shape is not a JSON list of rows; nothing is built", {}},
        {"Absent", nullptr, {}},
        {"", "ResourceSpawner: the layout  has no name; nothing is built", {0.0f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        // SetUp runs once for the whole test, so the record is cleared here to keep one case's
        // calls out of the next. The log capture is made anew for the same reason.
        SpawnerSeen() = SpawnerRecord{};
        LogCapture log;
        Load(c.name);
        // A few frames, so that work wrongly started would have time to show up in the checks.
        for (int frame = 0; frame < 4; ++frame)
            Frame();
        if (c.logged != nullptr)
            EXPECT_EQ(log.CountOf(c.logged), 1u) << c.name << log.Console();
        else
            EXPECT_EQ(log.Count(), 0u) << c.name << log.Console();
        EXPECT_EQ(SpawnerSeen().overlay, c.overlay) << c.name;
        EXPECT_EQ(SpawnerSeen().built, 0) << c.name;
        // A refused layout must not leave half-made roots in the scene.
        EXPECT_EQ(MGameObject::Find(cv::Str(Game::LevelNames::kStaticRootName)), nullptr) << c.name;
        EXPECT_EQ(MGameObject::Find(cv::Str(Game::LevelNames::kLevelRootName)), nullptr) << c.name;
    }
}
}  // namespace
