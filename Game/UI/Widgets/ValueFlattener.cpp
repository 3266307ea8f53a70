/*
 * Breaks a runtime value into its elements and hands each to a callback, choosing the way by the
 * value's class. FlattenInto deals with null, arrays and choices and leaves the rest to
 * AddEnumerated; arrays and lists share AddElements, which reads their storage directly. Nothing
 * is collected first, so elements delivered before an error stay delivered.
 */
#include "Game/UI/Widgets/ValueFlattener.h"

#include "Game/Server/Records/ChoiceValue.h"
#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/String.h"

#include <string>

namespace Game
{
namespace
{
// The runtime's list: its item array and count (the list class's first two fields).
constexpr int32_t kFlattenListItemsOffset = 16;
// The item array's pointer fills bytes 16 to 23, so the count follows at 24; both offsets assume
// 8-byte pointers.
constexpr int32_t kFlattenListSizeOffset = 24;

void AddElements(const cv::Class* elementClass, const void* data, int32_t count,
                 cv::Delegate<void(System::Object*)>* add)
{
    const int32_t size = cv::ArrayElementSize(elementClass);
    const bool reference = (elementClass->flags & cv::kClassValueType) == 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // The index is widened before the multiplication, so a large array cannot overflow 32
        // bits. With 12-byte elements, element 3 starts at byte 36.
        const void* slot = static_cast<const char*>(data) + static_cast<size_t>(i) * size;
        // A reference slot holds the object's pointer, which is passed on even when it is null; a
        // value slot holds the bytes themselves and needs a box.
        add->Invoke(reference ? *static_cast<System::Object* const*>(slot) : cv::BoxRaw(elementClass, slot));
    }
}

void AddEnumerated(System::Object* value, cv::Delegate<void(System::Object*)>* add)
{
    const cv::Class* klass = value->GetClass();
    if (klass->elementKind == cv::ElementKind::String)
    {
        auto* text = static_cast<System::String*>(value);
        for (int32_t i = 0; i < text->Length(); ++i)
            add->Invoke(cv::BoxValue<char16_t>(text->Chars()[i]));
        return;
    }
    if (klass->genericDefinition == cv::corlib::ListDefinition() && klass->genericArgumentCount == 1)
    {
        const char* base = reinterpret_cast<const char*>(value);
        auto* items = *reinterpret_cast<System::Array* const*>(base + kFlattenListItemsOffset);
        // The count comes from the list and not from the array's length, since the array may have
        // spare room: three items in an array of four give three calls.
        const int32_t count = *reinterpret_cast<const int32_t*>(base + kFlattenListSizeOffset);
        if (items != nullptr)
            AddElements(klass->genericArguments[0], items->Data(), count, add);
        return;
    }
    auto* enumerable = dynamic_cast<System::Collections::IEnumerable*>(value);
    if (enumerable == nullptr)
    {
        System::Exception* error =
            cv::NewException(System::ArgumentException::StaticClass(), ValueFlattener::kNotEnumerable);
        error->paramName = cv::Str(ValueFlattener::kParameterName);
        cv::Throw(error);
    }
    System::Collections::IEnumerator* enumerator = enumerable->GetEnumerator();
    if (enumerator == nullptr)
    {
        char name[256];
        cv::GetFullName(klass, name, sizeof name);
        const std::string message = std::string(ValueFlattener::kNullEnumeratorStart) + name + ValueFlattener::kNullEnumeratorEnd;
        cv::Throw(cv::NewException(System::FormatException::StaticClass(), message.c_str()));
    }
    // Looked up before the loop because both ways out, the normal end and a runtime exception,
    // have to dispose the enumerator.
    auto* disposable = dynamic_cast<System::IDisposable*>(enumerator);
    try
    {
        while (enumerator->MoveNext())
            add->Invoke(enumerator->get_Current());
    }
    catch (System::Exception*)
    {
        if (disposable != nullptr)
            disposable->Dispose();
        // Rethrows the same exception once the enumerator is disposed, so Flatten can keep it as
        // the inner one.
        throw;
    }
    if (disposable != nullptr)
        disposable->Dispose();
}

void FlattenInto(System::Object* value, cv::Delegate<void(System::Object*)>* add)
{
    if (value == nullptr)
        return;
    const cv::Class* klass = value->GetClass();
    if ((klass->flags & cv::kClassArray) != 0)
    {
        auto* array = static_cast<System::Array*>(value);
        AddElements(klass->elementClass, array->Data(), array->Length(), add);
        return;
    }
    if (klass == ChoiceValue::StaticClass())
    {
        auto* choice = static_cast<ChoiceValue*>(value);
        // Only the first part goes back through FlattenInto, so a null, an array or another choice
        // in it follows the same rules; the second goes straight to the enumerable ones.
        if (choice->get_HasSecond())
            AddEnumerated(choice->second, add);
        else
            FlattenInto(choice->first, add);
        return;
    }
    AddEnumerated(value, add);
}
}  // namespace

void ValueFlattener::Flatten(System::Object* value, cv::Delegate<void(System::Object*)>* add)
{
    try
    {
        // The recursion stays inside FlattenInto, so an error from a nested choice is wrapped once
        // here and not once per level.
        FlattenInto(value, add);
    }
    catch (System::Exception* inner)
    {
        System::Exception* failure = cv::NewException(System::FormatException::StaticClass(), kFailed);
        failure->innerException = inner;
        cv::Throw(failure);
    }
}
}  // namespace Game
