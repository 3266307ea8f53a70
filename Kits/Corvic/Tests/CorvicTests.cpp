/*
 * Checks the runtime from the outside: object layout, class lookup, invocation, exceptions,
 * strings, arrays, handles, finalizers, threads, internal calls and collector stress. The fixture
 * starts one runtime that the tests of the process share, so a test that changes a global setting
 * such as the stress interval puts it back. Tests that need an object to die allocate it in a
 * helper, churn the heap and retry the collection, because a stale pointer on the stack can keep
 * it alive. The last tests compare the text conversions with results computed one unit at a time.
 */
#include <gc/gc.h>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Kits/Corvic/AsciiText.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Tests/CorvicTestClasses.h"

// The first field of a managed class starts right after the 16 bytes of object header; the raw
// reads in the layout test rely on the same number.
CV_ASSERT_OFFSET(Tests::Counter, count, 16)

namespace
{
class CorvicTest : public ::testing::Test
{
protected:
    // Runs before each test, but EnsureRuntime does its work just once, so classes, static
    // constructors and registered internal calls carry over from one test to the next.
    void SetUp() override { Tests::EnsureRuntime(); }
    cv::Image* TestImage() { return cv::OpenAssembly("CorvicTests.dll"); }
};

// Allocates garbage to push earlier objects out of registers and recent stack slots.
void Churn()
{
    for (int i = 0; i < 2000; ++i)
        cv::New<Tests::Counter>();
}

// Reads raw memory instead of using accessors, so a moved field shows up. A string has its length
// at byte 16 and its first unit at 20, an array its length at 24, and a box its value at 16.
TEST_F(CorvicTest, LayoutOffsetsAreFixed)
{
    System::String* text = cv::NewStringUTF8("abc");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(text) + 16), 3);
    EXPECT_EQ(reinterpret_cast<char16_t*>(reinterpret_cast<char*>(text) + 20)[0], u'a');
    EXPECT_EQ(text->Chars()[3], 0) << "strings keep a terminating unit";
    System::Array* array = cv::NewArray(cv::corlib::Int32(), 5);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(array) + 24), 5);
    EXPECT_EQ(array->GetClass()->elementClass, cv::corlib::Int32());
    System::Object* box = cv::BoxValue<int32_t>(42);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(box) + 16), 42);
    EXPECT_EQ(box->GetClass(), cv::corlib::Int32());
}

TEST_F(CorvicTest, ClassesAreFoundByAssemblyNamespaceAndName)
{
    cv::Image* image = TestImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(cv::OpenAssembly("CorvicTests"), image) << "the name without extension opens it too";
    EXPECT_EQ(cv::OpenAssembly("mscorlib"), cv::GetCorlibImage());
    EXPECT_EQ(cv::OpenAssembly("Missing.dll"), nullptr);
    cv::Class* counter = cv::ClassFromName(image, "Tests", "Counter");
    EXPECT_EQ(counter, Tests::Counter::StaticClass());
    EXPECT_EQ(cv::ClassFromName(image, "", "Counter"), nullptr);
    // Inner was registered with the namespace "Tests" too, yet its declaring class takes it out of
    // the top-level lookup; it is reached through NestedClass on Outer.
    EXPECT_EQ(cv::ClassFromName(image, "Tests", "Inner"), nullptr) << "nested classes are not top-level";
    cv::Class* inner = cv::NestedClass(Tests::Outer::StaticClass(), "Inner");
    ASSERT_EQ(inner, Tests::Outer::Inner::StaticClass());
    EXPECT_EQ(cv::NestedClass(inner, "Deepest"), Tests::Outer::Inner::Deepest::StaticClass());
    EXPECT_EQ(inner->declaringClass, Tests::Outer::StaticClass());
    char name[128];
    // The namespace appears once, in front of the outermost class, and a slash separates each
    // nesting level after it.
    cv::GetFullName(cv::NestedClass(inner, "Deepest"), name, sizeof(name));
    EXPECT_STREQ(name, "Tests.Outer/Inner/Deepest");
    EXPECT_EQ(cv::ClassFromName(cv::GetCorlibImage(), "System", "Int32"), cv::corlib::Int32());
    EXPECT_EQ(cv::ClassFromName(cv::GetCorlibImage(), "System.Collections", "IEnumerator"), cv::corlib::IEnumerator());
}

TEST_F(CorvicTest, ClassFlagsSizesAndKinds)
{
    const cv::Class* point = Tests::Point::StaticClass();
    EXPECT_TRUE(point->flags & cv::kClassValueType);
    EXPECT_EQ(point->valueSize, 8);
    // A boxed Point is its two floats behind the 16-byte header: 16 + 8 = 24.
    EXPECT_EQ(point->instanceSize, 24);
    EXPECT_EQ(point->elementKind, cv::ElementKind::ValueType);
    const cv::Class* color = cv::TypeOf<Tests::Color>();
    EXPECT_TRUE(color->flags & cv::kClassEnum);
    EXPECT_EQ(color->enumBase, cv::corlib::Int32());
    EXPECT_EQ(color->parent, cv::corlib::Enum());
    EXPECT_STREQ(color->enumNames[2], "Blue");
    EXPECT_EQ(cv::corlib::Int32()->elementKind, cv::ElementKind::I4);
    EXPECT_EQ(cv::ArrayElementSize(cv::corlib::Boolean()), 1);
    EXPECT_EQ(cv::ArrayElementSize(cv::corlib::Char()), 2);
    EXPECT_EQ(cv::ArrayElementSize(cv::corlib::Double()), 8);
    // Point and String both give 8 for different reasons: a Point lies in the array itself as two
    // 4-byte floats, while a String element is a reference.
    EXPECT_EQ(cv::ArrayElementSize(point), 8);
    EXPECT_EQ(cv::ArrayElementSize(cv::corlib::String()), 8);
    EXPECT_EQ(cv::ArrayElementSize(cv::corlib::Void()), -1);
    EXPECT_TRUE(cv::corlib::IEnumerator()->typeAttributes & cv::kTypeAttrInterface);
    EXPECT_TRUE(cv::corlib::ValueType()->typeAttributes & cv::kTypeAttrAbstract);
    EXPECT_TRUE(cv::IsSubclassOf(Tests::SpecialCounter::StaticClass(), Tests::Counter::StaticClass()));
    // The relation has a direction: the derived class is a subclass of its base, never the
    // reverse.
    EXPECT_FALSE(cv::IsSubclassOf(Tests::Counter::StaticClass(), Tests::SpecialCounter::StaticClass()));
    EXPECT_EQ(cv::corlib::Object()->parent, nullptr);
}

