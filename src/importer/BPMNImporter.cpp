// BPMNImporter.cpp - the import entry and what each element of a BPMN document means.
#include "importer/BPMNImporter.h"

#include <algorithm>
#include <istream>
#include <sstream>
#include <unordered_map>

#include "data/JSONProcess.h"
#include "importer/AsciiCase.h"
#include "importer/BPMNGenerator.h"
#include "importer/NumberText.h"
#include "importer/XmlSourceDecoder.h"
#include "util/BPMNUtils.h"
#include "util/Int32.h"
#include "util/Utf8.h"

namespace {

using TaskContext = BPMNContext::TaskContext;
using BoundaryEventContext = BPMNContext::BoundaryEventContext;

// Names with this prefix are compared whole, prefix included, in startTagOf, getTaskType and
// storeText. elementView is what leaves the prefix on.
constexpr std::string_view kMakerPrefix = "morvanta:";
// The limit limitTaskName hands to Utf8::utf16Prefix, so it is not a count of the bytes in the
// text.
constexpr std::size_t kNameUnits = 80;

// An absent attribute is not true, and the case of the word does not matter, so "TRUE" passes
// while "1" does not.
bool isTrue(const Text& value) { return value && equalsIgnoreCase(*value, "true"); }

bool isEmpty(const Text& text) { return !text || text->empty(); }

// ISO-8859-1 bytes of the text; "?" for characters beyond U+00FF and for
// malformed input.
std::string encodeLatin1(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t codePoint = Utf8::next(text, pos);
    // Each character yields exactly one byte: U+00E9, stored as C3 A9, becomes E9, and U+20AC
    // becomes "?". That replacement loses information, which charset relies on to notice that a
    // text does not survive the round trip.
    bytes += (codePoint == Utf8::kInvalid || codePoint > 0xFF) ? '?' : static_cast<char>(codePoint);
  }
  return bytes;
}

std::string decodeLatin1(std::string_view bytes) {
  std::string text;
  // Bytes from 80 upwards take two bytes in UTF-8, so twice the input length is the largest
  // result.
  text.reserve(bytes.size() * 2);
  // The cast to unsigned char keeps bytes from 80 upwards positive; where char is signed, E9 would
  // otherwise turn into a negative number and not into U+00E9.
  for (char byte : bytes) Utf8::append(text, static_cast<unsigned char>(byte));
  return text;
}

// UTF-8 bytes of the text: in memory it already is UTF-8; a malformed
// sequence cannot be encoded and becomes "?".
std::string encodeUtf8(std::string_view text) {
  if (Utf8::isValid(text)) return std::string(text);
  std::string bytes;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // next moves pos past what it read, so start and pos enclose one character, whose bytes are
    // copied unchanged.
    const std::size_t start = pos;
    if (Utf8::next(text, pos) == Utf8::kInvalid) {
      bytes += '?';
    } else {
      bytes.append(text.substr(start, pos - start));
    }
  }
  return bytes;
}

bool isAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The end of a line for the tag-stripping pattern: "." matches neither of
// \n, \r, U+0085, U+2028, U+2029. Returns the length of the terminator at
// pos, 0 when there is none.
std::size_t lineTerminatorAt(std::string_view text, std::size_t pos) {
  // The caller must pass a position inside the text. The longer comparisons below may run past the
  // end: compare shortens the piece to what is left, and a cut-off sequence then matches nothing.
  const char c = text[pos];
  if (c == '\n' || c == '\r') return 1;
  if (text.compare(pos, 2, "\xC2\x85") == 0) return 2;
  if (text.compare(pos, 3, "\xE2\x80\xA8") == 0 || text.compare(pos, 3, "\xE2\x80\xA9") == 0) return 3;
  return 0;
}

// Unlike most attributes read in this importer, a coordinate is mandatory: its absence ends the
// import with an error. The element name serves the message alone.
std::int32_t coordinate(const XmlAttributes& attributes, std::string_view name, std::string_view element) {
  const std::string* value = attributes.find(name);
  if (!value) {
    throw LintavoError("NumberFormat",
                       std::string(element) + " has no attribute \"" + std::string(name) + "\"");
  }
  return NumberText::parseCoordinate(*value);
}

// Event definitions that retype an event by the family of its code.
enum class Definition { Message, Conditional, Signal, Escalation, Compensate, Error, Cancel };

// Both markers are negative so that they cannot be mistaken for one of the codes in the tables
// below. The difference shows at the next definition: after kSame the node has its event flag set
// and the next one counts as a further definition, after kNone it still counts as the first.
constexpr int kSame = -1000;  // the code stays; the definition still counts
constexpr int kNone = -1001;  // nothing happens

// The code a first definition gives, by the family of the node's code.
struct FirstCodes {
  // The rows in firstCodes are filled by position, so the order of these members is part of the
  // table. The message row reads start 6, end 20, throwing 4, catching 105.
  int start;
  int end;
  int throwing;  // intermediate throw event
  int catching;  // intermediate catch event
  int neither;   // an intermediate code on a node read otherwise (a boundary event)
};

// These codes apply while the node has no definition yet. For a further one retypeNode picks a
// multiple code itself, and consults this table for a start event just to learn whether the
// definition means anything there.
constexpr FirstCodes firstCodes(Definition definition) {
  switch (definition) {
    case Definition::Message: return {6, 20, 4, 105, kSame};
    case Definition::Conditional: return {5, kSame, kSame, 106, kSame};
    case Definition::Signal: return {28, 29, 108, 13, kSame};
    case Definition::Escalation: return {42, 31, 109, kSame, kSame};
    case Definition::Compensate: return {40, 30, 113, kSame, kSame};
    case Definition::Error: return {41, 22, kNone, kNone, kNone};
    case Definition::Cancel: return {kNone, 21, kNone, kNone, kNone};
  }
  // Every enumerator returns above; this line gives the function a value for anything else
  // converted to the type.
  return {kNone, kNone, kNone, kNone, kNone};
}

// The code a definition gives a process-level boundary event.
constexpr int boundaryCode(Definition definition) {
  // This is not the catching column of firstCodes: escalation and compensation leave a catch
  // event's code alone but give a boundary event 109 and 113, and error and cancel, which do
  // nothing to a catch event, give 115 and 114.
  switch (definition) {
    case Definition::Message: return 105;
    case Definition::Conditional: return 106;
    case Definition::Signal: return 13;
    case Definition::Escalation: return 109;
    case Definition::Compensate: return 113;
    case Definition::Error: return 115;
    case Definition::Cancel: return 114;
  }
  return kNone;
}

// Timer, link and terminate definitions are not in the enumeration and yield nullopt. Callers that
// care about them have to test their names before coming here, as retypeNode and
// boundaryDefinitionCode do.
std::optional<Definition> definitionOf(std::string_view element) {
  if (element == "messageEventDefinition") return Definition::Message;
  if (element == "conditionalEventDefinition") return Definition::Conditional;
  if (element == "signalEventDefinition") return Definition::Signal;
  if (element == "escalationEventDefinition") return Definition::Escalation;
  if (element == "compensateEventDefinition") return Definition::Compensate;
  if (element == "errorEventDefinition") return Definition::Error;
  if (element == "cancelEventDefinition") return Definition::Cancel;
  return std::nullopt;
}

// What a start tag stands for, one value per branch of handleStartElement:
// a start tag is looked up once instead of being compared with dozens of
// names in turn.
enum class StartTag {
  // A new value needs both an entry in the table of startTagOf and a branch in handleStartElement.
  // Without the branch the tag would end up in startDiagramElement, which ignores names it does
  // not know.
  Definitions, Process, Lane, DataStore, PlainNode, CustomElement, CustomAttribute, DataObject,
  DataInputOutput, SubProcess, StartEvent, DataStoreReference, DataObjectReference, ComplexGateway,
  EventBasedGateway, IntermediateEvent, EventDefinition, MultiInstanceLoop, StandardLoop, BoundaryEvent,
  SequenceFlow, MessageFlow, Collaboration, Participant, Group, CategoryValue, DataAssociation, Other
};

