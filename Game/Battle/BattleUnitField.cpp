// A unit on the field (its model, turns, world point and renderer) and the play controller's
// reachable-cell records of it.
#include "Game/Battle/BattleUnitField.h"

#include "Game/Battle/BattleUnit.h"

#include <cmath>
#include <cstdlib>

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Passive/SkillActions.h"
#include "Game/Battle/CellAction.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/MasterTable.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// The horizontal or full turn of the model's local rotation towards the point.
bool TurnModel(BattleUnitField& field, BattleUnit& unit, float rate, Vector3f point, bool flat)
{
    VexraEngine::Transform* model = field.GetModel();
    if (model == nullptr)
        return false;
    Vector3f d = point - unit.GetPosition();
    if (flat)
        d.y = 0;
    // The squared length is tested, so anything nearer than 0.00001 counts as the same point; a
    // look rotation needs a direction.
    if (d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f)
        return false;
    const Quaternionf look = VexraEngine::Quaternion::LookRotation(flat ? Vector3f(d.x, 0, d.z) : d, Vector3f(0, 1, 0));
    // Each call covers a fraction of the turn that is left: at rate 8 and a frame of 0.02 s that
    // is 0.16, so callers repeat it every frame and the turn slows as it closes in.
    model->set_localRotation(
        VexraEngine::Quaternion::Lerp(model->get_localRotation(), look, VexraEngine::Time::get_deltaTime() * rate));
    // True means a step was applied, not that the model now faces the point.
    return true;
}
}  // namespace

VexraEngine::Transform* BattleUnitField::GetModel()
{
    VexraEngine::Transform* root = unit.root;
    // The Ref comparison also catches a transform that was destroyed while the raw pointer is
    // still set, so the child count is read on a live object only.
    if (cv::Ref<VexraEngine::Transform>(root) == nullptr || root->get_childCount() == 0)
        return nullptr;
    return root->GetChild(0);
}

VexraEngine::AnimatorOverrideController* BattleUnitField::GetOverrideController()
{
    VexraEngine::Transform* body = GetModel();
    if (body == nullptr)
        return nullptr;
    VexraEngine::Animator* animator = body->GetComponent<VexraEngine::Animator>();
    if (animator == nullptr)
        return nullptr;
    // A controller of another type gives null through the cast.
    return cv::As<VexraEngine::AnimatorOverrideController>(animator->get_runtimeAnimatorController());
}

void BattleUnitField::MoveTowards(Vector3f point, float rate)
{
    VexraEngine::Transform* model = GetModel();
    if (model == nullptr)
        return;
    // Measured from the model's own position, whereas the FaceTowards forms measure from the
    // unit's.
    Vector3f direction = point - model->get_position();
    direction.y = 0.0f;
    // Already there (or too close to have a direction): the model keeps its turn.
    if (direction.x * direction.x + direction.z * direction.z < 1e-10f)
        return;
    const Quaternionf goal = VexraEngine::Quaternion::LookRotation(direction, Vector3f(0, 1, 0));
    model->set_rotation(VexraEngine::Quaternion::Slerp(model->get_rotation(), goal, VexraEngine::Time::get_deltaTime() * rate));
}

bool BattleUnitField::FaceTowards(float rate, Vector3f point) { return TurnModel(*this, unit, rate, point, true); }
bool BattleUnitField::FaceUnit(BattleUnit* other, float rate) { return FaceTowards(rate, other->GetPosition()); }
bool BattleUnitField::FaceTowards3D(float rate, Vector3f point) { return TurnModel(*this, unit, rate, point, false); }
bool BattleUnitField::IsInAnimation24() { return unit.GetStateHash() == HashedNames::Get(HashedNames::kHitAgain); }
bool BattleUnitField::IsInAnimatorState25()
{
    return unit.HasAnimator() && unit.GetStateHash() == HashedNames::Get(HashedNames::kJump);
}

bool BattleUnitField::IsGone() const
{
    // A raw pointer that is set while its Ref compares equal to null marks a destroyed transform;
    // a pointer that was never set fails the first test.
    return unit.root != nullptr && cv::Ref<VexraEngine::Transform>(unit.root) == nullptr;
}

Vector3f BattleUnitField::GetWorldPoint()
{
    if (unit.root != nullptr && !IsGone())
        return unit.root->get_position();
    // The cell lookup is a replaceable function that may be unset, hence the last fallback to the
    // origin.
    if (BattleUnit::CellPosition != nullptr)
        return BattleUnit::CellPosition(unit.cell);
    return Vector3f::zero;
}

void BattleUnitField::SetWorldPosition(float x, float y, float z, float offset)
{
    if (cv::Ref<VexraEngine::Transform>(unit.root) == nullptr)
        return;
    unit.root->set_position(Vector3f(x, y, z));
    ShowRenderer(x, y, z, offset);
}

