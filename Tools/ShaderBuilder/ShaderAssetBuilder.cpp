/*
 * Turns a parsed shader description into the serialized bytes of its Shader object.
 * BuildShaderObject gets a vertex and a fragment sub-program for each variant, and AddStages files
 * both in a per-platform entry list while the pass keeps short StoredStage records that point back
 * by index. Once the variants are in, each platform's list is packed by MakeProgramData and
 * appended, compressed, to one shared blob. The object is then written through a memory-backed
 * writer. Entry indices are shared between the platforms, so the order in which variants are added
 * fixes the numbers stored in the passes.
 */
#include "Tools/ShaderBuilder/ShaderAssetBuilder.h"

#include <lz4hc.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Lumaform/BinaryShaderData.h"
#include "Runtime/Lumaform/SerializedShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Tools/ShaderBuilder/GlslCompiler.h"
#include "Tools/ShaderBuilder/MetalSource.h"

namespace
{
bool ReadText(const std::string& path, std::string& text)
{
    // Binary mode keeps the file's bytes as they are, without line-end translation. When the file
    // does not open, text is left untouched.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
    return true;
}

uint32_t PlatformOf(GlslLevel level)
{
    if (level == GlslLevel::Metal)
        return kShaderCompilerPlatformMetal;
    return level == GlslLevel::ES2 ? kShaderCompilerPlatformGLES20 : kShaderCompilerPlatformGLES3x;
}

// The variant's stage sub-program as stored: its entry, type and keywords only.
SerializedSubProgram StoredStage(const SerializedSubProgram& reflected, uint32_t blobIndex)
{
    // Code, channels and parameters are left out because AddStages hands the full sub-program to
    // WriteBinaryShaderData for the entry at blobIndex.
    SerializedSubProgram stage;
    stage.m_BlobIndex = blobIndex;
    stage.m_GpuProgramType = reflected.m_GpuProgramType;
    stage.m_KeywordSet = reflected.m_KeywordSet;
    return stage;
}

bool Compress(const std::vector<uint8_t>& data, ShaderBlobTables& tables, uint32_t platform, std::string& error)
{
    // LZ4_compressBound gives the worst-case output size, so data that does not shrink still fits
    // the buffer.
    std::vector<uint8_t> compressed(static_cast<size_t>(LZ4_compressBound(static_cast<int>(data.size()))));
    const int size = LZ4_compress_HC(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(compressed.data()),
                                     static_cast<int>(data.size()), static_cast<int>(compressed.size()), LZ4HC_CLEVEL_MAX);
    if (size <= 0)
    {
        error = "LZ4 compression of the program data failed";
        return false;
    }
    // The four tables run in parallel, one element per platform. The offset has to be taken before
    // the bytes are appended: if the first platform compressed to 100 bytes, the second starts at
    // 100.
    tables.platforms.push_back(platform);
    tables.offsets.push_back(static_cast<uint32_t>(tables.compressedBlob.size()));
    tables.compressedLengths.push_back(static_cast<uint32_t>(size));
    tables.decompressedLengths.push_back(static_cast<uint32_t>(data.size()));
    tables.compressedBlob.insert(tables.compressedBlob.end(), compressed.begin(), compressed.begin() + size);
    return true;
}

// Adds a variant's two stages to the pass and their entries to the platform's data. Every
// platform's data holds an entry at every index a sub-program names; the other platforms' places
// stay empty.
void AddStages(std::map<uint32_t, std::vector<std::vector<uint8_t>>>& entries, SerializedPass& pass, uint32_t platform,
               const SerializedSubProgram& vertex, const SerializedSubProgram& fragment)
{
    // The next free index is the length of the longest list. If an ES3 variant comes first, its
    // stages take 0 and 1 and its Metal form takes 2 and 3. Both lists are then four long, with 2
    // and 3 empty for ES3 and 0 and 1 empty for Metal.
    size_t total = 0;
    for (const auto& [known, other] : entries)
        total = std::max(total, other.size());
    // This lookup creates the list of a platform seen for the first time, so it must come before
    // the resize loop, which would otherwise miss it. The reference stays good because resizing
    // changes the list's contents and not its place in the map.
    std::vector<std::vector<uint8_t>>& list = entries[platform];
    const uint32_t vertexIndex = static_cast<uint32_t>(total);
    for (auto& [known, other] : entries)
        other.resize(total + 2);
    WriteBinaryShaderData(vertex, list[vertexIndex]);
    WriteBinaryShaderData(fragment, list[vertexIndex + 1]);
    pass.m_ProgramMask |= (1u << kSerializedStageVertex) | (1u << kSerializedStageFragment);
    pass.m_Programs[kSerializedStageVertex].m_SubPrograms.push_back(StoredStage(vertex, vertexIndex));
    pass.m_Programs[kSerializedStageFragment].m_SubPrograms.push_back(StoredStage(fragment, vertexIndex + 1));
}
}  // namespace

