// vexra-serialized-file: writes serialized files from text sources and dumps them.
//
//     vexra-serialized-file write <source.txt> <out.assets> [--version N] [--big] [--little]
//                                 [--typetrees] [--no-typetrees]
//     vexra-serialized-file dump <file.assets> [--trees] [--fields]
//     vexra-serialized-file rewrite <in> <out> [--class <class id> <class id>]...
//                                 [--copy <path id> <new path id>]... [--drop <path id>]...
//                                 (a copy of a written file with a class's objects stored as another,
//                                 copied under another path id or left out: FileRewrite.h)
//     (a source's "objectfile" statements name files beside it)
//     vexra-serialized-file player-data <folder>     (a small player data folder)
//     vexra-serialized-file bundle <sources> <folder> (the sample bundle from its text sources)
//     vexra-serialized-file asset-bundle <source> <archive> (an asset bundle: AssetBundleSource.h)
//     vexra-serialized-file texture <out.assets> <a.texture>... [--big|--little] [--version N]
//                                 (texture objects from ".texture" sources: TextureSource.h)
//     vexra-serialized-file mesh <out.assets> <a.mesh>... [--big|--little] [--version N]
//                                 (mesh objects from ".mesh" sources: MeshSource.h)
//     vexra-serialized-file material <out.assets> <a.material>... [--big|--little] [--version N]
//                                 [--material-sheets 2]
//                                 (materials from ".material" sources: MaterialSource.h; the
//                                 switch stores their saved properties in the earlier layout)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixtureComponents.h"
#include "Runtime/Persistence/SerializedFileDump.h"
#include "Runtime/Serialize/CommonString.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Tools/SerializedFileTool/AssetBundleSource.h"
#include "Runtime/SerializedFileWriter/SerializedFileSource.h"
#include "Runtime/ClipSource/AnimationClipSource.h"
#include "Runtime/AnimationSource/AnimatorControllerSource.h"
#include "Runtime/AnimationSource/AvatarSource.h"
#include "Runtime/RenderSources/LightProbesSource.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderSources/MaterialSource.h"
#include "Runtime/RenderSources/FontSource.h"
#include "Runtime/IMGUISource/GUISkinSource.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"
#include "Tools/SerializedFileTool/FieldDump.h"
#include "Tools/SerializedFileTool/FileRewrite.h"
#include "Runtime/MeshSource/MeshSource.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/TextureSource/TextureSource.h"
#include "Runtime/Textures/Texture.h"