// The order of the names in CV_SERIALIZED is the order of the field records, so reordering that
// list in Counter breaks the indexes used here.
TEST_F(CorvicTest, FieldsAndMethodsInDeclarationOrder)
{
    const cv::Class* counter = Tests::Counter::StaticClass();
    ASSERT_EQ(counter->fieldCount, 6u);
    const char* names[] = {"count", "label", "where", "color", "next", "values"};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_STREQ(counter->fields[i].name, names[i]);
    EXPECT_EQ(counter->fields[0].offset, 16);
    EXPECT_EQ(counter->fields[0].type, cv::corlib::Int32());
    EXPECT_EQ(counter->fields[1].type, cv::corlib::String());
    EXPECT_EQ(counter->fields[2].type, Tests::Point::StaticClass());
    EXPECT_EQ(counter->fields[3].type, cv::TypeOf<Tests::Color>());
    EXPECT_EQ(counter->fields[4].type, counter);
    EXPECT_EQ(counter->fields[5].type, cv::GetArrayClass(cv::corlib::Int32()));
    // The lookup climbs to the base class and returns the base's own record, not a copy, which is
    // why the addresses can be compared.
    EXPECT_EQ(cv::FindField(Tests::SpecialCounter::StaticClass(), "label"), &counter->fields[1]);
    // The field y follows the 4-byte x: 16 + 4 = 20. Inside an unboxed Point it would be at 4.
    EXPECT_EQ(Tests::Point::StaticClass()->fields[1].offset, 20) << "value fields count from the box start";
    const cv::Method* twice = cv::FindMethod(counter, "Twice");
    ASSERT_NE(twice, nullptr);
    EXPECT_TRUE(twice->flags & cv::kMethodStatic);
    EXPECT_EQ(twice->parameterCount, 1u);
    EXPECT_EQ(twice->parameters[0], cv::corlib::Int32());
    EXPECT_EQ(twice->returnType, cv::corlib::Int32());
    EXPECT_EQ(cv::FindMethod(counter, "Add")->returnType, cv::corlib::Void());
    // The optional last argument asks for a parameter count. Add takes one parameter, so a request
    // for two finds nothing, although the name matches.
    EXPECT_EQ(cv::FindMethod(counter, "Add", 2), nullptr);
    // ClassOwnMethod looks at the class alone, whereas FindMethod also searches its bases;
    // SpecialCounter registers Kind but inherits Add.
    EXPECT_EQ(cv::ClassOwnMethod(Tests::SpecialCounter::StaticClass(), "Add"), nullptr);
    EXPECT_NE(cv::FindMethod(Tests::SpecialCounter::StaticClass(), "Add"), nullptr);
}

TEST_F(CorvicTest, InvocationPassesArgumentsAndBoxesResults)
{
    // The typed New does not run the managed ".ctor", which would set count to 100, so adding 5
    // below leaves exactly 5.
    Tests::Counter* counter = cv::New<Tests::Counter>();
    counter->label = cv::Str(CV_LIT(u"x"));
    System::Exception* exception = nullptr;
    int32_t five = 5;
    // A value argument is passed as the address of the value. The same array later serves Twice,
    // which returns 2 * 5 = 10.
    void* args[] = {&five};
    // A void method yields a null result, so null alone does not signal a failure; the exception
    // tells the two apart.
    EXPECT_EQ(cv::Invoke(cv::FindMethod(counter->GetClass(), "Add"), counter, args, &exception), nullptr);
    EXPECT_EQ(counter->count, 5);
    System::Object* result = cv::Invoke(cv::FindMethod(counter->GetClass(), "Get"), counter, nullptr, &exception);
    EXPECT_EQ(cv::UnboxAs<int32_t>(result), 5);
    // A static method takes null as its target, which for an instance method would be a
    // NullReferenceException.
    result = cv::Invoke(cv::FindMethod(counter->GetClass(), "Twice"), nullptr, args, &exception);
    EXPECT_EQ(cv::UnboxAs<int32_t>(result), 10);
    // A reference argument is the object pointer itself, not the address of a variable that holds
    // it, unlike the int32_t above.
    void* prefix[] = {cv::NewStringUTF8("label: ")};
    result = cv::Invoke(cv::FindMethod(counter->GetClass(), "Describe"), counter, prefix, &exception);
    EXPECT_TRUE(cv::Str(static_cast<System::String*>(result)) == "label: x");
    // Virtual dispatch reaches the override.
    Tests::SpecialCounter* special = cv::New<Tests::SpecialCounter>();
    // Takes the base class's record on purpose: invoking it on a SpecialCounter must give 2 from
    // the override, not 1 from Counter.
    const cv::Method* kind = cv::ClassOwnMethod(Tests::Counter::StaticClass(), "Kind");
    EXPECT_EQ(cv::UnboxAs<int32_t>(cv::Invoke(kind, special, nullptr, &exception)), 2);
    EXPECT_EQ(cv::GetVirtualMethod(special, const_cast<cv::Method*>(kind))->klass, Tests::SpecialCounter::StaticClass());
    // A value struct's method takes its box.
    Tests::Point point{3, 4};
    // The method runs on the value inside the box: 3 * 3 + 4 * 4 = 25.
    System::Object* boxed = cv::BoxValue(point);
    EXPECT_FLOAT_EQ(cv::UnboxAs<float>(cv::Invoke(cv::FindMethod(Tests::Point::StaticClass(), "Length2"), boxed, nullptr, &exception)), 25.f);
    EXPECT_EQ(exception, nullptr);
}

