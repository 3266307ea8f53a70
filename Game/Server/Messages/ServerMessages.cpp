// The message classes of every request code the game sends, as data: per code its request fields
// and answer fields (MessageTable.h), one thin class per code under the factory's name.
#include <iterator>
#include <type_traits>

#include "Game/Data/Items/UserItemData.h"
#include "Game/Server/Records/DataResponseRecords.h"
#include "Game/Server/Records/KeyedUpload.h"
#include "Game/Server/Records/MirrorRecords.h"
#include "Game/Server/Records/PossessionRecords.h"
#include "Game/Server/Records/RecordRun.h"
#include "Game/Server/Records/SmallRecordTypes.h"
#include "Game/Server/Messages/DirectRequestSender.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Messages/RequestCodes.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Transport/ServerUrlConfig.h"
#include "Game/Server/Messages/WireKeys.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/ManagedAssert.h"
#include "ScriptingAPI/NetworkingClasses.h"

namespace Game
{
namespace
{
// Allocates one T through cv::New and hands it back in three forms: the object, its field table
// and, when T derives from ServerRecord, the same pointer again as a ServerRecord. The shapes
// below store an instantiation such as &MakeRecord<UserItemData> as a plain function pointer, so
// naming it in a constant table allocates nothing; an object comes into being when a reader calls
// the pointer.
template <class T>
MadeRecord MakeRecord()
{
    T* record = cv::New<T>();
    // The test has to be if constexpr: for a T outside ServerRecord the first return would not
    // compile, because record does not convert to that base pointer. Such a T gets nullptr in the
    // third place, so code that uses a MadeRecord has to expect a missing ServerRecord.
    if constexpr (std::is_base_of_v<ServerRecord, T>)
        return {record, record->FieldTable(), record};
    else
        return {record, record->FieldTable(), nullptr};
}

// Each entry layout is a pair: the field array first, then the shape that takes its address and
// std::size. Adding or dropping a field changes the count without further edits. A numbered
// literal key such as f1201a carries the code it belongs to, while keys that recur under other
// codes come from WireKeys.
constexpr AnswerField kServerEntry1201AFields[] = {{u"f1201a", WireType::Text}, {WireKeys::labelField, WireType::Text}};
// The name and Holder::Bags are the same as in kServerEntry1201B although the field lists differ,
// so the shape's name does not identify a layout; the address stored in the answer field does. No
// maker is given, so the last member keeps its default.
constexpr RecordShape kServerEntry1201A{u"ResponseBag", Holder::Bags, kServerEntry1201AFields, std::size(kServerEntry1201AFields)};
// The 1201A layout with countryCode put in front. The two lists of answer 1201 therefore need
// separate shapes, even though the remaining two keys match.
constexpr AnswerField kServerEntry1201BFields[] = {{WireKeys::countryCode, WireType::Text}, {u"f1201a", WireType::Text}, {WireKeys::labelField, WireType::Text}};
constexpr RecordShape kServerEntry1201B{u"ResponseBag", Holder::Bags, kServerEntry1201BFields, std::size(kServerEntry1201BFields)};
constexpr AnswerField kServerEntry1203Fields[] = {{WireKeys::entryId, WireType::Long}, {WireKeys::entryNumber, WireType::Int}, {WireKeys::entryMark, WireType::Int}};
// The shape's name and the class it makes are separate things: the name says ServerEntry1203,
// while the maker builds a UserFeatureRecord. When the record class changes, the template argument
// is what has to follow.
constexpr RecordShape kServerEntry1203{u"ServerEntry1203", Holder::KeyedRecord, kServerEntry1203Fields, std::size(kServerEntry1203Fields), &MakeRecord<UserFeatureRecord>};
// 23 named fields of mixed width. The three Long entries (f1204a, entryTime, f1204q) stand among
// Int ones, so the wire type has to be checked for each field when this list is edited.
constexpr AnswerField kUserUnitDataFields[] = {{u"f1204a", WireType::Long}, {WireKeys::entryKind, WireType::Int}, {WireKeys::entryNumber, WireType::Int}, {u"f1204b", WireType::Int}, {WireKeys::entryMark, WireType::Int}, {u"f1204c", WireType::Int}, {u"f1204d", WireType::Int}, {u"f1204e", WireType::Int}, {u"f1204f", WireType::Int}, {WireKeys::entryFigure, WireType::Int}, {u"f1204g", WireType::Int}, {u"f1204h", WireType::Int}, {u"f1204i", WireType::Int}, {u"f1204j", WireType::Int}, {u"f1204k", WireType::Int}, {u"f1204l", WireType::Text}, {u"f1204m", WireType::Int}, {u"f1204n", WireType::Int}, {WireKeys::entryTime, WireType::Long}, {u"f1204o", WireType::Int}, {u"f1204p", WireType::Text}, {WireKeys::entryNote, WireType::Text}, {u"f1204q", WireType::Long}};
// Holder::KeyedRecord without a maker function, unlike the other keyed shapes around it;
// kServerEntry1219 is the other one built this way.
constexpr RecordShape kUserUnitData{u"UserUnitData", Holder::KeyedRecord, kUserUnitDataFields, std::size(kUserUnitDataFields)};
// The fields have a null name, so position and wire type are all that tell them apart in this
// table. Reordering entries, or inserting one in the middle, changes the meaning of the ones
// behind it without any compile error.
constexpr AnswerField kUnitSlotRecordFields[] = {{nullptr, WireType::Long}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}};
constexpr RecordShape kUnitSlotRecord{u"UnitSlotRecord", Holder::TypedRecord, kUnitSlotRecordFields, std::size(kUnitSlotRecordFields), &MakeRecord<Response1204Entry>};
constexpr AnswerField kServerEntry1205Fields[] = {{u"f1205c", WireType::Int}, {u"f1205d", WireType::Int}, {u"f1205e", WireType::Text}};
constexpr RecordShape kServerEntry1205{u"ServerEntry1205", Holder::KeyedRecord, kServerEntry1205Fields, std::size(kServerEntry1205Fields), &MakeRecord<UserPartyData>};
// Eight unnamed fields of the same type: swapping two of them leaves this table textually
// identical, so any change of order has to be checked against Response1206Entry.
constexpr AnswerField kServerEntry1206AFields[] = {{nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}};
constexpr RecordShape kServerEntry1206A{u"ServerEntry1206A", Holder::TypedRecord, kServerEntry1206AFields, std::size(kServerEntry1206AFields), &MakeRecord<Response1206Entry>};
constexpr AnswerField kServerEntry1206BFields[] = {{WireKeys::selectC, WireType::Int}, {WireKeys::entryNumber, WireType::Int}, {WireKeys::entryMark, WireType::Int}};
constexpr RecordShape kServerEntry1206B{u"ServerEntry1206B", Holder::KeyedRecord, kServerEntry1206BFields, std::size(kServerEntry1206BFields), &MakeRecord<UserPlacedObjectData>};
// The first five fields are the ones of kServerEntry1208A in the same order and with the same
// types; the fields particular to 1207 follow. The tally keys A to C also occur in the profile
// answer 1202, where they are Int too.
constexpr AnswerField kServerEntry1207Fields[] = {{WireKeys::recordId, WireType::Long}, {WireKeys::entryKind, WireType::Int}, {WireKeys::entryNumber, WireType::Int}, {WireKeys::recordValue, WireType::Int}, {WireKeys::entryTime, WireType::Long}, {u"f1207a", WireType::Long}, {u"f1207b", WireType::Int}, {u"f1207c", WireType::Int}, {u"f1207d", WireType::Int}, {u"f1207e", WireType::Int}, {u"f1207f", WireType::Int}, {WireKeys::tallyA, WireType::Int}, {WireKeys::tallyB, WireType::Int}, {WireKeys::tallyC, WireType::Int}, {WireKeys::entryNote, WireType::Text}};
constexpr RecordShape kServerEntry1207{u"ServerEntry1207", Holder::KeyedRecord, kServerEntry1207Fields, std::size(kServerEntry1207Fields), &MakeRecord<UserEquipmentData>};
constexpr AnswerField kServerEntry1208AFields[] = {{WireKeys::recordId, WireType::Long}, {WireKeys::entryKind, WireType::Int}, {WireKeys::entryNumber, WireType::Int}, {WireKeys::recordValue, WireType::Int}, {WireKeys::entryTime, WireType::Long}};
constexpr RecordShape kServerEntry1208A{u"ServerEntry1208A", Holder::KeyedRecord, kServerEntry1208AFields, std::size(kServerEntry1208AFields), &MakeRecord<UserItemData>};
// The same five keys as kServerEntry1208A, but entryKind also sets the fourth and fifth members of
// AnswerField, to true and 3. Aggregate initialisation goes by position, so the nullptr for the
// nested shape has to be written out to reach them. This difference keeps the two lists of answer
// 1208 from sharing one field array.
constexpr AnswerField kServerEntry1208BFields[] = {{WireKeys::recordId, WireType::Long}, {WireKeys::entryKind, WireType::Int, nullptr, true, 3}, {WireKeys::entryNumber, WireType::Int}, {WireKeys::recordValue, WireType::Int}, {WireKeys::entryTime, WireType::Long}};
constexpr RecordShape kServerEntry1208B{u"ServerEntry1208B", Holder::KeyedRecord, kServerEntry1208BFields, std::size(kServerEntry1208BFields), &MakeRecord<UserMaterialData>};
constexpr AnswerField kServerEntry1209Fields[] = {{u"f1209a", WireType::Int}, {u"f1209b", WireType::Int}, {u"f1209c", WireType::Text}, {u"f1209d", WireType::Int}, {u"f1209e", WireType::Int}, {u"f1209f", WireType::Text}, {u"f1209g", WireType::Text}, {u"f1209h", WireType::Text}, {u"f1209i", WireType::Text}, {u"f1209j", WireType::Int}, {u"f1209k", WireType::Int}};
// Used by answer 1209 as a single nested record, not as a list; the choice between the two is made
// in the answer field (WireType::Record or WireType::List), not in the shape.
constexpr RecordShape kServerEntry1209{u"ServerEntry1209", Holder::KeyedRecord, kServerEntry1209Fields, std::size(kServerEntry1209Fields), &MakeRecord<UserRouteData>};
constexpr AnswerField kServerEntry1210Fields[] = {{nullptr, WireType::Long}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Long}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Int}, {nullptr, WireType::Text}};
constexpr RecordShape kServerEntry1210{u"ServerEntry1210", Holder::TypedRecord, kServerEntry1210Fields, std::size(kServerEntry1210Fields), &MakeRecord<TimedEntryRecord>};
constexpr AnswerField kServerEntry1211Fields[] = {{WireKeys::entryId, WireType::Long}, {WireKeys::entryNumber, WireType::Int}, {u"f1211a", WireType::Int}, {u"f1211b", WireType::Text}, {u"f1211c", WireType::Int}};
constexpr RecordShape kServerEntry1211{u"ServerEntry1211", Holder::KeyedRecord, kServerEntry1211Fields, std::size(kServerEntry1211Fields), &MakeRecord<Response1211Entry>};
constexpr AnswerField kServerEntry1213Fields[] = {{WireKeys::entryNumber, WireType::Int}, {u"f1213a", WireType::Int}, {WireKeys::entryMark, WireType::Int}, {WireKeys::entryFigure, WireType::Int}, {WireKeys::extraA, WireType::Int}, {u"f1213b", WireType::Int}, {WireKeys::extraB, WireType::Int}, {u"f1213c", WireType::Text}, {u"f1213d", WireType::Text}, {u"f1213e", WireType::Int}};
constexpr RecordShape kServerEntry1213{u"ServerEntry1213", Holder::KeyedRecord, kServerEntry1213Fields, std::size(kServerEntry1213Fields), &MakeRecord<Response1213Entry>};
// Answer 1214 carries three lists with three different entry layouts, of 4, 7 and 17 fields. Of
// these only the 17-field one names a record class to make.
constexpr AnswerField kServerEntry1214AFields[] = {{nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Text}};
constexpr RecordShape kServerEntry1214A{u"ServerEntry1214A", Holder::TypedRecord, kServerEntry1214AFields, std::size(kServerEntry1214AFields)};
constexpr AnswerField kServerEntry1214BFields[] = {{nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Int}};
constexpr RecordShape kServerEntry1214B{u"ServerEntry1214B", Holder::TypedRecord, kServerEntry1214BFields, std::size(kServerEntry1214BFields)};
// After the first four fields the pattern Int, Text, Text repeats four times and a last Int closes
// the entry: 4 + 12 + 1 = 17. Keep the groups whole when editing, since the fields have no names
// to show where one group ends.
constexpr AnswerField kServerEntry1214CFields[] = {{nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Int}};
constexpr RecordShape kServerEntry1214C{u"ServerEntry1214C", Holder::TypedRecord, kServerEntry1214CFields, std::size(kServerEntry1214CFields), &MakeRecord<TimedInfoEntry>};
// labelField is an Int here but a Text in the 1201 entries. A wire key fixes the name only; its
// type belongs to the message that uses it, so a type cannot be copied over from another table by
// key.
constexpr AnswerField kServerEntry1215Fields[] = {{WireKeys::entryId, WireType::Long}, {u"f1215a", WireType::Int}, {u"f1215b", WireType::Text}, {WireKeys::labelField, WireType::Int}, {u"f1215c", WireType::Text}, {u"f1215d", WireType::Long}, {WireKeys::extraB, WireType::Int}};
constexpr RecordShape kServerEntry1215{u"ServerEntry1215", Holder::KeyedRecord, kServerEntry1215Fields, std::size(kServerEntry1215Fields), &MakeRecord<Response1215Entry>};
// The first field is the one named field in an otherwise unnamed typed record, and it sets the
// sixth member of AnswerField to true. The nullptr, false and 0 before it only fill the places
// that aggregate initialisation must pass to get there.
constexpr AnswerField kServerEntry1216AFields[] = {{WireKeys::selectC, WireType::Int, nullptr, false, 0, true}, {nullptr, WireType::Text}, {nullptr, WireType::Int}, {nullptr, WireType::Float}, {nullptr, WireType::Text}};
constexpr RecordShape kServerEntry1216A{u"ServerEntry1216A", Holder::TypedRecord, kServerEntry1216AFields, std::size(kServerEntry1216AFields), &MakeRecord<Response1216Summary>};
constexpr AnswerField kServerEntry1216BFields[] = {{nullptr, WireType::Long}, {nullptr, WireType::Long}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Long}};
// Serves both lists of answer 1216, f1216d and f1216e, so a change to these seven fields applies
// to both.
constexpr RecordShape kServerEntry1216B{u"ServerEntry1216B", Holder::TypedRecord, kServerEntry1216BFields, std::size(kServerEntry1216BFields), &MakeRecord<OtherPlayerRecord>};
constexpr AnswerField kServerEntry1217Fields[] = {{u"f1217a", WireType::Int}, {u"f1217b", WireType::Int}, {u"f1217c", WireType::Int}, {u"f1217d", WireType::Text}, {u"f1217e", WireType::Text}, {u"f1217f", WireType::Text}};
constexpr RecordShape kServerEntry1217{u"ServerEntry1217", Holder::KeyedRecord, kServerEntry1217Fields, std::size(kServerEntry1217Fields), &MakeRecord<Response1217Entry>};
constexpr AnswerField kServerEntry1218Fields[] = {{nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Long}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Long}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Long}, {nullptr, WireType::Text}};
constexpr RecordShape kServerEntry1218{u"ServerEntry1218", Holder::TypedRecord, kServerEntry1218Fields, std::size(kServerEntry1218Fields), &MakeRecord<Response1218Entry>};
// The same three keys and types, Text, Text, Int, come back as flat fields in the answer of 1319,
// so a changed type here has to be weighed against k1319Answer as well.
constexpr AnswerField kServerEntry1219Fields[] = {{WireKeys::pickA, WireType::Text}, {WireKeys::pickB, WireType::Text}, {WireKeys::pickC, WireType::Int}};
constexpr RecordShape kServerEntry1219{u"ServerEntry1219", Holder::KeyedRecord, kServerEntry1219Fields, std::size(kServerEntry1219Fields)};
constexpr AnswerField kServerEntry1220Fields[] = {{nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Long}, {nullptr, WireType::Long}, {nullptr, WireType::Text}};
constexpr RecordShape kServerEntry1220{u"ServerEntry1220", Holder::TypedRecord, kServerEntry1220Fields, std::size(kServerEntry1220Fields), &MakeRecord<Response1220Entry>};
// The full layout of 11 fields: one Long, three Int, seven Text. It is the nested record of
// answers 1222, 1224 and 1401, so an edit here reaches three messages.
constexpr AnswerField kServerEntry1221Fields[] = {{nullptr, WireType::Long}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Text}};
constexpr RecordShape kServerEntry1221{u"ServerEntry1221", Holder::TypedRecord, kServerEntry1221Fields, std::size(kServerEntry1221Fields)};
// The first nine fields of kServerEntry1221 without its last two Texts, used for the list of
// answer 1221. It needs an array of its own because the shape's count comes from std::size; a
// change to the shared front part must be made in both arrays.
constexpr AnswerField kServerEntry1221ShortFields[] = {{nullptr, WireType::Long}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Text}};
// Carries the same name, ServerEntry1221, as the full shape. Code that goes by the name cannot
// tell the two apart; the field count, 9 against 11, can.
constexpr RecordShape kServerEntry1221Short{u"ServerEntry1221", Holder::TypedRecord, kServerEntry1221ShortFields, std::size(kServerEntry1221ShortFields)};
constexpr AnswerField kServerEntry1223Fields[] = {{nullptr, WireType::Long}, {nullptr, WireType::Long}, {nullptr, WireType::Text}, {nullptr, WireType::Int}, {nullptr, WireType::Long}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Text}};
constexpr RecordShape kServerEntry1223{u"ServerEntry1223", Holder::TypedRecord, kServerEntry1223Fields, std::size(kServerEntry1223Fields), &MakeRecord<Response1223Entry>};
constexpr AnswerField kServerEntry1225Fields[] = {{nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Text}};
constexpr RecordShape kServerEntry1225{u"ServerEntry1225", Holder::TypedRecord, kServerEntry1225Fields, std::size(kServerEntry1225Fields), &MakeRecord<TimedFlagEntry>};
// 16 unnamed fields, most of them Int, with a Text in ninth place and Longs in tenth and
// fifteenth. These three are handy anchors when checking the order against Response1226Entry.
constexpr AnswerField kServerEntry1226Fields[] = {{nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Long}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Long}, {nullptr, WireType::Int}};
constexpr RecordShape kServerEntry1226{u"ServerEntry1226", Holder::TypedRecord, kServerEntry1226Fields, std::size(kServerEntry1226Fields), &MakeRecord<Response1226Entry>};
constexpr AnswerField kServerEntry1227Fields[] = {{nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Text}};
constexpr RecordShape kServerEntry1227{u"ServerEntry1227", Holder::TypedRecord, kServerEntry1227Fields, std::size(kServerEntry1227Fields), &MakeRecord<Response1227Entry>};
constexpr AnswerField kServerEntry1228Fields[] = {{nullptr, WireType::Long}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}};
constexpr RecordShape kServerEntry1228{u"ServerEntry1228", Holder::TypedRecord, kServerEntry1228Fields, std::size(kServerEntry1228Fields), &MakeRecord<Response1228Entry>};
constexpr AnswerField kServerEntry1229Fields[] = {{nullptr, WireType::Long}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Int}, {nullptr, WireType::Text}, {nullptr, WireType::Text}};
constexpr RecordShape kServerEntry1229{u"ServerEntry1229", Holder::TypedRecord, kServerEntry1229Fields, std::size(kServerEntry1229Fields), &MakeRecord<CollectionEntryRecord>};
constexpr AnswerField kServerEntry1231Fields[] = {{nullptr, WireType::Long}, {nullptr, WireType::Text}, {nullptr, WireType::Text}, {nullptr, WireType::Int}, {nullptr, WireType::Int}};
constexpr RecordShape kServerEntry1231{u"ServerEntry1231", Holder::TypedRecord, kServerEntry1231Fields, std::size(kServerEntry1231Fields), &MakeRecord<Response1231Entry>};
// An entry of the list that answer 1402 delivers. Its name does not carry the request code, so the
// link to the message is visible only in k1402Answer.
constexpr AnswerField kMasterTablePatchFields[] = {{nullptr, WireType::Text}, {nullptr, WireType::Int}, {nullptr, WireType::Text}};
constexpr RecordShape kMasterTablePatch{u"MasterTablePatch", Holder::TypedRecord, kMasterTablePatchFields, std::size(kMasterTablePatchFields)};

