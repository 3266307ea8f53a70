#pragma once
// The notices' read marks in the player preferences: one text under kKey, a JSON array of the ids
// of the notices opened, in the order they were first opened ("[3,7,12]"). The list screen keeps
// only the marks of the ids it shows (KeepOnly), so notices that left the downloaded list take
// their marks with them and the text never outgrows the list.
//
//     if (!NoticeReadMarks::IsRead(id)) ...;
//     NoticeReadMarks::MarkRead(id);
//     NoticeReadMarks::KeepOnly(ids);
//
// A stored text that is no such array (a corrupt or foreign value) is logged once a process and
// read as no marks; the next mark writes a sound text over it. A mark of the one-key-per-notice
// form (NoticeListRow::OpenedPreferenceKey) counts as read and moves into the text at the first
// look. A refused write is logged; the mark then lasts for this process only. Main thread only.
#include <cstdint>
#include <vector>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class NoticeReadMarks final
{
public:
    static constexpr const char16_t kKey[] = u"notice_read_marks";

    static bool IsRead(int32_t id);
    static void MarkRead(int32_t id);
    // Drops every mark whose id is not among `ids`.
    static void KeepOnly(const std::vector<int32_t>& ids);
    // The marks as stored (none for a missing or unreadable text): the tests' view.
    static std::vector<int32_t> Stored();
    // The stored text for marks (the form written).
    static cv::Str TextOf(const std::vector<int32_t>& ids);
    // False for a text that is no JSON array of integers in 32 bits.
    static bool Parse(cv::Str text, std::vector<int32_t>& ids);
    // Forgets that a corrupt text was logged (tests).
    static void ResetForTests();

    NoticeReadMarks() = delete;
};
}  // namespace Game
