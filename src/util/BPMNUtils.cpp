// BPMNUtils.cpp - the element type code table and the lookups on it.
#include "util/BPMNUtils.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "data/JSONElement.h"
#include "data/JSONPoint.h"
#include "data/JSONProcess.h"
#include "util/BPMNElementTypes.h"
#include "util/IdTable.h"
#include "util/Int32.h"

namespace {

// Answers questions about elements by integer type code: class name, default look, size limits,
// connection points and alignment. A code leads through an index table to its row in kTypeRows,
// and the row's family decides the look and the type tests; a code without a row counts as
// Unnamed, which fails those tests and has zero size. Connection points combine the stored
// position with a stored or default size, depending on the type. Alignment indexes a process once,
// then walks its bindings depth first, moving targets in place, so a moved element is the
// reference for those walked from it.
enum class Family {
  Image,
  Text,
  StartEvent,
  IntermediateEvent,
  EndEvent,
  Activity,
  Subprocess,  // an activity that owns a nested model
  Pool,
  Lane,
  Data,
  Annotation,
  Group,
  Gateway,
  Unnamed,
};

struct TypeRow {
  int code;
  std::string_view className;
  Family family;
};

// clang-format off
constexpr std::array kTypeRows{
    TypeRow{-2, "Image", Family::Image},
    TypeRow{-1, "Text", Family::Text},
    TypeRow{0, "Start", Family::StartEvent},
    TypeRow{1, "Task", Family::Activity},
    TypeRow{2, "StartTimer", Family::StartEvent},
    TypeRow{3, "InvocationApplication", Family::Activity},
    TypeRow{4, "Email", Family::IntermediateEvent},
    TypeRow{5, "StartConditional", Family::StartEvent},
    TypeRow{6, "StartReceiveMessage", Family::StartEvent},
    TypeRow{7, "Pool", Family::Pool},
    TypeRow{8, "Lane", Family::Lane},
    TypeRow{10, "Transaction", Family::Activity},
    TypeRow{11, "Subprocess", Family::Subprocess},
    TypeRow{12, "Script", Family::Activity},
    TypeRow{13, "Signal", Family::IntermediateEvent},
    TypeRow{14, "Timer", Family::IntermediateEvent},
    TypeRow{15, "LinkOutcoming", Family::IntermediateEvent},
    TypeRow{16, "LinkIncoming", Family::IntermediateEvent},
    TypeRow{17, "WebService", Family::Activity},
    TypeRow{18, "StartMultiple", Family::StartEvent},
    TypeRow{19, "Abstract", Family::Activity},
    TypeRow{20, "EndSendMessage", Family::EndEvent},
    TypeRow{21, "EndCancel", Family::EndEvent},
    TypeRow{22, "EndError", Family::EndEvent},
    TypeRow{23, "SubprocessEmbedded", Family::Subprocess},
    TypeRow{24, "ReceiveMessage", Family::Activity},
    TypeRow{25, "SendMessage", Family::Activity},
    TypeRow{26, "BusinessRule", Family::Activity},
    TypeRow{27, "StartParallelMultiple", Family::StartEvent},
    TypeRow{28, "StartSignal", Family::StartEvent},
    TypeRow{29, "EndSendSignal", Family::EndEvent},
    TypeRow{30, "EndCompensation", Family::EndEvent},
    TypeRow{31, "EndEscalation", Family::EndEvent},
    TypeRow{32, "EndMultiple", Family::EndEvent},
    TypeRow{33, "SubprocessTransactional", Family::Subprocess},
    TypeRow{34, "SubprocessEventual", Family::Subprocess},
    TypeRow{35, "DataInput", Family::Data},
    TypeRow{36, "DataOutput", Family::Data},
    TypeRow{37, "DataCollection", Family::Data},
    TypeRow{38, "DataCollectionInput", Family::Data},
    TypeRow{39, "DataCollectionOutput", Family::Data},
    TypeRow{40, "StartCompensation", Family::StartEvent},
    TypeRow{41, "StartError", Family::StartEvent},
    TypeRow{42, "StartEscalation", Family::StartEvent},
    TypeRow{91, "DataStorage", Family::Data},
    TypeRow{92, "Manual", Family::Activity},
    TypeRow{93, "DataObject", Family::Data},
    TypeRow{94, "Annotation", Family::Annotation},
    TypeRow{95, "Group", Family::Group},
    TypeRow{96, "GatewayExclusive", Family::Gateway},
    TypeRow{97, "GatewayInclusive", Family::Gateway},
    TypeRow{98, "GatewayParallel", Family::Gateway},
    TypeRow{99, "End", Family::EndEvent},
    TypeRow{100, "TerminateEnd", Family::EndEvent},
    TypeRow{101, "GatewayExclusiveEventBased", Family::Gateway},
    TypeRow{102, "GatewayParallelEventBased", Family::Gateway},
    TypeRow{103, "GatewayComplex", Family::Gateway},
    TypeRow{104, "GatewayEventBased", Family::Gateway},
    TypeRow{105, "IntermediateReceiveMessage", Family::IntermediateEvent},
    TypeRow{106, "IntermediateConditional", Family::IntermediateEvent},
    TypeRow{107, "IntermediateNone", Family::IntermediateEvent},
    TypeRow{108, "IntermediateSendSignal", Family::IntermediateEvent},
    TypeRow{109, "IntermediateEscalation", Family::IntermediateEvent},
    TypeRow{110, "IntermediateParallelMultiple", Family::IntermediateEvent},
    TypeRow{111, "IntermediateMultipleSendEvent", Family::IntermediateEvent},
    TypeRow{112, "IntermediateMultipleReceiveEvent", Family::IntermediateEvent},
    TypeRow{113, "IntermediateCompensation", Family::IntermediateEvent},
    TypeRow{114, "Cancel", Family::IntermediateEvent},
    TypeRow{115, "Error", Family::IntermediateEvent},
};
// clang-format on
static_assert(kTypeRows.size() == 69);
// The lowest and highest codes are read from the first and last row, so the order matters.
// Sortedness still admits equal codes, and of two such rows the later one would win in the index
// table.
static_assert(std::ranges::is_sorted(kTypeRows, {}, &TypeRow::code));

// The codes are few and small, and the type of an element is asked for at
// every step of the import's passes, so each code finds its row by index.
constexpr int kLowestCode = kTypeRows.front().code;
constexpr int kHighestCode = kTypeRows.back().code;
// Slot code - kLowestCode holds the row's position, or -1 for a gap in the numbering. Code 10 lies
// in slot 12 and finds row 11, because code 9 has no row and slot 11 stays at -1.
constexpr auto kRowOfCode = [] {
  std::array<int, kHighestCode - kLowestCode + 1> rows{};
  rows.fill(-1);
  for (std::size_t i = 0; i < kTypeRows.size(); ++i) {
    rows[static_cast<std::size_t>(kTypeRows[i].code - kLowestCode)] = static_cast<int>(i);
  }
  return rows;
}();

// The range test comes first because the cast would turn a negative difference into a huge index.
// Null stands for codes outside -2..115 and for gaps such as 9 or 43 to 90. The pointer leads into
// a constant table and stays valid for the whole run.
const TypeRow* findRow(int code) {
  if (code < kLowestCode || code > kHighestCode) return nullptr;
  const int row = kRowOfCode[static_cast<std::size_t>(code - kLowestCode)];
  return row < 0 ? nullptr : &kTypeRows[static_cast<std::size_t>(row)];
}

Family familyOf(int code) {
  const TypeRow* row = findRow(code);
  return row ? row->family : Family::Unnamed;
}

// The colours are views of string literals, so a look can be copied and returned freely.
struct FamilyLook {
  int width;
  int height;
  std::string_view borderColor;
  std::string_view backgroundColor;
};

// A zero size means the family has no default in that direction: images have neither, lanes have a
// height but no width. There sizeOrDefault() turns a stored 0 into 0 again.
FamilyLook lookOf(Family family) {
  switch (family) {
    case Family::Image: return {0, 0, "#217ba6", "#f2f4ff"};
    case Family::Text: return {100, 75, "#000000", "#000000"};
    case Family::StartEvent: return {40, 40, "#06a41f", "#d1ffc8"};
    case Family::IntermediateEvent: return {40, 40, "#9a9650", "#ffffe2"};
    case Family::EndEvent: return {40, 40, "#a21414", "#f5d0d0"};
    case Family::Activity:
    case Family::Subprocess: return {96, 64, "#217ba6", "#f2f4ff"};
    case Family::Pool: return {600, 200, "#a0a0a0", "#cccccf"};
    case Family::Lane: return {0, 200, "#a0a0a0", "#cccccf"};
    case Family::Data: return {40, 50, "#000000", "#cccccf"};
    case Family::Annotation: return {100, 60, "#000000", "#cccccf"};
    case Family::Group: return {200, 200, "#000000", "#cccccf"};
    case Family::Gateway: return {50, 50, "#9a9650", "#ffffe2"};
    case Family::Unnamed: return {0, 0, "#000000", "#000000"};
  }
  // Reached only by a value that is none of the enumerators; unknown codes have already become
  // Unnamed in familyOf().
  throw LintavoError("InternalError", "unknown element family");
}

}  // namespace

