#pragma once
// The scene exporter: one scene object, all its descendants, their meshes and their materials as a
// text document in the ASCII form of the FBX interchange format, version-7 layout (every object
// identified by a signed 64-bit id, every array preceded by its element count, every polygon's last
// vertex index stored bitwise-negated), written UTF-8 without byte-order mark to the caller's path.
// Everything is mirrored across X (positions and normals negate X, rotations Y and Z) and every
// triangle's winding reversed. Nothing else in the game calls it.
//
//     if (!Game::SceneFbxExporter::ExportToFile(root, CV_LIT(u"/sandbox/Documents/scene.fbx"), false, false))
//         ...  // a path not ending in ".fbx", or the file could not be written (logged)
//
// The document is built wholly in memory: the header with its time stamp, the creator and the URL
// (the data folder, the path as given and ".fbx" joined, so a path already ending in ".fbx"
// carries it twice there), the fixed global part, the objects section (models, geometries and the
// materials, each material once at its first appearance) and the connections section. The file is
// written to a temporary file beside it and renamed over the old one, so a failed write keeps the
// old file. Ids come from fresh random identifiers: stable within one document, new each run.
// Main thread only.
#include <cstdint>
#include <string>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/RenderingClasses.h"

namespace Game
{
class SceneFbxExporter final
{
public:
    static constexpr char kFileExtension[] = ".fbx";
    static constexpr char kCreatorText[] = "Vexra scene exporter 1.0";

    static bool ExportToFile(VexraEngine::GameObject* root, cv::Str path, bool prefixMaterialNames, bool textureOption);
    static cv::Str BuildDocument(VexraEngine::GameObject* root, cv::Str path, bool prefixMaterialNames, bool textureOption);
    // The first eight bytes of a new version-4 identifier, little-endian: positive, top bits 0100.
    static int64_t NewObjectId();
    static cv::Str get_CreatorText();
    // The text after the last "/" (the whole text without one).
    static cv::Str FileNameOf(cv::Str path);
    // Looks for replacement textures of the two shaders' slots; none exists here, so the material
    // comes back unchanged.
    static VexraEngine::Material* ResetMaterialTextures(VexraEngine::Material* material, bool option);
};

// The same operations, results and fixed texts as SceneFbxExporter (the object writer draws every
// id from SceneFbxExporter::NewObjectId).
class SceneFbxExporterTwin final
{
public:
    static bool ExportToFile(VexraEngine::GameObject* root, cv::Str path, bool prefixMaterialNames, bool textureOption)
    {
        return SceneFbxExporter::ExportToFile(root, path, prefixMaterialNames, textureOption);
    }
    static cv::Str BuildDocument(VexraEngine::GameObject* root, cv::Str path, bool prefixMaterialNames, bool textureOption)
    {
        return SceneFbxExporter::BuildDocument(root, path, prefixMaterialNames, textureOption);
    }
    static int64_t NewObjectId() { return SceneFbxExporter::NewObjectId(); }
    static cv::Str get_CreatorText() { return SceneFbxExporter::get_CreatorText(); }
    static cv::Str FileNameOf(cv::Str path) { return SceneFbxExporter::FileNameOf(path); }
    static VexraEngine::Material* ResetMaterialTextures(VexraEngine::Material* material, bool option)
    {
        return SceneFbxExporter::ResetMaterialTextures(material, option);
    }
};

// The material blocks: each material of the hierarchy's renderers once, in first-seen order.
class FbxMaterialWriter final
{
public:
    struct Result
    {
        cv::List<VexraEngine::Material*>* materials;
        std::string objects;
        std::string connections;
    };
    static Result WriteMaterials(VexraEngine::GameObject* root, cv::Str path, bool prefixMaterialNames, bool textureOption);
    // One empty line to each section for a material with a main texture; nothing otherwise.
    static void WriteMaterialTextures(VexraEngine::GameObject* root, cv::Str path, VexraEngine::Material* material,
                                      cv::Str writtenName, bool textureOption, std::string& objects,
                                      std::string& connections);
    // Both texts empty.
    static void WriteTextureBlock(VexraEngine::Material* material, cv::Str propertyName, std::string& objects,
                                  std::string& connections);
};

// The model and geometry blocks and their connections, depth first.
class FbxObjectWriter final
{
public:
    // Appends the object's and its descendants' text to the two buffers; returns its model id.
    static int64_t WriteObject(VexraEngine::GameObject* object, cv::List<VexraEngine::Material*>* materials,
                               std::string& objectsOut, std::string& connectionsOut, int64_t parentId);
};
}  // namespace Game
