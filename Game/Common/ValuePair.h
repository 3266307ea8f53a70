#pragma once
// The game's throw-away two-column record: one object carrying two values whose types are chosen
// at each use (an int or any reference). It has no behaviour: two pairs with equal members are
// different objects, so a list finds and removes a pair by identity.
//
//     auto* row = cv::New<Game::ValuePair<int32_t, cv::Str>>(3, CV_LIT(u"name"));
//     rows->Add(row);
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
template <class TFirst, class TSecond>
class ValuePair final : public System::Object
{
public:
    TFirst first{};
    TSecond second{};

    ValuePair() = default;
    ValuePair(TFirst first_, TSecond second_) : first(first_), second(second_) {}
    CV_CLASS_NAMED(ValuePair, "ValuePair`2", System::Object, CV_SERIALIZED(first, second));
};
}  // namespace Game
