// BPMNExporter.cpp - the document frame, processes, lanes, collaboration, nodes, events and extension blocks.
#include "export/BPMNExporter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <ostream>
#include <random>
#include <utility>

#include "data/JSONAttribute.h"
#include "data/JSONBinding.h"
#include "data/JSONElement.h"
#include "data/JSONElementOptions.h"
#include "data/JSONProcess.h"
#include "errors/LintavoError.h"
#include "export/XmlText.h"
#include "util/BPMNConstants.h"
#include "util/BPMNUtils.h"
#include "util/PairHash.h"

namespace {

using Codes = BPMNConstants;

// These names are both the tags that are written and the values the two definition tables hold, so
// exportEventDefinition and exportBoundaryEvent can choose a branch by comparing a looked-up name
// with them.
constexpr std::string_view kMessageDefinition = "messageEventDefinition";
constexpr std::string_view kTimerDefinition = "timerEventDefinition";
constexpr std::string_view kSignalDefinition = "signalEventDefinition";
constexpr std::string_view kConditionalDefinition = "conditionalEventDefinition";
constexpr std::string_view kLinkDefinition = "linkEventDefinition";
constexpr std::string_view kCancelDefinition = "cancelEventDefinition";
constexpr std::string_view kErrorDefinition = "errorEventDefinition";
constexpr std::string_view kCompensateDefinition = "compensateEventDefinition";
constexpr std::string_view kEscalationDefinition = "escalationEventDefinition";
constexpr std::string_view kTerminateDefinition = "terminateEventDefinition";
// Stands for the four definitions message, timer, signal and conditional.
constexpr std::string_view kMultipleDefinitions = "*";

// The source and target of a connection.
using ElementPair = std::pair<const JSONElement*, const JSONElement*>;

// One row of a lookup table searched by nameOf. An empty name would look the same as a missing
// row, so rows need a real name.
struct CodeName {
  int code;
  std::string_view name;
};

// clang-format off
constexpr std::array kElementTags{
    CodeName{0, "startEvent"}, CodeName{2, "startEvent"}, CodeName{5, "startEvent"}, CodeName{6, "startEvent"},
    CodeName{18, "startEvent"}, CodeName{27, "startEvent"}, CodeName{28, "startEvent"}, CodeName{40, "startEvent"},
    CodeName{41, "startEvent"}, CodeName{42, "startEvent"},
    CodeName{20, "endEvent"}, CodeName{21, "endEvent"}, CodeName{22, "endEvent"}, CodeName{29, "endEvent"},
    CodeName{30, "endEvent"}, CodeName{31, "endEvent"}, CodeName{32, "endEvent"}, CodeName{99, "endEvent"},
    CodeName{100, "endEvent"},
    CodeName{13, "intermediateCatchEvent"}, CodeName{14, "intermediateCatchEvent"},
    CodeName{16, "intermediateCatchEvent"}, CodeName{105, "intermediateCatchEvent"},
    CodeName{106, "intermediateCatchEvent"}, CodeName{110, "intermediateCatchEvent"},
    CodeName{112, "intermediateCatchEvent"},
    CodeName{4, "intermediateThrowEvent"}, CodeName{15, "intermediateThrowEvent"},
    CodeName{107, "intermediateThrowEvent"}, CodeName{108, "intermediateThrowEvent"},
    CodeName{109, "intermediateThrowEvent"}, CodeName{111, "intermediateThrowEvent"},
    CodeName{113, "intermediateThrowEvent"},
    CodeName{3, "task"}, CodeName{10, "task"}, CodeName{19, "task"}, CodeName{35, "task"}, CodeName{36, "task"},
    CodeName{38, "task"}, CodeName{39, "task"},
    CodeName{12, "scriptTask"}, CodeName{17, "serviceTask"}, CodeName{24, "receiveTask"}, CodeName{25, "sendTask"},
    CodeName{26, "businessRuleTask"}, CodeName{92, "manualTask"}, CodeName{11, "callActivity"},
    CodeName{23, "subProcess"}, CodeName{34, "subProcess"}, CodeName{33, "transaction"}, CodeName{8, "lane"},
    CodeName{37, "dataObject"}, CodeName{93, "dataObject"}, CodeName{91, "dataStoreReference"},
    CodeName{94, "textAnnotation"}, CodeName{96, "exclusiveGateway"}, CodeName{97, "inclusiveGateway"},
    CodeName{98, "parallelGateway"}, CodeName{101, "eventBasedGateway"}, CodeName{102, "eventBasedGateway"},
    CodeName{104, "eventBasedGateway"}, CodeName{103, "complexGateway"},
    CodeName{-2, "morvanta:Image"}, CodeName{-1, "morvanta:Text"},
};

// Definitions of events written as ordinary nodes through exportTask. A code without a row writes
// no definition, which is how tasks and gateways pass through exportEventDefinition unchanged.
constexpr std::array kNodeDefinitions{
    CodeName{2, kTimerDefinition}, CodeName{14, kTimerDefinition},
    CodeName{4, kMessageDefinition}, CodeName{6, kMessageDefinition}, CodeName{20, kMessageDefinition},
    CodeName{105, kMessageDefinition},
    CodeName{5, kConditionalDefinition}, CodeName{106, kConditionalDefinition},
    CodeName{13, kSignalDefinition}, CodeName{28, kSignalDefinition}, CodeName{29, kSignalDefinition},
    CodeName{108, kSignalDefinition},
    CodeName{15, kLinkDefinition}, CodeName{16, kLinkDefinition},
    CodeName{21, kCancelDefinition},
    CodeName{22, kErrorDefinition}, CodeName{41, kErrorDefinition},
    CodeName{30, kCompensateDefinition}, CodeName{40, kCompensateDefinition}, CodeName{113, kCompensateDefinition},
    CodeName{31, kEscalationDefinition}, CodeName{42, kEscalationDefinition}, CodeName{109, kEscalationDefinition},
    CodeName{100, kTerminateDefinition},
    CodeName{18, kMultipleDefinitions}, CodeName{27, kMultipleDefinitions}, CodeName{32, kMultipleDefinitions},
    CodeName{110, kMultipleDefinitions}, CodeName{111, kMultipleDefinitions}, CodeName{112, kMultipleDefinitions},
};

// Definitions of events attached to a host. The table is separate from kNodeDefinitions because
// the codes differ: 114 and 115 have a row here but none there, while 2 and 6 have one there but
// none here.
constexpr std::array kBoundaryDefinitions{
    CodeName{13, kSignalDefinition}, CodeName{14, kTimerDefinition}, CodeName{105, kMessageDefinition},
    CodeName{106, kConditionalDefinition}, CodeName{109, kEscalationDefinition},
    CodeName{113, kCompensateDefinition}, CodeName{114, kCancelDefinition}, CodeName{115, kErrorDefinition},
    CodeName{110, kMultipleDefinitions}, CodeName{112, kMultipleDefinitions},
};

// Codes that kElementTags writes under the shared tag "task". The type given here goes into the
// extension block and keeps them apart: code 10 is written as a task with the custom type
// "transaction", while code 19, which has no row, stays a plain task.
constexpr std::array kCustomElementTypes{
    CodeName{3, "invokeApplication"}, CodeName{10, "transaction"}, CodeName{35, "dataInput"},
    CodeName{36, "dataOutput"}, CodeName{38, "dataCollectionInput"}, CodeName{39, "dataCollectionOutput"},
};
// clang-format on

template <std::size_t N>
std::string_view nameOf(const std::array<CodeName, N>& table, int code) {
  // A linear search in which the first row with the code wins, so a second row for the same code
  // would have no effect.
  for (const CodeName& row : table) {
    if (row.code == code) return row.name;
  }
  // An empty view means that the code has no row. Callers give it their own meaning: getElementTag
  // falls back to userTask, and the definition and extension writers leave their part out.
  return {};
}

// Absent and empty text count alike, so an element whose attachedToId is "" is treated as
// unattached.
bool hasText(const Text& text) { return text && !text->empty(); }

bool isOneOf(int code, std::initializer_list<int> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The kinds whose child model is written inside their own element. exportTask uses this to write
// the body and isInDocument uses it to predict that; if the two tests differed, references could
// name elements that were not written.
bool isBodyCode(int code) {
  return isOneOf(code, {Codes::SUBPROCESS_EMBEDDED, Codes::SUBPROCESS_TRANSACTIONAL, Codes::SUBPROCESS_EVENTUAL});
}

const JSONElementOptions& optionsOf(const JSONElement& element) {
  return required(element.options, "the options of an element");
}

bool flag(const Flag& value, std::string_view what) { return required(value, what); }

// One generator per run, seeded once: ids need to be unique, not secret.
std::mt19937_64& idSource() {
  // Several draws feed the seed sequence because one 32-bit draw would allow no more than 2^32
  // different id streams.
  static std::mt19937_64 engine = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }();
  return engine;
}

// Writes the hexadecimal digits fromDigit to toDigit (0 the highest) of the value.
char* putHex(char* out, std::uint64_t value, int fromDigit, int toDigit) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Digit 0 is shifted by 60 bits and digit 15 by 0, so the digits come out highest first. toDigit
  // itself is excluded: the range 8 to 12 writes four digits.
  for (int digit = fromDigit; digit < toDigit; ++digit) {
    *out++ = kDigits[(value >> (60 - 4 * digit)) & 0xF];
  }
  // The position after the last digit lets the caller put a hyphen there and go on with the next
  // group.
  return out;
}

}  // namespace

