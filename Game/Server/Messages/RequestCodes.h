#pragma once
// The game server's request codes, each with a name for what it asks: one row per code in
// GAME_REQUEST_CODES, which the message table, the request manager and the player data's result
// handlers all read, so that a code and its name are written once.
//
//     ServerCallGate::Send(Game::RequestCode::GiftBoxList, params, true, handler, nullptr);
//     const char* name = Game::RequestCodeName(1210);   // "GiftBoxList"
//
// A row is X(code, Name, answer): the wire number; the name, a C++ identifier that becomes the
// constant RequestCode::Name and the text RequestCodeName gives for logs; and the player data's
// result handler of the code (ServerResultHandlers::DefaultHandler):
//   Handler  one of the code's own, ServerResultHandlers::OnResult<code>;
//   Ignored  the one shared handler that reads the answer and changes nothing;
//   None     none.
// That handler is the message's default (what an answer reaches when the sender passes no handler)
// wherever the message table gives the code DefaultHandlerKind::Results; 1105's message keeps the
// request manager's session handler, so only a sender that passes DefaultHandler(1105) reaches the
// player data's.
//
// Rows are in ascending code order, one per code the message table describes, no more (the table
// checks both at compile time). A code without a row has no name (RequestCodeName gives null; a log
// line shows such a code by its number alone), and RequestCodeByName gives 0 for a text that names
// no code.
//
// GAME_REQUEST_CODES_ANSWERED(Handler, X) and GAME_REQUEST_CODES_ANSWERED(Ignored, X) give
// X(code, Name) for the rows of that answer only: the player layer builds its handler table
// from them.
#include "Game/Common/GameNamespace.h"

#include <cstdint>
#include <string_view>

// The rows, each passed to Row with the caller's argument A first (see GAME_REQUEST_CODES and
// GAME_REQUEST_CODES_ANSWERED for the two forms).
#define GAME_REQUEST_CODE_ROWS(Row, A)                                                              \
    /* Account and session: the request manager's handlers */                                      \
    Row(A, 101, AccountLogin, None)              /* JSON login; the answer sets the server clock */ \
    Row(A, 102, AccountCheck, None)              /* JSON account check */                           \
    Row(A, 1001, SessionStart, None)             /* grants the identity later requests carry */     \
    Row(A, 1002, Unnamed1002, None)              /* no sender names it: 1104's fields */            \
    Row(A, 1101, PlayerLogin, Handler)           /* player id and access token; mode 1 checks */    \
    Row(A, 1102, LoginCheck, Handler)            /* mode 3 starts the game flow */                  \
    Row(A, 1103, AccountStateCheck, Handler)     /* title, ready, account reset or error box */     \
    Row(A, 1104, AccountLink, None)              /* links the account: kind, credential */          \
    Row(A, 1105, ProfileTexts, Handler)          /* three texts; the third the board state JSON */  \
    /* The player's data, fetched */                                                                \
    Row(A, 1201, ParametersAndTexts, Handler)    /* named parameters and texts per language */      \
    Row(A, 1202, ProfileData, Handler)           /* the profile's server values */                  \
    Row(A, 1203, BonusList, Handler)             /* the player's bonus records */                   \
    Row(A, 1204, UnitRoster, Handler)            /* the owned units */                              \
    Row(A, 1205, PartyList, Handler)             /* the parties and their members */                \
    Row(A, 1206, PlacedObjectList, Handler)      /* placed objects and object-state entries */      \
    Row(A, 1207, EquipmentList, Handler)         /* the equipment storage */                        \
    Row(A, 1208, ItemAndMaterialList, Handler)   /* the item and material storages */               \
    Row(A, 1209, CurrentStageRecord, Handler)    /* the current stage record */                     \
    Row(A, 1210, GiftBoxList, Handler)           /* the gift box, whole or the newer gifts */       \
    Row(A, 1211, AreaRewardList, Handler)        /* the areas' reward entries */                    \
    Row(A, 1212, SlotHolder, Handler)            /* the slot holder's two slots and id list */      \
    Row(A, 1213, GroupList, Handler)             /* a group list or its entry count */              \
    Row(A, 1214, BannerSchedules, Handler)       /* banners and the schedules' record lists */      \
    Row(A, 1215, KeyedValueList, Handler)        /* the keyed values */                             \
    Row(A, 1216, KeyedRecordLists, Handler)      /* the current record and the two keyed lists */   \
    Row(A, 1217, RuleRecord, Handler)            /* the stage rule record */                        \
    Row(A, 1218, PlayerStatus, Handler)          /* the status record with its times */             \
    Row(A, 1219, ParameterList, Handler)         /* the server's stored parameters */               \
    Row(A, 1220, EventProgress, Handler)         /* event progress and its grants */                \
    Row(A, 1221, WeeklyListPage, Handler)        /* a page of the weekly player list */             \
    Row(A, 1222, PlayerDetail, Handler)          /* one listed player's record */                   \
    Row(A, 1223, PendingListPage, Handler)       /* a page of the pending player list */            \
    Row(A, 1224, PendingPlayerDetail, Handler)   /* one pending player's record */                  \
    Row(A, 1225, DatedEntryList, Handler)        /* dated entries; sets the special entry flag */   \
    Row(A, 1226, MissionBoardState, Handler)     /* the mission board's state record */             \
    Row(A, 1227, MissionList, Handler)           /* the offered missions and the counters */        \
    Row(A, 1228, CachedRecordList, Handler)      /* the records of the second server cache */       \
    Row(A, 1229, TrackList, Handler)             /* the track list */                               \
    Row(A, 1230, StepRecord, Handler)            /* the step rewards' record */                     \
    Row(A, 1231, CachedPairList, Handler)        /* the first server cache's pair and list */       \
    Row(A, 1232, CachedEntryValue, Handler)      /* one value of the first server cache */          \
    /* Changes the player sends: a kind and three texts, most of them */                           \
    Row(A, 1302, ProfileFieldUpdate, Handler)    /* profile fields, the date stamp, daily state */  \
    Row(A, 1303, Unnamed1303, Ignored)           /* no sender names it: the shared four keys */     \
    Row(A, 1304, UnitAction, Ignored)            /* unit updates, presets used, skins worn */       \
    Row(A, 1305, PartyUpdate, Ignored)           /* a synced party change */                        \
    Row(A, 1306, PlacedObjectUpdate, Ignored)    /* a placed object's record as JSON */             \
    Row(A, 1307, EquipmentUpdate, Ignored)       /* an equipment move */                            \
    Row(A, 1308, SlotMove, Ignored)              /* a stack's or object's move to another slot */   \
    Row(A, 1309, RunAction, Ignored)             /* a run's start, status changes, run steps */     \
    Row(A, 1310, GiftReceive, Handler)           /* a gift handed out and its reward */             \
    Row(A, 1316, KeyedRecordUpdate, Handler)     /* one change to the current record or lists */    \
    Row(A, 1318, SettingsUpdate, Ignored)        /* the settings as JSON */                         \
    Row(A, 1319, ParameterSync, Handler)         /* one stored parameter */                         \
    Row(A, 1323, PendingCount, Handler)          /* the pending list's count */                     \
    Row(A, 1326, MissionStart, Handler)          /* a mission started */                            \
    Row(A, 1329, TrackAction, Handler)           /* a track started, switched or charged */         \
    Row(A, 1400, UserAction, Handler)            /* a user action and the rewards it applied */     \
    Row(A, 1401, PlayerRecord, Handler)          /* another player's record, reloaded */            \
    Row(A, 1402, MasterDataPatches, Handler)     /* master-data patches, checked, then merged */    \
    /* Notices */                                                                                   \
    Row(A, 5001, ChannelPost, Handler)           /* a kind and its text; a fixed notice answers */  \
    Row(A, 5002, ChannelMessage, Handler)        /* a channel's message to show */                  \
    Row(A, 5003, UnreadNoticeCount, Handler)     /* the unread notice count */

