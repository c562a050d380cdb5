// quelmora-cli export DIR OUTDIR [--utf8] [--force]: the whole tree of the library in DIR as a folder of files
// (format in library/TreeFolder.h), into OUTDIR, which must be empty or missing. The library is opened read-only
// and never changed; it may be open in the program meanwhile. A library with damaged fields (as quelmora-cli check
// names them) is not exported, since the import would give the damage fresh checksums: exit 1, with check's lines
// on stderr. With --force it is exported all the same and the lines go to stderr.
//
// quelmora-cli import-tree OUTDIR DIR [--under INDEX]: such a folder rebuilt as the last children of item INDEX
// (default 0, the root) of the library in DIR, made as at a first start when missing; in one commit, so either
// every node is stored or none. The library is opened under the writer's lock, so while the program has it open
// nothing is changed.
//
// Both exit 0 on success and 2 on an error, which one line on stderr explains; nothing is written then.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "library/CodeTree.h"
#include "library/LibraryDatabase.h"
#include "library/TreeFolder.h"
#include "store/LibraryFiles.h"
#include "store/RecordStore.h"
#include "text/GbkCodec.h"

namespace quelmora::cli {
namespace {

constexpr const char* ExportUsage = "usage: quelmora-cli export DIR OUTDIR [--utf8] [--force]\n";
constexpr const char* ImportUsage = "usage: quelmora-cli import-tree OUTDIR DIR [--under INDEX]\n";

int Fail(const char* command, const std::string& message) {
    std::fprintf(stderr, "quelmora-cli %s: %s\n", command, message.c_str());
    return 2;
}

bool ParseIndex(const std::string& text, int& index) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    index = std::stoi(text);
    return true;
}

// Notices the library gives while it opens (a broken library set aside) go to stderr.
class StderrPrompts : public UserPrompts {
public:
    MessageAnswer ShowMessage(const std::string& text, MessageButtons buttons, MessageIcon icon,
                              const std::string&) override {
        if (icon == MessageIcon::Information)
            std::fprintf(stderr, "quelmora-cli import-tree: %s\n", GbkToUtf8ForOutput(text).c_str());
        return buttons == MessageButtons::OkCancel ? MessageAnswer::Cancel : MessageAnswer::No;
    }
};

int PrintLine(const char* command, const std::string& line) {
    std::fputs(line.c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return Fail(command, "cannot write the output");
    return 0;
}

}  // namespace

int RunExport(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    bool utf8 = false;
    bool force = false;
    for (const std::string& arg : args) {
        if (arg == "--utf8") {
            utf8 = true;
        } else if (arg == "--force") {
            force = true;
        } else if (!arg.empty() && arg[0] != '-') {
            positional.push_back(arg);
        } else {
            std::fputs(ExportUsage, stderr);
            return 2;
        }
    }
    if (positional.size() != 2) {
        std::fputs(ExportUsage, stderr);
        return 2;
    }
    const std::string& dir = positional[0];
    const std::string& outDir = positional[1];
    const std::string path = LibraryPair::InRunDirectory(dir).main;
    RecordStore store;
    if (!store.OpenDatabaseReadOnly(path))
        return Fail("export", "cannot open the library " + path + ": " +
                                  OpenFailureReason(store.LastOpenError(), path) + "; nothing was exported");
    int damaged = 0;
    const std::string damage = store.KeepsChecksums() ? DamageReport(store, true, damaged) : std::string();
    if (damaged > 0) {
        std::fputs(damage.c_str(), stderr);
        if (!force) {
            std::fprintf(stderr,
                         "quelmora-cli export: %d damaged fields (above); nothing was exported. Take them back from a "
                         "backup first, or export them as they are with --force\n",
                         damaged);
            return 1;
        }
        std::fprintf(stderr, "quelmora-cli export: exporting %d damaged fields (above) as they are\n", damaged);
    }
    CodeTree tree;
    FillTreeWithoutPurge(store, tree);
    TreeFolderExportOptions options;
    options.utf8 = utf8;
    int count = 0;
    TreeFolderProblem problem;
    const bool ok = ExportTreeFolder(tree, store, outDir, options, count, problem);
    store.CloseDatabase();
    if (!ok) return Fail("export", DescribeProblem(problem) + "; nothing was exported");
    return PrintLine("export", "exported " + std::to_string(count) + " nodes to " + outDir + "\n");
}

int RunImportTree(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    int under = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--under") {
            if (i + 1 >= args.size() || !ParseIndex(args[i + 1], under)) {
                std::fputs(ImportUsage, stderr);
                return 2;
            }
            ++i;
        } else if (!arg.empty() && arg[0] != '-') {
            positional.push_back(arg);
        } else {
            std::fputs(ImportUsage, stderr);
            return 2;
        }
    }
    if (positional.size() != 2) {
        std::fputs(ImportUsage, stderr);
        return 2;
    }
    const std::string& folderPath = positional[0];
    const std::string& dir = positional[1];
    // The whole folder is read and checked before the library is touched.
    TreeFolder folder;
    TreeFolderProblem problem;
    if (!ReadTreeFolder(folderPath, folder, problem))
        return Fail("import-tree", DescribeProblem(problem) + "; nothing was imported");
    std::string folderProblem;
    if (!MakeLibraryFolder(dir, folderProblem)) return Fail("import-tree", folderProblem + "; nothing was imported");

    RecordStore store;
    CodeTree tree;
    StderrPrompts prompts;
    LibraryDatabase library(store, tree, prompts);
    library.SetLibraryPath(LibraryPair::InRunDirectory(dir).main);
    library.EnsureLibrary();
    if (!store.IsOpen()) {
        const std::string reason = store.LastOpenError() == OpenError::Locked
                                       ? "the library is open in the program (or another writer holds it); close "
                                         "it and try again"
                                       : OpenFailureReason(store.LastOpenError(), library.LibraryPath());
        return Fail("import-tree", reason + "; nothing was imported");
    }
    if (library.IsReadOnly()) {
        store.CloseDatabase();
        return Fail("import-tree", "the library is read-only; nothing was imported");
    }
    int first = NoItem;
    const bool ok = ImportTreeFolder(folder, tree, store, under, first, problem);
    library.CloseLibrary();
    if (!ok) return Fail("import-tree", DescribeProblem(problem) + "; nothing was imported");
    for (const std::string& note : folder.notes) std::fprintf(stderr, "quelmora-cli import-tree: %s\n", note.c_str());
    std::string line = "imported " + std::to_string(folder.nodes.size()) + " nodes under item " + std::to_string(under);
    if (first != NoItem) line += ", the first is item " + std::to_string(first);
    return PrintLine("import-tree", line + "\n");
}

}  // namespace quelmora::cli