JsonMapper BPMNUtils::getJsonMapper(std::string_view locale) { return JsonMapper(std::string(locale)); }

// Builds a new string at each call and gives an empty one for an unknown code; getClassNameText()
// hands out a shared object instead.
std::string BPMNUtils::getClassName(int code) {
  const TypeRow* row = findRow(code);
  return row ? std::string(row->className) : std::string();
}

const Text& BPMNUtils::getClassNameText(int code) {
  // One text per row, shared by every element of the type; never destroyed,
  // as records may outlive the statics.
  static const std::vector<Text>* const texts = [] {
    auto* made = new std::vector<Text>();
    made->reserve(kTypeRows.size());
    for (const TypeRow& row : kTypeRows) made->emplace_back(std::string(row.className));
    return made;
  }();
  static const Text* const none = new Text(std::string());
  const TypeRow* row = findRow(code);
  // The texts were made in row order, so the row's distance from the start of the table is also
  // the index of its text.
  return row ? (*texts)[static_cast<std::size_t>(row - kTypeRows.data())] : *none;
}

int BPMNUtils::getDefaultWidth(int code) { return lookOf(familyOf(code)).width; }
int BPMNUtils::getDefaultHeight(int code) { return lookOf(familyOf(code)).height; }
std::string BPMNUtils::getDefaultBorderColor(int code) {
  return std::string(lookOf(familyOf(code)).borderColor);
}
std::string BPMNUtils::getDefaultBackgroundColor(int code) {
  return std::string(lookOf(familyOf(code)).backgroundColor);
}
std::string BPMNUtils::getDefaultTextColor(int) { return "#000000"; }

