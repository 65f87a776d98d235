// ExportAcceptanceTest.cpp - whole exported documents: sound XML, unique ids, no dangling references, schema-valid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "data/JSONAttribute.h"
#include "data/JSONBinding.h"
#include "data/JSONElementOptions.h"
#include "data/JSONPoint.h"
#include "errors/ExceptionHandler.h"
#include "errors/LintavoError.h"
#include "importer/BPMNImporter.h"
#include "export/ExportTestModel.h"
#include "export/XmlCheck.h"
#include "util/BPMNElementTypes.h"
#include "util/BPMNUtils.h"

using namespace exporttest;
using Codes = BPMNElementTypes;

namespace {

// Two pools with lanes, flows inside and across them, data, an annotation,
// a group, a boundary event and a main process outside the pools.
void buildCollaboration(JSONProcess& model) {
  model.name = "Order & delivery";
  JSONElement& shop = addElement(model, "P1", Codes::POOL, 0, 0, 900, 0);
  shop.name = "Shop";
  addElement(model, "L1", Codes::LANE, 0, 0, 0, 150).poolId = "P1";
  JSONElement& back = addElement(model, "L2", Codes::LANE, 0, 0, 0, 150);
  back.poolId = "P1";
  back.sequence = 1;
  back.name = "Back office";
  addElement(model, "P2", Codes::POOL, 0, 400, 900, 200).name = "Customer";
  addElement(model, "S", Codes::START, 60, 50, 40, 40).name = "Order in";
  addElement(model, "T1", Codes::TASK, 150, 40, 96, 64).name = "Check <stock>";
  addElement(model, "X", Codes::GATEWAY_EXCLUSIVE, 300, 50, 50, 50);
  addElement(model, "T2", Codes::SEND_MESSAGE, 400, 190, 96, 64).name = "Ship";
  addElement(model, "E", Codes::END, 600, 200, 40, 40);
  addElement(model, "B", Codes::TIMER, 420, 235, 40, 40).attachedToId = "T2";
  addElement(model, "D", Codes::DATA_OBJECT, 160, 200, 40, 50).name = "Stock list";
  addElement(model, "C", Codes::RECEIVE_MESSAGE, 400, 450, 96, 64).name = "Receive";
  addElement(model, "A", Codes::ANNOTATION, 700, 40, 100, 60).info = "Checked daily";
  addElement(model, "G", Codes::GROUP, 140, 30, 240, 100).name = "Phase 1";
  addElement(model, "M", Codes::TASK, 1200, 40, 96, 64).name = "Outside";
  addBinding(model, "S", "T1");
  addBinding(model, "T1", "X").label = "checked";
  addBinding(model, "X", "T2");
  addBinding(model, "T2", "E");
  addBinding(model, "D", "T1");
  addBinding(model, "T1", "D");
  addBinding(model, "A", "T1");
  addBinding(model, "T2", "C").label = "parcel";  // across pools, no poolId as imported
  addBinding(model, "P2", "T1");                  // from the pool shape
  addBinding(model, "B", "E");
  addBinding(model, "M", "T1");  // from outside the pools into one
  for (const auto& binding : *model.bindings) binding->points->push_back(std::make_unique<JSONPoint>(5, 5));
}

// Sub-processes three deep, with the data connections of nested nodes filed
// in the root model as the import does, and every model with the empty id.
void buildNestedSubprocesses(JSONProcess& model) {
  JSONProcess* level = &model;
  for (int depth = 0; depth < 3; ++depth) {
    const std::string n = std::to_string(depth);
    JSONElement& sub = addElement(*level, "SP" + n, Codes::SUBPROCESS_EMBEDDED, 10, 10, 500, 400);
    sub.name = "Level " + n;
    sub.options->expanded = true;
    addElement(*level, "T" + n, Codes::TASK, 600, 10, 96, 64).name = "Task " + n;
    addBinding(*level, "SP" + n, "T" + n).label = "next";
    level = &addChildModel(sub, "");
  }
  addElement(*level, "IN", Codes::TASK, 20, 20, 96, 64).name = "Innermost";
  addElement(*level, "ID", Codes::DATA_OBJECT, 200, 20, 40, 50);
  addElement(*level, "IA", Codes::ANNOTATION, 300, 20, 100, 60).info = "deep";
  addBinding(*level, "IN", "IA");
  addBinding(model, "ID", "IN");
  addBinding(model, "IN", "ID");
}

// The maker's own kinds and blocks: images, texts, custom attributes.
void buildExtensions(JSONProcess& model) {
  JSONElement& image = addElement(model, "I", Codes::IMAGE, 0, 0, 50, 50);
  image.image = "data:image/png;base64,AAAA";
  addElement(model, "TX", Codes::TEXT, 100, 0, 80, 30).info = "Free text";
  JSONElement& task = addElement(model, "T", Codes::INVOCATION_APPLICATION, 200, 0, 96, 64);
  task.attributes->push_back(std::make_unique<JSONAttribute>("owner", "Ann & Bob"));
  JSONElement& group = addElement(model, "G", Codes::GROUP, 0, 0, 400, 200);
  group.attributes->push_back(std::make_unique<JSONAttribute>("colour", "<red>"));
  addElement(model, "X", Codes::GATEWAY_EXCLUSIVE, 500, 0, 50, 50).options->marked = true;
  addElement(model, "D", Codes::DATA_OBJECT, 0, 300, 40, 50);
  addBinding(model, "TX", "T");
  addBinding(model, "I", "T");
  addBinding(model, "D", "I");  // written nowhere: an image takes no data association
}

struct Document {
  const char* name;
  std::function<void(JSONProcess&)> build;
  // Whether the OMG schema accepts it: the maker's blocks stand outside
  // extensionElements, which the schema does not allow.
  bool schemaValid;
};

const Document kDocuments[] = {
    {"empty", [](JSONProcess&) {}, true},
    {"collaboration", buildCollaboration, true},
    {"nested sub-processes", buildNestedSubprocesses, true},
    {"extensions", buildExtensions, false},
};

// Fails the import at the first problem, as the command line does.
class RethrowingHandler : public ExceptionHandler {
public:
  void notice(const std::string&) override {}
  void logException(std::exception_ptr failure) override { std::rethrow_exception(failure); }
};

std::unique_ptr<JSONProcess> importFixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(LINTAVO_FIXTURES) / "roundtrip" / name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  RethrowingHandler handler;
  return BPMNImporter::importProcess(in, handler);
}

