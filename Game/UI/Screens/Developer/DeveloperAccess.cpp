/*
 * Decides whether developer commands may run and logs each one asked for: Record goes by IsOn,
 * which needs the build option and the preference together unless an override is set.
 */
#include "Game/UI/Screens/Developer/DeveloperAccess.h"

#include "Game/Common/GameLog.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
namespace
{
int32_t gDeveloperAccessOverride = -1;
}  // namespace

bool DeveloperAccess::BuildAllows()
{
#if defined(VEXRA_DEVELOPER_COMMANDS) && VEXRA_DEVELOPER_COMMANDS
    return true;
#else
    return false;
#endif
}

bool DeveloperAccess::CommandLineAllows() { return VexraEngine::PlayerPrefs::GetInt(CV_LIT(kCommandLineKey), 0) == 1; }

bool DeveloperAccess::IsOn()
{
    // An override of 0 or 1 decides alone, so 1 turns the setting on even in a build without the
    // option.
    if (gDeveloperAccessOverride >= 0)
        return gDeveloperAccessOverride == 1;
    // The build option first: a player build never reads the command line for it.
    return BuildAllows() && CommandLineAllows();
}

// Folds the input to three states: 5 becomes 0 (off), and -7 becomes -1, which hands the decision
// back to the real settings.
void DeveloperAccess::SetOverrideForTests(int32_t value) { gDeveloperAccessOverride = value < 0 ? -1 : (value == 1 ? 1 : 0); }

bool DeveloperAccess::Record(cv::Str description)
{
    if (!IsOn())
    {
        GameLog::Error(cv::Concat({CV_LIT(u"developer command refused (the development setting is off): "), description}));
        return false;
    }
    GameLog::Info(cv::Concat({CV_LIT(u"developer command: "), description}));
    return true;
}
}  // namespace Game
