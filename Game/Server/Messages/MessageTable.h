#pragma once
// The numbered server messages as data: each code has one descriptor (its request fields with
// their rule, type, key and default source; its answer fields in read order) that drives the one
// generic WriteRequest and ReadResponse of TableMessage. A message class is a thin class under the
// factory's name that hands its code's descriptor to the base:
//
//     constexpr Game::RequestField k1102Request[] = {{WireKeys::mainArg, WireType::Int, Rule::Required}};
//     constexpr Game::AnswerField k1102Answer[] = {{WireKeys::mainArg, WireType::Int}};
//     GAME_TABLE_MESSAGE(1102, k1102Request, k1102Answer, Game::DefaultHandlerKind::Results);
//
// The described codes are exactly the rows of the request code list (RequestCodes.h, which names
// them), in its ascending order; ServerMessages.cpp checks both at compile time.
//
// Request rules: BagOr (the bag's value, else the constant or the service value), Required (the
// bag's value; a missing one raises NullReferenceException, another type InvalidCastException),
// BagOrAbsent (texts: the bag's value or nothing written), Constant (never the bag's), BagOrEmpty
// (texts: the bag's value or the empty text). The writes happen in the descriptor's order.
//
// Answer fields are read in order: numbers and texts boxed at their width under their key; a
// list is a 4-byte count and that many elements, each one length-prefixed part whose fields are
// read inside it (bytes beyond them are skipped by EndPart); a record is read inline. Elements
// and records are kept as ServerRecord (keyed records under their fields' keys, typed records in
// wire order, or the shape's record class) or as ResponseBags. A count past what the payload can hold is cut to the bytes
// that remain (each element takes at least its 4-byte length). An answer that ends early gives
// zeros and empty texts for what is missing and one log line with the request code.
#include "Game/Common/GameNamespace.h"

#include "Game/Server/Transport/RequestCallbacks.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
enum class WireType : uint8_t
{
    Int,
    Long,
    Text,
    Byte,
    Float,
    List,
    Record,
};

enum class Rule : uint8_t
{
    BagOr,
    Required,
    BagOrAbsent,
    Constant,
    BagOrEmpty,
};

// Where a default comes from when it is not a constant.
enum class Source : uint8_t
{
    Constant,
    SessionText,
    SessionTime,
    LoginType,
    AccountState,
    LoginId,
    DeviceId,
    PlatformCode,
    ConfigText,
    BuildText,
    CountryCode,
    LanguageCode,
    OsText,
    PlatformText,
};

struct RequestField
{
    const char16_t* key;
    WireType type;
    Rule rule = Rule::BagOr;
    int64_t number = 0;               // the constant default of a number
    const char16_t* text = nullptr;   // the constant default of a text (null: the empty text)
    Source source = Source::Constant;
};

// How the elements of a list (or an inline record) are kept.
enum class Holder : uint8_t
{
    Bags,         // ResponseBag per element, fields under their keys
    KeyedRecord,  // ServerRecord, fields under their keys
    TypedRecord,  // ServerRecord, fields in wire order
};

struct RecordShape;

struct AnswerField
{
    const char16_t* key;
    WireType type;
    const RecordShape* shape = nullptr;  // lists and records
    // A value the client sets itself instead of reading one: an Int kept as constantValue, or
    // (echo) the answer's own value under this key read back as an int (null gives 0).
    bool constant = false;
    int32_t constantValue = 0;
    bool echo = false;
};

class ServerRecord;
class RecordFieldTable;

// An element made by its record class: the object, its field table, and the object as an answer
// record (its kind set by the reader), null for the player's own records (ServerResponseBase).
struct MadeRecord
{
    System::Object* record;
    const RecordFieldTable* table;
    ServerRecord* answerRecord;
};

