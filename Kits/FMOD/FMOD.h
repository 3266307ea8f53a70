#pragma once
// The audio kit: a software mixer with channel groups, a DSP graph, sounds decoded from files or
// memory (libsndfile, libopenmpt, and the kit's own sound bank container with sub-sounds), 3D
// channels, a 64-bit mixer clock, and two outputs: no sound, or a WAV writer that records what it
// plays.
//
// Usage:
//     FMOD::System* system; FMOD::System_Create(&system);
//     system->init(64, FMOD_INIT_NORMAL, nullptr);
//     FMOD::Sound* sound; system->createSound("a.wav", FMOD_SOFTWARE | FMOD_CREATESAMPLE, nullptr, &sound);
//     FMOD::Channel* channel; system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
//     channel->setPaused(false);  ...  system->update() once a frame;  system->release();
//
// Contract:
// - Every call answers an FMOD_RESULT; 0 is success, FMOD_ErrorString gives the text of a code.
// - The kit includes nothing of the engine. Its memory comes from the callbacks given to
//   FMOD::Memory_Initialize (16-byte aligned, tagged with an FMOD_MEMORY_TYPE), its files from the
//   callbacks given to System::setFileSystem (else the C library).
// - Threads: the caller's (all API calls, `update`, the 3D rolloff callback, channel callbacks and
//   the system callback run there); the mixer thread "FMOD mixer" (custom DSP read callbacks, the
//   output); the stream thread "FMOD stream" (decoding of streams); the file thread "FMOD file"
//   (non-blocking opens). A real-time output's mixer starts with `init`, the others with their
//   first work (a non-real-time `update`, a stream, a non-blocking open). One lock guards the graph and the mixer's state: the mixer holds it for
//   one block, and the calls that change the graph, a channel's sound position, delays or mode
//   hold it for their own work. The channel parameter calls (pause, volume, frequency, pan, mute,
//   priority, reverb levels, the 3D settings, user data, their queries, isPlaying, isVirtual),
//   the listener's attributes, group audibility and `update`'s 3D and voice work go without it:
//   they write each channel's mixing record, which the mixer reads at its next block, so a
//   frame's updates never wait for a block in progress, however slow a custom unit is.
// - Channel::stop delivers the channel's end callback before it returns. A channel that ends by
//   itself is reported from the next `update`. A channel pointer stays valid for the system's
//   life; once its playback has ended it answers FMOD_ERR_INVALID_HANDLE until it is reused.
// - Output: with a real-time output the mixer thread paces itself on the wall clock; with a
//   non-real-time one (FMOD_OUTPUTTYPE_*_NRT) each `update` mixes exactly one DSP buffer, on the
//   mixer thread, before it returns.
#include <cstddef>
#include <cstdint>

typedef int FMOD_RESULT;
typedef uint32_t FMOD_MODE;
typedef uint32_t FMOD_TIMEUNIT;
typedef uint32_t FMOD_MEMORY_TYPE;
typedef uint32_t FMOD_CAPS;
typedef uint32_t FMOD_INITFLAGS;
typedef uint32_t FMOD_DEBUGLEVEL;

