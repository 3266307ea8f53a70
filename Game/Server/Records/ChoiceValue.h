#pragma once
// A two-way choice value: either a first or a second reference. It has its second when the second
// is set, and its value is the second when set, else the first.
//
//     auto* choice = Game::ChoiceValue::New(fallbackList, nullptr);
//     System::Object* value = choice->get_Value();   // fallbackList
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class ChoiceValue final : public System::Object
{
public:
    System::Object* first = nullptr;
    System::Object* second = nullptr;

    static ChoiceValue* New(System::Object* firstValue, System::Object* secondValue)
    {
        auto* choice = cv::New<ChoiceValue>();
        choice->first = firstValue;
        choice->second = secondValue;
        return choice;
    }
    bool get_HasSecond() const { return second != nullptr; }
    System::Object* get_Value() const { return second != nullptr ? second : first; }
    CV_CLASS(ChoiceValue, System::Object, CV_NONSERIALIZED(first, second));
};
}  // namespace Game
