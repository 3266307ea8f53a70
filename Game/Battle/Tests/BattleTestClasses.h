#pragma once
// The battle tests' own classes: a handler probe that logs the calls it gets, an actor and a
// listener of the action sequence, registered by RegisterBattleTestClasses
// (Tests/BattleTestLayers.cpp).
#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionSequencer.h"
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

// An actor of the action sequence: logs "name:kind" when started; it may refuse to act, raise an
// error when started or finish its entry at once.
class ActorProbe final : public System::Object, public Game::ISequenceActor
{
public:
    cv::Str name;
    bool canAct = true;
    bool fails = false;
    bool finishes = true;
    int32_t resets = 0, refusals = 0;
    Game::SequenceEntry* pending = nullptr;
    std::vector<std::string>* log = nullptr;

    void Execute(int32_t kind, int64_t) override
    {
        log->push_back(Utf8(name) + ":" + std::to_string(kind));
        if (fails)
            cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), "actor failed"));
        if (finishes)
            pending->Finish();
    }
    void OnCycleReset() override { ++resets; }
    bool CanAct(Game::SequenceEntry* entry) override
    {
        pending = entry;
        return canAct;
    }
    void OnCannotAct() override { ++refusals; }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(ActorProbe, System::Object, CV_INTERFACES(Game::ISequenceActor),
             CV_NONSERIALIZED(name, canAct, fails, finishes, resets, refusals, pending), CV_NATIVE(log));
};

// The sequence's listener: logs "cycle n/p" and "resume name:value"; it answers its state name and
// may finish a resumed entry.
class ListenerProbe final : public System::Object, public Game::ISequencerListener
{
public:
    cv::Str state = cv::EmptyString();
    bool finishResumed = true;
    std::vector<std::string>* log = nullptr;

    void OnCycleStarted(int32_t cycle, int32_t parameter) override
    {
        log->push_back("cycle " + std::to_string(cycle) + "/" + std::to_string(parameter));
    }
    void ResumeEntry(Game::SequenceEntry* entry, int32_t value) override
    {
        log->push_back("resume " + Utf8(entry->DisplayName) + ":" + std::to_string(value));
        if (finishResumed)
            entry->Finish();
    }
    cv::Str GetStateName() override { return state; }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(ListenerProbe, System::Object, CV_INTERFACES(Game::ISequencerListener),
             CV_NONSERIALIZED(state, finishResumed), CV_NATIVE(log));
};

void RegisterBattleTestClasses(cv::Image* image);
}  // namespace GameTests
