// The active skills: the skill base's nine target rules, its areas and targets, the active skill
// factory, the damage skill, the ranged guard and the effect-granting skills, over test unit models
// and a test skill stage.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Game/Battle/Skills/SceneSkills.h"
#include "Game/Battle/Skills/FactorySkills.h"
#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/Tests/PassiveTestClasses.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Battle/Descriptors/HookedTriggers.h"
#include "Game/Battle/Descriptors/StrikeTriggers.h"
#include "Game/Battle/StatusApplier.h"
#include "Game/Battle/TimedEffectManager.h"
#include "Game/Battle/Tests/TestSkillStage.h"
#include "Game/Battle/Tests/TestShowingStage.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Battle/UnitStatusKinds.h"
#include "Game/Battle/Units/EffectGrantingSkills.h"
#include "Game/Battle/Units/RangedGuardSkill.h"
#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;
using GameTests::TestSkillStage;
using GameTests::TestUnitController;

// Fixture for the skill tests. It builds units over test models and places them in the shared
// BattleUnitList, where skills look for targets during Prepare. A typical test fills a
// SkillRecord, hangs it on the caster's model, calls Prepare and then Execute, and reads the
// outcome from the units, their effects and the recording stage. Prepare has to come first,
// because the turns, amounts and targets that Execute works with are set there.
class SkillLogicTest : public GameTests::MasterDataTest
{
protected:
    // The unit list is a single instance shared by the whole process, so it is emptied before and
    // after each test. A unit left behind would become a candidate for the next test's target
    // rules. The stage is new each time, so its recorded amounts and reports start empty.
    void SetUp() override
    {
        MasterDataTest::SetUp();
        BattleUnitList::get_Instance()->Clear();
        stage = cv::New<TestSkillStage>();
    }
    void TearDown() override { BattleUnitList::get_Instance()->Clear(); }

    // A unit over a test model, listed on its side: a player unit, or an enemy-driven one.
    BattleUnit* Unit(bool enemy, GridCell cell, int32_t hp, int32_t maxHp = 100)
    {
        // The order in which a test calls this is the list order of the side, and the target rules
        // settle ties by it. Each unit takes the next value of the counter as its key, so two
        // units of one test never share a key.
        auto* unit = cv::New<BattleUnit>();
        TestUnitController* model = TestUnitController::Make(enemy ? 2 : 1, ++keys, hp, maxHp);
        // The side is held in three places: the model's team, the unit's own flag and the list it
        // is added to. All three have to agree, since target collection and target counting both
        // depend on the side.
        model->team = enemy;
        unit->SetController(model);
        unit->IsEnemy = enemy;
        unit->set_CellRaw(cell);
        BattleUnitList* list = BattleUnitList::get_Instance();
        (enemy ? list->EngagedEnemies : list->PlayerUnits)->Add(unit);
        return unit;
    }
    static TestUnitController* Model(BattleUnit* unit) { return cv::As<TestUnitController>(unit->get_Controller()->CvObject()); }
    // A null rule gives a record without rule text, which exercises the fallback choice. Every
    // record starts with the same id, so a test that needs separate effects on one unit has to
    // change the id itself, because effects are found by it.
    static SkillRecord* Record(const System::String* rule, int32_t areaCode = 1)
    {
        auto* record = cv::New<SkillRecord>();
        record->id = 900001;
        record->targetRule = rule == nullptr ? cv::Str() : RowText(rule);
        record->areaCode = areaCode;
        return record;
    }
    // A record of level values v1 (block 1) and v2 (block 2) at any level, held by every slot of the
    // unit's model.
    static SkillRecord* Valued(BattleUnit* holder, float v1, float v2)
    {
        // Only the two base values are set and the growths stay untouched, which is why the level
        // does not matter: with no growth the value is the base at every level. The rule picks the
        // ally with the lowest hit point ratio, so a lone caster selects itself.
        SkillRecord* record = Record(&MasterTexts::kRuleAllyWeak);
        record->mainBase = v1;
        record->subBase = v2;
        Model(holder)->skill = record;
        return record;
    }
    // Gives the unit a three-turn effect carrying a CountMark, which is what HasMarkEffect looks
    // for. Skills treat a unit marked like this differently depending on whether it is an opponent
    // or an ally of the caster.
    static void Mark(BattleUnit* unit)
    {
        auto* effect = cv::New<UnitEffect>(800001, 0, nullptr, nullptr, nullptr, 3, 0.0f);
        effect->Attach(unit, cv::New<CountMark>());
        unit->AddEffect(effect);
    }
    // Folds two checks into one number. Exactly one effect gives its remaining turns; otherwise
    // the result is the negated count, so two effects give -2 and can never equal an expected turn
    // count. Zero is ambiguous: it means either no effect or one effect with no turns left, so a
    // test expecting 0 for a present effect must also look at the effect itself.
    static int32_t Turns(BattleUnit* unit, int32_t skillId)
    {
        cv::List<UnitEffect*>* found = unit->GetEffectsById(skillId);
        return found->get_Count() == 1 ? found->get_Item(0)->Turns : -found->get_Count();
    }

    TestSkillStage* stage = nullptr;
    // Last key handed out; the first unit of a test gets key 1.
    int64_t keys = 0;
};

// With distance counted as the larger coordinate difference, E1 to E5 lie 2, 2, 5, 6 and 3 away,
// so E1 wins the tie for nearest and E4 is farthest. Among the allies A2 is farthest at 4 and
// strongest with 90 points, A1 and A3 share the lowest ratio of 0.3, and the caster is its own
// nearest ally at distance 0.
TEST_F(SkillLogicTest, TheNineTargetRulesOnOneLayout)
{
    // The caster's side in list order, then the opponents; ties are placed so that the earlier
    // unit must win: E2 as near as E1, E5 as strong as E3, A3's ratio as low as A1's.
    BattleUnit* caster = Unit(false, {0, 0}, 50);
    BattleUnit* a1 = Unit(false, {1, 2}, 30);
    BattleUnit* a2 = Unit(false, {4, 4}, 90, 90);
    BattleUnit* a3 = Unit(false, {0, 3}, 30);
    (void)a3;
    BattleUnit* e1 = Unit(true, {2, 1}, 200, 200);
    BattleUnit* e2 = Unit(true, {2, 0}, 150, 200);
    BattleUnit* e3 = Unit(true, {5, 0}, 500, 500);
    BattleUnit* e4 = Unit(true, {6, 6}, 10);
    BattleUnit* e5 = Unit(true, {3, 3}, 500, 500);
    (void)e2, (void)e5;
    const struct
    {
        const System::String* rule;
        BattleUnit* main;
        // True where the rule itself puts its choice into the target list before the area is
        // collected. That holds for the nearest opponent and for a record without a rule.
        bool listed;
    } cases[] = {
        {&MasterTexts::kRuleSelf, caster, false},      {&MasterTexts::kRuleFoeHigh, e3, false},
        {&MasterTexts::kRuleFoeLow, e4, false},        {&MasterTexts::kRuleFoeNear, e1, true},
        {&MasterTexts::kRuleFoeFar, e4, false},        {&MasterTexts::kRuleAllyHigh, a2, false},
        {&MasterTexts::kRuleAllyWeak, a1, false},      {&MasterTexts::kRuleAllyNear, caster, false},
        {&MasterTexts::kRuleAllyFar, a2, false},       {nullptr, e1, true},
    };
    // One skill object goes through all the cases. The exact counts below therefore also require
    // Prepare to drop the targets of the preceding preparation instead of adding to them.
    auto* skill = cv::New<SkillBase>();
    for (const auto& c : cases)
    {
        const std::string name = c.rule == nullptr ? "no rule" : GameTests::Utf8(RowText(c.rule));
        skill->Prepare(Record(c.rule), caster);
        EXPECT_EQ(skill->MainTarget, c.main) << name;
        EXPECT_EQ(skill->TargetCell, c.main->get_Cell()) << name;
        EXPECT_EQ(skill->Caster, caster) << name;
        EXPECT_EQ(skill->SkillId, 900001) << name;
        // Area 1 is the target cell alone: an opponent there is collected (once more when listed).
        const int32_t collected = c.main->GetTeam() ? 1 : 0;
        // For the nearest opponent the rule's own entry and the area's entry add up to 2. The
        // strongest opponent is entered by the area alone, giving 1, and an ally gives 0, because
        // the skill collects opponents unless told otherwise.
        EXPECT_EQ(skill->Targets->get_Count(), collected + (c.listed ? 1 : 0)) << name;
        EXPECT_EQ(skill->GetTargetCount(), skill->Targets->get_Count()) << name;
        // The search runs over the collected targets and not over the field. For the self rule it
        // yields null even though the caster stands on that very cell, because the list is empty.
        EXPECT_EQ(skill->FindTargetAtCell(c.main->get_Cell()), collected + (c.listed ? 1 : 0) > 0 ? c.main : nullptr)
            << name;
    }
    // RuleCount, one past the valid rules, is the answer for text that names none of them. Code
    // that indexes by rule has to handle it.
    EXPECT_EQ(SkillBase::RuleOf(cv::Str("target_unknown")), SkillBase::RuleCount);
    EXPECT_EQ(SkillBase::RuleOf(cv::Str()), SkillBase::RuleCount);
}

