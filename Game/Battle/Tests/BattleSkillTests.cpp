// The skill rows at work: the skill registry's keys and bonus appliers, the battle units' active
// skills, slot skills, recharge and assets, target rules and areas, and the unit models' recompute,
// prices, class-stat bonuses and flagged skins.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Game/Battle/BattleRegistry.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/Units/RepeatStrikeSkill.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Game/Battle/Skills/SceneSkills.h"
#include "Game/Battle/Support/SkillVariants.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/CharacterSkinRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Battle/BattleCalc.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;
using GameTests::Utf8;

class BattleSkillTest : public GameTests::MasterDataTest
{
protected:
    // A band-5 unit (every slot open) holding the given skills.
    CharacterUnitModel* Unit(std::initializer_list<int32_t> skillIds)
    {
        CharacterUnitModel* unit = CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0);
        auto* ids = cv::New<cv::List<int32_t>>();
        for (int32_t id : skillIds)
            ids->Add(id);
        unit->SetSkills(ids);
        return unit;
    }
    SkillRecord* Skill(int32_t id) { return data->get_SkillTable()->Get(id); }
    SkillRecord* SkillWithKey(const char* key)
    {
        const cv::Str text(key);
        return data->get_SkillTable()->Find([&](SkillRecord* r) { return r->logicKey == text; });
    }
    // A skill of amounts 10 (channel 1) and 4 (channel 2) at level 1, scaled by no stat.
    SkillRecord* FlatSkill()
    {
        auto* skill = cv::New<SkillRecord>();
        skill->id = 1;
        skill->mainBase = 10;
        skill->subBase = 4;
        return skill;
    }
    static std::vector<std::pair<int32_t, int32_t>> Cells(cv::List<GridCell>* cells)
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const GridCell& c : *cells)
            out.emplace_back(c.x, c.y);
        return out;
    }
};

