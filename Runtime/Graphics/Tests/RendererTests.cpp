// The renderer component base over the renderer scene: presence in the scene as enabled flag and
// activity change, the queued changes while the scene is locked, the transform synchronisation
// (matrices, boxes, previous matrices, shared systems, the synchronous path), materials and static
// batching, sort keys, visibility messages, and the stored layout with hostile streams.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Camera/LightProbeProxyVolumes.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Graphics/Tests/RendererTestClasses.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Textures/LightmapSettings.h"

namespace
{
int gHandlerCalls = 0;

void CountingHandler(void* jobData, int32_t ignored, const TransformAccess* records, uint32_t count)
{
    __atomic_add_fetch(&gHandlerCalls, 1, __ATOMIC_RELAXED);
    RendererTransformSync::StandardHandler(jobData, ignored, records, count);
}
}  // namespace

// A concrete renderer of the mesh type, with the standard transform handler.
class TestRenderer : public Renderer
{
    VEXRA_DECLARE_OBJECT_CLASS(TestRenderer, Renderer)
public:
    TestRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode, kRendererMesh) {}
    static void InitializeClass()
    {
        RendererTransformSync::Get()->RegisterType(kRendererMesh, &CountingHandler, &RendererTransformSync::CreateBatchJobData,
                                                   &RendererTransformSync::CreateSingleJobData,
                                                   &RendererTransformSync::DestroyJobData);
    }
    static void CleanupClass() {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(TestRenderer)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(TestRenderer)

// A component that records the visibility messages its game object receives.
class VisibilityListener : public Component
{
    VEXRA_DECLARE_OBJECT_CLASS(VisibilityListener, Component)
public:
    VisibilityListener(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        MessageHandler::Get().RegisterMessageCallback(GetClassTypeStatic(), kOnBecameVisible, &Record, nullptr);
        MessageHandler::Get().RegisterMessageCallback(GetClassTypeStatic(), kOnBecameInvisible, &Record, nullptr);
    }
    static void CleanupClass() {}
    static void Record(Object* receiver, int32_t index, MessageData&)
    {
        static_cast<VisibilityListener*>(receiver)->received.push_back(index);
    }
    std::vector<int32_t> received;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(VisibilityListener)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(VisibilityListener)

namespace
{
class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartRendererObjectModel({RendererTestClassEntry(90251, "TestRenderer", 25, &TestRenderer::MakeRegistration),
                                  RendererTestClassEntry(90252, "VisibilityListener", 2, &VisibilityListener::MakeRegistration),
                                  RendererTestClassEntry(157, "LightmapSettings", 3, &LightmapSettings::MakeRegistration)});
        // The gathered step hands its batches to worker jobs, as in the player.
        CreateJobQueue();
        gHandlerCalls = 0;
        m_BaseNodes = GetRendererScene().GetNodeCount();
    }
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
        EXPECT_EQ(GetRendererScene().GetNodeCount(), m_BaseNodes);
        DestroyJobQueue();
        StopObjectModel();
    }

    TestRenderer& Add(const char* name, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* go = CreateGameObjectWithComponents(name, {"Transform", "TestRenderer"});
        m_Objects.push_back(go);
        static_cast<Transform*>(go->GetTransform())->SetPosition(position);
        return *go->QueryComponent<TestRenderer>();
    }
    static Transform& TransformOf(Renderer& r) { return *static_cast<Transform*>(r.GetGameObject().GetTransform()); }
    static RendererTransformSync& Sync() { return *RendererTransformSync::Get(); }
    static void Frame()
    {
        Sync().Update(GetRendererScene());
        Sync().AdvanceFrame();
    }

    std::vector<GameObject*> m_Objects;
    size_t m_BaseNodes = 0;
};

