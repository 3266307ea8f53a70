#pragma once
// The hook through which the scripting core reaches the serialization of script fields: a
// behaviour's transfer carries its script's serializable fields after the engine fields, and the
// scripting manager has the handler tables rebuilt once the assemblies are loaded. The script-field
// serialization area (Runtime/ScriptSerialization) sits above the scripting core and
// installs these functions with InstallScriptFieldSerialization(), which the player's start-up
// (and the tests and tools that transfer script fields) call before the scripting manager loads.
// While none are installed a behaviour transfers only its engine fields and no tables are built.
#include "Runtime/Mono/ScriptingAPI.h"

class StreamedBinaryRead;
class StreamedBinaryWrite;
class CheckedBinaryReader;
class TypeTreeBuilder;
class RemapPPtrTransfer;
class ScriptCache;

struct ScriptFieldTransferFunctions
{
    // Fills the handler tables of every transfer kind from the scripting manager's class caches.
    void (*createHandlerTables)();
    // The fields of a managed object through each transfer kind of the engine objects.
    void (*streamedRead)(StreamedBinaryRead&, ScriptingObject*, ScriptingClassPtr, ScriptCache*);
    void (*streamedWrite)(StreamedBinaryWrite&, ScriptingObject*, ScriptingClassPtr, ScriptCache*);
    void (*checkedRead)(CheckedBinaryReader&, ScriptingObject*, ScriptingClassPtr, ScriptCache*);
    void (*typeTreeBuild)(TypeTreeBuilder&, ScriptingObject*, ScriptingClassPtr, ScriptCache*);
    void (*remapPPtr)(RemapPPtrTransfer&, ScriptingObject*, ScriptingClassPtr, ScriptCache*);
    // Fills the engine-object references a loading-thread read left empty because their objects
    // were not integrated yet; the awake queue calls it on the main thread before it wakes a load.
    void (*resolveDeferredReferences)();
};
// The functions stay owned by the caller (static data); null uninstalls them.
void SetScriptFieldTransferFunctions(const ScriptFieldTransferFunctions* functions);
// Null while none are installed.
const ScriptFieldTransferFunctions* GetScriptFieldTransferFunctions();
