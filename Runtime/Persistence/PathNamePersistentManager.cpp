/*
 * Ties instance ids to objects stored in serialized files and loads those objects in two stages.
 * Each path name gets an index whose stream slot opens the file on demand, and the remapper pairs
 * a file index and path id with an instance id. A load first reads an object into the pending
 * table; integration later registers and awakens it. References met during a read are normally
 * produced as pending entries and read afterwards. The main lock covers reading and id mapping,
 * the pending lock the table, and where both are held the main lock is taken first.
 */
#include "Runtime/Persistence/PathNamePersistentManager.h"

#include <algorithm>
#include <climits>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Mono/AwakeQueue.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/CheckedBinaryReader.h"
#include "Runtime/Serialize/SerializationConstants.h"
#include "Runtime/Objects/ObjectTransfer.h"

namespace
{
constinit PathNamePersistentManager* gPathNameManager = nullptr;
constexpr uint32_t kSerializedFileCacheBlockSize = 7168;
constexpr int kThreadedLoadMode = 1;

void ReportError(const char* message, int32_t instanceID = 0)
{
    ReportMessage(message, 0, "", 0, kLogModeError, instanceID);
}

// The comparison ignores case, like the path name index.
bool IsBuiltinResourcesPath(const core::string& pathName)
{
    return StrICmp(pathName, kBuiltinResourcesPath) == 0 || StrICmp(pathName, kBuiltinEditorResourcesPath) == 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Instance-id remapper

bool InstanceIDRemapper::InstanceIDToIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) const
{
    // While a range is active its ids are computed and not stored. With a first id of 102, id 108
    // stands for path id (108 - 102) / 2 = 3 in the active file.
    if (m_ActiveFile != -1 && instanceID >= m_ActiveFirst && instanceID <= m_ActiveLast)
    {
        identifier.fileID = m_ActiveFile;
        identifier.pathID = (instanceID - m_ActiveFirst) / 2;
        return true;
    }
    auto found = m_IDToIdentifier.find(instanceID);
    if (found != m_IDToIdentifier.end())
    {
        identifier = found->second;
        return true;
    }
    // A failed lookup yields file -1, which callers test for and which IdentifierToInstanceID
    // turns back into id 0.
    identifier.fileID = -1;
    identifier.pathID = 0;
    return false;
}

// Looks an identifier up or gives it a new id, entering it in both maps. Nothing here checks that
// the file holds such an object, so an id can exist for an object that later fails to load.
int32_t InstanceIDRemapper::IdentifierToInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.fileID == -1)
        return 0;
    // The inverse of the range computation above: path id 3 with a first id of 102 gives 108. The
    // sum is done unsigned so that a large path id cannot overflow a signed integer.
    if (m_ActiveFile != -1 && identifier.fileID == m_ActiveFile)
        return static_cast<int32_t>(static_cast<uint32_t>(m_ActiveFirst) + 2u * static_cast<uint32_t>(identifier.pathID));
    auto found = m_IdentifierToID.find(identifier);
    if (found != m_IdentifierToID.end())
        return found->second;
    // Ids rise in steps of two, so the step must still fit: a highest id of INT32_MAX - 2 can be
    // raised once more, anything above cannot. The caller then gets 0, the null reference.
    if (m_HighestInstanceID > INT32_MAX - 2)
    {
        ReportError("Out of instance ids for objects of serialized files");
        return 0;
    }
    m_HighestInstanceID += 2;
    m_IdentifierToID.emplace(identifier, m_HighestInstanceID);
    m_IDToIdentifier.emplace(m_HighestInstanceID, identifier);
    return m_HighestInstanceID;
}

void InstanceIDRemapper::SetActiveRange(int32_t first, int32_t last, int32_t fileIndex)
{
    m_ActiveFirst = first;
    m_ActiveLast = last;
    m_ActiveFile = fileIndex;
}

// Ids of the range were not entered in the maps while it was active, so after this call the range
// no longer resolves them.
void InstanceIDRemapper::ClearActiveRange()
{
    m_ActiveFirst = 0;
    m_ActiveLast = 0;
    m_ActiveFile = -1;
}

// The identifier map is erased first because its key is read from the entry that the second erase
// destroys. The highest id is not lowered, so the id is not handed out again.
void InstanceIDRemapper::RemoveInstanceID(int32_t instanceID)
{
    auto found = m_IDToIdentifier.find(instanceID);
    if (found == m_IDToIdentifier.end())
        return;
    m_IdentifierToID.erase(found->second);
    m_IDToIdentifier.erase(found);
}

// Entries are ordered by file and then path id, so the two bounds enclose exactly one file's
// entries. Ids are dropped from the other map during the walk, but this map is erased only
// afterwards, which keeps the iterator valid.
void InstanceIDRemapper::RemoveFile(int32_t fileIndex, dynamic_array<int32_t>& outIDs)
{
    auto begin = m_IdentifierToID.lower_bound(SerializedObjectIdentifier{fileIndex, INT64_MIN});
    auto end = m_IdentifierToID.upper_bound(SerializedObjectIdentifier{fileIndex, INT64_MAX});
    for (auto it = begin; it != end; ++it)
    {
        if (it->first.fileID != fileIndex)
            ReportError("i->first.serializedFileIndex != serializedFileIndex");
        m_IDToIdentifier.erase(it->second);
        outIDs.push_back(it->second);
    }
    m_IdentifierToID.erase(begin, end);
}

// Adds only ids whose object exists at this moment; ids that were merely assigned to a reference
// are left out.
void InstanceIDRemapper::CollectLoadedInstanceIDs(int32_t fileIndex, std::set<int32_t>& out) const
{
    auto begin = m_IdentifierToID.lower_bound(SerializedObjectIdentifier{fileIndex, INT64_MIN});
    auto end = m_IdentifierToID.upper_bound(SerializedObjectIdentifier{fileIndex, INT64_MAX});
    ObjectCreationAutoLock lock;
    for (auto it = begin; it != end; ++it)
        if (Object::IDToPointer(it->second) != nullptr)
            out.insert(it->second);
}

void InstanceIDRemapper::ResolveIdentifiers(dynamic_array<Record>& records, bool sort) const
{
    // A record that does not resolve stays in the array with id 0, which the loaders skip. Keeping
    // it means that progress is still counted once for each requested object.
    for (Record& record : records)
    {
        if (!InstanceIDToIdentifier(record.instanceID, record.identifier))
        {
            record.identifier.fileID = 0;
            record.instanceID = 0;
        }
    }
    // Sorting groups the records by file and orders them by path id, so a batch does not jump back
    // and forth between files.
    if (sort)
        std::sort(records.begin(), records.end(),
                  [](const Record& a, const Record& b) { return a.identifier < b.identifier; });
}

// ---------------------------------------------------------------------------------------------
// Creation

