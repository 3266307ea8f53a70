#pragma once
// The object model as the player's start-up leaves it: the player's classes registered and
// initialised, the instance-id map and the message system. For the tests of areas that build on
// the player (header only, so any such area's test program can use it).
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Player/PlayerClasses.h"

inline void StartPlayerObjectModel()
{
    StartObjectModel(GetPlayerClassList());
}

inline void StopPlayerObjectModel()
{
    StopObjectModel();
}
