#pragma once
// The native components of the sample bundle's scene sources and the assets they name, for the
// bundle writer (PlayerDataFixture.cpp). A line "+ Class setting=value ..." naming an engine
// component class (no namespace) makes that component, sets its settings through its own setters
// and leaves the writing to its transfer. Audio clips come from WAV files, animation clips from
// clip text sources, meshes, textures and materials from their ".mesh", ".texture" and ".material"
// text sources beside the scene sources; each file gives one asset per scene, written into the
// scene's shared-assets file (the audio in its resource file "sharedassetsN.resource", one bank of
// the audio kit per clip, read back through the engine's file system). A material names its
// shader in another file (the built-in resources: "external" and "shader <file index> <path id>")
// and its textures by their source files.
//
//     SceneAssets assets(sourcesFolder);
//     Component* c = MakeNativeComponent(*gameObject, "AudioSource", settings, assets, error);
//     ...
//     assets.Write(shared, scene, sharedFileIndex, dataFolder, "sharedassets0.resource", error);
//
// Every object made here is owned by its game object (components) or by the asset set (assets).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Hash128.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Math/Vector2.h"

class AnimationClip;
class AudioClip;
class Avatar;
class Material;
class EnlightenSceneMapping;
class Mesh;
class MeshSourceSet;
class Texture;
class TextureSourceSet;
struct ClassType;
namespace Vexra
{
class Component;
}
using Vexra::Component;
class GameObject;
class Object;
class RenderSettings;
class SerializedFileWriter;
class Sprite;
struct SourceLine;
namespace TextRendering
{
class Font;
}

// A "name=value" word of a source line: an int, a float or a quoted string.
struct SceneFieldValue
{
    enum Kind
    {
        kInt,
        kFloat,
        kString,
        kAsset,   // &"file": a reference to the asset made from that file (an ".atlas" source or an audio clip)
        kObject,  // *"Name" or *"Name:Class": a game object of the same file, or its component of that class
        kMask,    // layers:A,B,...: a layer mask of the layers named (or numbered 0 to 31), its bits in intValue
        kCurve,   // curve:t,v[,in,out];...: an animation curve's keys (slopes 0 unless given), the keys in text
        kVector,  // vector:x,y[,z[,w]]: a Vector2, 3 or 4 of that many finite numbers, in vector, the count in intValue
        kStrings, // strings:"a","b",...: an array of texts (none after the colon: an empty one), the list in text
        kAssets,  // assets:&"a.clip",&"b.clip",...: an array of references to the assets of those files, the list in text
        kRecords, // records:{a=1;b=*"X"},{a=2},...: an array of serialized records, in records (see below)
    };
    core::string name;
    Kind kind = kInt;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    float vector[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    core::string text;
    // kObject: "<file> line <n>" for the errors found once the whole file is read, the index of the
    // named game object among the file's objects once found, and the referenced object's path id
    // in the file once it is written.
    core::string where;
    int32_t objectIndex = -1;
    int64_t objectPathID = 0;
    // kRecords: the records' fields, record after record, each record with the same fields in the
    // same order (intValue records of records.size() / intValue fields each); a reference a
    // record leaves out is a null reference (a kObject or kAsset field with no text).
    std::vector<SceneFieldValue> records;
};

class AnimatorController;
class TextAsset;

// The script asset of the kit's atlas class: its file (the global managers' assets) and path id.
struct SceneAtlasScript
{
    const char* file = nullptr;
    int64_t pathID = 0;
};

class SceneAssets
{
public:
    SceneAssets() = default;
    ~SceneAssets();
    SceneAssets(const SceneAssets&) = delete;
    SceneAssets& operator=(const SceneAssets&) = delete;

