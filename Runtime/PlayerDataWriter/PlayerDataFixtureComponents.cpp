/*
 * Turns the text settings of scene and asset sources into engine objects and stores them through
 * the serialized-file writer. Tables map a component class and a setting word to a setter;
 * MakeNativeComponent and ApplySceneRenderSettings look up a value there, check its kind and call
 * the setter. Asset setters go to SceneAssets, which reads a source file, keeps the object under
 * the file's name and hands the same object out when that name comes again. Write then gives the
 * kept assets their path ids in the shared file and maps them for the scene, so it has to run
 * after the sources are read and before AssetReference is asked. The destructor deletes the
 * objects the set owns.
 */
#include "Runtime/PlayerDataWriter/PlayerDataFixtureComponents.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Kits/FMOD/FMOD.h"
#include "Kits/FMOD/SoundBank.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/AnimationSource/AnimatorControllerSource.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/AnimationSource/AvatarSource.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/ClipSource/AnimationClipSource.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/SpookyHash.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralMaterialSource.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderSources/MaterialSource.h"
#include "Runtime/Textures/EnlightenSceneMapping.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/MeshSource/MeshSource.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/SerializedFileWriter/SourceLines.h"
#include "Runtime/PlayerDataWriter/ToneSource.h"
#include "Runtime/TextureSource/AtlasSource.h"
#include "Runtime/TextureSource/TextureSource.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/RenderSources/FontSource.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
// --- The settings of each component class ---------------------------------------------------------
//
// A number setting takes an int or a float ("kInt" an int only, "kBool" 0 or 1); an asset setting
// a quoted file name beside the sources ("kAssetList" several, separated by commas); a colour
// setting a quoted colour text ("#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a colour name).

enum SettingKind
{
    kNumber,
    // A value of float kind is refused instead of rounded, so the int casts in the setters drop no
    // fraction.
    kInt,
    // ApplySetting wants the int 0 or 1 here; a value of float kind is refused even when it equals
    // 1.
    kBool,
    // The quoted text goes to the setter whole and need not be a file: rootBone, subEmitter,
    // collisionPlane and giChart use this kind to pass the name of a game object or a chart.
    kAsset,
    // The asset setter runs once for each name, in the order written, so a setter used with this
    // kind has to append to what is there and not replace it.
    kAssetList,
    kColor,   // a quoted "#rrggbb", a colour name, "r,g,b" or "r,g,b,a"
};

// Numbers arrive as doubles, so that int settings such as layer masks keep every bit.
using NumberSetter = void (*)(Object& component, double value);
using AssetSetter = bool (*)(Object& component, const core::string& file, SceneAssets& assets, core::string& error);
using ColorSetter = void (*)(Object& component, const ColorRGBAf& color);

// One setting word of a class, with the setter for its kind. ApplySetting picks the pointer by
// kind and calls it with no null check: number for kNumber, kInt and kBool, asset for kAsset and
// kAssetList, color for kColor. A new row therefore has to fill the column its kind selects.
struct Setting
{
    // Compared exactly, case included, so "Volume" does not find "volume".
    const char* word;
    SettingKind kind;
    NumberSetter number;
    AssetSetter asset;
    // Last and defaulted, so that rows of the other kinds can end at the asset column.
    ColorSetter color = nullptr;
};

// This cast and the ones like it below are unchecked. They hold because ApplySetting reaches a
// table through the class name the component was produced from, so a table has to be listed under
// the class its setters cast to.
AudioSource& Source(Object& component) { return static_cast<AudioSource&>(component); }
Animation& Legacy(Object& component) { return static_cast<Animation&>(component); }

// The source's spatial curves hold one key when set from a scene source.
void SetOneKey(AnimationCurve& curve, float value)
{
    // A single key at time 0 turns the curve into a constant, which is all that a plain number in
    // a scene source can express.
    const Keyframe key(0.0f, value);
    curve.Assign(&key, &key + 1);
}

// On failure the source keeps the clip it had, error already holds the reason from
// AudioClipFromWav, and the false result stops the component's remaining settings.
bool SetSourceClip(Object& component, const core::string& file, SceneAssets& assets, core::string& error)
{
    AudioClip* clip = assets.AudioClipFromWav(file, error);
    if (clip != nullptr)
        Source(component).SetClip(clip);
    return clip != nullptr;
}

// The "clip" word does two things: it adds the clip to the component's list and selects it as the
// default. When "clips" names the same file, SceneAssets returns the same AnimationClip object, so
// the default and the list entry are one object in the written file.
bool SetDefaultAnimation(Object& component, const core::string& file, SceneAssets& assets, core::string& error)
{
    AnimationClip* clip = assets.AnimationClipFromText(file, error);
    if (clip == nullptr)
        return false;
    Legacy(component).AddClip(*clip);
    Legacy(component).SetDefaultClip(clip);
    return true;
}

// Runs once for each name of the "clips" list and leaves the default clip alone, so an animation
// given just "clips" has no default chosen by this code.
bool AddAnimation(Object& component, const core::string& file, SceneAssets& assets, core::string& error)
{
    AnimationClip* clip = assets.AnimationClipFromText(file, error);
    if (clip != nullptr)
        Legacy(component).AddClip(*clip);
    return clip != nullptr;
}

// The spatial blend, the spread and the reverb zone mix are stored as curves, so their rows write
// a one-key curve where the others call a plain setter. As an example, spread=90 stores a key of
// 90 / 360 = 0.25.
const Setting kAudioSourceSettings[] = {
    {"clip", kAsset, nullptr, &SetSourceClip},
    {"volume", kNumber, [](Object& c, double v) { Source(c).SetVolume(v); }, nullptr},
    {"pitch", kNumber, [](Object& c, double v) { Source(c).SetPitch(v); }, nullptr},
    {"priority", kInt, [](Object& c, double v) { Source(c).SetPriority(static_cast<int32_t>(v)); }, nullptr},
    {"loop", kBool, [](Object& c, double v) { Source(c).SetLoop(v != 0.0f); }, nullptr},
    {"mute", kBool, [](Object& c, double v) { Source(c).SetMute(v != 0.0f); }, nullptr},
    {"playOnAwake", kBool, [](Object& c, double v) { Source(c).SetPlayOnAwake(v != 0.0f); }, nullptr},
    {"dopplerLevel", kNumber, [](Object& c, double v) { Source(c).SetDopplerLevel(v); }, nullptr},
    {"minDistance", kNumber, [](Object& c, double v) { Source(c).SetMinDistance(v); }, nullptr},
    {"maxDistance", kNumber, [](Object& c, double v) { Source(c).SetMaxDistance(v); }, nullptr},
    {"rolloffMode", kInt, [](Object& c, double v) { Source(c).SetRolloffMode(static_cast<int32_t>(v)); }, nullptr},
    {"panStereo", kNumber, [](Object& c, double v) { Source(c).SetPan(v); }, nullptr},
    {"spatialBlend", kNumber, [](Object& c, double v) { SetOneKey(Source(c).m_PanLevelCustomCurve, v); }, nullptr},
    // Degrees, as scripts set it; the stored curve holds the fraction of a full turn.
    {"spread", kNumber, [](Object& c, double v) { SetOneKey(Source(c).m_SpreadCustomCurve, v / 360.0f); }, nullptr},
    {"reverbZoneMix", kNumber, [](Object& c, double v) { SetOneKey(Source(c).m_ReverbZoneMixCustomCurve, v); }, nullptr},
    {"spatialize", kBool, [](Object& c, double v) { Source(c).SetSpatialize(v != 0.0f); }, nullptr},
    {"bypassEffects", kBool, [](Object& c, double v) { Source(c).SetBypassEffects(v != 0.0f); }, nullptr},
    {"bypassListenerEffects", kBool, [](Object& c, double v) { Source(c).SetBypassListenerEffects(v != 0.0f); }, nullptr},
    {"bypassReverbZones", kBool, [](Object& c, double v) { Source(c).SetBypassReverbZones(v != 0.0f); }, nullptr},
    {"ignoreListenerVolume", kBool, [](Object& c, double v) { Source(c).SetIgnoreListenerVolume(v != 0.0f); }, nullptr},
    {"ignoreListenerPause", kBool, [](Object& c, double v) { Source(c).SetIgnoreListenerPause(v != 0.0f); }, nullptr},
};

// Settings are applied in the order they are written. "clip" and "clips" both add to the same
// list, so their order decides the order of the clips in it.
const Setting kAnimationSettings[] = {
    {"clip", kAsset, nullptr, &SetDefaultAnimation},
    {"clips", kAssetList, nullptr, &AddAnimation},
    {"playAutomatically", kBool, [](Object& c, double v) { Legacy(c).SetPlayAutomatically(v != 0.0f); }, nullptr},
    {"wrapMode", kInt, [](Object& c, double v) { Legacy(c).SetWrapMode(static_cast<int32_t>(v)); }, nullptr},
    {"cullingType", kInt, [](Object& c, double v) { Legacy(c).SetCullingType(static_cast<int32_t>(v)); }, nullptr},
    {"animatePhysics", kBool, [](Object& c, double v) { Legacy(c).SetAnimatePhysics(v != 0.0f); }, nullptr},
};

Animator& AnimatorOf(Object& component) { return static_cast<Animator&>(component); }
// A controller source can name clip files and scripts of its own, which are read and kept during
// this call. One setting may thus add several assets to the set, the clips ahead of the controller
// that uses them.
bool SetAnimatorController(Object& component, const core::string& file, SceneAssets& assets, core::string& error)
{
    AnimatorController* controller = assets.AnimatorControllerFromText(file, error);
    if (controller != nullptr)
        AnimatorOf(component).SetRuntimeAnimatorController(controller);
    return controller != nullptr;
}

// A null avatar means that the source could not be read, was malformed, or was already loaded
// under that name as another kind of asset; error says which.
bool SetAnimatorAvatar(Object& component, const core::string& file, SceneAssets& assets, core::string& error)
{
    Avatar* avatar = assets.AvatarFromText(file, error);
    if (avatar != nullptr)
        AnimatorOf(component).SetAvatar(avatar);
    return avatar != nullptr;
}

// The controller and the avatar from their source files; enabled or not, the root motion applied or not, the culling
// mode (0 always animate, 1 cull update transforms, 2 cull completely).
const Setting kAnimatorSettings[] = {
    {"enabled", kBool, [](Object& c, double v) { AnimatorOf(c).SetEnabled(v != 0.0); }, nullptr},
    {"controller", kAsset, nullptr, &SetAnimatorController},
    {"avatar", kAsset, nullptr, &SetAnimatorAvatar},
    {"applyRootMotion", kBool, [](Object& c, double v) { AnimatorOf(c).SetApplyRootMotion(v != 0.0); }, nullptr},
    {"cullingMode", kInt, [](Object& c, double v) { AnimatorOf(c).SetCullingMode(static_cast<int32_t>(v)); }, nullptr},
};

Camera& View(Object& component) { return static_cast<Camera&>(component); }
// One side of the normalized viewport rectangle (Camera.rect).
template <float Rectf::*kSide>
void SetViewportSide(Object& c, double v)
{
    // The camera has one setter for the whole rectangle, so the current one is read, one side is
    // changed and all four are written back. Without the read, rectY would undo an earlier rectX.
    Rectf rect = View(c).GetNormalizedViewportRect();
    rect.*kSide = static_cast<float>(v);
    View(c).SetNormalizedViewportRect(rect);
}

// The stored fields, by the script properties' names; cullingMask takes the mask as a signed int (-1: every layer).
const Setting kCameraSettings[] = {
    {"fieldOfView", kNumber, [](Object& c, double v) { View(c).SetFieldOfView(static_cast<float>(v)); }, nullptr},
    {"nearClipPlane", kNumber, [](Object& c, double v) { View(c).SetNear(static_cast<float>(v)); }, nullptr},
    {"farClipPlane", kNumber, [](Object& c, double v) { View(c).SetFar(static_cast<float>(v)); }, nullptr},
    {"orthographic", kBool, [](Object& c, double v) { View(c).SetOrthographic(v != 0.0); }, nullptr},
    {"orthographicSize", kNumber, [](Object& c, double v) { View(c).SetOrthographicSize(static_cast<float>(v)); }, nullptr},
    {"depth", kNumber, [](Object& c, double v) { View(c).SetDepth(static_cast<float>(v)); }, nullptr},
    {"cullingMask", kInt, [](Object& c, double v) { View(c).SetCullingMask(static_cast<uint32_t>(static_cast<int32_t>(v))); }, nullptr},
    {"clearFlags", kInt, [](Object& c, double v) { View(c).SetClearFlags(static_cast<uint32_t>(v)); }, nullptr},
    {"backgroundColor", kColor, nullptr, nullptr, [](Object& c, const ColorRGBAf& v) { View(c).SetBackgroundColor(v); }},
    {"renderingPath", kInt, [](Object& c, double v) { View(c).SetRenderingPath(static_cast<int32_t>(v)); }, nullptr},
    {"useOcclusionCulling", kBool, [](Object& c, double v) { View(c).SetUseOcclusionCulling(v != 0.0); }, nullptr},
    {"allowHDR", kBool, [](Object& c, double v) { View(c).SetAllowHDR(v != 0.0); }, nullptr},
    {"allowMSAA", kBool, [](Object& c, double v) { View(c).SetAllowMSAA(v != 0.0); }, nullptr},
    {"targetDisplay", kInt, [](Object& c, double v) { View(c).SetTargetDisplay(static_cast<int32_t>(v)); }, nullptr},
    {"rectX", kNumber, &SetViewportSide<&Rectf::x>, nullptr},
    {"rectY", kNumber, &SetViewportSide<&Rectf::y>, nullptr},
    {"rectWidth", kNumber, &SetViewportSide<&Rectf::width>, nullptr},
    {"rectHeight", kNumber, &SetViewportSide<&Rectf::height>, nullptr},
};

// A mesh file named by several filters gives one Mesh from the set, so in the written scene they
// all refer to the same stored object.
bool SetFilterMesh(Object& component, const core::string& file, SceneAssets& assets, core::string& error)
{
    Mesh* mesh = assets.MeshFromText(file, error);
    if (mesh != nullptr)
        static_cast<MeshFilter&>(component).SetSharedMesh(PPtr<Mesh>(mesh));
    return mesh != nullptr;
}

MeshRenderer& MeshRendererOf(Object& component) { return static_cast<MeshRenderer&>(component); }

// Each file of the list is the renderer's next material (one a submesh, in order).
bool AddRendererMaterial(Object& component, const core::string& file, SceneAssets& assets, core::string& error)
{
    // The material is made before any slot is touched, so a file that fails leaves the renderer's
    // slots as they were.
    Material* material = assets.MaterialFromText(file, error);
    if (material == nullptr)
        return false;
    // A mesh renderer starts with no slot; a particle renderer with its particles' and trails' empty
    // ones, which the list fills in order.
    Renderer& renderer = static_cast<Renderer&>(component);
    // Looks for the first slot without a material. With slots [A, B] the search ends at 2, which
    // is the count, so a slot is added; with [A, empty] it ends at 1 and the count stays 2.
    int32_t index = 0;
    while (index < renderer.GetMaterialCount() && !renderer.GetMaterial(index).IsNull())
        ++index;
    if (index == renderer.GetMaterialCount())
        renderer.SetMaterialCount(index + 1);
    renderer.SetMaterial(PPtr<Material>(material), index);
    return true;
}

const Setting kMeshFilterSettings[] = {
    {"mesh", kAsset, nullptr, &SetFilterMesh},
};

// The text is a chart's name and not a file; the kAsset kind is used because it passes quoted text
// on unchanged. The scene's GI folder must have been read before this, or MapRendererToGIChart
// refuses.
bool SetRendererGIChart(Object& component, const core::string& chart, SceneAssets& assets, core::string& error)
{
    return assets.MapRendererToGIChart(component, chart, error);
}

// "giChart" ends in a cast to MeshRenderer, so it must not be copied into the table of another
// renderer class. "materials" works through the base Renderer and is shared by several tables.
const Setting kMeshRendererSettings[] = {
    {"materials", kAssetList, nullptr, &AddRendererMaterial},
    {"giChart", kAsset, nullptr, &SetRendererGIChart},
    {"enabled", kBool, [](Object& c, double v) { MeshRendererOf(c).SetEnabled(v != 0.0); }, nullptr},
    {"castShadows", kInt, [](Object& c, double v) { MeshRendererOf(c).SetShadowCastingMode(static_cast<int32_t>(v)); }, nullptr},
    {"receiveShadows", kBool, [](Object& c, double v) { MeshRendererOf(c).SetReceiveShadows(v != 0.0f); }, nullptr},
    {"sortingOrder", kInt, [](Object& c, double v) { MeshRendererOf(c).SetSortingOrder(static_cast<int32_t>(v)); }, nullptr},
};

