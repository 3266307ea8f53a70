// Opening a library by soname and filling entries by name: found entries stored, a missing
// library or entry named, a missing entry leaving its slot as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Kits/SharedLibrary/SharedLibrary.h"

TEST(SharedLibrary, OpensByItsSonameOrSaysWhyNot)
{
    std::string failure;
    void* c = sharedlib::Open("libc.so.6", failure);
    ASSERT_NE(c, nullptr) << failure;
    EXPECT_TRUE(failure.empty());
    sharedlib::Close(c);
    sharedlib::Close(nullptr);
    EXPECT_EQ(sharedlib::Open("libvexra-no-such-library.so.1", failure), nullptr);
    EXPECT_NE(failure.find("libvexra-no-such-library.so.1"), std::string::npos) << failure;
}

TEST(SharedLibrary, EntriesAreFoundInTheFirstLibraryThatExportsThemAndTheMissingAreNamed)
{
    std::string failure;
    void* libraries[2] = {nullptr, sharedlib::Open("libc.so.6", failure)};
    ASSERT_NE(libraries[1], nullptr) << failure;
    using Length = size_t (*)(const char*);
    using Compare = int (*)(const char*, const char*);
    Length length = nullptr;
    Compare compare = nullptr;
    Compare kept = &std::strcmp;
    Compare missing = kept;
    sharedlib::EntryLookup look(libraries, 2, failure);
    look(length, "strlen");
    look(missing, "vexra_no_such_entry");
    look(compare, "strcmp");
    look(missing, "vexra_nor_this_one");
    EXPECT_FALSE(look.Complete());
    EXPECT_EQ(failure, "missing vexra_no_such_entry, vexra_nor_this_one");
    ASSERT_NE(length, nullptr);
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(length("four"), 4u);
    EXPECT_EQ(compare("a", "a"), 0);
    EXPECT_EQ(missing, kept) << "a missing entry leaves its slot as it was";

    std::string none;
    sharedlib::EntryLookup complete(libraries, 2, none);
    complete(length, "strlen");
    EXPECT_TRUE(complete.Complete());
    EXPECT_TRUE(none.empty());
    sharedlib::Close(libraries[1]);
}
