/*
 * Tests how resource paths and names are turned into engine objects, both through the internal
 * calls that scripts reach and directly on the managers. The fixture installs a fresh
 * ResourceManager as the current one, and the tests fill it through a pointer, so entries added
 * there are what the loads then look up. Other tests follow dependency records, ask the built-in
 * resource manager before and after its registration, and write a manager to bytes and read it
 * back. The last two cover a text asset's text and bytes and the managed Load overloads, which
 * must agree with the internal calls.
 */
#include <cstring>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/ResourceManager.h"

namespace
{
// Gives each test its own ResourceManager, made current for the internal calls, plus a built-in
// resource manager, so entries from one test cannot be found by the next.
class ResourcesBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last, because the managers are produced
        // and deleted while its environment exists. TearDown undoes these steps in the reverse
        // order.
        BindingsTest::SetUp();
        m_Manager = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Manager);
        CreateBuiltinResourceManager();
    }
    void TearDown() override
    {
        DestroyBuiltinResourceManager();
        // The slot is emptied before the delete, so the manager context does not go on naming a
        // deleted object.
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Manager);
        BindingsTest::TearDown();
    }
    static ScriptingTypePtr TypeOf(ScriptingClassPtr klass) { return Scripting::TypeObjectForClass(klass); }
    ResourceManager* m_Manager = nullptr;
};
}  // namespace

TEST_F(ResourcesBindingsTest, LoadFindsLowerCasePathsInStoredOrderAndComponentsOfGameObjects)
{
    GameObject* first = MakeGameObject("First");
    GameObject* second = MakeGameObject("Second");
    GameObject* upper = MakeGameObject("Upper");
    // Two entries share this path on purpose. The load below must return First, the one added
    // earlier, so a duplicate neither replaces the earlier entry nor makes the lookup fail.
    m_Manager->AddEntry("prefabs/enemy", first->GetInstanceID());
    m_Manager->AddEntry("prefabs/enemy", second->GetInstanceID());
    // Stored with capitals, which makes it unreachable: the request is lower-cased to
    // "prefabs/upper", while the stored path is compared as it stands.
    m_Manager->AddEntry("Prefabs/Upper", upper->GetInstanceID());
    // No object has this instance ID, so the path is found but leads nowhere, and the load has to
    // give null.
    m_Manager->AddEntry("prefabs/gone", 123456);

    ScriptingTypePtr gameObjectType = TypeOf(VexraEngine::GameObject::StaticClass());
    // The request is normalised before the lookup: "Prefabs\\Enemy" has its backslash turned into
    // a slash and its capitals lowered, and so matches "prefabs/enemy".
    EXPECT_EQ(ICall_Resources_Load(cv::Str("Prefabs\\Enemy").Get(), gameObjectType), Wrap(first));
    // The same entry asked for as a Transform gives the game object's component instead of the
    // game object itself.
    EXPECT_EQ(ICall_Resources_Load(cv::Str("Prefabs\\Enemy").Get(), TypeOf(VexraEngine::Transform::StaticClass())),
              Wrap(&TransformOf(first)));
    EXPECT_EQ(ICall_Resources_Load(cv::Str("Prefabs/Upper").Get(), gameObjectType), nullptr);
    EXPECT_EQ(ICall_Resources_Load(cv::Str("prefabs/gone").Get(), gameObjectType), nullptr);
    EXPECT_EQ(ICall_Resources_Load(cv::Str("nothing").Get(), gameObjectType), nullptr);
    // A null class is refused with an exception even though the path exists, unlike an unknown
    // path, which quietly gives null.
    EXPECT_MANAGED_THROW(ICall_Resources_Load(cv::Str("prefabs/enemy").Get(), static_cast<ScriptingTypePtr>(nullptr)),
                         System::NullReferenceException, "(null)");
}

TEST_F(ResourcesBindingsTest, DependencyCyclesEnd)
{
    GameObject* a = MakeGameObject("A");
    GameObject* b = MakeGameObject("B");
    const int32_t toB[] = {b->GetInstanceID()};
    // B points back to A, which closes the cycle, and also to an ID that has no dependency record
    // of its own.
    const int32_t toA[] = {a->GetInstanceID(), 99999};
    m_Manager->AddDependencies(a->GetInstanceID(), toB, 1);
    m_Manager->AddDependencies(b->GetInstanceID(), toA, 2);
    // The walk goes from A to B and back to A. It must notice that A was already visited, or this
    // call would not return; getting past it is the main check here.
    m_Manager->PreloadDependencies(a->GetInstanceID());
    m_Manager->PreloadDependencies(12345);   // no record: nothing
    // Two records were added, and neither the walk nor the request for the unknown ID 12345 may
    // add another.
    EXPECT_EQ(m_Manager->GetDependentAssets().size(), 2u);
}