void CreatePersistentManager()
{
    if (gPathNameManager != nullptr)
        return;
    gPathNameManager = VEXRA_NEW(PathNamePersistentManager, MemLabel::Manager)();
    SetPersistentManager(gPathNameManager);
    SetGameManagerFileAccess(gPathNameManager);
}

// Both access points are cleared before the manager is deleted, so neither of them hands out an
// object that is being destroyed.
void DestroyPersistentManager()
{
    if (gPathNameManager == nullptr)
        return;
    SetGameManagerFileAccess(nullptr);
    SetPersistentManager(nullptr);
    VEXRA_DELETE(gPathNameManager, MemLabel::Manager);
    gPathNameManager = nullptr;
}

PathNamePersistentManager* GetPathNamePersistentManager()
{
    return gPathNameManager;
}

// The converters registered here are cleared again by the destructor.
PathNamePersistentManager::PathNamePersistentManager() : m_Streams(MemLabel::DynamicArray)
{
    RegisterDefaultConverters();
    RegisterClassTypeConverters();
}

// Files are closed under the main lock. Pending objects are freed without unregistering because
// registration of their ids happens only at integration.
PathNamePersistentManager::~PathNamePersistentManager()
{
    {
        Mutex::AutoLock lock(m_MainLock);
        for (StreamSlot& slot : m_Streams)
            CloseStream(slot, true);
        ClearConverters();
    }
    // Objects still pending were never integrated: nothing else knows them.
    for (auto& entry : m_Pending)
        Object::FreeWithoutUnregister(entry.second.object);
    m_Pending.clear();
}

// ---------------------------------------------------------------------------------------------
// Path names

int PathNamePersistentManager::InsertPathName(const core::string& pathName, bool create)
{
    // The key is lower case, so "Data/Level0" and "data/level0" share one index, while the
    // spelling given first is kept for opening the file.
    const core::string key = ToLower(pathName);
    auto found = m_PathNameIndex.find(key);
    if (found != m_PathNameIndex.end())
        return found->second;
    if (!create)
        return -1;
    // Names, streams and the two index maps grow together, so one index addresses all of them.
    // Growing m_Streams may move its slots: do not keep a StreamSlot reference across a call that
    // can insert a name.
    const int index = static_cast<int>(m_PathNames.size());
    m_PathNameIndex.emplace(key, index);
    m_PathNames.push_back(pathName);
    m_Streams.push_back(StreamSlot());
    m_GlobalToLocal.emplace_back();
    m_LocalToGlobal.emplace_back();
    return index;
}

int PathNamePersistentManager::InsertFileIdentifier(const FileIdentifier& identifier, bool create)
{
    return InsertPathName(identifier.pathName, create);
}

// An index out of range gives an empty name, which GetStream takes as nothing to open.
core::string PathNamePersistentManager::PathNameForIndex(int index)
{
    return index >= 0 && static_cast<size_t>(index) < m_PathNames.size() ? m_PathNames[index] : core::string();
}

FileIdentifier PathNamePersistentManager::FileIdentifierForIndex(int index)
{
    FileIdentifier identifier;
    identifier.pathName = PathNameForIndex(index);
    return identifier;
}

// The map is a vector kept sorted by key, which the binary search in MapFind depends on. An
// existing key gets the new value, so mapping the same file again adds no duplicates.
void PathNamePersistentManager::MapInsert(IndexMap& map, int key, int value)
{
    auto at = std::lower_bound(map.begin(), map.end(), key, [](const std::pair<int, int>& e, int k) { return e.first < k; });
    if (at != map.end() && at->first == key)
        at->second = value;
    else
        map.insert(at, std::make_pair(key, value));
}

// Returns -1 for a missing key, so -1 cannot be told apart from a stored value of -1; the values
// stored here are file indices from 0 up.
int PathNamePersistentManager::MapFind(const IndexMap& map, int key)
{
    auto at = std::lower_bound(map.begin(), map.end(), key, [](const std::pair<int, int>& e, int k) { return e.first < k; });
    return at != map.end() && at->first == key ? at->second : -1;
}

// Turns a file number as written inside one file into the manager's index; -1 if the file is
// unknown or its references are not mapped, as after an unload.
int PathNamePersistentManager::LocalToGlobalFileIndex(int fileIndex, int localIndex) const
{
    return fileIndex >= 0 && static_cast<size_t>(fileIndex) < m_LocalToGlobal.size() ? MapFind(m_LocalToGlobal[fileIndex], localIndex) : -1;
}

int PathNamePersistentManager::GlobalToLocalFileIndex(int fileIndex, int globalIndex) const
{
    return fileIndex >= 0 && static_cast<size_t>(fileIndex) < m_GlobalToLocal.size() ? MapFind(m_GlobalToLocal[fileIndex], globalIndex) : -1;
}

// ---------------------------------------------------------------------------------------------
// Streams

void PathNamePersistentManager::SetPathRemap(const core::string& pathName, const core::string& target)
{
    // The table is sorted without regard to case. ResolveStreamPath and ResolveSiblingPath search
    // it with the same comparison, so a change of order has to be made in all three.
    auto less = [](const std::pair<core::string, core::string>& e, const core::string& key) { return StrICmp(e.first, key) < 0; };
    auto at = std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), pathName, less);
    const bool exists = at != m_PathRemap.end() && StrICmp(at->first, pathName) == 0;
    // An empty target removes the remap and does nothing if there is none.
    if (target.empty())
    {
        if (exists)
            m_PathRemap.erase(at);
        return;
    }
    if (!exists)
        m_PathRemap.insert(at, std::make_pair(pathName, target));
}

// An explicit remap wins over the file system's own resolution; with no file system the name is
// used as it is.
core::string PathNamePersistentManager::ResolveStreamPath(const core::string& pathName)
{
    auto less = [](const std::pair<core::string, core::string>& e, const core::string& key) { return StrICmp(e.first, key) < 0; };
    auto at = std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), pathName, less);
    if (at != m_PathRemap.end() && StrICmp(at->first, pathName) == 0)
        return at->second;
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr ? fileSystem->ResolvePath(pathName) : pathName;
}