// Every fixture of the suite that reads as a model: BPMN documents through
// the import, JSON models directly. Ones that fail to read are left out.
std::vector<std::pair<std::string, std::unique_ptr<JSONProcess>>> readableFixtures() {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(LINTAVO_FIXTURES)) {
    const auto extension = entry.path().extension();
    if (entry.is_regular_file() && (extension == ".bpmn" || extension == ".json")) paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<std::pair<std::string, std::unique_ptr<JSONProcess>>> models;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    try {
      std::unique_ptr<JSONProcess> model;
      if (path.extension() == ".bpmn") {
        RethrowingHandler handler;
        model = BPMNImporter::importProcess(in, handler);
      } else {
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        model = JSONProcess::from(text);
      }
      if (model) models.emplace_back(std::filesystem::relative(path, LINTAVO_FIXTURES).generic_string(), std::move(model));
    } catch (const std::exception&) {
      // Fixtures of failing reads.
    }
  }
  return models;
}

// Imports as the command line does: the model goes through its JSON text,
// whose reading lays pools and lanes out again.
std::unique_ptr<JSONProcess> throughJson(std::unique_ptr<JSONProcess> model) {
  if (!model) return model;
  return JSONProcess::from(BPMNUtils::getJsonMapper("en-US").write(*model));
}

std::unique_ptr<JSONProcess> importText(const std::string& document) {
  std::istringstream in(document);
  RethrowingHandler handler;
  return throughJson(BPMNImporter::importProcess(in, handler));
}

std::string textOf(const Text& text) { return text ? *text : "<absent>"; }
std::string numberOf(const Int& number) { return number ? std::to_string(*number) : "<absent>"; }