// Result codes 0..95 (FMOD_ErrorString has a text for each; anything else is "Unknown error.").
enum : int
{
    FMOD_OK = 0,
    FMOD_ERR_ALREADYLOCKED, FMOD_ERR_BADCOMMAND, FMOD_ERR_CDDA_DRIVERS, FMOD_ERR_CDDA_INIT,
    FMOD_ERR_CDDA_INVALID_DEVICE, FMOD_ERR_CDDA_NOAUDIO, FMOD_ERR_CDDA_NODEVICES, FMOD_ERR_CDDA_NODISC,
    FMOD_ERR_CDDA_READ, FMOD_ERR_CHANNEL_ALLOC = 10, FMOD_ERR_CHANNEL_STOLEN, FMOD_ERR_COM,
    FMOD_ERR_DMA, FMOD_ERR_DSP_CONNECTION, FMOD_ERR_DSP_FORMAT, FMOD_ERR_DSP_NOTFOUND,
    FMOD_ERR_DSP_RUNNING, FMOD_ERR_DSP_TOOMANYCONNECTIONS, FMOD_ERR_FILE_BAD = 19, FMOD_ERR_FILE_COULDNOTSEEK,
    FMOD_ERR_FILE_DISKEJECTED, FMOD_ERR_FILE_EOF = 22, FMOD_ERR_FILE_NOTFOUND = 23, FMOD_ERR_FILE_UNWANTED,
    FMOD_ERR_FORMAT = 25, FMOD_ERR_HTTP, FMOD_ERR_HTTP_ACCESS, FMOD_ERR_HTTP_PROXY_AUTH,
    FMOD_ERR_HTTP_SERVER_ERROR, FMOD_ERR_HTTP_TIMEOUT, FMOD_ERR_INITIALIZATION, FMOD_ERR_INITIALIZED,
    FMOD_ERR_INTERNAL = 33, FMOD_ERR_INVALID_ADDRESS, FMOD_ERR_INVALID_FLOAT, FMOD_ERR_INVALID_HANDLE = 36,
    FMOD_ERR_INVALID_PARAM = 37, FMOD_ERR_INVALID_POSITION, FMOD_ERR_INVALID_SPEAKER, FMOD_ERR_INVALID_SYNCPOINT,
    FMOD_ERR_INVALID_VECTOR, FMOD_ERR_MAXAUDIBLE, FMOD_ERR_MEMORY = 43, FMOD_ERR_MEMORY_CANTPOINT,
    FMOD_ERR_MEMORY_SRAM, FMOD_ERR_NEEDS2D, FMOD_ERR_NEEDS3D, FMOD_ERR_NEEDSHARDWARE, FMOD_ERR_NEEDSSOFTWARE,
    FMOD_ERR_NET_CONNECT, FMOD_ERR_NET_SOCKET_ERROR, FMOD_ERR_NET_URL, FMOD_ERR_NET_WOULD_BLOCK,
    FMOD_ERR_NOTREADY = 54, FMOD_ERR_OUTPUT_ALLOCATED, FMOD_ERR_OUTPUT_CREATEBUFFER, FMOD_ERR_OUTPUT_DRIVERCALL,
    FMOD_ERR_OUTPUT_ENUMERATION, FMOD_ERR_OUTPUT_FORMAT, FMOD_ERR_OUTPUT_INIT = 60, FMOD_ERR_OUTPUT_NOHARDWARE,
    FMOD_ERR_OUTPUT_NOSOFTWARE, FMOD_ERR_PAN, FMOD_ERR_PLUGIN, FMOD_ERR_PLUGIN_INSTANCES,
    FMOD_ERR_PLUGIN_MISSING, FMOD_ERR_PLUGIN_RESOURCE, FMOD_ERR_PRELOADED, FMOD_ERR_PROGRAMMERSOUND,
    FMOD_ERR_RECORD, FMOD_ERR_REVERB_INSTANCE, FMOD_ERR_SUBSOUND_ALLOCATED, FMOD_ERR_SUBSOUND_CANTMOVE,
    FMOD_ERR_SUBSOUND_MODE, FMOD_ERR_SUBSOUNDS, FMOD_ERR_TAGNOTFOUND, FMOD_ERR_TOOMANYCHANNELS,
    FMOD_ERR_UNIMPLEMENTED, FMOD_ERR_UNINITIALIZED, FMOD_ERR_UNSUPPORTED = 80, FMOD_ERR_UPDATE,
    FMOD_ERR_VERSION, FMOD_ERR_EVENT_FAILED, FMOD_ERR_EVENT_INFOONLY, FMOD_ERR_EVENT_INTERNAL,
    FMOD_ERR_EVENT_MAXSTREAMS, FMOD_ERR_EVENT_MISMATCH, FMOD_ERR_EVENT_NAMECONFLICT, FMOD_ERR_EVENT_NOTFOUND,
    FMOD_ERR_EVENT_NEEDSSIMPLE, FMOD_ERR_EVENT_GUIDCONFLICT, FMOD_ERR_EVENT_ALREADY_LOADED,
    FMOD_ERR_MUSIC_UNINITIALIZED, FMOD_ERR_MUSIC_NOTFOUND, FMOD_ERR_MUSIC_NOCALLBACK = 95,
};

