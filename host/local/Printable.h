// Printable: text from the services (messages, display names) made fit for a log line: control
// characters (C0, DEL and the C1 range) are removed, everything else kept as it is.
#pragma once

#include <string>
#include <string_view>

namespace host {

[[nodiscard]] std::string Printable(std::string_view text);

}  // namespace host
