#pragma once
/// The audio module's public face for game code: clips, sources, the listener, the module.
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
