// The scene exporter over small hierarchies: a small reader of the document checks every array's
// stated count and every polygon's complemented last index; the mirrored values, the material
// blocks (once each, blend modes, the texture's empty lines, the name prefix), the material indices
// of sub-meshes that share a triangle, the connections, the extension rule and the URL, and the
// write that keeps the old file when the new one cannot be written.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/EngineTests/Tests/LevelTestMeshes.h"
#include "Game/Scene/Export/SceneFbxExporter.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Materials/Material.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/RendererClasses.h"

namespace
{
using Game::SceneFbxExporter;
using MGameObject = VexraEngine::GameObject;

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines of the section that starts with the opening line, up to its closing "}".
std::vector<std::string> SectionOf(const std::string& document, const std::string& opening)
{
    std::vector<std::string> section;
    bool inside = false;
    for (const std::string& line : LinesOf(document))
    {
        if (line == opening)
            inside = true;
        else if (inside && line == "}")
            break;
        else if (inside)
            section.push_back(line);
    }
    return section;
}

size_t EmptyLinesOf(const std::vector<std::string>& lines)
{
    size_t count = 0;
    for (const std::string& line : lines)
        count += line.empty();
    return count;
}

size_t CountOf(const std::vector<std::string>& lines, const std::string& part)
{
    size_t count = 0;
    for (const std::string& line : lines)
        count += line.find(part) != std::string::npos;
    return count;
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, ','))
        parts.push_back(part);
    return parts;
}

// The array after a count line "<Name>: *N {": its elements (a trailing separator ends the last).
struct FbxArray
{
    std::string name;
    long stated;
    std::vector<std::string> elements;
};

// The small reader: every count line with the array line after it; fails on a count that differs.
std::vector<FbxArray> ArraysOf(const std::string& document)
{
    std::vector<FbxArray> arrays;
    const std::vector<std::string> lines = LinesOf(document);
    for (size_t i = 0; i + 1 < lines.size(); ++i)
    {
        const size_t star = lines[i].find(": *");
        if (star == std::string::npos || lines[i].substr(lines[i].size() - 2) != " {")
            continue;
        FbxArray array;
        array.name = lines[i].substr(lines[i].find_first_not_of('\t'), star - lines[i].find_first_not_of('\t'));
        array.stated = std::stol(lines[i].substr(star + 3));
        const std::string& data = lines[i + 1];
        const size_t colon = data.find("a: ");
        EXPECT_NE(colon, std::string::npos) << lines[i];
        array.elements = Split(data.substr(colon + 3));
        EXPECT_EQ(static_cast<long>(array.elements.size()), array.stated) << array.name;
        arrays.push_back(array);
    }
    return arrays;
}

// Every polygon of every geometry: three indices, the last one negative with its complement, like
// the others, a vertex of the geometry.
void ExpectPolygonsInRange(const std::vector<FbxArray>& arrays)
{
    long vertices = -1;
    for (const FbxArray& array : arrays)
    {
        if (array.name == "Vertices")
            vertices = array.stated / 3;
        if (array.name != "PolygonVertexIndex")
            continue;
        ASSERT_GE(vertices, 0);
        ASSERT_EQ(array.elements.size() % 3, 0u);
        for (size_t i = 0; i < array.elements.size(); ++i)
        {
            const long index = std::stol(array.elements[i]);
            const bool last = i % 3 == 2;
            EXPECT_EQ(index < 0, last) << i;
            const long vertex = last ? ~index : index;
            EXPECT_TRUE(vertex >= 0 && vertex < vertices) << i;
        }
    }
}

// The document with every object id replaced by its order of first appearance and the time stamp
// dropped, so two documents of one hierarchy compare equal.
std::string Normalised(const std::string& document)
{
    std::map<std::string, std::string> ids;
    std::string out;
    for (const std::string& line : LinesOf(document))
    {
        if (line.rfind("\t\tYear: ", 0) == 0 || line.rfind("\t\tMonth: ", 0) == 0 || line.rfind("\t\tDay: ", 0) == 0 ||
            line.rfind("\t\tHour: ", 0) == 0 || line.rfind("\t\tMinute: ", 0) == 0 || line.rfind("\t\tSecond: ", 0) == 0 ||
            line.rfind("\t\tMillisecond: ", 0) == 0)
            continue;
        std::string copy;
        for (size_t i = 0; i < line.size();)
        {
            size_t end = i;
            while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))
                ++end;
            if (end - i >= 18)
            {
                const std::string id = line.substr(i, end - i);
                if (!ids.count(id))
                    ids[id] = "ID" + std::to_string(ids.size());
                copy += ids[id];
                i = end;
            }
            else if (end > i)
            {
                copy += line.substr(i, end - i);
                i = end;
            }
            else
                copy += line[i++];
        }
        out += copy + "\n";
    }
    return out;
}

class SceneExportTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        char pattern[] = "/tmp/scene-export-XXXXXX";
        m_Folder = mkdtemp(pattern);
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
        BindingsTest::TearDown();
    }
    MGameObject* Object(const char* name, MGameObject* parent = nullptr)
    {
        auto* object = static_cast<MGameObject*>(Wrap(
            MakeGameObject(name, parent != nullptr ? &TransformOf(static_cast<GameObject*>(Native(parent))) : nullptr)));
        return object;
    }
    MGameObject* Meshed(const char* name, MGameObject* parent, VexraEngine::Mesh* mesh,
                        std::vector<VexraEngine::Material*> materials)
    {
        MGameObject* object = Object(name, parent);
        object->AddComponent<VexraEngine::MeshFilter>()->set_sharedMesh(mesh);
        auto* shared = cv::Array<VexraEngine::Material*>::New(static_cast<int32_t>(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            (*shared)[static_cast<int32_t>(i)] = materials[i];
        object->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterials(shared);
        return object;
    }
    VexraEngine::Mesh* NamedMesh(VexraEngine::Mesh* mesh, const char* name)
    {
        Keep(mesh);
        mesh->set_name(cv::Str(name));
        return mesh;
    }
    static std::string Document(MGameObject* root, const char* path = "Exports/scene", bool prefix = false)
    {
        return Utf8Of(SceneFbxExporter::BuildDocument(root, cv::Str(path), prefix, false));
    }
    std::string m_Folder;
};

TEST_F(SceneExportTest, TheDocumentsArraysMatchTheirCountsAndMirrorTheHierarchy)
{
    VexraEngine::Material* stone = NewMaterial("Stone");
    MGameObject* root = Meshed("Root", nullptr, NamedMesh(LevelTestMeshes::Box(), "BoxMesh"), {stone});
    VexraEngine::Mesh* triangle = NamedMesh(LevelTestMeshes::MeshOf({{1, 2, 3}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2}), "Tri");
    auto* uv = cv::Array<Vector2f>::New(3);
    (*uv)[1] = Vector2f(0.5f, 0.25f);
    triangle->set_uv(uv);
    triangle->RecalculateNormals();
    MGameObject* child = Meshed("Child", root, triangle, {stone});
    child->get_transform()->set_localPosition(Vector3f(1, 2, 3));
    child->get_transform()->set_localEulerAngles(Vector3f(10, 20, 30));
    child->get_transform()->set_localScale(Vector3f(2, 3, 4));
    Object("Empty", child);

    const std::string document = Document(root);
    const std::vector<FbxArray> arrays = ArraysOf(document);
    ASSERT_EQ(arrays.size(), 12u);  // six arrays of each geometry
    ExpectPolygonsInRange(arrays);
    // The triangle: its vertex mirrored, its indices in the reversed winding with the last one
    // complemented, its texture-coordinate indices not, one material entry.
    EXPECT_EQ(arrays[6].elements, (std::vector<std::string>{"-1", "2", "3", "0", "1", "0", "0", "0", "1"}));
    EXPECT_EQ(arrays[7].elements, (std::vector<std::string>{"0", "2", "-2"}));
    EXPECT_EQ(arrays[9].elements, (std::vector<std::string>{"0", "0", "0.5", "0.25", "0", "0"}));
    EXPECT_EQ(arrays[10].elements, (std::vector<std::string>{"0", "2", "1"}));
    EXPECT_EQ(arrays[11].elements, (std::vector<std::string>{"0"}));
    EXPECT_EQ(arrays[5].stated, 12);  // the box's twelve triangles, one entry each
    const std::vector<std::string> objects = SectionOf(document, "Objects:  {");
    EXPECT_EQ(CountOf(objects, "\"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",-1,2,3"), 1u);
    EXPECT_EQ(CountOf(objects, "\"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",10,-20,-30"), 1u);
    EXPECT_EQ(CountOf(objects, "\"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\",2,3,4"), 1u);
    EXPECT_EQ(CountOf(objects, "\"Model::Empty\", \"Null\" {"), 1u);
    EXPECT_EQ(CountOf(objects, "\"Model::Child\", \"Mesh\" {"), 1u);
    EXPECT_EQ(CountOf(objects, "\tMaterial: "), 1u);

    // Connections: the root to 0, each child to its parent's model, geometry to model, material to model.
    const std::vector<std::string> connections = SectionOf(document, "Connections:  {");
    std::vector<std::string> entries;
    for (const std::string& line : connections)
        if (line.rfind("\tC: \"OO\",", 0) == 0)
            entries.push_back(line.substr(9));
    ASSERT_EQ(entries.size(), 7u);
    const auto idsOf = [](const std::string& entry) { return Split(entry); };
    EXPECT_EQ(idsOf(entries[0])[1], "0");
    EXPECT_EQ(idsOf(entries[1])[1], idsOf(entries[0])[0]);  // the box geometry to the root
    EXPECT_EQ(idsOf(entries[2])[0], std::to_string(std::abs(stone->GetInstanceID())));
    EXPECT_EQ(idsOf(entries[3])[1], idsOf(entries[0])[0]);  // the child's model to the root's
    EXPECT_EQ(idsOf(entries[6])[1], idsOf(entries[3])[0]);  // the empty object to the child
    EXPECT_EQ(CountOf(connections, "\t;Model::BoxMesh, Model::RootNode"), 1u);
    EXPECT_EQ(CountOf(connections, "\t;Model::Empty, Model::USING PARENT"), 1u);
    EXPECT_EQ(CountOf(connections, "\t;Material::Stone, Model::Tri"), 1u);
    for (const std::string& entry : entries)
    {
        const long long id = std::stoll(idsOf(entry)[0]);
        EXPECT_GT(id, 0);
    }
    // A second document of the same hierarchy differs only in its ids and time stamp.
    EXPECT_EQ(Normalised(Document(root)), Normalised(document));
    EXPECT_NE(Document(root), document);
}

TEST_F(SceneExportTest, MaterialsAreWrittenOnceWithTheirBlendModesAndTextures)
{
    const struct
    {
        float mode;
        bool transparency;
    } modes[] = {{2.0f, true}, {2.9f, true}, {3.5f, true}, {1.9f, false}, {4.0f, false}};
    for (const auto& c : modes)
    {
        SCOPED_TRACE(c.mode);
        VexraEngine::Material* glass = NewMaterial("Glass");
        glass->SetFloat(CV_LIT(u"_Mode"), c.mode);
        glass->SetColor(CV_LIT(u"_Color"), ColorRGBAf(0.5f, 0.25f, 1, 0.75f));
        ASSERT_TRUE(glass->HasProperty(CV_LIT(u"_Mode")));
        MGameObject* root = Meshed("Pane", nullptr, NamedMesh(LevelTestMeshes::Quad(), "Quad"), {glass});
        const std::vector<std::string> objects = SectionOf(Document(root), "Objects:  {");
        EXPECT_EQ(CountOf(objects, "P: \"TransparentColor\", \"Color\", \"\", \"A\",0.5,0.25,1"), c.transparency ? 1u : 0u);
        EXPECT_EQ(CountOf(objects, "P: \"Opacity\", \"Number\", \"\", \"A\",0.75"), c.transparency ? 1u : 0u);
    }

    // One material on two renderers and twice on one, an empty slot and a destroyed one: each
    // material block once, in first-seen order; a connection for every live slot.
    VexraEngine::Material* stone = NewMaterial("Stone");
    VexraEngine::Material* brick = NewMaterial("Brick");
    VexraEngine::Material* gone = NewMaterial("Gone");
    brick->SetColor(CV_LIT(u"_SpecColor"), ColorRGBAf(1, 0, 0, 1));
    brick->SetColor(CV_LIT(u"_EmissionColor"), ColorRGBAf(0.5f, 0.25f, 0.75f, 1));
    VexraEngine::Mesh* quad = NamedMesh(LevelTestMeshes::Quad(), "Quad");
    MGameObject* root = Meshed("Wall", nullptr, quad, {stone, nullptr, brick, stone});
    Meshed("Side", root, quad, {gone, brick});
    VexraEngine::Object::DestroyImmediate(gone);
    const std::string plain = Document(root);
    std::vector<std::string> objects = SectionOf(plain, "Objects:  {");
    ASSERT_EQ(CountOf(objects, "\tMaterial: "), 2u);
    EXPECT_EQ(CountOf(objects, "\"Material::Stone\""), 1u);
    const std::string text = plain.substr(plain.find("Objects:  {"));
    EXPECT_LT(text.find("\"Material::Stone\""), text.find("\"Material::Brick\""));
    EXPECT_EQ(CountOf(objects, "P: \"SpecularColor\", \"Color\", \"\", \"A\",1,0,0"), 1u);
    EXPECT_EQ(CountOf(objects, "P: \"EmissiveFactor\", \"Number\", \"\", \"A\",0.5"), 1u);
    const std::vector<std::string> connections = SectionOf(plain, "Connections:  {");
    EXPECT_EQ(CountOf(connections, "\t;Material::Stone, Model::Quad"), 2u);
    EXPECT_EQ(CountOf(connections, "\t;Material::Brick, Model::Quad"), 2u);
    EXPECT_EQ(CountOf(connections, "Gone"), 0u);

    // The name prefix changes the material header lines only.
    const std::string prefixed = Document(root, "Exports/scene", true);
    EXPECT_EQ(CountOf(SectionOf(prefixed, "Objects:  {"), "\"Material::Wall_Stone\", \"\" {"), 1u);
    std::string expected = Normalised(plain);
    for (const char* name : {"Stone", "Brick"})
    {
        const std::string from = std::string("\"Material::") + name + "\"";
        expected.replace(expected.find(from), from.size(), std::string("\"Material::Wall_") + name + "\"");
    }
    EXPECT_EQ(Normalised(prefixed), expected);

    // A main texture: exactly one more empty line in each section, after that material's block.
    auto* texture = cv::New<VexraEngine::Texture2D>();
    texture->Construct(2, 2);
    Keep(texture);
    // A material without a shader keeps a texture in a slot its saved properties hold.
    static_cast<::Material*>(Native(stone))
        ->GetSavedProperties()
        .m_TexEnvs[VexraEngine::Shader::PropertyToID(CV_LIT(u"_MainTex"))];
    stone->set_mainTexture(texture);
    ASSERT_TRUE(VexraEngine::Object::op_Inequality(stone->get_mainTexture(), nullptr));
    const std::string textured = Document(root);
    const std::vector<std::string> texturedObjects = SectionOf(textured, "Objects:  {");
    const std::vector<std::string> texturedConnections = SectionOf(textured, "Connections:  {");
    ASSERT_EQ(texturedObjects.size(), objects.size() + 1);
    ASSERT_EQ(texturedConnections.size(), connections.size() + 1);
    EXPECT_EQ(EmptyLinesOf(texturedObjects), EmptyLinesOf(objects) + 1);
    EXPECT_EQ(EmptyLinesOf(texturedConnections), EmptyLinesOf(connections) + 1);
}

TEST_F(SceneExportTest, EveryTriangleGetsAnEntryPerSubMeshThatListsIt)
{
    VexraEngine::Mesh* mesh =
        NamedMesh(LevelTestMeshes::MeshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {}), "Shared");
    mesh->set_subMeshCount(2);
    auto indices = [](std::initializer_list<int32_t> values) {
        auto* list = cv::Array<int32_t>::New(static_cast<int32_t>(values.size()));
        int32_t i = 0;
        for (int32_t v : values)
            (*list)[i++] = v;
        return list;
    };
    mesh->SetTriangles(indices({0, 1, 2, 0, 2, 3}), 0);
    mesh->SetTriangles(indices({0, 2, 3}), 1);
    MGameObject* root = Meshed("Two", nullptr, mesh, {NewMaterial("A"), NewMaterial("B")});
    const std::vector<FbxArray> arrays = ArraysOf(Document(root));
    ASSERT_EQ(arrays.size(), 6u);
    ExpectPolygonsInRange(arrays);
    EXPECT_EQ(arrays[1].stated, 9);
    EXPECT_EQ(arrays[5].elements, (std::vector<std::string>{"0", "0", "1", "0", "1"}));
    EXPECT_EQ(arrays[2].stated, 27);
    // A renderer without a mesh filter writes no geometry and no material connection.
    MGameObject* bare = Object("Bare");
    bare->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(NewMaterial("C"));
    const std::string document = Document(bare);
    EXPECT_TRUE(ArraysOf(document).empty());
    EXPECT_EQ(CountOf(SectionOf(document, "Connections:  {"), "\t;Material::"), 0u);
    EXPECT_EQ(CountOf(SectionOf(document, "Objects:  {"), "\"Model::Bare\", \"Null\" {"), 1u);
}

TEST_F(SceneExportTest, TheFileNeedsTheExactExtensionAndKeepsTheOldOneWhenTheWriteFails)
{
    MGameObject* root = Meshed("Root", nullptr, NamedMesh(LevelTestMeshes::Quad(), "Quad"), {NewMaterial("Stone")});
    const struct
    {
        const char* name;
        bool written;
    } paths[] = {
        {"scene.fbx", true}, {"scene.FBX", false}, {"scene.fbx.txt", false}, {"scene", false}, {"scene.fbx.fbx", true}};
    for (const auto& c : paths)
    {
        SCOPED_TRACE(c.name);
        const std::string path = m_Folder + "/" + c.name;
        EXPECT_EQ(SceneFbxExporter::ExportToFile(root, cv::Str(path.c_str()), false, false), c.written);
        EXPECT_EQ(std::filesystem::exists(path), c.written);
    }
    // The file is the document, UTF-8 without a byte-order mark; the URL joins the data folder,
    // the path as given and the extension.
    const std::string path = m_Folder + "/scene.fbx";
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 3u);
    EXPECT_EQ(bytes.rfind("; FBX 7.3.0 project file\n", 0), 0u);
    const std::string url = Utf8Of(VexraEngine::Application::get_dataPath()) + path + ".fbx";
    EXPECT_NE(bytes.find("\t\t\tP: \"DocumentUrl\", \"KString\", \"Url\", \"\", \"" + url + "\"\n"), std::string::npos);
    EXPECT_NE(bytes.find("\t\t\tP: \"SrcDocumentUrl\", \"KString\", \"Url\", \"\", \"" + url + "\"\n"), std::string::npos);
    EXPECT_NE(bytes.find("\tCreator: \"Vexra scene exporter 1.0\"\n"), std::string::npos);
    EXPECT_NE(Document(root, "doc.fbx").find(".fbx.fbx\"\n"), std::string::npos);

    // The new text goes to a temporary file beside the old one; when that cannot be made, the old
    // file stays as it was and one error is logged.
    std::filesystem::create_directory(path + ".new");
    LogCapture log;
    EXPECT_FALSE(SceneFbxExporter::ExportToFile(root, cv::Str(path.c_str()), false, false));
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "SceneFbxExporter: cannot write " + path);
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), bytes);
}

