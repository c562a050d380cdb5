// Writes a large library into a run directory for the start-up measurement: 1,000 folders of 99 code nodes each
// (100,000 nodes), the first folder expanded and its first node selected at the next start.
//
//   big_library RUN_DIRECTORY
#include <cstdio>
#include <string>

#include "BigLibrary.h"
#include "app/AppTexts.h"
#include "app/SettingsFile.h"
#include "library/SettingsKeys.h"

using namespace quelmora;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: big_library RUN_DIRECTORY\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    if (!bench::WriteBigLibrary(dir)) {
        std::fputs("big_library: cannot write the library\n", stderr);
        return 1;
    }
    SettingsFile settings(dir + "/" + texts::SettingsFileName);
    return settings::CurrentTreeItem.Write(settings, 2) ? 0 : 1;
}
