// The managed side of the other platform's Java bridge: the JNI type signatures, which need no
// virtual machine, and the object handle, which cannot be made without one.

#include <string>

#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
namespace
{
std::string SignatureOfClass(const cv::Class* type, int depth)
{
    if (type == cv::TypeOf<int32_t>())
        return "I";
    if (type == cv::TypeOf<bool>())
        return "Z";
    if (type == cv::TypeOf<uint8_t>())
        return "B";
    if (type == cv::TypeOf<int16_t>())
        return "S";
    if (type == cv::TypeOf<int64_t>())
        return "J";
    if (type == cv::TypeOf<float>())
        return "F";
    if (type == cv::TypeOf<double>())
        return "D";
    if (type == cv::TypeOf<char16_t>())
        return "C";
    if (type == cv::TypeOf<int8_t>() || type == cv::TypeOf<uint16_t>() || type == cv::TypeOf<uint32_t>() ||
        type == cv::TypeOf<uint64_t>())
        return "";
    if (type == System::String::StaticClass())
        return "Ljava/lang/String;";
    if ((type->flags & cv::kClassArray) != 0 && type->elementClass != nullptr && depth < 255)
    {
        if (type->rank != 1)
            cv::ThrowByName("System", "Exception", "JNI: only one-dimensional arrays have a signature.");
        return "[" + SignatureOfClass(type->elementClass, depth + 1);
    }
    const std::string name = type->name != nullptr ? type->name : "?";
    cv::ThrowByName("System", "Exception", ("JNI: unknown signature for type '" + name + "'").c_str());
}
}  // namespace

cv::Str AndroidJNIHelper::SignatureOf(System::Object* value)
{
    if (value == nullptr)
        return cv::Str("Ljava/lang/Object;");
    return cv::Str(SignatureOfClass(value->GetClass(), 0).c_str());
}

cv::Str AndroidJNIHelper::SignatureOfArguments(cv::Array<System::Object*>* arguments)
{
    if (arguments == nullptr)
        cv::ThrowNullReference();
    std::string signature = "(";
    for (int32_t i = 0; i < arguments->Length(); ++i)
    {
        System::Object* argument = (*arguments)[i];
        signature += argument == nullptr ? "Ljava/lang/Object;" : SignatureOfClass(argument->GetClass(), 0);
    }
    signature += ")V";
    return cv::Str(signature.c_str());
}

JavaObjectHandle* JavaObjectHandle::Create(cv::Str, cv::Array<System::Object*>*)
{
    // The class lookup answers a null reference here, which the handle refuses.
    cv::ThrowByName("System", "Exception", "JNI: Init'd JavaObjectHandle with null ptr!");
}
}  // namespace VexraEngine
