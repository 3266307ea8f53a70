// The walk of the code's language keys over a small source tree: a literal key, a constant of
// the class that qualifies it, of the file's own header, of a header it includes, and the texts
// that are not keys (a prefix, a format, a commented-out call, a test folder's file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Game/EngineTests/Tests/CodeTextKeys.h"

namespace CodeTextKeysTests
{
namespace
{
void WriteSource(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}
}  // namespace

TEST(CodeTextKeysTest, EachCallsKeyIsFoundByItsLiteralOrItsNearestConstant)
{
    const std::filesystem::path root = std::filesystem::path(testing::TempDir()) / "code-text-keys";
    std::filesystem::remove_all(root);
    WriteSource(root / "Area/Panel.h", "class Panel\n{\n    static constexpr char16_t kTitleKey[] = u\"panel_title\";\n};\n");
    WriteSource(root / "Area/Other.h", "class Other\n{\n    static constexpr char16_t kTitleKey[] = u\"other_title\";\n};\n"
                                       "constexpr const char16_t kSharedKey = u\"shared_text\";\n");
    WriteSource(root / "Area/Panel.cpp",
                "#include \"Area/Panel.h\"\n#include \"Area/Other.h\"\n"
                "void A() { Localization::Get(CV_LIT(kTitleKey)); }\n"
                "void B() { MessageBoxManager::ShowMessageKey(CV_LIT(Other::kTitleKey)); }\n"
                "void C() { Localization::Format(CV_LIT(kSharedKey), 1); }\n"
                "void D() { ShowMessageBoxKey(CV_LIT(u\"server.gone\")); }\n"
                "void E() { Localization::Get(cv::Concat({CV_LIT(u\"prefix_\"), name})); }\n"
                "void F() { Localization::Get(CV_LIT(u\"{0} left\")); }\n"
                "// Localization::Get(CV_LIT(u\"commented_key\"));\n");
    WriteSource(root / "Area/Tests/PanelTests.cpp", "void T() { Localization::Get(CV_LIT(u\"test_key\")); }\n");
    std::map<std::string, std::set<std::string>> keys = CodeTextKeys(root.string(), "Area");
    std::set<std::string> found;
    for (const auto& [key, files] : keys)
    {
        found.insert(key);
        EXPECT_EQ(files, std::set<std::string>{"Area/Panel.cpp"}) << key;
    }
    EXPECT_EQ(found, (std::set<std::string>{"panel_title", "other_title", "shared_text", "server.gone"}));
    std::filesystem::remove_all(root);
}
}  // namespace CodeTextKeysTests
