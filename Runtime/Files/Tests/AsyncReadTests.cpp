// Asynchronous reads, their file cache, and the data folders.
#include "Runtime/Files/Tests/FilesTestSupport.h"

#include <cstdlib>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Platform/PlatformFolders.h"

namespace
{
// Gives each test a fresh global manager, created after the base fixture is set up and destroyed
// before it is torn down.
class AsyncReadTest : public FilesTest
{
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        CreateAsyncReadManager();
    }
    void TearDown() override
    {
        DestroyAsyncReadManager();
        FilesTest::TearDown();
    }
    // Fills in only the request fields; status and cancelled keep their values. The command merely
    // points at the buffer, which the caller must keep alive until the read has finished.
    static void Prepare(AsyncReadCommand& command, const std::string& path, void* buffer, uint64_t size, uint64_t offset)
    {
        command.path = CS(path);
        command.buffer = buffer;
        command.size = size;
        command.offset = offset;
    }
};

TEST_F(AsyncReadTest, ReadsRangesOnItsThread)
{
    const std::string bytes = PatternBytes(10000, 3);
    WriteDiskFile(Path("data"), bytes);
    AsyncReadManager* manager = GetAsyncReadManager();
    std::string out(100, 0);
    AsyncReadCommand command;
    Prepare(command, Path("data"), out.data(), 100, 5000);
    // The manager gets the address of a local, so the command must stay in place until the wait
    // returns.
    manager->Request(&command);
    manager->WaitForCompletion(&command);
    EXPECT_EQ(command.status, kAsyncReadComplete);
    EXPECT_EQ(out, bytes.substr(5000, 100));
    manager->WaitForCompletion(&command);   // already complete: returns at once

    AsyncReadCommand past;
    // Only 10 of the 100 bytes asked for lie before the end of the 10000-byte file.
    Prepare(past, Path("data"), out.data(), 100, 9990);
    manager->SyncRead(&past);
    EXPECT_EQ(past.status, kAsyncReadFailed);   // short read

    std::string untouched(4, 'u');
    AsyncReadCommand cancelled;
    Prepare(cancelled, Path("data"), untouched.data(), 4, 0);
    // Set before the request, so the outcome does not depend on how quickly the thread gets to it.
    // The unchanged "uuuu" below shows that the buffer was never written.
    cancelled.cancelled = true;
    manager->Request(&cancelled);
    manager->WaitForCompletion(&cancelled);
    EXPECT_EQ(cancelled.status, kAsyncReadFailed);
    EXPECT_EQ(untouched, "uuuu");
}

TEST_F(AsyncReadTest, MissingFileFailsWithOneLineAndIsTriedAgain)
{
    LogCapture capture;
    char buffer[4];
    AsyncReadCommand command;
    Prepare(command, Path("missing"), buffer, 4, 0);
    GetAsyncReadManager()->SyncRead(&command);
    EXPECT_EQ(command.status, kAsyncReadFailed);
    EXPECT_EQ(capture.CountOf("Could not open file " + Path("missing") + " for read"), 1u);
    // The same path now exists, so the second read succeeds only if the earlier failure was not
    // remembered.
    WriteDiskFile(Path("missing"), "now!");
    // The command is used again without Prepare, so its old failed status has to be replaced.
    GetAsyncReadManager()->SyncRead(&command);
    EXPECT_EQ(command.status, kAsyncReadComplete);
}

