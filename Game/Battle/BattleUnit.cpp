/*
 * Carries a unit through a battle: which controller it answers to, the effects on it, the numbers
 * it strikes and defends with, its recovery, and the lists that hold both sides' units. Stats flow
 * one way: RefreshStats copies them from the controller into the unit's fields, and the attack and
 * defence records are then filled from those fields, the unit's own StatBlock, the bonuses of its
 * side and the modifier hooks. The fields must therefore be fresh before a record is built. Both
 * records stay on the unit and are written over by the next build, so a caller must not keep one
 * as a snapshot. HP and SP changes go back to the controller, with listeners told on the way. The
 * unit list decides which side a unit counts for and gets a character's bonus sums from
 * BattleRegistry.
 */
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SlotMotion.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleRegistry.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/StatusApplier.h"
#include "Game/Battle/UnitStatusKinds.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/GameLog.h"
#include "Game/Data/Model/AccountBonusTable.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Kits/Corvic/Format.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Server/Stores/ModelTable.h"

namespace Game
{
namespace
{
// The team bonus keys of the account's named bonus table (0 when a key is missing).
enum TeamKey
{
    kTeamDefense,
    kTeamMagicDefense,
    kTeamStatusResistance,
    kTeamCriticalRate,
    kTeamRecoveryElement1
};
cv::Str TeamKeyText(TeamKey key)
{
    switch (key)
    {
    case kTeamDefense: return CV_LIT(u"team_defense");
    case kTeamMagicDefense: return CV_LIT(u"team_magic_defense");
    case kTeamStatusResistance: return CV_LIT(u"team_status_resistance");
    case kTeamCriticalRate: return CV_LIT(u"team_critical_rate");
    // Serves kTeamRecoveryElement1, which has no case of its own. A key added to the enum without
    // a case would end up here too and read the recovery bonus.
    default: return CV_LIT(u"team_recovery_element1");
    }
}
// The play mode whose enemies take the stage's stat factor.
constexpr int32_t kFactorMode = 6;

// The team keys are none of the table's known keys: read from its dictionary directly, which is
// what Get answers for them without first comparing the text with every known key.
int32_t TeamBonus(TeamKey key)
{
    int32_t value = 0;
    // The result of TryGetValue decides, so a missing key gives 0 whatever is in value.
    return AccountBonusTable::get_Instance()->others->TryGetValue(TeamKeyText(key), value) ? value : 0;
}
// Cuts the fraction off. The combat sums below cut at different steps, and moving a cut changes
// the result: 1.6 and 1.6 cut one by one give 2, summed first they give 3.
int32_t Trunc(float value) { return TruncToInt32(value); }
// `percent` % of `whole`, truncated: divided by 100 last, so that 10 % of 250 is 25 (a factor of
// 0.01f first gives 24.999998 and so 24).
int32_t PercentOfWhole(float percent, int32_t whole) { return Trunc(percent * float(whole) / 100.0f); }
float Entry(StatBlock* bonuses, int32_t index) { return bonuses->GetAt(index); }
}  // namespace

// Scales attack, defence, magic defence, maximum HP and maximum SP in RefreshStats for units whose
// GetTeam is true, in the kFactorMode play mode. 1.0f changes nothing, and a new value reaches a
// unit at its next refresh.
float BattleUnit::StageEnemyFactor = 1.0f;
float BattleUnit::StageBonusValue = 0.0f;

BattleUnit::BattleUnit()
    : MoveModifiers(cv::New<cv::List<UnitStatus*>>()), AreaCells(cv::New<cv::List<GridCell>>()),
      TargetCycle(cv::New<cv::List<BattleUnit*>>()), Actions(cv::New<cv::List<CellAction*>>()), Calculator(cv::New<DamageCalculator>()),
      AttackRecord(cv::New<AttackInfo>()), DefenseRecord(cv::New<DefenseInfo>()), Barriers(cv::New<cv::List<Barrier*>>()),
      triggers(cv::New<cv::List<SkillEffect*>>()),
      skillAssets(cv::Array<cv::Str>::New(CharacterUnitModel::kSlotCount)), effects(cv::New<cv::List<UnitEffect*>>()),
      marks(cv::New<cv::List<EffectComponent*>>()), applied(cv::New<cv::List<System::Object*>>())
{
    // Both arrays have a fixed length from here on. GetScenePart and SelectCurrentSlot check an
    // index against that length, not against the entries in use.
    SceneParts = cv::Array<System::Object*>::New(kScenePartCount);
    SlotMarkers = cv::Array<System::Object*>::New(CharacterUnitModel::kSlotCount);
    // Handed the unit itself, so it runs after every list and array above exists.
    StatusApplier::ResetStatus(this);
}

// --- controller, views, identity --------------------------------------------------------------------

void BattleUnit::SetController(IUnitController* controller)
{
    Controller = controller;
    // The typed views are caches filled by GetControllerKind1 and GetControllerKind2. Left in
    // place, they would go on answering with the previous controller's model whenever the new one
    // has the same kind.
    CharacterView = nullptr;
    EnemyView = nullptr;
}

CharacterUnitModel* BattleUnit::GetControllerKind1()
{
    // The kind is asked on every call, before the cache is looked at, so a cached view is never
    // handed out for a controller of another kind. The cast itself is kept after the first
    // success.
    if (Controller == nullptr || Controller->GetKind() != UnitModel::kCharacterKind)
        return nullptr;
    if (CharacterView == nullptr)
        CharacterView = cv::As<CharacterUnitModel>(Controller->CvObject());
    return CharacterView;
}

EnemyUnitModel* BattleUnit::GetControllerKind2()
{
    if (Controller == nullptr || Controller->GetKind() != UnitModel::kEnemyKind)
        return nullptr;
    // Filling EnemyView here matters beyond speed: HasKind1Record reads that field directly.
    if (EnemyView == nullptr)
        EnemyView = cv::As<EnemyUnitModel>(Controller->CvObject());
    return EnemyView;
}

IUnitController* BattleUnit::GetController()
{
    // The controller itself when its kind is the one the unit's flags ask for (what the typed
    // views answer for the two models).
    const int32_t wanted = IsEnemy || IsExtra ? UnitModel::kEnemyKind : UnitModel::kCharacterKind;
    // A controller whose kind does not fit the flags counts as no view at all. With IsEnemy set on
    // a unit that still has a character controller, the answer is null and View throws.
    return Controller != nullptr && Controller->GetKind() == wanted ? Controller : nullptr;
}

// The throwing form of GetController, for callers that cannot go on without a view. Code that must
// work on an unlinked unit asks GetController and tests for null instead.
IUnitController* BattleUnit::View()
{
    IUnitController* view = GetController();
    if (view == nullptr)
        throw cv::New<System::NullReferenceException>();
    return view;
}

int64_t BattleUnit::GetControllerData()
{
    IUnitController* view = GetController();
    // 0 stands for a unit without a view, so a search by data 0 finds the first such unit in a
    // list.
    return view == nullptr ? 0 : view->GetKey();
}

void BattleUnit::SetEnemy(bool value, int32_t flag)
{
    // Set before View is called, because the view is chosen by this flag: the controller must
    // already be of the kind that the new value asks for, or View throws.
    IsEnemy = value;
    View()->SetBattleFlag(flag);
}

// True means the enemy side: the bonus look-ups answer EnemyBonus for it. Throws for a unit
// without a view, so code that may meet one tests first, as ReportsReady and OnPlayerSide do.
bool BattleUnit::GetTeam() { return View()->GetTeam(); }

int32_t BattleUnit::GetTeamCode()
{
    // Extra units are sorted out first, so a unit that is both extra and enemy gets one of the two
    // extra codes. Past the IsEnemy test the unit is a character, and GetTeam tells whether it
    // stands on the enemy side.
    if (IsExtra)
        return GetTeam() ? TeamExtraEnemy : TeamExtraAlly;
    if (IsEnemy)
        return TeamEnemy;
    return GetTeam() ? TeamPlayerOnEnemySide : TeamPlayer;
}

// Uses two different tests: enemies and extras are active while they have HP, a party unit while
// its state is not negative, whatever its HP. That is why the recovery methods test GetHp as well.
bool BattleUnit::IsActiveUnit()
{
    if (IsEnemy || IsExtra)
        return View()->GetHp() > 0;
    // A party unit without its character's record (not yet linked, or released) takes no part.
    CharacterUnitModel* character = GetControllerKind1();
    if (character == nullptr || character->data == nullptr)
        return false;
    return character->data->state >= 0;
}

int32_t BattleUnit::GetDeployPosition()
{
    CharacterUnitModel* character = GetControllerKind1();
    // 100 is the answer for a unit without a character. A character whose data is missing throws
    // instead, here and in SetDeployPosition.
    if (character == nullptr)
        return 100;
    if (character->data == nullptr)
        throw cv::New<System::NullReferenceException>();
    return character->data->state;
}

// Writes the same state that IsActiveUnit tests, so a negative position takes a party unit out of
// play. A unit without a character is left alone silently.
void BattleUnit::SetDeployPosition(int32_t value)
{
    CharacterUnitModel* character = GetControllerKind1();
    if (character == nullptr)
        return;
    if (character->data == nullptr)
        throw cv::New<System::NullReferenceException>();
    character->data->state = value;
}

void BattleUnit::ApplyCharacterStatA()
{
    CharacterUnitModel* character = GetControllerKind1();
    if (character == nullptr || character->data == nullptr)
        throw cv::New<System::NullReferenceException>();
    character->SetCurrentStatA(character->ComputeStatA());
}

// Reads the cached EnemyView and does not fill it, so the answer is false while that field is
// null, which it is after each SetController until GetControllerKind2 has run.
bool BattleUnit::HasKind1Record() { return IsEnemy && EnemyView != nullptr && EnemyView->IsKindOne(); }

int32_t BattleUnit::GetSkillCountdown()
{
    const int32_t countdown = Controller->GetCountdown();
    return countdown < 0 ? 0 : countdown;
}

// --- status -----------------------------------------------------------------------------------------

bool BattleUnit::IsSideSwapped() { return cv::As<StatusKind1>(status) != nullptr; }
bool BattleUnit::IsStatusImmune() { return cv::As<StatusKind5>(status) != nullptr; }
bool BattleUnit::HasStatusCode6() { return cv::As<StatusKind6>(status) != nullptr; }
bool BattleUnit::HasStatusCode9() { return cv::As<StatusKind9>(status) != nullptr; }
bool BattleUnit::HasStatusCode10() { return cv::As<StatusKind10>(status) != nullptr; }
bool BattleUnit::HasStatusCode12() { return cv::As<StatusKind12>(status) != nullptr; }
bool BattleUnit::HasMarkEffect() { return FindEffect<CountMark>() != nullptr; }

// --- effects ----------------------------------------------------------------------------------------

void BattleUnit::AddEffect(UnitEffect* effect)
{
    if (effect == nullptr)
        cv::ThrowNullReference();
    // Announce runs before the effect joins the list, so a look-up made from inside it does not
    // find the effect yet.
    effect->Announce();
    effects->Add(effect);
}

cv::List<UnitEffect*>* BattleUnit::GetEffectsById(int32_t skillId)
{
    // A new list each time, so a caller may remove effects from the unit while walking the result.
    auto* found = cv::New<cv::List<UnitEffect*>>();
    for (UnitEffect* effect : *effects)
        if (effect->SkillId == skillId)
            found->Add(effect);
    return found;
}

void BattleUnit::SetTurnsOfEffects(int32_t skillId, uint16_t turns)
{
    for (UnitEffect* effect : *GetEffectsById(skillId))
        effect->set_Turns(turns);
}

void BattleUnit::OnEffectRemoved(UnitEffect* effect)
{
    // The listener runs first, while the effect is still attached and still in the list. Code it
    // calls can read the effect's state but will also still find it among the unit's effects.
    if (EffectListener != nullptr)
        EffectListener->Invoke(this, effect->SkillId, effect->Value, effect);
    effect->Detach(this);
    effects->Remove(effect);
}

// --- listeners and the turn-end chain -----------------------------------------------------------------

void BattleUnit::SetListeners(ModeHandler* modeListener, RecoveryHandler* recoveryListener,
                              EffectRemovedHandler* effectListener, UnitPairHandler* pairListener)
{
    ModeListener = modeListener;
    RecoveryListener = recoveryListener;
    EffectListener = effectListener;
    PairListener = pairListener;
}

// Queues a turn-end handler and gives its caller the continuation. The handler has to invoke that
// continuation when its work is over, because ContinueTurnEnd starts one handler and then waits;
// without the call the turn end stops there. The continuation is written before the handler is
// queued, so it is ready when the handler first runs.
void BattleUnit::AddTurnEndHandler(UnitHandler* handler, UnitHandler*& continuation)
{
    BattleUnit* self = this;
    continuation = UnitHandler::FromLambda([self](BattleUnit*) { self->ContinueTurnEnd(); });
    AddKind4Handler(handler);
}

bool BattleUnit::AssignSequenceEntry(SequenceEntry* entry)
{
    // Stored in both cases. The result tells whether the entry was also left in the sequencer's
    // queue: true means kept, false means it has been taken out.
    sequenceEntry = entry;
    if (KeepSequenceEntry)
        return true;
    ActionSequencer::get_Instance()->RemoveFromQueue(entry);
    return false;
}

void BattleUnit::ReleaseTurnHandlers()
{
    ClearKinds1And2();
    if (AttachedSkillEffect != nullptr)
        AttachedSkillEffect->Dispose();
}

// Runs one step of the turn-end chain. With handlers A and B queued, the first call starts A, A's
// continuation comes back here and starts B, and B's continuation finds the queue empty and
// invokes TurnEndDone.
void BattleUnit::ContinueTurnEnd()
{
    // A handler that raises never calls back: log it and go on with the next one.
    while (UnitHandler* next = DequeueKind4Handler())
    {
        try
        {
            next->Invoke(this);
            // Leaves the loop after a successful start, since the handler may finish much later.
            // Going on here would start the next handler while this one is still at work.
            return;
        }
        catch (System::Exception* e)
        {
            GameLog::Error(cv::Format(CV_LIT(u"{0}: a turn-end handler failed ({1}); the turn goes on."), GetDisplayName(),
                                      e->get_Message()));
        }
    }
    if (TurnEndDone != nullptr)
        TurnEndDone->Invoke(this);
}

cv::Str BattleUnit::GetDisplayName()
{
    if (!cv::Str::IsNullOrEmpty(NameText))
        return NameText;
    // GetName is asked only while the unit has its root transform. A unit without one and without
    // a NameText gets the empty string, which keeps the log line in ContinueTurnEnd from failing
    // on it.
    if (cv::Ref<VexraEngine::Transform>(root) == nullptr)
        return cv::EmptyString();
    return GetName();
}

// --- combat numbers -----------------------------------------------------------------------------------

namespace
{
// The record fills resolve the unit's view once and read its side and bonus records from it (each
// answer is a call through the controller's interface).
IUnitController* ViewOf(BattleUnit* unit)
{
    IUnitController* view = unit->GetController();
    if (view == nullptr)
        throw cv::New<System::NullReferenceException>();
    return view;
}
// Throws when the view has no bonus record, so the Entry calls that follow need no null test.
StatBlock* BonusesOf(IUnitController* view)
{
    StatBlock* own = view->GetBonuses();
    if (own == nullptr)
        throw cv::New<System::NullReferenceException>();
    return own;
}
// One entry of BattleUnitList::GetUnitBonus for a unit whose side is known: the enemy side's
// record on that side, else the list's answer (no summed record is made).
float SideBonusAt(BattleUnit* unit, bool team, int32_t index)
{
    BattleUnitList* list = BattleUnitList::get_Instance();
    return team ? Entry(list->EnemyBonus, index) : list->GetUnitBonusAt(unit, index);
}
}  // namespace

StatBlock* BattleUnit::OwnBonuses() { return BonusesOf(View()); }

// The two look-ups differ in reach. This one gives a character the combined sum of the common,
// party, character, element and class records; ViewSideBonuses gives just the stored PartyBonus or
// EnemyBonus. Treat both answers as read-only, since either may be a shared record.
StatBlock* BattleUnit::SideBonuses() { return BattleUnitList::get_Instance()->GetUnitBonus(this); }
StatBlock* BattleUnit::ViewSideBonuses() { return BattleUnitList::get_Instance()->GetSideBonus(View()); }

// Copies the controller's stats into the unit's fields. A factor of 1.5 on a defence of 101 gives
// 151.5, stored as 151, while an attack of 101 stays 151.5, because Attack and MagicDefense are
// floats that get cut later. Status, critical and turn values are never scaled.
void BattleUnitStats::RefreshStats()
{
    float m = 1.0f;
    // GetTeam comes first and throws when the unit has no view, so in that case no field has been
    // written yet.
    if (unit.GetTeam() && UserProfile::get_Instance()->GetModeCode() == kFactorMode)
        m = BattleUnit::StageEnemyFactor;
    unit.Level = unit.Controller->GetLevel();
    unit.Attack = m * float(unit.Controller->GetAttack());
    unit.Defense = Trunc(m * float(unit.Controller->GetDefense()));
    unit.MaxHp = Trunc(m * float(unit.Controller->GetMaxHp()));
    unit.MaxSp = Trunc(m * float(unit.Controller->GetMaxSp()));
    unit.MagicDefense = m * float(unit.Controller->GetMagicDefense());
    unit.StatusPower = float(unit.Controller->GetStatusPower());
    unit.StatusResistance = float(unit.Controller->GetStatusResistance());
    unit.CriticalRate = float(unit.Controller->GetCriticalRate());
    unit.CriticalDamage = float(unit.Controller->GetCriticalDamage());
    unit.TurnValueStat = float(unit.Controller->GetStatSlot(BattleUnit::kTurnValueSlot));
    unit.TurnEventStat = unit.Controller->GetStatSlot(BattleUnit::kTurnEventSlot);
}

namespace
{
// The kinds whose power is raised by entry 5 and changed by the skill power hook. Kind 7 is left
// out on purpose of the calculation: it starts from the skill's value too, but is then treated
// like a plain attack.
bool IsSkillPowerKind(int32_t kind) { return kind == 2 || kind == 3 || kind == 4 || kind == 6; }
bool IsMagicKind(int32_t kind) { return kind == 2 || kind == 6; }
}  // namespace

float BattleUnitStats::GetAttackPower(int32_t kind, int32_t slot, int32_t flag, float& delta)
{
    // Kind 7 joins the skill kinds for the base value alone. FinishAttackPower then sends it down
    // the attack branch, so it gets no entry 5 percentages and runs OnModifyAttack.
    const bool fromSkill = IsSkillPowerKind(kind) || kind == 7;
    const float base = fromSkill ? float(unit.Controller->GetSkillValue(slot, flag)) : unit.Attack;
    return FinishAttackPower(kind, base, delta);
}

float BattleUnitStats::FinishAttackPower(int32_t kind, float base, float& delta)
{
    float x;
    StatModifierHook* hook;
    if (IsSkillPowerKind(kind))
    {
        IUnitController* view = unit.View();
        // The own and side percentages multiply one after the other, with a cut after each. Base
        // 103 with 25 and then 50 gives 128.75, cut to 128, then 192. One combined factor of 1.875
        // would give 193.
        x = float(Trunc((Entry(BonusesOf(view), 5) / 100.0f + 1.0f) * base));
        // The side's share here is the stored party or enemy record alone. Bonuses by character,
        // element or class do not enter the skill power.
        x = float(Trunc((Entry(BattleUnitList::get_Instance()->GetSideBonus(view), 5) / 100.0f + 1.0f) * x));
        hook = unit.OnModifySkillPower;
    }
    else
    {
        x = float(Trunc(base));
        hook = unit.OnModifyAttack;
    }
    // The hook sees the value after the percentages and cuts, and its delta is added uncut. The
    // delta also goes back to the caller, who can then tell the hook's share from the rest.
    delta = BattleUnit::HookDelta(hook, x);
    return x + delta;
}

namespace
{
// The defence against the kind: the hook's delta on the base, the team bonus on the player's side;
// the view is resolved after the hook ran (and handed back with its side).
float DefenseAgainst(BattleUnit* unit, int32_t kind, IUnitController*& view, bool& team)
{
    const bool magic = IsMagicKind(kind);
    float v = magic ? unit->MagicDefense : float(unit->Defense);
    // Taken from the unit's plain value, before the team bonus is added, so a hook that works by
    // percentage does not scale the team bonus. Defence 100, team bonus 20 and a hook delta of 10
    // give 130.
    const float delta = BattleUnit::HookDelta(magic ? unit->OnModifyMagicDefense : unit->OnModifyDefense, v);
    view = ViewOf(unit);
    team = view->GetTeam();
    if (!team)
        v += float(TeamBonus(magic ? kTeamMagicDefense : kTeamDefense));
    return v + delta;
}
}  // namespace

float BattleUnitStats::GetDefenseAgainst(int32_t kind)
{
    IUnitController* view = nullptr;
    bool team = false;
    return DefenseAgainst(&unit, kind, view, team);
}

// Writes the fields that identify the striker, plus the status power, and leaves the rest of the
// record as it was. BuildAttackRecord fills the others, so a full record needs this call before
// it.
AttackInfo* BattleUnitStats::PrepareAttackRecord(int32_t kind)
{
    if (unit.AttackRecord == nullptr)
        unit.AttackRecord = cv::New<AttackInfo>();
    unit.AttackRecord->Key = unit.GetControllerData();
    // 2 marks an enemy and 1 any other unit. GetGuardAgainst compares against these numbers.
    unit.AttackRecord->Side = unit.IsEnemy ? 2 : 1;
    unit.AttackRecord->Kind = kind;
    unit.AttackRecord->StatusPower = Trunc(unit.StatusPower + BattleUnit::HookDelta(unit.OnModifyStatusPower, unit.StatusPower));
    return unit.AttackRecord;
}

DefenseInfo* BattleUnitStats::PrepareDefenseRecord()
{
    if (unit.DefenseRecord == nullptr)
        unit.DefenseRecord = cv::New<DefenseInfo>();
    unit.DefenseRecord->Key = unit.GetControllerData();
    // The same coding as in the attack record: GetAttackBonusAgainst picks entry 41 for side 2 and
    // entry 42 for side 1.
    unit.DefenseRecord->Side = unit.IsEnemy ? 2 : 1;
    // One cut after the whole sum: 10.6 with a hook delta of 0.6 and no team bonus gives 11, where
    // cutting each part would give 10. The hook sees the unit's own value without the team bonus.
    unit.DefenseRecord->StatusResistance = Trunc(unit.StatusResistance + float(TeamBonus(kTeamStatusResistance)) +
                                            BattleUnit::HookDelta(unit.OnModifyStatusResistance, unit.StatusResistance));
    return unit.DefenseRecord;
}

AttackInfo* BattleUnitStats::BuildAttackRecord(int32_t kind, int32_t distance)
{
    // The constructor already makes a record, so this branch serves a unit whose record was
    // cleared. An existing one keeps the Key, Kind and Side that PrepareAttackRecord wrote; the
    // kind passed here then steers the calculation but is not stored.
    if (unit.AttackRecord == nullptr)
    {
        unit.AttackRecord = cv::New<AttackInfo>();
        unit.AttackRecord->Key = unit.GetControllerData();
        unit.AttackRecord->Kind = kind;
    }
    AttackInfo* record = unit.AttackRecord;
    // One bound callback per unit serves every hit (equal to a new one bound each time).
    if (record->OnAgainst == nullptr || record->OnAgainst->BoundTarget() != &unit)
        record->OnAgainst = cv::Bind<&BattleUnit::GetAttackBonusAgainst>(&unit);
    IUnitController* view = unit.View();
    const bool team = view->GetTeam();
    // The base rate and the hook's delta are cut separately: 10.7 with a delta of 0.6 gives 10,
    // not 11. The team bonus is added for the player's side only.
    record->CriticalRate = float(Trunc(unit.CriticalRate) + (team ? 0 : TeamBonus(kTeamCriticalRate)));
    record->CriticalRate += float(Trunc(BattleUnit::HookDelta(unit.OnModifyCriticalRate, unit.CriticalRate)));
    record->CriticalDamage = float(Trunc(unit.CriticalDamage));
    record->CriticalDamage += float(Trunc(BattleUnit::HookDelta(unit.OnModifyCriticalDamage, unit.CriticalDamage)));
    // A plain assignment, which also clears what the previous hit left in the reused record. The
    // magic entry below is added on top.
    record->BonusPercent = BattleUnit::RunHook(unit.OnModifyAttackBonus, 0.0f);
    StatBlock* own = BonusesOf(view);
    // Stays 0 for kinds other than 1 and 5, so their DamageBonus is reset to 0 by the assignment
    // further down.
    float w = 0.0f;
    if (IsMagicKind(kind))
        record->BonusPercent += Entry(own, 31);
    else if (kind == 1 || kind == 5)
    {
        record->Penetration = Entry(own, 50);
        record->Penetration += BattleUnit::RunHook(unit.OnModifyPenetration, 0.0f);
        // Distance 2 and beyond counts as ranged, 0 and 1 as melee. BuildDefenseInfo draws the
        // same line, and the two must agree for a hit to meet the matching guard.
        const bool ranged = distance >= 2;
        const int32_t entry = ranged ? 27 : 25;
        const float ownEntry = Entry(own, entry), sideEntry = SideBonusAt(&unit, team, entry);
        // Each entry counts only when positive and is cut on its own: own 5.7 with side -3 gives
        // 5, own 5.7 with side 5.7 gives 10.
        w = float((ownEntry > 0 ? Trunc(ownEntry) : 0) + (sideEntry > 0 ? Trunc(sideEntry) : 0));
        // The hook starts from 0 and its answer is added, so it cannot see or scale the entries
        // already in w. The guard hook in BuildDefenseInfo works the other way round.
        w += BattleUnit::RunHook(ranged ? unit.OnModifyRangedDamage : unit.OnModifyMeleeDamage, 0.0f);
    }
    record->DamageBonus = float(Trunc(w));
    record->Distance = distance;
    return record;
}

// Fills the shared record first and the power last. The hook's delta is of no use to the caller
// here and is dropped; GetAttackPower hands it out to those who want it.
AttackInfo* BattleUnitStats::BuildAttackInfo(int32_t kind, int32_t distance, int32_t slot, int32_t flag)
{
    AttackInfo* record = BuildAttackRecord(kind, distance);
    float delta;
    record->Power = Trunc(GetAttackPower(kind, slot, flag, delta));
    return record;
}

// The same record with a base chosen by the caller in place of the skill's value or the unit's
// Attack. The percentages and the hook for the kind still apply to that base.
AttackInfo* BattleUnitStats::BuildAttackInfoWithBase(int32_t kind, int32_t distance, float base)
{
    AttackInfo* record = BuildAttackRecord(kind, distance);
    float delta;
    record->Power = Trunc(FinishAttackPower(kind, base, delta));
    return record;
}

DefenseInfo* BattleUnitStats::BuildDefenseInfo(int32_t kind, int32_t distance)
{
    // As with the attack record, an existing record keeps the Key, Side and StatusResistance from
    // PrepareDefenseRecord. Only one made here starts with a resistance of 0.
    if (unit.DefenseRecord == nullptr)
    {
        unit.DefenseRecord = cv::New<DefenseInfo>();
        unit.DefenseRecord->Key = unit.GetControllerData();
        unit.DefenseRecord->StatusResistance = 0;
    }
    DefenseInfo* record = unit.DefenseRecord;
    if (record->OnAgainst == nullptr || record->OnAgainst->BoundTarget() != &unit)
        record->OnAgainst = cv::Bind<&BattleUnit::GetGuardAgainst>(&unit);
    record->Level = unit.Level;
    // Stored so that the striker's GetAttackBonusAgainst can decide from the record alone whether
    // its entry 34 applies.
    record->IsLeader = unit.HasKind1Record();
    IUnitController* view = nullptr;
    bool team = false;
    // Must come before the lines that follow: DefenseAgainst also resolves view and team, after
    // its hook has run, and both are null or false until then.
    record->Defense = float(Trunc(DefenseAgainst(&unit, kind, view, team)));
    StatBlock* own = BonusesOf(view);
    // Entry 29 counts against every kind, entry 32 is added for kind 2 and entry 30 for kind 1,
    // each cut on its own. For kind 2, entries of 10.5 and 5.5 give 15 before the hook's share.
    record->BonusPercent = float(Trunc(Entry(own, 29))) + BattleUnit::RunHook(unit.OnModifyDefenseBonus, 0.0f);
    if (kind == 2 && Entry(own, 32) != 0.0f)
        record->BonusPercent += float(Trunc(Entry(own, 32)));
    if (kind == 1 && Entry(own, 30) != 0.0f)
        record->BonusPercent += float(Trunc(Entry(own, 30)));
    const bool ranged = distance >= 2;
    const int32_t entry = ranged ? 28 : 26;
    // Unlike the damage bonus of the attack side, the two entries are summed before the cut and
    // may be negative: 5.5 and 5.5 give 11, and 5 with -8 gives -3.
    const float t = Entry(own, entry) + SideBonusAt(&unit, team, entry);
    float g = t == 0.0f ? 0.0f : float(Trunc(t));
    // The hook receives the guard worked out so far and its answer replaces it, so a hook that
    // ignores its input would drop the entries.
    g = BattleUnit::RunHook(ranged ? unit.OnModifyRangedGuard : unit.OnModifyMeleeGuard, g);
    record->Guard = g;
    return record;
}

// Bound as the attack record's OnAgainst, so it works out the part of the bonus that depends on
// who is hit. Positive entries add up, each cut first: entry 34 at 10 and entry 41 at 5.9 give 15
// against a leader on side 2, and 5 against another unit on side 2.
float BattleUnit::GetAttackBonusAgainst(DefenseInfo* defense)
{
    StatBlock* own = OwnBonuses();
    int32_t r = Entry(own, 34) > 0 && defense->IsLeader ? Trunc(Entry(own, 34)) : 0;
    if (defense->Side == 2 && Entry(own, 41) > 0)
        r += Trunc(Entry(own, 41));
    if (defense->Side == 1 && Entry(own, 42) > 0)
        r += Trunc(Entry(own, 42));
    return float(r);
}

// The counterpart bound to the defence record. Entry 43 guards against strikers of side 1 only; a
// negative entry counts as 0, so it never makes a hit stronger.
float BattleUnit::GetGuardAgainst(AttackInfo* attack)
{
    if (attack->Side != 1)
        return 0.0f;
    const float entry = Entry(OwnBonuses(), 43);
    return entry > 0 ? float(Trunc(entry)) : 0.0f;
}

int32_t BattleUnitStats::GetAttackModifier() { return Trunc(BattleUnit::HookDelta(unit.OnModifyAttack, unit.Attack)); }
int32_t BattleUnitStats::GetBonusEntry22() { return Trunc(Entry(unit.OwnBonuses(), 22)); }
float BattleUnitStats::GetStrikeBonus()
{
    StatBlock* side = unit.ViewSideBonuses();
    // A missing side record counts as no bonus here, while a missing own record makes BonusesOf
    // throw.
    return side != nullptr ? Entry(side, BattleUnit::kStrikeBonusEntry) : 0.0f;
}

int32_t BattleUnitStats::GetSkillChargeTurns()
{
    SkillRecord* skill = unit.Controller->GetSkill(unit.CurrentSlot);
    if (skill == nullptr)
        throw cv::New<System::NullReferenceException>();
    // The entry is cut before it is subtracted, and the result is at least one turn: a recharge of
    // 5 with 2.9 gives 3, a recharge of 2 with 4 gives 1. The subtraction runs in 64 bits so that
    // a large negative entry cannot overflow it.
    const int64_t turns = int64_t(skill->recharge) - Trunc(Entry(unit.OwnBonuses(), 33));
    return turns < 1 ? 1 : SaturateToInt32(turns);
}

// --- hit points, skill points, barriers, move and action points -------------------------------------

float BattleUnit::RecoveryPercentOf(bool truncateEntries)
{
    // RecoverHp truncates each entry first; ApplyRecoveryRecord sums them as they are.
    auto part = [truncateEntries](float entry) { return truncateEntries ? float(Trunc(entry)) : entry; };
    // Adds up the recovery percentage from the own entry 24, the team bonus for player characters
    // of kElement1, and the unit's side sum. Entries of 5.6 and 5.6 make 10 with the cut and 11.2
    // without, so the two callers can differ by a point.
    float c = part(Entry(OwnBonuses(), 24));
    if (GetTeamCode() == TeamPlayer && !IsEnemy)
    {
        CharacterUnitModel* character = GetControllerKind1();
        if (character != nullptr && character->elementCode == kElement1)
            c += float(TeamBonus(kTeamRecoveryElement1));
    }
    c += part(BattleUnitList::get_Instance()->GetUnitBonusAt(this, 24));
    // The hook gets the finished sum, and its answer is the percentage in use, not an addition to
    // it.
    return RunHook(OnModifyRecovery, c);
}

void BattleUnit::ApplyRecoveryRecord(System::Object* record, bool flag)
{
    auto* action = cv::As<EffectRecordAction>(record);
    if (action == nullptr)
        return;
    // Unconditional lets a record work on a unit that is inactive or at 0 HP. Without it such a
    // unit is left as it is, with no event and no number shown.
    if (!action->Unconditional && (!IsActiveUnit() || GetHp() < 1))
        return;
    float a = action->Amount;
    if (action->IsPercent)
        a = float(PercentOfWhole(a, Controller->GetMaxHp()));
    // A negative amount passes through as a loss: it gets no recovery percentage and raises no
    // recovery event, but still reaches ChangeHp. An amount of 100 with 25 % becomes 125.
    if (a > 0)
    {
        const float c = RecoveryPercentOf(false);
        a = a + float(Trunc(a * (c / 100.0f)));
        // Both events carry the raised amount and run before the HP changes, so a handler reading
        // GetHp still sees the old value.
        Raise<16>(this, Trunc(a));
        Raise<17>(this, action, Trunc(a));
    }
    ChangeHpAndRefresh(flag, a);
    NotifyRecovered(true, a);
    ShowRecoveryNumber();
}

void BattleUnit::RecoverHp(int32_t amount, bool flag)
{
    if (!IsActiveUnit() || GetHp() < 1)
        return;
    // Zero and negative amounts skip the percentage, so a recovery bonus never enlarges a loss.
    // The percentage itself may be negative: 100 with -50 leaves 50.
    if (amount >= 1)
    {
        const float c = RecoveryPercentOf(true);
        amount = WrapToInt32(int64_t(amount) + Trunc(c / 100.0f * float(amount)));
    }
    // The listener is told before the HP changes, whereas ApplyRecoveryRecord tells it afterwards.
    // A listener that reads GetHp must allow for both.
    NotifyRecovered(true, float(amount));
    ChangeHpAndRefresh(flag, float(amount));
    ShowRecoveryNumber();
}

void BattleUnit::RecoverHpPercent(bool flag, float percent)
{
    // The percentage becomes points first, and RecoverHp then adds the recovery bonus to those
    // points. With a maximum of 250, 10 % is 25, and a bonus of 50 % adds 12 for a total of 37.
    RecoverHp(PercentOfWhole(percent, Controller->GetMaxHp()), flag);
}

// Simpler than RecoverHp: no test of the unit being active or alive, and no recovery percentage.
// The event goes out for gains only, and event and listener both come before the SP change.
void BattleUnit::RecoverSp(int32_t amount, bool flag)
{
    if (amount > 0)
        Raise<18>(this, amount);
    NotifyRecovered(false, float(amount));
    ChangeSpRaw(amount, flag);
}

void BattleUnit::RecoverSpPercent(bool flag, float percent)
{
    RecoverSp(PercentOfWhole(percent, Controller->GetMaxSp()), flag);
}

void BattleUnit::ChangeHpAndRefresh(bool flag, float amount)
{
    if (Controller == nullptr)
        return;
    Controller->ChangeHp(flag, amount);
    if (GaugesRedrawn != nullptr)
        GaugesRedrawn(this);
}

void BattleUnit::ChangeSpRaw(int32_t amount, bool flag)
{
    if (Controller != nullptr)
        Controller->ChangeSp(flag, float(amount));
}

void BattleUnit::NotifyRecovered(bool isHp, float amount)
{
    // Losses and zero changes end here, so neither the listener nor the panel hears of them.
    // Callers can pass any amount without testing it.
    if (amount <= 0)
        return;
    // A unit nobody listens to (one of the headless battles, or a unit not registered with a play
    // controller) still recovers; only the number over it is not shown.
    if (RecoveryListener != nullptr)
        RecoveryListener->Invoke(this, isHp, amount);
    // The callback is tested first, because GetTeamCode may need a view and throws without one. A
    // unit without a view can pass through here as long as nobody has set PanelRefreshed.
    if (PanelRefreshed != nullptr && GetTeamCode() == TeamPlayer)
        PanelRefreshed(this);
}

// A direct change of HP or SP for effects that bring their own final amount: no recovery bonus,
// event or listener. Kinds other than kHpValue and kSpValue do nothing.
void BattleUnit::ApplyValueChange(int32_t kind, float amount)
{
    if (Controller == nullptr)
        return;
    if (kind == kHpValue)
        ChangeHpAndRefresh(false, amount);
    else if (kind == kSpValue)
    {
        Controller->ChangeSp(false, amount);
        if (GaugesRedrawn != nullptr)
            GaugesRedrawn(this);
    }
}

void BattleUnit::OnEvent(int32_t value, int32_t second)
{
    // The count and both values are stored before the handlers run, so a handler can read the
    // second value from the unit, although it is passed only the first.
    ++eventsRaised;
    lastEventValue = value;
    lastEventSecond = second;
    RaiseAmount(value);
}

// Remembers an effect that is to end with the phase; it does not apply it. The effect must also be
// in the unit's effects, or ResetPhaseEffects will pass over it. Null and repeated effects are
// ignored.
void BattleUnit::AddPhaseEffect(UnitEffect* effect)
{
    if (PhaseEffects == nullptr)
        PhaseEffects = cv::New<cv::List<UnitEffect*>>();
    if (effect != nullptr && !PhaseEffects->Contains(effect))
        PhaseEffects->Add(effect);
}

void BattleUnit::ResetPhaseEffects(bool keep)
{
    if (keep || PhaseEffects == nullptr)
        return;
    // Taken off from a copy: a removal's listener may touch the unit's lists.
    auto* ending = cv::New<cv::List<UnitEffect*>>();
    for (UnitEffect* effect : *PhaseEffects)
        ending->Add(effect);
    // Emptied before the first removal, so a phase effect that a listener adds meanwhile goes into
    // the fresh list and lasts until the next reset.
    PhaseEffects->Clear();
    // Each effect is looked up again at its turn, because the listener of an earlier removal may
    // already have taken it off. Removing it twice would tell the listener twice.
    for (UnitEffect* effect : *ending)
        if (effect != nullptr && effects != nullptr && effects->Contains(effect))
            OnEffectRemoved(effect);
}

bool BattleUnit::ReportsReady()
{
    // GetTeam throws without a controller, so an unlinked unit is judged by its own flag and side
    // instead.
    const bool enemySide = Controller != nullptr ? GetTeam() : IsEnemy || side == kOpposingSide;
    return !enemySide && GetHp() > 0 && Ready && !doneMark;
}

// Shared by all units and null until some display code sets them. Every caller tests for null,
// which lets battles run with no display at all.
void (*BattleUnit::RecoveryNumberShown)(BattleUnit* unit) = nullptr;
void (*BattleUnit::GaugesRedrawn)(BattleUnit* unit) = nullptr;
void (*BattleUnit::PanelRefreshed)(BattleUnit* unit) = nullptr;

SlotMotion* BattleUnit::GetSlotMotion(int32_t slot) const
{
    if (slotMotions == nullptr || slot < 0 || slot >= slotMotions->get_Count())
        return nullptr;
    return cv::As<SlotMotion>((*slotMotions)[slot]);
}

VexraEngine::GameObject* BattleUnit::GetScenePart(int32_t index)
{
    return index >= 0 && index < SceneParts->Length() ? cv::As<VexraEngine::GameObject>((*SceneParts)[index]) : nullptr;
}

// Uses the unit's own MaxHp, as RefreshStats or RaiseMaxHp left it, while GetHpRatio asks the
// view. A maximum of 0, as before the first refresh, gives an empty gauge.
float BattleUnit::GetGaugeFill() { return MaxHp > 0 ? float(GetHp()) / float(MaxHp) : 0.0f; }

void BattleUnit::ShowRecoveryNumber()
{
    if (RecoveryNumberShown != nullptr)
        RecoveryNumberShown(this);
}

// Raises the unit's copy of the maximum and passes the same amount on to the HP. The controller's
// maximum is not touched, so the next RefreshStats writes over the raised value.
void BattleUnit::RaiseMaxHp(int32_t amount)
{
    MaxHp = WrapToInt32(int64_t(MaxHp) + amount);
    ChangeHpAndRefresh(false, float(amount));
}

void BattleUnit::RaiseMaxSp(int32_t amount)
{
    MaxSp = WrapToInt32(int64_t(MaxSp) + amount);
    ChangeSpRaw(amount, false);
}

float BattleUnit::GetHpRatio(float& max)
{
    max = float(View()->GetMaxHp());
    return float(GetHp()) / max;
}

// Previews a loss without applying it. The result is not held at 0: 30 HP with a loss of 50 and a
// maximum of 100 gives -0.2.
float BattleUnit::GetHpRatioAfter(int32_t loss, float& max)
{
    max = float(View()->GetMaxHp());
    return float(WrapToInt32(int64_t(GetHp()) - loss)) / max;
}

void BattleUnit::OnTurnStart(BattleUnit* other)
{
    StatBlock* own = OwnBonuses();
    // For a character the entry only opens the gate; RegenerateHp then takes the amount from the
    // model. Both recoveries come before RaiseKind2, so its handlers see the HP and SP after
    // regeneration.
    if (Entry(own, 35) > 0)
        RegenerateHp(this);
    if (Entry(own, 36) > 0)
        RegenerateSp();
    RaiseKind2(other);
}

void BattleUnit::RegenerateHp(BattleUnit* target)
{
    int32_t a;
    if (IsEnemy || IsExtra)
        a = Trunc(Entry(OwnBonuses(), 35));
    else
        a = GetControllerKind1()->GetBattleExtraA();
    auto* record = cv::New<EffectRecordAction>();
    // The target becomes the record's Source and nothing more: the HP goes to this unit, since the
    // record is applied to it below. Going through the record also brings in the recovery
    // percentage and the events.
    record->Source = target;
    record->IsPercent = false;
    record->Amount = float(a);
    record->Id = -2;
    ApplyRecoveryRecord(record, false);
}

void BattleUnit::RegenerateSp()
{
    if (IsEnemy || IsExtra)
        RecoverSp(Trunc(Entry(OwnBonuses(), 36)), true);
    else
        RecoverSp(GetControllerKind1()->GetBattleExtraB(), true);
}

void BattleUnit::SetBarrier(Barrier* barrier) { SetBarrier(barrier, true); }

// Adds up what is left in the barriers and cuts once at the end, so 10.6 and 10.6 give 21. Used-up
// barriers are skipped so that a negative rest cannot lower the total.
int32_t BattleUnit::GetBarrierTotal()
{
    float total = 0.0f;
    for (Barrier* barrier : *Barriers)
        if (barrier->GetAmount() > 0)
            total += barrier->GetAmount();
    return Trunc(total);
}

// Damage is a negative number, and each barrier's answer is what the next one is handed. If the
// first answers -20 to -50, the second has to deal with -20. A value of 0 or more passes through
// unchanged.
int32_t BattleUnit::AbsorbDamage(int32_t damage)
{
    for (int32_t i = 0; i < Barriers->get_Count() && damage < 0; ++i)
    {
        Barrier* barrier = (*Barriers)[i];
        if (barrier->GetAmount() > 0)
            damage = barrier->Absorb(damage);
    }
    // Clearing out waits until the first loop is done, so its index stays right, and runs
    // backwards because RemoveAt shifts the later entries. It also runs when there was no damage
    // to absorb.
    for (int32_t i = Barriers->get_Count() - 1; i >= 0; --i)
        if ((*Barriers)[i]->GetAmount() <= 0)
            Barriers->RemoveAt(i);
    return damage;
}

int32_t BattleUnit::ComputeMovePoints()
{
    // Summed in 64 bits and brought back to 32 at the end. A base of 4, a modifier of 1 and an
    // entry 46 of 1.8 give 6. The entry helps TeamPlayer units only, and a negative one is
    // ignored, though a modifier may lower the sum.
    int64_t points = BaseMovePoints;
    for (UnitStatus* modifier : *MoveModifiers)
        points += modifier->MoveBonus;
    if (GetTeamCode() == TeamPlayer)
    {
        // The one entry, not the summed records (a walk reads the move points every step).
        const float entry = BattleUnitList::get_Instance()->GetUnitBonusAt(this, 46);
        if (entry > 0)
            points += Trunc(entry);
    }
    return WrapToInt32(points);
}

bool BattleUnit::CanAct(bool forMove)
{
    if (Controller->GetActionBlock() == 1 || HasStatusCode12())
        return false;
    return forMove ? MovePoints > 0 : ActionPoints > 0;
}

void BattleUnit::RaiseAmount(int32_t amount)
{
    if (amountHandlers != nullptr)
        amountHandlers->Invoke(amount);
}

void BattleUnit::ApplyEffect(System::Object* record) { applied->Add(record); }

// Kind 2 matters only for an opposing unit that is no field object: it gives 2 where another kind
// gives 1. Its player-side counterpart is 0, and field objects are 3 or 4 by side alone.
int32_t BattleUnit::GetCategory() const
{
    // Indexed by [field object][opposing side][kind 2].
    static constexpr int32_t kCategories[2][2][2] = {{{0, 0}, {1, 2}}, {{3, 3}, {4, 4}}};
    return kCategories[fieldObject ? 1 : 0][IsOpposing() ? 1 : 0][get_IsKind2() ? 1 : 0];
}

SkillRecord* BattleUnitSkills::GetCurrentSkillRecord()
{
    IUnitController* view = unit.GetController();
    return view == nullptr || unit.CurrentSlot < 0 ? nullptr : view->GetSkill(unit.CurrentSlot);
}

int32_t BattleUnitSkills::GetSkillState()
{
    if (GetCurrentSkillRecord() == nullptr)
        return 4;
    return unit.GetEntryCount() > 0 ? 2 : 0;
}

// Takes any number and answers null outside the slots. GetRechargeTurns relies on this when it
// passes -1 for a unit without a model.
SkillRecord* BattleUnitSkills::SlotSkill(int32_t slot)
{
    if (unit.model == nullptr || unit.model->skills == nullptr || slot < 0 || slot >= CharacterUnitModel::kSlotCount)
        return nullptr;
    return (*unit.model->skills)[slot];
}

bool BattleUnitSkills::IsSlotEnabled(int32_t slot)
{
    // The linked character view decides first, then the unit's own model. The last test serves
    // controllers that are not characters, which are asked for a skill in the slot instead.
    if (CharacterUnitModel* view = unit.GetControllerKind1())
        return view->IsSlotEnabled(slot);
    if (unit.model != nullptr)
        return unit.model->IsSlotEnabled(slot);
    // Another model's slot is in use while it holds a skill.
    return unit.Controller != nullptr && slot >= 0 && slot < CharacterUnitModel::kSlotCount && unit.Controller->GetSkill(slot) != nullptr;
}
int32_t BattleUnitSkills::SlotLevel(int32_t slot) { return unit.model == nullptr ? 0 : unit.model->GetSkillLevel(slot); }

int32_t BattleUnitSkills::SelectCurrentSlot()
{
    // A slot whose marker object still exists is kept, without a new search and without making its
    // active skill again.
    if (unit.CurrentSlot >= 0 && unit.CurrentSlot < unit.SlotMarkers->Length() &&
        cv::Ref<VexraEngine::Object>(cv::As<VexraEngine::Object>((*unit.SlotMarkers)[unit.CurrentSlot])) != nullptr)
        return unit.CurrentSlot;
    CharacterUnitModel* view = unit.GetControllerKind1();
    if (view == nullptr)
        cv::ThrowNullReference();
    // Cleared before the search, so a unit with no active skill ends with -1 and not with the old
    // slot.
    unit.CurrentSlot = -1;
    for (int32_t slot = 0; slot < CharacterUnitModel::kSlotCount; ++slot)
    {
        SkillRecord* skill = view->GetSkill(slot);
        if (skill != nullptr && skill->activeFlag >= 1)
        {
            unit.CurrentSlot = slot;
            break;
        }
    }
    // The slot is chosen and answered even when it is disabled; just the making of the active
    // skill is held back.
    if (unit.CurrentSlot >= 0 && IsSlotEnabled(unit.CurrentSlot))
        ActiveSkillFactory::CreateForUnit(unit.Controller->GetSkill(unit.CurrentSlot), &unit);
    return unit.CurrentSlot;
}

// A negative slot, a missing controller and an empty slot all count as kind 1, so callers can ask
// without checking for a skill first.
int32_t BattleUnitSkills::GetAttackKind(int32_t slot)
{
    SkillRecord* skill = unit.Controller == nullptr || slot < 0 ? nullptr : unit.Controller->GetSkill(slot);
    return skill == nullptr ? 1 : BattleCalc::GetKindByName(skill);
}

int32_t BattleUnitSkills::GetRechargeTurns()
{
    const int32_t slot = unit.model == nullptr ? -1 : unit.model->FindFirstActiveSlot();
    SkillRecord* skill = SlotSkill(slot);
    // A unit without a skill recharges in one turn here, whereas GetSkillChargeTurns throws. This
    // version reads the model's first active slot and the unit's rechargeBonus: a recharge of 3
    // with a bonus of 5 gives 1.
    if (skill == nullptr)
        return 1;
    // The bonus is cut toward zero first; a bonus beyond 32 bits saturates.
    const int64_t turns = int64_t(skill->recharge) - int64_t(ClampToInt32(unit.rechargeBonus));
    return turns < 1 ? 1 : turns > INT32_MAX ? INT32_MAX : int32_t(turns);
}

cv::Str BattleUnitSkills::LoadSkillAssets(int32_t slot)
{
    SkillRecord* skill = SlotSkill(slot);
    if (skill == nullptr || cv::Str::IsNullOrEmpty(skill->assetName))
        return cv::EmptyString();
    // The path is put together once per slot and answered from the array afterwards. SlotSkill has
    // already turned away slots outside the array, so the index is in range.
    if ((*unit.skillAssets)[slot].IsNull())
        (*unit.skillAssets)[slot] = cv::Str(BattleUnit::kSkillAssetPrefix) + skill->assetName;
    return (*unit.skillAssets)[slot];
}

int32_t BattleUnitSkills::GetReserveValue()
{
    if (unit.kind == BattleUnit::kCharacterKind && unit.model != nullptr && unit.model->data != nullptr)
        return unit.model->data->get_Property17();
    return ModelTable::get_Instance()->GetInt(CV_LIT(u"unit_condition_initial"), 1000);
}

BattleUnitList::BattleUnitList()
    : PartyBonus(cv::New<StatBlock>()), EnemyBonus(cv::New<StatBlock>()), PlayerUnits(cv::New<cv::List<BattleUnit*>>()),
      FieldEnemies(cv::New<cv::List<BattleUnit*>>()), EngagedEnemies(cv::New<cv::List<BattleUnit*>>()),
      FallenUnits(cv::New<cv::List<BattleUnit*>>())
{
}

BattleUnit* BattleUnitList::Add(CharacterUnitModel* model, int32_t side, GridCell cell)
{
    auto* unit = cv::New<BattleUnit>();
    unit->model = model;
    unit->SetController(model);
    unit->side = side;
    unit->cell = cell;
    // Counted before the unit is added, over the player and engaged lists: with two players and
    // three engaged enemies the new key is 6.
    unit->key = PlayerUnits->get_Count() + EngagedEnemies->get_Count() + 1;
    // A null model is accepted, and the unit then keeps its default hit points. Otherwise it
    // starts at full strength.
    if (model != nullptr)
        unit->hitPoints = unit->maxHitPoints = model->GetParam2Total();
    (side == BattleUnit::kOpposingSide ? EngagedEnemies : PlayerUnits)->Add(unit);
    return unit;
}

// --- side selection ---------------------------------------------------------------------------------

bool BattleUnitList::OnPlayerSide(BattleUnit* unit)
{
    bool player;
    // Without a view there is no team code, so the unit's own side decides. With one, allied
    // extras count as the player's, and characters standing on the enemy side do not.
    if (unit->GetController() == nullptr)
        player = !unit->IsOpposing();
    else
    {
        const int32_t code = unit->GetTeamCode();
        player = code == BattleUnit::TeamPlayer || code == BattleUnit::TeamExtraAlly;
    }
    // A side-swapped unit counts for the other side, so its allies and opponents change places in
    // GetAllies and GetOpponents.
    return unit->IsSideSwapped() ? !player : player;
}

cv::List<BattleUnit*>* BattleUnitList::GetAllies(BattleUnit* unit)
{
    // Null is treated as a player-side unit. The answer is the live list itself, so changes made
    // to it change the battle.
    return unit == nullptr || OnPlayerSide(unit) ? PlayerUnits : EngagedEnemies;
}

cv::List<BattleUnit*>* BattleUnitList::GetOpponents(BattleUnit* unit)
{
    return unit == nullptr || OnPlayerSide(unit) ? EngagedEnemies : PlayerUnits;
}

int32_t BattleUnitList::CountOpponents(BattleUnit* unit)
{
    // Equal means a player-side unit that is not swapped or an enemy-side unit that is: both face
    // the engaged enemies. In the other two cases the player units are the opponents.
    // FindOpponentAt uses the same test.
    return unit->GetTeam() == unit->IsSideSwapped() ? EngagedEnemies->get_Count() : PlayerUnits->get_Count();
}

// --- positions and look-ups -------------------------------------------------------------------------

BattleUnit* BattleUnitList::At(cv::List<BattleUnit*>* list, int32_t index)
{
    return index >= 0 && index < list->get_Count() ? (*list)[index] : nullptr;
}

int32_t BattleUnitList::IndexOfOrZero(BattleUnit* unit)
{
    const int32_t index = PlayerUnits->IndexOf(unit);
    // 0 means either the first unit or one not in the list, so the answer cannot serve as a test
    // of membership.
    return index < 0 ? 0 : index;
}

int32_t BattleUnitList::IndexOfEngagedOrZero(BattleUnit* unit)
{
    const int32_t index = EngagedEnemies->IndexOf(unit);
    return index < 0 ? 0 : index;
}

BattleUnit* BattleUnitList::FindByData(cv::List<BattleUnit*>* list, int64_t data)
{
    for (BattleUnit* unit : *list)
        if (unit != nullptr && unit->GetControllerData() == data)
            return unit;
    return nullptr;
}

BattleUnit* BattleUnitList::FindByName(cv::List<BattleUnit*>* list, cv::Str name)
{
    for (BattleUnit* unit : *list)
        if (unit != nullptr && cv::Str::Equals(unit->NameText, name))
            return unit;
    return nullptr;
}

BattleUnit* BattleUnitList::FindByCell(cv::List<BattleUnit*>* list, GridCell cell)
{
    for (BattleUnit* unit : *list)
        if (unit != nullptr && unit->cell == cell)
            return unit;
    return nullptr;
}

// Searches players and field enemies but not the fallen. FindAnyByData adds the fallen, ahead of
// the field enemies.
BattleUnit* BattleUnitList::FindUnitByKey(int64_t data)
{
    BattleUnit* found = FindByData(PlayerUnits, data);
    return found != nullptr ? found : FindByData(FieldEnemies, data);
}

BattleUnit* BattleUnitList::FindPlayerOrFallen(int64_t data)
{
    BattleUnit* found = FindByData(PlayerUnits, data);
    return found != nullptr ? found : FindByData(FallenUnits, data);
}

BattleUnit* BattleUnitList::FindAnyByData(int64_t data)
{
    BattleUnit* found = FindPlayerOrFallen(data);
    return found != nullptr ? found : FindByData(FieldEnemies, data);
}

BattleUnit* BattleUnitList::FindAnyByName(cv::Str name)
{
    BattleUnit* found = FindByName(PlayerUnits, name);
    if (found == nullptr)
        found = FindByName(FallenUnits, name);
    return found != nullptr ? found : FindByName(FieldEnemies, name);
}

BattleUnit* BattleUnitList::FindByModel(CharacterUnitModel* model)
{
    // Matches the unit's own model or the model behind its controller, so units linked in either
    // way are found.
    for (BattleUnit* unit : *PlayerUnits)
        if (model != nullptr && unit != nullptr && (unit->model == model || unit->GetControllerKind1() == model))
            return unit;
    return nullptr;
}

BattleUnit* BattleUnitList::FindFallenByOwner(int64_t owner)
{
    for (BattleUnit* unit : *FallenUnits)
        if (unit != nullptr)
            if (CharacterUnitModel* character = unit->GetControllerKind1(); character != nullptr && character->GetKey() == owner)
                return unit;
    return nullptr;
}

BattleUnit* BattleUnitList::FindByNumber(int32_t number)
{
    for (BattleUnit* unit : *PlayerUnits)
        if (unit != nullptr && unit->UnitNumber == number)
            return unit;
    return nullptr;
}

BattleUnit* BattleUnitList::FindEngagedEnemyAt(GridCell cell)
{
    for (BattleUnit* unit : *EngagedEnemies)
    {
        if (unit == nullptr)
            continue;
        if (unit->cell == cell)
            return unit;
        // An enemy with a kind-1 record also answers for the cells around it. The first match in
        // list order wins, so such an enemy can be returned before a later unit that stands
        // exactly on the cell. FindAt compares exact cells only.
        if (unit->HasKind1Record() && BattleCalc::AreaContains(2, unit->cell, cell))
            return unit;
    }
    return nullptr;
}

BattleUnit* BattleUnitList::FindAllyAt(BattleUnit* unit, GridCell cell)
{
    return unit->GetTeam() ? FindEngagedEnemyAt(cell) : FindPlayerAt(cell);
}

BattleUnit* BattleUnitList::FindOpponentAt(BattleUnit* unit, GridCell cell)
{
    return unit->GetTeam() == unit->IsSideSwapped() ? FindEngagedEnemyAt(cell) : FindPlayerAt(cell);
}

BattleUnit* BattleUnitList::FindFieldOpponentAt(BattleUnit* unit, GridCell cell)
{
    return unit->GetTeam() ? FindPlayerAt(cell) : FindFieldEnemyAt(cell);
}

BattleUnit* BattleUnitList::FindAt(GridCell cell)
{
    BattleUnit* found = FindPlayerAt(cell);
    return found != nullptr ? found : FindByCell(EngagedEnemies, cell);
}

// --- iteration ----------------------------------------------------------------------------------------

void BattleUnitList::ForEach(cv::List<BattleUnit*>* list, UnitAction* action)
{
    // The count is read again before each step.
    for (int32_t i = 0; i < list->get_Count(); ++i)
        if (BattleUnit* unit = (*list)[i])
            action->Invoke(unit);
}

void BattleUnitList::ForEachIndexed(cv::List<BattleUnit*>* list, IndexedAction* action)
{
    // Goes backwards so that an action may remove its own unit without another being skipped. The
    // second test of the count covers an action that removes several: with five units, index 3 is
    // passed over if only two are left.
    for (int32_t i = list->get_Count() - 1; i >= 0; --i)
        if (i < list->get_Count())
            if (BattleUnit* unit = (*list)[i])
                action->Invoke(unit, i);
}

void BattleUnitList::ForEachPlayerAndFallen(UnitAction* action)
{
    ForEach(PlayerUnits, action);
    ForEach(FallenUnits, action);
}

void BattleUnitList::ForEachPlayerAndEngaged(UnitAction* action)
{
    ForEach(PlayerUnits, action);
    ForEach(EngagedEnemies, action);
}

void BattleUnitList::ForEachPlayerUnitReverse(UnitAction* action)
{
    for (int32_t i = PlayerUnits->get_Count() - 1; i >= 0; --i)
        if (i < PlayerUnits->get_Count())
            if (BattleUnit* unit = (*PlayerUnits)[i])
                action->Invoke(unit);
}

// --- changes ------------------------------------------------------------------------------------------

void BattleUnitList::MoveToFallen(BattleUnit* unit)
{
    PlayerUnits->Remove(unit);
    if (!FallenUnits->Contains(unit))
        FallenUnits->Add(unit);
}

// The unit comes back at the end of the list, not at its earlier place; MovePlayerUnit can put it
// where it belongs.
void BattleUnitList::ReturnFromFallen(BattleUnit* unit)
{
    if (!PlayerUnits->Contains(unit))
        PlayerUnits->Add(unit);
    FallenUnits->Remove(unit);
}

void BattleUnitList::SetPlayerUnits(cv::List<BattleUnit*>* units)
{
    // The list passed in must not be PlayerUnits itself, as it would be emptied before it is read.
    PlayerUnits->Clear();
    for (BattleUnit* unit : *units)
        PlayerUnits->Add(unit);
}

void BattleUnitList::MovePlayerUnit(BattleUnit* unit, int32_t index)
{
    // Removed first, so the index counts in the shortened list: moving A to 1 in A, B, C gives B,
    // A, C.
    PlayerUnits->Remove(unit);
    PlayerUnits->Insert(index, unit);
}

void BattleUnitList::AddFieldEnemy(BattleUnit* unit)
{
    // Turned away when the same object or another unit with the same controller data is already
    // there.
    if (!FieldEnemies->Contains(unit) && FindByData(FieldEnemies, unit->GetControllerData()) == nullptr)
        FieldEnemies->Add(unit);
}

void BattleUnitList::SetLeadEnemy(BattleUnit* unit)
{
    LeadEnemy = unit;
    FieldEnemies->Add(unit);
}

void BattleUnitList::EngageEnemy(BattleUnit* unit)
{
    if (FindByData(EngagedEnemies, unit->GetControllerData()) != nullptr)
        return;
    // The flag records that such an enemy has been engaged at some time. Removing the enemy leaves
    // it set; Clear resets it.
    if (unit->HasKind1Record())
        Kind1EnemyEngaged = true;
    EngagedEnemies->Add(unit);
}

void BattleUnitList::RemoveEnemy(BattleUnit* unit)
{
    FieldEnemies->Remove(unit);
    EngagedEnemies->Remove(unit);
}

void BattleUnitList::RemoveDefeatedEnemy(BattleUnit* unit)
{
    EngagedEnemies->Remove(unit);
    FieldEnemies->Remove(unit);
}

void BattleUnitList::RemoveEverywhere(BattleUnit* unit)
{
    if (PlayerUnits->Remove(unit))
        return;
    if (EngagedEnemies->Remove(unit))
        return;
    // Repeated until nothing is found, since SetLeadEnemy adds to this list without looking for
    // the unit first, so it may be there more than once.
    while (FieldEnemies->Remove(unit))
    {
    }
}

// --- recovery -------------------------------------------------------------------------------------------

bool BattleUnitList::RecoverHpPercentOf(int64_t data, float percent)
{
    BattleUnit* unit = FindByController(data);
    if (unit != nullptr)
        unit->RecoverHpPercent(true, percent);
    // Tells that the unit was found, not that it gained HP: RecoverHp does nothing for an inactive
    // unit or one at 0 HP, and the answer is still true.
    return unit != nullptr;
}

bool BattleUnitList::RecoverHpOf(int64_t data, int32_t amount)
{
    BattleUnit* unit = FindByController(data);
    if (unit != nullptr)
        unit->RecoverHp(amount, true);
    return unit != nullptr;
}

bool BattleUnitList::RecoverSpPercentOf(int64_t data, float percent)
{
    BattleUnit* unit = FindByController(data);
    if (unit != nullptr)
        unit->RecoverSpPercent(true, percent);
    return unit != nullptr;
}

bool BattleUnitList::RecoverSpOf(int64_t data, int32_t amount)
{
    BattleUnit* unit = FindByController(data);
    if (unit != nullptr)
        unit->RecoverSp(amount, true);
    return unit != nullptr;
}

bool BattleUnitList::RecoverAllHpPercent(int32_t percent)
{
    // The count is read again on each pass, because recovery runs events and listeners that may
    // change the list.
    for (int32_t i = 0; i < PlayerUnits->get_Count(); ++i)
        if (BattleUnit* unit = (*PlayerUnits)[i])
            unit->RecoverHp(PercentOfWhole(float(percent), unit->Controller->GetMaxHp()), true);
    return true;
}

void BattleUnitList::RecoverAllHpPercentEach(int32_t percent)
{
    for (int32_t i = 0; i < PlayerUnits->get_Count(); ++i)
        if (BattleUnit* unit = (*PlayerUnits)[i])
            unit->RecoverHpPercent(true, float(percent));
}

void BattleUnitList::RecoverAllHp(int32_t amount)
{
    for (int32_t i = 0; i < PlayerUnits->get_Count(); ++i)
        if (BattleUnit* unit = (*PlayerUnits)[i])
            unit->RecoverHp(amount, true);
}

bool BattleUnitList::RecoverAllSpPercent(int32_t percent)
{
    for (int32_t i = 0; i < PlayerUnits->get_Count(); ++i)
        if (BattleUnit* unit = (*PlayerUnits)[i])
            unit->RecoverSp(PercentOfWhole(float(percent), unit->Controller->GetMaxSp()), true);
    return true;
}

void BattleUnitList::RecoverAllSp(int32_t amount)
{
    for (int32_t i = 0; i < PlayerUnits->get_Count(); ++i)
        if (BattleUnit* unit = (*PlayerUnits)[i])
            unit->RecoverSp(amount, false);
}

StatBlock* BattleUnitList::GetSideBonus(CharacterUnitModel* model)
{
    // Either side's unit of the model: the opposing side writes the enemy record.
    for (cv::List<BattleUnit*>* list : {PlayerUnits, EngagedEnemies})
        for (BattleUnit* unit : *list)
            if (model != nullptr && unit != nullptr && unit->model == model)
                return unit->IsOpposing() ? EnemyBonus : PartyBonus;
    // Reached for a null model and for one that no listed unit holds, so the caller gets a stored
    // record in every case.
    return PartyBonus;
}

StatBlock* BattleUnitList::GetSideBonus(IUnitController* view) { return view->GetTeam() ? EnemyBonus : PartyBonus; }

// GetUnitBonusAt answers a single entry by the same choice of records without building a sum. A
// change to the choice in one must be made in the other.
StatBlock* BattleUnitList::GetUnitBonus(BattleUnit* unit)
{
    if (unit->GetTeam())
        return EnemyBonus;
    CharacterUnitModel* character = unit->GetControllerKind1();
    if (character == nullptr)
        return StatBlock::Sum(PartyBonus, BattleRegistry::get_Instance()->CommonBonus);
    return BattleRegistry::get_Instance()->CollectBonuses(character);
}

float BattleUnitList::GetUnitBonusAt(BattleUnit* unit, int32_t index)
{
    if (unit->GetTeam())
        return EnemyBonus->GetAt(index);
    CharacterUnitModel* character = unit->GetControllerKind1();
    if (character != nullptr)
        return BattleRegistry::get_Instance()->CollectBonusAt(character, index);
    StatBlock* common = BattleRegistry::get_Instance()->CommonBonus;
    // A missing record is left out and the other answers alone, in step with the summed form in
    // GetUnitBonus.
    if (PartyBonus == nullptr || common == nullptr)
        return (PartyBonus == nullptr ? common : PartyBonus)->GetAt(index);
    return PartyBonus->GetAt(index) + common->GetAt(index);
}

namespace
{
// Raises value by a percentage of the maximum and stops there: 30 of 200 with 25 % gives 80, and
// 180 gives 200. A value already above the maximum is left as it is, not lowered. The product is
// taken in 64 bits, as maximum times percent can exceed 32.
int32_t Restored(int32_t value, int32_t maximum, int32_t percent)
{
    if (percent <= 0 || value >= maximum)
        return value;
    const int64_t raised = int64_t{value} + int64_t{maximum} * percent / 100;
    return raised >= maximum ? maximum : static_cast<int32_t>(raised);
}
}  // namespace

void BattleUnitList::RestorePercentA(int32_t percent)
{
    for (BattleUnit* unit : *PlayerUnits)
        unit->pointsA = Restored(unit->pointsA, unit->maxPointsA, percent);
}

void BattleUnitList::RestorePercentB(int32_t percent)
{
    // Works on the unit's own hitPoints, not on the controller's HP that RecoverAllHp changes, and
    // tells no listener.
    for (BattleUnit* unit : *PlayerUnits)
        unit->hitPoints = Restored(unit->hitPoints, unit->maxHitPoints, percent);
}

void BattleUnitList::ReleasePlayerAndFallen()
{
    for (int32_t i = 0; i < PlayerUnits->get_Count(); ++i)
        if (BattleUnit* unit = (*PlayerUnits)[i])
        {
            // The skill effects are disposed of before the controller's stats are recalculated.
            // Fallen units below go through the controller step alone.
            unit->skills.ReleaseSkills();
            unit->skills.ReleaseController();
        }
    for (int32_t i = 0; i < FallenUnits->get_Count(); ++i)
        if (BattleUnit* unit = (*FallenUnits)[i])
            unit->skills.ReleaseController();
    PlayerUnits->Clear();
    FallenUnits->Clear();
}

void BattleUnitList::ClearAll()
{
    // Runs while the lists are still filled, since it walks them to release each unit. Emptying
    // them first would leave effects and controllers unreleased.
    ReleasePlayerAndFallen();
    FieldEnemies->Clear();
    EngagedEnemies->Clear();
    FallenUnits->Clear();
    LeadEnemy = nullptr;
}

void BattleUnitList::RestorePartyGauges(int32_t percent)
{
    auto* keys = cv::New<cv::List<cv::Str>>();
    keys->Add(CV_LIT(u"statA"));
    keys->Add(CV_LIT(u"statB"));
    for (int32_t i = 0; i < PlayerUnits->get_Count(); ++i)
    {
        BattleUnit* unit = (*PlayerUnits)[i];
        if (unit == nullptr)
            continue;
        IUnitController* controller = unit->Controller;
        const int32_t maxHp = controller->GetMaxHp();
        const int32_t maxSp = controller->GetMaxSp();
        if (!unit->IsActiveUnit() || unit->GetHp() < 1)
            return;
        // Goes straight to the controller, so no recovery bonus, event, listener or gauge redraw
        // takes part. Both gauges are changed before the request for the unit is sent.
        controller->ChangeHp(false, float(PercentOfWhole(float(percent), maxHp)));
        controller->ChangeSp(false, float(PercentOfWhole(float(percent), maxSp)));
        UnitRosterManager::get_Instance()->SendUnitItemsRequest(unit->GetControllerData(), 0, keys);
    }
}

// Empties the lists without releasing anything. When the units' effects and controllers must be
// let go as well, ClearAll does that through ReleasePlayerAndFallen.
void BattleUnitList::Clear()
{
    PlayerUnits->Clear();
    FieldEnemies->Clear();
    EngagedEnemies->Clear();
    FallenUnits->Clear();
    LeadEnemy = nullptr;
    Kind1EnemyEngaged = false;
}

void BattleUnitSkills::ReleaseController()
{
    // Needs a view and throws without one, so the unit's flags must still fit its controller at
    // this point.
    IUnitController* view = unit.View();
    view->AddBonuses(cv::New<StatBlock>());
    view->RecalculateStats(false);
}

void BattleUnitSkills::ReleaseSkills()
{
    for (int32_t i = 0; i < unit.triggers->get_Count(); ++i)
        if (SkillEffect* effect = (*unit.triggers)[i])
            effect->Dispose();
    // Cleared after the loop, so the disposed effects cannot be reached through the unit and a
    // second call finds nothing to dispose of.
    unit.triggers->Clear();
}
}  // namespace Game