    // The folder the asset files are named in.
    void SetSourcesFolder(const core::string& folder) { m_Sources = folder; }
    const core::string& GetSourcesFolder() const { return m_Sources; }
    // The folder the bundle's data goes to, where a streamed texture's resource file is written.
    void SetDataFolder(const core::string& folder) { m_Data = folder; }
    // The clip of a file (made at the first use); null with the reason in error.
    AudioClip* AudioClipFromWav(const core::string& file, core::string& error);
    // The animation clip of a clip source (Runtime/ClipSource/AnimationClipSource.h; made at the
    // first use): "sprite <n> <texture file>" and "material <n> <material file>" lines give the
    // objects its "mapping <n>" lines name; null with the reason in error.
    AnimationClip* AnimationClipFromText(const core::string& file, core::string& error);
    // The controller of a ".controller" source (made at the first use): "asset <n> <file>" lines
    // name the clip sources its "clip <n>" statements refer to, the rest is the controller source
    // (Runtime/AnimationSource/AnimatorControllerSource.h); null with the reason in error.
    AnimatorController* AnimatorControllerFromText(const core::string& file, core::string& error);
    // The avatar of an ".avatar" source (Runtime/AnimationSource/AvatarSource.h; made at the first use);
    // null with the reason in error.
    Avatar* AvatarFromText(const core::string& file, core::string& error);
    // A state machine behaviour a controller source names ("script <n> Namespace.Class
    // field=value ..." beside its "asset" lines; its "behaviour <n>" statements list it): the script
    // class, the fields, and the instance id of the stand-in object the controller refers to until
    // the bundle writer writes the behaviour (a script object without a game object) into the
    // scene's shared assets, after the assets of Write.
    struct ScriptAsset
    {
        core::string className;
        dynamic_array<SceneFieldValue> fields{MemLabel::TempAlloc};
        int32_t instanceID = 0;
    };
    const std::vector<ScriptAsset>& GetScriptAssets() const { return m_ScriptAssets; }
    // How many path ids Write gives the assets (from its firstPathID on).
    size_t GetAssetCount() const { return m_Assets.size(); }
    // The instance id of the asset made last (0: none yet).
    int32_t LastAssetInstanceID() const;
    // The mesh of a ".mesh" text source (made at the first use); null with the reason in error.
    Mesh* MeshFromText(const core::string& file, core::string& error);
    // The texture of a ".texture" text source, the material of a ".material" one (its textures
    // made from the files it names) or of a ".procedural" one (Runtime/Procedural/
    // ProceduralMaterialSource.h); null with the reason in error ("a.material line 3: ...").
    Texture* TextureFromText(const core::string& file, core::string& error);
    Material* MaterialFromText(const core::string& file, core::string& error);
    // A sprite over the whole texture of a ".texture" source (made at the first use, the texture
    // written beside it), named after the file; null with the reason in error.
    Sprite* SpriteFromText(const core::string& file, core::string& error);
    // The text asset of a ".json" or ".txt" file, its bytes as they stand (made at the first use),
    // named after the file without its extension; null with the reason in error.
    TextAsset* TextAssetFromFile(const core::string& file, core::string& error);
    bool Empty() const { return m_Assets.empty() && m_Atlases.empty(); }

    // --- Kit atlases ---
    // The kit atlas of an ".atlas" source (Runtime/TextureSource/AtlasSource.h), made at the first
    // use: its painted texture, its material (the material source the atlas names, beside it, with
    // that texture as its main texture) and its two variants (copies of the material with one
    // float switch at 1) as assets, and the atlas, a behaviour of the kit's class "UIAtlas" (no
    // game object) holding them with its sprite table. False with the reason ("a.atlas line 3: ...").
    bool AtlasFromText(const core::string& file, core::string& error);
    bool HasAtlases() const { return !m_Atlases.empty(); }
    // The dynamic font of a ".font" source, made at the first use: the statements of
    // Runtime/RenderSources/FontSource.h (name, size, dynamic, family, data, metrics) and two of its
    // own, "texture <width>x<height>" (the empty Alpha8 glyph texture the font fills on demand) and
    // "material <file>.material" (the font's material, a source beside it, with the glyph texture
    // as its main texture); font, texture and material are assets. Null with the reason
    // ("a.font line 3: ...").
    TextRendering::Font* FontFromText(const core::string& file, core::string& error);
    // The asset a script field names (&"file"): the atlas of an ".atlas" source, the font of a
    // ".font" source, the audio clip of a ".wav" or ".tone" file, the texture, material, animation
    // clip or animator controller of a ".texture", ".material", ".clip" or ".controller" source;
    // false with the reason.
    bool ReferencedAssetFromFile(const core::string& file, core::string& error);
    // The stored place of the referenced asset of that file (valid after Write) and its pointer
    // type for the behaviour's layout; false for a file no reference made.
    bool AssetReference(const core::string& file, int32_t& fileIndex, int64_t& pathID, const char*& typeName) const;

