// Every label the game ships, in every prefab of the bundle's resources and every object of its
// scenes, can be read: it names a dynamic font whose families are installed and draw every
// character its texts hold, and its caption comes from the language table (a LocalizedLabel's key
// with a text of its own in every language the table names; a stored text with a letter in it
// needs such a key, a stored number is a placeholder the screen replaces). Every button that draws
// (a collider, a kit button, toggle or press button, a sprite at or below it) says what it does:
// a caption label under it or beside it within its collider, or an icon: a sprite drawn whole (no
// nine-slice border) or named by the screen, at least half as wide or as high as its collider, or
// the slot sprite a screen fills with a portrait or an item's icon. And every label is drawn large
// enough to read in the 1280 x 800 interface unit: a layout left in the old 128 x 80 frame shows
// up as type a few units high.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <filesystem>
#include <iterator>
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
#include "Game/UI/PlayHud/PressScaleButton.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIToggle.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Runtime/TextRendering/Font.h"
#include "ScriptingAPI/PhysicsClasses.h"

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
    Transform* at;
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
        // Written once a process, as for the game bundle's own suites (nothing is written into it).
        ASSERT_TRUE(m_Bundle.OpenShared(core::string(VEXRA_GAME_SOURCES_DIR), error)) << error.c_str();
    }
    void TearDown() override
    {
        Game::Localization::SetTableLoader(nullptr);
        DestroyObjectsLoadedSince(m_Before);
        BindingsTest::TearDown();
        m_Bundle.Close();
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_Preferences, ignored);
    }

    // The objects at and below the root, parents first.
    static std::vector<Transform*> Below(Transform& root)
    {
        std::vector<Transform*> found;
        std::vector<Transform*> pending{&root};
        while (!pending.empty())
        {
            Transform* at = pending.back();
            pending.pop_back();
            found.push_back(at);
            for (size_t i = 0; i < at->GetChildrenCount(); ++i)
                pending.push_back(&at->GetChild(i));
        }
        return found;
    }
    static VexraEngine::GameObject* ObjectOf(Transform& at)
    {
        return static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(at.GetGameObjectPtr()));
    }

    // The labels at and below the object.
    void CollectBelow(const std::string& file, Transform& root, std::vector<FoundLabel>& found)
    {
        for (Transform* at : Below(root))
        {
            VexraEngine::GameObject* object = ObjectOf(*at);
            if (auto* label = object->GetComponent<NGUI::UILabel>())
                found.push_back({PlaceOf(file, *at), at, label, object->GetComponent<Game::LocalizedLabel>()});
        }
    }

    // The root objects of the resources' prefabs and of the scenes in the build list, with their
    // file.
    std::vector<std::pair<std::string, Transform*>> AllRoots(std::set<std::string>& walked)
    {
        std::vector<std::pair<std::string, Transform*>> found;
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
                found.emplace_back(entry.path.c_str(), transform);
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
                    found.emplace_back(file, transform);
            }
        }
        return found;
    }

    // Every label of the resources' prefabs and of the scenes in the build list.
    std::vector<FoundLabel> AllLabels(std::set<std::string>& walked)
    {
        std::vector<FoundLabel> found;
        for (const auto& [file, root] : AllRoots(walked))
            CollectBelow(file, *root, found);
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
    // text in every language (each text looked up once for all the fonts).
    for (TextRendering::Font* font : fonts)
    {
        TextRendering::FontImpl& impl = font->GetImpl();
        EXPECT_TRUE(impl.m_FontData.empty()) << font->GetName() << ": found by family, not stored";
        for (const core::string& family : impl.m_FontNames)
            EXPECT_FALSE(ct::CopyFontForFamily(family.c_str(), false, false).path.empty())
                << font->GetName() << ": the family " << family.c_str() << " is not installed (Tools/setup.sh)";
    }
    for (const std::string& language : shipped)
    {
        Game::Localization::SetLanguage(cv::Str(language.c_str()));
        for (const std::string& key : keys)
        {
            const cv::Str text = Game::Localization::Get(cv::Str(key.c_str()));
            for (TextRendering::Font* font : fonts)
            {
                TextRendering::FontImpl& impl = font->GetImpl();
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

// The slot sprites a screen replaces with a unit's portrait or an item's icon (the unit list's
// picked units, the skill list's skills).
constexpr const char* kFilledSlotSprites[] = {"SlotEmpty", "SlotBack"};

TEST_F(PrefabLabelsTest, EveryButtonHasACaptionOrAnIcon)
{
    std::set<std::string> walked;
    std::vector<std::string> failures;
    size_t buttons = 0;
    for (const auto& [file, root] : AllRoots(walked))
        for (Transform* at : Below(*root))
        {
            VexraEngine::GameObject* object = ObjectOf(*at);
            auto* collider = object->GetComponent<VexraEngine::BoxCollider>();
            if (collider == nullptr || (object->GetComponent<NGUI::UIButton>() == nullptr &&
                                        object->GetComponent<NGUI::UIToggle>() == nullptr &&
                                        object->GetComponent<Game::UIPressScaleButton>() == nullptr))
                continue;
            const Vector3f size = collider->get_size();
            bool draws = false;
            bool captioned = false;
            bool icon = false;
            for (Transform* below : Below(*at))
            {
                VexraEngine::GameObject* part = ObjectOf(*below);
                if (part->GetComponent<NGUI::UILabel>() != nullptr)
                    captioned = true;
                auto* sprite = part->GetComponent<NGUI::UISprite>();
                if (sprite == nullptr)
                    continue;
                draws = true;
                // A sprite drawn whole, or one the screen names (a code's or a language's picture),
                // that spans at least half the collider's width or height.
                const bool large = 2.0f * static_cast<float>(sprite->mWidth) >= std::fabs(size.x) ||
                                   2.0f * static_cast<float>(sprite->mHeight) >= std::fabs(size.y);
                NGUI::UISpriteData* data = sprite->GetAtlasSprite();
                const bool whole = cv::Str::IsNullOrEmpty(sprite->mSpriteName) ||
                                   (data != nullptr && data->borderLeft == 0 && data->borderRight == 0 &&
                                    data->borderTop == 0 && data->borderBottom == 0);
                if (whole && large)
                    icon = true;
                for (const char* slot : kFilledSlotSprites)
                    if (below == at && sprite->mSpriteName == slot)
                        icon = true;
            }
            // A label beside the button that stands within its collider captions it too (a panel
            // whose button is kept off its root, its own labels drawn over the button).
            if (Transform* parent = at->GetParent(); parent != nullptr && !captioned)
                for (size_t i = 0; i < parent->GetChildrenCount(); ++i)
                {
                    Transform& beside = parent->GetChild(i);
                    const Vector3f offset = beside.GetLocalPosition() - at->GetLocalPosition();
                    if (&beside != at && ObjectOf(beside)->GetComponent<NGUI::UILabel>() != nullptr &&
                        2.0f * std::fabs(offset.x) <= std::fabs(size.x) && 2.0f * std::fabs(offset.y) <= std::fabs(size.y))
                        captioned = true;
                }
            if (!draws)
                continue;
            ++buttons;
            if (!captioned && !icon)
                failures.push_back(PlaceOf(file, *at));
        }
    EXPECT_GT(buttons, 300u) << "the walk reaches the shipped buttons";
    std::string listed;
    for (const std::string& failure : failures)
        listed += failure + "\n";
    EXPECT_TRUE(failures.empty()) << failures.size() << " buttons have neither a caption nor an icon:\n" << listed;
}

// The smallest type, in interface units (its font size times the scales between it and its root),
// that reads at the device screen: about ten pixels at 667 x 375 points, twice that at scale 2.
constexpr float kSmallestReadableType = 10.0f;
// Prefabs laid out in units of their own, which the container they are made under scales (the
// play HUD's unit panel, a column 96 apart).
constexpr const char* kScaledByTheirContainer[] = {"ui/hud/unitpanel"};

TEST_F(PrefabLabelsTest, EveryLabelIsLargeEnoughToRead)
{
    std::set<std::string> walked;
    std::vector<std::string> failures;
    for (const FoundLabel& found : AllLabels(walked))
    {
        bool own = false;
        for (const char* prefab : kScaledByTheirContainer)
            own = own || found.place.rfind(std::string(prefab) + ":", 0) == 0;
        if (own)
            continue;
        float scale = 1.0f;
        for (const Transform* at = found.at; at->GetParent() != nullptr; at = at->GetParent())
            scale *= std::fabs(at->GetLocalScale().y);
        const float size = static_cast<float>(found.label->mFontSize) * scale;
        if (size < kSmallestReadableType)
        {
            char high[32];
            std::snprintf(high, sizeof(high), "%g", size);
            failures.push_back(found.place + ": type " + high + " units high");
        }
    }
    std::string listed;
    for (const std::string& failure : failures)
        listed += failure + "\n";
    EXPECT_TRUE(failures.empty()) << failures.size() << " labels are too small to read:\n" << listed;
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

namespace
{
// The device's screen (667 x 375 points, the interface fitted to its width of 1280 units) shows
// 1280 x 719.6 units around the interface root's centre.
constexpr float kDeviceHalfWidth = 640.0f;
constexpr float kDeviceHalfHeight = 1280.0f * 375.0f / 667.0f / 2.0f;
// The screens the hub opens over the whole interface, by prefab: each shows within the device's
// screen. A rectangle below a clipped panel (scrolled content) counts by its panel's region only.
constexpr const char* kWholeScreens[] = {"ui/popups/popup100", "ui/daily/dailyrewardtaskscreen",
                                         "ui/popups/popup37", "ui/popups/popup23", "ui/popups/popup80",
                                         "ui/popups/popup2"};
}  // namespace

// Every widget the hub's whole screens show lies within the device's screen, so no window edge,
// tab or close button is cut off at the top or the bottom.
TEST_F(PrefabLabelsTest, TheHubsWholeScreensFitTheDevicesScreen)
{
    std::set<std::string> walked;
    std::set<std::string> found;
    std::vector<std::string> failures;
    for (const auto& [file, root] : AllRoots(walked))
    {
        if (std::find(std::begin(kWholeScreens), std::end(kWholeScreens), file) == std::end(kWholeScreens))
            continue;
        found.insert(file);
        for (Transform* at : Below(*root))
        {
            // Placed in the root's units: shown, not below a clipped panel.
            bool counted = true;
            Vector3f centre = at->GetLocalPosition();
            Vector3f scale = at->GetLocalScale();
            for (Transform* up = at; up != root && counted; up = up->GetParent())
            {
                counted = up->GetGameObjectPtr()->IsActive();
                if (up != at)
                {
                    auto* panel = ObjectOf(*up)->GetComponent<NGUI::UIPanel>();
                    counted = counted && (panel == nullptr || panel->get_clipping() == NGUI::UIPanel::kNoClipping);
                    const Vector3f s = up->GetLocalScale();
                    centre = up->GetLocalPosition() + Vector3f(centre.x * s.x, centre.y * s.y, centre.z * s.z);
                    scale = Vector3f(scale.x * s.x, scale.y * s.y, scale.z * s.z);
                }
            }
            auto* widget = ObjectOf(*at)->GetComponent<NGUI::UIWidget>();
            if (!counted || widget == nullptr || at == root)
                continue;
            const float width = static_cast<float>(widget->get_width()) * std::fabs(scale.x);
            const float height = static_cast<float>(widget->get_height()) * std::fabs(scale.y);
            // The pivot's column and row move the rectangle's centre off the object's position.
            const int32_t pivot = widget->get_pivot();
            const float x = centre.x + (1 - pivot % 3) * width / 2.0f;
            const float y = centre.y - (1 - pivot / 3) * height / 2.0f;
            if (std::fabs(x) + width / 2.0f > kDeviceHalfWidth + 0.5f || std::fabs(y) + height / 2.0f > kDeviceHalfHeight + 0.5f)
            {
                char box[96];
                std::snprintf(box, sizeof(box), ": %g x %g at (%g, %g)", width, height, x, y);
                failures.push_back(PlaceOf(file, *at) + box);
            }
        }
    }
    EXPECT_EQ(found.size(), std::size(kWholeScreens)) << "a screen of the table is not in the bundle";
    std::string listed;
    for (const std::string& failure : failures)
        listed += failure + "\n";
    EXPECT_TRUE(failures.empty()) << failures.size() << " widgets lie off the device's screen:\n" << listed;
}
