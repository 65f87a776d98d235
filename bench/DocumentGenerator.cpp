// DocumentGenerator.cpp - lays out pools, lanes and nodes and writes them as BPMN with DI.
#include "DocumentGenerator.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "actions/LintavoAction.h"
#include "data/JSONProcess.h"
#include "errors/LintavoError.h"
#include "importer/BPMNImporter.h"
#include "util/BPMNUtils.h"

namespace {

// Sizes as modelling tools draw them.
constexpr int kTaskWidth = 100;
// Box::centerX and centeredBox halve these sizes with integer division, so they are kept even. An
// odd size would put the computed centre half a pixel off, and a line between two shapes on one
// axis could then gain a bend.
constexpr int kTaskHeight = 80;
constexpr int kEventSize = 36;
constexpr int kGatewaySize = 50;
constexpr int kDataObjectWidth = 36;
constexpr int kDataObjectHeight = 50;
constexpr int kDataStoreSize = 50;
constexpr int kAnnotationWidth = 100;
constexpr int kAnnotationHeight = 40;

// The grid: every lane holds one row of nodes, with room above the row for
// data and annotations and below it for the handlers of boundary events.
constexpr int kLaneHeight = 250;
// The strip at the left of a pool that holds its name. Lane boxes start right of it, at 120 + 30 =
// 150, and are narrower than the pool by the same amount.
constexpr int kPoolLabelWidth = 30;
constexpr int kPoolGap = 40;
constexpr int kPoolX = 120;
constexpr int kFirstPoolY = 60;
// A task is 100 wide, so centred in its column it leaves 30 on either side. That leaves 60 between
// two neighbouring tasks for the arrow.
constexpr int kTaskColumn = 160;
// Shared by events and gateways: 36 wide leaves 32 on either side, 50 wide leaves 25.
constexpr int kEventColumn = 100;
// Offset from the lane's top. A data object then spans 12 to 62, while a task centred at 125
// starts at 85, which leaves 23 for the line between them.
constexpr int kArtifactTop = 12;
// Offset of the handler's centre from the lane's top. The boundary event sits on the task's lower
// edge at 165 and reaches down to 183; the handler spans 197 to 233, below it and still inside the
// 250 of the lane.
constexpr int kHandlerCenter = 215;
// Centred in a lane of 250 this leaves 30 above and below. The nested box of 120 in turn leaves 35
// above and below inside it.
constexpr int kSubProcessHeight = 190;
constexpr int kNestedHeight = 120;
// The sum of what fillNestedSubProcess lays out: 20 + 36 + 40 + 100 + 40 + 36 + 20 = 292. It has
// to change together with the padding, gaps and shapes used there.
constexpr int kNestedWidth = 292;
constexpr int kInnerPadding = 30;
constexpr int kInnerGap = 40;

// About how many bytes one segment of a process adds, for the first guess.
constexpr std::size_t kBytesPerSegment = 2200;

constexpr std::array<std::string_view, 20> kVerbs = {
    "Check",  "Approve", "Review",   "Prepare", "Send",   "Receive", "Archive", "Register", "Validate", "Calculate",
    "Update", "Notify",  "Schedule", "Confirm", "Reject", "Ship",    "Record",  "Assess",   "Collect",  "Sign"};
// The last entry holds an ampersand, so names built from this list depend on escaped().
// callActivitySegment puts the first four bytes of an entry into an attribute without escaping, so
// those bytes must stay plain letters.
constexpr std::array<std::string_view, 16> kObjects = {
    "order",         "invoice",     "claim", "contract",  "payment",  "delivery", "request", "report",
    "customer data", "application", "offer", "complaint", "shipment", "account",  "budget",  "terms & conditions"};
// UTF-8 text of several scripts. Such characters take two or three bytes, and the size of a
// document is counted in bytes, not characters.
constexpr std::array<std::string_view, 12> kForeignNames = {
    "Prüfung der Unterlagen", "Überweisung freigeben", "Vérifier la commande",   "Réclamation traitée",
    "Отправить счёт",         "Проверка договора",     "注文を確認する",         "审批申请",
    "Ελέγχος αιτήματος",      "Solicitação aprovada",  "Zahlungseingang prüfen", "Devis envoyé à l'agence"};
constexpr std::array<std::string_view, 6> kDocumentation = {
    "Done by the clerk on duty; escalate to the team lead after two days.",
    "The customer is informed by e-mail once this step is complete.",
    "Uses the figures of the last closed quarter.",
    "Nur für Aufträge über 10.000 € erforderlich.",
    "À effectuer avant la clôture mensuelle.",
    "Amounts < 500 are approved without a second signature."};
// Written as element names as they stand. idPrefix has no case for them, so their ids begin with
// "Activity".
constexpr std::array<std::string_view, 8> kTaskTags = {"task",        "userTask",   "serviceTask", "sendTask",
                                                       "receiveTask", "scriptTask", "manualTask",  "businessRuleTask"};
// ISO 8601 durations, written into the timer element without escaping.
constexpr std::array<std::string_view, 5> kDurations = {"PT15M", "PT1H", "PT4H", "P1D", "P3D"};

struct Point {
  int x = 0;
  int y = 0;
};

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  int centerX() const { return x + width / 2; }
  int centerY() const { return y + height / 2; }
  int right() const { return x + width; }
  int bottom() const { return y + height; }
};

// The order matters: writeDefinition uses the value as an index into its two tables, so a new kind
// needs an entry at the same position in both.
enum class Definition { None, Message, Timer, Signal, Error, Terminate };

// The value is an index into the tag table of writeFlow. The two data kinds have blank entries
// there, because writeDataAssociation writes them inside their task.
enum class FlowKind { Sequence, Association, DataInput, DataOutput, Message };

// How a flow leaves its source and reaches its target.
enum class Route {
  Straight,  // right side to left side, bent halfway across
  FromSide,  // top or bottom of the source, then across to the left side
  IntoSide,  // right side of the source, then into the top or bottom
  Vertical,  // top or bottom of the source to the facing side of the target
};

// One connection of any kind, holding both what the model part needs (ids, name, condition) and
// what the diagram part needs (points, label). Source and target are kept as ids, not pointers, so
// nodes may move in memory after the flow is made.
struct Flow {
  FlowKind kind = FlowKind::Sequence;
  std::string id;
  std::string name;
  std::string condition;
  std::string sourceRef;
  std::string targetRef;
  std::string placeholder;  // the task property a data input association fills
  // At least two points, from source to target; nameFlow reads the first two without checking.
  std::vector<Point> points;
  std::optional<Box> label;
};

// Node owns a Scope and Scope holds Nodes, so one of them has to be declared ahead. The unique_ptr
// in Node accepts a type that is not complete yet.
struct Scope;

// Any shape inside a pool: event, gateway, task, sub-process, data reference or annotation, told
// apart by its tag. The unique_ptr makes it movable but not copyable, so it is moved into the list
// of its scope.
struct Node {
  std::string tag;
  std::string id;
  std::string name;
  // Goes out without escaping, so whatever is put here must already be valid XML and begin with a
  // space.
  std::string attributes;  // further attributes, written as they stand
  std::string documentation;
  std::string text;        // of a text annotation
  std::string dataObject;  // the data object a reference stands for
  Definition definition = Definition::None;
  // The id of a message, signal or error; for a timer it is the duration itself, such as PT15M.
  std::string definitionRef;
  Box box;
  std::optional<Box> label;
  int lane = -1;  // -1: listed in no lane
  bool expanded = false;
  bool markerVisible = false;
  std::vector<std::string> incoming;
  std::vector<std::string> outgoing;
  // Indexes rather than pointers, since the list of flows reallocates as it grows. They stay right
  // because flows are only appended, not removed or reordered.
  std::vector<std::size_t> dataAssociations;  // into the scope's flows
  std::unique_ptr<Scope> child;
};

