// BPMNGeneratorDocumentTest.cpp - whole documents through the import, checked on the written model.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "data/JSONBinding.h"
#include "data/JSONElement.h"
#include "data/JSONProcess.h"
#include "data/JsonWriter.h"
#include "export/BPMNExporter.h"
#include "importer/BPMNImporter.h"
#include "importer/GeneratorTestSupport.h"
#include "importer/ImportTestSupport.h"

namespace {

using namespace generatortest;

// Hands the text to the importer as a binary in-memory stream, the same route fixture files take
// through importFixture, so a document written inside a test and one on disk are converted alike.
// The caller owns the returned model, and the importer's exceptions pass straight through to the
// test.
std::unique_ptr<JSONProcess> importText(const std::string& document) {
  importtest::RefusingHandler handler;
  std::istringstream stream(document, std::ios::binary);
  return BPMNImporter::importProcess(stream, handler);
}

// Throws when the file cannot be opened, so that a wrong fixture path shows up as a named setup
// error and not as an empty document failing to parse. Binary mode keeps line ends as they are on
// disk.
std::unique_ptr<JSONProcess> importFixture(const std::string& name) {
  std::ifstream file(std::string(LINTAVO_FIXTURES) + "/generate/" + name, std::ios::binary);
  if (!file) throw std::runtime_error("missing fixture " + name);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return importText(bytes.str());
}

// Every id the model names (connection ends, lane pools, boundary hosts)
// belongs to an element of the model, so that the export can write it.
void expectClosedReferences(const JSONProcess& root) {
  // Two passes are needed: a flow may name an element in another nested model, as a data
  // association to a node inside a sub-process does, so the ids of the whole tree must be gathered
  // before the first reference is checked.
  std::unordered_set<std::string> known;
  std::vector<const JSONProcess*> pending{&root};
  std::vector<const JSONProcess*> all;
  while (!pending.empty()) {
    // An explicit stack walks the nested models. The visiting order does not matter here, because
    // the first pass just fills a set and a list.
    const JSONProcess* model = pending.back();
    pending.pop_back();
    all.push_back(model);
    for (const auto& entry : *model->elements) {
      if (entry->id) known.insert(*entry->id);
      if (entry->childProcess) pending.push_back(entry->childProcess.get());
    }
  }
  for (const JSONProcess* model : all) {
    for (const auto& entry : *model->bindings) {
      // A flow lacking an end is looked up under the empty id, so it fails here like an unknown
      // end unless some element has an empty id itself.
      EXPECT_TRUE(known.count(entry->fromElementId.value_or(""))) << "binding " << *entry->id << " from";
      EXPECT_TRUE(known.count(entry->toElementId.value_or(""))) << "binding " << *entry->id << " to";
    }
    for (const auto& entry : *model->elements) {
      // A pool id that is absent or empty means the element belongs to no pool, so it is passed
      // over and not counted as a dangling reference. The host id below is treated the same way.
      if (entry->poolId && !entry->poolId->empty()) {
        EXPECT_TRUE(known.count(*entry->poolId)) << *entry->id;
      }
      if (entry->attachedToId && !entry->attachedToId->empty()) {
        EXPECT_TRUE(known.count(*entry->attachedToId)) << *entry->id;
      }
    }
  }
}

// Returns the stored text byte for byte. Binary mode matters because the caller compares it with
// the writer's output by plain string equality, where a translated line end would count as a
// difference.
std::string readExpected(const std::string& name) {
  std::ifstream file(std::string(LINTAVO_FIXTURES) + "/generate/" + name, std::ios::binary);
  if (!file) throw std::runtime_error("missing fixture " + name);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The model's JSON text without its creation dates, which follow the clock.
std::string writtenWithoutDates(JSONProcess& root) {
  // Clears the date in every nested model too, since a child process left with its own date would
  // make the comparison depend on when the test ran. The model passed in is changed for good, so
  // take anything needed from its dates before this call.
  std::vector<JSONProcess*> pending{&root};
  while (!pending.empty()) {
    JSONProcess* model = pending.back();
    pending.pop_back();
    model->creation.reset();
    for (const auto& entry : *model->elements) {
      if (entry->childProcess) pending.push_back(entry->childProcess.get());
    }
  }
  return JsonWriter::write(root);
}

TEST(BPMNGeneratorDocumentTest, WrittenModelsAreExactlyAsExpected) {
  // Each name stands for a pair of files, the input with .bpmn and the stored result with
  // .expected.json. A deliberate change to the written JSON therefore means updating the second
  // file of each pair it affects.
  for (const char* name : {"pools-lanes-and-message-flow", "pool-ends-without-edge", "nearest-handle-ties",
                           "bizagi-subprocess-layout"}) {
    auto model = importFixture(std::string(name) + ".bpmn");
    EXPECT_EQ(writtenWithoutDates(*model), readExpected(std::string(name) + ".expected.json")) << name;
  }
}

TEST(BPMNGeneratorDocumentTest, PoolsLanesAndMessageFlow) {
  auto model = importFixture("pools-lanes-and-message-flow.bpmn");
  // The order is pools, then lanes, then nodes. LaneBack precedes LaneFront here although their
  // sequence numbers below run the other way.
  EXPECT_EQ(ids(*model), (std::vector<std::string>{"PoolSales", "PoolCustomer", "LaneBack", "LaneFront", "Start",
                                                   "Receive", "Ship", "End"}));
  EXPECT_EQ(bindingIds(*model), (std::vector<std::string>{"F1", "F2", "F3", "Order"}));
  // Both messages are compared in order: the one about a node's missing flow comes before the one
  // about an edge in the diagram, since diagrams are applied after the nodes and flows exist.
  EXPECT_EQ(errors(*model), (std::vector<std::string>{"Incoming 'Ghost' not found for task 'End'.",
                                                      "No element reference found for edge 'Stray_di'"}));

  EXPECT_EQ(geometry(element(*model, "PoolSales")), std::vector<Int>({100, 100, 700, 300}));
  EXPECT_EQ(element(*model, "PoolCustomer").collapsed, true);
  // Lane numbers go with the position from top to bottom, y 100 before y 250. The boxes fill the
  // pool to the right of a strip 30 wide: 130 + 670 = 800 = 100 + 700, and 150 + 150 gives the
  // pool's height of 300.
  const std::tuple<const char*, int, std::vector<Int>> lanes[] = {{"LaneFront", 0, {130, 100, 670, 150}},
                                                                  {"LaneBack", 1, {130, 250, 670, 150}}};
  for (const auto& [id, sequence, box] : lanes) {
    const JSONElement& lane = element(*model, id);
    EXPECT_EQ(lane.sequence, sequence) << id;
    EXPECT_EQ(geometry(lane), box) << id;
    EXPECT_EQ(lane.poolId, "PoolSales") << id;
  }
  const std::pair<const char*, int> numbers[] = {{"Start", 0}, {"Receive", 1}, {"Ship", 2}, {"End", 3}};
  for (const auto& [id, sequence] : numbers) EXPECT_EQ(element(*model, id).sequence, sequence) << id;

  const JSONElement& receive = element(*model, "Receive");
  EXPECT_EQ(geometry(receive), std::vector<Int>({260, 135, 100, 80}));
  EXPECT_EQ(std::vector<Int>({receive.labelPosX, receive.labelPosY, receive.labelWidth, receive.labelHeight}),
            std::vector<Int>({263, 220, 95, 14}));
  EXPECT_FALSE(receive.backgroundColor.has_value());

  // The second end lies on the left middle of Receive's box (260, 135, 100, 80): x is 260 and y is
  // 135 + 80 / 2 = 175. F2 below leaves the same box at its bottom middle, 260 + 50 = 310 and 135
  // + 80 = 215.
  EXPECT_EQ(ends(binding(*model, "F1")), std::vector<Int>({2, 206, 175, 0, 260, 175}));
  const JSONBinding& f2 = binding(*model, "F2");
  EXPECT_EQ(ends(f2), std::vector<Int>({3, 310, 215, 2, 310, 285}));
  EXPECT_EQ(std::vector<Int>({f2.labelX, f2.labelY, f2.labelWidth, f2.labelHeight}),
            std::vector<Int>({323, 247, 30, 14}));
  EXPECT_EQ(f2.label, "ok");
  const JSONBinding& f3 = binding(*model, "F3");
  EXPECT_EQ(ends(f3), std::vector<Int>({1, 360, 325, 1, 450, 325}));
  // The bends are the points between the two ends. The second one lies a single unit off the line,
  // 326 against 325, and has to survive without being straightened.
  EXPECT_EQ(bends(f3), (std::vector<std::pair<int, int>>{{400, 325}, {400, 326}}));
  // Drawn without an edge: the pool end goes to the side middle nearest to
  // the task's left middle.
  const JSONBinding& order = binding(*model, "Order");
  EXPECT_EQ(ends(order), std::vector<Int>({0, 450, 500, 0, 0, 0}));
  EXPECT_EQ(order.fromElementId, "PoolCustomer");
  expectClosedReferences(*model);
}

// Membership rests on the top-left corner, borders included, so the shapes'
// bounds must reach the model unchanged.
TEST(BPMNGeneratorDocumentTest, ContainmentAtBorders) {
  auto model = importFixture("containment-at-borders.bpmn");
  // OnLaneBorder is expected in both lanes because the border they share belongs to each of them.
  // OnFarCorner sits on the outermost corner and still counts for the pool and for Lower, so a
  // strict comparison on either side would lose a row here.
  const std::pair<const char*, std::vector<std::string>> rows[] = {
      {"Pool", {"OnPoolCorner", "OnLaneBorder", "OnFarCorner"}},
      {"Upper", {"OnLaneBorder"}},
      {"Lower", {"OnLaneBorder", "OnFarCorner"}},
  };
  for (const auto& [container, expected] : rows) {
    std::vector<std::string> inside;
    for (const JSONElement* found : model->getTasksInsideById(std::string(container))) inside.push_back(*found->id);
    EXPECT_EQ(inside, expected) << container;
  }
  EXPECT_EQ(element(*model, "Upper").sequence, 0);
  EXPECT_EQ(element(*model, "Lower").sequence, 1);
}

TEST(BPMNGeneratorDocumentTest, SubProcessHoldingANodeWithItsOwnIdConverts) {
  auto model = importFixture("subprocess-repeating-its-id.bpmn");
  // The inner S is missing from this list because it lives in the child model of the outer one. A
  // look-up by id alone could mistake one for the other.
  EXPECT_EQ(ids(*model), (std::vector<std::string>{"Start", "S", "After"}));
  const JSONElement& outer = element(*model, "S");
  EXPECT_EQ(outer.name, "Outer");
  ASSERT_NE(outer.childProcess, nullptr);
  EXPECT_EQ(ids(*outer.childProcess), std::vector<std::string>{"S"});
  EXPECT_EQ((*outer.childProcess->elements)[0]->name, "Inner");
  // The inner node shares the id of the sub-process record but must not receive a child model, or
  // the import would descend into the same record over and over.
  EXPECT_EQ((*outer.childProcess->elements)[0]->childProcess, nullptr);
  // Numbers run on through the child model: Start is 0, the outer S is 1, the inner S is 2, so
  // After gets 3.
  EXPECT_EQ(element(*model, "After").sequence, 3);
}

TEST(BPMNGeneratorDocumentTest, BizagiSubProcessLayout) {
  auto model = importFixture("bizagi-subprocess-layout.bpmn");
  const JSONElement& sub = element(*model, "Sub");
  EXPECT_EQ(geometry(sub), std::vector<Int>({1000, 500, 290, 184}));
  EXPECT_EQ(sub.expanded, true);
  ASSERT_NE(sub.childProcess, nullptr);
  // Boxes in a child model use the same coordinates as the model around it. T spans x 1025 to 1121
  // and y 580 to 644, which lies within Sub's 1000 to 1290 and 500 to 684.
  EXPECT_EQ(geometry(element(*sub.childProcess, "T")), std::vector<Int>({1025, 580, 96, 64}));
  EXPECT_EQ(geometry(element(*sub.childProcess, "Ev")), std::vector<Int>({1225, 560, 40, 40}));
  // Listed twice among the sub-process's incoming flows, fitted once.
  const JSONBinding& in = binding(*model, "In");
  EXPECT_EQ(ends(in), std::vector<Int>({1, 100, 150, 0, 250, 183}));
  EXPECT_EQ(bends(in), (std::vector<std::pair<int, int>>{{200, 150}}));
  EXPECT_TRUE(errors(*model).empty());
}

// A flow may join the nodes of two processes, as an association from a note
// beside a pool to a task inside it does; the process generated first must
// not drop it for an end that the later one brings.
TEST(BPMNGeneratorDocumentTest, FlowsReachNodesOfProcessesGeneratedLater) {
  auto model = importText(
      "<definitions><process id='Main'><textAnnotation id='Note'><text>beside</text></textAnnotation>"
      "<association id='Link' sourceRef='Note' targetRef='Work'/></process>"
      "<process id='Other'><task id='Work'/><association id='Back' sourceRef='Work' targetRef='Note'/></process>"
      "</definitions>");
  // Back is listed first although Link stands earlier in the document: when Main is converted,
  // Work does not exist yet, so Link has to wait for it.
  EXPECT_EQ(bindingIds(*model), (std::vector<std::string>{"Back", "Link"}));
  EXPECT_EQ(binding(*model, "Link").fromElementId, "Note");
  EXPECT_EQ(binding(*model, "Link").toElementId, "Work");
  EXPECT_TRUE(errors(*model).empty());
}

// The export draws an ad-hoc sub-process's contents in a diagram of their
// own; the import files them with the container around it and must still
// place them from that plane.
TEST(BPMNGeneratorDocumentTest, AdHocContentsDrawnInTheirOwnPlaneKeepTheirBoxes) {
  auto model = importText(
      "<definitions><process id='P'><adHocSubProcess id='AH'><task id='Inner'/></adHocSubProcess></process>"
      "<BPMNDiagram id='D1'><BPMNPlane id='Main' bpmnElement='P'>"
      "<BPMNShape bpmnElement='AH'><Bounds x='10' y='20' width='300' height='200'/></BPMNShape></BPMNPlane>"
      "</BPMNDiagram><BPMNDiagram id='D2'><BPMNPlane id='Own' bpmnElement='AH'>"
      "<BPMNShape bpmnElement='Inner'><Bounds x='40' y='60' width='96' height='64'/></BPMNShape></BPMNPlane>"
      "</BPMNDiagram></definitions>");
  EXPECT_EQ(geometry(element(*model, "AH")), std::vector<Int>({10, 20, 300, 200}));
  EXPECT_EQ(geometry(element(*model, "Inner")), std::vector<Int>({40, 60, 96, 64}));
  // An empty list also shows that a plane may name an ad-hoc sub-process and not just a process or
  // collaboration; an unresolved plane would leave a message.
  EXPECT_TRUE(errors(*model).empty());
}

TEST(BPMNGeneratorDocumentTest, PoolDrawnWithoutABoxTakesItsReferencesAlong) {
  auto model = importFixture("pool-drawn-without-box.bpmn");
  EXPECT_EQ(ids(*model), (std::vector<std::string>{"PoolMain", "Work", "Other"}));
  EXPECT_EQ(bindingIds(*model), std::vector<std::string>{"Inside"});
  // The pool must vanish from the id index as well as from the element list. A leftover entry
  // would let look-ups by id find an element that the model no longer holds.
  EXPECT_EQ(model->elementsIdMap.count(std::string("PoolFlat")), 0u);
  EXPECT_TRUE(errors(*model).empty());
  expectClosedReferences(*model);
}

// The export must take every model the import writes: a name of an element
// that is not in the model would stop it.
TEST(BPMNGeneratorDocumentTest, ImportedModelsExport) {
  for (const char* name : {"pools-lanes-and-message-flow.bpmn", "subprocess-repeating-its-id.bpmn",
                           "containment-at-borders.bpmn", "pool-ends-without-edge.bpmn", "nearest-handle-ties.bpmn",
                           "bizagi-subprocess-layout.bpmn", "pool-drawn-without-box.bpmn"}) {
    auto model = importFixture(name);
    std::ostringstream written;
    EXPECT_NO_THROW(BPMNExporter::exportTo(*model, written)) << name;
    // Finding the root tag's name guards against an export that returns quietly without writing
    // anything.
    EXPECT_NE(written.str().find("definitions"), std::string::npos) << name;
  }
}

TEST(BPMNGeneratorDocumentTest, AChainOfAHundredThousandFlowsConverts) {
  const int count = 100000;
  std::string body = "<startEvent id=\"N0\"/>";
  // A round appends 64 fixed characters and four numbers of at most six digits, so fewer than 90.
  // Reserving 110 for each keeps the string from being copied again and again as it grows.
  body.reserve(static_cast<std::size_t>(count) * 110);
  for (int i = 1; i <= count; ++i) {
    const std::string id = std::to_string(i);
    body += "<task id=\"N";
    body += id;
    body += "\"/><sequenceFlow id=\"F";
    body += id;
    body += "\" sourceRef=\"N";
    body += std::to_string(i - 1);
    body += "\" targetRef=\"N";
    body += id;
    body += "\"/>";
  }
  auto model = importText(importtest::inProcess(body));
  // One more than the number of flows, because the start event N0 opens the chain. It takes number
  // 0, so the task N100000 ends up with sequence 100000.
  EXPECT_EQ(model->elements->size(), static_cast<std::size_t>(count + 1));
  EXPECT_EQ(model->bindings->size(), static_cast<std::size_t>(count));
  EXPECT_EQ(element(*model, numbered("N", count)).sequence, count);
}

// Nesting this deep has to end in an exception that a caller can catch. Running out of stack would
// kill the whole test program instead of failing one test.
TEST(BPMNGeneratorDocumentTest, SubProcessesNestedThousandsDeepFailWithAReport) {
  const int depth = 5000;
  std::string body;
  for (int i = 0; i < depth; ++i) {
    body += numbered("<subProcess id=\"S", i);
    body += "\">";
  }
  body += "<task id=\"Leaf\"/>";
  // The tags are closed properly, so the failure comes from the depth and not from broken markup.
  // The exception's type is left open, because this test does not care which layer gives up first.
  for (int i = 0; i < depth; ++i) body += "</subProcess>";
  EXPECT_ANY_THROW(importText(importtest::inProcess(body)));
}

}  // namespace
