#pragma once
// Game objects to protocol-buffer bytes and back, over the field numbers their CV_CLASS lines
// give (CV_FIELD(name, {flags, nullptr, number})):
//
//     cv::Array<uint8_t>* bytes = Game::ProtobufHelper::Serialize(record, true);
//     auto* copy = Game::ProtobufHelper::Deserialize<UnitRecord>(bytes);
//
// Wire format: a numbered field of bool, (unsigned) 8-, 16-, 32- and 64-bit integers, chars and
// enums is a varint (a negative int32 takes ten bytes), float fixed32, double fixed64, a text
// UTF-8 and a byte array its bytes (length-delimited), a class a nested message; a List or array of
// these is a repeated field, one entry per element (packed scalars are read too). Every value is
// written, zeros included; null references are left out. Fields without a number, and numbers the
// class does not know on reading, are skipped. Other field types raise NotSupportedException.
// An ObjectSurrogate (a field, an element or the value itself) is written and read as its own
// encoding: only the one field its value filled.
//
// Compression: Serialize(value, true) of an encoding longer than CompressThreshold (10240 bytes)
// gives four zero bytes and one gzip member of the encoding. Deserialize undoes such wrapping again
// while the inflated bytes still carry the marker, at most kMaxWrappings times and never past
// Gzip::kMaxInflatedBytes, then decodes. Reading is bounded: varints of more than ten bytes, lengths
// past the remaining bytes and nesting deeper than kMaxDepth are refused. Every failure of
// Deserialize is one System.Exception naming the target type, with the cause as its inner error.
// Stateless apart from the threshold and the per-class field tables (built once under a lock).
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class ProtobufHelper final : public System::Object
{
public:
    static constexpr int32_t kMaxWrappings = 8;
    static constexpr int32_t kMaxDepth = 64;

    static cv::Array<uint8_t>* Serialize(System::Object* value, bool compress);
    template <class T>
    static cv::Array<uint8_t>* Serialize(T* value)
    {
        return Serialize(value, true);
    }
    static System::Object* Deserialize(cv::Array<uint8_t>* data, const cv::Class* type);
    template <class T>
    static T* Deserialize(cv::Array<uint8_t>* data)
    {
        System::Object* made = Deserialize(data, T::StaticClass());
        return made == nullptr ? nullptr : cv::Cast<T>(made);
    }
    static void SerializeToFile(System::Object* value, cv::Str path);
    static System::Object* DeserializeFromFile(cv::Str path, const cv::Class* type);
    // At least 14 bytes, 00 00 00 00 1F 8B at the start (NullReferenceException for null).
    static bool IsCompressed(cv::Array<uint8_t>* data);
    static int32_t get_CompressThreshold();
    static void set_CompressThreshold(int32_t value);

    CV_CLASS(ProtobufHelper, System::Object);
};
}  // namespace Game
