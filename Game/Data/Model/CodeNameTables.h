#pragma once
// Small conversions between the game's numeric codes and the texts that name them. Class-level
// operations only; ordinal comparison, a missing name never matches.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"

namespace Game
{
class CodeNameTableA final : public System::Object
{
public:
    static bool IsBasicCode(int32_t code) { return code >= 1 && code <= 4; }
    // 1, 2, 3, 4 or 100 for its five texts; 0 otherwise.
    static int32_t FromName(cv::Str name);
    static cv::Str ToName(int32_t code);
    CV_CLASS(CodeNameTableA, System::Object);
};
class CodeNameTableB final : public System::Object
{
public:
    static int32_t FromName(cv::Str name);
    CV_CLASS(CodeNameTableB, System::Object);
};
class CodeNameTableC final : public System::Object
{
public:
    // Codes 0-6 and 100; the empty text otherwise.
    static cv::Str ToName(int32_t code);
    CV_CLASS(CodeNameTableC, System::Object);
};
class CodeNameTableD final : public System::Object
{
public:
    // Indices 0-5 and 7-12; index 6 and everything outside give the empty text.
    static cv::Str ToName(int32_t index);
    CV_CLASS(CodeNameTableD, System::Object);
};
class EmptyClass1 final : public System::Object
{
public:
    CV_CLASS(EmptyClass1, System::Object);
};
class EmptyClass2 final : public System::Object
{
public:
    CV_CLASS(EmptyClass2, System::Object);
};
class EmptyClass3 final : public System::Object
{
public:
    CV_CLASS(EmptyClass3, System::Object);
};
class EmptyClass4 final : public System::Object
{
public:
    CV_CLASS(EmptyClass4, System::Object);
};
}  // namespace Game
