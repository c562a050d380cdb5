// quelmora-cli: the library's commands for scripts and terminals. "quelmora-cli --help" lists them;
// "quelmora-cli COMMAND --help" says what one does and takes.
#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "CliCommands.h"

namespace {

struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>&);
    const char* synopsis;  // the arguments after the command's name
    const char* summary;   // one line: what it does
    const char* details;   // the options, a line each
    // Whether the command's texts on the terminal (its arguments and what it prints) follow the locale. Commands
    // whose --utf8 is about files (render and import read them, export writes them) keep GBK files unless told
    // --utf8: a file's bytes are not the terminal's.
    bool followsLocale;
};

constexpr Command Commands[] = {
    {"tree", quelmora::cli::RunTree, "DIR [--utf8|--gbk]",
     "print the tree the program shows for the library in DIR, one item a line",
     "  each line: item index, parent index, record number, kind, expanded 0/1, name (tab-separated)\n"
     "  the library is opened read-only and never changed\n",
     true},
    {"render", quelmora::cli::RunRender, "FILE|- [--utf8|--gbk] [--standalone]",
     "write the page the page pane shows for a code text (FILE, or - for standard input)",
     "  --standalone  a self-contained UTF-8 HTML document, as the program saves a page\n", false},
    {"find", quelmora::cli::RunFind,
     "DIR [--names|--code|--both] [--plain|--wildcard|--regex] [--case] [--exact] [--multiline] [--utf8|--gbk] "
     "[--time-limit=MS] TEXT",
     "search the names and code of the library in DIR as the find window does, printing every hit",
     "  --names, --code, --both        where to search (default: both)\n"
     "  --plain, --wildcard, --regex   how TEXT is read (default: plain)\n"
     "  --case                         letters' case counts\n"
     "  --exact                        the whole name or code must match\n"
     "  --multiline                    a regular expression may match across lines\n"
     "  --time-limit=MS                stop after MS milliseconds\n"
     "  --                             ends the options, so TEXT may start with a dash\n",
     true},
    {"import", quelmora::cli::RunImport, "DIR [--kind auto|0..7|sub|dll|type] [--under INDEX] [--utf8|--gbk] FILE...",
     "add each file's code to the library in DIR as the paste commands do",
     "  --kind auto|0..7   paste as a new node of that kind (auto: as the text says)\n"
     "  --kind sub|dll|type  batch-paste a program set as subroutines, DLL commands or data types\n"
     "  --under INDEX      insert under tree item INDEX (default 0, the root)\n"
     "  prints one line per node made: item index, kind, name\n",
     false},
    {"export", quelmora::cli::RunExport, "DIR OUTDIR [--utf8|--gbk] [--force]",
     "write the whole tree of the library in DIR as a folder of files into OUTDIR",
     "  OUTDIR must be empty or missing\n"
     "  --force  export even a library with damaged fields (they are listed on standard error)\n",
     false},
    {"import-tree", quelmora::cli::RunImportTree, "OUTDIR DIR [--under INDEX]",
     "rebuild an exported folder OUTDIR as the last children of item INDEX of the library in DIR",
     "  --under INDEX  the tree item to import under (default 0, the root)\n"
     "  every node is stored in one commit: either all of them or none\n",
     false},
    {"check", quelmora::cli::RunCheck, "DIR [--utf8|--gbk]",
     "verify every record of the library in DIR against its checksums and name each damaged field",
     "  exit status 0: nothing damaged, 1: damage found, 2: usage, or the library could not be opened\n", true},
};

void PrintUsage(std::FILE* to) {
    std::fputs(
        "usage: quelmora-cli COMMAND [ARGUMENTS]\n"
        "       quelmora-cli COMMAND --help\n"
        "       quelmora-cli --version\n\n"
        "commands:\n",
        to);
    for (const Command& command : Commands) std::fprintf(to, "  %-12s %s\n", command.name, command.summary);
    std::fputs(
        "\nItems are named by their index in the tree as the program shows it: 0 is the root, then display\n"
        "order (the first column of \"quelmora-cli tree\"). Texts follow the terminal's locale (UTF-8 on a\n"
        "UTF-8 terminal); --gbk or --utf8 forces either.\n",
        to);
}

void PrintCommandHelp(const Command& command) {
    std::printf("usage: quelmora-cli %s %s\n\n%s\n\n%s", command.name, command.synopsis, command.summary,
                command.details);
}

// Edit distance between two command names, for "did you mean".
std::size_t Distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

const Command* Nearest(std::string_view name) {
    const Command* best = nullptr;
    std::size_t bestDistance = 0;
    for (const Command& command : Commands) {
        const std::size_t d = Distance(name, command.name);
        if (best == nullptr || d < bestDistance) {
            best = &command;
            bestDistance = d;
        }
    }
    // Only a close name is a suggestion: at most half of it differs.
    return bestDistance * 2 <= std::max<std::size_t>(name.size(), 2) ? best : nullptr;
}

// Whether the terminal takes UTF-8: the locale's character set, as the environment (LC_ALL, LC_CTYPE, LANG) sets it.
bool LocaleIsUtf8() {
    if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
    const char* codeset = nl_langinfo(CODESET);
    const bool utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    std::setlocale(LC_CTYPE, "C");
    return utf8;
}

// --gbk and --utf8 choose the texts' encoding; without either, a command that follows the locale takes UTF-8 on a
// UTF-8 terminal. The commands themselves know --utf8 only: --gbk is taken out here and a chosen UTF-8 put in.
void ChooseEncoding(const Command& command, std::vector<std::string>& args) {
    bool chosen = false;
    auto end = std::find(args.begin(), args.end(), "--");
    for (auto it = args.begin(); it != end;) {
        if (*it == "--gbk") {
            it = args.erase(it);
            end = std::find(args.begin(), args.end(), "--");
            chosen = true;
        } else {
            chosen = chosen || *it == "--utf8";
            ++it;
        }
    }
    if (!chosen && command.followsLocale && LocaleIsUtf8()) args.insert(args.begin(), "--utf8");
}

// --help or -h among a command's options (not after "--", where it is an argument like any other).
bool AsksForHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") return false;
        if (arg == "--help" || arg == "-h") return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("quelmora-cli %s\n", QUELMORA_VERSION);
        return 0;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    const auto* command =
        std::find_if(std::begin(Commands), std::end(Commands), [&name](const Command& c) { return name == c.name; });
    if (command == std::end(Commands)) {
        std::fprintf(stderr, "quelmora-cli: unknown command '%s'", name.c_str());
        if (const Command* nearest = Nearest(name)) std::fprintf(stderr, "; did you mean '%s'?", nearest->name);
        std::fputs("\n(quelmora-cli --help lists the commands)\n", stderr);
        return 2;
    }
    if (AsksForHelp(args)) {
        PrintCommandHelp(*command);
        return 0;
    }
    ChooseEncoding(*command, args);
    try {
        return command->run(args);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "quelmora-cli %s: not enough memory\n", command->name);
        return 2;
    }
}
