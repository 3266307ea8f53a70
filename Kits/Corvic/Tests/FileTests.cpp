// The atomic whole-file write: new contents replace old ones with no temporary file left behind,
// and a write that cannot be made leaves nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "Kits/Corvic/File.h"

namespace
{
std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(FileTest, WriteFileAtomicallyReplacesTheContents)
{
    // A folder of this process's own: the suite and the program's collector stress run (which runs
    // every suite) may run at the same time, and each empties its folder first.
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("CorvicFileTest-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "parked.bin";
    const std::string first("first\0bytes", 11);
    ASSERT_TRUE(cv::WriteFileAtomically(path.string(), first));
    EXPECT_EQ(ReadWhole(path), first);
    ASSERT_TRUE(cv::WriteFileAtomically(path.string(), "second"));
    EXPECT_EQ(ReadWhole(path), "second");
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_FALSE(std::filesystem::exists(folder / "parked.bin.new"));

    const std::filesystem::path missing = folder / "missing" / "parked.bin";
    EXPECT_FALSE(cv::WriteFileAtomically(missing.string(), "lost"));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    std::filesystem::remove_all(folder);
}
}  // namespace
