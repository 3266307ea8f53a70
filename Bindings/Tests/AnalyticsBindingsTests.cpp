// The analytics classes as scripts use them: a custom event built with one key of each managed
// type reaches a recording analytics object with the exact values; the null arguments raise their
// texts before the handler is looked at; a handler without an analytics object answers 1; the
// handler's reference on the analytics object is taken and given back once. And VR reads as
// disabled without a VR device.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Networking/VexraAnalytics.h"

namespace
{
using VexraEngine::Analytics::CustomEventData;
using VexraEngine::Analytics::VexraAnalyticsHandler;
using AnalyticsBindings = BindingsTest;

// Records what it was asked to send and answers a code of its own, so a test sees the code
// pass through.
class RecordingAnalytics final : public VexraAnalytics
{
public:
    // Shared by both custom event calls, so it holds the name of the latest one, whichever way it
    // was sent.
    std::string lastName;
    std::vector<UserCustomEvent::Parameter> lastParameters;
    // The four texts of the last transaction in the order product id, currency, receipt,
    // signature.
    std::vector<std::string> transaction;
    bool transactionFlag = false;
    double transactionAmount = 0;

    // The answers 7, 5 and 6 differ from one another and from the 1 a handler gives without
    // analytics, so a returned code tells which call was reached.
    int32_t Transaction(const std::string& productId, const std::string& currency, const std::string& receipt,
                        const std::string& signature, bool usingPurchaseService, double amount) override
    {
        transaction = {productId, currency, receipt, signature};
        transactionFlag = usingPurchaseService;
        transactionAmount = amount;
        return 7;
    }
    int32_t SendCustomEventName(const std::string& name) override
    {
        lastName = name;
        // Clearing the list lets a test tell a name-only send from an event that carried
        // parameters.
        lastParameters.clear();
        return 5;
    }
    int32_t SendCustomEvent(const UserCustomEvent& event) override
    {
        lastName = event.GetName();
        // The parameters are copied, so they can still be compared after the event has been
        // disposed.
        lastParameters = event.GetParameters();
        return 6;
    }
};

struct RecordingManager final : VexraAnalyticsProvider
{
    // Not owned: the scope below creates and releases the object. Null stands for a manager that
    // has no analytics.
    VexraAnalytics* analytics = nullptr;
    VexraAnalytics* GetAnalytics() override { return analytics; }
};

// Installs a manager over a recording analytics object for the test's length.
class RecordingAnalyticsScope
{
public:
    // The analytics member is initialised before this body runs, so the manager is complete when
    // it is installed. The installed pointer leads into this scope object, which therefore has to
    // stay in place until its destructor has run.
    RecordingAnalyticsScope()
    {
        m_Manager.analytics = analytics;
        SetVexraAnalyticsManager(&m_Manager);
    }
    ~RecordingAnalyticsScope()
    {
        // The manager is taken away before the reference is given back, so the global pointer does
        // not lead to a released object. Release is used instead of delete because a handler may
        // still hold its own reference.
        SetVexraAnalyticsManager(nullptr);
        analytics->Release();
    }
    // Starts with one reference, which belongs to the scope.
    RecordingAnalytics* analytics = new RecordingAnalytics();

private:
    RecordingManager m_Manager;
};

using Value = UserCustomEvent::Value;

// Most integers are given at a limit of their type, so a lost sign or a narrowed value would
// change what the recorder sees.
TEST_F(AnalyticsBindings, AnEventWithOneKeyOfEachTypeIsSentWithTheExactValues)
{
    RecordingAnalyticsScope scope;
    CustomEventData* event = CustomEventData::Create(cv::Str("level_up"));
    // The last letter takes two bytes in UTF-8, so this also checks that text outside ASCII
    // survives the way through a managed string.
    EXPECT_TRUE(event->AddString(cv::Str("string"), cv::Str("caf\xc3\xa9")));
    EXPECT_TRUE(event->AddBool(cv::Str("bool"), true));
    EXPECT_TRUE(event->AddChar(cv::Str("char"), u'A'));
    EXPECT_TRUE(event->AddByte(cv::Str("byte"), 255));
    EXPECT_TRUE(event->AddSByte(cv::Str("sbyte"), -128));
    EXPECT_TRUE(event->AddInt16(cv::Str("int16"), -32768));
    EXPECT_TRUE(event->AddUInt16(cv::Str("uint16"), 65535));
    EXPECT_TRUE(event->AddInt32(cv::Str("int32"), std::numeric_limits<int32_t>::min()));
    EXPECT_TRUE(event->AddUInt32(cv::Str("uint32"), 4294967295u));
    EXPECT_TRUE(event->AddInt64(cv::Str("int64"), std::numeric_limits<int64_t>::min()));
    // The largest unsigned value has all 64 bits set; the event carries it as a signed 64-bit
    // number, so it is expected as -1 below.
    EXPECT_TRUE(event->AddUInt64(cv::Str("uint64"), std::numeric_limits<uint64_t>::max()));
    EXPECT_TRUE(event->AddDouble(cv::Str("double"), 0.1));
    // An existing key is not added again, whatever the type.
    EXPECT_FALSE(event->AddInt32(cv::Str("string"), 1));
    // The refused additions must also leave the first values alone: the list below still expects
    // the text under "string" and 0.1 under "double".
    EXPECT_FALSE(event->AddString(cv::Str("double"), cv::Str("x")));
    // A key that is not valid UTF-16 (a lone surrogate) converts by the engine's rules, as the
    // engine's own string conversion gives it.
    const char16_t lone[] = {u'k', 0xD800};
    // The array has no terminator, so its length of 2 is passed explicitly.
    ScriptingStringPtr loneKey = cv::NewString(lone, 2);
    // The expected key is computed with the engine's conversion, so the test does not have to
    // spell out what a lone surrogate turns into.
    const core::string loneText = ScriptingStringToCoreString(&loneKey);
    EXPECT_TRUE(event->AddInt32(cv::Str(loneKey), 3));

    VexraAnalyticsHandler* handler = VexraAnalyticsHandler::Create();
    EXPECT_EQ(handler->SendCustomEvent(event), 6);
    EXPECT_EQ(scope.analytics->lastName, "level_up");
    // Types narrower than 32 bits arrive as int32, so 'A' becomes 65 and the byte 255 stays
    // positive, while uint32 keeps a type of its own. Twelve typed keys and the surrogate key make
    // 13 entries, in the order they were added.
    const std::vector<std::pair<std::string, Value>> expected = {
        {"string", Value(std::string("caf\xc3\xa9"))},
        {"bool", Value(true)},
        {"char", Value(int32_t{65})},
        {"byte", Value(int32_t{255})},
        {"sbyte", Value(int32_t{-128})},
        {"int16", Value(int32_t{-32768})},
        {"uint16", Value(int32_t{65535})},
        {"int32", Value(std::numeric_limits<int32_t>::min())},
        {"uint32", Value(uint32_t{4294967295u})},
        {"int64", Value(std::numeric_limits<int64_t>::min())},
        {"uint64", Value(int64_t{-1})},
        {"double", Value(0.1)},
        {std::string(loneText.data(), loneText.size()), Value(int32_t{3})},
    };
    const auto& sent = scope.analytics->lastParameters;
    // An assertion that stops the test, because the loop indexes both lists by the expected size.
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(sent[i].key, expected[i].first);
        EXPECT_TRUE(sent[i].value == expected[i].second) << expected[i].first << " has the wrong type or value";
    }
    // Sent after a full event, so the empty parameter list below shows that nothing was carried
    // over from it.
    EXPECT_EQ(handler->SendCustomEventName(cv::Str("opened")), 5);
    EXPECT_EQ(scope.analytics->lastName, "opened");
    EXPECT_TRUE(scope.analytics->lastParameters.empty());
    event->Dispose();
    handler->Dispose();
}

