/*
 * Builds the assets and engine components that a scene description names, and writes those assets
 * out. A component class has a table of setting words, and MakeNativeComponent produces the
 * component, attaches it to its game object and passes each value through ApplySetting, which
 * checks the value's type and calls the setter from the table. Asset settings go to the shared
 * SceneAssets, which turns a source file into an object on first use and hands back the same
 * object when the file is named again. SceneAssets::Write has to come after the components are
 * made, since it writes the assets gathered by then, and the SceneAssets must outlive any use of
 * those objects.
 */
#include "Runtime/Player/PlayerDataFixtureComponents.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Kits/FMOD/FMOD.h"
#include "Kits/FMOD/SoundBank.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationClip.h"
#include "Runtime/Animation/Legacy/AnimationClipSource.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Tools/SerializedFile/Meshes/MeshSource.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"

namespace
{
// --- The settings of each component class ---------------------------------------------------------
//
// A number setting takes an int or a float ("kInt" an int only, "kBool" 0 or 1); an asset setting
// a quoted file name beside the sources ("kAssetList" several, separated by commas); a colour
// setting a quoted colour text ("#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a colour name).

enum SettingKind
{
    // The kind decides which pointer of a Setting is called: kNumber, kInt and kBool go through
    // number, kAsset and kAssetList through asset, and kColor through color.
    kNumber,
    kInt,
    kBool,
    kAsset,
    // The asset setter runs once per name in the list, so it must add to the component rather than
    // replace what an earlier name set.
    kAssetList,
    kColor,
};

// Numbers arrive as doubles, so that int settings such as layer masks keep every bit.
using NumberSetter = void (*)(Component& component, double value);
using AssetSetter = bool (*)(Component& component, const core::string& file, SceneAssets& assets, core::string& error);
using ColorSetter = void (*)(Component& component, const ColorRGBAf& color);

// One row of a settings table. Just the pointer that matches the kind is called, and ApplySetting
// does not test it for null, so a new row must fill in the right one.
struct Setting
{
    // Compared as a whole and with case, so "playonawake" does not find "playOnAwake".
    const char* word;
    SettingKind kind;
    NumberSetter number;
    AssetSetter asset;
    // Defaulted so that rows without a colour can leave it out.
    ColorSetter color = nullptr;
};

// The cast is unchecked. It holds because a row is looked up by the same class name that the
// component was produced from; a table listed under the wrong class name would break it.
AudioSource& Source(Component& component) { return static_cast<AudioSource&>(component); }
Animation& Legacy(Component& component) { return static_cast<Animation&>(component); }

// The source's spatial curves hold one key when set from a scene source.
void SetOneKey(AnimationCurve& curve, float value)
{
    // A curve with a single key has the same value everywhere, so the setting acts as a constant
    // whatever the distance. Assign replaces the keys that were there with the range of one.
    const Keyframe key(0.0f, value);
    curve.Assign(&key, &key + 1);
}

// The asset setters share one contract: they return false with the error filled in by SceneAssets,
// and leave the component as it was.
bool SetSourceClip(Component& component, const core::string& file, SceneAssets& assets, core::string& error)
{
    AudioClip* clip = assets.AudioClipFromWav(file, error);
    if (clip != nullptr)
        Source(component).SetClip(clip);
    return clip != nullptr;
}

// The clip is both added to the component's clips and made the default, whereas AddAnimation below
// only adds.
bool SetDefaultAnimation(Component& component, const core::string& file, SceneAssets& assets, core::string& error)
{
    AnimationClip* clip = assets.AnimationClipFromText(file, error);
    if (clip == nullptr)
        return false;
    Legacy(component).AddClip(*clip);
    Legacy(component).SetDefaultClip(clip);
    return true;
}

bool AddAnimation(Component& component, const core::string& file, SceneAssets& assets, core::string& error)
{
    AnimationClip* clip = assets.AnimationClipFromText(file, error);
    if (clip != nullptr)
        Legacy(component).AddClip(*clip);
    return clip != nullptr;
}

// Values arrive here already checked by ApplySetting: a kBool setter sees exactly 0 or 1, and a
// kInt setter a whole number, so the casts drop no fraction.
const Setting kAudioSourceSettings[] = {
    {"clip", kAsset, nullptr, &SetSourceClip},
    {"volume", kNumber, [](Component& c, double v) { Source(c).SetVolume(v); }, nullptr},
    {"pitch", kNumber, [](Component& c, double v) { Source(c).SetPitch(v); }, nullptr},
    {"priority", kInt, [](Component& c, double v) { Source(c).SetPriority(static_cast<int32_t>(v)); }, nullptr},
    {"loop", kBool, [](Component& c, double v) { Source(c).SetLoop(v != 0.0f); }, nullptr},
    {"mute", kBool, [](Component& c, double v) { Source(c).SetMute(v != 0.0f); }, nullptr},
    {"playOnAwake", kBool, [](Component& c, double v) { Source(c).SetPlayOnAwake(v != 0.0f); }, nullptr},
    {"dopplerLevel", kNumber, [](Component& c, double v) { Source(c).SetDopplerLevel(v); }, nullptr},
    {"minDistance", kNumber, [](Component& c, double v) { Source(c).SetMinDistance(v); }, nullptr},
    {"maxDistance", kNumber, [](Component& c, double v) { Source(c).SetMaxDistance(v); }, nullptr},
    {"rolloffMode", kInt, [](Component& c, double v) { Source(c).SetRolloffMode(static_cast<int32_t>(v)); }, nullptr},
    {"panStereo", kNumber, [](Component& c, double v) { Source(c).SetPan(v); }, nullptr},
    {"spatialBlend", kNumber, [](Component& c, double v) { SetOneKey(Source(c).m_PanLevelCustomCurve, v); }, nullptr},
    // Degrees, as scripts set it; the stored curve holds the fraction of a full turn.
    {"spread", kNumber, [](Component& c, double v) { SetOneKey(Source(c).m_SpreadCustomCurve, v / 360.0f); }, nullptr},
    {"reverbZoneMix", kNumber, [](Component& c, double v) { SetOneKey(Source(c).m_ReverbZoneMixCustomCurve, v); }, nullptr},
    {"spatialize", kBool, [](Component& c, double v) { Source(c).SetSpatialize(v != 0.0f); }, nullptr},
    {"bypassEffects", kBool, [](Component& c, double v) { Source(c).SetBypassEffects(v != 0.0f); }, nullptr},
    {"bypassListenerEffects", kBool, [](Component& c, double v) { Source(c).SetBypassListenerEffects(v != 0.0f); }, nullptr},
    {"bypassReverbZones", kBool, [](Component& c, double v) { Source(c).SetBypassReverbZones(v != 0.0f); }, nullptr},
    {"ignoreListenerVolume", kBool, [](Component& c, double v) { Source(c).SetIgnoreListenerVolume(v != 0.0f); }, nullptr},
    {"ignoreListenerPause", kBool, [](Component& c, double v) { Source(c).SetIgnoreListenerPause(v != 0.0f); }, nullptr},
};

// "clip" and "clips" may name the same file; SceneAssets then gives the same AnimationClip object
// to both.
const Setting kAnimationSettings[] = {
    {"clip", kAsset, nullptr, &SetDefaultAnimation},
    {"clips", kAssetList, nullptr, &AddAnimation},
    {"playAutomatically", kBool, [](Component& c, double v) { Legacy(c).SetPlayAutomatically(v != 0.0f); }, nullptr},
    {"wrapMode", kInt, [](Component& c, double v) { Legacy(c).SetWrapMode(static_cast<int32_t>(v)); }, nullptr},
    {"cullingType", kInt, [](Component& c, double v) { Legacy(c).SetCullingType(static_cast<int32_t>(v)); }, nullptr},
    {"animatePhysics", kBool, [](Component& c, double v) { Legacy(c).SetAnimatePhysics(v != 0.0f); }, nullptr},
};

Camera& View(Component& component) { return static_cast<Camera&>(component); }
// One side of the normalized viewport rectangle (Camera.rect).
template <float Rectf::*kSide>
void SetViewportSide(Component& c, double v)
{
    // The setter takes a whole rectangle, so the current one is read, one side changed and the
    // result stored. From x 0, y 0, width 1, height 1, a rectX of 0.5 gives 0.5, 0, 1, 1, and the
    // four settings can come in any order.
    Rectf rect = View(c).GetNormalizedViewportRect();
    rect.*kSide = static_cast<float>(v);
    View(c).SetNormalizedViewportRect(rect);
}

// The stored fields, by the script properties' names; cullingMask takes the mask as a signed int (-1: every layer).
const Setting kCameraSettings[] = {
    {"fieldOfView", kNumber, [](Component& c, double v) { View(c).SetFieldOfView(static_cast<float>(v)); }, nullptr},
    {"nearClipPlane", kNumber, [](Component& c, double v) { View(c).SetNear(static_cast<float>(v)); }, nullptr},
    {"farClipPlane", kNumber, [](Component& c, double v) { View(c).SetFar(static_cast<float>(v)); }, nullptr},
    {"orthographic", kBool, [](Component& c, double v) { View(c).SetOrthographic(v != 0.0); }, nullptr},
    {"orthographicSize", kNumber, [](Component& c, double v) { View(c).SetOrthographicSize(static_cast<float>(v)); }, nullptr},
    {"depth", kNumber, [](Component& c, double v) { View(c).SetDepth(static_cast<float>(v)); }, nullptr},
    {"cullingMask", kInt, [](Component& c, double v) { View(c).SetCullingMask(static_cast<uint32_t>(static_cast<int32_t>(v))); }, nullptr},
    {"clearFlags", kInt, [](Component& c, double v) { View(c).SetClearFlags(static_cast<uint32_t>(v)); }, nullptr},
    {"renderingPath", kInt, [](Component& c, double v) { View(c).SetRenderingPath(static_cast<int32_t>(v)); }, nullptr},
    {"useOcclusionCulling", kBool, [](Component& c, double v) { View(c).SetUseOcclusionCulling(v != 0.0); }, nullptr},
    {"allowHDR", kBool, [](Component& c, double v) { View(c).SetAllowHDR(v != 0.0); }, nullptr},
    {"allowMSAA", kBool, [](Component& c, double v) { View(c).SetAllowMSAA(v != 0.0); }, nullptr},
    {"targetDisplay", kInt, [](Component& c, double v) { View(c).SetTargetDisplay(static_cast<int32_t>(v)); }, nullptr},
    {"rectX", kNumber, &SetViewportSide<&Rectf::x>, nullptr},
    {"rectY", kNumber, &SetViewportSide<&Rectf::y>, nullptr},
    {"rectWidth", kNumber, &SetViewportSide<&Rectf::width>, nullptr},
    {"rectHeight", kNumber, &SetViewportSide<&Rectf::height>, nullptr},
};

// The mesh is stored as a PPtr to an object that SceneAssets keeps, so the filter does not become
// its owner.
bool SetFilterMesh(Component& component, const core::string& file, SceneAssets& assets, core::string& error)
{
    Mesh* mesh = assets.MeshFromText(file, error);
    if (mesh != nullptr)
        static_cast<MeshFilter&>(component).SetSharedMesh(PPtr<Mesh>(mesh));
    return mesh != nullptr;
}

MeshRenderer& MeshRendererOf(Component& component) { return static_cast<MeshRenderer&>(component); }

const Setting kMeshFilterSettings[] = {
    {"mesh", kAsset, nullptr, &SetFilterMesh},
};

const Setting kMeshRendererSettings[] = {
    {"enabled", kBool, [](Component& c, double v) { MeshRendererOf(c).SetEnabled(v != 0.0); }, nullptr},
    {"castShadows", kInt, [](Component& c, double v) { MeshRendererOf(c).SetShadowCastingMode(static_cast<int32_t>(v)); }, nullptr},
    {"receiveShadows", kBool, [](Component& c, double v) { MeshRendererOf(c).SetReceiveShadows(v != 0.0f); }, nullptr},
    {"sortingOrder", kInt, [](Component& c, double v) { MeshRendererOf(c).SetSortingOrder(static_cast<int32_t>(v)); }, nullptr},
};

Light& Lamp(Component& component) { return static_cast<Light&>(component); }

// type: 0 spot, 1 directional, 2 point, 3 area; values are stored as a script sets them and
// clamped when the scene loads.
const Setting kLightSettings[] = {
    {"type", kInt, [](Component& c, double v) { Lamp(c).SetLightType(static_cast<int32_t>(v)); }, nullptr},
    {"color", kColor, nullptr, nullptr, [](Component& c, const ColorRGBAf& v) { Lamp(c).SetColor(v); }},
    {"intensity", kNumber, [](Component& c, double v) { Lamp(c).SetIntensity(static_cast<float>(v)); }, nullptr},
    {"range", kNumber, [](Component& c, double v) { Lamp(c).SetRange(static_cast<float>(v)); }, nullptr},
    {"spotAngle", kNumber, [](Component& c, double v) { Lamp(c).SetSpotAngle(static_cast<float>(v)); }, nullptr},
    {"renderMode", kInt, [](Component& c, double v) { Lamp(c).SetRenderMode(static_cast<int32_t>(v)); }, nullptr},
    {"shadows", kInt, [](Component& c, double v) { Lamp(c).SetShadows(static_cast<int32_t>(v)); }, nullptr},
    {"cullingMask", kInt, [](Component& c, double v) { Lamp(c).SetCullingMask(static_cast<uint32_t>(static_cast<int32_t>(v))); }, nullptr},
};

// Ties a class name to its table. The name must match the one used in the scene source, as it is
// compared by text.
struct ComponentSettings
{
    const char* className;
    const Setting* settings;
    size_t count;
};

// The count is deduced from the array itself, so adding a row to a table needs no change
// elsewhere.
template <size_t N>
constexpr ComponentSettings Row(const char* className, const Setting (&settings)[N])
{
    return ComponentSettings{className, settings, N};
}

// Components without a row take no settings.
const ComponentSettings kComponentSettings[] = {
    Row("AudioSource", kAudioSourceSettings),
    Row("Animation", kAnimationSettings),
    Row("Camera", kCameraSettings),
    Row("Light", kLightSettings),
    Row("MeshFilter", kMeshFilterSettings),
    Row("MeshRenderer", kMeshRendererSettings),
};

// Gives null both for a class without a row and for a word its table lacks; the caller reports the
// two alike. The result points into a static table and stays valid.
const Setting* FindSetting(const char* className, const core::string& word)
{
    for (const ComponentSettings& row : kComponentSettings)
        if (std::strcmp(row.className, className) == 0)
            for (size_t i = 0; i < row.count; ++i)
                if (word == row.settings[i].word)
                    return &row.settings[i];
    return nullptr;
}

// Works in three steps: find the row, check that the value has the type the row wants, then call
// the matching setter. The type check comes before any setter, so a value of the wrong type never
// changes the component.
bool ApplySetting(Component& component, const char* className, const SceneFieldValue& value, SceneAssets& assets,
                  core::string& error)
{
    const Setting* setting = FindSetting(className, value.name);
    if (setting == nullptr)
    {
        error = Format("%s has no setting '%s'", className, value.name.c_str());
        return false;
    }
    const bool isNumber = value.kind != SceneFieldValue::kString;
    // Every kind that is not an asset, asset list or colour counts as numeric, so a new kind that
    // takes text has to be added here as well.
    const bool wantsNumber = setting->kind != kAsset && setting->kind != kAssetList && setting->kind != kColor;
    const char* expected = setting->kind == kInt     ? "an int"
                           : setting->kind == kBool  ? "0 or 1"
                           : setting->kind == kColor ? "a quoted colour"
                           : wantsNumber             ? "a number"
                                                     : "a quoted file name";
    // There is no rounding or conversion: a kInt setting refuses 2.0 though it is whole, and a
    // kBool setting refuses both 2 and 1.0. A kNumber setting takes 2 as well as 2.5.
    if (isNumber != wantsNumber || (setting->kind == kInt && value.kind != SceneFieldValue::kInt) ||
        (setting->kind == kBool && (value.kind != SceneFieldValue::kInt || (value.intValue != 0 && value.intValue != 1))))
    {
        error = Format("%s setting '%s' takes %s", className, value.name.c_str(), expected);
        return false;
    }
    if (wantsNumber)
    {
        // Ints are widened to double to fit the one setter type. A cullingMask of -1 arrives as
        // -1.0, and its setter goes through int32_t before uint32_t to get 0xFFFFFFFF, because
        // converting a negative double straight to an unsigned type is undefined.
        setting->number(component, value.kind == SceneFieldValue::kInt ? static_cast<double>(value.intValue) : value.floatValue);
        return true;
    }
    if (setting->kind == kColor)
    {
        // The text is parsed to 8 bits per channel first, so the stored colour has that precision:
        // the green of "#ff8000" is 128 of 255, about 0.502.
        ColorRGBA32 color;
        if (!ColorFromString(value.text, color))
        {
            error = Format("%s setting '%s' has an unknown colour \"%s\"", className, value.name.c_str(), value.text.c_str());
            return false;
        }
        setting->color(component, color.ToColorRGBAf());
        return true;
    }
    if (setting->kind == kAsset)
        return setting->asset(component, value.text, assets, error);
    // For "a,b" the first pass takes "a" and moves start to 2; the second finds no comma, uses the
    // end of the text (3), takes "b" and sets start to 4, which ends the loop. Names are not
    // trimmed, so a space after a comma becomes part of the file name.
    size_t start = 0;
    // The test is <= so that an empty text or a trailing comma still gives one empty name, which
    // SceneAssets refuses as unreadable, instead of being passed over silently.
    while (start <= value.text.size())
    {
        size_t comma = value.text.find(',', start);
        if (comma == core::string::npos)
            comma = value.text.size();
        // Stops at the first name that fails; the assets before it have already been added to the
        // component.
        if (!setting->asset(component, core::string(value.text.c_str() + start, comma - start), assets, error))
            return false;
        start = comma + 1;
    }
    return true;
}

// The file's decoded format through the audio kit (which also proves that the player can read it).
struct DecodedFormat
{
    // Zero stands for not known: a decode with no channels or no frequency is refused.
    int channels = 0;
    int frequency = 0;
    int bits = 0;
    // Counted in PCM samples per channel, so stereo does not double it.
    unsigned frames = 0;
};

// Opens the bytes as a sound in a short-lived FMOD system and reads the format from it. On false
// the reason is set, and format must not be used, as it may be partly filled.
bool DecodeWithKit(const dynamic_array<uint8_t>& bytes, DecodedFormat& format, core::string& reason)
{
    FMOD::System* system = nullptr;
    if (FMOD::System_Create(&system) != FMOD_OK)
    {
        reason = "the audio kit did not start";
        return false;
    }
    bool decoded = false;
    // The no-sound, non-real-time output is chosen before init, so decoding needs no audio device.
    // One channel is enough because nothing is played.
    if (system->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT) == FMOD_OK && system->init(1, FMOD_INIT_NORMAL, nullptr) == FMOD_OK)
    {
        FMOD_CREATESOUNDEXINFO ex{};
        // FMOD checks cbsize to tell which layout of the structure it was given, and needs length
        // because a memory block has no end of its own.
        ex.cbsize = sizeof(ex);
        ex.length = static_cast<unsigned>(bytes.size());
        ex.suggestedsoundtype = FMOD_SOUND_TYPE_WAV;
        FMOD::Sound* sound = nullptr;
        // FMOD_OPENMEMORY_POINT makes FMOD read from the caller's buffer instead of a copy, so
        // bytes must stay alive and unchanged until the sound is released, which happens before
        // this function returns.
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
        // The suggested type is only a hint about which codec to try first, so the type that FMOD
        // really found is checked too; another format that opens without error is still refused.
        decoded = result == FMOD_OK && type == FMOD_SOUND_TYPE_WAV && format.channels > 0 && format.frequency > 0;
        if (!decoded)
            reason = result != FMOD_OK ? core::string(FMOD_ErrorString(result)) : core::string("not a WAV file");
    }
    else
        reason = "the audio kit did not start";
    // Reached whether or not the set-up or the decoding worked, so the system is released on each
    // path after its creation.
    system->release();
    return decoded;
}

