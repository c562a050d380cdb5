// quelmora-cli import DIR [--kind auto|0..7|sub|dll|type] [--under INDEX] [--utf8] FILE...: adds each file's text
// to the library in DIR as the paste commands would with that text on the clipboard (auto and 0..7: paste as new,
// sub, dll and type: the three batch pastes), under item INDEX by the program's insertion rule, and prints one
// line per node made: item index, kind, name. The library is created as at a first start when missing, and is
// opened under the writer's lock, so while the program has it open nothing is changed.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CliCommands.h"
#include "clip/ClipTexts.h"
#include "clip/ClipboardCommands.h"
#include "interaction/StatusFlash.h"
#include "library/LibraryDatabase.h"
#include "library/NodeCommands.h"
#include "store/LibraryFiles.h"
#include "store/RecordStore.h"
#include "text/GbkCodec.h"

namespace quelmora::cli {
namespace {

constexpr const char* Usage =
    "usage: quelmora-cli import DIR [--kind auto|0..7|sub|dll|type] [--under INDEX] [--utf8] FILE...\n";

struct ImportRequest {
    std::string directory;
    int kind = AutomaticKind;           // for paste as new
    std::optional<BatchVariant> batch;  // a batch paste instead
    int under = 0;
    bool utf8 = false;
    std::vector<std::string> files;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "quelmora-cli import: %s\n", message.c_str());
    return 2;
}

bool ParseKind(const std::string& text, ImportRequest& request) {
    if (text == "auto") {
        request.kind = AutomaticKind;
    } else if (text.size() == 1 && text[0] >= '0' && text[0] <= '7') {
        request.kind = text[0] - '0';
    } else if (text == "sub") {
        request.batch = BatchVariant::Subroutine;
    } else if (text == "dll") {
        request.batch = BatchVariant::DllCommand;
    } else if (text == "type") {
        request.batch = BatchVariant::DataType;
    } else {
        return false;
    }
    return true;
}

bool ParseIndex(const std::string& text, int& index) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    index = std::stoi(text);
    return true;
}

bool ParseArguments(const std::vector<std::string>& args, ImportRequest& request) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--utf8") {
            request.utf8 = true;
        } else if (arg == "--kind" || arg == "--under") {
            if (i + 1 >= args.size()) return false;
            const std::string& value = args[++i];
            if (arg == "--kind" ? !ParseKind(value, request) : !ParseIndex(value, request.under)) return false;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() < 2) return false;
    request.directory = positional.front();
    request.files.assign(positional.begin() + 1, positional.end());
    return true;
}

// Where a UTF-8 text holds what GBK cannot (a character it lacks, or bytes that are not UTF-8): the text would
// be stored with "?" in its place, as the paste commands refuse to. Empty when the whole text converts.
std::string UnconvertiblePlace(std::string_view utf8, const std::string& gbk) {
    long line = 0;
    std::string what;
    if (Utf8ConvertsWhole(utf8, gbk, line, what)) return {};
    return "line " + std::to_string(line) + ": " + what;
}

// A file's text as the clipboard would hold it: GBK, without a UTF-8 byte-order mark. With utf8, a text that does
// not convert whole is refused: problem says where.
bool ReadImportText(const std::string& path, bool utf8, std::string& text, std::string& problem) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    if (!utf8) {
        text = std::string(DropByteOrderMark(bytes));
        return true;
    }
    const std::string_view content = DropByteOrderMark(bytes);
    text = Utf8ToGbk(content);
    problem = UnconvertiblePlace(content, text);
    return problem.empty();
}

// Notices the library gives while it opens (a broken library set aside) go to stderr; a failure to open is said
// by the tool itself, which knows why.
class StderrPrompts : public UserPrompts {
public:
    MessageAnswer ShowMessage(const std::string& text, MessageButtons buttons, MessageIcon icon,
                              const std::string&) override {
        if (icon == MessageIcon::Information)
            std::fprintf(stderr, "quelmora-cli import: %s\n", GbkToUtf8ForOutput(text).c_str());
        return buttons == MessageButtons::OkCancel ? MessageAnswer::Cancel : MessageAnswer::No;
    }
};

