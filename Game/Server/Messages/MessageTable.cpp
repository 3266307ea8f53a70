/*
 * Turns message descriptors into traffic: request fields are written from a parameter bag or a
 * default, and answers are read back into a result bag. A request runs from
 * TableMessage::WriteRequest through WriteField, which asks ServiceText or ServiceNumber when the
 * default is not a constant. An answer runs from ReadResponse into ReadFields and ReadAnswerValue,
 * which call each other again through ReadList and ReadRecord for nested data. One ShortRead
 * travels by reference through that recursion, so a gap at any depth marks the whole answer. The
 * service hooks and the result handler lookup are process-wide and are consulted at the moment a
 * default or a handler is needed.
 */
#include "Game/Server/Messages/MessageTable.h"

#include "Game/Data/Records/RecordFields.h"

#include <atomic>

#include "Game/Common/GameLog.h"
#include "Game/Server/Session/DeviceInfo.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Transport/ServerUrlConfig.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
std::atomic<cv::Str (*)(Source)> gServiceText{nullptr};
std::atomic<int64_t (*)(Source)> gServiceNumber{nullptr};

cv::Str KeyText(const char16_t* text)
{
    // Counts up to the terminating zero, so the text must be non-null and zero-terminated.
    // TextDefault tests for null before it calls this.
    int32_t length = 0;
    while (text[length] != 0)
        ++length;
    return cv::NewString(text, length);
}

cv::Str RealServiceText(Source source)
{
    // Relies on the order of Source: every device source stands at or after DeviceId, so session
    // texts never touch DeviceInfo. A new device text placed before DeviceId in the enum would
    // find a null pointer here.
    DeviceInfo* device = source >= Source::DeviceId ? DeviceInfo::get_Instance() : nullptr;
    switch (source)
    {
    case Source::SessionText: return ServerSession::get_Instance()->GetRecordText();
    case Source::LoginId: return ServerSession::get_Instance()->GetLoginId();
    case Source::DeviceId: return DeviceInfo::CurrentDeviceId();
    case Source::ConfigText: return device->configText;
    case Source::BuildText: return device->buildText;
    case Source::CountryCode: return device->countryCode;
    case Source::LanguageCode: return device->languageCode;
    case Source::OsText: return device->osText;
    case Source::PlatformText: return device->platformText;
    default: return cv::EmptyString();
    }
}

int64_t RealServiceNumber(Source source)
{
    switch (source)
    {
    case Source::SessionTime: return ServerSession::get_Instance()->GetRecordTimeMillis();
    case Source::LoginType: return ServerSession::get_Instance()->GetLoginType();
    case Source::AccountState: return ServerSession::get_Instance()->GetAccountState();
    case Source::PlatformCode: return DeviceInfo::get_Instance()->platformCode;
    // Text sources and Constant end here as 0, just as number sources give the empty text in
    // RealServiceText.
    default: return 0;
    }
}

cv::Str TextDefault(const RequestField& field)
{
    if (field.source != Source::Constant)
        return ServiceText(field.source);
    return field.text != nullptr ? KeyText(field.text) : cv::Str(cv::EmptyString());
}

int64_t NumberDefault(const RequestField& field)
{
    return field.source != Source::Constant ? ServiceNumber(field.source) : field.number;
}

