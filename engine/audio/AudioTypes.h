// The registration of the audio module's component types and its console command `sounds`.
#pragma once

namespace engine {

// Safe to call more than once.
void RegisterAudioTypes();
void RegisterAudioCommands();

}  // namespace engine
