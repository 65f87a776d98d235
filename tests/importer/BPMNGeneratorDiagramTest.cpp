// BPMNGeneratorDiagramTest.cpp - positions, handles, lane order, pool ends and the Bizagi layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/JSONBinding.h"
#include "data/JSONElement.h"
#include "data/JSONPoint.h"
#include "data/JSONProcess.h"
#include "importer/BPMNContext.h"
#include "importer/BPMNGenerator.h"
#include "importer/GeneratorTestSupport.h"
#include "importer/BPMNHandles.h"

namespace {

using namespace generatortest;

// Fills a BPMNContext by hand, turns it into a model with generate and checks the coordinates and
// handles that come out; the table of handles asks BPMNHandles directly instead. Nodes and flows
// are added to a process or collaboration, their shapes and edges to a diagram plane, and the two
// sides are matched by id during generation. Small fixtures supply the common part of a document,
// and each test adds what it needs before generating. The last group covers the layout used for
// the Bizagi vendor, which resizes sub-processes and moves their nodes.
struct Box {
  int type, x, y, width, height;
};

Box box(int type, int x, int y, int width, int height) { return {type, x, y, width, height}; }

TEST(BPMNGeneratorDiagramTest, HandleIsTheNearestCandidateFirstOnTies) {
  struct Row {
    const char* what;
    Box shape;
    // The extreme row uses coordinates of 2000000000. Each squared difference is about 4 x 10^18,
    // far beyond 32 bits, while the sum of two still fits a signed 64-bit integer.
    JSONPoint point;
    // Handle numbers depend on the kind of shape: 0 is the top of an event but the left of a task.
    // They do not give the order of trial either, since an event's centre, equally far from all
    // four sides, yields 1 and not 0.
    int handle;
  } rows[] = {
      {"event centre: all four tie, left is tried first", box(0, 0, 0, 40, 40), JSONPoint(20, 20), 1},
      {"event top", box(107, 0, 0, 40, 40), JSONPoint(21, -3), 0},
      {"event right", box(99, 0, 0, 40, 40), JSONPoint(45, 21), 2},
      {"task centre: left is tried first", box(1, 0, 0, 100, 100), JSONPoint(50, 50), 0},
      {"task bottom", box(1, 0, 0, 100, 100), JSONPoint(50, 98), 3},
      {"task top", box(1, 0, 0, 100, 100), JSONPoint(50, 1), 2},
      {"too far from every candidate", box(1, 0, 0, 100, 100), JSONPoint(5000, 5000), 0},
      {"far beyond the 32-bit square", box(1, 0, 0, 100, 100), JSONPoint(2000000000, -2000000000), 0},
      {"data object without size is measured 40 x 50", box(93, 100, 100, 0, 0), JSONPoint(120, 150), 3},
      {"annotation left", box(94, 0, 0, 100, 60), JSONPoint(-2, 30), 1},
      {"pool bottom-right corner", box(7, 0, 0, 600, 200), JSONPoint(590, 195), 4},
      {"pool left middle", box(7, 0, 0, 600, 200), JSONPoint(3, 99), 7},
      {"pool bottom middle", box(7, 0, 0, 600, 200), JSONPoint(310, 210), 5},
      {"exclusive gateway right", box(96, 0, 0, 50, 50), JSONPoint(52, 25), 1},
      {"event-based gateway measured as a task", box(101, 0, 0, 50, 50), JSONPoint(52, 25), 1},
      {"cancel event measured as a task", box(114, 0, 0, 40, 40), JSONPoint(20, -1), 2},
      {"lane measured as a task", box(8, 0, 0, 500, 100), JSONPoint(250, 100), 3},
  };
  // Worked example: the data object at (100, 100) has no size and is measured as 40 x 50. Its
  // bottom middle is then (120, 150), exactly the point asked for, so the handle is 3. A point too
  // far from all candidates falls back to 0.
  for (const Row& row : rows) {
    JSONElement element;
    element.type = row.shape.type;
    element.x = row.shape.x;
    element.y = row.shape.y;
    element.width = row.shape.width;
    element.height = row.shape.height;
    EXPECT_EQ(BPMNHandles::getHandle(element, row.point), row.handle) << row.what;
  }
}

// One process with a pool, two lanes and a few nodes, drawn in one plane.
struct Drawn {
  BPMNContext context;
  // This pointer and the next lead into `context`, so a copied Drawn would still refer to the
  // records of the one it was copied from.
  BPMNContext::ProcessContext* process = nullptr;
  BPMNContext::DiagramPlaneContext* plane = nullptr;

