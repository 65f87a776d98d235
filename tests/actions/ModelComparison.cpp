// ModelComparison.cpp - matching the records of two model trees and listing the fields that differ.
#include "actions/ModelComparison.h"

#include <optional>
#include <sstream>
#include <utility>

#include "data/JsonDate.h"
#include "export/BPMNExporter.h"
#include "util/BPMNElementTypes.h"

namespace roundtrip {

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Quotes keep an unset text apart from one that spells the same word: no value gives absent
// without quotes, while the text absent gives "absent" within them, and an empty text gives "".
std::string render(const Text& value) { return value ? "\"" + *value + "\"" : "absent"; }
std::string render(const Int& value) { return value ? std::to_string(*value) : "absent"; }
std::string render(const Long& value) { return value ? std::to_string(*value) : "absent"; }
std::string render(const Flag& value) { return value ? (*value ? "true" : "false") : "absent"; }

// A list as "[" and its entries, each rendered by renderEntry, "]".
template <class List, class RenderEntry>
std::string renderList(const List& list, const char* separator, RenderEntry&& renderEntry) {
  // A missing list and an empty one stay distinct, as "absent" and "[]", so a conversion that
  // turns one into the other shows up as a change.
  if (!list) return "absent";
  std::string out = "[";
  for (const auto& entry : *list) {
    // The opening bracket alone makes the size 1, so the separator is left out before the first
    // entry.
    if (out.size() > 1) out += separator;
    out += renderEntry(entry);
  }
  return out + "]";
}

std::string render(const TextList& list) {
  return renderList(list, ", ", [](const Text& entry) { return render(entry); });
}

std::string render(const RecordList<JSONAttribute>& list) {
  // A null entry becomes a bare null, which no attribute can render as, since an attribute has an
  // equals sign between its name and value.
  return renderList(list, ", ", [](const auto& entry) {
    return entry ? render(entry->name) + "=" + render(entry->value) : std::string("null");
  });
}

std::string render(const RecordList<JSONPoint>& list) {
  return renderList(list, " ", [](const auto& entry) {
    return entry ? "(" + render(entry->x) + "," + render(entry->y) + ")" : std::string("null");
  });
}

// Renders a nested record as one text such as {name="x", value="y"}, so a difference anywhere
// inside it is reported as a change of the whole field that holds it.
template <class Record>
std::string renderRecord(const std::unique_ptr<Record>& record) {
  if (!record) return "absent";
  std::string out = "{";
  Record::visitFields(*record, [&](const char* name, const auto& value) {
    out += (out.size() > 1 ? ", " : "") + std::string(name) + "=" + render(value);
  });
  return out + "}";
}

std::string render(const std::unique_ptr<JSONTag>& tag) { return renderRecord(tag); }
std::string render(const std::unique_ptr<JSONProperties>& properties) { return renderRecord(properties); }

// A render overload has to stand above FieldCollector: its template looks up render here and in
// the namespaces of the argument's type, which do not include this one, so an overload declared
// further down would not be found.
std::string render(const std::optional<CalendarDate>& date) { return date ? JsonDate::serializeDate(*date) : "absent"; }

// The fields of a record in declaration order, each rendered as text. The
// markers of an element count one by one; nested models and the lists of a
// model are compared as records of their own, so they only say whether they
// are there.
struct FieldCollector {
  // The reference lets the const call operators append, and the list filled is the caller's own,
  // even though the collector is passed as a temporary.
  Fields& out;
  void operator()(const char* name, const std::unique_ptr<JSONElementOptions>& options) const {
    if (!options) {
      out.emplace_back("options", "absent");
      return;
    }
    // Markers get the name of the options field as prefix, as in "options.loop", which keeps them
    // apart from fields of the element itself that share a name, such as collapsed.
    JSONElementOptions::visitFields(*options, [&](const char* marker, const Flag& value) {
      out.emplace_back(std::string(name) + "." + marker, render(value));
    });
  }
  void operator()(const char* name, const std::unique_ptr<JSONProcess>& child) const {
    out.emplace_back(name, child ? "present" : "absent");
  }
  // These lists add no entry at all, since matchRecords reports their differences record by
  // record. As non-template overloads they win over the template below, which would otherwise try
  // to render them.
  void operator()(const char*, const RecordList<JSONElement>&) const {}
  void operator()(const char*, const RecordList<JSONBinding>&) const {}
  template <class Value>
  void operator()(const char* name, const Value& value) const {
    out.emplace_back(name, render(value));
  }
};

template <class Record>
Fields fieldsOf(const Record& record) {
  Fields fields;
  Record::visitFields(record, FieldCollector{fields});
  return fields;
}

// The type shows as its number and the id stands in brackets, for example: element 1 "Check" [A].
std::string describeElement(const JSONElement* element) {
  if (!element) return "no element";
  std::ostringstream out;
  out << "element " << render(element->type) << " " << render(element->name) << " [" << element->id.value_or("absent")
      << "]";
  return out.str();
}

// Ids stand without quotes and the label is rendered as a text, for example: binding [F] A -> C
// "yes".
std::string describeBinding(const JSONBinding* binding) {
  if (!binding) return "no binding";
  return "binding [" + binding->id.value_or("absent") + "] " + binding->fromElementId.value_or("absent") + " -> " +
         binding->toElementId.value_or("absent") + " " + render(binding->label);
}

// Walks a tree of models without recursion, calling the visitor for each
// model with the sub-process element that owns it (null for the root).
template <class Visitor>
void walkModels(const JSONProcess& root, Visitor&& visit) {
  std::vector<std::pair<const JSONProcess*, const JSONElement*>> pending{{&root, nullptr}};
  while (!pending.empty()) {
    // This copies the pair; a reference into the vector would dangle after pop_back.
    auto [model, parent] = pending.back();
    pending.pop_back();
    // The visit comes before the test for elements, so a model that has bindings but no element
    // list is still seen.
    visit(*model, parent);
    if (!model->elements) continue;
    // Pushing in reverse makes the stack hand out the first child first. With sub-processes S1 and
    // S2, S2 is pushed before S1, so S1 and everything nested in it is visited before S2.
    for (auto it = model->elements->rbegin(); it != model->elements->rend(); ++it) {
      if (*it && (*it)->childProcess) pending.emplace_back((*it)->childProcess.get(), it->get());
    }
  }
}

}  // namespace

