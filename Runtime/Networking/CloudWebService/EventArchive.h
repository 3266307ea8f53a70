#pragma once
// Event groups on disk: one folder per group directly under the service's ArchivedEvents folder,
// named by EventRecords.h's MakeEventGroupFolderName and holding "e" (the stored lines), "s"
// (the session header), "g" (the group tag, only when not empty) and "d" (an empty marker: the
// folder could not be deleted after its events were sent, so it is only ever deleted again).
//
// Everything found in the archive is outside input: a name that is not of the group form is
// neither read nor deleted, "s" and "g" past their bounds are refused, and "e" is read line by
// line through a fixed buffer (StoredEventLineReader), skipping bad lines.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Networking/CloudWebService/EventRecords.h"

namespace VexraEngine
{
namespace CloudWebService
{
inline constexpr size_t kMaxSessionHeaderBytes = 16 * 1024;
inline constexpr size_t kMaxGroupTagBytes = 4 * 1024;
inline constexpr size_t kEventReadBufferBytes = 2048;

struct EventGroup
{
    core::string archiveFolder{MemLabel::CloudService};
    core::string folderName{MemLabel::CloudService};  // empty until first saved or loaded
    core::string tag{MemLabel::CloudService};
    core::string header{MemLabel::CloudService};
    std::vector<StoredEvent> events;
    uint64_t id = 0;  // 0 = not assigned yet
    bool dirty = false;
    bool headerDirty = false;
    size_t skippedLines = 0;  // invalid stored lines dropped by the last load

    // The creation time in whole seconds since the epoch (id / 100000).
    uint64_t GetCreationTime() const { return id / 100000u; }
    core::string GetFolderPath() const;
    // Frees the events and forgets the folder; the archive folder stays.
    void Reset();
};

// Gives the group its id (from the wall clock) and folder name when it has none, creates the
// folder and writes "s" and "g" (when the header is dirty) and "e". False when the folder cannot
// be made or nothing could be written; the group stays dirty then.
bool SaveEventGroup(EventGroup& group);
// Rewrites only "e" (a group whose sending was interrupted).
bool SaveEventGroupEvents(EventGroup& group);
// Loads the folder name of the archive into group (reset first). False, without touching the
// disk, for a name not of the group form; false when neither "e" nor "s" could be read.
bool LoadEventGroup(const core::string& archiveFolder, const core::string& name, EventGroup& group);
// Deletes the group's folder (three attempts; before the last one the first byte of "e" and "s"
// is overwritten and they are deleted alone). Refuses a folder name not of the group form.
bool DeleteEventGroupFolder(const core::string& archiveFolder, const core::string& name);
bool HasDeleteMarker(const core::string& archiveFolder, const core::string& name);
bool WriteDeleteMarker(const core::string& archiveFolder, const core::string& name);

// The group folders of the archive, by id (oldest first); entries of any other form are left
// out.
struct ArchivedGroupEntry
{
    core::string name{MemLabel::CloudService};
    uint64_t id = 0;
    uint64_t bytes = 0;
};
std::vector<ArchivedGroupEntry> ListArchivedGroups(const core::string& archiveFolder);

// Whether a group created at creationTime (seconds since the epoch) has expired at now: never for
// a time of 0 or in the future, never when expiry is 0.
inline bool IsEventGroupExpired(uint64_t creationTime, uint64_t now, uint64_t expirySeconds)
{
    return expirySeconds != 0 && creationTime != 0 && creationTime <= now && now - creationTime >= expirySeconds;
}

// Keeps a device that never reaches the service from filling its disk: deletes the oldest group
// folders until at most maxGroups remain and their files hold at most maxBytes (0 = no bound).
// The live group is never deleted. Returns the groups deleted.
uint32_t TrimEventArchive(const core::string& archiveFolder, const core::string& liveGroup, uint32_t maxGroups, uint64_t maxBytes);

// The archive scan: the next stored group to send, loaded into group. On the way, expired groups
// are deleted and counted in expiredDropped; folders with "d", folders that do not load and
// folders in failedFolders are deleted (a failed deletion counts up in failedFolders, a later
// success removes the entry). A folder named like the live group ends the scan.
bool FindNextArchivedGroup(const core::string& archiveFolder, const core::string& liveGroup, uint64_t now, uint64_t expirySeconds,
                           std::map<core::string, int32_t>& failedFolders, EventGroup& group, uint32_t& expiredDropped);
}  // namespace CloudWebService
}  // namespace VexraEngine