  Drawn() {
    auto& collaboration = context.addColaborationContext("C", "");
    // Names process "P" before that process is added; the link is the id, so the order does not
    // matter here.
    collaboration.addParticipantContext("Pool", "Sales", "P");
    process = &context.addProcessContext("P");
    plane = &context.addDiagramContext("D").addPlane("Plane", "C");
    plane->addShape("PoolShape", "Pool").setBounds(0, 0, 600, 400);
  }
};

TEST(BPMNGeneratorDiagramTest, ShapesSetBoundsLabelsAndMarkers) {
  Drawn doc;
  doc.process->addTask("T", "", 1);
  doc.process->addTask("G", "", 96).setMarked(true);
  // Has no shape in the plane, so its marker survives. "G" is drawn by a shape without a visible
  // marker, and that switches its marker off.
  doc.process->addTask("Unshown", "", 96).setMarked(true);
  doc.process->addTask("Sub", "", 23).getElement().collapsed = true;
  // A sub-process takes two records under one id: the task entry of type 23 is the node itself,
  // and this one holds its content.
  doc.process->addSubProcess("Sub");
  auto& task = doc.plane->addShape("ST", "T");
  task.setBounds(100, 120, 96, 64);
  task.createLabelContext("LT").setBounds(90, 190, 40, 20);
  doc.plane->addShape("SG", "G").setBounds(300, 100, 50, 50);  // marker not visible
  auto& sub = doc.plane->addShape("SS", "Sub");
  sub.setBounds(10, 200, 300, 150);
  sub.setSubprocessExpanded(true);

  auto model = generate(doc.context);
  const JSONElement& t = element(*model, "T");
  EXPECT_EQ(std::vector<Int>({t.x, t.y, t.width, t.height}), std::vector<Int>({100, 120, 96, 64}));
  EXPECT_EQ(std::vector<Int>({t.labelPosX, t.labelPosY, t.labelWidth, t.labelHeight}),
            std::vector<Int>({90, 190, 40, 20}));
  EXPECT_EQ(element(*model, "G").options->marked, false);
  EXPECT_EQ(element(*model, "Unshown").options->marked, true);
  const JSONElement& s = element(*model, "Sub");
  EXPECT_EQ(s.expanded, true);
  EXPECT_EQ(s.options->expanded, true);
  // Expanding through the shape sets `expanded` in both places but does not clear the collapsed
  // flag set on the node above.
  EXPECT_EQ(s.collapsed, true);
  // The shape of "G" has no label record, so the label size stays 0.
  EXPECT_EQ(element(*model, "G").labelWidth, 0);
}

TEST(BPMNGeneratorDiagramTest, LanesAreNumberedTopToBottomPerPool) {
  Drawn doc;
  // Listed out of order, and two of them at the same height. Lanes are numbered by their y, and
  // equal ones keep the order in which they were added, so L200 gets 1 and Also200 gets 2.
  const std::pair<const char*, int> lanes[] = {{"L300", 300}, {"L100", 100}, {"L200", 200}, {"Also200", 200}};
  for (auto [id, y] : lanes) {
    doc.process->addLane(id, id);
    doc.plane->addShape(std::string("S") + id, id).setBounds(25, y, 575, 100);
  }
  auto model = generate(doc.context);
  const std::pair<const char*, int> expected[] = {{"L100", 0}, {"L200", 1}, {"Also200", 2}, {"L300", 3}};
  for (auto [id, sequence] : expected) EXPECT_EQ(element(*model, id).sequence, sequence) << id;
}

TEST(BPMNGeneratorDiagramTest, EdgesSetEndsHandlesBendPointsAndLabels) {
  struct Row {
    const char* what;
    std::vector<std::pair<int, int>> wayPoints;
    // Written into the binding before generation. A value of 4 makes the generator leave the
    // source side alone: the handle stays 4 and the source coordinates stay 0, although the edge
    // has a first way point.
    int presetFromHandle;
    int fromHandle, fromX, fromY, toHandle, toX, toY;
    std::vector<std::pair<int, int>> bends;
  } rows[] = {
      {"five way points", {{196, 152}, {250, 152}, {250, 300}, {300, 300}, {400, 338}}, 0, 1, 196, 152, 0, 400, 338,
       {{250, 152}, {250, 300}, {300, 300}}},
      {"one way point sets the source side only", {{148, 184}}, 0, 3, 148, 184, 0, 0, 0, {}},
      {"no way point", {}, 0, 0, 0, 0, 0, 0, 0, {}},
      {"a source handle of 4 keeps its side", {{110, 170}, {448, 306}}, 4, 4, 0, 0, 2, 448, 306, {}},
  };
  // Task A's box is (100, 120, 96, 64), so its right middle is (196, 152) and gives handle 1; B's
  // left middle is (400, 338) and gives handle 0. The first and last way points become the ends
  // and those between them the bends. A single point, here A's bottom middle (148, 184), serves as
  // the source end, and the target keeps its zeros.
  for (const Row& row : rows) {
    Drawn doc;
    doc.process->addTask("A", "", 1);
    doc.process->addTask("B", "", 1);
    doc.process->addBinding("F", "", "A", "B").getBinding().fromHandle = row.presetFromHandle;
    doc.plane->addShape("SA", "A").setBounds(100, 120, 96, 64);
    doc.plane->addShape("SB", "B").setBounds(400, 306, 96, 64);
    auto& edge = doc.plane->addEdge("E", "F");
    for (auto [x, y] : row.wayPoints) edge.getWayPoints().emplace_back(x, y);
    // The odd width brings out the rounding: 100 + 15.5 is stored as 116, while 40 + 15 is exactly
    // 55.
    edge.createLabelContext("EL").setBounds(100, 40, 31, 30);
    auto model = generate(doc.context);
    const JSONBinding& f = binding(*model, "F");
    EXPECT_EQ(std::vector<Int>({f.fromHandle, f.fromX, f.fromY, f.toHandle, f.toX, f.toY}),
              std::vector<Int>({row.fromHandle, row.fromX, row.fromY, row.toHandle, row.toX, row.toY}))
        << row.what;
    EXPECT_EQ(bends(f), row.bends) << row.what;
    // The label's centre, rounded up.
    EXPECT_EQ(std::vector<Int>({f.labelX, f.labelY, f.labelWidth, f.labelHeight}),
              std::vector<Int>({116, 55, 31, 30}))
        << row.what;
  }
}

// A tool draws a sub-process's nodes in a diagram of their own, and the
// connections that leave them in the main one, which may come first. The
// handles are measured against the node's real box wherever it is drawn.
TEST(BPMNGeneratorDiagramTest, EdgesMeasureNodesDrawnInALaterDiagram) {
  Drawn doc;
  doc.process->addTask("A", "", 1);
  doc.process->addTask("B", "", 1);
  doc.process->addBinding("F", "", "A", "B");
  doc.plane->addShape("SA", "A").setBounds(100, 120, 96, 64);
  addWayPoints(doc.plane->addEdge("E", "F"), {{196, 152}, {448, 306}});
  // B's shape comes after the edge that ends at it, so its handle is right just when the boxes of
  // all diagrams are in place before edges are measured.
  doc.context.addDiagramContext("D2").addPlane("Plane2", "P").addShape("SB", "B").setBounds(400, 306, 96, 64);
  auto model = generate(doc.context);
  const JSONBinding& f = binding(*model, "F");
  // (448, 306) is the top middle of B's box: handle 2, not the left side
  // that the empty box at the origin would give.
  EXPECT_EQ(std::vector<Int>({f.fromHandle, f.toHandle}), std::vector<Int>({1, 2}));
  EXPECT_EQ(errors(*model), std::vector<std::string>{});
}

TEST(BPMNGeneratorDiagramTest, APoolDrawnWithoutABoxTakesItsLanesAndFlowsAlong) {
  Drawn doc;
  // The fixture's constructor has already added collaboration "C"; it is fetched again here to
  // receive a second pool.
  auto& collaboration = *doc.context.getColaboration().get(std::string("C"));
  collaboration.addParticipantContext("Flat", "Flat", "Q");
  collaboration.addMessageFlow("ToFlat", "", "Pool", "Flat", 0);
  // Ends at a task of the removed pool's process and not at the pool itself, so this flow has to
  // survive while ToFlat goes.
  collaboration.addMessageFlow("Kept", "", "Pool", "T", 0);
  auto& other = doc.context.addProcessContext("Q");
  other.addLane("QL", "Lane of the flat pool");
  other.addTask("T", "", 1);
  // The first plane sizes the pool so that it is generated; a later one
  // draws it without a box, which removes it.
  doc.plane->addShape("FlatShape", "Flat").setBounds(0, 500, 600, 200);
  doc.plane->addShape("TShape", "T").setBounds(100, 550, 96, 64);
  // Added to the existing diagram D as a further plane, so it is read after the plane that gave
  // the pool its size, and the empty box is the one that counts.
  doc.context.getDiagram().begin()->second->addPlane("Second", "C").addShape("FlatAgain", "Flat").setBounds(0, 0, 0, 0);

  auto model = generate(doc.context);
  EXPECT_EQ(find(*model, "Flat"), nullptr);
  // The id map is checked apart from the element list, since an entry left there would still lead
  // to the removed pool.
  EXPECT_EQ(model->elementsIdMap.count(std::string("Flat")), 0u);
  // Its lane cannot be drawn without it.
  EXPECT_EQ(find(*model, "QL"), nullptr);
  EXPECT_EQ(model->elementsIdMap.count(std::string("QL")), 0u);
  // The pool's task is kept and belongs to the top-level process.
  EXPECT_EQ(element(*model, "T").process, model.get());
  ASSERT_EQ(model->bindings->size(), 1u);
  EXPECT_EQ(binding(*model, "Kept").toElementId, "T");
  EXPECT_EQ(model->bindingsIdMap.count(std::string("ToFlat")), 0u);
  EXPECT_TRUE(model->importErrors->empty());
}

// ---- connection ends at pools

struct PoolEnds {
  BPMNContext context;
  BPMNContext::ColaborationContext* collaboration = nullptr;
  BPMNContext::DiagramPlaneContext* plane = nullptr;