// Opens the file on first use. The slot is returned even when the file is missing or fails to
// open, so callers must test its file for null. A failed open leaves the file null, and the next
// call tries again.
StreamSlot& PathNamePersistentManager::GetStream(int index)
{
    StreamSlot* slot = &m_Streams[index];
    if (slot->file != nullptr)
        return *slot;
    const core::string pathName = PathNameForIndex(index);
    if (pathName.empty())
        return *slot;
    const core::string absolutePath = ResolveStreamPath(pathName);
    if (!IsFileCreated(absolutePath))
        return *slot;
    const uint32_t options = IsBuiltinResourcesPath(pathName) ? uint32_t(kIsBuiltinResourcesFile) : 0u;
    SerializedFile* file = CreateSerializedFile(MemLabel::Serialization);
    slot->file = file;
    ResourceImage* images[kResourceImageCount] = {};
    // The two side files are optional and sit next to the main one: "level0" is accompanied by
    // "level0.resG" and "level0.res". An absent one leaves its image null.
    const char* const extensions[2] = {"resG", "res"};
    for (int i = 0; i < 2; ++i)
    {
        const core::string side = absolutePath + "." + extensions[i];
        if (IsFileCreated(side))
            images[i] = VEXRA_NEW(ResourceImage, MemLabel::File)(side);
    }
    const int result = file->InitializeRead(absolutePath, images, kSerializedFileCacheBlockSize, false, options, 0, 0xFFFFFFFFu);
    // The result is kept in the slot even when the file is released below, because
    // GetLoadErrorMessage builds its text from it.
    slot->loadResult = result;
    if (result != kSerializedFileOpened)
    {
        file->Release();
        slot->file = nullptr;
        return *slot;
    }
    MapExternalReferences(index);
    // Mapping the references can insert new path names and so move the slots. The earlier pointer
    // may then be stale, which is why the slot is fetched again by index.
    return m_Streams[index];
}

core::string PathNamePersistentManager::ResolveSiblingPath(const core::string& referencingPath,
                                                         const core::string& pathName)
{
    // Files of one data folder name each other by their bare names ("sharedassets0.assets"),
    // while the player knows them by their paths inside the folder: a relative name that is not
    // remapped stands for the file beside the one that names it, when that file is there.
    if (pathName.empty() || pathName[0] == '/' || IsBuiltinResourcesPath(pathName))
        return pathName;
    auto less = [](const std::pair<core::string, core::string>& e, const core::string& key) { return StrICmp(e.first, key) < 0; };
    auto at = std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), pathName, less);
    // A remapped name is left alone so that ResolveStreamPath can still find its entry; rewriting
    // it to a sibling path would miss the remap.
    if (at != m_PathRemap.end() && StrICmp(at->first, pathName) == 0)
        return pathName;
    // For example, "b.assets" named by "Data/a.assets" becomes "Data/b.assets" if that file
    // exists, and otherwise stays "b.assets".
    const core::string folder = DeleteLastPathNameComponent(referencingPath);
    if (folder.empty())
        return pathName;
    const core::string sibling = AppendPathName(folder, pathName);
    return IsFileCreated(sibling) ? sibling : pathName;
}

// Builds the file's own numbering in both directions: 0 is the file itself and k is the external
// at position k - 1, so a stored file number of 2 means GetExternal(1). Referenced files only
// receive an index here and are not opened. The slots are indexed afresh each time because
// inserting a name may move them.
void PathNamePersistentManager::MapExternalReferences(int index)
{
    SerializedFile* file = m_Streams[index].file;
    // The maximum is kept across closing and reopening, so the highest local id does not fall.
    m_Streams[index].highestLocalID = std::max(m_Streams[index].highestLocalID, file->GetHighestObjectId());
    const size_t count = file->GetExternalCount();
    for (size_t k = 1; k <= count; ++k)
    {
        FileIdentifier identifier = file->GetExternal(k - 1);
        identifier.pathName = ResolveSiblingPath(m_PathNames[index], identifier.pathName);
        const int global = InsertFileIdentifier(identifier, true);
        MapInsert(m_GlobalToLocal[index], global, static_cast<int>(k));
        MapInsert(m_LocalToGlobal[index], static_cast<int>(k), global);
    }
    MapInsert(m_GlobalToLocal[index], index, 0);
    MapInsert(m_LocalToGlobal[index], 0, index);
}

// Registers the name if it is new and opens the file if needed; null means that it could not be
// opened.
SerializedFile* PathNamePersistentManager::GetSerializedFile(const core::string& pathName)
{
    return GetStream(InsertPathName(pathName, true)).file;
}

// Only asks: an unknown name is not registered and a closed file is not opened.
bool PathNamePersistentManager::IsStreamLoaded(const core::string& pathName)
{
    Mutex::AutoLock lock(m_MainLock);
    const int index = InsertPathName(pathName, false);
    return index != -1 && m_Streams[index].file != nullptr;
}

