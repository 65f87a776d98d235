// CliTest.cpp - the converter as users run it: exit status, report, files left.
#include <gtest/gtest.h>

#include "cli/CliRunner.h"
#include "cli/ScratchFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Part of the exact reports expected below, so a change to the converter's usage line has to be
// made here as well.
const std::string kUsage = "usage: lintavo-bpmn import|export INPUT OUTPUT";
const std::string kPrevious = "previous result, must survive a failed run";
// Ignoring the signal turns an exceeded file size limit into a failed write,
// which is what a full disk looks like to the converter.
const std::string kFullDisk = "trap '' XFSZ; ulimit -f 0";

fs::path fixture(const std::string& name) { return fs::path(LINTAVO_FIXTURES) / "cli" / name; }
// Goes up two levels from the fixtures folder: /r/tests/fixtures leads to /r/examples. The macro
// must not end in a slash, because the first parent_path() would then remove only that slash.
fs::path example(const std::string& name) { return fs::path(LINTAVO_FIXTURES).parent_path().parent_path() / "examples" / name; }

// Brackets make empty arguments and stray blanks visible in a trace: an empty word followed by
// in.bpmn gives "args: [] [in.bpmn]".
std::string describe(const std::vector<std::string>& args) {
  std::string text = "args:";
  for (const auto& arg : args) text += " [" + arg + "]";
  return text;
}

// Exactly one report line on standard error and nothing on standard output.
void expectReport(const CliResult& result, const std::string& kindAndMessage) {
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  // Compares all of standard error, so a second line, a message from the shell or a missing line
  // end fails too.
  EXPECT_EQ(result.err, "lintavo-bpmn: " + kindAndMessage + "\n");
}

// For failures whose wording is not pinned: it checks the form of the report and leaves kind and
// message to the caller.
void expectSomeReport(const CliResult& result) {
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind("lintavo-bpmn: ", 0), 0u) << result.err;
  // One line feed in total, together with the check that it is the last character, means exactly
  // one complete line.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_EQ(result.err.back(), '\n');
}

void expectSuccess(const CliResult& result) {
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own folder and
// sees no files from another.
class Cli : public ::testing::Test {
protected:
  // The converter runs inside the scratch folder, so tests pass plain relative names and the
  // reports repeat those names, not a path that changes from run to run.
  CliResult run(const std::vector<std::string>& args, const std::string& shellPrefix = "") {
    return CliRunner::run(args, folder.path(), shellPrefix);
  }
  // Runs a conversion that has to succeed; false while it is not built yet.
  void converts(const std::vector<std::string>& args) { expectSuccess(run(args)); }
  // Overwriting lets a loop reuse one input name for case after case; by default copy_file fails
  // when the target exists.
  void copy(const fs::path& from, const std::string& as) {
    fs::copy_file(from, folder / as, fs::copy_options::overwrite_existing);
  }
  // The output either still holds the earlier result or was never created,
  // and no temporary file is left beside it.
  void expectOutputAsBefore(const std::string& output, bool existed, const std::vector<std::string>& before) {
    if (existed) {
      EXPECT_EQ(folder.read(output), kPrevious);
    } else {
      EXPECT_FALSE(fs::exists(folder / output));
    }
    // The caller has to take the earlier listing after its setup and before the run, or the
    // comparison proves nothing about the run.
    EXPECT_EQ(folder.names(), before);
  }

  ScratchFolder folder;
};

TEST_F(Cli, RejectsBadArgumentsBeforeTouchingAnyFile) {
  struct Case {
    std::vector<std::string> args;
    std::string report;
  } const cases[] = {
      {{}, "IndexOutOfRange: No command given; " + kUsage},
      {{"Import", "in.bpmn", "out.json"}, "IllegalArgument: Unexpected value: Import"},
      {{"EXPORT", "in.bpmn", "out.json"}, "IllegalArgument: Unexpected value: EXPORT"},
      {{" import", "in.bpmn", "out.json"}, "IllegalArgument: Unexpected value:  import"},
      {{"export ", "in.bpmn", "out.json"}, "IllegalArgument: Unexpected value: export "},
      {{"", "in.bpmn", "out.json"}, "IllegalArgument: Unexpected value: "},
      // Windows hands over one command line that the program splits itself:
      // quotes, backslashes and letters beyond ASCII arrive as given.
      {{"im\"port", "in.bpmn", "out.json"}, "IllegalArgument: Unexpected value: im\"port"},
      {{"x y\\", "in.bpmn", "out.json"}, "IllegalArgument: Unexpected value: x y\\"},
      {{"\xC3\xBC\\\"\xE5\x87\xBA", "in.bpmn", "out.json"}, "IllegalArgument: Unexpected value: \xC3\xBC\\\"\xE5\x87\xBA"},
      // The word is checked before the count of paths.
      {{"convert"}, "IllegalArgument: Unexpected value: convert"},
      {{"import", "in.bpmn"}, "IndexOutOfRange: Expected an input and an output path after the command, got 1; " + kUsage},
      {{"export"}, "IndexOutOfRange: Expected an input and an output path after the command, got 0; " + kUsage},
  };
  // A readable input and an earlier output are both in place, so a converter that started work
  // despite bad arguments would have something to damage.
  copy(example("order-approval.bpmn"), "in.bpmn");
  folder.write("out.json", kPrevious);
  // One listing serves every row, since no row may change the folder.
  const std::vector<std::string> before = folder.names();
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.args));
    expectReport(run(c.args), c.report);
    expectOutputAsBefore("out.json", true, before);
  }
}