  PoolEnds() {
    collaboration = &context.addColaborationContext("C", "");
    plane = &context.addDiagramContext("D").addPlane("Plane", "C");
  }
  // The pool gets no process, so a message flow has nothing inside to attach to and ends at the
  // pool. Its shape is named after the id, which keeps the two ids apart.
  void pool(const std::string& id, int x, int y, int w, int h) {
    collaboration->addParticipantContext(id, id, std::nullopt);
    plane->addShape(id + "Shape", id).setBounds(x, y, w, h);
  }
};

// An end counts as open when it lies at a pool and both its coordinates are 0. Open ends move to
// the middle of a pool side: with both open, the nearest pair of middles is taken, otherwise the
// middle nearest to the end that is known. In the task row just the pool's end moves, and the
// task's coordinates stay 0.
TEST(BPMNGeneratorDiagramTest, OpenPoolEndsMoveToTheNearestSideMiddle) {
  struct Row {
    const char* what;
    // A plain function pointer is enough, because the lambdas in the rows capture nothing and
    // convert to it.
    void (*build)(PoolEnds&);
    int fromX, fromY, toX, toY;
  } rows[] = {
      {"two open pool ends",
       [](PoolEnds& d) {
         d.pool("A", 0, 0, 600, 200);
         d.pool("B", 0, 300, 600, 200);
         d.collaboration->addMessageFlow("M", "", "A", "B", 0);
       },
       300, 200, 300, 300},
      {"open pool end towards a task's handle point",
       [](PoolEnds& d) {
         d.pool("A", 0, 0, 600, 200);
         d.context.addProcessContext("P").addTask("T", "", 1);
         d.plane->addShape("TS", "T").setBounds(100, 400, 96, 64);
         d.collaboration->addMessageFlow("M", "", "A", "T", 0);
       },
       300, 200, 0, 0},
      {"an edge ending at the origin counts as open; a known end at (0, 50) stays",
       [](PoolEnds& d) {
         d.pool("A", -600, 0, 600, 200);
         d.pool("B", 0, 300, 600, 200);
         d.collaboration->addMessageFlow("M", "", "A", "B", 0);
         addWayPoints(d.plane->addEdge("E", "M"), {{0, 50}, {0, 0}});
       },
       0, 50, 0, 400},
      {"pool ends the edge placed away from the origin stay where it put them",
       [](PoolEnds& d) {
         d.pool("A", 0, 0, 600, 200);
         d.pool("B", 0, 300, 600, 200);
         d.collaboration->addMessageFlow("M", "", "A", "B", 0);
         addWayPoints(d.plane->addEdge("E", "M"), {{0, 1}, {500, 300}});
       },
       0, 1, 500, 300},
      {"an end at the origin on one axis only is not open",
       [](PoolEnds& d) {
         d.pool("A", 0, 0, 600, 200);
         d.pool("B", 0, 300, 600, 200);
         d.collaboration->addMessageFlow("M", "", "A", "B", 0);
         addWayPoints(d.plane->addEdge("E", "M"), {{5, 0}, {0, 300}});
       },
       5, 0, 0, 300},
      {"equally near middles: the lower index wins",
       [](PoolEnds& d) {
         d.pool("A", -600, -600, 500, 500);
         d.pool("B", 0, 0, 200, 200);
         d.collaboration->addMessageFlow("M", "", "A", "B", 0);
         addWayPoints(d.plane->addEdge("E", "M"), {{-10, -10}, {0, 0}});
       },
       -10, -10, 100, 0},
      {"nothing as near as 9999 leaves the ends at 0",
       [](PoolEnds& d) {
         d.pool("A", 0, 0, 600, 200);
         d.pool("B", 20000, 0, 600, 200);
         d.collaboration->addMessageFlow("M", "", "A", "B", 0);
       },
       0, 0, 0, 0},
  };
  // With a known end at (0, 50), B's left middle (0, 400) is 350 away and its top middle (300,
  // 300) about 390, so the left wins. In the tie row the top (100, 0) and the left (0, 100) are
  // equally far from (-10, -10), and the top has the lower index. In the last row the nearest
  // sides are 600 and 20000, a gap of 19400, beyond the limit of 9999.
  for (const Row& row : rows) {
    PoolEnds doc;
    row.build(doc);
    auto model = generate(doc.context);
    const JSONBinding& m = binding(*model, "M");
    EXPECT_EQ(std::vector<Int>({m.fromX, m.fromY, m.toX, m.toY}),
              std::vector<Int>({row.fromX, row.fromY, row.toX, row.toY}))
        << row.what;
  }
}

TEST(BPMNGeneratorDiagramTest, PoolEndsLeaveHandlesAlone) {
  PoolEnds doc;
  doc.pool("A", 0, 0, 600, 200);
  // Side by side this time: the right middle of A, (600, 100), and the left middle of B, (1000,
  // 100), are the closest pair. The ends move there, but both handles stay 0.
  doc.pool("B", 1000, 0, 600, 200);
  doc.collaboration->addMessageFlow("M", "", "A", "B", 0);
  auto model = generate(doc.context);
  const JSONBinding& m = binding(*model, "M");
  EXPECT_EQ(std::vector<Int>({m.fromHandle, m.toHandle, m.fromX, m.fromY, m.toX, m.toY}),
            std::vector<Int>({0, 0, 600, 100, 1000, 100}));
  EXPECT_EQ(BPMNGenerator::getPoints(element(*model, "B")).size(), 4u);
  // The order of these points, top, bottom, left, right, is the index that settles ties between
  // equally near middles, so reordering them would move pool ends.
  const auto middles = BPMNGenerator::getPoints(element(*model, "B"));
  std::vector<std::pair<int, int>> seen;
  for (const auto& point : middles) seen.emplace_back(*point.x, *point.y);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1300, 0}, {1300, 200}, {1000, 100}, {1600, 100}}));
}

