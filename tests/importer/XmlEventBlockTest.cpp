// XmlEventBlockTest.cpp - events written down come back whole and in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importer/XmlEventBlock.h"

namespace {

// Writes down what a replay reports, one line per event.
struct Recorder {
  // Each event adds exactly one line, so the size of this list is also the number of events seen.
  std::vector<std::string> lines;
  std::size_t stopAfter = 0;  // 0: never stop

  // With stopAfter at 3, the answer turns false once the third line is recorded.
  bool goesOn() const { return stopAfter == 0 || lines.size() < stopAfter; }
  void start(std::string_view name, const XmlAttributes& attributes) {
    std::string line = "start " + std::string(name);
    // Looks names up in this fixed order, not in the order written. The empty string is among them
    // because an attribute name may be empty.
    for (const char* attribute : {"id", "", "name", "x"}) {
      if (const std::string* value = attributes.find(attribute)) line += " " + std::string(attribute) + "=" + *value;
    }
    // The count reveals attributes left over from an earlier tag: "c" must show (0) although "b"
    // before it had two in the same reused object.
    line += " (" + std::to_string(attributes.size()) + ")";
    lines.push_back(line);
  }
  void end() { lines.push_back("end"); }
  void text(std::string_view text) { lines.push_back("text [" + std::string(text) + "]"); }
};

TEST(XmlEventBlockTest, ReplayGivesBackEveryEventAsWritten) {
  const std::string longValue(100000, 'v');
  const char* first[] = {"id", "A", "name", longValue.c_str(), nullptr};
  // Only the null pointer ends such an array; an empty name or value is ordinary data.
  const char* empty[] = {"", "", "x", "", nullptr};
  const char* none[] = {nullptr};
  XmlEventBlock block;
  block.addStart("bpmn:process", first);
  block.addText("one", 3);
  block.addText("t\0wo", 4);  // the length counts, not a terminator
  block.addStart("b", empty);
  block.addEnd();
  block.addStart("c", none);
  // A null array means no attributes, just like an array holding only the terminator.
  block.addStart("d", nullptr);
  block.addText("", 0);
  block.addEnd();
  block.addEnd();

  Recorder recorder;
  XmlAttributes attributes;
  block.replay(recorder, attributes);
  // The text with an inner NUL is built with its length, 11, because construction from a bare
  // literal would stop at the NUL.
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{"start bpmn:process id=A name=" + longValue + " (2)",
                                                      "text [one]", std::string("text [t\0wo]", 11),
                                                      "start b = x= (2)", "end", "start c (0)", "start d (0)",
                                                      "text []", "end", "end"}));
}

TEST(XmlEventBlockTest, ReplayStopsWhenTheHandlerSaysSo) {
  const char* none[] = {nullptr};
  XmlEventBlock block;
  for (int i = 0; i < 10; ++i) block.addStart("e", none);
  Recorder recorder;
  recorder.stopAfter = 3;
  XmlAttributes attributes;
  block.replay(recorder, attributes);
  EXPECT_EQ(recorder.lines.size(), 3u);
}

TEST(XmlEventBlockTest, TruncatingDropsOnlyTheLaterEvents) {
  const char* attributes[] = {"id", "A", nullptr};
  XmlEventBlock block;
  block.addStart("a", attributes);
  // Taken between two events, so truncating to this size cuts on an event boundary.
  const std::size_t kept = block.size();
  block.addText("dropped", 7);
  block.addEnd();
  block.truncate(kept);
  Recorder recorder;
  XmlAttributes into;
  block.replay(recorder, into);
  // The start event comes back without its end: replay does not need balanced events.
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{"start a id=A (1)"}));
  block.clear();
  EXPECT_TRUE(block.empty());
}

}  // namespace
