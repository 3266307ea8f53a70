// The language mirror and the server's text overrides: collected until ready, then installed per
// language; and the 1201 answer that fills the named parameters and the overrides.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Stores/LanguageTextStore.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Common/Localization.h"
#include "Kits/NGUI/UICamera.h"
#include "Kits/UIKit/UserDefaults.h"
#include "ScriptingAPI/InputClasses.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace LanguageTextStoreTests
{
using namespace Game;

std::string Text(const char* key) { return Utf8Of(Localization::Get(cv::Str(key))); }

std::vector<std::string>& Logged()
{
    static std::vector<std::string> lines;
    return lines;
}
void RecordLog(bool, cv::Str line) { Logged().push_back(Utf8Of(line)); }

class LanguageTextStoreTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        char pattern[] = "/tmp/language-texts-XXXXXX";
        m_Folder = mkdtemp(pattern);
        uikit::UserDefaults::ConfigureStandard(m_Folder, "com.example.game", 0, nullptr, nullptr);
        ResetSingletonsForTests();
        Localization::ClearOverrides();
        GameLog::SetSink(&RecordLog);
        Logged().clear();
        store = LanguageTextStore::get_Instance();
    }
    void TearDown() override
    {
        GameLog::SetSink(nullptr);
        GameSceneManager::SetInstance(nullptr);
        Localization::ClearOverrides();
        ResetSingletonsForTests();
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(m_Folder);
        BindingsTest::TearDown();
    }
    std::string m_Folder;
    LanguageTextStore* store = nullptr;
};

TEST_F(LanguageTextStoreTest, OverridesAreCollectedUntilReadyThenInstalledPerLanguage)
{
    VexraEngine::PlayerPrefs::SetString(Localization::LanguageKey(), cv::Str("fr"));
    store->AddOverride(cv::Str("fr"), cv::Str("greet"), cv::Str("Bonjour"));
    store->AddOverride(cv::Str("fr"), cv::Str("greet"), cv::Str("Salut"));
    store->AddOverride(cv::Str("fr"), cv::Str("gone"), cv::Str(""));
    store->AddOverride(cv::Str("de"), cv::Str("greet"), cv::Str("Hallo"));
    store->AddOverride(nullptr, nullptr, cv::Str("nameless"));
    EXPECT_EQ(Text("greet"), "greet") << "nothing installed while collecting";
    EXPECT_EQ(Utf8Of(store->get_Language()), "fr") << "the stored language";

    store->MarkReady();
    EXPECT_EQ(Text("greet"), "Bonjour") << "the first text of a key stays";
    EXPECT_EQ(Text("gone"), "gone") << "an empty text installs no override";
    store->AddOverride(cv::Str("fr"), cv::Str("late"), cv::Str("Trop tard"));
    store->ApplyOverrides(cv::Str("fr"));
    EXPECT_EQ(Text("late"), "late") << "overrides after ready are ignored";

    auto* manager = cv::New<GameSceneManager>();
    GameSceneManager::SetInstance(manager);
    store->set_Language(cv::Str("de"));
    EXPECT_EQ(Text("greet"), "Hallo");
    EXPECT_EQ(Utf8Of(VexraEngine::PlayerPrefs::GetString(Localization::LanguageKey(), cv::Str("?"))), "de");
    EXPECT_EQ(Utf8Of(manager->languageName), "de_text");
    // The same language again changes nothing: an override set meanwhile stays.
    Localization::SetOverride(cv::Str("greet"), cv::Str("kept"));
    store->set_Language(cv::Str("de"));
    EXPECT_EQ(Text("greet"), "kept");
    store->set_Language(cv::Str("it"));
    EXPECT_EQ(Text("greet"), "greet") << "a language without overrides gets none";

    // An override used as a format goes through the guarded formatter.
    store->set_Language(cv::Str("fr"));
    Localization::SetOverride(cv::Str("count"), cv::Str("{3} units"));
    Logged().clear();
    EXPECT_EQ(Utf8Of(Localization::Format(cv::Str("count"), 5)), "{3} units");
    ASSERT_EQ(Logged().size(), 1u);
    EXPECT_EQ(Logged()[0], "The text of \"count\" is not a valid format: {3} units");
}

