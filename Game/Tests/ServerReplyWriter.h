#pragma once
// The server-reply writer, kept with the foundations' tests (Game/Common/Tests), where the
// protocol-buffer codec's tests build their payloads with it.
#include "Game/Common/Tests/ServerReplyWriter.h"