TEST_F(SceneExportTest, IdsAndNamesFollowTheirRules)
{
    for (int i = 0; i < 100; ++i)
    {
        const int64_t id = SceneFbxExporter::NewObjectId();
        EXPECT_EQ(static_cast<uint64_t>(id) >> 60, 4u);
    }
    const struct
    {
        const char* path;
        const char* name;
    } names[] = {{"a/b/c.fbx", "c.fbx"}, {"c.fbx", "c.fbx"}, {"a/b/", ""}, {"/", ""}, {"", ""}};
    for (const auto& c : names)
        EXPECT_EQ(Utf8Of(SceneFbxExporter::FileNameOf(cv::Str(c.path))), c.name) << c.path;
    EXPECT_EQ(Utf8Of(Game::SceneFbxExporterTwin::get_CreatorText()), "Vexra scene exporter 1.0");
    VexraEngine::Material* material = NewMaterial("Plain");
    EXPECT_EQ(SceneFbxExporter::ResetMaterialTextures(material, true), material);
    // The twin writes the same document.
    MGameObject* root = Meshed("Root", nullptr, NamedMesh(LevelTestMeshes::Quad(), "Quad"), {material});
    EXPECT_EQ(Normalised(Utf8Of(Game::SceneFbxExporterTwin::BuildDocument(root, CV_LIT(u"x"), false, false))),
              Normalised(Document(root, "x")));
}
}  // namespace
