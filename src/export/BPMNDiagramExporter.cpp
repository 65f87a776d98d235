// BPMNDiagramExporter.cpp - diagrams, planes, shapes, edges, bounds and labels of an export.
#include "export/BPMNDiagramExporter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "data/JSONBinding.h"
#include "data/JSONElement.h"
#include "data/JSONPoint.h"
#include "data/JSONProcess.h"
#include "errors/LintavoError.h"
#include "export/BPMNExporter.h"
#include "util/BPMNElementTypes.h"
#include "util/BPMNUtils.h"
#include "util/Int32.h"

namespace {

// Writes the drawn half of a BPMN document through the shared exporter_: one diagram for the root
// process and one for each entry of subprocessDiagrams. Each diagram holds a plane of shapes and
// edges, followed by the label styles recorded for its model. Drawing a label creates its style id
// on demand in labelStyles_, so a plane has to be written before its styles. The semantic part
// must have run first, because it decides which elements and connections are drawn. Lane heights
// and the edges that move to a sub-process's plane are worked out once and kept for later use.
bool hasText(const Text& text) { return text && !text->empty(); }

// A position moved onto a host's border goes through single precision on
// its way back to an integer, which changes it only beyond 2^24.
std::int32_t throughFloat(std::int32_t value) {
  // For example, 16777217 comes back as 16777216. The largest int32, 2147483647, becomes
  // 2147483648 as a float, which no int32 can hold, hence the clamp.
  return clampToInt32(std::round(static_cast<double>(static_cast<float>(value))));
}

// a < b < c, the border test of an attached event.
bool strictlyBetween(std::int32_t a, std::int32_t b, std::int32_t c) { return a < b && b < c; }

}  // namespace

void BPMNDiagramExporter::exportDiagrams(const std::string& indent) {
  // The root diagram comes first. The sub-process diagrams follow it as siblings at the same
  // indent, not nested inside it.
  exportBPMNDiagram(indent, exporter_.process);
  // Copied first: drawing never adds a sub-process, but the loop must not
  // depend on that.
  std::vector<const JSONProcess*> models;
  for (const auto& [model, id] : exporter_.subprocessDiagrams) models.push_back(model);
  for (const JSONProcess* model : models) exportBPMNDiagram(indent, *model);
}

void BPMNDiagramExporter::exportBPMNDiagram(const std::string& indent, const JSONProcess& process) {
  const std::string inner = indent + "  ";
  exporter_.write({indent, "<BPMNDiagram"});
  exporter_.writePlainAttribute("id", BPMNExporter::freshId());
  exporter_.writePlainAttribute("xmlns", kDiagramNamespace);
  exporter_.write(">\n");
  exportBPMNPlane(inner, process);
  // The lookup has to follow the plane, whose labels put their style ids into this table. A model
  // without an entry gets no styles.
  if (auto found = labelStyles_.find(&process); found != labelStyles_.end()) {
    for (const auto& [element, id] : found->second.elements) writeLabelStyle(id, inner);
    for (const auto& [binding, id] : found->second.bindings) writeLabelStyle(id, inner);
  }
  exporter_.write({indent, "</BPMNDiagram>\n"});
}