void BattleUnitField::ShowRenderer(float, float y, float, float offset)
{
    VexraEngine::Renderer* renderer = unit.partRenderer;
    if (cv::Ref<VexraEngine::Renderer>(renderer) == nullptr)
        return;
    // The cutoff is set before the object is activated, so it does not appear with an earlier
    // height: y 2 and offset 0.5 cut at 2.5.
    renderer->get_material()->SetFloat(HashedNames::Get(HashedNames::kCutoff), y + offset);
    renderer->get_gameObject()->SetActive(true);
}
namespace
{
float StrikeParameter(const System::String* name)
{
    const cv::Str key = RowText(name);
    ModelTable* table = ModelTable::get_Instance();
    if (!table->Contains(key))
    {
        GameLog::Error(cv::Format(CV_LIT(u"The data model has no \"{0}\"; a strike cell's value reads it as 0."), key));
        return 0.0f;
    }
    // A text that is no number is logged by the store and gives the default.
    return table->GetFloat(key, 0.0f);
}
}  // namespace

BattleUnit* CellAction::FirstUnit() const
{
    return units != nullptr && units->get_Count() > 0 ? cv::As<BattleUnit>((*units)[0]) : nullptr;
}

// Applies what is attached to the cell at most once: the kind set at the end makes a second call
// skip the effect.
void CellAction::Consume()
{
    if (kind != kConsumed && attached != nullptr)
    {
        auto* unit = cv::As<BattleUnit>(owner);
        // Set before the effect is applied, so code run by the effect already sees it.
        if (unit != nullptr && (kind == kNear || kind == 29))
            unit->FirstCommand = true;
        // A skill action is applied even when the owner is no battle unit and then receives null;
        // trigger parameters need a unit to act on.
        if (auto* action = cv::As<Passive::SkillAction>(attached))
            action->Apply(unit);
        else if (auto* params = cv::As<TriggerParams>(attached); params != nullptr && unit != nullptr)
            unit->ApplyEffect(params);
    }
    // Outside the condition, so a cell with nothing attached is used up too.
    kind = kConsumed;
}

void CellAction::Mark(int32_t mode, System::Object* object, bool force)
{
    if (kind == kSwap)
        return;
    // Modes 10 to 30 replace a strike unconditionally. Any other mode needs the strike to have
    // lost its target: an empty list gives way only with force, and a first unit that is still
    // active keeps the strike even against force.
    if (kind == kStrike && (mode < 10 || mode > 30))
    {
        if (units->get_Count() == 0)
        {
            if (!force)
                return;
        }
        else
        {
            BattleUnit* first = FirstUnit();
            if (first == nullptr || first->IsActiveUnit())
                return;
            units->Clear();
        }
    }
    kind = mode;
    // Modes outside these ranges, kNear apart, leave the earlier attachment in place.
    if (mode == 8 || mode == 9 || (mode >= 11 && mode <= 30))
        attached = object;
    else if (mode == kNear)
        if (auto* unit = cv::As<BattleUnit>(owner); unit != nullptr)
            attached = TriggerParams::Make(StrikeValue(unit), unit, 0, 0);
}

float CellAction::StrikeValue(BattleUnit* owner)
{
    IUnitController* view = owner->GetController();
    if (view != nullptr && view->GetModelId() == kFixedStrikeModel)
        return 1.0f;
    const int32_t base = int32_t(StrikeParameter(&MasterTexts::kParamStrikeBase));
    const float factor = StrikeParameter(&MasterTexts::kParamStrikeFactor);
    const int32_t stat = view != nullptr ? view->GetAttack() : 0;
    const float bonus = view != nullptr ? owner->stats.GetStrikeBonus() : 0.0f;
    // Bonus and scaled attack are cut toward zero separately before adding: base 10, bonus 2.7,
    // factor 25 and attack 1500 give 10 + 2 + 37 = 49, where cutting the whole sum would give 50.
    // Without a controller only the base remains.
    return float(base + int32_t(std::trunc(bonus)) + int32_t(std::trunc(factor * (float(stat) / 1000.0f))));
}


void CellAction::Engage(BattleUnit* unit)
{
    if (kind == kSwap)
        return;
    kind = kStrike;
    // Walks backwards so that a removal does not shift entries still to be visited. Active units
    // keep their order and the new one goes last, so FirstUnit still answers the earliest.
    for (int32_t i = units->get_Count() - 1; i >= 0; --i)
    {
        auto* standing = cv::As<BattleUnit>((*units)[i]);
        if (standing == nullptr || !standing->IsActiveUnit())
            units->RemoveAt(i);
    }
    units->Add(unit);
    attached = nullptr;
}

// Brings the cell in line with the units now standing. False comes only from a strike or swap that
// no longer holds; the area branch answers true even when it falls back.
bool CellAction::Refresh()
{
    if (kind == kStrike)
    {
        for (int32_t i = units->get_Count() - 1; i >= 0; --i)
        {
            auto* standing = cv::As<BattleUnit>((*units)[i]);
            if (standing == nullptr || !standing->IsActiveUnit())
                units->RemoveAt(i);
        }
        return units->get_Count() > 0 || FallBack();
    }
    auto* unit = cv::As<BattleUnit>(owner);
    if (unit == nullptr)
        return true;
    if (kind == kSwap)
        return SwapStands(unit) || FallBack();
    if (!IsAreaCode(kind))
        return true;
    // With nobody in the area, modes 2 and 3 keep the cell as it is while 0 and 1 fall back. With
    // somebody there, mode 1 keeps the area code and the others turn the cell into a strike, which
    // the next Refresh checks by its unit list.
    const int32_t mode = ReachMode(unit->skills.GetAttackKind(unit->CurrentSlot));
    BattleUnit* found = FirstUnitInArea(unit);
    if (found == nullptr)
    {
        if (mode != 2 && mode != 3)
        {
            FallBack();
            units->Clear();
        }
    }
    else if (mode != 1)
        Engage(found);
    return true;
}