    // --- Realtime GI ---
    // The folder (beside the sources) the GI precompute tool wrote the scene's files into, read
    // from its "gi-mapping.txt" listing (one system, its atlas size and the charts' rectangles);
    // false with the reason ("gi.txt line 2: ...").
    bool SetGIFolder(const core::string& folder, core::string& error);
    // The folder as a path (empty: the scene has no realtime GI).
    const core::string& GetGIFolder() const { return m_GIFolder; }
    // Puts the mesh renderer on the chart of that name: its realtime lightmap index 0 with the
    // chart's rectangle in the atlas, and an entry of the scene's GI mapping.
    bool MapRendererToGIChart(Object& renderer, const core::string& chart, core::string& error);
    // The GI mapping of the renderers mapped so far: the system (atlas 0 at its corner) and one
    // renderer entry each, its rectangle in the system and its chart's name hashed (the GI tool
    // names the chart's material instance so); with the listing's probe set, that set too.
    void FillGIMapping(EnlightenSceneMapping& mapping) const;
    // The probe set the listing names ("probes <hash> count <n>", then n lines "probe <x> <y> <z>"):
    // its hash and its probes' positions, none when it names no set.
    const Hash128& GetGIProbeSet() const { return m_GIProbeSet; }
    const std::vector<Vector3f>& GetGIProbes() const { return m_GIProbes; }

    // Adds the assets to the shared-assets writer (from firstPathID, after the preload data), maps
    // them for the scene's references through the scene's external file sharedFileIndex, names
    // the files the materials' shaders are in as its external references, and writes the audio
    // into <folder>/<resourceName> (and a streamed texture's image into its resource file there).
    bool Write(SerializedFileWriter& shared, SerializedFileWriter& scene, int32_t sharedFileIndex,
               const core::string& folder, const char* resourceName, core::string& error, int64_t firstPathID = 2,
               SceneAtlasScript atlasScript = SceneAtlasScript());

private:
    struct Asset
    {
        core::string file;
        Object* object;
        bool owned = true;   // false: the mesh source set deletes it
        dynamic_array<uint8_t> bank = dynamic_array<uint8_t>(MemLabel::TempAlloc);   // audio clips: the kit's bank of the file
        int64_t pathID = 0;   // where Write put it
    };
    int32_t m_SharedFileIndex = 0;   // the shared-assets file as the scene names it, after Write
    Asset* Find(const core::string& file);
    // The text of a source file beside the scene sources; false with "cannot read the <kind> '<file>'".
    bool ReadSource(const core::string& file, const char* kind, core::string& text, core::string& error) const;
    // A new asset made from the file (owned: deleted with the set).
    void Add(const core::string& file, Object& object, bool owned);
    static Object* Reuse(Asset& asset, const ClassType* type, const char* otherKind, core::string& error);
    bool AddClipObject(const std::string& op, const std::string& line, int number, const core::string& file,
                       dynamic_array<std::pair<int64_t, int32_t>>& objects, core::string& error);
    bool AddControllerScript(const SourceLine& line, const core::string& file, dynamic_array<std::pair<int64_t, int32_t>>& numbers,
                             core::string& error);
    // A ".procedural" source: the material, its textures and its package (one asset a package file).
    Material* ProceduralMaterialFromText(const core::string& file, core::string& error);
    // The material's shader and texture references by file index (of the "external" lines) become
    // references into those files; false naming the reference whose index names no file.
    bool AddExternalReferences(const core::string& file, Material& material, const dynamic_array<core::string>& externals,
                               core::string& error);

    // A reference of a material into another file: the instance id standing for it, the file's
    // path and the object's path id there.
    struct ExternalObject
    {
        int32_t instanceID;
        core::string file;
        int64_t pathID;
    };

