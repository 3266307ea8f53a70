// The small skill variants over character units of the compiled-in skill table: the kept skill
// data and level counts, the follow-up status of the data's effect kind, the type-41 skill's new
// effect or renewal, the linked-effect skill's counted effect, and the kind-6 state's end.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/StatusApplier.h"
#include "Game/Battle/Support/SkillVariants.h"
#include "Game/Battle/Support/VariantEffects.h"
#include "Game/Battle/UnitStatusKinds.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Battle/Tests/KeptObjectsTest.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using namespace Game;

// Runs each skill variant the way a battle would: Prepare takes the skill and its user, ApplyTo
// acts on a target, and the test then reads the target's effects and status and the skill's own
// runs list. The skill record is fetched first, because its id goes into each unit's model and its
// effect key has to be set before Prepare. Expected counts are calculated from the same record
// through SkillBase, so the tests hold no copies of the table's numbers. The kind-6 state is
// tested twice, once ended by hand and once through the skill that puts it on.
class SkillVariantTest : public GameTests::KeptObjectsTest
{
protected:
    // A character unit holding the skill in every slot, and the skill with a status effect kind.
    BattleUnit* Unit(SkillRecord* skill, int32_t side, GridCell cell)
    {
        CharacterUnitModel* model = CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0);
        auto* ids = cv::New<cv::List<int32_t>>();
        ids->Add(skill->id);
        // The skills are set before the model joins the list, so the battle unit is made from a
        // model that already holds them.
        model->SetSkills(ids);
        return BattleUnitList::get_Instance()->Add(model, side, cell);
    }
    SkillRecord* Skill()
    {
        SkillRecord* skill = data->get_SkillTable()->Get(310847);
        skill->effectKey = RowText(&MasterTexts::kEffectCode1);
        return skill;
    }
    // The unit's effects of the skill that carry a kind entry (the follow-up's status has its own).
    static cv::ScannedVector<UnitEffect*> Entries(BattleUnit* unit, int32_t id)
    {
        // A separate vector, not the unit's own list: it keeps what was found even when a later
        // ApplyTo changes the effects, so a new count needs a new call.
        cv::ScannedVector<UnitEffect*> found;
        cv::List<UnitEffect*>* effects = unit->GetEffectsById(id);
        for (int32_t i = 0; i < effects->get_Count(); ++i)
            if ((*effects)[i]->GetComponent<KindEffect>() != nullptr)
                found.push_back((*effects)[i]);
        return found;
    }
    static void Counts(SkillRecord* skill, BattleUnit* unit, int32_t& first, int32_t& second)
    {
        SkillBase::CountTargets(BattleCalc::get_Instance(), skill, unit, first, second);
    }
};

TEST_F(SkillVariantTest, TheType41SkillPutsOneEffectAndRenewsItThenFinishesBothTimes)
{
    SkillRecord* skill = Skill();
    BattleUnit* user = Unit(skill, 0, {0, 0});
    BattleUnit* target = Unit(skill, 0, {0, 1});
    auto* type41 = Keep(cv::New<SkillType41>());
    type41->Prepare(skill, user);
    int32_t first = 0, second = 0;
    Counts(skill, user, first, second);
    // The turns expected below come from this count, so a zero from the table stops the test here.
    ASSERT_GT(first, 0);
    EXPECT_EQ(type41->effectCount, first);
    EXPECT_EQ(type41->effectAmount, second);
    EXPECT_TRUE(type41->hasSkillData);
    type41->ApplyTo(target, nullptr);
    cv::ScannedVector<UnitEffect*> effects = Entries(target, skill->id);
    ASSERT_EQ(effects.size(), 1u);
    UnitEffect* effect = effects[0];
    EXPECT_EQ(effect->Turns, first);
    auto* entry = effect->GetComponent<KindEffect>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Kind, 1);
    EXPECT_EQ(entry->Amount, float(second));
    // Lowering the turns by hand makes the renewal visible: the second ApplyTo must write the
    // first count back into this same effect object.
    effect->set_Turns(1);
    type41->ApplyTo(target, nullptr);
    EXPECT_EQ(Entries(target, skill->id).size(), 1u) << "no second effect";
    EXPECT_EQ(effect->Turns, first) << "renewed";
    EXPECT_EQ(type41->runs->get_Count(), 2) << "the follow-up in both cases";
}

