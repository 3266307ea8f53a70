/*
 * Keeps event groups on disk, one folder per group, with the events in "e", the session header in
 * "s", an optional tag in "g" and an empty marker "d" for a group that must not be sent.
 * SaveEventGroup creates and fills a folder, and LoadEventGroup reads it back. ListArchivedGroups
 * orders the folders by id, and both TrimEventArchive and FindNextArchivedGroup walk that list
 * from the oldest group on. Both leave the live group's folder alone. Nothing here takes a lock,
 * so callers must not work on the same archive folder at the same time.
 */
#include "Runtime/Networking/CloudWebService/EventArchive.h"

#include <algorithm>
#include <set>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Networking/CloudWebService/CloudServiceEvent.h"

namespace VexraEngine
{
namespace CloudWebService
{
namespace
{
// Guards the functions that build a path from a caller's name: a name that does not parse as a
// group folder is refused before anything is deleted, tested or written. The parsed id is not
// needed.
bool IsGroupFolderName(const core::string& name)
{
    uint64_t id = 0;
    return ParseEventGroupFolderName(name.data(), name.size(), id);
}

core::string GroupFile(const core::string& folder, const char* file)
{
    return AppendPathName(folder, core::string(file));
}

bool WriteGroupFile(const core::string& folder, const char* file, const core::string& text)
{
    return WriteBytesToFile(text.data(), text.size(), GroupFile(folder, file));
}

// Reads a small file whole; false (and a warning) when it is missing, unreadable or past bound.
bool ReadBoundedGroupFile(const core::string& folder, const char* file, size_t bound, core::string& out)
{
    const core::string path = GroupFile(folder, file);
    // A missing file returns without a warning, since "g" is written only for groups that have a
    // tag.
    if (!IsFileCreated(path))
        return false;
    const uint64_t length = GetFileLength(path);
    if (length > bound)
    {
        WarningString(Format("Archived event file '%s' is %llu bytes, over the limit of %zu; ignored", path.c_str(),
                             static_cast<unsigned long long>(length), bound).c_str());
        return false;
    }
    // The bound is checked again on what was actually read, because the length was taken before
    // the read and the file may have grown since.
    return ReadStringFromFile(&out, path) && out.size() <= bound;
}

// Reads "e" through the fixed buffer. False when it is missing or empty.
bool ReadGroupEvents(const core::string& folder, EventGroup& group)
{
    File file;
    if (!file.Open(GroupFile(folder, "e"), FileOpenMode::Read))
        return false;
    StoredEventLineReader reader(group.events);
    char buffer[kEventReadBufferBytes];
    size_t total = 0;
    for (;;)
    {
        // Chunks end wherever the buffer is full, not at line ends, so one stored line may reach
        // the reader in two pieces.
        const size_t read = file.Read(buffer, sizeof(buffer));
        if (read == 0)
            break;
        total += read;
        reader.Feed(buffer, read);
    }
    file.Close();
    group.skippedLines = reader.GetSkipped();
    if (group.skippedLines != 0)
        WarningString(Format("Skipped %zu invalid stored event lines in '%s'", group.skippedLines, folder.c_str()).c_str());
    // Counts bytes, not events: a file whose lines were all skipped still returns true and leaves
    // group.events empty.
    return total != 0;
}

// Adds up the four known files only; anything else in the folder does not count towards the byte
// bound.
uint64_t FolderBytes(const core::string& folder)
{
    uint64_t bytes = 0;
    for (const char* file : {"e", "s", "g", "d"})
        bytes += GetFileLength(GroupFile(folder, file));
    return bytes;
}
}  // namespace

core::string EventGroup::GetFolderPath() const { return AppendPathName(archiveFolder, folderName); }

// Leaves archiveFolder as it is; LoadEventGroup sets it right after the reset.
void EventGroup::Reset()
{
    folderName.clear();
    tag.clear();
    header.clear();
    events.clear();
    id = 0;
    dirty = false;
    headerDirty = false;
    skippedLines = 0;
}

// Rewrites "e" whole from the events in memory, so events already taken out of the group vanish
// from disk too. An empty group leaves an empty "e", which ReadGroupEvents reports as false.
bool SaveEventGroupEvents(EventGroup& group)
{
    core::string lines(MemLabel::CloudService);
    for (const StoredEvent& event : group.events)
        AppendStoredEventLine(lines, event.flags, event.text);
    return WriteGroupFile(group.GetFolderPath(), "e", lines);
}

bool SaveEventGroup(EventGroup& group)
{
    // The first save fixes the name from the id and the header; later saves reuse it, so a header
    // changed afterwards does not move the group to another folder.
    if (group.folderName.empty())
    {
        if (group.id == 0)
            group.id = MakeEventGroupId(GetEventTimestampNow() / 1000u);
        group.folderName = MakeEventGroupFolderName(group.id, group.header);
        // A new folder has no "s" yet, so the header must be written even if nobody marked it as
        // changed.
        group.headerDirty = true;
    }
    const core::string folder = group.GetFolderPath();
    // Failing here keeps the chosen name and both dirty flags, so another call tries the same
    // folder and writes the header again.
    if (!CreateDirectory(folder))
        return false;
    bool headerWritten = true;
    if (group.headerDirty)
    {
        headerWritten = WriteGroupFile(folder, "s", group.header);
        // The write stands before headerWritten in the condition so that the tag is still written
        // when the header failed.
        if (!group.tag.empty())
            headerWritten = WriteGroupFile(folder, "g", group.tag) && headerWritten;
    }
    const bool eventsWritten = SaveEventGroupEvents(group);
    if (!headerWritten && !eventsWritten)
        return false;
    group.dirty = false;
    group.headerDirty = false;
    return true;
}

bool LoadEventGroup(const core::string& archiveFolder, const core::string& name, EventGroup& group)
{
    // Clears what the group held before, so even a failed load leaves no events of an earlier
    // group behind.
    group.Reset();
    group.archiveFolder = archiveFolder;
    uint64_t id = 0;
    if (!ParseEventGroupFolderName(name.data(), name.size(), id))
        return false;
    group.folderName = name;
    group.id = id;
    const core::string folder = group.GetFolderPath();
    const bool eventsRead = ReadGroupEvents(folder, group);
    const bool headerRead = ReadBoundedGroupFile(folder, "s", kMaxSessionHeaderBytes, group.header);
    // A failed read may have left text in the header, for example one past the bound, so it is
    // emptied.
    if (!headerRead)
        group.header.clear();
    if (!ReadBoundedGroupFile(folder, "g", kMaxGroupTagBytes, group.tag))
        group.tag.clear();
    // One of the two is enough: events without a header load with an empty header, and a header
    // without events loads as a group with no events.
    if (!eventsRead && !headerRead)
        return false;
    group.dirty = false;
    group.headerDirty = false;
    return true;
}

bool DeleteEventGroupFolder(const core::string& archiveFolder, const core::string& name)
{
    if (!IsGroupFolderName(name))
        return false;
    const core::string folder = AppendPathName(archiveFolder, name);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // Success needs both the call's result and the folder being gone, as the result alone is
        // not relied on.
        if (DeleteFileOrDirectory(folder) && !FileOrDirectoryExists(folder))
            return true;
    }
    // Still there: spoil the two files that matter (so that they are never sent again even if they
    // stay) and delete them alone, then the folder once more.
    for (const char* file : {"e", "s"})
    {
        const core::string path = GroupFile(folder, file);
        if (!IsFileCreated(path) || DeleteFileOrDirectory(path))
            continue;
        File spoil;
        if (spoil.Open(path, FileOpenMode::ReadWrite))
        {
            spoil.Write("\n", 1);
            spoil.Close();
        }
        DeleteFileOrDirectory(path);
    }
    return DeleteFileOrDirectory(folder) && !FileOrDirectoryExists(folder);
}

bool HasDeleteMarker(const core::string& archiveFolder, const core::string& name)
{
    // Only the marker's existence counts, not its content. FindNextArchivedGroup does not load a
    // marked group but goes straight on to deleting it.
    return IsGroupFolderName(name) && FileOrDirectoryExists(GroupFile(AppendPathName(archiveFolder, name), "d"));
}

bool WriteDeleteMarker(const core::string& archiveFolder, const core::string& name)
{
    return IsGroupFolderName(name) && WriteBytesToFile("", 0, GroupFile(AppendPathName(archiveFolder, name), "d"));
}

std::vector<ArchivedGroupEntry> ListArchivedGroups(const core::string& archiveFolder)
{
    std::vector<ArchivedGroupEntry> groups;
    std::set<core::string> entries;
    if (!IsDirectoryCreated(archiveFolder))
        return groups;
    GetFolderContentsAtPath(archiveFolder, false, entries, kFolderContentsFullPath);
    for (const core::string& path : entries)
    {
        ArchivedGroupEntry entry;
        entry.name = GetLastPathNameComponent(path);
        // Skips stray files and folders with foreign names, so trimming and scanning never touch
        // them.
        if (!ParseEventGroupFolderName(entry.name.data(), entry.name.size(), entry.id) || !IsDirectoryCreated(path))
            continue;
        entry.bytes = FolderBytes(path);
        groups.push_back(std::move(entry));
    }
    // The id begins with the group's creation time in seconds, so ascending ids mean oldest first.
    std::sort(groups.begin(), groups.end(), [](const ArchivedGroupEntry& a, const ArchivedGroupEntry& b) { return a.id < b.id; });
    return groups;
}

// Deletes from the oldest on until both bounds hold; a bound of 0 is off. With a bound of 2 and
// groups A (live), B, C and D, A is passed over, B and C are deleted, and the loop stops at D with
// 2 left.
uint32_t TrimEventArchive(const core::string& archiveFolder, const core::string& liveGroup, uint32_t maxGroups, uint64_t maxBytes)
{
    std::vector<ArchivedGroupEntry> groups = ListArchivedGroups(archiveFolder);
    uint64_t bytes = 0;
    for (const ArchivedGroupEntry& entry : groups)
        bytes += entry.bytes;
    size_t count = groups.size();
    uint32_t dropped = 0;
    for (const ArchivedGroupEntry& entry : groups)
    {
        const bool overCount = maxGroups != 0 && count > maxGroups;
        const bool overBytes = maxBytes != 0 && bytes > maxBytes;
        if (!overCount && !overBytes)
            break;
        // A group that is live or cannot be deleted stays in count and bytes, so a newer group is
        // dropped in its place.
        if (entry.name == liveGroup || !DeleteEventGroupFolder(archiveFolder, entry.name))
            continue;
        --count;
        bytes -= entry.bytes;
        ++dropped;
    }
    if (dropped != 0)
        WarningString(Format("Event archive over its bound: dropped the %u oldest groups", dropped).c_str());
    return dropped;
}

// Loads the oldest group that can still be sent and deletes the unusable ones it passes: expired,
// marked, unreadable or failed before. The group is valid only when this returns true.
// expiredDropped is added to and never reset here, so the caller clears it.
bool FindNextArchivedGroup(const core::string& archiveFolder, const core::string& liveGroup, uint64_t now, uint64_t expirySeconds,
                           std::map<core::string, int32_t>& failedFolders, EventGroup& group, uint32_t& expiredDropped)
{
    // A second listing picks up what the first one could not settle.
    for (int listing = 0; listing < 2; ++listing)
    {
        const std::vector<ArchivedGroupEntry> groups = ListArchivedGroups(archiveFolder);
        if (groups.empty())
            return false;
        for (const ArchivedGroupEntry& entry : groups)
        {
            // Ends the whole search, not just this listing: groups with a higher id than the live
            // one are not looked at.
            if (entry.name == liveGroup)
                return false;
            auto failed = failedFolders.find(entry.name);
            // A folder that could not be deleted earlier is not loaded again, only deleted, so its
            // events are not handed out a second time. This also counts an expired group once,
            // however many deletions it takes.
            if (failed == failedFolders.end())
            {
                // Dropping the last five decimal digits of the id leaves the creation second:
                // 170000000000042 gives 1700000000.
                if (IsEventGroupExpired(entry.id / 100000u, now, expirySeconds))
                    ++expiredDropped;
                else if (!HasDeleteMarker(archiveFolder, entry.name) && LoadEventGroup(archiveFolder, entry.name, group))
                    return true;
            }
            // Reached by every entry that was not returned. If the folder resists in both
            // listings, the first stores a count of 1 and the second raises it to 2.
            if (DeleteEventGroupFolder(archiveFolder, entry.name))
            {
                if (failed != failedFolders.end())
                    failedFolders.erase(failed);
            }
            else if (failed != failedFolders.end())
            {
                ++failed->second;
            }
            else
            {
                failedFolders.emplace(entry.name, 1);
            }
        }
    }
    return false;
}
}  // namespace CloudWebService
}  // namespace VexraEngine
