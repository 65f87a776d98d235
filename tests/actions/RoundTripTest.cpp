// RoundTripTest.cpp - every fixture and generated document through export and import, compared field by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "actions/ModelComparison.h"
#include "data/JSONPoint.h"
#include "data/JSONProcess.h"
#include "errors/ExceptionHandler.h"
#include "export/BPMNExporter.h"
#include "importer/BPMNHandles.h"
#include "importer/BPMNImporter.h"
#include "util/BPMNElementTypes.h"
#include "util/BPMNUtils.h"
#include "util/Utf8.h"
#ifdef LINTAVO_DOCUMENT_GENERATOR
#include "DocumentGenerator.h"
#endif

using roundtrip::Correspondence;
using roundtrip::FieldChange;
using roundtrip::ModelComparison;
using roundtrip::RecordKind;
using Codes = BPMNElementTypes;

namespace {

// Fails the import at the first problem, as the command line does.
class RethrowingHandler : public ExceptionHandler {
public:
  void notice(const std::string&) override {}
  void logException(std::exception_ptr failure) override { std::rethrow_exception(failure); }
};

// A model as the export action reads it: written as the import writes it
// and read back with the relinking that reading does.
std::unique_ptr<JSONProcess> throughJsonText(const JSONProcess& model) {
  return JSONProcess::from(BPMNUtils::getJsonMapper("en-US").write(model));
}

std::unique_ptr<JSONProcess> importDocument(const std::string& document) {
  std::istringstream in(document);
  RethrowingHandler handler;
  std::unique_ptr<JSONProcess> model = BPMNImporter::importProcess(in, handler);
  return model ? throughJsonText(*model) : nullptr;
}

// One export of a model and the import of what it wrote, with the ids by
// which the records of the two models correspond.
struct Round {
  std::unique_ptr<JSONProcess> after;
  Correspondence ids;
};

Round exportAndImport(JSONProcess& before) {
  Round round;
  std::ostringstream out;
  BPMNExporter exporter(before, out);
  exporter.exportProcess();
  round.ids = ModelComparison::exportedIds(before, exporter);
  round.after = importDocument(out.str());
  return round;
}

// --- reading the records of a change ----------------------------------------

int typeOf(const JSONElement* element) { return element ? element->type.value_or(0) : 0; }
bool hasText(const Text& text) { return text && !text->empty(); }
bool attached(const JSONElement* element) { return element && hasText(element->attachedToId); }
std::int64_t number(const Int& value) { return value.value_or(0); }
std::int64_t numberIn(const std::string& rendered) { return rendered == "absent" ? 0 : std::stoll(rendered); }
std::string asText(const std::string& text) { return "\"" + text + "\""; }
bool fieldIn(const FieldChange& c, std::initializer_list<const char*> fields) {
  return std::any_of(fields.begin(), fields.end(), [&](const char* field) { return c.field == field; });
}
bool elementField(const FieldChange& c, std::initializer_list<const char*> fields) {
  return c.kind == RecordKind::Element && c.beforeElement && c.afterElement && fieldIn(c, fields);
}
bool bindingField(const FieldChange& c, std::initializer_list<const char*> fields) {
  return c.kind == RecordKind::Binding && c.beforeBinding && c.afterBinding && fieldIn(c, fields);
}
bool nested(const ModelComparison& pair, const JSONElement& element) { return pair.beforeParent(element) != nullptr; }
bool isData(int code) { return BPMNUtils::isDataObjectType(code); }

// A text as the exported document carries it: every character that XML
// cannot hold even as a reference (control characters, lone surrogate
// halves, U+FFFE and U+FFFF) is written as U+FFFD. A surrogate pair kept as
// two halves is one character.
std::string carriedByXml(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  auto half = [&](std::size_t at) -> char32_t {
    if (at + 2 >= text.size() || static_cast<unsigned char>(text[at]) != 0xED) return 0;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    return second >= 0xA0 && second <= 0xBF ? 0xD000 | ((second & 0x3F) << 6) | (text[at + 2] & 0x3F) : 0;
  };
  while (pos < text.size()) {
    if (const char32_t high = half(pos)) {
      const char32_t low = high < 0xDC00 ? half(pos + 3) : 0;
      Utf8::append(out, low >= 0xDC00 ? 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00) : Utf8::kReplacement);
      pos += low >= 0xDC00 ? 6 : 3;
      continue;
    }
    const char32_t codePoint = Utf8::next(text, pos);
    const bool xml = codePoint == 9 || codePoint == 10 || codePoint == 13 ||
                     (codePoint >= 32 && codePoint != 0xFFFE && codePoint != 0xFFFF && codePoint <= 0x10FFFF);
    Utf8::append(out, xml ? codePoint : Utf8::kReplacement);
  }
  return out;
}

