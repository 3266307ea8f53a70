#pragma once
// The options' preferences as their tests watch them: a fresh preferences folder, a write gate
// that refuses every write while `refuse` is set, the listeners recording who heard of a change
// ("frameRate=<stored>", "resolution=<stored>", "<key>=<value> stored <stored>", the account
// link's "link=<kind> <text>" and the reset's "restart") and the game log's error lines. Open in SetUp, Close in TearDown.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/GameLog.h"
#include "Game/UI/Screens/Options/OptionSettings.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "ScriptingAPI/ApplicationClasses.h"

struct OptionStoreRecorder
{
    static inline bool refuse = false;
    static inline std::vector<std::string> told;
    static inline std::vector<std::string> errors;
    std::string folder;

    static bool Gate(const std::string&) { return !refuse; }
    static void RecordLine(bool error, cv::Str line)
    {
        if (error)
            errors.push_back(Utf8Of(line));
    }
    static std::string Stored(Game::OptionSettings::Switch which)
    {
        return std::to_string(VexraEngine::PlayerPrefs::GetInt(Game::OptionSettings::KeyOf(which), 0));
    }
    void Open(const char* prefix)
    {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        folder = mkdtemp(pattern.data());
        uikit::UserDefaults::ConfigureStandard(folder, "com.example.game", 0, nullptr, nullptr);
        ::PlayerPrefs::SetWriteGate(&Gate);
        refuse = false;
        told.clear();
        errors.clear();
        Game::OptionSettings::Listeners listeners;
        listeners.applyFrameRate = [] { told.push_back("frameRate=" + Stored(Game::OptionSettings::Switch::LowFrameRate)); };
        listeners.applyResolution = [] { told.push_back("resolution=" + Stored(Game::OptionSettings::Switch::HalfResolution)); };
        listeners.setVolume = [](Game::OptionSettings::Volume volume, float value) {
            const cv::Str key = Game::OptionSettings::KeyOf(volume);
            told.push_back(Utf8Of(key) + "=" + std::to_string(value) + " stored " +
                           std::to_string(VexraEngine::PlayerPrefs::GetFloat(key, -1.0f)));
        };
        listeners.requestAccountLink = [](int32_t kind, cv::Str text) {
            told.push_back("link=" + std::to_string(kind) + " " + Utf8Of(text));
        };
        listeners.resetAndRestart = [] { told.push_back("restart"); };
        Game::OptionSettings::SetListeners(listeners);
        Game::GameLog::SetSink(&RecordLine);
    }
    void Close()
    {
        Game::GameLog::SetSink(nullptr);
        Game::OptionSettings::ResetListeners();
        ::PlayerPrefs::SetWriteGate(nullptr);
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(folder);
    }
};
