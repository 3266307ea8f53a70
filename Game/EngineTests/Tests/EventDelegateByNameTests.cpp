// Callback entries of live behaviours: a callback stored by name and bound again through the
// registered methods (a base class's too), parameter sources (explicit values, a field, the source
// object), arguments that do not fit, methods the registry lacks or that give a result, a
// destroyed behaviour's callback taken as a raw delegate, and the entries' texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GameEngineTestScripts.h"
#include "Kits/NGUI/EventDelegate.h"

namespace DelegateTargets
{
// Holds a method registered only on this level, so a by-name lookup on a TapTarget must also
// search the registered methods of its base class to find BaseTap.
class TapBase : public VexraEngine::MonoBehaviour
{
public:
    int32_t baseTaps = 0;
    void BaseTap() { ++baseTaps; }
    CV_CLASS(TapBase, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(baseTaps), CV_METHODS(BaseTap));
};

class TapTarget final : public TapBase
{
public:
    // Raised by both Tap and Unlisted, so a count of 0 shows that neither of them ran.
    int32_t taps = 0;
    int32_t lastAmount = 0;
    cv::Str lastName;
    // Registered as a public field, unlike the counters, so that a parameter can read it by the
    // name "score".
    int32_t score = 41;
    System::Object* lastObject = nullptr;
    void Tap() { ++taps; }
    void Take(int32_t amount, cv::Str name)
    {
        lastAmount = amount;
        lastName = name;
    }
    void TakeObject(System::Object* value) { lastObject = value; }
    // Registered, but it gives a result; an entry naming it must refuse to call it.
    int32_t Count() { return taps; }
    // Left out of CV_METHODS on purpose: C++ can still bind it by pointer, while a lookup by name
    // finds nothing.
    void Unlisted() { ++taps; }
    CV_CLASS(TapTarget, TapBase, CV_NONSERIALIZED(taps, lastAmount, lastName, lastObject),
             CV_BUILDER(cvBuilder.Field("score", &TapTarget::score, cv::FieldOptions{cv::kFieldAttrPublic})),
             CV_METHODS(Tap, Take, TakeObject, Count));
};
}  // namespace DelegateTargets

// Kept outside the unnamed namespace so that other translation units can call it.
void RegisterDelegateTestScripts(cv::Image* image)
{
    cv::RegisterClass<DelegateTargets::TapBase>(image);
    cv::RegisterClass<DelegateTargets::TapTarget>(image);
}

namespace
{
using DelegateTargets::TapTarget;
using NGUI::EventDelegate;
using NGUI::EventDelegateParameter;

class EventDelegateByNameTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        auto* object = cv::New<VexraEngine::GameObject>();
        object->Construct(cv::Str("Target"));
        m_Target = object->AddComponent<TapTarget>();
        m_List = cv::New<EventDelegate::List>();
    }
    void TearDown() override
    {
        // A case may already have destroyed the target. The C++ pointer stays non-null after that,
        // so the test asks the object itself instead of comparing the pointer with nullptr.
        if (!m_Target->CvEqualsNull())
            VexraEngine::Object::DestroyImmediate(m_Target->get_gameObject());
        FieldSceneTest::TearDown();
    }
    TapTarget* m_Target = nullptr;
    EventDelegate::List* m_List = nullptr;
};

TEST_F(EventDelegateByNameTest, ABehavioursCallbackIsStoredByNameAndResolvedOnce)
{
    EventDelegate* entry = EventDelegate::Add(m_List, cv::Bind<&TapTarget::Tap>(m_Target));
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->mRawDelegate);
    EXPECT_EQ(entry->get_target(), m_Target);
    EXPECT_EQ(Utf8Of(entry->get_methodName()), "Tap");
    EXPECT_EQ(entry->mCachedCallback, nullptr) << "bound again by name at first use";
    // The second Add passes true for one-shot, yet it returns the existing entry and leaves that
    // entry's flag unchanged, as the next check shows.
    EXPECT_EQ(EventDelegate::Add(m_List, cv::Bind<&TapTarget::Tap>(m_Target), true), entry) << "listed once";
    EXPECT_FALSE(entry->oneShot);

    EventDelegate::Execute(m_List);
    const cv::Method* resolved = entry->get_method();
    ASSERT_NE(resolved, nullptr);
    // Taken after the first Execute, which did the binding. If the second Execute bound again,
    // this pointer would no longer match.
    EventDelegate::Callback* bound = entry->mCachedCallback;
    EventDelegate::Execute(m_List);
    EXPECT_EQ(m_Target->taps, 2);
    EXPECT_EQ(entry->get_method(), resolved);
    EXPECT_EQ(entry->mCachedCallback, bound) << "no second resolution";
    EXPECT_EQ(Utf8Of(entry->ToString()), "TapTarget/Tap");
    // Remove is given a callback, not the entry, so it must find the entry through what the
    // callback is bound to.
    EXPECT_TRUE(EventDelegate::Remove(m_List, cv::Bind<&TapTarget::Tap>(m_Target)));

    // A base class's method; a setter makes the entry resolve again.
    EventDelegate* byName = EventDelegate::New(m_Target, cv::Str("BaseTap"));
    EXPECT_TRUE(byName->Execute());
    EXPECT_EQ(m_Target->baseTaps, 1);
    // The setter has to drop the cached binding; otherwise the next Execute would call BaseTap
    // again. Two taps came from the list, so this call makes three.
    byName->set_methodName(cv::Str("Tap"));
    EXPECT_FALSE(byName->mCached);
    EXPECT_TRUE(byName->Execute());
    EXPECT_EQ(m_Target->taps, 3);
}

