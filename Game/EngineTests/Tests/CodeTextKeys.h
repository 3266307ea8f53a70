#pragma once
// The language keys the game's code shows by key, read from its sources: the first argument of
// every Localization::Get, Localization::Format, MessageBoxManager::ShowMessageKey and
// ShowMessageBoxKey call (comments skipped). An argument names its key as a literal (u"key") or as
// a constant defined as `kName = u"key"` or `kName[] = u"key"`, looked for in this order: the class,
// struct or namespace that qualifies it (Q::kName), the file's own header or source, the headers it
// includes, then every file. Texts that are not a key's shape (a prefix ending in "_", a format,
// a sentence) are left out. Test helper, main thread only.
//
//     for (const auto& [key, files] : CodeTextKeys(VEXRA_SOURCE_DIR, "Game"))
//         EXPECT_TRUE(HasRow(key)) << *files.begin();
#include <map>
#include <set>
#include <string>

namespace CodeTextKeysTests
{
// Key -> the files that show it, as paths from `root` (the form the include lines give), for the
// .h and .cpp files under root/area; files under a "Tests" or "EngineTests" folder are not read.
std::map<std::string, std::set<std::string>> CodeTextKeys(const std::string& root, const std::string& area);
}  // namespace CodeTextKeysTests
