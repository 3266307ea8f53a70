// The sprites the game's content and code name against the atlases they draw from: every widget of
// every shipped prefab and scene that names an atlas and a sprite finds that sprite in the atlas's
// source, and so does every sprite name the code composes from its constants.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/UI/Account/TitleScreenRules.h"
#include "Game/UI/DetailPanels/DataCardFiller.h"
#include "Game/UI/DetailPanels/MenuScreenParts.h"
#include "Game/UI/Field/DragPlacePanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Popups/EffectPopups.h"
#include "Game/UI/Popups/SmallPopups.h"
#include "Game/UI/Popups/UnitRevealPanel.h"
#include "Game/UI/Rewards/TapResultPanel.h"
#include "Game/UI/Screens/Misc/PlaySettingsPanel.h"
#include "Game/UI/Screens/Options/SwitchSettingsPanel.h"
#include "Game/UI/Units/UnitDetailScreen.h"
#include "Runtime/TextureSource/AtlasSource.h"

namespace
{
namespace fs = std::filesystem;
const fs::path kScenes = fs::path(VEXRA_GAME_SOURCES_DIR);

std::string Narrow(const char16_t* text)
{
    std::string narrow;
    for (; *text != 0; ++text)
        narrow.push_back(static_cast<char>(*text));
    return narrow;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sprite names of each atlas source read so far (by its normalised path), or the reason it
// does not read.
class AtlasTables
{
public:
    // Empty when the atlas at the path holds the sprite, else what is wrong.
    std::string Check(const fs::path& atlasPath, const std::string& sprite)
    {
        const std::string key = atlasPath.lexically_normal().string();
        auto found = m_Sprites.find(key);
        if (found == m_Sprites.end())
        {
            AtlasSource source;
            std::string error;
            std::set<std::string> names;
            if (!fs::exists(atlasPath))
                error = "no atlas source";
            else if (ReadAtlasSource(ReadFile(atlasPath), key, source, error))
                for (const AtlasSprite& s : source.sprites)
                    names.insert(s.name);
            found = m_Sprites.emplace(key, std::make_pair(names, error)).first;
        }
        if (!found->second.second.empty())
            return found->second.second;
        return found->second.first.count(sprite) != 0 ? std::string() : "no sprite '" + sprite + "'";
    }

private:
    std::map<std::string, std::pair<std::set<std::string>, std::string>> m_Sprites;
};

// The quoted value of key="..." or key=&"..." in the line; false without one.
bool Setting(const std::string& line, const std::string& key, std::string& out)
{
    for (const std::string& form : {" " + key + "=&\"", " " + key + "=\""})
    {
        const size_t at = line.find(form);
        if (at == std::string::npos)
            continue;
        const size_t start = at + form.size();
        const size_t end = line.find('"', start);
        if (end == std::string::npos)
            return false;
        out = line.substr(start, end - start);
        return true;
    }
    return false;
}

TEST(AtlasSpriteNamesTest, EveryWidgetsSpriteIsInTheAtlasItNames)
{
    AtlasTables atlases;
    std::vector<std::string> missing;
    int widgets = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kScenes))
    {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".prefab" && extension != ".scene"))
            continue;
        std::istringstream lines(ReadFile(entry.path()));
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number)
        {
            std::string atlas, sprite;
            if (line.rfind("+ ", 0) != 0 || !Setting(line, "mAtlas", atlas) || !Setting(line, "mSpriteName", sprite) ||
                sprite.empty())
                continue;
            ++widgets;
            // An asset reference is relative to the file that names it.
            const std::string problem = atlases.Check(entry.path().parent_path() / atlas, sprite);
            if (!problem.empty())
                missing.push_back(fs::relative(entry.path(), kScenes).string() + " line " + std::to_string(number) + ": " +
                                  atlas + ": " + problem);
        }
    }
    EXPECT_GT(widgets, 0);
    std::string all;
    for (const std::string& m : missing)
        all += m + "\n";
    EXPECT_TRUE(missing.empty()) << all;
}

