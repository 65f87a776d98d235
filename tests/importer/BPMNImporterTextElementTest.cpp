// BPMNImporterTextElementTest.cpp - element text, end tags and the source tool.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "importer/BPMNImporter.h"
#include "ImportTestSupport.h"

namespace {

using namespace importtest;
using Ctx = BPMNContext;

TEST(BPMNImporterTextElementTest, DocumentationAndAnnotationTextAreJoinedAndStripped) {
  ParseResult result = parseFixture("documentation-in-chunks.bpmn");
  Ctx::ProcessContext& p = process(result);
  // Here the info has one line break and no markup; contrast the group's name below, which keeps
  // its tags.
  EXPECT_EQ(node(p.getTasks(), "Task").element->info, "Check & sign\nthe order now");
  // The space after the line break stays, so stripping does not trim each line.
  EXPECT_EQ(node(p.getTasks(), "Note").element->info, "Call back\n tomorrow");
  EXPECT_EQ(node(p.getTasks(), "Label").element->info, "kept");  // a text node's text is dropped

  Ctx::ColaborationContext& collaboration = node(result.context->getColaboration(), "C");
  EXPECT_EQ(node(collaboration.getParticipants(), "Pool").element->info, "Sales team");
  // A group takes its documentation as its name, markup and all.
  EXPECT_EQ(node(collaboration.getGroups(), "Group").element->name, "<p>Phase 1</p>");
}

TEST(BPMNImporterTextElementTest, AnnotationTextIsRepairedBeforeStripping) {
  // The entities decode to a b element around the word. Repair turns C3 83 C2 A7 into C3 A7 (ç)
  // and C3 83 C2 A3 into C3 A3 (ã), then the tags are stripped, leaving "Atenção".
  ParseResult result = parseText(inProcess("<textAnnotation id='N'><text>&lt;b&gt;Aten\xC3\x83\xC2\xA7\xC3\x83\xC2\xA3o&lt;/b&gt;</text></textAnnotation>"));
  EXPECT_EQ(node(process(result).getTasks(), "N").element->info, "Aten\xC3\xA7\xC3\xA3o");
}

TEST(BPMNImporterTextElementTest, ListTextsAreKeptAsWritten) {
  ParseResult result = parseText(inProcess(
      "<task id='T'><incoming>\n  Flow_1  \n</incoming><bpmn:outgoing>Flow_2</bpmn:outgoing>"
      "<outgoing>Flow_3</outgoing></task><incoming>Stray</incoming>"));
  const Ctx::TaskContext& task = node(process(result).getTasks(), "T");
  // Line breaks and spaces around the id survive, so this entry does not equal "Flow_1" in a plain
  // comparison. Stray, written outside the task, is not added to it.
  EXPECT_EQ(task.getIncomingsRef(), (std::vector<Text>{"\n  Flow_1  \n"}));
  // The prefixed and the plain element fill the same list, in document order.
  EXPECT_EQ(task.getOutgoingsRef(), (std::vector<Text>{"Flow_2", "Flow_3"}));
}

TEST(BPMNImporterTextElementTest, ImagesAndAttributePairsReachTheirNode) {
  ParseResult result = parseText(inProcess(
      "<morvanta:Image id='I'><morvanta:ImageBlob>data:image/png;base64,AAAA</morvanta:ImageBlob>"
      "<morvanta:CustomAttributes><morvanta:AttributeName>a</morvanta:AttributeName>"
      "<morvanta:AttributeValue>1</morvanta:AttributeValue><morvanta:AttributeName>b</morvanta:AttributeName>"
      "</morvanta:CustomAttributes></morvanta:Image>"
      "<task id='T'><morvanta:ExtensionElements><morvanta:CustomElement type='dataCollectionOutput'/>"
      "</morvanta:ExtensionElements></task>"
      "<task id='U'><morvanta:ExtensionElements><morvanta:CustomElement type='somethingElse'/>"
      "<morvanta:CustomElement/></morvanta:ExtensionElements></task>"));
  Ctx::ProcessContext& p = process(result);
  const Ctx::TaskContext& image = node(p.getTasks(), "I");
  EXPECT_EQ(image.element->image, "data:image/png;base64,AAAA");
  // Names and values are two separate lists. The name b has no value element at all, so nothing is
  // added for it and the lists differ in length.
  EXPECT_EQ(image.getAttrNames(), (std::vector<Text>{"a", "b"}));
  EXPECT_EQ(image.getAttrValues(), (std::vector<Text>{"1"}));
  // The type dataCollectionOutput changes the task's code to 39. An unknown type, or none, leaves
  // U at 19, the code of a plain task.
  EXPECT_EQ(typeOf(node(p.getTasks(), "T")), 39);
  EXPECT_EQ(typeOf(node(p.getTasks(), "U")), 19);
}

// An empty name or value element delivers no text; the pairs after it must
// still meet their own partners.
TEST(BPMNImporterTextElementTest, EmptyAttributeNamesAndValuesKeepThePairsInStep) {
  ParseResult result = parseText(inProcess(
      "<task id='T'><morvanta:CustomAttributes>"
      "<morvanta:AttributeName>note</morvanta:AttributeName><morvanta:AttributeValue></morvanta:AttributeValue>"
      "<morvanta:AttributeName/><morvanta:AttributeValue>unnamed</morvanta:AttributeValue>"
      "<morvanta:AttributeName>last</morvanta:AttributeName><morvanta:AttributeValue> x </morvanta:AttributeValue>"
      "</morvanta:CustomAttributes></task>"));
  const Ctx::TaskContext& task = node(process(result).getTasks(), "T");
  // An absent entry holds the place of each empty element, so equal indexes stay partners: note
  // with nothing, nothing with "unnamed", last with " x ". Without the placeholders "unnamed"
  // would become the value of note. Spaces in a value are kept.
  EXPECT_EQ(task.getAttrNames(), (std::vector<Text>{"note", std::nullopt, "last"}));
  EXPECT_EQ(task.getAttrValues(), (std::vector<Text>{std::nullopt, "unnamed", " x "}));
}

TEST(BPMNImporterTextElementTest, TheToolIsTheLastRecognisedPrefixOfAnElementWithText) {
  EXPECT_EQ(parseFixture("bizagi-vendor.bpmn").vendor, BPMNVendors::BIZAGI);
  // Each element with text may change the tool: a recognised prefix replaces the earlier result,
  // an unknown one such as bpmn leaves it alone. A later anyone prefix therefore turns BIZAGI back
  // into OTHER.
  struct Case {
    const char* what;
    std::string document;
    BPMNVendors vendor;
  } const cases[] = {
      {"no prefixes", "<definitions><x>t</x></definitions>", BPMNVendors::OTHER},
      {"capitals", "<definitions><BIZAGI:x>t</BIZAGI:x></definitions>", BPMNVendors::BIZAGI},
      {"an element without text counts not", "<definitions><bizagi:x/></definitions>", BPMNVendors::OTHER},
      {"a later Anyone prefix wins", "<definitions><bizagi:x>t</bizagi:x><anyone:y>u</anyone:y></definitions>",
       BPMNVendors::OTHER},
      {"other prefixes change nothing", "<definitions><bizagi:x>t</bizagi:x><bpmn:y>u</bpmn:y></definitions>",
       BPMNVendors::BIZAGI},
      {"the prefix before the first colon", "<definitions><bizagi:x:y>t</bizagi:x:y></definitions>",
       BPMNVendors::BIZAGI},
  };
  for (const Case& c : cases) EXPECT_EQ(parseText(c.document).vendor, c.vendor) << c.what;
}

TEST(BPMNImporterTextElementTest, EndTagsCloseWhatTheirStartTagOpened) {
  // The three intermediate events act as probes. Each follows an element that must be closed by
  // then, and would be missing from the process's nodes if that element were still open.
  ParseResult result = parseText(inProcess(
      "<dataObjectReference id='R' dataObjectRef='Missing'/>"
      "<intermediateThrowEvent id='AfterReference'/>"
      "<task id='T'><ioSpecification><dataInput id='In'/></ioSpecification>"
      "<dataInputAssociation id='A'><sourceRef>In</sourceRef></dataInputAssociation></task>"
      "<intermediateCatchEvent id='AfterTask'/>"
      "<dataInput id='ProcessInput'/><intermediateCatchEvent id='AfterInput'/>"));
  Ctx::ProcessContext& p = process(result);
  // R is not in the list, because a reference whose data object never appears makes no node here.
  // In, declared by the task, is missing too, while the process's own input is a node.
  EXPECT_EQ(keys(p.getTasks()), (std::vector<std::string>{"AfterReference", "T", "AfterTask", "ProcessInput", "AfterInput"}));
  // The task's own data input left the task open for its association.
  EXPECT_EQ(node(p.getBindings(), "A").getTargetRef(), "T");
}

// n elements of one name nested in each other, with more text after each end
// tag: every enclosing end tag sees the text stored by the one inside it.
std::string nestedWithTrailingText(const std::string& name, int depth) {
  std::string out;
  for (int i = 0; i < depth; ++i) out += "<" + name + ">";
  // For depth 2 and the name n the result is <n><n>x</n>y</n>y.
  out += "x";
  for (int i = 0; i < depth; ++i) out += "</" + name + ">y";
  return out;
}

TEST(BPMNImporterTextElementTest, TextCarriedPastEndTagsIsStoredOnce) {
  // If each end tag stored the carried text again, the list would grow with the depth, towards
  // 20000 entries instead of one.
  constexpr int kDepth = 20000;
  struct Case {
    const char* what;
    std::string body;
    // Reads the list under test out of the parsed process, so that one loop can check lanes and
    // tasks alike.
    std::function<std::vector<std::string>(Ctx::ProcessContext&)> stored;
  } const cases[] = {
      {"lane references",
       "<laneSet><lane id='L'>" + nestedWithTrailingText("flowNodeRef", kDepth) + "</lane></laneSet>",
       [](Ctx::ProcessContext& p) {
         std::vector<std::string> refs;
         for (const Text& ref : node(p.getLanes(), "L").getRefNodes()) refs.push_back(*ref);
         return refs;
       }},
      {"custom attribute names",
       "<task id='T'><morvanta:CustomAttributes>" + nestedWithTrailingText("morvanta:AttributeName", kDepth) +
           "</morvanta:CustomAttributes></task>",
       [](Ctx::ProcessContext& p) {
         std::vector<std::string> names;
         // An absent name is made visible, so a placeholder added by mistake fails the comparison
         // too.
         for (const Text& name : node(p.getTasks(), "T").getAttrNames()) names.push_back(name.value_or("<absent>"));
         return names;
       }},
  };
  for (const Case& c : cases) {
    ParseResult result = parseText(inProcess(c.body));
    // Exactly one "x" is expected: the text y after each end tag belongs to the enclosing element
    // of the same name, but must not be stored as a further entry.
    EXPECT_EQ(c.stored(process(result)), (std::vector<std::string>{"x"})) << c.what;
  }
  // The text of an element after its own children is still its text.
  ParseResult result = parseText(inProcess("<laneSet><lane id='L'><flowNodeRef><x/>Task_1</flowNodeRef></lane></laneSet>"));
  // The end of the empty child x must not stop its parent from collecting the text that follows.
  EXPECT_EQ(node(process(result).getLanes(), "L").getRefNodes(), (std::vector<Text>{"Task_1"}));
}

}  // namespace
