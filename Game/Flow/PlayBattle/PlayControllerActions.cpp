// The play controller's battle actions: the reach and strike cells of a unit, the skill slot it
// uses, the aim with the skill's information and area, the run of an action with its cost and
// camera move, and the queue of pending and active actions (PlayController.h, "Battle actions").
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleEffects.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/Effects/EffectNames.h"
#include "Game/Scene/SkillFx/SkillFxPresenter.h"
#include "Game/Scene/SkillFx/SkillFxSettings.h"
#include "Game/Battle/Flow/BattleCommand.h"
#include "Game/Battle/Passive/ActionEntryFactory.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Scene/StageCamera.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/AssetClasses.h"

#include <cstdlib>

namespace Game
{
namespace
{
// Set at start-up by the UI's registration: plain static storage.
PlayActionLink actionLink;

// The notices of a refused manual action by its refusal code (1 the cost, 2 the pending entries,
// 3 no target, 4 and 5 the slot or a blocking status), and the name of the action that ends its
// unit's turn when it finishes.
constexpr char kCostNotice[] = "battle_notice_cost";
// Shown together with the unit's skill countdown as its number, while the cost notice carries the
// skill's cost and the other two carry none.
constexpr char kPendingNotice[] = "battle_notice_pending";
constexpr char kTargetNotice[] = "battle_notice_no_target";
constexpr char kBlockedNotice[] = "battle_notice_blocked";
// OnActionFinished compares this with the finished action's nameText, and does so just when no
// waiting action can follow.
constexpr char kTurnEndAction[] = "turn_end";
// The kind key of a skill paid with hit points (the battle unit's usability check reads the same).
constexpr char kHpCostKind[] = "skill_hp_cost";

// Both tests are needed before the root's position is read or written: the root may be absent, and
// the field part may be gone while the root pointer is still set.
bool ActionHasTransform(BattleUnit* unit) { return unit != nullptr && unit->root != nullptr && !unit->field.IsGone(); }

// Counts a diagonal step as one: from (0,0) to (2,1) it gives 2, where the sum below gives 3.
// Reach and attack range use this measure; the sum just tells a side neighbour from a diagonal
// one.
int32_t ActionCellsApart(GridCell a, GridCell b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }
int32_t ActionManhattan(GridCell a, GridCell b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

// Whether a tile lies on the cell: the scene manager's grid, every field cell without a manager
// (the headless battles).
bool HasTileAt(GameSceneManager* manager, GridCell cell)
{
    // The bounds come first, so the manager is not asked for an object outside the field.
    if (!GameSceneManager::InField(cell.x, cell.y))
        return false;
    if (manager == nullptr)
        return true;
    return PlayController::IsLive(manager->GetObjectByIndex(cell));
}

// The area pattern of a skill row is one of the known ones: 1 to the last pattern, the same 1000
// further on, or the side patterns 99, 100 and 1000.
bool KnownAreaPattern(int32_t pattern)
{
    if (pattern == 99 || pattern == 100 || pattern == 1000)
        return true;
    // 1003 becomes 3 and is judged as pattern 3, while 0 and negative codes fail the lower bound.
    // The side patterns need their own test above because they are not measured against
    // kLastPattern.
    const int32_t base = pattern > 1000 ? pattern - 1000 : pattern;
    return base >= 1 && base <= BattleCalc::kLastPattern;
}

// The cells the unit's move type reaches from the cell hold an opponent of the mover without the
// component flag.
bool ReachesOpenOpponent(int32_t moveType, GridCell from, BattleUnit* mover)
{
    // The start cell need not be the mover's own. The swap test in BuildMoveTargets uses this to
    // ask what could be struck from a cell the unit does not stand on yet.
    BattleUnitList* list = BattleUnitList::get_Instance();
    for (const GridCell& cell : *BattleCalc::get_Instance()->GetAreaCells(moveType, from, true))
        if (BattleUnit* opponent = list->FindOpponentAt(mover, cell); opponent != nullptr && !opponent->HasComponentFlag())
            return true;
    return false;
}

// The unit's current slot's skill record; null without one.
SkillRecord* CurrentSkill(BattleUnit* unit)
{
    // A CurrentSlot of -1 is how PickUsableSkillSlot says that no slot was found, so negative
    // slots must be stopped before GetSkill.
    if (unit == nullptr || unit->Controller == nullptr || unit->CurrentSlot < 0)
        return nullptr;
    return unit->Controller->GetSkill(unit->CurrentSlot);
}

cv::Str SkillKey(SkillRecord* skill, cv::Str suffix)
{
    // Skill 12 with a suffix gives the key "12" followed directly by that suffix, with no
    // separator put between them.
    return cv::Format(CV_LIT(u"{0}{1}"), skill->id, suffix);
}

// The skill's texts on the field messages: the localised title and text (the text's placeholders
// filled with the action slot's two skill values, each marked), the unit's name.
void ShowSkillTexts(PlayController* owner, SkillAction* action, cv::Str textSuffix, bool visible)
{
    if (owner->fieldMessages == nullptr)
        return;
    BattleUnit* unit = action->unit;
    cv::Str text = Localization::Get(SkillKey(action->skill, textSuffix));
    GameSceneManager* manager = GameSceneManager::GetExisting();
    // Without a manager, a text or a controller the placeholders are left unfilled and the text is
    // passed on as it is.
    if (manager != nullptr && !text.IsNull() && unit->Controller != nullptr)
    {
        // Wraps one value of the action's slot in the prefix and suffix that mark it within the
        // text. It captures by reference and is used up within this block.
        auto marked = [&](int32_t kind) -> System::Object* {
            return cv::Concat({cv::Str(CV_LIT(PlayActions::kSkillValuePrefix)),
                               cv::Format(CV_LIT(u"{0}"), unit->Controller->GetSkillValue(action->slot, kind)),
                               cv::Str(CV_LIT(PlayActions::kSkillValueSuffix))});
        };
        text = manager->FormatIfPlaceholders(text, marked(1), marked(2));
    }
    // Units of the second kind share one localised name instead of showing their own.
    const cv::Str name = unit->get_IsKind2() ? Localization::Get(cv::Str(CV_LIT(PlayTurns::kSecondKindName)))
                                             : unit->GetDisplayName();
    const cv::Str title = Localization::Get(SkillKey(action->skill, CV_LIT(PlayActions::kTitleSuffix)));
    owner->fieldMessages->ShowSkillInfo(title, text, name, visible);
}

void PlayActionCue(int32_t cue)
{
    // The link is registered by the UI, so a cue without a registered sound callback is silently
    // dropped.
    const PlayActionLink& link = PlayActionLink::Get();
    if (link.playSound != nullptr)
        link.playSound(cue, nullptr);
}

cv::Coroutine ClipRestoreSteps(BattleUnit* unit, cv::Str clipKey)
{
    // The swap also plays another state, so it has to wait until the damaged state is over. The
    // wait has no time limit and ends early when the unit is gone; a unit that is not in that
    // state is swapped on the first step.
    while (!unit->field.IsGone() && unit->GetStateHash() == HashedNames::Get(HashedNames::kDamaged))
        co_yield nullptr;
    if (!unit->field.IsGone())
        PlayActions::SwapStrikeClip(unit, clipKey);
}

cv::Coroutine TurnTowardSteps(BattleUnit* unit, Vector3f point)
{
    // A few frames towards the point, then placed facing it.
    for (int32_t frame = 0; frame < 10; ++frame)
    {
        // A unit that is gone ends the turn before it is asked to face anything. FaceTowards
        // returning false ends it too, so the ten frames are an upper limit.
        if (unit->field.IsGone() || !unit->field.FaceTowards(10.0f, point))
            co_return;
        co_yield nullptr;
    }
}
}  // namespace

// The whole link is replaced, so a callback left null in the new one is unset even if it was
// registered before. That is why callers test each pointer before calling it.
void PlayActionLink::Set(const PlayActionLink& link) { actionLink = link; }
const PlayActionLink& PlayActionLink::Get() { return actionLink; }

// --- reach and strike cells ----------------------------------------------------------------------

void PlayActions::BuildMoveTargets(BattleUnit* unit, bool show)
{
    if (unit->Actions == nullptr)
        unit->Actions = cv::New<cv::List<CellAction*>>();
    // Hiding removes the drawn cells but leaves the unit's records as they were last built.
    if (!show)
    {
        // The markers of the records are the highlighter's: it forgets them.
        ClearHighlight();
        return;
    }
    const int32_t reach = unit->GetReach();
    // Reach must lie between 0 and kMaxReach, since it sets the size of the search below. On
    // refusal the records are emptied, so that cells from an earlier build are not offered as
    // current ones.
    if (reach > kMaxReach || reach < 0)
    {
        ++play.refusedActions;
        GameLog::Error(cv::Format(CV_LIT(u"{0}: a reach of {1} cells is past the field; the action is refused."),
                                  unit->GetDisplayName(), reach));
        unit->Actions->Clear();
        return;
    }
    // A reach of 3 searches 6 cells to each side; a reach of 0 to 2 uses the fixed kSearchRange.
    const int32_t range = reach > 2 ? reach * 2 : kSearchRange;
    const GridCell own = unit->GetCell();
    cv::List<CellAction*>* records = unit->Actions;
    // The unit's records are rewritten in place (a rebuild allocates only past the last count).
    int32_t used = 0;
    // Writes the next record, reusing an old one while there is one. Each field is set anew
    // because a reused record still holds the units and attachment of its last cell. If the last
    // build left 20 records and this one needs 12, the first 12 are rewritten and the other 8 are
    // trimmed after the search.
    auto put = [this, records, &used, unit](GridCell cell, int32_t kind, int32_t distance) {
        CellAction* entry;
        if (used < records->get_Count())
        {
            entry = (*records)[used];
            entry->cell = cell;
            entry->kind = entry->madeKind = kind;
            entry->distance = distance;
            entry->units->Clear();
            entry->attached = nullptr;
        }
        else
            records->Add(entry = CellAction::Make(cell, kind, distance));
        entry->owner = unit;
        // A swap or displace entry carries its place exchange with the ally on the cell.
        Passive::ActionEntryFactory::Attach(entry, &play, unit);
        ++used;
    };
    // The unit's own cell comes first, at distance 0, and is present even when the unit cannot
    // move. The strike pass below can therefore still list opponents for a unit that stays put.
    put(own, CellAction::kNear, 0);

    BattleUnitList* list = BattleUnitList::get_Instance();
    if (unit->CanMove())
    {
        GameSceneManager* manager = GameSceneManager::GetExisting();
        // The cells within the range, walked from the last to the first (the far corner first).
        for (int32_t dx = range; dx >= -range; --dx)
            for (int32_t dy = range; dy >= -range; --dy)
            {
                const GridCell cell{own.x + dx, own.y + dy};
                // The own cell has its record already, and a second one would offer it twice.
                if (cell == own || !GameSceneManager::InField(cell.x, cell.y))
                    continue;
                int32_t kind = 0;
                // An opponent's cell is no place to move to. The opponent enters the records as a
                // target in the last pass instead.
                if (list->FindOpponentAt(unit, cell) != nullptr)
                    continue;
                if (BattleUnit* other = list->FindAt(cell))
                {
                    // An ally's cell is offered only as an exchange: neither unit may be rooted,
                    // the ally must not be busy or carry the no-swap effect, and each of the two
                    // must have an open opponent within its move type's area from the cell it
                    // would take.
                    const bool free = !unit->IsRooted() && !other->IsRooted() && !other->IsBusy() &&
                                      other->GetEffectsById(kNoSwapEffect)->get_Count() == 0;
                    // Each one's move type seen from the other's cell.
                    if (!free || !ReachesOpenOpponent(unit->moveType, cell, unit) ||
                        !ReachesOpenOpponent(other->moveType, own, unit))
                        continue;
                    kind = CellAction::kSwap;
                }
                else if (!HasTileAt(manager, cell))
                    continue;
                // Under 2 by the sum means one of the four side neighbours. The diagonal cell
                // (1,1) sums to 2 and becomes kReachable, although its stored distance is 1.
                if (kind == 0)
                    kind = ActionManhattan(cell, own) < 2 ? CellAction::kNear : CellAction::kReachable;
                put(cell, kind, ActionCellsApart(cell, own));
            }
    }
    // Drops what is left over from a longer earlier build; without this, old cells would stay on
    // offer behind the new ones.
    while (records->get_Count() > used)
        records->RemoveAt(records->get_Count() - 1);
    // The strike cells: an opponent within the attack range of the unit is listed on every record
    // from which it stands within the unit's reach (at least the next cell).
    const int32_t attackRange = kAttackRange + (reach > 2 ? reach - 2 : 0);
    cv::List<BattleUnit*>* opponents = list->GetOpponents(unit);
    for (int32_t i = 0; i < opponents->get_Count(); ++i)
    {
        BattleUnit* opponent = (*opponents)[i];
        // This first test measures from where the unit stands now, with kAttackRange widened by
        // whatever the reach has beyond 2: a reach of 4 adds 2 cells. Units without hit points are
        // not targets.
        if (opponent == nullptr || opponent->GetHp() < 1 || ActionCellsApart(opponent->GetCell(), own) > attackRange)
            continue;
        // With a reach of 2 and an opponent at (5,0), the records at (3,0) and (4,1) list it,
        // while the one at (2,0) is 3 cells away and does not. One opponent can stand on several
        // records. The lower bound of 1 lets a unit with reach 0 strike the next cell.
        for (CellAction* record : *records)
            if (ActionCellsApart(record->cell, opponent->GetCell()) <= std::max(reach, 1))
                record->AddOpponent(opponent);
    }
}

void PlayActions::ShowTargetCells(BattleUnit* unit)
{
    if (play.highlightedCells == nullptr)
        play.highlightedCells = cv::New<cv::List<GridCell>>();
    play.highlightedCells->Clear();
    play.highlightColour = 0;
    // Without a unit or records the list stays empty, and the drawing below then hides whatever
    // was shown before.
    if (unit != nullptr && unit->Actions != nullptr)
        for (CellAction* record : *unit->Actions)
            play.highlightedCells->Add(record->cell);
    DrawHighlight();
}

void PlayActions::HighlightCells(cv::List<GridCell>* cells, int32_t colour)
{
    // The cells are shown in battle mode or by the lit lantern; otherwise the call changes nothing
    // and the earlier highlight stays. SetHighlight has no such condition.
    if (cells == nullptr || !(play.battleMode || play.lanternLit))
        return;
    SetHighlight(cells, colour);
}

void PlayActions::SetHighlight(cv::List<GridCell>* cells, int32_t colour)
{
    if (play.highlightedCells == nullptr)
        play.highlightedCells = cv::New<cv::List<GridCell>>();
    // The cells are copied, so the caller keeps its own list. It must not pass highlightedCells
    // itself, which is emptied here before it is read, nor null, which HighlightCells filters out
    // beforehand.
    play.highlightedCells->Clear();
    for (const GridCell& cell : *cells)
        play.highlightedCells->Add(cell);
    play.highlightColour = colour;
    DrawHighlight();
}

void PlayActions::RefreshTargetCells(bool show)
{
    if (show)
    {
        // The acting unit may be null, in which case an empty set of cells is shown.
        ShowTargetCells(play.actingUnit);
        return;
    }
    ClearHighlight();
}

void PlayActions::ClearHighlight()
{
    if (play.highlightedCells != nullptr)
        play.highlightedCells->Clear();
    // The draw call is still needed after the list is emptied, since it is what takes the old
    // quads off the overlay.
    ++play.highlightClears;
    DrawHighlight();
}

ColorRGBAf PlayActions::HighlightColour(int32_t colour)
{
    // The colours are all translucent, with an alpha from 0.4 to 0.6, so the tile stays visible
    // underneath. A code without a case of its own gets the pale default.
    switch (colour)
    {
    case kRefusedColour:
        return ColorRGBAf(0.55f, 0.55f, 0.6f, 0.6f);
    case PlayAttacks::kRangeColour:
        return ColorRGBAf(1.0f, 0.6f, 0.2f, 0.5f);
    case kAreaColour:
        return ColorRGBAf(1.0f, 0.85f, 0.3f, 0.6f);
    default:
        return ColorRGBAf(0.85f, 0.95f, 1.0f, 0.4f);
    }
}

void PlayActions::DrawHighlight()
{
    const int32_t count = play.highlightedCells == nullptr ? 0 : play.highlightedCells->get_Count();
    GameSceneManager* manager = GameSceneManager::GetExisting();
    // Nothing to draw on without the field, nothing to hide before the first cells.
    if (manager == nullptr || (play.cellHighlighter == nullptr && count == 0))
        return;
    if (play.cellHighlighter == nullptr)
    {
        // The overlay object is stored before its prefab is loaded. A failed load is therefore
        // logged once and not tried again on the next draw.
        play.cellHighlighter = cv::New<TileOverlay>();
        VexraEngine::Transform* made = manager->InstantiateResourceAtRoot(CV_LIT(PlayAttacks::kCellHighlighterPath));
        if (made == nullptr)
            GameLog::Error(CV_LIT(u"Play controller: the cell highlighter \"Effects/CellHighlighter\" cannot be loaded; "
                                  u"no highlighted cells are shown"));
        else
        {
            play.cellHighlighter->Filter = made->GetComponent<VexraEngine::MeshFilter>();
            if (auto* renderer = made->GetComponent<VexraEngine::MeshRenderer>())
                play.cellHighlighter->OverlayMaterial = renderer->get_material();
        }
    }
    // The two lists are made together, so testing one covers both. They are kept and refilled on
    // later draws.
    if (play.highlightCentres == nullptr)
    {
        play.highlightCentres = cv::New<cv::List<Vector3f>>();
        play.highlightTints = cv::New<cv::List<ColorRGBAf>>();
    }
    play.highlightCentres->Clear();
    play.highlightTints->Clear();
    const ColorRGBAf tint = HighlightColour(play.highlightColour);
    for (int32_t i = 0; i < count; ++i)
    {
        const GridCell cell = (*play.highlightedCells)[i];
        // Cells without a tile are skipped, so there may be fewer quads than highlighted cells.
        // Position and tint are added in pairs, which keeps the two lists matched by index.
        if (!HasTileAt(manager, cell))
            continue;
        Vector3f top = manager->GetCellTopPosition(cell);
        // Lifted above the tile's top so that the quad does not lie in the same plane as the tile.
        top.y += PlayAttacks::kHighlightLift;
        play.highlightCentres->Add(top);
        play.highlightTints->Add(tint);
    }
    play.cellHighlighter->SetQuads(play.highlightCentres, play.highlightTints);
    // With no quad left the level drops to 0, which is how an empty cell list hides the overlay.
    play.cellHighlighter->Level = play.highlightCentres->get_Count() > 0 ? 1.0f : 0.0f;
    play.cellHighlighter->WriteLevel(play.cellHighlighter->Level);
}

// --- the skill slot, the aim and the information ----------------------------------------------------

void PlayActions::PickUsableSkillSlot(BattleUnit* unit)
{
    if (unit == nullptr)
        return;
    // A slot whose marker is live is kept as it is, so a choice made earlier survives repeated
    // calls. Otherwise the slot is chosen afresh below.
    if (unit->CurrentSlot >= 0 && unit->SlotMarkers != nullptr && unit->CurrentSlot < unit->SlotMarkers->Length() &&
        PlayController::IsLive((*unit->SlotMarkers)[unit->CurrentSlot]))
        return;
    unit->CurrentSlot = -1;
    if (unit->Controller == nullptr)
        return;
    // The lowest slot with an active skill wins: if slots 1 and 3 both qualify, slot 1 is taken.
    // With none, CurrentSlot stays -1.
    for (int32_t slot = 0; slot < CharacterUnitModel::kSlotCount; ++slot)
    {
        SkillRecord* skill = unit->Controller->GetSkill(slot);
        if (skill != nullptr && skill->activeFlag >= 1)
        {
            unit->CurrentSlot = slot;
            break;
        }
    }
    // A disabled slot can still be the current one, but no active skill is made for it.
    if (unit->CurrentSlot >= 0 && unit->skills.IsSlotEnabled(unit->CurrentSlot))
        ActiveSkillFactory::CreateForUnit(unit->Controller->GetSkill(unit->CurrentSlot), unit);
}

bool PlayActions::ChooseSkillSlot(BattleUnit* unit)
{
    if (unit == nullptr || unit->Controller == nullptr)
        return false;
    // Choosing again while the unit's own action is aimed but not running works as a toggle: the
    // aim is taken back and no new slot is picked.
    if (play.currentAction != nullptr && play.currentAction->unit == unit && !play.currentAction->IsRunning())
    {
        CancelAim();
        return false;
    }
    PickUsableSkillSlot(unit);
    if (unit->CurrentSlot < 0 || CurrentSkill(unit) == nullptr)
        return false;
    // Must be set before TryUseSkill, which reads it: with the automatic display on, an unmarked
    // choice would be started at once instead of waiting for its target.
    unit->manualChoice = true;
    // A refused slot has shown its notice: the unit still waits for its command.
    TryUseSkill(unit);
    return true;
}

bool PlayActions::ValidateAction(BattleUnit* unit)
{
    SkillRecord* skill = CurrentSkill(unit);
    // Without a skill record there is no pattern or cost to check, and the action passes. The
    // checks below run in order and the first one that fails is the one reported.
    if (skill == nullptr)
        return true;
    cv::Str problem;
    if (!KnownAreaPattern(skill->areaCode))
        problem = cv::Format(CV_LIT(u"its area pattern {0} is none of the known ones"), skill->areaCode);
    else if (unit->GetReach() > kMaxReach || unit->GetReach() < 0)
        problem = cv::Format(CV_LIT(u"a reach of {0} cells is past the field"), unit->GetReach());
    else
    {
        const int32_t level = unit->Controller->GetSkillLevel(unit->CurrentSlot);
        // Computed in 64 bits so that the overflow can be seen. A base of 100 with a growth of 20
        // gives 140 at level 3, and 70 is paid at 50 percent; levels 0 and 1 cost the base alone.
        const int64_t cost = int64_t(skill->costBase) + int64_t(skill->costGrowth) * (level > 1 ? level - 1 : 0);
        const double paid = double(unit->SkillCostPercent) / 100.0 * double(cost);
        // The paid amount is later cut to a whole 32-bit number, so the limits lie one past the
        // range: 2147483647.9 still cuts to the largest value, while 2147483648.0 no longer fits.
        if (cost > INT32_MAX || cost < INT32_MIN || paid >= 2147483648.0 || paid <= -2147483649.0)
            problem = CV_LIT(u"its cost is past 32 bits");
    }
    if (problem.IsNull())
        return true;
    ++play.refusedActions;
    GameLog::Error(cv::Format(CV_LIT(u"{0}: the skill {1} cannot be used ({2}); the action is refused."),
                              unit->GetDisplayName(), skill->id, problem));
    return false;
}

SkillAction* PlayActions::MakeSlotAction(BattleUnit* unit)
{
    SkillRecord* skill = CurrentSkill(unit);
    if (skill == nullptr)
        return nullptr;
    auto* action = cv::New<SkillAction>();
    action->unit = unit;
    action->controller = &play;
    action->skill = skill;
    action->slot = unit->CurrentSlot;
    action->actionArg = unit->actionArg;
    // Area code 1 or less makes a plain action and anything higher an aimed one. This choice
    // decides which branch ExecuteAction takes and how EndAction clears up.
    action->kind = skill->areaCode > 1 ? SkillAction::kAimed : SkillAction::kPlain;
    // The skill's id stands in for a missing asset name, so the name is not left empty. EndAction
    // matches started actions by this name.
    action->nameText = cv::Str::IsNullOrEmpty(skill->assetName)
                           ? cv::Format(CV_LIT(u"{0}"), skill->id)
                           : skill->assetName;
    action->ownerName = unit->GetDisplayName();
    return action;
}

bool PlayActions::TryUseSkill(BattleUnit* unit)
{
    if (unit == nullptr)
        unit = play.actingUnit;
    if (unit == nullptr)
        return false;
    if (!ValidateAction(unit))
        return false;
    // The refusal code and the slot's state are read before anything is changed, so a refused
    // automatic use leaves no trace.
    const int32_t refusal = unit->skills.GetSkillUsability();
    const bool usable = unit->CurrentSlot >= 0 && unit->skills.IsSlotEnabled(unit->CurrentSlot);
    // The action starts without waiting for a command for a unit with the team flag, for an
    // opposing unit, and for a unit under the automatic display that has no manual choice.
    const bool automatic = unit->GetTeam() || unit->IsOpposing() || (play.autoDisplay && !unit->manualChoice);
    SkillAction* action = usable ? MakeSlotAction(unit) : nullptr;
    if (automatic)
    {
        // An automatic use is refused silently; notices are for manual choices.
        if (refusal != 0 || action == nullptr)
            return false;
        unit->SetActionState(1);
        unit->acting = true;
        play.currentAction = action;
        BeginAim(action);
        // The new action is not yet in startedActions and so does not count against itself. If the
        // unit is still busy the action waits in the queue, from which OnActionFinished or
        // HandOverActions starts it.
        if (UnitHasRunningAction(unit))
        {
            EnqueueAction(action);
            return true;
        }
        play.startedActions->Add(action);
        action->Start();
        return true;
    }
    if (action == nullptr)
        return false;
    // The aim is shown even for a use that will be refused, so its area appears in the refused
    // colour; a refusal then takes the aim down again at the end.
    BeginAim(action);
    const char* notice = nullptr;
    cv::Str number;
    switch (refusal)
    {
    case 0:
        // A manual use becomes the current action but is not started here. It waits as an aim
        // until ReactivateAction starts it or CancelAim drops it.
        play.currentAction = action;
        return true;
    case 1:
        notice = kCostNotice;
        number = cv::Format(CV_LIT(u"{0}"), unit->skills.GetSkillCost(unit->CurrentSlot));
        break;
    case 2:
        notice = kPendingNotice;
        number = cv::Format(CV_LIT(u"{0}"), unit->GetSkillCountdown());
        break;
    case 3:
        notice = kTargetNotice;
        break;
    case 4:
    case 5:
        notice = kBlockedNotice;
        break;
    default:
        break;
    }
    if (notice != nullptr)
    {
        // The notice is recorded even when no UI callback is registered to show it. A refusal code
        // without a case above reaches neither step and is refused without a notice.
        if (play.actionNotices == nullptr)
            play.actionNotices = cv::New<cv::List<cv::Str>>();
        play.actionNotices->Add(cv::Str(notice));
        if (actionLink.showNotice != nullptr)
            actionLink.showNotice(cv::Str(notice), number.IsNull() ? cv::Str("") : number);
    }
    EndAim(unit);
    return false;
}

void PlayActions::BeginAim(SkillAction* action)
{
    BattleUnit* unit = action->unit;
    play.effects.SetUnitRing(unit, 3);
    // The marker needs a body to stand over. aimShown below is set all the same, so the aim's
    // state does not depend on there being anything to draw.
    if (PlayController::IsLive(play.aimMarker) && unit->root != nullptr && !unit->field.IsGone())
    {
        play.aimMarker->set_position(unit->root->get_position() + Vector3f(0.0f, 0.3f, 0.0f));
        play.aimMarker->get_gameObject()->SetActive(true);
    }
    play.aimShown = true;
    if (PlayController::IsLive(play.lightFlicker))
        play.lightFlicker->Highlight();
    PlayActionCue(PlayActionLink::kAimCue);
    ShowSkillInfo(action);
}

void PlayActions::EndAim(BattleUnit* unit)
{
    // A null unit skips just the ring; the rest of the aim is still taken down. The highlighted
    // cells are not part of this, so a caller that wants them gone calls ClearHighlight itself.
    if (unit != nullptr)
        play.effects.SetUnitRing(unit, 0);
    if (PlayController::IsLive(play.lightFlicker))
        play.lightFlicker->Restore();
    if (PlayController::IsLive(play.aimMarker))
        play.aimMarker->get_gameObject()->SetActive(false);
    play.aimShown = false;
    // The skill's texts go with the aim (else the panel kept them into the next unit's turn).
    if (play.fieldMessages != nullptr)
        play.fieldMessages->ShowSkillInfo(cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), false);
    play.skillInfoShown = false;
    // Releases the input lock that ExecuteAction sets when an aimed action runs.
    play.stage.SetInputLocked(false);
}

void PlayActions::ShowSkillInfo(SkillAction* action)
{
    BattleUnit* unit = action->unit;
    SkillRecord* skill = action->skill;
    cv::List<GridCell>* cells = nullptr;
    if (skill != nullptr)
    {
        if (unit->ActiveSkill == nullptr)
            ActiveSkillFactory::CreateForUnit(skill, unit);
        if (unit->ActiveSkill != nullptr)
        {
            // Prepare has to run before the target cell and the area are read. The target is
            // stored on the unit because the camera move, the area display and the effect use it
            // later.
            unit->ActiveSkill->Prepare(skill, unit);
            unit->SkillTargetCell = unit->ActiveSkill->GetTargetCell();
            cells = unit->ActiveSkill->GetAreaCells();
        }
    }
    // Without an active skill the area shrinks to the unit's own cell, so there is something to
    // highlight.
    if (cells == nullptr)
    {
        cells = cv::New<cv::List<GridCell>>();
        cells->Add(unit->GetCell());
    }
    // Units that play by themselves do not draw their area. For the others the colour tells
    // whether the skill can be used now: any refusal code gives the refused colour.
    if (!unit->IsOpposing() && !unit->GetTeam())
        HighlightCells(cells, unit->skills.GetSkillUsability() != 0 ? kRefusedColour : kAreaColour);
    if (skill == nullptr)
        return;
    // The fields hold the lookup keys, not the texts; ShowSkillTexts does the localising.
    play.skillInfoTitle = SkillKey(skill, CV_LIT(PlayActions::kTitleSuffix));
    play.skillInfoText = SkillKey(skill, CV_LIT(PlayActions::kDescriptionSuffix));
    play.skillInfoShown = true;
    ShowSkillTexts(&play, action, CV_LIT(PlayActions::kDescriptionSuffix), true);
}

void PlayActions::ShowActionInfo(SkillAction* action)
{
    if (action->skill == nullptr)
        return;
    play.skillInfoTitle = SkillKey(action->skill, CV_LIT(PlayActions::kTitleSuffix));
    play.skillInfoText = SkillKey(action->skill, CV_LIT(PlayActions::kActionTextSuffix));
    // For a plain action the texts are still handed over, but with the panel marked as not
    // visible.
    play.skillInfoShown = action->kind == SkillAction::kAimed;
    ShowSkillTexts(&play, action, CV_LIT(PlayActions::kActionTextSuffix), play.skillInfoShown);
}

void PlayActions::ShowSkillArea(SkillAction* action)
{
    // HighlightCells below does nothing outside battle mode without the lantern, so the old cells
    // are cleared here explicitly. A plain action keeps what is drawn until new cells replace it.
    if (action->kind != SkillAction::kPlain)
    {
        ClearHighlight();
    }
    play.skillCastFlag = false;
    if (PlayController::IsLive(play.cameraRig))
        play.cameraRig->SetCloseMode(true);
    BattleUnit* unit = action->unit;
    GameSceneManager* manager = GameSceneManager::GetExisting();
    cv::List<GridCell>* cells = nullptr;
    // The area is not prepared again: it is the one ShowSkillInfo prepared when the aim began.
    if (action->skill != nullptr && action->skill->activeFlag > 0 && unit->ActiveSkill != nullptr)
    {
        cells = unit->ActiveSkill->GetAreaCells();
        if (manager != nullptr)
            play.effects.MoveCameraTo(manager->GetCellTopPosition(unit->SkillTargetCell), kCameraSpeed);
    }
    if (cells == nullptr || cells->get_Count() == 0)
    {
        cells = cv::New<cv::List<GridCell>>();
        cells->Add(unit->GetCell());
    }
    HighlightCells(cells, kAreaColour);
    // The slot object shows the area at the target cell, turned as the unit's model, and is told
    // the cells and the skill (a slot object without receivers ignores the messages).
    auto* slotObject = unit->SlotMarkers != nullptr && action->slot >= 0 && action->slot < unit->SlotMarkers->Length()
                           ? cv::As<VexraEngine::GameObject>((*unit->SlotMarkers)[action->slot])
                           : nullptr;
    VexraEngine::Transform* model = unit->field.GetModel();
    // From here on the work concerns the slot object alone. The camera and the highlighted cells
    // are already set, so a unit without a body or a marker still shows its area.
    if (!PlayController::IsLive(slotObject) || model == nullptr || unit->field.IsGone())
        return;
    VexraEngine::Transform* placed = slotObject->get_transform();
    placed->set_rotation(VexraEngine::Quaternion::LookRotation(model->get_forward(), Vector3f(0.0f, 1.0f, 0.0f)));
    placed->set_position(manager != nullptr ? manager->GetCellTopPosition(unit->SkillTargetCell) : unit->field.GetWorldPoint());
    slotObject->SetActive(true);
    if (EffectManager* effects = EffectManager::GetInstance())
        effects->set_Flag(false);
    const int32_t dontRequireReceiver = static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver);
    slotObject->SendMessage(cv::Str(CV_LIT(PlayAttacks::kAreaCellsMessage)), cells, dontRequireReceiver);
    // An action without a skill sends 0 as the id.
    slotObject->SendMessage(cv::Str(CV_LIT(PlayAttacks::kAreaSkillMessage)),
                            cv::BoxValue(action->skill != nullptr ? action->skill->id : 0), dontRequireReceiver);
    ++play.slotAreaShows;
}