TEST_F(BattleSkillTest, RegistryHoldsItsKeysAndReachesTheSkillRows)
{
    SkillRegistry* registry = SkillRegistry::get_Instance();
    EXPECT_EQ(registry->EffectFactories->get_Count(), 108);
    EXPECT_EQ(registry->BonusFactories->get_Count(), 44);
    EXPECT_EQ(registry->SecondaryBonusFactories->get_Count(), 14);
    registry->Reregister();
    EXPECT_EQ(registry->EffectFactories->get_Count(), 108);
    EXPECT_EQ(registry->BonusFactories->get_Count(), 44);
    EXPECT_EQ(registry->SecondaryBonusFactories->get_Count(), 14);

    // Every callback is bound to the registry; an operation is told by its method key. The 14
    // party keys name 12 appliers (the 5th and 13th share one, so do the 11th and 12th), the 44
    // bonus keys 44 others but none of the party's, the 108 effect keys 107 factories (the 25th
    // and 26th share one).
    std::vector<const void*> party;
    for (int32_t i = 1; i <= 14; ++i)
    {
        SkillBonusFactory* applier = nullptr;
        ASSERT_TRUE(registry->SecondaryBonusFactories->TryGetValue(
            cv::Str((std::string(i < 10 ? "party_logic_0" : "party_logic_") + std::to_string(i)).c_str()), applier));
        EXPECT_EQ(applier->BoundTarget(), registry);
        party.push_back(applier->m_MethodKey);
    }
    EXPECT_EQ(std::set<const void*>(party.begin(), party.end()).size(), 12u);
    EXPECT_EQ(party[4], party[12]);
    EXPECT_EQ(party[10], party[11]);
    std::set<const void*> appliers(party.begin(), party.end());
    registry->BonusFactories->ForEach(
        [&appliers](const cv::Str&, SkillBonusFactory* applier) { appliers.insert(applier->m_MethodKey); });
    EXPECT_EQ(appliers.size(), 56u);
    std::set<const void*> factories;
    registry->EffectFactories->ForEach([&](const cv::Str&, SkillEffectFactory* factory) {
        EXPECT_EQ(factory->BoundTarget(), registry);
        factories.insert(factory->m_MethodKey);
    });
    EXPECT_EQ(factories.size(), 107u);
    SkillEffectFactory* before = nullptr;
    ASSERT_TRUE(registry->EffectFactories->TryGetValue(cv::Str("enemy_logic_08"), before));
    registry->Reregister();
    SkillEffectFactory* after = nullptr;
    ASSERT_TRUE(registry->EffectFactories->TryGetValue(cv::Str("enemy_logic_08"), after));
    EXPECT_TRUE(after->EqualsSingle(before)) << "set again to an equal callback";

    // Every party row names a party applier and no factory; every battle-trigger row a factory;
    // every passive row whose key is a bonus name an applier.
    int32_t passives = 0, passivesApplied = 0, partyRows = 0;
    for (SkillRecord* row : *data->get_SkillTable()->GetAll())
    {
        const bool passive = row->triggerKind == RowText(&MasterTexts::kTriggerPassive);
        const bool partyKind = row->triggerKind == RowText(&MasterTexts::kTriggerParty);
        if (partyKind)
        {
            ++partyRows;
            EXPECT_TRUE(registry->SecondaryBonusFactories->ContainsKey(row->logicKey)) << row->id;
            EXPECT_FALSE(registry->EffectFactories->ContainsKey(row->logicKey)) << row->id;
        }
        else if (passive)
        {
            ++passives;
            passivesApplied += registry->BonusFactories->ContainsKey(row->logicKey);
            if (StatBlock::ElementOfName(row->logicKey) >= 0)
            {
                EXPECT_TRUE(registry->BonusFactories->ContainsKey(row->logicKey)) << row->id;
            }
        }
        else if (row->activeFlag <= 0)
        {
            EXPECT_TRUE(registry->EffectFactories->ContainsKey(row->logicKey)) << row->id;
        }
    }
    EXPECT_EQ(partyRows, 17);
    EXPECT_EQ(passives, 209);
    EXPECT_EQ(passivesApplied, 187);

    // A key no dictionary holds does nothing.
    CharacterUnitModel* unit = Unit({});
    SkillRecord* unknown = FlatSkill();
    unknown->logicKey = cv::Str("no_such_logic");
    registry->ApplyPassive(unknown, unit, 1);
    registry->ApplyPassiveSecondary(unknown, unit, 1);
    for (int32_t i = 0; i < StatBlock::kCount; ++i)
        EXPECT_EQ(unit->GetBonuses()->GetAt(i), 0) << i;
    EXPECT_EQ(registry->CreateEffect(unknown, nullptr, 1, 0), nullptr);
    EXPECT_EQ(registry->CreateEffect(nullptr, nullptr, 1, 0), nullptr);
    registry->ApplyPassive(nullptr, unit, 1);

    // The 25th and 26th keys build effects of one factory; the keys after them each their own.
    auto factoryOf = [&](const char* key) {
        SkillRecord* skill = FlatSkill();
        skill->logicKey = cv::Str(key);
        SkillEffect* effect = registry->CreateEffect(skill, nullptr, 1, 0);
        return effect == nullptr ? -1 : effect->factory;
    };
    EXPECT_EQ(factoryOf("enemy_logic_05"), 24);
    EXPECT_EQ(factoryOf("enemy_logic_08"), 25);
    EXPECT_EQ(factoryOf("enemy_logic_10"), 25);
    EXPECT_EQ(factoryOf("enemy_logic_13"), 26);
    EXPECT_EQ(factoryOf("effect_logic_108"), 107);
    EXPECT_EQ(factoryOf("effect_logic_109"), -1);
    // An effect copies the row's id, area, rule and keys, with the slot as its priority.
    SkillRecord* trigger = Skill(310621);
    SkillEffect* effect = registry->CreateEffect(trigger, nullptr, 4, 1, nullptr);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->factory, 1);
    EXPECT_EQ(effect->SkillId, 310621);
    EXPECT_EQ(effect->AreaCode, trigger->areaCode);
    EXPECT_EQ(effect->TargetRuleText, trigger->targetRule);
    EXPECT_EQ(effect->ClassKey, trigger->logicKey);
    EXPECT_EQ(effect->StatusName, trigger->effectKey);
    EXPECT_EQ(effect->Priority, 1);
}