// The field's value by its rule; nothing is written for a null text.
void WriteField(ServerUrlConfig* writer, ParamBag* bag, const RequestField& field)
{
    const cv::Str key = KeyText(field.key);
    // Required skips the Contains test on purpose: the bag's getter is called even for a missing
    // key, and that call raises the error. BagOr with a missing key gives false here and takes the
    // default, while Constant does not look in the bag at all.
    const bool fromBag = field.rule != Rule::Constant && (field.rule == Rule::Required || bag->Contains(key));
    switch (field.type)
    {
    case WireType::Int:
        writer->WriteInt(key, fromBag ? bag->GetInt(key) : static_cast<int32_t>(NumberDefault(field)));
        break;
    case WireType::Long:
        writer->WriteLong(key, fromBag ? bag->GetLong(key) : NumberDefault(field));
        break;
    case WireType::Byte:
        // Defaults are held as 64-bit numbers and narrowed to the wire width without a range
        // check: a default of 300 on a Byte field would go out as 44.
        writer->WriteByte(key, fromBag ? bag->GetValue<uint8_t>(key) : static_cast<uint8_t>(NumberDefault(field)));
        break;
    case WireType::Text:
    {
        // Starts as null and stays null for BagOrAbsent without a bag value, which is what keeps
        // the field out of the request. The other rules reach TextDefault, which turns a missing
        // constant into the empty text.
        cv::Str value;
        if (fromBag)
            value = bag->GetText(key);
        else if (field.rule != Rule::BagOrAbsent)
            value = TextDefault(field);
        writer->WriteString(key, value);
        break;
    }
    // Float, List and Record have no request form, so such a field writes nothing.
    default:
        break;
    }
}

// One answer's read: whether a value was missing (the cursor did not move), and the answer's bag
// that echoed fields read back.
struct ShortRead
{
    // Goes from false to true and is not reset during a read, so one gap is enough to mark the
    // answer.
    bool seen = false;
    ResponseBag* answer = nullptr;
    int32_t code = 0;
};

// Refuses the answer being read: one log line with the request code, then the read ends.
[[noreturn]] void RefuseAnswer(int32_t code, cv::Str why, System::Exception* failure)
{
    // Logged before the throw because the exception itself need not carry the request code. A
    // conversion failure is thrown on as the same exception object; a refusal without one becomes
    // an InvalidOperationException.
    GameLog::Error(cv::Format(CV_LIT(u"Server answer {0} refused: {1}"), code, why));
    if (failure != nullptr)
        cv::Throw(failure);
    cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), "A server answer was refused."));
}

System::Object* ReadValue(ResponseReader* reader, WireType type, ShortRead& shortRead)
{
    // The readers return a plain value with no success flag, so an unmoved cursor is the sign that
    // nothing was there.
    const int32_t before = reader->cursor;
    System::Object* value = nullptr;
    switch (type)
    {
    case WireType::Int: value = cv::BoxValue<int32_t>(reader->ReadInt32()); break;
    case WireType::Long: value = cv::BoxValue<int64_t>(reader->ReadLong()); break;
    case WireType::Byte: value = cv::BoxValue<uint8_t>(reader->ReadByte()); break;
    case WireType::Float: value = cv::BoxValue<float>(reader->ReadSingle()); break;
    case WireType::Text:
    {
        cv::Str text = reader->ReadString();
        value = text.Get();
        break;
    }
    default: break;
    }
    // A value that was not there leaves the cursor; a text whose length runs past the end is null.
    if (reader->cursor == before || (type == WireType::Text && value == nullptr))
        shortRead.seen = true;
    return value;
}

// Declared ahead because the readers are mutually recursive: a field may be a list, whose records
// have fields of their own.
void ReadFields(ResponseReader* reader, const AnswerField* fields, int32_t count, ResponseBag* into,
                ServerRecord* record, Holder holder, ShortRead& shortRead);

System::Object* ReadAnswerValue(ResponseReader* reader, const AnswerField& field, ShortRead& shortRead);