void BPMNDiagramExporter::exportBPMNPlane(const std::string& indent, const JSONProcess& process) {
  const std::string inner = indent + "  ";
  // A model listed in subprocessDiagrams has its plane refer to the sub-process's id; for a model
  // not listed there, the plane refers to the collaboration.
  const std::string* subprocessId = exporter_.subprocessDiagrams.find(&process);
  exporter_.write({indent, "<BPMNPlane"});
  exporter_.writePlainAttribute("id", BPMNExporter::freshId());
  exporter_.writePlainAttribute("bpmnElement", subprocessId ? *subprocessId : exporter_.collaborationId);
  exporter_.write(">\n");
  // While a plane is being drawn, currentModel_ tells labelStylesOf which diagram collects the
  // styles. An edge moved out of the root is therefore styled in the diagram that draws it, not in
  // the model that stores it.
  const JSONProcess* outer = currentModel_;
  currentModel_ = &process;
  // Only what the semantic part wrote is drawn: a shape or edge that names
  // no element of the document would make it unreadable for other tools.
  for (const auto& entry : required(process.elements, "elements")) {
    const JSONElement& element = required(entry, "element");
    if (!exporter_.wasWritten(element)) continue;
    // An element with a non-empty attachedToId takes the reduced shape form, which has no expanded
    // flag, no marker flag and no label.
    if (hasText(element.attachedToId)) {
      exportBoundaryEventShape(element, inner);
    } else {
      exportShape(element, inner);
    }
  }
  const bool root = &process == &exporter_.process;
  const std::vector<const JSONBinding*>& moved = movedBindings(process);
  for (const auto& entry : required(process.bindings, "bindings")) {
    const JSONBinding& binding = required(entry, "binding");
    if (!exporter_.wasWritten(binding)) continue;
    // movedBindings_ is filled by the movedBindings call above, so that call must come before this
    // test. Only root connections are ever moved, so the other planes have nothing to skip.
    if (root && movedBindings_.count(&binding)) continue;
    exportEdge(binding, inner);
  }
  // For the root this list is empty, because a connection whose ends belong to the root is never
  // moved.
  for (const JSONBinding* binding : moved) exportEdge(*binding, inner);
  currentModel_ = outer;
  exporter_.write({indent, "</BPMNPlane>\n"});
}

// The first call sorts the root's connections for all models at once; later calls only look up the
// result. For example, a root connection whose two ends both belong to sub-process S, which has
// its own diagram, is listed under S and left out of the root plane.
const std::vector<const JSONBinding*>& BPMNDiagramExporter::movedBindings(const JSONProcess& model) {
  if (!movedReady_) {
    // The import files the data connections of a sub-process's nodes in the
    // root model. Drawn in the root plane, such an edge would join shapes of
    // another diagram; it goes to the diagram that draws both its ends.
    const BPMNModelIndex& index = exporter_.index();
    for (const auto& entry : *exporter_.process.bindings) {
      const JSONBinding& binding = *entry;
      if (!exporter_.wasWritten(binding)) continue;
      const auto [from, to] = index.ends(binding);
      // A connection lacking an end stays with the root, where exportEdge raises the InvalidModel
      // failure for it unless it counts as a duplicate.
      if (!from || !to) continue;
      const JSONProcess* owner = index.ownerOf(*from);
      // The connection stays in the root plane if its start belongs to the root or if its two ends
      // belong to different models.
      if (owner == &exporter_.process || owner != index.ownerOf(*to)) continue;
      // Without this test, a connection inside a sub-process that has no diagram would vanish: the
      // root would skip it and no other plane would ask for it.
      if (!exporter_.subprocessDiagrams.contains(owner)) continue;
      movedTo_[owner].push_back(&binding);
      movedBindings_.insert(&binding);
    }
    movedReady_ = true;
  }
  // An empty list that outlives the call lets the method return a reference even for a model that
  // received no edges.
  static const std::vector<const JSONBinding*> kNone;
  auto found = movedTo_.find(&model);
  return found == movedTo_.end() ? kNone : found->second;
}

void BPMNDiagramExporter::exportShape(const JSONElement& element, const std::string& indent) {
  const JSONElementOptions& options = required(element.options, "the options of an element");
  // The flags and the name are read before the start tag is written, so a missing one fails before
  // this shape has put out any text.
  const bool expanded = required(options.expanded, "the expanded option of an element");
  const bool marked = required(options.marked, "the marked option of an element");
  const std::string& name = required(element.name, "the name of an element");
  exporter_.write({indent, "<BPMNShape"});
  exporter_.writePlainAttribute("id", BPMNExporter::freshId());
  exporter_.writePlainAttribute("bpmnElement", exporter_.getElementId(element));
  // A false flag is left out instead of being written as "false"; the same goes for the marker
  // below.
  if (expanded) exporter_.writePlainAttribute("isExpanded", "true");
  if (marked) exporter_.writePlainAttribute("isMarkerVisible", "true");
  exporter_.write(">\n");
  exportBounds(element, indent + "  ");
  // An element with an empty name gets no label, and so asks for no style id either.
  if (!name.empty()) exportLabel(element, indent + "  ");
  exporter_.write({indent, "</BPMNShape>\n"});
}

