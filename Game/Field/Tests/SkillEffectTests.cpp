// The battle's effects on recorded battles: typed lookups and enum conversions, the unit statuses
// and their effects, the chosen-target skill, the skill trigger effect with the play controller's
// skill use, and the percent-of-amount effect, each with its saved state and bad saved states.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Battle/PercentAmountEffect.h"
#include "Game/Battle/ChosenTargetSkill.h"
#include "Game/Battle/SkillTriggerEffect.h"
#include "Game/Battle/SmallSkills.h"
#include "Game/Battle/StatusApplier.h"
#include "Game/Battle/UnitStatusKinds.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Data/Tests/MasterDataFixture.h"

namespace
{
using namespace Game;
using GameTests::Errors;
using GameTests::Utf8;

// The four ids cross two properties, an empty or "special" kind and a logic with or without an
// action, so UseSkill can be tested on each combination.
constexpr int32_t kSkillId = 990001, kSpecialSkillId = 990002, kNoActionSkillId = 990003, kSpecialNoActionId = 990004;

class SkillEffectTest : public GameTests::MasterDataTest
{
protected:
    // The base setup comes first because AddSkill writes into its master data. The controller is
    // new for each test, so its lists of started and waiting uses begin empty.
    void SetUp() override
    {
        MasterDataTest::SetUp();
        GameLog::SetSink(&GameTests::RecordErrors);
        Errors().clear();
        AddSkill(kSkillId, "", "attack_plain");
        AddSkill(kSpecialSkillId, "special", "attack_plain");
        AddSkill(kNoActionSkillId, "", "no_action");
        AddSkill(kSpecialNoActionId, "special", "no_action");
        controller = cv::New<PlayController>();
    }
    void TearDown() override { GameLog::SetSink(nullptr); }

    // Adds a row with only its id, kind and logic filled in. Tests that need values or an area
    // build a separate record, such as the one from ValueRecord.
    void AddSkill(int32_t id, const char* kind, const char* logic)
    {
        auto* skill = cv::New<SkillRecord>();
        skill->id = id;
        skill->kindKey = cv::Str(kind);
        skill->logicKey = cv::Str(logic);
        data->get_SkillTable()->AddOrReplace(id, 0, 0, skill);
    }
    // A battle unit in the side's list (2 the opposing side), its body a renderer of its own.
    static BattleUnit* Unit(int64_t key, int32_t side, GridCell cell = {}, int32_t actionArg = 0)
    {
        auto* unit = cv::New<BattleUnit>();
        unit->key = key;
        unit->side = side;
        unit->cell = cell;
        unit->actionArg = actionArg;
        // The tests compare renderers by identity only, so an unrelated managed object can serve
        // as the body. One for each unit lets a flash be traced back to its unit.
        unit->bodyRenderer = cv::New<EffectSaveRecord>();
        // Only kOpposingSide leads to the enemy list. Any other side, 1 included, puts the unit
        // among the player's units.
        BattleUnitList* list = BattleUnitList::get_Instance();
        (side == BattleUnit::kOpposingSide ? list->EngagedEnemies : list->PlayerUnits)->Add(unit);
        return unit;
    }
    // The delegate keeps a raw pointer to the counter, so the counter must outlive every use that
    // may still complete. The tests keep it as a local declared before those uses.
    static cv::Delegate<void()>* Counter(int* calls)
    {
        return cv::Delegate<void()>::FromLambda([calls] { ++*calls; });
    }
    static MaterialEffectManager* Effects() { return MaterialEffectManager::get_Instance(); }
    // The owner's turn end: its kind-4 handlers queued, then each taken out and run with the unit.
    static void RunTurnEnd(BattleUnit* owner, BattleUnit* unit)
    {
        // The owner supplies the handlers, while the unit is what each of them receives. With
        // owner 11 and unit 12, the skill is used by 11 and the later flash falls on 12. The loop
        // ends when the queue answers null.
        owner->QueueKind4Handlers(owner);
        while (UnitHandler* next = owner->DequeueKind4Handler())
            next->Invoke(unit);
    }
    // A unit whose model holds the test skill in slot 0 (level 1).
    static BattleUnit* SkilledUnit(int64_t key, int32_t side, GridCell cell, int32_t actionArg = 0)
    {
        // The model is what separates this unit from one made by Unit alone: skills ask the unit
        // for their values by slot, and without a model that request raises a null reference.
        CharacterUnitModel* model = CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0);
        auto* ids = cv::New<cv::List<int32_t>>();
        ids->Add(kSkillId);
        model->SetSkills(ids);
        BattleUnit* unit = Unit(key, side, cell, actionArg);
        unit->model = model;
        return unit;
    }
    // The test skill's record: first value 30 and second 9 at level 1, its effect status kind 1,
    // its area every opponent's cell.
    static SkillRecord* ValueRecord()
    {
        // This is a separate object from the table's row of the same id, which has no values. The
        // numbers 30 and 9 differ so that a test can see which of the two reached the trigger and
        // which the effect run.
        auto* record = cv::New<SkillRecord>();
        record->id = kSkillId;
        record->effectKey = RowText(&MasterTexts::kEffectCode7);
        record->mainBase = 30;
        record->subBase = 9;
        record->areaCode = 99;
        return record;
    }
    PlayController* controller = nullptr;
};

// Runs the call and turns its outcome into one text, so tables can compare the kind of failure and
// its message together. The specific classes are caught before System::Exception, because the base
// handler would otherwise take them all and lose the kind in the prefix.
template <class F>
std::string MessageOf(F call)
{
    try
    {
        call();
    }
    catch (System::InvalidCastException* e)
    {
        return "InvalidCastException: " + Utf8(e->get_Message());
    }
    catch (System::NullReferenceException* e)
    {
        return "NullReferenceException: " + Utf8(e->get_Message());
    }
    catch (System::ArgumentException* e)
    {
        return "ArgumentException: " + Utf8(e->get_Message());
    }
    catch (System::Exception* e)
    {
        return "Exception: " + Utf8(e->get_Message());
    }
    // A call that returns normally gives this text, which the tables compare like a failure
    // message.
    return "no failure";
}

