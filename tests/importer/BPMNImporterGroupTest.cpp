// BPMNImporterGroupTest.cpp - groups as tools write them: in processes and collaborations, titled by category values.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/JSONElement.h"
#include "data/JSONProcess.h"
#include "importer/ImportTestSupport.h"
#include "util/BPMNElementTypes.h"

namespace {

using namespace importtest;

// Stream and handler are locals and are gone when this returns; only the model passes to the
// caller, who owns it. The pointer may be null, so test it before handing the model to groupsOf().
std::unique_ptr<JSONProcess> importDocument(const std::string& document) {
  std::istringstream in(document, std::ios::binary);
  RefusingHandler handler;
  return BPMNImporter::importProcess(in, handler);
}

// "name at x,y widthxheight" of every group of the model, in list order.
std::vector<std::string> groupsOf(const JSONProcess& model) {
  std::vector<std::string> groups;
  // The list is dereferenced unchecked, so the caller must already have asserted that the model
  // exists.
  for (const auto& element : *model.elements) {
    if (element->type != BPMNElementTypes::GROUP) continue;
    // An absent name prints as a marker, so it can't pass for an empty one: the untitled cases
    // expect " at 20,30 300x200", with nothing before the space, which holds only if the importer
    // stored an empty string. An absent coordinate prints as 0, just like a real zero.
    groups.push_back(element->name.value_or("<absent>") + " at " + std::to_string(element->x.value_or(0)) + "," +
                     std::to_string(element->y.value_or(0)) + " " + std::to_string(element->width.value_or(0)) +
                     "x" + std::to_string(element->height.value_or(0)));
  }
  return groups;
}

// Only opens the root element; document() adds the end tag, so this text is not well-formed alone.
const char* const kDefinitions =
    "<bpmn:definitions xmlns:bpmn=\"http://www.omg.org/spec/BPMN/20100524/MODEL\" "
    "xmlns:bpmndi=\"http://www.omg.org/spec/BPMN/20100524/DI\" xmlns:dc=\"http://www.omg.org/spec/DD/20100524/DC\" "
    "id=\"D\">";

// Writes the semantic part first and the diagram after it. The plane must name what the diagram
// draws: the cases pass "P" for a lone process and "K" for a collaboration.
std::string document(const std::string& semantic, const std::string& plane, const std::string& shapes) {
  return std::string(kDefinitions) + semantic + "<bpmndi:BPMNDiagram id=\"BD\"><bpmndi:BPMNPlane id=\"BP\" bpmnElement=\"" +
         plane + "\">" + shapes + "</bpmndi:BPMNPlane></bpmndi:BPMNDiagram></bpmn:definitions>";
}

// Refers to id G, so the group in each case has to carry that id to get this box.
const char* const kGroupShape =
    "<bpmndi:BPMNShape id=\"GS\" bpmnElement=\"G\"><dc:Bounds x=\"20\" y=\"30\" width=\"300\" height=\"200\"/>"
    "</bpmndi:BPMNShape>";
const char* const kTask = "<bpmn:task id=\"T\" name=\"Work\"/>";
// Written with an entity but expected as a plain ampersand, so the titles also prove that entities
// are decoded.
const char* const kCategory =
    "<bpmn:category id=\"C\"><bpmn:categoryValue id=\"CV\" value=\"Billing &amp; more\"/></bpmn:category>";

// A group's own documentation wins, then the value its categoryValueRef names, else the title is
// empty. The category may follow the group, so the reference can't be resolved at the group's own
// tag.
TEST(BPMNImporterGroupTest, GroupsKeepTheirBoxAndTitleWhereverToolsWriteThem) {
  struct Case {
    const char* what;
    std::string document;
    std::vector<std::string> groups;
  } cases[] = {
      {"in the process of a diagram without pools, titled by a category value written after it",
       document(std::string("<bpmn:process id=\"P\">") + kTask +
                    "<bpmn:group id=\"G\" categoryValueRef=\"CV\"/></bpmn:process>" + kCategory,
                "P", kGroupShape),
       {"Billing & more at 20,30 300x200"}},
      {"in the collaboration, with the category value before it",
       document(std::string(kCategory) +
                    "<bpmn:collaboration id=\"K\"><bpmn:group id=\"G\" categoryValueRef=\"CV\"/></bpmn:collaboration>"
                    "<bpmn:process id=\"P\">" + kTask + "</bpmn:process>",
                "K", kGroupShape),
       {"Billing & more at 20,30 300x200"}},
      {"its own documentation comes before the category value",
       document(std::string("<bpmn:process id=\"P\"><bpmn:group id=\"G\" categoryValueRef=\"CV\">"
                            "<bpmn:documentation>Own title</bpmn:documentation></bpmn:group></bpmn:process>") +
                    kCategory,
                "P", kGroupShape),
       {"Own title at 20,30 300x200"}},
      {"a category value reference that names nothing leaves it untitled",
       document(std::string("<bpmn:process id=\"P\"><bpmn:group id=\"G\" categoryValueRef=\"Other\"/></bpmn:process>") +
                    kCategory,
                "P", kGroupShape),
       {" at 20,30 300x200"}},
      {"an untitled group without a category",
       document("<bpmn:process id=\"P\"><bpmn:group id=\"G\"/></bpmn:process>", "P", kGroupShape),
       {" at 20,30 300x200"}},
  };
  for (const Case& c : cases) {
    auto model = importDocument(c.document);
    // Guards the dereferences below. ASSERT leaves the whole test, so a null model also skips the
    // remaining cases.
    ASSERT_TRUE(model) << c.what;
    EXPECT_EQ(groupsOf(*model), c.groups) << c.what;
    // Also holds for the reference that names nothing: it costs the title but is not reported as
    // an import error.
    EXPECT_EQ(*model->importErrors, std::vector<Text>{}) << c.what;
  }
}

}  // namespace