// --- the skill's effect -----------------------------------------------------------------------------

void PlayActions::StartSkillEffect(SkillAction* action)
{
    BattleUnit* unit = action->unit;
    const int32_t skillId = action->skill != nullptr ? action->skill->id : 0;
    auto* marker = unit->SlotMarkers != nullptr && action->slot >= 0 && action->slot < unit->SlotMarkers->Length()
                       ? cv::As<VexraEngine::GameObject>((*unit->SlotMarkers)[action->slot])
                       : nullptr;
    // Put together for the log message below; the marker itself comes from the unit's slot array.
    const cv::Str path = cv::Concat({cv::Str(CV_LIT(BattleCommand::kMarkerPrefix)),
                                     action->skill != nullptr ? cv::Str(action->skill->assetName) : cv::Str(cv::EmptyString())});
    const char* fault = nullptr;
    // The order matters: the components are asked for only once the marker is known to be live,
    // and the first fault found is the one reported.
    if (!PlayController::IsLive(marker))
        fault = "no effect marker";
    else if (!PlayController::IsLive(marker->GetComponent<SkillFxPresenter>()))
        fault = "an effect marker without a presenter";
    else if (!PlayController::IsLive(marker->GetComponent<SkillFxSettings>()))
        fault = "an effect marker without settings";
    if (fault != nullptr)
    {
        // Nothing is shown; the skill's hits resolve all the same, so the turn goes on.
        GameLog::Error(cv::Format(CV_LIT(u"Play controller: skill {0} has {1} at {2}; nothing is shown"), skillId,
                                    cv::Str(fault), path));
        return;
    }
    VexraEngine::Transform* placed = marker->get_transform();
    // The effect is placed on the cell of the unit that uses the skill; its targets reach it as
    // messages further down. Without a field the unit's own world position serves.
    if (GameSceneManager* manager = GameSceneManager::GetExisting())
        placed->set_position(manager->GetCellTopPosition(unit->GetCell()));
    else
        placed->set_position(unit->field.GetWorldPoint());
    if (VexraEngine::Transform* model = unit->field.GetModel())
        placed->set_rotation(VexraEngine::Quaternion::LookRotation(model->get_forward(), Vector3f(0.0f, 1.0f, 0.0f)));
    marker->SetActive(true);
    // The current action's blows wait for this effect's hits; armed before the targets arrive, since
    // a presenter may hit (or end) as it hears them.
    if (action == play.currentAction)
    {
        // Closes an effect that is still armed before the fields are overwritten; otherwise its
        // action would lose track of its hits.
        play.FinishSkillEffect();
        play.skillEffectAction = action;
        play.skillEffectMarker = marker;
        play.skillEffectTarget = unit->Partner;
        play.skillEffectStruck = cv::New<cv::List<BattleUnit*>>();
        ++play.skillEffectsArmed;
    }
    cv::List<GridCell>* cells = unit->ActiveSkill != nullptr ? unit->ActiveSkill->GetAreaCells() : nullptr;
    if (cells == nullptr)
        cells = cv::New<cv::List<GridCell>>();
    // The receivers get at least one cell: an empty area is replaced by the target cell.
    if (cells->get_Count() == 0)
        cells->Add(unit->SkillTargetCell);
    const int32_t dontRequireReceiver = static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver);
    marker->SendMessage(cv::Str(EffectNames::kTargetsMessage), cells, dontRequireReceiver);
    marker->SendMessage(cv::Str(EffectNames::kLevelMessage), cv::BoxValue(unit->skills.SlotLevel(action->slot)),
                        dontRequireReceiver);
    ++play.skillEffectsStarted;
}

