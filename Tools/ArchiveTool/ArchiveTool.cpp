// vexra-archive: packs a folder into a "VexraFS" archive, lists an archive and extracts it.
//
//     vexra-archive pack <folder> <archive> [--chunk <bytes>] [--stored]
//     vexra-archive list <archive>
//     vexra-archive extract <archive> <folder>
//
// pack writes every file below the folder as one node (its path relative to the folder), in
// LZ4 chunks of 131072 bytes unless told otherwise, and every folder as a directory node.
// Files named like serialized files (no extension, ".assets", ".sharedAssets") get flag 4.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Files/DirectoryUtility.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/FileSystem.h"

namespace
{
// Returns 2, the exit code for a wrong command line, so that scripts can tell it from 1, which the
// commands return when the work itself fails.
int Usage()
{
    std::fprintf(stderr,
                 "usage: vexra-archive pack <folder> <archive> [--chunk <bytes>] [--stored]\n"
                 "       vexra-archive list <archive>\n"
                 "       vexra-archive extract <archive> <folder>\n");
    return 2;
}

// The relative path becomes the node's name and the sort key; the full path serves only to open
// the file.
struct PackEntry
{
    std::string relative;
    std::string full;
    bool directory;
};

// The files' bytes are written one after another into a single block, and each node records where
// its file lies in that uncompressed run. Any failure to open an input or to write ends the
// packing with 1.
int Pack(const core::string& folder, const core::string& archive, uint32_t chunk, bool stored)
{
    FileEntryData root(ResolvePathName(folder));
    if (!root.IsDirectoryAndExists())
    {
        std::fprintf(stderr, "vexra-archive: '%s' is not a folder\n", folder.c_str());
        return 1;
    }
    dynamic_array<FileEntryInfo> records(MemLabel::File);
    GetFileSystem()->Enumerate(root, records, true);
    // Cuts the root and the separator after it from each path. With root "/tmp/a" the prefix is 6
    // + 1 = 7, so "/tmp/a/b/c.txt" becomes "b/c.txt". This relies on the enumerated paths starting
    // with the root exactly as GetPath spells it.
    const size_t prefix = std::strlen(root.GetPath()) + 1;
    std::vector<PackEntry> entries;
    for (const FileEntryInfo& record : records)
    {
        // Symbolic links are left out, whether they point to files or folders.
        if (record.isSymlink)
            continue;
        entries.push_back(PackEntry{std::string(record.path + prefix), record.path, record.isDirectory});
    }
    // Sorting makes the order independent of how the file system lists the folder. It also puts a
    // folder ahead of its contents, since "b" sorts before "b/c.txt".
    std::sort(entries.begin(), entries.end(), [](const PackEntry& a, const PackEntry& b) { return a.relative < b.relative; });

    ArchiveStorageWriter writer;
    if (!writer.Open(ResolvePathName(archive), 0) ||
        !writer.BeginBlock(false, stored ? kCompressionNone : kCompressionLz4, 5, chunk))
        return 1;
    uint64_t offset = 0;
    std::vector<char> buffer(1 << 20);
    for (const PackEntry& entry : entries)
    {
        if (entry.directory)
        {
            // A directory holds no data: it takes the current offset with size 0 and does not move
            // it.
            if (!writer.AddNode(core::string(entry.relative.c_str()), kArchiveNodeDirectory, offset, 0))
                return 1;
            continue;
        }
        FileAccessor file;
        if (!file.Open(entry.full.c_str(), FileOpenMode::Read))
        {
            std::fprintf(stderr, "vexra-archive: cannot read '%s'\n", entry.full.c_str());
            return 1;
        }
        uint64_t size = 0;
        for (;;)
        {
            uint64_t read = 0;
            if (!file.Read(buffer.size(), buffer.data(), &read) || read == 0)
                break;
            if (!writer.AddData(buffer.data(), read))
                return 1;
            size += read;
        }
        const core::string relative(entry.relative.c_str());
        // The node comes after its data because the size is counted from the bytes actually read,
        // not asked for beforehand. Files of 10 and 5 bytes get offsets 0 and 10, and offset ends
        // at 15, the total printed below.
        if (!writer.AddNode(relative, LegacyNodeFlags(relative), offset, size))
            return 1;
        offset += size;
    }
    uint32_t crc = 0;
    if (!writer.Finish(&crc))
        return 1;
    std::printf("packed %zu entries, %" PRIu64 " bytes into %zu blocks\n", entries.size(), offset, writer.GetBlocks().size());
    return 0;
}

// The caller owns the reader it gets and must hand it to CloseArchive. The directory is read only
// when Initialize reports it is done; if either step fails, the reader is released here and null
// is returned.
ArchiveStorageReader* OpenArchive(const core::string& archive)
{
    ArchiveStorageReader* reader = VEXRA_NEW(ArchiveStorageReader, MemLabel::File)(MemLabel::File);
    if (reader->Initialize(FileEntryData(ResolvePathName(archive)), 0) != kArchiveParseDone || !reader->DiscoverDirectoryByReading())
    {
        std::fprintf(stderr, "vexra-archive: '%s' is not a readable archive\n", archive.c_str());
        reader->Release();
        return nullptr;
    }
    return reader;
}

// The file has to go first: after Release the reader may no longer be used.
void CloseArchive(ArchiveStorageReader* reader)
{
    reader->ReleaseFile();
    reader->Release();
}

int List(const core::string& archive)
{
    ArchiveStorageReader* reader = OpenArchive(archive);
    if (reader == nullptr)
        return 1;
    const ArchiveStorageHeader& header = reader->GetHeader();
    std::printf("%s format %u, player %s, engine %s, flags 0x%x, %zu blocks, %" PRIu64 " bytes of data\n", header.signature.c_str(),
                header.formatVersion, header.playerVersion.c_str(), header.engineVersion.c_str(), header.flags, reader->GetBlocks().size(),
                reader->GetUncompressedSize());
    for (const ArchiveNode& node : reader->GetNodes())
        std::printf("%12" PRIu64 " %12" PRIu64 " %2u %s\n", node.offset, node.size, node.flags, node.path.c_str());
    CloseArchive(reader);
    return 0;
}

// A node that can't be written doesn't stop the others; the loop goes on and the failure is
// remembered in result, so the exit code is 1 if any node was skipped or failed.
int Extract(const core::string& archive, const core::string& folder)
{
    ArchiveStorageReader* reader = OpenArchive(archive);
    if (reader == nullptr)
        return 1;
    int result = 0;
    std::vector<char> buffer(1 << 20);
    for (const ArchiveNode& node : reader->GetNodes())
    {
        // A node path that climbs out of the target folder is not written.
        const std::string path(node.path.c_str());
        // Refuses an empty path, an absolute one, and ".." as a whole component at the start, in
        // the middle or at the end. "a/../b" is refused although it would stay inside, while names
        // such as "..a" or "a..b" pass because the dots are only part of a component.
        if (path.empty() || path[0] == '/' || path == ".." || path.rfind("../", 0) == 0 || path.find("/../") != std::string::npos ||
            (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0))
        {
            std::fprintf(stderr, "vexra-archive: skipping node '%s' outside the folder\n", path.c_str());
            result = 1;
            continue;
        }
        const core::string target = AppendPathName(folder, node.path);
        if ((node.flags & kArchiveNodeDirectory) != 0)
        {
            CreateDirectoryRecursive(target);
            continue;
        }
        // A file's node need not be preceded by one for its folder, so the parent is created here
        // each time.
        CreateDirectoryRecursive(DeleteLastPathNameComponent(target));
        FileAccessor out;
        if (!out.Open(ResolvePathName(target).c_str(), FileOpenMode::Write))
        {
            std::fprintf(stderr, "vexra-archive: cannot write '%s'\n", target.c_str());
            result = 1;
            continue;
        }
        // Copies at most 1 MiB a turn and advances by what was really read: a node of 2.5 MiB
        // takes at least three turns. An empty file never enters the loop and is left as the empty
        // file just opened.
        for (uint64_t done = 0; done < node.size;)
        {
            const uint64_t want = std::min<uint64_t>(buffer.size(), node.size - done);
            uint64_t count = 0, written = 0;
            // A read of zero bytes counts as a failure, since done would no longer advance and the
            // loop would not end. The break leaves only this loop, so the output file is still
            // closed.
            if (!reader->Read(node.offset + done, want, buffer.data(), &count) || count == 0 || !out.Write(count, buffer.data(), &written))
            {
                std::fprintf(stderr, "vexra-archive: cannot extract '%s'\n", path.c_str());
                result = 1;
                break;
            }
            done += count;
        }
        out.Close();
    }
    CloseArchive(reader);
    return result;
}
}  // namespace

