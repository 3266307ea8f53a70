/*
 * Exercises the managed collections, coroutines, delegates and monitors on a running runtime, and
 * checks which references keep an object alive through a collection. The fixture asks for the
 * runtime before each test, since the bodies create managed objects at once. The survival tests
 * share one path: put an object behind a strong handle or in the program's data, let go of the
 * stack's pointer, collect, then fetch the object again through a handle. Managed exceptions are
 * thrown as pointers, so the expectations name pointer types. A global call counter and some
 * static slots are shared state and are reset around use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/Monitor.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Tests/CorvicTestClasses.h"

using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;
using IntMap = Dictionary<int32_t, int32_t>;

// Pins the fields to their bytes, so that adding or moving a field before them fails here. The
// first field follows a 16-byte object header; an 8-byte reference then puts _size at 24, and its
// 4 bytes put _version at 28.
CV_ASSERT_OFFSET(List<int32_t>, _items, 16)
CV_ASSERT_OFFSET(List<int32_t>, _size, 24)
CV_ASSERT_OFFSET(List<int32_t>, _version, 28)
CV_ASSERT_OFFSET(List<cv::Str>, _items, 16)
CV_ASSERT_OFFSET(IntMap, buckets, 16)
CV_ASSERT_OFFSET(IntMap, entries, 24)
CV_ASSERT_OFFSET(IntMap, count, 32)
CV_ASSERT_OFFSET(IntMap, freeList, 40)

namespace
{
class CoreLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override { Tests::EnsureRuntime(); }
};

TEST_F(CoreLibraryTest, ListsGrowKeepOrderAndRegisterOnFirstUse)
{
    auto* list = cv::New<List<int32_t>>();
    for (int32_t i = 0; i < 9; ++i)
        list->Add(i * 10);
    list->Insert(0, -1);
    list->RemoveAt(3);
    // Adding 0 to 80, putting -1 in front and taking out index 3 (the 20) leaves -1, 0, 10, 30 and
    // so on, with 80 at index 8. At its fullest the list held ten items, more than 8, hence the
    // capacity of 16.
    EXPECT_EQ(list->get_Count(), 9);
    EXPECT_EQ(list->get_Capacity(), 16);
    EXPECT_EQ((*list)[0], -1);
    EXPECT_EQ((*list)[3], 30);
    EXPECT_EQ(list->IndexOf(80), 8);
    EXPECT_TRUE(list->Remove(80));
    EXPECT_FALSE(list->Contains(80));
    // Eight items are left, so index 8 is refused although the array behind the list has 16
    // places.
    EXPECT_THROW((*list)[8], System::ArgumentOutOfRangeException*);
    const int32_t version = list->_version;
    // The comparer says which value goes first, so a > b sorts downwards. Sorting counts as a
    // change and alters _version.
    list->Sort([](int32_t a, int32_t b) { return a > b; });
    EXPECT_EQ((*list)[0], 70);
    EXPECT_NE(list->_version, version);

    const cv::Class* klass = list->GetClass();
    EXPECT_STREQ(klass->name, "List`1");
    EXPECT_STREQ(klass->nameSpace, "System.Collections.Generic");
    EXPECT_EQ(klass->genericDefinition, cv::ClassFromName(cv::GetCorlibImage(), "System.Collections.Generic", "List`1"));
    EXPECT_EQ(klass->genericArguments[0], cv::corlib::Int32());
    EXPECT_NE(klass, List<cv::Str>::StaticClass()) << "one class per argument";
    EXPECT_EQ(cv::FindField(klass, "_size")->offset, 24);

    // Invocation by name through the registered methods.
    int32_t value = 5;
    // Invoke takes a pointer to each argument's value, here the address of the int, and returns a
    // value-type result boxed. The list had eight items, so the invoked Add makes nine.
    void* args[] = {&value};
    System::Exception* exception = nullptr;
    cv::Invoke(cv::FindMethod(klass, "Add"), list, args, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(cv::UnboxAs<int32_t>(cv::Invoke(cv::FindMethod(klass, "get_Count"), list, nullptr, &exception)), 9);

    auto* names = cv::New<List<cv::Str>>();
    names->Add(cv::Str(CV_LIT(u"b")));
    names->Add(cv::Str(CV_LIT(u"a")));
    // Each use of CV_LIT has its own static object, so this "a" is at another address than the one
    // in the list, and a comparison of pointers would miss it.
    EXPECT_EQ(names->IndexOf(cv::Str(CV_LIT(u"a"))), 1) << "strings compare by value";
}

// The introsort orders every size and shape (insertion, partition and heap paths); a comparer that
// orders a value before itself or a pair both ways raises instead of scanning past the elements.
TEST_F(CoreLibraryTest, ListSortOrdersAnyShapeAndRaisesForAnInconsistentComparer)
{
    struct Shape
    {
        const char* what;
        int32_t count;
        int32_t (*value)(int32_t i, int32_t n);
    };
    // The values come from the index and the count: "three" is 0, 2, 1, and "organ pipe" climbs to
    // 2048 in the middle and falls again. In "scrambled" the unsigned product wraps, and a
    // remainder below 1009 makes repeats certain among 3001 values.
    const Shape shapes[] = {
        {"pair", 2, [](int32_t i, int32_t) { return 1 - i; }},
        {"three", 3, [](int32_t i, int32_t) { return (i * 2) % 3; }},
        {"short descending", 16, [](int32_t i, int32_t n) { return n - i; }},
        {"long descending", 1000, [](int32_t i, int32_t n) { return n - i; }},
        {"all equal", 500, [](int32_t, int32_t) { return 7; }},
        {"saw", 777, [](int32_t i, int32_t) { return i % 13; }},
        {"organ pipe", 4096, [](int32_t i, int32_t n) { return i < n / 2 ? i : n - i; }},
        {"scrambled", 3001, [](int32_t i, int32_t) { return static_cast<int32_t>((i * 2654435761u) % 1009u); }},
    };
    for (const Shape& shape : shapes)
    {
        auto* list = cv::New<List<int32_t>>();
        std::vector<int32_t> expected;
        for (int32_t i = 0; i < shape.count; ++i)
        {
            list->Add(shape.value(i, shape.count));
            expected.push_back(shape.value(i, shape.count));
        }
        std::sort(expected.begin(), expected.end());
        list->Sort();
        ASSERT_EQ(list->get_Count(), shape.count) << shape.what;
        for (int32_t i = 0; i < shape.count; ++i)
            ASSERT_EQ((*list)[i], expected[static_cast<size_t>(i)]) << shape.what << " at " << i;
    }

    // "Less or equal" calls every value less than itself; a comparer that answers "less" for any
    // pair orders each pair both ways. Both carry an unbounded scan off the ends.
    const std::vector<std::pair<const char*, bool (*)(int32_t, int32_t)>> inconsistent = {
        {"less or equal", [](int32_t a, int32_t b) { return a <= b; }},
        {"always less", [](int32_t, int32_t) { return true; }},
    };
    for (const auto& [what, less] : inconsistent)
    {
        auto* list = cv::New<List<int32_t>>();
        // Sixteen each of 0, 1, 2 and 3 add up to 16 * 6 = 96, so the sum taken after the throw
        // reveals an element that was overwritten.
        for (int32_t i = 0; i < 64; ++i)
            list->Add(i % 4);
        EXPECT_THROW(list->Sort(less), System::ArgumentException*) << what;
        EXPECT_EQ(list->get_Count(), 64) << what;
        int32_t sum = 0;
        for (int32_t value : *list)
            sum += value;
        EXPECT_EQ(sum, 96) << what << ": the elements are moved, never lost or duplicated";
    }
    // A three-way comparer that never answers 0 ("greater" for equal values) stays a usable less test.
    auto* ties = cv::New<List<int32_t>>();
    for (int32_t i = 0; i < 100; ++i)
        ties->Add(i % 5);
    // For equal values the inner comparer gives 1, which is not below 0, so neither goes before
    // the other. A larger first value gives -1, hence the falling order checked below.
    ties->Sort([](int32_t a, int32_t b) { return (b < a ? -1 : 1) < 0; });
    for (int32_t i = 1; i < 100; ++i)
        EXPECT_GE((*ties)[i - 1], (*ties)[i]);
}

TEST_F(CoreLibraryTest, DictionaryEnumeratesInEntryOrderAndReusesFreedSlots)
{
    auto* map = cv::New<Dictionary<cv::Str, int32_t>>();
    const char* keys[] = {"one", "two", "three", "four", "five", "six", "seven", "eight"};
    for (int32_t i = 0; i < 8; ++i)
        map->Add(cv::Str(keys[i]), i + 1);
    EXPECT_EQ(map->get_Count(), 8);
    // The sizes go 3, 7, 17: the fourth key outgrows 3 and takes the prime above 6, the eighth
    // outgrows 7 and takes the prime above 14.
    EXPECT_EQ(map->buckets->Length(), 17) << "3, then the prime above twice the count";
    EXPECT_THROW(map->Add(cv::Str(CV_LIT(u"two")), 0), System::ArgumentException*);
    // This frees slot 2 and then slot 5. Freed slots are handed out last in, first out, which
    // decides where the later keys appear in the enumeration.
    EXPECT_TRUE(map->Remove(cv::Str(CV_LIT(u"three"))));
    EXPECT_TRUE(map->Remove(cv::Str(CV_LIT(u"six"))));
    EXPECT_FALSE(map->Remove(cv::Str(CV_LIT(u"six"))));
    // The sizes come from a spaced set of primes, not from the nearest one: 40 gives 47, passing
    // over 41 and 43, and 1000 gives 1103 further down. A smaller request leaves the size as it
    // is.
    EXPECT_EQ(map->EnsureCapacity(40), 47) << "grown to the prime above; the freed slots stay free";
    EXPECT_EQ(map->EnsureCapacity(10), 47);
    EXPECT_THROW(map->EnsureCapacity(-1), System::ArgumentOutOfRangeException*);
    map->Add(cv::Str(CV_LIT(u"nine")), 9);  // takes the slot freed last ("six")
    map->Add(cv::Str(CV_LIT(u"ten")), 10);  // then "three"'s
    // Setting a present key overwrites its value in place, so "one" stays first in the order.
    map->set_Item(cv::Str(CV_LIT(u"one")), 100);
    std::vector<std::pair<std::string, int32_t>> seen;
    map->ForEach([&](cv::Str key, int32_t value) {
        std::string text;
        for (int32_t i = 0; i < key.Length(); ++i)
            text += static_cast<char>(key.Get()->Chars()[i]);
        seen.emplace_back(text, value);
    });
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"one", 100}, {"two", 2}, {"ten", 10}, {"four", 4}, {"five", 5}, {"nine", 9}, {"seven", 7}, {"eight", 8}};
    EXPECT_EQ(seen, expected);
    int32_t value = 0;
    EXPECT_TRUE(map->TryGetValue(cv::Str(CV_LIT(u"ten")), value));
    EXPECT_EQ(value, 10);
    EXPECT_FALSE(map->TryGetValue(cv::Str(CV_LIT(u"three")), value));
    EXPECT_THROW(map->get_Item(cv::Str(CV_LIT(u"three"))), System::KeyNotFoundException*);
    // Even writing to a present key counts as a change and ends the enumeration with an exception.
    EXPECT_THROW(map->ForEach([&](cv::Str, int32_t) { map->set_Item(cv::Str(CV_LIT(u"one")), 1); }),
                 System::InvalidOperationException*);
    map->Clear();
    EXPECT_EQ(map->get_Count(), 0);
    auto* sized = cv::New<Dictionary<cv::Str, int32_t>>();
    EXPECT_EQ(sized->EnsureCapacity(1000), 1103) << "an empty dictionary is sized up front";
    EXPECT_EQ(sized->buckets->Length(), 1103);
    EXPECT_STREQ(map->GetClass()->name, "Dictionary`2");
    EXPECT_EQ(map->GetClass()->genericArguments[1], cv::corlib::Int32());
}

TEST_F(CoreLibraryTest, DictionaryValuesSurviveCollections)
{
    auto* map = cv::New<Dictionary<int32_t, Tests::Counter*>>();
    // The handle keeps the map, and the map's entries keep the counters. If the collector missed
    // the references inside the entries, the counters could be freed and the counts read later
    // would be wrong.
    const uint32_t strong = cv::NewStrongHandle(map);
    for (int32_t i = 0; i < 200; ++i)
    {
        auto* counter = cv::New<Tests::Counter>();
        counter->count = i;
        map->Add(i, counter);
    }
    map = nullptr;
    cv::CollectGarbage();
    cv::CollectGarbage();
    auto* kept = static_cast<Dictionary<int32_t, Tests::Counter*>*>(cv::HandleTarget(strong));
    for (int32_t i = 0; i < 200; i += 37)
        EXPECT_EQ(kept->get_Item(i)->count, i);
    cv::FreeHandle(strong);
}

// Objects the program's own data alone refers to: a pointer in initialised data and the slots of a
// zero-initialised array. The collector scans the program's writable segments (not the system
// libraries'), so both outlive collections made after the stack that held them is gone.
Tests::Counter* s_HeldInData = reinterpret_cast<Tests::Counter*>(&s_HeldInData);
// With no initialiser this array starts as zeros, whereas s_HeldInData starts with its own
// address, a non-zero value that places it in initialised data. The two thus cover both kinds of
// segment.
Tests::Counter* s_HeldInZeroData[32];

// Kept out of line so that its frame is gone once it returns. Entries 0 to 31 of weak belong to
// the array and entry 32 to the single pointer; the caller frees the handles.
[[gnu::noinline]] void FillProgramData(uint32_t* weak)
{
    s_HeldInData = cv::New<Tests::Counter>();
    s_HeldInData->count = -1;
    weak[32] = cv::NewWeakHandle(s_HeldInData);
    for (int32_t i = 0; i < 32; ++i)
    {
        s_HeldInZeroData[i] = cv::New<Tests::Counter>();
        s_HeldInZeroData[i]->count = i;
        weak[i] = cv::NewWeakHandle(s_HeldInZeroData[i]);
    }
}

[[gnu::noinline]] void CollectOverAClearedStack()
{
    // A pointer left behind on the stack could keep an object alive and hide a missed reference in
    // the data, so a block of 16384 bytes is zeroed before the collections.
    volatile char scratch[16384];
    for (char& byte : const_cast<char(&)[16384]>(scratch))
        byte = 0;
    cv::CollectGarbage();
    cv::CollectGarbage();
}

TEST_F(CoreLibraryTest, ObjectsOnlyTheProgramsDataHoldsOutliveCollections)
{
    uint32_t weak[33] = {};
    FillProgramData(weak);
    CollectOverAClearedStack();
    for (int32_t i = 0; i < 32; ++i)
    {
        auto* counter = static_cast<Tests::Counter*>(cv::HandleTarget(weak[i]));
        // A weak handle does not keep its target, so the target must have been kept by the static
        // slot.
        ASSERT_EQ(counter, s_HeldInZeroData[i]) << "slot " << i;
        EXPECT_EQ(counter->count, i);
    }
    EXPECT_EQ(cv::HandleTarget(weak[32]), s_HeldInData);
    for (uint32_t handle : weak)
        cv::FreeHandle(handle);
    // Left set, the static slots would keep these objects for the rest of the run.
    s_HeldInData = nullptr;
    std::fill(std::begin(s_HeldInZeroData), std::end(s_HeldInZeroData), nullptr);
}

TEST_F(CoreLibraryTest, StacksPopInReverseOrderGrowAndKeepTheirItemsAcrossCollections)
{
    auto* stack = cv::NewScriptingStack<Tests::Counter*>();
    EXPECT_EQ(stack->get_Capacity(), 16);
    EXPECT_EQ(stack->get_Count(), 0);
    const uint32_t strong = cv::NewStrongHandle(stack);
    // The capacity goes from 16 to 32 at the 17th push and to 64 at the 33rd, so the items have
    // moved to a larger array twice before the collections.
    for (int32_t i = 0; i < 40; ++i)
    {
        auto* counter = cv::New<Tests::Counter>();
        counter->count = i;
        stack->Push(counter);
    }
    EXPECT_EQ(stack->get_Capacity(), 64) << "doubled twice";
    stack = nullptr;
    cv::CollectGarbage();
    cv::CollectGarbage();
    stack = static_cast<cv::Stack<Tests::Counter*>*>(cv::HandleTarget(strong));
    EXPECT_EQ(stack->Peek()->count, 39);
    for (int32_t i = 39; i >= 0; --i)
        EXPECT_EQ(stack->Pop()->count, i);
    EXPECT_THROW(stack->Pop(), System::InvalidOperationException*);
    EXPECT_THROW(stack->Peek(), System::InvalidOperationException*);
    EXPECT_STREQ(stack->GetClass()->name, "Stack`1");
    EXPECT_EQ(stack->GetClass()->genericDefinition,
              cv::ClassFromName(cv::GetCorlibImage(), "System.Collections.Generic", "Stack`1"));

    auto* empty = cv::Stack<int32_t>::New(0);
    // Doubling a capacity of 0 would give 0, so the first growth goes to 4 instead.
    empty->Push(7);
    empty->Push(8);
    EXPECT_EQ(empty->get_Capacity(), 4);
    empty->Clear();
    EXPECT_EQ(empty->get_Count(), 0);
    EXPECT_THROW(cv::Stack<int32_t>::New(-1), System::ArgumentOutOfRangeException*);
    cv::FreeHandle(strong);
}

// The body runs up to its next yield for each MoveNext, and a yielded int reaches get_Current
// boxed.
cv::Coroutine Counting(int32_t limit)
{
    for (int32_t i = 0; i < limit; ++i)
        co_yield i;
}

// The local is needed after the first yield, so the suspended frame must hold it. The weak handle
// is written when the body starts, at the first MoveNext and not when the coroutine is made, so
// the pointer passed in must stay valid until then.
cv::Coroutine HoldingALocal(uint32_t* weak)
{
    Tests::Counter* local = cv::New<Tests::Counter>();
    local->count = 77;
    *weak = cv::NewWeakHandle(local);
    co_yield nullptr;
    co_yield local;
}

cv::Coroutine Failing()
{
    co_yield nullptr;
    cv::ThrowByName("System", "InvalidOperationException", "inside");
}

// Counts its steps in a field of the object, so that progress can be checked without reading what
// the enumerator yields.
class Blinker final : public System::Object
{
public:
    int32_t blinks = 0;
    cv::Coroutine Blink(int32_t times)
    {
        for (int32_t i = 0; i < times; ++i)
        {
            ++blinks;
            co_yield cv::Str(CV_LIT(u"blink"));
        }
    }
    CV_CLASS(Blinker, System::Object, CV_NONSERIALIZED(blinks), CV_METHODS(Blink));
};

TEST_F(CoreLibraryTest, CoroutinesRunBehindTheEnumerator)
{
    cv::CoroutineEnumerator* counting = Counting(3).Enumerator();
    EXPECT_EQ(counting->get_Current(), nullptr) << "the body starts at the first MoveNext";
    int32_t sum = 0;
    while (counting->MoveNext())
        sum += cv::UnboxAs<int32_t>(counting->get_Current());
    EXPECT_EQ(sum, 3);
    EXPECT_FALSE(counting->MoveNext());
    EXPECT_TRUE(counting->IsFinished());

    cv::CoroutineEnumerator* failing = Failing().Enumerator();
    EXPECT_TRUE(failing->MoveNext());
    // The exception raised in the body comes out of MoveNext and ends the coroutine, so the next
    // call returns false and does not raise again.
    EXPECT_THROW(failing->MoveNext(), System::InvalidOperationException*);
    EXPECT_FALSE(failing->MoveNext());

    // A coroutine method returns the enumerator interface and is invoked like any other.
    cv::RegisterClass<Blinker>(cv::GetCorlibImage());
    cv::Method* blink = cv::FindMethod(Blinker::StaticClass(), "Blink");
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->returnType, cv::corlib::IEnumerator());
    auto* blinker = cv::New<Blinker>();
    int32_t times = 2;
    void* args[] = {&times};
    System::Exception* exception = nullptr;
    System::Object* result = cv::Invoke(blink, blinker, args, &exception);
    auto* enumerator = dynamic_cast<System::Collections::IEnumerator*>(result);
    ASSERT_NE(enumerator, nullptr);
    // With times at 2, two calls each add a blink and the third returns false.
    while (enumerator->MoveNext())
    {
    }
    EXPECT_EQ(blinker->blinks, 2);
}

TEST_F(CoreLibraryTest, CoroutineLocalsSurviveForcedCollections)
{
    uint32_t weak = 0;
    const uint32_t strong = cv::NewStrongHandle(HoldingALocal(&weak).Enumerator());
    auto* enumerator = static_cast<cv::CoroutineEnumerator*>(cv::HandleTarget(strong));
    ASSERT_TRUE(enumerator->MoveNext());
    enumerator = nullptr;
    for (int i = 0; i < 5; ++i)
    {
        // The throwaway objects put pressure on the heap, so that memory freed by mistake is
        // likely to be used again and the damage to show.
        for (int j = 0; j < 500; ++j)
            cv::New<Tests::Counter>();
        cv::CollectGarbage();
        // The test holds no pointer of its own to the counter, so a cleared weak handle would mean
        // that the suspended frame did not keep its local.
        ASSERT_NE(cv::HandleTarget(weak), nullptr) << "collection " << i;
    }
    enumerator = static_cast<cv::CoroutineEnumerator*>(cv::HandleTarget(strong));
    ASSERT_TRUE(enumerator->MoveNext());
    EXPECT_EQ(static_cast<Tests::Counter*>(enumerator->get_Current())->count, 77);
    cv::FreeHandle(strong);
    cv::FreeHandle(weak);
}

// The enumerator of HoldingALocal run to its end, behind a strong handle.
uint32_t FinishedHoldingALocal(uint32_t* weak)
{
    // Three calls run it out: null, the counter, then false. This pointer disappears with the
    // function, so the caller is left with the handle.
    auto* enumerator = HoldingALocal(weak).Enumerator();
    while (enumerator->MoveNext())
    {
    }
    return cv::NewStrongHandle(enumerator);
}

TEST_F(CoreLibraryTest, AFinishedCoroutineLetsGoOfItsLocals)
{
    // The enumerator lives on, its frame is over: what the frame's locals held can go.
    uint32_t weak = 0;
    const uint32_t strong = FinishedHoldingALocal(&weak);
    bool cleared = false;
    // A leftover word on the stack may still refer to the counter for a while, so up to ten rounds
    // are allowed, each with fresh allocations before the collection.
    for (int attempt = 0; attempt < 10 && !cleared; ++attempt)
    {
        for (int j = 0; j < 2000; ++j)
            cv::New<Tests::Counter>();
        cv::CollectGarbage();
        cleared = cv::HandleTarget(weak) == nullptr;
    }
    EXPECT_TRUE(cleared);
    auto* enumerator = static_cast<cv::CoroutineEnumerator*>(cv::HandleTarget(strong));
    ASSERT_NE(enumerator, nullptr);
    EXPECT_TRUE(enumerator->IsFinished());
    EXPECT_FALSE(enumerator->MoveNext());
    cv::FreeHandle(strong);
    cv::FreeHandle(weak);
}

// A plain int is enough: handlers are added from several threads but invoked on the test's own.
int32_t gStaticCalls = 0;
void CountStatic(int32_t n)
{
    gStaticCalls += n;
}

TEST_F(CoreLibraryTest, DelegatesCombineAndRemoveTheLastMatch)
{
    auto* counter = cv::New<Tests::Counter>();
    using Action = cv::Delegate<void(int32_t)>;
    Action* add = cv::Bind<&Tests::Counter::Add>(counter);
    Action* stat = cv::BindStatic<&CountStatic>();
    // The second Bind makes another delegate object on the same counter and method, so the entries
    // are Add, CountStatic, Add. Invoke(2) thus adds 2 twice to the counter and 2 once to the
    // global.
    Action* all = Action::Combine(Action::Combine(add, stat), cv::Bind<&Tests::Counter::Add>(counter));
    EXPECT_EQ(all->EntryCount(), 3);
    gStaticCalls = 0;
    all->Invoke(2);
    EXPECT_EQ(counter->count, 4);
    EXPECT_EQ(gStaticCalls, 2);
    // Entries match by target and method, not by identity, so a freshly bound delegate can remove
    // one made earlier.
    Action* less = Action::Remove(all, cv::Bind<&Tests::Counter::Add>(counter));
    ASSERT_EQ(less->EntryCount(), 2);
    EXPECT_TRUE(less->Entry(0)->EqualsSingle(add)) << "the last match goes";
    EXPECT_TRUE(less->Entry(1)->EqualsSingle(stat));
    // Removing the last entry gives null, not an empty delegate, while removing one that is not
    // there gives back the same object.
    EXPECT_EQ(Action::Remove(Action::Remove(less, stat), add), nullptr);
    EXPECT_EQ(Action::Remove(add, stat), add);
    auto* twice = cv::BindStatic<&Tests::Counter::Twice>();
    EXPECT_EQ(twice->Invoke(21), 42);
    EXPECT_TRUE(cv::IsSubclassOf(add->GetClass(), System::MulticastDelegate::StaticClass()));
    EXPECT_THROW(cv::Bind<&Tests::Counter::Add>(static_cast<Tests::Counter*>(nullptr)), System::NullReferenceException*);
}

TEST_F(CoreLibraryTest, LambdaDelegatesKeepTheirCapturesAndEventsCombine)
{
    using Func = cv::Delegate<int32_t(int32_t)>;
    // Built inside a function so that the counter's pointer goes out of scope. Afterwards the
    // handle leads to the counter by way of the delegate and its closure.
    const uint32_t strong = [] {
        auto* counter = cv::New<Tests::Counter>();
        counter->count = 40;
        return cv::NewStrongHandle(Func::FromLambda([counter](int32_t n) { return counter->count + n; }));
    }();
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 500; ++j)
            cv::New<Tests::Counter>();
        cv::CollectGarbage();
    }
    auto* lambda = static_cast<Func*>(cv::HandleTarget(strong));
    EXPECT_EQ(lambda->Invoke(2), 42) << "the captured object lives as long as the delegate";
    EXPECT_STREQ(lambda->m_Target->GetClass()->name, "Closure");

    cv::Event<void(int32_t)> changed;
    gStaticCalls = 0;
    auto* handler = cv::BindStatic<&CountStatic>();
    std::vector<std::thread> threads;
    // Four threads add the same handler 25 times each. Repeats are kept as separate entries, so an
    // Add that overwrote another thread's would leave fewer than 100.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // The thread attaches before it touches managed objects and detaches itself before it
            // ends.
            cv::Thread* attached = cv::AttachThread();
            for (int i = 0; i < 25; ++i)
                changed.Add(handler);
            cv::DetachThread(attached);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(changed.Get()->EntryCount(), 100) << "no handler lost";
    changed.Get()->Invoke(1);
    EXPECT_EQ(gStaticCalls, 100);
    for (int i = 0; i < 100; ++i)
        changed.Remove(handler);
    EXPECT_EQ(changed.Get(), nullptr);
    cv::FreeHandle(strong);
}

TEST_F(CoreLibraryTest, DescribedMethodsMakeDelegatesEqualToDirectBindings)
{
    auto* counter = cv::New<Tests::Counter>();
    counter->label = cv::Str("seven");
    using Action = cv::Delegate<void(int32_t)>;
    const cv::Method* add = cv::FindMethod(Tests::Counter::StaticClass(), "Add", 1);
    ASSERT_NE(add, nullptr);
    Action* made = cv::CreateBoundDelegate<Action>(add, counter);
    made->Invoke(5);
    EXPECT_EQ(counter->count, 5);
    EXPECT_EQ(cv::DelegateMethod(made), add);
    EXPECT_EQ(cv::DelegateMethod(cv::Bind<&Tests::Counter::Add>(counter)), add) << "found by its key";
    // Equality must hold both ways between a delegate made from the method's description and one
    // bound directly, or removing a handler would depend on how it was made.
    EXPECT_TRUE(made->EqualsSingle(cv::Bind<&Tests::Counter::Add>(counter)));
    EXPECT_TRUE(cv::Bind<&Tests::Counter::Add>(counter)->EqualsSingle(made));
    EXPECT_TRUE(made->EqualsSingle(cv::CreateBoundDelegate<Action>(add, counter)));
    EXPECT_FALSE(made->EqualsSingle(cv::CreateBoundDelegate<Action>(add, cv::New<Tests::Counter>())));
    Action* both = Action::Combine(cv::BindStatic<&CountStatic>(), made);
    EXPECT_EQ(cv::DelegateMethod(both), add) << "the last entry's";
    EXPECT_EQ(Action::Remove(both, cv::CreateBoundDelegate<Action>(add, counter))->EntryCount(), 1);

    auto* describe = cv::CreateBoundDelegate<cv::Delegate<cv::Str(cv::Str)>>(
        cv::FindMethod(Tests::Counter::StaticClass(), "Describe", 1), counter);
    EXPECT_EQ(describe->Invoke(cv::Str("n=")), cv::Str("n=seven"));
    auto* get = cv::CreateBoundDelegate<cv::Delegate<int32_t()>>(
        cv::FindMethod(Tests::Counter::StaticClass(), "Get", 0), counter);
    EXPECT_EQ(get->Invoke(), 5);
    const cv::Method* twice = cv::FindMethod(Tests::Counter::StaticClass(), "Twice", 1);
    auto* doubled = cv::CreateStaticDelegate<cv::Delegate<int32_t(int32_t)>>(twice);
    EXPECT_EQ(doubled->Invoke(21), 42);
    EXPECT_EQ(cv::DelegateMethod(doubled), twice);
    auto* fail = cv::CreateBoundDelegate<cv::Delegate<void(cv::Str)>>(
        cv::FindMethod(Tests::Counter::StaticClass(), "Fail", 1), counter);
    EXPECT_THROW(fail->Invoke(cv::Str("raised")), System::ArgumentException*) << "the method's exception goes on";
    EXPECT_THROW(cv::DelegateMethod(nullptr), System::NullReferenceException*);

    // Methods that do not fit the delegate type, and targets the method cannot run on.
    const struct
    {
        const char* what;
        std::function<void()> make;
    } refused[] = {
        {"an instance method as static", [&] { cv::CreateStaticDelegate<Action>(add); }},
        {"a static method bound", [&] { cv::CreateBoundDelegate<cv::Delegate<int32_t(int32_t)>>(twice, counter); }},
        {"another parameter count", [&] { cv::CreateBoundDelegate<cv::Delegate<void()>>(add, counter); }},
        {"another parameter type", [&] { cv::CreateBoundDelegate<cv::Delegate<void(float)>>(add, counter); }},
        {"another result type", [&] { cv::CreateBoundDelegate<cv::Delegate<float(int32_t)>>(add, counter); }},
        {"no target", [&] { cv::CreateBoundDelegate<Action>(add, nullptr); }},
        {"a target of another class", [&] { cv::CreateBoundDelegate<Action>(add, cv::Str("text").Get()); }},
        {"no method", [&] { cv::CreateStaticDelegate<Action>(nullptr); }},
    };
    // The mismatch is caught when the delegate is made, before a call could pass wrong arguments.
    // Types must fit as they are: an int parameter is not adapted to float.
    for (const auto& test : refused)
        EXPECT_THROW(test.make(), System::ArgumentException*) << test.what;
}

TEST_F(CoreLibraryTest, MonitorsAreReentrantAndExclusive)
{
    auto* guarded = cv::New<Tests::Counter>();
    const uint32_t strong = cv::NewStrongHandle(guarded);
    EXPECT_THROW(cv::Monitor::Exit(guarded), System::Threading::SynchronizationLockException*);
    // The same thread may enter twice, and the monitor is free again after two exits.
    cv::Monitor::Enter(guarded);
    cv::Monitor::Enter(guarded);
    EXPECT_TRUE(cv::Monitor::IsEntered(guarded));
    // Starts as true so that the check fails unless the other thread ran and was refused. With a
    // time-out of 0 TryEnter gives up at once instead of waiting for this thread.
    std::atomic<bool> otherGot{true};
    std::thread([&] { otherGot = cv::Monitor::TryEnter(guarded, 0); }).join();
    EXPECT_FALSE(otherGot);
    cv::Monitor::Exit(guarded);
    cv::Monitor::Exit(guarded);
    EXPECT_EQ(guarded->cvMonitor, 0u) << "no monitor kept once nobody holds it";

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([guarded] {
            for (int i = 0; i < 1000; ++i)
            {
                cv::Monitor::Lock lock(guarded);
                // A plain read, add and write: two threads inside together could lose a step, so 4
                // * 1000 = 4000 depends on the lock keeping them apart.
                guarded->count = guarded->count + 1;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(guarded->count, 4000);

    std::atomic<bool> ready{false};
    std::thread waiter([&] {
        cv::Monitor::Lock lock(guarded);
        // Set while the monitor is held. Once the main thread sees it, that thread can enter only
        // after Wait has let go of the monitor, so its pulse cannot come before the wait.
        ready = true;
        // The count is 4000 at this point, so the first test leads to a wait, and the condition is
        // tested again after each wake-up.
        while (guarded->count != -1)
            cv::Monitor::Wait(guarded);
    });
    while (!ready)
        std::this_thread::yield();
    {
        cv::Monitor::Lock lock(guarded);
        guarded->count = -1;
        // The waiter goes on once this scope has released the monitor and Wait has taken it back.
        cv::Monitor::PulseAll(guarded);
    }
    waiter.join();
    EXPECT_EQ(guarded->cvMonitor, 0u);
    cv::FreeHandle(strong);
}
}  // namespace