// Covers the edges of target choice: start values that no candidate beats, opponents that are
// marked, and a side with nobody on it. The steps share one skill and build on each other, so
// their order matters.
TEST_F(SkillLogicTest, MarkedUnitsStartBoundsAndAnEmptySide)
{
    BattleUnit* caster = Unit(false, {0, 0}, 100);
    BattleUnit* e1 = Unit(true, {1, 0}, 0);
    BattleUnit* e2 = Unit(true, {3, 0}, 0);
    auto* skill = cv::New<SkillBase>();
    // No opponent beats the start value 0 of the highest rule: the first is chosen.
    skill->Prepare(Record(&MasterTexts::kRuleFoeHigh), caster);
    EXPECT_EQ(skill->MainTarget, e1);
    // Every ally at full hit points: no ratio is below 1.0, the first ally is chosen.
    skill->Prepare(Record(&MasterTexts::kRuleAllyWeak), caster);
    EXPECT_EQ(skill->MainTarget, caster);

    // Both opponents get equal hit points, so that from here on only distance and the mark can
    // tell them apart.
    Model(e1)->hp = Model(e2)->hp = 50;
    Mark(e1);
    ASSERT_TRUE(e1->HasMarkEffect());
    // E1 is nearer, at distance 1 against 3, so only its mark can make the choice fall on E2.
    skill->Prepare(Record(&MasterTexts::kRuleFoeNear), caster);
    EXPECT_EQ(skill->MainTarget, e2) << "a marked unit is skipped";
    Mark(e2);
    // The single entry in the list comes from the rule, not from the area. The list size and
    // GetTargetCount then disagree, 1 against 0, because counting leaves out marked opponents that
    // the list still holds.
    skill->Prepare(Record(&MasterTexts::kRuleFoeNear, 99), caster);
    EXPECT_EQ(skill->MainTarget, e1) << "all marked: the first, listed";
    ASSERT_EQ(skill->Targets->get_Count(), 1) << "the area's marked opponents are not collected";
    EXPECT_EQ(skill->GetTargetCount(), 0) << "a marked opponent counts for nothing";
    // Here the missing rule differs from the nearest rule. The nearest rule falls back to the
    // first opponent when all are marked, while without a rule the main target stays null and the
    // target cell becomes the caster's. Callers have to expect a null main target after Prepare.
    skill->Prepare(Record(nullptr), caster);
    EXPECT_EQ(skill->MainTarget, nullptr) << "no rule and all marked: no target";
    EXPECT_EQ(skill->TargetCell, caster->get_Cell());
    EXPECT_EQ(skill->GetTargetCount(), 0);
    EXPECT_EQ(skill->GetTargetCell(), GridCell::Zero()) << "the origin cell without a main target";

    // An empty opposing side ends the preparation at once: only the id changes.
    skill->Prepare(Record(&MasterTexts::kRuleSelf), caster);
    ASSERT_EQ(skill->MainTarget, caster);
    BattleUnitList::get_Instance()->EngagedEnemies->Clear();
    // The id moves to 900002 while the main target of the preceding preparation remains. A new
    // SkillId is therefore no proof that the targets belong to it.
    SkillRecord* other = Record(&MasterTexts::kRuleAllyFar);
    other->id = 900002;
    skill->Prepare(other, caster);
    EXPECT_EQ(skill->SkillId, 900002);
    EXPECT_EQ(skill->MainTarget, caster);
}

// Shows that opponents may appear twice in the list while allies do not, and that the count
// follows the list with its duplicates. The caster stands inside the cross around the nearest
// opponent, yet it is not collected while the skill aims at the other side.
TEST_F(SkillLogicTest, AreasCollectOpponentsOrAlliesAndTheCountFollowsTheList)
{
    BattleUnit* caster = Unit(false, {5, 5}, 100);
    BattleUnit* ally = Unit(false, {5, 6}, 100);
    BattleUnit* near = Unit(true, {6, 5}, 100);
    BattleUnit* side = Unit(true, {7, 5}, 100);
    BattleUnit* far = Unit(true, {9, 9}, 100);
    (void)far;
    auto* skill = cv::New<SkillBase>();
    // Pattern 2 is the cross around the target: the nearest opponent there is listed twice.
    skill->Prepare(Record(&MasterTexts::kRuleFoeNear, 2), caster);
    ASSERT_EQ(skill->Targets->get_Count(), 3);
    EXPECT_EQ(skill->Targets->get_Item(0), near);
    EXPECT_EQ(skill->Targets->get_Item(1), near);
    EXPECT_EQ(skill->Targets->get_Item(2), side);
    EXPECT_EQ(skill->GetTargetCount(), 3);
    // Own side: allies in the area, no duplicates.
    skill->TargetsOwnSide = true;
    skill->Prepare(Record(&MasterTexts::kRuleSelf, 2), caster);
    ASSERT_EQ(skill->Targets->get_Count(), 2);
    EXPECT_EQ(skill->Targets->get_Item(0), caster);
    EXPECT_EQ(skill->Targets->get_Item(1), ally);
    // The mark is added after the preparation. The count would drop to 1 if marks excluded allies
    // as they exclude opponents.
    Mark(ally);
    EXPECT_EQ(skill->GetTargetCount(), 2) << "a marked unit of the caster's side still counts";
    EXPECT_TRUE(skill->IsValidTarget(ally));
    EXPECT_FALSE(skill->IsValidTarget(nullptr));
    EXPECT_TRUE(SkillBase::IsFirstHit(1, 5));
    EXPECT_FALSE(SkillBase::IsFirstHit(3, 2));
}

// Each hit of a multi-hit deals the power divided by the number of hits, rounded down but never
// below one. The status belongs to the first hit alone.
TEST_F(SkillLogicTest, DamageSkillSplitsItsHitAndTriesTheStatusOnTheFirstHit)
{
    BattleUnit* caster = Unit(false, {0, 0}, 100);
    BattleUnit* target = Unit(true, {1, 0}, 100);
    // A skill of kind 4 strikes with its power as it is: the slot's skill value.
    SkillRecord* record = Record(&MasterTexts::kRuleFoeNear);
    record->kindKey = RowText(&MasterTexts::kSkillKindC);
    // The power comes from the model through the caster's current slot, so both the model's skill
    // and the slot have to be set before Execute.
    Model(caster)->skill = record;
    caster->CurrentSlot = 0;
    auto* skill = cv::New<DamageSkill>();
    skill->set_StatusKind(1);
    skill->Prepare(record, caster);
    struct Case
    {
        int32_t power, hits, index;
        // Forces the hit down to one point whatever the power: 9 turns into 1.
        bool minimal;
        int32_t shown;
        bool status;
    };
    // Power 7 over three hits gives 2 each time, 6 in total, and the remainder of 1 is dropped.
    // Power 0 still shows 1. The status appears with a StatusChance that the test has not set yet,
    // so on these rows it is not a matter of luck.
    const Case cases[] = {
        {7, 3, 1, false, 2, true}, {7, 3, 2, false, 2, false}, {7, 3, 3, false, 2, false},
        {7, 1, 1, false, 7, true}, {0, 1, 1, false, 1, true},  {9, 1, 1, true, 1, true},
    };
    for (const Case& c : cases)
    {
        Model(caster)->skillValue = c.power;
        // Hit points and status are restored for each row. Without that the damage of earlier rows
        // would add up, and a status from a first hit would still be there when a later hit is
        // expected to give none.
        Model(target)->hp = 100;
        StatusApplier::ResetStatus(target);
        EXPECT_EQ(skill->Execute(c.hits, c.index, target->get_Cell(), caster, target, nullptr, stage, c.minimal), c.shown)
            << c.power << "/" << c.hits << " hit " << c.index;
        EXPECT_EQ(stage->amounts->get_Item(stage->amounts->get_Count() - 1), c.shown);
        EXPECT_EQ(stage->kinds->get_Item(stage->kinds->get_Count() - 1), 4);
        // Tells the stage whether another hit follows. For three hits it is true, true, false, and
        // a single hit is never followed by one.
        EXPECT_EQ(stage->moreHits->get_Item(stage->moreHits->get_Count() - 1), c.hits > 1 && c.index < c.hits);
        EXPECT_EQ(Model(target)->hp, 100 - c.shown);
        EXPECT_EQ(cv::As<StatusKind1>(target->status) != nullptr, c.status) << c.power << "/" << c.hits << " hit " << c.index;
    }
    EXPECT_EQ(skill->Execute(1, 1, {}, caster, nullptr, nullptr, stage, false), 0) << "no target";
    // A chance of 100 passes every roll; a target without hit points takes no status.
    skill->StatusChance = 100;
    StatusApplier::ResetStatus(target);
    skill->Execute(1, 1, target->get_Cell(), caster, target, nullptr, stage, false);
    EXPECT_NE(cv::As<StatusKind1>(target->status), nullptr);
    // The chance is still 100 at this point, so the missing status can only come from the target
    // having no hit points, not from a failed roll.
    Model(target)->hp = 0;
    StatusApplier::ResetStatus(target);
    skill->ApplyStatusEffect(target, record, nullptr, 0, 1);
    EXPECT_EQ(cv::As<StatusKind1>(target->status), nullptr);
}