StartTag startTagOf(std::string_view element) {
  // The table is built at the first call and kept. Its keys are views of string literals, which
  // live as long as the program, so nothing is copied. Matching is exact and case-sensitive, on
  // names elementView has already reduced.
  static const std::unordered_map<std::string_view, StartTag> kTags = {
      {"definitions", StartTag::Definitions},
      {"process", StartTag::Process},
      {"lane", StartTag::Lane},
      {"dataStore", StartTag::DataStore},
      // The node elements whose start tag makes a plain node of getTaskType's code.
      {"task", StartTag::PlainNode},
      {"userTask", StartTag::PlainNode},
      {"manualTask", StartTag::PlainNode},
      {"scriptTask", StartTag::PlainNode},
      {"businessRuleTask", StartTag::PlainNode},
      {"serviceTask", StartTag::PlainNode},
      {"sendTask", StartTag::PlainNode},
      {"receiveTask", StartTag::PlainNode},
      {"endEvent", StartTag::PlainNode},
      {"exclusiveGateway", StartTag::PlainNode},
      {"inclusiveGateway", StartTag::PlainNode},
      {"parallelGateway", StartTag::PlainNode},
      {"textAnnotation", StartTag::PlainNode},
      {"morvanta:Image", StartTag::PlainNode},
      {"morvanta:Text", StartTag::PlainNode},
      {"morvanta:CustomElement", StartTag::CustomElement},
      {"morvanta:CustomAttribute", StartTag::CustomAttribute},
      {"dataObject", StartTag::DataObject},
      {"dataInput", StartTag::DataInputOutput},
      {"dataOutput", StartTag::DataInputOutput},
      {"subProcess", StartTag::SubProcess},
      {"callActivity", StartTag::SubProcess},
      {"transaction", StartTag::SubProcess},
      {"adHocSubProcess", StartTag::SubProcess},
      {"startEvent", StartTag::StartEvent},
      {"dataStoreReference", StartTag::DataStoreReference},
      {"dataObjectReference", StartTag::DataObjectReference},
      {"complexGateway", StartTag::ComplexGateway},
      {"eventBasedGateway", StartTag::EventBasedGateway},
      {"intermediateCatchEvent", StartTag::IntermediateEvent},
      {"intermediateThrowEvent", StartTag::IntermediateEvent},
      {"messageEventDefinition", StartTag::EventDefinition},
      {"conditionalEventDefinition", StartTag::EventDefinition},
      {"signalEventDefinition", StartTag::EventDefinition},
      {"escalationEventDefinition", StartTag::EventDefinition},
      {"compensateEventDefinition", StartTag::EventDefinition},
      {"errorEventDefinition", StartTag::EventDefinition},
      {"cancelEventDefinition", StartTag::EventDefinition},
      {"timerEventDefinition", StartTag::EventDefinition},
      {"linkEventDefinition", StartTag::EventDefinition},
      {"terminateEventDefinition", StartTag::EventDefinition},
      {"multiInstanceLoopCharacteristics", StartTag::MultiInstanceLoop},
      {"standardLoopCharacteristics", StartTag::StandardLoop},
      {"boundaryEvent", StartTag::BoundaryEvent},
      {"sequenceFlow", StartTag::SequenceFlow},
      {"association", StartTag::SequenceFlow},
      {"messageFlow", StartTag::MessageFlow},
      {"collaboration", StartTag::Collaboration},
      {"participant", StartTag::Participant},
      {"group", StartTag::Group},
      {"categoryValue", StartTag::CategoryValue},
      {"dataInputAssociation", StartTag::DataAssociation},
      {"dataOutputAssociation", StartTag::DataAssociation},
  };
  const auto found = kTags.find(element);
  // Other covers diagram elements as well as those that matter through their text, such as
  // incoming or documentation. For these handleStartElement takes the id straight from the
  // attributes.
  return found == kTags.end() ? StartTag::Other : found->second;
}

// Used for the second and later definitions of catching and boundary events. A signal followed by
// a timer on a process-level boundary event goes from 13 to 112, or to 110 when the event is
// marked parallel.
int multiCode(bool parallelMultiple) { return parallelMultiple ? 110 : 112; }

// The code a first definition gives a boundary event; none for the link and
// terminate definitions, which mean nothing to one.
std::optional<int> boundaryDefinitionCode(std::string_view element) {
  // The timer comes first because definitionOf does not know it and would report it as
  // meaningless.
  if (element == "timerEventDefinition") return BPMNConstants::TIMER;
  if (const std::optional<Definition> definition = definitionOf(element)) return boundaryCode(*definition);
  return std::nullopt;
}

// Modelling tools name the reference that the diagram shows, often leaving
// the data object or data store it stands for unnamed.
Text referenceName(const Text& ownName, const Text& referredName) {
  // An empty name of its own counts as no name, so a reference written with name="" still shows
  // the name of what it refers to.
  return ownName && !ownName->empty() ? ownName : referredName;
}

}  // namespace

BPMNImporter::NoBPMNDocumentException::NoBPMNDocumentException()
    : LintavoError("NoBPMNDocument", "Content does not correspond to a BPMN document") {}

BPMNImporter::BPMNImporter(ExceptionHandler& handler) : AbstractDataImporter(handler) {}

BPMNImporter::~BPMNImporter() = default;

// ---------------------------------------------------------------------------
// Entry

namespace {

// The stream's bytes, a piece at a time.
XmlSourceDecoder::ByteSource streamSource(std::istream& reader) {
  // The source keeps a reference to the stream, which must outlive it. A short read at the end of
  // the input sets the stream's fail state but not bad, so it is no error: gcount reports the
  // bytes that did arrive, and 0 once nothing is left.
  return [&reader](char* buffer, std::size_t capacity) {
    reader.read(buffer, static_cast<std::streamsize>(capacity));
    if (reader.bad()) throw LintavoError("ReadError", "the BPMN input could not be read");
    return static_cast<std::size_t>(reader.gcount());
  };
}

}  // namespace

// The static entries create an importer for a single document, so stacks, tables and the id pool
// start empty and nothing carries over from an earlier import.
std::unique_ptr<JSONProcess> BPMNImporter::importProcess(std::istream& reader, ExceptionHandler& handler) {
  BPMNImporter importer(handler);
  return importer.importProcess(reader);
}

std::unique_ptr<JSONProcess> BPMNImporter::importProcess(std::string bytes, ExceptionHandler& handler) {
  BPMNImporter importer(handler);
  return importer.importProcess(std::move(bytes));
}

std::unique_ptr<JSONProcess> BPMNImporter::importProcess(const XmlSourceDecoder::ByteSource& source,
                                                         ExceptionHandler& handler) {
  BPMNImporter importer(handler);
  // parse gives up the record tree and generate consumes it, so the importer holds no part of the
  // model it returns.
  return generate(importer.parse(source));
}

std::unique_ptr<JSONProcess> BPMNImporter::importProcess(std::istream& reader) {
  return generate(parse(reader));
}

std::unique_ptr<JSONProcess> BPMNImporter::importProcess(std::string bytes) {
  return generate(parse(std::move(bytes)));
}

// Takes the result by value because it uses it up. The inner block ends the generator's life
// before the context it was built on is released; joining the two scopes would leave the generator
// alive beside a destroyed context.
std::unique_ptr<JSONProcess> BPMNImporter::generate(ParseResult result) {
  std::unique_ptr<JSONProcess> model;
  {
    BPMNGenerator generator(*result.context);
    generator.setVendor(result.vendor);
    model = generator.generateJSONProcess();
  }
  // The model owns all it keeps of the parse records: they go before the
  // alignment adds its own tables.
  result.context.reset();
  // Checked before the alignment, which dereferences the model.
  if (!model) throw LintavoError("InternalError", "the generation made no model");
  BPMNUtils::alignElements(*model);
  return model;
}

