// BPMNDiagramExporterTest.cpp - diagrams, shapes, edges, way points, bounds and labels of exported documents.
#include "export/BPMNDiagramExporter.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <sstream>

#include "data/JSONPoint.h"
#include "errors/LintavoError.h"
#include "export/ExportTestModel.h"
#include "export/XmlCheck.h"
#include "util/BPMNElementTypes.h"

using namespace exporttest;
using Codes = BPMNElementTypes;

namespace {

using Numbers = std::vector<int>;

// x, y of every waypoint line, in order.
Numbers wayPointsOf(const std::string& text) {
  Numbers points;
  for (const std::string& line : splitLines(text)) {
    if (tagOf(line) != "waypoint") continue;
    // std::stoi throws when the value does not start with a number, so a malformed coordinate
    // fails the test instead of reading as 0.
    points.push_back(std::stoi(attributeOf(line, "x")));
    points.push_back(std::stoi(attributeOf(line, "y")));
  }
  return points;
}

// x, y, width, height of the first Bounds line.
Numbers boundsOf(const std::string& text) {
  for (const std::string& line : splitLines(text)) {
    if (tagOf(line) != "Bounds") continue;
    return {std::stoi(attributeOf(line, "x")), std::stoi(attributeOf(line, "y")),
            std::stoi(attributeOf(line, "width")), std::stoi(attributeOf(line, "height"))};
  }
  // No Bounds line gives an empty list, which cannot equal an expected set of four numbers.
  return {};
}

// The label styles of a diagram's shape labels, then those of its edge
// labels, in plane order.
std::vector<std::string> labelStylesByOwner(const std::string& diagram) {
  std::vector<std::string> shapes, edges;
  // Holds the tag of the latest shape or edge line, which is the owner of a label line that
  // follows.
  std::string owner;
  for (const std::string& line : splitLines(diagram)) {
    const std::string tag = tagOf(line);
    if (tag == "BPMNShape" || tag == "BPMNEdge") owner = tag;
    // The conditional yields a reference to one of the two vectors, so the push lands in the real
    // list and not in a copy.
    if (tag == "BPMNLabel") (owner == "BPMNShape" ? shapes : edges).push_back(attributeOf(line, "labelStyle"));
  }
  // Shape labels come out first even if shapes and edges alternate in the plane.
  shapes.insert(shapes.end(), edges.begin(), edges.end());
  return shapes;
}

}  // namespace

