#pragma once
// Variants of a decoded answer for the result handlers' tests.
#include "Game/Server/Transport/ParamBag.h"
#include "Kits/Corvic/Runtime.h"

namespace GameTests
{
// A copy of the bag whose int32 value under the key is boxed as an int64 instead.
inline Game::ResponseBag* WithInt64(Game::ResponseBag* bag, cv::Str key)
{
    auto* copy = cv::New<Game::ResponseBag>();
    for (int32_t i = 0; i < bag->get_Count(); ++i)
    {
        cv::Str k(bag->entries->keys->get_Item(i));
        System::Object* v = bag->entries->values->get_Item(i);
        copy->Set(k, k == key ? cv::BoxValue<int64_t>(cv::UnboxAs<int32_t>(v)) : v);
    }
    return copy;
}
}  // namespace GameTests
