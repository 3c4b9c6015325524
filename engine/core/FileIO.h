// FileIO: the one place that reads and writes whole files (scenes, prefabs, records,
// preferences, sound recipes). Writes are atomic: a crash in the middle leaves the old file whole.
#pragma once

#include "engine/core/Status.h"

#include <string>
#include <string_view>

namespace engine {

// The file's bytes, or why it cannot be read ("cannot read 'x' (no such file)").
Result<std::string> ReadWholeFile(const std::string& path);

// Writes through a temporary file in the same folder (flushed to disk) and a rename; makes
// the folder when it is missing.
Status WriteFileAtomic(const std::string& path, std::string_view text);

// Removes temporaries that an interrupted WriteFileAtomic of `path` left behind (those of
// processes that are no longer running).
void RemoveStaleTemporaries(const std::string& path);

}  // namespace engine
