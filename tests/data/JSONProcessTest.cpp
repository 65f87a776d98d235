// JSONProcessTest.cpp - relinking, lane stacking, look-ups, filters and their guards.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "data/JSONProcess.h"
#include "util/BPMNElementTypes.h"

namespace {

using Types = BPMNElementTypes;

// Builds the element on the heap and hands its ownership to the model through addTask; the
// returned reference stays good while the model keeps the element. The id is entered in the
// model's map at once, so tests can look it up without updateRelatives, but the process
// back-reference stays unset until relinking. Passing std::nullopt as the id gives an element with
// an absent id.
JSONElement& addElement(JSONProcess& process, Text id, int type, int x = 0, int y = 0,
                        int width = 0, int height = 0) {
  auto element = std::make_unique<JSONElement>();
  element->id = std::move(id);
  element->type = type;
  element->x = x;
  element->y = y;
  element->width = width;
  element->height = height;
  return process.addTask(std::move(element));
}

// Leaves x, y and width at 0 and sets just the height, so any other position or width seen after
// relinking was worked out from the pool. Neither the pool nor its id needs to exist yet.
JSONElement& addLane(JSONProcess& process, std::string id, std::string poolId, int sequence,
                     int height) {
  JSONElement& lane = addElement(process, std::move(id), Types::LANE, 0, 0, 0, height);
  lane.poolId = std::move(poolId);
  lane.sequence = sequence;
  return lane;
}

// The ends are plain ids and are not checked here, so a test can add a binding before its
// elements, or one whose ends name no element or are absent.
JSONBinding& addBinding(JSONProcess& process, Text id, Text from, Text to) {
  auto binding = std::make_unique<JSONBinding>();
  binding->id = std::move(id);
  binding->fromElementId = std::move(from);
  binding->toElementId = std::move(to);
  return process.addBinding(std::move(binding));
}

// A model as the JSON reader leaves it: lists filled, maps empty, no
// back-references.
void clearLinks(JSONProcess& process) {
  // addTask leaves the back-references unset, so emptying the two maps is enough to reach the
  // state after reading. It works on one model only: nested models need a call of their own.
  process.elementsIdMap.clear();
  process.bindingsIdMap.clear();
}

// Keeps the order of the input, so comparing the result with an Ids list checks the order as well
// as the members. An absent id shows as "<absent>", which keeps it apart from an empty one.
std::vector<std::string> idsOf(const std::vector<JSONElement*>& elements) {
  std::vector<std::string> ids;
  for (const JSONElement* element : elements) ids.push_back(element->id.value_or("<absent>"));
  return ids;
}

std::vector<std::string> idsOf(const std::vector<JSONBinding*>& bindings) {
  std::vector<std::string> ids;
  for (const JSONBinding* binding : bindings) ids.push_back(binding->id.value_or("<absent>"));
  return ids;
}

using Ids = std::vector<std::string>;

}  // namespace

// Three models are built: the root, one below a sub-process and one below a plain task. After one
// updateRelatives on the root, the first two must be linked and the third must be untouched.
TEST(JSONProcessRelinking, SetsBackReferencesAndMapsDownToSubprocessModels) {
  JSONProcess root;
  JSONElement& sub = addElement(root, "sub", Types::SUBPROCESS);
  sub.childProcess = std::make_unique<JSONProcess>();
  JSONElement& inner = addElement(*sub.childProcess, "inner", Types::TASK);
  JSONBinding& innerFlow = addBinding(*sub.childProcess, "innerFlow", "inner", "inner");
  // A task that carries a nested model is not a sub-process: its model is
  // left as read.
  JSONElement& task = addElement(root, "task", Types::TASK);
  task.childProcess = std::make_unique<JSONProcess>();
  JSONElement& stray = addElement(*task.childProcess, "stray", Types::TASK);
  JSONBinding& flow = addBinding(root, "flow", "sub", "task");
  // Each level is cleared separately; a map left filled by addTask would let the look-ups below
  // succeed without any relinking.
  clearLinks(root);
  clearLinks(*sub.childProcess);
  clearLinks(*task.childProcess);

  root.updateRelatives();

  EXPECT_EQ(sub.process, &root);
  EXPECT_EQ(task.process, &root);
  EXPECT_EQ(flow.process, &root);
  EXPECT_EQ(inner.process, sub.childProcess.get());
  EXPECT_EQ(innerFlow.process, sub.childProcess.get());
  EXPECT_EQ(stray.process, nullptr);
  // The map was emptied above, so its staying empty shows that updateRelatives did not enter the
  // task's model, rather than that it merely skipped the back-reference.
  EXPECT_TRUE(task.childProcess->elementsIdMap.empty());
  // The look-up starts at the root although the element lives in the nested model, so it covers
  // the descent as well as the refilled map.
  EXPECT_EQ(root.getTaskById(std::string("inner")), &inner);
  EXPECT_EQ(root.getBindingById(std::string("innerFlow")), &innerFlow);
  EXPECT_EQ(root.getTaskById(std::string("stray")), nullptr);
  // Ids are compared with case: "INNER" does not find "inner".
  EXPECT_EQ(root.getTaskById(std::string("INNER")), nullptr);
}

