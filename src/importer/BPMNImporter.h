// BPMNImporter.h - reads a BPMN 2.0 XML document into a process model.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/Nullable.h"
#include "errors/LintavoError.h"
#include "importer/AbstractDataImporter.h"
#include "importer/BPMNContext.h"
#include "importer/BPMNVendors.h"
#include "importer/IdPool.h"
#include "importer/XmlSourceDecoder.h"
#include "util/BPMNConstants.h"

class ExceptionHandler;
class JSONProcess;

// The content handler of the import: files what each element means into a
// BPMNContext tree, which the generator then turns into the model.
class BPMNImporter : public AbstractDataImporter, public BPMNConstants {
public:
  // The document's first element is not `definitions`.
  class NoBPMNDocumentException : public LintavoError {
  public:
    NoBPMNDocumentException();
  };

  // What one parse leaves: the context tree and the tool that wrote the
  // document.
  struct ParseResult {
    std::unique_ptr<BPMNContext> context;
    BPMNVendors vendor = BPMNVendors::OTHER;
  };

  explicit BPMNImporter(ExceptionHandler& handler);
  ~BPMNImporter() override;

  // The whole import of one document: parse, generate, align. The stream is
  // the raw bytes of the file.
  static std::unique_ptr<JSONProcess> importProcess(std::istream& reader, ExceptionHandler& handler);
  std::unique_ptr<JSONProcess> importProcess(std::istream& reader);
  // The same from the bytes of the whole file, which the import takes over:
  // a large document is then held once, and not while the model is made.
  static std::unique_ptr<JSONProcess> importProcess(std::string bytes, ExceptionHandler& handler);
  std::unique_ptr<JSONProcess> importProcess(std::string bytes);
  // The same from bytes read piece by piece as the parse goes, so that a
  // large file is never held whole; the source raises its own read failures.
  static std::unique_ptr<JSONProcess> importProcess(const XmlSourceDecoder::ByteSource& source,
                                                    ExceptionHandler& handler);
  // The parse alone, for the import and for tests. A document without
  // `definitions` leaves an empty tree.
  static ParseResult parse(std::istream& reader, ExceptionHandler& handler);
  ParseResult parse(std::istream& reader);
  ParseResult parse(std::string bytes);
  ParseResult parse(const XmlSourceDecoder::ByteSource& source);

  // Files a node into the innermost open sub-process, else the open process.
  BPMNContext::TaskContext& addTask(const Text& id, const Text& name, int type);

  // Repairs UTF-8 that was read one byte per character; other text comes
  // back unchanged. Absent gives "".
  static std::string toUTF8(const Text& text);
  // The first of the character sets ("ISO-8859-1", "UTF-8") whose encode and
  // decode cycle reproduces the text; "UTF-8" when none does.
  static std::string charset(std::string_view text, const std::vector<std::string>& names);
  // Encodes in `from` ("?" for what it cannot encode) and decodes in `to`
  // (U+FFFD for what it cannot decode).
  static std::string convert(std::string_view text, std::string_view from, std::string_view to);
  // At most 80 UTF-16 units, cut one earlier rather than split a pair.
  static std::string limitTaskName(std::string_view text);
  // The text with every "<...>" on one line removed (shortest match).
  static std::string stripTags(std::string_view text);

  // The type code of a node element by its name; 1 for names not listed.
  static int getTaskType(std::string_view name);
  // The code a `morvanta:CustomElement` type names, or 1 for no change.
  static int getCustomElementType(const Text& type);
  static void handleCustomAttribute(BPMNContext::TaskContext& task, std::string_view name,
                                    std::string_view value);
  // The name a hook compares: the raw name without its prefix, except for
  // the maker's own names. Fails on a name that ends with its only colon.
  static std::string elementName(const std::string& qName);
  // The same as a view into qName, for the hooks, which run once per tag.
  static std::string_view elementView(std::string_view qName);

protected:
  void handleStartElement(const std::string& qName, const XmlAttributes& attributes) override;
  void handleEndElement(const std::string& qName) override;
  void handleTextElement(const std::string& qName, const std::string& text,
                         const XmlAttributes& attributes) override;

private:
  // The model a parse's tree gives, aligned.
  static std::unique_ptr<JSONProcess> generate(ParseResult result);
  // What the parse just run leaves; the importer keeps none of it.
  ParseResult takeResult();

  // A record an element opened; it closes with that element's end tag.
  template <class Record>
  class Open {
  public:
    void open(Record& record, std::size_t depth) {
      record_ = &record;
      depth_ = depth;
    }
    void closeAt(std::size_t depth) {
      if (record_ && depth_ == depth) record_ = nullptr;
    }
    Record* get() const { return record_; }
    Record* operator->() const { return record_; }
    Record& operator*() const { return *record_; }
    explicit operator bool() const { return record_ != nullptr; }
    std::size_t depth() const { return depth_; }

  private:
    Record* record_ = nullptr;
    std::size_t depth_ = 0;
  };

