/*
 * Fills materials from text statements and writes them to serialized files. ReadMaterialSource
 * reads the lines into one material, turning object references into instance ids mapped in the
 * writer. MakeMaterialFromSource wraps it for an "engine" block and keeps the finished material in
 * a shared list until ReleaseSourceMaterials. WriteMaterialSources runs the whole path for a list
 * of files: it registers their "external" lines, makes one material a file, writes the result and
 * then releases the materials.
 */
#include "Runtime/RenderSources/MaterialSource.h"

#include <cstring>
#include <sstream>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/SerializedFileWriter/SourceLines.h"

namespace
{
// Owns the materials that were added to a writer, until ReleaseSourceMaterials deletes them.
std::vector<Material*> s_SourceMaterials;

// An instance id standing for (file index, path id) in the writer; 0 for "0 0".
bool ReadReference(std::istringstream& in, SerializedFileWriter& writer, int32_t& instanceID)
{
    // Reads just the two numbers and leaves the stream behind them, so the caller can go on to
    // "scale" and "offset" or check that nothing follows.
    long long fileIndex = -1, pathID = -1;
    if (!(in >> fileIndex >> pathID) || fileIndex < 0 || fileIndex > 0xFFFF || pathID < 0)
        return false;
    instanceID = 0;
    if (fileIndex == 0 && pathID == 0)
        return true;
    instanceID = Object::GenerateInstanceID();
    // The file index goes to the writer as written, so the source's "external" files must be
    // registered with the writer in the order the index counts them.
    writer.MapInstanceID(instanceID, static_cast<int32_t>(fileIndex), pathID);
    return true;
}

bool ReadFloats(std::istringstream& in, float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!(in >> values[i]))
            return false;
    return true;
}
}  // namespace

bool ReadMaterialSource(const std::vector<std::pair<int, std::string>>& lines, Material& material,
                        SerializedFileWriter& writer, core::string& error, MaterialTextureResolver resolveTexture,
                        void* resolverData)
{
    // Floats, colours and textures live in separate maps of this sheet, which is why one name may
    // be used once in each kind.
    VexraPropertySheet& saved = material.GetSavedProperties();
    std::string keywords;
    for (const auto& [number, text] : lines)
    {
        std::istringstream in(text);
        std::string word, name, extra;
        in >> word;
        // Sets the error with the line number and returns false, so a statement can leave with
        // "return fail(...)".
        const auto fail = [&, number = number](const char* what) {
            error = Format("line %d: %s", number, what);
            return false;
        };
        if (word == "name")
        {
            // Skips the blanks after the word and takes the rest of the line, so a name may
            // contain spaces.
            std::getline(in >> std::ws, name);
            material.SetName(name.c_str());
            continue;
        }
        if (word == "shader")
        {
            int32_t id = 0;
            // A successful read into extra means that surplus words follow, which makes the
            // statement malformed; the other fixed-length statements use the same test.
            if (!ReadReference(in, writer, id) || (in >> extra))
                return fail("malformed shader statement (shader <file index> <path id>)");
            material.SetShaderReference(PPtr<Shader>::FromInstanceID(id));
            continue;
        }
        if (word == "float" || word == "color")
        {
            const int count = word == "float" ? 1 : 4;
            float values[4] = {};
            if (!(in >> name) || !ReadFloats(in, values, count) || (in >> extra))
                return fail(count == 1 ? "malformed float statement (float <name> <value>)"
                                       : "malformed color statement (color <name> <r> <g> <b> <a>)");
            const int32_t id = ShaderPropertyName::Find(name.c_str());
            // emplace does not overwrite: second is false when the property is already there,
            // whether from an earlier line or from the material passed in. The first value then
            // stays and the line is refused.
            const bool added = count == 1 ? saved.m_Floats.emplace(id, values[0]).second
                                          : saved.m_Colors.emplace(id, ColorRGBAf(values[0], values[1], values[2], values[3])).second;
            if (!added)
                return fail("property given twice");
            continue;
        }
        if (word == "texture")
        {
            VexraTexEnv env;
            int32_t id = 0;
            if (!(in >> name))
                return fail("malformed texture statement (texture <name> <file index> <path id> [scale x y] [offset x y])");
            // A word that does not start a number names the texture's source file.
            const std::streampos at = in.tellg();
            std::string file;
            in >> file;
            // One word is read ahead to tell the two forms apart. In "texture _MainTex 0 12" it is
            // "0", a digit, so the stream goes back to just after the name and ReadReference reads
            // both numbers. In "texture _MainTex checker.texture" it is the file, and the stream
            // stays behind it. A file whose name starts with a digit is therefore taken for a file
            // index.
            const bool named = !file.empty() && (file[0] < '0' || file[0] > '9');
            if (named && resolveTexture != nullptr)
            {
                core::string reason;
                id = resolveTexture(file, resolverData, reason);
                // The resolver returns 0 for failure, so its reason is reported in place of the
                // general message.
                if (id == 0)
                {
                    error = Format("line %d: %s", number, reason.c_str());
                    return false;
                }
            }
            else if (named || !in.seekg(at) || !ReadReference(in, writer, id))
                return fail("malformed texture statement (texture <name> <file index> <path id> [scale x y] [offset x y])");
            env.m_Texture = PPtr<Texture>::FromInstanceID(id);
            // Scale and offset may come in either order or be left out, in which case env keeps
            // its initial values. If one is repeated, the last counts.
            while (in >> word)
            {
                Vector2f* target = word == "scale" ? &env.m_Scale : word == "offset" ? &env.m_Offset : nullptr;
                if (target == nullptr || !(in >> target->x >> target->y))
                    return fail("malformed texture statement (texture <name> <file index> <path id> [scale x y] [offset x y])");
            }
            if (!saved.m_TexEnvs.emplace(ShaderPropertyName::Find(name.c_str()), env).second)
                return fail("property given twice");
            continue;
        }
        if (word == "keywords")
        {
            // Gathers the words of all "keywords" lines, separated by single spaces; the material
            // gets them once, after the last line.
            while (in >> name)
                keywords += (keywords.empty() ? "" : " ") + name;
            continue;
        }
        if (word == "tag")
        {
            std::string value;
            if (!(in >> name >> value) || (in >> extra))
                return fail("malformed tag statement (tag <name> <value>)");
            // Both the tag's name and its value are passed as shader tag ids, not as text.
            material.SetOverrideTag(GetShaderTagID(name.c_str()), GetShaderTagID(value.c_str()));
            continue;
        }
        if (word == "disable")
        {
            if (!(in >> name) || (in >> extra))
                return fail("malformed disable statement (disable <light mode>)");
            material.DisablePass(GetShaderTagID(name.c_str()));
            continue;
        }
        long long number64 = 0;
        if (word == "queue" || word == "lightmapflags" || word == "instancing" || word == "doublesidedgi")
        {
            // One range serves all four statements: -1, which a queue uses for the shader's own,
            // up to the largest int32_t. For the two switches any number but 0 means on.
            if (!(in >> number64) || (in >> extra) || number64 < -1 || number64 > 0x7FFFFFFF)
                return fail("malformed number statement");
            if (word == "queue")
                material.SetRenderQueue(static_cast<int32_t>(number64));
            else if (word == "lightmapflags")
                material.SetLightmapFlags(static_cast<uint32_t>(number64));
            else if (word == "instancing")
                material.SetEnableInstancingVariants(number64 != 0);
            else
                material.SetDoubleSidedGI(number64 != 0);
            continue;
        }
        return fail("unknown statement");
    }
    // Runs even when no "keywords" line was given, so keywords the material had before are
    // replaced by an empty string.
    material.SetShaderKeywordsString(core::string(keywords.c_str()));
    return true;
}

