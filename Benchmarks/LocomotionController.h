#pragma once
// The controller both animator benchmarks run: a 1D blend of three clips by "Speed" and a jump
// state entered on "Jump" from any state, left at 90 % when "Grounded" (the controller text form
// of Runtime/AnimationEvaluation/ControllerSource.h; clip indices 0 to 3 are the caller's).
inline constexpr const char* kLocomotion = R"(
parameter Speed float 0
parameter Jump trigger
parameter Grounded bool 1
machine Base
  default Locomotion
  state Locomotion loop
    tree
      blend1d Speed children 1 2 3 thresholds 0 0.5 1
      leaf 0
      leaf 1
      leaf 2
  state Jump
    tree
      leaf 3
    transition Locomotion exit 0.9 duration 0.1
      when if Grounded
  anystate Jump duration 0.05 interrupt 2
    when if Jump
layer Base machine 0 weight 1
)";