// A skinned mesh renderer: its mesh (a mesh source with its skin and bind poses), its materials
// (as a mesh renderer's), its bones in bind-pose order and its root bone, each the transform of a
// game object made above in the renderer's own hierarchy, found by its name.
SkinnedMeshRenderer& SkinOf(Object& component) { return static_cast<SkinnedMeshRenderer&>(component); }

// Searches depth first: the transform itself, then its children in order with all that is below
// them. When several objects share a name, the first in that order wins. Returns null when nothing
// below or at this transform matches.
Transform* FindNamedTransform(Transform& at, const core::string& name)
{
    // A transform without a game object cannot match, but its children are still searched.
    if (at.GetGameObjectPtr() != nullptr && name == at.GetGameObjectPtr()->GetName())
        return &at;
    for (size_t i = 0; i < at.GetChildrenCount(); ++i)
        if (Transform* found = FindNamedTransform(at.GetChild(i), name))
            return found;
    return nullptr;
}

// Climbs from the renderer's game object to the top of its hierarchy and searches down from there,
// so a bone may be a parent, a sibling or a child of the renderer. The bone's game object has to
// exist already when the setting is applied; one made by a later scene line is not found.
Transform* HierarchyBone(Object& component, const core::string& name, const char* setting, core::string& error)
{
    // There is an owner because MakeNativeComponent attaches the component before it applies the
    // settings. In the other order no bone could be found.
    GameObject* owner = static_cast<Vexra::Component&>(component).GetGameObjectPtr();
    Transform* root = owner != nullptr ? static_cast<Transform*>(owner->GetTransform()) : nullptr;
    while (root != nullptr && root->GetParent() != nullptr)
        root = root->GetParent();
    Transform* bone = root != nullptr ? FindNamedTransform(*root, name) : nullptr;
    // Covers both a name that matches nothing and a renderer without an owner or a transform to
    // start from.
    if (bone == nullptr)
        error = Format("SkinnedMeshRenderer setting '%s' names no game object '%s' above it in its hierarchy", setting,
                       name.c_str());
    return bone;
}

bool SetSkinMesh(Object& component, const core::string& file, SceneAssets& assets, core::string& error)
{
    Mesh* mesh = assets.MeshFromText(file, error);
    if (mesh != nullptr)
        SkinOf(component).SetMesh(PPtr<Mesh>(mesh));
    return mesh != nullptr;
}

// Runs once for each name of the "bones" list. The position in the list becomes the bone's index,
// which has to agree with the mesh's bind poses, so the names are stored in the order written and
// a repeated name is stored again.
bool AddSkinBone(Object& component, const core::string& name, SceneAssets&, core::string& error)
{
    Transform* bone = HierarchyBone(component, name, "bones", error);
    if (bone == nullptr)
        return false;
    // SetBones takes the whole array, so the present bones are copied, one is appended and all are
    // handed back.
    dynamic_array<PPtr<Transform>> bones(SkinOf(component).GetBones());
    bones.push_back(PPtr<Transform>(bone));
    SkinOf(component).SetBones(bones.data(), bones.size());
    return true;
}

// Uses the same search as the bones, but does not ask that the root bone be one of them.
bool SetSkinRootBone(Object& component, const core::string& name, SceneAssets&, core::string& error)
{
    Transform* bone = HierarchyBone(component, name, "rootBone", error);
    if (bone != nullptr)
        SkinOf(component).SetRootBone(PPtr<Transform>(bone));
    return bone != nullptr;
}

// "bones" and "rootBone" hold names of game objects although they use the asset kinds, so they
// must come in a scene after the objects they name.
const Setting kSkinnedMeshRendererSettings[] = {
    {"mesh", kAsset, nullptr, &SetSkinMesh},
    {"materials", kAssetList, nullptr, &AddRendererMaterial},
    {"bones", kAssetList, nullptr, &AddSkinBone},
    {"rootBone", kAsset, nullptr, &SetSkinRootBone},
    {"quality", kInt, [](Object& c, double v) { SkinOf(c).SetQuality(static_cast<int32_t>(v)); }, nullptr},
    {"enabled", kBool, [](Object& c, double v) { SkinOf(c).SetEnabled(v != 0.0); }, nullptr},
};

// A line renderer: its materials (as a mesh renderer's), its two widths and whether its points are
// in world space; its points are set by scripts.
LineRenderer& LineOf(Object& component) { return static_cast<LineRenderer&>(component); }
const Setting kLineRendererSettings[] = {
    {"materials", kAssetList, nullptr, &AddRendererMaterial},
    {"startWidth", kNumber, [](Object& c, double v) { LineOf(c).SetStartWidth(static_cast<float>(v)); }, nullptr},
    {"endWidth", kNumber, [](Object& c, double v) { LineOf(c).SetEndWidth(static_cast<float>(v)); }, nullptr},
    {"useWorldSpace", kBool, [](Object& c, double v) { LineOf(c).SetUseWorldSpace(v != 0.0); }, nullptr},
};

RenderSettings& Scene(Object& settings) { return static_cast<RenderSettings&>(settings); }

// The sky material is kept by the set like any other, so it is written with the shared assets and
// the settings refer to it there.
bool SetSkybox(Object& settings, const core::string& file, SceneAssets& assets, core::string& error)
{
    Material* material = assets.MaterialFromText(file, error);
    if (material != nullptr)
        Scene(settings).SetSkyboxMaterial(material);
    return material != nullptr;
}

// "#rrggbb", "#rrggbbaa" or a colour name; else "r,g,b" or "r,g,b,a": three or four finite floats
// (alpha 1 when left out), which may pass 1 for the render settings' intense colours.
bool ParseColor(const core::string& text, ColorRGBAf& color)
{
    ColorRGBA32 bytes;
    // Hex texts and colour names are tried first. Whatever ColorFromString refuses falls through
    // to the number list, where a text that is no list either fails at its first number.
    if (ColorFromString(text, bytes))
    {
        // This path goes through one byte a channel, so its values lie in 0..1; a colour brighter
        // than 1 has to be written as a number list.
        color = bytes.ToColorRGBAf();
        return true;
    }
    // Alpha starts at 1 and is overwritten by a fourth number: "0.5,0.5,2" gives (0.5, 0.5, 2, 1).
    float values[4] = {0, 0, 0, 1};
    const char* at = text.c_str();
    int count = 0;
    for (;;)
    {
        // Reached with four numbers read and one more comma behind them, as in "1,2,3,4,5"; it
        // also keeps the write below inside the array.
        if (count == 4)
            return false;
        char* end = nullptr;
        // strtof reports a range error through errno and does not clear it on success, so an old
        // value would make a good number fail.
        errno = 0;
        values[count] = std::strtof(at, &end);
        // end equals at when no number was there: an empty text, a word, or what follows the last
        // comma of "1,2,3,". strtof also reads "nan" and "inf", which the finite test refuses.
        if (end == at || errno != 0 || !std::isfinite(values[count]))
            return false;
        ++count;
        if (*end == '\0')
            break;
        // strtof skips blanks before a number but not after it, so "1, 2, 3" is read and "1 ,2,3"
        // fails here.
        if (*end != ',')
            return false;
        at = end + 1;
    }
    // One or two numbers are no colour. The result is assigned after this test, so a text that
    // fails leaves color unchanged.
    if (count < 3)
        return false;
    color = ColorRGBAf(values[0], values[1], values[2], values[3]);
    return true;
}

// The scene's render settings, by the managed properties' names; the values are stored as given
// and clamped when the scene loads, as any stored settings are.
const Setting kRenderSettingsSettings[] = {
    {"fog", kBool, [](Object& c, double v) { Scene(c).SetUseFog(v != 0.0); }, nullptr},
    {"fogMode", kInt, [](Object& c, double v) { Scene(c).SetFogMode(static_cast<int32_t>(v)); }, nullptr},
    {"fogColor", kColor, nullptr, nullptr, [](Object& c, const ColorRGBAf& v) { Scene(c).SetFogColor(v); }},
    {"fogDensity", kNumber, [](Object& c, double v) { Scene(c).SetFogDensity(static_cast<float>(v)); }, nullptr},
    {"fogStartDistance", kNumber, [](Object& c, double v) { Scene(c).SetFogStartDistance(static_cast<float>(v)); }, nullptr},
    {"fogEndDistance", kNumber, [](Object& c, double v) { Scene(c).SetFogEndDistance(static_cast<float>(v)); }, nullptr},
    {"ambientMode", kInt, [](Object& c, double v) { Scene(c).SetAmbientMode(static_cast<int32_t>(v)); }, nullptr},
    {"ambientSkyColor", kColor, nullptr, nullptr, [](Object& c, const ColorRGBAf& v) { Scene(c).SetAmbientSkyColor(v); }},
    {"ambientEquatorColor", kColor, nullptr, nullptr, [](Object& c, const ColorRGBAf& v) { Scene(c).SetAmbientEquatorColor(v); }},
    {"ambientGroundColor", kColor, nullptr, nullptr, [](Object& c, const ColorRGBAf& v) { Scene(c).SetAmbientGroundColor(v); }},
    {"ambientIntensity", kNumber, [](Object& c, double v) { Scene(c).SetAmbientIntensity(static_cast<float>(v)); }, nullptr},
    {"subtractiveShadowColor", kColor, nullptr, nullptr, [](Object& c, const ColorRGBAf& v) { Scene(c).SetSubtractiveShadowColor(v); }},
    {"haloStrength", kNumber, [](Object& c, double v) { Scene(c).SetHaloStrength(static_cast<float>(v)); }, nullptr},
    {"flareStrength", kNumber, [](Object& c, double v) { Scene(c).SetFlareStrength(static_cast<float>(v)); }, nullptr},
    {"flareFadeSpeed", kNumber, [](Object& c, double v) { Scene(c).SetFlareFadeSpeed(static_cast<float>(v)); }, nullptr},
    {"reflectionIntensity", kNumber, [](Object& c, double v) { Scene(c).SetReflectionIntensity(static_cast<float>(v)); }, nullptr},
    {"defaultReflectionMode", kInt, [](Object& c, double v) { Scene(c).SetDefaultReflectionMode(static_cast<int32_t>(v)); }, nullptr},
    {"defaultReflectionResolution", kInt,
     [](Object& c, double v) { Scene(c).SetDefaultReflectionResolution(static_cast<int32_t>(v)); }, nullptr},
    {"reflectionBounces", kInt, [](Object& c, double v) { Scene(c).SetReflectionBounces(static_cast<int32_t>(v)); }, nullptr},
    {"skybox", kAsset, nullptr, &SetSkybox},
};

Light& Lamp(Object& component) { return static_cast<Light&>(component); }

// type: 0 spot, 1 directional, 2 point, 3 area; values are stored as a script sets them and
// clamped when the scene loads.
const Setting kLightSettings[] = {
    {"type", kInt, [](Object& c, double v) { Lamp(c).SetLightType(static_cast<int32_t>(v)); }, nullptr},
    {"color", kColor, nullptr, nullptr, [](Object& c, const ColorRGBAf& v) { Lamp(c).SetColor(v); }},
    {"intensity", kNumber, [](Object& c, double v) { Lamp(c).SetIntensity(static_cast<float>(v)); }, nullptr},
    {"range", kNumber, [](Object& c, double v) { Lamp(c).SetRange(static_cast<float>(v)); }, nullptr},
    {"spotAngle", kNumber, [](Object& c, double v) { Lamp(c).SetSpotAngle(static_cast<float>(v)); }, nullptr},
    {"renderMode", kInt, [](Object& c, double v) { Lamp(c).SetRenderMode(static_cast<int32_t>(v)); }, nullptr},
    {"shadows", kInt, [](Object& c, double v) { Lamp(c).SetShadows(static_cast<int32_t>(v)); }, nullptr},
    {"cullingMask", kInt, [](Object& c, double v) { Lamp(c).SetCullingMask(static_cast<uint32_t>(static_cast<int32_t>(v))); }, nullptr},
};

// Particle systems: the main settings, emission (rate, the burst count and the first two bursts),
// the start values, gravity, the velocity, force, limit, inherit-velocity, colour, size and
// rotation modules (each enabled by its settings), the shape and the sub-emitter list. "subEmitter" names a game object made above whose particle system becomes a birth
// sub-emitter of this one (and enables the module). The reader's checks clamp what is stored.
ParticleSystem& Particles(Object& component) { return static_cast<ParticleSystem&>(component); }
ParticleSystemModules& ParticleModules(Object& component) { return Particles(component).GetModules(); }
// Writes the value and the constant mode together, so it undoes a random range or a ramp set on
// the same curve before. A word built on this has to come ahead of a "...Min" word for the same
// curve.
void SetConstantCurve(MinMaxCurve& curve, double v) { curve.SetScalarAndMode(kMinMaxConstant, static_cast<float>(v)); }

// The entry a sub-emitter setting changes: the last one named (a fresh birth entry when none is).
SubEmitterData& LastSubEmitter(Object& component)
{
    SubModule& sub = ParticleModules(component).sub;
    // The type and properties words act on the last entry, and "subEmitter" appends a new one, so
    // it goes ahead of the words that describe it. An entry made here has no particle system, and
    // making it does not enable the module.
    if (sub.subEmitters.empty())
        sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(), 0, 0});
    return sub.subEmitters.back();
}

// The module modes the module fixtures use: a curve rising from 0 to v, a random pick in
// [-v, v], a gradient from opaque white to the colour, a speed range from 0 to v.
void SetRampCurve(MinMaxCurve& curve, double v) { curve.SetScalarAndMode(kMinMaxCurve, static_cast<float>(v)); }
void SetSymmetricRandom(MinMaxCurve& curve, double v)
{
    curve.SetScalarAndMode(kMinMaxTwoConstants, static_cast<float>(v));
    // The scalar is the upper end of the pick and minScalar the lower, so v = 3 gives a random
    // value in [-3, 3].
    curve.minScalar = -static_cast<float>(v);
}
void SetWhiteTo(MinMaxGradient& gradient, const ColorRGBAf& color)
{
    gradient.SetMode(1);
    Gradient& g = gradient.GetOrCreateMaxGradient();
    const Gradient::ColorKey colors[2] = {{ColorRGBAf(1, 1, 1, 1), 0.0f}, {color, 1.0f}};
    // Colour and alpha have separate keys. Alpha runs from 1 at time 0 to the colour's own alpha
    // at time 1, so the colour "1,0,0,0.5" ends as red at half opacity.
    const Gradient::AlphaKey alphas[2] = {{1.0f, 0.0f}, {color.a, 1.0f}};
    g.SetColorKeys(colors, 2);
    g.SetAlphaKeys(alphas, 2);
}
void SetSpeedRange(Vector2f& range, double v) { range = Vector2f(0.0f, static_cast<float>(v)); }

bool SetSubEmitter(Object& component, const core::string& name, SceneAssets&, core::string& error)
{
    dynamic_array<Object*, alignof(Object*)> objects(MemLabel::TempAlloc);
    // Looks through all loaded game objects and not just one hierarchy. A match needs the name and
    // a particle system other than this one, so a namesake without a particle system is passed
    // over and a system cannot become its own sub-emitter.
    Object::FindAllObjectsOfType(GameObject::GetClassTypeStatic(), objects);
    for (Object* object : objects)
        if (name == static_cast<GameObject*>(object)->GetName())
            if (ParticleSystem* child = static_cast<GameObject*>(object)->QueryComponent<ParticleSystem>();
                child != nullptr && child != &component)
            {
                SubModule& sub = ParticleModules(component).sub;
                sub.enabled = true;
                // Starts as a birth entry that inherits nothing. The words "subEmitterType" and
                // "subEmitterProperties" then change this entry, as it is the last in the list.
                sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(child), 0, 0});
                return true;
            }
    error = Format("ParticleSystem setting 'subEmitter' names no other particle system '%s'", name.c_str());
    return false;
}

