// Notification payloads between the platform's property values and managed objects: a payload of
// every kind converted to managed values and back, the managed shapes the platform side accepts
// (byte lists as data, an empty one as an empty array, null values left out), and the values it
// refuses with "Invalid key/value type." (unsupported types, non-string keys, a list holding
// itself, nesting past the bound) without a partial result.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Bindings/NotificationConversions.h"
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Kits/Corvic/Array.h"
#include "Runtime/Platform/Notifications.h"

namespace
{
using uikit::PropertyValue;
using NotificationConversions = BindingsTest;

// The integer is level 1 and each array adds one, so Nested(2) is a single array holding 1. The
// bound check at the end of the file depends on this count.
PropertyValue Nested(int32_t levels)
{
    PropertyValue value = PropertyValue::Integer(1);
    for (int32_t i = 1; i < levels; ++i)
        value = PropertyValue::Array({value});
    return value;
}

// The message of the engine exception `convert` raised, or "" when it raised none.
std::string Raised(const std::function<void()>& convert)
{
    // Managed exceptions are thrown as pointers. Only the engine's type is caught, so any other
    // exception leaves this helper and fails the test instead of passing as a message.
    try
    {
        convert();
    }
    catch (VexraEngine::VexraException* e)
    {
        // The UTF-8 copy is allocated with malloc and owned here: it is copied into the string
        // before being freed, and a null result is read as empty text.
        char* text = cv::StringToUTF8Malloc(e->message.Get());
        std::string message = text != nullptr ? text : "";
        std::free(text);
        return message;
    }
    return "";
}

// The box must hold exactly T, which makes each call a check of the managed type as well as of the
// value: an int32_t box read as int64_t fails.
template <class T>
T Unboxed(System::Object* object)
{
    auto* box = dynamic_cast<cv::Box<T>*>(object);
    EXPECT_NE(box, nullptr);
    return box != nullptr ? box->value : T{};
}
}  // namespace

TEST_F(NotificationConversions, APayloadOfEveryKindBecomesManagedValuesAndComesBackUnchanged)
{
    // The values are picked to expose losses: 1 << 40 does not fit in 32 bits, 0.25 is exact in
    // binary, and the data starts with a zero byte, hence the explicit length of 3.
    const PropertyValue payload = PropertyValue::Dictionary({
        {"aps", PropertyValue::Dictionary({{"alert", PropertyValue::String("h\xc3\xa9llo")},
                                           {"badge", PropertyValue::Integer(3)}})},
        {"big", PropertyValue::Integer(int64_t(1) << 40)},
        {"ratio", PropertyValue::Real(0.25)},
        {"flag", PropertyValue::Boolean(true)},
        {"bytes", PropertyValue::Data(std::string("\0\x7f\xff", 3))},
        {"when", PropertyValue::Date(86400.5)},
        {"list", PropertyValue::Array({PropertyValue::String("a"), PropertyValue::Array()})},
    });
    auto* managed = ToManagedDictionary(payload);
    ASSERT_NE(managed, nullptr);
    EXPECT_EQ(managed->get_Count(), 7);
    EXPECT_EQ(Unboxed<int64_t>(managed->get_Item(cv::Str("big"))), int64_t(1) << 40);
    EXPECT_EQ(Unboxed<double>(managed->get_Item(cv::Str("ratio"))), 0.25);
    EXPECT_TRUE(Unboxed<bool>(managed->get_Item(cv::Str("flag"))));
    // A day and a half second after the reference date, in ticks.
    EXPECT_EQ(Unboxed<System::DateTime>(managed->get_Item(cv::Str("when"))).get_Ticks(),
              kReferenceDateTicks + 864005000000);
    // Data arrives as a list of boxed bytes, not as a byte array. The conversion back recognises
    // such a list and restores data from it.
    auto* bytes = dynamic_cast<cv::List<System::Object*>*>(managed->get_Item(cv::Str("bytes")));
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(bytes->get_Count(), 3);
    EXPECT_EQ(Unboxed<uint8_t>((*bytes)[2]), 0xff);
    auto* aps = dynamic_cast<cv::Dictionary<cv::Str, System::Object*>*>(managed->get_Item(cv::Str("aps")));
    ASSERT_NE(aps, nullptr);
    EXPECT_TRUE(cv::Str(dynamic_cast<System::String*>(aps->get_Item(cv::Str("alert")))) == cv::Str("h\xc3\xa9llo"));

    // Equality over the whole tree also covers what is not read above, such as the empty array
    // inside "list".
    EXPECT_TRUE(ToPlatformValue(managed) == payload);
    // A value that is not a dictionary gives null here and raises nothing.
    EXPECT_EQ(ToManagedDictionary(PropertyValue::Array()), nullptr);
}