// X(code, Name, answer) for every row.
#define GAME_REQUEST_CODES(X) GAME_REQUEST_CODE_ROWS(GAME_REQUEST_CODE_EVERY, X)
#define GAME_REQUEST_CODE_EVERY(X, code, name, answer) X(code, name, answer)

// X(code, Name) for the rows whose answer is Handler, or Ignored.
#define GAME_REQUEST_CODES_ANSWERED(answer, X) GAME_REQUEST_CODE_ROWS(GAME_REQUEST_CODE_IF_##answer, X)
#define GAME_REQUEST_CODE_IF_Handler(X, code, name, answer) GAME_REQUEST_CODE_IF_Handler_##answer(X, code, name)
#define GAME_REQUEST_CODE_IF_Handler_Handler(X, code, name) X(code, name)
#define GAME_REQUEST_CODE_IF_Handler_Ignored(X, code, name)
#define GAME_REQUEST_CODE_IF_Handler_None(X, code, name)
#define GAME_REQUEST_CODE_IF_Ignored(X, code, name, answer) GAME_REQUEST_CODE_IF_Ignored_##answer(X, code, name)
#define GAME_REQUEST_CODE_IF_Ignored_Handler(X, code, name)
#define GAME_REQUEST_CODE_IF_Ignored_Ignored(X, code, name) X(code, name)
#define GAME_REQUEST_CODE_IF_Ignored_None(X, code, name)

namespace Game
{
// The request codes by name: RequestCode::GiftBoxList is 1210.
namespace RequestCode
{
#define GAME_REQUEST_CODE_CONSTANT(code, name, answer) inline constexpr int32_t name = code;
GAME_REQUEST_CODES(GAME_REQUEST_CODE_CONSTANT)
#undef GAME_REQUEST_CODE_CONSTANT
}  // namespace RequestCode

// What the player data does with a code's answer (the rows' third column).
enum class RequestAnswer : uint8_t
{
    None,
    Handler,
    Ignored,
};

struct RequestCodeRow
{
    int32_t code;
    const char* name;
    RequestAnswer answer;
};

inline constexpr RequestCodeRow kRequestCodeRows[] = {
#define GAME_REQUEST_CODE_ROW(code, name, answer) {code, #name, RequestAnswer::answer},
    GAME_REQUEST_CODES(GAME_REQUEST_CODE_ROW)
#undef GAME_REQUEST_CODE_ROW
};

// The row of a code; null for a code without one.
constexpr const RequestCodeRow* FindRequestCodeRow(int32_t code)
{
    for (const RequestCodeRow& row : kRequestCodeRows)
        if (row.code == code)
            return &row;
    return nullptr;
}

// Whether the code has a row (a plain test, so that a compile-time check of it stays a constant
// expression under the undefined-behaviour sanitizer, which makes pointer tests run-time ones).
constexpr bool IsListedRequestCode(int32_t code)
{
    for (const RequestCodeRow& row : kRequestCodeRows)
        if (row.code == code)
            return true;
    return false;
}

// The name of a code for logs ("GiftBoxList" for 1210); null for a code without a row.
constexpr const char* RequestCodeName(int32_t code)
{
    const RequestCodeRow* row = FindRequestCodeRow(code);
    return row != nullptr ? row->name : nullptr;
}

// The code a name stands for (exact, case included); 0, which is no request code, for any other text.
constexpr int32_t RequestCodeByName(std::string_view name)
{
    for (const RequestCodeRow& row : kRequestCodeRows)
        if (name == row.name)
            return row.code;
    return 0;
}
}  // namespace Game
