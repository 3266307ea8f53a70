/*
 * Decides the title's language and region, when a tap counts, and which text a connection state or
 * account code gets. Choosing and storing are split: ChooseLanguage writes nothing, while
 * SetUpLanguage gathers its input, stores the outcome and returns the region. The tap gate keeps a
 * timer between calls, so its caller must hold on to the same object.
 */
#include "Game/UI/Account/TitleScreenRules.h"

#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// A null string becomes an empty one, so a missing option or region simply matches no row.
std::u16string Units(cv::Str text)
{
    std::u16string units;
    for (int32_t i = 0; !text.IsNull() && i < text.Length(); ++i)
        units += text[i];
    return units;
}

cv::Str FromUnits(const std::u16string& units)
{
    return cv::Str(cv::NewString(units.data(), static_cast<int32_t>(units.size())));
}

// ASCII upper case: country codes are ASCII letters.
cv::Str UpperAscii(cv::Str text)
{
    std::u16string units = Units(text);
    for (char16_t& unit : units)
        if (unit >= u'a' && unit <= u'z')
            unit = static_cast<char16_t>(unit - u'a' + u'A');
    return FromUnits(units);
}

// The keys of the connection states' texts (states 2 to 5), the signed-in one of state 1, and
// those of a failed provider sign-in (kinds 2, 3, 4).
constexpr const char16_t* kStateKeys[] = {u"title_state_2", u"title_state_3", u"title_state_4", u"title_state_5"};
constexpr const char16_t* kFailedKeys[] = {u"title_state_1_failed_2", u"title_state_1_failed_3",
                                           u"title_state_1_failed_4"};
}  // namespace

// The order matters: TitleScreen asks for rows 0 and 5 by number. Keep kRowCount equal to the
// number of rows, since missing ones would hold null texts that the searches compare with.
const TitleLanguageRow TitleScreenRules::kRows[kRowCount] = {
    {23, u"ko", u"KR"},      {14, u"fr", u"FR"},      {9, u"nl", u"NL"},  {28, u"pt", u"PT"}, {34, u"es", u"ES"},
    {22, u"ja", u"JP"},      {40, u"zh-Hans", u"CN"}, {41, u"zh-Hant", u"TW"}, {36, u"th", u"TH"}, {39, u"vi", u"VN"},
};

cv::Str TitleScreenRules::DefaultOption()
{
    return Localization::DefaultLanguage();
}

int32_t TitleScreenRules::RowOfOption(cv::Str option)
{
    for (int32_t row = 0; row < kRowCount; ++row)
        if (Units(option) == kRows[row].option)
            return row;
    return -1;
}

int32_t TitleScreenRules::RowOfRegion(cv::Str regionCode)
{
    for (int32_t row = 0; row < kRowCount; ++row)
        if (Units(regionCode) == kRows[row].regionCode)
            return row;
    return -1;
}

TitleLanguageChoice TitleScreenRules::ChooseLanguage(const TitleLanguageStart& start)
{
    TitleLanguageChoice choice;
    // On a later start the region follows the option: "ja" gives JP, and an option outside the
    // table gives GB. Both store flags stay false, so nothing chosen here is written.
    if (start.firstStartMarker != 0)
    {
        choice.option = cv::Str::IsNullOrEmpty(start.storedOption) ? DefaultOption() : start.storedOption;
        const int32_t row = RowOfOption(choice.option);
        choice.regionCode = FromUnits(row >= 0 ? kRows[row].regionCode : kFallbackCodeA);
        return choice;
    }
    choice.setMarker = true;
    choice.storeOption = true;
    const cv::Str country = UpperAscii(start.deviceCountry);
    // "kr" is raised to KR, finds row 0 and gives "ko"; DE finds no row, so the default option is
    // used while DE stays the region.
    if (Units(country) != kSystemLanguageCountry)
    {
        const int32_t row = RowOfRegion(country);
        choice.option = row >= 0 ? FromUnits(kRows[row].option) : DefaultOption();
        choice.regionCode = country;
        return choice;
    }
    // System language 22 gives "ja" and JP; a value not in the table falls through to the default
    // option and region US.
    for (const TitleLanguageRow& row : kRows)
        if (row.systemLanguage == start.systemLanguage)
        {
            choice.option = FromUnits(row.option);
            choice.regionCode = FromUnits(row.regionCode);
            return choice;
        }
    choice.option = DefaultOption();
    choice.regionCode = FromUnits(kFallbackCodeB);
    return choice;
}

cv::Str TitleScreenRules::SetUpLanguage(cv::Str deviceCountry, int32_t systemLanguage)
{
    TitleLanguageStart start;
    start.firstStartMarker = VexraEngine::PlayerPrefs::GetInt(CV_LIT(kFirstStartKey), 0);
    start.storedOption = Localization::GetLanguage();
    start.deviceCountry = deviceCountry;
    start.systemLanguage = systemLanguage;
    const TitleLanguageChoice choice = ChooseLanguage(start);
    // The writes share one try block, so a refused one skips those after it, but the chosen region
    // is still returned.
    try
    {
        if (choice.setMarker)
            VexraEngine::PlayerPrefs::SetInt(CV_LIT(kFirstStartKey), 1);
        if (choice.storeOption && choice.option != Localization::GetLanguage())
            Localization::SetLanguage(choice.option);
        VexraEngine::PlayerPrefs::SetInt(CV_LIT(kStepMarkerKey), 0);
    }
    catch (VexraEngine::PreferencesWriteException* error)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Title: the language choice could not be stored: {0}"), error->get_Message()));
    }
    return choice.regionCode;
}

bool TitleTapGate::Step(const Frame& frame)
{
    if (!frame.ready || frame.openPopups > 0)
        return false;
    // Time is added before the tap is judged, and a refused tap leaves the timer running: a tap
    // 0.4 s after an accepted one is refused without delaying the next, which can pass from 1 s
    // on.
    tapTimer += frame.deltaTime;
    if (!frame.keyDown || frame.rayHit || frame.linkState == 0 || tapTimer < kTapInterval)
        return false;
    tapTimer = 0;
    return true;
}

cv::Str TitleScreenRules::StateTextKey(int32_t state, int32_t linkState, int32_t failedKind)
{
    if (state == 1)
    {
        if (linkState != 0)
            return CV_LIT(u"title_state_1");
        if (failedKind >= 2 && failedKind <= 4)
            return FromUnits(kFailedKeys[failedKind - 2]);
        return cv::Str();
    }
    // The key array starts at state 2, so state 4 reads index 2, "title_state_4".
    if (state >= 2 && state <= 5)
        return FromUnits(kStateKeys[state - 2]);
    return cv::Str();
}

cv::Str TitleScreenRules::AccountCodeText(cv::Str code, cv::Str codeKind)
{
    const std::u16string units = Units(code);
    if (!cv::Str::IsNullOrEmpty(codeKind) && Units(codeKind) == kWholeCodeKind)
        return cv::Format(CV_LIT(u"ID: {0}"), code);
    // "A1234" goes into the localised text as "1234". The empty case is kept apart because
    // substr(1) on an empty string throws.
    const cv::Str rest = FromUnits(units.empty() ? units : units.substr(1));
    return Localization::Format(CV_LIT(u"title_account_code"), rest, nullptr);
}
}  // namespace Game