// Handles are numbered differently per family. A task-like shape counts left, right, top, bottom,
// then an inner corner point: at (10, 20) sized 100 x 60, handle 1 is (110, 50) and handle 4 is
// (10 + 11, 80 - 11) = (21, 69). An event counts top, left, right: at 40 x 40, handle 0 is (20, 0)
// and handle 2 is (40, 20). Halves are cut to whole numbers, so a width of 41 gives x 20.
TEST(WayPointTest, EndsAreDrawnFromTheHandleOfEachShapeFamily) {
  struct Case {
    const char* desc;
    // The handle belongs to the element under test; the other end uses handle 0 throughout. The
    // pool row with handle 99 shows that a pool end does not look its handle up.
    int type, x, y, width, height, handle;
    Numbers point;
    bool atTarget = false;  // the element is the end of the connection, not its start
  } cases[] = {
      {"task left", Codes::TASK, 10, 20, 100, 60, 0, {10, 50}},
      {"task right", Codes::TASK, 10, 20, 100, 60, 1, {110, 50}},
      {"task top", Codes::TASK, 10, 20, 100, 60, 2, {60, 20}},
      {"task bottom", Codes::TASK, 10, 20, 100, 60, 3, {60, 80}},
      {"task inside bottom-left", Codes::TASK, 10, 20, 100, 60, 4, {21, 69}},
      {"task keeps a stored width 0", Codes::TASK, 10, 20, 0, 60, 1, {10, 50}},
      {"gateway defaults a width 0", Codes::GATEWAY_EXCLUSIVE, 0, 0, 0, 30, 1, {50, 15}},
      {"start event defaults its size", Codes::START, 0, 0, 0, 0, 2, {40, 20}},
      {"odd event width", Codes::TIMER, 0, 0, 41, 40, 0, {20, 0}},
      {"cancel is measured as an event", Codes::CANCEL, 0, 0, 40, 40, 0, {20, 0}},
      {"annotation at its fixed size", Codes::ANNOTATION, 0, 0, 300, 300, 3, {50, 60}},
      {"data store at its fixed size", Codes::DATA_STORAGE, 0, 0, 10, 10, 1, {0, 25}},
      {"pool keeps the stored end", Codes::POOL, 0, 0, 600, 300, 99, {123, 456}},
      {"lane is task-like", Codes::LANE, 0, 0, 600, 100, 2, {300, 0}},
      {"pool at the end keeps the stored end", Codes::POOL, 0, 0, 600, 300, 3, {321, 654}, true},
      {"task at the end", Codes::TASK, 10, 20, 100, 60, 3, {60, 80}, true},
      {"event at the end", Codes::START, 0, 0, 40, 40, 1, {0, 20}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    JSONProcess model;
    // Gives the lane row a pool to belong to, placed far from the coordinates the rows expect.
    JSONElement& pool = addElement(model, "P", Codes::POOL, -5000, -5000, 1, 1);
    (void)pool;
    JSONElement& end = addElement(model, "X", c.type, c.x, c.y, c.width, c.height);
    if (c.type == Codes::LANE) end.poolId = "P";
    // The fixed partner: its handle 0 is the middle of the left side, (500, 500 + 60 / 2) = (500,
    // 530), which stands at the opposite end in every row.
    addElement(model, "B", Codes::TASK, 500, 500, 100, 60);
    JSONBinding& binding = c.atTarget ? addBinding(model, "B", "X") : addBinding(model, "X", "B");
    // Distinct stored coordinates at both ends: only a pool end reads its own.
    binding.fromX = 123;
    binding.fromY = 456;
    // 777 and 888 occur in no expected list, so a start row fails if the stored end of the task
    // were used in place of its handle.
    binding.toX = c.atTarget ? 321 : 777;
    binding.toY = c.atTarget ? 654 : 888;
    binding.fromHandle = c.atTarget ? 0 : c.handle;
    binding.toHandle = c.atTarget ? c.handle : 0;
    // Bend points are expected between the two ends, in stored order and with a negative
    // coordinate unchanged.
    binding.points->push_back(std::make_unique<JSONPoint>(7, 8));
    binding.points->push_back(std::make_unique<JSONPoint>(-9, 10));
    // The model has to be complete here, because setting up the run already relinks it and moves
    // lanes.
    ExportRun run(model);
    if (c.type == Codes::LANE) {
      // Relinking stacks lanes in their pool; put the lane back where the row says.
      end.x = c.x;
      end.y = c.y;
      end.width = c.width;
    }
    run.exporter().diagramExporter.exportEdge(binding, "      ");
    Numbers expected;
    // Way points run from start to end, so an element at the target comes last and the partner's
    // (500, 530) comes first; the other branch is the mirror image.
    if (c.atTarget) {
      expected = {500, 530, 7, 8, -9, 10};
      expected.insert(expected.end(), c.point.begin(), c.point.end());
    } else {
      expected = c.point;
      expected.insert(expected.end(), {7, 8, -9, 10, 500, 530});
    }
    EXPECT_EQ(wayPointsOf(run.take()), expected);
  }
}

// A handle outside the numbering of its shape family must stop the export instead of drawing an
// edge to a made-up point. The rows cover a number too high at the start, a negative one at the
// end, and 4, which a task has but an event does not.
TEST(WayPointTest, HandleWithoutPointFailsTheExport) {
  struct Case {
    int type, fromHandle, toHandle;
  } cases[] = {{Codes::TASK, 5, 0}, {Codes::START, 4, 0}, {Codes::TASK, 0, -1}, {Codes::DATA_OBJECT, 7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " handles " << c.fromHandle << "/" << c.toHandle);
    JSONProcess model;
    addElement(model, "X", c.type, 0, 0, 90, 60);
    addElement(model, "B", Codes::TASK, 300, 0, 90, 60);
    JSONBinding& binding = addBinding(model, "X", "B");
    binding.fromHandle = c.fromHandle;
    binding.toHandle = c.toHandle;
    // A try block rather than EXPECT_THROW, since the kind of the error is checked too. An
    // exception of another type leaves the test and fails it.
    try {
      exportText(model);
      ADD_FAILURE() << "the export went through";
    } catch (const LintavoError& error) {
      EXPECT_EQ(error.kind(), "InvalidHandle");
    }
  }
}

// Sizes of exactly 0 are replaced, for a task by 96 x 64, while a negative width stays. Lanes
// begin 40 right of their pool and are 40 narrower: in a pool at (10, 20) of width 700 they have x
// 50 and width 660. Heights 100, 150 and 120 give y 20, 120 and 270 and a pool height of 370 in
// place of the stored 999. An event crossing the host's bottom at 164 is centred on it: y = 164 -
// 40 / 2 = 144.
TEST(BoundsTest, ShapeBoundsDefaultSizesStackLanesAndPlaceAttachedEvents) {
  struct Shape {
    const char* id;
    int type, x, y, width, height;
    // An empty string stands for no pool, and in attachedTo for no host.
    const char* poolId;
    int sequence;
    const char* attachedTo;
  };
  struct Case {
    const char* desc;
    std::vector<Shape> shapes;
    // Ids separated by spaces. Their order fixes the order of the groups of four in bounds, and
    // each id must exist in shapes because the lookup result is dereferenced.
    const char* drawn;  // the ids of the drawn shapes, in order
    Numbers bounds;     // theirs, one after the other
  } cases[] = {
      {"task of size 0", {{"T", Codes::TASK, 5, 6, 0, 0, "", 0, ""}}, "T", {5, 6, 96, 64}},
      {"image keeps width 0", {{"I", Codes::IMAGE, 5, 6, 0, 30, "", 0, ""}}, "I", {5, 6, 0, 30}},
      {"negative width as stored", {{"T", Codes::TASK, 5, 6, -5, 10, "", 0, ""}}, "T", {5, 6, -5, 10}},
      {"pool without lanes", {{"P", Codes::POOL, 0, 0, 600, 0, "", 0, ""}}, "P", {0, 0, 600, 200}},
      {"three lanes stacked by sequence in the pool they size",
       {{"P", Codes::POOL, 10, 20, 700, 999, "", 0, ""},
        {"L3", Codes::LANE, 0, 0, 0, 120, "P", 2, ""},
        {"L1", Codes::LANE, 0, 0, 0, 100, "P", 0, ""},
        {"L2", Codes::LANE, 0, 0, 0, 150, "P", 1, ""}},
       "P L1 L2 L3", {10, 20, 700, 370, 50, 20, 660, 100, 50, 120, 660, 150, 50, 270, 660, 120}},
      {"a lane of height 0 is drawn 200 high and adds nothing",
       {{"P", Codes::POOL, 0, 0, 500, 0, "", 0, ""},
        {"L1", Codes::LANE, 0, 0, 0, 0, "P", 0, ""},
        {"L2", Codes::LANE, 0, 0, 0, 80, "P", 1, ""}},
       "P L1 L2", {0, 0, 500, 80, 40, 0, 460, 200, 40, 0, 460, 80}},
      {"lanes numbered from 1",
       {{"P", Codes::POOL, 0, 0, 500, 0, "", 0, ""},
        {"L1", Codes::LANE, 0, 0, 0, 70, "P", 1, ""},
        {"L2", Codes::LANE, 0, 0, 0, 80, "P", 2, ""}},
       "L1", {40, 70, 460, 70}},
      {"event across the host's bottom",
       {{"H", Codes::TASK, 100, 100, 96, 64, "", 0, ""}, {"E", Codes::TIMER, 120, 150, 40, 40, "", 0, "H"}},
       "E", {120, 144, 40, 40}},
      {"event across the host's right side",
       {{"H", Codes::TASK, 100, 100, 96, 64, "", 0, ""}, {"E", Codes::TIMER, 180, 120, 40, 40, "", 0, "H"}},
       "E", {176, 120, 40, 40}},
      {"event inside the host stays",
       {{"H", Codes::TASK, 100, 100, 96, 64, "", 0, ""}, {"E", Codes::TIMER, 110, 110, 40, 40, "", 0, "H"}},
       "E", {110, 110, 40, 40}},
      {"event touching the host's bottom stays",
       {{"H", Codes::TASK, 100, 100, 96, 64, "", 0, ""}, {"E", Codes::TIMER, 120, 124, 40, 40, "", 0, "H"}},
       "E", {120, 124, 40, 40}},
      {"event of an absent host stays",
       {{"E", Codes::TIMER, 120, 150, 40, 40, "", 0, "nobody"}}, "E", {120, 150, 40, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    JSONProcess model;
    for (const Shape& s : c.shapes) {
      JSONElement& element = addElement(model, s.id, s.type, s.x, s.y, s.width, s.height);
      element.poolId = s.poolId;
      element.sequence = s.sequence;
      element.attachedToId = s.attachedTo;
    }
    // Created after pool, sequence and host are set, as lanes are stacked from those links when
    // the run is set up.
    ExportRun run(model);
    Numbers bounds;
    std::istringstream drawn(c.drawn);
    for (std::string id; drawn >> id;) {
      run.exporter().diagramExporter.exportBounds(*model.getTaskById(id), "        ");
      // boundsOf reads the first Bounds line, so this has to be the text of the current shape
      // alone, without the shapes exported before it.
      const std::string text = run.take();
      const Numbers one = boundsOf(text);
      // A shape without bounds would add nothing and shift the later groups, so the comparison
      // after the loop still fails.
      bounds.insert(bounds.end(), one.begin(), one.end());
      EXPECT_NE(text.find(" xmlns=\"http://www.omg.org/spec/DD/20100524/DC\"/>\n"), std::string::npos);
    }
    EXPECT_EQ(bounds, c.bounds);
  }
}

// A label without a stored position is centred under its element, one label height below the
// bottom edge. For the task at (100, 100) of 96 x 64 and a label of 80 x 20, x = 100 + (96 - 80) /
// 2 = 108 and y = 164 + 20 = 184. A stored coordinate counts when it is positive, separately for x
// and y: 1 is taken, 0 and -4 are not.
TEST(LabelTest, LabelBoundsOfElementsAndConnections) {
  struct Case {
    const char* desc;
    int type, labelPosX, labelPosY, labelWidth, labelHeight;
    Numbers bounds;
  } cases[] = {
      {"task label centred below", Codes::TASK, 0, 0, 80, 20, {108, 184, 80, 20}},
      {"event measured as 40 x 40", Codes::START, 0, 0, 60, 14, {90, 154, 60, 14}},
      {"position 1 is taken", Codes::TASK, 1, 1, 80, 20, {1, 1, 80, 20}},
      {"only x stored", Codes::TASK, 300, -4, 80, 20, {300, 184, 80, 20}},
      {"only y stored", Codes::TASK, 0, 250, 80, 20, {108, 250, 80, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    JSONProcess model;
    JSONElement& element = addElement(model, "T", c.type, 100, 100, 96, 64);
    // With 300 x 300 read, the label would move far off; the expected (90, 154) follows from 40 x
    // 40: 120 - 60 / 2 and 140 + 14.
    if (c.type == Codes::START) element.width = element.height = 300;  // not read
    element.labelPosX = c.labelPosX;
    element.labelPosY = c.labelPosY;
    element.labelWidth = c.labelWidth;
    element.labelHeight = c.labelHeight;
    ExportRun run(model);
    run.exporter().diagramExporter.exportLabelBounds(element, "");
    EXPECT_EQ(boundsOf(run.take()), c.bounds);
  }

  // A connection's stored label position is the centre of the label, not its corner. Size 0
  // becomes 20 x 16, so (300, 200) turns into (290, 192). With 41 x 17 the halves are cut to 20
  // and 8, giving (280, 192).
  struct BindingCase {
    int labelWidth, labelHeight;
    Numbers bounds;
  } bindingCases[] = {{0, 0, {290, 192, 20, 16}}, {41, 17, {280, 192, 41, 17}}};
  for (const BindingCase& c : bindingCases) {
    SCOPED_TRACE(testing::Message() << c.labelWidth << " x " << c.labelHeight);
    JSONProcess model;
    addElement(model, "A", Codes::TASK);
    // A connection from the element to itself is enough, since the label's box depends on the
    // label fields alone.
    JSONBinding& binding = addBinding(model, "A", "A");
    binding.labelX = 300;
    binding.labelY = 200;
    binding.labelWidth = c.labelWidth;
    binding.labelHeight = c.labelHeight;
    ExportRun run(model);
    run.exporter().diagramExporter.exportLabelBounds(binding, "");
    EXPECT_EQ(boundsOf(run.take()), c.bounds);
  }
}

TEST(ShapeTest, FlagsAppearOnlyWhenTrueAndAttachedShapesAreBare) {
  struct Case {
    const char* desc;
    bool expanded, marked, attached;
    // Compared literally, so the order of the two attributes and the space before each count as
    // well.
    const char* flags;  // the attributes after bpmnElement
    bool label;
  } cases[] = {
      {"no flags", false, false, false, "", true},
      {"expanded", true, false, false, " isExpanded=\"true\"", true},
      {"marked", false, true, false, " isMarkerVisible=\"true\"", true},
      {"both", true, true, false, " isExpanded=\"true\" isMarkerVisible=\"true\"", true},
      {"attached ignores flags and name", true, true, true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    JSONProcess model;
    // The host must exist for the attached row; the other rows leave it unconnected.
    addElement(model, "H", Codes::TASK, 0, 0, 90, 60);
    JSONElement& element = addElement(model, "E", Codes::GATEWAY_EXCLUSIVE, 300, 0, 50, 50);
    // The name is what gives the shape a label. It is set in the attached row too, to show that
    // such a shape is drawn without one.
    element.name = "Named";
    element.options->expanded = c.expanded;
    element.options->marked = c.marked;
    if (c.attached) element.attachedToId = "H";
    ExportRun run(model);
    BPMNDiagramExporter& diagrams = run.exporter().diagramExporter;
    if (c.attached) {
      diagrams.exportBoundaryEventShape(element, "      ");
    } else {
      diagrams.exportShape(element, "      ");
    }
    const auto lines = splitLines(run.take());
    // Stops here on empty output, because the next statement reads the first line.
    ASSERT_FALSE(lines.empty());
    // The shape's own id is generated and not known beforehand, so it is taken from the output;
    // everything else on the line is spelled out.
    const std::string start = "      <BPMNShape id=\"" + attributeOf(lines[0], "id") + "\" bpmnElement=\"" +
                              run.exporter().getId(element) + "\"" + c.flags + ">";
    EXPECT_EQ(lines[0], start);
    // Three lines are the opening tag, the bounds and the closing tag; a label adds three more.
    EXPECT_EQ(lines.size(), c.label ? 6u : 3u);
  }
}

// Three sub-process kinds, one nested in another, get a diagram of their own, while the content of
// the plain SUBPROCESS element is left out. Together with the root that makes four diagrams.
TEST(DiagramTest, OneDiagramPerWrittenSubprocessModelWithItsOwnCoordinates) {
  JSONProcess model;
  JSONElement& outer = addElement(model, "S1", Codes::SUBPROCESS_EMBEDDED, 1000, 1000, 400, 300);
  JSONProcess& outerBody = addChildModel(outer, "body-1");
  JSONElement& inner = addElement(outerBody, "S2", Codes::SUBPROCESS_EVENTUAL, 10, 10, 200, 100);
  JSONProcess& innerBody = addChildModel(inner, "body-2");
  // Small coordinates inside two containers that lie elsewhere: adding the offsets of S1 or S2 to
  // them would show in the bounds check below.
  addElement(innerBody, "T2", Codes::TASK, 7, 9, 90, 60);
  JSONElement& transaction = addElement(model, "S3", Codes::SUBPROCESS_TRANSACTIONAL, 0, 500, 400, 300);
  addElement(addChildModel(transaction, "body-3"), "T3", Codes::TASK, 3, 4, 90, 60);
  JSONElement& call = addElement(model, "C", Codes::SUBPROCESS, 0, 900, 90, 60);
  addElement(addChildModel(call, "called"), "T4", Codes::TASK, 1, 1, 90, 60);

  ExportRun run(model);
  BPMNExporter& exporter = run.exporter();
  exporter.exportProcess();
  const std::string document = run.take();
  EXPECT_EQ(xmlcheck::documentProblems(document), std::vector<std::string>{});
  const auto diagrams = diagramsOf(document);
  // Asserted, not just expected, because the diagrams are indexed next.
  ASSERT_EQ(diagrams.size(), 4u);
  EXPECT_EQ(valuesOf(diagrams[0], "BPMNPlane", "bpmnElement"), std::vector<std::string>{exporter.collaborationId});
  // A set, so the test does not fix the order of the sub-process diagrams. Three planes filling a
  // set of three ids also rules out a repeated one.
  std::set<std::string> planes;
  for (std::size_t i = 1; i < diagrams.size(); ++i) {
    planes.insert(valuesOf(diagrams[i], "BPMNPlane", "bpmnElement").at(0));
  }
  EXPECT_EQ(planes, (std::set<std::string>{exporter.getId(outer), exporter.getId(inner), exporter.getId(transaction)}));
  // The nested task keeps the coordinates of its own model.
  const JSONElement& nested = *innerBody.elements->at(0);
  const std::string& nestedId = exporter.getId(nested);
  for (const std::string& diagram : diagrams) {
    const auto lines = splitLines(diagram);
    const int at = findLine(lines, "bpmnElement", nestedId);
    // A negative index means that the task is not drawn in this diagram.
    if (at < 0) continue;
    // Relies on the Bounds line directly following the shape's opening line.
    EXPECT_EQ(boundsOf(lines[static_cast<std::size_t>(at) + 1]), (Numbers{7, 9, 90, 60}));
  }
  // Shows that the loop above did find the task, and that it is drawn in one diagram and not again
  // in the root.
  EXPECT_EQ(countOf(document, "bpmnElement=\"" + nestedId + "\""), 1);
  EXPECT_EQ(countOf(document, "<BPMNShape"), 6);  // S1, S2, T2, S3, T3, C, not T4
}

TEST(DiagramTest, EmptyModelHasAnEmptyPlaneAndNoLabelStyles) {
  JSONProcess model;
  const std::string document = exportText(model);
  const auto diagrams = diagramsOf(document);
  ASSERT_EQ(diagrams.size(), 1u);
  const auto lines = splitLines(diagrams[0]);
  // Opening diagram tag, opening plane tag and closing plane tag: a label style would add a line.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(tagOf(lines[1]), "BPMNPlane");
  EXPECT_EQ(lines[2], "    </BPMNPlane>");
  // The first 19 characters end at the opening quote of the id; the id after it is generated.
  EXPECT_EQ(lines[0].substr(0, 19), "  <BPMNDiagram id=\"");
  EXPECT_EQ(attributeOf(lines[0], "xmlns"), "http://www.omg.org/spec/BPMN/20100524/DI");
}

// Imported models carry the empty id at the root and in every sub-process
// model; each diagram still lists exactly its own label styles.
TEST(DiagramTest, LabelStylesBelongToTheDiagramThatDrawsTheirLabels) {
  JSONProcess model;
  // The prefix keeps element ids apart between the models, which matters here because the model
  // ids are all empty and cannot tell them apart.
  auto labelled = [](JSONProcess& m, const std::string& prefix) {
    addElement(m, prefix + "A", Codes::TASK, 0, 0, 90, 60).name = "first";
    addElement(m, prefix + "B", Codes::TASK, 200, 0, 90, 60).name = "second";
    addBinding(m, prefix + "A", prefix + "B").label = "go";
  };
  labelled(model, "r");
  for (const char* id : {"s1", "s2"}) {
    JSONElement& sub = addElement(model, id, Codes::SUBPROCESS_EMBEDDED, 0, 300, 400, 300);
    labelled(addChildModel(sub, ""), id);
  }
  const std::string document = exportText(model);
  EXPECT_EQ(xmlcheck::documentProblems(document), std::vector<std::string>{});
  const auto diagrams = diagramsOf(document);
  ASSERT_EQ(diagrams.size(), 3u);
  for (const std::string& diagram : diagrams) {
    const auto labels = valuesOf(diagram, "BPMNLabel", "labelStyle");
    const auto styles = valuesOf(diagram, "BPMNLabelStyle", "id");
    // Compared as multisets, so a style that is missing, surplus or defined twice shows up
    // whatever the order; the order is checked on its own afterwards.
    EXPECT_EQ(std::multiset<std::string>(labels.begin(), labels.end()),
              std::multiset<std::string>(styles.begin(), styles.end()));
    // The styles of element labels come before those of connection labels.
    EXPECT_EQ(styles, labelStylesByOwner(diagram));
  }
  // Two named tasks and a labelled connection in each; the sub-processes have no name.
  EXPECT_EQ(valuesOf(diagrams[0], "BPMNLabel", "labelStyle").size(), 3u);
  // Nine fonts: three labels in each of three diagrams, with one style per label.
  EXPECT_EQ(countOf(document, "<Font name=\"Verdana\" size=\"10\" isBold=\"false\" isItalic=\"false\" "
                              "isUnderline=\"false\" isStrikeThrough=\"false\" "
                              "xmlns=\"http://www.omg.org/spec/DD/20100524/DC\"/>"),
            9);
}

// Two connections between the same nested nodes must both keep their edge, so edges cannot be
// merged by their ends. A connection between the data object and the group is not written as an
// element and therefore gets no edge, although both its ends are drawn.
TEST(EdgeTest, OnlyWrittenElementsAndBindingsAreDrawnAndNestedRepeatsAreKept) {
  JSONProcess model;
  addElement(model, "A", Codes::TASK, 0, 0, 90, 60);
  addElement(model, "B", Codes::TASK, 200, 0, 90, 60);
  addElement(model, "D", Codes::DATA_OBJECT, 400, 0, 40, 50);
  addElement(model, "G", Codes::GROUP, 0, 0, 600, 300);
  JSONElement& sub = addElement(model, "S", Codes::SUBPROCESS_EMBEDDED, 0, 400, 400, 300);
  JSONProcess& body = addChildModel(sub, "");
  addElement(body, "C", Codes::TASK, 0, 0, 90, 60);
  addElement(body, "E", Codes::TASK, 200, 0, 90, 60);
  addElement(body, "Q", Codes::POOL, 0, 200, 300, 100);  // never written inside a body
  JSONBinding& nested1 = addBinding(body, "C", "E");
  JSONBinding& nested2 = addBinding(body, "C", "E");
  JSONBinding& flow = addBinding(model, "A", "B");
  JSONBinding& nowhere = addBinding(model, "D", "G");

  ExportRun run(model);
  BPMNExporter& exporter = run.exporter();
  exporter.exportProcess();
  const std::string document = run.take();
  EXPECT_EQ(xmlcheck::documentProblems(document), std::vector<std::string>{});
  // Looks the connection up by its address, which tells nested1 and nested2 apart although their
  // ends are equal. One that received no id counts as 0 edges.
  auto edges = [&](const JSONBinding& binding) {
    auto found = exporter.bindingIds.find(&binding);
    return found == exporter.bindingIds.end() ? 0 : countOf(document, "bpmnElement=\"" + found->second + "\"");
  };
  EXPECT_EQ(edges(flow), 1);
  EXPECT_EQ(edges(nowhere), 0);
  EXPECT_EQ(edges(nested1), 1);
  EXPECT_EQ(edges(nested2), 1);
  // The seven are A, B, D, G and S in the root and C and E in the body.
  EXPECT_EQ(countOf(document, "<BPMNShape"), 7);  // every element but the nested pool
}

// Values that are required for drawing but absent must surface as the program's own error type. A
// std::bad_optional_access or a crash from reading an absent value would fail the row.
TEST(DiagramFailureTest, ModelsThatBreakTheDrawingLimitsFailWithAnError) {
  struct Case {
    const char* desc;
    // Receives a fresh model that is complete apart from the one thing the function removes, so a
    // row tests a single absence.
    void (*breakModel)(JSONProcess&);
  } cases[] = {
      {"labelled connection without label width", [](JSONProcess& m) {
         // The label has to be set as well: the width is needed for a labelled connection, and
         // this one starts without a label.
         m.bindings->at(0)->label = "go";
         m.bindings->at(0)->labelWidth.reset();
       }},
      {"bend point without x", [](JSONProcess& m) { m.bindings->at(0)->points->push_back(std::make_unique<JSONPoint>()); }},
      {"absent bend list", [](JSONProcess& m) { m.bindings->at(0)->points.reset(); }},
      {"absent start handle", [](JSONProcess& m) { m.bindings->at(0)->fromHandle.reset(); }},
      {"absent label height", [](JSONProcess& m) { m.elements->at(0)->labelHeight.reset(); }},
      {"absent options", [](JSONProcess& m) { m.elements->at(1)->options.reset(); }},
      {"absent element x", [](JSONProcess& m) { m.elements->at(1)->x.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    JSONProcess model;
    // The name makes the export place a label for this element, so the row that removes its label
    // height has something to break.
    addElement(model, "A", Codes::TASK, 0, 0, 90, 60).name = "named";
    addElement(model, "B", Codes::TASK, 200, 0, 90, 60);
    addBinding(model, "A", "B");
    c.breakModel(model);
    EXPECT_THROW(exportText(model), LintavoError);
  }
}

// The import files the data connections of a sub-process's nodes in the
// root model; their edges belong with the shapes they join.
TEST(EdgeTest, RootBindingBetweenNodesOfOneSubprocessIsDrawnInThatDiagram) {
  // Connections are stored in one model but may join nodes of another. The diagram is chosen by
  // where both ends are drawn, not by the model that holds the connection.
  JSONProcess model;
  JSONElement& sub = addElement(model, "S", Codes::SUBPROCESS_EMBEDDED, 0, 0, 400, 300);
  addElement(model, "R", Codes::TASK, 600, 0, 90, 60);
  JSONProcess& body = addChildModel(sub, "");
  addElement(body, "T", Codes::TASK, 10, 10, 90, 60);
  addElement(body, "D", Codes::DATA_OBJECT, 200, 10, 40, 50);
  // Both ends lie in the body although the connection is added to the root model.
  JSONBinding& nested = addBinding(model, "D", "T");
  // The label checks that its style moves to the sub-process diagram together with the edge.
  nested.label = "reads";
  JSONBinding& across = addBinding(model, "T", "R");

  ExportRun run(model);
  BPMNExporter& exporter = run.exporter();
  exporter.exportProcess();
  const std::string document = run.take();
  EXPECT_EQ(xmlcheck::documentProblems(document), std::vector<std::string>{});
  const auto diagrams = diagramsOf(document);
  ASSERT_EQ(diagrams.size(), 2u);
  const std::string nestedEdge = "bpmnElement=\"" + exporter.getId(nested) + "\"";
  const std::string acrossEdge = "bpmnElement=\"" + exporter.getId(across) + "\"";
  // Both counts are needed: the edge must leave the root diagram and appear once in the other, not
  // in both.
  EXPECT_EQ(countOf(diagrams[0], nestedEdge), 0);
  EXPECT_EQ(countOf(diagrams[1], nestedEdge), 1);
  // One end in the root, one nested: stays with the root's bindings.
  EXPECT_EQ(countOf(diagrams[0], acrossEdge), 1);
  const auto labels = valuesOf(diagrams[1], "BPMNLabel", "labelStyle");
  const auto styles = valuesOf(diagrams[1], "BPMNLabelStyle", "id");
  EXPECT_EQ(labels, styles);
  // One label in all, that of the connection, so the equality above did not just compare two empty
  // lists.
  EXPECT_EQ(labels.size(), 1u);
}
