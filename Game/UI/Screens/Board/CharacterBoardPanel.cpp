/*
 * Draws a character's node board as pages of triangular rows, totals its stat bonuses, and runs
 * the detail view and level-up of a single node. A set-up call reaches Setup, which picks the unit
 * and its board, and BuildBoard then redraws page by page. Slot parts and board cells share one
 * flat index, page times slots per page plus slot, and BuildPage relies on the two lists staying
 * in step. A click finds its cell through the tag on the slot; a level-up goes out as a request,
 * and its answer changes the level and redraws the board, the stats and the detail.
 */
#include "Game/UI/Screens/Board/CharacterBoardPanel.h"

#include <algorithm>
#include <climits>
#include <string>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Units/NodeBoardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupSetupPanels.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Board/BoardPrizeRun.h"
#include "Game/UI/Screens/Board/PrizeBoxPanel.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
using ScreenParts::ChildAt;
using ScreenParts::IsLive;
using ScreenParts::PartAt;
using ScreenParts::PartOf;

const ColorRGBAf kBoardGreen(0.0f, 1.0f, 0.0f, 1.0f);
const ColorRGBAf kBoardRed(1.0f, 0.0f, 0.0f, 1.0f);
// Serves both the amounts of rows not yet open and, in CloseNodeDetail, the background picture's
// tint, so a change here shows in both places.
const ColorRGBAf kBoardGrey(0.5f, 0.5f, 0.5f, 1.0f);