TEST(AtlasSpriteNamesTest, EverySpriteNameTheCodeComposesIsInItsAtlas)
{
    using Game::TitleScreenRules;
    struct Case
    {
        const char* atlas;   // under Scenes/resources/UI
        std::string sprite;
    };
    std::vector<Case> cases = {
        {"Field/placement.atlas", Narrow(Game::DragPlacePanel::kUsableSprite)},
        {"Field/placement.atlas", Narrow(Game::DragPlacePanel::kBlockedSprite)},
        {"panel.atlas", Narrow(Game::MenuParts::kLockedSprite)},
        {"panel.atlas", Narrow(Game::MenuParts::kUnlockedSprite)},
        {"popup-parts.atlas", Narrow(Game::SwitchSettingsPanel::kTicked)},
        // The unit detail's lock button, the play settings' option marks, the result's picture
        // while it has no class, the number effect's default picture and the unknown bond.
        {"units.atlas", Narrow(Game::UnitDetailScreen::kLockedSprite)},
        {"units.atlas", Narrow(Game::UnitDetailScreen::kUnlockedSprite)},
        {"popup-parts.atlas", Narrow(Game::PlaySettingsPanel::kOptionOnSprite)},
        {"popup-parts.atlas", Narrow(Game::PlaySettingsPanel::kOptionOffSprite)},
        {"game.atlas", Narrow(Game::TapResultPanel::kDefaultSpriteName)},
        {"Acquisition/rewards.atlas", Narrow(Game::EffectPopupB::kDefaultPicture)},
        {"Acquisition/rewards.atlas", Narrow(Game::CharacterBondManager::NoBondSprite)},
    };
    // The title's logos of each region.
    for (const char* region : {"US", "JP"})
    {
        cases.push_back({"game.atlas", Narrow(TitleScreenRules::kLogoPrefix1) + region});
        cases.push_back({"game.atlas", Narrow(TitleScreenRules::kLogoPrefix2) + region});
    }
    // The numbered sprites: a prefix the code composes with a number from `first` to `last`.
    struct Numbered
    {
        const char* atlas;
        std::string prefix;
        int first, last;
    };
    const Numbered numbered[] = {
        // The rarity and band marks, 1 to 5.
        {"panel.atlas", Narrow(Game::MenuParts::kFramePrefix), 1, 5},
        {"game.atlas", Narrow(Game::UnitRevealPanel::kRankSpritePrefix), 1, 5},
        {"game.atlas", "frame_rarity_", 1, 5},
        {"units.atlas", Narrow(Game::UnitDetailScreen::kRarityPrefix), 1, 5},
        {"game.atlas", Narrow(Game::TapResultPanel::kBandPrefix), 1, 5},
        {"popup-parts.atlas", Narrow(Game::DataCardFiller::kTypeSpritePrefix), 1, 5},
        // The quantity picker's digits, the home bar's tabs, each bond level and both states of
        // the interface size toggle.
        {"popup-parts.atlas", Narrow(Game::UiPanelBehaviour03::kCountSpritePrefix), 1,
         Game::UiPanelBehaviour03::kMaxCount},
        {"hub.atlas", Narrow(Game::UIManager::kTabSpritePrefix), 1, 5},
        {"Acquisition/rewards.atlas", Narrow(Game::CharacterBondManager::SpritePrefix), 0,
         Game::CharacterBondManager::kLevels - 1},
        {"hub.atlas", Narrow(Game::UIManager::kSizeSpritePrefix), 0, 1},
    };
    for (const Numbered& n : numbered)
        for (int number = n.first; number <= n.last; ++number)
            cases.push_back({n.atlas, n.prefix + std::to_string(number)});
    for (const char* currency : {"icon_coin", "icon_gem", "icon_stamina"})
        cases.push_back({"game.atlas", currency});
    AtlasTables atlases;
    for (const Case& c : cases)
        EXPECT_EQ(atlases.Check(kScenes / "resources/UI" / c.atlas, c.sprite), "") << c.atlas << ": " << c.sprite;
}
}  // namespace