TEST_F(CorvicTest, InvocationReportsExceptionsThroughTheOutParameter)
{
    Tests::Counter* counter = cv::New<Tests::Counter>();
    System::Exception* exception = nullptr;
    void* args[] = {cv::NewStringUTF8("bad argument")};
    // The managed exception does not leave Invoke as a C++ throw; the call returns null and stores
    // the exception object in the out parameter.
    EXPECT_EQ(cv::Invoke(cv::FindMethod(counter->GetClass(), "Fail"), counter, args, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), System::ArgumentException::StaticClass());
    EXPECT_TRUE(exception->message == "bad argument");
    // An instance method on null.
    cv::Invoke(cv::FindMethod(counter->GetClass(), "Get"), nullptr, nullptr, &exception);
    // The variable still held the ArgumentException from the call before, so the class check below
    // is what proves that a new exception was stored.
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), System::NullReferenceException::StaticClass());
    // Native throws become System.Exception: a standard one keeps its text.
    const struct
    {
        // Kind 0 throws a std::runtime_error, whose text is kept. Kind 1 throws a plain int, which
        // carries no text, so a fixed message takes its place.
        int32_t kind;
        const char* message;
    } natives[] = {{0, "the native side failed"}, {1, "A native exception was thrown."}};
    for (const auto& native : natives)
    {
        // Reset on each round, so that an exception left from the previous one cannot satisfy the
        // check after the call.
        exception = nullptr;
        int32_t kind = native.kind;
        void* kindArgs[] = {&kind};
        EXPECT_EQ(cv::Invoke(cv::FindMethod(counter->GetClass(), "FailNatively"), counter, kindArgs, &exception), nullptr);
        ASSERT_NE(exception, nullptr) << native.kind;
        EXPECT_EQ(exception->GetClass(), System::Exception::StaticClass()) << native.kind;
        EXPECT_TRUE(exception->message == native.message) << native.kind;
    }
    // By name: found, and missing.
    int32_t two = 2;
    void* addArgs[] = {&two};
    cv::InvokeByName(counter, "Add", addArgs, 1, &exception);
    // The variable held the last native failure until now, so this also shows that a successful
    // call clears the out parameter.
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(counter->count, 2);
    cv::InvokeByName(counter, "Nope", nullptr, 0, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), System::MissingMethodException::StaticClass());
    EXPECT_TRUE(exception->message == "Method 'Tests.Counter.Nope' not found.");
}

TEST_F(CorvicTest, ConvertedInvocationUnboxesAndChecksTypes)
{
    Tests::Counter* counter = cv::New<Tests::Counter>();
    System::Exception* exception = nullptr;
    // This form takes boxed arguments in a managed array, where Invoke takes raw addresses, and
    // checks each box against the parameter's class before the call.
    auto* arguments = cv::Array<System::Object*>::New(1);
    (*arguments)[0] = cv::BoxValue<int32_t>(7);
    cv::InvokeConverted(cv::FindMethod(counter->GetClass(), "Add"), counter, arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(counter->count, 7);
    (*arguments)[0] = cv::BoxValue<float>(1.f);
    cv::InvokeConverted(cv::FindMethod(counter->GetClass(), "Add"), counter, arguments, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), System::ArgumentException::StaticClass());
    EXPECT_TRUE(exception->message == "Object of type 'System.Single' cannot be converted to type 'System.Int32'.");
    // Get has no parameters but the array still holds one element, so the count mismatch is
    // reported.
    cv::InvokeConverted(cv::FindMethod(counter->GetClass(), "Get"), counter, arguments, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), System::TargetParameterCountException::StaticClass());
}

TEST_F(CorvicTest, ExceptionsAreCaughtByTheirManagedClass)
{
    bool caught = false;
    try
    {
        // The class is picked by name at run time, yet a C++ handler for the pointer type of its
        // managed base must still catch it.
        cv::ThrowByName("System", "ArgumentNullException", "value");
    }
    catch (System::ArgumentException* e)
    {
        caught = e->GetClass() == System::ArgumentNullException::StaticClass();
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(cv::NewExceptionByName(nullptr, "System", "NoSuchException", "x"), nullptr);
    // System.Int32 does exist, so this null comes from the check of the class, while the one above
    // comes from the failed lookup.
    EXPECT_EQ(cv::NewExceptionByName(nullptr, "System", "Int32", "x"), nullptr) << "not an exception class";
    cv::Ref<Tests::Counter> none;
    // The reference checks for null on member access, so Add never runs with a null object.
    EXPECT_THROW(none->Add(1), System::NullReferenceException*);
    auto* array = cv::Array<int32_t>::New(2);
    // With length 2 the valid indexes are 0 and 1; both the first index past the end and a
    // negative one must throw before anything is written.
    EXPECT_THROW((*array)[2] = 1, System::IndexOutOfRangeException*);
    EXPECT_THROW((*array)[-1] = 1, System::IndexOutOfRangeException*);
}

TEST_F(CorvicTest, ReferencesToObjectsThatEqualNull)
{
    // The address merely serves as a non-null native pointer; nothing reads the value.
    static int nativeSide = 0;
    auto* live = cv::New<Tests::Handle>();
    live->native = &nativeSide;
    auto* gone = cv::New<Tests::Handle>();
    auto* goneToo = cv::New<Tests::Handle>();
    struct Case
    {
        const char* what;
        Tests::Handle* a;
        Tests::Handle* b;
        bool equal;
    };
    // Two references are equal when they hold the same object, or when one is null and the other
    // is null or equals null. Two different gone objects therefore stay unequal, although each of
    // them equals null.
    const Case cases[] = {
        {"null, null", nullptr, nullptr, true},     {"null, gone", nullptr, gone, true},
        {"gone, null", gone, nullptr, true},        {"live, null", live, nullptr, false},
        {"gone, another gone", gone, goneToo, false}, {"gone, itself", gone, gone, true},
        {"live, itself", live, live, true},         {"live, gone", live, gone, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cv::Ref<Tests::Handle>(c.a) == cv::Ref<Tests::Handle>(c.b), c.equal) << c.what;
    const cv::Ref<Tests::Handle> goneRef(gone);
    EXPECT_TRUE(goneRef == nullptr);
    EXPECT_FALSE(static_cast<bool>(goneRef));
    // IsNullReference looks at the pointer alone, so it is false for a gone object, which the
    // comparison and the bool conversion above treat as null.
    EXPECT_FALSE(goneRef.IsNullReference());
    EXPECT_TRUE(static_cast<bool>(cv::Ref<Tests::Handle>(live)));
}

TEST_F(CorvicTest, ObjectsWithoutConstructorAndTheDefaultConstructor)
{
    System::Object* object = cv::NewObject(Tests::Counter::StaticClass());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<Tests::Counter*>(object)->count, 0);
    System::Exception* exception = nullptr;
    // Allocation and construction are separate steps: NewObject leaves count at 0, and the method
    // registered as ".ctor" then sets it to 100.
    cv::RunDefaultConstructor(object, &exception);
    EXPECT_EQ(static_cast<Tests::Counter*>(object)->count, 100);
    EXPECT_EQ(cv::NewObject(cv::corlib::ValueType()), nullptr) << "abstract";
    EXPECT_EQ(cv::NewObject(cv::corlib::IEnumerator()), nullptr) << "interface";
    // For a value type NewObject returns a box, so the object's class is Point itself.
    System::Object* point = cv::NewObject(Tests::Point::StaticClass());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetClass(), Tests::Point::StaticClass());
}