// An element of a record class: its wire fields set in order through the class's conversions.
System::Object* ReadClassRecord(ResponseReader* reader, const RecordShape& shape, ShortRead& shortRead)
{
    const MadeRecord made = shape.make();
    System::Object* record = made.record;
    if (made.answerRecord != nullptr)
        made.answerRecord->kind = KeyText(shape.kind);
    // The message tables pair every wire field with a row (ServerRecordTest checks each shape).
    const RecordFieldTable* table = made.table;
    const int32_t rows = table != nullptr ? table->Count() : 0;
    for (int32_t i = 0; i < shape.count; ++i)
    {
        // Read before the row check below, so the cursor passes this field even if its value is
        // then dropped. Skipping the read would shift every later field of the element.
        System::Object* value = ReadAnswerValue(reader, shape.fields[i], shortRead);
        if (i >= rows)
            continue;
        try
        {
            // The wire index is also the table row, so the shape's fields and the class's table
            // must stand in the same order. Only an ArgumentException is turned into a refusal;
            // other exceptions pass through without the log line.
            table->SetAt(record, i, value);
        }
        catch (System::ArgumentException* failure)
        {
            RefuseAnswer(shortRead.code, failure->get_Message(), failure);
        }
    }
    return record;
}

System::Object* ReadRecord(ResponseReader* reader, const RecordShape& shape, ShortRead& shortRead)
{
    // Tested first, so a shape held as Bags gives a plain bag even if it also names a record
    // class.
    if (shape.holder == Holder::Bags)
    {
        auto* bag = cv::New<ResponseBag>();
        ReadFields(reader, shape.fields, shape.count, bag, nullptr, shape.holder, shortRead);
        return bag;
    }
    if (shape.make != nullptr)
        return ReadClassRecord(reader, shape, shortRead);
    auto* record = cv::New<ServerRecord>();
    record->kind = KeyText(shape.kind);
    // With a record given, ReadFields stores through the record and leaves the bag argument
    // unused. A typed record therefore fills only its value list, and GetKeys on it gives an empty
    // list.
    ReadFields(reader, shape.fields, shape.count, record->fields, record, shape.holder, shortRead);
    return record;
}

// Whether the part at the cursor ends inside the payload (its 4-byte length first).
bool PartArrivesWhole(ResponseReader* reader)
{
    // Reads the length through a copy of the cursor, so the reader has not moved when BeginPart
    // follows.
    int32_t at = reader->cursor;
    int32_t length = 0;
    cv::Array<uint8_t>* payload = reader->Payload();
    // The length counts its own 4 bytes, hence the lower bound. With the cursor at 20 and a length
    // of 12, a payload of 32 bytes passes and one of 31 does not. The sum is made in 64 bits so
    // that a huge length cannot wrap round and pass.
    return ResponseParser::ReadInt32(payload, at, length) && length >= 4 &&
           static_cast<int64_t>(reader->cursor) + length <= payload->Length();
}

System::Object* ReadList(ResponseReader* reader, const RecordShape& shape, ShortRead& shortRead)
{
    const int32_t before = reader->cursor;
    int32_t count = reader->ReadInt32();
    if (reader->cursor == before)
        shortRead.seen = true;
    // Every element takes at least its length field: a count beyond that cannot be real.
    const int32_t room = (reader->Payload()->Length() - reader->cursor) / 4;
    bool cut = false;
    // With 22 bytes left, room is 5, so a count of 9 is cut to 5. Generic records and bags are
    // then read as far as they go, while a record class is refused after the loop. This also
    // bounds the loop and the list's growth, whatever count arrives.
    if (count > room)
    {
        shortRead.seen = true;
        cut = true;
        count = room;
    }
    auto* list = cv::New<cv::List<System::Object*>>();
    for (int32_t i = 0; i < count; ++i)
    {
        // A list of a record class whose entries do not all arrive is refused whole; an entry
        // that arrives whole but holds fewer fields reads zeros for the rest, as any short answer.
        cut = cut || (shape.make != nullptr && !PartArrivesWhole(reader));
        // Leaves before BeginPart, so no element is made from a part that is cut off. The refusal
        // waits until after the loop because a count cut to 0 never enters it.
        if (cut && shape.make != nullptr)
            break;
        reader->BeginPart();
        list->Add(ReadRecord(reader, shape, shortRead));
        reader->EndPart();
    }
    if (cut && shape.make != nullptr)
        RefuseAnswer(shortRead.code,
                     cv::Format(CV_LIT(u"its {0} list ends before its last entry"), KeyText(shape.kind)), nullptr);
    return list;
}

