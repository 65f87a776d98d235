// JSONProcess.h - one process model: a diagram, or the contents of one sub-process.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/CalendarDate.h"
#include "data/JSONBinding.h"
#include "data/JSONElement.h"
#include "data/JSONProperties.h"
#include "data/Nullable.h"
#include "data/RecordAccessors.h"
#include "util/IdTable.h"

// The deepest nesting of sub-process models the converter accepts. Reading,
// writing and walking a model follow this nesting, so it is bounded to keep
// every road clear of stack overflow.
inline constexpr int kMaxModelDepth = 300;

class JSONProcess {
public:
  static constexpr int SUB_TYPE_NORMAL = 0;
  static constexpr int SUB_TYPE_EMBEDDED = 1;
  static constexpr int SUB_TYPE_EVENTUAL = 2;
  static constexpr int SUB_TYPE_TRANSACTIONAL = 3;

  Int version = 0;
  Text id = std::string();
  Text name = std::string();
  Text info = std::string();
  Text userName = std::string();
  std::unique_ptr<JSONProperties> properties;
  std::optional<CalendarDate> creation = CalendarDate::today();
  RecordList<JSONElement> elements = std::vector<std::unique_ptr<JSONElement>>();
  RecordList<JSONBinding> bindings = std::vector<std::unique_ptr<JSONBinding>>();
  TextList importErrors = std::vector<Text>();
  TextList importWarnings = std::vector<Text>();

  // Transient: never part of the JSON text.
  int subprocessType = SUB_TYPE_NORMAL;
  IdTable<Text, JSONElement*> elementsIdMap;
  IdTable<Text, JSONBinding*> bindingsIdMap;

  JSONProcess() = default;
  ~JSONProcess();
  JSONProcess(const JSONProcess&) = delete;
  JSONProcess& operator=(const JSONProcess&) = delete;

  // Reads a model from JSON text and relinks it (updateRelatives).
  static std::unique_ptr<JSONProcess> from(std::string_view text);

  // Adding. The element's or binding's back-reference is not touched.
  JSONElement& addTask(std::unique_ptr<JSONElement> element);
  JSONBinding& addBinding(std::unique_ptr<JSONBinding> binding);
  void addError(std::string message);
  void addWarning(std::string message);

  // Look-ups by id: this model's map first, then the nested models of its
  // elements in list order, depth first. Null when nothing is found.
  JSONElement* getTaskById(const Text& id) const;
  JSONBinding* getBindingById(const Text& id) const;

  // Filters: new lists in the order of the scanned list.
  std::vector<JSONElement*> getTasksByType(int type) const;
  std::vector<JSONElement*> getElementsByTypes(std::initializer_list<int> types) const;
  std::vector<JSONElement*> getLanesByPoolId(const Text& id) const;  // by sequence
  std::vector<JSONElement*> getTasksByAttachedToId(const Text& id) const;
  std::vector<JSONElement*> getTasksInsideById(const Text& id) const;
  std::vector<JSONElement*> getTasksOutsidePools() const;
  std::vector<JSONBinding*> getBindingsBySourceId(const Text& id) const;
  std::vector<JSONBinding*> getBindingsByTargetId(const Text& id) const;
  std::vector<JSONBinding*> getAssociationBindingsBySourceId(const Text& id) const;
  std::vector<JSONBinding*> getAssociationBindingsByTargetId(const Text& id) const;
  std::vector<JSONBinding*> getBindingsInsideById(const Text& id) const;
  std::vector<JSONBinding*> getBindingsOutsidePools() const;

  // Containment by position: the element's top-left corner inside the
  // container's box, borders included, and the element no pool or lane.
  bool isInside(const JSONElement* element, const JSONElement* container) const;
  bool isInsideContainers(const JSONElement* element,
                          const std::vector<JSONElement*>& containers) const;
  bool isInsideContainers(const JSONBinding* binding,
                          const std::vector<JSONElement*>& containers) const;

  // Link rebuilding after reading: back-references, id maps, lane stacking,
  // then the same for the nested models of sub-process elements.
  void updateRelatives();
  void updateMappings();
  void updateLanes();
  void updateSizes();

  int getSubprocessType() const { return subprocessType; }

  LINTAVO_ACCESSORS(Version, version)
  LINTAVO_ACCESSORS(Id, id)
  LINTAVO_ACCESSORS(Name, name)
  LINTAVO_ACCESSORS(Info, info)
  LINTAVO_ACCESSORS(UserName, userName)
  LINTAVO_ACCESSORS(Properties, properties)
  LINTAVO_ACCESSORS(Creation, creation)
  LINTAVO_ACCESSORS(Elements, elements)
  LINTAVO_ACCESSORS(Bindings, bindings)
  LINTAVO_ACCESSORS(ImportErrors, importErrors)
  LINTAVO_ACCESSORS(ImportWarnings, importWarnings)

  template <class Self, class Visitor>
  static void visitFields(Self& self, Visitor&& visit) {
    visit("version", self.version);
    visit("id", self.id);
    visit("name", self.name);
    visit("info", self.info);
    visit("userName", self.userName);
    visit("properties", self.properties);
    visit("creation", self.creation);
    visit("elements", self.elements);
    visit("bindings", self.bindings);
    visit("importErrors", self.importErrors);
    visit("importWarnings", self.importWarnings);
  }
};
