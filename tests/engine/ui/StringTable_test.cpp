// String tables and the translator: reading a table (and refusing a broken one), exact,
// composed and nested lookups, texts with no entry, and labels that draw the translated text
// while keeping the one the game wrote.
#include "UiFixture.h"

#include "engine/ui/StringTable.h"
#include "engine/ui/Translator.h"

#include <string>
#include <vector>

namespace uitest {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using ui::StringTable;
using ui::Translator;

// Checks how string tables are read and how the translator uses a pair of them. A written text is
// looked up in the source table to find its key, and the display table's text under that key is
// shown, with captured parts put into its placeholders. The translator's tables are static state
// shared by every test in the process, so each test that calls Use ends with Clear, in the
// fixture's destructor or its own last line. The label test follows the same path through the draw
// list, where a version number tells when the drawn text has changed.
StringTable Table(const std::string& language, StringTable::Entries entries) { return {language, std::move(entries)}; }

// A small pair of tables in the shape of the game's.
const StringTable kZh = Table("zh-Hans", {
                                             {"menu.start", "开始"},
                                             {"key.space", "空格"},
                                             {"day.1", "第一天"},
                                             {"exam.title", "期中考试 · {0}"},
                                             {"exam.left", "剩余 {0} 题"},
                                             {"exam.answered", "已回答：{0}/{1}"},
                                             {"exam.guide", "看手机  [{0}]"},
                                             {"exam.order", "{0} 在 {1} 之后"},
                                             {"only.zh", "只有中文"},
                                         });
// Lacks "only.zh" on purpose, so that one source text has a key but nothing to show for it.
// "exam.order" names its placeholders in reverse, so parts must be placed by number and not by
// position.
const StringTable kEn = Table("en", {
                                        {"menu.start", "Start"},
                                        {"key.space", "Space"},
                                        {"day.1", "Day 1"},
                                        {"exam.title", "Midterm · {0}"},
                                        {"exam.left", "{0} left"},
                                        {"exam.answered", "Answered: {0}/{1}"},
                                        {"exam.guide", "Phone  [{0}]"},
                                        {"exam.order", "{1} comes before {0}"},
                                    });

// The tables are set after UiTest has loaded its scene, and dropped again so that no later test
// sees translated labels.
class TranslatorTest : public UiTest {
 protected:
  TranslatorTest() { Translator::Use(kZh, kEn); }
  ~TranslatorTest() override { Translator::Clear(); }
};

TEST(StringTableTest, ReadsATableAndRefusesABrokenOneNamingTheFileAndTheKey) {
  // The leading // line is part of the input: a table may hold comments, which plain JSON does not
  // allow.
  auto table = StringTable::Parse(R"(// a comment
    {"language": "en", "strings": {"menu.start": "Start", "exam.left": "{0} left"}})",
                                  "en.json");
  ASSERT_TRUE(table.ok()) << table.error();
  EXPECT_EQ(table->language(), "en");
  // Find returns a pointer, null for an unknown key, so this has to stop the test before the next
  // line reads through it.
  ASSERT_NE(table->Find("menu.start"), nullptr);
  EXPECT_EQ(*table->Find("menu.start"), "Start");
  EXPECT_EQ(table->Find("menu.quit"), nullptr);

