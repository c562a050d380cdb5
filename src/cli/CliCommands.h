#pragma once
// The subcommands of quelmora-cli. Each takes the arguments after its own name and returns the exit status.
#include <string>
#include <vector>

namespace quelmora::cli {

int RunTree(const std::vector<std::string>& args);
int RunRender(const std::vector<std::string>& args);
int RunFind(const std::vector<std::string>& args);
int RunImport(const std::vector<std::string>& args);

}  // namespace quelmora::cli
