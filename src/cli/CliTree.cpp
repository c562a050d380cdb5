// quelmora-cli tree DIR [--utf8]: the tree the program would show at its next start for the library in DIR,
// one item a line in display order: index, parent index, record number after purge, kind, expanded 0/1, name.
// The library is opened read-only and never changed: deleted records are left out and the others numbered as
// the purge at the next start will number them.
#include <cstdio>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "library/LibraryDatabase.h"
#include "store/LibraryFiles.h"
#include "store/RecordStore.h"
#include "text/GbkCodec.h"

namespace quelmora::cli {

int RunTree(const std::vector<std::string>& args) {
    std::string dir;
    bool utf8 = false;
    for (const auto& arg : args) {
        if (arg == "--utf8") {
            utf8 = true;
        } else if (dir.empty() && !arg.empty() && arg[0] != '-') {
            dir = arg;
        } else {
            std::fputs("usage: quelmora-cli tree DIR [--utf8]\n", stderr);
            return 2;
        }
    }
    if (dir.empty()) {
        std::fputs("usage: quelmora-cli tree DIR [--utf8]\n", stderr);
        return 2;
    }
    const std::string path = LibraryPair::InRunDirectory(dir).main;
    RecordStore store;
    if (!store.OpenDatabaseReadOnly(path)) {
        std::fprintf(stderr, "quelmora-cli tree: cannot open the library %s: %s\n", path.c_str(),
                     OpenFailureReason(store.LastOpenError(), path).c_str());
        return 2;
    }
    std::vector<TreeFields> live;
    for (auto& record : store.ReadTreeFields(NodeTreeFields))
        if (!record.deleted) live.push_back(std::move(record));
    store.CloseDatabase();

    SavedTreeLayout layout = LayOutSavedTree(std::move(live));
    std::string out;
    for (std::size_t i = 0; i < layout.items.size(); ++i) {
        const CodeTreeItem& item = layout.items[i];
        out += std::to_string(i) + '\t' + std::to_string(layout.parents[i]) + '\t' + std::to_string(item.recordNumber) +
               '\t' + std::to_string(item.kind) + '\t' + (layout.expanded[i] ? '1' : '0') + '\t' +
               (utf8 ? GbkToUtf8ForOutput(item.text) : item.text) + '\n';
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("quelmora-cli tree: cannot write the output\n", stderr);
        return 2;
    }
    return 0;
}

}  // namespace quelmora::cli
