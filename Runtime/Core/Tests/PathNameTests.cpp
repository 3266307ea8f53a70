// Path-name arithmetic: joining, splitting, extensions, prefixes and rebasing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Core/Utilities/PathNameUtility.h"

namespace
{
// Copies by length into a standard string, which the test macros can compare with a literal and
// print.
std::string S(const core::string& s)
{
    return std::string(s.data(), s.size());
}

struct TwoArgCase
{
    const char* a;
    const char* b;
    const char* expected;
};

struct OneArgCase
{
    const char* path;
    const char* expected;
};
}  // namespace

TEST(PathNameTests, AppendPathName_JoinsWithExactlyOneSlashAtTheJoint)
{
    // At most one slash is dropped and at most one added: "a//" and "/b" meet with three and keep
    // two. An empty side brings no slash, so "a" with "" stays "a".
    const TwoArgCase cases[] = {
        {"a/", "/b", "a/b"},   {"a", "b", "a/b"},     {"a", "", "a"},       {"", "b", "b"},
        {"", "", ""},          {"a//", "/b", "a//b"}, {"a/", "b", "a/b"},   {"a", "/b", "a/b"},
        {"/", "/", "/"},       {"/", "x", "/x"},      {"dir/sub", "file.txt", "dir/sub/file.txt"},
    };
    for (const TwoArgCase& c : cases)
    {
        const core::string result = AppendPathName(core::string(c.a), core::string(c.b));
        EXPECT_EQ(S(result), c.expected) << "'" << c.a << "' + '" << c.b << "'";
        // The label says which memory category the string's storage is charged to, so it is
        // checked along with the text.
        EXPECT_EQ(result.get_label(), MemLabel::String);
    }
}

TEST(PathNameTests, AppendPathName_ResultTakesStringLabelWhateverTheInputs)
{
    // Both inputs carry a label other than the expected one, so a result that merely took over an
    // operand would show. The empty operand is the tempting case for that.
    const core::string a = core::string::ConstructWithLabel("some/long/directory/name", MemLabel::File);
    const core::string empty(MemLabel::File);
    EXPECT_EQ(AppendPathName(a, empty).get_label(), MemLabel::String);
    EXPECT_EQ(AppendPathName(empty, a).get_label(), MemLabel::String);
    EXPECT_EQ(AppendPathName(a, a).get_label(), MemLabel::String);
}

TEST(PathNameTests, Extensions)
{
    // The extension is what follows the last dot of the last component. The dot in "dir.d/file"
    // belongs to a directory and does not count, while a leading dot as in ".profile" does.
    const OneArgCase getCases[] = {
        {"dir.d/file", ""}, {"file.tar.gz", "gz"}, {".profile", "profile"}, {"file", ""},
        {"file.", ""},      {"a/b.c", "c"},        {"", ""},                 {"a.b/", ""},
    };
    for (const OneArgCase& c : getCases)
        EXPECT_EQ(S(GetPathNameExtension(core::string(c.path))), c.expected) << c.path;

    // The dot goes together with the extension, and only the last one is cut: "a/b.tar.gz" becomes
    // "a/b.tar". A name that is all extension leaves nothing.
    const OneArgCase deleteCases[] = {
        {"dir.d/file", "dir.d/file"}, {".profile", ""}, {"a/b.tar.gz", "a/b.tar"},
        {"file", "file"},             {"a/.b", "a/"},   {"", ""},
    };
    for (const OneArgCase& c : deleteCases)
        EXPECT_EQ(S(DeletePathNameExtension(core::string(c.path))), c.expected) << c.path;

    EXPECT_EQ(S(AppendPathNameExtension(core::string("a/b"), core::string("txt"))), "a/b.txt");
    // An empty extension adds no dot either.
    EXPECT_EQ(S(AppendPathNameExtension(core::string("a/b"), core::string())), "a/b");
}

TEST(PathNameTests, CopiesOfTheInputKeepTheInputLabel)
{
    // The only dot is in the directory part, so there is no extension to add or delete and both
    // calls hand back the whole path.
    const core::string path = core::string::ConstructWithLabel("directory.d/file-without-extension", MemLabel::File);
    EXPECT_EQ(AppendPathNameExtension(path, core::string()).get_label(), MemLabel::File);
    EXPECT_EQ(DeletePathNameExtension(path).get_label(), MemLabel::File);
    // Two leading slashes are left alone, so this too is an unchanged copy; the single slash
    // further down is really stripped.
    EXPECT_EQ(StripLeadingSlash(core::string::ConstructWithLabel("//x", MemLabel::File)).get_label(), MemLabel::File);
    EXPECT_EQ(DeleteLastPathNameComponent(path).get_label(), MemLabel::File);
    // A result that is not a copy of the input takes the string label.
    EXPECT_EQ(DeletePathNameExtension(core::string::ConstructWithLabel("a/b.txt", MemLabel::File)).get_label(), MemLabel::String);
    EXPECT_EQ(StripLeadingSlash(core::string::ConstructWithLabel("/x", MemLabel::File)).get_label(), MemLabel::String);
}