TEST_F(LanguageTextStoreTest, ReadyBeforeAnyoneReadTheLanguageSwitchesToTheEmptyName)
{
    VexraEngine::PlayerPrefs::SetString(Localization::LanguageKey(), cv::Str("fr"));
    store->AddOverride(cv::Str("fr"), cv::Str("greet"), cv::Str("Bonjour"));
    store->MarkReady();
    EXPECT_EQ(Text("greet"), "greet") << "the overrides of the empty name: none";
    EXPECT_EQ(Utf8Of(VexraEngine::PlayerPrefs::GetString(Localization::LanguageKey(), cv::Str("?"))), "");
}

// One 1201 answer row: a bag of texts under the wire's keys.
ParamBag* Row(std::initializer_list<std::pair<const char*, System::Object*>> values)
{
    auto* row = cv::New<ResponseBag>();
    for (const auto& [key, value] : values)
        row->Set(cv::Str(key), value);
    return row;
}
System::Object* T(const char* text) { return cv::Str(text).Get(); }

TEST_F(LanguageTextStoreTest, TheParameterAndTextAnswerFillsTheTablesAndMarksTheOverridesReady)
{
    VexraEngine::PlayerPrefs::SetString(Localization::LanguageKey(), cv::Str("en"));
    store->get_Language();
    auto answer = [](cv::List<System::Object*>* parameters, cv::List<System::Object*>* texts) {
        auto* bag = cv::New<ResponseBag>();
        if (parameters != nullptr)
            bag->Set(cv::Str("f1201b"), parameters);
        if (texts != nullptr)
            bag->Set(cv::Str("f1201c"), texts);
        auto* message = cv::New<ServerMessage>(1201, nullptr);
        message->resultBag = bag;
        return message;
    };
    auto list = [](std::initializer_list<System::Object*> items) {
        auto* l = cv::New<cv::List<System::Object*>>();
        for (System::Object* item : items)
            l->Add(item);
        return l;
    };
    // Failures: a missing list, a null row, a number where a text belongs. Rows before the
    // failure stay written; the overrides are not marked ready.
    struct Bad
    {
        const char* what;
        cv::List<System::Object*>* parameters;
        cv::List<System::Object*>* texts;
    };
    const Bad bad[] = {
        {"no text list", list({}), nullptr},
        {"a null parameter row", list({Row({{"f1201a", T("early")}, {"labelField", T("1")}}), nullptr}), list({})},
        {"a number as a name", list({Row({{"f1201a", cv::BoxValue<int32_t>(3)}, {"labelField", T("1")}})}), list({})},
        {"a null text row", list({}), list({nullptr})},
    };
    for (const Bad& b : bad)
    {
        Logged().clear();
        EXPECT_ANY_THROW(ServerResultHandlers::OnResult1201(1201, answer(b.parameters, b.texts))) << b.what;
        EXPECT_FALSE(store->IsReady()) << b.what;
        ASSERT_EQ(Logged().size(), 1u) << b.what;
        EXPECT_EQ(Logged()[0].rfind("The answer to request 1201 was not applied: ", 0), 0u) << Logged()[0];
    }
    EXPECT_EQ(Utf8Of(ModelTable::get_Instance()->GetOrCreate(cv::Str("early"), nullptr)), "1") << "written before the failure";

    ServerResultHandlers::OnResult1201(
        1201, answer(list({Row({{"f1201a", T("charge_interval")}, {"labelField", T("0")}}),
                           Row({{"f1201a", T("")}, {"labelField", T("skipped")}}),
                           Row({{"f1201a", T("no_value")}})}),
                     list({Row({{"countryCode", T("en")}, {"f1201a", T("greet")}, {"labelField", T("Hi {0}")}}),
                           Row({{"countryCode", T("en")}, {"f1201a", T("greet")}, {"labelField", T("second")}}),
                           Row({{"f1201a", T("orphan")}})})));
    EXPECT_TRUE(store->IsReady());
    EXPECT_EQ(Utf8Of(ModelTable::get_Instance()->GetOrCreate(cv::Str("charge_interval"), nullptr)), "0");
    EXPECT_FALSE(ModelTable::get_Instance()->Contains(cv::Str("no_value")));
    EXPECT_EQ(Text("greet"), "Hi {0}");
    EXPECT_EQ(Utf8Of(Localization::Format(cv::Str("greet"), 3)), "Hi 3");
    // A second delivery changes no override but installs the stored ones again.
    Localization::ClearOverrides();
    ServerResultHandlers::OnResult1201(
        1201, answer(list({}), list({Row({{"countryCode", T("en")}, {"f1201a", T("greet")}, {"labelField", T("new")}})})));
    EXPECT_EQ(Text("greet"), "Hi {0}");
}