// Where the export draws one end of a connection: the point of its handle on
// the end element as the model stores it (for a pool the stored end).
std::unique_ptr<JSONPoint> drawnEnd(const ModelComparison& pair, const JSONBinding& binding, bool source) {
  const JSONElement* end = pair.before().getTaskById(source ? binding.fromElementId : binding.toElementId);
  if (!end) return nullptr;
  return source ? BPMNUtils::getPoint(*end, number(binding.fromHandle), number(binding.fromX), number(binding.fromY))
                : BPMNUtils::getPoint(*end, number(binding.toHandle), number(binding.toX), number(binding.toY));
}

// Whether an end coordinate is where the export drew it: at the point of
// the end's handle, or for a pool end at (0, 0), which the import places on
// the pool's side.
bool redrawnEnd(const FieldChange& c, const ModelComparison& pair) {
  if (!bindingField(c, {"fromX", "fromY", "toX", "toY"})) return false;
  const bool source = c.field.rfind("from", 0) == 0;
  const std::unique_ptr<JSONPoint> point = drawnEnd(pair, *c.beforeBinding, source);
  if (!point) return false;
  const JSONElement* end =
      pair.before().getTaskById(source ? c.beforeBinding->fromElementId : c.beforeBinding->toElementId);
  if (typeOf(end) == Codes::POOL && number(point->x) == 0 && number(point->y) == 0) return true;
  return numberIn(c.after) == number(c.field.back() == 'X' ? point->x : point->y);
}

// Whether a handle is the one the import chooses for the drawn end: the
// candidate of the end's box nearest to it. The box is the end's corner
// as stored or as read back (the export moves boundary events onto their
// host, the import aligns), with the size as drawn.
bool rechosenHandle(const FieldChange& c, const ModelComparison& pair) {
  if (!bindingField(c, {"fromHandle", "toHandle"})) return false;
  const bool source = c.field == "fromHandle";
  const std::unique_ptr<JSONPoint> point = drawnEnd(pair, *c.beforeBinding, source);
  const JSONElement* before =
      pair.before().getTaskById(source ? c.beforeBinding->fromElementId : c.beforeBinding->toElementId);
  const JSONElement* after =
      pair.after().getTaskById(source ? c.afterBinding->fromElementId : c.afterBinding->toElementId);
  if (!point || !before || !after) return false;
  for (const JSONElement* corner : {before, after}) {
    JSONElement drawn;
    drawn.type = after->type;
    drawn.x = corner->x;
    drawn.y = corner->y;
    drawn.width = after->width;
    drawn.height = after->height;
    if (numberIn(c.after) == BPMNHandles::getHandle(drawn, *point)) return true;
  }
  return false;
}

// Whether the round trip carries a marker of the element through the BPMN
// form: only the kinds whose BPMN element has a place for it keep it.
bool carriesMarker(const std::string& marker, const JSONElement& element, bool inSubprocess) {
  const int type = typeOf(&element);
  const bool boundary = attached(&element);
  const bool node = type != Codes::POOL && type != Codes::LANE && (type != Codes::GROUP || inSubprocess);
  if (marker == "multiInstance" || marker == "loop") {
    // Data objects and images are written without loop markers, and a
    // node with both markers gets the multi-instance one only.
    const bool keeps =
        node && !boundary && type != Codes::DATA_OBJECT && type != Codes::DATA_COLLECTION && type != Codes::IMAGE;
    if (marker == "loop") return keeps && !element.options->multiInstance.value_or(false);
    return keeps;
  }
  if (marker == "noInterrupt") return boundary || (node && BPMNUtils::isStartType(type));
  if (marker == "adhoc") return !boundary && type == Codes::SUBPROCESS_EMBEDDED;
  if (marker == "marked") return !boundary && type == Codes::GATEWAY_EXCLUSIVE;
  if (marker == "expanded") return !boundary;
  if (marker == "collapsed") return !inSubprocess && type == Codes::POOL;
  return false;
}

// --- the changes that the converter's own rules make -------------------------

struct NamedException {
  const char* name;
  // Why the converter changes this, as its developer would say it.
  const char* reason;
  // The number of rounds after which the rules have made this change for
  // good, so that a later export and import keeps the field as it is; 0 for
  // a change that every round makes again.
  int settlesAfter;
  bool (*applies)(const FieldChange&, const ModelComparison&);
};