TEST(PathNameTests, Components)
{
    // Everything after the last slash, so a path ending in a slash has an empty last component.
    const OneArgCase lastCases[] = {{"a/b/c", "c"}, {"a/b/", ""}, {"name", "name"}, {"/x", "x"}, {"", ""}};
    for (const OneArgCase& c : lastCases)
        EXPECT_EQ(S(GetLastPathNameComponent(core::string(c.path))), c.expected) << c.path;

    // Trailing slashes go first, then the name, then the slashes before it: "a/b//c//" ends as
    // "a/b". One slash stays when the name sat directly at the root, as in "/a", but a path of
    // slashes alone becomes empty.
    const OneArgCase deleteLastCases[] = {
        {"a/b/c", "a/b"}, {"a/b/c/", "a/b"}, {"/a", "/"},   {"a", ""},      {"//a", "/"},
        {"a//b", "a"},    {"a/b//c//", "a/b"}, {"/", ""},   {"", ""},       {"///", ""},
        {"/a/b", "/a"},
    };
    for (const OneArgCase& c : deleteLastCases)
    {
        EXPECT_EQ(S(DeleteLastPathNameComponent(core::string(c.path))), c.expected) << c.path;
        // The doubled set behaves like the single one.
        EXPECT_EQ(S(DeleteLastPathNameComponent(core::string(c.path), "//")), c.expected) << c.path;
    }

    // Cuts through the first slash, so "/a" loses only its empty first component, and a path
    // without a slash loses everything.
    const OneArgCase deleteFirstCases[] = {{"a/b/c", "b/c"}, {"a", ""}, {"/a", "a"}, {"a/", ""}, {"", ""}};
    for (const OneArgCase& c : deleteFirstCases)
        EXPECT_EQ(S(DeleteFirstPathNameComponent(core::string(c.path))), c.expected) << c.path;

    // Only a single leading slash with something other than a slash after it is removed; "//x" and
    // a lone "/" stay as they are.
    const OneArgCase stripCases[] = {{"/x", "x"}, {"//x", "//x"}, {"/", "/"}, {"x", "x"}, {"", ""}, {"/a/b", "a/b"}};
    for (const OneArgCase& c : stripCases)
        EXPECT_EQ(S(StripLeadingSlash(core::string(c.path))), c.expected) << c.path;
}

TEST(PathNameTests, ConvertBackslashesToSlashes)
{
    // With the escapes resolved the text holds a doubled backslash. It becomes two slashes:
    // characters are replaced one for one and the length never changes.
    char text[] = "a\\b\\\\c/d\\";
    ConvertBackslashesToSlashes(text);
    EXPECT_STREQ(text, "a/b//c/d/");
    ConvertBackslashesToSlashes(static_cast<char*>(nullptr));

    // The string overload edits its argument in place, as the character version does.
    core::string s("C:\\data\\levels\\level0");
    ConvertBackslashesToSlashes(s);
    EXPECT_EQ(S(s), "C:/data/levels/level0");
}

TEST(PathNameTests, SkipPathPrefix)
{
    // One slash follows the first prefix and two follow the second name, so the cases below cover
    // skipping both a single slash and a run.
    const char* path = "archive:/CAB-123//file";
    // Anchored: past the prefix and the slashes after it.
    EXPECT_STREQ(SkipPathPrefix(path, "archive:", 8, true), "CAB-123//file");
    // Anchored, absent: the path unchanged, slashes included.
    const char* slashes = "//x";
    // This compares the pointers and not the text: the very same address has to come back.
    EXPECT_EQ(SkipPathPrefix(slashes, "mem:", 4, true), slashes);
    // Not anchored: past the first occurrence anywhere.
    EXPECT_STREQ(SkipPathPrefix(path, "CAB-123", 7, false), "file");
    // The search stops at the first "data", so the second one stays in the result.
    EXPECT_STREQ(SkipPathPrefix("a/data/b/data/c", "data", 4, false), "b/data/c");
    // Not anchored, absent: the start, past its slashes.
    EXPECT_STREQ(SkipPathPrefix("//abc", "zz", 2, false), "abc");
    // A prefix longer than the path is never found and never read past the path's end.
    const char* shortPath = "ab";
    // The prefix has a zero byte inside its length of 5. A comparison that stopped at the
    // terminator would take it for a match with "ab".
    EXPECT_EQ(SkipPathPrefix(shortPath, "ab\0cd", 5, true), shortPath);
    EXPECT_EQ(SkipPathPrefix(shortPath, "abcdef", 6, false), shortPath);
}

TEST(PathNameTests, RebasePathName)
{
    struct Case
    {
        const char* path;
        const char* oldRoot;
        const char* newRoot;
        const char* expected;
    };
    // Roots may end in a slash or not, and backslashes come out as slashes. The old root has to
    // end at a component boundary: "/data" is a textual prefix of "/database/x" but not its
    // parent, so the answer is empty. A path equal to the old root gives the new root without a
    // trailing slash.
    const Case cases[] = {
        {"/old/root/a/b.txt", "/old/root", "/new", "/new/a/b.txt"},
        {"/old/root/a/b.txt", "/old/root/", "/new/", "/new/a/b.txt"},
        {"C:\\old\\a\\b", "C:\\old", "D:\\new", "D:/new/a/b"},
        {"/old", "/old", "/new", "/new"},
        {"rel/x", "", "/base", "/base/rel/x"},
        // Not below the old root: no rebased path is made from it.
        {"/other/a", "/old/root", "/new", ""},
        {"/database/x", "/data", "/new", ""},
        {"/a", "/a/b/c", "/new", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(S(RebasePathName(core::string(c.path), core::string(c.oldRoot), core::string(c.newRoot))), c.expected)
            << c.path << " from " << c.oldRoot << " to " << c.newRoot;
    }
}
