// BPMNModelIndexTest.cpp - the export's indexed look-ups answer as the model's own scanning queries do.
#include "export/BPMNModelIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

// The ends of every connection, of the root and of nested models, are the
// root look-ups of its two ids, missing and absent ids included; a
// connection from outside the tree is looked up when asked.
TEST(BPMNModelIndexTest, ConnectionEndsAreTheRootLookUpsOfTheirIds) {
  JSONProcess model;
  buildTrickyModel(model);
  JSONProcess& inner = *model.elements->back()->childProcess;
  addBinding(inner, "nobody", "inner");
  addBinding(model, "A", "A").toElementId.reset();
  JSONProcess stranger;
  JSONBinding& outside = addBinding(stranger, "inner", "S");
  BPMNModelIndex index(model);
  for (const JSONProcess* owner : {static_cast<const JSONProcess*>(&model), static_cast<const JSONProcess*>(&inner)}) {
    for (const auto& binding : *owner->bindings) {
      SCOPED_TRACE(binding->fromElementId.value_or("(absent)") + " -> " + binding->toElementId.value_or("(absent)"));
      EXPECT_EQ(index.ends(*binding).first, model.getTaskById(binding->fromElementId));
      EXPECT_EQ(index.ends(*binding).second, model.getTaskById(binding->toElementId));
    }
  }
  EXPECT_EQ(index.ends(*inner.bindings->back()).first, nullptr);
  EXPECT_EQ(index.ends(*model.bindings->back()).second, model.getTaskById(std::nullopt));
  EXPECT_EQ(index.ends(outside), std::make_pair(model.getTaskById(std::string("inner")),
                                                model.getTaskById(std::string("S"))));
  EXPECT_EQ(index.ownerOf(outside), nullptr);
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

// The look-up table is filled from every model of the tree: a thousand ids,
// absent ids and ids that only nested models hold answer as getTaskById does.
TEST(BPMNModelIndexTest, LookUpByIdOverTheWholeTree) {
  std::string text = "{\"elements\":[";
  for (int i = 0; i < 1000; ++i) text += "{\"id\":\"E" + std::to_string(i) + "\",\"type\":1},";
  text += "{\"id\":null,\"type\":1},{\"id\":\"S\",\"type\":23,\"childProcess\":{\"elements\":["
          "{\"id\":\"E5\",\"type\":1},{\"id\":\"only-inside\",\"type\":1},{\"id\":null,\"type\":1}]}}]}";
  std::unique_ptr<JSONProcess> model = JSONProcess::from(text);
  std::unique_ptr<JSONProcess> withoutAbsent = JSONProcess::from("{\"elements\":[{\"id\":\"A\",\"type\":1}]}");
  BPMNModelIndex index(*model);
  std::vector<Text> ids = {std::nullopt, std::string("only-inside"), std::string("E5"), std::string("missing"),
                           std::string(""), std::string("E1000")};
  for (int i = 0; i < 1000; i += 7) ids.push_back("E" + std::to_string(i));
  for (const Text& id : ids) {
    SCOPED_TRACE(id.value_or("(absent)"));
    EXPECT_EQ(index.findElement(id), model->getTaskById(id));
  }
  EXPECT_NE(index.findElement(std::nullopt), nullptr);
  EXPECT_EQ(BPMNModelIndex(*withoutAbsent).findElement(std::nullopt), nullptr);
}

// A pool or lane holds what lies in its own box, also when it has no id or
// shares its id with another pool; other elements keep the model's rule.
TEST(BPMNModelIndexTest, PoolsAndLanesHoldWhatLiesInTheirOwnBox) {
  JSONProcess model;
  JSONElement& nameless = addElement(model, "", 7, 0, 0, 100, 100);
  JSONElement& first = addElement(model, "P", 7, 200, 0, 100, 100);
  JSONElement& second = addElement(model, "P", 7, 400, 0, 100, 100);
  JSONElement& lane = addElement(model, "L", 8, 0, 0, 100, 100);
  JSONElement& inNameless = addElement(model, "a", 1, 10, 10);
  JSONElement& inFirst = addElement(model, "b", 1, 210, 10);
  JSONElement& inSecond = addElement(model, "c", 1, 410, 10);
  JSONElement& task = addElement(model, "", 1, -10, -10, 600, 300);
  BPMNModelIndex index(model);
  EXPECT_EQ(index.tasksInside(nameless), std::vector<JSONElement*>{&inNameless});
  EXPECT_EQ(index.tasksInside(first), std::vector<JSONElement*>{&inFirst});
  EXPECT_EQ(index.tasksInside(second), std::vector<JSONElement*>{&inSecond});
  EXPECT_EQ(index.tasksInside(lane), std::vector<JSONElement*>{&inNameless});
  EXPECT_TRUE(index.tasksInside(task).empty());
  addBinding(model, "a", "a");
  addBinding(model, "b", "b");
  BPMNModelIndex relinked(model);
  EXPECT_EQ(relinked.bindingsInside(nameless).size(), 1u);
  EXPECT_EQ(relinked.bindingsInside(first).size(), 1u);
  EXPECT_TRUE(relinked.bindingsInside(second).empty());
}

// The packed scan fails where isInside would: on an element without a corner
// coordinate it compares, or without a type once it lies inside.
TEST(BPMNModelIndexTest, ContainmentScanFailsLikeIsInside) {
  struct Row {
    const char* description;
    void (*breakIt)(JSONElement&);
    bool fails;
  };
  const Row rows[] = {
      {"no x", [](JSONElement& e) { e.x.reset(); }, true},
      {"no y", [](JSONElement& e) { e.y.reset(); }, true},
      {"no y, but left of the box", [](JSONElement& e) {
         e.y.reset();
         e.x = -50;
       }, false},
      {"no width or height of its own", [](JSONElement& e) {
         e.width.reset();
         e.height.reset();
       }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.description);
    JSONProcess model;
    JSONElement& pool = addElement(model, "P", 7, 0, 0, 100, 100);
    row.breakIt(addElement(model, "T", 1, 10, 10));
    BPMNModelIndex index(model);
    if (row.fails) {
      EXPECT_THROW(index.tasksInside(pool), LintavoError);
    } else {
      EXPECT_NO_THROW(index.tasksInside(pool));
    }
  }
  // Root elements are typed before any scan; inside a body the type is read
  // only for an element whose corner lies in the box.
  for (int x : {10, 500}) {
    SCOPED_TRACE("untyped element at x " + std::to_string(x));
    JSONProcess model;
    JSONElement& sub = addElement(model, "S", 23, 0, 0, 100, 100);
    JSONProcess& body = addChildModel(sub, "c");
    JSONElement& lane = addElement(body, "L", 8, 0, 0, 100, 100);
    addElement(body, "U", 1, x, 10).type.reset();
    BPMNModelIndex index(model);
    if (x == 10) {
      EXPECT_THROW(index.tasksInside(lane), LintavoError);
    } else {
      EXPECT_TRUE(index.tasksInside(lane).empty());
    }
  }
}

// Pools and lanes in a grid that overlap their neighbours, one pool around
// them all, and nodes and connections all over: what lies inside each box,
// and what lies in none, is what the model's own scans find.
TEST(BPMNModelIndexTest, ManyPoolsAnswerLikeTheModelQueries) {
  JSONProcess model;
  std::uint32_t state = 12345;
  const auto next = [&state](std::uint32_t bound) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 8) % bound);
  };
  for (int i = 0; i < 24; ++i) {
    const std::string pool = "P" + std::to_string(i);
    const int x = (i % 6) * 300 - (i % 2) * 40;
    const int y = (i / 6) * 260;
    addElement(model, pool, 7, x, y, 320, 250);
    for (int lane = 0; lane < 2; ++lane) {
      JSONElement& element = addElement(model, pool + "L" + std::to_string(lane), 8, x + 30, y + lane * 125, 290, 125);
      element.poolId = pool;
      element.sequence = lane;
    }
  }
  addElement(model, "Around", 7, -100, -100, 2200, 1300);
  for (int i = 0; i < 400; ++i) {
    // Every tenth node sits exactly on a pool's corner.
    const int x = i % 10 == 0 ? (i % 6) * 300 : next(2000) - 150;
    const int y = i % 10 == 0 ? 260 : next(1300) - 150;
    addElement(model, "N" + std::to_string(i), i % 3 == 0 ? 14 : 1, x, y, 100, 80);
  }
  JSONElement& sub = addElement(model, "S", 23, 310, 10, 200, 100);
  JSONProcess& body = addChildModel(sub, "body");
  addElement(body, "Inner", 1, 320, 20, 50, 40);
  for (int i = 0; i < 300; ++i) {
    addBinding(model, "N" + std::to_string(next(400)), i % 50 == 0 ? "Inner" : "N" + std::to_string(next(400)));
  }
  addBinding(model, "P0", "P1");
  model.updateRelatives();

  BPMNModelIndex index(model);
  EXPECT_EQ(asList(index.tasksOutsidePools()), model.getTasksOutsidePools());
  EXPECT_EQ(asList(index.bindingsOutsidePools()), model.getBindingsOutsidePools());
  for (const auto& entry : *model.elements) {
    const JSONElement& element = *entry;
    SCOPED_TRACE("element " + *element.id);
    if (*element.type == 7 || *element.type == 8) {
      EXPECT_EQ(index.tasksInside(element), element.getTasksInside());
    }
    if (*element.type == 7) {
      EXPECT_EQ(index.bindingsInside(element), element.getBindingsInside());
    }
    const JSONElement* first = nullptr;
    for (const JSONElement* pool : index.rootPools()) {
      if (BPMNModelIndex::isInside(element, *pool)) {
        first = pool;
        break;
      }
    }
    EXPECT_EQ(index.firstPoolHolding(element), first);
  }
}
