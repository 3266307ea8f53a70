#pragma once
// The engine tests' play controller for battles run by the unit action machine, headless: it
// listens to the action sequence and starts each unit's turn on its machine (a UnitTurnStarter is
// each entry's actor), hosts the machine's routine (Frame steps it once), keeps the units' world
// positions over a grid of tiles (a cell's position is (x, 0, y); cells without a tile are the
// blocked ones), builds each unit's action entries (every free cell, with the living opponents in
// reach from it) and plays the strikes: a unit with an active skill uses it (Prepare, then one hit
// on the target of every area cell that has one), any other unit hits its Partner with the damage
// skill's hit. It is the skills' stage as well: their hits land here (barriers first), and the
// effects they grant are reported. Every step writes one line of the battle's table:
//
//     turn <name> hp <hp>/<max>            the turn starts (its regeneration: "  regenerates <n>")
//     route <name> (x, y) ... (x, y)       a walk's cells, from the start to the end
//     uses <skill> on (x, y) area (x, y) ...   a skill's target cell and covered cells
//     hits <target> <amount> hp <hp>/<max> a hit ("absorbed <n>" when a barrier took part;
//                                          "falls" when it emptied the hit points)
//     effect <skill> on <name> [turns <n>] / effect <skill> expires   granted and expired effects
//     waits <name>                         the turn ended with no target in reach
//     cycle <n>                            the sequence's next cycle
//
// With raisesHits set, every hit a unit deals raises the target's hit-taken event (its passive
// skills listen to it). The stage is the passive skills' presenter and stage too:
//
//     passive <skill> of <holder> on <name> ...    a passive skill plays (it is done at once)
//     counter <attacker> on <target>               a passive strike (its hit raises no event)
//     follow-up <source> on <target> <count> / ... the other passive requests, written as asked
//     marked <name> (x, y) kind <k>                an entry a passive marked (drawn, once each)
//     turn of <name> ends on (x, y)                a place exchange ended the owner's turn
//     swap walks <name> to (x, y) at (x, z) and <name> to ...   the exchange's walks: each
//                                                  unit's cell and its world position after them
//
// It is the hooked components' trigger stage as well (the repeat strike's queued skill uses):
//
//     repeat <skill> of <source> on <name>     a queued skill use; it is played at the next Frame
//                                              (one hit of the damage skill on each living target)
//                                              and its completion runs after it
//
// With takesDamageHooks set, a hit's damage passes the target's damage-taken hook first (a damage
// conversion makes it its amount): "converted from <n>" follows the amount then.
//
// The units of `commanded` wait for a command on their turns (the stage is no event then; the
// test gives the command through the machine's CommandUnit); with `exchanges` set their action
// entries take a swap entry on every ally's cell, made by the passive entry factory.
#include <cstdint>
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/TriggerStage.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Flow/ActionStage.h"
#include "Game/Battle/Flow/RouteSearch.h"
#include "Game/Battle/Flow/SequenceEntry.h"
#include "Game/Battle/Flow/UnitActionMachine.h"
#include "Game/Battle/Passive/ActionEntryFactory.h"
#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Battle/SkillStage.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Game/Battle/Skills/ISkill.h"
#include "Game/Battle/CellAction.h"
#include "Game/Common/Conversions.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Units/EnemyUnitModel.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"

