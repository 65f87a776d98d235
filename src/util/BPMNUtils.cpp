// BPMNUtils.cpp - the element type code table and the lookups on it.
#include "util/BPMNUtils.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "data/JSONElement.h"
#include "data/JSONPoint.h"
#include "data/JSONProcess.h"

namespace {

enum class Family {
  Image,
  Text,
  StartEvent,
  IntermediateEvent,
  EndEvent,
  Activity,
  Subprocess,  // an activity that owns a nested model
  Pool,
  Lane,
  Data,
  Annotation,
  Group,
  Gateway,
  Unnamed,
};

struct TypeRow {
  int code;
  std::string_view className;
  Family family;
};

// clang-format off
constexpr std::array kTypeRows{
    TypeRow{-2, "Image", Family::Image},
    TypeRow{-1, "Text", Family::Text},
    TypeRow{0, "Start", Family::StartEvent},
    TypeRow{1, "Task", Family::Activity},
    TypeRow{2, "StartTimer", Family::StartEvent},
    TypeRow{3, "InvocationApplication", Family::Activity},
    TypeRow{4, "Email", Family::IntermediateEvent},
    TypeRow{5, "StartConditional", Family::StartEvent},
    TypeRow{6, "StartReceiveMessage", Family::StartEvent},
    TypeRow{7, "Pool", Family::Pool},
    TypeRow{8, "Lane", Family::Lane},
    TypeRow{10, "Transaction", Family::Activity},
    TypeRow{11, "Subprocess", Family::Subprocess},
    TypeRow{12, "Script", Family::Activity},
    TypeRow{13, "Signal", Family::IntermediateEvent},
    TypeRow{14, "Timer", Family::IntermediateEvent},
    TypeRow{15, "LinkOutcoming", Family::IntermediateEvent},
    TypeRow{16, "LinkIncoming", Family::IntermediateEvent},
    TypeRow{17, "WebService", Family::Activity},
    TypeRow{18, "StartMultiple", Family::StartEvent},
    TypeRow{19, "Abstract", Family::Activity},
    TypeRow{20, "EndSendMessage", Family::EndEvent},
    TypeRow{21, "EndCancel", Family::EndEvent},
    TypeRow{22, "EndError", Family::EndEvent},
    TypeRow{23, "SubprocessEmbedded", Family::Subprocess},
    TypeRow{24, "ReceiveMessage", Family::Activity},
    TypeRow{25, "SendMessage", Family::Activity},
    TypeRow{26, "BusinessRule", Family::Activity},
    TypeRow{27, "StartParallelMultiple", Family::StartEvent},
    TypeRow{28, "StartSignal", Family::StartEvent},
    TypeRow{29, "EndSendSignal", Family::EndEvent},
    TypeRow{30, "EndCompensation", Family::EndEvent},
    TypeRow{31, "EndEscalation", Family::EndEvent},
    TypeRow{32, "EndMultiple", Family::EndEvent},
    TypeRow{33, "SubprocessTransactional", Family::Subprocess},
    TypeRow{34, "SubprocessEventual", Family::Subprocess},
    TypeRow{35, "DataInput", Family::Data},
    TypeRow{36, "DataOutput", Family::Data},
    TypeRow{37, "DataCollection", Family::Data},
    TypeRow{38, "DataCollectionInput", Family::Data},
    TypeRow{39, "DataCollectionOutput", Family::Data},
    TypeRow{40, "StartCompensation", Family::StartEvent},
    TypeRow{41, "StartError", Family::StartEvent},
    TypeRow{42, "StartEscalation", Family::StartEvent},
    TypeRow{91, "DataStorage", Family::Data},
    TypeRow{92, "Manual", Family::Activity},
    TypeRow{93, "DataObject", Family::Data},
    TypeRow{94, "Annotation", Family::Annotation},
    TypeRow{95, "Group", Family::Group},
    TypeRow{96, "GatewayExclusive", Family::Gateway},
    TypeRow{97, "GatewayInclusive", Family::Gateway},
    TypeRow{98, "GatewayParallel", Family::Gateway},
    TypeRow{99, "End", Family::EndEvent},
    TypeRow{100, "TerminateEnd", Family::EndEvent},
    TypeRow{101, "GatewayExclusiveEventBased", Family::Gateway},
    TypeRow{102, "GatewayParallelEventBased", Family::Gateway},
    TypeRow{103, "GatewayComplex", Family::Gateway},
    TypeRow{104, "GatewayEventBased", Family::Gateway},
    TypeRow{105, "IntermediateReceiveMessage", Family::IntermediateEvent},
    TypeRow{106, "IntermediateConditional", Family::IntermediateEvent},
    TypeRow{107, "IntermediateNone", Family::IntermediateEvent},
    TypeRow{108, "IntermediateSendSignal", Family::IntermediateEvent},
    TypeRow{109, "IntermediateEscalation", Family::IntermediateEvent},
    TypeRow{110, "IntermediateParallelMultiple", Family::IntermediateEvent},
    TypeRow{111, "IntermediateMultipleSendEvent", Family::IntermediateEvent},
    TypeRow{112, "IntermediateMultipleReceiveEvent", Family::IntermediateEvent},
    TypeRow{113, "IntermediateCompensation", Family::IntermediateEvent},
    TypeRow{114, "Cancel", Family::IntermediateEvent},
    TypeRow{115, "Error", Family::IntermediateEvent},
};
// clang-format on
static_assert(kTypeRows.size() == 69);
static_assert(std::ranges::is_sorted(kTypeRows, {}, &TypeRow::code));

const TypeRow* findRow(int code) {
  const auto* row = std::ranges::lower_bound(kTypeRows, code, {}, &TypeRow::code);
  if (row == kTypeRows.end() || row->code != code) return nullptr;
  return row;
}

Family familyOf(int code) {
  const TypeRow* row = findRow(code);
  return row ? row->family : Family::Unnamed;
}

struct FamilyLook {
  int width;
  int height;
  std::string_view borderColor;
  std::string_view backgroundColor;
};

FamilyLook lookOf(Family family) {
  switch (family) {
    case Family::Image: return {0, 0, "#217ba6", "#f2f4ff"};
    case Family::Text: return {100, 75, "#000000", "#000000"};
    case Family::StartEvent: return {40, 40, "#06a41f", "#d1ffc8"};
    case Family::IntermediateEvent: return {40, 40, "#9a9650", "#ffffe2"};
    case Family::EndEvent: return {40, 40, "#a21414", "#f5d0d0"};
    case Family::Activity:
    case Family::Subprocess: return {96, 64, "#217ba6", "#f2f4ff"};
    case Family::Pool: return {600, 200, "#a0a0a0", "#cccccf"};
    case Family::Lane: return {0, 200, "#a0a0a0", "#cccccf"};
    case Family::Data: return {40, 50, "#000000", "#cccccf"};
    case Family::Annotation: return {100, 60, "#000000", "#cccccf"};
    case Family::Group: return {200, 200, "#000000", "#cccccf"};
    case Family::Gateway: return {50, 50, "#9a9650", "#ffffe2"};
    case Family::Unnamed: return {0, 0, "#000000", "#000000"};
  }
  throw LintavoError("InternalError", "unknown element family");
}

}  // namespace

