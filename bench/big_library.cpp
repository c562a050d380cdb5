// Writes a large library into a run directory: 1,000 folders of 99 code nodes each (100,000 nodes), the first
// folder expanded and its first node selected at the next start. Each code node holds a short subroutine, or one
// of about BYTES bytes (2048 makes 200 MB of code in all).
//
//   big_library RUN_DIRECTORY [--code-bytes=BYTES]
#include <cstdio>
#include <string>

#include "BigLibrary.h"
#include "app/AppTexts.h"
#include "app/SettingsFile.h"
#include "interaction/SettingsKeys.h"

using namespace quelmora;

int main(int argc, char** argv) {
    const std::string option = "--code-bytes=";
    bench::BigLibraryShape shape;
    bool usage = argc < 2 || argc > 3;
    if (!usage && argc == 3) {
        const std::string arg = argv[2];
        const std::string digits = arg.substr(0, option.size()) == option ? arg.substr(option.size()) : "";
        usage = digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos;
        if (!usage) shape.codeBytes = std::stoul(digits);
    }
    if (usage) {
        std::fputs("usage: big_library RUN_DIRECTORY [--code-bytes=BYTES]\n", stderr);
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
