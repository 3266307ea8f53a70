#pragma once
// Controller constants from text sources, for fixtures and tools, and their text dump. The reader
// computes every name id (CRC-32 of the name), the parameters' default values and the freeform
// blends' precomputed data. One statement a line; '#' starts a comment; indentation is free:
//
//     parameter Speed float 0           # name, float|int|bool|trigger, default (optional)
//     machine Base                      # a state machine (its name prefixes its states' paths)
//       motionsets 1                    #   motion set count (default 1); default <state> (0)
//       state Walk loop speed 1         #   a state: loop, mirror, speed S, cycle C, tag T, nofootik (IK on feet, on by default, off)
//         tree                          #     a blend tree for the next motion set; "nomotion": -1
//           blend1d Speed children 1 2 thresholds 0 1
//           blend2d simple|freeform|cartesian X Y children 1 2 positions 0 1 1 0
//           direct normalized|plain children 1 2 parameters A B   # "-" for no parameter
//           leaf 0 duration 1 mirror cycle 0.5                     # clip index, options
//         transition Run exit 0.9 duration 0.25 fixed offset 0.1 interrupt 2 unordered self
//           when greater Speed 0.5      #     a condition of the transition above
//       anystate Jump duration 0.1      #   an any-state transition, options as above
//       selector Ladder entry|exit      #   a selector state; its choices in order:
//         choice Climb                  #     a destination, with "when" conditions below it
//     layer Base machine 0 weight 1 motionset 0 additive noik synced mask 1 0 0
//       skeleton Hips 1                 #   a skeleton mask element: path, weight
//
// Destinations: a state name, "@<selector name>", or "none". Condition modes: if, ifnot, greater,
// less, equals, notequal, or a number.
#include <string>
#include <utility>
#include <vector>

#include "Runtime/AnimationEvaluation/ControllerConstant.h"

namespace orvane::memory
{
class Allocator;
}

namespace orvane::animation
{
// The constant of the lines (with their line numbers) in the allocator; null with "line N: ..."
// in error.
ControllerConstant* ReadControllerSource(const std::vector<std::pair<int, std::string>>& lines, memory::Allocator& allocator,
                                         std::string& error);
// The lines of a whole text (numbered from 1).
std::vector<std::pair<int, std::string>> SplitSourceLines(const std::string& text);

// Every record and field of a constant as text, one record a line (ids in hexadecimal, floats with
// six significant digits), for golden files and tools.
std::string DumpControllerConstant(const ControllerConstant& constant);
}  // namespace orvane::animation
