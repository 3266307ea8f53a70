// Dispatch, the event system's frame and selection, the raycasters, the pointer module's rules,
// the pools and the change setter.
#include <cmath>
#include <limits>

#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "UI/Core/ChangeSetter.h"
#include "UI/Core/Pools.h"

namespace UIEventTests
{
// A selection change asked for from inside a Deselect receiver is refused with an error; the
// outer change completes.
class Reselecting final : public VexraEngine::MonoBehaviour, public IDeselectReceiver
{
public:
    // The object OnDeselect asks the system to select. It is set by the test at run time, so it is
    // kept out of serialization.
    VexraEngine::GameObject* other = nullptr;
    System::Object* CvObject() noexcept override { return this; }
    void OnDeselect(SystemEventData* data) override
    {
        Received().push_back("deselect");
        // This runs while the outer SelectObject is still sending Deselect, so the request reaches
        // the system in the middle of a change. The receiver ignores the outcome; the test reads
        // it from the log and from the final selection.
        data->get_ownerSystem()->SelectObject(other);
    }
    CV_CLASS(Reselecting, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(other), CV_INTERFACES(IDeselectReceiver));
};

void RegisterEventSystemTestScripts(cv::Image* image)
{
    cv::RegisterClass<Reselecting>(image);
}

namespace
{
using VexraEngine::GameObject;
using VexraEngine::UI::ListRecycler;
using VexraEngine::UI::OrderedSetList;
using VexraEngine::UI::RecyclePool;

class DispatchTest : public UIEventTest
{
protected:
    // Event data without an owning event system. That is enough for tests that call EventDispatch
    // directly, as long as their receivers do not ask the data for its system.
    SystemEventData* Data() { return Keep(SystemEventData::Create(nullptr)); }
};

TEST_F(DispatchTest, EveryEnabledReceiverGetsTheEventInComponentOrderAndDisabledOrInactiveOnesNone)
{
    GameObject* object = Make("Object");
    Receiver* first = Add<Receiver>(object);
    Add<ClickReceiver>(object);
    Receiver* off = Add<Receiver>(object);
    // Were this component called, a second "Object PointerClick" would end the expected list.
    off->set_enabled(false);
    // A receiver that raises is logged and the next one still gets the event.
    first->raise = true;
    {
        LogCapture log;
        // The result stays true although the first receiver raises: it tells that the object had a
        // receiver for the event, not that the handlers succeeded. The first receiver records its
        // call before raising, so its entry comes before the one of ClickReceiver.
        EXPECT_TRUE(EventDispatch::Deliver<IPointerClickReceiver>(object, Keep(PointerData::Create(nullptr)),
                                                                  EventDispatch::get_PointerClickFunctor()));
        EXPECT_NE(log.Console().find("the receiver fails"), std::string::npos) << log.Console();
    }
    EXPECT_EQ(Received(), (std::vector<std::string>{"Object PointerClick", "Object Click"}));
    Received().clear();
    object->SetActive(false);
    // With the object inactive there is no eligible receiver left, so the result turns false
    // instead of being true with nothing recorded.
    EXPECT_FALSE(EventDispatch::Deliver<ISubmitReceiver>(object, Data(), EventDispatch::get_SubmitFunctor()));
    EXPECT_TRUE(Received().empty());
}

TEST_F(DispatchTest, UpwardDeliveryStopsAtTheNearestReceiverAndFindReceiverSendsNothing)
{
    GameObject* top = Make("Top");
    Add<Receiver>(top);
    GameObject* middle = Make("Middle", top);
    GameObject* leaf = Make("Leaf", middle);
    // Leaf and Middle carry no receiver, so the walk passes Leaf, then Middle, and ends at Top.
    // The returned object is the one that took the event, not the one the walk started from.
    EXPECT_EQ(EventDispatch::DeliverUpward<ISubmitReceiver>(leaf, Data(), EventDispatch::get_SubmitFunctor()), top);
    EXPECT_EQ(Received(), (std::vector<std::string>{"Top Submit"}));
    // The same walk upwards as a pure query. The count checked at the end of the test is still 1,
    // which proves that none of the later calls sent anything.
    EXPECT_EQ(EventDispatch::FindReceiver<ISubmitReceiver>(leaf), top);
    EXPECT_EQ(EventDispatch::FindReceiver<ISubmitReceiver>(nullptr), nullptr);
    EXPECT_EQ(EventDispatch::FindReceiver<IPointerClickReceiver>(Make("Alone")), nullptr);
    EXPECT_EQ(EventDispatch::DeliverUpward<ISubmitReceiver>(Make("Lonely"), Data(), EventDispatch::get_SubmitFunctor()),
              nullptr);
    EXPECT_EQ(Received().size(), 1u);
}

TEST_F(DispatchTest, DataOfTheWrongTypeForAKindIsLoggedAndDeliversNothing)
{
    GameObject* object = Make("Object");
    Add<Receiver>(object);
    LogCapture log;
    // Receiver does take pointer-down events, so the object counts as having a receiver and the
    // result is true. The data type is checked when the call is made: AxisData is not PointerData,
    // so the handler never runs and an error is logged.
    EXPECT_TRUE(EventDispatch::Deliver<IPointerDownReceiver>(object, Keep(AxisData::Create(nullptr)),
                                                             EventDispatch::get_PointerDownFunctor()));
    EXPECT_TRUE(Received().empty());
    EXPECT_NE(log.Console().find("the event takes a VexraEngine.EventSystems.PointerData"), std::string::npos)
        << log.Console();
}

// --- The event system ----------------------------------------------------------------------------

class EventSystemTest : public UIEventTest
{
protected:
    EventSystem* MakeSystem(const char* name)
    {
        GameObject* host = Make(name);
        EventSystem* system = Add<EventSystem>(host);
        StandaloneInputModule* module = Add<StandaloneInputModule>(host);
        // Without the override the module would look for a plain InputSource and add one itself,
        // and the test could not control the device it reads.
        module->inputOverride = Add<DeviceInputSource>(host);
        return system;
    }
};

TEST_F(EventSystemTest, OnlyTheFirstEnabledSystemRunsAndNoneTakesOverWhenItIsDisabled)
{
    EventSystem* first = MakeSystem("First");
    EventSystem* second = MakeSystem("Second");
    // Both systems are enabled here; the one enabled first holds the active place.
    EXPECT_EQ(EventSystem::get_ActiveSystem(), first);
    first->Update();
    // Driven by hand to show that an Update on a system that is not the active one returns without
    // choosing a module.
    second->Update();
    EXPECT_NE(first->get_activeModule(), nullptr);
    EXPECT_EQ(second->get_activeModule(), nullptr) << "the second system does nothing in its Update";
    // Disabling gives up the active place and drops the system's module as well. The second system
    // has been enabled all along, yet it is not promoted, so its next Update still chooses no
    // module.
    first->set_enabled(false);
    EXPECT_EQ(EventSystem::get_ActiveSystem(), nullptr);
    EXPECT_EQ(first->get_activeModule(), nullptr);
    second->Update();
    EXPECT_EQ(second->get_activeModule(), nullptr);
}

// A module that wants activation becomes active in one frame and processes from the next; a
// module that is not supported is passed over.
TEST_F(EventSystemTest, AModuleThatWantsActivationProcessesFromTheNextFrame)
{
    GameObject* host = Make("Host");
    EventSystem* system = Add<EventSystem>(host);
    // Added before the standalone module, so the choice has to pass over an unsupported candidate
    // rather than simply take the first one.
    TouchInputModule* unsupported = Add<TouchInputModule>(host);
    DeviceInputSource* none = Add<DeviceInputSource>(host);
    none->touch = false;
    none->mouse = false;
    unsupported->inputOverride = none;
    StandaloneInputModule* standalone = Add<StandaloneInputModule>(host);
    standalone->inputOverride = Add<DeviceInputSource>(host);
    VexraEngine::Camera* camera = MakeCamera();
    // The touch needs a raycaster on the camera to find the button. Without it the second frame
    // would deliver nothing either, and the test could not tell the two frames apart.
    Add<PhysicsRaycaster>(camera->get_gameObject());
    MakeTarget("Button", Vector3f(0, 0, 0));
    const Vector2f at = ScreenOf(camera, Vector3f(0, 0, 0));
    // Both frames send a touch at the same place. The first is spent on making the module active,
    // the second is the first one it processes.
    Frame(system, {FrameTouches::At(1, 0, at)});
    EXPECT_EQ(system->get_activeModule(), standalone);
    EXPECT_TRUE(Received().empty()) << "no processing in the frame of the change";
    Frame(system, {FrameTouches::At(2, 0, at)});
    EXPECT_FALSE(Received().empty());
}

// With neither mouse nor touch the standalone module is not supported, unless forced.
TEST_F(EventSystemTest, ADeviceWithoutMouseAndTouchActivatesNoStandaloneModuleUnlessForced)
{
    GameObject* host = Make("Host");
    EventSystem* system = Add<EventSystem>(host);
    StandaloneInputModule* module = Add<StandaloneInputModule>(host);
    DeviceInputSource* none = Add<DeviceInputSource>(host);
    none->touch = false;
    none->mouse = false;
    module->inputOverride = none;
    Frame(system);
    EXPECT_EQ(system->get_activeModule(), nullptr);
    // Forcing overrides the device check, but the module is chosen during a frame, so another
    // frame has to run before it becomes active.
    module->set_forceModuleActive(true);
    Frame(system);
    EXPECT_EQ(system->get_activeModule(), module);
}

TEST_F(EventSystemTest, AReentrantSelectionIsRefusedWithALogAndTheOuterChangeCompletes)
{
    EventSystem* system = MakeSystem("System");
    GameObject* old = Make("Old");
    GameObject* next = MakeTarget("Next", Vector3f(0, 0, 0));
    Reselecting* reselecting = Add<Reselecting>(old);
    reselecting->other = Make("Other");
    // Gives the next change something to deselect; without a current selection OnDeselect would
    // not run and nothing would be re-entered.
    system->SelectObject(old);
    Received().clear();
    LogCapture log;
    // The order is: Old gets Deselect, its receiver asks for Other and is refused with a log, then
    // Next becomes the selection and gets Select. If the inner request were carried out, the two
    // changes would overwrite each other's selection.
    system->SelectObject(next);
    EXPECT_EQ(system->get_selectedObject(), next);
    EXPECT_EQ(Received(), (std::vector<std::string>{"deselect", "Next Select"}));
    EXPECT_NE(log.Console().find("Other is not selected: another selection change is running."), std::string::npos)
        << log.Console();
    // Selecting the selected object again sends nothing; selecting none deselects it.
    Received().clear();
    system->SelectObject(next);
    EXPECT_TRUE(Received().empty());
    system->SelectObject(nullptr);
    EXPECT_EQ(Received(), (std::vector<std::string>{"Next Deselect"}));
}

TEST_F(EventSystemTest, ADestroyedModuleIsSkippedThenRemovedByTheNextRefresh)
{
    GameObject* host = Make("Host");
    EventSystem* system = Add<EventSystem>(host);
    StandaloneInputModule* doomed = Add<StandaloneInputModule>(host);
    doomed->inputOverride = Add<DeviceInputSource>(host);
    TouchInputModule* kept = Add<TouchInputModule>(host);
    // Both modules read the same source, so the remaining one is as well supported as the
    // destroyed one and can take over in the next Update.
    kept->inputOverride = doomed->inputOverride;
    // The modules enter the list by being added and enabled; no refresh has been asked for yet.
    ASSERT_EQ(system->modules->get_Count(), 2);
    // Gone without being disabled first: its native object is destroyed under the list.
    VexraEngine::Object::DestroyImmediate(doomed);
    // The list may still hold the destroyed module here, so choosing a module has to test that an
    // entry is alive before using it.
    system->Update();
    EXPECT_EQ(system->get_activeModule(), kept);
    system->RefreshModules();
    EXPECT_EQ(system->modules->get_Count(), 1);
}

TEST_F(EventSystemTest, HitsOfADeeperCameraComeFirstThenTheNearerThenTheFirstAppended)
{
    VexraEngine::Camera* front = MakeCamera("Front");
    front->set_depth(1);
    VexraEngine::Camera* back = MakeCamera("Back");
    PhysicsRaycaster* frontCaster = Add<PhysicsRaycaster>(front->get_gameObject());
    PhysicsRaycaster* backCaster = Add<PhysicsRaycaster>(back->get_gameObject());
    // The distances work against the depths on purpose: 1 on the back camera and 9 on the front
    // one. Sorting by distance alone would put them the other way round.
    RaycastResult near{};
    near.raycaster = backCaster;
    near.hitDistance = 1;
    RaycastResult far{};
    far.raycaster = frontCaster;
    far.hitDistance = 9;
    // A negative result puts the first argument first. Camera depth decides before distance, and
    // swapping the arguments swaps the sign, as a sort needs.
    EXPECT_LT(EventSystem::CompareResults(far, near), 0);
    EXPECT_GT(EventSystem::CompareResults(near, far), 0);
    // Same raycaster and so the same camera, which leaves the distance to decide: 1 comes before
    // 2.
    RaycastResult same = near;
    same.hitDistance = 2;
    EXPECT_LT(EventSystem::CompareResults(near, same), 0);
    same.hitDistance = 1;
    // With equal distances the position in the result list breaks the tie: 0 comes before 1. This
    // keeps hits at the same distance in a fixed order.
    same.resultIndex = 1;
    EXPECT_LT(EventSystem::CompareResults(near, same), 0);
    // A plain less-than is false both ways for NaN and would fall through to the index, where 1
    // loses to 0. The comparison needs a total order in which NaN has a place of its own.
    same.hitDistance = std::numeric_limits<float>::quiet_NaN();
    EXPECT_LT(EventSystem::CompareResults(same, near), 0) << "NaN is smaller than every distance";
}

// --- Raycasters --------------------------------------------------------------------------------

TEST_F(UIEventTest, ARaycasterRegisteredTwiceIsListedOnceAndLeavesWhenDisabled)
{
    PhysicsRaycaster* caster = Add<PhysicsRaycaster>(MakeCamera()->get_gameObject());
    // Enabling the component has already registered it, so this is the second registration and
    // must not add another entry.
    RaycasterRegistry::Register(caster);
    // This is the registry's own list and not a snapshot: the same pointer shows the raycaster
    // gone after it is disabled.
    cv::List<RaycasterBase*>* all = RaycasterRegistry::get_All();
    EXPECT_EQ(all->IndexOf(caster), all->get_Count() - 1);
    int32_t listed = 0;
    for (RaycasterBase* entry : *all)
        listed += entry == caster ? 1 : 0;
    EXPECT_EQ(listed, 1);
    caster->set_enabled(false);
    EXPECT_FALSE(all->Contains(caster));
}

TEST_F(UIEventTest, PhysicsHitsComeNearestFirstAndAnEdgeOnRayReachesForever)
{
    VexraEngine::Camera* camera = MakeCamera();
    PhysicsRaycaster* caster = Add<PhysicsRaycaster>(camera->get_gameObject());
    EXPECT_EQ(caster->get_viewCamera(), camera);
    // Made in the order 5, 1, 3, so neither the order of creation nor its reverse happens to be
    // the expected 1, 3, 5.
    for (float z : {5.0f, 1.0f, 3.0f})
        MakeTarget(("At" + std::to_string(static_cast<int>(z))).c_str(), Vector3f(0, 0, z));
    PointerData* data = Keep(PointerData::Create(nullptr));
    data->pointerPosition = ScreenOf(camera, Vector3f(0, 0, 0));
    cv::List<RaycastResult>* results = Keep(cv::New<cv::List<RaycastResult>>());
    // An entry that is already there, as if another raycaster had run before. CastPointer must
    // append to the list without clearing it, and it numbers its hits from the current count, so
    // the three hits get 1, 2 and 3.
    results->Add(RaycastResult());
    caster->CastPointer(data, results);
    ASSERT_EQ(results->get_Count(), 4);
    const char* const order[] = {"At1", "At3", "At5"};
    // Starts at 1 to pass over the entry put in beforehand.
    for (int32_t i = 1; i < 4; ++i)
    {
        EXPECT_EQ(Utf8Of((*results)[i].m_GameObject->get_name()), order[i - 1]);
        EXPECT_EQ((*results)[i].resultIndex, static_cast<float>(i));
    }
    // A ray whose z is about 0 reaches forever; any other goes as far as the clip range along it.
    EXPECT_TRUE(std::isinf(PhysicsRaycaster::ReachAlong(0.0f, 0.3f, 100.3f)));
    // Not zero, but so small that it is treated as zero: the check is a tolerance and not an exact
    // comparison.
    EXPECT_TRUE(std::isinf(PhysicsRaycaster::ReachAlong(-1e-45f, 0.3f, 100.3f)));
    // The clip range divided by the size of the ray's z: (100.3 - 0.3) / 0.5 = 200. The sign of z
    // does not matter.
    EXPECT_FLOAT_EQ(PhysicsRaycaster::ReachAlong(-0.5f, 0.3f, 100.3f), 200.0f);
    EXPECT_EQ(caster->get_cameraOrder(), 0);
    camera->set_depth(-1.5f);
    // The depth is cut towards zero when it becomes an integer: -1.5 gives -1, where rounding down
    // would give -2.
    EXPECT_EQ(caster->get_cameraOrder(), -1);
}

// 2D hits carry their sprite renderer's sorting order (0 without one), in the query's order.
TEST_F(UIEventTest, TwoDimensionalHitsCarryTheirSpriteSorting)
{
    VexraEngine::Camera* camera = MakeCamera();
    Physics2DRaycaster* caster = Add<Physics2DRaycaster>(camera->get_gameObject());
    GameObject* sorted = Make("Sorted");
    Add<VexraEngine::BoxCollider2D>(sorted);
    Add<VexraEngine::SpriteRenderer>(sorted)->set_sortingOrder(7);
    GameObject* plain = Make("Plain");
    // Moved aside by 3 so that the two rays hit one collider each.
    plain->get_transform()->set_position(Vector3f(3, 0, 0));
    Add<VexraEngine::BoxCollider2D>(plain);
    PointerData* data = Keep(PointerData::Create(nullptr));
    cv::List<RaycastResult>* results = Keep(cv::New<cv::List<RaycastResult>>());
    data->pointerPosition = ScreenOf(camera, Vector3f(0, 0, 0));
    caster->CastPointer(data, results);
    data->pointerPosition = ScreenOf(camera, Vector3f(3, 0, 0));
    // Casts into the same list again. The second hit therefore gets index 1, although it is the
    // first hit of its own cast.
    caster->CastPointer(data, results);
    ASSERT_EQ(results->get_Count(), 2);
    EXPECT_EQ((*results)[0].m_GameObject, sorted);
    EXPECT_EQ((*results)[0].sortRank, 7);
    EXPECT_EQ((*results)[1].m_GameObject, plain);
    EXPECT_EQ((*results)[1].sortRank, 0);
    EXPECT_FLOAT_EQ((*results)[0].hitDistance, 10.0f);
    EXPECT_EQ((*results)[1].resultIndex, 1.0f);
}

TEST_F(UIEventTest, WithoutAPhysicsModuleTheRaycastersFindNothingAndSayNothing)
{
    // The shared instance is remembered so that it can be put back; other tests in the same
    // process use it too.
    VexraEngine::UI::ReflectionMethodCache* engine = VexraEngine::UI::ReflectionMethodCache::Instance();
    // The queries must be there to begin with. Otherwise the null pointers below would prove
    // nothing about leaving a module out.
    ASSERT_NE(engine->rayHitAll3D, nullptr);
    ASSERT_NE(engine->rayIntersectAll2D, nullptr);
    ASSERT_NE(engine->rayHit3D, nullptr);
    ASSERT_NE(engine->rayHit2D, nullptr);
    VexraEngine::Camera* camera = MakeCamera();
    PhysicsRaycaster* caster = Add<PhysicsRaycaster>(camera->get_gameObject());
    MakeTarget("Box", Vector3f(0, 0, 0));
    PointerData* data = Keep(PointerData::Create(nullptr));
    data->pointerPosition = ScreenOf(camera, Vector3f(0, 0, 0));
    cv::List<RaycastResult>* results = Keep(cv::New<cv::List<RaycastResult>>());
    // The two arguments are the 3D and the 2D physics class; a null class leaves its queries null.
    VexraEngine::UI::ReflectionMethodCache* without = Keep(VexraEngine::UI::ReflectionMethodCache::Create(nullptr, nullptr));
    EXPECT_EQ(without->rayHitAll3D, nullptr);
    // Without the 2D module only its queries are empty.
    VexraEngine::UI::ReflectionMethodCache* only3D = Keep(VexraEngine::UI::ReflectionMethodCache::Create(
        VexraEngine::Physics::StaticClass(), nullptr));
    EXPECT_NE(only3D->rayHitAll3D, nullptr);
    EXPECT_NE(only3D->rayHit3D, nullptr);
    EXPECT_EQ(only3D->rayHit2D, nullptr);
    EXPECT_EQ(only3D->rayIntersectAll2D, nullptr);
    // The raycaster was made before this swap and still finds nothing, so the cast uses the
    // instance current at the time of the call and not one kept from its creation.
    VexraEngine::UI::ReflectionMethodCache::SetInstance(without);
    LogCapture log;
    caster->CastPointer(data, results);
    // Put back right after the cast, before the results are checked, so that the replacement is in
    // place for one call only.
    VexraEngine::UI::ReflectionMethodCache::SetInstance(engine);
    EXPECT_EQ(results->get_Count(), 0);
    EXPECT_TRUE(log.Console().empty()) << log.Console();
    // The same ray with the queries restored hits the box. This shows that the scene was set up
    // correctly and that the empty result came from the swapped cache.
    caster->CastPointer(data, results);
    EXPECT_EQ(results->get_Count(), 1);
}

// A disposed object leaves its parent's children at once.
TEST_F(UIEventTest, ADisposedObjectLeavesItsParentAtOnce)
{
    GameObject* parent = Make("Parent");
    GameObject* child = Make("Child", parent);
    ASSERT_EQ(parent->get_transform()->get_childCount(), 1);
    VexraEngine::UI::ObjectDisposal::Dispose(child);
    // Read without running a frame in between: an ordinary deferred destroy would still count the
    // child here.
    EXPECT_EQ(parent->get_transform()->get_childCount(), 0);
    // Null is accepted and does nothing, so callers need no check of their own.
    VexraEngine::UI::ObjectDisposal::Dispose(nullptr);
}

// --- Pointer rules ---------------------------------------------------------------------------------

TEST(PointerRules, ClassifyMoveAndTheDragThreshold)
{
    struct Move
    {
        float x, y, deadZone;
        NavDirection expected;
    };
    // The length is held against the dead zone first, then the larger axis wins. (0.3, 0.4) has
    // length 0.5, below 0.6, so None. (0.5, 0.5) has length 0.71, and the tie between the axes
    // goes to the vertical, so Up. (0, 0) with a zero dead zone is not below it, and a y that is
    // not positive gives Down.
    const Move moves[] = {{0.5f, 0.5f, 0.6f, NavDirection::Up},   {0.3f, 0.4f, 0.6f, NavDirection::None},
                          {-1.0f, 0.2f, 0.6f, NavDirection::Left}, {0.0f, 0.0f, 0.0f, NavDirection::Down},
                          {0.7f, -0.1f, 0.6f, NavDirection::Right}, {0.1f, -0.9f, 0.6f, NavDirection::Down}};
    for (const Move& m : moves)
        EXPECT_EQ(InputModuleBase::ClassifyMove(m.x, m.y, m.deadZone), m.expected) << m.x << ", " << m.y;
    // (3, 3) has length 4.24 and stays under 5. (3, 4) has length exactly 5 and passes, so the
    // threshold is inclusive. When the threshold is not to be used, even a pointer that has not
    // moved passes.
    EXPECT_FALSE(PointerInputModuleBase::PastDragThreshold(Vector2f(0, 0), Vector2f(3, 3), 5, true));
    EXPECT_TRUE(PointerInputModuleBase::PastDragThreshold(Vector2f(0, 0), Vector2f(3, 4), 5, true));
    EXPECT_TRUE(PointerInputModuleBase::PastDragThreshold(Vector2f(0, 0), Vector2f(0, 0), 5, false));
}

TEST_F(UIEventTest, ANewPointerAndItsPressTargetAndRaycastRecords)
{
    PointerData* data = Keep(PointerData::Create(nullptr));
    EXPECT_EQ(data->pointerNumber, -1);
    EXPECT_TRUE(data->applyDragThreshold);
    EXPECT_EQ(data->buttonKind, PointerButton::Left);
    EXPECT_EQ(data->hoverChain->get_Count(), 0);
    EXPECT_FALSE(data->pointerCurrentRaycast.HasTarget());
    GameObject* a = Make("A");
    data->set_pressTarget(a);
    // Were the repeat not ignored, A would be moved into previousPressTarget and pass for an
    // earlier target.
    data->set_pressTarget(a);
    EXPECT_EQ(data->previousPressTarget, nullptr) << "the same target changes nothing";
    // Clearing the target is a real change, so A is remembered as the previous one.
    data->set_pressTarget(nullptr);
    EXPECT_EQ(data->previousPressTarget, a);
    EXPECT_FALSE(data->HasMoved());
    // There is no lower limit of practical size: even the square of this move, 1e-40, is still
    // above zero as a denormal float.
    data->moveDelta = Vector2f(1e-20f, 0);
    EXPECT_TRUE(data->HasMoved());
    RaycastResult result{};
    result.worldPosition = Vector3f(1, 2, 3);
    // Emptying does not simply zero the record: the normal goes back to pointing up, the position
    // to the origin.
    result.Empty();
    EXPECT_EQ(result.worldNormal, Vector3f(0, 1, 0));
    EXPECT_EQ(result.worldPosition, Vector3f(0, 0, 0));
    result.m_GameObject = a;
    result.raycaster = Add<PhysicsRaycaster>(MakeCamera()->get_gameObject());
    EXPECT_TRUE(result.HasTarget());
    // The record still holds its raycaster and a pointer to A. HasTarget turns false because it
    // looks at whether the object is alive, not merely at the pointer.
    VexraEngine::Object::DestroyImmediate(a);
    EXPECT_FALSE(result.HasTarget());
    EXPECT_EQ(Utf8Of(result.Describe()), "");
}

// Hovering from A to B, both under P under T: A exits, B enters, P and T get neither.
TEST_F(EventSystemTest, HoverMovesBetweenSiblingsExitTheOldAndEnterTheNew)
{
    EventSystem* system = MakeSystem("System");
    StandaloneInputModule* module = system->get_gameObject()->GetComponent<StandaloneInputModule>();
    GameObject* top = Make("T");
    Add<Receiver>(top);
    GameObject* parent = Make("P", top);
    Add<Receiver>(parent);
    GameObject* a = Make("A", parent);
    Add<Receiver>(a);
    GameObject* b = Make("B", parent);
    Add<Receiver>(b);
    PointerData* data = Keep(PointerData::Create(system));
    // Enter goes from the hovered object up to the root, and the hover chain is filled in that
    // order: A, P, T.
    module->UpdateHover(data, a);
    EXPECT_EQ(Received(), (std::vector<std::string>{"A PointerEnter", "P PointerEnter", "T PointerEnter"}));
    Received().clear();
    // P is the nearest common ancestor, so the exits stop below it and the enters start below it.
    // A leaves the chain and B is appended, which makes it P, T, B instead of leaf first.
    module->UpdateHover(data, b);
    EXPECT_EQ(Received(), (std::vector<std::string>{"A PointerExit", "B PointerEnter"}));
    ASSERT_EQ(data->hoverChain->get_Count(), 3);
    EXPECT_EQ((*data->hoverChain)[0], parent);
    EXPECT_EQ((*data->hoverChain)[1], top);
    EXPECT_EQ((*data->hoverChain)[2], b);
    Received().clear();
    // Leaving everything walks the chain as stored, so the exits come as P, T, B and not from the
    // leaf upwards.
    module->UpdateHover(data, nullptr);
    EXPECT_EQ(Received(), (std::vector<std::string>{"P PointerExit", "T PointerExit", "B PointerExit"}));
}

TEST_F(EventSystemTest, AModuleAddsAPlainInputSourceBesideADerivedOne)
{
    GameObject* host = Make("Host");
    Add<EventSystem>(host);
    DeviceInputSource* derived = Add<DeviceInputSource>(host);
    StandaloneInputModule* module = Add<StandaloneInputModule>(host);
    // No override is set, so the module searches its object for a source of exactly the class
    // InputSource. The derived one does not count, and a plain one is added.
    InputSource* source = module->get_inputSource();
    EXPECT_NE(source, derived);
    EXPECT_EQ(source->GetClass(), InputSource::StaticClass());
    // The second call finds the source added by the first one, so repeated reads do not pile up
    // components.
    EXPECT_EQ(module->get_inputSource(), source);
}

// --- Pools, ordered set, change setter ----------------------------------------------------------

TEST_F(UIEventTest, APoolHandsBackWhatItTookWithoutMakingNewOnes)
{
    auto* pool = Keep(RecyclePool<PointerData>::Create(nullptr, nullptr));
    // The pool starts empty, so this makes an object: one created, one in use. Recycling moves it
    // to one idle and none in use, and the next Obtain takes it from there, leaving the created
    // count at 1.
    PointerData* first = pool->Obtain();
    EXPECT_EQ(pool->get_totalCreated(), 1);
    EXPECT_EQ(pool->get_inUseCount(), 1);
    pool->Recycle(first);
    EXPECT_EQ(pool->get_idleCount(), 1);
    EXPECT_EQ(pool->get_inUseCount(), 0);
    EXPECT_EQ(pool->Obtain(), first);
    EXPECT_EQ(pool->get_totalCreated(), 1);
    pool->Recycle(first);
    {
        LogCapture log;
        // Listing the object twice would let two later Obtain calls hand it to two users at once.
        // The repeat is logged and dropped, so the idle count stays 1.
        pool->Recycle(first);
        EXPECT_NE(log.Console().find("recycled twice in a row"), std::string::npos) << log.Console();
    }
    EXPECT_EQ(pool->get_idleCount(), 1);
    // This pool is shared by all users of int lists, so the test makes no claim about its counts,
    // only that the list recycled last is handed out next.
    cv::List<int32_t>* list = ListRecycler<int32_t>::Obtain();
    for (int32_t i = 0; i < 10; ++i)
        list->Add(i);
    ListRecycler<int32_t>::Recycle(list);
    cv::List<int32_t>* again = ListRecycler<int32_t>::Obtain();
    EXPECT_EQ(again, list);
    EXPECT_EQ(again->get_Count(), 0);
    // Recycling empties the list but keeps its storage, so the next user can add ten values again
    // without a new allocation.
    EXPECT_GE(again->get_Capacity(), 10);
    ListRecycler<int32_t>::Recycle(again);
}

TEST_F(UIEventTest, AnOrderedSetRemovesByMovingTheLastMemberAndRefusesDuplicates)
{
    auto* set = Keep(OrderedSetList<int32_t>::Create());
    for (int32_t v : {1, 2, 3, 4})
        set->Add(v);
    // Add treats a duplicate as an error, while AddIfAbsent reports it by returning false.
    EXPECT_THROW(set->Add(3), System::ArgumentException*);
    EXPECT_FALSE(set->AddIfAbsent(2));
    // The last member fills the hole: 1, 2, 3, 4 becomes 1, 4, 3. Removal therefore does not keep
    // the order, and the stored index of 4 must change from 3 to 1.
    EXPECT_TRUE(set->Remove(2));
    EXPECT_EQ(set->get_Item(1), 4);
    EXPECT_EQ(set->IndexOf(4), 1);
    EXPECT_EQ(set->IndexOf(2), -1);
    // 3 is now the last member, so nothing has to move and 1, 4 is left.
    EXPECT_TRUE(set->Remove(3));
    EXPECT_EQ(set->get_Count(), 2);
    // Replacing a member must drop the old value from the index lookup and enter the new one; the
    // next two checks cover both halves.
    set->set_Item(1, 9);
    EXPECT_FALSE(set->Contains(4));
    EXPECT_EQ(set->IndexOf(9), 1);
    set->Clear();
    for (int32_t v : {1, 2, 3, 4})
        set->Add(v);
    // If holes are filled from the end, removing 2 brings 4 to index 1, where it has to be tested
    // as well. A pass that stepped on at once would leave it in the set.
    set->RemoveWhere([](int32_t v) { return v % 2 == 0; });
    ASSERT_EQ(set->get_Count(), 2);
    EXPECT_EQ(set->get_Item(0), 1);
    EXPECT_EQ(set->get_Item(1), 3);
    // Sorts in descending order, giving 3, 1. The lookup must be rebuilt afterwards, or IndexOf(3)
    // would still answer 1.
    set->Sort([](int32_t a, int32_t b) { return b - a; });
    EXPECT_EQ(set->IndexOf(3), 0);
    EXPECT_THROW(set->Insert(0, 5), System::NotSupportedException*);
}

TEST(ChangeSetterRules, OnlyARealChangeStores)
{
    using VexraEngine::UI::ChangeSetter;
    float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is unequal to itself, so storing NaN over NaN counts as a change, and does so again on
    // each call.
    EXPECT_TRUE(ChangeSetter::StoreValue(nan, std::numeric_limits<float>::quiet_NaN()));
    int32_t n = 3;
    EXPECT_FALSE(ChangeSetter::StoreValue(n, 3));
    EXPECT_TRUE(ChangeSetter::StoreValue(n, 4));
    ColorRGBAf color(0.5f, 0.5f, 0.5f, 1.0f);
    // The blue channels differ by about 1e-6, which a float near 0.5 can hold. It counts as a
    // change, so colors are compared exactly and not with a tolerance.
    EXPECT_TRUE(ChangeSetter::StoreColor(color, ColorRGBAf(0.5f, 0.5f, 0.500001f, 1.0f)));
    EXPECT_FALSE(ChangeSetter::StoreColor(color, color));
    VexraEngine::Object* none = nullptr;
    // The cast gives the null the same pointer type as the field. Null over null is no change.
    EXPECT_FALSE(ChangeSetter::StoreReference(none, static_cast<VexraEngine::Object*>(nullptr)));
}
}  // namespace
}  // namespace UIEventTests