BPMNImporter::ParseResult BPMNImporter::parse(std::istream& reader, ExceptionHandler& handler) {
  BPMNImporter importer(handler);
  return importer.parse(reader);
}

BPMNImporter::ParseResult BPMNImporter::parse(std::istream& reader) {
  return parse(streamSource(reader));
}

BPMNImporter::ParseResult BPMNImporter::parse(const XmlSourceDecoder::ByteSource& source) {
  // The decoder calls the sink once per decoded piece, so the text reaches the parser without
  // being collected into one string first. source is captured by reference, which suffices because
  // it is used within this call.
  parsePieces([&source](const TextSink& sink) { XmlSourceDecoder::decodePieces(source, XmlSourceDecoder::kPieceSize, sink); });
  return takeResult();
}

// The base class is named explicitly in the call below because the parse overloads of this class
// hide the inherited one.
BPMNImporter::ParseResult BPMNImporter::parse(std::string bytes) {
  // Bytes that already are UTF-8 are decoded in their own storage.
  AbstractDataImporter::parse(XmlSourceDecoder::decode(std::move(bytes)));
  return takeResult();
}

// Ends a parse by moving the record tree out, which leaves context_ null. If no definitions tag
// was seen there is no tree, and an empty one is handed out instead, so generate can dereference
// the context without a test.
BPMNImporter::ParseResult BPMNImporter::takeResult() {
  ids_.clear();
  ParseResult result;
  result.context = context_ ? std::move(context_) : std::make_unique<BPMNContext>();
  result.vendor = vendor_;
  return result;
}

// ---------------------------------------------------------------------------
// Text operations

std::string BPMNImporter::convert(std::string_view text, std::string_view from, std::string_view to) {
  const std::string bytes = from == "ISO-8859-1" ? encodeLatin1(text) : encodeUtf8(text);
  if (to == "ISO-8859-1") return decodeLatin1(bytes);
  // Bytes taken from ISO-8859-1 need not form UTF-8, a lone E9 for instance, so they are repaired
  // before they become a text.
  return Utf8::isValid(bytes) ? bytes : Utf8::repaired(bytes);
}

// Returns the first name whose conversion to UTF-8 and back reproduces the text. U+00C3 U+00A9
// survives as ISO-8859-1 by way of U+00E9. A lone U+00E9 does not, because its byte E9 is
// malformed UTF-8 and gets repaired into something else.
std::string BPMNImporter::charset(std::string_view text, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string there = convert(text, name, "UTF-8");
    if (convert(there, "UTF-8", name) == text) return name;
  }
  return "UTF-8";
}

std::string BPMNImporter::toUTF8(const Text& text) {
  if (!text) return std::string();
  // Plain ASCII reads the same in both character sets.
  if (isAscii(*text)) return *text;
  // Undoes text that was encoded to UTF-8 twice; correctly encoded text normally fails the first
  // test and stays as it is. ISO-8859-1 has to come first in the list: well-formed text always
  // survives the UTF-8 round trip, so with the order reversed nothing would ever be repaired.
  if (charset(*text, {"ISO-8859-1", "UTF-8"}) == "ISO-8859-1") return convert(*text, "ISO-8859-1", "UTF-8");
  return *text;
}

std::string BPMNImporter::limitTaskName(std::string_view text) {
  return std::string(Utf8::utf16Prefix(text, kNameUnits));
}

// Drops everything from a "<" to the nearest ">" on the same line and keeps the rest: "a<b>c</b>"
// becomes "ac", and "1<2" followed by a line end stays whole. Entities and the content between
// tags are left as they are.
std::string BPMNImporter::stripTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] != '<') {
      out += text[pos++];
      continue;
    }
    // The nearest ">" on the same line closes the tag.
    std::size_t scan = pos + 1;
    // The loop below stops at a ">", at a line end or at the end of the text; the test after it
    // tells the first case from the other two.
    std::size_t terminator = 0;
    while (scan < text.size() && text[scan] != '>' && (terminator = lineTerminatorAt(text, scan)) == 0) ++scan;
    if (scan < text.size() && text[scan] == '>') {
      pos = scan + 1;
    } else {
      // No tag closes on this line, so no "<" before the scan's stop does
      // either: keep them all.
      out.append(text.substr(pos, scan - pos));
      // Continuing at the stop avoids scanning the same line again for each further "<", which
      // keeps the work linear. A line terminator found there is copied by the next rounds as
      // ordinary text.
      pos = scan;
    }
  }
  return out;
}

std::string BPMNImporter::elementName(const std::string& qName) { return std::string(elementView(qName)); }

// The result points into qName, so it may not outlive that string. "bpmn:task" gives "task", a
// name without a colon comes back whole, "a:b:c" gives "b", and "a:" throws.
std::string_view BPMNImporter::elementView(std::string_view qName) {
  // Names are short and this runs for every tag, so plain scans serve
  // better than the library's searches.
  std::size_t colon = 0;
  while (colon < qName.size() && qName[colon] != ':') ++colon;
  if (colon == qName.size()) return qName;
  // Comparing the colon's position with the prefix length first spares the string comparison for
  // nearly every other prefix. Names such as morvanta:Text keep their prefix and so cannot be
  // confused with the plain element text.
  if (colon + 1 == kMakerPrefix.size() && qName.starts_with(kMakerPrefix)) return qName;
  // Split at every ":", dropping empty segments at the end; the second one
  // names the element.
  std::size_t end = colon + 1;
  while (end < qName.size() && qName[end] != ':') ++end;
  // Nothing but colons after the prefix means there is no second segment at all. If something
  // follows later, as in "a::b", the second segment exists and is empty, and an empty name is
  // returned.
  if (end == colon + 1 && qName.find_first_not_of(':', end) == std::string_view::npos) {
    throw LintavoError("InvalidName", "the element name \"" + std::string(qName) + "\" has no local part");
  }
  return qName.substr(colon + 1, end - colon - 1);
}

int BPMNImporter::getTaskType(std::string_view name) {
  // Pairs an element name with its code. The names are matched exactly, so maker elements appear
  // here with their prefix.
  struct Row {
    std::string_view name;
    int code;
  };
  static constexpr Row kRows[] = {
      {"task", ABSTRACT},
      {"manualTask", MANUAL},
      {"scriptTask", SCRIPT},
      {"businessRuleTask", BUSINESS_RULE},
      {"sendTask", SEND_MESSAGE},
      {"receiveTask", RECEIVE_MESSAGE},
      {"endEvent", END},
      {"startEvent", START},
      {"subProcess", SUBPROCESS_EMBEDDED},
      {"callActivity", SUBPROCESS},
      {"serviceTask", WEB_SERVICE},
      {"morvanta:Image", IMAGE},
      {"morvanta:Text", TEXT},
      {"transaction", SUBPROCESS_TRANSACTIONAL},
      {"exclusiveGateway", GATEWAY_EXCLUSIVE},
      {"inclusiveGateway", GATEWAY_INCLUSIVE},
      {"parallelGateway", GATEWAY_PARALLEL},
      {"group", GROUP},
      {"textAnnotation", ANNOTATION},
      {"dataObject", DATA_OBJECT},
      {"dataObjectReference", DATA_OBJECT},
      {"messageEventDefinition", DATA_OBJECT},
      {"dataInput", DATA_INPUT},
      {"dataOutput", DATA_OUTPUT},
      {"dataStoreReference", DATA_STORAGE},
      {"timerEventDefinition", TIMER},
  };
  for (const Row& row : kRows) {
    if (row.name == name) return row.code;
  }
  // userTask has no row and gets its code here, whereas the element task is listed and gets
  // ABSTRACT. Elements whose code depends on attributes, such as the event-based gateway, do not
  // come through this table.
  return TASK;
}