// The game object made above with that name, or an error naming the setting.
GameObject* NamedGameObject(const core::string& name, const char* setting, core::string& error)
{
    // Takes the first game object with the name, whatever components it has; the callers then test
    // for the collider or light they need. Names used by these settings should therefore be unique
    // among the loaded objects.
    dynamic_array<Object*, alignof(Object*)> objects(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(GameObject::GetClassTypeStatic(), objects);
    for (Object* object : objects)
        if (name == static_cast<GameObject*>(object)->GetName())
            return static_cast<GameObject*>(object);
    error = Format("ParticleSystem setting '%s' names no game object '%s'", setting, name.c_str());
    return nullptr;
}

// Fills a plane slot but does not turn the module on: that is done by the word "collision".
bool SetCollisionPlane(Object& component, const core::string& name, SceneAssets&, core::string& error)
{
    GameObject* go = NamedGameObject(name, "collisionPlane", error);
    if (go == nullptr)
        return false;
    CollisionModule& collision = ParticleModules(component).collision;
    // An instance id of 0 marks a free slot. The slots are a fixed array filled in the order the
    // settings come, and the error after the loop is reached when none is free.
    for (PPtr<Transform>& plane : collision.planes)
        if (plane.GetInstanceID() == 0)
        {
            plane = static_cast<Transform*>(go->GetTransform());
            return true;
        }
    error = "ParticleSystem setting 'collisionPlane' given more than six times";
    return false;
}

bool SetTriggerShape(Object& component, const core::string& name, SceneAssets&, core::string& error)
{
    GameObject* go = NamedGameObject(name, "triggerShape", error);
    if (go == nullptr)
        return false;
    // The collider has to be on the named object already, so in a scene source the object and its
    // collider come before this setting.
    Collider* collider = go->QueryComponent<Collider>();
    if (collider == nullptr)
    {
        error = Format("ParticleSystem setting 'triggerShape' names '%s', which has no collider", name.c_str());
        return false;
    }
    TriggerModule& trigger = ParticleModules(component).trigger;
    // Set once the name and the collider have been found, so a setting that names something
    // unsuitable does not turn the module on.
    trigger.enabled = true;
    // Works as the collision planes do: the first slot with instance id 0 takes the collider.
    for (PPtr<Vexra::Component>& shape : trigger.collisionShapes)
        if (shape.GetInstanceID() == 0)
        {
            shape = collider;
            return true;
        }
    error = "ParticleSystem setting 'triggerShape' given more than six times";
    return false;
}

bool SetLightSource(Object& component, const core::string& name, SceneAssets&, core::string& error)
{
    GameObject* go = NamedGameObject(name, "lightSource", error);
    if (go == nullptr)
        return false;
    Light* light = go->QueryComponent<Light>();
    if (light == nullptr)
    {
        error = Format("ParticleSystem setting 'lightSource' names '%s', which has no light", name.c_str());
        return false;
    }
    // There is one light, so a second "lightSource" replaces the first, where planes and trigger
    // shapes go on to the next slot.
    LightsModule& lights = ParticleModules(component).lights;
    lights.enabled = true;
    lights.light = light;
    return true;
}

// Settings are applied in the order written, and several words write the same curve or entry, so
// their order can change the result. Some words enable their module and others just store a value
// in it; the comments on the setters say where that matters.
const Setting kParticleSystemSettings[] = {
    {"looping", kBool, [](Object& c, double v) { Particles(c).GetSettings().looping = v != 0.0; }, nullptr},
    {"prewarm", kBool, [](Object& c, double v) { Particles(c).GetSettings().prewarm = v != 0.0; }, nullptr},
    {"lengthInSec", kNumber, [](Object& c, double v) { Particles(c).GetSettings().lengthInSec = static_cast<float>(v); }, nullptr},
    {"randomSeed", kInt,
     [](Object& c, double v) {
         // A fixed seed is given so that the system repeats itself, which needs the automatic seed
         // off.
         Particles(c).GetSettings().autoRandomSeed = false;
         // The step through int32_t lets a negative seed keep its bit pattern: -1 becomes
         // 4294967295. Converting a negative double straight to an unsigned type is undefined in
         // C++.
         Particles(c).GetSettings().randomSeed = static_cast<uint32_t>(static_cast<int32_t>(v));
     },
     nullptr},
    {"rate", kNumber, [](Object& c, double v) { SetConstantCurve(ParticleModules(c).emission.rateOverTime, v); }, nullptr},
    {"burstCount", kInt, [](Object& c, double v) { ParticleModules(c).emission.burstCount = static_cast<int32_t>(v); }, nullptr},
    {"burstMin", kInt, [](Object& c, double v) { ParticleModules(c).emission.bursts[0].minCount = static_cast<uint32_t>(v); }, nullptr},
    {"burstMax", kInt, [](Object& c, double v) { ParticleModules(c).emission.bursts[0].maxCount = static_cast<uint32_t>(v); }, nullptr},
    {"burst1Time", kNumber, [](Object& c, double v) { ParticleModules(c).emission.bursts[1].time = static_cast<float>(v); }, nullptr},
    {"burst1Min", kInt, [](Object& c, double v) { ParticleModules(c).emission.bursts[1].minCount = static_cast<uint32_t>(v); }, nullptr},
    {"burst1Max", kInt, [](Object& c, double v) { ParticleModules(c).emission.bursts[1].maxCount = static_cast<uint32_t>(v); }, nullptr},
    {"startLifetime", kNumber, [](Object& c, double v) { ParticleModules(c).initial.startLifetime.scalar = static_cast<float>(v); }, nullptr},
    // A shorter lifetime makes the lifetime a random pick between the two.
    {"startLifetimeMin", kNumber,
     [](Object& c, double v) {
         // Changes just the mode and the lower end. "startLifetime" writes the scalar without
         // touching the mode, so the two words may come in either order: 5 and a minimum of 2 give
         // a pick from 2 to 5.
         MinMaxCurve& lifetime = ParticleModules(c).initial.startLifetime;
         lifetime.minMaxState = kMinMaxTwoConstants;
         lifetime.minScalar = static_cast<float>(v);
     },
     nullptr},
    {"startSpeed", kNumber, [](Object& c, double v) { SetConstantCurve(ParticleModules(c).initial.startSpeed, v); }, nullptr},
    {"startSize", kNumber, [](Object& c, double v) { SetConstantCurve(ParticleModules(c).initial.startSize, v); }, nullptr},
    // The texture-sheet module on with that many columns and rows of tiles.
    {"tilesX", kInt,
     [](Object& c, double v) {
         // Either of the two tile words turns the module on; the count that is not named keeps the
         // value it had.
         ParticleModules(c).uv.enabled = true;
         ParticleModules(c).uv.tilesX = static_cast<int32_t>(v);
     },
     nullptr},
    {"tilesY", kInt,
     [](Object& c, double v) {
         ParticleModules(c).uv.enabled = true;
         ParticleModules(c).uv.tilesY = static_cast<int32_t>(v);
     },
     nullptr},
    // The start colour becomes a random pick between this colour and white.
    {"startColorMin", kColor, nullptr, nullptr,
     [](Object& c, const ColorRGBAf& v) {
         // Just the lower end is written here; the other end of the pick is what the start colour
         // already holds.
         ParticleModules(c).initial.startColor.SetMode(2);
         ParticleModules(c).initial.startColor.minColor = v;
     }},
    {"gravity", kNumber, [](Object& c, double v) { SetConstantCurve(ParticleModules(c).initial.gravityModifier, v); }, nullptr},
    {"velocityX", kNumber,
     [](Object& c, double v) {
         // Enables the module and writes its own axis, so the three axis words can be combined in
         // any order and an axis not named keeps its curve.
         ParticleModules(c).velocity.enabled = true;
         SetConstantCurve(ParticleModules(c).velocity.x, v);
     },
     nullptr},
    {"shape", kBool, [](Object& c, double v) { ParticleModules(c).shape.enabled = v != 0.0; }, nullptr},
    {"shapeType", kInt, [](Object& c, double v) { ParticleModules(c).shape.type = static_cast<int32_t>(v); }, nullptr},
    {"shapeRadius", kNumber, [](Object& c, double v) { ParticleModules(c).shape.radius.value = static_cast<float>(v); }, nullptr},
    {"subEmitter", kAsset, nullptr, &SetSubEmitter},
    // The last named sub-emitter's type (0 birth, 1 collision, 2 death) and inherit flags.
    {"subEmitterType", kInt, [](Object& c, double v) { LastSubEmitter(c).type = static_cast<int32_t>(v); }, nullptr},
    {"subEmitterProperties", kInt, [](Object& c, double v) { LastSubEmitter(c).properties = static_cast<int32_t>(v); }, nullptr},
    // What an older record's legacy "inheritVelocity" reads as: the inherit-velocity module on,
    // inheriting the emitter's velocity at birth by that constant (the writer stores only the
    // current version).
    {"inheritVelocity", kNumber,
     [](Object& c, double v) {
         // "inheritVelocityCurrent" writes the same module and the same curve with mode 1, so when
         // both words are given the later one decides the mode and the amount.
         InheritVelocityModule& inherit = ParticleModules(c).inheritVelocity;
         inherit.enabled = true;
         inherit.mode = 0;
         SetConstantCurve(inherit.curve, v);
     },
     nullptr},
    // The over-lifetime and by-speed modules, each enabled by its first setting: constants, a
    // ramp ("...Curve"), a random pick in [-v, v] ("...Random"), gradients from white to a colour,
    // speed ranges from 0.
    {"startSpeedMin", kNumber,
     [](Object& c, double v) {
         // "startSpeed" sets the constant mode, so it has to come before this word: startSpeed=5
         // startSpeedMin=2 picks between 2 and 5, while the other order ends as a constant 5.
         MinMaxCurve& speed = ParticleModules(c).initial.startSpeed;
         speed.minMaxState = kMinMaxTwoConstants;
         speed.minScalar = static_cast<float>(v);
     },
     nullptr},
    {"velocityY", kNumber,
     [](Object& c, double v) {
         ParticleModules(c).velocity.enabled = true;
         SetConstantCurve(ParticleModules(c).velocity.y, v);
     },
     nullptr},
    {"velocityZ", kNumber,
     [](Object& c, double v) {
         ParticleModules(c).velocity.enabled = true;
         SetConstantCurve(ParticleModules(c).velocity.z, v);
     },
     nullptr},
    {"velocityCurve", kNumber,
     [](Object& c, double v) {
         // Writes the same curve as "velocityX", so the later of the two words replaces the
         // earlier one.
         ParticleModules(c).velocity.enabled = true;
         SetRampCurve(ParticleModules(c).velocity.x, v);
     },
     nullptr},
    {"forceX", kNumber,
     [](Object& c, double v) {
         ParticleModules(c).force.enabled = true;
         SetConstantCurve(ParticleModules(c).force.x, v);
     },
     nullptr},
    {"forceY", kNumber,
     [](Object& c, double v) {
         ParticleModules(c).force.enabled = true;
         SetConstantCurve(ParticleModules(c).force.y, v);
     },
     nullptr},
    {"forceRandom", kNumber,
     [](Object& c, double v) {
         // The random force acts on the z axis alone, so it can stand beside "forceX" and "forceY"
         // without replacing them.
         ParticleModules(c).force.enabled = true;
         SetSymmetricRandom(ParticleModules(c).force.z, v);
     },
     nullptr},
    {"limit", kNumber,
     [](Object& c, double v) {
         // This is the word that enables the module; "limitDampen" stores its value and has no
         // effect on whether the limit is on.
         ParticleModules(c).clampVelocity.enabled = true;
         SetConstantCurve(ParticleModules(c).clampVelocity.magnitude, v);
     },
     nullptr},
    {"limitDampen", kNumber, [](Object& c, double v) { ParticleModules(c).clampVelocity.dampen = static_cast<float>(v); }, nullptr},
    {"inheritVelocityCurrent", kNumber,
     [](Object& c, double v) {
         InheritVelocityModule& inherit = ParticleModules(c).inheritVelocity;
         inherit.enabled = true;
         inherit.mode = 1;
         SetConstantCurve(inherit.curve, v);
     },
     nullptr},
    {"colorOverLifetime", kColor, nullptr, nullptr,
     [](Object& c, const ColorRGBAf& v) {
         ParticleModules(c).color.enabled = true;
         SetWhiteTo(ParticleModules(c).color.gradient, v);
     }},
    {"colorBySpeed", kColor, nullptr, nullptr,
     [](Object& c, const ColorRGBAf& v) {
         // Enables the module, which "colorBySpeedRange" does not. The range word gives the
         // speeds, from 0 to its value, over which this gradient is meant to run.
         ParticleModules(c).colorBySpeed.enabled = true;
         SetWhiteTo(ParticleModules(c).colorBySpeed.gradient, v);
     }},
    {"colorBySpeedRange", kNumber, [](Object& c, double v) { SetSpeedRange(ParticleModules(c).colorBySpeed.range, v); }, nullptr},
    {"sizeOverLifetime", kNumber,
     [](Object& c, double v) {
         ParticleModules(c).size.enabled = true;
         SetRampCurve(ParticleModules(c).size.curve, v);
     },
     nullptr},
    {"sizeBySpeed", kNumber,
     [](Object& c, double v) {
         // As with the colour, this word enables the module and "sizeBySpeedRange" just stores the
         // speeds.
         ParticleModules(c).sizeBySpeed.enabled = true;
         SetRampCurve(ParticleModules(c).sizeBySpeed.curve, v);
     },
     nullptr},
    {"sizeBySpeedRange", kNumber, [](Object& c, double v) { SetSpeedRange(ParticleModules(c).sizeBySpeed.range, v); }, nullptr},
    {"rotationOverLifetime", kNumber,
     [](Object& c, double v) {
         ParticleModules(c).rotation.enabled = true;
         SetConstantCurve(ParticleModules(c).rotation.curve, v);
     },
     nullptr},
    {"rotationBySpeed", kNumber,
     [](Object& c, double v) {
         // Enables the module with a constant rotation; its range word stores the speeds and
         // leaves the module's state alone.
         ParticleModules(c).rotationBySpeed.enabled = true;
         SetConstantCurve(ParticleModules(c).rotationBySpeed.curve, v);
     },
     nullptr},
    {"rotationBySpeedRange", kNumber,
     [](Object& c, double v) { SetSpeedRange(ParticleModules(c).rotationBySpeed.range, v); }, nullptr},
    // The collision module, on with "collision" (0 planes, 1 world): "collisionPlane" names a game
    // object made above whose transform fills the next plane slot; the response, quality, voxel
    // size and messages. The trigger module, on with "triggerShape" (a game object made above whose
    // collider fills the next slot), and its four actions.
    {"collision", kInt,
     [](Object& c, double v) {
         // Any value turns the module on, 0 included, because 0 selects the planes and does not
         // mean off.
         ParticleModules(c).collision.enabled = true;
         ParticleModules(c).collision.type = static_cast<int32_t>(v);
     },
     nullptr},
    {"collisionPlane", kAsset, nullptr, &SetCollisionPlane},
    {"collisionQuality", kInt, [](Object& c, double v) { ParticleModules(c).collision.quality = static_cast<int32_t>(v); }, nullptr},
    {"voxelSize", kNumber, [](Object& c, double v) { ParticleModules(c).collision.voxelSize = static_cast<float>(v); }, nullptr},
    {"bounce", kNumber, [](Object& c, double v) { SetConstantCurve(ParticleModules(c).collision.bounce, v); }, nullptr},
    {"dampen", kNumber, [](Object& c, double v) { SetConstantCurve(ParticleModules(c).collision.dampen, v); }, nullptr},
    {"lifetimeLoss", kNumber,
     [](Object& c, double v) { SetConstantCurve(ParticleModules(c).collision.energyLossOnCollision, v); }, nullptr},
    {"collisionMessages", kBool, [](Object& c, double v) { ParticleModules(c).collision.collisionMessages = v != 0.0; }, nullptr},
    {"triggerShape", kAsset, nullptr, &SetTriggerShape},
    {"triggerInside", kInt, [](Object& c, double v) { ParticleModules(c).trigger.inside = static_cast<int32_t>(v); }, nullptr},
    {"triggerOutside", kInt, [](Object& c, double v) { ParticleModules(c).trigger.outside = static_cast<int32_t>(v); }, nullptr},
    {"triggerEnter", kInt, [](Object& c, double v) { ParticleModules(c).trigger.enter = static_cast<int32_t>(v); }, nullptr},
    {"triggerExit", kInt, [](Object& c, double v) { ParticleModules(c).trigger.exit = static_cast<int32_t>(v); }, nullptr},
    // The lights module, on with "lightSource" (a game object made above whose light the particles
    // copy), its ratio and its most lights per culling.
    {"lightSource", kAsset, nullptr, &SetLightSource},
    {"lightRatio", kNumber, [](Object& c, double v) { ParticleModules(c).lights.ratio = static_cast<float>(v); }, nullptr},
    {"maxLights", kInt, [](Object& c, double v) { ParticleModules(c).lights.maxLights = static_cast<int32_t>(v); }, nullptr},
};

ParticleSystemRenderer& ParticleDrawer(Object& component) { return static_cast<ParticleSystemRenderer&>(component); }

// Particle renderers: the render mode (0 billboard, 1 stretched, 2 horizontal, 3 vertical, 4 mesh,
// 5 none), the sort mode (0 none, 1 by distance, 2 oldest, 3 youngest in front) and the stretched
// billboards' velocity scale (the stored form's checks clamp them when the scene loads), and the
// materials the particles are drawn with.
const Setting kParticleSystemRendererSettings[] = {
    {"materials", kAssetList, nullptr, &AddRendererMaterial},
    {"renderMode", kInt, [](Object& c, double v) { ParticleDrawer(c).m_Settings.renderMode = static_cast<uint16_t>(v); }, nullptr},
    {"sortMode", kInt, [](Object& c, double v) { ParticleDrawer(c).m_Settings.sortMode = static_cast<uint16_t>(v); }, nullptr},
    {"velocityScale", kNumber, [](Object& c, double v) { ParticleDrawer(c).m_Settings.velocityScale = static_cast<float>(v); }, nullptr},
};

// Physics components: a box's size and centre and a sphere's radius per axis, the trigger flag, a
// body's mass, drag and kinematic flag, a spring joint's spring, damper and break force (its
// connected anchor is where its own anchor is when the scene loads: no connected body).
BoxCollider& Box(Object& component) { return static_cast<BoxCollider&>(component); }
SphereCollider& Ball(Object& component) { return static_cast<SphereCollider&>(component); }
Rigidbody& Body(Object& component) { return static_cast<Rigidbody&>(component); }
Vexra::SpringJoint& Spring(Object& component) { return static_cast<Vexra::SpringJoint&>(component); }
template <int kAxis>
void SetBoxSize(Object& c, double v)
{
    // The size is set as one vector, so the other two axes are read back first: sizeX=2 on a (1,
    // 1, 1) box gives (2, 1, 1), whatever the order of the words.
    Vector3f size = Box(c).GetSize();
    size[kAxis] = static_cast<float>(v);
    Box(c).SetSize(size);
}
template <int kAxis>
void SetBoxCenter(Object& c, double v)
{
    // Keeps the other two axes for the same reason as the size.
    Vector3f center = Box(c).GetCenter();
    center[kAxis] = static_cast<float>(v);
    Box(c).SetCenter(center);
}
// Goes through the base class, so that the box and sphere tables can share it. The 2D box collider
// is a different class with a setter of its own.
void SetTrigger(Object& c, double v) { static_cast<Collider&>(c).SetIsTrigger(v != 0.0); }

const Setting kBoxColliderSettings[] = {
    {"sizeX", kNumber, &SetBoxSize<0>, nullptr},     {"sizeY", kNumber, &SetBoxSize<1>, nullptr},
    {"sizeZ", kNumber, &SetBoxSize<2>, nullptr},     {"centerX", kNumber, &SetBoxCenter<0>, nullptr},
    {"centerY", kNumber, &SetBoxCenter<1>, nullptr}, {"centerZ", kNumber, &SetBoxCenter<2>, nullptr},
    {"isTrigger", kBool, &SetTrigger, nullptr},
};
const Setting kSphereColliderSettings[] = {
    {"radius", kNumber, [](Object& c, double v) { Ball(c).SetRadius(static_cast<float>(v)); }, nullptr},
    {"isTrigger", kBool, &SetTrigger, nullptr},
};
const Setting kRigidbodySettings[] = {
    {"mass", kNumber, [](Object& c, double v) { Body(c).SetMass(static_cast<float>(v)); }, nullptr},
    {"drag", kNumber, [](Object& c, double v) { Body(c).SetDrag(static_cast<float>(v)); }, nullptr},
    {"isKinematic", kBool, [](Object& c, double v) { Body(c).SetIsKinematic(v != 0.0); }, nullptr},
};
const Setting kSpringJointSettings[] = {
    {"spring", kNumber, [](Object& c, double v) { Spring(c).SetSpring(static_cast<float>(v)); }, nullptr},
    {"damper", kNumber, [](Object& c, double v) { Spring(c).SetDamper(static_cast<float>(v)); }, nullptr},
    {"breakForce", kNumber, [](Object& c, double v) { Spring(c).SetBreakForce(static_cast<float>(v)); }, nullptr},
};
// 2D bodies and box colliders: the body type (0 dynamic, 1 kinematic, 2 static), mass, gravity
// scale, auto mass, sleeping mode and interpolation; the box's size, offset, edge radius, density
// and trigger flag.
Rigidbody2D& Body2D(Object& component) { return static_cast<Rigidbody2D&>(component); }
BoxCollider2D& Box2D(Object& component) { return static_cast<BoxCollider2D&>(component); }
// Values go to the body in the order written and unchecked; just their kind, an int, a number or a
// flag, has been tested by then.
const Setting kRigidbody2DSettings[] = {
    {"bodyType", kInt, [](Object& c, double v) { Body2D(c).SetBodyType(static_cast<int32_t>(v)); }, nullptr},
    {"mass", kNumber, [](Object& c, double v) { Body2D(c).SetMass(static_cast<float>(v)); }, nullptr},
    {"gravityScale", kNumber, [](Object& c, double v) { Body2D(c).SetGravityScale(static_cast<float>(v)); }, nullptr},
    {"useAutoMass", kBool, [](Object& c, double v) { Body2D(c).SetUseAutoMass(v != 0.0); }, nullptr},
    {"sleepingMode", kInt, [](Object& c, double v) { Body2D(c).SetSleepingMode(static_cast<int32_t>(v)); }, nullptr},
    {"interpolate", kInt, [](Object& c, double v) { Body2D(c).SetInterpolate(static_cast<int32_t>(v)); }, nullptr},
};
// Each size or offset word builds a new vector from its own value and the other axis's present
// one, so one word does not reset the other.
const Setting kBoxCollider2DSettings[] = {
    {"sizeX", kNumber, [](Object& c, double v) { Box2D(c).SetSize(Vector2f(static_cast<float>(v), Box2D(c).GetSize().y)); }, nullptr},
    {"sizeY", kNumber, [](Object& c, double v) { Box2D(c).SetSize(Vector2f(Box2D(c).GetSize().x, static_cast<float>(v))); }, nullptr},
    {"offsetX", kNumber, [](Object& c, double v) { Box2D(c).SetOffset(Vector2f(static_cast<float>(v), Box2D(c).GetOffset().y)); }, nullptr},
    {"offsetY", kNumber, [](Object& c, double v) { Box2D(c).SetOffset(Vector2f(Box2D(c).GetOffset().x, static_cast<float>(v))); }, nullptr},
    {"edgeRadius", kNumber, [](Object& c, double v) { Box2D(c).SetEdgeRadius(static_cast<float>(v)); }, nullptr},
    {"density", kNumber, [](Object& c, double v) { Box2D(c).SetDensity(static_cast<float>(v)); }, nullptr},
    {"isTrigger", kBool, [](Object& c, double v) { Box2D(c).SetIsTrigger(v != 0.0); }, nullptr},
};

// Network views: the scene view id and its level prefix and the state synchronisation (0 off, 1
// reliable delta compressed, 2 unreliable); a script names itself the observed component
// (NetworkView.observed) when it wakes.
::NetworkView& NetView(Object& component) { return static_cast<::NetworkView&>(component); }
const Setting kNetworkViewSettings[] = {
    {"id", kInt, [](Object& c, double v) {
         // The id and the level prefix are stored together as one view id, so each of the two
         // words reads the present pair and replaces its own half. With id=5 and prefix=2 both end
         // up stored, in either order.
         const NetworkViewID current = NetView(c).GetState().viewID;
         NetView(c).SetSceneViewID(NetworkViewID::Scene(static_cast<uint32_t>(v), current.levelPrefix));
     }, nullptr},
    {"prefix", kInt, [](Object& c, double v) {
         // The other half: the id is carried over and the prefix replaced.
         const NetworkViewID current = NetView(c).GetState().viewID;
         NetView(c).SetSceneViewID(NetworkViewID::Scene(current.id, static_cast<uint32_t>(v)));
     }, nullptr},
    {"stateSynchronization", kInt, [](Object& c, double v) { NetView(c).SetStateSynchronization(static_cast<int32_t>(v)); }, nullptr},
};

// One class's table. The tables differ in length, so the count travels with the pointer.
struct ComponentSettings
{
    const char* className;
    const Setting* settings;
    size_t count;
};

// The compiler takes N from the array, so adding a row to a table needs no change of a count
// anywhere.
template <size_t N>
constexpr ComponentSettings Row(const char* className, const Setting (&settings)[N])
{
    return ComponentSettings{className, settings, N};
}

// Components without a row take no settings.
const ComponentSettings kComponentSettings[] = {
    Row("AudioSource", kAudioSourceSettings),
    Row("BoxCollider2D", kBoxCollider2DSettings),
    Row("Animation", kAnimationSettings),
    Row("Animator", kAnimatorSettings),
    Row("BoxCollider", kBoxColliderSettings),
    Row("SphereCollider", kSphereColliderSettings),
    Row("Rigidbody", kRigidbodySettings),
    Row("SpringJoint", kSpringJointSettings),
    Row("Camera", kCameraSettings),
    Row("Light", kLightSettings),
    Row("MeshFilter", kMeshFilterSettings),
    Row("MeshRenderer", kMeshRendererSettings),
    Row("LineRenderer", kLineRendererSettings),
    Row("SkinnedMeshRenderer", kSkinnedMeshRendererSettings),
    Row("ParticleSystem", kParticleSystemSettings),
    Row("ParticleSystemRenderer", kParticleSystemRendererSettings),
    Row("RenderSettings", kRenderSettingsSettings),
    Row("Rigidbody2D", kRigidbody2DSettings),
    Row("NetworkView", kNetworkViewSettings),
};

// Compares the class name exactly and then the word. A class without a table and a word its table
// lacks both give null, so the caller reports both as an unknown setting. A derived class does not
// take over its base class's words; it needs a row of its own, as SkinnedMeshRenderer has for
// "materials".
const Setting* FindSetting(const char* className, const core::string& word)
{
    for (const ComponentSettings& row : kComponentSettings)
        if (std::strcmp(row.className, className) == 0)
            for (size_t i = 0; i < row.count; ++i)
                if (word == row.settings[i].word)
                    return &row.settings[i];
    return nullptr;
}

// Finds the row, tests the value's kind against it and then calls the setter the kind selects. An
// unknown word or a wrong kind leaves the component as it was. A list that fails part of the way
// keeps the entries that were already added.
bool ApplySetting(Object& component, const char* className, const SceneFieldValue& value, SceneAssets& assets,
                  core::string& error)
{
    const Setting* setting = FindSetting(className, value.name);
    if (setting == nullptr)
    {
        error = Format("%s has no setting '%s'", className, value.name.c_str());
        return false;
    }
    // Whatever is not a string counts as a number at this point; the stricter demands of kInt and
    // kBool are tested below.
    const bool isNumber = value.kind != SceneFieldValue::kString;
    const bool wantsNumber = setting->kind != kAsset && setting->kind != kAssetList && setting->kind != kColor;
    // For the error text alone. kNumber is what remains among the number kinds, and the two asset
    // kinds what remains at the end.
    const char* expected = setting->kind == kInt     ? "an int"
                           : setting->kind == kBool  ? "0 or 1"
                           : setting->kind == kColor ? "a quoted colour"
                           : wantsNumber             ? "a number"
                                                     : "a quoted file name";
    // Three examples: volume=1 passes, since a number setting takes an int too; priority=1.5
    // fails, since an int setting needs the int kind; loop=2 fails by its value.
    if (isNumber != wantsNumber || (setting->kind == kInt && value.kind != SceneFieldValue::kInt) ||
        (setting->kind == kBool && (value.kind != SceneFieldValue::kInt || (value.intValue != 0 && value.intValue != 1))))
    {
        error = Format("%s setting '%s' takes %s", className, value.name.c_str(), expected);
        return false;
    }
    if (wantsNumber)
    {
        // A double holds each 32-bit int exactly, where a float would round those beyond 24 bits,
        // such as a large layer mask.
        setting->number(component, value.kind == SceneFieldValue::kInt ? static_cast<double>(value.intValue) : value.floatValue);
        return true;
    }
    if (setting->kind == kColor)
    {
        ColorRGBAf color;
        if (!ParseColor(value.text, color))
        {
            error = Format("%s setting '%s' has an unknown colour \"%s\"", className, value.name.c_str(), value.text.c_str());
            return false;
        }
        setting->color(component, color);
        return true;
    }
    if (setting->kind == kAsset)
        return setting->asset(component, value.text, assets, error);
    size_t start = 0;
    // Splits at commas without trimming blanks, so "a.clip,b.clip" makes two calls. The comparison
    // is <= so that an empty text and a trailing comma still make a call with an empty name, which
    // ReadSource refuses for the settings that name files.
    while (start <= value.text.size())
    {
        size_t comma = value.text.find(',', start);
        if (comma == core::string::npos)
            comma = value.text.size();
        if (!setting->asset(component, core::string(value.text.c_str() + start, comma - start), assets, error))
            return false;
        // When no comma was left, this is the size plus one and ends the loop.
        start = comma + 1;
    }
    return true;
}

// The file's decoded format through the audio kit (which also proves that the player can read it).
struct DecodedFormat
{
    // DecodeWithKit refuses a file that leaves the channels or the frequency at 0, so after a
    // success the clip's length can be divided by the frequency.
    int channels = 0;
    int frequency = 0;
    int bits = 0;
    // Counted per channel, so frames divided by frequency is the length in seconds: 22050 frames
    // at 44100 Hz last 0.5 s in mono and stereo alike.
    unsigned frames = 0;
};

// Starts an FMOD system of its own for this one decode and releases it before returning, so
// nothing of it outlives the call. On false the reason is set and format should not be used.
bool DecodeWithKit(const dynamic_array<uint8_t>& bytes, DecodedFormat& format, core::string& reason)
{
    FMOD::System* system = nullptr;
    if (FMOD::System_Create(&system) != FMOD_OK)
    {
        reason = "the audio kit did not start";
        return false;
    }
    bool decoded = false;
    // The non-realtime output without sound needs no audio device, so sources can be converted on
    // a machine that has none.
    if (system->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT) == FMOD_OK && system->init(1, FMOD_INIT_NORMAL, nullptr) == FMOD_OK)
    {
        FMOD_CREATESOUNDEXINFO ex{};
        // FMOD reads the structure's size to know which fields it may look at, so it has to be set
        // before the call.
        ex.cbsize = sizeof(ex);
        // Sound data in memory carries no length of its own, so FMOD has to be told how many bytes
        // it may read.
        ex.length = static_cast<unsigned>(bytes.size());
        // This is a hint about which decoder to try first and does not exclude other formats; the
        // type is therefore tested again after opening.
        ex.suggestedsoundtype = FMOD_SOUND_TYPE_WAV;
        FMOD::Sound* sound = nullptr;
        // With FMOD_OPENMEMORY_POINT the kit reads the caller's bytes in place and makes no copy,
        // so they must stay put until the sound is released, which happens further down in this
        // function.
        const FMOD_RESULT result = system->createSound(reinterpret_cast<const char*>(bytes.data()),
                                                       FMOD_OPENMEMORY_POINT | FMOD_CREATESAMPLE, &ex, &sound);
        FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
        if (result == FMOD_OK)
        {
            float rate = 0.0f;
            sound->getFormat(&type, nullptr, &format.channels, &format.bits);
            sound->getDefaults(&rate, nullptr, nullptr, nullptr);
            sound->getLength(&format.frames, FMOD_TIMEUNIT_PCM);
            format.frequency = static_cast<int>(rate);
            sound->release();
        }
        // Opening is not enough: another format may open as well, and the clip needs a channel
        // count and a rate above 0.
        decoded = result == FMOD_OK && type == FMOD_SOUND_TYPE_WAV && format.channels > 0 && format.frequency > 0;
        if (!decoded)
            reason = result != FMOD_OK ? core::string(FMOD_ErrorString(result)) : core::string("not a WAV file");
    }
    else
        reason = "the audio kit did not start";
    // Reached on all paths after the system was created, including the one where its output or its
    // start failed.
    system->release();
    return decoded;
}