// The contents of one process or sub-process. Indexes returned by addNode hold for the scope they
// came from and mean nothing in a parent or child scope.
struct Scope {
  std::vector<Node> nodes;
  std::vector<Flow> flows;
};

struct Lane {
  std::string id;
  std::string name;
  Box box;
};

// A participant together with its process. The box gets its width, and the lanes their boxes, at
// the end of buildPool, when the number of columns is known.
struct Pool {
  std::string participantId;
  std::string processId;
  std::string name;
  std::string documentation;
  std::string laneSetId;
  Box box;
  std::vector<Lane> lanes;
  Scope scope;
  // Filled with plain tasks, gateway branches and call activities. A pool built from other
  // segments leaves it empty, and connectPools then draws nothing for it.
  std::vector<std::size_t> messageEnds;  // nodes of the scope that message flows may join
};

struct GlobalItem {
  std::string id;
  std::string name;
};

// Serves attribute values and element text alike. It works on one character at a time, so an
// ampersand it has just written is not escaped again: "terms & conditions" becomes "terms &amp;
// conditions". Apostrophes can stay because attributes are quoted with double quotes. The bytes of
// a multi-byte UTF-8 character match none of the cases and pass unchanged.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Turns a centre into the upper left corner the diagram needs: a 100 by 80 task centred at (230,
// 185) gets its corner at (180, 145).
Box centeredBox(int width, int height, int centerX, int centerY) {
  return Box{centerX - width / 2, centerY - height / 2, width, height};
}

// The label of an event or gateway, under its shape.
Box labelBelow(const Box& box) { return Box{box.centerX() - 45, box.bottom() + 7, 90, 14}; }

// Returns the bend points of an arrow, first point on the source and last on the target. FromSide
// and IntoSide need a difference in height; when both centres are level they leave the switch and
// get the straight line below.
std::vector<Point> routeBetween(const Box& source, const Box& target, Route route) {
  const int sourceY = source.centerY();
  const int targetY = target.centerY();
  switch (route) {
    case Route::Vertical: {
      // The y axis points down, so the target with the larger y lies below: leave through the
      // bottom edge and enter through the top edge, or the reverse.
      const bool down = target.y > source.y;
      const Point start{source.centerX(), down ? source.bottom() : source.y};
      const Point end{target.centerX(), down ? target.y : target.bottom()};
      // An artifact is centred above its task, so the two share one x and get a plain two-point
      // line.
      if (start.x == end.x) return {start, end};
      const int middleY = (start.y + end.y) / 2;
      return {start, {start.x, middleY}, {end.x, middleY}, end};
    }
    case Route::FromSide:
      if (sourceY != targetY) {
        // Goes up or down from the middle of the source, then across. A gateway centred at (320,
        // 185) and a task at x 400 centred on y 435 give (320, 210), (320, 435), (400, 435).
        const int sideY = targetY > sourceY ? source.bottom() : source.y;
        return {{source.centerX(), sideY}, {source.centerX(), targetY}, {target.x, targetY}};
      }
      break;
    case Route::IntoSide:
      if (sourceY != targetY) {
        // The mirror image of FromSide: across at the source's height, then into the facing edge
        // of the target. A branch in a lower lane enters its join from below, one in a higher lane
        // from above.
        const int sideY = sourceY > targetY ? target.bottom() : target.y;
        return {{source.right(), sourceY}, {target.centerX(), sourceY}, {target.centerX(), sideY}};
      }
      break;
    case Route::Straight:
      break;
  }
  // Centres on one height need two points. Otherwise the line bends halfway across: from x 280 to
  // x 340 the bend is at 310.
  if (sourceY == targetY) return {{source.right(), sourceY}, {target.x, targetY}};
  const int middleX = (source.right() + target.x) / 2;
  return {{source.right(), sourceY}, {middleX, sourceY}, {middleX, targetY}, {target.x, targetY}};
}

// Builds one document from a seed, a number of process segments and a
// number of plain tasks added at the end of the last pool: the same three
// always give the same document. Each pool draws from a random stream of its
// own, so one more segment changes the last pool only and the size grows
// in small steps.
class DocumentBuilder {
public:
  // Stores the three numbers and nothing more; the work is done in build().
  DocumentBuilder(std::uint32_t seed, std::size_t segments, std::size_t fillers)
      : seed_(seed), segments_(segments), fillers_(fillers) {}

  // Lays out the whole document first, then writes it, because the text refers ahead: the
  // collaboration names processes that are written after it. The layout appends to the member
  // lists without clearing them, so one builder makes one document.
  std::string build() {
    planPools();
    // Writing draws ids as well, for the definitions, event definitions and diagram. A stream of
    // its own makes these draws start from the same state however many message flows were drawn
    // just before.
    useStream(kWritingStream);
    std::string out;
    // A first guess to save reallocations; the string still grows if the document turns out
    // larger.
    out.reserve(segments_ * kBytesPerSegment + 8192);
    writeDocument(out);
    return out;
  }

private:
  // Streams past every pool index.
  static constexpr std::uint32_t kGlobalStream = 0xFFFF0001;
  static constexpr std::uint32_t kMessageStream = 0xFFFF0002;
  static constexpr std::uint32_t kWritingStream = 0xFFFF0003;

  // Restarts the generator from the seed and the stream number. What was drawn before has no
  // effect on what follows, which keeps one pool's draws independent of how long the others are.
  void useStream(std::uint32_t stream) {
    std::seed_seq sequence{seed_, stream};
    random_.seed(sequence);
  }

  // Gives 0 to bound - 1; the bound must not be zero. Each call uses up one draw, so a call added
  // or removed shifts all later choices in the same stream.
  std::uint32_t next(std::uint32_t bound) { return static_cast<std::uint32_t>(random_() % bound); }
  // next(100) gives 0 to 99, so chance(15) holds for 0 to 14, and chance(0) would never hold.
  bool chance(std::uint32_t percent) { return next(100) < percent; }
  // The list must not be empty. The result is a view into the list, which is fine for the constant
  // tables here but not for a temporary list.
  template <typename List>
  std::string_view pick(const List& list) {
    return list[next(static_cast<std::uint32_t>(list.size()))];
  }

  // Draws seven characters after the prefix, as in Task_ plus seven letters or digits, and draws
  // again if the id was given out before. The set spans all streams, so ids are unique in the
  // whole document and not just within a pool.
  std::string newId(std::string_view prefix) {
    static constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (;;) {
      std::string id(prefix);
      id += '_';
      for (int i = 0; i < 7; ++i) id += kDigits[next(36)];
      if (ids_.insert(id).second) return id;
    }
  }

  std::string newName() {
    if (chance(15)) return std::string(pick(kForeignNames));
    return std::string(pick(kVerbs)) + " " + std::string(pick(kObjects));
  }

  std::string maybeDocumentation() { return chance(20) ? std::string(pick(kDocumentation)) : std::string(); }

  // ---- layout