TEST_F(RendererTest, PresenceFollowsTheEnabledFlagAndTheGameObject)
{
    TestRenderer& r = Add("A");
    const int32_t goID = r.GetGameObjectInstanceID();
    ASSERT_TRUE(r.IsInScene());
    EXPECT_EQ(GetRendererScene().GetNode(r.GetSceneHandle()).renderer, static_cast<BaseRenderer*>(&r));
    EXPECT_EQ(Renderer::GetRendererCountInScene(goID), 1);

    struct Step
    {
        const char* what;
        bool enabled, active, inScene;
    };
    const Step steps[] = {
        {"disabled", false, true, false},   {"enabled again", true, true, true},
        {"object inactive", true, false, false}, {"disabled while inactive", false, false, false},
        {"active, still disabled", false, true, false}, {"both back", true, true, true},
    };
    for (const Step& step : steps)
    {
        r.SetEnabled(step.enabled);
        r.GetGameObject().SetActive(step.active);
        EXPECT_EQ(r.IsInScene(), step.inScene) << step.what;
        EXPECT_EQ(Renderer::GetRendererCountInScene(goID), step.inScene ? 1 : 0) << step.what;
    }

    // Destroying the component takes it out; the other renderer's handle follows the swap.
    TestRenderer& other = Add("B");
    const size_t nodes = GetRendererScene().GetNodeCount();
    DestroyObject(&r);
    EXPECT_EQ(GetRendererScene().GetNodeCount(), nodes - 1);
    ASSERT_TRUE(other.IsInScene());
    EXPECT_EQ(GetRendererScene().GetNode(other.GetSceneHandle()).renderer, static_cast<BaseRenderer*>(&other));
    EXPECT_EQ(Renderer::GetRendererCountInScene(goID), 0);
}

TEST_F(RendererTest, ChangesWhileTheSceneIsLockedWaitUntilTheyAreApplied)
{
    RendererScene& scene = GetRendererScene();
    scene.Lock(true);
    TestRenderer& late = Add("Late");
    TestRenderer& dropped = Add("Dropped");
    EXPECT_FALSE(late.IsInScene());
    EXPECT_TRUE(scene.HasPendingAddition(late));
    // Deactivated meanwhile: its re-evaluation finds nothing to add.
    dropped.GetGameObject().SetActive(false);
    scene.Lock(false);
    scene.ApplyPendingChanges();
    EXPECT_TRUE(late.IsInScene());
    EXPECT_FALSE(dropped.IsInScene());
    EXPECT_EQ(scene.GetPendingAdditionCount(), 0u);

    // A remove while locked only marks the node; it goes when the changes are applied. Disabled
    // and enabled again meanwhile, the renderer ends up registered once.
    const size_t nodes = scene.GetNodeCount();
    scene.Lock(true);
    late.SetEnabled(false);
    EXPECT_EQ(scene.GetNodeCount(), nodes);
    late.SetEnabled(true);
    late.SetEnabled(false);
    late.SetEnabled(true);
    EXPECT_EQ(scene.GetPendingRemovalCount(), 1u);
    scene.Lock(false);
    scene.ApplyPendingChanges();
    EXPECT_EQ(scene.GetNodeCount(), nodes);
    ASSERT_TRUE(late.IsInScene());
    EXPECT_EQ(scene.GetNode(late.GetSceneHandle()).renderer, static_cast<BaseRenderer*>(&late));

    scene.Lock(true);
    late.SetEnabled(false);
    scene.Lock(false);
    scene.ApplyPendingChanges();
    EXPECT_EQ(scene.GetNodeCount(), nodes - 1);
}

TEST_F(RendererTest, TheCacheFollowsTheTransformInOneGatheredStep)
{
    TestRenderer& r = Add("Mover", Vector3f(1, 2, 3));
    r.SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
    Frame();
    const RendererTransformCache& cache = r.GetTransformCache();
    EXPECT_EQ(cache.worldMatrix.GetPosition(), Vector3f(1, 2, 3));
    // Entering this frame: the previous matrix is the first one.
    EXPECT_EQ(cache.previousWorldMatrix.GetPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(GetRendererScene().GetWorldBounds(r.GetSceneHandle()), AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 0.5f, 0.5f)));

    TransformOf(r).SetPosition(Vector3f(4, 2, 3));
    Frame();
    EXPECT_EQ(cache.worldMatrix.GetPosition(), Vector3f(4, 2, 3));
    EXPECT_EQ(cache.previousWorldMatrix.GetPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(cache.worldAABB.GetCenter(), Vector3f(4, 2, 3));
    EXPECT_EQ(GetRendererScene().GetWorldBounds(r.GetSceneHandle()).GetCenter(), Vector3f(4, 2, 3));

    // It stops: the next catch-up makes the motion zero.
    gHandlerCalls = 0;
    Frame();
    EXPECT_EQ(gHandlerCalls, 0);
    EXPECT_EQ(cache.previousWorldMatrix.GetPosition(), Vector3f(4, 2, 3));

    // The synchronous path does nothing for an unchanged transform, and updates a changed one.
    Sync().SyncRenderer(r, GetRendererScene());
    EXPECT_EQ(gHandlerCalls, 0);
    TransformOf(r).SetPosition(Vector3f(0, 0, 7));
    EXPECT_EQ(Sync().SyncAndGetWorldAABB(r, GetRendererScene()).GetCenter(), Vector3f(0, 0, 7));
    EXPECT_EQ(gHandlerCalls, 1);
}

