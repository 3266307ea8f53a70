/*
 * Checks the component, message and scriptable object bindings by calling their ICall functions
 * directly on a small four-object hierarchy. The fixture puts one script on each object and
 * switches one branch off, so every query has an active and an inactive candidate to choose
 * between. Results are compared by wrapper identity and, for arrays, by order, which pins the
 * order of the walks as well as their matches. The probe scripts have to be registered on the
 * image before their types can be looked up or their names resolved.
 */
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Scanned.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace Probe
{
CV_NAMESPACE("Probe");

// Implemented by Target alone and inherited by Decoy, so a query by this type has to match through
// the interface and not through the class chain.
class IHittable : public System::Interface
{
public:
    virtual void Hit() = 0;
    CV_INTERFACE(IHittable, CV_METHODS(Hit));
};

class Target : public VexraEngine::MonoBehaviour, public IHittable
{
public:
    // Counts deliveries of Ping; the message test reads it to learn which objects were reached and
    // how often.
    int32_t pings = 0;
    void Hit() override {}
    void Ping() { ++pings; }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(Target, VexraEngine::MonoBehaviour, CV_INTERFACES(IHittable), CV_NONSERIALIZED(pings),
             CV_METHODS(Hit, Ping));
};

// Adds nothing to Target on purpose: a query for Target or IHittable must also find a Decoy, while
// a query for Decoy must not accept a plain Target.
class Decoy final : public Target
{
public:
    CV_CLASS(Decoy, Target);
};

class Settings final : public VexraEngine::ScriptableObject
{
public:
    CV_CLASS(Settings, VexraEngine::ScriptableObject);
};
}  // namespace Probe

// The interface comes before the class that implements it, and Target before Decoy, which derives
// from it.
void RegisterComponentQueryTestScripts(cv::Image* image)
{
    cv::RegisterClass<Probe::IHittable>(image);
    cv::RegisterClass<Probe::Target>(image);
    cv::RegisterClass<Probe::Decoy>(image);
    cv::RegisterClass<Probe::Settings>(image);
}

namespace
{
// Turns a C++ script or engine class into the type object that the bindings take as their query
// argument.
template <class T>
ScriptingTypePtr TypeOf()
{
    return Scripting::TypeObjectForClass(T::StaticClass());
}

// root (Target) ─┬─ hidden (inactive, Decoy) ── deep (Target)
//                └─ shown (Decoy)
class ComponentQueryBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        root = MakeGameObject("Root");
        hidden = MakeGameObject("Hidden", &TransformOf(root));
        deep = MakeGameObject("Deep", &TransformOf(hidden));
        shown = MakeGameObject("Shown", &TransformOf(root));
        rootTarget = AddScript<Probe::Target>(*root);
        hiddenDecoy = AddScript<Probe::Decoy>(*hidden);
        deepTarget = AddScript<Probe::Target>(*deep);
        shownDecoy = AddScript<Probe::Decoy>(*shown);
        // Only Hidden itself is switched off; Deep stays on but is inactive through its parent, so
        // the tests cover both kinds of inactivity.
        hidden->SetActive(false);
    }
    ScriptingObject* TransformWrapper(GameObject* gameObject) { return Wrap(&TransformOf(gameObject)); }

    GameObject* root = nullptr;
    GameObject* hidden = nullptr;
    GameObject* deep = nullptr;
    GameObject* shown = nullptr;
    Probe::Target* rootTarget = nullptr;
    Probe::Decoy* hiddenDecoy = nullptr;
    Probe::Target* deepTarget = nullptr;
    Probe::Decoy* shownDecoy = nullptr;
};

// Copies a managed array into a vector so that one EXPECT_EQ compares length, order and identity
// of the elements.
cv::ScannedVector<ScriptingObject*> Elements(ScriptingArrayPtr array)
{
    cv::ScannedVector<ScriptingObject*> result;
    for (uint32_t i = 0; i < ScriptingArray::GetLength(array); ++i)
        result.push_back(ScriptingArray::GetObjectElement(array, static_cast<int32_t>(i)));
    return result;
}
}  // namespace