// The earlier record names the change where there is one; an added record has just its later side.
// A renamed element reads: element 1 "Check" [A]: name "Check" -> "Checked".
std::string FieldChange::describe() const {
  std::string record;
  switch (kind) {
    case RecordKind::Model:
      record = "model " + render(beforeModel ? beforeModel->name : afterModel ? afterModel->name : Text());
      break;
    case RecordKind::Element:
      record = describeElement(beforeElement ? beforeElement : afterElement);
      break;
    case RecordKind::Binding:
      record = describeBinding(beforeBinding ? beforeBinding : afterBinding);
      break;
  }
  return record + ": " + field + " " + before + " -> " + after;
}

namespace {

template <class Record>
void collect(const RecordList<Record>& list, const JSONElement* parent,
             std::unordered_map<const Record*, const JSONElement*>& parents, std::vector<const Record*>& order,
             std::unordered_map<std::string, const Record*>& byId) {
  if (!list) return;
  for (const auto& record : *list) {
    if (!record) continue;
    parents[record.get()] = parent;
    order.push_back(record.get());
    // emplace keeps the first record of an id. A later one with the same id stays in the order but
    // cannot be found by id, so in the later tree it is reported as added. The same holds for a
    // record without an id.
    if (record->id) byId.emplace(*record->id, record.get());
  }
}

}  // namespace