const NamedException kExceptions[] = {
    {"no place in BPMN", "the BPMN form has no place for these fields; the import writes the model's default", 1,
     [](const FieldChange& c, const ModelComparison&) {
       const bool element = elementField(
           c, {"tag", "fontFamily", "fontSize", "fontBold", "fontItalic", "fileId", "subprocessStartEventType", "state",
               "heatMapFillColor", "heatMapTextColor", "heatMapBorderColor", "heatMapValue", "linkedItems",
               "options.critical", "options.compensation"});
       const bool binding = bindingField(c, {"className", "fontFamily", "fontSize", "fontBold", "fontItalic", "type",
                                             "labelAngle", "messageType", "textColor"});
       return (element || binding) && c.after == ModelComparison::defaultValue(c.kind, c.field);
     }},
    {"converging gateways", "the export writes a joining gateway's direction, which the import does not read", 1,
     [](const FieldChange& c, const ModelComparison&) {
       return elementField(c, {"options.join"}) && c.after == "false";
     }},
    {"colours", "the import gives flow nodes no colours and pools, lanes and groups their defaults", 1,
     [](const FieldChange& c, const ModelComparison&) {
       if (!elementField(c, {"backgroundColor", "borderColor", "textColor"})) return false;
       const int type = typeOf(c.afterElement);
       if (type == Codes::POOL || type == Codes::LANE) {
         const std::string expected = c.field == "backgroundColor" ? BPMNUtils::getDefaultBackgroundColor(type)
                                      : c.field == "borderColor"   ? BPMNUtils::getDefaultBorderColor(type)
                                                                   : BPMNUtils::getDefaultTextColor(type);
         return c.after == asText(expected);
       }
       // Cleared on import, and read from the JSON text as the default.
       return c.after == ModelComparison::defaultValue(c.kind, c.field) ||
              (type != Codes::GROUP && c.after == "absent");
     }},
    {"class name", "the import sets the class name from the type code", 1,
     [](const FieldChange& c, const ModelComparison&) {
       return elementField(c, {"className"}) && c.after == asText(BPMNUtils::getClassName(typeOf(c.afterElement)));
     }},
    {"model defaults", "the import starts every model from the model's defaults; BPMN keeps no model fields", 1,
     [](const FieldChange& c, const ModelComparison&) {
       return c.kind == RecordKind::Model && c.after == ModelComparison::defaultValue(c.kind, c.field);
     }},
    {"user tasks", "codes without an element of their own, and cancel and error events off a boundary, are user tasks",
     1,
     [](const FieldChange& c, const ModelComparison&) {
       if (!elementField(c, {"type"}) || c.after != "1" || attached(c.beforeElement)) return false;
       const int type = typeOf(c.beforeElement);
       return type == Codes::CANCEL || type == Codes::ERROR || BPMNUtils::getClassName(type).empty();
     }},
    {"groups in sub-processes", "a sub-process body writes a group among its nodes, as a user task", 1,
     [](const FieldChange& c, const ModelComparison& pair) {
       return elementField(c, {"type"}) && typeOf(c.beforeElement) == Codes::GROUP && nested(pair, *c.beforeElement) &&
              c.after == "1";
     }},
    {"boundary kinds", "a boundary event takes its kind from the definitions its BPMN form can carry", 1,
     [](const FieldChange& c, const ModelComparison&) {
       if (!elementField(c, {"type"}) || !attached(c.beforeElement) || c.after != "107") return false;
       const int type = typeOf(c.beforeElement);
       return BPMNExporter::getBoundaryEventTagName(*c.beforeElement).empty() &&
              type != Codes::INTERMEDIATE_PARALLEL_MULTIPLE && type != Codes::INTERMEDIATE_MULTIPLE_RECEIVE_EVENT;
     }},
    {"ad-hoc sub-processes", "an ad-hoc sub-process is read as a call activity with the ad-hoc marker", 1,
     [](const FieldChange& c, const ModelComparison&) {
       return elementField(c, {"type"}) && typeOf(c.beforeElement) == Codes::SUBPROCESS_EMBEDDED &&
              c.beforeElement->options->adhoc.value_or(false) && c.after == "11";
     }},
    {"names", "the import repairs names read one byte per character and cuts node names to 80 characters", 1,
     [](const FieldChange& c, const ModelComparison&) {
       if (!elementField(c, {"name"}) && !bindingField(c, {"label"})) return false;
       const Text& before = c.beforeElement ? c.beforeElement->name : c.beforeBinding->label;
       std::string expected = BPMNImporter::toUTF8(carriedByXml(before.value_or("")));
       if (!attached(c.beforeElement)) expected = BPMNImporter::limitTaskName(expected);
       return c.after == asText(expected);
     }},
    {"unnamed kinds", "annotations and text elements are written without a name", 1,
     [](const FieldChange& c, const ModelComparison&) {
       const int type = typeOf(c.beforeElement);
       return elementField(c, {"name"}) && (type == Codes::ANNOTATION || type == Codes::TEXT) && c.after == "\"\"";
     }},
    {"documentation", "the import strips markup from documentation and cuts it to 4000 characters", 1,
     [](const FieldChange& c, const ModelComparison&) {
       if (!elementField(c, {"info"})) return false;
       std::string text = carriedByXml(c.beforeElement->info.value_or(""));
       if (typeOf(c.beforeElement) == Codes::ANNOTATION) text = BPMNImporter::toUTF8(text);
       text = BPMNImporter::stripTags(text);
       return c.after == asText(text) || c.after == asText(text.substr(0, 4000));
     }},
    {"undocumented kinds", "boundary events and groups are written without documentation", 1,
     [](const FieldChange& c, const ModelComparison&) {
       return elementField(c, {"info"}) && (attached(c.beforeElement) || typeOf(c.beforeElement) == Codes::GROUP) &&
              c.after == "\"\"";
     }},
    {"characters XML cannot carry", "the export writes characters that XML has no place for as U+FFFD", 1,
     [](const FieldChange& c, const ModelComparison&) {
       if (elementField(c, {"image"})) return c.after == asText(carriedByXml(c.beforeElement->image.value_or("")));
       if (!elementField(c, {"attributes"})) return false;
       const auto& before = *c.beforeElement->attributes;
       const auto& after = *c.afterElement->attributes;
       if (before.size() != after.size()) return false;
       for (std::size_t i = 0; i < before.size(); ++i) {
         if (!before[i] || !after[i] || after[i]->name != carriedByXml(before[i]->name.value_or("")) ||
             after[i]->value != carriedByXml(before[i]->value.value_or(""))) {
           return false;
         }
       }
       return true;
     }},
    // An element whose code the round changes is drawn at its new code's
    // default size the round after.
    {"default sizes", "a size of 0 is drawn at the default size of the type", 2,
     [](const FieldChange& c, const ModelComparison&) {
       if (!elementField(c, {"width", "height"}) || c.before != "0") return false;
       const int type = typeOf(c.beforeElement);
       const int size = c.field == "width" ? BPMNUtils::getDefaultWidth(type) : BPMNUtils::getDefaultHeight(type);
       return numberIn(c.after) == size;
     }},
    // The alignment may move a host, not its boundary events, which the next
    // export then places on the host's new border.
    {"boundary placement", "the export centres a boundary event on the border of its host that it crosses", 2,
     [](const FieldChange& c, const ModelComparison& pair) {
       if (!elementField(c, {"x", "y"}) || !attached(c.beforeElement)) return false;
       const JSONElement* host = pair.before().getTaskById(c.beforeElement->attachedToId);
       if (!host) return false;
       const bool horizontal = c.field == "x";
       const std::int64_t start = horizontal ? number(host->x) : number(host->y);
       const std::int64_t length = horizontal ? number(host->width) : number(host->height);
       const std::int64_t size = horizontal ? number(c.afterElement->width) : number(c.afterElement->height);
       const std::int64_t centre = numberIn(c.after) + size / 2;
       return centre == start || centre == start + length;
     }},
    // Elements moved in one round can bring others within reach the next.
    {"alignment", "the import moves a connection's target onto its source's centre line when they nearly line up", 2,
     [](const FieldChange& c, const ModelComparison& pair) {
       if (!elementField(c, {"x", "y"}) || pair.afterParent(*c.afterElement)) return false;
       const bool horizontal = c.field == "x";
       auto centre = [&](const JSONElement& element, std::int64_t at) {
         const int type = typeOf(&element);
         std::int64_t size = horizontal ? number(element.width) : number(element.height);
         if (size == 0) size = horizontal ? BPMNUtils::getDefaultWidth(type) : BPMNUtils::getDefaultHeight(type);
         return at + size / 2;
       };
       const std::int64_t target = centre(*c.afterElement, numberIn(c.after));
       for (const JSONBinding* binding : pair.after().getBindingsByTargetId(c.afterElement->id)) {
         const JSONElement* source = pair.after().getTaskById(binding->fromElementId);
         if (source && centre(*source, number(horizontal ? source->x : source->y)) == target) return true;
       }
       return false;
     }},
    {"lanes in their pool", "reading a model stacks the lanes of each pool from its top and sizes the pool to them", 2,
     [](const FieldChange& c, const ModelComparison& pair) {
       if (!elementField(c, {"x", "y", "width", "height"})) return false;
       const JSONElement& element = *c.afterElement;
       if (typeOf(&element) == Codes::POOL && c.field == "height") {
         std::int64_t total = 0;
         for (const JSONElement* lane : pair.after().getLanesByPoolId(element.id)) total += number(lane->height);
         return !pair.after().getLanesByPoolId(element.id).empty() && numberIn(c.after) == total;
       }
       const JSONElement* pool = typeOf(&element) == Codes::LANE ? pair.after().getTaskById(element.poolId) : nullptr;
       if (!pool || c.field == "height") return false;
       std::int64_t top = number(pool->y);
       for (const JSONElement* lane : pair.after().getLanesByPoolId(pool->id)) {
         if (lane == &element) break;
         top += number(lane->height);
       }
       const std::map<std::string, std::int64_t> expected{
           {"x", number(pool->x) + 25}, {"y", top}, {"width", number(pool->width) - 25}};
       return numberIn(c.after) == expected.at(c.field);
     }},
    {"lane order", "the import numbers the lanes of a pool from the top", 1,
     [](const FieldChange& c, const ModelComparison& pair) {
       if (!elementField(c, {"sequence"}) || typeOf(c.afterElement) != Codes::LANE) return false;
       std::int64_t above = 0;
       for (const JSONElement* lane : pair.after().getLanesByPoolId(c.afterElement->poolId)) {
         above += lane != c.afterElement && number(lane->y) < number(c.afterElement->y);
       }
       return numberIn(c.after) == above;
     }},
    // Contents that move to another model are generated in another order in
    // the next round, which numbers them once more.
    {"node numbers", "the import numbers flow nodes in the order it generates them; start events keep 0", 2,
     [](const FieldChange& c, const ModelComparison&) {
       if (!elementField(c, {"sequence"}) || typeOf(c.afterElement) == Codes::LANE) return false;
       return BPMNUtils::isStartType(typeOf(c.afterElement)) ? c.after == "0" : numberIn(c.after) >= 1;
     }},
    {"label boxes", "the import widens every label box by its margin: 7 to the left and 15 in width", 0,
     [](const FieldChange& c, const ModelComparison&) {
       if (!elementField(c, {"labelPosX", "labelPosY", "labelWidth", "labelHeight"})) return false;
       const JSONElement& e = *c.beforeElement;
       if (!hasText(e.name) || attached(&e)) return c.after == "0";
       const std::int64_t lw = number(e.labelWidth);
       const std::int64_t lh = number(e.labelHeight);
       const bool event = BPMNUtils::isEventType(typeOf(&e));
       const std::int64_t w = event ? 40 : number(e.width);
       const std::int64_t h = event ? 40 : number(e.height);
       const std::int64_t x = number(e.labelPosX) >= 1 ? number(e.labelPosX) : number(e.x) + w / 2 - lw / 2;
       const std::int64_t y = number(e.labelPosY) >= 1 ? number(e.labelPosY) : number(e.y) + h + lh;
       const std::map<std::string, std::int64_t> expected{
           {"labelPosX", x - 7}, {"labelPosY", y}, {"labelWidth", lw + 15}, {"labelHeight", lh}};
       return numberIn(c.after) == expected.at(c.field);
     }},
    {"connection label boxes",
     "a connection's label box is drawn at least 20 x 16 round its point and widened on import", 0,
     [](const FieldChange& c, const ModelComparison&) {
       if (!bindingField(c, {"labelX", "labelY", "labelWidth", "labelHeight"})) return false;
       const JSONBinding& b = *c.beforeBinding;
       if (!hasText(b.label)) return c.after == "0";
       const std::int64_t lw = std::max<std::int64_t>(number(b.labelWidth), 20);
       const std::int64_t lh = std::max<std::int64_t>(number(b.labelHeight), 16);
       const std::int64_t x = number(b.labelX) - lw / 2 - 7;
       const std::int64_t y = number(b.labelY) - lh / 2;
       const std::int64_t w = lw + 15;
       const std::map<std::string, std::int64_t> expected{
           {"labelX", x + w - w / 2}, {"labelY", y + lh - lh / 2}, {"labelWidth", w}, {"labelHeight", lh}};
       return numberIn(c.after) == expected.at(c.field);
     }},
    {"markers", "the BPMN form carries each marker only for the kinds whose element has a place for it", 1,
     [](const FieldChange& c, const ModelComparison& pair) {
       if (c.kind != RecordKind::Element || c.field.rfind("options.", 0) != 0 || !c.afterElement) return false;
       return c.after == "false" && !carriesMarker(c.field.substr(8), *c.beforeElement, nested(pair, *c.beforeElement));
     }},
    {"collapsed sub-processes", "the import reads sub-processes and call activities as shown collapsed", 1,
     [](const FieldChange& c, const ModelComparison&) {
       const int type = typeOf(c.afterElement);
       return elementField(c, {"collapsed", "options.collapsed"}) && c.after == "true" &&
              (type == Codes::SUBPROCESS || type == Codes::SUBPROCESS_EMBEDDED || type == Codes::SUBPROCESS_EVENTUAL);
     }},
    {"own collapsed and expanded",
     "the export writes the markers only; the import sets the element's own flags with them", 1,
     [](const FieldChange& c, const ModelComparison&) {
       if (!elementField(c, {"collapsed", "expanded"})) return false;
       const JSONElementOptions& options = *c.afterElement->options;
       return c.after == (c.field == "collapsed" ? (options.collapsed.value_or(false) ? "true" : "false")
                                                 : (options.expanded.value_or(false) ? "true" : "false"));
     }},
    {"empty nested models", "the import gives every sub-process element a nested model, empty when it had none", 1,
     [](const FieldChange& c, const ModelComparison&) {
       const JSONProcess* child = c.afterElement ? c.afterElement->childProcess.get() : nullptr;
       return elementField(c, {"childProcess"}) && child && child->elements->empty() && child->bindings->empty();
     }},
    {"pools drawn without a box",
     "the import skips a participant whose shape is less than 1 wide or high, with its lanes", 1,
     [](const FieldChange& c, const ModelComparison& pair) {
       if (c.field != "lost" || !c.beforeElement) return false;
       const JSONElement* pool = c.beforeElement;
       if (typeOf(pool) == Codes::LANE) pool = pair.before().getTaskById(pool->poolId);
       return typeOf(pool) == Codes::POOL && (number(pool->width) < 1 || number(pool->height) < 1);
     }},
    {"boundary events off their host's model",
     "a boundary event is written with its host, which must sit in the event's own model and be written", 1,
     [](const FieldChange& c, const ModelComparison& pair) {
       if (c.field != "lost" || !attached(c.beforeElement)) return false;
       const JSONElement* host = pair.before().getTaskById(c.beforeElement->attachedToId);
       return !host || pair.beforeParent(*host) != pair.beforeParent(*c.beforeElement) || !pair.counterpart(*host);
     }},
    {"lanes of collapsed pools", "a collapsed pool's participant names no process, and lanes need their pool's process",
     1,
     [](const FieldChange& c, const ModelComparison& pair) {
       if (c.field != "lost" || typeOf(c.beforeElement) != Codes::LANE) return false;
       const JSONElement* pool = pair.before().getTaskById(c.beforeElement->poolId);
       return !pool || pool->options->collapsed.value_or(false) || !pair.counterpart(*pool);
     }},
    {"pools inside sub-processes", "a sub-process body writes no pools", 1,
     [](const FieldChange& c, const ModelComparison& pair) {
       return c.field == "lost" && typeOf(c.beforeElement) == Codes::POOL && nested(pair, *c.beforeElement);
     }},
    {"contents without a body", "only sub-processes and transactions are written with their contents", 1,
     [](const FieldChange& c, const ModelComparison& pair) {
       const JSONElement* parent = nullptr;
       if (elementField(c, {"childProcess"}) && c.after == "absent") parent = c.beforeElement;
       if (c.field == "lost" && c.beforeElement) parent = pair.beforeParent(*c.beforeElement);
       for (; parent; parent = pair.beforeParent(*parent)) {
         const int type = typeOf(parent);
         const bool body = type == Codes::SUBPROCESS_EMBEDDED || type == Codes::SUBPROCESS_TRANSACTIONAL ||
                           type == Codes::SUBPROCESS_EVENTUAL;
         if (!body || !pair.counterpart(*parent)) return true;
       }
       return false;
     }},
    {"ad-hoc contents", "the contents of an ad-hoc sub-process belong to the container around it", 1,
     [](const FieldChange& c, const ModelComparison& pair) {
       if (elementField(c, {"childProcess"})) return c.beforeElement->options->adhoc.value_or(false);
       if (!elementField(c, {"nesting"})) return false;
       const JSONElement* parent = pair.beforeParent(*c.beforeElement);
       return parent && parent->options->adhoc.value_or(false);
     }},
    {"data associations of nested nodes",
     "data associations are filed with the flows of the process, also inside a sub-process", 1,
     [](const FieldChange& c, const ModelComparison& pair) {
       if (!bindingField(c, {"nesting"}) || c.after != "root") return false;
       const JSONElement* from = pair.before().getTaskById(c.beforeBinding->fromElementId);
       const JSONElement* to = pair.before().getTaskById(c.beforeBinding->toElementId);
       return isData(typeOf(from)) != isData(typeOf(to));
     }},
    {"repeated connections", "of several connections between the same two elements only the first is kept", 1,
     [](const FieldChange& c, const ModelComparison& pair) {
       if (c.field != "lost" || !c.beforeBinding) return false;
       const JSONElement* from = pair.before().getTaskById(c.beforeBinding->fromElementId);
       const JSONElement* to = pair.before().getTaskById(c.beforeBinding->toElementId);
       for (const auto& other : *pair.beforeOwner(*c.beforeBinding).bindings) {
         if (other.get() == c.beforeBinding) return false;
         if (pair.before().getTaskById(other->fromElementId) == from &&
             pair.before().getTaskById(other->toElementId) == to) {
           return true;
         }
       }
       return false;
     }},
    {"connections BPMN cannot express",
     "a data element joined to a group, an image, a pool or a boundary event is written nowhere", 1,
     [](const FieldChange& c, const ModelComparison& pair) {
       if (c.field != "lost" || !c.beforeBinding) return false;
       const JSONElement* from = pair.before().getTaskById(c.beforeBinding->fromElementId);
       const JSONElement* to = pair.before().getTaskById(c.beforeBinding->toElementId);
       auto unjoinable = [](const JSONElement* end) {
         return typeOf(end) == Codes::GROUP || typeOf(end) == Codes::IMAGE || typeOf(end) == Codes::POOL ||
                attached(end);
       };
       return (isData(typeOf(from)) && unjoinable(to)) || (isData(typeOf(to)) && unjoinable(from));
     }},
    {"unnamed data associations", "a data association is written without the connection's label", 1,
     [](const FieldChange& c, const ModelComparison& pair) {
       if (!bindingField(c, {"label"}) || c.after != "\"\"") return false;
       const int from = typeOf(pair.before().getTaskById(c.beforeBinding->fromElementId));
       const int to = typeOf(pair.before().getTaskById(c.beforeBinding->toElementId));
       return isData(from) != isData(to) && !BPMNUtils::isArtifactType(isData(from) ? to : from);
     }},
    // Pools that grow to their lanes in one round can take in the last nodes
    // of the process outside them in the next.
    {"flows of a process without nodes", "a process with neither nodes nor lanes is read without its flows", 2,
     [](const FieldChange& c, const ModelComparison& pair) {
       if (c.field != "lost" || !c.beforeBinding || &pair.beforeOwner(*c.beforeBinding) != &pair.before()) {
         return false;
       }
       // The connection goes to the process outside the pools, which then
       // holds no node: everything else lies in pools or is a pool, lane,
       // group or boundary event.
       const std::vector<JSONElement*> pools = pair.before().getTasksByType(Codes::POOL);
       const JSONElement* from = pair.before().getTaskById(c.beforeBinding->fromElementId);
       const JSONElement* to = pair.before().getTaskById(c.beforeBinding->toElementId);
       for (const JSONElement* pool : pools) {
         if (from && to && pair.before().isInside(from, pool) && pair.before().isInside(to, pool)) return false;
       }
       for (const auto& element : *pair.before().elements) {
         const int type = typeOf(element.get());
         if (type == Codes::POOL || type == Codes::LANE || type == Codes::GROUP || attached(element.get())) continue;
         if (!pair.before().isInsideContainers(element.get(), pools)) return false;
       }
       return true;
     }},
    {"connections of lost elements", "a connection whose end is not carried over has nothing to join", 1,
     [](const FieldChange& c, const ModelComparison& pair) {
       if (c.field != "lost" || !c.beforeBinding) return false;
       for (const Text* id : {&c.beforeBinding->fromElementId, &c.beforeBinding->toElementId}) {
         const JSONElement* end = pair.before().getTaskById(*id);
         if (!end || !pair.counterpart(*end)) return true;
       }
       return false;
     }},
    {"pool ids", "only lanes name their pool: the import sets poolId on lanes alone", 1,
     [](const FieldChange& c, const ModelComparison&) {
       return elementField(c, {"poolId"}) && typeOf(c.beforeElement) != Codes::LANE && c.after == "\"\"";
     }},
    // A cancel or error event is measured as an event when its connection
    // is drawn and as a task when the handle is chosen again, whose sides are
    // numbered otherwise: its connection ends move round it every time.
    {"ends at cancel and error events",
     "connections of cancel and error events are drawn and read by different numberings", 0,
     [](const FieldChange& c, const ModelComparison& pair) {
       if (!bindingField(c, {"fromX", "fromY", "toX", "toY", "fromHandle", "toHandle"})) return false;
       const int type = typeOf(pair.before().getTaskById(c.field.rfind("from", 0) == 0 ? c.beforeBinding->fromElementId
                                                                                       : c.beforeBinding->toElementId));
       return (type == Codes::CANCEL || type == Codes::ERROR) && (redrawnEnd(c, pair) || rechosenHandle(c, pair));
     }},
    // The point of a handle is measured on the stored size, which the import
    // replaces by the drawn one, and a boundary event the export moves onto
    // its host is drawn there, not its connections: each of these settles
    // the ends one round later.
    {"drawn ends", "the export draws each end of a connection at its handle's point, a pool end at its stored point", 3,
     redrawnEnd},
    {"handles", "the import chooses each handle again as the point of the drawn end nearest to it", 3, rechosenHandle},
};

