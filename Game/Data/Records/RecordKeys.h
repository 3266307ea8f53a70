#pragma once
// The key texts the server's records share: one literal each, used by every record that carries
// the field (the server answers and the stored keyed JSON address them; they never change). Each
// is an inline array, one object for the whole program: records that share a key share its address.
namespace Game::RecordKeys
{
inline constexpr char16_t instanceId[] = u"instance_id";
inline constexpr char16_t masterId[] = u"master_id";
inline constexpr char16_t level[] = u"level";
inline constexpr char16_t profileText[] = u"profile_text";
inline constexpr char16_t userId[] = u"user_id";
inline constexpr char16_t uniqueId[] = u"unique_id";
inline constexpr char16_t slotCode[] = u"slot_code";
inline constexpr char16_t count[] = u"count";
inline constexpr char16_t acquiredAt[] = u"acquired_at";
inline constexpr char16_t tags[] = u"tags";
// Shared by fields of several records beyond the named ones.
inline constexpr char16_t memberFlag[] = u"member_flag";      // 1204 field 4, collection 6, party 4
inline constexpr char16_t rankValue[] = u"rank_value";        // 1213 field 7, 1215 field 7, ...
inline constexpr char16_t entryNote[] = u"entry_note";        // timed entry 7, 1215 field 5
inline constexpr char16_t stampedAt[] = u"stamped_at";        // other player 7, 1215 field 6
inline constexpr char16_t commentText[] = u"comment_text";    // profile 22, 1231 field 3, ...
inline constexpr char16_t sharedValue23[] = u"shared_value23";  // profile 23, 1231 field 4
inline constexpr char16_t sharedValue24[] = u"shared_value24";  // profile 24, 1231 field 5
inline constexpr char16_t characterId[] = u"character_id";  // 1206 field 1, 1216 summary 1, placement 1
inline constexpr char16_t stageValue[] = u"stage_value";    // 1206 field 3, 1218 field 5
inline constexpr char16_t valueB[] = u"value_b";            // 1206 field 5, 1218 field 6
inline constexpr char16_t bandId[] = u"band_id";            // 1206 field 8, 1216 summary 4, unit 9
inline constexpr char16_t unitXp[] = u"unit_xp";            // collection 4, unit 8
inline constexpr char16_t teamId[] = u"team_id";            // 1231 field 1, opponent team 1
inline constexpr char16_t summaryText[] = u"summary_text";  // 1216 summary 5, other player 4
inline constexpr char16_t objectId[] = u"object_id";        // 1213 field 1, placement 2
inline constexpr char16_t objectValue[] = u"object_value";  // 1213 field 3, placement 3
inline constexpr char16_t levelCap[] = u"level_cap";        // 1213 field 4, unit 10
inline constexpr char16_t counterValue[] = u"counter_value";  // 1213 field 5, counter state 3
inline constexpr char16_t groupValue[] = u"group_value";    // 1223 field 9, opponent team 2, 1216 summary 3, 1218 field 1
inline constexpr char16_t leagueValue[] = u"league_value";  // 1223 field 7, opponent team 3, 1218 field 2
inline constexpr char16_t roundValue[] = u"round_value";    // 1223 field 6, 1218 field 3
inline constexpr char16_t teamUnits[] = u"team_units";      // 1223 field 10, opponent team 6
inline constexpr char16_t teamCodes[] = u"team_codes";      // 1223 field 11, opponent team 10
inline constexpr char16_t displayText[] = u"display_text";  // opponent team 9, 1218 field 13
inline constexpr char16_t stageCount[] = u"stage_count";    // 1227 field 7, 1226 field 8
inline constexpr char16_t routeValue[] = u"route_value";    // 1226 field 6, route 11
// The date window of the information and flag entries (fields 1 to 4 of both).
inline constexpr char16_t windowKind[] = u"window_kind";
inline constexpr char16_t windowTitle[] = u"window_title";
inline constexpr char16_t startDate[] = u"start_date";
inline constexpr char16_t endDate[] = u"end_date";
}  // namespace Game::RecordKeys