TEST_F(SkillVariantTest, TheCountingAndLinkedEffectSkillsFinishWithTheirCounts)
{
    SkillRecord* skill = Skill();
    BattleUnit* user = Unit(skill, 0, {0, 0});
    BattleUnit* target = Unit(skill, 2, {0, 1});
    int32_t first = 0, second = 0;
    Counts(skill, user, first, second);
    auto* counting = Keep(cv::New<CountingSkill>());
    counting->Prepare(skill, user);
    EXPECT_EQ(counting->targetCount, first);
    // ApplyTo gets no unit here, so the run's unit can only come from MainTarget, which has to be
    // set first.
    counting->MainTarget = target;
    counting->ApplyTo(nullptr);
    ASSERT_EQ(counting->runs->get_Count(), 1);
    EXPECT_EQ((*counting->runs)[0]->unit, target);
    EXPECT_EQ((*counting->runs)[0]->value, first);

    auto* linked = Keep(cv::New<LinkedEffectSkill>());
    linked->Prepare(skill, user);
    // The counting skill has already acted on this target under the same id, so the test compares
    // with the number found now and takes the last entry as the new one. With 1 before, it expects
    // 2 and reads index 1.
    const int32_t before = target->GetEffectsById(skill->id)->get_Count();
    linked->ApplyTo(user, target, nullptr);
    EXPECT_EQ(linked->skillState, 5);
    ASSERT_EQ(linked->runs->get_Count(), 1);
    EXPECT_EQ((*linked->runs)[0]->value, 3);
    cv::List<UnitEffect*>* effects = target->GetEffectsById(skill->id);
    ASSERT_EQ(effects->get_Count(), before + 1);
    UnitEffect* effect = (*effects)[effects->get_Count() - 1];
    // Turns are a fixed 3, like the run's value, whatever the table's counts are; the first count
    // goes to the EffectCounter instead.
    EXPECT_EQ(effect->Turns, 3);
    EXPECT_EQ(effect->Source, user);
    auto* counter = effect->GetComponent<EffectCounter>();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->Count, first);
    EXPECT_EQ(counter->CountValue, 1);
}

TEST_F(SkillVariantTest, TheKind6StateEndsWithTheLinkClearedAndADefaultStatus)
{
    SkillRecord* skill = Skill();
    BattleUnit* unit = Unit(skill, 0, {0, 0});
    auto* state = Keep(cv::New<UnitStateKind6>());
    EXPECT_EQ(state->Code, 6);
    EXPECT_TRUE(state->StatusFlag);
    EXPECT_TRUE(cv::Str::IsNullOrEmpty(state->DisplayText()));
    // A link is put in place first, so the null check after End shows that End cleared it.
    unit->GetVariantEvents()->LinkedRecord = cv::New<KindEffect>();
    state->End(unit);
    EXPECT_EQ(unit->GetVariantEvents()->LinkedRecord, nullptr);
    EXPECT_NE(cv::As<NormalStatus>(unit->status), nullptr);
}

TEST_F(SkillVariantTest, TheType37SkillListsItsUserFirstAndPutsTheKind6StateOnTheOthers)
{
    SkillRecord* skill = Skill();
    BattleUnit* user = Unit(skill, 0, {0, 0});
    BattleUnit* near = Unit(skill, 1, {1, 0});
    // Stands on a cell that is in the area below, so only the marker can keep it out.
    BattleUnit* marked = Unit(skill, 1, {2, 0});
    BattleUnit* far = Unit(skill, 1, {3, 0});
    marked->markerComponent = true;
    auto* type37 = Keep(cv::New<SkillType37>());
    type37->Prepare(skill, user);
    EXPECT_EQ(type37->dataId, skill->id);
    EXPECT_EQ(type37->modeValue, 2);
    // The user first even off the area; a unit carrying the marker component never.
    type37->Targets->Clear();
    type37->AreaCells = cv::New<cv::List<GridCell>>();
    type37->AreaCells->Add({1, 0});
    type37->AreaCells->Add({2, 0});
    auto* opponents = cv::New<cv::List<BattleUnit*>>();
    for (BattleUnit* unit : {far, marked, near})
        opponents->Add(unit);
    // Neither list holds the user, so its place at index 0 comes from the skill itself. Of the
    // three opponents, far drops out because {3, 0} is not in the area and marked because of its
    // marker, which leaves the user and near: two targets.
    type37->CollectTargets(cv::New<cv::List<BattleUnit*>>(), opponents);
    ASSERT_EQ(type37->Targets->get_Count(), 2);
    EXPECT_EQ((*type37->Targets)[0], user);
    EXPECT_EQ((*type37->Targets)[1], near);

    type37->ApplyTo(near, nullptr);
    auto* state = cv::As<UnitStateKind6>(near->status);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->source, user);
    // The effect is looked up by the skill object's SkillId, the key it was put on with.
    cv::List<UnitEffect*>* effects = near->GetEffectsById(type37->SkillId);
    ASSERT_EQ(effects->get_Count(), 1);
    EXPECT_EQ((*effects)[0]->Turns, 2);
    // The user is not put in the state; the state's effect ending gives the default status back.
    type37->ApplyTo(user, nullptr);
    EXPECT_EQ(cv::As<UnitStateKind6>(user->status), nullptr);
    (*effects)[0]->Expire();
    // End is not called here: expiring the effect is enough to take the state off the unit.
    EXPECT_NE(cv::As<NormalStatus>(near->status), nullptr);
}
}  // namespace