    struct GIChart
    {
        core::string name;
        int32_t x = 0, y = 0, width = 0, height = 0;
    };
    struct GIRenderer
    {
        int32_t instanceID = 0;
        Vector4f stInSystem;
        Hash128 instanceHash;
    };
    core::string m_Sources;
    core::string m_Data;
    core::string m_GIFolder;
    Hash128 m_GISystem;
    Hash128 m_GIProbeSet;
    std::vector<Vector3f> m_GIProbes;
    int32_t m_GIAtlasSize = 0, m_GIWidth = 0, m_GIHeight = 0;
    std::vector<GIChart> m_GICharts;
    std::vector<GIRenderer> m_GIRenderers;
    dynamic_array<Asset*> m_Assets{MemLabel::TempAlloc};
    std::vector<ScriptAsset> m_ScriptAssets;
    dynamic_array<Object*> m_ScriptStandIns{MemLabel::TempAlloc};   // deleted with the set
    MeshSourceSet* m_Meshes = nullptr;
    TextureSourceSet* m_Textures = nullptr;
    SerializedFileWriter* m_References = nullptr;   // where the materials' sources map their references
    dynamic_array<ExternalObject> m_External{MemLabel::TempAlloc};

    struct AtlasSprite
    {
        core::string name;
        int32_t rect[4];     // x, y (from the top), width, height
        int32_t border[4];   // left, right, top, bottom
    };
    struct Atlas
    {
        core::string file;
        core::string name;
        int32_t width = 0, height = 0;
        float pixelSize = 1.0f;
        std::vector<AtlasSprite> sprites;
        Material* material = nullptr;
        Material* variants[2] = {nullptr, nullptr};
        int32_t sharedFileIndex = 0;   // where the scene finds it, after Write
        int64_t pathID = 0;
    };
    std::vector<Atlas> m_Atlases;
};

// Sets the scene's render settings from the words of a "= RenderSettings setting=value ..." line
// (Samples/Bundle/README.md lists them); false with the reason in error.
bool ApplySceneRenderSettings(RenderSettings& settings, const dynamic_array<SceneFieldValue>& values, SceneAssets& assets,
                              core::string& error);

// True when the class is an engine component a source line may add.
bool IsNativeComponentClass(const char* className);
// Makes the component on the game object with its settings; null with the reason in error
// ("AudioSource has no setting 'x'", a missing asset file ...).
Component* MakeNativeComponent(GameObject& gameObject, const char* className,
                               const dynamic_array<SceneFieldValue>& settings, SceneAssets& assets,
                               core::string& error);

// A sprite block: "name <text>", "texture <file index> <path id>" (required), "rect <x> <y>
// <width> <height>" (pixels, required, positive size), "pivot <x> <y>" (0..1 of the rectangle;
// default the centre), "border <left> <bottom> <right> <top>" (pixels, none negative; default
// none), "pixelsperunit <n>" (positive; default 100).
struct SpriteSource
{
    std::string name;
    int32_t textureFileIndex = -1;
    int64_t texturePathID = -1;
    Rectf rect;
    Vector2f pivot{0.5f, 0.5f};
    // Left, bottom, right and top, in texels (a nine-sliced image keeps them at their size).
    Vector4f border{0.0f, 0.0f, 0.0f, 0.0f};
    float pixelsToUnits = 100.0f;
};
// False with "line N: ..." (or what is missing) in error.
bool ReadSpriteSource(const std::vector<std::pair<int, std::string>>& lines, SpriteSource& out, core::string& error);
// A new sprite of the source over the texture with that instance id, its texture rectangle the
// sprite's.
Sprite* MakeSourceSprite(const SpriteSource& source, int32_t textureID);
// The writer's maker of "engine" blocks for Sprite: the sprite of the block, its texture a
// reference into the file, kept until ReleaseSourceSprites.
bool MakeSpriteFromSource(const char* className, int64_t pathID, const std::vector<std::pair<int, std::string>>& lines,
                          SerializedFileWriter& writer, core::string& error);
void ReleaseSourceSprites();
