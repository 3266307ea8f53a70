#pragma once
// The title screen's rules, apart from its scene objects: the language table (device system
// language, language option, region code), the language and region chosen on the first start and
// restored later, the tap gate that turns a tap into the connection's go-ahead, the connection
// state's text key and the account box's code text. Main thread only.
//
//     Game::TitleLanguageChoice choice = Game::TitleScreenRules::ChooseLanguage(start);
//     if (choice.storeOption) Game::Localization::SetLanguage(choice.option);
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/String.h"

namespace Game
{
// One row of the language table: the engine's system-language value, the language option (a
// localisation language) and the region code (an upper-case country code naming logo sprites).
struct TitleLanguageRow
{
    int32_t systemLanguage;
    const char16_t* option;
    const char16_t* regionCode;
};

// What the language setup reads.
struct TitleLanguageStart
{
    int32_t firstStartMarker = 0;  // the stored marker: 0 (or missing) until a first start chose
    cv::Str storedOption;          // the stored language option (the default when none)
    cv::Str deviceCountry;         // the device's country code, any case
    int32_t systemLanguage = 0;    // the engine's SystemLanguage value
};

// What the language setup decides.
struct TitleLanguageChoice
{
    bool setMarker = false;    // the first start: the marker becomes 1
    bool storeOption = false;  // the option is stored (and becomes the localisation's language)
    cv::Str option;
    cv::Str regionCode;
};

// The tap gate: the first accepted tap goes through at once, later ones once a second of time
// accumulated (the timer runs only while the screen is ready and no popup is open).
struct TitleTapGate
{
    static constexpr float kTapInterval = 1.0f;
    static constexpr float kTapDistance = 30.0f;
    float tapTimer = kTapInterval;

    struct Frame
    {
        bool ready = false;         // the start delay has passed
        int32_t openPopups = 0;
        float deltaTime = 0;
        bool keyDown = false;       // some key or touch went down this frame
        bool rayHit = false;        // the tap's ray hit the tap layers within kTapDistance
        int32_t linkState = 0;      // the session's stored sign-in kind (0: never signed in)
    };
    // Whether the frame's tap goes through (then the timer restarts at 0).
    bool Step(const Frame& frame);
};

class TitleScreenRules final
{
public:
    static constexpr int32_t kRowCount = 10;
    static const TitleLanguageRow kRows[kRowCount];
    // The default option (the localisation's language before any choice), the region codes of a
    // later start (A) and of the system-language path (B) outside the table, and the country code
    // that sends a first start to the system language (the device record's answer when the
    // device gives no country).
    static cv::Str DefaultOption();
    static constexpr const char16_t kFallbackCodeA[] = u"GB";
    static constexpr const char16_t kFallbackCodeB[] = u"US";
    static constexpr const char16_t kSystemLanguageCountry[] = u"US";
    // The two logo sprites' prefixes (the region code follows).
    static constexpr const char16_t kLogoPrefix1[] = u"title_logo_";
    static constexpr const char16_t kLogoPrefix2[] = u"title_logo_sub_";
    // The code kind whose code is shown whole with the fixed format.
    static constexpr const char16_t kWholeCodeKind[] = u"guest";

    static TitleLanguageChoice ChooseLanguage(const TitleLanguageStart& start);
    // The preference keys of the first-start marker and of the step marker (set to 0 on every
    // start of the title).
    static constexpr const char16_t kFirstStartKey[] = u"title_first_start";
    static constexpr const char16_t kStepMarkerKey[] = u"title_step_marker";
    // The language setup of a title start over the engine's preferences: reads the marker and the
    // stored language, stores what the choice says (the marker, then the option as the
    // localisation's language) and answers the region code. A write the store refuses is logged
    // and the start goes on with the chosen region (the marker then stays 0, so the next start
    // chooses again).
    static cv::Str SetUpLanguage(cv::Str deviceCountry, int32_t systemLanguage);
    // The row of an option or a region code (texts compared exactly); -1 when none.
    static int32_t RowOfOption(cv::Str option);
    static int32_t RowOfRegion(cv::Str regionCode);

    // The localisation key of the connection state's text; null when the state shows none (the
    // label keeps what it shows). failedKind: the last provider kind whose sign-in failed.
    static cv::Str StateTextKey(int32_t state, int32_t linkState, int32_t failedKind);
    // The account box's text of the user code: the fixed format with the whole code for
    // kWholeCodeKind, else the localised format (key "title_account_code") with the code less its
    // first character.
    static cv::Str AccountCodeText(cv::Str code, cv::Str codeKind);
};
}  // namespace Game
