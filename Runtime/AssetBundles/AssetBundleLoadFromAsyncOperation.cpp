/*
 * Turns an archive on disk into a registered AssetBundle in two stages. OpenArchive creates the
 * reader in m_ArchiveStorage and checks the CRC. Once queued, IntegrateMainThread runs
 * LoadArchiveFiles, which mounts that reader, loads its serialized files under the persistent
 * manager's lock and passes them to CreateAssetBundleObject. There the reader and the data folder
 * change hands to the bundle object, so what the destructor still finds is what no bundle took.
 * Failures go through SetResult, and a code stored before integration makes LoadArchiveFiles drop
 * the reader and stop.
 */
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"

#include <zlib.h>

#include <atomic>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/Hash128.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/AssetBundles/ArchiveMountPoint.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializationConstants.h"

namespace
{
// Bit tested in a node's flags by LoadArchiveFiles: flags of 5 pass (5 & 4 is 4), flags of 3 do
// not.
constexpr uint32_t kSerializedFileNode = 4;
constexpr uint32_t kLoadExternalStreamOptions = 0x100;
// Upper limit for one CRC step, and so for the read buffer: 70000 bytes are summed as 32768, 32768
// and 4464.
constexpr uint64_t kCrcPieceSize = 32768;

// Indexed by result code, so the order must follow AssetBundleLoadResult. The texts from code 1 on
// hold one %s, which GetResultText fills with the bundle name. A code added to the enum needs its
// text at the same position here.
const char* const kResultTexts[] = {
    "",
    "Cancelled loading AssetBundle '%s'.",
    "AssetBundle '%s' has invalid crc!",
    "Failed to initialize cache for the AssetBundle '%s'.",
    "The '%s' file is not a valid AssetBundle.",
    "The AssetBundle '%s' can't be loaded because it doesn't have serialized data.",
    "The AssetBundle '%s' can't be loaded because it was not built with the right version or build target.",
    "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already loaded.",
    "Failed to read data for the AssetBundle '%s'.",
    "Failed to decompress data for the AssetBundle '%s'.",
};
const char* const kInternalErrorText = "The AssetBundle '%s' can't be loaded because of internal error.";

// Copies the bytes as they lie in memory, with no reordering, so the result equals a hash that
// holds the same 16 bytes.
Hash128 HashFromWords(const uint32_t (&words)[4])
{
    Hash128 hash;
    std::memcpy(&hash, words, sizeof(hash));
    return hash;
}

// Every file loaded from the archive goes again, and the archive leaves the file system.
void UnloadFilesAndUnmount(PathNamePersistentManager& manager, const dynamic_array<core::string>& files,
                           ArchiveStorageReader* reader)
{
    // The streams go before the archive is unmounted, since they were opened on paths inside it.
    for (const core::string& file : files)
        manager.UnloadStream(file, true);
    GetAssetBundleFileSystem()->UnmountArchive(reader);
}
}  // namespace

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(const core::string& bundleName, MemoryLabel label)
    : PreloadManagerOperation(label), m_BundleName(bundleName)
{
}

AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    // Does nothing once CreateAssetBundleObject has given the reader to a bundle.
    ReleaseArchive();
    // Still here when no bundle object took the folder.
    ReleaseAssetBundleDataPath(m_DataPath, m_DataPathIsCached);
}

void AssetBundleLoadFromAsyncOperation::ReleaseArchive()
{
    if (m_ArchiveStorage == nullptr)
        return;
    m_ArchiveStorage->Release();
    // The cleared pointer makes a second call harmless, which matters because OpenArchive, its
    // failure paths and the destructor all call this.
    m_ArchiveStorage = nullptr;
}

void AssetBundleLoadFromAsyncOperation::SetResult(uint32_t code, const char* message)
{
    uint32_t expected = kAssetBundleLoadNoFailure;
    // The exchange succeeds only while the stored code is still 0, so of two threads failing at
    // once, one stores its code and the other returns without touching the message. With 2 stored,
    // a later SetResult(6) leaves both the code and the text of 2. Code 0 is refused, so a failure
    // can't be cleared.
    if (code == kAssetBundleLoadNoFailure ||
        !m_ResultCode.compare_exchange_strong(expected, code, std::memory_order_seq_cst))
        return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    Mutex::AutoLock lock(m_Mutex);
    m_ResultMessage = message != nullptr ? core::string(message) : GetResultText(code);
}