// Opens a file from a path and byte range chosen by the caller, without path resolution or side
// images. A stream already open under the name is refused, not replaced.
bool PathNamePersistentManager::LoadExternalStream(const core::string& pathName, const core::string& absolutePath,
                                                   uint32_t options, uint32_t baseOffset, uint32_t length)
{
    Mutex::AutoLock lock(m_MainLock);
    const int index = InsertPathName(pathName, true);
    if (m_Streams[index].file != nullptr)
    {
        ReportError("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!IsFileCreated(absolutePath))
        return false;
    SerializedFile* file = CreateSerializedFile(MemLabel::Serialization);
    m_Streams[index].file = file;
    const int result = file->InitializeRead(absolutePath, nullptr, kSerializedFileCacheBlockSize, false, options, baseOffset, length);
    m_Streams[index].loadResult = result;
    if (result != kSerializedFileOpened)
    {
        // On failure the slot goes back to its closed state, while loadResult keeps the reason.
        file->Release();
        m_Streams[index].file = nullptr;
        return false;
    }
    // The mark keeps UnloadUnusedStreams from closing the stream. That matters because GetStream
    // could reopen it only by its ordinary path, without this offset and length.
    file->SetExternalStream(true);
    MapExternalReferences(index);
    // The names lock is taken inside the main lock, in the same order as in UnloadStream.
    Mutex::AutoLock names(m_ExternalNamesLock);
    m_ExternalStreamNames.insert(pathName);
    return true;
}

// The list of destroyed objects can outlive the file: with freeDeletedList false it stays in the
// slot, and those objects remain hidden when the file is opened again.
void PathNamePersistentManager::CloseStream(StreamSlot& slot, bool freeDeletedList)
{
    if (freeDeletedList && slot.deletedLocalIDs != nullptr)
    {
        VEXRA_DELETE(slot.deletedLocalIDs, MemLabel::Serialization);
        slot.deletedLocalIDs = nullptr;
    }
    if (slot.file != nullptr)
    {
        slot.file->Release();
        slot.file = nullptr;
    }
}

// Closes the file and clears its index maps, but its index and the instance ids of its objects
// remain. A later GetStream can therefore reopen it and fill the maps anew, and old ids still
// resolve.
void PathNamePersistentManager::UnloadStream(const core::string& pathName, bool freeDeletedList)
{
    Mutex::AutoLock lock(m_MainLock);
    const int index = InsertPathName(pathName, false);
    if (index == -1 || m_Streams[index].file == nullptr)
        return;
    CloseStream(m_Streams[index], freeDeletedList);
    m_GlobalToLocal[index].clear();
    m_LocalToGlobal[index].clear();
    Mutex::AutoLock names(m_ExternalNamesLock);
    m_ExternalStreamNames.erase(pathName);
}

// Uses only the names lock, so the question does not wait for a load that holds the main lock.
bool PathNamePersistentManager::IsExternalStream(const core::string& pathName)
{
    Mutex::AutoLock names(m_ExternalNamesLock);
    return m_ExternalStreamNames.count(pathName) != 0;
}

void PathNamePersistentManager::UnloadUnusedStreams()
{
    Mutex::AutoLock lock(m_MainLock);
    int unloaded = 0;
    int kept = 0;
    for (size_t index = 0; index < m_Streams.size(); ++index)
    {
        StreamSlot& slot = m_Streams[index];
        if (slot.file == nullptr)
            continue;
        // Files with destroyed objects are kept because closing here also frees that list, and the
        // destroyed objects would come back on the next open. External streams are kept as well;
        // the rest can be reopened on demand.
        if (slot.file->IsExternalStream() || (slot.deletedLocalIDs != nullptr && !slot.deletedLocalIDs->empty()))
        {
            ++kept;
            continue;
        }
        CloseStream(slot, true);
        m_GlobalToLocal[index].clear();
        m_LocalToGlobal[index].clear();
        ++unloaded;
    }
    PrintConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", unloaded, kept);
}

// GetStream tries to open the file if it is closed, so the message reflects a fresh attempt. An
// empty text means that no version or format error was recorded; a missing file gives no message
// of its own.
core::string PathNamePersistentManager::GetLoadErrorMessage(const core::string& pathName)
{
    Mutex::AutoLock lock(m_MainLock);
    const StreamSlot& slot = GetStream(InsertPathName(pathName, true));
    if (slot.loadResult == kSerializedFileTooNew)
        return Format("Failed to load '%s' because its serialized file version is higher than what this version of Vexra supports.", pathName.c_str());
    if (slot.loadResult == kSerializedFileInvalid)
        return Format("Unknown error occurred while loading '%s'.", pathName.c_str());
    return core::string();
}

// ---------------------------------------------------------------------------------------------
// Instance ids

bool PathNamePersistentManager::InstanceIDToIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier)
{
    Mutex::AutoLock lock(m_MainLock);
    return m_Remapper.InstanceIDToIdentifier(instanceID, identifier);
}

void PathNamePersistentManager::SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier,
                                                                       int32_t& instanceID)
{
    // Set first so that each early return leaves a null reference.
    instanceID = 0;
    if (identifier.pathID == 0)
        return;
    // The stored file number is local to the file being read. When file 4 is read and its local 2
    // maps to global 7, the pair (2, 10) becomes (7, 10). Outside a read the index is -1, both
    // branches give -1 and the reference stays null.
    const int reading = m_ReadingFileIndex;
    int global = -1;
    if (identifier.fileID == 0)
        global = reading;
    else
        global = LocalToGlobalFileIndex(reading, identifier.fileID);
    if (global < 0)
        return;
    instanceID = m_Remapper.IdentifierToInstanceID(SerializedObjectIdentifier{global, identifier.pathID});
    // Inside an object's read the referenced object is produced now and read after this one
    // (never recursively), so that the batch ends with every referenced object loaded; unless
    // references are held for the main thread's reads (the main lock is held by the read), or the
    // reading object's references load on request.
    if (instanceID == 0 || reading == -1 || ReferencesLoadOnRequestScope::IsActive())
        return;
    // Held ids are only noted here; LoadHeldReferences loads them later. Reads on other threads
    // still produce their references at once.
    if (m_HoldReferences && CurrentThreadIsMainThread())
        m_HeldReferences.push_back(instanceID);
    else
        GetOrProduceObject(instanceID);
}

void PathNamePersistentManager::InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier)
{
    // The pair (0, 0) is the null reference and is what remains on each early return.
    identifier = SerializedObjectIdentifier{0, 0};
    SerializedObjectIdentifier global;
    if (instanceID == 0 || !m_Remapper.InstanceIDToIdentifier(instanceID, global))
        return;
    const int w = m_ActiveWriteFileIndex;
    // No file is being written: there is no numbering to express the reference in.
    if (w < 0 || static_cast<size_t>(w) >= m_Streams.size())
        return;
    int local = GlobalToLocalFileIndex(w, global.fileID);
    if (local < 0)
    {
        SerializedFile* file = m_Streams[w].file;
        if (file == nullptr)
            return;
        // The new reference is appended, so the count after adding is its number: a file with 3
        // externals gives the new one 4. This agrees with the numbering of MapExternalReferences,
        // and entering it in both maps makes the next reference to that file reuse it.
        file->AddExternalReference(FileIdentifierForIndex(global.fileID));
        local = static_cast<int>(file->GetExternalCount());
        MapInsert(m_GlobalToLocal[w], global.fileID, local);
        MapInsert(m_LocalToGlobal[w], local, global.fileID);
    }
    identifier = SerializedObjectIdentifier{local, global.pathID};
}

// Assigns an id without opening the file, so a valid id does not prove that the object is stored
// there.
int32_t PathNamePersistentManager::GetInstanceIDInFile(const core::string& pathName, int64_t pathID)
{
    Mutex::AutoLock lock(m_MainLock);
    const int index = InsertPathName(pathName, true);
    return m_Remapper.IdentifierToInstanceID(SerializedObjectIdentifier{index, pathID});
}

// May open the file. An object listed as destroyed counts as absent although its bytes are still
// in the file.
SerializedFile* PathNamePersistentManager::GetFileContainingObject(const SerializedObjectIdentifier& identifier)
{
    if (identifier.fileID < 0 || static_cast<size_t>(identifier.fileID) >= m_Streams.size())
        return nullptr;
    StreamSlot& slot = GetStream(identifier.fileID);
    if (slot.file == nullptr || !slot.file->HasObject(identifier.pathID))
        return nullptr;
    if (slot.deletedLocalIDs != nullptr &&
        std::find(slot.deletedLocalIDs->begin(), slot.deletedLocalIDs->end(), identifier.pathID) != slot.deletedLocalIDs->end())
        return nullptr;
    return slot.file;
}

bool PathNamePersistentManager::IsObjectAvailableInFile(int32_t instanceID)
{
    Mutex::AutoLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, identifier))
        return false;
    SerializedFile* file = GetFileContainingObject(identifier);
    if (file == nullptr)
        return false;
    const ClassType* type = file->GetClassOfObject(identifier.pathID);
    // A stored object of an unknown or abstract class counts as unavailable, since no instance of
    // it could be made.
    return type != nullptr && !type->isAbstract;
}

