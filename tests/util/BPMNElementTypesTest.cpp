// BPMNElementTypesTest.cpp - every type code against the code table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "util/BPMNUtils.h"

namespace {
// Checks the lookups that turn an integer type code into a class name, default size, colours and
// group membership. A table of expected rows drives the first test, and the second feeds in codes
// that the table leaves out and expects an empty name, zero sizes and black. The third sweeps a
// range of codes through the group predicates, so a code wrongly accepted fails just like one
// wrongly refused. The last samples the size limits. The tests share only constant data, so they
// can run in any order.
struct Expected {
  int code;
  const char* className;
  int width, height;
  const char* border;
  const char* fill;
};

// Typed from the code table, one row per named code.
const Expected kExpected[] = {
    {-2, "Image", 0, 0, "#217ba6", "#f2f4ff"},
    {-1, "Text", 100, 75, "#000000", "#000000"},
    {0, "Start", 40, 40, "#06a41f", "#d1ffc8"},
    {1, "Task", 96, 64, "#217ba6", "#f2f4ff"},
    {2, "StartTimer", 40, 40, "#06a41f", "#d1ffc8"},
    {3, "InvocationApplication", 96, 64, "#217ba6", "#f2f4ff"},
    {4, "Email", 40, 40, "#9a9650", "#ffffe2"},
    {5, "StartConditional", 40, 40, "#06a41f", "#d1ffc8"},
    {6, "StartReceiveMessage", 40, 40, "#06a41f", "#d1ffc8"},
    {7, "Pool", 600, 200, "#a0a0a0", "#cccccf"},
    {8, "Lane", 0, 200, "#a0a0a0", "#cccccf"},
    {10, "Transaction", 96, 64, "#217ba6", "#f2f4ff"},
    {11, "Subprocess", 96, 64, "#217ba6", "#f2f4ff"},
    {12, "Script", 96, 64, "#217ba6", "#f2f4ff"},
    {13, "Signal", 40, 40, "#9a9650", "#ffffe2"},
    {14, "Timer", 40, 40, "#9a9650", "#ffffe2"},
    {15, "LinkOutcoming", 40, 40, "#9a9650", "#ffffe2"},
    {16, "LinkIncoming", 40, 40, "#9a9650", "#ffffe2"},
    {17, "WebService", 96, 64, "#217ba6", "#f2f4ff"},
    {18, "StartMultiple", 40, 40, "#06a41f", "#d1ffc8"},
    {19, "Abstract", 96, 64, "#217ba6", "#f2f4ff"},
    {20, "EndSendMessage", 40, 40, "#a21414", "#f5d0d0"},
    {21, "EndCancel", 40, 40, "#a21414", "#f5d0d0"},
    {22, "EndError", 40, 40, "#a21414", "#f5d0d0"},
    {23, "SubprocessEmbedded", 96, 64, "#217ba6", "#f2f4ff"},
    {24, "ReceiveMessage", 96, 64, "#217ba6", "#f2f4ff"},
    {25, "SendMessage", 96, 64, "#217ba6", "#f2f4ff"},
    {26, "BusinessRule", 96, 64, "#217ba6", "#f2f4ff"},
    {27, "StartParallelMultiple", 40, 40, "#06a41f", "#d1ffc8"},
    {28, "StartSignal", 40, 40, "#06a41f", "#d1ffc8"},
    {29, "EndSendSignal", 40, 40, "#a21414", "#f5d0d0"},
    {30, "EndCompensation", 40, 40, "#a21414", "#f5d0d0"},
    {31, "EndEscalation", 40, 40, "#a21414", "#f5d0d0"},
    {32, "EndMultiple", 40, 40, "#a21414", "#f5d0d0"},
    {33, "SubprocessTransactional", 96, 64, "#217ba6", "#f2f4ff"},
    {34, "SubprocessEventual", 96, 64, "#217ba6", "#f2f4ff"},
    {35, "DataInput", 40, 50, "#000000", "#cccccf"},
    {36, "DataOutput", 40, 50, "#000000", "#cccccf"},
    {37, "DataCollection", 40, 50, "#000000", "#cccccf"},
    {38, "DataCollectionInput", 40, 50, "#000000", "#cccccf"},
    {39, "DataCollectionOutput", 40, 50, "#000000", "#cccccf"},
    {40, "StartCompensation", 40, 40, "#06a41f", "#d1ffc8"},
    {41, "StartError", 40, 40, "#06a41f", "#d1ffc8"},
    {42, "StartEscalation", 40, 40, "#06a41f", "#d1ffc8"},
    {91, "DataStorage", 40, 50, "#000000", "#cccccf"},
    {92, "Manual", 96, 64, "#217ba6", "#f2f4ff"},
    {93, "DataObject", 40, 50, "#000000", "#cccccf"},
    {94, "Annotation", 100, 60, "#000000", "#cccccf"},
    {95, "Group", 200, 200, "#000000", "#cccccf"},
    {96, "GatewayExclusive", 50, 50, "#9a9650", "#ffffe2"},
    {97, "GatewayInclusive", 50, 50, "#9a9650", "#ffffe2"},
    {98, "GatewayParallel", 50, 50, "#9a9650", "#ffffe2"},
    {99, "End", 40, 40, "#a21414", "#f5d0d0"},
    {100, "TerminateEnd", 40, 40, "#a21414", "#f5d0d0"},
    {101, "GatewayExclusiveEventBased", 50, 50, "#9a9650", "#ffffe2"},
    {102, "GatewayParallelEventBased", 50, 50, "#9a9650", "#ffffe2"},
    {103, "GatewayComplex", 50, 50, "#9a9650", "#ffffe2"},
    {104, "GatewayEventBased", 50, 50, "#9a9650", "#ffffe2"},
    {105, "IntermediateReceiveMessage", 40, 40, "#9a9650", "#ffffe2"},
    {106, "IntermediateConditional", 40, 40, "#9a9650", "#ffffe2"},
    {107, "IntermediateNone", 40, 40, "#9a9650", "#ffffe2"},
    {108, "IntermediateSendSignal", 40, 40, "#9a9650", "#ffffe2"},
    {109, "IntermediateEscalation", 40, 40, "#9a9650", "#ffffe2"},
    {110, "IntermediateParallelMultiple", 40, 40, "#9a9650", "#ffffe2"},
    {111, "IntermediateMultipleSendEvent", 40, 40, "#9a9650", "#ffffe2"},
    {112, "IntermediateMultipleReceiveEvent", 40, 40, "#9a9650", "#ffffe2"},
    {113, "IntermediateCompensation", 40, 40, "#9a9650", "#ffffe2"},
    {114, "Cancel", 40, 40, "#9a9650", "#ffffe2"},
    {115, "Error", 40, 40, "#9a9650", "#ffffe2"},
};
}  // namespace