TEST_F(EventDelegateByNameTest, NamesTheRegistryLacksOrMethodsWithAResultCallNothing)
{
    // Three ways to fail: no such method, a registered method that returns a value, and a C++
    // method missing from the registry.
    for (const char* name : {"Missing", "Count", "Unlisted"})
    {
        SCOPED_TRACE(name);
        EventDelegate* entry = EventDelegate::New(m_Target, cv::Str(name));
        EXPECT_FALSE(entry->Execute());
        EXPECT_EQ(entry->get_method(), nullptr);
    }
    EXPECT_EQ(m_Target->taps, 0);
    // A callback of a method the registry does not name cannot be bound again: kept raw.
    EventDelegate* unlisted = EventDelegate::New(cv::Bind<&TapTarget::Unlisted>(m_Target));
    EXPECT_TRUE(unlisted->mRawDelegate);
    EXPECT_TRUE(unlisted->Execute());
    EXPECT_EQ(m_Target->taps, 1);
}

TEST_F(EventDelegateByNameTest, ParameterSourcesGiveTheArgumentsAndAMismatchDropsTheCall)
{
    EventDelegate* entry = EventDelegate::New(m_Target, cv::Str("Take"));
    // Asked for before any Execute, so the getter must look up Take by itself and make one slot
    // for each of its two parameters.
    cv::Array<EventDelegateParameter*>* parameters = entry->get_parameters();
    ASSERT_NE(parameters, nullptr);
    ASSERT_EQ(parameters->Length(), 2);
    EXPECT_EQ((*parameters)[0]->expectedType, cv::corlib::Int32());
    (*parameters)[0]->sourceObject = m_Target;
    (*parameters)[0]->memberName = cv::Str("score");
    (*parameters)[1]->set_value(cv::Str("gems").Get());
    EXPECT_TRUE(entry->Execute());
    EXPECT_EQ(m_Target->lastAmount, 41);
    EXPECT_EQ(Utf8Of(m_Target->lastName), "gems");
    m_Target->score = 7;
    EXPECT_TRUE(entry->Execute());
    EXPECT_EQ(m_Target->lastAmount, 7) << "the field is read afresh at every call";

    // A text where a number is expected: the call is dropped, the answer still true.
    (*parameters)[0]->set_value(cv::Str("seven").Get());
    // Cleared so that the 7 from the last call cannot hide a result. Slot 0 still names the score
    // field, which also holds 7, so a 0 afterwards shows that the explicit value won over the
    // field and was then rejected.
    m_Target->lastAmount = 0;
    EXPECT_TRUE(entry->Execute());
    EXPECT_EQ(m_Target->lastAmount, 0);
    EXPECT_EQ((*entry->mArgs)[0], nullptr) << "no argument stays referenced";

    // A member of neither kind gives the source object itself.
    EventDelegate* objectEntry = EventDelegate::New(m_Target, cv::Str("TakeObject"));
    EventDelegateParameter* source = (*objectEntry->get_parameters())[0];
    source->sourceObject = m_Target;
    source->memberName = cv::Str("nothing");
    EXPECT_TRUE(objectEntry->Execute());
    EXPECT_EQ(m_Target->lastObject, m_Target);
}

TEST_F(EventDelegateByNameTest, ADestroyedBehavioursCallbackIsARawEntry)
{
    auto* object = cv::New<VexraEngine::GameObject>();
    object->Construct(cv::Str("Gone"));
    TapTarget* gone = object->AddComponent<TapTarget>();
    // Bound while the behaviour is alive; it must be dead by the time New inspects the callback,
    // or the entry would be stored by name.
    EventDelegate::Callback* callback = cv::Bind<&TapTarget::Tap>(gone);
    VexraEngine::Object::DestroyImmediate(object);
    EventDelegate* entry = EventDelegate::New(callback);
    EXPECT_TRUE(entry->mRawDelegate);
    EXPECT_EQ(entry->get_target(), nullptr);
    // A raw entry's validity rests on its delegate, so it holds even though the target reads as
    // null.
    EXPECT_TRUE(entry->get_isValid());
    EXPECT_EQ(Utf8Of(entry->ToString()), "[delegate]");
    // An entry of a live behaviour whose object goes: invalid, not enabled.
    EventDelegate* live = EventDelegate::New(m_Target, cv::Str("Tap"));
    EXPECT_TRUE(live->get_isEnabled());
    VexraEngine::Object::DestroyImmediate(m_Target->get_gameObject());
    // Passes a non-null pointer to a destroyed behaviour. The entry still has its method name, so
    // only a check that treats destroyed objects as null can call it invalid.
    live->set_target(m_Target);
    EXPECT_FALSE(live->get_isValid());
    EXPECT_FALSE(live->get_isEnabled());
}
}  // namespace