// ---- Bizagi sub-process layout

// A sub-process at (1000, 500) holding a task and an intermediate event drawn
// elsewhere, with one flow into it from task X.
struct BizagiDoc {
  BPMNContext context;
  BPMNContext::ProcessContext* process = nullptr;
  BPMNContext::SubProcessContext* sub = nullptr;
  // The sub-process as a node of its parent, which carries the list of incoming flows; `sub` holds
  // the nodes inside it. Both are filed under the id "Sub".
  BPMNContext::TaskContext* subNode = nullptr;
  BPMNContext::DiagramPlaneContext* plane = nullptr;

  BizagiDoc() {
    process = &context.addProcessContext("P");
    plane = &context.addDiagramContext("D").addPlane("Plane", "P");
    process->addTask("X", "", 1);
    plane->addShape("XS", "X").setBounds(0, 118, 96, 64);
    subNode = &process->addTask("Sub", "", 23);
    sub = &process->addSubProcess("Sub");
    plane->addShape("SubS", "Sub").setBounds(1000, 500, 120, 80);
    sub->addTask("T", "", 1, "", false);
    plane->addShape("TS", "T").setBounds(300, 300, 96, 64);
    sub->addTask("Ev", "", 107, "", false);
    plane->addShape("EvS", "Ev").setBounds(500, 280, 40, 40);
    process->addBinding("In", "", "X", "Sub");
    // Adding the binding does not appear to the test as enough: the node lists the flow as
    // incoming too, and the layout cases below vary exactly this list.
    subNode->addIncomingRef("In");
    auto& edge = plane->addEdge("InE", "In");
    addWayPoints(edge, {{100, 150}, {200, 150}, {250, 160}});
  }
};

