// ValueText: how the console writes and reads field values. Printed: true/false, numbers
// with %.9g, vectors, rotations (Euler degrees) and colours as (x, y, z), strings
// double-quoted, objects by path, null, arrays as [a, b] and records as {name: value}.
// Read back in the same form; at the top of a line a vector may also be plain numbers
// ("0 0 4"), and a string or path may go without quotes.
#pragma once

#include "engine/core/TypeRegistry.h"

#include <string>
#include <string_view>

namespace engine {

class ValueText {
 public:
  [[nodiscard]] static std::string Print(const FieldInfo& field, const Json& value);
  [[nodiscard]] static std::string FormatNumber(double value);
  [[nodiscard]] static std::string Quote(std::string_view text);

  // Reads `text` into the JSON that the field's set accepts, with numbers rounded to the
  // field's float precision and rotations and colours in the form get returns, so that the
  // result compares equal to a value read from the field. Fails with what was expected.
  static Result<Json> Parse(const FieldInfo& field, std::string_view text);
};

}  // namespace engine
