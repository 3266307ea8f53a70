/*
 * Stands one figure per roster unit in a row under this object and opens the quit dialog on
 * Escape. ArrangeRoster walks the main list, lets CreateFigure build each figure and then moves it
 * to its slot, so CreateFigure sets no position. CreateFigure either copies a placeholder or
 * dresses a spawned figure and finishes it with AddShadow. Entries of the current SupportLink are
 * tested for null before they are called. BlendRoutine shares no state with the rest and works
 * only on the animator it is given.
 */
#include "Game/Scene/Support/RosterLineupBehaviour.h"

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Links/GameUi.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/Scene/Support/DecorationNames.h"
#include "Game/Scene/Support/SupportLink.h"
#include "Game/Scene/UiPanelRegistry.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Server/Records/UserUnitData.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
bool LineupAlive(VexraEngine::Object* object) { return VexraEngine::Object::op_Implicit(object); }

// With the entry unset every index gets the zero offset, so all figures stand on the same spot.
Vector3f LineupOffset(int32_t count, int32_t index)
{
    const SupportLink& link = CurrentSupportLink();
    return link.centeredRowOffset != nullptr ? link.centeredRowOffset(count, index, RosterLineupBehaviour::kSpacing)
                                             : Vector3f(0.0f, 0.0f, 0.0f);
}
}  // namespace

void RosterLineupBehaviour::Update()
{
    if (!VexraEngine::Input::GetKeyDown(DecorationNames::kLineupEscapeKey))
        return;
    // An unset busy test counts as not busy, so Escape still goes on to the next check.
    const SupportLink& link = CurrentSupportLink();
    if (link.sceneBusy != nullptr && link.sceneBusy())
        return;
    if (GameUi::CheckManagerStates())
        return;
    if (link.showQuitDialog != nullptr)
        link.showQuitDialog();
}

void RosterLineupBehaviour::ArrangeRoster()
{
    cv::List<CharacterUnitModel*>* units = UnitRosterManager::get_Instance()->mainUnits;
    const int32_t count = units->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        // The slot follows the list index, not the number of figures made: when unit 2 of 5 yields
        // no figure, its place stays empty and units 3 and 4 keep theirs.
        VexraEngine::Transform* figure = CreateFigure((*units)[i]);
        if (figure != nullptr)
            figure->set_localPosition(LineupOffset(count, i));
    }
}

VexraEngine::Transform* RosterLineupBehaviour::CreateFigure(CharacterUnitModel* unit)
{
    VEXRA_ASSERT(unit != nullptr);
    UserUnitData* data = unit->get_Data();
    // The null test must come first, since the state is read through the same pointer.
    if (data == nullptr || data->get_State() < 0)
    {
        const SupportLink& link = CurrentSupportLink();
        VexraEngine::GameObject* placeholder =
            link.findObject != nullptr ? link.findObject(cv::Str(DecorationNames::kLineupPlaceholder)) : nullptr;
        if (!LineupAlive(placeholder))
        {
            VexraEngine::Debug::LogWarning(cv::Str("RosterLineupBehaviour: the scene has no placeholder"), this);
            return nullptr;
        }
        // The copy is made directly under this object and then activated explicitly, so it does
        // not depend on the placeholder's own active state.
        auto* copy = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(placeholder, get_transform(), false));
        copy->SetActive(true);
        return copy->get_transform();
    }
    VexraEngine::Transform* figure = UnitFigureManager::SpawnUnitFigure(unit);
    if (figure == nullptr)
        return nullptr;
    // Parenting comes before ArrangeRoster sets the local position, which makes the row offset
    // relative to this object.
    figure->SetParent(get_transform(), false);
    UnitFigureManager::AttachGradeEffect(unit, figure);
    // The data is non-null here, because units without it have already left through the
    // placeholder branch.
    figure->get_gameObject()->AddComponent<ObjectTag>()->set_Target(data);

    // Relies on the layout of the spawned figure: child 0 is the body and carries the animator,
    // and AddShadow in turn takes the body's child 1.
    VexraEngine::Transform* body = figure->GetChild(0);
    VexraEngine::Animator* animator = body->GetComponent<VexraEngine::Animator>();
    CharacterClassRecord* classRow = unit->get_ClassRecord();
    const cv::Str family = classRow != nullptr ? classRow->familyKey : cv::Str(cv::EmptyString());
    VexraEngine::Object* loaded =
        VexraEngine::Resources::Load(cv::Concat({cv::Str(DecorationNames::kLineupControllerPrefix), family}));
    animator->set_runtimeAnimatorController(cv::As<VexraEngine::RuntimeAnimatorController>(loaded));
    animator->SetFloat(cv::Str(DecorationNames::kLineupBlendParameter), VexraEngine::Random::get_value());
    animator->set_speed(kAnimatorSpeed);

    // This sets the world rotation, so figures face world +z even when this object is turned,
    // while their row offsets do turn with it.
    figure->set_rotation(VexraEngine::Quaternion::LookRotation(Vector3f(0.0f, 0.0f, 1.0f)));
    UnitFigureManager::OpenPanel(unit, figure);
    AddShadow(figure, body);
    return figure;
}

void RosterLineupBehaviour::AddShadow(VexraEngine::Transform* figure, VexraEngine::Transform* body)
{
    auto* shadow = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(body->GetChild(1)->get_gameObject()));
    auto* renderer = shadow->GetComponent<VexraEngine::Renderer>();
    renderer->set_material(shadowMaterial);
    VexraEngine::Material* material = renderer->get_material();
    // The value follows the body's world x: a body at x = 3 gives 1.5.
    material->SetFloat(cv::Str(DecorationNames::kShadowFirstProperty), 0.5f * body->get_position().x);
    material->SetFloat(cv::Str(DecorationNames::kShadowSecondProperty), kShadowSecondValue);
    material->SetColor(cv::Str(DecorationNames::kShadowColourProperty), ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    material->SetFloat(HashedNames::Get(HashedNames::kBlend), 0.0f);
    shadow->get_transform()->SetParent(figure, false);
}

// The value carries over between rounds, so each approach starts where the last one ended. From
// 0.2 towards 0.7 it takes about half a second, then holds at 0.7 until the timer runs out,
// because MoveTowards does not pass its target.
cv::Coroutine RosterLineupBehaviour::BlendRoutine(VexraEngine::Animator* animator)
{
    float value = 0.0f;
    const int32_t parameter = HashedNames::Get(HashedNames::kGuard);
    for (int32_t round = 0; round < kBlendRounds; ++round)
    {
        const float target = VexraEngine::Random::Range(0.0f, 1.0f);
        float timer = VexraEngine::Random::Range(1.0f, 3.0f);
        while (timer > 0.0f)
        {
            timer -= VexraEngine::Time::get_deltaTime();
            co_yield nullptr;
            // The frame time is read again after the yield, so the step uses the resumed frame's
            // time and not the one taken off the timer above.
            value = VexraEngine::Mathf::MoveTowards(value, target, VexraEngine::Time::get_deltaTime());
            animator->SetFloat(parameter, value);
        }
    }
}
}  // namespace Game
