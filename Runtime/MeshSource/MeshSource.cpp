/*
 * Turns ".mesh" text into Mesh objects and writes them to a serialized file. A source is split
 * into lines, its header is read, and the remaining lines are grouped into sections that the
 * parser collects in a plain intermediate record. Checks that span sections run on that record
 * once all of them are read, so sections may come in any order. Only then is the mesh made and
 * filled, with the byte swap for the other byte order as the last step. The set that makes the
 * meshes owns them, so it must outlive their use.
 */
#include "Runtime/MeshSource/MeshSource.h"

#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/SerializedFileWriter/SourceLines.h"

namespace
{
struct TopologyName
{
    const char* name;
    int32_t topology;
};
// The names accepted after the submesh keyword. The error text in Apply lists them again, so a new
// row here needs a change there.
constexpr TopologyName kTopologies[] = {
    {"triangles", kPrimitiveTriangles}, {"strip", kPrimitiveTriangleStrip}, {"quads", kPrimitiveQuads},
    {"lines", kPrimitiveLines},         {"linestrip", kPrimitiveLineStrip}, {"points", kPrimitivePoints},
};

// The whole text must be a number: "12x" fails because strtod stops at the x, and empty text
// because nothing is consumed. errno is cleared first since strtod sets it only on a range error.
// NaN fails too, as both range comparisons are false for it. value is written even when the result
// is false.
bool ToNumber(const std::string& text, double minimum, double maximum, double& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end != text.c_str() && *end == 0 && value >= minimum && value <= maximum;
}

// One section: its keyword line and the rows of numbers (or hex colours) after it.
struct Section
{
    // Head and rows point into the line vector held by Make, which must not change while sections
    // are in use.
    const SourceLine* head;
    std::vector<const SourceLine*> rows;
};

// Everything read from one source, held apart from the Mesh so that bad input is found before an
// object is made. The initial values stand for settings the header leaves out.
struct Parsed
{
    std::string name;
    int32_t compression = 0, readable = 1, dynamic = 0;
    std::vector<Vector3f> vertices, normals;
    std::vector<Vector4f> tangents;
    std::vector<uint32_t> colors;
    // These record that the section was named, even without rows. An empty normals section in a
    // mesh with vertices is therefore a count error and is not ignored.
    bool hasNormals = false, hasTangents = false, hasColors = false;
    std::vector<float> uvs[4];
    // Zero means the set was not given.
    int32_t uvDimensions[4] = {};
    struct SubMeshSource
    {
        int32_t topology;
        std::vector<uint32_t> indices;
    };
    std::vector<SubMeshSource> subMeshes;
    std::vector<BoneInfluence> skin;
    std::vector<Matrix4x4f> bindPoses;
    struct Shape
    {
        std::string name;
        std::vector<BlendShapeVertex> vertices;
    };
    std::vector<Shape> shapes;
};

class Parser
{
public:
    Parser(const core::string& fileName, core::string& error) : m_FileName(fileName), m_Error(error) {}

    // Returns false so that callers can report and leave in one statement; Make uses the comma
    // operator to turn that into a null mesh.
    bool Fail(const SourceLine& line, const std::string& what)
    {
        m_Error = Format("%s line %d: %s", m_FileName.c_str(), line.number, what.c_str()).c_str();
        return false;
    }

    bool Header(const SourceLine& line, Parsed& out)
    {
        if (line.words[0] != "Mesh")
            return Fail(line, "the source does not start with Mesh");
        for (size_t i = 1; i < line.words.size(); ++i)
        {
            const std::string& word = line.words[i];
            // Splits at the first equals sign, so name=a=b gives the name "a=b".
            const size_t equals = word.find('=');
            if (equals == std::string::npos)
                return Fail(line, "a setting is not key=value: " + word);
            const std::string key = word.substr(0, equals), value = word.substr(equals + 1);
            double number = 0;
            // A known key with a bad value, such as compression=5, fails its own test and falls
            // through to the last branch, which is why that message covers both cases.
            if (key == "name")
                out.name = value;
            else if (key == "compression" && ToNumber(value, 0, 3, number))
                out.compression = static_cast<int32_t>(number);
            else if (key == "readable" && ToNumber(value, 0, 1, number))
                out.readable = static_cast<int32_t>(number);
            else if (key == "dynamic" && ToNumber(value, 0, 1, number))
                out.dynamic = static_cast<int32_t>(number);
            else
                return Fail(line, "unknown or out-of-range setting " + word);
        }
        return true;
    }

