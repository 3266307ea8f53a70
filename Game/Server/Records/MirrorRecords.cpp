/*
 * Builds the field tables of the server-side mirror records and registers their classes. Each use
 * of the macro defines a mirror's constructor and its Fields, which joins the mirrored class's
 * rows with the mirror's own rows and keeps the result for later calls. Fields asks the mirrored
 * class for its table on the first call, so the two tables need no fixed start-up order between
 * source files. Inside it, the row vector is static and declared before the table, because the
 * table is built from the vector's data pointer.
 */
#include "Game/Server/Records/MirrorRecords.h"

#include <vector>

#include "Game/Server/Records/PossessionRecords.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
// The table of a mirror over the mirrored class's keys.
#define GAME_MIRROR_RECORD_BODY(Name, Mirrored, ...)                                                       \
    Name::Name() : ServerRecord(Typed{}) {}                                                              \
    const RecordFieldTable& Name::Fields()                                                               \
    {                                                                                                    \
        static const std::vector<RecordField> rows = MirrorRows(Mirrored::Fields(), {__VA_ARGS__});       \
        static const RecordFieldTable table(rows.data(), static_cast<int32_t>(rows.size()));             \
        return table;                                                                                    \
    }

// The rows pass nullptr where a key text would stand, since the keys come from the mirrored class;
// position is therefore what ties a row to its key. A field added, removed or moved in the
// mirrored class needs the same change at the same place here, or later members end up under the
// wrong keys. The numbered names follow this order: Property4 is the fourth row and Property11 the
// eleventh. The kind matters as well, because Text and JsonText both sit on string members, and
// Long and Time both on 64-bit integers.
GAME_MIRROR_RECORD_BODY(UserRouteRecord, UserRouteData,
                        GAME_RECORD_FIELD(UserRouteRecord, Code, Int, nullptr),
                        GAME_RECORD_FIELD(UserRouteRecord, Position, Int, nullptr),
                        GAME_RECORD_FIELD(UserRouteRecord, StageIds, JsonText, nullptr),
                        GAME_RECORD_FIELD(UserRouteRecord, Property4, Int, nullptr),
                        GAME_RECORD_FIELD(UserRouteRecord, Property5, Int, nullptr),
                        GAME_RECORD_FIELD(UserRouteRecord, Text1, Text, nullptr),
                        GAME_RECORD_FIELD(UserRouteRecord, Text2, Text, nullptr),
                        GAME_RECORD_FIELD(UserRouteRecord, MapIds, JsonText, nullptr),
                        GAME_RECORD_FIELD(UserRouteRecord, ExtraIds, JsonText, nullptr),
                        GAME_RECORD_FIELD(UserRouteRecord, Property10, Int, nullptr),
                        GAME_RECORD_FIELD(UserRouteRecord, Property11, Int, nullptr))

GAME_MIRROR_RECORD_BODY(UserEquipmentRecord, UserEquipmentData,
                        GAME_RECORD_FIELD(UserEquipmentRecord, UniqueId, Long, nullptr),
                        GAME_RECORD_FIELD(UserEquipmentRecord, SlotCode, Int, nullptr),
                        GAME_RECORD_FIELD(UserEquipmentRecord, MasterId, Int, nullptr),
                        GAME_RECORD_FIELD(UserEquipmentRecord, Count, Int, nullptr),
                        GAME_RECORD_FIELD(UserEquipmentRecord, AcquiredAt, Time, nullptr),
                        GAME_RECORD_FIELD(UserEquipmentRecord, OwnerUnitId, Long, nullptr),
                        GAME_RECORD_FIELD(UserEquipmentRecord, Stat1, Int, nullptr),
                        GAME_RECORD_FIELD(UserEquipmentRecord, Stat2, Int, nullptr),
                        GAME_RECORD_FIELD(UserEquipmentRecord, Stat3, Int, nullptr),
                        GAME_RECORD_FIELD(UserEquipmentRecord, Stat4, Int, nullptr),
                        GAME_RECORD_FIELD(UserEquipmentRecord, Stat5, Int, nullptr),
                        GAME_RECORD_FIELD(UserEquipmentRecord, Option1, Int, nullptr),
                        GAME_RECORD_FIELD(UserEquipmentRecord, Option2, Int, nullptr),
                        GAME_RECORD_FIELD(UserEquipmentRecord, Option3, Int, nullptr),
                        GAME_RECORD_FIELD(UserEquipmentRecord, Tags, JsonText, nullptr))