// A proxy volume's box covers the renderers of its hierarchy that use a proxy volume: enabled ones
// on active game objects, children's children included; others' boxes stay out. In world mode the
// renderers' world boxes, in local mode their boxes in the owner's space.
TEST_F(RendererTest, AProxyVolumeCoversTheProxyVolumeRenderersOfItsHierarchy)
{
    TestRenderer& owner = Add("Volume", Vector3f(10, 0, 0));
    TestRenderer& child = Add("Child", Vector3f(12, 0, 0));
    TestRenderer& grandchild = Add("Grandchild", Vector3f(10, 3, 0));
    TestRenderer& blending = Add("Blending", Vector3f(30, 0, 0));   // blends probes: not covered
    TestRenderer& disabled = Add("Disabled", Vector3f(-30, 0, 0));
    TestRenderer& inactive = Add("Inactive", Vector3f(0, -30, 0));
    TransformOf(child).SetParent(&TransformOf(owner));
    TransformOf(grandchild).SetParent(&TransformOf(child));
    for (TestRenderer* r : {&blending, &disabled, &inactive})
        TransformOf(*r).SetParent(&TransformOf(owner));
    m_Objects = {&owner.GetGameObject()};   // the others now go with the owner's hierarchy
    for (TestRenderer* r : {&owner, &child, &grandchild, &blending, &disabled, &inactive})
    {
        r->SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
        r->SetLightProbeUsage(r == &blending ? 1 : 2);
    }
    disabled.SetEnabled(false);
    inactive.GetGameObject().SetActive(false);
    TransformOf(owner).SetLocalScale(Vector3f(2, 2, 2));   // the children's world boxes grow with it
    Frame();

    CreateLightProbeProxyVolumeManager();
    LightProbeProxyVolumeManager& volumes = *GetLightProbeProxyVolumeManager();
    ProxyVolumeRecord record;
    record.owner = &owner.GetGameObject();
    record.boundingBoxMode = ProxyVolumeRecord::kBoxAutomaticWorld;
    volumes.Register(record);
    volumes.UpdateVolume(record, 0);
    // Owner [9, 11] x [-1, 1]; the child at x 10 + 2 * 2, [13, 15]; the grandchild at y 3 * 2, [5, 7].
    const auto expectBox = [&](const Vector3f& centre, const Vector3f& extent) {
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(record.box.GetCenter()[axis], centre[axis], 1e-5f) << axis;
            EXPECT_NEAR(record.box.GetExtent()[axis], extent[axis], 1e-5f) << axis;
        }
    };
    expectBox(Vector3f(12, 3, 0), Vector3f(3, 4, 1));

    record.boundingBoxMode = ProxyVolumeRecord::kBoxAutomaticLocal;
    volumes.UpdateVolume(record, 0);
    // In the owner's space: itself [-0.5, 0.5], the child at x 2 [1.5, 2.5], the grandchild at y 3.
    expectBox(Vector3f(1, 1.5f, 0), Vector3f(1.5f, 2, 0.5f));
    volumes.Unregister(record);
    DestroyLightProbeProxyVolumeManager();
}