    // Rows of exactly count numbers (any count with count 0) into values.
    bool Numbers(const Section& section, size_t count, std::vector<float>& values)
    {
        // Values are appended as one flat list and the row boundaries are lost, so callers regroup
        // them by their own count.
        for (const SourceLine* row : section.rows)
        {
            if (count != 0 && row->words.size() != count)
                return Fail(*row, Format("a %s row holds %zu numbers, not %zu", section.head->words[0].c_str(),
                                         row->words.size(), count)
                                      .c_str());
            for (const std::string& word : row->words)
            {
                double value = 0;
                if (!ToNumber(word, -1e30, 1e30, value))
                    return Fail(*row, "not a number: " + word);
                values.push_back(static_cast<float>(value));
            }
        }
        return true;
    }

    // Adds one section to the record. A repeated per-vertex section appends to the earlier rows,
    // while each submesh, bindpose or blendshape section adds a new element.
    bool Apply(const Section& section, Parsed& out)
    {
        const std::vector<std::string>& head = section.head->words;
        const std::string& keyword = head[0];
        std::vector<float> values;
        if (keyword == "vertices" || keyword == "normals")
        {
            if (!Numbers(section, 3, values))
                return false;
            std::vector<Vector3f>& target = keyword == "vertices" ? out.vertices : out.normals;
            for (size_t i = 0; i + 2 < values.size(); i += 3)
                target.push_back(Vector3f(values[i], values[i + 1], values[i + 2]));
            out.hasNormals |= keyword == "normals";
            return true;
        }
        if (keyword == "tangents")
        {
            if (!Numbers(section, 4, values))
                return false;
            for (size_t i = 0; i + 3 < values.size(); i += 4)
                out.tangents.push_back(Vector4f(values[i], values[i + 1], values[i + 2], values[i + 3]));
            out.hasTangents = true;
            return true;
        }
        if (keyword == "colors")
        {
            for (const SourceLine* row : section.rows)
            {
                char* end = nullptr;
                const unsigned long rgba = std::strtoul(row->words[0].c_str(), &end, 16);
                // Eight characters with nothing left over after strtoul means the whole word was
                // read, so short forms such as "fff" are refused.
                if (row->words.size() != 1 || row->words[0].size() != 8 || *end != 0)
                    return Fail(*row, "a colour row is one rrggbbaa hex value");
                // Stored as the bytes r, g, b, a.
                const uint32_t bytes = ((rgba >> 24) & 0xFFu) | ((rgba >> 8) & 0xFF00u) | ((rgba << 8) & 0xFF0000u) |
                                       ((rgba << 24) & 0xFF000000u);
                // For example ff8040c0 becomes 0xC04080FF, with red in the lowest byte.
                out.colors.push_back(bytes);
            }
            out.hasColors = true;
            return true;
        }
        if (keyword == "uv" || keyword == "uv2" || keyword == "uv3" || keyword == "uv4")
        {
            // The digit is the third character: "uv3" gives '3' - '1', which is set 2. Plain "uv"
            // has no digit and is set 0.
            const int32_t set = keyword == "uv" ? 0 : keyword[2] - '1';
            double dimension = 0;
            if (head.size() != 2 || !ToNumber(head[1], 1, 4, dimension))
                return Fail(*section.head, keyword + " takes its dimension (1 to 4)");
            out.uvDimensions[set] = static_cast<int32_t>(dimension);
            return Numbers(section, static_cast<size_t>(dimension), out.uvs[set]);
        }
        if (keyword == "submesh")
        {
            // A bare submesh keyword means triangles; a second word must match the table.
            Parsed::SubMeshSource sub{kPrimitiveTriangles, {}};
            bool known = head.size() == 1;
            for (const TopologyName& row : kTopologies)
                if (head.size() == 2 && head[1] == row.name)
                {
                    sub.topology = row.topology;
                    known = true;
                }
            if (!known)
                return Fail(*section.head, "unknown topology (triangles, strip, quads, lines, linestrip, points)");
            // A count of 0 lets the indices be spread over rows of any length.
            if (!Numbers(section, 0, values))
                return false;
            for (const float value : values)
            {
                // The range is tested first because converting a negative or too large float to an
                // integer is undefined. The round trip then refuses fractions: 2.5 becomes 2 and
                // no longer matches. The message names the section's last row, as the flat list no
                // longer tells which row held the value.
                if (value < 0 || value > 65535 || value != static_cast<float>(static_cast<uint32_t>(value)))
                    return Fail(*section.rows.back(), Format("index %g is not a 16-bit index", value).c_str());
                sub.indices.push_back(static_cast<uint32_t>(value));
            }
            out.subMeshes.push_back(std::move(sub));
            return true;
        }
        if (keyword == "skin")
        {
            if (!Numbers(section, 8, values))
                return false;
            for (size_t i = 0; i + 7 < values.size(); i += 8)
            {
                BoneInfluence influence{};
                for (int k = 0; k < 4; ++k)
                {
                    // A row is four weight and bone pairs: k = 1 reads the third number as weight
                    // and the fourth as bone. Bone numbers are checked in Make, since bind poses
                    // may come later in the source.
                    influence.weight[k] = values[i + 2 * k];
                    influence.boneIndex[k] = static_cast<int32_t>(values[i + 2 * k + 1]);
                }
                out.skin.push_back(influence);
            }
            return true;
        }
        if (keyword == "bindpose")
        {
            if (!Numbers(section, 0, values))
                return false;
            // Only the total matters, so the matrix may be written as four rows of four or on one
            // line. Row 2, column 1 is value 9.
            if (values.size() != 16)
                return Fail(*section.head, "a bind pose is 16 numbers, row by row");
            Matrix4x4f pose;
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    pose.Get(row, column) = values[static_cast<size_t>(row * 4 + column)];
            out.bindPoses.push_back(pose);
            return true;
        }
        if (keyword == "blendshape")
        {
            if (head.size() != 2)
                return Fail(*section.head, "blendshape takes its name");
            if (!Numbers(section, 4, values))
                return false;
            Parsed::Shape shape{head[1], {}};
            for (size_t i = 0; i + 3 < values.size(); i += 4)
            {
                BlendShapeVertex vertex;
                // The index is compared with the vertex count in Make, once all the vertices are
                // known.
                vertex.index = static_cast<uint32_t>(values[i]);
                vertex.vertex = Vector3f(values[i + 1], values[i + 2], values[i + 3]);
                shape.vertices.push_back(vertex);
            }
            out.shapes.push_back(std::move(shape));
            return true;
        }
        // Reached only if IsKeyword accepts a word that has no branch above, so the two must be
        // kept in step.
        return Fail(*section.head, "unknown section " + keyword);
    }

private:
    // Both are references to the caller's strings, which must outlive the parser.
    const core::string& m_FileName;
    core::string& m_Error;
};

// Decides whether a line opens a section. A word not listed here is taken as a row of the section
// before it, so a misspelt keyword is reported as a bad row there, or as rows before the first
// section.
bool IsKeyword(const std::string& word)
{
    static const char* const kKeywords[] = {"vertices", "normals", "tangents", "colors", "uv",       "uv2",
                                            "uv3",      "uv4",     "submesh",  "skin",   "bindpose", "blendshape"};
    for (const char* keyword : kKeywords)
        if (word == keyword)
            return true;
    return false;
}
}  // namespace