// Bounds instead of wrapping: 3000000000 becomes 2147483647.
int32_t BoardSaturate(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Callers hand in the result of PartAt directly; a missing or destroyed label is null by then and
// is skipped.
void BoardText(NGUI::UILabel* label, cv::Str text)
{
    if (label != nullptr)
        label->set_text(text);
}

void BoardSprite(NGUI::UISprite* sprite, cv::Str name)
{
    if (sprite != nullptr)
        sprite->set_spriteName(name);
}

// Appends the decimal digits of a value (its sign included) at `at`; gives the new end.
char16_t* BoardDigits(char16_t* at, int32_t value)
{
    // Widened first because the negative of INT32_MIN does not fit in 32 bits.
    int64_t wide = value;
    if (wide < 0)
    {
        *at++ = u'-';
        wide = -wide;
    }
    // The longest magnitude, 2147483648, takes ten digits; the sign has already gone straight to
    // the output.
    char16_t digits[12];
    int32_t n = 0;
    // The body runs at least once, so 0 is written as one digit. Digits come out lowest first and
    // are copied back in reverse: 305 is gathered as 5, 0, 3.
    do
    {
        digits[n++] = static_cast<char16_t>(u'0' + wide % 10);
        wide /= 10;
    } while (wide != 0);
    while (n > 0)
        *at++ = digits[--n];
    return at;
}

// Copies without the closing zero and gives the new end, so calls can be nested; the text's length
// is later taken from the end pointer.
char16_t* BoardLiteral(char16_t* at, const char16_t* text)
{
    while (*text != 0)
        *at++ = *text++;
    return at;
}

// The slots' texts are drawn often (a whole page at each redraw, where mostly one node changed):
// each is made in one buffer and becomes a string only when the label shows another text.
void BoardShowUnits(NGUI::UILabel* label, const char16_t* text, const char16_t* end)
{
    if (label == nullptr)
        return;
    const auto length = static_cast<int32_t>(end - text);
    const cv::Str shown = label->get_text();
    // The lengths are compared first, so the character comparison stays within both texts.
    if (!shown.IsNull() && shown.Length() == length && std::char_traits<char16_t>::compare(shown.Chars(), text, length) == 0)
        return;
    label->set_text(cv::Str(cv::NewString(text, length)));
}

void BoardShowOwnedNeeded(NGUI::UILabel* label, int32_t owned, int32_t needed)
{
    // Two numbers take at most 11 characters each with their signs, which leaves 26 for the
    // separator. The innermost call writes first: owned, separator, needed.
    char16_t text[48];
    char16_t* end = BoardDigits(BoardLiteral(BoardDigits(text, owned), CharacterBoardPanel::kSeparator), needed);
    BoardShowUnits(label, text, end);
}

void BoardShowLevel(NGUI::UILabel* label, int32_t level)
{
    // A level takes at most 11 characters, so the prefix may have up to 21.
    char16_t text[32];
    char16_t* end = BoardDigits(BoardLiteral(text, CharacterBoardPanel::kLevelPrefix), level);
    BoardShowUnits(label, text, end);
}

int32_t BoardOwnedMaterial(SceneObjectRecord* definition)
{
    return definition != nullptr ? MaterialInventory::get_Instance()->GetValueByKey(definition->materialKey) : 0;
}

// The next level's stat value, bounded at the top level.
int32_t BoardNextValue(SceneObjectRecord* definition, int32_t level)
{
    // Adding 1 to INT32_MAX would overflow, so that level is passed on unchanged.
    return SceneObjectTable::ValueAt(definition, level == INT32_MAX ? level : level + 1);
}
// The cell's node definition, looked up again only when the slot's cell, its object id or the
// definitions' table changed since the slot's last drawing.
SceneObjectRecord* BoardDefinition(BoardSlotParts* parts, ObjectPlacementRecord* cell, SceneObjectTable* table)
{
    const int32_t objectId = cell != nullptr ? cell->objectId : 0;
    // The object id is compared as well as the pointer because a cell record can be changed in
    // place, as BoardPrizeRun does. A null definition is cached too, so empty cells cost no lookup
    // on a redraw.
    if (parts->cell == cell && parts->objectId == objectId && parts->tableVersion == table->GetVersion())
        return parts->definition;
    parts->cell = cell;
    parts->objectId = objectId;
    parts->tableVersion = table->GetVersion();
    parts->definition = objectId != 0 ? table->Get(objectId) : nullptr;
    return parts->definition;
}

// The cell's level on the board, its node looked up again only when the slot's board, cell or the
// board's node count changed.
int32_t BoardLevel(BoardSlotParts* parts, NodeBoard* board, ObjectPlacementRecord* cell)
{
    if (board == nullptr || cell == nullptr)
        return 0;
    const int32_t count = board->nodes->get_Count();
    // A cell without a node caches null, and the count shows when a node has been added since. The
    // level itself is read from the node on each call, so a raised level needs no new lookup.
    if (parts->nodeBoard != board || parts->nodeLayoutId != cell->id || parts->nodeCount != count)
    {
        parts->nodeBoard = board;
        parts->nodeLayoutId = cell->id;
        parts->nodeCount = count;
        parts->node = board->Find(cell->id);
    }
    return parts->node != nullptr ? parts->node->level : 0;
}

// A slot's x in its row (the scene manager's centred row offset), the page's 21 worked out once.
float BoardSlotX(int32_t slot)
{
    static float xs[CharacterBoardPanel::kSlotsPerPage];
    static bool made = false;
    if (!made)
    {
        int32_t at = 0;
        // Rows lie end to end in the array: row 3 takes entries 3 to 5. BuildPage uses the same
        // numbering when it asks for used + k.
        for (int32_t n = 1; n <= CharacterBoardPanel::kRowCount; ++n)
            for (int32_t k = 0; k < n; ++k)
                xs[at++] = GameSceneManager::CenteredRowOffset(n, k, CharacterBoardPanel::kSlotSpacing).x;
        made = true;
    }
    return slot >= 0 && slot < CharacterBoardPanel::kSlotsPerPage ? xs[slot] : 0.0f;
}
}  // namespace

// The price of going from this level to the next. With a base of 10 and 5 per level, level 0 costs
// 10 and level 3 costs 10 + 3 * 5 = 25. The sum is made in 64 bits and then bounded; a null node
// costs 0.
int32_t CharacterBoardPanel::NodeCost(SceneObjectRecord* node, int32_t level)
{
    if (node == nullptr)
        return 0;
    if (level <= 0)
        return node->costBase;
    return BoardSaturate(int64_t{node->costBase} + int64_t{level} * node->costPerLevel);
}

