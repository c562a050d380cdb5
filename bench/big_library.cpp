// Writes a large library into a run directory.
//
//   big_library RUN_DIRECTORY [--code-bytes=BYTES] [--folders=N] [--nodes-per-folder=M]
//       1,000 folders of 99 code nodes each (100,000 nodes), the first folder expanded and its first node selected
//       at the next start. Each code node holds a short subroutine, or one of about BYTES bytes (2048 makes 200 MB
//       of code in all). --folders and --nodes-per-folder give other sizes (10,000 folders make 1,000,000 nodes).
//
//   big_library RUN_DIRECTORY --nodes=N --bytes=SIZE [--seed=S] [--depth=D] [--big-nodes=K]
//               [--big-node-bytes=SIZE] [--leaves-per-folder=L]
//       A library of real shape (bench/RealLibrary.h): N nodes and about SIZE bytes of Easy Language code in
//       folders nested D levels (default 3), K nodes of about 1 MB (default 4; --big-node-bytes changes the size),
//       the same library for the same seed (default 1). Item 2 is selected and the page tab current at the next
//       start; the big nodes are items 3, 4, ... Prints what it wrote as one line of JSON. SIZE takes K, M or G.
//
//   big_library --generator-version
//       The version of the real-shape generator: a new one makes other libraries from the same options.
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "BigLibrary.h"
#include "RealLibrary.h"
#include "app/AppTexts.h"
#include "app/SettingsFile.h"
#include "interaction/SettingsKeys.h"

using namespace quelmora;