// A renderer looks for its proxy volume on its own object, then on its override object while
// that is loaded.
TEST_F(RendererTest, ProxyVolumesAreLookedUpOnTheOwnAndTheOverrideObject)
{
    TestRenderer& renderer = Add("Renderer");
    TestRenderer& holder = Add("Holder");
    const GameObject* own = nullptr;
    const GameObject* override = &holder.GetGameObject();
    renderer.GetProxyVolumeObjects(own, override);
    EXPECT_EQ(own, &renderer.GetGameObject());
    EXPECT_EQ(override, nullptr);
    renderer.SetLightProbeVolumeOverride(&holder.GetGameObject());
    renderer.GetProxyVolumeObjects(own, override);
    EXPECT_EQ(override, &holder.GetGameObject());
    DestroyGameObjectHierarchy(holder.GetGameObject());
    m_Objects.pop_back();
    renderer.GetProxyVolumeObjects(own, override);
    EXPECT_EQ(override, nullptr);
}

TEST_F(RendererTest, TypesWithTheSameJobFunctionsShareOneSystem)
{
    RendererTransformSync& sync = Sync();
    sync.RegisterType(kRendererSprite, &CountingHandler, &RendererTransformSync::CreateBatchJobData,
                      &RendererTransformSync::CreateSingleJobData, &RendererTransformSync::DestroyJobData);
    EXPECT_EQ(sync.GetSystem(kRendererSprite), sync.GetSystem(kRendererMesh));
    sync.RegisterType(kRendererLine, &RendererTransformSync::StandardHandler, &RendererTransformSync::CreateBatchJobData,
                      &RendererTransformSync::CreateSingleJobData, &RendererTransformSync::DestroyJobData);
    EXPECT_NE(sync.GetSystem(kRendererLine), sync.GetSystem(kRendererMesh));
    EXPECT_GE(sync.GetSystem(kRendererLine), 0);
}

TEST_F(RendererTest, MaterialsAndStaticBatching)
{
    TestRenderer& r = Add("Batched");
    r.SetMaterialCount(3);
    EXPECT_EQ(r.GetMaterialCount(), 3);
    EXPECT_TRUE(r.GetMaterial(2).IsNull());
    r.SetStaticBatchInfo(7, 2);
    struct Case
    {
        int32_t materialIndex, subMesh;
    };
    for (const Case c : {Case{0, 7}, Case{1, 8}, Case{5, 8}})
        EXPECT_EQ(r.GetSubMeshIndex(c.materialIndex), c.subMesh) << c.materialIndex;

    // The batch root is not loaded: drawing uses the identity transform.
    ASSERT_NE(Renderer::GetIdentityTransform(), nullptr);
    r.SetStaticBatchRoot(PPtr<Transform>::FromInstanceID(123456));
    EXPECT_EQ(&r.GetTransform(), Renderer::GetIdentityTransform());
    EXPECT_STREQ(Renderer::GetIdentityTransform()->GetGameObject().GetName(), "InternalIdentityTransform");

    // Fewer materials than batched sub-meshes lower the count; the node learns of it.
    Frame();
    gHandlerCalls = 0;
    r.SetMaterialCount(1);
    EXPECT_EQ(r.GetStaticSubMeshCount(), 1);
    Frame();
    EXPECT_EQ(gHandlerCalls, 1);
    r.ClearStaticBatchInfo();
    EXPECT_EQ(&r.GetTransform(), &TransformOf(r));
}

TEST_F(RendererTest, TheIdentityTransformMayBeDestroyedOnlyOnceShutdownHasBegun)
{
    // Destroying it while the player runs is reported (and done all the same); once the player's
    // shutdown has begun it goes with the other objects without a word.
    for (bool shuttingDown : {false, true})
    {
        SCOPED_TRACE(shuttingDown ? "shutdown" : "running");
        if (shuttingDown)
        {
            TearDown();
            SetUp();
        }
        GameObject& identity = Renderer::GetIdentityTransform()->GetGameObject();
        const int32_t id = identity.GetInstanceID();
        LogCapture capture;
        if (shuttingDown)
            GetGlobalCallbackArrays().beforeShutdown.Invoke();
        DestroyObject(&identity);
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
        if (shuttingDown)
            EXPECT_EQ(capture.Count(), 0u);
        else
        {
            ASSERT_GE(capture.Count(), 1u);
            EXPECT_EQ(capture.Messages()[0].message, "Destroying object \"InternalIdentityTransform\" is not allowed at this time.");
            EXPECT_EQ(capture.Messages()[0].instanceID, id);
        }
    }
}