JsonMapper BPMNUtils::getJsonMapper(std::string_view locale) { return JsonMapper(std::string(locale)); }

std::string BPMNUtils::getClassName(int code) {
  const TypeRow* row = findRow(code);
  return row ? std::string(row->className) : std::string();
}

int BPMNUtils::getDefaultWidth(int code) { return lookOf(familyOf(code)).width; }
int BPMNUtils::getDefaultHeight(int code) { return lookOf(familyOf(code)).height; }
std::string BPMNUtils::getDefaultBorderColor(int code) {
  return std::string(lookOf(familyOf(code)).borderColor);
}
std::string BPMNUtils::getDefaultBackgroundColor(int code) {
  return std::string(lookOf(familyOf(code)).backgroundColor);
}
std::string BPMNUtils::getDefaultTextColor(int) { return "#000000"; }

bool BPMNUtils::isStartType(int code) { return familyOf(code) == Family::StartEvent; }
bool BPMNUtils::isIntermediateType(int code) { return familyOf(code) == Family::IntermediateEvent; }
bool BPMNUtils::isEndType(int code) { return familyOf(code) == Family::EndEvent; }
bool BPMNUtils::isEventType(int code) {
  Family family = familyOf(code);
  return family == Family::StartEvent || family == Family::IntermediateEvent ||
         family == Family::EndEvent;
}
bool BPMNUtils::isGatewayType(int code) { return familyOf(code) == Family::Gateway; }
bool BPMNUtils::isSubprocessType(int code) { return familyOf(code) == Family::Subprocess; }
bool BPMNUtils::isGateway(const JSONElement& element) {
  return isGatewayType(required(element.type, "type"));
}
bool BPMNUtils::isDataObjectType(int code) { return familyOf(code) == Family::Data; }
bool BPMNUtils::isAssociationType(int code) {
  return isDataObjectType(code) || familyOf(code) == Family::Annotation;
}
bool BPMNUtils::isArtifactType(int code) {
  return isAssociationType(code) || familyOf(code) == Family::Group;
}

namespace {
struct SizeLimits {
  int minWidth, maxWidth, minHeight, maxHeight;
};
SizeLimits limitsOf(int code) {
  if (BPMNUtils::isEventType(code) || BPMNUtils::isGatewayType(code)) return {40, 100, 40, 100};
  if (BPMNUtils::isDataObjectType(code)) return {40, 100, 50, 100};
  return {0, 0, 0, 0};
}
}  // namespace

int BPMNUtils::getMinWidth(int code) { return limitsOf(code).minWidth; }
int BPMNUtils::getMaxWidth(int code) { return limitsOf(code).maxWidth; }
int BPMNUtils::getMinHeight(int code) { return limitsOf(code).minHeight; }
int BPMNUtils::getMaxHeight(int code) { return limitsOf(code).maxHeight; }