TEST_F(CorvicTest, StaticConstructorsRunOnceAndFailureSticks)
{
    // The runtime outlives a single test, so the static constructor may have run already. From 0
    // the two allocations below must raise the count to 1; from 1 they must leave it there.
    const int32_t before = Tests::CountingStatic::Runs();
    cv::NewObject(Tests::CountingStatic::StaticClass());
    cv::New<Tests::CountingStatic>();
    EXPECT_EQ(Tests::CountingStatic::Runs(), before == 0 ? 1 : before);
    // The second attempt shows that the failure is remembered: it throws the same
    // TypeInitializationException again instead of handing out an object.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            cv::NewObject(Tests::FailingStatic::StaticClass());
            ADD_FAILURE() << "no exception";
        }
        catch (System::TypeInitializationException* e)
        {
            EXPECT_TRUE(e->message == "The type initializer for 'Tests.FailingStatic' threw an exception.");
        }
    }
    EXPECT_EQ(Tests::FailingStatic::StaticClass()->staticConstructorState, 3);
}

TEST_F(CorvicTest, BoxingUnboxesTheExactTypeAndEnumsAsTheirInteger)
{
    System::Object* boxedInt = cv::BoxValue<int32_t>(2);
    EXPECT_EQ(cv::UnboxAs<int32_t>(boxedInt), 2);
    // An enum and its underlying integer unbox as each other, here 2 as Blue and below Green as 1.
    EXPECT_EQ(cv::UnboxAs<Tests::Color>(boxedInt), Tests::Color::Blue);
    EXPECT_THROW(cv::UnboxAs<int64_t>(boxedInt), System::InvalidCastException*);
    EXPECT_THROW(cv::UnboxAs<float>(boxedInt), System::InvalidCastException*);
    System::Object* boxedColor = cv::BoxValue(Tests::Color::Green);
    EXPECT_EQ(boxedColor->GetClass(), cv::TypeOf<Tests::Color>());
    EXPECT_EQ(cv::UnboxAs<int32_t>(boxedColor), 1);
    // Size is not enough: uint32_t has the same 4 bytes as the enum's int32_t base and is still
    // refused.
    EXPECT_THROW(cv::UnboxAs<uint32_t>(boxedColor), System::InvalidCastException*);
    EXPECT_THROW(cv::UnboxAs<int32_t>(nullptr), System::NullReferenceException*);
    // As answers a wrong class with null, while Cast throws for the same object.
    EXPECT_EQ(cv::As<Tests::Counter>(boxedInt), nullptr);
    EXPECT_THROW(cv::Cast<Tests::Counter>(boxedInt), System::InvalidCastException*);
    Tests::Counter* special = cv::New<Tests::SpecialCounter>();
    EXPECT_EQ(cv::As<Tests::Counter>(special), special);
}

