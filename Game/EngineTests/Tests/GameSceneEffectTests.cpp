// The scene layer's effect manager, resource pool and child search on scenes of game objects: the
// manager's cases as a table over a recording stage link (index -1, a missing prefab, a slot
// without a kick, two spot effects in one frame, the cell positions of both modes, the action-done
// notice reaching the stage active at call time, a scene load's destroyed instances), the pool's
// reuse, hiding, missing keys and destroyed instances, and the depth-first child search.
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GameEngineTestScripts.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/Effects/DelayedRoutineBehaviour.h"
#include "Game/Scene/Effects/EffectNames.h"
#include "Game/Scene/Effects/ResourceObjectPool.h"
#include "Game/Scene/Effects/TransformPathHelper.h"
#include "Game/Scene/SceneObjectHandle.h"
#include "Game/Server/Stores/ObjectMover.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Player/ResourceManager.h"

namespace SceneEffectTests
{
CV_NAMESPACE("SceneEffectTests");

// What the stage link heard, in order.
inline std::vector<std::string> gStageCalls;

// Notes the action-done messages its object receives.
class ActionDoneProbe final : public VexraEngine::MonoBehaviour
{
public:
    void DisposeMessage() { gStageCalls.push_back("message field"); }
    void HideMessage() { gStageCalls.push_back("message play"); }
    CV_CLASS(ActionDoneProbe, VexraEngine::MonoBehaviour, CV_METHODS(DisposeMessage, HideMessage));
};
}  // namespace SceneEffectTests

void RegisterSceneTestScripts(cv::Image* image) { cv::RegisterClass<SceneEffectTests::ActionDoneProbe>(image); }

namespace
{
using SceneEffectTests::gStageCalls;

void ExpectNearly(const Vector3f& a, const Vector3f& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

std::string ModeText(bool field) { return field ? "field" : "play"; }

class GameSceneEffectTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        gStageCalls.clear();
        s_Companion = nullptr;
        Game::EffectLink link;
        link.kickStage = [](bool field) { gStageCalls.push_back("kick " + ModeText(field)); };
        link.applyCellAction = [](int32_t kind, Game::GridCell cell, int32_t step) {
            gStageCalls.push_back("cell " + std::to_string(kind) + " " + std::to_string(cell.x) + "," + std::to_string(cell.y) +
                                  " step " + std::to_string(step));
        };
        link.bumpCamera = [] { gStageCalls.push_back("bump"); };
        link.actionDone = [](bool field, VexraEngine::GameObject*) { gStageCalls.push_back("done " + ModeText(field)); };
        link.companionEffect = [](bool) { return s_Companion; };
        link.cellTop = [](Game::GridCell cell) { return Vector3f(cell.x - 30.0f, 1.5f, cell.y - 30.0f); };
        link.cellObject = [](Game::GridCell) { return static_cast<VexraEngine::GameObject*>(nullptr); };
        Game::EffectManager::SetLink(link);
    }
    void TearDown() override
    {
        Game::EffectManager::SetLink({});
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        gStageCalls.clear();
        FieldSceneTest::TearDown();
    }
    // A prefab whose children (or itself) carry particle systems that do not play on awake.
    GameObject* Prefab(const char* path, int children, bool onRoot = false)
    {
        GameObject* prefab = MakeGameObject(path);
        for (int i = 0; i < children; ++i)
            Particles(MakeGameObject(("Child" + std::to_string(i)).c_str(), &TransformOf(prefab)));
        if (onRoot)
            Particles(prefab);
        std::string key = path;
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m_Resources->AddEntry(key.c_str(), prefab->GetInstanceID());
        return prefab;
    }
    static void Particles(GameObject* object)
    {
        static_cast<::ParticleSystem*>(AddComponent(*object, ::ParticleSystem::GetClassTypeStatic()))->SetPlayOnAwakeRecursive(false);
    }
    static bool Playing(VexraEngine::Transform* transform)
    {
        auto* particles = transform->GetComponent<VexraEngine::ParticleSystem>();
        return particles != nullptr && particles->get_isPlaying();
    }
    static std::string Calls()
    {
        std::string text;
        for (const std::string& call : gStageCalls)
            text += call + "; ";
        gStageCalls.clear();
        return text;
    }

    ResourceManager* m_Resources = nullptr;
    static inline VexraEngine::Transform* s_Companion = nullptr;
};
}  // namespace

