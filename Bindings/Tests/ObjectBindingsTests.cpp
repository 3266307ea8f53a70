/*
 * Exercises the native calls behind the script-side Object class: names, hide flags, cloning,
 * destruction, lookup by instance id, the main thread check and the type searches. A test makes
 * native objects through the fixture, hands their managed wrappers to the ICall functions, then
 * checks the native object, the returned wrapper or the captured log. Wrappers are kept past the
 * death of their native object on purpose, since much of the behaviour under test is how a call
 * treats such a wrapper. Objects that a call creates are entered in m_Made by the test, because
 * MakeGameObject did not make them.
 */
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// Adds nothing to BindingsTest; TEST_F takes the suite name from the fixture class, so the
// subclass groups these tests under a name of their own.
class ObjectBindingsTest : public BindingsTest
{
};
}  // namespace

TEST_F(ObjectBindingsTest, NamesToStringAndHideFlags)
{
    GameObject* player = MakeGameObject("Player");
    // Taken once and kept, because the last checks need the wrapper after its native object has
    // gone.
    ScriptingObject* w = Wrap(player);
    EXPECT_TRUE(cv::Str(ICall_Object_get_name(w)) == "Player");
    // The text is the object's name followed by the full managed class name in brackets.
    EXPECT_TRUE(cv::Str(ICall_Object_ToString(w)) == "Player (VexraEngine.GameObject)");
    // A component renames its game object.
    ICall_Object_set_name(Wrap(&TransformOf(player)), cv::Str("Hero").Get());
    EXPECT_STREQ(player->GetName(), "Hero");
    // The flags cross as a plain integer and must read back unchanged; they go back to 0 so that
    // the destruction below works on an object without flags.
    ICall_Object_set_hideFlags(w, 32);
    EXPECT_EQ(ICall_Object_get_hideFlags(w), 32);
    ICall_Object_set_hideFlags(w, 0);

    // From here w wraps nothing alive. ToString answers "null" for it just as for a null
    // reference, while get_name raises.
    DestroyObject(player);
    EXPECT_TRUE(cv::Str(ICall_Object_ToString(w)) == "null");
    EXPECT_TRUE(cv::Str(ICall_Object_ToString(static_cast<ScriptingObject*>(nullptr))) == "null");
    EXPECT_MANAGED_THROW(ICall_Object_get_name(w), System::NullReferenceException, "");
}

TEST_F(ObjectBindingsTest, CloningNamesTheCloneAndPlacesIt)
{
    GameObject* enemy = MakeGameObject("Enemy");
    GameObject* holder = MakeGameObject("Holder");
    // The two offsets differ so that world and local placement give different results: x = 1 when
    // the world position is kept, x = 10 + 1 = 11 when it is taken relative to the holder.
    const Vector3f holderAt(10, 0, 0), enemyAt(1, 0, 0);
    TransformOf(holder).SetPosition(holderAt);
    TransformOf(enemy).SetPosition(enemyAt);

    ScriptingObject* clone = ICall_Object_Internal_CloneSingle(Wrap(enemy));
    ASSERT_NE(clone, nullptr);
    // The call made this object, so its id has to be entered here by hand.
    m_Made.push_back(Native(clone)->GetInstanceID());
    EXPECT_STREQ(Native(clone)->GetName(), "Enemy(Clone)");

    // The last argument decides the placement: 1 keeps the source's world position under the new
    // parent, 0 reads its position as local to that parent.
    ScriptingObject* kept = ICall_Object_Internal_CloneSingleWithParent(Wrap(enemy), Wrap(&TransformOf(holder)), 1);
    ScriptingObject* local = ICall_Object_Internal_CloneSingleWithParent(Wrap(enemy), Wrap(&TransformOf(holder)), 0);
    m_Made.push_back(Native(kept)->GetInstanceID());
    m_Made.push_back(Native(local)->GetInstanceID());
    EXPECT_TRUE(Near(TransformOf(static_cast<GameObject*>(Native(kept))).GetPosition(), enemyAt));
    EXPECT_TRUE(Near(TransformOf(static_cast<GameObject*>(Native(local))).GetPosition(), holderAt + enemyAt));
    // A null parent is refused; the call does not fall back to a clone without a parent.
    EXPECT_MANAGED_THROW(ICall_Object_Internal_CloneSingleWithParent(Wrap(enemy), static_cast<ScriptingObject*>(nullptr), 1),
                         System::NullReferenceException, "");

    // The position given is a world position: the holder stands at x = 10, so a local reading
    // would put the clone at (10, 5, 0) and fail the check.
    const Vector3f at(0, 5, 0);
    const Quaternionf identity(0, 0, 0, 1);
    ScriptingObject* placed = ICall_Object_INTERNAL_CALL_Internal_InstantiateSingleWithParent(
        Wrap(enemy), Wrap(&TransformOf(holder)), &at, &identity);
    m_Made.push_back(Native(placed)->GetInstanceID());
    Transform& placedTransform = TransformOf(static_cast<GameObject*>(Native(placed)));
    EXPECT_TRUE(Near(placedTransform.GetPosition(), at));
    EXPECT_EQ(placedTransform.GetParent(), &TransformOf(holder));
    EXPECT_MANAGED_THROW(ICall_Object_Internal_CloneSingle(static_cast<ScriptingObject*>(nullptr)),
                         System::NullReferenceException, "");
}