  void planPools() {
    // Splits the segments among pools, makes the shared messages, signals and errors, stacks the
    // pools from top to bottom and finally links neighbours. Every part runs on a known stream, so
    // the useStream calls must stay in front of the draws they cover.
    useStream(kGlobalStream);
    std::vector<std::size_t> counts;
    for (std::size_t remaining = segments_; remaining > 0;) {
      // Pools get 6 to 18 segments and the last one takes what remains. With draws of 12, 15 and
      // 18, 40 segments give 12, 15 and 13, and 41 give 12, 15 and 14: the earlier pools keep
      // their counts.
      const std::size_t count = std::min<std::size_t>(remaining, 6 + next(13));
      counts.push_back(count);
      remaining -= count;
    }
    // Message flows need two pools. A single count of 7 becomes 3 and 4; no segments at all become
    // 0 and 0, which gives two pools with just a start and an end event. One pass is enough, as
    // the list then holds two.
    while (counts.size() < 2) {
      const std::size_t first = counts.empty() ? 0 : counts.front();
      counts.assign({first / 2, first - first / 2});
    }
    // These must exist before any pool is built, because setDefinition picks from the lists and
    // takes a remainder by their size. Inside the braces the id is drawn before the name.
    for (int i = 0; i < 6; ++i) messages_.push_back({newId("Message"), newName() + " message"});
    for (int i = 0; i < 3; ++i) signals_.push_back({newId("Signal"), newName() + " signal"});
    for (int i = 0; i < 2; ++i) errors_.push_back({newId("Error"), newName() + " failed"});

    int top = kFirstPoolY;
    for (std::size_t i = 0; i < counts.size(); ++i) {
      // The stream is the pool's index, so a pool draws the same numbers whatever happens in the
      // pools before it.
      useStream(static_cast<std::uint32_t>(i));
      pools_.emplace_back();
      // Filler tasks go to the last pool alone, so adding one leaves the other pools as they were.
      const std::size_t fillers = i + 1 == counts.size() ? fillers_ : 0;
      // Two to four lanes. A split spreads over at least two, so the lower bound matters to
      // branchLanes. The reference to the new pool holds because the list does not grow during the
      // call.
      buildPool(pools_.back(), 2 + static_cast<int>(next(3)), counts[i], fillers, top);
      // A first pool of three lanes runs from 60 to 810, so the second starts at 850.
      top = pools_.back().box.bottom() + kPoolGap;
    }
    // Done after all pools are built: message flows need the final ids and boxes on both sides.
    // Writing the condition as i + 1 avoids subtracting from an unsigned size.
    useStream(kMessageStream);
    for (std::size_t i = 0; i + 1 < pools_.size(); ++i) connectPools(pools_[i], pools_[i + 1]);
  }

  // Lane 1 of a pool at y 60 starts at 310 and has its centre at 435.
  int laneTop(const Pool& pool, int lane) const { return pool.box.y + lane * kLaneHeight; }
  int laneCenter(const Pool& pool, int lane) const { return laneTop(pool, lane) + kLaneHeight / 2; }

  // The left edge of a new column of the given width.
  int column(int width) {
    // The cursor moves right and not back within a pool, so columns do not overlap across lanes,
    // and its last position gives the pool's width. The order of column() calls is the order from
    // left to right.
    const int x = cursor_;
    cursor_ += width;
    return x;
  }

  int pickLane(const Pool& pool) {
    // Moves in about a third of the cases at most, since the draw may hit the current lane again.
    // The choice is kept, so the process tends to run on in one lane, and the gateway segments
    // read it without drawing.
    if (chance(30)) currentLane_ = static_cast<int>(next(static_cast<std::uint32_t>(pool.lanes.size())));
    return currentLane_;
  }

  // Returns an index because a further addNode on the same scope may reallocate the list.
  // References into scope.nodes must not be held across such a call.
  std::size_t addNode(Scope& scope, std::string_view tag, std::string name, const Box& box, int lane) {
    Node node;
    node.tag = tag;
    node.id = newId(idPrefix(tag));
    node.name = std::move(name);
    node.box = box;
    node.lane = lane;
    scope.nodes.push_back(std::move(node));
    return scope.nodes.size() - 1;
  }

  // Tasks, sub-processes and call activities fall through to the last line.
  static std::string_view idPrefix(std::string_view tag) {
    if (tag.ends_with("Event")) return "Event";
    if (tag.ends_with("Gateway")) return "Gateway";
    if (tag == "dataObjectReference") return "DataObjectReference";
    if (tag == "dataStoreReference") return "DataStoreReference";
    if (tag == "textAnnotation") return "TextAnnotation";
    return "Activity";
  }

  // About 70 of 100 events get a name, and an unnamed one gets no label. Callers that want the
  // label elsewhere replace it, but test first that it is there.
  std::size_t addEvent(Scope& scope, std::string_view tag, Definition definition, int centerX, int centerY, int lane) {
    const std::size_t index = addNode(scope, tag, chance(70) ? newName() : std::string(),
                                      centeredBox(kEventSize, kEventSize, centerX, centerY), lane);
    Node& node = scope.nodes[index];
    setDefinition(node, definition);
    if (!node.name.empty()) node.label = labelBelow(node.box);
    return index;
  }

  // Fills in what the definition points to. The switch has no default, so a compiler can warn when
  // a new kind is not handled here.
  void setDefinition(Node& node, Definition definition) {
    node.definition = definition;
    switch (definition) {
      case Definition::Message:
        node.definitionRef = messages_[next(static_cast<std::uint32_t>(messages_.size()))].id;
        break;
      case Definition::Signal:
        node.definitionRef = signals_[next(static_cast<std::uint32_t>(signals_.size()))].id;
        break;
      case Definition::Error:
        node.definitionRef = errors_[next(static_cast<std::uint32_t>(errors_.size()))].id;
        break;
      case Definition::Timer:
        node.definitionRef = std::string(pick(kDurations));
        break;
      case Definition::None:
      case Definition::Terminate:
        break;
    }
  }

  std::size_t addTask(Scope& scope, int columnX, int columnWidth, int centerY, int lane) {
    // Centres the task in the given column. Inside a sub-process the column is exactly as wide as
    // the task, so the task starts at columnX.
    const std::size_t index = addNode(scope, pick(kTaskTags), newName(),
                                      centeredBox(kTaskWidth, kTaskHeight, columnX + columnWidth / 2, centerY), lane);
    scope.nodes[index].documentation = maybeDocumentation();
    return index;
  }

  // Adds a sequence flow and enters its id in both nodes, so that the incoming and outgoing lists
  // agree with the flow. The returned reference is good until the next flow is added to the scope.
  // Both nodes must have their final boxes, as the route is computed here once.
  Flow& connect(Scope& scope, std::size_t from, std::size_t to, Route route = Route::Straight) {
    Node& source = scope.nodes[from];
    Node& target = scope.nodes[to];
    Flow flow;
    flow.id = newId("Flow");
    flow.sourceRef = source.id;
    flow.targetRef = target.id;
    flow.points = routeBetween(source.box, target.box, route);
    source.outgoing.push_back(flow.id);
    target.incoming.push_back(flow.id);
    scope.flows.push_back(std::move(flow));
    return scope.flows.back();
  }

  // Centres an 80 wide label on the first stretch of the flow, its top 20 above the middle. Points
  // (320, 210) and (320, 435) put it at x 280 and y 302.
  void nameFlow(Flow& flow, std::string name) {
    flow.name = std::move(name);
    const Point& a = flow.points[0];
    const Point& b = flow.points[1];
    flow.label = Box{(a.x + b.x) / 2 - 40, (a.y + b.y) / 2 - 20, 80, 14};
  }