TEST_F(SkillEffectTest, TypedLookupsFindTheFirstChildOfTheKind)
{
    // The mark is attached second, so finding it means passing over a child of another kind. When
    // both children match the asked type, as with BasicStatus, the order of attachment decides and
    // the first is returned.
    auto* effect = cv::New<UnitEffect>();
    auto* first = cv::New<StatusKind1>();
    auto* mark = cv::New<CountMark>();
    effect->Attach(nullptr, first);
    effect->Attach(nullptr, mark);

    struct Case
    {
        const char* asked;
        System::Object* child;
        System::Object* expected;
    };
    const Case cases[] = {
        {"the second kind", effect->FindFirstOfType<CountMark>(), mark},
        {"a base of both", effect->FindFirstOfType<BasicStatus>(), first},
        {"the root", effect->FindFirstOfType<EffectComponent>(), first},
        {"a kind none is", effect->FindFirstOfType<StatusKind8>(), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.child, c.expected) << c.asked;
    // A missing component list counts as an empty one: the lookup answers null and does not raise.
    effect->Components = nullptr;
    EXPECT_EQ(effect->FindFirstOfType<CountMark>(), nullptr) << "no list";
}

TEST_F(SkillEffectTest, EnumConversionsGiveTheTypeOrFailNamingIt)
{
    using GameTests::Rarity;
    struct Case
    {
        const char* name;
        System::Object* value;
        const char* failure;  // null: converts to `expected`
        Rarity expected;
    };
    // A number is not checked against the members, so 7 converts to an enumeration value without a
    // name. Null gives the member Common. Text has to name a member, except that empty text
    // becomes an Int32, which then fails the cast to Rarity.
    const Case cases[] = {
        {"a member name, any case", cv::Str("rARE").Get(), nullptr, Rarity::Rare},
        {"a member number", cv::BoxValue(int32_t{3}), nullptr, Rarity::Rare},
        {"a number that is no member", cv::BoxValue(int64_t{7}), nullptr, static_cast<Rarity>(7)},
        {"null", nullptr, nullptr, Rarity::Common},
        {"the empty text gives an Int32", cv::Str("").Get(),
         "InvalidCastException: Specified cast is not valid. (System.Int32 to GameTests.Rarity)", Rarity::Common},
        {"an unknown name", cv::Str("Epic").Get(),
         "ArgumentException: Cannot convert 'Epic' to the enumeration GameTests.Rarity.", Rarity::Common},
    };
    for (const Case& c : cases)
    {
        // Each row goes through both entry points, CommonUtil first and ValueConvert second, which
        // must agree in result and in message.
        for (int facade = 0; facade < 2; ++facade)
        {
            Rarity got = Rarity::Common;
            const std::string message = MessageOf([&] {
                got = facade == 0 ? CommonUtil::ToEnum<Rarity>(c.value) : ValueConvert::ToEnum<Rarity>(c.value);
            });
            if (c.failure != nullptr)
            {
                EXPECT_EQ(message, c.failure) << c.name;
            }
            else
            {
                EXPECT_EQ(message, "no failure") << c.name;
                EXPECT_EQ(got, c.expected) << c.name;
            }
        }
    }
    // The class form casts what the untyped conversion gives, so its failure passes unchanged.
    EXPECT_EQ(MessageOf([] { CommonUtil::ToEnum<EffectSaveRecord*>(cv::BoxValue(1)); }),
              "ArgumentException: Cannot convert '1' to the enumeration Game.EffectSaveRecord.");
}

TEST_F(SkillEffectTest, ANewUnitsStatusIsNeutralAndTheKindsCarryTheirNumbers)
{
    BattleUnit* unit = Unit(1, 0);
    ASSERT_NE(cv::As<NormalStatus>(unit->status), nullptr);
    EXPECT_EQ(unit->status->Code, 0);
    EXPECT_FALSE(unit->status->StatusFlag);
    EXPECT_EQ(Utf8(unit->status->DisplayText()), "");
    EXPECT_EQ(unit->status->Tick(), 0);

    struct Case
    {
        const char* name;
        UnitStatus* status;
        int32_t kind;
        bool flag;
        int32_t turnQuery;
        const char* text;
    };
    // The flag and the Tick answer are independent: kinds 1, 6, 9, 10 and 12 set the flag, while
    // only 8 and 10 answer 1 to Tick. Kind 10 is the one with both. The count mark shares code 0
    // with the basic status and differs by its text.
    const Case cases[] = {
        {"basic", cv::New<BasicStatus>(), 0, false, 0, ""},
        {"kind 1", cv::New<StatusKind1>(), 1, true, 0, ""},
        {"kind 2", cv::New<StatusKind2>(), 2, false, 0, ""},
        {"kind 5", cv::New<StatusKind5>(), 5, false, 0, ""},
        {"kind 5 follow-up", cv::New<StatusKind5FollowUp>(uint8_t{4}, 2.5f), 5, false, 0, ""},
        {"kind 6", cv::New<StatusKind6>(), 6, true, 0, ""},
        {"kind 8", cv::New<StatusKind8>(), 8, false, 1, ""},
        {"kind 9", cv::New<StatusKind9>(), 9, true, 0, ""},
        {"kind 10", cv::New<StatusKind10>(), 10, true, 1, ""},
        {"kind 12", cv::New<StatusKind12>(), 12, true, 0, ""},
        {"count mark", cv::New<CountMark>(), 0, false, 0, "Mark"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.status->Code, c.kind) << c.name;
        EXPECT_EQ(c.status->StatusFlag, c.flag) << c.name;
        EXPECT_EQ(c.status->Tick(), c.turnQuery) << c.name;
        EXPECT_EQ(Utf8(c.status->DisplayText()), c.text) << c.name;
    }
    EXPECT_EQ(cv::New<CountMark>()->markCount, 2);

    // A kind without its own Apply and Remove leaves the unit as it is.
    UnitStatus* before = unit->status;
    // The status is compared by pointer, so even an exchange for another neutral status would be
    // noticed here.
    auto* nine = cv::New<StatusKind9>();
    nine->Apply(unit);
    nine->Remove(unit);
    EXPECT_EQ(unit->status, before);
    EXPECT_EQ(unit->applied->get_Count(), 0);
    // The follow-up's end gives a neutral status and applies its byte and amount to the unit.
    cv::New<StatusKind5FollowUp>(uint8_t{4}, 2.5f)->Remove(unit);
    // The earlier status was neutral too, so only the changed pointer shows that the follow-up's
    // end put a new one in its place.
    EXPECT_NE(unit->status, before);
    EXPECT_NE(cv::As<NormalStatus>(unit->status), nullptr);
    // Item 0 is the follow-up's, since the list was seen to be empty just before.
    auto* follow = cv::As<TriggerParams>(unit->applied->get_Item(0));
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->target, unit);
    EXPECT_EQ(follow->flag, 4);
    EXPECT_EQ(follow->value, 2.5f);
}