// Ends the life of every mesh the set has made, so pointers returned by Make are valid only as
// long as the set. Each mesh is cleaned up before it is deleted.
MeshSourceSet::~MeshSourceSet()
{
    for (Mesh* mesh : m_Meshes)
    {
        mesh->MainThreadCleanup();
        Object::Delete(mesh);
    }
}

// Works in order: split, header, grouping, parsing, checks across sections, then building. After
// the mesh exists only a refused index list can still fail; that mesh stays in the set and is
// freed with it.
Mesh* MeshSourceSet::Make(const core::string& text, const core::string& fileName, core::string& error)
{
    std::vector<SourceLine> lines;
    if (!SplitSourceLines(text, fileName, lines, error))
        return nullptr;
    Parser parser(fileName, error);
    if (lines.empty())
    {
        error = Format("%s line 1: the source names no mesh", fileName.c_str()).c_str();
        return nullptr;
    }
    Parsed parsed;
    if (!parser.Header(lines[0], parsed))
        return nullptr;
    std::vector<Section> sections;
    for (size_t i = 1; i < lines.size(); ++i)
    {
        if (IsKeyword(lines[i].words[0]))
            sections.push_back(Section{&lines[i], {}});
        else if (sections.empty())
            return parser.Fail(lines[i], "rows before the first section"), nullptr;
        else
            sections.back().rows.push_back(&lines[i]);
    }
    for (const Section& section : sections)
        if (!parser.Apply(section, parsed))
            return nullptr;

    // Per-vertex sections hold one row per vertex.
    const size_t n = parsed.vertices.size();
    // The checks below concern the source as a whole, so their errors name its last line.
    const SourceLine& last = lines.back();
    if (n > Mesh::kMaxVertexCount)
        return parser.Fail(last, Format("%zu vertices are more than 65535", n).c_str()), nullptr;
    struct Count
    {
        const char* what;
        bool present;
        size_t count;
    };
    // Skin counts as present only when it has rows, so an empty skin section is ignored, unlike an
    // empty normals section.
    const Count counts[] = {{"normals", parsed.hasNormals, parsed.normals.size()},
                            {"tangents", parsed.hasTangents, parsed.tangents.size()},
                            {"colors", parsed.hasColors, parsed.colors.size()},
                            {"skin", !parsed.skin.empty(), parsed.skin.size()}};
    for (const Count& count : counts)
        if (count.present && count.count != n)
            return parser.Fail(last, Format("%s holds %zu rows for %zu vertices", count.what, count.count, n).c_str()), nullptr;
    // The values are a flat list: 4 vertices with uv 2 need 8 numbers. Dividing by the dimension
    // gives the row count for the message.
    for (int32_t set = 0; set < 4; ++set)
        if (parsed.uvDimensions[set] != 0 && parsed.uvs[set].size() != n * static_cast<size_t>(parsed.uvDimensions[set]))
            return parser.Fail(last, Format("uv set %d holds %zu rows for %zu vertices", set,
                                            parsed.uvs[set].size() / static_cast<size_t>(parsed.uvDimensions[set]), n)
                                         .c_str()),
                   nullptr;
    // Indices count from 0, so with 4 vertices the highest valid one is 3.
    for (size_t s = 0; s < parsed.subMeshes.size(); ++s)
        for (const uint32_t index : parsed.subMeshes[s].indices)
            if (index >= n)
                return parser.Fail(last, Format("sub-mesh %zu names vertex %u of %zu", s, index, n).c_str()), nullptr;
    // All four bones of a row are checked, even those with weight 0. Unused pairs must therefore
    // still name an existing bone, and any skin needs at least one bind pose.
    for (const BoneInfluence& influence : parsed.skin)
        for (const int32_t bone : influence.boneIndex)
            if (bone < 0 || static_cast<size_t>(bone) >= parsed.bindPoses.size())
                return parser.Fail(last, Format("bone %d has no bind pose", bone).c_str()), nullptr;
    for (const Parsed::Shape& shape : parsed.shapes)
        for (const BlendShapeVertex& vertex : shape.vertices)
            if (vertex.index >= n)
                return parser.Fail(last, Format("blend shape %s names vertex %u of %zu", shape.name.c_str(), vertex.index, n).c_str()),
                       nullptr;

    Mesh* mesh = Object::Produce<Mesh>();
    mesh->Reset();
    // The set takes ownership before any step that can return early, so a failed build does not
    // leak the mesh.
    m_Meshes.push_back(mesh);
    // Without a name, "props/cube.mesh" gives "cube". The temporary string behind c_str lives
    // until the call ends.
    mesh->SetName(parsed.name.empty() ? DeletePathNameExtension(GetLastPathNameComponent(fileName)).c_str() : parsed.name.c_str());
    if (!parsed.bindPoses.empty())
        mesh->SetBindPoses(parsed.bindPoses.data(), static_cast<uint32_t>(parsed.bindPoses.size()));
    const uint32_t count = static_cast<uint32_t>(n);
    mesh->SetVertices(parsed.vertices.data(), count);
    if (parsed.hasNormals)
        mesh->SetNormals(parsed.normals.data(), count);
    if (parsed.hasTangents)
        mesh->SetTangents(parsed.tangents.data(), count);
    if (parsed.hasColors)
        mesh->SetColors32(parsed.colors.data(), count);
    for (int32_t set = 0; set < 4; ++set)
        if (parsed.uvDimensions[set] != 0)
            mesh->SetUVs(set, parsed.uvs[set].data(), parsed.uvDimensions[set], count);
    if (!parsed.subMeshes.empty())
        mesh->SetSubMeshCount(static_cast<int32_t>(parsed.subMeshes.size()), false);
    for (size_t s = 0; s < parsed.subMeshes.size(); ++s)
    {
        const Parsed::SubMeshSource& sub = parsed.subMeshes[s];
        // The refused mesh is not returned, but it remains in m_Meshes until the set is destroyed.
        if (!mesh->SetIndices(sub.indices.data(), static_cast<uint32_t>(sub.indices.size()), static_cast<int32_t>(s),
                              sub.topology))
            return parser.Fail(last, Format("sub-mesh %zu was refused (see the log)", s).c_str()), nullptr;
    }
    if (!parsed.skin.empty())
        mesh->SetSkin(parsed.skin.data(), count);
    BlendShapeData& shapes = mesh->GetWritableBlendShapes();
    for (const Parsed::Shape& shape : parsed.shapes)
    {
        MeshBlendShape stored;
        // Both positions are taken before anything is appended. Starting from empty lists, shapes
        // of 3 and 2 vertices get firstVertex 0 and 3.
        stored.firstVertex = static_cast<uint32_t>(shapes.vertices.size());
        stored.vertexCount = static_cast<uint32_t>(shape.vertices.size());
        for (const BlendShapeVertex& vertex : shape.vertices)
            shapes.vertices.push_back(vertex);
        MeshBlendShapeChannel channel;
        channel.name = shape.name.c_str();
        // The hash covers the bytes of the name without its terminating zero.
        channel.nameHash = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(shape.name.data()),
                                                       static_cast<uInt>(shape.name.size())));
        // Each source shape becomes one channel with one frame. The index is the size of the list
        // before the push below, so it must be read first; shapes, channels and fullWeights then
        // grow together and stay aligned.
        channel.frameIndex = static_cast<int32_t>(shapes.shapes.size());
        channel.frameCount = 1;
        shapes.shapes.push_back(stored);
        shapes.channels.push_back(channel);
        shapes.fullWeights.push_back(100.0f);
    }
    // Comes after the geometry is set and before the byte swap, since swapped positions would no
    // longer read as valid numbers here.
    mesh->RecalculateBounds();
    mesh->SetIsReadable(parsed.readable != 0);
    mesh->SetMeshCompression(static_cast<uint8_t>(parsed.compression));
    if (parsed.dynamic)
        mesh->MarkDynamic();
    // Applies to uncompressed meshes only, because a compressed one is stored in its quantised
    // form. After the swap the geometry is fit for writing but not for use in this process, so
    // nothing that reads it may follow.
    if (m_SwapBytes && parsed.compression == 0)
    {
        // The writer swaps fields; the raw vertex and index bytes are stored as they are.
        mesh->SwapIndexBytes();
        SwapVertexDataEndianness(mesh->GetWritableMeshData().m_VertexData);
    }
    return mesh;
}

bool WriteMeshSources(const std::vector<core::string>& sources, const core::string& out, bool bigEndian,
                      uint32_t version, core::string& error)
{
    SerializedFileWriterOptions options;
    options.bigEndian = bigEndian;
    options.version = version;
    SerializedFileWriter writer(options);
    // The same flag drives the writer's fields and the raw geometry bytes, which keeps both in one
    // byte order. The set lives to the end of this function, so its meshes still exist during
    // WriteToFile.
    MeshSourceSet set(bigEndian);
    // The lambda captures nothing; the set reaches it through userData, which must be the pointer
    // passed to AddSourceObjects below.
    auto make = [](const core::string& text, const core::string& fileName, core::string& error, void* userData) -> Object* {
        return static_cast<MeshSourceSet*>(userData)->Make(text, fileName, error);
    };
    if (!AddSourceObjects(sources, writer, make, &set, error))
        return false;
    // The writer reports only success or failure, so the message is made here, while source errors
    // arrive already worded.
    if (!writer.WriteToFile(out))
    {
        error = Format("cannot write %s", out.c_str());
        return false;
    }
    return true;
}