TEST_F(BattleSkillTest, AppliersAddSetAndSubtractTheirSlots)
{
    // Amounts 10 and 4; a unit whose attribute A is Scale and attribute C is Speed.
    struct Case
    {
        int32_t entry;
        std::vector<std::pair<int32_t, float>> own, side;
    };
    CharacterUnitModel* probe = Unit({});
    const float scale = static_cast<float>(probe->GetParam1Total()), speed = static_cast<float>(probe->GetParam3Total());
    const Case cases[] = {
        {1, {{44, 10}, {45, 4}}, {}},
        {5, {{0, 10}, {1, 10}, {2, 10}}, {}},
        {6, {}, {}},
        {14, {{17, 10}}, {}},
        {15, {}, {{18, 10}}},
        {17, {{17, 10}, {22, 4}}, {}},
        {19, {{13, 10}, {10, 10}}, {}},
        {20, {}, {{13, 10}, {10, 4}}},
        {32, {{0, 10}, {6, float(int32_t(4.0f / 100.0f * scale))}}, {}},
        // The last step reads parameter 3 after the step before raised it by 10.
        {33, {{0, 10}, {1, 10}, {2, 10}, {3, 4.0f / 100.0f * (speed + 10)}}, {}},
        {34, {}, {}},
        {35, {{7, -10}}, {{3, 4}}},
        {45, {{0, 10}, {1, 10}, {2, 10}, {23, 4}}, {}},
        {47, {{17, 10}, {19, 4}}, {}},
        {61, {}, {{4, 10}}},
        {0, {}, {}},
        {62, {}, {}},
    };
    for (const Case& c : cases)
    {
        CharacterUnitModel* unit = Unit({});
        BattleUnitList::get_Instance()->PartyBonus->Clear();
        SkillRegistry::RunApplier(c.entry, unit, FlatSkill(), 1);
        for (int32_t i = 0; i < StatBlock::kCount; ++i)
        {
            float own = 0, side = 0;
            for (auto [slot, value] : c.own)
                own = slot == i ? value : own;
            for (auto [slot, value] : c.side)
                side = slot == i ? value : side;
            EXPECT_FLOAT_EQ(unit->GetBonuses()->GetAt(i), own) << "B" << c.entry << " own " << i;
            EXPECT_FLOAT_EQ(BattleUnitList::get_Instance()->PartyBonus->GetAt(i), side) << "B" << c.entry << " side " << i;
        }
    }

    // Twice adds twice; a setting step replaces; an opposing unit's side record is the enemies'.
    CharacterUnitModel* unit = Unit({});
    SkillRegistry::RunApplier(2, unit, FlatSkill(), 1);
    SkillRegistry::RunApplier(2, unit, FlatSkill(), 1);
    SkillRegistry::RunApplier(14, unit, FlatSkill(), 1);
    SkillRecord* other = FlatSkill();
    other->mainBase = 3;
    SkillRegistry::RunApplier(14, unit, other, 1);
    EXPECT_FLOAT_EQ(unit->GetBonuses()->GetAt(0), 20);
    EXPECT_FLOAT_EQ(unit->GetBonuses()->GetAt(17), 3);
    BattleUnitList* list = BattleUnitList::get_Instance();
    list->Add(unit, BattleUnit::kOpposingSide, {0, 0});
    list->PartyBonus->Clear();
    SkillRegistry::RunApplier(15, unit, FlatSkill(), 1);
    EXPECT_FLOAT_EQ(list->EnemyBonus->GetAt(18), 10);
    EXPECT_FLOAT_EQ(list->PartyBonus->GetAt(18), 0);

    // A real passive row: 310501 raises attack (slots 0-2) by 2 + 1 per level above 1.
    CharacterUnitModel* fresh = Unit({});
    SkillRegistry::get_Instance()->ApplyPassive(Skill(310501), fresh, 3);
    for (int32_t slot = 0; slot < 3; ++slot)
        EXPECT_FLOAT_EQ(fresh->GetBonuses()->GetAt(slot), 4) << slot;
}

