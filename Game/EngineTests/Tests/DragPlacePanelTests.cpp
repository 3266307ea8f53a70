// The placement board's panel on scene objects: a new player's board on layout 1 with the default
// arrangement, the layout's cells loaded over frames, a level change that moves a unit off a tile
// the new layout cannot hold, the save sent once on a close after a change and never without one,
// and a drag of an icon onto a free tile through the pointer and the icon's event trigger.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "Game/Common/CommonUtil.h"
#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/PlacementRecordStore.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/UI/Field/DragPlacePanel.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Kits/NGUI/UIEventTrigger.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Player/ResourceManager.h"
#include "Kits/Corvic/Scanned.h"

namespace DragPlacePanelTests
{
using Game::DragPlacePanel;

// The key state that counts as the pointer being held. Pointer sets it, and TearDown lets it go in
// case a test ends in the middle of a drag.
constexpr int32_t kPointerKey = 32;

// Builds one layout row, with the numbers written as strings: Entry("cell_place", 2, -1) gives
// {"columns":["cell_place","2","0","-1","","1"]}. The name goes in unescaped, so it must not hold
// quotes or backslashes.
std::string Entry(const char* name, int x, int z)
{
    return std::string(R"({"columns":[")") + name + R"(",")" + std::to_string(x) + R"(","0",")" + std::to_string(z) +
           R"(","","1"]})";
}

class DragPlacePanelTest : public GameClockSceneTest
{
protected:
    // The order matters. The layouts, prefabs, roster and player id are all in place before
    // Initialize runs as the last step, so the panel never starts on a half-built world.
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        m_Prefs.Create("drag-place-panel");
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        // Layout 1: row 32 usable at columns 28 to 31 and (3, 3) usable; layout 2 the same but
        // (2, 1) made by an unmarked object (unusable).
        const std::string row = Entry("cell_place", 2, 0) + "," + Entry("cell_place", 2, -1) + "," +
                                Entry("cell_place", 2, -2) + "," + Entry("cell_place", 3, 3) + "," + Entry("wall", 1, 1);
        // The two layouts differ only in the name of the entry at (2, 1). Both have an object
        // there, so what the tests see change between levels is whether the tile can be used.
        AddText("placement/layouts/placement_1", "[" + Entry("cell_place", 2, 1) + "," + row + "]");
        AddText("placement/layouts/placement_2", "[" + Entry("cell", 2, 1) + "," + row + "]");
        // Both cell kinds share layer 13, which leaves the name as the only difference between
        // them. The wall is on layer 14, so (1, 1) is refused for its layer.
        AddPrefab("cell_place", 13);
        AddPrefab("cell", 13);
        AddPrefab("wall", 14);

        // A tile carries two tags: the IntTag holds its cell code and the LongTag the key of the
        // unit standing on it, with 0 for none.
        VexraEngine::GameObject* tile = Made(MakeSceneChild(nullptr, "TilePrefab"));
        tile->AddComponent<Game::IntTag>();
        tile->AddComponent<Game::LongTag>();
        MakeSceneChild(tile->get_transform(), "Sprite")->AddComponent<NGUI::UISprite>();
        VexraEngine::GameObject* icon = Made(MakeSceneChild(nullptr, "IconPrefab"));
        icon->AddComponent<Game::LongTag>();
        icon->AddComponent<NGUI::UIEventTrigger>();
        VexraEngine::GameObject* face = MakeSceneChild(icon->get_transform(), "Face");
        face->AddComponent<NGUI::UIPanel>();
        MakeSceneChild(face->get_transform(), "Picture")->AddComponent<NGUI::UISprite>();

        // Only the two prefabs are assigned to the panel by hand. The tests also use tileContainer
        // and dropMarker, which the fixture leaves unset, so the names and nesting built here have
        // to match what the panel looks for.
        VexraEngine::GameObject* root = Made(MakeSceneChild(nullptr, "PlacementPanel"));
        VexraEngine::Transform* title = Node(Node(root->get_transform(), "Header"), "Title");
        MakeSceneChild(title, "Sprite")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(title, "Name")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(title, "Description")->AddComponent<NGUI::UILabel>();
        VexraEngine::Transform* board = Node(root->get_transform(), "Board");
        VexraEngine::Transform* area = Node(board, "Area");
        Node(area, "Tiles");
        // The marker starts hidden, so a test that finds it active after a press knows that the
        // press turned it on.
        Node(area, "Marker")->get_gameObject()->SetActive(false);
        Node(board, "Icons");
        m_Panel = AddScript<DragPlacePanel>(static_cast<GameObject*>(Native(root)));
        m_Panel->tilePrefab = tile;
        m_Panel->iconPrefab = icon;

