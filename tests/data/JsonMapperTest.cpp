// JsonMapperTest.cpp - the model file's text: exact output, lenient reading, binding and failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/JSONProcess.h"
#include "data/JsonMapper.h"
#include "data/JsonReader.h"
#include "data/JsonWriter.h"
#include "errors/LintavoError.h"
#include "util/Utf8.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A new process carries today's date, so a test that compares exact text sets this day first to
// get the same output on any date.
constexpr CalendarDate kFixedDay{2026, 3, 5};

std::unique_ptr<JSONProcess> readText(std::string_view text) { return JsonMapper().read(text); }

std::string writeModel(const JSONProcess& process) { return JsonMapper().write(process); }

// The message of the reading failure, or a marker when the text was read.
std::string readFailure(std::string_view text) {
  try {
    readText(text);
  } catch (const LintavoError& failure) {
    // A wrong kind is recorded without leaving the function, so the caller still gets the message
    // to compare.
    EXPECT_EQ(failure.kind(), "JsonParseError");
    return failure.what();
  }
  // The marker contains none of the messages the tests look for, so a text that is wrongly
  // accepted fails the caller's comparison.
  return "<read without failure>";
}

const JSONElement& onlyElement(const JSONProcess& process) {
  // This check only records a failure and does not return. On an empty list the at(0) below then
  // throws instead of reading past the end.
  EXPECT_TRUE(process.elements && process.elements->size() == 1);
  return *process.elements->at(0);
}

// A model whose sub-processes nest the given number of levels, the root
// counted as the first.
std::unique_ptr<JSONProcess> nestedModel(int levels) {
  auto root = std::make_unique<JSONProcess>();
  JSONProcess* model = root.get();
  // Counting starts at 1 because the root is already a level: three levels give the elements sub1
  // and sub2, and one level gives a bare root without elements.
  for (int level = 1; level < levels; ++level) {
    auto element = std::make_unique<JSONElement>();
    element->id = "sub" + std::to_string(level);
    element->childProcess = std::make_unique<JSONProcess>();
    // The child's address is taken while the element is still at hand. It stays valid after the
    // move, since only the owning pointer changes hands.
    JSONProcess* child = element->childProcess.get();
    model->addTask(std::move(element));
    model = child;
  }
  return root;
}

// Follows the first element of each level, which is enough for the single chain that nestedModel
// builds. A model without sub-processes counts as 1.
int modelLevels(const JSONProcess& root) {
  int levels = 1;
  const JSONProcess* model = &root;
  while (model->elements && !model->elements->empty() && model->elements->front()->childProcess) {
    model = model->elements->front()->childProcess.get();
    ++levels;
  }
  return levels;
}

// A count of zero or less gives an empty string, which the nesting tests use when the root object
// alone makes up the wanted depth.
std::string repeated(std::string_view unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

}  // namespace

// Empty texts and empty lists are present values and get their keys. The properties pointer is
// null in a new process, so that key does not appear.
TEST(JsonWriter, WritesAnEmptyModelWithEveryPresentKey) {
  JSONProcess process;
  process.creation = kFixedDay;
  EXPECT_EQ(writeModel(process),
            R"({"version":0,"id":"","name":"","info":"","userName":"","creation":"2026-03-05",)"
            R"("elements":[],"bindings":[],"importErrors":[],"importWarnings":[]})");
}

