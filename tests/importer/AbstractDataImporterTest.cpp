// AbstractDataImporterTest.cpp - hook order, text collection, the "text" rule and where failures go.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "importer/AbstractDataImporter.h"
#include "ImportTestSupport.h"

namespace {

using importtest::RecordingHandler;
using importtest::RefusingHandler;

// Writes down every hook call as one line.
class HookRecorder : public AbstractDataImporter {
public:
  using AbstractDataImporter::AbstractDataImporter;

  // The three hooks append here in call order, and tests compare whole lines, so the spacing and
  // the "-" for a missing id are part of the expected values. A new parse does not empty the list;
  // a test that parses twice clears it between the two.
  std::vector<std::string> calls;
  std::string failStartOf;  // a start hook for this name fails
  std::string failEndOf;    // an end hook for this name fails

protected:
  void handleStartElement(const std::string& qName, const XmlAttributes& attributes) override {
    // Current element and depth are read while the hook runs, so the line shows the importer's
    // state at that moment. For a plain text element inside "a" that is current=a with depth=2.
    calls.push_back("start " + qName + " current=" + getCurrentElement() + " depth=" + std::to_string(getDepth()) +
                    " id=" + attributes.get("id").value_or("-"));
    // Thrown after the line is recorded, so the list still shows that the failing call was
    // reached. The end hook keeps the same order.
    if (qName == failStartOf) throw std::runtime_error("start of " + qName + " failed");
  }
  void handleEndElement(const std::string& qName) override {
    calls.push_back("end " + qName);
    if (qName == failEndOf) throw std::runtime_error("end of " + qName + " failed");
  }
  // The attributes that come with a text are those of the latest start tag, not those of the
  // element being closed. In "<a id='A'>x<b id='B'>y</b>z</a>" the text of "a" therefore arrives
  // with attrsOf=B.
  void handleTextElement(const std::string& qName, const std::string& text,
                         const XmlAttributes& attributes) override {
    calls.push_back("text " + qName + " [" + text + "] current=" + getCurrentElement() +
                    " attrsOf=" + attributes.get("id").value_or("-"));
  }
};

// The failure the parse ends with; fails the test when it ends well.
std::exception_ptr parseFailure(HookRecorder& recorder, const std::string& document) {
  // Catches everything and hands it back as a pointer, so each caller can rethrow it and pick the
  // type it expects.
  try {
    recorder.parse(document);
  } catch (...) {
    return std::current_exception();
  }
  ADD_FAILURE() << "the parse went on: " << document;
  // Callers rethrow the result straight away, which a null pointer would not allow. A logic_error
  // does not match their LintavoError handlers, so it leaves the test as a second failure.
  return std::make_exception_ptr(std::logic_error("no failure"));
}

// For documents expected to parse: an exception is not caught here and fails the calling test.
std::vector<std::string> hooks(const std::string& document) {
  RecordingHandler handler;
  HookRecorder recorder(handler);
  recorder.parse(document);
  return recorder.calls;
}

// Collected text starts afresh at a start tag but survives an end tag. In the first case "x" is
// dropped when "b" opens, "y" is reported for "b", and "z" is added behind it, so "a" ends with
// "yz". An element with nothing collected since its start tag gets no text line.
TEST(AbstractDataImporterTest, TextReachesTheEndTagWithEverythingSinceTheLastStartTag) {
  struct Case {
    const char* what;
    std::string document;
    std::vector<std::string> calls;
  } const cases[] = {
      {"text, a child, more text",
       "<a id='A'>x<b id='B'>y</b>z</a>",
       {"start a current=a depth=1 id=A", "start b current=b depth=2 id=B", "text b [y] current=b attrsOf=B",
        "end b", "text a [yz] current=a attrsOf=B", "end a"}},
      {"empty elements get no text call",
       "<a id='A'><b/><c></c></a>",
       {"start a current=a depth=1 id=A", "start b current=b depth=2 id=-", "end b",
        "start c current=c depth=2 id=-", "end c", "end a"}},
      {"a single blank counts",
       "<a> </a>",
       {"start a current=a depth=1 id=-", "text a [ ] current=a attrsOf=-", "end a"}},
      {"a text element is not on the stack, a prefixed one is",
       "<a><text>t</text><bpmn:text>u</bpmn:text></a>",
       {"start a current=a depth=1 id=-", "start text current=a depth=2 id=-", "text text [t] current=a attrsOf=-",
        "end text", "start bpmn:text current=bpmn:text depth=2 id=-",
        "text bpmn:text [u] current=bpmn:text attrsOf=-", "end bpmn:text", "text a [u] current=a attrsOf=-",
        "end a"}},
      {"a later sibling takes the place of a longer name",
       "<a><bpmn:aNameTooLongForAnyShortString><c/></bpmn:aNameTooLongForAnyShortString><b>t</b></a>",
       {"start a current=a depth=1 id=-",
        "start bpmn:aNameTooLongForAnyShortString current=bpmn:aNameTooLongForAnyShortString depth=2 id=-",
        "start c current=c depth=3 id=-", "end c", "end bpmn:aNameTooLongForAnyShortString",
        "start b current=b depth=2 id=-", "text b [t] current=b attrsOf=-", "end b",
        "text a [t] current=a attrsOf=-", "end a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(hooks(c.document), c.calls) << c.what;
}

TEST(AbstractDataImporterTest, ASecondParseStartsWithNoElementOpen) {
  RecordingHandler handler;
  HookRecorder recorder(handler);
  // The first parse stops with three elements open.
  EXPECT_THROW(recorder.parse("<a><b><c></b></a>"), LintavoError);
  recorder.calls.clear();
  // With the three open names left over from the failed parse, "d" would report depth=4 instead of
  // depth=1.
  recorder.parse("<d>x</d>");
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"start d current=d depth=1 id=-", "text d [x] current=d attrsOf=-", "end d"}));
}

TEST(AbstractDataImporterTest, TextDeliveredInChunksIsJoined) {
  // Entities, character references, CDATA and line ends each make expat
  // deliver a separate chunk; a text longer than one feed block is split too.
  const std::string longText(200000, 'w');
  // The line feed written as a character reference and the "\r\n" pair both end up as a single
  // "\n", since XML parsers normalise line ends. The markup inside CDATA stays literal text.
  const std::string document = "<a>one &amp; two&#10;<![CDATA[<three>]]>\r\nfour" + longText + "</a>";
  const std::vector<std::string> calls = hooks(document);
  // One start, one text and one end: however many chunks arrive, the hook sees a single text. The
  // assertion stops the test here because the next line reads index 1.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1], "text a [one & two\n<three>\nfour" + longText + "] current=a attrsOf=-");
}

TEST(AbstractDataImporterTest, StartFailuresGoToTheHandlerAndTheParseGoesOn) {
  RecordingHandler handler;
  HookRecorder recorder(handler);
  recorder.failStartOf = "b";
  recorder.parse("<a><b>x</b><c/></a>");
  EXPECT_EQ(handler.failures, (std::vector<std::string>{"start of b failed"}));
  // The failed element stays on the stack and still gets its text and end.
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"start a current=a depth=1 id=-", "start b current=b depth=2 id=-",
                                      "text b [x] current=b attrsOf=-", "end b", "start c current=c depth=2 id=-",
                                      "end c", "end a"}));
  // The closing notice shows that the parse ran to the end of the document in spite of the
  // failure.
  EXPECT_EQ(handler.notices.front(), "start of document");
  EXPECT_EQ(handler.notices.back(), "end of document");
}