// The members of a request field go by position: key, wire type, rule, number, text, source. That
// is why a nullptr stands before each Source: the text place has to be filled first. The number
// place is used by clientCode (2) and by f101j and f101k (1), the text place by operation. A field
// without a rule, as found in the later tables, takes the default of RequestField.
constexpr RequestField k101Request[] = {{WireKeys::operation, WireType::Text, Rule::Constant, 0, u"login"}, {WireKeys::loginType, WireType::Int, Rule::BagOr, 0, nullptr, Source::LoginType}, {WireKeys::loginId, WireType::Text, Rule::BagOr, 0, nullptr, Source::LoginId}, {WireKeys::deviceId, WireType::Text, Rule::BagOr, 0, nullptr, Source::DeviceId}, {WireKeys::accountState, WireType::Int, Rule::BagOr, 0, nullptr, Source::AccountState}, {WireKeys::platformCode, WireType::Int, Rule::BagOr, 0, nullptr, Source::PlatformCode}, {WireKeys::clientCode, WireType::Int, Rule::Constant, 2}, {WireKeys::configText, WireType::Text, Rule::Constant, 0, nullptr, Source::ConfigText}, {WireKeys::buildText, WireType::Text, Rule::BagOr, 0, nullptr, Source::BuildText}, {WireKeys::countryCode, WireType::Text, Rule::BagOr, 0, nullptr, Source::CountryCode}, {WireKeys::languageCode, WireType::Text, Rule::BagOr, 0, nullptr, Source::LanguageCode}, {u"f101h", WireType::Text, Rule::Constant, 0, nullptr, Source::OsText}, {u"f101i", WireType::Text, Rule::Constant, 0, nullptr, Source::PlatformText}, {u"f101j", WireType::Int, Rule::BagOr, 1}, {u"f101k", WireType::Int, Rule::BagOr, 1}};
// Shares most keys and sources with the login request, but its operation text is "check", and it
// adds mainArg, which has neither rule nor source. Like 101 it has no answer table, because
// ServerMessage102 reads its answer itself.
constexpr RequestField k102Request[] = {{WireKeys::operation, WireType::Text, Rule::Constant, 0, u"check"}, {WireKeys::mainArg, WireType::Int}, {WireKeys::loginType, WireType::Int, Rule::BagOr, 0, nullptr, Source::LoginType}, {WireKeys::platformCode, WireType::Int, Rule::BagOr, 0, nullptr, Source::PlatformCode}, {WireKeys::deviceId, WireType::Text, Rule::BagOr, 0, nullptr, Source::DeviceId}, {WireKeys::configText, WireType::Text, Rule::Constant, 0, nullptr, Source::ConfigText}, {WireKeys::buildText, WireType::Text, Rule::BagOr, 0, nullptr, Source::BuildText}, {WireKeys::countryCode, WireType::Text, Rule::BagOr, 0, nullptr, Source::CountryCode}, {WireKeys::languageCode, WireType::Text, Rule::BagOr, 0, nullptr, Source::LanguageCode}};
// Repeats the account fields of 101 and puts sessionText and sessionTime in front of them. It has
// no operation key, which among the tables here belongs to the two account requests 101 and 102
// only.
constexpr RequestField k1001Request[] = {{WireKeys::sessionText, WireType::Text, Rule::BagOr, 0, nullptr, Source::SessionText}, {WireKeys::sessionTime, WireType::Long, Rule::BagOr, 0, nullptr, Source::SessionTime}, {WireKeys::loginType, WireType::Int, Rule::BagOr, 0, nullptr, Source::LoginType}, {WireKeys::accountState, WireType::Int, Rule::BagOr, 0, nullptr, Source::AccountState}, {WireKeys::loginId, WireType::Text, Rule::BagOr, 0, nullptr, Source::LoginId}, {WireKeys::deviceId, WireType::Text, Rule::BagOr, 0, nullptr, Source::DeviceId}, {WireKeys::platformCode, WireType::Int, Rule::BagOr, 0, nullptr, Source::PlatformCode}, {WireKeys::clientCode, WireType::Int, Rule::Constant, 2}, {WireKeys::configText, WireType::Text, Rule::Constant, 0, nullptr, Source::ConfigText}, {WireKeys::buildText, WireType::Text, Rule::BagOr, 0, nullptr, Source::BuildText}, {WireKeys::languageCode, WireType::Text, Rule::BagOr, 0, nullptr, Source::LanguageCode}, {u"f1001a", WireType::Text, Rule::Constant}};
// ServerMessage1001 reads grantedUserId with GetInt and grantedSessionKey with GetText after this
// table has been applied, so these two keys and their types must stay in step with that class.
constexpr AnswerField k1001Answer[] = {{WireKeys::grantedUserId, WireType::Int}, {WireKeys::grantedSessionKey, WireType::Text}, {WireKeys::loginType, WireType::Int}, {WireKeys::accountState, WireType::Int}, {WireKeys::sessionText, WireType::Text}, {WireKeys::sessionTime, WireType::Long}, {WireKeys::sessionNumber, WireType::Int}, {WireKeys::grantedProfileText, WireType::Text}, {WireKeys::stampValue, WireType::Long}, {u"f1001c", WireType::Int}, {u"f1001d", WireType::Text}};
// Field for field the same as the request of 1104, and so are the two answers. Both codes also
// share DefaultHandlerKind::SessionOptions, so a change to one pair should be compared with the
// other.
constexpr RequestField k1002Request[] = {{WireKeys::optionNumber, WireType::Int}, {WireKeys::optionText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::deviceId, WireType::Text, Rule::BagOr, 0, nullptr, Source::DeviceId}};
constexpr AnswerField k1002Answer[] = {{WireKeys::optionNumber, WireType::Int}, {WireKeys::optionText, WireType::Text}, {WireKeys::sessionText, WireType::Text}, {WireKeys::sessionTime, WireType::Long}};
// The one use of Rule::BagOrAbsent among these tables. Rule::Required stands on nameNumber here,
// on mainArg in 1102 and on f1103a in 1103; mainArg in this request has no rule of its own.
constexpr RequestField k1101Request[] = {{WireKeys::nameText, WireType::Text, Rule::BagOrAbsent}, {WireKeys::nameNumber, WireType::Int, Rule::Required}, {WireKeys::mainArg, WireType::Int}};
// stampValue, nameText and nameNumber also open the profile answer 1202 with the same types, so a
// handler can read these three from either result.
constexpr AnswerField k1101Answer[] = {{WireKeys::stampValue, WireType::Long}, {WireKeys::nameText, WireType::Text}, {WireKeys::nameNumber, WireType::Int}};
constexpr RequestField k1102Request[] = {{WireKeys::mainArg, WireType::Int, Rule::Required}};
constexpr AnswerField k1102Answer[] = {{WireKeys::mainArg, WireType::Int}};
constexpr RequestField k1103Request[] = {{u"f1103a", WireType::Int, Rule::Required}, {u"f1103b", WireType::Text, Rule::BagOrEmpty}, {u"f1103c", WireType::Text, Rule::BagOrEmpty}, {u"f1103d", WireType::Text, Rule::BagOrEmpty}};
constexpr AnswerField k1103Answer[] = {{u"f1103a", WireType::Int}, {u"f1103b", WireType::Text}, {u"f1103c", WireType::Text}, {u"f1103d", WireType::Text}};
constexpr RequestField k1104Request[] = {{WireKeys::optionNumber, WireType::Int}, {WireKeys::optionText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::deviceId, WireType::Text, Rule::BagOr, 0, nullptr, Source::DeviceId}};
constexpr AnswerField k1104Answer[] = {{WireKeys::optionNumber, WireType::Int}, {WireKeys::optionText, WireType::Text}, {WireKeys::sessionText, WireType::Text}, {WireKeys::sessionTime, WireType::Long}};
// The layout of a number followed by three texts, which the 13xx updates also use, but the number
// goes under mainArg instead of leadNumber.
constexpr RequestField k1105Request[] = {{WireKeys::mainArg, WireType::Int}, {WireKeys::firstText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::secondText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::thirdText, WireType::Text, Rule::BagOrEmpty}};
constexpr AnswerField k1105Answer[] = {{WireKeys::mainArg, WireType::Int}, {WireKeys::firstText, WireType::Text}, {WireKeys::secondText, WireType::Text}, {WireKeys::thirdText, WireType::Text}};
// A List field points at the shape of its entries. The shapes stand above the answers for this
// reason, and they have to live at namespace scope: only an object with static storage has an
// address that a constexpr table can hold.
constexpr AnswerField k1201Answer[] = {{u"f1201b", WireType::List, &kServerEntry1201A}, {u"f1201c", WireType::List, &kServerEntry1201B}};
// The daily reward calendars of the profile answer: per entry its calendar kind, day, reward kind
// name, reward key and amount; per calendar its status (kind, claimed count, claimable flag).
constexpr AnswerField kServerEntry1202CalendarFields[] = {{u"f1202ra", WireType::Int}, {u"f1202rb", WireType::Int}, {u"f1202rc", WireType::Text}, {u"f1202rd", WireType::Text}, {u"f1202re", WireType::Int}};
// Again the name ResponseBag with Holder::Bags, as in the 1201 lists: the entries are read by key
// and have no record class of their own.
constexpr RecordShape kServerEntry1202Calendar{u"ResponseBag", Holder::Bags, kServerEntry1202CalendarFields, std::size(kServerEntry1202CalendarFields)};
// A list apart from the calendar entries, with one row per calendar instead of one per day. The
// first field of each layout is the calendar kind, which is what joins a status row to its
// entries.
constexpr AnswerField kServerEntry1202CalendarStatusFields[] = {{u"f1202sa", WireType::Int}, {u"f1202sb", WireType::Int}, {u"f1202sc", WireType::Int}};
constexpr RecordShape kServerEntry1202CalendarStatus{u"ResponseBag", Holder::Bags, kServerEntry1202CalendarStatusFields, std::size(kServerEntry1202CalendarStatusFields)};
// 25 flat fields followed by the two calendar lists. The flat keys mix WireKeys constants with
// f1202 literals, and four of the numbers are Long: stampValue, f1202g, f1202l and f1202o.
constexpr AnswerField k1202Answer[] = {{WireKeys::stampValue, WireType::Long}, {WireKeys::nameText, WireType::Text}, {WireKeys::nameNumber, WireType::Int}, {u"f1202a", WireType::Int}, {u"f1202b", WireType::Int}, {u"f1202c", WireType::Int}, {WireKeys::tallyA, WireType::Int}, {WireKeys::tallyB, WireType::Int}, {WireKeys::tallyC, WireType::Int}, {u"f1202d", WireType::Int}, {u"f1202e", WireType::Int}, {u"f1202f", WireType::Int}, {u"f1202g", WireType::Long}, {u"f1202h", WireType::Int}, {u"f1202i", WireType::Int}, {u"f1202j", WireType::Int}, {u"f1202k", WireType::Int}, {u"f1202l", WireType::Long}, {u"f1202m", WireType::Int}, {u"f1202n", WireType::Int}, {u"f1202o", WireType::Long}, {u"f1202p", WireType::Int}, {u"f1202q", WireType::Text}, {WireKeys::pairA, WireType::Int}, {WireKeys::pairB, WireType::Int}, {u"f1202r", WireType::List, &kServerEntry1202Calendar}, {u"f1202s", WireType::List, &kServerEntry1202CalendarStatus}};
constexpr RequestField k1203Request[] = {{WireKeys::mainLongArg, WireType::Long}, {u"f1203a", WireType::Long}};
// The answer begins with the keys of the request in the same order and with the same types. Many
// of the list messages follow this pattern, so the result names the range it was asked for next to
// the entries.
constexpr AnswerField k1203Answer[] = {{WireKeys::mainLongArg, WireType::Long}, {u"f1203a", WireType::Long}, {u"f1203b", WireType::List, &kServerEntry1203}};
constexpr RequestField k1204Request[] = {{WireKeys::mainLongArg, WireType::Long}, {u"f1204r", WireType::Long}};
// Two lists with different layouts in one answer: the first has named fields, the second the four
// unnamed fields of kUnitSlotRecord.
constexpr AnswerField k1204Answer[] = {{WireKeys::mainLongArg, WireType::Long}, {u"f1204r", WireType::Long}, {u"f1204s", WireType::List, &kUserUnitData}, {u"f1204t", WireType::List, &kUnitSlotRecord}};
constexpr RequestField k1205Request[] = {{u"f1205a", WireType::Int}, {u"f1205b", WireType::Int}};
constexpr AnswerField k1205Answer[] = {{u"f1205a", WireType::Int}, {u"f1205b", WireType::Int}, {u"f1205f", WireType::List, &kServerEntry1205}};
constexpr RequestField k1206Request[] = {{WireKeys::selectA, WireType::Int}, {WireKeys::selectB, WireType::Int}, {WireKeys::mainArg, WireType::Int}};
constexpr AnswerField k1206Answer[] = {{WireKeys::selectA, WireType::Int}, {WireKeys::selectB, WireType::Int}, {WireKeys::mainArg, WireType::Int}, {u"f1206a", WireType::List, &kServerEntry1206A}, {u"f1206b", WireType::List, &kServerEntry1206B}};
// The same three fields as the request of 1208, and both answers repeat them. The two are kept as
// separate arrays so that either message can change without the other.
constexpr RequestField k1207Request[] = {{WireKeys::mainLongArg, WireType::Long}, {WireKeys::modeNumber, WireType::Int}, {WireKeys::secondLongArg, WireType::Long}};
constexpr AnswerField k1207Answer[] = {{WireKeys::mainLongArg, WireType::Long}, {WireKeys::modeNumber, WireType::Int}, {WireKeys::secondLongArg, WireType::Long}, {u"f1207g", WireType::List, &kServerEntry1207}};
constexpr RequestField k1208Request[] = {{WireKeys::mainLongArg, WireType::Long}, {WireKeys::modeNumber, WireType::Int}, {WireKeys::secondLongArg, WireType::Long}};
// The two lists differ in the extra members that kServerEntry1208B sets on entryKind and in the
// class made, UserItemData or UserMaterialData. Swapping the two shape pointers would still
// compile.
constexpr AnswerField k1208Answer[] = {{WireKeys::mainLongArg, WireType::Long}, {WireKeys::modeNumber, WireType::Int}, {WireKeys::secondLongArg, WireType::Long}, {u"f1208a", WireType::List, &kServerEntry1208A}, {u"f1208b", WireType::List, &kServerEntry1208B}};
constexpr RequestField k1209Request[] = {{WireKeys::mainLongArg, WireType::Long}};
// WireType::Record means one nested entry under this key where the list answers have many; the
// shape pointer is given in the same place for both.
constexpr AnswerField k1209Answer[] = {{WireKeys::mainLongArg, WireType::Long}, {u"f1209l", WireType::Record, &kServerEntry1209}};
constexpr RequestField k1210Request[] = {{WireKeys::mainArg, WireType::Int}, {u"f1210a", WireType::Long}};
constexpr AnswerField k1210Answer[] = {{WireKeys::mainArg, WireType::Int}, {u"f1210a", WireType::Long}, {u"f1210b", WireType::List, &kServerEntry1210}};
constexpr RequestField k1211Request[] = {{WireKeys::mainArg, WireType::Int}, {u"f1211d", WireType::Int}};
constexpr AnswerField k1211Answer[] = {{WireKeys::mainArg, WireType::Int}, {u"f1211d", WireType::Int}, {u"f1211e", WireType::List, &kServerEntry1211}};
constexpr RequestField k1212Request[] = {{WireKeys::mainArg, WireType::Int}};
// A flat answer without a nested shape: the entry's own fields, entryId and three texts, stand
// directly beside the repeated mainArg.
constexpr AnswerField k1212Answer[] = {{WireKeys::mainArg, WireType::Int}, {WireKeys::entryId, WireType::Long}, {u"f1212a", WireType::Text}, {u"f1212b", WireType::Text}, {u"f1212c", WireType::Text}};
constexpr RequestField k1213Request[] = {{WireKeys::mainArg, WireType::Int}, {WireKeys::selectB, WireType::Int}};
constexpr AnswerField k1213Answer[] = {{WireKeys::mainArg, WireType::Int}, {WireKeys::selectB, WireType::Int}, {u"f1213f", WireType::List, &kServerEntry1213}};
constexpr RequestField k1214Request[] = {{WireKeys::mainArg, WireType::Int}};
constexpr AnswerField k1214Answer[] = {{WireKeys::mainArg, WireType::Int}, {u"f1214a", WireType::List, &kServerEntry1214A}, {u"f1214b", WireType::List, &kServerEntry1214B}, {u"f1214c", WireType::List, &kServerEntry1214C}};
constexpr RequestField k1215Request[] = {{WireKeys::mainArg, WireType::Int}};
constexpr AnswerField k1215Answer[] = {{WireKeys::mainArg, WireType::Int}, {u"f1215e", WireType::List, &kServerEntry1215}};
// f1216a and f1216b carry the numbers 50 and 1 under Rule::BagOr, while the two fields before them
// name no rule. A changed number here changes what goes out for callers that do not put the key
// into the bag.
constexpr RequestField k1216Request[] = {{WireKeys::mainArg, WireType::Int}, {WireKeys::selectC, WireType::Int}, {u"f1216a", WireType::Int, Rule::BagOr, 50}, {u"f1216b", WireType::Int, Rule::BagOr, 1}};
// All four request keys come back first, then one summary record and two lists that share the
// shape kServerEntry1216B. The lists can be told apart only by their keys.
constexpr AnswerField k1216Answer[] = {{WireKeys::mainArg, WireType::Int}, {WireKeys::selectC, WireType::Int}, {u"f1216a", WireType::Int}, {u"f1216b", WireType::Int}, {u"f1216c", WireType::Record, &kServerEntry1216A}, {u"f1216d", WireType::List, &kServerEntry1216B}, {u"f1216e", WireType::List, &kServerEntry1216B}};
constexpr RequestField k1217Request[] = {{WireKeys::mainLongArg, WireType::Long}};
constexpr AnswerField k1217Answer[] = {{WireKeys::mainLongArg, WireType::Long}, {u"f1217g", WireType::Record, &kServerEntry1217}};
constexpr RequestField k1218Request[] = {{WireKeys::mainArg, WireType::Int}};
constexpr AnswerField k1218Answer[] = {{WireKeys::mainArg, WireType::Int}, {u"f1218a", WireType::Record, &kServerEntry1218}};
constexpr RequestField k1219Request[] = {{WireKeys::mainLongArg, WireType::Long}, {u"f1219a", WireType::Text, Rule::BagOrEmpty}};
constexpr AnswerField k1219Answer[] = {{WireKeys::mainLongArg, WireType::Long}, {u"f1219a", WireType::Text}, {u"f1219b", WireType::List, &kServerEntry1219}};
constexpr RequestField k1220Request[] = {{WireKeys::selectB, WireType::Int}};
constexpr AnswerField k1220Answer[] = {{WireKeys::selectB, WireType::Int}, {u"f1220a", WireType::List, &kServerEntry1220}};
// The same pair of keys as in 1223, with the same 10 under Rule::BagOr for listArgB. Both answers
// repeat the pair before their list, so a caller can tell which part it received.
constexpr RequestField k1221Request[] = {{WireKeys::listArgA, WireType::Int}, {WireKeys::listArgB, WireType::Int, Rule::BagOr, 10}};
// Uses the short layout of nine fields; the messages for a single record, 1222, 1224 and 1401, use
// the full one of eleven. Pointing this field at kServerEntry1221 would expect two more texts per
// entry.
constexpr AnswerField k1221Answer[] = {{WireKeys::listArgA, WireType::Int}, {WireKeys::listArgB, WireType::Int}, {u"f1221a", WireType::List, &kServerEntry1221Short}};
constexpr RequestField k1222Request[] = {{WireKeys::mainLongArg, WireType::Long}};
// Does not repeat the request's mainLongArg: a number of its own, f1222a, stands before the record
// instead.
constexpr AnswerField k1222Answer[] = {{u"f1222a", WireType::Int}, {WireKeys::detailRecord, WireType::Record, &kServerEntry1221}};
constexpr RequestField k1223Request[] = {{WireKeys::listArgA, WireType::Int}, {WireKeys::listArgB, WireType::Int, Rule::BagOr, 10}};
constexpr AnswerField k1223Answer[] = {{WireKeys::listArgA, WireType::Int}, {WireKeys::listArgB, WireType::Int}, {u"f1223a", WireType::List, &kServerEntry1223}};
constexpr RequestField k1224Request[] = {{u"f1224a", WireType::Long}};
// f1224a is a Long in the request and an Int in this answer. The key is the same but the type is
// not, so a caller must read the result with the answer's type. The detail record comes under the
// same key and shape as in 1222.
constexpr AnswerField k1224Answer[] = {{u"f1224a", WireType::Int}, {WireKeys::detailRecord, WireType::Record, &kServerEntry1221}};
constexpr RequestField k1225Request[] = {{WireKeys::mainArg, WireType::Int}};
constexpr AnswerField k1225Answer[] = {{WireKeys::mainArg, WireType::Int}, {u"f1225a", WireType::List, &kServerEntry1225}};
constexpr RequestField k1226Request[] = {{WireKeys::mainArg, WireType::Int}};
constexpr AnswerField k1226Answer[] = {{WireKeys::mainArg, WireType::Int}, {u"f1226a", WireType::Record, &kServerEntry1226}};
constexpr RequestField k1227Request[] = {{WireKeys::mainArg, WireType::Int}};
// Eight plain numbers, f1227b to f1227i, follow the list instead of preceding it, unlike the other
// answers with a single list.
constexpr AnswerField k1227Answer[] = {{WireKeys::mainArg, WireType::Int}, {u"f1227a", WireType::List, &kServerEntry1227}, {u"f1227b", WireType::Int}, {u"f1227c", WireType::Int}, {u"f1227d", WireType::Int}, {u"f1227e", WireType::Int}, {u"f1227f", WireType::Int}, {u"f1227g", WireType::Int}, {u"f1227h", WireType::Int}, {u"f1227i", WireType::Int}};
constexpr RequestField k1228Request[] = {{WireKeys::selectB, WireType::Int}};
constexpr AnswerField k1228Answer[] = {{WireKeys::selectB, WireType::Int}, {u"f1228a", WireType::List, &kServerEntry1228}};
constexpr RequestField k1229Request[] = {{u"f1229a", WireType::Int}};
constexpr AnswerField k1229Answer[] = {{u"f1229a", WireType::Int}, {u"f1229b", WireType::List, &kServerEntry1229}};
constexpr RequestField k1230Request[] = {{WireKeys::mainArg, WireType::Int}};
constexpr AnswerField k1230Answer[] = {{WireKeys::mainArg, WireType::Int}, {WireKeys::entryNumber, WireType::Int}, {WireKeys::entryMark, WireType::Int}, {WireKeys::extraA, WireType::Int}, {u"f1230a", WireType::Int}};
constexpr RequestField k1231Request[] = {{WireKeys::mainArg, WireType::Int}};
// pairA and pairB appear here and in the profile answer 1202, as Int in both, so the same pair of
// values can arrive through two messages.
constexpr AnswerField k1231Answer[] = {{WireKeys::mainArg, WireType::Int}, {WireKeys::pairA, WireType::Int}, {WireKeys::pairB, WireType::Int}, {u"f1231a", WireType::List, &kServerEntry1231}};
constexpr RequestField k1232Request[] = {{WireKeys::mainArg, WireType::Int}, {WireKeys::selectA, WireType::Int}};
constexpr AnswerField k1232Answer[] = {{WireKeys::mainArg, WireType::Int}, {WireKeys::selectA, WireType::Int}, {u"f1232a", WireType::Int}};
// The common layout of the update messages: one number and three texts, repeated in the answer.
// Codes 1302 to 1308, 1326 and 1329 have these same fields, and which action is meant depends on
// the code and on what the caller puts in. They stay separate arrays so that one message can gain
// a field alone.
constexpr RequestField k1302Request[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::secondText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::thirdText, WireType::Text, Rule::BagOrEmpty}};
constexpr AnswerField k1302Answer[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text}, {WireKeys::secondText, WireType::Text}, {WireKeys::thirdText, WireType::Text}};
constexpr RequestField k1303Request[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::secondText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::thirdText, WireType::Text, Rule::BagOrEmpty}};
constexpr AnswerField k1303Answer[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text}, {WireKeys::secondText, WireType::Text}, {WireKeys::thirdText, WireType::Text}};
constexpr RequestField k1304Request[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::secondText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::thirdText, WireType::Text, Rule::BagOrEmpty}};
constexpr AnswerField k1304Answer[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text}, {WireKeys::secondText, WireType::Text}, {WireKeys::thirdText, WireType::Text}};
constexpr RequestField k1305Request[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::secondText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::thirdText, WireType::Text, Rule::BagOrEmpty}};
constexpr AnswerField k1305Answer[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text}, {WireKeys::secondText, WireType::Text}, {WireKeys::thirdText, WireType::Text}};
constexpr RequestField k1306Request[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::secondText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::thirdText, WireType::Text, Rule::BagOrEmpty}};
constexpr AnswerField k1306Answer[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text}, {WireKeys::secondText, WireType::Text}, {WireKeys::thirdText, WireType::Text}};
constexpr RequestField k1307Request[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::secondText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::thirdText, WireType::Text, Rule::BagOrEmpty}};
constexpr AnswerField k1307Answer[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text}, {WireKeys::secondText, WireType::Text}, {WireKeys::thirdText, WireType::Text}};
constexpr RequestField k1308Request[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::secondText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::thirdText, WireType::Text, Rule::BagOrEmpty}};
constexpr AnswerField k1308Answer[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text}, {WireKeys::secondText, WireType::Text}, {WireKeys::thirdText, WireType::Text}};
constexpr RequestField k1309Request[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::secondText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::thirdText, WireType::Text, Rule::BagOrEmpty}, {u"f1309a", WireType::Text, Rule::BagOrEmpty}, {u"f1309b", WireType::Text, Rule::BagOrEmpty}};
// The common update layout widened by two texts in the request; the answer repeats all six fields
// and adds a third, f1309c, which the request does not have.
constexpr AnswerField k1309Answer[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text}, {WireKeys::secondText, WireType::Text}, {WireKeys::thirdText, WireType::Text}, {u"f1309a", WireType::Text}, {u"f1309b", WireType::Text}, {u"f1309c", WireType::Text}};
constexpr RequestField k1310Request[] = {{WireKeys::leadNumber, WireType::Int}, {u"f1310a", WireType::Long}};
// The request sends only the number and a Long, yet the answer also brings the three common texts,
// so code that reads firstText to thirdText works on this result too.
constexpr AnswerField k1310Answer[] = {{WireKeys::leadNumber, WireType::Int}, {u"f1310a", WireType::Long}, {WireKeys::firstText, WireType::Text}, {WireKeys::secondText, WireType::Text}, {WireKeys::thirdText, WireType::Text}};
// The common update layout with selectC inserted after the lead number; answer 1316 puts it in the
// same place.
constexpr RequestField k1316Request[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::selectC, WireType::Int}, {WireKeys::firstText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::secondText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::thirdText, WireType::Text, Rule::BagOrEmpty}};
constexpr AnswerField k1316Answer[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::selectC, WireType::Int}, {WireKeys::firstText, WireType::Text}, {WireKeys::secondText, WireType::Text}, {WireKeys::thirdText, WireType::Text}};
constexpr RequestField k1318Request[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::secondText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::thirdText, WireType::Text, Rule::BagOrEmpty}};
// thirdText goes out as Text but comes back as Int. This is the one difference from the common
// update layout, and the reason this answer cannot be handled by code that expects three texts.
constexpr AnswerField k1318Answer[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text}, {WireKeys::secondText, WireType::Text}, {WireKeys::thirdText, WireType::Int}};
constexpr RequestField k1319Request[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::pickA, WireType::Text, Rule::BagOrEmpty}, {WireKeys::pickB, WireType::Text, Rule::BagOrEmpty}};
// The request sends pickA and pickB, and the answer adds pickC, which completes the triple used
// for the entries of list 1219.
constexpr AnswerField k1319Answer[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::pickA, WireType::Text}, {WireKeys::pickB, WireType::Text}, {WireKeys::pickC, WireType::Int}};
constexpr RequestField k1323Request[] = {{WireKeys::leadNumber, WireType::Int}};
constexpr AnswerField k1323Answer[] = {{WireKeys::leadNumber, WireType::Int}, {u"f1323a", WireType::Int}};
constexpr RequestField k1326Request[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::secondText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::thirdText, WireType::Text, Rule::BagOrEmpty}};
constexpr AnswerField k1326Answer[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text}, {WireKeys::secondText, WireType::Text}, {WireKeys::thirdText, WireType::Text}};
constexpr RequestField k1329Request[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::secondText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::thirdText, WireType::Text, Rule::BagOrEmpty}};
constexpr AnswerField k1329Answer[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text}, {WireKeys::secondText, WireType::Text}, {WireKeys::thirdText, WireType::Text}};
constexpr RequestField k1400Request[] = {{WireKeys::mainArg, WireType::Int}, {u"f1400a", WireType::Text, Rule::BagOrEmpty}};
constexpr AnswerField k1400Answer[] = {{WireKeys::mainArg, WireType::Int}, {u"f1400a", WireType::Text}};
constexpr RequestField k1401Request[] = {{WireKeys::mainArg, WireType::Int}, {WireKeys::mainLongArg, WireType::Long}};
// The record under f1401a has the same eleven-field shape as the detail record of 1222 and 1224,
// but under a key of its own, so a reader written for detailRecord does not find it here.
constexpr AnswerField k1401Answer[] = {{WireKeys::mainArg, WireType::Int}, {WireKeys::mainLongArg, WireType::Long}, {u"f1401a", WireType::Record, &kServerEntry1221}};
constexpr RequestField k1402Request[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text, Rule::BagOrEmpty}, {WireKeys::secondText, WireType::Text, Rule::BagOrEmpty}};
// The patches come as a list of kMasterTablePatch entries, each a Text, an Int and a Text, after
// the number and two texts repeated from the request.
constexpr AnswerField k1402Answer[] = {{WireKeys::leadNumber, WireType::Int}, {WireKeys::firstText, WireType::Text}, {WireKeys::secondText, WireType::Text}, {u"f1402a", WireType::List, &kMasterTablePatch}};
constexpr RequestField k5001Request[] = {{WireKeys::kindCode, WireType::Int}, {WireKeys::kindText, WireType::Text, Rule::BagOrEmpty}};
constexpr AnswerField k5001Answer[] = {{u"f5001a", WireType::Int}};
// There is no request table for 5002: its descriptor passes nullptr and 0 in the request places,
// as do those of 1201 and 1202. kindCode and kindText are the keys that request 5001 sends.
constexpr AnswerField k5002Answer[] = {{WireKeys::nameText, WireType::Text}, {WireKeys::kindCode, WireType::Int}, {WireKeys::kindText, WireType::Text}};
// 5003 is the one message here with a WireType::Byte field, in the request and again in the
// answer.
constexpr RequestField k5003Request[] = {{WireKeys::confirmByte, WireType::Byte, Rule::BagOr, 1}};
constexpr AnswerField k5003Answer[] = {{WireKeys::confirmByte, WireType::Byte}};

