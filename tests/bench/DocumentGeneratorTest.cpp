// DocumentGeneratorTest.cpp - generated documents are sized as asked, repeatable, and convert cleanly both ways.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "DocumentGenerator.h"
#include "actions/LintavoAction.h"
#include "data/JSONElement.h"
#include "data/JSONProcess.h"
#include "export/BPMNExporter.h"
#include "importer/BPMNImporter.h"
#include "util/BPMNConstants.h"
#include "util/BPMNUtils.h"

namespace {

// Stream and handler live only for the duration of the call; the caller owns the returned model.
// Callers check it for null before using it.
std::unique_ptr<JSONProcess> importText(const std::string& document) {
  std::istringstream input(document);
  LintavoAction::ExecutableExceptionHandler handler;
  return BPMNImporter::importProcess(input, handler);
}

// Puts each error on its own line, so an empty result means no errors and a failed comparison
// prints them all. A missing list counts as empty, and an entry without text shows as "null".
std::string importErrors(const JSONProcess& model) {
  std::string joined;
  for (const Text& error : model.importErrors.value_or(std::vector<Text>())) joined += error.value_or("null") + "\n";
  return joined;
}

// Totals over a whole model tree, used to compare two models without looking at their ids or
// layout.
struct Counts {
  std::size_t pools = 0;
  std::size_t lanes = 0;
  std::size_t nodes = 0;  // everything else, inside sub-processes too
  std::size_t bindings = 0;
};

// Adds to the given totals and never resets them, which lets the recursion gather a whole tree in
// one object. A sub-process holding two tasks and nothing else adds three nodes: itself and its
// two children.
void count(const JSONProcess& model, Counts& counts) {
  // Bindings are added before the early return, so a model that has bindings but no elements still
  // contributes them.
  if (model.bindings) counts.bindings += model.bindings->size();
  if (!model.elements) return;
  for (const auto& element : *model.elements) {
    // An element without a type is handled as type 0 instead of failing the count.
    const int type = element->type.value_or(0);
    if (type == BPMNConstants::POOL) {
      ++counts.pools;
    } else if (type == BPMNConstants::LANE) {
      ++counts.lanes;
    } else {
      ++counts.nodes;
    }
    // The element itself is already counted, so its child process adds only what lies inside.
    // Pools and lanes are descended into just like other elements.
    if (element->childProcess) count(*element->childProcess, counts);
  }
}

Counts countOf(const JSONProcess& model) {
  Counts counts;
  count(model, counts);
  return counts;
}

struct SizeCase {
  std::size_t bytes;
  std::uint32_t seed;
};

// The smallest size appears with two seeds, so the size bounds are tried on different content of
// the same length. The seed differs in each row.
constexpr SizeCase kSizeCases[] = {{10'000, 1}, {10'000, 2}, {30'000, 3}, {80'000, 4}, {200'000, 5}};

TEST(DocumentGeneratorTest, DocumentsHaveTheAskedSizeAndImportWithoutErrors) {
  for (const SizeCase& row : kSizeCases) {
    SCOPED_TRACE("size " + std::to_string(row.bytes) + ", seed " + std::to_string(row.seed));
    const std::string document = DocumentGenerator::bpmn(row.bytes, row.seed);
    // Size within ten percent, in whole numbers. For 10'000 bytes asked, 9'000 passes because
    // 90'000 is not below 90'000, while 8'999 fails; the upper bound is 11'000 in the same way.
    EXPECT_GE(document.size() * 10, row.bytes * 9);
    EXPECT_LE(document.size() * 10, row.bytes * 11);

    const std::unique_ptr<JSONProcess> model = importText(document);
    // Ends the whole test rather than only this row, because the checks below dereference the
    // model.
    ASSERT_TRUE(model);
    EXPECT_EQ(importErrors(*model), "");
    const Counts counts = countOf(*model);
    EXPECT_GE(counts.pools, 2u);
    // A bound on the totals, not on each pool: two pools need four lanes between them, however
    // they are divided.
    EXPECT_GE(counts.lanes, 2 * counts.pools);
    EXPECT_GT(counts.bindings, counts.pools);
  }
}

TEST(DocumentGeneratorTest, ExportOfTheImportedModelReadsBackAlike) {
  for (const SizeCase& row : kSizeCases) {
    SCOPED_TRACE("size " + std::to_string(row.bytes) + ", seed " + std::to_string(row.seed));
    // Starts from the generator's JSON form, so the model reaches the exporter without having
    // passed through the BPMN importer first.
    const std::unique_ptr<JSONProcess> model = JSONProcess::from(DocumentGenerator::json(row.bytes, row.seed));
    ASSERT_TRUE(model);
    std::ostringstream exported;
    BPMNExporter::exportTo(*model, exported);

    const std::unique_ptr<JSONProcess> again = importText(exported.str());
    ASSERT_TRUE(again);
    EXPECT_EQ(importErrors(*again), "");
    // Totals are compared instead of text, so the second model may differ in wording or order. A
    // lost element, or one that comes back as a pool or lane instead of a node, changes a total.
    const Counts before = countOf(*model);
    const Counts after = countOf(*again);
    EXPECT_EQ(after.pools, before.pools);
    EXPECT_EQ(after.lanes, before.lanes);
    EXPECT_EQ(after.nodes, before.nodes);
    EXPECT_EQ(after.bindings, before.bindings);
  }
}

TEST(DocumentGeneratorTest, SameSizeAndSeedGiveTheSameDocument) {
  const std::string first = DocumentGenerator::bpmn(40'000, 11);
  EXPECT_EQ(DocumentGenerator::bpmn(40'000, 11), first);
  // A different seed must change the text; without this check a generator that ignored its seed
  // would pass.
  EXPECT_NE(DocumentGenerator::bpmn(40'000, 12), first);
  EXPECT_EQ(DocumentGenerator::json(40'000, 11), DocumentGenerator::json(40'000, 11));
}

TEST(DocumentGeneratorTest, DocumentsUseTheWholeVocabularyOfADiagram) {
  // Twice the largest size in the table above, which gives every part of the list more room to
  // occur at least once.
  const std::string document = DocumentGenerator::bpmn(400'000, 21);
  // The space after task, dataObject and dataStore matters: without it "<bpmn:dataObject" would
  // already be satisfied by "<bpmn:dataObjectReference". The last entry is the UTF-8 byte pair, so
  // the letter has to be written as is and not as a character reference.
  static constexpr std::string_view kParts[] = {"<bpmn:collaboration",
                                                "<bpmn:participant",
                                                "<bpmn:laneSet",
                                                "<bpmn:flowNodeRef>",
                                                "<bpmn:task ",
                                                "<bpmn:userTask",
                                                "<bpmn:serviceTask",
                                                "<bpmn:sendTask",
                                                "<bpmn:receiveTask",
                                                "<bpmn:scriptTask",
                                                "<bpmn:manualTask",
                                                "<bpmn:businessRuleTask",
                                                "<bpmn:startEvent",
                                                "<bpmn:endEvent",
                                                "<bpmn:intermediateCatchEvent",
                                                "<bpmn:intermediateThrowEvent",
                                                "<bpmn:boundaryEvent",
                                                "cancelActivity=\"false\"",
                                                "<bpmn:messageEventDefinition",
                                                "<bpmn:timerEventDefinition",
                                                "<bpmn:signalEventDefinition",
                                                "<bpmn:errorEventDefinition",
                                                "<bpmn:terminateEventDefinition",
                                                "<bpmn:exclusiveGateway",
                                                "<bpmn:parallelGateway",
                                                "<bpmn:inclusiveGateway",
                                                "<bpmn:eventBasedGateway",
                                                "<bpmn:subProcess",
                                                "<bpmn:callActivity",
                                                "<bpmn:dataObject ",
                                                "<bpmn:dataObjectReference",
                                                "<bpmn:dataStore ",
                                                "<bpmn:dataStoreReference",
                                                "<bpmn:dataInputAssociation",
                                                "<bpmn:dataOutputAssociation",
                                                "<bpmn:textAnnotation",
                                                "<bpmn:association",
                                                "<bpmn:sequenceFlow",
                                                "<bpmn:conditionExpression",
                                                "<bpmn:messageFlow",
                                                "<bpmn:documentation>",
                                                "<bpmndi:BPMNPlane",
                                                "isExpanded=\"true\"",
                                                "<bpmndi:BPMNLabel>",
                                                "<di:waypoint",
                                                "\xC3\xBC" /* u with diaeresis */};
  for (std::string_view part : kParts) {
    SCOPED_TRACE(std::string(part));
    EXPECT_NE(document.find(part), std::string::npos);
  }
  // A sub-process inside a sub-process.
  const std::size_t outer = document.find("<bpmn:subProcess");
  bool nested = false;
  // Tries each opening tag in turn, moving on by one character so that a search does not find the
  // same tag again. If the document has no sub-process, the loop never runs and the test fails.
  for (std::size_t at = outer; at != std::string::npos && !nested; at = document.find("<bpmn:subProcess", at + 1)) {
    const std::size_t inner = document.find("<bpmn:subProcess", at + 1);
    // A second opening tag ahead of the next closing tag means the first is still open. Opening
    // tags at 100 and 300 with the first closing tag at 500 are nested; with a closing tag at 200
    // they are neighbours.
    nested = inner != std::string::npos && inner < document.find("</bpmn:subProcess>", at);
  }
  EXPECT_TRUE(nested);
}

}  // namespace
