#pragma once
// The battle's units as far as the skill rows drive them: a unit on a grid cell with its side, hit
// points, character model and recharge bonus; its active skill and action, its slot skills made
// into passives or triggers, its recharge turns after a use, the names of its skill assets and its
// reserve value. BattleUnitList holds the two sides' units and the two side bonus records.
//
//     auto* list = Game::BattleUnitList::get_Instance();
//     Game::BattleUnit* unit = list->Add(model, 0, {2, 3});
//     unit->SelectActiveSkill();                       // the first active slot's action, when enabled
//     for (int32_t slot = 0; slot < 4; ++slot) unit->ApplySlotSkill(slot);
//     int32_t turns = unit->GetRechargeTurns();        // max(1, recharge - bonus)
//
// Side 2 is the opposing side; every other side value is the player's. A unit's skills are its
// character model's four slots; a unit without a model has none. ApplySlotSkill takes a slot whose
// skill is not active and that the model enables: a passive-kind skill goes to
// SkillRegistry::ApplyPassive with the slot's level (unless the unit's passives are blocked), any
// other kind to SkillRegistry::CreateEffect, whose effect joins the unit's trigger list. Main
// thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleEffects.h"
#include "Game/Player/GridCell.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/TargetEntry.h"
#include "Game/Common/Singleton.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class CharacterUnitModel;
class EffectDescriptor;
class SkillAction;
class UnitEffect;
class UnitStatus;
class SkillEffect;
class SkillRecord;
class StatBlock;

class BattleUnit final : public System::Object
{
public:
    static constexpr int32_t kOpposingSide = 2;
    static constexpr int32_t kCharacterKind = 1;
    // The element codes of the class families (CharacterUnitModel::GetElementCode).
    static constexpr int32_t kElement1 = 1, kElement2 = 2, kElement3 = 3;
    // The prefix of a skill's asset path; the skill row's assetName follows it.
    static constexpr const char* kSkillAssetPrefix = "Battle/Skills/";

    int64_t key = 0;
    int32_t side = 0;
    int32_t kind = kCharacterKind;
    CharacterUnitModel* model = nullptr;
    GridCell cell;
    int32_t hitPoints = 0, maxHitPoints = 0;
    // The unit's second resource (attribute A) and its maximum.
    int32_t pointsA = 0, maxPointsA = 0;
    // Left out of the distance rules' searches (a unit leaving play, one already chosen).
    bool excluded = false;
    // A controller's block on the unit's passives.
    bool passivesBlocked = false;
    // A field object standing on the grid rather than a fighter; the marker component, which keeps
    // a unit out of the area skills that exclude marked units.
    bool fieldObject = false;
    bool markerComponent = false;
    float rechargeBonus = 0;
    int32_t activeSlot = -1;
    SkillAction* action = nullptr;
    cv::List<SkillEffect*>* triggers = nullptr;
    // The loaded skill asset of each slot (null until loaded).
    cv::Array<cv::Str>* skillAssets = nullptr;

    BattleUnit();

    // The skill record of a slot 0-3; null for an empty slot or a unit without a model.
    SkillRecord* SlotSkill(int32_t slot);
    bool IsSlotEnabled(int32_t slot);
    int32_t SlotLevel(int32_t slot);
    bool IsOpposing() const { return side == kOpposingSide; }
    bool get_IsKind2() const { return kind == 2; }
    // The unit's category: a field object 4 on the opposing side and 3 on the player's; any other
    // unit 0 on the player's side, and on the opposing side 2 for a kind-2 unit, else 1.
    int32_t GetCategory() const;
    // The unit's view on the grid: its cell.
    GridCell get_View() const { return cell; }
    bool HasComponentFlag() const { return markerComponent; }

    // The first slot whose skill is active (-1 when none); when it is enabled, its action.
    int32_t SelectActiveSkill();
    void ApplySlotSkill(int32_t slot);
    // max(1, recharge of the active slot's skill - the recharge bonus cut toward zero); 1 without one.
    int32_t GetRechargeTurns();
    // The slot skill's asset path (prefix + assetName), made once per slot; the empty text for a
    // slot without a skill or a skill without an asset.
    cv::Str LoadSkillAssets(int32_t slot);
    // A character unit's condition value (property 17); any other unit the parameter
    // "unit_condition_initial" (default 1000).
    int32_t GetReserveValue();
    // Takes the unit's changed skills: its model's effects are rebuilt (counted in refreshCount).
    void Refresh();
    int32_t refreshCount = 0;

    // The unit's events: kind 4 hands over a battle unit, the amount event a number.
    using Kind4Handler = cv::Delegate<void(BattleUnit*)>;
    using AmountHandler = cv::Delegate<void(int32_t)>;
    Kind4Handler* kind4Handlers = nullptr;
    AmountHandler* amountHandlers = nullptr;
    // The action argument its skill uses carry; nonzero while the unit is out of play; the
    // controller's state (below 1: skill effects pass the unit by).
    int32_t actionArg = 0;
    int32_t outOfPlay = 0;
    int32_t controllerState = 1;
    // The renderer of the unit's body (material effects are shown on it).
    System::Object* bodyRenderer = nullptr;
    // The status slot (never empty: the neutral status from construction), the effects the unit
    // holds, its count marks, and the trigger records applied to it in order.
    UnitStatus* status = nullptr;
    cv::List<UnitEffect*>* effects = nullptr;
    cv::List<EffectDescriptor*>* marks = nullptr;
    cv::List<System::Object*>* applied = nullptr;

