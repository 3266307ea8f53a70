// The managed side of the application services: which platforms are handheld, the epoch clock, the
// engine's exception, composite formatting in any locale, preferences whose write the store
// refuses, the touches array against GetTouch, and the equality of tracked references.
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "Bindings/InputBindings.h"
#include "Kits/Corvic/Tests/CommaLocale.h"
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Platform/PlayerPrefs.h"

namespace
{
using VexraEngine::Application;
using VexraEngine::Input;
using VexraEngine::PlayerPrefs;
using VexraEngine::TrackedReference;


using ApplicationServices = BindingsTest;

// The loop runs from -40 to 63, so it covers negative ids and the gaps between the six values as
// well as the values themselves. A platform added to the table must be added to this expression
// too, or the loop fails at its number.
TEST_F(ApplicationServices, HandheldPlatformsAreExactlyTheSixOfTheTable)
{
    for (int32_t platform = -40; platform < 64; ++platform)
    {
        const bool handheld = platform == 8 || platform == 11 || platform == 18 || platform == 19 || platform == 20 ||
                              platform == 23;
        EXPECT_EQ(Application::IsHandheldPlatform(platform), handheld) << platform;
    }
    // The lowest 32-bit value lies far outside the loop's range; it must get a plain false like
    // the other ids that are not in the table.
    EXPECT_FALSE(Application::IsHandheldPlatform(INT32_MIN));
    EXPECT_TRUE(Application::get_isHandheldPlatform());  // this player answers 8
}

TEST_F(ApplicationServices, TheEpochAndTheEnginesException)
{
    const System::DateTime epoch = VexraEngine::EngineClock::get_epoch();
    // Ticks count 100-nanosecond steps from the first of January of year 1, so midnight on 1
    // January 1970 is 719162 days times 864000000000 ticks, which is 621355968000000000.
    EXPECT_EQ(epoch.get_Ticks(), 621355968000000000);
    EXPECT_EQ(epoch.get_Kind(), System::DateTimeKind::Utc);

    // One exception from each constructor form: no arguments, a text, and a text with an inner
    // exception. Each form has to set the same HResult, and the first has to supply a message of
    // its own.
    auto* inner = cv::New<System::Exception>();
    VexraEngine::VexraException* made[] = {VexraEngine::VexraException::New(),
                                           VexraEngine::VexraException::New(CV_LIT(u"broken")),
                                           VexraEngine::VexraException::New(CV_LIT(u"broken"), inner)};
    for (VexraEngine::VexraException* e : made)
        EXPECT_EQ(e->get_HResult(), -2147467261);
    EXPECT_FALSE(cv::Str::IsNullOrEmpty(made[0]->message));
    EXPECT_EQ(Utf8Of(made[1]->message), "broken");
    EXPECT_EQ(made[2]->innerException, inner);

    // Raised by name, as the engine's own checks raise it: no managed constructor runs, the code
    // is still the class's.
    try
    {
        Scripting::RaiseVexraException("broken %d", 3);
    }
    catch (System::Exception* raised)
    {
        // The class is asserted before the cast on the next line, because static_cast checks
        // nothing: with another exception class the test has to stop here and not read it as a
        // VexraException.
        ASSERT_EQ(raised->GetClass(), VexraEngine::VexraException::StaticClass());
        EXPECT_EQ(static_cast<VexraEngine::VexraException*>(raised)->get_HResult(), -2147467261);
        EXPECT_EQ(Utf8Of(raised->message), "broken 3");
    }
}

// Number texts never take the decimal comma of a locale that has one, even one set after the
// runtime started.
TEST_F(ApplicationServices, FormattingIgnoresTheLocale)
{
    // Value types are boxed to fit in an object array. Floats and a double are mixed, and the
    // third argument is used twice below, once with a format and once without.
    cv::Array<System::Object*>* arguments = cv::Array<System::Object*>::New(3);
    (*arguments)[0] = cv::BoxValue(0.5f);
    (*arguments)[1] = cv::BoxValue(1234.5);
    (*arguments)[2] = cv::BoxValue(-2.25f);
    std::string text;
    // The answer is copied out of the block because the CommaLocale object ends with it, while the
    // skip at the end still has to know whether the locale was in force.
    bool german = false;
    {
        // Only the formatting runs while this object lives; the comparison comes after the block.
        CommaLocale locale;
        german = locale.Active();
        if (german)
        {
            EXPECT_EQ(CommaLocale::ProcessDecimalPoint(), ",") << "the process's locale uses the decimal comma";
        }
        text = Utf8Of(VexraEngine::TextFormat::Format(CV_LIT(u"{0} {1:N1} {2:F3} {2}"), arguments));
    }
    // Traced: 0.5 stays 0.5; 1234.5 under N1 gets a group comma and one decimal, 1,234.5; -2.25
    // under F3 is padded to -2.250 and without a format is -2.25. The one comma in the result is
    // the group separator. With a locale's decimal comma the first text would be 0,5.
    EXPECT_EQ(text, "0.5 1,234.5 -2.250 -2.25");
    if (!german)
        GTEST_SKIP() << "no German locale could be made; the invariant texts were checked in the C locale";
}

// --- Preferences ---------------------------------------------------------------------------------

bool s_RefuseWrites = false;
// True lets a write through. The gate ignores its argument and reads the flag at every call, so a
// test can start and stop the refusals midway without installing another gate.
bool RefusingGate(const std::string&) { return !s_RefuseWrites; }

// Gives each test an empty preferences store in a folder of its own, with the gate installed but
// still open. Tests close it by setting s_RefuseWrites.
class RefusingPreferences : public BindingsTest
{
protected:
    std::string folder;
    void SetUp() override
    {
        BindingsTest::SetUp();
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/prefs-refusal-XXXXXX";
        folder = mkdtemp(pattern);
        uikit::UserDefaults::ConfigureStandard(folder, "com.example", 0, nullptr, nullptr);
        ::PlayerPrefs::SetWriteGate(&RefusingGate);
    }
    // Undoes SetUp in a workable order: the gate goes first, then the store is pointed away from
    // the folder, and only then is the folder deleted. The base fixture is taken down last.
    void TearDown() override
    {
        ::PlayerPrefs::SetWriteGate(nullptr);
        // The flag is a namespace variable and outlives the fixture. The test below ends with it
        // set, so without this line the next test would start with its writes refused.
        s_RefuseWrites = false;
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::system(("rm -rf '" + folder + "'").c_str());
        BindingsTest::TearDown();
    }
};

// Works in three steps: store known values with the gate open, attempt changes with it closed,
// then open it and read back. The attempted values differ from the stored ones, so a write that
// slipped through would show.
TEST_F(RefusingPreferences, ARefusedWriteRaisesAndKeepsTheEarlierValue)
{
    // A key that was never written reads as 0, 0.0f or the empty text when the caller gives no
    // default; it does not raise.
    EXPECT_EQ(PlayerPrefs::GetInt(CV_LIT(u"absent")), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat(CV_LIT(u"absent")), 0.0f);
    EXPECT_EQ(Utf8Of(PlayerPrefs::GetString(CV_LIT(u"absent"))), "");
    PlayerPrefs::SetInt(CV_LIT(u"n"), 1);
    PlayerPrefs::SetFloat(CV_LIT(u"f"), 1.5f);
    PlayerPrefs::SetString(CV_LIT(u"s"), CV_LIT(u"kept"));
    s_RefuseWrites = true;
    // The Try form reports the refusal as false, while the plain setters below raise for the same
    // refusal.
    EXPECT_FALSE(PlayerPrefs::TrySetInt(CV_LIT(u"n"), 2));
    EXPECT_THROW(PlayerPrefs::SetInt(CV_LIT(u"n"), 2), VexraEngine::PreferencesWriteException*);
    EXPECT_THROW(PlayerPrefs::SetFloat(CV_LIT(u"f"), 2.5f), VexraEngine::PreferencesWriteException*);
    EXPECT_THROW(PlayerPrefs::SetString(CV_LIT(u"s"), CV_LIT(u"lost")), VexraEngine::PreferencesWriteException*);
    // This key has no earlier value. The refused write must not leave it behind with some default,
    // which HasKey checks further down.
    EXPECT_THROW(PlayerPrefs::SetInt(CV_LIT(u"new"), 2), VexraEngine::PreferencesWriteException*);
    s_RefuseWrites = false;
    EXPECT_EQ(PlayerPrefs::GetInt(CV_LIT(u"n")), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat(CV_LIT(u"f")), 1.5f);
    EXPECT_EQ(Utf8Of(PlayerPrefs::GetString(CV_LIT(u"s"))), "kept");
    EXPECT_FALSE(PlayerPrefs::HasKey(CV_LIT(u"new")));
    try
    {
        // The flag is left set when the raise leaves this block; TearDown clears it.
        s_RefuseWrites = true;
        PlayerPrefs::SetInt(CV_LIT(u"n"), 3);
    }
    catch (VexraEngine::PreferencesWriteException* e)
    {
        EXPECT_FALSE(cv::Str::IsNullOrEmpty(e->message));
    }
}

// --- Touches -------------------------------------------------------------------------------------

// Three fingers in slots 2, 5 and 9, with every field of the record set.
struct ThreeScriptedFingers
{
    static int32_t Count() { return 3; }
    // Writes one touch into the caller's record, which must have room for a whole Touch. The index
    // is not checked: it has to be 0 to 2, in line with Count. Most fields are computed from the
    // index, so that two fingers mixed up would differ.
    static bool Get(int32_t index, void* record)
    {
        // Finger ids are deliberately unlike the indexes, so code that takes one for the other
        // gives a wrong result.
        static const int32_t kSlots[] = {2, 5, 9};
        VexraEngine::Touch touch{};
        touch.m_FingerId = kSlots[index];
        touch.m_Position = Vector2f(10.0f * float(index), 20.0f);
        touch.m_RawPosition = Vector2f(5.0f * float(index), 10.0f);
        touch.m_PositionDelta = Vector2f(1.0f, -1.0f);
        touch.m_TimeDelta = 0.016f;
        touch.m_TapCount = index + 1;
        touch.m_Phase = index;
        // Only the last finger has type 2 and non-zero angles; the first two have type 0 and both
        // angles at zero.
        touch.m_Type = index == 2 ? 2 : 0;
        touch.m_Pressure = 0.5f;
        touch.m_maximumPossiblePressure = 4.0f;
        touch.m_Radius = 3.0f;
        touch.m_RadiusVariance = 0.5f;
        touch.m_AltitudeAngle = index == 2 ? 1.25f : 0.0f;
        touch.m_AzimuthAngle = index == 2 ? 0.75f : 0.0f;
        std::memcpy(record, &touch, sizeof(touch));
        return true;
    }
};

TEST_F(ApplicationServices, TouchesIsEmptyWithoutFingersAndElementIIsGetTouchOfI)
{
    // Read before a touch source is installed. Without fingers the result is an array of length 0,
    // not null, so a script can loop over it unchecked.
    cv::Array<VexraEngine::Touch>* none = Input::get_touches();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Length(), 0);
    SetScriptTouchSource({&ThreeScriptedFingers::Count, &ThreeScriptedFingers::Get, nullptr});
    cv::Array<VexraEngine::Touch>* touches = Input::get_touches();
    ASSERT_EQ(touches->Length(), 3);
    EXPECT_NE(touches, Input::get_touches());  // a new array each read
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE((*touches)[i].Equals(Input::GetTouch(i))) << i;
    // The record made for index 2: finger 9, raw position 5 * 2 = 10, tap count 2 + 1 = 3, and
    // phase 2, which reads as Stationary. The getters have names other than the fields they read,
    // such as get_force for m_Pressure, so each is checked against its own value.
    const VexraEngine::Touch& stylus = (*touches)[2];
    EXPECT_EQ(stylus.get_fingerId(), 9);
    EXPECT_EQ(stylus.get_rawPosition().x, 10.0f);
    EXPECT_EQ(stylus.get_deltaTime(), 0.016f);
    EXPECT_EQ(stylus.get_tapCount(), 3);
    EXPECT_EQ(stylus.get_phase(), VexraEngine::TouchPhase::Stationary);
    EXPECT_EQ(stylus.get_type(), 2);
    EXPECT_EQ(stylus.get_force(), 0.5f);
    EXPECT_EQ(stylus.get_maximumPossibleForce(), 4.0f);
    EXPECT_EQ(stylus.get_majorRadius(), 3.0f);
    EXPECT_EQ(stylus.get_majorRadiusTolerance(), 0.5f);
    EXPECT_EQ(stylus.get_altitudeAngle(), 1.25f);
    EXPECT_EQ(stylus.get_azimuthAngle(), 0.75f);
    // The source is set through a free function and not held by the fixture, so it is cleared here
    // lest later tests see three fingers.
    SetScriptTouchSource({nullptr, nullptr, nullptr});
}