core::string AssetBundleLoadFromAsyncOperation::GetResultMessage()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ResultMessage;
}

core::string AssetBundleLoadFromAsyncOperation::GetResultText(uint32_t code) const
{
    if (code == kAssetBundleLoadNoFailure)
        return core::string();
    // Codes 1 to 9 pick their own text; 10 and above lie past the table and get the internal-error
    // text.
    const char* text = code < sizeof(kResultTexts) / sizeof(kResultTexts[0]) ? kResultTexts[code] : kInternalErrorText;
    return Format(text, m_BundleName.c_str());
}

void AssetBundleLoadFromAsyncOperation::ReportResult()
{
    const uint32_t code = GetResultCode();
    if (code == kAssetBundleLoadNoFailure || code == kAssetBundleLoadCancelled)
        return;
    Mutex::AutoLock lock(m_Mutex);
    ErrorString(m_ResultMessage.c_str());
}

// An earlier reader is dropped first, so the operation can open an archive more than once, as
// FinishConversion does after its CRC pass. Only a mismatch found by VerifyCrc stores a result
// code. A failed Initialize or a return of 1 leaves the code as it was, and the caller has to act
// on the return value.
int AssetBundleLoadFromAsyncOperation::OpenArchive(const core::string& path, uint64_t startOffset)
{
    ReleaseArchive();
    m_ArchiveStorage = VEXRA_NEW(ArchiveStorageReader, MemLabel::File)(MemLabel::File);
    if (m_ArchiveStorage->Initialize(FileEntryData(path), startOffset) != 0)
    {
        ReleaseArchive();
        return -1;
    }
    int result = 0;
    // This test comes first because VerifyCrc reads by offset; for an archive that returns 1 the
    // CRC is not looked at.
    if (!m_ArchiveStorage->IsDirectoryKnown() || m_ArchiveStorage->HasStreamedCompressedBlocks())
        result = 1;
    else if (!VerifyCrc())
        result = -1;
    // Has to follow VerifyCrc, which still reads the archive's data through the reader.
    m_ArchiveStorage->ReleaseFile();
    if (result != 0)
        ReleaseArchive();
    return result;
}

bool AssetBundleLoadFromAsyncOperation::VerifyCrc()
{
    if (m_ArchiveStorage == nullptr)
        return false;
    if (m_ExpectedCrc == 0)
        return true;
    // The CRC runs over the uncompressed blocks laid end to end, so blocks of 131072 and 5000
    // bytes give a total of 136072.
    uint64_t total = 0;
    for (const ArchiveBlock& block : m_ArchiveStorage->GetBlocks())
        total += block.uncompressedSize;
    // zlib's start value, which is 0. With no data it stays 0 and can't match, since an expected
    // CRC of 0 has already returned above.
    uLong crc = crc32(0L, Z_NULL, 0);
    LocalFileMapping mapping;
    if (m_ArchiveStorage->MapStoredData(mapping))
    {
        // A local archive stored as it is: the same pieces straight from the page cache, ending
        // where the file ends as the reads would. A file that shrinks meanwhile stops the pass with
        // an error; the checksum of what was read then does not match.
        const uint64_t available = mapping.GetSize() < total ? mapping.GetSize() : total;
        // The lambda captures nothing; the running sum reaches it through userData, so each piece
        // continues from the sum of the one before.
        mapping.ReadPieces(
            0, available, kCrcPieceSize,
            [](void* userData, const uint8_t* data, size_t size) noexcept {
                uLong& sum = *static_cast<uLong*>(userData);
                sum = crc32(sum, data, static_cast<uInt>(size));
            },
            &crc);
    }
    else
    {
        dynamic_array<uint8_t> buffer(MemLabel::TempAlloc);
        // No larger than the data needs: 1000 bytes take a 1000-byte buffer, 70000 bytes take
        // 32768.
        buffer.resize_uninitialized(static_cast<size_t>(total < kCrcPieceSize ? total : kCrcPieceSize));
        for (uint64_t offset = 0; offset < total;)
        {
            const uint64_t piece = total - offset < kCrcPieceSize ? total - offset : kCrcPieceSize;
            uint64_t count = 0;
            // A read may deliver less than asked, and the offset then moves by what came. A count
            // of zero must end the loop, or the offset would stand still forever. After a break
            // the partial sum is still compared below.
            if (!m_ArchiveStorage->Read(offset, piece, buffer.data(), &count) || count == 0)
                break;
            crc = crc32(crc, buffer.data(), static_cast<uInt>(count));
            offset += count;
        }
    }
    const uint32_t calculated = static_cast<uint32_t>(crc);
    if (calculated == m_ExpectedCrc)
        return true;
    SetResult(kAssetBundleLoadInvalidCrc,
              Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", m_ExpectedCrc,
                     calculated, m_BundleName.c_str())
                  .c_str());
    return false;
}