// The language table: its cells by the stored language's column, the first language's for an
// empty cell, the key's touch variant and the overrides over it, and the table's text format.
class LocalizationTableTest : public LanguageTextStoreTest
{
protected:
    void TearDown() override
    {
        Localization::SetTableLoader(nullptr);
        LanguageTextStoreTest::TearDown();
    }
    static cv::Str TableOf(cv::Str name)
    {
        Asked().push_back(Utf8Of(name));
        return cv::Str("KEY,en,ja\n"
                       "greet,Hello,\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\n"
                       "only_en,Only,\n"
                       "blank,,\n"
                       "tap,Click,Kurikku\n"
                       "tap Mobile,Tap,\n"
                       "tap Controller,Press A,\n"
                       ",skipped,skipped\n"
                       "quoted,\"a, \"\"b\"\"\nc\",x\r\n"
                       "trailing,t,\n"
                       "short,s\n"
                       "twice,first,one\n"
                       "twice,second\n");
    }
    static std::vector<std::string>& Asked()
    {
        static std::vector<std::string> names;
        return names;
    }
};

TEST_F(LocalizationTableTest, LookupsReadTheStoredLanguagesColumnWithItsFallbacks)
{
    Asked().clear();
    Localization::SetTableLoader(&TableOf);
    EXPECT_TRUE(Localization::Get(cv::Str()).IsNull());
    EXPECT_TRUE(Asked().empty()) << "a null key loads nothing";
    struct Case
    {
        const char* language;
        const char* key;
        const char* text;  // null: the null text
    };
    const Case cases[] = {
        {"en", "greet", "Hello"},
        {"ja", "greet", "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF"},
        {"ja", "only_en", "Only"},       // empty cell: the first language's
        {"ja", "blank", ""},             // both empty
        {"en", "tap", "Tap"},            // the touch variant's row wins
        {"ja", "tap", nullptr},          // even with no cell (the row ends with a comma)
        {"en", "quoted", "a, \"b\"\nc"}, // commas, doubled quotes and a line break in quotes
        {"ja", "quoted", "x"},
        {"ja", "trailing", "t"},         // a row ending with a comma has no empty last cell
        {"ja", "short", "s"},            // a missing cell: the first language's
        {"ja", "twice", "second"},       // the later row replaces the earlier one whole
        {"en", "missing", "missing"},    // no row: the key itself
        {"fr", "greet", "Hello"},        // a language without a column reads the first
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.language) + " " + c.key);
        Localization::SetLanguage(cv::Str(c.language));
        const cv::Str text = Localization::Get(cv::Str(c.key));
        ASSERT_EQ(text.IsNull(), c.text == nullptr);
        if (c.text != nullptr)
        {
            EXPECT_EQ(Utf8Of(text), c.text);
        }
    }
    EXPECT_EQ(Asked(), std::vector<std::string>{"UI/Localization"}) << "the table is read once";

    // The variant follows the kit's control scheme: the controller's, none for a mouse.
    Localization::SetLanguage(cv::Str("en"));
    NGUI::UICamera::currentScheme = NGUI::UICamera::ControlScheme::Controller;
    EXPECT_EQ(Text("tap"), "Press A");
    NGUI::UICamera::currentScheme = NGUI::UICamera::ControlScheme::Mouse;
    EXPECT_EQ(Text("tap"), "Click");
    NGUI::UICamera::currentScheme = NGUI::UICamera::ControlScheme::Touch;
    EXPECT_EQ(Text("tap"), "Tap");

    // An override beats the table, the touch variant's override beats the variant's row.
    Localization::SetLanguage(cv::Str("en"));
    Localization::SetOverride(cv::Str("greet"), cv::Str("Hi"));
    Localization::SetOverride(cv::Str("tap Mobile"), cv::Str("Touch"));
    EXPECT_EQ(Text("greet"), "Hi");
    EXPECT_EQ(Text("tap"), "Touch");

    // HasKey: rows only (also the touch variant's), never the overrides.
    Localization::SetOverride(cv::Str("override_only"), cv::Str("o"));
    EXPECT_TRUE(Localization::HasKey(cv::Str("greet")));
    EXPECT_TRUE(Localization::HasKey(cv::Str("tap")));
    EXPECT_FALSE(Localization::HasKey(cv::Str("override_only")));
    EXPECT_TRUE(Localization::Exists(cv::Str("override_only")));
    EXPECT_FALSE(Localization::HasKey(cv::Str("")));
    EXPECT_FALSE(Localization::HasKey(cv::Str("skipped")));
    ASSERT_NE(Localization::GetLanguages(), nullptr);
    EXPECT_EQ(Localization::GetLanguages()->Length(), 2);
}