// Walks the board's nodes, going from each layout id to its cell and from the cell to its
// definition. A node that lacks either, has no level, or has a stat code outside 1 to kStatCount
// adds nothing. A null board gives all zeros.
void CharacterBoardPanel::ComputeBonuses(NodeBoard* board, int32_t (&bonuses)[kStatCount])
{
    int64_t sums[kStatCount] = {};
    if (board != nullptr)
    {
        MasterDataRegistry* data = MasterDataRegistry::get_Instance();
        for (BoardNode* node : *board->nodes)
        {
            ObjectPlacementRecord* cell = data->get_ObjectPlacementTable()->Get(node->layoutId);
            SceneObjectRecord* definition = cell != nullptr ? data->get_SceneObjectTable()->Get(cell->objectId) : nullptr;
            const int32_t code = definition != nullptr ? SceneObjectTable::StatCode(definition->statKey) : 0;
            // Codes start at 1 and the array at 0. Each sum is bounded after each addition, so the
            // casts at the end lose nothing.
            if (code >= 1 && code <= kStatCount && node->level > 0)
                sums[code - 1] = std::clamp<int64_t>(sums[code - 1] + SceneObjectTable::ValueAt(definition, node->level),
                                                     INT32_MIN, INT32_MAX);
        }
    }
    for (int32_t i = 0; i < kStatCount; ++i)
        bonuses[i] = static_cast<int32_t>(sums[i]);
}

// Takes the owner at argument 0 and the character id at argument 1, for the two set-up calls;
// other calls are ignored. Without an id the panel is left as it was and an error is logged.
void CharacterBoardPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    int32_t id = 0;
    if (call != cv::Str(CV_LIT(kSetupCall)) && call != cv::Str(CV_LIT(kOpenerCall)))
        return;
    if (!ScreenParts::ArgNumber(args, 1, id))
    {
        GameLog::Error(CV_LIT(u"Popup 8: the set-up has no character id"));
        return;
    }
    System::Object* owner = ScreenParts::ArgAt(args, 0);
    int64_t serial = 0;
    // The owner may be a unit or its key boxed in 64 or 32 bits; the exact class is checked before
    // unboxing. Anything else leaves the serial 0, and Setup then looks for a unit by character
    // id.
    if (auto* unit = cv::As<CharacterUnitModel>(owner))
        serial = unit->GetUnitKey();
    else if (owner != nullptr && owner->GetClass() == cv::TypeOf<int64_t>())
        serial = cv::UnboxAs<int64_t>(owner);
    else if (owner != nullptr && owner->GetClass() == cv::TypeOf<int32_t>())
        serial = cv::UnboxAs<int32_t>(owner);
    Setup(serial, id);
}

// Makes the slots of all pages once and records each slot's widgets, so that a redraw need not
// search the children again.
void CharacterBoardPanel::Initialise()
{
    boardArea = ChildAt(get_transform(), 0);
    pagesRoot = ChildAt(boardArea, {0, 0});
    if (pagesRoot == nullptr || !IsLive(nodePrefab))
    {
        GameLog::Error(CV_LIT(u"Popup 8 has no pages or no node prefab: no slots are built"));
        return;
    }
    slotParts = cv::New<cv::List<BoardSlotParts*>>();
    for (int32_t page = 0; page < kPageCount; ++page)
    {
        VexraEngine::Transform* pageRoot = ChildAt(pagesRoot, page);
        for (int32_t slot = 0; slot < kSlotsPerPage; ++slot)
        {
            auto* parts = cv::New<BoardSlotParts>();
            // Added before the page is checked: a missing page still takes its 21 entries, and the
            // pages after it keep their indices.
            slotParts->Add(parts);
            if (pageRoot == nullptr)
                continue;
            VexraEngine::GameObject* node = NGUI::NGUITools::AddChild(pageRoot->get_gameObject(), nodePrefab);
            // All slots share this one handler; OnNodeClicked tells them apart by the button's
            // tag.
            if (auto* button = node->GetComponent<NGUI::UIButton>(); IsLive(button))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&CharacterBoardPanel::OnNodeClicked>(this));
            VexraEngine::Transform* t = node->get_transform();
            t->set_localRotation(Quaternionf(0, 0, 0, 1));
            parts->slot = t;
            parts->icon = PartAt<NGUI::UISprite>(t, {0});
            parts->check = ChildAt(t, {0, 0});
            parts->amounts = PartAt<NGUI::UILabel>(t, {1});
            parts->level = PartAt<NGUI::UILabel>(t, {2});
            parts->stat = PartAt<NGUI::UISprite>(t, {3});
            parts->tag = node->GetComponent<IntTag>();
            // BuildPage writes the cell id into this tag and clicks read it back, so a prefab
            // without one gets it here.
            if (!IsLive(parts->tag))
                parts->tag = node->AddComponent<IntTag>();
        }
    }
}