void AssetBundleLoadFromAsyncOperation::IntegrateMainThread()
{
    if (!LoadArchiveFiles())
        ReportResult();
}

void AssetBundleLoadFromAsyncOperation::QueueForIntegration() { GetPreloadManager().AddToQueue(this); }

bool AssetBundleLoadFromAsyncOperation::LoadArchiveFiles()
{
    // A code stored since the opening, such as a cancel, ends the load before anything is mounted.
    if (GetResultCode() != kAssetBundleLoadNoFailure)
    {
        ReleaseArchive();
        return false;
    }
    if (m_ArchiveStorage == nullptr)
        return false;
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    const dynamic_array<ArchiveNode>& nodes = m_ArchiveStorage->GetNodes();
    if (manager == nullptr || nodes.empty())
    {
        SetResult(kAssetBundleLoadNoSerializedData);
        return false;
    }
    const core::string& first = nodes[0].path;
    // The prefix and the mount point both come from the first node's path, so that path decides
    // the names under which all the files are loaded, checked and unloaded.
    m_ArchiveStorage->SetNamePrefix(GetArchiveDirectoryName(first));
    const core::string mountPath = GetArchiveMountPoint(first);
    dynamic_array<core::string> files(MemLabel::TempAlloc);
    for (const ArchiveNode& node : nodes)
        if ((node.flags & kSerializedFileNode) != 0)
            files.push_back(AppendPathName(mountPath, node.path));
    if (files.empty())
    {
        SetResult(kAssetBundleLoadNoSerializedData);
        return false;
    }

    // From the already-loaded test to the end of the checks no other thread loads or unloads
    // these files.
    manager->Lock();
    // The whole list is tested before mounting, so a clash on the last file leaves nothing to
    // undo.
    for (const core::string& file : files)
        if (manager->IsStreamLoaded(file))
        {
            manager->Unlock();
            SetResult(kAssetBundleLoadAlreadyLoaded);
            return false;
        }
    if (!GetAssetBundleFileSystem()->MountArchive(m_ArchiveStorage))
    {
        manager->Unlock();
        SetResult(kAssetBundleLoadAlreadyLoaded);
        return false;
    }
    // Mounting has to come first, because the files are opened by their paths inside the archive.
    for (const core::string& file : files)
        if (!manager->LoadExternalStream(file, file, kLoadExternalStreamOptions, 0, static_cast<uint32_t>(-1)))
        {
            manager->Unlock();
            SetResult(kAssetBundleLoadIncompatible);
            UnloadFilesAndUnmount(*manager, files, m_ArchiveStorage);
            return false;
        }
    if (m_EnableCompatibilityChecks)
    {
        core::string message;
        // Runs only after the loading loop: CheckTypeCompatibility looks the file up in the
        // manager and accepts one it can't find there, so an earlier call would check nothing.
        for (const core::string& file : files)
            if (!CheckTypeCompatibility(file, m_BundleName, message))
            {
                manager->Unlock();
                SetResult(kAssetBundleLoadIncompatible, message.c_str());
                UnloadFilesAndUnmount(*manager, files, m_ArchiveStorage);
                return false;
            }
    }
    manager->Unlock();
    return CreateAssetBundleObject(files);
}