// The manager's cases in order, on one manager: what the stage heard and what played.
TEST_F(GameSceneEffectTest, TheEffectManagersCasesReachTheStageActiveAtCallTime)
{
    LogCapture log;
    Game::EffectManager* manager = Game::EffectManager::GetInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(Game::EffectManager::GetInstance(), manager) << "the one instance";
    EXPECT_EQ(Utf8Of(manager->get_gameObject()->get_name()), Game::EffectNames::kManagerObjectName);
    GameObject* companion = MakeGameObject("Companion");
    for (const char* name : {"A", "B", "C"})
        Particles(MakeGameObject(name, &TransformOf(companion)));
    s_Companion = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(companion)));
    for (int32_t i = 0; i < 3; ++i)
        s_Companion->GetChild(i)->GetComponent<VexraEngine::ParticleSystem>()->Stop();

    // Index -1: nothing at all.
    manager->PlayEffect(-1, Vector3f(1, 2, 3));
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(log.Count(), 0u);

    // Index 0 without its prefab: the stage is kicked and the companion plays, the path logged once.
    manager->PlayEffect(0, Vector3f(1, 2, 3));
    manager->PlayEffect(0, Vector3f(1, 2, 3));
    EXPECT_EQ(Calls(), "kick play; kick play; ");
    EXPECT_EQ(log.CountOf("EffectManager: no effect prefab at Effects/PositionEffect0"), 1u);
    ExpectNearly(s_Companion->get_position(), Vector3f(1, 2.3f, 3));
    EXPECT_TRUE(Playing(s_Companion->GetChild(0)));
    EXPECT_TRUE(Playing(s_Companion->GetChild(1)));
    EXPECT_FALSE(Playing(s_Companion->GetChild(2))) << "exactly the first two";

    // Index 2 with its prefab: the slot's instance under the manager, every child played, no kick.
    Prefab("Effects/PositionEffect2", 2);
    manager->PlayEffect(2, Vector3f(4, 0, 4));
    EXPECT_EQ(Calls(), "");
    VexraEngine::Transform* slot = (*manager->EffectSlots())[2];
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->get_parent(), manager->get_transform());
    ExpectNearly(slot->get_position(), Vector3f(4, 0, 4));
    EXPECT_TRUE(Playing(slot->GetChild(0)) && Playing(slot->GetChild(1)));

    // The field mode read at each call: the kick, the cell position, the action-done notice.
    GameObject* unit = MakeGameObject("Unit");
    AddScript<SceneEffectTests::ActionDoneProbe>(unit);
    auto* unitObject = static_cast<VexraEngine::GameObject*>(Wrap(unit));
    manager->SetFieldMode(true);
    manager->PlayEffect(3, Vector3f(0, 0, 0));
    EXPECT_EQ(manager->GetCellPosition(Game::GridCell{3, 5}), Vector3f(3, 200, 5));
    EXPECT_TRUE(manager->HasCellObject(Game::GridCell{3, 5}));
    manager->NotifyActionDone(unitObject);
    manager->PlayEffectOnCells(-1, cv::New<cv::List<Game::GridCell>>(), nullptr, 7, 1, Vector3f(0, 0, 0));
    EXPECT_EQ(Calls(), "kick field; done field; message field; ");
    manager->SetFieldMode(false);
    EXPECT_EQ(manager->GetCellPosition(Game::GridCell{3, 5}), Vector3f(-27, 1.5f, -25));
    EXPECT_FALSE(manager->HasCellObject(Game::GridCell{3, 5}));
    manager->NotifyActionDone(unitObject);
    auto* cells = cv::New<cv::List<Game::GridCell>>();
    cells->Add(Game::GridCell{1, 2});
    cells->Add(Game::GridCell{4, 4});
    manager->PlayEffectOnCells(-1, cells, nullptr, 7, 1, Vector3f(0, 0, 0));
    EXPECT_EQ(Calls(), "done play; message play; cell 7 1,2 step 2; bump; cell 7 4,4 step 2; bump; ");
    // An inactive object: the stage hears, the object does not.
    unit->Deactivate();
    manager->NotifyActionDone(unitObject);
    manager->NotifyActionDone(nullptr);
    EXPECT_EQ(Calls(), "done play; done play; ");

    // Two spot effects in one frame: the first plays at once, the second on the next frame at its
    // own place, on the same instance.
    Prefab("Effects/SpotEffectA", 0, true);
    manager->PlaySpotEffectA(Vector3f(1, 0, 0));
    manager->PlaySpotEffectA(Vector3f(2, 0, 0));
    VexraEngine::Transform* spot = manager->spotEffectA;
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->get_position(), Vector3f(1, 0, 0));
    EXPECT_TRUE(Playing(spot));
    Frame();
    EXPECT_EQ(spot->get_position(), Vector3f(2, 0, 0)) << "the second request's frame";
    EXPECT_EQ(manager->spotEffectA, spot);
    Frame();
    EXPECT_FALSE(manager->spotBusyA);

    // A scene load destroys the target effect (at the scene root): the next request makes a new one;
    // the position effect under the manager is reused.
    Prefab("Effects/TargetEffect1", 1);
    GameObject* target = MakeGameObject("Target");
    TransformOf(target).SetPosition(Vector3f(0, 5, 0));
    auto* targetTransform = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(target)));
    manager->PlayEffectAtTarget(targetTransform, 1);
    VexraEngine::Transform* first = (*manager->TargetEffectSlots())[1];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get_position(), Vector3f(0, 5, 0));
    EXPECT_TRUE(Playing(first->GetChild(0)));
    DestroyObject(Native(first->get_gameObject()));
    manager->PlayEffectAtTarget(targetTransform, 1);
    EXPECT_NE((*manager->TargetEffectSlots())[1], first);
    EXPECT_TRUE(Playing((*manager->TargetEffectSlots())[1]->GetChild(0)));
    manager->PlayEffect(2, Vector3f(0, 0, 0));
    EXPECT_EQ((*manager->EffectSlots())[2], slot);
    std::string logged;
    for (const CapturedMessage& message : log.Messages())
        logged += message.message + "; ";
    EXPECT_EQ(logged, "EffectManager: no effect prefab at Effects/PositionEffect0; "
                      "EffectManager: no effect prefab at Effects/PositionEffect3; ")
        << "once a path";

    // The handle's legacy animation through the manager; null handles are ignored.
    auto* handle = Keep(cv::New<Game::SceneObjectHandle>());
    auto* animation = static_cast<VexraEngine::Animation*>(Wrap(AddComponent(*unit, Animation::GetClassTypeStatic())));
    Game::EffectManager::SetHandleAnimation(handle, animation);
    EXPECT_EQ(handle->legacyAnimation, animation);
    Game::EffectManager::SetHandleAnimation(nullptr, animation);
}