namespace BattleTests
{
class BattleTurnStage;

class UnitTurnStarter final : public System::Object, public Game::ISequenceActor
{
public:
    Game::BattleUnit* unit = nullptr;
    BattleTurnStage* stage = nullptr;
    Game::SequenceEntry* running = nullptr;
    void Execute(int32_t kind, int64_t argument) override;
    void OnCycleReset() override {}
    bool CanAct(Game::SequenceEntry* entry) override
    {
        running = entry;
        return unit->GetHp() > 0 && unit->KeepSequenceEntry;
    }
    void OnCannotAct() override { running->Finish(); }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(UnitTurnStarter, System::Object, CV_INTERFACES(Game::ISequenceActor), CV_NONSERIALIZED(unit, stage, running));
};

class BattleTurnStage final : public System::Object,
                              public Game::IActionStage,
                              public Game::ISkillStage,
                              public Game::ISequencerListener,
                              public Game::ISkillPresenter,
                              public Game::IPassiveStage,
                              public Game::ITriggerStage
{
public:
    static constexpr int32_t kSize = 7;

    std::string* table = nullptr;
    Game::GridRouteFinder* grid = nullptr;
    Game::UnitActionMachine* machine = nullptr;
    cv::List<System::Collections::IEnumerator*>* routines = nullptr;
    // The units with an active skill and their skill records, index by index.
    cv::List<Game::BattleUnit*>* skilled = nullptr;
    cv::List<Game::SkillRecord*>* skills = nullptr;
    float frameTime = 1.0f / 30.0f;
    // Off while a test times the turns (nothing is written).
    bool writing = true;
    // Hits raise the target's hit-taken event.
    bool raisesHits = false;
    // The unit whose turn runs; the units that wait for a command; swap entries on allies' cells
    // for them; the marked entries already written.
    Game::BattleUnit* turnUnit = nullptr;
    cv::List<Game::BattleUnit*>* commanded = nullptr;
    bool exchanges = false;
    cv::List<Game::CellAction*>* drawnMarks = nullptr;
    // The option statuses' battle: entries only within kOptionReach steps of the unit; those with
    // opponents in reach are strike entries (kind 6) and
    // know their owner, a unit's strike raises its attack event on its target first, and the
    // entries a passive marks are written as one count per kind.
    bool optionPlay = false;
    // The cells a unit's entries cover then: at most this many steps (rows plus columns) away.
    static constexpr int32_t kOptionReach = 1;

    static BattleTurnStage* Make(std::string* table, Game::GridRouteFinder* grid)
    {
        auto* stage = cv::New<BattleTurnStage>();
        stage->table = table;
        stage->grid = grid;
        stage->routines = cv::New<cv::List<System::Collections::IEnumerator*>>();
        stage->skilled = cv::New<cv::List<Game::BattleUnit*>>();
        stage->skills = cv::New<cv::List<Game::SkillRecord*>>();
        stage->machine = Game::UnitActionMachine::Make(stage);
        stage->commanded = cv::New<cv::List<Game::BattleUnit*>>();
        stage->drawnMarks = cv::New<cv::List<Game::CellAction*>>();
        return stage;
    }

    void Line(const std::string& text)
    {
        if (writing)
            *table += text + "\n";
    }
    static std::string Name(Game::BattleUnit* unit) { return unit == nullptr ? "none" : Utf8Of(unit->NameText); }
    static std::string CellText(Game::GridCell cell) { return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")"; }
    static std::string Hp(Game::BattleUnit* unit)
    {
        return std::to_string(unit->GetHp()) + "/" + std::to_string(unit->MaxHp);
    }

    // The battle's units: a player character of the master data with its active skill (null when
    // the character is unknown), an enemy of the master data; each named, of area code 2, refreshed,
    // in the sequence at its speed and joined.
    Game::BattleUnit* AddCharacter(int32_t characterId, const char* name, Game::GridCell cell, Game::SkillRecord* skill)
    {
        Game::CharacterUnitModel* model = Game::CharacterUnitModel::Create(0, characterId, 0, 0, 5, 0);
        if (model == nullptr)
            return nullptr;
        Game::BattleUnit* unit = Game::BattleUnitList::get_Instance()->Add(model, 0, cell);
        unit->CurrentSlot = 0;
        unit->ActiveSkill = Game::ActiveSkillFactory::CreateForUnit(skill, unit);
        skills->Add(skill);
        skilled->Add(unit);
        return Enlist(unit, name);
    }
    Game::BattleUnit* AddEnemy(int32_t enemyId, const char* name, Game::GridCell cell)
    {
        auto* unit = cv::New<Game::BattleUnit>();
        const int32_t count = Game::BattleUnitList::get_Instance()->CountEngagedEnemies();
        auto* model = cv::New<Game::EnemyUnitModel>(int64_t{21 + count}, enemyId);
        unit->SetController(model);
        unit->IsEnemy = true;
        unit->key = 11 + count;
        unit->set_CellRaw(cell);
        Game::BattleUnitList::get_Instance()->EngageEnemy(unit);
        return Enlist(unit, name);
    }
    Game::BattleUnit* Enlist(Game::BattleUnit* unit, const char* name)
    {
        unit->NameText = cv::Str(name);
        unit->AreaCode = 2;
        unit->stats.RefreshStats();
        Game::ActionSequencer::get_Instance()->RegisterUnit(unit, unit->GetSpeed());
        Join(unit);
        return unit;
    }

    // The unit's actor and listeners; it stands on its cell.
    void Join(Game::BattleUnit* unit)
    {
        unit->SetListeners(nullptr, cv::Bind<&BattleTurnStage::OnRecovered>(this),
                           cv::Bind<&BattleTurnStage::OnEffectRemoved>(this), nullptr);
        auto* actor = cv::New<UnitTurnStarter>();
        actor->unit = unit;
        actor->stage = this;
        unit->sequenceEntry->Actor = actor;
        unit->KeepSequenceEntry = true;
        unit->Actions = cv::New<cv::List<Game::CellAction*>>();
        unit->WalkDestination = GetCellPosition(unit->get_Cell());
    }
    void StartTurn(Game::BattleUnit* unit)
    {
        Line("turn " + Name(unit) + " hp " + Hp(unit));
        turnUnit = unit;
        unit->OnTurnStart(nullptr);
        machine->StartTurn(unit, 0, true);
    }
    // One frame: the queued skill uses are played, then the hosted routines step once.
    void Frame()
    {
        PlayQueuedSkills();
        auto* running = cv::New<cv::List<System::Collections::IEnumerator*>>();
        for (System::Collections::IEnumerator* routine : *routines)
            running->Add(routine);
        for (System::Collections::IEnumerator* routine : *running)
            if (routines->Contains(routine) && !routine->MoveNext())
                routines->Remove(routine);
    }

    // --- the sequence's listener -----------------------------------------------------------------
    void OnCycleStarted(int32_t cycle, int32_t) override { Line("cycle " + std::to_string(cycle)); }
    void ResumeEntry(Game::SequenceEntry* entry, int32_t) override { entry->Finish(); }
    cv::Str GetStateName() override { return cv::EmptyString(); }
    void OnRecovered(Game::BattleUnit*, bool isHp, float amount)
    {
        Line(std::string("  regenerates ") + (isHp ? "" : "sp ") + std::to_string(Game::TruncToInt32(amount)));
    }
    void OnEffectRemoved(Game::BattleUnit* unit, int32_t skillId, int32_t, Game::UnitEffect*)
    {
        Line("  effect " + std::to_string(skillId) + " on " + Name(unit) + " expires");
    }

    // --- the play controller ---------------------------------------------------------------------
    void StartRoutine(System::Collections::IEnumerator* routine) override { routines->Add(routine); }
    void StopRoutine(System::Collections::IEnumerator* routine) override { routines->Remove(routine); }
    float GetFrameTime() override { return frameTime; }
    bool IsBattleRunning() override { return true; }
    bool IsSpecialActionActive() override { return false; }
    bool IsEventReady() override { return !commanded->Contains(turnUnit); }
    bool TakesUnit(Game::BattleUnit*) override { return false; }
    bool GetRecordFlag() override { return false; }
    bool ShowsSkippedTurn() override { return false; }
    void ShowSkippedTurnMessage(Game::BattleUnit*) override {}
    void ApplyCellHazard(Game::BattleUnit*) override {}
    void RefreshBlockedCells(Game::BattleUnit* unit) override
    {
        Game::BattleUnitList* list = Game::BattleUnitList::get_Instance();
        machine->SetBlockedCells(list->GetAllies(unit), list->GetOpponents(unit), nullptr);
    }
    // Every free cell with a tile; on it the living opponents the unit would reach from there.
    void BuildActionEntries(Game::BattleUnit* unit, bool) override
    {
        Game::BattleUnitList* list = Game::BattleUnitList::get_Instance();
        unit->Actions->Clear();
        const Game::GridCell home = unit->get_Cell();
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x)
            {
                const Game::GridCell cell{x, y};
                if (!HasTile(cell) || (cell != home && list->FindAt(cell) != nullptr))
                    continue;
                if (optionPlay && Game::GridCell::ManhattanDistance(home, cell) > kOptionReach)
                    continue;
                Game::CellAction* entry = Game::CellAction::Make(cell, 7);
                unit->set_CellRaw(cell);
                for (Game::BattleUnit* opponent : *list->GetOpponents(unit))
                    if (opponent->GetHp() > 0 && unit->IsInReach(opponent))
                    {
                        if (optionPlay)
                            entry->AddOpponent(opponent);
                        else
                            entry->AddTarget(opponent);
                    }
                if (optionPlay)
                    entry->owner = unit;
                unit->Actions->Add(entry);
            }
        unit->set_CellRaw(home);
        if (exchanges && commanded->Contains(unit))
            for (Game::BattleUnit* ally : *list->GetAllies(unit))
                if (ally != unit && ally->GetHp() > 0)
                    unit->Actions->Add(Game::Passive::ActionEntryFactory::Make(
                        this, unit, ally->get_Cell(), Game::CellAction::kSwap,
                        Game::GridCell::GridDistance(home, ally->get_Cell())));
    }
    void UpdateUnitPanel(Game::BattleUnit*) override {}
    void DrawActionEntries(Game::BattleUnit* unit) override
    {
        if (optionPlay)
        {
            for (int32_t kind = 11; kind <= 30; ++kind)
            {
                int32_t count = 0;
                for (Game::CellAction* entry : *unit->Actions)
                    if (entry->kind == kind && !drawnMarks->Contains(entry))
                        drawnMarks->Add(entry), ++count;
                if (count > 0)
                    Line("  marked " + Name(unit) + " " + std::to_string(count) + " kind " + std::to_string(kind));
            }
            return;
        }
        for (Game::CellAction* entry : *unit->Actions)
            if (entry->kind >= 11 && entry->kind <= 30 && !drawnMarks->Contains(entry))
            {
                drawnMarks->Add(entry);
                Line("  marked " + Name(unit) + " " + CellText(entry->cell) + " kind " + std::to_string(entry->kind));
            }
    }
    void HideCommandMenus() override {}
    bool TryStartSpecialActivation(Game::BattleUnit*) override { return false; }
    void ContinueSpecialActivation(Game::BattleUnit*) override {}
    void Strike(Game::BattleUnit* unit) override;
    // A place exchange ends its owner's turn at once (the machine's states end turns themselves).
    void EndUnitTurn(Game::BattleUnit* unit) override
    {
        Line("  turn of " + Name(unit) + " ends on " + CellText(unit->get_Cell()));
        if (machine->get_Current() != nullptr)
            machine->EndTurn(unit);
    }