// TASK doubles as "nothing recognised": the caller leaves the node's type alone when it gets it,
// so an unknown custom type never overwrites the code the BPMN element gave.
int BPMNImporter::getCustomElementType(const Text& type) {
  if (!type) return TASK;
  if (*type == "transaction") return TRANSACTION;
  if (*type == "invokeApplication") return INVOCATION_APPLICATION;
  if (*type == "dataInput") return DATA_INPUT;
  if (*type == "dataOutput") return DATA_OUTPUT;
  if (*type == "dataCollectionInput") return DATA_COLLECTION_INPUT;
  if (*type == "dataCollectionOutput") return DATA_COLLECTION_OUTPUT;
  return TASK;
}

void BPMNImporter::handleCustomAttribute(TaskContext& task, std::string_view name, std::string_view value) {
  // Names other than "marked" are ignored. For "marked", any value but true clears the mark.
  if (equalsIgnoreCase(name, "marked")) task.setMarked(equalsIgnoreCase(value, "true"));
}

// ---------------------------------------------------------------------------
// Open records

void BPMNImporter::pushNode(TaskContext& task, bool container) {
  nodeStack_.push_back({&task, nullptr, container, getDepth()});
  pushOwner(OpenOwner::Kind::Node, task);
}

void BPMNImporter::pushOwner(OpenOwner::Kind kind, BPMNContext::ElementContext& record) {
  // Lanes, groups and participants are pushed here alone and not on nodeStack_, so an open lane
  // does not make noCurrentTask refuse a node.
  ownerStack_.push_back({kind, &record, getDepth()});
}

void BPMNImporter::pushSubProcess(BPMNContext::SubProcessContext& subProcess) {
  // From here until the end tag at this depth, addTask and the sequence flows write into this
  // record instead of the process.
  subProcessStack_.push_back({&subProcess, getDepth()});
}

const BPMNImporter::OpenNode* BPMNImporter::innermostNode() const {
  return nodeStack_.empty() ? nullptr : &nodeStack_.back();
}

const BPMNImporter::OpenNode* BPMNImporter::parentNode() const {
  const OpenNode* node = innermostNode();
  // A direct child lies exactly one level below its node. With a task at depth 4, its incoming
  // element at depth 5 finds it, while an element at depth 6 inside some wrapper does not.
  return node && node->depth + 1 == getDepth() ? node : nullptr;
}

TaskContext* BPMNImporter::parentTask() const {
  const OpenNode* node = parentNode();
  // Null also when the parent is a process-level boundary event, whose entry has no task.
  return node ? node->task : nullptr;
}

// True outside any node and directly inside a container such as an expanded sub-process. It is
// false anywhere inside a plain task, which keeps a data input nested in a task's own
// specification from becoming a node of the diagram.
bool BPMNImporter::noCurrentTask() const {
  const OpenNode* node = innermostNode();
  return !node || (node->container && node->depth + 1 == getDepth());
}

BPMNContext::SubProcessContext* BPMNImporter::openSubProcess() const {
  return subProcessStack_.empty() ? nullptr : subProcessStack_.back().subProcess;
}

TaskContext& BPMNImporter::addTask(const Text& id, const Text& name, int type) {
  // The innermost open sub-process takes the node, otherwise the process does. The empty text and
  // false fill the arguments that startBoundaryEvent uses for the host and the cancel setting.
  // Every node added to a sub-process here is indexed, because findHostSubProcess looks hosts up
  // by that index alone.
  if (BPMNContext::SubProcessContext* subProcess = openSubProcess()) {
    indexSubProcessNode(id, *subProcess);
    return subProcess->addTask(id, name, type, std::string(), false);
  }
  if (!currentProcessContext_) throw LintavoError("InternalError", "a node outside any process");
  return currentProcessContext_->addTask(id, name, type);
}

void BPMNImporter::indexSubProcessNode(const Text& id, BPMNContext::SubProcessContext& subProcess) {
  std::vector<BPMNContext::SubProcessContext*>& holders = subProcessesByNode_[id];
  // Only a repetition directly after itself is suppressed. If two sub-processes take turns with
  // the same id the list can read A, B, A, which is why findHostSubProcess compares the entries
  // and not their number.
  if (holders.empty() || holders.back() != &subProcess) holders.push_back(&subProcess);
}

// Finds the sub-process holding the activity a boundary event is attached to. An open process is
// required. The index keeps bare pointers that are followed here, so the records it lists must
// stay alive until parsing ends.
BPMNContext::SubProcessContext* BPMNImporter::findHostSubProcess(const Text& host) {
  auto found = subProcessesByNode_.find(host);
  if (found == subProcessesByNode_.end()) return nullptr;
  // Records that a repeated id replaced, or that belong to a process already
  // closed, never hold the host again: drop them, so that each one is looked
  // at once however many boundary events name the host.
  std::vector<BPMNContext::SubProcessContext*>& candidates = found->second;
  std::erase_if(candidates, [&](BPMNContext::SubProcessContext* candidate) {
    return currentProcessContext_->getSubs().get(candidate->getId()) != candidate ||
           !candidate->getTasks().contains(host);
  });
  if (candidates.empty()) return nullptr;
  BPMNContext::SubProcessContext* first = candidates.front();
  // With one distinct holder left the answer is known without walking the process's whole table of
  // sub-processes.
  if (std::ranges::all_of(candidates, [&](auto* candidate) { return candidate == first; })) return first;
  // Several sub-processes hold the host: the first in table order wins.
  for (auto& [subId, subProcess] : currentProcessContext_->getSubs()) {
    if (subProcess->getTasks().contains(host)) return subProcess.get();
  }
  return first;
}

// ---------------------------------------------------------------------------
// Start tags