// One answer field's value: a constant, an echo of the answer, a list, a record or a number or text.
System::Object* ReadAnswerValue(ResponseReader* reader, const AnswerField& field, ShortRead& shortRead)
{
    // The constant and echo flags win over the type and consume no bytes, so the cursor stays put
    // for the next field.
    System::Object* value;
    if (field.constant)
        value = cv::BoxValue<int32_t>(field.constantValue);
    else if (field.echo)
    {
        // Looks in the top-level answer's bag, not in the enclosing record, which lets a list
        // element carry a value of its answer. The echoed field must come earlier in the
        // descriptor, since only values already stored can be found.
        System::Object* echoed = shortRead.answer->Get(KeyText(field.key));
        value = cv::BoxValue<int32_t>(echoed != nullptr ? cv::UnboxAs<int32_t>(echoed) : 0);
    }
    else if (field.type == WireType::List)
        value = ReadList(reader, *field.shape, shortRead);
    else if (field.type == WireType::Record)
        value = ReadRecord(reader, *field.shape, shortRead);
    else
        value = ReadValue(reader, field.type, shortRead);
    return value;
}

void ReadFields(ResponseReader* reader, const AnswerField* fields, int32_t count, ResponseBag* into,
                ServerRecord* record, Holder holder, ShortRead& shortRead)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const AnswerField& field = fields[i];
        System::Object* value = ReadAnswerValue(reader, field, shortRead);
        // Typed records are stored by position alone and their field keys are not used. Keyed
        // records go through SetValue, which keeps both the key and the order.
        if (record != nullptr && holder == Holder::TypedRecord)
            record->values->Add(value);
        else if (record != nullptr)
            record->SetValue(KeyText(field.key), value);
        else
            into->Set(KeyText(field.key), value);
    }
}
}  // namespace

void SetMessageServices(const MessageServices& services)
{
    // A null member switches that kind back to the real services, so passing a default
    // MessageServices undoes an earlier installation.
    gServiceText.store(services.text);
    gServiceNumber.store(services.number);
}

cv::Str ServiceText(Source source)
{
    // Loaded once into a local, so the pointer tested is the pointer called even if the hook is
    // replaced meanwhile.
    if (auto hook = gServiceText.load())
        return hook(source);
    return RealServiceText(source);
}

int64_t ServiceNumber(Source source)
{
    if (auto hook = gServiceNumber.load())
        return hook(source);
    return RealServiceNumber(source);
}

ServerRecord::ServerRecord() : fields(cv::New<ResponseBag>()), values(cv::New<cv::List<System::Object*>>()) {}

cv::List<cv::Str>* ServerRecord::GetKeys() const
{
    // A table's list is shared by the class, so callers must not change it. The generic branch
    // below builds a new list on each call.
    if (const RecordFieldTable* table = FieldTable())
        return table->Keys();
    auto* keys = cv::New<cv::List<cv::Str>>();
    if (fields != nullptr && fields->entries != nullptr && fields->entries->keys != nullptr)
        for (System::String* key : *fields->entries->keys)
            keys->Add(key);
    return keys;
}

System::Object* ServerRecord::GetValue(cv::Str key)
{
    if (const RecordFieldTable* table = FieldTable())
        return table->Get(this, key);
    return key.Get() == nullptr || fields == nullptr ? nullptr : fields->Get(key);
}

void ServerRecord::SetValue(cv::Str key, System::Object* value)
{
    if (const RecordFieldTable* table = FieldTable())
    {
        table->Set(this, key, value);
        return;
    }
    // The value list grows on every call, even for a repeated key, so ValueAt follows the order of
    // the calls and not the distinct keys.
    fields->Set(key, value);
    values->Add(value);
}