    bool HasTile(Game::GridCell cell) override { return !grid->IsBlocked(cell); }
    Vector3f GetTileTop(Game::GridCell cell) override
    {
        return HasTile(cell) ? Vector3f(float(cell.x), 0.0f, float(cell.y)) : Vector3f::zero;
    }
    Vector3f GetCellPosition(Game::GridCell cell) override { return Vector3f(float(cell.x), 0.0f, float(cell.y)); }
    // The unit's world position is kept in its move target.
    Vector3f GetUnitPosition(Game::BattleUnit* unit) override { return unit->moveTarget; }
    void SetUnitPosition(Game::BattleUnit* unit, Vector3f position, float) override { unit->moveTarget = position; }
    void FaceTowards(Game::BattleUnit*, Vector3f) override {}
    int32_t GetAnimationState(Game::BattleUnit*) override { return 0; }
    bool IsWalkHeld(Game::BattleUnit*) override { return false; }
    // A walk's route is written when it starts (the machine's move state holds it then).
    void SetMoving(Game::BattleUnit* unit, bool moving, bool crossFade) override
    {
        if (!moving || !crossFade || machine->get_Current() == machine->Move)
            return;
        Game::MoveState* move = machine->Move;
        std::string line = "  route " + Name(unit);
        for (int32_t i = move->PathLength - 1; i >= 0; --i)
            line += " " + CellText((*move->Path)[i]);
        Line(line);
    }
    void PlayDefaultState(Game::BattleUnit*) override {}
    bool IsAnimationSettled(Game::BattleUnit*) override { return true; }
    System::Object* GetTileEvent(Game::GridCell, int32_t&) override { return nullptr; }
    void SetPendingTileEvent(int32_t, int32_t, Game::GridCell, System::Object*) override {}
    void StartTileEvent(Game::BattleUnit*) override {}
    void ShowCommandBanner(Game::BattleCommand*) override {}
    void StartCommand(Game::BattleCommand*) override {}
    bool IsFocusedUnit(Game::BattleUnit*) override { return true; }
    void RefocusView() override {}