core::string FileStem(const core::string& file)
{
    core::string name = GetLastPathNameComponent(file);
    const size_t dot = name.rfind('.');
    // The last dot ends the name, and a dot in first place is no extension: "sounds/a.b.wav" gives
    // "a.b" and ".clip" stays ".clip".
    return dot == core::string::npos || dot == 0 ? name : core::string(name.c_str(), dot);
}
}  // namespace

// --- Assets ---------------------------------------------------------------------------------------

SceneAssets::~SceneAssets()
{
    // Goes over the records of all assets. Objects that are not owned were made by the mesh or
    // texture set and are left to it, so here just their record is deleted.
    for (Asset* asset : m_Assets)
    {
        if (asset->owned && asset->object->Is<Texture2D>())
            asset->object->MainThreadCleanup();   // the fonts' glyph textures
        if (asset->owned)
            Object::Delete(asset->object);
        VEXRA_DELETE(asset, MemLabel::TempAlloc);
    }
    if (m_Meshes != nullptr)
        VEXRA_DELETE(m_Meshes, MemLabel::TempAlloc);
    if (m_Textures != nullptr)
        VEXRA_DELETE(m_Textures, MemLabel::TempAlloc);
    if (m_References != nullptr)
        VEXRA_DELETE(m_References, MemLabel::TempAlloc);
    for (Object* standIn : m_ScriptStandIns)
        Object::Delete(standIn);
}