TEST_F(AsyncReadTest, EleventhFileClosesTheLeastRecentlyUsed)
{
    AsyncReadManager* manager = GetAsyncReadManager();
    char byte;
    for (int i = 0; i < 11; ++i)
    {
        WriteDiskFile(Path("f" + std::to_string(i)), "x");
        AsyncReadCommand command;
        Prepare(command, Path("f" + std::to_string(i)), &byte, 1, 0);
        manager->SyncRead(&command);
        ASSERT_EQ(command.status, kAsyncReadComplete);
        // After f0 to f9 the ten slots are full. Reading f0 again leaves f1 as the oldest, so f10
        // pushes out f1 and not f0.
        if (i == 9)
        {
            // f0 is used again: f1 becomes the oldest.
            Prepare(command, Path("f0"), &byte, 1, 0);
            manager->SyncRead(&command);
        }
    }
    std::vector<std::string> cached;
    // The paths are gathered first because the test does not fix which slot holds which file.
    for (int slot = 0; slot < AsyncReadManager::kCachedFiles; ++slot)
        cached.push_back(S(manager->GetCachedPath(slot)));
    EXPECT_NE(std::find(cached.begin(), cached.end(), Path("f0")), cached.end());
    EXPECT_EQ(std::find(cached.begin(), cached.end(), Path("f1")), cached.end());
    EXPECT_NE(std::find(cached.begin(), cached.end(), Path("f10")), cached.end());
    // Closing by path must empty the slot, whichever one f10 was in.
    manager->CloseCachedFile(CS(Path("f10")));
    for (int slot = 0; slot < AsyncReadManager::kCachedFiles; ++slot)
        EXPECT_NE(S(manager->GetCachedPath(slot)), Path("f10"));
}

// Shutting down with commands still queued completes them as failed: no waiter hangs.
TEST_F(AsyncReadTest, ShutdownCompletesQueuedCommands)
{
    std::vector<std::string> buffers(200, std::string(64, 0));
    // Sized once and never grown: the manager holds pointers to the elements and their buffers,
    // which a reallocation would leave dangling.
    std::vector<AsyncReadCommand> commands(200);
    WriteDiskFile(Path("shared"), PatternBytes(64, 1));
    for (size_t i = 0; i < commands.size(); ++i)
    {
        Prepare(commands[i], Path("shared"), buffers[i].data(), 64, 0);
        GetAsyncReadManager()->Request(&commands[i]);
    }
    DestroyAsyncReadManager();
    // How many reads finish before the shutdown depends on timing, so complete and failed are both
    // accepted; only a command still in progress is wrong.
    for (const AsyncReadCommand& command : commands)
        EXPECT_NE(command.status, kAsyncReadInProgress);
    // TearDown destroys the manager again, so there has to be one for it.
    CreateAsyncReadManager();
}

TEST_F(AsyncReadTest, DataFolders)
{
    setenv("VEXRA_BUNDLE_PATH", Path("bundle").c_str(), 1);
    setenv("VEXRA_SANDBOX_PATH", Path("sandbox").c_str(), 1);
    // Comes after each change to the environment, so that the folders are worked out from the new
    // values.
    ResetPlatformFolders();
    EXPECT_EQ(S(GetDataFolderPath()), Path("bundle/Data"));
    EXPECT_EQ(S(GetStreamingAssetsPath()), Path("bundle/Data/Raw"));
    EXPECT_EQ(S(GetPersistentDataPath()), Path("sandbox/Documents"));
    // The test never makes this folder itself, so asking for the path must have created it.
    EXPECT_TRUE(std::filesystem::is_directory(Path("sandbox/Documents")));
    EXPECT_EQ(S(GetTemporaryCachePath()), Path("sandbox/Library/Caches"));
    EXPECT_STREQ(GetSharedFolderName(), "Shared");

    // With a regular file as the sandbox root, no Documents folder can be made below it, and the
    // path comes back empty.
    WriteDiskFile(Path("blocked"), "a file where a folder should be");
    setenv("VEXRA_SANDBOX_PATH", Path("blocked").c_str(), 1);
    ResetPlatformFolders();
    {
        LogCapture capture;
        EXPECT_EQ(S(GetPersistentDataPath()), "");
    }
    // The environment belongs to the whole process, so later tests would otherwise see these
    // folders.
    unsetenv("VEXRA_BUNDLE_PATH");
    unsetenv("VEXRA_SANDBOX_PATH");
    ResetPlatformFolders();
}

TEST_F(AsyncReadTest, ReadRegionsCompareAllFields)
{
    // a and b have equal fields but separately made paths, so equality must go by content. c
    // differs only in the last number, d only in the path.
    ReadRegion a{CS("p"), 1, 2}, b{CS("p"), 1, 2}, c{CS("p"), 1, 3}, d{CS("q"), 1, 2};
    EXPECT_TRUE(ReadRegionEquals(a, b));
    EXPECT_FALSE(ReadRegionEquals(a, c));
    EXPECT_FALSE(ReadRegionEquals(a, d));
}
}  // namespace
