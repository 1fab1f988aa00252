#include "texts/notice_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace faprobe {
namespace {

// One line given to the sink: its first letter says how, "n" a note, "w"
// a warning, "p" a progress line, "c" a completion warning, "h" a line held
// before the screen; a "*" after it, that the outlet holds lines then.
void Give(NoticeSink& sink, const std::string& step) {
  const std::string line = step.substr(0, step.find('*'));
  switch (line.front()) {
    case 'n':
      Note(sink, line);
      break;
    case 'w':
      Warn(sink, line);
      break;
    case 'p':
      NoteProgress(sink, line);
      break;
    case 'c':
      WarnAtCompletion(sink, line);
      break;
    default:
      HoldForEnd(sink, line);
      break;
  }
}

// The lines in turn: which were written at once, which came at the end of
// a completed run and of a stopped one, and whether the run warned.
TEST(NoticeSinkTest, EachLineIsWrittenAtOnceOrHeldInTheOrderItCameUp) {
  struct Case {
    const char* name;
    std::vector<std::string> given;
    std::vector<std::string> atOnce;
    std::vector<std::string> endCompleted;  // before the ending's own line "e"
    std::vector<std::string> endStopped;
    bool warned;
  };
  const Case cases[] = {
      {"nothing", {}, {}, {"e"}, {"e"}, false},
      {"written at once", {"w1", "n1", "p1", "p2"}, {"w1", "n1", "p1", "p2"}, {"e"}, {"e"}, true},
      {"a note is no warning", {"n1*", "p1"}, {"p1"}, {"n1", "e"}, {"n1", "e"}, false},
      {"warnings held", {"w1*", "w2*"}, {}, {"w1", "w2", "e"}, {"w1", "w2", "e"}, true},
      {"one request held",
       {"w1*", "p1*", "w2*"},
       {},
       {"w1", "p1", "w2", "e"},
       {"w1", "p1", "w2", "e"},
       true},
      {"a storm of requests leaves the latest",
       {"p1*", "p2*", "p3*", "p4*"},
       {},
       {"p4", "e"},
       {"p4", "e"},
       false},
      {"a later request comes after the warnings between",
       {"w1*", "p1*", "w2*", "p2*", "w3*", "p3*"},
       {},
       {"w1", "w2", "w3", "p3", "e"},
       {"w1", "w2", "w3", "p3", "e"},
       true},
      {"a request after the last warning",
       {"p1*", "w1*", "w2*", "p2*"},
       {},
       {"w1", "w2", "p2", "e"},
       {"w1", "w2", "p2", "e"},
       true},
      {"a warning after the storm",
       {"w1*", "p1*", "p2*", "p3*", "w2*"},
       {},
       {"w1", "p3", "w2", "e"},
       {"w1", "p3", "w2", "e"},
       true},
      // Whether a line waits is asked of the outlet line by line.
      {"held and written mixed",
       {"w1", "w2*", "p1", "p2*", "w3"},
       {"w1", "p1", "w3"},
       {"w2", "p2", "e"},
       {"w2", "p2", "e"},
       true},
      // The completion's warnings come after every held line, and only
      // when the run completes.
      {"a completion warning alone warns", {"c1"}, {}, {"c1", "e"}, {"e"}, true},
      {"completion warnings last",
       {"c1", "w1*", "c2*", "p1*"},
       {},
       {"w1", "p1", "c1", "c2", "e"},
       {"w1", "p1", "e"},
       true},
      // The line held before the screen comes first, whatever the outlet
      // says, and a progress line held after it replaces only its own kind.
      {"held before the screen",
       {"h1", "w1", "p1*", "p2*"},
       {"w1"},
       {"h1", "p2", "e"},
       {"h1", "p2", "e"},
       true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> written;
    bool holding = false;
    NoticeSink sink;
    sink.outlet.holds = [&holding] { return holding; };
    sink.outlet.write = [&written](const std::string& line) { written.push_back(line); };
    for (const std::string& step : c.given) {
      holding = step.back() == '*';
      Give(sink, step);
    }
    EXPECT_EQ(written, c.atOnce) << c.name;
    EXPECT_EQ(LinesAtEnd(sink, true, {"e"}), c.endCompleted) << c.name;
    EXPECT_EQ(LinesAtEnd(sink, false, {"e"}), c.endStopped) << c.name;
    EXPECT_EQ(sink.warned, c.warned) << c.name;
  }
}

// An outlet that says nothing holds nothing: every line of the run is
// written at once.
TEST(NoticeSinkTest, AnOutletWithoutAHoldRuleWritesEveryLineAtOnce) {
  std::vector<std::string> written;
  NoticeSink sink;
  sink.outlet.write = [&written](const std::string& line) { written.push_back(line); };
  Warn(sink, "w1");
  NoteProgress(sink, "p1");
  NoteProgress(sink, "p2");
  Note(sink, "n1");
  EXPECT_EQ(written, (std::vector<std::string>{"w1", "p1", "p2", "n1"}));
  EXPECT_EQ(LinesAtEnd(sink, true, {}), std::vector<std::string>{});
}

}  // namespace
}  // namespace faprobe
