#include "Game/UI/Screens/Board/CharacterBoardPanel.h"

#include <algorithm>
#include <climits>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/GameFieldManager.h"
#include "Game/Flow/GameSceneManager.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Player/ItemInventory.h"
#include "Game/Player/NodeBoardManager.h"
#include "Game/Player/UnitRosterManager.h"
#include "Game/Player/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/MessageBoxManager.h"
#include "Game/UI/PopupSetupPanels.h"
#include "Game/UI/ScreenParts.h"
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
const ColorRGBAf kBoardGrey(0.5f, 0.5f, 0.5f, 1.0f);

int32_t BoardSaturate(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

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

cv::Str BoardOwnedNeeded(int32_t owned, int32_t needed)
{
    return cv::Concat({cv::DecimalText(owned), CV_LIT(CharacterBoardPanel::kSeparator), cv::DecimalText(needed)});
}

cv::Str BoardLevelText(int32_t level) { return cv::Concat({CV_LIT(CharacterBoardPanel::kLevelPrefix), cv::DecimalText(level)}); }

int32_t BoardOwnedMaterial(SceneObjectRecord* definition)
{
    return definition != nullptr ? MaterialInventory::get_Instance()->GetValueByKey(definition->materialKey) : 0;
}

// The next level's stat value, bounded at the top level.
int32_t BoardNextValue(SceneObjectRecord* definition, int32_t level)
{
    return SceneObjectTable::ValueAt(definition, level == INT32_MAX ? level : level + 1);
}
}  // namespace

int32_t CharacterBoardPanel::NodeCost(SceneObjectRecord* node, int32_t level)
{
    if (node == nullptr)
        return 0;
    if (level <= 0)
        return node->costBase;
    return BoardSaturate(int64_t{node->costBase} + int64_t{level} * node->costPerLevel);
}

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
            if (code >= 1 && code <= kStatCount && node->level > 0)
                sums[code - 1] = std::clamp<int64_t>(sums[code - 1] + SceneObjectTable::ValueAt(definition, node->level),
                                                     INT32_MIN, INT32_MAX);
        }
    }
    for (int32_t i = 0; i < kStatCount; ++i)
        bonuses[i] = static_cast<int32_t>(sums[i]);
}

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
    if (auto* unit = cv::As<CharacterUnitModel>(owner))
        serial = unit->GetUnitKey();
    else if (owner != nullptr && owner->GetClass() == cv::TypeOf<int64_t>())
        serial = cv::UnboxAs<int64_t>(owner);
    else if (owner != nullptr && owner->GetClass() == cv::TypeOf<int32_t>())
        serial = cv::UnboxAs<int32_t>(owner);
    Setup(serial, id);
}

void CharacterBoardPanel::Initialise()
{
    boardArea = ChildAt(get_transform(), 0);
    pagesRoot = ChildAt(boardArea, {0, 0});
    if (pagesRoot == nullptr || !IsLive(nodePrefab))
    {
        GameLog::Error(CV_LIT(u"Popup 8 has no pages or no node prefab: no slots are built"));
        return;
    }
    for (int32_t page = 0; page < kPageCount; ++page)
    {
        VexraEngine::Transform* pageRoot = ChildAt(pagesRoot, page);
        if (pageRoot == nullptr)
            continue;
        for (int32_t slot = 0; slot < kSlotsPerPage; ++slot)
        {
            VexraEngine::GameObject* node = NGUI::NGUITools::AddChild(pageRoot->get_gameObject(), nodePrefab);
            if (auto* button = node->GetComponent<NGUI::UIButton>(); IsLive(button))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&CharacterBoardPanel::OnNodeClicked>(this));
            node->get_transform()->set_localRotation(Quaternionf(0, 0, 0, 1));
        }
    }
}