TEST_F(SkillEffectTest, AppliedStatusesLastTheirCountAndGiveWayToTheNeutralOne)
{
    BattleUnit* unit = Unit(1, 0);
    // The arguments are the kind, the unit, the skill's id and the number of turns. Success puts a
    // status in the unit's slot and an effect that carries the turns in its list.
    ASSERT_TRUE(StatusApplier::ApplyKind(1, unit, 41, 2));
    auto* first = cv::As<StatusKind1>(unit->status);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->SkillId, 41);
    ASSERT_EQ(unit->effects->get_Count(), 1);
    UnitEffect* effect = unit->effects->get_Item(0);
    // The same kind again only sets the turns.
    ASSERT_TRUE(StatusApplier::ApplyKind(1, unit, 42, 3));
    // The second application brings no second status object: the one from skill 41 stays in the
    // slot and its effect goes from 2 turns to 3.
    EXPECT_EQ(unit->status, first);
    EXPECT_EQ(effect->Turns, 3);
    EXPECT_FALSE(StatusApplier::ApplyKind(2, unit, 43, 1)) << "no effect type applies kind 2";

    // Turns: phases 1, 2, 5 and 7 keep the count; at 0 the effect ends and the slot is neutral.
    struct Turn
    {
        int32_t phase, report, countAfter;
    };
    // The rows share one effect, so their order matters. From 3 turns, phase 1 keeps 3, phase 3
    // leaves 2, phase 5 keeps 2, phase 4 leaves 1 and phase 6 leaves 0 while still reporting 0.
    // The end comes with the next Tick, which reports 2 even though phase 2 does not count down.
    const Turn turns[] = {{1, 0, 3}, {3, 0, 2}, {5, 0, 2}, {4, 0, 1}, {6, 0, 0}, {2, 2, 0}};
    for (const Turn& t : turns)
    {
        EXPECT_EQ(effect->Tick(t.phase), t.report) << t.phase;
        EXPECT_EQ(effect->Turns, t.countAfter) << t.phase;
    }
    EXPECT_NE(cv::As<NormalStatus>(unit->status), nullptr);
    EXPECT_EQ(unit->effects->get_Count(), 0) << "the expired effect left the unit";

    // Another kind ends the old kind's effects first; a kind-10 status makes the turn report 1.
    ASSERT_TRUE(StatusApplier::ApplyKind(9, unit, 50, 2));
    ASSERT_TRUE(StatusApplier::ApplyKind(10, unit, 51, 2));
    EXPECT_NE(cv::As<StatusKind10>(unit->status), nullptr);
    ASSERT_EQ(unit->effects->get_Count(), 1) << "the kind-9 effect expired";
    // The effect's component and the unit's status are the same object, which is how a turn of the
    // effect reaches the status in the slot.
    EXPECT_EQ(unit->effects->get_Item(0)->FindFirstOfType<StatusKind10>(), unit->status);
    EXPECT_EQ(unit->effects->get_Item(0)->Tick(3), 1);

    // Kind 6 keeps the skill's owner and the unit carrying it; its end leaves the neutral status.
    BattleUnit* source = Unit(2, BattleUnit::kOpposingSide);
    ASSERT_TRUE(StatusApplier::ApplyKind(6, unit, 55, 1, source));
    auto* six = cv::As<StatusKind6>(unit->status);
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(six->source, source);
    EXPECT_EQ(six->carrier, unit);
    // The newest effect is last in the list, so this ends the kind-6 effect whatever else the unit
    // still carries.
    unit->effects->get_Item(unit->effects->get_Count() - 1)->Expire();
    EXPECT_NE(cv::As<NormalStatus>(unit->status), nullptr);
    // The end also drops the reference to the source, so a status object that is still held no
    // longer leads to that unit.
    EXPECT_EQ(six->source, nullptr);

    // Marks live in a list of their own beside the single status slot. The count given here, 5,
    // replaces the 2 a new mark starts with, and Remove takes the mark out of that list.
    UnitStatus::ApplyMark(unit, 60, 5);
    ASSERT_EQ(unit->marks->get_Count(), 1);
    auto* mark = cv::As<CountMark>(unit->marks->get_Item(0));
    EXPECT_EQ(mark->markCount, 5);
    mark->Remove(unit);
    EXPECT_EQ(unit->marks->get_Count(), 0);
}