// Both lists fill in one walk, so records are ordered model by model, a model's own before those
// nested in it, and changes come out in that order.
ModelComparison::Tree::Tree(const JSONProcess& root) {
  walkModels(root, [&](const JSONProcess& model, const JSONElement* parent) {
    collect(model.elements, parent, elementParents, elements, elementsById);
    collect(model.bindings, parent, bindingParents, bindings, bindingsById);
  });
}

// The models are held by reference and the trees keep raw pointers into them, so both models must
// outlive the comparison and keep their records in place.
ModelComparison::ModelComparison(const JSONProcess& before, const JSONProcess& after, Correspondence ids)
    : before_(before), after_(after), ids_(std::move(ids)), beforeTree_(before), afterTree_(after) {}

// Reads the tables the exporter has filled, so it belongs after the export. The keys are addresses
// of records, which means the comparison must get this same model object as its earlier side, not
// a copy.
Correspondence ModelComparison::exportedIds(const JSONProcess& model, const BPMNExporter& exporter) {
  Correspondence ids;
  walkModels(model, [&](const JSONProcess& each, const JSONElement*) {
    if (each.elements) {
      for (const auto& element : *each.elements) {
        // An element left out here has no counterpart later on, which is what makes changes()
        // report it as lost.
        if (!element || !exporter.wasWritten(*element)) continue;
        const bool pool = element->type == BPMNElementTypes::POOL;
        const auto& table = pool ? exporter.participantIds : exporter.elementIds;
        if (auto found = table.find(element.get()); found != table.end()) {
          ids.elementIds.emplace(element.get(), found->second);
        }
      }
    }
    if (each.bindings) {
      for (const auto& binding : *each.bindings) {
        // A duplicate gets no entry even if the exporter holds an id for it, so it is reported as
        // lost.
        if (!binding || !exporter.wasWritten(*binding) || exporter.isDuplicate(*binding)) continue;
        if (auto found = exporter.bindingIds.find(binding.get()); found != exporter.bindingIds.end()) {
          ids.bindingIds.emplace(binding.get(), found->second);
        }
      }
    }
  });
  return ids;
}

// Takes the value from a freshly constructed record, so it follows the constructors without a
// table of its own. A name that is not among the fields gives "absent", the same text as a field
// without a value.
std::string ModelComparison::defaultValue(RecordKind kind, const std::string& field) {
  Fields fields;
  switch (kind) {
    case RecordKind::Model:
      fields = fieldsOf(JSONProcess());
      break;
    case RecordKind::Element:
      fields = fieldsOf(JSONElement());
      break;
    case RecordKind::Binding:
      fields = fieldsOf(JSONBinding());
      break;
  }
  for (const auto& [name, value] : fields) {
    if (name == field) return value;
  }
  return "absent";
}

// Goes from the record's address to the id it was written under, then to the later element of that
// id. Null means either that the element was not carried over or that the later tree holds no such
// id.
const JSONElement* ModelComparison::counterpart(const JSONElement& before) const {
  auto id = ids_.elementIds.find(&before);
  if (id == ids_.elementIds.end()) return nullptr;
  auto found = afterTree_.elementsById.find(id->second);
  return found == afterTree_.elementsById.end() ? nullptr : found->second;
}

const JSONBinding* ModelComparison::counterpart(const JSONBinding& before) const {
  auto id = ids_.bindingIds.find(&before);
  if (id == ids_.bindingIds.end()) return nullptr;
  auto found = afterTree_.bindingsById.find(id->second);
  return found == afterTree_.bindingsById.end() ? nullptr : found->second;
}

// Null has two meanings here: the element sits in the root model, or it does not belong to the
// earlier tree.
const JSONElement* ModelComparison::beforeParent(const JSONElement& element) const {
  auto found = beforeTree_.elementParents.find(&element);
  return found == beforeTree_.elementParents.end() ? nullptr : found->second;
}

const JSONElement* ModelComparison::afterParent(const JSONElement& element) const {
  auto found = afterTree_.elementParents.find(&element);
  return found == afterTree_.elementParents.end() ? nullptr : found->second;
}

