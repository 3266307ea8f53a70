#pragma once
// The platform shell's HTTP connection: every web request of the engine (the scripts' WWW
// objects and the newer web requests) reaches the network through one connection, driven by this
// small C interface. The connection runs one transfer over libcurl and reports what it learns
// (status and raw header text, body bytes, upload progress, failure, completion) to the engine's
// request record, whose address it holds as opaque user data.
//
//     WWWConnectionHandle connection = WWWCreateConnection(url, "POST", fields, fieldCount, &callbacks, record);
//     WWWStartConnection(connection, body, bodyLength, 1, timeoutSeconds);   // 1: returns when done
//     ...                                                                  // the callbacks ran meanwhile
//     WWWDestroyConnection(connection);
//
// Contract:
// - Only "http" and "https" URLs go to the network, with certificate and host verification on; a
//   "file:" URL is read from the local disk (a redirect never leads to one). With the
//   manual-redirect flag a redirect response ends the transfer (the engine reads status and
//   "Location" and sends the next request itself); without it the connection follows up to 32
//   redirects to "http" or "https" URLs.
// - Network transfers run on one I/O thread that drives every transfer of the process through one
//   curl multi handle; the record's callbacks run on the web pool (up to processors x 5 threads),
//   or, for a blocking start (below), on the starting thread while it waits; one connection's in
//   the order the transfer produced them and one at a time; a record that allows it
//   (WWWAllowReportsOnIOThread) has a small transfer's last reports on the I/O thread. "file:" URLs never
//   reach curl: our own reader on the file pool (up to processors threads) reports status 200, no
//   header text and no estimate, then the file's bytes. The threads start with the first transfer
//   and are joined by WWWShutdownConnections.
// - With the manual-redirect flag kWWWManualRedirectBlocking (1) WWWStartConnection returns once
//   the transfer has ended and its last report (finish) reached the record, also after a cancel;
//   the start must then not run on the main thread. With kWWWManualRedirectReturning (2) redirects
//   are left to the caller as with 1, but the start returns at once and the reports come on the
//   web pool; without the flag (0) it returns at once too. A started connection always ends with
//   finish, unless it was cancelled before its start.
// - Received bytes are copied once into blocks queued for the record; while more than a few MB wait
//   the transfer is paused (a record slower than the peer holds no more).
// - After WWWDestroyConnection no callback runs any more (a destroy from inside a callback is
//   allowed), so the record may go at once.
// - A user name and password in the URL are taken out of it (the transfer and its log lines use
//   the URL without them) and answer the server's first authentication challenge, over "https"
//   only: over plain "http" they are never sent. Every "http" connection writes the plain-HTTP
//   notice to the platform log (standard error; see WWWSetPlatformLogSink).
// - A header name or value holding CR or LF, or a method that is no HTTP token (one or more of
//   the letters, digits and "!#$%&'*+-.^_`|~"), is refused before anything connects: the start
//   reports kWWWErrorBadURL and finishes.
// - The delegate and the request provider are the classes in force in WWWConnectionDelegate.h.
// - Failures reach the record as reportError with a platform code (kWWWError...) and a text,
//   followed by finish. An HTTP status of 400 or more is also reported as an error (the status and
//   its reason text) before the response; its body is still delivered.
// - WWWCancelConnection may come from any thread: the transfer stops within a few milliseconds
//   and every waiter wakes at once. A connection cancelled before its start never starts.
#include <cstdint>
#include <string>

#include "Runtime/Core/Containers/String.h"

struct WWWConnection;
using WWWConnectionHandle = WWWConnection*;

// Platform codes of transfer failures.
enum : int64_t
{
    kWWWErrorCancelled = -999,
    kWWWErrorBadURL = -1000,
    kWWWErrorTimedOut = -1001,
    kWWWErrorUnsupportedURL = -1002,
    kWWWErrorCannotFindHost = -1003,
    kWWWErrorCannotConnectToHost = -1004,
    kWWWErrorNetworkConnectionLost = -1005,
    kWWWErrorTooManyRedirects = -1007,
    kWWWErrorBadServerResponse = -1011,
    kWWWErrorFileDoesNotExist = -1100,
    kWWWErrorNoPermissionsToReadFile = -1102,
    kWWWErrorSecureConnectionFailed = -1200,
    kWWWErrorServerCertificateUntrusted = -1202,
};

// A response whose status line and header lines together exceed this many bytes fails with
// kWWWErrorBadServerResponse.
inline constexpr uint32_t kWWWMaxResponseHeaderBytes = 65536;