// Resolves the unit and the board, then draws. The character id and board are stored before
// BuildBoard because the drawing reads both.
void CharacterBoardPanel::Setup(int64_t serial, int32_t id)
{
    // The slots are built at the first set-up when the scene sent no Initialise before it.
    if (pagesRoot == nullptr)
        Initialise();
    // A serial of 0 means no unit was named, so the roster is asked for one of this character. If
    // it has none the serial stays 0: the stats show placeholders and OnLevelUpClicked refuses.
    if (serial == 0)
        if (CharacterUnitModel* unit = UnitRosterManager::get_Instance()->FindByCharacterId(id))
            serial = unit->GetUnitKey();
    unitSerial = serial;
    characterId = id;
    board = NodeBoardManager::get_Instance()->GetBoard(id);
    if (IsLive(backgroundRenderer))
        if (VexraEngine::Material* material = backgroundRenderer->get_material())
            material->set_mainTexture(CharacterPicture(id));
    BuildBoard();
    if (unitSerial != 0)
        ShowStats();
    else
        ClearStats();
}

// Returns the panel to its resting view and tells whether the guide for this screen may run;
// without a guide manager the answer is false.
bool CharacterBoardPanel::Reset()
{
    if (auto* scroll = PartOf<NGUI::UIScrollView>(boardArea))
        scroll->ResetPosition();
    CloseNodeDetail();
    GameFieldManager* guides = GameFieldManager::GetInstance();
    return guides != nullptr && guides->CanInteract(kGuideKind);
}

// Hands itself to the guide as the callback, so each finished step asks for the next. Counting
// from 0, it shows step 1, then step 2, and the third call ends the chain.
void CharacterBoardPanel::ContinueGuide()
{
    const int32_t before = guideStep++;
    if (before > 1)
        return;
    if (GameFieldManager* guides = GameFieldManager::GetInstance())
        guides->Show(kGuideKind, guideStep, nullptr, cv::Bind<&CharacterBoardPanel::ContinueGuide>(this));
}

// Object id 0 marks an empty cell, which has no definition. Callers take null as nothing to show
// or raise.
SceneObjectRecord* CharacterBoardPanel::DefinitionOf(ObjectPlacementRecord* cell) const
{
    if (cell == nullptr || cell->objectId == 0)
        return nullptr;
    return MasterDataRegistry::get_Instance()->get_SceneObjectTable()->Get(cell->objectId);
}

// Asks the board directly, for code that holds a cell but no slot; BoardLevel gives the drawing a
// cached answer.
int32_t CharacterBoardPanel::LevelOf(ObjectPlacementRecord* cell) const
{
    return board != nullptr && cell != nullptr ? board->GetNodeLevel(cell->id) : 0;
}

void CharacterBoardPanel::BuildBoard()
{
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    CharacterRecord* character = data->get_CharacterTable()->Get(characterId);
    // An unknown character asks for the board of an empty key instead of reading through null.
    nodes = data->get_ObjectPlacementTable()->Board(character != nullptr ? character->groupKey : cv::Str(cv::EmptyString()));
    for (int32_t page = 0; page < kPageCount; ++page)
        BuildPage(page);
}

