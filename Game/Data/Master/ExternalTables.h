#pragma once
// The master tables of the character, skill, stage, area, enemy, item and equipment data that the
// registry holds. Each table's record class, table class and rows come from its row source,
// Game/Data/<area>/Rows/<Table>.tsv (the fields, with their comments, are written there, once);
// this header adds what is written by hand: the lookups, checks and caches of the tables whose
// sources say "#extras" (defined in the areas' *Readers.cpp). The stage table receives the extra
// stage rows at the registry's start (MasterDataRegistry).
#include "Game/Data/Items/PoolDraws.h"
#include "Game/Data/Master/MasterRecordMacros.h"
#include "MasterRows/Characters/Tables.h"
#include "MasterRows/Enemies/Tables.h"
#include "MasterRows/Equipment/Tables.h"
#include "MasterRows/Items/Tables.h"
#include "MasterRows/Skills/Tables.h"
#include "MasterRows/Stages/Tables.h"

namespace Game
{
// --- characters ---------------------------------------------------------------------------------

GAME_TABLE_EXTRAS(LevelBandTable,
    // The level cap of a new unit of the band: the given cap when not 0; else capMin plus a draw
    // of draw(0, capMax - capMin) (upper bound excluded) when capMax - capMin is at least 1, else
    // capMin. 0 for null band.
    static int32_t DrawCap(LevelBandRecord* band, int32_t givenCap, int32_t (*draw)(int32_t min, int32_t max));
    // The number of the first band in row order whose skillSlots reaches the slot (1-3); 0 when no
    // band does, which counts the slot as open.
    int32_t SlotBand(int32_t slot););
GAME_TABLE_EXTRAS(CharacterLinkTable,
    // The pool's rows of positive weight in row order, and their weight sum.
    cv::List<CharacterLinkRecord*>* PoolRows(cv::Str poolKey);
    static int64_t PoolWeight(cv::List<CharacterLinkRecord*>* rows);
    // The character of the first pool row whose running weight total exceeds r (drawn in
    // [0, weight sum)); 0 for r outside that range or a character CharacterTable lacks.
    int32_t CharacterAt(cv::Str poolKey, int64_t r, CharacterTable* characters););
GAME_TABLE_EXTRAS(SceneObjectTable,
    // The stat code of a node stat text: 1-8 for the eight texts in order, 0 for any other or null.
    static int32_t StatCode(cv::Str statKey);
    // The node's stat value at the level: 0 for stat code 0 or no node, else
    // baseValue + valuePerLevel * (level - 1), saturated to 32 bits.
    static int32_t ValueAt(SceneObjectRecord* node, int32_t level);
    // The material cost of raising a cell standing at the level: costBase at level 0 or below, else
    // costBase + level * costPerLevel; 0 (cannot be raised) at maxLevel or above, for no node and
    // for a cost that is not positive.
    static int32_t RaiseCost(SceneObjectRecord* node, int32_t level););
GAME_TABLE_EXTRAS(ObjectPlacementTable,
    // A character's board: the cells whose key is the board key, in table order; empty for the
    // empty key.
    cv::List<ObjectPlacementRecord*>* Board(cv::Str groupKey););
GAME_TABLE_EXTRAS(CharacterRankTable,
    // The promotion row of the family text and band; null when none.
    CharacterRankRecord* FindPromotion(cv::Str familyKey, int32_t band);
    // A character's rank value, 0 when the table has none for the id. Least form: the rows are
    // priced per band and family and hold no value of a character, so every id reads 0 until the
    // characters' rank values are built into the table.
    int32_t GetRank(int32_t characterId);
    // The rank sprite: kRankSpritePrefix and the first band number, in row order, above the
    // value; past every band the highest band's, and band 0's in an empty table.
    static constexpr const char16_t kRankSpritePrefix[] = u"chara_rank_";
    cv::Str GetRankSprite(int32_t rank););
GAME_TABLE_EXTRAS(UpgradeCostTable,
    // The row that prices the cap steps of the band; null when none.
    UpgradeCostRecord* FindGrade(int32_t band););
GAME_TABLE_EXTRAS(CharacterSettingTable,
    // The material row of the band; null when none.
    CharacterSettingRecord* FindBand(int32_t band););
GAME_TABLE_EXTRAS(ThresholdTableB,
    // The bond levels (1-5) whose totals a rise of the points from one total to another crosses
    // (from < total <= to), lowest first; none when the points do not rise.
    cv::List<int32_t>* LevelsCrossed(int32_t from, int32_t to););
GAME_TABLE_EXTRAS(CharacterStageTable,
    // The stage of a count: the first of stages 1-5 whose range holds it, else stage 5 (null when
    // the table lacks it).
    CharacterStageRecord* StageOf(int32_t count););
GAME_TABLE_EXTRAS(LevelFormulaTable,
    // The feed value of a unit of the level and band: of the first row in row order whose level
    // matches, the band's column; 0 for a band outside 1-5 and for a level no row serves.
    int32_t ValueOf(int32_t level, int32_t band););
GAME_TABLE_EXTRAS(PresetValueTable,
    // Whether the rows of both keys the game flow's preset check needs are present.
    bool HoldsPresetKeys(););
GAME_TABLE_EXTRAS(BattleThresholdTable,
    // The attribute share lost at the condition: penaltyPercent / 100 of the first band in row
    // order that holds it; 0 (no loss) when no band does.
    float PenaltyFactor(int32_t condition););

// --- skills -------------------------------------------------------------------------------------

GAME_TABLE_EXTRAS(SkillLevelCostTable,
    // The first row in row order whose level is the given one; null when none.
    SkillLevelCostRecord* FindLevel(int32_t level);
    enum class Raise {
        Allowed,
        // At or above the cap, or at a level without a cost row (a server-set cap past the rows):
        // refused with the level-cap message.
        AtCap,
        // The unit's level-up counter is below the row's requirement.
        NeedsLevelUps,
    };
    // Whether a slot at the level may be raised under the cap by a unit with the counter.
    Raise CheckRaise(int32_t level, int32_t cap, int32_t levelUpCounter););

// --- items and materials ------------------------------------------------------------------------

GAME_TABLE_EXTRAS(MaterialTable,
    // The first row whose nameKey is the key; null when none.
    MaterialRecord* FindByKey(cv::Str key);
    // The held count after adding n to `held`: at most the material's maxStack, never below `held`
    // for a positive n; `held` unchanged for an unknown material.
    int32_t AddToStock(int32_t materialId, int32_t held, int32_t n););
GAME_TABLE_EXTRAS_WITH_FIELDS(SkillPoolTable, (CV_PRIVATE(poolRows)),
    // Rolls slots 1-3 from their pool keys in order: the rows of the key, less (for slots 2 and 3)
    // the skills the earlier slots drew, by weight (PickWeightedIndex). A slot whose key is the
    // no-pool key, or has no eligible row, or whose pick fails, keeps its value; the no-skill row
    // stores 0 and excludes nothing. A pool's rows come from the table's cache of rows by key.
    void RollSlots(const cv::Str (&keys)[3], int32_t (&slots)[3]);
    // The same roll, also giving the pool row each slot drew (null where the slot kept its value or
    // drew the no-skill row), so that a caller resolving the slots need not look the rows up again.
    void RollSlots(const cv::Str (&keys)[3], int32_t (&slots)[3], SkillPoolRecord* (&drawnRows)[3]);
    // The rows of a pool in row order with their skill ids and weights (the table's cache: read it
    // only); null for a key no row holds.
    PoolRows* GetPoolRows(cv::Str poolKey);
    // The skill a stored slot id resolves to, with its level; null for 0, an id without a row, or
    // a row whose skill SkillTable lacks.
    SkillRecord* ResolveSlot(int32_t slotId, int32_t* level);
    // The text that marks a slot without a pool; none of the pool keys.
    static cv::Str NoPoolKey();
    PoolRowsCache* poolRows = nullptr;);
// The item pools and the equipment drop pools: weighted pools that rewards name by key, whose rows
// of weight 0 or less take no part (neither drawn nor looked up). Each has:
// - GetPool: the rows of a pool in row order that take part in its draws; empty for a key no such
//   row holds;
// - the draw (PickItem, PickEquipment): a row by running total over those rows, exactly as
//   PickWeightedIndex walks them (a one-row pool takes no random number), through the table's
//   cache of each pool's running totals (PoolDraws.h); 0 for an empty pool, a failed pick or a
//   target id its table lacks;
// - IsValidPool: whether a reward may name the pool: it has rows and every row's target exists.
#define GAME_DETAIL_DRAWN_POOL_TABLE(Table, Record, Pick)                                            \
    GAME_TABLE_EXTRAS_WITH_FIELDS(Table, (CV_PRIVATE(drawCache)), cv::List<Record*>* GetPool(cv::Str poolKey); \
                                  int32_t Pick(cv::Str poolKey); bool IsValidPool(cv::Str poolKey);           \
                                  PoolDrawCache* drawCache = nullptr;)
GAME_DETAIL_DRAWN_POOL_TABLE(ItemPoolTable, ItemPoolRecord, PickItem);
GAME_DETAIL_DRAWN_POOL_TABLE(EquipmentDropPoolTable, EquipmentDropPoolRecord, PickEquipment);
#undef GAME_DETAIL_DRAWN_POOL_TABLE
GAME_TABLE_EXTRAS(MaterialPoolTable,
    // The rows of a pool in row order; empty for a key no row holds.
    cv::List<MaterialPoolRecord*>* GetPool(cv::Str poolKey);
    // A material drawn by weight (PickWeightedIndex); 0 for an empty pool, a failed pick or a
    // material id the material table lacks.
    int32_t PickMaterial(cv::Str poolKey);
    // Whether a reward may name the pool: it has rows and every row's material exists.
    bool IsValidPool(cv::Str poolKey););
// The equipment operation's price per equipment level. The screen finds a piece's row by its
// level, takes the material count of the piece's rarity and checks, in this order, that a piece is
// selected, that the level offers the operation, that the player holds enough of the material and
// enough of the first currency; a failed check changes nothing.
GAME_TABLE_EXTRAS(EquipmentLevelCostTable,
    // The first row in row order whose equipmentLevel is the level; null when none.
    EquipmentLevelCostRecord* FindLevel(int32_t level);
    // The material units a piece of the rarity needs at the row; 0 for a rarity outside 1-5 and for
    // no row.
    static int32_t MaterialCount(EquipmentLevelCostRecord* row, int32_t rarity);
    enum class Operation {
        Allowed,
        // No piece is selected (its id is 0 or less).
        NoPiece,
        // The level has no row, or its currencyCost is 0 or less (levels 1 and 5).
        NotOffered,
        // No stock entry of the material, or fewer units than the count.
        ShortOfMaterial,
        // A first-currency balance below currencyCost.
        ShortOfCurrency,
    };
    // Whether the operation may start on the piece of the level and rarity, for a player holding
    // `held` units of the material (null: no stock entry) and the balance of the first currency.
    Operation CheckOperation(int64_t pieceId, int32_t level, int32_t rarity, const int32_t* held,
                             int64_t balance););

// --- equipment ----------------------------------------------------------------------------------

// The equipment catalogue: 2,625 kinds of piece, looked up by id, by name key (FindByNameKey) and
// by level, rarity and slot (FindForList).
GAME_TABLE_EXTRAS(EquipmentTable,
    // The first row whose nameKey is the text; null when none.
    EquipmentRecord* FindByNameKey(cv::Str nameKey);
    // The rows of the level and rarity whose category goes into the slot, in row order.
    cv::List<EquipmentRecord*>* FindForList(int32_t level, int32_t rarity, int32_t slot););
// The 20 equipment categories: the first row whose categoryKey is a piece's or a class's key is
// its category; the rows of one group key share a slot.
GAME_TABLE_EXTRAS_WITH_FIELDS(EquipmentCategoryTable, (CV_PRIVATE(byKey)),
    // The first row whose categoryKey is the text (through the table's cache of rows by key); null
    // when none.
    EquipmentCategoryRecord* FindByKey(cv::Str categoryKey);
    PoolRowsCache* byKey = nullptr;);

// --- enemies ------------------------------------------------------------------------------------

GAME_RECORD_EXTRAS(EnemyRecord,
    // The number of skill entries in use (0-3).
    int32_t UsableSkillCount() const {
        return (skillId1 != 0 && skillLevel1 != 0) + (skillId2 != 0 && skillLevel2 != 0) +
               (skillId3 != 0 && skillLevel3 != 0);
    });
}  // namespace Game
