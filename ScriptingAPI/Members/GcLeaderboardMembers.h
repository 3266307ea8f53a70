// The internal-call members of VexraEngine.SocialPlatforms.GameCenter.GcLeaderboard.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/GameCenterBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::SocialPlatforms::GameCenter
#define VEXRA_ROWS_NAMESPACE "VexraEngine.SocialPlatforms.GameCenter."
// Four of the seven arguments are int32_t, two on each side of the string array, so a swapped pair
// still matches the signature. The call returns void; Loading is the row that reports a bool.
VEXRA_METHOD(GcLeaderboard, void, Internal_LoadScores,
             (cv::Str, int32_t, int32_t, cv::Array<cv::Str>*, int32_t, int32_t, System::Object*),
             "(System.String,System.Int32,System.Int32,System.String[],System.Int32,System.Int32,System.Object)")
VEXRA_METHOD(GcLeaderboard, bool, Loading, (), "()")
VEXRA_METHOD(GcLeaderboard, void, Dispose, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