    // --- the skills' stage -----------------------------------------------------------------------
    void UseSkill(Game::BattleUnit*, int32_t, int32_t, cv::Delegate<void()>* onDone) override
    {
        if (onDone != nullptr)
            onDone->Invoke();
    }
    void StartAction(Game::SkillAction*) override {}
    void ApplySkillHit(int32_t, int32_t amount, int32_t, Game::BattleUnit* source, Game::BattleUnit* target, int32_t,
                       bool, int32_t) override
    {
        Deal(target, amount, source);
    }
    void ReportEffect(Game::BattleUnit* bearer, int32_t skillId, cv::List<cv::Str>*, int32_t, int32_t) override
    {
        Line("  effect " + std::to_string(skillId) + " on " + Name(bearer));
    }
    // The damage, barriers first; a unit without hit points left falls (it leaves the lists). A
    // living target of a source's hit raises its hit-taken event when raisesHits is set.
    void Deal(Game::BattleUnit* target, int32_t amount, Game::BattleUnit* source = nullptr)
    {
        const int32_t dealt = amount;
        if (takesDamageHooks)
            amount = Game::TruncToInt32(target->ApplyDamageTakenHook(float(amount)));
        const int32_t left = -target->AbsorbDamage(-amount);
        std::string line = "  hits " + Name(target) + " " + std::to_string(amount);
        if (amount != dealt)
            line += " converted from " + std::to_string(dealt);
        if (left != amount)
            line += " absorbed " + std::to_string(amount - left);
        target->ChangeHpAndRefresh(false, -float(left));
        line += " hp " + Hp(target);
        if (target->GetHp() <= 0)
        {
            line += " falls";
            target->KeepSequenceEntry = false;
            target->RemoveFromAllLists();
        }
        Line(line);
        if (raisesHits && source != nullptr && target->GetHp() > 0)
            target->RaiseKind10(source, target, left);
    }

