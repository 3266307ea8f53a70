// The records a stored list holds are stored too: every serialized field of a behaviour, a
// scriptable object or a serializable record whose type is an array or a list of one of the game's
// record classes names a record class with the serializable mark. Without the mark the serializer
// leaves the whole list out, so a loaded or copied component has none of its entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingAPI.h"

namespace
{
// The outermost declaring class's namespace (a nested class has none of its own).
const char* OuterNamespace(const cv::Class* klass)
{
    while (klass->declaringClass != nullptr)
        klass = klass->declaringClass;
    return klass->nameSpace != nullptr ? klass->nameSpace : "";
}

// The game's own classes (its namespace and the showcase's), not the tests' scripts.
bool IsGameClass(const cv::Class* klass)
{
    const char* nameSpace = OuterNamespace(klass);
    return std::strcmp(nameSpace, "Game") == 0 || std::strcmp(nameSpace, "Showcase") == 0;
}

bool Derives(const cv::Class* klass, const cv::Class* base)
{
    return base != nullptr && cv::IsSubclassOf(klass, base, false);
}

// Whether the serializer walks the class's fields as a stored object's: a behaviour, a scriptable
// object or a serializable record.
bool IsStoredHolder(const cv::Class* klass)
{
    const CoreScriptingClasses& engine = GetCoreScriptingClasses();
    if ((klass->flags & (cv::kClassGenericDefinition | cv::kClassEnum | cv::kClassArray)) != 0)
        return false;
    return Derives(klass, engine.monoBehaviour) || Derives(klass, engine.scriptableObject) ||
           (klass->typeAttributes & cv::kTypeAttrSerializable) != 0;
}

// Whether the serializer reads the field as stored (its attributes and access, as it decides).
bool IsStoredField(const cv::Class* holder, const cv::Field& field)
{
    if (field.flags & (cv::kFieldAttrStatic | cv::kFieldAttrInitOnly | cv::kFieldAttrNotSerialized | cv::kFieldAttrLiteral))
        return false;
    if ((field.flags & cv::kFieldAttrAccessMask) == cv::kFieldAttrPublic)
        return true;
    const CoreScriptingClasses& engine = GetCoreScriptingClasses();
    if (engine.serializePrivateVariables != nullptr &&
        cv::HasAttribute(holder->attributes, holder->attributeCount, engine.serializePrivateVariables))
        return true;
    return engine.serializeField != nullptr && cv::HasAttribute(field.attributes, field.attributeCount, engine.serializeField);
}

// The element class of an array or a list field, or null for any other type.
const cv::Class* ElementOf(const cv::Class* type)
{
    if (type == nullptr)
        return nullptr;
    if ((type->flags & cv::kClassArray) != 0)
        return type->elementClass;
    if (Scripting::IsCorlibGenericList(const_cast<cv::Class*>(type)) && type->genericArgumentCount == 1)
        return type->genericArguments[0];
    return nullptr;
}

// "Holder.field: Element" for each stored list or array field of the image's game classes whose
// element is a record class of that image without the serializable mark.
std::vector<std::string> UnmarkedStoredRecordLists(const cv::Image* image)
{
    const CoreScriptingClasses& engine = GetCoreScriptingClasses();
    std::vector<std::string> offenders;
    for (const cv::Class* holder = image->firstClass; holder != nullptr; holder = holder->nextInImage)
    {
        if (!IsGameClass(holder) || !IsStoredHolder(holder))
            continue;
        for (uint32_t i = 0; i < holder->fieldCount; ++i)
        {
            const cv::Field& field = holder->fields[i];
            const cv::Class* element = ElementOf(field.type);
            if (element == nullptr || element->image != image || !IsStoredField(holder, field))
                continue;
            if ((element->flags & (cv::kClassEnum | cv::kClassGenericParameter)) != 0 || Derives(element, engine.object))
                continue;
            if ((element->typeAttributes & cv::kTypeAttrSerializable) == 0)
                offenders.push_back(std::string(holder->name) + "." + field.name + ": " + element->name);
        }
    }
    return offenders;
}

class StoredRecordListTest : public BindingsTest
{
};

TEST_F(StoredRecordListTest, EveryRecordAStoredListHoldsCarriesTheSerializableMark)
{
    for (const char* name : {"Game.dll"})
    {
        const cv::Image* image = cv::OpenAssembly(name);
        ASSERT_NE(image, nullptr) << name;
        std::string offenders;
        for (const std::string& line : UnmarkedStoredRecordLists(image))
            offenders += "\n  " + line;
        EXPECT_TRUE(offenders.empty()) << name << ": stored lists of records without the serializable mark:" << offenders;
    }
}
}  // namespace
