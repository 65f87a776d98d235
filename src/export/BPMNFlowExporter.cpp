// BPMNFlowExporter.cpp - the connecting elements of the document, chosen by the kinds of their ends.
#include "export/BPMNFlowExporter.h"

#include "data/JSONBinding.h"
#include "data/JSONElement.h"
#include "data/JSONProcess.h"
#include "errors/LintavoError.h"
#include "export/BPMNExporter.h"
#include "util/BPMNElementTypes.h"
#include "util/BPMNUtils.h"

namespace {

// Turns the model's bindings into XML connections, picking the tag from the types of the two ends
// and from the pools they lie in, and also writes groups and annotations. Bindings come from the
// exporter's index, one pool at a time or for everything outside pools; sourceOf and targetOf
// resolve their ends, the type tests choose a writer, and writeFlow or exportDataAssociation emits
// the element. Every binding written goes into the exporter's writtenBindings, which keeps later
// passes from repeating it and tells the diagram part which edges to draw. Pool texts and
// top-level owners are cached on first use, so the model must not change during an export.
bool isArtifact(const JSONElement& element) {
  return BPMNUtils::isArtifactType(BPMNModelIndex::typeOf(element));
}
bool isData(const JSONElement& element) {
  return BPMNUtils::isDataObjectType(BPMNModelIndex::typeOf(element));
}
bool hasType(const JSONElement& element, int type) { return BPMNModelIndex::typeOf(element) == type; }

// The rows that write a binding as an association: an annotation at either
// end, data at both ends, or a group with a partner that is neither an
// annotation nor data.
bool isAnnotationAssociation(const JSONElement& source, const JSONElement& target) {
  return hasType(source, BPMNElementTypes::ANNOTATION) || hasType(target, BPMNElementTypes::ANNOTATION);
}
bool isOtherAssociation(const JSONElement& source, const JSONElement& target) {
  if (isData(source) && isData(target)) return true;
  // These pairs have other writers: exportAnnotations takes those with an annotation,
  // exportDataAssociations those with data at one end. A group joined to a data object therefore
  // gives false here, while a group joined to a task reaches the last line and gives true.
  if (isAnnotationAssociation(source, target) || isData(source) || isData(target)) return false;
  return hasType(source, BPMNElementTypes::GROUP) || hasType(target, BPMNElementTypes::GROUP);
}

}  // namespace

// Turns a missing end into an exception, so callers can use the reference unchecked. With role
// "starts at" and id "n7" the message reads: a connection starts at no element: "n7". An absent id
// prints as empty quotes.
JSONElement& BPMNFlowExporter::endOf(JSONElement* end, const Text& id, const char* role) const {
  if (!end) {
    throw LintavoError("InvalidModel",
                       std::string("a connection ") + role + " no element: \"" + id.value_or("") + "\"");
  }
  return *end;
}

// The element comes from the index; fromElementId only feeds the error message.
JSONElement& BPMNFlowExporter::sourceOf(const JSONBinding& binding) const {
  return endOf(exporter_.index().ends(binding).first, binding.fromElementId, "starts at");
}

JSONElement& BPMNFlowExporter::targetOf(const JSONBinding& binding) const {
  return endOf(exporter_.index().ends(binding).second, binding.toElementId, "ends at");
}

// A null pool stands for the main process and selects the bindings outside pools.
const std::vector<JSONBinding*>& BPMNFlowExporter::processBindings(const JSONElement* pool) const {
  const BPMNModelIndex& index = exporter_.index();
  return pool ? index.bindingsInside(*pool) : index.bindingsOutsidePools();
}

// Finds the root-model element whose nested bodies contain the given one, at whatever depth. If
// root sub-process S holds a body with sub-process T, a node in T's body yields S. An element of
// the root model, or one whose owner is unknown or was not reached by the walk, is returned
// itself.
const JSONElement& BPMNFlowExporter::topLevelElement(const JSONElement& element) {
  const BPMNModelIndex& index = exporter_.index();
  const JSONProcess* owner = index.ownerOf(element);
  if (!owner || owner == &index.root()) return element;
  if (!topLevelOwnersReady_) {
    // The index has already bounded the nesting, so this walk ends; it keeps
    // its own stack all the same.
    std::vector<std::pair<const JSONProcess*, const JSONElement*>> pending;
    for (const auto& entry : *index.root().elements) {
      if (entry->childProcess) pending.emplace_back(entry->childProcess.get(), entry.get());
    }
    while (!pending.empty()) {
      // Copied rather than bound by reference, because pop_back destroys the pair.
      auto [model, top] = pending.back();
      pending.pop_back();
      // A model reached a second time keeps its first top element and is not walked again.
      if (!topLevelOwners_.try_emplace(model, top).second) continue;
      for (const auto& entry : required(model->elements, "elements")) {
        // Passes top on unchanged, so deeper models map straight to the root element and not to
        // their direct parent.
        if (entry && entry->childProcess) pending.emplace_back(entry->childProcess.get(), top);
      }
    }
    topLevelOwnersReady_ = true;
  }
  auto found = topLevelOwners_.find(owner);
  return found == topLevelOwners_.end() ? element : *found->second;
}