// What a round trip must keep of an element, and where it must keep it.
// Model ids are left out (the export draws new ones); a boundary event is
// known by its host's name instead. Label boxes are left out too: each
// import widens them by the same margin on purpose.
struct ElementView {
  bool withGeometry;
  std::string operator()(const JSONProcess& root, const JSONElement& element, int depth) const {
    std::ostringstream out;
    out << depth << " " << numberOf(element.type) << " '" << textOf(element.name) << "' '" << textOf(element.info)
        << "'";
    if (element.attachedToId && !element.attachedToId->empty()) {
      const JSONElement* host = root.getTaskById(*element.attachedToId);
      out << " on '" << (host ? textOf(host->name) : "?") << "'";
    }
    if (const JSONElementOptions* o = element.options.get()) {
      const std::pair<const char*, const Flag*> markers[] = {
          {"multiInstance", &o->multiInstance}, {"noInterrupt", &o->noInterrupt}, {"adhoc", &o->adhoc},
          {"loop", &o->loop}, {"marked", &o->marked}, {"collapsed", &o->collapsed}, {"expanded", &o->expanded},
          {"join", &o->join}, {"compensation", &o->compensation}};
      for (const auto& [marker, value] : markers) {
        if (value->value_or(false)) out << " " << marker;
      }
    }
    // Lanes are laid out again inside their pool on every export.
    if (withGeometry || element.type != Codes::LANE) {
      out << " at " << numberOf(element.x) << "," << numberOf(element.y) << " " << numberOf(element.width) << "x"
          << numberOf(element.height);
    }
    return out.str();
  }
};

// A connection by the names and types of its ends, its label and bends;
// with geometry also its handles and end points, which the export redraws
// from the handles on the first round and must keep from then on.
struct BindingView {
  bool withGeometry;
  std::string operator()(const JSONProcess& root, const JSONBinding& binding) const {
    auto end = [&](const Text& id) {
      const JSONElement* element = id ? root.getTaskById(*id) : nullptr;
      return element ? numberOf(element->type) + " '" + textOf(element->name) + "'" : std::string("?");
    };
    std::ostringstream out;
    out << end(binding.fromElementId) << " -> " << end(binding.toElementId) << " '" << textOf(binding.label) << "'";
    if (binding.points) {
      for (const auto& point : *binding.points) out << " (" << numberOf(point->x) << "," << numberOf(point->y) << ")";
    }
    if (withGeometry) {
      out << " handles " << numberOf(binding.fromHandle) << "/" << numberOf(binding.toHandle) << " from "
          << numberOf(binding.fromX) << "," << numberOf(binding.fromY) << " to " << numberOf(binding.toX) << ","
          << numberOf(binding.toY);
    }
    return out.str();
  }
};

void describe(const JSONProcess& root, const JSONProcess& model, int depth, bool withGeometry,
              std::vector<std::string>& elements, std::vector<std::string>& bindings) {
  if (model.elements) {
    for (const auto& element : *model.elements) {
      elements.push_back(ElementView{withGeometry}(root, *element, depth));
      if (element->childProcess) describe(root, *element->childProcess, depth + 1, withGeometry, elements, bindings);
    }
  }
  if (model.bindings) {
    for (const auto& binding : *model.bindings) bindings.push_back(BindingView{withGeometry}(root, *binding));
  }
}

// Everything of a model that a round trip must keep, sorted so that the
// list order of the model does not count.
std::vector<std::string> keptParts(const JSONProcess& model, bool withGeometry) {
  std::vector<std::string> elements;
  std::vector<std::string> bindings;
  describe(model, model, 0, withGeometry, elements, bindings);
  std::sort(elements.begin(), elements.end());
  std::sort(bindings.begin(), bindings.end());
  elements.insert(elements.end(), bindings.begin(), bindings.end());
  return elements;
}

std::vector<std::string> roundtripFixtures() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(LINTAVO_FIXTURES) / "roundtrip")) {
    if (entry.path().extension() == ".bpmn") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool xmllintAvailable() {
#ifdef _WIN32
  return std::system("xmllint --version >NUL 2>&1") == 0;
#else
  return std::system("xmllint --version >/dev/null 2>&1") == 0;
#endif
}

}  // namespace

