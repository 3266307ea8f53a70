#pragma once
// The field keys of the server messages: the texts the server knows them by. One header for the
// messages and for the tests' fake servers, so that a key is the same text everywhere. Keys
// compare without regard to case in the bags, so two keys of one message differ in more than case.
// A key of one message only is "f<code><letter>" (defined beside that message).
namespace Game::WireKeys
{
inline constexpr char16_t sessionText[] = u"sessionText";
inline constexpr char16_t sessionTime[] = u"sessionTime";
inline constexpr char16_t loginType[] = u"loginType";
inline constexpr char16_t accountState[] = u"accountState";
inline constexpr char16_t loginId[] = u"loginId";
inline constexpr char16_t deviceId[] = u"deviceId";
inline constexpr char16_t platformCode[] = u"platformCode";
inline constexpr char16_t clientCode[] = u"clientCode";
inline constexpr char16_t configText[] = u"configText";
inline constexpr char16_t buildText[] = u"buildText";
inline constexpr char16_t countryCode[] = u"countryCode";
inline constexpr char16_t languageCode[] = u"languageCode";
inline constexpr char16_t operation[] = u"operation";
inline constexpr char16_t sessionNumber[] = u"sessionNumber";
inline constexpr char16_t stampValue[] = u"stampValue";
inline constexpr char16_t optionNumber[] = u"optionNumber";
inline constexpr char16_t optionText[] = u"optionText";
inline constexpr char16_t accountText[] = u"accountText";
inline constexpr char16_t mainArg[] = u"mainArg";
inline constexpr char16_t nameText[] = u"nameText";
inline constexpr char16_t nameNumber[] = u"nameNumber";
inline constexpr char16_t firstText[] = u"firstText";
inline constexpr char16_t secondText[] = u"secondText";
inline constexpr char16_t thirdText[] = u"thirdText";
inline constexpr char16_t mainLongArg[] = u"mainLongArg";
inline constexpr char16_t entryId[] = u"entryId";
inline constexpr char16_t entryNumber[] = u"entryNumber";
inline constexpr char16_t entryMark[] = u"entryMark";
inline constexpr char16_t entryKind[] = u"entryKind";
inline constexpr char16_t entryFigure[] = u"entryFigure";
inline constexpr char16_t entryTime[] = u"entryTime";
inline constexpr char16_t entryNote[] = u"entryNote";
inline constexpr char16_t tallyA[] = u"tallyA";
inline constexpr char16_t tallyB[] = u"tallyB";
inline constexpr char16_t tallyC[] = u"tallyC";
inline constexpr char16_t pairA[] = u"pairA";
inline constexpr char16_t pairB[] = u"pairB";
inline constexpr char16_t selectA[] = u"selectA";
inline constexpr char16_t selectB[] = u"selectB";
inline constexpr char16_t selectC[] = u"selectC";
inline constexpr char16_t modeNumber[] = u"modeNumber";
inline constexpr char16_t secondLongArg[] = u"secondLongArg";
inline constexpr char16_t recordId[] = u"recordId";
inline constexpr char16_t recordValue[] = u"recordValue";
inline constexpr char16_t extraA[] = u"extraA";
inline constexpr char16_t extraB[] = u"extraB";
inline constexpr char16_t pickA[] = u"pickA";
inline constexpr char16_t pickB[] = u"pickB";
inline constexpr char16_t pickC[] = u"pickC";
inline constexpr char16_t listArgA[] = u"listArgA";
inline constexpr char16_t listArgB[] = u"listArgB";
inline constexpr char16_t detailRecord[] = u"detailRecord";
inline constexpr char16_t labelField[] = u"labelField";
inline constexpr char16_t leadNumber[] = u"leadNumber";
inline constexpr char16_t kindCode[] = u"kindCode";
inline constexpr char16_t kindText[] = u"kindText";
inline constexpr char16_t grantedUserId[] = u"grantedUserId";
inline constexpr char16_t grantedSessionKey[] = u"grantedSessionKey";
inline constexpr char16_t grantedProfileText[] = u"grantedProfileText";
inline constexpr char16_t confirmByte[] = u"confirmByte";
}  // namespace Game::WireKeys
