/*
 * Exercises live game objects: attaching and finding components, waking and deactivating them,
 * active lists, layers, copying, repairs after loading, parent and child activation, and messages.
 * The test components record the calls they receive, and the tests compare those records,
 * including the mode passed, with what each operation should cause. The transform class, the
 * hierarchy functions and the message system are global state, so the fixtures and the message
 * test set them up and reset them around each use. Objects come from Make and are deleted at
 * teardown; a test in which an object is created or deleted by other means has to settle that
 * itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Objects/Tests/GameObjectTestFixture.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageHandler.h"

// Test components:
//   Component
//   +- GOTestTransform (90101)    stands in for the transform
//   +- GOTestComponent (90102)    records wake-ups and deactivations
//      +- GOTestDerived (90103)
class GOTestTransform : public Component
{
    VEXRA_DECLARE_OBJECT_CLASS(GOTestTransform, Component)
public:
    GOTestTransform(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    // These pointers are not owned and nothing keeps them in step: a test that links two
    // transforms must set the child's parent and the parent's children.
    GOTestTransform* parent = nullptr;
    std::vector<GOTestTransform*> children;
};

// Setup calls are recorded too, since adding a component already wakes it. Tests clear the lists
// after setup and then compare the whole list, which also catches a call made twice.
class GOTestComponent : public Component
{
    VEXRA_DECLARE_OBJECT_CLASS(GOTestComponent, Component)
public:
    GOTestComponent(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    // Only records the mode; the base class version is not called.
    void AwakeFromLoad(AwakeFromLoadMode mode) override { awakeModes.push_back(mode); }
    void Deactivate(int32_t mode) override
    {
        // Recorded before the callback runs, so calls that the callback sets off can't hide this
        // one. The test for an empty callback is needed because calling an empty std::function
        // throws.
        deactivateModes.push_back(mode);
        if (onDeactivate)
            onDeactivate();
    }
    void WillDestroyComponent() override { ++willDestroyCount; }

    std::vector<int32_t> awakeModes;
    std::vector<int32_t> deactivateModes;
    // Lets a test call back into the game object in the middle of its deactivation.
    std::function<void()> onDeactivate;
    int willDestroyCount = 0;
};

// Adds no behaviour; it is there to show that queries and message handlers for the base class also
// cover derived classes.
class GOTestDerived : public GOTestComponent
{
    VEXRA_DECLARE_OBJECT_CLASS(GOTestDerived, GOTestComponent)
public:
    GOTestDerived(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
};

VEXRA_IMPLEMENT_OBJECT_CLASS(GOTestTransform)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(GOTestTransform)
VEXRA_IMPLEMENT_OBJECT_CLASS(GOTestComponent)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(GOTestComponent)
VEXRA_IMPLEMENT_OBJECT_CLASS(GOTestDerived)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(GOTestDerived)

namespace
{
class GameObjectTest : public GameObjectTestFixture
{
protected:
    void RegisterTestClasses(TypeRegistry& registry) override
    {
        // The three classes are registered together, so looking up the first id is enough to know
        // about all of them.
        if (FindTypeByClassID(90101) == nullptr)
        {
            RegisterClass(registry, GOTestTransform::MakeRegistration(90101));
            RegisterClass(registry, GOTestComponent::MakeRegistration(90102));
            RegisterClass(registry, GOTestDerived::MakeRegistration(90103));
        }
    }
    void SetUp() override
    {
        GameObjectTestFixture::SetUp();
        // Without an installed transform class, slot 0 counts as the transform. The setting is
        // global, so it is reset before and after each test.
        SetGameObjectTransformClass(nullptr);
    }
    void TearDown() override
    {
        // Deletes the objects while the test's transform class is still installed. The list is
        // empty afterwards, so the base TearDown's own DeleteObjects does nothing.
        DeleteObjects();
        SetGameObjectTransformClass(nullptr);
        GameObjectTestFixture::TearDown();
    }
    GameObject* MakeGameObject(const char* name)
    {
        GameObject* go = Make<GameObject>();
        go->SetName(name);
        return go;
    }

};

TEST_F(GameObjectTest, ConstructionAndRegistration)
{
    GameObject* go = MakeGameObject("Cube");
    EXPECT_STREQ("GameObject", go->GetClassName());
    EXPECT_EQ(1, go->GetClassID());
    EXPECT_STREQ("Cube", go->GetName());
    EXPECT_EQ(0u, go->GetComponentCount());
    EXPECT_EQ(0u, go->GetLayer());
    EXPECT_EQ(0, go->GetTag());
    EXPECT_FALSE(go->IsActive());
    EXPECT_FALSE(go->IsActiveInHierarchy());
    EXPECT_EQ(MemLabel::BaseObject, go->GetComponentContainer().get_memory_label());

    // Both classes sit below EditorExtension, as the class list says.
    const ClassType* editorExtension = GetClassRecord(18);
    EXPECT_EQ(editorExtension, GameObject::GetClassTypeStatic()->base);
    EXPECT_EQ(editorExtension, Component::GetClassTypeStatic()->base);
    EXPECT_STREQ("Component", Component::GetClassTypeStatic()->className);
    EXPECT_STREQ("Vexra", Component::GetClassTypeStatic()->classNamespace);
    EXPECT_TRUE(go->IsDerivedFrom(editorExtension));

    // The class list's entries can take these registrations without a base mismatch.
    LogCapture capture;
    // The entries are copied, so changing makeRegistration leaves the shared class list as it was.
    ClassListEntry goEntry = *FindObjectModelTestClass(1);
    goEntry.makeRegistration = &GameObject::MakeRegistration;
    ClassListEntry componentEntry = *FindObjectModelTestClass(2);
    componentEntry.makeRegistration = &Component::MakeRegistration;
    // The destination must be the very type record already registered, not a second record for the
    // same class.
    EXPECT_EQ(GameObject::GetClassTypeStatic(), MakeClassListRegistration(GetObjectModelTestClassList(), goEntry).destination);
    EXPECT_EQ(Component::GetClassTypeStatic(), MakeClassListRegistration(GetObjectModelTestClassList(), componentEntry).destination);
    EXPECT_EQ(0u, capture.Count());

    // A detached component is named after its class; an attached one after its game object.
    GOTestComponent* component = Make<GOTestComponent>();
    EXPECT_STREQ("GOTestComponent", component->GetName());
    go->AddComponentInternal(component);
    EXPECT_STREQ("Cube", component->GetName());
    // An attached component has no name of its own: setting it renames the game object.
    component->SetName("Sphere");
    EXPECT_STREQ("Sphere", go->GetName());
}

TEST_F(GameObjectTest, ComponentQueriesByClass)
{
    GameObject* go = MakeGameObject("Q");
    GOTestTransform* transform = Make<GOTestTransform>();
    GOTestDerived* derived = Make<GOTestDerived>();
    GOTestComponent* base = Make<GOTestComponent>();
    // The order matters below: queries return the first match, and the derived component stands
    // before the one of the exact base class.
    go->AddComponentInternal(transform);
    go->AddComponentInternal(derived);
    go->AddComponentInternal(base);

    EXPECT_EQ(derived, go->QueryComponent<GOTestComponent>());   // derived classes count
    EXPECT_EQ(base, go->QueryComponentExactType(GOTestComponent::GetClassTypeStatic()));
    EXPECT_EQ(derived, go->QueryComponent<GOTestDerived>());
    // Each entry is a Component, so the first one in the list is returned.
    EXPECT_EQ(transform, go->QueryComponent<Component>());
    // The lookup by id also accepts derived classes: 90102 finds the 90103 component in slot 1
    // before the exact match in slot 2.
    EXPECT_EQ(derived, go->QueryComponentByClassID(90102));
    EXPECT_EQ(nullptr, go->QueryComponentByClassID(12345));
    EXPECT_EQ(nullptr, go->QueryComponentByClassID(kUndefinedClassID));
    EXPECT_EQ(nullptr, go->QueryComponentByType(nullptr));
    EXPECT_EQ(derived, QueryComponentOfType(*go, GOTestComponent::GetClassTypeStatic()));
    EXPECT_EQ(2, go->GetComponentIndex(base));
    EXPECT_EQ(-1, go->GetComponentIndex(nullptr));
    EXPECT_EQ(derived->GetRuntimeTypeIndex(), go->GetComponentClassIndexAtIndex(1));

    // Slot 0 is the transform until a transform class is installed; then the class decides.
    EXPECT_EQ(transform, go->GetTransform());
    // The chosen class sits in slot 1, so the result can only come from the class and not from the
    // slot.
    SetGameObjectTransformClass(GOTestDerived::GetClassTypeStatic());
    EXPECT_EQ(derived, go->GetTransform());

    // A pair without a component gets a class index of its own, so an empty entry can be told
    // apart by the index alone.
    ComponentPair empty = GameObject::MakeComponentPair(nullptr);
    EXPECT_EQ(ComponentPair::kEmptyClassIndex, empty.classIndex);
    EXPECT_EQ(nullptr, empty.component);
}

TEST_F(GameObjectTest, AddingAndRemovingComponents)
{
    GameObject* go = MakeGameObject("A");
    // Set before any component is added, so the check below shows that a component takes over the
    // hide flags when attached.
    go->SetHideFlags(kHideInHierarchy);
    GOTestComponent* asleep = Make<GOTestComponent>();
    go->AddComponentInternal(asleep);
    EXPECT_EQ(std::vector<int32_t>{kDefaultAwakeFromLoad}, asleep->awakeModes);   // inactive: mode 0
    EXPECT_EQ(go, asleep->GetGameObjectPtr());
    EXPECT_EQ(uint32_t(kHideInHierarchy), asleep->GetHideFlags());

    go->SetActive(true);
    GOTestComponent* awake = Make<GOTestComponent>();
    // Moves the sleeping component from index 0 to index 1.
    go->AddComponentAtFront(awake);
    EXPECT_EQ(std::vector<int32_t>{kActivateAwakeFromLoad}, awake->awakeModes);   // active: mode 8
    EXPECT_EQ(0, go->GetComponentIndex(awake));

    GOTestComponent* quiet = Make<GOTestComponent>();
    // Links both sides like a normal add but makes no wake-up call.
    go->AttachComponentWithoutAwake(quiet);
    EXPECT_TRUE(quiet->awakeModes.empty());
    EXPECT_EQ(go, quiet->GetGameObjectPtr());

    // Removing detaches the component but does not delete it; the fixture still owns it. The list
    // goes from awake, asleep, quiet to asleep, quiet.
    go->RemoveComponentAtIndex(0);
    EXPECT_EQ(nullptr, awake->GetGameObjectPtr());
    EXPECT_EQ(2u, go->GetComponentCount());
    EXPECT_EQ(asleep, &go->GetComponentAtIndex(0));
    go->RemoveComponentAtIndex(7);   // out of range: nothing
    EXPECT_EQ(2u, go->GetComponentCount());
}

TEST_F(GameObjectTest, ActivationWakesComponentsAndMaintainsActiveLists)
{
    GameObject* go = MakeGameObject("Act");
    GOTestComponent* a = Make<GOTestComponent>();
    GOTestComponent* b = Make<GOTestComponent>();
    go->AddComponentInternal(a);
    go->AddComponentInternal(b);
    // Adding to an inactive game object has already recorded one wake-up per component; it is
    // cleared so that only the activation counts.
    a->awakeModes.clear();
    b->awakeModes.clear();

    go->SetActive(true);
    EXPECT_TRUE(go->IsActiveInHierarchy());
    EXPECT_EQ(std::vector<int32_t>{kActivateAwakeFromLoad}, a->awakeModes);
    EXPECT_EQ(std::vector<int32_t>{kActivateAwakeFromLoad}, b->awakeModes);
    // List 1 holds active game objects with tag 0, list 0 those with another tag, as the tag
    // changes below show.
    EXPECT_TRUE(go->IsInActiveList(1));
    EXPECT_FALSE(go->IsInActiveList(0));
    // The state returns to 0 once the activation is over; a value left behind would block later
    // activations.
    EXPECT_EQ(0u, go->GetActivationState());

    go->SetActive(true);   // already active: nothing
    EXPECT_EQ(1u, a->awakeModes.size());

    // Changing the tag of an active game object moves it between the lists at once: 5 puts it in
    // list 0, and 0 takes it back to list 1.
    go->SetTag(5);
    EXPECT_TRUE(go->IsInActiveList(0));
    EXPECT_FALSE(go->IsInActiveList(1));
    EXPECT_EQ(&go->GetActiveListNode(), GameObject::GetActiveList(0).next);   // linked at the front
    go->SetTag(0);
    EXPECT_TRUE(go->IsInActiveList(1));

    // The mode goes through to the components unchanged, so 3 must turn up in their record.
    go->Deactivate(3);
    EXPECT_FALSE(go->IsActive());
    EXPECT_EQ(std::vector<int32_t>{3}, a->deactivateModes);
    EXPECT_FALSE(go->IsInActiveList(0));
    EXPECT_FALSE(go->IsInActiveList(1));

    go->SetTag(7);   // inactive: stays unlinked
    EXPECT_FALSE(go->IsInActiveList(0));
    EXPECT_FALSE(go->GetActiveListNode().IsLinked());
}

TEST_F(GameObjectTest, PersistentGameObjectIsNeverActiveInHierarchy)
{
    GameObject* go = MakeGameObject("Prefab");
    // Persistent is set first, so the activation below sets the object's own flag without linking
    // it into an active list.
    go->SetIsPersistent(true);
    go->SetActive(true);
    EXPECT_TRUE(go->IsActive());
    EXPECT_FALSE(go->IsActiveInHierarchy());
    EXPECT_FALSE(go->GetActiveListNode().IsLinked());
}

TEST_F(GameObjectTest, ReentrantActivationAndDestructionAreRefused)
{
    GameObject* go = MakeGameObject("Re");
    GOTestComponent* component = Make<GOTestComponent>();
    go->AddComponentInternal(component);
    go->SetActive(true);

    LogCapture capture;
    // Runs while the outer SetActive(false) is still working on the components. The two nested
    // calls together must give one error, not two.
    component->onDeactivate = [go] { go->SetActive(true); go->SetActive(false); };
    go->SetActive(false);
    EXPECT_EQ(1u, capture.CountOf("GameObject is already being activated or deactivated."));
    ASSERT_FALSE(capture.Messages().empty());
    EXPECT_EQ(go->GetInstanceID(), capture.Messages()[0].instanceID);
    // The refused nested call must not disturb the state of the outer one, which still ends at 0.
    EXPECT_EQ(0u, go->GetActivationState());
    // Removed so that the deactivation that may come with destruction below does not enter the
    // game object again.
    component->onDeactivate = nullptr;

    capture.Clear();
    // Tells each component once and marks the game object as being destroyed; from then on
    // activation is refused with an error.
    go->WillDestroyGameObject();
    EXPECT_EQ(1, component->willDestroyCount);
    go->SetActive(true);
    EXPECT_TRUE(capture.Contains("GameObjects can not be made active when they are being destroyed."));
    EXPECT_FALSE(go->IsActiveInHierarchy());
    EXPECT_TRUE(go->IsBeingDestroyed());
}

TEST_F(GameObjectTest, LayerRangeAndSetEnabled)
{
    GameObject* go = MakeGameObject("L");
    LogCapture capture;
    // 31 is the highest layer, and its mask is 1 << 31 = 0x80000000, the top bit of an unsigned
    // 32-bit value.
    go->SetLayer(31);
    EXPECT_EQ(31u, go->GetLayer());
    EXPECT_EQ(0x80000000u, go->GetLayerMask());
    EXPECT_EQ(0u, capture.Count());
    // An out-of-range layer changes nothing: the earlier 31 stays and one error is logged.
    go->SetLayer(32);
    EXPECT_EQ(31u, go->GetLayer());
    ASSERT_EQ(1u, capture.Count());
    EXPECT_EQ("A game object can only be in one layer. The layer needs to be in the range [0...31]",
              capture.Messages()[0].message);
    // Instance id 0: this error is not tied to the game object.
    EXPECT_EQ(0, capture.Messages()[0].instanceID);

    capture.Clear();
    GOTestComponent* component = Make<GOTestComponent>();
    // A component without an enabled flag counts as enabled, and SetEnabled(false) only logs, so
    // GetEnabled is still true at the end.
    EXPECT_FALSE(component->HasEnabledFlag());
    EXPECT_TRUE(component->GetEnabled());
    component->SetEnabled(false);
    ASSERT_EQ(1u, capture.Count());
    EXPECT_EQ("Component of class 'GOTestComponent' does not support SetEnabled calls. Do not call SetEnabled on "
              "this class.",
              capture.Messages()[0].message);
    EXPECT_EQ(512u, capture.Messages()[0].mode);
    EXPECT_TRUE(component->GetEnabled());
}

TEST_F(GameObjectTest, CopyFromTakesStateButNotComponents)
{
    GameObject* source = MakeGameObject("Src");
    source->SetLayer(4);
    source->SetTag(9);
    source->SetActive(true);
    source->AddComponentInternal(Make<GOTestComponent>());
    GameObject* copy = MakeGameObject("Dst");
    // Besides name, layer and tag this takes over the active flag, and the copy really becomes
    // active in the hierarchy. Components stay with the source.
    copy->CopyFrom(*source);
    EXPECT_STREQ("Src", copy->GetName());
    EXPECT_EQ(4u, copy->GetLayer());
    EXPECT_EQ(9, copy->GetTag());
    EXPECT_TRUE(copy->IsActive());
    EXPECT_TRUE(copy->IsActiveInHierarchy());
    EXPECT_EQ(0u, copy->GetComponentCount());
}

TEST_F(GameObjectTest, ConsistencyRepairsAfterLoading)
{
    GameObject* go = MakeGameObject("Broken");
    GameObject* other = MakeGameObject("Other");
    GOTestTransform* transform = Make<GOTestTransform>();
    GOTestComponent* foreign = Make<GOTestComponent>();
    GOTestComponent* orphan = Make<GOTestComponent>();
    // This component is linked properly on both sides, so the game object under repair has no
    // claim to it.
    other->AddComponentInternal(foreign);
    go->AttachComponentWithoutAwake(transform);

    // Build the list as a loader would leave it: a duplicate, a null entry, an orphan, a
    // component of another game object.
    GameObject::Container& list = go->GetComponentContainerInternal();
    // Pushing into the container directly skips the linking that an add would do. The transform is
    // already listed once, so with these two entries it stands there three times.
    list.push_back(GameObject::MakeComponentPair(transform));
    list.push_back(GameObject::MakeComponentPair(transform));
    list.push_back(ComponentPair{0, nullptr});
    list.push_back(ComponentPair{0, orphan});   // stale class index
    list.push_back(GameObject::MakeComponentPair(foreign));

    LogCapture capture;
    go->CheckConsistency();
    EXPECT_EQ(2u, capture.CountOf(
                      "Object GameObject (named 'Broken') has multiple entries of the same GOTestTransform component. "
                      "Removing it!"));
    EXPECT_EQ(1u, capture.CountOf("Component could not be loaded when loading game object. Cleaning up!"));
    EXPECT_EQ(1u, capture.CountOf("Component (GOTestComponent) has a broken GameObject reference. Fixing!"));
    EXPECT_EQ(1u, capture.CountOf("Failed to load component (GOTestComponent)! Removing it!"));
    // Each repair is reported under the game object being checked, also when the message is about
    // a component of another one.
    for (const CapturedMessage& message : capture.Messages())
        EXPECT_EQ(go->GetInstanceID(), message.instanceID) << message.message;

    // Of six entries two remain: two duplicates, the null entry and the foreign component are
    // gone, and the rest keep their order.
    ASSERT_EQ(2u, go->GetComponentCount());
    EXPECT_EQ(transform, &go->GetComponentAtIndex(0));
    EXPECT_EQ(orphan, &go->GetComponentAtIndex(1));
    // The orphan was listed with class index 0; the check puts in the index of its real class.
    EXPECT_EQ(orphan->GetRuntimeTypeIndex(), go->GetComponentClassIndexAtIndex(1));
    EXPECT_EQ(go, orphan->GetGameObjectPtr());
    // The refused component ends up with these hide flags, while its link and its place in the
    // other game object's list stay untouched.
    EXPECT_EQ(61u, foreign->GetHideFlags());
    EXPECT_EQ(other, foreign->GetGameObjectPtr());
    EXPECT_EQ(0, other->GetComponentIndex(foreign));
}

TEST_F(GameObjectTest, ConsistencyTransformChecks)
{
    // No component at all: only the missing-transform error.
    GameObject* empty = MakeGameObject("Empty");
    {
        LogCapture capture;
        empty->CheckConsistency();
        ASSERT_EQ(1u, capture.Count());
        EXPECT_EQ("Transform component could not be found on game object. Adding one!", capture.Messages()[0].message);
    }

    // With a transform class installed, the transform moves to index 0.
    SetGameObjectTransformClass(GOTestTransform::GetClassTypeStatic());
    GameObject* go = MakeGameObject("Order");
    GOTestComponent* first = Make<GOTestComponent>();
    GOTestTransform* transform = Make<GOTestTransform>();
    go->AttachComponentWithoutAwake(first);
    // Attached second on purpose, so the check has to move it in front of the other component.
    go->AttachComponentWithoutAwake(transform);
    {
        LogCapture capture;
        go->CheckConsistency();
        // Moving the transform is not treated as damage, so nothing is logged.
        EXPECT_EQ(0u, capture.Count());
    }
    EXPECT_EQ(transform, &go->GetComponentAtIndex(0));
    EXPECT_EQ(first, &go->GetComponentAtIndex(1));

    // Two transforms: a prefab is left alone with the prefab text.
    go->AttachComponentWithoutAwake(Make<GOTestTransform>());
    // Being persistent is what makes the check treat the game object as a prefab.
    go->SetIsPersistent(true);
    LogCapture capture;
    go->CheckConsistency();
    EXPECT_TRUE(capture.Contains("Prefab has multiple Transform components! Removing them automatically would not be safe."));
    EXPECT_EQ(3u, go->GetComponentCount());

    // Not a prefab: the first transform stays, the other one is destroyed.
    go->SetIsPersistent(false);
    // The id is taken before the check because the component is deleted there; afterwards a
    // pointer to it could not be used, but the id can still be looked up.
    const int32_t extraID = go->GetComponentAtIndex(2).GetInstanceID();
    // This drops the object made last, which is the second transform. A Make call placed between
    // the two would drop the wrong one, and teardown would then delete the transform a second
    // time.
    m_Objects.pop_back();   // the game object's check deletes it
    capture.Clear();
    go->CheckConsistency();
    EXPECT_EQ(1u, capture.CountOf("GameObject has multiple Transform components! Merged into single one."));
    ASSERT_EQ(2u, go->GetComponentCount());
    EXPECT_EQ(transform, &go->GetComponentAtIndex(0));
    // The id no longer leads to an object: the extra transform was deleted, not just taken off the
    // list.
    EXPECT_EQ(nullptr, Object::IDToPointer(extraID));

    // A transform class installed and no transform among the components.
    GameObject* bare = MakeGameObject("Bare");
    bare->AttachComponentWithoutAwake(Make<GOTestComponent>());
    capture.Clear();
    bare->CheckConsistency();
    ASSERT_EQ(1u, capture.Count());
    EXPECT_EQ("Transform component could not be found on game object. Adding one!", capture.Messages()[0].message);
    // One is added at index 0.
    ASSERT_EQ(2u, bare->GetComponentCount());
    Component& added = bare->GetComponentAtIndex(0);
    EXPECT_TRUE(added.Is<GOTestTransform>());
    // The check created this transform, so it is not among the fixture's objects. Removing only
    // detaches it, hence the explicit delete.
    bare->RemoveComponentAtIndex(0);
    Object::Delete(&added);
}

TEST_F(GameObjectTest, ComponentConsistencyRelinksIntoItsGameObject)
{
    GameObject* go = MakeGameObject("Link");
    GOTestComponent* component = Make<GOTestComponent>();
    // Sets the component's side only; the game object's list stays empty, as after loading a list
    // that lacks the entry.
    component->SetGameObjectInternal(go);
    LogCapture capture;
    component->CheckConsistency();
    EXPECT_TRUE(capture.Contains("CheckConsistency: GameObject does not reference component GOTestComponent. Fixing."));
    EXPECT_EQ(go->GetInstanceID(), capture.Messages()[0].instanceID);
    // The list was empty, so the repaired entry lands at index 0.
    EXPECT_EQ(0, go->GetComponentIndex(component));
    capture.Clear();
    component->CheckConsistency();   // listed now: nothing
    EXPECT_EQ(0u, capture.Count());
    EXPECT_EQ(1u, go->GetComponentCount());
}
// A test hierarchy through GOTestTransform's parent and children.
GameObject* TestParentGameObject(Component& transform)
{
    // The cast is unchecked, so these functions may only be used while GOTestTransform is the
    // transform class. A transform without a parent gives null, which marks a root.
    GOTestTransform* parent = static_cast<GOTestTransform&>(transform).parent;
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}
size_t TestChildCount(Component& transform)
{
    return static_cast<GOTestTransform&>(transform).children.size();
}
GameObject* TestChildGameObject(Component& transform, size_t index)
{
    // The index must be below TestChildCount, as the vector does not check it.
    return static_cast<GOTestTransform&>(transform).children[index]->GetGameObjectPtr();
}
const GameObjectHierarchyFunctions kTestHierarchy = {&TestParentGameObject, &TestChildCount, &TestChildGameObject};

// Adds parent and child relations to the plain fixture by installing both a transform class and
// the functions that walk the test transforms.
class GameObjectHierarchyTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        // Must follow the base SetUp, which resets the transform class to null.
        SetGameObjectTransformClass(GOTestTransform::GetClassTypeStatic());
        SetGameObjectHierarchyFunctions(&kTestHierarchy);
    }
    void TearDown() override
    {
        // Taken out before the base class deletes the nodes, so no walk can follow parent or child
        // pointers into a deleted transform.
        SetGameObjectHierarchyFunctions(nullptr);
        GameObjectTest::TearDown();
    }
    // A game object with a transform and a recording component, below parent (or a root).
    GameObject* MakeNode(const char* name, GameObject* parent, bool active, GOTestComponent** componentOut)
    {
        GameObject* go = MakeGameObject(name);
        GOTestTransform* transform = Make<GOTestTransform>();
        go->AddComponentInternal(transform);
        if (parent != nullptr)
        {
            // The parent must itself come from MakeNode: its transform is dereferenced without a
            // null check and cast to the test class.
            GOTestTransform* parentTransform = static_cast<GOTestTransform*>(parent->GetTransform());
            transform->parent = parentTransform;
            // Both directions are linked before the node is activated, so activation already sees
            // the ancestors and a child of an inactive parent stays asleep.
            parentTransform->children.push_back(transform);
        }
        GOTestComponent* component = Make<GOTestComponent>();
        go->AddComponentInternal(component);
        component->awakeModes.clear();
        if (active)
            go->SetActive(true);
        // Clears the wake-up that activation under an active parent causes, so the caller starts
        // with an empty record in each case.
        component->awakeModes.clear();
        *componentOut = component;
        return go;
    }
};

TEST_F(GameObjectHierarchyTest, InactiveChildKeepsItsSubtreeAsleep)
{
    GOTestComponent *pc, *cc, *gc;
    GameObject* parent = MakeNode("P", nullptr, false, &pc);
    GameObject* child = MakeNode("C", parent, false, &cc);
    GameObject* grandchild = MakeNode("G", child, true, &gc);
    EXPECT_FALSE(grandchild->IsActiveInHierarchy());   // active flag, inactive ancestors

    // The walk down stops at the inactive child, so the grandchild stays asleep although its own
    // flag is set.
    parent->SetActive(true);
    EXPECT_TRUE(parent->IsActiveInHierarchy());
    EXPECT_EQ(std::vector<int32_t>{kActivateAwakeFromLoad}, pc->awakeModes);
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_FALSE(grandchild->IsActiveInHierarchy());
    EXPECT_TRUE(cc->awakeModes.empty());
    EXPECT_TRUE(gc->awakeModes.empty());

    // One call wakes two levels: the child itself and the grandchild, whose flag was waiting for
    // active ancestors.
    child->SetActive(true);
    EXPECT_TRUE(grandchild->IsActiveInHierarchy());
    EXPECT_EQ(std::vector<int32_t>{kActivateAwakeFromLoad}, cc->awakeModes);
    EXPECT_EQ(std::vector<int32_t>{kActivateAwakeFromLoad}, gc->awakeModes);

    // Takes the whole subtree out of the hierarchy and hands mode 2 to its components, but the
    // flags of the descendants stay set, so they would come back with the parent.
    parent->Deactivate(2);
    EXPECT_FALSE(grandchild->IsActiveInHierarchy());
    EXPECT_TRUE(grandchild->IsActive());
    EXPECT_EQ(std::vector<int32_t>{2}, gc->deactivateModes);
    EXPECT_EQ(std::vector<int32_t>{2}, cc->deactivateModes);
    EXPECT_FALSE(grandchild->GetActiveListNode().IsLinked());
}

TEST_F(GameObjectHierarchyTest, DeepHierarchyActivatesWithoutDeepRecursion)
{
    GOTestComponent* component = nullptr;
    GameObject* root = MakeNode("Root", nullptr, false, &component);
    GameObject* parent = root;
    GOTestComponent* leafComponent = nullptr;
    // One stack frame or more per level would risk running out of stack at this depth. The nodes
    // are active below an inactive root, so they sleep until the root is switched on. After the
    // loop, parent and leafComponent belong to the deepest node.
    for (int i = 0; i < 20000; ++i)
        parent = MakeNode("N", parent, true, &leafComponent);
    root->SetActive(true);
    EXPECT_TRUE(parent->IsActiveInHierarchy());
    // Comparing the whole list shows that the deepest component was woken exactly once.
    EXPECT_EQ(std::vector<int32_t>{kActivateAwakeFromLoad}, leafComponent->awakeModes);
    root->SetActive(false);
    EXPECT_FALSE(parent->IsActiveInHierarchy());
    EXPECT_EQ(1u, leafComponent->deactivateModes.size());
}

TEST_F(GameObjectHierarchyTest, CycleInLoadedHierarchyEnds)
{
    GOTestComponent *ac, *bc;
    GameObject* a = MakeNode("A", nullptr, true, &ac);
    GameObject* b = MakeNode("B", a, true, &bc);
    // Loaded data that makes A a child of its own child.
    GOTestTransform* at = static_cast<GOTestTransform*>(a->GetTransform());
    GOTestTransform* bt = static_cast<GOTestTransform*>(b->GetTransform());
    // Both directions are closed into a ring, so the walk up to the parents and the walk down to
    // the children would each go round forever without a stop.
    at->parent = bt;
    bt->children.push_back(at);

    LogCapture capture;
    a->Deactivate(0);     // the child walk meets A again and stops there
    a->SetActive(true);   // the parent walk ends too
    EXPECT_TRUE(b->IsActive());
    // A walk that comes back to a game object still being processed is refused with this error,
    // and that ends it. How often this happens is left open.
    EXPECT_GE(capture.CountOf("GameObject is already being activated or deactivated."), 1u);
    EXPECT_EQ(0u, a->GetActivationState());
    EXPECT_EQ(0u, b->GetActivationState());
    // Opens the ring again so that the cleanup meets an ordinary hierarchy.
    at->parent = nullptr;
    bt->children.clear();
}

struct ReceivedMessage
{
    Object* receiver;
    int32_t index;
    // The object carried by the message; for a removed component it is the component that left.
    Object* data;
};
// Global because the callback is a plain function with no access to the test; the test empties it
// before each step it counts from zero.
std::vector<ReceivedMessage> gReceived;
void RecordMessage(Object* receiver, int32_t index, MessageData& data)
{
    gReceived.push_back(ReceivedMessage{receiver, index, data.GetObject()});
}

TEST_F(GameObjectTest, MessagesReachTheComponentsThatHandleThem)
{
    // Starts from an empty message system, so callbacks registered earlier can't add to the
    // record.
    CleanupMessageSystem();
    InitializeMessageSystem(GetTypeRegistry());
    MessageHandler& handler = MessageHandler::Get();
    handler.RegisterMessageCallback(GOTestComponent::GetClassTypeStatic(), kOnLayersChanged, &RecordMessage, nullptr);
    handler.RegisterMessageCallback(GOTestComponent::GetClassTypeStatic(), kOnDidRemoveComponent, &RecordMessage,
                                    nullptr);
    // Comes after the registrations, since it works out from them what each class handles,
    // including handlers inherited from a base class.
    handler.InitializeClasses();
    gReceived.clear();

    GameObject* go = MakeGameObject("M");
    GOTestTransform* transform = Make<GOTestTransform>();
    GOTestDerived* derived = Make<GOTestDerived>();   // inherits the handlers
    go->AddComponentInternal(transform);
    go->AddComponentInternal(derived);

    go->SetLayer(31);
    // Adding the two components sent nothing that is recorded, and the transform has no handler,
    // so the layer change gives a single entry.
    ASSERT_EQ(1u, gReceived.size());
    EXPECT_EQ(derived, gReceived[0].receiver);
    EXPECT_EQ(kOnLayersChanged.index, gReceived[0].index);
    {
        LogCapture capture;
        go->SetLayer(32);   // refused: no message
    }
    go->SetTag(2);
    // The refused layer sent nothing, so the second entry comes from the tag change.
    EXPECT_EQ(2u, gReceived.size());

    gReceived.clear();
    // Takes out the transform in slot 0. The message goes to the component that remains, with the
    // removed one as its data.
    go->RemoveComponentAtIndex(0);
    ASSERT_EQ(1u, gReceived.size());
    EXPECT_EQ(derived, gReceived[0].receiver);
    EXPECT_EQ(kOnDidRemoveComponent.index, gReceived[0].index);
    EXPECT_EQ(transform, gReceived[0].data);

    gReceived.clear();
    MessageData data;
    // Sending to a class without a handler is allowed and has no effect, so only the second call
    // is recorded.
    transform->SendMessageToSelf(kOnLayersChanged, data);   // its class does not handle it
    derived->SendMessageToSelf(kOnLayersChanged, data);
    EXPECT_EQ(1u, gReceived.size());
    // One component that handles the message is enough for the game object to say yes; the
    // transform is no longer attached here.
    EXPECT_TRUE(go->WillHandleMessage(kOnLayersChanged));
    CleanupMessageSystem();
}
}  // namespace
