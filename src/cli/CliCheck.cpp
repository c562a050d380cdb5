// quelmora-cli check DIR [--utf8]: verifies every record of the library in DIR against its checksums and names
// each damaged field, one a line: "damaged", the tree item's index (as the program will show it at its next
// start; "deleted:N" for record N marked deleted), the field (name, code, remark, or structure: the node's kind,
// parent, expanded flag and deleted mark) and the item's name, separated by tabs. "damaged-checksum" instead of
// "damaged" says that the checksum itself is damaged while the value looks intact; "unchecked" that a field has
// no checksum. A damaged kept tree shape reads "damaged\t-\tshape\t", and a checksum counter that disagrees with
// the library's generation (a writer that kept no checksums, or a damaged meta row) "damaged\t-\tmarker\t". A
// library from before checksums were kept says so in one line. The library is opened read-only and never
// changed.
// Exit status: 0 nothing damaged, 1 damage found, 2 usage or the library could not be opened.
#include <cstdio>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "library/CodeTree.h"
#include "library/LibraryDatabase.h"
#include "library/NodeRecord.h"
#include "store/LibraryFiles.h"
#include "store/RecordStore.h"
#include "text/GbkCodec.h"

namespace quelmora::cli {
namespace {

constexpr const char* Usage = "usage: quelmora-cli check DIR [--utf8]\n";

const char* FieldWord(int field) {
    switch (field) {
        case FieldName:
            return "name";
        case FieldCode:
            return "code";
        case FieldRemark:
            return "remark";
        case StructureField:
            return "structure";
        default:
            return "field";
    }
}

}  // namespace

std::string DamageReport(RecordStore& store, bool utf8, int& damaged) {
    damaged = 0;
    const int records = store.RecordCount();
    const std::vector<FieldCheckResult> results = store.CheckRecords();
    CodeTree tree;
    FillTreeWithoutPurge(store, tree);
    // The store reads one state of the files from its open on, so the tree and the results name records 1 ..
    // records; a number outside that would be no item of this table.
    std::vector<int> itemOf(static_cast<std::size_t>(records) + 1, NoItem);
    auto known = [records](int record) { return record >= 1 && record <= records; };
    for (int i = 1; i < tree.ItemCount(); ++i)
        if (known(tree.RecordNumber(i))) itemOf[static_cast<std::size_t>(tree.RecordNumber(i))] = i;

    std::string out;
    if (!store.ChecksumMarkerAgrees()) {
        ++damaged;
        out += "damaged\t-\tmarker\t\n";
    }
    for (const FieldCheckResult& result : results) {
        if (result.record == 0) {
            ++damaged;
            out += "damaged\t-\tshape\t\n";
            continue;
        }
        const int item = known(result.record) ? itemOf[static_cast<std::size_t>(result.record)] : NoItem;
        std::string name;
        if (item != NoItem) {
            name = tree.Text(item);
        } else {
            store.ReachRecord(result.record);
            name = store.ReadText(FieldName);
        }
        const char* word = "unchecked";
        if (result.check == FieldCheck::Damaged) word = "damaged";
        if (result.check == FieldCheck::ChecksumDamaged) word = "damaged-checksum";
        damaged += result.check == FieldCheck::Unchecked ? 0 : 1;
        out += std::string(word) + '\t' +
               (item != NoItem ? std::to_string(item) : "deleted:" + std::to_string(result.record)) + '\t' +
               FieldWord(result.field) + '\t' + (utf8 ? GbkToUtf8ForOutput(name) : name) + '\n';
    }
    if (!store.KeepsStructureChecksums())
        out +=
            "unchecked: the library keeps no checksums of the nodes' kind, parent and marks yet; the program adds "
            "them with its next change to the library\n";
    return out;
}

int RunCheck(const std::vector<std::string>& args) {
    std::string dir;
    bool utf8 = false;
    for (const auto& arg : args) {
        if (arg == "--utf8") {
            utf8 = true;
        } else if (dir.empty() && !arg.empty() && arg[0] != '-') {
            dir = arg;
        } else {
            std::fputs(Usage, stderr);
            return 2;
        }
    }
    if (dir.empty()) {
        std::fputs(Usage, stderr);
        return 2;
    }
    const std::string path = LibraryPair::InRunDirectory(dir).main;
    RecordStore store;
    if (!store.OpenDatabaseReadOnly(path)) {
        std::fprintf(stderr, "quelmora-cli check: cannot open the library %s: %s\n", path.c_str(),
                     OpenFailureReason(store.LastOpenError(), path).c_str());
        return 2;
    }
    const int records = store.RecordCount();
    if (!store.KeepsChecksums()) {
        std::printf(
            "unchecked: the library keeps no checksums yet (%d records); the program adds them with its "
            "next change to the library\n",
            records);
        return std::fflush(stdout) == 0 ? 0 : 2;
    }
    int damaged = 0;
    std::string out = DamageReport(store, utf8, damaged);
    out += std::to_string(records) + " records checked, " + std::to_string(damaged) + " damaged fields\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("quelmora-cli check: cannot write the output\n", stderr);
        return 2;
    }
    return damaged > 0 ? 1 : 0;
}

}  // namespace quelmora::cli
