#pragma once
// The placement board's panel: the player's four units stand as icons on an 11 x 6 board of tiles
// whose usable cells come from one of five layouts (PlacementBoard.h holds the rules). Open reads
// the roster and the placement record and loads the record's layout over frames (the text, one
// frame later the layout's objects, one frame later the grid and the tile refresh, one row every
// 0.05 s); the next and previous buttons switch the level within 1..5 and store it in the record,
// the reset puts the default positions back, and a close sends the record (request 1318, no
// callbacks) only when a unit moved or the level or value2 changed since the panel opened or last
// saved (a second close without a change sends nothing).
//
// Pressing an icon (its event trigger's press list) starts a drag: the icon follows the pointer
// (the engine's mouse position and any-key state, through the kit's event camera) keeping its grab
// offset, the drop marker shows the nearest free usable tile in reach, and the release drops the
// icon there (message kNoCellKey while a new layout has not filled its grid, kRefusedKey on a row
// that takes no unit), stores the unit's new position and redraws the board at once.
//
// The parts are found at fixed child paths of the panel (see Initialize); a tile carries an IntTag
// (its code), a LongTag (its occupant's unit key) and a first child with a sprite; an icon carries
// a LongTag (its unit's key), an event trigger and a first child with a kit panel whose first
// child shows the unit's picture. The layout text is outside input (bad entries skipped with a log
// line, see PlacementBoard.h). Main thread only.
//
//     panel->Initialize();   // once: parts and the four icons
//     panel->Open();         // every show
//     panel->Close();        // every hide: the save when something changed
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/PlacementRecordStore.h"
#include "Game/UI/Field/PlacementBoard.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class DragPlacePanel final : public VexraEngine::MonoBehaviour
{
public:
    // Resources: a layout's text at kLayoutTextPath + name, its objects' prefabs at
    // kPrefabFolder + the layout-name prefix + kPrefabFolderEnd + the object's name.
    static constexpr const char16_t kLayoutTextPath[] = u"Placement/Layouts/";
    static constexpr const char16_t kPrefabFolder[] = u"Placement/";
    static constexpr const char16_t kPrefabFolderEnd[] = u"parts/";
    static constexpr const char16_t kTitleSuffix[] = u"_title";
    static constexpr const char16_t kDescriptionSuffix[] = u"_description";
    static constexpr const char16_t kUsableSprite[] = u"placement_tile_on";
    static constexpr const char16_t kBlockedSprite[] = u"placement_tile_off";
    static constexpr const char16_t kNoCellKey[] = u"placement_drop_no_cell";
    static constexpr const char16_t kRefusedKey[] = u"placement_drop_refused";
    static constexpr int32_t kIconCount = 4;
    static constexpr float kRowDelay = 0.05f;

    VexraEngine::GameObject* tilePrefab = nullptr;
    VexraEngine::Transform* panelRoot = nullptr;
    VexraEngine::Transform* tileContainer = nullptr;
    VexraEngine::Transform* iconContainer = nullptr;
    VexraEngine::Transform* dropMarker = nullptr;
    NGUI::UILabel* titleLabel = nullptr;
    NGUI::UILabel* descriptionLabel = nullptr;
    NGUI::UISprite* titleSprite = nullptr;
    int32_t savedLevel = 0;
    int32_t savedValue2 = 0;
    bool dirty = false;
    PlacementRecord* placement = nullptr;
    cv::List<CharacterUnitModel*>* units = nullptr;
    int32_t layoutLevel = 1;
    // Layout prefabs by object name (engine objects held as objects, as every layer registers them).
    cv::Dictionary<cv::Str, System::Object*>* prefabCache = nullptr;
    // The current layout's cells: x, z and placeable (0 or 1) one after the other.
    cv::List<int32_t>* cells = nullptr;
    VexraEngine::Coroutine* tileRoutine = nullptr;
    VexraEngine::GameObject* iconPrefab = nullptr;
    // The four icons' transforms.
    cv::List<System::Object*>* icons = nullptr;
    // Raised by every layout load, so that a load overtaken by a newer one stops.
    int32_t loadSerial = 0;

    DragPlacePanel();
    VexraEngine::Transform* IconAt(int32_t index) const
    {
        return static_cast<VexraEngine::Transform*>(icons->get_Item(index));
    }

    void Initialize();
    void Open();
    void LoadLayout(cv::Str name);
    cv::Coroutine LoadLayoutRoutine(cv::Str name, int32_t serial);
    cv::Coroutine RefreshTilesRoutine(bool rebuild);
    void PlaceUnitIcon(int32_t index, cv::Str spriteName, VexraEngine::Transform* tile, int64_t owner);
    void SortIconDepth();
    void OnClickNextLayout();
    void OnClickPreviousLayout();
    void OnClickResetPlacement();
    bool HasChanges();
    void Close();
    void OnPressUnitIcon();
    cv::Coroutine DragRoutine(VexraEngine::Transform* originTile, VexraEngine::Transform* icon);

    // Whether the current grid has a cell at a row and column, and whether it is usable.
    bool HasCell(int32_t row, int32_t column) const { return m_Grid.Has(row, column); }
    bool IsPlaceableCell(int32_t row, int32_t column) const { return m_Grid.IsPlaceable(row, column); }

    CV_CLASS(DragPlacePanel, VexraEngine::MonoBehaviour, CV_SERIALIZED(tilePrefab, iconPrefab),
             CV_NONSERIALIZED(panelRoot, tileContainer, iconContainer, dropMarker, titleLabel, descriptionLabel,
                              titleSprite, savedLevel, savedValue2, dirty, placement, units, layoutLevel, prefabCache,
                              cells, tileRoutine, icons, loadSerial),
             CV_NATIVE(m_Grid),
             CV_METHODS(Initialize, Open, LoadLayout, PlaceUnitIcon, SortIconDepth, OnClickNextLayout,
                        OnClickPreviousLayout, OnClickResetPlacement, HasChanges, Close, OnPressUnitIcon));

private:
    // To a level (the same level: nothing): its layout loaded and stored in the record.
    void SwitchLayout(int32_t level);
    void FillGrid();
    void StartTileRefresh(bool rebuild);
    // The grid of the latest load (a plain array: nothing managed in it).
    PlacementBoard::Grid m_Grid;
};
}  // namespace Game
