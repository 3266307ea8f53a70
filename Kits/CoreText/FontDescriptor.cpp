/*
 * Turns a family name and two traits into a font file through fontconfig: the request becomes a
 * pattern, fontconfig picks its nearest font, and the answer is kept only if its family is the one
 * asked for. The search runs in the configuration that SetFontFolder installs and owns. That
 * pointer and the lookup count are plain statics without a lock.
 */
#include "Kits/CoreText/FontDescriptor.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

namespace ct
{
namespace
{
// The configuration searched: null for fontconfig's current (system) one, else a configuration
// of one application folder and nothing else.
FcConfig* s_Folder = nullptr;
uint64_t s_Lookups = 0;

std::string PatternString(FcPattern* pattern, const char* object)
{
    // The text belongs to the pattern, so it is copied out before the caller destroys the pattern.
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr)
        return std::string();
    return std::string(reinterpret_cast<const char*>(value));
}
}  // namespace

bool SetFontFolder(const char* folder)
{
    // The old configuration goes first, so a call that fails leaves the system's fonts in use, not
    // the former folder.
    if (s_Folder != nullptr)
    {
        FcConfigDestroy(s_Folder);
        s_Folder = nullptr;
    }
    if (folder == nullptr || folder[0] == 0)
        return true;
    FcConfig* config = FcConfigCreate();
    if (config == nullptr)
        return false;
    if (!FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder)))
    {
        FcConfigDestroy(config);
        return false;
    }
    s_Folder = config;
    return true;
}

uint64_t GetFontLookupCount()
{
    return s_Lookups;
}

FontMatch CopyFontForFamily(const char* familyName, bool bold, bool italic)
{
    FontMatch found;
    // Counted before the checks, so an empty name or a miss counts too.
    ++s_Lookups;
    if (familyName == nullptr || familyName[0] == 0 || (s_Folder == nullptr && !FcInit()))
        return found;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return found;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
    // rules first and then the defaults for what is still unset.
    FcConfigSubstitute(s_Folder, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(s_Folder, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return found;
    // fontconfig answers its nearest font of any family; only the asked family counts.
    const std::string family = PatternString(match, FC_FAMILY);
    if (strcasecmp(family.c_str(), familyName) == 0)
    {
        found.familyName = family;
        found.path = PatternString(match, FC_FILE);
        // These values stay as they are when the font lacks the property.
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        found.faceIndex = index;
        // The traits come from the font found, not from the request: weights above bold also count
        // as bold, and an oblique face counts as italic.
        found.bold = weight >= FC_WEIGHT_BOLD;
        found.italic = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return found;
}
}  // namespace ct