TEST(BPMNElementTypes, EveryNamedCodeHasItsRow) {
  // The loop below sees only the rows that exist, so a row deleted by mistake would go unnoticed
  // without this count. The codes run from -2 to 8 (11 rows), 10 to 42 (33 rows) and 91 to 115 (25
  // rows), which makes 69. A new named code needs both a row and a higher count.
  EXPECT_EQ(std::size(kExpected), 69u);
  for (const auto& e : kExpected) {
    SCOPED_TRACE(e.code);
    EXPECT_EQ(BPMNUtils::getClassName(e.code), e.className);
    // Zero is a genuine answer for some named codes: -2 expects 0 by 0, and 8 expects width 0 with
    // height 200. A zero size therefore does not mark a code as unnamed.
    EXPECT_EQ(BPMNUtils::getDefaultWidth(e.code), e.width);
    EXPECT_EQ(BPMNUtils::getDefaultHeight(e.code), e.height);
    EXPECT_EQ(BPMNUtils::getDefaultBorderColor(e.code), e.border);
    EXPECT_EQ(BPMNUtils::getDefaultBackgroundColor(e.code), e.fill);
    // The text colour is the same for all the named codes, so it is a constant here and has no
    // column in the table.
    EXPECT_EQ(BPMNUtils::getDefaultTextColor(e.code), "#000000");
  }
}

