/*
 * Checks which components a game object accepts, in what order they end up, and how objects are
 * destroyed, singly or as whole hierarchies. The creation tests compare component class names and
 * the exact error text. The destruction tests gather batch sizes through an observer callback, and
 * destructor counts and callbacks through static members of the probe component. That state is
 * static and outlives a single destruction, so counters are cleared before the step they measure.
 * Where a deletion thread is used, it is started before the destroy call and stopped before any
 * result is read.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/Tests/TransformTestFixture.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/BatchDelete.h"

namespace
{
class CreationTest : public TransformFixture
{
protected:
    // Looks the class up by name at run time, so a test needs no C++ type for classes such as
    // SpringJoint.
    static const ClassType* Type(const char* name) { return FindTypeByName(name); }
    // Goes through the components by index, so a comparison with the result pins their order as
    // well as their presence.
    static std::vector<std::string> ClassNames(const GameObject& g)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < g.GetComponentCount(); ++i)
            names.push_back(g.GetComponentAtIndex(i).GetClassName());
        return names;
    }
};
using Names = std::vector<std::string>;
}  // namespace

TEST_F(CreationTest, RequiredComponentsComeFirstAndConflictsAreRefused)
{
    GameObject* g = CreateGameObject("G");
    core::string error;
    Component* joint = AddComponent(*g, Type("SpringJoint"), &error);
    ASSERT_NE(joint, nullptr) << error.c_str();
    EXPECT_STREQ(joint->GetClassName(), "SpringJoint");
    // One add gives two new components: the joint requires a Rigidbody, which is created first and
    // so sits before the joint.
    EXPECT_EQ(ClassNames(*g), (Names{"Transform", "Rigidbody", "SpringJoint"}));

    // A refusal answers null and puts the reason in the error string. The string is reused
    // throughout, so each text check has to follow directly after the call it belongs to.
    EXPECT_EQ(AddComponent(*g, Type("Rigidbody"), &error), nullptr);
    EXPECT_STREQ(error.c_str(),
                 "Can't add component 'Rigidbody' to G because such a component is already added to the game object!");
    EXPECT_NE(AddComponentByName(*g, "BoxCollider", &error), nullptr);
    EXPECT_NE(AddComponentByName(*g, "BoxCollider", &error), nullptr);   // allowed more than once
    // The Rigidbody that causes this conflict was not asked for by name; it came in with the
    // joint. Components added as a requirement count in conflict checks like any other.
    EXPECT_EQ(AddComponentByName(*g, "Rigidbody2D", &error), nullptr);
    EXPECT_STREQ(error.c_str(),
                 "Can't add component 'Rigidbody2D' to G because it conflicts with the existing 'Rigidbody' derived component!");

    GameObject* sprite = CreateGameObject("S");
    ASSERT_NE(AddComponentByName(*sprite, "SpriteRenderer", &error), nullptr);
    EXPECT_EQ(AddComponentByName(*sprite, "MeshRenderer", &error), nullptr);
    EXPECT_STREQ(error.c_str(),
                 "Can't add component 'MeshRenderer' to S because it conflicts with the existing 'SpriteRenderer' derived component!");

    // Even with an empty component list the object ends up with a Transform at the front. GUILayer
    // pulls in Camera ahead of itself, and the class name reported back lacks the namespace prefix
    // used in the request.
    GameObject* bare = CreateGameObjectWithComponents("Bare", {});
    ASSERT_NE(AddComponentByName(*bare, "VexraEngine.GUILayer", &error), nullptr);
    EXPECT_EQ(ClassNames(*bare), (Names{"Transform", "Camera", "GUILayer"}));

    // The next three refusals concern the class itself: it is unknown, it is not a component, or
    // it is abstract. Their messages therefore name no game object, unlike the duplicate and
    // conflict messages.
    EXPECT_EQ(AddComponentByName(*g, "Nope", &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add component because class 'Nope' doesn't exist!");
    EXPECT_EQ(AddComponentByName(*g, "Material", &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add component because 'Material' is not derived from Component.");
    EXPECT_EQ(AddComponent(*sprite, Type("Collider"), &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Cannot add component of type 'Collider' because it is abstract. Add component of type "
                                "that is derived from 'Collider' instead.");
    EXPECT_EQ(AddComponent(*g, Type("Transform"), &error), nullptr);
    EXPECT_STREQ(error.c_str(),
                 "Can't add component 'Transform' to G because such a component is already added to the game object!");
}

// Adding a RectTransform swaps out the component at index 0 instead of appending one, and the new
// component takes over the parent link and the position. A local position of (3, 4, 5) is read
// back as anchored position (3, 4) with local z 5.
TEST_F(CreationTest, ARectTransformReplacesThePlainTransform)
{
    GameObject* parent = CreateGameObject("P");
    GameObject* g = CreateGameObject("G");
    TransformOf(g).SetParent(&TransformOf(parent));
    TransformOf(g).SetLocalPosition(Vector3f(3, 4, 5));
    core::string error;
    Component* rect = AddComponent(*g, Type("RectTransform"), &error);
    ASSERT_NE(rect, nullptr) << error.c_str();
    EXPECT_EQ(g->GetComponentCount(), 1u);
    EXPECT_EQ(&g->GetComponentAtIndex(0), rect);
    RectTransform& rt = *static_cast<RectTransform*>(rect);
    EXPECT_EQ(rt.GetParent(), &TransformOf(parent));
    // The link has to be renewed in both directions. If only the new transform knew its parent,
    // the parent's child entry would still refer to the component that was replaced.
    EXPECT_EQ(&TransformOf(parent).GetChild(0), &rt);
    EXPECT_EQ(rt.GetLocalPosition().z, 5.0f);
    EXPECT_EQ(rt.GetAnchoredPosition(), Vector2f(3, 4));
}

TEST_F(CreationTest, Primitives)
{
    // The lambdas below capture nothing, so they record into statics. Statics keep their values if
    // the test is repeated in the same process, hence the explicit reset.
    static std::string s_Mesh;
    static int s_Materials = 0;
    s_Mesh.clear();
    s_Materials = 0;
    const PrimitiveServices services = {[](Component&, const char* mesh) { s_Mesh = mesh; },
                                        [](Component&) { ++s_Materials; }};
    SetPrimitiveServices(&services);
    // A number that matches no primitive gives null instead of a default shape.
    EXPECT_EQ(CreatePrimitive(6), nullptr);
    GameObject* cube = CreatePrimitive(kPrimitiveCube);
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->GetName(), "Cube");
    EXPECT_TRUE(cube->IsActive());
    EXPECT_EQ(ClassNames(*cube), (Names{"Transform", "MeshFilter", "BoxCollider", "MeshRenderer"}));
    EXPECT_EQ(s_Mesh, "Cube.fbx");
    EXPECT_EQ(s_Materials, 1);
    {
        // A collider class that cannot be found is logged but does not stop the creation: the
        // capsule is still returned, only without the collider that sits between filter and
        // renderer on the cube.
        LogCapture capture;
        GameObject* capsule = CreatePrimitive(kPrimitiveCapsule);
        EXPECT_TRUE(capture.Contains("Can't add component because class 'CapsuleCollider' doesn't exist!"));
        EXPECT_EQ(ClassNames(*capsule), (Names{"Transform", "MeshFilter", "MeshRenderer"}));
    }
    // Done while the local services object is still alive, so that nothing set here refers to it
    // after the test.
    SetPrimitiveServices(nullptr);

    // Lookup helpers.
    Object* material = Object::Produce(Type("Material"), 0, MemLabel::BaseObject, kCreateObjectDefault);
    // A material is neither a game object nor a component, so it has no place in a hierarchy and
    // its path is empty.
    EXPECT_TRUE(GetHierarchyPath(material).empty());
    EXPECT_EQ(std::string(ObjectToString(cube).c_str()), "Cube (VexraEngine.GameObject)");
    EXPECT_EQ(std::string(ObjectToString(nullptr).c_str()), "null");
    // The search begins at the object itself, not at its parent: the cube's own MeshFilter is the
    // expected answer.
    EXPECT_EQ(FindComponentInParents(*cube, Type("MeshFilter")), cube->QueryComponentByClassID(33));
    EXPECT_EQ(std::string(FormatHierarchyPath(cube).c_str()), "Scene hierarchy path \"Cube\"");
    cube->SetTag(5);
    EXPECT_EQ(FindGameObjectWithTag(5), cube);
}

namespace
{
// The user pointer must be the vector given to SetBatchDeleteObserver, and that vector must live
// until the observer is removed. Counts are appended, so the vector also shows the order of the
// batches.
void RecordBatchCount(size_t count, size_t /*capacity*/, void* user)
{
    static_cast<std::vector<size_t>*>(user)->push_back(count);
}

