// The scene object handle on three models: one with an animator and its controller, one with a
// legacy animation, one with both. The plays of the handle's edge list read back from the
// animation components (the animator's current state and transition, the legacy states that play
// and the speeds of the queued ones), the creation failures, and the marker made once from its
// prefab, standing 1.2 units above the root with the named texture.
#include <cstring>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/EngineTests/Tests/LegacyClips.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Scene/SceneNames.h"
#include "Game/Scene/SceneObjectHandle.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/AnimationEvaluation/ControllerSource.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/ClipSource/Tests/ClipSourceSupport.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Player/ResourceManager.h"

namespace
{
namespace Names = Game::SceneNames;
using Game::HashedNames;

void ExpectNear(const Vector3f& a, const Vector3f& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

uint32_t CrcOf(const char* text) { return CRC32::Compute(text, std::strlen(text)); }

// Every state of the handle's roles on clip 0, "Reset" first (the default); the action flag is the
// boolean parameter.
std::string ControllerText()
{
    std::string text = std::string("parameter ") + Names::kActionFlagParam + " bool 0\nmachine Base\n";
    for (const char* state : {Names::kIdleClip, Names::kRestClip, Names::kSpecialClip, Names::kSequenceAClip,
                              Names::kSequenceBClip, Names::kAltActionClip, Names::kActionFlagState,
                              HashedNames::NameOf(HashedNames::kDamaged), HashedNames::NameOf(HashedNames::kJump)})
        text += std::string("  state ") + state + " loop\n    tree\n      leaf 0\n";
    return text + "layer Base machine 0 weight 1\n";
}

class SceneObjectHandleTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        InitializeAnimationModule();
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
    }
    void TearDown() override
    {
        for (Animator* animator : m_Animators)
            animator->Rebind();
        DirectorManager::Shutdown();
        for (Object* object : m_Owned)
            Object::Delete(object);
        m_Owned.clear();
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        CleanupAnimationModule();
        BindingsTest::TearDown();
    }
    // root -> "Model" -> "Body" (a mesh renderer); the model's transform.
    Transform& Model(const char* name, bool withPart = true)
    {
        GameObject* root = MakeGameObject(name);
        GameObject* model = MakeGameObject("Model", &TransformOf(root));
        if (withPart)
            AddComponent(*MakeGameObject(Names::kModelPartName, &TransformOf(model)), MeshRenderer::GetClassTypeStatic());
        return TransformOf(model);
    }
    // The states all play clip 0, "pose"; the further clips are only listed (override slots).
    VexraEngine::Animator* WithAnimator(Transform& model, std::initializer_list<const char*> moreClips = {})
    {
        auto* animator = static_cast<Animator*>(AddComponent(*model.GetGameObjectPtr(), Animator::GetClassTypeStatic()));
        m_Animators.push_back(animator);
        auto clipNamed = [this](const char* name) {
            AnimationClip* made = ProduceClipFromSource(
                Format("name %s\nmuscle 0 1\nloop 1\ndense 2 3 1 0  0 0 0  1 0 0\ndelta 0 1\ndelta 0 0\ndelta 0 0\nbinding %u 1 4 0 0\n",
                       name, CrcOf(Names::kModelPartName))
                    .c_str());
            m_Owned.push_back(made);
            return made;
        };
        AnimationClip* clip = clipNamed("pose");
        AnimatorController* controller = Object::Produce<AnimatorController>();
        m_Owned.push_back(controller);
        std::string error;
        auto* constant = orvane::animation::ReadControllerSource(orvane::animation::SplitSourceLines(ControllerText()),
                                                                 controller->GetAllocator(), error);
        EXPECT_NE(constant, nullptr) << error;
        controller->SetControllerConstant(constant, 4096);
        controller->GetClipList().push_back(PPtr<AnimationClip>(clip));
        for (const char* name : moreClips)
            controller->GetClipList().push_back(PPtr<AnimationClip>(clipNamed(name)));
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        auto* managed = static_cast<VexraEngine::Animator*>(Wrap(animator));
        managed->set_runtimeAnimatorController(static_cast<VexraEngine::RuntimeAnimatorController*>(Wrap(controller)));
        return managed;
    }
    // A legacy animation with a clip of each name.
    VexraEngine::Animation* WithLegacy(Transform& model, std::initializer_list<const char*> clips)
    {
        return AddLegacyClips(*model.GetGameObjectPtr(), clips, m_Owned);
    }
    static VexraEngine::Transform* RootOf(Transform& model)
    {
        return static_cast<VexraEngine::Transform*>(Wrap(model.GetParent()));
    }
    static int32_t Entry(int32_t index) { return HashedNames::Get(index); }
    // The legacy states that play, by name, in state order.
    static std::string Playing(VexraEngine::Animation* animation)
    {
        std::string names;
        for (int32_t i = 0; i < animation->GetStateCount(); ++i)
            if (animation->IsPlaying(animation->GetStateAtIndex(i)->get_name()))
                names += Utf8Of(animation->GetStateAtIndex(i)->get_name()) + " ";
        return names;
    }
    // The legacy states past the clips' own (the queued copies) with their speeds.
    static std::string Queued(VexraEngine::Animation* animation, int32_t clips)
    {
        std::string text;
        for (int32_t i = clips; i < animation->GetStateCount(); ++i)
        {
            VexraEngine::AnimationState* state = animation->GetStateAtIndex(i);
            text += Format("%s@%.1f ", Utf8Of(state->get_clip()->get_name()).c_str(), state->get_speed()).c_str();
        }
        return text;
    }

