// The localised texts' table of cases (two languages, a missing key, an override, a header that
// names a language twice, quoted cells, a byte-order mark, empty and truncated tables, a row
// without text, the single-language fallback), the language change reaching every label under
// every UI root, and the chosen language surviving into a second process.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/Tests/ChildTestRun.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/UI/Widgets/LanguageSelector.h"
#include "Game/UI/Widgets/LocalizedLabel.h"
#include "Kits/NGUI/UIPopupList.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIRoot.h"
#include "Kits/UIKit/UserDefaults.h"


namespace LocalizationCaseTests
{
using Game::Localization;

// The vector is a function static, made on first use and handed out by reference, so the log sink,
// the fixture and the tests share one list. Lines pile up across tests until someone clears it.
std::vector<std::string>& LoggedLines()
{
    static std::vector<std::string> lines;
    return lines;
}
// Keeps the line as UTF-8 so that it compares with plain literals; the flag before it is ignored,
// so lines of either value count.
void KeepLogLine(bool, cv::Str line) { LoggedLines().push_back(Utf8Of(line)); }

// The table the loader hands out (null: none), and the single-language file of "fr".
const char* s_Table = nullptr;
// Stands in for the asset loader and knows two names. For any other name it gives a null string,
// which is also its answer for the table while s_Table is null.
cv::Str LoadLanguageAsset(cv::Str name)
{
    if (name == cv::Str("UI/Localization"))
        return s_Table != nullptr ? cv::Str(s_Table) : cv::Str();
    // The text packs one case per line: a comment line, a plain pair, a key and value padded with
    // spaces, a line without an equals sign, and a value holding a backslash followed by n, which
    // the reader must turn into a line break.
    if (name == cv::Str("fr"))
        return cv::Str("// the French texts\ngreet = Bonjour\n  spaced   =  a b  \nno equals sign\nlines = one\\ntwo\n");
    return cv::Str();
}

class LocalizationCaseTest : public FieldSceneTest
{
protected:
    // Gives each test a preferences folder of its own, because the chosen language is stored there
    // and would otherwise carry over from one test to the next.
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        // A writable array, not a pointer to a literal: mkdtemp replaces the six X's in place.
        char pattern[] = "/tmp/localization-cases-XXXXXX";
        m_Folder = mkdtemp(pattern);
        uikit::UserDefaults::ConfigureStandard(m_Folder, "com.example.game", 0, nullptr, nullptr);
        Game::GameLog::SetSink(&KeepLogLine);
        LoggedLines().clear();
    }
    // Undoes the setup before the base class tears the scene down. The log sink and the loader are
    // plain functions known to Localization and GameLog, so they are detached here.
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        Localization::SetTableLoader(nullptr);
        s_Table = nullptr;
        // The preferences are pointed away first, so that nothing is written to the folder once it
        // has been deleted.
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(m_Folder);
        FieldSceneTest::TearDown();
    }
    // Looks the key up in whatever language and table are current, so callers must set both
    // beforehand.
    static std::string Text(const char* key) { return Utf8Of(Localization::Get(cv::Str(key))); }
    std::string m_Folder;
};