// Draws one page from the top row down, opening a row only while all rows above it are complete.
// The flat index is first + used + k: on page 1, the second slot of the third row is 21 + 3 + 1 =
// 25. Cells past the end of the list hide their slots.
void CharacterBoardPanel::BuildPage(int32_t page)
{
    const int32_t first = kSlotsPerPage * page;
    const int32_t count = nodes != nullptr ? nodes->get_Count() : 0;
    const int32_t partCount = slotParts != nullptr ? slotParts->get_Count() : 0;
    int32_t fill = 1;
    bool rowEnabled = true;
    int32_t used = 0;
    // The material of the last node drawn and its owned amount (a page mostly shares a few).
    cv::Str ownedKey;
    int32_t ownedAmount = 0;
    SceneObjectTable* definitions = MasterDataRegistry::get_Instance()->get_SceneObjectTable();
    for (int32_t row = 0; row < kRowCount; ++row)
    {
        const int32_t n = row + 1;
        const float y = kRowStep * static_cast<float>(row) + kRowBase;
        // Starts true and falls only on a node at level 0, so a row of empty cells counts as
        // complete and does not block the rows below.
        bool rowComplete = true;
        for (int32_t k = 0; k < n; ++k)
        {
            const int32_t index = first + used + k;
            BoardSlotParts* parts = index < partCount ? slotParts->get_Item(index) : nullptr;
            VexraEngine::Transform* slot = parts != nullptr ? parts->slot : nullptr;
            ObjectPlacementRecord* cell = index < count ? nodes->get_Item(index) : nullptr;
            SceneObjectRecord* definition = parts != nullptr ? BoardDefinition(parts, cell, definitions) : DefinitionOf(cell);
            // The slot's parts were found with it: a live slot holds them (one check a slot).
            const bool live = IsLive(slot);
            if (live)
                slot->get_gameObject()->SetActive(definition != nullptr);
            if (definition == nullptr)
                continue;
            const int32_t level = parts != nullptr ? BoardLevel(parts, board, cell) : LevelOf(cell);
            // Comes before the live check, so a slot that could not be made still counts towards
            // its row and the rows below open as the data says.
            rowComplete = rowComplete && level > 0;
            if (!live)
                continue;
            if (parts->tag != nullptr)
                parts->tag->set_Value(cell->id);
            BoardSprite(parts->icon, definition->iconKey);
            // The pointers are compared first and the texts only when those differ; the inventory
            // is asked again just when the material changes from one node to the next.
            if (ownedKey.IsNull() || (ownedKey.Get() != definition->materialKey.Get() && ownedKey != definition->materialKey))
            {
                ownedKey = definition->materialKey;
                ownedAmount = BoardOwnedMaterial(definition);
            }
            const int32_t owned = ownedAmount;
            const int32_t needed = NodeCost(definition, level);
            // The numbers alone are not enough: the label's string is also compared by identity
            // with the one last written here, so a text set from elsewhere is replaced.
            if (parts->amounts != nullptr &&
                (parts->amountsText.IsNull() || parts->amounts->get_text().Get() != parts->amountsText.Get() ||
                 parts->shownOwned != owned || parts->shownNeeded != needed))
            {
                BoardShowOwnedNeeded(parts->amounts, owned, needed);
                parts->amountsText = parts->amounts->get_text();
                parts->shownOwned = owned;
                parts->shownNeeded = needed;
            }
            // A closed row shows no level, a raised node its number, and an open node at level 0
            // the not-yet text. The two other texts leave levelText alone; the identity check then
            // notices them when a number is due again.
            if (!rowEnabled)
                BoardText(parts->level, cv::EmptyString());
            else if (level > 0)
            {
                if (parts->level != nullptr && (parts->levelText.IsNull() || parts->shownLevel != level ||
                                                parts->level->get_text().Get() != parts->levelText.Get()))
                {
                    BoardShowLevel(parts->level, level);
                    parts->levelText = parts->level->get_text();
                    parts->shownLevel = level;
                }
            }
            else
                BoardText(parts->level, Localization::Get(CV_LIT(kNotYetKey)));
            if (parts->icon != nullptr)
                parts->icon->SetGreyed(!rowEnabled);
            BoardSprite(parts->stat, rowEnabled ? definition->statKey : cv::Str(cv::EmptyString()));
            // The mark needs both an open row and enough material for the next level, the same
            // test that turns the amounts green below.
            if (parts->check != nullptr)
                parts->check->get_gameObject()->SetActive(rowEnabled && owned >= needed);
            if (parts->amounts != nullptr)
                parts->amounts->set_color(!rowEnabled ? kBoardGrey : owned >= needed ? kBoardGreen : kBoardRed);
            slot->set_localPosition(Vector3f(BoardSlotX(used + k), y, 0.0f));
        }
        used += n;
        // The bar fills over the complete rows from the top: a row without shown nodes after an
        // incomplete one does not fill it.
        if (rowEnabled && rowComplete)
        {
            const int32_t after = first + used;
            // After complete rows 1 and 2, used is 3 and cell 3 is the first of the next row, so
            // the bar takes that cell's row number. At the end of the page or of the list it takes
            // the full row count.
            fill = after < count && after < first + kSlotsPerPage ? nodes->get_Item(after)->row : kRowCount;
        }
        // Once false it stays false. If row 2 has a node at level 0, row 2 itself is still drawn
        // open, and row 3 and those below are greyed.
        rowEnabled = rowEnabled && rowComplete;
    }
    if (VexraEngine::Transform* bar = ChildAt(pageFillBars, page))
    {
        const float scale = FillScale(fill);
        bar->set_localScale(Vector3f(scale, scale, scale));
    }
}

