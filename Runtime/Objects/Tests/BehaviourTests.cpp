#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Objects/Tests/GameObjectTestFixture.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

// A behaviour that joins the three update lists with its key and records every call in a shared
// log as "<label>.<U|F|L|+|->".
class BehaviourTestScript : public Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(BehaviourTestScript, Behaviour)
public:
    BehaviourTestScript(MemoryLabel label, ObjectCreationMode mode)
        : Super(label, mode), m_UpdateNode(this), m_FixedNode(this), m_LateNode(this)
    {
    }

    void Update() override { Record("U"); if (onUpdate) onUpdate(); }
    void FixedUpdate() override { Record("F"); }
    void LateUpdate() override { Record("L"); }
    void AddToManager() override
    {
        Record("+");
        GetBehaviourManager().AddBehaviour(m_UpdateNode, key);
        GetFixedBehaviourManager().AddBehaviour(m_FixedNode, key);
        GetLateBehaviourManager().AddBehaviour(m_LateNode, key);
    }
    void RemoveFromManager() override
    {
        Record("-");
        m_UpdateNode.RemoveFromList();
        m_FixedNode.RemoveFromList();
        m_LateNode.RemoveFromList();
    }
    bool InAnyList() const { return m_UpdateNode.IsInList() || m_FixedNode.IsInList() || m_LateNode.IsInList(); }

    static std::vector<std::string> s_Log;
    std::string label;
    int32_t key = 0;
    std::function<void()> onUpdate;

private:
    void Record(const char* what) { s_Log.push_back(label + "." + what); }
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedNode;
    BehaviourListNode m_LateNode;
};
std::vector<std::string> BehaviourTestScript::s_Log;

VEXRA_IMPLEMENT_OBJECT_CLASS(BehaviourTestScript)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(BehaviourTestScript)

