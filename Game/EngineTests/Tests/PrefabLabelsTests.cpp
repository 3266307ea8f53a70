// Every label the game ships, in every prefab of the bundle's resources and every object of its
// scenes, can be read: it names a dynamic font whose families are installed and draw every
// character its texts hold, and its caption comes from the language table (a LocalizedLabel's key
// with a text of its own in every language the table names; a stored text with a letter in it
// needs such a key, a stored number is a placeholder the screen replaces).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/BundleObjectSweep.h"
#include "Game/Server/Transport/ServerErrorHandler.h"
#include "Game/UI/Hub/HubMenuPanel.h"
#include "Game/UI/Popups/PopupSceneBehaviours.h"
#include "Game/UI/Widgets/LocalizedLabel.h"
#include "Kits/CoreText/FontDescriptor.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Runtime/TextRendering/Font.h"

namespace
{
// A label's place for the failure list: its file or prefab and its path of object names.
std::string PlaceOf(const std::string& file, const Transform& at)
{
    std::string path = at.GetGameObjectPtr()->GetName();
    for (const Transform* up = at.GetParent(); up != nullptr; up = up->GetParent())
        path = std::string(up->GetGameObjectPtr()->GetName()) + "/" + path;
    return file + ": " + path;
}

bool HoldsALetter(cv::Str text)
{
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        const char16_t unit = text.Chars()[i];
        if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') || unit >= 0x80)
            return true;
    }
    return false;
}

struct FoundLabel
{
    std::string place;
    NGUI::UILabel* label;
    Game::LocalizedLabel* localized;
};

class PrefabLabelsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        CollectAllObjectIds(m_Before);
        char pattern[] = "/tmp/prefab-labels-XXXXXX";
        m_Preferences = mkdtemp(pattern);
        uikit::UserDefaults::ConfigureStandard(m_Preferences, "com.example.game", 0, nullptr, nullptr);
        core::string error;
        ASSERT_TRUE(m_Bundle.Create(core::string(VEXRA_GAME_SOURCES_DIR), error)) << error.c_str();
    }
    void TearDown() override
    {
        Game::Localization::SetTableLoader(nullptr);
        DestroyObjectsLoadedSince(m_Before);
        BindingsTest::TearDown();
        m_Bundle.Remove();
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_Preferences, ignored);
    }

    // The labels at and below the object.
    void CollectBelow(const std::string& file, Transform& root, std::vector<FoundLabel>& found)
    {
        std::vector<Transform*> pending{&root};
        while (!pending.empty())
        {
            Transform* at = pending.back();
            pending.pop_back();
            auto* object = static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(at->GetGameObjectPtr()));
            if (auto* label = object->GetComponent<NGUI::UILabel>())
                found.push_back({PlaceOf(file, *at), label, object->GetComponent<Game::LocalizedLabel>()});
            for (size_t i = 0; i < at->GetChildrenCount(); ++i)
                pending.push_back(&at->GetChild(i));
        }
    }

    // Every label of the resources' prefabs and of the scenes in the build list.
    std::vector<FoundLabel> AllLabels(std::set<std::string>& walked)
    {
        std::vector<FoundLabel> found;
        const int32_t managerID = GetPathNamePersistentManager()->GetInstanceIDFromPathAndFileID(
            m_Bundle.Data("globalgamemanagers").c_str(), kResourceManager + 1);
        auto* resources = dynamic_cast<ResourceManager*>(ResolveInstanceID(managerID));
        if (resources == nullptr)
            return found;
        for (const ResourceContainerEntry& entry : resources->GetContainer())
        {
            Object* object = ResolveInstanceID(entry.object.GetInstanceID());
            if (object == nullptr || !object->Is<GameObject>())
                continue;
            auto* transform = static_cast<Transform*>(static_cast<GameObject*>(object)->GetTransform());
            if (transform != nullptr && transform->GetParent() == nullptr)
            {
                walked.insert(entry.path.c_str());
                CollectBelow(entry.path.c_str(), *transform, found);
            }
        }
        for (int scene = 0;; ++scene)
        {
            const std::string file = "level" + std::to_string(scene);
            if (!std::filesystem::exists(m_Bundle.Data(file.c_str()).c_str()))
                break;
            walked.insert(file);
            dynamic_array<int64_t> pathIDs(MemLabel::TempAlloc);
            GetPathNamePersistentManager()->GetObjectIDsInFile(m_Bundle.Data(file.c_str()), pathIDs);
            for (int64_t pathID : pathIDs)
            {
                Object* object = ResolveInstanceID(GetPathNamePersistentManager()->GetInstanceIDFromPathAndFileID(
                    m_Bundle.Data(file.c_str()).c_str(), pathID));
                if (object == nullptr || !object->Is<GameObject>())
                    continue;
                auto* transform = static_cast<Transform*>(static_cast<GameObject*>(object)->GetTransform());
                if (transform != nullptr && transform->GetParent() == nullptr)
                    CollectBelow(file, *transform, found);
            }
        }
        return found;
    }

    SampleBundleFolder m_Bundle;
    std::set<int32_t> m_Before;
    std::string m_Preferences;
};
}  // namespace