bool BPMNUtils::isStartType(int code) { return familyOf(code) == Family::StartEvent; }
bool BPMNUtils::isIntermediateType(int code) { return familyOf(code) == Family::IntermediateEvent; }
bool BPMNUtils::isEndType(int code) { return familyOf(code) == Family::EndEvent; }
bool BPMNUtils::isEventType(int code) {
  Family family = familyOf(code);
  return family == Family::StartEvent || family == Family::IntermediateEvent ||
         family == Family::EndEvent;
}
bool BPMNUtils::isGatewayType(int code) { return familyOf(code) == Family::Gateway; }
bool BPMNUtils::isSubprocessType(int code) { return familyOf(code) == Family::Subprocess; }
bool BPMNUtils::isGateway(const JSONElement& element) {
  return isGatewayType(required(element.type, "type"));
}
bool BPMNUtils::isDataObjectType(int code) { return familyOf(code) == Family::Data; }
// Data and annotation symbols are grouped here because getPoint() sends both to
// getAnnotationPoint(). The tests nest: a data type is also an association type, and an
// association type is also an artifact type.
bool BPMNUtils::isAssociationType(int code) {
  return isDataObjectType(code) || familyOf(code) == Family::Annotation;
}
bool BPMNUtils::isArtifactType(int code) {
  return isAssociationType(code) || familyOf(code) == Family::Group;
}

namespace {
struct SizeLimits {
  int minWidth, maxWidth, minHeight, maxHeight;
};
// Default sizes of events, gateways and data lie within these ranges; data symbols start at height
// 50 because they are 40 by 50 by default. Other codes, unknown ones included, get four zeros, so
// a maximum of 0 must not be taken as a size to clamp to.
SizeLimits limitsOf(int code) {
  if (BPMNUtils::isEventType(code) || BPMNUtils::isGatewayType(code)) return {40, 100, 40, 100};
  if (BPMNUtils::isDataObjectType(code)) return {40, 100, 50, 100};
  return {0, 0, 0, 0};
}
}  // namespace