const JSONProcess& ModelComparison::beforeOwner(const JSONBinding& binding) const {
  auto found = beforeTree_.bindingParents.find(&binding);
  const JSONElement* parent = found == beforeTree_.bindingParents.end() ? nullptr : found->second;
  // A recorded parent has a nested model, because walkModels hands out just those elements as
  // parents. A binding that is not in the tree falls back to the root model.
  return parent ? *parent->childProcess : before_;
}

// An element A that was written as X7 turns the reference "A" into "X7", ready to compare with the
// later text. Empty references and ids that name no element stay as they are.
std::string ModelComparison::mappedReference(const Text& id) const {
  if (!id || id->empty()) return render(id);
  const JSONElement* named = before_.getTaskById(id);
  if (!named) return render(id);
  auto mapped = ids_.elementIds.find(named);
  // The prefix "unwritten" stands outside the quotes, so the result equals no rendered text and a
  // reference to an element that was dropped shows up as a change.
  return mapped == ids_.elementIds.end() ? "unwritten " + render(id) : render(Text(mapped->second));
}

namespace {

// The overloads set the kind together with the matching pair of pointers, so describe() reads the
// pair that belongs to the kind.
void setRecords(FieldChange& change, const JSONProcess* before, const JSONProcess* after) {
  change.kind = RecordKind::Model;
  change.beforeModel = before;
  change.afterModel = after;
}
void setRecords(FieldChange& change, const JSONElement* before, const JSONElement* after) {
  change.kind = RecordKind::Element;
  change.beforeElement = before;
  change.afterElement = after;
}
void setRecords(FieldChange& change, const JSONBinding* before, const JSONBinding* after) {
  change.kind = RecordKind::Binding;
  change.beforeBinding = before;
  change.afterBinding = after;
}

template <class Record>
FieldChange changeOf(const Record* before, const Record* after, std::string field, std::string was,
                     std::string became) {
  FieldChange change;
  setRecords(change, before, after);
  change.field = std::move(field);
  change.before = std::move(was);
  change.after = std::move(became);
  return change;
}

// The fields of two records of one kind that differ. Ids are left out
// (the correspondence matched the records), and so are the message lists of
// a model; the fields that name other elements are compared through mapped.
using References = std::initializer_list<std::pair<const char*, const Text*>>;
template <class Record, class Mapped>
void compareFields(const Record& before, const Record& after, References references, Mapped&& mapped,
                   std::vector<FieldChange>& out) {
  const Fields beforeFields = fieldsOf(before);
  const Fields afterFields = fieldsOf(after);
  for (std::size_t i = 0; i < beforeFields.size() && i < afterFields.size(); ++i) {
    const std::string& field = beforeFields[i].first;
    if (field == "id" || field == "importErrors" || field == "importWarnings") continue;
    std::string expected = beforeFields[i].second;
    for (const auto& [name, text] : references) {
      // Just the earlier side is translated, since the later record already holds later ids. The
      // change then reports the translated id as its before value, not the one stored in the
      // earlier model.
      if (field == name) expected = mapped(*text);
    }
    if (expected != afterFields[i].second)
      out.push_back(changeOf(&before, &after, field, expected, afterFields[i].second));
  }
}

// Nesting is not a stored field but where the record was found. An element C that leaves
// sub-process S for the root gives: nesting "S" -> root.
template <class Record>
void compareNesting(const Record& before, const Record& after, const std::string& expected, const std::string& actual,
                    std::vector<FieldChange>& out) {
  if (expected != actual) out.push_back(changeOf(&before, &after, "nesting", expected, actual));
}

// Each earlier record against its counterpart, then the later records that
// are no one's counterpart.
template <class Record, class Counterpart, class Compare, class Describe>
void matchRecords(const std::vector<const Record*>& beforeOrder, const std::vector<const Record*>& afterOrder,
                  Counterpart&& counterpart, Compare&& compare, Describe&& describe, std::vector<FieldChange>& out) {
  // Serves as a set of the later records that were reached; the second pass looks at the keys and
  // not at the values.
  std::unordered_map<const Record*, bool> matched;
  for (const Record* record : beforeOrder) {
    const Record* other = counterpart(*record);
    if (!other) {
      // Record is named outright because it cannot be deduced from a null pointer. A lost record
      // gives this single change, and its fields are not compared.
      out.push_back(changeOf<Record>(record, nullptr, "lost", describe(record), "nothing"));
      continue;
    }
    matched[other] = true;
    compare(*record, *other);
  }
  for (const Record* record : afterOrder) {
    if (!matched.count(record)) out.push_back(changeOf<Record>(nullptr, record, "added", "nothing", describe(record)));
  }
}

}  // namespace