// --- entry and core ----------------------------------------------------------

void BPMNExporter::exportTo(JSONProcess& process, std::ostream& writer) {
  BPMNExporter exporter(process, writer);
  // From here on, pieces collect in block_ and reach the writer about one block at a time. While
  // this is false, each piece goes straight through.
  exporter.blockWrites_ = true;
  // The block is flushed after a piece has been appended, so it can grow past kBlockSize. The
  // spare half lets a piece of up to half a block overshoot without a new allocation.
  exporter.block_.reserve(kBlockSize + kBlockSize / 2);
  try {
    exporter.exportProcess();
  } catch (...) {
    // What was written before the failure reaches the writer as it did
    // without the block; a writer that fails here has nothing to add.
    if (writer) {
      // flushBlock may throw a LintavoError of its own. It is swallowed so that the failure that
      // ended the export is the one the caller sees.
      try {
        exporter.flushBlock();
      } catch (const LintavoError&) {
      }
    }
    throw;
  }
  // The last, partly filled block has not met the size test in write or endPiece, so it must be
  // handed over before the writer is flushed.
  exporter.flushBlock();
  writer.flush();
  // The writer may hold text in its own buffer, so a failure can show up as late as the flush.
  // Checking the state afterwards turns that into an error too.
  if (!writer) throw LintavoError("WriteError", "the BPMN document could not be written");
}

// The diagram exporter keeps a reference to this object, so the exporter must stay at the same
// address for as long as that part is in use.
BPMNExporter::BPMNExporter(JSONProcess& process, std::ostream& writer)
    : process(process), flowExporter(*this), diagramExporter(*this), writer_(writer), index_(process) {}

void BPMNExporter::exportProcess() {
  // Nearly every element and connection is given an id: the tables are sized
  // once rather than grown (the index has checked that both lists exist).
  elementIds.reserve(process.elements->size());
  bindingIds.reserve(process.bindings->size());
  // This runs before the first write, so a root connection with a missing end fails before any
  // text has been produced.
  findDuplicateBindings();
  write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  exportDefinitions("");
}

// Marks the repeats among root connections that join the same two elements in the same direction.
// With A to B, A to B and B to A, the second one is marked and the third is not, since the pair is
// ordered. Connections inside sub-process bodies are not examined.
void BPMNExporter::findDuplicateBindings() {
  const auto& bindings = required(process.bindings, "bindings");
  std::unordered_set<ElementPair, PairHash<const JSONElement*, const JSONElement*>> seenEnds;
  seenEnds.reserve(bindings.size());
  for (const auto& binding : bindings) {
    const auto [source, target] = index_.ends(*binding);
    // Both ends must resolve. If the source is found, the message names the target id; if both are
    // missing, it names the source id.
    if (!source || !target) {
      const Text& missing = source ? binding->toElementId : binding->fromElementId;
      throw LintavoError("InvalidModel",
                         "a connection names an element that does not exist: " + missing.value_or("(absent id)"));
    }
    // Each element is written under one id of its own, so a pair of ends
    // stands for its pair of ids; the ids are still given here, in the
    // order the document has always drawn them.
    getElementId(*source);
    getElementId(*target);
    // insert reports false when the pair is already there, so the first connection of a pair stays
    // unmarked and the later ones become duplicates.
    if (!seenEnds.insert({source, target}).second) duplicateBindings.insert(binding.get());
  }
}

