// BPMNImporterNestingTest.cpp - children of nested nodes reach the node the document nests them in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importer/BPMNImporter.h"
#include "ImportTestSupport.h"

namespace {

using namespace importtest;
using Ctx = BPMNContext;

// GoogleTest builds a new fixture object for each test, so each one starts from its own parse.
// Tests keep references into the tree; result_ is a member so that the tree outlives them.
class BPMNImporterNestingTest : public ::testing::Test {
protected:
  void SetUp() override { result_ = parseFixture("nested-containers.bpmn"); }
  Ctx::ProcessContext& p() { return process(result_); }
  ParseResult result_;
};

// Each row lists what belongs to the container itself. Text, references or loop marks of a nested
// node that ended up on its container would change one of these columns.
TEST_F(BPMNImporterNestingTest, ContainersKeepTheirOwnChildren) {
  struct Case {
    const char* id;
    const char* info;
    std::vector<Text> incoming, outgoing;
    bool multiInstance, loop;
  } const cases[] = {
      {"Tx", "Payment transaction", {"In_Tx"}, {"Out_Tx"}, true, false},
      {"Sub", "Outer sub-process", {"In_Sub"}, {}, false, true},
      {"Call", "Calls billing", {}, {"Out_Call"}, true, false},
      {"AdHoc", "", {}, {}, false, true},
      {"After", "", {}, {}, false, false},
  };
  for (const Case& c : cases) {
    // Containers are looked up among the process's tasks like plain nodes. Tx and Sub also have an
    // entry in getSubs(), which holds their children.
    const Ctx::TaskContext& task = node(p().getTasks(), c.id);
    EXPECT_EQ(task.element->info, c.info) << c.id;
    EXPECT_EQ(task.getIncomingsRef(), c.incoming) << c.id;
    EXPECT_EQ(task.getOutgoingsRef(), c.outgoing) << c.id;
    // The two repeat marks live in different places: multi-instance on the context, loop in the
    // element's options. No row expects both, and After expects neither.
    EXPECT_EQ(task.isMultipleInstance(), c.multiInstance) << c.id;
    EXPECT_EQ(task.element->options->loop, c.loop) << c.id;
  }
}

// When these attributes are read, nodes inside the container have been opened and closed again, so
// the importer has to return to the container. The values finance, 1 and 2 tell the levels apart.
TEST_F(BPMNImporterNestingTest, CustomAttributesAfterTheBodyReachTheirContainer) {
  EXPECT_EQ(node(p().getTasks(), "Tx").getAttrNames(), (std::vector<Text>{"owner"}));
  EXPECT_EQ(node(p().getTasks(), "Tx").getAttrValues(), (std::vector<Text>{"finance"}));
  EXPECT_EQ(node(p().getTasks(), "Sub").getAttrValues(), (std::vector<Text>{"1"}));
  // Deeper is a node of Sub, but its own children hang from the process: getSubs() is flat and
  // lists sub-processes of every depth.
  const Ctx::TaskContext& deeper = node(node(p().getSubs(), "Sub").getTasks(), "Deeper");
  EXPECT_EQ(deeper.getAttrValues(), (std::vector<Text>{"2"}));
  EXPECT_EQ(deeper.element->info, "Deeper sub-process");
  // Deepest and Inner each sit one level below a container with attributes; an entry here would
  // mean the pair went to the child instead.
  EXPECT_TRUE(node(node(p().getSubs(), "Deeper").getTasks(), "Deepest").getAttrNames().empty());
  EXPECT_TRUE(node(node(p().getSubs(), "Sub").getTasks(), "Inner").getAttrNames().empty());
}

TEST_F(BPMNImporterNestingTest, FirstEventsInsideTransactionsAndAdHocSubProcessesAreNodes) {
  const Ctx::SubProcessContext& transaction = node(p().getSubs(), "Tx");
  EXPECT_EQ(keys(transaction.getTasks()), (std::vector<std::string>{"TxCatch", "TxTask"}));
  EXPECT_EQ(typeOf(node(transaction.getTasks(), "TxCatch")), 105);
  EXPECT_EQ(node(transaction.getTasks(), "TxTask").element->info, "inner");
  // An ad-hoc sub-process has no body of its own: its nodes join the process.
  EXPECT_EQ(typeOf(node(p().getTasks(), "AdHocThrow")), 108);
  EXPECT_FALSE(p().getSubs().contains("AdHoc"));
}

TEST_F(BPMNImporterNestingTest, NodesAndFlowsGoToTheInnermostOpenSubProcess) {
  // Whole key lists are compared, order included, so a node filed at the wrong level shows up
  // twice: as an extra key in one list and as a missing one in another.
  EXPECT_EQ(keys(p().getTasks()), (std::vector<std::string>{"Tx", "AdHoc", "AdHocThrow", "Sub", "Call", "After"}));
  EXPECT_EQ(keys(p().getSubs()), (std::vector<std::string>{"Tx", "Sub", "Deeper"}));
  EXPECT_EQ(keys(node(p().getSubs(), "Sub").getTasks()), (std::vector<std::string>{"Inner", "Deeper"}));
  EXPECT_EQ(node(node(p().getSubs(), "Sub").getTasks(), "Inner").getIncomingsRef(),
            (std::vector<Text>{"In_Inner"}));
  EXPECT_EQ(keys(node(p().getSubs(), "Tx").getBindings()), (std::vector<std::string>{"TxFlow"}));
  // A data association of the sub-process itself; associations always go to
  // the process's flows.
  const Ctx::BindingContext& association = node(p().getBindings(), "SubOut");
  EXPECT_EQ(association.getSourceRef(), "Sub");
  EXPECT_EQ(association.getTargetRef(), "Store");
  // The call activity's own inputs are no nodes.
  EXPECT_FALSE(p().getTasks().contains("CallInput"));
}

}  // namespace