// The pool: one instance first, a clone while it is in use, the earliest free one after hiding,
// hiding by name, a missing key for good; an instance a scene load destroyed gives way to a new
// one, and DestroySpawned removes every instance the pool made.
TEST_F(GameSceneEffectTest, ThePoolReusesFreeInstancesAndReplacesDestroyedOnes)
{
    Prefab("Effects/Pool/Aura", 1);
    Game::ResourceObjectPool* pool = Game::ResourceObjectPool::get_Instance();
    EXPECT_EQ(Game::ResourceObjectPool::get_Instance(), pool);
    GameObject* unit = MakeGameObject("Unit");
    TransformOf(unit).SetPosition(Vector3f(2, 0, 1));
    auto* target = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(unit)));
    const cv::Str aura("Aura");

    VexraEngine::Transform* a = pool->Spawn(aura, target, cv::Str("12"));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8Of(a->get_name()), "12");
    auto* mover = a->GetComponent<Game::ObjectMover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->target, target);
    mover->Update();
    EXPECT_EQ(a->get_position(), Vector3f(2, 0, 1)) << "following the target";
    VexraEngine::Transform* b = pool->Spawn(aura, target, cv::Str("12"));
    VexraEngine::Transform* c = pool->Spawn(aura, target, cv::Str("13"));
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_NE(c, b);

    pool->HideByName(aura, cv::Str("14"));
    EXPECT_TRUE(a->get_gameObject()->get_activeSelf()) << "no instance bears the name";
    pool->HideByName(aura, cv::Str("12"));
    EXPECT_FALSE(a->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(b->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(c->get_gameObject()->get_activeSelf());
    EXPECT_EQ(pool->Spawn(aura, target, cv::Str("20")), a) << "the earliest free one, renamed";
    EXPECT_EQ(Utf8Of(a->get_name()), "20");
    a->get_gameObject()->SetActive(false);
    EXPECT_EQ(pool->Spawn(aura, target, cv::Str("21")), a) << "the same instance after it was deactivated";

    // A missing key gives none, and keeps giving none once its resource appears.
    EXPECT_EQ(pool->Spawn(cv::Str("Missing"), target, cv::Str("1")), nullptr);
    Prefab("Effects/Pool/Missing", 0);
    EXPECT_EQ(pool->Spawn(cv::Str("Missing"), target, cv::Str("1")), nullptr);

    // The first instance destroyed while the others are in use: a new one all the same.
    EXPECT_EQ(pool->Spawn(aura, target, cv::Str("22")), b) << "the last free one";
    DestroyObject(Native(a->get_gameObject()));
    VexraEngine::Transform* d = pool->Spawn(aura, target, cv::Str("23"));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->get_gameObject()->get_activeSelf());
    EXPECT_NE(d, b);
    EXPECT_NE(d, c);

    // DestroySpawned: every instance the pool made goes; the key makes a new one afterwards.
    pool->DestroySpawned();
    Frame();
    for (VexraEngine::Transform* made : {b, c, d})
        EXPECT_TRUE(made->CvEqualsNull()) << "destroyed at the end of the frame";
    EXPECT_EQ(pool->Spawned()->get_Count(), 0);
    pool->DestroySpawned();
}