  // Builds one process from left to right: a start event, the segments, the fillers and an end
  // event. Each segment connects itself to the node passed as last and returns the node the next
  // one continues from, so the main path stays one unbroken chain.
  void buildPool(Pool& pool, int laneCount, std::size_t segments, std::size_t fillers, int top) {
    pool.participantId = newId("Participant");
    pool.processId = newId("Process");
    pool.laneSetId = newId("LaneSet");
    pool.name = chance(20) ? std::string(pick(kForeignNames)) : std::string(pick(kObjects)) + " handling";
    pool.documentation = maybeDocumentation();
    // The width is unknown until the columns are laid out. The top and height are needed right
    // away, because laneTop and laneCenter rely on the box.
    pool.box = Box{kPoolX, top, 0, laneCount * kLaneHeight};
    for (int i = 0; i < laneCount; ++i) pool.lanes.push_back({newId("Lane"), newName(), Box{}});
    // The first column starts at 120 + 30 + 20 = 170. Cursor and lane are shared members, so they
    // have to be reset for each pool.
    cursor_ = kPoolX + kPoolLabelWidth + 20;
    currentLane_ = 0;

    Scope& scope = pool.scope;
    int x = column(kEventColumn);
    const Definition startKinds[] = {Definition::None, Definition::Message, Definition::Timer, Definition::Signal};
    std::size_t last = addEvent(scope, "startEvent", startKinds[next(4)], x + kEventColumn / 2, laneCenter(pool, 0), 0);
    for (std::size_t i = 0; i < segments; ++i) {
      // Out of 100: 34 plain tasks, 10 tasks with a boundary event, 20 gateway blocks, 6 event
      // gateways, 8 intermediate events, 12 sub-processes and 10 call activities.
      const std::uint32_t kind = next(100);
      if (kind < 34) {
        last = taskSegment(pool, last, false);
      } else if (kind < 44) {
        last = taskSegment(pool, last, true);
      } else if (kind < 64) {
        last = gatewaySegment(pool, last);
      } else if (kind < 70) {
        last = eventGatewaySegment(pool, last);
      } else if (kind < 78) {
        last = intermediateSegment(pool, last);
      } else if (kind < 90) {
        last = subProcessSegment(pool, last, chance(40));
      } else {
        last = callActivitySegment(pool, last);
      }
    }
    // After the segments, so that the draws made for them, and with them their shapes, are the
    // same with or without fillers.
    for (std::size_t i = 0; i < fillers; ++i) last = taskSegment(pool, last, false);
    const int lane = pickLane(pool);
    x = column(kEventColumn);
    const Definition endKinds[] = {Definition::None, Definition::Terminate, Definition::Message, Definition::Error,
                                   Definition::Signal};
    const std::size_t end =
        addEvent(scope, "endEvent", endKinds[next(5)], x + kEventColumn / 2, laneCenter(pool, lane), lane);
    connect(scope, last, end);

    // Leaves 20 after the last column. Without segments the cursor ends at 370, so the pool is 270
    // wide and its lanes are 240.
    pool.box.width = cursor_ + 20 - kPoolX;
    for (int i = 0; i < laneCount; ++i) {
      pool.lanes[i].box =
          Box{kPoolX + kPoolLabelWidth, laneTop(pool, i), pool.box.width - kPoolLabelWidth, kLaneHeight};
    }
  }

  // Adds a task and, on request, a boundary event that leads to an end event of its own. It
  // returns the task in both cases: the main path goes on from there, and the handler is a side
  // branch that ends in the lane.
  std::size_t taskSegment(Pool& pool, std::size_t last, bool withBoundary) {
    Scope& scope = pool.scope;
    const int lane = pickLane(pool);
    const int x = column(kTaskColumn);
    const std::size_t task = addTask(scope, x, kTaskColumn, laneCenter(pool, lane), lane);
    connect(scope, last, task);
    pool.messageEnds.push_back(task);
    addArtifact(pool, task, lane);
    if (!withBoundary) return task;

    // A copy, because the events added below may reallocate the list the task lives in.
    const Box host = scope.nodes[task].box;
    const Definition kinds[] = {Definition::Timer, Definition::Error, Definition::Message, Definition::Signal};
    const Definition definition = kinds[next(4)];
    // The centre lies on the task's lower edge. At 70 of 100 across it covers 52 to 88, to the
    // right of the middle.
    const std::size_t boundary = addEvent(scope, "boundaryEvent", definition, host.x + 70, host.bottom(), lane);
    // Used up to the next addEvent on this scope, which may move the node.
    Node& event = scope.nodes[boundary];
    // The attribute goes out unescaped, which works because ids consist of letters, digits and
    // underscores.
    event.attributes = " attachedToRef=\"" + scope.nodes[task].id + "\"";
    // In BPMN an error event on a boundary interrupts its activity, so the non-interrupting form
    // is left to the other kinds. For an error the chance is not even drawn.
    if (definition != Definition::Error && chance(50)) event.attributes += " cancelActivity=\"false\"";
    // The flow to the handler leaves downwards through the place where the usual label would be,
    // so the label moves to the right of the event.
    if (event.label) event.label = Box{host.x + 90, host.bottom() + 4, 90, 14};

    // Taken after the task's column, so the next segment starts to the right of the handler.
    const int handlerX = column(kEventColumn);
    const std::size_t handler = addEvent(scope, "endEvent", Definition::None, handlerX + kEventColumn / 2,
                                         laneTop(pool, lane) + kHandlerCenter, lane);
    Node& handlerNode = scope.nodes[handler];
    // Below the handler the label would run from 240 to 254 in a lane of 250, so it goes to the
    // right of the shape.
    if (handlerNode.label) handlerNode.label = Box{handlerNode.box.right() + 5, handlerNode.box.centerY() - 7, 80, 14};
    connect(scope, boundary, handler, Route::FromSide);
    return task;
  }

  // A data object read by the task, a data store it writes, or a note on it.
  void addArtifact(Pool& pool, std::size_t task, int lane) {
    // At most one artifact per task: 12 of 100 tasks read a data object, 8 write a data store, 10
    // carry a note and 70 get nothing. The artifacts get lane -1, as a lane lists flow nodes and
    // these are not.
    Scope& scope = pool.scope;
    const std::uint32_t kind = next(100);
    if (kind >= 30) return;
    const Box host = scope.nodes[task].box;
    const int top = laneTop(pool, lane) + kArtifactTop;
    Flow flow;
    std::size_t artifact;
    if (kind < 12) {
      artifact = addNode(scope, "dataObjectReference", newName(),
                         Box{host.centerX() - kDataObjectWidth / 2, top, kDataObjectWidth, kDataObjectHeight}, -1);
      // A reference stands for a data object with an id of its own; writeNode puts that object out
      // just before the reference.
      scope.nodes[artifact].dataObject = newId("DataObject");
      flow.kind = FlowKind::DataInput;
      flow.id = newId("DataInputAssociation");
      // The association does not end at the task in the XML but at a property inside it, which
      // writeDataAssociation writes under this id. The flow's targetRef still names the task.
      flow.placeholder = newId("Property");
      flow.sourceRef = scope.nodes[artifact].id;
      flow.targetRef = scope.nodes[task].id;
      flow.points = routeBetween(scope.nodes[artifact].box, host, Route::Vertical);
    } else if (kind < 20) {
      artifact = addNode(scope, "dataStoreReference", std::string(),
                         Box{host.centerX() - kDataStoreSize / 2, top, kDataStoreSize, kDataStoreSize}, -1);
      // The store itself belongs to the whole document and is written next to the messages and
      // errors. The id is copied into the reference first, since the next step moves the store
      // away.
      GlobalItem store{newId("DataStore"), std::string(pick(kObjects)) + " store"};
      scope.nodes[artifact].attributes = " dataStoreRef=\"" + store.id + "\"";
      dataStores_.push_back(std::move(store));
      flow.kind = FlowKind::DataOutput;
      flow.id = newId("DataOutputAssociation");
      flow.sourceRef = scope.nodes[task].id;
      flow.targetRef = scope.nodes[artifact].id;
      flow.points = routeBetween(host, scope.nodes[artifact].box, Route::Vertical);
    } else {
      artifact = addNode(scope, "textAnnotation", std::string(),
                         Box{host.centerX() - kAnnotationWidth / 2, top, kAnnotationWidth, kAnnotationHeight}, -1);
      scope.nodes[artifact].text = std::string(pick(kDocumentation));
      flow.kind = FlowKind::Association;
      flow.id = newId("Association");
      flow.sourceRef = scope.nodes[task].id;
      flow.targetRef = scope.nodes[artifact].id;
      flow.points = routeBetween(host, scope.nodes[artifact].box, Route::Vertical);
    }
    scope.flows.push_back(std::move(flow));
    // The index is known once the flow has been appended. Notes are left out: their association is
    // an element of the scope, while the data associations are written inside the task.
    if (kind < 20) scope.nodes[task].dataAssociations.push_back(scope.flows.size() - 1);
  }

