#pragma once
// Fonts from text sources, for the serialized-file writer's "engine" blocks (the built-in
// "Arial.ttf" font and fixtures):
//
//     engine 10102 Font
//       name Arial
//       size 16
//       dynamic                      # rasterised on demand from the font data
//       family Arial                 # a family name to search (one per line, in order)
//       data /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf   # the font file's bytes (a dynamic
//                                    # font without them draws from the families' installed faces)
//       ascent 14.8                  # optional metrics (computed from the faces when absent)
//       descent -3.8
//       linespacing 18.6
//       rendering 1                  # FreeType rendering mode 0..3
//       texture 10103 256x256        # an empty Alpha8 glyph texture written under that path id
//       material 10100               # the default material, an object of the same file
//     end
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/String.h"

class SerializedFileWriter;

namespace TextRendering
{
class Font;

// Fills the font from the lines (with their line numbers); false with "line N: ..." in error.
bool ReadFontSource(const std::vector<std::pair<int, std::string>>& lines, Font& font, core::string& error);

// The writer's maker of "engine" blocks for Font: the font is made, filled and added to the writer
// and kept until ReleaseSourceFonts.
bool MakeFontFromSource(const char* className, int64_t pathID, const std::vector<std::pair<int, std::string>>& lines,
                        SerializedFileWriter& writer, core::string& error);
void ReleaseSourceFonts();
}  // namespace TextRendering