// Like the other readers, looks the name up, reads the text, makes the object and registers it.
// Null means that error holds the reason.
Mesh* SceneAssets::MeshFromText(const core::string& file, core::string& error)
{
    // Asked before the file is read: a source named by several components is parsed once and gives
    // one object, and a name that already stands for another kind of asset fails in Reuse.
    if (Asset* asset = Find(file))
        return static_cast<Mesh*>(Reuse(*asset, Mesh::GetClassTypeStatic(), "another kind of asset, not a mesh", error));
    core::string text;
    if (!ReadSource(file, "mesh", text, error))
        return nullptr;
    // Made at the first mesh and kept for the later ones, as the meshes it makes are not owned by
    // this class.
    if (m_Meshes == nullptr)
        m_Meshes = VEXRA_NEW(MeshSourceSet, MemLabel::TempAlloc)();
    Mesh* mesh = m_Meshes->Make(text, file, error);
    // Registered as not owned, so the destructor leaves the mesh to the mesh set.
    if (mesh != nullptr)
        Add(file, *mesh, false);
    return mesh;
}

Texture* SceneAssets::TextureFromText(const core::string& file, core::string& error)
{
    // Asks for the base class Texture, so any kind of texture passes. A caller that needs a 2D one
    // has to test for that itself, as SpriteFromText does.
    if (Asset* asset = Find(file))
        return static_cast<Texture*>(Reuse(*asset, Texture::GetClassTypeStatic(), "another kind of asset, not a texture", error));
    core::string text;
    if (!ReadSource(file, "texture", text, error))
        return nullptr;
    // The one texture set serves texture and atlas sources alike, and Write later asks it to write
    // its resources, so there must not be a second one.
    if (m_Textures == nullptr)
        m_Textures = VEXRA_NEW(TextureSourceSet, MemLabel::TempAlloc)(m_Data);
    Texture* texture = m_Textures->Make(text, file, error);
    if (texture != nullptr)
        Add(file, *texture, false);
    return texture;
}

TextAsset* SceneAssets::TextAssetFromFile(const core::string& file, core::string& error)
{
    if (Asset* asset = Find(file))
        return static_cast<TextAsset*>(Reuse(*asset, TextAsset::GetClassTypeStatic(), "another kind of asset, not a text", error));
    core::string text;
    if (!ReadSource(file, "text", text, error))
        return nullptr;
    TextAsset* asset = Object::Produce<TextAsset>();
    asset->SetScript(text);
    const size_t slash = file.rfind('/');
    // The asset is named after the last part of the path up to its last dot: "texts/a.b.txt"
    // becomes "a.b". The text itself is stored whole.
    const core::string base(file.c_str() + (slash == core::string::npos ? 0 : slash + 1));
    const size_t dot = base.rfind('.');
    asset->SetName(dot == core::string::npos ? base.c_str() : core::string(base.c_str(), dot).c_str());
    Add(file, *asset, true);
    return asset;
}

// Used for a sprite over a texture source and for a sprite source. The texture arrives as an
// instance id and is not loaded here, so the id may also stand for an object in another file that
// the writer has mapped.
Sprite* MakeSourceSprite(const SpriteSource& source, int32_t textureID)
{
    Sprite* sprite = Object::Produce<Sprite>();
    sprite->SetName(source.name.c_str());
    sprite->SetRect(source.rect);
    sprite->SetPivot(source.pivot);
    sprite->SetBorder(source.border);
    sprite->SetPixelsToUnits(source.pixelsToUnits);
    SpriteRenderData& data = sprite->GetRenderData();
    data.texture = PPtr<Texture2D>::FromInstanceID(textureID);
    // Assigns just the rectangle part of the sprite's texture rectangle. It equals the sprite's
    // own rectangle, since the sprite is drawn from the texture it was cut from and not from a
    // packed one.
    static_cast<Rectf&>(data.textureRect) = source.rect;
    return sprite;
}

Sprite* SceneAssets::SpriteFromText(const core::string& file, core::string& error)
{
    // The plain file name already belongs to the texture, and both are assets of the set, so the
    // sprite needs a key of its own.
    const core::string key = core::string("sprite of ") + file;
    if (Asset* asset = Find(key))
        return static_cast<Sprite*>(asset->object);
    Texture* texture = TextureFromText(file, error);
    if (texture == nullptr)
        return nullptr;
    // TextureFromText accepts any kind of texture, while the sprite's reference is to a Texture2D.
    if (!texture->Is<Texture2D>())
    {
        error = Format("'%s' is no 2D texture, which a sprite needs", file.c_str());
        return nullptr;
    }
    SpriteSource source;
    source.name = file.c_str();
    // The sprite covers the whole texture, in texels: a 64 by 32 texture gives the rectangle (0,
    // 0, 64, 32).
    source.rect = Rectf(0.0f, 0.0f, static_cast<float>(texture->GetDataWidth()), static_cast<float>(texture->GetDataHeight()));
    Sprite* sprite = MakeSourceSprite(source, texture->GetInstanceID());
    Add(key, *sprite, true);
    return sprite;
}

// Reads one statement a line, in any order; a repeated statement replaces the earlier one. The
// numbers are the lines' places in their source and serve the error messages. The result is
// complete only when true is returned, as a failing line may have written part of it.
bool ReadSpriteSource(const std::vector<std::pair<int, std::string>>& lines, SpriteSource& out, core::string& error)
{
    // Begins from the structure's own defaults, which then hold for a pivot, a border or a scale
    // that no line gives.
    out = SpriteSource();
    bool hasRect = false;
    for (const auto& [number, text] : lines)
    {
        std::istringstream in(text);
        std::string word, extra;
        in >> word;
        bool ok = true;
        const char* shape = nullptr;
        if (word == "name")
        {
            // Takes the rest of the line after the blanks, so a name may contain spaces.
            std::getline(in >> std::ws, out.name);
            ok = !out.name.empty();
            shape = "name <text>";
        }
        else if (word == "texture")
        {
            long long fileIndex = -1, pathID = -1;
            // A further word on the line is an error, which the failed read of extra confirms. The
            // file index has to lie in 0..65535 and the path id above 0, so a null reference
            // cannot be written this way.
            ok = (in >> fileIndex >> pathID) && !(in >> extra) && fileIndex >= 0 && fileIndex <= 0xFFFF && pathID > 0;
            out.textureFileIndex = static_cast<int32_t>(fileIndex);
            out.texturePathID = pathID;
            shape = "texture <file index> <path id>";
        }
        else if (word == "rect")
        {
            float rect[4] = {};
            // An infinity or a NaN in any of the four makes the sum not finite, so one test covers
            // them all. A width or height of 0 is refused too.
            ok = (in >> rect[0] >> rect[1] >> rect[2] >> rect[3]) && !(in >> extra) && rect[2] > 0.0f && rect[3] > 0.0f &&
                 std::isfinite(rect[0] + rect[1] + rect[2] + rect[3]);
            out.rect = Rectf(rect[0], rect[1], rect[2], rect[3]);
            hasRect = ok;
            shape = "rect <x> <y> <width> <height>, a positive size";
        }
        else if (word == "pivot")
        {
            ok = (in >> out.pivot.x >> out.pivot.y) && !(in >> extra) && std::isfinite(out.pivot.x + out.pivot.y);
            shape = "pivot <x> <y>";
        }
        else if (word == "border")
        {
            Vector4f& border = out.border;
            ok = (in >> border.x >> border.y >> border.z >> border.w) && !(in >> extra) && border.x >= 0.0f &&
                 border.y >= 0.0f && border.z >= 0.0f && border.w >= 0.0f &&
                 std::isfinite(border.x + border.y + border.z + border.w);
            shape = "border <left> <bottom> <right> <top>, none negative";
        }
        else if (word == "pixelsperunit")
        {
            ok = (in >> out.pixelsToUnits) && !(in >> extra) && out.pixelsToUnits > 0.0f && std::isfinite(out.pixelsToUnits);
            shape = "pixelsperunit <positive number>";
        }
        else
        {
            // An empty line ends up here as well, so the caller has to drop blank and comment
            // lines beforehand.
            error = Format("line %d: unknown statement", number);
            return false;
        }
        if (!ok)
        {
            error = Format("line %d: malformed %s statement (%s)", number, word.c_str(), shape);
            return false;
        }
    }
    // The name, the pivot, the border and the scale can be left out. Without a texture and a
    // rectangle there is nothing for the sprite to show.
    if (out.texturePathID <= 0 || !hasRect)
    {
        error = core::string("a sprite needs a texture and a rect statement");
        return false;
    }
    return true;
}

namespace
{
// Sprites given to a writer stay alive here until ReleaseSourceSprites. The list is one for the
// whole process, so releasing covers the sprites of all writers at once and has to wait until the
// last of them is done.
std::vector<Sprite*> s_SourceSprites;
}  // namespace

// Makes a sprite whose texture lies in another file or elsewhere in the same one, known by file
// index and path id alone. Other class names are refused, so a source asking for them fails with
// the class in the message.
bool MakeSpriteFromSource(const char* className, int64_t pathID, const std::vector<std::pair<int, std::string>>& lines,
                          SerializedFileWriter& writer, core::string& error)
{
    if (std::strcmp(className, "Sprite") != 0)
    {
        error = Format("no maker for engine objects of class %s", className);
        return false;
    }
    SpriteSource source;
    if (!ReadSpriteSource(lines, source, error))
        return false;
    const int32_t textureID = Object::GenerateInstanceID();
    // No texture is loaded: a fresh id stands for it. Mapping that id to the file index and path
    // id is what lets the writer store the sprite's reference as that pair.
    writer.MapInstanceID(textureID, source.textureFileIndex, source.texturePathID);
    Sprite* sprite = MakeSourceSprite(source, textureID);
    s_SourceSprites.push_back(sprite);
    writer.AddObject(pathID, *sprite);
    return true;
}

// To be called when no writer needs the sprites any more. Clearing the list makes a second call
// harmless.
void ReleaseSourceSprites()
{
    for (Sprite* sprite : s_SourceSprites)
        Object::Delete(sprite);
    s_SourceSprites.clear();
}

namespace
{
// Passed through ReadMaterialSource as a plain pointer for the texture callback. It lives on the
// stack of MaterialFromText, for the length of that one call.
struct MaterialFiles
{
    SceneAssets* assets;
    core::string material;   // the material's own file, for the textures' errors
};

// Called by the material reader for a texture named by its source file. The texture becomes an
// asset of the set, registered after the material that names it. A result of 0 stands for failure,
// with the reason in error.
int32_t ResolveMaterialTexture(const std::string& file, void* userData, core::string& error)
{
    MaterialFiles& files = *static_cast<MaterialFiles*>(userData);
    Texture* texture = files.assets->TextureFromText(core::string(file.c_str()), error);
    return texture != nullptr ? texture->GetInstanceID() : 0;
}
}  // namespace

Material* SceneAssets::MaterialFromText(const core::string& file, core::string& error)
{
    if (Asset* asset = Find(file))
        return static_cast<Material*>(Reuse(*asset, Material::GetClassTypeStatic(), "another kind of asset, not a material", error));
    // A procedural source has its own format but gives a material as well. Sending it on here lets
    // it be named wherever a material file is accepted.
    if (EndsWith(file, ".procedural"))
        return ProceduralMaterialFromText(file, error);
    core::string text;
    std::vector<SourceLine> split;
    if (!ReadSource(file, "material", text, error) || !SplitSourceLines(text, file, split, error))
        return nullptr;
    // "external <path>" lines name the files the references' file indexes count (1, 2, ...).
    dynamic_array<core::string> externals(MemLabel::TempAlloc);
    std::vector<std::pair<int, std::string>> lines;
    for (const SourceLine& line : split)
    {
        if (!line.words.empty() && line.words[0] == "external")
        {
            // The statement takes exactly one path. One without a path, or with a further word,
            // would shift or spoil the counting of the files.
            if (line.words.size() != 2)
            {
                error = Format("%s line %d: malformed external statement (external \"<file>\")", file.c_str(), line.number);
                return nullptr;
            }
            externals.push_back(core::string(line.words[1].c_str()));
            continue;
        }
        // The reader takes whole lines, so the words are joined again with single spaces. The line
        // keeps its number, so that errors point at the right place although the external lines
        // were taken out.
        std::string joined;
        for (const std::string& word : line.words)
            joined += (joined.empty() ? "" : " ") + word;
        lines.emplace_back(line.number, joined);
    }
    // This writer is used here for its table of ids alone: the material reader records which file
    // index and path id an instance id stands for, and AddExternalReferences looks that up. One
    // table serves all materials of the set.
    if (m_References == nullptr)
        m_References = VEXRA_NEW(SerializedFileWriter, MemLabel::TempAlloc)(SerializedFileWriterOptions{});
    // Kept from here on, so that a material that fails is still deleted with the set.
    Material* material = Object::Produce<Material>(MemLabel::Material);
    material->Reset();
    Add(file, *material, true);
    MaterialFiles files{this, file};
    core::string reason;
    if (!ReadMaterialSource(lines, *material, *m_References, reason, &ResolveMaterialTexture, &files))
    {
        error = Format("%s %s", file.c_str(), reason.c_str());
        return nullptr;
    }
    // The references are checked last, when the material is fully read, so a shader or texture
    // without an external line still makes the whole material fail.
    return AddExternalReferences(file, *material, externals, error) ? material : nullptr;
}

// The references by file index: into another file through its external name; the material's own
// file holds only what the scene sources make, named by their files.
bool SceneAssets::AddExternalReferences(const core::string& file, Material& material,
                                        const dynamic_array<core::string>& externals, core::string& error)
{
    // Gathers the shader and the textures of the saved properties, the references of a material
    // that can point into another file.
    dynamic_array<int32_t> references(MemLabel::TempAlloc);
    references.push_back(material.GetShaderPPtr().GetInstanceID());
    for (const auto& [name, env] : material.GetSavedProperties().m_TexEnvs)
        references.push_back(env.m_Texture.GetInstanceID());
    for (int32_t id : references)
    {
        int32_t fileIndex = 0;
        int64_t pathID = 0;
        // Skips empty references and the textures made from source files, which have no entry in
        // the table and are mapped by Write like other assets.
        if (id == 0 || m_References == nullptr || !m_References->LookupInstanceID(id, fileIndex, pathID))
            continue;
        // The externals count from 1: with two of them, file indexes 1 and 2 are good while 0 and
        // 3 fail.
        if (fileIndex == 0 || fileIndex > static_cast<int32_t>(externals.size()))
        {
            error = Format("%s: the reference to file %d, path id %lld names no \"external\" file%s", file.c_str(), fileIndex,
                           static_cast<long long>(pathID), fileIndex == 0 ? " (name a texture by its source file)" : "");
            return false;
        }
        // Index 1 is the first name in the list. The name is kept and not the index, because Write
        // gives the file a new index in the shared file, where the externals of all materials come
        // together.
        m_External.push_back(ExternalObject{id, externals[fileIndex - 1], pathID});
    }
    return true;
}

