// The guides for script authors and their worked example. A guide shows an example's file in a
// fenced block right after the line `<!-- example: examples/PATH -->`, and that block must be the
// file's text exactly, every example file being shown somewhere; a block after
// `<!-- excerpt: examples/PATH -->` must be a run of whole lines of that file. The UI guide's
// template schema is the component registry's own list, and the README names every guide. And
// the example runs: its specs under `quillmoor test`; the whole game under `quillmoor dev` against
// a server on the loopback interface and a desktop host that answers its login; its release
// through `quillmoor pack`, and as a content update that a start as a phone's downloads.
#include "app/ShellAssembly.h"
#include "engine/anim/AnimationTypes.h"
#include "engine/audio/AudioAssets.h"
#include "engine/lua/LuaState.h"
#include "engine/scene/ComponentRegistry.h"
#include "net/LoopbackServer.h"
#include "scripthost/CDelayCallBackLua.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::CommandOutcome;
using namespace std::chrono_literals;

const fs::path kDocs = fs::path(QM_SOURCE_DIR) / "docs";
const fs::path kGame = kDocs / "examples" / "game";

std::string quoted(const std::string& text) { return "'" + text + "'"; }

std::vector<fs::path> guides() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(kDocs))
        if (entry.path().filename().string().starts_with("guide-") && entry.path().extension() == ".md")
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Every `<!-- example: PATH -->` or `<!-- excerpt: PATH -->` of a guide with the fenced block
// that follows it.
struct Quote {
    std::string path;  // below docs/
    std::string text;
    size_t line = 0;
    bool fenced = false;
    bool whole = true;  // the whole file, not an excerpt
};

std::vector<Quote> quotesOf(const fs::path& guide) {
    const std::string example = "<!-- example: ", excerpt = "<!-- excerpt: ";
    std::vector<Quote> quotes;
    const auto all = lines(testsupport::readFile(guide));
    for (size_t i = 0; i < all.size(); ++i) {
        const bool whole = all[i].starts_with(example);
        if (!(whole || all[i].starts_with(excerpt)) || !all[i].ends_with(" -->")) continue;
        Quote quote;
        quote.whole = whole;
        quote.path = all[i].substr(example.size(), all[i].size() - example.size() - 4);
        quote.line = i + 1;
        if (i + 1 < all.size() && all[i + 1].starts_with("```")) {
            for (size_t j = i + 2; j < all.size(); ++j) {
                if (all[j] == "```") {
                    quote.fenced = true;
                    break;
                }
                quote.text += all[j] + "\n";
            }
        }
        quotes.push_back(std::move(quote));
    }
    return quotes;
}

TEST(Guides, ShowEachExampleFileExactlyAsItIs) {
    ASSERT_FALSE(guides().empty());
    std::set<std::string> shown;
    for (const fs::path& guide : guides()) {
        for (const Quote& quote : quotesOf(guide)) {
            const std::string where = guide.filename().string() + ":" + std::to_string(quote.line);
            ASSERT_TRUE(quote.fenced) << where << ": no closed fenced block after the example's marker";
            const fs::path file = kDocs / quote.path;
            ASSERT_TRUE(fs::is_regular_file(file)) << where << ": no file " << quote.path;
            const std::string text = testsupport::readFile(file);
            if (!quote.whole) {
                EXPECT_NE(("\n" + text).find("\n" + quote.text), std::string::npos)
                    << where << " is not a part of " << quote.path;
                continue;
            }
            EXPECT_EQ(quote.text, text) << where << " differs from " << quote.path;
            shown.insert(fs::relative(file, kDocs).string());
        }
    }
    for (const auto& entry : fs::recursive_directory_iterator(kDocs / "examples")) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = fs::relative(entry.path(), kDocs).string();
        EXPECT_TRUE(shown.count(relative)) << relative << " is in no guide";
    }
}

TEST(Guides, AreEachNamedInTheReadme) {
    const std::string readme = testsupport::readFile(fs::path(QM_SOURCE_DIR) / "README.md");
    for (const fs::path& guide : guides())
        EXPECT_NE(readme.find("docs/" + guide.filename().string()), std::string::npos) << guide.filename();
}