TEST_F(BattleSkillTest, AreasAroundTheTargetCell)
{
    struct Case
    {
        int32_t code;
        size_t count;
        std::vector<std::pair<int32_t, int32_t>> has, hasNot;  // offsets from the target
    };
    const Case cases[] = {
        {1, 1, {{0, 0}}, {{1, 0}}},
        {2, 5, {{0, 0}, {0, -1}, {1, 0}}, {{1, 1}}},
        {3, 9, {{1, 1}, {-1, -1}}, {{2, 0}}},
        {4, 13, {{2, 0}, {1, 1}}, {{2, 1}}},
        {5, 25, {{2, 2}}, {{3, 0}}},
        {6, 25, {{3, 0}, {2, 1}}, {{2, 2}}},
        {7, 49, {{3, 3}}, {}},
        {8, 41, {{4, 0}, {2, 2}}, {{3, 2}}},
        {11, 121, {{5, -5}}, {}},
        {12, 85, {{6, 0}, {3, 3}}, {{4, 3}}},
        {13, 9, {{0, 2}, {-2, 0}}, {{1, 1}}},
        {17, 25, {{0, -6}}, {{1, 1}}},
        {18, 5, {{1, 1}, {-1, 1}}, {{1, 0}}},
        {19, 9, {{2, 2}, {-1, -1}}, {{1, 0}}},
        {22, 21, {{5, -5}}, {{6, 6}}},
        {23, 1, {{0, 0}}, {}},
        {31, 9, {{2, 0}, {1, 1}}, {{1, 0}}},
        {32, 21, {{3, 0}, {2, 1}, {1, 1}}, {{1, 0}}},
        {33, 5, {{1, -1}}, {}},
        {34, 17, {{-2, -2}, {0, 2}, {2, -1}}, {{1, 1}, {0, 3}}},
        {35, 9, {{3, 0}, {0, -2}}, {{1, 0}, {4, 0}}},
        {36, 13, {{4, 0}}, {{1, 0}}},
        {1002, 4, {{1, 0}}, {{0, 0}}},
        {1006, 24, {{3, 0}}, {{0, 0}}},
        {1015, 16, {{0, 4}}, {{0, 0}, {0, 5}}},
        {1016, 20, {{0, 5}}, {{0, 0}}},
        {1019, 8, {{2, 2}}, {{0, 0}}},
    };
    BattleCalc* calculator = BattleCalc::get_Instance();
    const GridCell target{10, 20};
    for (const Case& c : cases)
    {
        const auto cells = Cells(calculator->GetTargetCells(c.code, target, nullptr));
        EXPECT_EQ(cells.size(), c.count) << c.code;
        const std::set<std::pair<int32_t, int32_t>> unique(cells.begin(), cells.end());
        EXPECT_EQ(unique.size(), cells.size()) << c.code;
        if (c.code < 1000)
        {
            EXPECT_EQ(cells.front(), std::make_pair(10, 20)) << c.code;
        }
        for (auto [dx, dy] : c.has)
            EXPECT_TRUE(unique.count({10 + dx, 20 + dy})) << c.code << " " << dx << "," << dy;
        for (auto [dx, dy] : c.hasNot)
            EXPECT_FALSE(unique.count({10 + dx, 20 + dy})) << c.code << " " << dx << "," << dy;

        // The turn's forms of the area: the same cells refilled into a kept list, and the test of
        // one cell, over the square around the target.
        cv::List<GridCell>* area = calculator->GetArea(c.code, target);
        auto* kept = cv::New<cv::List<GridCell>>();
        kept->Add(GridCell{0, 0});
        BattleCalc::FillArea(kept, c.code, target);
        EXPECT_EQ(Cells(kept), Cells(area)) << c.code;
        for (int32_t dx = -7; dx <= 7; ++dx)
            for (int32_t dy = -7; dy <= 7; ++dy)
            {
                const GridCell cell{10 + dx, 20 + dy};
                EXPECT_EQ(BattleCalc::AreaContains(c.code, target, cell), area->Contains(cell))
                    << c.code << " " << dx << "," << dy;
            }
    }

    // 99, 100 and 1000 take the units' cells.
    BattleUnitList* list = BattleUnitList::get_Instance();
    BattleUnit* acting = list->Add(nullptr, 0, {0, 0});
    list->Add(nullptr, 0, {1, 0});
    list->Add(nullptr, 2, {5, 5});
    list->Add(nullptr, 2, {6, 5});
    using V = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(Cells(calculator->GetTargetCells(99, {0, 0}, acting)), (V{{5, 5}, {6, 5}}));
    EXPECT_EQ(Cells(calculator->GetTargetCells(100, {9, 9}, acting)), (V{{0, 0}, {1, 0}}));
    EXPECT_EQ(Cells(calculator->GetTargetCells(1000, {1, 0}, acting)), (V{{0, 0}}));
    EXPECT_EQ(Cells(calculator->GetTargetCells(99, {0, 0}, (*list->EngagedEnemies)[0])), (V{{0, 0}, {1, 0}}));
}

