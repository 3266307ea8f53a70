/*
 * Exercises core::string through its public interface: where the characters live (inline, on the
 * heap or in external memory), which memory label a string carries, and how capacity changes. Each
 * test builds its own strings, so nothing carries over between tests except the constant text
 * kLong. Several tests compare data pointers before and after a call, because equal text alone
 * cannot tell a moved buffer from a copied one. Others pass a string's own characters back to it,
 * where source and destination overlap or the buffer is replaced during the call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "Runtime/Core/Containers/String.h"

using core::string;

namespace
{
const char* const kLong = "0123456789abcdefghijklmnopqrstuvwxyz";  // 36 characters
}

TEST(StringStorage, FifteenCharactersStayInlineSixteenGoToTheHeap)
{
    string s15("0123456789abcde");
    EXPECT_TRUE(s15.is_inline());
    EXPECT_EQ(s15.capacity(), 15u);
    EXPECT_EQ(s15.get_label(), MemLabel::String);

    // One character past the inline limit of 15. Capacity does not count the terminator: 16
    // characters give capacity 16, yet index 16 must still be readable as NUL.
    string s16("0123456789abcdef");
    EXPECT_FALSE(s16.is_inline());
    EXPECT_TRUE(s16.owns_data());
    EXPECT_EQ(s16.capacity(), 16u);
    EXPECT_EQ(s16.size(), 16u);
    EXPECT_EQ(s16.c_str()[16], '\0');
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s16.c_str()) % 16, 0u);
    EXPECT_STREQ(s16.c_str(), "0123456789abcdef");
}

TEST(StringStorage, ConstructorsKeepTheirLabelAndLength)
{
    // The NUL in the middle shows that the length comes from the argument and not from a scan. The
    // check uses memcmp because a C string comparison would stop after the 'a'.
    const char withNul[] = {'a', 0, 'b'};
    string b = string::ConstructFromBuffer(withNul, 3, MemLabel::Utility);
    EXPECT_EQ(b.size(), 3u);
    EXPECT_EQ(b.get_label(), MemLabel::Utility);
    EXPECT_EQ(std::memcmp(b.data(), withNul, 3), 0);

    string l = string::ConstructWithLabel("abc", MemLabel::Manager);
    EXPECT_EQ(l, "abc");
    EXPECT_EQ(l.get_label(), MemLabel::Manager);

    std::string std("from std");
    string f = string::ConstructFromStdString(std, MemLabel::STL);
    EXPECT_EQ(f, "from std");
    EXPECT_EQ(f.get_label(), MemLabel::STL);

    string n(static_cast<const char*>(nullptr));
    EXPECT_TRUE(n.empty());

    string copy(l);
    EXPECT_EQ(copy.get_label(), MemLabel::Manager);  // copies take the source's label
    EXPECT_EQ(l.substr(1).get_label(), MemLabel::Manager);
}

TEST(StringAssign, OwnCharactersFromAnOffsetGiveTheTailInPlace)
{
    for (const char* text : {"abcdefghij", kLong})  // inline and heap
    {
        string s(text);
        const char* before = s.c_str();
        size_t cap = s.capacity();
        // Source and destination overlap here, shifted by two characters, so the copy has to cope
        // with overlap. The unchanged pointer and capacity show that no new buffer was taken.
        s.assign(s.c_str() + 2, s.size() - 2);
        EXPECT_STREQ(s.c_str(), text + 2);
        EXPECT_EQ(s.c_str(), before);
        EXPECT_EQ(s.capacity(), cap);
    }
    // A length running past the own text is clamped to it.
    string s(kLong);
    // Only 36 - 30 = 6 characters remain after the offset, so the requested 100 shrinks to 6.
    s.assign(s.c_str() + 30, 100);
    EXPECT_EQ(s, "uvwxyz");
}

TEST(StringAssign, SizesExactlyAndSwitchesBackInline)
{
    string s(MemLabel::Manager);
    s.assign(kLong);
    EXPECT_EQ(s.capacity(), 36u);
    s.assign("short");
    EXPECT_EQ(s.capacity(), 36u);  // room enough: copied in place
    EXPECT_EQ(s, "short");

    string other(MemLabel::Utility);
    // Sizing follows the 5 characters of the text and not the source's capacity of 36, which is
    // why the copy ends up inline.
    other = s;
    EXPECT_EQ(other.get_label(), MemLabel::Utility);  // assignment keeps the own label
    EXPECT_TRUE(other.is_inline());

    s.SetCapacity(5);
    EXPECT_TRUE(s.is_inline());
    EXPECT_EQ(s, "short");
}

TEST(StringAssign, SetCapacityOfTenCharacterHeapStringMovesItInline)
{
    string s(kLong);
    // Shrinking with resize keeps the heap buffer even though 10 characters would fit inline. It
    // takes SetCapacity to move the text back.
    s.resize(10);
    EXPECT_FALSE(s.is_inline());
    s.SetCapacity(10);
    EXPECT_TRUE(s.is_inline());
    EXPECT_EQ(s, "0123456789");
    s.SetCapacity(40);
    EXPECT_EQ(s.capacity(), 40u);
    EXPECT_EQ(s, "0123456789");
    s.SetCapacity(3);  // never below the size
    EXPECT_EQ(s, "0123456789");

    // EnsureCapacity sizes exactly and only grows.
    string e;
    e.EnsureCapacity(10);
    EXPECT_TRUE(e.is_inline());
    e.EnsureCapacity(20);
    EXPECT_EQ(e.capacity(), 20u);
    // A request below the current capacity is ignored, so 20 stays. SetCapacity differs, as it can
    // also shrink.
    e.EnsureCapacity(18);
    EXPECT_EQ(e.capacity(), 20u);
    string x = string::CreateExternal(kLong, 20);
    x.EnsureCapacity(20);  // an external text counts its size as capacity and becomes owned
    EXPECT_TRUE(x.owns_data());
    EXPECT_EQ(x.capacity(), 20u);
    EXPECT_EQ(x, string(kLong, size_t(20)));
}

TEST(StringAppend, GrowsGeometricallyAndHandlesOwnCharacters)
{
    string s("0123456789");
    // The source pointer refers to the inline storage that this call replaces, since 20 characters
    // exceed 15. The characters must be read before that storage is reused.
    s.append(s.c_str(), s.size());
    EXPECT_EQ(s, "01234567890123456789");
    EXPECT_EQ(s.capacity(), 30u);  // max(2 * 15, 20)

    // Appending the own text when the buffer must move.
    string h(kLong);
    EXPECT_EQ(h.capacity(), 36u);
    h.append(h.c_str(), h.size());
    EXPECT_EQ(h.size(), 72u);
    // Doubling and the needed size agree here: max(2 * 36, 36 + 36) = 72.
    EXPECT_EQ(h.capacity(), 72u);
    EXPECT_EQ(h.substr(0, 36), kLong);
    EXPECT_EQ(h.substr(36), kLong);

    // One character at a time through resize without the flag grows exactly.
    string p;
    // Lengths 1 to 15 stay inline, and from 16 on each step asks for just the new length, ending
    // at 20. Geometric growth would have jumped to 30 at the sixteenth character.
    for (int i = 0; i < 20; ++i)
    {
        p.resize(p.size() + 1);
        p[p.size() - 1] = 'x';
    }
    EXPECT_EQ(p.capacity(), 20u);
    EXPECT_EQ(p, string(20, 'x'));

    string e("abc");
    e.append("", 0);
    e += 'd';
    e += string("ef");
    e += "g";
    EXPECT_EQ(e, "abcdefg");
}

TEST(StringExternal, CopiesShareTheReferenceUntilOneIsTerminated)
{
    const char chars[] = {'h', 'e', 'l', 'l', 'o', 'X', 'Y'};  // not terminated after "hello"
    string a = string::CreateExternal(chars, 5);
    EXPECT_TRUE(a.is_external());
    EXPECT_EQ(a.capacity(), 5u);
    EXPECT_EQ(std::as_const(a).data(), chars);  // the const view never allocates

    // Copy construction and assignment both pass on the reference to the foreign characters
    // instead of duplicating them.
    string b(a);
    EXPECT_TRUE(b.is_external());
    EXPECT_EQ(std::as_const(b).data(), chars);
    string c;
    c = a;
    EXPECT_TRUE(c.is_external());

    // The byte after "hello" is 'X', so a terminated text needs a private copy. Only b converts; a
    // goes on referring to the array.
    EXPECT_STREQ(b.c_str(), "hello");
    EXPECT_FALSE(b.is_external());
    EXPECT_NE(std::as_const(b).data(), chars);
    EXPECT_TRUE(a.is_external());
    EXPECT_EQ(std::as_const(a).data(), chars);

    // resize of an external string never writes the NUL into the foreign characters.
    a.resize(3);
    EXPECT_FALSE(a.is_external());
    EXPECT_EQ(a, "hel");
    // Index 3 is where the terminator of the three-character text would have landed.
    EXPECT_EQ(chars[3], 'l');

    // Changes through erase and operator[] make it owned first.
    string d = string::CreateExternal(chars, 7);
    // Done in place, the erase would shift "XY" down over the 'h' that is checked below.
    d.erase(0, 5);
    EXPECT_EQ(d, "XY");
    EXPECT_EQ(chars[0], 'h');

    string big = string::CreateExternal(kLong, 36);
    big.append("!");
    EXPECT_EQ(big.size(), 37u);
    EXPECT_TRUE(big.owns_data());
    EXPECT_EQ(big.substr(0, 36), kLong);

    // A const external string still hands out a terminated text.
    const string k = string::CreateExternal(chars, 2);
    EXPECT_STREQ(k.c_str(), "he");

    string z;
    // A null pointer wins over the length of 4 and leaves an empty inline string.
    z.AssignExternal(nullptr, 4);
    EXPECT_TRUE(z.empty());
    EXPECT_TRUE(z.is_inline());
}

TEST(StringSwap, KeepsEachLabel)
{
    string a(kLong, 36, MemLabel::Manager);
    string b("short", 5, MemLabel::Utility);
    // The labels differ and each stays with its string, so the texts change sides while the labels
    // do not.
    a.swap(b);
    EXPECT_EQ(a, "short");
    EXPECT_EQ(b, kLong);
    EXPECT_EQ(a.get_label(), MemLabel::Manager);
    EXPECT_EQ(b.get_label(), MemLabel::Utility);

    // Same label and both on the heap: buffers are exchanged.
    string c(kLong);
    string d("another text on the heap");
    const char* cd = c.data();
    c.swap(d);
    EXPECT_EQ(d.data(), cd);
    EXPECT_EQ(c, "another text on the heap");
}

TEST(StringMove, TakesBuffersOnlyWithTheSameLabel)
{
    string a(kLong);
    const char* ad = a.data();
    // Both strings carry the same label, so the heap buffer changes owner without a copy: the
    // pointer is the same and the source is left empty.
    string b(std::move(a));
    EXPECT_EQ(b.data(), ad);
    EXPECT_TRUE(a.empty());

    string c(MemLabel::Manager);
    c = std::move(b);
    EXPECT_EQ(c, kLong);
    EXPECT_NE(c.data(), ad);  // copied: the buffer belongs to label 66
    EXPECT_EQ(c.get_label(), MemLabel::Manager);

    string d;
    // Inline characters live inside the object itself, so there is no buffer to take over.
    string e("inline");
    d = std::move(e);
    EXPECT_EQ(d, "inline");
}

TEST(StringEdit, EraseInsertReplaceAndResize)
{
    string s("hello world");
    // The count of 100 is cut to the 6 characters after index 5.
    s.erase(5, 100);
    EXPECT_EQ(s, "hello");
    s.erase(10, 1);  // past the end: nothing
    EXPECT_EQ(s, "hello");
    s.insert(0, "<<");
    s.insert(s.size(), ">>");
    // The text is "<<hello>>" at this point. Inserting its first two characters at index 2 shifts
    // the tail while the source lies in the same buffer.
    s.insert(2, s.c_str(), 2);  // own characters
    EXPECT_EQ(s, "<<<<hello>>");
    string own("abcdef");
    own.insert(0, own.c_str() + 3, 100);  // own characters: clamped to the text
    EXPECT_EQ(own, "defabcdef");
    // Index 6 of "defabcdef" starts the last "def". The count is clamped to 3, so the same three
    // characters replace the first three and the text stays as it was.
    own.replace(0, 3, own.c_str() + 6, 100);
    EXPECT_EQ(own, "defabcdef");
    own.replace(0, 1, "");
    EXPECT_EQ(own, "efabcdef");
    s.replace(4, 5, "bye");
    EXPECT_EQ(s, "<<<<bye>>");
    // Growing from 9 to 9 - 4 + 23 = 28 characters, the text leaves the inline storage in the
    // middle of a replace, and the tail "bye>>" must come along.
    s.replace(0, 4, "a long replacement text");
    EXPECT_EQ(s, "a long replacement textbye>>");
    s.erase(s.begin());
    EXPECT_EQ(s, " long replacement textbye>>");
    // The fill character matters only when growing; this call cuts, and the next one pads with
    // three dashes.
    s.resize(5, '-');
    EXPECT_EQ(s, " long");
    s.resize(8, '-');
    EXPECT_EQ(s, " long---");
    s.pop_back();
    s.push_back('!');
    EXPECT_EQ(s, " long--!");
    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_STREQ(s.c_str(), "");
    s.assign(3, 'z');
    EXPECT_EQ(s, "zzz");
    s.Deallocate();
    EXPECT_TRUE(s.is_inline());
    EXPECT_TRUE(s.empty());
}

TEST(StringSearch, FindFamily)
{
    // The indices are a0 b1 c2 a3 b4 c5, then spaces at 6 and 7, so the size is 8.
    const string s("abcabc  ");
    const size_t npos = string::npos;
    // Each row holds a result and the expected index. "c  x" at 5 matches three characters and
    // then runs out of text, giving npos. An empty set excludes nothing, so find_first_not_of
    // returns its start, 4, and find_last_not_of clamps 100 to the last index, 7. Starting at 8,
    // the size, finds nothing.
    struct Case
    {
        size_t got, want;
    } cases[] = {
        {s.find("bc"), 1},
        {s.find("bc", 2), 4},
        {s.find("", 3, 0), 3},  // empty needle: the start position
        {s.find("c  x", 5, 4), npos},
        {s.find("abc", 6), npos},
        {s.find('c'), 2},
        {s.find('c', 3), 5},
        {s.rfind("abc"), 3},
        {s.rfind('a', 2), 0},
        {s.find_first_of("cb"), 1},
        {s.find_first_not_of("ab"), 2},
        {s.find_first_not_of("abc "), npos},
        {s.find_first_not_of("", 4), 4},
        {s.find_first_not_of("a", 8), npos},
        {s.find_last_not_of(" "), 5},
        {s.find_last_not_of("", 100), 7},
        {s.find_last_of("a"), 3},
        {s.find_last_of("a", 2), 0},
        {s.find_last_of(""), npos},
        {string().find_last_not_of(" "), npos},
        {string().find_last_of("a"), npos},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(StringCompare, UnsignedBytesAndShorterPrefixFirst)
{
    EXPECT_LT(string("abc"), string("abcd"));
    EXPECT_GT(string("b"), string("abcd"));
    // 0xff must count as 255, above 'a' at 97. Compared as signed char it would be -1 and sort
    // first.
    EXPECT_LT(string("a"), string("\xff"));
    EXPECT_FALSE(string("abc") < string("abc"));
    EXPECT_EQ(string("abc").compare("abc"), 0);
    EXPECT_EQ(string("abc"), "abc");
    EXPECT_NE(string("abc"), "abd");
    EXPECT_NE(string("abc"), string("ab"));
    const char nul2[] = {'a', 0};
    EXPECT_NE(string(nul2, size_t(2)), "a");  // sizes differ

    // The keys go in unsorted, so the iteration order comes from operator< alone: "aa", then "ab",
    // then its extension "abc".
    std::map<string, int> m{{"abc", 3}, {"aa", 1}, {"ab", 2}};
    auto it = m.begin();
    EXPECT_EQ(it->first, "aa");
    ++it;
    EXPECT_EQ(it->first, "ab");
    ++it;
    EXPECT_EQ(it->first, "abc");

    std::unordered_map<string, int> h;
    // Insertion and lookup use separate temporaries, so equal texts must hash alike for the count
    // to be 1.
    h[string("key")] = 4;
    EXPECT_EQ(h.count(string("key")), 1u);
}

TEST(StringConcat, OperatorPlusTakesTheLeftLabel)
{
    string a("left ", 5, MemLabel::Manager);
    string r = a + "right";
    EXPECT_EQ(r, "left right");
    EXPECT_EQ(r.get_label(), MemLabel::Manager);
    // The 5 + 5 = 10 characters fit inline, hence the inline capacity of 15.
    EXPECT_EQ(r.capacity(), 15u);
    string big = string(kLong) + kLong;
    EXPECT_EQ(big.capacity(), 72u);  // reserved exactly
    EXPECT_EQ("x" + string("y") + 'z', "xyz");
}
