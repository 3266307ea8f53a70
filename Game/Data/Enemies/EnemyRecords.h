#pragma once
// The saved records of one enemy on the player's current stage: its state (kept with the player
// data and sent to the server) and its placement on the field (kept in the protected preference
// store). Their JSON members are the field names; a new record has every field 0.
//
//     auto* state = cv::New<Game::EnemyState>();
//     state->uid = uid; state->enemyId = 414001; state->life = 250;
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"

namespace Game
{
class EnemyState final : public System::Object
{
public:
    int64_t uid = 0;
    int32_t enemyId = 0;
    int32_t life = 0;
    int32_t gauge = 0;
    int32_t extraValue = 0;

    int64_t get_Uid() const { return uid; }
    void set_Uid(int64_t value) { uid = value; }
    int32_t get_EnemyId() const { return enemyId; }
    void set_EnemyId(int32_t value) { enemyId = value; }
    int32_t get_Life() const { return life; }
    void set_Life(int32_t value) { life = value; }
    int32_t get_Gauge() const { return gauge; }
    void set_Gauge(int32_t value) { gauge = value; }
    int32_t get_ExtraValue() const { return extraValue; }
    void set_ExtraValue(int32_t value) { extraValue = value; }

    CV_CLASS(EnemyState, System::Object, CV_SERIALIZED(uid, enemyId, life, gauge, extraValue));
};

class EnemyPlacement final : public System::Object
{
public:
    int64_t uid = 0;
    int32_t posX = 0;
    int32_t posY = 0;

    void set_Uid(int64_t value) { uid = value; }
    void set_PosX(int32_t value) { posX = value; }
    void set_PosY(int32_t value) { posY = value; }

    CV_CLASS(EnemyPlacement, System::Object, CV_SERIALIZED(uid, posX, posY));
};
}  // namespace Game
