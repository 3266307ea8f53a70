#pragma once
// The small functions the play controller hands to list searches and to the unit list's per-unit
// loops, each a closure object: its captured values are fields, its function a method the
// controller wraps in a delegate (cv::Bind). One closure a search; the controller fills the
// fields and passes the bound method.
//
//     auto* match = Game::DestinationMatch::Make(cell);
//     CellAction* open = entries->Find(cv::Bind<&Game::DestinationMatch::IsOpenAt>(match));
//
//     closure             fields                 operation
//     TappedEntryMatch    cell                   Matches (entry): the entry's cell is the cell
//     DestinationMatch    cell                   IsAt (entry); IsOpenAt (entry): at the cell, and
//                                                its code is 6 or an open code (OpenCode)
//     PathBlockCheck      found, cell            Visit (unit): found is set when the unit stands on
//                                                the cell
//     MountRecordMatch    value                  Matches (level curve row): its level is the value
//     ValueMatch          value                  Matches (skill row): its id is the value
//     IdMatch             value                  Matches (character row): its id is the value
//     NameMatch           name                   Matches (character row): its nameKey equals the
//                                                name, ordinally (an absent name matches an absent key)
//     ReservedCellsCheck  allInPlace, owner      Check (unit, index): a unit within the owner's
//                                                readyCells keeps allInPlace only on its cell with its
//                                                motion-end flag set; every unit's flag is cleared.
//                                                ResetWait: the owner's stallCount 0
//     UnitSnapshot        records, owner         Add (unit): a UnitRecord of the unit appended
//     FaceAll             point                  Visit (unit): one turning step towards the point
//     ReachScope          unit, range            MarkTargets (other): the unit's action entries
//                                                that reach the other (see below)
//     DeferredResolve     target, actor, kind,   Run: the owner resolves the actor's action of the
//                         slot, fixedPower,      kind at the slot on the target (ResolveAction),
//                         owner                  unless the target's controller state is negative
//                                                by then (the slot action's motion calls it back)
//     CaptureScope        unit, actionArg, owner no operation: what a skill use captures for the
//                                                closure nested in it (SameUseMatch)
//     SameUseMatch        scope                  Matches (skill use): the use is the scope's unit's,
//                                                with the scope's action argument
//     ChargeReach         reached                Reach: reached is set (a charge's motion calls it
//                                                when it has reached its targets)
//
// A closure that captures from two nested scopes is two objects: the outer one (CaptureScope)
// holds the outer values, the inner one its own and a reference to the outer one.
//
// Cells compare as one 64-bit value (both halves equal). ReachScope's range is 3, or the unit's
// reach value + 1 when that value exceeds 2; MarkTargets leaves out an excluded other; for a leading
// enemy (HasKind1Record) every cell of pattern 2 around its cell is a centre, else its cell alone,
// and each cell r of the unit's area pattern around a centre whose grid distance (|dx| + |dy|) to
// the unit's cell is below range, with no unit but the unit on it and a tile under it, adds the
// other to the unit's entry at r; an other reached from its own cell also joins the unit's target
// cycle. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/CellAction.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class BattleUnit;
class CellAction;
class PlayController;
class CharacterRecord;
class SkillRecord;
class SkillAction;
class LevelCurveRecordA;

class TappedEntryMatch final : public System::Object
{
public:
    GridCell cell;
    static TappedEntryMatch* Make(GridCell at);
    bool Matches(CellAction* entry);
    CV_CLASS(TappedEntryMatch, System::Object, CV_NONSERIALIZED(cell), CV_METHODS(Matches));
};

class DestinationMatch final : public System::Object
{
public:
    GridCell cell;
    static DestinationMatch* Make(GridCell at);
    bool IsAt(CellAction* entry);
    bool IsOpenAt(CellAction* entry);
    // The open codes: a cell to move to (7) and a skill's target cell (10 to 30).
    static bool OpenCode(int32_t code) { return code == 7 || (code >= 10 && code <= 30); }
    CV_CLASS(DestinationMatch, System::Object, CV_NONSERIALIZED(cell), CV_METHODS(IsAt, IsOpenAt));
};

class PathBlockCheck final : public System::Object
{
public:
    bool found = false;
    GridCell cell;
    static PathBlockCheck* Make(GridCell at);
    void Visit(BattleUnit* unit);
    CV_CLASS(PathBlockCheck, System::Object, CV_NONSERIALIZED(found, cell), CV_METHODS(Visit));
};

