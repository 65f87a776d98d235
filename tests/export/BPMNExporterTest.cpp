// BPMNExporterTest.cpp - the semantic part of exported documents: frame, processes, lanes, collaboration, nodes.
#include "export/BPMNExporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "data/JSONAttribute.h"
#include "errors/LintavoError.h"
#include "export/DocumentText.h"
#include "export/ExportTestModel.h"
#include "export/XmlCheck.h"

using namespace exporttest;
using namespace documenttext;

namespace {

// Expected opening of a document after numberIds, which in the expectations below gives Id_1, Id_2
// and so on in order of first appearance. The definitions id is the first one met, so it is Id_1,
// and the same fresh id also ends targetNamespace; the numbering has to reach it there too or the
// comparison fails. A test that prepends kHead therefore starts its own ids at Id_2.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<definitions id=\"Id_1\" xmlns=\"http://www.omg.org/spec/BPMN/20100524/MODEL\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:morvanta=\"http://www.lintavo.com/bpmn/extensions\" "
    "targetNamespace=\"http://www.lintavo.com/bpmn/extensions/definitions/Id_1\">\n";

// Exports the model and checks what every document must satisfy: it parses
// with namespaces, ends with the definitions end tag, and names nothing
// that it does not hold.
std::string exportChecked(JSONProcess& model) {
  // The checks here are EXPECT rather than ASSERT because an ASSERT leaves its function with a
  // bare return, which does not compile in one that returns a string. A test therefore goes on
  // with the document even when one of these checks has failed.
  std::string document = exportText(model);
  EXPECT_EQ(xmlcheck::namespaceProblem(document), "");
  // "</definitions>" has 14 characters and the newline makes 15. The size test must come first:
  // for a shorter document size() - 15 would wrap round to a huge position and compare would throw
  // std::out_of_range instead of giving a plain test failure.
  EXPECT_TRUE(document.size() >= 15 && document.compare(document.size() - 15, 15, "</definitions>\n") == 0);
  // Comparing with an empty vector, rather than asking for empty(), makes a failure print the
  // problems found. Several tests below rely on this line for references without a target, such as
  // a flow id listed by a task when the flow itself was left out.
  EXPECT_EQ(xmlcheck::documentProblems(document), std::vector<std::string>());
  EXPECT_EQ(document.find('\r'), std::string::npos);
  return document;
}

// Appends a custom attribute, so the order of calls is the order of the list. The element must
// already have its attribute list, which is dereferenced without a check. The list owns the entry
// through a unique_ptr, so the returned reference stays valid when the list grows.
JSONAttribute& addAttribute(JSONElement& element, const std::string& name, const std::string& value) {
  element.attributes->push_back(std::make_unique<JSONAttribute>(name, value));
  return *element.attributes->back();
}

}  // namespace

// --- complete documents --------------------------------------------------------------

TEST(BPMNExporterDocumentTest, EmptyModelIsACompleteDocument) {
  // A model without a single element still gives one process, one collaboration and a participant
  // for the model itself. The participant's processRef is Id_2 again, because numberIds maps a
  // repeated id to the number it got first.
  JSONProcess model;
  model.name = "Empty";
  std::string document = exportChecked(model);
  EXPECT_EQ(numberIds(semanticPart(document)), kHead +
                                                   "  <process id=\"Id_2\" name=\"Empty\">\n"
                                                   "  </process>\n"
                                                   "  <collaboration id=\"Id_3\" name=\"Empty\">\n"
                                                   "    <participant id=\"Id_4\" name=\"Empty\" processRef=\"Id_2\">\n"
                                                   "    </participant>\n"
                                                   "  </collaboration>\n"
                                                   "</definitions>\n");
  // The diagram part lies outside semanticPart, so the comparison above does not cover it; this
  // line asks for at least one diagram even when there is nothing to draw.
  EXPECT_EQ(linesWith(document, "<BPMNDiagram ").size() > 0, true);
}

// One model that brings most element kinds together, so that the order of the parts is pinned as
// well as their text. Membership follows position: the pool's box is 600 by 300 from the origin,
// so what lies inside goes to process Sales, and the store and the note at x 700 go to the main
// process Orders.
TEST(BPMNExporterDocumentTest, PoolWithLanesDataStoreAnnotationAndGroup) {
  JSONProcess model;
  model.name = "Orders";
  JSONElement& pool = addElement(model, "P", 7, 0, 0, 600, 300);
  pool.name = "Sales";
  pool.info = "Team & co";
  // The lanes are added in reverse, Back with sequence 1 before Front with sequence 0. The
  // expected text has Front first, so the lane order must come from sequence and not from the
  // element list.
  JSONElement& back = addElement(model, "L2", 8, 25, 150, 575, 150);
  back.name = "Back";
  back.poolId = "P";
  back.sequence = 1;
  JSONElement& front = addElement(model, "L1", 8, 25, 0, 575, 150);
  front.name = "Front";
  front.poolId = "P";
  front.sequence = 0;
  // The start event has no name, and the expected tag has no name attribute for it, unlike the
  // boundary events, which write name="" when they are unnamed.
  addElement(model, "S", 0, 50, 20, 40, 40);
  JSONElement& task = addElement(model, "T", 1, 150, 20);
  task.name = "Check";
  addAttribute(task, "colour", "red & <b>");
  addElement(model, "E", 99, 300, 20, 40, 40);
  addElement(model, "G", 95, 40, 10, 400, 120).name = "Phase";
  // Code 14 gives an intermediateCatchEvent when it stands alone; attachedToId is what turns it
  // into a boundaryEvent. With noInterrupt set it gets cancelActivity="false", while an
  // interrupting boundary event carries no such attribute.
  JSONElement& timer = addElement(model, "B", 14, 170, 60, 40, 40);
  timer.name = "Late";
  timer.attachedToId = "T";
  timer.options->noInterrupt = true;
  addElement(model, "DS", 91, 700, 0).name = "Archive";
  addElement(model, "A", 94, 700, 200).info = "Note <1>";
  // Four bindings give only two sequence flows. The second T to E repeats the first and is
  // dropped, so its missing label leaves no trace, and T to DS becomes a dataOutputAssociation
  // inside the task. Its target is Id_5, the reference in the main process, not the top-level
  // store Id_2.
  addBinding(model, "S", "T");
  addBinding(model, "T", "E").label = "ok";
  addBinding(model, "T", "E");
  addBinding(model, "T", "DS");

  std::string document = exportChecked(model);
  // The numbers follow the first mention, not the element's own tag. The lane's flowNodeRef lines
  // come before the nodes, so they use up Id_10 to Id_13, and the start event's outgoing line
  // introduces Id_17 before the flow itself is written. Writing any part earlier or later shifts
  // the numbers after it. The group is in the collaboration, outside all processes, with its name
  // as documentation.
  EXPECT_EQ(numberIds(semanticPart(document)),
            kHead +
                "  <dataStore id=\"Id_2\" name=\"Archive\">\n"
                "    <dataState id=\"Id_3\"/>\n"
                "  </dataStore>\n"
                "  <process id=\"Id_4\" name=\"Orders\">\n"
                "    <dataStoreReference id=\"Id_5\" name=\"Archive\" dataStoreRef=\"Id_2\">\n"
                "    </dataStoreReference>\n"
                "    <textAnnotation id=\"Id_6\">\n"
                "      <documentation>Note &lt;1&gt;</documentation>\n"
                "      <text>Note &lt;1&gt;</text>\n"
                "    </textAnnotation>\n"
                "  </process>\n"
                "  <process id=\"Id_7\" name=\"Sales\">\n"
                "    <laneSet id=\"Id_8\">\n"
                "      <lane id=\"Id_9\" name=\"Front\">\n"
                "        <flowNodeRef>Id_10</flowNodeRef>\n"
                "        <flowNodeRef>Id_11</flowNodeRef>\n"
                "        <flowNodeRef>Id_12</flowNodeRef>\n"
                "        <flowNodeRef>Id_13</flowNodeRef>\n"
                "        <childLaneSet id=\"Id_14\"/>\n"
                "      </lane>\n"
                "      <lane id=\"Id_15\" name=\"Back\">\n"
                "        <childLaneSet id=\"Id_16\"/>\n"
                "      </lane>\n"
                "    </laneSet>\n"
                "    <startEvent id=\"Id_10\" isInterrupting=\"true\">\n"
                "      <outgoing>Id_17</outgoing>\n"
                "    </startEvent>\n"
                "    <userTask id=\"Id_11\" name=\"Check\">\n"
                "      <incoming>Id_17</incoming>\n"
                "      <outgoing>Id_18</outgoing>\n"
                "      <dataOutputAssociation id=\"Id_19\">\n"
                "        <sourceRef>Id_11</sourceRef>\n"
                "        <targetRef>Id_5</targetRef>\n"
                "      </dataOutputAssociation>\n"
                "      <morvanta:CustomAttributes>\n"
                "        <morvanta:AttributeName>colour</morvanta:AttributeName>\n"
                "        <morvanta:AttributeValue>red &amp; &lt;b&gt;</morvanta:AttributeValue>\n"
                "      </morvanta:CustomAttributes>\n"
                "    </userTask>\n"
                "    <endEvent id=\"Id_12\">\n"
                "      <incoming>Id_18</incoming>\n"
                "    </endEvent>\n"
                "    <sequenceFlow id=\"Id_17\" sourceRef=\"Id_10\" targetRef=\"Id_11\">\n"
                "    </sequenceFlow>\n"
                "    <sequenceFlow id=\"Id_18\" name=\"ok\" sourceRef=\"Id_11\" targetRef=\"Id_12\">\n"
                "    </sequenceFlow>\n"
                "    <boundaryEvent id=\"Id_13\" name=\"Late\" attachedToRef=\"Id_11\" cancelActivity=\"false\">\n"
                "    <timerEventDefinition id=\"Id_20\"/>\n"
                "    </boundaryEvent>\n"
                "  </process>\n"
                "  <collaboration id=\"Id_21\" name=\"Orders\">\n"
                "    <participant id=\"Id_22\" name=\"Sales\" processRef=\"Id_7\">\n"
                "      <documentation>Team &amp; co</documentation>\n"
                "    </participant>\n"
                "    <participant id=\"Id_23\" name=\"Orders\" processRef=\"Id_4\">\n"
                "    </participant>\n"
                "    <group id=\"Id_24\">\n"
                "      <documentation>Phase</documentation>\n"
                "    </group>\n"
                "  </collaboration>\n"
                "</definitions>\n");
}