// updateRelatives is not called here: JSONProcess::from must relink and stack by itself. The lanes
// stand in the text in reverse of their sequence, and the pool's height of 5 is too small on
// purpose, so that both have to be corrected.
TEST(JSONProcessRelinking, ModelReadFromTextIsRelinkedAndStacked) {
  const std::unique_ptr<JSONProcess> process = JSONProcess::from(R"({"elements":[
    {"id":"pool","type":7,"x":10,"y":50,"width":600,"height":5},
    {"id":"lower","type":8,"poolId":"pool","sequence":2,"height":120},
    {"id":"upper","type":8,"poolId":"pool","sequence":1,"height":80},
    {"id":"sub","type":23,"childProcess":{"elements":[{"id":"inner","type":1}],
      "bindings":[{"id":"f","fromElementId":"inner","toElementId":"inner"}]}}],
    "bindings":[{"id":"b","fromElementId":"upper","toElementId":"sub"}]})");
  JSONElement* pool = process->getTaskById(std::string("pool"));
  ASSERT_NE(pool, nullptr);
  // The height from the text is replaced by the sum of the lanes, 80 + 120 = 200.
  EXPECT_EQ(pool->height, 200);
  EXPECT_EQ(process->getTaskById(std::string("upper"))->y, 50);
  // "upper" has sequence 1 and starts at the pool's y of 50, so "lower" follows at 50 + 80 = 130.
  EXPECT_EQ(process->getTaskById(std::string("lower"))->y, 130);
  // Lanes are set in from the pool's left edge by 25, so 10 + 25 = 35.
  EXPECT_EQ(process->getTaskById(std::string("lower"))->x, 35);
  JSONElement* inner = process->getTaskById(std::string("inner"));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->process, process->getTaskById(std::string("sub"))->childProcess.get());
  // The query goes through the element's own model, so it finds "f" in the nested list and not
  // "b", which belongs to the root.
  EXPECT_EQ(idsOf(inner->getTargetBindings()), (Ids{"f"}));
  EXPECT_EQ(idsOf(process->getTaskById(std::string("sub"))->getSourceBindings()), (Ids{"b"}));
}

// The map can hold one record per id, and the later one in the list replaces the earlier, while
// both stay in the list and both get a back-reference.
TEST(JSONProcessRelinking, RepeatedIdKeepsTheLaterRecordButLinksBoth) {
  JSONProcess process;
  JSONElement& earlier = addElement(process, "same", Types::TASK, 0, 0, 10, 10);
  // This box spans 100 to 150 on both axes, so it holds its own corner and "near" at (120, 120),
  // but not the earlier record at (0, 0). That tells the two records apart in the containment
  // query.
  JSONElement& later = addElement(process, "same", Types::GROUP, 100, 100, 50, 50);
  JSONElement& nearLater = addElement(process, "near", Types::TASK, 120, 120);
  clearLinks(process);
  process.updateRelatives();

  EXPECT_EQ(process.getTaskById(std::string("same")), &later);
  EXPECT_EQ(earlier.process, &process);
  EXPECT_EQ(later.process, &process);
  // The earlier one measures against the later one's box.
  EXPECT_EQ(idsOf(earlier.getTasksInside()), (Ids{"same", "near"}));
  EXPECT_EQ(nearLater.process, &process);
}

// An absent id is stored and found under its own key, for elements and bindings alike, and is not
// the same key as an empty string.
TEST(JSONProcessRelinking, AbsentIdIsAKeyOfTheMaps) {
  JSONProcess process;
  JSONElement& anonymous = addElement(process, std::nullopt, Types::TASK);
  JSONBinding& unnamed = addBinding(process, std::nullopt, "a", "b");
  clearLinks(process);
  process.updateRelatives();
  EXPECT_EQ(process.getTaskById(std::nullopt), &anonymous);
  EXPECT_EQ(process.getBindingById(std::nullopt), &unnamed);
  EXPECT_EQ(process.getTaskById(std::string("")), nullptr);
}

// Two ids are repeated at different depths so that the search order decides which element is
// found. No relinking is needed, since addTask has already filled the map of each model.
TEST(JSONProcessLookup, SearchesOwnMapFirstThenChildrenDepthFirst) {
  JSONProcess root;
  JSONElement& first = addElement(root, "first", Types::SUBPROCESS);
  first.childProcess = std::make_unique<JSONProcess>();
  JSONElement& firstInner = addElement(*first.childProcess, "inner", Types::SUBPROCESS);
  firstInner.childProcess = std::make_unique<JSONProcess>();
  JSONElement& deep = addElement(*firstInner.childProcess, "target", Types::TASK);
  JSONElement& second = addElement(root, "second", Types::SUBPROCESS);
  second.childProcess = std::make_unique<JSONProcess>();
  JSONElement& shallow = addElement(*second.childProcess, "target", Types::TASK);
  addElement(*second.childProcess, "inner", Types::TASK);

  // Depth first: the first child's grandchild wins over the second child.
  EXPECT_EQ(root.getTaskById(std::string("target")), &deep);
  // "inner" exists in both children; the one below "first" wins because children are tried in list
  // order.
  EXPECT_EQ(root.getTaskById(std::string("inner")), &firstInner);
  // The model's own map comes before any child.
  JSONElement& own = addElement(root, "target", Types::TASK);
  EXPECT_EQ(root.getTaskById(std::string("target")), &own);
  // A search looks downwards from the model it is called on, so from the second child neither the
  // root's own "target" nor the one below "first" is seen.
  EXPECT_EQ(second.childProcess->getTaskById(std::string("target")), &shallow);
}

