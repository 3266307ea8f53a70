// The social gaming records scripts read (profiles, achievements, scores, score boards), their
// text forms, and the slot that holds the active back end.
#include <cstdio>

#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine::SocialPlatforms
{
namespace
{
// Gives the capitalised words that .NET's Boolean.ToString gives, so true reads "True" in each
// record's text.
cv::Str BoolText(bool value)
{
    return cv::Str(value ? "True" : "False");
}

cv::Str NumberText(double value)
{
    return cv::Format(CV_LIT(u"{0}"), value);
}

// "yyyy-MM-dd HH:mm:ss".
cv::Str DateText(const System::DateTime& date)
{
    // The usual text has 19 characters and a terminator, so 32 bytes leave room to spare; snprintf
    // cuts a longer one instead of writing past the end.
    char text[32];
    // Zero padding keeps the columns fixed: 7 March 2021, 9:05:03 becomes "2021-03-07 09:05:03".
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", date.get_Year(), date.get_Month(), date.get_Day(),
                  date.get_Hour(), date.get_Minute(), date.get_Second());
    return cv::Str(text);
}

const cv::Str& Separator()
{
    // Built on the first call, then handed out by reference to the ToString methods that join
    // their fields with it.
    static const cv::Str separator(CV_LIT(u" - "));
    return separator;
}

Texture2D* NewProfileImage()
{
    // New only allocates the managed object; Construct then makes it a 32 by 32 texture. Each call
    // makes another one, so default profiles do not share an image.
    auto* image = cv::New<Texture2D>();
    image->Construct(32, 32);
    return image;
}
}  // namespace

// Kept apart from Create so that LocalPlayerProfile::Create can fill the same inherited fields on
// an object of its own type.
void PlayerProfile::InitDefaults()
{
    m_UserName = SocialDefaults::UserName();
    m_ID = SocialDefaults::Id();
    m_IsFriend = false;
    m_State = 3;
    m_Image = NewProfileImage();
}

PlayerProfile* PlayerProfile::Create()
{
    auto* profile = cv::New<PlayerProfile>();
    profile->InitDefaults();
    return profile;
}

// Takes all five fields from the arguments and skips InitDefaults, so no placeholder texture is
// made and a null image stays null.
PlayerProfile* PlayerProfile::Create(cv::Str userName, cv::Str id, bool isFriend, int32_t state, Texture2D* image)
{
    auto* profile = cv::New<PlayerProfile>();
    profile->m_UserName = userName;
    profile->m_ID = id;
    profile->m_IsFriend = isFriend;
    profile->m_State = state;
    profile->m_Image = image;
    return profile;
}

cv::Str PlayerProfile::ToString()
{
    // A friend "Ann" with id "7" and state 3 reads "7 - Ann - True - 3"; the image has no place in
    // the text.
    return cv::Concat({m_ID, Separator(), m_UserName, Separator(), BoolText(m_IsFriend), Separator(), cv::DecimalText(m_State)});
}

LocalPlayerProfile* LocalPlayerProfile::Create()
{
    auto* player = cv::New<LocalPlayerProfile>();
    player->InitDefaults();
    // An empty array instead of null, so code that asks for its length gets 0 and not a null
    // reference.
    player->m_Friends = cv::Array<PlayerProfile*>::New(0);
    player->m_Authenticated = false;
    player->m_Underage = false;
    return player;
}

void LocalPlayerProfile::Authenticate(cv::Delegate<void(bool)>* callback)
{
    // Neither m_Authenticated nor the callback is touched here: the player and the callback both
    // go to the active back end, which is chosen now if this is the slot's first use.
    BackendSlot::get_instance()->Authenticate(this, callback);
}

// Stores the values as given: completed is not derived from progress, so an entry at 100 with
// completed false stays uncompleted.
AchievementEntry* AchievementEntry::Create(cv::Str id, double progress, bool completed, bool hidden,
                                           System::DateTime lastReported)
{
    auto* entry = cv::New<AchievementEntry>();
    entry->m_Identifier = id;
    entry->m_PercentCompleted = progress;
    entry->m_Completed = completed;
    entry->m_Hidden = hidden;
    entry->m_LastReportedDate = lastReported;
    return entry;
}

AchievementEntry* AchievementEntry::Create(cv::Str id, double progress)
{
    // The earliest date fills the field until a real one is known; ToString prints it as
    // "0001-01-01 00:00:00".
    return Create(id, progress, false, false, System::DateTime::get_MinValue());
}

cv::Str AchievementEntry::ToString()
{
    return cv::Concat({m_Identifier, Separator(), NumberText(m_PercentCompleted), Separator(), BoolText(m_Completed),
                       Separator(), BoolText(m_Hidden), Separator(), DateText(m_LastReportedDate)});
}