// The same element kinds one level down, where the rules of order differ from those of a process.
// Here the body keeps the order in which its elements were added: the data object stays behind the
// task and its boundary event, whereas a process moves its data nodes to the front.
TEST(BPMNExporterDocumentTest, SubprocessBodyWithBoundaryDataAndAnnotation) {
  JSONProcess model;
  model.name = "Root";
  JSONElement& sub = addElement(model, "SP", 23, 0, 0, 400, 300);
  sub.name = "Handle";
  JSONProcess& body = addChildModel(sub, "c1");
  addElement(body, "N1", 1, 10, 10).name = "Inner";
  JSONElement& error = addElement(body, "B1", 115, 30, 50, 40, 40);
  error.name = "Oops";
  error.attachedToId = "N1";
  addElement(body, "D1", 93, 200, 10).name = "Doc";
  addElement(body, "N2", 25, 10, 150).name = "Send";
  addElement(body, "A1", 94, 200, 150).info = "hint";
  // Three bindings of one list end up in three forms: task to task is a sequenceFlow, data object
  // to task a dataInputAssociation inside the receiving task, and task to annotation an
  // association after the flows.
  addBinding(body, "N1", "N2");
  addBinding(body, "D1", "N1");
  addBinding(body, "N2", "A1");
  // The import files the data connections of sub-process nodes in the root.
  addBinding(model, "N2", "D1");

  std::string document = exportChecked(model);
  // Id_7 appears in the first task's sourceRef before the data object that owns it is written,
  // which is why the object has a lower number than the boundary event above it. The same Id_7 is
  // the target of the connection filed in the root, so both lists must resolve to one element.
  EXPECT_EQ(numberIds(semanticPart(document)),
            kHead +
                "  <process id=\"Id_2\" name=\"Root\">\n"
                "    <subProcess id=\"Id_3\" name=\"Handle\">\n"
                "      <userTask id=\"Id_4\" name=\"Inner\">\n"
                "        <outgoing>Id_5</outgoing>\n"
                "        <dataInputAssociation id=\"Id_6\">\n"
                "          <sourceRef>Id_7</sourceRef>\n"
                "          <targetRef>Id_4</targetRef>\n"
                "        </dataInputAssociation>\n"
                "      </userTask>\n"
                "      <boundaryEvent id=\"Id_8\" name=\"Oops\" attachedToRef=\"Id_4\">\n"
                "      <errorEventDefinition id=\"Id_9\"/>\n"
                "      </boundaryEvent>\n"
                "      <dataObject id=\"Id_7\" name=\"Doc\">\n"
                "        <dataState id=\"Id_10\"/>\n"
                "      </dataObject>\n"
                "      <sendTask id=\"Id_11\" name=\"Send\">\n"
                "        <incoming>Id_5</incoming>\n"
                "        <dataOutputAssociation id=\"Id_12\">\n"
                "          <sourceRef>Id_11</sourceRef>\n"
                "          <targetRef>Id_7</targetRef>\n"
                "        </dataOutputAssociation>\n"
                "      </sendTask>\n"
                "      <textAnnotation id=\"Id_13\">\n"
                "        <documentation>hint</documentation>\n"
                "        <text>hint</text>\n"
                "      </textAnnotation>\n"
                "      <sequenceFlow id=\"Id_5\" sourceRef=\"Id_4\" targetRef=\"Id_11\">\n"
                "      </sequenceFlow>\n"
                "      <association id=\"Id_14\" sourceRef=\"Id_11\" targetRef=\"Id_13\">\n"
                "      </association>\n"
                "    </subProcess>\n"
                "  </process>\n"
                "  <collaboration id=\"Id_15\" name=\"Root\">\n"
                "    <participant id=\"Id_16\" name=\"Root\" processRef=\"Id_2\">\n"
                "    </participant>\n"
                "  </collaboration>\n"
                "</definitions>\n");
  // One diagram for the root, one for the written body.
  EXPECT_EQ(std::regex_search(document, std::regex("<BPMNDiagram ")), true);
  // linesWith joins the lines it finds without a final newline, so the number of lines is the
  // number of newlines plus one: two diagrams give one newline and 1 + 1 = 2.
  std::string diagrams = linesWith(document, "<BPMNDiagram ");
  EXPECT_EQ(std::count(diagrams.begin(), diagrams.end(), '\n') + 1, 2);
}

// --- flow nodes by type code ------------------------------------------------------------

