#pragma once
// The record with which screens and game logic report a player action to the server: a code, up
// to four texts, a number and a list of entries. The request builder sends it as JSON text (the
// member names below are the keys the server reads); the server answers with a record of the same
// shape, read back with JsonUtil.
//
//     auto* record = Game::UserValueRecord::Make(32, {unit->ownerReference, cv::ToText(cv::BoxValue(slot))});
//     record->AddEntry(15, CV_LIT(u"3"), 1, cv::Str(), cv::EmptyString());
//     Game::RequestParams::Build(record, callback);
//
// Texts of a new record are the empty text, never null; setters store what they are given. An
// entry's texts are stored as given (null included, written as JSON null). Build sends the record as
// the user action request (RewardManager::SendUserAction: its code and its JSON), handing the
// answer's record to the callback and logging a failure; SetSender replaces that path (tests
// capture records with it; null restores the request layer). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>
#include <initializer_list>

#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class UserValueEntry final : public System::Object
{
public:
    int32_t int1 = 0;
    cv::Str text1;
    int32_t int2 = 0;
    cv::Str text2;
    cv::Str text3;

    UserValueEntry() = default;
    UserValueEntry(int32_t int1_, cv::Str text1_, int32_t int2_, cv::Str text2_, cv::Str text3_)
        : int1(int1_), text1(text1_), int2(int2_), text2(text2_), text3(text3_)
    {
    }
    CV_CLASS(UserValueEntry, System::Object, CV_SERIALIZED(int1, text1, int2, text2, text3));
};

class UserValueRecord final : public System::Object
{
public:
    int32_t code = 0;
    cv::List<UserValueEntry*>* entries = nullptr;
    cv::Str text1 = cv::EmptyString();
    cv::Str text2 = cv::EmptyString();
    cv::Str text3 = cv::EmptyString();
    cv::Str text4 = cv::EmptyString();
    int32_t number = 0;

    UserValueRecord() : entries(cv::New<cv::List<UserValueEntry*>>()) {}
    explicit UserValueRecord(int32_t code_) : UserValueRecord() { code = code_; }
    // The code and one entry (int1, text1, int2, null, the empty text).
    UserValueRecord(int32_t code_, int32_t int1, cv::Str entryText1, int32_t int2);
    // One entry of the five values.
    UserValueRecord(int32_t int1, cv::Str entryText1, int32_t int2, cv::Str entryText2, cv::Str entryText3);
    // The code and the texts in order into text1..text4 (ArgumentOutOfRangeException past four).
    static UserValueRecord* Make(int32_t code, std::initializer_list<cv::Str> texts);

    void SetA(int32_t value) { code = value; }
    int32_t GetA() const { return code; }
    void SetB(cv::Str value) { text1 = value; }
    cv::Str GetB() const { return text1; }
    void SetC(cv::Str value) { text2 = value; }
    cv::Str GetC() const { return text2; }
    void SetD(cv::Str value) { text3 = value; }
    cv::Str GetD() const { return text3; }
    void SetE(cv::Str value) { text4 = value; }
    cv::Str GetE() const { return text4; }
    void SetF(int32_t value) { number = value; }
    int32_t GetF() const { return number; }
    void AddEntry(int32_t int1, cv::Str entryText1, int32_t int2, cv::Str entryText2, cv::Str entryText3);
    // A text of an answered record as an int: a decimal text within 32 bits; false for anything
    // else (null, empty, a fraction, garbage, beyond 32 bits).
    static bool TryParseInt(cv::Str text, int32_t& value);

    CV_CLASS(UserValueRecord, System::Object, CV_SERIALIZED(code, entries, text1, text2, text3, text4, number));
};

class UserValueFormatter final : public System::Object
{
public:
    // The display text of an action code: codes 1-13, 15-19, 21, 23, 32-90, 7777 and 9999 have a
    // text of their own, every other code is written in decimal digits.
    static cv::Str CodeText(int32_t code);
    CV_CLASS(UserValueFormatter, System::Object);
};

// Runs when the server has answered a request made from a record.
using RequestDone = cv::Delegate<void(UserValueRecord*)>;

class RequestParams final : public System::Object
{
public:
    // Sends the record; gives whether it was sent. The callback may be null.
    using Sender = bool (*)(UserValueRecord* record, RequestDone* callback);
    static void SetSender(Sender sender);
    static bool Build(UserValueRecord* record, RequestDone* callback);
    // The same, with onFailure (may be null) run with a null record when the request fails, after
    // the failure is logged; a replaced sender is given the callback alone.
    static bool Build(UserValueRecord* record, RequestDone* callback, RequestDone* onFailure);
    CV_CLASS(RequestParams, System::Object);
};
}  // namespace Game