TEST_F(SkillEffectTest, ChosenTargetSkillRunsItsEffectOnTheChosenTarget)
{
    // The owner's slot 0 holds the skill's id; the record's values are its first value (main) and
    // its second (sub) at level 1, and its effect applies status kind 1.
    CharacterUnitModel* model = CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0);
    auto* ids = cv::New<cv::List<int32_t>>();
    ids->Add(kSkillId);
    model->SetSkills(ids);
    // The action argument 8 is there to be recognised later, when the effect run reports it as the
    // owner's property.
    BattleUnit* owner = Unit(1, 0, {0, 0}, 8);
    owner->model = model;
    // The near unit is one cell from the owner and the other is at (6, 6). The event below names
    // the far one, so a run on the near one must come from the choice made at activation.
    BattleUnit* near = Unit(2, BattleUnit::kOpposingSide, {1, 0});
    BattleUnit* far = Unit(3, BattleUnit::kOpposingSide, {6, 6});
    BattleUnit* raiser = Unit(4, 0, {2, 2});
    // The model holds just an id, and the slot resolves it to the table's row. This is checked
    // first because activation reads the skill's values through the owner's slot.
    ASSERT_EQ(owner->skills.SlotSkill(0), data->get_SkillTable()->Get(kSkillId));

    // A skill is made in two steps: the logic text is mapped to a class, and that class is built.
    // The result is unbound until Activate gives it a record and an owner.
    SkillBase* skill = ActiveSkillFactory::Build(ActiveSkillFactory::ClassOf(cv::Str("chara_logic_42")), nullptr, nullptr);
    ASSERT_NE(cv::As<ChosenTargetSkill>(skill), nullptr);
    EXPECT_EQ(MessageOf([&] { skill->OnUnitEvent(raiser, 0, raiser); }),
              "NullReferenceException: Object reference not set to an instance of an object")
        << "no owner before the first activation";

    auto* record = cv::New<SkillRecord>();
    record->id = kSkillId;
    record->effectKey = RowText(&MasterTexts::kEffectCode7);
    struct Case
    {
        float first;
        uint16_t stored;
    };
    // The main value is kept in 16 unsigned bits and wraps: 70000 - 65536 = 4464, and -1 becomes
    // 65535. The row with 12 fits and comes last, so 12 is what the failed activation at the end
    // must leave in place.
    const Case cases[] = {{70000, 4464}, {-1, 65535}, {12, 12}};
    for (const Case& c : cases)
    {
        record->mainBase = c.first;
        record->subBase = 9;
        // Activate answers the sub value, while the main value goes into storedValue. The same
        // skill object is activated again for each row and takes the new value each time.
        EXPECT_EQ(skill->Activate(record, owner), 9) << c.first;
        auto* chosen = cv::As<ChosenTargetSkill>(skill);
        EXPECT_EQ(chosen->storedValue, c.stored) << c.first;
        EXPECT_EQ(chosen->active, 1);
        EXPECT_EQ(chosen->Caster, owner);
        EXPECT_EQ(chosen->MainTarget, near);

        EXPECT_EQ(skill->OnUnitEvent(raiser, 4, far), 0);
        ASSERT_GT(skill->runs->get_Count(), 0);
        // Runs pile up over the loop, so the newest is the last one. The check above keeps the
        // index from falling to -1.
        SkillEffectRun* run = skill->runs->get_Item(skill->runs->get_Count() - 1);
        EXPECT_EQ(run->unit, near) << "the chosen target, not the event's";
        EXPECT_EQ(run->callback->target, far);
        EXPECT_EQ(run->value, c.stored);
        EXPECT_EQ(run->ownerProperty, 8);
        EXPECT_EQ(run->effectType, 1);
    }
    // The effect really changed the chosen target. The unit named by the event was only handed to
    // the callback and keeps its neutral status.
    EXPECT_NE(cv::As<StatusKind1>(near->status), nullptr);
    EXPECT_NE(cv::As<NormalStatus>(far->status), nullptr);

    // A failed activation keeps the stored value.
    EXPECT_THROW(skill->Activate(record, Unit(5, 0)), System::NullReferenceException*) << "no controller";
    EXPECT_EQ(cv::As<ChosenTargetSkill>(skill)->storedValue, 12);
}

TEST_F(SkillEffectTest, TheFactoryMakesTheValueTriggerAndSplitTargetSkillsWithTheirFlags)
{
    // Keys 39 and 40 give the same class and differ only in the first flag. Key 41 gives the split
    // class with that flag set. The second flag is 0 for all three, so the tests that need it set
    // it by hand.
    const struct
    {
        const char* key;
        bool split;
        uint8_t first, second;
    } cases[] = {{"chara_logic_39", false, 0, 0}, {"chara_logic_40", false, 1, 0}, {"chara_logic_41", true, 1, 0}};
    for (const auto& c : cases)
    {
        SkillBase* skill = ActiveSkillFactory::Build(ActiveSkillFactory::ClassOf(cv::Str(c.key)), nullptr, nullptr);
        ASSERT_NE(skill, nullptr) << c.key;
        // Exactly one of the two casts may succeed for a key, so neither class passes as the
        // other.
        EXPECT_EQ(cv::As<SplitTargetSkill>(skill) != nullptr, c.split) << c.key;
        EXPECT_EQ(cv::As<ValueTriggerSkill>(skill) != nullptr, !c.split) << c.key;
        EXPECT_EQ(skill->firstFlag, c.first) << c.key;
        EXPECT_EQ(skill->secondFlag, c.second) << c.key;
        // The trigger parameters are built by Activate, because they take their value and target
        // from the record and the owner.
        EXPECT_EQ(skill->triggerParams, nullptr) << c.key;
    }
}