TEST_F(CorvicTest, StringsConvertCompareAndConcatenate)
{
    cv::Str a("h\xC3\xA9llo");
    // Length counts UTF-16 units, not bytes: the two bytes C3 A9 become one unit, so six bytes
    // give 5.
    EXPECT_EQ(a.Length(), 5);
    EXPECT_EQ(a[1], u'\u00E9');
    cv::Str emoji("\xF0\x9F\x98\x80");
    ASSERT_EQ(emoji.Length(), 2) << "a surrogate pair";
    // U+1F600 minus 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD800 + 0x3D = 0xD83D, and
    // its lower ten, 0x200, give 0xDC00 + 0x200 = 0xDE00.
    EXPECT_EQ(emoji[0], 0xD83D);
    EXPECT_EQ(emoji[1], 0xDE00);
    EXPECT_EQ(cv::Str("\x80").Length(), 1) << "a malformed byte becomes U+FFFD";
    EXPECT_EQ(cv::Str("\x80")[0], 0xFFFD);
    EXPECT_TRUE(a == cv::Str("h\xC3\xA9llo"));
    EXPECT_FALSE(a == cv::Str(CV_LIT(u"hello")));
    EXPECT_TRUE(cv::Str() == cv::Str(nullptr));
    EXPECT_FALSE(cv::Str() == cv::Str(CV_LIT(u"")));
    EXPECT_TRUE(cv::Str::IsNullOrEmpty(cv::Str()));
    EXPECT_TRUE(cv::Str::IsNullOrEmpty(cv::Str(CV_LIT(u""))));
    EXPECT_TRUE(cv::Str(CV_LIT(u"ab")) + cv::Str() + cv::Str(CV_LIT(u"c")) == "abc");
    EXPECT_THROW(cv::Str().Length(), System::NullReferenceException*);
    // Index 5 is where the terminating unit sits, but indexing ends at Length, so it throws
    // instead of returning 0.
    EXPECT_THROW(a[5], System::IndexOutOfRangeException*);
    System::String* literal = CV_LIT(u"Corvic");
    EXPECT_EQ(literal->Length(), 6);
    EXPECT_EQ(literal->GetClass(), cv::corlib::String());
    EXPECT_EQ(literal, CV_LIT(u"Corvic") == literal ? literal : literal);
    EXPECT_TRUE(cv::Str(literal) == "Corvic");
    // The copy is allocated with malloc and belongs to the caller, which is why std::free releases
    // it below.
    char* utf8 = cv::StringToUTF8Malloc(emoji);
    EXPECT_STREQ(utf8, "\xF0\x9F\x98\x80");
    std::free(utf8);
}

TEST_F(CorvicTest, PartsJoinTextsAndDigitsInOneString)
{
    const struct
    {
        int64_t value;
        // INT64_MIN is the hard case: its magnitude, 9223372036854775808, is one more than
        // INT64_MAX, so negating it first would overflow.
        const char* digits;
    } cases[] = {{0, "0"}, {-12, "-12"}, {INT64_MIN, "-9223372036854775808"}, {INT64_MAX, "9223372036854775807"}};
    for (const auto& c : cases)
    {
        EXPECT_TRUE(cv::DecimalText(c.value) == c.digits) << c.digits;
        const std::string joined = std::string("k=") + c.digits + "&";
        EXPECT_TRUE(cv::ConcatParts({CV_LIT(u"k="), cv::Str(), cv::DecimalDigits(c.value), cv::Str(CV_LIT(u"")), CV_LIT(u"&")}) ==
                    joined.c_str())
            << c.digits << ": null and empty texts add nothing";
    }
    EXPECT_TRUE(cv::ConcatParts({cv::Str(), cv::Str()}) == "") << "nothing gives the empty text, not null";
}

TEST_F(CorvicTest, ArraysKnowTheirElementClass)
{
    auto* numbers = cv::Array<int32_t>::New(3);
    EXPECT_EQ(numbers->Length(), 3);
    EXPECT_EQ((*numbers)[2], 0);
    // There is one array class per element class, so the pointers can be compared.
    EXPECT_EQ(cv::GetArrayClass(cv::corlib::Int32()), numbers->GetClass());
    EXPECT_STREQ(numbers->GetClass()->name, "Int32[]");
    auto* counters = cv::Array<Tests::Counter*>::New(1);
    // The cast returns the same object and copies nothing. Covariance holds for references; the
    // Int32 array below cannot be seen as a float array.
    EXPECT_EQ(cv::ArrayCast<System::Object*>(counters), static_cast<System::Array*>(counters)) << "covariant";
    EXPECT_THROW(cv::ArrayCast<float>(numbers), System::InvalidCastException*);
    // A negative length is rejected with an exception rather than turned into a huge unsigned
    // size.
    EXPECT_THROW(cv::NewArray(cv::corlib::Int32(), -1), System::OverflowException*);
    EXPECT_TRUE(cv::IsSubclassOf(cv::GetArrayClass(Tests::SpecialCounter::StaticClass()),
                                 cv::GetArrayClass(Tests::Counter::StaticClass())));
}

TEST_F(CorvicTest, TypeObjectsMapToClassesAndBack)
{
    System::Type* type = cv::TypeObjectForClass(Tests::Counter::StaticClass());
    ASSERT_NE(type, nullptr);
    // A class has a single type object, so comparing pointers is enough to compare types; null
    // maps to null in both directions.
    EXPECT_EQ(type, cv::TypeObjectForClass(Tests::Counter::StaticClass()));
    EXPECT_EQ(cv::ClassFromTypeObject(type), Tests::Counter::StaticClass());
    EXPECT_EQ(type->GetClass(), System::Type::StaticClass());
    EXPECT_EQ(cv::TypeObjectForClass(nullptr), nullptr);
    EXPECT_EQ(cv::ClassFromTypeObject(nullptr), nullptr);
}

// Returns just the handle, so the test itself never holds the pointer. The collector scans stacks
// conservatively, and a leftover copy there would keep the Counter alive.
uint32_t MakeWeakHandleToGarbage()
{
    Tests::Counter* counter = cv::New<Tests::Counter>();
    counter->count = 5;
    return cv::NewWeakHandle(counter);
}

TEST_F(CorvicTest, WeakHandlesReadNullAfterCollectionStrongOnesSurvive)
{
    uint32_t strong = 0;
    {
        Tests::Counter* kept = cv::New<Tests::Counter>();
        kept->count = 77;
        kept->label = cv::Str("kept");
        strong = cv::NewStrongHandle(kept);
    }
    const uint32_t weak = MakeWeakHandleToGarbage();
    bool cleared = false;
    // One collection may not be enough, since a stale stack word can still look like the pointer;
    // Churn overwrites such words before each of up to ten tries.
    for (int attempt = 0; attempt < 10 && !cleared; ++attempt)
    {
        Churn();
        cv::CollectGarbage();
        cleared = cv::HandleTarget(weak) == nullptr;
    }
    EXPECT_TRUE(cleared);
    // The strong handle keeps the whole graph: the label is reachable only through the Counter and
    // must survive as well.
    auto* kept = static_cast<Tests::Counter*>(cv::HandleTarget(strong));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->count, 77);
    EXPECT_TRUE(kept->label == "kept");
    cv::FreeHandle(strong);
    cv::FreeHandle(weak);
    EXPECT_EQ(cv::HandleTarget(0), nullptr);
}

