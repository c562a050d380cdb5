// Writes a large library into a run directory: by default 1,000 folders of 99 code nodes each (100,000 nodes),
// the first folder expanded and its first node selected at the next start. Each code node holds a short
// subroutine, or one of about BYTES bytes (2048 makes 200 MB of code in all). --folders and --nodes-per-folder
// give other sizes (10,000 folders of 99 nodes make 1,000,000 nodes).
//
//   big_library RUN_DIRECTORY [--code-bytes=BYTES] [--folders=N] [--nodes-per-folder=M]
#include <cstdio>
#include <string>

#include "BigLibrary.h"
#include "app/AppTexts.h"
#include "app/SettingsFile.h"
#include "interaction/SettingsKeys.h"

using namespace quelmora;

namespace {

// The number after `name` in arg, when arg is that option with at most 9 digits.
bool ReadOption(const std::string& arg, const std::string& name, unsigned long& value) {
    if (arg.compare(0, name.size(), name) != 0) return false;
    const std::string digits = arg.substr(name.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoul(digits);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bench::BigLibraryShape shape;
    bool usage = argc < 2;
    for (int i = 2; !usage && i < argc; ++i) {
        const std::string arg = argv[i];
        unsigned long value = 0;
        if (ReadOption(arg, "--code-bytes=", value)) {
            shape.codeBytes = value;
        } else if (ReadOption(arg, "--folders=", value) && value >= 1) {
            shape.folders = static_cast<int>(value);
        } else if (ReadOption(arg, "--nodes-per-folder=", value)) {
            shape.nodesPerFolder = static_cast<int>(value);
        } else {
            usage = true;
        }
    }
    if (usage) {
        std::fputs("usage: big_library RUN_DIRECTORY [--code-bytes=BYTES] [--folders=N] [--nodes-per-folder=M]\n",
                   stderr);
        return 2;
    }
    const std::string dir = argv[1];
    if (!bench::WriteBigLibrary(dir, shape)) {
        std::fputs("big_library: cannot write the library\n", stderr);
        return 1;
    }
    SettingsFile settings(dir + "/" + texts::SettingsFileName);
    return settings::CurrentTreeItem.Write(settings, 2) ? 0 : 1;
}