// Sound and channel mode bits.
enum : uint32_t
{
    FMOD_DEFAULT = 0x0, FMOD_LOOP_OFF = 0x1, FMOD_LOOP_NORMAL = 0x2, FMOD_LOOP_BIDI = 0x4,
    FMOD_2D = 0x8, FMOD_3D = 0x10, FMOD_HARDWARE = 0x20, FMOD_SOFTWARE = 0x40,
    FMOD_CREATESTREAM = 0x80, FMOD_CREATESAMPLE = 0x100, FMOD_CREATECOMPRESSEDSAMPLE = 0x200,
    FMOD_OPENUSER = 0x400, FMOD_OPENMEMORY = 0x800, FMOD_OPENRAW = 0x1000, FMOD_OPENONLY = 0x2000,
    FMOD_ACCURATETIME = 0x4000, FMOD_MPEGSEARCH = 0x8000, FMOD_NONBLOCKING = 0x10000, FMOD_UNIQUE = 0x20000,
    FMOD_3D_HEADRELATIVE = 0x40000, FMOD_3D_WORLDRELATIVE = 0x80000,
    FMOD_OPENMEMORY_POINT = 0x10000000,
};

enum : uint32_t { FMOD_TIMEUNIT_MS = 1, FMOD_TIMEUNIT_PCM = 2, FMOD_TIMEUNIT_PCMBYTES = 4, FMOD_TIMEUNIT_RAWBYTES = 8 };

// Memory types the allocation callbacks are given.
enum : uint32_t
{
    FMOD_MEMORY_NORMAL = 0, FMOD_MEMORY_STREAM_FILE = 1, FMOD_MEMORY_STREAM_DECODE = 2,
    FMOD_MEMORY_SAMPLEDATA = 4, FMOD_MEMORY_DSP_OUTPUTBUFFER = 8, FMOD_MEMORY_ALL = 0xFFFFFFFFu,
};

enum { FMOD_CHANNEL_FREE = -1, FMOD_CHANNEL_REUSE = -2 };
enum { FMOD_INIT_NORMAL = 0 };

typedef int FMOD_DELAYTYPE;
enum : int
{
    FMOD_DELAYTYPE_END_MS = 0, FMOD_DELAYTYPE_DSPCLOCK_START = 1, FMOD_DELAYTYPE_DSPCLOCK_END = 2,
    FMOD_DELAYTYPE_DSPCLOCK_PAUSE = 3, FMOD_DELAYTYPE_MAX = 4,
};

typedef int FMOD_OPENSTATE;
enum : int { FMOD_OPENSTATE_READY = 0, FMOD_OPENSTATE_LOADING = 1, FMOD_OPENSTATE_ERROR = 2 };

// Outputs: no sound, or the WAV writer; each real-time (paced by the mixer thread) or not (one DSP
// buffer mixed per update).
typedef int FMOD_OUTPUTTYPE;
enum : int
{
    FMOD_OUTPUTTYPE_AUTODETECT = 0, FMOD_OUTPUTTYPE_UNKNOWN = 1, FMOD_OUTPUTTYPE_NOSOUND = 2,
    FMOD_OUTPUTTYPE_WAVWRITER = 3, FMOD_OUTPUTTYPE_NOSOUND_NRT = 4, FMOD_OUTPUTTYPE_WAVWRITER_NRT = 5,
};

