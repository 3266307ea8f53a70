// The native side of VexraEngine.Resources: assets by resource path and built-in resources by
// class and name; and of VexraEngine.TextAsset's text and bytes.
#include <cstring>

#include "Bindings/BindingsCalls.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/ResourceManager.h"

namespace
{
bool WrapperIs(ScriptingObject* wrapper, ScriptingClassPtr klass)
{
    // The null test must stay first, so that GetObjectClass is not asked about a missing wrapper.
    return wrapper != nullptr && ScriptingClass::IsSubclassOf(Scripting::GetObjectClass(wrapper), klass);
}

// The first component of the game object whose wrapper is of the class.
ScriptingObject* FirstComponentOfClass(GameObject& gameObject, ScriptingClassPtr klass)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // Matching goes by the wrapper's scripting class, not the native type; a component without
        // a wrapper simply does not match.
        ScriptingObject* wrapper = Scripting::WrapperForObject(&gameObject.GetComponentAtIndex(i));
        if (WrapperIs(wrapper, klass))
            return wrapper;
    }
    return nullptr;
}
}  // namespace

ScriptingObject* Resources_Load(ScriptingStringPtr path, ScriptingTypePtr type)
{
    // A null type raises here, while a type object without a class yields null further down.
    ScriptingClassPtr klass = Scripting::ClassFromTypeObject(Scripting::NullCheck(type));
    core::string resourcePath = ScriptingStringToCoreString(&path);
    // Lookup uses forward slashes, so UI\Icons is searched as UI/Icons.
    for (char& c : resourcePath)
        if (c == '\\')
            c = '/';
    ResourceManager* manager = GetResourceManagerIfExists();
    if (manager == nullptr || klass == nullptr)
        return nullptr;
    // One path can name several assets; they are tried in the range's order and the first that
    // fits the class wins.
    const ResourceManager::Range range = manager->GetPathRange(resourcePath);
    for (const ResourceContainerEntry* entry = range.first; entry != range.second; ++entry)
    {
        Object* object = entry->object.Get();
        // An entry whose object cannot be resolved is passed over, not treated as the end of the
        // search.
        if (object == nullptr)
            continue;
        // Done before the wrapper is made and the class tested, so dependencies are preloaded even
        // for a candidate that is then rejected.
        manager->PreloadDependencies(object->GetInstanceID());
        ScriptingObject* wrapper = Scripting::WrapperForObject(object);
        if (WrapperIs(wrapper, klass))
            return wrapper;
        // Lets a prefab be loaded by component: asking for Camera gives the prefab's first camera,
        // while asking for GameObject has already returned above.
        if (object->Is<GameObject>())
            if (ScriptingObject* component = FirstComponentOfClass(*static_cast<GameObject*>(object), klass))
                return component;
    }
    return nullptr;
}

ScriptingObject* Resources_GetBuiltinResource(ScriptingTypePtr type, ScriptingStringPtr path)
{
    ScriptingClassPtr klass = Scripting::ClassFromTypeObject(Scripting::NullCheck(type));
    const core::string name = ScriptingStringToCoreString(&path);
    // An empty name raises even when the class would have been refused with null below.
    if (name.empty())
        Scripting::RaiseArgumentException("Invalid path");
    const ClassType* engineType = klass != nullptr ? Scripting::EngineTypeForScriptingClass(klass) : nullptr;
    if (engineType == nullptr)
        return nullptr;
    ScriptingObject* wrapper = Scripting::WrapperForObject(GetBuiltinResourceManager().GetResource(engineType, name.c_str()));
    // The search went by engine type, so the wrapper is checked against the scripting class
    // actually asked for.
    return WrapperIs(wrapper, klass) ? wrapper : nullptr;
}

// The text up to its first NUL byte, as UTF-8.
ScriptingStringPtr TextAsset_get_text(ScriptingObject* self)
{
    const core::string& script = ScriptingObjectToNative<TextAsset>(&self)->GetScript();
    // For the five bytes a, b, NUL, c, d the text is "ab", while TextAsset_get_bytes returns all
    // five.
    return Scripting::NewStringWithLength(script.c_str(), std::strlen(script.c_str()));
}

// Every stored byte, NULs included, in a new array.
System::Array* TextAsset_get_bytes(ScriptingObject* self)
{
    const core::string& script = ScriptingObjectToNative<TextAsset>(&self)->GetScript();
    cv::Array<uint8_t>* bytes = cv::Array<uint8_t>::New(static_cast<int32_t>(script.size()));
    // An empty asset skips the copy and still returns an array, of length 0.
    if (!script.empty())
        std::memcpy(bytes->Elements(), script.c_str(), script.size());
    return bytes;
}