bool BuildShaderObject(ShaderDescription& description, const std::string& descriptionFolder, GlslCompiler& compiler,
                       std::vector<uint8_t>& bytes, std::string& error)
{
    // Entries per platform, in the order the sub-programs name them.
    std::map<uint32_t, std::vector<std::vector<uint8_t>>> entries;
    // Caches file texts by path, so variants that share a non-empty file read it from disk once.
    std::map<std::string, std::string> texts;
    for (const ShaderPassVariants& passVariants : description.variants)
    {
        // The sub-programs are appended to the description's own pass. A description should go
        // through this function once, as a second run would add the same stages again.
        SerializedPass& pass = description.parsed.m_SubShaders[passVariants.subShader].m_Passes[passVariants.pass];
        // The pass is scanned ahead because a Metal variant may be listed after an ES3 one, and
        // the choice below has to be known by then.
        bool ownMetal = false;
        for (const ShaderVariantSource& variant : passVariants.variants)
            ownMetal = ownMetal || variant.level == GlslLevel::Metal;
        for (const ShaderVariantSource& variant : passVariants.variants)
        {
            // A leading slash marks an absolute path; other paths are taken from the description's
            // folder.
            const std::string path = variant.file[0] == '/' ? variant.file : descriptionFolder + "/" + variant.file;
            std::string& text = texts[path];
            if (text.empty() && !ReadText(path, text))
            {
                error = "cannot read " + path + " (line " + std::to_string(variant.line) + ")";
                return false;
            }
            SerializedSubProgram reflected;
            SerializedSubProgram fragment;
            if (variant.level == GlslLevel::Metal)
            {
                if (!BuildMetalVariant(path, text, variant, reflected, fragment, error))
                    return false;
            }
            else
            {
                if (variant.unchecked)
                    GlslCompiler::Unchecked(text, variant, reflected);
                else if (!compiler.Build(path, text, variant, reflected, error))
                    return false;
                // The copy keeps the type, the keywords and the reflected parameters, and loses
                // the code and channels that the vertex entry carries.
                fragment = reflected;
                fragment.m_Code.clear();
                fragment.m_Channels = ParserBindChannels();
            }
            AddStages(entries, pass, PlatformOf(variant.level), reflected, fragment);
            // A pass without Metal variants of its own runs its OpenGL ES 3 programs on Metal too.
            if (variant.level == GlslLevel::ES3 && !variant.unchecked && !ownMetal)
            {
                // The binding table is made from reflection, which an unchecked variant does not
                // have. The source must be reflected and not fragment, whose code was cleared
                // above.
                SerializedSubProgram metalVertex;
                SerializedSubProgram metalFragment;
                BuildMetalFormOfGlsl(reflected, metalVertex, metalFragment);
                AddStages(entries, pass, kShaderCompilerPlatformMetal, metalVertex, metalFragment);
            }
        }
    }

    ShaderBlobTables tables;
    // The map is ordered by platform number, so the blob tables come out in that order whatever
    // the order of the variants.
    for (const auto& [platform, list] : entries)
    {
        std::vector<uint8_t> data;
        MakeProgramData(list, data);
        if (!Compress(data, tables, platform, error))
            return false;
    }

    // The dependency list is written as stored pointers: entry i goes out as the id i + 1, which
    // the converter turns into the description's file and path id.
    class StoredReferences final : public SerializedObjectIdentifierConverter
    {
    public:
        explicit StoredReferences(const std::vector<ShaderReference>& references) : m_References(references) {}
        SerializedObjectIdentifier InstanceIDToSerializedObjectIdentifier(int32_t instanceID) override
        {
            SerializedObjectIdentifier identifier;
            // With two references, id 2 picks the second one. An id of 0, a negative id or 3 falls
            // through and returns a default identifier.
            if (instanceID > 0 && static_cast<size_t>(instanceID) <= m_References.size())
            {
                identifier.fileID = m_References[instanceID - 1].fileID;
                identifier.pathID = m_References[instanceID - 1].pathID;
            }
            return identifier;
        }
        int32_t SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier&) override { return 0; }

    private:
        // Held by reference, so description.uses must stay alive and unchanged until the writing
        // is complete.
        const std::vector<ShaderReference>& m_References;
    };
    StoredReferences references(description.uses);
    dynamic_array<uint8_t> written(MemLabel::Serialization);
    MemoryCacheWriter cacher(written);
    StreamedBinaryWrite writer;
    writer.Init(kReadWriteFromSerializedFile);
    // The converter has to be in place before the dependencies are transferred, since their ids
    // mean nothing outside this function.
    writer.SetIdentifierConverter(&references);
    writer.SetCacheWriter(cacher);
    core::string name = description.parsed.m_Name;
    std::vector<PPtr<Shader>> dependencies;
    // Counting from 1 keeps id 0 free, which the converter does not map to an entry.
    for (size_t i = 0; i < description.uses.size(); ++i)
        dependencies.push_back(PPtr<Shader>::FromInstanceID(static_cast<int32_t>(i + 1)));
    bool baked = true;
    writer.Transfer(name, "m_Name");
    Shader::TransferBody(writer, description.parsed, tables, dependencies, baked);
    writer.CompleteWriting();
    // Copied after CompleteWriting, so the result holds the finished output. On the failure
    // returns above, bytes is left as the caller passed it.
    bytes.assign(written.begin(), written.end());
    return true;
}