// A start failure is offered to the handler first. This handler throws while taking it, and that
// exception, not "start of b failed", is what the caller sees.
TEST(AbstractDataImporterTest, AHandlerThatThrowsEndsTheParseWithItsFailure) {
  RefusingHandler handler;
  HookRecorder recorder(handler);
  recorder.failStartOf = "b";
  try {
    std::rethrow_exception(parseFailure(recorder, "<a><b/><c/></a>"));
  } catch (const LintavoError& failure) {
    EXPECT_STREQ(failure.what(), "Unimplemented method 'logException'");
  }
  // Nothing after the failing start tag was handled.
  EXPECT_EQ(recorder.calls.back(), "start b current=b depth=2 id=-");
}

// End hooks differ from start hooks: the handler is not told, and the caller gets a LintavoError
// of the parse kind that repeats the message and carries the original exception inside.
TEST(AbstractDataImporterTest, EndFailuresEndTheParseWrappedAsAParseFailure) {
  RecordingHandler handler;
  HookRecorder recorder(handler);
  recorder.failEndOf = "b";
  try {
    std::rethrow_exception(parseFailure(recorder, "<a><b/><c/></a>"));
  } catch (const LintavoError& failure) {
    EXPECT_EQ(failure.kind(), AbstractDataImporter::kParseErrorKind);
    EXPECT_STREQ(failure.what(), "end of b failed");
    try {
      // rethrow_if_nested throws the carried exception when there is one and otherwise simply
      // returns, so the FAIL below is reached just when the cause was lost.
      std::rethrow_if_nested(failure);
      FAIL() << "the cause is not carried";
    } catch (const std::runtime_error& cause) {
      EXPECT_STREQ(cause.what(), "end of b failed");
    }
  }
  EXPECT_TRUE(handler.failures.empty());
  EXPECT_EQ(recorder.calls.back(), "end b");
}

