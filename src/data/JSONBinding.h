// JSONBinding.h - one connection between two elements.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/JSONPoint.h"
#include "data/Nullable.h"
#include "data/RecordAccessors.h"

// Holds one connection as a set of fields that a model finds by id or by its two ends.
// JSONProcess::addBinding takes ownership and files the binding under its id; updateMappings files
// those already in the model's list and also sets process. Queries then compare fromElementId and
// toElementId, while visitFields gives a visitor the stored fields in a fixed order and leaves
// process out.
class JSONProcess;

// A connection from fromElementId to toElementId. It records no kind of
// flow: the export derives it from the two ends. Bindings have identity like
// elements.
class JSONBinding {
public:
  static constexpr int NONE_MESSAGE_TYPE = 0;
  static constexpr int SEND_MESSAGE_TYPE = 1;
  static constexpr int RECEIVE_MESSAGE_TYPE = 2;

  // Set this before JSONProcess::addBinding, which files the binding under the id it has at that
  // moment.
  Text id;
  // Both ends start absent. A query by source reads this field of each binding in the model, so
  // one binding without it fails the whole query; toElementId works the same way for queries by
  // target.
  Text fromElementId;
  Text toElementId;
  Text className = std::string("Connector");
  Text fontFamily;
  Text fontSize;
  Flag fontBold;
  Flag fontItalic;
  // Unlike messageType this has no default, so toString of a fresh binding gives "Connector null".
  Int type;
  Int fromHandle = 0;
  Int toHandle = 0;
  Int labelWidth = 0;
  Int labelHeight = 0;
  Int labelX = 0;
  Int labelY = 0;
  Int fromX = 0;
  Int fromY = 0;
  Int toX = 0;
  Int toY = 0;
  Int labelAngle = 0;
  Int messageType = 0;
  Text label = std::string();
  RecordList<JSONPoint> points = std::vector<std::unique_ptr<JSONPoint>>();
  Text textColor = std::string("#000000");

  // Back-reference to the owning model; absent in bindings made by an import.
  JSONProcess* process = nullptr;

  JSONBinding() = default;
  explicit JSONBinding(JSONProcess* process) : process(process) {}
  // The model's id map and the query results hold addresses of bindings; a copy would carry the
  // same id but be unknown to them.
  JSONBinding(const JSONBinding&) = delete;
  JSONBinding& operator=(const JSONBinding&) = delete;

  // className, a blank, type ("null" for an absent part).
  std::string toString() const;

  LINTAVO_ACCESSORS(Id, id)
  LINTAVO_ACCESSORS(FromElementId, fromElementId)
  LINTAVO_ACCESSORS(ToElementId, toElementId)
  LINTAVO_ACCESSORS(ClassName, className)
  LINTAVO_ACCESSORS(FontFamily, fontFamily)
  LINTAVO_ACCESSORS(FontSize, fontSize)
  LINTAVO_ACCESSORS(FontBold, fontBold)
  LINTAVO_ACCESSORS(FontItalic, fontItalic)
  LINTAVO_ACCESSORS(Type, type)
  LINTAVO_ACCESSORS(FromHandle, fromHandle)
  LINTAVO_ACCESSORS(ToHandle, toHandle)
  LINTAVO_ACCESSORS(LabelWidth, labelWidth)
  LINTAVO_ACCESSORS(LabelHeight, labelHeight)
  LINTAVO_ACCESSORS(LabelX, labelX)
  LINTAVO_ACCESSORS(LabelY, labelY)
  LINTAVO_ACCESSORS(FromX, fromX)
  LINTAVO_ACCESSORS(FromY, fromY)
  LINTAVO_ACCESSORS(ToX, toX)
  LINTAVO_ACCESSORS(ToY, toY)
  LINTAVO_ACCESSORS(LabelAngle, labelAngle)
  LINTAVO_ACCESSORS(MessageType, messageType)
  LINTAVO_ACCESSORS(Label, label)
  LINTAVO_ACCESSORS(Points, points)
  LINTAVO_ACCESSORS(TextColor, textColor)
  JSONProcess* getProcess() const { return process; }
  // Sets the pointer only: the binding is not added to the owner's list or id map.
  void setProcess(JSONProcess* owner) { process = owner; }

  // Self may be const or not, so one list serves reading and writing. A new field needs a line
  // here, or visitors never see it.
  template <class Self, class Visitor>
  static void visitFields(Self& self, Visitor&& visit) {
    visit("id", self.id);
    visit("fromElementId", self.fromElementId);
    visit("toElementId", self.toElementId);
    visit("className", self.className);
    visit("fontFamily", self.fontFamily);
    visit("fontSize", self.fontSize);
    visit("fontBold", self.fontBold);
    visit("fontItalic", self.fontItalic);
    visit("type", self.type);
    visit("fromHandle", self.fromHandle);
    visit("toHandle", self.toHandle);
    visit("labelWidth", self.labelWidth);
    visit("labelHeight", self.labelHeight);
    visit("labelX", self.labelX);
    visit("labelY", self.labelY);
    visit("fromX", self.fromX);
    visit("fromY", self.fromY);
    visit("toX", self.toX);
    visit("toY", self.toY);
    visit("labelAngle", self.labelAngle);
    visit("messageType", self.messageType);
    visit("label", self.label);
    visit("points", self.points);
    visit("textColor", self.textColor);
  }
};