// Cuts the tie between an object and its file. With destroyed set, the path id also joins the
// slot's deleted list, so the stored copy is not loaded again. The identifier has to be looked up
// before RemoveInstanceID erases it.
void PathNamePersistentManager::DetachObjectFromFile(int32_t instanceID, bool destroyed)
{
    Object* object = Object::IDToPointer(instanceID);
    // A loaded object that is not persistent has no tie to cut. An id with no loaded object goes
    // on, since its mapping may still need to be removed.
    if (object != nullptr && !object->IsPersistent())
        return;
    {
        Mutex::AutoLock lock(m_MainLock);
        SerializedObjectIdentifier identifier;
        if (destroyed && m_Remapper.InstanceIDToIdentifier(instanceID, identifier) && identifier.fileID != -1 &&
            static_cast<size_t>(identifier.fileID) < m_Streams.size())
        {
            StreamSlot& slot = GetStream(identifier.fileID);
            if (slot.file != nullptr)
            {
                if (slot.deletedLocalIDs == nullptr)
                    slot.deletedLocalIDs = VEXRA_NEW(dynamic_array<int64_t>, MemLabel::Serialization)(MemLabel::Serialization);
                slot.deletedLocalIDs->push_back(identifier.pathID);
            }
        }
        m_Remapper.RemoveInstanceID(instanceID);
    }
    if (object != nullptr)
        object->SetIsPersistent(false);
}

// Drops the mapping of all the file's objects, so they receive new ids when next referred to.
// Objects already loaded stay alive but can no longer be traced to the file. False means only that
// the name was not known.
bool PathNamePersistentManager::ForgetFileInstanceIDs(const core::string& pathName)
{
    Mutex::AutoLock lock(m_MainLock);
    const int index = InsertPathName(pathName, false);
    if (index == -1)
        return false;
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    m_Remapper.RemoveFile(index, ids);
    return true;
}

void PathNamePersistentManager::CollectLoadedObjectIDs(const core::string& pathName, std::set<int32_t>& out)
{
    Mutex::AutoLock lock(m_MainLock);
    const int index = InsertPathName(pathName, false);
    if (index != -1)
        m_Remapper.CollectLoadedInstanceIDs(index, out);
}

// Reads the class from the file's tables without producing the object, opening the file if
// necessary.
const ClassType* PathNamePersistentManager::GetStoredType(int32_t instanceID)
{
    Mutex::AutoLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, identifier) || identifier.fileID == -1 ||
        static_cast<size_t>(identifier.fileID) >= m_Streams.size())
        return nullptr;
    SerializedFile* file = GetStream(identifier.fileID).file;
    return file != nullptr ? file->GetClassOfObject(identifier.pathID) : nullptr;
}

const ClassType* PathNamePersistentManager::GetStoredTypeInFile(const core::string& pathName, int64_t pathID)
{
    Mutex::AutoLock lock(m_MainLock);
    const int index = InsertPathName(pathName, true);
    SerializedFile* file = GetStream(index).file;
    return file != nullptr ? file->GetClassOfObject(pathID) : nullptr;
}

// Appends to the output without clearing it, and leaves out destroyed objects.
void PathNamePersistentManager::GetObjectIDsInFile(const core::string& pathName, dynamic_array<int64_t>& outPathIDs)
{
    Mutex::AutoLock lock(m_MainLock);
    const int index = InsertPathName(pathName, true);
    StreamSlot& slot = GetStream(index);
    if (slot.file == nullptr)
        return;
    dynamic_array<int64_t> ids(MemLabel::TempAlloc);
    slot.file->CollectObjectIds(ids);
    for (int64_t id : ids)
        if (slot.deletedLocalIDs == nullptr ||
            std::find(slot.deletedLocalIDs->begin(), slot.deletedLocalIDs->end(), id) == slot.deletedLocalIDs->end())
            outPathIDs.push_back(id);
}

void PathNamePersistentManager::GetObjectIDsAndTypesInFile(const core::string& pathName, dynamic_array<int64_t>& outPathIDs,
                                                           dynamic_array<const ClassType*>& outTypes)
{
    Mutex::AutoLock lock(m_MainLock);
    // The output may already hold entries. Remembering its old size makes sure that types are
    // added only for the ids appended by this call.
    const size_t first = outPathIDs.size();
    GetObjectIDsInFile(pathName, outPathIDs);
    SerializedFile* file = GetStream(InsertPathName(pathName, true)).file;
    for (size_t i = first; i < outPathIDs.size(); ++i)
        outTypes.push_back(file != nullptr ? file->GetClassOfObject(outPathIDs[i]) : nullptr);
}

// Pushes one entry for each id, null when the type is unknown, so that positions match the input.
void PathNamePersistentManager::GetStoredTypes(const int32_t* instanceIDs, size_t count,
                                               dynamic_array<const ClassType*>& outTypes)
{
    for (size_t i = 0; i < count; ++i)
        outTypes.push_back(GetStoredType(instanceIDs[i]));
}

void PathNamePersistentManager::GetStoredTypes(const int32_t* instanceIDs, size_t count,
                                               dynamic_array<const ClassType*>& outTypes,
                                               dynamic_array<SerializedObjectIdentifier>& outIdentifiers)
{
    Mutex::AutoLock lock(m_MainLock);
    for (size_t i = 0; i < count; ++i)
    {
        outTypes.push_back(GetStoredType(instanceIDs[i]));
        SerializedObjectIdentifier identifier;
        // For an unknown id the lookup fills in file -1 and path 0, and the entry is added all the
        // same to keep the two outputs parallel.
        m_Remapper.InstanceIDToIdentifier(instanceIDs[i], identifier);
        outIdentifiers.push_back(identifier);
    }
}

// ---------------------------------------------------------------------------------------------
// Loading

Object* PathNamePersistentManager::ProduceObject(SerializedFile& file, const SerializedObjectIdentifier& identifier,
                                                 int32_t instanceID)
{
    SerializedFile::ProductionInfo info;
    if (!file.GetObjectProductionInfo(identifier.pathID, info))
        return nullptr;
    // Creates the object with its id but reads no data into it; that is left to
    // LoadObjectFromFile.
    Object* object = Object::Produce(info.type, instanceID, info.label, kCreateObjectFromNonMainThread);
    if (object == nullptr)
    {
        if (info.type != nullptr)
            ReportError(Format("Could not produce class with ID %d.\nThis could be caused by a class being stripped from "
                               "the build even though it is needed. Try disabling 'Strip Engine Code' in Player Settings.",
                               info.type->classID)
                            .c_str());
        else
            ReportError("Could not produce class with NULL type.");
        return nullptr;
    }
    return object;
}

// Keeps one object for each id: a reference that was resolved early points at the same object that
// a later read fills in. An entry added with requested false waits for LoadUnrequestedPending;
// passing true marks the read as taken on, and the mark is not taken back.
PathNamePersistentManager::PendingObject* PathNamePersistentManager::GetOrProducePendingEntry(
    SerializedFile& file, const SerializedObjectIdentifier& identifier, int32_t instanceID, bool requested)
{
    Mutex::AutoLock pending(m_PendingLock);
    auto found = m_Pending.find(instanceID);
    if (found != m_Pending.end())
    {
        if (requested)
            found->second.loadRequested = true;
        return &found->second;
    }
    Object* object = ProduceObject(file, identifier, instanceID);
    if (object == nullptr)
        return nullptr;
    return &m_Pending.emplace(instanceID, PendingObject{instanceID, object, false, requested}).first->second;
}

