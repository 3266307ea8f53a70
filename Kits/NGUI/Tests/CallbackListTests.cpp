// The callback lists over raw entries (a list changed by its own callbacks, one-shot entries
// that raise, equality and hash) and the dynamic list (growth, removal, searches, sort, the
// enumerator and the runtime's errors), on the managed runtime alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Scanned.h"
#include "Kits/NGUI/DynamicList.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/Tests/KitRuntime.h"

namespace
{
using NGUI::EventDelegate;

// Runs raw callback entries and the dynamic list on the managed runtime and compares the outcome
// with literal sequences. Callbacks push a word into the log returned here, EventDelegate::Execute
// runs a list, and the order in the log shows what ran and when. The log is a function static that
// outlives a test, so the callback fixture empties it during set-up. The dynamic list tests share
// no state: they read the list's storage through Items and turn a managed exception into its class
// name through RaisedBy. Both fixtures start the runtime before any managed object is made.
std::vector<std::string>& CallbackRuns()
{
    static std::vector<std::string> runs;
    return runs;
}

// Holds a managed list in a native member and derives from cv::Scanned; DynamicListTest, which has
// no managed member, does without that base.
class CallbackListTest : public ::testing::Test, public cv::Scanned
{
protected:
    void SetUp() override
    {
        // The runtime has to be up before cv::New makes the list two lines below.
        StartKitTestRuntime();
        CallbackRuns().clear();
        m_List = cv::New<EventDelegate::List>();
    }
    // The lambda keeps the pointer, not a copy of the text, so the name must outlive the callback;
    // the string literals passed in this file do.
    static EventDelegate::Callback* Run(const char* name)
    {
        return EventDelegate::Callback::FromLambda([name] { CallbackRuns().push_back(name); });
    }
    EventDelegate::List* m_List = nullptr;
};

TEST_F(CallbackListTest, ACallbackChangingItsOwnListNeitherSkipsNorRepeatsWrongly)
{
    // [A, B] where A removes itself: B runs once, the list ends as [B].
    EventDelegate::List* list = m_List;
    EventDelegate::Callback* a = nullptr;
    a = EventDelegate::Callback::FromLambda([list] {
        CallbackRuns().push_back("A");
        // Removes the entry that is running. B slides from index 1 to 0, so a run that simply
        // stepped on to index 1 would miss it.
        list->RemoveAt(0);
    });
    EventDelegate::Add(list, a);
    EventDelegate::Add(list, Run("B"));
    EventDelegate::Execute(list);
    EXPECT_EQ(CallbackRuns(), (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(list->get_Count(), 1);

    // [A, B] where A inserts X at 0 (once): X runs, A runs again, then B.
    CallbackRuns().clear();
    list->Clear();
    // Serves as a flag that the callback can change: a by-value capture is const inside the
    // lambda, but the list it points at is not. It also limits the insertion to A's first run.
    auto* inserted = cv::New<cv::List<int32_t>>();
    EventDelegate::Add(list, EventDelegate::Callback::FromLambda([list, inserted] {
                           CallbackRuns().push_back("A");
                           if (inserted->get_Count() == 0)
                           {
                               inserted->Add(1);
                               // X takes index 0 and pushes A to 1 and B to 2. The run looks at
                               // index 0 again and finds X, then meets A a second time at 1, which
                               // gives A, X, A, B.
                               list->Insert(0, EventDelegate::New(Run("X")));
                           }
                       }));
    EventDelegate::Add(list, Run("B"));
    EventDelegate::Execute(list);
    EXPECT_EQ(CallbackRuns(), (std::vector<std::string>{"A", "X", "A", "B"}));

    // An entry that clears the list ends the run; entries appended during the run run in it.
    CallbackRuns().clear();
    list->Clear();
    EventDelegate::Add(list, EventDelegate::Callback::FromLambda([list] {
                           CallbackRuns().push_back("clear");
                           list->Clear();
                       }));
    EventDelegate::Add(list, Run("never"));
    EventDelegate::Execute(list);
    EXPECT_EQ(CallbackRuns(), (std::vector<std::string>{"clear"}));
    // The list is empty after the clearing run, so this entry sees a count of 1 and appends once.
    // The log is not cleared in between, which is why "clear" still leads the expected sequence.
    EventDelegate::Add(list, EventDelegate::Callback::FromLambda([list] {
                           CallbackRuns().push_back("append");
                           if (list->get_Count() == 1)
                               EventDelegate::Add(list, Run("appended"));
                       }));
    EventDelegate::Execute(list);
    EXPECT_EQ(CallbackRuns(), (std::vector<std::string>{"clear", "append", "appended"}));
}

TEST_F(CallbackListTest, ARaisingOneShotEntryLeavesAndTheOthersStillRun)
{
    m_List->Add(nullptr);  // null elements are skipped
    EventDelegate::Add(m_List, EventDelegate::Callback::FromLambda([] {
                           CallbackRuns().push_back("raises");
                           cv::ThrowByName("System", "InvalidOperationException", "broken");
                       }),
                       true);
    EventDelegate::Add(m_List, Run("after"));
    // The sink is set through a static call and would outlast this test, so it is put back to null
    // right after the run. Its "reported" must fall between the raising entry and the next one.
    EventDelegate::SetErrorSink([](cv::Str) { CallbackRuns().push_back("reported"); });
    EventDelegate::Execute(m_List);
    EventDelegate::SetErrorSink(nullptr);
    EXPECT_EQ(CallbackRuns(), (std::vector<std::string>{"raises", "reported", "after"}));
    // Three elements went in: the null, the raising one-shot and "after". The one-shot leaves, and
    // the null is passed over but stays, so two remain.
    EXPECT_EQ(m_List->get_Count(), 2) << "the failed one-shot entry left all the same";
    EXPECT_TRUE(EventDelegate::IsValid(m_List));
    EXPECT_FALSE(EventDelegate::IsValid(nullptr));
    EventDelegate::Execute(nullptr);
}

TEST_F(CallbackListTest, EntriesCompareByCallbackAndShareOneHash)
{
    EventDelegate::Callback* a = Run("a");
    EventDelegate* entry = EventDelegate::Set(m_List, a);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->mRawDelegate) << "a callback of no behaviour is a raw entry";
    EXPECT_TRUE(entry->Equals(a));
    EXPECT_FALSE(entry->Equals(Run("other")));
    EXPECT_FALSE(entry->Equals(nullptr)) << "a valid entry is not equal to null";
    EXPECT_EQ(entry->ToString(), cv::Str("[delegate]"));

    auto* empty = cv::New<EventDelegate>();
    EXPECT_TRUE(empty->Equals(nullptr));
    EXPECT_FALSE(empty->get_isValid());
    EXPECT_FALSE(empty->Execute()) << "nothing to call";
    EXPECT_TRUE(empty->ToString().IsNull());
    // Entries that are not equal still share a hash. Equality goes by callback, and a common hash
    // keeps the rule that equal entries hash alike; the price is that a hash table gets no spread
    // from it.
    EXPECT_EQ(empty->GetHashCode(), entry->GetHashCode());

    // Adding an entry without target nor raw delegate adds an empty entry once (one-shot kept).
    auto* list = cv::New<EventDelegate::List>();
    EventDelegate::Add(list, empty, true);
    EXPECT_EQ(list->get_Count(), 0) << "an entry without callback adds nothing";
    EventDelegate::Add(list, entry, true);
    ASSERT_EQ(list->get_Count(), 1);
    // The flag comes from the third argument of Add; the entry handed in was made by Set without
    // it.
    EXPECT_TRUE(list->get_Item(0)->oneShot);
    EXPECT_TRUE(EventDelegate::Remove(list, entry));
    EXPECT_FALSE(EventDelegate::Remove(list, entry));
    EXPECT_EQ(EventDelegate::Set(nullptr, a), nullptr);
    EXPECT_FALSE(EventDelegate::Remove(nullptr, a));
}

class DynamicListTest : public ::testing::Test
{
protected:
    void SetUp() override { StartKitTestRuntime(); }
    // Runs the action and gives the full class name of the managed exception it raised, or
    // "nothing". Managed errors are caught as System::Exception pointers; any other C++ exception
    // passes through and fails the test.
    template <class F>
    static std::string RaisedBy(F&& action)
    {
        try
        {
            action();
        }
        catch (System::Exception* error)
        {
            char name[128];
            cv::GetFullName(error->GetClass(), name, sizeof(name));
            return name;
        }
        return "nothing";
    }
    // Copies the first size slots straight from the storage, since the slots behind them may hold
    // stale values. With a size of 0 the buffer is not touched, so a list whose buffer is null is
    // fine here.
    static std::vector<int32_t> Items(NGUI::DynamicList<int32_t>* list)
    {
        std::vector<int32_t> items;
        for (int32_t i = 0; i < list->size; ++i)
            items.push_back(list->buffer->Elements()[i]);
        return items;
    }
};

TEST_F(DynamicListTest, ANewListIsEmptyAndItsIndexRaisesNullReference)
{
    auto* list = NGUI::DynamicList<System::Object*>::New();
    EXPECT_FALSE(list->Contains(list));
    EXPECT_EQ(list->IndexOf(list), -1);
    EXPECT_FALSE(list->Remove(list));
    EXPECT_EQ(list->Pop(), nullptr);
    list->RemoveAt(0);
    EXPECT_EQ(list->ToArray(), nullptr);
    EXPECT_FALSE(list->GetEnumerator().MoveNext());
    // A new list has no storage yet, so indexing raises a null reference and not an index error.
    // The calls above have to cope with the missing buffer without raising.
    EXPECT_EQ(RaisedBy([&] { list->GetItem(0); }), "System.NullReferenceException");
}

TEST_F(DynamicListTest, GrowsFrom32ByDoublingAndClearKeepsTheStorage)
{
    auto* list = NGUI::DynamicList<int32_t>::New();
    list->Add(7);
    EXPECT_EQ(list->Capacity(), 32);
    // With the 7 already in, the values 1 to 32 make 33 items; the last one no longer fits in 32
    // slots and doubles the storage to 64.
    for (int32_t i = 1; i < 33; ++i)
        list->Add(i);
    EXPECT_EQ(list->Capacity(), 64);
    // The index is checked against the capacity, not the size: 64 is the first slot outside, while
    // 40 lies behind the 33 items yet inside the storage.
    EXPECT_EQ(RaisedBy([&] { list->GetItem(64); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { list->GetItem(-1); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { list->GetItem(40); }), "nothing") << "between size and capacity is readable";
    list->Clear();
    EXPECT_EQ(list->GetItem(0), 7) << "Clear keeps the stale slots";
    for (int32_t i = 0; i < 5; ++i)
        list->Add(i);
    list->Compact();
    EXPECT_EQ(list->Capacity(), 5);
    // The storage is full at 5, and doubling would give only 10, so 32 acts as the least size
    // after growth.
    list->Add(5);
    EXPECT_EQ(list->Capacity(), 32);
    list->ClearAndRelease();
    EXPECT_EQ(list->buffer, nullptr);
}

TEST_F(DynamicListTest, InsertRemoveAndPopKeepOrderAndResetFreedSlots)
{
    auto* list = NGUI::DynamicList<int32_t>::New();
    list->Insert(0, 2);   // on an empty list: appends
    list->Insert(-1, 3);  // negative: appends
    list->Insert(2, 4);   // at size: appends
    list->Insert(0, 1);
    EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 2, 3, 4}));
    // The argument is a value, not an index: the 2 at index 1 goes, and 3 and 4 move down.
    EXPECT_TRUE(list->Remove(2));
    EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(list->GetItem(3), 0) << "the former last slot is reset";
    list->RemoveAt(3);
    list->RemoveAt(-1);
    EXPECT_EQ(list->size, 3);
    EXPECT_EQ(list->Pop(), 4);
    EXPECT_EQ(list->GetItem(2), 0);
    // Pop left two items; two nines and the 28 values of the loop bring the size to 32, exactly
    // the capacity.
    list->Add(9);
    list->Add(9);
    for (int32_t i = 0; i < 28; ++i)
        list->Add(i);
    ASSERT_EQ(list->size, list->Capacity());
    cv::Array<int32_t>* storage = list->buffer;
    // As the array is the list's own storage, a write into it also changes the list.
    EXPECT_EQ(list->ToArray(), storage) << "a full list hands out its own storage";
}

TEST_F(DynamicListTest, SearchesOfClassElementsMeetNullsDifferently)
{
    auto* list = NGUI::DynamicList<System::Object*>::New();
    auto* item = cv::New<EventDelegate>();
    list->Add(nullptr);
    list->Add(item);
    // The null sits in front of the item, so IndexOf meets it first and raises. Remove walks over
    // the same null and finds the item behind it.
    EXPECT_EQ(RaisedBy([&] { list->IndexOf(item); }), "System.NullReferenceException");
    EXPECT_TRUE(list->Remove(item));
    EXPECT_TRUE(list->Remove(nullptr));
    EXPECT_EQ(list->size, 0);

    auto* floats = NGUI::DynamicList<float>::New();
    floats->Add(1.0f);
    floats->Add(std::nanf(""));
    // The == operator is false for two NaNs, so the search must compare in the managed way, where
    // NaN equals NaN.
    EXPECT_EQ(floats->IndexOf(std::nanf("")), 1) << "NaN equals NaN";
    EXPECT_TRUE(floats->Remove(std::nanf("")));
}

TEST_F(DynamicListTest, SortIsStableAndStopsForAnInconsistentComparison)
{
    using Pair = NGUI::DynamicList<int32_t>;
    auto* list = Pair::New();
    for (int32_t value : {3, 1, 2})
        list->Add(value);
    list->Sort(Pair::Comparison::FromLambda([](int32_t a, int32_t b) { return a - b; }));
    EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 2, 3}));

    // Tens compared only: 21 and 20 keep their order.
    list->Clear();
    // Divided by ten the values are 3, 2, 2 and 1, so 21 and 20 tie and must come out in the order
    // they went in.
    for (int32_t value : {31, 21, 20, 10})
        list->Add(value);
    list->Sort(Pair::Comparison::FromLambda([](int32_t a, int32_t b) { return a / 10 - b / 10; }));
    EXPECT_EQ(Items(list), (std::vector<int32_t>{10, 21, 20, 31}));

    // Always "greater": a plain bubble sort would never end.
    auto* calls = cv::New<cv::List<int32_t>>();
    list->Sort(Pair::Comparison::FromLambda([calls](int32_t, int32_t) {
        calls->Add(0);
        return 1;
    }));
    // Four items have three neighbouring pairs, so the limit of 15 calls amounts to five passes.
    EXPECT_LE(calls->get_Count(), 5 * 3);
    EXPECT_EQ(RaisedBy([&] { list->Sort(nullptr); }), "System.NullReferenceException");
    list->Clear();
    list->Add(1);
    EXPECT_EQ(RaisedBy([&] { list->Sort(nullptr); }), "nothing") << "fewer than two: no comparison";
}

TEST_F(DynamicListTest, TheEnumeratorReadsTheListAfreshAndRefusesReset)
{
    auto* list = NGUI::DynamicList<int32_t>::New();
    for (int32_t value : {1, 2, 3, 4})
        list->Add(value);
    std::vector<int32_t> seen;
    auto enumerator = list->GetEnumerator();
    while (enumerator.MoveNext())
    {
        seen.push_back(enumerator.GetCurrent());
        // The list becomes [1, 3, 4] while the enumerator stands at index 1, so the next step
        // reads index 2 and gives 4. The 5 added there is still met, because the size is read at
        // each step.
        if (enumerator.GetCurrent() == 2)
            list->Remove(2);  // 3 moves into the current slot and is not visited
        if (enumerator.GetCurrent() == 4)
            list->Add(5);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 4, 5}));
    EXPECT_FALSE(enumerator.MoveNext());
    auto disposed = list->GetEnumerator();
    disposed.Dispose();
    EXPECT_FALSE(disposed.MoveNext());
    EXPECT_EQ(RaisedBy([&] { disposed.Reset(); }), "System.NotSupportedException");
}
}  // namespace