// Speaker modes 0..7 (7: a two-channel matrix-encoded mix).
typedef int FMOD_SPEAKERMODE;
enum : int
{
    FMOD_SPEAKERMODE_RAW = 0, FMOD_SPEAKERMODE_MONO = 1, FMOD_SPEAKERMODE_STEREO = 2, FMOD_SPEAKERMODE_QUAD = 3,
    FMOD_SPEAKERMODE_SURROUND = 4, FMOD_SPEAKERMODE_5POINT1 = 5, FMOD_SPEAKERMODE_7POINT1 = 6,
    FMOD_SPEAKERMODE_MATRIX = 7, FMOD_SPEAKERMODE_MAX = 8,
};

typedef int FMOD_SOUND_FORMAT;
enum : int
{
    FMOD_SOUND_FORMAT_NONE = 0, FMOD_SOUND_FORMAT_PCM8, FMOD_SOUND_FORMAT_PCM16, FMOD_SOUND_FORMAT_PCM24,
    FMOD_SOUND_FORMAT_PCM32, FMOD_SOUND_FORMAT_PCMFLOAT,
};
typedef int FMOD_DSP_RESAMPLER;
enum : int { FMOD_DSP_RESAMPLER_NOINTERP = 0, FMOD_DSP_RESAMPLER_LINEAR = 1 };

// Container types a sound can be opened as; 0 probes the data.
typedef int FMOD_SOUND_TYPE;
enum : int
{
    FMOD_SOUND_TYPE_UNKNOWN = 0, FMOD_SOUND_TYPE_AIFF = 1, FMOD_SOUND_TYPE_FLAC = 2, FMOD_SOUND_TYPE_MPEG = 3,
    FMOD_SOUND_TYPE_OGGVORBIS = 4, FMOD_SOUND_TYPE_OPUS = 5, FMOD_SOUND_TYPE_WAV = 6, FMOD_SOUND_TYPE_TRACKER = 7,
    FMOD_SOUND_TYPE_BANK = 8, FMOD_SOUND_TYPE_USER = 9,
};

enum : uint32_t { FMOD_CAPS_NONE = 0, FMOD_CAPS_OUTPUT_MULTICHANNEL = 1, FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT = 2 };

// System callback kinds.
typedef int FMOD_SYSTEM_CALLBACKTYPE;
enum : int { FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0, FMOD_SYSTEM_CALLBACKTYPE_THREADCREATED = 7 };

// Channel callback kinds.
typedef int FMOD_CHANNEL_CALLBACKTYPE;
enum : int { FMOD_CHANNEL_CALLBACKTYPE_END = 0, FMOD_CHANNEL_CALLBACKTYPE_VIRTUALVOICE = 1 };

// Built-in DSP units.
typedef int FMOD_DSP_TYPE;
enum : int
{
    FMOD_DSP_TYPE_UNKNOWN = 0, FMOD_DSP_TYPE_MIXER, FMOD_DSP_TYPE_OSCILLATOR, FMOD_DSP_TYPE_LOWPASS,
    FMOD_DSP_TYPE_HIGHPASS, FMOD_DSP_TYPE_SFXREVERB,
};

struct FMOD_VECTOR
{
    float x, y, z;
};

struct FMOD_GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(FMOD_GUID) == 16);

// A channel's reverb send as a plain level: Direct attenuates the dry path, Room is the send to
// the system's built-in reverb unit; both in millibels (0 = full level, -10000 = silent).
struct FMOD_REVERB_CHANNELPROPERTIES
{
    int Direct;
    int Room;
    uint32_t Flags;
    void* ConnectionPoint;
};

typedef struct FMOD_CHANNEL FMOD_CHANNEL;
typedef struct FMOD_SYSTEM FMOD_SYSTEM;
typedef struct FMOD_DSP FMOD_DSP;
typedef struct FMOD_SOUND FMOD_SOUND;  // an FMOD::Sound*

