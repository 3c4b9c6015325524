// The disk cache of rendered clips: entries read back whole or not at all (a damaged, cut short
// or grown entry, or one of another synthesiser version, is never played but made again),
// names that stay inside the folder whatever the recipe says, the folder from the environment,
// and a folder that cannot be written, which means no cache and one warning.
#include "AudioFixture.h"

#include "engine/audio/ClipCache.h"
#include "engine/audio/Synth.h"
#include "engine/audio/SynthRecipe.h"
#include "engine/core/DiskCache.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A fresh folder under the temporary one, removed at the end.
class TempFolder {
 public:
  // The process id keeps test runs side by side apart. Within one process, two folders alive
  // together need different names, since the constructor empties whatever it finds at its path.
  explicit TempFolder(const std::string& what)
      : path_(fs::temp_directory_path() / ("cribsheet-" + what + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy would remove the folder while the other object was still using it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Binary mode and stream buffer iterators keep each byte as it is, white space and zeros included.
// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Truncating matters when the damaged bytes are fewer than the entry held: no old tail may remain.
// The temporary stream closes with the statement, so a read straight after sees the change.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A folder that cannot be opened gives an empty list. Files with another extension are left out,
// so the counts in the tests are of entries alone.
std::vector<fs::path> Entries(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".clip") out.push_back(e.path());
  return out;
}

// Two samples per frame, each 37 above the one before, so lost or shifted samples show up. Sample
// 0 is -32768 and sample 1 is -32731; at sample 1772 the product 65564 wraps to 28, giving -32740.
// The subtraction is unsigned and wraps, and the cast to int16_t brings back the negative value.
std::vector<int16_t> Ramp(int64_t frames) {
  std::vector<int16_t> s(static_cast<size_t>(frames) * 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>((i * 37) % 65536 - 32768);
  return s;
}

constexpr std::string_view kKey = R"({"layers":[{"duration":0.1,"freq":440}]})";

// What the header of an entry holds where (see ClipCache.cpp); damaging it field by field.
constexpr size_t kVersionAt = 8, kFramesAt = 16, kChecksumAt = 32, kHeaderBytes = 40;

TEST(ClipCache, AnEntryReadsBackAsItWasWritten) {
  TempFolder folder("clip-cache");
  const ClipCache cache(folder.path().string(), 3);
  const std::vector<int16_t> samples = Ramp(1000);
  ASSERT_TRUE(testsupport::IsOk(cache.Write(kKey, samples)));
  // Set to the opposite of what is expected, so the check below proves that Read cleared it.
  bool damaged = true;
  std::optional<std::vector<int16_t>> read = cache.Read(kKey, 1000, &damaged);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, samples);
  EXPECT_FALSE(damaged);
  // Another recipe, another entry; none yet.
  EXPECT_FALSE(cache.Read(R"({"layers":[{"duration":0.2,"freq":440}]})", 1000, &damaged).has_value());
  EXPECT_FALSE(damaged);
  // Writing again replaces the entry, and leaves no temporary behind.
  const std::vector<int16_t> other = Ramp(1000);
  ASSERT_TRUE(testsupport::IsOk(cache.Write(kKey, other)));
  EXPECT_EQ(*cache.Read(kKey, 1000), other);
  // Counts regular files of every name, not just entries, so a temporary file left behind would
  // make it two.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(folder.path())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);
}

TEST(ClipCache, AnEntryThatIsNotWholeIsNeverRead) {
  TempFolder folder("clip-cache");
  const ClipCache cache(folder.path().string(), 3);
  const std::vector<int16_t> samples = Ramp(4000);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  // Gives back a function that flips one bit of the byte at an offset. The offset is captured by
  // value because flip has returned by the time the function runs.
  auto flip = [](size_t at) { return [at](std::string& b) { b[at] = static_cast<char>(b[at] ^ 0x10); }; };
  // An entry is its header, then the key, then the samples. This key has 40 characters, so the
  // samples start at byte 80, and 4000 frames of two 16-bit channels fill the 16000 bytes after
  // it.
  const size_t sampleStart = kHeaderBytes + kKey.size();
  // Dropping or adding 4 bytes takes or gives exactly one frame, which leaves a size that still
  // divides evenly; such an entry has to be refused as well.
  const Case cases[] = {
      {"cut short by a byte", [](std::string& b) { b.pop_back(); }},
      {"cut short by a whole frame", [](std::string& b) { b.resize(b.size() - 4); }},
      {"cut to its header", [](std::string& b) { b.resize(kHeaderBytes); }},
      {"cut inside its header", [](std::string& b) { b.resize(12); }},
      {"empty", [](std::string& b) { b.clear(); }},
      {"a byte longer", [](std::string& b) { b.push_back('\0'); }},
      {"a frame longer", [](std::string& b) { b.append(4, '\0'); }},
      {"a bit of the first sample", flip(sampleStart)},
      {"a bit of a sample in the middle", flip(sampleStart + 4000)},
      {"a bit of the last sample", [](std::string& b) { b.back() = static_cast<char>(b.back() ^ 1); }},
      {"a bit of the stored key", flip(kHeaderBytes + 5)},
      {"the magic", flip(0)},
      {"the version", flip(kVersionAt)},
      {"the frame count", flip(kFramesAt)},
      {"the checksum", flip(kChecksumAt)},
      {"samples zeroed where the disk lost them", [&](std::string& b) { std::fill(b.begin() + sampleStart, b.end(), '\0'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written whole again for each case, so the damage of one does not add to the next.
    ASSERT_TRUE(testsupport::IsOk(cache.Write(kKey, samples)));
    const fs::path file = cache.EntryPath(kKey);
    std::string bytes = ReadBytes(file);
    c.damage(bytes);
    WriteBytes(file, bytes);
    // Begins false, so Read itself must report the damage. That sets a bad entry apart from a
    // missing one, which reads as nothing with the flag false.
    bool damaged = false;
    EXPECT_FALSE(cache.Read(kKey, 4000, &damaged).has_value());
    EXPECT_TRUE(damaged);
  }
}

TEST(ClipCache, EntryNamesStayInTheFolderWhateverTheRecipeSays) {
  TempFolder folder("clip-cache");
  const ClipCache cache(folder.path().string(), 12);
  // The name is the version and sixteen lower-case hex digits, leaving no room for a slash or dots
  // taken from the key.
  const std::regex entryName("v12-[0-9a-f]{16}\\.clip");
  // The key with a zero byte is given its length of 10, or the string would end at "nul".
  const std::string keys[] = {
      "../../../../etc/passwd",
      "/tmp/elsewhere",
      "a/b\\c",
      std::string("nul\0inside", 10),
      "",
      std::string(5000, '.'),
      "{\"layers\":[{\"notes\":\"../C4:1\"}]}",
  };
  std::set<std::string> names;
  for (const std::string& key : keys) {
    // Shortened so that the key of 5000 dots does not flood a failure message.
    SCOPED_TRACE(key.substr(0, 40));
    const fs::path path = cache.EntryPath(key);
    EXPECT_EQ(path.parent_path(), folder.path());
    EXPECT_TRUE(std::regex_match(path.filename().string(), entryName)) << path;
    names.insert(path.filename().string());
    ASSERT_TRUE(testsupport::IsOk(cache.Write(key, Ramp(10))));
    // An empty optional is unequal to any vector, so this fails on a miss as well as on wrong
    // samples.
    EXPECT_EQ(cache.Read(key, 10), Ramp(10));
  }
  // Seven keys must give seven names; two that shared one would overwrite each other's entry.
  EXPECT_EQ(names.size(), std::size(keys));
  EXPECT_EQ(Entries(folder.path()).size(), std::size(keys));
}

TEST(ClipCache, AnotherVersionOfTheSynthesiserIsAMissAndIsClearedAway) {
  TempFolder folder("clip-cache");
  // Both caches share one folder and differ only in version, which is part of each entry's name.
  const ClipCache older(folder.path().string(), 4), newer(folder.path().string(), 5);
  ASSERT_TRUE(testsupport::IsOk(older.Write(kKey, Ramp(100))));
  bool damaged = true;
  EXPECT_FALSE(newer.Read(kKey, 100, &damaged).has_value());
  EXPECT_FALSE(damaged) << "no entry of the new version yet";
  // An old entry under the new name (copied, or left by a build that forgot to bump the
  // version in the name) still says which version made it.
  fs::copy_file(older.EntryPath(kKey), newer.EntryPath(kKey));
  // The copy has the right name and the right key, so what gives it away is the version in its
  // header. It counts as damaged because, unlike before, a file is there.
  EXPECT_FALSE(newer.Read(kKey, 100, &damaged).has_value());
  EXPECT_TRUE(damaged);

  // Clearing away takes the other versions' entries and nothing that is not the cache's own.
  const std::string others[] = {"notes.txt", "v4-0123456789abcdef.clip.bak", "v4-0123456789ABCDEF.clip", "v4-xyz.clip",
                                "w4-0123456789abcdef.clip"};
  for (const std::string& name : others) WriteBytes(folder.path() / name, "keep me");
  // Replaces the refused copy with a good entry, so the clearing can be seen to spare its own
  // version.
  ASSERT_TRUE(testsupport::IsOk(newer.Write(kKey, Ramp(100))));
  newer.RemoveOtherVersions();
  EXPECT_FALSE(fs::exists(older.EntryPath(kKey)));
  EXPECT_EQ(newer.Read(kKey, 100), Ramp(100));
  for (const std::string& name : others) EXPECT_TRUE(fs::exists(folder.path() / name)) << name;
}

TEST(ClipCache, TheFolderComesFromTheEnvironment) {
  struct Case {
    // A null pointer stands for a variable that is not set, as getenv returns it.
    const char *own, *xdg, *home;
    std::string folder;
  };
  // The cache's own variable wins and is used as it stands. Next comes an absolute XDG folder with
  // "cribsheet" added, then ".cache/cribsheet" under home. An empty value counts as unset, so ""
  // with "/xdg" gives "/xdg/cribsheet"; with nothing to go on the folder is empty.
  const Case cases[] = {
      {"/tmp/tests-cache", "/xdg", "/home/me", "/tmp/tests-cache"},
      {"", "/xdg", "/home/me", "/xdg/cribsheet"},
      {nullptr, "/xdg", "/home/me", "/xdg/cribsheet"},
      {nullptr, nullptr, "/home/me", "/home/me/.cache/cribsheet"},
      {nullptr, "", "/home/me", "/home/me/.cache/cribsheet"},
      {nullptr, "relative/xdg", "/home/me", "/home/me/.cache/cribsheet"},  // a relative one is ignored
      {nullptr, nullptr, nullptr, ""},
      {nullptr, nullptr, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // The values are passed as arguments, so the test can try them without touching the process's
    // real environment.
    EXPECT_EQ(CacheFolderFrom(c.own, c.xdg, c.home), c.folder);
  }
}

// The library and its cache: recipes in a folder of their own, the cache in another.
class ClipLibraryCache : public audiotest::AudioTest {
 protected:
  ClipLibraryCache() : assets_("clip-cache-assets"), cache_("clip-cache-folder"), previousCache_(AudioClipLibrary::CacheFolder()) {
    fs::create_directories(assets_.path() / "sounds");
    AudioClipLibrary::SetAssetsRoot(assets_.path().string());
    AudioClipLibrary::SetCacheFolder(cache_.path().string());
  }
  // This body runs before the TempFolder members are destroyed, so the builds have stopped and the
  // library points elsewhere by the time the folders go.
  ~ClipLibraryCache() override {
    AudioClipLibrary::Get().StopBuilds();
    AudioClipLibrary::SetAssetsRoot("");
    AudioClipLibrary::SetCacheFolder(previousCache_);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(assets_.path() / "sounds" / (name + ".json")) << text;
  }
  // The samples the synthesiser makes for a recipe text, past every cache.
  static std::vector<int16_t> Rendered(const std::string& text) {
    Result<SynthRecipe> recipe = SynthRecipe::ParseText(text, "test.json");
    EXPECT_TRUE(recipe) << recipe.error();
    return recipe ? AudioClip::ToSamples(Synth::Render(*recipe)) : std::vector<int16_t>{};
  }
  // A new process, as far as the library can tell: the clips it has read are forgotten.
  static std::shared_ptr<const AudioClip> Reload(const std::string& name) {
    // Clear drops the library's hold on its clips, but a caller's shared pointer keeps an earlier
    // one alive, so old and new can be compared.
    AudioClipLibrary::Get().Clear();
    return AudioClip::Load(name);
  }
  const fs::path& cacheFolder() const { return cache_.path(); }

 private:
  TempFolder assets_, cache_;
  std::string previousCache_;
};

const std::string kBeep = R"({"layers": [{"wave": "square", "freq": 880, "duration": 0.2, "env": {"release": 0.05}}]})";

TEST_F(ClipLibraryCache, AClipIsSynthesisedOnceAndThenReadFromTheCache) {
  Write("Beep", kBeep);
  // A baseline for the counters, which other tests in the process may already have moved.
  const AudioClipLibrary::Stats start = AudioClipLibrary::Get().stats();
  auto first = AudioClip::Load("Beep");
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->isReady()) << "reading the recipe makes no samples";
  EXPECT_EQ(first->data(), Rendered(kBeep));
  EXPECT_TRUE(first->isReady());
  EXPECT_EQ(AudioClipLibrary::Get().stats().synthesised, start.synthesised + 1);
  ASSERT_EQ(Entries(cacheFolder()).size(), 1u);

  auto second = Reload("Beep");
  // A different object shows that the library really forgot the first clip; otherwise equal
  // samples would prove nothing about the cache.
  ASSERT_NE(second, first);
  EXPECT_EQ(second->data(), first->data());
  EXPECT_EQ(AudioClipLibrary::Get().stats().synthesised, start.synthesised + 1);
  EXPECT_EQ(AudioClipLibrary::Get().stats().fromCache, start.fromCache + 1);

  // The key is the recipe's content: spacing and the order of fields do not matter...
  Write("Beep", R"({ "layers" : [ { "env": {"release": 0.05}, "duration": 0.2, "freq": 880, "wave": "square" } ] })");
  EXPECT_EQ(Reload("Beep")->data(), first->data());
  EXPECT_EQ(AudioClipLibrary::Get().stats().fromCache, start.fromCache + 2);
  // ...but any change to what it says is a new clip, made afresh and cached beside the old.
  const std::string lower = R"({"layers": [{"wave": "square", "freq": 440, "duration": 0.2, "env": {"release": 0.05}}]})";
  Write("Beep", lower);
  EXPECT_EQ(Reload("Beep")->data(), Rendered(lower));
  EXPECT_EQ(AudioClipLibrary::Get().stats().synthesised, start.synthesised + 2);
  // The entry for the old text stays beside the new one, because a changed recipe gets another key
  // and does not replace it.
  EXPECT_EQ(Entries(cacheFolder()).size(), 2u);
}

TEST_F(ClipLibraryCache, ADamagedEntryIsMadeAgainAndNeverPlayed) {
  Write("Beep", kBeep);
  const std::vector<int16_t> good = Rendered(kBeep);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"cut short (a write that never finished)", [](std::string& b) { b.resize(b.size() / 2); }},
      {"empty", [](std::string& b) { b.clear(); }},
      {"a sample changed", [](std::string& b) { b[b.size() - 100] = static_cast<char>(b[b.size() - 100] + 1); }},
      {"grown", [](std::string& b) { b += "more"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first round synthesises the clip; later rounds read back the entry that the round before
    // repaired.
    ASSERT_EQ(Reload("Beep")->data(), good);  // made, or read whole, and cached
    std::vector<fs::path> entries = Entries(cacheFolder());
    ASSERT_EQ(entries.size(), 1u);
    std::string bytes = ReadBytes(entries[0]);
    c.damage(bytes);
    WriteBytes(entries[0], bytes);

    // Taken after the damage is done, so the differences below belong to the one reload that meets
    // it.
    const AudioClipLibrary::Stats before = AudioClipLibrary::Get().stats();
    LogCapture log;
    EXPECT_EQ(Reload("Beep")->data(), good);
    const AudioClipLibrary::Stats after = AudioClipLibrary::Get().stats();
    // One reload of a bad entry counts once as rejected and once as synthesised, and not as read
    // from the cache.
    EXPECT_EQ(after.cacheRejected, before.cacheRejected + 1);
    EXPECT_EQ(after.synthesised, before.synthesised + 1);
    EXPECT_EQ(after.fromCache, before.fromCache);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "damaged")) << "the log says why the sound was made again";
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    // The entry was written whole again.
    EXPECT_EQ(Reload("Beep")->data(), good);
    EXPECT_EQ(AudioClipLibrary::Get().stats().fromCache, after.fromCache + 1);
  }
}

TEST_F(ClipLibraryCache, AFolderThatCannotBeWrittenMeansNoCacheAndOneWarning) {
  Write("Beep", kBeep);
  Write("Boop", R"({"layers": [{"freq": 300, "duration": 0.1}]})");
  Write("Bip", R"({"layers": [{"freq": 1200, "duration": 0.05}]})");
  // Running as root gets past a folder's permissions, never past a file in the way.
  const fs::path file = cacheFolder() / "in-the-way";
  WriteBytes(file, "a file, not a folder");
  struct Case {
    const char* what;
    fs::path folder;
  };
  // Neither path can become a folder: the first is a regular file already, and the second would
  // need that file to be one.
  const Case cases[] = {
      {"a file where the folder would be", file},
      {"a folder under a file", file / "cribsheet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioClipLibrary::SetCacheFolder(c.folder.string());
    LogCapture log;
    // Two rounds of three sounds, and "Beep" once more below, make seven clips that cannot be
    // stored, yet one warning is expected for each folder set.
    for (int round = 0; round < 2; ++round)
      for (const char* name : {"Beep", "Boop", "Bip"}) {
        auto clip = Reload(name);
        ASSERT_NE(clip, nullptr);
        // A cache that fails must not cost the game its sounds: every clip still has all the
        // samples its length says.
        EXPECT_EQ(clip->samplesPerChannel() * 2, static_cast<int64_t>(clip->data().size()));
      }
    EXPECT_EQ(Reload("Beep")->data(), Rendered(kBeep));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, c.folder.string()));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
  }
  // The file in the way must survive, not be removed to make room for a folder.
  EXPECT_TRUE(fs::is_regular_file(file));
}

TEST_F(ClipLibraryCache, TheFirstWriteClearsAwayOtherVersionsEntries) {
  // One above the current version, so "other" is shown to cover later versions as well as earlier
  // ones.
  const ClipCache older(cacheFolder().string(), Synth::kVersion + 1);
  ASSERT_TRUE(testsupport::IsOk(older.Write("an old recipe", Ramp(10))));
  // Written directly under the current version, this entry must outlast the clearing although no
  // loaded sound uses its key.
  const ClipCache current(cacheFolder().string(), Synth::kVersion);
  ASSERT_TRUE(testsupport::IsOk(current.Write("a current recipe", Ramp(10))));
  Write("Beep", kBeep);
  (void)Reload("Beep")->data();  // made, and written
  EXPECT_FALSE(fs::exists(older.EntryPath("an old recipe")));
  EXPECT_TRUE(fs::exists(current.EntryPath("a current recipe")));
  // The two left are "a current recipe" and the one just made for "Beep".
  EXPECT_EQ(Entries(cacheFolder()).size(), 2u);
}

}  // namespace
