#pragma once
// The decoding libraries (libsndfile for sampled formats, libopenmpt for tracker modules), each
// opened when the first sound it decodes is opened rather than linked into every program that
// links the kit: a player whose first frame plays nothing never maps them, nor the codec
// libraries they need (FLAC, Vorbis, Opus, MPEG audio).
//
//     const fmodkit::SndfileEntryPoints* sndfile = fmodkit::Sndfile();
//     if (sndfile == nullptr) ...   // not loadable: the open fails with FMOD_ERR_PLUGIN_MISSING
//     SNDFILE* file = sndfile->sf_open_virtual(&io, SFM_READ, &info, user);
//
// Each library is opened once per process; a later call answers the same table (or null again,
// the reason logged once by the caller through CodecLibraryFailure). Safe from any thread.
#include <string>

#include <sndfile.h>
#include <libopenmpt/libopenmpt.h>

#define VEXRA_SNDFILE_ENTRIES(X) X(sf_close) X(sf_error) X(sf_open_virtual) X(sf_readf_float) X(sf_seek)
#define VEXRA_OPENMPT_ENTRIES(X)                                                                           \
    X(openmpt_error_func_ignore) X(openmpt_log_func_silent) X(openmpt_module_create_from_memory2)          \
    X(openmpt_module_destroy) X(openmpt_module_get_duration_seconds)                                       \
    X(openmpt_module_read_interleaved_float_stereo) X(openmpt_module_set_position_seconds)

namespace fmodkit
{
#define VEXRA_CODEC_ENTRY_MEMBER(name) decltype(&::name) name = nullptr;
struct SndfileEntryPoints
{
    VEXRA_SNDFILE_ENTRIES(VEXRA_CODEC_ENTRY_MEMBER)
};
struct OpenmptEntryPoints
{
    VEXRA_OPENMPT_ENTRIES(VEXRA_CODEC_ENTRY_MEMBER)
};
#undef VEXRA_CODEC_ENTRY_MEMBER

// The process's tables, null when the library or one of its entries is missing.
const SndfileEntryPoints* Sndfile();
const OpenmptEntryPoints* Openmpt();
// Why a table is null ("libsndfile.so.1: cannot open shared object file ...", "missing sf_seek"),
// empty while it is not.
std::string CodecLibraryFailure(bool tracker);

// The sonames opened.
const char* SndfileSoname();
const char* OpenmptSoname();

// The same lookups over the given soname, opened afresh (tests give a missing name); true with
// every entry filled, false with failure set and every entry null.
bool LoadSndfileEntryPoints(const char* soname, SndfileEntryPoints& table, std::string& failure);
bool LoadOpenmptEntryPoints(const char* soname, OpenmptEntryPoints& table, std::string& failure);
}  // namespace fmodkit
