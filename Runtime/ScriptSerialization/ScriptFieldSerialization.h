#pragma once
// Serialization of script fields: the fields of a managed object travel through every transfer
// kind (stream read, swapped read, write, checked read, type-tree build, pointer remap, and the JSON
// reader and writer) like the fields of an engine class.
//
// A script class is compiled once per transfer key into a flat ScriptFieldCommandList, one command
// per serializable field in field order (base classes first), each calling the handler that the
// kind's ScriptFieldHandlerTable holds for the field's class; nested classes are followed by their
// own commands. Transferring an object then only runs its list:
//
//     InstallScriptFieldSerialization();                   // at start-up: the scripting manager
//                                                          // then builds the tables once it loads
//     TransferScriptFields(writer, object, klass, cache);  // cache: the class's ScriptCache or null
//
// Managed references live only in managed objects and on the stack while a list runs; the lists
// hold class, field and method records, which live for the process.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Serialize/TransferTypes.h"

class StreamedBinaryRead;
class StreamedBinaryWrite;
class CheckedBinaryReader;
class TypeTreeBuilder;
class RemapPPtrTransfer;
class JsonReadTransfer;
class JsonWriteTransfer;
class ScriptCache;
struct ScriptFieldCommand;
struct ScriptTransferRunState;

// Kind id and references-only byte (0x0107: the remapper's key).
struct ScriptTransferKey
{
    uint8_t kind = 0;
    uint8_t referencesOnly = 0;
    friend bool operator==(ScriptTransferKey a, ScriptTransferKey b)
    {
        return a.kind == b.kind && a.referencesOnly == b.referencesOnly;
    }
};

// Where the value whose fields are transferred lives: an object, or a value embedded at
// valueOffset of the storage at pointer (field offsets count the 16-byte header an embedded value
// lacks).
struct ScriptValueRef
{
    bool isObject = true;
    char* pointer = nullptr;
    ScriptingClassPtr klass = nullptr;
    int32_t valueOffset = -1;

    void* FieldAddress(int32_t offset) const
    {
        if (pointer == nullptr)
            return nullptr;
        return isObject ? pointer + offset : pointer + valueOffset + offset - 16;
    }
};

// A managed array and its element count (-1: none was obtained).
struct ScriptArrayRef
{
    System::Array* array = nullptr;
    int32_t count = -1;
};

using ScriptFieldHandler = void (*)(const ScriptFieldCommand& command, ScriptTransferRunState& state);

struct ScriptFieldCommand
{
    ScriptFieldHandler handler = nullptr;
    ScriptFieldHandler elementHandler = nullptr;  // array commands
    ScriptingFieldPtr field = nullptr;
    const char* name = "";
    const char* typeClassName = "";
    ScriptingClassPtr typeClass = nullptr;
    int32_t elementKind = 0;
    int32_t offset = 0;
    uint32_t metaFlags = 0;
    ScriptingClassPtr valueClass = nullptr;  // the element class of array commands
    int32_t valueElementKind = 0;
    bool isValueType = false;
    bool isList = false;
    int32_t subCommandCount = 0;             // nested-class commands
    const char* elementClassName = nullptr;  // nested-class arrays
    const char* referenceTypeName = nullptr; // "PPtr<$Class>"
    ScriptingMethodPtr method = nullptr;     // callback commands
    uint8_t before = 0;
    uint8_t after = 0;
};

struct ScriptTransferRunState
{
    ScriptValueRef holder;
    void* transfer = nullptr;
    const ScriptFieldCommand* next = nullptr;
    const ScriptFieldCommand* end = nullptr;
    ScriptArrayRef array;
};

struct ScriptFieldCommandList
{
    dynamic_array<ScriptFieldCommand> commands{MemLabel::Serialization};
    uint8_t depthWarningReported = 0;
};

struct ScriptFieldHandlerEntry
{
    ScriptingClassPtr klass = nullptr;
    ScriptFieldHandler valueHandler = nullptr;
    ScriptFieldHandler arrayHandler = nullptr;
    uint32_t metaFlags = 0;
    uint32_t carriesReferences = 0;
};

