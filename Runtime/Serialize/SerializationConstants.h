#pragma once
// What stored content depends on, in one place. Serialized files written by this engine and by our
// own writer tool hold these values; changing any of them breaks every file and fixture made
// before the change, so each one is pinned by a static assertion here or by the serialization
// tests (the class-id table against the player's class list).
//
// - the common-string buffer (CommonString.h): its offsets are stored in every type tree;
// - the engine version and build-revision strings checked against files without type trees;
// - the build target this player accepts;
// - the format versions read, and the class ids that the file format itself names.
#include <cstdint>

#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Serialize/CommonString.h"

// Common-string offsets stored in type trees (name offsets with the top bit set).
inline constexpr uint32_t kCommonStringOffsetFlag = 0x80000000u;
static_assert(kCommonStringBufferSize == 1058 && kCommonStringCount == 102);
static_assert(CommonStringOffset("int") == 222);
static_assert(CommonStringOffset("data") == 106);
static_assert(CommonStringOffset("size") == 795);
static_assert(CommonStringOffset("string") == 840);
static_assert(CommonStringOffset("char") == 81);
static_assert(CommonStringOffset("SInt32") == 807);
static_assert(CommonStringOffset("UInt32") == 914);
static_assert(CommonStringOffset("m_Script") == 490);
static_assert(CommonStringOffset("PPtr<Object>") == 633);
static_assert(CommonStringOffset("TypelessData") == 894);

// The engine version string (kEngineVersionString, Runtime/Core/Utilities/VersionNumber.h) is
// written into the metadata of serialized files and compared with files that carry no type trees;
// the build-revision string is compared with the second line of a two-line stored version.
inline constexpr const char kEngineBuildRevisionString[] = "2";
// The build target of this player; files made for another target are refused.
inline constexpr int32_t kPlayerBuildTarget = 9;
// The target value of a writer that produces data for no other build target.
inline constexpr int32_t kRunningBuildTarget = -2;

// Serialized-file format versions.
enum : uint32_t
{
    kSerializedFileVersionRefused = 1,  // refused as corrupt although below the newest
    kSerializedFileFirstHeaderVersion = 9,  // header holds data offset and endianness from here
    kSerializedFileNewestVersion = 17,
    kSerializedFileHeaderSize = 20,
};

// Class ids the file format itself names (the rest of the class-id table is in
// kFrozenClassIDTable below).
enum : int32_t
{
    kClassIDMonoBehaviour = 114,
    kClassIDMonoScript = 115,
    // Class remapping on load (stored id -> read as).
    kClassIDBuiltinScriptReplacement = 218,
    kClassIDRemap241To = 240,
    kClassIDRemap243To = 273,
    kClassIDRemap245To = 272,
    kClassIDRemap1011To = 319,
    kClassIDRemap1046To = 1055,
};
// The local id of the built-in script that is replaced by class 218, and how the built-in
// resources file is recognised among external references.
inline constexpr int64_t kBuiltinReplacedScriptLocalID = 12000;
inline constexpr uint32_t kBuiltinResourcesGUID[4] = {0, 0, 14, 0};
inline constexpr const char kBuiltinResourcesPath[] = "library/vexra default resources";
inline constexpr const char kBuiltinEditorResourcesPath[] = "library/vexra editor resources";
inline constexpr const char kBuiltinExtraResourcesPath[] = "Resources/vexra_builtin_extra";

// The class ids stored files use for the engine classes, by name. The player's class list must
// agree with every row (checked by the serialization tests).
struct FrozenClassID
{
    int32_t classID;
    const char* name;
};
inline constexpr FrozenClassID kFrozenClassIDTable[] = {
    {1, "GameObject"},       {2, "Component"},        {3, "LevelGameManager"}, {4, "Transform"},
    {6, "GlobalGameManager"}, {8, "Behaviour"},       {9, "GameManager"},      {18, "EditorExtension"},
    {20, "Camera"},          {21, "Material"},        {25, "Renderer"},        {27, "Texture"},
    {28, "Texture2D"},       {33, "MeshFilter"},      {43, "Mesh"},            {47, "QualitySettings"},
    {48, "Shader"},          {49, "TextAsset"},       {50, "Rigidbody2D"},     {53, "Collider2D"},
    {54, "Rigidbody"},       {56, "Collider"},        {65, "BoxCollider"},     {83, "AudioClip"},
    {104, "RenderSettings"}, {108, "Light"},          {114, "MonoBehaviour"},  {115, "MonoScript"},
    {130, "NamedObject"},    {135, "SphereCollider"}, {213, "Sprite"},         {224, "RectTransform"},
};
