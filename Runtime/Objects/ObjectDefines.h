#pragma once
// Small shared definitions of the object model: hide flags, awake modes, the flags-word layout
// and the event kinds. Light on purpose: included through BaseObject.h by every engine class.
#include <cstdint>

// Hide flags, stored in bits 13-19 of an object's flags word.
enum HideFlags : uint32_t
{
    kHideFlagsNone = 0,
    kHideInHierarchy = 1 << 0,
    kHideInInspector = 1 << 1,
    kDontSaveInEditor = 1 << 2,
    kNotEditable = 1 << 3,
    kDontSaveInBuild = 1 << 4,
    kDontUnloadUnusedAsset = 1 << 5,
    kDontSave = kDontSaveInEditor | kDontSaveInBuild | kDontUnloadUnusedAsset,
    kHideAndDontSave = kHideInHierarchy | kNotEditable | kDontSave,
    kHideFlagsMask = 0x7F,
};

// Modes handed to Object::AwakeFromLoad.
enum AwakeFromLoadMode : int32_t
{
    kDefaultAwakeFromLoad = 0,
    kDidLoadFromDisk = 3,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,
    kActivateAwakeFromLoad = 8,
};

// Event kinds passed to event callbacks; kinds other than kWillDestroyEvent are chosen by callers.
enum ObjectEventKind : int32_t
{
    kWillDestroyEvent = 2,
};

// Layout of the 32-bit flags word of every object.
namespace ObjectFlags
{
inline constexpr uint32_t kMemLabelBits = 11;
inline constexpr uint32_t kMemLabelMask = (1u << kMemLabelBits) - 1;   // bits 0-10
inline constexpr uint32_t kHideFlagsShift = 13;
inline constexpr uint32_t kHideFlagsBits = 7;                          // bits 13-19
inline constexpr uint32_t kHideFlagsFieldMask = ((1u << kHideFlagsBits) - 1) << kHideFlagsShift;
inline constexpr uint32_t kPersistentBit = 1u << 20;
inline constexpr uint32_t kClassIndexShift = 21;
inline constexpr uint32_t kClassIndexBits = 11;                        // bits 21-31
inline constexpr uint32_t kClassIndexMask = ((1u << kClassIndexBits) - 1);
inline constexpr uint32_t kClassIndexFieldMask = kClassIndexMask << kClassIndexShift;
inline constexpr uint32_t kUnregisteredClassIndex = kClassIndexMask;   // all ones
}  // namespace ObjectFlags
static_assert(ObjectFlags::kClassIndexFieldMask == 0xFFE00000u);
static_assert(ObjectFlags::kHideFlagsFieldMask == 0x000FE000u);

// The two keys the instance-id map reserves; neither is ever an object's instance id.
inline constexpr int32_t kInstanceIDMapEmptyKey = -1;
inline constexpr int32_t kInstanceIDMapDeletedKey = -2;
// The first run-time instance id; the counter starts 2 above it.
inline constexpr int32_t kFirstRuntimeInstanceID = -12;
