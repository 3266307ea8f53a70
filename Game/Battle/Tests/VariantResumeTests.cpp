// A battle saved mid-way and resumed: every effect variant, the damage conversion and the repeat
// strike are saved as their JSON texts after three of six rounds, a new battle is built with new
// units of the same keys (nothing of the first battle is kept but the texts and the units' hit
// points), the effects are made anew, loaded and reattached, and the last three rounds write the
// same table as the uninterrupted battle; once in this process, and once with the saved texts
// handed to a second process that resumes the battle and prints its rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Support/VariantEffects.h"
#include "Game/Battle/Tests/PassiveTestClasses.h"
#include "Game/Battle/Tests/TestTriggerStage.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Battle/Units/DamageConversionComponent.h"
#include "Game/Battle/Units/RepeatStrikeSkill.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Common/Tests/ChildTestRun.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using namespace Game;
using GameTests::TestTriggerStage;
using GameTests::TestUnitController;

constexpr int32_t kRounds = 6, kSavedAfter = 3, kSkillId = 905010;
// The second process's variable: the saved state it resumes from.
constexpr const char* kResumeChild = "VEXRA_VARIANT_RESUME_STATE";
constexpr char kSeparator = '\x1e';

// The battle: three enemy-driven units A, B, C and one player unit P, and its effects in a fixed
// order.
struct Battle
{
    BattleUnit* a = nullptr;
    BattleUnit* b = nullptr;
    BattleUnit* c = nullptr;
    BattleUnit* p = nullptr;
    TestTriggerStage* stage = nullptr;
    cv::ScannedVector<EffectComponent*> effects;
    RepeatStrikeComponent* repeat = nullptr;
    PeriodicActionEffect* periodic = nullptr;
    // Every effect, held by a strong handle: the vector is no collector root.
    cv::List<System::Object*>* kept = nullptr;
    uint32_t handle = 0;
    template <class T>
    T* Keep(T* made)
    {
        kept->Add(made);
        return made;
    }
    void Release()
    {
        cv::FreeHandle(handle);
        handle = 0;
    }
};

BattleUnit* Enemy(int32_t number, GridCell cell, int32_t hp)
{
    BattleUnit* unit = GameTests::PlacedUnit(number, true, cell);
    BattleUnitList::get_Instance()->FieldEnemies->Add(unit);
    cv::As<TestUnitController>(unit->get_Controller()->CvObject())->hp = hp;
    return unit;
}

int32_t& Hp(BattleUnit* unit) { return cv::As<TestUnitController>(unit->get_Controller()->CvObject())->hp; }

// New units of the fixed keys and new effects, made as the battle's rebuilding code makes them
// (the constructor arguments that are not saved: stage, units, ids, slots).
Battle Build(TestTriggerStage* stage, int32_t hpB)
{
    BattleUnitList::get_Instance()->Clear();
    Battle battle;
    battle.stage = stage;
    battle.kept = cv::New<cv::List<System::Object*>>();
    battle.handle = cv::NewStrongHandle(battle.kept);
    battle.a = Enemy(1, {0, 0}, 50);
    battle.b = Enemy(2, {0, 1}, hpB);
    battle.c = Enemy(3, {0, 2}, 50);
    battle.p = GameTests::PlacedUnit(4, false, {1, 0});
    battle.a->Partner = battle.b;
    battle.repeat = battle.Keep(cv::New<RepeatStrikeComponent>(stage, battle.a, kSkillId, 1));
    battle.periodic = battle.Keep(cv::New<PeriodicActionEffect>(stage, battle.a, 30, 3, 3));
    Battle& b = battle;
    battle.effects = {b.Keep(cv::New<ChanceModifier>(0.0f)),
                      b.Keep(cv::New<StatModifierA>(0, false, false)),
                      b.Keep(cv::New<StatModifierB>(0, false, false)),
                      b.Keep(cv::New<RateModifierEffect>(0.0f)),
                      b.Keep(cv::New<PercentModifierEffect>(false, 0.0f)),
                      b.Keep(cv::New<StatBonusEffect>(0.0f)),
                      b.Keep(cv::New<PairTriggerEffect>(7, battle.c, 0.0f)),
                      b.Keep(cv::New<Kind4TriggerEffect>(false, 0.0f)),
                      b.Keep(cv::New<UnitKeyOverrideEffect>(0, false)),
                      b.Keep(cv::New<DamageConversionComponent>(true, 10.0f)),
                      battle.repeat,
                      battle.periodic};
    return battle;
}

