// BPMNGeneratorTest.cpp - pools, lanes, nodes, numbering, flows and their messages.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "data/JSONBinding.h"
#include "data/JSONElement.h"
#include "data/JSONProcess.h"
#include "errors/LintavoError.h"
#include "importer/BPMNContext.h"
#include "importer/BPMNGenerator.h"
#include "importer/GeneratorTestSupport.h"

namespace {

using namespace generatortest;

using Ctx = BPMNContext;

// A pool for process "P" drawn 600 x 200 at the origin.
Ctx::ProcessContext& pooledProcess(BPMNContext& context) {
  // Collaboration, participant, plane and shape refer to each other by id, so the participant can
  // name "P" before that process is added. The returned reference points into the context, which
  // must outlive it; tests that need the collaboration or the plane fetch them again from the
  // context.
  auto& collaboration = context.addColaborationContext("C", "");
  collaboration.addParticipantContext("Pool", "Sales", "P");
  auto& plane = context.addDiagramContext("D").addPlane("Plane", "C");
  plane.addShape("PoolShape", "Pool").setBounds(0, 0, 600, 200);
  return context.addProcessContext("P");
}

TEST(BPMNGeneratorTest, PoolsLanesAndNodesInDocumentOrder) {
  BPMNContext context;
  auto& process = pooledProcess(context);
  auto& collaboration = *context.getColaboration().get(std::string("C"));
  // Drawn, but naming no process: a collapsed pool.
  collaboration.addParticipantContext("Empty", "Partner", std::nullopt);
  // The first diagram and its first plane are the ones pooledProcess made. The shape is what turns
  // the participant into a pool; Hidden below gets none and leaves neither an element nor a
  // message.
  context.getDiagram().begin()->second->planes[0]->addShape("EmptyShape", "Empty").setBounds(0, 300, 600, 100);
  // Not drawn: no pool.
  collaboration.addParticipantContext("Hidden", "Ghost", std::nullopt);
  collaboration.addGroup("G");
  process.addLane("L2", "Second");
  process.addLane("L1", "First");
  process.addTask("Start", "Begin", 0);
  process.addTask("T", "Work", 1);
  process.addTask("End", "Finish", 99);

  auto model = generate(context);
  // Elements come in groups: pools, the collaboration's artifacts, lanes, then nodes. Within a
  // group the order of adding is kept, so L2 stays ahead of L1, and nothing is sorted by id.
  EXPECT_EQ(ids(*model), (std::vector<std::string>{"Pool", "Empty", "G", "L2", "L1", "Start", "T", "End"}));
  const JSONElement& pool = element(*model, "Pool");
  EXPECT_EQ(pool.collapsed, false);
  EXPECT_EQ(pool.backgroundColor, "#cccccf");
  EXPECT_EQ(pool.borderColor, "#a0a0a0");
  EXPECT_EQ(pool.process, model.get());
  const JSONElement& empty = element(*model, "Empty");
  EXPECT_EQ(empty.collapsed, true);
  // The collapsed state is held twice, on the element and in its options, and both have to agree.
  EXPECT_EQ(empty.options->collapsed, true);
  EXPECT_EQ(element(*model, "L1").poolId, "Pool");
  EXPECT_EQ(element(*model, "L2").poolId, "Pool");
  EXPECT_EQ(element(*model, "L1").textColor, "#000000");
  const JSONElement& task = element(*model, "T");
  // Pools and lanes receive default colours, while a node without colours in its diagram keeps
  // them unset. Unset must stay distinguishable from a colour that was chosen.
  EXPECT_FALSE(task.backgroundColor.has_value());
  EXPECT_FALSE(task.borderColor.has_value());
  EXPECT_FALSE(task.textColor.has_value());
  EXPECT_EQ(task.process, model.get());
  EXPECT_EQ(element(*model, "Start").sequence, 0);
  EXPECT_EQ(task.sequence, 1);
  EXPECT_EQ(element(*model, "End").sequence, 2);
  EXPECT_TRUE(errors(*model).empty());
  EXPECT_TRUE(model->importWarnings->empty());
}

TEST(BPMNGeneratorTest, LanesNeedAGeneratedPoolNodesDoNot) {
  BPMNContext context;
  auto& collaboration = context.addColaborationContext("C", "");
  collaboration.addParticipantContext("Pool", "Sales", "P");  // no shape
  auto& process = context.addProcessContext("P");
  process.addLane("L", "Lane");
  process.addTask("T", "Work", 1);
  // The flow names two unknown ends, yet neither a binding nor a message is expected from it.
  context.addProcessContext("Idle").addBinding("F", "", "x", "y");  // neither nodes nor lanes

  auto model = generate(context);
  EXPECT_EQ(ids(*model), std::vector<std::string>{"T"});
  EXPECT_TRUE(model->bindings->empty());
  EXPECT_TRUE(errors(*model).empty());
}

// One counter runs depth first over the whole document: a node, then the contents of its
// sub-process, then the next node. Boundary events come after the ordinary nodes of their own
// scope, and the counter carries on into the next process. A start event (type 0) gets 0 and uses
// up no number, which is why In2 is 4 right after In1's 3.
TEST(BPMNGeneratorTest, SequenceNumbersRunOverProcessesSubProcessesAndBoundaryEvents) {
  BPMNContext context;
  auto& first = context.addProcessContext("P1");
  first.addTask("S", "", 0);
  first.addTask("A", "", 1);
  first.addTask("Sub", "", 23);
  // A sub-process consists of two records tied together by id: the node of type 23 that appears in
  // the model, and this one, which holds the contents.
  auto& sub = first.addSubProcess("Sub");
  // The boundary node comes first in the table but after the ordinary nodes.
  auto& boundaryNode = sub.addTask("B", "", 107, "In1", false);
  boundaryNode.getElement().info = std::string("escalate");
  boundaryNode.addAttrName("owner");
  boundaryNode.addAttrValue("ops");
  sub.addTask("In1", "", 1, "", false);
  sub.addTask("InStart", "", 0, "", false);
  sub.addTask("In2", "", 1, "", false);
  first.addTask("C", "", 1);
  // The last argument is true here and false for B, and noInterrupt is its opposite: BE expects
  // false, B expects true.
  first.addBoundaryEvent("BE", "", 107, "A", true);
  auto& second = context.addProcessContext("P2");
  second.addTask("D", "", 1);

  auto model = generate(context);
  EXPECT_EQ(ids(*model), (std::vector<std::string>{"S", "A", "Sub", "C", "BE", "D"}));
  const JSONElement& subElement = element(*model, "Sub");
  ASSERT_NE(subElement.childProcess, nullptr);
  const JSONProcess& child = *subElement.childProcess;
  EXPECT_EQ(ids(child), (std::vector<std::string>{"In1", "InStart", "In2", "B"}));
  // Each row names the model to search, since nodes inside the sub-process are found in the child
  // model and not in the outer one. The rows follow the order of generation, so the numbers can be
  // read down the table.
  struct Row {
    const JSONProcess* model;
    const char* id;
    int sequence;
  } rows[] = {{model.get(), "S", 0}, {model.get(), "A", 1},  {model.get(), "Sub", 2}, {&child, "In1", 3},
              {&child, "InStart", 0}, {&child, "In2", 4}, {&child, "B", 5},       {model.get(), "C", 6},
              {model.get(), "BE", 7}, {model.get(), "D", 8}};
  for (const Row& row : rows) {
    EXPECT_EQ(element(*row.model, row.id).sequence, row.sequence) << row.id;
  }
  const JSONElement& inner = element(child, "B");
  EXPECT_EQ(inner.attachedToId, "In1");
  EXPECT_EQ(inner.options->noInterrupt, true);
  // The back pointer leads to the model that directly holds the element, here the child and not
  // the outermost one.
  EXPECT_EQ(inner.process, &child);
  EXPECT_FALSE(inner.backgroundColor.has_value());
  // Built anew from the node, it keeps what was read for the node.
  EXPECT_EQ(inner.info, "escalate");
  ASSERT_EQ(inner.attributes->size(), 1u);
  EXPECT_EQ((*inner.attributes)[0]->name, "owner");
  EXPECT_EQ((*inner.attributes)[0]->value, "ops");
  const JSONElement& outer = element(*model, "BE");
  EXPECT_EQ(outer.attachedToId, "A");
  EXPECT_EQ(outer.options->noInterrupt, false);
  EXPECT_EQ(element(child, "In1").process, &child);
}

// The pairing of a node with a sub-process record decides about the child model. Empty has a
// record without contents and still gets a child model with no elements, whereas Call has no
// record and gets none.
TEST(BPMNGeneratorTest, ExpandedSubProcessesGetChildModelsCallActivitiesDoNot) {
  BPMNContext context;
  auto& process = context.addProcessContext("P");
  process.addTask("Empty", "", 23);
  process.addSubProcess("Empty");
  process.addTask("Call", "", 11);
  auto& multi = process.addTask("Outer", "", 23);
  (void)multi;
  auto& sub = process.addSubProcess("Outer");
  sub.addTask("Many", "", 1, "", false).setMultipleInstance(true);
  // The flag is set on the node through the table, after the node was added, and must still reach
  // the finished element's options.
  process.getTasks().get(std::string("Call"))->setMarked(true);

  auto model = generate(context);
  ASSERT_NE(element(*model, "Empty").childProcess, nullptr);
  EXPECT_TRUE(element(*model, "Empty").childProcess->elements->empty());
  EXPECT_EQ(element(*model, "Call").childProcess, nullptr);
  EXPECT_EQ(element(*model, "Call").options->marked, true);
  const JSONProcess& child = *element(*model, "Outer").childProcess;
  EXPECT_EQ(element(child, "Many").options->multiInstance, true);
}

// The limits are 80 units for names and 4000 for descriptions. The text itself is UTF-8, so its
// byte count cannot be used for the cut: the character below takes four bytes but counts as two
// units.
TEST(BPMNGeneratorTest, NamesAndDescriptionsAreCutInUtf16Units) {
  const std::string pair = "\xF0\x9F\x98\x80";  // one code point, two UTF-16 units
  struct Row {
    const char* what;
    std::string name;
    std::string info;
    std::string expectedName;
    std::string expectedInfo;
  } rows[] = {
      {"exact lengths stay", std::string(80, 'n'), std::string(4000, 'i'), std::string(80, 'n'),
       std::string(4000, 'i')},
      {"one over is cut", std::string(81, 'n'), std::string(4001, 'i'), std::string(80, 'n'),
       std::string(4000, 'i')},
      {"a pair across the cut is not split", std::string(79, 'n') + pair, std::string(3999, 'i') + pair,
       std::string(79, 'n'), std::string(3999, 'i')},
  };
  // In the third row the name has 79 + 2 = 81 units. Cutting at exactly 80 would keep half of the
  // pair, so the whole character goes and 79 units remain. The description works the same way,
  // 3999 + 2 = 4001 being cut back to 3999.
  for (const Row& row : rows) {
    BPMNContext context;
    auto& task = context.addProcessContext("P").addTask("T", row.name, 1);
    task.getElement().info = row.info;
    auto model = generate(context);
    EXPECT_EQ(element(*model, "T").name, row.expectedName) << row.what;
    EXPECT_EQ(element(*model, "T").info, row.expectedInfo) << row.what;
  }
}

TEST(BPMNGeneratorTest, CustomAttributesPairNamesWithValues) {
  BPMNContext context;
  auto& task = context.addProcessContext("P").addTask("T", "", 1);
  // Names and values arrive as separate calls and are paired by order. This value has no name
  // before it and is lost. Then "a" takes "1", "b" is followed by another name and stays without a
  // value, "c" takes "3", and "last" ends the list without one.
  task.addAttrValue("dropped");
  task.addAttrName("a");
  task.addAttrValue("1");
  task.addAttrName("b");
  task.addAttrName("c");
  task.addAttrValue("3");
  task.addAttrName("last");
  auto model = generate(context);
  const auto& attributes = *element(*model, "T").attributes;
  // Fatal on purpose, because the loop below indexes four entries.
  ASSERT_EQ(attributes.size(), 4u);
  const std::pair<const char*, Text> expected[] = {{"a", "1"}, {"b", std::nullopt}, {"c", "3"}, {"last", std::nullopt}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(attributes[i]->name, expected[i].first) << i;
    EXPECT_EQ(attributes[i]->value, expected[i].second) << i;
  }
}

TEST(BPMNGeneratorTest, FlowsBetweenTheSameEndsAreKeptOnceMessageFlowsEveryTime) {
  BPMNContext context;
  auto& collaboration = context.addColaborationContext("C", "");
  collaboration.addParticipantContext("PoolA", "A", "P");
  collaboration.addParticipantContext("PoolB", "B", std::nullopt);
  auto& plane = context.addDiagramContext("D").addPlane("Plane", "C");
  plane.addShape("SA", "PoolA").setBounds(0, 0, 600, 200);
  plane.addShape("SB", "PoolB").setBounds(0, 300, 600, 200);
  // M1 and M2 join the same two pools and both must stay, since message flows are exempt from the
  // rule that keeps a single flow per pair of ends.
  collaboration.addMessageFlow("M1", "first", "PoolA", "PoolB", 1);
  collaboration.addMessageFlow("M2", "second", "PoolA", "PoolB", 2);
  auto& process = context.addProcessContext("P");
  process.addTask("X", "", 1);
  process.addTask("Y", "", 1);
  process.addBinding("F1", "yes", "X", "Y");
  // Dropped as a repeat of F1, so the first flow's label survives. F3 below is dropped because its
  // target does not exist. Neither leaves a message; a message is due just when an end is absent
  // altogether.
  process.addBinding("F2", "", "X", "Y");
  process.addBinding("F3", "", "X", "Nowhere");
  // Ends are compared as ids, whatever characters the ids hold.
  process.addTask("a;b", "", 1);
  process.addTask("c", "", 1);
  process.addTask("a", "", 1);
  process.addTask("b;c", "", 1);
  // Joining the ends with a semicolon would give "a;b;c" for G1 and for G2 alike, and G2 would be
  // thrown away as a repeat. The two ids have to be compared separately.
  process.addBinding("G1", "", "a;b", "c");
  process.addBinding("G2", "", "a", "b;c");

  auto model = generate(context);
  std::vector<std::string> bindingIds;
  for (const auto& entry : *model->bindings) bindingIds.push_back(*entry->id);
  // Message flows come last although the collaboration was filled before the process.
  EXPECT_EQ(bindingIds, (std::vector<std::string>{"F1", "G1", "G2", "M1", "M2"}));
  EXPECT_EQ(binding(*model, "F1").label, "yes");
  EXPECT_EQ(binding(*model, "F1").fromElementId, "X");
  EXPECT_EQ(binding(*model, "F1").toElementId, "Y");
  EXPECT_EQ(binding(*model, "M2").messageType, 2);
  EXPECT_EQ(binding(*model, "M2").fromElementId, "PoolA");
  EXPECT_TRUE(errors(*model).empty());
}

// A flow is stored according to the scope that declares it, not the place of its ends. Inner is
// declared in the sub-process and goes into the child model; Assoc is declared in the process and
// stays in the outer model, even though its target A lives in the child.
TEST(BPMNGeneratorTest, FlowsLandInTheModelThatIsFilledWhenTheyAreGenerated) {
  BPMNContext context;
  auto& process = context.addProcessContext("P");
  process.addTask("Sub", "", 23);
  auto& sub = process.addSubProcess("Sub");
  // The reference is resolved among the flows of the sub-process, where Inner is declared, so it
  // must not produce a message.
  sub.addTask("A", "", 1, "", false).addIncomingRef("Inner");
  sub.addTask("B", "", 1, "", false);
  sub.addBinding("Inner", "", "B", "A");
  process.addTask("Data", "", 93);
  // A data association of a node inside the sub-process is a flow of the process.
  auto& association = process.addBinding("Assoc");
  association.setSourceRef(std::string("Data"));
  association.setTargetRef(std::string("A"));

  auto model = generate(context);
  const JSONProcess& child = *element(*model, "Sub").childProcess;
  ASSERT_EQ(child.bindings->size(), 1u);
  EXPECT_EQ(*(*child.bindings)[0]->id, "Inner");
  ASSERT_EQ(model->bindings->size(), 1u);
  EXPECT_EQ(binding(*model, "Assoc").toElementId, "A");
  EXPECT_TRUE(errors(*model).empty());
}

// Every message the generation writes, one document each.
TEST(BPMNGeneratorTest, ValidationMessages) {
  // The lambdas capture nothing, which lets them convert to plain function pointers; a case can
  // therefore depend on nothing but the context it is given. The expected list is compared as a
  // whole, so a changed order fails as surely as a changed text.
  struct Row {
    const char* what;
    void (*build)(BPMNContext&);
    std::vector<std::string> expected;
  } rows[] = {
      {"boundary event without host",
       [](BPMNContext& c) {
         auto& p = c.addProcessContext("P");
         p.addTask("T", "", 1);
         p.addBoundaryEvent("BE", "", 107, "Elsewhere", true);
         // An absent id is written as the word null in the message, here for an event that lacks
         // both id and host.
         p.addBoundaryEvent(std::nullopt, "", 107, std::nullopt, true);
       },
       {"Boundary Event 'BE' is not attached to any element.",
        "Boundary Event 'null' is not attached to any element."}},
      {"boundary event inside a sub-process whose host is not there",
       [](BPMNContext& c) {
         auto& p = c.addProcessContext("P");
         p.addTask("Sub", "", 23);
         auto& s = p.addSubProcess("Sub");
         s.addTask("Inner", "", 1, "", false);
         // A host has to be found in the event's own scope. "Outside" is not a node of this
         // sub-process, so the event is reported.
         s.addTask("Lost", "", 107, "Outside", true);
       },
       {"Boundary Event 'Lost' is not attached to any element."}},
      {"flow without ends",
       [](BPMNContext& c) {
         auto& p = c.addProcessContext("P");
         p.addTask("T", "", 1);
         p.addBinding("F1", "", std::nullopt, "T");
         // Lacking both ends, F2 is reported twice, which makes four messages for three flows.
         p.addBinding("F2", "", std::nullopt, std::nullopt);
         p.addBinding("F3", "", "T", std::nullopt);
       },
       {"Invalid source reference 'null'", "Invalid source reference 'null'", "Invalid target reference 'null'",
        "Invalid target reference 'null'"}},
      {"message flow without target",
       [](BPMNContext& c) { c.addColaborationContext("C", "").addMessageFlow("M", "", "a", std::nullopt, 0); },
       {"Invalid target reference 'null'"}},
      {"node naming flows its scope lacks",
       [](BPMNContext& c) {
         auto& p = c.addProcessContext("P");
         auto& t = p.addTask("T", "", 1);
         t.addIncomingRef("In1");
         t.addIncomingRef("In2");
         t.addOutgoingRef("Out");
         // Known is declared below and gives no message. The other three do, incoming references
         // ahead of outgoing ones.
         t.addOutgoingRef("Known");
         p.addTask("U", "", 1);
         p.addBinding("Known", "", "T", "U");
       },
       {"Incoming 'In1' not found for task 'T'.", "Incoming 'In2' not found for task 'T'.",
        "Outgoing 'Out' not found for task 'T'."}},
      {"inner node checked against its sub-process, after the inner flows",
       [](BPMNContext& c) {
         auto& p = c.addProcessContext("P");
         p.addTask("Sub", "", 23).addOutgoingRef("Missing");
         auto& s = p.addSubProcess("Sub");
         // ProcessFlow exists, and it even leads to A, but it belongs to the outer process.
         // References of an inner node are looked up among the flows of its sub-process, so this
         // one counts as missing. Contents are reported before their holder: A first, then the
         // broken inner flow, and Sub's own missing reference last.
         s.addTask("A", "", 1, "", false).addIncomingRef("ProcessFlow");
         s.addBinding("Broken", "", std::nullopt, "A");
         p.addTask("B", "", 1);
         p.addBinding("ProcessFlow", "", "B", "A");
       },
       {"Incoming 'ProcessFlow' not found for task 'A'.", "Invalid source reference 'null'",
        "Outgoing 'Missing' not found for task 'Sub'."}},
      {"unknown diagram references",
       [](BPMNContext& c) {
         c.addProcessContext("P").addTask("T", "", 1);
         auto& d = c.addDiagramContext("D");
         // The plane's reference is unknown and is reported, while the shape on it, which names an
         // existing node, adds no message of its own.
         d.addPlane("Lost", "Nothing").addShape("S0", "T");
         d.addPlane(std::nullopt, "Nothing");
         auto& plane = d.addPlane("Good", "P");
         plane.addShape("S1", std::nullopt);
         plane.addShape("S2", "");
         plane.addShape(std::nullopt, "");
         // Shapes are reported when their reference is absent or empty, as for the three above. A
         // reference to an id the model lacks passes silently here, yet the edge E1 with an
         // unknown flow is reported.
         plane.addShape("S3", "NoSuchElement");
         plane.addEdge("E1", "NoSuchFlow");
         plane.addEdge(std::nullopt, std::nullopt);
       },
       {"No element reference found for plane 'Lost'", "No element reference found for plane 'null'",
        "No element reference found for shape 'S1'", "No element reference found for shape 'S2'",
        "No element reference found for shape 'null'", "No element reference found for edge 'E1'",
        "No element reference found for edge 'null'"}},
      {"the phases keep their order",
       [](BPMNContext& c) {
         // This message flow is added first but reported fourth. The order of messages follows the
         // phases: references of nodes, boundary events, flows of the process, message flows, and
         // diagrams at the end.
         c.addColaborationContext("C", "").addMessageFlow("M", "", std::nullopt, "x", 0);
         auto& p = c.addProcessContext("P");
         p.addTask("T", "", 1).addIncomingRef("Gone");
         p.addBinding("F", "", "T", std::nullopt);
         p.addBoundaryEvent("BE", "", 107, "None", true);
         c.addDiagramContext("D").addPlane("X", "Y");
       },
       {"Incoming 'Gone' not found for task 'T'.", "Boundary Event 'BE' is not attached to any element.",
        "Invalid target reference 'null'", "Invalid source reference 'null'",
        "No element reference found for plane 'X'"}},
  };
  for (const Row& row : rows) {
    // A fresh context for each row keeps the messages of one case out of the next.
    BPMNContext context;
    row.build(context);
    auto model = generate(context);
    EXPECT_EQ(errors(*model), row.expected) << row.what;
  }
}

// ---- faults that must not come back

TEST(BPMNGeneratorTest, NodeRepeatingTheIdOfItsSubProcessDoesNotDescendAgain) {
  // The inner S has an ordinary task type but the same id as the record around it. Finding that
  // record again by id would start the descent afresh at each level, without end.
  BPMNContext context;
  auto& process = context.addProcessContext("P");
  process.addTask("S", "outer", 23);
  auto& sub = process.addSubProcess("S");
  sub.addTask("S", "inner", 1, "", false);

  auto model = generate(context);
  const JSONElement& outer = element(*model, "S");
  EXPECT_EQ(outer.name, "outer");
  ASSERT_NE(outer.childProcess, nullptr);
  // Fatal, so that the access to the first element below cannot run past an empty list.
  ASSERT_EQ(outer.childProcess->elements->size(), 1u);
  const JSONElement& inner = *(*outer.childProcess->elements)[0];
  EXPECT_EQ(inner.name, "inner");
  EXPECT_EQ(inner.childProcess, nullptr);
}

// Two nodes are called B: the plain task inside A and the sub-process node beside A. The record B
// could match either, and generating it under both would put Leaf into the model twice. The count
// runs over all nested models and leaves open which of the two holds it.
TEST(BPMNGeneratorTest, SubProcessRecordIsGeneratedUnderOneNodeOnly) {
  BPMNContext context;
  auto& process = context.addProcessContext("P");
  process.addTask("A", "", 23);
  process.addSubProcess("A").addTask("B", "", 1, "", false);
  process.addTask("B", "", 23);
  process.addSubProcess("B").addTask("Leaf", "", 1, "", false);
  auto model = generate(context);
  int leaves = 0;
  std::vector<const JSONProcess*> pending{model.get()};
  while (!pending.empty()) {
    const JSONProcess* current = pending.back();
    pending.pop_back();
    for (const auto& entry : *current->elements) {
      if (entry->id == "Leaf") ++leaves;
      if (entry->childProcess) pending.push_back(entry->childProcess.get());
    }
  }
  EXPECT_EQ(leaves, 1);
}

TEST(BPMNGeneratorTest, ChainsOfRepeatedIdsCannotNestBeyondTheModelLimit) {
  // Each record names the next one's node, so the records chain although
  // the document nests them one level deep only.
  BPMNContext context;
  auto& process = context.addProcessContext("P");
  // Fifty levels past the limit. The record N0 holds node N1, the record N1 holds node N2 and so
  // on, so following the ids goes down one level per record although each record is added directly
  // to the process.
  const int chain = kMaxModelDepth + 50;
  process.addTask("N0", "", 23);
  for (int i = 0; i < chain; ++i) {
    process.addSubProcess(numbered("N", i)).addTask(numbered("N", i + 1), "", 23, "", false);
  }
  // The generator is called directly here, with the exception caught on the spot, because its text
  // matters: it has to name the limit.
  BPMNGenerator generator(context);
  try {
    generator.generateJSONProcess();
    FAIL() << "a chain deeper than the limit was accepted";
  } catch (const LintavoError& error) {
    EXPECT_NE(std::string(error.what()).find(std::to_string(kMaxModelDepth)), std::string::npos) << error.what();
  }
}

// The counterpart to the test above: the limit itself is still allowed. With a limit of 3 the
// records would be S0, S1 and S2, the last one left empty.
TEST(BPMNGeneratorTest, SubProcessesNestedToTheLimitConvert) {
  BPMNContext context;
  auto& process = context.addProcessContext("P");
  process.addTask("S0", "", 23);
  for (int i = 0; i < kMaxModelDepth; ++i) {
    auto& sub = process.addSubProcess(numbered("S", i));
    if (i + 1 < kMaxModelDepth) sub.addTask(numbered("S", i + 1), "", 23, "", false);
  }
  auto model = generate(context);
  int depth = 0;
  const JSONProcess* current = model.get();
  // Goes down through the first element of each model and stops at the empty innermost one, which
  // has been counted by then.
  while (!current->elements->empty() && (*current->elements)[0]->childProcess) {
    current = (*current->elements)[0]->childProcess.get();
    ++depth;
  }
  EXPECT_EQ(depth, kMaxModelDepth);
}

TEST(BPMNGeneratorTest, LongChainsAndManyNodesGenerateQuickly) {
  BPMNContext context;
  auto& process = context.addProcessContext("P");
  const int nodes = 50000;
  auto& plane = context.addDiagramContext("D").addPlane("Plane", "P");
  for (int i = 0; i < nodes; ++i) {
    const std::string id = numbered("T", i);
    auto& task = process.addTask(id, "", 1);
    // The first task has no incoming and the last no outgoing flow. Without these guards they
    // would name flows that do not exist, and the check for an empty error list would fail.
    if (i > 0) task.addIncomingRef(numbered("F", i - 1));
    if (i + 1 < nodes) task.addOutgoingRef(numbered("F", i));
    plane.addShape("S" + id, id).setBounds(i * 10, 0, 96, 64);
  }
  for (int i = 0; i + 1 < nodes; ++i) {
    process.addBinding(numbered("F", i), "", numbered("T", i), numbered("T", i + 1));
    auto& edge = plane.addEdge(numbered("E", i), numbered("F", i));
    // The first point is the right middle of task i, the second the left middle of task i + 1,
    // whose x is (i + 1) * 10. For F7 that is (166, 32) to (80, 32), where T8 begins, so handle 0
    // is expected for its target.
    edge.getWayPoints().emplace_back(i * 10 + 96, 32);
    edge.getWayPoints().emplace_back(i * 10 + 10, 32);
  }
  // Many sub-processes, each with contents, so that look-ups reach nested models.
  for (int i = 0; i < 20000; ++i) {
    const std::string id = numbered("Sub", i);
    process.addTask(id, "", 23);
    auto& sub = process.addSubProcess(id);
    sub.addTask(id + "a", "", 1, "", false);
    sub.addTask(id + "b", "", 1, "", false);
    sub.addBinding(id + "f", "", id + "a", id + "b");
    plane.addShape("S" + id + "a", id + "a").setBounds(0, 0, 96, 64);
  }
  // The clock starts once the context is filled, so the limit measures generation alone. A steady
  // clock is immune to changes of the system time.
  const auto started = std::chrono::steady_clock::now();
  auto model = generate(context);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(model->elements->size(), static_cast<std::size_t>(nodes + 20000));
  // The inner flows are counted in their child models, which leaves the chain's 49999 flows here.
  EXPECT_EQ(model->bindings->size(), static_cast<std::size_t>(nodes - 1));
  EXPECT_TRUE(errors(*model).empty());
  EXPECT_EQ(binding(*model, "F7").toHandle, 0);
  // Generous for sanitizer builds; a quadratic pass takes far longer.
  EXPECT_LT(seconds, 10.0);
}

// An id repeated in several sub-processes names the first holder in
// depth-first order, however often and from wherever it is looked up.
TEST(BPMNGeneratorTest, RepeatedInnerIdsNameTheFirstHolderDepthFirst) {
  BPMNContext context;
  auto& process = context.addProcessContext("P");
  process.addTask("Outer", "", 23);
  process.addSubProcess("Outer").addTask("Inner", "", 23, "", false);
  // The record is added to the process but belongs to the node Inner inside Outer, found by id.
  // That places the first x two levels down, still ahead of the x in Later, because Outer is
  // walked to its bottom first.
  process.addSubProcess("Inner").addTask("x", "deep", 1, "", false);
  process.addTask("Later", "", 23);
  auto& later = process.addSubProcess("Later");
  later.addTask("x", "later", 1, "", false);
  later.addTask("y", "", 1, "", false);
  later.addBinding("F", "", "x", "y");
  auto& plane = context.addDiagramContext("D").addPlane("Plane", "P");
  plane.addShape("SX", "x").setBounds(10, 20, 30, 40);
  // A second plane draws x again. The later box replaces the earlier one on the same holder; it
  // does not go on to the next x.
  context.getDiagram().begin()->second->addPlane("Again", "P").addShape("SX2", "x").setBounds(50, 60, 70, 80);

  auto model = generate(context);
  const JSONProcess& inner = *element(*element(*model, "Outer").childProcess, "Inner").childProcess;
  const JSONProcess& laterModel = *element(*model, "Later").childProcess;
  EXPECT_EQ(geometry(element(inner, "x")), std::vector<Int>({50, 60, 70, 80}));
  // The x in Later gets no shape of its own and keeps an empty box. Its flow F still stays in
  // Later's model, as the last check shows.
  EXPECT_EQ(geometry(element(laterModel, "x")), std::vector<Int>({0, 0, 0, 0}));
  EXPECT_EQ(bindingIds(laterModel), std::vector<std::string>{"F"});
}

TEST(BPMNGeneratorTest, ManyRepeatedInnerIdsAndFoldedPoolsGenerateQuickly) {
  BPMNContext context;
  auto& process = context.addProcessContext("P");
  auto& diagram = context.addDiagramContext("D");
  auto& plane = diagram.addPlane("Plane", "P");
  // Copied sub-processes that all reuse the same inner ids.
  const int subs = 20000;
  for (int i = 0; i < subs; ++i) {
    const std::string id = numbered("Sub", i);
    process.addTask(id, "", 23);
    auto& sub = process.addSubProcess(id);
    sub.addTask("a", "", 1, "", false);
    sub.addTask("b", "", 1, "", false);
    sub.addBinding(numbered("f", i), "", "a", "b");
    // The edges refer to flows by id. Apart from f0 those flows are dropped as repeats, and each
    // of the remaining edges then leaves a message, 20000 - 1 = 19999 in total.
    addWayPoints(plane.addEdge(numbered("E", i), numbered("f", i)), {{0, 0}, {5, 5}});
  }
  // Pools drawn in one diagram and folded to nothing in another.
  auto& collaboration = context.addColaborationContext("C", "");
  auto& sized = diagram.addPlane("Sized", "C");
  auto& folded = diagram.addPlane("Folded", "C");
  const int pools = 40000;
  for (int i = 0; i < pools; ++i) {
    const std::string id = numbered("Pool", i);
    collaboration.addParticipantContext(id, "", std::nullopt);
    sized.addShape("S" + id, id).setBounds(0, i * 100, 600, 100);
    // The zero-sized box comes after the real one and takes the pool out of the model again. Doing
    // this for 40000 pools exposes a removal that searches the whole element list each time.
    folded.addShape("F" + id, id).setBounds(0, 0, 0, 0);
  }
  const auto started = std::chrono::steady_clock::now();
  auto model = generate(context);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(model->elements->size(), static_cast<std::size_t>(subs));
  // Only the first flow between the two ids is kept.
  EXPECT_EQ(bindingIds(*element(*model, "Sub0").childProcess), std::vector<std::string>{"f0"});
  // One pool stands for the rest: the id index has to be cleared along with the element list,
  // whose size above already leaves no room for pools.
  EXPECT_EQ(model->elementsIdMap.count(std::string("Pool7")), 0u);
  EXPECT_EQ(errors(*model).size(), static_cast<std::size_t>(subs - 1));
  // Generous for sanitizer builds; a quadratic pass takes far longer.
  EXPECT_LT(seconds, 10.0);
}

}  // namespace