// Follows the factory from a record to a skill object: the class is chosen by the logic key, the
// status kind by the effect key, and the level values by the unit's slots. The object then stays
// with the unit.
TEST_F(SkillLogicTest, TheFactoryBuildsByClassKeyValuesByTheLastSlotAndKeepsTheObject)
{
    BattleUnit* caster = Unit(false, {0, 0}, 100);
    BattleUnit* target = Unit(true, {1, 0}, 100);
    // An unknown class key with a known status name: a damage skill of chance 0 inflicting it.
    SkillRecord* record = Record(&MasterTexts::kRuleFoeNear);
    record->logicKey = cv::Str("chara_logic_99");
    record->effectKey = RowText(&MasterTexts::kEffectCode7);
    ISkill* made = ActiveSkillFactory::CreateForUnit(record, caster);
    auto* damage = cv::As<DamageSkill>(made->CvObject());
    ASSERT_NE(damage, nullptr);
    // Chance 0 means that no roll is needed, not that the status never comes: the hit below
    // inflicts it. ChanceLinkSkill reads a chance of 0 the other way round.
    EXPECT_EQ(damage->StatusChance, 0);
    EXPECT_EQ(made->get_StatusKind(), 1);
    Model(caster)->skill = record;
    made->Prepare(record, caster);
    made->Execute(1, 1, target->get_Cell(), caster, target, nullptr, stage, false);
    EXPECT_NE(cv::As<StatusKind1>(target->status), nullptr);
    // The second record has neither the class key nor the rule of the first, yet the same object
    // comes back. To get a skill of another class, a test has to use another unit.
    EXPECT_EQ(ActiveSkillFactory::CreateForUnit(Record(nullptr), caster), made) << "kept for any record";

    // A status name outside the table leaves the kind 0; a chance key takes value 2 as its chance.
    BattleUnit* other = Unit(false, {0, 1}, 100);
    SkillRecord* chance = Record(&MasterTexts::kRuleFoeNear);
    chance->logicKey = cv::Str("chara_logic_01");
    chance->effectKey = cv::Str("fx_extra_01");
    chance->subBase = 35;
    Model(other)->skill = chance;
    // The chance of 35 is already in place when the factory returns; no Prepare is needed for it.
    ISkill* chanced = ActiveSkillFactory::CreateForUnit(chance, other);
    EXPECT_EQ(chanced->get_StatusKind(), 0);
    EXPECT_EQ(cv::As<DamageSkill>(chanced->CvObject())->StatusChance, 35);

    // Level values: the skill in slots 1 and 3 at levels 2 and 5 is valued at level 5.
    SkillRecord* valued = Record(&MasterTexts::kRuleSelf);
    valued->mainBase = 10;
    valued->mainGrowth = 3;
    valued->subBase = 1.5f;
    valued->subGrowth = 0.5f;
    TestUnitController* model = Model(other);
    // The same record sits in two slots at different levels. The later slot decides: value 1 is 10
    // + 3 * (5 - 1) = 22, while level 2 would have given 13.
    model->slotSkills = cv::Array<SkillRecord*>::New(4);
    model->slotLevels = cv::Array<int32_t>::New(4);
    (*model->slotSkills)[1] = valued, (*model->slotLevels)[1] = 2;
    (*model->slotSkills)[3] = valued, (*model->slotLevels)[3] = 5;
    int32_t value1 = 0, value2 = 0;
    ActiveSkillFactory::GetLevelValues(valued, other, value1, value2);
    EXPECT_EQ(value1, 22);
    EXPECT_EQ(value2, 3) << "1.5 + 0.5 * 4, truncated";
    (*model->slotSkills)[1] = (*model->slotSkills)[3] = nullptr;
    ActiveSkillFactory::GetLevelValues(valued, other, value1, value2);
    // Growth counts from level 1, so level 0 goes one step below the base: 10 + 3 * (0 - 1) = 7. A
    // value can therefore end up under its base when the skill is in none of the unit's slots.
    EXPECT_EQ(value1, 10 - 3) << "a skill the unit does not carry: level 0";

    const struct
    {
        const char* key;
        // The cast accepts derived classes too. Key 20 passes as a DamageSkill here although the
        // factory builds the more specific SelfCostSkill for it.
        bool (*is)(System::Object*);
    } classes[] = {
        {"chara_logic_05", [](System::Object* o) { return cv::As<RecordLinkSkill>(o) != nullptr; }},
        {"chara_logic_06", [](System::Object* o) { return cv::As<HealOrStrikeSkill>(o) != nullptr; }},
        {"chara_logic_07", [](System::Object* o) { return cv::As<EvasionBuffSkill>(o) != nullptr; }},
        {"chara_logic_10", [](System::Object* o) { return cv::As<RangedGuardSkill>(o) != nullptr; }},
        {"chara_logic_12", [](System::Object* o) { return cv::As<SelfStrikeStanceSkill>(o) != nullptr; }},
        {"chara_logic_20", [](System::Object* o) { return cv::As<DamageSkill>(o) != nullptr; }},
    };
    for (const auto& c : classes)
    {
        SkillRecord* keyed = Record(&MasterTexts::kRuleSelf);
        keyed->logicKey = cv::Str(c.key);
        // A new unit for every key, since the factory would hand back the object it already keeps
        // for an old one.
        BattleUnit* holder = Unit(false, {2, 2}, 10);
        EXPECT_TRUE(c.is(ActiveSkillFactory::CreateForUnit(keyed, holder)->CvObject())) << c.key;
    }
}

