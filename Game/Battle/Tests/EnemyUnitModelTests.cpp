// Enemy unit models: every question the battle asks, answered from the enemy's row and its stat
// block, the same after the state and placement are saved and read back; the clamped life and
// gauge; incomplete models; the passive skills' effects; the errors of missing records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Player/Units/EnemyUnitModel.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Data/Model/StatTexts.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;
using GameTests::EdgeSource;
using GameTests::Utf8;

constexpr int32_t kRealRow = 414001;  // level 1, life 24, gauge 250, no skills
// Ids of the skill rows that SetUp adds. AddSkill takes 399000 off an id to get the row's number,
// so 399901 becomes 901; the result has to fit 16 bits.
constexpr int32_t kPassiveSkill = 399901, kActiveSkill = 399902, kGuardSkill = 399903;

// A skill row of the test: its asset name, kind, trigger and the power and effect columns.
SkillRecord* AddSkill(int32_t id, const char* asset, cv::Str kind, cv::Str trigger, cv::Str logic, int32_t power,
                      int32_t perLevel, float mainBase, float mainGrowth)
{
    auto* skill = cv::New<SkillRecord>();
    skill->id = id;
    skill->no = static_cast<int16_t>(id - 399000);
    skill->assetName = cv::Str(asset);
    skill->kindKey = kind;
    skill->triggerKind = trigger;
    skill->logicKey = logic;
    // A model works out power by level as costBase + costGrowth * (level - 1): 40 and 15 give 70
    // at level 3. The main pair follows the same rule, so 5 and 2 give an effect value of 9 at
    // level 3.
    skill->costBase = power;
    skill->costGrowth = perLevel;
    skill->mainBase = mainBase;
    skill->mainGrowth = mainGrowth;
    skill->mainStat = cv::EmptyString();
    // This is EXPECT and not ASSERT because the fatal form cannot be used in a function that
    // returns a value. A refused row is reported here, before it shows up later as a missing
    // skill.
    EXPECT_TRUE(MasterDataRegistry::get_Instance()->get_SkillTable()->Add(id, 0, skill->no, skill));
    return skill;
}

// The columns of an enemy row in the order the tests' brace lists rely on: moving a field silently
// shifts the numbers of those lists. Values left out at the end become 0, and an empty list gives
// id 0, which the first test reads as "use kRealRow".
struct RowValues
{
    int32_t id, bossFlag, level, life, gauge, a, b, c;
    int32_t attack, defence, accuracy, evasion, criticalRate, resistance, criticalDamage, behaviour;
    int32_t skill1, level1, skill2, level2, skill3, level3;
};

// Copies the values into a new row and adds it to the enemy table. The row's number is its id less
// 490000, so 490030 gets 30; the ids used here therefore start just above 490000.
EnemyRecord* AddEnemy(const RowValues& v)
{
    auto* row = cv::New<EnemyRecord>();
    row->id = v.id;
    row->number = v.id - 490000;
    row->bossFlag = v.bossFlag;
    row->level = v.level;
    row->maxHitPoints = v.life;
    row->maxGauge = v.gauge;
    row->baseValueA = v.a;
    row->baseValueB = v.b;
    row->baseValueC = v.c;
    row->attack = v.attack;
    row->defence = v.defence;
    row->accuracy = v.accuracy;
    row->evasion = v.evasion;
    row->criticalRate = v.criticalRate;
    row->resistance = v.resistance;
    row->criticalDamage = v.criticalDamage;
    row->behaviourType = v.behaviour;
    row->skillId1 = v.skill1;
    row->skillLevel1 = v.level1;
    row->skillId2 = v.skill2;
    row->skillLevel2 = v.level2;
    row->skillId3 = v.skill3;
    row->skillLevel3 = v.level3;
    EXPECT_TRUE(MasterDataRegistry::get_Instance()->get_EnemyTable()->Add(v.id, 0, row->number, row));
    return row;
}