namespace {

constexpr const char* Usage =
    "usage: big_library RUN_DIRECTORY [--code-bytes=BYTES] [--folders=N] [--nodes-per-folder=M]\n"
    "       big_library RUN_DIRECTORY --nodes=N --bytes=SIZE [--seed=S] [--depth=D] [--big-nodes=K]\n"
    "                   [--big-node-bytes=SIZE] [--leaves-per-folder=L]\n"
    "       big_library --generator-version\n"
    "SIZE is a number of bytes, or with K, M or G (1024 based).\n";

// A whole number, with an optional K, M or G when sized; false for anything else.
bool ParseNumber(const std::string& text, bool sized, std::int64_t& value) {
    std::string digits = text;
    std::int64_t scale = 1;
    if (sized && !digits.empty()) {
        const char unit = digits.back();
        scale = unit == 'K' ? 1LL << 10 : unit == 'M' ? 1LL << 20 : unit == 'G' ? 1LL << 30 : 1;
        if (scale != 1) digits.pop_back();
    }
    if (digits.empty() || digits.size() > 12 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::stoll(digits) * scale;
    return true;
}

int WriteLegacy(const std::string& dir, const bench::BigLibraryShape& shape) {
    if (!bench::WriteBigLibrary(dir, shape)) {
        std::fputs("big_library: cannot write the library\n", stderr);
        return 1;
    }
    SettingsFile settings(dir + "/" + texts::SettingsFileName);
    return settings::CurrentTreeItem.Write(settings, 2) ? 0 : 1;
}

int WriteReal(const std::string& dir, const bench::RealLibraryShape& shape) {
    const auto start = std::chrono::steady_clock::now();
    bench::RealLibrarySummary summary;
    if (!bench::WriteRealLibrary(dir, shape, summary)) {
        std::fputs("big_library: cannot write the library\n", stderr);
        return 1;
    }
    SettingsFile settings(dir + "/" + texts::SettingsFileName);
    if (!settings::CurrentTreeItem.Write(settings, summary.selectedItem) || !settings::CurrentTab.Write(settings, 1)) {
        std::fputs("big_library: cannot write the settings\n", stderr);
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string big;
    for (const int item : summary.bigItems) big += (big.empty() ? "" : ",") + std::to_string(item);
    std::printf(
        "{\"generator_version\": %d, \"nodes\": %lld, \"folders\": %d, \"code_bytes\": %lld, \"selected_item\": %d, "
        "\"big_items\": [%s], \"big_node_marker\": \"%s\", \"seconds\": %.1f}\n",
        bench::RealLibraryVersion, static_cast<long long>(summary.nodes), summary.folders,
        static_cast<long long>(summary.codeBytes), summary.selectedItem, big.c_str(), summary.bigNodeMarker.c_str(),
        seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--generator-version") {
        std::printf("%d\n", bench::RealLibraryVersion);
        return 0;
    }
    if (argc < 2 || argv[1][0] == '-') {
        std::fputs(Usage, stderr);
        return 2;
    }
    const std::string dir = argv[1];
    std::map<std::string, std::int64_t> options;
    const std::map<std::string, bool> known = {
        {"code-bytes", true}, {"nodes", false},           {"bytes", true},          {"seed", false},
        {"depth", false},     {"big-nodes", false},       {"big-node-bytes", true}, {"leaves-per-folder", false},
        {"folders", false},   {"nodes-per-folder", false}};
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::size_t equals = arg.find('=');
        const std::string name =
            arg.rfind("--", 0) == 0 && equals != std::string::npos ? arg.substr(2, equals - 2) : "";
        const auto option = known.find(name);
        std::int64_t value = 0;
        if (option == known.end() || !ParseNumber(arg.substr(equals + 1), option->second, value)) {
            std::fprintf(stderr, "big_library: cannot read %s\n%s", arg.c_str(), Usage);
            return 2;
        }
        options[name] = value;
    }
    // The plain library's options: --code-bytes, --folders and --nodes-per-folder, and no other.
    std::size_t plainOptions = 0;
    for (const char* plain : {"code-bytes", "folders", "nodes-per-folder"}) plainOptions += options.count(plain);
    if (plainOptions != 0 || options.empty()) {
        if (plainOptions != options.size()) {
            std::fprintf(stderr,
                         "big_library: --code-bytes, --folders and --nodes-per-folder make the plain library and take "
                         "no other option\n");
            return 2;
        }
        bench::BigLibraryShape shape;
        if (options.count("code-bytes") != 0) shape.codeBytes = static_cast<std::size_t>(options["code-bytes"]);
        if (options.count("folders") != 0) shape.folders = static_cast<int>(options["folders"]);
        if (options.count("nodes-per-folder") != 0)
            shape.nodesPerFolder = static_cast<int>(options["nodes-per-folder"]);
        if (shape.folders < 1 || shape.folders > 100000 || shape.nodesPerFolder > 10000) {
            std::fprintf(stderr, "big_library: too many folders or nodes per folder\n");
            return 2;
        }
        return WriteLegacy(dir, shape);
    }
    if (options.count("nodes") == 0 || options.count("bytes") == 0) {
        std::fprintf(stderr, "big_library: a library of real shape needs --nodes and --bytes\n%s", Usage);
        return 2;
    }
    bench::RealLibraryShape shape;
    shape.nodes = options["nodes"];
    shape.codeBytes = options["bytes"];
    if (options.count("seed") != 0) shape.seed = static_cast<std::uint64_t>(options["seed"]);
    if (options.count("depth") != 0) shape.depth = static_cast<int>(options["depth"]);
    if (options.count("big-nodes") != 0) shape.bigNodes = static_cast<int>(options["big-nodes"]);
    if (options.count("big-node-bytes") != 0) shape.bigNodeBytes = options["big-node-bytes"];
    if (options.count("leaves-per-folder") != 0) shape.leavesPerFolder = static_cast<int>(options["leaves-per-folder"]);
    if (shape.nodes < 2 + shape.bigNodes || shape.nodes > 5000000 || shape.depth < 1 || shape.leavesPerFolder < 1) {
        std::fprintf(stderr, "big_library: the shape asks for too few or too many nodes, or no folder level\n");
        return 2;
    }
    return WriteReal(dir, shape);
}