Object* PathNamePersistentManager::LoadObjectFromFile(int32_t instanceID, const SerializedObjectIdentifier& identifier,
                                                      SerializedFile* file, bool persistent)
{
    if (file == nullptr)
        file = GetFileContainingObject(identifier);
    if (file == nullptr)
        return nullptr;
    // The entry exists before the read starts, so a chain of references leading back to this
    // object finds it in the table and does not produce a second one.
    PendingObject* entry = GetOrProducePendingEntry(*file, identifier, instanceID, true);
    if (entry == nullptr)
        return nullptr;
    Object* object = entry->object;
    // Set only around the read. References are resolved against this file, and ReadObject takes
    // any value other than -1 as a sign that a read is in progress.
    m_ReadingFileIndex = identifier.fileID;
    file->ReadObject(identifier.pathID, kThreadedLoadMode, persistent, *object);
    m_ReadingFileIndex = -1;
    Mutex::AutoLock pending(m_PendingLock);
    object->PostReadHook();
    // The pending lock was free during the read and the table may have changed, so the entry is
    // looked up again. Completion is marked after the hook and under the lock, so no other thread
    // can take a half-read object.
    auto found = m_Pending.find(instanceID);
    if (found != m_Pending.end())
        found->second.readComplete = true;
    return object;
}

// The caller must hold the pending lock, and it is released here on both paths. The object is
// registered before the release, so its id is always found either in the table or among the
// registered objects. Awakening comes after it, when other loads can use the lock.
Object* PathNamePersistentManager::TakeCompletedObject(int32_t instanceID)
{
    auto found = m_Pending.find(instanceID);
    if (found == m_Pending.end() || !found->second.readComplete)
    {
        m_PendingLock.Unlock();
        return nullptr;
    }
    Object* object = found->second.object;
    m_Pending.erase(found);
    Object::RegisterInstanceID(object);
    m_PendingLock.Unlock();
    AwakeObjectFromLoad(*object, kDidLoadFromDisk);
    return object;
}

// Does not wait: null can mean that the lock was busy as well as that the object is not ready.
Object* PathNamePersistentManager::TryTakeCompletedObject(int32_t instanceID)
{
    if (!m_PendingLock.TryLock())
        return nullptr;
    return TakeCompletedObject(instanceID);
}

Object* PathNamePersistentManager::ReadObject(int32_t instanceID)
{
    // An object that has been fully read is integrated without the main lock, which a loading
    // thread may hold for a whole batch.
    m_PendingLock.Lock();
    auto found = m_Pending.find(instanceID);
    if (found != m_Pending.end() && found->second.readComplete)
        return TakeCompletedObject(instanceID);
    m_PendingLock.Unlock();

    Mutex::AutoLock lock(m_MainLock);
    // The main lock is held here, so an index other than -1 means that this same thread is in the
    // middle of a read and has asked for another object.
    if (m_ReadingFileIndex != -1)
    {
        ReportError("Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors "
                    "of C# classes may not load objects either. See stacktrace.)");
        return nullptr;
    }
    // Another thread may have integrated it while this one waited for the main lock.
    if (Object* loaded = Object::IDToPointer(instanceID))
        return loaded;
    // Entries pending before this load belong to someone else's batch. The snapshot lets
    // FlushPending integrate only what this load has added.
    const std::vector<int32_t> othersPending = PendingIDs();
    Object* object = LoadObject(instanceID);
    if (object != nullptr)
        FlushPending(othersPending);
    return object;
}

// An entry whose read was already requested is returned as it is. One that was merely produced for
// a reference goes on to be read.
Object* PathNamePersistentManager::LoadObject(int32_t instanceID)
{
    {
        Mutex::AutoLock pending(m_PendingLock);
        auto found = m_Pending.find(instanceID);
        if (found != m_Pending.end() && found->second.loadRequested)
            return found->second.object;
    }
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, identifier))
        return nullptr;
    return LoadObjectFromFile(instanceID, identifier, nullptr, true);
}

Object* PathNamePersistentManager::GetOrProduceObject(int32_t instanceID)
{
    // The main lock comes first: taking it under the pending lock would invert the order that the
    // loading thread keeps (main, then pending) and could deadlock with it.
    Mutex::AutoLock lock(m_MainLock);
    {
        Mutex::AutoLock pending(m_PendingLock);
        {
            ObjectCreationAutoLock creation;
            // Registered objects are checked before the table, both under one hold of the pending
            // lock. TakeCompletedObject moves an object from one to the other under that lock, and
            // IntegratePending does so under the main lock, so neither can slip past the two
            // checks.
            if (Object* object = Object::IDToPointer(instanceID))
                return object;
        }
        auto found = m_Pending.find(instanceID);
        if (found != m_Pending.end())
            return found->second.object;
    }
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, identifier))
        return nullptr;
    SerializedFile* file = GetFileContainingObject(identifier);
    if (file == nullptr)
        return nullptr;
    // The object is produced but left unrequested and unread, so resolving a reference does not
    // start a nested read.
    PendingObject* entry = GetOrProducePendingEntry(*file, identifier, instanceID, false);
    return entry != nullptr ? entry->object : nullptr;
}

Object* PathNamePersistentManager::GetCompletedPendingObject(int32_t instanceID)
{
    Mutex::AutoLock pending(m_PendingLock);
    auto found = m_Pending.find(instanceID);
    return found != m_Pending.end() && found->second.readComplete ? found->second.object : nullptr;
}

// The object returned may not have been read yet; GetCompletedPendingObject is the stricter form.
Object* PathNamePersistentManager::GetPendingObject(int32_t instanceID)
{
    Mutex::AutoLock pending(m_PendingLock);
    auto found = m_Pending.find(instanceID);
    return found != m_Pending.end() ? found->second.object : nullptr;
}

size_t PathNamePersistentManager::GetPendingCount()
{
    Mutex::AutoLock pending(m_PendingLock);
    return m_Pending.size();
}