bool MakeMaterialFromSource(const char* className, int64_t pathID, const std::vector<std::pair<int, std::string>>& lines,
                            SerializedFileWriter& writer, core::string& error)
{
    if (std::strcmp(className, "Material") != 0)
    {
        error = Format("no maker for engine objects of class %s", className);
        return false;
    }
    // Reset runs before the statements are read, so it cannot undo what they set.
    Material* material = Object::Produce<Material>(MemLabel::Material);
    material->Reset();
    // No texture resolver is passed, so in "engine" blocks and ".material" files a texture must be
    // given by file index and path id.
    if (!ReadMaterialSource(lines, *material, writer, error))
    {
        Object::Delete(material);
        return false;
    }
    s_SourceMaterials.push_back(material);
    writer.AddObject(pathID, *material);
    return true;
}

void ReleaseSourceMaterials()
{
    for (Material* material : s_SourceMaterials)
        Object::Delete(material);
    s_SourceMaterials.clear();
}

// Once the layout switch is set, failures leave the loop with break and not return, so that the
// switch is put back and the materials are released at the end in each case. An empty list of
// sources still writes a file, one without objects.
bool WriteMaterialSources(const std::vector<core::string>& sources, const core::string& out, bool bigEndian,
                          uint32_t version, bool version2Sheets, core::string& error)
{
    SerializedFileWriterOptions options;
    options.bigEndian = bigEndian;
    options.version = version;
    SerializedFileWriter writer(options);
    int64_t pathID = 0;
    bool written = true;
    // The writer lays objects out as they are added.
    SetMaterialWritesVersion2PropertySheets(version2Sheets);
    for (const core::string& source : sources)
    {
        core::string text;
        if (!ReadStringFromFile(&text, source))
        {
            error = Format("cannot read %s", source.c_str());
            written = false;
            break;
        }
        std::vector<SourceLine> split;
        if (!SplitSourceLines(text, source, split, error))
        {
            written = false;
            break;
        }
        std::vector<std::pair<int, std::string>> lines;
        for (const SourceLine& line : split)
        {
            // Taken out here because ReadMaterialSource does not know the statement. The whole
            // source is scanned before its material is made, so these lines may also stand below
            // the references that use them.
            if (line.words.size() == 2 && line.words[0] == "external")
            {
                writer.AddExternalReference(line.words[1].c_str());
                continue;
            }
            // ReadMaterialSource takes lines as text, so the words are put together again with
            // single spaces. The original line number goes along for its error messages.
            std::string joined;
            for (const std::string& word : line.words)
                joined += (joined.empty() ? "" : " ") + word;
            lines.emplace_back(line.number, joined);
        }
        // The path id is raised before use, so the first source becomes object 1.
        if (!MakeMaterialFromSource("Material", ++pathID, lines, writer, error))
        {
            error = Format("%s %s", source.c_str(), error.c_str());
            written = false;
            break;
        }
    }
    if (written && !writer.WriteToFile(out))
    {
        error = Format("cannot write %s", out.c_str());
        written = false;
    }
    // The switch is shared state outside the writer; left on, it would change the layout of
    // materials written later.
    SetMaterialWritesVersion2PropertySheets(false);
    ReleaseSourceMaterials();
    return written;
}
