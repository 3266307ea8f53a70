#pragma once
// The key texts the server's records share: one literal each, used by every record that carries
// the field (the server answers and the stored keyed JSON address them; they never change).
namespace Game::RecordKeys
{
inline constexpr const char16_t* instanceId = u"instance_id";
inline constexpr const char16_t* masterId = u"master_id";
inline constexpr const char16_t* level = u"level";
inline constexpr const char16_t* profileText = u"profile_text";
inline constexpr const char16_t* userId = u"user_id";
inline constexpr const char16_t* uniqueId = u"unique_id";
inline constexpr const char16_t* slotCode = u"slot_code";
inline constexpr const char16_t* count = u"count";
inline constexpr const char16_t* acquiredAt = u"acquired_at";
inline constexpr const char16_t* tags = u"tags";
// Shared by fields of several records beyond the named ones.
inline constexpr const char16_t* memberFlag = u"member_flag";      // 1204 field 4, collection 6, party 4
inline constexpr const char16_t* rankValue = u"rank_value";        // 1213 field 7, 1215 field 7, ...
inline constexpr const char16_t* entryNote = u"entry_note";        // timed entry 7, 1215 field 5
inline constexpr const char16_t* stampedAt = u"stamped_at";        // other player 7, 1215 field 6
}  // namespace Game::RecordKeys