TEST_F(RendererTest, MaterialInstancesAreMadeOncePerRenderer)
{
    TestRenderer& r = Add("Instanced");
    TestRenderer& other = Add("Sharing");
    Material* shared = Object::Produce<Material>(MemLabel::Material);
    shared->SetName("Wood");
    r.SetMaterialCount(1);
    r.SetMaterial(PPtr<Material>(shared), 0);
    other.SetMaterialCount(1);
    other.SetMaterial(PPtr<Material>(shared), 0);

    Material* instance = r.GetMaterialInstance(0, kInstantiateMaterialQuiet);
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, shared);
    EXPECT_STREQ(instance->GetName(), "Wood (Instance)");
    EXPECT_EQ(instance->GetOwnerRenderer(), r.GetInstanceID());
    EXPECT_EQ(r.GetMaterial(0).GetInstanceID(), instance->GetInstanceID());
    // The other renderer and the shared material itself are untouched.
    EXPECT_EQ(other.GetMaterial(0).GetInstanceID(), shared->GetInstanceID());
    EXPECT_EQ(shared->GetOwnerRenderer(), 0);
    // Asking again answers the same instance; the list keeps one entry.
    EXPECT_EQ(r.GetMaterialInstance(0, kInstantiateMaterialQuiet), instance);
    EXPECT_EQ(r.GetMaterialCount(), 1);

    // A slot past the list gets this renderer's copy of the default material; the slots between
    // stay empty.
    Material* past = r.GetMaterialInstance(2, kInstantiateMaterialQuiet);
    ASSERT_NE(past, nullptr);
    ASSERT_NE(Material::GetDefaultMaterial(), nullptr);
    EXPECT_NE(past, Material::GetDefaultMaterial());
    EXPECT_EQ(past->GetOwnerRenderer(), r.GetInstanceID());
    EXPECT_EQ(r.GetMaterialCount(), 3);
    EXPECT_TRUE(r.GetMaterial(1).IsNull());
    EXPECT_EQ(r.GetMaterial(2).GetInstanceID(), past->GetInstanceID());
    EXPECT_EQ(r.GetMaterialInstance(-1, kInstantiateMaterialQuiet), nullptr);
    EXPECT_EQ(r.GetMaterialCount(), 3);

    for (Material* material : {instance, past, Material::GetDefaultMaterial(), shared})
        Object::Delete(material);
}

TEST_F(RendererTest, SortKeysOrderByLayerValueThenOrder)
{
    TestRenderer& r = Add("Sorted");
    EXPECT_EQ(r.GetSortKey(), kDefaultSortKey);
    struct Case
    {
        int32_t order;
        uint32_t low;
    };
    for (const Case c : {Case{-32768, 0}, Case{32767, 0xFFFF}, Case{0, 0x8000}, Case{70000, (70000 & 0xFFFF) ^ 0x8000}})
    {
        r.SetSortingOrder(c.order);
        EXPECT_EQ(r.GetSortKey() & 0xFFFF, c.low) << c.order;
    }

    // An id the tag manager does not know: one error, nothing changes.
    LogCapture log;
    TagManager* tags = Object::Produce<TagManager>();
    tags->ResetDefaults();
    SetGameManager(kTagManager, tags);
    const uint32_t key = r.GetSortKey();
    r.SetSortingLayerID(987654);
    EXPECT_EQ(log.CountOf("Invalid layer id. Please use the unique id of the layer (which is not the same as its index in "
                          "the list)."),
              1u);
    EXPECT_EQ(r.GetSortKey(), key);
    EXPECT_EQ(r.GetSortingLayerValue(), 0);
    EXPECT_STREQ(r.GetSortingLayerName(), "Default");

    // A stored layer value that names no layer (the last three fields are the id, the value and
    // the order): the key still sorts by it, the name and id fall back without reading past the
    // table.
    TransferBytes bytes = WriteObjectBytes(r);
    const int16_t unknownValue = 99;
    std::memcpy(bytes.data() + bytes.size() - 4, &unknownValue, sizeof(unknownValue));
    TestRenderer* loaded = Object::Produce<TestRenderer>();
    ASSERT_TRUE(ReadObjectBytes(*loaded, bytes));
    loaded->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(loaded->GetSortKey() >> 16, 99u ^ 0x8000u);
    EXPECT_STREQ(loaded->GetSortingLayerName(), "<unknown layer>");
    EXPECT_EQ(loaded->GetSortingLayerID(), 0);
    Object::Delete(loaded);
    SetGameManager(kTagManager, nullptr);
    Object::Delete(tags);
}