void BPMNImporter::handleStartElement(const std::string& qName, const XmlAttributes& attributes) {
  // A new element begins a new text, so handleTextElement may store again.
  textStored_ = false;
  const std::string_view element = elementView(qName);
  const StartTag tag = startTagOf(element);
  // Diagram shapes and edges and the elements read for nothing but their
  // text have ids nothing refers to: they skip the pool.
  const Text id = tag == StartTag::Other ? attributes.get("id") : ids_.get(attributes.find("id"));
  // The prefix has already been removed, so "bpmn:definitions" qualifies as well as "definitions".
  // Any other root is rejected before a record is made.
  if (firstElement_) {
    if (tag != StartTag::Definitions) throw NoBPMNDocumentException();
    firstElement_ = false;
  }
  // Names repeat (flow labels above all), so they share one text each too.
  auto nodeName = [&] {
    // The name is computed on demand, since many tags have none or ignore it. A missing name is
    // treated as an empty text, not as an absent one.
    const std::string* name = attributes.find("name");
    if (!name) return ids_.get(std::string_view());
    // Plain ASCII needs no repair, and the cut reads it in place.
    if (isAscii(*name)) return ids_.get(limitTaskName(*name));
    // Repair comes before the cut, because repairing shortens the text: a pair such as U+00C3
    // U+00A9 counts as two units before and as one afterwards.
    return ids_.get(limitTaskName(toUTF8(*name)));
  };
  // Both flags describe the state before this tag. The branches test them because a node needs an
  // open process and most other records need a tree.
  const bool process = static_cast<bool>(currentProcessContext_);
  const bool context = context_ != nullptr;

  if (tag == StartTag::Definitions) {
    startDefinitions();
  } else if (tag == StartTag::Process) {
    // Each record opened with getDepth() is closed by the end tag at the same depth, so no branch
    // here needs a counterpart naming its end tag.
    if (context) currentProcessContext_.open(context_->addProcessContext(id), getDepth());
  } else if (tag == StartTag::Lane) {
    if (process) pushOwner(OpenOwner::Kind::Lane, currentProcessContext_->addLane(id, nodeName()));
  } else if (tag == StartTag::DataStore) {
    if (context) {
      // A later data store with the same id replaces the name of the earlier one. The id is held
      // open so that readDocumentation can file the store's documentation under it.
      const auto entry = dataStoreNames_.insert_or_assign(id, *nodeName()).first;
      currentDataStoreId_.open(entry->first, getDepth());
    }
  } else if (tag == StartTag::PlainNode) {
    if (process) startNode(id, nodeName(), getTaskType(element));
  } else if (tag == StartTag::CustomElement) {
    // The innermost node at any depth is taken, not the direct parent, so the element may sit
    // inside wrappers such as extensionElements. morvanta:CustomAttribute is handled the same way.
    const OpenNode* node = innermostNode();
    if (context && node && node->task) {
      const int type = getCustomElementType(attributes.get("type"));
      if (type != TASK) node->task->setType(type);
    }
  } else if (tag == StartTag::CustomAttribute) {
    const OpenNode* node = innermostNode();
    const Text name = attributes.get("name");
    const Text value = attributes.get("value");
    if (context && node && node->task && !isEmpty(name) && !isEmpty(value)) {
      handleCustomAttribute(*node->task, *name, *value);
    }
  } else if (tag == StartTag::DataObject) {
    if (context && process) startDataObject(id, nodeName(), attributes);
  } else if (tag == StartTag::DataInputOutput) {
    if (process && noCurrentTask()) {
      const bool collection = isTrue(attributes.get("isCollection"));
      const int type = element == "dataInput" ? (collection ? DATA_COLLECTION_INPUT : DATA_INPUT)
                                              : (collection ? DATA_COLLECTION_OUTPUT : DATA_OUTPUT);
      startNode(id, nodeName(), type);
    }
  } else if (tag == StartTag::SubProcess) {
    if (process) startSubProcess(element, id, nodeName(), attributes);
  } else if (tag == StartTag::StartEvent) {
    if (process) {
      TaskContext& node = addTask(id, nodeName(), START);
      pushNode(node, false);
      if (isTrue(attributes.get("parallelMultiple"))) {
        node.setType(START_PARALLEL_MULTIPLE);
        // The flag is kept besides the code because the first definition may replace the code;
        // retypeNode reads the flag to choose START_PARALLEL_MULTIPLE over START_MULTIPLE for a
        // further one.
        node.setParallelMultiple(true);
      }
      const Text interrupting = attributes.get("isInterrupting");
      // Only an explicit "false" marks the event. A missing attribute leaves the option as it was.
      if (interrupting && equalsIgnoreCase(*interrupting, "false")) node.getElement().options->noInterrupt = true;
    }
  } else if (tag == StartTag::DataStoreReference) {
    if (process) {
      const Text ref = ids_.get(attributes.find("dataStoreRef"));
      std::string storeName;
      if (!isEmpty(ref)) {
        // Names and documentation come from what has been read so far, so a store contributes to
        // this node when it stands before the reference in the document.
        auto found = dataStoreNames_.find(ref);
        if (found != dataStoreNames_.end()) storeName = limitTaskName(toUTF8(found->second));
      }
      TaskContext& node = addTask(id, referenceName(nodeName(), Text(storeName)), DATA_STORAGE);
      pushNode(node, false);
      if (!isEmpty(ref)) {
        auto documentation = dataStoreDocumentation_.find(ref);
        if (documentation != dataStoreDocumentation_.end()) node.getElement().info = documentation->second;
      }
    }
  } else if (tag == StartTag::DataObjectReference) {
    if (process) startDataObjectReference(id, nodeName(), attributes);
  } else if (tag == StartTag::ComplexGateway) {
    if (process) startNode(id, nodeName(), GATEWAY_COMPLEX);
  } else if (tag == StartTag::EventBasedGateway) {
    if (process) startEventBasedGateway(id, nodeName(), attributes);
  } else if (tag == StartTag::IntermediateEvent) {
    if (process && noCurrentTask()) {
      TaskContext& node = addTask(id, nodeName(), INTERMEDIATE_NONE);
      pushNode(node, false);
      // These two flags pick the column of firstCodes later on. Until a definition arrives the
      // node stays INTERMEDIATE_NONE.
      node.setCatchEvent(element == "intermediateCatchEvent");
      node.setThrowEvent(element == "intermediateThrowEvent");
      if (isTrue(attributes.get("parallelMultiple"))) node.setParallelMultiple(true);
    }
  } else if (tag == StartTag::EventDefinition) {
    startEventDefinition(element);
  } else if (tag == StartTag::MultiInstanceLoop) {
    // Loop markers count when written directly in the activity; under a boundary event or deeper
    // down parentTask returns null and they are ignored.
    if (TaskContext* node = parentTask()) node->setMultipleInstance(true);
  } else if (tag == StartTag::StandardLoop) {
    if (TaskContext* node = parentTask()) node->getElement().options->loop = true;
  } else if (tag == StartTag::BoundaryEvent) {
    if (process) startBoundaryEvent(id, attributes);
  } else if (tag == StartTag::SequenceFlow) {
    if (process) {
      const Text source = ids_.get(attributes.find("sourceRef"));
      const Text target = ids_.get(attributes.find("targetRef"));
      // A flow is filed with the innermost open sub-process, like the nodes written beside it.
      // Associations take this path too. The ends are stored as ids, so they may name nodes that
      // have not been read yet.
      if (BPMNContext::SubProcessContext* subProcess = openSubProcess()) {
        subProcess->addBinding(id, nodeName(), source, target);
      } else {
        currentProcessContext_->addBinding(id, nodeName(), source, target);
      }
    }
  } else if (tag == StartTag::MessageFlow) {
    if (context && !process && currentCollaboration_) {
      const Text typeText = attributes.get("messageType");
      // A missing or empty message type counts as 0; any other text has to pass parseInt32.
      const int type = isEmpty(typeText) ? 0 : NumberText::parseInt32(*typeText);
      currentCollaboration_->addMessageFlow(id, nodeName(), ids_.get(attributes.find("sourceRef")),
                                            ids_.get(attributes.find("targetRef")), type);
    }
  } else if (tag == StartTag::Collaboration) {
    // The collaboration has to stand outside processes and diagrams. Participants and message
    // flows in turn need it open, so they are ignored elsewhere.
    if (context && !process && !currentDiagram_) {
      currentCollaboration_.open(context_->addColaborationContext(id, nodeName()), getDepth());
    }
  } else if (tag == StartTag::Participant) {
    if (context && !process && currentCollaboration_) startParticipant(id, nodeName(), attributes);
  } else if (tag == StartTag::Group) {
    BPMNContext::GroupContext* group = nullptr;
    // The two conditions exclude each other through process: a group belongs either to the open
    // collaboration or to the tree's process groups. Where neither holds, inside a task for
    // example, nothing is recorded.
    if (context && currentCollaboration_ && !process) group = &currentCollaboration_->addGroup(id);
    if (context && process && noCurrentTask()) group = &context_->addProcessGroup(id);
    if (group) {
      // Just the id is stored. The text it stands for is collected separately in categoryValues,
      // so the two may come in either order.
      group->categoryValueRef = ids_.get(attributes.find("categoryValueRef"));
      currentGroup_.open(*group, getDepth());
      pushOwner(OpenOwner::Kind::Group, *currentGroup_);
    }
  } else if (tag == StartTag::CategoryValue) {
    const Text value = attributes.get("value");
    if (context && id && value) context_->categoryValues[*id] = limitTaskName(toUTF8(value));
  } else if (tag == StartTag::DataAssociation) {
    TaskContext* node = parentTask();
    if (node && process) {
      // The node around the association is one of its ends: the target of an input, the source of
      // an output. The opposite end arrives later as the text of a sourceRef or targetRef element,
      // which storeText writes into this open record.
      currentAssociation_.open(currentProcessContext_->addBinding(id), getDepth());
      if (element == "dataInputAssociation") {
        currentAssociation_->setTargetRef(node->getId());
      } else {
        currentAssociation_->setSourceRef(node->getId());
      }
    }
  } else {
    startDiagramElement(element, id, attributes);
  }
}

void BPMNImporter::startDefinitions() {
  // Records of the earlier tree may still be open; keep it alive.
  if (context_) replacedContexts_.push_back(std::move(context_));
  // A further definitions tag starts over with an empty tree. takeResult hands out this one alone,
  // so records of earlier trees do not reach the model.
  context_ = std::make_unique<BPMNContext>();
}