TEST_F(AnalyticsBindings, TheServiceSendsADictionaryByTypeAndANullOneByNameAlone)
{
    using VexraEngine::Analytics::AnalyticsService;
    RecordingAnalyticsScope scope;
    // An empty name and a null one are refused alike, and the untouched lastName shows that the
    // check comes before the send.
    EXPECT_THROW(AnalyticsService::ReportCustomEvent(cv::Str(""), nullptr), System::ArgumentException*);
    EXPECT_THROW(AnalyticsService::ReportCustomEvent(cv::Str(), nullptr), System::ArgumentException*);
    EXPECT_EQ(scope.analytics->lastName, "") << "nothing sent";
    // A planted entry: without it the list would be empty anyway, and the check after the send
    // would not prove that the name-only call was made.
    scope.analytics->lastParameters.push_back({"stale", Value(int32_t{1})});
    EXPECT_EQ(AnalyticsService::ReportCustomEvent(cv::Str("opened"), nullptr), 5) << "the name-only call";
    EXPECT_TRUE(scope.analytics->lastParameters.empty());

    auto* parameters = cv::New<cv::Dictionary<cv::Str, System::Object*>>();
    parameters->set_Item(cv::Str("text"), cv::NewStringUTF8("t"));
    // A null value is not dropped or refused; it is sent as the text "null".
    parameters->set_Item(cv::Str("none"), nullptr);
    parameters->set_Item(cv::Str("int"), cv::BoxValue(int32_t{-4}));
    parameters->set_Item(cv::Str("flag"), cv::BoxValue(true));
    parameters->set_Item(cv::Str("float"), cv::BoxValue(0.1f));
    // 2 to the power 40 does not fit in 32 bits, so a cut to int32 would show as a wrong value.
    parameters->set_Item(cv::Str("long"), cv::BoxValue(int64_t{1} << 40));
    EXPECT_EQ(AnalyticsService::ReportCustomEvent(cv::Str("level"), parameters), 6);
    const std::vector<std::pair<std::string, Value>> expected = {
        {"text", Value(std::string("t"))}, {"none", Value(std::string("null"))}, {"int", Value(int32_t{-4})},
        {"flag", Value(true)},  {"float", Value(0.1)},  // through the float's decimal text, not 0.100000001490116
        {"long", Value(int64_t{1} << 40)},
    };
    const auto& sent = scope.analytics->lastParameters;
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(sent[i].key, expected[i].first);
        EXPECT_TRUE(sent[i].value == expected[i].second) << expected[i].first;
    }
    // A list has no matching event value, so the whole report raises instead of leaving that key
    // out.
    auto* refused = cv::New<cv::Dictionary<cv::Str, System::Object*>>();
    refused->set_Item(cv::Str("object"), cv::New<cv::List<int32_t>>());
    EXPECT_THROW(AnalyticsService::ReportCustomEvent(cv::Str("bad"), refused), System::ArgumentException*);
}