TEST_F(Cli, InputThatCannotBeReadLeavesTheOutputAlone) {
  struct Case {
    std::vector<std::string> args;
    std::string report;
  } const cases[] = {
      {{"import", "missing.bpmn", "out"}, "FileNotFound: Input file 'missing.bpmn' does not exist"},
      {{"export", "missing.json", "out"}, "FileNotFound: Input file 'missing.json' does not exist"},
      {{"import", "Pr\xC3\xBC" "fung \xE5\x87\xBA.bpmn", "out"},
       "FileNotFound: Input file 'Pr\xC3\xBC" "fung \xE5\x87\xBA.bpmn' does not exist"},
      {{"import", "folder", "out"}, "FileNotReadable: Input file 'folder' is a folder"},
      {{"export", "folder", "out"}, "FileNotReadable: Input file 'folder' is a folder"},
      {{"export", "latin1.json", "out"},
       "EncodingError: Input file 'latin1.json' is not valid UTF-8 (invalid sequence at byte 12)"},
      // Arguments after the output are ignored, not rejected.
      {{"export", "latin1.json", "out", "extra", "more"},
       "EncodingError: Input file 'latin1.json' is not valid UTF-8 (invalid sequence at byte 12)"},
  };
  // Creates what the table refers to: a folder used as input and a file with invalid UTF-8. The
  // other input names are deliberately absent from the scratch folder.
  fs::create_directory(folder / "folder");
  copy(fixture("invalid-utf8-model.json"), "latin1.json");
  for (const bool existed : {true, false}) {
    // The first round writes the output and the second removes it again, so every case runs
    // against both starting states.
    if (existed) folder.write("out", kPrevious);
    else fs::remove(folder / "out");
    // Taken anew in each round, because the output belongs to the listing in one round and not in
    // the other.
    const std::vector<std::string> before = folder.names();
    for (const auto& c : cases) {
      SCOPED_TRACE(describe(c.args) + (existed ? " over an earlier output" : " without an earlier output"));
      expectReport(run(c.args), c.report);
      expectOutputAsBefore("out", existed, before);
    }
  }
}

