/*
 * Builds a grid of character tiles from the master table and shows the player's progress on them.
 * BuildTiles creates the tiles, sets their pictures and wires their buttons; RefreshTiles then
 * updates ownership, rank, texts and board total, and does nothing until there is a grid. The
 * character id in a tile's IntTag links the two: refreshing and the button handlers both start
 * from it. BuildTiles adds to the grid without clearing it, so it is to be called once.
 */
#include "Game/UI/Screens/Collection/CharacterCollectionPanel.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterText.h"
#include "Game/Player/Units/NodeBoardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Collection/CharacterEntryListPanel.h"
#include "Game/UI/Screens/Collection/CollectionEntriesRun.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
using ScreenParts::ChildAt;
using ScreenParts::IsLive;
using ScreenParts::PartAt;
using ScreenParts::PartOf;

namespace CollectionParts
{
CharacterTable* Characters() { return MasterDataRegistry::get_Instance()->get_CharacterTable(); }

void ShowText(NGUI::UILabel* label, cv::Str text)
{
    if (label != nullptr)
        label->set_text(text);
}

// Serves character and class ids alike: id 12 gives the digits 12 followed by kTextSuffix.
cv::Str KeyOf(int32_t id) { return cv::ConcatParts({cv::DecimalDigits(id), CV_LIT(CharacterCollectionPanel::kTextSuffix)}); }

void Wire(VexraEngine::Transform* button, NGUI::EventDelegate::Callback* callback)
{
    // A prefab without this button is simply left unwired.
    if (auto* kit = PartOf<NGUI::UIButton>(button))
        NGUI::EventDelegate::Add(kit->onClick, callback);
}
}  // namespace CollectionParts

// Picks the sprite name in steps: the text of the name key when the character has an entry and
// that text is not empty, otherwise the asset key. A null row or a null asset key gives an empty
// string, so the caller can set the result as it is.
cv::Str CharacterCollectionPanel::PictureName(CharacterRecord* row)
{
    if (row == nullptr)
        return cv::EmptyString();
    if (CharacterText::HasEntry(row->id))
    {
        const cv::Str text = CharacterText::GetText(row->nameKey);
        if (text.Length() > 0)
            return text;
    }
    return row->assetKey.IsNull() ? cv::Str(cv::EmptyString()) : row->assetKey;
}

void CharacterCollectionPanel::BuildTiles()
{
    grid = ChildAt(get_transform(), {0, 0});
    if (grid == nullptr || !IsLive(tilePrefab))
    {
        GameLog::Error(CV_LIT(u"The character collection has no grid or no tile prefab: no tiles are built"));
        return;
    }
    CharacterTable* table = CollectionParts::Characters();
    const int32_t count = table->Count();
    for (int32_t i = kFirstRow; i < count; ++i)
    {
        CharacterRecord* row = table->GetAt(i);
        // Ends the loop instead of skipping the row, so the table must hold the wanted characters
        // without a gap and before any row numbered above kLastNumber.
        if (row == nullptr || row->no > kLastNumber)
            break;
        VexraEngine::GameObject* tile = NGUI::NGUITools::AddChild(grid->get_gameObject(), tilePrefab);
        VexraEngine::Transform* t = tile->get_transform();
        if (auto* picture = PartAt<NGUI::UISprite>(t, {0}))
            picture->set_spriteName(PictureName(row));
        // Cells count from zero while i starts at kFirstRow, so the row at kFirstRow takes cell 0
        // and the next one cell 1.
        t->set_localPosition(GameSceneManager::BlockGridOffset(count - kFirstRow, kColumns, i - kFirstRow, kCellWidth, kCellHeight));
        // A tag already on the prefab is reused; one is added only when it is missing, so every
        // tile built here carries its id.
        IntTag* tag = tile->GetComponent<IntTag>();
        if (!IsLive(tag))
            tag = tile->AddComponent<IntTag>();
        tag->set_Value(row->id);
        // Child 1 groups the three buttons, and their order decides which popup each opens.
        // ClickedCharacterId relies on this depth, so a change of nesting must be made there too.
        VexraEngine::Transform* buttons = ChildAt(t, 1);
        CollectionParts::Wire(ChildAt(buttons, 0), cv::Bind<&CharacterCollectionPanel::OpenPopup39>(this));
        CollectionParts::Wire(ChildAt(buttons, 1), cv::Bind<&CharacterCollectionPanel::OpenPopup8>(this));
        CollectionParts::Wire(ChildAt(buttons, 2), cv::Bind<&CharacterCollectionPanel::OpenPopup40>(this));
    }
}