TEST(ExportAcceptanceTest, DocumentsAreSoundXmlWithUniqueIdsAndNoDanglingReferences) {
  for (const Document& d : kDocuments) {
    SCOPED_TRACE(d.name);
    JSONProcess model;
    d.build(model);
    const std::string document = exportText(model);
    EXPECT_EQ(xmlcheck::documentProblems(document), std::vector<std::string>{});
    EXPECT_EQ(document.find('\r'), std::string::npos);
  }
}

// xmllint's verdict on the document against the OMG schema: "" when valid.
std::string schemaProblems(const std::string& name, const std::string& document) {
  const std::filesystem::path schema = std::filesystem::path(LINTAVO_FIXTURES) / "bpmn-xsd" / "BPMN20.xsd";
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lintavo-export-schema";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / (name + ".bpmn");
  const std::filesystem::path log = folder / (name + ".log");
  {
    std::ofstream out(file, std::ios::binary);
    out << document;
  }
  const std::string command = "xmllint --noout --schema \"" + schema.string() + "\" \"" + file.string() +
                              "\" >\"" + log.string() + "\" 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(log, std::ios::binary);
  const std::string messages((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::filesystem::remove(file);
  std::filesystem::remove(log);
  return status == 0 ? "" : messages;
}

TEST(ExportAcceptanceTest, DocumentsWithoutMakerBlocksPassTheBpmnSchema) {
  if (!xmllintAvailable()) GTEST_SKIP() << "xmllint is not installed";
  for (const Document& d : kDocuments) {
    if (!d.schemaValid) continue;
    SCOPED_TRACE(d.name);
    JSONProcess model;
    d.build(model);
    EXPECT_EQ(schemaProblems(d.name, exportText(model)), "");
  }
}

// A document as a modelling tool writes it: task-to-task message flow
// between two pools, a sub-process whose task reads a data object, labels in
// the root and in the sub-process. Imported and exported again, it keeps the
// message flows, the data association sits in its task, and the label
// styles of the two diagrams (both models carry the empty id) stay apart.
TEST(ExportAcceptanceTest, ImportedCollaborationComesBackWithItsMessageFlowsAndDataAssociation) {
  std::unique_ptr<JSONProcess> model = importFixture("pools-with-message-flow-and-subprocess-data.bpmn");
  ASSERT_TRUE(model);
  const std::string document = exportText(*model);
  EXPECT_EQ(xmlcheck::documentProblems(document), std::vector<std::string>{});
  const auto lines = splitLines(document);
  int messageFlows = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string tag = tagOf(lines[i]);
    if (tag == "messageFlow") ++messageFlows;
    // The task-to-task message flow of the source document.
    if (attributeOf(lines[i], "name") == "order") {
      EXPECT_EQ(tag, "messageFlow");
    }
    if (tag == "dataInputAssociation") {
      EXPECT_EQ(enclosingTag(lines, static_cast<int>(i)), "task");
      EXPECT_EQ(attributeOf(lines[static_cast<std::size_t>(findLine(lines, "name", "Pick items"))], "id"),
                lines[i + 2].substr(lines[i + 2].find('>') + 1, 39));
    }
  }
  EXPECT_EQ(messageFlows, 2);
  EXPECT_EQ(countOf(document, "<dataInputAssociation "), 1);
  EXPECT_EQ(countOf(document, "<BPMNDiagram "), 2);
  if (xmllintAvailable()) {
    EXPECT_EQ(schemaProblems("roundtrip", document), "");
  }
}

// Documents as modelling tools write them, imported and exported again: each
// kind of connection comes back in its number, every diagram lists exactly
// the label styles of its own labels, and the document is sound.
TEST(ExportAcceptanceTest, ToolDocumentsComeBackWithEveryKindOfConnection) {
  struct Count {
    const char* tag;
    int expected;
  };
  struct Case {
    const char* fixture;
    std::vector<Count> counts;
    // Whether the OMG schema accepts the result; where it does not, the
    // reason is a place where the maker's format itself departs from it.
    bool schemaValid;
  } cases[] = {
      // bpmn: prefix, lanes, a collapsed pool, data, annotations, a group and
      // message flows from a task, a pool and a task inside a sub-process.
      // Its marked gateway gets the maker's block, and its sub-process an
      // annotation among the nodes: both outside the schema.
      {"bpmn-prefixed-lanes-data-and-collapsed-pool.bpmn",
       {{"<messageFlow ", 4}, {"<sequenceFlow ", 10}, {"<association ", 2}, {"<dataInputAssociation ", 2},
        {"<dataOutputAssociation ", 1}, {"<group ", 1}, {"<boundaryEvent ", 1}, {"<BPMNDiagram ", 2},
        {"<BPMNEdge ", 19}, {"<BPMNShape ", 24}},
       false},
      // Bizagi: its extensions, lanes, an expanded sub-process, and a message
      // flow between tasks of two pools.
      {"bizagi-task-to-task-message-flow.bpmn",
       {{"<messageFlow ", 1}, {"<sequenceFlow ", 8}, {"<BPMNDiagram ", 2}, {"<BPMNEdge ", 9}, {"<lane ", 2}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    std::unique_ptr<JSONProcess> model = importFixture(c.fixture);
    ASSERT_TRUE(model);
    const std::string document = exportText(*model);
    EXPECT_EQ(xmlcheck::documentProblems(document), std::vector<std::string>{});
    for (const Count& count : c.counts) EXPECT_EQ(countOf(document, count.tag), count.expected) << count.tag;
    for (const std::string& diagram : diagramsOf(document)) {
      auto labels = valuesOf(diagram, "BPMNLabel", "labelStyle");
      auto styles = valuesOf(diagram, "BPMNLabelStyle", "id");
      std::sort(labels.begin(), labels.end());
      std::sort(styles.begin(), styles.end());
      EXPECT_EQ(labels, styles);
    }
    if (c.schemaValid && xmllintAvailable()) {
      EXPECT_EQ(schemaProblems(c.fixture, document), "");
    }
  }
}

// Whatever the suite can read, the export writes as a sound document or
// refuses with an error; it never writes a document that names nothing.
TEST(ExportAcceptanceTest, EveryReadableFixtureExportsASoundDocument) {
  const auto models = readableFixtures();
  EXPECT_GE(models.size(), 20u);
  for (const auto& [name, model] : models) {
    SCOPED_TRACE(name);
    std::string document;
    try {
      document = exportText(*model);
    } catch (const LintavoError& error) {
      // A model nested past the depth the document may take is refused on
      // purpose; every other refusal is a fault of the export.
      EXPECT_EQ(error.kind(), "ModelTooDeep") << "export failed: " << error.what();
      continue;
    }
    EXPECT_EQ(xmlcheck::documentProblems(document), std::vector<std::string>{});
  }
}

// Documents as the common modelling tools write them, in their prefixes and
// encodings, go round twice. The first export keeps every element with its
// name, documentation, kind, markers and box, and every connection with its
// ends, label and bends; the exported document is sound and reads back with
// no error the source did not have; and from the second round on nothing
// moves: boxes, handles and end points stay as they are.
TEST(ExportAcceptanceTest, ToolDocumentsSurviveRepeatedRoundTrips) {
  const auto fixtures = roundtripFixtures();
  EXPECT_GE(fixtures.size(), 8u);
  for (const std::string& fixture : fixtures) {
    SCOPED_TRACE(fixture);
    std::unique_ptr<JSONProcess> first = throughJson(importFixture(fixture));
    ASSERT_TRUE(first);
    const std::string firstDocument = exportText(*first);
    EXPECT_EQ(xmlcheck::documentProblems(firstDocument), std::vector<std::string>{});
    std::unique_ptr<JSONProcess> second = importText(firstDocument);
    ASSERT_TRUE(second);
    EXPECT_EQ(keptParts(*second, false), keptParts(*first, false));
    for (const Text& error : *second->importErrors) {
      EXPECT_NE(std::find(first->importErrors->begin(), first->importErrors->end(), error),
                first->importErrors->end())
          << "new import error: " << textOf(error);
    }
    std::unique_ptr<JSONProcess> third = importText(exportText(*second));
    ASSERT_TRUE(third);
    EXPECT_EQ(keptParts(*third, true), keptParts(*second, true));
  }
}