namespace
{
using Log = std::vector<std::string>;

class BehaviourTest : public GameObjectTestFixture
{
protected:
    void RegisterTestClasses(TypeRegistry& registry) override
    {
        if (FindTypeByClassID(8) == nullptr)
            RegisterClass(registry, Behaviour::MakeRegistration(8, true));
        if (FindTypeByClassID(90201) == nullptr)
            RegisterClass(registry, BehaviourTestScript::MakeRegistration(90201));
    }
    void SetUp() override
    {
        GameObjectTestFixture::SetUp();
        Behaviour::InitializeClass();
        BehaviourTestScript::s_Log.clear();
    }
    void TearDown() override
    {
        DeleteObjects();
        Behaviour::CleanupClass();
        GameObjectTestFixture::TearDown();
    }
    // A behaviour on a game object of its own (active or not); the log starts empty.
    BehaviourTestScript* MakeScript(const char* label, int32_t key = 0, bool active = true)
    {
        GameObject* go = Make<GameObject>();
        go->SetName(label);
        BehaviourTestScript* script = Make<BehaviourTestScript>();
        script->label = label;
        script->key = key;
        go->AddComponentInternal(script);
        if (active)
            go->SetActive(true);
        BehaviourTestScript::s_Log.clear();
        return script;
    }
    // Deletes an object the fixture made (during a walk, or to test destruction).
    void Destroy(Object* object)
    {
        for (size_t i = 0; i < m_Objects.size(); ++i)
            if (m_Objects[i] == object)
                m_Objects.erase(m_Objects.begin() + static_cast<ptrdiff_t>(i));
        Object::Delete(object);
    }
    static Log& TakeLog() { return BehaviourTestScript::s_Log; }
    static Log Labels(const BaseBehaviourManager& manager, int32_t key, bool pending = false)
    {
        Log labels;
        manager.VisitList(key, pending, [&labels](const Behaviour* b) {
            labels.push_back(static_cast<const BehaviourTestScript*>(b)->label);
        });
        return labels;
    }

};

TEST_F(BehaviourTest, RegistrationIsAbstractWithManagerCallbacks)
{
    const ClassRegistration r = Behaviour::MakeRegistration(8, false, "");
    EXPECT_EQ(nullptr, r.factory);
    EXPECT_TRUE(r.isAbstract);
    EXPECT_STREQ("Behaviour", r.className);
    EXPECT_EQ(Component::GetClassTypeStatic(), r.base);
    EXPECT_EQ(&Behaviour::InitializeClass, r.initializeClass);
    EXPECT_EQ(&Behaviour::CleanupClass, r.cleanupClass);

    // The class list's entry takes this registration without a base mismatch.
    LogCapture capture;
    ClassListEntry entry = *FindObjectModelTestClass(8);
    entry.makeRegistration = &Behaviour::MakeRegistration;
    const ClassRegistration listed = MakeClassListRegistration(GetObjectModelTestClassList(), entry);
    EXPECT_EQ(Behaviour::GetClassTypeStatic(), listed.destination);
    EXPECT_EQ(&Behaviour::InitializeClass, listed.initializeClass);
    EXPECT_EQ(nullptr, listed.factory);
    EXPECT_EQ(0u, capture.Count());

    BehaviourTestScript* script = Make<BehaviourTestScript>();
    EXPECT_TRUE(script->Is<Behaviour>());
    EXPECT_TRUE(script->HasEnabledFlag());
    EXPECT_TRUE(script->GetEnabled());
    EXPECT_FALSE(script->IsAddedToManager());
    EXPECT_EQ(nullptr, Object::Produce(Behaviour::GetClassTypeStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
}

TEST_F(BehaviourTest, AddedExactlyWhileEnabledAndActiveInHierarchy)
{
    // Awoken on an inactive game object: not added; the activation walk adds it.
    BehaviourTestScript* script = MakeScript("a", 0, false);
    GameObject& go = script->GetGameObject();
    EXPECT_FALSE(script->IsAddedToManager());
    go.SetActive(true);
    EXPECT_EQ(Log{"a.+"}, TakeLog());
    EXPECT_TRUE(script->IsAddedToManager());

    TakeLog().clear();
    script->SetEnabled(true);   // unchanged: nothing
    EXPECT_TRUE(TakeLog().empty());
    script->SetEnabled(false);
    script->SetEnabled(true);
    EXPECT_EQ((Log{"a.-", "a.+"}), TakeLog());

    // Deactivation removes; disabling while inactive only clears the flag; enabling while
    // inactive adds nothing until the game object is active again.
    TakeLog().clear();
    go.SetActive(false);
    EXPECT_EQ(Log{"a.-"}, TakeLog());
    EXPECT_FALSE(script->InAnyList());
    script->SetEnabled(false);
    EXPECT_FALSE(script->GetEnabled());
    EXPECT_EQ(Log{"a.-"}, TakeLog());
    go.SetActive(true);
    EXPECT_EQ(Log{"a.-"}, TakeLog());
    script->SetEnabled(true);
    EXPECT_EQ((Log{"a.-", "a.+"}), TakeLog());

    // A detached behaviour is never added.
    BehaviourTestScript* loose = Make<BehaviourTestScript>();
    loose->SetEnabled(false);
    loose->SetEnabled(true);
    loose->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(loose->IsAddedToManager());
}

TEST_F(BehaviourTest, ListsRunInKeyOrderThenInOrderOfAdding)
{
    MakeScript("k100", 100);
    MakeScript("m5", -5);
    MakeScript("z1", 0);
    MakeScript("z2", 0);
    GetBehaviourManager().Update();
    EXPECT_EQ((Log{"m5.U", "z1.U", "z2.U", "k100.U"}), TakeLog());
    TakeLog().clear();
    GetFixedBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    EXPECT_EQ((Log{"m5.F", "z1.F", "z2.F", "k100.F", "m5.L", "z1.L", "z2.L", "k100.L"}), TakeLog());
    GetUpdateManager().Update();   // nothing joins it
    EXPECT_EQ(3u, GetBehaviourManager().GetBucketCount());
}

TEST_F(BehaviourTest, RemovalDuringTheWalk)
{
    BehaviourTestScript* a = MakeScript("a");
    BehaviourTestScript* b = MakeScript("b");
    BehaviourTestScript* c = MakeScript("c");
    BehaviourTestScript* d = MakeScript("d");
    BehaviourTestScript* e = MakeScript("e");
    GetBehaviourManager().Update();
    TakeLog().clear();

    // b disables itself and the later c; d disables the earlier a and destroys the later e.
    b->onUpdate = [b, c] { b->SetEnabled(false); c->SetEnabled(false); };
    d->onUpdate = [this, a, e] { a->SetEnabled(false); Destroy(e); };
    GetBehaviourManager().Update();
    EXPECT_EQ((Log{"a.U", "b.U", "b.-", "c.-", "d.U", "a.-", "e.-"}), TakeLog());
    EXPECT_EQ(Log{"d"}, Labels(GetBehaviourManager(), 0));

    // Deactivating and destroying the game object of a behaviour in the middle of the walk.
    TakeLog().clear();
    b->onUpdate = nullptr;
    d->onUpdate = nullptr;
    a->SetEnabled(true);
    b->SetEnabled(true);
    c->SetEnabled(true);
    GetBehaviourManager().Update();   // d a b c
    TakeLog().clear();
    d->onUpdate = [b] { b->GetGameObject().SetActive(false); };
    a->onUpdate = [this, c] { GameObject* go = c->GetGameObjectPtr(); Destroy(c); Destroy(go); };
    GetBehaviourManager().Update();
    EXPECT_EQ((Log{"d.U", "b.-", "a.U", "c.-"}), TakeLog());
    EXPECT_EQ((Log{"d", "a"}), Labels(GetBehaviourManager(), 0));
}

TEST_F(BehaviourTest, AdditionDuringTheWalkWaitsForTheNextWalk)
{
    BehaviourTestScript* a = MakeScript("a");
    BehaviourTestScript* late = MakeScript("n", 0);
    late->SetEnabled(false);
    BehaviourTestScript* other = MakeScript("o", 7);
    other->SetEnabled(false);
    TakeLog().clear();

    a->onUpdate = [late, other] { late->SetEnabled(true); other->SetEnabled(true); };
    GetBehaviourManager().Update();
    EXPECT_EQ((Log{"a.U", "n.+", "o.+"}), TakeLog());
    EXPECT_EQ(Log{"n"}, Labels(GetBehaviourManager(), 0, true));
    // The late list integrates its pending list first: both run there in this frame.
    TakeLog().clear();
    GetLateBehaviourManager().Update();
    EXPECT_EQ((Log{"a.L", "n.L", "o.L"}), TakeLog());

    TakeLog().clear();
    a->onUpdate = nullptr;
    GetBehaviourManager().Update();
    EXPECT_EQ((Log{"a.U", "n.U", "o.U"}), TakeLog());

    // Disabling and enabling again within one frame moves a behaviour to the end of its key.
    TakeLog().clear();
    a->SetEnabled(false);
    a->SetEnabled(true);
    GetBehaviourManager().Update();
    EXPECT_EQ((Log{"a.-", "a.+", "n.U", "a.U", "o.U"}), TakeLog());

    // Re-enabled by a later behaviour during the walk after its own call: called once only.
    TakeLog().clear();
    late->onUpdate = [a] { a->SetEnabled(false); a->SetEnabled(true); };
    GetBehaviourManager().Update();
    EXPECT_EQ((Log{"n.U", "a.-", "a.+", "o.U"}), TakeLog());
    TakeLog().clear();
    late->onUpdate = nullptr;
    GetBehaviourManager().Update();
    EXPECT_EQ((Log{"n.U", "a.U", "o.U"}), TakeLog());
}

TEST_F(BehaviourTest, InterruptedWalkAndDestroyedManagersLeaveNoDanglingLinks)
{
    BehaviourTestScript* a = MakeScript("a");
    BehaviourTestScript* b = MakeScript("b");
    MakeScript("c");
    a->onUpdate = [] { throw std::runtime_error("script failed"); };
    EXPECT_THROW(GetBehaviourManager().Update(), std::runtime_error);
    EXPECT_EQ((Log{"a", "b", "c"}), Labels(GetBehaviourManager(), 0));
    a->onUpdate = nullptr;

    // A walk started from inside a walk sees only what the outer walk has called so far.
    TakeLog().clear();
    int depth = 0;
    a->onUpdate = [&depth] { if (depth++ == 0) GetBehaviourManager().Update(); };
    GetBehaviourManager().Update();
    EXPECT_EQ((Log{"a.U", "a.U", "b.U", "c.U"}), TakeLog());
    EXPECT_EQ((Log{"a", "b", "c"}), Labels(GetBehaviourManager(), 0));
    a->onUpdate = nullptr;

    // Destroying an added behaviour takes it out of its lists.
    Destroy(b);
    EXPECT_EQ((Log{"a", "c"}), Labels(GetBehaviourManager(), 0));

    // Managers deleted while nodes are linked: later removals touch nothing freed.
    Behaviour::CleanupClass();
    EXPECT_FALSE(BehaviourManagersExist());
    a->SetEnabled(false);
    EXPECT_FALSE(a->InAnyList());
    Behaviour::InitializeClass();
    Behaviour::InitializeClass();   // idempotent
    a->SetEnabled(true);
    TakeLog().clear();
    GetBehaviourManager().Update();
    EXPECT_EQ(Log{"a.U"}, TakeLog());
}

TEST_F(BehaviourTest, AWalkInsideAWalkIntegratesBeforeTheOuterWalksUncalledNodes)
{
    BehaviourTestScript* a = MakeScript("a");
    MakeScript("b");
    MakeScript("c");
    BehaviourTestScript* late = MakeScript("n");
    late->SetEnabled(false);
    GetBehaviourManager().Update();
    TakeLog().clear();
    // The inner walk takes the pending node after what the outer one has called; the outer one
    // then goes on with its own uncalled nodes, which stay behind it.
    int depth = 0;
    a->onUpdate = [&depth, late] {
        if (depth++ != 0)
            return;
        late->SetEnabled(true);
        GetBehaviourManager().Update();
    };
    GetBehaviourManager().Update();
    EXPECT_EQ((Log{"a.U", "n.+", "a.U", "n.U", "b.U", "c.U"}), TakeLog());
    EXPECT_EQ((Log{"a", "n", "b", "c"}), Labels(GetBehaviourManager(), 0));
    a->onUpdate = nullptr;

    // Many removals between walks: the order of the others stays.
    std::vector<BehaviourTestScript*> more;
    for (int i = 0; i < 80; ++i)
        more.push_back(MakeScript(("m" + std::to_string(i)).c_str()));
    for (int i = 0; i < 80; ++i)
        if (i % 3 != 0)
            more[i]->SetEnabled(false);
    Log expected{"a", "n", "b", "c"};
    for (int i = 0; i < 80; i += 3)
        expected.push_back("m" + std::to_string(i));
    GetBehaviourManager().Update();
    EXPECT_EQ(expected, Labels(GetBehaviourManager(), 0));
}

TEST_F(BehaviourTest, EnabledFlagTransfers)
{
    using Bytes = TransferBytes;
    BehaviourTestScript* source = Make<BehaviourTestScript>();
    source->SetEnabled(false);
    Bytes bytes = WriteObjectBytes(*source);
    // The 12-byte game-object pointer, the flag, padding to 4.
    ASSERT_EQ(16u, bytes.size());
    EXPECT_EQ(0u, bytes[12]);

    auto read = [](Object& object, const Bytes& data) { return ReadObjectBytes(object, data); };
    BehaviourTestScript* target = Make<BehaviourTestScript>();
    EXPECT_TRUE(read(*target, bytes));
    EXPECT_FALSE(target->GetEnabled());

    // Any non-zero byte means enabled.
    bytes[12] = 7;
    EXPECT_TRUE(read(*target, bytes));
    EXPECT_TRUE(target->GetEnabled());
    target->SetEnabled(true);   // same as stored, as booleans: nothing
    EXPECT_TRUE(target->GetEnabled());

    // Cut short: the reader fails cleanly.
    Bytes truncated(MemLabel::Test);
    for (size_t i = 0; i < 12; ++i)
        truncated.push_back(bytes[i]);
    {
        LogCapture capture;
        EXPECT_FALSE(read(*target, truncated));
    }

    // Skipping object links leaves the flag and its padding.
    Bytes linkless(MemLabel::Test);
    {
        MemoryCacheWriter cacher(linkless);
        StreamedBinaryWrite writer;
        writer.Init(kSkipObjectLinks);
        writer.SetCacheWriter(cacher);
        source->VirtualTransfer(writer);
        writer.CompleteWriting();
    }
    EXPECT_EQ(4u, linkless.size());
}
}  // namespace
