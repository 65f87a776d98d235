// BPMNUtilsGeometryTest.cpp - connection points by handle and the alignment pass.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <optional>
#include <string>
#include <utility>

#include "data/JSONProcess.h"
#include "util/BPMNElementTypes.h"
#include "util/BPMNUtils.h"

namespace {

using Types = BPMNElementTypes;
using Point = std::optional<std::pair<int, int>>;

// Checks where a connection meets an element for a given handle number, and how the alignment pass
// shifts connected elements into line. The connection tests build a single element from a Shape
// and compare the returned point, or its absence, with a worked value. The alignment tests build a
// small model through Diagram, link it, run the pass and read the positions back. Linking has to
// come before aligning, and Diagram::align does both in that order. The last two tests run the
// pass on large models, one of them against a time limit.
struct Shape {
  int type;
  int x, y, width, height;
};

// Fills in all the geometry, so a test for a missing value has to reset that field afterwards. The
// caller owns the element until it hands it to a model.
std::unique_ptr<JSONElement> makeElement(const Shape& shape, std::string id = "e") {
  auto element = std::make_unique<JSONElement>();
  element->id = std::move(id);
  element->type = shape.type;
  element->x = shape.x;
  element->y = shape.y;
  element->width = shape.width;
  element->height = shape.height;
  return element;
}

// Turns a null result into an empty Point, so one comparison covers both "no point" and wrong
// coordinates.
Point asPoint(const std::unique_ptr<JSONPoint>& point) {
  if (!point) return std::nullopt;
  return std::make_pair(point->x.value(), point->y.value());
}

std::string describe(const Point& point) {
  if (!point) return "no point";
  return "(" + std::to_string(point->first) + ", " + std::to_string(point->second) + ")";
}

}  // namespace

// Handle numbers mean different sides in different families. Tasks and gateways count left, right,
// top, bottom and then an inner point; events, annotations and data elements count top, left,
// right, bottom and have no handle 4. Stored sizes differ too: task-like elements use them even
// when 0, gateways and events replace a 0 by the default, and annotations and data elements use
// the default throughout.
TEST(BPMNUtilsConnectionPoints, EachHandleOfEachFamily) {
  // With x 10, y 20, width 100 and height 60, the middle of the left side is (10, 20 + 30) and the
  // middle of the top is (10 + 50, 20). Handle 4 lies 11 in from the left and 11 up from the
  // bottom: (10 + 11, 80 - 11) = (21, 69).
  constexpr Shape kTask{Types::TASK, 10, 20, 100, 60};
  struct Case {
    const char* name;
    Shape shape;
    int handle;
    Point expected;
  } const cases[] = {
      {"task left", kTask, 0, {{10, 50}}},
      {"task right", kTask, 1, {{110, 50}}},
      {"task top", kTask, 2, {{60, 20}}},
      {"task bottom", kTask, 3, {{60, 80}}},
      {"task inside bottom-left", kTask, 4, {{21, 69}}},
      {"task handle 5", kTask, 5, std::nullopt},
      {"task negative handle", kTask, -1, std::nullopt},
      {"task keeps a stored width 0", {Types::TASK, 10, 20, 0, 60}, 1, {{10, 50}}},
      {"gateway width 0 takes its default", {Types::GATEWAY_EXCLUSIVE, 0, 0, 0, 30}, 1, {{50, 15}}},
      {"gateway height 0 takes its default", {Types::GATEWAY_PARALLEL, 0, 0, 30, 0}, 3, {{15, 50}}},
      {"gateway inside bottom-left", {Types::GATEWAY_COMPLEX, 0, 0, 0, 0}, 4, {{11, 39}}},
      {"odd sizes halve toward zero", {Types::TASK, 0, 0, 41, -5}, 0, {{0, -2}}},
      {"negative odd width halves toward zero", {Types::TASK, 0, 0, -5, 0}, 2, {{-2, 0}}},
      {"sub-process is task-like", {Types::SUBPROCESS, 0, 0, 200, 100}, 1, {{200, 50}}},
      {"lane is task-like", {Types::LANE, 0, 0, 500, 100}, 3, {{250, 100}}},
      {"group is task-like", {Types::GROUP, 0, 0, 200, 200}, 4, {{11, 189}}},
      {"text is task-like", {Types::TEXT, 0, 0, 0, 0}, 1, {{0, 0}}},
      {"image is task-like", {Types::IMAGE, 5, 5, 10, 10}, 2, {{10, 5}}},
      {"unnamed code is task-like and keeps 0", {50, 0, 0, 0, 20}, 1, {{0, 10}}},
      {"unnamed code handle 4", {200, 0, 0, 10, 100}, 4, {{11, 89}}},
      {"start event size 0 takes its default", {Types::START, 0, 0, 0, 0}, 2, {{40, 20}}},
      {"start event top", {Types::START, 0, 0, 0, 0}, 0, {{20, 0}}},
      {"start event left", {Types::START, 0, 0, 0, 0}, 1, {{0, 20}}},
      {"start event bottom", {Types::START, 0, 0, 0, 0}, 3, {{20, 40}}},
      {"start event handle 4", {Types::START, 0, 0, 0, 0}, 4, std::nullopt},
      {"event keeps a stored size", {Types::TIMER, 0, 0, 41, 60}, 0, {{20, 0}}},
      {"event height alone defaults", {Types::END, 0, 0, 60, 0}, 2, {{60, 20}}},
      {"cancel is measured as an event", {Types::CANCEL, 100, 100, 30, 30}, 0, {{115, 100}}},
      {"error is measured as an event", {Types::ERROR, 0, 0, 30, 30}, 4, std::nullopt},
      {"annotation ignores its stored size", {Types::ANNOTATION, 0, 0, 300, 300}, 3, {{50, 60}}},
      {"data store ignores its stored size", {Types::DATA_STORAGE, 0, 0, 10, 10}, 1, {{0, 25}}},
      {"data object right", {Types::DATA_OBJECT, 10, 10, 0, 0}, 2, {{50, 35}}},
      {"data input top", {Types::DATA_INPUT, 0, 0, 1, 1}, 0, {{20, 0}}},
      {"annotation handle 4", {Types::ANNOTATION, 0, 0, 100, 60}, 4, std::nullopt},
      {"sums wrap at 32 bits", {Types::TASK, INT_MAX, INT_MAX, 2, 2}, 3, {{INT_MIN, INT_MIN + 1}}},
  };
  for (const Case& c : cases) {
    auto element = makeElement(c.shape);
    // 123 and 456 stand in for the coordinates stored at the binding's end. No row expects them,
    // so a family that passed them through would fail.
    const Point actual = asPoint(BPMNUtils::getPoint(*element, c.handle, 123, 456));
    EXPECT_EQ(actual, c.expected) << c.name << ": got " << describe(actual);
  }
}