TEST_F(LocalizationCaseTest, TheTableOfCases)
{
    struct Case
    {
        const char* name;
        const char* table;     // null: no table (the language's own file is read)
        const char* language;
        const char* key;
        const char* text;
        std::vector<std::string> logged;  // the lines logged, in order
    };
    // The en cell of "menu" needs its quotes because of the comma inside it; the ja cell is quoted
    // without need, which must make no difference.
    const char* const kTwo = "KEY,en,ja\ngreet,Hello,Konnichiwa\nmenu,\"Menu, main\",\"Menyu\"\n";
    // The logged lines are compared as a whole, so an empty list also states that the case logs
    // nothing. Rows are numbered with the header as row 1, which makes "lonely" row 2; its skip is
    // logged when the table is read, before the failed lookup logs its own line.
    const Case cases[] = {
        {"first language", kTwo, "en", "greet", "Hello", {}},
        {"second language", kTwo, "ja", "greet", "Konnichiwa", {}},
        {"missing key: shown as it is, and named", kTwo, "ja", "nowhere", "nowhere",
         {"Localization: no text for the key \"nowhere\"; it shows as it is"}},
        {"quoted cell with a comma", kTwo, "en", "menu", "Menu, main", {}},
        {"duplicate header keeps the first column", "KEY,en,ja,en\ngreet,Hello,Konnichiwa,Hullo\n", "en", "greet",
         "Hello", {"Localization: the table names the language \"en\" twice; its first column is kept"}},
        {"duplicate header leaves the other columns readable", "KEY,en,en,ja\ngreet,Hello,Hullo,Konnichiwa\n", "ja",
         "greet", "Konnichiwa", {"Localization: the table names the language \"en\" twice; its first column is kept"}},
        {"byte-order mark", "\xEF\xBB\xBFKEY,en\ngreet,Hello\n", "en", "greet", "Hello", {}},
        {"row without text", "KEY,en\nlonely\ngreet,Hello\n", "en", "lonely", "lonely",
         {"Localization: row 2 (\"lonely\") has no text and is skipped",
          "Localization: no text for the key \"lonely\"; it shows as it is"}},
        {"truncated last row", "KEY,en\ngreet,Hello\ncut,\"never clo", "en", "cut", "cut",
         {"Localization: no text for the key \"cut\"; it shows as it is"}},
        {"escaped quote", "KEY,en\nsay,\"He said \"\"hi\"\"\"\n", "en", "say", "He said \"hi\"", {}},
        {"zero-byte table: the language's file", "", "fr", "greet", "Bonjour", {}},
        {"no table: the language's file", nullptr, "fr", "greet", "Bonjour", {}},
        {"language file trims", nullptr, "fr", "spaced", "a b", {}},
        {"language file line breaks", nullptr, "fr", "lines", "one\ntwo", {}},
        {"language file skips lines without equals", nullptr, "fr", "no equals sign", "no equals sign",
         {"Localization: no text for the key \"no equals sign\"; it shows as it is"}},
    };
    // Nothing in the loop tells Localization that the stored language or s_Table changed except
    // setting the loader again. That call therefore has to come after both and before the lookup,
    // or a case would see the texts of the case before it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoggedLines().clear();
        VexraEngine::PlayerPrefs::SetString(Localization::LanguageKey(), cv::Str(c.language));
        s_Table = c.table;
        Localization::SetTableLoader(&LoadLanguageAsset);
        EXPECT_EQ(Text(c.key), c.text);
        EXPECT_EQ(LoggedLines(), c.logged);
    }

    // An override wins over the table and over the language's file.
    s_Table = kTwo;
    // The last case of the loop left French and no table behind, so the two-language table is
    // brought back before overrides are tried.
    VexraEngine::PlayerPrefs::SetString(Localization::LanguageKey(), cv::Str("ja"));
    Localization::SetTableLoader(&LoadLanguageAsset);
    Localization::SetOverride(cv::Str("greet"), cv::Str("Yo"));
    EXPECT_EQ(Text("greet"), "Yo");
    Localization::SetOverride(cv::Str("greet"), cv::Str(""));
    EXPECT_EQ(Text("greet"), "Konnichiwa") << "an empty override removes it";
    // An empty or null key gives null, unlike an unknown key, which comes back as its own text.
    EXPECT_TRUE(Localization::Get(cv::Str("")).IsNull());
    EXPECT_TRUE(Localization::Get(cv::Str()).IsNull());

    // A cell set for a new language: a new column starting as the first language's texts.
    Localization::SetTableText(cv::Str("de"), cv::Str("greet"), cv::Str("Hallo"));
    Localization::SetLanguage(cv::Str("de"));
    EXPECT_EQ(Text("greet"), "Hallo");
    // Only "greet" was set for the new column, so this text has to come from en, the first
    // language, and not from ja, which was current before.
    EXPECT_EQ(Text("menu"), "Menu, main");
}

// A key has its own text in a language only where its row's cell in that column holds one: an
// empty or missing cell (which reads the first language's text) and a language the header does not
// name do not count.
TEST_F(LocalizationCaseTest, AKeyHasItsOwnTextOnlyInTheColumnsWhereItsCellHoldsOne)
{
    // The "menu" row ends in two empty cells, while the "short" row stops after ja and so has no
    // de cell at all. Both kinds of gap must count as no text.
    s_Table = "KEY,en,ja,de\ngreet,Hello,Konnichiwa,Hallo\nmenu,Menu,,\nshort,Short,Mijikai\n";
    Localization::SetTableLoader(&LoadLanguageAsset);
    struct Case
    {
        const char* language;
        const char* key;
        bool own;
    };
    const Case cases[] = {
        {"en", "greet", true},  {"ja", "greet", true},   {"de", "greet", true}, {"ja", "menu", false},
        {"de", "menu", false},  {"de", "short", false},  {"ja", "short", true}, {"fr", "greet", false},
        {"en", "nowhere", false}, {"", "greet", false},  {"en", "", false},
    };
    // The language is passed in, so the answer does not depend on the current language and none is
    // chosen here.
    for (const Case& c : cases)
        EXPECT_EQ(Localization::HasOwnText(cv::Str(c.language), cv::Str(c.key)), c.own) << c.language << " " << c.key;
}