// The start's rows: a small table read alone, which the whole table also holds; a key of it is
// answered without the whole table as the whole table answers it, any other key reads the whole.
TEST_F(LocalizationTableTest, TheStartsRowsAnswerWithoutTheWholeTableAsTheWholeTableWould)
{
    const Localization::TableLoader startAndWhole = [](cv::Str name) -> cv::Str {
        static const char* const kStartRows = "size,0,2\n"
                                              "tap,Click,Kurikku\n"
                                              "tap Mobile,Tap,Tappu\n"
                                              "only_en,Only,\n"
                                              "bad_size,x,\n";
        Asked().push_back(Utf8Of(name));
        if (name == Localization::StartTableName())
            return cv::Str((std::string("KEY,en,ja\n") + kStartRows).c_str());
        if (name == Localization::TableName())
            return cv::Str((std::string("KEY,en,ja\ngreet,Hello,Konnichiwa\n") + kStartRows).c_str());
        return cv::Str();
    };
    struct Case
    {
        const char* language;
        NGUI::UICamera::ControlScheme scheme;
        const char* key;
        const char* override;  // set on the key before the lookup, or null
        bool found;
        const char* text;
        bool readsTheWholeTable;
    };
    using Scheme = NGUI::UICamera::ControlScheme;
    const Case cases[] = {
        {"en", Scheme::Mouse, "size", nullptr, true, "0", false},
        {"ja", Scheme::Mouse, "size", nullptr, true, "2", false},
        {"ja", Scheme::Mouse, "only_en", nullptr, true, "Only", false},  // empty cell: the first language's
        {"fr", Scheme::Mouse, "size", nullptr, true, "0", false},        // no column: the first
        {"en", Scheme::Touch, "tap", nullptr, true, "Tap", false},       // the touch variant's row
        {"ja", Scheme::Touch, "tap", nullptr, true, "Tappu", false},
        {"ja", Scheme::Mouse, "tap", nullptr, true, "Kurikku", false},
        {"en", Scheme::Mouse, "bad_size", nullptr, true, "x", false},
        {"en", Scheme::Mouse, "greet", nullptr, true, "Hello", true},    // not a start row
        {"en", Scheme::Mouse, "missing", nullptr, false, "", true},
        {"en", Scheme::Mouse, "size", "5", true, "5", true},             // an override: as Get gives it
        {"en", Scheme::Touch, "tap Mobile", nullptr, true, "Tap", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.language) + " " + c.key);
        Localization::SetTableLoader(startAndWhole);
        Localization::ClearOverrides();
        if (c.override != nullptr)
            Localization::SetOverride(cv::Str(c.key), cv::Str(c.override));
        Localization::SetLanguage(cv::Str(c.language));
        NGUI::UICamera::currentScheme = c.scheme;
        Asked().clear();
        cv::Str text;
        ASSERT_EQ(Localization::TryGetStartText(cv::Str(c.key), text), c.found);
        if (c.found)
        {
            EXPECT_EQ(Utf8Of(text), c.text);
        }
        std::vector<std::string> asked{"UI/LocalizationStart"};
        if (c.readsTheWholeTable)
            asked.push_back("UI/Localization");
        EXPECT_EQ(Asked(), asked);

        // The whole table read, the same answer, now through the table's own lookups.
        ASSERT_NE(Localization::GetLanguages(), nullptr);
        cv::Str whole;
        ASSERT_EQ(Localization::TryGetStartText(cv::Str(c.key), whole), c.found);
        EXPECT_EQ(Localization::HasKey(cv::Str(c.key)), c.found);
        if (c.found)
        {
            EXPECT_EQ(Utf8Of(whole), c.text);
            EXPECT_EQ(Utf8Of(Localization::Get(cv::Str(c.key))), c.text);
        }
        EXPECT_EQ(Asked().size(), 2u) << "the start's rows and the whole table, each read once";
    }
    NGUI::UICamera::currentScheme = Scheme::Touch;
    Localization::ClearOverrides();

    // Without start rows (a loader that has none), the whole table answers.
    Localization::SetTableLoader([](cv::Str name) -> cv::Str {
        return name == Localization::TableName() ? TableOf(name) : (Asked().push_back(Utf8Of(name)), cv::Str());
    });
    Asked().clear();
    cv::Str text;
    Localization::SetLanguage(cv::Str("en"));
    EXPECT_TRUE(Localization::TryGetStartText(cv::Str("greet"), text));
    EXPECT_EQ(Utf8Of(text), "Hello");
    EXPECT_EQ(Asked(), (std::vector<std::string>{"UI/LocalizationStart", "UI/Localization"}));
    EXPECT_FALSE(Localization::TryGetStartText(cv::Str(), text));
    EXPECT_FALSE(Localization::TryGetStartText(cv::Str(""), text));
}