TEST_F(BattleSkillTest, BattleUnitsTakeTheirSlotSkills)
{
    SkillRecord* party = SkillWithKey("party_logic_07");
    ASSERT_NE(party, nullptr);
    // Slot 0 active (310847), 1 passive (310501), 2 a battle trigger (310621), 3 a party skill.
    CharacterUnitModel* model = Unit({310847, 310501, 310621, party->id});
    BattleUnit* unit = BattleUnitList::get_Instance()->Add(model, 0, {3, 3});
    EXPECT_EQ(unit->skills.SelectCurrentSlot(), 0);
    ASSERT_NE(unit->ActiveSkill, nullptr);
    EXPECT_NE(cv::As<DamageSkill>(unit->ActiveSkill->CvObject()), nullptr) << "skill_burst is no class key";
    EXPECT_EQ(unit->ActiveSkill->get_StatusKind(), 10) << "the seventh status name";
    ISkill* kept = unit->ActiveSkill;
    EXPECT_EQ(ActiveSkillFactory::CreateForUnit(Skill(312101), unit), kept);
    for (int32_t slot = 0; slot < 4; ++slot)
        unit->skills.RefreshSlot(slot);
    EXPECT_EQ(unit->triggers->get_Count(), 1);
    EXPECT_EQ((*unit->triggers)[0]->SkillId, 310621);
    EXPECT_FLOAT_EQ(model->GetBonuses()->GetAt(0), 2) << "the passive at level 1";
    unit->passivesBlocked = true;
    unit->skills.RefreshSlot(1);
    EXPECT_FLOAT_EQ(model->GetBonuses()->GetAt(0), 2);

    // Recharge: 3 less the bonus cut toward zero, at least 1.
    const std::pair<float, int32_t> recharges[] = {{0, 3}, {1.9f, 2}, {-1.5f, 4}, {2, 1}, {50, 1}, {3e10f, 1}};
    for (auto [bonus, turns] : recharges)
    {
        unit->rechargeBonus = bonus;
        EXPECT_EQ(unit->skills.GetRechargeTurns(), turns) << bonus;
    }
    EXPECT_EQ(Utf8(unit->skills.LoadSkillAssets(0)), "Battle/Skills/skill_icon_310847");
    EXPECT_EQ(unit->skills.LoadSkillAssets(0).Get(), unit->skills.LoadSkillAssets(0).Get()) << "made once";
    EXPECT_EQ(Utf8(unit->skills.LoadSkillAssets(1)), "");
    EXPECT_EQ(Utf8(unit->skills.LoadSkillAssets(7)), "");
    model->data->condition = 640;
    EXPECT_EQ(unit->skills.GetReserveValue(), 640);
    unit->kind = 2;
    EXPECT_EQ(unit->skills.GetReserveValue(), 1000);

    // Without an active slot, or with it closed, no action.
    BattleUnit* plain = BattleUnitList::get_Instance()->Add(Unit({310501}), 0, {0, 1});
    EXPECT_EQ(plain->skills.SelectCurrentSlot(), -1);
    EXPECT_EQ(plain->ActiveSkill, nullptr);
    EXPECT_EQ(plain->skills.GetRechargeTurns(), 1);
    BattleUnit* bare = BattleUnitList::get_Instance()->Add(nullptr, 2, {0, 2});
    EXPECT_THROW(bare->skills.SelectCurrentSlot(), System::NullReferenceException*) << "no character view";
    EXPECT_THROW(bare->skills.RefreshSlot(0), System::NullReferenceException*) << "no view";
    // The count and the positions are the player side's; the opposing unit is engaged.
    EXPECT_EQ(BattleUnitList::get_Instance()->get_Count(), 2);
    EXPECT_EQ(BattleUnitList::get_Instance()->GetEngagedEnemyAt(0), bare);
    EXPECT_EQ(BattleUnitList::get_Instance()->GetAt(2), nullptr);
    EXPECT_EQ(BattleUnitList::get_Instance()->GetAt(-1), nullptr);
}

TEST_F(BattleSkillTest, ClassKeysAndStatusNames)
{
    using O = ActiveSkillFactory::Outcome;
    const std::pair<const char*, O> classes[] = {
        {"chara_logic_00", O::Damage},      {"chara_logic_01", O::DamageWithChance},
        {"chara_logic_10", O::RangedGuard}, {"chara_logic_42", O::ChosenTarget},
        {"chara_logic_38", O::Pending},     {"chara_logic_46", O::Damage},
        {"chara_logic_7", O::Damage},       {"chara_logic_0x", O::Damage},
        {"skill_burst", O::Damage},         {"", O::Damage}};
    for (auto [key, expected] : classes)
        EXPECT_EQ(ActiveSkillFactory::ClassOf(cv::Str(key)), expected) << key;
    EXPECT_EQ(ActiveSkillFactory::ClassOf(cv::Str()), O::Damage);
    const System::String* names[] = {&MasterTexts::kEffectCode0, &MasterTexts::kEffectCode1,
                                     &MasterTexts::kEffectCode2, &MasterTexts::kEffectCode3,
                                     &MasterTexts::kEffectCode4, &MasterTexts::kEffectCode5,
                                     &MasterTexts::kEffectCode6, &MasterTexts::kEffectCode7,
                                     &MasterTexts::kEffectCode8};
    const int32_t kinds[] = {13, 5, 6, 12, 9, 4, 10, 1, 14};
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(ActiveSkillFactory::StatusKindOf(RowText(names[i])), kinds[i]) << i;
    EXPECT_EQ(ActiveSkillFactory::StatusKindOf(cv::Str("fx_extra_01")), 0);
    EXPECT_EQ(ActiveSkillFactory::StatusKindOf(cv::Str()), 0);
    // The class key of a character row builds its class.
    BattleUnit* unit = BattleUnitList::get_Instance()->Add(Unit({312101}), 0, {0, 0});
    ISkill* skill = ActiveSkillFactory::CreateForUnit(Skill(312101), unit);
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(unit->ActiveSkill, skill);
    EXPECT_NE(ActiveSkillFactory::ClassOf(Skill(312101)->logicKey), O::Damage);
    EXPECT_THROW(ActiveSkillFactory::CreateForUnit(nullptr, nullptr), System::NullReferenceException*);
}