int BPMNUtils::getMinWidth(int code) { return limitsOf(code).minWidth; }
int BPMNUtils::getMaxWidth(int code) { return limitsOf(code).maxWidth; }
int BPMNUtils::getMinHeight(int code) { return limitsOf(code).minHeight; }
int BPMNUtils::getMaxHeight(int code) { return limitsOf(code).maxHeight; }

// Connection points.

namespace {

struct Box {
  std::int32_t x, y, w, h;
};

// Leaves the size at 0 for the caller to fill in, since events, annotations and tasks each choose
// it by a different rule.
Box storedPosition(const JSONElement& element) {
  return {required(element.x, "x"), required(element.y, "y"), 0, 0};
}

// A stored 0 means "not sized"; the element is then drawn at its default.
std::int32_t sizeOrDefault(std::int32_t stored, int fallback) { return stored == 0 ? fallback : stored; }

std::unique_ptr<JSONPoint> pointAt(std::int32_t x, std::int32_t y) {
  return std::make_unique<JSONPoint>(x, y);
}

// Events, data and annotations: top, left, right, bottom.
std::unique_ptr<JSONPoint> roundShapePoint(const Box& b, int handle) {
  const std::int32_t halfW = half32(b.w);
  const std::int32_t halfH = half32(b.h);
  // For a 40 by 40 box at (100, 200), handles 0 to 3 give (120, 200), (100, 220), (140, 220) and
  // (120, 240). Another handle gives null, which the public callers pass on.
  switch (handle) {
    case 0: return pointAt(add32(b.x, halfW), b.y);
    case 1: return pointAt(b.x, add32(b.y, halfH));
    case 2: return pointAt(add32(b.x, b.w), add32(b.y, halfH));
    case 3: return pointAt(add32(b.x, halfW), add32(b.y, b.h));
    default: return nullptr;
  }
}

}  // namespace

// The x and y arguments matter only for a pool, where the handle is ignored and the result is
// never null. Gateways, lanes, groups, images, texts and unknown codes go the same way as
// activities, to getTaskPoint().
std::unique_ptr<JSONPoint> BPMNUtils::getPoint(const JSONElement& element, int handle, int x, int y) {
  const int code = required(element.type, "type");
  if (isEventType(code)) return getEventPoint(element, handle);
  if (isAssociationType(code)) return getAnnotationPoint(element, handle);
  // A connection end at a pool keeps the coordinates it was stored with.
  if (code == BPMNElementTypes::POOL) return pointAt(x, y);
  return getTaskPoint(element, handle);
}

std::unique_ptr<JSONPoint> BPMNUtils::getEventPoint(const JSONElement& element, int handle) {
  const int code = required(element.type, "type");
  Box box = storedPosition(element);
  // Width and height fall back separately: an event stored as 0 by 60 is measured as 40 by 60.
  box.w = sizeOrDefault(required(element.width, "width"), getDefaultWidth(code));
  box.h = sizeOrDefault(required(element.height, "height"), getDefaultHeight(code));
  return roundShapePoint(box, handle);
}

// The element's width and height are not read at all. A data symbol at (10, 20) measures 40 by 50,
// so its bottom handle 3 lies at (30, 70).
std::unique_ptr<JSONPoint> BPMNUtils::getAnnotationPoint(const JSONElement& element, int handle) {
  // Data and annotation symbols are drawn at their fixed size whatever the
  // stored box says.
  const int code = required(element.type, "type");
  Box box = storedPosition(element);
  box.w = getDefaultWidth(code);
  box.h = getDefaultHeight(code);
  return roundShapePoint(box, handle);
}

std::unique_ptr<JSONPoint> BPMNUtils::getTaskPoint(const JSONElement& element, int handle) {
  const int code = required(element.type, "type");
  Box b = storedPosition(element);
  b.w = required(element.width, "width");
  b.h = required(element.height, "height");
  // Gateways alone replace a stored 0 by their default of 50. For other types a 0 stays, and with
  // both sizes 0 the handles 0 to 3 fall together on the stored position.
  if (isGatewayType(code)) {
    b.w = sizeOrDefault(b.w, getDefaultWidth(code));
    b.h = sizeOrDefault(b.h, getDefaultHeight(code));
  }
  const std::int32_t halfW = half32(b.w);
  const std::int32_t halfH = half32(b.h);
  // The numbering differs from roundShapePoint(): here 0 is left, 1 right, 2 top and 3 bottom, and
  // 4 lies 11 in from the lower left corner. A 96 by 64 task at (100, 100) gives (100, 132), (196,
  // 132), (148, 100), (148, 164) and (111, 153).
  switch (handle) {
    case 0: return pointAt(b.x, add32(b.y, halfH));
    case 1: return pointAt(add32(b.x, b.w), add32(b.y, halfH));
    case 2: return pointAt(add32(b.x, halfW), b.y);
    case 3: return pointAt(add32(b.x, halfW), add32(b.y, b.h));
    case 4: return pointAt(add32(b.x, 11), sub32(add32(b.y, b.h), 11));
    default: return nullptr;
  }
}