TEST_F(ObjectBindingsTest, DestructionAndExistence)
{
    GameObject* doomed = MakeGameObject("Doomed");
    ScriptingObject* w = Wrap(doomed);
    // Read while the object lives, as doomed must not be followed after DestroyImmediate.
    const int32_t id = doomed->GetInstanceID();
    EXPECT_EQ(ICall_Object_DoesObjectWithInstanceIDExist(id), 1);
    EXPECT_EQ(ICall_Object_DoesObjectWithInstanceIDExist(0), 0);
    // Null and destroyed objects neither raise nor log.
    LogCapture capture;
    ICall_Object_Destroy(static_cast<ScriptingObject*>(nullptr), 0.0f);
    EXPECT_EQ(ICall_Object_DestroyImmediate(static_cast<ScriptingObject*>(nullptr), 0), 0);
    // The answer tells whether something was destroyed: 1 here, 0 for null above. The id stops
    // existing at once, without waiting for a frame.
    EXPECT_EQ(ICall_Object_DestroyImmediate(w, 0), 1);
    EXPECT_EQ(ICall_Object_DoesObjectWithInstanceIDExist(id), 0);
    // w now wraps a destroyed object, and both the immediate and the delayed form must pass over
    // it silently.
    ICall_Object_Destroy(w, 0.0f);
    ICall_Object_DestroyObject(w, 1.0f);
    EXPECT_EQ(capture.Count(), 0u);

    SetIsWorldPlaying(false);
    ICall_Object_Destroy(w, 0.0f);
    // Switched back before the assertion, because a failing ASSERT leaves the test at once and
    // would keep the world stopped for whatever runs next.
    SetIsWorldPlaying(true);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].message,
              "Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you really "
              "want to destroy something in edit mode. Since this will destroy objects permanently.");
}

// The scripts started again in the same process (each frame fixture starts them) keep every engine
// class, so an object made afterwards gets a live wrapper of its own class.
TEST_F(ObjectBindingsTest, AnotherStartOfTheScriptsKeepsTheEngineClassesAndWrapsNewObjectsLive)
{
    {
        // The capture lives only in the inner block, so it has ended before the checks below.
        LogCapture quiet;
        ASSERT_TRUE(StartBindingsScripting());
    }
    for (const char* name : {"Object", "GameObject", "Font", "Texture2D"})
        EXPECT_NE(Scripting::FindEngineAssemblyClass(name), nullptr) << name;
    GameObject* made = MakeGameObject("MadeAfterTheStart");
    ScriptingObject* wrapper = Wrap(made);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(Scripting::NativePointerOfWrapper(wrapper), made);
    // Classes are compared by address, so a second copy of GameObject made by the new start would
    // fail here even with the same name.
    EXPECT_EQ(wrapper->GetClass(), Scripting::FindEngineAssemblyClass("GameObject"));
}

TEST_F(ObjectBindingsTest, EnsureRunningOnMainThreadRaisesElsewhere)
{
    ICall_Object_EnsureRunningOnMainThread();
    bool raised = false;
    std::thread other([&] {
        // A thread must be attached to the script runtime before managed exceptions can be raised
        // on it, and detached before it ends.
        cv::Thread* attached = cv::AttachThread();
        // Caught inside the thread, since an exception that leaves a std::thread function
        // terminates the process. The outcome goes out through raised.
        try
        {
            ICall_Object_EnsureRunningOnMainThread();
        }
        catch (VexraEngine::VexraException* e)
        {
            raised = e->message == cv::Str("EnsureRunningOnMainThread can only be called from the main thread");
        }
        cv::DetachThread(attached);
    });
    // Joining orders the write to raised before the read below, so a plain bool is enough.
    other.join();
    EXPECT_TRUE(raised);
}