    // --- the passive skills' presenter and stage -------------------------------------------------
    void PlaySkill(Game::BattleUnit* holder, cv::List<Game::BattleUnit*>* targets, int32_t skillId, int32_t,
                   cv::Delegate<void()>* done) override
    {
        std::string line = "  passive " + std::to_string(skillId) + " of " + Name(holder) + " on";
        for (Game::BattleUnit* target : *targets)
            line += " " + Name(target);
        Line(line);
        done->Invoke();
    }
    void OnEffectWithoutTargets(bool) override {}
    void ResolveAction(Game::BattleUnit* attacker, Game::BattleUnit* target, int32_t, int32_t, float) override
    {
        if (target == nullptr || target->GetHp() <= 0)
            return;
        Line("  counter " + Name(attacker) + " on " + Name(target));
        const int32_t distance = Game::GridCell::GridDistance(attacker->get_Cell(), target->get_Cell());
        Deal(target, Game::DamageSkill::ComputeHit(attacker, target, 1, distance));
    }
    void QueueSecondTarget(Game::BattleUnit* source, Game::BattleUnit* target) override
    {
        Line("  second target " + Name(source) + " on " + Name(target));
    }
    void QueuePendingAction(Game::BattleUnit* source, Game::Passive::SkillAction*) override
    {
        Line("  pending action of " + Name(source));
    }
    void QueueFollowUp(Game::BattleUnit* source, Game::BattleUnit* target, int32_t count) override
    {
        Line("  follow-up " + Name(source) + " on " + Name(target) + " " + std::to_string(count));
    }
    void StartOpponentSweep(Game::BattleUnit* source, cv::List<Game::BattleUnit*>*) override
    {
        Line("  sweep of " + Name(source));
    }
    // The walks take no frames here: each unit stands at once where it walks to, and the entry
    // is finished.
    static std::string WalkText(Game::BattleUnit* unit)
    {
        unit->moveTarget = unit->WalkDestination;
        const Vector3f at = unit->moveTarget;
        return Name(unit) + " to " + CellText(unit->get_Cell()) + " at " +
               CellText({Game::TruncToInt32(at.x), Game::TruncToInt32(at.z)});
    }
    void StartSwapWalks(Game::BattleUnit* owner, Game::BattleUnit* ally, int32_t, Game::SequenceEntry* entry) override
    {
        const std::string first = WalkText(owner);
        Line("  swap walks " + first + " and " + WalkText(ally));
        if (entry != nullptr)
            entry->Finish();
    }
    void StartDisplaceWalk(Game::BattleUnit*, Game::BattleUnit* ally, Game::SequenceEntry* entry) override
    {
        Line("  displace walks " + WalkText(ally));
        if (entry != nullptr)
            entry->Finish();
    }