std::string BPMNExporter::freshId() {
  std::uint64_t high = idSource()();
  std::uint64_t low = idSource()();
  // Clears bits 12 to 15, which putHex writes as digit 12 of the high half, and sets them to 4.
  // That digit opens the third group of the id.
  high = (high & ~std::uint64_t{0xF000}) | 0x4000;                          // version 4
  // The top two bits become 10, so the fourth group starts with 8, 9, a or b. A leading digit f,
  // binary 1111, turns into 1011, which is b.
  low = (low & ~(std::uint64_t{3} << 62)) | (std::uint64_t{2} << 62);       // RFC 4122 variant
  // "Id_", then the groups of 8, 4, 4, 4 and 12 digits.
  char text[39] = {'I', 'd', '_'};
  // The text is 3 characters of prefix, 32 digits and 4 hyphens, 39 in all. The prefix matters
  // because an XML id may not begin with a digit, as a bare hexadecimal id could.
  char* out = putHex(text + 3, high, 0, 8);
  *out++ = '-';
  out = putHex(out, high, 8, 12);
  *out++ = '-';
  out = putHex(out, high, 12, 16);
  *out++ = '-';
  // The last two groups come from the low half, so the digit count starts again at 0.
  out = putHex(out, low, 0, 4);
  *out++ = '-';
  putHex(out, low, 4, 16);
  // The array has no room for a terminating zero, so the length is passed explicitly.
  return std::string(text, sizeof text);
}

// The id is made on the first request and repeated afterwards, so a reference may be written
// before the element it names. The key is the object's address: two elements with the same model
// id text still get different document ids.
const std::string& BPMNExporter::getId(const JSONElement& element) {
  auto [found, added] = elementIds.try_emplace(&element);
  if (added) found->second = freshId();
  return found->second;
}

const std::string& BPMNExporter::getId(const JSONBinding& binding) {
  auto [found, added] = bindingIds.try_emplace(&binding);
  if (added) found->second = freshId();
  return found->second;
}

// A pool has two ids, one from here for its participant and one from getId for its process.
// exportParticipant ties them together through processRef.
const std::string& BPMNExporter::getParticipantId(const JSONElement& pool) {
  auto [found, added] = participantIds.try_emplace(&pool);
  if (added) found->second = freshId();
  return found->second;
}

// Where an element is named by a single id, a pool stands for its participant and not for its
// process.
const std::string& BPMNExporter::getElementId(const JSONElement& element) {
  return BPMNModelIndex::typeOf(element) == Codes::POOL ? getParticipantId(element) : getId(element);
}

std::string BPMNExporter::escape(const Text& text) { return text ? XmlText::escape(*text) : std::string(); }
std::string BPMNExporter::escape(std::string_view text) { return XmlText::escape(text); }
std::string BPMNExporter::quote(std::string_view text) { return XmlText::quote(text); }

void BPMNExporter::write(std::string_view text) {
  // The size is tested after appending, so a piece is not split between two blocks.
  if (blockWrites_) {
    block_ += text;
    if (block_.size() >= kBlockSize) flushBlock();
    return;
  }
  writeThrough(text);
}

std::string& BPMNExporter::startPiece(std::string& scratch) {
  // In block mode a piece is built directly at the end of the block, which saves a copy. Callers
  // may therefore only append, since the string can already hold earlier text, and must finish
  // with endPiece before they start another piece.
  if (blockWrites_) return block_;
  scratch.clear();
  return scratch;
}

void BPMNExporter::endPiece(std::string& piece) {
  // Without block mode the piece is a scratch string that still has to be written. In block mode
  // it is already in place and only the size limit remains to be checked.
  if (!blockWrites_) {
    writeThrough(piece);
  } else if (block_.size() >= kBlockSize) {
    flushBlock();
  }
}

void BPMNExporter::flushBlock() {
  // A writer that fails is left bad, so the block is never offered twice.
  writeThrough(block_);
  block_.clear();
}

void BPMNExporter::writeThrough(std::string_view text) {
  // Straight into the writer's buffer: the document is made of many small
  // pieces, and the stream's own write costs more than the copy.
  const auto size = static_cast<std::streamsize>(text.size());
  // Going to the buffer directly skips the checks and state changes of the stream's own write, so
  // the code below has to do both itself.
  std::streambuf* buffer = writer_.rdbuf();
  // A short count is a failure as well: sputn may accept part of the text, and the rest would be
  // missing from the document.
  if (!writer_ || !buffer || buffer->sputn(text.data(), size) != size) {
    writer_.setstate(std::ios::badbit);
    throw LintavoError("WriteError", "the BPMN document could not be written");
  }
}

void BPMNExporter::write(std::initializer_list<std::string_view> pieces) {
  // The pieces are joined first, so that without block mode the writer gets one call instead of
  // one per piece. The views must stay valid until the call returns, which temporaries in the
  // argument list do.
  std::string& out = startPiece(joinBuffer_);
  for (std::string_view piece : pieces) out += piece;
  endPiece(out);
}

void BPMNExporter::writeAttribute(std::string_view name, std::string_view value) {
  // Attributes are the bulk of the document: the buffer is reused.
  std::string& out = startPiece(pieceBuffer_);
  // Only the equals sign is added here; the quotes and the escaping of the value are left to
  // appendAttributeValue.
  out += ' ';
  out += name;
  out += '=';
  XmlText::appendAttributeValue(out, value);
  endPiece(out);
}

// The value goes out as it stands, so this is for generated ids and numbers. Text from the model,
// such as a name "A & B", has to go through writeAttribute or the XML would be broken.
void BPMNExporter::writePlainAttribute(std::string_view name, std::string_view value) {
  std::string& out = startPiece(pieceBuffer_);
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
  endPiece(out);
}