    void AddKind4Handler(Kind4Handler* handler) { kind4Handlers = Kind4Handler::Combine(kind4Handlers, handler); }
    void RemoveKind4Handler(Kind4Handler* handler) { kind4Handlers = Kind4Handler::Remove(kind4Handlers, handler); }
    void AddEventHandler(AmountHandler* handler) { amountHandlers = AmountHandler::Combine(amountHandlers, handler); }
    void RemoveEventHandler(AmountHandler* handler) { amountHandlers = AmountHandler::Remove(amountHandlers, handler); }
    // Raises the events (nothing without handlers).
    void RaiseKind4(BattleUnit* eventData);
    void RaiseAmount(int32_t amount);
    // Applies an effect or trigger parameter record to the unit.
    void ApplyEffect(System::Object* record);
    System::Object* get_BodyRenderer() { return bodyRenderer; }

    // The unit on the field as the play controller moves it (least forms until the battle units'
    // views are built): its transform (its model is the transform's first child), its walking
    // flag, whether it follows the one before it, the world point it walks to and its speed,
    // whether it rides its mount (the mount object under its transform), and its walk animation
    // switch (what the play controller last asked of it).
    VexraEngine::Transform* transform = nullptr;
    bool walking = false;
    bool follows = true;
    Vector3f moveTarget = Vector3f::zero;
    float speedValue = 3.0f;
    bool mounted = false;
    VexraEngine::GameObject* mount = nullptr;
    bool walkAnimation = false;
    float walkBlend = 0.0f;
    GridCell GetCell() const { return cell; }
    void SetCell(GridCell value) { cell = value; }
    bool get_Flag2() const { return walking; }
    void set_Flag2(bool value) { walking = value; }
    // The model (first child of the transform); null without a transform or a child.
    VexraEngine::Transform* GetModel();
    // Turns the model towards the point about the vertical axis, by deltaTime x rate of the way.
    void MoveTowards(Vector3f point, float rate);

    // What the play controller's presentation and battle input read of a unit (least forms): its
    // model's kind text (the field clips' prefix), its ground ring's renderer, its mount's animator
    // and shadow renderer (kept when the mount is made), and its reachable cells in battle.
    cv::Str kindKey;
    VexraEngine::Renderer* groundRing = nullptr;
    VexraEngine::Animator* mountAnimator = nullptr;
    VexraEngine::Renderer* mountShadow = nullptr;
    cv::List<TargetEntry*>* targetEntries = nullptr;
    // The override controller of the model's animator; null without one.
    VexraEngine::AnimatorOverrideController* GetOverrideController();
    // The reachable-cell record of a cell; null when none.
    TargetEntry* FindTargetEntry(GridCell at);

    CV_CLASS(BattleUnit, System::Object, CV_NONSERIALIZED(kindKey, groundRing, mountAnimator, mountShadow, targetEntries),
             CV_NONSERIALIZED(transform, walking, follows, moveTarget, speedValue, mounted, mount, walkAnimation, walkBlend,
                              key, side, kind, model, cell, hitPoints, maxHitPoints, pointsA, maxPointsA, excluded, passivesBlocked,
                              fieldObject, markerComponent, rechargeBonus, activeSlot, action, triggers, skillAssets,
                              refreshCount, kind4Handlers, amountHandlers, actionArg, outOfPlay, controllerState, bodyRenderer, status, effects, marks,
                              applied));
};

class BattleUnitList final : public LazySingleton<BattleUnitList>
{
public:
    // The player's side and the opposing side, in list order.
    cv::List<BattleUnit*>* first = nullptr;
    cv::List<BattleUnit*>* second = nullptr;
    // The bonus records of the two sides that party skills write.
    StatBlock* PartyBonus = nullptr;
    StatBlock* EnemyBonus = nullptr;
    // The battle's shared setting for units whose auto-play mode is 1 (nonzero: they act alone).
    int32_t sharedSetting = 0;

    BattleUnitList();
    // A unit of the model on the side (2 opposing) at the cell; hit points from the model's
    // attribute B when it has one.
    BattleUnit* Add(CharacterUnitModel* model, int32_t side, GridCell cell);
    int32_t get_Count();
    // The units of both sides in order (first, then second); null out of range.
    BattleUnit* GetAt(int32_t index);
    cv::List<BattleUnit*>* GetAllies(BattleUnit* unit);
    cv::List<BattleUnit*>* GetOpponents(BattleUnit* unit);
    // The unit standing on a cell; null when none.
    BattleUnit* FindAt(GridCell cell);
    // The battle unit of a model; null when none.
    BattleUnit* FindByModel(CharacterUnitModel* model);
    // The side record a model's party skills write: EnemyBonus for a unit of the opposing side,
    // else PartyBonus.
    StatBlock* GetSideBonus(CharacterUnitModel* model);
    // Every unit of the player's side regains the percent of its attribute A (RestorePercentA) or
    // of its hit points (RestorePercentB), cut toward zero and never beyond the maximum; a percent
    // of 0 or less restores nothing.
    void RestorePercentA(int32_t percent);
    void RestorePercentB(int32_t percent);
    void Clear();

    CV_CLASS(BattleUnitList, LazySingleton<BattleUnitList>, CV_NONSERIALIZED(first, second, PartyBonus, EnemyBonus, sharedSetting));
};
}  // namespace Game