    ResourceManager* m_Resources = nullptr;
    std::vector<Animator*> m_Animators;
    std::vector<Object*> m_Owned;
};
}  // namespace

// Only an animator: plays and cross-fades reach it, the resting test and the state hash follow its
// current state, the action flag sets the parameter and cross-fades to its state.
TEST_F(SceneObjectHandleTest, AHandleOverAnAnimatorPlaysItsStatesAndReadsThemBack)
{
    Transform& model = Model("Walker");
    VexraEngine::Animator* animator = WithAnimator(model);
    Game::SceneObjectHandle* handle = Keep(Game::SceneObjectHandle::Create(RootOf(model), animator));
    ASSERT_NE(handle->overrideController, nullptr);
    EXPECT_NE(handle->partRenderer, nullptr);
    EXPECT_EQ(Utf8Of(handle->GetName()), "Walker");
    EXPECT_FLOAT_EQ(handle->GetAnimatorSpeed(), 1.0f);
    animator->Update(0.0f);
    struct Step
    {
        const char* call;
        float seconds;     // the animator's step after the call
        int32_t state;     // the current state's hash entry
        bool transition;   // in a transition on layer 0
        bool resting;
    };
    const Step steps[] = {
        {"start", 0.0f, HashedNames::kReset, false, true},
        {"PlayClip rest", 0.0f, HashedNames::kStun, false, true},
        {"PlayState skill", 0.05f, HashedNames::kStun, true, true},
        {"", 0.1f, HashedNames::kSkill, false, false},
        {"PlayStateHash hit at once", 0.0f, HashedNames::kHit, false, false},
        {"SetActionFlag on", 0.05f, HashedNames::kHit, true, false},
        {"", 0.1f, HashedNames::kRun, false, false},
        {"PlayRest", 0.0f, HashedNames::kStun, false, true},
        {"PlayState idle", 0.05f, HashedNames::kStun, true, true},
        {"", 0.1f, HashedNames::kReset, false, true},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.call);
        const std::string call = s.call;
        if (call == "PlayClip rest")
            handle->PlayClip(cv::Str(Names::kRestClip));
        else if (call == "PlayState skill")
            handle->PlayState(Entry(HashedNames::kSkill));
        else if (call == "PlayStateHash hit at once")
            handle->PlayStateHash(Entry(HashedNames::kHit), false);
        else if (call == "SetActionFlag on")
            handle->SetActionFlag(true, true);
        else if (call == "PlayRest")
            handle->PlayRest();
        else if (call == "PlayState idle")
            handle->PlayState(Entry(HashedNames::kReset));
        animator->Update(s.seconds);
        EXPECT_EQ(handle->GetStateHash(), Entry(s.state));
        EXPECT_EQ(handle->IsInTransition(0), s.transition);
        EXPECT_EQ(handle->IsResting(), s.resting);
    }
    EXPECT_TRUE(handle->GetActionFlag());
    EXPECT_FLOAT_EQ(handle->GetStateLength(), 1.0f);
    handle->SetAnimatorSpeed(0.5f);
    EXPECT_FLOAT_EQ(handle->GetAnimatorSpeed(), 0.5f);
    EXPECT_FALSE(handle->IsClipPlaying(cv::Str(Names::kRestClip))) << "no legacy animation";
}