// The ranged guard puts one effect with two components on each ally it hits: a flat raise of the
// ranged guard and a percent lowering of the status power. A further hit resets the turns of that
// effect instead of adding another.
TEST_F(SkillLogicTest, RangedGuardRenewsItsEffectAndLowersStatusPowerByAtLeastOne)
{
    BattleUnit* caster = Unit(false, {0, 0}, 100);
    BattleUnit* ally = Unit(false, {0, 1}, 100);
    // An opponent has to be on the field, because Prepare ends early when the opposing side is
    // empty and no allies would be collected for the count below.
    Unit(true, {5, 5}, 100);
    SkillRecord* record = Valued(caster, 3, 10);
    record->areaCode = 100;
    auto* skill = cv::New<RangedGuardSkill>();
    skill->Prepare(record, caster);
    EXPECT_TRUE(skill->TargetsOwnSide);
    // Value 1 of the record is the number of turns and value 2 the amount.
    EXPECT_EQ(skill->Turns, 3);
    EXPECT_EQ(skill->Amount, 10);
    ASSERT_EQ(skill->GetTargetCount(), 2);
    EXPECT_EQ(skill->Execute(1, 1, ally->get_Cell(), caster, ally, nullptr, stage, false), 0);
    ASSERT_EQ(Turns(ally, record->id), 3);
    UnitEffect* effect = ally->GetEffectsById(record->id)->get_Item(0);
    EXPECT_EQ(effect->ComponentCount(), 2);
    EXPECT_EQ(effect->Source, caster);
    EXPECT_EQ(stage->reported->get_Count(), 1) << "announced through the stage";
    // A tick takes the effect from 3 turns to 2, so that the renewal can be seen as a return to 3.
    effect->Tick(0);
    ASSERT_EQ(Turns(ally, record->id), 2);
    skill->Execute(1, 1, ally->get_Cell(), caster, ally, nullptr, stage, false);
    EXPECT_EQ(Turns(ally, record->id), 3) << "the second hit renews the turns, no second effect";

    // Amount 10 of a base of 5 is 0.5: the change is at least one point, lowered.
    ally->StatusPower = 5;
    // Half a point is raised to a whole one before the sign is applied, hence -1. With the base at
    // 80 the ten percent is 8, and the minimum plays no part.
    EXPECT_EQ(ally->GetStatusPowerModifier(), -1.0f);
    ally->StatusPower = 80;
    EXPECT_EQ(ally->GetStatusPowerModifier(), -8.0f);
    // RunHook returns the value after the modifiers have run, while HookDelta returns only the
    // change. Starting from 0, the amount of 10 shows that this modifier adds points and not a
    // percentage.
    EXPECT_EQ(BattleUnit::RunHook(ally->OnModifyRangedGuard, 0.0f), 10.0f);

    // The saved component comes back on the unit of its key, and stays detached without one.
    auto* power = effect->GetComponent<StatusPowerModifierComponent>();
    auto* loaded = cv::New<StatusPowerModifierComponent>();
    loaded->Load(power->Save());
    EXPECT_TRUE(loaded->IsDebuff);
    EXPECT_TRUE(loaded->IsPercent);
    EXPECT_EQ(loaded->Amount, 10.0f);
    // The original effect has to go before the loaded component is attached; otherwise the -8 read
    // afterwards could still be its work.
    effect->Expire();
    EXPECT_EQ(ally->GetStatusPowerModifier(), 0.0f);
    // The owner is found through the key in the component's record, not through a saved pointer.
    // Reattach looks for the unit with that key and puts the component back on its hook.
    loaded->Record->OwnerKey = ally->GetControllerData();
    loaded->Reattach();
    EXPECT_EQ(ally->GetStatusPowerModifier(), -8.0f);
    auto* stray = cv::New<StatusPowerModifierComponent>(10, true, true);
    // Keys count up from 1 within a test, so none of its units has 777. The lowering stays at -8,
    // which shows that the stray component was hooked nowhere.
    stray->Record->OwnerKey = 777;
    stray->Reattach();
    EXPECT_EQ(ally->GetStatusPowerModifier(), -8.0f) << "no unit has the key";
}

// Runs four timed skills through a first use and a renewal. A skill either finds an effect with
// its record's id on the bearer and rewrites the turns, or builds a new effect.
TEST_F(SkillLogicTest, EffectGrantingSkillsBuildOrRenewTheirEffects)
{
    BattleUnit* caster = Unit(false, {0, 0}, 100);
    BattleUnit* ally = Unit(false, {0, 1}, 40);
    BattleUnit* foe = Unit(true, {5, 5}, 40);
    SkillRecord* record = Valued(caster, 0, 12);
    struct Case
    {
        TimedGrantSkill* skill;
        // The unit that ends up with the effect. For the stance this is the caster, although
        // Execute is given the ally as its target.
        BattleUnit* bearer;
        // The turns after the first use and after a repeated one can differ: the stance begins
        // with 65535, the largest 16-bit number, while its renewal writes 0.
        int32_t newTurns, renewedTurns, components;
    };
    const Case cases[] = {
        {cv::New<AllyAttackBuffSkill>(), ally, 0, 0, 2},
        {cv::New<SelfStrikeStanceSkill>(), caster, 65535, 0, 1},
        {cv::New<AllyRecoverySkill>(), ally, 0, 0, 1},
        {cv::New<AllyRecoveryStatusSkill>(), ally, 3, 3, 2},
    };
    int32_t id = record->id;
    for (const Case& c : cases)
    {
        // All the cases share one record, so each gets a new id. With a common id the recovery
        // skill would find the attack buff's effect on the same ally and renew it instead of
        // building its own.
        record->id = ++id;
        c.skill->Prepare(record, caster);
        EXPECT_EQ(c.skill->Execute(1, 1, ally->get_Cell(), caster, ally, nullptr, stage, false), 0);
        ASSERT_EQ(Turns(c.bearer, id), c.newTurns) << c.skill->GetClass()->name;
        // Reading the component count also proves that the effect exists, which an expected turn
        // count of 0 cannot do.
        EXPECT_EQ(c.bearer->GetEffectsById(id)->get_Item(0)->ComponentCount(), c.components);
        // Nine is not an expected result of any case, so the renewal is visible even where the new
        // and the renewed turns are equal.
        c.bearer->SetTurnsOfEffects(id, 9);
        c.skill->Execute(1, 1, ally->get_Cell(), caster, ally, nullptr, stage, false);
        EXPECT_EQ(Turns(c.bearer, id), c.renewedTurns) << c.skill->GetClass()->name;
    }
    // The stance aims at the caster alone; the recovery heals its bearer at each tick.
    cases[1].skill->Prepare(record, caster);
    ASSERT_EQ(cases[1].skill->Targets->get_Count(), 1);
    EXPECT_EQ(cases[1].skill->Targets->get_Item(0), caster);
    // The ids were handed out in case order, so the last id belongs to the fourth case and the one
    // before it to the plain recovery skill.
    EXPECT_NE(ally->GetEffectsById(id - 1)->get_Item(0)->GetComponent<RecoveryComponent>(), nullptr);
    foe->RecoveryListener = BattleUnit::RecoveryHandler::FromLambda([](BattleUnit*, bool, float) {});
    // The component is ticked directly, without an effect around it. Its amount counts as points:
    // 40 + 12 = 52.
    auto* heal = cv::New<RecoveryComponent>(12, foe);
    heal->Tick();
    EXPECT_EQ(Model(foe)->hp, 52);
    // The attack buff raises the bearer's attack by 12 %.
    ally->Attack = 50;
    // The base goes in as the hook's argument: 12 percent of 50 is 6.
    float delta = BattleUnit::HookDelta(ally->OnModifyAttack, 50.0f);
    EXPECT_EQ(delta, 6.0f);
}

// Checks that a renewal reaches only the unit handed to Execute, even when another unit carries an
// effect of the same skill.
TEST_F(SkillLogicTest, TimedStateSkillRenewsTheGivenTargetOnly)
{
    BattleUnit* caster = Unit(false, {0, 0}, 100);
    BattleUnit* first = Unit(false, {0, 1}, 100);
    BattleUnit* second = Unit(false, {0, 2}, 100);
    SkillRecord* record = Valued(caster, 3, 12);
    record->logicKey = cv::Str("chara_logic_28");
    auto* skill = cv::As<TimedStateSkill>(ActiveSkillFactory::CreateForUnit(record, caster)->CvObject());
    ASSERT_NE(skill, nullptr) << "the factory's case 28";
    // No opponent stands on the field in this test, yet the turns and the amount are still read
    // from the record. They do not depend on targets being found.
    skill->Prepare(record, caster);
    EXPECT_EQ(skill->Turns, 3);
    EXPECT_EQ(skill->Amount, 12);

    EXPECT_EQ(skill->Execute(1, 1, first->get_Cell(), caster, first, nullptr, stage, false), 0);
    ASSERT_EQ(Turns(first, record->id), 3);
    UnitEffect* effect = first->GetEffectsById(record->id)->get_Item(0);
    ASSERT_EQ(effect->ComponentCount(), 2);
    EXPECT_NE(effect->GetComponent<StatModifierComponent>(), nullptr);
    auto* state = effect->GetComponent<UnitStatus>();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->Code, 5);
    // 12 % of an attack of 80 (at least one point) on the attack hook.
    EXPECT_EQ(BattleUnit::HookDelta(first->OnModifyAttack, 80.0f), 12.0f / 100.0f * 80.0f);

    // Both units receive the effect and both effects lose a turn, leaving 2 and 2. The next use on
    // the first unit must give 3 and 2.
    skill->Execute(1, 1, second->get_Cell(), caster, second, nullptr, stage, false);
    effect->Tick(0);
    second->GetEffectsById(record->id)->get_Item(0)->Tick(0);
    ASSERT_EQ(Turns(first, record->id), 2);
    skill->Execute(1, 1, first->get_Cell(), caster, first, nullptr, stage, false);
    EXPECT_EQ(Turns(first, record->id), 3) << "renewed, no second effect";
    EXPECT_EQ(Turns(second, record->id), 2) << "the other target is left as it is";
}

