// BPMNModelIndexTest.cpp - the export's indexed look-ups answer as the model's own scanning queries do.
#include "export/BPMNModelIndex.h"

#include <gtest/gtest.h>

#include "errors/LintavoError.h"
#include "export/ExportTestModel.h"

using namespace exporttest;

namespace {

// A model with the awkward cases: ids shared by several elements, an empty
// id, nested models that reuse root ids, lanes of equal sequence, elements
// on pool borders and connections that cross pools.
void buildTrickyModel(JSONProcess& model) {
  addElement(model, "P1", 7, 0, 0, 400, 200);
  addElement(model, "P2", 7, 500, 0, 400, 200);
  for (auto [id, sequence] : {std::pair{"L2", 1}, std::pair{"L1", 0}, std::pair{"L1b", 0}}) {
    JSONElement& lane = addElement(model, id, 8, 0, 0, 0, 100);
    lane.poolId = "P1";
    lane.sequence = sequence;
  }
  addElement(model, "A", 1, 10, 10);
  addElement(model, "A", 1, 510, 10);  // the later one wins the look-up
  addElement(model, "edge", 1, 400, 200);
  addElement(model, "", 1, 50, 50);
  addElement(model, "out", 1, 1000, 1000);
  addElement(model, "ev", 14, 20, 40).attachedToId = "A";
  JSONElement& sub = addElement(model, "S", 23, 600, 50, 200, 100);
  JSONProcess& inner = addChildModel(sub, "c");
  addElement(inner, "A", 1, 5, 5);
  addElement(inner, "inner", 1, 60, 5);
  addElement(inner, "iev", 14, 60, 40).attachedToId = "inner";
  addBinding(inner, "inner", "A");
  addBinding(model, "A", "edge");
  addBinding(model, "", "A");
  addBinding(model, "out", "A");
  addBinding(model, "edge", "inner");
  addBinding(model, "P1", "P2");
  model.updateRelatives();
}

template <class T>
std::vector<T*> asList(const std::vector<T*>& list) {
  return list;
}

}  // namespace

TEST(BPMNModelIndexTest, AnswersLikeTheModelQueries) {
  JSONProcess model;
  buildTrickyModel(model);
  BPMNModelIndex index(model);
  std::vector<const JSONElement*> all;
  std::vector<const JSONProcess*> models{&model, model.elements->back()->childProcess.get()};
  for (const JSONProcess* owner : models) {
    for (const auto& element : *owner->elements) all.push_back(element.get());
  }
  for (const char* id : {"A", "edge", "", "inner", "nobody", "S", "iev"}) {
    SCOPED_TRACE(std::string("id ") + id);
    EXPECT_EQ(index.findElement(std::string(id)), model.getTaskById(std::string(id)));
  }
  EXPECT_EQ(asList(index.tasksOutsidePools()), model.getTasksOutsidePools());
  EXPECT_EQ(asList(index.bindingsOutsidePools()), model.getBindingsOutsidePools());
  EXPECT_EQ(index.tasksByType(model, 1), model.getTasksByType(1));
  for (const JSONElement* element : all) {
    SCOPED_TRACE("element " + element->id.value_or("(absent)") + " at " + std::to_string(*element->x));
    EXPECT_EQ(index.sourceBindings(*element), element->getSourceBindings());
    EXPECT_EQ(index.targetBindings(*element), element->getTargetBindings());
    EXPECT_EQ(index.attachedTasks(*element), element->getAttachedTasks());
    EXPECT_EQ(index.tasksInside(*element), element->getTasksInside());
    EXPECT_EQ(index.lanes(*element), element->getLanes());
    EXPECT_EQ(index.pool(*element), element->getPool());
    EXPECT_EQ(index.sourceAssociationBindings(*element), element->getSourceAssociationBindings());
    EXPECT_EQ(index.targetAssociationBindings(*element), element->getTargetAssociationBindings());
    EXPECT_EQ(index.lane(*element, 1), element->getLane(1));
    if (*element->type == 7) {
      EXPECT_EQ(index.bindingsInside(*element), element->getBindingsInside());
    }
  }
}

TEST(BPMNModelIndexTest, RootBindingsOfNestedNodesOnlyForTheNodeTheRootFinds) {
  JSONProcess model;
  buildTrickyModel(model);
  BPMNModelIndex index(model);
  const JSONProcess& inner = *model.elements->back()->childProcess;
  const JSONElement& nestedInner = *inner.elements->at(1);
  const JSONElement& nestedA = *inner.elements->at(0);
  EXPECT_EQ(index.rootBindingsTo(nestedInner).size(), 1u);  // edge -> inner, filed in the root
  EXPECT_TRUE(index.rootBindingsFrom(nestedInner).empty());
  // The root's own A wins the look-up, so its bindings are not the nested A's.
  EXPECT_TRUE(index.rootBindingsTo(nestedA).empty());
  EXPECT_TRUE(index.rootBindingsTo(*model.elements->at(5)).empty());  // a root element
  EXPECT_EQ(index.parentOf(inner), model.elements->back().get());
  EXPECT_EQ(index.ownerOf(nestedA), &inner);
}

TEST(BPMNModelIndexTest, RefusesBrokenTrees) {
  JSONProcess absentList;
  absentList.elements.reset();
  EXPECT_THROW(BPMNModelIndex{absentList}, LintavoError);
  JSONProcess absentEntry;
  absentEntry.elements->push_back(nullptr);
  EXPECT_THROW(BPMNModelIndex{absentEntry}, LintavoError);
  JSONProcess untyped;
  addElement(untyped, "A", 1, 0, 0).type.reset();
  EXPECT_THROW(BPMNModelIndex{untyped}, LintavoError);
}