void BPMNImporter::startNode(const Text& id, const Text& name, int type) {
  pushNode(addTask(id, name, type), false);
}

void BPMNImporter::startDataObject(const Text& id, const Text& name, const XmlAttributes& attributes) {
  const int type = isTrue(attributes.get("isCollection")) ? DATA_COLLECTION : DATA_OBJECT;
  auto pending = pendingDataObjectReferences_.find(id);
  // Without waiting references the data object is an ordinary node under its own id, and a
  // reference that follows may take its place.
  if (pending == pendingDataObjectReferences_.end()) {
    TaskContext& node = addTask(id, name, type);
    pushNode(node, false);
    openDataObject_ = &node;
    return;
  }
  // Each reference read before the data object gets a node of its own,
  // under the reference's id; the first one takes the data object's children.
  const std::vector<PendingReference> references = std::move(pending->second);
  // The list was moved out first because erasing destroys the entry it lived in.
  pendingDataObjectReferences_.erase(pending);
  const bool inProcessTable = openSubProcess() == nullptr;
  TaskContext& node = addTask(references.front().id, referenceName(references.front().name, name), type);
  pushNode(node, false);
  openDataObject_ = &node;
  for (std::size_t i = 1; i < references.size(); ++i) {
    dataObjectCopies_.push_back(&addTask(references[i].id, referenceName(references[i].name, name), type));
  }
  // The node stands under the reference's id, so a later reference could not find it in the
  // process table by the data object's id. With R1 and R2 waiting for D, the nodes are R1 and R2,
  // and a later R3 finds R1's record here under D. Inside a sub-process no template is kept.
  if (inProcessTable) dataObjectTemplates_[id] = {currentProcessContext_.get(), &node};
}

// Runs at every end tag and acts at the data object's own. It has to come before nodeStack_ is
// popped, since the innermost entry is how that tag is recognised. The copies get their
// documentation this late because it is read between the start and the end tag.
void BPMNImporter::endDataObject() {
  const OpenNode* node = innermostNode();
  if (!openDataObject_ || !node || node->task != openDataObject_ || node->depth != getDepth()) return;
  for (TaskContext* copy : dataObjectCopies_) copy->getElement().info = openDataObject_->getElement().info;
  dataObjectCopies_.clear();
  openDataObject_ = nullptr;
}

// Three cases: the data object has a node in the process table, an earlier reference already took
// that node away, or the data object has not been read. The first two yield a node now, the third
// just leaves a note for startDataObject.
void BPMNImporter::startDataObjectReference(const Text& id, const Text& name, const XmlAttributes& attributes) {
  const Text ref = ids_.get(attributes.find("dataObjectRef"));
  TaskContext* source = currentProcessContext_->getTasks().get(ref);
  if (source) {
    // The data object's own node gives way to the reference's.
    currentProcessContext_->getTasks().erase(ref);
    // The next reference to the same data object finds no table entry any more and gets its model
    // from here. The record is still read below through source, so erasing it from the table must
    // not end its life.
    dataObjectTemplates_[ref] = {currentProcessContext_.get(), source};
  } else {
    auto known = dataObjectTemplates_.find(ref);
    // A template counts within its own process alone; one left by another process makes the
    // reference wait as if nothing were known.
    if (known != dataObjectTemplates_.end() && known->second.process == currentProcessContext_.get()) {
      source = known->second.node;
    }
  }
  if (!source) {
    // No node is pushed, so children of this reference find no parent of their own. The name is
    // kept because startDataObject prefers it to the data object's.
    pendingDataObjectReferences_[ref].push_back({id, name});
    return;
  }
  const JSONElement& model = source->getElement();
  const Text nodeName = referenceName(name, Text(model.name.value_or(std::string())));
  TaskContext& node = currentProcessContext_->addTask(id, nodeName, required(model.type, "type"));
  // The documentation known at this moment is the starting value; documentation written in the
  // reference itself replaces it through readDocumentation.
  node.getElement().info = model.info;
  pushNode(node, false);
}

void BPMNImporter::startSubProcess(std::string_view element, const Text& id, const Text& name,
                                   const XmlAttributes& attributes) {
  // These two get a record of their own for the nodes inside them. A call activity or an ad-hoc
  // sub-process does not, and so does not count towards the depth limit below.
  const bool expanded = element == "subProcess" || element == "transaction";
  // Each expanded sub-process becomes a nested model; the top-level model
  // counts as one level.
  if (expanded && subProcessStack_.size() + 1 >= static_cast<std::size_t>(kMaxModelDepth)) {
    throw ImportAbortError("ModelTooDeep", "The document nests expanded sub-processes more than " +
                                               std::to_string(kMaxModelDepth - 1) + " levels deep");
  }
  if (element == "transaction") {
    // The node is added before the sub-process is pushed. The other way round addTask would file
    // it inside itself. The sub-process record goes to the process at every nesting level, which
    // keeps one flat table for findHostSubProcess to search.
    pushNode(addTask(id, name, SUBPROCESS_TRANSACTIONAL), true);
    pushSubProcess(currentProcessContext_->addSubProcess(id));
    return;
  }
  if (element == "adHocSubProcess") {
    TaskContext& node = addTask(id, name, SUBPROCESS);
    node.getElement().options->adhoc = true;
    // A container without a sub-process record: nodes written directly inside are accepted, and
    // addTask files them with whatever encloses this element.
    pushNode(node, true);
    return;
  }
  TaskContext& node = addTask(id, name, getTaskType(element));
  node.getElement().collapsed = true;
  node.getElement().options->collapsed = true;
  pushNode(node, expanded);
  if (expanded) pushSubProcess(currentProcessContext_->addSubProcess(id));
  // Set last, because it replaces the code getTaskType chose from the element name.
  if (isTrue(attributes.get("triggeredByEvent"))) node.setType(SUBPROCESS_EVENTUAL);
}

void BPMNImporter::startEventBasedGateway(const Text& id, const Text& name,
                                          const XmlAttributes& attributes) {
  // Without a type the gateway is exclusive, as BPMN defines.
  const std::string kind = attributes.get("eventGatewayType").value_or("Exclusive");
  const bool instantiate = isTrue(attributes.get("instantiate"));
  int type;
  if (equalsIgnoreCase(kind, "parallel")) {
    // No node is made for this combination, nor for an unknown type below. Nothing is pushed
    // either, so the incoming and outgoing elements inside have no parent node and are dropped.
    if (!instantiate) return;
    type = GATEWAY_PARALLEL_EVENT_BASED;
  } else if (equalsIgnoreCase(kind, "exclusive")) {
    type = instantiate ? GATEWAY_EXCLUSIVE_EVENT_BASED : GATEWAY_EVENT_BASED;
  } else {
    return;
  }
  startNode(id, name, type);
}

void BPMNImporter::startBoundaryEvent(const Text& id, const XmlAttributes& attributes) {
  const std::string name = attributes.get("name").value_or(std::string());
  const Text host = ids_.get(attributes.find("attachedToRef"));
  const Text cancelActivity = attributes.get("cancelActivity");
  // Cancelling is the default when the attribute is missing; when it is present, anything but
  // "true" turns it off.
  const bool cancel = !cancelActivity || equalsIgnoreCase(*cancelActivity, "true");
  const Text parallelMultiple = attributes.get("parallelMultiple");
  // Within a sub-process the event is filed beside its host, which need not be in the innermost
  // open one. If no holder is known, the event becomes a record of the process instead.
  if (!subProcessStack_.empty()) {
    if (BPMNContext::SubProcessContext* holder = findHostSubProcess(host)) {
      // The event is a node of that sub-process as well, and this path bypasses addTask, which
      // would otherwise have indexed it.
      indexSubProcessNode(id, *holder);
      TaskContext& node = holder->addTask(id, name, INTERMEDIATE_NONE, host, cancel);
      if (parallelMultiple) node.setParallelMultiple(isTrue(parallelMultiple));
      pushNode(node, false);
      return;
    }
  }
  if (!noCurrentTask()) return;
  BoundaryEventContext& event = currentProcessContext_->addBoundaryEvent(id, name, INTERMEDIATE_NONE, host, cancel);
  if (parallelMultiple) event.setMultipleParallel(isTrue(parallelMultiple));
  // The entry carries the event and no task. parentTask therefore returns null for its children,
  // while startEventDefinition still finds the event through parentNode.
  nodeStack_.push_back({nullptr, &event, false, getDepth()});
  pushOwner(OpenOwner::Kind::BoundaryEvent, event);
}

