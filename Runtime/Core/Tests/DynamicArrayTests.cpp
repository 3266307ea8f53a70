#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"

// A label in braces would pick the initializer-list constructor and make one element holding the
// label's number: the brace form with a label does not compile, in any element type a label
// converts to, and the forms that mean a label or elements still do.
namespace
{
template <class Array>
concept BracesTakeALabel = requires { Array{MemLabel::Test}; };
template <class Array>
concept BracesTakeLabels = requires { Array{MemLabel::Test, MemLabel::Utility}; };
template <class Array>
concept CopyListTakesALabel = requires(void (*take)(Array)) { take({MemLabel::Test}); };
template <class Array>
concept AssignmentTakesALabel = requires(Array& array) { array = {MemLabel::Test}; };
}  // namespace
static_assert(!BracesTakeALabel<dynamic_array<uint8_t>> && !BracesTakeALabel<dynamic_array<int32_t>> &&
              !BracesTakeALabel<dynamic_array<int64_t>> && !BracesTakeALabel<dynamic_array<uint32_t>> &&
              !BracesTakeALabel<dynamic_array<double>>);
static_assert(!BracesTakeLabels<dynamic_array<int32_t>> && !CopyListTakesALabel<dynamic_array<uint8_t>> &&
              !AssignmentTakesALabel<dynamic_array<uint8_t>>);
// Elements a label does not convert to: braces name the label, as member initialisers write it.
struct BraceLabelRecord
{
    int32_t value;
};
static_assert(requires { dynamic_array<BraceLabelRecord>{MemLabel::Test}; } &&
              requires { dynamic_array<core::string>{MemLabel::Test}; });
static_assert(requires { dynamic_array<uint8_t>(MemLabel::Test); } &&
              requires { dynamic_array<int32_t>{1, 2, 3}; } && requires { dynamic_array<uint8_t>{uint8_t(1)}; } &&
              requires { dynamic_array<int32_t>({4, 5}, MemLabel::Test); });

TEST(DynamicArrayGrowth, PushBackDoublesFromOne)
{
    dynamic_array<int> a;
    EXPECT_EQ(a.get_label(), MemLabel::DynamicArray);
    EXPECT_EQ(a.data(), nullptr);
    const size_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
    {
        a.push_back(static_cast<int>(i));
        EXPECT_EQ(a.capacity(), expected[i]) << "after element " << i;
    }
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], static_cast<int>(i));
    // Pushing an element of the array itself while it reallocates.
    dynamic_array<int> b;
    b.push_back(7);
    b.push_back(b[0]);
    b.push_back(b[1]);
    EXPECT_EQ(b.size(), 3u);
    EXPECT_EQ(b[2], 7);
}

TEST(DynamicArrayGrowth, ResizeDoublesUnlessExactReserveIsExact)
{
    struct Case
    {
        size_t to;
        bool exact;
        size_t capacity;
    } cases[] = {{11, false, 20}, {25, false, 25}, {11, true, 11}, {10, false, 10}, {3, false, 10}};
    for (const Case& c : cases)
    {
        dynamic_array<uint32_t> a(MemLabel::Utility);
        a.reserve(10);
        EXPECT_EQ(a.capacity(), 10u);
        a.resize(c.to, c.exact);
        EXPECT_EQ(a.size(), c.to);
        EXPECT_EQ(a.capacity(), c.capacity) << "resize to " << c.to << (c.exact ? " exact" : "");
    }
    dynamic_array<uint64_t> r;
    r.reserve(5);
    r.reserve(3);
    EXPECT_EQ(r.capacity(), 5u);
    r.resize_initialized(4, 9);
    EXPECT_EQ(r[3], 9u);
    r.shrink_to_fit();
    EXPECT_EQ(r.capacity(), 4u);
    r.clear_dealloc();
    EXPECT_EQ(r.data(), nullptr);
    EXPECT_EQ(r.capacity(), 0u);
}