// One row per code: the code, request fields with their count, answer fields with their count, and
// the default handler. A missing table is written as nullptr and 0 together. To add a message, put
// its row at the place its number demands, add the matching row to RequestCodes.h, and add the
// code to GAME_TABLE_MESSAGES unless it gets a handwritten class as 101, 102 and 1001 do.
constexpr MessageDescriptor kDescriptors[] = {
    {RequestCode::AccountLogin, k101Request, std::size(k101Request), nullptr, 0, DefaultHandlerKind::Account101},
    {RequestCode::AccountCheck, k102Request, std::size(k102Request), nullptr, 0, DefaultHandlerKind::Account102},
    {RequestCode::SessionStart, k1001Request, std::size(k1001Request), k1001Answer, std::size(k1001Answer), DefaultHandlerKind::Session1001},
    {RequestCode::Unnamed1002, k1002Request, std::size(k1002Request), k1002Answer, std::size(k1002Answer), DefaultHandlerKind::SessionOptions},
    {RequestCode::PlayerLogin, k1101Request, std::size(k1101Request), k1101Answer, std::size(k1101Answer), DefaultHandlerKind::Results},
    {RequestCode::LoginCheck, k1102Request, std::size(k1102Request), k1102Answer, std::size(k1102Answer), DefaultHandlerKind::Results},
    {RequestCode::AccountStateCheck, k1103Request, std::size(k1103Request), k1103Answer, std::size(k1103Answer), DefaultHandlerKind::Results},
    {RequestCode::AccountLink, k1104Request, std::size(k1104Request), k1104Answer, std::size(k1104Answer), DefaultHandlerKind::SessionOptions},
    {RequestCode::ProfileTexts, k1105Request, std::size(k1105Request), k1105Answer, std::size(k1105Answer), DefaultHandlerKind::Session1105},
    {RequestCode::ParametersAndTexts, nullptr, 0, k1201Answer, std::size(k1201Answer), DefaultHandlerKind::Results},
    {RequestCode::ProfileData, nullptr, 0, k1202Answer, std::size(k1202Answer), DefaultHandlerKind::Results},
    {RequestCode::BonusList, k1203Request, std::size(k1203Request), k1203Answer, std::size(k1203Answer), DefaultHandlerKind::Results},
    {RequestCode::UnitRoster, k1204Request, std::size(k1204Request), k1204Answer, std::size(k1204Answer), DefaultHandlerKind::Results},
    {RequestCode::PartyList, k1205Request, std::size(k1205Request), k1205Answer, std::size(k1205Answer), DefaultHandlerKind::Results},
    {RequestCode::PlacedObjectList, k1206Request, std::size(k1206Request), k1206Answer, std::size(k1206Answer), DefaultHandlerKind::Results},
    {RequestCode::EquipmentList, k1207Request, std::size(k1207Request), k1207Answer, std::size(k1207Answer), DefaultHandlerKind::Results},
    {RequestCode::ItemAndMaterialList, k1208Request, std::size(k1208Request), k1208Answer, std::size(k1208Answer), DefaultHandlerKind::Results},
    {RequestCode::CurrentStageRecord, k1209Request, std::size(k1209Request), k1209Answer, std::size(k1209Answer), DefaultHandlerKind::Results},
    {RequestCode::GiftBoxList, k1210Request, std::size(k1210Request), k1210Answer, std::size(k1210Answer), DefaultHandlerKind::Results},
    {RequestCode::AreaRewardList, k1211Request, std::size(k1211Request), k1211Answer, std::size(k1211Answer), DefaultHandlerKind::Results},
    {RequestCode::SlotHolder, k1212Request, std::size(k1212Request), k1212Answer, std::size(k1212Answer), DefaultHandlerKind::Results},
    {RequestCode::GroupList, k1213Request, std::size(k1213Request), k1213Answer, std::size(k1213Answer), DefaultHandlerKind::Results},
    {RequestCode::BannerSchedules, k1214Request, std::size(k1214Request), k1214Answer, std::size(k1214Answer), DefaultHandlerKind::Results},
    {RequestCode::KeyedValueList, k1215Request, std::size(k1215Request), k1215Answer, std::size(k1215Answer), DefaultHandlerKind::Results},
    {RequestCode::KeyedRecordLists, k1216Request, std::size(k1216Request), k1216Answer, std::size(k1216Answer), DefaultHandlerKind::Results},
    {RequestCode::RuleRecord, k1217Request, std::size(k1217Request), k1217Answer, std::size(k1217Answer), DefaultHandlerKind::Results},
    {RequestCode::PlayerStatus, k1218Request, std::size(k1218Request), k1218Answer, std::size(k1218Answer), DefaultHandlerKind::Results},
    {RequestCode::ParameterList, k1219Request, std::size(k1219Request), k1219Answer, std::size(k1219Answer), DefaultHandlerKind::Results},
    {RequestCode::EventProgress, k1220Request, std::size(k1220Request), k1220Answer, std::size(k1220Answer), DefaultHandlerKind::Results},
    {RequestCode::WeeklyListPage, k1221Request, std::size(k1221Request), k1221Answer, std::size(k1221Answer), DefaultHandlerKind::Results},
    {RequestCode::PlayerDetail, k1222Request, std::size(k1222Request), k1222Answer, std::size(k1222Answer), DefaultHandlerKind::Results},
    {RequestCode::PendingListPage, k1223Request, std::size(k1223Request), k1223Answer, std::size(k1223Answer), DefaultHandlerKind::Results},
    {RequestCode::PendingPlayerDetail, k1224Request, std::size(k1224Request), k1224Answer, std::size(k1224Answer), DefaultHandlerKind::Results},
    {RequestCode::DatedEntryList, k1225Request, std::size(k1225Request), k1225Answer, std::size(k1225Answer), DefaultHandlerKind::Results},
    {RequestCode::MissionBoardState, k1226Request, std::size(k1226Request), k1226Answer, std::size(k1226Answer), DefaultHandlerKind::Results},
    {RequestCode::MissionList, k1227Request, std::size(k1227Request), k1227Answer, std::size(k1227Answer), DefaultHandlerKind::Results},
    {RequestCode::CachedRecordList, k1228Request, std::size(k1228Request), k1228Answer, std::size(k1228Answer), DefaultHandlerKind::Results},
    {RequestCode::TrackList, k1229Request, std::size(k1229Request), k1229Answer, std::size(k1229Answer), DefaultHandlerKind::Results},
    {RequestCode::StepRecord, k1230Request, std::size(k1230Request), k1230Answer, std::size(k1230Answer), DefaultHandlerKind::Results},
    {RequestCode::CachedPairList, k1231Request, std::size(k1231Request), k1231Answer, std::size(k1231Answer), DefaultHandlerKind::Results},
    {RequestCode::CachedEntryValue, k1232Request, std::size(k1232Request), k1232Answer, std::size(k1232Answer), DefaultHandlerKind::Results},
    {RequestCode::ProfileFieldUpdate, k1302Request, std::size(k1302Request), k1302Answer, std::size(k1302Answer), DefaultHandlerKind::Results},
    {RequestCode::Unnamed1303, k1303Request, std::size(k1303Request), k1303Answer, std::size(k1303Answer), DefaultHandlerKind::Results},
    {RequestCode::UnitAction, k1304Request, std::size(k1304Request), k1304Answer, std::size(k1304Answer), DefaultHandlerKind::Results},
    {RequestCode::PartyUpdate, k1305Request, std::size(k1305Request), k1305Answer, std::size(k1305Answer), DefaultHandlerKind::Results},
    {RequestCode::PlacedObjectUpdate, k1306Request, std::size(k1306Request), k1306Answer, std::size(k1306Answer), DefaultHandlerKind::Results},
    {RequestCode::EquipmentUpdate, k1307Request, std::size(k1307Request), k1307Answer, std::size(k1307Answer), DefaultHandlerKind::Results},
    {RequestCode::SlotMove, k1308Request, std::size(k1308Request), k1308Answer, std::size(k1308Answer), DefaultHandlerKind::Results},
    {RequestCode::RunAction, k1309Request, std::size(k1309Request), k1309Answer, std::size(k1309Answer), DefaultHandlerKind::Results},
    {RequestCode::GiftReceive, k1310Request, std::size(k1310Request), k1310Answer, std::size(k1310Answer), DefaultHandlerKind::Results},
    {RequestCode::KeyedRecordUpdate, k1316Request, std::size(k1316Request), k1316Answer, std::size(k1316Answer), DefaultHandlerKind::Results},
    {RequestCode::SettingsUpdate, k1318Request, std::size(k1318Request), k1318Answer, std::size(k1318Answer), DefaultHandlerKind::Results},
    {RequestCode::ParameterSync, k1319Request, std::size(k1319Request), k1319Answer, std::size(k1319Answer), DefaultHandlerKind::Results},
    {RequestCode::PendingCount, k1323Request, std::size(k1323Request), k1323Answer, std::size(k1323Answer), DefaultHandlerKind::Results},
    {RequestCode::MissionStart, k1326Request, std::size(k1326Request), k1326Answer, std::size(k1326Answer), DefaultHandlerKind::Results},
    {RequestCode::TrackAction, k1329Request, std::size(k1329Request), k1329Answer, std::size(k1329Answer), DefaultHandlerKind::Results},
    {RequestCode::UserAction, k1400Request, std::size(k1400Request), k1400Answer, std::size(k1400Answer), DefaultHandlerKind::Results},
    {RequestCode::PlayerRecord, k1401Request, std::size(k1401Request), k1401Answer, std::size(k1401Answer), DefaultHandlerKind::Results},
    {RequestCode::MasterDataPatches, k1402Request, std::size(k1402Request), k1402Answer, std::size(k1402Answer), DefaultHandlerKind::Results},
    {RequestCode::ChannelPost, k5001Request, std::size(k5001Request), k5001Answer, std::size(k5001Answer), DefaultHandlerKind::Results},
    {RequestCode::ChannelMessage, nullptr, 0, k5002Answer, std::size(k5002Answer), DefaultHandlerKind::Results},
    {RequestCode::UnreadNoticeCount, k5003Request, std::size(k5003Request), k5003Answer, std::size(k5003Answer), DefaultHandlerKind::Results},
};

