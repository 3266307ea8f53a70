#pragma once
// One character preset the player owns, as the server lists it: the server's instance id of the
// owned preset, the preset's row id, 1 when a grant added it locally, and 1 while it is in use.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"

namespace Game
{
class OwnedPresetRecord final : public System::Object
{
public:
    int64_t serial = 0;
    int32_t presetId = 0, marker = 0, inUse = 0;

    OwnedPresetRecord() = default;
    OwnedPresetRecord(int64_t serial_, int32_t presetId_, int32_t marker_, int32_t inUse_)
        : serial(serial_), presetId(presetId_), marker(marker_), inUse(inUse_)
    {
    }
    int64_t get_Serial() const { return serial; }
    void set_Serial(int64_t value) { serial = value; }
    int32_t get_PresetId() const { return presetId; }
    void set_PresetId(int32_t value) { presetId = value; }
    int32_t get_Marker() const { return marker; }
    void set_Marker(int32_t value) { marker = value; }
    int32_t get_InUse() const { return inUse; }
    void set_InUse(int32_t value) { inUse = value; }
    CV_CLASS(OwnedPresetRecord, System::Object, CV_SERIALIZED(serial, presetId, marker, inUse));
};
}  // namespace Game