  struct Case {
    const char* json;
    const char* reason;  // a fragment of the refusal
  };
  // The first input is cut off in the middle, and only the file name is looked for there, which
  // leaves the wording of the syntax error open. The other rows also pin the part that is wrong,
  // down to the key where there is one.
  for (const Case& c : std::vector<Case>{
           {R"({"language": "en", "strings": {"a": "A",)", "en.json"},
           {R"([])", "not a JSON object"},
           {R"({"strings": {}})", "\"language\""},
           {R"({"language": "en"})", "\"strings\""},
           {R"({"language": "en", "strings": {"menu.start": 3}})", "strings.menu.start"},
           {R"({"language": "en", "strings": {"menu.start": ""}})", "strings.menu.start: the text is empty"},
           {R"({"language": "en", "strings": {"": "A"}})", "a key is empty"},
       }) {
    SCOPED_TRACE(c.json);
    auto broken = StringTable::Parse(c.json, "en.json");
    ASSERT_FALSE(broken.ok());
    EXPECT_NE(broken.error().find("en.json"), std::string::npos) << broken.error();
    EXPECT_NE(broken.error().find(c.reason), std::string::npos) << broken.error();
  }
  auto missing = StringTable::Load("/nonexistent/strings/en.json");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("/nonexistent/strings/en.json"), std::string::npos) << missing.error();
}

TEST(StringTableTest, PlaceholdersAreFoundOnceEachInOrder) {
  struct Case {
    const char* text;
    std::vector<int> placeholders;
  };
  // The result is in ascending order without repeats, whatever the order in the text: "{1} comes
  // before {0}" gives 0, 1. A number has one or two digits, so {12} counts while {123}, {} and an
  // unclosed {0 are plain text.
  for (const Case& c : std::vector<Case>{
           {"开始", {}},
           {"剩余 {0} 题", {0}},
           {"{1} comes before {0}", {0, 1}},
           {"{0}/{0}", {0}},
           {"{12}", {12}},
           {"{x} {} {123} {0", {}},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StringTable::Placeholders(c.text), c.placeholders);
  }
}

TEST_F(TranslatorTest, ExactComposedAndNestedTextsAreShownInTheDisplayLanguage) {
  struct Case {
    const char* written;
    const char* shown;
  };
  // "剩余 12 题" fits "剩余 {0} 题" with 12 captured, which goes into "{0} left". In "A 在 B 之后" part 0
  // is A and part 1 is B, so the English pattern puts B first. The F in the phone hint has no
  // entry and stays as it is, unlike 空格, which becomes Space.
  for (const Case& c : std::vector<Case>{
           {"开始", "Start"},
           {"剩余 3 题", "3 left"},
           {"剩余 12 题", "12 left"},
           {"已回答：4/10", "Answered: 4/10"},
           {"A 在 B 之后", "B comes before A"},
           // A captured part with an entry of its own is translated too.
           {"期中考试 · 第一天", "Midterm · Day 1"},
           {"看手机  [空格]", "Phone  [Space]"},
           {"看手机  [F]", "Phone  [F]"},
           // Nothing to translate: digits, times, punctuation, Latin letters.
           {"14:58", "14:58"},
           {"0 / 10", "0 / 10"},
           {"W", "W"},
           {"", ""},
       }) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(Translator::Translate(c.written), c.shown);
  }
  EXPECT_EQ(Translator::language(), "en");
  Translator::Clear();
  EXPECT_EQ(Translator::Translate("剩余 3 题"), "剩余 3 题") << "cleared: shown as written";
  EXPECT_EQ(Translator::language(), "");
}

TEST_F(TranslatorTest, ATextWithNoEntryIsShownAsWrittenAndLoggedOnce) {
  LogCapture log;
  // Three rounds ask for the same two texts, six lookups in all, to show that a repeat adds no
  // further warning.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Translator::Translate("没有这句"), "没有这句");
    // In the source table but missing from the display table.
    EXPECT_EQ(Translator::Translate("只有中文"), "只有中文");
  }
  // A composed text whose captured part is Chinese with no entry: the rest is translated.
  EXPECT_EQ(Translator::Translate("剩余 三 题"), "三 left");
  // One for each of the two repeated texts and one for the composed text, which is reported whole
  // and not by its captured part.
  EXPECT_EQ(log.Count(LogLevel::Warning), 3);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "没有这句"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "只有中文"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "剩余 三 题"));
  // Empties the capture so that the count below covers only the Latin text.
  log.Clear();
  EXPECT_EQ(Translator::Translate("Plain text 42"), "Plain text 42");
  EXPECT_EQ(log.lines().size(), 0u) << "nothing to translate is nothing to report";
}