void CharacterBoardPanel::Setup(int64_t serial, int32_t id)
{
    // The slots are built at the first set-up when the scene sent no Initialise before it.
    if (pagesRoot == nullptr)
        Initialise();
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

bool CharacterBoardPanel::Reset()
{
    if (auto* scroll = PartOf<NGUI::UIScrollView>(boardArea))
        scroll->ResetPosition();
    CloseNodeDetail();
    GameFieldManager* guides = GameFieldManager::GetInstance();
    return guides != nullptr && guides->CanInteract(kGuideKind);
}

void CharacterBoardPanel::ContinueGuide()
{
    const int32_t before = guideStep++;
    if (before > 1)
        return;
    if (GameFieldManager* guides = GameFieldManager::GetInstance())
        guides->Show(kGuideKind, guideStep, nullptr, cv::Bind<&CharacterBoardPanel::ContinueGuide>(this));
}

SceneObjectRecord* CharacterBoardPanel::DefinitionOf(ObjectPlacementRecord* cell) const
{
    if (cell == nullptr || cell->objectId == 0)
        return nullptr;
    return MasterDataRegistry::get_Instance()->get_SceneObjectTable()->Get(cell->objectId);
}

int32_t CharacterBoardPanel::LevelOf(ObjectPlacementRecord* cell) const
{
    return board != nullptr && cell != nullptr ? board->GetNodeLevel(cell->id) : 0;
}

void CharacterBoardPanel::BuildBoard()
{
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    CharacterRecord* character = data->get_CharacterTable()->Get(characterId);
    nodes = data->get_ObjectPlacementTable()->Board(character != nullptr ? character->groupKey : cv::Str(cv::EmptyString()));
    for (int32_t page = 0; page < kPageCount; ++page)
        BuildPage(page);
}

void CharacterBoardPanel::BuildPage(int32_t page)
{
    VexraEngine::Transform* pageRoot = ChildAt(pagesRoot, page);
    const int32_t first = kSlotsPerPage * page;
    const int32_t count = nodes != nullptr ? nodes->get_Count() : 0;
    int32_t fill = 1;
    bool rowEnabled = true;
    int32_t used = 0;
    for (int32_t row = 0; row < kRowCount; ++row)
    {
        const int32_t n = row + 1;
        const float y = kRowStep * static_cast<float>(row) + kRowBase;
        bool rowComplete = true;
        for (int32_t k = 0; k < n; ++k)
        {
            VexraEngine::Transform* slot = ChildAt(pageRoot, used + k);
            const int32_t index = first + used + k;
            ObjectPlacementRecord* cell = index < count ? nodes->get_Item(index) : nullptr;
            SceneObjectRecord* definition = DefinitionOf(cell);
            ScreenParts::SetShown(slot, definition != nullptr);
            if (definition == nullptr)
                continue;
            const int32_t level = LevelOf(cell);
            rowComplete = rowComplete && level > 0;
            if (slot == nullptr)
                continue;
            IntTag* tag = slot->GetComponent<IntTag>();
            if (!IsLive(tag))
                tag = slot->get_gameObject()->AddComponent<IntTag>();
            tag->set_Value(cell->id);
            auto* icon = PartAt<NGUI::UISprite>(slot, {0});
            BoardSprite(icon, definition->iconKey);
            const int32_t owned = BoardOwnedMaterial(definition);
            const int32_t needed = NodeCost(definition, level);
            auto* amounts = PartAt<NGUI::UILabel>(slot, {1});
            BoardText(amounts, BoardOwnedNeeded(owned, needed));
            auto* levelLabel = PartAt<NGUI::UILabel>(slot, {2});
            if (!rowEnabled)
                BoardText(levelLabel, cv::EmptyString());
            else
                BoardText(levelLabel, level > 0 ? BoardLevelText(level) : Localization::Get(CV_LIT(kNotYetKey)));
            if (icon != nullptr)
                icon->SetGreyed(!rowEnabled);
            BoardSprite(PartAt<NGUI::UISprite>(slot, {3}), rowEnabled ? definition->statKey : cv::Str(cv::EmptyString()));
            ScreenParts::SetShown(ChildAt(slot, {0, 0}), rowEnabled && owned >= needed);
            if (amounts != nullptr)
                amounts->set_color(!rowEnabled ? kBoardGrey : owned >= needed ? kBoardGreen : kBoardRed);
            const Vector3f offset = GameSceneManager::CenteredRowOffset(n, k, kSlotSpacing);
            slot->set_localPosition(Vector3f(offset.x, y, 0.0f));
        }
        used += n;
        // The bar fills over the complete rows from the top: a row without shown nodes after an
        // incomplete one does not fill it.
        if (rowEnabled && rowComplete)
        {
            const int32_t after = first + used;
            fill = after < count && after < first + kSlotsPerPage ? nodes->get_Item(after)->row : kRowCount;
        }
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
    for (int32_t i = 0; i < kStatCount; ++i)
        BoardText(PartAt<NGUI::UILabel>(statsBlock, {i}), cv::DecimalText(bonuses[kStatOrder[i]]));
}

void CharacterBoardPanel::ClearStats()
{
    for (int32_t i = 0; i < kStatCount; ++i)
        BoardText(PartAt<NGUI::UILabel>(statsBlock, {i}), CV_LIT(kPlaceholder));
}

void CharacterBoardPanel::OnNodeClicked()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!IsLive(button) || nodes == nullptr)
        return;
    const int32_t id = IntTag::ValueOn(button, 0);
    for (ObjectPlacementRecord* cell : *nodes)
        if (cell->id == id)
        {
            selectedNode = cell;
            ShowNodeDetail();
            return;
        }
}