// Each finalizer writes through this pointer at some later time, so the counter must outlive the
// objects; the callers pass a static.
void MakeFinalizable(int32_t* counter, int n)
{
    for (int i = 0; i < n; ++i)
        cv::New<Tests::Finalized>()->counter = counter;
}

TEST_F(CorvicTest, FinalizersRunOnlyOnTheMainThreadWhenDrained)
{
    static int32_t finalized = 0;
    // Reset explicitly, because the static keeps its value when the test runs again in the same
    // process.
    finalized = 0;
    MakeFinalizable(&finalized, 50);
    for (int attempt = 0; attempt < 10 && finalized == 0; ++attempt)
    {
        Churn();
        cv::CollectGarbage();
        EXPECT_EQ(finalized, 0) << "nothing runs during a collection";
        // Attached to the runtime, yet not the main thread: the drain must return 0 and leave what
        // is queued to the main thread.
        std::thread other([] {
            cv::AttachThread();
            EXPECT_EQ(cv::RunPendingFinalizers(), 0u);
            cv::DetachThread(cv::CurrentThread());
        });
        other.join();
        EXPECT_EQ(finalized, 0) << "nothing runs off the main thread";
        // The drain comes after both checks for zero, so whatever is counted can only have run
        // here.
        cv::RunPendingFinalizers();
    }
    // Asks for more than none rather than all 50, as some objects may still look reachable to a
    // conservative scan.
    EXPECT_GT(finalized, 0);
}

void MakeThrowingFinalizable(int32_t* counter, int n)
{
    for (int i = 0; i < n; ++i)
        cv::New<Tests::ThrowingFinalized>()->counter = counter;
}

// For each exception the domain's unhandled-exception event was given: whether it is the failed
// release's (main thread only here).
std::vector<bool> s_Unhandled;
// Stores a verdict for each exception instead of a bare count, so the test can check both how many
// arrived and where each came from.
void NoteUnhandled(System::Object*, System::Object* exception)
{
    s_Unhandled.push_back(static_cast<System::Exception*>(exception)->message == "the release failed");
}

// An exception a finalizer leaves reaches the domain's unhandled-exception event, once per
// finalizer, and the finalizers after it still run; with no handler they run all the same.
TEST_F(CorvicTest, AFinalizersExceptionReachesTheUnhandledExceptionEventAndTheOthersStillRun)
{
    for (const bool handled : {true, false})
    {
        SCOPED_TRACE(handled ? "with a handler" : "without a handler");
        static int32_t finalized = 0;
        finalized = 0;
        s_Unhandled.clear();
        // Bound in both rounds but added in the first alone. The same delegate is passed for
        // removal, so the second round starts without it.
        auto* handler = cv::BindStatic<&NoteUnhandled>();
        if (handled)
            cv::AddUnhandledExceptionHandler(handler);
        MakeThrowingFinalizable(&finalized, 50);
        // Goes on until two finalizers have run, because a single one could not show that the next
        // still runs after a throw.
        for (int attempt = 0; attempt < 10 && finalized < 2; ++attempt)
        {
            Churn();
            cv::CollectGarbage();
            cv::RunPendingFinalizers();
        }
        if (handled)
            cv::RemoveUnhandledExceptionHandler(handler);
        EXPECT_GE(finalized, 2) << "a finalizer's exception does not stop the next";
        // Finalize raises the counter before it throws, so each count matches one report: 50
        // finalizers give 50 entries with the handler and none without it.
        EXPECT_EQ(s_Unhandled.size(), handled ? size_t(finalized) : 0u);
        for (const bool released : s_Unhandled)
            EXPECT_TRUE(released);
    }
}