TEST(BPMNUtilsConnectionPoints, PoolEndsKeepTheirStoredCoordinates) {
  auto pool = makeElement({Types::POOL, 0, 0, 600, 200});
  // For a pool the handle has no influence, so numbers that give a task no point, such as 7, 99
  // and -4, still return the stored pair.
  for (int handle : {0, 3, 7, 99, -4}) {
    EXPECT_EQ(asPoint(BPMNUtils::getPoint(*pool, handle, 123, 456)), Point({123, 456}))
        << "handle " << handle;
  }
  // The pool's own box is never read.
  pool->x.reset();
  pool->width.reset();
  EXPECT_EQ(asPoint(BPMNUtils::getPoint(*pool, 1, -7, 8)), Point({-7, 8}));
}

TEST(BPMNUtilsConnectionPoints, FamilyOperationsUseTheirOwnSizeRule) {
  // Called directly, each operation measures by its own rule whatever the code.
  auto task = makeElement({Types::TASK, 0, 0, 0, 0});
  // The default for a task is 96 by 64. The event rule replaces the zeros by it, so handle 2, the
  // right side, is (96, 32); the annotation rule puts handle 3, the bottom, at (48, 64). The task
  // rule keeps the zeros and stays at (0, 0).
  EXPECT_EQ(asPoint(BPMNUtils::getEventPoint(*task, 2)), Point({96, 32}));
  EXPECT_EQ(asPoint(BPMNUtils::getAnnotationPoint(*task, 3)), Point({48, 64}));
  EXPECT_EQ(asPoint(BPMNUtils::getTaskPoint(*task, 1)), Point({0, 0}));
}

