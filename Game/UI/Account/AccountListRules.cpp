/*
 * Works out an account row's tab, marks and texts from plain values, without state or access to
 * the view.
 */
#include "Game/UI/Account/AccountListRules.h"

#include "Game/UI/Account/TitleScreenRules.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
int32_t AccountListRules::TabOf(cv::Str codeKind)
{
    return !cv::Str::IsNullOrEmpty(codeKind) && codeKind == cv::Str(CV_LIT(TitleScreenRules::kWholeCodeKind)) ? kWholeCodeTab : 0;
}

AccountListRules::Marks AccountListRules::MarksOf(int32_t id, int32_t status, int32_t modeNumber, int32_t currentUserId)
{
    Marks marks;
    marks.current = id == currentUserId;
    marks.locked = status == kStatusLocked;
    // Modes 1 and 2 share one mark; 0 or 3 leaves it off.
    marks.mode = modeNumber == 1 || modeNumber == 2;
    return marks;
}

cv::Str AccountListRules::SummaryLine(bool hasSummary, int32_t number, cv::Str name)
{
    if (!hasSummary)
        return cv::EmptyString();
    // Number 12 and name "Ann" give "No.12 Ann".
    return cv::Format(CV_LIT(u"No.{0} {1}"), number, name);
}

cv::Str AccountListRules::TypeKey(int32_t type)
{
    // Type 3 gives "account_type_3", which the panel passes to Localization::Get.
    return cv::Format(CV_LIT(u"account_type_{0}"), type);
}
}  // namespace Game