TEST_F(SkillEffectTest, ValueTriggerSkillAppliesItsRecordAndRunsItsEffectWhenFlaggedAndANumberIsBelowTwo)
{
    BattleUnit* owner = SkilledUnit(1, 0, {0, 0}, 8);
    BattleUnit* near = Unit(2, BattleUnit::kOpposingSide, {1, 0});
    BattleUnit* far = Unit(3, BattleUnit::kOpposingSide, {6, 6});
    // This unit has no model and therefore no controller. It is used at the end to make both an
    // event and an activation fail.
    BattleUnit* bare = Unit(4, 0, {2, 2});

    auto* skill = cv::As<ValueTriggerSkill>(ActiveSkillFactory::Build(ActiveSkillFactory::Outcome::ValueTriggerFlagged, nullptr, nullptr));
    ASSERT_NE(skill, nullptr);
    EXPECT_THROW(skill->OnUnitEvent(0, 0, owner, far), System::NullReferenceException*) << "not activated";
    // The failing event must raise before it applies anything, so the owner's list is still empty.
    EXPECT_EQ(owner->applied->get_Count(), 0);

    SkillRecord* record = ValueRecord();
    EXPECT_EQ(skill->Activate(record, owner), 0);
    EXPECT_EQ(skill->active, 1);
    EXPECT_EQ(skill->record, record);
    EXPECT_EQ(skill->Caster, owner);
    EXPECT_EQ(skill->MainTarget, near);
    EXPECT_EQ(skill->skillValue, 30);
    // Activation builds one trigger object from the main value 30, the owner and the first flag.
    // It is held here because every later event applies this same object and not a copy.
    TriggerParams* trigger = skill->triggerParams;
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->value, 30.0f);
    EXPECT_EQ(trigger->target, owner);
    EXPECT_EQ(trigger->flag, 1) << "the first flag";
    EXPECT_EQ(trigger->code, kSkillId);

    // The effect runs when the second flag is set and at least one number is below 2. For (5, 1)
    // the second number qualifies, for (7, 2) neither does, and (0, 0) with the flag at 0 fails on
    // the flag alone.
    const struct
    {
        int32_t first, second;
        uint8_t secondFlag;
        bool runs;
    } cases[] = {
        {1, 5, 1, true}, {5, 1, 1, true}, {-3, 9, 1, true}, {2, 2, 1, false},
        {7, 2, 1, false}, {0, 0, 0, false}, {1, 1, 0, false},
    };
    for (const auto& c : cases)
    {
        skill->secondFlag = c.secondFlag;
        const int32_t applied = owner->applied->get_Count();
        const int32_t runs = skill->runs->get_Count();
        EXPECT_EQ(skill->OnUnitEvent(c.first, c.second, owner, far), 0);
        // The trigger is applied in every row, and the condition decides only about the effect.
        // Counts taken before the call are needed because both lists grow over the loop.
        ASSERT_EQ(owner->applied->get_Count(), applied + 1) << c.first << "," << c.second;
        EXPECT_EQ(owner->applied->get_Item(applied), trigger);
        ASSERT_EQ(skill->runs->get_Count(), runs + (c.runs ? 1 : 0)) << c.first << "," << c.second;
        if (!c.runs)
            continue;
        SkillEffectRun* run = skill->runs->get_Item(runs);
        EXPECT_EQ(run->unit, owner) << "the event's unit";
        EXPECT_EQ(run->callback->target, far);
        EXPECT_EQ(run->value, 9) << "the second value";
        EXPECT_EQ(run->ownerProperty, 8);
        EXPECT_EQ(run->effectType, 1);
    }
    EXPECT_NE(cv::As<StatusKind1>(owner->status), nullptr);

    // The effect asks the skill's value of the event's unit: none without a controller.
    skill->secondFlag = 1;
    EXPECT_THROW(skill->OnUnitEvent(0, 0, bare, far), System::NullReferenceException*);
    EXPECT_THROW(skill->OnUnitEvent(0, 0, nullptr, far), System::NullReferenceException*);
    // A failed activation keeps what the last one built.
    EXPECT_THROW(skill->Activate(record, bare), System::NullReferenceException*);
    // An activation that fails must do so before it replaces anything, so the skill goes on
    // working with the earlier trigger and value.
    EXPECT_EQ(skill->triggerParams, trigger);
    EXPECT_EQ(skill->skillValue, 30);
}

TEST_F(SkillEffectTest, SplitTargetSkillChoosesUnitsOnItsCellsAndSplitsItsEventByCategory)
{
    BattleUnit* owner = SkilledUnit(1, 0, {0, 0}, 8);
    // The opponents and the ally get the skill as well, because the effect asks the event's unit
    // for the value and would raise on a unit without a model.
    BattleUnit* near = SkilledUnit(2, BattleUnit::kOpposingSide, {1, 0});
    BattleUnit* far = SkilledUnit(3, BattleUnit::kOpposingSide, {6, 6});
    BattleUnit* marked = SkilledUnit(4, BattleUnit::kOpposingSide, {3, 3});
    marked->markerComponent = true;
    BattleUnit* ally = SkilledUnit(5, 0, {2, 2});

    auto* skill = cv::As<SplitTargetSkill>(ActiveSkillFactory::Build(ActiveSkillFactory::Outcome::SplitTarget, nullptr, nullptr));
    ASSERT_NE(skill, nullptr);
    // The lists mix units inside and outside the area, and the marked unit is in both, so the
    // result shows the rule of each list as well as the order.
    auto* firstUnits = cv::New<cv::List<BattleUnit*>>();
    for (BattleUnit* unit : {ally, marked, far})
        firstUnits->Add(unit);
    auto* secondUnits = cv::New<cv::List<BattleUnit*>>();
    for (BattleUnit* unit : {marked, near, ally})
        secondUnits->Add(unit);
    skill->CollectTargets(firstUnits, secondUnits);
    // Before activation the skill has no cells. Collecting then gives an empty list, whereas an
    // event already needs the owner and raises.
    EXPECT_EQ(skill->chosenUnits->get_Count(), 0) << "no cells yet";
    EXPECT_THROW(skill->OnUnitEvent(ally, far), System::NullReferenceException*) << "no owner yet";

    SkillRecord* record = ValueRecord();
    EXPECT_EQ(skill->Activate(record, owner), 0);
    ASSERT_NE(skill->triggerParams, nullptr);
    EXPECT_EQ(skill->triggerParams->flag, 1);
    EXPECT_EQ(skill->triggerParams->value, 30.0f);

    // The area is the opponents' cells: the ally stands outside it; the marked unit is taken from
    // the first list but not from the second.
    skill->CollectTargets(firstUnits, secondUnits);
    ASSERT_EQ(skill->chosenUnits->get_Count(), 3);
    // The result keeps the order of the lists, first before second. The first gives marked and far
    // after passing over the ally; the second adds only near, since marked is refused there and
    // the ally is outside the area.
    EXPECT_EQ(skill->chosenUnits->get_Item(0), marked);
    EXPECT_EQ(skill->chosenUnits->get_Item(1), far);
    EXPECT_EQ(skill->chosenUnits->get_Item(2), near);
    EXPECT_THROW(skill->CollectTargets(nullptr, secondUnits), System::NullReferenceException*);

    // Categories: 0 the player's units, 1 and 2 the opposing ones (2 of kind 2), 3 and 4 field
    // objects on the player's and the opposing side. The owner's is 0.
    const struct
    {
        // The kind matters only for an opposing unit that is no field object: side 1 with kind 2
        // is still category 0. Being a field object outranks the kind, so (0, 2) gives 3 and the
        // opposing side with kind 1 gives 4.
        int32_t side, kind;
        bool fieldObject;
        int32_t category;
    } cases[] = {
        {0, 1, false, 0}, {1, 2, false, 0}, {BattleUnit::kOpposingSide, 1, false, 1},
        {BattleUnit::kOpposingSide, 2, false, 2}, {0, 2, true, 3}, {BattleUnit::kOpposingSide, 1, true, 4},
    };
    // The keys start at 10 to stay clear of the units 1 to 5 made above.
    int64_t key = 10;
    for (const auto& c : cases)
    {
        BattleUnit* unit = SkilledUnit(key++, c.side, {4, 4});
        unit->kind = c.kind;
        unit->fieldObject = c.fieldObject;
        EXPECT_EQ(unit->GetCategory(), c.category) << c.category;

        const int32_t runs = skill->runs->get_Count();
        EXPECT_EQ(skill->OnUnitEvent(unit, far), 0);
        // A unit of the owner's category receives the trigger and no effect run. For any other
        // category it is the reverse, so each branch also checks that the other list did not grow.
        if (c.category == owner->GetCategory())
        {
            EXPECT_EQ(skill->runs->get_Count(), runs) << c.category;
            ASSERT_EQ(unit->applied->get_Count(), 1) << c.category;
            EXPECT_EQ(unit->applied->get_Item(0), skill->triggerParams);
            continue;
        }
        EXPECT_EQ(unit->applied->get_Count(), 0) << c.category;
        ASSERT_EQ(skill->runs->get_Count(), runs + 1) << c.category;
        SkillEffectRun* run = skill->runs->get_Item(runs);
        EXPECT_EQ(run->unit, unit) << c.category;
        EXPECT_EQ(run->callback->target, far);
        EXPECT_EQ(run->value, 9);
        EXPECT_EQ(run->ownerProperty, 8);
        EXPECT_NE(cv::As<StatusKind1>(unit->status), nullptr) << c.category;
    }

    // Through the skill base the raising unit is the event's unit.
    const int32_t runs = skill->runs->get_Count();
    // The base pointer selects the form with a number between the units. The near unit is category
    // 1 and the owner 0, so the event ends in an effect run with the raising unit as its unit.
    SkillBase* base = skill;
    EXPECT_EQ(base->OnUnitEvent(near, 4, ally), 0);
    ASSERT_EQ(skill->runs->get_Count(), runs + 1);
    EXPECT_EQ(skill->runs->get_Item(runs)->unit, near);
    EXPECT_EQ(skill->runs->get_Item(runs)->callback->target, ally);
}