bool AssetBundleLoadFromAsyncOperation::CreateAssetBundleObject(const dynamic_array<core::string>& files)
{
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    const ClassType* bundleType = AssetBundle::GetClassTypeStatic();
    AssetBundle* bundle = nullptr;
    // The bundle object is looked for only in the first serialized file, under local id 1 and then
    // 2. The first id whose stored type is AssetBundle decides: if its object can't be obtained,
    // the other id isn't tried and a new object is made.
    for (int64_t localID : {int64_t(1), int64_t(2)})
        if (manager->GetStoredTypeInFile(files[0], localID) == bundleType)
        {
            const int32_t id = manager->GetInstanceIDInFile(files[0], localID);
            Object* object = PPtr<Object>::FromInstanceID(id).Get();
            bundle = object != nullptr ? dynamic_cast<AssetBundle*>(object) : nullptr;
            break;
        }
    if (bundle == nullptr)
    {
        bundle = static_cast<AssetBundle*>(Object::AssignNewInstanceID(
            VEXRA_NEW(AssetBundle, MemLabel::BaseObject)(MemLabel::BaseObject, kCreateObjectDefault)));
        bundle->Reset();
        bundle->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        // CheckRuntimeCompatibility refuses 0, so a bundle object made here gets through only when
        // compatibility checks are off.
        bundle->m_RuntimeCompatibility = 0;
    }

    // Ownership moves here. Clearing the two members keeps the destructor from releasing a reader
    // and a folder that the bundle now uses. From this point a failure has to be undone through
    // UnloadAssetBundle, as the check below does.
    bundle->m_ArchiveStorage = m_ArchiveStorage;
    m_ArchiveStorage = nullptr;
    bundle->m_DataPath = m_DataPath;
    bundle->m_DataPathIsCached = m_DataPathIsCached;
    m_DataPath.clear();

    if (m_EnableCompatibilityChecks)
    {
        core::string message;
        if (!CheckRuntimeCompatibility(*bundle, m_BundleName, message))
        {
            SetResult(kAssetBundleLoadIncompatible, message.c_str());
            UnloadAssetBundle(*bundle, true);
            return false;
        }
    }
    GetAssetBundleManager().RegisterAssetBundle(*bundle);
    // Published last, so a thread that reads a non-zero id finds the bundle already registered.
    SetAssetBundleInstanceID(bundle->GetInstanceID());
    return true;
}

bool CheckTypeCompatibility(const core::string& file, const core::string& bundleName, core::string& message)
{
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    SerializedFile* serialized = manager != nullptr ? manager->GetSerializedFile(file) : nullptr;
    if (serialized == nullptr || serialized->HasTypeTrees())
        return true;
    const BuildSettings* settings = GetBuildSettingsIfExists();
    for (const StoredType& stored : serialized->GetStoredTypes())
    {
        // All script types share the MonoBehaviour class id, so only the script id can pick the
        // right hash for them.
        const bool isScript = stored.classID == kClassIDMonoBehaviour;
        // Keeps its default value when there are no build settings; a type then passes only if its
        // stored hash equals that default.
        Hash128 expected;
        if (settings != nullptr)
            expected = isScript ? settings->GetScriptHash(HashFromWords(stored.scriptID))
                                : settings->GetRuntimeClassHash(stored.type);
        if (expected == HashFromWords(stored.typeHash))
            continue;
        message = Format(isScript ? "The AssetBundle '%s' could not be loaded because it references scripts that are not "
                                    "compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error."
                                  : "The AssetBundle '%s' could not be loaded because it contains run-time classes of "
                                    "incompatible version. Rebuild the AssetBundle to fix this error.",
                         bundleName.c_str());
        return false;
    }
    return true;
}

bool CheckRuntimeCompatibility(const AssetBundle& bundle, const core::string& bundleName, core::string& message)
{
    // Emptied so that a reused string carries no old text after success; CheckTypeCompatibility,
    // by contrast, leaves it untouched when the types match.
    message.clear();
    if (bundle.m_RuntimeCompatibility != 0)
        return true;
    message = Format("The AssetBundle '%s' could not be loaded because it is not compatible with this newer version of "
                     "the Vexra runtime. Rebuild the AssetBundle to fix this error.",
                     bundleName.c_str());
    return false;
}
