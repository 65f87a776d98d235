// BPMNUtils.h - the shared tables and geometry of the model: type codes,
// default sizes and colours, connection points, alignment.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/JsonMapper.h"
#include "data/Text.h"

class JSONElement;
class JSONPoint;
class JSONProcess;

// Stateless; never instantiated.
class BPMNUtils {
public:
  BPMNUtils() = delete;

  // The JSON reader and writer of the model file. The locale names the date
  // reader's locale; it changes nothing in what is written or accepted.
  static JsonMapper getJsonMapper(std::string_view locale);

  // The element type code table.
  static std::string getClassName(int code);
  // The same, as a text that every element of the type can share.
  static const Text& getClassNameText(int code);
  static int getDefaultWidth(int code);
  static int getDefaultHeight(int code);
  static std::string getDefaultBorderColor(int code);
  static std::string getDefaultBackgroundColor(int code);
  static std::string getDefaultTextColor(int code);
  static bool isEventType(int code);
  static bool isStartType(int code);
  static bool isIntermediateType(int code);
  static bool isEndType(int code);
  static bool isGatewayType(int code);
  static bool isSubprocessType(int code);
  static bool isGateway(const JSONElement& element);
  static bool isDataObjectType(int code);  // DATA_TYPES
  static bool isAssociationType(int code); // DATA_AND_ANNOTATION_TYPES
  static bool isArtifactType(int code);    // ARTIFACT_TYPES
  // Size limits of the sub-process layout of imported Bizagi documents.
  static int getMinWidth(int code);
  static int getMaxWidth(int code);
  static int getMinHeight(int code);
  static int getMaxHeight(int code);

  // The point where one end of a connection attaches; x and y are that end's
  // stored coordinates (used for pools). Null where the handle names no point.
  static std::unique_ptr<JSONPoint> getPoint(const JSONElement& element, int handle, int x, int y);
  static std::unique_ptr<JSONPoint> getEventPoint(const JSONElement& element, int handle);
  static std::unique_ptr<JSONPoint> getAnnotationPoint(const JSONElement& element, int handle);
  static std::unique_ptr<JSONPoint> getTaskPoint(const JSONElement& element, int handle);

  // Moves connected elements whose centres nearly line up onto one line,
  // walking from the start events of the top-level model.
  static void alignElements(JSONProcess& process);
  // One walk of that pass from source: appends source and every element the
  // walk goes on from to visited; an element already in visited is still
  // aligned but not walked from again.
  static void alignElements(JSONProcess& process, JSONElement& source, std::vector<JSONElement*>& visited);
};