// The schema of templates as the UI guide shows it: one row a registered component type.
std::string componentTable() {
    quillmoor::shellBindings();  // the shell's component types
    engine::registerAudioTypes();
    engine::registerAnimationTypes();
    engine::LuaState lua;
    quillmoor::registerCDelayCallBack(lua);
    const auto& registry = engine::ComponentRegistry::instance();
    std::string table = "| component | fields |\n|---|---|\n";
    for (const std::string& name : registry.typeNames()) {
        const engine::ComponentType* type = registry.find(name);
        std::string fields;
        for (const engine::FieldInfo& field : type->fields()) {
            std::string kind;
            if (field.kind == engine::FieldKind::Ref)
                kind = "reference to " + field.refType;
            else if (field.kind == engine::FieldKind::List)
                kind = field.elementKind == engine::FieldKind::Ref
                           ? "list of references to " + field.refType
                           : "list of " + std::string(engine::fieldKindName(field.elementKind));
            else
                kind = std::string(engine::fieldKindName(field.kind));
            fields += (fields.empty() ? "" : ", ") + ("`" + field.name + "` " + kind);
        }
        table += "| `" + name + "`" + (type->isTransform() ? " (transform)" : "") + " | " +
                 (fields.empty() ? "none" : fields) + " |\n";
    }
    return table;
}

TEST(Guides, TemplateSchemaListsEveryComponentTypeAndField) {
    const std::string guide = testsupport::readFile(kDocs / "guide-ui.md");
    const std::string begin = "<!-- component table: begin -->\n", end = "<!-- component table: end -->";
    const size_t from = guide.find(begin), to = guide.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string table = componentTable();
    if (guide.substr(from + begin.size(), to - from - begin.size()) != table) {
        const char* tmp = std::getenv("QM_TEST_TMP_DIR");
        const fs::path wanted = (tmp ? fs::path(tmp) : fs::temp_directory_path()) / "guide-ui-component-table.md";
        testsupport::writeFile(wanted, table);
        ADD_FAILURE()
            << "the table between the markers of docs/guide-ui.md is not the registry's; the registry's is in "
            << wanted.string();
    }
}

// The example game as an author has it, with its bundle made from its template folder by
// `quillmoor bundle`, as the guides say.
class GuideExample : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(kGame, game_, fs::copy_options::recursive);
        const CommandOutcome bundled = quillmoor("bundle '" + (game_ / "ui").string() + "' '" +
                                                 (game_ / "bundles" / "game_ui.bundle").string() + "'");
        ASSERT_EQ(bundled.status, 0) << bundled.output;
    }
    CommandOutcome quillmoor(const std::string& arguments) {
        return testsupport::runCommand(std::string(QM_PROGRAM) + " " + arguments + " < /dev/null");
    }
    testsupport::TempDir dir_;
    fs::path game_ = dir_ / "game";
    fs::path data_ = dir_ / "data";
};

TEST_F(GuideExample, SpecsPass) {
    const CommandOutcome outcome =
        quillmoor("test " + quoted(game_.string()) + " --junit " + quoted((dir_ / "junit.xml").string()));
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find(" passed, 0 failed"), std::string::npos) << outcome.output;
    const std::string report = testsupport::readFile(dir_ / "junit.xml");
    EXPECT_NE(report.find("<testcase"), std::string::npos) << report;
    EXPECT_EQ(report.find("<failure"), std::string::npos) << report;
}

// The game's server: it takes a client, sends its first frame back as it came, then waits for the
// next client; on the second one it closes after the echo. The thread ends by itself, when the
// second client is served or a wait runs out.
class EchoServer {
public:
    EchoServer() {
        thread_ = std::thread([this] {
            for (int client = 0; client < 2; ++client) {
                if (!server_.accept(20s)) return;
                const std::vector<uint8_t> frame = readFrame();
                if (frame.empty()) return;
                if (client == 0) firstFrame_ = frame;
                server_.send(frame);
                if (client == 1)
                    server_.closeClient();
                else
                    server_.waitForClientClose(20s);
            }
        });
    }
    // Waits for the thread first: then the frame is the thread's last word.
    std::vector<uint8_t> firstFrame() {
        thread_.join();
        return firstFrame_;
    }
    ~EchoServer() {
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }

private:
    std::vector<uint8_t> readFrame() {
        std::vector<uint8_t> frame = server_.receive(1, 20s);
        if (frame.empty()) return {};
        const size_t head = frame[0] >= 0x80 ? 1 : frame[0] >= 0x40 ? 2 : 4;
        if (head > 1) {
            const auto rest = server_.receive(head - 1, 20s);
            frame.insert(frame.end(), rest.begin(), rest.end());
        }
        size_t length = 0;
        for (uint8_t byte : frame) length = length << 8 | byte;
        length -= head == 1 ? 0x80 : head == 2 ? 0x4000 : 0x20000000;
        const auto body = server_.receive(length, 20s);
        frame.insert(frame.end(), body.begin(), body.end());
        return frame;
    }
    nettest::LoopbackServer server_;
    const int port_ = server_.port();  // read here, before the thread uses the server
    std::vector<uint8_t> firstFrame_;
    std::thread thread_;
};