typedef void* (*FMOD_MEMORY_ALLOCCALLBACK)(unsigned int size, FMOD_MEMORY_TYPE type, const char* sourcestr);
typedef void* (*FMOD_MEMORY_REALLOCCALLBACK)(void* ptr, unsigned int size, FMOD_MEMORY_TYPE type, const char* sourcestr);
typedef void (*FMOD_MEMORY_FREECALLBACK)(void* ptr, FMOD_MEMORY_TYPE type, const char* sourcestr);

typedef FMOD_RESULT (*FMOD_FILE_OPENCALLBACK)(const char* name, int unicode, unsigned int* filesize, void** handle,
                                             void** userdata);
typedef FMOD_RESULT (*FMOD_FILE_CLOSECALLBACK)(void* handle, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_READCALLBACK)(void* handle, void* buffer, unsigned int sizebytes,
                                             unsigned int* bytesread, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_SEEKCALLBACK)(void* handle, unsigned int pos, void* userdata);

typedef FMOD_RESULT (*FMOD_SYSTEM_CALLBACK)(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void* commanddata1,
                                           void* commanddata2);
typedef FMOD_RESULT (*FMOD_CHANNEL_CALLBACK)(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type,
                                            void* commanddata1, void* commanddata2);
typedef float (*FMOD_3D_ROLLOFFCALLBACK)(FMOD_CHANNEL* channel, float distance);
// The sample source of a sound opened with FMOD_OPENUSER: fill `datalen` bytes of interleaved
// 32-bit floats; a result other than FMOD_OK ends the sound there. The position callback is told
// of every seek, in frames (FMOD_TIMEUNIT_PCM).
typedef FMOD_RESULT (*FMOD_SOUND_PCMREADCALLBACK)(FMOD_SOUND* sound, void* data, unsigned int datalen);
typedef FMOD_RESULT (*FMOD_SOUND_PCMSETPOSCALLBACK)(FMOD_SOUND* sound, int subsound, unsigned int position,
                                                    FMOD_TIMEUNIT postype);

// Extra information for createSound; `cbsize` is sizeof (216).
struct FMOD_CREATESOUNDEXINFO
{
    int cbsize;
    unsigned int length;            // bytes of the range to read (0: to the end of the file or memory)
    unsigned int fileoffset;        // start of the range in the file
    int numchannels;                // for FMOD_OPENRAW and FMOD_OPENUSER (1 to 8)
    int defaultfrequency;           // for FMOD_OPENRAW and FMOD_OPENUSER
    FMOD_SOUND_FORMAT format;       // for FMOD_OPENRAW and FMOD_OPENUSER (FMOD_SOUND_FORMAT_PCMFLOAT only)
    unsigned int decodebuffersize;  // stream buffer in frames (0: a quarter second)
    int initialsubsound;
    int numsubsounds;
    int* inclusionlist;
    int inclusionlistnum;
    void* pcmreadcallback;          // FMOD_OPENUSER: an FMOD_SOUND_PCMREADCALLBACK (required)
    void* pcmsetposcallback;        // FMOD_OPENUSER: an FMOD_SOUND_PCMSETPOSCALLBACK or null
    void* nonblockcallback;
    const char* dlsname;
    const char* encryptionkey;
    int maxpolyphony;
    void* userdata;                 // the sound's first user data
    FMOD_SOUND_TYPE suggestedsoundtype;
    uint8_t reserved[100];
};
static_assert(sizeof(FMOD_CREATESOUNDEXINFO) == 216);

// Custom DSP units.
struct FMOD_DSP_STATE
{
    FMOD_DSP* instance;  // the FMOD::DSP this state belongs to
    void* plugindata;
    unsigned short speakermask;
};

typedef FMOD_RESULT (*FMOD_DSP_CREATECALLBACK)(FMOD_DSP_STATE* dsp_state);
typedef FMOD_RESULT (*FMOD_DSP_RELEASECALLBACK)(FMOD_DSP_STATE* dsp_state);
typedef FMOD_RESULT (*FMOD_DSP_RESETCALLBACK)(FMOD_DSP_STATE* dsp_state);
typedef FMOD_RESULT (*FMOD_DSP_READCALLBACK)(FMOD_DSP_STATE* dsp_state, float* inbuffer, float* outbuffer,
                                            unsigned int length, int inchannels, int outchannels);