TEST(BPMNUtilsConnectionPoints, MissingValuesFailCleanly) {
  struct Case {
    const char* name;
    void (*spoil)(JSONElement&);
    int type;
  } const cases[] = {
      {"type", [](JSONElement& e) { e.type.reset(); }, Types::TASK},
      {"task width", [](JSONElement& e) { e.width.reset(); }, Types::TASK},
      {"event height", [](JSONElement& e) { e.height.reset(); }, Types::START},
      {"annotation x", [](JSONElement& e) { e.x.reset(); }, Types::ANNOTATION},
      {"gateway y", [](JSONElement& e) { e.y.reset(); }, Types::GATEWAY_INCLUSIVE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto element = makeElement({c.type, 0, 0, 10, 10});
    c.spoil(*element);
    // Handle 0 is a task's left side and an event's top, so neither the task's width nor the
    // event's height enters the resulting point. Their absence must still throw.
    EXPECT_THROW(BPMNUtils::getPoint(*element, 0, 0, 0), LintavoError);
  }
  auto annotation = makeElement({Types::ANNOTATION, 0, 0, 10, 10});
  annotation->width.reset();
  // An annotation's stored width is not used, so its absence does no harm: handle 1 is the left
  // side, at half the default height of 60.
  EXPECT_EQ(asPoint(BPMNUtils::getPoint(*annotation, 1, 0, 0)), Point({0, 30}));
}

namespace {

// A model holding the given shapes under the ids "s0", "s1", ..., relinked as
// a model read from JSON text would be.
struct Diagram {
  JSONProcess process;

  JSONElement& add(const Shape& shape, std::string id) {
    return process.addTask(makeElement(shape, std::move(id)));
  }
  // Takes nullable texts so that a test can leave out either end. The id comes from the number of
  // bindings so far: "b0", then "b1". The returned reference lets a test change the binding after
  // it has been added.
  JSONBinding& connect(Text from, Text to) {
    auto binding = std::make_unique<JSONBinding>();
    binding->id = "b" + std::to_string(process.bindings->size());
    binding->fromElementId = std::move(from);
    binding->toElementId = std::move(to);
    return process.addBinding(std::move(binding));
  }
  // The id must exist, because the lookup result is dereferenced without a check. When two
  // elements share an id this gives the later one, so a test with twins reads the element list
  // instead.
  JSONElement& at(const std::string& id) { return *process.getTaskById(id); }
  std::pair<int, int> position(const std::string& id) { return {*at(id).x, *at(id).y}; }
  // Elements and bindings are added unlinked, so the mappings are rebuilt before each pass. Tests
  // that need a stale or half-linked model call BPMNUtils::alignElements themselves.
  void align() {
    process.updateMappings();
    BPMNUtils::alignElements(process);
  }
};

}  // namespace

// Only the target moves, and along one axis at most. An offset between centres of 1 to 49 across
// is closed first; failing that, an offset of 1 to 49 down or up is closed. So 49 across with 10
// down changes x alone, and 50 across with 10 down changes y alone.
TEST(BPMNUtilsAlignment, MovesATargetOntoItsSourceAroundTheThreshold) {
  // The source is a start event stored at a task's size, so it is measured
  // like the task that it stands for.
  constexpr Shape kSource{Types::START, 100, 100, 96, 64};  // centre (148, 132)
  struct Case {
    const char* name;
    Shape target;
    std::pair<int, int> expected;
  } const cases[] = {
      {"20 across", {Types::TASK, 120, 300, 96, 64}, {100, 300}},
      {"in line, 30 down", {Types::TASK, 100, 130, 96, 64}, {100, 100}},
      {"49 across and 10 down moves across", {Types::TASK, 149, 110, 96, 64}, {100, 110}},
      {"50 across and 10 down moves down", {Types::TASK, 150, 110, 96, 64}, {150, 100}},
      {"49 left across", {Types::TASK, 51, 300, 96, 64}, {100, 300}},
      {"50 across and 50 down stays", {Types::TASK, 150, 150, 96, 64}, {150, 150}},
      {"50 across and 49 up moves up", {Types::TASK, 150, 51, 96, 64}, {150, 100}},
      {"same centre stays", {Types::TASK, 100, 100, 96, 64}, {100, 100}},
      {"far on both axes stays", {Types::TASK, 400, 400, 96, 64}, {400, 400}},
      {"size 0 is measured at the default", {Types::GATEWAY_EXCLUSIVE, 130, 400, 0, 0}, {123, 400}},
      {"unnamed code size 0 is measured as 0", {77, 130, 400, 0, 0}, {148, 400}},
      {"odd target width halves toward zero", {Types::TASK, 120, 400, 41, 64}, {128, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Diagram diagram;
    diagram.add(kSource, "source");
    diagram.add(c.target, "target");
    diagram.connect("source", "target");
    diagram.align();
    EXPECT_EQ(diagram.position("target"), c.expected);
    EXPECT_EQ(diagram.position("source"), std::make_pair(100, 100));
  }
}

TEST(BPMNUtilsAlignment, StartEventOfSizeZeroIsMeasuredAtItsDefault) {
  Diagram diagram;
  diagram.add({Types::START, 0, 0, 0, 0}, "start");             // centre (20, 20)
  diagram.add({Types::GATEWAY_EXCLUSIVE, 10, 200, 50, 50}, "gw");  // centre (35, 225)
  diagram.align();  // not connected yet: nothing moves
  EXPECT_EQ(diagram.position("gw"), std::make_pair(10, 200));
  diagram.connect("start", "gw");
  diagram.align();
  // The gateway's centre is 15 to the right of the start's, so x becomes 20 - 25 = -5. Negative
  // positions are kept and not raised to 0.
  EXPECT_EQ(diagram.position("gw"), std::make_pair(-5, 200));
  EXPECT_EQ(*diagram.at("start").width, 0);  // stored sizes stay
}

TEST(BPMNUtilsAlignment, WalksDepthFirstAlongTheCurrentPositions) {
  Diagram diagram;
  diagram.add({Types::START, 0, 0, 40, 40}, "start");   // centre (20, 20)
  diagram.add({Types::TASK, 10, 200, 40, 40}, "a");     // moves to x 0
  diagram.add({Types::TASK, 40, 400, 40, 40}, "b");     // 30 from a's new centre
  diagram.add({Types::TASK, 500, 500, 40, 40}, "loner");
  diagram.connect("start", "a");
  diagram.connect("a", "b");
  diagram.connect("b", "start");  // a cycle ends at the visited start
  diagram.align();
  EXPECT_EQ(diagram.position("a"), std::make_pair(0, 200));
  // b's centre is at x 60 and a's new centre at x 20, so b goes to 0. Had a's old centre of 30
  // been used, b would have ended at 10, which is how this shows that the walk reads positions
  // already moved.
  EXPECT_EQ(diagram.position("b"), std::make_pair(0, 400));
  EXPECT_EQ(diagram.position("start"), std::make_pair(0, 0));
  EXPECT_EQ(diagram.position("loner"), std::make_pair(500, 500));
}

TEST(BPMNUtilsAlignment, VisitedTargetIsStillMoved) {
  Diagram diagram;
  diagram.add({Types::START, 0, 0, 40, 40}, "start");  // centre (20, 20)
  diagram.add({Types::TASK, 10, 300, 40, 40}, "a");     // aligned across on start
  diagram.add({Types::TASK, 300, 290, 40, 40}, "b");    // far from start
  diagram.connect("start", "a");
  diagram.connect("start", "b");
  diagram.connect("b", "a");  // a is visited by now, yet b still aligns it
  diagram.align();
  // Start first takes a to (0, 300). Then b, whose centre is (320, 310), finds a's centre at (20,
  // 320): too far across but only 10 down, so y becomes 310 - 20 = 290. Being visited stops the
  // walk from continuing through an element, not the move itself.
  EXPECT_EQ(diagram.position("a"), std::make_pair(0, 290));
  EXPECT_EQ(diagram.position("b"), std::make_pair(300, 290));
}

TEST(BPMNUtilsAlignment, OneWalkStepExtendsTheVisitedListItIsGiven) {
  Diagram diagram;
  diagram.add({Types::TASK, 0, 0, 40, 40}, "source");  // no start event: only the step walks
  diagram.add({Types::TASK, 10, 200, 40, 40}, "seen");
  diagram.add({Types::TASK, 20, 400, 40, 40}, "beyond");
  diagram.add({Types::TASK, 30, 600, 40, 40}, "other");
  diagram.connect("source", "seen");
  diagram.connect("seen", "beyond");
  diagram.connect("source", "other");
  diagram.process.updateMappings();
  // The list is both input and output: elements in it are not walked again, and the step appends
  // those it walks. It holds plain pointers, which the model continues to own.
  std::vector<JSONElement*> visited{&diagram.at("seen")};
  BPMNUtils::alignElements(diagram.process, diagram.at("source"), visited);
  // "seen" was visited already: aligned, but not walked on to "beyond".
  EXPECT_EQ(diagram.position("seen"), std::make_pair(0, 200));
  // Had the walk gone on through "seen", "beyond" would have been pulled from x 20 to 0.
  EXPECT_EQ(diagram.position("beyond"), std::make_pair(20, 400));
  EXPECT_EQ(diagram.position("other"), std::make_pair(0, 600));
  EXPECT_EQ(visited, (std::vector<JSONElement*>{&diagram.at("seen"), &diagram.at("source"), &diagram.at("other")}));
}

TEST(BPMNUtilsAlignment, EachStartEventWalksInListOrder) {
  Diagram diagram;
  diagram.add({Types::START, 0, 0, 40, 40}, "first");     // centre (20, 20)
  diagram.add({Types::TASK, 30, 200, 40, 40}, "task");     // centre (50, 220)
  diagram.add({Types::START_TIMER, 20, 230, 40, 40}, "second");  // centre (40, 250)
  // The bindings are added in the opposite order to the start events, so the result depends on the
  // element list alone. Walking "second" first would leave the task at x 0 instead of 20.
  diagram.connect("second", "task");
  diagram.connect("first", "task");
  diagram.align();
  // The first walk aligns task on first (x 0, centre (20, 220)); the second
  // walk then finds it 20 across from second and aligns it again.
  EXPECT_EQ(diagram.position("task"), std::make_pair(20, 200));
}

TEST(BPMNUtilsAlignment, LeavesUnreachableAndUnknownTargetsAndBindingGeometry) {
  Diagram diagram;
  diagram.add({Types::START, 0, 0, 40, 40}, "start");
  diagram.add({Types::TASK, 10, 200, 40, 40}, "t");
  diagram.add({Types::TASK, 12, 200, 40, 40}, "unreached");
  diagram.add({Types::TASK, 10, 400, 40, 40}, std::string());
  JSONBinding& toNowhere = diagram.connect("start", "nowhere");
  diagram.connect("start", std::nullopt);
  // The binding is added towards "unreached" and then pointed back at its own source. That leaves
  // "unreached" with an outgoing binding but none coming in, so no walk arrives there, although it
  // lies close enough to be moved.
  diagram.connect("t", "unreached").toElementId = "t";  // a self loop
  diagram.connect("unreached", "t");
  diagram.connect("start", "");
  toNowhere.fromHandle = 2;
  toNowhere.toX = 77;
  toNowhere.points->push_back(std::make_unique<JSONPoint>(5, 6));

  // A sub-process model is not walked.
  JSONElement& sub = diagram.add({Types::SUBPROCESS, 1000, 1000, 200, 200}, "sub");
  sub.childProcess = std::make_unique<JSONProcess>();
  sub.childProcess->addTask(makeElement({Types::START, 0, 0, 40, 40}, "innerStart"));
  sub.childProcess->addTask(makeElement({Types::TASK, 10, 100, 40, 40}, "innerTask"));
  auto inner = std::make_unique<JSONBinding>();
  inner->fromElementId = "innerStart";
  inner->toElementId = "innerTask";
  sub.childProcess->addBinding(std::move(inner));
  // The inner model is linked as well, so its task staying at x 10 is due to the walk keeping out
  // and not to missing links. Walked from its own start, the task would move to 0.
  sub.childProcess->updateMappings();

  diagram.align();
  EXPECT_EQ(diagram.position("unreached"), std::make_pair(12, 200));
  EXPECT_EQ(diagram.position(""), std::make_pair(0, 400));  // reached by the empty id
  EXPECT_EQ(*sub.childProcess->getTaskById(std::string("innerTask"))->x, 10);
  EXPECT_EQ(toNowhere.fromHandle, 2);
  EXPECT_EQ(toNowhere.toX, 77);
  // Stops the test here if the point is gone, since the next line indexes the list.
  ASSERT_EQ(toNowhere.points->size(), 1u);
  EXPECT_EQ((*toNowhere.points)[0]->x, 5);
}

TEST(BPMNUtilsAlignment, TargetIsTheFirstElementWithTheId) {
  Diagram diagram;
  diagram.add({Types::START, 0, 0, 40, 40}, "start");
  diagram.add({Types::TASK, 10, 200, 40, 40}, "twin");
  diagram.add({Types::TASK, 10, 400, 40, 40}, "twin");  // the id map holds this one
  diagram.connect("start", "twin");
  diagram.align();
  // Read by index because the id map would give the later twin. Index 0 is the start event, so 1
  // and 2 are the twins in the order they were added.
  EXPECT_EQ(*(*diagram.process.elements)[1]->x, 0);
  EXPECT_EQ(*(*diagram.process.elements)[2]->x, 10);
}

TEST(BPMNUtilsAlignment, MissingValuesFailCleanly) {
  struct Case {
    const char* name;
    void (*spoil)(Diagram&);
  } const cases[] = {
      {"source binding without a source id",
       [](Diagram& d) { d.connect(std::nullopt, "t"); }},
      {"target without x", [](Diagram& d) { d.at("t").x.reset(); }},
      {"source without height", [](Diagram& d) { d.at("start").height.reset(); }},
      {"element without type", [](Diagram& d) { d.at("t").type.reset(); }},
      {"start event without an owning model",
       [](Diagram& d) { d.process.addTask(makeElement({Types::START, 0, 0, 40, 40}, "orphan")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Diagram diagram;
    diagram.add({Types::START, 0, 0, 40, 40}, "start");
    diagram.add({Types::TASK, 10, 200, 40, 40}, "t");
    diagram.connect("start", "t");
    // Linking comes before the damage, and the pass is then called directly. Going through
    // Diagram::align would relink the model, and the element added last would no longer be without
    // an owner.
    diagram.process.updateMappings();
    c.spoil(diagram);
    EXPECT_THROW(BPMNUtils::alignElements(diagram.process), LintavoError);
  }
}

TEST(BPMNUtilsAlignment, LongChainCompletes) {
  // The chain is one walk 100,000 elements deep. A walk that used a nested call for each element
  // could run out of stack here.
  constexpr int kLength = 100000;
  Diagram diagram;
  diagram.add({Types::START, 0, 0, 40, 40}, "e0");
  for (int i = 1; i < kLength; ++i) {
    // Every other element starts 10 to the right, so each step moves it.
    diagram.add({Types::TASK, 10 * (i % 2), 100 * i, 40, 40}, "e" + std::to_string(i));
    diagram.connect("e" + std::to_string(i - 1), "e" + std::to_string(i));
  }
  diagram.align();
  // The last index, 99999, is odd, so that element started at x 10 and has to be moved. The rows
  // are 100 apart, beyond the threshold of 50, so y stays as it was.
  EXPECT_EQ(diagram.position("e" + std::to_string(kLength - 1)),
            std::make_pair(0, 100 * (kLength - 1)));
}

TEST(BPMNUtilsAlignment, LargeDiagramAlignsWithinTime) {
  // 50,000 elements: 500 start events, each heading a fan of 99 tasks that
  // all point back at one shared hub.
  constexpr int kStarts = 500;
  // Each task has one binding from its start and one to the hub, which makes 99,000 bindings.
  // Scanning the 50,001 elements for each binding's target could take nearly 5 billion
  // comparisons, the sort of growth the time limit is there to catch.
  constexpr int kFan = 99;
  Diagram diagram;
  diagram.add({Types::TASK, 5, 5, 40, 40}, "hub");
  for (int s = 0; s < kStarts; ++s) {
    const std::string start = "s" + std::to_string(s);
    diagram.add({Types::START, 0, 1000 * s, 40, 40}, start);
    for (int t = 0; t < kFan; ++t) {
      const std::string task = start + "-" + std::to_string(t);
      diagram.add({Types::TASK, 20, 1000 * s + 10 * t + 100, 40, 40}, task);
      diagram.connect(start, task);
      diagram.connect(task, "hub");
    }
  }
  // The clock starts once the model is built, so the limit covers only linking and aligning.
  const auto started = std::chrono::steady_clock::now();
  diagram.align();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  // The last task of the last fan: its start has its centre at x 20 and the task at x 40, so x
  // goes from 20 to 0. It sits 1080 below its start, so y is unchanged.
  EXPECT_EQ(diagram.position("s499-98"), std::make_pair(0, 499000 + 980 + 100));
}