TEST(TranslatorRulesTest, DuplicateAndCatchAllSourceTextsAreReportedAndDoNotTakeOver) {
  LogCapture log;
  // The capture above is already open here, so warnings raised while the tables are being set are
  // caught as well. Keys "a" and "b" share one source text, and "{0}" alone would fit any text at
  // all.
  Translator::Use(Table("zh-Hans", {{"a", "开始"}, {"b", "开始"}, {"any", "{0}"}, {"left", "剩余 {0} 题"}}),
                  Table("en", {{"a", "Start"}, {"b", "Begin"}, {"any", "Anything"}, {"left", "{0} left"}}));
  EXPECT_EQ(Translator::Translate("开始"), "Start") << "the first key in key order";
  EXPECT_EQ(Translator::Translate("剩余 3 题"), "3 left");
  EXPECT_EQ(Translator::Translate("别的"), "别的") << "a text of placeholders alone matches nothing";
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"a\" and \"b\""));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"any\""));
  // These tests have no fixture to drop the tables for them.
  Translator::Clear();
}

TEST(TranslatorRulesTest, CjkCharactersAreTold) {
  // Ideographs are not the only ones that count: full-width punctuation and letters, corner
  // brackets, kana and Hangul do too. The next line shows that being outside ASCII is not enough,
  // since accented letters, curly quotes and the yen sign are left out.
  for (const char* text : {"开始", "剩余时间：", "x：", "Ｅ", "「", "かな", "한국"}) EXPECT_TRUE(Translator::HasCjk(text)) << text;
  for (const char* text : {"", "14:58", "Quit · ¥9.9 ›", "“Close”", "Ünïcödé"}) EXPECT_FALSE(Translator::HasCjk(text)) << text;
}

TEST_F(TranslatorTest, LabelsDrawTheTranslationAndKeepTheWrittenText) {
  // Undoes the fixture's Use, so that the first drawing shows the label untranslated.
  Translator::Clear();
  GameObject* canvas = MakeCanvas("Canvas");
  auto& label = MakeRect("Label", canvas, {0, 0}, {400, 100})->AddComponent<ui::Text>();
  label.SetText("剩余 3 题");
  // Builds the draw list afresh and copies the text out of it, so that results of earlier calls
  // can still be compared after the list is built again. The label is the only thing on the only
  // canvas, hence index 0 twice.
  auto drawn = [&] {
    const auto& list = ui().BuildDrawList(1920, 1080);
    const auto& item = list.canvases.at(0).items.at(0);
    return std::make_pair(std::string(item.utf8), item.textVersion);
  };
  const auto [zh, zhVersion] = drawn();
  EXPECT_EQ(zh, "剩余 3 题");
  EXPECT_EQ(zhVersion, label.version()) << "as written: the label's own version";

  Translator::Use(kZh, kEn);
  const auto [en, enVersion] = drawn();
  EXPECT_EQ(en, "3 left");
  EXPECT_NE(enVersion, zhVersion) << "a new language is rasterised anew";
  EXPECT_EQ(label.text(), "剩余 3 题") << "the game's text stays as written";
  EXPECT_EQ(drawn().second, enVersion) << "no change, no new picture";

  label.SetText("剩余 2 题");
  const auto [next, nextVersion] = drawn();
  EXPECT_EQ(next, "2 left");
  // The version goes up with each change of the drawn text, whether it comes from the label or
  // from the tables. Clearing the tables below must raise it again too, and not fall back to a
  // number already used for another text.
  EXPECT_GT(nextVersion, enVersion);

  Translator::Clear();
  const auto [back, backVersion] = drawn();
  EXPECT_EQ(back, "剩余 2 题");
  EXPECT_GT(backVersion, nextVersion);
}

}  // namespace
}  // namespace uitest
