#pragma once
// The records beside the result handlers: the start-up state the request manager keeps (what its
// start-up message box shows), and the predicate that picks a group entry by id.
//
//     auto* match = cv::New<Game::GroupEntryMatch>(subjectId);
//     System::Object* entry = match->MatchFirst(list);   // the first element whose id is subjectId
//
// The answers of the start-up requests 101 and 102 are read into StartupStatusRecord and
// StartupMessageRecord (the request layer's account answers), whose texts arrive unescaped.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Server/Session/AccountAnswers.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
using StartupStatusRecord = AccountAnswer;
using StartupMessageRecord = AccountCheckAnswer;

// The fixed texts of the start-up message box.
class StartupTexts final : public System::Object
{
public:
    static cv::Str First() { return CV_LIT(u"Connecting to the server"); }
    static cv::Str Second() { return CV_LIT(u"Could not connect to the server"); }
    static cv::Str Third() { return CV_LIT(u"Please try again later"); }
    CV_CLASS(StartupTexts, System::Object);
};

class StartupStateRecord final : public System::Object
{
public:
    int32_t state = 0;
    cv::Str message = cv::EmptyString();
    cv::Str title = StartupTexts::First();
    cv::Str text4 = cv::EmptyString();
    cv::Str text5 = cv::EmptyString();
    cv::Str text6 = cv::EmptyString();
    cv::Str text7 = cv::EmptyString();
    cv::Str text8 = cv::EmptyString();

    // The title while the state is 1, the second fixed text otherwise.
    cv::Str Title() const { return state == 1 ? title : StartupTexts::Second(); }
    CV_CLASS(StartupStateRecord, System::Object,
             CV_SERIALIZED(state, message, title, text4, text5, text6, text7, text8));
};

// Matches an element of an answer's group list (a server record, whose first int32 value is its
// id) whose id is entryId. The two predicates are one test; one serves each of the two group lists.
class GroupEntryMatch final : public System::Object
{
public:
    int32_t entryId = 0;

    GroupEntryMatch() = default;
    explicit GroupEntryMatch(int32_t id) : entryId(id) {}
    bool MatchesFirstList(System::Object* element) const { return Matches(element); }
    bool MatchesSecondList(System::Object* element) const { return Matches(element); }
    // The first matching element of the list; null when none (or for a null list).
    System::Object* MatchFirst(cv::List<System::Object*>* list) const;
    // The id of an element: a server record's first int32 value; false for anything else.
    static bool ReadId(System::Object* element, int32_t& id);
    CV_CLASS(GroupEntryMatch, System::Object, CV_SERIALIZED(entryId));

private:
    bool Matches(System::Object* element) const
    {
        int32_t id = 0;
        return ReadId(element, id) && id == entryId;
    }
};
}  // namespace Game