// Gives the id of the element's pool, or an empty text when it has none. The pool the index names
// for the element wins over the one found by position.
const std::string& BPMNFlowExporter::getPoolText(const JSONElement& element) {
  auto cached = poolTexts_.find(&element);
  if (cached != poolTexts_.end()) return cached->second;
  const BPMNModelIndex& index = exporter_.index();
  std::string text;
  if (const JSONElement* named = index.pool(element)) {
    text = required(named->id, "the id of a pool");
  } else {
    // The import names the pool of lanes only; a flow node belongs to the
    // pool that holds it by position, a node of a sub-process to the pool of
    // its outermost sub-process.
    const JSONElement& placed = topLevelElement(element);
    if (const JSONElement* pool = index.firstPoolHolding(placed)) text = required(pool->id, "the id of a pool");
  }
  // Empty results are cached too, so an element of no pool is searched for only once.
  return poolTexts_.emplace(&element, std::move(text)).first->second;
}

// An end that is itself a pool always makes a message flow. Otherwise the pool ids decide: a task
// in pool "A" linked to one outside pools compares "A" with "" and is a message flow, while two
// tasks outside pools compare equal and get a sequence flow.
bool BPMNFlowExporter::isMessageFlow(const JSONElement& source, const JSONElement& target) {
  if (hasType(source, BPMNElementTypes::POOL) || hasType(target, BPMNElementTypes::POOL)) return true;
  return getPoolText(source) != getPoolText(target);
}

void BPMNFlowExporter::exportSequenceFlows(const JSONElement* pool, const std::string& indent) {
  for (const JSONBinding* binding : processBindings(pool)) {
    const JSONElement& source = sourceOf(*binding);
    const JSONElement& target = targetOf(*binding);
    if (isArtifact(source) || isArtifact(target)) continue;
    if (isMessageFlow(source, target)) continue;
    exportSequenceFlow(*binding, false, indent);
  }
}

void BPMNFlowExporter::writeFlow(std::string_view tag, const JSONBinding& binding,
                                 const std::string& sourceRef, const std::string& targetRef,
                                 const std::string& indent) {
  // Read before the opening tag goes out, so a label that required rejects leaves no half-written
  // element.
  const std::string& label = required(binding.label, "the label of a connection");
  exporter_.write({indent, "<", tag});
  exporter_.writePlainAttribute("id", exporter_.getId(binding));
  // The label is model text and needs escaping; the ids are generated and go out plain.
  if (!label.empty()) exporter_.writeAttribute("name", label);
  exporter_.writePlainAttribute("sourceRef", sourceRef);
  exporter_.writePlainAttribute("targetRef", targetRef);
  exporter_.write({">\n", indent, "</", tag, ">\n"});
  exporter_.writtenBindings.insert(&binding);
}

// Asks the model rather than writtenElements, so a flow may refer to an element that is written
// later.
bool BPMNFlowExporter::endsInDocument(const JSONElement& source, const JSONElement& target) const {
  return exporter_.isInDocument(source) && exporter_.isInDocument(target);
}

void BPMNFlowExporter::exportSequenceFlow(const JSONBinding& binding, bool association,
                                          const std::string& indent) {
  // A binding stands in the document once: a second writing would repeat its id.
  if (exporter_.isDuplicate(binding) || exporter_.wasWritten(binding)) return;
  const JSONElement& source = sourceOf(binding);
  const JSONElement& target = targetOf(binding);
  if (!endsInDocument(source, target)) return;
  const std::string& sourceRef = exporter_.getElementId(source);
  // The id tables are unordered_maps, whose values stay in place when an insert rehashes, so
  // sourceRef remains valid although this call may add an entry. A table that moves its values
  // would break that.
  const std::string& targetRef = exporter_.getElementId(target);
  writeFlow(association ? "association" : "sequenceFlow", binding, sourceRef, targetRef, indent);
}