const NamedException* explanationOf(const FieldChange& change, const ModelComparison& pair) {
  for (const NamedException& exception : kExceptions) {
    if (exception.applies(change, pair)) return &exception;
  }
  return nullptr;
}

// Checks one round: every change must be one of the rules' own, and none
// that the earlier rounds have settled. Answers whether a connection was
// lost, whose edge then names nothing.
bool expectOnlyRuleChanges(const ModelComparison& pair, int round) {
  bool lostConnection = false;
  for (const FieldChange& change : pair.changes()) {
    const NamedException* exception = explanationOf(change, pair);
    if (!exception) {
      ADD_FAILURE() << "round " << round << ": " << change.describe();
    } else if (exception->settlesAfter != 0 && round > exception->settlesAfter) {
      ADD_FAILURE() << "round " << round << " still changes (" << exception->name << "): " << change.describe();
    }
    lostConnection = lostConnection || (change.beforeBinding && change.field == "lost");
  }
  return lostConnection;
}

constexpr int kRounds = 4;

// Rounds of export and import from a model: each may make only the rules'
// changes, and the later ones only those that keep recurring. The exported
// document reads without errors, but for the edges of connections that a
// rule drops.
void expectRoundTripsKeepTheModel(std::unique_ptr<JSONProcess> model) {
  ASSERT_TRUE(model);
  std::unique_ptr<JSONProcess> before = std::move(model);
  for (int round = 1; round <= kRounds; ++round) {
    Round next;
    try {
      next = exportAndImport(*before);
    } catch (const std::exception& failure) {
      ADD_FAILURE() << "round " << round << " fails: " << failure.what();
      return;
    }
    ASSERT_TRUE(next.after);
    const bool lostConnection = expectOnlyRuleChanges(ModelComparison(*before, *next.after, next.ids), round);
    for (const Text& error : *next.after->importErrors) {
      const bool droppedEdge = error && error->rfind("No element reference found for edge '", 0) == 0;
      EXPECT_TRUE(droppedEdge && lostConnection)
          << "round " << round << " reads with the error " << error.value_or("absent");
    }
    before = std::move(next.after);
  }
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::filesystem::path> fixtures(const std::string& extension) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(LINTAVO_FIXTURES)) {
    if (entry.is_regular_file() && entry.path().extension() == extension) paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::string nameOf(const std::filesystem::path& path) {
  return std::filesystem::relative(path, LINTAVO_FIXTURES).generic_string();
}

// Runs the round trips on every fixture with the extension that reads as a
// model; fixtures whose reading fails (on purpose: malformed, not BPMN,
// refused by the export) are left out by their failing. Answers how many
// went round.
int roundTripFixtures(const std::string& extension,
                      std::unique_ptr<JSONProcess> (*read)(const std::filesystem::path&)) {
  int count = 0;
  for (const auto& path : fixtures(extension)) {
    std::unique_ptr<JSONProcess> model;
    try {
      model = read(path);
    } catch (const std::exception&) {
      continue;
    }
    if (!model) continue;
    SCOPED_TRACE(nameOf(path));
    ++count;
    expectRoundTripsKeepTheModel(std::move(model));
  }
  return count;
}

}  // namespace