// Alignment.

namespace {

// The limit itself is excluded: centres 49 apart are aligned, centres 50 apart are not.
constexpr std::int64_t kAlignThreshold = 50;

// Unlike getTaskPoint(), this applies the default to every type, so an activity stored with width
// 0 counts as 96 wide when centres are compared.
std::int32_t effectiveWidth(const JSONElement& element) {
  return sizeOrDefault(required(element.width, "width"),
                       BPMNUtils::getDefaultWidth(required(element.type, "type")));
}
std::int32_t effectiveHeight(const JSONElement& element) {
  return sizeOrDefault(required(element.height, "height"),
                       BPMNUtils::getDefaultHeight(required(element.type, "type")));
}

// Moves the target's centre onto the source's when the two are close on one
// axis, trying the horizontal axis first. The distance is taken exactly, not
// wrapped, so centres that lie far apart never count as close.
void alignOnSource(const JSONElement& source, JSONElement& target) {
  const std::int32_t sx = required(source.x, "x");
  const std::int32_t sy = required(source.y, "y");
  const std::int32_t sw = effectiveWidth(source);
  const std::int32_t sh = effectiveHeight(source);
  const std::int32_t tx = required(target.x, "x");
  const std::int32_t ty = required(target.y, "y");
  const std::int32_t tw = effectiveWidth(target);
  const std::int32_t th = effectiveHeight(target);
  const std::int32_t sourceCentreX = add32(sx, half32(sw));
  const std::int32_t sourceCentreY = add32(sy, half32(sh));
  // One operand is widened before the subtraction, because the difference of two 32-bit centres
  // may not fit in 32 bits.
  const std::int64_t dx =
      std::abs(static_cast<std::int64_t>(sourceCentreX) - add32(tx, half32(tw)));
  const std::int64_t dy =
      std::abs(static_cast<std::int64_t>(sourceCentreY) - add32(ty, half32(th)));
  // At most one axis changes per call. A source at x 100 with width 40 has its centre at 120; a
  // target at x 90 with width 96 has its at 138, so the distance is 18 and the target moves to 120
  // - 48 = 72. A horizontal distance of 0, or of 50 and more, leads on to the vertical test. An
  // element bound to itself has both distances 0 and stays put.
  if (dx > 0 && dx < kAlignThreshold)
    target.x = sub32(sourceCentreX, half32(tw));
  else if (dy > 0 && dy < kAlignThreshold)
    target.y = sub32(sourceCentreY, half32(th));
}

// Prebuilt look-ups of one pass, equal to the scans they replace: the first
// element in list order with a given id, and the outgoing bindings of a source
// id in binding list order.
class AlignmentIndex {
public:
  // The index keeps pointers to the process's elements and bindings, so neither may be removed or
  // replaced while it is in use. Alignment changes just x and y, which leaves the tables correct.
  explicit AlignmentIndex(const JSONProcess& process) : process_(process) {
    // Each table is sized once, so it is never rebuilt while it fills.
    const auto& elements = required(process.elements, "elements");
    firstById_.reserve(elements.size());
    for (const auto& entry : elements) {
      const JSONElement& element = required(entry, "element");
      // try_emplace leaves an existing entry alone, so the first of several elements with the same
      // id wins. Elements without an id cannot be the target of a binding and are left out.
      if (element.id) firstById_.try_emplace(element.id, &required(entry, "element"));
    }
    const auto& bindings = required(process.bindings, "bindings");
    bySource_.reserve(bindings.size());
    for (const auto& entry : bindings) {
      JSONBinding& binding = required(entry, "binding");
      if (!binding.fromElementId) {
        // The gap is only noted here, so that the failure comes when a walk first asks for
        // outgoing bindings, not while the index is built.
        missingSource_ = true;
        continue;
      }
      bySource_[binding.fromElementId].push_back(&binding);
    }
  }