// Drops the last extension only: "step.one.wav" gives "step.one". A name without a dot, or whose
// only dot comes first, as in ".wav", is kept whole so that the result does not become empty.
core::string FileStem(const core::string& file)
{
    core::string name = GetLastPathNameComponent(file);
    const size_t dot = name.rfind('.');
    return dot == core::string::npos || dot == 0 ? name : core::string(name.c_str(), dot);
}
}  // namespace

// --- Assets ---------------------------------------------------------------------------------------

SceneAssets::~SceneAssets()
{
    // Deletes the objects marked as owned, and each Asset record with its bank. Meshes are marked
    // as not owned and are left to m_Meshes, which goes after the loop.
    for (Asset* asset : m_Assets)
    {
        if (asset->owned)
            Object::Delete(asset->object);
        VEXRA_DELETE(asset, MemLabel::TempAlloc);
    }
    if (m_Meshes != nullptr)
        VEXRA_DELETE(m_Meshes, MemLabel::TempAlloc);
}

// Returns the mesh already made from this file, or reads and builds it. On failure nothing is
// recorded, so a later use of the same name tries again.
Mesh* SceneAssets::MeshFromText(const core::string& file, core::string& error)
{
    // Reuse returns null with the error set when the file was first used as another kind, and the
    // cast passes that null on.
    if (Asset* asset = Find(file))
        return static_cast<Mesh*>(Reuse(*asset, Mesh::GetClassTypeStatic(), "another kind of asset, not a mesh", error));
    core::string text;
    if (file.empty() || !ReadStringFromFile(&text, AppendPathName(m_Sources, file)))
    {
        error = Format("cannot read the mesh '%s'", file.c_str());
        return nullptr;
    }
    // The set is created on the first mesh and kept, so that later meshes are made by the same
    // one.
    if (m_Meshes == nullptr)
        m_Meshes = VEXRA_NEW(MeshSourceSet, MemLabel::TempAlloc)();
    Mesh* mesh = m_Meshes->Make(text, file, error);
    if (mesh == nullptr)
        return nullptr;
    Asset* asset = VEXRA_NEW(Asset, MemLabel::TempAlloc)();
    asset->file = file;
    asset->object = mesh;
    // The mesh came out of m_Meshes, so the destructor must not delete it through this record.
    asset->owned = false;
    m_Assets.push_back(asset);
    return mesh;
}

