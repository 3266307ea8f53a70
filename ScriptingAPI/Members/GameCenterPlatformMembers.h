// The internal-call members of VexraEngine.SocialPlatforms.GameCenter.GameCenterPlatform.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/GameCenterBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::SocialPlatforms::GameCenter
// The prefix spells out the full nested namespace and ends in a dot, so that a class name can
// follow it directly. The scope above has no trailing :: to match.
#define VEXRA_ROWS_NAMESPACE "VexraEngine.SocialPlatforms.GameCenter."
// Every row is static, so no platform object is passed. The load and report rows return void and
// take a System.Object last, so their outcome cannot arrive as a return value. Argument order
// differs between the two reports: Internal_ReportProgress takes the string before its double, but
// Internal_ReportScore takes the 64-bit score before its string. Internal_Authenticate returns
// nothing, and the separate Internal_Authenticated, one letter longer, gives the bool.
// Internal_LoadUsers takes an array of strings, where Internal_LoadScores takes a single one.
VEXRA_STATIC_METHOD(GameCenterPlatform, void, Internal_Authenticate, (), "()")
VEXRA_STATIC_METHOD(GameCenterPlatform, bool, Internal_Authenticated, (), "()")
VEXRA_STATIC_METHOD(GameCenterPlatform, cv::Str, Internal_UserName, (), "()")
VEXRA_STATIC_METHOD(GameCenterPlatform, cv::Str, Internal_UserID, (), "()")
VEXRA_STATIC_METHOD(GameCenterPlatform, bool, Internal_Underage, (), "()")
VEXRA_STATIC_METHOD(GameCenterPlatform, VexraEngine::Texture2D*, Internal_UserImage, (), "()")
VEXRA_STATIC_METHOD(GameCenterPlatform, void, Internal_LoadFriends, (System::Object*), "(System.Object)")
VEXRA_STATIC_METHOD(GameCenterPlatform, void, Internal_LoadAchievementDescriptions, (System::Object*), "(System.Object)")
VEXRA_STATIC_METHOD(GameCenterPlatform, void, Internal_LoadAchievements, (System::Object*), "(System.Object)")
VEXRA_STATIC_METHOD(GameCenterPlatform, void, Internal_ReportProgress, (cv::Str, double, System::Object*),
                    "(System.String,System.Double,System.Object)")
VEXRA_STATIC_METHOD(GameCenterPlatform, void, Internal_ReportScore, (int64_t, cv::Str, System::Object*),
                    "(System.Int64,System.String,System.Object)")
VEXRA_STATIC_METHOD(GameCenterPlatform, void, Internal_LoadScores, (cv::Str, System::Object*), "(System.String,System.Object)")
VEXRA_STATIC_METHOD(GameCenterPlatform, void, Internal_ShowAchievementsUI, (), "()")
VEXRA_STATIC_METHOD(GameCenterPlatform, void, Internal_ShowLeaderboardUI, (), "()")
VEXRA_STATIC_METHOD(GameCenterPlatform, void, Internal_LoadUsers, (cv::Array<cv::Str>*, System::Object*),
                    "(System.String[],System.Object)")
VEXRA_STATIC_METHOD(GameCenterPlatform, void, Internal_ResetAllAchievements, (), "()")
VEXRA_STATIC_METHOD(GameCenterPlatform, void, Internal_ShowDefaultAchievementBanner, (bool), "(System.Boolean)")
VEXRA_STATIC_METHOD(GameCenterPlatform, void, Internal_ShowSpecificLeaderboardUI, (cv::Str, int32_t),
                    "(System.String,System.Int32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
