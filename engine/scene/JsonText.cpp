// JsonText: JSON text to values and back, with the limits every reader of outside text needs.
#include "engine/scene/JsonText.h"

#include <string>

namespace engine {
namespace {

// Thrown by the nesting check to stop the parser at the first level too deep.
struct TooDeep {};

}  // namespace

std::string DumpJson(const Json& value, int indent) { return value.dump(indent, ' ', false, Json::error_handler_t::replace); }

Result<Json> ParseJson(std::string_view text) {
  auto depthCheck = [](int depth, Json::parse_event_t, Json&) {
    if (depth > kMaxJsonDepth) throw TooDeep{};
    return true;
  };
  try {
    return Json::parse(text.begin(), text.end(), depthCheck, true, true);
  } catch (const TooDeep&) {
    return Result<Json>::Fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  } catch (const Json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the
    // prefix; out_of_range (a number too large for a double) lands here as well.
    std::string what = e.what();
    auto pos = what.find("] ");
    return Result<Json>::Fail(pos == std::string::npos ? what : what.substr(pos + 2));
  }
}

}  // namespace engine