        auto* roster = Game::UnitRosterManager::get_Instance();
        // Icon index and unit key run in step: icon 0 is unit 11 and icon 1 is unit 12, which is
        // why the drag test looks for 12 on the target tile.
        for (int64_t key : {11, 12, 13, 14})
        {
            auto* unit = cv::New<Game::CharacterUnitModel>();
            unit->data->unitKey = key;
            roster->mainUnits->Add(unit);
        }
        Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
        // Dropping the client here and again in TearDown keeps the pending requests of one test
        // out of what Sent reads in the next.
        Game::ServerClient::SetInstance(nullptr);
        Game::ServerSession::get_Instance()->SetPlayerId(77);
        m_Panel->Initialize();
    }
    // Undoes SetUp with the base fixture last. The scene objects go while the resource manager is
    // still in place, and the manager is unregistered before it is deleted so that nothing can
    // reach a dead pointer through the slot.
    void TearDown() override
    {
        m_Time.input->SetKeyState(kPointerKey, false);
        Game::ServerSession::get_Instance()->SetPlayerId(0);
        Game::ServerClient::SetInstance(nullptr);
        // An object may already be destroyed by now, so each is tested before it is destroyed. The
        // immediate form finishes the work here, where a deferred one would run after the
        // resources are gone.
        for (VexraEngine::GameObject* made : m_Made)
            if (VexraEngine::Object::op_Implicit(made))
                VexraEngine::Object::DestroyImmediate(made);
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        m_Prefs.Remove();
        GameClockSceneTest::TearDown();
    }

    // Records a root object for TearDown and hands it back, so a creation call can be wrapped in
    // place. Children need no entry, since they are destroyed with their root.
    VexraEngine::GameObject* Made(VexraEngine::GameObject* made)
    {
        m_Made.push_back(made);
        return made;
    }
    static VexraEngine::Transform* Node(VexraEngine::Transform* parent, const char* name)
    {
        return MakeSceneChild(parent, name)->get_transform();
    }
    void AddText(const char* path, const std::string& text)
    {
        TextAsset* asset = Object::Produce<TextAsset>();
        asset->SetScript(core::string(text.c_str()));
        m_Resources->AddEntry(path, asset->GetInstanceID());
    }
    // The name must equal the first column of the layout rows that use it, as that is what ties a
    // row to its prefab. The layer is set before the prefab is registered.
    void AddPrefab(const char* name, int32_t layer)
    {
        VexraEngine::GameObject* prefab = Made(MakeSceneChild(nullptr, name));
        prefab->set_layer(layer);
        m_Resources->AddEntry(("placement/placement_parts/" + std::string(name)).c_str(),
                              Native(prefab)->GetInstanceID());
    }
    // The text, the objects and the grid take a frame each; the rows 0.05 s each (0.1 s frames).
    void Load() { Tick(15); }
    // Frames with the input's frame ended after each (a key let go reads as released).
    void Tick(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The step comes before the end of the input's frame. The other way round, a key let
            // go by the test would lose its released state before the panel's update could see it.
            Step();
            m_Time.input->InputEndFrame();
        }
    }
    VexraEngine::Transform* Tiles() { return m_Panel->tileContainer; }
    // Tiles are named x_z, so (2, -1) is "2_-1". The callers use the result without a null check
    // and therefore load first. A layout change empties the grid, so look a tile up again
    // afterwards instead of keeping the old pointer.
    VexraEngine::Transform* TileNamed(const char* name) { return Tiles()->Find(cv::Str(name)); }
    static int32_t CodeOf(VexraEngine::Transform* tile) { return tile->GetComponent<Game::IntTag>()->get_Value(); }
    // An icon that has been placed is a child of its tile, so the parent's name tells the
    // position. An icon without a parent gives an empty string.
    std::string IconTile(int32_t index)
    {
        VexraEngine::Transform* parent = m_Panel->IconAt(index)->get_parent();
        return parent != nullptr ? Utf8Of(parent->get_gameObject()->get_name()) : "";
    }
    // Gives one string for each pending save request, its parameters joined by "|". Reading does
    // not remove the requests, so a later call still includes the earlier saves.
    static std::vector<std::string> Sent()
    {
        std::vector<std::string> texts;
        for (Game::ServerRequest* request : *Game::ServerClient::Instance()->FindPendingByCode(1318))
        {
            cv::Array<Game::ParamBagEntry*>* entries = request->get_Params()->ToArray();
            std::string row;
            for (int32_t i = 0; i < entries->Length(); ++i)
                row += (i ? "|" : "") + Utf8Of(Game::CommonUtil::ToText((*entries)[i]->second));
            texts.push_back(row);
        }
        return texts;
    }
    // Changes only the input state. The panel notices a move or a release on the next Tick, and
    // the press itself has to be raised separately through the icon's event trigger.
    void Pointer(float x, float y, bool held)
    {
        m_Time.input->SetMousePosition(Vector2f(x, y));
        m_Time.input->SetKeyState(kPointerKey, held);
    }

    GamePrefsFolder m_Prefs;
    // Owned by the fixture: produced in SetUp and deleted in TearDown after it has been
    // unregistered.
    ResourceManager* m_Resources = nullptr;
    DragPlacePanel* m_Panel = nullptr;
    cv::ScannedVector<VexraEngine::GameObject*> m_Made;
};