TEST_F(RendererTest, VisibilityReachesTheGameObjectAndLeavingSendsInvisible)
{
    GameObject* go = CreateGameObjectWithComponents("Seen", {"Transform", "VisibilityListener", "TestRenderer"});
    m_Objects.push_back(go);
    TestRenderer& r = *go->QueryComponent<TestRenderer>();
    VisibilityListener& listener = *go->QueryComponent<VisibilityListener>();
    r.RendererBecameVisible();
    EXPECT_TRUE(r.IsVisibleInScene());
    r.SetEnabled(false);
    EXPECT_FALSE(r.IsVisibleFlagSet());
    EXPECT_EQ(listener.received, (std::vector<int32_t>{kOnBecameVisible.index, kOnBecameInvisible.index}));
}

TEST_F(RendererTest, ShadowModeReachesTheNode)
{
    TestRenderer& r = Add("Shadows");
    EXPECT_EQ(GetRendererScene().GetNode(r.GetSceneHandle()).flags >> 30, 1u);
    r.SetShadowCastingMode(3);
    EXPECT_EQ(GetRendererScene().GetNode(r.GetSceneHandle()).flags >> 30, 3u);
    EXPECT_EQ(r.GetShadowCastingMode(), 3);
}

// Remaps every visited reference to id + 1000 and records the ids in visiting order.
class RecordingRemap : public GenerateIDFunctor
{
public:
    std::vector<int32_t> visited;
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
    {
        visited.push_back(oldInstanceID);
        return oldInstanceID == 0 ? 0 : oldInstanceID + 1000;
    }
};

TEST_F(RendererTest, RemappingVisitsMaterialsThenTheTransformAndProbeReferences)
{
    TestRenderer& r = Add("Remapped");
    r.SetMaterialCount(2);
    r.SetMaterial(PPtr<Material>::FromInstanceID(7), 0);
    r.SetMaterial(PPtr<Material>::FromInstanceID(9), 1);
    r.SetStaticBatchRoot(PPtr<Transform>::FromInstanceID(11));
    RecordingRemap functor;
    RemapPPtrTransfer remap(kSkipObjectLinks, true);
    remap.SetGenerateIDFunctor(&functor);
    r.VirtualTransfer(remap);
    // Materials, batch root, probe anchor, probe volume override (the game object link skipped).
    EXPECT_EQ(functor.visited, (std::vector<int32_t>{7, 9, 11, 0, 0}));
    EXPECT_EQ(r.GetMaterial(1).GetInstanceID(), 1009);
}