GAME_MIRROR_RECORD_BODY(UserStackRecord, UserMaterialData,
                        GAME_RECORD_FIELD(UserStackRecord, UniqueId, Long, nullptr),
                        GAME_RECORD_FIELD(UserStackRecord, SlotCode, Int, nullptr),
                        GAME_RECORD_FIELD(UserStackRecord, MasterId, Int, nullptr),
                        GAME_RECORD_FIELD(UserStackRecord, Count, Int, nullptr),
                        GAME_RECORD_FIELD(UserStackRecord, AcquiredAt, Time, nullptr))

GAME_MIRROR_RECORD_BODY(UserPartyRecord, UserPartyData,
                        GAME_RECORD_FIELD(UserPartyRecord, PartyKind, Int, nullptr),
                        GAME_RECORD_FIELD(UserPartyRecord, PartyNumber, Int, nullptr),
                        GAME_RECORD_FIELD(UserPartyRecord, MemberIds, JsonText, nullptr),
                        GAME_RECORD_FIELD(UserPartyRecord, IsActive, Int, nullptr))

GAME_MIRROR_RECORD_BODY(UserUnitRecord, UserUnitData,
                        GAME_RECORD_FIELD(UserUnitRecord, UnitKey, Long, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, Category, Int, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, CharacterId, Int, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, State, Int, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, Level, Int, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, StatA, Int, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, StatB, Int, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, Xp, Int, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, Band, Int, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, LevelCap, Int, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, Allocated1, Int, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, Allocated2, Int, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, Allocated3, Int, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, GrowthPoints, Int, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, SkillPoints, Int, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, SkillLevels, JsonText, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, Condition, Int, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, Property18, Int, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, CreatedAt, Time, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, CustomFlag, Int, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, CustomText, Text, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, FlagList, JsonText, nullptr),
                        GAME_RECORD_FIELD(UserUnitRecord, SecondTime, Time, nullptr))

GAME_MIRROR_RECORD_BODY(UserPlacedObjectRecord, UserPlacedObjectData,
                        GAME_RECORD_FIELD(UserPlacedObjectRecord, GroupId, Int, nullptr),
                        GAME_RECORD_FIELD(UserPlacedObjectRecord, MasterId, Int, nullptr),
                        GAME_RECORD_FIELD(UserPlacedObjectRecord, Level, Int, nullptr))

void RegisterMirrorRecords(cv::Image* image)
{
    // A new mirror needs three things that agree: the class with its serialized members in the
    // header, a table body above, and a registration line here.
    cv::RegisterClass<UserRouteRecord>(image);
    // Its first five rows, from UniqueId to AcquiredAt, have the same names and kinds as those of
    // UserStackRecord; the owner, stats, options and tags follow them.
    cv::RegisterClass<UserEquipmentRecord>(image);
    // Member names need not match the mirrored class, because only the keys are shared: the id
    // that UserMaterialData calls MaterialId is MasterId here.
    cv::RegisterClass<UserStackRecord>(image);
    // MemberIds holds the whole member list as one JSON text, so reading a single member means
    // parsing it first. IsActive is kept as an integer, not a bool.
    cv::RegisterClass<UserPartyRecord>(image);
    // The longest table, with 23 rows, and so the easiest to shift by accident; Property18
    // standing in the eighteenth row is a quick check of the order. CreatedAt and SecondTime are
    // Time rows over 64-bit integers, while CustomText is plain text beside the JSON text of
    // FlagList.
    cv::RegisterClass<UserUnitRecord>(image);
    // All three rows are integers, so swapping two of them would still compile and only show as
    // values under the wrong keys.
    cv::RegisterClass<UserPlacedObjectRecord>(image);
}
}  // namespace Game
