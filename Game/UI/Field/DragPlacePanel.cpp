#include "Game/UI/Field/DragPlacePanel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/UI/DetailPanels/MenuScreenParts.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/PlacementRecordStore.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UICamera.h"
#include "Kits/NGUI/UIEventTrigger.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/Corvic/Scanned.h"

namespace Game
{
namespace PB = PlacementBoard;

namespace
{
cv::Str BoardText(const std::string& utf8) { return cv::Str(cv::NewStringUTF8(utf8.data(), utf8.size())); }

std::string BoardUtf8(cv::Str text)
{
    if (text.IsNull())
        return {};
    char* bytes = cv::StringToUTF8Malloc(text.Get());
    std::string out = bytes != nullptr ? bytes : "";
    std::free(bytes);
    return out;
}

VexraEngine::Transform* BoardChildPath(VexraEngine::Transform* root, std::initializer_list<int32_t> path)
{
    VexraEngine::Transform* at = root;
    for (int32_t index : path)
    {
        if (at == nullptr || index >= at->get_childCount())
            return nullptr;
        at = at->GetChild(index);
    }
    return at;
}

template <class T>
T* BoardComponentAt(VexraEngine::Transform* at)
{
    return at != nullptr ? at->GetComponent<T>() : nullptr;
}

int32_t BoardTileCode(VexraEngine::Transform* tile) { return IntTag::ValueOn(tile, 0); }
int64_t BoardOccupant(VexraEngine::Transform* tile) { return LongTag::ValueOn(tile, 0); }
void SetBoardOccupant(VexraEngine::Transform* tile, int64_t owner)
{
    if (auto* tag = tile->GetComponent<LongTag>())
        tag->set_Value(owner);
}

// The title row of a layout: the first whose key names the layout and whose level is 1.
ActivityLevelRecordA* BoardLayoutRow(cv::Str name)
{
    ActivityLevelTableA* table = MasterDataRegistry::get_Instance()->get_ActivityLevelTableA();
    for (int32_t i = 0; table != nullptr && i < table->Count(); ++i)
    {
        ActivityLevelRecordA* row = table->GetAt(i);
        if (row != nullptr && row->level == 1 && row->groupKey == name)
            return row;
    }
    return nullptr;
}
}  // namespace

DragPlacePanel::DragPlacePanel()
    : units(cv::New<cv::List<CharacterUnitModel*>>()),
      prefabCache(cv::New<cv::Dictionary<cv::Str, System::Object*>>()),
      cells(cv::New<cv::List<int32_t>>()),
      icons(cv::New<cv::List<System::Object*>>())
{
}

void DragPlacePanel::Initialize()
{
    panelRoot = get_transform();
    tileContainer = BoardChildPath(panelRoot, {1, 0, 0});
    iconContainer = BoardChildPath(panelRoot, {1, 1});
    dropMarker = BoardChildPath(panelRoot, {1, 0, 1});
    titleLabel = BoardComponentAt<NGUI::UILabel>(BoardChildPath(panelRoot, {0, 0, 1}));
    descriptionLabel = BoardComponentAt<NGUI::UILabel>(BoardChildPath(panelRoot, {0, 0, 2}));
    titleSprite = BoardComponentAt<NGUI::UISprite>(BoardChildPath(panelRoot, {0, 0, 0}));
    if (iconContainer == nullptr || iconPrefab == nullptr)
        return;
    for (int32_t i = 0; i < kIconCount; ++i)
    {
        VexraEngine::GameObject* icon = NGUI::NGUITools::AddChild(iconContainer->get_gameObject(), iconPrefab);
        icons->Add(icon->get_transform());
        if (auto* trigger = icon->GetComponent<NGUI::UIEventTrigger>())
            NGUI::EventDelegate::Add(trigger->onPress, cv::Bind<&DragPlacePanel::OnPressUnitIcon>(this));
    }
}

void DragPlacePanel::Open()
{
    units->Clear();
    placement = PlacementRecordStore::get_Instance()->GetPlacementRecord();
    cv::List<CharacterUnitModel*>* roster = UnitRosterManager::get_Instance()->GetList(0);
    for (int32_t i = 0; roster != nullptr && i < roster->get_Count(); ++i)
        units->Add(roster->get_Item(i));
    savedLevel = placement->level;
    savedValue2 = placement->value2;
    layoutLevel = placement->level;
    LoadLayout(BoardText(PB::LayoutName(layoutLevel)));
}

void DragPlacePanel::LoadLayout(cv::Str name)
{
    prefabCache->Clear();
    cells->Clear();
    m_Grid = PB::Grid();
    if (ActivityLevelRecordA* row = BoardLayoutRow(name))
    {
        const cv::Str id = cv::DecimalText(row->id);
        if (titleLabel != nullptr)
            titleLabel->set_text(Localization::Get(id + MenuParts::TextOf(DragPlacePanel::kTitleSuffix)));
        if (descriptionLabel != nullptr)
            descriptionLabel->set_text(Localization::Format(id + MenuParts::TextOf(DragPlacePanel::kDescriptionSuffix), row->effect));
    }
    if (titleSprite != nullptr)
        titleSprite->set_spriteName(name);
    for (int32_t i = 0; i < icons->get_Count(); ++i)
        IconAt(i)->get_gameObject()->SetActive(false);
    StartCoroutine(LoadLayoutRoutine(name, ++loadSerial));
}

cv::Coroutine DragPlacePanel::LoadLayoutRoutine(cv::Str name, int32_t serial)
{
    auto* root = cv::New<VexraEngine::GameObject>();
    VexraEngine::GameObject::Internal_CreateGameObject(root, CV_LIT(u"PlacementLayout"));
    auto* asset = VexraEngine::Resources::Load<VexraEngine::TextAsset>(MenuParts::TextOf(DragPlacePanel::kLayoutTextPath) + name);
    if (asset == nullptr)
    {
        VexraEngine::Object::Destroy(root);
        co_return;
    }
    std::vector<PB::LayoutObject> objects;
    PB::ParseLayout(BoardUtf8(asset->get_text()), objects);
    co_yield nullptr;
    if (serial != loadSerial)
    {
        VexraEngine::Object::Destroy(root);
        co_return;
    }

    const cv::Str folder = MenuParts::TextOf(DragPlacePanel::kPrefabFolder) + BoardText(PB::kLayoutNamePrefix) + MenuParts::TextOf(DragPlacePanel::kPrefabFolderEnd);
    for (const PB::LayoutObject& object : objects)
    {
        if (!PB::InBounds(object))
            continue;
        const cv::Str objectName = BoardText(object.name);
        System::Object* cached = nullptr;
        auto* prefab = prefabCache->TryGetValue(objectName, cached) ? static_cast<VexraEngine::GameObject*>(cached) : nullptr;
        if (prefab == nullptr)
        {
            prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(folder + objectName);
            if (prefab == nullptr)
                continue;
            prefabCache->set_Item(objectName, prefab);
        }
        auto* instance = VexraEngine::Object::Instantiate(prefab, root->get_transform());
        PB::BoardCell cell;
        if (PB::CellOf(object, instance->get_layer(), cell))
        {
            cells->Add(cell.position.x);
            cells->Add(cell.position.y);
            cells->Add(cell.placeable ? 1 : 0);
        }
    }
    co_yield nullptr;
    VexraEngine::Object::Destroy(root);
    if (serial != loadSerial)
        co_return;
    FillGrid();
    StartTileRefresh(true);
}

void DragPlacePanel::FillGrid()
{
    std::vector<PB::BoardCell> board;
    for (int32_t i = 0; i + 2 < cells->get_Count(); i += 3)
        board.push_back({{cells->get_Item(i), cells->get_Item(i + 1)}, cells->get_Item(i + 2) != 0});
    m_Grid.Fill(board);
}

void DragPlacePanel::StartTileRefresh(bool rebuild)
{
    if (tileRoutine != nullptr)
        StopCoroutine_Auto(tileRoutine);
    tileRoutine = StartCoroutine(RefreshTilesRoutine(rebuild));
}

cv::Coroutine DragPlacePanel::RefreshTilesRoutine(bool rebuild)
{
    if (tileContainer == nullptr || tilePrefab == nullptr)
        co_return;
    if (rebuild)
        for (int32_t i = 0; i < tileContainer->get_childCount(); ++i)
            tileContainer->GetChild(i)->get_gameObject()->SetActive(false);
    int32_t index = 0;
    float alpha = 2.0f;
    int32_t rowCounter = 0;
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    const ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f);
    const ColorRGBAf gray(0.5f, 0.5f, 0.5f, 1.0f);
    for (int32_t row = PB::kFirstRow; row > PB::kRowEnd; --row)
    {
        if (rebuild)
            co_yield cv::New<VexraEngine::WaitForSeconds>(kRowDelay);
        for (int32_t column = PB::kFirstColumn; column < PB::kColumnEnd; ++column)
        {
            VexraEngine::Transform* tile = nullptr;
            if (index < tileContainer->get_childCount())
                tile = tileContainer->GetChild(index);
            else
            {
                tile = NGUI::NGUITools::AddChild(tileContainer->get_gameObject(), tilePrefab)->get_transform();
                tile->set_localPosition(GameSceneManager::GridItemOffset(PB::kRowSpan * PB::kColumnCount,
                                                                         PB::kColumnCount, index, -80.0f, 80.0f));
                tile->get_gameObject()->set_name(
                    BoardText(PB::TileName({row - PB::kBoardOrigin, column - PB::kBoardOrigin})));
            }
            tile->get_gameObject()->SetActive(true);
            SetBoardOccupant(tile, 0);
            const bool usable = m_Grid.IsPlaceable(row, column);
            if (auto* tag = tile->GetComponent<IntTag>())
                tag->set_Value(usable ? PB::TileCode(m_Grid, row, column) : 0);
            if (auto* sprite = BoardComponentAt<NGUI::UISprite>(BoardChildPath(tile, {0})))
            {
                sprite->set_spriteName(MenuParts::TextOf(usable ? kUsableSprite : kBlockedSprite));
                sprite->set_color(usable ? (rowCounter <= 5 ? white : red) : gray);
                sprite->set_alpha(std::clamp(alpha, 0.2f, 1.0f));
            }
            ++index;
        }
        ++rowCounter;
        alpha -= 0.2f;
    }