System::Object* ServerRecord::ValueAt(int32_t index) const
{
    // The cast is needed because RawAt takes a non-const record.
    if (const RecordFieldTable* table = FieldTable())
        return index >= 0 && index < table->Count() ? table->RawAt(const_cast<ServerRecord*>(this), index) : nullptr;
    return index >= 0 && index < values->get_Count() ? values->get_Item(index) : nullptr;
}

int32_t ServerRecord::ValueCount() const
{
    if (const RecordFieldTable* table = FieldTable())
        return table->Count();
    return values != nullptr ? values->get_Count() : 0;
}

namespace
{
// Set once at registration, read on the main thread: plain static storage.
ResultHandlerLookup resultHandlerLookup = nullptr;

// The handler for the kind, fetched when the message is made: the request manager's, or the
// player data's result handler of the code.
ResultHandler* DefaultHandlerOf(DefaultHandlerKind kind, int32_t code)
{
    // None and Results are settled before the request manager is fetched, so making such a message
    // does not need it. The remaining kinds use its handlers at once, so it must exist by then.
    if (kind == DefaultHandlerKind::None)
        return nullptr;
    if (kind == DefaultHandlerKind::Results)
        return resultHandlerLookup != nullptr ? resultHandlerLookup(code) : nullptr;
    ServerRequestManager* manager = ServerRequestManager::GetInstance();
    switch (kind)
    {
    case DefaultHandlerKind::Account101: return cv::Bind<&AccountHandler::OnLogin>(manager->accountHandler);
    case DefaultHandlerKind::Account102: return cv::Bind<&AccountHandler::OnCheck>(manager->accountHandler);
    case DefaultHandlerKind::Session1001: return cv::Bind<&SessionHandler::OnSessionStarted>(manager->sessionHandler);
    case DefaultHandlerKind::SessionOptions: return cv::Bind<&SessionHandler::OnOptions>(manager->sessionHandler);
    case DefaultHandlerKind::Session1105: return cv::Bind<&SessionHandler::OnProfileTexts>(manager->sessionHandler);
    default: return nullptr;
    }
}
}  // namespace

// Keeps a pointer to the descriptor, not a copy, so the descriptor must outlive the message. A
// default-constructed message has none and must not be asked to write or read.
TableMessage::TableMessage(const MessageDescriptor& descriptor)
    : ServerMessage(descriptor.code, DefaultHandlerOf(descriptor.handler, descriptor.code)), m_Descriptor(&descriptor)
{
}

void TableMessage::WriteRequest(ServerUrlConfig* writer, ParamBag* params)
{
    // Null parameters act as an empty bag: defaults are written as usual, and a Required field
    // still raises its error.
    ParamBag* bag = params != nullptr ? params : cv::New<ParamBag>();
    for (int32_t i = 0; i < m_Descriptor->requestCount; ++i)
        WriteField(writer, bag, m_Descriptor->request[i]);
}

void TableMessage::ReadResponse(ResponseReader* reader)
{
    if (reader == nullptr)
        cv::ThrowNullReference();
    // A new bag for each read, so values of an earlier answer cannot remain. It must be set before
    // the fields are read, because echoed fields look in it.
    resultBag = cv::New<ResponseBag>();
    ShortRead shortRead;
    shortRead.answer = resultBag;
    shortRead.code = m_Descriptor->code;
    ReadFields(reader, m_Descriptor->answer, m_Descriptor->answerCount, resultBag, nullptr, Holder::Bags, shortRead);
    // Reached only when the read completes. A refused answer leaves by exception before this, with
    // the flag unchanged and the bag holding just the top-level fields stored so far.
    answerEndedEarly = shortRead.seen;
    if (shortRead.seen)
        GameLog::Error(cv::Format(CV_LIT(u"Server answer {0} ended early; the missing fields read as zero"),
                                  m_Descriptor->code));
}
// Affects only messages made afterwards, since a message takes its handler in its constructor.
void SetResultHandlerLookup(ResultHandlerLookup lookup) { resultHandlerLookup = lookup; }
}  // namespace Game