void CharacterBoardPanel::ShowNodeDetail()
{
    SceneObjectRecord* definition = DefinitionOf(selectedNode);
    if (definition == nullptr)
        return;
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    const cv::Str materialKey = definition->materialKey;
    MaterialRecord* material = data->get_MaterialTable()->Find([&](MaterialRecord* r) { return r->nameKey == materialKey; });
    const int32_t owned = BoardOwnedMaterial(definition);
    if (board == nullptr)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kNotAvailableKey));
        return;
    }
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
    BoardText(PartAt<NGUI::UILabel>(nodeDetail, {2}), BoardLevelText(level));
    BoardText(PartAt<NGUI::UILabel>(nodeDetail, {4}), Localization::Get(cv::Concat({definition->statKey, CV_LIT(kDescriptionSuffix)})));
    VexraEngine::Transform* values = IsLive(nodeDetail) ? nodeDetail->Find(CV_LIT(kValuesName)) : nullptr;
    BoardText(PartAt<NGUI::UILabel>(values, {0}), cv::DecimalText(SceneObjectTable::ValueAt(definition, level)));
    BoardSprite(PartAt<NGUI::UISprite>(values, {0, 0}), definition->statKey);
    BoardText(PartAt<NGUI::UILabel>(values, {1}), cv::DecimalText(BoardNextValue(definition, level)));
    if (auto* amounts = PartAt<NGUI::UILabel>(nodeDetail, {3}))
    {
        amounts->set_text(BoardOwnedNeeded(owned, needed));
        amounts->set_color(owned < needed ? kBoardRed : kBoardGreen);
    }
}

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
    if (BoardOwnedMaterial(definition) < NodeCost(definition, level))
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kMaterialShortKey));
        return false;
    }
    auto* record = cv::New<UserValueRecord>(kLevelUpCommand);
    record->SetB(cv::DecimalText(unitSerial));
    record->SetC(cv::DecimalText(selectedNode->id));
    return RequestParams::Build(record, cv::Bind<&CharacterBoardPanel::OnLevelUpDone>(this));
}

void CharacterBoardPanel::OnLevelUpDone(UserValueRecord* answer)
{
    if (answer == nullptr || selectedNode == nullptr || board == nullptr)
        return;
    const int32_t level = CommonUtil::ToInt(answer->GetD().Get());
    if (level < 0)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Popup 8: the level-up answer's level {0} is negative; the board is kept"), level));
        return;
    }
    board->SetNodeLevel(selectedNode->id, level);
    BuildBoard();
    ShowStats();
    ShowNodeDetail();
}

void RegisterBoardClasses(cv::Image* image)
{
    cv::RegisterClass<CharacterBoardPanel>(image);
    cv::RegisterClass<PrizeBoxRequests>(image);
    cv::RegisterClass<PrizeBoxPanel>(image);
    cv::RegisterClass<BoardPrizeRun>(image);
}
}  // namespace Game