std::vector<FieldChange> ModelComparison::changes() const {
  std::vector<FieldChange> out;
  // The root models are compared here because no element owns them; nested ones are reached
  // through their owners below.
  compareModel(before_, after_, out);
  matchRecords(
      beforeTree_.elements, afterTree_.elements, [&](const JSONElement& e) { return counterpart(e); },
      [&](const JSONElement& element, const JSONElement& other) {
        compareElement(element, other, out);
        // Where one side alone has a nested model, compareElement has already reported
        // childProcess as present or absent, and there is no pair of models to compare.
        if (element.childProcess && other.childProcess) compareModel(*element.childProcess, *other.childProcess, out);
      },
      describeElement, out);
  matchRecords(
      beforeTree_.bindings, afterTree_.bindings, [&](const JSONBinding& b) { return counterpart(b); },
      [&](const JSONBinding& binding, const JSONBinding& other) { compareBinding(binding, other, out); },
      describeBinding, out);
  return out;
}

std::string ModelComparison::nestingOf(const JSONElement* parent, bool before) const {
  // Without quotes, the root stays distinct from a sub-process whose id happens to be root, which
  // renders as "root" in quotes.
  if (!parent) return "root";
  return before ? mappedReference(parent->id) : render(parent->id);
}

void ModelComparison::compareElement(const JSONElement& before, const JSONElement& after,
                                     std::vector<FieldChange>& out) const {
  auto mapped = [&](const Text& id) { return mappedReference(id); };
  // These two fields hold ids of other elements, so a renumbering by the export alone does not
  // count as a change. A new field that names an element has to be added here too.
  compareFields(before, after, {{"poolId", &before.poolId}, {"attachedToId", &before.attachedToId}}, mapped, out);
  // The earlier parent goes through the correspondence and the later one is taken as it stands,
  // which puts both ids in the later tree's terms.
  compareNesting(before, after, nestingOf(beforeParent(before), true), nestingOf(afterParent(after), false), out);
}

void ModelComparison::compareBinding(const JSONBinding& before, const JSONBinding& after,
                                     std::vector<FieldChange>& out) const {
  auto mapped = [&](const Text& id) { return mappedReference(id); };
  compareFields(before, after, {{"fromElementId", &before.fromElementId}, {"toElementId", &before.toElementId}}, mapped,
                out);
  // Looks up the sub-process around a binding in either tree's table; null stands for the root
  // model and is rendered as "root" by nestingOf.
  auto parentOf = [](const auto& table, const JSONBinding& binding) -> const JSONElement* {
    auto found = table.find(&binding);
    return found == table.end() ? nullptr : found->second;
  };
  compareNesting(before, after, nestingOf(parentOf(beforeTree_.bindingParents, before), true),
                 nestingOf(parentOf(afterTree_.bindingParents, after), false), out);
}

void ModelComparison::compareModel(const JSONProcess& before, const JSONProcess& after,
                                   std::vector<FieldChange>& out) const {
  // A model has no fields that name other records, so the reference list is empty and the mapping
  // function is there just to complete the call. Elements and bindings are not compared here but
  // in changes().
  compareFields(
      before, after, {}, [](const Text& text) { return render(text); }, out);
}

}  // namespace roundtrip