// The descriptors and the request code list (RequestCodes.h) hold the same codes in the same
// ascending order (FindMessageDescriptor's answer, MessageDescriptorAt's order), and a code whose
// answer goes to the player data's result handlers has a row that gives them one.
constexpr bool DescriptorsFollowRequestCodes()
{
    // The lengths are compared first because the loop uses one index for both tables; with fewer
    // code rows than descriptors it would run past the end of kRequestCodeRows.
    if (std::size(kDescriptors) != std::size(kRequestCodeRows))
        return false;
    for (size_t i = 0; i < std::size(kDescriptors); ++i)
    {
        const MessageDescriptor& descriptor = kDescriptors[i];
        const RequestCodeRow& row = kRequestCodeRows[i];
        // Two checks in one: the row at the same index must have the same code, and the codes must
        // rise strictly. Because of the <=, a duplicate fails as well as a wrong order: with 1102
        // placed before 1101, the second of them gives 1101 <= 1102 and the result is false. The i
        // > 0 test keeps the first row from looking at index -1.
        if (descriptor.code != row.code || (i > 0 && descriptor.code <= kDescriptors[i - 1].code))
            return false;
        // The check runs in one direction only: a descriptor that uses the Results handler needs a
        // row with an answer target. A row that has a target while its descriptor uses one of the
        // session or account handlers passes.
        if (descriptor.handler == DefaultHandlerKind::Results && row.answer == RequestAnswer::None)
            return false;
    }
    return true;
}
// Runs the comparison while compiling, so tables that have drifted apart stop the build instead of
// showing up as a failed lookup at run time.
static_assert(DescriptorsFollowRequestCodes(), "the descriptors and the request code rows disagree");