class LastMessage : public MessagePanel {
public:
    void SetMessage(const std::string& text) override { text_ = text; }
    std::string Message() const override { return text_; }
    void FitPanels() override {}

private:
    std::string text_;
};

class NoBlinking : public BlinkTimer {
public:
    void Start(int, std::function<void()>) override {}
    void Stop() override {}
};

class NoPane : public CodePane {
public:
    std::string Text() const override { return {}; }
    void PasteText(const std::string&) override {}
};

// No text pane shows a node here.
class Unshown : public ShownNode {
public:
    int ShownPosition() const override { return 0; }
    void SetPreviousNodeDeleted(bool) override {}
    bool PreviousNodeDeleted() const override { return false; }
    void OnTreeSelectionChanged() override {}
};

const char* OpenFailure(OpenError error) {
    switch (error) {
        case OpenError::Locked:
            return "the library is open in the program (or another writer holds it); close it and try again";
        case OpenError::Io:
            return "the library cannot be read or written";
        default:
            return "the library cannot be opened or created";
    }
}

}  // namespace

int RunImport(const std::vector<std::string>& args) {
    ImportRequest request;
    if (!ParseArguments(args, request)) {
        std::fputs(Usage, stderr);
        return 2;
    }
    // Every file is read before the library is touched: a file that cannot be read changes nothing.
    std::vector<std::string> texts;
    for (const std::string& file : request.files) {
        std::string text;
        std::string problem;
        if (!ReadImportText(file, request.utf8, text, problem))
            return Fail(problem.empty() ? "cannot read " + file : file + " " + problem + "; nothing was imported");
        texts.push_back(std::move(text));
    }
    std::string folderProblem;
    if (!MakeLibraryFolder(request.directory, folderProblem)) return Fail(folderProblem + "; nothing was imported");

    RecordStore store;
    CodeTree tree;
    StderrPrompts prompts;
    LibraryDatabase library(store, tree, prompts);
    library.SetLibraryPath(LibraryPair::InRunDirectory(request.directory).main);
    library.EnsureLibrary();
    if (!store.IsOpen()) return Fail(std::string(OpenFailure(store.LastOpenError())) + "; nothing was imported");
    if (library.IsReadOnly()) {
        store.CloseDatabase();
        return Fail("the library is read-only; nothing was imported");
    }
    if (request.under >= tree.ItemCount()) {
        library.CloseLibrary();
        return Fail("no item " + std::to_string(request.under) + " (the tree has " + std::to_string(tree.ItemCount()) +
                    " items); nothing was imported");
    }

    MemoryClipboard clipboard;
    NoPane pane;
    LastMessage panel;
    NoBlinking timer;
    StatusFlash status(panel, timer);
    Unshown shown;
    NodeCommands nodes(tree, store, library, prompts, status, shown);
    ClipboardCommands commands(tree, store, nodes, clipboard, pane, status);
    std::string out;
    int exitStatus = 0;
    for (std::size_t f = 0; f < texts.size(); ++f) {
        tree.Select(request.under);
        clipboard.SetText(texts[f]);
        int first = NoItem;
        int count = 0;
        if (request.batch) {
            const BatchPasteResult made = commands.BatchPaste(*request.batch);
            first = made.first;
            count = made.count;
        } else {
            first = commands.PasteAsNew(request.kind);
            count = first == NoItem ? 0 : 1;
        }
        if (panel.Message() == cliptexts::PasteNotStoredText()) {
            exitStatus =
                Fail("cannot write the library; " + request.files[f] + " and the files after it were not imported");
            break;
        }
        for (int item = first; item < first + count; ++item) {
            out += std::to_string(item) + '\t' + std::to_string(tree.Kind(item)) + '\t' +
                   (request.utf8 ? GbkToUtf8ForOutput(tree.Text(item)) : tree.Text(item)) + '\n';
        }
        if (count == 0) {
            std::fprintf(stderr, "quelmora-cli import: %s: no declaration, nothing added\n", request.files[f].c_str());
            exitStatus = 1;
        }
    }
    // As the program's shutdown: every item's parent index stored, deleted records purged.
    library.SaveTreeParents();
    library.CloseLibrary();
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return Fail("cannot write the output");
    return exitStatus;
}

}  // namespace quelmora::cli