  // Distinct lanes for the branches of a split, in lane order.
  std::vector<int> branchLanes(const Pool& pool) {
    // Shuffles all lanes, keeps the first two or three and sorts them, so the choice is random but
    // the branches are made from top to bottom. The shuffle draws through next() and so stays on
    // the current stream.
    std::vector<int> lanes;
    for (int i = 0; i < static_cast<int>(pool.lanes.size()); ++i) lanes.push_back(i);
    for (std::size_t i = lanes.size(); i > 1; --i) std::swap(lanes[i - 1], lanes[next(static_cast<std::uint32_t>(i))]);
    const std::size_t most = std::min<std::size_t>(lanes.size(), 3);
    // With two lanes next(1) gives 0 and both are used; with three or four lanes the result is two
    // or three. A pool with a single lane would ask for next(0), so two are required.
    lanes.resize(2 + next(static_cast<std::uint32_t>(most - 1)));
    std::sort(lanes.begin(), lanes.end());
    return lanes;
  }

  std::size_t addGateway(Scope& scope, std::string_view tag, int columnX, int centerY, int lane, bool named) {
    const std::size_t index =
        addNode(scope, tag, named ? std::string(pick(kObjects)) + " complete?" : std::string(),
                centeredBox(kGatewaySize, kGatewaySize, columnX + kEventColumn / 2, centerY), lane);
    Node& node = scope.nodes[index];
    // The X inside the diamond is an option of exclusive gateways in the diagram format; the other
    // types have no such setting.
    node.markerVisible = tag == "exclusiveGateway";
    if (!node.name.empty()) node.label = labelBelow(node.box);
    return index;
  }

  // A split, two or three tasks in different lanes sharing one column, and a join of the same type
  // as the split. Split and join stay in the current lane. Returns the join.
  std::size_t gatewaySegment(Pool& pool, std::size_t last) {
    Scope& scope = pool.scope;
    static constexpr std::string_view kTags[] = {"exclusiveGateway", "parallelGateway", "inclusiveGateway"};
    const std::string_view tag = kTags[next(3)];
    const bool conditional = tag != "parallelGateway";
    const int lane = currentLane_;
    // The three columns must be taken in the order split, branches, join. The join is added to the
    // scope before the branches, but its place is fixed by its column.
    const std::size_t split = addGateway(scope, tag, column(kEventColumn), laneCenter(pool, lane), lane, conditional);
    connect(scope, last, split);
    const int branchX = column(kTaskColumn);
    const int joinX = column(kEventColumn);
    const std::size_t join = addGateway(scope, tag, joinX, laneCenter(pool, lane), lane, false);
    for (int branchLane : branchLanes(pool)) {
      const std::size_t branch = addTask(scope, branchX, kTaskColumn, laneCenter(pool, branchLane), branchLane);
      pool.messageEnds.push_back(branch);
      // This reference must be done with before the next connect, which appends to the same list
      // of flows.
      Flow& out = connect(scope, split, branch, Route::FromSide);
      if (conditional) {
        nameFlow(out, chance(50) ? "yes" : std::string(pick(kObjects)) + " ok");
        // Amounts from 100 to 5000 in steps of 100. The greater-than sign is escaped when the
        // condition is written.
        out.condition = "${amount > " + std::to_string(100 * (1 + next(50))) + "}";
      }
      connect(scope, branch, join, Route::IntoSide);
    }
    return join;
  }

  // Like gatewaySegment, but with catching events as branches, unnamed flows and no conditions,
  // since the event that occurs first decides. The join is exclusive because just one branch is
  // taken.
  std::size_t eventGatewaySegment(Pool& pool, std::size_t last) {
    Scope& scope = pool.scope;
    const int lane = currentLane_;
    const std::size_t split =
        addGateway(scope, "eventBasedGateway", column(kEventColumn), laneCenter(pool, lane), lane, false);
    connect(scope, last, split);
    const int eventX = column(kEventColumn);
    const std::size_t join =
        addGateway(scope, "exclusiveGateway", column(kEventColumn), laneCenter(pool, lane), lane, false);
    const Definition kinds[] = {Definition::Message, Definition::Timer, Definition::Signal};
    // Starts at a random kind and goes round, so three branches wait for three different kinds: a
    // start of 2 gives signal, message, timer.
    int kind = static_cast<int>(next(3));
    for (int branchLane : branchLanes(pool)) {
      const std::size_t event = addEvent(scope, "intermediateCatchEvent", kinds[kind % 3], eventX + kEventColumn / 2,
                                         laneCenter(pool, branchLane), branchLane);
      ++kind;
      connect(scope, split, event, Route::FromSide);
      connect(scope, event, join, Route::IntoSide);
    }
    return join;
  }

  std::size_t intermediateSegment(Pool& pool, std::size_t last) {
    const int lane = pickLane(pool);
    const int x = column(kEventColumn);
    const bool throwing = chance(50);
    const Definition kinds[] = {Definition::Message, Definition::Signal, Definition::Timer};
    // A timer can be waited for but not thrown. It stands last in the list, so a throwing event
    // draws from the first two.
    const Definition definition = kinds[next(throwing ? 2 : 3)];
    const std::size_t event = addEvent(pool.scope, throwing ? "intermediateThrowEvent" : "intermediateCatchEvent",
                                       definition, x + kEventColumn / 2, laneCenter(pool, lane), lane);
    connect(pool.scope, last, event);
    return event;
  }

  std::size_t callActivitySegment(Pool& pool, std::size_t last) {
    const int lane = pickLane(pool);
    const int x = column(kTaskColumn);
    const std::size_t call =
        addNode(pool.scope, "callActivity", newName(),
                centeredBox(kTaskWidth, kTaskHeight, x + kTaskColumn / 2, laneCenter(pool, lane)), lane);
    // Cuts the object to four bytes, so "order" gives "orde-process". The attribute is not
    // escaped, and the cut also keeps the ampersand of the last entry out of it.
    pool.scope.nodes[call].attributes = " calledElement=\"" + std::string(pick(kObjects).substr(0, 4)) + "-process\"";
    connect(pool.scope, last, call);
    pool.messageEnds.push_back(call);
    return call;
  }

  // An expanded sub-process drawn with its contents; `nested` puts a
  // second expanded sub-process inside it.
  std::size_t subProcessSegment(Pool& pool, std::size_t last, bool nested) {
    const int lane = pickLane(pool);
    // 352 for the paddings, two events, the first task and three gaps, plus 100 for a second task
    // or 292 for the nested box: 452 or 644. This must match the steps in fillSubProcess.
    const int width =
        2 * kInnerPadding + 2 * kEventSize + kTaskWidth + 3 * kInnerGap + (nested ? kNestedWidth : kTaskWidth);
    // The extra 60 leaves 30 on either side of the box.
    const int x = column(width + 60);
    const int centerY = laneCenter(pool, lane);
    const std::size_t index = addNode(pool.scope, "subProcess", newName(),
                                      centeredBox(width, kSubProcessHeight, x + (width + 60) / 2, centerY), lane);
    connect(pool.scope, last, index);
    // Stays valid while the sub-process is filled, because the new nodes go into the child's own
    // list and not into the pool's.
    Node& sub = pool.scope.nodes[index];
    sub.expanded = true;
    sub.documentation = maybeDocumentation();
    sub.child = std::make_unique<Scope>();
    fillSubProcess(*sub.child, sub.box, nested);
    return index;
  }

