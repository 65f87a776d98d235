// BPMNFlowExporterTest.cpp - which connecting element a binding becomes, where, and its exact text.
#include "export/BPMNFlowExporter.h"

#include <gtest/gtest.h>

#include "errors/LintavoError.h"
#include "export/ExportTestModel.h"
#include "export/XmlCheck.h"
#include "util/BPMNElementTypes.h"

using namespace exporttest;
using Codes = BPMNElementTypes;

namespace {

// The written element and its enclosing element for the binding, or two
// empty texts when the binding was written nowhere.
std::pair<std::string, std::string> placeOf(const std::string& document, const std::string& id) {
  // The document is searched as separate lines, so a connecting element is found only if its id
  // attribute stands on the line that opens it. The index of that line is then the starting point
  // for finding the enclosing element.
  const auto lines = splitLines(document);
  const int at = findLine(lines, "id", id);
  // A negative index means that no line carries the id. The pair of empty texts equals what a row
  // with empty tag and parent expects, so "written nowhere" is checked by the same comparison as
  // every other outcome.
  if (at < 0) return {"", ""};
  return {tagOf(lines[static_cast<std::size_t>(at)]), enclosingTag(lines, at)};
}

}  // namespace

// Each row: two ends with their kinds and places, and what the binding must become.
TEST(FlowKindTest, BindingIsWrittenByTheKindsAndPoolsOfItsEnds) {
  // One end of the binding under test. Its position and its poolId can disagree on purpose,
  // because the rows check which of the two decides the pool.
  struct End {
    int type;
    int x, y;
    // A poolId that names a pool of the model wins over the position. A source at 1010,10 lies in
    // P1, but with poolId P2 it counts as P2, so a target at 1200,10 in P1 makes the binding a
    // messageFlow. The id "gone" names no pool, and the position decides.
    const char* poolId;
  };
  // The rows fall into three groups: flows between nodes, where the pools decide between
  // sequenceFlow and messageFlow; associations, which are held by the process; and data
  // connections with a task, which are held by the task itself even when the data object lies in
  // another pool.
  struct Case {
    const char* desc;
    End source, target;
    const char* tag;     // "" when the binding is written nowhere
    const char* parent;  // the element that holds it
  } cases[] = {
      {"task to task outside pools", {Codes::TASK, 10, 10, ""}, {Codes::TASK, 200, 10, ""},
       "sequenceFlow", "process"},
      {"task to task in one pool by position", {Codes::TASK, 1010, 10, ""}, {Codes::TASK, 1200, 10, ""},
       "sequenceFlow", "process"},
      {"tasks of two pools, no poolId (as imported)", {Codes::TASK, 1010, 10, ""},
       {Codes::TASK, 1010, 610, ""}, "messageFlow", "collaboration"},
      {"task of a pool to a task outside pools", {Codes::TASK, 1010, 10, ""}, {Codes::TASK, 10, 10, ""},
       "messageFlow", "collaboration"},
      {"poolIds of two pools, both placed in the first", {Codes::TASK, 1010, 10, "P1"},
       {Codes::TASK, 1200, 10, "P2"}, "messageFlow", "collaboration"},
      {"a poolId and a place in that pool", {Codes::TASK, 1010, 10, "P1"}, {Codes::TASK, 1200, 10, ""},
       "sequenceFlow", "process"},
      {"a poolId that names nothing falls back to the place", {Codes::TASK, 1010, 610, "gone"},
       {Codes::TASK, 1200, 610, ""}, "sequenceFlow", "process"},
      {"a poolId of another pool than the place of the other end", {Codes::TASK, 1010, 10, "P2"},
       {Codes::TASK, 1200, 10, ""}, "messageFlow", "collaboration"},
      {"pool shape to task", {Codes::POOL, 1000, 0, ""}, {Codes::TASK, 10, 10, ""}, "messageFlow",
       "collaboration"},
      {"data object to data object", {Codes::DATA_OBJECT, 10, 10, ""}, {Codes::DATA_INPUT, 100, 10, ""},
       "association", "process"},
      {"data object to group", {Codes::DATA_OBJECT, 10, 10, ""}, {Codes::GROUP, 100, 10, ""}, "", ""},
      {"group to task", {Codes::GROUP, 10, 10, ""}, {Codes::TASK, 100, 10, ""}, "association", "process"},
      {"annotation to data object", {Codes::ANNOTATION, 10, 10, ""}, {Codes::DATA_OBJECT, 100, 10, ""},
       "association", "process"},
      {"task to annotation", {Codes::TASK, 10, 10, ""}, {Codes::ANNOTATION, 100, 10, ""}, "association",
       "process"},
      {"data object to task", {Codes::DATA_OBJECT, 10, 10, ""}, {Codes::TASK, 100, 10, ""},
       "dataInputAssociation", "userTask"},
      {"task to data store", {Codes::TASK, 10, 10, ""}, {Codes::DATA_STORAGE, 100, 10, ""},
       "dataOutputAssociation", "userTask"},
      {"data object of one pool to a task of another", {Codes::DATA_OBJECT, 1010, 10, ""},
       {Codes::TASK, 1010, 610, ""}, "dataInputAssociation", "userTask"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    JSONProcess model;
    // P1 covers x 1000 to 1600 and y 0 to 500, P2 the same x range and y 600 to 1100. So 1010,10
    // lies in P1, 1010,610 in P2, and 10,10 in neither.
    addElement(model, "P1", Codes::POOL, 1000, 0, 600, 500);
    addElement(model, "P2", Codes::POOL, 1000, 600, 600, 500);
    auto place = [&](const std::string& id, const End& end) {
      if (end.type == Codes::POOL) return;  // the pool P1 itself
      // At 90 by 60 a node stays wholly inside the pool that holds its corner: the one at 1200,610
      // ends at 1290,670. No row depends on a node that straddles a border.
      addElement(model, id, end.type, end.x, end.y, 90, 60).poolId = end.poolId;
    };
    place("S", c.source);
    place("T", c.target);
    // A pool end is joined under the id P1, since no element S or T was added for it. The
    // reference is kept because the exporter files its ids by the binding's address.
    JSONBinding& binding =
        addBinding(model, c.source.type == Codes::POOL ? "P1" : "S", c.target.type == Codes::POOL ? "P1" : "T");
    ExportRun run(model);
    run.exporter().exportProcess();
    const std::string document = run.take();
    // Comparing with an empty list, not just testing for emptiness, makes a failure print the
    // problems that were found.
    EXPECT_EQ(xmlcheck::documentProblems(document), std::vector<std::string>{});
    // The id map is searched directly because a row may expect the binding to be written nowhere.
    // A missing entry then gives an empty id instead of ending the test.
    auto found = run.exporter().bindingIds.find(&binding);
    const std::string id = found == run.exporter().bindingIds.end() ? "" : found->second;
    // Tag and parent are compared as one pair, so the right element in the wrong container fails
    // too.
    EXPECT_EQ(placeOf(document, id), std::make_pair(std::string(c.tag), std::string(c.parent)));
  }
}

// A node inside a sub-process has coordinates of its own model: it belongs
// to the pool that holds its outermost sub-process, wherever its own
// coordinates would place it.
TEST(FlowKindTest, NestedNodeBelongsToThePoolOfItsOutermostSubprocess) {
  struct Case {
    const char* desc;
    int depth;          // sub-process levels around the nested node
    const char* other;  // the root node at the other end
    const char* tag;
  } cases[] = {
      {"one level, other pool", 1, "B", "messageFlow"},
      {"two levels, other pool", 2, "B", "messageFlow"},
      {"two levels, outside the pools", 2, "O", "messageFlow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    JSONProcess model;
    // P1 covers y 0 to 400 and P2 y 500 to 900, both x 0 to 600. B at 100,600 lies in P2 and O in
    // no pool. The rows that end at B tell the two readings apart: taken by its own coordinates N
    // would share P2 with B and give a sequenceFlow, while through S0 it belongs to P1 and gives a
    // messageFlow.
    addElement(model, "P1", Codes::POOL, 0, 0, 600, 400);
    addElement(model, "P2", Codes::POOL, 0, 500, 600, 400);
    addElement(model, "B", Codes::TASK, 100, 600, 90, 60);
    addElement(model, "O", Codes::TASK, 2000, 2000, 90, 60);
    // Points to the model that receives the next element. Each round adds a sub-process there and
    // steps into its child model, so after the loop it is the innermost body; with depth 2 that is
    // the body of S1, inside S0.
    JSONProcess* level = &model;
    for (int d = 0; d < c.depth; ++d) {
      const std::string id = "S" + std::to_string(d);
      // Only the outermost lies in P1; the inner one sits where P2 would be.
      JSONElement& sub = d == 0 ? addElement(*level, id, Codes::SUBPROCESS_EMBEDDED, 100, 100, 300, 200)
                                : addElement(*level, id, Codes::SUBPROCESS_EMBEDDED, 10, 550, 300, 200);
      level = &addChildModel(sub);
    }
    // By its own coordinates the nested node lies in P2.
    addElement(*level, "N", Codes::TASK, 20, 600, 90, 60);
    // The binding is filed in the root although N lives in a nested body, so its end has to be
    // found by id across the whole tree.
    JSONBinding& binding = addBinding(model, "N", c.other);
    ExportRun run(model);
    run.exporter().exportProcess();
    const std::string document = run.take();
    EXPECT_EQ(xmlcheck::documentProblems(document), std::vector<std::string>{});
    EXPECT_EQ(placeOf(document, run.exporter().getId(binding)),
              std::make_pair(std::string(c.tag), std::string("collaboration")));
  }
}

// An end that the document leaves out would make the connection name nothing.
TEST(FlowKindTest, ConnectionToAnElementLeftOutOfTheDocumentIsWrittenNowhere) {
  struct Case {
    const char* desc;
    // Adds the element X, which will not appear in the document, plus whatever surrounds it. The
    // lambdas capture nothing, which is what lets them convert to a plain function pointer.
    void (*build)(JSONProcess&);
    const char* from;
    const char* to;
  } cases[] = {
      {"boundary event without host", [](JSONProcess& m) {
         // No element has the id "nobody", so the event has no host to be written with.
         addElement(m, "X", Codes::TIMER, 300, 0, 40, 40).attachedToId = "nobody";
       }, "T", "X"},
      {"lane of no pool", [](JSONProcess& m) { addElement(m, "X", Codes::LANE, 0, 300, 400, 100); }, "T", "X"},
      {"data of a call activity's model", [](JSONProcess& m) {
         // The child model belongs to a SUBPROCESS here, not to a SUBPROCESS_EMBEDDED, whose body
         // is written into the document. X therefore exists in the model but has no counterpart in
         // the output.
         JSONElement& call = addElement(m, "C", Codes::SUBPROCESS, 0, 300, 90, 60);
         addElement(addChildModel(call), "X", Codes::DATA_OBJECT, 0, 0, 40, 50);
       }, "X", "T"},
      {"task of a call activity's model", [](JSONProcess& m) {
         JSONElement& call = addElement(m, "C", Codes::SUBPROCESS, 0, 300, 90, 60);
         addElement(addChildModel(call), "X", Codes::TASK, 0, 0, 90, 60);
       }, "T", "X"},
      {"annotation to a lane of no pool", [](JSONProcess& m) {
         // An annotation's connection is normally an association, which depends on neither pools
         // nor flow rules. It still needs both of its ends in the document.
         addElement(m, "X", Codes::LANE, 0, 300, 400, 100);
         addElement(m, "A", Codes::ANNOTATION, 500, 0, 100, 60);
       }, "A", "X"},
      {"pool inside a sub-process body", [](JSONProcess& m) {
         // X is the end of two connections, N to X inside the body and T to X in the root, so the
         // checks below cover both levels at once.
         JSONElement& sub = addElement(m, "S", Codes::SUBPROCESS_EMBEDDED, 0, 300, 400, 300);
         JSONProcess& body = addChildModel(sub);
         addElement(body, "N", Codes::TASK, 10, 10, 90, 60);
         addElement(body, "X", Codes::POOL, 10, 100, 300, 100);
         addBinding(body, "N", "X");
       }, "T", "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    JSONProcess model;
    addElement(model, "T", Codes::TASK, 0, 0, 90, 60);
    c.build(model);
    addBinding(model, c.from, c.to);
    ExportRun run(model);
    run.exporter().exportProcess();
    const std::string document = run.take();
    EXPECT_EQ(xmlcheck::documentProblems(document), std::vector<std::string>{});
    // Neither the root connection nor one inside a body is written or drawn.
    EXPECT_EQ(run.exporter().writtenBindings.size(), 0u);
    // A diagram edge refers to its connection by id, so an edge for an unwritten connection would
    // itself point at nothing.
    EXPECT_EQ(countOf(document, "<BPMNEdge"), 0);
  }
}

// Calls the message flow step alone, so the expected text is the complete output and even its
// indentation is fixed. The pool is the source end, which must be named by its participant id
// rather than by the id of the pool element.
TEST(FlowKindTest, MessageFlowNamesThePoolByItsParticipant) {
  JSONProcess model;
  addElement(model, "P", Codes::POOL, 0, 0, 600, 300);
  addElement(model, "T", Codes::TASK, 1000, 10, 90, 60);
  JSONBinding& binding = addBinding(model, "P", "T");
  ExportRun run(model);
  BPMNExporter& exporter = run.exporter();
  // Duplicates are settled before any flow is written. The tests that call a single flow step do
  // this themselves, because they bypass exportProcess.
  exporter.findDuplicateBindings();
  exporter.flowExporter.exportMessageFlow(binding, "  ");
  // The ids are read back from the exporter, so the test fixes the layout and which id stands at
  // which end, not the id values.
  EXPECT_EQ(run.take(), "  <messageFlow id=\"" + exporter.getId(binding) + "\" sourceRef=\"" +
                            exporter.getParticipantId(*model.elements->at(0)) + "\" targetRef=\"" +
                            exporter.getId(*model.elements->at(1)) + "\">\n  </messageFlow>\n");
  // Without this, the text above could match even if the pool's own id had been written, since
  // equal ids would hide the difference.
  EXPECT_NE(exporter.getParticipantId(*model.elements->at(0)), exporter.getId(*model.elements->at(0)));
}

// A message flow between tasks of two pools belongs to the collaboration:
// neither task lists it among its incoming or outgoing flows, so the
// document reads back without unresolved references.
TEST(FlowKindTest, MessageFlowIsNoIncomingOrOutgoingFlowOfItsEnds) {
  // P1 covers y 0 to 200 and P2 y 300 to 500. A lies in P1, B and C in P2, so A to B crosses pools
  // and B to C stays within one.
  JSONProcess model;
  addElement(model, "P1", Codes::POOL, 0, 0, 600, 200);
  addElement(model, "P2", Codes::POOL, 0, 300, 600, 200);
  addElement(model, "A", Codes::TASK, 100, 50, 90, 60);
  addElement(model, "B", Codes::TASK, 100, 350, 90, 60);
  addElement(model, "C", Codes::TASK, 300, 350, 90, 60);
  addBinding(model, "A", "B");
  addBinding(model, "B", "C");
  const std::string document = exportText(model);
  EXPECT_EQ(countOf(document, "<messageFlow "), 1);
  EXPECT_EQ(countOf(document, "<sequenceFlow "), 1);
  // The single incoming entry is C's and the single outgoing entry is B's, both from B to C. If
  // the message flow were listed as well, each count would be 2.
  EXPECT_EQ(countOf(document, "<incoming>"), 1);
  EXPECT_EQ(countOf(document, "<outgoing>"), 1);
  EXPECT_EQ(xmlcheck::documentProblems(document), std::vector<std::string>{});
}

// A node inside a sub-process whose data connections the import filed in the
// root model.
TEST(FlowKindTest, DataAssociationOfANestedNodeFiledInTheRootIsWrittenOnceWithItsNode) {
  JSONProcess model;
  JSONElement& sub = addElement(model, "S", Codes::SUBPROCESS_EMBEDDED, 0, 0, 400, 300);
  JSONProcess& body = addChildModel(sub, "");
  addElement(body, "T", Codes::TASK, 10, 10, 90, 60);
  addElement(body, "D", Codes::DATA_OBJECT, 200, 10, 40, 50);
  // Both connections are filed in the root while T and D live in the body. The export has to reach
  // them from the nested task without also writing them again at root level.
  JSONBinding& input = addBinding(model, "D", "T");
  JSONBinding& output = addBinding(model, "T", "D");
  ExportRun run(model);
  run.exporter().exportProcess();
  const std::string document = run.take();
  EXPECT_EQ(xmlcheck::documentProblems(document), std::vector<std::string>{});
  for (const JSONBinding* binding : {&input, &output}) {
    const std::string& id = run.exporter().getId(*binding);
    // One id attribute means the association was written once, and one bpmnElement reference below
    // means it was drawn once.
    EXPECT_EQ(countOf(document, "id=\"" + id + "\""), 1) << binding->id.value();
    EXPECT_EQ(countOf(document, "bpmnElement=\"" + id + "\""), 1) << binding->id.value();
  }
  EXPECT_EQ(placeOf(document, run.exporter().getId(input)),
            std::make_pair(std::string("dataInputAssociation"), std::string("userTask")));
}

TEST(FlowTextTest, SequenceFlowIsTwoLinesWithTheLabelAsName) {
  struct Case {
    const char* label;
    // Holds its own leading space, so that an empty label leaves no name attribute and no gap
    // before sourceRef.
    const char* nameAttribute;
  } cases[] = {{"", ""}, {"ok?", " name=\"ok?\""}, {"a<b & \"c\"", " name=\"a&lt;b &amp; &quot;c&quot;\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    JSONProcess model;
    addElement(model, "A", Codes::TASK, 0, 0, 90, 60);
    addElement(model, "B", Codes::TASK, 200, 0, 90, 60);
    JSONBinding& binding = addBinding(model, "A", "B");
    binding.label = c.label;
    ExportRun run(model);
    BPMNExporter& exporter = run.exporter();
    exporter.findDuplicateBindings();
    // With null as the first argument, the call writes the flow between two root tasks that lie in
    // no pool.
    exporter.flowExporter.exportSequenceFlows(nullptr, "    ");
    EXPECT_EQ(run.take(), "    <sequenceFlow id=\"" + exporter.getId(binding) + "\"" + c.nameAttribute +
                              " sourceRef=\"" + exporter.getId(*model.elements->at(0)) + "\" targetRef=\"" +
                              exporter.getId(*model.elements->at(1)) + "\">\n    </sequenceFlow>\n");
  }
}

// Both associations are exported from the task's side, whichever end the task is. The binding's
// direction alone picks the element name and the order of the references: D to T gives an input
// with D as source, T to D an output with T as source.
TEST(FlowTextTest, DataAssociationsSwapTheirReferencesByDirection) {
  JSONProcess model;
  JSONElement& task = addElement(model, "T", Codes::TASK, 0, 0, 90, 60);
  JSONElement& data = addElement(model, "D", Codes::DATA_OBJECT, 200, 0, 40, 50);
  JSONBinding& input = addBinding(model, "D", "T");
  JSONBinding& output = addBinding(model, "T", "D");
  ExportRun run(model);
  BPMNExporter& exporter = run.exporter();
  exporter.findDuplicateBindings();
  exporter.flowExporter.exportDataAssociations(task, "      ");
  const std::string t = exporter.getId(task);
  const std::string d = exporter.getId(data);
  EXPECT_EQ(run.take(), "      <dataInputAssociation id=\"" + exporter.getId(input) + "\">\n" +
                            "        <sourceRef>" + d + "</sourceRef>\n" +
                            "        <targetRef>" + t + "</targetRef>\n" +
                            "      </dataInputAssociation>\n" +
                            "      <dataOutputAssociation id=\"" + exporter.getId(output) + "\">\n" +
                            "        <sourceRef>" + t + "</sourceRef>\n" +
                            "        <targetRef>" + d + "</targetRef>\n" +
                            "      </dataOutputAssociation>\n");
}

// Five bindings give two sequence flows, two data associations and three edges. A repeated flow is
// dropped altogether, while a repeated data connection is still written and only its edge is
// dropped.
TEST(FlowTextTest, RepeatedBindingGivesOneFlowButTwoDataAssociations) {
  JSONProcess model;
  addElement(model, "A", Codes::TASK, 0, 0, 90, 60);
  addElement(model, "B", Codes::TASK, 200, 0, 90, 60);
  addElement(model, "D", Codes::DATA_OBJECT, 400, 0, 40, 50);
  JSONBinding& first = addBinding(model, "A", "B");
  JSONBinding& repeated = addBinding(model, "A", "B");
  // The same two ends in the opposite direction are not a repetition, so this flow is written and
  // drawn.
  JSONBinding& back = addBinding(model, "B", "A");
  JSONBinding& read1 = addBinding(model, "D", "B");
  JSONBinding& read2 = addBinding(model, "D", "B");
  ExportRun run(model);
  run.exporter().exportProcess();
  const std::string document = run.take();
  EXPECT_EQ(xmlcheck::documentProblems(document), std::vector<std::string>{});
  BPMNExporter& exporter = run.exporter();
  EXPECT_EQ(countOf(document, "<sequenceFlow"), 2);
  // The edges belong to first, back and read1.
  EXPECT_EQ(countOf(document, "<BPMNEdge"), 3);
  EXPECT_EQ(countOf(document, "<dataInputAssociation"), 2);
  EXPECT_FALSE(exporter.wasWritten(repeated));
  // The repeated data connection is drawn once, by the first of the pair.
  for (const JSONBinding* binding : {&first, &back, &read1, &read2}) {
    EXPECT_TRUE(exporter.wasWritten(*binding)) << binding->id.value();
    // Only read2 expects no edge, although the line above requires it to have been written.
    EXPECT_EQ(countOf(document, "bpmnElement=\"" + exporter.getId(*binding) + "\""), binding == &read2 ? 0 : 1)
        << binding->id.value();
  }
}

TEST(FlowTextTest, GroupCarriesItsNameAsDocumentationAndItsCustomAttributes) {
  struct Case {
    const char* name;
    bool withAttribute;
    // The exact text between the opening and closing group tags. It is empty for an empty name,
    // because then no documentation element is written.
    const char* body;
  } cases[] = {
      {"", false, ""},
      {"Team <A>", false, "    <documentation>Team &lt;A&gt;</documentation>\n"},
      {"G", true,
       "    <documentation>G</documentation>\n"
       "    <morvanta:CustomAttributes>\n"
       "      <morvanta:AttributeName>colour</morvanta:AttributeName>\n"
       "      <morvanta:AttributeValue>red &amp; blue</morvanta:AttributeValue>\n"
       "    </morvanta:CustomAttributes>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JSONProcess model;
    JSONElement& group = addElement(model, "G", Codes::GROUP, 0, 0, 300, 200);
    group.name = c.name;
    // None of the expected bodies contains this text, so the exact comparison fails if info ever
    // reaches the output.
    group.info = "never written";
    if (c.withAttribute) {
      auto attribute = std::make_unique<JSONAttribute>();
      attribute->name = "colour";
      attribute->value = "red & blue";
      // The group's list takes ownership of the attribute, so the pointer must not be used after
      // this line.
      group.attributes->push_back(std::move(attribute));
    }
    ExportRun run(model);
    BPMNExporter& exporter = run.exporter();
    exporter.flowExporter.exportGroup(group, "  ");
    EXPECT_EQ(run.take(), "  <group id=\"" + exporter.getId(group) + "\">\n" + c.body + "  </group>\n");
    // The step must also record the group as written, not only emit its text.
    EXPECT_TRUE(exporter.wasWritten(group));
  }
}

// Absent is not the same as empty: an empty label or group name exports normally, while a missing
// one raises an error. Likewise, a nested connection whose end is found nowhere fails, unlike one
// whose end exists but is left out of the document, which is skipped silently.
TEST(FlowFailureTest, MissingModelValuesFailWithAnError) {
  struct Case {
    const char* desc;
    void (*breakModel)(JSONProcess&);
  } cases[] = {
      {"a connection without label", [](JSONProcess& m) { m.bindings->at(0)->label.reset(); }},
      {"a group without name", [](JSONProcess& m) { m.elements->at(2)->name.reset(); }},
      {"a nested connection to no element", [](JSONProcess& m) {
         JSONProcess& body = addChildModel(*m.elements->at(3));
         addElement(body, "X", Codes::TASK);
         addBinding(body, "X", "nothing");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    JSONProcess model;
    // The lambdas above pick their targets by index, so this order matters: G must stay element 2,
    // S element 3, and A to B the first binding.
    addElement(model, "A", Codes::TASK, 0, 0, 90, 60);
    addElement(model, "B", Codes::TASK, 200, 0, 90, 60);
    addElement(model, "G", Codes::GROUP, 0, 0, 500, 300);
    addElement(model, "S", Codes::SUBPROCESS_EMBEDDED, 0, 200, 90, 60);
    addBinding(model, "A", "B");
    // Runs after the model is complete, because the lambdas reach into elements and bindings that
    // must already exist.
    c.breakModel(model);
    EXPECT_THROW(exportText(model), LintavoError);
  }
}