TEST_F(ResourcesBindingsTest, BuiltinResourcesByNameAndClass)
{
    BuiltinResourceManager& builtins = GetBuiltinResourceManager();
    EXPECT_MANAGED_THROW(ICall_Resources_GetBuiltinResource(TypeOf(VexraEngine::GameObject::StaticClass()),
                                                            cv::Str("").Get()),
                         System::ArgumentException, "Invalid path");
    EXPECT_MANAGED_THROW(ICall_Resources_GetBuiltinResource(static_cast<ScriptingTypePtr>(nullptr), cv::Str("x").Get()),
                         System::NullReferenceException, "(null)");

    LogCapture capture;
    const ClassType* mesh = FindTypeByName("Mesh");
    EXPECT_EQ(builtins.GetResource(mesh, "Cube.fbx"), nullptr);   // before registration: silent
    EXPECT_EQ(capture.Count(), 0u);
    // Still before registration, but this miss is logged where the Mesh one above was not. The
    // count therefore goes from 0 to exactly 1.
    EXPECT_EQ(builtins.GetResource(FindTypeByName("Texture2D"), "Soft.psd"), nullptr);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].message, "The resource Soft.psd could not be loaded from the resource file!");

    builtins.InitializeResources();
    EXPECT_TRUE(builtins.IsRegistered());
    EXPECT_EQ(builtins.GetResourceCount(), 67u);
    // Drops the earlier message, so that index 0 below belongs to the next lookup.
    capture.Clear();
    // Without a persistent manager nothing loads: the error of a missing resource.
    EXPECT_EQ(builtins.GetResource(mesh, "Cube.fbx"), nullptr);
    // The bounds-checked at() makes a lookup that logged nothing fail the test with an exception
    // instead of reading past the end.
    EXPECT_EQ(capture.Messages().at(0).message, "The resource Cube.fbx could not be loaded from the resource file!");
}

TEST_F(ResourcesBindingsTest, StoredFormRoundTripsAndSortsDependencies)
{
    // Added out of order, with a repeated path: b=7, a=9, a=8. The copy must hold a=9, a=8, b=7,
    // so the sort is by path alone and is stable; sorting by ID too would put 8 before 9.
    m_Manager->AddEntry("b", 7);
    m_Manager->AddEntry("a", 9);
    m_Manager->AddEntry("a", 8);
    const int32_t deps[] = {3, 4};
    m_Manager->AddDependencies(20, deps, 2);
    // Added after 20 but expected before it in the copy. The count of 1 takes just the first
    // element of deps, so the records differ in length and a mix-up between them would show.
    m_Manager->AddDependencies(10, deps, 1);
    const TransferBytes bytes = WriteObjectBytes(*m_Manager);
    ResourceManager* copy = Object::Produce<ResourceManager>();
    // An assertion, as the checks below index into containers that a failed read may have left
    // empty.
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    ASSERT_EQ(copy->GetContainer().size(), 3u);
    EXPECT_EQ(copy->GetContainer()[0].object.GetInstanceID(), 9);   // equal paths keep their order
    EXPECT_EQ(copy->GetContainer()[1].object.GetInstanceID(), 8);
    EXPECT_EQ(copy->GetContainer()[2].path, core::string("b"));
    ASSERT_EQ(copy->GetDependentAssets().size(), 2u);
    EXPECT_EQ(copy->GetDependentAssets()[0].object.GetInstanceID(), 10);
    // Index 1 is now the record of object 20, the one with two dependencies.
    EXPECT_EQ(copy->GetDependentAssets()[1].dependencies.size(), 2u);
    // Damaged copies read cleanly.
    std::mt19937 random(5);
    // The fixed seed makes the same 200 mutations on each run, so a failure can be repeated. The
    // result of the read is ignored, since damaged data may be refused; what counts is that
    // reading and deleting the object get through.
    for (int i = 0; i < 200; ++i)
    {
        ResourceManager* damaged = Object::Produce<ResourceManager>();
        LogCapture quiet;
        ReadObjectBytes(*damaged, MutatedCopy(bytes, random));
        Object::Delete(damaged);
    }
    Object::Delete(copy);
}