// The comparison must see what a faulty conversion would do, or every round
// trip below would pass on nothing: a changed field, a reference to another
// element, a record moved to another model, one lost and one added.
TEST(RoundTripTest, TheComparisonSeesEveryKindOfChange) {
  const auto before =
      JSONProcess::from(R"({"elements":[{"id":"A","type":1,"name":"Check"},{"id":"H","type":1},)"
                        R"({"id":"B","type":14,"attachedToId":"A"},{"id":"Gone","type":1},)"
                        R"({"id":"S","type":23,"childProcess":{"elements":[{"id":"C","type":1}],"bindings":[]}}],)"
                        R"("bindings":[{"id":"F","fromElementId":"A","toElementId":"C","toHandle":1}]})");
  const auto after =
      JSONProcess::from(R"({"elements":[{"id":"A","type":1,"name":"Checked"},{"id":"H","type":1},)"
                        R"({"id":"B","type":14,"attachedToId":"H"},{"id":"New","type":1},)"
                        R"({"id":"S","type":23,"childProcess":{"elements":[],"bindings":[]}},{"id":"C","type":1}],)"
                        R"("bindings":[{"id":"F","fromElementId":"A","toElementId":"C","toHandle":3}]})");
  Correspondence ids;
  std::vector<const JSONProcess*> models{before.get()};
  for (const auto& element : *before->elements) {
    if (element->childProcess) models.push_back(element->childProcess.get());
  }
  for (const JSONProcess* model : models) {
    for (const auto& element : *model->elements) {
      if (element->id != "Gone") ids.elementIds.emplace(element.get(), *element->id);
    }
  }
  ids.bindingIds.emplace((*before->bindings)[0].get(), "F");
  std::vector<std::string> seen;
  for (const FieldChange& change : ModelComparison(*before, *after, ids).changes()) {
    seen.push_back(change.field + " " + change.before + " -> " + change.after);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"name \"Check\" -> \"Checked\"", "attachedToId \"A\" -> \"H\"",
                                            "lost element 1 \"\" [Gone] -> nothing", "nesting \"S\" -> root",
                                            "added nothing -> element 1 \"\" [New]", "toHandle 1 -> 3"}));
}