// Only a legacy animation: the sequences queue their follow clip at 0.6 and the idle at 0.2, the
// second sequence only when the model has it, an absent clip plays the first follow clip.
TEST_F(SceneObjectHandleTest, AHandleOverALegacyAnimationQueuesItsSequences)
{
    Transform& model = Model("Prop");
    VexraEngine::Animation* animation =
        WithLegacy(model, {Names::kIdleClip, Names::kRestClip, Names::kRestClipAlt, Names::kSpecialClip, Names::kSequenceAClip,
                           Names::kSequenceAFollowClip, Names::kAltActionClip});
    const int32_t clips = 7;
    auto* handle = Keep(cv::New<Game::SceneObjectHandle>());
    handle->root = RootOf(model);
    EXPECT_EQ(handle->AttachLegacyAnimation(static_cast<VexraEngine::Component*>(Wrap(&model))), animation);
    EXPECT_FLOAT_EQ(handle->GetAnimatorSpeed(), 1.0f);
    EXPECT_EQ(handle->GetStateHash(), 0);
    EXPECT_TRUE(handle->IsResting()) << "nothing plays";

    handle->PlayState(Entry(HashedNames::kHit));
    EXPECT_EQ(Playing(animation), "") << "no second sequence on this model";
    handle->PlayState(Entry(HashedNames::kSkill));
    EXPECT_EQ(Playing(animation), std::string(Names::kSequenceAClip) + " ");
    EXPECT_EQ(Queued(animation, clips), Format("%s@0.6 %s@0.2 ", Names::kSequenceAFollowClip, Names::kIdleClip).c_str());
    EXPECT_EQ(handle->GetStateHash(), Entry(HashedNames::kSkill));
    EXPECT_FALSE(handle->IsResting());
    handle->PlayClip(cv::Str("Missing"));
    EXPECT_EQ(Playing(animation), std::string(Names::kSequenceAFollowClip) + " ");
    handle->PlayClip(cv::Str(Names::kAltActionClip));
    EXPECT_EQ(handle->GetStateHash(), Entry(HashedNames::kDead));
    handle->PlayRest();
    EXPECT_TRUE(handle->IsResting());
    EXPECT_TRUE(handle->IsClipPlaying(cv::Str(Names::kRestClip)));
    handle->PlayState(Entry(HashedNames::kIdle));
    EXPECT_EQ(Playing(animation), std::string(Names::kSpecialClip) + " ");
    handle->SetClipSpeed(cv::Str(Names::kRestClip), 2.0f);
    EXPECT_FLOAT_EQ(animation->GetState(cv::Str(Names::kRestClip))->get_speed(), 2.0f);
    handle->SetClipSpeed(cv::Str("Missing"), 2.0f);
    EXPECT_EQ(handle->GetStateLength(), 0.0f);
    EXPECT_FALSE(handle->GetActionFlag());
}

// A hit's reaction: on an animator the named clip takes the slot (a name the controller lacks
// swaps nothing) and the state plays (0: none); on a legacy animation the fallback clip plays.
TEST_F(SceneObjectHandleTest, AHitReactionSwapsItsClipAndPlaysTheStateOrTheFallbackClip)
{
    Transform& model = Model("Struck");
    VexraEngine::Animator* animator = WithAnimator(model);
    Game::SceneObjectHandle* handle = Keep(Game::SceneObjectHandle::Create(RootOf(model), animator));
    animator->Update(0.0f);
    const cv::Str pose("pose");
    VexraEngine::AnimationClip* clip = handle->overrideController->get_Item(pose);
    ASSERT_NE(clip, nullptr);
    handle->PlayHitReaction(pose, cv::Str("Missing"), 0, cv::Str("damage"));
    animator->Update(0.0f);
    EXPECT_EQ(handle->GetStateHash(), Entry(HashedNames::kReset)) << "no state: nothing plays";
    handle->PlayHitReaction(pose, pose, Entry(HashedNames::kHit), cv::Str("damage"));
    animator->Update(0.0f);
    EXPECT_EQ(handle->GetStateHash(), Entry(HashedNames::kHit));
    EXPECT_EQ(handle->overrideController->get_Item(pose), clip) << "the slot holds the chosen clip";

    Transform& prop = Model("StruckProp");
    VexraEngine::Animation* animation = WithLegacy(prop, {Names::kIdleClip, "damage"});
    auto* legacy = Keep(cv::New<Game::SceneObjectHandle>());
    legacy->root = RootOf(prop);
    legacy->AttachLegacyAnimation(static_cast<VexraEngine::Component*>(Wrap(&prop)));
    legacy->PlayHitReaction(pose, pose, Entry(HashedNames::kHit), cv::Str());
    EXPECT_EQ(Playing(animation), "") << "no fallback clip: nothing";
    legacy->PlayHitReaction(pose, pose, Entry(HashedNames::kHit), cv::Str("damage"));
    EXPECT_EQ(Playing(animation), "damage ");
}

