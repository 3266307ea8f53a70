/*
 * Checks the engine's hash maps and sets, string-keyed ordered containers, aligned byte buffer and
 * UTF-16 text. A recurring concern is the memory label: which one a container starts with, and
 * whether a copy takes over the source's. The tests share no state, but the steps inside one build
 * on each other; the first map, for example, is filled, thinned out, grown and then swapped, and
 * later checks rely on the keys left by earlier steps.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/AlignedByteBuffer.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/StringMap.h"
#include "Runtime/Core/Containers/Utf16Text.h"

TEST(IntHashMap, InstanceIdMapShape)
{
    // The first two arguments are the keys that mark empty and deleted buckets, so neither may be
    // stored. The last is an expected element count: 1000 has to give at least 1024 buckets.
    core::IntHashMap<void*> map(-1, -2, MemLabel::BaseObject, 1000);
    EXPECT_EQ(map.get_label(), MemLabel::BaseObject);
    EXPECT_EQ(map.bucket_count() & (map.bucket_count() - 1), 0u);  // a power of two
    EXPECT_GE(map.bucket_count(), 1024u);

    int objects[64];
    for (int i = 0; i < 64; ++i)
        map.insert(std::make_pair(-2 * (i + 2), &objects[i]));  // negative even ids; -2 is the deleted key
    EXPECT_EQ(map.size(), 64u);
    // Index i is stored under -2 * (i + 2), so the keys run from -4 to -130 and -10 belongs to
    // index 3.
    EXPECT_EQ(map.find(-10)->second, &objects[3]);
    EXPECT_TRUE(map.find(10) == map.end());
    EXPECT_FALSE(map.insert(std::make_pair(-10, nullptr)).second);  // already there

    for (int i = 0; i < 64; i += 2)
        EXPECT_EQ(map.erase(-2 * (i + 2)), 1u);
    // This key was removed by the loop above, so a second erase finds nothing.
    EXPECT_EQ(map.erase(-4), 0u);
    size_t seen = 0;
    for (auto it = map.begin(); it != map.end(); ++it)  // deleted and empty buckets are skipped
    {
        EXPECT_NE(it->first, -1);
        EXPECT_NE(it->first, -2);
        // Turns the key back into its index: -6 gives 6 / 2 - 2 = 1. Even indices were erased, so
        // each survivor must be odd.
        EXPECT_EQ(((-it->first) / 2 - 2) % 2, 1);
        ++seen;
    }
    EXPECT_EQ(seen, 32u);

    // Growing moves the entries to new buckets; the survivors must still be found there.
    map.resize(5000);
    EXPECT_GE(map.bucket_count(), 8192u);
    EXPECT_EQ(map.find(-6)->second, &objects[1]);

    core::IntHashMap<void*> other(-1, -2, MemLabel::BaseObject);
    other[7] = &objects[0];
    map.swap(other);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(other.size(), 32u);
    other.clear();
    EXPECT_TRUE(other.empty());
    EXPECT_TRUE(other.find(-6) == other.end());
}

TEST(IntHashMap, SixtyFourBitKeysAndSets)
{
    core::UInt64HashMap<int> map(~0ull, ~0ull - 1, MemLabel::STL);
    // The third and fourth keys equal the first two in their low 32 bits. A map that cut keys to
    // 32 bits would end up with three entries instead of five.
    const uint64_t keys[] = {0, 1, 1ull << 32, (1ull << 32) + 1, 0x123456789abcdefull};
    for (int i = 0; i < 5; ++i)
        map[keys[i]] = i;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(map[keys[i]], i);
    EXPECT_EQ(map.size(), 5u);

    core::IntHashSet set(0, -1);
    set.insert(5);
    set.insert(5);
    set.insert(9);
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(set.count(9), 1u);

    // The integer hash spreads neighbouring keys over the low bits used for bucket selection.
    std::vector<int> hits(16, 0);
    // 1600 keys over 16 slots average 100 each, so the bound of 50 allows some unevenness but no
    // badly starved slot.
    for (uint32_t k = 0; k < 1600; ++k)
        ++hits[core::HashInt32(k) & 15];
    for (int h : hits)
        EXPECT_GT(h, 50);
}

TEST(StringKeyedContainers, OrderIsUnsignedBytesShorterFirst)
{
    core::string_map<int> map{core::string_map<int>::allocator_type(MemLabel::Utility)};
    EXPECT_EQ(map.get_allocator().get_label(), MemLabel::Utility);
    map[core::string("abc")] = 3;
    map[core::string("ab")] = 2;
    map[core::string("aa")] = 1;
    // As a signed char this byte would be negative and sort first; compared as unsigned it is 255
    // and comes last.
    map[core::string("\xff")] = 4;
    std::vector<core::string> order;
    for (const auto& entry : map)
        order.push_back(entry.first);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], "aa");
    EXPECT_EQ(order[1], "ab");
    EXPECT_EQ(order[2], "abc");
    EXPECT_EQ(order[3], "\xff");

    core::string_set set;
    set.insert(core::string("b"));
    set.insert(core::string("abcd"));
    // Length only decides when one string is a prefix of the other; here the first byte settles
    // it, though "abcd" is longer.
    EXPECT_EQ(*set.begin(), "abcd");
    EXPECT_EQ(set.get_allocator().get_label(), MemLabel::STL);

    // Vectors of engine strings copy and destroy their elements properly.
    std::vector<core::string> strings(3, core::string("an element long enough for the heap"));
    std::vector<core::string> copy = strings;
    copy.resize(10);
    EXPECT_EQ(copy[2], strings[0]);
    EXPECT_TRUE(copy[9].empty());
}

TEST(AlignedByteBuffer, CopyTakesLabelCapacityAndTag)
{
    AlignedByteBuffer a(MemLabel::Manager);
    ASSERT_TRUE(a.reserve(100));
    ASSERT_TRUE(a.append("hello", 5));
    a.set_tag(0x1234);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.data()) % 64, 0u);

    AlignedByteBuffer b(a);
    EXPECT_EQ(b.get_label(), MemLabel::Manager);
    // The copy takes the reserved 100 bytes, not just the five in use.
    EXPECT_EQ(b.capacity(), 100u);
    EXPECT_EQ(b.size(), 5u);
    EXPECT_EQ(b.tag(), 0x1234u);
    EXPECT_EQ(std::memcmp(b.data(), "hello", 5), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data()) % 64, 0u);

    // Appending the own bytes when the block must move.
    AlignedByteBuffer c;
    ASSERT_TRUE(c.append("0123456789", 10));
    // The source lies in the buffer's own block, so its bytes must be read before that block is
    // released.
    ASSERT_TRUE(c.append(c.data(), c.size()));
    EXPECT_EQ(std::memcmp(c.data(), "01234567890123456789", 20), 0);

    AlignedByteBuffer empty;
    AlignedByteBuffer emptyCopy(empty);
    EXPECT_EQ(emptyCopy.data(), nullptr);
    c = a;
    // Unlike the copy constructor, assignment keeps the target's own label and takes only the
    // contents.
    EXPECT_EQ(c.get_label(), MemLabel::DynamicArray);
    EXPECT_EQ(c.size(), 5u);
}

TEST(Utf16Text, ConversionOwnershipAndManagedReference)
{
    // A, e-acute, euro, emoji: a character above U+FFFF is a surrogate pair.
    Utf16Text t("A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", MemLabel::UTF16String);
    // The first three characters take one unit each and the emoji two.
    ASSERT_EQ(t.length(), 5);
    EXPECT_TRUE(t.owns());
    const uint16_t want[] = {0x41, 0xe9, 0x20ac, 0xd83d, 0xde00, 0};
    // The expected array ends in 0, so this also checks the terminator, which length does not
    // count.
    EXPECT_EQ(std::memcmp(t.text(), want, sizeof(want)), 0);

    Utf16Text copy(t, MemLabel::Utility);
    EXPECT_EQ(copy.get_label(), MemLabel::Utility);
    EXPECT_NE(copy.text(), t.text());
    EXPECT_EQ(std::memcmp(copy.text(), want, sizeof(want)), 0);

    Utf16Text empty("", MemLabel::UTF16String);
    EXPECT_EQ(empty.text(), nullptr);
    EXPECT_FALSE(empty.owns());
    // The target owned a block until now; assigning an empty text must leave it with a null
    // pointer, not an empty block.
    copy = empty;
    EXPECT_EQ(copy.text(), nullptr);
    EXPECT_EQ(copy.length(), 0);

    // Ill-formed UTF-8 (bad continuation, overlong form, encoded surrogate, bad lead byte): one
    // U+FFFD for each maximal ill-formed subpart, the rest kept.
    struct Bad
    {
        const char* utf8;
        std::u16string units;
    } bad[] = {{"\xc3(", u"\uFFFD("}, {"\xc0\xaf", u"\uFFFD\uFFFD"}, {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"}, {"\xff", u"\uFFFD"}};
    // In the first row \xc3 needs a continuation byte and "(" is none, so one U+FFFD appears and
    // "(" is kept. In the third, \xa0 may not follow \xed, so all three bytes fail separately.
    for (const Bad& b : bad)
    {
        Utf16Text m(b.utf8, MemLabel::UTF16String);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(m.text()), static_cast<size_t>(m.length())), b.units)
            << b.utf8;
    }
    // A sequence cut off by the end is one U+FFFD after what came before it.
    Utf16Text cut("ab\xe2\x82", MemLabel::UTF16String);
    // The two last bytes are a valid start of a three-byte sequence, so they count as one subpart:
    // 2 + 1 = 3 units.
    EXPECT_EQ(cut.length(), 3);
    EXPECT_EQ(cut.text()[2], 0xfffd);
    EXPECT_EQ(cut.text()[3], 0);

    const uint16_t managed[] = {'h', 'i'};
    Utf16Text r;
    // The text points straight at the caller's array, which has no terminator and must outlive
    // this use. Copying such a reference below gives a text that owns its block.
    r.AssignManaged(managed, 2);
    EXPECT_EQ(r.text(), managed);
    EXPECT_FALSE(r.owns());
    Utf16Text owned(r);
    EXPECT_TRUE(owned.owns());
    // A null pointer overrides the length passed with it.
    r.AssignManaged(nullptr, 5);
    EXPECT_EQ(r.length(), 0);
}