    // --- the hooked components' trigger stage ----------------------------------------------------
    bool takesDamageHooks = false;
    // The queued skill uses: their sources, targets, skill ids and completions, index by index.
    cv::List<Game::BattleUnit*>* queuedSources = nullptr;
    cv::List<cv::List<Game::BattleUnit*>*>* queuedTargets = nullptr;
    cv::List<int32_t>* queuedSkills = nullptr;
    cv::List<cv::Delegate<void()>*>* queuedCompletions = nullptr;
    void ResolveAction(Game::BattleUnit* source, Game::BattleUnit* target, int32_t kind, int32_t, int32_t,
                       float amount) override
    {
        if (target == nullptr || target->GetHp() <= 0)
            return;
        Line("  action " + std::to_string(kind) + " of " + Name(source) + " on " + Name(target));
        const int32_t distance = Game::GridCell::GridDistance(source->get_Cell(), target->get_Cell());
        Deal(target, amount > 0 ? Game::TruncToInt32(amount) : Game::DamageSkill::ComputeHit(source, target, 1, distance),
             source);
    }
    void QueueSkillAction(Game::BattleUnit* source, cv::List<Game::BattleUnit*>* targets, int32_t skillId, int32_t,
                          cv::Delegate<void()>* completion) override
    {
        if (queuedSources == nullptr)
        {
            queuedSources = cv::New<cv::List<Game::BattleUnit*>>();
            queuedTargets = cv::New<cv::List<cv::List<Game::BattleUnit*>*>>();
            queuedSkills = cv::New<cv::List<int32_t>>();
            queuedCompletions = cv::New<cv::List<cv::Delegate<void()>*>>();
        }
        queuedSources->Add(source);
        queuedTargets->Add(targets);
        queuedSkills->Add(skillId);
        queuedCompletions->Add(completion);
    }
    // The uses queued before this frame, in order (one a completion queues waits for the next).
    void PlayQueuedSkills()
    {
        const int32_t count = queuedSources == nullptr ? 0 : queuedSources->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            Game::BattleUnit* source = (*queuedSources)[0];
            cv::List<Game::BattleUnit*>* targets = (*queuedTargets)[0];
            const int32_t skillId = (*queuedSkills)[0];
            cv::Delegate<void()>* completion = (*queuedCompletions)[0];
            queuedSources->RemoveAt(0);
            queuedTargets->RemoveAt(0);
            queuedSkills->RemoveAt(0);
            queuedCompletions->RemoveAt(0);
            std::string line = "  repeat " + std::to_string(skillId) + " of " + Name(source) + " on";
            for (Game::BattleUnit* target : *targets)
                line += " " + Name(target);
            Line(line);
            for (Game::BattleUnit* target : *targets)
                if (target != nullptr && target->GetHp() > 0 && source->GetHp() > 0)
                    Deal(target,
                         Game::DamageSkill::ComputeHit(source, target, 1,
                                                       Game::GridCell::GridDistance(source->get_Cell(), target->get_Cell())),
                         source);
            if (completion != nullptr)
                completion->Invoke();
        }
    }
    void ApplySkillTextEffect(Game::BattleUnit*, int32_t, cv::List<cv::Str>*, int32_t, int32_t) override {}
    void ShowUnitNumber(Game::BattleUnit*, int32_t, int32_t) override {}
    void MarkCells(cv::List<Game::GridCell>*, int32_t) override {}
    void EndSkillStep() override {}
    void PlaceCellMarker(Game::GridCell, System::Object*, float) override {}
    void RemoveCellMarkers(Game::GridCell) override {}
    cv::Delegate<void(Game::BattleUnit*)>* CellTurnEndHandler() override { return nullptr; }

    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(BattleTurnStage, System::Object,
             CV_INTERFACES(Game::IActionStage, Game::ISkillStage, Game::ISequencerListener, Game::ISkillPresenter,
                           Game::IPassiveStage, Game::ITriggerStage),
             CV_NATIVE(table, grid, writing, raisesHits, exchanges, optionPlay, takesDamageHooks),
             CV_NONSERIALIZED(machine, routines, skilled, skills, frameTime, turnUnit, commanded, drawnMarks),
             CV_NONSERIALIZED(queuedSources, queuedTargets, queuedSkills, queuedCompletions),
             CV_METHODS(OnRecovered, OnEffectRemoved));
};