// Neither the options nor the name is read here, so an attached element may lack both and still be
// drawn.
void BPMNDiagramExporter::exportBoundaryEventShape(const JSONElement& element, const std::string& indent) {
  exporter_.write({indent, "<BPMNShape"});
  exporter_.writePlainAttribute("id", BPMNExporter::freshId());
  exporter_.writePlainAttribute("bpmnElement", exporter_.getId(element));
  exporter_.write(">\n");
  exportBounds(element, indent + "  ");
  exporter_.write({indent, "</BPMNShape>\n"});
}

void BPMNDiagramExporter::exportEdge(const JSONBinding& binding, const std::string& indent) {
  // A duplicate is dropped before its ends or handles are looked at, so faulty data in it raises
  // no failure.
  if (exporter_.isDuplicate(binding)) return;
  const BPMNModelIndex& index = exporter_.index();
  const auto [from, to] = index.ends(binding);
  if (!from || !to) {
    throw LintavoError("InvalidModel", "a connection names no element at one of its ends: \"" +
                                           binding.fromElementId.value_or("") + "\" to \"" +
                                           binding.toElementId.value_or("") + "\"");
  }
  // Both ends are resolved before anything of the edge is written, so a
  // failing handle leaves no half-written edge behind.
  const int fromHandle = required(binding.fromHandle, "the start handle of a connection");
  const int toHandle = required(binding.toHandle, "the end handle of a connection");
  // getPoint works from the element, the handle and the stored coordinates. A null result means
  // that the handle names no connection point, which is checked once both ends have been tried.
  std::unique_ptr<JSONPoint> first =
      BPMNUtils::getPoint(*from, fromHandle, required(binding.fromX, "the start x of a connection"),
                          required(binding.fromY, "the start y of a connection"));
  std::unique_ptr<JSONPoint> last =
      BPMNUtils::getPoint(*to, toHandle, required(binding.toX, "the end x of a connection"),
                          required(binding.toY, "the end y of a connection"));
  if (!first || !last) {
    // If both ends failed, the start is the one reported: first is null then, so both fromHandle
    // and the from element are chosen.
    const int handle = first ? toHandle : fromHandle;
    const JSONElement& end = first ? *to : *from;
    throw LintavoError("InvalidHandle", "handle " + std::to_string(handle) +
                                            " names no connection point on an element of type " +
                                            std::to_string(BPMNModelIndex::typeOf(end)));
  }
  // The bends are checked in a pass of their own before the edge is opened. The writing loop below
  // relies on this when it dereferences each bend without a test.
  const auto& bends = required(binding.points, "the points of a connection");
  for (const auto& bend : bends) {
    const JSONPoint& point = required(bend, "a point of a connection");
    required(point.x, "the x of a connection point");
    required(point.y, "the y of a connection point");
  }
  const std::string& label = required(binding.label, "the label of a connection");

  const std::string inner = indent + "  ";
  exporter_.write({indent, "<BPMNEdge"});
  exporter_.writePlainAttribute("id", BPMNExporter::freshId());
  exporter_.writePlainAttribute("bpmnElement", exporter_.getId(binding));
  exporter_.write(">\n");
  // The order of the waypoints is the path of the line: start, bends as stored, end. A connection
  // with two bends gets four waypoints.
  exportWayPoint(*first, inner);
  for (const auto& bend : bends) exportWayPoint(*bend, inner);
  exportWayPoint(*last, inner);
  if (!label.empty()) exportLabel(binding, inner);
  exporter_.write({indent, "</BPMNEdge>\n"});
}