TEST(BPMNElementTypes, UnnamedCodesHaveNoNameNoSizeAndBlack) {
  // 9, 43 and 90 lie in the gaps of the table, -3 and 116 just outside its ends, and the last two
  // are the limits of a 32-bit int. The lowest is written as a subtraction because 2147483648 does
  // not fit an int, so negating it would give a wider type and the list would not deduce as int.
  for (int code : {9, 43, 90, -3, 116, -2147483647 - 1, 2147483647}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(BPMNUtils::getClassName(code), "");
    EXPECT_EQ(BPMNUtils::getDefaultWidth(code), 0);
    EXPECT_EQ(BPMNUtils::getDefaultHeight(code), 0);
    // Black is also what the named code -1 expects for border and fill, so colours alone cannot
    // tell an unnamed code from a named one.
    EXPECT_EQ(BPMNUtils::getDefaultBorderColor(code), "#000000");
    EXPECT_EQ(BPMNUtils::getDefaultBackgroundColor(code), "#000000");
    // These four groups are enough: by the sets in the next test, the start, intermediate and end
    // codes are all event codes, and the data and annotation codes are all artifact codes.
    EXPECT_FALSE(BPMNUtils::isEventType(code) || BPMNUtils::isArtifactType(code) ||
                 BPMNUtils::isGatewayType(code) || BPMNUtils::isSubprocessType(code));
  }
}

TEST(BPMNElementTypes, CodeSetsHoldExactlyTheirCodes) {
  struct Set {
    const char* name;
    // A plain function pointer lets one loop run all the predicates, which must therefore be
    // callable without an object and take just the code.
    bool (*test)(int);
    std::set<int> codes;
  };
  // The sets overlap on purpose. The event set is the union of start (10 codes), intermediate (16)
  // and end (9), 35 in all; dataAndAnnotation adds 94 to data, and artifact adds 95 to that. A new
  // event code must be entered both in its own set and in the event set.
  const Set sets[] = {
      {"start", BPMNUtils::isStartType, {0, 2, 5, 6, 18, 27, 28, 40, 41, 42}},
      {"intermediate", BPMNUtils::isIntermediateType,
       {4, 13, 14, 15, 16, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115}},
      {"end", BPMNUtils::isEndType, {20, 21, 22, 29, 30, 31, 32, 99, 100}},
      {"event", BPMNUtils::isEventType,
       {0, 2, 4, 5, 6, 13, 14, 15, 16, 18, 20, 21, 22, 27, 28, 29, 30, 31, 32, 40, 41, 42, 99, 100,
        105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115}},
      {"gateway", BPMNUtils::isGatewayType, {96, 97, 98, 101, 102, 103, 104}},
      {"subprocess", BPMNUtils::isSubprocessType, {11, 23, 33, 34}},
      {"data", BPMNUtils::isDataObjectType, {35, 36, 37, 38, 39, 91, 93}},
      {"dataAndAnnotation", BPMNUtils::isAssociationType, {35, 36, 37, 38, 39, 91, 93, 94}},
      {"artifact", BPMNUtils::isArtifactType, {35, 36, 37, 38, 39, 91, 93, 94, 95}},
  };
  for (const auto& set : sets) {
    // The sweep goes past both ends of the named codes, -2 and 115, and also crosses the gaps
    // between them, so a predicate written as too wide a range is caught.
    for (int code = -5; code <= 120; ++code) {
      EXPECT_EQ(set.test(code), set.codes.count(code) == 1) << set.name << " " << code;
    }
  }
}

TEST(BPMNElementTypes, SizeLimitsOfTheLayout) {
  // The limits are not the default sizes: code 96 defaults to 50 by 50 but may shrink to 40, while
  // the data codes 35, 91 and 93 keep a minimum height of 50. Codes 1 and 94 are named and still
  // expect 0 for all four limits, the same answer as the unnamed code 9.
  struct Case { int code, minW, maxW, minH, maxH; } const cases[] = {
      {0, 40, 100, 40, 100}, {115, 40, 100, 40, 100}, {96, 40, 100, 40, 100},
      {35, 40, 100, 50, 100}, {91, 40, 100, 50, 100}, {93, 40, 100, 50, 100},
      {1, 0, 0, 0, 0}, {94, 0, 0, 0, 0}, {9, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(BPMNUtils::getMinWidth(c.code), c.minW);
    EXPECT_EQ(BPMNUtils::getMaxWidth(c.code), c.maxW);
    EXPECT_EQ(BPMNUtils::getMinHeight(c.code), c.minH);
    EXPECT_EQ(BPMNUtils::getMaxHeight(c.code), c.maxH);
  }
}
