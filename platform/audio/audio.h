#pragma once
// Everything game code needs of audio: clips, sources, the listener and the back end
// facade (see the headers for the details).

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
