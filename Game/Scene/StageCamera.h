#pragma once
// The stage's scene light (LightFlicker, Effects/FollowSpotlight.h) and the camera follow
// controller (CameraFollowOffset, Camera/CameraFollowOffset.h), included here for the flow's
// callers.
#include "Game/Scene/Camera/CameraFollowOffset.h"
#include "Game/Scene/Effects/FollowSpotlight.h"