// Two skills that grant triggers, with different bearers: the guarded strike stays on the caster,
// while the barrier grant goes to the unit hit.
TEST_F(SkillLogicTest, GuardedStrikeAndBarrierGrantSkillsGiveTheirTriggers)
{
    BattleUnit* caster = Unit(false, {0, 0}, 100);
    BattleUnit* ally = Unit(false, {0, 1}, 100);
    Unit(true, {5, 5}, 100);
    // The percent strike belongs to skill 312143 only.
    for (int32_t id : {312143, 312266})
    {
        SkillRecord* record = Valued(caster, 2, 50);
        record->id = id;
        auto* skill = cv::New<GuardedStrikeSkill>();
        skill->Prepare(record, caster);
        EXPECT_EQ(skill->Execute(1, 1, ally->get_Cell(), caster, ally, nullptr, stage, false), 0);
        ASSERT_EQ(Turns(caster, id), 2) << "on the caster, whoever the target";
        // Zero here means that the ally has no effect at all.
        EXPECT_EQ(Turns(ally, id), 0);
        auto* trigger = caster->GetEffectsById(id)->get_Item(0)->GetComponent<GuardedStrikeTrigger>();
        ASSERT_NE(trigger, nullptr);
        EXPECT_EQ(trigger->IsPercent, id == 312143) << id;
        EXPECT_EQ(trigger->Amount, 50.0f);
        EXPECT_EQ(trigger->Source, caster);
    }

    // The values play other roles for this skill: value 1, 25, is the amount, and the turns are 3
    // although neither value of the record is 3.
    SkillRecord* record = Valued(caster, 25, 9);
    record->id = 312146;
    auto* barrier = cv::New<SceneLogic17>();
    barrier->Prepare(record, caster);
    EXPECT_EQ(barrier->Turns, 3);
    EXPECT_EQ(barrier->Amount, 25);
    barrier->Execute(1, 1, ally->get_Cell(), caster, ally, nullptr, stage, false);
    ASSERT_EQ(Turns(ally, 312146), 3);
    UnitEffect* effect = ally->GetEffectsById(312146)->get_Item(0);
    auto* grant = effect->GetComponent<BarrierGrantDescriptor>();
    ASSERT_NE(grant, nullptr);
    EXPECT_EQ(grant->Amount, 25.0f);
    EXPECT_EQ(grant->SkillId, 312146);
    effect->Tick(0);
    ASSERT_EQ(Turns(ally, 312146), 2);
    barrier->Execute(1, 1, ally->get_Cell(), caster, ally, nullptr, stage, false);
    EXPECT_EQ(Turns(ally, 312146), 3) << "renewed to three turns, no second effect";
}

// The skill limits its uses per turn and relies on a handler on the caster to reset the count.
// Repeated preparation must not stack that handler.
TEST_F(SkillLogicTest, ChanceLinkCountsItsUsesAndHooksItsResetOnce)
{
    BattleUnit* caster = Unit(false, {0, 0}, 100);
    BattleUnit* foe = Unit(true, {0, 1}, 100);
    // The pending pair lives in another process-wide instance that the fixture does not clear, so
    // the test empties it at the start and again at the end.
    TimedEffectManager::get_Instance()->Clear();
    SkillRecord* record = Valued(caster, 0, 2);
    auto* skill = cv::New<ChanceLinkSkill>();
    // The reset goes through the unit's current skill, so this link is needed for the use count to
    // return to 0 below.
    caster->ActiveSkill = skill;
    const int32_t before = caster->GetHandlerCounts()->get_Item(3);
    for (int32_t i = 0; i < 3; ++i)
        skill->Prepare(record, caster);
    EXPECT_EQ(caster->GetHandlerCounts()->get_Item(3), before + 1) << "one reset hook for every preparation";
    EXPECT_EQ(skill->Chance, 0);
    EXPECT_EQ(skill->MaxUses, 2);

    // Chance 0: the use counts, no pair.
    skill->Execute(1, 1, foe->get_Cell(), caster, foe, nullptr, stage, false);
    skill->Execute(1, 1, foe->get_Cell(), caster, foe, nullptr, stage, false);
    EXPECT_EQ(skill->UseCount, 2);
    EXPECT_FALSE(skill->CanUse());
    EXPECT_EQ(TimedEffectManager::get_Instance()->pairFirst, nullptr);
    caster->RaiseKind3(true);
    EXPECT_EQ(skill->UseCount, 0) << "the turn start resets the current skill's uses";

    // Chance 100: the caster and the target become the pending pair.
    skill->Chance = 100;
    skill->Execute(1, 1, foe->get_Cell(), caster, foe, nullptr, stage, false);
    EXPECT_EQ(TimedEffectManager::get_Instance()->pairFirst, caster);
    EXPECT_EQ(TimedEffectManager::get_Instance()->pairSecond, foe);
    TimedEffectManager::get_Instance()->Clear();
    caster->ActiveSkill = nullptr;
}

