#pragma once
// One reachable cell of a unit in battle as the play controller reads it, in its least form until
// the battle's target lists are built: the cell, its kind code (5: out of reach or a fallen unit's
// cell, 6: an empty cell an action may reach, 7: a cell to move to, 10-30: a skill's target cell)
// and the units standing on it. Reset puts the kind back to the one it was made with (the marker's
// reset of a record a release did not pick). The units are held as objects (a unit lists its
// records, and the two classes cannot each name a list of the other at registration). Main
// thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class BattleUnit;

class CellAction final : public System::Object
{
public:
    GridCell cell;
    int32_t kind = 0;
    int32_t madeKind = 0;
    // The grid distance (the larger of the two axis differences) from the unit that made it.
    int32_t distance = 0;
    cv::List<System::Object*>* units = nullptr;
    // The action the entry applies to its owner when it is used (a passive skill action or a
    // recovery record; null for none), and the unit whose entry it is.
    System::Object* attached = nullptr;
    System::Object* owner = nullptr;

    static CellAction* Make(GridCell at, int32_t kindCode)
    {
        CellAction* entry = cv::New<CellAction>();
        entry->cell = at;
        entry->kind = entry->madeKind = kindCode;
        entry->units = cv::New<cv::List<System::Object*>>();
        return entry;
    }
    void AddTarget(System::Object* unit) { units->Add(unit); }
    // The entry's action code (its kind), as the field's markers read it.
    int32_t get_Code() const { return kind; }
    // The kinds of the battle's reach: a cell reached at a distance of 2 or more, one from which
    // the unit can strike, its own cell or one next to it, an ally's cell it may swap with, an
    // ally's cell whose unit it may move onto its own (Passive/ActionEntryFactory.h attaches the
    // place exchange of the last two).
    static constexpr int32_t kReachable = 5, kStrike = 6, kNear = 7, kSwap = 8, kDisplace = 9;
    static CellAction* Make(GridCell at, int32_t kindCode, int32_t gridDistance)
    {
        CellAction* entry = Make(at, kindCode);
        entry->distance = gridDistance;
        return entry;
    }
    // An opponent that can be struck from the cell: any kind but a swap becomes a strike cell.
    void AddOpponent(System::Object* unit)
    {
        units->Add(unit);
        if (kind != kSwap)
            kind = madeKind = kStrike;
    }
    // The first unit on the cell; null when none.
    BattleUnit* FirstUnit() const;
    void Reset() { kind = madeKind; }
    // The kind of an entry that was used.
    static constexpr int32_t kConsumed = 31;
    // The entry is used: unless already used, its attached action is applied to the owner (a
    // kind 7 or 29 entry sets the owner's FirstCommand first); then its kind becomes kConsumed.
    void Consume();
    // A mark of the mode: a swap entry (kind 8) keeps its kind; any other takes the mode and, for
    // modes 8, 9 and 11 to 30, the object as its attached action. A strike entry (kind 6) takes a
    // mode from 10 to 30 at once; any other mode it takes only when its first unit is there and
    // out of the fight (the list is then cleared), or, with no unit on it, with force: it stays
    // engaged while its first unit is active. Mode 7 attaches, in place of the object, the
    // owner's strike: trigger parameters for the owner with its StrikeValue, which Consume applies
    // to the owner (nothing is attached without an owner).
    void Mark(int32_t mode, System::Object* object, bool force);
    // A strike's value: 1 for the unit of model kFixedStrikeModel; else base + trunc(bonus) +
    // trunc(factor x (attack / 1000)) in single precision, the base (cut to an integer) and the
    // factor being the system parameters MasterTexts::kParamStrikeBase and kParamStrikeFactor of
    // the parameter store (a missing or non-numeric one counts 0 and is logged), the bonus
    // BattleUnit::GetStrikeBonus and the attack the controller's.
    static float StrikeValue(BattleUnit* owner);
    static constexpr int32_t kFixedStrikeModel = 422117;
    // The kinds of a skill's area (11 to 30): their entries carry the caller's action.
    static bool IsAreaCode(int32_t code) { return code >= 11 && code <= 30; }
    // The entry is done (kConsumed) without applying what it carries.
    void MarkDone() { kind = kConsumed; }
    // The entry waits on the unit: a swap entry keeps its kind; any other becomes a strike entry
    // whose units drop those no longer active (from the last to the first) and take the unit, and
    // it carries nothing.
    void Engage(BattleUnit* unit);
    // One planning pass over the entry; true while it stands, false when it fell back (FallBack).
    // A strike entry keeps its units still active and stands while one is left. A swap entry
    // stands while its units are all active, the owner has no restraining status
    // (BattleUnit::HasStatusGroup1), a unit that is no opponent of the owner stands on the cell
    // with neither status group, and the owner's move area around that unit's cell and that
    // unit's move area around the owner's cell each hold an opponent of the owner without the
    // marker component; a fallen swap entry keeps its kind (Mark leaves it) and loses its units.
    // An area entry (11 to 30) probes the player units then the engaged enemies, the owner aside,
    // for the first in the owner's move area around the cell (a leading enemy by any cell of
    // pattern 2 around its own cell): by the reach mode of the owner's attack kind (ReachMode), with
    // none found it stands in modes 2 and 3 and else takes the fall back's kind with its units
    // cleared, and with one found it stands in mode 1 and else engages it; it answers true either
    // way. Every other kind stands.
    bool Refresh();
    // The reach mode of an attack kind: 1, 2, 3 and 4 give 1, 3, 2 and 1; any other 0.
    static int32_t ReachMode(int32_t attackKind);
    // The fall back of a planning pass: the mark of a near cell (kind 7, within a Manhattan
    // distance of 1 from the owner) or a reachable one (5) with force, the units cleared; false.
    bool FallBack();
    bool SwapStands(BattleUnit* unit);
    BattleUnit* FirstUnitInArea(BattleUnit* unit);
    CV_CLASS(CellAction, System::Object, CV_NONSERIALIZED(cell, kind, madeKind, distance, units, attached, owner));
};
}  // namespace Game
