#pragma once
// The base of the player's own data records (units, possessions, route, parties, placements, the
// profile): a keyed read and write of any field by its key text over the class's field table
// (RecordFields.h), while the player-data code reads the typed members. A list field reads back as
// its JSON text, so a record can be exported field by field.
//
//     auto* unit = cv::New<Game::UserUnitData>();
//     unit->SetValue(CV_LIT(u"level"), CV_LIT(u"12"));     // unit->level == 12
//     System::Object* text = unit->GetValue(CV_LIT(u"unit_skill_levels"));   // "[]"
#include "Game/Common/GameNamespace.h"

#include "Game/Data/Records/RecordFields.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class ServerResponseBase : public System::Object
{
public:
    ServerResponseBase() = default;
    // Every member class gives its table; the base alone has none (no keys).
    virtual const RecordFieldTable* FieldTable() const { return nullptr; }
    // The class-wide key list in declaration order (the same list every call).
    cv::List<cv::Str>* GetKeys() const;
    // The field's value boxed at its type; null for a null or unknown key.
    System::Object* GetValue(cv::Str key);
    // Converts and stores (ArgumentException naming the key when the value does not convert; the
    // record keeps its old value); a null or unknown key changes nothing.
    void SetValue(cv::Str key, System::Object* value);
    CV_CLASS(ServerResponseBase, System::Object);
};
}  // namespace Game