void PlayActions::LoadSlotMarker(SkillAction* action)
{
    BattleUnit* unit = action->unit;
    // Nothing is loaded without a registered loader, a named skill or a valid slot.
    // StartSkillEffect then finds no marker and logs that.
    if (BattleUnit::SlotMarkerLoaded == nullptr || action->skill == nullptr ||
        cv::Str::IsNullOrEmpty(action->skill->assetName) || action->slot < 0 ||
        action->slot >= BattleCommand::kSlotCount)
        return;
    if (unit->SlotMarkers == nullptr)
        unit->SlotMarkers = cv::Array<System::Object*>::New(BattleCommand::kSlotCount);
    // The array may have been made elsewhere with another length, so the slot is checked against
    // it again. A live marker is kept, which makes repeated uses of the skill load it just once.
    if (action->slot >= unit->SlotMarkers->Length() || PlayController::IsLive((*unit->SlotMarkers)[action->slot]))
        return;
    (*unit->SlotMarkers)[action->slot] =
        BattleUnit::SlotMarkerLoaded(cv::Concat({cv::Str(CV_LIT(BattleCommand::kMarkerPrefix)), action->skill->assetName}));
}

VexraEngine::GameObject* PlayActions::InstantiateSlotMarker(cv::Str path)
{
    auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(path);
    if (!PlayController::IsLive(prefab))
        return nullptr;
    auto* made = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab));
    if (!PlayController::IsLive(made))
        return nullptr;
    // The copy takes the prefab's own name and stays inactive until ShowSkillArea or
    // StartSkillEffect turns it on. A null result means that the prefab or the copy could not be
    // had.
    made->set_name(prefab->get_name());
    made->SetActive(false);
    return made;
}