// A battle unit is a handle: leaving play plays the default clip and then its leave clip (an enemy
// stays shown; a player unit is hidden), a revival its revive clip, by name (here on a legacy
// animation).
TEST_F(SceneObjectHandleTest, ABattleUnitLeavesOnItsLeaveClipAndComesBackOnItsReviveClip)
{
    Transform& model = Model("Fighter");
    VexraEngine::Animation* animation = WithLegacy(model, {Names::kIdleClip, "Leave", "Revive"});
    Game::BattleUnitList* list = Game::BattleUnitList::get_Instance();
    list->Clear();
    Game::BattleUnit* unit = list->Add(nullptr, Game::BattleUnit::kOpposingSide, {1, 1});
    Keep(unit);
    GameTests::TestUnitController* controller = GameTests::TestUnitController::Make(2, 1, 100, 100);
    controller->team = true;
    unit->SetController(controller);
    unit->IsEnemy = true;
    unit->root = RootOf(model);
    unit->AttachLegacyAnimation(static_cast<VexraEngine::Component*>(Wrap(&model)));
    unit->LeavePlay();
    EXPECT_EQ(Playing(animation), "Leave ");
    EXPECT_FALSE(list->EngagedEnemies->Contains(unit));
    EXPECT_TRUE(unit->GetGameObject()->get_activeSelf()) << "an enemy stays shown";
    unit->GetGameObject()->SetActive(false);
    unit->ReviveAt({2, 1});
    EXPECT_EQ(Playing(animation), "Revive ");
    EXPECT_TRUE(unit->GetGameObject()->get_activeSelf());
    EXPECT_EQ(unit->get_Cell(), (Game::GridCell{2, 1}));
    list->Clear();
}

// An action's clip restore on a battle unit over an animator: the routine waits while the unit
// plays the damaged state, then the key's clip takes the strike slot and the strike state plays at
// once; a key the controller lacks empties the slot.
TEST_F(SceneObjectHandleTest, TheClipRestoreWaitsOutTheDamagedStateThenSwapsTheStrikeClip)
{
    using Game::PlayController;
    Transform& model = Model("Striker");
    VexraEngine::Animator* animator = WithAnimator(model, {"Strike", "StrikeDefault", "Skill01"});
    auto* clips = cv::New<VexraEngine::AnimatorOverrideController>();
    clips->Construct(animator->get_runtimeAnimatorController());
    animator->set_runtimeAnimatorController(clips);
    Game::BattleUnitList* list = Game::BattleUnitList::get_Instance();
    list->Clear();
    Game::BattleUnit* unit = Keep(list->Add(nullptr, 0, {1, 1}));
    unit->root = RootOf(model);
    unit->animator = animator;
    const cv::Str slot("Strike");
    VexraEngine::AnimationClip* skillClip = clips->get_Item(cv::Str("Skill01"));
    ASSERT_NE(skillClip, nullptr);
    ASSERT_EQ(unit->field.GetOverrideController(), clips);

    unit->PlayStateHash(Entry(HashedNames::kDamaged), false);
    animator->Update(0.0f);
    Game::PlayRoutine* routine = Keep(Game::PlayActions::CreateClipRestoreRoutine(unit, cv::Str("Skill01")));
    EXPECT_TRUE(routine->MoveNext());
    EXPECT_TRUE(routine->MoveNext()) << "still damaged: it waits";
    EXPECT_NE(clips->get_Item(slot), skillClip);
    unit->PlayStateHash(Entry(HashedNames::kReset), false);
    animator->Update(0.0f);
    EXPECT_FALSE(routine->MoveNext());
    EXPECT_TRUE(routine->completed);
    animator->Update(0.0f);
    EXPECT_EQ(clips->get_Item(slot), skillClip);
    EXPECT_EQ(unit->GetStateHash(), Entry(HashedNames::kJump)) << "the strike state, without a cross-fade";

    Game::PlayActions::SwapStrikeClip(unit, cv::Str("Missing"));
    EXPECT_EQ(clips->get_Item(slot), clips->get_Item(cv::Str("Strike"))) << "an empty slot plays its own clip";
    EXPECT_NE(clips->get_Item(slot), skillClip);

    list->Clear();
}

