// HostSettings: two JSON files, member by member, each value checked for its form.
#include "game/hostlink/HostSettings.h"

#include "engine/app/Application.h"
#include "engine/core/Assets.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/scene/JsonText.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>

namespace game {

namespace {

// The length is compared first and must match exactly: a cpId of five or seven digits fails before
// a character is looked at.
bool AllOf(const std::string& s, size_t length, bool (*ok)(char)) {
  return s.size() == length && std::all_of(s.begin(), s.end(), ok);
}
// A plain range test, independent of the locale, and simply false for bytes that are negative
// where char is signed.
bool Digit(char c) { return c >= '0' && c <= '9'; }
// Capitals do not pass: a key written with 'A' to 'F' is refused, not converted.
bool LowerHex(char c) { return Digit(c) || (c >= 'a' && c <= 'f'); }

// At most 12 digits means at most 999999999999, far inside int64_t, so the conversion cannot
// overflow and its result needs no check. The digit test also keeps out "-5" and "12ab", which
// from_chars would read as -5 and 12.
std::optional<int64_t> Placement(const std::string& text) {
  int64_t value = 0;
  if (text.empty() || text.size() > 12 || !std::all_of(text.begin(), text.end(), Digit)) return std::nullopt;
  std::from_chars(text.data(), text.data() + text.size(), value);  // decimal, whatever the leading zeros
  return value;
}

// Reads the members of one file over `into`. `required`: a member missing is an error, else
// only a malformed one is reported.
void ReadOver(const std::string& path, HostSettings& into, bool required) {
  engine::Result<std::string> text = engine::ReadWholeFile(path);
  // A player's file that cannot be read is passed over silently; only the shipped one is reported.
  if (!text) {
    if (required) engine::Log::Error("HostSettings: {}; the host services will refuse to start", text.error());
    return;
  }
  engine::Result<engine::Json> json = engine::ParseJson(*text);
  // Covers text that does not parse and valid JSON of another kind, such as a list. Nothing has
  // been stored yet, so `into` keeps what it had.
  if (!json || !json->is_object()) {
    std::string why = json ? std::string("another value") : json.error();
    if (required)
      engine::Log::Error("HostSettings: '{}' is not a JSON object ({}); the host services will refuse to start", path, why);
    else
      engine::Log::Warning("HostSettings: '{}' is not a JSON object ({}); keeping the shipped settings", path, why);
    return;
  }
  // Handles one member: find it, check it, store it. A bad member is skipped alone and the rest
  // are still read. The log lines name the path and the member, never the value, because the
  // values are secrets.
  auto take = [&](const char* member, auto&& valid, auto&& store) {
    auto it = json->find(member);
    if (it == json->end()) {
      if (required) engine::Log::Error("HostSettings: '{}' has no '{}'", path, member);
      return;
    }
    // The type is tested before the text is taken out. A JSON number is refused even when its
    // digits would fit, so ids must be quoted.
    if (!it->is_string() || !valid(it->template get<std::string>())) {
      engine::Log::Warning("HostSettings: '{}': '{}' is not of the expected form; ignored", path, member);
      return;
    }
    store(it->template get<std::string>());
  };
  auto text32hex = [](const std::string& s) { return AllOf(s, 32, LowerHex); };
  // The inner lambda copies `n`, because it is used after this call has returned.
  auto digits = [](size_t n) { return [n](const std::string& s) { return AllOf(s, n, Digit); }; };
  auto placement = [](const std::string& s) { return Placement(s).has_value(); };
  take("appKey", text32hex, [&](std::string v) { into.appKey = std::move(v); });
  take("cpId", digits(6), [&](std::string v) { into.cpId = std::move(v); });
  take("loginAppKey", digits(10), [&](std::string v) { into.loginAppKey = std::move(v); });
  take("loginCpId", digits(4), [&](std::string v) { into.loginCpId = std::move(v); });
  // The dereference is sound because `take` stores only text that the `placement` check, which
  // calls the same function, has accepted.
  take("rewardedVideoPlacement", placement, [&](const std::string& v) { into.rewardedVideoPlacement = *Placement(v); });
  take("interstitialPlacement", placement, [&](const std::string& v) { into.interstitialPlacement = *Placement(v); });
}

}  // namespace

// The order makes the override: the player's file is read second and replaces only the members it
// gives in valid form. Members that neither file supplies stay empty or 0.
HostSettings HostSettings::Load(const std::string& shippedFile, const std::string& playerFile) {
  HostSettings s;
  ReadOver(shippedFile, s, true);
  std::error_code ec;
  // With `ec` passed, a failing lookup counts as "no file" instead of throwing.
  if (!playerFile.empty() && std::filesystem::exists(playerFile, ec)) ReadOver(playerFile, s, false);
  return s;
}

const HostSettings& HostSettings::Get() {
  // Initialised once, so edits to either file take effect at the next start of the program.
  static const HostSettings settings =
      Load(engine::Assets::Root() + "/settings/host.json", engine::Application::configPath() + "/host.json");
  return settings;
}

}  // namespace game
