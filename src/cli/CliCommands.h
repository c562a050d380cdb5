#pragma once
// The subcommands of quelmora-cli. Each takes the arguments after its own name and returns the exit status.
#include <string>
#include <vector>

#include "store/RecordStore.h"

namespace quelmora::cli {

int RunTree(const std::vector<std::string>& args);
int RunRender(const std::vector<std::string>& args);
int RunFind(const std::vector<std::string>& args);
int RunImport(const std::vector<std::string>& args);
int RunExport(const std::vector<std::string>& args);
int RunImportTree(const std::vector<std::string>& args);
int RunCheck(const std::vector<std::string>& args);

// The lines of quelmora-cli check for every field of the open library that is not intact, and the notes on
// what it keeps no checksums of; damaged counts the lines that name damage.
std::string DamageReport(RecordStore& store, bool utf8, int& damaged);

// Why the library whose main file is mainPath could not be opened, for an error line: the store's reason, or
// for a file it could not read the system's (permission, a folder that is a file, a loop of links).
std::string OpenFailureReason(OpenError error, const std::string& mainPath);

// The library folder of a command that writes, made with its parents when missing, as the desktop program makes
// the folder given with --dir. False, with the reason for an error line, when it cannot be made (or is a file).
bool MakeLibraryFolder(const std::string& dir, std::string& problem);

}  // namespace quelmora::cli
