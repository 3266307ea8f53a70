// The keychain item store: attributes that outlive the store object (and the sandbox), no write
// for an unchanged value, private files whose names no identifier can steer, and a damaged item
// that reads as none and is replaced by the next write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Kits/Security/KeychainItemStore.h"

namespace
{
class Keychain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vexra-keychain-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        security::SetKeychainFolder(m_Root + "/keys");
    }
    void TearDown() override
    {
        security::SetKeychainFolder("");
        std::filesystem::remove_all(m_Root);
    }
    std::vector<std::filesystem::path> Files() const
    {
        std::vector<std::filesystem::path> files;
        if (std::filesystem::exists(m_Root + "/keys"))
            for (const auto& entry : std::filesystem::directory_iterator(m_Root + "/keys"))
                files.push_back(entry.path());
        return files;
    }
    std::string m_Root;
};
}  // namespace

TEST_F(Keychain, AnAttributeOutlivesTheStoreAndAnUnchangedValueWritesNothing)
{
    {
        security::KeychainItemStore item("com.example.game deviceid");
        EXPECT_FALSE(item.Exists());
        EXPECT_FALSE(item.GetAttribute(security::kAttrService));
        EXPECT_EQ(item.GetAttribute(security::kAttrGeneric), "com.example.game deviceid");
        EXPECT_EQ(item.GetAttribute(security::kAttrAccount), "");
        // Opening wrote nothing.
        EXPECT_TRUE(Files().empty());
        const int64_t writes = security::KeychainItemStore::GetWriteCount();
        EXPECT_TRUE(item.SetAttribute(security::kAttrService, "abc"));
        EXPECT_TRUE(item.SetAttribute(security::kAttrService, std::nullopt));
        EXPECT_EQ(security::KeychainItemStore::GetWriteCount(), writes + 1);
    }
    security::KeychainItemStore again("com.example.game deviceid");
    EXPECT_TRUE(again.Exists());
    EXPECT_EQ(again.GetAttribute(security::kAttrService), "abc");
    const int64_t writes = security::KeychainItemStore::GetWriteCount();
    EXPECT_TRUE(again.SetAttribute(security::kAttrService, "abc"));
    EXPECT_EQ(security::KeychainItemStore::GetWriteCount(), writes);
    // Another identifier and another access group are other items.
    EXPECT_FALSE(security::KeychainItemStore("com.example.other deviceid").GetAttribute(security::kAttrService));
    EXPECT_FALSE(security::KeychainItemStore("com.example.game deviceid", "group").GetAttribute(security::kAttrService));
}

TEST_F(Keychain, ItemFilesArePrivateAndStayInTheFolderWhateverTheIdentifier)
{
    for (const char* identifier : {"../../escape", "/etc/passwd", "a/b", ""})
    {
        security::KeychainItemStore item(identifier);
        ASSERT_TRUE(item.SetAttribute(security::kAttrService, "x")) << identifier;
        EXPECT_EQ(security::KeychainItemStore(identifier).GetAttribute(security::kAttrService), "x") << identifier;
    }
    const std::vector<std::filesystem::path> files = Files();
    EXPECT_EQ(files.size(), 4u);
    for (const std::filesystem::path& file : files)
    {
        struct stat info = {};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
        EXPECT_EQ(file.parent_path(), std::filesystem::path(m_Root + "/keys"));
    }
    struct stat folder = {};
    ASSERT_EQ(stat((m_Root + "/keys").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(Keychain, ADamagedItemReadsAsNoneAndTheNextWriteReplacesIt)
{
    {
        security::KeychainItemStore item("id");
        ASSERT_TRUE(item.SetAttribute(security::kAttrService, "first"));
    }
    const std::vector<std::filesystem::path> files = Files();
    ASSERT_EQ(files.size(), 1u);
    for (const char* damage : {"garbage", "bplist00\xff\xff", ""})
    {
        std::ofstream(files[0], std::ios::binary | std::ios::trunc) << damage;
        security::KeychainItemStore item("id");
        EXPECT_FALSE(item.Exists()) << damage;
        EXPECT_FALSE(item.GetAttribute(security::kAttrService)) << damage;
        ASSERT_TRUE(item.SetAttribute(security::kAttrService, "second"));
        EXPECT_EQ(security::KeychainItemStore("id").GetAttribute(security::kAttrService), "second");
    }
}

TEST_F(Keychain, AFolderThatCannotBeMadeFailsTheWriteAndKeepsTheOldValue)
{
    security::KeychainItemStore item("id");
    ASSERT_TRUE(item.SetAttribute(security::kAttrService, "kept"));
    // A file where the folder should be.
    std::ofstream(m_Root + "/blocker") << "x";
    security::SetKeychainFolder(m_Root + "/blocker/keys");
    security::KeychainItemStore blocked("id");
    EXPECT_FALSE(blocked.SetAttribute(security::kAttrService, "lost"));
    EXPECT_FALSE(blocked.GetAttribute(security::kAttrService));
    security::SetKeychainFolder(m_Root + "/keys");
    EXPECT_EQ(security::KeychainItemStore("id").GetAttribute(security::kAttrService), "kept");
}