typedef FMOD_RESULT (*FMOD_DSP_SETPOSITIONCALLBACK)(FMOD_DSP_STATE* dsp_state, unsigned int pos);
typedef FMOD_RESULT (*FMOD_DSP_SETPARAMCALLBACK)(FMOD_DSP_STATE* dsp_state, int index, float value);
typedef FMOD_RESULT (*FMOD_DSP_GETPARAMCALLBACK)(FMOD_DSP_STATE* dsp_state, int index, float* value,
                                                char* valuestr);

struct FMOD_DSP_PARAMETERDESC
{
    float min;
    float max;
    float defaultval;
    char name[16];
    char label[16];
    const char* description;
};
static_assert(sizeof(FMOD_DSP_PARAMETERDESC) == 56);

struct FMOD_DSP_DESCRIPTION
{
    char name[32];
    unsigned int version;
    int channels;  // 0: the unit works at the mixer's channel count
    FMOD_DSP_CREATECALLBACK create;
    FMOD_DSP_RELEASECALLBACK release;
    FMOD_DSP_RESETCALLBACK reset;
    FMOD_DSP_READCALLBACK read;
    FMOD_DSP_SETPOSITIONCALLBACK setposition;
    int numparameters;
    FMOD_DSP_PARAMETERDESC* paramdesc;
    FMOD_DSP_SETPARAMCALLBACK setparameter;
    FMOD_DSP_GETPARAMCALLBACK getparameter;
    void* config;
    int configwidth;
    int configheight;
    void* userdata;  // the new unit's user data
};

// The WAV writer driver's properties (the kit's stand-in for a sound device). `path` empty: the
// writer mixes and paces but writes no file. The limits let a caller describe a device that
// refuses some set-ups.
struct FMOD_WAVWRITER_DEVICE
{
    const char* path = nullptr;
    bool floatSamples = false;        // 32-bit float samples instead of 16-bit PCM
    int minRate = 8000;               // setSoftwareFormat refuses rates outside [minRate, maxRate]
    int maxRate = 192000;
    int nativeRate = 48000;           // the rate getSoftwareFormat reports before any set
    FMOD_SPEAKERMODE controlPanelSpeakerMode = FMOD_SPEAKERMODE_7POINT1;
    FMOD_SPEAKERMODE maxSpeakerMode = FMOD_SPEAKERMODE_MAX - 1;  // setSpeakerMode refuses higher modes
    bool failInit = false;            // init on this driver answers FMOD_ERR_OUTPUT_INIT
    bool present = true;              // false: no driver is offered
};

const char* FMOD_ErrorString(FMOD_RESULT result);

namespace FMOD
{
class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;

FMOD_RESULT Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc,
                              FMOD_MEMORY_REALLOCCALLBACK userrealloc, FMOD_MEMORY_FREECALLBACK userfree,
                              FMOD_MEMORY_TYPE memtypeflags = FMOD_MEMORY_ALL);
FMOD_RESULT Debug_SetLevel(FMOD_DEBUGLEVEL level);
FMOD_RESULT Debug_GetLevel(FMOD_DEBUGLEVEL* level);
FMOD_RESULT System_Create(System** system);

// The process-wide description of the WAV writer driver (driver 0); read at init.
void SetWavWriterDevice(const FMOD_WAVWRITER_DEVICE& device);
FMOD_WAVWRITER_DEVICE GetWavWriterDevice();

class System
{
public:
    FMOD_RESULT release();
    FMOD_RESULT close();
    FMOD_RESULT init(int maxchannels, FMOD_INITFLAGS flags, void* extradriverdata);
    FMOD_RESULT update();