// Each case pairs a managed object with the property value it must become. The first three show
// that a list turns into data by its elements: bytes 1 and 200 give 0x01 0xc8, boxed bytes work
// alike, and with no elements the result is an empty array.
TEST_F(NotificationConversions, ManagedShapesConvertAsThePlatformSideExpects)
{
    auto* byteList = cv::New<cv::List<uint8_t>>();
    auto* emptyBytes = cv::New<cv::List<uint8_t>>();
    byteList->Add(1);
    byteList->Add(200);
    auto* boxedBytes = cv::New<cv::List<System::Object*>>();
    boxedBytes->Add(cv::BoxValue<uint8_t>(9));
    // Three elements become two: the null is dropped, not kept as a gap, and the float 1.5 widens
    // to a real without rounding.
    auto* withNull = cv::New<cv::List<System::Object*>>();
    withNull->Add(nullptr);
    withNull->Add(cv::BoxValue<int32_t>(-4));
    withNull->Add(cv::BoxValue<float>(1.5f));
    // Keys typed as objects are fine as long as each one is a string. The entry whose value is
    // null disappears together with its key.
    auto* objectKeys = cv::New<cv::Dictionary<System::Object*, System::Object*>>();
    objectKeys->Add(cv::NewStringUTF8("k"), cv::BoxValue<int64_t>(5));
    objectKeys->Add(cv::NewStringUTF8("gone"), nullptr);
    const struct
    {
        const char* name;
        System::Object* value;
        PropertyValue expected;
    } cases[] = {
        {"byte list", byteList, PropertyValue::Data(std::string("\x01\xc8", 2))},
        {"empty byte list", emptyBytes, PropertyValue::Array()},
        {"boxed bytes", boxedBytes, PropertyValue::Data(std::string("\x09", 1))},
        {"null elements left out", withNull, PropertyValue::Array({PropertyValue::Integer(-4), PropertyValue::Real(1.5)})},
        {"object keys", objectKeys, PropertyValue::Dictionary({{"k", PropertyValue::Integer(5)}})},
        {"a universal time", cv::BoxValue(System::DateTime(kReferenceDateTicks + 10000000, System::DateTimeKind::Utc)),
         PropertyValue::Date(1)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ToPlatformValue(c.value) == c.expected) << c.name;
    // Null differs by entry point: as a value it converts to none, as a dictionary to an empty
    // dictionary.
    EXPECT_TRUE(ToPlatformValue(nullptr).IsNone());
    EXPECT_TRUE(ToPlatformDictionary(nullptr) == PropertyValue::Dictionary());
}

TEST_F(NotificationConversions, UnsupportedValuesRaiseWithoutAPartialResult)
{
    // Once a list starts with a byte, every element has to be one. The lone byte among the cases
    // is refused too, since bytes are accepted only as list elements.
    auto* mixedBytes = cv::New<cv::List<System::Object*>>();
    mixedBytes->Add(cv::BoxValue<uint8_t>(1));
    mixedBytes->Add(cv::BoxValue<int32_t>(2));
    auto* numberKey = cv::New<cv::Dictionary<System::Object*, System::Object*>>();
    numberKey->Add(cv::BoxValue<int32_t>(1), cv::NewStringUTF8("x"));
    // Following this list would never end, so the conversion has to give up with the error instead
    // of recursing until the stack runs out.
    auto* selfHolding = cv::New<cv::List<System::Object*>>();
    selfHolding->Add(selfHolding);
    // One entry is valid and one is not, which shows that a single bad value rejects the whole
    // dictionary.
    auto* unsupportedInside = cv::New<cv::Dictionary<cv::Str, System::Object*>>();
    unsupportedInside->Add(cv::Str("ok"), cv::BoxValue<int32_t>(1));
    unsupportedInside->Add(cv::Str("bad"), cv::BoxValue<char16_t>(u'x'));
    const struct
    {
        const char* name;
        System::Object* value;
    } cases[] = {
        {"a byte list with another element", mixedBytes},
        {"a non-string key", numberKey},
        {"a list holding itself", selfHolding},
        {"an unsupported value inside", unsupportedInside},
        {"a lone byte", cv::BoxValue<uint8_t>(3)},
    };
    for (const auto& c : cases)
    {
        // The assignment inside the lambda takes place only if the conversion returns, so after a
        // raise the marker text is still there.
        PropertyValue result = PropertyValue::String("untouched");
        EXPECT_EQ(Raised([&] { result = ToPlatformValue(c.value); }), "Invalid key/value type.") << c.name;
        EXPECT_TRUE(result == PropertyValue::String("untouched")) << c.name;
    }
    // A payload nested past the bound is refused on the way in as well; one within it converts.
    EXPECT_EQ(Raised([] { ToManagedValue(Nested(kMaxNotificationPayloadDepth + 1)); }), "Invalid key/value type.");
    // The bound is inclusive: exactly kMaxNotificationPayloadDepth levels pass, and the empty
    // message means nothing was raised.
    EXPECT_EQ(Raised([] { ToManagedValue(Nested(kMaxNotificationPayloadDepth)); }), "");
}
