#pragma once
// The battle tests' own classes: a handler probe that logs the calls it gets, registered by
// RegisterBattleTestClasses (Tests/BattleTestLayers.cpp).
#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Class.h"

namespace GameTests
{
// Logs its name (and the numbers it got, "name:n") into the test's log.
class HandlerProbe final : public System::Object
{
public:
    cv::Str name;
    Game::BattleUnit* lastUnit = nullptr;
    Game::BattleUnit* lastOther = nullptr;
    std::vector<std::string>* log = nullptr;

    void Note(const std::string& suffix = {}) { log->push_back(Name() + suffix); }
    std::string Name() const { return Utf8(name); }
    void OnUnit(Game::BattleUnit* unit)
    {
        lastUnit = unit;
        Note();
    }
    void OnPair(Game::BattleUnit* unit, Game::BattleUnit* other)
    {
        lastUnit = unit;
        lastOther = other;
        Note();
    }
    void OnFlag(Game::BattleUnit* unit, bool flag)
    {
        lastUnit = unit;
        Note(":" + std::to_string(flag ? 1 : 0));
    }
    void OnInts(int32_t first, int32_t second) { Note(":" + std::to_string(first) + ":" + std::to_string(second)); }
    void AddTen(Game::BattleUnit* unit, int32_t& amount)
    {
        lastUnit = unit;
        Note(":" + std::to_string(amount));
        amount += 10;
    }
    void Throw(Game::BattleUnit*)
    {
        Note();
        cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), "probe failed"));
    }
    cv::Str ToString() { return cv::Concat({CV_LIT(u"probe "), name}); }

    CV_CLASS(HandlerProbe, System::Object, CV_NONSERIALIZED(name, lastUnit, lastOther), CV_NATIVE(log),
             CV_METHODS(OnUnit, OnPair, OnFlag, OnInts, AddTen, Throw, ToString));
};

void RegisterBattleTestClasses(cv::Image* image);
}  // namespace GameTests