// BPMN fixtures go through the JSON text, the export and the import.
TEST(RoundTripTest, EveryReadableBpmnFixtureKeepsItsModel) {
  EXPECT_GE(
      roundTripFixtures(".bpmn", [](const std::filesystem::path& path) { return importDocument(readFile(path)); }), 30);
}

// JSON fixtures go through the export and the import; only those the export
// takes.
TEST(RoundTripTest, EveryExportableJsonFixtureKeepsItsModel) {
  auto readAndExport = [](const std::filesystem::path& path) {
    std::unique_ptr<JSONProcess> model = JSONProcess::from(readFile(path));
    if (model) {
      std::ostringstream discard;
      BPMNExporter::exportTo(*model, discard);
    }
    return model;
  };
  EXPECT_GE(roundTripFixtures(".json", readAndExport), 4);
}

#ifdef LINTAVO_DOCUMENT_GENERATOR
// Documents as modelling tools write them, of a few sizes and seeds: pools
// with lanes, sub-processes, boundary events, data and annotations.
TEST(RoundTripTest, GeneratedDocumentsKeepTheirModels) {
  const struct {
    std::size_t bytes;
    std::uint32_t seed;
  } cases[] = {{20'000, 1}, {60'000, 7}, {150'000, 42}, {300'000, 2026}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes, seed " + std::to_string(c.seed));
    expectRoundTripsKeepTheModel(importDocument(DocumentGenerator::bpmn(c.bytes, c.seed)));
  }
}
#endif