class MountRecordMatch final : public System::Object
{
public:
    int32_t value = 0;
    bool Matches(LevelCurveRecordA* record);
    CV_CLASS(MountRecordMatch, System::Object, CV_NONSERIALIZED(value), CV_METHODS(Matches));
};

class ValueMatch final : public System::Object
{
public:
    int32_t value = 0;
    bool Matches(SkillRecord* record);
    CV_CLASS(ValueMatch, System::Object, CV_NONSERIALIZED(value), CV_METHODS(Matches));
};

class IdMatch final : public System::Object
{
public:
    int32_t value = 0;
    bool Matches(CharacterRecord* record);
    CV_CLASS(IdMatch, System::Object, CV_NONSERIALIZED(value), CV_METHODS(Matches));
};

class NameMatch final : public System::Object
{
public:
    cv::Str name;
    bool Matches(CharacterRecord* record);
    CV_CLASS(NameMatch, System::Object, CV_NONSERIALIZED(name), CV_METHODS(Matches));
};

class ReservedCellsCheck final : public System::Object
{
public:
    bool allInPlace = true;
    // The play controller (its behaviour: the controller's class includes this header).
    VexraEngine::MonoBehaviour* owner = nullptr;
    void Check(BattleUnit* unit, int32_t index);
    void ResetWait();
    CV_CLASS(ReservedCellsCheck, System::Object, CV_NONSERIALIZED(allInPlace, owner), CV_METHODS(Check, ResetWait));
};

// One unit as the snapshot records it: its controller object, the controller's state, its second
// state value and its entry count.
class UnitRecord final : public System::Object
{
public:
    System::Object* controller = nullptr;
    int32_t controllerState = 0;
    int32_t secondState = 0;
    int32_t entryCount = 0;
    CV_CLASS(UnitRecord, System::Object, CV_NONSERIALIZED(controller, controllerState, secondState, entryCount));
};

class UnitSnapshot final : public System::Object
{
public:
    cv::List<UnitRecord*>* records = nullptr;
    VexraEngine::MonoBehaviour* owner = nullptr;
    void Add(BattleUnit* unit);
    CV_CLASS(UnitSnapshot, System::Object, CV_NONSERIALIZED(records, owner), CV_METHODS(Add));
};

class FaceAll final : public System::Object
{
public:
    Vector3f point = Vector3f::zero;
    void Visit(BattleUnit* unit);
    CV_CLASS(FaceAll, System::Object, CV_NONSERIALIZED(point), CV_METHODS(Visit));
};

class ReachScope final : public System::Object
{
public:
    BattleUnit* unit = nullptr;
    int32_t range = 3;
    // The scope of the unit: its range from its reach value (see the header).
    static ReachScope* Make(BattleUnit* unit, int32_t reach);
    void MarkTargets(BattleUnit* other);
    CV_CLASS(ReachScope, System::Object, CV_NONSERIALIZED(unit, range), CV_METHODS(MarkTargets));

private:
    void MarkAround(BattleUnit* other, GridCell centre, bool& found);
};

class DeferredResolve final : public System::Object
{
public:
    BattleUnit* target = nullptr;
    BattleUnit* actor = nullptr;
    int32_t kind = 0;
    int32_t slot = 0;
    float fixedPower = 0;
    // The play controller (its behaviour: the controller's class includes this header).
    VexraEngine::MonoBehaviour* owner = nullptr;
    void Run();
    CV_CLASS(DeferredResolve, System::Object, CV_NONSERIALIZED(target, actor, kind, slot, fixedPower, owner),
             CV_METHODS(Run));
};

class CaptureScope final : public System::Object
{
public:
    BattleUnit* unit = nullptr;
    int32_t actionArg = 0;
    VexraEngine::MonoBehaviour* owner = nullptr;
    CV_CLASS(CaptureScope, System::Object, CV_NONSERIALIZED(unit, actionArg, owner));
};

class SameUseMatch final : public System::Object
{
public:
    CaptureScope* scope = nullptr;
    bool Matches(SkillAction* action);
    CV_CLASS(SameUseMatch, System::Object, CV_NONSERIALIZED(scope), CV_METHODS(Matches));
};

class ChargeReach final : public System::Object
{
public:
    bool reached = false;
    void Reach() { reached = true; }
    CV_CLASS(ChargeReach, System::Object, CV_NONSERIALIZED(reached), CV_METHODS(Reach));
};

void RegisterPlayClosures(cv::Image* image);
}  // namespace Game