void CharacterBoardPanel::ShowStats()
{
    if (board == nullptr)
    {
        ClearStats();
        return;
    }
    int32_t bonuses[kStatCount];
    ComputeBonuses(board, bonuses);
    // The labels stand in their own order: label i shows the bonus at kStatOrder[i], not the one
    // at i.
    for (int32_t i = 0; i < kStatCount; ++i)
        BoardText(PartAt<NGUI::UILabel>(statsBlock, {i}), cv::DecimalText(bonuses[kStatOrder[i]]));
}

void CharacterBoardPanel::ClearStats()
{
    for (int32_t i = 0; i < kStatCount; ++i)
        BoardText(PartAt<NGUI::UILabel>(statsBlock, {i}), CV_LIT(kPlaceholder));
}

// Relies on NGUI setting UIButton::current for the length of the click callback, so it has to run
// from a button's onClick.
void CharacterBoardPanel::OnNodeClicked()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!IsLive(button) || nodes == nullptr)
        return;
    // The tag holds the cell's id as BuildPage last wrote it, not the slot's index. An id that
    // matches no cell leaves the selection unchanged.
    const int32_t id = IntTag::ValueOn(button, 0);
    for (ObjectPlacementRecord* cell : *nodes)
        if (cell->id == id)
        {
            selectedNode = cell;
            ShowNodeDetail();
            return;
        }
}

// Fills the detail view for the selected cell and darkens the board behind it. It also runs after
// a level-up to refresh an open view, so it sets each value afresh.
void CharacterBoardPanel::ShowNodeDetail()
{
    SceneObjectRecord* definition = DefinitionOf(selectedNode);
    if (definition == nullptr)
        return;
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    const cv::Str materialKey = definition->materialKey;
    // Needed for the material's id, from which the name's text key is built: id 12 gives 12
    // followed by kNameSuffix. Without a row the id is 0.
    MaterialRecord* material = data->get_MaterialTable()->Find([&](MaterialRecord* r) { return r->nameKey == materialKey; });
    const int32_t owned = BoardOwnedMaterial(definition);
    // Checked before anything is shown or dimmed, so a refusal leaves the screen as it was.
    if (board == nullptr)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kNotAvailableKey));
        return;
    }
    // From here to the hiding of the fill bars, each change has its counterpart in
    // CloseNodeDetail; a change added here needs one there.
    ScreenParts::SetShown(nodeDetail, true);
    if (auto* dim = PartOf<NGUI::UIPanel>(boardArea))
        dim->set_alpha(kDimmedAlpha);
    if (IsLive(backgroundRenderer))
        if (VexraEngine::Material* picture = backgroundRenderer->get_material())
            picture->SetColor(CV_LIT(kColourProperty), ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    ScreenParts::SetShown(pageFillBars, false);
    const int32_t level = LevelOf(selectedNode);
    const int32_t needed = NodeCost(definition, level);
    BoardSprite(PartAt<NGUI::UISprite>(nodeDetail, {0}), definition->iconKey);
    BoardText(PartAt<NGUI::UILabel>(nodeDetail, {1}),
              Localization::Get(cv::Concat({cv::DecimalText(material != nullptr ? material->id : 0), CV_LIT(kNameSuffix)})));
    BoardShowLevel(PartAt<NGUI::UILabel>(nodeDetail, {2}), level);
    BoardText(PartAt<NGUI::UILabel>(nodeDetail, {4}), Localization::Get(cv::Concat({definition->statKey, CV_LIT(kDescriptionSuffix)})));
    // Found by name, unlike the other parts, which go by child index: renaming this child in the
    // prefab would leave both values blank.
    VexraEngine::Transform* values = IsLive(nodeDetail) ? nodeDetail->Find(CV_LIT(kValuesName)) : nullptr;
    BoardText(PartAt<NGUI::UILabel>(values, {0}), cv::DecimalText(SceneObjectTable::ValueAt(definition, level)));
    BoardSprite(PartAt<NGUI::UISprite>(values, {0, 0}), definition->statKey);
    BoardText(PartAt<NGUI::UILabel>(values, {1}), cv::DecimalText(BoardNextValue(definition, level)));
    if (auto* amounts = PartAt<NGUI::UILabel>(nodeDetail, {3}))
    {
        BoardShowOwnedNeeded(amounts, owned, needed);
        amounts->set_color(owned < needed ? kBoardRed : kBoardGreen);
    }
}