    FMOD_RESULT setFileSystem(FMOD_FILE_OPENCALLBACK useropen, FMOD_FILE_CLOSECALLBACK userclose,
                              FMOD_FILE_READCALLBACK userread, FMOD_FILE_SEEKCALLBACK userseek, int blockalign);
    FMOD_RESULT getVersion(unsigned int* version);
    FMOD_RESULT setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT filebuffersizetype);
    FMOD_RESULT setCallback(FMOD_SYSTEM_CALLBACK callback);
    FMOD_RESULT set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback);
    FMOD_RESULT set3DSettings(float dopplerscale, float distancefactor, float rolloffscale);
    FMOD_RESULT get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale);
    FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel,
                                        const FMOD_VECTOR* forward, const FMOD_VECTOR* up);

    FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output);
    FMOD_RESULT getOutput(FMOD_OUTPUTTYPE* output);
    FMOD_RESULT getNumDrivers(int* numdrivers);
    FMOD_RESULT getDriverInfo(int id, char* name, int namelen, FMOD_GUID* guid);
    FMOD_RESULT getDriverCaps(int id, FMOD_CAPS* caps, int* controlpaneloutputrate,
                              FMOD_SPEAKERMODE* controlpanelspeakermode);
    FMOD_RESULT setDriver(int driver);
    FMOD_RESULT getDriver(int* driver);
    FMOD_RESULT setSpeakerMode(FMOD_SPEAKERMODE speakermode);
    FMOD_RESULT getSpeakerMode(FMOD_SPEAKERMODE* speakermode);
    FMOD_RESULT setDSPBufferSize(unsigned int bufferlength, int numbuffers);
    FMOD_RESULT getDSPBufferSize(unsigned int* bufferlength, int* numbuffers);
    FMOD_RESULT setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int numoutputchannels,
                                  int maxinputchannels, FMOD_DSP_RESAMPLER resamplemethod);
    FMOD_RESULT getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* numoutputchannels,
                                  int* maxinputchannels, FMOD_DSP_RESAMPLER* resamplemethod, int* bits);
    FMOD_RESULT setSoftwareChannels(int numsoftwarechannels);

    FMOD_RESULT getMasterChannelGroup(ChannelGroup** channelgroup);
    FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** channelgroup);
    FMOD_RESULT createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp);
    FMOD_RESULT createDSPByType(FMOD_DSP_TYPE type, DSP** dsp);
    FMOD_RESULT createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    FMOD_RESULT createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    FMOD_RESULT playSound(int channelid, Sound* sound, bool paused, Channel** channel);
    FMOD_RESULT playDSP(int channelid, DSP* dsp, bool paused, Channel** channel);
    FMOD_RESULT getDSPClock(unsigned int* hi, unsigned int* lo);
    FMOD_RESULT getChannelsPlaying(int* channels);

    // Kit extensions: raise a device-list change (the system callback runs from the next update),
    // and the output's figures (blocks mixed late by a real-time output, frames written).
    FMOD_RESULT notifyDeviceListChanged();
    FMOD_RESULT getOutputStatistics(uint64_t* underruns, uint64_t* framesWritten);

    struct Impl;
    Impl* impl() const { return m_Impl; }

private:
    friend FMOD_RESULT System_Create(System**);
    System() = default;
    Impl* m_Impl = nullptr;
};

class Sound
{
public:
    FMOD_RESULT release();
    FMOD_RESULT getSystemObject(System** system);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);
    FMOD_RESULT getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype);
    FMOD_RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority);
    FMOD_RESULT getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits);
    FMOD_RESULT getNumSubSounds(int* numsubsounds);
    FMOD_RESULT getSubSound(int index, Sound** subsound);
    FMOD_RESULT getOpenState(FMOD_OPENSTATE* openstate, unsigned int* percentbuffered, bool* starving,
                             bool* diskbusy);
    FMOD_RESULT setLoopPoints(unsigned int loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int loopend,
                              FMOD_TIMEUNIT loopendtype);
    FMOD_RESULT getLoopPoints(unsigned int* loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int* loopend,
                              FMOD_TIMEUNIT loopendtype);
    FMOD_RESULT getMode(FMOD_MODE* mode);

    struct Impl;
};