// The ids are sorted because FlushPending and IntegratePending search the list by halving.
std::vector<int32_t> PathNamePersistentManager::PendingIDs()
{
    Mutex::AutoLock pending(m_PendingLock);
    std::vector<int32_t> ids;
    ids.reserve(m_Pending.size());
    for (const auto& entry : m_Pending)
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Repeats until no entry outside the given list is left, since awakening objects may bring in new
// ones. With 10 in the list and 10, 12 and 14 pending, 12 and 14 are integrated and 10 stays.
// Reading is wider than integrating: unrequested entries of the others are read too.
void PathNamePersistentManager::FlushPending(const std::vector<int32_t>& othersPending)
{
    // The pending lock is held only to look at the table: the loads below take the main lock and
    // then the pending lock, in that order.
    for (;;)
    {
        {
            Mutex::AutoLock pending(m_PendingLock);
            bool any = false;
            for (const auto& entry : m_Pending)
                if (!std::binary_search(othersPending.begin(), othersPending.end(), entry.first))
                {
                    any = true;
                    break;
                }
            if (!any)
                return;
        }
        LoadUnrequestedPending();
        IntegratePending(othersPending);
    }
}

void PathNamePersistentManager::LoadUnrequestedPending()
{
    Mutex::AutoLock lock(m_MainLock);
    dynamic_array<InstanceIDRemapper::Record> records(MemLabel::TempAlloc);
    records.reserve(100);
    // Reading an entry can produce further ones for its references, so the table is scanned again
    // until a pass finds nothing unrequested.
    for (;;)
    {
        records.clear();
        {
            Mutex::AutoLock pending(m_PendingLock);
            // The ids are copied out so that the pending lock is free during the reads, which take
            // it themselves.
            for (const auto& entry : m_Pending)
                if (!entry.second.loadRequested)
                    records.push_back(InstanceIDRemapper::Record{SerializedObjectIdentifier{0, 0}, entry.first});
        }
        if (records.empty())
            return;
        m_Remapper.ResolveIdentifiers(records, true);
        // Becomes true when a record had an identifier to try, even if the read itself failed.
        bool progressed = false;
        for (const auto& record : records)
        {
            if (record.instanceID == 0)
                continue;
            LoadObjectFromFile(record.instanceID, record.identifier, nullptr, true);
            progressed = true;
        }
        if (!progressed)
        {
            // Entries whose identifier is gone cannot be read: mark them requested so the loop ends.
            Mutex::AutoLock pending(m_PendingLock);
            for (auto& entry : m_Pending)
                if (!entry.second.loadRequested)
                {
                    entry.second.loadRequested = true;
                    entry.second.readComplete = true;
                }
        }
        else
        {
            // An entry that could not be read (its file vanished) must not be asked for again.
            Mutex::AutoLock pending(m_PendingLock);
            // Records that did not resolve carry id 0 and are passed over here. They stay
            // unrequested until a pass in which nothing else is left, which the other branch then
            // ends.
            for (const auto& record : records)
            {
                auto found = m_Pending.find(record.instanceID);
                if (found != m_Pending.end() && !found->second.loadRequested)
                {
                    found->second.loadRequested = true;
                    found->second.readComplete = true;
                }
            }
        }
    }
}

// An empty list excludes nothing. Whether an entry has been read is not checked, so outstanding
// reads belong before this call, as LoadFile does with LoadUnrequestedPending.
void PathNamePersistentManager::IntegrateAllPending() { IntegratePending(std::vector<int32_t>()); }

// Moves the entries into a queue under the pending lock and works on them after letting it go. The
// main lock is kept throughout, so GetOrProduceObject cannot run while an object is in neither
// table.
void PathNamePersistentManager::IntegratePending(const std::vector<int32_t>& othersPending)
{
    Mutex::AutoLock lock(m_MainLock);
    AwakeQueue queue(MemLabel::TempAlloc);
    {
        Mutex::AutoLock pending(m_PendingLock);
        queue.Reserve(m_Pending.size());
        for (auto it = m_Pending.begin(); it != m_Pending.end();)
        {
            if (std::binary_search(othersPending.begin(), othersPending.end(), it->first))
            {
                ++it;
                continue;
            }
            queue.Add(*it->second.object);
            it = m_Pending.erase(it);
        }
    }
    // All ids are registered before the first object awakens, so objects of one batch can find
    // each other by id whatever their order.
    queue.RegisterObjectInstanceIDs();
    queue.CheckConsistency();
    queue.AwakeAll(kDidLoadFromDisk);
}

// Hands the objects over to the caller's queue: they leave the table without being registered or
// awakened, which is now up to the owner of the queue. Ids that are not pending are skipped.
void PathNamePersistentManager::ExtractPendingObjects(const int32_t* instanceIDs, int count, AwakeQueue& queues)
{
    Mutex::AutoLock pending(m_PendingLock);
    queues.Reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        auto found = m_Pending.find(instanceIDs[i]);
        if (found == m_Pending.end())
            continue;
        queues.Add(*found->second.object);
        m_Pending.erase(found);
    }
}

void PathNamePersistentManager::CollectPendingObjectIDs(dynamic_array<int32_t>& out)
{
    Mutex::AutoLock pending(m_PendingLock);
    // One pass over the table for each awake queue puts the ids in queue order, lower queues
    // first.
    for (int queue = 0; queue < kAwakeQueueCount; ++queue)
        for (const auto& entry : m_Pending)
            if (GetAwakeQueueIndex(entry.second.object->GetType()) == queue)
                out.push_back(entry.first);
}

void PathNamePersistentManager::ProgressStep(LoadProgress& progress)
{
    // The count is capped at the total so that extra steps cannot push the value past the scale. A
    // step from 1 to 2 of 4 with scale 0.5 gives 2 * 0.5 / 4 = 0.25; a total of 0 counts as
    // finished and avoids the division.
    progress.done = std::min(progress.done + 1.0f, progress.total);
    if (progress.output != nullptr)
        *progress.output = progress.total == 0.0f ? 1.0f : progress.done * progress.scale / progress.total;
}

// Reads the objects and what they refer to into the pending table only; integrating them is left
// to the caller.
void PathNamePersistentManager::LoadObjects(const int32_t* instanceIDs, int count, LoadProgress* progress, bool sortByFile)
{
    if (count <= 0)
        return;
    Mutex::AutoLock lock(m_MainLock);
    dynamic_array<InstanceIDRemapper::Record> records(MemLabel::TempAlloc);
    records.reserve(static_cast<size_t>(count));
    {
        Mutex::AutoLock pending(m_PendingLock);
        ObjectCreationAutoLock creation;
        for (int i = 0; i < count; ++i)
        {
            int32_t id = instanceIDs[i];
            // An object already loaded or pending is not read again. Its record stays with id 0,
            // so the progress below still counts it.
            if (m_Pending.count(id) != 0 || Object::IDToPointer(id) != nullptr)
                id = 0;
            records.push_back(InstanceIDRemapper::Record{SerializedObjectIdentifier{0, 0}, id});
        }
    }
    m_Remapper.ResolveIdentifiers(records, sortByFile);
    for (const auto& record : records)
    {
        if (progress != nullptr)
            ProgressStep(*progress);
        if (record.instanceID == 0)
            continue;
        Object* object = LoadObjectFromFile(record.instanceID, record.identifier, nullptr, true);
        // The callbacks receive an object that has been read but not yet registered or awakened by
        // this load.
        if (object != nullptr && progress != nullptr)
            for (const auto& callback : progress->callbacks)
                callback.first(object, callback.second);
    }
    LoadUnrequestedPending();
}