// The first battle's effects are configured and applied to their units.
void Start(Battle& battle)
{
    auto set = [](EffectComponent* e, float amount, bool negative, bool once) {
        e->Amount = amount;
        e->IsDebuff = negative;
        e->ApplyOnce = once;
    };
    auto& e = battle.effects;
    set(e[0], 7, false, false);
    set(e[1], 15, true, false);
    cv::As<StatModifierA>(e[1])->IsPercent = true;
    set(e[2], 20, false, true);
    cv::As<StatModifierB>(e[2])->IsPercent = true;
    set(e[3], 5, false, true);  // once: the first round only
    set(e[4], 3, true, false);
    set(e[5], 6, false, false);
    set(e[6], 4, false, false);
    set(e[7], 9, false, false);
    cv::As<Kind4TriggerEffect>(e[7])->TriggerFlag = true;
    set(e[8], 12, false, false);
    set(e[9], 2, false, false);
    BattleUnit* bearers[] = {battle.a, battle.a, battle.a, battle.b, battle.b, battle.b,
                             battle.b, battle.c, battle.c, battle.b, battle.a};
    for (size_t i = 0; i < std::size(bearers); ++i)
        e[i]->Apply(bearers[i]);
}

// One round: every event raised, the turn ends of A and C run, the repeat strike completed, the
// periodic action told of the round; its row of values.
std::string Round(Battle& battle)
{
    UnitVariantEvents* a = battle.a->GetVariantEvents();
    UnitVariantEvents* b = battle.b->GetVariantEvents();
    std::string row;
    auto put = [&row](float v) { row += std::to_string(int32_t(v * 10)) + " "; };
    put(UnitVariantEvents::RaiseValue(a->ChanceBonus, 0.0f));
    put(UnitVariantEvents::RaiseStat(a->StatBonusA, 90.0f));
    put(UnitVariantEvents::RaiseStat(a->StatBonusB, 90.0f));
    put(UnitVariantEvents::RaiseValue(b->RateModifier, 10.0f));
    put(UnitVariantEvents::RaiseValue(b->PercentModifier, 10.0f));
    put(UnitVariantEvents::RaiseValue(b->StatBonus, 10.0f));
    const int32_t applied = battle.c->applied->get_Count();
    battle.b->RaiseKind9(battle.a, battle.b);
    put(float(battle.c->applied->get_Count() - applied));
    put(BattleUnit::RunHook(battle.b->OnModifyDamageTaken, 30.0f));
    put(float(Hp(battle.b)));
    const int32_t queued = battle.stage->queued->get_Count();
    GameTests::RunTurnEnd(battle.a);
    GameTests::RunTurnEnd(battle.c);
    put(float(battle.stage->queued->get_Count() - queued));
    // The turn-end trigger's record on C, after the pair trigger's.
    put(float(battle.c->applied->get_Count() - applied));
    if (battle.stage->completions->get_Count() > queued)
        battle.stage->completions->get_Item(queued)->Invoke();
    put(float(battle.c->GetVariantEvents()->Key));
    const int32_t actions = battle.stage->kinds->get_Count();
    put(battle.periodic->OnEvent(battle.a) ? 1.0f : 0.0f);
    put(float(battle.stage->kinds->get_Count() - actions));
    return row;
}

class VariantResumeTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        for (int32_t i = 0; i < 3; ++i)
        {
            stages[i] = cv::New<TestTriggerStage>();
            handles[i] = cv::NewStrongHandle(stages[i]);
        }
    }
    void TearDown() override
    {
        BattleUnitList::get_Instance()->Clear();
        for (uint32_t handle : handles)
            cv::FreeHandle(handle);
    }
    TestTriggerStage* stages[3] = {};
    uint32_t handles[3] = {};
};