void CharacterCollectionPanel::RefreshTiles()
{
    if (!IsLive(grid))
        return;
    for (int32_t i = 0; i < grid->get_childCount(); ++i)
        RefreshTile(grid->GetChild(i));
}

void CharacterCollectionPanel::RefreshTile(VexraEngine::Transform* tile)
{
    CharacterRecord* row = CollectionParts::Characters()->Get(IntTag::ValueOn(tile, 0));
    // Set both ways, so a tile hidden for want of a record comes back once its id resolves again.
    tile->get_gameObject()->SetActive(row != nullptr);
    if (row == nullptr)
        return;
    // Owning means that the roster has a unit of this character. Without one only the picture
    // turns grey; rank, texts and board total are still filled in.
    const bool owned = UnitRosterManager::get_Instance()->FindByCharacterId(row->id) != nullptr;
    if (auto* picture = PartAt<NGUI::UISprite>(tile, {0}))
        picture->SetGreyed(!owned);
    CharacterRankTable* ranks = MasterDataRegistry::get_Instance()->get_CharacterRankTable();
    const int32_t rank = ranks->GetRank(row->id);
    VexraEngine::Transform* buttons = ChildAt(tile, 1);
    CollectionParts::ShowText(PartAt<NGUI::UILabel>(buttons, {0, 0}), cv::DecimalText(rank));
    if (auto* sprite = PartAt<NGUI::UISprite>(buttons, {0, 1}))
        sprite->set_spriteName(ranks->GetRankSprite(rank));
    CollectionParts::ShowText(PartAt<NGUI::UILabel>(tile, {2}), Localization::Get(CollectionParts::KeyOf(row->id)));
    CollectionParts::ShowText(PartAt<NGUI::UILabel>(tile, {3}), Localization::Get(CollectionParts::KeyOf(row->classId)));
    NodeBoard* board = NodeBoardManager::get_Instance()->GetBoard(row->id);
    // A character without a board shows 0.
    CollectionParts::ShowText(PartAt<NGUI::UILabel>(buttons, {1, 0}), cv::DecimalText(board != nullptr ? board->GetTotal() : 0));
}

// Climbs from the clicked button to the button group and from there to the tile, whose tag holds
// the id. The result is 0 when there is no live button or a parent is missing, and the three
// handlers below take 0 as nothing to open.
int32_t CharacterCollectionPanel::ClickedCharacterId()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!IsLive(button))
        return 0;
    VexraEngine::Transform* row = button->get_transform()->get_parent();
    VexraEngine::Transform* tile = IsLive(row) ? row->get_parent() : nullptr;
    return IsLive(tile) ? IntTag::ValueOn(tile, 0) : 0;
}

void CharacterCollectionPanel::OpenPopup39()
{
    if (const int32_t id = ClickedCharacterId(); id != 0)
        PopupManager::GetInstance()->ShowPopup39(cv::BoxValue<int32_t>(id));
}

void CharacterCollectionPanel::OpenPopup8()
{
    if (const int32_t id = ClickedCharacterId(); id != 0)
        PopupManager::GetInstance()->ShowPopup8(nullptr, cv::BoxValue<int32_t>(id));
}

void CharacterCollectionPanel::OpenPopup40()
{
    if (const int32_t id = ClickedCharacterId(); id != 0)
        PopupManager::GetInstance()->ShowPopup40Variant2(id);
}

// Registers the component classes of the collection screens with the given image; a further
// component of these screens needs its own line here.
void RegisterCollectionClasses(cv::Image* image)
{
    cv::RegisterClass<CharacterCollectionPanel>(image);
    cv::RegisterClass<CharacterEntryListPanel>(image);
    cv::RegisterClass<CollectionEntriesRun>(image);
}
}  // namespace Game