struct RecordShape
{
    const char16_t* kind;  // the record kind's class name
    Holder holder;
    const AnswerField* fields;
    int32_t count;
    // The record class of the elements (Records/): each element is made by it and its fields are
    // set in wire order through the class's conversions. One value that does not convert, or an
    // element or list cut short, refuses the whole answer (logged with the request code, the key
    // and the value), so no half-filled record reaches a result handler. Null: generic records.
    MadeRecord (*make)() = nullptr;
};

// Whose handler a message gets when the caller sets none.
enum class DefaultHandlerKind : uint8_t
{
    None,
    Account101,
    Account102,
    Session1001,
    SessionOptions,  // 1002 and 1104
    Session1105,
    Results,         // the player data's result handlers
};

// The player data's result handler of a request code (ServerResultHandlers::DefaultHandler, which
// sits above the request layer): the player layer's class registration (RegisterPlayerClasses)
// sets it. Until it is set, a message whose default is Results gets no handler.
using ResultHandlerLookup = ResultHandler* (*)(int32_t code);
void SetResultHandlerLookup(ResultHandlerLookup lookup);

struct MessageDescriptor
{
    int32_t code;
    const RequestField* request;
    int32_t requestCount;
    const AnswerField* answer;
    int32_t answerCount;
    DefaultHandlerKind handler;
};

class RecordFieldTable;

// The base of the server's records. A record class gives its field table (Records/RecordFields.h:
// typed fields, key texts, the class-wide key list, the conversions) and GetValue/SetValue work
// through it. Without a table the record is a generic record of an answer (keyed or typed): its
// values are kept under their keys in the bag and in wire order.
class ServerRecord : public System::Object
{
public:
    cv::Str kind;
    ResponseBag* fields = nullptr;
    cv::List<System::Object*>* values = nullptr;

    ServerRecord();
    // The class's fields; null for a generic record.
    virtual const RecordFieldTable* FieldTable() const { return nullptr; }
    // The class-wide key list in declaration order (the same list every call); a generic record
    // gives the keys it was given, in order.
    cv::List<cv::Str>* GetKeys() const;
    // The field's value boxed at its type; null for a null or unknown key.
    virtual System::Object* GetValue(cv::Str key);
    // Converts and stores the value (ArgumentException naming the key when it does not convert);
    // a null or unknown key changes nothing. A generic record stores under the key and in order.
    virtual void SetValue(cv::Str key, System::Object* value);
    // The value of the index-th field in its wire form (a time field as its boxed Unix
    // milliseconds); null outside.
    System::Object* ValueAt(int32_t index) const;
    // How many values ValueAt reaches.
    int32_t ValueCount() const;
    CV_CLASS(ServerRecord, System::Object, CV_NONSERIALIZED(kind, fields, values));

protected:
    struct Typed
    {
    };
    // A record with a field table keeps no bag.
    explicit ServerRecord(Typed) {}
};

// The base of every table-driven message.
class TableMessage : public ServerMessage
{
public:
    TableMessage() = default;
    explicit TableMessage(const MessageDescriptor& descriptor);
    void WriteRequest(ServerUrlConfig* writer, ParamBag* params) override;
    void ReadResponse(ResponseReader* reader) override;
    const MessageDescriptor* Descriptor() const { return m_Descriptor; }
    CV_CLASS(TableMessage, ServerMessage, CV_NATIVE(m_Descriptor));

protected:
    const MessageDescriptor* m_Descriptor = nullptr;
};

// The values that request defaults read from the game's services (the session record, the device
// record). Null fields read the real services; tests install their own.
struct MessageServices
{
    cv::Str (*text)(Source source) = nullptr;
    int64_t (*number)(Source source) = nullptr;
};
void SetMessageServices(const MessageServices& services);
cv::Str ServiceText(Source source);
int64_t ServiceNumber(Source source);

// The descriptor of a code, null for none; every described code in ascending order.
const MessageDescriptor* FindMessageDescriptor(int32_t code);
int32_t MessageDescriptorCount();
const MessageDescriptor& MessageDescriptorAt(int32_t index);

// Registers every message class and the record class.
void RegisterServerMessages(cv::Image* image);
}  // namespace Game