TEST_F(AnalyticsBindings, TransactionsPassTheirTextsAndNullReceiptsBecomeEmpty)
{
    RecordingAnalyticsScope scope;
    VexraAnalyticsHandler* handler = VexraAnalyticsHandler::Create();
    EXPECT_EQ(handler->InternalTransaction(cv::Str("gems_100"), 0.99, cv::Str("JPY"), cv::Str(), cv::Str("sig"), true),
              7);
    // The null receipt arrives as an empty text in its own place, so the signature stays fourth.
    EXPECT_EQ(scope.analytics->transaction, (std::vector<std::string>{"gems_100", "JPY", "", "sig"}));
    EXPECT_TRUE(scope.analytics->transactionFlag);
    // Exact comparison is fine here because the amount is passed through without arithmetic.
    EXPECT_EQ(scope.analytics->transactionAmount, 0.99);
    handler->Dispose();
}

TEST_F(AnalyticsBindings, TheHandlerHoldsOneReferenceUntilDestroyedOnce)
{
    RecordingAnalyticsScope scope;
    VexraAnalyticsHandler* handler = VexraAnalyticsHandler::Create();
    // One reference is the scope's and the other was taken by the handler when it was created.
    EXPECT_EQ(scope.analytics->GetReferenceCount(), 2);
    handler->InternalDestroy();
    // A second release here would bring the count to 0 while the scope still counts on its
    // reference.
    handler->InternalDestroy();
    EXPECT_EQ(scope.analytics->GetReferenceCount(), 1);
    EXPECT_EQ(handler->m_Ptr, nullptr);
    // Without its reference the handler answers as one without analytics.
    EXPECT_EQ(handler->SendCustomEventName(cv::Str("late")), 1);
    // The recorder is still installed as the manager's analytics, so an empty name shows that a
    // destroyed handler does not fetch it again.
    EXPECT_TRUE(scope.analytics->lastName.empty());
}