// Mixes values, absent fields and null list entries in one model. An absent field loses its key
// altogether, but a null inside a list is written as null, because dropping it would shift the
// entries after it.
TEST(JsonWriter, WritesASmallModelByteForByte) {
  JSONProcess process;
  process.version = 3;
  process.id = "P1";
  process.name = "Order <fast> & 'safe' = \"good\"";
  // The text covers both sides of the escaping rule: the control characters below 0x20 and the two
  // line separators are escaped, while 0x7f, the slash and the accented letter go out unchanged.
  process.info = "tab\there\\ line\nfeed\r\b\f\x1b\x7f/ caf\xC3\xA9 \xE2\x80\xA8\xE2\x80\xA9";
  process.userName.reset();
  process.properties = std::make_unique<JSONProperties>();
  process.properties->owner = "o";
  process.properties->headerLogo.reset();
  // A year of more than four digits is written with a plus sign, here +12345-01-02, and the date
  // reader needs that sign to accept it.
  process.creation = CalendarDate{12345, 1, 2};
  process.importErrors = std::vector<Text>{"first", std::nullopt};

  auto sub = std::make_unique<JSONElement>();
  sub->id = "S";
  sub->type = -7;
  // This is 2^53 + 1, which a double cannot hold. A detour through floating point would change the
  // last digit and fail the comparison.
  sub->fileId = 9007199254740993LL;
  sub->fontBold = true;
  sub->tag = std::make_unique<JSONTag>();
  sub->tag->name = "t";
  sub->linkedItems = std::vector<Text>{std::nullopt, "L"};
  sub->attributes->push_back(std::make_unique<JSONAttribute>("k", "v"));
  sub->attributes->push_back(nullptr);
  sub->childProcess = std::make_unique<JSONProcess>();
  JSONProcess& child = *sub->childProcess;
  // A negative year is padded to four digits after its sign, so -44 becomes -0044.
  child.creation = CalendarDate{-44, 3, 15};
  child.elements.reset();
  child.importWarnings.reset();
  auto inner = std::make_unique<JSONBinding>();
  inner->id = "B";
  inner->points->push_back(std::make_unique<JSONPoint>(1, -2));
  inner->points->push_back(nullptr);
  // A new point has neither coordinate, so it is written as an empty object, distinct from the
  // null entry before it.
  inner->points->push_back(std::make_unique<JSONPoint>());
  child.addBinding(std::move(inner));
  process.addTask(std::move(sub));

  // Key order belongs to the record and not to the order of assignment above: childProcess is set
  // last but written first. The info line is an ordinary literal, not a raw one, because it has to
  // contain real bytes such as 0x7f.
  const std::string expected =
      R"({"version":3,"id":"P1",)"
      R"("name":"Order \u003cfast\u003e \u0026 \u0027safe\u0027 \u003d \"good\"",)"
      "\"info\":\"tab\\there\\\\ line\\nfeed\\r\\b\\f\\u001b\x7f/ caf\xC3\xA9 \\u2028\\u2029\","
      R"("properties":{"language":"","owner":"o","headerFontColor":"","headerBackgroundColor":""},)"
      R"("creation":"+12345-01-02",)"
      R"("elements":[{"childProcess":{"version":0,"id":"","name":"","info":"","userName":"",)"
      R"("creation":"-0044-03-15","bindings":[{"id":"B","className":"Connector","fromHandle":0,)"
      R"("toHandle":0,"labelWidth":0,"labelHeight":0,"labelX":0,"labelY":0,"fromX":0,"fromY":0,)"
      R"("toX":0,"toY":0,"labelAngle":0,"messageType":0,"label":"",)"
      R"("points":[{"x":1,"y":-2},null,{}],"textColor":"#000000"}],"importErrors":[]},)"
      R"("tag":{"name":"t","order":0},"name":"","info":"","className":"","fontFamily":"",)"
      R"("fontSize":"","fontBold":true,"id":"S","poolId":"","attachedToId":"",)"
      R"("fileId":9007199254740993,"type":-7,"subprocessStartEventType":0,"state":0,"x":0,"y":0,)"
      R"("labelPosX":0,"labelPosY":0,"width":0,"height":0,"labelWidth":0,"labelHeight":0,)"
      R"("sequence":0,"collapsed":false,"expanded":false,"options":{"multiInstance":false,)"
      R"("noInterrupt":false,"adhoc":false,"loop":false,"critical":false,"marked":false,)"
      R"("collapsed":false,"expanded":false,"join":false,"compensation":false},)"
      R"("backgroundColor":"#FFFFFF","borderColor":"#000000","textColor":"#000000",)"
      R"("heatMapFillColor":"#FFFFFF","heatMapTextColor":"#000000","heatMapBorderColor":"#000000",)"
      R"("heatMapValue":"","image":"","linkedItems":[null,"L"],"attributes":[{"name":"k","value":"v"},null]}],)"
      R"("bindings":[],"importErrors":["first",null],"importWarnings":[]})";
  const std::string written = writeModel(process);
  EXPECT_EQ(written, expected);

  // Reading the text gives back what was present; what was left out reads
  // as the default.
  std::unique_ptr<JSONProcess> read = readText(written);
  EXPECT_EQ(read->info, process.info);
  // The absent user name left no key behind, so the reader keeps the default of a new process, an
  // empty string. Absence of a field with a default is therefore not preserved by writing and
  // reading.
  EXPECT_EQ(read->userName, "");
  EXPECT_EQ(read->creation, (CalendarDate{12345, 1, 2}));
  EXPECT_EQ(read->importErrors, (std::vector<Text>{"first", std::nullopt}));
  const JSONElement& element = onlyElement(*read);
  EXPECT_EQ(element.fileId, 9007199254740993LL);
  EXPECT_EQ(element.linkedItems, (std::vector<Text>{std::nullopt, "L"}));
  ASSERT_NE(element.childProcess, nullptr);
  EXPECT_EQ(element.childProcess->creation, (CalendarDate{-44, 3, 15}));
  const auto& points = *element.childProcess->bindings->at(0)->points;
  // The size check ends the test on a mismatch, so the indexing below stays within the list.
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0]->y, -2);
  EXPECT_EQ(points[1], nullptr);
  EXPECT_FALSE(points[2]->x.has_value());
}