// Undoes what ShowNodeDetail did to the board, the picture and the fill bars. It may be called
// with no detail open, as Reset does, since each step sets a fixed state.
void CharacterBoardPanel::CloseNodeDetail()
{
    ScreenParts::SetShown(nodeDetail, false);
    if (auto* dim = PartOf<NGUI::UIPanel>(boardArea))
        dim->set_alpha(1.0f);
    if (IsLive(backgroundRenderer))
        if (VexraEngine::Material* picture = backgroundRenderer->get_material())
            picture->SetColor(CV_LIT(kColourProperty), kBoardGrey);
    ScreenParts::SetShown(pageFillBars, true);
}

// Checks the unit, the selection, the row above, the top level and the material, in that order,
// and shows the message of the first of these that fails; a missing selection gives no message.
// True means the request was accepted for sending, not that the level has risen.
bool CharacterBoardPanel::OnLevelUpClicked()
{
    if (unitSerial == 0 || board == nullptr)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kNotAvailableKey));
        return false;
    }
    SceneObjectRecord* definition = DefinitionOf(selectedNode);
    if (definition == nullptr || nodes == nullptr)
        return false;
    // Rows count from 1, so row 1 has no row to wait for. A node in row 3 needs all nodes in row 2
    // of the same page at level 1 or more; empty cells are passed over.
    const int32_t previousRow = selectedNode->row - 1;
    if (previousRow > 0)
        for (ObjectPlacementRecord* cell : *nodes)
            if (cell->page == selectedNode->page && cell->objectId != 0 && cell->row == previousRow && LevelOf(cell) <= 0)
            {
                MessageBoxManager::ShowMessageKey(CV_LIT(kPreviousRowKey));
                return false;
            }
    const int32_t level = LevelOf(selectedNode);
    if (level >= definition->maxLevel)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kMaxLevelKey));
        return false;
    }
    // Priced from the current level, as on the slot: a node at level 0 needs costBase. Nothing is
    // taken from the inventory here.
    if (BoardOwnedMaterial(definition) < NodeCost(definition, level))
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kMaterialShortKey));
        return false;
    }
    auto* record = cv::New<UserValueRecord>(kLevelUpCommand);
    // B carries the unit's serial and C the id of the cell, not of its definition; both travel as
    // decimal text.
    record->SetB(cv::DecimalText(unitSerial));
    record->SetC(cv::DecimalText(selectedNode->id));
    return RequestParams::Build(record, cv::Bind<&CharacterBoardPanel::OnLevelUpDone>(this));
}

// Takes the new level from the answer's field D instead of adding 1 to the old one, so the board
// follows what was answered.
void CharacterBoardPanel::OnLevelUpDone(UserValueRecord* answer)
{
    if (answer == nullptr || selectedNode == nullptr || board == nullptr)
        return;
    const int32_t level = CommonUtil::ToInt(answer->GetD().Get());
    // Stops before the board is touched, so the level drawn so far stays. A level of 0 is
    // accepted.
    if (level < 0)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Popup 8: the level-up answer's level {0} is negative; the board is kept"), level));
        return;
    }
    // The level goes in first because all three redraws read it: BuildBoard for the slots and the
    // rows it may open, ShowStats for the totals, and ShowNodeDetail for the next cost and value.
    board->SetNodeLevel(selectedNode->id, level);
    BuildBoard();
    ShowStats();
    ShowNodeDetail();
}

// Registers the classes of the board, the prize box and the scripted run together. BoardSlotParts
// is among them, as Initialise makes its objects with cv::New and keeps them in a cv::List.
void RegisterBoardClasses(cv::Image* image)
{
    cv::RegisterClass<BoardSlotParts>(image);
    cv::RegisterClass<CharacterBoardPanel>(image);
    cv::RegisterClass<PrizeBoxRequests>(image);
    cv::RegisterClass<PrizeBoxPanel>(image);
    cv::RegisterClass<BoardPrizeRun>(image);
}
}  // namespace Game