// Both: states go to the legacy animation, clips to the animator, the action flag to both; the
// state length is 0 with the legacy animation present.
TEST_F(SceneObjectHandleTest, WithBothComponentsEachCallDrivesItsOwnSide)
{
    Transform& model = Model("Hybrid");
    VexraEngine::Animator* animator = WithAnimator(model);
    VexraEngine::Animation* animation =
        WithLegacy(model, {Names::kIdleClip, Names::kSpecialClip, Names::kSequenceAClip, Names::kSequenceAFollowClip});
    Game::SceneObjectHandle* handle = Keep(Game::SceneObjectHandle::Create(RootOf(model), animator));
    handle->AttachLegacyAnimation(static_cast<VexraEngine::Component*>(Wrap(&model)));
    animator->Update(0.0f);

    handle->PlayState(Entry(HashedNames::kSkill));
    animator->Update(0.2f);
    EXPECT_EQ(Playing(animation), std::string(Names::kSequenceAClip) + " ");
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).get_shortNameHash(), Entry(HashedNames::kReset)) << "not the animator";
    handle->PlayClip(cv::Str(Names::kRestClip));
    animator->Update(0.0f);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).get_shortNameHash(), Entry(HashedNames::kStun));
    EXPECT_EQ(Playing(animation), std::string(Names::kSequenceAClip) + " ") << "not the legacy animation";
    handle->SetActionFlag(true, false);
    EXPECT_EQ(Playing(animation), std::string(Names::kSpecialClip) + " ");
    EXPECT_TRUE(animator->GetBool(Entry(HashedNames::kSpeed)));
    EXPECT_EQ(handle->GetStateLength(), 0.0f);
    EXPECT_EQ(handle->GetStateHash(), 0) << "the legacy side answers";
}

// Creation without the model's part, without a model or without an animator fails; the marker is
// made once, stands 1.2 above the root with the named texture, its flag from the name; an empty
// name changes nothing, a missing texture leaves it as it was, and hiding keeps it for reuse.
TEST_F(SceneObjectHandleTest, CreationNeedsThePartAndTheMarkerIsMadeOnceAndReused)
{
    Transform& bare = Model("Bare", false);
    VexraEngine::Animator* bareAnimator = WithAnimator(bare);
    EXPECT_THROW(Game::SceneObjectHandle::Create(RootOf(bare), bareAnimator), System::NullReferenceException*);
    EXPECT_THROW(Game::SceneObjectHandle::Create(static_cast<VexraEngine::Transform*>(Wrap(&bare)), bareAnimator),
                 System::NullReferenceException*)
        << "a root without a first child";
    Transform& model = Model("Unit");
    EXPECT_THROW(Game::SceneObjectHandle::Create(RootOf(model), nullptr), System::NullReferenceException*);

    GameObject* prefab = MakeGameObject("MarkerPrefab");
    GameObject* markerObject = MakeGameObject("Marker", &TransformOf(prefab));
    AddComponent(*markerObject, MeshRenderer::GetClassTypeStatic());
    AddScript<Game::SceneMarker>(*markerObject);
    m_Resources->AddEntry("scene/marker", prefab->GetInstanceID());
    Texture2D* quest = Object::Produce<Texture2D>();
    quest->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0);
    m_Owned.push_back(quest);
    m_Resources->AddEntry("scene/markertextures/quest_alert", quest->GetInstanceID());
    m_Resources->AddEntry("scene/markertextures/talk", quest->GetInstanceID());

    Game::SceneObjectHandle* handle = Keep(Game::SceneObjectHandle::Create(RootOf(model), WithAnimator(model)));
    handle->SetPosition(Vector3f(2, 0, -3));
    handle->ShowMarker(cv::Str(""));
    EXPECT_EQ(handle->marker, nullptr) << "an empty name changes nothing";
    handle->ShowMarker(cv::Str("quest_alert"));
    Game::SceneMarker* marker = handle->marker;
    ASSERT_NE(marker, nullptr);
    EXPECT_NE(Native(marker->get_gameObject()), markerObject) << "an instance of the prefab";
    ExpectNear(marker->get_transform()->get_position(), Vector3f(2, 1.2f, -3));
    EXPECT_EQ(Native(marker->shownTexture), quest);
    EXPECT_TRUE(marker->flag);
    EXPECT_TRUE(marker->get_gameObject()->get_activeSelf());

    handle->HideMarker();
    EXPECT_FALSE(marker->get_gameObject()->get_activeSelf());
    handle->SetPosition(Vector3f(5, 1, 0));
    handle->ShowMarker(cv::Str("missing"));
    EXPECT_EQ(handle->marker, marker);
    ExpectNear(marker->get_transform()->get_position(), Vector3f(5, 2.2f, 0));
    EXPECT_FALSE(marker->get_gameObject()->get_activeSelf()) << "no texture: as it was";
    handle->ShowMarker(cv::Str("talk"));
    EXPECT_EQ(handle->marker, marker) << "reused";
    EXPECT_FALSE(marker->flag);
    EXPECT_TRUE(marker->get_gameObject()->get_activeSelf());
}