// A comma depends on whether an earlier member was written, not on a field's place in the record.
// The rows leave out members at the start, in the middle and at the end to expose a stray or
// missing comma.
TEST(JsonWriter, SeparatesMembersWhicheverOfThemArePresent) {
  // Removes the members that a new process has by default. Properties need no reset because they
  // start out null.
  auto clear = [](JSONProcess& p) {
    p.version.reset();
    p.id.reset();
    p.name.reset();
    p.info.reset();
    p.userName.reset();
    p.creation.reset();
    p.elements.reset();
    p.bindings.reset();
    p.importErrors.reset();
    p.importWarnings.reset();
  };
  struct Row {
    const char* what;
    // The lambdas in the rows capture nothing, so they convert to this plain function pointer.
    void (*fill)(JSONProcess&);
    std::string expected;
  } const rows[] = {
      {"none", [](JSONProcess&) {}, "{}"},
      {"only the first", [](JSONProcess& p) { p.version = 1; }, R"({"version":1})"},
      {"only the last", [](JSONProcess& p) { p.importWarnings.emplace(); }, R"({"importWarnings":[]})"},
      {"first and last",
       [](JSONProcess& p) {
         p.version = 1;
         p.importWarnings.emplace();
       },
       R"({"version":1,"importWarnings":[]})"},
      {"a nested record whose only member is its last",
       [](JSONProcess& p) {
         auto binding = std::make_unique<JSONBinding>();
         JSONBinding& b = *binding;
         // The visitor hands over fields of different types, hence the generic parameter.
         // Assigning an empty value clears each one, so the text colour set next is the binding's
         // only member.
         JSONBinding::visitFields(b, [](std::string_view, auto& field) { field = {}; });
         b.textColor = "c";
         p.bindings.emplace();
         p.bindings->push_back(std::move(binding));
         p.id = "P";
       },
       R"({"id":"P","bindings":[{"textColor":"c"}]})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    JSONProcess process;
    clear(process);
    row.fill(process);
    EXPECT_EQ(writeModel(process), row.expected);
    // Written a second time, by the same quoted names, the text is the same.
    EXPECT_EQ(writeModel(process), row.expected);
  }
}

TEST(JsonWriter, EscapesEachCharacterOfTheTable) {
  // The texts are std::string because one input begins with a zero byte. It is built with an
  // explicit length of 3, as a plain C string would end there at once.
  struct Case {
    std::string in, out;
  } const cases[] = {
      {"plain", R"("plain")"},
      {"\"", R"("\"")"},
      {"\\", R"("\\")"},
      {"\t\b\n\r\f", R"("\t\b\n\r\f")"},
      {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"<b>&='", R"("\u003cb\u003e\u0026\u003d\u0027")"},
      {"\xE2\x80\xA8|\xE2\x80\xA9", R"("\u2028|\u2029")"},
      // Neighbours of the line separators and the other characters stay as they are.
      {"\xE2\x80\xA7\xE2\x82\xAC/\x7f\xC3\xA9\xF0\x9F\x98\x80", "\"\xE2\x80\xA7\xE2\x82\xAC/\x7f\xC3\xA9\xF0\x9F\x98\x80\""},
      // Broken sequences at the end are copied, not read past.
      {"a\xE2", "\"a\xE2\""},
      {"a\xE2\x80", "\"a\xE2\x80\""},
  };
  for (const Case& c : cases) {
    std::string out;
    // The function appends to its target, so each case starts with a fresh string. The line
    // separators differ from their neighbour \xE2\x80\xA7 in the third byte alone, and the inputs
    // cut after one or two bytes check that this third byte is looked for only where it exists.
    JsonWriter::appendQuoted(out, c.in);
    EXPECT_EQ(out, c.out) << "input: " << c.in;
  }
}

// The limit is inclusive: a model with exactly kMaxModelDepth levels, root included, is written
// and read back, and one more level is refused.
TEST(JsonWriter, WritesTheDeepestAllowedModelAndRefusesOneLevelMore) {
  std::unique_ptr<JSONProcess> deepest = nestedModel(kMaxModelDepth);
  const std::string text = writeModel(*deepest);
  // Reading it back needs the nesting headroom of the reader.
  EXPECT_EQ(modelLevels(*readText(text)), kMaxModelDepth);

  std::unique_ptr<JSONProcess> tooDeep = nestedModel(kMaxModelDepth + 1);
  try {
    // The writer is expected to throw here, which skips the failure below. An exception of another
    // type is not caught and fails the test by itself.
    writeModel(*tooDeep);
    ADD_FAILURE() << "a model deeper than the limit was written";
  } catch (const LintavoError& failure) {
    EXPECT_EQ(failure.kind(), "ModelTooDeep");
  }
}

TEST(JsonWriter, HandsOverTheSameTextInPiecesThatSplitNoCharacter) {
  // Names of two-, three- and four-byte characters, long enough that piece
  // boundaries fall at many different places inside the element list.
  JSONProcess process;
  process.creation = kFixedDay;
  for (int i = 0; i < 20000; ++i) {
    auto element = std::make_unique<JSONElement>();
    element->id = "Id_" + std::to_string(i);
    // The lengths vary so that boundaries do not fall into step with the characters. For i = 40
    // there are 3 letters and 18 groups of 9 bytes, 165 bytes in all. Since 37 and 23 share no
    // factor, the pattern repeats only after 851 elements.
    element->name = std::string(static_cast<std::size_t>(i % 37), 'a');
    for (int k = 0; k < i % 23 + 1; ++k) element->name = *element->name + "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    process.addTask(std::move(element));
  }
  const std::string whole = writeModel(process);

  std::vector<std::string> pieces;
  // Each piece is copied within the callback, so the checks below do not depend on how long the
  // view stays valid.
  JsonMapper().write(process, [&](std::string_view piece) { pieces.emplace_back(piece); });
  // With fewer than three pieces there would be no piece with a boundary on both sides, and the
  // checks in the loop would prove little.
  ASSERT_GT(pieces.size(), 2u);
  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE("piece " + std::to_string(i));
    // A piece that ended halfway through a multi-byte character would be invalid UTF-8 by itself,
    // even though the joined text would still be correct.
    EXPECT_EQ(Utf8::firstInvalid(pieces[i]), std::string_view::npos);
    // The last piece carries whatever is left over and may be shorter than the piece size. The
    // earlier ones must reach it.
    if (i + 1 < pieces.size()) {
      EXPECT_GE(pieces[i].size(), JsonWriter::kPieceSize);
    }
    joined += pieces[i];
  }
  EXPECT_EQ(joined, whole);
}

// The sink ignores what it gets, because only the failure counts here. The depth limit must hold
// on this path as well as when a whole string is returned.
TEST(JsonWriter, RefusesATooDeepModelWhenWritingInPiecesToo) {
  std::unique_ptr<JSONProcess> tooDeep = nestedModel(kMaxModelDepth + 1);
  try {
    JsonMapper().write(*tooDeep, [](std::string_view) {});
    ADD_FAILURE() << "a model deeper than the limit was written";
  } catch (const LintavoError& failure) {
    EXPECT_EQ(failure.kind(), "ModelTooDeep");
  }
}