// Returns false in every case so that callers can chain it after a failed check. On a swap cell
// Mark does nothing, so only the unit list is emptied.
bool CellAction::FallBack()
{
    auto* unit = cv::As<BattleUnit>(owner);
    const GridCell from = unit != nullptr ? unit->GetCell() : cell;
    // Distance in steps along the axes: from (3,4), cell (4,4) is 1 apart and becomes near, (4,5)
    // is 2 apart and becomes reachable. Without a unit the distance is 0, which gives near.
    const int32_t apart = std::abs(cell.x - from.x) + std::abs(cell.y - from.y);
    // Force is needed because a strike whose list has just been emptied would otherwise refuse the
    // new mode.
    Mark(apart < 2 ? kNear : kReachable, nullptr, true);
    units->Clear();
    return false;
}

// Attack kinds 2 and 3 map crosswise, to modes 3 and 2.
int32_t CellAction::ReachMode(int32_t attackKind)
{
    switch (attackKind)
    {
        case 1:
        case 4:
            return 1;
        case 2:
            return 3;
        case 3:
            return 2;
        default:
            return 0;
    }
}

namespace
{
// An opponent of the owner stands on a cell of the pattern around the centre without the marker
// component.
bool AreaHoldsOpenOpponent(BattleUnit* owner, int32_t pattern, GridCell centre)
{
    BattleUnitList* list = BattleUnitList::get_Instance();
    for (const GridCell& at : *BattleCalc::get_Instance()->GetAreaCells(pattern, centre, true))
        if (BattleUnit* opponent = list->FindOpponentAt(owner, at); opponent != nullptr && !opponent->HasComponentFlag())
            return true;
    return false;
}

// The unit is in the cells: a leading enemy when any cell of pattern 2 around its own cell is, any
// other unit by its cell.
bool InCells(BattleUnit* unit, cv::List<GridCell>* cells)
{
    if (unit->HasKind1Record())
    {
        for (const GridCell& at : *BattleCalc::get_Instance()->GetArea(2, unit->GetCell()))
            if (cells->Contains(at))
                return true;
        return false;
    }
    return cells->Contains(unit->GetCell());
}
}  // namespace

// Only checks whether the swap is possible; nobody is moved here. An empty unit list passes the
// first loop.
bool CellAction::SwapStands(BattleUnit* unit)
{
    for (int32_t i = 0; i < units->get_Count(); ++i)
    {
        auto* standing = cv::As<BattleUnit>((*units)[i]);
        if (standing == nullptr || !standing->IsActiveUnit())
            return false;
    }
    if (unit->HasStatusGroup1())
        return false;
    BattleUnitList* list = BattleUnitList::get_Instance();
    // The opponent test comes first because FindAt searches both sides and would also return an
    // enemy.
    BattleUnit* other = list->FindOpponentAt(unit, cell) == nullptr ? list->FindAt(cell) : nullptr;
    if (other == nullptr || other == unit || other->HasStatusGroup1() || other->HasStatusGroup2())
        return false;
    // Each unit's pattern is laid around the other's cell, where it would stand after the swap,
    // and both must reach an opponent.
    return AreaHoldsOpenOpponent(unit, unit->moveType, other->GetCell()) &&
           AreaHoldsOpenOpponent(unit, other->moveType, unit->GetCell());
}

BattleUnit* CellAction::FirstUnitInArea(BattleUnit* unit)
{
    // The pattern is centred on this cell, not on where the unit stands now.
    cv::List<GridCell>* cells = BattleCalc::get_Instance()->GetAreaCells(unit->moveType, cell, true);
    BattleUnitList* list = BattleUnitList::get_Instance();
    // Both sides are searched, player units first, so an ally can be the one found; only the unit
    // itself is passed over.
    for (cv::List<BattleUnit*>* side : {list->PlayerUnits, list->EngagedEnemies})
        for (int32_t i = 0; i < side->get_Count(); ++i)
            if (BattleUnit* other = (*side)[i]; other != nullptr && other != unit && InCells(other, cells))
                return other;
    return nullptr;
}

// Answers the first record in list order for the cell, or null when the unit has no records.
CellAction* BattleUnit::FindTargetEntry(GridCell at)
{
    if (Actions == nullptr)
        return nullptr;
    for (int32_t i = 0; i < Actions->get_Count(); ++i)
        if (CellAction* entry = (*Actions)[i]; entry != nullptr && entry->cell == at)
            return entry;
    return nullptr;
}
}  // namespace Game
