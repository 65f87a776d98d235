// ModelComparison.h - test helper: every field of a model set against the model it became after a conversion.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "data/JSONBinding.h"
#include "data/JSONElement.h"
#include "data/JSONProcess.h"

class BPMNExporter;

namespace roundtrip {

// The id under which each record of the earlier model appears in the later
// one. A record without an entry was not carried over.
struct Correspondence {
  std::unordered_map<const JSONElement*, std::string> elementIds;
  std::unordered_map<const JSONBinding*, std::string> bindingIds;
};

enum class RecordKind { Model, Element, Binding };

// One field that differs, or one record that was lost ("lost") or appeared
// ("added"). The pointers name the records on both sides; the side that has
// no record is null.
struct FieldChange {
  RecordKind kind = RecordKind::Element;
  std::string field;
  std::string before;
  std::string after;
  const JSONProcess* beforeModel = nullptr;
  const JSONProcess* afterModel = nullptr;
  const JSONElement* beforeElement = nullptr;
  const JSONElement* afterElement = nullptr;
  const JSONBinding* beforeBinding = nullptr;
  const JSONBinding* afterBinding = nullptr;

  // The record and the field, with both values, for a failure message.
  std::string describe() const;
};

// Compares two trees of models record by record: elements and bindings are
// matched through the correspondence, never by their place in a list, and
// every stored field is set against its counterpart, ids that name other
// records through the same correspondence. Which model of the tree a record
// sits in is compared as the field "nesting".
class ModelComparison {
public:
  ModelComparison(const JSONProcess& before, const JSONProcess& after, Correspondence ids);

  // The correspondence of an export: the ids the exporter wrote for each
  // element (a pool by its participant id) and each binding it wrote, which
  // the import of that document keeps.
  static Correspondence exportedIds(const JSONProcess& model, const BPMNExporter& exporter);

  std::vector<FieldChange> changes() const;

  // A field as a record made by its constructor holds it, rendered as the
  // changes render values.
  static std::string defaultValue(RecordKind kind, const std::string& field);

  const JSONProcess& before() const { return before_; }
  const JSONProcess& after() const { return after_; }
  const JSONElement* counterpart(const JSONElement& before) const;
  const JSONBinding* counterpart(const JSONBinding& before) const;
  // The sub-process element whose nested model holds the element; null in the root model.
  const JSONElement* beforeParent(const JSONElement& element) const;
  const JSONElement* afterParent(const JSONElement& element) const;
  // The model of the earlier tree whose list holds the binding.
  const JSONProcess& beforeOwner(const JSONBinding& binding) const;

private:
  void compareElement(const JSONElement& before, const JSONElement& after, std::vector<FieldChange>& out) const;
  void compareBinding(const JSONBinding& before, const JSONBinding& after, std::vector<FieldChange>& out) const;
  void compareModel(const JSONProcess& before, const JSONProcess& after, std::vector<FieldChange>& out) const;
  // Where a record sits: "root", or the id (in the later tree's terms) of
  // the sub-process element that holds it.
  std::string nestingOf(const JSONElement* parent, bool before) const;
  // The later id of the earlier element that the id names, for comparing references.
  std::string mappedReference(const Text& id) const;

  // The records of one tree of models: the sub-process element that holds
  // each (null in the root model), their order, and by id (the first of an id).
  struct Tree {
    explicit Tree(const JSONProcess& root);
    std::unordered_map<const JSONElement*, const JSONElement*> elementParents;
    std::unordered_map<const JSONBinding*, const JSONElement*> bindingParents;
    std::vector<const JSONElement*> elements;
    std::vector<const JSONBinding*> bindings;
    std::unordered_map<std::string, const JSONElement*> elementsById;
    std::unordered_map<std::string, const JSONBinding*> bindingsById;
  };

  const JSONProcess& before_;
  const JSONProcess& after_;
  Correspondence ids_;
  Tree beforeTree_;
  Tree afterTree_;
};

}  // namespace roundtrip