TEST_F(BattleSkillTest, CompiledSkillRowsBuildTheirClasses)
{
    // Each row's class key builds the class the row's skill is: the guarded strike's two rows (one
    // a percent strike, one flat) and the other active row of key 18, the timed state skill's
    // rows, and a plain damage row beside them.
    using O = ActiveSkillFactory::Outcome;
    const struct
    {
        int32_t id;
        const char* key;
        O outcome;
        bool (*is)(System::Object*);
    } rows[] = {
        {312143, "chara_logic_33", O::GuardedStrike,
         [](System::Object* o) { return cv::As<GuardedStrikeSkill>(o) != nullptr; }},
        {312266, "chara_logic_18", O::GuardedStrike,
         [](System::Object* o) { return cv::As<GuardedStrikeSkill>(o) != nullptr; }},
        {312128, "chara_logic_18", O::GuardedStrike,
         [](System::Object* o) { return cv::As<GuardedStrikeSkill>(o) != nullptr; }},
        {312138, "chara_logic_28", O::TimedState,
         [](System::Object* o) { return cv::As<TimedStateSkill>(o) != nullptr; }},
        {312230, "chara_logic_28", O::TimedState,
         [](System::Object* o) { return cv::As<TimedStateSkill>(o) != nullptr; }},
        {312110, "chara_logic_00", O::Damage,
         [](System::Object* o) { return o->GetClass() == DamageSkill::StaticClass(); }},
        {312101, "chara_logic_37", O::RepeatStrike,
         [](System::Object* o) { return cv::As<RepeatStrikeSkill>(o) != nullptr; }},
    };
    int32_t column = 0;
    for (const auto& row : rows)
    {
        SkillRecord* record = Skill(row.id);
        ASSERT_NE(record, nullptr) << row.id;
        EXPECT_EQ(record->logicKey, cv::Str(row.key)) << row.id;
        EXPECT_EQ(ActiveSkillFactory::ClassOf(record->logicKey), row.outcome) << row.id;
        BattleUnit* unit = BattleUnitList::get_Instance()->Add(Unit({row.id}), 0, {column++, 0});
        ISkill* skill = ActiveSkillFactory::CreateForUnit(record, unit);
        ASSERT_NE(skill, nullptr) << row.id;
        EXPECT_TRUE(row.is(skill->CvObject())) << row.id;
    }
}

TEST_F(BattleSkillTest, TheUiSupportKeysBuildTheirSkillsWithTheirIntegerAndTheStatusOfTheName)
{
    // Keys 43 to 45: the class, the integer it is made with (the first flag) and the status kind of
    // the record's status name; the compiled active rows naming the keys build the same classes,
    // their status names giving kind 4 (row 312107) and none (312200 names none, 312155 one not in
    // the table).
    using O = ActiveSkillFactory::Outcome;
    const struct
    {
        const char* key;
        O outcome;
        const cv::Class* klass;
        uint8_t integer;
        const System::String* statusName;
        int32_t statusKind;
        int32_t row;
        int32_t rowStatusKind;
    } cases[] = {
        {"chara_logic_43", O::SetStatusKind, SetStatusKindSkill::StaticClass(), 1, &MasterTexts::kEffectCode7, 1,
         312107, 4},
        {"chara_logic_44", O::AttackModifierStatus, AttackModifierStatusSkill::StaticClass(), 0,
         &MasterTexts::kEffectCode5, 4, 312200, 0},
        {"chara_logic_45", O::AnnounceEffectVariant, AnnounceEffectSkillVariant::StaticClass(), 0,
         &MasterTexts::kEffectCode8, 14, 312155, 0},
    };
    int32_t column = 0;
    for (const auto& c : cases)
    {
        EXPECT_EQ(ActiveSkillFactory::ClassOf(cv::Str(c.key)), c.outcome) << c.key;
        auto* record = cv::New<SkillRecord>();
        record->id = 9400 + column;
        record->logicKey = cv::Str(c.key);
        record->effectKey = RowText(c.statusName);
        BattleUnit* unit = BattleUnitList::get_Instance()->Add(Unit({record->id}), 0, {column++, 0});
        auto* skill = cv::As<SkillBase>(ActiveSkillFactory::CreateForUnit(record, unit)->CvObject());
        ASSERT_NE(skill, nullptr) << c.key;
        EXPECT_EQ(skill->GetClass(), c.klass) << c.key;
        EXPECT_EQ(skill->firstFlag, c.integer) << c.key;
        EXPECT_EQ(skill->secondFlag, 0) << c.key;
        EXPECT_EQ(skill->get_StatusKind(), c.statusKind) << c.key;

        SkillRecord* row = Skill(c.row);
        ASSERT_NE(row, nullptr) << c.row;
        EXPECT_EQ(row->logicKey, cv::Str(c.key)) << c.row;
        BattleUnit* holder = BattleUnitList::get_Instance()->Add(Unit({c.row}), 0, {column++, 0});
        ISkill* built = ActiveSkillFactory::CreateForUnit(row, holder);
        EXPECT_EQ(built->CvObject()->GetClass(), c.klass) << c.row;
        EXPECT_EQ(built->get_StatusKind(), c.rowStatusKind) << c.row;
    }
    // The variant is the announcing effect skill of the in-scene rules.
    EXPECT_NE(cv::As<AnnounceEffectSkill>(cv::New<AnnounceEffectSkillVariant>()), nullptr);
}