// --- running an action ------------------------------------------------------------------------------

void PlayActions::ExecuteAction(SkillAction* action)
{
    if (action == nullptr || action->unit == nullptr || !action->unit->onField)
        return;
    BattleUnit* unit = action->unit;
    // Remembered for RestoreInspectedClip, which later gives this unit its default strike clip
    // back.
    play.inspectedUnit = unit;
    // Checked again, since the unit's reach or cost may have changed after the aim began. A
    // refused action is ended here, so it does not remain current and hold up the turn.
    if (!ValidateAction(unit))
    {
        EndAction(action);
        return;
    }
    if (action->kind == SkillAction::kAimed)
    {
        // With entries still pending the action neither costs anything nor ends; it stays as it
        // is.
        if (unit->PendingCount > 0)
            return;
        // The fraction is cut off, not rounded: a cost of 45 at 50 percent gives 22.5 and takes
        // 22. ValidateAction has made sure that the result fits.
        const int32_t cost =
            TruncToInt32(double(unit->SkillCostPercent) / 100.0 * double(unit->skills.GetSkillCost(action->slot)));
        if (cost != 0)
        {
            // A skill paid with hit points takes them; any other its skill points.
            if (action->skill != nullptr && action->skill->kindKey == cv::Str(kHpCostKind))
                unit->ChangeHpAndRefresh(false, -float(cost));
            else
                unit->ChangeSpRaw(-cost, false);
            unit->RaiseAmount(-cost);
        }
        // Told after the cost is taken and before the effect and the routine start, so it finds
        // the unit's points already reduced.
        if (unit->ActiveSkill != nullptr)
            unit->ActiveSkill->OnUsed(&play);
        if (GameSceneManager* manager = GameSceneManager::GetExisting())
            play.effects.MoveCameraTo(manager->GetCellTopPosition(unit->SkillTargetCell), kCameraSpeed);
        if (!unit->IsOpposing() && !unit->GetTeam())
            ShowUnitPanel(unit);
        play.stage.SetInputLocked(true);
        // The slot's look: its sound and effect, then its routine.
        LoadSlotMarker(action);
        // The marker has just been loaded because StartSkillEffect needs it. The effect in turn
        // must be armed before StartActionRoutine, as the action's blows wait for its hits.
        SkillVisual* visual = PlayAttacks::SlotVisual(unit, action->slot);
        play.attacks.PlaySkillVisual(unit, visual);
        StartSkillEffect(action);
        play.effects.SetUnitRing(unit, 0);
        if (PlayController::IsLive(play.aimMarker))
            play.aimMarker->get_gameObject()->SetActive(false);
        play.aimShown = false;
        play.attacks.StartActionRoutine(action, visual);
    }
    else
    {
        // A plain action points at the unit's own cell, so ShowSkillArea and the final move below
        // do not pick up a target left by an earlier aimed skill.
        unit->SkillTargetCell = unit->GetCell();
        play.effects.SetUnitRing(unit, 0);
        ShowActionInfo(action);
        play.skillInfoShown = false;
        // An immediate action shows its area and starts no attack routine here.
        if (action->immediate)
            ShowSkillArea(action);
        else
        {
            // OnActionFinished sets the speed back to 1.
            if (unit->HasAnimator())
                unit->SetAnimatorSpeed(kPlainActionSpeed);
            SkillVisual* visual = PlayAttacks::SlotVisual(unit, action->slot);
            play.attacks.PlaySkillVisual(unit, visual);
            // A plain attack with the partner flag starts from its partner's position.
            if (visual != nullptr && visual->partner && unit->HasAnimator())
                if (BattleUnit* partner = unit->get_Partner(); partner != nullptr && ActionHasTransform(partner) &&
                                                               ActionHasTransform(unit))
                    unit->root->set_position(partner->root->get_position());
            // The clip routine needs both a visual and an animator to play it on. Without them, as
            // in headless battles, the action's own routine carries the attack.
            if (visual != nullptr && unit->HasAnimator() && PlayController::IsLive(&play))
                play.StartCoroutine(play.attacks.CreateAttackRoutine(unit, visual->clipKey, false));
            else
                play.attacks.StartActionRoutine(action, visual);
        }
        if (PlayController::IsLive(play.aimMarker))
            play.aimMarker->get_gameObject()->SetActive(false);
        play.aimShown = false;
    }
    // Both kinds of action end with this move towards the target cell. For a plain action that is
    // the cell the unit stands on.
    if (GameSceneManager* manager = GameSceneManager::GetExisting(); manager != nullptr && !unit->field.IsGone())
        unit->field.MoveTowards(manager->GetCellTopPosition(unit->SkillTargetCell), 100.0f);
}