    // The units: on the tile of their stored position, else on the first free usable tile.
    const int32_t count = std::min(placement != nullptr ? placement->PositionCount() : 0, units->get_Count());
    for (int32_t i = 0; i < count; ++i)
    {
        CharacterUnitModel* unit = units->get_Item(i);
        const int64_t owner = unit->GetUnitKey();
        VexraEngine::Transform* tile = tileContainer->Find(
            BoardText(PB::TileName({placement->PositionX(i), placement->PositionY(i)})));
        if (tile != nullptr && BoardTileCode(tile) != 0 && BoardOccupant(tile) == 0)
        {
            SetBoardOccupant(tile, owner);
            PlaceUnitIcon(i, unit->GetDisplayName(), tile, owner);
            continue;
        }
        for (int32_t t = 0; t < tileContainer->get_childCount(); ++t)
        {
            VexraEngine::Transform* free = tileContainer->GetChild(t);
            if (BoardTileCode(free) == 0 || BoardOccupant(free) != 0)
                continue;
            SetBoardOccupant(free, owner);
            const PB::GridPoint point = PB::PositionOfCode(BoardTileCode(free));
            placement->SetPosition(i, point.x, point.y);
            PlaceUnitIcon(i, unit->GetDisplayName(), free, owner);
            dirty = true;
            break;
        }
    }
    SortIconDepth();
}