// Every answer of a model, in one comparable text.
std::string Answers(EnemyUnitModel* m)
{
    // The uid is written first so that an expected text can be the uid followed by a case's own
    // string.
    std::string s;
    auto add = [&](const char* name, int64_t value) { s += std::string(name) + "=" + std::to_string(value) + " "; };
    add("uid", m->GetUid());
    add("enemy", m->GetEnemyId());
    add("kind", m->GetKind());
    add("level", m->GetLevel());
    add("life", m->GetLife());
    add("maxLife", m->GetMaxLife());
    add("gauge", m->GetGauge());
    add("maxGauge", m->GetMaxGauge());
    add("p1", m->GetBasePrimary1());
    add("P1", m->GetPrimary1());
    add("p2", m->GetBasePrimary2());
    add("P2", m->GetPrimary2());
    add("p3", m->GetBasePrimary3());
    add("P3", m->GetPrimary3());
    add("s1", m->GetSecondary1());
    add("s2", m->GetSecondary2());
    add("s3", m->GetSecondary3());
    add("s4", m->GetSecondary4());
    add("s5", m->GetSecondary5());
    add("s6", m->GetSecondary6());
    add("s7", m->GetSecondary7());
    add("v17", m->GetValue17());
    add("extra", m->GetExtraValue());
    // Four slots are asked although a row has three, so the text also shows what a slot past the
    // end answers: disabled, no skill, type 0.
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        s += "|slot" + std::to_string(slot) + ":";
        add("on", m->IsSkillSlotEnabled(slot));
        SkillRecord* skill = m->GetSkill(slot);
        add("id", skill == nullptr ? 0 : skill->id);
        add("type", m->GetSkillTypeCode(slot));
        // Power and key raise on an empty slot, and the level raises on a slot past the lists, so
        // these are asked only where a skill was found. An enabled slot whose skill id has no row
        // stops here too.
        if (skill != nullptr)
        {
            add("level", m->GetSkillLevel(slot));
            add("power", m->GetSkillPower(slot));
            add("effect1", m->GetSkillEffectValue(slot, 1));
            s += "key=" + Utf8(m->GetSkillKey(slot)) + " ";
        }
    }
    return s;
}

// Adds three skill rows on top of the master data for the enemy rows of the tests to name. They
// differ in kind, trigger and logic, so a slot's type code and its share in the stat block can be
// told apart by the skill used.
class EnemyUnitModelTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        const cv::Str passive = RowText(&MasterTexts::kTriggerPassive);
        // Kind A with a passive trigger gives type code 2 in the expected texts. Its logic is the
        // text of stat 13, which RefreshEffects turns into a Secondary5 bonus.
        AddSkill(kPassiveSkill, "enemy_skill_a", RowText(&MasterTexts::kSkillKindA), passive,
                 RowText(&StatTexts::kStat13), 40, 15, 5.0f, 2.0f);
        // It shares the logic of the first skill and differs in its trigger, so when
        // RefreshEffects leaves it out, the trigger is the reason.
        AddSkill(kActiveSkill, "enemy_skill_b", RowText(&MasterTexts::kSkillKindB), CV_LIT(u"active"),
                 RowText(&StatTexts::kStat13), 7, 3, 100.0f, 0.0f);
        AddSkill(kGuardSkill, "enemy_skill_c", CV_LIT(u"kind_unknown"), passive, CV_LIT(u"no_such_logic"), 9, 0,
                 1.0f, 0.0f);
    }
    // The draw test installs a source that lives on its own stack, so the pointer has to be
    // dropped before another test draws.
    void TearDown() override { RandomUtil::SetSource(nullptr); }
};