// Matches the name as it was written, without normalising the path, so "a.wav" and "./a.wav"
// become two assets.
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
    // This check is what makes the callers' static_cast valid.
    if (asset.object->IsDerivedFrom(type))
        return asset.object;
    error = Format("'%s' is %s", asset.file.c_str(), otherKind);
    return nullptr;
}

// The WAV is decoded only to learn its format; what is stored for the player is the file's own
// bytes wrapped in a sound bank. The clip is produced after every check has passed, so the failure
// returns have no object to clean up.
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
    // The kit opens 32-bit ranges of a file.
    if (text.size() > 0xFFFFFFF0u)
    {
        error = Format("the audio file '%s' is too large", file.c_str());
        return nullptr;
    }
    // The size check above must come first, since DecodeWithKit narrows the length to unsigned.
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
    // Length in seconds: 22050 frames at 44100 Hz give 0.5. The frequency cannot be zero here, as
    // DecodeWithKit refuses that.
    clip->m_Length = static_cast<float>(format.frames) / static_cast<float>(format.frequency);
    clip->m_LoadType = SampleClip::kDecompressOnLoad;
    clip->m_CompressionFormat = 0;
    clip->m_PreloadAudioData = true;
    Asset* asset = VEXRA_NEW(Asset, MemLabel::TempAlloc)();
    asset->file = file;
    asset->object = clip;
    const std::vector<uint8_t> bank = fmodkit::WriteBank({std::vector<uint8_t>(bytes.begin(), bytes.end())},
                                                         {fmodkit::kBankEntryEncoded});
    // The bank waits in the record until Write, because its place in the resource file depends on
    // the clips before it.
    asset->bank.assign(bank.data(), bank.data() + bank.size());
    m_Assets.push_back(asset);
    return clip;
}