void DragPlacePanel::PlaceUnitIcon(int32_t index, cv::Str spriteName, VexraEngine::Transform* tile, int64_t owner)
{
    if (index < 0 || index >= icons->get_Count())
        return;
    VexraEngine::Transform* icon = IconAt(index);
    icon->get_gameObject()->SetActive(true);
    icon->SetParent(tile, true);
    icon->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
    if (auto* picture = BoardComponentAt<NGUI::UISprite>(BoardChildPath(icon, {0, 0})))
        picture->set_spriteName(spriteName);
    if (auto* tag = icon->GetComponent<LongTag>())
        tag->set_Value(owner);
}

void DragPlacePanel::SortIconDepth()
{
    cv::ScannedVector<VexraEngine::Transform*> shown;
    for (int32_t i = 0; i < icons->get_Count(); ++i)
    {
        VexraEngine::Transform* icon = IconAt(i);
        if (icon == nullptr || !icon->get_gameObject()->get_activeInHierarchy() || icon->get_childCount() == 0)
            continue;
        shown.push_back(icon->GetChild(0));
    }
    std::stable_sort(shown.begin(), shown.end(), [](VexraEngine::Transform* a, VexraEngine::Transform* b) {
        return a->get_position().y > b->get_position().y;
    });
    for (size_t j = 0; j < shown.size(); ++j)
        if (auto* panel = shown[j]->GetComponent<NGUI::UIPanel>())
            panel->set_depth(static_cast<int32_t>(j) + 5);
}

void DragPlacePanel::SwitchLayout(int32_t level)
{
    if (level == layoutLevel)
        return;
    layoutLevel = level;
    LoadLayout(BoardText(PB::LayoutName(layoutLevel)));
    if (placement != nullptr)
        placement->level = layoutLevel;
}

void DragPlacePanel::OnClickNextLayout() { SwitchLayout(PB::NextLevel(layoutLevel)); }

void DragPlacePanel::OnClickPreviousLayout() { SwitchLayout(PB::PreviousLevel(layoutLevel)); }

void DragPlacePanel::OnClickResetPlacement()
{
    if (placement == nullptr)
        return;
    placement->ResetPositions();
    StartCoroutine(RefreshTilesRoutine(true));
}

bool DragPlacePanel::HasChanges()
{
    return placement != nullptr && PB::HasChanges(dirty, placement->level, placement->value2, savedLevel, savedValue2);
}