TEST_F(EnemyUnitModelTest, TheRowAndTheStatBlockAnswerAndASavedStateAnswersTheSame)
{
    struct Case
    {
        const char* what;
        RowValues row;  // id 0: the compiled-in row kRealRow
        float flat[7], percent[6];  // Primary1-3 and Secondary1, 2, 5, 7 flat; Secondary1, 2, 3, 4, 6, 7 percent
        // What Answers writes after the uid, which is the same for the cases and is put in front
        // when comparing.
        std::string expected;
    };
    // Flat bonuses are truncated toward zero before they are added, so -2.9 turns 60 into 58, not
    // 57. The percentage then applies to the sum and the result is truncated again: Secondary7 is
    // (400 + 1) * 2 = 802, and Secondary6 is 300 * 1.333 = 399.9, giving 399. A slot is on when
    // both its skill id and its level are non-zero, even if no row has that id, as slot 2 of the
    // last case shows.
    const Case cases[] = {
        {"a compiled-in row without skills",
         {},
         {},
         {},
         "enemy=414001 kind=2 level=1 life=24 maxLife=24 gauge=250 maxGauge=250 p1=13 P1=13 p2=15 P2=15 p3=14 P3=14 "
         "s1=22 s2=0 s3=0 s4=12 s5=150 s6=114 s7=34 v17=0 extra=0 "
         "|slot0:on=0 id=0 type=0 |slot1:on=0 id=0 type=0 |slot2:on=0 id=0 type=0 |slot3:on=0 id=0 type=0 "},
        {"flat and percent bonuses: (int)(1.5 * (100 + (int)10.7)) = 165; a second skill id of 0 leaves slot 1 empty",
         {490001, 1, 30, 900, 40, 50, 60, 70, 100, 200, 300, 400, 500, 600, 700, 17, kPassiveSkill, 3, 0, 5,
          kActiveSkill, 2},
         {2.9f, -2.9f, 0.5f, 10.7f, 0.0f, 9.99f, 1.0f},
         {50.0f, -50.0f, 10.0f, 0.0f, 33.3f, 100.0f},
         "enemy=490001 kind=2 level=30 life=900 maxLife=900 gauge=40 maxGauge=40 p1=50 P1=52 p2=60 P2=58 p3=70 P3=70 "
         "s1=165 s2=100 s3=660 s4=500 s5=709 s6=399 s7=802 v17=17 extra=0 "
         "|slot0:on=1 id=399901 type=2 level=3 power=70 effect1=9 key=enemy_skill_a "
         "|slot1:on=0 id=0 type=0 |slot2:on=1 id=399902 type=3 level=2 power=10 effect1=100 key=enemy_skill_b "
         "|slot3:on=0 id=0 type=0 "},
        {"a level column of 0 disables its slot; an unknown kind text counts as type 3; level 0 is power at level 1",
         {490002, 0, 5, 10, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, kPassiveSkill, 0, kGuardSkill, 1, 399999, 4},
         {},
         {},
         "enemy=490002 kind=2 level=5 life=10 maxLife=10 gauge=0 maxGauge=0 p1=1 P1=1 p2=1 P2=1 p3=1 P3=1 "
         "s1=1 s2=1 s3=1 s4=1 s5=1 s6=1 s7=1 v17=0 extra=0 "
         "|slot0:on=0 id=0 type=0 |slot1:on=1 id=399903 type=3 level=1 power=9 effect1=1 key=enemy_skill_c "
         "|slot2:on=1 id=0 type=0 |slot3:on=0 id=0 type=0 "},
    };
    for (const Case& c : cases)
    {
        const int32_t id = c.row.id == 0 ? kRealRow : AddEnemy(c.row)->id;
        // This uid is kept as given. It is below 10000000000000000, so the "kind=2" in the answers
        // cannot have been read from its leading digits.
        EnemyUnitModel* made = EnemyUnitModel::Create(7000000000000001, id);
        ASSERT_NE(made, nullptr) << c.what;
        // The bonuses are written straight into the model's block, without RefreshEffects, so
        // skill 399901 in the second case adds nothing to Secondary5: 700 + (int)9.99 = 709.
        StatBlock* block = made->bonuses;
        block->set_Primary1(c.flat[0]);
        block->set_Primary2(c.flat[1]);
        block->set_Primary3(c.flat[2]);
        block->set_Secondary1(c.flat[3]);
        block->set_Secondary2(c.flat[4]);
        block->set_Secondary5(c.flat[5]);
        block->set_Secondary7(c.flat[6]);
        block->set_Secondary1Percent(c.percent[0]);
        block->set_Secondary2Percent(c.percent[1]);
        block->set_Secondary3Percent(c.percent[2]);
        block->set_Secondary4Percent(c.percent[3]);
        block->set_Secondary6Percent(c.percent[4]);
        block->set_Secondary7Percent(c.percent[5]);
        EXPECT_EQ(Answers(made), "uid=7000000000000001 " + c.expected) << c.what;
        EXPECT_TRUE(made->IsComplete()) << c.what;

        // Saved as text and read back: the same answers (the stat block is the battle's, not saved).
        made->SetLife(made->GetMaxLife() / 2);
        // Life, gauge and extra value are moved off the values a new model starts with (gauge 250,
        // 40 or 0 and extra 0), so a field lost in saving would change the answers.
        made->SetGauge(1);
        made->SetExtraValue(-3);
        // The negative coordinate checks that the sign survives the text.
        GridCell cell;
        cell.x = 4;
        cell.y = -9;
        made->SetPlacementPosition(cell, false);
        const cv::Str stateText = JsonUtil::Serialize(made->state);
        const cv::Str placementText = JsonUtil::Serialize(made->placement);
        EXPECT_EQ(Utf8(placementText), R"({"uid":7000000000000001,"posX":4,"posY":-9})") << c.what;
        // The restored model gets no enemy id of its own: it finds its row through the enemyId in
        // the saved state.
        auto* restored = cv::New<EnemyUnitModel>(JsonUtil::Deserialize<EnemyState>(stateText),
                                                 JsonUtil::Deserialize<EnemyPlacement>(placementText));
        // The bonuses are carried over by hand. Without this the second case would answer s1=100
        // instead of 165.
        restored->bonuses = StatBlock::Sum(made->bonuses, nullptr);
        EXPECT_EQ(Answers(restored), Answers(made)) << c.what;
        EXPECT_EQ(restored->unitKey, made->state->uid) << c.what;
        // Writing the restored state again has to give the same text, which also covers fields
        // that Answers does not ask for.
        EXPECT_EQ(Utf8(JsonUtil::Serialize(restored->state)), Utf8(stateText)) << c.what;
    }
}