TEST_F(SkillEffectTest, SkillTriggerEffectUsesItsSkillOnTheUnitsEventAndFlashesWhenItEnds)
{
    // The owner's argument is 7. A use with the unit's own argument gets mode 2 and starts at
    // once, so the test need not clear a current use first.
    BattleUnit* owner = Unit(11, 0, {}, 7);
    BattleUnit* other = Unit(12, BattleUnit::kOpposingSide);
    auto* effect = SkillTriggerEffect::Make(owner, controller, kSkillId);
    effect->flag = 1;
    // This flash takes index 0 in the effect manager's lists, so the one caused by the end of the
    // use is found at index 1 and the total is 2.
    PlayController::FlashUnit(owner);
    effect->Apply(owner);
    EXPECT_EQ(effect->SkillId, kSkillId);
    EXPECT_EQ(Utf8(effect->DisplayText()), "");

    RunTurnEnd(owner, other);
    // The owner's own argument: a use of mode 2, started at once.
    ASSERT_EQ(controller->actionStarts->get_Count(), 1);
    SkillAction* use = controller->actionStarts->get_Item(0);
    EXPECT_EQ(use->unit, owner);
    EXPECT_EQ(use->actionArg, 7);
    EXPECT_EQ(use->mode, 2);
    EXPECT_EQ(use->skill->id, kSkillId);
    // Its end flashes the event's unit with material effect 3.
    use->Finish();
    ASSERT_EQ(Effects()->renderers->get_Count(), 2);
    EXPECT_EQ(Effects()->renderers->get_Item(0), owner->bodyRenderer);
    EXPECT_EQ(Effects()->renderers->get_Item(1), other->bodyRenderer);
    EXPECT_EQ(Effects()->types->get_Item(1), 3);

    // Out of play by the end: no flash.
    RunTurnEnd(owner, other);
    // The flag is set after the use has started and before it finishes, so the missing flash shows
    // that it is read at the end of the use.
    other->outOfPlay = 1;
    controller->actionStarts->get_Item(1)->Finish();
    EXPECT_EQ(Effects()->renderers->get_Count(), 2);

    effect->Remove(owner);
    RunTurnEnd(owner, other);
    // The two starts are those of the earlier turn ends. The third one found no handler after
    // Remove.
    EXPECT_EQ(controller->actionStarts->get_Count(), 2) << "detached";
}