// Guards look-up, relinking and destruction against using one stack frame or more per nesting
// level. Whoever changes one of them to plain recursion risks exhausting the stack here.
TEST(JSONProcessLookup, DeeplyNestedModelsAreSearchedRelinkedAndFreed) {
  constexpr int kDepth = 5000;
  auto root = std::make_unique<JSONProcess>();
  JSONProcess* level = root.get();
  for (int depth = 0; depth < kDepth; ++depth) {
    JSONElement& sub = addElement(*level, "sub" + std::to_string(depth), Types::SUBPROCESS);
    sub.childProcess = std::make_unique<JSONProcess>();
    // Moves down to the new model, so that after the loop level is the innermost one, 5000 steps
    // below the root.
    level = sub.childProcess.get();
  }
  JSONElement& bottom = addElement(*level, "bottom", Types::TASK);
  JSONBinding& bottomFlow = addBinding(*level, "bottomFlow", "bottom", "bottom");

  EXPECT_EQ(root->getTaskById(std::string("bottom")), &bottom);
  EXPECT_EQ(root->getBindingById(std::string("bottomFlow")), &bottomFlow);
  // A miss is the longest search, as it has to go through all the nested models before it can
  // answer with null.
  EXPECT_EQ(root->getTaskById(std::string("nowhere")), nullptr);
  root->updateRelatives();
  EXPECT_EQ(bottom.process, level);
  root.reset();  // tearing down must not follow the nesting on the stack
}

// Checks the whole stacking rule: lanes follow each other from the pool's top in sequence order,
// each set in by 25 and narrowed by the same amount, and the pool grows to the sum of their
// heights.
TEST(JSONProcessLanes, StacksLanesInSequenceOrderInsideTheirPool) {
  JSONProcess process;
  JSONElement& pool = addElement(process, "pool", Types::POOL, 10, 50, 600, 1);
  // Listed out of sequence order; the stacking follows sequence.
  JSONElement& third = addLane(process, "third", "pool", 3, 200);
  JSONElement& first = addLane(process, "first", "pool", 1, 100);
  JSONElement& second = addLane(process, "second", "pool", 2, 150);
  JSONElement& other = addLane(process, "other", "elsewhere", 0, 70);
  // A marker value: this element names another pool id, so its y has to be left alone.
  other.y = 7;
  clearLinks(process);
  process.updateRelatives();

  // Holds the lane by reference, so the table can be read after relinking and shows the changed
  // values.
  struct Row {
    const JSONElement& lane;
    int y;
  } const rows[] = {{first, 50}, {second, 150}, {third, 300}};
  // With the pool at (10, 50) and 600 wide, y runs 50, 50 + 100 = 150, 150 + 150 = 300; x is 10 +
  // 25 = 35 and the width is 600 - 25 = 575.
  for (const Row& row : rows) {
    SCOPED_TRACE(*row.lane.id);
    EXPECT_EQ(row.lane.y, row.y);
    EXPECT_EQ(row.lane.x, 35);
    EXPECT_EQ(row.lane.width, 575);
  }
  EXPECT_EQ(first.height, 100);
  // 100 + 150 + 200 = 450 replaces the height of 1; the rest of the pool's geometry is input to
  // the stacking and must not change.
  EXPECT_EQ(pool.height, 450);
  EXPECT_EQ(pool.y, 50);
  EXPECT_EQ(pool.x, 10);
  EXPECT_EQ(pool.width, 600);
  EXPECT_EQ(other.y, 7);
  EXPECT_EQ(idsOf(pool.getLanes()), (Ids{"first", "second", "third"}));
  // The index counts from 0 in sequence order, so 1 means the second lane whatever its sequence
  // value. An index past the end gives null rather than an error, unlike a negative one.
  EXPECT_EQ(pool.getLane(1), &second);
  EXPECT_EQ(pool.getLane(5), nullptr);
  EXPECT_EQ(first.getPool(), &pool);
}