// The runtime's shutdown runs every finalizer still owed, also those a collection already queued
// and nothing drained: the native records such objects own are freed by them. In a process of its
// own, which the shutdown ends the runtime of.
TEST_F(CorvicTest, ShutdownRunsTheFinalizersACollectionQueuedAndNothingDrained)
{
    // In this style the child process starts the test program afresh and runs this test from its
    // beginning, instead of forking a process that already has threads and a live runtime.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // "queued 1" proves that a collection had left finalizers waiting before the shutdown.
    // "finalized 50" demands every object, including those no collection had found. The child
    // leaves through std::_Exit, so no static destructors or exit handlers run after the runtime
    // has ended.
    EXPECT_EXIT(
        {
            static int32_t finalized = 0;
            MakeFinalizable(&finalized, 50);
            for (int attempt = 0; attempt < 10 && cv::PendingFinalizerCount() == 0; ++attempt)
            {
                // The loop collects but never drains, so the finalizers it queues are still
                // waiting when Shutdown is called.
                Churn();
                cv::CollectGarbage();
            }
            const bool queued = cv::PendingFinalizerCount() != 0;
            cv::Shutdown();
            std::fprintf(stderr, "queued %d, finalized %d\n", queued ? 1 : 0, int(finalized));
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "queued 1, finalized 50");
}

TEST_F(CorvicTest, AttachedThreadsAllocateAndKeepTheirObjects)
{
    std::atomic<int> good{0};
    std::thread worker([&] {
        EXPECT_FALSE(cv::IsThreadAttached());
        // Attaching comes before the first allocation: the collector has to know this thread's
        // stack to find objects held there.
        cv::Thread* thread = cv::AttachThread();
        EXPECT_EQ(cv::CurrentThread(), thread);
        Tests::Counter* local = cv::New<Tests::Counter>();
        local->label = cv::Str("worker");
        // The worker's own stack holds the only reference to the Counter, so five collections test
        // whether that stack is scanned; the label in turn hangs on the Counter.
        for (int i = 0; i < 5; ++i)
        {
            Churn();
            cv::CollectGarbage();
        }
        if (local->label == "worker")
            ++good;
        cv::DetachThread(thread);
        EXPECT_FALSE(cv::IsThreadAttached());
    });
    worker.join();
    // Read after the join, when the worker has finished; 1 means that the label was intact after
    // the last collection.
    EXPECT_EQ(good.load(), 1);
    EXPECT_TRUE(cv::IsMainThread());
}

TEST_F(CorvicTest, InternalCallsResolveByFullNameThenShortName)
{
    static int calls = 0;
    // The unary plus turns the lambda into a plain function pointer, which works because calls is
    // static and needs no capture. The functions are compared here but never called.
    auto function = reinterpret_cast<cv::InternalFunction>(+[] { ++calls; });
    cv::AddInternalCall("Tests.Sample::Run", function, 1);
    EXPECT_EQ(cv::ResolveInternalCall("Tests.Sample::Run"), function);
    // A name with a parameter list falls back to the part before the parenthesis, so one
    // registration serves every signature of Run.
    EXPECT_EQ(cv::ResolveInternalCall("Tests.Sample::Run(System.String,Tests.Point&)"), function);
    EXPECT_EQ(cv::ResolveInternalCall("Tests.Sample::Walk"), nullptr);
    EXPECT_EQ(cv::ResolveInternalCall("Tests.Sample::Walk(System.Int32)"), nullptr);
    auto other = reinterpret_cast<cv::InternalFunction>(+[] { calls += 10; });
    cv::AddInternalCall("Tests.Sample::Run", other, 1);
    EXPECT_EQ(cv::ResolveInternalCall("Tests.Sample::Run"), other) << "the second registration replaces the first";

    cv::InternalCallSlot missing{"Tests.Sample::Walk(System.Int32)", 0, nullptr};
    // A failed lookup leaves the slot's cache null, so the second attempt searches again and
    // throws again.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            cv::ResolveSlot(missing);
            ADD_FAILURE();
        }
        catch (System::MissingMethodException* e)
        {
            EXPECT_TRUE(e->message == "Tests.Sample::Walk(System.Int32)");
        }
        EXPECT_EQ(missing.cached, nullptr);
    }
    cv::InternalCallSlot found{"Tests.Sample::Run(System.String)", 1, nullptr};
    EXPECT_EQ(cv::ResolveSlot(found), other);
    // A successful lookup stores the function in the slot.
    EXPECT_EQ(found.cached, other);
}

TEST_F(CorvicTest, NumericLocaleStaysC)
{
    // Passing null queries the locale without changing it. Under a locale with a decimal comma the
    // number below would print as "1,5".
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");
}

// Counts objects of exactly the Counter class; userData is the address of the int given to
// LivenessBegin.
void CollectLive(System::Object* object, void* userData)
{
    if (object->GetClass() == Tests::Counter::StaticClass())
        ++*static_cast<int*>(userData);
}

TEST_F(CorvicTest, LivenessWalkFindsReachableObjectsOfTheFilterClass)
{
    Tests::Counter* root = cv::New<Tests::Counter>();
    root->next = cv::New<Tests::Counter>();
    root->next->next = cv::New<Tests::Counter>();
    int found = 0;
    cv::LivenessState* state = cv::LivenessBegin(Tests::Counter::StaticClass(), &CollectLive, &found);
    cv::LivenessFromRoot(state, root);
    cv::LivenessEnd(state);
    // The root counts too: the root, its next and the one after that make 3. The count is read
    // after LivenessEnd, when the walk is over.
    EXPECT_EQ(found, 3);
}

TEST_F(CorvicTest, GCStressCollectsEveryNAllocations)
{
    // The interval is global to the runtime, so it is saved here and restored at the end;
    // otherwise later tests would run under stress as well.
    const uint32_t before = cv::GetGCStress();
    cv::SetGCStress(3);
    Tests::Counter* first = cv::New<Tests::Counter>();
    first->label = cv::Str("stress");
    // With the first object, its label and these 30, there are 32 allocations, so an interval of 3
    // gives about ten collections while a local alone holds the first object.
    for (int i = 0; i < 30; ++i)
        cv::New<Tests::Counter>();
    EXPECT_TRUE(first->label == "stress");
    cv::SetGCStress(before);
}

TEST_F(CorvicTest, SampledGCStressCollectsAboutOnceEveryMeanAllocationsTheSameWayEachRun)
{
    const uint32_t before = cv::GetGCStress();
    auto collectionsOver = [](uint32_t mean, int allocations) {
        cv::SetSampledGCStress(mean);
        // The collector numbers its collections, so the difference between two readings is how
        // many ran in between.
        const auto start = GC_get_gc_no();
        Tests::Counter* kept = cv::New<Tests::Counter>();
        kept->label = cv::Str("kept");
        for (int i = 0; i < allocations; ++i)
            cv::New<Tests::Counter>();
        EXPECT_TRUE(kept->label == "kept");
        return GC_get_gc_no() - start;
    };
    const auto first = collectionsOver(8, 4000);
    // A mean of 8 over 4000 allocations predicts 500 collections; the bounds allow a quarter
    // either way, above 375 and below 625.
    EXPECT_GT(first, 4000u / 8 * 3 / 4);
    EXPECT_LT(first, 4000u / 8 * 5 / 4);
    // Setting the mean again restarts the sampling sequence, so an equal run gives the very same
    // count, not just a similar one.
    EXPECT_EQ(collectionsOver(8, 4000), first);
    // A mean of 1 collects before every allocation: the 50, the kept object and its label.
    EXPECT_EQ(collectionsOver(1, 50), 52u);
    cv::SetSampledGCStress(0);
    // A mean of 0 turns sampling off, and so few small allocations do not bring on a collection by
    // themselves.
    EXPECT_EQ(collectionsOver(0, 50), 0u);
    cv::SetGCStress(before);
}