TEST_F(DragPlacePanelTest, ANewPlayersBoardLoadsOverFramesAndALevelChangeMovesAUnitAndSavesOnce)
{
    m_Panel->Open();
    EXPECT_EQ(Tiles()->get_childCount(), 0) << "the layout's objects wait a frame, the grid another";
    Load();
    // The layout lists six objects but the grid has 66 tiles, so positions without an object get a
    // tile too; the first one, (3, -2), is such a position. This is an ASSERT because the lines
    // below dereference tiles.
    ASSERT_EQ(Tiles()->get_childCount(), 66);
    EXPECT_EQ(Utf8Of(Tiles()->GetChild(0)->get_gameObject()->get_name()), "3_-2");
    // The code follows from the position: (30 + x) * 1000 + (30 + z) * 10. For (2, 1) that is 32 *
    // 1000 + 31 * 10 = 32310, and for (3, 3) it is 33330. A tile that cannot hold a unit has code
    // 0.
    EXPECT_EQ(CodeOf(TileNamed("2_1")), 32310);
    EXPECT_EQ(CodeOf(TileNamed("3_3")), 33330);
    EXPECT_EQ(CodeOf(TileNamed("1_1")), 0) << "layer 14 never holds a unit";
    EXPECT_EQ(Utf8Of(TileNamed("2_1")->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()),
              "placement_tile_on");
    // By default the four units stand in roster order along x = 2, from z = 1 down to z = -2.
    EXPECT_EQ((std::vector<std::string>{IconTile(0), IconTile(1), IconTile(2), IconTile(3)}),
              (std::vector<std::string>{"2_1", "2_0", "2_-1", "2_-2"}));
    // Occupancy is kept twice, as the icon's parent and as the unit key on the tile, and the two
    // must agree.
    EXPECT_EQ(TileNamed("2_0")->GetComponent<Game::LongTag>()->get_Value(), 12);
    EXPECT_FALSE(m_Panel->HasChanges());
    m_Panel->Close();
    EXPECT_TRUE(Sent().empty()) << "no change: nothing is sent";

    m_Panel->Open();
    Load();
    m_Panel->OnClickPreviousLayout();
    EXPECT_EQ(m_Panel->layoutLevel, 1) << "previous on level 1 does nothing";
    m_Panel->OnClickNextLayout();
    Load();
    // (2, 1) is unusable on layout 2: its unit goes to the first free usable tile, (3, 3).
    EXPECT_EQ(CodeOf(TileNamed("2_1")), 0);
    EXPECT_EQ(IconTile(0), "3_3");
    // The stored record already has the new level and position before the close. Closing only
    // sends it, which is why HasChanges is still true here.
    Game::PlacementRecord* record = Game::PlacementRecordStore::get_Instance()->GetPlacementRecord();
    EXPECT_EQ(record->level, 2);
    EXPECT_EQ(record->PositionX(0), 3);
    EXPECT_EQ(record->PositionY(0), 3);
    EXPECT_TRUE(m_Panel->HasChanges());
    m_Panel->Close();
    // Opening and loading the saved layout again must not count as a change, or the second close
    // would send a second request.
    m_Panel->Open();
    Load();
    m_Panel->Close();
    // The positions are in unit order: the first unit has moved to [3,3] and the other three stand
    // where they did. Comparing the whole list also proves that no other close sent anything.
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          R"(1|{"positions":[[3,3],[2,0],[2,-1],[2,-2]],"level":2,"value2":1,"value3":1})"}))
        << "one save, and none on the next close without a change";
}