// Makes the atlas texture, its material and two variants of that material as assets of the set,
// and keeps the atlas's own data for Write, which stores it as a behaviour. Files named inside the
// source are looked for beside it.
bool SceneAssets::AtlasFromText(const core::string& file, core::string& error)
{
    // Atlases have a list of their own because the set's entry under this file name is the atlas's
    // texture.
    for (const Atlas& atlas : m_Atlases)
        if (atlas.file == file)
            return true;
    core::string text;
    if (!ReadSource(file, "atlas", text, error))
        return false;
    AtlasSource source;
    std::string reason;
    // The reader's reason goes into error as it is; the file name was passed in for it to use.
    if (!ReadAtlasSource(std::string(text.c_str(), text.size()), std::string(file.c_str()), source, reason))
    {
        error = reason.c_str();
        return false;
    }
    // A drawn texture is named beside the atlas source, as its material is.
    const size_t slash = file.rfind('/');
    // Keeps the slash, so a name can be appended directly: "ui/main.atlas" gives "ui/", and a file
    // without a folder gives an empty text.
    const core::string folder = slash == core::string::npos ? core::string() : core::string(file.c_str(), slash + 1);
    if (!source.texture.empty())
    {
        core::string png;
        if (!ReadSource(folder + source.texture.c_str(), "atlas texture", png, error))
        {
            error = Format("%s: %s", file.c_str(), error.c_str());
            return false;
        }
        if (!LoadAtlasTexture(source, reinterpret_cast<const uint8_t*>(png.data()), png.size(), reason))
        {
            error = Format("%s: %s", file.c_str(), reason.c_str());
            return false;
        }
    }
    if (m_Textures == nullptr)
        m_Textures = VEXRA_NEW(TextureSourceSet, MemLabel::TempAlloc)(m_Data);
    // Made by the same set as the texture sources, so WriteResources covers the atlas texture as
    // well.
    Texture* texture = m_Textures->MakeFromTexels(core::string(source.TextureSourceHeader().c_str()), source.TextureSourceRows(), file, error);
    if (texture == nullptr)
        return false;
    // Registered under the atlas's file name, which is why AssetReference looks at the atlases
    // before the assets.
    Add(file, *texture, false);
    // The material source is named beside the atlas source.
    const core::string materialFile = folder + source.material.c_str();
    Material* material = MaterialFromText(materialFile, error);
    if (material == nullptr)
    {
        error = Format("%s: %s", file.c_str(), error.c_str());
        return false;
    }
    // Has to come after the material is read, so that the atlas texture replaces any main texture
    // the source gave, and before the variants copy the properties. The material is shared by its
    // file name, so an atlas needs a material file of its own.
    material->GetSavedProperties().m_TexEnvs[ShaderPropertyName::Find("_MainTex")].m_Texture = PPtr<Texture>(texture);
    Atlas atlas;
    atlas.file = file;
    atlas.name = source.name.c_str();
    atlas.width = source.width;
    atlas.height = source.height;
    atlas.pixelSize = source.pixelSize;
    atlas.material = material;
    // The order of the numbers matters: x, y, width, height, then the left, right, top and bottom
    // borders. Write pairs them with field names by position.
    for (const ::AtlasSprite& sprite : source.sprites)
        atlas.sprites.push_back(AtlasSprite{sprite.name.c_str(),
                                            {sprite.x, sprite.y, sprite.width, sprite.height},
                                            {sprite.borderLeft, sprite.borderRight, sprite.borderTop, sprite.borderBottom}});
    // The variants: copies of the material with their switch on.
    for (int v = 0; v < 2; ++v)
    {
        Material* variant = Object::Produce<Material>(MemLabel::Material);
        variant->Reset();
        // Copies the reference alone, so the shader does not have to be loaded.
        // AddExternalReferences has already recorded its id, which the variants share.
        variant->SetShaderReference(material->GetShaderPPtr());
        // Copies the properties with the atlas texture already in them, so both variants draw from
        // the same texture as the base material.
        variant->GetSavedProperties() = material->GetSavedProperties();
        variant->GetSavedProperties().m_Floats[ShaderPropertyName::Find(source.variantProperty[v].c_str())] = 1.0f;
        variant->SetName(Format("%s (variant %c)", material->GetName(), v == 0 ? 'A' : 'B').c_str());
        // The suffix gives each variant a key of its own in the set: "ui.atlas#variant0" and
        // "ui.atlas#variant1".
        Add(Format("%s#variant%d", file.c_str(), v), *variant, true);
        atlas.variants[v] = variant;
    }
    // Comes last, so that an atlas that failed on the way is not taken for a finished one when it
    // is named again.
    m_Atlases.push_back(atlas);
    return true;
}

// Splits the source in two: the texture and material statements are handled here, and the
// remaining lines go with their numbers to ReadFontSource. The glyph texture and the font's
// material become assets of the set beside the font.
TextRendering::Font* SceneAssets::FontFromText(const core::string& file, core::string& error)
{
    if (Asset* asset = Find(file))
        return static_cast<TextRendering::Font*>(
            Reuse(*asset, TextRendering::Font::GetClassTypeStatic(), "another kind of asset, not a font", error));
    core::string text;
    if (!ReadSource(file, "font", text, error))
        return nullptr;
    std::vector<std::pair<int, std::string>> fontLines;
    core::string materialFile;
    int width = 0, height = 0;
    std::istringstream lines(std::string(text.c_str(), text.size()));
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        // There is no quoting in this format: a "#" starts a comment wherever it stands in the
        // line.
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        // Also removes the carriage return of files with Windows line ends.
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        std::istringstream in(line);
        std::string word, value, extra;
        if (!(in >> word))
            continue;
        if (word == "texture")
        {
            char times = 0;
            // "texture 512x256" is read as the number 512, the letter x and the number 256. A side
            // outside 1..4096, another letter between them or a further word is an error.
            if (!(in >> width >> times >> height) || times != 'x' || (in >> extra) || width < 1 || height < 1 ||
                width > 4096 || height > 4096)
            {
                error = Format("%s line %d: malformed texture statement (texture <width>x<height>, sides 1..4096)",
                               file.c_str(), number);
                return nullptr;
            }
        }
        else if (word == "material")
        {
            if (!(in >> value) || (in >> extra) || !EndsWith(core::string(value.c_str()), ".material"))
            {
                error = Format("%s line %d: malformed material statement (material <file>.material)", file.c_str(), number);
                return nullptr;
            }
            materialFile = value.c_str();
        }
        else
            fontLines.emplace_back(number, line);
    }
    // The width begins at 0 and a statement that was accepted set it to at least 1, so 0 means
    // that there was no texture line.
    if (width == 0 || materialFile.empty())
    {
        error = Format("%s: a font needs its texture and material statements", file.c_str());
        return nullptr;
    }
    TextRendering::Font* font = Object::Produce<TextRendering::Font>(MemLabel::Font);
    font->Reset();
    // Registered before it is read, so that the set deletes the font when one of the steps below
    // fails.
    Add(file, *font, true);
    if (!TextRendering::ReadFontSource(fontLines, *font, error))
    {
        error = Format("%s %s", file.c_str(), error.c_str());
        return nullptr;
    }
    // A dynamic font that names its families may go without bytes: its faces are found among the
    // system's fonts by family when it draws.
    const bool systemFaces = font->GetImpl().IsDynamic() && !font->GetImpl().m_FontNames.empty();
    if (font->GetImpl().m_FontData.empty() && !systemFaces)
    {
        error = Format("%s: a font needs its data statement (the font file's bytes)", file.c_str());
        return nullptr;
    }
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    // Added under a made-up key, as no source file stands behind the glyph texture.
    Add(Format("%s#texture", file.c_str()), *texture, true);
    if (!texture->InitTexture(width, height, kTexFormatAlpha8, 0, 1, -1, 0))
    {
        error = Format("%s: the glyph texture cannot be made", file.c_str());
        return nullptr;
    }
    texture->SetName(Format("%s Texture", font->GetName()).c_str());
    // The texture begins with no glyphs in it. Clearing it also keeps whatever the memory held
    // before out of the written file.
    if (SharedTextureData* data = texture->GetCPUData())
        std::memset(data->GetData(), 0, data->GetDataSize());
    font->m_Texture = PPtr<Texture>(texture);
    const size_t slash = file.rfind('/');
    // The name in the source is relative to the font's own folder: "fonts/a.font" with
    // "a.material" gives "fonts/a.material".
    materialFile = (slash == core::string::npos ? core::string() : core::string(file.c_str(), slash + 1)) + materialFile;
    Material* material = MaterialFromText(materialFile, error);
    if (material == nullptr)
    {
        error = Format("%s: %s", file.c_str(), error.c_str());
        return nullptr;
    }
    // Set after the material is read, so the glyph texture replaces a main texture from the
    // source. As a material is shared by its file name, two fonts naming one file would both end
    // up with the last font's texture; each needs its own.
    material->GetSavedProperties().m_TexEnvs[ShaderPropertyName::Find("_MainTex")].m_Texture = PPtr<Texture>(texture);
    font->m_DefaultMaterial = PPtr<Object>(material);
    return font;
}

// Chooses the reader by the file's extension and loads the asset without setting it on any
// component. The place a script field refers to is not known yet; AssetReference gives it once
// Write has run.
bool SceneAssets::ReferencedAssetFromFile(const core::string& file, core::string& error)
{
    // Both extensions share a reader, which turns a tone into WAV data before it goes on.
    if (EndsWith(file, ".wav") || EndsWith(file, ".tone"))
        return AudioClipFromWav(file, error) != nullptr;
    if (EndsWith(file, ".font"))
        return FontFromText(file, error) != nullptr;
    if (EndsWith(file, ".texture"))
        return TextureFromText(file, error) != nullptr;
    if (EndsWith(file, ".material"))
        return MaterialFromText(file, error) != nullptr;
    if (EndsWith(file, ".clip"))
        return AnimationClipFromText(file, error) != nullptr;
    if (EndsWith(file, ".controller"))
        return AnimatorControllerFromText(file, error) != nullptr;
    if (!EndsWith(file, ".atlas"))
    {
        error = Format("'%s' names no asset a script field refers to (an .atlas source, a .font, .texture, .material, "
                       ".clip or .controller source, a .wav or .tone file)",
                       file.c_str());
        return false;
    }
    return AtlasFromText(file, error);
}

// Answers with the file index and path id that Write assigned, and with the field type to store.
// Entries with path id 0 have not been written, so before Write the answer is false.
bool SceneAssets::AssetReference(const core::string& file, int32_t& fileIndex, int64_t& pathID,
                                 const char*& typeName) const
{
    // The atlases come first: an atlas file's name is also the key of its texture, and a field
    // that names the atlas wants the behaviour and not the texture.
    for (const Atlas& atlas : m_Atlases)
        if (atlas.file == file && atlas.pathID != 0)
        {
            fileIndex = atlas.sharedFileIndex;
            pathID = atlas.pathID;
            typeName = "PPtr<MonoBehaviour>";
            return true;
        }
    for (const Asset* asset : m_Assets)
        if (asset->file == file && asset->pathID != 0 &&
            (asset->object->Is<AudioClip>() || asset->object->Is<TextRendering::Font>() || asset->object->Is<Texture>() ||
             asset->object->Is<Material>() || asset->object->Is<AnimationClip>() ||
             asset->object->Is<RuntimeAnimatorController>()))
        {
            fileIndex = m_SharedFileIndex;
            pathID = asset->pathID;
            // A font is what is left at the end, since the test above lets just these six kinds
            // through. Derived classes take the base name, so a Texture2D is stored as
            // "PPtr<Texture>".
            typeName = asset->object->Is<AudioClip>()                   ? "PPtr<AudioClip>"
                       : asset->object->Is<Texture>()                   ? "PPtr<Texture>"
                       : asset->object->Is<Material>()                  ? "PPtr<Material>"
                       : asset->object->Is<AnimationClip>()             ? "PPtr<AnimationClip>"
                       : asset->object->Is<RuntimeAnimatorController>() ? "PPtr<RuntimeAnimatorController>"
                                                                        : "PPtr<Font>";
            return true;
        }
    return false;
}

// Procedural materials: the package file is one asset however many materials name it; the
// material's textures are assets of their own, written with it.
Material* SceneAssets::ProceduralMaterialFromText(const core::string& file, core::string& error)
{
    core::string text;
    ProceduralSource source;
    if (!ReadSource(file, "procedural material", text, error))
        return nullptr;
    // The material's own statements, as a material source gives them: "external <file>" and
    // "shader <file index> <path id>" (left blank for the procedural statements, so that their
    // line numbers stay).
    std::vector<SourceLine> split;
    if (!SplitSourceLines(text, file, split, error))
        return nullptr;
    dynamic_array<core::string> externals(MemLabel::TempAlloc);
    std::vector<std::pair<int, std::string>> shaderLines;
    // The numbers of the lines handled here, which are blanked in the text passed to the
    // procedural reader.
    std::set<int> materialLines;
    for (const SourceLine& line : split)
    {
        const bool external = !line.words.empty() && line.words[0] == "external";
        const bool shader = !line.words.empty() && line.words[0] == "shader";
        if (external && line.words.size() != 2)
        {
            error = Format("%s line %d: malformed external statement (external \"<file>\")", file.c_str(), line.number);
            return nullptr;
        }
        if (external)
            externals.push_back(core::string(line.words[1].c_str()));
        if (shader)
        {
            std::string joined;
            for (const std::string& word : line.words)
                joined += (joined.empty() ? "" : " ") + word;
            shaderLines.emplace_back(line.number, joined);
        }
        if (external || shader)
            materialLines.insert(line.number);
    }
    std::string procedural;
    std::istringstream rows(std::string(text.c_str(), text.size()));
    int lineNumber = 0;
    // The counter goes up once a row, in step with the numbers from SplitSourceLines. A row that
    // was handled here becomes an empty line, so the rows after it keep their places.
    for (std::string row; std::getline(rows, row);)
        procedural += (materialLines.count(++lineNumber) != 0 ? std::string() : row) + "\n";
    if (!ReadProceduralSource(core::string(procedural.c_str(), procedural.size()), file.c_str(), source, error))
        return nullptr;
    const core::string packageFile(source.package.c_str());
    SubstanceArchive* archive = nullptr;
    if (Asset* asset = Find(packageFile))
    {
        archive = static_cast<SubstanceArchive*>(
            Reuse(*asset, SubstanceArchive::GetClassTypeStatic(), "another kind of asset, not a package", error));
        if (archive == nullptr)
            return nullptr;
    }
    else
    {
        core::string bytes;
        if (!ReadSource(packageFile, "package", bytes, error))
            return nullptr;
        archive = MakeSubstanceArchive(std::vector<uint8_t>(bytes.begin(), bytes.end()), FileStem(packageFile).c_str(), error);
        if (archive == nullptr)
            return nullptr;
        // Registered as soon as it is made, so the set owns the package even when the material
        // then fails, and the next material that names it finds it.
        Add(packageFile, *archive, true);
    }
    ProceduralMaterial* material = nullptr;
    std::vector<ProceduralTexture*> textures;
    const bool made = MakeProceduralMaterial(source, *archive, FileStem(file).c_str(), material, textures, error);
    // Registered whether or not the making succeeded: what was produced before a failure is then
    // deleted with the set.
    if (material != nullptr)
        Add(file, *material, true);
    // The textures get made-up keys with their index, as they have no source files of their own.
    for (size_t i = 0; i < textures.size(); ++i)
        Add(Format("%s texture %d", file.c_str(), static_cast<int>(i)), *textures[i], true);
    if (!made)
    {
        error = Format("%s: %s", file.c_str(), error.c_str());
        return nullptr;
    }
    // The shader line is optional. Without one there is no reference to resolve, and external
    // lines are read but not used.
    if (shaderLines.empty())
        return material;
    if (m_References == nullptr)
        m_References = VEXRA_NEW(SerializedFileWriter, MemLabel::TempAlloc)(SerializedFileWriterOptions{});
    core::string reason;
    // No texture callback is given, because just the shader lines are passed on and they name no
    // texture files.
    if (!ReadMaterialSource(shaderLines, *material, *m_References, reason, nullptr, nullptr))
    {
        error = Format("%s %s", file.c_str(), reason.c_str());
        return nullptr;
    }
    return AddExternalReferences(file, *material, externals, error) ? material : nullptr;
}

namespace
{
// Bounds the count a listing may declare, and through it the number of probe lines that are kept.
constexpr int kMaxGIProbes = 4096;

// 32 hexadecimal digits, byte 0 first (the GI files' names); false for anything else.
bool ParseHash128Text(const std::string& text, Hash128& hash)
{
    if (text.size() != 32)
        return false;
    uint8_t bytes[16];
    for (size_t i = 0; i < 16; ++i)
    {
        const std::string pair = text.substr(2 * i, 2);
        // Each character is tested because strtoul is more lenient: it would take a sign or a
        // blank, as in "+f", and read a number from it.
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return false;
        // Two digits make one byte: "3f" gives 63.
        bytes[i] = static_cast<uint8_t>(std::strtoul(pair.c_str(), nullptr, 16));
    }
    // The bytes are copied in the order they were written, so the first pair of digits lands at
    // the lowest address whatever fields the hash has. A text that fails leaves hash unchanged.
    std::memcpy(&hash, bytes, 16);
    return true;
}
}  // namespace