// The uninterrupted battle's rows.
std::vector<std::string> Uninterrupted(TestTriggerStage* stage)
{
    std::vector<std::string> rows;
    Battle battle = Build(stage, 50);
    Start(battle);
    for (int32_t round = 0; round < kRounds; ++round)
        rows.push_back(Round(battle));
    battle.Release();
    return rows;
}

// The first rounds of a battle, then its saved state as one text: the second unit's hit points,
// then every effect's JSON text, each after a record separator.
std::string PlayAndSave(TestTriggerStage* stage, std::vector<std::string>& rows)
{
    Battle battle = Build(stage, 50);
    Start(battle);
    for (int32_t round = 0; round < kSavedAfter; ++round)
        rows.push_back(Round(battle));
    std::string saved = std::to_string(Hp(battle.b));
    for (EffectComponent* effect : battle.effects)
        saved += kSeparator + GameTests::Utf8(effect->Save());
    battle.Release();
    return saved;
}

// A new battle (new units of the same keys, new effects, the given stage) loads the saved state
// and plays the last rounds.
std::vector<std::string> Resume(TestTriggerStage* stage, const std::string& saved)
{
    std::vector<std::string> parts;
    for (size_t from = 0;;)
    {
        const size_t at = saved.find(kSeparator, from);
        parts.push_back(saved.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            break;
        from = at + 1;
    }
    std::vector<std::string> rows;
    Battle battle = Build(stage, std::atoi(parts[0].c_str()));
    EXPECT_EQ(parts.size(), battle.effects.size() + 1);
    for (size_t i = 0; i + 1 < parts.size() && i < battle.effects.size(); ++i)
    {
        EXPECT_FALSE(parts[i + 1].empty()) << i;
        battle.effects[i]->Load(cv::Str(parts[i + 1].c_str()));
        battle.effects[i]->Reattach();
    }
    for (int32_t round = kSavedAfter; round < kRounds; ++round)
        rows.push_back(Round(battle));
    battle.Release();
    return rows;
}

std::string Joined(const std::vector<std::string>& rows, size_t from)
{
    std::string text;
    for (size_t i = from; i < rows.size(); ++i)
        text += rows[i] + "\n";
    return text;
}

TEST_F(VariantResumeTest, ABattleSavedMidwayAndResumedWritesTheSameTableAsTheUninterruptedOne)
{
    const std::vector<std::string> uninterrupted = Uninterrupted(stages[0]);
    // The once-only rate and stat modifiers, the periodic action's third round and the recovery's
    // cap at the maximum HP fall on both sides of the save.
    ASSERT_NE(uninterrupted[0], uninterrupted[kSavedAfter]);
    std::vector<std::string> resumed;
    const std::string saved = PlayAndSave(stages[1], resumed);
    for (const std::string& row : Resume(stages[2], saved))
        resumed.push_back(row);
    EXPECT_EQ(resumed, uninterrupted);
}

TEST_F(VariantResumeTest, ABattleSavedMidwayIsResumedInASecondProcessWithTheSameTable)
{
    if (const char* saved = std::getenv(kResumeChild); saved != nullptr)
    {
        std::cout << "<<<" << Joined(Resume(stages[2], saved), 0) << ">>>" << std::endl;
        return;
    }
    const std::vector<std::string> uninterrupted = Uninterrupted(stages[0]);
    std::vector<std::string> first;
    const std::string saved = PlayAndSave(stages[1], first);
    EXPECT_EQ(Joined(first, 0), Joined(std::vector<std::string>(uninterrupted.begin(), uninterrupted.begin() + kSavedAfter), 0));
    EXPECT_EQ(GameEngineTests::RunChildTest("VariantResumeTest.ABattleSavedMidwayIsResumedInASecondProcessWithTheSameTable",
                                            kResumeChild, saved),
              Joined(uninterrupted, kSavedAfter));
}
}  // namespace