void BPMNDiagramExporter::exportWayPoint(const JSONPoint& point, const std::string& indent) {
  exporter_.write({indent, "<waypoint"});
  exporter_.writeAttribute("x", required(point.x, "the x of a connection point"));
  exporter_.writeAttribute("y", required(point.y, "the y of a connection point"));
  exporter_.writePlainAttribute("xmlns", kDiNamespace);
  exporter_.write("/>\n");
}

// --- bounds ------------------------------------------------------------------

const std::vector<std::int32_t>& BPMNDiagramExporter::laneHeights(const JSONElement& pool) {
  // The sums are kept per pool, because the pool's own shape and each of its lanes ask for them. A
  // lane height changed after the first request would not be seen.
  auto found = laneHeights_.find(&pool);
  if (found != laneHeights_.end()) return found->second;
  // Entry i is the total height of the first i lanes. Heights of 100, 150 and 50 give 0, 100, 250,
  // 300: an entry is the offset of the lane with that many lanes above it, and the last one is the
  // height of them all.
  std::vector<std::int32_t> sums{0};
  for (const JSONElement* lane : exporter_.index().lanes(pool)) {
    sums.push_back(add32(sums.back(), required(lane->height, "the height of a lane")));
  }
  return laneHeights_.emplace(&pool, std::move(sums)).first->second;
}

BPMNDiagramExporter::Box BPMNDiagramExporter::laneBox(const JSONElement& lane, std::int32_t height) {
  const JSONElement* pool = exporter_.index().findElement(lane.poolId);
  if (!pool) {
    throw LintavoError("InvalidModel", "a lane names no pool: \"" + lane.poolId.value_or("") + "\"");
  }
  const std::vector<std::int32_t>& sums = laneHeights(*pool);
  // sequence counts the lanes above this one; lanes beyond the pool's list
  // add nothing.
  const std::int32_t sequence = required(lane.sequence, "the sequence of a lane");
  // The list starts with a 0 entry, so size() - 1 cannot wrap. With two lanes, a sequence of 5 is
  // cut to index 2, the full height, and a negative sequence counts as 0.
  const std::size_t above = sequence <= 0 ? 0
                                          : std::min<std::size_t>(static_cast<std::size_t>(sequence),
                                                                  sums.size() - 1);
  // The left edge moves in by 40 and the width shrinks by 40, so the lane ends at the pool's right
  // edge. A pool at x 100, y 50 and 600 wide, with 100 of lane height above, gives x 140, y 150
  // and width 560.
  return Box{add32(required(pool->x, "the x of a pool"), 40),
             add32(required(pool->y, "the y of a pool"), sums[above]),
             sub32(required(pool->width, "the width of a pool"), 40), height};
}

// Centres the box on each host border that cuts through it. With a host at y 100 and 80 high, the
// bottom is 180; a box at y 170 and 36 high spans 170 to 206, so it moves to 180 - 18 = 162. A box
// that merely touches a border is not moved.
void BPMNDiagramExporter::placeOnHost(const JSONElement& host, Box& box) const {
  const std::int32_t hx = required(host.x, "the x of a host");
  const std::int32_t hy = required(host.y, "the y of a host");
  const std::int32_t hw = required(host.width, "the width of a host");
  const std::int32_t hh = required(host.height, "the height of a host");
  const std::int32_t bottom = add32(hy, hh);
  const std::int32_t right = add32(hx, hw);
  if (strictlyBetween(box.y, bottom, add32(box.y, box.height))) {
    box.y = throughFloat(sub32(bottom, half32(box.height)));
  }
  // This test sees the y that the bottom test may just have changed, so on a very low host the top
  // border wins. The x tests below work the same way, with the left border last.
  if (strictlyBetween(box.y, hy, add32(box.y, box.height))) {
    box.y = throughFloat(sub32(hy, half32(box.height)));
  }
  if (strictlyBetween(box.x, right, add32(box.x, box.width))) {
    box.x = throughFloat(sub32(right, half32(box.width)));
  }
  if (strictlyBetween(box.x, hx, add32(box.x, box.width))) {
    box.x = throughFloat(sub32(hx, half32(box.width)));
  }
}

