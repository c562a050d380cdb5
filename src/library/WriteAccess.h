#pragma once
// Whether the program may change a file or create files in a folder, asked before it tries, so a library it
// cannot write is opened for reading instead of failing on the first edit.
#include <string>

namespace quelmora {

// True when this process may write the file (or create and remove files in the folder) at path. A file or folder
// whose mode lets nobody write counts as not writable even for the superuser, as editors treat it: someone marked
// it read-only on purpose. False when path does not exist.
bool MayWrite(const std::string& path);

}  // namespace quelmora
