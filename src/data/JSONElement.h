// JSONElement.h - one node of a process diagram.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/JSONAttribute.h"
#include "data/JSONElementOptions.h"
#include "data/JSONTag.h"
#include "data/Nullable.h"
#include "data/RecordAccessors.h"

class JSONProcess;
class JSONBinding;

// A node: task, event, gateway, pool, lane, data object, annotation, group,
// sub-process, image or text. Elements have identity: tables keyed by
// elements compare addresses, so an element never moves once it is owned by
// a model (models hold them through unique_ptr).
class JSONElement {
public:
  std::unique_ptr<JSONProcess> childProcess;  // contents of a sub-process
  std::unique_ptr<JSONTag> tag;
  Text name = std::string();
  Text info = std::string();
  Text className = std::string();
  Text fontFamily = std::string();
  Text fontSize = std::string();
  Flag fontBold;
  Flag fontItalic;
  Text id;
  Text poolId = std::string();        // for a lane: the id of its pool
  Text attachedToId = std::string();  // for a boundary event: its host's id
  Long fileId;
  Int type = 0;  // element type code
  Int subprocessStartEventType = 0;
  Int state = 0;
  Int x = 0;
  Int y = 0;
  Int labelPosX = 0;
  Int labelPosY = 0;
  Int width = 0;
  Int height = 0;
  Int labelWidth = 0;
  Int labelHeight = 0;
  Int sequence = 0;
  Flag collapsed = false;
  Flag expanded = false;
  std::unique_ptr<JSONElementOptions> options = std::make_unique<JSONElementOptions>();
  Text backgroundColor = std::string("#FFFFFF");
  Text borderColor = std::string("#000000");
  Text textColor = std::string("#000000");
  Text heatMapFillColor = std::string("#FFFFFF");
  Text heatMapTextColor = std::string("#000000");
  Text heatMapBorderColor = std::string("#000000");
  Text heatMapValue = std::string();
  Text image = std::string();
  TextList linkedItems = std::vector<Text>();
  RecordList<JSONAttribute> attributes = std::vector<std::unique_ptr<JSONAttribute>>();

  // Back-reference to the owning model; owns nothing, never written as JSON.
  JSONProcess* process = nullptr;

  JSONElement();
  explicit JSONElement(JSONProcess* process);
  ~JSONElement();
  JSONElement(const JSONElement&) = delete;
  JSONElement& operator=(const JSONElement&) = delete;

  // Queries on the owning model with this element's id; an absent or empty
  // id gives an empty list without querying.
  std::vector<JSONElement*> getAttachedTasks() const;
  std::vector<JSONBinding*> getBindingsInside() const;
  std::vector<JSONElement*> getLanes() const;
  std::vector<JSONElement*> getTasksInside() const;
  std::vector<JSONBinding*> getSourceBindings() const;  // connections ending here
  std::vector<JSONBinding*> getTargetBindings() const;  // connections starting here
  std::vector<JSONBinding*> getSourceAssociationBindings() const;
  std::vector<JSONBinding*> getTargetAssociationBindings() const;
  JSONElement* getLane(int index) const;
  JSONElement* getPool() const;

  // name, a blank, type ("null" for an absent part).
  std::string toString() const;

  LINTAVO_ACCESSORS(ChildProcess, childProcess)
  LINTAVO_ACCESSORS(Tag, tag)
  LINTAVO_ACCESSORS(Name, name)
  LINTAVO_ACCESSORS(Info, info)
  LINTAVO_ACCESSORS(ClassName, className)
  LINTAVO_ACCESSORS(FontFamily, fontFamily)
  LINTAVO_ACCESSORS(FontSize, fontSize)
  LINTAVO_ACCESSORS(FontBold, fontBold)
  LINTAVO_ACCESSORS(FontItalic, fontItalic)
  LINTAVO_ACCESSORS(Id, id)
  LINTAVO_ACCESSORS(PoolId, poolId)
  LINTAVO_ACCESSORS(AttachedToId, attachedToId)
  LINTAVO_ACCESSORS(FileId, fileId)
  LINTAVO_ACCESSORS(Type, type)
  LINTAVO_ACCESSORS(SubprocessStartEventType, subprocessStartEventType)
  LINTAVO_ACCESSORS(State, state)
  LINTAVO_ACCESSORS(X, x)
  LINTAVO_ACCESSORS(Y, y)
  LINTAVO_ACCESSORS(LabelPosX, labelPosX)
  LINTAVO_ACCESSORS(LabelPosY, labelPosY)
  LINTAVO_ACCESSORS(Width, width)
  LINTAVO_ACCESSORS(Height, height)
  LINTAVO_ACCESSORS(LabelWidth, labelWidth)
  LINTAVO_ACCESSORS(LabelHeight, labelHeight)
  LINTAVO_ACCESSORS(Sequence, sequence)
  LINTAVO_ACCESSORS(Collapsed, collapsed)
  LINTAVO_ACCESSORS(Expanded, expanded)
  LINTAVO_ACCESSORS(Options, options)
  LINTAVO_ACCESSORS(BackgroundColor, backgroundColor)
  LINTAVO_ACCESSORS(BorderColor, borderColor)
  LINTAVO_ACCESSORS(TextColor, textColor)
  LINTAVO_ACCESSORS(HeatMapFillColor, heatMapFillColor)
  LINTAVO_ACCESSORS(HeatMapTextColor, heatMapTextColor)
  LINTAVO_ACCESSORS(HeatMapBorderColor, heatMapBorderColor)
  LINTAVO_ACCESSORS(HeatMapValue, heatMapValue)
  LINTAVO_ACCESSORS(Image, image)
  LINTAVO_ACCESSORS(LinkedItems, linkedItems)
  LINTAVO_ACCESSORS(Attributes, attributes)
  JSONProcess* getProcess() const { return process; }
  void setProcess(JSONProcess* owner) { process = owner; }

  // The stored fields in declaration order, which is the key order of the
  // JSON text.
  template <class Self, class Visitor>
  static void visitFields(Self& self, Visitor&& visit) {
    visit("childProcess", self.childProcess);
    visit("tag", self.tag);
    visit("name", self.name);
    visit("info", self.info);
    visit("className", self.className);
    visit("fontFamily", self.fontFamily);
    visit("fontSize", self.fontSize);
    visit("fontBold", self.fontBold);
    visit("fontItalic", self.fontItalic);
    visit("id", self.id);
    visit("poolId", self.poolId);
    visit("attachedToId", self.attachedToId);
    visit("fileId", self.fileId);
    visit("type", self.type);
    visit("subprocessStartEventType", self.subprocessStartEventType);
    visit("state", self.state);
    visit("x", self.x);
    visit("y", self.y);
    visit("labelPosX", self.labelPosX);
    visit("labelPosY", self.labelPosY);
    visit("width", self.width);
    visit("height", self.height);
    visit("labelWidth", self.labelWidth);
    visit("labelHeight", self.labelHeight);
    visit("sequence", self.sequence);
    visit("collapsed", self.collapsed);
    visit("expanded", self.expanded);
    visit("options", self.options);
    visit("backgroundColor", self.backgroundColor);
    visit("borderColor", self.borderColor);
    visit("textColor", self.textColor);
    visit("heatMapFillColor", self.heatMapFillColor);
    visit("heatMapTextColor", self.heatMapTextColor);
    visit("heatMapBorderColor", self.heatMapBorderColor);
    visit("heatMapValue", self.heatMapValue);
    visit("image", self.image);
    visit("linkedItems", self.linkedItems);
    visit("attributes", self.attributes);
  }
};
