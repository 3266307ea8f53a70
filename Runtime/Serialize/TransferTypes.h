#pragma once
// The constants of the transfer protocol, shared by every transfer kind and every persistent
// class: transfer kinds, transfer option bits and the meta flags carried by each field.
// Kept free of includes beyond <cstdint>: every persistent class includes it.
#include <cstdint>

// The transfer kinds. The values are the kind ids under which per-kind tables (script field
// handlers, converter tables) are registered.
enum TransferKind : uint8_t
{
    kTransferKindNone = 0,
    kTransferKindBinaryRead = 1,         // StreamedBinaryRead, native byte order
    kTransferKindSwappedBinaryRead = 2,  // StreamedBinaryRead over big-endian (other-order) data
    kTransferKindBinaryWrite = 3,        // StreamedBinaryWrite
    kTransferKindCheckedBinaryRead = 5,  // reads against a stored type tree
    kTransferKindTypeTreeBuild = 6,      // builds the type tree of a class
    kTransferKindRemapPPtr = 7,          // RemapPPtrTransfer
    kTransferKindJsonWrite = 8,
    kTransferKindJsonRead = 9,
};

// Option bits of a transfer (uint32), set by whoever starts the transfer and read by transfer
// functions. Bits the serialization core only carries are named by their callers' use.
using TransferOptions = uint32_t;
enum : uint32_t
{
    kNoTransferOptions = 0,
    // The object is read from or written to a serialized file: persistent pointers travel as
    // file identifiers (file index, path id) instead of instance ids.
    kReadWriteFromSerializedFile = 1u << 0,   // 0x1
    // Only the data kept in meta files; fields with kIgnoreInMetaFiles are skipped.
    kTransferMetaDataOnly = 1u << 1,          // 0x2
    // Type-tree building: nodes whose meta flags hold kDebugPropertyMask get index -1.
    kIgnoreDebugPropertiesForIndex = 1u << 5, // 0x20
    // Components skip their "m_GameObject" link.
    kSkipComponentGameObject = 1u << 6,       // 0x40
    // The script serialization callbacks are not run.
    kDontRunSerializationCallbacks = 1u << 7, // 0x80
    // Set on every serialized file's transfers (player data).
    kSerializeGameRelease = 1u << 8,          // 0x100
    // The stored data is of the other byte order (big-endian on this machine).
    kSwapEndianess = 1u << 9,                 // 0x200
    // The type tree built for the comparison with a stored layout.
    kStoredLayoutComparison = 1u << 13,       // 0x2000
    // Object cloning: the fields that link objects ("m_Component", "m_GameObject", "m_Children",
    // "m_Father") are skipped.
    kSkipObjectLinks = 1u << 14,              // 0x4000
    // The transfer runs on the loading thread: persistent pointers resolve without loading
    // further objects from storage.
    kThreadedSerialization = 1u << 23,        // 0x800000
    // The file is a built-in resources file.
    kIsBuiltinResourcesFile = 1u << 24,       // 0x1000000
    // The unused-asset collection's pointer-remapping pass that gathers what is still referenced:
    // managers that keep assets only on request (the shader name map) hide them from it, and data
    // it needs no references of (a clip's compressed rotation curves) is not expanded.
    kGatherReferencedAssets = 1u << 25,       // 0x2000000
    // Object cloning's reads (together with kSkipObjectLinks and kDontRunSerializationCallbacks:
    // 0x10004080).
    kCloneObjectRead = 1u << 28,              // 0x10000000
};

// Meta flags (uint32) travel with every field: Transfer(value, name, metaFlags).
using TransferMetaFlags = uint32_t;
enum : uint32_t
{
    kNoTransferFlags = 0,
    // Hidden from inspection: "m_FileID", "m_PathID", a string's "Array", "m_Father".
    kHideInEditorMask = 1u << 0,              // 0x1
    kNotEditableMask = 1u << 4,               // 0x10
    // A link that owns its target: with kHideInEditorMask on "m_Component", "m_GameObject" and
    // "m_Children" (0x41).
    kStrongPPtrMask = 1u << 6,                // 0x40
    // An integer stored in 8 bits that means a boolean.
    kTreatIntegerValueAsBoolean = 1u << 8,    // 0x100
    // A debug-only property (see kIgnoreDebugPropertiesForIndex).
    kDebugPropertyMask = 1u << 12,            // 0x1000
    // The stream is aligned to a multiple of 4 after the field.
    kAlignBytesFlag = 1u << 14,               // 0x4000
    // Some descendant of the node aligns the stream.
    kAnyChildUsesAlignBytesFlag = 1u << 15,   // 0x8000
    // Skipped under kTransferMetaDataOnly.
    kIgnoreInMetaFiles = 1u << 19,            // 0x80000
    // Small value types (vectors, quaternions) mark their own node with it.
    kTransferAsCompactValue = 1u << 21,       // 0x200000
    // A setting that animation curves never bind (an animator's own flags).
    kDontAnimate = 1u << 23,                  // 0x800000
    // A 64-bit value stored as hexadecimal text (text transfers).
    kTransferHex64 = 1u << 24,                // 0x1000000
    // A character (text transfers).
    kCharPropertyMask = 1u << 25,             // 0x2000000
};

// Link fields between game objects and components.
inline constexpr TransferMetaFlags kObjectLinkMetaFlags = kHideInEditorMask | kStrongPPtrMask;  // 0x41
// The build target of a writer that is not producing data for another target.
inline constexpr int kNoBuildTarget = -2;

// A persistent pointer as a serialized file stores it: 12 bytes, m_FileID then m_PathID.
struct SerializedObjectIdentifier
{
    int32_t fileID = 0;
    int64_t pathID = 0;
};
inline constexpr int kPPtrStreamedSize = 12;  // int32 m_FileID + int64 m_PathID, no padding

// Converts persistent pointers between instance ids and file identifiers for transfers with
// kReadWriteFromSerializedFile. The serialized-file layer installs one on its transfers; without
// one the instance id travels in m_FileID and m_PathID is 0.
class SerializedObjectIdentifierConverter
{
public:
    virtual ~SerializedObjectIdentifierConverter() = default;
    virtual SerializedObjectIdentifier InstanceIDToSerializedObjectIdentifier(int32_t instanceID) = 0;
    virtual int32_t SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier) = 0;
};