// Drives every lowering skill through the same three hits: a later hit that only deals damage, a
// first hit that adds the effect, and another first hit that renews it or, for the quantity share,
// adds a second one.
TEST_F(SkillLogicTest, StatusDownSkillsAddOnTheFirstHitAndRenewLater)
{
    struct Case
    {
        const char* name;
        StatusDownSkill* (*make)();
        uint16_t turns;
        // For most rows the effect's amount is the skill's value of 40. The damage share takes 40
        // percent of the hit instead, 40 / 100 * 20 = 8.
        int32_t components, value;  // the new effect's, for an amount of 20 and a value of 40
        bool renews;
    };
    const Case cases[] = {
        {"primary rate", []() -> StatusDownSkill* { return cv::New<PrimaryRateDownSkill>(); }, 3, 1, 40, true},
        {"entry rate", []() -> StatusDownSkill* { return cv::New<EntryRateDownSkill>(); }, 2, 1, 40, true},
        {"double rate", []() -> StatusDownSkill* { return cv::New<DoubleRateDownSkill>(); }, 2, 2, 40, true},
        {"signed", []() -> StatusDownSkill* { return cv::New<SignedDownSkill>(); }, 2, 1, 40, true},
        {"data modifier", []() -> StatusDownSkill* { return cv::New<DataModifierSkill>(); }, 3, 1, 40, true},
        {"percent query", []() -> StatusDownSkill* { return cv::New<PercentQueryDownSkill>(); }, 2, 1, 40, true},
        {"damage share", []() -> StatusDownSkill* { return cv::New<DamageShareTriggerSkill>(uint16_t{3}); }, 3, 1, 8, true},
        // 40 % of the target's 100 full hit points; a new effect every time.
        {"quantity share", []() -> StatusDownSkill* { return cv::New<QuantityShareTriggerSkill>(); }, 2, 1, 40, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Units of the preceding case would otherwise stay in the lists and take part in target
        // choice, and their effects carry the same record id.
        BattleUnitList::get_Instance()->Clear();
        BattleUnit* caster = Unit(false, {0, 0}, 100);
        BattleUnit* target = Unit(true, {1, 0}, 100);
        SkillRecord* record = Valued(caster, 0, 40);
        record->kindKey = RowText(&MasterTexts::kSkillKindC);
        caster->CurrentSlot = 0;
        Model(caster)->skillValue = 20;
        StatusDownSkill* skill = c.make();
        skill->Prepare(record, caster);
        EXPECT_EQ(skill->Turns, c.turns);
        EXPECT_EQ(skill->Value, 40);
        // A later hit of a multi-hit deals its share and adds nothing.
        EXPECT_EQ(skill->Execute(2, 2, target->get_Cell(), caster, target, nullptr, stage, false), 10);
        EXPECT_EQ(target->GetEffectsById(record->id)->get_Count(), 0);
        EXPECT_EQ(skill->Execute(1, 1, target->get_Cell(), caster, target, nullptr, stage, false), 20);
        ASSERT_EQ(Turns(target, record->id), c.turns);
        UnitEffect* effect = target->GetEffectsById(record->id)->get_Item(0);
        EXPECT_EQ(effect->ComponentCount(), c.components);
        // By this time the target has already lost hit points to the earlier hit. The quantity
        // share still comes to 40, which shows that it is taken from the full 100 and not from
        // what is left.
        EXPECT_EQ(effect->Amount, c.value);
        // One turn is taken off, so that a renewal has something to restore.
        effect->Tick(0);
        skill->Execute(1, 1, target->get_Cell(), caster, target, nullptr, stage, false);
        if (c.renews)
            EXPECT_EQ(Turns(target, record->id), c.turns) << "renewed, no second effect";
        else
            EXPECT_EQ(target->GetEffectsById(record->id)->get_Count(), 2) << "a second effect";
    }
}

// These skills act once, at the first hit, and leave no timed effect on the target. What they do
// differs: a cost to the caster, a text on the target, or an effect applied to the caster.
TEST_F(SkillLogicTest, OnceStatusSkillsActOnTheFirstHitOnly)
{
    // Each case: a later hit of a multi-hit, then a first hit, then a first hit on a stage that
    // shows nothing; the hit's amount is 20 (10 on the later hit), the skill's value 35.
    struct Case
    {
        const char* name;
        OnceStatusSkill* (*make)();
    };
    const Case cases[] = {
        {"self cost", []() -> OnceStatusSkill* { return cv::New<SelfCostSkill>(); }},
        {"skill text", []() -> OnceStatusSkill* { return cv::New<SkillTextSkill>(); }},
        {"self effect", []() -> OnceStatusSkill* { return cv::New<SelfEffectFromDamageSkill>(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BattleUnitList::get_Instance()->Clear();
        BattleUnit* caster = Unit(false, {0, 0}, 90, 90);
        BattleUnit* target = Unit(true, {1, 0}, 100);
        Model(caster)->sp = Model(caster)->maxSp = 50;
        Model(caster)->skillValue = 20;
        caster->CurrentSlot = 0;
        SkillRecord* record = Valued(caster, 7, 35);
        record->no = 4;
        auto* showing = cv::New<GameTests::ShowingStage>();
        // The handle holds the stage for the length of the case and is paired with the FreeHandle
        // at the end of the loop body. An early return from a failed ASSERT skips that release.
        const uint32_t handle = cv::NewStrongHandle(showing);
        OnceStatusSkill* skill = c.make();
        skill->Prepare(record, caster);
        EXPECT_EQ(skill->Value, 35);
        // The size before the hits doubles as the index at which a newly applied entry will be
        // found.
        const int32_t applied = caster->applied->get_Count();

        EXPECT_EQ(skill->Execute(2, 2, target->get_Cell(), caster, target, nullptr, showing, false), 10);
        EXPECT_EQ(Model(caster)->hp, 90) << "a later hit acts on nothing";
        EXPECT_EQ(showing->shows->texts + showing->shows->numbers, 0);
        EXPECT_EQ(caster->applied->get_Count(), applied);

        EXPECT_EQ(skill->Execute(1, 1, target->get_Cell(), caster, target, nullptr, showing, false), 20);
        EXPECT_EQ(target->GetEffectsById(record->id)->get_Count(), 0) << "no effect is left";
        if (cv::As<SelfCostSkill>(skill) != nullptr)
        {
            // trunc(35 / 100 x 90) = 31 (31.499998 in single precision) of both gauges.
            EXPECT_EQ(Model(caster)->hp, 59);
            // The second gauge loses the same 31 points as the first, 50 - 31 = 19, and not 35
            // percent of its own maximum, which would leave 33.
            EXPECT_EQ(Model(caster)->sp, 19);
            EXPECT_EQ(showing->shows->numbers, 31);
        }
        else if (cv::As<SkillTextSkill>(skill) != nullptr)
        {
            EXPECT_EQ(showing->shows->texts, 1);
            EXPECT_EQ(showing->textUnit, target);
            EXPECT_EQ(showing->textSkill, record->id);
            EXPECT_EQ(showing->textNumber, 4);
            EXPECT_EQ(showing->textAmount, 35);
            EXPECT_EQ(GameTests::Utf8(showing->textLabel), "skill_text_effect");
            EXPECT_EQ(Model(caster)->hp, 90);
        }
        else
        {
            ASSERT_EQ(caster->applied->get_Count(), applied + 1);
            auto* params = cv::As<TriggerParams>(caster->applied->get_Item(applied));
            ASSERT_NE(params, nullptr);
            // The value handed on is the damage of the hit, 20, and not the skill's own value of
            // 35. The receiver is the caster although the opponent was struck.
            EXPECT_EQ(params->value, 20.0f);
            EXPECT_EQ(params->target, caster);
            EXPECT_EQ(params->code, record->id);
        }

        // A stage that shows nothing still takes the hit; the caster's own changes happen.
        EXPECT_EQ(skill->Execute(1, 1, target->get_Cell(), caster, target, nullptr, stage, false), 20);
        cv::FreeHandle(handle);
    }
}

// Using the skill three times on the same unit must leave a single effect, since a second trigger
// would sweep a second time.
TEST_F(SkillLogicTest, SweepTriggerGrantAddsItsTriggerOncePerUnit)
{
    BattleUnit* caster = Unit(false, {0, 0}, 100);
    Unit(true, {5, 5}, 100);
    SkillRecord* record = Valued(caster, 6, 0);
    auto* skill = cv::New<SweepTriggerGrantSkill>();
    skill->Prepare(record, caster);
    EXPECT_EQ(skill->Amount, 6);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(skill->Execute(1, 1, caster->get_Cell(), caster, caster, nullptr, stage, false), 0);
    ASSERT_EQ(caster->GetEffectsById(record->id)->get_Count(), 1);
    UnitEffect* effect = caster->GetEffectsById(record->id)->get_Item(0);
    EXPECT_EQ(effect->Turns, 3);
    auto* trigger = effect->GetComponent<HookedSweepTrigger>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->Amount, 6.0f);
    EXPECT_EQ(trigger->Source, caster);
}

// This skill deals no damage and puts two separate effects with one id on its target. The Turns
// helper would answer -2 for them, so the list is read directly.
TEST_F(SkillLogicTest, RateDownWithFollowUpMarksItsTargetOnce)
{
    BattleUnit* caster = Unit(false, {0, 0}, 100);
    BattleUnit* target = Unit(true, {1, 0}, 100);
    SkillRecord* record = Valued(caster, 2, 30);
    auto* skill = cv::New<RateDownWithFollowUpSkill>();
    skill->Prepare(record, caster);
    // The second of three hits: nothing is added, and the return value of 0 shows that no damage
    // is dealt either.
    EXPECT_EQ(skill->Execute(3, 2, target->get_Cell(), caster, target, nullptr, stage, false), 0);
    EXPECT_EQ(target->GetEffectsById(record->id)->get_Count(), 0) << "a later hit marks nothing";
    skill->Execute(1, 1, target->get_Cell(), caster, target, nullptr, stage, false);
    cv::List<UnitEffect*>* effects = target->GetEffectsById(record->id);
    ASSERT_EQ(effects->get_Count(), 2) << "the lowering and the follow-up mark";
    // The order in the list is fixed by the order of adding: the lowering first, then the
    // follow-up mark. The checks after the renewal rely on the same positions.
    EXPECT_NE(effects->get_Item(0)->GetComponent<PercentRateModifier>(), nullptr);
    EXPECT_NE(effects->get_Item(1)->GetComponent<FollowUpMarker>(), nullptr);
    // 30 % of a defence of 50, lowered.
    EXPECT_EQ(BattleUnit::HookDelta(target->OnModifyDefense, 50.0f), -(30.0f / 100.0f * 50.0f));
    // Each effect counts its own turns, so both are ticked, and both must come back to 2.
    effects->get_Item(0)->Tick(0);
    effects->get_Item(1)->Tick(0);
    skill->Execute(1, 1, target->get_Cell(), caster, target, nullptr, stage, false);
    effects = target->GetEffectsById(record->id);
    ASSERT_EQ(effects->get_Count(), 2) << "renewed, not added";
    EXPECT_EQ(effects->get_Item(0)->Turns, 2);
    EXPECT_EQ(effects->get_Item(1)->Turns, 2);
}
}  // namespace

namespace
{
using GameTests::FixedDraw;

// A draw of the high end: the last position of every uniform pick.
class LastDraw final : public Game::RandomSource
{
public:
    double NextDouble() override { return 0.999; }
    // The upper bound is exclusive, so the last position is high - 1. For the same reason
    // NextDouble stays just below 1.
    int32_t Next(int32_t, int32_t high) override { return high - 1; }
};

// Covers the small state components first and then a skill that works in two stages: the hit
// places a state on the main target, and that state's condition later gives the caster another
// effect.
TEST_F(SkillLogicTest, UnitStatesAndTheConditionStateSkill)
{
    auto* count = cv::New<TurnCountState>();
    EXPECT_EQ(count->Turns, 2);
    EXPECT_EQ(count->Code, 0);
    EXPECT_EQ(GameTests::Utf8(count->DisplayText()), "turn_count_state");
    auto* nine = cv::New<UnitStateKind9>();
    EXPECT_EQ(nine->Code, 9);
    EXPECT_TRUE(nine->StatusFlag);
    EXPECT_EQ(nine->DisplayText().Length(), 0);

    BattleUnit* caster = Unit(false, {0, 0}, 100);
    BattleUnit* foe = Unit(true, {1, 0}, 100);
    caster->MoveModifiers->Add(count);
    // The result tells whether the state was found in the unit's list, so a second removal answers
    // false instead of failing.
    EXPECT_TRUE(count->RemoveFrom(caster));
    EXPECT_FALSE(count->RemoveFrom(caster)) << "no longer there";

    auto* showing = cv::New<GameTests::ShowingStage>();
    const uint32_t handle = cv::NewStrongHandle(showing);
    SkillRecord* record = Valued(caster, 10, 20);
    caster->CurrentSlot = 0;
    auto* skill = cv::New<SceneLogic14>();
    skill->Prepare(record, caster);
    EXPECT_EQ(skill->Prepared, 1);
    EXPECT_EQ(skill->Value1, 10);
    EXPECT_EQ(skill->Value2, 20);
    // The record's rule selects the weakest ally, which here is the caster itself. The main target
    // is replaced by hand so that the state lands on the opponent.
    skill->MainTarget = foe;
    EXPECT_EQ(skill->Execute(1, 1, foe->get_Cell(), caster, foe, nullptr, showing, false), 0);

    // The caster's one-turn lowering of 10 % of its defence answers the first query only.
    ASSERT_EQ(Turns(caster, record->id), 1);
    // Asking is what uses the lowering up: the first query gets -5 and the same query right after
    // it gets 0. Any additional query placed before this line would break the check.
    EXPECT_EQ(BattleUnit::HookDelta(caster->OnModifyDefense, 50.0f), -(10.0f / 100.0f * 50.0f));
    EXPECT_EQ(BattleUnit::HookDelta(caster->OnModifyDefense, 50.0f), 0.0f) << "once";
    ASSERT_EQ(showing->shows->queued->get_Count(), 1) << "one use of the caster on no targets";
    EXPECT_EQ(showing->shows->queued->get_Item(0)->get_Count(), 0);

    // The chosen unit carries the state; its condition gives the caster the attack raise.
    cv::List<UnitEffect*>* onFoe = foe->GetEffectsById(record->id);
    ASSERT_EQ(onFoe->get_Count(), 1);
    auto* state = onFoe->get_Item(0)->GetComponent<UnitStateKind8>();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->Code, 8);
    EXPECT_FALSE(state->StatusFlag);
    // The hit has already reported its own effects, so only the growth of the count from here on
    // belongs to Check.
    const int32_t reported = showing->hits->reported->get_Count();
    EXPECT_TRUE(state->Check(foe));
    EXPECT_EQ(showing->hits->reported->get_Count(), reported + 2) << "the first effect told, the new one announced";
    cv::List<UnitEffect*>* onCaster = caster->GetEffectsById(record->id);
    // The lowering that was used up still sits in the caster's list at index 0, so the raise is
    // found at index 1.
    ASSERT_EQ(onCaster->get_Count(), 2);
    EXPECT_NE(onCaster->get_Item(1)->GetComponent<StatModifierComponent>(), nullptr);
    EXPECT_EQ(onCaster->get_Item(1)->Turns, 1);

    // Without the caster's effects of the skill the condition fails; an inactive unit fails first.
    while (caster->GetEffectsById(record->id)->get_Count() > 0)
        caster->GetEffectsById(record->id)->get_Item(0)->Expire();
    EXPECT_FALSE(state->Check(foe));
    EXPECT_EQ(caster->GetEffectsById(record->id)->get_Count(), 0);
    Model(foe)->hp = 0;
    EXPECT_FALSE(state->Check(foe));
    cv::FreeHandle(handle);
}

// The two lowerings work in points: 30 - 15 = 15, where 15 percent of 30 would have left 25.5.
// Each skill gets its own target, so the hook it must not touch can be checked as well.
TEST_F(SkillLogicTest, DataAndPercentQueryDownLowerTheRecordBonuses)
{
    // The data modifier lowers the attack record's bonus percent, the percent query the defence
    // record's, each by the value in points (their turns and renewal are in the table above).
    BattleUnit* caster = Unit(false, {0, 0}, 100);
    BattleUnit* first = Unit(true, {1, 0}, 100);
    BattleUnit* second = Unit(true, {2, 0}, 100);
    SkillRecord* record = Valued(caster, 0, 15);
    caster->CurrentSlot = 0;
    StatusDownSkill* skills[] = {cv::New<DataModifierSkill>(), cv::New<PercentQueryDownSkill>()};
    BattleUnit* targets[] = {first, second};
    for (int32_t i = 0; i < 2; ++i)
    {
        skills[i]->Prepare(record, caster);
        skills[i]->Execute(1, 1, targets[i]->get_Cell(), caster, targets[i], nullptr, stage, false);
    }
    EXPECT_EQ(BattleUnit::RunHook(first->OnModifyAttackBonus, 30.0f), 15.0f);
    EXPECT_EQ(BattleUnit::RunHook(first->OnModifyDefenseBonus, 30.0f), 30.0f);
    EXPECT_EQ(BattleUnit::RunHook(second->OnModifyDefenseBonus, 30.0f), 15.0f);
    EXPECT_EQ(BattleUnit::RunHook(second->OnModifyAttackBonus, 30.0f), 30.0f);
}

// The hit damages the opponent, but the effect goes to the caster and keeps a snapshot: the area
// cells that lie on the field and the units of the caster's side together with the fallen ones.
TEST_F(SkillLogicTest, ActiveUnitsSelfSkillKeepsTheFieldCellsAndEveryUnitOnItsCaster)
{
    BattleUnit* caster = Unit(false, {0, 0}, 100);
    BattleUnit* ally = Unit(false, {0, 1}, 100);
    BattleUnit* target = Unit(true, {1, 0}, 100);
    // Made without the Unit helper, so it sits in the fallen list alone and not among the player
    // units too.
    BattleUnit* fallen = cv::New<BattleUnit>();
    BattleUnitList::get_Instance()->FallenUnits->Add(fallen);
    SkillRecord* record = Valued(caster, 0, 12);
    record->kindKey = RowText(&MasterTexts::kSkillKindC);
    caster->CurrentSlot = 0;
    Model(caster)->skillValue = 20;
    auto* skill = cv::New<ActiveUnitsSelfSkill>();
    skill->Prepare(record, caster);
    // The cells are replaced after Prepare and before Execute, because Execute is the step that
    // filters them.
    skill->AreaCells = cv::New<cv::List<GridCell>>();
    for (GridCell cell : {GridCell{1, 0}, GridCell{-1, 0}, GridCell{2, 0}})
        skill->AreaCells->Add(cell);
    // The field check is a static function pointer, so it is put back to null right after use. Of
    // the three cells {-1, 0} fails it, which leaves two in their original order.
    SceneLogic04::CellOnField = [](GridCell cell) { return cell.x >= 0; };
    EXPECT_EQ(skill->Execute(1, 1, target->get_Cell(), caster, target, nullptr, stage, false), 20);
    SceneLogic04::CellOnField = nullptr;
    EXPECT_EQ(target->GetEffectsById(record->id)->get_Count(), 0) << "the effect is the caster's";
    ASSERT_EQ(Turns(caster, record->id), 3);
    auto* kept = caster->GetEffectsById(record->id)->get_Item(0)->GetComponent<SceneLogic04>();
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->Cells->get_Count(), 2);
    EXPECT_EQ(kept->Cells->get_Item(0), (GridCell{1, 0}));
    EXPECT_EQ(kept->Cells->get_Item(1), (GridCell{2, 0}));
    // The opponent is missing from the units: first come the player units in list order, then the
    // fallen one.
    ASSERT_EQ(kept->Units->get_Count(), 3);
    EXPECT_EQ(kept->Units->get_Item(0), caster);
    EXPECT_EQ(kept->Units->get_Item(1), ally);
    EXPECT_EQ(kept->Units->get_Item(2), fallen);
    EXPECT_EQ(kept->Amount, 12.0f);
    caster->GetEffectsById(record->id)->get_Item(0)->Tick(0);
    // By now the field check is unset; renewing the turns works without it.
    skill->Execute(1, 1, target->get_Cell(), caster, target, nullptr, stage, false);
    EXPECT_EQ(Turns(caster, record->id), 3) << "renewed on the caster";
}

// The cell is picked at random during Prepare among the area cells that are on the field and
// unoccupied, and Execute then requests the unit there. Fixed random sources make both ends of the
// pick visible.
TEST_F(SkillLogicTest, SummonPicksFreeFieldCellsAroundItsCaster)
{
    BattleUnit* caster = Unit(false, {5, 5}, 100);
    auto* around = cv::New<cv::List<GridCell>>();
    BattleCalc::FillArea(around, 3, caster->get_Cell());
    // Only the first two cells of the area other than the caster's lie on the field, and an ally
    // stands on a third one.
    static GridCell onField[2];
    int32_t found = 0;
    for (GridCell cell : *around)
        if (cell != caster->get_Cell() && found < 2)
            onField[found++] = cell;
    ASSERT_EQ(found, 2);
    SceneLogic04::CellOnField = [](GridCell cell) { return cell == onField[0] || cell == onField[1]; };
    SkillRecord* record = Valued(caster, 0, 0);
    record->kindKey = cv::Str("summoned_kind");

    struct Draw
    {
        Game::RandomSource* source;
        GridCell picked;
    };
    FixedDraw first(0.0);
    LastDraw last;
    for (const Draw& draw : {Draw{&first, onField[0]}, Draw{&last, onField[1]}})
    {
        // The draw happens inside Prepare, so the source is set just before it. It is a local
        // object of this test, so the pointer is taken back at once and not left to outlive it.
        RandomUtil::SetSource(draw.source);
        auto* skill = cv::New<SummonOnFreeCellsSkill>();
        skill->Prepare(record, caster);
        RandomUtil::SetSource(nullptr);
        ASSERT_EQ(skill->SummonCells->get_Count(), 1);
        EXPECT_EQ(skill->SummonCells->get_Item(0), draw.picked) << "either of two free cells can be picked";
        // The area shown for the skill is the very list of picked cells, not a copy.
        EXPECT_EQ(skill->GetAreaCells(), skill->SummonCells);
    }

    // One free cell left: it is picked, whatever the draw; a hit asks for a unit of the kind there.
    BattleUnit* ally = Unit(false, onField[0], 100);
    static int32_t summons = 0;
    static GridCell summonedAt;
    static std::string summonedKind;
    SummonOnFreeCellsSkill::UnitSummoned = [](BattleUnit*, cv::Str kind, int32_t level, GridCell cell, bool enemySide) {
        ++summons;
        summonedAt = cell;
        summonedKind = GameTests::Utf8(kind);
        EXPECT_EQ(level, 1);
        EXPECT_FALSE(enemySide);
    };
    RandomUtil::SetSource(&last);
    auto* skill = cv::New<SummonOnFreeCellsSkill>();
    skill->Prepare(record, caster);
    RandomUtil::SetSource(nullptr);
    ASSERT_EQ(skill->SummonCells->get_Count(), 1);
    EXPECT_EQ(skill->SummonCells->get_Item(0), onField[1]);
    // There is no target unit, only a cell, and the call still goes through. The request carries
    // the record's kind key, level 1 and the caster's side.
    EXPECT_EQ(skill->Execute(1, 1, onField[1], caster, nullptr, nullptr, stage, false), 0);
    EXPECT_EQ(summons, 1);
    EXPECT_EQ(summonedAt, onField[1]);
    EXPECT_EQ(summonedKind, "summoned_kind");

    // No free cell: nothing is picked.
    ally->set_CellRaw(onField[1]);
    Unit(true, onField[0], 100);
    skill->Prepare(record, caster);
    EXPECT_EQ(skill->SummonCells->get_Count(), 0);
    // Both hooks are static and would still be called by later tests, so they are unset at the
    // end.
    SummonOnFreeCellsSkill::UnitSummoned = nullptr;
    SceneLogic04::CellOnField = nullptr;
}

// Pins each logic key to the class that the factory builds for it.
TEST_F(SkillLogicTest, TheInSceneKindsHaveTheirClassKeys)
{
    const struct
    {
        int32_t key;
        // Casting is enough where a specific class is expected. The fallback rows compare the
        // class itself, because skills derived from DamageSkill would pass a cast to it as well.
        bool (*is)(System::Object*);
    } keys[] = {
        {15, [](System::Object* o) { return cv::As<SweepTriggerGrantSkill>(o) != nullptr; }},
        {16, [](System::Object* o) { return cv::As<ActiveUnitsSelfSkill>(o) != nullptr; }},
        {17, [](System::Object* o) { return cv::As<PrimaryRateDownSkill>(o) != nullptr; }},
        {19, [](System::Object* o) { return cv::As<DataModifierSkill>(o) != nullptr; }},
        {20, [](System::Object* o) { return cv::As<SelfCostSkill>(o) != nullptr; }},
        {21, [](System::Object* o) { return cv::As<PercentQueryDownSkill>(o) != nullptr; }},
        {22, [](System::Object* o) { return cv::As<SummonOnFreeCellsSkill>(o) != nullptr; }},
        {23, [](System::Object* o) { return cv::As<ChanceLinkSkill>(o) != nullptr; }},
        {24, [](System::Object* o) { return cv::As<SkillTextSkill>(o) != nullptr; }},
        {25, [](System::Object* o) { return cv::As<SelfEffectFromDamageSkill>(o) != nullptr; }},
        {26, [](System::Object* o) { return cv::As<EntryRateDownSkill>(o) != nullptr; }},
        {27, [](System::Object* o) { return cv::As<RateDownWithFollowUpSkill>(o) != nullptr; }},
        {29, [](System::Object* o) { return cv::As<DoubleRateDownSkill>(o) != nullptr; }},
        {31, [](System::Object* o) { return cv::As<SignedDownSkill>(o) != nullptr; }},
        {32,
         [](System::Object* o) {
             auto* share = cv::As<DamageShareTriggerSkill>(o);
             // QuantityShareTriggerSkill is a kind of DamageShareTriggerSkill, so key 32 has to
             // exclude it explicitly; otherwise the class of key 35 would satisfy this row too.
             // The turns given at construction are checked along with it.
             return share != nullptr && cv::As<QuantityShareTriggerSkill>(o) == nullptr && share->ClassTurns == 3;
         }},
        {34, [](System::Object* o) { return cv::As<SceneLogic14>(o) != nullptr; }},
        {35, [](System::Object* o) { return cv::As<QuantityShareTriggerSkill>(o) != nullptr; }},
        {36, [](System::Object* o) { return cv::As<SceneLogic17>(o) != nullptr; }},
        // Keys of classes not built yet still build the plain damage skill.
        {30, [](System::Object* o) { return o->GetClass() == DamageSkill::StaticClass(); }},
        {38, [](System::Object* o) { return o->GetClass() == DamageSkill::StaticClass(); }},
    };
    int32_t column = 0;
    for (const auto& entry : keys)
    {
        char key[32];
        std::snprintf(key, sizeof key, "chara_logic_%02d", entry.key);
        SCOPED_TRACE(key);
        // Each key needs its own unit, since the factory keeps the first skill it builds for a
        // unit. The running column gives every unit a cell of its own.
        BattleUnit* unit = Unit(false, {column++, 3}, 100);
        SkillRecord* record = Record(&MasterTexts::kRuleSelf);
        record->logicKey = cv::Str(key);
        ISkill* skill = ActiveSkillFactory::CreateForUnit(record, unit);
        ASSERT_NE(skill, nullptr);
        EXPECT_TRUE(entry.is(skill->CvObject()));
    }
}
}  // namespace