inline void UnitTurnStarter::Execute(int32_t, int64_t) { stage->StartTurn(unit); }

inline void BattleTurnStage::Strike(Game::BattleUnit* unit)
{
    Game::BattleUnit* target = unit->Partner;
    Game::ISkill* skill = unit->ActiveSkill;
    if (optionPlay && target != nullptr && target->GetHp() > 0)
        unit->RaiseTurnEvent(unit, target);
    if (skill == nullptr)
    {
        if (target == nullptr || target->GetHp() <= 0)
            return;
        const int32_t distance = Game::GridCell::GridDistance(unit->get_Cell(), target->get_Cell());
        Line("  strikes " + Name(target) + " at " + std::to_string(distance));
        Deal(target, Game::DamageSkill::ComputeHit(unit, target, 1, distance), unit);
        return;
    }
    Game::SkillRecord* record = (*skills)[skilled->IndexOf(unit)];
    skill->Prepare(record, unit);
    if (skill->GetTargetCount() <= 0)
    {
        Line("  " + Name(unit) + " has no target");
        return;
    }
    cv::List<Game::GridCell>* cells = skill->GetAreaCells();
    std::string line = "  uses " + std::to_string(record->id) + " on " + CellText(skill->GetTargetCell()) + " area";
    for (Game::GridCell cell : *cells)
        line += " " + CellText(cell);
    Line(line);
    for (Game::GridCell cell : *cells)
        if (Game::BattleUnit* struck = skill->FindTargetAtCell(cell); struck != nullptr && struck->GetHp() > 0)
            skill->Execute(1, 1, cell, unit, struck, nullptr, this, false);
    skill->OnUsed(this);
}
}  // namespace BattleTests