TEST_F(LocalizationTableTest, ATableThatCannotBeReadChangesNothing)
{
    ASSERT_TRUE(Localization::ReadTable(cv::Str("KEY,en\nkept,Kept\n")));
    for (const char* bad : {"", "KEY\nk,v\n", "KEY,en,ja\nopen,\"never closed\n"})
    {
        SCOPED_TRACE(bad);
        const bool read = Localization::ReadTable(cv::Str(bad));
        EXPECT_EQ(Text("kept"), read ? "kept" : "Kept");
        // An open quote drops only the row it is in: the header reads.
        EXPECT_EQ(read, std::string(bad).rfind("KEY,en,ja", 0) == 0);
        if (read)
        {
            EXPECT_FALSE(Localization::HasKey(cv::Str("open")));
        }
        Localization::ReadTable(cv::Str("KEY,en\nkept,Kept\n"));
    }
    EXPECT_FALSE(Localization::ReadTable(cv::Str()));
    // No loader and no table: the keys.
    Localization::SetTableLoader(nullptr);
    EXPECT_EQ(Text("kept"), "kept");
    EXPECT_FALSE(Localization::HasKey(cv::Str("kept")));
    // A loader that finds nothing: the same, and it is not asked again.
    Asked().clear();
    Localization::SetTableLoader([](cv::Str name) -> cv::Str {
        Asked().push_back(Utf8Of(name));
        return cv::Str();
    });
    EXPECT_EQ(Text("kept"), "kept");
    EXPECT_EQ(Text("kept"), "kept");
    // The table, then the language's single-language file, each once.
    EXPECT_EQ(Asked(), (std::vector<std::string>{"UI/Localization", Utf8Of(Localization::GetLanguage())}));
}
}  // namespace LanguageTextStoreTests
