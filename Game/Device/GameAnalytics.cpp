/*
 * Turns the game's calls into analytics events, each built as a parameter list and handed to the
 * SDK in a single LogEvent call. Managed texts pass through Utf8 first. LogJoinGroup is the one
 * with real work: it finds the integer fields of each member through the class metadata and names
 * a parameter after the field's place and the member's number.
 */
#include "Game/Device/GameAnalytics.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Kits/Analytics/Analytics.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Metadata.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// The game's own event and parameter names.
constexpr char kCustomEventA[] = "custom_event_a";
constexpr char kCustomEventB[] = "custom_event_b";
constexpr char kLoginParamA[] = "login_a";
constexpr char kLoginParamB[] = "login_b";
constexpr char kLevelUpParam[] = "level_up_value";
constexpr char kTutorialParam[] = "tutorial_done";
constexpr char kCustomTextParam[] = "custom_text";
constexpr char kCustomParamB[] = "custom_b";
constexpr char kCustomParamC[] = "custom_c";
constexpr char kCustomParamD[] = "custom_d";
// One name for each of the seven fields LogJoinGroup reads, in field order; the member's number
// and the suffix are appended there.
constexpr const char* kMemberParams[7] = {"member_a", "member_b", "member_c", "member_d",
                                          "member_e", "member_f", "member_g"};
constexpr char kMemberParamSuffix[] = "_value";

using analytics::Parameter;

std::string Utf8(const cv::Str& text)
{
    // The bytes are malloc'd and owned here, so they are copied and then freed; a null result
    // becomes the empty string.
    char* bytes = cv::StringToUTF8Malloc(text.Get());
    std::string result = bytes != nullptr ? bytes : "";
    std::free(bytes);
    return result;
}

// The record's 32-bit integer instance fields, base classes first.
void CollectIntegerFields(const cv::Class* klass, std::vector<int32_t>& offsets)
{
    if (klass == nullptr)
        return;
    // The parent goes first so that inherited fields take the lower places; the place decides
    // which member parameter a value is sent under.
    CollectIntegerFields(klass->parent, offsets);
    for (uint32_t i = 0; i < klass->fieldCount; ++i)
    {
        const cv::Field& field = klass->fields[i];
        // Statics are left out because their values do not lie inside the instance, where
        // LogJoinGroup reads at these offsets.
        if ((field.flags & cv::kFieldAttrStatic) == 0 && field.type != nullptr && field.type->elementKind == cv::ElementKind::I4)
            offsets.push_back(field.offset);
    }
}
}  // namespace

void GameAnalytics::LogLogin(cv::Str userId, int32_t a, int32_t b)
{
    analytics::SetUserId(Utf8(userId));
    analytics::LogEvent(analytics::kEventLogin, {Parameter::Integer(kLoginParamA, a), Parameter::Integer(kLoginParamB, b)});
}

void GameAnalytics::LogLevelUp(int32_t character, int32_t level, int32_t value)
{
    analytics::LogEvent(analytics::kEventLevelUp, {Parameter::Integer(analytics::kParameterLevel, level),
                                                   Parameter::Integer(analytics::kParameterCharacter, character),
                                                   Parameter::Integer(kLevelUpParam, value)});
}

void GameAnalytics::LogTutorialBegin() { analytics::LogEvent(analytics::kEventTutorialBegin); }

void GameAnalytics::LogTutorialComplete(bool flag)
{
    // The flag travels as the text "True" or "False", not as a number.
    analytics::LogEvent(analytics::kEventTutorialComplete, {Parameter::Text(kTutorialParam, flag ? "True" : "False")});
}

void GameAnalytics::LogJoinGroup(cv::Str groupId, cv::List<System::Object*>* members)
{
    if (members == nullptr)
        cv::ThrowByName("System", "NullReferenceException", "Object reference not set to an instance of an object");
    std::vector<Parameter> parameters = {Parameter::Text(analytics::kParameterGroupId, Utf8(groupId))};
    // Members are numbered from 1 in the parameter names, while the list is indexed from 0.
    for (int32_t n = 1; n <= members->get_Count(); ++n)
    {
        System::Object* member = (*members)[n - 1];
        if (member == nullptr)
            cv::ThrowByName("System", "NullReferenceException", "Object reference not set to an instance of an object");
        std::vector<int32_t> offsets;
        CollectIntegerFields(member->GetClass(), offsets);
        // Fields beyond the seventh are ignored; fewer than seven would make the loop below read
        // past the offsets.
        if (offsets.size() < 7)
            cv::ThrowByName("System", "ArgumentException", "A group member needs seven 32-bit integer fields.");
        for (int32_t k = 0; k < 7; ++k)
        {
            int32_t value = 0;
            // The offset counts bytes from the start of the object, so the value is copied out as
            // bytes.
            std::memcpy(&value, reinterpret_cast<const char*>(member) + offsets[static_cast<size_t>(k)], sizeof value);
            // The second member's first field, with k 0 and n 2, is sent as "member_a2_value".
            parameters.push_back(
                Parameter::Integer(std::string(kMemberParams[k]) + std::to_string(n) + kMemberParamSuffix, value));
        }
    }
    analytics::LogEvent(analytics::kEventJoinGroup, parameters);
}

void GameAnalytics::LogCustomEventA(int32_t level, cv::Str text, int32_t b, int32_t c, int32_t d, int32_t e)
{
    // The last two values go out under the same parameter names that LogLogin uses.
    analytics::LogEvent(kCustomEventA, {Parameter::Integer(analytics::kParameterLevel, level),
                                        Parameter::Text(kCustomTextParam, Utf8(text)), Parameter::Integer(kCustomParamB, b),
                                        Parameter::Integer(kCustomParamC, c), Parameter::Integer(kLoginParamA, d),
                                        Parameter::Integer(kLoginParamB, e)});
}

void GameAnalytics::LogCustomEventB(int32_t level, int32_t b)
{
    // The second value shares its parameter name with the one LogLevelUp sends.
    analytics::LogEvent(kCustomEventB,
                        {Parameter::Integer(analytics::kParameterLevel, level), Parameter::Integer(kLevelUpParam, b)});
}

// Shares its event name with LogCustomEventB; only the parameters tell the two apart.
void GameAnalytics::LogCustomEventC(int32_t a) { analytics::LogEvent(kCustomEventB, {Parameter::Integer(kCustomParamD, a)}); }
}  // namespace Game