// Reads "gi-mapping.txt" of the folder, line by line. The system line has to come first because
// the charts are checked against its atlas size, and the probes line before its probes. Empty
// lines are allowed, and any other word is an error.
bool SceneAssets::SetGIFolder(const core::string& folder, core::string& error)
{
    const core::string listing = AppendPathName(folder, core::string("gi-mapping.txt"));
    core::string text;
    if (!ReadSource(listing, "GI listing", text, error))
        return false;
    // Drops what an earlier listing gave, so that its charts and probes do not mix with the new
    // ones.
    m_GICharts.clear();
    m_GIProbes.clear();
    m_GIProbeSet = Hash128();
    m_GIAtlasSize = m_GIWidth = m_GIHeight = 0;
    bool hasSystem = false, hasProbes = false;
    int64_t probeCount = 0;
    std::istringstream lines(std::string(text.c_str(), text.size()));
    int lineNumber = 0;
    for (std::string line; std::getline(lines, line);)
    {
        ++lineNumber;
        std::istringstream in(line);
        std::string word, name, radiosity, hash, atlas;
        in >> word;
        bool good = true;
        if (word == "system")
        {
            // The hash is parsed straight into the member as part of the test. A second system
            // line fails on hasSystem, so a listing describes one system.
            good = bool(in >> name >> radiosity >> hash >> atlas >> m_GIAtlasSize) && radiosity == "radiosity" &&
                   atlas == "atlas" && ParseHash128Text(hash, m_GISystem) && m_GIAtlasSize > 0 &&
                   m_GIAtlasSize <= 4096 && !hasSystem;
            hasSystem = true;
        }
        else if (word == "chart")
        {
            GIChart chart;
            // The chart must lie wholly inside the atlas: in one of 256, x = 200 with width 56
            // reaches 256 and passes, while width 57 fails.
            good = bool(in >> name >> chart.x >> chart.y >> chart.width >> chart.height) && chart.x >= 0 &&
                   chart.y >= 0 && chart.width > 0 && chart.height > 0 && chart.x + chart.width <= m_GIAtlasSize &&
                   chart.y + chart.height <= m_GIAtlasSize && hasSystem;
            chart.name = core::string(name.c_str(), name.size());
            // The extent the charts really reach, which can be smaller than the atlas.
            // MapRendererToGIChart divides by it to place a chart within the system.
            m_GIWidth = std::max(m_GIWidth, chart.x + chart.width);
            m_GIHeight = std::max(m_GIHeight, chart.y + chart.height);
            m_GICharts.push_back(chart);
        }
        else if (word == "probes")
        {
            std::string count;
            // The declared count has to be in range before any probe is read, as the probe lines
            // are checked against it.
            good = bool(in >> hash >> count >> probeCount) && count == "count" && ParseHash128Text(hash, m_GIProbeSet) &&
                   probeCount > 0 && probeCount <= kMaxGIProbes && hasSystem && !hasProbes;
            hasProbes = true;
        }
        else if (word == "probe")
        {
            Vector3f position;
            good = bool(in >> position.x >> position.y >> position.z) && std::isfinite(position.x) &&
                   std::isfinite(position.y) && std::isfinite(position.z) && hasProbes &&
                   int64_t(m_GIProbes.size()) < probeCount;
            m_GIProbes.push_back(position);
        }
        else if (!word.empty())
            good = false;
        if (!good)
        {
            error = Format("%s line %d: expected \"system <name> radiosity <hash> atlas <size>\" first, then "
                           "\"chart <name> <x> <y> <width> <height>\" inside the atlas, \"probes <hash> count <n>\" "
                           "(n from 1 to %d) once and n lines \"probe <x> <y> <z>\" after it",
                           listing.c_str(), lineNumber, kMaxGIProbes);
            return false;
        }
    }
    if (!hasSystem)
    {
        error = listing + ": no system";
        return false;
    }
    // Too many probes fail at the first line beyond the count; too few are found here. A listing
    // without probes passes, as both sides are 0.
    if (int64_t(m_GIProbes.size()) != probeCount)
    {
        error = Format("%s: the probe set lists %d of its %d probes", listing.c_str(), int(m_GIProbes.size()),
                       int(probeCount));
        return false;
    }
    // Set once the whole listing has passed. MapRendererToGIChart takes an empty folder as a sign
    // that no listing was read.
    m_GIFolder = AppendPathName(m_Sources, folder);
    return true;
}

// Gives the renderer its place in the GI atlas and records it for FillGIMapping. The first chart
// with the name is used.
bool SceneAssets::MapRendererToGIChart(Object& renderer, const core::string& chart, core::string& error)
{
    if (m_GIFolder.empty())
    {
        error = "giChart needs the scene's \"= LightmapSettings gi=...\" line before it";
        return false;
    }
    for (const GIChart& candidate : m_GICharts)
    {
        if (candidate.name != chart)
            continue;
        const float atlas = static_cast<float>(m_GIAtlasSize);
        MeshRenderer& mesh = MeshRendererOf(renderer);
        // Scale and offset as fractions of the whole atlas: a chart at x = 64 with width 32 in an
        // atlas of 256 gets the scale 0.125 and the offset 0.25.
        mesh.SetLightmapTilingOffsetDynamic(Vector4f(candidate.width / atlas, candidate.height / atlas,
                                                     candidate.x / atlas, candidate.y / atlas));
        // The renderer's present lightmap index is handed back unchanged and just the second index
        // becomes 0, which stands for the one atlas of the scene.
        Renderer::SetLightmapIndicesOf(renderer.GetInstanceID(), mesh.GetLightmapIndex(), 0);
        GIRenderer entry;
        entry.instanceID = renderer.GetInstanceID();
        const float w = static_cast<float>(m_GIWidth), h = static_cast<float>(m_GIHeight);
        // The same chart measured against the extent in use. If the charts reach 128 of the 256
        // texels, the chart of the example has the scale 32 / 128 = 0.25 and the offset 64 / 128 =
        // 0.5. The extent is above 0, as the chart found here took part in it.
        entry.stInSystem = Vector4f(candidate.width / w, candidate.height / h, candidate.x / w, candidate.y / h);
        // The GI files name the chart's material instance by the chart's name (the GI tool's quad).
        SpookyHash::Hash128(candidate.name.c_str(), candidate.name.size(), &entry.instanceHash.hash1,
                            &entry.instanceHash.hash2);
        m_GIRenderers.push_back(entry);
        return true;
    }
    error = Format("no chart '%s' in the GI listing of %s", chart.c_str(), m_GIFolder.c_str());
    return false;
}

// To be called when all renderers of the scene have been mapped, as it stores their number and
// their list as they are at that moment. The mapping's earlier content is dropped.
void SceneAssets::FillGIMapping(EnlightenSceneMapping& mapping) const
{
    mapping.Clear();
    EnlightenSystemInformation system;
    // All renderers belong to the one system, so its range starts at 0 and covers the whole list.
    system.rendererIndex = 0;
    system.rendererSize = static_cast<uint32_t>(m_GIRenderers.size());
    system.inputSystemHash = m_GISystem;   // the kit's core carries the system's hash as its GUID
    system.radiositySystemHash = m_GISystem;
    mapping.m_Systems.push_back(system);
    mapping.m_SystemAtlases.push_back({m_GIAtlasSize, m_GISystem, 0});
    for (const GIRenderer& renderer : m_GIRenderers)
    {
        EnlightenRendererInformation info;
        // Stored as an instance id, so the renderers must still be the objects the scene is
        // written from.
        info.renderer = renderer.instanceID;
        info.dynamicLightmapSTInSystem = renderer.stInSystem;
        info.systemId = 0;
        info.instanceHash = renderer.instanceHash;
        mapping.m_Renderers.push_back(info);
    }
    // Stores the set's hash alone; the positions of the probes are not part of the mapping.
    if (!m_GIProbes.empty())
        mapping.m_Probesets.push_back(m_GIProbeSet);
    // Comes last, because the index has to cover the renderers added above.
    mapping.RebuildRendererIndex();
}

bool SceneAssets::ReadSource(const core::string& file, const char* kind, core::string& text, core::string& error) const
{
    // Names are relative to the sources folder. An empty name is refused first, since joined to
    // the folder it would name the folder itself.
    if (!file.empty() && ReadStringFromFile(&text, AppendPathName(m_Sources, file)))
        return true;
    error = Format("cannot read the %s '%s'", kind, file.c_str());
    return false;
}

// The asset registered most recently, or 0 when there is none. It need not be the one asked for
// last: a material is registered before its textures, and a file that is named again adds nothing.
int32_t SceneAssets::LastAssetInstanceID() const
{
    return m_Assets.empty() ? 0 : m_Assets.back()->object->GetInstanceID();
}

// The order of these calls is the order in which Write hands out path ids, so changing when an
// asset is added changes the ids in the written file.
void SceneAssets::Add(const core::string& file, Object& object, bool owned)
{
    Asset* asset = VEXRA_NEW(Asset, MemLabel::TempAlloc)();
    asset->file = file;
    asset->object = &object;
    asset->owned = owned;
    m_Assets.push_back(asset);
}

// Compares the names as written, so two spellings of one path would be two assets.
SceneAssets::Asset* SceneAssets::Find(const core::string& file)
{
    for (Asset* asset : m_Assets)
        if (asset->file == file)
            return asset;
    return nullptr;
}

// A file named again gives the asset made from it, when that is of the kind wanted.
Object* SceneAssets::Reuse(Asset& asset, const ClassType* type, const char* otherKind, core::string& error)
{
    // A derived class will do: a procedural material found under its name passes where a Material
    // is wanted.
    if (asset.object->IsDerivedFrom(type))
        return asset.object;
    error = Format("'%s' is %s", asset.file.c_str(), otherKind);
    return nullptr;
}

// Makes a clip from a WAV file or a tone source. The file is decoded to learn its format and to
// see that the kit can read it; what is stored later is the encoded file itself, packed into a
// sound bank.
AudioClip* SceneAssets::AudioClipFromWav(const core::string& file, core::string& error)
{
    if (Asset* asset = Find(file))
        return static_cast<AudioClip*>(Reuse(*asset, AudioClip::GetClassTypeStatic(), "an animation clip, not a WAV file", error));
    const core::string path = AppendPathName(m_Sources, file);
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    core::string text;
    if (file.empty() || !ReadStringFromFile(&text, path) || text.empty())
    {
        error = Format("cannot read the audio file '%s'", file.c_str());
        return nullptr;
    }
    // A tone source becomes the WAV file it describes.
    if (EndsWith(file, ".tone"))
    {
        std::vector<uint8_t> wav;
        std::string reason;
        if (!SynthesizeToneSource(std::string(text.c_str(), text.size()), std::string(file.c_str()), wav, reason))
        {
            error = reason.c_str();
            return nullptr;
        }
        // From here on a tone is treated exactly like a WAV file that was read, including the
        // decoding test.
        text = core::string(reinterpret_cast<const char*>(wav.data()), wav.size());
    }
    // The kit opens 32-bit ranges of a file.
    if (text.size() > 0xFFFFFFF0u)
    {
        error = Format("the audio file '%s' is too large", file.c_str());
        return nullptr;
    }
    bytes.assign(reinterpret_cast<const uint8_t*>(text.data()), reinterpret_cast<const uint8_t*>(text.data()) + text.size());
    DecodedFormat format;
    core::string reason;
    if (!DecodeWithKit(bytes, format, reason))
    {
        error = Format("'%s' does not decode as a WAV file (%s)", file.c_str(), reason.c_str());
        return nullptr;
    }
    AudioClip* clip = Object::Produce<AudioClip>();
    clip->Reset();
    clip->SetName(FileStem(file).c_str());
    clip->m_Channels = format.channels;
    clip->m_Frequency = format.frequency;
    clip->m_BitsPerSample = format.bits;
    // The length in seconds: 66150 frames at 44100 Hz give 1.5. The frequency is above 0, as
    // DecodeWithKit refuses a file without one.
    clip->m_Length = static_cast<float>(format.frames) / static_cast<float>(format.frequency);
    clip->m_LoadType = SampleClip::kDecompressOnLoad;
    clip->m_CompressionFormat = 0;
    clip->m_PreloadAudioData = true;
    // The record is filled here and not through Add, because it also has to carry the bank.
    Asset* asset = VEXRA_NEW(Asset, MemLabel::TempAlloc)();
    asset->file = file;
    asset->object = clip;
    // A bank with this one sound, made from the file's bytes as they came and not from decoded
    // samples. It waits in the record until Write appends it to the resource file.
    const std::vector<uint8_t> bank = fmodkit::WriteBank({std::vector<uint8_t>(bytes.begin(), bytes.end())},
                                                         {fmodkit::kBankEntryEncoded});
    asset->bank.assign(bank.data(), bank.data() + bank.size());
    m_Assets.push_back(asset);
    return clip;
}

namespace
{
// The objects a clip file's "sprite" and "material" lines give: number, instance id.
using ClipObjects = dynamic_array<std::pair<int64_t, int32_t>>;
// Used by the clip reader to turn a mapping's number into an object, and by AddClipObject to see
// whether a number is taken. A result of 0 means that the number is unknown.
int32_t ResolveClipObject(int64_t number, void* user)
{
    for (const auto& [known, instanceID] : *static_cast<ClipObjects*>(user))
        if (known == number)
            return instanceID;
    return 0;
}
}  // namespace

bool SceneAssets::AddClipObject(const std::string& op, const std::string& line, int number, const core::string& file,
                                ClipObjects& objects, core::string& error)
{
    // The caller found the word op on this line, so the split has a line to take the words from.
    // It counts that line as its first, so the errors below use the number passed in.
    std::vector<SourceLine> split;
    if (!SplitSourceLines(core::string(line.c_str()), file, split, error))
        return false;
    const std::vector<std::string>& words = split.front().words;
    char* end = nullptr;
    // Stays 0 unless there are exactly three words, so a wrong number of words and a bad number
    // meet in the test below. The test of *end refuses "12x", of which strtoll would read the 12.
    const long long id = words.size() == 3 ? std::strtoll(words[1].c_str(), &end, 10) : 0;
    if (id <= 0 || end == nullptr || *end != '\0')
    {
        error = Format("%s line %d: malformed %s statement (%s <number> \"<%s file>\")", file.c_str(), number, op.c_str(), op.c_str(),
                       op == "sprite" ? "texture" : "material");
        return false;
    }
    if (ResolveClipObject(id, &objects) != 0)
    {
        error = Format("%s line %d: the number %lld is given twice", file.c_str(), number, id);
        return false;
    }
    const core::string named(words[2].c_str());
    // A sprite line names a texture file. The sprite over the whole texture is made from it, and
    // both become assets of the set.
    Object* object = op == "sprite" ? static_cast<Object*>(SpriteFromText(named, error)) : MaterialFromText(named, error);
    if (object == nullptr)
        return false;
    objects.push_back({static_cast<int64_t>(id), object->GetInstanceID()});
    return true;
}

// Takes the sprite and material lines out of the source, loads what they name and passes the
// remaining lines to the clip reader, which asks for the objects by number.
AnimationClip* SceneAssets::AnimationClipFromText(const core::string& file, core::string& error)
{
    if (Asset* asset = Find(file))
        return static_cast<AnimationClip*>(
            Reuse(*asset, AnimationClip::GetClassTypeStatic(), "an audio clip, not an animation clip", error));
    core::string text;
    if (!ReadSource(file, "animation clip", text, error))
        return nullptr;
    std::vector<std::pair<int, std::string>> lines;
    // "sprite <number> <texture file>" and "material <number> <material file>" lines are the
    // objects the clip's "mapping <number>" lines name; the bundle writer stores them as assets.
    ClipObjects objects;
    size_t start = 0;
    // The number counts all lines, also those taken out below, so that the clip reader reports
    // places that match the source.
    for (int number = 1; start < text.size(); ++number)
    {
        size_t end = text.find('\n', start);
        if (end == core::string::npos)
            end = text.size();
        const std::string line(text.c_str() + start, end - start);
        start = end + 1;
        std::istringstream first(line);
        std::string op;
        first >> op;
        if (op != "sprite" && op != "material")
        {
            lines.emplace_back(number, line);
            continue;
        }
        if (!AddClipObject(op, line, number, file, objects, error))
            return nullptr;
    }
    AnimationClip* clip = Object::Produce<AnimationClip>();
    core::string reason;
    if (!ReadAnimationClipSource(lines, *clip, &ResolveClipObject, &objects, reason))
    {
        // The clip is not registered yet, so it has to be deleted here. A material differs: it is
        // registered before it is read and left to the set when it fails.
        Object::Delete(clip);
        error = Format("%s %s", file.c_str(), reason.c_str());
        return nullptr;
    }
    // A name given in the source wins; otherwise the clip is called after its file.
    if (clip->GetName()[0] == '\0')
        clip->SetName(FileStem(file).c_str());
    Add(file, *clip, true);
    return clip;
}

namespace
{
// Connects the numbers used in a controller source with the objects behind them, for the length of
// one AnimatorControllerFromText call.
struct ControllerClips
{
    dynamic_array<std::pair<int64_t, AnimationClip*>> clips{MemLabel::TempAlloc};
    dynamic_array<std::pair<int64_t, int32_t>> scripts{MemLabel::TempAlloc};  // number, stand-in's instance id
    int64_t unknown = 0;  // the first number no "asset" or "script" line gave
};
// Called by the controller reader for a clip or a script number. An unknown number gives 0 and the
// first of them is remembered, because the reader may finish without an error and the caller then
// has to report it.
int32_t ResolveControllerClip(int64_t pathID, void* user)
{
    ControllerClips& known = *static_cast<ControllerClips*>(user);
    for (const auto& [number, clip] : known.clips)
        if (number == pathID)
            return clip->GetInstanceID();
    for (const auto& [number, instanceID] : known.scripts)
        if (number == pathID)
            return instanceID;
    if (known.unknown == 0)
        known.unknown = pathID;
    return 0;
}
}  // namespace

