// The script field paths by hash: a class's stored float and bool fields, its struct fields' by
// their dotted paths and its bases', walked once into a table per class that a clearing drops.
#include <gtest/gtest.h>

#include <cstring>

#include "Kits/Corvic/Metadata.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/LegacyAnimation/AnimationScriptFieldBinding.h"

namespace
{
uint32_t FieldHash(const char* path)
{
    return CRC32::Compute(path, std::strlen(path));
}
}  // namespace

TEST(ScriptFieldTableTest, PathsAreFoundByHashOnceAClassAndDroppedWhenCleared)
{
    ClearScriptFieldTables();
    cv::Class single;
    single.elementKind = cv::ElementKind::R4;
    cv::Class boolean;
    boolean.elementKind = cv::ElementKind::Boolean;
    cv::Field gaugeFields[2];
    gaugeFields[0].name = "angle";
    gaugeFields[0].type = &single;
    gaugeFields[1].name = "on";
    gaugeFields[1].type = &boolean;
    cv::Class gauge;
    gauge.elementKind = cv::ElementKind::ValueType;
    gauge.fields = gaugeFields;
    gauge.fieldCount = 2;
    cv::Field baseFields[1];
    baseFields[0].name = "speed";
    baseFields[0].type = &single;
    cv::Class base;
    base.fields = baseFields;
    base.fieldCount = 1;
    cv::Field derivedFields[2];
    derivedFields[0].name = "needle";
    derivedFields[0].type = &gauge;
    derivedFields[1].name = "gauge";   // an object, not a struct: nothing below it binds
    derivedFields[1].type = &base;
    cv::Class derived;
    derived.parent = &base;
    derived.fields = derivedFields;
    derived.fieldCount = 2;

    struct Case
    {
        const char* path;
        const char* found;
    } cases[] = {
        {"needle.angle", "needle.angle"}, {"needle.on", "needle.on"}, {"speed", "speed"},
        {"angle", ""},   {"needle", ""},     {"gauge.speed", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FindScriptFieldPath(&derived, FieldHash(c.path)).c_str(), c.found) << c.path;
    EXPECT_EQ(GetScriptFieldTableCount(), 1u);
    EXPECT_STREQ(FindScriptFieldPath(&base, FieldHash("speed")).c_str(), "speed");
    EXPECT_EQ(GetScriptFieldTableCount(), 2u);
    ClearScriptFieldTables();
    EXPECT_EQ(GetScriptFieldTableCount(), 0u);
    // A class met again after the clearing is walked anew.
    baseFields[0].name = "pace";
    EXPECT_STREQ(FindScriptFieldPath(&base, FieldHash("pace")).c_str(), "pace");
    EXPECT_STREQ(FindScriptFieldPath(&derived, FieldHash("speed")).c_str(), "");
    ClearScriptFieldTables();
}
