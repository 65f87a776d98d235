// BPMNImporterEventTest.cpp - event definitions retype events step by step; loop markers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importer/BPMNImporter.h"
#include "ImportTestSupport.h"

namespace {

using namespace importtest;
using Ctx = BPMNContext;

// Keeps the order of the names, which becomes the order in the document: message and timer give a
// messageEventDefinition followed by a timerEventDefinition. An empty list gives an element
// without definitions.
std::string definitions(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += "<" + name + "EventDefinition/>";
  return out;
}

// The code of node E: an element with the given attributes holding the
// definitions, at process level.
int nodeCode(const std::string& element, const std::string& attributes, const std::vector<std::string>& names) {
  // The attributes are pasted in as written, so a value in them must bring its own quotes, and an
  // empty string leaves just the id.
  ParseResult result =
      parseText(inProcess("<" + element + " id='E' " + attributes + ">" + definitions(names) + "</" + element + ">"));
  // Events and gateways are found among the tasks too, so one lookup serves every element kind in
  // the table below.
  return typeOf(node(process(result).getTasks(), "E"));
}

// The same definition leads to a different code in each family: message gives 6 in a start event,
// 20 in an end event, 105 in a catch event, 4 in a throw event and 19 in a task. A change to one
// family's codes must therefore leave the rows of the others as they are.
TEST(BPMNImporterEventTest, DefinitionsRetypeNodesByFamily) {
  struct Case {
    const char* element;
    const char* attributes;
    // Order counts: in a catch event, timer then message ends at 105, but message then timer ends
    // at 14. Sorting these lists would change what the rows check.
    std::vector<std::string> definitions;
    int code;
  } const cases[] = {
      {"startEvent", "", {"timer"}, 2},
      {"startEvent", "", {"message"}, 6},
      {"startEvent", "", {"conditional"}, 5},
      {"startEvent", "", {"signal"}, 28},
      {"startEvent", "", {"escalation"}, 42},
      {"startEvent", "", {"compensate"}, 40},
      {"startEvent", "", {"error"}, 41},
      {"startEvent", "", {"cancel"}, 0},
      {"startEvent", "", {"message", "timer"}, 18},
      {"startEvent", "parallelMultiple='true'", {"message", "timer"}, 27},
      {"startEvent", "parallelMultiple='true'", {"message"}, 6},
      {"endEvent", "", {"message"}, 20},
      {"endEvent", "", {"error"}, 22},
      {"endEvent", "", {"cancel"}, 21},
      {"endEvent", "", {"signal"}, 29},
      {"endEvent", "", {"escalation"}, 31},
      {"endEvent", "", {"compensate"}, 30},
      {"endEvent", "", {"conditional"}, 99},
      {"endEvent", "", {"conditional", "message"}, 32},  // the first one counted
      {"endEvent", "", {"error", "escalation"}, 32},
      {"endEvent", "", {"terminate"}, 100},
      {"endEvent", "", {"timer"}, 99},
      {"intermediateCatchEvent", "", {"timer"}, 14},
      {"intermediateCatchEvent", "", {"timer", "message"}, 105},  // a timer is not counted
      {"intermediateCatchEvent", "", {"message", "timer"}, 14},
      {"intermediateCatchEvent", "", {"conditional"}, 106},
      {"intermediateCatchEvent", "", {"signal"}, 13},
      {"intermediateCatchEvent", "", {"escalation"}, 107},
      {"intermediateCatchEvent", "", {"error"}, 107},
      {"intermediateCatchEvent", "", {"link"}, 16},
      {"intermediateCatchEvent", "", {"message", "link"}, 16},
      {"intermediateCatchEvent", "", {"message", "signal"}, 112},
      {"intermediateCatchEvent", "parallelMultiple='true'", {"message", "signal"}, 110},
      {"intermediateCatchEvent", "parallelMultiple='true'", {"signal", "message"}, 112},
      {"intermediateThrowEvent", "", {"message"}, 4},
      {"intermediateThrowEvent", "", {"message", "signal"}, 111},
      {"intermediateThrowEvent", "", {"signal"}, 108},
      {"intermediateThrowEvent", "", {"escalation"}, 109},
      {"intermediateThrowEvent", "", {"compensate"}, 113},
      {"intermediateThrowEvent", "", {"conditional"}, 107},
      {"intermediateThrowEvent", "", {"link"}, 15},
      {"intermediateThrowEvent", "", {"timer"}, 107},
      {"task", "", {"message"}, 19},
      {"exclusiveGateway", "", {"terminate"}, 100},  // terminate retypes whatever it is in
  };
  for (const Case& c : cases) {
    // EXPECT_EQ does not stop the loop, so one run reports each failing row. The rows have no
    // names, so the trace rebuilds element, attributes and definitions to tell them apart.
    std::string trace = std::string(c.element) + " " + c.attributes;
    for (const std::string& name : c.definitions) trace += " " + name;
    EXPECT_EQ(nodeCode(c.element, c.attributes, c.definitions), c.code) << trace;
  }
}

// Unlike in the catch event rows above, the order of timer and message makes no difference here:
// both orders give 112, or 110 with parallelMultiple. Single definitions can differ from a catch
// event as well, as error gives 115 here and 107 there.
TEST(BPMNImporterEventTest, DefinitionsRetypeBoundaryEvents) {
  // A boundary event takes the same code whether it is attached to a node of
  // the process or to a node inside an expanded sub-process.
  struct Case {
    const char* attributes;
    std::vector<std::string> definitions;
    int code;
  } const cases[] = {
      {"", {"timer"}, 14},
      {"", {"message"}, 105},
      {"", {"error"}, 115},
      {"", {"cancel"}, 114},
      {"", {"signal"}, 13},
      {"", {"escalation"}, 109},
      {"", {"compensate"}, 113},
      {"", {"conditional"}, 106},
      {"", {"link"}, 107},
      {"", {"terminate"}, 107},
      {"", {"timer", "message"}, 112},
      {"", {"message", "timer"}, 112},
      {"parallelMultiple='true'", {"timer", "message"}, 110},
      {"parallelMultiple='true'", {"message", "timer"}, 110},
  };
  for (const Case& c : cases) {
    std::string trace = c.attributes;
    for (const std::string& name : c.definitions) trace += " " + name;
    // The host H comes before the event in both documents, and attachedToRef has to match its id.
    // The conversion to std::string is needed because a literal and a C string cannot be joined
    // with +.
    const std::string boundary = "<boundaryEvent id='B' attachedToRef='H' " + std::string(c.attributes) + ">" +
                                 definitions(c.definitions) + "</boundaryEvent>";
    ParseResult atProcess = parseText(inProcess("<task id='H'/>" + boundary));
    // At process level the event is looked up in the boundary events of the process, not in its
    // tasks.
    EXPECT_EQ(node(process(atProcess).getBoundaryEvents(), "B").element->type, c.code) << trace;
    // The same boundary text is reused, so the two parses differ only in where host and event
    // stand. Inside the sub-process the event is found among that sub-process's tasks.
    ParseResult nested = parseText(inProcess("<subProcess id='S'><task id='H'/>" + boundary + "</subProcess>"));
    EXPECT_EQ(typeOf(node(node(process(nested).getSubs(), "S").getTasks(), "B")), c.code) << "nested" << trace;
  }
}

TEST(BPMNImporterEventTest, LoopMarkersReachTheActivityTheyAreWrittenIn) {
  // The marker of Sub comes after Inner has closed, so it must go to the enclosing sub-process and
  // not to the last task seen. The final marker stands directly in the process, outside any
  // activity, and must not disturb the parse.
  ParseResult result = parseText(inProcess(
      "<task id='Loop'><standardLoopCharacteristics/></task>"
      "<task id='Multi'><multiInstanceLoopCharacteristics isSequential='true'><loopCardinality>3</loopCardinality>"
      "</multiInstanceLoopCharacteristics></task>"
      "<subProcess id='Sub'><task id='Inner'/><standardLoopCharacteristics/></subProcess>"
      "<multiInstanceLoopCharacteristics/>"));
  Ctx::ProcessContext& p = process(result);
  EXPECT_EQ(node(p.getTasks(), "Loop").element->options->loop, true);
  // The two kinds of marker are kept apart: a standard loop sets the loop option without making
  // the task multiple instance.
  EXPECT_FALSE(node(p.getTasks(), "Loop").isMultipleInstance());
  EXPECT_TRUE(node(p.getTasks(), "Multi").isMultipleInstance());
  // An expanded sub-process is listed twice under its id, as a node among the tasks, where its
  // options are read, and as a container in getSubs, which leads to Inner.
  EXPECT_EQ(node(p.getTasks(), "Sub").element->options->loop, true);
  EXPECT_EQ(node(node(p.getSubs(), "Sub").getTasks(), "Inner").element->options->loop, false);
}

}  // namespace