AnimationClip* SceneAssets::AnimationClipFromText(const core::string& file, core::string& error)
{
    if (Asset* asset = Find(file))
        return static_cast<AnimationClip*>(
            Reuse(*asset, AnimationClip::GetClassTypeStatic(), "an audio clip, not an animation clip", error));
    core::string text;
    if (file.empty() || !ReadStringFromFile(&text, AppendPathName(m_Sources, file)))
    {
        error = Format("cannot read the animation clip '%s'", file.c_str());
        return nullptr;
    }
    // Splits the text into numbered lines for the parser. Empty lines are kept so that the numbers
    // match the file: "a", an empty line and "b" become 1, 2 and 3. A newline at the very end adds
    // no further line.
    std::vector<std::pair<int, std::string>> lines;
    size_t start = 0;
    for (int number = 1; start < text.size(); ++number)
    {
        size_t end = text.find('\n', start);
        if (end == core::string::npos)
            end = text.size();
        lines.emplace_back(number, std::string(text.c_str() + start, end - start));
        start = end + 1;
    }
    AnimationClip* clip = Object::Produce<AnimationClip>();
    core::string reason;
    if (!ReadAnimationClipSource(lines, *clip, reason))
    {
        // The clip is not yet recorded in m_Assets, so the destructor would not find it and it has
        // to be deleted here.
        Object::Delete(clip);
        error = Format("%s %s", file.c_str(), reason.c_str());
        return nullptr;
    }
    // A name given in the source wins; the file name is used only when the clip is still unnamed.
    if (clip->GetName()[0] == '\0')
        clip->SetName(FileStem(file).c_str());
    Asset* asset = VEXRA_NEW(Asset, MemLabel::TempAlloc)();
    asset->file = file;
    asset->object = clip;
    m_Assets.push_back(asset);
    return clip;
}

