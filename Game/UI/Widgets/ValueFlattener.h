#pragma once
// Hands every element of a value to a callback, one by one:
//
//   - null: nothing;
//   - an array: each element in order (an element that is itself a list or array is passed whole;
//     a value-type element boxed);
//   - a two-way choice (Game/Server/Records/ChoiceValue.h): with its second set, the second's elements (as
//     below); else the first, flattened again;
//   - anything else must be enumerable: an object of the runtime's enumerable interface (its
//     enumerator, disposed at the end when it is disposable; a null enumerator is a FormatException
//     naming the value's type), a text (its UTF-16 units, boxed as System.Char) or a list (its
//     elements); any other value is an ArgumentException ("The value to flatten is not
//     enumerable.", parameter "value").
//
// Every error raised on the way (the callback's too) reaches the caller as a FormatException
// "The value could not be flattened." holding the first error as its inner exception.
//
//     Game::ValueFlattener::Flatten(value, cv::Delegate<void(System::Object*)>::FromLambda(
//         [list](System::Object* item) { list->Add(item); }));
//
// Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class ValueFlattener final
{
public:
    static constexpr const char* kFailed = "The value could not be flattened.";
    static constexpr const char* kNotEnumerable = "The value to flatten is not enumerable.";
    static constexpr const char* kParameterName = "value";
    // "The enumerator of the value of type <full name> is null."
    static constexpr const char* kNullEnumeratorStart = "The enumerator of the value of type ";
    static constexpr const char* kNullEnumeratorEnd = " is null.";

    static void Flatten(System::Object* value, cv::Delegate<void(System::Object*)>* add);
};
}  // namespace Game