// What the connection tells its record (udata). headerText is the response's header block rebuilt:
// first "Status: HTTP/1.1 <code> <reason>", then one "Name: value" line per field in the order
// they came (a repeated field once, its values joined with ", "), each line ending in CR LF. With
// the manual-redirect flag a redirect's "Location" is the absolute URL of the next request.
struct WWWConnectionCallbacks
{
    void (*reportError)(void* udata, int64_t code, const char* text);
    void (*reportResponse)(void* udata, int64_t status, uint64_t estimatedLength, const char* headerText);
    // False stops the transfer without a further error report (the record has recorded why).
    bool (*receiveData)(void* udata, const void* bytes, int32_t length, uint64_t estimatedLength);
    void (*reportUploadProgress)(void* udata, uint64_t totalBytesWritten);
    void (*finish)(void* udata);
};

struct WWWHeaderField
{
    const char* name;
    const char* value;
};

// A connection for one transfer; the header fields and texts are copied.
WWWConnectionHandle WWWCreateConnection(const char* url, const char* method, const WWWHeaderField* fields,
                                        int32_t fieldCount, const WWWConnectionCallbacks* callbacks, void* udata);
// The manual-redirect flags of WWWStartConnection (0: the connection follows redirects itself).
inline constexpr uint8_t kWWWManualRedirectBlocking = 1;
inline constexpr uint8_t kWWWManualRedirectReturning = 2;

// Attaches a copy of the body (none when body is null or length 0) and starts the transfer.
// timeoutSeconds: all bits set for none.
void WWWStartConnection(WWWConnectionHandle connection, const void* body, uint32_t length, uint8_t manualRedirect,
                        uint64_t timeoutSeconds);
// Before the start: the record's callbacks are short and never wait (no blocking start, no wait for
// another connection, no lock that a thread waiting for a connection holds), so the I/O thread may
// deliver a transfer's last reports itself when one I/O round holds its finish and at most a few
// tens of KB of body (a small response, a failure): no web-pool thread is woken for them. Other
// reports still come on the web pool (or the blocking starter), in order and one at a time.
void WWWAllowReportsOnIOThread(WWWConnectionHandle connection);
// Blocks until the connection is done; returns at once when it already is.
void WWWWaitForConnection(WWWConnectionHandle connection);
bool WWWIsConnectionDone(WWWConnectionHandle connection);
// Stops the transfer and marks the connection done, waking every waiter.
void WWWCancelConnection(WWWConnectionHandle connection);
// Cancels, detaches the record and releases the caller's reference.
void WWWDestroyConnection(WWWConnectionHandle connection);

// The certificate authorities "https" peers are checked against: the system's, or only those of
// this PEM file when one is set (a setting of the host; empty: the system's again). Verification
// of the peer and of its host name is never turned off.
void WWWSetTrustedCAFile(const char* path);
std::string WWWGetTrustedCAFile();

// A transfer on which no byte is received or sent for this many seconds fails with
// kWWWErrorTimedOut within a second of that, whatever its overall time-out: before its response,
// in its body, between the bytes of a drip slower than that, in its TLS handshake. Its set-up
// (the TCP connection and the TLS handshake) must also end within this time as a whole. A
// transfer paused for a slow record is not idle. A setting (60 by default, at least 1), read at
// each start.
void WWWSetIdleTimeoutSeconds(uint32_t seconds);
uint32_t WWWGetIdleTimeoutSeconds();

// Connections started whose last report (finish) has not reached their record yet: the transfers
// in flight, a file being read, reports still queued. Any thread.
int32_t WWWInFlightCount();
// Scripted runs of the player, before each frame: waits until every connection counted in flight
// has handed its finish to its record, or the deadline (steady-clock nanoseconds) passes, and
// returns false when the deadline came first; connections in flight then are not waited for
// again (a stalled transfer costs one wait). Never from a callback of a connection.
bool WWWWaitUntilSettled(uint64_t deadlineNanoseconds);

// Ends every transfer still running (each reports kWWWErrorCancelled, then finish), delivers the
// reports still queued and joins the I/O thread and both pools; a start meanwhile ends at once as
// cancelled. Connections made afterwards start the threads again. Called at shutdown (the web
// request module's clean-up); never from a callback of a connection.
void WWWShutdownConnections();

// Where the platform log lines go (standard error when null); tests capture them here.
using WWWPlatformLogSink = void (*)(const char* line);
void WWWSetPlatformLogSink(WWWPlatformLogSink sink);
inline constexpr const char* kWWWPlainHTTPNotice =
    "You are using download over http. Currently vexra adds NSAllowsArbitraryLoads to Info.plist to simplify "
    "transition, but it will be removed soon. Please consider updating to https.";

// 0 for a URL the connection can fetch over the network; kWWWErrorBadURL when it does not parse (an empty URL
// included), kWWWErrorUnsupportedURL when its scheme is neither "http" nor "https".
int64_t WWWCheckURL(const char* url);

// The URL as the engine logs it: without user name and password ("http://user:pass@host/x" gives
// "http://host/x"). Text that does not parse loses everything up to the last '@' before its path.
core::string WWWURLWithoutUserInfo(const char* url);