TEST_F(ComponentQueryBindingsTest, FirstMatchByEngineScriptAndInterfaceType)
{
    ScriptingObject* w = Wrap(root);
    EXPECT_EQ(ICall_GameObject_GetComponent(w, TypeOf<VexraEngine::Transform>()), TransformWrapper(root));
    // The base type matches every component, so the first one attached wins: the Transform, ahead
    // of the script.
    EXPECT_EQ(ICall_GameObject_GetComponent(w, TypeOf<VexraEngine::Component>()), TransformWrapper(root));
    EXPECT_EQ(ICall_GameObject_GetComponent(w, TypeOf<Probe::Target>()), rootTarget);
    EXPECT_EQ(ICall_GameObject_GetComponent(w, TypeOf<Probe::IHittable>()), rootTarget);
    // Root carries a Target, which is not a Decoy: a match goes from derived to base and never the
    // other way.
    EXPECT_EQ(ICall_GameObject_GetComponent(w, TypeOf<Probe::Decoy>()), nullptr);
    EXPECT_EQ(ICall_GameObject_GetComponent(Wrap(shown), TypeOf<Probe::Target>()), shownDecoy) << "derived script";
    // An inactive object still answers for its own components.
    EXPECT_EQ(ICall_GameObject_GetComponent(Wrap(hidden), TypeOf<Probe::Decoy>()), hiddenDecoy);

    // Starts with a value that is not the expected result, so the check below proves that the call
    // wrote the slot.
    ScriptingObject* slot = w;
    EXPECT_EQ(ICall_GameObject_GetComponentFastPath(w, TypeOf<VexraEngine::Transform>(), &slot), TransformWrapper(root));
    EXPECT_EQ(slot, TransformWrapper(root));
    EXPECT_EQ(ICall_Component_GetComponentFastPath(TransformWrapper(shown), TypeOf<Probe::Target>(), &slot), shownDecoy);
    EXPECT_EQ(slot, shownDecoy);
    // Set to a non-null value again, so that the null seen after the throw shows the slot was
    // cleared before the exception left the call.
    slot = w;
    EXPECT_MANAGED_THROW(ICall_GameObject_GetComponentFastPath(static_cast<ScriptingObject*>(nullptr),
                                                               TypeOf<VexraEngine::Transform>(), &slot),
                         System::NullReferenceException, "");
    EXPECT_EQ(slot, nullptr);

    EXPECT_MANAGED_THROW(ICall_GameObject_GetComponent(w, static_cast<ScriptingTypePtr>(nullptr)),
                         System::ArgumentException, "Type cannot be null.");
}