// --- the queue ----------------------------------------------------------------------------------

bool PlayActions::UnitHasRunningAction(BattleUnit* unit)
{
    // Finished actions can still be in the list until EndAction removes them, so being listed is
    // not enough to count as running.
    for (SkillAction* active : *play.startedActions)
        if (active != nullptr && active->unit == unit && !active->IsFinished())
            return true;
    return false;
}

void PlayActions::EnqueueAction(SkillAction* action)
{
    // Null is kept out of the queue because OnActionFinished reads each waiting entry's unit
    // without a check.
    if (action != nullptr)
        play.waitingActions->Add(action);
}

void PlayActions::ReactivateAction()
{
    if (play.currentAction == nullptr)
        return;
    // When the unit is busy with another action, the current one is queued instead of started. An
    // action already in the list is not held back by its own entry.
    if (UnitHasRunningAction(play.currentAction->unit) && !play.startedActions->Contains(play.currentAction))
    {
        EnqueueAction(play.currentAction);
        return;
    }
    if (!play.startedActions->Contains(play.currentAction))
        play.startedActions->Add(play.currentAction);
    play.currentAction->Start();
    // Set after Start, so this value is the one that stands. DropUnusedAim takes any value other
    // than 0 as a sign that the aim was used.
    play.currentAction->finished = SkillAction::kRunning;
    play.currentAction->unit->SetActionState(1);
    play.currentAction->unit->acting = true;
}