// A root with a localised label below it (two levels down) and the label's key.
NGUI::UILabel* LabelUnderNewRoot(const char* rootName, const char* key)
{
    // Builds root, panel and label from the top down. The label sits two levels below the root, so
    // a broadcast that reached only direct children would miss it.
    auto* root = cv::New<VexraEngine::GameObject>();
    root->Construct(cv::Str(rootName));
    root->AddComponent<NGUI::UIRoot>();
    auto* panel = cv::New<VexraEngine::GameObject>();
    panel->Construct(cv::Str("Panel"));
    panel->get_transform()->SetParent(root->get_transform(), false);
    auto* labelObject = cv::New<VexraEngine::GameObject>();
    labelObject->Construct(cv::Str("Label"));
    labelObject->get_transform()->SetParent(panel->get_transform(), false);
    auto* label = labelObject->AddComponent<NGUI::UILabel>();
    // The key is assigned after AddComponent has returned, so whatever the component does while
    // being added happens without a key.
    labelObject->AddComponent<Game::LocalizedLabel>()->key = cv::Str(key);
    return label;
}

TEST_F(LocalizationCaseTest, ALanguageChangeRelabelsEveryLabelUnderEveryRoot)
{
    // ReadTable takes the text directly, without the loader. English is chosen before the labels
    // exist, so the later switch to ja is a real change.
    ASSERT_TRUE(Localization::ReadTable(cv::Str("KEY,en,ja\ngreet,Hello,Konnichiwa\nbye,Bye,Sayonara\n")));
    Localization::SetLanguage(cv::Str("en"));
    NGUI::UILabel* first = LabelUnderNewRoot("FirstRoot", "greet");
    NGUI::UILabel* second = LabelUnderNewRoot("SecondRoot", "bye");
    Localization::SetLanguage(cv::Str("ja"));
    EXPECT_EQ(Utf8Of(first->get_text()), "Konnichiwa");
    EXPECT_EQ(Utf8Of(second->get_text()), "Sayonara");

    // The current language again: no broadcast.
    first->set_text(cv::Str("untouched"));
    // The marker text would be overwritten if choosing the current language again relabelled
    // anything.
    Localization::SetLanguage(cv::Str("ja"));
    EXPECT_EQ(Utf8Of(first->get_text()), "untouched");
    Localization::SetLanguage(cv::Str("en"));
    EXPECT_EQ(Utf8Of(first->get_text()), "Hello");
    EXPECT_EQ(Utf8Of(second->get_text()), "Bye");
    // Climbing from the label to its root removes the whole tree, so no label of this test is left
    // to hear a later language change.
    VexraEngine::Object::DestroyImmediate(first->get_transform()->get_root()->get_gameObject());
    VexraEngine::Object::DestroyImmediate(second->get_transform()->get_root()->get_gameObject());
}