TEST_F(ComponentQueryBindingsTest, ChildrenAndParentWalksHonourActivity)
{
    ScriptingObject* w = Wrap(root);
    EXPECT_EQ(ICall_GameObject_GetComponentInChildren(w, TypeOf<Probe::Decoy>(), 0), shownDecoy)
        << "the inactive child and its subtree are skipped";
    // With inactive objects included, Hidden comes first because it was made before Shown and the
    // walk takes children in order.
    EXPECT_EQ(ICall_GameObject_GetComponentInChildren(w, TypeOf<Probe::Decoy>(), 1), hiddenDecoy);
    EXPECT_EQ(ICall_GameObject_GetComponentInChildren(Wrap(hidden), TypeOf<Probe::Decoy>(), 0), hiddenDecoy)
        << "the starting object is searched whatever its state";
    // Deep and Hidden are inactive in the hierarchy: the walk goes on to the root.
    EXPECT_EQ(ICall_GameObject_GetComponentInParent(Wrap(deep), TypeOf<Probe::Target>()), rootTarget);
    EXPECT_EQ(ICall_GameObject_GetComponentInParent(Wrap(shown), TypeOf<Probe::Target>()), shownDecoy);

    // All of them, depth first, typed or as components.
    auto all = [&](int32_t typed, int32_t includeInactive, int32_t reverse, GameObject* from) {
        // The fixed 1 asks for the whole walk instead of the object's own components, and the null
        // list makes the call return an array.
        return reinterpret_cast<ScriptingArrayPtr>(ICall_GameObject_GetComponentsInternal(
            Wrap(from), TypeOf<Probe::IHittable>(), typed, 1, includeInactive, reverse, nullptr));
    };
    // Deep comes before Shown because a child's subtree is finished before its next sibling.
    EXPECT_EQ(Elements(all(1, 1, 0, root)),
              (cv::ScannedVector<ScriptingObject*>{rootTarget, hiddenDecoy, deepTarget, shownDecoy}));
    // Hidden and Deep drop out, leaving two; the untyped request changes only the element class of
    // the array, as the two checks below show.
    EXPECT_EQ(Elements(all(0, 0, 0, root)), (cv::ScannedVector<ScriptingObject*>{rootTarget, shownDecoy}));
    EXPECT_EQ(Scripting::GetObjectClass(all(1, 0, 0, root))->elementClass, Probe::IHittable::StaticClass());
    EXPECT_EQ(Scripting::GetObjectClass(all(0, 0, 0, root))->elementClass, VexraEngine::Component::StaticClass());
    // Reverse walks from the starting object up through its parents, nearest first.
    EXPECT_EQ(Elements(all(1, 1, 1, deep)), (cv::ScannedVector<ScriptingObject*>{deepTarget, hiddenDecoy, rootTarget}));
    // Here an inactive starting object is left out too, unlike the single search in children
    // above, so only the root's script remains.
    EXPECT_EQ(Elements(all(1, 0, 1, deep)), (cv::ScannedVector<ScriptingObject*>{rootTarget}));
}

TEST_F(ComponentQueryBindingsTest, ListQueriesReuseALongEnoughArrayAndBumpTheVersion)
{
    using ComponentList = System::Collections::Generic::List<VexraEngine::Component*>;
    auto* list = cv::New<ComponentList>();
    ICall_Component_GetComponentsForListInternal(TransformWrapper(root), TypeOf<VexraEngine::Component>(), list);
    ASSERT_EQ(list->_size, 2);
    auto* items = list->_items;
    EXPECT_EQ(reinterpret_cast<ScriptingObject*>((*items)[0]), TransformWrapper(root));
    EXPECT_EQ(reinterpret_cast<ScriptingObject*>((*items)[1]), rootTarget);
    // Taken after the first fill, so the later comparison shows that the second query changed it;
    // list enumerators rely on the version to notice a changed list.
    const int32_t version = list->_version;
    ICall_Component_GetComponentsForListInternal(TransformWrapper(root), TypeOf<Probe::Target>(), list);
    EXPECT_EQ(list->_size, 1);
    EXPECT_EQ(list->_items, items) << "long enough: kept";
    EXPECT_EQ(reinterpret_cast<ScriptingObject*>((*items)[0]), rootTarget);
    EXPECT_NE(list->_version, version);
    // Both Targets and both Decoys match, four in all, which no longer fit in the array kept from
    // the two-element query.
    ICall_GameObject_GetComponentsInternal(Wrap(root), TypeOf<Probe::Target>(), 0, 1, 1, 0, list);
    EXPECT_EQ(list->_size, 4);
    EXPECT_NE(list->_items, items) << "too short: replaced";
}

TEST_F(ComponentQueryBindingsTest, ComponentsByEngineTypeOrScriptName)
{
    EXPECT_EQ(ICall_Component_GetComponent(TransformWrapper(shown), cv::Str("Transform").Get()), TransformWrapper(shown));
    EXPECT_EQ(ICall_Component_GetComponent(TransformWrapper(shown), cv::Str("Probe.Decoy").Get()), shownDecoy);
    // A name must be that of the script's own class: the Decoy here derives from Target, and a
    // query by type would have found it.
    EXPECT_EQ(ICall_Component_GetComponent(TransformWrapper(shown), cv::Str("Probe.Target").Get()), nullptr)
        << "no script asset and no behaviour of that name here";
    EXPECT_EQ(ICall_Component_GetComponent(TransformWrapper(shown), cv::Str("").Get()), nullptr);
    EXPECT_EQ(ICall_Component_GetComponent(TransformWrapper(root), cv::Str("Probe.Target").Get()), rootTarget);
}