// Each case gets a fresh model, is relinked in between build and check, and looks its elements up
// again by id in check.
TEST(JSONProcessLanes, StackingCases) {
  struct Case {
    const char* name;
    std::function<void(JSONProcess&)> build;
    std::function<void(JSONProcess&)> check;
  } const cases[] = {
      {"pool without lanes keeps its height",
       [](JSONProcess& p) { addElement(p, "pool", Types::POOL, 0, 0, 600, 321); },
       [](JSONProcess& p) { EXPECT_EQ(p.getTaskById(std::string("pool"))->height, 321); }},
      {"any element naming the pool is stacked like a lane",
       [](JSONProcess& p) {
         addElement(p, "pool", Types::POOL, 0, 0, 600, 1);
         addLane(p, "lane", "pool", 1, 80);
         // Stacking goes by poolId and not by type. With sequence 2 the task comes after the 80
         // high lane, so it moves from (500, 500) to (25, 80), and the pool becomes 80 + 120 = 200
         // high.
         JSONElement& task = addElement(p, "task", Types::TASK, 500, 500, 10, 120);
         task.poolId = "pool";
         task.sequence = 2;
       },
       [](JSONProcess& p) {
         EXPECT_EQ(p.getTaskById(std::string("task"))->y, 80);
         EXPECT_EQ(p.getTaskById(std::string("task"))->x, 25);
         EXPECT_EQ(p.getTaskById(std::string("pool"))->height, 200);
       }},
      {"equal sequence keeps list order",
       [](JSONProcess& p) {
         addElement(p, "pool", Types::POOL, 0, 0, 600, 1);
         // "b" is listed before "a" with the same sequence, so neither id order nor an unstable
         // sort will do: "b" stays at 0 and "a" follows at 0 + 10.
         addLane(p, "b", "pool", 1, 10);
         addLane(p, "a", "pool", 1, 20);
       },
       [](JSONProcess& p) {
         EXPECT_EQ(p.getTaskById(std::string("b"))->y, 0);
         EXPECT_EQ(p.getTaskById(std::string("a"))->y, 10);
       }},
      {"sums wrap at 32 bits",
       [](JSONProcess& p) {
         // Values at the edge of int make the sums overflow. The expected results are those of
         // two's complement wrapping, which plain signed addition in C++ does not promise.
         addElement(p, "pool", Types::POOL, INT_MIN, INT_MAX - 10, INT_MIN + 5, 1);
         addLane(p, "a", "pool", 1, 20);
         addLane(p, "b", "pool", 2, INT_MAX);
       },
       [](JSONProcess& p) {
         EXPECT_EQ(p.getTaskById(std::string("a"))->x, INT_MIN + 25);
         // INT_MIN + 5 - 25 is 20 below INT_MIN, which wraps to INT_MAX - 19.
         EXPECT_EQ(p.getTaskById(std::string("a"))->width, INT_MAX - 19);
         // INT_MAX - 10 + 20 is 10 above INT_MAX, which wraps to INT_MIN + 9.
         EXPECT_EQ(p.getTaskById(std::string("b"))->y, INT_MIN + 9);
         // The lane heights 20 + INT_MAX wrap to INT_MIN + 19, and the negative height is stored
         // as it is.
         EXPECT_EQ(p.getTaskById(std::string("pool"))->height, INT_MIN + 19);
       }},
      {"pool with an empty id restacks nothing",
       [](JSONProcess& p) {
         addElement(p, "", Types::POOL, 0, 0, 600, 77);
         addElement(p, "task", Types::TASK, 300, 300, 96, 64);
         // The lane names the empty id outright, yet it does not count as a member of the pool: it
         // keeps its y of 500 and the pool its height of 77.
         addLane(p, "lane", "", 1, 40).y = 500;
       },
       [](JSONProcess& p) {
         EXPECT_EQ(p.getTaskById(std::string(""))->height, 77);
         EXPECT_EQ(p.getTaskById(std::string("task"))->x, 300);
         EXPECT_EQ(p.getTaskById(std::string("task"))->width, 96);
         EXPECT_EQ(p.getTaskById(std::string("lane"))->y, 500);
       }},
      {"pool with an absent id restacks nothing",
       [](JSONProcess& p) {
         addElement(p, std::nullopt, Types::POOL, 0, 0, 600, 77);
         addElement(p, "task", Types::TASK, 300, 300, 96, 64);
       },
       [](JSONProcess& p) {
         EXPECT_EQ(p.getTaskById(std::nullopt)->height, 77);
         EXPECT_EQ(p.getTaskById(std::string("task"))->y, 300);
       }},
      {"single lane needs no sequence",
       [](JSONProcess& p) {
         addElement(p, "pool", Types::POOL, 0, 0, 600, 1);
         // With one lane there is nothing to compare, so the sequence is not read. The same absent
         // value among several lanes is an error, as the guards below show.
         addLane(p, "lane", "pool", 0, 90).sequence.reset();
       },
       [](JSONProcess& p) { EXPECT_EQ(p.getTaskById(std::string("pool"))->height, 90); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JSONProcess process;
    c.build(process);
    // Undoes the map entries made while building, so that the look-ups in check depend on
    // updateRelatives.
    clearLinks(process);
    process.updateRelatives();
    c.check(process);
  }
}

// Guards the cost of stacking. Trying all 51000 elements for each of the 1000 pools would take 51
// million steps, so the lanes should be grouped by pool instead of searched for again.
TEST(JSONProcessLanes, ManyPoolsWithManyLanesStackQuickly) {
  constexpr int kPools = 1000;
  constexpr int kLanesPerPool = 50;
  JSONProcess process;
  for (int pool = 0; pool < kPools; ++pool) {
    const std::string poolId = "pool" + std::to_string(pool);
    addElement(process, poolId, Types::POOL, 0, pool * 10000, 600, 1);
    // The sequence falls from 50 to 1 as the list goes on, so each pool's lanes have to be
    // reversed by the sort.
    for (int lane = 0; lane < kLanesPerPool; ++lane)
      addLane(process, poolId + "-" + std::to_string(lane), poolId, kLanesPerPool - lane, 10);
  }
  const auto started = std::chrono::steady_clock::now();
  process.updateRelatives();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(process.getTaskById(std::string("pool999"))->height, kLanesPerPool * 10);
  // Lane 0 has sequence 50 and comes last: 49 lanes of height 10 lie above it, which puts it 490
  // below the pool's top at 999 * 10000.
  EXPECT_EQ(process.getTaskById(std::string("pool999-0"))->y, 9990000 + 490);
}

TEST(JSONProcessQueries, ContainmentIsByTopLeftCornerBordersIncluded) {
  JSONProcess process;
  // The box covers x from 100 to 300 and y from 100 to 200, and the elements below sit on its
  // edges or one unit beyond them.
  JSONElement& box = addElement(process, "box", Types::GROUP, 100, 100, 200, 100);
  // The size of 5000 reaches far out of the box but does not count, since the test looks at the
  // top left corner alone.
  addElement(process, "topLeft", Types::TASK, 100, 100, 5000, 5000);
  addElement(process, "bottomRight", Types::TASK, 300, 200);
  addElement(process, "pastRight", Types::TASK, 301, 150);
  addElement(process, "pastBottom", Types::TASK, 150, 201);
  addElement(process, "beforeLeft", Types::TASK, 99, 150);
  addElement(process, "lane", Types::LANE, 150, 150);
  addElement(process, "pool", Types::POOL, 150, 150);
  addBinding(process, "in", "topLeft", "bottomRight");
  addBinding(process, "halfOut", "topLeft", "pastRight");
  // The lane's corner lies within the box, but lanes and pools never count as inside, so this
  // binding is left out just like one with an end beyond the border.
  addBinding(process, "toLane", "topLeft", "lane");
  process.updateRelatives();

  // The box is in its own result, because its corner lies on its own border.
  EXPECT_EQ(idsOf(box.getTasksInside()), (Ids{"box", "topLeft", "bottomRight"}));
  EXPECT_EQ(idsOf(box.getBindingsInside()), (Ids{"in"}));
  EXPECT_FALSE(process.isInside(process.getTaskById(std::string("pool")), &box));
}

// The right edge is computed as x + width in 32 bits: INT_MAX - 5 + 10 wraps to INT_MIN + 4, which
// is less than the x of any candidate near INT_MAX.
TEST(JSONProcessQueries, ContainerRightEdgeWrapsAt32Bits) {
  JSONProcess process;
  JSONElement& wide = addElement(process, "wide", Types::GROUP, INT_MAX - 5, 0, 10, 10);
  JSONElement& inside = addElement(process, "inside", Types::TASK, INT_MAX, 0);
  // The right edge wraps to a negative number, so nothing fits.
  EXPECT_FALSE(process.isInside(&inside, &wide));
  // Now the edge is exactly INT_MAX, and as borders are included the element at INT_MAX fits
  // again.
  wide.width = 5;
  EXPECT_TRUE(process.isInside(&inside, &wide));
}

TEST(JSONProcessQueries, OutsidePoolsLeavesOutPoolsLanesAndWhatThePoolsHold) {
  JSONProcess process;
  addElement(process, "poolA", Types::POOL, 0, 0, 500, 200);
  addElement(process, "poolB", Types::POOL, 0, 300, 500, 200);
  // Lies far from both pools, so it is its type and not its position that keeps it out of the
  // result.
  addElement(process, "laneA", Types::LANE, 900, 900);
  addElement(process, "inA", Types::TASK, 10, 10);
  addElement(process, "inB", Types::TASK, 10, 310);
  addElement(process, "free", Types::TASK, 1000, 1000);
  addElement(process, "annotation", Types::ANNOTATION, 600, 0);
  addBinding(process, "withinA", "inA", "inA");
  // Both ends are in a pool, but not in the same one. A binding is held by a pool only when that
  // one pool contains both ends.
  addBinding(process, "acrossPools", "inA", "inB");
  // A pool is not inside itself by this test, so a binding that ends at the pool counts as
  // outside.
  addBinding(process, "toPool", "inA", "poolA");
  addBinding(process, "fromFree", "free", "inA");
  process.updateRelatives();

  EXPECT_EQ(idsOf(process.getTasksOutsidePools()), (Ids{"free", "annotation"}));
  EXPECT_EQ(idsOf(process.getBindingsOutsidePools()), (Ids{"acrossPools", "toPool", "fromFree"}));
  JSONProcess noPools;
  // With no pools there is nothing to test against, so the ends are not looked up and may name no
  // element.
  addBinding(noPools, "dangling", "x", "y");
  EXPECT_EQ(idsOf(noPools.getBindingsOutsidePools()), (Ids{"dangling"}));
}

// Compares the two outside-pools queries with a plain search over all pools. The fixed seed gives
// the generator the same numbers in each run, and SCOPED_TRACE names the round that fails.
TEST(JSONProcessQueries, OutsidePoolsAgreesWithTryingEveryPool) {
  // Overlapping, empty, negative and wrapping pool boxes against points on and
  // around their edges; the answer must be the one of trying every pool.
  std::mt19937 random(20240607);
  // One draw in four lands within 40 of INT_MAX or INT_MIN, where the edges wrap; the others fall
  // between -50 and 149, close enough for boxes and points to meet.
  auto coordinate = [&random]() {
    switch (random() % 8) {
      case 0: return INT_MAX - static_cast<int>(random() % 40);
      case 1: return INT_MIN + static_cast<int>(random() % 40);
      default: return static_cast<int>(random() % 200) - 50;
    }
  };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    JSONProcess process;
    // Ranges from 0 to 11, so rounds without pools are covered too. The pool sizes below run from
    // -10 to 109, which includes empty and negative boxes.
    const int poolCount = static_cast<int>(random() % 12);
    for (int i = 0; i < poolCount; ++i)
      addElement(process, "p" + std::to_string(i), Types::POOL, coordinate(), coordinate(),
                 static_cast<int>(random() % 120) - 10, static_cast<int>(random() % 120) - 10);
    // At least one element is needed, as the binding ends below are drawn modulo this count.
    const int elementCount = 1 + static_cast<int>(random() % 30);
    for (int i = 0; i < elementCount; ++i) {
      const int type = random() % 10 == 0 ? Types::LANE : Types::TASK;
      addElement(process, "e" + std::to_string(i), type, coordinate(), coordinate());
    }
    for (int i = 0; i < 40; ++i)
      addBinding(process, "b" + std::to_string(i), "e" + std::to_string(random() % elementCount),
                 "e" + std::to_string(random() % elementCount));

    // The reference answer uses isInsideContainers for each element and binding, so it shares the
    // containment rule with the queries and checks their search. A change to the rule itself is
    // caught by the tests with fixed numbers above.
    const std::vector<JSONElement*> pools = process.getTasksByType(Types::POOL);
    Ids expectedTasks;
    for (const auto& element : *process.elements)
      if (*element->type != Types::POOL && *element->type != Types::LANE &&
          !process.isInsideContainers(element.get(), pools))
        expectedTasks.push_back(*element->id);
    Ids expectedBindings;
    for (const auto& binding : *process.bindings)
      if (!process.isInsideContainers(binding.get(), pools)) expectedBindings.push_back(*binding->id);

    // The lists are compared in order, so a faster search still has to return its results in list
    // order.
    EXPECT_EQ(idsOf(process.getTasksOutsidePools()), expectedTasks);
    EXPECT_EQ(idsOf(process.getBindingsOutsidePools()), expectedBindings);
  }
}

// Guards the cost with 50000 tasks and 2000 pools. Because the pools share one x range, narrowing
// the search by x alone would still leave all of them as candidates.
TEST(JSONProcessQueries, OutsidePoolsOfALargeDiagramIsQuick) {
  constexpr int kPools = 2000;
  constexpr int kTasksPerPool = 25;
  JSONProcess process;
  for (int pool = 0; pool < kPools; ++pool) {
    // Stacked pools share their x range, as drawn by most tools.
    addElement(process, "pool" + std::to_string(pool), Types::POOL, 0, pool * 300, 5000, 250);
    for (int task = 0; task < kTasksPerPool; ++task) {
      const std::string id = "t" + std::to_string(pool) + "-" + std::to_string(task);
      // Even tasks get y offset 10 and lie in the pool, which ends at offset 250; odd ones get
      // 260, in the gap before the next pool at 300.
      addElement(process, id, Types::TASK, 100 * task, pool * 300 + 10 + (task % 2) * 250);
      if (task > 0)
        addBinding(process, "b" + id, "t" + std::to_string(pool) + "-" + std::to_string(task - 1), id);
    }
  }
  // Building the model is left out of the measured time; the clock covers the two queries.
  const auto started = std::chrono::steady_clock::now();
  const std::vector<JSONElement*> tasks = process.getTasksOutsidePools();
  const std::vector<JSONBinding*> bindings = process.getBindingsOutsidePools();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  // Every odd task sits in the gap below its pool.
  EXPECT_EQ(tasks.size(), static_cast<std::size_t>(kPools * (kTasksPerPool / 2)));
  // Each binding joins neighbouring tasks, one even and one odd, so one end is always in the gap
  // and all 24 per pool count as outside.
  EXPECT_EQ(bindings.size(), static_cast<std::size_t>(kPools * (kTasksPerPool - 1)));
}

// One small model serves the filters by type, attachment and binding end. The annotation and the
// data object are there because a binding to or from them is an association, while one to the
// gateway is not.
TEST(JSONProcessQueries, FiltersByTypeAndId) {
  JSONProcess process;
  JSONElement& task = addElement(process, "task", Types::TASK);
  addElement(process, "gateway", Types::GATEWAY_EXCLUSIVE);
  addElement(process, "task2", Types::TASK);
  addElement(process, "note", Types::ANNOTATION);
  addElement(process, "data", Types::DATA_OBJECT);
  JSONElement& boundary = addElement(process, "boundary", Types::TIMER);
  boundary.attachedToId = "task";
  // An element with an empty id, as opposed to an absent one, to show which queries treat it as
  // naming nothing.
  JSONElement& empty = addElement(process, "", Types::TASK);
  addBinding(process, "t-g", "task", "gateway");
  addBinding(process, "t-n", "task", "note");
  addBinding(process, "d-t", "data", "task");
  addBinding(process, "g-t", "gateway", "task");
  addBinding(process, "e-t", "", "task");
  process.updateRelatives();

  EXPECT_EQ(idsOf(process.getTasksByType(Types::TASK)), (Ids{"task", "task2", ""}));
  EXPECT_EQ(idsOf(process.getElementsByTypes({Types::ANNOTATION, Types::GATEWAY_EXCLUSIVE})),
            (Ids{"gateway", "note"}));
  // An empty list of types matches nothing; it does not mean "no filter".
  EXPECT_TRUE(process.getElementsByTypes({}).empty());
  EXPECT_EQ(idsOf(task.getAttachedTasks()), (Ids{"boundary"}));
  // Source bindings end here, target bindings start here.
  EXPECT_EQ(idsOf(task.getSourceBindings()), (Ids{"d-t", "g-t", "e-t"}));
  EXPECT_EQ(idsOf(task.getTargetBindings()), (Ids{"t-g", "t-n"}));
  EXPECT_EQ(idsOf(task.getTargetAssociationBindings()), (Ids{"t-n"}));
  EXPECT_EQ(idsOf(task.getSourceAssociationBindings()), (Ids{"d-t"}));
  // An empty id asks nothing, except for the connections starting here.
  EXPECT_TRUE(empty.getSourceBindings().empty());
  EXPECT_TRUE(empty.getTasksInside().empty());
  EXPECT_EQ(idsOf(empty.getTargetBindings()), (Ids{"e-t"}));
  // An absent id gives an empty result here rather than an error or a match on absent values.
  EXPECT_TRUE(process.getBindingsBySourceId(std::nullopt).empty());
  EXPECT_TRUE(process.getLanesByPoolId(std::nullopt).empty());
}

// Clearing the returned list must change neither the model nor a later query. The pointers in it
// still refer to the model's own elements.
TEST(JSONProcessQueries, QueriesReturnCopies) {
  JSONProcess process;
  addElement(process, "a", Types::TASK);
  std::vector<JSONElement*> tasks = process.getTasksByType(Types::TASK);
  tasks.clear();
  EXPECT_EQ(process.getTasksByType(Types::TASK).size(), 1u);
  EXPECT_EQ(process.elements->size(), 1u);
}

// Absent values are written as "null", while an empty name is written as nothing, which leaves the
// leading blank in " 0". A new binding already has a class name but no type.
TEST(JSONProcessQueries, TextForms) {
  JSONElement element;
  EXPECT_EQ(element.toString(), " 0");
  element.name = "Check order";
  element.type = 96;
  EXPECT_EQ(element.toString(), "Check order 96");
  element.name.reset();
  element.type.reset();
  EXPECT_EQ(element.toString(), "null null");
  JSONBinding binding;
  EXPECT_EQ(binding.toString(), "Connector null");
  binding.type = 3;
  binding.className.reset();
  EXPECT_EQ(binding.toString(), "null 3");
}

// Each case must end in a LintavoError instead of reading an absent value. build runs outside
// EXPECT_THROW, so an exception raised while setting up does not count as a pass.
TEST(JSONProcessGuards, MissingValuesFailCleanly) {
  struct Case {
    const char* name;
    std::function<void(JSONProcess&)> build;
    std::function<void(JSONProcess&)> run;
  } const cases[] = {
      {"absent element list", [](JSONProcess& p) { p.elements.reset(); },
       [](JSONProcess& p) { p.getTasksByType(1); }},
      {"absent binding list", [](JSONProcess& p) { p.bindings.reset(); },
       [](JSONProcess& p) { p.updateRelatives(); }},
      {"absent list entry", [](JSONProcess& p) { p.elements->push_back(nullptr); },
       [](JSONProcess& p) { p.updateRelatives(); }},
      {"absent binding entry", [](JSONProcess& p) { p.bindings->push_back(nullptr); },
       [](JSONProcess& p) { p.getBindingsByTargetId(std::string("a")); }},
      {"absent type", [](JSONProcess& p) { addElement(p, "a", 1).type.reset(); },
       [](JSONProcess& p) { p.getTasksByType(7); }},
      {"absent type inside a nested model",
       [](JSONProcess& p) {
         JSONElement& sub = addElement(p, "sub", Types::SUBPROCESS);
         sub.childProcess = std::make_unique<JSONProcess>();
         // The outer model is complete, so the error can come only from the descent into the
         // nested one.
         addElement(*sub.childProcess, "inner", Types::TASK).type.reset();
       },
       [](JSONProcess& p) { p.updateRelatives(); }},
      {"absent sequence among several lanes",
       [](JSONProcess& p) {
         addElement(p, "pool", Types::POOL, 0, 0, 100, 100);
         addLane(p, "a", "pool", 1, 10);
         // Two lanes have to be ordered, so the sequence is needed here, unlike in the single lane
         // case above.
         addLane(p, "b", "pool", 2, 10).sequence.reset();
       },
       [](JSONProcess& p) { p.updateSizes(); }},
      {"absent lane height",
       [](JSONProcess& p) {
         addElement(p, "pool", Types::POOL, 0, 0, 100, 100);
         addLane(p, "a", "pool", 1, 10).height.reset();
       },
       [](JSONProcess& p) { p.updateSizes(); }},
      {"absent x of a pool with lanes",
       [](JSONProcess& p) {
         // The lanes take their x from the pool, so its absence matters as soon as there is one
         // lane.
         addElement(p, "pool", Types::POOL, 0, 0, 100, 100).x.reset();
         addLane(p, "a", "pool", 1, 10);
       },
       [](JSONProcess& p) { p.updateRelatives(); }},
      {"absent poolId of any element",
       [](JSONProcess& p) { addElement(p, "a", Types::TASK).poolId.reset(); },
       [](JSONProcess& p) { p.getLanesByPoolId(std::nullopt); }},
      {"absent attachedToId", [](JSONProcess& p) { addElement(p, "a", 1).attachedToId.reset(); },
       [](JSONProcess& p) { p.getTasksByAttachedToId(std::string("a")); }},
      {"absent toElementId", [](JSONProcess& p) { addBinding(p, "b", "a", std::nullopt); },
       [](JSONProcess& p) { p.getBindingsByTargetId(std::string("a")); }},
      {"container naming no element",
       [](JSONProcess& p) { addElement(p, "a", Types::TASK); },
       [](JSONProcess& p) { p.getTasksInsideById(std::string("missing")); }},
      {"connection end naming no element",
       [](JSONProcess& p) {
         // The box counts as inside itself, so the first end of the binding passes and the unknown
         // second end has to be resolved.
         addElement(p, "box", Types::GROUP, 0, 0, 100, 100);
         addBinding(p, "b", "box", "missing");
       },
       [](JSONProcess& p) { p.getBindingsInsideById(std::string("box")); }},
      {"connection end outside pools naming no element",
       [](JSONProcess& p) {
         addElement(p, "pool", Types::POOL, 0, 0, 100, 100);
         // One pool is enough to make the ends matter: the same kind of dangling binding is
         // accepted in a model without pools.
         addBinding(p, "b", "missing", "pool");
       },
       [](JSONProcess& p) { p.getBindingsOutsidePools(); }},
      {"association partner naming no element",
       [](JSONProcess& p) { addBinding(p, "b", "a", "missing"); },
       [](JSONProcess& p) { p.getAssociationBindingsBySourceId(std::string("a")); }},
      {"absent container height reached by the test",
       [](JSONProcess& p) { addElement(p, "box", Types::GROUP, 0, 0, 100, 100).height.reset(); },
       [](JSONProcess& p) { p.getTasksInsideById(std::string("box")); }},
      {"element query without an owning model",
       [](JSONProcess& p) { addElement(p, "a", Types::TASK); },
       [](JSONProcess& p) { p.getTaskById(std::string("a"))->getLanes(); }},
      {"pool of a lane without an owning model",
       [](JSONProcess& p) { addLane(p, "lane", "pool", 1, 10); },
       [](JSONProcess& p) { p.getTaskById(std::string("lane"))->getPool(); }},
      {"negative lane index",
       [](JSONProcess& p) { addElement(p, "", Types::POOL); },
       [](JSONProcess& p) { p.getTaskById(std::string(""))->getLane(-1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JSONProcess process;
    c.build(process);
    EXPECT_THROW(c.run(process), LintavoError);
  }
}

// The counterpart of the test above: a missing value is an error only when it is needed, so
// checking everything up front would break these cases.
TEST(JSONProcessGuards, ValuesThatAreNotReadMayBeAbsent) {
  struct Case {
    const char* name;
    std::function<void(JSONProcess&)> build;
    std::function<void(JSONProcess&)> run;
  } const cases[] = {
      {"container naming no element in an empty model", [](JSONProcess&) {},
       [](JSONProcess& p) { EXPECT_TRUE(p.getTasksInsideById(std::string("missing")).empty()); }},
      {"absent geometry of a pool without lanes",
       [](JSONProcess& p) {
         // Without lanes nothing is derived from the pool's x and width, so they may be absent.
         JSONElement& pool = addElement(p, "pool", Types::POOL);
         pool.x.reset();
         pool.width.reset();
       },
       [](JSONProcess& p) { p.updateRelatives(); }},
      {"height not needed when x already fails",
       [](JSONProcess& p) {
         // The element's x of 0 is left of the box at 100, which settles the answer before the
         // bottom edge is computed. Reading all the edges first would throw.
         addElement(p, "box", Types::GROUP, 100, 0, 10, 10).height.reset();
         addElement(p, "left", Types::TASK, 0, 0);
       },
       [](JSONProcess& p) {
         EXPECT_FALSE(p.isInside(p.getTaskById(std::string("left")),
                                 p.getTaskById(std::string("box"))));
       }},
      {"element query with an empty id and no owning model",
       [](JSONProcess& p) { addElement(p, "", Types::TASK); },
       [](JSONProcess& p) { EXPECT_TRUE(p.getTaskById(std::string(""))->getLanes().empty()); }},
      {"pool of an element without poolId and no owning model",
       [](JSONProcess& p) { addElement(p, "a", Types::TASK); },
       [](JSONProcess& p) { EXPECT_EQ(p.getTaskById(std::string("a"))->getPool(), nullptr); }},
      {"look-up hit in a first nested model before a broken entry",
       [](JSONProcess& p) {
         JSONElement& sub = addElement(p, "sub", Types::SUBPROCESS);
         sub.childProcess = std::make_unique<JSONProcess>();
         addElement(*sub.childProcess, "inner", Types::TASK);
         // The null entry comes after the sub-process, and the search finds "inner" before it gets
         // there. Checking the whole list beforehand would turn this hit into an error.
         p.elements->push_back(nullptr);
       },
       [](JSONProcess& p) { EXPECT_NE(p.getTaskById(std::string("inner")), nullptr); }},
      {"bindings outside no pools need no ends", [](JSONProcess& p) { addBinding(p, "b", "x", "y"); },
       [](JSONProcess& p) { EXPECT_EQ(p.getBindingsOutsidePools().size(), 1u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JSONProcess process;
    c.build(process);
    EXPECT_NO_THROW(c.run(process));
  }
}