class Channel
{
public:
    FMOD_RESULT stop();
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setFrequency(float frequency);
    FMOD_RESULT getFrequency(float* frequency);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo);
    FMOD_RESULT getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT setPosition(unsigned int position, FMOD_TIMEUNIT postype);
    FMOD_RESULT getPosition(unsigned int* position, FMOD_TIMEUNIT postype);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop);
    FMOD_RESULT setChannelGroup(ChannelGroup* channelgroup);
    FMOD_RESULT getChannelGroup(ChannelGroup** channelgroup);
    FMOD_RESULT setCallback(FMOD_CHANNEL_CALLBACK callback);
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel);
    FMOD_RESULT set3DMinMaxDistance(float mindistance, float maxdistance);
    FMOD_RESULT get3DMinMaxDistance(float* mindistance, float* maxdistance);
    FMOD_RESULT set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume);
    FMOD_RESULT set3DConeOrientation(FMOD_VECTOR* orientation);
    FMOD_RESULT get3DConeOrientation(FMOD_VECTOR* orientation);
    FMOD_RESULT set3DSpread(float angle);
    FMOD_RESULT set3DPanLevel(float level);
    FMOD_RESULT set3DDopplerLevel(float level);
    FMOD_RESULT isPlaying(bool* isplaying);
    FMOD_RESULT isVirtual(bool* isvirtual);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);
    FMOD_RESULT getCurrentSound(Sound** sound);
    FMOD_RESULT getDSPHead(DSP** dsp);
    // Kit extension: the gain the last update computed for this channel's 3D position.
    FMOD_RESULT get3DAudibility(float* audibility);

    struct Impl;
};

class ChannelGroup
{
public:
    FMOD_RESULT release();
    FMOD_RESULT addGroup(ChannelGroup* group);
    FMOD_RESULT getParentGroup(ChannelGroup** group);
    FMOD_RESULT getDSPHead(DSP** dsp);
    FMOD_RESULT addDSP(DSP* dsp, DSPConnection** connection);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setAudibilityFactor(float factor);
    FMOD_RESULT getName(char* name, int namelen);
    FMOD_RESULT getNumChannels(int* numchannels);

    struct Impl;
};

class DSP
{
public:
    FMOD_RESULT release();
    FMOD_RESULT remove();
    FMOD_RESULT getInput(int index, DSP** input, DSPConnection** inputconnection);
    FMOD_RESULT getOutput(int index, DSP** output, DSPConnection** outputconnection);
    FMOD_RESULT getNumInputs(int* numinputs);
    FMOD_RESULT getNumOutputs(int* numoutputs);
    FMOD_RESULT addInput(DSP* target, DSPConnection** connection);
    FMOD_RESULT disconnectAll(bool inputs, bool outputs);
    FMOD_RESULT getInfo(char* name, unsigned int* version, int* channels, int* configwidth, int* configheight);
    FMOD_RESULT getBypass(bool* bypass);
    FMOD_RESULT setBypass(bool bypass);
    FMOD_RESULT setActive(bool active);
    FMOD_RESULT getActive(bool* active);
    FMOD_RESULT setParameter(int index, float value);
    FMOD_RESULT getParameter(int index, float* value, char* valuestr, int valuestrlen);
    FMOD_RESULT getNumParameters(int* numparams);
    FMOD_RESULT reset();
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

    struct Impl;
};

class DSPConnection
{
public:
    FMOD_RESULT setMix(float volume);
    FMOD_RESULT getMix(float* volume);
    FMOD_RESULT getInput(DSP** input);
    FMOD_RESULT getOutput(DSP** output);

    struct Impl;
};
}  // namespace FMOD
