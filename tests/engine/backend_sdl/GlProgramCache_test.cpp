// The linked-program cache on the window's GL context: a program is compiled once and then
// taken from its entry; an entry that is damaged, cut short, grown or of another program is
// never handed to the driver as it is: the program is compiled again, draws as it should, and
// its entry is written whole again. Old entries beyond 32 go; a folder that cannot be written
// costs one warning.
#include "SdlFixture.h"

#include "engine/backend/sdl/GlProgram.h"
#include "engine/backend/sdl/GlProgramCache.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// No vertex buffer is needed: the corners come from gl_VertexID. IDs 0, 1 and 2 give corner (0,0),
// (2,0) and (0,2), so clip positions (-1,-1), (3,-1) and (-1,3): one triangle that covers the
// whole viewport.
constexpr const char* kVertex = R"(
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
})";

// The colour is a define, so that two programs differ only there.
constexpr const char* kFragment = R"(
out vec4 fragColor;
void main() { fragColor = FILL; })";

// Binary mode and stream-buffer iterators keep each byte, zeros and whitespace included. A file
// that cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class GlProgramCacheTest : public sdltest::SdlTest {
 protected:
  // A skip or fatal failure in the base SetUp returns only from that function, so it is checked
  // again here before any GL call. The folder is removed but not made again, so each test starts
  // without one.
  void SetUp() override {
    sdltest::SdlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!GlProgramCache::Supported()) GTEST_SKIP() << "this driver keeps no program binaries";
    // The process id keeps test processes running at the same time out of each other's entries.
    folder_ = fs::temp_directory_path() / ("cribsheet-programs-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    cache().SetFolder(folder_.string());
    glGenVertexArrays(1, &vao_);
  }
  // Also runs after a skipped SetUp, when vao_ is still 0 and folder_ empty. The vertex array goes
  // before the base TearDown, and the shared cache is pointed away from the folder before that is
  // deleted.
  void TearDown() override {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    cache().UseFolderFromEnvironment();
    std::error_code ec;
    fs::remove_all(folder_, ec);
    sdltest::SdlTest::TearDown();
  }

  // The cache outlives a single test and its counts may carry over, so the tests compare them with
  // a snapshot taken beforehand.
  static GlProgramCache& cache() { return GlProgramCache::Get(); }

  // Builds the program filling the window with `fill` (a GLSL vec4) and returns the centre
  // pixel it draws.
  std::array<int, 4> BuildAndDraw(GlProgram& program, const std::string& fill) {
    // The string must live until Build returns, since only its pointer is passed. The same text is
    // later searched for in the entry files.
    const std::string define = "FILL " + fill;
    EXPECT_TRUE(program.Build("fill", kVertex, kFragment, {}, {define.c_str()}));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 64, 64);
    // Depth test and blending are turned off so that earlier state cannot alter the pixel. After
    // the clear, a program that draws nothing reads back as opaque black, which matches neither
    // expected colour.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    program.Use();
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::array<unsigned char, 4> rgba{};
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
  }

  std::vector<fs::path> Entries() const {
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code, a missing folder gives an empty list instead of an exception. The order
    // of the files is unspecified.
    for (const auto& e : fs::directory_iterator(folder_, ec))
      if (e.path().extension() == ".bin") files.push_back(e.path());
    return files;
  }

  fs::path folder_;
  GLuint vao_ = 0;
};

constexpr std::array<int, 4> kRed{255, 0, 0, 255};
constexpr std::array<int, 4> kBlue{0, 0, 255, 255};

TEST_F(GlProgramCacheTest, AProgramIsCompiledOnceThenTakenFromItsEntry) {
  const GlProgramCache::Stats before = cache().stats();
  GlProgram first;
  EXPECT_EQ(BuildAndDraw(first, "vec4(1.0, 0.0, 0.0, 1.0)"), kRed);
  EXPECT_EQ(cache().stats().stored, before.stored + 1);
  EXPECT_EQ(cache().stats().loaded, before.loaded);
  ASSERT_EQ(Entries().size(), 1u);

  // A separate object with the same sources and define can reuse nothing from the first one, so
  // the rise in loaded shows that the entry served it.
  GlProgram second;
  EXPECT_EQ(BuildAndDraw(second, "vec4(1.0, 0.0, 0.0, 1.0)"), kRed);
  EXPECT_EQ(cache().stats().loaded, before.loaded + 1);
  EXPECT_EQ(cache().stats().stored, before.stored + 1);

  // Another program has an entry of its own and draws its own colour.
  GlProgram blue;
  EXPECT_EQ(BuildAndDraw(blue, "vec4(0.0, 0.0, 1.0, 1.0)"), kBlue);
  EXPECT_EQ(Entries().size(), 2u);
  EXPECT_EQ(cache().stats().damaged, before.damaged);
  EXPECT_EQ(cache().stats().driverRefused, before.driverRefused);
}