// A close saves what changed once: closed again without opening it between, the panel has nothing
// new to send.
TEST_F(DragPlacePanelTest, ASecondCloseWithoutOpenSendsNothing)
{
    m_Panel->Open();
    Load();
    // The level change alone is enough to make a change, because layout 2 pushes the unit on (2,
    // 1) to another tile.
    m_Panel->OnClickNextLayout();
    Load();
    ASSERT_TRUE(m_Panel->HasChanges());
    // Sent accumulates, so the test compares against the count before the close.
    const size_t before = Sent().size();
    m_Panel->Close();
    ASSERT_EQ(Sent().size(), before + 1);
    EXPECT_FALSE(m_Panel->HasChanges()) << "saved";
    m_Panel->Close();
    m_Panel->Close();
    EXPECT_EQ(Sent().size(), before + 1) << "the closes after it send nothing";
}

TEST_F(DragPlacePanelTest, APressedIconFollowsThePointerAndDropsOnTheNearestFreeTile)
{
    m_Panel->Open();
    Load();
    VexraEngine::Transform* origin = TileNamed("2_0");
    VexraEngine::Transform* target = TileNamed("3_3");
    // World positions are passed on as pointer positions, so the test relies on the two matching
    // one to one.
    const Vector3f from = origin->get_position();
    const Vector3f to = target->get_position();
    // The pointer goes down on the second icon, off its centre by (5, 5).
    Pointer(from.x + 5.0f, from.y + 5.0f, true);
    VexraEngine::Transform* icon = m_Panel->IconAt(1);
    // The pointer must already be in place, since the press fixes the grab offset, here (5, 5).
    icon->GetComponent<NGUI::UIEventTrigger>()->OnPress(true);
    EXPECT_TRUE(m_Panel->dropMarker->get_gameObject()->get_activeSelf());
    EXPECT_EQ(m_Panel->dropMarker->get_localPosition(), origin->get_localPosition()) << "its own tile is a target";
    Pointer(to.x + 5.0f, to.y + 5.0f, true);
    Tick();
    // The pointer is at to.x + 5 and the offset is 5, so the icon lands at to.x, exactly on the
    // tile.
    EXPECT_NEAR(icon->get_position().x, to.x, 1e-3f) << "the grab offset is kept";
    EXPECT_EQ(m_Panel->dropMarker->get_localPosition(), target->get_localPosition());
    // Off the board after passing the tile: the last target stays.
    Pointer(to.x + 5000.0f, to.y, true);
    Tick();
    // The release happens at the same far point, so the drop can only use the target remembered
    // from the earlier frame.
    Pointer(to.x + 5000.0f, to.y, false);
    Tick();
    EXPECT_FALSE(m_Panel->dropMarker->get_gameObject()->get_activeSelf());
    EXPECT_EQ(IconTile(1), "3_3");
    Game::PlacementRecord* record = Game::PlacementRecordStore::get_Instance()->GetPlacementRecord();
    EXPECT_EQ(record->PositionX(1), 3);
    EXPECT_EQ(record->PositionY(1), 3);
    // A move has to clear the old tile as well as fill the new one; otherwise unit 12 would occupy
    // both.
    EXPECT_EQ(origin->GetComponent<Game::LongTag>()->get_Value(), 0);
    EXPECT_EQ(target->GetComponent<Game::LongTag>()->get_Value(), 12);
    EXPECT_TRUE(m_Panel->HasChanges());
}

TEST_F(DragPlacePanelTest, ADropWhileTheNextLayoutLoadsFindsNoCellAndKeepsThePosition)
{
    m_Panel->Open();
    Load();
    VexraEngine::Transform* target = TileNamed("3_3");
    const Vector3f from = TileNamed("2_0")->get_position();
    Pointer(from.x, from.y, true);
    m_Panel->IconAt(1)->GetComponent<NGUI::UIEventTrigger>()->OnPress(true);
    Pointer(target->get_position().x, target->get_position().y, true);
    // This frame makes (3, 3) the current target, so the drop below also shows that a target from
    // the old grid is not used.
    Tick();
    m_Panel->OnClickNextLayout();  // the grid is empty until the new layout's objects are read
    Pointer(0.0f, 0.0f, false);
    Tick();
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "placement_drop_no_cell");
    Game::PlacementRecord* record = Game::PlacementRecordStore::get_Instance()->GetPlacementRecord();
    // The refused drop leaves the second unit's record at (2, 0), where the drag began.
    EXPECT_EQ(record->PositionX(1), 2);
    EXPECT_EQ(record->PositionY(1), 0);
}
}  // namespace DragPlacePanelTests