TEST_F(SkillEffectTest, SkillTriggerEffectStateSavedAndRestoredBehavesTheSame)
{
    BattleUnit* owner = Unit(11, 0, {}, 7);
    BattleUnit* other = Unit(12, BattleUnit::kOpposingSide);
    auto* effect = SkillTriggerEffect::Make(owner, controller, kSkillId);
    // Each field gets a different number, so a value saved or restored under the wrong name would
    // show.
    effect->storedNumber = 5;
    effect->set_Value(9);
    effect->flag = 1;
    effect->count = 3;
    effect->state->unitId = 11;  // the battle save's part
    const cv::Str saved = effect->Save();
    // The text fixes the member names and their order. It holds no skill id, so whoever restores
    // the effect must give the id to Make again.
    EXPECT_EQ(Utf8(saved), R"({"unitId":11,"number":5,"value":9,"flag":1,"count":3})");

    auto* restored = SkillTriggerEffect::Make(owner, controller, kSkillId);
    restored->Load(saved);
    EXPECT_EQ(restored->storedNumber, 5);
    EXPECT_EQ(restored->get_Value(), 9);
    EXPECT_EQ(restored->flag, 1);
    EXPECT_EQ(restored->count, 3);
    EXPECT_EQ(restored->SkillId, kSkillId) << "not part of the state";
    // Load restores values but subscribes to nothing. Reattach looks up the unit by the saved id
    // 11 and adds the handler. The first effect was never applied, so the single start below comes
    // from the restored one.
    restored->Reattach();
    RunTurnEnd(owner, other);
    ASSERT_EQ(controller->actionStarts->get_Count(), 1);
    EXPECT_EQ(controller->actionStarts->get_Item(0)->unit, owner);
    EXPECT_EQ(Utf8(restored->Save()), Utf8(saved));

    // A record whose unit is gone reattaches to nothing.
    auto* orphan = SkillTriggerEffect::Make(owner, controller, kSkillId);
    orphan->Load(cv::Str(R"({"unitId":99})"));
    orphan->Reattach();
    // The one entry belongs to the restored effect. The orphan was made with the same owner but
    // follows its saved id 99, finds no unit and adds nothing. This is not logged as an error.
    EXPECT_EQ(owner->GetHandlerOf<4>()->EntryCount(), 1);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SkillEffectTest, BadSavedStatesAreLoggedAndStartFromDefaults)
{
    // Each bad text in the member names of the trigger effect's record and of the percent effect's.
    struct Case
    {
        const char* trigger;
        const char* percent;
    };
    // The rows cover text that is no JSON, wrong types, a fraction for a whole number, null for a
    // number, roots that are no object and numbers out of range: 300 and -1 do not fit an unsigned
    // byte, 3000000000 is beyond 32 signed bits and 1e30 beyond 64.
    const Case cases[] = {
        {"not json", "not json"},
        {R"({"number":"five"})", R"({"percent":"five"})"},
        {R"({"value":300})", R"({"value":300})"},
        {R"({"count":1.5})", R"({"count":1.5})"},
        {R"({"unitId":null})", R"({"unitKey":null})"},
        {"null", "null"},
        {"[1,2]", "[1,2]"},
        {R"({"number":3000000000})", R"({"unitKey":1e30})"},
        {R"({"flag":-1})", R"({"flag":-1})"},
    };
    BattleUnit* target = Unit(21, 0);
    for (const Case& c : cases)
    {
        const char* text = c.trigger;
        Errors().clear();
        auto* trigger = SkillTriggerEffect::Make(target, controller, kSkillId);
        // A good state is loaded first so that every field is nonzero. The zeros afterwards then
        // show that the bad text reset the record and did not merely leave it alone.
        trigger->Load(cv::Str(R"({"unitId":21,"number":4,"value":2,"flag":1,"count":6})"));
        trigger->Load(cv::Str(text));
        EXPECT_EQ(trigger->storedNumber, 0) << text;
        EXPECT_EQ(trigger->get_Value(), 0) << text;
        EXPECT_EQ(trigger->flag, 0) << text;
        EXPECT_EQ(trigger->count, 0) << text;
        EXPECT_EQ(trigger->state->unitId, 0) << text;
        // Two loads give one error, so the good state was taken silently and the bad one logged
        // once.
        ASSERT_EQ(Errors().size(), 1u) << text;
        EXPECT_EQ(Errors()[0].rfind("SkillTriggerEffect: the saved state is ", 0), 0u) << Errors()[0];

        auto* percent = PercentAmountEffect::Make(25, target);
        percent->Load(cv::Str(R"({"unitKey":21,"percent":50,"value":2,"flag":1,"count":6})"));
        percent->Load(cv::Str(c.percent));
        // The percent is the exception to the reset: it keeps the 50 of the good state, which is
        // neither the 25 given to Make nor 0.
        EXPECT_EQ(percent->percent, 50) << c.percent;
        EXPECT_EQ(percent->get_Value(), 0) << c.percent;
        EXPECT_EQ(percent->count, 0) << c.percent;
        EXPECT_EQ(percent->state->unitKey, 0) << c.percent;
        // The errors are not cleared between the two effects, so the percent effect's line is the
        // second one, at index 1.
        ASSERT_EQ(Errors().size(), 2u) << c.percent;
        EXPECT_EQ(Errors()[1].rfind("PercentAmountEffect: the saved state is ", 0), 0u) << Errors()[1];
    }
}