// Columns count from 1. In "<a><b></a>" the mismatch is placed at column 9, the name behind "</";
// for the duplicate attribute it is column 12, where the second "x" begins. When the input runs
// out, the position is one past the last character: "<process>" has nine characters, so column 10.
TEST(AbstractDataImporterTest, MalformedXmlFailsWithTheParsersMessageAndPosition) {
  struct Case {
    std::string document;
    std::string message;
  } const cases[] = {
      {"<a><b></a>", "mismatched tag at line 1, column 9"},
      {"<a>\n  <b x='1' x='2'/></a>", "duplicate attribute at line 2, column 12"},
      {"<a>\n<process>", "no element found at line 2, column 10"},
      {"", "no element found at line 1, column 1"},
      {"<a/><b/>", "junk after document element at line 1, column 5"},
  };
  for (const Case& c : cases) {
    RecordingHandler handler;
    HookRecorder recorder(handler);
    try {
      std::rethrow_exception(parseFailure(recorder, c.document));
    } catch (const LintavoError& failure) {
      EXPECT_EQ(failure.kind(), AbstractDataImporter::kParseErrorKind) << c.document;
      EXPECT_EQ(failure.what(), c.message) << c.document;
    }
  }
}

// The hook calls and the failure message of one parse; a piece size of 0
// parses the document whole.
std::vector<std::string> outcome(const std::string& document, std::size_t pieceSize) {
  RecordingHandler handler;
  HookRecorder recorder(handler);
  try {
    if (pieceSize == 0) {
      recorder.parse(document);
    } else {
      recorder.parsePieces([&](const AbstractDataImporter::TextSink& sink) {
        // The loop has no end condition because an empty document must still deliver one piece,
        // empty and marked last. With 10 bytes and pieces of 3 the offsets are 0, 3, 6 and 9, and
        // the piece at 9 is the last since 9 + 3 reaches 10.
        for (std::size_t offset = 0;; offset += pieceSize) {
          const bool last = offset + pieceSize >= document.size();
          // The sink is called before `last` is looked at, so the final piece is delivered before
          // the loop ends. A false answer from the sink means no more text is wanted. substr
          // shortens the final piece by itself.
          if (!sink(std::string_view(document).substr(std::min(offset, document.size()), pieceSize), last) ||
              last) {
            return;
          }
        }
      });
    }
    // A closing line for the result, "parsed" or "failed: ...", lets one vector comparison cover
    // the calls made before a failure, the message and its position.
    recorder.calls.push_back("parsed");
  } catch (const std::exception& failure) {
    recorder.calls.push_back(std::string("failed: ") + failure.what());
  }
  return recorder.calls;
}