namespace
{
int Usage()
{
    std::fprintf(stderr,
                 "usage: vexra-serialized-file write <source> <out> [--version N] [--big|--little] "
                 "[--typetrees|--no-typetrees]\n"
                 "       vexra-serialized-file dump <file> [--trees] [--fields]\n"
                 "       vexra-serialized-file rewrite <in> <out> [--class <class id> <class id>]... "
                 "[--copy <path id> <new path id>]... [--drop <path id>]...\n"
                 "       vexra-serialized-file player-data <folder>\n"
                 "       vexra-serialized-file bundle <sources> <folder>\n"
                 "       vexra-serialized-file asset-bundle <source> <archive>\n"
                 "       vexra-serialized-file texture <out> <source.texture>... [--big|--little] [--version N]\n"
                 "       vexra-serialized-file mesh <out> <source.mesh>... [--big|--little] [--version N]\n"
                 "       vexra-serialized-file material <out> <source.material>... [--big|--little] [--version N] "
                 "[--material-sheets 2]\n");
    return 2;
}

int Write(int argc, char** argv)
{
    if (argc < 4)
        return Usage();
    core::string text;
    if (!ReadStringFromFile(&text, core::string(argv[2])))
    {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    SerializedFileWriterOptions options;
    core::string error;
    if (!ParseSerializedFileSourceOptions(text, options, error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 1;
    }
    for (int i = 4; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--version") == 0 && i + 1 < argc)
            options.version = static_cast<uint32_t>(std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--big") == 0)
            options.bigEndian = true;
        else if (std::strcmp(argv[i], "--little") == 0)
            options.bigEndian = false;
        else if (std::strcmp(argv[i], "--typetrees") == 0)
            options.typeTrees = true;
        else if (std::strcmp(argv[i], "--no-typetrees") == 0)
            options.typeTrees = false;
        else
            return Usage();
    }
    SerializedFileWriter writer(options);
    // Files named by "objectfile" statements are found beside the source.
    if (!ParseSerializedFileSourceObjects(text, writer, error, DeleteLastPathNameComponent(core::string(argv[2]))))
    {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 1;
    }
    if (!writer.WriteToFile(core::string(argv[3])))
    {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

using WriteSourcesFunction = bool (*)(const std::vector<core::string>& sources, const core::string& out, bool bigEndian,
                                      uint32_t version, core::string& error);

bool s_Version2MaterialSheets = false;
bool WriteMaterials(const std::vector<core::string>& sources, const core::string& out, bool bigEndian, uint32_t version,
                    core::string& error)
{
    return WriteMaterialSources(sources, out, bigEndian, version, s_Version2MaterialSheets, error);
}

// The "texture", "mesh" and "material" commands: <out> <sources>... [--big|--little] [--version N]
// (materials also [--material-sheets 2]).
int WriteObjectSources(int argc, char** argv, WriteSourcesFunction write)
{
    std::vector<core::string> sources;
    bool big = false;
    uint32_t version = kSerializedFileNewestVersion;
    for (int i = 3; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--big") == 0 || std::strcmp(argv[i], "--little") == 0)
            big = argv[i][2] == 'b';
        else if (std::strcmp(argv[i], "--version") == 0 && i + 1 < argc)
            version = static_cast<uint32_t>(std::atoi(argv[++i]));
        else if (write == &WriteMaterials && std::strcmp(argv[i], "--material-sheets") == 0 && i + 1 < argc)
        {
            const int sheets = std::atoi(argv[++i]);
            if (sheets != 2 && sheets != 3)
                return Usage();
            s_Version2MaterialSheets = sheets == 2;
        }
        else
            sources.emplace_back(argv[i]);
    }
    if (argc < 4 || sources.empty() || version < 5 || version > kSerializedFileNewestVersion)
        return Usage();
    core::string error;
    if (!write(sources, core::string(argv[2]), big, version, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}

int Dump(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    bool trees = false;
    bool fields = false;
    for (int i = 3; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--trees") == 0)
            trees = true;
        else if (std::strcmp(argv[i], "--fields") == 0)
            fields = true;
        else
            return Usage();
    }
    SerializedFile* file = CreateSerializedFile();
    const int result = file->InitializeRead(core::string(argv[2]), nullptr, 7168, false, 0, 0, 0xFFFFFFFFu);
    if (result != kSerializedFileOpened)
    {
        std::fprintf(stderr, "cannot open %s: result %d\n", argv[2], result);
        file->Release();
        return 1;
    }
    core::string text = DumpSerializedFile(*file, trees);
    if (fields)
        text += DumpSerializedFileFields(*file, core::string(argv[2]));
    std::fwrite(text.c_str(), 1, text.size(), stdout);
    file->Release();
    return 0;
}

int Rewrite(int argc, char** argv)
{
    if (argc < 4)
        return Usage();
    RewriteEdits edits;
    for (int i = 4; i < argc; ++i)
    {
        const bool pair = i + 2 < argc;
        if (std::strcmp(argv[i], "--class") == 0 && pair)
        {
            edits.classes.emplace_back(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]));
            i += 2;
        }
        else if (std::strcmp(argv[i], "--copy") == 0 && pair)
        {
            edits.copies.emplace_back(std::atoll(argv[i + 1]), std::atoll(argv[i + 2]));
            i += 2;
        }
        else if (std::strcmp(argv[i], "--drop") == 0 && i + 1 < argc)
            edits.drops.push_back(std::atoll(argv[++i]));
        else
            return Usage();
    }
    core::string error;
    if (!RewriteSerializedFile(core::string(argv[2]), core::string(argv[3]), edits, error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 1;
    }
    return 0;
}
}  // namespace

namespace
{
// The textures of "engine <path id> Texture2D" blocks (a ".texture" source in the block), kept
// until the file is written.
TextureSourceSet* s_SourceTextures = nullptr;

bool MakeTextureFromSource(int64_t pathID, const std::vector<std::pair<int, std::string>>& lines,
                           SerializedFileWriter& writer, core::string& error)
{
    if (s_SourceTextures == nullptr)
        s_SourceTextures = new TextureSourceSet(core::string("."));
    std::string text;
    for (const auto& line : lines)
        text += line.second + "\n";
    Texture* texture = s_SourceTextures->Make(core::string(text.c_str()), core::string("engine block"), error);
    if (texture == nullptr)
        return false;
    writer.AddObject(pathID, *texture);
    return true;
}

// The meshes of "engine <path id> Mesh" blocks (a ".mesh" source in the block), kept until the
// file is written.
MeshSourceSet* s_SourceMeshes = nullptr;

bool MakeMeshFromSource(int64_t pathID, const std::vector<std::pair<int, std::string>>& lines,
                        SerializedFileWriter& writer, core::string& error)
{
    if (s_SourceMeshes == nullptr)
        s_SourceMeshes = new MeshSourceSet();
    std::string text;
    for (const auto& line : lines)
        text += line.second + "\n";
    Mesh* mesh = s_SourceMeshes->Make(core::string(text.c_str()), core::string("engine block"), error);
    if (mesh == nullptr)
        return false;
    writer.AddObject(pathID, *mesh);
    return true;
}

// "engine" blocks: meshes and textures from their sources, fonts by the text area's maker, materials
// and textures by theirs, sprites by the bundle writer's, GUI skins by the immediate-mode GUI's,
// light-probe sets by the render loop's, clips and avatars by the animation's.
bool MakeEngineObjectFromSource(const char* className, int64_t pathID, const std::vector<std::pair<int, std::string>>& lines,
                                SerializedFileWriter& writer, core::string& error)
{
    if (std::strcmp(className, "Texture2D") == 0)
        return MakeTextureFromSource(pathID, lines, writer, error);
    if (std::strcmp(className, "Mesh") == 0)
        return MakeMeshFromSource(pathID, lines, writer, error);
    if (std::strcmp(className, "Font") == 0)
        return TextRendering::MakeFontFromSource(className, pathID, lines, writer, error);
    if (std::strcmp(className, "Material") == 0)
        return MakeMaterialFromSource(className, pathID, lines, writer, error);
    if (std::strcmp(className, "Sprite") == 0)
        return MakeSpriteFromSource(className, pathID, lines, writer, error);
    if (std::strcmp(className, "GUISkin") == 0)
        return MakeGUISkinFromSource(className, pathID, lines, writer, error);
    if (std::strcmp(className, "LightProbes") == 0)
        return MakeLightProbesFromSource(className, pathID, lines, writer, error);
    if (std::strcmp(className, "Avatar") == 0)
        return MakeAvatarFromSource(className, pathID, lines, writer, error);
    if (std::strcmp(className, "AnimatorController") == 0 || std::strcmp(className, "AnimatorOverrideController") == 0)
        return MakeAnimatorControllerFromSource(className, pathID, lines, writer, error);
    return MakeAnimationClipFromSource(className, pathID, lines, writer, error);
}
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    CreateFileSystem();
    TypeRegistryStartup();
    SetAssetBundleClassRegistration(&AssetBundle::MakeRegistration);
    RegisterPlayerClasses(*GetTypeRegistry());
    InitializeTypes(*GetTypeRegistry());
    // Every type tree the tool builds interns its names; without the table each name is looked up
    // by a walk of the whole common-string block (a third of a game bundle's writing time).
    CreateCommonStringTable();
    int result = 2;
    if (argc >= 2 && std::strcmp(argv[1], "write") == 0)
    {
        // Objects that other tools wrote are laid out by their class's type tree, which takes an
        // object of the class; sources may also hold engine objects ("engine" blocks), made by
        // their areas' makers.
        Object::InitializeObjectModel();
        CallInitializeClassCallbacks(*GetTypeRegistry());
        SetSerializedFileSourceObjectMaker(&MakeEngineObjectFromSource);
        result = Write(argc, argv);
        ReleaseSourceClips();
        ReleaseSourceAvatars();
        ReleaseSourceControllers();
        ReleaseSourceLightProbes();
        TextRendering::ReleaseSourceFonts();
        ReleaseSourceSkins();
        ReleaseSourceMaterials();
        ReleaseSourceSprites();
        delete s_SourceTextures;
        s_SourceTextures = nullptr;
        delete s_SourceMeshes;
        s_SourceMeshes = nullptr;
        SetSerializedFileSourceObjectMaker(nullptr);
        CallCleanupClassCallbacks(*GetTypeRegistry());
        Object::CleanupObjectModel();
    }
    else if (argc >= 2 && (std::strcmp(argv[1], "texture") == 0 || std::strcmp(argv[1], "mesh") == 0 ||
                           std::strcmp(argv[1], "material") == 0))
    {
        Object::InitializeObjectModel();
        CallInitializeClassCallbacks(*GetTypeRegistry());
        const WriteSourcesFunction write = argv[1][0] == 't'   ? &WriteTextureSources
                                           : argv[1][1] == 'e' ? &WriteMeshSources
                                                               : &WriteMaterials;
        result = WriteObjectSources(argc, argv, write);
        CallCleanupClassCallbacks(*GetTypeRegistry());
        Object::CleanupObjectModel();
    }
    else if (argc >= 2 && std::strcmp(argv[1], "dump") == 0)
        result = Dump(argc, argv);
    else if (argc >= 2 && std::strcmp(argv[1], "rewrite") == 0)
        result = Rewrite(argc, argv);
    else if ((argc == 3 && std::strcmp(argv[1], "player-data") == 0) ||
             (argc == 4 && std::strcmp(argv[1], "bundle") == 0) || (argc == 4 && std::strcmp(argv[1], "asset-bundle") == 0))
    {
        Object::InitializeObjectModel();
        CallInitializeClassCallbacks(*GetTypeRegistry());
        core::string error;
        const bool written =
            argc == 3                               ? WritePlayerDataFixture(core::string(argv[2]), error)
            : std::strcmp(argv[1], "asset-bundle") == 0 ? WriteAssetBundleFromSource(core::string(argv[2]), core::string(argv[3]), error)
                                                        : WriteSampleBundle(core::string(argv[2]), core::string(argv[3]), error);
        result = written ? 0 : 1;
        if (result != 0)
            std::fprintf(stderr, "%s\n", error.c_str());
        CallCleanupClassCallbacks(*GetTypeRegistry());
        Object::CleanupObjectModel();
    }
    else
        result = Usage();
    DestroyCommonStringTable();
    TypeRegistryCleanup();
    DestroyFileSystem();
    GetMemoryManager().DetachThread();
    return result;
}
