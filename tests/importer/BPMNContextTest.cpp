// BPMNContextTest.cpp - the parse records: what their constructors prepare, tables, pairs and look-ups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/JSONElement.h"
#include "importer/BPMNContext.h"
#include "ImportTestSupport.h"

namespace {

using importtest::keys;

// Builds parse records directly, without any XML, and reads back what their constructors, setters
// and tables hold. The first tests look at single records and the model elements or bindings they
// prepare; the later ones look at the tables of a process and at the searches through diagrams. In
// those last tests the order of the calls is the subject: records are added, looked up, added to
// and replaced, and each answer depends on what came before.
TEST(BPMNContextTest, DiagramRecordsGiveBackTheirIdAsWritten) {
  struct Case {
    Text id, bpmnElement;
  } const cases[] = {
      {"Task_1_di", "Task_1"}, {"Task_1_di", std::nullopt}, {std::nullopt, "Task_1"}, {"Task_1_DI", "Task_1"},
      {"Task_12_di", "Task_1"}, {"_di", ""}, {"Task_1", "Task_1"}, {"Task_1_di_di", "Task_1_di"},
      {"x_di", "Task_1"}, {"", "Task_1"}, {std::nullopt, std::nullopt},
  };
  // The rows surround the form "reference plus _di" with near misses: another case, another
  // number, a doubled suffix, and absent or empty halves. Whatever the relation between the two,
  // the id must come back letter for letter, and absent must stay distinct from empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id.value_or("<absent>") + " drawing " + c.bpmnElement.value_or("<absent>"));
    const BPMNContext::ShapeContext shape(c.id, c.bpmnElement);
    const BPMNContext::EdgeContext edge(c.id, c.bpmnElement);
    EXPECT_EQ(shape.getId(), c.id);
    EXPECT_EQ(edge.getId(), c.id);
    EXPECT_EQ(shape.getElementRef(), c.bpmnElement);
    EXPECT_EQ(edge.getBindingRef(), c.bpmnElement);
  }
}

TEST(BPMNContextTest, NodeRecordsPrepareTheirModelElement) {
  BPMNContext::TaskContext gateway("G", std::string("Decide"), 96, std::string(), false);
  const JSONElement& element = *gateway.element;
  EXPECT_EQ(element.name, "Decide");
  EXPECT_EQ(element.type, 96);
  EXPECT_EQ(element.className, "GatewayExclusive");
  EXPECT_EQ(element.borderColor, "#9a9650");
  EXPECT_EQ(element.backgroundColor, "#ffffe2");
  EXPECT_EQ(element.textColor, "#000000");
  EXPECT_FALSE(element.id.has_value());  // the generator sets it from the table key

  // Changing the type also renames the class, here from GatewayExclusive to GatewayInclusive.
  gateway.setType(97);
  EXPECT_EQ(element.className, "GatewayInclusive");
  EXPECT_EQ(element.borderColor, "#9a9650");  // colours stay

  // An absent name becomes an empty one in a task record, whereas the boundary event below keeps
  // it absent. Code that reads names has to expect both.
  BPMNContext::TaskContext unnamed("T", std::nullopt, 1, std::string(), false);
  EXPECT_EQ(unnamed.element->name, "");
  BPMNContext::BoundaryEventContext boundary("B", std::nullopt, 107, std::string("T"), true);
  EXPECT_FALSE(boundary.element->name.has_value());
  EXPECT_EQ(boundary.element->className, "IntermediateNone");
  EXPECT_EQ(boundary.element->borderColor, "#000000");  // model default, not the type's
  EXPECT_TRUE(boundary.isInterrupt());
  EXPECT_EQ(boundary.getAttachedRef(), "T");
}

TEST(BPMNContextTest, PoolsLanesGroupsAndBindings) {
  struct Case {
    const char* what;
    Text processRef;
    bool collapsed;
  } const cases[] = {
      {"no process", std::nullopt, true},
      {"empty process reference", std::string(), false},
      {"a process", std::string("P"), false},
  };
  // An absent process reference makes the pool collapsed; an empty one does not. The flag is kept
  // twice, on the element and in its options, and the two must agree.
  for (const Case& c : cases) {
    BPMNContext::ParticipantContext pool(std::string("Sales"), c.processRef);
    const JSONElement& element = *pool.element;
    EXPECT_EQ(element.collapsed, c.collapsed) << c.what;
    EXPECT_EQ(element.options->collapsed, c.collapsed) << c.what;
    EXPECT_EQ(element.type, 7) << c.what;
    EXPECT_EQ(element.className, "Pool") << c.what;
    EXPECT_EQ(element.borderColor, "#a0a0a0") << c.what;
    EXPECT_EQ(element.backgroundColor, "#cccccf") << c.what;
  }

  BPMNContext::LaneContext lane(std::string("Office"));
  EXPECT_EQ(lane.element->type, 8);
  EXPECT_EQ(lane.element->className, "Lane");
  EXPECT_EQ(lane.element->backgroundColor, "#cccccf");

  BPMNContext::GroupContext group(std::string("G1"));
  // Unlike the node records above, a group puts its id on the element itself.
  EXPECT_EQ(group.element->id, "G1");
  EXPECT_EQ(group.element->className, "Group");

  BPMNContext::BindingContext flow(std::string("yes"), std::string("A"), std::string("B"), 2);
  EXPECT_EQ(flow.binding->label, "yes");
  EXPECT_EQ(flow.binding->messageType, 2);
  EXPECT_EQ(flow.binding->className, "Connector");
  EXPECT_EQ(flow.getSourceRef(), "A");
  EXPECT_EQ(flow.getTargetRef(), "B");
}