void DragPlacePanel::Close()
{
    if (HasChanges())
        PlacementRecordStore::get_Instance()->SavePlacementRecord();
    // What was just saved is the saved state: another close without a change sends nothing.
    dirty = false;
    if (placement != nullptr)
    {
        savedLevel = placement->level;
        savedValue2 = placement->value2;
    }
}

void DragPlacePanel::OnPressUnitIcon()
{
    NGUI::UIEventTrigger* trigger = NGUI::UIEventTrigger::current;
    if (trigger == nullptr || tileContainer == nullptr)
        return;
    VexraEngine::Transform* icon = trigger->get_transform();
    const int64_t owner = LongTag::ValueOn(icon, 0);
    VexraEngine::Transform* origin = nullptr;
    for (int32_t t = 0; t < tileContainer->get_childCount() && origin == nullptr; ++t)
        if (BoardOccupant(tileContainer->GetChild(t)) == owner)
            origin = tileContainer->GetChild(t);
    StartCoroutine(DragRoutine(origin, icon));
}

cv::Coroutine DragPlacePanel::DragRoutine(VexraEngine::Transform* originTile, VexraEngine::Transform* icon)
{
    if (icon == nullptr || originTile == nullptr || dropMarker == nullptr)
        co_return;
    bool offsetCaptured = false;
    Vector3f grabOffset(0.0f, 0.0f, 0.0f);
    dropMarker->get_gameObject()->SetActive(true);
    const int64_t draggedOwner = LongTag::ValueOn(icon, 0);
    VexraEngine::Transform* nearestTile = nullptr;
    int32_t nearestIndex = -1;
    // The kit's event camera converts the pointer; without one the screen point is used as it is.
    VexraEngine::Camera* camera = nullptr;
    if (auto* eventCamera = VexraEngine::Object::FindObjectOfType<NGUI::UICamera>())
        camera = eventCamera->GetComponent<VexraEngine::Camera>();
    while (VexraEngine::Input::get_anyKey())
    {
        const Vector3f pointerScreen = VexraEngine::Input::get_mousePosition();
        Vector3f pointerWorld = camera != nullptr ? camera->ScreenToWorldPoint(pointerScreen) : pointerScreen;
        pointerWorld.z = 0.0f;
        if (!offsetCaptured)
        {
            grabOffset = icon->get_position() - pointerWorld;
            offsetCaptured = true;
        }
        icon->set_position(pointerWorld + grabOffset);
        const Vector3f at = icon->get_position();
        // The frame's tiles in child order, the search the rules define over them.
        std::vector<PB::DragTile> frameTiles;
        frameTiles.reserve(static_cast<size_t>(tileContainer->get_childCount()));
        for (int32_t t = 0; t < tileContainer->get_childCount(); ++t)
        {
            VexraEngine::Transform* tile = tileContainer->GetChild(t);
            const Vector3f position = tile->get_position();
            frameTiles.push_back({position.x, position.y, BoardTileCode(tile), BoardOccupant(tile)});
        }
        nearestIndex = PB::NearestDropTile(frameTiles, at.x, at.y, draggedOwner, nearestIndex);
        if (nearestIndex >= 0 && nearestIndex < tileContainer->get_childCount())
            nearestTile = tileContainer->GetChild(nearestIndex);
        if (nearestTile != nullptr)
            dropMarker->set_localPosition(nearestTile->get_localPosition());
        co_yield nullptr;
    }

    dropMarker->get_gameObject()->SetActive(false);
    if (nearestTile == nullptr)
        co_return;
    icon->SetParent(nearestTile, true);
    icon->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
    dropMarker->set_localPosition(originTile->get_localPosition());
    SetBoardOccupant(originTile, 0);
    if (BoardOccupant(nearestTile) != 0)
        co_return;
    const int64_t occupant = LongTag::ValueOn(icon, 0);
    SetBoardOccupant(nearestTile, occupant);
    const int32_t code = BoardTileCode(nearestTile);
    const int32_t row = code / 1000;
    const int32_t column = (code % 1000) / 10;
    if (!m_Grid.Has(row, column))
    {
        MessageBoxManager::ShowMessageKey(MenuParts::TextOf(DragPlacePanel::kNoCellKey));
        co_return;
    }
    if (code < PB::kFirstDropCode)
    {
        MessageBoxManager::ShowMessageKey(MenuParts::TextOf(DragPlacePanel::kRefusedKey));
        co_return;
    }
    for (int32_t i = 0; placement != nullptr && i < units->get_Count(); ++i)
        if (units->get_Item(i)->GetUnitKey() == occupant)
        {
            if (i < placement->PositionCount())
                placement->SetPosition(i, row - PB::kBoardOrigin, column - PB::kBoardOrigin);
            break;
        }
    StartTileRefresh(false);
    dirty = true;
}
}  // namespace Game
