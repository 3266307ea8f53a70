// The class builder's checks at registration (fields cover the class's own bytes, a method is
// registered once) and composite formatting of managed strings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Tests/CorvicTestClasses.h"
#include "Kits/Corvic/Tests/RegistrationReports.h"

namespace Planted
{
// The expected reports below spell the planted classes with this namespace in front, as in
// Planted.MiddleForgotten.
CV_NAMESPACE("Planted");

class IThing : public System::Interface
{
public:
    virtual void Touch() = 0;
    CV_INTERFACE(IThing, CV_METHODS(Touch));
};

// A member between two registered ones that is neither a field nor native data.
class MiddleForgotten final : public System::Object
{
public:
    float speed = 0;
    // The reported range follows from the layout: speed takes bytes 16 to 19, this float 20 to 23,
    // and flag starts at 24. The padding after flag is expected to raise no report of its own.
    float forgotten = 0;
    bool flag = false;
    CV_CLASS(MiddleForgotten, System::Object, CV_SERIALIZED(speed, flag));
};
// The last member forgotten.
class EndForgotten final : public System::Object
{
public:
    cv::Str name;
    // This member takes bytes 24 to 27, but the expected range runs to 31: with nothing registered
    // after name, the 4 bytes of padding at the end belong to the same gap.
    int32_t forgotten = 0;
    CV_CLASS(EndForgotten, System::Object, CV_SERIALIZED(name));
};
// A value struct's second member forgotten (the range is in the unboxed value).
struct ValueForgotten
{
    float x = 0;
    // Offsets of a value struct count from its own first byte, with no object header before it: x
    // is bytes 0 to 3 and this member 4 to 7.
    float forgotten = 0;
    CV_STRUCT(ValueForgotten, CV_SERIALIZED(x));
};
// Native data marked as such, alignment padding, and an interface base: nothing to report.
class Complete final : public System::Object, public IThing
{
public:
    bool flag = false;
    double value = 0;
    void* handle = nullptr;
    void Touch() override {}
    // Leads from the interface back to the object. The IThing base can sit at another address than
    // the System::Object base, so the conversion is left to the compiler here instead of a cast of
    // the interface pointer.
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(Complete, System::Object, CV_INTERFACES(IThing), CV_SERIALIZED(flag, value), CV_NATIVE(handle));
};
// A method listed twice under its name.
class Twice final : public System::Object
{
public:
    void Run() {}
    // Run is listed three times under its own name, twice through CV_METHODS and once by hand, and
    // once as Execute. Four listings must leave two methods, so what counts as a duplicate is the
    // member together with its name.
    CV_CLASS(Twice, System::Object, CV_METHODS(Run, Run), cvb.Method<&Twice::Run>("Run"),
             cvb.Method<&Twice::Run>("Execute"));
};
// An attribute class, and a class carrying it with type arguments (a null among them) and with a
// text and a number.
class Marker final : public System::Attribute
{
public:
    CV_CLASS(Marker, System::Attribute);
};
class Tagged final : public System::Object
{
public:
    // The two attributes share one attribute class and differ in their arguments. The null between
    // two classes checks that a missing type keeps its position and does not end the list early.
    CV_CLASS(Tagged, System::Object,
             cvb.ClassAttribute(Marker::StaticClass(), {Complete::StaticClass(), nullptr, Twice::StaticClass()}),
             cvb.ClassAttribute(Marker::StaticClass(), "text", 5));
};
}  // namespace Planted

namespace
{
using Tests::RegistrationReportsOf;

// The runtime is ensured before each test, so a test can be run alone or in any order.
class RegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override { Tests::EnsureRuntime(); }
};
}  // namespace

TEST_F(RegistrationTest, TheCoreLibraryAndTheTestAssemblyRegisterWithoutReports)
{
    // Comparing with an empty list, where a count would also do, makes a failure print the reports
    // themselves.
    EXPECT_EQ(Tests::StartupRegistrationReports(), std::vector<std::string>{});
}