// "script <number> Namespace.Class name=value ...": a state machine behaviour of that class, its
// fields ints, floats or texts as the words read, written by the bundle writer.
bool SceneAssets::AddControllerScript(const SourceLine& line, const core::string& file,
                                      dynamic_array<std::pair<int64_t, int32_t>>& numbers, core::string& error)
{
    char* end = nullptr;
    // Stays 0 when there are fewer than three words, so a short line and a bad number are refused
    // by the same test below.
    const long long number = line.words.size() >= 3 ? std::strtoll(line.words[1].c_str(), &end, 10) : 0;
    const std::string& className = line.words.size() >= 3 ? line.words[2] : std::string();
    // The class has to contain a dot, that is, to be given with its namespace.
    if (number <= 0 || end == nullptr || *end != '\0' || className.find('.') == std::string::npos)
    {
        error = Format("%s line %d: malformed script statement (script <number> Namespace.Class field=value ...)", file.c_str(),
                       line.number);
        return false;
    }
    for (const auto& [known, id] : numbers)
        if (known == number)
        {
            error = Format("%s line %d: the number %lld is given twice", file.c_str(), line.number, number);
            return false;
        }
    ScriptAsset asset;
    asset.className = className.c_str();
    // The words from the fourth on are fields. The first three are "script", the number and the
    // class.
    for (size_t w = 3; w < line.words.size(); ++w)
    {
        const std::string& word = line.words[w];
        // The first "=" divides the word, so "a=b=c" is the field a with the text "b=c". A word
        // without one, or with nothing before it, is refused.
        const size_t equals = word.find('=');
        if (equals == std::string::npos || equals == 0)
        {
            error = Format("%s line %d: expected field=value, not '%s'", file.c_str(), line.number, word.c_str());
            return false;
        }
        SceneFieldValue value;
        value.name = word.substr(0, equals).c_str();
        const std::string text = word.substr(equals + 1);
        char* rest = nullptr;
        errno = 0;
        const long whole = std::strtol(text.c_str(), &rest, 10);
        // The text decides the type: "5" is an int, "5.0" a float, and "5x" or an empty value a
        // text. A whole number too big for 32 bits, such as 3000000000, is not taken as an int and
        // becomes a float.
        if (!text.empty() && *rest == '\0' && errno == 0 && whole >= INT_MIN && whole <= INT_MAX)
        {
            value.kind = SceneFieldValue::kInt;
            value.intValue = static_cast<int32_t>(whole);
        }
        else if (const float decimal = std::strtof(text.c_str(), &rest); !text.empty() && *rest == '\0' && std::isfinite(decimal))
        {
            value.kind = SceneFieldValue::kFloat;
            value.floatValue = decimal;
        }
        else
        {
            value.kind = SceneFieldValue::kString;
            value.text = text.c_str();
        }
        asset.fields.push_back(value);
    }
    // The stand-in only gives the controller's reference an instance id the writer maps.
    Object* standIn = Object::Produce<MonoBehaviour>();
    // Kept so that the destructor deletes it; the controller refers to it by instance id and does
    // not own it.
    m_ScriptStandIns.push_back(standIn);
    asset.instanceID = standIn->GetInstanceID();
    numbers.push_back({static_cast<int64_t>(number), asset.instanceID});
    // Write does not store these. Whoever writes the script asset has to map its instance id to
    // the place it was stored at, or the controller's reference leads nowhere.
    m_ScriptAssets.push_back(asset);
    return true;
}

Avatar* SceneAssets::AvatarFromText(const core::string& file, core::string& error)
{
    if (Asset* asset = Find(file))
        return static_cast<Avatar*>(Reuse(*asset, Avatar::GetClassTypeStatic(), "another kind of asset, not an avatar", error));
    core::string text;
    if (!ReadSource(file, "avatar", text, error))
        return nullptr;
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream stream(std::string(text.c_str(), text.size()));
    int number = 0;
    // All lines are passed on with their numbers, blank ones too, so the avatar reader has to deal
    // with blanks and comments itself.
    for (std::string line; std::getline(stream, line);)
        lines.emplace_back(++number, line);
    Avatar* avatar = Object::Produce<Avatar>();
    core::string reason;
    if (!ReadAvatarSource(lines, *avatar, reason))
    {
        // Deleted here because it was not registered with the set yet.
        Object::Delete(avatar);
        error = Format("%s %s", file.c_str(), reason.c_str());
        return nullptr;
    }
    if (avatar->GetName()[0] == '\0')
        avatar->SetName(FileStem(file).c_str());
    Add(file, *avatar, true);
    return avatar;
}

// Takes the asset and script lines out of the source and loads what they name, then lets the
// controller reader resolve the numbers it meets. The clips are registered before the controller,
// so they get the lower path ids.
AnimatorController* SceneAssets::AnimatorControllerFromText(const core::string& file, core::string& error)
{
    if (Asset* asset = Find(file))
        return static_cast<AnimatorController*>(
            Reuse(*asset, AnimatorController::GetClassTypeStatic(), "another kind of asset, not an animator controller", error));
    core::string text;
    std::vector<SourceLine> split;
    if (!ReadSource(file, "animator controller", text, error) || !SplitSourceLines(text, file, split, error))
        return nullptr;
    ControllerClips clips;
    std::vector<std::pair<int, std::string>> lines;
    for (const SourceLine& line : split)
    {
        if (!line.words.empty() && line.words[0] == "asset")
        {
            char* end = nullptr;
            // The same pattern as for the clip objects: a wrong number of words leaves 0, and text
            // behind the digits is caught through end.
            const long long number = line.words.size() == 3 ? std::strtoll(line.words[1].c_str(), &end, 10) : 0;
            if (number <= 0 || end == nullptr || *end != '\0')
            {
                error = Format("%s line %d: malformed asset statement (asset <number> \"<clip file>\")", file.c_str(), line.number);
                return nullptr;
            }
            // A clip that another controller or an animation already loaded is reused, so the file
            // holds it once.
            AnimationClip* clip = AnimationClipFromText(core::string(line.words[2].c_str()), error);
            if (clip == nullptr)
                return nullptr;
            clips.clips.push_back({number, clip});
            continue;
        }
        if (!line.words.empty() && line.words[0] == "script")
        {
            if (!AddControllerScript(line, file, clips.scripts, error))
                return nullptr;
            continue;
        }
        std::string joined;
        // Joined with single spaces for the reader and stored under the line's own number, since
        // the lines taken out leave gaps in the counting.
        for (const auto& word : line.words)
            joined += (joined.empty() ? "" : " ") + std::string(word.c_str());
        lines.emplace_back(line.number, joined);
    }
    AnimatorController* controller = Object::Produce<AnimatorController>();
    core::string reason;
    const bool read = ReadAnimatorControllerSource(lines, *controller, &ResolveControllerClip, &clips, reason);
    // There are two ways to fail: the reader refused the source, or it finished but met a number
    // that no line gave. The second would store an empty reference without a word, so it counts as
    // an error too.
    if (!read || clips.unknown != 0)
    {
        Object::Delete(controller);
        error = read ? Format("%s: %lld names no \"asset\" line", file.c_str(), static_cast<long long>(clips.unknown))
                     : Format("%s %s", file.c_str(), reason.c_str());
        return nullptr;
    }
    if (controller->GetName()[0] == '\0')
        controller->SetName(FileStem(file).c_str());
    Add(file, *controller, true);
    return controller;
}

// Gives path ids from firstPathID upwards, first to the assets in the order they were added and
// then to the atlases. It fills both writers' tables and writes the audio resource file; the two
// serialized files themselves are not written here. The scene's references to assets resolve
// through the table filled here.
bool SceneAssets::Write(SerializedFileWriter& shared, SerializedFileWriter& scene, int32_t sharedFileIndex,
                        const core::string& folder, const char* resourceName, core::string& error, int64_t firstPathID,
                        SceneAtlasScript atlasScript)
{
    dynamic_array<uint8_t> resource(MemLabel::TempAlloc);
    int64_t pathID = firstPathID;
    // Remembered for AssetReference, which is asked later and does not see the writers.
    m_SharedFileIndex = sharedFileIndex;
    for (Asset* asset : m_Assets)
    {
        if (asset->object->Is<AudioClip>())
        {
            // Each clip is one bank of the resource file, opened at its offset by the kit.
            AudioClip& clip = *static_cast<AudioClip*>(asset->object);
            clip.m_Resource.m_Source = resourceName;
            // The offset is the number of bytes gathered so far: banks of 100 and 50 bytes lie at
            // 0 and 100. The bank is appended after this line, so the order of these steps
            // matters.
            clip.m_Resource.m_Offset = resource.size();
            clip.m_Resource.m_Size = asset->bank.size();
            clip.m_SubsoundIndex = 0;
            resource.insert(resource.end(), asset->bank.begin(), asset->bank.end());
        }
        shared.AddObject(pathID, *asset->object);
        // Lets the scene store its references to this object as the shared file's index and the
        // path id, although the scene knows just the instance id.
        scene.MapInstanceID(asset->object->GetInstanceID(), sharedFileIndex, pathID);
        // Kept for AssetReference, which takes 0 as not written yet.
        asset->pathID = pathID++;
    }
    // The atlases after their assets: kit behaviours without a game object, their script in the
    // global managers' assets.
    if (!m_Atlases.empty())
    {
        // An atlas is a behaviour and cannot be stored without its script, so the script asset has
        // to be in place before this call whenever an atlas was loaded.
        if (atlasScript.file == nullptr || atlasScript.pathID == 0)
        {
            error = "the kit's atlas class UIAtlas has no script asset";
            return false;
        }
        const int32_t scripts = shared.AddExternalReference(atlasScript.file);
        const int16_t scriptType = shared.AddScriptType(scripts, atlasScript.pathID);
        // Finds an object's path id in the scene's table, which the loop above has filled. The
        // atlas lies in the same file as its materials, so the path id is used with file index 0.
        // A missing object gives 0, an empty reference.
        auto pathOf = [&](const Object* object) {
            int32_t fileIndex = 0;
            int64_t path = 0;
            return object != nullptr && scene.LookupInstanceID(object->GetInstanceID(), fileIndex, path) ? path : 0;
        };
        for (Atlas& atlas : m_Atlases)
        {
            // The fields are stored in the order of these calls, so the names, types and order
            // have to follow the fields of the script class. The game object is empty because the
            // atlas is an asset and sits on no object.
            RawObjectBuilder raw("MonoBehaviour");
            raw.PPtr("m_GameObject", "PPtr<GameObject>", 0, 0);
            // The flag takes one byte, so padding follows before the script reference.
            raw.UInt8("m_Enabled", 1).Align();
            raw.PPtr("m_Script", "PPtr<MonoScript>", scripts, atlasScript.pathID);
            raw.String("m_Name", atlas.name.c_str());
            raw.PPtr("material", "PPtr<Material>", 0, pathOf(atlas.material));
            raw.PPtr("replacement", "PPtr<MonoBehaviour>", 0, 0);
            raw.StructArray(
                "spriteList", "UISpriteData", atlas.sprites.size(),
                [](RawObjectBuilder& element, size_t index, const void* context) {
                    // The element callback captures nothing and gets the sprite list through the
                    // context pointer, which is the last argument of this call.
                    const AtlasSprite& sprite = (*static_cast<const std::vector<AtlasSprite>*>(context))[index];
                    element.String("name", sprite.name.c_str());
                    // The names go with sprite.rect by position, in the order AtlasFromText filled
                    // it; the border names below do the same.
                    const char* names[] = {"x", "y", "width", "height"};
                    for (int i = 0; i < 4; ++i)
                        element.Int(names[i], sprite.rect[i]);
                    const char* borders[] = {"borderLeft", "borderRight", "borderTop", "borderBottom"};
                    for (int i = 0; i < 4; ++i)
                        element.Int(borders[i], sprite.border[i]);
                },
                &atlas.sprites);
            raw.Int("textureWidth", atlas.width);
            raw.Int("textureHeight", atlas.height);
            raw.Float("pixelSize", atlas.pixelSize);
            raw.PPtr("mVariantA", "PPtr<Material>", 0, pathOf(atlas.variants[0]));
            raw.PPtr("mVariantB", "PPtr<Material>", 0, pathOf(atlas.variants[1]));
            shared.AddRawObject(pathID, kClassIDMonoBehaviour, raw, scriptType);
            atlas.sharedFileIndex = sharedFileIndex;
            // Stored in the atlas for AssetReference, and counted up for the next one.
            atlas.pathID = pathID++;
        }
    }
    // The files the materials' references point into, each once.
    dynamic_array<core::string> files(MemLabel::TempAlloc);
    dynamic_array<int32_t> fileIndexes(MemLabel::TempAlloc);
    for (const ExternalObject& external : m_External)
    {
        // Stays 0 when the file has not been seen, in which case it is added once below. Two
        // materials that name the same file thus share one entry in the shared file's list.
        int32_t fileIndex = 0;
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i] == external.file)
                fileIndex = fileIndexes[i];
        if (fileIndex == 0)
        {
            fileIndex = shared.AddExternalReference(external.file.c_str());
            files.push_back(external.file);
            fileIndexes.push_back(fileIndex);
        }
        // Connects the id the material holds with the file and the path id, so that the reference
        // can be stored when the shared file is written.
        shared.MapInstanceID(external.instanceID, fileIndex, external.pathID);
    }
    if (m_Textures != nullptr && !m_Textures->WriteResources(error))
        return false;
    // Without audio clips no resource file is made, and the name passed in goes unused.
    if (resource.empty())
        return true;
    const core::string path = AppendPathName(folder, core::string(resourceName));
    if (WriteBytesToFile(resource.data(), resource.size(), path))
        return true;
    error = core::string("cannot write ") + path;
    return false;
}

// --- Components -----------------------------------------------------------------------------------

bool IsNativeComponentClass(const char* className)
{
    // Abstract classes cannot be produced. Transforms are refused too: a scene source places a
    // game object on its own line and does not add a transform as a component.
    const ClassType* type = FindTypeByName(className);
    return type != nullptr && !type->isAbstract && type->IsDerivedFrom(Component::GetClassTypeStatic()) &&
           !type->IsDerivedFrom(Transform::GetClassTypeStatic());
}

// Produces the component, resets it, attaches it and applies the settings in the order written.
// When a setting fails the result is null but the component stays on the game object, which owns
// it, so the caller must not delete it.
Component* MakeNativeComponent(GameObject& gameObject, const char* className,
                               const dynamic_array<SceneFieldValue>& settings, SceneAssets& assets, core::string& error)
{
    const ClassType* type = FindTypeByName(className);
    // A name that is no class and a class that cannot be produced both leave null here and share
    // one error.
    Object* object = type != nullptr ? Object::Produce(type, 0, MemLabel::BaseObject, kCreateObjectDefault) : nullptr;
    if (object == nullptr)
    {
        error = Format("cannot produce %s", className);
        return nullptr;
    }
    Component* component = static_cast<Component*>(object);
    // Puts the class's default values in place first, so what the settings do not name is stored
    // with its default.
    component->Reset();
    // Owned by the game object from here on, whatever the settings do. A collider is attached
    // without waking: what wakes it is its physics shape, which is never stored, and making one for
    // every collider of every scene read (all in the one physics scene) was half of a game bundle's
    // writing time.
    if (component->Is<Collider>())
    {
        gameObject.AttachComponentWithoutAwake(component);
        // Takes over the game object's flags by hand, as this way of attaching does not go through
        // AddComponentInternal.
        component->SetHideFlags(gameObject.GetHideFlags());
    }
    else
        gameObject.AddComponentInternal(component);
    // Runs after attaching, because some setters look at the game object: the bones of a skinned
    // renderer are searched from it.
    for (const SceneFieldValue& value : settings)
        if (!ApplySetting(*component, className, value, assets, error))
            return nullptr;
    return component;
}

// The render settings are no component, but they use the same tables under the fixed name
// "RenderSettings". It stops at the first value that fails, and the values before it stay applied.
bool ApplySceneRenderSettings(RenderSettings& settings, const dynamic_array<SceneFieldValue>& values, SceneAssets& assets,
                              core::string& error)
{
    for (const SceneFieldValue& value : values)
        if (!ApplySetting(settings, "RenderSettings", value, assets, error))
            return false;
    return true;
}