// Long lists are written on several threads; a failure deep in one of
// their later entries still ends the writing, after the text before it.
TEST(JsonWriter, RefusesATooDeepModelLateInALongList) {
  // One level means a root with an empty element list, which the loop below fills.
  std::unique_ptr<JSONProcess> process = nestedModel(1);
  const std::size_t entries = 6 * JsonWriter::kEntriesAside;
  // Stops one short of the total, leaving the last place for the element that fails.
  for (std::size_t i = 0; i + 1 < entries; ++i) {
    auto element = std::make_unique<JSONElement>();
    element->id = "Id_" + std::to_string(i);
    element->name = std::string(5000, 'n');  // each run fills a piece
    process->addTask(std::move(element));
  }
  auto deep = std::make_unique<JSONElement>();
  deep->id = "deep";
  // This sub-process is as deep as a whole model may be. Hanging it below the root adds one level,
  // which puts it just over the limit.
  deep->childProcess = nestedModel(kMaxModelDepth);
  process->addTask(std::move(deep));

  std::string given;
  try {
    // The callback appends outside the writer, so what was handed over before the exception can
    // still be examined afterwards.
    JsonMapper().write(*process, [&](std::string_view piece) { given += piece; });
    ADD_FAILURE() << "a model deeper than the limit was written";
  } catch (const LintavoError& failure) {
    EXPECT_EQ(failure.kind(), "ModelTooDeep");
  }
  // With six times kEntriesAside entries this is entry 4 * kEntriesAside, so the text must have
  // got at least that far before the failure came through. The closing quote keeps a longer id
  // with the same leading digits from matching.
  EXPECT_THAT(given, HasSubstr("\"Id_" + std::to_string(entries - 2 * JsonWriter::kEntriesAside) + "\""));
  // Nothing of the failing element may reach the sink. Its id serves as the trace to look for.
  EXPECT_EQ(given.find("\"deep\""), std::string::npos);
}