TEST_F(SkillEffectTest, UseSkillQueuesIgnoresOrCompletesAsItsStateSays)
{
    // The units' own arguments are 7 and 3. Whether a call's argument equals that number decides
    // between a use that starts at once and a mode-0 use that may have to wait.
    BattleUnit* unit = Unit(31, 0, {}, 7);
    BattleUnit* other = Unit(32, 0, {}, 3);
    int done = 0;
    // Another argument than the unit's own: mode 0, the current use.
    controller->UseSkill(unit, kSkillId, 99, Counter(&done));
    ASSERT_NE(controller->currentAction, nullptr);
    EXPECT_EQ(controller->currentAction->mode, 0);
    EXPECT_EQ(controller->currentAction->finished, SkillAction::kRunning);
    EXPECT_EQ(controller->startedActions->get_Count(), 1);

    struct Case
    {
        const char* name;
        BattleUnit* unit;
        int32_t skill, arg;
        // These are running totals after each row and not changes, so the rows depend on their
        // order and on the use already started above.
        int startsAfter, waitingAfter, ticksAfter, doneAfter;
    };
    // The first use of unit with argument 99 is still running and blocks other mode-0 uses. Starts
    // go from 1 to 3 through the two rows that start at once, one use waits, and the completion
    // runs only in the three rows that have nothing to perform. A started or waiting use has not
    // completed yet.
    const Case cases[] = {
        {"a repeat of the running use", unit, kSkillId, 99, 1, 0, 0, 0},
        {"a special repeat refreshes the busy flag", unit, kSpecialSkillId, 99, 1, 0, 1, 0},
        {"another unit's mode-0 use waits", other, kSkillId, 1, 1, 1, 1, 0},
        {"its own argument starts at once", other, kSkillId, 3, 2, 1, 1, 0},
        {"a special skill starts at once", other, kSpecialSkillId, 1, 3, 1, 1, 0},
        {"no action: completes at once", other, kNoActionSkillId, 1, 3, 1, 1, 1},
        {"special, no action: busy flag, completes", other, kSpecialNoActionId, 1, 3, 1, 2, 2},
        {"a missing skill completes", other, 123456789, 1, 3, 1, 2, 3},
        {"no unit: the busy flag only", nullptr, kSkillId, 1, 3, 1, 3, 3},
    };
    for (const Case& c : cases)
    {
        controller->UseSkill(c.unit, c.skill, c.arg, Counter(&done));
        EXPECT_EQ(controller->actionStarts->get_Count(), c.startsAfter) << c.name;
        EXPECT_EQ(controller->waitingActions->get_Count(), c.waitingAfter) << c.name;
        EXPECT_EQ(Effects()->ticks, c.ticksAfter) << c.name;
        EXPECT_EQ(done, c.doneAfter) << c.name;
    }
    // A missing skill still calls its completion, so passing none ends in a null reference.
    EXPECT_EQ(MessageOf([&] { controller->UseSkill(other, 123456789, 1, nullptr); }),
              "NullReferenceException: Object reference not set to an instance of an object");

    // Once the current use is over, a mode-0 use becomes the current one; the camera follows a
    // unit that is not the focused one.
    controller->currentAction->Finish();
    // The completion handed over with the first use runs only now, when that use finishes, and
    // takes the count from 3 to 4.
    EXPECT_EQ(done, 4);
    controller->cameraFollow = true;
    // The focus is on unit while the next use belongs to other. Since they differ and following is
    // on, the camera gets exactly one new target.
    controller->focusedUnit = unit;
    controller->UseSkill(other, kSkillId, 1, Counter(&done));
    EXPECT_EQ(controller->currentAction->unit, other);
    EXPECT_EQ(controller->startedActions->get_Count(), 2);
    ASSERT_EQ(controller->cameraTargets->get_Count(), 1);
    EXPECT_EQ(controller->cameraTargets->get_Item(0), other);
    EXPECT_EQ(controller->cameraFactor, 1.0f);
}

TEST_F(SkillEffectTest, PercentAmountEffectAppliesItsShareOfEachAmount)
{
    BattleUnit* source = Unit(41, BattleUnit::kOpposingSide);
    BattleUnit* target = Unit(42, 0);
    struct Case
    {
        int32_t percent, amount, expected;
    };
    // The share is cut to a whole number and is at least 1: 50 percent of 7 is 3.5 and gives 3, 50
    // percent of 1 gives 0 and is raised to 1, and 200 percent of -5 is -10 and also becomes 1.
    // The row with INT32_MAX shows that the product does not overflow on the way.
    const Case cases[] = {{50, 1, 1},   {50, 7, 3},          {100, 0, 1},        {200, -5, 1},
                          {150, 10, 15}, {100, INT32_MAX, INT32_MAX}, {-50, 10, 1}, {33, 100, 33}};
    for (const Case& c : cases)
    {
        auto* effect = PercentAmountEffect::Make(c.percent, target);
        EXPECT_EQ(effect->trigger->code, -2);
        EXPECT_EQ(effect->trigger->target, target);
        effect->Subscribe(source);
        source->RaiseAmount(c.amount);
        effect->Unsubscribe(source);
        // The same amount is raised again after Unsubscribe. The single entry expected below
        // therefore proves both that the subscription worked and that it ended.
        source->RaiseAmount(c.amount);
        ASSERT_EQ(target->applied->get_Count(), 1) << c.percent << " " << c.amount;
        auto* applied = cv::As<TriggerParams>(target->applied->get_Item(0));
        // The effect reuses its one trigger and writes the new share into it, so the value must be
        // read before another amount arrives.
        EXPECT_EQ(applied, effect->trigger);
        EXPECT_EQ(applied->value, static_cast<float>(c.expected)) << c.percent << " " << c.amount;
        // The next row expects a single entry at index 0 again.
        target->applied->Clear();
    }
    EXPECT_EQ(Utf8(PercentAmountEffect::Make(1, target)->GetName()), "");

    // Saved and restored: the percent and the three descriptor values; Attach follows the key.
    auto* effect = PercentAmountEffect::Make(50, target);
    effect->set_Value(4);
    effect->flag = 2;
    effect->count = 6;
    // The key is that of the source, whose amounts are followed, and not that of the target, which
    // receives the share.
    effect->state->unitKey = 41;
    const cv::Str saved = effect->Save();
    // The percent is written as 50.0 because the record holds it as a floating-point number, while
    // the other members are whole numbers.
    EXPECT_EQ(Utf8(saved), R"({"unitKey":41,"percent":50.0,"value":4,"flag":2,"count":6})");
    // Made with 10 so that the restored 50 can come only from the text. With 10 percent an amount
    // of 7 would give 1, where the check below expects 3.
    auto* restored = PercentAmountEffect::Make(10, target);
    restored->Load(saved);
    EXPECT_EQ(restored->percent, 50);
    EXPECT_EQ(restored->get_Value(), 4);
    EXPECT_EQ(restored->flag, 2);
    EXPECT_EQ(restored->count, 6);
    restored->Attach();
    source->RaiseAmount(7);
    ASSERT_EQ(target->applied->get_Count(), 1);
    EXPECT_EQ(cv::As<TriggerParams>(target->applied->get_Item(0))->value, 3.0f);

    auto* nowhere = PercentAmountEffect::Make(50, target);
    nowhere->Load(cv::Str(R"({"unitKey":777})"));
    nowhere->Attach();
    // The one entry is the restored effect's. Key 777 matches no unit, so Attach subscribes to
    // nothing, and as the last check shows it logs nothing either.
    EXPECT_EQ(source->amountHandlers->EntryCount(), 1) << "no battle unit of that key";
    EXPECT_TRUE(Errors().empty());
}
}  // namespace
