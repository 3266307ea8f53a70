#pragma once
// Tones from ".tone" sources, for the bundle writer's audio clips: one statement,
//
//     tone frequency=880 length=0.06 volume=0.5    # Hz, seconds, 0..1 (0.5 when left out)
//
// synthesised into a WAV file (16-bit mono at 22050 Hz): a sine whose last 5 ms (or tenth, when
// shorter) fade to silence, so that a short click does not end on a crack. '#' starts a comment.
// frequency: 20 to 11025 Hz; length: 0.001 to 10 s. Errors name the file and line
// ("click.tone line 1: ...").
#include <cstdint>
#include <string>
#include <vector>

// The WAV bytes of a tone source; false with the reason in error, wav then empty.
bool SynthesizeToneSource(const std::string& text, const std::string& fileName, std::vector<uint8_t>& wav,
                          std::string& error);
