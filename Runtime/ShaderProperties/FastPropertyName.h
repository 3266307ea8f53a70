#pragma once
// Shader property names resolved once to 32-bit ids; sheets, materials and the device compare ids,
// never texts.
//
//     static FastPropertyName s_Color = {"_Color"};   // resolved at start-up (pending until then)
//     FastPropertyName name; name.Init(text);          // resolved now once the registry exists
//     sheet.SetVector(name.index, ...);  name.GetName();
//
// Id format (a content contract: compiled shaders and saved data hold these numbers):
//   -1                      no name ("<noninit>")
//   top bits 00             ordinary name, the low 30 bits its position in the name list (the
//                           empty name is 0, later names follow in the order of first resolution)
//   top bits 01, 10, 11     built-in vector, matrix or texture parameter, the low 30 bits its index
//                           in the frozen lists of BuiltinShaderParams.h
//
// Names resolved before start-up (statics) are recorded in a fixed table of 500 (id address, text)
// pairs and resolved by InitializeFastPropertyNames, in the order recorded; their texts must live
// until then (string literals). Names past the table stay -1 and start-up reports them.
// After start-up Init, GetName and InitFromNameHash may run on any thread (one reader-writer lock).
#include <cstdint>

inline constexpr int32_t kFastPropertyNameUninitialized = -1;

namespace FastPropertyNameBits
{
inline constexpr uint32_t kKindMask = 0xC0000000u;
inline constexpr uint32_t kIndexMask = 0x3FFFFFFFu;
inline constexpr uint32_t kVector = 0x40000000u;
inline constexpr uint32_t kMatrix = 0x80000000u;
inline constexpr uint32_t kTexture = 0xC0000000u;
inline constexpr int32_t kPendingCapacity = 500;
}  // namespace FastPropertyNameBits

struct FastPropertyName
{
    int32_t index = kFastPropertyNameUninitialized;

    constexpr FastPropertyName() = default;
    // Resolves at once when the registry exists, else records the name as pending.
    FastPropertyName(const char* name) { Init(name); }   // NOLINT: names are written as texts

    void Init(const char* name);
    // The text of the id ("<noninit>" for -1 and ids never handed out); valid until clean-up.
    const char* GetName() const;
    // The id of the last registered name (in byte-wise order) whose ShaderPropertyNameHash is hash,
    // or -1.
    void InitFromNameHash(uint32_t hash);

    bool IsValid() const { return index != kFastPropertyNameUninitialized; }
    bool IsBuiltin() const { return index != -1 && (static_cast<uint32_t>(index) & FastPropertyNameBits::kKindMask) != 0; }
    bool IsBuiltinVector() const { return index != -1 && (static_cast<uint32_t>(index) & FastPropertyNameBits::kKindMask) == FastPropertyNameBits::kVector; }
    bool IsBuiltinMatrix() const { return index != -1 && (static_cast<uint32_t>(index) & FastPropertyNameBits::kKindMask) == FastPropertyNameBits::kMatrix; }
    bool IsBuiltinTexture() const { return index != -1 && (static_cast<uint32_t>(index) & FastPropertyNameBits::kKindMask) == FastPropertyNameBits::kTexture; }
    int32_t BuiltinIndex() const { return static_cast<int32_t>(static_cast<uint32_t>(index) & FastPropertyNameBits::kIndexMask); }

    friend bool operator==(const FastPropertyName& a, const FastPropertyName& b) { return a.index == b.index; }
};

// The 28-bit name hash of material animation bindings: CRC-32 of the text, top four bits cleared.
uint32_t ShaderPropertyNameHash(const char* name);

// Start-up: builds the built-in lists, creates the registry, gives the empty name id 0 and resolves
// the pending names. Clean-up frees the registry; names resolved afterwards are never processed.
void InitializeFastPropertyNames();
void CleanupFastPropertyNames();
bool FastPropertyNamesInitialized();
// Names that arrived while the pending table was full (they kept -1).
int32_t GetDroppedPendingPropertyNameCount();

namespace ShaderPropertyName
{
// The first built-in id. Built-in and special names are -1 and the ids with either top bit set:
// vector ids from this value up, matrix and texture ids negative as 32-bit values.
inline constexpr int32_t kBuiltinFirst = 0x40000000;
// Whether the id is a registered name that property sheets hold values of: neither -1 nor a
// built-in id of any kind.
inline constexpr bool IsSheetNameID(int32_t id) { return id >= 0 && id < kBuiltinFirst; }
// The id of a name, resolved now (the registry is made on first use when start-up has not run);
// -1 for a null name.
int32_t Find(const char* name);
// The name of an id ("<noninit>" when unknown).
const char* GetName(int32_t id);
}  // namespace ShaderPropertyName