TEST(BPMNExporterNodeTest, TagAndEventDefinitionsByTypeCode) {
  // The definitions of an event that waits for or raises several triggers. The vectors are
  // compared in order, so this sequence is part of what is checked.
  const std::vector<std::string> four = {"messageEventDefinition", "timerEventDefinition", "signalEventDefinition",
                                         "conditionalEventDefinition"};
  struct Row {
    int code;
    std::string tag;
    std::vector<std::string> definitions;
  };
  // Each code stands alone here, without a host, and that decides some rows: 114 and 115 give a
  // plain userTask, yet attached to a host they are boundary events with a cancel or error
  // definition. Codes 7, 8 and 95 are left out because pools, lanes and groups are not written as
  // nodes of a process.
  const Row rows[] = {
      {-3, "userTask", {}},
      {-2, "morvanta:Image", {}},
      {-1, "morvanta:Text", {}},
      {0, "startEvent", {}},
      {1, "userTask", {}},
      {2, "startEvent", {"timerEventDefinition"}},
      {3, "task", {}},
      {4, "intermediateThrowEvent", {"messageEventDefinition"}},
      {5, "startEvent", {"conditionalEventDefinition"}},
      {6, "startEvent", {"messageEventDefinition"}},
      {9, "userTask", {}},
      {10, "task", {}},
      {11, "callActivity", {}},
      {12, "scriptTask", {}},
      {13, "intermediateCatchEvent", {"signalEventDefinition"}},
      {14, "intermediateCatchEvent", {"timerEventDefinition"}},
      {15, "intermediateThrowEvent", {"linkEventDefinition"}},
      {16, "intermediateCatchEvent", {"linkEventDefinition"}},
      {17, "serviceTask", {}},
      {18, "startEvent", four},
      {19, "task", {}},
      {20, "endEvent", {"messageEventDefinition"}},
      {21, "endEvent", {"cancelEventDefinition"}},
      {22, "endEvent", {"errorEventDefinition"}},
      {23, "subProcess", {}},
      {24, "receiveTask", {}},
      {25, "sendTask", {}},
      {26, "businessRuleTask", {}},
      {27, "startEvent", four},
      {28, "startEvent", {"signalEventDefinition"}},
      {29, "endEvent", {"signalEventDefinition"}},
      {30, "endEvent", {"compensateEventDefinition"}},
      {31, "endEvent", {"escalationEventDefinition"}},
      {32, "endEvent", four},
      {33, "transaction", {}},
      {34, "subProcess", {}},
      {35, "task", {}},
      {36, "task", {}},
      {37, "dataObject", {}},
      {38, "task", {}},
      {39, "task", {}},
      {40, "startEvent", {"compensateEventDefinition"}},
      {41, "startEvent", {"errorEventDefinition"}},
      {42, "startEvent", {"escalationEventDefinition"}},
      {50, "userTask", {}},
      {91, "dataStoreReference", {}},
      {92, "manualTask", {}},
      {93, "dataObject", {}},
      {94, "textAnnotation", {}},
      {96, "exclusiveGateway", {}},
      {97, "inclusiveGateway", {}},
      {98, "parallelGateway", {}},
      {99, "endEvent", {}},
      {100, "endEvent", {"terminateEventDefinition"}},
      {101, "eventBasedGateway", {}},
      {102, "eventBasedGateway", {}},
      {103, "complexGateway", {}},
      {104, "eventBasedGateway", {}},
      {105, "intermediateCatchEvent", {"messageEventDefinition"}},
      {106, "intermediateCatchEvent", {"conditionalEventDefinition"}},
      {107, "intermediateThrowEvent", {}},
      {108, "intermediateThrowEvent", {"signalEventDefinition"}},
      {109, "intermediateThrowEvent", {"escalationEventDefinition"}},
      {110, "intermediateCatchEvent", four},
      {111, "intermediateThrowEvent", four},
      {112, "intermediateCatchEvent", four},
      {113, "intermediateThrowEvent", {"compensateEventDefinition"}},
      {114, "userTask", {}},
      {115, "userTask", {}},
      {116, "userTask", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("code " + std::to_string(row.code));
    // A fresh model per row keeps the tested node the sole content of the main process, so the
    // first and last lines of the process body are its own start and end tags.
    JSONProcess model;
    addElement(model, "X", row.code, 10, 10).name = "Node";
    std::string body = processBody(exportChecked(model));
    std::vector<std::string> lines = splitLines(body);
    // This has to be an ASSERT: front() and back() on an empty vector are undefined behaviour, and
    // a node that was not written at all would lead there.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(tagOf(lines.front()), row.tag);
    EXPECT_EQ(lines.back(), "    </" + row.tag + ">");
    std::vector<std::string> definitions;
    for (const std::string& line : lines) {
      // The blank after the word matters. It matches start tags, which go on with an id attribute,
      // and skips "</conditionalEventDefinition>", which would otherwise count that definition
      // twice.
      if (line.find("EventDefinition ") != std::string::npos) definitions.push_back(tagOf(line));
    }
    EXPECT_EQ(definitions, row.definitions);
  }
}

TEST(BPMNExporterNodeTest, StartTagAttributesByCodeAndMarkers) {
  // A case here is a code plus the changes setUp makes to the finished element, so that markers
  // such as join or adhoc can be combined with a code. The expected tag is compared whole, which
  // fixes the order of the attributes too.
  struct Row {
    const char* description;
    int code;
    std::function<void(JSONElement&)> setUp;
    std::string startTag;
  };
  // Rows that need no change still need something to call, because calling an empty std::function
  // throws std::bad_function_call.
  auto none = [](JSONElement&) {};
  // The rows come in contrasts. Without join, gateway 98 is Mixed while 96 and 97 are Diverging,
  // and 103 gets no direction even with join set. The adhoc marker changes the tag for 23 and 11
  // but leaves 33 a transaction. Codes 94 and -1 drop the name they were given.
  const Row rows[] = {
      {"task with a name", 1, [](JSONElement& e) { e.name = "A & B"; }, "<userTask id=\"Id_1\" name=\"A &amp; B\">"},
      {"task without a name", 1, none, "<userTask id=\"Id_1\">"},
      {"annotation never named", 94, [](JSONElement& e) { e.name = "n"; }, "<textAnnotation id=\"Id_1\">"},
      {"text node never named", -1, [](JSONElement& e) { e.name = "n"; }, "<morvanta:Text id=\"Id_1\">"},
      {"interrupting start", 0, none, "<startEvent id=\"Id_1\" isInterrupting=\"true\">"},
      {"non-interrupting start", 5, [](JSONElement& e) { e.options->noInterrupt = true; },
       "<startEvent id=\"Id_1\" isInterrupting=\"false\">"},
      {"parallel multiple start", 27, none, "<startEvent id=\"Id_1\" parallelMultiple=\"true\" isInterrupting=\"true\">"},
      {"parallel multiple catch", 110, none, "<intermediateCatchEvent id=\"Id_1\" parallelMultiple=\"true\">"},
      {"data collection", 37, none, "<dataObject id=\"Id_1\" isCollection=\"true\">"},
      {"collection input", 38, none, "<task id=\"Id_1\" isCollection=\"true\">"},
      {"exclusive gateway", 96, none, "<exclusiveGateway id=\"Id_1\" gatewayDirection=\"Diverging\">"},
      {"joining exclusive gateway", 96, [](JSONElement& e) { e.options->join = true; },
       "<exclusiveGateway id=\"Id_1\" gatewayDirection=\"Converging\">"},
      {"inclusive gateway", 97, none, "<inclusiveGateway id=\"Id_1\" gatewayDirection=\"Diverging\">"},
      {"parallel gateway", 98, none, "<parallelGateway id=\"Id_1\" gatewayDirection=\"Mixed\">"},
      {"joining parallel gateway", 98, [](JSONElement& e) { e.options->join = true; },
       "<parallelGateway id=\"Id_1\" gatewayDirection=\"Converging\">"},
      {"complex gateway", 103, [](JSONElement& e) { e.options->join = true; }, "<complexGateway id=\"Id_1\">"},
      {"exclusive event gateway", 101, none,
       "<eventBasedGateway id=\"Id_1\" instantiate=\"true\" eventGatewayType=\"Exclusive\">"},
      {"parallel event gateway", 102, none,
       "<eventBasedGateway id=\"Id_1\" instantiate=\"true\" eventGatewayType=\"Parallel\">"},
      {"event gateway", 104, none, "<eventBasedGateway id=\"Id_1\" instantiate=\"false\" eventGatewayType=\"Exclusive\">"},
      {"event sub-process", 34, none, "<subProcess id=\"Id_1\" triggeredByEvent=\"true\">"},
      {"ad-hoc sub-process", 23, [](JSONElement& e) { e.options->adhoc = true; }, "<adHocSubProcess id=\"Id_1\">"},
      // The import reads an ad-hoc sub-process as code 11 with the marker.
      {"imported ad-hoc sub-process", 11, [](JSONElement& e) { e.options->adhoc = true; },
       "<adHocSubProcess id=\"Id_1\">"},
      {"call activity", 11, none, "<callActivity id=\"Id_1\">"},
      {"ad-hoc marker elsewhere", 33, [](JSONElement& e) { e.options->adhoc = true; }, "<transaction id=\"Id_1\">"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.description);
    JSONProcess model;
    JSONElement& element = addElement(model, "X", row.code, 10, 10);
    row.setUp(element);
    // Numbering is applied to the cut-out body and not to the whole document, so the node is Id_1
    // here. The definitions and process ids in front of it are already gone.
    std::vector<std::string> lines = splitLines(numberIds(processBody(exportChecked(model))));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "    " + row.startTag);
  }
}

// Compares what stands between a node's start and end tags, so a child that is missing, extra or
// out of order fails alike. An empty expected body means that the two tags follow each other
// directly.
TEST(BPMNExporterNodeTest, ChildrenOfNodesInTheirOrder) {
  struct Row {
    const char* description;
    int code;
    std::function<void(JSONElement&)> setUp;
    std::string body;
  };
  auto none = [](JSONElement&) {};
  // Some rows show what is left out. A data object ignores its loop marker, the marked flag gives
  // a block for code 96 but not for 97, and a call activity drops its child model. Others fix the
  // order: documentation comes before the state or text, and custom attributes before the
  // extension block.
  const Row rows[] = {
      {"multi-instance wins over loop", 1,
       [](JSONElement& e) {
         // Both markers are set on purpose. The expected body holds the multi-instance element
         // alone, so loop must be looked at only when multiInstance is not set.
         e.options->multiInstance = true;
         e.options->loop = true;
       },
       "      <multiInstanceLoopCharacteristics isSequential=\"false\"/>\n"},
      {"standard loop", 1, [](JSONElement& e) { e.options->loop = true; }, "      <standardLoopCharacteristics/>\n"},
      {"data object: state only", 93,
       [](JSONElement& e) {
         e.info = "i";
         e.options->loop = true;
       },
       "      <documentation>i</documentation>\n      <dataState id=\"Id_2\"/>\n"},
      {"image with empty data", -2, [](JSONElement& e) { e.image = ""; },
       "      <morvanta:ImageBlob></morvanta:ImageBlob>\n"},
      {"image data escaped", -2, [](JSONElement& e) { e.image = "data:a<b"; },
       "      <morvanta:ImageBlob>data:a&lt;b</morvanta:ImageBlob>\n"},
      {"text node", -1, [](JSONElement& e) { e.info = "two\nlines"; },
       "      <documentation>two&#10;lines</documentation>\n      <text>two&#10;lines</text>\n"},
      {"link event names its definition", 15, none,
       "      <linkEventDefinition id=\"Id_2\" name=\"\"/>\n"},
      {"conditional definition spans three lines", 106, none,
       "      <conditionalEventDefinition id=\"Id_2\">\n"
       "          <condition id=\"Id_3\"/>\n"
       "      </conditionalEventDefinition>\n"},
      {"data input: custom element", 35, none,
       "      <morvanta:ExtensionElements>\n"
       "        <morvanta:CustomElement type=\"dataInput\"/>\n"
       "      </morvanta:ExtensionElements>\n"},
      {"marked exclusive gateway", 96, [](JSONElement& e) { e.options->marked = true; },
       "      <morvanta:ExtensionElements>\n"
       "        <morvanta:CustomAttribute name=\"marked\" value=\"true\"/>\n"
       "      </morvanta:ExtensionElements>\n"},
      {"marked inclusive gateway: no block", 97, [](JSONElement& e) { e.options->marked = true; }, ""},
      {"transaction task: attributes, then custom element", 10,
       [](JSONElement& e) {
         // Two attributes share one CustomAttributes block as name and value pairs in list order,
         // rather than each getting a block of its own.
         e.attributes->push_back(std::make_unique<JSONAttribute>("colour", "red"));
         e.attributes->push_back(std::make_unique<JSONAttribute>("size", "10"));
       },
       "      <morvanta:CustomAttributes>\n"
       "        <morvanta:AttributeName>colour</morvanta:AttributeName>\n"
       "        <morvanta:AttributeValue>red</morvanta:AttributeValue>\n"
       "        <morvanta:AttributeName>size</morvanta:AttributeName>\n"
       "        <morvanta:AttributeValue>10</morvanta:AttributeValue>\n"
       "      </morvanta:CustomAttributes>\n"
       "      <morvanta:ExtensionElements>\n"
       "        <morvanta:CustomElement type=\"transaction\"/>\n"
       "      </morvanta:ExtensionElements>\n"},
      {"call activity has no body", 11,
       [](JSONElement& e) { addElement(addChildModel(e, "c"), "inner", 1, 0, 0); }, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.description);
    JSONProcess model;
    JSONElement& element = addElement(model, "X", row.code, 10, 10);
    row.setUp(element);
    std::string document = exportChecked(model);
    std::vector<std::string> lines = splitLines(numberIds(processBody(document)));
    // At least two lines are needed, the start and end tags, before the lines between them can be
    // taken.
    ASSERT_GE(lines.size(), 2u);
    std::string inner;
    // The first and last lines are skipped, and the newline that splitLines removed is put back.
    // For a node with nothing inside there are two lines, i starts at 1, 1 + 1 < 2 is false, and
    // inner stays empty.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) inner += lines[i] + "\n";
    EXPECT_EQ(inner, row.body);
  }
}