BPMNDiagramExporter::Box BPMNDiagramExporter::shapeBox(const JSONElement& element) {
  const int type = BPMNModelIndex::typeOf(element);
  Box box{required(element.x, "the x of an element"), required(element.y, "the y of an element"),
          required(element.width, "the width of an element"),
          required(element.height, "the height of an element")};
  // A stored size of 0 stands for the default of the type. It has to be filled in before the host
  // placement below, which works with half the size.
  if (box.width == 0) box.width = BPMNUtils::getDefaultWidth(type);
  if (box.height == 0) box.height = BPMNUtils::getDefaultHeight(type);
  if (type == BPMNElementTypes::POOL) {
    const std::vector<std::int32_t>& sums = laneHeights(element);
    // A pool with lanes is as high as its lanes together, whatever height it stores. A list of one
    // entry means no lanes, and the pool keeps its own height.
    if (sums.size() > 1) box.height = sums.back();
  } else if (type == BPMNElementTypes::LANE) {
    // Only the height of the lane itself survives; x, y and width are replaced by values taken
    // from the pool. The lane's own values must still be present, as they were read above.
    box = laneBox(element, box.height);
  }
  if (hasText(element.attachedToId)) {
    // If the host is not found, the box keeps its stored position. This differs from a lane
    // without a pool, which is a failure.
    if (const JSONElement* host = exporter_.index().findElement(element.attachedToId)) {
      placeOnHost(*host, box);
    }
  }
  return box;
}

void BPMNDiagramExporter::writeBounds(const Box& box, const std::string& indent) {
  exporter_.write({indent, "<Bounds"});
  exporter_.writeAttribute("x", box.x);
  exporter_.writeAttribute("y", box.y);
  exporter_.writeAttribute("width", box.width);
  exporter_.writeAttribute("height", box.height);
  exporter_.writePlainAttribute("xmlns", kDcNamespace);
  exporter_.write("/>\n");
}

void BPMNDiagramExporter::exportBounds(const JSONElement& element, const std::string& indent) {
  writeBounds(shapeBox(element), indent);
}

// --- labels ------------------------------------------------------------------

template <class Owner>
void BPMNDiagramExporter::writeLabel(const Owner& owner, const std::string& indent) {
  exporter_.write({indent, "<BPMNLabel"});
  exporter_.writePlainAttribute("id", BPMNExporter::freshId());
  // Asking for the id also records it, and exportBPMNDiagram later writes a style under that same
  // id once the plane is finished.
  exporter_.writePlainAttribute("labelStyle", getLabelId(owner));
  exporter_.write(">\n");
  exportLabelBounds(owner, indent + "  ");
  exporter_.write({indent, "</BPMNLabel>\n"});
}

void BPMNDiagramExporter::exportLabel(const JSONElement& element, const std::string& indent) {
  writeLabel(element, indent);
}

void BPMNDiagramExporter::exportLabel(const JSONBinding& binding, const std::string& indent) {
  writeLabel(binding, indent);
}

void BPMNDiagramExporter::exportLabelBounds(const JSONElement& element, const std::string& indent) {
  const std::int32_t labelWidth = required(element.labelWidth, "the label width of an element");
  const std::int32_t labelHeight = required(element.labelHeight, "the label height of an element");
  // An event counts as 40 by 40 when its label is placed, whatever size it stores, and its width
  // and height may even be absent.
  const bool event = BPMNUtils::isEventType(BPMNModelIndex::typeOf(element));
  const std::int32_t width = event ? 40 : required(element.width, "the width of an element");
  const std::int32_t height = event ? 40 : required(element.height, "the height of an element");
  const std::int32_t posX = required(element.labelPosX, "the label x of an element");
  const std::int32_t posY = required(element.labelPosY, "the label y of an element");
  // A stored label position below 1 means none: the label goes centred
  // under the shape, one label height below its bottom.
  const std::int32_t x = posX >= 1 ? posX
                                   : sub32(add32(required(element.x, "the x of an element"), half32(width)),
                                           half32(labelWidth));
  // x and y are decided separately, so a stored x can go with a computed y. A shape at x 200, y
  // 100, sized 100 by 80, with a label of 60 by 16, puts the label at x 200 + 50 - 30 = 220 and y
  // 100 + 80 + 16 = 196.
  const std::int32_t y = posY >= 1 ? posY
                                   : add32(add32(required(element.y, "the y of an element"), height),
                                           labelHeight);
  writeBounds(Box{x, y, labelWidth, labelHeight}, indent);
}