TEST_F(RendererTest, StoredLayoutRoundTripsAndHostileStreamsEndCleanly)
{
    TestRenderer& r = Add("Stored");
    r.SetMaterialCount(2);
    r.SetMaterial(PPtr<Material>::FromInstanceID(40), 0);
    r.SetMaterial(PPtr<Material>::FromInstanceID(42), 1);
    r.SetShadowCastingMode(2);
    r.SetReceiveShadows(false);
    r.SetStaticBatchInfo(3, 1);
    r.SetSortingOrder(-5);

    TypeTree tree;
    GenerateTypeTree(r, tree, kNoTransferOptions);
    EXPECT_STREQ(tree.Root().Name(), "Base");
    EXPECT_STREQ(tree.Root().Type(), "TestRenderer");
    const std::vector<std::string> expected = {
        "m_GameObject:PPtr<GameObject>", "m_Enabled:bool", "m_CastShadows:UInt8", "m_ReceiveShadows:UInt8",
        "m_MotionVectors:UInt8", "m_LightProbeUsage:UInt8", "m_ReflectionProbeUsage:UInt8", "m_LightmapIndex:UInt16",
        "m_LightmapIndexDynamic:UInt16", "m_LightmapTilingOffset:Vector4f", "m_LightmapTilingOffsetDynamic:Vector4f",
        "m_Materials:vector", "m_StaticBatchInfo:StaticBatchInfo", "m_StaticBatchRoot:PPtr<Transform>",
        "m_ProbeAnchor:PPtr<Transform>", "m_LightProbeVolumeOverride:PPtr<GameObject>", "m_SortingLayerID:int",
        "m_SortingLayer:SInt16", "m_SortingOrder:SInt16"};
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().FirstChild(); child; child = child.NextSibling())
        names.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_STREQ(tree.Root().FindChild("m_Materials.Array.data").Type(), "PPtr<Material>");
    EXPECT_EQ(tree.Root().FindChild("m_StaticBatchInfo").GetNode().m_MetaFlag & kHideInEditorMask, kHideInEditorMask);
    EXPECT_EQ(names, expected);

    const TransferBytes bytes = WriteObjectBytes(r);
    GameObject* go = CreateGameObjectWithComponents("Copy", {"Transform"});
    m_Objects.push_back(go);
    TestRenderer* copy = Object::Produce<TestRenderer>();
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    EXPECT_EQ(copy->GetMaterialCount(), 2);
    EXPECT_EQ(copy->GetMaterial(1).GetInstanceID(), 42);
    EXPECT_EQ(copy->GetShadowCastingMode(), 2);
    EXPECT_EQ(copy->GetFlags() & RendererFlags::kReceiveShadows, 0u);
    EXPECT_EQ(copy->GetFirstSubMesh(), 3);
    EXPECT_EQ(copy->GetSortingOrder(), -5);
    EXPECT_EQ(WriteObjectBytes(*copy), bytes);

    // No materials: a count of 0 and nothing else.
    TestRenderer* empty = Object::Produce<TestRenderer>();
    const TransferBytes emptyBytes = WriteObjectBytes(*empty);
    EXPECT_EQ(emptyBytes.size() + 2 * 12, bytes.size());

    std::mt19937 random(31);
    LogCapture log;
    for (int i = 0; i < 500; ++i)
    {
        TestRenderer* target = Object::Produce<TestRenderer>();
        ReadObjectBytes(*target, MutatedCopy(bytes, random));
        EXPECT_LE(target->GetMaterialCount(), static_cast<int32_t>(bytes.size() / 12));
        Object::Delete(target);
    }
    Object::Delete(copy);
    Object::Delete(empty);
}
}  // namespace

// The lightmap settings reach real renderers through the access the renderer class installs: an
// additive load shifts the loaded renderers' indices past the lightmaps already there (reserved
// values stay), and unloading the first scene shifts every scene renderer behind it back.
TEST_F(RendererTest, LightmapMergesAndUnloadsShiftTheRenderersOwnIndices)
{
    const auto lightmaps = [](int32_t count, int32_t base) {
        dynamic_array<LightmapData> list(MemLabel::Test);
        for (int32_t i = 0; i < count; ++i)
        {
            LightmapData data;
            data.m_Lightmap.SetInstanceID(base + i);
            list.push_back(data);
        }
        return list;
    };
    LightmapSettings* current = Object::Produce<LightmapSettings>();
    LightmapSettings* loaded = Object::Produce<LightmapSettings>();
    current->SetLightmaps(lightmaps(2, 500));
    current->OnSceneLoaded(1, nullptr, 0, 0);
    loaded->SetLightmaps(lightmaps(3, 600));
    TestRenderer& first = Add("First");
    TestRenderer& second = Add("Second");
    TestRenderer& none = Add("None");
    Renderer::SetLightmapIndicesOf(first.GetInstanceID(), 2, 0xFFFF);
    Renderer::SetLightmapIndicesOf(second.GetInstanceID(), 0, 0xFFFF);
    Renderer::SetLightmapIndicesOf(none.GetInstanceID(), 0xFFFE, 0xFFFF);
    const int32_t objects[] = {loaded->GetInstanceID(), first.GetInstanceID(), second.GetInstanceID(),
                               none.GetInstanceID()};
    current->OnSceneLoaded(2, objects, 4, 1);
    uint16_t index = 0, dynamicIndex = 0;
    ASSERT_TRUE(Renderer::GetLightmapIndicesOf(first.GetInstanceID(), index, dynamicIndex));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(current->GetLightmaps()[index].m_Lightmap.GetInstanceID(), 602);
    ASSERT_TRUE(Renderer::GetLightmapIndicesOf(second.GetInstanceID(), index, dynamicIndex));
    EXPECT_EQ(index, 2);
    ASSERT_TRUE(Renderer::GetLightmapIndicesOf(none.GetInstanceID(), index, dynamicIndex));
    EXPECT_EQ(index, 0xFFFE);
    EXPECT_EQ(dynamicIndex, 0xFFFF);
    EXPECT_FALSE(Renderer::GetLightmapIndicesOf(loaded->GetInstanceID(), index, dynamicIndex));

    current->OnSceneUnloaded(1);
    ASSERT_TRUE(Renderer::GetLightmapIndicesOf(first.GetInstanceID(), index, dynamicIndex));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(current->GetLightmaps()[index].m_Lightmap.GetInstanceID(), 602);
    ASSERT_TRUE(Renderer::GetLightmapIndicesOf(second.GetInstanceID(), index, dynamicIndex));
    EXPECT_EQ(index, 0);
    Object::Delete(loaded);
    Object::Delete(current);
}

