// Shared by the fuzz harnesses: a quiet engine with every type registered, and a private
// folder for the files a harness writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzsupport {

// Once per process: the engine, the game's and the console's types, logging off.
void StartEngine();
// A fresh folder of this process under the system's temporary folder.
const std::string& ScratchDir();
void WriteFile(const std::string& path, std::string_view text);
inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

}  // namespace fuzzsupport