class DestructionTest : public CreationTest
{
protected:
    // Destroys the root (on the deletion thread when asked) with the probes' destructor counts
    // cleared first; answers the object count of every batch.
    static std::vector<size_t> DestroyCountingBatches(GameObject* root, bool thread)
    {
        std::vector<size_t> batches;
        SetBatchDeleteObserver(&RecordBatchCount, &batches);
        TransformProbe::s_DestructorsOnDeletionThread = 0;
        TransformProbe::s_DestructorsElsewhere = 0;
        if (thread)
            CreateBatchDeleteThread();
        DestroyObject(root);
        // Stopping comes before the return because the callers compare the batches and the
        // destructor counters at once, and these are final only when the thread has finished its
        // work.
        if (thread)
            StopBatchDeleteThread();
        // The observer was given the address of the local vector, so it is removed before that
        // vector leaves this function.
        SetBatchDeleteObserver(nullptr, nullptr);
        return batches;
    }
};
}  // namespace

TEST_F(DestructionTest, AHierarchyOf300ObjectsGoesInBatchesOf256And44OnTheDeletionThread)
{
    // 100 game objects, each with a transform and a probe: 300 objects.
    GameObject* root = MakeGameObject("Root", nullptr, true);
    std::vector<int32_t> ids;
    Transform* parent = &TransformOf(root);
    for (int i = 1; i < 100; ++i)
    {
        // Every third node hangs from the root and the others from the node before them. Nodes 1
        // and 2 form a chain, then 3-4-5, 6-7-8 and so on, with 99 alone, so the tree has both
        // breadth and depth.
        GameObject* g = MakeGameObject("Node", i % 3 == 0 ? &TransformOf(root) : parent, true);
        parent = &TransformOf(g);
    }
    dynamic_array<Object*, alignof(Object*)> all(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(GetObjectClassType(), all);
    // Ids are kept rather than pointers: after the destruction a pointer could not be used, while
    // looking up an id simply answers null.
    for (Object* o : all)
        ids.push_back(o->GetInstanceID());
    // The search asked for the base object type, so this also proves that no object other than the
    // 300 built here is alive to disturb the batch sizes.
    ASSERT_EQ(ids.size(), 300u);

    std::vector<size_t> batches;
    SetBatchDeleteObserver(&RecordBatchCount, &batches);
    CreateBatchDeleteThread();
    DestroyObject(root);
    StopBatchDeleteThread();
    SetBatchDeleteObserver(nullptr, nullptr);

    EXPECT_EQ(batches, (std::vector<size_t>{256, 44}));
    for (int32_t id : ids)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
    // Only probes count their destructors, so 100 of the 300 objects show up here.
    EXPECT_EQ(TransformProbe::s_DestructorsOnDeletionThread.load(), 100);
    EXPECT_EQ(TransformProbe::s_DestructorsElsewhere.load(), 0);
}

TEST_F(DestructionTest, EveryCleanUpOfAHierarchyRunsBeforeAnyOfItsObjectsIsFreed)
{
    // A root with 150 children, each a transform, a probe and the game object: 453 objects, so
    // the children fill the first batches and the root's clean-up comes in the last one. The
    // root's probe walks its children in its clean-up, as a canvas does.
    static int32_t s_FreedBeforeRootCleanUp;
    static size_t s_ChildrenWalked;
    // The expected value is 0, so -1 makes the first pass fail if the root's clean-up is never
    // reached.
    s_FreedBeforeRootCleanUp = -1;
    s_ChildrenWalked = 0;
    TransformProbe::s_OnMainThreadCleanup = [](TransformProbe& probe) {
        Transform& transform = *probe.GetGameObject().QueryComponent<Transform>();
        // The hook runs for the children's probes too. Only the root has no parent and at least
        // one child, so the others leave here and cannot overwrite the recorded value.
        if (transform.GetParent() != nullptr || transform.GetChildrenCount() == 0)
            return;
        // Both counters are added up because the same hook serves the passes with and without a
        // deletion thread. They were zeroed just before the destroy call, so anything above 0
        // means a probe was freed too early.
        s_FreedBeforeRootCleanUp =
            TransformProbe::s_DestructorsOnDeletionThread.load() + TransformProbe::s_DestructorsElsewhere.load();
        for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
            if (std::string(transform.GetChild(i).GetGameObject().GetName()) == "Child")
                ++s_ChildrenWalked;
    };
    for (bool thread : {false, true})
    {
        SCOPED_TRACE(thread ? "deletion thread" : "no deletion thread");
        GameObject* root = MakeGameObject("Root", nullptr, true);
        for (int i = 0; i < 150; ++i)
            MakeGameObject("Child", &TransformOf(root), true);
        s_ChildrenWalked = 0;
        const std::vector<size_t> batches = DestroyCountingBatches(root, thread);

        // 151 game objects with three objects each make 453, which is one full batch of 256 and a
        // rest of 197.
        EXPECT_EQ(batches, (std::vector<size_t>{256, 197}));
        EXPECT_EQ(s_FreedBeforeRootCleanUp, 0);
        EXPECT_EQ(s_ChildrenWalked, 150u);
        EXPECT_EQ(TransformProbe::s_DestructorsOnDeletionThread.load() + TransformProbe::s_DestructorsElsewhere.load(), 151);
        EXPECT_EQ(TransformProbe::s_DestructorsOnDeletionThread.load(), thread ? 151 : 0);
    }
    TransformProbe::s_OnMainThreadCleanup = nullptr;
}

// Every clean-up of a hierarchy runs before any of its objects is freed, at every level: a tree of
// 133 game objects (a root, 12 below it, 10 below each of those), each with a transform and a
// probe, is 399 objects in two batches, the leaves queued first. Every probe's clean-up walks its
// children and reads their components, as a canvas does; under the address sanitizer a child freed
// before its parent's clean-up is a use after free.
TEST_F(DestructionTest, ComponentCleanUpsThatWalkTheirChildrenFindThemAtEveryLevel)
{
    struct Walks
    {
        int32_t cleanUps = 0;
        int32_t childrenSeen = 0;
        int32_t childProbesSeen = 0;
        // Adds up the reading taken at every clean-up, so a single early free at any of the 133
        // stays visible in the total.
        int32_t freedBeforeACleanUp = 0;
    };
    static Walks s_Walks;
    TransformProbe::s_OnMainThreadCleanup = [](TransformProbe& probe) {
        ++s_Walks.cleanUps;
        s_Walks.freedBeforeACleanUp +=
            TransformProbe::s_DestructorsOnDeletionThread.load() + TransformProbe::s_DestructorsElsewhere.load();
        Transform& transform = *probe.GetGameObject().QueryComponent<Transform>();
        for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        {
            GameObject& child = transform.GetChild(i).GetGameObject();
            ++s_Walks.childrenSeen;
            // Compares the child probe's own data, not just its presence. The values are tree
            // levels (root 0, middle 1, leaf 2), so a child still intact holds exactly one more
            // than the probe being cleaned up.
            for (size_t c = 0; c < child.GetComponentCount(); ++c)
                if (child.GetComponentAtIndex(c).Is<TransformProbe>() &&
                    static_cast<TransformProbe&>(child.GetComponentAtIndex(c)).value == probe.value + 1)
                    ++s_Walks.childProbesSeen;
        }
    };
    auto probeOf = [](GameObject* g) { return g->QueryComponent<TransformProbe>(); };
    for (bool thread : {false, true})
    {
        SCOPED_TRACE(thread ? "deletion thread" : "no deletion thread");
        GameObject* root = MakeGameObject("Root", nullptr, true);
        probeOf(root)->value = 0;
        for (int m = 0; m < 12; ++m)
        {
            GameObject* middle = MakeGameObject("Middle", &TransformOf(root), true);
            probeOf(middle)->value = 1;
            for (int l = 0; l < 10; ++l)
                probeOf(MakeGameObject("Leaf", &TransformOf(middle), true))->value = 2;
        }
        // Cleared after the tree is built and before it is destroyed, so each pass counts only its
        // own clean-ups.
        s_Walks = Walks{};
        const std::vector<size_t> batches = DestroyCountingBatches(root, thread);

        EXPECT_EQ(batches, (std::vector<size_t>{256, 143}));
        EXPECT_EQ(s_Walks.cleanUps, 133);
        // The root sees its 12 children and the 12 middle objects see 10 each, which gives 132;
        // the leaves add nothing.
        EXPECT_EQ(s_Walks.childrenSeen, 12 + 120);
        EXPECT_EQ(s_Walks.childProbesSeen, 12 + 120);
        EXPECT_EQ(s_Walks.freedBeforeACleanUp, 0);
        EXPECT_EQ(TransformProbe::s_DestructorsOnDeletionThread.load() + TransformProbe::s_DestructorsElsewhere.load(),
                  133);
    }
    TransformProbe::s_OnMainThreadCleanup = nullptr;
}

TEST_F(DestructionTest, ComponentRemovalRules)
{
    GameObject* g = CreateGameObject("G");
    core::string error;
    ASSERT_NE(AddComponent(*g, Type("SpringJoint"), &error), nullptr);
    Component* body = g->QueryComponentByClassID(54);
    {
        LogCapture capture;
        // The joint still needs this body, so the call only logs one message and the body stays
        // alive, which is why its id can be read afterwards.
        DestroyObject(body);
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Messages()[0].message, "Can't remove Rigidbody because SpringJoint depends on it");
        EXPECT_EQ(capture.Messages()[0].instanceID, body->GetInstanceID());
    }
    // The unchecked add skips the rule that refuses a second Rigidbody. With a spare one present
    // the joint's requirement stays met, and the first body can now be destroyed.
    Component* second = AddComponentUnchecked(*g, Type("Rigidbody"));
    ASSERT_NE(second, nullptr);
    const int32_t id = body->GetInstanceID();
    DestroyObject(body);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);

    LogCapture capture;
    DestroyObject(&TransformOf(g));
    EXPECT_TRUE(capture.Contains("Can't destroy Transform component of 'G'. If you want to destroy the game object, "
                                 "please call 'Destroy' on the game object instead. Destroying the transform component "
                                 "is not allowed."));
    ASSERT_NE(AddComponent(*g, Type("RectTransform"), &error), nullptr);
    // This capture lives to the end of the test, so it is emptied between steps; otherwise an
    // earlier message could satisfy a later check.
    capture.Clear();
    DestroyObject(g->QueryComponent<Transform>(), true);
    EXPECT_TRUE(capture.Contains("Can't destroy RectTransform component of 'G'. If you want to destroy the game object, "
                                 "please call 'Destroy' on the game object instead. Destroying the RectTransform "
                                 "component is not allowed."));
    capture.Clear();
    {
        // While this scope object exists, immediate destruction is refused for components and game
        // objects alike, each with its own message. The game object is therefore still found by
        // its id at the end.
        DisallowImmediateDestroyScope scope;
        DestroyObject(second);
        DestroyObject(g);
    }
    EXPECT_TRUE(capture.Contains("Destroying components immediately is not permitted during physics trigger/contact, "
                                 "animation event callbacks or OnValidate. You must use Destroy instead."));
    EXPECT_TRUE(capture.Contains("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                                 "animation event callbacks or OnValidate. You must use Destroy instead."));
    EXPECT_EQ(Object::IDToPointer(g->GetInstanceID()), g);
}

TEST_F(DestructionTest, DestroyingAgainFromTheDestructionCallbackIsRefused)
{
    GameObject* g = MakeGameObject("G", nullptr, true);
    GameObject* child = MakeGameObject("C", &TransformOf(g), true);
    static GameObject* s_Target;
    static int s_Calls;
    s_Target = g;
    s_Calls = 0;
    // Runs once for the probe of G and once for that of C. Both calls aim at G, whose destruction
    // is already under way, so each is refused with one message instead of starting the
    // destruction over.
    TransformProbe::s_OnWillDestroy = [](TransformProbe&) {
        ++s_Calls;
        DestroyObject(s_Target);
    };
    const int32_t childID = child->GetInstanceID();
    LogCapture capture;
    DestroyObject(g);
    EXPECT_EQ(s_Calls, 2);
    EXPECT_EQ(capture.CountOf("Destroying object multiple times. Don't use DestroyImmediate on the same object in "
                              "OnDisable or OnDestroy."),
              2u);
    // Only the nested calls are refused; the outer destruction still runs to its end and takes the
    // child with it.
    EXPECT_EQ(Object::IDToPointer(childID), nullptr);
}

// A message handler may destroy another component or the whole game object. Once the
// game object is gone the message ends: no later component hears it and nothing reads the freed
// game object (under the address sanitizer a read of its component list is a use after free).
TEST_F(DestructionTest, AHandlerThatDestroysItsGameObjectEndsTheMessage)
{
    enum Action
    {
        kDestroyNext,
        kDestroyGameObject,
        kDestroyGameObjectFromANestedMessage,
    };
    struct Case
    {
        const char* name;
        Action action;
        bool deletionThread;
        std::vector<int32_t> heard;   // probe values, in the order they heard a message
        bool gameObjectLives;
    };
    // With probes 1, 2 and 3 in order, removing the next component makes the message skip 2 but
    // still reach 3. Destroying the game object stops it after 1, and the nested case hears 1
    // twice, once for each message.
    const Case cases[] = {
        {"the next component", kDestroyNext, false, {1, 3}, true},
        {"the game object", kDestroyGameObject, false, {1}, false},
        {"the game object, deletion thread", kDestroyGameObject, true, {1}, false},
        {"the game object from a nested message", kDestroyGameObjectFromANestedMessage, false, {1, 1}, false},
    };
    static Action s_Action;
    static std::vector<int32_t> s_Heard;
    TransformProbe::s_OnMessage = [](TransformProbe& probe) {
        s_Heard.push_back(probe.value);
        // Only the first probe acts; the others just record that they heard the message. The size
        // limit stops the recursion should messages keep arriving.
        if (probe.value != 1 || s_Heard.size() > 2)
            return;
        GameObject& g = probe.GetGameObject();
        switch (s_Action)
        {
            case kDestroyNext: DestroyObject(&g.GetComponentAtIndex(2)); break;   // after the transform and this
            case kDestroyGameObject: DestroyObject(&g); break;
            case kDestroyGameObjectFromANestedMessage:
                // The first call has one entry in the log and sends a second message, which comes
                // back to the same probe. That inner call finds two entries and destroys the game
                // object while both sends are still on the stack.
                if (s_Heard.size() == 1)
                {
                    MessageData inner;
                    g.SendMessage(kOnTransformChildrenChanged, inner);
                }
                else
                    DestroyObject(&g);
                break;
        }
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* g = MakeGameObject("G", nullptr, true);
        g->QueryComponent<TransformProbe>()->value = 1;
        // The game object already has a transform and probe 1, so these land at indices 2 and 3,
        // which is what the destroy-next case relies on.
        for (int32_t value : {2, 3})
        {
            TransformProbe* probe = Object::Produce<TransformProbe>();
            probe->value = value;
            g->AddComponentInternal(probe);
        }
        // Taken before the message is sent, since the game object may be gone when the send
        // returns.
        const int32_t id = g->GetInstanceID();
        s_Action = c.action;
        s_Heard.clear();
        if (c.deletionThread)
            CreateBatchDeleteThread();
        MessageData data;
        g->SendMessage(kOnTransformParentChanged, data);
        if (c.deletionThread)
            StopBatchDeleteThread();
        EXPECT_EQ(s_Heard, c.heard);
        EXPECT_EQ(Object::IDToPointer(id) != nullptr, c.gameObjectLives);
        if (c.gameObjectLives)
            DestroyObject(g);
    }
    TransformProbe::s_OnMessage = nullptr;
}
