#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "CliCommands.h"

namespace {

void PrintUsage() {
    std::fputs(
        "usage: quelmora-cli tree DIR [--utf8]\n"
        "       quelmora-cli render FILE|- [--utf8] [--standalone]\n"
        "       quelmora-cli find DIR [--names|--code|--both] [--plain|--wildcard|--regex] [--case] [--exact]\n"
        "                         [--multiline] [--utf8] [--time-limit=MS] TEXT\n"
        "       quelmora-cli import DIR [--kind auto|0..7|sub|dll|type] [--under INDEX] [--utf8] FILE...\n"
        "       quelmora-cli export DIR OUTDIR [--utf8]\n"
        "       quelmora-cli import-tree OUTDIR DIR [--under INDEX]\n"
        "       quelmora-cli check DIR [--utf8]\n",
        stderr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage();
        return 2;
    }
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (command == "tree") return quelmora::cli::RunTree(args);
        if (command == "render") return quelmora::cli::RunRender(args);
        if (command == "find") return quelmora::cli::RunFind(args);
        if (command == "import") return quelmora::cli::RunImport(args);
        if (command == "export") return quelmora::cli::RunExport(args);
        if (command == "import-tree") return quelmora::cli::RunImportTree(args);
        if (command == "check") return quelmora::cli::RunCheck(args);
    } catch (const std::bad_alloc&) {
        std::fputs("quelmora-cli: not enough memory\n", stderr);
        return 2;
    }
    PrintUsage();
    return 2;
}