  // Start, a task, a task or a nested sub-process, and an end, left to right.
  void fillSubProcess(Scope& scope, const Box& box, bool nested) {
    // Lays out the contents inside the given box, so the positions are absolute and not relative
    // to the sub-process. Nodes get lane -1, as lanes list the nodes of the process itself. With
    // two tasks the end event stops at 422 of 452, which leaves the padding of 30.
    const int centerY = box.centerY();
    int x = box.x + kInnerPadding;
    const std::size_t start = addEvent(scope, "startEvent", Definition::None, x + kEventSize / 2, centerY, -1);
    x += kEventSize + kInnerGap;
    const std::size_t task = addTask(scope, x, kTaskWidth, centerY, -1);
    x += kTaskWidth + kInnerGap;
    connect(scope, start, task);
    std::size_t middle;
    if (nested) {
      middle =
          addNode(scope, "subProcess", newName(), Box{x, centerY - kNestedHeight / 2, kNestedWidth, kNestedHeight}, -1);
      scope.nodes[middle].expanded = true;
      scope.nodes[middle].child = std::make_unique<Scope>();
      // The box is passed by reference and stays in place, since the call adds nodes to the child
      // scope and not to this one.
      fillNestedSubProcess(*scope.nodes[middle].child, scope.nodes[middle].box);
      x += kNestedWidth + kInnerGap;
    } else {
      middle = addTask(scope, x, kTaskWidth, centerY, -1);
      x += kTaskWidth + kInnerGap;
    }
    connect(scope, task, middle);
    const Definition kinds[] = {Definition::None, Definition::Terminate, Definition::Signal};
    const std::size_t end = addEvent(scope, "endEvent", kinds[next(3)], x + kEventSize / 2, centerY, -1);
    connect(scope, middle, end);
  }

  void fillNestedSubProcess(Scope& scope, const Box& box) {
    // The same pattern with one task and a padding of 20 instead of 30.
    const int centerY = box.centerY();
    int x = box.x + 20;
    const std::size_t start = addEvent(scope, "startEvent", Definition::None, x + kEventSize / 2, centerY, -1);
    x += kEventSize + kInnerGap;
    const std::size_t task = addTask(scope, x, kTaskWidth, centerY, -1);
    x += kTaskWidth + kInnerGap;
    const std::size_t end = addEvent(scope, "endEvent", Definition::None, x + kEventSize / 2, centerY, -1);
    connect(scope, start, task);
    connect(scope, task, end);
  }