// However the text is cut, and however long a token stays open over the cuts,
// the hooks, the text and the failure position are those of the whole.
TEST(AbstractDataImporterTest, PiecesOfAnySizeParseAsTheWhole) {
  // Five times the largest piece size below, so the attribute value stays an unfinished token over
  // several cuts.
  const std::string longValue(5000, 'v');
  struct Case {
    const char* what;
    std::string document;
  } const cases[] = {
      {"characters of several bytes", "<a id='\xC3\xA9'>\xE2\x82\xAC<b>\xF0\x9F\x98\x80</b>t</a>"},
      {"a long attribute value and text", "<a id='" + longValue + "'>" + longValue + "<b id='x'/></a>"},
      {"entities, references, CDATA and a comment", "<a>x &amp; y&#10;<![CDATA[<z>]]><!-- c --></a>"},
      {"mismatched tag", "<a><b></a>"},
      {"duplicate attribute", "<a>\n  <b x='1' x='2'/></a>"},
      {"no element found", "<a>\n<process>"},
      {"junk after the document", "<a/><b/>"},
      {"a token open at the end", "<a>\n<b x='" + longValue},
      {"an invalid character", "<a>\x01</a>"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> whole = outcome(c.document, 0);
    // Pieces of 1 split each multi-byte character and each tag. At 1000 the short documents arrive
    // whole, as a single piece marked last, and just the long ones are cut.
    for (const std::size_t pieceSize : {1, 2, 3, 7, 1000}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(pieceSize));
      EXPECT_EQ(outcome(c.document, pieceSize), whole);
    }
  }
}

// Over a megabyte of small elements: the parser runs on a thread of its
// own, many blocks of events ahead of the hooks. Element `failAt` is a
// <stop/> and the document ends malformed when `malformed`.
struct LargeDocument {
  std::string text = "<r>";
  std::vector<std::string> calls{"start r current=r depth=1 id=-"};

  // Builds the text and the expected calls side by side. Elements behind `failAt` go into the text
  // but not into the calls, because no hook may see them. The line for the outcome is left to the
  // caller.
  LargeDocument(int elements, int failAt, bool malformed) {
    for (int i = 0; i < elements; ++i) {
      const std::string id = "e" + std::to_string(i);
      if (i == failAt) {
        text += "<stop/>";
        // "end stop" is expected although that hook fails, because the recorder writes its line
        // before it throws.
        calls.insert(calls.end(), {"start stop current=stop depth=2 id=-", "end stop"});
        continue;
      }
      text += "<e id='" + id + "'>t" + std::to_string(i) + "</e>";
      if (failAt < 0 || i < failAt) {
        calls.insert(calls.end(), {"start e current=e depth=2 id=" + id,
                                   "text e [t" + std::to_string(i) + "] current=e attrsOf=" + id, "end e"});
      }
    }
    text += malformed ? "</wrong>" : "</r>";
    // The closing calls of "r" are due just when nothing fails before its end tag. Its text is
    // that of the last child, since collecting restarts at each start tag: with 60000 elements
    // that is "t59999" with attrsOf=e59999.
    if (failAt < 0 && !malformed) {
      calls.push_back("text r [t" + std::to_string(elements - 1) + "] current=r attrsOf=e" +
                      std::to_string(elements - 1));
      calls.push_back("end r");
    }
  }
};

