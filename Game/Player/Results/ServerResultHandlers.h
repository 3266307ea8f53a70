#pragma once
// The result handlers that turn the game server's answers into player state: one handler per
// request code, installed as the default result callback of that code's message (a request sent
// without a handler of its own still reaches it), the senders that pass their handler explicitly,
// and the empty callbacks.
//
//     Game::ServerResultHandlers::Send1402(CV_LIT(u"master"), 12);   // the answer's patches reach the tables
//     ResultHandler* handler = Game::ServerResultHandlers::DefaultHandler(Game::RequestCode::MasterDataPatches);
//
// Every handler runs on the main thread, after the request layer has decoded the answer into the
// message's result bag and before the request's completion callback. Reads are exact: an int32
// value must be boxed as an int32, an int64 one as an int64 or (widened) an int32; texts and
// records are read by class test, a missing one as null. A failed read, a missing request or
// answer bag and a refused patch end the handler: the failure is logged with the request code and
// passed on, so the request layer skips the completion callback; what the handler wrote before
// the failure stays written. A handler checks the values it needs before its first write where
// its branch allows (the patch applier reads every patch before it merges the first).
//
// The request codes and their names are one list (Game/Server/Messages/RequestCodes.h), whose answer column
// builds the handler table: every code whose row says Handler gets a handler of its own,
// OnResult<code> (GAME_RESULT_HANDLERS below); the codes whose row says Ignored (1303-1309, 1318:
// GAME_IGNORED_RESULTS) get the one that reads the answer and changes nothing; DefaultHandler is
// null for every other code. 1210 fills the gift box (mode 0 replaces it, mode 1 merges) and 1310
// removes the handed-out gift. Each other code's handler is defined beside the store it updates
// (the mission board's, the tracks', the player state's ... in their files).
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Data/Master/MasterTablePatch.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Messages/RequestCodes.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "Kits/Corvic/Collections.h"

// X(code, Name) for every request code with a result handler of its own, and for every code whose
// answer is read and changes nothing.
#define GAME_RESULT_HANDLERS(X) GAME_REQUEST_CODES_ANSWERED(Handler, X)
#define GAME_IGNORED_RESULTS(X) GAME_REQUEST_CODES_ANSWERED(Ignored, X)

namespace Game
{
// The answer keys the handlers share with the messages' writers and readers.
namespace ResultKeys
{
inline constexpr char16_t mode[] = u"mainArg";
inline constexpr char16_t kind[] = u"leadNumber";
inline constexpr char16_t argA[] = u"firstText";
inline constexpr char16_t argB[] = u"secondText";
inline constexpr char16_t argC[] = u"thirdText";
inline constexpr char16_t subjectId[] = u"selectB";
inline constexpr char16_t recordId[] = u"selectC";
inline constexpr char16_t paramKey[] = u"pickA";
inline constexpr char16_t paramValue[] = u"pickB";
inline constexpr char16_t paramFlag[] = u"pickC";
inline constexpr char16_t patchList[] = u"f1402a";
inline constexpr char16_t giftList[] = u"f1210b";
inline constexpr char16_t giftId[] = u"f1310a";
inline constexpr char16_t actionData[] = u"f1400a";
}  // namespace ResultKeys

// The values the handlers tell apart.
namespace ResultCodes
{
inline constexpr int32_t kLoginRequestMode = 1;  // 1101: ask 1102 with mode 2
inline constexpr int32_t kLoginCheckMode = 2;
inline constexpr int32_t kStartFlowMode = 3;  // 1102
inline constexpr int32_t kStateTitle = 1000;  // 1103
inline constexpr int32_t kStateReady = 1001;
inline constexpr int32_t kStateResetAccount = 2001;
inline constexpr int32_t kStateServerError = 2002;
inline constexpr int32_t kStateReset = 2003;
inline constexpr int32_t kNotice20012 = 20012;  // 5001
inline constexpr int32_t kNotice20013 = 20013;
inline constexpr int32_t kJsonText = 3;  // 1316 kinds
inline constexpr int32_t kIntText = 1;
inline constexpr int32_t kLongText = 2;
}  // namespace ResultCodes

// The checked reads of an answer (or request) bag.
class ResultReader final
{
public:
    // The message's answer bag (NullReferenceException for a missing message or bag,
    // InvalidCastException for a result of another class).
    static ResponseBag* Answer(RequestCallbacks* request);
    // The message's own parameter bag (NullReferenceException when missing).
    static ParamBag* Params(RequestCallbacks* request);
    static int32_t Int(ParamBag* bag, cv::Str key);
    // An int64, or an int32 widened.
    static int64_t Long(ParamBag* bag, cv::Str key);
    // Null when absent or null; InvalidCastException for another class.
    static cv::Str Text(ParamBag* bag, cv::Str key);
    // The list under the key, null when absent; InvalidCastException for another class.
    static cv::List<System::Object*>* List(ParamBag* bag, cv::Str key);
    // Logs that the answer to the request was not applied, with the failure's message.
    static void LogFailure(int32_t code, System::Exception* failure);
};

// Runs a handler's body; a failure is logged with the request code and passed on to the request
// layer, which then skips the completion callback. Handlers written beside their stores use it too.
template <class Body>
void GuardedResult(int32_t code, Body body)
{
    try
    {
        body();
    }
    catch (System::Exception* e)
    {
        ResultReader::LogFailure(code, e);
        throw;
    }
}

class ServerResultHandlers final : public System::Object
{
public:
    using Done = RequestListener;
    using Failed = RequestListener;

#define GAME_DECLARE_RESULT_HANDLER(code, name)                                                     \
    static void OnResult##code(int32_t requestCode, RequestCallbacks* request);
    GAME_RESULT_HANDLERS(GAME_DECLARE_RESULT_HANDLER)
#undef GAME_DECLARE_RESULT_HANDLER
    static void OnResultIgnored(int32_t requestCode, RequestCallbacks* request);

