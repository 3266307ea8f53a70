/*
 * Renders an opened serialized file as indented text: first the header values, then the stored
 * types, the object table, the script references and the externals. Each of the four lists opens
 * with a line giving its count, and its entries follow in the order the file holds them. The file
 * is read through its const accessors alone, so InitializeRead must have filled it beforehand.
 */
#include "Runtime/Persistence/SerializedFileDump.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Persistence/SerializedFile.h"

core::string DumpSerializedFile(const SerializedFile& file, bool withTypeTrees)
{
    core::string out;
    out += Format("version %u\nendian %s\ntypetrees %s\nengine \"%s\"\ntarget %d\ndataoffset %u\n", file.GetFormatVersion(),
                  file.IsSwapped() ? "big" : "little", file.HasTypeTrees() ? "yes" : "no", file.GetEngineVersion().c_str(),
                  file.GetTargetPlatform(), file.GetDataOffset());
    const auto& types = file.GetStoredTypes();
    out += Format("types %zu\n", types.size());
    for (size_t i = 0; i < types.size(); ++i)
    {
        const StoredType& type = types[i];
        // A type without a class prints none and a type without a tree prints 0 nodes, so neither
        // null pointer is followed.
        out += Format("  type %zu class %d (%s) script %d stripped %u nodes %u\n", i, type.classID,
                      type.type != nullptr ? type.type->className : "none", type.scriptTypeIndex, type.stripped,
                      type.tree != nullptr ? type.tree->GetNodeCount() : 0u);
        if (withTypeTrees && type.tree != nullptr)
        {
            for (uint32_t n = 0; n < type.tree->GetNodeCount(); ++n)
            {
                const TypeTreeIterator it(type.tree, n);
                const TypeTreeNode& node = it.GetNode();
                out += "    ";
                // Depth shows as two spaces per level after the four leading ones: a node at level
                // 2 starts in column 8.
                for (int l = 0; l < node.m_Level; ++l)
                    out += "  ";
                out += Format("%s %s size %d version %d flags 0x%x%s\n", it.Type(), it.Name(), node.m_ByteSize,
                              node.m_Version, node.m_MetaFlag, (node.m_IsArray & 1) ? " array" : "");
            }
        }
    }
    const auto& objects = file.GetObjects();
    out += Format("objects %zu\n", objects.size());
    // The type number is an index into the types section above, not a class id.
    for (const ObjectEntry& entry : objects)
        out += Format("  object %lld start %u size %u type %u\n", static_cast<long long>(entry.pathID), entry.byteStart,
                      entry.byteSize, entry.typeIndex);
    const auto& scripts = file.GetScriptTypes();
    out += Format("scripts %zu\n", scripts.size());
    for (const ScriptTypeReference& script : scripts)
        out += Format("  script file %d local %lld\n", script.fileIndex, static_cast<long long>(script.localID));
    out += Format("externals %zu\n", file.GetExternalCount());
    // Numbered from 1, so GetExternal(0) prints as external 1.
    for (size_t i = 0; i < file.GetExternalCount(); ++i)
        out += Format("  external %zu \"%s\" type %d\n", i + 1, file.GetExternal(i).pathName.c_str(), file.GetExternal(i).type);
    return out;
}