TEST(BPMNContextTest, AttributePairsKeepNamesAndValuesInStep) {
  struct Step {
    bool name;
    const char* text;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> names;
    std::vector<std::string> values;  // "<absent>" for an absent value
  } const cases[] = {
      {"a name without value gets an absent one",
       {{true, "a"}, {false, "1"}, {true, "b"}, {true, "c"}, {false, "3"}},
       {"a", "b", "c"},
       {"1", "<absent>", "3"}},
      {"a value before any name is dropped", {{false, "0"}, {true, "a"}, {false, "1"}}, {"a"}, {"1"}},
      {"a second value is dropped", {{true, "a"}, {false, "1"}, {false, "2"}}, {"a"}, {"1"}},
      {"a last name waits", {{true, "a"}, {false, "1"}, {true, "b"}}, {"a", "b"}, {"1"}},
  };
  // In the first case "c" arrives while "b" still has no value, so "b" is given an absent one and
  // the "3" that follows goes to "c". A name at the very end is not filled up, so the names may be
  // one longer than the values.
  for (const Case& c : cases) {
    BPMNContext::LaneContext lane(std::string("L"));
    for (const Step& step : c.steps) {
      if (step.name) {
        lane.addAttrName(std::string(step.text));
      } else {
        lane.addAttrValue(std::string(step.text));
      }
    }
    std::vector<std::string> names, values;
    for (const Text& name : lane.getAttrNames()) names.push_back(name.value_or("<absent>"));
    for (const Text& value : lane.getAttrValues()) values.push_back(value.value_or("<absent>"));
    EXPECT_EQ(names, c.names) << c.what;
    EXPECT_EQ(values, c.values) << c.what;
  }
}

TEST(BPMNContextTest, TablesReplaceUnderARepeatedIdInTheFirstPlace) {
  BPMNContext context;
  BPMNContext::ProcessContext& process = context.addProcessContext("P");
  process.addTask("A", std::string("first"), 1);
  process.addTask("B", std::string("b"), 1);
  // Takes over the record of the first "A" but keeps its place, so the keys read A, B and not B,
  // A.
  process.addTask("A", std::string("second"), 19);
  // An absent id is a key of its own and does not cause the task to be dropped.
  process.addTask(std::nullopt, std::string("no id"), 1);

  EXPECT_EQ(keys(process.getTasks()), (std::vector<std::string>{"A", "B", "<absent>"}));
  EXPECT_EQ(process.getTasks().get("A")->element->name, "second");
  // The short form of addTask leaves the attached reference empty, not absent, and the task
  // non-interrupting.
  EXPECT_EQ(process.getTasks().get("A")->getAttachedRef(), "");
  EXPECT_FALSE(process.getTasks().get("A")->isInterrupt());

  // A binding added by its id alone has empty ends and an empty label, so reading them does not
  // meet an absent value.
  BPMNContext::BindingContext& association = process.addBinding("DA");
  EXPECT_EQ(association.getSourceRef(), "");
  EXPECT_EQ(association.getTargetRef(), "");
  EXPECT_EQ(association.binding->label, "");
}

TEST(BPMNContextTest, ShapeAndEdgeLookupsTakeTheFirstInDiagramPlaneAndListOrder) {
  BPMNContext context;
  BPMNContext::DiagramPlaneContext& first = context.addDiagramContext("D1").addPlane("P1", "C");
  first.addShape("S0", std::nullopt);  // names nothing; the walk goes past it
  first.addShape("S1", "Task").setBounds(1, 1, 1, 1);
  first.addShape("S2", "Task").setBounds(2, 2, 2, 2);
  first.addEdge("E1", "Flow");
  BPMNContext::DiagramPlaneContext& second = context.addDiagramContext("D2").addPlane("P2", "C");
  second.addShape("S3", "Task");
  second.addShape("S4", "Other");

  ASSERT_NE(context.getShapeContext("Task"), nullptr);
  EXPECT_EQ(context.getShapeContext("Task")->getId(), "S1");
  EXPECT_EQ(context.getShapeContext("Other")->getId(), "S4");
  // S0 has no reference either, but an absent key must not match it.
  EXPECT_EQ(context.getShapeContext(std::nullopt), nullptr);
  EXPECT_EQ(context.getEdgeContext("Flow")->getId(), "E1");
  EXPECT_EQ(context.getEdgeContext("Task"), nullptr);
  EXPECT_EQ(context.getEdgeContext("Nothing"), nullptr);

  // Records added after a look-up are found too, and an earlier diagram
  // keeps precedence over a later one.
  second.addEdge("E2", "Late");
  // "Other" was found as S4 in the second diagram a moment ago. Since D1 comes first, this new
  // shape has to displace that answer, so a remembered result cannot simply be kept when records
  // are added.
  first.addShape("S5", "Other");
  EXPECT_EQ(context.getEdgeContext("Late")->getId(), "E2");
  EXPECT_EQ(context.getShapeContext("Other")->getId(), "S5");

  // A diagram replaced under its id gives up its records.
  context.addDiagramContext("D1");
  // With S1 and S2 gone, the search falls through to S3 in the second diagram. The edge for "Flow"
  // existed in D1 alone, so nothing is left to find. `first` belonged to the replaced diagram and
  // is not used from here on.
  EXPECT_EQ(context.getShapeContext("Task")->getId(), "S3");
  EXPECT_EQ(context.getEdgeContext("Flow"), nullptr);
}

}  // namespace