struct Layout {
  std::vector<Int> sub, task, event;
  // Source handle, x and y, followed by target handle, x and y.
  std::vector<Int> flowEnds;
  std::vector<std::pair<int, int>> bends;
};

Layout layoutOf(const JSONProcess& model) {
  const JSONElement& sub = element(model, "Sub");
  // The inner nodes live in the child process of the sub-process element, so they are looked up
  // there and not in the top-level model.
  const JSONElement& task = element(*sub.childProcess, "T");
  const JSONElement& event = element(*sub.childProcess, "Ev");
  const JSONBinding& in = binding(model, "In");
  return {{sub.x, sub.y, sub.width, sub.height},
          {task.x, task.y},
          {event.x, event.y},
          {in.fromHandle, in.fromX, in.fromY, in.toHandle, in.toX, in.toY},
          bends(in)};
}

TEST(BPMNGeneratorDiagramTest, BizagiSubProcessWrapsItsNodesAndFitsItsIncomingFlows) {
  BizagiDoc doc;
  auto model = generate(doc.context, BPMNVendors::BIZAGI);
  const Layout layout = layoutOf(*model);
  // The nodes span x from 300 to 540 and y from 280 to 364, a block of 240 x 84. The box adds 50
  // to the width and 100 to the height, giving 290 x 184, and its corner stays at (1000, 500).
  EXPECT_EQ(layout.sub, std::vector<Int>({1000, 500, 290, 184}));
  // The block starts 25 right of and 60 below the corner of the sub-process, and the nodes keep
  // their places within it. The task lies 20 below the block's top, so y is 500 + 60 + 20 = 580;
  // the event lies 200 to the right, so x is 1000 + 25 + 200 = 1225.
  EXPECT_EQ(layout.task, std::vector<Int>({1025, 580}));
  EXPECT_EQ(layout.event, std::vector<Int>({1225, 560}));
  // The end point drops by an eighth of the new height: 160 + 23.
  EXPECT_EQ(layout.flowEnds, std::vector<Int>({1, 100, 150, 0, 250, 183}));
  EXPECT_EQ(layout.bends, (std::vector<std::pair<int, int>>{{200, 150}}));
}