void BPMNImporter::startParticipant(const Text& id, const Text& name, const XmlAttributes& attributes) {
  const Text processRef = ids_.get(attributes.find("processRef"));
  // The main process's own participant stands for no pool of its own.
  if (attributes.get("name") == Text("Processo principal") && processRef &&
      context_->getProcesses().contains(processRef)) {
    // All three conditions must hold, the referenced process being already in the tree among them.
    // Nothing is opened, so documentation inside this participant is not stored.
    return;
  }
  currentParticipant_.open(currentCollaboration_->addParticipantContext(id, name, processRef), getDepth());
  pushOwner(OpenOwner::Kind::Participant, *currentParticipant_);
}

// ---------------------------------------------------------------------------
// Event definitions

void BPMNImporter::startEventDefinition(std::string_view element) {
  // A definition counts when written directly inside its event. One declared at the top of the
  // document has no parent node and is skipped.
  const OpenNode* node = parentNode();
  if (!node) return;
  if (node->task) {
    retypeNode(*node->task, element);
  } else if (node->boundaryEvent) {
    retypeBoundaryEvent(*node->boundaryEvent, element);
  }
}

// Called once per definition, in document order. The code, the event flag and the direction the
// node has on entry decide what it becomes. A start event with a message gets 6 and its flag; if
// isStartType accepts that code, the next definition yields START_MULTIPLE or
// START_PARALLEL_MULTIPLE.
void BPMNImporter::retypeNode(TaskContext& node, std::string_view element) {
  // The family is read from the present code and not from the element name, so a code set by an
  // earlier definition must still belong to the same family for a further one to be understood.
  const int code = required(node.getElement().type, "type");
  const bool start = BPMNUtils::isStartType(code);
  const bool end = BPMNUtils::isEndType(code);
  const bool intermediate = BPMNUtils::isIntermediateType(code);
  const bool counted = node.getHasEvent();
  const bool parallel = node.isParallelMultiple();
  const bool catching = node.isCatchEvent();
  const bool throwing = node.isThrowEvent();
  const int startAgain = parallel ? START_PARALLEL_MULTIPLE : START_MULTIPLE;

  // A boundary event inside an expanded sub-process is retyped like one of a
  // process: by the node rules a message, error or cancel definition would
  // leave it a plain intermediate event and its kind would be lost.
  if (!isEmpty(node.getAttachedRef()) && !catching && !throwing) {
    const std::optional<int> code = boundaryDefinitionCode(element);
    if (!code) return;
    // The first definition gives its own code, such as 105 for a message, and a further one gives
    // 110 or 112.
    node.setType(counted ? multiCode(parallel) : *code);
    node.setHasEvent(true);
    return;
  }
  // Applies whatever the node is or had before, and does not set the event flag.
  if (element == "terminateEventDefinition") {
    node.setType(TERMINATE_END);
    return;
  }
  if (element == "linkEventDefinition") {
    // The direction alone chooses the code; a node that neither catches nor throws is left
    // unchanged.
    if (catching) {
      node.setType(LINK_INCOMING);
    } else if (throwing) {
      node.setType(LINK_OUTCOMING);
    }
    return;
  }
  if (element == "timerEventDefinition") {
    if (start) {
      node.setType(counted ? startAgain : START_TIMER);
      node.setHasEvent(true);
    } else if (catching) {
      node.setType(TIMER);
    } else if (!isEmpty(node.getAttachedRef())) {
      node.setType(counted ? multiCode(parallel) : TIMER);
      node.setHasEvent(true);
    }
    return;
  }
  const std::optional<Definition> definition = definitionOf(element);
  if (!definition) return;
  const FirstCodes first = firstCodes(*definition);
  int next = kNone;
  if (start) {
    // A definition that means nothing to a start event, such as cancel, is ignored even when the
    // event already has one. For an end event the second definition gives END_MULTIPLE whatever
    // its kind.
    next = first.start == kNone ? kNone : (counted ? startAgain : first.start);
  } else if (end) {
    next = counted ? END_MULTIPLE : first.end;
  } else if (intermediate) {
    if (*definition == Definition::Error || *definition == Definition::Cancel) {
      next = kNone;
    } else if (counted) {
      // A throw event becomes the sending multiple for any kind of further definition. For the
      // rest a message gives the receiving multiple, and other kinds give 110 or 112 on a catch
      // event: a signal (13) followed by a condition ends as 112 without the parallel flag.
      if (throwing) {
        next = INTERMEDIATE_MULTIPLE_SEND_EVENT;
      } else if (*definition == Definition::Message) {
        next = INTERMEDIATE_MULTIPLE_RECEIVE_EVENT;
      } else {
        next = catching ? multiCode(parallel) : kSame;
      }
    } else {
      // A first message gives 4 on a throw event and 105 on a catch event. A first escalation on a
      // catch event is kSame: the code stays, but the next definition is no longer the first.
      next = throwing ? first.throwing : catching ? first.catching : first.neither;
    }
  }
  if (next == kNone) return;
  if (next != kSame) node.setType(next);
  node.setHasEvent(true);
}

void BPMNImporter::retypeBoundaryEvent(BoundaryEventContext& event, std::string_view element) {
  const std::optional<int> code = boundaryDefinitionCode(element);
  if (!code) return;
  // The flag is read before it is set in the next line; swapping the two would turn a first
  // definition into a multiple one.
  event.setType(event.getHasEvent() ? multiCode(event.isMultipleParallel()) : *code);
  event.setHasEvent(true);
}

// ---------------------------------------------------------------------------
// Diagram Interchange

void BPMNImporter::startDiagramElement(std::string_view element, const Text& id,
                                       const XmlAttributes& attributes) {
  if (element == "BPMNDiagram") {
    // Diagram parts form a chain: a plane needs an open diagram, shapes and edges need a plane,
    // labels need a shape or an edge. A diagram refused here therefore silences everything inside
    // it.
    if (context_ && !currentProcessContext_ && !currentParticipant_) {
      currentDiagram_.open(context_->addDiagramContext(id), getDepth());
    }
  } else if (element == "BPMNPlane") {
    if (currentDiagram_) currentPlane_.open(currentDiagram_->addPlane(id, ids_.get(attributes.find("bpmnElement"))), getDepth());
  } else if (element == "BPMNShape") {
    if (currentPlane_) {
      // The shape keeps the id of the element it draws, taken from the same pool as the element's
      // own id, and not a link to the record.
      currentShape_.open(currentPlane_->addShape(id, ids_.get(attributes.find("bpmnElement"))), getDepth());
      if (isTrue(attributes.get("isMarkerVisible"))) currentShape_->setMarkerVisible(true);
      if (isTrue(attributes.get("isExpanded"))) currentShape_->setSubprocessExpanded(true);
    }
  } else if (element == "BPMNEdge") {
    if (currentPlane_) currentEdge_.open(currentPlane_->addEdge(id, ids_.get(attributes.find("bpmnElement"))), getDepth());
  } else if (element == "BPMNLabel") {
    if (currentShape_) {
      currentLabel_.open(currentShape_->createLabelContext(id), getDepth());
    } else if (currentEdge_) {
      currentLabel_.open(currentEdge_->createLabelContext(id), getDepth());
    }
  } else if (element == "Bounds") {
    // All four numbers are read before anyone asks who owns the box, so a Bounds element with a
    // missing coordinate ends the import even where no shape or label is open.
    const std::int32_t x = coordinate(attributes, "x", element);
    const std::int32_t y = coordinate(attributes, "y", element);
    const std::int32_t width = coordinate(attributes, "width", element);
    const std::int32_t height = coordinate(attributes, "height", element);
    // An open label takes precedence; otherwise the label's box would overwrite that of the shape
    // around it. A label box with x 100 and width 50 is stored with x 93 and width 65.
    if (currentShape_ && !currentLabel_) {
      currentShape_->setBounds(x, y, width, height);
    } else if (currentLabel_ && (currentShape_ || currentEdge_)) {
      // A label's box is drawn a little wider than the text it holds.
      currentLabel_->setBounds(sub32(x, 7), y, add32(width, 15), height);
    }
  } else if (element == "waypoint") {
    if (currentEdge_) {
      const std::int32_t x = coordinate(attributes, "x", element);
      const std::int32_t y = coordinate(attributes, "y", element);
      // Points are appended in document order, which is the course of the line from its source to
      // its target. Outside an edge the coordinates are not even read.
      currentEdge_->getWayPoints().emplace_back(x, y);
    }
  }
}

