// The game's behaviour singletons against the real scene: a component already in the scene is
// found, none gives exactly one new scene object named after the type, and a destroyed component
// is kept (the stored reference is tested by reference, not by the engine-object rule).
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/EngineTests/Tests/GameEngineTestScripts.h"
#include "Game/Common/BehaviourSingleton.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"

namespace Lone
{
CV_NAMESPACE("Lone");

class Radar final : public Game::BehaviourSingleton<Radar>
{
public:
    CV_CLASS(Radar, Game::BehaviourSingleton<Radar>);
};

class Beacon final : public Game::BehaviourSingleton<Beacon>
{
public:
    CV_CLASS(Beacon, Game::BehaviourSingleton<Beacon>);
};

}  // namespace Lone

void RegisterBehaviourSingletonTestScripts(cv::Image* image)
{
    cv::RegisterClass<Game::BehaviourSingleton<Lone::Radar>>(image);
    cv::RegisterClass<Lone::Radar>(image);
    cv::RegisterClass<Game::BehaviourSingleton<Lone::Beacon>>(image);
    cv::RegisterClass<Lone::Beacon>(image);
}

namespace
{
class BehaviourSingletonTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        Game::ResetSingletonsForTests();
    }
    void TearDown() override
    {
        Game::ResetSingletonsForTests();
        BindingsTest::TearDown();
        // The script assets that adding the components made go too, so later tests count only
        // their own assets.
        for (const cv::Class* klass : {Lone::Radar::StaticClass(), Lone::Beacon::StaticClass()})
            if (MonoScript* script = GetMonoManager().FindScriptByClass(const_cast<cv::Class*>(klass)))
                DestroyObject(script);
    }
    static int CountNamed(const char* name)
    {
        int count = 0;
        dynamic_array<Object*, alignof(Object*)> objects;
        Object::FindAllObjectsOfType(GameObject::GetClassTypeStatic(), objects);
        for (Object* object : objects)
            count += std::strcmp(object->GetName(), name) == 0 ? 1 : 0;
        return count;
    }
};

TEST_F(BehaviourSingletonTest, MakesOneSceneObjectNamedAfterTheType)
{
    ASSERT_EQ(CountNamed("Lone.Radar"), 0);
    Lone::Radar* radar = Lone::Radar::get_Instance();
    ASSERT_NE(radar, nullptr);
    EXPECT_EQ(Lone::Radar::get_Instance(), radar);
    EXPECT_EQ(CountNamed("Lone.Radar"), 1);
    auto* native = static_cast<MonoBehaviour*>(Native(radar));
    ASSERT_NE(native, nullptr);
    GameObject* holder = native->GetGameObjectPtr();
    m_Made.push_back(holder->GetInstanceID());
    EXPECT_STREQ(holder->GetName(), "Lone.Radar");

    // Destroyed with its object: the same reference comes back, its native component gone.
    DestroyObject(holder);
    Lone::Radar* again = Lone::Radar::get_Instance();
    EXPECT_EQ(again, radar);
    EXPECT_EQ(Native(again), nullptr) << "its native component is gone";
    EXPECT_FALSE(cv::Ref<Lone::Radar>(again).IsNullReference());
    EXPECT_EQ(CountNamed("Lone.Radar"), 0) << "no search and no new object";
}

TEST_F(BehaviourSingletonTest, FindsTheComponentAlreadyInTheScene)
{
    GameObject* placed = MakeGameObject("Placed");
    ScriptingObject* beacon = ICall_GameObject_Internal_AddComponentWithType(
        Wrap(placed), Scripting::TypeObjectForClass(Lone::Beacon::StaticClass()));
    ASSERT_NE(beacon, nullptr);
    EXPECT_EQ(static_cast<ScriptingObject*>(Lone::Beacon::get_Instance()), beacon);
    EXPECT_EQ(CountNamed("Lone.Beacon"), 0) << "nothing made when one is found";
}
}  // namespace
