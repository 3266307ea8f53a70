// The unit list's first-use guides: party formation (17), unit timers (23) and the leader's
// level-up (18), each a chain of pages through the guide manager.
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Units/UnitListScreen.h"
#include "Game/UI/Units/UnitSorters.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace Game
{
namespace
{
using VexraEngine::Transform;

bool GuideLive(const VexraEngine::Object* object) { return object != nullptr && !object->CvEqualsNull(); }

// The guide manager when the kind's guide is still pending, else null.
GameFieldManager* PendingGuide(int32_t kind)
{
    GameFieldManager* field = GameFieldManager::GetInstance();
    return field != nullptr && field->CanInteract(kind) ? field : nullptr;
}

bool InParty(UnitListScreen* screen, CharacterUnitModel* unit)
{
    return screen->model->partySerials->Contains(unit->GetUnitKey());
}

// A unit the party guide can point at: ready (state 0 or above) and not in the party.
bool PartyCandidate(UnitListScreen* screen, CharacterUnitModel* unit)
{
    return unit->GetState() >= 0 && !InParty(screen, unit);
}

// A unit the level-up guide can point at: rank 1 and idle.
bool LevelUpCandidate(UnitListScreen*, CharacterUnitModel* unit)
{
    return UnitSortKeys::Rank(unit) == 1 && unit->GetState() == 0;
}

bool AnyUnit(UnitListScreen*, CharacterUnitModel*) { return true; }

int32_t CountMainUnits(UnitListScreen* screen, bool (*test)(UnitListScreen*, CharacterUnitModel*))
{
    int32_t count = 0;
    for (CharacterUnitModel* unit : *UnitRosterManager::get_Instance()->GetList(0))
        if (unit != nullptr && test(screen, unit))
            ++count;
    return count;
}

bool HasMainUnitInState(int32_t state)
{
    for (CharacterUnitModel* unit : *UnitRosterManager::get_Instance()->GetList(0))
        if (unit != nullptr && unit->GetState() == state)
            return true;
    return false;
}

// The party has room for the guide's next pick: fewer members than units and at most three.
bool PartyHasRoomFor(UnitListScreen* screen, int32_t added)
{
    const int32_t members = screen->model->partySerials->get_Count() + added;
    return members < UnitRosterManager::get_Instance()->GetMainCount() && members <= 3;
}
}  // namespace

Transform* UnitListScreen::FirstItemWhere(bool (*test)(UnitListScreen* screen, CharacterUnitModel* unit))
{
    if (!GuideLive(unitWrap))
        return nullptr;
    // The recycled items' child order is not the rows' order: the row nearest the top wins.
    Transform* wrap = unitWrap->get_transform();
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    Transform* first = nullptr;
    int32_t firstRow = 0;
    for (int32_t i = 0; i < wrap->get_childCount(); ++i)
    {
        Transform* item = wrap->GetChild(i);
        const int64_t serial = LongTag::ValueOn(item, 0);
        CharacterUnitModel* unit = serial != 0 ? roster->TryGet(serial) : nullptr;
        if (unit == nullptr || !test(this, unit))
            continue;
        const int32_t row = unitWrap->ListIndexOf(item->get_localPosition());
        if (first == nullptr || row < firstRow)
        {
            first = item;
            firstRow = row;
        }
    }
    return first;
}

void UnitListScreen::StartModeGuide()
{
    switch (model->mode)
    {
    case 0:
        if (PendingGuide(kPartyGuide) != nullptr && PartyHasRoomFor(this, 0) &&
            CountMainUnits(this, PartyCandidate) > 0)
        {
            guideStep = 0;
            PartyGuideStep();
        }
        break;
    case 1:
        if (PendingGuide(kTimerGuide) != nullptr && HasMainUnitInState(-1))
        {
            guideStep = 0;
            TimerGuideStep();
        }
        break;
    case 2:
        if (PendingGuide(kLevelUpGuide) != nullptr && CountMainUnits(this, LevelUpCandidate) > 0)
        {
            guideStep = 0;
            LevelUpGuideStep();
        }
        break;
    default:
        break;
    }
}

void UnitListScreen::PartyGuideStep()
{
    const int32_t s = guideStep;
    guideStep = s + 1;
    if (s > 4)
        return;
    const int32_t page = guideStep;
    Transform* target = nullptr;
    if (s == 2)
    {
        // The unit to add; without one the guide stops here.
        target = FirstItemWhere(PartyCandidate);
        if (target == nullptr)
            return;
    }
    else if (s == 3)
    {
        // While the party has room for more and more than one unit could join, the page after the
        // add points at the next unit again.
        if (PartyHasRoomFor(this, 1) && CountMainUnits(this, PartyCandidate) > 1)
            guideStep = 2;
        target = actionMenu != nullptr && GuideLive(actionMenu) && actionMenu->get_childCount() > 1
                     ? actionMenu->GetChild(1)
                     : nullptr;
    }
    if (GameFieldManager* field = GameFieldManager::GetInstance())
        field->Show(kPartyGuide, page, target, cv::Bind<&UnitListScreen::PartyGuideStep>(this));
}

void UnitListScreen::LevelUpGuideStep()
{
    const int32_t s = guideStep;
    guideStep = s + 1;
    if (s > 4)
        return;
    Transform* target = nullptr;
    if (s == 2)
    {
        target = FirstItemWhere(LevelUpCandidate);
        if (target == nullptr)
            return;
    }
    else if (s == 3)
        target = FindNamed(CV_LIT(u"LevelUpButton"));
    if (GameFieldManager* field = GameFieldManager::GetInstance())
        field->Show(kLevelUpGuide, guideStep, target, cv::Bind<&UnitListScreen::LevelUpGuideStep>(this));
}

void UnitListScreen::TimerGuideStep()
{
    const int32_t s = guideStep;
    guideStep = s + 1;
    GameFieldManager* field = GameFieldManager::GetInstance();
    if (s > 2 || field == nullptr)
        return;
    auto* next = cv::Bind<&UnitListScreen::TimerGuideStep>(this);
    if (s < 2)
    {
        field->Show(kTimerGuide, guideStep, nullptr, next);
        return;
    }
    if (model->shownUnits->get_Count() == 0)
        return;
    // The first unit in the list; a list with no unit in its items ends the guide as finished.
    if (Transform* item = FirstItemWhere(AnyUnit))
        field->Show(kTimerGuide, guideStep, item, next);
    else
        field->CloseGuide(kTimerGuide, guideStep, nullptr, nullptr, true);
}
}  // namespace Game