AchievementInfo* AchievementInfo::Create(cv::Str id, cv::Str title, Texture2D* image, cv::Str achieved, cv::Str unachieved,
                                         bool hidden, int32_t points)
{
    auto* info = cv::New<AchievementInfo>();
    info->m_Identifier = id;
    info->m_Title = title;
    info->m_Image = image;
    info->m_AchievedDescription = achieved;
    info->m_UnachievedDescription = unachieved;
    info->m_Hidden = hidden;
    info->m_Points = points;
    return info;
}

cv::Str AchievementInfo::ToString()
{
    // The points come before the hidden flag here, the reverse of their order in Create, and the
    // image is left out.
    return cv::Concat({m_Identifier, Separator(), m_Title, Separator(), m_AchievedDescription, Separator(),
                       m_UnachievedDescription, Separator(), cv::DecimalText(m_Points), Separator(), BoolText(m_Hidden)});
}

ScoreEntry* ScoreEntry::Create(cv::Str boardId, int64_t value)
{
    // Fills in what the caller did not give: the default user id and formatted value, the present
    // time as the date, and rank -1, which ToString prints unchanged.
    return Create(boardId, value, SocialDefaults::Id(), System::DateTime::get_Now(), SocialDefaults::FormattedValue(), -1);
}

// The number and its formatted text are stored independently; nothing here checks that they agree.
ScoreEntry* ScoreEntry::Create(cv::Str boardId, int64_t value, cv::Str userId, System::DateTime date, cv::Str formattedValue,
                               int32_t rank)
{
    auto* score = cv::New<ScoreEntry>();
    score->m_Category = boardId;
    score->m_Value = value;
    score->m_PlayerID = userId;
    score->m_Date = date;
    score->m_FormattedValue = formattedValue;
    score->m_Rank = rank;
    return score;
}

cv::Str ScoreEntry::ToString()
{
    // Prints the raw m_Value, not m_FormattedValue, so a score of 1500 reads "Value: '1500'"
    // whatever its display text is.
    return cv::Concat({CV_LIT(u"Rank: '"), cv::DecimalText(m_Rank), CV_LIT(u"' Value: '"), cv::DecimalText(m_Value),
                       CV_LIT(u"' Category: '"), m_Category, CV_LIT(u"' PlayerID: '"), m_PlayerID, CV_LIT(u"' Date: '"),
                       DateText(m_Date), CV_LIT(u"'")});
}

ScoreBoard* ScoreBoard::Create()
{
    auto* board = cv::New<ScoreBoard>();
    board->m_ID = SocialDefaults::BoardId();
    board->m_Title = SocialDefaults::BoardId();
    // The local score carries the same board id as m_ID, with value 0 and the time of this call as
    // its date.
    board->m_LocalUserScore = ScoreEntry::Create(SocialDefaults::BoardId(), 0);
    // Both arrays start empty, not null, because ToString raises an exception when either is
    // missing.
    board->m_Scores = cv::Array<ScoreEntry*>::New(0);
    board->m_UserIDs = cv::Array<cv::Str>::New(0);
    return board;
}

cv::Str ScoreBoard::ToString()
{
    // Tested before any text is built, because both lengths are read below; a missing array
    // becomes a managed exception instead of a null pointer access.
    if (m_Scores == nullptr || m_UserIDs == nullptr)
        cv::ThrowNullReference();
    // The range is a start and a count, not two ends: ten scores from 11 read "[11,10]". Scores
    // and UserFilter show only how many elements their arrays hold.
    return cv::Concat({CV_LIT(u"ID: '"), m_ID, CV_LIT(u"' Title: '"), m_Title, CV_LIT(u"' Loading: '"), BoolText(m_Loading),
                       CV_LIT(u"' Range: ["), cv::DecimalText(m_RangeFrom), CV_LIT(u","), cv::DecimalText(m_RangeCount),
                       CV_LIT(u"] MaxRange: '"), cv::DecimalText(m_MaxRange), CV_LIT(u"' Scores: '"),
                       cv::DecimalText(m_Scores->Length()), CV_LIT(u"' UserScope: '"), cv::DecimalText(m_UserScope),
                       CV_LIT(u"' TimeScope: '"), cv::DecimalText(m_TimeScope), CV_LIT(u"' UserFilter: '"),
                       cv::DecimalText(m_UserIDs->Length()), CV_LIT(u"'")});
}

GameCenter::GameCenterPlatform* BackendSlot::get_instance()
{
    // The back end is chosen on first use and kept for later calls; while the slot is null, each
    // call chooses again.
    if (s_Instance == nullptr)
        s_Instance = ChooseBackend();
    return s_Instance;
}
}  // namespace VexraEngine::SocialPlatforms