    // The default handler of a code (the same delegate on every call); null for a code without one.
    static ResultHandler* DefaultHandler(int32_t code);

    // Senders: a new bag with the values, through the call gate with the indicator flag, the
    // code's handler and the caller's callbacks. Numbers go as decimal texts where they are texts.
    static bool Send1213(int32_t mode, int32_t subjectId, Done* done, Failed* failed);
    static bool Send1214(int32_t mode, Done* done, Failed* failed);
    static bool Send1215(int32_t mode, Done* done, Failed* failed);
    static bool Send1216(int32_t mode, int32_t recordId, Done* done, Failed* failed);
    static bool Send1225(int32_t mode, Done* done, Failed* failed);
    static bool Send1316Json(int32_t recordId, cv::Str text, Done* done, Failed* failed);
    static bool Send1316Int(int32_t recordId, int32_t value, Done* done, Failed* failed);
    static bool Send1316Long(int32_t recordId, int64_t value, Done* done, Failed* failed);
    // These three leave the answer to the code's default handler.
    static bool Send1318(int32_t kind, System::Object* text);
    static bool Send1319(System::Object* key, System::Object* value);
    static bool Send1402(System::Object* text, int32_t number);
    // A request of the shared four keys (kind, argA, argB, argC, in this order) without callbacks;
    // the answer goes to the code's default handler.
    static bool SendShared(int32_t code, System::Object* kind, cv::Str a, cv::Str b, cv::Str c, bool blocking,
                           RequestListener* completed = nullptr, RequestListener* failed = nullptr);

    // Empty callbacks, for callers that must pass one: they change nothing.
    static void IgnoreResult(int32_t requestCode, RequestCallbacks* request);
    static void IgnoreRequest(ServerRequest* request);
    // Read the finished request's error code or answer and drop it.
    static void ReadErrorCode(ServerRequest* request);
    static void ReadResponse(ServerRequest* request);

    // Applies the patches in list order through the registry's table names: mode 1 merges a whole
    // table (MergeAllJson), mode 2 one record (MergeRecordJson). An unknown table name, a table
    // that takes no JSON patches, a null or empty text and any other mode skip the patch with a
    // log line naming the table. A text a table refuses (malformed, too deep, a value that does
    // not fit) leaves that table as it was and is logged; the patches before and after it apply.
    // The number of patches refused (by the table, not skipped).
    static int32_t ApplyMasterPatches(cv::List<MasterTablePatch*>* patches);
    // The patches of a 1402 answer's list (ServerRecords of kind MasterTablePatch, fields in wire
    // order: table name, mode, JSON text), every element checked before any is returned.
    static cv::List<MasterTablePatch*>* ReadPatches(cv::List<System::Object*>* list);

    CV_CLASS(ServerResultHandlers, System::Object);
};
}  // namespace Game
