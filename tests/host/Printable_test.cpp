// What the host services' log lines keep of a message or a name.
#include "host/local/Printable.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalHostPrintable, RemovesControlCharactersAndKeepsTheRest) {
  struct Case {
    std::string in;
    std::string out;
  };
  // The literals are split after \x01 and \xA0 because a hex escape would swallow the e or b that
  // follows. C2 85 and C2 9F are two-byte UTF-8 control characters and go whole; C2 A0, just past
  // their range, stays, as does a lone C2 at the end.
  for (const Case& c : {Case{"", ""}, Case{"plain text", "plain text"},
                        Case{"a\nb\tc\rd\x01"
                             "e\x1b[2Jf\x7f",
                             "abcd"
                             "e[2Jf"},
                        Case{"考生", "考生"}, Case{"x\xC2\x85y\xC2\x9F", "xy"},
                        Case{"non\xC2\xA0"
                             "breaking",
                             "non\xC2\xA0"
                             "breaking"},
                        Case{"cut\xC2", "cut\xC2"}}) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(host::Printable(c.in), c.out);
  }
}

}  // namespace