int PathNamePersistentManager::LoadFile(const core::string& pathName, const int64_t* pathIDs, int32_t* outIDs, int count,
                                        bool preallocate, LoadProgress& progress)
{
    Mutex::AutoLock lock(m_MainLock);
    const int index = InsertPathName(pathName, true);
    SerializedFile* file = GetStream(index).file;
    if (file == nullptr)
        return 1;
    dynamic_array<int64_t> allIDs(MemLabel::TempAlloc);
    dynamic_array<int32_t> tempOut(MemLabel::TempAlloc);
    // With a count of -1 all the file's objects are loaded: the caller's arrays are replaced by
    // local ones and the number found is added to the progress total.
    if (count == -1)
    {
        GetObjectIDsInFile(pathName, allIDs);
        pathIDs = allIDs.data();
        count = static_cast<int>(allIDs.size());
        progress.total += static_cast<float>(count);
        tempOut.resize_initialized(static_cast<size_t>(count), 0);
        outIDs = tempOut.data();
    }
    if (preallocate)
    {
        int64_t largest = 0;
        for (int i = 0; i < count; ++i)
            largest = std::max(largest, pathIDs[i]);
        // Each object gets the id first + 2 * path id. With a highest id of 100 and a largest path
        // id of 5, first is 102, last is 112 and path id 3 gets 108. The sums are done in 64 bits
        // so that the range test cannot overflow.
        const int64_t first = int64_t(m_Remapper.GetHighestInstanceID()) + 2;
        // Ids past the 32-bit range cannot be preallocated: such files load through the maps.
        if (largest > (int64_t(INT32_MAX) - first) / 2)
            preallocate = false;
        else
        {
            const int32_t last = static_cast<int32_t>(first + 2 * largest);
            // The highest id is raised past the range before any read, so references into other
            // files are numbered after it and cannot collide.
            m_Remapper.SetHighestInstanceID(last);
            m_Remapper.SetActiveRange(static_cast<int32_t>(first), last, index);
            for (int i = 0; i < count; ++i)
                outIDs[i] = static_cast<int32_t>(first + 2 * pathIDs[i]);
        }
    }
    if (!preallocate)
    {
        for (int i = 0; i < count; ++i)
            outIDs[i] = m_Remapper.IdentifierToInstanceID(SerializedObjectIdentifier{index, pathIDs[i]});
        Mutex::AutoLock pending(m_PendingLock);
        ObjectCreationAutoLock creation;
        // Only ids from the maps can belong to an object that is already loaded or pending; ids of
        // a new range are fresh and skip this check.
        for (int i = 0; i < count; ++i)
            if (m_Pending.count(outIDs[i]) != 0 || Object::IDToPointer(outIDs[i]) != nullptr)
                outIDs[i] = 0;
    }
    for (int i = 0; i < count; ++i)
    {
        ProgressStep(progress);
        if (outIDs[i] == 0)
            continue;
        // Objects with preallocated ids are read as not persistent, since their tie to the file
        // lasts only as long as the active range.
        Object* object = LoadObjectFromFile(outIDs[i], SerializedObjectIdentifier{index, pathIDs[i]}, file, !preallocate);
        if (object != nullptr)
            for (const auto& callback : progress.callbacks)
                callback.first(object, callback.second);
    }
    LoadUnrequestedPending();
    // The range is cleared only after the referenced objects have been read, because references
    // into this file resolve through it until then.
    if (preallocate)
        m_Remapper.ClearActiveRange();
    return 0;
}

int PathNamePersistentManager::LoadFileCompletely(const core::string& pathName)
{
    // The lock is held over both steps, so no other load can come between reading and integrating.
    // LoadFile takes it again, which relies on the mutex being recursive.
    Mutex::AutoLock lock(m_MainLock);
    LoadProgress progress;
    const int result = LoadFile(pathName, nullptr, nullptr, -1, false, progress);
    IntegrateAllPending();
    return result;
}

// Reads the stored data into the existing object, so its address and id stay the same and pointers
// to it remain valid. No pending entry is made for it.
bool PathNamePersistentManager::ReloadFromDisk(Object& object)
{
    Mutex::AutoLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToIdentifier(object.GetInstanceID(), identifier))
    {
        ReportError("Trying to reload asset from disk that is not stored on disk", object.GetInstanceID());
        return false;
    }
    SerializedFile* file = GetFileContainingObject(identifier);
    if (file == nullptr)
    {
        ReportError("Trying to reload asset but can't find object on disk", object.GetInstanceID());
        return false;
    }
    // Taken before the read, so that objects produced for this object's references are told apart
    // from those of other loads and integrated by the flush.
    const std::vector<int32_t> othersPending = PendingIDs();
    m_ReadingFileIndex = identifier.fileID;
    file->ReadObject(identifier.pathID, kThreadedLoadMode, true, object);
    object.PostReadHook();
    m_ReadingFileIndex = -1;
    AwakeObjectFromLoad(object, kDidLoadFromDisk);
    FlushPending(othersPending);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Game managers

int32_t PathNamePersistentManager::GetInstanceIDFromPathAndFileID(const char* path, int64_t localFileID)
{
    return GetInstanceIDInFile(core::string(path), localFileID);
}

// While set, references met by reads on the main thread are collected, to be loaded by
// LoadHeldReferences. Clearing it does not load those already collected.
void PathNamePersistentManager::HoldReferences(bool hold)
{
    Mutex::AutoLock lock(m_MainLock);
    m_HoldReferences = hold;
}

void PathNamePersistentManager::LoadHeldReferences()
{
    std::vector<int32_t> held;
    {
        Mutex::AutoLock lock(m_MainLock);
        // Swapping takes the whole list in one step and leaves it empty, so references held from
        // now on go to the next call.
        held.swap(m_HeldReferences);
    }
    std::sort(held.begin(), held.end());
    // The same object may be referred to many times; erasing repeats needs the sorted order, and
    // 8, 4, 8 becomes 4, 8.
    held.erase(std::unique(held.begin(), held.end()), held.end());
    LoadObjects(held.data(), held.size());
}

// The form for callers that want finished objects: it reads in file order and then integrates
// everything pending, including entries left by earlier loads.
void PathNamePersistentManager::LoadObjects(const int32_t* instanceIDs, size_t count)
{
    Mutex::AutoLock lock(m_MainLock);
    LoadObjects(instanceIDs, static_cast<int>(count), nullptr, true);
    IntegrateAllPending();
}

bool PathNamePersistentManager::LoadFileCompletely(const char* path)
{
    // The inner call returns 0 for success, so the comparison turns it into true.
    return LoadFileCompletely(core::string(path)) == 0;
}

void PathNamePersistentManager::ListStoredObjects(const char* path, dynamic_array<int64_t>& localFileIDs,
                                                  dynamic_array<const ClassType*>& classes)
{
    GetObjectIDsAndTypesInFile(core::string(path), localFileIDs, classes);
}