TEST_F(Cli, FailedConversionLeavesTheOutputAlone) {
  struct Case {
    std::string command;
    std::string fixtureName;
    std::string kind;     // empty: whatever the reader names it
    std::string message;  // empty: not pinned
  } const cases[] = {
      {"export", "malformed-model.json", "JsonParseError", ""},
      {"import", "unclosed-definitions.bpmn", "", ""},
      {"import", "not-bpmn-root.xml", "", "Content does not correspond to a BPMN document"},
  };
  for (const auto& c : cases) {
    // Each fixture gets the same short name, so the command line is the same for all cases apart
    // from the command word.
    copy(fixture(c.fixtureName), "in");
    for (const bool existed : {true, false}) {
      SCOPED_TRACE(c.command + " " + c.fixtureName + (existed ? " over an earlier output" : ""));
      if (existed) folder.write("out", kPrevious);
      else fs::remove(folder / "out");
      const std::vector<std::string> before = folder.names();
      const CliResult result = run({c.command, "in", "out"});
      expectSomeReport(result);
      expectOutputAsBefore("out", existed, before);
      if (!c.kind.empty()) {
        // The colon and space after the kind belong to the prefix, so a longer kind that merely
        // starts with the same letters does not match.
        EXPECT_EQ(result.err.rfind("lintavo-bpmn: " + c.kind + ": ", 0), 0u) << result.err;
      }
      if (!c.message.empty()) {
        // The kind in front is not pinned here, so the message is searched for. The separator
        // before it and the line end after it make sure that it is the complete message.
        EXPECT_NE(result.err.find(": " + c.message + "\n"), std::string::npos) << result.err;
      }
    }
  }
}

// Sub-processes nested the given number of levels, as JSON model text or as
// BPMN document text.
std::string nestedModelText(int levels) {
  // One level gives {"elements":[{"id":"s","type":11,"childProcess":{}}]}. Each level opens an
  // object, an array and another object, so the JSON nests three times as deep as the count: 320
  // levels make 961 with the innermost braces.
  std::string text;
  for (int level = 0; level < levels; ++level) text += R"({"elements":[{"id":"s","type":11,"childProcess":)";
  text += "{}";
  for (int level = 0; level < levels; ++level) text += "}]}";
  return text;
}
// Each level has its own id, from s0 inwards, so repeated ids cannot be the reason for a failure.
// Two levels give s0 around s1, with nothing inside s1.
std::string nestedDocumentText(int levels) {
  std::string text = R"(<?xml version="1.0"?><bpmn:definitions xmlns:bpmn="m"><bpmn:process id="p">)";
  for (int level = 0; level < levels; ++level) text += "<bpmn:subProcess id=\"s" + std::to_string(level) + "\">";
  for (int level = 0; level < levels; ++level) text += "</bpmn:subProcess>";
  return text + "</bpmn:process></bpmn:definitions>";
}

TEST_F(Cli, DeeplyNestedInputFailsWithAReportAndLeavesTheOutputAlone) {
  struct Case {
    const char* what;
    std::string command, text, kind;
  } const cases[] = {
      {"model deeper than the reader takes", "export", nestedModelText(5000), "JsonParseError"},
      {"model the reader takes but too deep to convert", "export", nestedModelText(320), "ModelTooDeep"},
      {"document nested thousands deep", "import", nestedDocumentText(5000), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    folder.write("in", c.text);
    folder.write("out", kPrevious);
    const std::vector<std::string> before = folder.names();
    const CliResult result = run({c.command, "in", "out"});
    expectSomeReport(result);
    if (!c.kind.empty()) {
      EXPECT_EQ(result.err.rfind("lintavo-bpmn: " + c.kind + ": ", 0), 0u) << result.err;
    }
    // The report must stay short however large the input is. The model text for 5000 levels has
    // 255,002 bytes, so a message that quoted the input or listed every level would break this
    // bound.
    EXPECT_LT(result.err.size(), 1000u);
    expectOutputAsBefore("out", true, before);
  }
}

TEST_F(Cli, ExportOntoItsOwnInputKeepsItWhenTheExportFails) {
  copy(fixture("malformed-model.json"), "m.json");
  const std::string original = folder.read("m.json");
  // Input and output are one file here. Opening the output in place would empty the input before
  // it is read; staging leaves it whole until a commit, which a failed run never reaches.
  expectSomeReport(run({"export", "m.json", "m.json"}));
  EXPECT_EQ(folder.read("m.json"), original);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"m.json"});
}

TEST_F(Cli, ExportOntoItsOwnInputReplacesItWithTheDocument) {
  copy(example("order-approval.json"), "m.json");
  converts({"export", "m.json", "m.json"});
  // The JSON text is gone and the file now starts as XML, so the export has read its input fully
  // before the result took its place.
  EXPECT_EQ(folder.read("m.json").rfind("<?xml", 0), 0u);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"m.json"});
}