// --- Tracked references --------------------------------------------------------------------------

TEST_F(ApplicationServices, TrackedReferencesCompareByTheirRecords)
{
    // Only the addresses of these two ints are used, as two distinct records; their values are
    // never set or read.
    int records[2];
    auto make = [](void* record) {
        auto* reference = cv::New<TrackedReference>();
        reference->m_Ptr = record;
        return reference;
    };
    TrackedReference* a = make(&records[0]);
    TrackedReference* sameAsA = make(&records[0]);
    TrackedReference* b = make(&records[1]);
    TrackedReference* gone = make(nullptr);
    struct Case
    {
        TrackedReference *x, *y;
        bool equal;
    };
    // A null reference and a reference whose record is null count as equal, in either order. The
    // pair a and sameAsA are two objects with one record, so equality must come from the record
    // and not from the object's identity.
    const Case cases[] = {{nullptr, nullptr, true}, {nullptr, gone, true}, {gone, nullptr, true}, {nullptr, a, false},
                          {a, nullptr, false},      {a, sameAsA, true},    {a, b, false},         {gone, make(nullptr), true}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(TrackedReference::op_Equality(c.x, c.y), c.equal) << c.x << " " << c.y;
        EXPECT_EQ(TrackedReference::op_Inequality(c.x, c.y), !c.equal);
    }
    EXPECT_TRUE(a->Equals(sameAsA));
    // An object of another class is compared as if it were null: a has a record and so is unequal,
    // while gone has none and so is equal to it.
    EXPECT_FALSE(a->Equals(cv::Str(CV_LIT(u"text")).Get()));  // not a tracked reference: as null
    EXPECT_TRUE(gone->Equals(cv::Str(CV_LIT(u"text")).Get()));
    // The hash is the record's address cut to its low 32 bits, so two references to one record
    // hash alike, as their equality requires.
    EXPECT_EQ(a->GetHashCode(), static_cast<int32_t>(reinterpret_cast<uintptr_t>(&records[0])));
    // The conversion to bool is true only for a reference that exists and has a record.
    EXPECT_TRUE(TrackedReference::op_Implicit(a));
    EXPECT_FALSE(TrackedReference::op_Implicit(gone));
    EXPECT_FALSE(TrackedReference::op_Implicit(nullptr));
}
// --- The development tool's message subscriptions ---------------------------------------------------

