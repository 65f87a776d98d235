// BPMNExporter.h - writes a process model as a BPMN 2.0 XML document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "data/Nullable.h"
#include "export/BPMNDiagramExporter.h"
#include "export/BPMNFlowExporter.h"
#include "export/BPMNModelIndex.h"
#include "export/ExportTable.h"
#include "util/IdTable.h"

class JSONBinding;
class JSONElement;
class JSONProcess;

// One instance serves one export: it streams the document to the writer in
// document order and keeps the identifier tables that tie the semantic part
// to the diagram part. The flow and diagram writers share its state.
class BPMNExporter {
public:
  // The maker's extension namespace: bound to the "morvanta" prefix on the
  // root element and the base of the target namespace.
  static constexpr std::string_view kExtensionNamespace = "http://www.lintavo.com/bpmn/extensions";
  static constexpr std::string_view kModelNamespace = "http://www.omg.org/spec/BPMN/20100524/MODEL";
  static constexpr std::string_view kSchemaNamespace = "http://www.w3.org/2001/XMLSchema";
  static constexpr std::string_view kSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

  // Writes the whole document to the writer, piece by piece; closing the
  // writer is the caller's.
  static void exportTo(JSONProcess& process, std::ostream& writer);

  BPMNExporter(JSONProcess& process, std::ostream& writer);
  BPMNExporter(const BPMNExporter&) = delete;
  BPMNExporter& operator=(const BPMNExporter&) = delete;

  // The whole document: duplicate scan, declaration, definitions.
  void exportProcess();
  void findDuplicateBindings();

  // --- identifiers -------------------------------------------------------
  // "Id_" and a new random version-4 UUID.
  static std::string freshId();
  // Memoised per object for the whole export.
  const std::string& getId(const JSONElement& element);
  const std::string& getId(const JSONBinding& binding);
  const std::string& getParticipantId(const JSONElement& pool);
  // The participant id for a pool, getId for any other element.
  const std::string& getElementId(const JSONElement& element);

  // --- text --------------------------------------------------------------
  // The only escaping of the document (see XmlText).
  static std::string escape(const Text& text);
  static std::string escape(std::string_view text);
  static std::string quote(std::string_view text);
  // One space, name, "=", the escaped value in double quotes. An absent
  // text is the empty value.
  void writeAttribute(std::string_view name, const Text& value);
  void writeAttribute(std::string_view name, const std::string& value);
  void writeAttribute(std::string_view name, std::string_view value);
  void writeAttribute(std::string_view name, const char* value);
  void writeAttribute(std::string_view name, std::int32_t value);
  // The same for a value that the export made itself and that holds nothing
  // to escape (a generated id, a number, a fixed word): most values of the
  // document are such, and scanning them would find nothing.
  void writePlainAttribute(std::string_view name, std::string_view value);
  // Escaped element text.
  void writeValue(const Text& text);
  void writeValue(std::string_view text);
  void writeValue(const std::string& text);
  void writeValue(const char* text);
  // Raw text, written as it is: tags, indents, line ends and ids.
  void write(std::string_view text);
  // The pieces joined, written as one.
  void write(std::initializer_list<std::string_view> pieces);

  // --- writers of the semantic part ---------------------------------------
  void exportDefinitions(const std::string& indent);
  void exportDataStores(const std::string& indent);
  void exportProcesses(const std::string& indent);
  // pool: a pool element, or null for the main process.
  void exportProcess(const JSONElement* pool, const std::string& indent);
  void exportLaneSet(const JSONElement& pool, const std::string& indent);
  void exportLane(const JSONElement& lane, const std::string& indent);
  void exportLaneTasks(const JSONElement& lane, const std::string& indent);
  void exportCollaboration(const std::string& indent);
  void exportParticipant(const JSONElement& pool, const std::string& indent);
  void exportParticipant(const std::string& indent);
  void exportTasks(const JSONElement* pool, const std::string& indent);
  void exportTask(const JSONElement& element, const std::string& indent);
  static std::string getElementTag(const JSONElement& element);
  void exportEventDefinition(const JSONElement& element, const std::string& indent);
  void exportEventDefinition(std::string_view definitionName, const std::string& indent);
  void exportEventCondition(const std::string& indent);
  void exportLoopCharacteristics(const JSONElement& element, const std::string& indent);
  void exportBoundaryEvents(const JSONElement* pool, const std::string& indent);
  void exportBoundaryEvent(const JSONElement& element, const std::string& indent);
  // The single definition of a boundary event's code, or "" for none.
  static std::string_view getBoundaryEventTagName(const JSONElement& element);
  // The morvanta:CustomAttributes block of an element, or nothing.
  void exportAttributes(const JSONElement& element, const std::string& indent);
  // The morvanta:ExtensionElements block of a node, or nothing.
  void exportCustomElement(const JSONElement& element, const std::string& indent);
  // The flags of a node as name and value ("marked" / "true" only).
  static std::map<std::string, std::string> getCustomAttributes(const JSONElement& element);

