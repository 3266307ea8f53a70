// The video data provider: a byte range of a file read through the file system.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "Runtime/Files/Tests/TempFolderTest.h"
#include "Runtime/Files/VideoDataProvider.h"

namespace
{
class VideoDataTests : public TempFolderTest
{
protected:
    VideoDataTests() : TempFolderTest("vexra-video-tests") {}

    void SetUp() override
    {
        TempFolderTest::SetUp();
        std::ofstream file(P("clip.bin"), std::ios::binary);
        // Byte i holds i modulo 256, so a value read back tells its file offset: offset 110 holds
        // 110 and offset 950 holds 182.
        for (int i = 0; i < 1000; ++i)
            file.put(static_cast<char>(i & 0xFF));
    }
    core::string Path(const char* name) const { return CS(P(name)); }
};

TEST_F(VideoDataTests, ServesARangeOfAFile)
{
    VideoDataFileProvider provider;
    uint8_t buffer[2000];
    // A provider without a file reads nothing and refuses to seek.
    EXPECT_EQ(provider.Read(10, buffer), 0u);
    EXPECT_FALSE(provider.Seek(0));

    ASSERT_TRUE(provider.Open(Path("clip.bin"), 100, 0));
    EXPECT_EQ(provider.GetSize(), 900u);
    EXPECT_EQ(provider.GetPosition(), 0u);
    // With the range starting at 100, position 850 is file offset 950, so 50 of the 1000 bytes
    // remain although 2000 are asked for.
    EXPECT_EQ(provider.ReadAt(850, 2000, buffer), 50u);
    EXPECT_EQ(buffer[0], static_cast<uint8_t>(950 & 0xFF));
    EXPECT_EQ(provider.GetPosition(), 900u);
    // The position now equals the size of 900, so nothing is left to read.
    EXPECT_EQ(provider.Read(10, buffer), 0u);
    // Position 10 is file offset 110; the four bytes read next move the position to 14.
    ASSERT_TRUE(provider.Seek(10));
    EXPECT_EQ(provider.Read(4, buffer), 4u);
    EXPECT_EQ(buffer[0], 110u);
    EXPECT_EQ(provider.GetPosition(), 14u);
    EXPECT_EQ(S(provider.GetPath()), S(Path("clip.bin")));

    // Re-opening releases the first file; a failed open leaves no file.
    ASSERT_TRUE(provider.Open(Path("clip.bin"), 0, 10));
    EXPECT_EQ(provider.GetSize(), 10u);
    EXPECT_FALSE(provider.Open(Path("missing.bin"), 0, 0));
    EXPECT_FALSE(provider.IsOpen());
    EXPECT_EQ(provider.ReadAt(0, 4, buffer), 0u);
    // A range past the end serves nothing.
    ASSERT_TRUE(provider.Open(Path("clip.bin"), 5000, 0));
    EXPECT_EQ(provider.GetSize(), 0u);
    EXPECT_EQ(provider.Read(4, buffer), 0u);
}
}  // namespace