// The message classes (1001 adds its follow-up in ServerMessage1001 below).
#define GAME_TABLE_MESSAGES(X) X(1002) X(1101) X(1102) X(1103) X(1104) X(1105) X(1201) X(1202) X(1203) X(1204) X(1205) X(1206) X(1207) X(1208) X(1209) X(1210) X(1211) X(1212) X(1213) X(1214) X(1215) X(1216) X(1217) X(1218) X(1219) X(1220) X(1221) X(1222) X(1223) X(1224) X(1225) X(1226) X(1227) X(1228) X(1229) X(1230) X(1231) X(1232) X(1302) X(1303) X(1304) X(1305) X(1306) X(1307) X(1308) X(1309) X(1310) X(1316) X(1318) X(1319) X(1323) X(1326) X(1329) X(1400) X(1401) X(1402) X(5001) X(5002) X(5003)
}  // namespace

// Looks a code up by scanning the table from the front and returns a pointer into it, or nullptr
// for an unknown code. The pointer refers to constant static data, so it stays valid for the whole
// run and must not be freed. The message constructors below dereference the result directly, while
// callers with a code from elsewhere have to test it.
const MessageDescriptor* FindMessageDescriptor(int32_t code)
{
    for (const MessageDescriptor& descriptor : kDescriptors)
        if (descriptor.code == code)
            return &descriptor;
    return nullptr;
}