TEST(DynamicArrayView, FirstGrowthCopiesAndForeignMemoryIsNeverTouched)
{
    int foreign[4] = {1, 2, 3, 99};
    {
        dynamic_array<int> v;
        v.assign_external(foreign, 3);
        EXPECT_FALSE(v.owns_data());
        EXPECT_EQ(v.capacity(), 3u);
        v.shrink_to_fit();  // changes nothing on a view
        EXPECT_EQ(v.data(), foreign);
        EXPECT_FALSE(v.owns_data());

        v.push_back(4);
        EXPECT_TRUE(v.owns_data());
        EXPECT_NE(v.data(), foreign);
        EXPECT_EQ(v.capacity(), 6u);
        EXPECT_EQ(v.size(), 4u);
        EXPECT_EQ(v[0], 1);
        EXPECT_EQ(v[2], 3);
        EXPECT_EQ(v[3], 4);
    }
    EXPECT_EQ(foreign[3], 99);

    {
        // Destroying a view frees nothing (the stack array would make the allocator fail).
        dynamic_array<int> v;
        v.assign_external(foreign, 4);
    }
    {
        // Erasing from a view works on a copy of its own.
        dynamic_array<int> v;
        v.assign_external(foreign, 4);
        v.erase(v.begin());
        EXPECT_TRUE(v.owns_data());
        EXPECT_EQ(v.size(), 3u);
        EXPECT_EQ(v[0], 2);
        // A shrinking resize of a view just shortens it.
        dynamic_array<int> w;
        w.assign_external(foreign, 4);
        w.resize(2);
        w.resize(3);
        EXPECT_TRUE(w.owns_data());
        EXPECT_EQ(w[1], 2);
    }
    EXPECT_EQ(foreign[0], 1);
    EXPECT_EQ(foreign[3], 99);
}

TEST(DynamicArrayCopy, LabelsAndContents)
{
    dynamic_array<int> a{1, 2, 3};
    a.set_label(MemLabel::Manager);  // refused: there is storage of the old label
    EXPECT_EQ(a.get_label(), MemLabel::DynamicArray);

    dynamic_array<int> m(MemLabel::Manager);
    m.assign(a);
    EXPECT_EQ(m, a);
    EXPECT_EQ(m.get_label(), MemLabel::Manager);
    EXPECT_EQ(m.capacity(), 3u);

    dynamic_array<int> c(m);
    EXPECT_EQ(c.get_label(), MemLabel::Manager);
    c = a;
    EXPECT_EQ(c.get_label(), MemLabel::Manager);

    dynamic_array<int> moved(std::move(m));
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(moved.get_label(), MemLabel::Manager);
    dynamic_array<int> other;  // label 68: the Manager block is copied, not adopted
    other = std::move(moved);
    EXPECT_EQ(other.get_label(), MemLabel::DynamicArray);
    EXPECT_EQ(other, a);

    a.insert(a.begin() + 1, 10);
    a.insert(a.end(), a.begin(), a.begin() + 2);  // own elements
    const int want[] = {1, 10, 2, 3, 1, 10};
    ASSERT_EQ(a.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(a[i], want[i]);
    a.erase(a.begin() + 1, a.begin() + 3);
    a.erase_swap_back(a.begin());
    EXPECT_EQ(a, (dynamic_array<int>{10, 3, 1}));
    a.pop_back();
    EXPECT_EQ(a.back(), 3);

    // Assigning a range of the array's own elements.
    dynamic_array<int> self{1, 2, 3, 4, 5};
    self.assign(self.begin() + 2, self.end());
    EXPECT_EQ(self, (dynamic_array<int>{3, 4, 5}));
    dynamic_array<core::string> strings{core::string("x"), core::string("a text long enough for the heap")};
    strings.assign(strings.begin() + 1, strings.end());
    ASSERT_EQ(strings.size(), 1u);
    EXPECT_EQ(strings[0], "a text long enough for the heap");
}

TEST(DynamicArrayElements, StringsAreCopiedAndDestroyedProperly)
{
    const char* longText = "a text long enough to live on the heap";
    dynamic_array<core::string> a;
    for (int i = 0; i < 9; ++i)
        a.push_back(core::string(longText));
    a.emplace_back("short");
    a.insert(a.begin(), core::string("first"));
    dynamic_array<core::string> b(a);
    a.erase(a.begin() + 1, a.begin() + 5);
    a.resize(3);
    a.resize(4);
    EXPECT_EQ(a[0], "first");
    EXPECT_EQ(a[2], longText);
    EXPECT_TRUE(a[3].empty());
    EXPECT_EQ(b.size(), 11u);
    EXPECT_EQ(b[10], "short");
    EXPECT_EQ(b[5], longText);
}

TEST(DynamicArrayElements, AlignmentArgumentIsHonoured)
{
    dynamic_array<uint8_t, 64> a;
    a.resize(3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.data()) % 64, 0u);
    struct alignas(32) Wide
    {
        float v[8];
    };
    dynamic_array<Wide> w;
    w.resize(5);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w.data()) % 32, 0u);
}