void BPMNDiagramExporter::exportLabelBounds(const JSONBinding& binding, const std::string& indent) {
  // The minimum is applied before the halving below, so the label stays centred on its stored
  // point. With labelX 300 and a stored width of 10, the width becomes 20 and x becomes 290. An
  // absent size is still a failure and does not fall back to the minimum.
  const std::int32_t width = std::max(required(binding.labelWidth, "the label width of a connection"), 20);
  const std::int32_t height = std::max(required(binding.labelHeight, "the label height of a connection"), 16);
  const std::int32_t x = sub32(required(binding.labelX, "the label x of a connection"), half32(width));
  const std::int32_t y = sub32(required(binding.labelY, "the label y of a connection"), half32(height));
  writeBounds(Box{x, y, width, height}, indent);
}

void BPMNDiagramExporter::writeLabelStyle(const std::string& id, const std::string& indent) {
  exporter_.write({indent, "<BPMNLabelStyle"});
  exporter_.writePlainAttribute("id", id);
  exporter_.write(">\n");
  exportFont(indent + "  ");
  exporter_.write({indent, "</BPMNLabelStyle>\n"});
}

void BPMNDiagramExporter::exportLabelStyle(const JSONElement& element, const std::string& indent) {
  // getLabelId creates an id if the element has none yet, so this also works for an element whose
  // label was not drawn.
  writeLabelStyle(getLabelId(element), indent);
}

void BPMNDiagramExporter::exportLabelStyle(const JSONBinding& binding, const std::string& indent) {
  writeLabelStyle(getLabelId(binding), indent);
}

// The font takes nothing from the element or connection, so every label style has the same content
// and differs only in its id.
void BPMNDiagramExporter::exportFont(const std::string& indent) {
  exporter_.write({indent, "<Font"});
  exporter_.writePlainAttribute("name", "Verdana");
  exporter_.writePlainAttribute("size", "10");
  exporter_.writePlainAttribute("isBold", "false");
  exporter_.writePlainAttribute("isItalic", "false");
  exporter_.writePlainAttribute("isUnderline", "false");
  exporter_.writePlainAttribute("isStrikeThrough", "false");
  exporter_.writePlainAttribute("xmlns", kDcNamespace);
  exporter_.write("/>\n");
}

// The owner passed in counts only while no plane is being drawn; inside a plane, currentModel_
// takes precedence.
BPMNDiagramExporter::LabelStyles& BPMNDiagramExporter::labelStylesOf(const JSONProcess* owner) {
  // The style belongs to the diagram whose plane draws the label; asked
  // outside a plane, to the diagram of the model that holds the owner.
  return labelStyles_[currentModel_ ? currentModel_ : owner];
}

const std::string& BPMNDiagramExporter::getLabelId(const JSONElement& element) {
  auto& table = labelStylesOf(exporter_.index().ownerOf(element)).elements;
  // A repeated request within the same diagram must return the first id, or a label would refer to
  // a style that is never written.
  if (const std::string* id = table.find(&element)) return *id;
  return table.put(&element, BPMNExporter::freshId());
}

const std::string& BPMNDiagramExporter::getLabelId(const JSONBinding& binding) {
  // Connections have a table apart from the elements, within the same per-model entry. The id is
  // found again only while the same model is selected, since another model has its own entry.
  auto& table = labelStylesOf(exporter_.index().ownerOf(binding)).bindings;
  if (const std::string* id = table.find(&binding)) return *id;
  return table.put(&binding, BPMNExporter::freshId());
}