// The list mixes data nodes with tasks: A, D1, B, D2, N. The expected names show D1 and D2 moved
// to the front in their own order and the tasks after them in theirs. The annotation and its
// association come after the sequence flow.
TEST(BPMNExporterNodeTest, DataNodesComeFirstAndArtifactsAreNotListedAsFlows) {
  JSONProcess model;
  addElement(model, "A", 1, 0, 0).name = "A";
  addElement(model, "D1", 93, 0, 0).name = "D1";
  addElement(model, "B", 1, 0, 0).name = "B";
  addElement(model, "D2", 35, 0, 0).name = "D2";
  addElement(model, "N", 94, 0, 0);
  addBinding(model, "D1", "A");
  addBinding(model, "A", "N");
  addBinding(model, "A", "B");
  addBinding(model, "A", "B");
  std::string document = exportChecked(model);
  std::vector<std::string> names;
  for (const std::string& line : splitLines(processBody(document))) {
    // Picks the start tags that are direct children of the process. Those lines have "<" right
    // after four blanks, while deeper lines have a fifth blank there, and a "/" at index 5 marks
    // an end tag. Elements without a name contribute an empty string, which gives the three at the
    // end of the expected list.
    if (line.rfind("    <", 0) == 0 && line[5] != '/') names.push_back(attributeOf(line, "name"));
  }
  // Then the one sequence flow, the annotation and its association.
  EXPECT_EQ(names, (std::vector<std::string>{"D1", "D2", "A", "B", "", "", ""}));
  // A lists only the first of the two A->B bindings, and neither artifact binding.
  std::string a = numberIds(linesWith(processBody(document), "<outgoing>"));
  // A has three bindings going out, to N, B and B again, and takes one in from D1. Only one
  // outgoing line may remain; D1 to A appears as the single data input association, and A to N as
  // an association that neither end lists.
  EXPECT_EQ(countOf(a, "<outgoing>"), 1);
  EXPECT_EQ(countOf(linesWith(document, "<incoming>"), "<incoming>"), 1);
  EXPECT_EQ(countOf(document, "<dataInputAssociation "), 1);
}

// --- boundary events -----------------------------------------------------------------------