// The main thread is registered and the file system created before any command runs, since the
// commands reach both through global accessors.
int main(int argc, char** argv)
{
    SetCommandLineArguments(argc, argv);
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    CreateFileSystem();
    // With a null buffer getcwd allocates the result itself, which is why it is given back with
    // free and not through the engine's memory manager.
    char* current = ::getcwd(nullptr, 0);
    if (current != nullptr)
    {
        SetCurrentDirectory(core::string(current));
        std::free(current);
    }

    int result = 2;
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "pack" && argc >= 4)
    {
        uint32_t chunk = 131072;
        bool stored = false;
        for (int i = 4; i < argc; ++i)
        {
            if (std::strcmp(argv[i], "--chunk") == 0 && i + 1 < argc)
                chunk = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
            else if (std::strcmp(argv[i], "--stored") == 0)
                stored = true;
        }
        // A chunk of 0 can't be used, and strtoul also gives 0 for text that is no number, so
        // "--chunk abc" ends in the usage text as well.
        result = chunk == 0 ? Usage() : Pack(core::string(argv[2]), core::string(argv[3]), chunk, stored);
    }
    else if (command == "list" && argc == 3)
        result = List(core::string(argv[2]));
    else if (command == "extract" && argc == 4)
        result = Extract(core::string(argv[2]), core::string(argv[3]));
    else
        result = Usage();

    // Teardown runs backwards: the file system goes while the memory manager is still attached,
    // and this thread detaches last. The commands have returned by now, so their readers, writers
    // and files are already gone.
    DestroyFileSystem();
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return result;
}