TEST(BPMNGeneratorDiagramTest, BizagiLayoutCases) {
  // The positions exactly as BizagiDoc draws them, which is what a case without layout must give
  // back.
  const Layout drawn{{1000, 500, 120, 80},
                     {300, 300},
                     {500, 280},
                     {1, 100, 150, 0, 250, 160},
                     {{200, 150}}};
  struct Row {
    const char* what;
    BPMNVendors vendor;
    void (*change)(BizagiDoc&);
    // False means that the whole layout is skipped: the box, the inner nodes and the incoming flow
    // all keep their drawn values.
    bool laidOut;
  } rows[] = {
      {"other vendors keep the diagram's positions", BPMNVendors::OTHER, [](BizagiDoc&) {}, false},
      {"a node without id leaves the sub-process as drawn", BPMNVendors::BIZAGI,
       [](BizagiDoc& d) { d.sub->addTask(std::nullopt, "", 1, "", false); }, false},
      {"a flow listed twice is fitted once", BPMNVendors::BIZAGI,
       [](BizagiDoc& d) { d.subNode->addIncomingRef("In"); }, true},
      {"flows named but missing are passed over", BPMNVendors::BIZAGI,
       [](BizagiDoc& d) {
         d.subNode->addIncomingRef("NoSuchFlow");
         d.process->addTask("Y", "", 1);
         d.process->addBinding("Undrawn", "", "Y", "Sub");
         d.subNode->addIncomingRef("Undrawn");
       },
       true},
      {"text nodes neither widen the block nor move", BPMNVendors::BIZAGI,
       [](BizagiDoc& d) {
         d.sub->addTask("Note", "", -1, "", false);
         d.plane->addShape("NoteS", "Note").setBounds(0, 0, 900, 900);
       },
       true},
  };
  for (const Row& row : rows) {
    BizagiDoc doc;
    // Runs before generation, because the layout works from the finished context.
    row.change(doc);
    auto model = generate(doc.context, row.vendor);
    const Layout layout = layoutOf(*model);
    if (row.laidOut) {
      // The text node of 900 x 900 would push the box far beyond this size if it were measured.
      EXPECT_EQ(layout.sub, std::vector<Int>({1000, 500, 290, 184})) << row.what;
      EXPECT_EQ(layout.task, std::vector<Int>({1025, 580})) << row.what;
      // Fitting the flow once moves its end from 160 to 183; a second pass for the repeated entry
      // would add another 23 and give 206.
      EXPECT_EQ(layout.flowEnds, std::vector<Int>({1, 100, 150, 0, 250, 183})) << row.what;
      EXPECT_EQ(layout.bends, (std::vector<std::pair<int, int>>{{200, 150}})) << row.what;
    } else {
      EXPECT_EQ(layout.sub, drawn.sub) << row.what;
      EXPECT_EQ(layout.task, drawn.task) << row.what;
      EXPECT_EQ(layout.event, drawn.event) << row.what;
      EXPECT_EQ(layout.flowEnds, drawn.flowEnds) << row.what;
      EXPECT_EQ(layout.bends, drawn.bends) << row.what;
    }
  }
}