TEST_F(PrefabLabelsTest, EveryLabelHasAFontAndAKnownKey)
{
    std::set<std::string> walked;
    const std::vector<FoundLabel> labels = AllLabels(walked);
    // The walk reaches the screens the issue names and the scenes.
    for (const char* part : {"ui/popups/popup45", "ui/popups/popup10", "ui/optionsscreen", "level0", "level1"})
        EXPECT_EQ(walked.count(part), 1u) << part;
    ASSERT_GT(labels.size(), 100u);

    Game::Localization::SetTableLoader(&Game::LanguageTableOf);
    SetGameManager(kResourceManager, dynamic_cast<ResourceManager*>(ResolveInstanceID(
                                         GetPathNamePersistentManager()->GetInstanceIDFromPathAndFileID(
                                             m_Bundle.Data("globalgamemanagers").c_str(), kResourceManager + 1))));
    ASSERT_TRUE(Game::Localization::HasKey(CV_LIT(u"FontSizeOffset"))) << "the language table is read";
    cv::Array<cv::Str>* languages = Game::Localization::GetLanguages();
    ASSERT_NE(languages, nullptr);
    std::set<std::string> shipped;
    for (int32_t i = 0; i < languages->Length(); ++i)
        shipped.insert(Utf8Of((*languages)[i]));
    EXPECT_EQ(shipped, (std::set<std::string>{"en", "ja", "de"}));

    std::vector<std::string> failures;
    std::set<TextRendering::Font*> fonts;
    std::set<std::string> keys;
    for (const FoundLabel& found : labels)
    {
        auto* font = found.label->trueTypeFont != nullptr
                         ? static_cast<TextRendering::Font*>(found.label->trueTypeFont->m_CachedPtr)
                         : nullptr;
        if (font == nullptr || !font->GetImpl().IsDynamic())
            failures.push_back(found.place + ": no dynamic font");
        else
            fonts.insert(font);
        const cv::Str key = found.localized != nullptr ? found.localized->key : cv::Str();
        if (!cv::Str::IsNullOrEmpty(key))
            keys.insert(Utf8Of(key));
        else if (!cv::Str::IsNullOrEmpty(found.label->mText) && HoldsALetter(found.label->mText))
            failures.push_back(found.place + ": the caption \"" + Utf8Of(found.label->mText) +
                               "\" is not from the language table");
        for (const std::string& language : shipped)
            if (!cv::Str::IsNullOrEmpty(key) && !Game::Localization::HasOwnText(cv::Str(language.c_str()), key))
                failures.push_back(found.place + ": the key \"" + Utf8Of(key) + "\" has no " + language + " text");
    }
    // Each font's families are installed, and together they draw every character of every key's
    // text in every language.
    for (TextRendering::Font* font : fonts)
    {
        TextRendering::FontImpl& impl = font->GetImpl();
        EXPECT_TRUE(impl.m_FontData.empty()) << font->GetName() << ": found by family, not stored";
        for (const core::string& family : impl.m_FontNames)
            EXPECT_FALSE(ct::CopyFontForFamily(family.c_str(), false, false).path.empty())
                << font->GetName() << ": the family " << family.c_str() << " is not installed (Tools/setup.sh)";
        for (const std::string& language : shipped)
        {
            Game::Localization::SetLanguage(cv::Str(language.c_str()));
            for (const std::string& key : keys)
            {
                const cv::Str text = Game::Localization::Get(cv::Str(key.c_str()));
                for (int32_t i = 0; i < text.Length(); ++i)
                {
                    uint32_t character = text.Chars()[i];
                    if (character >= 0xD800 && character < 0xDC00 && i + 1 < text.Length())
                        character = 0x10000 + ((character - 0xD800) << 10) + (text.Chars()[++i] - 0xDC00);
                    if (character > u' ' && impl.FindFaceForCharacter(impl.m_FontNames, impl.m_FallbackFonts, 0,
                                                                      character) == nullptr)
                    {
                        char code[16];
                        std::snprintf(code, sizeof(code), "U+%04X", character);
                        failures.push_back(std::string(font->GetName()) + " draws no " + code + " of \"" + key +
                                           "\" in " + language);
                    }
                }
            }
        }
    }
    std::string listed;
    for (const std::string& failure : failures)
        listed += failure + "\n";
    EXPECT_TRUE(failures.empty()) << failures.size() << " labels cannot be read:\n" << listed;
}

// The messages the hub's pages and the server layer show by key (message boxes, not labels): each
// key has its own text in every language of the table, so none shows as its raw key.
TEST_F(PrefabLabelsTest, EveryMessageKeyOfTheHubAndTheServerLayerHasItsOwnTextInEveryLanguage)
{
    Game::Localization::SetTableLoader(&Game::LanguageTableOf);
    SetGameManager(kResourceManager, dynamic_cast<ResourceManager*>(ResolveInstanceID(
                                         GetPathNamePersistentManager()->GetInstanceIDFromPathAndFileID(
                                             m_Bundle.Data("globalgamemanagers").c_str(), kResourceManager + 1))));
    using Hub = Game::HubMenuPanel;
    const std::u16string codePrefix = Game::ServerErrorHandler::kCodeKeyPrefix;
    const std::vector<std::u16string> keys = {
        Hub::kLevelLockKey, Hub::kAreaLockKey, Hub::kLevelButtonKey, Hub::kNoUnitsKey, Hub::kUnitAwayKey,
        Hub::kPartyRestingKey, Hub::kPage3BlockedKey, Hub::kPage3AreasKey, Hub::kPage99Key, Hub::kPromptKey,
        Hub::kUnitTiredKey, Game::ServerErrorHandler::kSessionErrorKey, codePrefix + u"102", codePrefix + u"10000",
        u"server.connection_lost", u"server.reconnect_failed", u"server.too_many_pending"};
    std::vector<std::string> failures;
    for (const std::u16string& text : keys)
    {
        const cv::Str key(cv::NewString(text.data(), static_cast<int32_t>(text.size())));
        for (const char* language : {"en", "ja", "de"})
            if (!Game::Localization::HasOwnText(cv::Str(language), key))
                failures.push_back("\"" + Utf8Of(key) + "\" has no " + language + " text");
    }
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}