  // An open flow node; its children reach it while it is open.
  struct OpenNode {
    BPMNContext::TaskContext* task = nullptr;
    BPMNContext::BoundaryEventContext* boundaryEvent = nullptr;  // a process-level one
    bool container = false;  // sub-process, transaction, ad-hoc sub-process
    std::size_t depth = 0;   // of its element
  };
  // An open record that takes documentation and custom attributes.
  struct OpenOwner {
    enum class Kind { Node, BoundaryEvent, Lane, Participant, Group };
    Kind kind;
    BPMNContext::ElementContext* record;
    std::size_t depth;
  };
  struct OpenSubProcess {
    BPMNContext::SubProcessContext* subProcess;
    std::size_t depth;
  };
  // A data object whose node a reference can copy.
  struct DataObjectTemplate {
    BPMNContext::ProcessContext* process;
    BPMNContext::TaskContext* node;
  };

  void startDefinitions();
  void startNode(const Text& id, const Text& name, int type);
  void startDataObject(const Text& id, const Text& name, const XmlAttributes& attributes);
  void startDataObjectReference(const Text& id, const Text& name, const XmlAttributes& attributes);
  void startSubProcess(std::string_view element, const Text& id, const Text& name,
                       const XmlAttributes& attributes);
  void startEventBasedGateway(const Text& id, const Text& name, const XmlAttributes& attributes);
  void startBoundaryEvent(const Text& id, const XmlAttributes& attributes);
  void startParticipant(const Text& id, const Text& name, const XmlAttributes& attributes);
  void startEventDefinition(std::string_view element);
  void retypeNode(BPMNContext::TaskContext& node, std::string_view element);
  void retypeBoundaryEvent(BPMNContext::BoundaryEventContext& event, std::string_view element);
  void startDiagramElement(std::string_view element, const Text& id, const XmlAttributes& attributes);
  void endDataObject();

  void pushNode(BPMNContext::TaskContext& task, bool container);
  void pushOwner(OpenOwner::Kind kind, BPMNContext::ElementContext& record);
  void pushSubProcess(BPMNContext::SubProcessContext& subProcess);
  // The innermost open node, or null.
  const OpenNode* innermostNode() const;
  // The innermost open node when the element being handled is its child.
  const OpenNode* parentNode() const;
  BPMNContext::TaskContext* parentTask() const;
  // Whether the element may be a node of its own: no node is open, or it sits
  // directly in the body of an open sub-process.
  bool noCurrentTask() const;
  BPMNContext::SubProcessContext* openSubProcess() const;
  BPMNContext::SubProcessContext* findHostSubProcess(const Text& host);
  void indexSubProcessNode(const Text& id, BPMNContext::SubProcessContext& subProcess);
  // Files an element's text where it belongs; false when it finds no place.
  bool storeText(const std::string& qName, std::string_view element, const std::string& text);
  bool readDocumentation(const std::string& text);

  bool firstElement_ = true;
  // Some end tag has stored the text collected since the last start tag.
  bool textStored_ = false;
  BPMNVendors vendor_ = BPMNVendors::OTHER;
  std::unique_ptr<BPMNContext> context_;
  // Ids and references read so far; emptied once the parse is over.
  IdPool ids_;
  // Trees replaced by a later `definitions`, kept so no open pointer dangles.
  std::vector<std::unique_ptr<BPMNContext>> replacedContexts_;

  Open<BPMNContext::ProcessContext> currentProcessContext_;
  Open<BPMNContext::ColaborationContext> currentCollaboration_;
  Open<BPMNContext::ParticipantContext> currentParticipant_;
  Open<BPMNContext::GroupContext> currentGroup_;
  Open<BPMNContext::BindingContext> currentAssociation_;
  Open<BPMNContext::DiagramContext> currentDiagram_;
  Open<BPMNContext::DiagramPlaneContext> currentPlane_;
  Open<BPMNContext::ShapeContext> currentShape_;
  Open<BPMNContext::EdgeContext> currentEdge_;
  Open<BPMNContext::LabelContext> currentLabel_;
  Open<const Text> currentDataStoreId_;  // a key of dataStoreNames_

  std::vector<OpenNode> nodeStack_;
  std::vector<OpenOwner> ownerStack_;
  std::vector<OpenSubProcess> subProcessStack_;

  std::unordered_map<Text, std::string> dataStoreNames_;
  std::unordered_map<Text, std::string> dataStoreDocumentation_;
  // References met before their data object: data object id to reference ids.
  struct PendingReference {
    Text id;
    Text name;  // its own, repaired and cut; "" when it has none
  };
  std::unordered_map<Text, std::vector<PendingReference>> pendingDataObjectReferences_;
  // Data objects of a process's own table that a reference has taken over.
  std::unordered_map<Text, DataObjectTemplate> dataObjectTemplates_;
  // The open data object's nodes beyond the first (one per earlier
  // reference), completed at its end tag.
  std::vector<BPMNContext::TaskContext*> dataObjectCopies_;
  BPMNContext::TaskContext* openDataObject_ = nullptr;
  // Which sub-process records each node id was filed in, for boundary hosts.
  std::unordered_map<Text, std::vector<BPMNContext::SubProcessContext*>> subProcessesByNode_;
};
