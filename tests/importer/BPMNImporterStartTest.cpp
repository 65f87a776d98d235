// BPMNImporterStartTest.cpp - what each start tag files into the context tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/JSONElement.h"
#include "importer/BPMNImporter.h"
#include "ImportTestSupport.h"
#include "util/BPMNUtils.h"

namespace {

using namespace importtest;
using Ctx = BPMNContext;

// Checks the type code of each node in one fixture. A code need not be unique: Catch and Throw
// share 107, Call and AdHoc share 11, and only the flags checked further down tell them apart.
TEST(BPMNImporterStartTest, EveryKindOfNodeGetsItsCode) {
  ParseResult result = parseFixture("node-kinds.bpmn");
  Ctx::ProcessContext& p = process(result);
  struct Case {
    const char* id;
    int code;
  } const cases[] = {
      {"Abstract", 19},    {"User", 1},          {"Manual", 92},        {"Script", 12},
      {"Rule", 26},        {"Service", 17},      {"Send", 25},          {"Receive", 24},
      {"Start", 0},        {"End", 99},          {"Catch", 107},        {"Throw", 107},
      {"Exclusive", 96},   {"Inclusive", 97},    {"Parallel", 98},      {"Complex", 103},
      {"EventBased", 104}, {"EventBasedStart", 101}, {"ParallelStart", 102}, {"Untyped", 104},
      {"Note", 94},        {"Picture", -2},      {"Label", -1},         {"DataRef", 93},
      {"List", 37},        {"Store", 91},        {"Call", 11},          {"EventCall", 34},
      {"Sub", 23},         {"EventSub", 34},     {"Tx", 33},            {"AdHoc", 11},
  };
  for (const Case& c : cases) {
    const Ctx::TaskContext* task = p.getTasks().get(c.id);
    // A missing node ends the test here, because the next lines dereference the pointer.
    ASSERT_NE(task, nullptr) << c.id;
    EXPECT_EQ(typeOf(*task), c.code) << c.id;
    // The class name is looked up from the expected code, so type and class name of an element
    // can't drift apart unnoticed.
    EXPECT_EQ(task->element->className, BPMNUtils::getClassName(c.code)) << c.id;
  }
  // Unknown elements and event-based gateways of no known kind make no node;
  // the data object went under the id of the reference read before it.
  for (const char* id : {"Unknown", "ParallelNoStart", "OddType", "Data"}) EXPECT_FALSE(p.getTasks().contains(id)) << id;
  // Catches nodes nobody listed: the table has 32 rows, so the process must hold exactly 32 nodes.
  // A node added to the fixture needs a row here.
  EXPECT_EQ(keys(p.getTasks()).size(), std::size(cases));
  // Only these three get a context for children. Call, EventCall and AdHoc are nodes as well but
  // open none.
  EXPECT_EQ(keys(p.getSubs()), (std::vector<std::string>{"Sub", "EventSub", "Tx"}));

  struct Flags {
    const char* id;
    bool collapsed, adhoc;
  } const flags[] = {{"Call", true, false}, {"Sub", true, false}, {"Tx", false, false}, {"AdHoc", false, true}};
  for (const Flags& f : flags) {
    const JSONElement& element = *node(p.getTasks(), f.id).element;
    // The collapsed mark is stored twice, on the element and in its options, and both copies have
    // to agree.
    EXPECT_EQ(element.collapsed, f.collapsed) << f.id;
    EXPECT_EQ(element.options->collapsed, f.collapsed) << f.id;
    EXPECT_EQ(element.options->adhoc, f.adhoc) << f.id;
  }
  EXPECT_TRUE(node(p.getTasks(), "Catch").isCatchEvent());
  EXPECT_FALSE(node(p.getTasks(), "Catch").isThrowEvent());
  EXPECT_TRUE(node(p.getTasks(), "Throw").isThrowEvent());

  // Process-level inputs and outputs are nodes; the inputs and outputs a
  // task declares for itself are not.
  Ctx::ProcessContext& q = process(result, "Q");
  // The second process of the same document. WithInputs is the task; were its own inputs and
  // outputs filed as nodes, they would appear as extra keys in this list.
  EXPECT_EQ(keys(q.getTasks()), (std::vector<std::string>{"In", "Out", "Ins", "Outs", "WithInputs"}));
  EXPECT_EQ(typeOf(node(q.getTasks(), "In")), 35);
  EXPECT_EQ(typeOf(node(q.getTasks(), "Out")), 36);
  EXPECT_EQ(typeOf(node(q.getTasks(), "Ins")), 38);
  EXPECT_EQ(typeOf(node(q.getTasks(), "Outs")), 39);
}

TEST(BPMNImporterStartTest, NamesAreMatchedWithoutTheirPrefix) {
  ParseResult result = parseFixture("name-rule-prefixes.bpmn");
  Ctx::ProcessContext& p = process(result);
  // The whole list is compared, so a name that failed to match would be missing here, and one
  // matched by mistake would be an extra entry.
  EXPECT_EQ(keys(p.getTasks()), (std::vector<std::string>{"Start", "Task", "LeadingColon", "MakersText"}));
  EXPECT_EQ(typeOf(node(p.getTasks(), "Start")), 0);
  // 99 is the code the first test expects for End, so this name is matched like one without a
  // colon. In the same way -1 below is the code of Label there.
  EXPECT_EQ(typeOf(node(p.getTasks(), "LeadingColon")), 99);
  EXPECT_EQ(typeOf(node(p.getTasks(), "MakersText")), -1);
  EXPECT_EQ(node(p.getTasks(), "Start").getOutgoingsRef(), (std::vector<Text>{"Flow_1"}));
  EXPECT_EQ(node(p.getTasks(), "Task").getIncomingsRef(), (std::vector<Text>{"Flow_1", "Flow_2"}));
  // Flow_2 is listed among the incoming references of Task, yet only Flow_1 is a binding: a
  // reference alone never creates a flow.
  EXPECT_EQ(keys(p.getBindings()), (std::vector<std::string>{"Flow_1"}));
}

TEST(BPMNImporterStartTest, AttributeValuesAreComparedIgnoringCase) {
  ParseResult result = parseFixture("case-insensitive-values.bpmn");
  Ctx::ProcessContext& p = process(result);
  const Ctx::TaskContext& start = node(p.getTasks(), "Start");
  // Compare with PlainStart below, which expects code 0 and noInterrupt false. Both flags and the
  // changed code depend on attribute values being recognised in whatever case they are written.
  EXPECT_EQ(typeOf(start), 27);
  EXPECT_TRUE(start.isParallelMultiple());
  EXPECT_EQ(start.element->options->noInterrupt, true);
  const Ctx::TaskContext& plainStart = node(p.getTasks(), "PlainStart");
  EXPECT_EQ(typeOf(plainStart), 0);
  EXPECT_EQ(plainStart.element->options->noInterrupt, false);

  // The codes 37, 101 and 34 here are those the first test expects for List, EventBasedStart and
  // EventSub, so another spelling of a value must lead to the same choice.
  EXPECT_EQ(typeOf(node(p.getTasks(), "Data")), 37);
  EXPECT_EQ(typeOf(node(p.getTasks(), "Gateway")), 101);
  EXPECT_TRUE(node(p.getTasks(), "Marked").isMarked());
  EXPECT_FALSE(node(p.getTasks(), "Unmarked").isMarked());
  EXPECT_FALSE(node(p.getTasks(), "EmptyValue").isMarked());
  EXPECT_EQ(typeOf(node(p.getTasks(), "EventSub")), 34);

  const Ctx::BoundaryEventContext& boundary = node(p.getBoundaryEvents(), "Boundary");
  EXPECT_FALSE(boundary.isInterrupt());
  EXPECT_TRUE(boundary.isMultipleParallel());

  // One id finds both halves: "Marked" is the key of the node in the process and of its shape in
  // the context. The assertion below protects the reads that follow it.
  const Ctx::ShapeContext* shape = result.context->getShapeContext("Marked");
  ASSERT_NE(shape, nullptr);
  EXPECT_TRUE(shape->isMarkerVisible());
  EXPECT_TRUE(shape->isSubprocessExpanded());
  const Ctx::ShapeContext* other = result.context->getShapeContext("Host");
  EXPECT_FALSE(other->isMarkerVisible());
  EXPECT_FALSE(other->isSubprocessExpanded());
}

TEST(BPMNImporterStartTest, NamesAreRepairedAndCutWhereTheyAreNodeNames) {
  ParseResult result = parseFixture("repairs-and-cuts.bpmn");
  Ctx::ProcessContext& p = process(result);
  // C3 A7 is ç and C3 A3 is ã in UTF-8, so this name and the next both have to come out as
  // "Avaliação", whatever damage the fixture holds.
  EXPECT_EQ(node(p.getTasks(), "Mojibake").element->name, "Avalia\xC3\xA7\xC3\xA3o");
  EXPECT_EQ(node(p.getTasks(), "Latin").element->name, "Avalia\xC3\xA7\xC3\xA3o");
  // The limit counts UTF-16 units, not bytes. For plain letters that is the same, 80 bytes; a name
  // with ç, one unit but two bytes, may keep more than 80 bytes.
  EXPECT_EQ(node(p.getTasks(), "Long").element->name, std::string(80, 'x'));
  // 79 letters and an emoji would end inside the pair at 80 units.
  EXPECT_EQ(node(p.getTasks(), "PairAtCut").element->name, std::string(79, 'y'));
  // A flow's label is repaired like a node's name: C3 A9 is é. The boundary event below keeps C3
  // 83 C2 A9, which is the same letter encoded twice.
  EXPECT_EQ(node(p.getBindings(), "Flow").binding->label, "sim \xC3\xA9");
  // A boundary event keeps its raw name: no repair, no cut.
  EXPECT_EQ(node(p.getBoundaryEvents(), "Boundary").element->name,
            "Tempo esgotado \xC3\x83\xC2\xA9 " + std::string(90, 'z'));
}

// The reference becomes the node, and what it refers to only supplies name, info and code. As
// either may be read first, the details must be applied forwards to later references and backwards
// to earlier ones.
TEST(BPMNImporterStartTest, DataObjectsAndTheirReferencesPairUpInEitherOrder) {
  ParseResult result = parseFixture("data-object-references.bpmn");
  Ctx::ProcessContext& p = process(result);
  // One node per reference, whichever came first; the data object itself
  // gives way to its references.
  EXPECT_EQ(keys(p.getTasks()),
            (std::vector<std::string>{"StoreRef", "LateStoreRef", "NoStore", "NamedStoreRef", "RenamedStoreRef",
                                      "RefBefore", "RefBefore2", "NamedBefore", "RefBefore3", "RefAfter", "RefAfter2",
                                      "NamedAfter", "Sub", "ToolRef"}));
  // Data stores and data objects differ in one point. LateStoreRef ends like NoStore, with empty
  // name and info, because a store read later is not applied backwards; RefBefore does get
  // "Invoice" and "Paper copy" from an object read after it.
  struct Case {
    const char* id;
    const char* name;
    int code;
    const char* info;
  } const cases[] = {
      {"StoreRef", "Customer \xC3\xA9 DB", 91, "CRM records"},
      {"LateStoreRef", "", 91, ""},  // its data store comes later
      {"NoStore", "", 91, ""},
      {"RefBefore", "Invoice", 93, "Paper copy"},
      {"RefBefore2", "Invoice", 93, "Paper copy"},
      {"RefBefore3", "Invoice", 93, "Paper copy"},
      {"RefAfter", "Order", 37, "All orders"},
      {"RefAfter2", "Order", 37, "All orders"},
      // A reference's own name wins over the name of what it refers to.
      {"NamedStoreRef", "Ledger", 91, ""},
      {"RenamedStoreRef", "CRM", 91, "CRM records"},
      {"NamedBefore", "Signed \xC3\xA9 copy", 93, "Paper copy"},
      {"NamedAfter", "Big order", 37, "All orders"},
      {"ToolRef", "Receipt", 93, ""},
  };
  for (const Case& c : cases) {
    const Ctx::TaskContext& task = node(p.getTasks(), c.id);
    // The name is optional, and an absent one is not equal to "", so the rows with an empty name
    // demand a string that is present and empty.
    EXPECT_EQ(task.element->name, c.name) << c.id;
    EXPECT_EQ(typeOf(task), c.code) << c.id;
    EXPECT_EQ(task.element->info, c.info) << c.id;
  }
  // Inside a sub-process the data object stays under its own id and its
  // later reference adds no node.
  EXPECT_EQ(keys(node(p.getSubs(), "Sub").getTasks()), (std::vector<std::string>{"Inner"}));
}

// Covers what lies outside a single process, such as pools and message flows, then the lanes, data
// associations and boundary event of the process Sales.
TEST(BPMNImporterStartTest, CollaborationsParticipantsLanesAndAssociations) {
  ParseResult result = parseFixture("collaboration-and-lanes.bpmn");
  Ctx::ColaborationContext& collaboration = node(result.context->getColaboration(), "Collab");
  EXPECT_EQ(collaboration.getName(), "Order handling");
  // The main process's participant read after its process is skipped; read
  // before it, it is kept.
  EXPECT_EQ(keys(collaboration.getParticipants()), (std::vector<std::string>{"SalesPool", "Customer", "LateMain"}));
  // value() throws when nothing is set, so each of the two pools must have an explicit collapsed
  // flag, the open one included.
  EXPECT_TRUE(node(collaboration.getParticipants(), "Customer").element->collapsed.value());
  EXPECT_FALSE(node(collaboration.getParticipants(), "SalesPool").element->collapsed.value());
  EXPECT_EQ(node(collaboration.getParticipants(), "SalesPool").getAttrNames(), (std::vector<Text>{"region"}));
  EXPECT_EQ(node(collaboration.getParticipants(), "SalesPool").getAttrValues(), (std::vector<Text>{"EU"}));

  // Only Msg1 expects a type other than 0 and a label. The other two show that a flow without them
  // gets 0 and an empty string, with nothing carried over from the flow before.
  struct Flow {
    const char* id;
    int messageType;
    const char* label;
  } const flows[] = {{"Msg1", 2, "order"}, {"Msg2", 0, ""}, {"Msg3", 0, ""}};
  for (const Flow& f : flows) {
    const Ctx::BindingContext& flow = node(collaboration.getMessageFlows(), f.id);
    EXPECT_EQ(flow.binding->messageType, f.messageType) << f.id;
    EXPECT_EQ(flow.binding->label, f.label) << f.id;
  }
  EXPECT_EQ(node(collaboration.getMessageFlows(), "Msg1").getSourceRef(), "Customer");
  EXPECT_EQ(keys(collaboration.getGroups()), (std::vector<std::string>{"Group1"}));

  Ctx::ProcessContext& sales = process(result, "Sales");
  const Ctx::LaneContext& office = node(sales.getLanes(), "Office");
  // S2 belongs to both lanes: Office lists S1 and S2, its child lane Desk only S2. Both lanes sit
  // side by side in getLanes(), so the nesting is not kept there.
  EXPECT_EQ(office.getRefNodes(), (std::vector<Text>{"S1", "S2"}));
  EXPECT_EQ(office.element->info, "Back office");
  // The outer lane's attributes follow its child lane and still reach it.
  EXPECT_EQ(office.getAttrNames(), (std::vector<Text>{"shift"}));
  EXPECT_EQ(node(sales.getLanes(), "Desk").getRefNodes(), (std::vector<Text>{"S2"}));
  EXPECT_TRUE(node(sales.getLanes(), "Desk").getAttrNames().empty());

  // The two associations mirror each other. For the input the holder T1 is the target and D1 the
  // source; for the output T1 is the source and D2 the target.
  const Ctx::BindingContext& input = node(sales.getBindings(), "DIA");
  EXPECT_EQ(input.getSourceRef(), "D1");
  EXPECT_EQ(input.getTargetRef(), "T1");  // the holder's end is never overwritten
  const Ctx::BindingContext& output = node(sales.getBindings(), "DOA");
  EXPECT_EQ(output.getSourceRef(), "T1");
  EXPECT_EQ(output.getTargetRef(), "D2");
  EXPECT_EQ(node(sales.getBoundaryEvents(), "B1").getAttrValues(), (std::vector<Text>{"alarm"}));
  EXPECT_EQ(keys(process(result, "Main").getTasks()), (std::vector<std::string>{"M1"}));
}

// A boundary event is stored in one of two ways: at process level in getBoundaryEvents(), inside a
// sub-process as an ordinary node that carries its host in getAttachedRef(). Code that looks for
// boundary events has to search both places.
TEST(BPMNImporterStartTest, BoundaryEventsGoToTheSubProcessThatHoldsTheirHost) {
  ParseResult result = parseFixture("boundary-events.bpmn");
  Ctx::ProcessContext& p = process(result);
  const Ctx::BoundaryEventContext& outer = node(p.getBoundaryEvents(), "ProcessBoundary");
  EXPECT_EQ(outer.element->type, 112);  // timer, then message
  EXPECT_FALSE(outer.isInterrupt());
  // The stored name still has é encoded twice, since boundary event names are not repaired.
  EXPECT_EQ(outer.element->name, "Late \xC3\x83\xC2\xA9");
  EXPECT_EQ(outer.getAttachedRef(), "Outer");
  EXPECT_EQ(typeOf(node(p.getTasks(), "AfterBoundary")), 107);  // a node again after the boundary event

  Ctx::SubProcessContext& sub = node(p.getSubs(), "Sub");
  // InnerBoundary stands among the nodes, and AfterInner still lands in the same sub-process, so
  // the end of a boundary event must not close the sub-process around it.
  EXPECT_EQ(keys(sub.getTasks()), (std::vector<std::string>{"InnerHost", "InnerBoundary", "AfterInner"}));
  const Ctx::TaskContext& inner = node(sub.getTasks(), "InnerBoundary");
  EXPECT_EQ(inner.getAttachedRef(), "InnerHost");
  EXPECT_TRUE(inner.isInterrupt());
  EXPECT_EQ(typeOf(inner), 110);  // message, then timer, parallel
  // InnerBoundary must not be listed here as well: an event that became a node of the sub-process
  // is stored only once.
  EXPECT_EQ(keys(p.getBoundaryEvents()), (std::vector<std::string>{"ProcessBoundary", "HostOutside"}));
  EXPECT_EQ(keys(sub.getBindings()), (std::vector<std::string>{"InnerFlow"}));
  EXPECT_EQ(keys(p.getBindings()), (std::vector<std::string>{"OuterFlow"}));
}

// Shapes are looked up by the id of the element they draw, edges by the id of their flow.
TEST(BPMNImporterStartTest, DiagramElementsRecordBoundsLabelsAndWayPoints) {
  ParseResult result = parseFixture("diagram-interchange.bpmn");
  EXPECT_EQ(keys(result.context->getDiagram()), (std::vector<std::string>{"Diagram"}));
  const Ctx::ShapeContext& task = *result.context->getShapeContext("Task");
  EXPECT_EQ((std::vector<int>{task.x, task.y, task.width, task.height}), (std::vector<int>{10, 20, 100, 80}));
  // getLabelContext() returns a pointer, so it is checked before the label is read.
  ASSERT_NE(task.getLabelContext(), nullptr);
  const Ctx::LabelContext& taskLabel = *task.getLabelContext();
  EXPECT_EQ(taskLabel.getId(), "TaskLabel");
  EXPECT_EQ((std::vector<int>{taskLabel.x, taskLabel.y, taskLabel.width, taskLabel.height}),
            (std::vector<int>{23, 110, 55, 14}));

  const Ctx::ShapeContext& pool = *result.context->getShapeContext("Pool");
  // 2147483647 is the largest value of a 32-bit int, the upper end of what a box can hold.
  EXPECT_EQ((std::vector<int>{pool.x, pool.y, pool.width, pool.height}), (std::vector<int>{100, 0, 0, 2147483647}));

  const Ctx::EdgeContext& edge = *result.context->getEdgeContext("Flow");
  // Flattens the points into x, y, x, y. The expected list reads as three points: (110,60),
  // (150,60) and (150,-12), so order counts and a negative coordinate is kept. value() throws if a
  // point lacks one.
  std::vector<int> points;
  for (const JSONPoint& point : edge.getWayPoints()) {
    points.push_back(point.x.value());
    points.push_back(point.y.value());
  }
  EXPECT_EQ(points, (std::vector<int>{110, 60, 150, 60, 150, -12}));
  ASSERT_NE(edge.getLabelContext(), nullptr);
  const Ctx::LabelContext& edgeLabel = *edge.getLabelContext();
  // A label's id is optional and stays absent here, while the task's label above has one. Its
  // bounds are recorded all the same.
  EXPECT_FALSE(edgeLabel.getId().has_value());
  EXPECT_EQ((std::vector<int>{edgeLabel.x, edgeLabel.y, edgeLabel.width, edgeLabel.height}),
            (std::vector<int>{113, 40, 45, 14}));
}

// The inner definitions tag discards Old together with A, and New with B is filed into the fresh
// tree. C comes after New has been closed, so it must not be added to that process.
TEST(BPMNImporterStartTest, SecondDefinitionsStartsAFreshTree) {
  ParseResult result = parseText(
      "<definitions><process id='Old'><task id='A'/></process>"
      "<definitions><process id='New'><task id='B'/></process></definitions>"
      "<task id='C'/></definitions>");
  EXPECT_EQ(keys(result.context->getProcesses()), (std::vector<std::string>{"New"}));
  EXPECT_EQ(keys(process(result, "New").getTasks()), (std::vector<std::string>{"B"}));
}

}  // namespace