TEST_F(RegistrationTest, UncoveredBytesAreReportedWithTheClassAndTheRange)
{
    // Whole lists are compared, so a second, unexpected report fails a case just as a missing one
    // does. The functions are stored and called in the loop because they share one static list,
    // which each call clears before it describes its class.
    const struct
    {
        std::function<std::vector<std::string>()> reports;
        std::vector<std::string> expected;
    } cases[] = {
        {&RegistrationReportsOf<Planted::MiddleForgotten>,
         {"Managed class Planted.MiddleForgotten: bytes 20 to 23 are not covered by a registered field (register "
          "the field, or mark native data with CV_NATIVE)"}},
        {&RegistrationReportsOf<Planted::EndForgotten>,
         {"Managed class Planted.EndForgotten: bytes 24 to 31 are not covered by a registered field (register the "
          "field, or mark native data with CV_NATIVE)"}},
        {&RegistrationReportsOf<Planted::ValueForgotten>,
         {"Managed class Planted.ValueForgotten: bytes 4 to 7 are not covered by a registered field (register the "
          "field, or mark native data with CV_NATIVE)"}},
        {&RegistrationReportsOf<Planted::Complete>, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.reports(), c.expected);
}

TEST_F(RegistrationTest, SubclassTestsFollowParentsInterfacesAndArrayElements)
{
    cv::Class* enumerator = cv::CoroutineEnumerator::StaticClass();
    cv::Class* enumeration = cv::corlib::IEnumerator();
    cv::Class* counter = Tests::Counter::StaticClass();
    cv::Class* special = Tests::SpecialCounter::StaticClass();
    struct Case
    {
        const cv::Class* klass;
        const cv::Class* base;
        bool includeInterfaces;
        bool expected;
    };
    // The rows fix these rules: a class counts as a subclass of itself, an interface matches only
    // when includeInterfaces is set, and the relation does not hold in reverse. Arrays follow
    // their elements, so an array of SpecialCounter passes for an array of Counter but not the
    // other way round.
    const Case cases[] = {
        {enumerator, enumeration, true, true},
        {enumerator, enumeration, false, false},
        {enumerator, System::Object::StaticClass(), true, true},
        {enumerator, enumerator, false, true},
        {enumerator, counter, true, false},
        {enumeration, enumerator, true, false},
        {special, counter, true, true},
        {special, System::Object::StaticClass(), false, true},
        {counter, special, true, false},
        {cv::GetArrayClass(enumerator), cv::GetArrayClass(enumeration), true, true},
        {cv::GetArrayClass(enumerator), cv::GetArrayClass(counter), true, false},
        {cv::GetArrayClass(special), cv::GetArrayClass(counter), true, true},
        {cv::GetArrayClass(counter), cv::GetArrayClass(special), true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cv::IsSubclassOf(c.klass, c.base, c.includeInterfaces), c.expected)
            << c.klass->name << " against " << c.base->name << (c.includeInterfaces ? "" : " (no interfaces)");
}

TEST_F(RegistrationTest, AMemberListedTwiceUnderOneNameIsRegisteredOnce)
{
    // Dropping a duplicate is silent: the repeated listings must not produce a report either.
    EXPECT_EQ(RegistrationReportsOf<Planted::Twice>(), std::vector<std::string>{});
    const cv::Class* klass = Planted::Twice::StaticClass();
    // An assertion that ends the test, because the next lines index methods 0 and 1.
    ASSERT_EQ(klass->methodCount, 2u) << "Run once, and the same member under another name";
    EXPECT_STREQ(klass->methods[0].name, "Run");
    EXPECT_STREQ(klass->methods[1].name, "Execute");
}

TEST_F(RegistrationTest, AttributesKeepTheirTypeArgumentsInOrder)
{
    EXPECT_EQ(RegistrationReportsOf<Planted::Marker>(), std::vector<std::string>{});
    EXPECT_EQ(RegistrationReportsOf<Planted::Tagged>(), std::vector<std::string>{});
    const cv::Class* klass = Planted::Tagged::StaticClass();
    // The counts are asserted before the arrays are indexed. Attributes are expected in the order
    // of the ClassAttribute calls, the one with types first.
    ASSERT_EQ(klass->attributeCount, 2u);
    const cv::Attribute& typed = klass->attributes[0];
    EXPECT_EQ(typed.attributeClass, Planted::Marker::StaticClass());
    ASSERT_EQ(typed.typeCount, 3u);
    EXPECT_EQ(typed.types[0], Planted::Complete::StaticClass());
    EXPECT_EQ(typed.types[1], nullptr);
    EXPECT_EQ(typed.types[2], Planted::Twice::StaticClass());
    // The two forms stay apart: an attribute given types has a null text, and one given a text has
    // a null type array with count 0.
    EXPECT_EQ(typed.text, nullptr);
    const cv::Attribute& plain = klass->attributes[1];
    EXPECT_STREQ(plain.text, "text");
    EXPECT_EQ(plain.number, 5);
    EXPECT_EQ(plain.typeCount, 0u);
    EXPECT_EQ(plain.types, nullptr);
}

TEST_F(RegistrationTest, FormatReplacesPlaceholdersByTheArgumentsText)
{
    // Doubled braces stand for one literal brace: in "{{{0}}} {{}}" the first pair gives "{", {0}
    // gives "1", the next pair "}", and the rest "{}". Floating-point numbers come out with six
    // significant digits, so 123456789.0 reads 1.23457e+08. A null string formats as nothing, and
    // {10} must be read as index ten, not as index one followed by a zero.
    const struct
    {
        std::function<cv::Str()> format;
        const char* expected;
    } cases[] = {
        {[] { return cv::Format(CV_LIT(u"no placeholder")); }, "no placeholder"},
        {[] { return cv::Format(CV_LIT(u"{0} and {1}, {0} again"), int32_t{-7}, uint32_t{7}); }, "-7 and 7, -7 again"},
        {[] { return cv::Format(CV_LIT(u"{0}|{1}|{2}|{3}"), 90.0f, 0.1f, 1e-7, 123456789.0); },
         "90|0.1|1e-07|1.23457e+08"},
        {[] { return cv::Format(CV_LIT(u"'{0}' '{1}'"), cv::Str(CV_LIT(u"text")), cv::Str()); }, "'text' ''"},
        {[] { return cv::Format(CV_LIT(u"{{{0}}} {{}}"), int64_t{1}); }, "{1} {}"},
        {[] { return cv::Format(CV_LIT(u"{10}"), 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10); }, "10"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.format() == c.expected) << c.expected;
}

TEST_F(RegistrationTest, FormatRejectsPlaceholdersWithoutArgumentAndLoneBraces)
{
    // Each format gets a single argument, so index 0 is the only valid one and "{1}" already lies
    // past the end. The others are a brace without its partner, an index that is not a number, and
    // an empty index.
    const System::String* bad[] = {CV_LIT(u"{1}"), CV_LIT(u"{"), CV_LIT(u"}"), CV_LIT(u"{x}"), CV_LIT(u"{0"),
                                   CV_LIT(u"{}")};
    for (const System::String* format : bad)
    {
        bool thrown = false;
        try
        {
            cv::Format(format, 1);
        }
        catch (System::FormatException*)
        {
            // Managed exceptions are thrown as pointers, so the handler catches a pointer; a
            // handler for the class by value or reference would not match.
            thrown = true;
        }
        EXPECT_TRUE(thrown) << cv::StringToUTF8Malloc(format);
    }
    // A null format is told apart from a malformed one: it raises ArgumentNullException, not
    // FormatException.
    bool nullThrown = false;
    try
    {
        cv::Format(nullptr, 1);
    }
    catch (System::ArgumentNullException*)
    {
        nullThrown = true;
    }
    EXPECT_TRUE(nullThrown);
}
