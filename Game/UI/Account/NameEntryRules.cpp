/*
 * Turns what the player typed into request parameters and a reply code into a message key.
 * BuildRequest cleans the text first and tests the cleaned result, so text made up only of control
 * characters yields no request. Nothing is kept between calls, so they need no order.
 */
#include "Game/UI/Account/NameEntryRules.h"

#include "Game/Server/Messages/WireKeys.h"

#include <string>

#include "Game/Server/Transport/ParamBag.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
bool IsControl(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
}
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
}  // namespace

cv::Str NameEntryRules::CleanName(cv::Str typed, int32_t limit)
{
    std::u16string kept;
    const int32_t length = typed.IsNull() ? 0 : typed.Length();
    for (int32_t i = 0; i < length && static_cast<int32_t>(kept.size()) < limit; ++i)
    {
        const char16_t unit = typed[i];
        if (IsHighSurrogate(unit))
        {
            // Both halves are kept or neither: with 11 units kept and a limit of 12, a pair would
            // make 13, so it is left out.
            if (i + 1 < length && IsLowSurrogate(typed[i + 1]) && static_cast<int32_t>(kept.size()) + 2 <= limit)
            {
                kept += unit;
                kept += typed[i + 1];
            }
            ++i;
            continue;
        }
        if (IsLowSurrogate(unit) || IsControl(unit))
            continue;
        kept += unit;
    }
    return cv::Str(cv::NewString(kept.data(), static_cast<int32_t>(kept.size())));
}

ParamBag* NameEntryRules::BuildRequest(cv::Str typed, int32_t choice, bool secondMode)
{
    const cv::Str name = CleanName(typed);
    if (cv::Str::IsNullOrEmpty(name))
        return nullptr;
    auto* params = cv::New<ParamBag>();
    params->Set(CV_LIT(WireKeys::nameText), name.Get());
    params->Set(CV_LIT(WireKeys::nameNumber), cv::BoxValue<int32_t>(choice));
    params->Set(CV_LIT(WireKeys::mainArg), cv::BoxValue<int32_t>(secondMode ? 0 : 1));
    return params;
}

cv::Str NameEntryRules::ErrorKey(int32_t resultCode)
{
    // Both bounds are inclusive: 20001 gives "name_entry_error_20001", while 20005 gives a null
    // string.
    if (resultCode < kFirstErrorCode || resultCode > kLastErrorCode)
        return cv::Str();
    return cv::Format(CV_LIT(u"name_entry_error_{0}"), resultCode);
}
}  // namespace Game
