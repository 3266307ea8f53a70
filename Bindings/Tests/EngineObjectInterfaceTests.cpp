// The engine objects as scripts see them through the managed classes (ScriptingAPI/EngineClasses.h,
// EngineObjectClasses.cpp): equality and the instance id, the copies and their argument checks,
// the component searches with their generic and list forms, and Transform's managed members.
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/Scanned.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace EngineProbe
{
CV_NAMESPACE("EngineProbe");

// Gives the searches an interface to ask for instead of a class. Wheel implements it and
// SpareWheel inherits it, so GetComponent<ISteerable> must return a component whose class is not
// named in the call.
class ISteerable : public System::Interface
{
public:
    virtual void Steer() = 0;
    CV_INTERFACE(ISteerable, CV_METHODS(Steer));
};

// The main script the searches look for. It has two bases, a component class and an interface, and
// it is left open for SpareWheel so that the tests can tell an exact match from a match through a
// derived class.
class Wheel : public VexraEngine::MonoBehaviour, public ISteerable
{
public:
    // Goes up by one for each Honk message delivered to this component, so the tests read message
    // routing from the totals.
    int32_t honks = 0;
    void Steer() override {}
    void Honk() { ++honks; }
    // With two bases, an ISteerable pointer need not have the same address as the System::Object
    // inside the same Wheel. This gives back the object itself, the form in which the tests
    // compare an interface result with carWheel.
    System::Object* CvObject() noexcept override { return this; }
    // Honk is sent by its name as a string in MessagesTagsAndActivation, so renaming the method
    // means changing this list and those strings together.
    CV_CLASS(Wheel, VexraEngine::MonoBehaviour, CV_INTERFACES(ISteerable), CV_NONSERIALIZED(honks), CV_METHODS(Steer, Honk));
};

// Adds nothing to Wheel on purpose, since only the class relation matters. A search for Wheel must
// also return a SpareWheel, while a search for SpareWheel must pass over a plain Wheel.
class SpareWheel final : public Wheel
{
public:
    CV_CLASS(SpareWheel, Wheel);
};

// Unrelated to Wheel. It sits beside one on the same game object, so a search started from the
// Horn has to go through the game object to find its sibling.
class Horn final : public VexraEngine::MonoBehaviour
{
public:
    CV_CLASS(Horn, VexraEngine::MonoBehaviour);
};

// Holds a game object across the frames of a coroutine and notes what it sees of it.
class Keeper final : public VexraEngine::MonoBehaviour
{
public:
    // Must be set before Hold is started, because the coroutine reads it after its first yield
    // without checking it.
    VexraEngine::GameObject* held = nullptr;
    // Starts at -1, which neither check can write, so a coroutine that never resumed shows up
    // differently from a wrong answer of 0 or 1. The field truth uses the same marker.
    int32_t equalsNull = -1;
    int32_t truth = -1;
    int32_t nameRaised = 0;
    // Runs in two steps. Nothing is examined before the yield, which gives the test time to
    // destroy the held native object. The second step then records how the surviving wrapper
    // behaves in the comparison, in the conversion to bool and in a member call.
    cv::Coroutine Hold()
    {
        co_yield nullptr;
        equalsNull = VexraEngine::Object::op_Equality(held, nullptr) ? 1 : 0;
        truth = VexraEngine::Object::op_Implicit(held) ? 1 : 0;
        try
        {
            // The call is made only for its exception. A destroyed object must raise
            // NullReferenceException, which is thrown as a pointer and so is caught as one; if the
            // call returns normally, nameRaised stays 0.
            held->get_name();
        }
        catch (System::NullReferenceException*)
        {
            nameRaised = 1;
        }
    }
    CV_CLASS(Keeper, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(held, equalsNull, truth, nameRaised));
};

// An editor-only script and one below it.
class EditorTool : public VexraEngine::MonoBehaviour
{
public:
    // The attribute is attached here and not repeated on SubTool, so the attribute helper can find
    // it for SubTool only by walking up to the base class.
    CV_CLASS(EditorTool, VexraEngine::MonoBehaviour,
             cvb.ClassAttribute(VexraEngine::EditorScriptAttribute::StaticClass()));
};
class SubTool final : public EditorTool
{
public:
    CV_CLASS(SubTool, EditorTool);
};

// A script object that belongs to no game object. It can therefore be copied, but not placed at a
// position, and the Instantiate test uses it for both the accepted and the refused case.
class Tuning final : public VexraEngine::ScriptableObject
{
public:
    CV_CLASS(Tuning, VexraEngine::ScriptableObject);
};
}  // namespace EngineProbe

// Registers the probe classes above in the given image. The interface and the base classes come
// before the classes built on them: ISteerable before Wheel, Wheel before SpareWheel, EditorTool
// before SubTool. A probe class added above needs its line here too.
void RegisterEngineObjectTestScripts(cv::Image* image)
{
    cv::RegisterClass<EngineProbe::ISteerable>(image);
    cv::RegisterClass<EngineProbe::Wheel>(image);
    cv::RegisterClass<EngineProbe::SpareWheel>(image);
    cv::RegisterClass<EngineProbe::Horn>(image);
    cv::RegisterClass<EngineProbe::Keeper>(image);
    cv::RegisterClass<EngineProbe::EditorTool>(image);
    cv::RegisterClass<EngineProbe::SubTool>(image);
    cv::RegisterClass<EngineProbe::Tuning>(image);
}

namespace
{
using VexraEngine::Space;
namespace VE = VexraEngine;

// The non-generic searches take a System::Type object rather than a template argument. This gets
// it from the class that T registered, so both forms of a search can be asked about the same
// class.
template <class T>
System::Type* EngineTypeOf()
{
    return cv::TypeObjectForClass(T::StaticClass());
}

// Compares two rotations by the absolute value of their dot product, which is 1 for equal
// rotations. Both arguments must be of unit length, because any other length scales the product
// and spoils the comparison.
bool NearRotation(const Quaternionf& a, const Quaternionf& b)
{
    // q and -q are the same rotation.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // For unit quaternions the product is the cosine of half the angle between the rotations.
    // Identity against 90 degrees about y gives about 0.707 and fails. A deviation of 1e-4
    // corresponds to an angle of about 1.6 degrees, so smaller differences pass.
    return std::fabs(std::fabs(dot) - 1.0f) < 1e-4f;
}

// Adds helpers that hand out managed wrappers instead of native objects. The tests act through the
// wrappers as a script would and go back to the native side only for setup, destruction and
// cross-checks.
class EngineObjectInterface : public BindingsTest
{
protected:
    // The cast is unchecked, so the caller must name the managed class that really belongs to the
    // native object, such as VE::Transform for a transform.
    template <class W>
    static W* As(Object* native)
    {
        return static_cast<W*>(Wrap(native));
    }
    // Takes the native game object of the parent and passes on its transform, since parenting is
    // done between transforms. A null parent makes a root object.
    VE::GameObject* NewGameObject(const char* name, GameObject* parent = nullptr)
    {
        return As<VE::GameObject>(MakeGameObject(name, parent != nullptr ? &TransformOf(parent) : nullptr));
    }
    static VE::Transform* TransformWrapper(VE::GameObject* gameObject) { return gameObject->get_transform(); }
    // A wrapper whose native object was destroyed.
    VE::GameObject* DeadGameObject(const char* name)
    {
        // The order matters: the wrapper is taken while the native object is alive, and destroying
        // that object afterwards leaves the wrapper in place with a null m_CachedPtr.
        GameObject* native = CreateGameObject(name);
        VE::GameObject* wrapper = As<VE::GameObject>(native);
        DestroyObject(native);
        return wrapper;
    }
    // The object made by a copy, destroyed at the end of the test.
    template <class W>
    W* Made(W* wrapper)
    {
        // Keeps the instance id rather than a pointer, so an object the test destroys earlier
        // leaves no stale pointer in the list. A wrapper without a native object is not recorded.
        // The wrapper is returned either way, so the call can be put around the expression that
        // makes it.
        if (Object* native = Native(wrapper))
            m_Made.push_back(native->GetInstanceID());
        return wrapper;
    }
};
}  // namespace