void PlayActions::EndAction(SkillAction* action)
{
    // Null means the current action, which is taken out of currentAction before it is ended.
    if (action == nullptr)
    {
        action = play.currentAction;
        play.currentAction = nullptr;
        if (action == nullptr)
            return;
    }
    if (action->kind == SkillAction::kAimed)
    {
        play.skillInfoShown = false;
        EndAim(action->unit);
        // The aimed area goes with the aim (else it stayed drawn into the next unit's turn).
        ClearHighlight();
    }
    if (action->IsRunning())
        action->Stop();
    // Entries match by identity or by the same name, so one call can remove several of them;
    // walking from the back keeps the remaining indices right.
    for (int32_t i = play.startedActions->get_Count() - 1; i >= 0; --i)
    {
        SkillAction* active = (*play.startedActions)[i];
        if (active == action || (active != nullptr && !active->nameText.IsNull() && active->nameText == action->nameText))
            play.startedActions->RemoveAt(i);
    }
    // A newer current action is left alone when an older one ends.
    if (action == play.currentAction)
        play.currentAction = nullptr;
    if (action->unit != nullptr)
        action->unit->SetActionState(2);
}

void PlayActions::EndAllActions()
{
    // Every active action ends, however EndAction shortens the list as it goes.
    while (play.startedActions->get_Count() > 0)
    {
        SkillAction* active = (*play.startedActions)[0];
        const int32_t before = play.startedActions->get_Count();
        EndAction(active);
        // If the list did not shrink, as can happen with a null entry that makes EndAction turn to
        // the current action, the front entry is removed by hand. Each round therefore shortens
        // the list and the loop ends.
        if (play.startedActions->get_Count() == before)
            play.startedActions->RemoveAt(0);
    }
    if (play.currentAction != nullptr)
        EndAction(play.currentAction);
    // Waiting actions are dropped without being started, and this comes last so that nothing
    // queued during the ending survives.
    play.waitingActions->Clear();
}