  // Whether the element or binding was written as a semantic element; the
  // diagram part draws shapes and edges only for those.
  bool wasWritten(const JSONElement& element) const { return writtenElements.count(&element) != 0; }
  bool wasWritten(const JSONBinding& binding) const { return writtenBindings.count(&binding) != 0; }
  bool isDuplicate(const JSONBinding& binding) const { return duplicateBindings.count(&binding) != 0; }

  // The host that a boundary event's attachedToId names, when that host is
  // written into the document; null otherwise (the event is then left out,
  // since its attachedToRef would name nothing).
  const JSONElement* boundaryHost(const JSONElement& event) const;
  // Whether the semantic part writes the element (as a node, boundary event,
  // lane, group or pool), answered before it is written: everything in the
  // root model and in written sub-process bodies, except boundary events
  // without a written host, lanes of no pool, and pools inside bodies.
  bool isInDocument(const JSONElement& element) const;

  // The look-ups of the model, indexed once per export.
  const BPMNModelIndex& index() const { return index_; }

  // --- state shared with the flow and diagram writers ----------------------
  JSONProcess& process;
  std::unordered_map<const JSONElement*, std::string> participantIds;
  std::unordered_map<const JSONElement*, std::string> elementIds;
  std::unordered_map<const JSONBinding*, std::string> bindingIds;
  // Data store reference element of the root -> id of its top-level dataStore.
  std::unordered_map<const JSONElement*, std::string> dataStoreIds;
  IdTable<const JSONBinding*, bool> duplicateBindings;  // a set
  // Nested models whose contents were written, in writing order, with the
  // id of their sub-process element.
  ExportTable<const JSONProcess*, std::string> subprocessDiagrams;
  std::string collaborationId;
  std::string mainProcessId;
  // What the semantic part wrote, by object.
  IdTable<const JSONElement*, bool> writtenElements;  // sets
  IdTable<const JSONBinding*, bool> writtenBindings;

  BPMNFlowExporter flowExporter;
  BPMNDiagramExporter diagramExporter;

private:
  // A documentation line, or nothing for an empty or absent info.
  void writeDocumentation(const Text& info, const std::string& indent);
  void writeDocumentation(std::string_view info, const std::string& indent);
  // One line: the tag, the escaped text, the end tag; absent text is empty.
  void writeTextElement(std::string_view tag, const Text& text, const std::string& indent);
  void writeTextElement(std::string_view tag, std::string_view text, const std::string& indent);
  void exportSubprocessBody(const JSONElement& element, const JSONProcess& body, const std::string& indent);
  void exportFourDefinitions(const std::string& indent);
  void exportIncomingOutgoing(const JSONElement& element, const std::string& indent);
  // The root pool whose lane set lists the root lane; null for a lane of no
  // pool, which the document leaves out.
  const JSONElement* lanePool(const JSONElement& lane) const;

  // Within exportTo the document is gathered in blocks of about this size,
  // each handed to the writer at once; an exporter made on its own writes
  // every piece through, so its writer always shows all that was written.
  static constexpr std::size_t kBlockSize = 64 * 1024;

  // The buffer a piece is built in: the block, or the scratch buffer
  // emptied; endPiece hands it on.
  std::string& startPiece(std::string& scratch);
  void endPiece(std::string& piece);
  void flushBlock();
  void writeThrough(std::string_view text);

  std::ostream& writer_;
  bool blockWrites_ = false;
  std::string block_;
  BPMNModelIndex index_;
  std::string escapeBuffer_;
  std::string pieceBuffer_;
  std::string joinBuffer_;
};