void BPMNExporter::writeAttribute(std::string_view name, const Text& value) {
  // An absent text still gives the attribute, with an empty value. A caller that wants it left out
  // must test first, as exportTask does for the name.
  writeAttribute(name, value ? std::string_view(*value) : std::string_view());
}

void BPMNExporter::writeAttribute(std::string_view name, const std::string& value) {
  writeAttribute(name, std::string_view(value));
}

// String literals match this overload exactly; with just the string_view and std::string overloads
// such a call would be ambiguous. A null pointer is written as an empty value.
void BPMNExporter::writeAttribute(std::string_view name, const char* value) {
  writeAttribute(name, std::string_view(value ? value : ""));
}

void BPMNExporter::writeAttribute(std::string_view name, std::int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room.
  char digits[12];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  writePlainAttribute(name, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void BPMNExporter::writeValue(std::string_view text) {
  std::string& out = startPiece(escapeBuffer_);
  XmlText::appendEscaped(out, text);
  endPiece(out);
}

void BPMNExporter::writeValue(const std::string& text) { writeValue(std::string_view(text)); }

void BPMNExporter::writeValue(const char* text) { writeValue(std::string_view(text ? text : "")); }

void BPMNExporter::writeValue(const Text& text) {
  // Absent text writes nothing at all, and the tags around it are the caller's concern.
  if (text) writeValue(std::string_view(*text));
}

void BPMNExporter::writeTextElement(std::string_view tag, const Text& text, const std::string& indent) {
  writeTextElement(tag, text ? std::string_view(*text) : std::string_view(), indent);
}

// Start tag, text and end tag share one line, so that no indentation becomes part of the content.
// The tag is not escaped and must be a valid XML name.
void BPMNExporter::writeTextElement(std::string_view tag, std::string_view text, const std::string& indent) {
  std::string& out = startPiece(joinBuffer_);
  out += indent;
  out += '<';
  out += tag;
  out += '>';
  XmlText::appendEscaped(out, text);
  out += "</";
  out += tag;
  out += ">\n";
  endPiece(out);
}

void BPMNExporter::writeDocumentation(std::string_view info, const std::string& indent) {
  // Empty text leaves the whole element out, unlike writeTextElement, which would write an empty
  // one.
  if (!info.empty()) writeTextElement("documentation", info, indent);
}

void BPMNExporter::writeDocumentation(const Text& info, const std::string& indent) {
  if (info) writeDocumentation(std::string_view(*info), indent);
}

// --- definitions, data stores, processes, lanes -----------------------------------

void BPMNExporter::exportDefinitions(const std::string& indent) {
  write({indent, "<definitions"});
  // The id is kept because it is needed twice: as the id of the definitions and as the end of the
  // target namespace, which gives each export a namespace of its own.
  std::string id = freshId();
  writeAttribute("id", id);
  writeAttribute("xmlns", kModelNamespace);
  writeAttribute("xmlns:xsd", kSchemaNamespace);
  writeAttribute("xmlns:xsi", kSchemaInstanceNamespace);
  writeAttribute("xmlns:morvanta", kExtensionNamespace);
  writeAttribute("targetNamespace", std::string(kExtensionNamespace) + "/definitions/" + id);
  write(">\n");
  std::string child = indent + "  ";
  // The order of these calls matters. Data stores come first because exportTask looks up their
  // ids, and processes come before the collaboration because it refers to mainProcessId and skips
  // groups already written. Diagrams come last because they draw what the earlier parts wrote.
  exportDataStores(child);
  exportProcesses(child);
  exportCollaboration(child);
  diagramExporter.exportDiagrams(child);
  write({indent, "</definitions>\n"});
}

void BPMNExporter::exportDataStores(const std::string& indent) {
  std::string child = indent + "  ";
  for (JSONElement* element : index_.tasksByType(process, Codes::DATA_STORAGE)) {
    std::string storeId = freshId();
    write({indent, "<dataStore"});
    writePlainAttribute("id", storeId);
    writeAttribute("name", element->name);
    write(">\n");
    writeDocumentation(element->info, child);
    write({child, "<dataState"});
    writePlainAttribute("id", freshId());
    write({"/>\n", indent, "</dataStore>\n"});
    // Filed under the element so that exportTask can write the dataStoreRef of the matching
    // reference. The id is moved away here, so it must not be used after this line.
    dataStoreIds[element] = std::move(storeId);
  }
}

void BPMNExporter::exportProcesses(const std::string& indent) {
  // The null pool stands for the main process, which takes the nodes outside the pools. It is
  // written even when the model has nothing but pools, and it sets mainProcessId.
  exportProcess(nullptr, indent);
  for (JSONElement* pool : index_.tasksByType(process, Codes::POOL)) exportProcess(pool, indent);
}

void BPMNExporter::exportProcess(const JSONElement* pool, const std::string& indent) {
  write({indent, "<process"});
  if (pool) {
    writePlainAttribute("id", getId(*pool));
    writeAttribute("name", pool->name);
  } else {
    // Kept in a member because exportParticipant for the main process writes it as processRef
    // later.
    mainProcessId = freshId();
    writePlainAttribute("id", mainProcessId);
    writeAttribute("name", process.name);
  }
  write(">\n");
  std::string child = indent + "  ";
  if (pool) exportLaneSet(*pool, child);
  // Nodes go before boundary events. exportTasks passes over nodes with an attachedToId, and
  // exportBoundaryEvents picks them up beside their hosts.
  exportTasks(pool, child);
  flowExporter.exportSequenceFlows(pool, child);
  exportBoundaryEvents(pool, child);
  flowExporter.exportAnnotations(pool, child);
  flowExporter.exportAssociations(pool, child);
  write({indent, "</process>\n"});
}

void BPMNExporter::exportLaneSet(const JSONElement& pool, const std::string& indent) {
  std::vector<JSONElement*> lanes = index_.lanes(pool);
  // A pool without lanes still gets a lane set, which is then empty.
  write({indent, "<laneSet"});
  writePlainAttribute("id", freshId());
  write(">\n");
  for (JSONElement* lane : lanes) {
    // Only lanes: another element that names the pool is written as a node,
    // and writing it here too would give the document two elements of one id.
    // For the same reason a lane goes with one of two pools sharing an id.
    if (lanePool(*lane) == &pool) exportLane(*lane, indent + "  ");
  }
  write({indent, "</laneSet>\n"});
}

void BPMNExporter::exportLane(const JSONElement& lane, const std::string& indent) {
  std::string child = indent + "  ";
  write({indent, "<lane"});
  writePlainAttribute("id", getId(lane));
  writeAttribute("name", lane.name);
  write(">\n");
  writtenElements.insert(&lane);
  writeDocumentation(lane.info, child);
  exportLaneTasks(lane, child);
  write({child, "<childLaneSet"});
  writePlainAttribute("id", freshId());
  write("/>\n");
  exportAttributes(lane, child);
  write({indent, "</lane>\n"});
}

void BPMNExporter::exportLaneTasks(const JSONElement& lane, const std::string& indent) {
  // The references come before the nodes themselves. getId gives the id now and exportTask repeats
  // it later, while isInDocument tells in advance whether the node will be written.
  for (JSONElement* element : index_.tasksInside(lane)) {
    // An unattached group is written in the collaboration, so a lane has no flow node to refer to.
    if (BPMNModelIndex::typeOf(*element) == Codes::GROUP) continue;
    // A boundary event that will be left out must not be named here.
    if (!isInDocument(*element)) continue;
    write({indent, "<flowNodeRef>", getId(*element), "</flowNodeRef>\n"});
  }
}

// --- collaboration ---------------------------------------------------------------

void BPMNExporter::exportCollaboration(const std::string& indent) {
  std::string child = indent + "  ";
  std::vector<JSONElement*> pools = index_.tasksByType(process, Codes::POOL);
  write({indent, "<collaboration"});
  collaborationId = freshId();
  writePlainAttribute("id", collaborationId);
  writeAttribute("name", process.name);
  write(">\n");
  for (JSONElement* pool : pools) exportParticipant(*pool, child);
  exportParticipant(child);
  for (const auto& binding : *process.bindings) {
    const auto [source, target] = index_.ends(*binding);
    // Message flows belong here and not to a process. exportIncomingOutgoing uses the same test to
    // keep them out of the node lists, so the two places must agree.
    if (source && target && flowExporter.isMessageFlow(*source, *target)) flowExporter.exportMessageFlow(*binding, indent);
  }
  for (JSONElement* group : index_.tasksByType(process, Codes::GROUP)) {
    // An attached group has been written as a boundary event already.
    if (wasWritten(*group)) continue;
    flowExporter.exportGroup(*group, child);
    writtenElements.insert(group);
  }
  write({indent, "</collaboration>\n"});
}

void BPMNExporter::exportParticipant(const JSONElement& pool, const std::string& indent) {
  write({indent, "<participant"});
  writePlainAttribute("id", getParticipantId(pool));
  writeAttribute("name", pool.name);
  // A pool without options, or without a value for this one, counts as expanded.
  bool collapsed = pool.options && pool.options->collapsed.value_or(false);
  // A collapsed pool gets no reference to its process, although exportProcesses writes that
  // process all the same.
  if (!collapsed) writePlainAttribute("processRef", getId(pool));
  write(">\n");
  writtenElements.insert(&pool);
  std::string child = indent + "  ";
  writeDocumentation(pool.info, child);
  exportAttributes(pool, child);
  write({indent, "</participant>\n"});
}

void BPMNExporter::exportParticipant(const std::string& indent) {
  write({indent, "<participant"});
  writePlainAttribute("id", freshId());
  writeAttribute("name", process.name);
  // Empty unless exportProcess has already run for the null pool, so the collaboration cannot be
  // written first.
  writePlainAttribute("processRef", mainProcessId);
  write({">\n", indent, "</participant>\n"});
}

// --- flow nodes ---------------------------------------------------------------------

std::string BPMNExporter::getElementTag(const JSONElement& element) {
  std::string_view tag = nameOf(kElementTags, BPMNModelIndex::typeOf(element));
  // A code without a row, such as 1, is written as a user task, so an unknown code still gives an
  // element.
  return std::string(tag.empty() ? std::string_view("userTask") : tag);
}

void BPMNExporter::exportTasks(const JSONElement* pool, const std::string& indent) {
  std::vector<JSONElement*> nodes = pool ? index_.tasksInside(*pool) : index_.tasksOutsidePools();
  // Data objects move to the front and the sort is stable, so the model's order is kept within
  // both halves: task A, data D1, task B, data D2 become D1, D2, A, B.
  std::stable_sort(nodes.begin(), nodes.end(), [](const JSONElement* a, const JSONElement* b) {
    return BPMNUtils::isDataObjectType(BPMNModelIndex::typeOf(*a)) &&
           !BPMNUtils::isDataObjectType(BPMNModelIndex::typeOf(*b));
  });
  for (JSONElement* node : nodes) {
    int type = BPMNModelIndex::typeOf(*node);
    // These three are written elsewhere: annotations by the flow exporter, groups in the
    // collaboration and attached nodes by exportBoundaryEvents.
    if (type == Codes::ANNOTATION || type == Codes::GROUP || hasText(node->attachedToId)) continue;
    // A node inside two overlapping pools goes with the first: a second copy
    // would repeat its id.
    if (wasWritten(*node)) continue;
    exportTask(*node, indent);
  }
}

void BPMNExporter::exportTask(const JSONElement& element, const std::string& indent) {
  const int type = BPMNModelIndex::typeOf(element);
  // The import reads an ad-hoc sub-process as a code 11 node with the
  // ad-hoc marker; written back as a call activity it would lose its kind.
  const bool adhocKind = type == Codes::SUBPROCESS_EMBEDDED || type == Codes::SUBPROCESS;
  // The tag is kept in a variable because the end tag at the bottom must repeat it.
  std::string tag = adhocKind && flag(optionsOf(element).adhoc, "adhoc") ? std::string("adHocSubProcess")
                                                                         : getElementTag(element);
  write({indent, "<", tag});
  writePlainAttribute("id", getId(element));
  // A node's name and info may be empty but not absent (the model's defaults
  // give both).
  const std::string& name = required(element.name, "the name of an element");
  if (!name.empty() && type != Codes::ANNOTATION && type != Codes::TEXT) writeAttribute("name", name);
  if (isOneOf(type, {Codes::DATA_COLLECTION, Codes::DATA_COLLECTION_INPUT, Codes::DATA_COLLECTION_OUTPUT})) {
    writeAttribute("isCollection", "true");
  }
  // The plain multiple events carry the same four definitions. This attribute is what tells a
  // reader that all of them have to occur and not just one.
  if (type == Codes::START_PARALLEL_MULTIPLE || type == Codes::INTERMEDIATE_PARALLEL_MULTIPLE) {
    writeAttribute("parallelMultiple", "true");
  }
  if (BPMNUtils::isStartType(type)) {
    // The model stores the opposite of the attribute, so noInterrupt set to true gives "false".
    writeAttribute("isInterrupting", flag(optionsOf(element).noInterrupt, "noInterrupt") ? "false" : "true");
  }
  if (type == Codes::GATEWAY_PARALLEL) {
    writeAttribute("gatewayDirection", flag(optionsOf(element).join, "join") ? "Converging" : "Mixed");
  }
  // The three kinds differ in two attributes. GATEWAY_EVENT_BASED gives false and Exclusive,
  // GATEWAY_EXCLUSIVE_EVENT_BASED gives true and Exclusive, and GATEWAY_PARALLEL_EVENT_BASED gives
  // true and Parallel.
  if (type == Codes::GATEWAY_EXCLUSIVE_EVENT_BASED || type == Codes::GATEWAY_PARALLEL_EVENT_BASED ||
      type == Codes::GATEWAY_EVENT_BASED) {
    writeAttribute("instantiate", type == Codes::GATEWAY_EVENT_BASED ? "false" : "true");
    writeAttribute("eventGatewayType", type == Codes::GATEWAY_PARALLEL_EVENT_BASED ? "Parallel" : "Exclusive");
  }
  if (type == Codes::GATEWAY_EXCLUSIVE || type == Codes::GATEWAY_INCLUSIVE) {
    // Without the join option these two are Diverging, whereas the parallel gateway above is
    // Mixed.
    writeAttribute("gatewayDirection", flag(optionsOf(element).join, "join") ? "Converging" : "Diverging");
  }
  if (type == Codes::DATA_STORAGE) {
    // Only root references have a top-level data store; an empty reference
    // would name nothing, so it is left out.
    auto store = dataStoreIds.find(&element);
    if (store != dataStoreIds.end()) writePlainAttribute("dataStoreRef", store->second);
  }
  if (type == Codes::SUBPROCESS_EVENTUAL) writeAttribute("triggeredByEvent", "true");
  write(">\n");
  // Marked before the body is written. exportTasks relies on the mark to skip a node that a second
  // pool also contains.
  writtenElements.insert(&element);

  std::string child = indent + "  ";
  writeDocumentation(std::string_view(required(element.info, "the info of an element")), child);
  if (type == Codes::DATA_OBJECT || type == Codes::DATA_COLLECTION) {
    write({child, "<dataState"});
    writePlainAttribute("id", freshId());
    write("/>\n");
  } else if (type == Codes::IMAGE) {
    writeTextElement("morvanta:ImageBlob", element.image, child);
  } else {
    if ((type == Codes::ANNOTATION || type == Codes::TEXT) && hasText(element.info)) {
      // For annotations and texts the info appears twice, as documentation and as the text that is
      // displayed.
      writeTextElement("text", element.info, child);
    }
    bool artifact = BPMNUtils::isArtifactType(type);
    if (!artifact) exportIncomingOutgoing(element, child);
    exportEventDefinition(element, child);
    exportLoopCharacteristics(element, child);
    if (!artifact) flowExporter.exportDataAssociations(element, child);
    // The body is written inside this element, and exportSubprocessBody calls exportTask again for
    // its nodes, so nested sub-processes are handled by recursion. Without a child model the
    // element simply has no body.
    if (isBodyCode(type) && element.childProcess) exportSubprocessBody(element, *element.childProcess, child);
  }
  exportAttributes(element, child);
  exportCustomElement(element, child);
  write({indent, "</", tag, ">\n"});
}

void BPMNExporter::exportIncomingOutgoing(const JSONElement& element, const std::string& indent) {
  auto listBindings = [&](const std::vector<JSONBinding*>& bindings, bool incoming) {
    for (JSONBinding* binding : bindings) {
      // The first connection of the pair is listed already, so a repeat would add a second entry
      // for the same two ends.
      if (isDuplicate(*binding)) continue;
      const Text& otherId = incoming ? binding->fromElementId : binding->toElementId;
      const auto [source, target] = index_.ends(*binding);
      JSONElement* other = incoming ? source : target;
      if (!other) {
        throw LintavoError("InvalidModel",
                           "a connection names an element that does not exist: " + otherId.value_or("(absent id)"));
      }
      // A connection to an artifact is not a sequence flow, so it has no place among the incoming
      // and outgoing flows.
      if (BPMNUtils::isArtifactType(BPMNModelIndex::typeOf(*other))) continue;
      // A flow to an element that the document leaves out is no flow of it.
      if (!isInDocument(*other)) continue;
      // A message flow is written in the collaboration; it is neither flow of
      // the node's process.
      if (index_.ownerOf(*binding) == &process &&
          (incoming ? flowExporter.isMessageFlow(*other, element) : flowExporter.isMessageFlow(element, *other))) {
        continue;
      }
      write({indent, incoming ? "<incoming>" : "<outgoing>", getId(*binding),
             incoming ? "</incoming>\n" : "</outgoing>\n"});
    }
  };
  // The index names its lists from the other side: sourceBindings holds the connections that end
  // at this element, whose other end is the source, and targetBindings holds those that leave it.
  listBindings(index_.sourceBindings(element), true);
  listBindings(index_.targetBindings(element), false);
}

void BPMNExporter::exportSubprocessBody(const JSONElement& element, const JSONProcess& body,
                                        const std::string& indent) {
  for (const auto& node : required(body.elements, "elements")) {
    // Pools inside a sub-process are left out. isInDocument has the same rule, so nothing refers
    // to them.
    if (BPMNModelIndex::typeOf(*node) == Codes::POOL) continue;
    if (hasText(node->attachedToId)) {
      // Unlike at process level, the event is written at its own place in the element list, which
      // may be before its host.
      exportBoundaryEvent(*node, indent);
    } else {
      exportTask(*node, indent);
    }
  }
  for (const auto& binding : required(body.bindings, "bindings")) {
    const auto [source, target] = index_.ends(*binding);
    if (!source || !target) {
      throw LintavoError("InvalidModel", "a connection inside a sub-process names an element that does not exist");
    }
    int s = BPMNModelIndex::typeOf(*source);
    int t = BPMNModelIndex::typeOf(*target);
    bool sourceData = BPMNUtils::isDataObjectType(s);
    bool targetData = BPMNUtils::isDataObjectType(t);
    // With no artifact at either end the connection is a sequence flow. Otherwise the four
    // conditions below choose what is written as the other kind. A connection that meets none of
    // them is not written here, for example one from a group that counts as an artifact to a data
    // object.
    if (!BPMNUtils::isArtifactType(s) && !BPMNUtils::isArtifactType(t)) {
      flowExporter.exportSequenceFlow(*binding, false, indent);
    } else if (s == Codes::ANNOTATION || t == Codes::ANNOTATION || (sourceData && targetData) ||
               (s == Codes::GROUP && !targetData) || (t == Codes::GROUP && !sourceData)) {
      flowExporter.exportSequenceFlow(*binding, true, indent);
    }
  }
  // Filed once the body has been written. A sub-process nested in this one was written by the loop
  // above, so it has been filed before its parent.
  subprocessDiagrams.put(&body, getId(element));
}

// --- event definitions, loop markers, boundary events ---------------------------------

void BPMNExporter::exportEventDefinition(const JSONElement& element, const std::string& indent) {
  std::string_view name = nameOf(kNodeDefinitions, BPMNModelIndex::typeOf(element));
  // The marker is not a tag name, so it has to be caught before the general branch, which would
  // write it as an element.
  if (name == kMultipleDefinitions) {
    exportFourDefinitions(indent);
  } else if (name == kConditionalDefinition) {
    // A conditional event goes its own way because its definition needs a condition inside, while
    // exportEventDefinition writes an empty element.
    exportEventCondition(indent);
  } else if (!name.empty()) {
    exportEventDefinition(name, indent);
  }
}

void BPMNExporter::exportEventDefinition(std::string_view definitionName, const std::string& indent) {
  write({indent, "<", definitionName});
  writePlainAttribute("id", freshId());
  // The BPMN schema requires a name on a link definition, so an empty one is written.
  if (definitionName == kLinkDefinition) writeAttribute("name", "");
  write("/>\n");
}

void BPMNExporter::exportFourDefinitions(const std::string& indent) {
  exportEventDefinition(kMessageDefinition, indent);
  exportEventDefinition(kTimerDefinition, indent);
  exportEventDefinition(kSignalDefinition, indent);
  exportEventCondition(indent);
}

void BPMNExporter::exportEventCondition(const std::string& indent) {
  write({indent, "<conditionalEventDefinition"});
  writePlainAttribute("id", freshId());
  write({">\n", indent, "    <condition"});
  writePlainAttribute("id", freshId());
  write({"/>\n", indent, "</conditionalEventDefinition>\n"});
}

void BPMNExporter::exportLoopCharacteristics(const JSONElement& element, const std::string& indent) {
  const JSONElementOptions& options = optionsOf(element);
  // The two markers exclude each other in the document, and multiInstance wins: an element with
  // both options set gets no standard loop.
  if (flag(options.multiInstance, "multiInstance")) {
    write({indent, "<multiInstanceLoopCharacteristics"});
    writeAttribute("isSequential", "false");
    write("/>\n");
  } else if (flag(options.loop, "loop")) {
    write({indent, "<standardLoopCharacteristics/>\n"});
  }
}

std::string_view BPMNExporter::getBoundaryEventTagName(const JSONElement& element) {
  std::string_view name = nameOf(kBoundaryDefinitions, BPMNModelIndex::typeOf(element));
  // The marker for several definitions is turned into an empty name so that it cannot be used as a
  // tag. An empty result can thus mean a multiple event as well as an unknown code, and
  // exportBoundaryEvent therefore tests the type first.
  return name == kMultipleDefinitions ? std::string_view() : name;
}

const JSONElement* BPMNExporter::boundaryHost(const JSONElement& event) const {
  const JSONElement* host = index_.findElement(event.attachedToId);
  // A host that is itself attached is refused. This also ends the mutual calls with isInDocument,
  // which asks for a host only when the node is attached: the host passed on below is not, so it
  // does not come back here.
  if (!host || hasText(host->attachedToId)) return nullptr;
  return isInDocument(*host) ? host : nullptr;
}

const JSONElement* BPMNExporter::lanePool(const JSONElement& lane) const {
  if (BPMNModelIndex::typeOf(lane) != Codes::LANE || index_.ownerOf(lane) != &process || !hasText(lane.poolId)) {
    return nullptr;
  }
  // The pool that the lane's poolId finds is the one the lane is stacked in
  // and drawn in; failing that, the first pool with that id.
  const JSONElement* named = index_.findElement(lane.poolId);
  if (named && index_.ownerOf(*named) == &process && BPMNModelIndex::typeOf(*named) == Codes::POOL) return named;
  // Reached when poolId leads to something other than a root pool, for instance an element of
  // another kind that carries the same id.
  for (const JSONElement* pool : index_.rootPools()) {
    if (pool->id == lane.poolId) return pool;
  }
  return nullptr;
}

bool BPMNExporter::isInDocument(const JSONElement& element) const {
  // Walk up through the sub-process elements whose bodies hold the element:
  // each of them must be written with its body.
  const JSONElement* node = &element;
  // A task in the body of a root sub-process takes two steps: the first finds the body and moves
  // to the sub-process element, the second finds the root model and answers. The bound ends the
  // walk, and a deeper element counts as not in the document.
  for (int depth = 0; depth <= kMaxModelDepth; ++depth) {
    const JSONProcess* model = index_.ownerOf(*node);
    if (!model) return false;
    const int type = BPMNModelIndex::typeOf(*node);
    // Matches exportSubprocessBody, which skips pools.
    if (model != &process && type == Codes::POOL) return false;
    if (hasText(node->attachedToId)) {
      // Boundary events have no body, so this happens at the first step only.
      const JSONElement* host = boundaryHost(*node);
      if (!host) return false;
      // At process level an event is written beside a host among the nodes.
      if (model == &process) {
        return index_.ownerOf(*host) == &process &&
               !isOneOf(BPMNModelIndex::typeOf(*host), {Codes::POOL, Codes::LANE});
      }
    }
    // At the root a lane needs a pool that will list it, since lanes are written only within lane
    // sets. Other kinds are in the document once the walk gets here.
    if (model == &process) return type != Codes::LANE || lanePool(*node) != nullptr;
    const JSONElement* parent = index_.parentOf(*model);
    // The parent must be written with its body. An attached parent is written by
    // exportBoundaryEvent, which writes no body, and other kinds of parent have their child model
    // ignored by exportTask.
    if (!parent || hasText(parent->attachedToId) || !isBodyCode(BPMNModelIndex::typeOf(*parent))) return false;
    node = parent;
  }
  return false;
}

void BPMNExporter::exportBoundaryEvents(const JSONElement* pool, const std::string& indent) {
  std::vector<JSONElement*> hosts = pool ? index_.tasksInside(*pool) : index_.tasksOutsidePools();
  // Hosts that share an id share one list of attached events. Each list is
  // resolved once, so that many hosts with one id do not make this quadratic.
  std::unordered_set<const std::vector<JSONElement*>*> resolvedLists;
  std::unordered_map<const JSONElement*, std::vector<JSONElement*>> eventsByHost;
  for (JSONElement* host : hosts) {
    const std::vector<JSONElement*>& attached = index_.attachedTasks(*host);
    // Lists are told apart by address, so hosts that share one list go through it once.
    if (resolvedLists.insert(&attached).second) {
      for (JSONElement* event : attached) {
        // The event is filed under the host its reference resolves to, which need not be the host
        // of this round when two share an id.
        if (const JSONElement* resolved = boundaryHost(*event)) eventsByHost[resolved].push_back(event);
      }
    }
    // The shared list is resolved at the first host that has it, so the resolved host cannot have
    // had its turn before its events are filed.
    const auto found = eventsByHost.find(host);
    if (found == eventsByHost.end()) continue;
    // Written once, beside the host its reference resolves to.
    for (JSONElement* event : found->second) {
      if (!wasWritten(*event)) exportBoundaryEvent(*event, indent);
    }
  }
}

void BPMNExporter::exportBoundaryEvent(const JSONElement& element, const std::string& indent) {
  // A boundary event whose host is not in the document would name nothing: left out.
  const JSONElement* host = boundaryHost(element);
  // exportLaneTasks asks isInDocument, which applies this same test, so no lane refers to an event
  // dropped here.
  if (!host) return;
  const int type = BPMNModelIndex::typeOf(element);
  std::string_view definition = getBoundaryEventTagName(element);
  write({indent, "<boundaryEvent"});
  writePlainAttribute("id", getId(element));
  writeAttribute("name", element.name);
  writePlainAttribute("attachedToRef", getId(*host));
  // Written only when it is false, because BPMN takes an absent cancelActivity as true.
  if (flag(optionsOf(element).noInterrupt, "noInterrupt")) writeAttribute("cancelActivity", "false");
  if (type == Codes::INTERMEDIATE_PARALLEL_MULTIPLE) writeAttribute("parallelMultiple", "true");
  write(">\n");
  writtenElements.insert(&element);
  // Decided by type, since getBoundaryEventTagName gives an empty name for these codes.
  if (type == Codes::INTERMEDIATE_PARALLEL_MULTIPLE || type == Codes::INTERMEDIATE_MULTIPLE_RECEIVE_EVENT) {
    exportFourDefinitions(indent);
  } else if (definition == kConditionalDefinition) {
    exportEventCondition(indent);
  } else if (!definition.empty()) {
    exportEventDefinition(definition, indent);
  }
  exportAttributes(element, indent + "  ");
  write({indent, "</boundaryEvent>\n"});
}

// --- extension blocks ----------------------------------------------------------------------

void BPMNExporter::exportAttributes(const JSONElement& element, const std::string& indent) {
  if (!element.attributes || element.attributes->empty()) return;
  std::string child = indent + "  ";
  write({indent, "<morvanta:CustomAttributes>\n"});
  // A name and its value are two neighbouring elements tied together by position alone, so they
  // must be written as a pair and in this order.
  for (const auto& entry : *element.attributes) {
    const JSONAttribute& attribute = required(entry, "a custom attribute");
    const std::string& name = required(attribute.name, "the name of a custom attribute");
    writeTextElement("morvanta:AttributeName", std::string_view(name), child);
    const std::string& value = required(attribute.value, "the value of a custom attribute");
    writeTextElement("morvanta:AttributeValue", std::string_view(value), child);
  }
  write({indent, "</morvanta:CustomAttributes>\n"});
}

std::map<std::string, std::string> BPMNExporter::getCustomAttributes(const JSONElement& element) {
  std::map<std::string, std::string> flags;
  // The type is tested first, so the marked option is not read for other kinds of element.
  if (BPMNModelIndex::typeOf(element) == Codes::GATEWAY_EXCLUSIVE && flag(optionsOf(element).marked, "marked")) {
    flags.emplace("marked", "true");
  }
  return flags;
}

void BPMNExporter::exportCustomElement(const JSONElement& element, const std::string& indent) {
  std::string_view customType = nameOf(kCustomElementTypes, BPMNModelIndex::typeOf(element));
  std::map<std::string, std::string> flags = getCustomAttributes(element);
  // Most kinds have neither a custom type nor a flag, and for them the whole block is left out
  // instead of being written empty.
  if (customType.empty() && flags.empty()) return;
  std::string child = indent + "  ";
  write({indent, "<morvanta:ExtensionElements>\n"});
  if (!customType.empty()) {
    write({child, "<morvanta:CustomElement"});
    writeAttribute("type", customType);
    write("/>\n");
  }
  for (const auto& [name, value] : flags) {
    write({child, "<morvanta:CustomAttribute"});
    writeAttribute("name", name);
    writeAttribute("value", value);
    write("/>\n");
  }
  write({indent, "</morvanta:ExtensionElements>\n"});
}