TEST_F(EnemyUnitModelTest, LifeAndGaugeChangesTruncateAndStayWithinTheirMaxima)
{
    // Maximum life 100 and maximum gauge 50; the different limits show that each value is held to
    // its own.
    AddEnemy({490010, 0, 1, 100, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    struct Case
    {
        float delta;
        int32_t from, life, gauge;  // gauge: AddGauge of the same delta from the same start
    };
    // The change is truncated before it is added: 40 - 2.9 gives 38, not 37, and 1 - 0.5 stays 1.
    // A sum past the limit stops there, so 45 + 60 gives life 100 and gauge 50. NaN and changes
    // too large for a 32-bit integer end at 0, even the positive 3.0e9.
    const Case cases[] = {
        {-1000000.0f, 40, 0, 0}, {2.9f, 40, 42, 42},   {-2.9f, 40, 38, 38}, {1000.0f, 40, 100, 50},
        {0.99f, 0, 0, 0},        {-0.5f, 1, 1, 1},     {60.0f, 45, 100, 50}, {3.0e9f, 10, 0, 0},
        {-3.0e9f, 10, 0, 0},     {NAN, 10, 0, 0},
    };
    for (const Case& c : cases)
    {
        // A new model for each case keeps one result from becoming the next start. The start
        // values stay at or below 50, so they are valid for both life and gauge.
        EnemyUnitModel* enemy = EnemyUnitModel::Create(0, 490010);
        enemy->SetLife(c.from);
        enemy->SetGauge(c.from);
        enemy->AddLife(c.delta);
        enemy->AddGauge(c.delta);
        EXPECT_EQ(enemy->GetLife(), c.life) << c.delta << " from " << c.from;
        EXPECT_EQ(enemy->GetGauge(), c.gauge) << c.delta << " from " << c.from;
    }
    // A state without its row: a maximum of 0, so any change ends at 0.
    auto* orphan = cv::New<EnemyState>();
    orphan->uid = 5;
    orphan->enemyId = 499999;
    orphan->life = 70;
    auto* model = cv::New<EnemyUnitModel>(orphan, cv::New<EnemyPlacement>());
    model->AddLife(10.0f);
    EXPECT_EQ(model->GetLife(), 0);
}

// A new enemy's base key is its uid, the key its battle unit answers: two enemies made with uid 0
// each get a uid of their own, and the battle engages both rather than taking the second for the
// first.
TEST_F(EnemyUnitModelTest, TwoEnemiesMadeWithBaseKeyZeroBothEngage)
{
    BattleUnitList* list = BattleUnitList::get_Instance();
    // The list is a shared instance, so it is emptied before the count is checked and again at the
    // end.
    list->Clear();
    cv::ScannedVector<BattleUnit*> units;
    for (int32_t i = 0; i < 2; ++i)
    {
        EnemyUnitModel* enemy = EnemyUnitModel::Create(0, kRealRow);
        ASSERT_NE(enemy, nullptr);
        // Although 0 was passed in, the key is the uid that the new state received.
        EXPECT_EQ(enemy->GetKey(), enemy->get_State()->uid);
        auto* unit = cv::New<BattleUnit>();
        // The unit answers its key through its controller, so the controller is set before the
        // unit is engaged.
        unit->SetController(enemy);
        unit->IsEnemy = true;
        list->EngageEnemy(unit);
        units.push_back(unit);
    }
    EXPECT_NE(units[0]->GetControllerData(), units[1]->GetControllerData());
    EXPECT_EQ(list->CountEngagedEnemies(), 2);
    list->EngageEnemy(units[1]);
    EXPECT_EQ(list->CountEngagedEnemies(), 2) << "an engaged enemy is engaged once";
    list->Clear();
}

TEST_F(EnemyUnitModelTest, AMissingRowOrRecordGivesAnIncompleteModelAndNoAnswers)
{
    EXPECT_EQ(EnemyUnitModel::Create(0, 499999), nullptr);

    // (uid, enemy id) of an unknown id: incomplete, every row answer 0.
    auto* unknown = cv::New<EnemyUnitModel>(int64_t(88), 499999);
    EXPECT_FALSE(unknown->IsComplete());
    // The 88 passed in is not reported: without a row the model has no state to hold it.
    EXPECT_EQ(unknown->GetUid(), 0);
    EXPECT_EQ(unknown->GetLevel(), 0);
    EXPECT_EQ(unknown->GetSecondary1(), 0);
    EXPECT_EQ(unknown->GetSkillEffectValue(0, 1), 0);
    EXPECT_EQ(unknown->GetEnemyId(), 0);
    // These two getters do not turn a missing record into 0 as the ones above do. Exceptions are
    // thrown as pointers, hence the pointer type in the check.
    EXPECT_THROW(unknown->GetValue17(), System::NullReferenceException*);
    EXPECT_THROW(unknown->GetLife(), System::NullReferenceException*);
    EXPECT_EQ(unknown->GetExtraValue(), 0);
    unknown->SetExtraValue(4);  // nothing to set

    // A known id with uid 0: the state takes a new uid of kind 2, the base keeps 0.
    auto* known = cv::New<EnemyUnitModel>(int64_t(0), kRealRow);
    ASSERT_TRUE(known->IsComplete());
    // The constructor leaves the base key at the 0 it was given, unlike Create, whose models
    // answer the state's uid as their key.
    EXPECT_EQ(known->unitKey, 0);
    // The digits above the sixteenth hold the kind: 20000000000000000 / 10000000000000000 is 2.
    EXPECT_EQ(known->GetUid() / 10000000000000000LL, EnemyUnitModel::kUidKind);
    EXPECT_EQ(known->GetLife(), 24);

    // A saved state whose enemy id is gone: no row, every row answer 0, the state still read.
    auto* state = cv::New<EnemyState>();
    state->uid = 9;
    state->enemyId = 499999;
    state->life = 12;
    auto* saved = cv::New<EnemyUnitModel>(state, cv::New<EnemyPlacement>());
    EXPECT_FALSE(saved->IsComplete());
    EXPECT_EQ(saved->get_EnemyRow(), nullptr);
    EXPECT_EQ(saved->GetMaxLife(), 0);
    // Reading does not clamp: the life of 12 is returned although the maximum is 0. The limit is
    // applied when AddLife changes the value.
    EXPECT_EQ(saved->GetLife(), 12);
    EXPECT_EQ(saved->GetSkill(0), nullptr);
    EXPECT_THROW(cv::New<EnemyUnitModel>(static_cast<EnemyState*>(nullptr), cv::New<EnemyPlacement>()),
                 System::NullReferenceException*);
    // A uid or enemy id of 0 in the state leaves the model incomplete.
    state->enemyId = kRealRow;
    // The enemy id is valid again here, so the uid of 0 alone makes the model incomplete.
    state->uid = 0;
    EXPECT_FALSE(cv::New<EnemyUnitModel>(state, cv::New<EnemyPlacement>())->IsComplete());
}

TEST_F(EnemyUnitModelTest, EnemyIdZeroDrawsARowUniformlyAndFillsLifeAndGaugeFromIt)
{
    EnemyTable* table = data->get_EnemyTable();
    EdgeSource source;
    RandomUtil::SetSource(&source);
    for (const bool high : {false, true})
    {
        source.high = high;
        // Cleared for each pass so that front() is this pass's first draw and not one left from
        // the pass before.
        source.bounds.clear();
        EnemyUnitModel* drawn = EnemyUnitModel::Create(0, 0);
        ASSERT_NE(drawn, nullptr);
        // The low edge picks index 0 and the high edge picks Count() - 1, because the upper bound
        // of the draw is exclusive.
        EnemyRecord* expected = table->GetAt(high ? table->Count() - 1 : 0);
        EXPECT_EQ(drawn->GetEnemyId(), expected->id);
        EXPECT_EQ(drawn->GetLife(), expected->maxHitPoints);
        EXPECT_EQ(drawn->GetGauge(), expected->maxGauge);
        // Fatal, because front() on an empty list is undefined.
        ASSERT_FALSE(source.bounds.empty());
        EXPECT_EQ(source.bounds.front(), std::make_pair(0, table->Count()));
    }
}

TEST_F(EnemyUnitModelTest, RefreshEffectsRebuildsTheStatBlockFromTheEnabledPassiveSkills)
{
    // Slot 0: the passive "eva" skill at level 3 adds 5 + 2 * 2 to Secondary5; slot 1 disabled
    // (level 0); slot 2 the same skill but not passive.
    AddEnemy({490020, 0, 1, 10, 10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 100, 0, kPassiveSkill, 3, kPassiveSkill, 0,
              kActiveSkill, 1});
    EnemyUnitModel* enemy = EnemyUnitModel::Create(0, 490020);
    // A stray bonus that no skill accounts for; the refresh has to wipe it.
    enemy->bonuses->set_Secondary1(50.0f);
    EXPECT_FALSE(enemy->get_EffectsApplied());
    EXPECT_EQ(enemy->GetSkillPower(1), 40) << "level 0 counts as level 1";
    // The second pass shows that refreshing does not pile up: Secondary5 stays 100 + 9 = 109 and
    // does not become 118.
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        enemy->RefreshEffects();
        EXPECT_TRUE(enemy->get_EffectsApplied());
        EXPECT_EQ(enemy->GetSecondary5(), 109) << "pass " << pass;
        EXPECT_EQ(enemy->bonuses->get_Secondary1(), 0.0f) << "the block starts afresh";
    }
    auto* extra = cv::New<StatBlock>();
    extra->set_Secondary5(2.5f);
    enemy->AddStats(extra);
    // The block now holds 9 + 2.5 = 11.5, which is truncated as one sum: 100 + 11 = 111.
    EXPECT_EQ(enemy->GetSecondary5(), 111);
    enemy->ResetStats();
    // The reset drops the passive skill's 9 along with the added 2.5, leaving the row's own 100.
    EXPECT_EQ(enemy->GetSecondary5(), 100);
}

TEST_F(EnemyUnitModelTest, SlotsOutsideTheListsAndEmptySlotsRaise)
{
    // Only slot 1 is filled, with the passive skill at level 2; slots 0 and 2 have id 0 and level
    // 0.
    AddEnemy({490030, 0, 1, 10, 10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, kPassiveSkill, 2, 0, 0});
    EnemyUnitModel* enemy = EnemyUnitModel::Create(0, 490030);
    EXPECT_EQ(enemy->GetSkillLevel(1), 2);
    EXPECT_THROW(enemy->GetSkillLevel(3), System::IndexOutOfRangeException*);
    EXPECT_THROW(enemy->GetSkillLevel(-1), System::IndexOutOfRangeException*);
    // Two different errors: a slot inside the lists but without a skill raises a null reference, a
    // slot outside them an index error.
    EXPECT_THROW(enemy->GetSkillPower(0), System::NullReferenceException*);
    EXPECT_THROW(enemy->GetSkillPower(4), System::IndexOutOfRangeException*);
    EXPECT_THROW(enemy->GetSkillKey(2), System::NullReferenceException*);
    // 40 + 15 * (2 - 1) = 55.
    EXPECT_EQ(enemy->GetSkillPower(1), 55);
    // Unlike the level and power getters, this question takes a slot out of range and answers
    // false.
    EXPECT_FALSE(enemy->IsSkillSlotEnabled(-1));
    EXPECT_FALSE(enemy->IsSkillSlotEnabled(3));
    // Without a level list the levels are three 1s.
    enemy->skillLevels = nullptr;
    // The row's own level for this slot is 0, so the 1 comes from the fallback and not from the
    // row.
    EXPECT_EQ(enemy->GetSkillLevel(2), 1);
}
}  // namespace