TEST_F(BattleSkillTest, UnitModelsRecomputeTheirSkillBonuses)
{
    SkillRecord* party = SkillWithKey("party_logic_07");
    ASSERT_NE(party, nullptr);
    CharacterUnitModel* unit = Unit({0, 310501, 0, 0});
    CharacterUnitModel* member = Unit({0, 0, party->id, 310501});
    UnitRosterManager::get_Instance()->GetPartyUnitList()->Add(member);
    StatBlock* partySet = BattleRegistry::get_Instance()->get_PartyBonus();
    // The unit's own passive (2) goes into its own set; the member's party skill (its first
    // amount, for the member) into the party's set, which only party members read; the member's
    // own passive stays with the member; refreshing again does not add again.
    const float partyAmount = BattleCalc::get_Instance()->GetEffectValue(member, party, 1, 1);
    for (int32_t round = 0; round < 2; ++round)
    {
        unit->RefreshEffects();
        EXPECT_TRUE(unit->get_EffectsApplied());
        EXPECT_FLOAT_EQ(unit->GetBonuses()->GetAt(0), 2) << round;
        EXPECT_FLOAT_EQ(unit->GetBonuses()->GetAt(1), 2) << round;
        EXPECT_FLOAT_EQ(partySet->GetAt(0), partyAmount) << round;
    }
    EXPECT_FLOAT_EQ(member->GetBonuses()->GetAt(0), 0);
    EXPECT_FLOAT_EQ(BattleRegistry::get_Instance()->CollectBonuses(member)->GetAt(0), partyAmount);
    EXPECT_FLOAT_EQ(BattleRegistry::get_Instance()->CollectBonuses(unit)->GetAt(0), 0);
    // After a refresh a self skill applied from outside does nothing.
    unit->ApplySelfSkill(Skill(310501), 1);
    EXPECT_FLOAT_EQ(unit->GetBonuses()->GetAt(0), 2);
    // A closed slot's skills are passed over.
    member->data->band = 1;
    unit->RefreshEffects();
    EXPECT_FLOAT_EQ(partySet->GetAt(0), 0);

    // The class stats take the own record's bonus and percentage.
    const int32_t statA = unit->ComputeStatA(), statB = unit->ComputeStatB();
    unit->GetBonuses()->set_ClassStatA(10);
    unit->GetBonuses()->set_ClassStatAPercent(50);
    unit->GetBonuses()->set_ClassStatBPercent(-100);
    EXPECT_EQ(unit->ComputeStatA(), int32_t((statA + 10) * 1.5f));
    EXPECT_EQ(unit->ComputeStatB(), 0);
    EXPECT_GT(statB, 0);
}

