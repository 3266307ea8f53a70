// The native side of VexraEngine.JsonUtility: FromJson(text, type) makes a new object of the type
// and fills its serialized fields from the text. Null for a null or empty text (nothing is
// parsed). Raises ArgumentNullException ("type") for a missing type; ArgumentException "Cannot
// deserialize JSON to new instances of type '%s.'" for an engine-object type or one that cannot
// have instances (abstract, interface, open generic); and ArgumentException with the parse error
// ("JSON parse error: ...", "JSON must represent an object type.") for text that cannot be read.
#include "Bindings/BindingsCalls.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/ScriptSerialization/ScriptFieldSerialization.h"

ScriptingObject* JsonUtility_FromJson(ScriptingStringPtr json, ScriptingTypePtr type)
{
    if (json == nullptr || json->Length() == 0)
        return nullptr;
    if (type == nullptr)
        Scripting::RaiseArgumentNullException("type");
    ScriptingClassPtr klass = Scripting::ClassFromTypeObject(type);
    ScriptingClassPtr engineObject = GetCoreScriptingClasses().object;
    if (klass == nullptr || (engineObject != nullptr && ScriptingClass::IsSubclassOf(klass, engineObject)) ||
        ScriptingClass::IsAbstract(klass) || ScriptingClass::IsInterface(klass) || ScriptingClass::IsGeneric(klass))
        Scripting::RaiseArgumentException("Cannot deserialize JSON to new instances of type '%s.'",
                                          klass != nullptr ? ScriptingClass::GetName(klass) : "");
    // A writable copy: the reader unescapes strings in place.
    const core::string utf8 = Scripting::StringToCoreString(json);
    dynamic_array<char> text(MemLabel::TempJobAlloc);
    text.assign(utf8.c_str(), utf8.c_str() + utf8.size() + 1);
    core::string error;
    ScriptingObject* object = DeserializeScriptObjectNew(text.data(), klass, error, kNoTransferOptions);
    if (!error.empty())
        Scripting::RaiseArgumentException("%s", error.c_str());
    return object;
}