// FindChild: the root's own Find first, then each child's whole subtree in order; none without a
// match.
TEST_F(GameSceneEffectTest, FindChildSearchesTheFirstChildsWholeSubtreeBeforeTheSecond)
{
    GameObject* root = MakeGameObject("Root");
    GameObject* first = MakeGameObject("First", &TransformOf(root));
    GameObject* deep = MakeGameObject("Deep", &TransformOf(MakeGameObject("Inner", &TransformOf(first))));
    GameObject* second = MakeGameObject("Second", &TransformOf(root));
    GameObject* hand = MakeGameObject("Hand", &TransformOf(MakeGameObject("Arm", &TransformOf(second))));
    GameObject* decoy = MakeGameObject("Hand", &TransformOf(MakeGameObject("Leaf", &TransformOf(MakeGameObject("Twig", &TransformOf(first))))));
    auto* top = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(root)));
    using Game::TransformPathHelper;
    EXPECT_EQ(Native(TransformPathHelper::FindChild(top, cv::Str("Deep"))), &TransformOf(deep));
    EXPECT_EQ(Native(TransformPathHelper::FindChild(top, cv::Str("Hand"))), &TransformOf(decoy))
        << "the first child's subtree first";
    EXPECT_EQ(Native(TransformPathHelper::FindChild(top, cv::Str("Second/Arm/Hand"))), &TransformOf(hand)) << "a path";
    EXPECT_EQ(Native(TransformPathHelper::FindChild(top, cv::Str("Arm"))), Native(top->Find(cv::Str("Second/Arm"))));
    auto* leaf = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(hand)));
    EXPECT_EQ(TransformPathHelper::FindChild(leaf, cv::Str("Nothing")), nullptr);
}

// The small behaviours: a slide that starts at its target shows the position effect at its parent
// in its first frame, once, and again after ResetSlide; the deferred activator switches its children
// on in the frame after the scene reports ready; the label behaviour's routine ends on the next
// frame.
TEST_F(GameSceneEffectTest, TheSmallBehavioursShowTheirEffectActivateWhenReadyAndWaitOneFrame)
{
    GameObject* parent = MakeGameObject("Rail");
    TransformOf(parent).SetPosition(Vector3f(1, 2, 3));
    GameObject* slider = MakeGameObject("Slider", &TransformOf(parent));
    auto* slide = AddScript<Game::SlideToTarget>(slider);
    slide->Start();
    slide->targetLocalPosition = Vector3f(0, 0, 0);
    slide->Update();
    slide->Update();
    EXPECT_EQ(Calls(), "kick play; ") << "effect 0 once, on arrival";
    slide->ResetSlide();
    EXPECT_FALSE(slide->effectShown);
    slide->Update();
    EXPECT_EQ(Calls(), "kick play; ") << "again after the reset";

    static bool ready = false;
    ready = false;
    Game::EffectLink link = Game::EffectManager::Link();
    link.sceneReady = [] { return ready; };
    Game::EffectManager::SetLink(link);
    GameObject* holder = MakeGameObject("Holder");
    GameObject* child = MakeGameObject("Child", &TransformOf(holder));
    child->Deactivate();
    auto* activator = AddScript<Game::DeferredChildActivator>(holder);
    activator->Start();
    Frame();
    EXPECT_FALSE(child->IsActive()) << "not ready yet";
    ready = true;
    Frame();
    EXPECT_TRUE(child->IsActive());

    auto* labelled = AddScript<Game::DelayedRoutineBehaviour>(holder);
    EXPECT_FALSE(labelled->QueryA());
    EXPECT_FALSE(labelled->QueryB());
    cv::Coroutine routine = labelled->WaitOneFrame();
    cv::CoroutineEnumerator* steps = routine.Enumerator();
    Keep(static_cast<System::Object*>(steps));
    labelled->StartCoroutine(routine);
    EXPECT_FALSE(steps->IsFinished()) << "waiting for the next frame";
    Frame();
    EXPECT_TRUE(steps->IsFinished());
}