TEST_F(GuideExample, GameLogsInTalksToItsServerAndQuits) {
    EchoServer server;
    // Paced frames: the connection and the bundle take real time, and the game quits once done.
    const std::string run = "dev " + quoted(game_.string()) + " --headless --fixed-delta 0.02 --frames 2250" +
                            " --exit-on-script-error --data " + quoted(data_.string()) + " --host-answers " +
                            quoted((game_ / "host-answers.json").string()) + " -- 127.0.0.1 " +
                            std::to_string(server.port());
    const CommandOutcome first = quillmoor(run);
    EXPECT_EQ(first.status, 0) << first.output;
    for (const char* line :
         {"game: launch 1, content 1.0.0.1", "game: logged in as p-1", "game: the host's push token is ab|cd",
          "game: the advertising id is ga-0000", "game: the login screen is up"})
        EXPECT_NE(first.output.find(line), std::string::npos) << line << "\n" << first.output;
    // The hello of "guest" on the first start: its length (13), its id, the name, the launches.
    EXPECT_EQ(server.firstFrame(),
              (std::vector<uint8_t>{0x8D, 0x00, 0x01, 0x00, 0x05, 'g', 'u', 'e', 's', 't', 0x00, 0x00, 0x00, 0x01}));
    // The connection's story comes in the order it happened.
    size_t at = 0;
    for (const char* line :
         {"game: connected (101)", "game: the server said hello to guest", "game: reconnected (104)",
          "game: the server said hello to guest", "game: the connection ended: 10101", "game: all done"}) {
        at = first.output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << first.output;
        ++at;
    }
}

TEST_F(GuideExample, PreferenceOutlivesTheRun) {
    const std::string run = "dev " + quoted(game_.string()) + " --headless --no-pacing --frames 3" +
                            " --exit-on-script-error --data " + quoted(data_.string());
    EXPECT_EQ(quillmoor(run).status, 0);
    const CommandOutcome second = quillmoor(run);
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("game: launch 2,"), std::string::npos) << second.output;
}

TEST_F(GuideExample, ReleaseLeavesOutWhatPackignoreNames) {
    const CommandOutcome outcome = quillmoor("pack " + quoted(game_.string()) + " --version 1.0.0.2");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const std::string manifest = testsupport::readFile(game_ / "files.txt");
    EXPECT_NE(manifest.find("lua/framework/luaMain.lua|"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("bundles/game_ui.bundle|"), std::string::npos) << manifest;
    for (const char* left : {"tests/", "ui/", "java/", "host-answers.json", ".packignore"})
        EXPECT_EQ(manifest.find(left), std::string::npos) << left << "\n" << manifest;
    EXPECT_EQ(testsupport::readFile(game_ / "version.txt"), "1.0.0.2");
}

// The publishing walk-through: the game packed as the application's packaged content, the next
// version (one new file) packed beside it with update_control.txt naming it, and a start as a
// phone's that downloads it.
TEST_F(GuideExample, PackedUpdateReachesTheNextStart) {
    const fs::path packaged = dir_ / "packaged", release = dir_ / "release";
    fs::copy(game_, packaged, fs::copy_options::recursive);
    fs::copy(game_, release, fs::copy_options::recursive);
    testsupport::writeFile(release / "lua/game/news.lua", "return { \"the arena opens\" }\n");
    ASSERT_EQ(quillmoor("pack " + quoted(packaged.string()) + " --version 1.0.0.1").status, 0);
    ASSERT_EQ(quillmoor("pack " + quoted(release.string()) + " --version 1.0.0.2").status, 0);
    const std::string base = "file://" + release.string();
    testsupport::writeFile(release / "update_control.txt", "1.0.0.2\n1.0.0.2\n" + base + "\n" + base + "\n\n\n");
    const CommandOutcome outcome =
        quillmoor("run --content " + quoted(packaged.string()) + " --update-url " +
                  quoted("file://" + (release / "update_control.txt").string()) + " --data " + quoted(data_.string()) +
                  " --host-answers " + quoted((game_ / "host-answers.json").string()) +
                  " --headless --frames 2250 --exit-on-script-error");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("game: launch 1, content 1.0.0.2"), std::string::npos) << outcome.output;
    EXPECT_TRUE(fs::is_regular_file(data_ / "quillmoor/lua/game/news.lua"));
}

}  // namespace