// Each search mode gives its finds in instance id order, whatever order the object table keeps:
// the objects are made so that a search that skipped the sort would see them out of order.
TEST_F(ObjectBindingsTest, SearchesGiveTheirFindsInInstanceIdOrder)
{
    for (int i = 0; i < 64; ++i)
        MakeGameObject(("Found" + std::to_string(i)).c_str());
    ScriptingTypePtr type = Scripting::TypeObjectForClass(VexraEngine::GameObject::StaticClass());
    ScriptingTypePtr component = Scripting::TypeObjectForClass(VexraEngine::Component::StaticClass());
    for (ScriptingArrayPtr found : {ICall_Object_FindObjectsOfType(type), ICall_Object_FindObjectsOfType(component),
                                    ICall_Object_FindObjectsOfTypeIncludingAssets(type),
                                    ICall_Resources_FindObjectsOfTypeAll(type)})
    {
        std::vector<int32_t> ids;
        for (uint32_t i = 0; i < ScriptingArray::GetLength(found); ++i)
            ids.push_back(static_cast<Object*>(Scripting::NativePointerOfWrapper(
                                                   ScriptingArray::GetObjectElement(found, static_cast<int32_t>(i))))
                              ->GetInstanceID());
        // Guards against an empty pass, as an empty list counts as sorted. Each object made gives
        // one find: itself or, in the Component search, its transform.
        EXPECT_GE(ids.size(), 64u);
        // is_sorted lets equal neighbours through and adjacent_find rules them out, so together
        // they demand strictly rising ids with no object found twice.
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    }
}

TEST_F(ObjectBindingsTest, SearchesByModeAndTheirErrors)
{
    GameObject* active = MakeGameObject("Active");
    GameObject* hidden = MakeGameObject("Hidden");
    GameObject* inactive = MakeGameObject("Inactive");
    hidden->SetHideFlags(4);
    inactive->SetActive(false);
    ScriptingTypePtr type = Scripting::TypeObjectForClass(VexraEngine::GameObject::StaticClass());
    // Sorts by name so that the comparisons below do not depend on the order of the instance ids.
    auto names = [](ScriptingArrayPtr array) {
        std::vector<std::string> result;
        for (uint32_t i = 0; i < ScriptingArray::GetLength(array); ++i)
            result.push_back(static_cast<Object*>(Scripting::NativePointerOfWrapper(
                                                      ScriptingArray::GetObjectElement(array, static_cast<int32_t>(i))))
                                 ->GetName());
        std::sort(result.begin(), result.end());
        return result;
    };
    // Each mode widens the one before: active objects without the flags, then inactive ones too,
    // then hidden ones as well.
    EXPECT_EQ(names(ICall_Object_FindObjectsOfType(type)), (std::vector<std::string>{"Active"}));
    EXPECT_EQ(names(ICall_Object_FindObjectsOfTypeIncludingAssets(type)),
              (std::vector<std::string>{"Active", "Inactive"}));
    EXPECT_EQ(names(ICall_Resources_FindObjectsOfTypeAll(type)),
              (std::vector<std::string>{"Active", "Hidden", "Inactive"}));
    // Transforms are found through their own class and the base Component class.
    ScriptingTypePtr component = Scripting::TypeObjectForClass(VexraEngine::Component::StaticClass());
    // The active game object's transform (the hidden one's transform carries its hide flags).
    EXPECT_EQ(ScriptingArray::GetLength(ICall_Object_FindObjectsOfType(component)), 1u);
    (void)active;

    LogCapture capture;
    // A refused type gives a null array, not an empty one, and logs one message; the second call
    // shows the same for a class not derived from Object.
    EXPECT_EQ(ICall_Object_FindObjectsOfType(static_cast<ScriptingTypePtr>(nullptr)), nullptr);
    EXPECT_EQ(ICall_Object_FindObjectsOfType(Scripting::TypeObjectForClass(VexraEngine::Resources::StaticClass())),
              nullptr);
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Messages()[0].message, "FindAllObjectsOfType: Invalid Type");
    EXPECT_EQ(capture.Messages()[1].message,
              "FindAllObjectsOfType: The type has to be derived from VexraEngine.Object. Type is Resources.");
}
