#pragma once
// The 96 registered master tables, one row each in registry property order: the index is the
// property's position and the value GetTableByName maps the table's name to. Expanded by the
// registry into its properties, its builders and its class registration.
#define GAME_MASTER_TABLES(X)                                                                         \
    X(0, CharacterTable) X(1, CharacterClassTable) X(2, CharacterParameterTable) X(3, ValueSetTable)  \
    X(4, LevelExpTable) X(5, CharacterRarityTable) X(6, LevelBandTable) X(7, CharacterLinkTable)      \
    X(8, SceneObjectTable) X(9, ObjectPlacementTable) X(10, CharacterRankTable)                       \
    X(11, UpgradeCostTable) X(12, CharacterSettingTable) X(13, CharacterProfileTable)                 \
    X(14, ThresholdTableA) X(15, ThresholdTableB) X(16, CharacterStageTable)                          \
    X(17, CharacterTextTable) X(18, ItemTable) X(19, MaterialTable) X(20, EquipmentTable)             \
    X(21, EquipmentCategoryTable) X(22, SkillPoolTable) X(23, ItemPoolTable)                          \
    X(24, EquipmentDropPoolTable) X(25, MaterialPoolTable) X(26, MaterialExchangeTable)               \
    X(27, RarityRateTable) X(28, SkillTable) X(29, SkillLinkTable) X(30, SkillLevelCostTable)         \
    X(31, StageParameterTable) X(32, StageTable) X(33, StageObjectTable)                              \
    X(34, StageObjectPoolTable) X(35, StageMapTable) X(36, StageMapPoolTable) X(37, EnemyTable)       \
    X(38, EnemySpawnPoolTable) X(39, EnemyPickPoolTable) X(40, SystemParameterTable)                  \
    X(41, StageRuleTable) X(42, StageLevelTable) X(43, StageBonusTable) X(44, StageEventTable)        \
    X(45, StageGoalTable) X(46, StageCostTable) X(47, StageRewardPoolTable) X(48, PresetTextTable)    \
    X(49, LevelCostTableC) X(50, LevelCostTableB) X(51, LevelCostTableA) X(52, FeatureUnlockTable)    \
    X(53, PurchaseProductTable) X(54, ShopItemTable) X(55, RewardBundleTable)                         \
    X(56, EntryCatalogTable) X(57, DurationTierTable) X(58, ScenarioStepTable)                        \
    X(59, StageExtraTableB) X(60, RewardSetTable) X(61, IdRangeTable) X(62, PresetValueTable)         \
    X(63, BattleThresholdTable) X(64, CostTierTableA) X(65, StageTierTable) X(66, StageTextTable)     \
    X(67, LevelFormulaTable) X(68, SystemIntParameterTable) X(69, AreaTable)                          \
    X(70, SystemLinkTable) X(71, SystemTierTable) X(72, TextPairTable) X(73, FlaggedTextTable)        \
    X(74, SettingTableA) X(75, StageExtraPoolTable) X(76, StageExtraTableA)                           \
    X(77, EventParameterTable) X(78, ActivityParameterTable) X(79, ActivityTierTableA)                \
    X(80, ActivityTierTableB) X(81, ActivityTextTable) X(82, ActivityLevelTableA)                     \
    X(83, CostTierTableB) X(84, CombineLevelTable) X(85, PriceListTable) X(86, ItemCombineTable)      \
    X(87, CharacterPresetTable) X(88, CharacterGroupTable) X(89, ItemParameterTable)                  \
    X(90, GrowthProfileTable) X(91, EquipmentLevelCostTable) X(92, EventEntryTable)                   \
    X(93, LevelCurveTableA) X(94, LevelCurveTableB) X(95, StepRewardTable)