// No recording scope is made here, so the handler finds no analytics object when it is created.
TEST_F(AnalyticsBindings, WithoutAnAnalyticsObjectEverySendAnswersOne)
{
    VexraAnalyticsHandler* handler = VexraAnalyticsHandler::Create();
    EXPECT_EQ(handler->m_Ptr, nullptr);
    CustomEventData* event = CustomEventData::Create(cv::Str("e"));
    EXPECT_EQ(handler->SendCustomEvent(event), 1);
    EXPECT_EQ(handler->SendCustomEventName(cv::Str("e")), 1);
    // Null receipt and signature are accepted; the null checks in the next test concern the
    // product id and the currency.
    EXPECT_EQ(handler->InternalTransaction(cv::Str("p"), 1.0, cv::Str("USD"), cv::Str(), cv::Str(), false), 1);
    event->Dispose();
}

TEST_F(AnalyticsBindings, NullArgumentsAndDestroyedEventsRaiseTheirTexts)
{
    // Neither handler has analytics, so a null check made after that test would answer 1 instead
    // of raising, and the case would fail.
    VexraAnalyticsHandler* handler = VexraAnalyticsHandler::Create();  // no analytics object
    VexraAnalyticsHandler* destroyed = VexraAnalyticsHandler::Create();
    destroyed->InternalDestroy();
    CustomEventData* event = CustomEventData::Create(cv::Str("e"));
    event->InternalDestroy();
    event->InternalDestroy();  // the second finds nothing to destroy
    // The call is kept as a function so that it runs inside the throw check and not while the
    // table is built.
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* text;
    };
    // With product id and currency both null, the product id is reported. A destroyed event counts
    // as a null one when sent, but adding to it raises a text of its own instead of returning
    // false as an existing key does.
    const Case cases[] = {
        {"null product id on a destroyed handler",
         [&] { destroyed->InternalTransaction(cv::Str(), 1.0, cv::Str("USD"), cv::Str(), cv::Str(), false); },
         "productId is null"},
        {"null product id and currency",
         [&] { handler->InternalTransaction(cv::Str(), 1.0, cv::Str(), cv::Str(), cv::Str(), false); },
         "productId is null"},
        {"null currency", [&] { handler->InternalTransaction(cv::Str("p"), 1.0, cv::Str(), cv::Str(), cv::Str(), false); },
         "currency is null"},
        {"null event name", [&] { handler->SendCustomEventName(cv::Str()); }, "customEventName is null"},
        {"null event", [&] { handler->SendCustomEvent(nullptr); }, "UserCustomEvent is null"},
        {"destroyed event sent", [&] { destroyed->SendCustomEvent(event); }, "UserCustomEvent is null"},
        {"string on a destroyed event", [&] { event->AddString(cv::Str("k"), cv::Str("v")); },
         "UserCustomEvent has already been destroyed"},
        {"bool on a destroyed event", [&] { event->AddBool(cv::Str("k"), true); },
         "UserCustomEvent has already been destroyed"},
        {"char on a destroyed event", [&] { event->AddChar(cv::Str("k"), u'A'); },
         "UserCustomEvent has already been destroyed"},
        {"uint32 on a destroyed event", [&] { event->AddUInt32(cv::Str("k"), 1); },
         "UserCustomEvent has already been destroyed"},
        {"uint64 on a destroyed event", [&] { event->AddUInt64(cv::Str("k"), 1); },
         "UserCustomEvent has already been destroyed"},
        {"double on a destroyed event", [&] { event->AddDouble(cv::Str("k"), 1); },
         "UserCustomEvent has already been destroyed"},
    };
    for (const Case& c : cases)
    {
        // Names the case in a failure message, since all of them fail at the same line.
        SCOPED_TRACE(c.what);
        // Both the exception type and its text have to match.
        EXPECT_MANAGED_THROW(c.call(), System::NullReferenceException, c.text);
    }
}

TEST_F(AnalyticsBindings, VRIsDisabledWithoutAVRDevice)
{
    // The getter has to answer false when there is no device to ask, not raise.
    EXPECT_FALSE(VexraEngine::VR::VRSettings::get_enabled());
}
}  // namespace