struct ScriptFieldHandlerTable
{
    dynamic_array<ScriptFieldHandlerEntry> rows{MemLabel::Serialization};
    ScriptFieldHandler callbackHandler = nullptr;
    ScriptFieldHandler arrayListHandler = nullptr;
    ScriptFieldHandlerEntry nestedClass;
    ScriptFieldHandlerEntry engineObject;
};

// The per-class cache: up to nine compiled lists.
struct ScriptClassCommandCache
{
    static constexpr int kMaxSlots = 9;
    int32_t count = 0;
    ScriptTransferKey keys[kMaxSlots];
    ScriptFieldCommandList* lists[kMaxSlots] = {};
};

// The registry of handler tables by kind id.
void RegisterScriptFieldHandlerTable(uint8_t id, ScriptFieldHandlerTable* table);
ScriptFieldHandlerTable* GetScriptFieldHandlerTable(ScriptTransferKey key);
// Fills and registers the tables of every kind (1, 2, 3, 6, 7, 5 and the JSON kinds 9 and 8) from
// the scripting manager's class caches. Runs again after every domain load.
void CreateScriptFieldHandlerTables();
// Installs this area's functions in the scripting core's hook (Runtime/Mono/ScriptFieldTransfer.h):
// from then on behaviours transfer their script fields and the scripting manager builds the tables
// after loading its assemblies. Called by the player's start-up before the scripting manager loads.
void InstallScriptFieldSerialization();

// Compiles a class for a key (depth 0); the reported flag carries the depth warning across lists.
void BuildScriptFieldCommandList(ScriptingClassPtr klass, ScriptTransferKey key, ScriptFieldCommandList& list);
// The cached list of a class for a key, building the class's cache (keys 1, 3, 6, 0x0107, 5, 9, 8)
// on first use and publishing it in the script cache by compare-and-swap.
const ScriptFieldCommandList* GetScriptClassCommands(ScriptCache* cache, ScriptTransferKey key);
void DestroyScriptClassCommandCache(ScriptClassCommandCache* cache);

// Runs a list against a holder.
void RunScriptFieldCommands(const ScriptFieldCommandList& list, const ScriptValueRef& holder, void* transfer);

// Transfers the serializable fields of a managed object (cache may be null: a temporary list is
// compiled; the swapped reader always compiles one).
void TransferScriptFields(StreamedBinaryRead& transfer, ScriptingObject* object, ScriptingClassPtr klass, ScriptCache* cache);
void TransferScriptFields(StreamedBinaryWrite& transfer, ScriptingObject* object, ScriptingClassPtr klass, ScriptCache* cache);
void TransferScriptFields(CheckedBinaryReader& transfer, ScriptingObject* object, ScriptingClassPtr klass, ScriptCache* cache);
void TransferScriptFields(TypeTreeBuilder& transfer, ScriptingObject* object, ScriptingClassPtr klass, ScriptCache* cache);
void TransferScriptFields(RemapPPtrTransfer& transfer, ScriptingObject* object, ScriptingClassPtr klass, ScriptCache* cache);
void TransferScriptFields(JsonReadTransfer& transfer, ScriptingObject* object, ScriptingClassPtr klass, ScriptCache* cache);
void TransferScriptFields(JsonWriteTransfer& transfer, ScriptingObject* object, ScriptingClassPtr klass, ScriptCache* cache);

// The native value a managed AnimationCurve, Gradient or RectOffset owns: the managed object keeps
// a pointer to it as its first field (byte 16), set by its constructor.
inline void* NativeValueOfManagedObject(ScriptingObject* object)
{
    return object != nullptr ? *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + 16) : nullptr;
}

// The JSON entry points of script objects: a new instance of the class, or the given object,
// filled from the text. The error text is set ("JSON parse error: %s", "JSON must represent an
// object type.") when the text cannot be read.
ScriptingObject* DeserializeScriptObjectNew(char* json, ScriptingClassPtr klass, core::string& error, TransferOptions options);
bool DeserializeScriptObjectOverwrite(char* json, ScriptingObject* object, core::string& error, TransferOptions options);
// The object's fields as JSON text.
core::string SerializeScriptObjectToJson(ScriptingObject* object, bool pretty);