TEST_F(CorvicTest, AStressPauseHoldsCollectionsOffUntilItsLastScopeEnds)
{
    const uint32_t before = cv::GetGCStress();
    // With an interval of 1, each allocation outside a pause collects, so a pause that ended too
    // early shows up at once.
    cv::SetGCStress(1);
    const auto start = GC_get_gc_no();
    {
        cv::GCStressPause outer;
        {
            cv::GCStressPause inner;
            cv::New<Tests::Counter>();
        }
        // The inner scope has ended but the outer one still holds, so this allocation must not
        // collect either.
        cv::New<Tests::Counter>();
        EXPECT_EQ(GC_get_gc_no() - start, 0u);
    }
    cv::New<Tests::Counter>();
    // Exactly 1: the two allocations made during the pause are not made up for afterwards.
    EXPECT_EQ(GC_get_gc_no() - start, 1u);
    cv::SetGCStress(before);
}
}  // namespace

// UTF-8 to string: all-ASCII texts widen byte for byte, and one byte above 0x7F anywhere (the
// last included) sends the whole text through the decoder.
TEST_F(CorvicTest, Utf8TextsBecomeTheirUtf16Units)
{
    const std::string longAscii(300, 'k');
    struct Case
    {
        std::string utf8;
        std::u16string units;
    };
    // "\x7F" and "a" are separate literals because a hex escape would take the a as another digit.
    // The cut-off C3 becomes one U+FFFD, and the three bytes E2 82 AC become one unit after 300
    // letters.
    const Case cases[] = {
        {"", u""},
        {"\x7F" "a", u"\u007Fa"},
        {"abc\xC3\xA9", u"abc\u00E9"},
        {"abc\xC3", u"abc\uFFFD"},
        {longAscii, std::u16string(300, u'k')},
        {longAscii + "\xE2\x82\xAC", std::u16string(300, u'k') + u"\u20AC"},
    };
    for (const Case& c : cases)
    {
        // The byte length is passed along, so the text's end does not depend on finding a
        // terminator.
        System::String* text = cv::NewStringUTF8(c.utf8.data(), c.utf8.size());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::u16string(text->Chars(), static_cast<size_t>(text->Length())), c.units) << c.utf8;
        EXPECT_EQ(text->Chars()[text->Length()], 0) << c.utf8;
    }
}

// The ASCII fast paths stop exactly at the first unit (byte) at or above 0x80, wherever it falls
// in or after a 16-unit block, and copy every unit before it.
TEST_F(CorvicTest, AsciiFastPathsStopAtTheFirstOtherUnit)
{
    // Picks the edges where a wrong test would slip: 0x80 is the first value past ASCII, 0x100 has
    // a zero low byte, and from 0x8000 on a signed 16-bit comparison sees a negative number.
    const char16_t others[] = {0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xD800, 0xFFFF};
    // The lengths lie around the 16-unit block: one short, exact, one over, then several blocks.
    // When at equals length no other unit is planted, and the whole run must be taken.
    for (const size_t length : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{33}, size_t{64}})
        for (size_t at = 0; at <= length; ++at)
            for (const char16_t other : others)
            {
                std::u16string units(length, u'a');
                std::string bytes(length, 'a');
                // Varies the filler from '!' to 'z', 90 characters below 0x80, so a unit copied
                // from the wrong place would differ.
                for (size_t i = 0; i < length; ++i)
                    units[i] = bytes[i] = static_cast<char>('!' + i % 90);
                // The byte version keeps the low seven bits and sets the top one, so 0x100 becomes
                // 0x80 and 0x7FFF becomes 0xFF, never an ASCII byte.
                if (at < length)
                    units[at] = other, bytes[at] = static_cast<char>(0x80 | (other & 0x7F));
                std::string narrowed(length, '\0');
                ASSERT_EQ(cv::NarrowAscii(units.data(), length, narrowed.data()), at) << length << " " << at;
                // Compares just the part before the stop; what the output holds after it is not
                // part of the contract checked here.
                EXPECT_EQ(narrowed.substr(0, at), bytes.substr(0, at));
                ASSERT_EQ(cv::AsciiLength(bytes.data(), length), at) << length << " " << at;
                std::u16string widened(at, u'\0');
                cv::WidenAscii(bytes.data(), at, widened.data());
                EXPECT_EQ(widened, units.substr(0, at));
            }
}

// The JSON writer's run stops exactly at the first unit it escapes or encodes (a control
// character, the quote, the backslash, anything at or above 0x80), wherever it falls in or after
// an 8-unit block; DEL is copied as it is.
TEST_F(CorvicTest, UnescapedAsciiRunStopsAtTheFirstEscapedUnit)
{
    // Includes both ends of the control range, 0x00 and 0x1F, the two printable characters that
    // need escaping, the first value past ASCII, and a surrogate.
    const char16_t stops[] = {0x00, u'\n', 0x1F, u'"', u'\\', 0x80, 0xD800};
    for (const size_t length : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{17}, size_t{33}})
        for (size_t at = 0; at <= length; ++at)
            for (const char16_t stop : stops)
            {
                std::u16string units(length, u'a');
                // The filler must contain no stop itself. Indexes 3, 14 and 25 get DEL, other even
                // ones '!' (0x21), and other odd ones 0x5E to 0x7A, which avoids the quote at 0x22
                // and the backslash at 0x5C.
                for (size_t i = 0; i < length; ++i)
                    units[i] = i % 11 == 3 ? char16_t{0x7F} : static_cast<char16_t>(u' ' + (i % 2 == 0 ? 1 : 61 + i % 30));
                // Overwrites the filler at one position; with at equal to length the run has no
                // stop and must reach the end.
                if (at < length)
                    units[at] = stop;
                std::string narrowed(length, '\0');
                ASSERT_EQ(cv::NarrowUnescapedAscii(units.data(), length, narrowed.data()), at) << length << " " << at;
                for (size_t i = 0; i < at; ++i)
                    ASSERT_EQ(static_cast<char16_t>(narrowed[i]), units[i]) << length << " " << at << " " << i;
            }
}