TEST(JsonWriter, RefusesADateThatCannotBeReadBack) {
  // Month 13 does not exist, and 2026 is not a leap year: the reader would turn 29 February into
  // the 28th without complaint. The last year has eleven digits, one more than the reader takes.
  for (CalendarDate date : {CalendarDate{2026, 13, 1}, CalendarDate{2026, 2, 29},
                            CalendarDate{99'999'999'999, 1, 1}}) {
    JSONProcess process;
    process.creation = date;
    EXPECT_THROW(writeModel(process), LintavoError) << date.year << "-" << date.month << "-" << date.day;
  }
}

// Each row pairs a text outside strict JSON, or at the edge of it, with a check of the resulting
// model. Reading must succeed, and fields that the text does not name keep the defaults of a new
// record.
TEST(JsonReader, AcceptsTheLenientForms) {
  struct Case {
    const char* what;
    std::string text;
    std::function<void(const JSONProcess&)> check;
  } const cases[] = {
      {"comments of all three kinds", "// lead\n# hash\n{/* a */\"id\" /* b */: /*c*/\"x\" // end\n}",
       [](const JSONProcess& p) { EXPECT_EQ(p.id, "x"); }},
      {"unquoted names and values", "{id:abc-1.5,name:x'y\"z}",
       [](const JSONProcess& p) {
         // An unquoted value runs up to a delimiter such as the comma or the closing brace. Quote
         // characters in the middle of it are ordinary text, so they stay in the name.
         EXPECT_EQ(p.id, "abc-1.5");
         EXPECT_EQ(p.name, "x'y\"z");
       }},
      {"apostrophe strings", R"({'id':'say "hi"','name':'it\'s'})",
       [](const JSONProcess& p) {
         EXPECT_EQ(p.id, "say \"hi\"");
         EXPECT_EQ(p.name, "it's");
       }},
      {"equals, arrow and semicolon", R"({"id"="a";"name"=>"b"})",
       [](const JSONProcess& p) {
         EXPECT_EQ(p.id, "a");
         EXPECT_EQ(p.name, "b");
       }},
      {"keywords in any letter case", R"({"elements":[{"fontBold":TRUE,"fontItalic":False,"id":nUll,"name":tRuE}]})",
       [](const JSONProcess& p) {
         const JSONElement& e = onlyElement(p);
         EXPECT_EQ(e.fontBold, true);
         EXPECT_EQ(e.fontItalic, false);
         // A null in any letter case makes the field absent, whereas a flag read into a text field
         // becomes its lower-case spelling, so tRuE gives "true".
         EXPECT_FALSE(e.id.has_value());
         EXPECT_EQ(e.name, "true");
       }},
      {"the script guard before the root", ")]}'\n{\"id\":\"g\"}",
       [](const JSONProcess& p) { EXPECT_EQ(p.id, "g"); }},
      {"every escape", R"({"id":"\"\\\/\'\b\f\n\r\t\u00e9\u00C9\u0041"})",
       [](const JSONProcess& p) { EXPECT_EQ(p.id, "\"\\/'\b\f\n\r\t\xC3\xA9\xC3\x89" "A"); }},
      {"escaped names, each followed by an escaped value", R"({"n\u0061me":"\u0041b","i\u0064":'\u0063d'})",
       [](const JSONProcess& p) {
         // Name and value both need decoding, one straight after the other. The member name has to
         // match its field after decoding, and decoding the value must not disturb it.
         EXPECT_EQ(p.name, "Ab");
         EXPECT_EQ(p.id, "cd");
       }},
      {"an escaped line feed", "{\"id\":\"a\\\nb\"}",
       [](const JSONProcess& p) { EXPECT_EQ(p.id, "a\nb"); }},
      {"a surrogate pair and lone halves", R"({"id":"\uD83D\uDE00","name":"\ud800x\udc00","info":"\ud800\u0041"})",
       [](const JSONProcess& p) {
         // The two halves D83D and DE00 combine into one character of four bytes. A half without
         // its partner is kept as three bytes of its own, also when another escape follows that is
         // not a low half.
         EXPECT_EQ(p.id, "\xF0\x9F\x98\x80");
         EXPECT_EQ(p.name, "\xED\xA0\x80x\xED\xB0\x80");
         // The literal is split before the A, because A is a hexadecimal digit and would otherwise
         // be read as part of the \x80 escape.
         EXPECT_EQ(p.info, "\xED\xA0\x80" "A");
       }},
      {"raw control characters inside strings", "{\"id\":\"a\tb\x01\nc\"}",
       [](const JSONProcess& p) { EXPECT_EQ(p.id, "a\tb\x01\nc"); }},
      {"left-out array entries", R"({"importErrors":[,"a",,;"b",],"importWarnings":[,]})",
       [](const JSONProcess& p) {
         // Each separator with no value before it stands for a null entry, and so does the place
         // after the last one. That makes six entries here: null, a, null, null, b, null. A single
         // comma alone gives two. Objects are stricter and refuse a trailing comma.
         EXPECT_EQ(p.importErrors, (std::vector<Text>{std::nullopt, "a", std::nullopt, std::nullopt, "b", std::nullopt}));
         EXPECT_EQ(p.importWarnings, (std::vector<Text>{std::nullopt, std::nullopt}));
       }},
      {"null list entries of records", R"({"elements":[null,{"id":"e"}]})",
       [](const JSONProcess& p) {
         // A null keeps its place in the list, so code that walks the elements has to expect null
         // pointers.
         ASSERT_EQ(p.elements->size(), 2u);
         EXPECT_EQ(p.elements->at(0), nullptr);
         EXPECT_EQ(p.elements->at(1)->id, "e");
       }},
      {"numbers and flags as text keep their text", R"({"id":-1.50E+3,"name":false,"info":0.0})",
       [](const JSONProcess& p) {
         // A number read into a text field keeps its source characters. Going through a numeric
         // type would lose the spelling, for example turning -1.50E+3 into -1500.
         EXPECT_EQ(p.id, "-1.50E+3");
         EXPECT_EQ(p.name, "false");
         EXPECT_EQ(p.info, "0.0");
       }},
      {"whole numbers in every accepted form",
       R"({"elements":[{"x":"12","y":12.0,"width":1.2e1,"height":"1e2","state":-2147483648,"sequence":"+7","labelPosX":-0})"
       R"(,{"fileId":9007199254740993},{"fileId":"-9223372036854775808"}]})",
       [](const JSONProcess& p) {
         // What counts is whether the value is whole, not how it is spelled: "12", 12.0 and 1.2e1
         // all give 12, and the string "1e2" gives 100. A plus sign is accepted inside a string.
         const JSONElement& e = *p.elements->at(0);
         EXPECT_EQ(e.x, 12);
         EXPECT_EQ(e.y, 12);
         EXPECT_EQ(e.width, 12);
         EXPECT_EQ(e.height, 100);
         EXPECT_EQ(e.state, INT32_MIN);
         EXPECT_EQ(e.sequence, 7);
         EXPECT_EQ(e.labelPosX, 0);
         EXPECT_EQ(p.elements->at(1)->fileId, 9007199254740993LL);
         // The magnitude of this smallest value is one more than the largest positive 64-bit
         // number, so its digits cannot be read as a positive signed number and negated
         // afterwards.
         EXPECT_EQ(p.elements->at(2)->fileId, INT64_MIN);
       }},
      {"flags from strings", R"({"elements":[{"collapsed":"TRUE","expanded":"yes","fontBold":"","fontItalic":True}]})",
       [](const JSONProcess& p) {
         const JSONElement& e = onlyElement(p);
         EXPECT_EQ(e.collapsed, true);
         // A string counts as true when it spells true in any letter case. Other strings, such as
         // "yes" or the empty one, give false and no error.
         EXPECT_EQ(e.expanded, false);
         EXPECT_EQ(e.fontBold, false);
         EXPECT_EQ(e.fontItalic, true);
       }},
      {"unknown, transient and miscased names are skipped whatever their value",
       R"({"extra":{"deep":[1,{"x":[[],{}]},null,'s']},"Name":"N","NAME":[1],"subprocessType":3,)"
       R"("elementsIdMap":{},"process":"p","":1,"id":"kept"})",
       [](const JSONProcess& p) {
         EXPECT_EQ(p.id, "kept");
         // Names match by exact letter case, so neither "Name" nor "NAME" reaches this field. The
         // array under "NAME" causes no type error either, since a skipped value is not bound to
         // anything.
         EXPECT_EQ(p.name, "");
         EXPECT_EQ(p.getSubprocessType(), JSONProcess::SUB_TYPE_NORMAL);
       }},
      {"the later of two members wins", R"({"id":"a","elements":[{"id":"gone"}],"id":"b","elements":[]})",
       [](const JSONProcess& p) {
         EXPECT_EQ(p.id, "b");
         // The second list replaces the first instead of extending it, so the element read earlier
         // is gone.
         EXPECT_TRUE(p.elements && p.elements->empty());
       }},
      {"null makes a field absent", R"({"name":null,"elements":null,"creation":null,"importErrors":[null]})",
       [](const JSONProcess& p) {
         // An explicit null overrides the default, which sets it apart from a key that is left
         // out. Inside a list it is an absent entry, and the list itself stays present.
         EXPECT_FALSE(p.name.has_value());
         EXPECT_FALSE(p.elements.has_value());
         EXPECT_FALSE(p.creation.has_value());
         EXPECT_EQ(p.importErrors, (std::vector<Text>{std::nullopt}));
       }},
      {"left-out keys keep the defaults", R"({"elements":[{"id":"only"}]})",
       [](const JSONProcess& p) {
         // The text has no creation key, so the date set when the process was made remains.
         EXPECT_EQ(p.creation, CalendarDate::today());
         EXPECT_EQ(p.properties, nullptr);
         const JSONElement& e = onlyElement(p);
         EXPECT_EQ(e.className, "");
         EXPECT_EQ(e.backgroundColor, "#FFFFFF");
         ASSERT_NE(e.options, nullptr);
         EXPECT_EQ(e.options->marked, false);
         EXPECT_EQ(e.childProcess, nullptr);
         EXPECT_TRUE(e.attributes && e.attributes->empty());
       }},
      {"white space after the root", "{\"id\":\"w\"} \t\r\n",
       [](const JSONProcess& p) { EXPECT_EQ(p.id, "w"); }},
      {"a nested sub-process with its own lists",
       R"({"elements":[{"childProcess":{"id":"c","bindings":[{"points":[{"x":1,"y":2}]}]},"id":"s"}]})",
       [](const JSONProcess& p) {
         const JSONElement& e = onlyElement(p);
         ASSERT_NE(e.childProcess, nullptr);
         EXPECT_EQ(e.childProcess->id, "c");
         // The points lie four containers below the sub-process, so this value arrives only if
         // each list and record is attached to the right parent.
         EXPECT_EQ(e.childProcess->bindings->at(0)->points->at(0)->y, 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared outside the try block so that the check runs after it, and only failures of reading
    // are caught as such.
    std::unique_ptr<JSONProcess> process;
    try {
      process = readText(c.text);
    } catch (const LintavoError& failure) {
      ADD_FAILURE() << failure.what();
      // A text that could not be read leaves no model to check. Its message is reported and the
      // remaining rows still run.
      continue;
    }
    c.check(*process);
  }
}

// Position and path are separate parts of the report: lines and columns count from 1, and $ stands
// for the root. The path follows the reader, so a missing comma after a value is reported at $.id,
// while a brace after a trailing comma is reported at $, since that member is finished.
TEST(JsonReader, RejectsWithPositionAndPath) {
  struct Case {
    // The column points at the cause. In the row with \q, the backslash is the ninth character. An
    // unclosed string is reported at its opening quote in column 7, not at the end of the text,
    // whereas text that ends inside an object or array is reported one column past its last
    // character.
    std::string text;
    // This is searched for as a part of the full message. Some rows check only the end of it, and
    // two rows share the byte-order mark text so that each can cover one half.
    std::string message;
  } const cases[] = {
      {"", "line 1, column 1, at $: the document is empty: it holds no model"},
      {" // only a comment\n/* and one more */ ", "line 2, column 20, at $: the document is empty"},
      {"NULL", "line 1, column 1, at $: the document holds null, not a model"},
      {"[]", "line 1, column 1, at $: expected an object at the root but found an array"},
      {"\xEF\xBB\xBF{}", "line 1, column 1, at $: expected an object at the root but found the string"},
      {"\xEF\xBB\xBF{}", "which starts with a byte-order mark: the model file must be UTF-8 without one"},
      {"{} {}", "line 1, column 4, at $: unexpected text after the model"},
      {"{}// late comment", "line 1, column 3, at $: unexpected text after the model"},
      {")]}'{}", "line 1, column 1, at $: expected an object at the root but found the string \")\""},
      {R"({"id":"a\qb"})", R"(line 1, column 9, at $.id: invalid escape "\q")"},
      {R"({"id":"\u12G4"})", "line 1, column 8, at $.id: \\u must be followed by four hexadecimal digits"},
      {R"({"id":"\u12)", "line 1, column 8, at $.id: \\u must be followed by four hexadecimal digits"},
      {R"({"id":"abc)", "line 1, column 7, at $.id: a string is not closed"},
      {R"({"id":"abc\)", "line 1, column 7, at $.id: a string is not closed"},
      {R"({"id" "a"})", "line 1, column 7, at $.id: expected ':' after the member name"},
      {R"({"id":"a",})", "line 1, column 11, at $: expected a member name"},
      {R"({,"id":"a"})", "line 1, column 2, at $: expected a member name"},
      {R"({"id":})", "line 1, column 7, at $.id: expected a value but found \"}\""},
      {R"({"id":"a" "name":"b"})", "line 1, column 11, at $.id: expected ',' or '}' after an object member"},
      {R"({"importErrors":["a" "b"]})", "line 1, column 22, at $.importErrors[0]: expected ',' or ']' after an array entry"},
      {R"({"id":"a")", "line 1, column 10, at $.id: the text ends inside an object"},
      {R"({"importErrors":[)", "line 1, column 18, at $.importErrors: the text ends inside an array"},
      {R"({"id":)", "line 1, column 7, at $.id: the text ends where a value is expected"},
      {"{/* open", "line 1, column 2, at $: a comment is not closed"},
      {R"({"elements":[{"type":12.5}]})",
       "line 1, column 22, at $.elements[0].type: expected a 32-bit whole number but found the number 12.5"},
      {R"({"version":"abc"})", "line 1, column 12, at $.version: expected a 32-bit whole number but found the string \"abc\""},
      {R"({"version":2147483648})", "at $.version: expected a 32-bit whole number"},
      {R"({"version":"-2147483649"})", "at $.version: expected a 32-bit whole number"},
      {R"({"version":1e400})", "at $.version: expected a 32-bit whole number"},
      {R"({"version":true})", "at $.version: expected a 32-bit whole number but found true"},
      {R"({"version":"12 "})", "at $.version: expected a 32-bit whole number"},
      {R"({"elements":[{"fileId":9223372036854775808}]})", "at $.elements[0].fileId: expected a 64-bit whole number"},
      {R"({"elements":[{"fileId":9.3e18}]})", "at $.elements[0].fileId: expected a 64-bit whole number"},
      {R"({"name":{}})", "line 1, column 9, at $.name: expected a text but found an object"},
      {R"({"name":[]})", "at $.name: expected a text but found an array"},
      {R"({"elements":[{"fontBold":1}]})", "at $.elements[0].fontBold: expected true or false but found the number 1"},
      {R"({"elements":[{"options":{"loop":[]}}]})", "at $.elements[0].options.loop: expected true or false but found an array"},
      {R"({"properties":"x"})", "at $.properties: expected an object but found the string \"x\""},
      {R"({"elements":{}})", "at $.elements: expected an array but found an object"},
      {R"({"elements":[1]})", "at $.elements[0]: expected an object but found the number 1"},
      {R"({"importErrors":[{}]})", "at $.importErrors[0]: expected a text but found an object"},
      {R"({"creation":"2024-05-01+02:00"})", "line 1, column 13, at $.creation: the text \"2024-05-01+02:00\" is not a date"},
      {R"({"creation":""})", "at $.creation: the text \"\" is not a date"},
      {R"({"creation":20240501})", "at $.creation: expected a date but found the number 20240501"},
      {"{\n  \"elements\": [\n    {\"x\": \"wide\"}\n  ]\n}",
       "line 3, column 11, at $.elements[0].x: expected a 32-bit whole number but found the string \"wide\""},
      // Columns count characters, not bytes.
      {"{\"name\":\"\xC3\xA9\xC3\xA9\",\"version\":x}", "line 1, column 24, at $.version:"},
      // A skipped value is still read for its syntax.
      {R"({"unknown":[1,{"a":}]})", "line 1, column 20, at $.unknown[1].a: expected a value"},
      {R"({"unknown":[1,2 3]})", "line 1, column 17, at $.unknown[1]: expected ',' or ']' after an array entry"},
      // A long name is cut in the path as in quoted text.
      {"{\"" + std::string(500, 'k') + "\":[1 2]}",
       "line 1, column 508, at $." + std::string(60, 'k') + "...[0]: expected ',' or ']' after an array entry"},
  };
  // The numeric rows sit just outside the ranges: 2147483648 is one above the largest 32-bit value
  // and 9223372036854775808 one above the largest 64-bit value. A trailing space inside a string
  // number is refused as well.
  for (const Case& c : cases) {
    EXPECT_THAT(readFailure(c.text), HasSubstr(c.message)) << "text: " << c.text;
  }
}

TEST(JsonReader, BoundsTheNestingWithoutTouchingTheCallStack) {
  const int limit = kMaxJsonDepth;
  // Inside the root object, under a name no field has.
  auto skipped = [](int depth) {
    // The root object is the first level, so one bracket pair fewer is needed: a depth of 3 gives
    // {"x":[[]]}.
    return "{\"x\":" + repeated("[", depth - 1) + repeated("]", depth - 1) + "}";
  };
  EXPECT_NO_THROW(readText(skipped(limit)));
  EXPECT_THAT(readFailure(skipped(limit + 1)),
              HasSubstr("arrays and objects are nested more than 1000 levels deep"));

  // Along the model's own fields: each sub-process level adds three.
  auto bound = [](int levels) {
    // One repetition opens an object, an array and another object, and the innermost {} adds one
    // more, so n repetitions nest 3n + 1 deep.
    return repeated(R"({"elements":[{"childProcess":)", levels) + "{}" + repeated("}]}", levels);
  };
  // With a limit of 1000 this is 333 repetitions, exactly 1000 levels. The next line uses 334,
  // which gives 1003.
  EXPECT_NO_THROW(readText(bound((limit - 1) / 3)));
  EXPECT_THAT(readFailure(bound(limit / 3 + 1)), HasSubstr("nested more than 1000 levels deep"));

  // The report names both ends of a deep path, not every step of it.
  const std::string deepFailure = readFailure(skipped(limit + 1));
  // The refused array is the 1000th bracket, so its path has .x and 999 indexes, 1000 steps in
  // all. The first 8 and the last 8 are shown, which leaves the 984 in the middle.
  EXPECT_THAT(deepFailure, HasSubstr("at $.x[0][0][0][0][0][0][0]...(984 more)...[0][0][0][0][0][0][0][0]: arrays"));
  EXPECT_LT(deepFailure.size(), 200u);

  // Far deeper texts fail just as cleanly, unclosed or not.
  EXPECT_THAT(readFailure("{\"x\":" + repeated("[", 500000)), HasSubstr("nested more than"));
  EXPECT_THAT(readFailure(repeated(R"({"properties":)", 200000)), HasSubstr("nested more than"));
}

// The time of day is checked for its form and then dropped, so the rows for one day with different
// times all expect the same date.
TEST(JsonReader, ReadsTheDateGrammar) {
  struct Case {
    const char* text;
    // A day from 29 to 31 that the month lacks is lowered to the month's last day: 2023-02-30
    // becomes the 28th, and 1900 has no leap day while 2000 has one. Days 00 and 32 are refused
    // outright.
    CalendarDate date;
  } const accepted[] = {
      {"2024-05-01", {2024, 5, 1}},
      {"2024-05-01T10:15:30Z", {2024, 5, 1}},
      {"2024-05-01 10:15", {2024, 5, 1}},
      {"2024-05-01t10:15:30.123456789z", {2024, 5, 1}},
      {"2024-05-01 T23:59:59.", {2024, 5, 1}},
      {"2024-05-01T", {2024, 5, 1}},
      {"2024-05-01Z", {2024, 5, 1}},
      // Each field is exactly two digits wide, so the time may follow the day at once.
      {"2024-05-0110:15", {2024, 5, 1}},
      {"2024-05-0123:59:59.5Z", {2024, 5, 1}},
      {"2023-02-30", {2023, 2, 28}},
      {"2024-02-31", {2024, 2, 29}},
      {"1900-02-29", {1900, 2, 28}},
      {"2000-02-29", {2000, 2, 29}},
      {"2024-04-31", {2024, 4, 30}},
      {"0000-01-01", {0, 1, 1}},
      {"+12345-06-07", {12345, 6, 7}},
      {"-0044-03-15", {-44, 3, 15}},
      {"+9999999999-12-31", {9'999'999'999, 12, 31}},
  };
  for (const Case& c : accepted) {
    std::unique_ptr<JSONProcess> process;
    // The assertion ends the test on a failure, because process would still be null at the
    // comparison that follows.
    ASSERT_NO_THROW(process = readText(std::string(R"({"creation":")") + c.text + "\"}")) << c.text;
    EXPECT_EQ(process->creation, c.date) << c.text;
  }
  // Years have four digits, or a plus sign and up to ten, so 12345 without a sign and +2024 are
  // both refused, as is a negative year zero. A final Z is allowed but an offset such as +02:00 is
  // not. In the last entry the digits after the day form hour 24, which is out of range.
  const char* const rejected[] = {
      "",           "2024-5-01",        "2024-05-1",         "24-05-01",          "+2024-05-01",
      "12345-01-01", "-0000-01-01",     "+12345678901-01-01", "2024-00-10",       "2024-13-10",
      "2024-05-00", "2024-05-32",       "2024-05-01+02:00",  "2024-05-01T25:00",  "2024-05-01T10:60",
      "2024-05-01T10", "2024-05-01T10:15:61", "2024-05-01T10:15:30.1234567890", "2024-05-01ZZ",
      "2024-05-01  10:15", "2024/05/01", " 2024-05-01", "2024-05-011", "2024-05-01T1015",
      "2024-05-01T10:1530", "2024-05-0124:00",
  };
  for (const char* text : rejected) {
    // Looks for the date message in particular, so a syntax error elsewhere in the text would not
    // pass for a refused date.
    EXPECT_THAT(readFailure(std::string(R"({"creation":")") + text + "\"}"), HasSubstr("is not a date"))
        << text;
  }
}

TEST(JsonReader, WritesBackEveryDateItReads) {
  // The dates sit where the written form changes: 9999 is the last year without a sign, 10000 the
  // first with a plus, and -1 needs padding after its minus. Year 0 counts as a leap year, so its
  // 29 February must come back unchanged.
  for (CalendarDate date : {CalendarDate{2026, 3, 5}, CalendarDate{1, 1, 1}, CalendarDate{0, 2, 29},
                            CalendarDate{9999, 12, 31}, CalendarDate{10000, 1, 1},
                            CalendarDate{-1, 12, 31}, CalendarDate{-123456, 6, 30}}) {
    JSONProcess process;
    process.creation = date;
    const std::string text = writeModel(process);
    EXPECT_EQ(readText(text)->creation, date) << text;
  }
}

TEST(JsonReader, RoundTripsAReadModelWithoutLoss) {
  const std::string text =
      R"({"version":-1,"id":"r","name":"\ud800 lone","info":"\u2028","userName":"",)"
      R"("properties":{"language":"de","owner":"","headerFontColor":"","headerBackgroundColor":"","headerLogo":"x"},)"
      R"("creation":"2024-02-29","elements":[null,{"id":"e","fileId":-5,"linkedItems":[null]}],)"
      R"("bindings":[{"id":"b","type":4,"points":[{"x":0}]}],"importErrors":[],"importWarnings":[]})";
  // The input cannot be compared directly, because writing fills in defaults and puts the members
  // in the record's order. Instead the first written text must come out the same after another
  // round of reading and writing.
  const std::string once = writeModel(*readText(text));
  EXPECT_EQ(writeModel(*readText(once)), once);
  // The lone half arrives as an escape and is written as its three raw bytes. The reader has to
  // accept those again for the second round to match.
  EXPECT_THAT(once, HasSubstr("\"name\":\"\xED\xA0\x80 lone\""));
  EXPECT_THAT(once, HasSubstr(R"("info":"\u2028")"));
  // The input has only id, fileId and linkedItems here. The defaults add an empty name, which the
  // writer places ahead of the id.
  EXPECT_THAT(once, HasSubstr(R"("elements":[null,{"name":"")"));
  // The missing y stays missing, since a point has no default to fill in.
  EXPECT_THAT(once, HasSubstr(R"("points":[{"x":0}])"));
  EXPECT_THAT(once, StartsWith(R"({"version":-1,"id":"r")"));
}

TEST(JsonReader, RoundTripsALargeModel) {
  JSONProcess process;
  process.creation = kFixedDay;
  for (int i = 0; i < 3000; ++i) {
    auto element = std::make_unique<JSONElement>();
    element->id = "Id_" + std::to_string(i);
    // Every name needs several escapes, and its length changes with i, so that escaped and plain
    // stretches fall at many different offsets of a long text.
    element->name = "<" + std::to_string(i) + "> \"q\" \xE2\x80\xA8 " + std::string(static_cast<std::size_t>(i % 50), 'x');
    // Gives zero and then negative numbers of growing width, down to -20993 for the last element.
    element->x = i * -7;
    element->attributes->push_back(std::make_unique<JSONAttribute>("k" + std::to_string(i), "v\t"));
    process.addTask(std::move(element));
  }
  const std::string text = writeModel(process);
  std::unique_ptr<JSONProcess> read = readText(text);
  // The assertion guards the access to entry 2999 below, which exists only if all the elements
  // were read.
  ASSERT_EQ(read->elements->size(), 3000u);
  EXPECT_EQ(read->elements->at(2999)->name, process.elements->at(2999)->name);
  // Comparing the written texts covers all written fields of every element at once, while the name
  // above gives a quick hint when something differs.
  EXPECT_EQ(writeModel(*read), text);
}

TEST(JsonReader, DoesNotMisbehaveOnBytesThatAreNotUtf8) {
  // The byte \xC3 announces one more byte, and \xE2\x80 is short of its third. In both cases a
  // delimiter follows, and it must still end the value instead of being swallowed as part of the
  // character.
  const std::string text = "{\"id\":\"\xFF\xC3\",\"name\":\xE2\x80,\"info\":\"\xED\xA0\x80\"}";
  std::unique_ptr<JSONProcess> process = readText(text);
  EXPECT_EQ(process->id, "\xFF\xC3");
  EXPECT_EQ(process->name, "\xE2\x80");
  // The offending text is not valid UTF-8 either, so building the message has to cope with it and
  // still report the field.
  EXPECT_THAT(readFailure("{\"version\":\"\xFF\"}"), HasSubstr("at $.version"));
}