// A text asset's text stops at its first NUL byte; its bytes keep every byte.
TEST_F(ResourcesBindingsTest, TextAssetTextStopsAtTheFirstNulAndBytesKeepThemAll)
{
    TextAsset* asset = Object::Produce<TextAsset>();
    // The test does not delete the asset itself; its ID goes on the fixture's m_Made list instead.
    m_Made.push_back(asset->GetInstanceID());
    // Seven bytes: 'h', the two UTF-8 bytes of é, a NUL, 'x', another NUL and 'y'. The text is the
    // two characters before the first NUL, while the byte array must have length 7.
    const char stored[] = {'h', '\xC3', '\xA9', 0, 'x', 0, 'y'};
    // The length is passed explicitly, because building the string from the pointer alone would
    // stop at the first NUL.
    asset->SetScript(core::string(stored, sizeof(stored)), true);
    auto* wrapper = static_cast<VexraEngine::TextAsset*>(Wrap(asset));
    EXPECT_TRUE(wrapper->get_text() == cv::Str(CV_LIT(u"h\u00e9")));
    cv::Array<uint8_t>* bytes = wrapper->get_bytes();
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(bytes->Length(), static_cast<int32_t>(sizeof(stored)));
    EXPECT_EQ(std::memcmp(bytes->Elements(), stored, sizeof(stored)), 0);
    // A new array each time: a script's change to one is not the asset's.
    (*bytes)[0] = 'J';
    EXPECT_EQ((*wrapper->get_bytes())[0], 'h');

    asset->SetScript(core::string(), false);
    // An empty script gives an array of length 0, not a null one, so a script can read its length
    // without a null check.
    EXPECT_EQ(wrapper->get_bytes()->Length(), 0);
    EXPECT_TRUE(wrapper->get_text() == cv::Str(CV_LIT(u"")));
}

// The managed forms over Load: untyped (any engine object), typed (null for an object of another
// class), through a resource request's path and class; a text asset's text is its ToString.
TEST_F(ResourcesBindingsTest, TheGenericAndRequestFormsOfLoadKeepOnlyObjectsOfTheirClass)
{
    using VexraEngine::Resources;
    GameObject* enemy = MakeGameObject("Enemy");
    TextAsset* asset = Object::Produce<TextAsset>();
    m_Made.push_back(asset->GetInstanceID());
    asset->SetScript(core::string("lines"), false);
    m_Manager->AddEntry("prefabs/enemy", enemy->GetInstanceID());
    m_Manager->AddEntry("texts/lines", asset->GetInstanceID());

    // The overload without a class still goes through the same path rules, so the capitals in the
    // request do not matter.
    EXPECT_EQ(Resources::Load(cv::Str("Prefabs/Enemy")), Wrap(enemy));
    EXPECT_EQ(Resources::Load<VexraEngine::GameObject>(cv::Str("prefabs/enemy")), Wrap(enemy));
    EXPECT_EQ(Resources::Load<VexraEngine::Transform>(cv::Str("prefabs/enemy")), Wrap(&TransformOf(enemy)))
        << "a game object's component of the class";
    EXPECT_EQ(Resources::Load<VexraEngine::TextAsset>(cv::Str("prefabs/enemy")), nullptr) << "there, but not a T";
    EXPECT_EQ(Resources::Load<VexraEngine::GameObject>(cv::Str("texts/lines")), nullptr);
    EXPECT_EQ(Resources::Load<VexraEngine::GameObject>(cv::Str("nothing")), nullptr);
    VexraEngine::TextAsset* text = Resources::Load<VexraEngine::TextAsset>(cv::Str("texts/lines"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->ToString() == cv::Str("lines"));

    auto* request = cv::New<VexraEngine::ResourceRequest>();
    request->m_ResourcePath = cv::Str("texts/lines");
    request->m_Type = TypeOf(VexraEngine::TextAsset::StaticClass());
    // The request holds a path and a class. Changing m_Type between the calls changes the answer,
    // so the asset is looked up with the current fields each time and not kept from the first
    // call.
    EXPECT_EQ(request->get_asset(), text);
    request->m_Type = TypeOf(VexraEngine::GameObject::StaticClass());
    EXPECT_EQ(request->get_asset(), nullptr);
    request->m_Type = nullptr;
    EXPECT_MANAGED_THROW(request->get_asset(), System::NullReferenceException, "(null)");
    EXPECT_TRUE(cv::IsInstance(request, VexraEngine::YieldInstruction::StaticClass())) << "a coroutine may yield it";

    // Every class-taking call refuses a null class the same way.
    EXPECT_MANAGED_THROW(Resources::FindObjectsOfTypeAll(nullptr), System::NullReferenceException, "(null)");
    EXPECT_MANAGED_THROW(Resources::GetBuiltinResource(nullptr, cv::Str("x")), System::NullReferenceException, "(null)");
    EXPECT_MANAGED_THROW(Resources::Load(cv::Str("texts/lines"), nullptr), System::NullReferenceException, "(null)");
}