TEST_F(GlProgramCacheTest, AnEntryThatIsNotWholeIsNeverUsedAndIsWrittenAgain) {
  const std::string red = "vec4(1.0, 0.0, 0.0, 1.0)";
  const std::string blue = "vec4(0.0, 0.0, 1.0, 1.0)";
  struct Case {
    const char* what;
    std::function<std::string(const std::string& entry, const std::string& blueEntry)> damage;
  };
  // Flips a single bit and leaves the length as it was, so a size check alone would not notice.
  // The offset is captured by value because the returned lambda outlives this call.
  auto flip = [](size_t at) {
    return [at](const std::string& e, const std::string&) {
      std::string d = e;
      d[at] = static_cast<char>(d[at] ^ 0x20);
      return d;
    };
  };
  const Case cases[] = {
      {"an empty file", [](const std::string&, const std::string&) { return std::string(); }},
      {"the header alone", [](const std::string& e, const std::string&) { return e.substr(0, 40); }},
      {"cut short by a byte", [](const std::string& e, const std::string&) { return e.substr(0, e.size() - 1); }},
      {"grown by a byte", [](const std::string& e, const std::string&) { return e + '\0'; }},
      {"the magic", flip(0)},
      {"the binary's format", flip(12)},
      {"the binary's length", flip(24)},
      {"a byte of the key", flip(60)},
      {"the binary's last byte",
       [](const std::string& e, const std::string&) {
         std::string d = e;
         d.back() = static_cast<char>(d.back() ^ 0x01);
         return d;
       }},
      // What a hash collision, or another driver's entry under this name, looks like.
      {"another program's whole entry", [](const std::string&, const std::string& b) { return b; }},
  };
  GlProgram program;
  GlProgram other;
  EXPECT_EQ(BuildAndDraw(program, red), kRed);
  EXPECT_EQ(BuildAndDraw(other, blue), kBlue);
  ASSERT_EQ(Entries().size(), 2u);
  fs::path redEntry, blueEntry;
  // An entry holds its define as readable text, which tells the two files apart whatever their
  // names. Were both or neither to match, one path would stay empty and the asserts below would
  // stop the test.
  for (const fs::path& p : Entries()) (ReadBytes(p).find("FILL " + blue) != std::string::npos ? blueEntry : redEntry) = p;
  ASSERT_FALSE(redEntry.empty());
  ASSERT_FALSE(blueEntry.empty());
  const std::string whole = ReadBytes(redEntry);
  const std::string blueWhole = ReadBytes(blueEntry);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the intact copy, so damage never adds up from one case to the next.
    WriteBytes(redEntry, c.damage(whole, blueWhole));
    const GlProgramCache::Stats before = cache().stats();
    GlProgram again;
    EXPECT_EQ(BuildAndDraw(again, red), kRed);
    EXPECT_EQ(cache().stats().damaged, before.damaged + 1);
    EXPECT_EQ(cache().stats().driverRefused, before.driverRefused) << "never shown to the driver";
    EXPECT_EQ(cache().stats().loaded, before.loaded);
    EXPECT_EQ(cache().stats().stored, before.stored + 1);
    // Byte equality relies on the driver returning the same binary for the same program.
    EXPECT_EQ(ReadBytes(redEntry), whole) << "written whole again";
  }
}

TEST_F(GlProgramCacheTest, EntriesOfOlderBuildsGoBeyondThirtyTwoTheOldestFirst) {
  // The file stream creates no directories, so without this the writes below would fail silently.
  fs::create_directories(folder_);
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (int i = 0; i < 40; ++i) {
    const fs::path old = folder_ / fmt::format("program-{:016x}.bin", i);
    WriteBytes(old, "an entry of an older build");
    // Number 0 is the oldest, a day back, and each next one is a minute younger. Even number 39 is
    // over 23 hours older than the entry about to be stored.
    fs::last_write_time(old, longAgo + std::chrono::minutes(i));
  }
  WriteBytes(folder_ / "notes.txt", "not an entry");
  GlProgram program;
  EXPECT_EQ(BuildAndDraw(program, "vec4(1.0, 0.0, 0.0, 1.0)"), kRed);
  const std::vector<fs::path> left = Entries();
  EXPECT_EQ(left.size(), 32u);
  // 40 old entries and the new one make 41; keeping 32 removes 9, numbers 0 to 8.
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(fs::exists(folder_ / fmt::format("program-{:016x}.bin", i))) << i;
  EXPECT_TRUE(fs::exists(folder_ / fmt::format("program-{:016x}.bin", 39)));
  EXPECT_TRUE(fs::exists(folder_ / "notes.txt"));
  // The new entry is among those kept.
  const int loaded = cache().stats().loaded;
  GlProgram again;
  EXPECT_EQ(BuildAndDraw(again, "vec4(1.0, 0.0, 0.0, 1.0)"), kRed);
  EXPECT_EQ(cache().stats().loaded, loaded + 1);
}

TEST_F(GlProgramCacheTest, AFolderThatCannotBeWrittenCostsOneWarning) {
  // A file where the folder should be: nothing can be made inside it.
  WriteBytes(folder_, "not a folder");
  LogCapture log;
  // Two different programs, so two failed attempts to store; a warning for each attempt would make
  // the count 2. Both must still compile and draw.
  GlProgram a, b;
  EXPECT_EQ(BuildAndDraw(a, "vec4(1.0, 0.0, 0.0, 1.0)"), kRed);
  EXPECT_EQ(BuildAndDraw(b, "vec4(0.0, 0.0, 1.0, 1.0)"), kBlue);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "not kept for the next start"));
  std::error_code ec;
  fs::remove(folder_, ec);
}

}  // namespace
