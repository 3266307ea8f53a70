#pragma once
// Sending chosen fields of a record back to the server: one (key, value text) pair per key whose
// GetValue is not null, in the order of the given keys, serialized as a JSON list; and applying a
// partial update from a parameter bag over a class's key list.
//
//     cv::Str json = Game::KeyedUpload::Json(unit->GetKeys(), [unit](cv::Str k) { return unit->GetValue(k); });
//     // [{"key":"unit_unique_id","value":"7"},...]; null when no key gave a value
#include "Game/Common/GameNamespace.h"

#include "Game/Server/Transport/ParamBag.h"
#include "Game/Data/Records/RecordFields.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
// One uploaded field: its key text and the text form of its value (a number in decimal, a
// date-time in its default text form).
class RecordFieldEntry final : public System::Object
{
public:
    cv::Str key = cv::EmptyString();
    cv::Str value = cv::EmptyString();
    CV_CLASS(RecordFieldEntry, System::Object, CV_SERIALIZED(key, value));
};

class KeyedUpload final
{
public:
    using Getter = System::Object* (*)(System::Object* record, cv::Str key);
    // The pairs of the keys whose value is not null, in key order.
    static cv::List<RecordFieldEntry*>* Entries(System::Object* record, const RecordFieldTable& table,
                                                cv::List<cv::Str>* keys);
    // Their JSON text; null when there is no pair (nothing is sent).
    static cv::Str Json(System::Object* record, const RecordFieldTable& table, cv::List<cv::Str>* keys);
    // For every key of the class's key list that the bag holds with a non-null value: SetValue.
    // Every value is converted before any field is written, so a value that does not convert
    // raises (ArgumentException naming the key) with the record unchanged.
    static void UpdateFrom(System::Object* record, const RecordFieldTable& table, ParamBag* bag);
};

void RegisterKeyedUploadClasses(cv::Image* image);
}  // namespace Game