// The input is read in several pieces while the import goes on; the output
// must replace it only once all of it has been read.
TEST_F(Cli, ImportOntoItsOwnInputReplacesItWithTheModel) {
  // Appends a comment of 3,145,728 characters. XML allows comments after the root element, so the
  // document stays well formed while the file becomes much too long for a single small read.
  const std::string document = [] {
    std::ifstream in(example("order-approval.bpmn"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }() + "<!--" + std::string(3 << 20, 'c') + "-->\n";
  folder.write("in.bpmn", document);
  // The same bytes under a second name provide the reference: importing the copy to a separate
  // file shows what importing onto the input must produce.
  folder.write("copy.bpmn", document);
  converts({"import", "copy.bpmn", "expected.json"});
  converts({"import", "in.bpmn", "in.bpmn"});
  EXPECT_EQ(folder.read("in.bpmn"), folder.read("expected.json"));
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"copy.bpmn", "expected.json", "in.bpmn"}));
}

TEST_F(Cli, ImportWritesTheModelWithoutLineEndOverAnEarlierOutput) {
  copy(example("order-approval.bpmn"), "in.bpmn");
  folder.write("out.json", kPrevious);
  converts({"import", "in.bpmn", "out.json"});
  const std::string text = folder.read("out.json");
  // Stops the test here when the text is empty, because front() and back() are undefined on an
  // empty string.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.front(), '{');
  // The closing brace is the very last byte, so no line end follows the model.
  EXPECT_EQ(text.back(), '}');
  EXPECT_NE(text.find("\"name\":\"Review order\""), std::string::npos) << text;
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.bpmn", "out.json"}));
}

TEST_F(Cli, FileNamesBeyondAsciiAreTakenAsWritten) {
  // The literal is split because a hex escape takes in every hex digit that follows: the f of
  // "fung" would otherwise become part of the escape. The names below need no split, as a dot or a
  // t ends the escape.
  const std::string input = "Bestellpr\xC3\xBC" "fung.bpmn";
  const std::string model = "Ergebnis \xE5\x87\xBA\xE5\x8A\x9B.json";
  const std::string document = "\xC3\xA9tape 2.bpmn";
  copy(example("order-approval.bpmn"), input);
  converts({"import", input, model});
  converts({"export", model, document});
  EXPECT_EQ(folder.read(document).rfind("<?xml", 0), 0u);
  // The expected order follows the bytes: B, then E, then 0xC3, the first byte of the accented
  // letter.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{input, model, document}));
}

// Latin and Chinese letters and a character beyond the 16-bit range, which a
// Windows build holds as a surrogate pair wherever text passes through UTF-16.
// The outputs carry no carriage return: files are written as bytes, not text.
TEST_F(Cli, NamesBeyondAsciiKeepTheirLettersBothWays) {
  // The key and both quotes are part of the searched text, so the name must be the entire value
  // and be written in raw UTF-8, not as JSON escapes.
  const std::string names[] = {
      "\"name\":\"Auftrag eingegangen \xF0\x9F\x93\xA6\"",
      "\"name\":\"Pr\xC3\xBC" "fung der Bestellung \xE5\x87\xBA\xE8\x8D\xB7\"",
  };
  copy(fixture("names-beyond-ascii.bpmn"), "in.bpmn");
  converts({"import", "in.bpmn", "model.json"});
  converts({"export", "model.json", "out.bpmn"});
  // Importing the exported document closes the circle: a letter damaged by the export is missing
  // from this second model even when the first one is right.
  converts({"import", "out.bpmn", "again.json"});
  for (const char* output : {"model.json", "out.bpmn", "again.json"}) {
    EXPECT_EQ(folder.read(output).find('\r'), std::string::npos) << output;
  }
  // The document holds them as character references; both models as UTF-8.
  for (const char* model : {"model.json", "again.json"}) {
    const std::string text = folder.read(model);
    for (const std::string& name : names) EXPECT_NE(text.find(name), std::string::npos) << model << ": " << name;
  }
}