// Does not ask isMessageFlow itself; choosing message flows is up to the caller. Ends that are
// artifacts, or that the document leaves out, produce nothing.
void BPMNFlowExporter::exportMessageFlow(const JSONBinding& binding, const std::string& indent) {
  if (exporter_.isDuplicate(binding) || exporter_.wasWritten(binding)) return;
  const JSONElement& source = sourceOf(binding);
  const JSONElement& target = targetOf(binding);
  const std::string& sourceRef = exporter_.getElementId(source);
  const std::string& targetRef = exporter_.getElementId(target);
  if (isArtifact(source) || isArtifact(target) || !endsInDocument(source, target)) return;
  writeFlow("messageFlow", binding, sourceRef, targetRef, indent);
}

void BPMNFlowExporter::exportAnnotations(const JSONElement* pool, const std::string& indent) {
  const BPMNModelIndex& index = exporter_.index();
  const std::vector<JSONElement*>& nodes = pool ? index.tasksInside(*pool) : index.tasksOutsidePools();
  for (const JSONElement* node : nodes) {
    // An annotation inside two overlapping pools is written with the first.
    if (hasType(*node, BPMNElementTypes::ANNOTATION) && !exporter_.wasWritten(*node)) {
      exporter_.exportTask(*node, indent);
    }
  }
  // The true flag selects the association tag. Bindings without an annotation at either end are
  // left to the other passes.
  for (const JSONBinding* binding : processBindings(pool)) {
    if (isAnnotationAssociation(sourceOf(*binding), targetOf(*binding))) {
      exportSequenceFlow(*binding, true, indent);
    }
  }
}

void BPMNFlowExporter::exportAssociations(const JSONElement* pool, const std::string& indent) {
  for (const JSONBinding* binding : processBindings(pool)) {
    if (isOtherAssociation(sourceOf(*binding), targetOf(*binding))) {
      exportSequenceFlow(*binding, true, indent);
    }
  }
}

// Data at the source makes an input and data at the target an output: data object D to node N
// gives a dataInputAssociation with D as sourceRef, and N to D a dataOutputAssociation with D as
// targetRef. A binding found in both lists is written once, since exportDataAssociation checks
// wasWritten.
void BPMNFlowExporter::exportDataAssociations(const JSONElement& node, const std::string& indent) {
  const BPMNModelIndex& index = exporter_.index();
  // The import files the data connections of a sub-process's nodes in the
  // root model, so those are the node's too.
  for (const auto& inputs : {index.sourceAssociationBindings(node), index.rootBindingsTo(node)}) {
    for (const JSONBinding* binding : inputs) {
      const JSONElement& source = sourceOf(*binding);
      if (isData(source)) exportDataAssociation(node, source, *binding, true, indent);
    }
  }
  for (const auto& outputs : {index.targetAssociationBindings(node), index.rootBindingsFrom(node)}) {
    for (const JSONBinding* binding : outputs) {
      const JSONElement& target = targetOf(*binding);
      if (isData(target)) exportDataAssociation(node, target, *binding, false, indent);
    }
  }
}

void BPMNFlowExporter::exportDataAssociation(const JSONElement& node, const JSONElement& dataElement,
                                             const JSONBinding& binding, bool input,
                                             const std::string& indent) {
  // Two nodes that share an id would both claim the binding.
  if (exporter_.wasWritten(binding) || !exporter_.isInDocument(dataElement)) return;
  const std::string_view tag = input ? "dataInputAssociation" : "dataOutputAssociation";
  exporter_.write({indent, "<", tag});
  exporter_.writePlainAttribute("id", exporter_.getId(binding));
  exporter_.write(">\n");
  // The references are child elements here, not attributes as in writeFlow, and the generated ids
  // need no escaping.
  const std::string& sourceRef = exporter_.getId(input ? dataElement : node);
  exporter_.write({indent, "  <sourceRef>", sourceRef, "</sourceRef>\n"});
  const std::string& targetRef = exporter_.getId(input ? node : dataElement);
  exporter_.write({indent, "  <targetRef>", targetRef, "</targetRef>\n"});
  exporter_.write({indent, "</", tag, ">\n"});
  exporter_.writtenBindings.insert(&binding);
}

// Writes the group's name as documentation text, and omits that line when the name is empty. There
// is no wasWritten check, so the caller must pass a group once; a second call would repeat its id.
void BPMNFlowExporter::exportGroup(const JSONElement& group, const std::string& indent) {
  const std::string& name = required(group.name, "the name of a group");
  exporter_.write({indent, "<group"});
  exporter_.writePlainAttribute("id", exporter_.getId(group));
  exporter_.write(">\n");
  if (!name.empty()) {
    exporter_.write({indent, "  <documentation>"});
    exporter_.writeValue(name);
    exporter_.write("</documentation>\n");
  }
  exporter_.exportAttributes(group, indent + "  ");
  exporter_.write({indent, "</group>\n"});
  // Lets the diagram part draw a shape for the group.
  exporter_.writtenElements.insert(&group);
}
