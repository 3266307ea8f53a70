/*
 * Copies an object's serialized state through a memory buffer, and gathers the ids reachable from
 * an object through strong pointers. Both rest on VirtualTransfer, so what is copied or followed
 * is whatever the object's transfer function visits. A copy writes the source, reads the bytes
 * into the destination, then checks and awakens it; the collector runs a remapping transfer over
 * each object it finds.
 */
#include "Runtime/Persistence/ObjectDataCopy.h"

#include <vector>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Objects/ObjectTransfer.h"

namespace
{
void ReportCopyError(const char* message)
{
    ReportMessage(message, 0, "", 0, kLogModeError, 0);
}
}  // namespace

void WriteObjectToBuffer(Object& object, dynamic_array<uint8_t>& buffer, TransferOptions options)
{
    buffer.clear();
    MemoryCacheWriter cacher(buffer);
    StreamedBinaryWrite writer;
    writer.Init(options, kNoBuildTarget);
    writer.SetCacheWriter(cacher);
    object.VirtualTransfer(writer);
    const uint64_t written = writer.GetPosition();
    // The left operand runs first, so the buffer's size is read after writing has been completed,
    // while the position was taken before.
    if (!writer.CompleteWriting() || written != buffer.size())
        ReportCopyError("Error while writing serialized data.");
}

void ReadObjectFromBuffer(Object& object, const dynamic_array<uint8_t>& buffer, TransferOptions options)
{
    MemoryCacheReader cacher(buffer);
    StreamedBinaryRead reader;
    reader.Init(options, object.GetMemoryLabel());
    reader.InitRead(cacher, 0, buffer.size());
    object.VirtualTransfer(reader);
    if (reader.GetCachedReader().GetPosition() > buffer.size() || reader.HasFailed())
    {
        reader.EndReading();
        ReportCopyError("Error while reading serialized data.");
        return;
    }
    reader.EndReading();
}

void CopyObjectData(Object& source, Object& destination)
{
    if (source.GetType() != destination.GetType())
    {
        ReportCopyError("Source and Destination Types do not match");
        return;
    }
    // Two script instances share an engine type yet can hold different fields, so their generated
    // type trees must match too before bytes of one are read into the other.
    if (source.IsScriptInstance())
    {
        TypeTree a(MemLabel::TypeTree);
        TypeTree b(MemLabel::TypeTree);
        GenerateTypeTree(source, a, kSkipObjectLinks);
        GenerateTypeTree(destination, b, kSkipObjectLinks);
        if (!TypeTreeEquals(a.Root(), b.Root()))
        {
            ReportCopyError("Source and Destination Types do not match");
            return;
        }
    }
    dynamic_array<uint8_t> buffer(MemLabel::TempAlloc);
    WriteObjectToBuffer(source, buffer, kSkipObjectLinks);
    ReadObjectFromBuffer(destination, buffer, kSkipObjectLinks);
    // The destination is checked before it is awakened, so that awakening sees the values after
    // any correction.
    destination.CheckConsistency();
    destination.AwakeFromLoad(kDefaultAwakeFromLoad);
}

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, TransferMetaFlags metaFlags)
{
    // A weak pointer is handed back unchanged and adds nothing to the set.
    if ((metaFlags & kStrongPPtrMask) == 0)
        return instanceID;
    // A work list instead of recursion: reference chains may be long.
    std::vector<int32_t> work{instanceID};
    struct Follower : GenerateIDFunctor
    {
        std::vector<int32_t>* work;
        int32_t GenerateInstanceID(int32_t id, TransferMetaFlags flags) override
        {
            if ((flags & kStrongPPtrMask) != 0 && id != 0)
                work->push_back(id);
            // Returning the same id makes the remapping transfer leave the visited object's
            // pointers as they were.
            return id;
        }
    } follower;
    follower.work = &work;
    while (!work.empty())
    {
        const int32_t id = work.back();
        work.pop_back();
        Object* object = ResolveInstanceID(id);
        // The id is inserted before its references are followed, so a cycle such as A to B to A
        // ends when A comes up again. Ids already in the set on entry are not followed either.
        if (object == nullptr || !m_Target.insert(id).second)
            continue;
        RemapPPtrTransfer transfer(kNoTransferOptions, false);
        transfer.SetGenerateIDFunctor(&follower);
        object->VirtualTransfer(transfer);
    }
    return instanceID;
}

void ResetAndAwake(Object& object, bool awake)
{
    object.Reset();
    object.SmartReset();
    if (awake)
        object.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void CollectReferencedObjects(Object& root, std::set<int32_t>& out)
{
    IDCollectorFunctor collector(out);
    // The strong flag is passed for the root so that it gets past the same test as any followed
    // pointer.
    collector.GenerateInstanceID(root.GetInstanceID(), kStrongPPtrMask);
}