// The number of rows, 62 at present, cast to the signed type used for indices here. Together with
// MessageDescriptorAt it lets a caller walk all messages.
int32_t MessageDescriptorCount() { return static_cast<int32_t>(std::size(kDescriptors)); }
// Gives the row at a position, not the row of a code: index 0 is account login and the last index
// is 5003. Since the table is strictly ascending, walking the indices visits the codes in rising
// order.
const MessageDescriptor& MessageDescriptorAt(int32_t index)
{
    // The index must lie between 0 and MessageDescriptorCount() - 1, so 0 to 61 with the present
    // table. Array access itself checks nothing.
    VEXRA_ASSERT(index >= 0 && index < MessageDescriptorCount());
    return kDescriptors[index];
}

// For a code such as 1204 this yields the class ServerMessage1204, whose constructor passes the
// descriptor of 1204 to TableMessage; reading and writing are inherited unchanged. The argument
// has to be a plain number, since it is pasted into the class name. The first assertion lets only
// listed codes through, and the descriptor table matches that list row by row, which is why the
// lookup's result can be dereferenced without a test.
#define GAME_DECLARE_TABLE_MESSAGE(code)                                                            \
    static_assert(IsListedRequestCode(code), "a table message of a listed code");                  \
    class ServerMessage##code final : public TableMessage                                           \
    {                                                                                               \
    public:                                                                                         \
        ServerMessage##code() : TableMessage(*FindMessageDescriptor(code)) {}                       \
        CV_CLASS(ServerMessage##code, TableMessage);                                                \
    };
// Declares the 59 classes in namespace Game, outside the unnamed namespace in which the list macro
// was written; macros do not follow namespaces. The list itself stays defined until the end of the
// file because RegisterServerMessages expands it again.
GAME_TABLE_MESSAGES(GAME_DECLARE_TABLE_MESSAGE)
#undef GAME_DECLARE_TABLE_MESSAGE

// Session start: its answer grants the request identity, which every later request carries, and
// the keep-alive body is rebuilt with it.
class ServerMessage1001 final : public TableMessage
{
public:
    ServerMessage1001() : TableMessage(*FindMessageDescriptor(RequestCode::SessionStart)) {}
    // Extends the table-driven reading instead of replacing it: the base class fills resultBag
    // from k1001Answer, and the identity is then taken out of that bag. The steps depend on each
    // other, so their order has to stay.
    void ReadResponse(ResponseReader* reader) override
    {
        TableMessage::ReadResponse(reader);
        // The bag is readable only after the base call above. The getters match the types in
        // k1001Answer, Int for the user id and Text for the session key.
        const int32_t userId = resultBag->GetInt(CV_LIT(WireKeys::grantedUserId));
        cv::Str sessionKey = resultBag->GetText(CV_LIT(WireKeys::grantedSessionKey));
        // User id and session key are shared static state of ServerUrlConfig, not members of this
        // message, so setting them affects requests made elsewhere. ServerMessage101 clears the
        // same two values.
        ServerUrlConfig::SetUserId(userId);
        ServerUrlConfig::SetSessionKey(sessionKey);
        // Has to come after both setters: the body is put together from the identity in force at
        // that moment, and an earlier call would build it with the values from before this answer.
        ServerClient::Instance()->PrepareHeartbeat();
    }
    CV_CLASS(ServerMessage1001, TableMessage);
};

namespace
{
// Undoes URL escaping, so that for instance a%20b becomes a b. The account answers in JSON use it
// for their escaped texts. It must be applied once per text: a second pass would also decode a
// percent sign that belongs to the text itself.
cv::Str Unescaped(cv::Str text) { return VexraEngine::WWW::UnEscapeURL(text); }
// Swaps a null string for an empty one and passes any other text through unchanged.
// ServerMessage101 uses it for texts the JSON may leave out, so that a reader of the bag finds a
// string object there and not null.
cv::Str TextOrEmpty(cv::Str text) { return text.IsNull() ? cv::Str(cv::EmptyString()) : text; }
}  // namespace

// Account login, answered in JSON: the request carries no previous identity, and the answer goes
// to the request manager's account handler (which sets the server clock) and into the bag.
class ServerMessage101 final : public TableMessage
{
public:
    ServerMessage101() : TableMessage(*FindMessageDescriptor(RequestCode::AccountLogin)) {}
    // Clears the shared identity and then writes the fields from the table as usual. The clearing
    // outlasts this request: if the login fails, nothing in this class brings the previous user id
    // and key back, and they are set again when a session start answer is read.
    void WriteRequest(ServerUrlConfig* writer, ParamBag* params) override
    {
        // Both resets come before the base call, so that nothing written for this request can pick
        // up the identity of an earlier session.
        ServerUrlConfig::SetUserId(0);
        ServerUrlConfig::SetSessionKey(cv::EmptyString());
        TableMessage::WriteRequest(writer, params);
    }
    // Replaces the base reading entirely: the descriptor of 101 has no answer fields, and the
    // reply is JSON that maps onto AccountAnswer. The method decodes the escaped texts, passes the
    // object to the account handler and then copies the values into the bag under the keys that
    // callers look up.
    void ReadResponse(ResponseReader* reader) override
    {
        // The base method is not called here, so the bag has to be created by hand before the Set
        // calls below. This happens before parsing, which means that a failed parse leaves an
        // empty bag behind and not an older result.
        resultBag = cv::New<ResponseBag>();
        AccountAnswer* answer = reader->ReadJson<AccountAnswer>();
        // A reply that yields no object ends in a null reference exception at this point, before
        // the account handler or the bag has received anything from it.
        if (answer == nullptr)
            cv::ThrowNullReference();
        // Decodes six texts in place, through pointers to the members. It has to happen before the
        // handler call and the copying below, so that both see the same decoded values. The texts
        // copied further down, such as token and serverList, are not in this list and keep the
        // form they had in the JSON.
        for (cv::Str* text : {&answer->sessionText, &answer->f101b, &answer->accountText, &answer->f101c, &answer->f101e,
                              &answer->f101g})
            *text = Unescaped(*text);
        // The handler gets the whole answer object, not the bag, and it gets it before the bag is
        // filled. The request manager and its accountHandler must therefore exist by the time a
        // login answer arrives.
        ServerRequestManager::GetInstance()->accountHandler->TakeAccountAnswer(answer);
        // The bag holds objects, so numbers are boxed while texts go in through Get(). The box
        // type follows the width of the member: int32_t for codes and flags, int64_t for the
        // times. A new value should be boxed with its own width, so that a reader asks for the
        // type that was stored.
        resultBag->Set(CV_LIT(WireKeys::loginType), cv::BoxValue<int32_t>(answer->loginType));
        resultBag->Set(CV_LIT(WireKeys::accountState), cv::BoxValue<int32_t>(answer->accountState));
        resultBag->Set(CV_LIT(WireKeys::sessionText), answer->sessionText.Get());
        resultBag->Set(CV_LIT(WireKeys::sessionTime), cv::BoxValue<int64_t>(answer->sessionTime));
        resultBag->Set(CV_LIT(WireKeys::sessionNumber), cv::BoxValue<int32_t>(answer->sessionNumber));
        resultBag->Set(CV_LIT(u"f101a"), cv::BoxValue<int32_t>(answer->f101a));
        resultBag->Set(CV_LIT(u"f101b"), answer->f101b.Get());
        resultBag->Set(CV_LIT(WireKeys::accountText), answer->accountText.Get());
        resultBag->Set(CV_LIT(u"f101c"), answer->f101c.Get());
        // From here on some keys are plain words and not WireKeys constants, so code that reads
        // them depends on the exact spelling, and the compiler does not notice a renamed key.
        resultBag->Set(CV_LIT(u"serverTime"), cv::BoxValue<int64_t>(answer->serverTime));
        resultBag->Set(CV_LIT(u"f101d"), cv::BoxValue<int32_t>(answer->f101d));
        resultBag->Set(CV_LIT(u"f101e"), answer->f101e.Get());
        resultBag->Set(CV_LIT(u"f101f"), cv::BoxValue<int32_t>(answer->f101f));
        resultBag->Set(CV_LIT(u"f101g"), answer->f101g.Get());
        // The login's values under their member names (LoginController::OnLogin reads them).
        resultBag->Set(CV_LIT(u"serverId"), cv::BoxValue<int32_t>(answer->serverId));
        // token and the other texts wrapped in TextOrEmpty may be missing from the reply. Without
        // the wrapper the bag would hold null under their keys, and a reader that uses the text
        // directly would fail.
        resultBag->Set(CV_LIT(u"token"), TextOrEmpty(answer->token).Get());
        resultBag->Set(CV_LIT(u"tokenTime"), cv::BoxValue<int64_t>(answer->tokenTime));
        resultBag->Set(CV_LIT(u"restrictionLifted"), cv::BoxValue<int32_t>(answer->restrictionLifted));
        resultBag->Set(CV_LIT(u"maintenance"), cv::BoxValue<int32_t>(answer->maintenance));
        resultBag->Set(CV_LIT(u"maintenanceText"), TextOrEmpty(answer->maintenanceText).Get());
        resultBag->Set(CV_LIT(u"serverList"), TextOrEmpty(answer->serverList).Get());
        resultBag->Set(CV_LIT(u"serverCharacters"), TextOrEmpty(answer->serverCharacters).Get());
        resultBag->Set(CV_LIT(u"defaultServerId"), cv::BoxValue<int32_t>(answer->defaultServerId));
        resultBag->Set(CV_LIT(u"requiredVersion"), TextOrEmpty(answer->requiredVersion).Get());
        resultBag->Set(CV_LIT(u"clientAllowed"), cv::BoxValue<int32_t>(answer->clientAllowed));
        resultBag->Set(CV_LIT(u"noticeText"), TextOrEmpty(answer->noticeText).Get());
    }
    CV_CLASS(ServerMessage101, TableMessage);
};

// Account check, answered in JSON.
class ServerMessage102 final : public TableMessage
{
public:
    ServerMessage102() : TableMessage(*FindMessageDescriptor(RequestCode::AccountCheck)) {}
    // Like the login it bypasses the base reading and fills a bag of its own from JSON, but it
    // keeps only two values and does not call the account handler itself. WriteRequest is not
    // overridden either, so a check leaves the shared user id and session key as they are.
    void ReadResponse(ResponseReader* reader) override
    {
        resultBag = cv::New<ResponseBag>();
        AccountCheckAnswer* answer = reader->ReadJson<AccountCheckAnswer>();
        // The same rule as in ServerMessage101: without a parsed object the method throws, and the
        // bag stays empty.
        if (answer == nullptr)
            cv::ThrowNullReference();
        resultBag->Set(CV_LIT(WireKeys::mainArg), cv::BoxValue<int32_t>(answer->mainArg));
        // The text is decoded on its way into the bag; unlike in ServerMessage101 the answer
        // object itself keeps the escaped form, which does no harm as nothing else in this method
        // uses it.
        resultBag->Set(CV_LIT(WireKeys::accountText), Unescaped(answer->accountText).Get());
    }
    CV_CLASS(ServerMessage102, TableMessage);
};

// Enters the answer types, handlers, record groups and message classes of this module into the
// given image. A class written by hand needs a line of its own here, as 101, 102 and 1001 have;
// classes that come from the code list are covered by the macro at the end.
void RegisterServerMessages(cv::Image* image)
{
    // AccountAnswer and AccountCheckAnswer are the types ReadJson creates for 101 and 102, so they
    // belong here although they are not messages themselves.
    cv::RegisterClass<AccountAnswer>(image);
    cv::RegisterClass<AccountCheckAnswer>(image);
    cv::RegisterClass<AccountHandler>(image);
    cv::RegisterClass<SessionHandler>(image);
    // A template instantiation is a class of its own to the runtime: the singleton base of
    // DirectRequestSender is registered separately from the sender.
    cv::RegisterClass<BehaviourSingleton<DirectRequestSender>>(image);
    cv::RegisterClass<DirectRequestSender>(image);
    cv::RegisterClass<ServerMessage101>(image);
    cv::RegisterClass<ServerMessage102>(image);
    cv::RegisterClass<ServerRecord>(image);
    // Each of these helpers registers a group of classes declared elsewhere. The record classes
    // that the shapes name through MakeRecord are made with cv::New, so a new record type has to
    // be added to the helper of its group and not only to a shape.
    RegisterDataResponseRecords(image);
    RegisterPossessionRecords(image);
    RegisterSmallRecordTypes(image);
    RegisterMirrorRecords(image);
    RegisterKeyedUploadClasses(image);
    RegisterRecordRunClasses(image);
    cv::RegisterClass<TableMessage>(image);
    cv::RegisterClass<ServerMessage1001>(image);
#define GAME_REGISTER_TABLE_MESSAGE(code) cv::RegisterClass<ServerMessage##code>(image);
    // Expands the same list that declared the classes, which gives 59 registrations. A code added
    // to GAME_TABLE_MESSAGES is thereby declared and registered in one step, and neither half can
    // be forgotten.
    GAME_TABLE_MESSAGES(GAME_REGISTER_TABLE_MESSAGE)
#undef GAME_REGISTER_TABLE_MESSAGE
}
}  // namespace Game

#undef GAME_TABLE_MESSAGES