TEST_F(ApplicationServices, ASubscriberRecordParsesItsIdAtEveryReadAndMatchesByIt)
{
    using VexraEngine::Networking::PlayerConnection::MessageTypeSubscribers;
    MessageTypeSubscribers* record = MessageTypeSubscribers::New();
    EXPECT_EQ(record->subscriberCount, 0);
    EXPECT_EQ(record->messageCallback.Get(), nullptr);
    const System::Guid id = System::Guid::NewGuid();
    record->set_MessageTypeId(id);
    EXPECT_TRUE(record->get_MessageTypeId() == id);
    EXPECT_TRUE(MessageTypeSubscribers::MatchesId(id, record));
    EXPECT_FALSE(MessageTypeSubscribers::MatchesId(System::Guid::NewGuid(), record));
    // A null record matches no id and does not raise.
    EXPECT_FALSE(MessageTypeSubscribers::MatchesId(id, nullptr));
    // The text is read again each time: the 32-digit form in capitals names the same id.
    struct Case
    {
        const char* text;
        bool valid;
    };
    // Accepted are the hyphenated form, 32 digits without hyphens in capitals, and spaces around
    // the text. Rejected are a last group of 11 digits, a plus in place of a hyphen, a letter that
    // is no hex digit, and the empty text.
    const Case cases[] = {{"0f8fad5b-d9cb-469f-a165-70867728950e", true},   {"0F8FAD5BD9CB469FA16570867728950E", true},
                          {" 0f8fad5b-d9cb-469f-a165-70867728950e ", true}, {"0f8fad5b-d9cb-469f-a165-70867728950", false},
                          {"0f8fad5b+d9cb-469f-a165-70867728950e", false},  {"0g8fad5bd9cb469fa16570867728950e", false},
                          {"", false}};
    for (const Case& c : cases)
    {
        // The text field is written directly, past the setter, on the one record used throughout.
        // An id remembered from an earlier read would therefore give the wrong answer here.
        record->m_messageTypeId = cv::Str(c.text);
        if (c.valid)
            EXPECT_EQ(Utf8Of(record->get_MessageTypeId().ToString()), "0f8fad5b-d9cb-469f-a165-70867728950e") << c.text;
        else
            EXPECT_THROW(record->get_MessageTypeId(), System::FormatException*) << c.text;
    }
    record->m_messageTypeId = cv::Str();
    EXPECT_THROW(record->get_MessageTypeId(), System::FormatException*);
}
TEST_F(ApplicationServices, ThePlayerConnectionDispatchesToTheSubscribersOfAMessageId)
{
    namespace PC = VexraEngine::Networking::PlayerConnection;
    PC::PlayerConnection* connection = PC::PlayerConnection::GetInstance();
    EXPECT_EQ(PC::PlayerConnection::GetInstance(), connection);
    EXPECT_EQ(connection->get_hideFlags(), 61);
    std::vector<int32_t> connected;
    auto* onConnect = PC::EditorConnectionEvents::PlayerIdEvent::DelegateType::FromLambda([&](int32_t id) { connected.push_back(id); });
    // The connection's event and this local variable both refer to the delegate; the strong handle
    // keeps it alive for the collector until it is freed at the end.
    const uint32_t root = cv::NewStrongHandle(onConnect);
    connection->events->connectionEvent.Add(onConnect);
    // One connect call has two effects: the subscribers hear the player's id, and the id is added
    // to connectedPlayers.
    PC::PlayerConnection::ConnectedCallbackInternal(7);
    EXPECT_EQ(connected, std::vector<int32_t>{7});
    EXPECT_EQ(connection->connectedPlayers->get_Count(), 1);

    const System::Guid id = System::Guid::NewGuid();
    PC::MessageTypeSubscribers* subscription = PC::MessageTypeSubscribers::New();
    subscription->set_MessageTypeId(id);
    std::vector<std::string> heard;
    // Notes each message as the player's id, a colon and the data. The bytes are turned into text
    // by pointer and length, since the array's length marks their end.
    auto* onMessage = PC::MessageTypeSubscribers::MessageHandler::FromLambda([&](PC::MessageEventArgs* message) {
        heard.push_back(std::to_string(message->playerId) + ":" +
                        (message->data == nullptr ? std::string("null")
                                                  : std::string(reinterpret_cast<const char*>(message->data->Elements()),
                                                                static_cast<size_t>(message->data->Length()))));
    });
    const uint32_t root2 = cv::NewStrongHandle(onMessage);
    subscription->messageCallback.Add(onMessage);
    connection->events->subscriptions->Add(subscription);
    // The arguments are the data, its size in bytes, the player's id and the message id as text.
    // The second call passes a valid pointer but size 0, and the size decides.
    PC::PlayerConnection::MessageCallbackInternal("abc", 3, 7, id.ToString());
    PC::PlayerConnection::MessageCallbackInternal("ignored", 0, 8, id.ToString());
    EXPECT_EQ(heard, (std::vector<std::string>{"7:abc", "8:null"})) << "size 0 delivers null data";
    {
        LogCapture log;
        PC::PlayerConnection::MessageCallbackInternal("x", 1, 7, System::Guid::NewGuid().ToString());
        EXPECT_EQ(log.Count(), 1u) << "no subscriber: one error";
    }
    // The id is no identifier: the managed entry raises, the native callers' entry logs instead.
    EXPECT_THROW(PC::PlayerConnection::MessageCallbackInternal("x", 1, 7, cv::Str("not-an-id")), System::FormatException*);
    {
        // The count is read before the good delivery below, so the single log entry belongs to the
        // malformed id.
        LogCapture log;
        EXPECT_FALSE(PC::PlayerConnection::DeliverMessage("x", 1, 7, cv::Str("not-an-id")));
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(PC::PlayerConnection::DeliverMessage("y", 1, 9, id.ToString()));
    }
    EXPECT_EQ(heard.back(), "9:y");
    // GetInstance keeps handing out the same connection, and both lambdas capture this test's
    // local vectors by reference. They have to be unsubscribed before those vectors go out of
    // scope; the handles are freed after that.
    connection->events->subscriptions->Clear();
    connection->events->connectionEvent.Remove(onConnect);
    cv::FreeHandle(root);
    cv::FreeHandle(root2);
}
TEST_F(ApplicationServices, JniSignaturesAndTheInertObjectHandle)
{
    using VexraEngine::AndroidJNIHelper;
    struct Case
    {
        System::Object* value;
        const char* signature;
    };
    // JNI type descriptors: one letter for a primitive, L, the slashed class name and a semicolon
    // for a class, and a leading bracket for an array. Null counts as java.lang.Object. An
    // unsigned 32-bit value has no entry and gives an empty text. The literals are typed because
    // the boxed class selects the letter.
    const Case cases[] = {
        {nullptr, "Ljava/lang/Object;"},        {cv::BoxValue(int32_t{1}), "I"},  {cv::BoxValue(true), "Z"},
        {cv::BoxValue(uint8_t{1}), "B"},        {cv::BoxValue(int16_t{1}), "S"},  {cv::BoxValue(int64_t{1}), "J"},
        {cv::BoxValue(1.0f), "F"},              {cv::BoxValue(1.0), "D"},         {cv::BoxValue(u'c'), "C"},
        {cv::BoxValue(uint32_t{1}), ""},        {cv::NewStringUTF8("s"), "Ljava/lang/String;"},
        {cv::Array<int32_t>::New(2), "[I"},     {cv::Array<System::String*>::New(1), "[Ljava/lang/String;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8Of(AndroidJNIHelper::SignatureOf(c.value)), c.signature) << c.signature;
    // Unlike the unsigned integer, a generic list raises instead of giving an empty text.
    EXPECT_THROW(AndroidJNIHelper::SignatureOf(cv::New<cv::List<int32_t>>()), System::Exception*);

    auto* arguments = cv::Array<System::Object*>::New(3);
    (*arguments)[0] = cv::BoxValue(int32_t{1});
    (*arguments)[1] = cv::BoxValue(true);
    (*arguments)[2] = cv::NewStringUTF8("s");
    // The descriptors follow one another without separators between the parentheses, and V marks a
    // void return: I, Z and the string's class here. An empty array gives empty parentheses, but a
    // null array raises.
    EXPECT_EQ(Utf8Of(AndroidJNIHelper::SignatureOfArguments(arguments)), "(IZLjava/lang/String;)V");
    EXPECT_EQ(Utf8Of(AndroidJNIHelper::SignatureOfArguments(cv::Array<System::Object*>::New(0))), "()V");
    EXPECT_THROW(AndroidJNIHelper::SignatureOfArguments(nullptr), System::NullReferenceException*);
    try
    {
        VexraEngine::JavaObjectHandle::Create(cv::Str("java.lang.Object"), nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (System::Exception* e)
    {
        // The class is compared exactly, because the catch clause would also take an exception of
        // a derived class.
        EXPECT_EQ(e->GetClass(), System::Exception::StaticClass()) << "the plain exception";
    }
}
}  // namespace
