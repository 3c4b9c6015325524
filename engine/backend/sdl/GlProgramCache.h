// GlProgramCache: linked shader programs kept on disk between runs, so that the driver's GLSL
// compiler runs once per machine and driver rather than at every start (program binaries:
// GL 4.1, GLES 3.0 or GL_ARB_get_program_binary).
//
// An entry is keyed by what the program is made of (its sources and attribute bindings) and by
// the driver that made it (vendor, renderer, version): another driver never reads the binary.
// Its file name is made from a hash of the key alone. The entry holds the whole key, the
// binary's format and a checksum of everything: a file cut short, grown or damaged anywhere is a
// miss and is never handed to the driver. A binary the driver refuses is a miss too. After a
// miss the program is compiled from its sources and stored again. Entries are written
// atomically (WriteFileAtomic), so a reader never sees half of one. Beyond 32 entries (those of
// older builds and drivers) the oldest are removed.
//
// The folder is <the game's cache folder>/shaders (CacheFolderFromEnvironment); an empty folder
// is no cache. Used on the GL thread only.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class GlProgramCache {
 public:
  struct Stats {
    int loaded = 0;         // programs made from an entry
    int stored = 0;         // entries written
    int damaged = 0;        // entries there but not whole, or of another key: never shown to the driver
    int driverRefused = 0;  // whole entries the driver would not take
  };

  // The process's cache, in the folder from the environment (or the one set below).
  static GlProgramCache& Get();
  // Tests: another folder (empty for none); the environment's again with UseFolderFromEnvironment.
  void SetFolder(std::string folder);
  void UseFolderFromEnvironment();
  const std::string& folder();

  // Whether the current context hands program binaries out and takes them back.
  static bool Supported();
  // The current context's driver: vendor, renderer and version, one a line.
  static std::string DriverKey();

  // The entry's file: <folder>/program-<16 hex digits>.bin.
  [[nodiscard]] std::string EntryPath(std::string_view key);
  // A program linked from the entry under `key` (the caller owns it), or 0 when there is none
  // the driver takes.
  [[nodiscard]] GLuint Load(std::string_view key);
  // Stores the linked `program` (linked with GL_PROGRAM_BINARY_RETRIEVABLE_HINT) under `key`.
  // False when it cannot (no binary, no folder, a write error); the first failure is logged.
  bool Store(std::string_view key, GLuint program);

  Stats stats() const { return stats_; }

 private:
  GlProgramCache() = default;

  std::string folder_;
  bool folderKnown_ = false;
  bool storeFailureLogged_ = false;
  Stats stats_;
};

}  // namespace engine
