// A skinned mesh renderer over an animator without its transform hierarchy, through the player's
// classes and the animation module: it binds the animator's skeleton by its bone path hashes and
// skins from the module's job what a renderer with the kept bones of the same clip skins.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/AnimationSource/AvatarSource.h"
#include "Runtime/Animation/Tests/ControllerTestClasses.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Graphics/SkinnedMeshRenderer.h"
#include "Runtime/ClipSource/Tests/ClipSourceSupport.h"
#include "Runtime/Meshes/Tests/MeshFixture.h"
#include "Runtime/Objects/AnimationInterface.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"

namespace
{
uint32_t SkinPathHash(const char* path)
{
    return CRC32::Compute(path, std::strlen(path));
}

class OptimisedSkinningTest : public PlayerClassesTest
{
protected:
    // The classes' message handlers in the player's order (the animator hears its avatar).
    OptimisedSkinningTest() { m_Messages = true; }
    void SetUp() override
    {
        PlayerClassesTest::SetUp();
        m_StartedModule = GetIAnimation() == nullptr;
        if (m_StartedModule)
            InitializeAnimationModule();
    }
    void TearDown() override
    {
        for (GameObject* go : m_Roots)
            DestroyGameObjectHierarchy(*go);
        // The animators' graphs go at the director's next frame, which no test runs: its shutdown
        // applies the destroys (and frees the controllers' state) before the assets go.
        DirectorManager::Shutdown();
        for (Object* object : m_Assets)
        {
            object->MainThreadCleanup();
            Object::Delete(object);
        }
        if (m_StartedModule)
            CleanupAnimationModule();
        PlayerClassesTest::TearDown();
    }
    template <class T>
    T* Asset(T* object)
    {
        m_Assets.push_back(object);
        return object;
    }
    // A rig: its root with an animator of the controller and a renderer of the mesh, and, when
    // kept, the transforms Bone1 (at the root) and Bone1/Bone2 (at y = 1) as the renderer's bones.
    std::pair<Animator*, SkinnedMeshRenderer*> MakeRig(const char* name, bool kept, Mesh& mesh, AnimatorController* controller,
                                                       Avatar* avatar)
    {
        GameObject* root = CreateGameObjectWithComponents(name, {"Transform", "Animator", "SkinnedMeshRenderer"});
        m_Roots.push_back(root);
        Transform& rootTransform = *static_cast<Transform*>(root->GetTransform());
        rootTransform.SetPosition(Vector3f(1, 2, 3));
        SkinnedMeshRenderer& renderer = *root->QueryComponent<SkinnedMeshRenderer>();
        renderer.SetMesh(&mesh);
        renderer.SetQuality(4);
        if (kept)
        {
            Transform& lower = *static_cast<Transform*>(CreateGameObjectWithComponents("Bone1", {"Transform"})->GetTransform());
            lower.SetParent(&rootTransform, kWorldPositionStays);
            lower.SetLocalPosition(Vector3f(0, 0, 0));
            Transform& upper = *static_cast<Transform*>(CreateGameObjectWithComponents("Bone2", {"Transform"})->GetTransform());
            upper.SetParent(&lower, kWorldPositionStays);
            upper.SetLocalPosition(Vector3f(0, 1, 0));
            const PPtr<Transform> bones[2] = {&lower, &upper};
            renderer.SetBones(bones, 2);
        }
        Animator& animator = *root->QueryComponent<Animator>();
        animator.SetAvatar(avatar);
        animator.SetHasTransformHierarchy(kept);
        animator.SetRuntimeAnimatorController(controller);
        EXPECT_TRUE(animator.IsInitialized()) << name;
        return {&animator, &renderer};
    }

    bool m_StartedModule = false;
    std::vector<GameObject*> m_Roots;
    std::vector<Object*> m_Assets;
};
}  // namespace