bool PlayActions::HasActionInProgress()
{
    for (int32_t i = 0; i < play.startedActions->get_Count(); ++i)
    {
        SkillAction* active = (*play.startedActions)[i];
        if (active == nullptr)
            continue;
        // This is more than a query: an entry whose unit is missing or has a controllerState of 0
        // or less is detached and removed, and the answer is false at once. Entries behind it are
        // looked at on the next call.
        if (active->unit != nullptr && active->unit->controllerState > 0)
        {
            if (active->IsRunning())
                return true;
            continue;
        }
        active->unit = nullptr;
        play.startedActions->RemoveAt(i);
        return false;
    }
    return false;
}

void PlayActions::OnActionFinished(int64_t unitData)
{
    SkillAction* finished = nullptr;
    // The unit's first unfinished action is meant. When none matches, the current action is taken,
    // whichever unit it belongs to.
    for (SkillAction* active : *play.startedActions)
        if (active != nullptr && active->unit != nullptr && active->unit->GetControllerData() == unitData &&
            !active->IsFinished())
        {
            finished = active;
            break;
        }
    if (finished == nullptr)
        finished = play.currentAction;
    if (finished == nullptr)
        return;
    BattleUnit* unit = finished->unit;
    unit->hitCounter = 0;
    if (unit->HasAnimator())
        unit->SetAnimatorSpeed(1.0f);
    if (finished->kind == SkillAction::kPlain)
        MaterialEffectManager::get_Instance()->Tick();
    else if (unit->GetTeam() || unit->IsOpposing())
        unit->SetActionState(2);
    finished->Stop();
    // After the acting unit's action the view goes back to it. BuildMoveTargets with false just
    // clears the drawn cells here.
    if (play.battleMode && unit == play.actingUnit)
    {
        play.FocusCamera(unit, 1.0f);
        BuildMoveTargets(unit, false);
        if (finished->kind != SkillAction::kPlain)
            ShowActiveMarker();
    }
    // The next pending action, unless its unit still runs one (then the one after it).
    SkillAction* next = nullptr;
    for (int32_t i = 0; i < play.waitingActions->get_Count(); ++i)
    {
        SkillAction* waiting = (*play.waitingActions)[i];
        // The unit that has just finished may go on with its own next action; any other unit must
        // be free. With A2 and B1 waiting while A still runs an action, B1 is taken and A2 keeps
        // its place at the front.
        if (waiting->unit != unit && UnitHasRunningAction(waiting->unit))
            continue;
        next = waiting;
        play.waitingActions->RemoveAt(i);
        break;
    }
    if (next == nullptr)
    {
        // The turn ends when no opponent is left or when the action was the turn-ending one.
        // Otherwise just the action ends and the unit keeps its turn.
        if (BattleUnitList::get_Instance()->CountOpponents(unit) == 0 || finished->nameText == cv::Str(kTurnEndAction))
            play.EndUnitTurn(unit);
        EndAction(finished);
        return;
    }
    // Must come before the next action is listed: EndAction removes started entries by name as
    // well, and would drop a next action that uses the same skill.
    EndAction(finished);
    if (!play.startedActions->Contains(next))
        play.startedActions->Add(next);
    next->Start();
    next->finished = SkillAction::kRunning;
    play.currentAction = next;
}