TEST(BPMNGeneratorDiagramTest, BizagiSubProcessWithoutMeasuredNodeKeepsItsBox) {
  BPMNContext context;
  auto& process = context.addProcessContext("P");
  auto& plane = context.addDiagramContext("D").addPlane("Plane", "P");
  process.addTask("Sub", "", 23);
  // A text node is not measured, so no block arises from which a new size could be taken. The
  // sub-process keeps its drawn box, and the note stays at its own position.
  process.addSubProcess("Sub").addTask("Note", "", -1, "", false);
  plane.addShape("SubS", "Sub").setBounds(10, 20, 300, 200);
  plane.addShape("NoteS", "Note").setBounds(40, 50, 100, 75);
  auto model = generate(context, BPMNVendors::BIZAGI);
  const JSONElement& sub = element(*model, "Sub");
  EXPECT_EQ(std::vector<Int>({sub.x, sub.y, sub.width, sub.height}), std::vector<Int>({10, 20, 300, 200}));
  const JSONElement& note = element(*sub.childProcess, "Note");
  EXPECT_EQ(std::vector<Int>({note.x, note.y}), std::vector<Int>({40, 50}));
}

TEST(BPMNGeneratorDiagramTest, BizagiMeasuresLimitedShapes) {
  struct Row {
    const char* what;
    int type, width, height;
    // The margins are 50 in width and 100 in height. A small event is measured as 40 x 40 and
    // gives 90 x 140; a data store of size 0 adds nothing and gives 50 x 100.
    int boxWidth, boxHeight;  // a lone node: its measured size plus the margins
  } rows[] = {
      {"small event grows to 40 x 40", 107, 20, 20, 90, 140},
      {"large event shrinks to 100 x 100", 107, 150, 150, 150, 200},
      {"data object is at least 50 high", 93, 40, 30, 90, 150},
      {"data store keeps its stored size", 91, 0, 0, 50, 100},
      {"task keeps its stored size", 1, 200, 20, 250, 120},
  };
  for (const Row& row : rows) {
    BPMNContext context;
    auto& process = context.addProcessContext("P");
    auto& plane = context.addDiagramContext("D").addPlane("Plane", "P");
    process.addTask("Sub", "", 23);
    process.addSubProcess("Sub").addTask("N", "", row.type, "", false);
    plane.addShape("SubS", "Sub").setBounds(0, 0, 10, 10);
    // The drawn position does not matter for a lone node: it is the whole block, so it lands at
    // the margins (25, 60) of a sub-process at the origin.
    plane.addShape("NS", "N").setBounds(500, 500, row.width, row.height);
    auto model = generate(context, BPMNVendors::BIZAGI);
    const JSONElement& sub = element(*model, "Sub");
    EXPECT_EQ(sub.width, row.boxWidth) << row.what;
    EXPECT_EQ(sub.height, row.boxHeight) << row.what;
    const JSONElement& node = element(*sub.childProcess, "N");
    // Width and height come back as drawn. The limits apply to the measuring of the surrounding
    // box and do not resize the node.
    EXPECT_EQ(std::vector<Int>({node.x, node.y, node.width, node.height}),
              std::vector<Int>({25, 60, row.width, row.height}))
        << row.what;
  }
}

}  // namespace