TEST_F(LocalizationCaseTest, ThePopupListsPickRelabelsEveryLabel)
{
    // With no languages the list is left as it was.
    Localization::SetTableLoader(nullptr);
    auto* bare = cv::New<VexraEngine::GameObject>();
    bare->Construct(cv::Str("BareSelector"));
    auto* bareList = bare->AddComponent<NGUI::UIPopupList>();
    bareList->AddItem(cv::Str("kept"));
    bare->AddComponent<Game::LanguageSelector>();
    EXPECT_EQ(bareList->items->get_Count(), 1);

    ASSERT_TRUE(Localization::ReadTable(cv::Str("KEY,en,ja\ngreet,Hello,Konnichiwa\nbye,Bye,Sayonara\n")));
    Localization::SetLanguage(cv::Str("en"));
    NGUI::UILabel* first = LabelUnderNewRoot("FirstRoot", "greet");
    NGUI::UILabel* second = LabelUnderNewRoot("SecondRoot", "bye");
    NGUI::UIPopupList* lists[2] = {};
    // The loop variable is a reference to the array element, so assigning it fills lists[0] and
    // lists[1].
    for (NGUI::UIPopupList*& list : lists)
    {
        auto* object = cv::New<VexraEngine::GameObject>();
        object->Construct(cv::Str("Selector"));
        list = object->AddComponent<NGUI::UIPopupList>();
        auto* selector = object->AddComponent<Game::LanguageSelector>();
        // Start runs twice on purpose: the checks below expect two items, not four, and one
        // callback in onChange, not two.
        selector->Start();
        selector->Start();
    }
    ASSERT_EQ(lists[0]->items->get_Count(), 2);
    EXPECT_EQ(Utf8Of(lists[0]->items->get_Item(1)), "ja");
    EXPECT_EQ(Utf8Of(lists[0]->get_value()), "en");
    EXPECT_EQ(lists[0]->onChange->get_Count(), 1) << "the shared callback is listed once";
    // Both selectors must have registered the same callback, which is what lets it be recognised
    // as already listed.
    EXPECT_EQ(lists[0]->onChange->get_Item(0)->Equals(lists[1]->onChange->get_Item(0)->mCachedCallback), true);

    // The pick is made on the second list alone. It has to travel through onChange to the current
    // language and from there to the labels under both roots.
    lists[1]->set_value(cv::Str("ja"));
    EXPECT_EQ(Utf8Of(Localization::GetLanguage()), "ja");
    EXPECT_EQ(Utf8Of(first->get_text()), "Konnichiwa");
    EXPECT_EQ(Utf8Of(second->get_text()), "Sayonara");
    VexraEngine::Object::DestroyImmediate(first->get_transform()->get_root()->get_gameObject());
    VexraEngine::Object::DestroyImmediate(second->get_transform()->get_root()->get_gameObject());
}

// The second process of the check below: chooses a language and saves the preferences.
TEST_F(LocalizationCaseTest, ChoosesTheLanguageInAProcessOfItsOwn)
{
    // The variable is set only by the parent test, so in an ordinary run this test skips itself.
    const char* folder = std::getenv("VEXRA_LANGUAGE_CHECK_FOLDER");
    if (folder == nullptr)
        GTEST_SKIP() << "run by TheChosenLanguageIsTheNextProcesssLanguage";
    // The fixture has already pointed the preferences at a temporary folder of this process; they
    // must go to the parent's folder instead, or the parent would find nothing.
    uikit::UserDefaults::ConfigureStandard(folder, "com.example.game", 0, nullptr, nullptr);
    ASSERT_TRUE(Localization::ReadTable(cv::Str("KEY,en,ja\ngreet,Hello,Konnichiwa\n")));
    Localization::SetLanguage(cv::Str("ja"));
    // The choice has to be on disk before the process ends, as its memory is gone afterwards.
    VexraEngine::PlayerPrefs::Save();
}

TEST_F(LocalizationCaseTest, TheChosenLanguageIsTheNextProcesssLanguage)
{
    // Lies inside the fixture's folder, so TearDown removes it as well.
    const std::string folder = m_Folder + "/prefs";
    std::filesystem::create_directories(folder);
    const std::string variable = "VEXRA_LANGUAGE_CHECK_FOLDER=" + folder;
    // The vector holds plain pointers, so the string passed in is kept as a named local that lives
    // past the spawn.
    std::vector<char*> environment = GameEngineTests::ChildEnvironment(variable);
    // The link is resolved to the running test binary, which is started again with a filter that
    // selects the one helper test.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=LocalizationCaseTest.ChoosesTheLanguageInAProcessOfItsOwn";
    // The argument list must end with a null pointer, and posix_spawn takes non-const characters,
    // hence the cast.
    char* arguments[] = {const_cast<char*>(self.c_str()), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, arguments, environment.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code means something only when the child ended normally, so that is tested first; a
    // child killed by a signal fails here too.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first process failed";

    // Read only after the child has exited. No language is chosen in this process, and en is the
    // table's first column, so ja can only come from the saved preferences.
    uikit::UserDefaults::ConfigureStandard(folder, "com.example.game", 0, nullptr, nullptr);
    ASSERT_TRUE(Localization::ReadTable(cv::Str("KEY,en,ja\ngreet,Hello,Konnichiwa\n")));
    EXPECT_EQ(Utf8Of(Localization::GetLanguage()), "ja");
    EXPECT_EQ(Text("greet"), "Konnichiwa");
}
}  // namespace LocalizationCaseTests