// ---------------------------------------------------------------------------
// End tags and text

void BPMNImporter::handleEndElement(const std::string& qName) {
  const std::string_view element = elementView(qName);  // a name the rule cannot reduce fails here too
  // An empty attribute name or value delivers no text, yet holds its place
  // in the pairs: without it every later value would go to the name before.
  if (!textStored_ && !ownerStack_.empty()) {
    if (element == "morvanta:AttributeName") ownerStack_.back().record->addAttrName(Text());
    if (element == "morvanta:AttributeValue") ownerStack_.back().record->addAttrValue(Text());
  }
  // What this element opened closes with it.
  const std::size_t depth = getDepth();
  // Has to run before the stacks are popped, see endDataObject.
  endDataObject();
  currentProcessContext_.closeAt(depth);
  currentCollaboration_.closeAt(depth);
  currentParticipant_.closeAt(depth);
  currentGroup_.closeAt(depth);
  currentAssociation_.closeAt(depth);
  currentDiagram_.closeAt(depth);
  currentPlane_.closeAt(depth);
  currentShape_.closeAt(depth);
  currentEdge_.closeAt(depth);
  currentLabel_.closeAt(depth);
  currentDataStoreId_.closeAt(depth);
  // One pop per stack is enough, because a start tag pushes at most one entry on each of them.
  if (!nodeStack_.empty() && nodeStack_.back().depth == depth) nodeStack_.pop_back();
  if (!ownerStack_.empty() && ownerStack_.back().depth == depth) ownerStack_.pop_back();
  if (!subProcessStack_.empty() && subProcessStack_.back().depth == depth) subProcessStack_.pop_back();
}

void BPMNImporter::handleTextElement(const std::string& qName, const std::string& text, const XmlAttributes&) {
  const std::string_view element = elementView(qName);
  // The vendor is told by the prefix of the elements that deliver text. The maker's own prefix
  // says nothing about it, and a prefix that matches neither tag leaves the vendor found so far,
  // so the last match counts.
  if (!qName.starts_with(kMakerPrefix)) {
    const std::size_t colon = qName.find(':');
    if (colon != std::string::npos) {
      const std::string_view prefix = std::string_view(qName).substr(0, colon);
      if (equalsIgnoreCase(prefix, getTag(BPMNVendors::OTHER))) {
        vendor_ = BPMNVendors::OTHER;
      } else if (equalsIgnoreCase(prefix, getTag(BPMNVendors::BIZAGI))) {
        vendor_ = BPMNVendors::BIZAGI;
      }
    }
  }

  // The text an end tag sees is carried on to the end tags around it until
  // the next start tag; storing it once is enough, and storing it at every
  // enclosing end tag would grow with the square of the nesting.
  if (textStored_) return;
  // A text nobody took stays available, so the end tags further out may still claim it.
  textStored_ = storeText(qName, element, text);
}

// Returns true when the text found its place, which stops further attempts until the next start
// tag. The first branches go by the innermost element the base class reports, the later ones by
// the element whose end tag is being handled.
bool BPMNImporter::storeText(const std::string& qName, std::string_view element, const std::string& text) {
  // Mostly the element whose end tag this is is still the innermost open one.
  const std::string& currentName = getCurrentElement();
  const std::string_view current = currentName == qName ? element : elementView(currentName);
  const OpenOwner* owner = ownerStack_.empty() ? nullptr : &ownerStack_.back();
  if (current == "flowNodeRef") {
    // The innermost owner has to be the lane itself; the cast below depends on this test, since
    // the record type is known by its kind alone.
    if (!owner || owner->kind != OpenOwner::Kind::Lane) return false;
    static_cast<BPMNContext::LaneContext*>(owner->record)->addRefNode(ids_.get(text));
  } else if (current == "incoming" || current == "outgoing") {
    TaskContext* node = parentTask();
    if (!node) return false;
    if (current == "incoming") {
      node->addIncomingRef(ids_.get(text));
    } else {
      node->addOutgoingRef(ids_.get(text));
    }
  } else if (current == "morvanta:AttributeName" || current == "morvanta:AttributeValue") {
    // Names and values are appended to separate lists of the innermost owner and matched by
    // position, so both must be stored in the order they are read.
    if (!owner) return false;
    if (current == "morvanta:AttributeName") {
      owner->record->addAttrName(text);
    } else {
      owner->record->addAttrValue(text);
    }
  } else if (current == "morvanta:ImageBlob") {
    TaskContext* node = parentTask();
    if (!node) return false;
    node->getElement().image = text;
  } else if (element == "documentation") {
    return readDocumentation(text);
  } else if (element == "text") {
    TaskContext* node = parentTask();
    // A text element elsewhere, inside a task for example, is not stored.
    if (!node || node->getElement().type != ANNOTATION) return false;
    node->getElement().info = stripTags(toUTF8(text));
  } else if (element == "sourceRef" || element == "targetRef") {
    if (!currentAssociation_) return false;
    // In an input association the node was set as the target, so its sourceRef text fills the
    // source and a targetRef text is refused. A second sourceRef is refused too, because the first
    // one already filled that end.
    const bool source = element == "sourceRef";
    // The end the start tag fixed, or an absent one, counts as filled.
    if ((source ? currentAssociation_->getSourceRef() : currentAssociation_->getTargetRef()) != Text(std::string())) {
      return false;
    }
    if (source) {
      currentAssociation_->setSourceRef(ids_.get(text));
    } else {
      currentAssociation_->setTargetRef(ids_.get(text));
    }
  } else {
    return false;
  }
  return true;
}

bool BPMNImporter::readDocumentation(const std::string& text) {
  // Documentation belongs to the element it is written in.
  const std::size_t parentDepth = getDepth() - 1;
  // Looking at the top entry is enough: if the element around the documentation is an owner, it is
  // the innermost one. A mismatch in depth means the documentation belongs to something that is no
  // owner, and it must not go to an owner further out.
  if (!ownerStack_.empty() && ownerStack_.back().depth == parentDepth) {
    const OpenOwner& owner = ownerStack_.back();
    switch (owner.kind) {
      case OpenOwner::Kind::Group:
        // A group shows its documentation as its name and keeps the text with its tags; the other
        // owners store it as information, stripped.
        owner.record->getElement().name = text;
        return true;
      case OpenOwner::Kind::Node:
      case OpenOwner::Kind::Lane:
      case OpenOwner::Kind::Participant:
        owner.record->getElement().info = stripTags(text);
        return true;
      case OpenOwner::Kind::BoundaryEvent:
        // The text is left unstored, so a process-level boundary event keeps no documentation. One
        // inside a sub-process was pushed as a node and takes the branch above.
        return false;
    }
  }
  if (currentDataStoreId_ && currentDataStoreId_.depth() == parentDepth) {
    // A data store has no node of its own. Its documentation waits here under its id until a
    // dataStoreReference copies it into the node it creates.
    dataStoreDocumentation_[*currentDataStoreId_.get()] = stripTags(text);
    return true;
  }
  return false;
}