  // Null means that the binding names no target or an id that no element of this process has; the
  // walk then skips the binding.
  JSONElement* target(const JSONBinding& binding) const {
    if (!binding.toElementId) return nullptr;
    auto found = firstById_.find(binding.toElementId);
    return found == firstById_.end() ? nullptr : found->second;
  }

  // source.getTargetBindings(), answered from the index when the source
  // belongs to the aligned model.
  const std::vector<JSONBinding*>& outgoing(const JSONElement& source) {
    // This test precedes the one for missing source ids, so an element without an id has no
    // outgoing bindings and raises no error even then.
    if (!source.id) return kNone;
    if (source.process != &process_) {
      // The returned list must outlive this call, as a frame of the walk keeps its address.
      // Appending to a deque does not move the lists already in it, whereas a growing vector
      // would.
      scratch_.push_back(source.getTargetBindings());
      return scratch_.back();
    }
    // The scan reads every binding's source id and fails on a missing one.
    if (missingSource_) throw missingValue("fromElementId");
    auto found = bySource_.find(source.id);
    return found == bySource_.end() ? kNone : found->second;
  }

private:
  static inline const std::vector<JSONBinding*> kNone;
  const JSONProcess& process_;
  // Keyed by the model's own ids, which share their strings.
  IdTable<Text, JSONElement*> firstById_;
  IdTable<Text, std::vector<JSONBinding*>> bySource_;
  std::deque<std::vector<JSONBinding*>> scratch_;  // stable addresses
  bool missingSource_ = false;
};

// One walk from a start element, depth first along the bindings, adding
// every element it walks from to the visited list. A path can be as long as
// the diagram, so the walk keeps its own stack of frames, each one the source
// being walked and its next binding.
void walkFrom(JSONElement& start, AlignmentIndex& index, std::vector<JSONElement*>& visitedList) {
  // The position in the list is what lets a source resume at its next binding after the walk below
  // one of its targets has finished.
  struct Frame {
    JSONElement* source;
    const std::vector<JSONBinding*>* bindings;
    std::size_t next;
  };
  // The set answers membership quickly, while the caller's vector keeps the order of the visits.
  // Elements already in the vector count as visited from the outset.
  std::unordered_set<const JSONElement*> visited(visitedList.begin(), visitedList.end());
  std::vector<Frame> frames;
  // The source is marked before its bindings are followed, so a cycle leading back to it aligns it
  // once more but does not enter it again.
  auto enter = [&](JSONElement& source) {
    visited.insert(&source);
    visitedList.push_back(&source);
    frames.push_back({&source, &index.outgoing(source), 0});
  };
  // The start is entered without asking whether it was visited, so it is appended even if the
  // caller's list already holds it.
  enter(start);
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next == frame.bindings->size()) {
      frames.pop_back();
      continue;
    }
    // The position advances before a target is entered, because entering pushes a frame, which may
    // move the stack and leave the frame reference dangling.
    const JSONBinding& binding = *(*frame.bindings)[frame.next++];
    JSONElement* target = index.target(binding);
    if (!target) continue;
    // A target reached again is still aligned, only not walked again.
    alignOnSource(*frame.source, *target);
    if (!visited.count(target)) enter(*target);
  }
}

}  // namespace

void BPMNUtils::alignElements(JSONProcess& process) {
  std::vector<JSONElement*> starts;
  for (const auto& entry : required(process.elements, "elements")) {
    JSONElement& element = required(entry, "element");
    if (isStartType(required(element.type, "type"))) starts.push_back(&element);
  }
  // Without a start element nothing moves, and the bindings are not even read.
  if (starts.empty()) return;
  AlignmentIndex index(process);
  for (JSONElement* start : starts) {
    // Each start has a fresh list, so an element reachable from two starts is walked twice, the
    // second time from the positions the first walk left. The index is shared by the walks.
    std::vector<JSONElement*> visited;
    walkFrom(*start, index, visited);
  }
}

// The list belongs to the caller and grows with the walk. Passing it on to a further call keeps
// elements it holds from being walked again as targets, though they may still be moved. The index
// is rebuilt at each call.
void BPMNUtils::alignElements(JSONProcess& process, JSONElement& source, std::vector<JSONElement*>& visited) {
  AlignmentIndex index(process);
  walkFrom(source, index, visited);
}
