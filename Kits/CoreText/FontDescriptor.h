#pragma once
// The platform's font lookup: which installed font file draws a family with bold and italic traits.
//
//     ct::FontMatch match = ct::CopyFontForFamily("DejaVu Sans", true, false);
//     if (!match.path.empty()) ... open match.path, face match.faceIndex ...
//
// A family matches only itself (compared without regard to case); the nearest style of that family
// is answered with the traits it really has. No match gives an empty path. By default the system's
// installed fonts are searched; SetFontFolder restricts the search to one folder of fonts (tests
// use a folder of their own). Main thread only.
#include <cstdint>
#include <string>

namespace ct
{
struct FontMatch
{
    std::string path;
    std::string familyName;
    int32_t faceIndex = 0;
    bool bold = false;
    bool italic = false;
};

FontMatch CopyFontForFamily(const char* familyName, bool bold, bool italic);

// Searches only the fonts of folder from now on; an empty or null folder goes back to the system's
// fonts. False when the folder could not be read.
bool SetFontFolder(const char* folder);

// How many lookups CopyFontForFamily has made since the process started (for callers that cache).
uint64_t GetFontLookupCount();
}  // namespace ct
