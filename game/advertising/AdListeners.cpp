// AdListeners: each event to its handler, if it has one.
#include "game/advertising/AdListeners.h"

namespace game {

namespace {
// Calling an empty std::function throws std::bad_function_call, so an event without a handler has
// to be stopped here.
void Run(const std::function<void()>& handler) {
  if (handler) handler();
}
// The message is passed by reference, so a handler that puts off its work must copy the text
// first.
void Run(const AdFailureHandler& handler, int code, const std::string& message) {
  if (handler) handler(code, message);
}
}  // namespace

void AdInitHandlers::OnSuccess() { Run(success); }
void AdInitHandlers::OnFailure(int code, const std::string& message) { Run(failure, code, message); }

// The handler runs inside the call, so the service gets control back only when it returns; slow
// work here holds up the delivering thread.
void VideoAdHandlers::OnShown() { Run(shown); }
void VideoAdHandlers::OnShowFailed(int code, const std::string& message) { Run(showFailed, code, message); }
void VideoAdHandlers::OnClicked() { Run(clicked); }
void VideoAdHandlers::OnClosed() { Run(closed); }
void VideoAdHandlers::OnCompleted() { Run(completed); }
void VideoAdHandlers::OnSkipClicked() { Run(skipClicked); }
void VideoAdHandlers::OnReward() { Run(reward); }

void InterstitialAdHandlers::OnShown() { Run(shown); }
void InterstitialAdHandlers::OnShowFailed(int code, const std::string& message) { Run(showFailed, code, message); }
void InterstitialAdHandlers::OnClicked() { Run(clicked); }
void InterstitialAdHandlers::OnClosed() { Run(closed); }

}  // namespace game
