// BPMNImporterFailureTest.cpp - documents that fail, entities that are never read, limits.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "data/JSONProcess.h"
#include "importer/BPMNImporter.h"
#include "ImportTestSupport.h"

namespace {

using namespace importtest;
using Ctx = BPMNContext;

// Gives the text of the failure that ends the parse of a fixture. Only types derived from
// std::exception are caught here; anything else leaves the function and fails the calling test.
std::string fixtureFailure(const std::string& name) {
  try {
    parseFixture(name);
  } catch (const std::exception& failure) {
    return failure.what();
  }
  return "";
}

// No handler is passed, so the default one is at work. Its single text hides three different
// causes, which the next test tells apart with a recording handler. The mismatched tag keeps its
// own message with the position.
TEST(BPMNImporterFailureTest, FailingDocumentsEndTheImportWithTheirMessage) {
  struct Case {
    const char* fixture;
    const char* message;
  } const cases[] = {
      // Start-tag failures reach the command line's handler, which refuses them.
      {"not-bpmn-root.bpmn", "Unimplemented method 'logException'"},
      {"message-type-letters.bpmn", "Unimplemented method 'logException'"},
      {"bounds-without-x.bpmn", "Unimplemented method 'logException'"},
      {"unclosed-process.bpmn", "mismatched tag at line 5, column 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(fixtureFailure(c.fixture), c.message) << c.fixture;
}

TEST(BPMNImporterFailureTest, AHandlerThatReturnsSeesEachStartFailureAndTheParseGoesOn) {
  struct Case {
    std::string document;
    // Messages in the order the handler receives them. One document may report several, even the
    // same text twice, as the first row does.
    std::vector<std::string> failures;
    // The default lets the rows whose parse runs to the end leave this field out.
    bool endsParse = false;
  } const cases[] = {
      {readFixture("not-bpmn-root.bpmn"),
       {"Content does not correspond to a BPMN document", "Content does not correspond to a BPMN document"}},
      {readFixture("message-type-letters.bpmn"), {"For input string: \"send\""}},
      {readFixture("bounds-without-x.bpmn"), {"Bounds has no attribute \"x\""}},
      {"<definitions><BPMNDiagram><BPMNPlane><BPMNEdge><waypoint x='1' y='1e'/></BPMNEdge></BPMNPlane></BPMNDiagram>"
       "</definitions>",
       {"For input string: \"1e\""}},
      // The name fails again at its end tag, where failures end the parse.
      {"<definitions><a:>x</a:></definitions>", {"the element name \"a:\" has no local part"}, true},
  };
  for (const Case& c : cases) {
    RecordingHandler handler;
    // The handler is declared outside the parse call, so what it recorded before a throw can still
    // be compared below. In the last row the start tag's failure reaches the handler and the end
    // tag's failure is thrown, which leaves one recorded message, not two.
    if (c.endsParse) {
      EXPECT_THROW(parseText(c.document, handler), LintavoError) << c.document;
    } else {
      EXPECT_NO_THROW(parseText(c.document, handler)) << c.document;
    }
    EXPECT_EQ(handler.failures, c.failures) << c.document;
  }
  // Nothing of a document without `definitions` is recorded.
  RecordingHandler handler;
  // The context must exist even though the document was refused, since the parse itself ended
  // normally.
  ParseResult result = parseText(readFixture("not-bpmn-root.bpmn"), handler);
  EXPECT_TRUE(result.context->getProcesses().empty());
}

TEST(BPMNImporterFailureTest, ExternalEntitiesAreNeverRead) {
  ParseResult result = parseFixture("external-entity.bpmn");
  const Ctx::TaskContext& task = node(process(result).getTasks(), "T");
  // The blanks between the two words are part of the check: text read from an external entity
  // would show up between them.
  EXPECT_EQ(task.element->info, "start   end");
  EXPECT_EQ(task.element->name, "before");
}

TEST(BPMNImporterFailureTest, EntityExpansionBombFailsQuickly) {
  const auto start = std::chrono::steady_clock::now();
  const std::string message = fixtureFailure("billion-laughs.bpmn");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Only the beginning is compared, so the test does not depend on what follows it in the message.
  EXPECT_TRUE(message.starts_with("limit on input amplification factor (from DTD and entities) breached"))
      << message;
  // The time limit matters as much as the message: expanding the entities in full before refusing
  // them would also fail, but far too late.
  EXPECT_LT(elapsed, std::chrono::seconds(1));
}

// Ids count from the outside in: depth 2 puts S1 inside S0 and the task Deepest inside S1. The
// innermost id is therefore S followed by depth minus 1.
std::string nestedSubProcesses(int depth) {
  std::string document = "<definitions><process id='P'>";
  for (int i = 0; i < depth; ++i) document += "<subProcess id='S" + std::to_string(i) + "'>";
  document += "<task id='Deepest'/>";
  for (int i = 0; i < depth; ++i) document += "</subProcess>";
  return document + "</process></definitions>";
}

TEST(BPMNImporterFailureTest, SubProcessesNestedBeyondTheModelLimitFailCleanly) {
  const std::string expected = "The document nests expanded sub-processes more than " +
                               std::to_string(kMaxModelDepth - 1) + " levels deep";
  // Even with a handler that would let the parse go on.
  for (int depth : {kMaxModelDepth, 5000}) {
    RecordingHandler handler;
    try {
      parseText(nestedSubProcesses(depth), handler);
      // Reached only when the parse returns. It records a failure without leaving the loop, so the
      // other depth is still tried.
      ADD_FAILURE() << "no failure at depth " << depth;
    } catch (const LintavoError& failure) {
      EXPECT_EQ(failure.kind(), "ModelTooDeep");
      EXPECT_EQ(failure.what(), expected);
    }
    // The depth failure is thrown straight to the caller and bypasses the handler, so a handler
    // that returns cannot switch the limit off.
    EXPECT_TRUE(handler.failures.empty());
  }

  // The deepest nesting still accepted. As ids start at 0, a depth of kMaxModelDepth - 1 ends at S
  // followed by kMaxModelDepth - 2. That sub-process is found directly in the process's getSubs,
  // although it is nested inside the others.
  ParseResult deepest = parseText(nestedSubProcesses(kMaxModelDepth - 1));
  const Ctx::SubProcessContext& last = node(process(deepest).getSubs(), "S" + std::to_string(kMaxModelDepth - 2));
  EXPECT_EQ(keys(last.getTasks()), (std::vector<std::string>{"Deepest"}));
}

TEST(BPMNImporterFailureTest, DeeplyNestedOtherElementsParse) {
  std::string document = "<definitions><process id='P'><task id='T'>";
  // The model limit counts sub-processes, so 100000 levels of another element must pass. The
  // documentation inside them belongs to the innermost x and must not become the info of T; only
  // the one written directly in the task does.
  for (int i = 0; i < 100000; ++i) document += "<x>";
  document += "<documentation>deep</documentation>";
  for (int i = 0; i < 100000; ++i) document += "</x>";
  document += "<documentation>own</documentation></task></process></definitions>";
  ParseResult result = parseText(document);
  EXPECT_EQ(node(process(result).getTasks(), "T").element->info, "own");
}

TEST(BPMNImporterFailureTest, VeryLongAttributeValuesParseQuickly) {
  // A value cut across many parser feeds is rescanned with each one.
  const std::string name(40 * 1024 * 1024, 'n');
  const auto start = std::chrono::steady_clock::now();
  ParseResult result = parseText(inProcess("<task id='T' name='" + name + "'/>"));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(node(process(result).getTasks(), "T").element->name, std::string(80, 'n'));
  EXPECT_LT(elapsed, std::chrono::seconds(10));
}

TEST(BPMNImporterFailureTest, BoundaryEventsOnARepeatedHostIdParseQuickly) {
  constexpr int kCount = 5000;
  std::string body = "<subProcess id='S'>";
  // All hosts share one id. Searching through 5000 hosts for each of 5000 events would take 25
  // million steps, which the time limit is there to catch.
  for (int i = 0; i < kCount; ++i) body += "<task id='Host'/>";
  for (int i = 0; i < kCount; ++i) body += "<boundaryEvent id='B" + std::to_string(i) + "' attachedToRef='Host'/>";
  body += "</subProcess>";
  const auto start = std::chrono::steady_clock::now();
  ParseResult result = parseText(inProcess(body));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const Ctx::SubProcessContext& sub = node(process(result).getSubs(), "S");
  // The repeated id counts once: one Host and 5000 boundary events make 5001 entries.
  EXPECT_EQ(sub.getTasks().size(), static_cast<std::size_t>(kCount + 1));
  EXPECT_EQ(node(sub.getTasks(), "B4999").getAttachedRef(), "Host");
  EXPECT_LT(elapsed, std::chrono::seconds(3));
}

TEST(BPMNImporterFailureTest, DeclaredAndMarkedEncodingsAreDecoded) {
  const std::string latin1 =
      "<?xml version='1.0' encoding='ISO-8859-1'?><definitions><process id='P'>"
      "<task id='T' name='Avalia\xE7\xE3o'/></process></definitions>";
  ParseResult declared = parseText(latin1);
  // Each Latin-1 byte becomes two bytes of UTF-8: E7 turns into C3 A7, and E3 into C3 A3.
  EXPECT_EQ(node(process(declared).getTasks(), "T").element->name, "Avalia\xC3\xA7\xC3\xA3o");

  // FF FE is the byte order mark for little-endian UTF-16, so the loop below must write the low
  // byte of each unit first. The euro sign U+20AC goes in as AC 20 and comes out as the UTF-8
  // bytes E2 82 AC.
  std::string utf16 = "\xFF\xFE";
  const std::u16string text = u"<?xml version='1.0' encoding='UTF-16'?><definitions><process id='P'>"
                              u"<task id='T' name='\u20AC'/></process></definitions>";
  for (char16_t unit : text) {
    utf16 += static_cast<char>(unit & 0xFF);
    utf16 += static_cast<char>(unit >> 8);
  }
  ParseResult result = parseText(utf16);
  EXPECT_EQ(node(process(result).getTasks(), "T").element->name, "\xE2\x82\xAC");

  // Bytes that are no UTF-8 are replaced, whatever else the document says.
  ParseResult broken = parseText("<definitions><process id='P'><task id='T' name='a\xFF" "b'/></process></definitions>");
  EXPECT_EQ(node(process(broken).getTasks(), "T").element->name, "a\xEF\xBF\xBD" "b");
}

}  // namespace
