/*
 * Copies a serialized file by adding each kept object's bytes and type tree to a new writer. The
 * input is used in two forms: its whole contents in memory, for the object bytes, and an opened
 * SerializedFile, for the entries, types and externals. Edits change a list of planned objects,
 * first classes, then copies, then drops, and the writer is fed from the finished list. The list
 * points into the opened file, which must therefore stay open until the output is written.
 */
#include "Tools/SerializedFileTool/FileRewrite.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// One object of the copy: where its bytes and layout come from, and the class it is stored as.
struct RewrittenObject
{
    // The path id to write, which differs from source->pathID for an object copied to another id.
    int64_t pathID;
    const ObjectEntry* source;
    int32_t classID;
};

// Reads bytes and layout through the source entry but stores them under the planned path id and
// class. Errors name the source's path id, which for a copy is not the id being written.
bool AddRewrittenObject(const SerializedFile& file, const core::string& bytes, const RewrittenObject& object,
                        SerializedFileWriter& writer, core::string& error)
{
    const ObjectEntry& entry = *object.source;
    const StoredType& type = file.GetStoredTypes()[entry.typeIndex];
    if (type.tree == nullptr)
    {
        error = Format("object %lld has no type tree", static_cast<long long>(entry.pathID));
        return false;
    }
    // The sum is taken in 64 bits so it cannot wrap in a narrower type. An object ending exactly
    // at the end of the file passes: start 100 and size 28 fit in 128 bytes.
    if (uint64_t(entry.byteStart) + entry.byteSize > bytes.size())
    {
        error = Format("object %lld lies outside the file", static_cast<long long>(entry.pathID));
        return false;
    }
    // The writer takes bytes in native order.
    dynamic_array<uint8_t> data(MemLabel::TempAlloc);
    data.resize_uninitialized(entry.byteSize);
    // An empty object may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (entry.byteSize > 0)
        std::memcpy(data.data(), bytes.c_str() + entry.byteStart, entry.byteSize);
    // The tree is needed because the width of each field decides which bytes are reversed.
    if (file.IsSwapped() && !SwapObjectDataByTypeTree(data.data(), data.size(), *type.tree, SwapDirection::kToNative))
    {
        error = Format("object %lld does not match its type tree", static_cast<long long>(entry.pathID));
        return false;
    }
    writer.AddRawObject(object.pathID, object.classID, *type.tree, data.data(), data.size(), type.scriptTypeIndex,
                        type.stripped);
    return true;
}

bool RewriteOpenedFile(const SerializedFile& file, const core::string& bytes, const core::string& out,
                       const RewriteEdits& edits, core::string& error)
{
    if (!file.HasTypeTrees())
    {
        error = "the file has no type trees";
        return false;
    }
    const ObjectEntry* first = file.GetObjects().begin();
    const ObjectEntry* last = file.GetObjects().end();
    // Searches the input file, not the planned list, so copies and drops must name path ids that
    // exist in the input. A miss also sets the error.
    auto find = [&](int64_t pathID) -> const ObjectEntry* {
        const ObjectEntry* found = file.FindEntry(pathID);
        if (found == nullptr)
            error = Format("no object of path id %lld", static_cast<long long>(pathID));
        return found;
    };

    std::vector<RewrittenObject> objects;
    for (const ObjectEntry* entry = first; entry != last; ++entry)
        objects.push_back(RewrittenObject{entry->pathID, entry, file.GetStoredTypes()[entry->typeIndex].classID});
    for (const auto& [from, to] : edits.classes)
    {
        bool found = false;
        // Compares the class as stored in the input, not the planned one, so pairs do not chain:
        // {5, 78} and {78, 5} exchange the two classes. If two pairs name the same source class,
        // the later one wins.
        for (RewrittenObject& object : objects)
            if (file.GetStoredTypes()[object.source->typeIndex].classID == from)
            {
                object.classID = to;
                found = true;
            }
        if (!found)
        {
            error = Format("no object of class %d", from);
            return false;
        }
    }
    for (const auto& [pathID, copyPathID] : edits.copies)
    {
        const ObjectEntry* source = find(pathID);
        if (source == nullptr)
            return false;
        // Whatever holds the target id is removed first, so the id is not written twice. The
        // source pointer stays valid because it points into the file's entries, not into this
        // list.
        objects.erase(std::remove_if(objects.begin(), objects.end(),
                                     [copy = copyPathID](const RewrittenObject& o) { return o.pathID == copy; }),
                      objects.end());
        // The copy takes its source's stored class, so a class edit does not carry over: with 5
        // replaced by 78, a copy of a class 5 object is still class 5.
        objects.push_back(RewrittenObject{copyPathID, source, file.GetStoredTypes()[source->typeIndex].classID});
    }
    // Drops run last. Dropping path id 6 after copying it to 9 leaves the copy in place, while
    // dropping an input id that a copy has replaced removes the copy.
    for (int64_t pathID : edits.drops)
    {
        if (find(pathID) == nullptr)
            return false;
        objects.erase(std::remove_if(objects.begin(), objects.end(),
                                     [pathID](const RewrittenObject& o) { return o.pathID == pathID; }),
                      objects.end());
    }

    SerializedFileWriterOptions options;
    options.version = file.GetFormatVersion();
    // Swapped means the file's byte order is not the host's, which on a little-endian host is
    // big-endian.
    options.bigEndian = file.IsSwapped();
    options.typeTrees = true;
    options.targetPlatform = file.GetTargetPlatform();
    options.engineVersion = file.GetEngineVersion().c_str();
    SerializedFileWriter writer(options);
    // Externals, and the script types after them, keep their stored order, so positions in those
    // lists mean the same in the copy; each object's script type index is passed on unchanged.
    for (size_t i = 0; i < file.GetExternalCount(); ++i)
    {
        const FileIdentifier& external = file.GetExternal(i);
        writer.AddExternalReference(external.pathName.c_str(), external.guid, external.type);
    }
    for (const ScriptTypeReference& script : file.GetScriptTypes())
        writer.AddScriptType(script.fileIndex, script.localID);
    for (const RewrittenObject& object : objects)
        if (!AddRewrittenObject(file, bytes, object, writer, error))
            return false;
    // Reached when every object has been added, so an earlier failure does not touch the output
    // path.
    if (!writer.WriteToFile(out))
    {
        error = core::string("cannot write ") + out;
        return false;
    }
    return true;
}
}  // namespace

bool RewriteSerializedFile(const core::string& in, const core::string& out, const RewriteEdits& edits,
                           core::string& error)
{
    core::string bytes;
    if (!ReadStringFromFile(&bytes, in))
    {
        error = core::string("cannot read ") + in;
        return false;
    }
    SerializedFile* file = CreateSerializedFile();
    const int result = file->InitializeRead(in, nullptr, 7168, false, 0, 0, 0xFFFFFFFFu);
    bool written = false;
    if (result != kSerializedFileOpened)
        error = Format("cannot open %s: result %d", in.c_str(), result);
    else
        written = RewriteOpenedFile(*file, bytes, out, edits, error);
    // Runs whether or not the open or the rewrite succeeded, and after the rewrite because the
    // planned objects point into the file.
    file->Release();
    return written;
}