TEST_F(OptimisedSkinningTest, ARendererOverAnOptimisedAnimatorSkinsAsOverTheKeptBones)
{
    ASSERT_NE(GetAnimatorSkinningJob(), nullptr);
    Avatar* avatar = Asset(Object::Produce<Avatar>());
    std::vector<std::pair<int, std::string>> lines;
    int n = 0;
    for (const char* line : {"name Rig", "node Root - 0 0 0", "node Bone1 Root 0 0 0", "node Bone2 Bone1 0 1 0"})
        lines.emplace_back(++n, line);
    core::string error;
    ASSERT_TRUE(ReadAvatarSource(lines, *avatar, error)) << error.c_str();
    // The upper bone bends a quarter about z and the lower one slides along x over a second.
    AnimationClip* bend = Asset(ProduceClipFromSource(
        Format("name bend\nmuscle 0 1\nloop 0\ndense 2 7 1 0  0 0 0 1  0 0 0  0 0 0.70710678 0.70710678  0.5 0 0\n"
               "delta 0 0\ndelta 0 0\ndelta 0 0.70710678\ndelta 1 0.70710678\ndelta 0 0.5\ndelta 0 0\ndelta 0 0\n"
               "binding %u 2 4 0 0\nbinding %u 1 4 0 0\n",
               SkinPathHash("Bone1/Bone2"), SkinPathHash("Bone1"))
            .c_str()));
    AnimatorController* controller =
        Asset(MakeTestController("Bender", "machine Base\n  state Play\n    tree\n      leaf 0\nlayer Base machine 0 weight 1\n"));
    controller->GetClipList().push_back(PPtr<AnimationClip>(bend));
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    Mesh& mesh = *Asset(Object::Produce<Mesh>());
    mesh.Reset();
    mesh.SetName("Cylinder");
    FillTwoBoneCylinder(mesh);
    const uint32_t hashes[2] = {SkinPathHash("Bone1"), SkinPathHash("Bone1/Bone2")};
    mesh.SetBoneNameHashes(hashes, 2, 0);

    auto [keptAnimator, keptRenderer] = MakeRig("Kept", true, mesh, controller, nullptr);
    auto [optimisedAnimator, optimisedRenderer] = MakeRig("Optimised", false, mesh, controller, avatar);
    for (int frame = 0; frame < 3; ++frame)
        for (Animator* animator : {keptAnimator, optimisedAnimator})
            animator->Update(0.25f);
    ASSERT_TRUE(keptRenderer->SkinToOutput());
    ASSERT_TRUE(optimisedRenderer->SkinToOutput());
    EXPECT_EQ(optimisedRenderer->GetBoundAnimator(), optimisedAnimator);
    EXPECT_EQ((std::vector<uint16_t>{1, 2}), std::vector<uint16_t>(optimisedRenderer->GetAnimatorBoneIndices().begin(),
                                                                 optimisedRenderer->GetAnimatorBoneIndices().end()));
    const dynamic_array<uint8_t>& expected = keptRenderer->GetSkinnedVertices();
    const dynamic_array<uint8_t>& actual = optimisedRenderer->GetSkinnedVertices();
    ASSERT_EQ(expected.size(), actual.size());
    float bent = 0.0f;
    for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
    {
        float a[3], b[3];
        std::memcpy(a, expected.data() + 24u * v, sizeof(a));
        std::memcpy(b, actual.data() + 24u * v, sizeof(b));
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(a[axis], b[axis], 1e-5f) << v << " " << axis;
        bent = std::max(bent, -b[0]);
    }
    EXPECT_GT(bent, 0.3f);   // the top ring leans over

    // A bone path the skeleton lacks empties the index list with the avatar's error: the renderer
    // skins its blend shapes alone.
    const uint32_t unknown[2] = {SkinPathHash("Bone1"), SkinPathHash("Bone7")};
    mesh.SetBoneNameHashes(unknown, 2, 0);
    optimisedRenderer->ClearAnimatorBinding();
    LogCapture log;
    ASSERT_TRUE(optimisedRenderer->SkinToOutput());
    EXPECT_EQ(1u, log.CountOf("The input bones do not match the skeleton of the Avatar(Rig).\nPlease check if the Avatar is generated in "
                              "optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer."));
    EXPECT_TRUE(optimisedRenderer->GetAnimatorBoneIndices().empty());
}