void PlayActions::OnTargetChosen(int64_t unitData)
{
    if (play.currentAction == nullptr)
    {
        // Outside battle, with no action to show, the camera simply goes to the first unit of the
        // list.
        if (!play.battleMode)
            if (BattleUnit* first = BattleUnitList::get_Instance()->GetAt(0))
                play.FocusCamera(first, kCameraSpeed);
        return;
    }
    // A started action of the given unit takes precedence; the current one is the fallback.
    SkillAction* entry = play.currentAction;
    for (SkillAction* active : *play.startedActions)
        if (active != nullptr && active->unit != nullptr && active->unit->GetControllerData() == unitData)
        {
            entry = active;
            break;
        }
    ShowSkillArea(entry);
}

void PlayActions::DropUnusedAim(BattleUnit* next)
{
    SkillAction* action = play.currentAction;
    // A running or finished use, one the automatic play started, one waiting for its effect's
    // hits and the next unit's own aim are kept.
    if (action == nullptr || action->unit == nullptr || action->unit == next || action->finished != 0 ||
        action == play.skillEffectAction || play.startedActions->Contains(action))
        return;
    GameLog::Info(cv::Format(CV_LIT(u"Play controller: {0}'s aimed skill {1} went unused; the aim ends with its turn"),
                             action->unit->GetDisplayName(), action->skill != nullptr ? action->skill->id : 0));
    // The aim and the cells are cleared here because EndAction does so just for aimed actions,
    // while BeginAim is also run for plain ones.
    EndAim(action->unit);
    ClearHighlight();
    action->Stop();
    EndAction(action);
}

void PlayActions::CancelAim()
{
    if (play.actingUnit == nullptr)
        return;
    if (PlayController::IsLive(play.aimMarker))
        play.aimMarker->get_gameObject()->SetActive(false);
    play.aimShown = false;
    // Brings back the move cells from the records built earlier, in place of the skill's area.
    ShowTargetCells(play.actingUnit);
    play.FocusCamera(play.actingUnit, kCameraSpeed);
    // The unit turns back to its partner, provided that partner has controller data. The held
    // field makes a new turn replace one still under way.
    if (BattleUnit* partner = play.actingUnit->get_Partner(); partner != nullptr && partner->GetControllerData() != 0)
        StartHeldRoutine(play.turnToRoutine, CreateTurnTowardRoutine(play.actingUnit, partner->field.GetWorldPoint()));
    PlayActionCue(PlayActionLink::kCancelCue);
    if (play.currentAction != nullptr)
        play.startedActions->Remove(play.currentAction);
    // Besides the ring and the texts this unlocks the input. The action is then simply forgotten:
    // it is not stopped, since an aim that is not running has nothing to stop.
    EndAim(play.actingUnit);
    play.currentAction = nullptr;
}

void PlayActions::ShowUnitPanel(BattleUnit* unit)
{
    // The panel is for units of category 0 on the field that have a skill in their current slot;
    // for others the call does nothing.
    if (unit == nullptr || !unit->onField || unit->GetCategory() != 0 || CurrentSkill(unit) == nullptr)
        return;
    if (actionLink.refreshUnitPanel != nullptr)
        actionLink.refreshUnitPanel(unit);
}

void PlayActions::ShowActiveMarker()
{
    // Records whether the marker is wanted, even if there is no live marker or body to place it
    // on.
    play.activeMarkerShown = play.actingUnit != nullptr;
    if (!play.activeMarkerShown || !PlayController::IsLive(play.activeMarker) || play.actingUnit->field.IsGone() || play.actingUnit->root == nullptr)
        return;
    play.activeMarker->set_position(play.actingUnit->root->get_position());
    play.activeMarker->get_gameObject()->SetActive(true);
}

void PlayController::EndUnitTurn(BattleUnit* unit)
{
    if (unit == nullptr)
        unit = actingUnit;
    if (unit == nullptr)
        return;
    unit->set_Marker(true);
    if (endedUnitTurns == nullptr)
        endedUnitTurns = cv::New<cv::List<BattleUnit*>>();
    endedUnitTurns->Add(unit);
    // At most one of these branches runs. With actions still waiting this call just empties the
    // queue; the battle's link is told when the queue is empty, and the controller's own machine
    // is the fallback when no link is registered.
    if (waitingActions->get_Count() > 0)
        waitingActions->Clear();
    else if (actionLink.endUnitTurn != nullptr)
        actionLink.endUnitTurn(unit);
    // Without the battle state machine (the actions' link) the controller's machine ends the turn
    // it runs for this unit (its turn unit's, or the unit its state acts for).
    else if (commandStateMachine != nullptr && commandStateMachine->get_Current() != nullptr &&
             (commandStateMachine->TurnUnit == unit || commandStateMachine->get_Current()->Unit == unit))
        commandStateMachine->EndTurn(unit);
    // Reached from each branch above, so the panel is refreshed however the turn was handled.
    actions.ShowUnitPanel(unit);
}

// --- held routines --------------------------------------------------------------------------------

void PlayActions::StartHeldRoutine(PlayRoutine*& field, PlayRoutine* routine)
{
    // The field is taken by reference so that the controller's own pointer is replaced. The old
    // routine is disposed first, which leaves one running per field; a null routine just clears
    // it.
    if (field != nullptr)
        field->Dispose();
    field = routine;
    if (routine != nullptr)
        play.StartCoroutine(routine);
}

PlayRoutine* PlayActions::CreateTurnTowardRoutine(BattleUnit* unit, Vector3f point)
{
    return PlayRoutine::Make(TurnTowardSteps(unit, point));
}

void PlayActions::SwapStrikeClip(BattleUnit* unit, cv::Str clipKey)
{
    // The strike slot takes the clip found under the key, and an empty key clears the slot. The
    // state below is played even for a unit without an override controller.
    if (VexraEngine::AnimatorOverrideController* clips = unit->field.GetOverrideController(); PlayController::IsLive(clips))
        clips->set_Item(cv::Str(CV_LIT(kStrikeClipSlot)), cv::Str::IsNullOrEmpty(clipKey) ? nullptr : clips->get_Item(clipKey));
    unit->PlayStateHash(HashedNames::Get(HashedNames::kJump), false);
}

void PlayActions::RestoreInspectedClip()
{
    // Checked in full here because SwapStrikeClip reads the unit's field without a test and would
    // play its state even with no clips to restore.
    if (play.inspectedUnit == nullptr || play.inspectedUnit->field.IsGone() || !PlayController::IsLive(play.inspectedUnit->field.GetOverrideController()))
        return;
    SwapStrikeClip(play.inspectedUnit, cv::Str(CV_LIT(kDefaultStrikeClip)));
}

void PlayActions::StartClipRestore(BattleUnit* unit, cv::Str clipKey)
{
    if (unit == nullptr)
        return;
    // One restore is held for the whole controller: a second call disposes the one still waiting,
    // even if that was for another unit.
    StartHeldRoutine(play.clipRestoreRoutine, CreateClipRestoreRoutine(unit, clipKey));
}

PlayRoutine* PlayActions::CreateClipRestoreRoutine(BattleUnit* unit, cv::Str clipKey)
{
    return PlayRoutine::Make(ClipRestoreSteps(unit, clipKey));
}
}  // namespace Game
