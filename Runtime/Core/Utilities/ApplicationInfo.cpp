/*
 * Keeps the single ApplicationInfoStrings record in a registered static; both register functions
 * enter that same static, and the getter gives whatever it currently holds.
 */
#include "Runtime/Core/Utilities/ApplicationInfo.h"

#include "Runtime/Core/Utilities/RegisteredStatic.h"

namespace
{
constinit RegisteredStatic<ApplicationInfoStrings> s_Record(MemLabel::Default, 16, "", "",
                                                            kRegisteredStaticCreateByStartupList, 0);
}  // namespace

ApplicationInfoStrings* GetApplicationInfoStrings() { return s_Record.Get(); }

void RegisterApplicationInfoStatic() { s_Record.Register(); }

void RegisterApplicationInfoStatic(InitCleanupList& list) { s_Record.Register(list); }