  // Message flows between the tasks of two neighbouring pools.
  void connectPools(Pool& upper, Pool& lower) {
    if (upper.messageEnds.empty() || lower.messageEnds.empty()) return;
    // One to three attempts. A pair drawn twice is skipped and not replaced, so there may be fewer
    // flows.
    const std::uint32_t count = 1 + next(3);
    std::set<std::pair<std::size_t, std::size_t>> used;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t a = upper.messageEnds[next(static_cast<std::uint32_t>(upper.messageEnds.size()))];
      const std::size_t b = lower.messageEnds[next(static_cast<std::uint32_t>(lower.messageEnds.size()))];
      // The pair is kept without its direction, so two tasks get one flow between them and not one
      // each way.
      if (!used.insert({a, b}).second) continue;
      const bool down = chance(60);
      // References are fine here, as all nodes exist by now and the lists no longer grow.
      const Node& source = down ? upper.scope.nodes[a] : lower.scope.nodes[b];
      const Node& target = down ? lower.scope.nodes[b] : upper.scope.nodes[a];
      Flow flow;
      // The flow is not entered in the incoming and outgoing lists of the nodes, which in BPMN
      // hold sequence flows.
      flow.kind = FlowKind::Message;
      flow.id = newId("MessageFlow");
      flow.sourceRef = source.id;
      flow.targetRef = target.id;
      const Point start{source.box.centerX(), down ? source.box.bottom() : source.box.y};
      const Point end{target.box.centerX(), down ? target.box.y : target.box.bottom()};
      // Bend in the gap between the two pools, clear of both.
      const int gapY = upper.box.bottom() + kPoolGap / 2;
      if (start.x == end.x) {
        flow.points = {start, end};
      } else {
        flow.points = {start, {start.x, gapY}, {end.x, gapY}, end};
      }
      if (chance(50)) nameFlow(flow, std::string(pick(kObjects)));
      messageFlows_.push_back(std::move(flow));
    }
  }

  // ---- writing

  static void indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

  // Escapes the value, so callers pass plain text. Attributes that are already put together are
  // appended directly instead.
  static void attribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += escaped(value);
    out += '"';
  }

  static void attribute(std::string& out, std::string_view name, int value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += std::to_string(value);
    out += '"';
  }

  static void textElement(std::string& out, int depth, std::string_view tag, std::string_view text) {
    indent(out, depth);
    out += "<bpmn:";
    out += tag;
    out += '>';
    out += escaped(text);
    out += "</bpmn:";
    out += tag;
    out += ">\n";
  }

  // Puts the parts out in order: collaboration, shared items, processes, diagram. It also draws
  // ids as it goes, so a changed order of calls changes the ids in the result.
  void writeDocument(std::string& out) {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out +=
        "<bpmn:definitions xmlns:bpmn=\"http://www.omg.org/spec/BPMN/20100524/MODEL\""
        " xmlns:bpmndi=\"http://www.omg.org/spec/BPMN/20100524/DI\""
        " xmlns:dc=\"http://www.omg.org/spec/DD/20100524/DC\""
        " xmlns:di=\"http://www.omg.org/spec/DD/20100524/DI\""
        " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    attribute(out, "id", newId("Definitions"));
    out += " targetNamespace=\"http://example.org/processes\" exporter=\"Bench Modeler\" exporterVersion=\"5.2.0\">\n";
    // Drawn ahead because two places need it: the collaboration and the plane of the diagram.
    const std::string collaborationId = newId("Collaboration");
    writeCollaboration(out, collaborationId);
    for (const GlobalItem& message : messages_) writeGlobal(out, "message", message, "");
    for (const GlobalItem& signal : signals_) writeGlobal(out, "signal", signal, "");
    for (std::size_t i = 0; i < errors_.size(); ++i) {
      // The codes are numbered from 100, giving E100 and E101.
      writeGlobal(out, "error", errors_[i], " errorCode=\"E" + std::to_string(100 + i) + "\"");
    }
    // The list was filled by addArtifact while the pools were built, so it may be empty.
    for (const GlobalItem& store : dataStores_) writeGlobal(out, "dataStore", store, "");
    for (const Pool& pool : pools_) writeProcess(out, pool);
    writeDiagram(out, collaborationId);
    out += "</bpmn:definitions>\n";
  }

  static void writeGlobal(std::string& out, std::string_view tag, const GlobalItem& item, const std::string& extra) {
    indent(out, 1);
    out += "<bpmn:";
    out += tag;
    attribute(out, "id", item.id);
    attribute(out, "name", item.name);
    out += extra;
    out += " />\n";
  }

  void writeCollaboration(std::string& out, const std::string& id) {
    indent(out, 1);
    out += "<bpmn:collaboration";
    attribute(out, "id", id);
    out += ">\n";
    for (const Pool& pool : pools_) {
      indent(out, 2);
      out += "<bpmn:participant";
      attribute(out, "id", pool.participantId);
      attribute(out, "name", pool.name);
      attribute(out, "processRef", pool.processId);
      out += " />\n";
    }
    // Message flows belong to the collaboration because they cross from one process to another.
    for (const Flow& flow : messageFlows_) writeFlow(out, flow, 2);
    indent(out, 1);
    out += "</bpmn:collaboration>\n";
  }

  void writeProcess(std::string& out, const Pool& pool) {
    indent(out, 1);
    out += "<bpmn:process";
    attribute(out, "id", pool.processId);
    attribute(out, "name", pool.name);
    out += " isExecutable=\"false\">\n";
    if (!pool.documentation.empty()) textElement(out, 2, "documentation", pool.documentation);
    indent(out, 2);
    out += "<bpmn:laneSet";
    attribute(out, "id", pool.laneSetId);
    out += ">\n";
    for (std::size_t lane = 0; lane < pool.lanes.size(); ++lane) {
      indent(out, 3);
      out += "<bpmn:lane";
      attribute(out, "id", pool.lanes[lane].id);
      attribute(out, "name", pool.lanes[lane].name);
      const auto inLane = [&](const Node& node) { return node.lane == static_cast<int>(lane); };
      // A lane without nodes becomes a single closed tag. The nodes are searched again for each
      // lane; those with lane -1 match none.
      if (std::none_of(pool.scope.nodes.begin(), pool.scope.nodes.end(), inLane)) {
        out += " />\n";
        continue;
      }
      out += ">\n";
      for (const Node& node : pool.scope.nodes) {
        if (inLane(node)) textElement(out, 4, "flowNodeRef", node.id);
      }
      indent(out, 3);
      out += "</bpmn:lane>\n";
    }
    indent(out, 2);
    out += "</bpmn:laneSet>\n";
    writeScope(out, pool.scope, 2);
    indent(out, 1);
    out += "</bpmn:process>\n";
  }

  // Flow elements first, then the artifacts, as the schema orders them.
  void writeScope(std::string& out, const Scope& scope, int depth) {
    const auto isArtifact = [](const Node& node) { return node.tag == "textAnnotation"; };
    for (const Node& node : scope.nodes) {
      if (!isArtifact(node)) writeNode(out, scope, node, depth);
    }
    // Data associations are passed over here, as writeNode has already put them inside their
    // tasks.
    for (const Flow& flow : scope.flows) {
      if (flow.kind == FlowKind::Sequence) writeFlow(out, flow, depth);
    }
    for (const Node& node : scope.nodes) {
      if (isArtifact(node)) writeNode(out, scope, node, depth);
    }
    for (const Flow& flow : scope.flows) {
      if (flow.kind == FlowKind::Association) writeFlow(out, flow, depth);
    }
  }

  void writeNode(std::string& out, const Scope& scope, const Node& node, int depth) {
    // The object has to be written separately, since the reference holds nothing but its id.
    if (!node.dataObject.empty()) {
      indent(out, depth);
      out += "<bpmn:dataObject";
      attribute(out, "id", node.dataObject);
      out += " />\n";
    }
    indent(out, depth);
    out += "<bpmn:";
    out += node.tag;
    attribute(out, "id", node.id);
    if (!node.name.empty()) attribute(out, "name", node.name);
    if (!node.dataObject.empty()) attribute(out, "dataObjectRef", node.dataObject);
    out += node.attributes;
    // Lists everything that is written as a child element below. A new kind of child must be added
    // here too, or a node that has nothing else is closed early and loses it.
    const bool empty = node.documentation.empty() && node.incoming.empty() && node.outgoing.empty() &&
                       node.dataAssociations.empty() && node.definition == Definition::None && node.text.empty() &&
                       !node.child;
    if (empty) {
      out += " />\n";
      return;
    }
    out += ">\n";
    // The order of these children follows the BPMN schema: documentation, incoming, outgoing, data
    // associations, event definition. Moving one would make the document invalid.
    if (!node.documentation.empty()) textElement(out, depth + 1, "documentation", node.documentation);
    for (const std::string& flow : node.incoming) textElement(out, depth + 1, "incoming", flow);
    for (const std::string& flow : node.outgoing) textElement(out, depth + 1, "outgoing", flow);
    for (std::size_t index : node.dataAssociations) writeDataAssociation(out, scope.flows[index], depth + 1);
    writeDefinition(out, node, depth + 1);
    if (!node.text.empty()) textElement(out, depth + 1, "text", node.text);
    // Goes down into sub-processes, whose elements are nested in the XML as well.
    if (node.child) writeScope(out, *node.child, depth + 1);
    indent(out, depth);
    out += "</bpmn:";
    out += node.tag;
    out += ">\n";
  }

  static void writeDataAssociation(std::string& out, const Flow& flow, int depth) {
    const bool input = flow.kind == FlowKind::DataInput;
    // The property comes first, in front of the association that points to it.
    if (input) {
      indent(out, depth);
      out += "<bpmn:property";
      attribute(out, "id", flow.placeholder);
      out += " name=\"__targetRef_placeholder\" />\n";
    }
    const std::string_view tag = input ? "dataInputAssociation" : "dataOutputAssociation";
    indent(out, depth);
    out += "<bpmn:";
    out += tag;
    attribute(out, "id", flow.id);
    out += ">\n";
    if (input) textElement(out, depth + 1, "sourceRef", flow.sourceRef);
    textElement(out, depth + 1, "targetRef", input ? flow.placeholder : flow.targetRef);
    indent(out, depth);
    out += "</bpmn:";
    out += tag;
    out += ">\n";
  }

  void writeDefinition(std::string& out, const Node& node, int depth) {
    // Both tables run parallel to Definition: None, Message, Timer, Signal, Error, Terminate. An
    // empty name means there is no reference to write, as for timers and terminate events.
    static constexpr std::string_view kRefNames[] = {"", "messageRef", "", "signalRef", "errorRef", ""};
    static constexpr std::string_view kTags[] = {"",
                                                 "messageEventDefinition",
                                                 "timerEventDefinition",
                                                 "signalEventDefinition",
                                                 "errorEventDefinition",
                                                 "terminateEventDefinition"};
    if (node.definition == Definition::None) return;
    const auto kind = static_cast<std::size_t>(node.definition);
    indent(out, depth);
    out += "<bpmn:";
    out += kTags[kind];
    attribute(out, "id", newId(node.definition == Definition::Timer ? "TimerEventDefinition" : "EventDefinition"));
    if (!kRefNames[kind].empty()) attribute(out, kRefNames[kind], node.definitionRef);
    if (node.definition != Definition::Timer) {
      out += " />\n";
      return;
    }
    out += ">\n";
    indent(out, depth + 1);
    out += "<bpmn:timeDuration xsi:type=\"bpmn:tFormalExpression\">";
    // For a timer this field holds the duration itself, which becomes the text of the element.
    out += node.definitionRef;
    out += "</bpmn:timeDuration>\n";
    indent(out, depth);
    out += "</bpmn:timerEventDefinition>\n";
  }

  static void writeFlow(std::string& out, const Flow& flow, int depth) {
    static constexpr std::string_view kTags[] = {"sequenceFlow", "association", "", "", "messageFlow"};
    const std::string_view tag = kTags[static_cast<std::size_t>(flow.kind)];
    indent(out, depth);
    out += "<bpmn:";
    out += tag;
    attribute(out, "id", flow.id);
    if (!flow.name.empty()) attribute(out, "name", flow.name);
    attribute(out, "sourceRef", flow.sourceRef);
    attribute(out, "targetRef", flow.targetRef);
    // Conditions are set on the named flows leaving a split; other flows end here as a closed tag.
    if (flow.condition.empty()) {
      out += " />\n";
      return;
    }
    out += ">\n";
    indent(out, depth + 1);
    out += "<bpmn:conditionExpression xsi:type=\"bpmn:tFormalExpression\">";
    out += escaped(flow.condition);
    out += "</bpmn:conditionExpression>\n";
    indent(out, depth);
    out += "</bpmn:";
    out += tag;
    out += ">\n";
  }

  void writeDiagram(std::string& out, const std::string& collaborationId) {
    indent(out, 1);
    out += "<bpmndi:BPMNDiagram";
    attribute(out, "id", newId("BPMNDiagram"));
    out += ">\n";
    indent(out, 2);
    out += "<bpmndi:BPMNPlane";
    attribute(out, "id", newId("BPMNPlane"));
    attribute(out, "bpmnElement", collaborationId);
    out += ">\n";
    // Shapes come first, each pool ahead of its lanes and nodes, and all edges follow. The plane
    // is flat: contents of sub-processes are siblings of their parent here, unlike in the process.
    for (const Pool& pool : pools_) {
      writeShape(out, pool.participantId, pool.box, nullptr, " isHorizontal=\"true\"");
      for (const Lane& lane : pool.lanes) writeShape(out, lane.id, lane.box, nullptr, " isHorizontal=\"true\"");
      writeScopeShapes(out, pool.scope);
    }
    for (const Pool& pool : pools_) writeScopeEdges(out, pool.scope);
    for (const Flow& flow : messageFlows_) writeEdge(out, flow);
    indent(out, 2);
    out += "</bpmndi:BPMNPlane>\n";
    indent(out, 1);
    out += "</bpmndi:BPMNDiagram>\n";
  }

  static void writeScopeShapes(std::string& out, const Scope& scope) {
    for (const Node& node : scope.nodes) {
      std::string extra;
      // Plain assignment is enough, as no node has both: expanded is set on sub-processes and
      // markerVisible on exclusive gateways.
      if (node.expanded) extra = " isExpanded=\"true\"";
      if (node.markerVisible) extra = " isMarkerVisible=\"true\"";
      writeShape(out, node.id, node.box, node.label ? &*node.label : nullptr, extra);
      if (node.child) writeScopeShapes(out, *node.child);
    }
  }

  static void writeScopeEdges(std::string& out, const Scope& scope) {
    // Takes flows of all kinds, since data associations and associations are drawn as edges just
    // like sequence flows.
    for (const Flow& flow : scope.flows) writeEdge(out, flow);
    for (const Node& node : scope.nodes) {
      if (node.child) writeScopeEdges(out, *node.child);
    }
  }

  static void bounds(std::string& out, const Box& box, int depth) {
    indent(out, depth);
    out += "<dc:Bounds";
    attribute(out, "x", box.x);
    attribute(out, "y", box.y);
    attribute(out, "width", box.width);
    attribute(out, "height", box.height);
    out += " />\n";
  }

  static void label(std::string& out, const Box& box) {
    // The fixed depth fits both callers: shapes and edges sit at depth 3, so their labels sit at
    // 4.
    indent(out, 4);
    out += "<bpmndi:BPMNLabel>\n";
    bounds(out, box, 5);
    indent(out, 4);
    out += "</bpmndi:BPMNLabel>\n";
  }

  static void writeShape(std::string& out, const std::string& id, const Box& box, const Box* labelBox,
                         const std::string& extra) {
    indent(out, 3);
    out += "<bpmndi:BPMNShape";
    // The suffix cannot clash with a drawn id, because those end in seven characters after their
    // last underscore.
    attribute(out, "id", id + "_di");
    attribute(out, "bpmnElement", id);
    out += extra;
    out += ">\n";
    bounds(out, box, 4);
    if (labelBox) label(out, *labelBox);
    indent(out, 3);
    out += "</bpmndi:BPMNShape>\n";
  }

  static void writeEdge(std::string& out, const Flow& flow) {
    indent(out, 3);
    out += "<bpmndi:BPMNEdge";
    attribute(out, "id", flow.id + "_di");
    attribute(out, "bpmnElement", flow.id);
    out += ">\n";
    for (const Point& point : flow.points) {
      indent(out, 4);
      out += "<di:waypoint";
      attribute(out, "x", point.x);
      attribute(out, "y", point.y);
      out += " />\n";
    }
    if (flow.label) label(out, *flow.label);
    indent(out, 3);
    out += "</bpmndi:BPMNEdge>\n";
  }

  std::uint32_t seed_;
  std::size_t segments_;
  std::size_t fillers_;
  std::mt19937 random_;
  // All ids given out so far, kept across the streams.
  std::unordered_set<std::string> ids_;
  std::vector<Pool> pools_;
  std::vector<Flow> messageFlows_;
  std::vector<GlobalItem> messages_;
  std::vector<GlobalItem> signals_;
  std::vector<GlobalItem> errors_;
  std::vector<GlobalItem> dataStores_;
  // The left edge of the next free column in the pool being built.
  int cursor_ = 0;
  // The lane the main path is in; pickLane changes it and the gateway segments read it.
  int currentLane_ = 0;
};