// Like outcome, but its end hook fails on "stop", which changes nothing for documents without that
// element. `piecesTaken`, when given, receives the number of pieces offered. A `throwAfter` of 0
// means that the source does not fail.
std::vector<std::string> largeOutcome(const std::string& document, std::size_t pieceSize,
                                      std::size_t* piecesTaken = nullptr, std::size_t throwAfter = 0) {
  RecordingHandler handler;
  HookRecorder recorder(handler);
  recorder.failEndOf = "stop";
  try {
    if (pieceSize == 0) {
      recorder.parse(document);
    } else {
      recorder.parsePieces([&](const AbstractDataImporter::TextSink& sink) {
        std::size_t pieces = 0;
        for (std::size_t offset = 0;; offset += pieceSize) {
          // Thrown by the source between two pieces, before any piece was marked last, as a
          // failing read would be.
          if (throwAfter != 0 && offset >= throwAfter) throw std::runtime_error("the disk went away");
          const bool last = offset + pieceSize >= document.size();
          ++pieces;
          // Stored before each call of the sink, so the count is right even when the sink refuses
          // the piece or throws.
          if (piecesTaken) *piecesTaken = pieces;
          if (!sink(std::string_view(document).substr(offset, pieceSize), last) || last) return;
        }
      });
    }
    recorder.calls.push_back("parsed");
  } catch (const std::exception& failure) {
    recorder.calls.push_back(std::string("failed: ") + failure.what());
  }
  return recorder.calls;
}

TEST(AbstractDataImporterTest, ALargeDocumentReachesTheHooksInOrder) {
  LargeDocument document(60000, -1, false);
  // Guards the premise of the test: with shorter elements or fewer of them, the parser might no
  // longer run far ahead of the hooks.
  ASSERT_GT(document.text.size(), std::size_t{1} << 20);
  document.calls.push_back("parsed");
  EXPECT_EQ(largeOutcome(document.text, 0), document.calls);
  EXPECT_EQ(largeOutcome(document.text, 4096), document.calls);
}

// The first failure in document order ends the parse, whichever side of the
// parse met it and however far the parser had run ahead.
TEST(AbstractDataImporterTest, ALargeDocumentEndsWithItsFirstFailure) {
  {
    SCOPED_TRACE("a hook fails before the document turns out malformed");
    // The document holds two failures, the "stop" halfway and the wrong end tag. The parser may
    // have met the second before the hooks reach the first, yet the first must win.
    LargeDocument document(60000, 30000, true);
    document.calls.push_back("failed: end of stop failed");
    EXPECT_EQ(largeOutcome(document.text, 0), document.calls);
    std::size_t piecesTaken = 0;
    EXPECT_EQ(largeOutcome(document.text, 4096, &piecesTaken), document.calls);
    // The parser stopped soon after the hooks did, not at the end.
    EXPECT_LT(piecesTaken, document.text.size() / 4096 - 10);
  }
  {
    SCOPED_TRACE("malformed at the end");
    LargeDocument document(60000, -1, true);
    const std::vector<std::string> whole = largeOutcome(document.text, 0);
    ASSERT_GE(whole.size(), 2u);
    // rfind with position 0 tests for a prefix. The column is left open here because it depends on
    // the length of the generated text.
    EXPECT_EQ(whole.back().rfind("failed: mismatched tag at line 1, column ", 0), 0u) << whole.back();
    EXPECT_EQ(std::vector<std::string>(whole.begin(), whole.end() - 1),
              std::vector<std::string>(document.calls.begin(), document.calls.end()));
    // The full line is compared this time, so cutting the text must not change the column either.
    EXPECT_EQ(largeOutcome(document.text, 4096), whole);
  }
  {
    SCOPED_TRACE("the reading fails after the events already read");
    LargeDocument document(60000, -1, false);
    // Exactly 100 pieces of 4096 bytes, 409600 in all, are delivered before the source throws.
    const std::size_t readable = 4096 * 100;
    const std::vector<std::string> calls = largeOutcome(document.text, 4096, nullptr, readable);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.back(), "failed: the disk went away");
    // Every element that ended in the text read was handled.
    const std::string read = document.text.substr(0, readable);
    const std::size_t ended = static_cast<std::size_t>(std::count(calls.begin(), calls.end(), "end e"));
    std::size_t endTags = 0;
    // An end tag cut by the boundary is not found in `read`, just as the parser cannot have
    // completed it, so both counts leave it out.
    for (std::size_t at = read.find("</e>"); at != std::string::npos; at = read.find("</e>", at + 1)) ++endTags;
    EXPECT_EQ(ended, endTags);
  }
}

}  // namespace