TEST_F(BattleSkillTest, PricesElementsAndFlaggedSkins)
{
    CharacterUnitModel* unit = Unit({});
    EXPECT_EQ(CharacterUnitModel::GetPrice(unit, 0), unit->character->price) << "not an offer";
    unit->data->category = CharacterUnitModel::kHireOffer;
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    for (int32_t d : {0, 25, 100, 110})
        roster->hireDiscounts->Add(d);
    struct Case
    {
        int32_t characterPrice, index, expected;
    };
    // A discount beyond 100 percent gives 0, not a negative price.
    const Case cases[] = {{1000, 0, 1000}, {1050, 1, 700}, {130, 1, 97},    {100, 0, 100},    {199, 0, 100},
                          {1000, 2, 0},    {1000, 3, 0},   {1000, 9, 1000}, {1000, -1, 1000}, {0, 1, 0}};
    for (const Case& c : cases)
    {
        unit->character->price = c.characterPrice;
        EXPECT_EQ(CharacterUnitModel::GetPrice(unit, c.index), c.expected) << c.characterPrice << " @" << c.index;
    }
    EXPECT_EQ(CharacterUnitModel::GetPrice(nullptr, 0), 0);

    const std::pair<const System::String*, int32_t> families[] = {
        {&MasterTexts::kFamily1, 1}, {&MasterTexts::kFamily2, 2}, {&MasterTexts::kFamily3, 3}, {&MasterTexts::kAbsent, 0}};
    auto* row = cv::New<CharacterClassRecord>();
    for (auto [family, code] : families)
    {
        row->familyKey = RowText(family);
        EXPECT_EQ(CharacterUnitModel::GetElementCode(row), code);
    }
    row->familyKey = cv::Str();
    EXPECT_EQ(CharacterUnitModel::GetElementCode(row), 0);
    EXPECT_EQ(CharacterUnitModel::GetElementCode(nullptr), 0);

    // A flagged model's looks come from the second skin list, whatever the player wears.
    CharacterPresetRecord* skin = data->get_CharacterPresetTable()->GetAt(0);
    CharacterRecord* character = data->get_CharacterTable()->Find(
        [&](CharacterRecord* r) { return r->nameKey == skin->characterKey; });
    ASSERT_NE(character, nullptr);
    const int32_t id = character->id;
    EXPECT_EQ(CharacterUnitModel::GetCategoryOf(id, true), character->category);
    EXPECT_EQ(Utf8(CharacterUnitModel::GetAssetNameOf(id, true)), Utf8(character->assetKey));
    CharacterSkinRegistry::get_Instance()->flaggedSkins->set_Item(id, skin->id);
    EXPECT_EQ(CharacterUnitModel::GetCategoryOf(id, true), skin->category);
    EXPECT_EQ(CharacterUnitModel::GetVariantOf(id, true), skin->variant);
    EXPECT_EQ(Utf8(CharacterUnitModel::GetAssetNameOf(id, true)), Utf8(skin->assetKey));
    EXPECT_EQ(CharacterUnitModel::GetCategoryOf(id), character->category) << "not owned, not worn";
    CharacterSkinRegistry::get_Instance()->flaggedSkins->set_Item(id, 1);
    EXPECT_EQ(CharacterUnitModel::GetVariantOf(id, true), character->variant) << "a skin id without a row";
}
// The skill registry's trigger for a unit model outside a battle (the screens' relay): the bonus
// applier of the skill's key at the level the argument boxes, or at the level of the unit's slot
// holding the skill; nothing for a key without an applier or, with no level given, a skill the
// unit does not hold.
TEST_F(BattleSkillTest, TheTriggerRunsTheKeysApplierAtTheArgumentsLevelOrTheSlots)
{
    SkillRegistry* registry = SkillRegistry::get_Instance();
    // 310501 raises attack (bonus slots 0-2) by 2 + 1 per level above 1.
    SkillRecord* passive = Skill(310501);
    ASSERT_NE(passive, nullptr);

    CharacterUnitModel* boxed = Unit({});
    EXPECT_TRUE(registry->ApplyTrigger(passive, boxed, cv::BoxValue<int32_t>(3)));
    for (int32_t slot = 0; slot < 3; ++slot)
        EXPECT_FLOAT_EQ(boxed->GetBonuses()->GetAt(slot), 4) << slot;

    // No level given: the level of the slot that holds the skill, as its passive applies it.
    CharacterUnitModel* holder = Unit({310501});
    CharacterUnitModel* expected = Unit({});
    registry->ApplyPassive(passive, expected, holder->GetSkillLevel(0));
    EXPECT_TRUE(registry->ApplyTrigger(passive, holder, nullptr));
    EXPECT_TRUE(registry->ApplyTrigger(passive, holder, cv::Str("not a level")));
    EXPECT_FLOAT_EQ(holder->GetBonuses()->GetAt(0), 2 * expected->GetBonuses()->GetAt(0));

    // Nothing happens without a level, an applier, a skill or a unit.
    CharacterUnitModel* bare = Unit({});
    EXPECT_FALSE(registry->ApplyTrigger(passive, bare, nullptr)) << "not its skill, no level";
    auto* unknown = cv::New<SkillRecord>();
    unknown->id = 1;
    unknown->logicKey = cv::Str("no_such_logic");
    EXPECT_FALSE(registry->ApplyTrigger(unknown, bare, cv::BoxValue<int32_t>(1)));
    EXPECT_FALSE(registry->ApplyTrigger(cv::New<SkillRecord>(), bare, cv::BoxValue<int32_t>(1))) << "no key";
    EXPECT_FALSE(registry->ApplyTrigger(nullptr, bare, cv::BoxValue<int32_t>(1)));
    EXPECT_FALSE(registry->ApplyTrigger(passive, nullptr, cv::BoxValue<int32_t>(1)));
    EXPECT_FLOAT_EQ(bare->GetBonuses()->GetAt(0), 0);
}
}  // namespace