// Subtracts the smaller from the larger, since an unsigned difference would wrap round below zero.
std::size_t distance(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

}  // namespace

// Searches for the size in two stages: first by the number of segments, then by adding plain tasks
// to the largest segment count that fitted. Every try builds a complete document, and the closest
// one so far is kept.
std::string DocumentGenerator::bpmn(std::size_t targetBytes, std::uint32_t seed) {
  const auto build = [seed](std::size_t segments, std::size_t fillers) {
    return DocumentBuilder(seed, segments, fillers).build();
  };
  const auto closer = [targetBytes](const std::string& a, const std::string& b) {
    return distance(a.size(), targetBytes) < distance(b.size(), targetBytes);
  };
  const auto closeEnough = [targetBytes](const std::string& document) {
    // Within two percent: for a target of 100000 bytes a difference of up to 2000 is accepted.
    return distance(document.size(), targetBytes) * 50 <= targetBytes;
  };
  // The size follows the number of segments closely but not exactly: the
  // count is corrected from what each try gave, keeping the largest count
  // that stays below the target.
  std::size_t segments = std::max<std::size_t>(1, targetBytes / kBytesPerSegment);
  std::string best;
  std::size_t below = 0;
  std::set<std::size_t> tried;
  // Ends when a count comes up a second time; as the same count gives the same document, going on
  // would repeat the circle.
  while (tried.insert(segments).second) {
    std::string document = build(segments, 0);
    // Read before the document may be moved into best, after which its size could not be relied
    // on.
    const std::size_t size = document.size();
    // Stays 0 if no try fitted; the second stage then starts from pools without segments.
    if (size <= targetBytes) below = std::max(below, segments);
    if (best.empty() || closer(document, best)) best = std::move(document);
    if (closeEnough(best)) return best;
    // Scales the count by how far off the size was and rounds to the nearest. If 45 segments gave
    // 90000 bytes for a target of 100000, the next try is 50.
    std::size_t corrected = static_cast<std::size_t>(static_cast<double>(segments) * targetBytes / size + 0.5);
    if (corrected == segments) corrected = size < targetBytes ? segments + 1 : segments - 1;
    segments = corrected;
  }
  // Then plain tasks, the smallest step there is, up to the target.
  for (std::size_t fillers = 1;; ++fillers) {
    std::string document = build(below, fillers);
    // Also determined before the move. The first document past the target ends the search, but it
    // can still be the result if it is the closest.
    const bool over = document.size() > targetBytes;
    if (closer(document, best)) best = std::move(document);
    if (over || closeEnough(best)) return best;
  }
}

// Goes through the importer, so the model is the one a user would get from opening the BPMN
// document. The target applies to that BPMN text; the JSON has whatever size the mapper produces
// for it.
std::string DocumentGenerator::json(std::size_t targetBytes, std::uint32_t seed) {
  std::istringstream input(bpmn(targetBytes, seed));
  LintavoAction::ExecutableExceptionHandler handler;
  const std::unique_ptr<JSONProcess> model = BPMNImporter::importProcess(input, handler);
  // An empty pointer is turned into an exception here, because the next line dereferences it.
  if (!model) throw LintavoError("ImportError", "The generated document gave no model");
  return BPMNUtils::getJsonMapper("en-US").write(*model);
}
