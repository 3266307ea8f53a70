#pragma once
// Sprite atlases from ".atlas" text sources, for the bundle writer: a table of sprites (name,
// rectangle, border) and what each one's rectangle is painted with, from which the texture of the
// atlas is painted. One statement a line; a '#' at the start of a line or followed by a blank starts
// a comment:
//
//     atlas size=64x32 pixelSize=2 material="ui.material" variants=_Fade,_OutlineColor name="GameAtlas"
//     sprite Button 0,0,24,12 border=4,4,4,4 frame #202020 #c0c0c0 2
//     sprite Window 24,0,24,24 border=6,6,6,6 gradient #404080 #101030
//     sprite Close 48,0,8,8 glyph X #ffffff #00000000
//     sprite Dot 56,0,4,4 flat #ff0000
//
// The atlas statement comes first: size=WxH (1 to 2048 each, required), pixelSize=N (the interface
// units one atlas unit covers where its sprites are drawn, above 0 and at most 256, 1 when left
// out: a sprite's rectangle and border are drawn N units to each of theirs), material="file" (the
// material source the atlas draws with; its main texture becomes the painted texture; required),
// variants=A,B (the float shader properties set to 1 on the atlas's two variant materials, each a
// copy of its material; required), name="..." (the file's stem when left out) and texture="file"
// (a PNG beside the source holding the sprites' texels, drawn by a content tool: its sides are the
// same whole multiple of the atlas's size, the sprite table stays in atlas units, and the sprites
// then take no fill; the bundle writer loads it with LoadAtlasTexture).
// A sprite: its name (unique), its rectangle x,y,width,height in pixels from the texture's top-left
// corner (inside the texture, no sprite overlapping another), an optional border=left,right,top,
// bottom (the sliced draw's fixed edges: each 0 or more, left+right at most the width, top+bottom
// at most the height), then its fill:
//   flat <colour>                      every texel
//   frame <edge> <inside> <thickness>  an edge of that many texels (1 to half the smaller side)
//   gradient <top> <bottom>            top row to bottom row, linear
//   glyph <char> <ink> <paper>         a 5 x 7 dot glyph stretched over the rectangle
// A colour is "#rrggbb", "#rrggbbaa" or a colour name. Texels no sprite covers are clear
// (transparent black). A painted atlas is point filtered; a texture's, drawn finer than the
// atlas units, is filtered bilinearly. Errors name the file and line: "game.atlas line 3: ...".
#include <cstdint>
#include <string>
#include <vector>

struct AtlasSprite
{
    std::string name;
    int32_t x = 0, y = 0, width = 0, height = 0;   // y from the texture's top
    int32_t borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;
};

struct AtlasSource
{
    std::string name;
    std::string material;           // the material source's file, beside the atlas source
    std::string variantProperty[2];  // variant A's and B's switch
    std::string texture;             // the texture's PNG beside the atlas source; empty: painted fills
    int32_t width = 0, height = 0;   // the atlas units the sprite table counts in
    float pixelSize = 1.0f;          // interface units an atlas unit
    std::vector<AtlasSprite> sprites;
    // The texels, texelWidth x texelHeight (the atlas's size painted, a whole multiple of it from a
    // texture), RRGGBBAA as bytes r, g, b, a; row 0 is the texture's top row. Empty while a
    // texture's PNG is not loaded.
    int32_t texelWidth = 0, texelHeight = 0;
    std::vector<uint8_t> texels;

    // The ".texture" source of the texels (Runtime/TextureSource/TextureSource.h): RGBA32, point
    // filtered (bilinear from a texture), clamped, no mips, its rows from the bottom as the texture
    // stores them. The header is its first statement and the rows its texels in that order, for
    // TextureSourceSet::MakeFromTexels; the text is both written out.
    std::string TextureSourceHeader() const;
    std::vector<uint8_t> TextureSourceRows() const;
    std::string TextureSourceText() const;
};

// The characters a glyph fill knows.
const char* AtlasGlyphCharacters();

// Reads and paints the atlas of a source; false with "<fileName> line N: ..." (or
// "<fileName>: ..." for what no line holds) in error, out then unusable.
bool ReadAtlasSource(const std::string& text, const std::string& fileName, AtlasSource& out, std::string& error);

// The texels of an atlas whose source names a texture, from the PNG's bytes: false with
// "<texture>: ..." when they do not decode or the image's sides are not one whole multiple of the
// atlas's, atlas then unchanged.
bool LoadAtlasTexture(AtlasSource& atlas, const uint8_t* png, size_t size, std::string& error);