TEST(BPMNExporterBoundaryTest, DefinitionsAndAttributesByTypeCode) {
  // The numbers start at 3 because the host is Id_1 and the event Id_2. The conditional definition
  // takes two of them, Id_6 for itself and Id_7 for its condition. The definitions stand at the
  // same indentation as the boundaryEvent tag, unlike those of events that are not attached.
  const std::string four =
      "    <messageEventDefinition id=\"Id_3\"/>\n"
      "    <timerEventDefinition id=\"Id_4\"/>\n"
      "    <signalEventDefinition id=\"Id_5\"/>\n"
      "    <conditionalEventDefinition id=\"Id_6\">\n"
      "        <condition id=\"Id_7\"/>\n"
      "    </conditionalEventDefinition>\n";
  struct Row {
    int code;
    std::string attributes;
    std::string definitions;
  };
  // Being attached changes more than the tag. Codes 108 and 111 have definitions as events of
  // their own but none here, while 114 and 115 get theirs only here. Codes 110 and 112 share the
  // four definitions and differ in the parallelMultiple attribute.
  const Row rows[] = {
      {13, "", "    <signalEventDefinition id=\"Id_3\"/>\n"},
      {14, "", "    <timerEventDefinition id=\"Id_3\"/>\n"},
      {105, "", "    <messageEventDefinition id=\"Id_3\"/>\n"},
      {106, "",
       "    <conditionalEventDefinition id=\"Id_3\">\n"
       "        <condition id=\"Id_4\"/>\n"
       "    </conditionalEventDefinition>\n"},
      {109, "", "    <escalationEventDefinition id=\"Id_3\"/>\n"},
      {113, "", "    <compensateEventDefinition id=\"Id_3\"/>\n"},
      {114, "", "    <cancelEventDefinition id=\"Id_3\"/>\n"},
      {115, "", "    <errorEventDefinition id=\"Id_3\"/>\n"},
      {110, " parallelMultiple=\"true\"", four},
      {112, "", four},
      {107, "", ""},
      {108, "", ""},
      {111, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("code " + std::to_string(row.code));
    JSONProcess model;
    addElement(model, "H", 1, 0, 0, 100, 80);
    addElement(model, "E", row.code, 80, 60, 40, 40).attachedToId = "H";
    std::string body = numberIds(processBody(exportChecked(model)));
    // The text is compared from the boundary event to the end of the process body. That works
    // because the host is the only other node and there are no flows, so nothing may follow the
    // event. The ASSERT below is needed since substr with npos throws.
    std::size_t start = body.find("    <boundaryEvent ");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(body.substr(start), "    <boundaryEvent id=\"Id_2\" name=\"\" attachedToRef=\"Id_1\"" + row.attributes +
                                      ">\n" + row.definitions + "    </boundaryEvent>\n");
  }
}

// E2 is added before E1, but its host H2 comes after H1. The expected order, first and then
// second, shows that the hosts' order decides and not the order of the events themselves.
TEST(BPMNExporterBoundaryTest, GroupedByHostInHostOrderWithCustomAttributesOnly) {
  JSONProcess model;
  addElement(model, "H1", 1, 0, 0).name = "H1";
  addElement(model, "H2", 1, 200, 0).name = "H2";
  JSONElement& second = addElement(model, "E2", 14, 210, 50);
  second.attachedToId = "H2";
  second.name = "second";
  JSONElement& first = addElement(model, "E1", 14, 10, 50);
  first.attachedToId = "H1";
  first.name = "first";
  first.attributes->push_back(std::make_unique<JSONAttribute>("k", "v"));
  std::string body = numberIds(processBody(exportChecked(model)));
  std::size_t e1 = body.find("name=\"first\"");
  std::size_t e2 = body.find("name=\"second\"");
  ASSERT_NE(e1, std::string::npos);
  ASSERT_NE(e2, std::string::npos);
  EXPECT_LT(e1, e2);
  EXPECT_NE(body.find("    </boundaryEvent>\n"), std::string::npos);
  // An attribute on a boundary event is written with the same CustomAttributes block as on any
  // other node, one level deeper than the event's tag. The check after it makes sure that no
  // extension block comes with it.
  EXPECT_NE(body.find("      <morvanta:CustomAttributes>\n"
                      "        <morvanta:AttributeName>k</morvanta:AttributeName>\n"),
            std::string::npos);
  EXPECT_EQ(body.find("ExtensionElements"), std::string::npos);
}

// A boundary event that names no host in the document would point nowhere:
// it is left out, with its shape.
TEST(BPMNExporterBoundaryTest, EventWithoutWrittenHostIsLeftOut) {
  // Each case builds an event whose attachedToId leads to no host that can carry it. The count at
  // the end shows that the event is gone; exportChecked shows that nothing else in the document
  // still refers to it.
  struct Row {
    const char* description;
    std::function<void(JSONProcess&)> build;
  };
  const Row rows[] = {
      {"host id names nothing", [](JSONProcess& m) {
         addElement(m, "E", 14, 0, 0).attachedToId = "nobody";
       }},
      {"host inside a call activity, which has no body", [](JSONProcess& m) {
         JSONElement& call = addElement(m, "C", 11, 0, 0, 300, 200);
         JSONProcess& inner = addChildModel(call, "c");
         addElement(inner, "T", 1, 10, 10);
         // This host does exist in the model, but a call activity is written without its body.
         // Finding the id is therefore not enough: the host itself must be written.
         addElement(inner, "E", 14, 20, 50).attachedToId = "T";
       }},
      {"host is itself attached", [](JSONProcess& m) {
         addElement(m, "T", 1, 0, 0);
         addElement(m, "E1", 14, 0, 50).attachedToId = "T";
         // T carries E1, but E1 is a boundary event and cannot carry another one. So E1 is written
         // and E2 is not, which is why this case expects one event where the others expect none.
         addElement(m, "E2", 14, 0, 90).attachedToId = "E1";
       }},
      {"inside a body, host names nothing", [](JSONProcess& m) {
         JSONElement& sub = addElement(m, "S", 23, 0, 0, 300, 200);
         addElement(addChildModel(sub, "c"), "E", 14, 20, 50).attachedToId = "ghost";
       }},
      {"connected to a task, so that the task must not list the flows", [](JSONProcess& m) {
         addElement(m, "T", 1, 200, 0).name = "T";
         addElement(m, "E", 14, 0, 0).attachedToId = "nobody";
         // One binding in each direction, so that both an incoming and an outgoing line of T would
         // name a flow. With E left out neither flow is written, and T must drop both lines as
         // well.
         addBinding(m, "E", "T");
         addBinding(m, "T", "E");
       }},
      {"lane flowNodeRef of an event whose host is missing", [](JSONProcess& m) {
         addElement(m, "P", 7, 0, 0, 600, 200);
         JSONElement& lane = addElement(m, "L", 8, 25, 0, 575, 200);
         lane.poolId = "P";
         // The event lies inside the lane's box and would be listed as a member by its position
         // alone. The lane must leave out the flowNodeRef along with the event.
         addElement(m, "E", 14, 50, 50).attachedToId = "gone";
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.description);
    JSONProcess model;
    row.build(model);
    std::string document = exportChecked(model);
    // The description is turned into a std::string for the comparison, because == between two char
    // pointers compares addresses and not text.
    int attachedEvents = row.description == std::string("host is itself attached") ? 1 : 0;
    EXPECT_EQ(countOf(document, "<boundaryEvent "), attachedEvents);
  }
}

// --- processes, lanes, collaboration -----------------------------------------------------------

TEST(BPMNExporterProcessTest, PoolsGiveProcessesAndParticipantsInListOrder) {
  // The main process and the pools come in different orders in the two lists. Processes start with
  // the main one, M, First, Second, while participants put it last, First, Second, M. Hence
  // participant 0 belongs to process 1 and participant 2 to process 0.
  JSONProcess model;
  model.name = "M";
  JSONElement& first = addElement(model, "P1", 7, 0, 0, 500, 200);
  first.name = "First";
  JSONElement& second = addElement(model, "P2", 7, 0, 300, 500, 200);
  second.name = "Second";
  second.options->collapsed = true;
  addAttribute(second, "owner", "ops");
  addElement(model, "T", 1, 10, 310);
  std::string document = numberIds(exportChecked(model));
  std::vector<std::string> processes = splitLines(linesWith(document, "  <process "));
  // The number of lines is asserted before the vector is indexed, so that a missing process ends
  // the test instead of reading past the end.
  ASSERT_EQ(processes.size(), 3u);
  EXPECT_EQ(attributeOf(processes[0], "name"), "M");
  EXPECT_EQ(attributeOf(processes[1], "name"), "First");
  EXPECT_EQ(attributeOf(processes[2], "name"), "Second");
  std::vector<std::string> participants = splitLines(linesWith(document, "<participant "));
  ASSERT_EQ(participants.size(), 3u);
  EXPECT_EQ(attributeOf(participants[0], "processRef"), attributeOf(processes[1], "id"));
  EXPECT_NE(attributeOf(participants[0], "id"), attributeOf(processes[1], "id"));
  // A collapsed pool's participant names no process; its process is written all the same.
  EXPECT_EQ(participants[1].find("processRef"), std::string::npos);
  EXPECT_EQ(attributeOf(participants[2], "processRef"), attributeOf(processes[0], "id"));
  EXPECT_EQ(attributeOf(participants[2], "name"), "M");
  // Lane-less pools still get their lane set; the task lies in the second pool.
  EXPECT_EQ(countOf(document, "<laneSet "), 2);
  // Id_1 is the definitions element, Id_2 and Id_3 the main and the first pool's process, which
  // leaves Id_4 for the first lane set. It is written as a start and an end tag even though the
  // pool has no lanes.
  EXPECT_NE(processBody(document, 1).find("    <laneSet id=\"Id_4\">\n    </laneSet>\n"), std::string::npos);
  EXPECT_EQ(tagOf(splitLines(processBody(document, 2))[2]), "userTask");
  EXPECT_NE(document.find("    <participant id=\"Id_10\" name=\"Second\">\n"
                          "      <morvanta:CustomAttributes>\n"),
            std::string::npos);
}

TEST(BPMNExporterProcessTest, LanesBySequenceWithTheirMembersByPosition) {
  JSONProcess model;
  addElement(model, "P", 7, 0, 0, 600, 300);
  // The list order is deliberately not the sequence order, and L-b1 and L-b2 share sequence 1.
  // They are expected to keep their list order, so sorting the lanes has to be stable.
  const struct {
    const char* id;
    int sequence;
  } lanes[] = {{"L-c", 2}, {"L-a", 0}, {"L-b1", 1}, {"L-b2", 1}};
  for (const auto& lane : lanes) {
    // All lanes start at y 0 with width 0 and get their place from relinking. With a height of 60
    // the fourth in sequence, L-c, covers y 180 to 240, so the task at y 190 is its member
    // although L-c was added first.
    JSONElement& element = addElement(model, lane.id, 8, 0, 0, 0, 60);
    element.name = lane.id;
    element.poolId = "P";
    element.sequence = lane.sequence;
  }
  // After relinking the lanes lie at y 0, 60, 120, 180 in sequence order.
  addElement(model, "in-a", 1, 100, 10).name = "task";
  addElement(model, "group-a", 95, 100, 20, 50, 20);
  addElement(model, "note-a", 94, 200, 30).info = "n";
  addElement(model, "in-c", 1, 100, 190).name = "task";
  // Index 0 is the pool and index 1 the first lane added, L-c. Adding elements in front of it
  // would shift the index and put the documentation on another element.
  JSONElement& info = *model.elements->at(1);  // L-c
  info.info = "doc";
  std::string document = numberIds(exportChecked(model));
  std::vector<std::string> names;
  // The blank in "<lane " keeps "<laneSet " lines out of the result, which would add empty names
  // to the list.
  for (const std::string& line : splitLines(linesWith(document, "<lane "))) names.push_back(attributeOf(line, "name"));
  EXPECT_EQ(names, (std::vector<std::string>{"L-a", "L-b1", "L-b2", "L-c"}));
  std::string body = processBody(document, 1);
  std::size_t laneA = body.find("name=\"L-a\"");
  std::size_t laneB1 = body.find("name=\"L-b1\"");
  // Cuts out the text from one lane's name to the next, so that the members counted are those of
  // L-a alone. The order of the find calls relies on L-b1 directly following L-a, which the
  // comparison of the names has checked.
  std::string laneAText = body.substr(laneA, laneB1 - laneA);
  EXPECT_EQ(countOf(laneAText, "<flowNodeRef>"), 2);  // the task and the note, not the group
  EXPECT_NE(laneAText.find("        <childLaneSet id="), std::string::npos);
  EXPECT_LT(laneAText.find("<flowNodeRef>"), laneAText.find("<childLaneSet"));
  std::size_t laneC = body.find("name=\"L-c\"");
  // L-c is the last lane, so its text ends at the lane set's end tag. A childLaneSet here is a
  // single self-closed tag and cannot be mistaken for that end.
  EXPECT_EQ(countOf(body.substr(laneC, body.find("</laneSet>") - laneC), "<flowNodeRef>"), 1);
  EXPECT_NE(body.find("name=\"L-c\">\n        <documentation>doc</documentation>\n"), std::string::npos);
}

TEST(BPMNExporterProcessTest, DataStoresOnlyForRootReferences) {
  JSONProcess model;
  addElement(model, "R1", 91, 0, 0).name = "One";
  JSONElement& second = addElement(model, "R2", 91, 200, 0);
  second.name = "Two";
  second.info = "kept";
  JSONElement& sub = addElement(model, "S", 23, 0, 200, 300, 200);
  addElement(addChildModel(sub, "c"), "R3", 91, 10, 10).name = "Inner";
  std::string document = numberIds(exportChecked(model));
  // Searching for "dataStore" also finds the references, but not the dataState and documentation
  // lines between them, so the gaps in the numbers are expected: Id_3 and Id_5 are the states of
  // the two stores, Id_6 the process and Id_9 the sub-process. The stores come before the process
  // that refers to them.
  EXPECT_EQ(linesWith(semanticPart(document), "dataStore"),
            "  <dataStore id=\"Id_2\" name=\"One\">\n"
            "  </dataStore>\n"
            "  <dataStore id=\"Id_4\" name=\"Two\">\n"
            "  </dataStore>\n"
            "    <dataStoreReference id=\"Id_7\" name=\"One\" dataStoreRef=\"Id_2\">\n"
            "    </dataStoreReference>\n"
            "    <dataStoreReference id=\"Id_8\" name=\"Two\" dataStoreRef=\"Id_4\">\n"
            "    </dataStoreReference>\n"
            // No top-level store for a nested reference, and no empty reference.
            "      <dataStoreReference id=\"Id_10\" name=\"Inner\">\n"
            "      </dataStoreReference>");
  EXPECT_NE(document.find("  <dataStore id=\"Id_4\" name=\"Two\">\n    <documentation>kept</documentation>\n"
                          "    <dataState id=\"Id_5\"/>\n"),
            std::string::npos);
}

// --- identifiers --------------------------------------------------------------------------------

TEST(BPMNExporterIdTest, EveryIdIsFreshAndNoModelIdIsWritten) {
  JSONProcess model;
  // All ids in this model start with "mdl-", which none of its names contain, so a single search
  // shows whether a model id has slipped into the document.
  model.id = "mdl-root";
  addElement(model, "mdl-a", 1, 0, 0).name = "a";
  addElement(model, "mdl-b", 1, 200, 0).name = "b";
  addElement(model, "mdl-a", 1, 400, 0).name = "a again";
  addBinding(model, "mdl-a", "mdl-b");
  std::string first = exportChecked(model);
  std::string second = exportChecked(model);
  EXPECT_EQ(first.find("mdl-"), std::string::npos);
  // Both exports come from one unchanged model. They differ because ids are made afresh for each
  // run, and must be equal again once the ids are numbered. Tests that compare two exports
  // therefore pass both through numberIds first.
  EXPECT_NE(first, second);
  EXPECT_EQ(numberIds(first), numberIds(second));
  std::regex ids("id=\"([^\"]*)\"");
  for (std::sregex_iterator it(first.begin(), first.end(), ids), end; it != end; ++it) {
    // The pattern is that of a random UUID: a 4 in front of the third group and 8, 9, a or b in
    // front of the fourth. The Id_ prefix is needed because an XML id may not begin with a digit,
    // as a bare UUID often would.
    EXPECT_TRUE(std::regex_match((*it)[1].str(),
                                 std::regex("Id_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << (*it)[1];
  }
  // Two objects with one model id are two elements; the flow names the one the look-up finds.
  std::vector<std::string> lines = splitLines(processBody(first));
  int a = findLine(lines, "name", "a");
  // findLine gives an index, which is checked against 0 before it is used. The flow must start at
  // "a again", the later of the two elements, so the last element with an id wins the look-up. The
  // tests on shared ids further down rest on the same rule.
  int again = findLine(lines, "name", "a again");
  ASSERT_GE(a, 0);
  ASSERT_GE(again, 0);
  EXPECT_NE(attributeOf(lines[a], "id"), attributeOf(lines[again], "id"));
  std::string flow = linesWith(first, "<sequenceFlow ");
  EXPECT_EQ(attributeOf(flow, "sourceRef"), attributeOf(lines[again], "id"));
}

// Ids, numbers and fixed words are written without the escaping scan: each
// must come out as the escaping writer gives it.
TEST(BPMNExporterIdTest, PlainValuesNeedNoEscaping) {
  // The writing methods are called directly here, on an exporter over an empty model. take() is
  // called after each write, so that the next comparison sees just the one attribute written
  // since.
  JSONProcess model;
  ExportRun run(model);
  BPMNExporter& exporter = run.exporter();
  std::vector<std::string> values{"true", "false", "Verdana", std::string(BPMNDiagramExporter::kDcNamespace),
                                  std::string(BPMNDiagramExporter::kDiNamespace),
                                  std::string(BPMNDiagramExporter::kDiagramNamespace)};
  // Fresh ids are random, so a single one would show little; 200 of them vary the digits. The
  // fixed words and the namespaces complete the values that go through the plain writer.
  for (int i = 0; i < 200; ++i) values.push_back(BPMNExporter::freshId());
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    exporter.writeAttribute("v", value);
    const std::string escaped = run.take();
    exporter.writePlainAttribute("v", value);
    EXPECT_EQ(run.take(), escaped);
  }
  // The extremes matter for the sign and the length. INT32_MIN has a magnitude that does not fit
  // into an int32_t, so a conversion that negates the number first would go wrong there.
  for (std::int32_t number : {0, -1, 40, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(number);
    exporter.writeAttribute("n", number);
    EXPECT_EQ(run.take(), " n=\"" + std::to_string(number) + "\"");
  }
}

// Bindings with the same two ends are told apart by object, not by content: first and repeat are
// equal in their ids and get different answers. The reversed pair is a connection of its own.
// Repeats inside a sub-process are not marked, since the search covers the root's bindings.
TEST(BPMNExporterIdTest, DuplicateBindingsAreTheRepeatsOfRootPairs) {
  JSONProcess model;
  addElement(model, "A", 1, 0, 0);
  addElement(model, "B", 1, 200, 0);
  JSONElement& sub = addElement(model, "S", 23, 0, 200, 300, 200);
  JSONProcess& inner = addChildModel(sub, "c");
  addElement(inner, "X", 1, 10, 10);
  addElement(inner, "Y", 1, 150, 10);
  JSONBinding& first = addBinding(model, "A", "B");
  JSONBinding& repeat = addBinding(model, "A", "B");
  JSONBinding& back = addBinding(model, "B", "A");
  JSONBinding& innerFirst = addBinding(inner, "X", "Y");
  JSONBinding& innerRepeat = addBinding(inner, "X", "Y");
  // An exporter that is made directly gets its model relinked here, before the search for repeats,
  // which resolves the ends of the bindings to elements.
  model.updateRelatives();
  std::ostringstream out;
  BPMNExporter exporter(model, out);
  exporter.findDuplicateBindings();
  EXPECT_FALSE(exporter.isDuplicate(first));
  EXPECT_TRUE(exporter.isDuplicate(repeat));
  EXPECT_FALSE(exporter.isDuplicate(back));
  EXPECT_FALSE(exporter.isDuplicate(innerFirst));
  EXPECT_FALSE(exporter.isDuplicate(innerRepeat));
  EXPECT_EQ(out.str(), "");
}

// A pool end is written under its participant id and an id held by two
// elements names one of them: repeats are found by the written ends.
TEST(BPMNExporterIdTest, DuplicateBindingsMatchPoolEndsAndSharedIds) {
  struct Row {
    const char* from;
    const char* to;
    bool duplicate;
  };
  // B to P occurs twice and the second is the repeat, while P to B counts as new because direction
  // matters. A to C is repeated too, although two elements carry the id C: both bindings resolve
  // to the same one of them.
  const Row rows[] = {
      {"B", "P", false}, {"B", "P", true}, {"P", "B", false}, {"A", "C", false}, {"A", "C", true},
  };
  JSONProcess model;
  addElement(model, "P", 7, 0, 0, 600, 300);
  addElement(model, "A", 1, 50, 50);
  addElement(model, "B", 1, 0, 400);
  addElement(model, "C", 1, 200, 400);
  addElement(model, "C", 1, 400, 400);
  std::vector<JSONBinding*> bindings;
  // All bindings are added before the search runs, and pointers are kept in row order so that
  // bindings[i] can be checked against rows[i].
  for (const Row& row : rows) bindings.push_back(&addBinding(model, row.from, row.to));
  model.updateRelatives();
  std::ostringstream out;
  BPMNExporter exporter(model, out);
  exporter.findDuplicateBindings();
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    SCOPED_TRACE(std::to_string(i) + ": " + rows[i].from + " -> " + rows[i].to);
    EXPECT_EQ(exporter.isDuplicate(*bindings[i]), rows[i].duplicate);
  }
}

// --- failures -----------------------------------------------------------------------------------

TEST(BPMNExporterFailureTest, BrokenModelsFailCleanly) {
  // outputEmpty tells when the failure is noticed. True means that the model is rejected before
  // the first byte is written; false means that the fault comes up while nodes are being written,
  // so the start of a document is already in the stream.
  struct Row {
    const char* description;
    std::function<void(JSONProcess&)> build;
    bool outputEmpty;
  };
  // The missing parts are optional or pointer members that the export needs. Reading one must end
  // in a LintavoError, which callers can catch, and not in another exception or a crash. An
  // annotation's name is required as well, although its tag leaves it out.
  const Row rows[] = {
      {"root binding to a missing element", [](JSONProcess& m) {
         addElement(m, "A", 1, 0, 0);
         // A root binding is checked before any output. The same mistake inside a sub-process, in
         // the last row, is met only when that body is reached, and so leaves a partial document.
         addBinding(m, "A", "missing");
       }, true},
      {"root binding from an absent id", [](JSONProcess& m) {
         addElement(m, "A", 1, 0, 0);
         addBinding(m, "A", "A").fromElementId.reset();
       }, true},
      {"binding end without a type code", [](JSONProcess& m) {
         addElement(m, "A", 1, 0, 0).type.reset();
         addBinding(m, "A", "A");
       }, true},
      {"node without options", [](JSONProcess& m) { addElement(m, "A", 1, 0, 0).options.reset(); }, false},
      {"node without a name", [](JSONProcess& m) { addElement(m, "A", 1, 0, 0).name.reset(); }, false},
      {"annotation without a name, which it never writes", [](JSONProcess& m) {
         addElement(m, "A", 94, 0, 0).name.reset();
       }, false},
      {"node without an info", [](JSONProcess& m) { addElement(m, "A", 93, 0, 0).info.reset(); }, false},
      {"node without a loop marker", [](JSONProcess& m) { addElement(m, "A", 1, 0, 0).options->loop.reset(); },
       false},
      {"start event without noInterrupt", [](JSONProcess& m) {
         addElement(m, "A", 0, 0, 0).options->noInterrupt.reset();
       }, false},
      {"custom attribute without a value", [](JSONProcess& m) {
         JSONElement& a = addElement(m, "A", 1, 0, 0);
         a.attributes->push_back(std::make_unique<JSONAttribute>("k", std::nullopt));
       }, false},
      {"absent custom attribute entry", [](JSONProcess& m) {
         addElement(m, "A", 1, 0, 0).attributes->push_back(nullptr);
       }, false},
      {"nested binding to a missing element", [](JSONProcess& m) {
         JSONElement& sub = addElement(m, "S", 23, 0, 0, 300, 200);
         JSONProcess& inner = addChildModel(sub, "c");
         addElement(inner, "X", 1, 10, 10);
         addBinding(inner, "X", "nowhere");
       }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.description);
    JSONProcess model;
    row.build(model);
    std::ostringstream out;
    EXPECT_THROW(BPMNExporter::exportTo(model, out), LintavoError);
    // Checked after the throw. exportTo gathers its output in blocks, so this also shows that the
    // part gathered up to the failure is handed over and not thrown away.
    EXPECT_EQ(out.str().empty(), row.outputEmpty);
  }
}

TEST(BPMNExporterFailureTest, NestingBeyondTheLimitFailsWithoutDeepRecursion) {
  JSONProcess model;
  JSONProcess* current = &model;
  // The root is the first level, so this loop builds kMaxModelDepth + 6 levels, clearly past the
  // limit. The test on nesting at the limit builds exactly kMaxModelDepth.
  for (int depth = 0; depth < kMaxModelDepth + 5; ++depth) {
    JSONElement& sub = addElement(*current, "S" + std::to_string(depth), 23, 0, 0, 100, 100);
    sub.childProcess = std::make_unique<JSONProcess>();
    sub.childProcess->id = "";
    current = sub.childProcess.get();
  }
  std::ostringstream out;
  // EXPECT_THROW would check the type alone. The kind has to be looked at too, so that a model
  // which fails for some other reason does not pass.
  try {
    BPMNExporter::exportTo(model, out);
    ADD_FAILURE() << "the export went through";
  } catch (const LintavoError& error) {
    EXPECT_EQ(error.kind(), "ModelTooDeep");
  }
  // The depth must be checked before writing starts. If it were noticed on the way down, the
  // opening of the document would already be in the stream.
  EXPECT_EQ(out.str(), "");
}

TEST(BPMNExporterProcessTest, NestingAtTheLimitIsWrittenWhole) {
  JSONProcess model;
  JSONProcess* current = &model;
  // Starting at 1 counts the root as a level: kMaxModelDepth - 1 sub-processes and the root make
  // kMaxModelDepth levels. Each level has its own diagram, hence the two different counts below.
  for (int depth = 1; depth < kMaxModelDepth; ++depth) {
    JSONElement& sub = addElement(*current, "S" + std::to_string(depth), 23, 0, 0, 100, 100);
    current = &addChildModel(sub, "c" + std::to_string(depth));
  }
  addElement(*current, "deepest", 1, 10, 10).name = "deepest";
  std::string document = exportChecked(model);
  EXPECT_EQ(countOf(document, "<subProcess "), kMaxModelDepth - 1);
  EXPECT_EQ(countOf(document, "<BPMNDiagram "), kMaxModelDepth);
  EXPECT_EQ(countOf(document, "name=\"deepest\""), 1);
}

TEST(BPMNExporterProcessTest, NodeInOverlappingPoolsIsWrittenOnce) {
  JSONProcess model;
  addElement(model, "P1", 7, 0, 0, 400, 200);
  addElement(model, "P2", 7, 100, 0, 400, 200);
  // The task's corner at x 150, y 50 lies in both boxes, P1 from x 0 to 400 and P2 from 100 to
  // 500. The first pool in the list takes it, and its boundary event goes with it instead of
  // appearing once per pool.
  addElement(model, "T", 1, 150, 50).name = "shared";
  addElement(model, "E", 14, 160, 90).attachedToId = "T";
  std::string document = exportChecked(model);
  EXPECT_EQ(countOf(document, "<userTask "), 1);
  EXPECT_EQ(countOf(document, "<boundaryEvent "), 1);
  EXPECT_NE(processBody(document, 1).find("name=\"shared\""), std::string::npos);
}

// Which process an element goes to follows from the boxes of the pools, not
// from ids that several pools share or that a pool lacks; and no element is
// written twice.
TEST(BPMNExporterProcessTest, EveryElementIsWrittenOnceInThePoolThatHoldsIt) {
  // Where a named element must turn up. The name is searched as a whole attribute, so names have
  // to be unique within a row, and the pools are left unnamed so that their participants add no
  // further match.
  struct Placed {
    std::string name;
    int process;  // 0 the main process, n the n-th pool's
  };
  struct Row {
    const char* description;
    std::function<void(JSONProcess&)> build;
    std::vector<Placed> placed;
  };
  const Row rows[] = {
      {"pool without an id",
       [](JSONProcess& m) {
         // An empty pool id must not lead the exporter to take the pool for no pool at all. T lies
         // inside its box and belongs to process 1, and the binding to the element outside crosses
         // from one process to the other.
         addElement(m, "", 7, 0, 0, 600, 200);
         addElement(m, "T", 1, 100, 50).name = "inside";
         addElement(m, "B", 14, 120, 90, 40, 40).attachedToId = "T";
         m.elements->back()->name = "timer";
         addElement(m, "O", 1, 100, 500).name = "outside";
         addBinding(m, "T", "O");
       },
       {{"inside", 1}, {"timer", 1}, {"outside", 0}}},
      {"pool whose id is absent",
       [](JSONProcess& m) {
         addElement(m, "", 7, 0, 0, 600, 200).id.reset();
         addElement(m, "T", 1, 100, 50).name = "inside";
       },
       {{"inside", 1}}},
      {"two pools sharing an id",
       [](JSONProcess& m) {
         // Both pools answer to P, so an assignment by id would put the two tasks together. Their
         // boxes, y 0 to 200 and y 300 to 500, keep them apart.
         addElement(m, "P", 7, 0, 0, 600, 200);
         addElement(m, "P", 7, 0, 300, 600, 200);
         addElement(m, "T1", 1, 100, 50).name = "first";
         addElement(m, "T2", 1, 100, 350).name = "second";
         addBinding(m, "T1", "T1");
       },
       {{"first", 1}, {"second", 2}}},
      {"lane of two pools sharing an id goes with the pool its id finds",
       [](JSONProcess& m) {
         addElement(m, "P", 7, 0, 0, 600, 200);
         addElement(m, "P", 7, 0, 300, 600, 200);
         // The lane starts at y 0, inside the first pool's box, and is still expected in process
         // 2. A lane is tied to its pool by poolId, and of two elements with one id the look-up
         // finds the later.
         JSONElement& lane = addElement(m, "L", 8, 0, 0, 0, 200);
         lane.name = "lane";
         lane.poolId = "P";
         lane.sequence = 0;
       },
       {{"lane", 2}}},
      {"attached group is a boundary event only",
       [](JSONProcess& m) {
         addElement(m, "T", 1, 0, 0).name = "host";
         // Code 95 would normally be written as a group in the collaboration. With a host it is
         // expected in the main process, so attachedToId takes precedence over the code, and the
         // element must not show up in both places.
         addElement(m, "G", 95, 10, 40, 100, 100).attachedToId = "T";
         m.elements->back()->name = "group";
       },
       {{"host", 0}, {"group", 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.description);
    JSONProcess model;
    row.build(model);
    std::string document = exportChecked(model);
    for (const Placed& placed : row.placed) {
      SCOPED_TRACE(placed.name);
      std::string attribute = "name=\"" + placed.name + "\"";
      // Two counts are needed: the first finds an element that was written twice anywhere outside
      // the diagrams, the second one that was written once but in the wrong process.
      EXPECT_EQ(countOf(semanticPart(document), attribute), 1);
      EXPECT_EQ(countOf(processBody(document, placed.process), attribute), 1);
    }
  }
}

TEST(BPMNExporterFailureTest, WriterFailureIsReported) {
  JSONProcess model;
  addElement(model, "A", 1, 0, 0);
  std::ostringstream out;
  // A stream whose badbit is set ignores what is written to it and throws nothing by default. The
  // exporter has to look at the stream's state, or it would report success for an empty output.
  out.setstate(std::ios::badbit);
  EXPECT_THROW(BPMNExporter::exportTo(model, out), LintavoError);
}

// --- size ---------------------------------------------------------------------------------------

namespace {

// Two pools with a lane, tasks alternating between the main process and one
// pool, every tenth a data object, chained by bindings, with boundary events.
void buildLargeModel(JSONProcess& model, int count) {
  // The pools lie at y 100000 and 200000, far from the tasks at y 0, and are wide enough for x up
  // to count * 10. Pool Q stays empty.
  addElement(model, "P", 7, 0, 100000, 100000000, 1000);
  addElement(model, "Q", 7, 0, 200000, 100000000, 1000);
  JSONElement& lane = addElement(model, "L", 8, 0, 100000, 100000000, 1000);
  lane.poolId = "P";
  for (int i = 0; i < count; ++i) {
    // Even tasks go to the main process and odd ones to pool P, so each binding of the chain
    // crosses from one to the other. Multiples of 10 are even, which puts all data objects into
    // the main process.
    int y = i % 2 == 0 ? 0 : 100100;
    JSONElement& task = addElement(model, "T" + std::to_string(i), i % 10 == 0 ? 93 : 1, i * 10, y);
    task.name = "task";
    // i % 50 == 1 picks 1, 51, 101 and so on: one event per 50 tasks, hosted by an odd and
    // therefore ordinary task, never by a data object. For 32000 tasks that is 640 events. Adding
    // the event leaves the reference task valid, because the model holds its elements through
    // pointers.
    if (i % 50 == 1) addElement(model, "E" + std::to_string(i), 14, i * 10, y + 30).attachedToId = task.id;
    if (i > 0) addBinding(model, "T" + std::to_string(i - 1), "T" + std::to_string(i));
  }
}

double secondsToExport(int count, std::string& document) {
  JSONProcess model;
  buildLargeModel(model, count);
  model.updateRelatives();
  // The clock starts after the model has been built and relinked, so the time is that of exportTo
  // and of copying the text out. steady_clock is used because it does not jump when the system
  // time is set.
  auto start = std::chrono::steady_clock::now();
  std::ostringstream out;
  BPMNExporter::exportTo(model, out);
  document = out.str();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Eight times the model must not take much more than eight times as long:
// a scan per node would make it about sixty times.
TEST(BPMNExporterScaleTest, ExportTimeGrowsLinearly) {
  std::string small;
  std::string large;
  // Both sizes well beyond the processor's caches, which would otherwise
  // flatter the smaller one.
  double smallSeconds = secondsToExport(4000, small);
  double largeSeconds = secondsToExport(32000, large);
  // The result is checked too, since an export that stopped early or dropped nodes would also be
  // fast.
  EXPECT_EQ(xmlcheck::namespaceProblem(large), "");
  EXPECT_EQ(countOf(large, "<boundaryEvent "), 32000 / 50);
  // The bound is twice the linear growth: 8 times the model may take up to 16 times as long, while
  // quadratic work would take about 64 times. The floor of 0.01 s keeps a very short first run
  // from setting an absurd limit: 2 ms would allow 32 ms, with the floor it is 160 ms.
  EXPECT_LT(largeSeconds, 16 * std::max(smallSeconds, 0.01)) << smallSeconds << " s, then " << largeSeconds << " s";
}

// Many elements that share one id and are attached to it: each host sees the
// same list of attached elements, which must be resolved once, not per host.
TEST(BPMNExporterScaleTest, HostsSharingAnIdStayLinear) {
  auto secondsFor = [](int count) {
    JSONProcess model;
    // Every element has the id "a" and is attached to "a", so each is a possible host of them all.
    // Resolving the list per host would mean 4000 times 4000, or 16 million steps, against 250
    // thousand for 500 elements.
    for (int i = 0; i < count; ++i) addElement(model, "a", 1, i, 0, 100, 80).attachedToId = "a";
    model.updateRelatives();
    auto start = std::chrono::steady_clock::now();
    std::ostringstream out;
    BPMNExporter::exportTo(model, out);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double smallSeconds = secondsFor(500);
  double largeSeconds = secondsFor(4000);
  EXPECT_LT(largeSeconds, 16 * std::max(smallSeconds, 0.01)) << smallSeconds << " s, then " << largeSeconds << " s";
}

// --- models read from JSON -------------------------------------------------------------------------

namespace {

std::unique_ptr<JSONProcess> readFixture(const std::string& name) {
  // LINTAVO_FIXTURES has to be defined by the build as a string holding the fixture directory.
  // Binary mode keeps line ends as they are in the file. A file that cannot be opened is not
  // reported here: the text stays empty and goes to the JSON reader like that.
  std::ifstream in(std::string(LINTAVO_FIXTURES) + "/export/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return JSONProcess::from(text.str());
}

}  // namespace

// The import files the data connections of a sub-process's nodes in the root
// model; the export writes them with the node instead of dropping them.
TEST(BPMNExporterFixtureTest, DataConnectionsOfNestedNodesFiledInTheRoot) {
  std::unique_ptr<JSONProcess> model = readFixture("subprocess-data-connection-in-root.json");
  std::string document = numberIds(exportChecked(*model));
  std::string body = processBody(document);
  // The task and the data object are inside the sub-process while their connections are in the
  // root's list. Six blanks of indentation show that the task is written in the body, and Id_6 as
  // source and then as target shows that both connections reach the same object.
  EXPECT_NE(body.find("      <userTask id=\"Id_4\" name=\"Check\">\n"
                      "        <dataInputAssociation id=\"Id_5\">\n"
                      "          <sourceRef>Id_6</sourceRef>\n"
                      "          <targetRef>Id_4</targetRef>\n"
                      "        </dataInputAssociation>\n"
                      "        <dataOutputAssociation id=\"Id_7\">\n"
                      "          <sourceRef>Id_4</sourceRef>\n"
                      "          <targetRef>Id_6</targetRef>\n"
                      "        </dataOutputAssociation>\n"
                      "      </userTask>\n"),
            std::string::npos)
      << body;
  // Written once each: not again as flows of the main process.
  EXPECT_EQ(countOf(document, "Association id="), 2);
  EXPECT_EQ(countOf(document, "<sequenceFlow "), 0);
}

// Characters that XML 1.0 cannot carry, read from JSON escapes, become
// U+FFFD; custom attribute values are escaped like every other text.
TEST(BPMNExporterFixtureTest, ForbiddenCharactersAndMarkupInModelTexts) {
  std::unique_ptr<JSONProcess> model = readFixture("control-characters.json");
  std::string document = exportChecked(*model);
  // 65533 is the decimal form of U+FFFD, so the replacement arrives as a character reference.
  EXPECT_EQ(attributeOf(linesWith(document, "<process "), "name"), "Bad &#65533; chars &#65533; and &#65533;");
  // The tab is allowed in XML but written as a reference, since a parser turns a raw tab in an
  // attribute value into a blank. The surrogate pair from the JSON escapes comes out as one
  // character: 128512 is U+1F600.
  EXPECT_EQ(attributeOf(linesWith(document, "<userTask "), "name"),
            "Tab&#9;here, bell &#65533;, pair &#128512;");
  EXPECT_EQ(linesWith(document, "<documentation>"), "      <documentation>line&#10;break &#65533;</documentation>");
  // The model's text already contains "&amp;" as plain characters. Its ampersand is escaped like
  // any other, which gives "&amp;amp;", so a reader gets back exactly what the model held.
  EXPECT_EQ(linesWith(document, "morvanta:Attribute"),
            "        <morvanta:AttributeName>k&#65533;</morvanta:AttributeName>\n"
            "        <morvanta:AttributeValue>&lt;script&gt;&amp;amp;</morvanta:AttributeValue>");
  // The name is compared with its namespace and not with the morvanta prefix, which shows that the
  // prefix is bound to the intended address and not merely written.
  std::vector<std::string> names = xmlcheck::expandedElementNames(document);
  EXPECT_NE(std::find(names.begin(), names.end(), "http://www.lintavo.com/bpmn/extensions|CustomAttributes"),
            names.end());
}

// --- writing in blocks ----------------------------------------------------------------------------

namespace {

// A writer that takes the first limit bytes and refuses the rest, counting
// every offer it is made after its first refusal.
class LimitedBuffer : public std::streambuf {
public:
  // Stands in for an output that runs full. No put area is set up, so bytes reach xsputn as blocks
  // or overflow one at a time, and taken holds exactly what was accepted.
  explicit LimitedBuffer(std::size_t limit) : limit_(limit) {}
  std::string taken;
  int offersAfterRefusal = 0;

protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    if (refused_) ++offersAfterRefusal;
    // This cannot wrap round, because taken never grows past limit_. With a limit of 1000 an offer
    // of 65536 bytes stores 1000 and returns 1000; the stream sees the short count and sets its
    // badbit. An offer that exactly fills the room is no refusal yet, the next one with content
    // is.
    const std::size_t room = limit_ - taken.size();
    const std::size_t size = static_cast<std::size_t>(count);
    taken.append(text, std::min(room, size));
    if (size > room) refused_ = true;
    return static_cast<std::streamsize>(std::min(room, size));
  }
  int_type overflow(int_type c) override {
    // overflow may be called with end-of-file, which means that there is no byte to store. It must
    // then answer with something other than end-of-file, or the stream would take the call for a
    // failure.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

private:
  std::size_t limit_;
  bool refused_ = false;
};

// The document of an exporter made on its own, which writes each piece
// through; with the failure's kind when the export fails.
std::string exportPieceByPiece(JSONProcess& model, std::string* failureKind = nullptr) {
  // The exporter writes straight into the stream here, which makes this the reference for exportTo
  // and its blocks. A failure is caught so that the text written before it can still be returned.
  // The model must already be relinked, as buildManyBlockModel leaves it.
  std::ostringstream out;
  BPMNExporter exporter(model, out);
  try {
    exporter.exportProcess();
  } catch (const LintavoError& error) {
    if (failureKind) *failureKind = error.kind();
  }
  return out.str();
}

// A model whose document is many blocks long; with failAtEnd, a sub-process
// at its end holds a connection to an element that does not exist, which
// the export finds only once most of the document is written.
void buildManyBlockModel(JSONProcess& model, bool failAtEnd) {
  buildLargeModel(model, 3000);
  if (failAtEnd) {
    // At y 300000 the sub-process lies below both pools, so it belongs to the main process. Its
    // broken binding is in its own list, because one in the root would be rejected before any
    // output.
    JSONElement& sub = addElement(model, "S", 23, 0, 300000, 300, 200);
    JSONProcess& inner = addChildModel(sub, "c");
    addElement(inner, "X", 1, 10, 10);
    addBinding(inner, "X", "nowhere");
  }
  // Done last, so that the links cover the sub-process as well. Both ways of exporting then start
  // from the same prepared model.
  model.updateRelatives();
}

}  // namespace

// Gathering the document in blocks hands the writer the very bytes that
// writing piece by piece gives, also when the export fails late.
TEST(BPMNExporterBlockTest, BlocksJoinToThePieceByPieceDocument) {
  for (bool failAtEnd : {false, true}) {
    SCOPED_TRACE(failAtEnd ? "failing at the end" : "whole");
    JSONProcess model;
    buildManyBlockModel(model, failAtEnd);
    std::string expectedKind;
    const std::string expected = exportPieceByPiece(model, &expectedKind);
    // Guards the test itself: with less than 131072 bytes of output the comparison could pass
    // without several blocks ever having been joined.
    ASSERT_GT(expected.size(), 2u * 64 * 1024);
    EXPECT_EQ(expectedKind, failAtEnd ? "InvalidModel" : "");

    std::ostringstream out;
    std::string kind;
    try {
      BPMNExporter::exportTo(model, out);
    } catch (const LintavoError& error) {
      kind = error.kind();
    }
    EXPECT_EQ(kind, expectedKind);
    // The two documents are compared inside EXPECT_TRUE because EXPECT_EQ would print both in full
    // on a mismatch; the sizes are enough to go on. The ids differ from run to run and have to be
    // numbered first.
    EXPECT_TRUE(numberIds(out.str()) == numberIds(expected)) << out.str().size() << " bytes, not " << expected.size();
  }
}

// A writer that fails part way is reported as a write failure, the bytes it
// took are the start of the document, and nothing more is offered to it.
TEST(BPMNExporterBlockTest, AWriterThatFailsPartWayIsReportedOnce) {
  JSONProcess model;
  buildManyBlockModel(model, false);
  const std::string whole = numberIds(exportPieceByPiece(model));
  // The limits refuse the very first byte, a place early in the document, the edge at 64 KiB and a
  // place well behind it. Each must be smaller than the document, otherwise the export would
  // succeed and reach the ADD_FAILURE.
  for (std::size_t limit : {std::size_t{0}, std::size_t{1000}, std::size_t{64 * 1024}, std::size_t{200000}}) {
    SCOPED_TRACE(limit);
    LimitedBuffer buffer(limit);
    std::ostream out(&buffer);
    try {
      BPMNExporter::exportTo(model, out);
      ADD_FAILURE() << "the export went through";
    } catch (const LintavoError& error) {
      EXPECT_EQ(error.kind(), "WriteError");
    }
    // Equality in both directions: the writer got everything up to its limit, so nothing gathered
    // was held back when the failure came.
    EXPECT_EQ(buffer.taken.size(), limit);
    // Only the first 100 characters are compared, because the cut may fall inside an id further
    // on, which numberIds could then not recognise. With limit 0 head is empty and the comparison
    // below holds trivially; the size and the number of offers are what count there.
    const std::string head = numberIds(buffer.taken).substr(0, 100);
    EXPECT_EQ(whole.substr(0, head.size()), head);
    EXPECT_EQ(buffer.offersAfterRefusal, 0);
  }
}