// Adds each asset to the shared file and tells the scene's writer where to find it. The banks of
// all audio clips are joined into one resource file, written at the end; the return value is false
// only when that write fails.
bool SceneAssets::Write(SerializedFileWriter& shared, SerializedFileWriter& scene, int32_t sharedFileIndex,
                        const core::string& folder, const char* resourceName, core::string& error)
{
    dynamic_array<uint8_t> resource(MemLabel::TempAlloc);
    // Path ids follow the order in which the assets were first named: 2, 3, 4 and so on. Naming
    // files in another order therefore changes the ids in the output.
    int64_t pathID = 2;
    for (Asset* asset : m_Assets)
    {
        if (asset->object->Is<AudioClip>())
        {
            // Each clip is one bank of the resource file, opened at its offset by the kit.
            AudioClip& clip = *static_cast<AudioClip*>(asset->object);
            // These fields are set before AddObject, so the clip already knows its resource when
            // it is handed to the writer. The offset is the size so far, taken before the bank is
            // appended: banks of 100 and 40 bytes get offsets 0 and 100.
            clip.m_Resource.m_Source = resourceName;
            clip.m_Resource.m_Offset = resource.size();
            clip.m_Resource.m_Size = asset->bank.size();
            clip.m_SubsoundIndex = 0;
            resource.insert(resource.end(), asset->bank.begin(), asset->bank.end());
        }
        shared.AddObject(pathID, *asset->object);
        // Keyed by instance id, which is how a reference from a scene component to this asset can
        // be turned into the shared file's index and the path id.
        scene.MapInstanceID(asset->object->GetInstanceID(), sharedFileIndex, pathID);
        ++pathID;
    }
    // Without audio clips there is no resource file to write, and that counts as success.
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
    // An unknown name gives a null type and so false. Abstract classes are refused because no
    // instance can be made, and Transform and the classes derived from it are refused although
    // they are components.
    const ClassType* type = FindTypeByName(className);
    return type != nullptr && !type->isAbstract && type->IsDerivedFrom(Component::GetClassTypeStatic()) &&
           !type->IsDerivedFrom(Transform::GetClassTypeStatic());
}

// Expects a name that IsNativeComponentClass accepts: the cast to Component below is not checked.
// Null means an error, but not that the game object is unchanged.
Component* MakeNativeComponent(GameObject& gameObject, const char* className,
                               const dynamic_array<SceneFieldValue>& settings, SceneAssets& assets, core::string& error)
{
    const ClassType* type = FindTypeByName(className);
    Object* object = type != nullptr ? Object::Produce(type, 0, MemLabel::BaseObject, kCreateObjectDefault) : nullptr;
    if (object == nullptr)
    {
        error = Format("cannot produce %s", className);
        return nullptr;
    }
    Component* component = static_cast<Component*>(object);
    // Reset has to come before the settings, as it would otherwise put defaults over them.
    component->Reset();
    // Owned by the game object from here on, whatever the settings do.
    gameObject.AddComponentInternal(component);
    // Settings are applied in the order given, so a later value for the same word wins. At the
    // first failure the component stays attached with the settings made so far, and the caller
    // must not delete it.
    for (const SceneFieldValue& value : settings)
        if (!ApplySetting(*component, className, value, assets, error))
            return nullptr;
    return component;
}
