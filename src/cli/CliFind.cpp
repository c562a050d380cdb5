// quelmora-cli find: the program's search over a library, from the root down, printing every hit.
#include <cstdio>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "library/CodeTree.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryFiles.h"
#include "library/NodeRecord.h"
#include "library/RecordStore.h"
#include "search/RegexMatcher.h"
#include "search/Search.h"
#include "search/SearchOptions.h"
#include "text/GbkCodec.h"

namespace quelmora::cli {
namespace {

struct FindRequest {
    std::string directory;
    SearchOptions options;
    bool utf8 = false;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "quelmora-cli find: %s\n", message.c_str());
    return 2;
}

// Options may stand anywhere; "--" ends them, so a text that starts with a dash can still be searched.
bool ParseArguments(const std::vector<std::string>& args, FindRequest& request, std::string& error) {
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--names") {
            request.options.target = TargetNames;
        } else if (arg == "--code") {
            request.options.target = TargetCode;
        } else if (arg == "--both") {
            request.options.target = TargetNamesAndCode;
        } else if (arg == "--plain") {
            request.options.mode = ModePlain;
        } else if (arg == "--wildcard") {
            request.options.mode = ModeWildcard;
        } else if (arg == "--regex") {
            request.options.mode = ModeRegex;
        } else if (arg == "--case") {
            request.options.caseSensitive = true;
        } else if (arg == "--exact") {
            request.options.exactMatch = true;
        } else if (arg == "--multiline") {
            request.options.multiline = true;
        } else if (arg == "--utf8") {
            request.utf8 = true;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    if (positional.size() != 2) {
        error =
            "usage: quelmora-cli find DIR [--names|--code|--both] [--plain|--wildcard|--regex] [--case] "
            "[--exact] [--multiline] [--utf8] TEXT";
        return false;
    }
    request.directory = positional[0];
    request.options.text = request.utf8 ? Utf8ToGbk(positional[1]) : positional[1];
    return true;
}

// The tree as the program builds it at start-up. The program purges deleted records before it lays out the
// tree; a reader may not purge, so it lays out the live records alone and then points each item back at its
// record's present number for reading the code.
void FillTreeReadOnly(const RecordStore& store, CodeTree& tree) {
    std::vector<TreeFields> fields = store.ReadTreeFields(NodeTreeFields);
    std::vector<TreeFields> live;
    std::vector<int> recordOf;  // live position (1-based, as after a purge) -> present record number
    for (std::size_t r = 0; r < fields.size(); ++r) {
        if (fields[r].deleted) continue;
        live.push_back(std::move(fields[r]));
        recordOf.push_back(static_cast<int>(r) + 1);
    }
    SavedTreeLayout layout = LayOutSavedTree(std::move(live));
    for (CodeTreeItem& item : layout.items) {
        if (item.recordNumber > 0) item.recordNumber = recordOf[static_cast<std::size_t>(item.recordNumber) - 1];
    }
    tree.Reset(std::move(layout.items), std::move(layout.parents), std::move(layout.expanded));
}

bool Print(const std::string& line) {
    return std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
}

}  // namespace

int RunFind(const std::vector<std::string>& args) {
    FindRequest request;
    std::string error;
    if (!ParseArguments(args, request, error)) return Fail(error);

    RecordStore store;
    std::string path = LibraryPair::InRunDirectory(request.directory).main;
    if (!store.OpenDatabaseReadOnly(path)) return Fail("cannot open the library " + path);
    CodeTree tree;
    FillTreeReadOnly(store, tree);

    RegexMatcher matcher;
    PrepareSearchMatcher(request.options, matcher);
    if (request.options.mode != ModePlain && !matcher.PatternAccepted()) {
        return Fail("not a valid pattern: " + (request.utf8 ? GbkToUtf8(request.options.text) : request.options.text));
    }

    // From the root down, as the program does with the root selected, resuming after every hit.
    bool found = false;
    bool written = true;
    for (int hit = FindNextHit(tree, store, request.options, matcher, 0); hit != NoItem;
         hit = FindNextHit(tree, store, request.options, matcher, hit)) {
        found = true;
        const std::string& name = tree.Text(hit);
        written = Print(std::to_string(hit + 1) + "\t" + (request.utf8 ? GbkToUtf8(name) : name) + "\n") && written;
    }
    if (std::fflush(stdout) != 0 || !written) return Fail("cannot write the output");
    return found ? 0 : 1;
}

}  // namespace quelmora::cli