TEST_F(Cli, ImportThatListsProblemsInTheModelStillSucceeds) {
  copy(fixture("task-with-unknown-incoming-flow.bpmn"), "in.bpmn");
  // Problems found in the diagram are data in the model, not a failure: this call also requires
  // exit status 0 and no output on either stream.
  converts({"import", "in.bpmn", "out.json"});
  const std::string text = folder.read("out.json");
  // The opening bracket is part of the searched text, so the first entry of the list has to be the
  // one about the incoming flow.
  EXPECT_NE(text.find("\"importErrors\":[\"Incoming "), std::string::npos) << text;
  EXPECT_NE(text.find("Flow_Missing"), std::string::npos) << text;
}

TEST_F(Cli, ExportWritesADocumentThatImportsAgain) {
  copy(example("order-approval.json"), "in.json");
  converts({"export", "in.json", "out.bpmn"});
  EXPECT_EQ(folder.read("out.bpmn").rfind("<?xml", 0), 0u);
  // The exported file goes straight back in under its own name, so it must be a document the
  // importer accepts and not merely text with an XML header.
  converts({"import", "out.bpmn", "again.json"});
  EXPECT_NE(folder.read("again.json").find("\"name\":\"Review order\""), std::string::npos);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"again.json", "in.json", "out.bpmn"}));
}

TEST_F(Cli, OutputThatCannotBeWrittenIsReportedAndLeftAlone) {
  struct Case {
    std::string output;
    std::string report;
  } const cases[] = {
      {"taken", "FileNotWritable: Output file 'taken' is a folder"},
      {"no/such/out.bpmn", "FileNotWritable: Output file 'no/such/out.bpmn' cannot be created in its folder"},
      {"locked.bpmn", "FileNotWritable: Output file 'locked.bpmn' is read-only"},
      {"", "FileNotWritable: Output file '' names no file"},
  };
  // The input is valid, so each refusal can only come from the output path.
  copy(example("order-approval.json"), "in.json");
  fs::create_directory(folder / "taken");
  // A file inside the folder shows that its content survives too, which the listing of names does
  // not tell.
  folder.write("taken/inside", kPrevious);
  folder.write("locked.bpmn", kPrevious);
  fs::permissions(folder / "locked.bpmn", fs::perms::owner_read);
  const std::vector<std::string> before = folder.names();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    // The empty output name reaches the converter as a real, empty argument because the runner
    // quotes each one; unquoted, the shell would drop it and the count of paths would be wrong.
    expectReport(run({"export", "in.json", c.output}), c.report);
    // Also shows that the missing folders of "no/such/out.bpmn" were not created on the way to the
    // refusal.
    EXPECT_EQ(folder.names(), before);
  }
  EXPECT_EQ(folder.read("taken/inside"), kPrevious);
  EXPECT_EQ(folder.read("locked.bpmn"), kPrevious);
}

TEST_F(Cli, FullDiskFailsTheRunAndKeepsTheEarlierOutput) {
  struct Case {
    std::string command, input, exampleName, output;
    std::string report;  // empty: the exporter may notice the failed stream first
  } const cases[] = {
      {"import", "in.bpmn", "order-approval.bpmn", "out.json",
       "WriteError: Output file 'out.json' could not be written (the disk may be full)"},
      {"export", "in.json", "order-approval.json", "out.bpmn", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The input and the earlier output are written by the test process before the run. The limit
    // is set in the shell started for the converter, so it does not affect these writes.
    copy(example(c.exampleName), c.input);
    folder.write(c.output, kPrevious);
    const std::vector<std::string> before = folder.names();
    // With a limit of zero the first byte written to a regular file already fails. The ignored
    // signal stays ignored in the converter that the shell starts, so it sees a write error and
    // can still report it.
    const CliResult result = run({c.command, c.input, c.output}, kFullDisk);
    if (c.report.empty()) {
      expectSomeReport(result);
    } else {
      expectReport(result, c.report);
    }
    // The listing must match as well, so a temporary that could not be filled has to be removed
    // and not left behind.
    expectOutputAsBefore(c.output, true, before);
  }
}

}  // namespace