// Material slots and material properties as animation bindings: what each accepts and refuses
// (every negative slot, bad components, property names this process never named), and writes
// through the bound value into the slot and the property block.
TEST_F(RendererTest, MaterialAnimationBindingsAcceptAndRefuse)
{
    const IAnimationBinding& slots = GetRendererMaterialSlotBinding();
    const IAnimationBinding& properties = GetRendererMaterialPropertyBinding();
    struct Case
    {
        const IAnimationBinding* binding;
        const char* path;
        bool pptr;
        bool accepted;
        uint32_t kindAndComponent;  // bits 28-31 of the attribute when accepted
    };
    const Case cases[] = {
        {&slots, "m_Materials.Array.data[2]", true, true, 0},
        {&slots, "m_Materials.Array.data[2]", false, false, 0},
        {&slots, "m_Materials.Array.data[-1]", true, false, 0},
        {&slots, "m_Materials.Array.data[-2]", true, false, 0},
        {&slots, "m_Materials.Array.data[]", true, false, 0},
        {&slots, "m_Materials.Array.data[4294967298]", true, false, 0},
        {&slots, "m_Materials.Array.data[3", true, false, 0},
        {&properties, "material._Color.a", false, true, (1u << 30) | (3u << 28)},
        {&properties, "material._Offset.y", false, true, (0u << 30) | (1u << 28)},
        {&properties, "material._Glossiness", false, true, 2u << 30},
        {&properties, "material._Color.q", false, false, 0},
        {&properties, "material._Color.xy", false, false, 0},
        {&properties, "material._Color.", false, false, 0},
        {&properties, "material._Color.a", true, false, 0},
        {&properties, "m_Color.a", false, false, 0},
    };
    for (const Case& c : cases)
    {
        GenericBinding generic;
        EXPECT_EQ(c.binding->GenerateBinding(core::string(c.path), c.pptr, generic), c.accepted) << c.path;
        if (c.accepted && c.binding == &properties)
        {
            EXPECT_EQ(generic.attribute & 0xF0000000u, c.kindAndComponent) << c.path;
        }
    }

    // An attribute whose name hash no registered name has (data naming an unknown property).
    TestRenderer& r = Add("Animated");
    GenericBinding unknown;
    unknown.attribute = (ShaderPropertyNameHash("_NeverNamedInThisProcess") & 0x0FFFFFFFu) | (2u << 30);
    BoundCurve refused;
    EXPECT_EQ(properties.BindValue(r, unknown, refused), nullptr);

    // A bound colour component goes into the property block; a bound slot past the count is ignored.
    auto bind = [&r](const IAnimationBinding& binding, const char* path, bool pptr) {
        GenericBinding generic;
        BoundCurve bound;
        EXPECT_TRUE(binding.GenerateBinding(core::string(path), pptr, generic)) << path;
        EXPECT_NE(binding.BindValue(r, generic, bound), nullptr) << path;
        bound.targetObject = &r;
        return bound;
    };
    const BoundCurve bound = bind(properties, "material._TintColor.a", false);
    properties.SetFloatValue(bound, 0.25f);
    EXPECT_EQ(properties.GetFloatValue(bound), 0.25f);

    r.SetMaterialCount(2);
    const BoundCurve slotBound = bind(slots, "m_Materials.Array.data[2]", true);
    slots.SetPPtrValue(slotBound, 1234);
    EXPECT_EQ(slots.GetPPtrValue(slotBound), 0);
}