TEST_F(ComponentQueryBindingsTest, MessagesReachActiveObjectsDownwardsAndUpwards)
{
    ScriptingStringPtr ping = cv::Str("Ping").Get();
    // Reaches the scripts of the object itself and not those of its children.
    ICall_GameObject_SendMessage(Wrap(root), ping, nullptr, 0);
    EXPECT_EQ(rootTarget->pings, 1);
    EXPECT_EQ(shownDecoy->pings, 0);
    // Goes down from the root and includes it: root 1 to 2, shown 0 to 1.
    ICall_GameObject_BroadcastMessage(Wrap(root), ping, nullptr, 0);
    EXPECT_EQ(rootTarget->pings, 2);
    EXPECT_EQ(shownDecoy->pings, 1);
    EXPECT_EQ(hiddenDecoy->pings + deepTarget->pings, 0) << "inactive objects get no messages";
    // Starts at Shown itself and then climbs: shown 1 to 2, root 2 to 3.
    ICall_Component_SendMessageUpwards(TransformWrapper(shown), ping, nullptr, 1);
    EXPECT_EQ(shownDecoy->pings, 2);
    EXPECT_EQ(rootTarget->pings, 3);
    // Broadcast and plain send each deliver once to Shown, which has no children, taking its count
    // from 2 to 4.
    ICall_Component_BroadcastMessage(TransformWrapper(shown), ping, nullptr, 0);
    ICall_Component_SendMessage(TransformWrapper(shown), ping, nullptr, 0);
    EXPECT_EQ(shownDecoy->pings, 4);

    LogCapture capture;   // no receiver, even with the require-receiver option: dropped silently
    ICall_GameObject_SendMessage(Wrap(root), cv::Str("Nobody").Get(), nullptr, 1);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(ComponentQueryBindingsTest, ScriptableObjectsByTypeByNameAndByConstructor)
{
    ScriptingObject* made = ICall_ScriptableObject_CreateInstanceFromType(TypeOf<Probe::Settings>());
    ASSERT_NE(made, nullptr);
    Object* native = Native(made);
    ASSERT_NE(native, nullptr);
    m_Made.push_back(native->GetInstanceID());
    // The native side of a scriptable object is a MonoBehaviour without a game object, which is
    // what makes the cast below valid.
    EXPECT_TRUE(native->Is<MonoBehaviour>());
    EXPECT_EQ(static_cast<MonoBehaviour*>(native)->GetGameObjectPtr(), nullptr);
    // Scene searches take scriptable objects although they have no game object.
    EXPECT_EQ(Elements(ICall_Object_FindObjectsOfType(TypeOf<Probe::Settings>())), (cv::ScannedVector<ScriptingObject*>{made}));

    LogCapture capture;
    EXPECT_EQ(ICall_ScriptableObject_CreateInstance(cv::Str("Missing").Get()), nullptr);
    // Built directly, as a script's own new would do, and then passed to the binding by hand: an
    // error is logged, yet a native object is still bound.
    auto* constructed = cv::New<Probe::Settings>();
    ICall_ScriptableObject_Internal_CreateScriptableObject(constructed);
    Object* bound = Native(constructed);
    ASSERT_NE(bound, nullptr);
    m_Made.push_back(bound->GetInstanceID());
    ICall_ScriptableObject_Internal_CreateScriptableObject(constructed);   // bound already: nothing
    EXPECT_EQ(Native(constructed), bound);
    // One message for the missing name and one for the direct construction; the repeated call on
    // the bound object adds none. Asserted because the lines below index both entries.
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Messages()[0].message,
              "Instance of Missing couldn't be created because there is no script with that name.");
    EXPECT_EQ(capture.Messages()[1].message,
              "Probe.Settings must be instantiated using the ScriptableObject.CreateInstance method instead of new "
              "Settings.");
}
