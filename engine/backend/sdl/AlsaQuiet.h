// AlsaQuiet: the ALSA library that SDL loads on Linux prints its own complaints to stderr (no
// sound card, no default device), bypassing the log. Before the audio device opens, this routes
// them into the log at info level instead, so that they reach the log file and stay off the
// terminal unless the run is verbose. Elsewhere it does nothing.
#pragma once

namespace engine {

void RouteAlsaMessagesToTheLog();

}  // namespace engine
