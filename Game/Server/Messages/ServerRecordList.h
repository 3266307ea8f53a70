#pragma once
// Reads of the records of a server answer's lists, with the exact-type rule of the result
// handlers: an int32 value must be boxed as an int32, an int64 one as an int64 or an int32; a
// value of another class raises InvalidCastException, a missing value NullReferenceException.
//
//     cv::List<Game::ServerRecord*>* records = Game::ServerRecords::Of(list);   // each checked
//     Game::ServerRecords::MergeById(held, records);                          // by the first value
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Server/Messages/MessageTable.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
// The exact read of a server's int64 value: an int64 as it is, or an int32 widened
// (InvalidCastException for any other box, NullReferenceException for null).
int64_t ExactLong(System::Object* value);

class ServerRecords final
{
public:
    // The list's elements as records, every one checked first (null list: null).
    static cv::List<ServerRecord*>* Of(cv::List<System::Object*>* list);
    static ServerRecord* One(System::Object* element);
    static int32_t Int(ServerRecord* record, int32_t index);
    static int64_t Long(ServerRecord* record, int32_t index);
    static float Float(ServerRecord* record, int32_t index);
    // A text value, null when the value is null.
    static cv::Str Text(ServerRecord* record, int32_t index);
    // The record's id: its first value, an int64 or an int32.
    static int64_t Id(ServerRecord* record) { return Long(record, 0); }
    // A new list of the same records (NullReferenceException for null).
    static cv::List<ServerRecord*>* Copy(cv::List<ServerRecord*>* records);
    // Replaces the held record of each record's id, or appends it, in list order.
    static void MergeById(cv::List<ServerRecord*>* held, cv::List<ServerRecord*>* records);
};
}  // namespace Game