// Checks the operators, the managed reference, the conversion to bool and Equals against one rule:
// a destroyed object equals null, and otherwise only the same object is equal.
TEST_F(EngineObjectInterface, EqualityFollowsTheNullRuleAndIdentity)
{
    VE::GameObject* live = NewGameObject("Live");
    VE::GameObject* other = NewGameObject("Other");
    VE::GameObject* dead = DeadGameObject("Dead");
    VE::GameObject* deadToo = DeadGameObject("DeadToo");
    // Makes sure the cases below really test a wrapper that exists while its native object does
    // not. If the pointer were still set, the "dead" rows would be testing live objects.
    ASSERT_EQ(dead->m_CachedPtr, nullptr);
    struct Case
    {
        const char* what;
        VE::Object* x;
        VE::Object* y;
        bool equal;
    };
    // The rule is not transitive. Here dead equals null and null equals a dead object, yet dead
    // and deadToo differ, because the null rule applies only when one side is really null. Two
    // destroyed wrappers are compared by identity.
    const Case cases[] = {
        {"null, null", nullptr, nullptr, true},     {"null, dead", nullptr, dead, true},
        {"dead, null", dead, nullptr, true},        {"live, null", live, nullptr, false},
        {"null, live", nullptr, live, false},       {"live, itself", live, live, true},
        {"live, another live", live, other, false}, {"dead, another dead", dead, deadToo, false},
        {"dead, itself", dead, dead, true},         {"dead, live", dead, live, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(VE::Object::op_Equality(c.x, c.y), c.equal) << c.what;
        EXPECT_EQ(VE::Object::op_Inequality(c.x, c.y), !c.equal) << c.what;
        // The managed reference's operators follow the same rule.
        EXPECT_EQ(cv::Ref<VE::Object>(c.x) == cv::Ref<VE::Object>(c.y), c.equal) << c.what;
    }
    EXPECT_TRUE(VE::Object::op_Implicit(live));
    EXPECT_FALSE(VE::Object::op_Implicit(dead));
    EXPECT_FALSE(VE::Object::op_Implicit(nullptr));

    EXPECT_FALSE(live->Equals(cv::Str("Live").Get())) << "not an engine object";
    // A string is not an engine object, so a cast to one yields null, and a destroyed object
    // equals null. Equals must therefore tell a failed cast from a null argument, or this pair
    // would wrongly come out equal.
    EXPECT_FALSE(dead->Equals(cv::Str("Dead").Get()));
    EXPECT_TRUE(dead->Equals(nullptr));
    EXPECT_FALSE(live->Equals(nullptr));
    EXPECT_TRUE(live->Equals(live));
    EXPECT_FALSE(dead->Equals(deadToo));
    EXPECT_EQ(live->GetHashCode(), live->GetHashCode());
    EXPECT_EQ(live->GetNativePointer(), Native(live));
}

// Checks the id in two ways: against the engine's own value for a real object, and through a
// wrapper over a plain buffer, which shows that the managed side reads memory directly.
TEST_F(EngineObjectInterface, InstanceIdIsReadFromNativeMemoryAtTheOffset)
{
    GameObject* native = MakeGameObject("Counted");
    VE::GameObject* live = As<VE::GameObject>(native);
    EXPECT_EQ(live->GetInstanceID(), native->GetInstanceID());
    EXPECT_EQ(live->GetInstanceID(), native->GetInstanceID()) << "the same on every call";
    // The planted bytes below are placed by this offset, so it is first checked against the one
    // the engine reports for its own objects.
    EXPECT_EQ(VE::Object::s_InstanceIdOffset, static_cast<int32_t>(Object::GetOffsetOfInstanceID()));
    // A destroyed object has no native memory left to read, so its wrapper answers 0 instead of
    // its former id.
    EXPECT_EQ(DeadGameObject("Gone")->GetInstanceID(), 0);

    // A wrapper over plain memory: the id comes from the bytes at the offset, not from the engine
    // (which knows no object there).
    alignas(16) unsigned char memory[256] = {};
    // The four bytes of the id have to lie inside the buffer. Without this check a larger offset
    // would make the copy below write past its end.
    ASSERT_LT(VE::Object::s_InstanceIdOffset + 4, static_cast<int32_t>(sizeof(memory)));
    const int32_t planted = 0x1234567;
    // Copying bytes avoids writing an int32_t through a pointer into a char buffer, which the
    // language's aliasing rules do not allow.
    std::memcpy(memory + VE::Object::s_InstanceIdOffset, &planted, sizeof(planted));
    VE::Object* planted_wrapper = cv::New<VE::Object>();
    // The wrapper was made without Construct, so no native object stands behind it. Its pointer is
    // aimed by hand at the buffer on the stack.
    planted_wrapper->m_CachedPtr = memory;
    EXPECT_EQ(planted_wrapper->GetInstanceID(), planted);
    // The wrapper is a managed object that can outlive this function, while the buffer cannot.
    // Clearing the pointer keeps it from referring to stack memory that is gone.
    planted_wrapper->m_CachedPtr = nullptr;
}

// Goes through the refusals first and the copies after. The refusals differ by which argument is
// at fault and by whether the parent is live, destroyed or absent, because that decides which
// exception is raised.
TEST_F(EngineObjectInterface, InstantiateChecksItsArgumentsAndPlacesCopies)
{
    GameObject* enemyNative = MakeGameObject("Enemy");
    // The source stands at x = 1 and the holder at x = 10, so the result shows which pose a copy
    // kept: x = 1 means the world position, x = 11 the local one.
    TransformOf(enemyNative).SetPosition(Vector3f(1, 0, 0));
    VE::GameObject* enemy = As<VE::GameObject>(enemyNative);
    VE::GameObject* holder = NewGameObject("Holder");
    TransformOf(static_cast<GameObject*>(Native(holder))).SetPosition(Vector3f(10, 0, 0));
    VE::Transform* holderTransform = TransformWrapper(holder);
    VE::GameObject* doomed = NewGameObject("Doomed");
    // Fetched before the game object is destroyed, because a destroyed game object can no longer
    // be asked for its components. Afterwards the wrapper stands for a parent that is gone.
    VE::Transform* deadParent = TransformWrapper(doomed);
    DestroyObject(Native(doomed));
    EngineProbe::Tuning* tuning = Made(VE::ScriptableObject::CreateInstance<EngineProbe::Tuning>());
    ASSERT_NE(tuning, nullptr);
    const Vector3f at(0, 5, 0);
    const Quaternionf identity(0, 0, 0, 1);
    using VE::Object;

    // The refusals, each with its exception and text.
    EXPECT_MANAGED_THROW(Object::Instantiate(static_cast<Object*>(nullptr)), System::ArgumentException,
                         Object::kNullSourceText);
    // From the using-declaration above, Object means the managed class in this function and no
    // longer the native one. The casts of nullptr choose the overload, since a bare null would not
    // say which source type is meant.
    EXPECT_MANAGED_THROW(Object::Instantiate(static_cast<Object*>(nullptr), holderTransform), System::ArgumentException,
                         Object::kNullSourceText);
    EXPECT_MANAGED_THROW(Object::Instantiate(static_cast<Object*>(nullptr), at, identity), System::ArgumentException,
                         Object::kNullSourceText);
    EXPECT_MANAGED_THROW(Object::Instantiate(static_cast<Object*>(nullptr), at, identity, holderTransform),
                         System::ArgumentException, Object::kNullSourceText);
    EXPECT_MANAGED_THROW(Object::Instantiate(static_cast<EngineProbe::Tuning*>(nullptr)), System::ArgumentException,
                         Object::kNullSourceText);
    // The source is valid here, and it is the position that is refused: a script object has no
    // transform to place.
    EXPECT_MANAGED_THROW(Object::Instantiate(tuning, at, identity), System::ArgumentException,
                         Object::kScriptObjectPlacedText);
    // Without a parent the source goes to the engine unchecked, which refuses null.
    EXPECT_MANAGED_THROW(Object::Instantiate(static_cast<Object*>(nullptr), static_cast<VE::Transform*>(nullptr), false),
                         System::NullReferenceException, "");
    // The same null source raised ArgumentException when the parent was holderTransform. A
    // destroyed parent takes the path without a parent, so the refusal now comes from the engine
    // and is a NullReferenceException.
    EXPECT_MANAGED_THROW(Object::Instantiate(static_cast<Object*>(nullptr), at, identity, deadParent),
                         System::NullReferenceException, "");

    // The copies.
    EngineProbe::Tuning* tuningCopy = Made(Object::Instantiate(tuning));
    ASSERT_NE(tuningCopy, nullptr);
    EXPECT_NE(tuningCopy, tuning);
    VE::GameObject* plain = Made(Object::Instantiate(enemy));
    ASSERT_TRUE(Object::op_Implicit(plain));
    EXPECT_TRUE(plain->get_name() == "Enemy(Clone)");
    VE::GameObject* underDead = Made(Object::Instantiate(enemy, deadParent));
    EXPECT_EQ(underDead->get_transform()->get_parent(), nullptr) << "a destroyed parent counts as none";
    // With true the copy keeps the world position (1, 0, 0) under the holder. The next copy leaves
    // the argument out and keeps the local position instead, so it ends at 10 + 1 = 11 on x.
    VE::GameObject* keptWorld = Made(Object::Instantiate(enemy, holderTransform, true));
    VE::GameObject* keptLocal = Made(Object::Instantiate(enemy, holderTransform));
    EXPECT_TRUE(Near(keptWorld->get_transform()->get_position(), Vector3f(1, 0, 0)));
    EXPECT_TRUE(Near(keptLocal->get_transform()->get_position(), Vector3f(11, 0, 0)));
    // The position given is in world space even with a parent. The holder stands at (10, 0, 0), so
    // the copy's local position has to become (-10, 5, 0) for it to appear at (0, 5, 0).
    VE::GameObject* placed = Made(Object::Instantiate(enemy, at, identity, holderTransform));
    EXPECT_TRUE(Near(placed->get_transform()->get_position(), at));
    EXPECT_EQ(placed->get_transform()->get_parent(), holderTransform);
    VE::GameObject* free = Made(Object::Instantiate(enemy, at, identity, deadParent));
    EXPECT_EQ(free->get_transform()->get_parent(), nullptr);
    // The non-generic form hands back the copy as an engine object.
    Object* asObject = Made(Object::Instantiate(static_cast<Object*>(enemy)));
    // The static type is only the engine object base, so the cast checks the run-time class to
    // show that the copy is still a game object.
    EXPECT_NE(cv::As<VE::GameObject>(asObject), nullptr);
}

TEST_F(EngineObjectInterface, FindDestroyAndScriptObjects)
{
    using VE::Object;
    // Both forms must return null while no Horn exists. This also requires that earlier tests left
    // none behind, since the search is not limited to this test's objects.
    EXPECT_EQ(Object::FindObjectOfType(EngineTypeOf<EngineProbe::Horn>()), nullptr);
    EXPECT_EQ(Object::FindObjectOfType<EngineProbe::Horn>(), nullptr);
    GameObject* car = MakeGameObject("Car");
    EngineProbe::Horn* horn = AddScript<EngineProbe::Horn>(*car);
    EXPECT_EQ(Object::FindObjectOfType<EngineProbe::Horn>(), horn);
    EXPECT_EQ(Object::FindObjectOfType(EngineTypeOf<EngineProbe::Horn>()), horn);

    // By name and by type; a new script object is not a T of another class.
    {
        LogCapture capture;   // by name only through a script asset, which the tests have not
        EXPECT_EQ(VE::ScriptableObject::CreateInstance(cv::Str("Tuning")), nullptr);
    }
    // Returned as the ScriptableObject base, so the next line checks the run-time class to confirm
    // that the type argument decided what was made.
    VE::ScriptableObject* byType = Made(VE::ScriptableObject::CreateInstance(EngineTypeOf<EngineProbe::Tuning>()));
    EXPECT_NE(cv::As<EngineProbe::Tuning>(byType), nullptr);
    // Made with new and bound by its constructor, with the engine's note.
    {
        LogCapture capture;
        // cv::New alone gives a managed object with nothing native behind it. Construct then
        // creates the native part, which is why the conversion to bool succeeds only after that
        // call.
        auto* constructed = cv::New<EngineProbe::Tuning>();
        constructed->Construct();
        EXPECT_TRUE(Object::op_Implicit(Made(constructed)));
        EXPECT_EQ(capture.Count(), 1u);
    }

    VE::GameObject* doomed = As<VE::GameObject>(car);
    // Takes effect within the call, so the checks below need no frame in between, unlike Destroy,
    // which the frame tests cover.
    Object::DestroyImmediate(doomed);
    EXPECT_TRUE(Object::op_Equality(doomed, nullptr));
    EXPECT_TRUE(Object::op_Equality(horn, nullptr)) << "its components went with it";
    EXPECT_EQ(Object::FindObjectOfType<EngineProbe::Horn>(), nullptr);
}

namespace
{
// car (Wheel, Horn) ─┬─ spare (inactive; SpareWheel) ── bolt (Wheel)
//                    └─ front (SpareWheel)
class EngineObjectSearch : public EngineObjectInterface
{
protected:
    // Builds the tree drawn above. Spare is created before Front, and this sibling order decides
    // both the first match of a search and the order of the expected lists, so moving these lines
    // changes the results.
    void SetUp() override
    {
        EngineObjectInterface::SetUp();
        GameObject* carNative = MakeGameObject("Car");
        GameObject* spareNative = MakeGameObject("Spare", &TransformOf(carNative));
        GameObject* boltNative = MakeGameObject("Bolt", &TransformOf(spareNative));
        GameObject* frontNative = MakeGameObject("Front", &TransformOf(carNative));
        carWheel = AddScript<EngineProbe::Wheel>(*carNative);
        horn = AddScript<EngineProbe::Horn>(*carNative);
        spareWheel = AddScript<EngineProbe::SpareWheel>(*spareNative);
        boltWheel = AddScript<EngineProbe::Wheel>(*boltNative);
        frontWheel = AddScript<EngineProbe::SpareWheel>(*frontNative);
        // Only Spare is switched off. Bolt keeps its own active flag but counts as inactive
        // because of its parent, which gives the tests one object of each kind.
        spareNative->SetActive(false);
        car = As<VE::GameObject>(carNative);
        spare = As<VE::GameObject>(spareNative);
        bolt = As<VE::GameObject>(boltNative);
        front = As<VE::GameObject>(frontNative);
    }
    // Turns a search result into plain object pointers so that it can be compared with an expected
    // list in one step, order included. A null array becomes an empty vector, so callers that care
    // about the difference must check for null first.
    static cv::ScannedVector<System::Object*> Elements(cv::Array<VE::Component*>* array)
    {
        cv::ScannedVector<System::Object*> result;
        for (int32_t i = 0; array != nullptr && i < array->Length(); ++i)
            result.push_back((*array)[i]);
        return result;
    }
    // The same for a list, which must not be null. Elements go through cv::ObjectOf to reach their
    // object, because T is whatever class the list was made for.
    template <class T>
    static cv::ScannedVector<System::Object*> Elements(System::Collections::Generic::List<T*>* list)
    {
        cv::ScannedVector<System::Object*> result;
        for (int32_t i = 0; i < list->get_Count(); ++i)
            result.push_back(cv::ObjectOf((*list)[i]));
        return result;
    }
    VE::GameObject* car = nullptr;
    VE::GameObject* spare = nullptr;
    VE::GameObject* bolt = nullptr;
    VE::GameObject* front = nullptr;
    EngineProbe::Wheel* carWheel = nullptr;
    EngineProbe::Horn* horn = nullptr;
    EngineProbe::SpareWheel* spareWheel = nullptr;
    EngineProbe::Wheel* boltWheel = nullptr;
    EngineProbe::SpareWheel* frontWheel = nullptr;
};
using Found = cv::ScannedVector<System::Object*>;
}  // namespace

// Asks from a game object and from a component, for an exact class, a base class, an interface and
// a class that is not there. The failures for destroyed objects come last because they use up
// frontWheel.
TEST_F(EngineObjectSearch, GenericGetComponentTakesTheFastPath)
{
    EXPECT_EQ(car->GetComponent<EngineProbe::Wheel>(), carWheel);
    EXPECT_EQ(car->GetComponent<VE::Transform>(), car->get_transform());
    // Inheritance counts in one direction only. Car holds a plain Wheel, which is not a
    // SpareWheel, while the next line finds Front's SpareWheel when asked for a Wheel.
    EXPECT_EQ(car->GetComponent<EngineProbe::SpareWheel>(), nullptr) << "the object has no T";
    EXPECT_EQ(front->GetComponent<EngineProbe::Wheel>(), frontWheel) << "a class derived from T counts";
    // The result is an interface pointer, so it is turned back into its object before the
    // comparison with carWheel.
    EXPECT_EQ(cv::ObjectOf(car->GetComponent<EngineProbe::ISteerable>()), carWheel);
    EXPECT_EQ(horn->GetComponent<EngineProbe::Wheel>(), carWheel) << "from a sibling component";
    EXPECT_EQ(horn->GetComponent<VE::Camera>(), nullptr);
    EXPECT_EQ(cv::ObjectOf(horn->GetComponent<EngineProbe::ISteerable>()), carWheel);

    // A destroyed component raises; so does a destroyed game object.
    VE::GameObject* gone = DeadGameObject("Gone");
    // Destroys the component and leaves the Front game object alive, so the exception on the next
    // line is due to the component itself being gone.
    DestroyObject(Native(frontWheel));
    EXPECT_MANAGED_THROW(frontWheel->GetComponent<VE::Transform>(), System::NullReferenceException, "");
    EXPECT_MANAGED_THROW(gone->GetComponent<VE::Transform>(), System::NullReferenceException, "");
}

TEST_F(EngineObjectSearch, SearchesByTypeInChildrenAndInParents)
{
    // The non-generic searches of a component go through its game object.
    EXPECT_EQ(horn->GetComponent(EngineTypeOf<EngineProbe::Wheel>()), carWheel);
    // The search goes down from Car. Spare comes first among the children but is inactive, so the
    // first match is on Front. With true, as in the next line, Spare is searched and its
    // SpareWheel wins by order.
    EXPECT_EQ(horn->GetComponentInChildren(EngineTypeOf<EngineProbe::SpareWheel>()), frontWheel) << "inactive skipped";
    EXPECT_EQ(horn->GetComponentInChildren(EngineTypeOf<EngineProbe::SpareWheel>(), true), spareWheel);
    EXPECT_EQ(car->GetComponentInChildren<EngineProbe::SpareWheel>(), frontWheel);
    EXPECT_EQ(car->GetComponentInChildren<EngineProbe::SpareWheel>(true), spareWheel);
    EXPECT_EQ(horn->GetComponentInChildren<EngineProbe::SpareWheel>(true), spareWheel);
    EXPECT_EQ(frontWheel->GetComponentInParent<EngineProbe::Horn>(), horn);
    // The search starts on an inactive object and still reaches Car: the inactive objects on the
    // way are passed over, but they do not end the climb.
    EXPECT_EQ(bolt->GetComponentInParent<EngineProbe::Horn>(), horn);
    EXPECT_EQ(boltWheel->GetComponentInParent(EngineTypeOf<EngineProbe::SpareWheel>()), nullptr)
        << "the inactive parent is not searched";

    struct Case
    {
        const char* what;
        cv::Array<VE::Component*>* result;
        Found expected;
    };
    System::Type* wheels = EngineTypeOf<EngineProbe::Wheel>();
    // The searches run while the table is built, and the loop only checks their results. Downward
    // results list a parent before its children and siblings in order, so Bolt comes before Front.
    // Upward results start at the nearest object.
    const Case cases[] = {
        {"components of car", car->GetComponents(wheels), {carWheel}},
        {"components through a component", horn->GetComponents(EngineTypeOf<VE::Component>()),
         {car->get_transform(), carWheel, horn}},
        {"children, active", car->GetComponentsInChildren(wheels), {carWheel, frontWheel}},
        {"children, all", car->GetComponentsInChildren(wheels, true), {carWheel, spareWheel, boltWheel, frontWheel}},
        {"children of a component", horn->GetComponentsInChildren(wheels, true),
         {carWheel, spareWheel, boltWheel, frontWheel}},
        {"parents, active", bolt->GetComponentsInParent(wheels), {carWheel}},
        {"parents, all", bolt->GetComponentsInParent(wheels, true), {boltWheel, spareWheel, carWheel}},
        {"parents of a component", boltWheel->GetComponentsInParent(wheels, true), {boltWheel, spareWheel, carWheel}},
        {"parents, none", front->GetComponentsInParent(EngineTypeOf<VE::Camera>()), {}},
    };
    for (const Case& c : cases)
    {
        // A search that finds nothing must still return an array, of length 0. Elements would hide
        // a null array by treating it as empty, so this is checked first.
        ASSERT_NE(c.result, nullptr) << c.what;
        // The array's element class is Component whatever type was searched for, so a caller may
        // not treat the result as an array of Wheel.
        EXPECT_EQ(c.result->GetClass()->elementClass, VE::Component::StaticClass()) << c.what;
        EXPECT_EQ(Elements(c.result), c.expected) << c.what;
    }
}

TEST_F(EngineObjectSearch, ListFormsClearTheCallersListFirst)
{
    using WheelList = System::Collections::Generic::List<EngineProbe::Wheel*>;
    using ComponentList = System::Collections::Generic::List<VE::Component*>;
    // Each list starts with stale entries that must not survive the search.
    auto stale = [&]() {
        // Six entries are more than the four any search in this test finds. A search that
        // overwrote the front of the list without clearing it would leave leftovers and fail the
        // comparison.
        auto* list = cv::New<WheelList>();
        for (int i = 0; i < 6; ++i)
            list->Add(boltWheel);
        return list;
    };
    WheelList* list = stale();
    car->GetComponents(list);
    EXPECT_EQ(Elements(list), (Found{carWheel}));
    list = stale();
    car->GetComponentsInChildren(true, list);
    EXPECT_EQ(Elements(list), (Found{carWheel, spareWheel, boltWheel, frontWheel}));
    list = stale();
    car->GetComponentsInChildren(false, list);
    EXPECT_EQ(Elements(list), (Found{carWheel, frontWheel}));
    list = stale();
    bolt->GetComponentsInParent(true, list);
    EXPECT_EQ(Elements(list), (Found{boltWheel, spareWheel, carWheel}));
    list = stale();
    front->GetComponentsInParent(false, list);
    // The upward search includes the object it starts from, so Front's own wheel comes before
    // Car's.
    EXPECT_EQ(Elements(list), (Found{frontWheel, carWheel}));
    auto* components = cv::New<ComponentList>();
    components->Add(boltWheel);
    components->Add(boltWheel);
    components->Add(boltWheel);
    components->Add(boltWheel);
    // In this form the type argument chooses what is found, while the list holds the Component
    // base. The four wheels added above are not Horns, so none of them may remain.
    horn->GetComponents(EngineTypeOf<EngineProbe::Horn>(), components);
    EXPECT_EQ(Elements(components), (Found{horn}));
    // Uses the same list again, which now holds the Horn, so a search without a match has
    // something to clear.
    horn->GetComponents(EngineTypeOf<VE::Camera>(), components);
    EXPECT_EQ(components->get_Count(), 0) << "nothing found: an empty list";
}

TEST_F(EngineObjectSearch, AddingComponentsAndMakingGameObjects)
{
    // Car already has a Horn. Adding another must make a second component rather than return the
    // first, which the count of 2 below confirms.
    EngineProbe::Horn* added = car->AddComponent<EngineProbe::Horn>();
    ASSERT_NE(added, nullptr);
    EXPECT_NE(added, horn);
    EXPECT_EQ(car->GetComponents(EngineTypeOf<EngineProbe::Horn>())->Length(), 2);
    // Front already has a SpareWheel, which counts as a Wheel, and a plain Wheel is added beside
    // it. The new component must report the very wrapper it was added through.
    EXPECT_EQ(cv::As<EngineProbe::Wheel>(front->AddComponent(EngineTypeOf<EngineProbe::Wheel>()))->get_gameObject(), front);

    // The constructors: the engine's default name, a name, a name and components in array order.
    auto* unnamed = cv::New<VE::GameObject>();
    unnamed->Construct();
    Made(unnamed);
    EXPECT_TRUE(unnamed->get_name() == "New Game Object");
    auto* built = cv::New<VE::GameObject>();
    // Horn is put before Wheel, and the checks below expect the components in that order after the
    // transform, which each game object has first. That makes three in all.
    cv::Array<System::Type*>* types = cv::Array<System::Type*>::New(2);
    (*types)[0] = EngineTypeOf<EngineProbe::Horn>();
    (*types)[1] = EngineTypeOf<EngineProbe::Wheel>();
    built->Construct(cv::Str("Built"), types);
    Made(built);
    EXPECT_TRUE(built->get_name() == "Built");
    cv::Array<VE::Component*>* all = built->GetComponents(EngineTypeOf<VE::Component>());
    ASSERT_EQ(all->Length(), 3);
    EXPECT_EQ((*all)[0], built->get_transform());
    EXPECT_NE(cv::As<EngineProbe::Horn>((*all)[1]), nullptr);
    EXPECT_NE(cv::As<EngineProbe::Wheel>((*all)[2]), nullptr);
    auto* withoutArray = cv::New<VE::GameObject>();
    // The constructor creates the native object before it reads the type array, so the exception
    // leaves a live game object behind. The next line records it so that it is still cleaned up.
    EXPECT_THROW(withoutArray->Construct(cv::Str("Half"), nullptr), System::NullReferenceException*);
    EXPECT_TRUE(VE::Object::op_Implicit(Made(withoutArray))) << "made before the array was read";

    // A game object is its own game object, dead or alive, without asking the engine.
    VE::GameObject* gone = DeadGameObject("Gone");
    EXPECT_EQ(gone->get_gameObject(), gone);
    EXPECT_EQ(car->get_gameObject(), car);
}

// Follows one running count per wheel through the sending forms, then checks tags, layers and the
// difference between an object's own active flag and its state in the hierarchy.
TEST_F(EngineObjectSearch, MessagesTagsAndActivation)
{
    car->SendMessage(cv::Str("Honk"));
    car->SendMessage(cv::Str("Honk"), VE::SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ(carWheel->honks, 2);
    // Reaches Car and its active descendants, so carWheel goes from 2 to 3 and frontWheel from 0
    // to 1, while Spare and Bolt below it are left out.
    car->BroadcastMessage(cv::Str("Honk"));
    EXPECT_EQ(carWheel->honks, 3);
    EXPECT_EQ(frontWheel->honks, 1);
    EXPECT_EQ(spareWheel->honks + boltWheel->honks, 0) << "inactive objects get no messages";
    // Starts at Front itself and climbs to Car, so both wheels gain one: frontWheel goes to 2 and
    // carWheel to 4.
    frontWheel->SendMessageUpwards(cv::Str("Honk"));
    EXPECT_EQ(frontWheel->honks, 2);
    EXPECT_EQ(carWheel->honks, 4);
    // The Horn has no Honk, but a component's message goes to its whole game object, so the wheel
    // beside it receives this one and reaches 5. The broadcast after it brings carWheel to 6 and
    // frontWheel to 3.
    horn->SendMessage(cv::Str("Honk"), VE::SendMessageOptions::RequireReceiver);
    // The cast selects the overload that takes a message argument; here that argument is null.
    horn->BroadcastMessage(cv::Str("Honk"), static_cast<System::Object*>(nullptr));
    EXPECT_EQ(carWheel->honks, 6);
    EXPECT_EQ(frontWheel->honks, 3);

    // Tags are looked up in a tag manager, so one is made and installed just for the lines that
    // use them.
    TagManager* tags = Object::Produce<TagManager>();
    tags->Reset();
    SetGameManager(kTagManager, tags);
    EXPECT_TRUE(horn->get_tag() == "Untagged");
    horn->set_tag(cv::Str("Player"));
    EXPECT_TRUE(car->get_tag() == "Player") << "a component's tag is its game object's";
    EXPECT_TRUE(carWheel->CompareTag(cv::Str("Player")));
    EXPECT_EQ(VE::GameObject::FindWithTag(cv::Str("Player")), car);
    // The manager is unregistered before it is deleted, so that the engine is not left with a
    // pointer to freed memory.
    SetGameManager(kTagManager, nullptr);
    Object::Delete(tags);
    car->set_layer(5);
    EXPECT_EQ(car->get_layer(), 5);

    EXPECT_FALSE(spare->get_activeSelf());
    EXPECT_FALSE(bolt->get_activeInHierarchy());
    EXPECT_TRUE(bolt->get_activeSelf());
    EXPECT_FALSE(boltWheel->get_isActiveAndEnabled());
    // Bolt's own flag was true all along, so switching on its parent is enough to make its wheel
    // active. Disabling the component below turns the answer to false again, because both
    // conditions must hold.
    spare->SetActive(true);
    EXPECT_TRUE(boltWheel->get_isActiveAndEnabled());
    boltWheel->set_enabled(false);
    EXPECT_FALSE(boltWheel->get_isActiveAndEnabled());
}

namespace
{
class EngineObjectTransform : public EngineObjectInterface
{
protected:
    // The parent is given as a transform wrapper and turned back into its native transform. The
    // result wraps the new object's transform, not the game object.
    VE::Transform* NewTransform(const char* name, VE::Transform* parent = nullptr)
    {
        GameObject* native = MakeGameObject(name, parent != nullptr ? static_cast<Transform*>(Native(parent)) : nullptr);
        return As<VE::Transform>(native->GetTransform());
    }
    static Quaternionf AboutY(float degrees) { return VE::Quaternion::Euler(Vector3f(0, degrees, 0)); }
    static Quaternionf AboutX(float degrees) { return VE::Quaternion::Euler(Vector3f(degrees, 0, 0)); }
};
}  // namespace

// Compares the object's own frame, the default, with the world frame. New transforms are made for
// every case, so no movement or turn carries over from the one before.
TEST_F(EngineObjectTransform, TranslateAndRotateFollowTheirFrames)
{
    // Translate (0, 0, 1) on a transform turned 90 degrees about y, scaled by 3.
    struct TranslateCase
    {
        const char* what;
        bool world;
        Vector3f expected;
    };
    // A turn of 90 degrees about y carries the z axis onto x, so a step along the object's own z
    // ends at (1, 0, 0). If the scale of 3 were applied, the result would be (3, 0, 0).
    const TranslateCase steps[] = {
        {"own axes: along world x, not stretched by the scale", false, Vector3f(1, 0, 0)},
        {"world axes: along world z", true, Vector3f(0, 0, 1)},
    };
    for (const TranslateCase& c : steps)
    {
        VE::Transform* mover = NewTransform("Mover");
        mover->set_rotation(AboutY(90));
        mover->set_localScale(Vector3f(3, 3, 3));
        if (c.world)
            mover->Translate(Vector3f(0, 0, 1), Space::World);
        else
            mover->Translate(Vector3f(0, 0, 1));
        EXPECT_TRUE(Near(mover->get_position(), c.expected)) << c.what;
    }

    // Rotate (0, 90, 0): the same in both frames from the identity, different from a tilt about x.
    struct RotateCase
    {
        const char* what;
        Quaternionf start;
        bool sameInBothFrames;
    };
    // From the identity, both frames share their y axis and the results agree. After a tilt of 30
    // degrees about x the object's y axis differs from the world's, so the same call must give two
    // different rotations.
    const RotateCase turns[] = {
        {"unrotated", Quaternionf(0, 0, 0, 1), true},
        {"tilted about x", AboutX(30), false},
    };
    for (const RotateCase& c : turns)
    {
        VE::Transform* self = NewTransform("Self");
        VE::Transform* world = NewTransform("World");
        self->set_rotation(c.start);
        world->set_rotation(c.start);
        self->Rotate(0, 90, 0);
        world->Rotate(0, 90, 0, Space::World);
        EXPECT_EQ(NearRotation(self->get_rotation(), world->get_rotation()), c.sameInBothFrames) << c.what;
        const Quaternionf turn = AboutY(90);
        // In this product the right-hand rotation is applied first. Multiplying the turn on the
        // right therefore turns about the object's own axes, and multiplying it on the left, as in
        // the next line, about the world's.
        EXPECT_TRUE(NearRotation(self->get_rotation(), c.start * turn)) << c.what << ": about its own axes";
        EXPECT_TRUE(NearRotation(world->get_rotation(), turn * c.start)) << c.what << ": about the world's axes";

        // The angle-axis forms: the axis in its own or the world's axes.
        VE::Transform* ownAxis = NewTransform("OwnAxis");
        VE::Transform* worldAxis = NewTransform("WorldAxis");
        ownAxis->set_rotation(c.start);
        worldAxis->set_rotation(c.start);
        ownAxis->Rotate(Vector3f(0, 1, 0), 90);
        worldAxis->Rotate(Vector3f(0, 1, 0), 90, Space::World);
        EXPECT_TRUE(NearRotation(ownAxis->get_rotation(), c.start * turn)) << c.what;
        EXPECT_TRUE(NearRotation(worldAxis->get_rotation(), turn * c.start)) << c.what;
    }
}

// The forward write looks along the heading with the world's up: the rotation the look rotation
// gives, sign included and of unit length where it is kept as built (no parent), and the same
// direction below a turned parent and for the vertical headings the look rotation turns to by
// the shortest arc.
TEST_F(EngineObjectTransform, ForwardWriteLooksAlongTheHeading)
{
    struct Case
    {
        const char* what;
        Vector3f heading;
        bool turnedParent;
    };
    // The headings are not of unit length, so the setter has to normalise them. The one just off
    // backwards is almost a half turn about y, where w is only about 0.0005 and a flipped sign is
    // easily missed. The vertical ones run parallel to the world's up.
    const Case cases[] = {
        {"up and to the side", {5, 8, -2}, false},
        {"the mirrored side", {-5, 8, -2}, false},
        {"just off backwards", {0.001f, 0, -1}, false},
        {"down and ahead", {0.3f, -4, 2}, false},
        {"straight up", {0, 3, 0}, false},
        {"straight down", {0, -0.5f, 0}, false},
        {"below a turned parent", {3, -1, 2}, true},
    };
    VE::Transform* parent = NewTransform("Turned");
    // With this parent, the world rotation has to be converted to a local one for storage and back
    // for reading. Rounding and sign may then differ, so only direction and rotation are compared
    // for that case.
    parent->set_rotation(AboutX(40) * AboutY(30));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VE::Transform* t = NewTransform("Heading", c.turnedParent ? parent : nullptr);
        t->set_forward(c.heading);
        const Vector3f along = c.heading / Magnitude(c.heading);
        EXPECT_TRUE(Near(t->get_forward(), along));
        const Quaternionf look = VE::Quaternion::LookRotation(c.heading, Vector3f(0, 1, 0));
        const Quaternionf rotation = t->get_rotation();
        EXPECT_TRUE(NearRotation(rotation, look));
        if (!c.turnedParent)
        {
            // NearRotation accepts either sign and about 1.6 degrees of error. Here each component
            // must match, so a negated quaternion fails even though it stands for the same
            // rotation.
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(rotation[i], look[i], 1e-6f) << "component " << i;
            EXPECT_NEAR(Magnitude(rotation), 1.0f, 1e-6f);
        }
        // Leaves out straight up and straight down, where the up axis lies flat and its y is about
        // 0. The steepest other heading, (0.3, -4, 2), has a y of about -0.89 and is still
        // checked.
        if (std::fabs(along.y) < 0.99f)
        {
            EXPECT_GT(t->get_up().y, 0.0f) << "the world's up keeps the roll";
        }
    }
}

TEST_F(EngineObjectTransform, DirectionAndEulerProperties)
{
    VE::Transform* t = NewTransform("Pointer");
    EXPECT_TRUE(Near(t->get_right(), Vector3f(1, 0, 0)));
    EXPECT_TRUE(Near(t->get_up(), Vector3f(0, 1, 0)));
    EXPECT_TRUE(Near(t->get_forward(), Vector3f(0, 0, 1)));
    t->set_rotation(AboutY(90));
    EXPECT_TRUE(Near(t->get_forward(), Vector3f(1, 0, 0)));
    EXPECT_TRUE(Near(t->get_right(), Vector3f(0, 0, -1)));

    // Writing the up axis replaces the whole rotation. The 90 degree turn from above is lost even
    // though up already pointed this way, and the result is the identity.
    t->set_up(Vector3f(0, 1, 0));
    EXPECT_TRUE(NearRotation(t->get_rotation(), Quaternionf(0, 0, 0, 1)));
    t->set_up(Vector3f(1, 0, 0));
    EXPECT_TRUE(Near(t->get_up(), Vector3f(1, 0, 0)));
    t->set_forward(Vector3f(0, 0, -1));
    EXPECT_TRUE(Near(t->get_forward(), Vector3f(0, 0, -1)));
    {
        LogCapture capture;
        // A zero heading has no direction. The write logs a message and is not ignored: the object
        // was facing backwards before and has the identity rotation afterwards.
        t->set_forward(Vector3f(0, 0, 0));
        EXPECT_TRUE(capture.Contains("Look rotation viewing vector is zero"));
    }
    EXPECT_TRUE(NearRotation(t->get_rotation(), Quaternionf(0, 0, 0, 1)));

    // Degrees in 0..360; the local ones are relative to the parent.
    struct EulerCase
    {
        Vector3f set;
        Vector3f read;
    };
    // The first row shows the range: -90 is read back as -90 + 360 = 270. The others are already
    // in range and come back as they were set.
    const EulerCase angles[] = {
        {Vector3f(0, -90, 0), Vector3f(0, 270, 0)},
        {Vector3f(30, 0, 0), Vector3f(30, 0, 0)},
        {Vector3f(0, 0, 45), Vector3f(0, 0, 45)},
        {Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
    };
    for (const EulerCase& c : angles)
    {
        t->set_eulerAngles(c.set);
        const Vector3f read = t->get_eulerAngles();
        EXPECT_TRUE(Magnitude(read - c.read) < 1e-2f) << read.x << " " << read.y << " " << read.z;
    }
    VE::Transform* child = NewTransform("Child", t);
    // Both turns are about y, so they add up: the child's own 45 degrees under the parent's 90
    // read as 135 in world space, while its local angle remains 45.
    t->set_eulerAngles(Vector3f(0, 90, 0));
    child->set_localEulerAngles(Vector3f(0, 45, 0));
    EXPECT_TRUE(Magnitude(child->get_localEulerAngles() - Vector3f(0, 45, 0)) < 1e-2f);
    EXPECT_TRUE(Magnitude(child->get_eulerAngles() - Vector3f(0, 135, 0)) < 1e-2f);
}

TEST_F(EngineObjectTransform, ParentSetterWarnsForRectTransformsOnly)
{
    VE::Transform* holder = NewTransform("Holder");
    holder->set_position(Vector3f(5, 0, 0));
    VE::Transform* plain = NewTransform("Plain");
    plain->set_position(Vector3f(1, 0, 0));
    // Made from component names so that the object gets a RectTransform in place of the plain one.
    // It does not come from the fixture's helpers, so its id is recorded by hand on the next line.
    GameObject* rectNative = CreateGameObjectWithComponents("Panel", {"RectTransform"});
    m_Made.push_back(rectNative->GetInstanceID());
    auto* rect = As<VE::Transform>(rectNative->GetTransform());
    ASSERT_EQ(rect->GetClass(), VE::RectTransform::StaticClass());

    LogCapture capture;
    plain->set_parent(holder);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(plain->get_parent(), holder);
    EXPECT_TRUE(Near(plain->get_position(), Vector3f(1, 0, 0))) << "the world position stays";
    // All three calls change the parent and each warns, including the one that sets it to null.
    // The warning therefore depends on the class of the transform, not on the new parent.
    rect->set_parent(holder);
    rect->set_parent(nullptr);
    rect->set_parent(holder);
    EXPECT_EQ(rect->get_parent(), holder) << "re-parented all the same";
    ASSERT_EQ(capture.CountOf(VE::Transform::kRectParentWarning), 3u) << "one warning per call";
    const CapturedMessage warning = capture.Messages()[0];
    EXPECT_EQ(warning.instanceID, rectNative->GetTransform()->GetInstanceID()) << "the transform is the context";
    EXPECT_EQ(capture.Count(), 3u);

    // SetParent keeps the world pose by default, the local one when asked.
    VE::Transform* local = NewTransform("Local");
    local->set_position(Vector3f(1, 0, 0));
    // Keeping the local position (1, 0, 0) under a holder at x = 5 moves the object to x = 6 in
    // the world. Removing the parent afterwards uses the default, which keeps the world position,
    // so it stays at 6.
    local->SetParent(holder, false);
    EXPECT_TRUE(Near(local->get_position(), Vector3f(6, 0, 0)));
    local->SetParent(nullptr);
    EXPECT_TRUE(Near(local->get_position(), Vector3f(6, 0, 0)));
    EXPECT_EQ(local->get_parent(), nullptr);
}

TEST_F(EngineObjectTransform, FindWalksPathsAndTheEnumeratorSeesTheCountOfEachStep)
{
    VE::Transform* root = NewTransform("Root");
    VE::Transform* arm = NewTransform("Arm", root);
    VE::Transform* hand = NewTransform("Hand", arm);
    VE::Transform* leg = NewTransform("Leg", root);
    struct FindCase
    {
        const char* path;
        VE::Transform* found;
    };
    // Each part of a path is looked up only among the direct children of the step before. Hand
    // alone is not found because it lies one level deeper, and Arm/Leg fails because Leg is Arm's
    // sibling.
    const FindCase paths[] = {
        {"Arm", arm}, {"Arm/Hand", hand}, {"Leg", leg}, {"Hand", nullptr}, {"Arm/Leg", nullptr}, {"Nobody", nullptr},
    };
    for (const FindCase& c : paths)
        EXPECT_EQ(root->Find(cv::Str(c.path)), c.found) << c.path;
    EXPECT_EQ(hand->get_root(), root);
    EXPECT_TRUE(hand->IsChildOf(root));

    // Three children in sibling order, then false; none: false at once.
    VE::Transform* third = NewTransform("Third", root);
    cv::ScannedVector<VE::Transform*> seen;
    for (VE::Transform* child : *root)
        seen.push_back(child);
    EXPECT_EQ(seen, (cv::ScannedVector<VE::Transform*>{arm, leg, third}));
    VE::TransformEnumerator* empty = leg->GetEnumerator();
    EXPECT_FALSE(empty->MoveNext());

    // An enumerator starts before the first child, so reading Current raises until MoveNext has
    // been called once.
    VE::TransformEnumerator* steps = root->GetEnumerator();
    EXPECT_MANAGED_THROW(steps->get_Current(), VE::VexraException, "Transform child out of bounds");
    ASSERT_TRUE(steps->MoveNext());
    EXPECT_EQ(steps->get_Current(), arm);
    ASSERT_TRUE(steps->MoveNext());
    ASSERT_TRUE(steps->MoveNext());
    // A child added now is seen: the next step reads the new count.
    VE::Transform* late = NewTransform("Late", root);
    // The enumerator had already reached the third child, the last one when it was made. It steps
    // on to the new fourth child because the count is read again at each step.
    ASSERT_TRUE(steps->MoveNext());
    EXPECT_EQ(steps->get_Current(), late);
    EXPECT_FALSE(steps->MoveNext());
    steps->Reset();
    ASSERT_TRUE(steps->MoveNext());
    EXPECT_EQ(steps->get_Current(), arm);
    // Children removed under it: Current raises.
    third->SetParent(nullptr);
    late->SetParent(nullptr);
    leg->SetParent(nullptr);
    // Only Arm is left and the enumerator stands on it. Both steps go past the end, so Current has
    // no child to return. The comma expression puts the steps and the read into the one expression
    // being checked.
    EXPECT_MANAGED_THROW((steps->MoveNext(), steps->MoveNext(), steps->get_Current()), VE::VexraException,
                         "Transform child out of bounds");
    EXPECT_EQ(VE::TransformEnumerator::StaticClass()->declaringClass, VE::Transform::StaticClass());
    EXPECT_TRUE(cv::IsInstance(steps, System::Collections::IEnumerator::StaticClass()));
}

TEST_F(EngineObjectTransform, LookAtTurnsTowardsLiveTargetsOnly)
{
    VE::Transform* eye = NewTransform("Eye");
    VE::Transform* target = NewTransform("Target");
    target->set_position(Vector3f(10, 0, 0));
    eye->LookAt(target);
    EXPECT_TRUE(Near(eye->get_forward(), Vector3f(1, 0, 0)));
    eye->LookAt(Vector3f(0, 0, -4));
    EXPECT_TRUE(Near(eye->get_forward(), Vector3f(0, 0, -1)));
    // Taken while the eye faces backwards, a rotation other than the identity, so a LookAt that
    // wrongly reset it would be noticed.
    const Quaternionf before = eye->get_rotation();
    DestroyObject(Native(target->get_gameObject()));
    eye->LookAt(target);
    // The cast chooses the overload that takes a transform. Like the destroyed target in the line
    // above, a null one leaves the rotation alone and raises nothing.
    eye->LookAt(static_cast<VE::Transform*>(nullptr), Vector3f(0, 1, 0));
    EXPECT_TRUE(NearRotation(eye->get_rotation(), before));
    EXPECT_TRUE(Near(eye->TransformPoint(0, 0, 1), Vector3f(0, 0, -1)));
    EXPECT_MANAGED_THROW(target->get_position(), System::NullReferenceException, "");
}

namespace
{
// Kept at namespace level because the clock source is a plain function pointer, which can carry no
// state of its own. Tests move time only through Frame.
DelayedCallClock gFrameClock{0.0, 0.0, 0.0, 0};
DelayedCallClock ReadFrameClock()
{
    return gFrameClock;
}

// With the delayed calls (destruction after a delay, coroutine resumptions) and a manual clock.
class EngineObjectFrames : public EngineObjectInterface
{
protected:
    void SetUp() override
    {
        EngineObjectInterface::SetUp();
        // The manager is created only when there is none, and TearDown does not remove it. It may
        // therefore be shared by later tests, which is why TearDown clears its calls.
        if (GetDelayedCallManager() == nullptr)
            SetGameManager(kDelayedCallManager, Object::Produce<DelayedCallManager>());
        // Each test starts at time zero, so delays can be worked out from the frames that test
        // runs.
        gFrameClock = DelayedCallClock{0.0, 0.0, 0.0, 0};
        SetDelayedCallClockSource(&ReadFrameClock);
    }
    // The base class cleans up the test's objects first, and the calls still pending are dropped
    // after that. The manual clock is taken out last.
    void TearDown() override
    {
        EngineObjectInterface::TearDown();
        GetDelayedCallManager()->ClearAll();
        SetDelayedCallClockSource(nullptr);
    }
    // Moves the clock on before running the delayed calls, so a call that falls due within this
    // frame is run by it. Both times advance by the same amount, 0.02 seconds unless the test asks
    // for more.
    static void Frame(double seconds = 0.02)
    {
        gFrameClock.frameCount += 1;
        gFrameClock.frameTime += seconds;
        gFrameClock.currentTime += seconds;
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
    }
};
}  // namespace

TEST_F(EngineObjectFrames, DestroyWaitsForTheFrameAndACoroutineSeesItsWrapperDie)
{
    // Destroy (obj): a delay of 0, so gone at the next frame's delayed calls, not before.
    VE::GameObject* doomed = NewGameObject("Doomed");
    VE::Object::Destroy(doomed);
    EXPECT_TRUE(VE::Object::op_Implicit(doomed));
    Frame();
    EXPECT_TRUE(VE::Object::op_Equality(doomed, nullptr));
    VE::GameObject* later = NewGameObject("Later");
    // Asked for at time 0.02, so it falls due at 1.02. The next frame reaches 0.04 and the object
    // lives on; the one of 1.0 second reaches 1.04 and destroys it.
    VE::Object::Destroy(later, 1.0f);
    Frame();
    EXPECT_TRUE(VE::Object::op_Implicit(later));
    Frame(1.0);
    EXPECT_FALSE(VE::Object::op_Implicit(later));

    // A coroutine holds a wrapper whose object goes away between its steps.
    GameObject* host = MakeGameObject("Host");
    EngineProbe::Keeper* keeper = AddScript<EngineProbe::Keeper>(*host);
    keeper->held = NewGameObject("Held");
    // Runs Hold up to its first yield. The native object is destroyed only after that, so the next
    // frame resumes a coroutine that still holds the wrapper of a dead object.
    ASSERT_NE(keeper->StartCoroutine(keeper->Hold()), nullptr);
    DestroyObject(Native(keeper->held));
    Frame();
    EXPECT_EQ(keeper->equalsNull, 1);
    EXPECT_EQ(keeper->truth, 0);
    EXPECT_EQ(keeper->nameRaised, 1);
    EXPECT_EQ(keeper->held->GetInstanceID(), 0);
}

namespace
{
// The registered names of the rows of the engine-object classes, as the member lists spell them.
#define VEXRA_ROW(Static, Class, Ret, Member, Native, FullName, Params) FullName,
// Each included header is a list of VEXRA_ROW entries. The macro above keeps only the full name of
// an entry and adds a comma, so the lists become the elements of this array. A class with a new
// member list needs its header added here.
const char* const kEngineObjectRowNames[] = {
#include "ScriptingAPI/Members/ObjectMembers.h"
#include "ScriptingAPI/Members/ScriptableObjectMembers.h"
#include "ScriptingAPI/Members/GameObjectMembers.h"
#include "ScriptingAPI/Members/ComponentMembers.h"
#include "ScriptingAPI/Members/BehaviourMembers.h"
#include "ScriptingAPI/Members/TransformMembers.h"
};
#undef VEXRA_ROW
}  // namespace

TEST_F(EngineObjectInterface, EveryForwardedMemberIsOneRowUnderItsManagedName)
{
    const std::set<std::string> rows(std::begin(kEngineObjectRowNames), std::end(kEngineObjectRowNames));
    // The names are spelled out with their parameter types, because overloads share a member name.
    // Long ones are split into adjacent literals that the compiler joins, so a comma left out
    // between two entries would silently merge them into one name.
    const char* const expected[] = {
        "VexraEngine.Object::get_name()",
        "VexraEngine.Object::set_name(System.String)",
        "VexraEngine.Object::get_hideFlags()",
        "VexraEngine.Object::set_hideFlags(VexraEngine.HideFlags)",
        "VexraEngine.Object::ToString()",
        "VexraEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()",
        "VexraEngine.Object::Internal_CloneSingle(VexraEngine.Object)",
        "VexraEngine.Object::Internal_CloneSingleWithParent(VexraEngine.Object,VexraEngine.Transform,System.Boolean)",
        "VexraEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(VexraEngine.Object,VexraEngine.Vector3&,"
        "VexraEngine.Quaternion&)",
        "VexraEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent(VexraEngine.Object,VexraEngine."
        "Transform,VexraEngine.Vector3&,VexraEngine.Quaternion&)",
        "VexraEngine.Object::Destroy(VexraEngine.Object,System.Single)",
        "VexraEngine.Object::DestroyObject(VexraEngine.Object,System.Single)",
        "VexraEngine.Object::DestroyImmediate(VexraEngine.Object,System.Boolean)",
        "VexraEngine.Object::FindObjectsOfType(System.Type)",
        "VexraEngine.Object::FindSceneObjectsOfType(System.Type)",
        "VexraEngine.Object::FindObjectsOfTypeIncludingAssets(System.Type)",
        "VexraEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)",
        "VexraEngine.Object::DontDestroyOnLoad(VexraEngine.Object)",
        "VexraEngine.Object::EnsureRunningOnMainThread()",
        "VexraEngine.ScriptableObject::Internal_CreateScriptableObject(VexraEngine.ScriptableObject)",
        "VexraEngine.ScriptableObject::CreateInstance(System.String)",
        "VexraEngine.ScriptableObject::CreateInstanceFromType(System.Type)",
        "VexraEngine.GameObject::Internal_CreateGameObject(VexraEngine.GameObject,System.String)",
        "VexraEngine.GameObject::CreatePrimitive(VexraEngine.PrimitiveType)",
        "VexraEngine.GameObject::GetComponent(System.Type)",
        "VexraEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)",
        "VexraEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)",
        "VexraEngine.GameObject::GetComponentInParent(System.Type)",
        "VexraEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,"
        "System.Boolean,System.Object)",
        "VexraEngine.GameObject::get_transform()",
        "VexraEngine.GameObject::get_layer()",
        "VexraEngine.GameObject::set_layer(System.Int32)",
        "VexraEngine.GameObject::SetActive(System.Boolean)",
        "VexraEngine.GameObject::get_activeSelf()",
        "VexraEngine.GameObject::get_activeInHierarchy()",
        "VexraEngine.GameObject::set_isStatic(System.Boolean)",
        "VexraEngine.GameObject::get_tag()",
        "VexraEngine.GameObject::set_tag(System.String)",
        "VexraEngine.GameObject::FindGameObjectWithTag(System.String)",
        "VexraEngine.GameObject::SendMessage(System.String,System.Object,VexraEngine.SendMessageOptions)",
        "VexraEngine.GameObject::BroadcastMessage(System.String,System.Object,VexraEngine.SendMessageOptions)",
        "VexraEngine.GameObject::Internal_AddComponentWithType(System.Type)",
        "VexraEngine.GameObject::Find(System.String)",
        "VexraEngine.Component::get_transform()",
        "VexraEngine.Component::get_gameObject()",
        "VexraEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)",
        "VexraEngine.Component::GetComponent(System.String)",
        "VexraEngine.Component::GetComponentsForListInternal(System.Type,System.Object)",
        "VexraEngine.Component::CompareTag(System.String)",
        "VexraEngine.Component::SendMessage(System.String,System.Object,VexraEngine.SendMessageOptions)",
        "VexraEngine.Component::SendMessageUpwards(System.String,System.Object,VexraEngine.SendMessageOptions)",
        "VexraEngine.Component::BroadcastMessage(System.String,System.Object,VexraEngine.SendMessageOptions)",
        "VexraEngine.Behaviour::get_enabled()",
        "VexraEngine.Behaviour::set_enabled(System.Boolean)",
        "VexraEngine.Behaviour::get_isActiveAndEnabled()",
        "VexraEngine.Transform::INTERNAL_get_position(VexraEngine.Vector3&)",
        "VexraEngine.Transform::INTERNAL_set_position(VexraEngine.Vector3&)",
        "VexraEngine.Transform::INTERNAL_get_localPosition(VexraEngine.Vector3&)",
        "VexraEngine.Transform::INTERNAL_set_localPosition(VexraEngine.Vector3&)",
        "VexraEngine.Transform::INTERNAL_get_rotation(VexraEngine.Quaternion&)",
        "VexraEngine.Transform::INTERNAL_set_rotation(VexraEngine.Quaternion&)",
        "VexraEngine.Transform::INTERNAL_get_localRotation(VexraEngine.Quaternion&)",
        "VexraEngine.Transform::INTERNAL_set_localRotation(VexraEngine.Quaternion&)",
        "VexraEngine.Transform::INTERNAL_get_localScale(VexraEngine.Vector3&)",
        "VexraEngine.Transform::INTERNAL_set_localScale(VexraEngine.Vector3&)",
        "VexraEngine.Transform::INTERNAL_get_lossyScale(VexraEngine.Vector3&)",
        "VexraEngine.Transform::INTERNAL_get_worldToLocalMatrix(VexraEngine.Matrix4x4&)",
        "VexraEngine.Transform::INTERNAL_get_localToWorldMatrix(VexraEngine.Matrix4x4&)",
        "VexraEngine.Transform::get_parentInternal()",
        "VexraEngine.Transform::set_parentInternal(VexraEngine.Transform)",
        "VexraEngine.Transform::get_root()",
        "VexraEngine.Transform::get_childCount()",
        "VexraEngine.Transform::GetChild(System.Int32)",
        "VexraEngine.Transform::Find(System.String)",
        "VexraEngine.Transform::IsChildOf(VexraEngine.Transform)",
        "VexraEngine.Transform::DetachChildren()",
        "VexraEngine.Transform::SetAsFirstSibling()",
        "VexraEngine.Transform::SetSiblingIndex(System.Int32)",
        "VexraEngine.Transform::GetSiblingIndex()",
        "VexraEngine.Transform::get_hasChanged()",
        "VexraEngine.Transform::set_hasChanged(System.Boolean)",
        "VexraEngine.Transform::SetParent(VexraEngine.Transform,System.Boolean)",
        "VexraEngine.Transform::INTERNAL_CALL_TransformPoint(VexraEngine.Transform,VexraEngine.Vector3&,"
        "VexraEngine.Vector3&)",
        "VexraEngine.Transform::INTERNAL_CALL_InverseTransformPoint(VexraEngine.Transform,VexraEngine.Vector3&,"
        "VexraEngine.Vector3&)",
        "VexraEngine.Transform::INTERNAL_CALL_TransformDirection(VexraEngine.Transform,VexraEngine.Vector3&,"
        "VexraEngine.Vector3&)",
        "VexraEngine.Transform::INTERNAL_CALL_InverseTransformDirection(VexraEngine.Transform,VexraEngine.Vector3&,"
        "VexraEngine.Vector3&)",
        "VexraEngine.Transform::INTERNAL_CALL_TransformVector(VexraEngine.Transform,VexraEngine.Vector3&,"
        "VexraEngine.Vector3&)",
        "VexraEngine.Transform::INTERNAL_CALL_RotateAroundInternal(VexraEngine.Transform,VexraEngine.Vector3&,"
        "System.Single)",
        "VexraEngine.Transform::INTERNAL_CALL_LookAt(VexraEngine.Transform,VexraEngine.Vector3&,VexraEngine.Vector3&)",
        "VexraEngine.Transform::INTERNAL_CALL_SetForwardInternal(VexraEngine.Transform,VexraEngine.Vector3&)",
    };
    for (const char* name : expected)
    {
        EXPECT_EQ(rows.count(name), 1u) << name;
        // A row in the list only declares the member. This lookup by the same name also shows that
        // an implementation was registered for it.
        EXPECT_NE(cv::ResolveInternalCall(name), nullptr) << name << " has a native body";
    }
}

TEST_F(EngineObjectInterface, AttributeHelperFindsEditorScriptsAndAttributesThroughBases)
{
    using VE::AttributeHelperEngine;
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(EngineTypeOf<EngineProbe::EditorTool>()));
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(EngineTypeOf<EngineProbe::SubTool>())) << "through its base";
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(EngineTypeOf<EngineProbe::Wheel>()));
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(nullptr));
    // SubTool has no attribute of its own, so what comes back is the one declared on EditorTool.
    // The checks after it cover a class without the attribute and a null type, which both give
    // null.
    const cv::Attribute* inherited =
        AttributeHelperEngine::FindAttribute<VE::EditorScriptAttribute>(EngineTypeOf<EngineProbe::SubTool>());
    ASSERT_NE(inherited, nullptr);
    EXPECT_EQ(inherited->attributeClass, VE::EditorScriptAttribute::StaticClass());
    EXPECT_EQ(AttributeHelperEngine::FindAttribute<VE::EditorScriptAttribute>(EngineTypeOf<EngineProbe::Wheel>()), nullptr);
    EXPECT_EQ(AttributeHelperEngine::FindAttribute<VE::EditorScriptAttribute>(nullptr), nullptr);
    // Wheel carries no order attribute, and the answer for that is 0. The two queries below report
    // the absence of their attributes as null, so a caller must not expect an empty array.
    EXPECT_EQ(AttributeHelperEngine::GetDefaultExecutionOrderFor(EngineTypeOf<EngineProbe::Wheel>()), 0);
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(EngineTypeOf<EngineProbe::SubTool>()), nullptr);
    EXPECT_EQ(AttributeHelperEngine::GetRequiredComponents(EngineTypeOf<EngineProbe::SubTool>()), nullptr);
}
