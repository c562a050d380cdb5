#include <cstdio>

#include "CliCommands.h"

namespace quelmora::cli {

int RunFind(const std::vector<std::string>&) {
    std::fputs("quelmora-cli: this command is not built yet\n", stderr);
    return 2;
}

}  // namespace quelmora::cli
