/*
 * Loads the two codec libraries at run time and resolves their functions by name into tables of
 * pointers. Sndfile and Openmpt each run their loader once through a once flag, then answer the
 * process-wide table, or null with the reason kept beside it. The loaders share one open, look up
 * and close helper, so a table is either complete or entirely null.
 */
#include "Kits/FMOD/CodecLibraries.h"

#include <mutex>

#include "Kits/SharedLibrary/SharedLibrary.h"

namespace fmodkit
{
namespace
{
#define VEXRA_CODEC_STRING(text) #text
// The extra macro level expands major before it is stringised; a major defined as 0 gives
// "libopenmpt.so.0" rather than the macro's name.
#define VEXRA_CODEC_SONAME(stem, major) "lib" stem ".so." VEXRA_CODEC_STRING(major)

// Opens soname and fills each entry through fill(look); on any miss the library is closed again
// and the entries are reset by the caller.
template <class Fill>
bool OpenCodecLibrary(const char* soname, std::string& failure, Fill fill)
{
    failure.clear();
    void* library = sharedlib::Open(soname, failure);
    if (library == nullptr)
        return false;
    sharedlib::EntryLookup look(&library, 1, failure);
    fill(look);
    // Kept open for the rest of the process when complete: sounds hold the library's objects.
    if (!look.Complete())
        sharedlib::Close(library);
    // Complete decides both the answer and whether the library stays mapped, so pointers are kept
    // only while their library is.
    return look.Complete();
}

template <class Table>
struct LoadedCodec
{
    Table table;
    std::string failure;
    bool ok = false;
    // A failed load also uses up the flag, so it is not retried.
    std::once_flag once;
};

LoadedCodec<SndfileEntryPoints> s_Sndfile;
LoadedCodec<OpenmptEntryPoints> s_Openmpt;
}  // namespace

const char* SndfileSoname() { return "libsndfile.so.1"; }
const char* OpenmptSoname() { return VEXRA_CODEC_SONAME("openmpt", OPENMPT_API_VERSION_MAJOR); }

#define VEXRA_CODEC_LOOK(name) look(table.name, #name);
bool LoadSndfileEntryPoints(const char* soname, SndfileEntryPoints& table, std::string& failure)
{
    table = SndfileEntryPoints{};
    const bool ok = OpenCodecLibrary(soname, failure, [&](sharedlib::EntryLookup& look) { VEXRA_SNDFILE_ENTRIES(VEXRA_CODEC_LOOK) });
    // A miss can leave earlier entries filled with pointers into the library just closed, so the
    // whole table is cleared.
    if (!ok)
        table = SndfileEntryPoints{};
    return ok;
}

bool LoadOpenmptEntryPoints(const char* soname, OpenmptEntryPoints& table, std::string& failure)
{
    table = OpenmptEntryPoints{};
    const bool ok = OpenCodecLibrary(soname, failure, [&](sharedlib::EntryLookup& look) { VEXRA_OPENMPT_ENTRIES(VEXRA_CODEC_LOOK) });
    if (!ok)
        table = OpenmptEntryPoints{};
    return ok;
}
#undef VEXRA_CODEC_LOOK

const SndfileEntryPoints* Sndfile()
{
    std::call_once(s_Sndfile.once, [] { s_Sndfile.ok = LoadSndfileEntryPoints(SndfileSoname(), s_Sndfile.table, s_Sndfile.failure); });
    return s_Sndfile.ok ? &s_Sndfile.table : nullptr;
}

const OpenmptEntryPoints* Openmpt()
{
    std::call_once(s_Openmpt.once, [] { s_Openmpt.ok = LoadOpenmptEntryPoints(OpenmptSoname(), s_Openmpt.table, s_Openmpt.failure); });
    return s_Openmpt.ok ? &s_Openmpt.table : nullptr;
}

std::string CodecLibraryFailure(bool tracker)
{
    // Asking for the table first makes sure the load has run, so the failure text is already
    // settled when it is copied.
    if (tracker)
        return Openmpt() != nullptr ? std::string() : s_Openmpt.failure;
    return Sndfile() != nullptr ? std::string() : s_Sndfile.failure;
}

#undef VEXRA_CODEC_SONAME
#undef VEXRA_CODEC_STRING
}  // namespace fmodkit
