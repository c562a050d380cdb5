// libFuzzer target for opening a library pair made of mutated bytes. The input is a list of edits (overwrite,
// set a byte, truncate, replace a whole file, take the companion of another library) applied to a small real
// pair. The store must open such a pair or refuse it, never crash or hang, and neither a refused nor an
// accepted open, nor the reads after it, may change a byte of either file. A pair that opens then takes a few
// writes and a purge, which may fail but must not crash. Built and run by scripts/test.d/fuzz.
#include <dirent.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "library/LibraryDatabase.h"
#include "library/NodeRecord.h"
#include "store/RecordStore.h"

namespace {

[[noreturn]] void Fail(const char* what, const char* when = "") {
    std::fprintf(stderr, "store fuzz: %s%s\n", what, when);
    std::abort();
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return {};
    std::string bytes(static_cast<std::size_t>(file.tellg()), '\0');
    file.seekg(0);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) Fail("cannot write the fuzzed pair");
}

void EmptyFolder(const std::string& dir) {
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") ::unlink((dir + "/" + name).c_str());
        }
        closedir(d);
    }
}

struct Pair {
    std::string main;
    std::string companion;
};

// A library of a few nodes: names, kinds, parents, code with GBK text, one record marked deleted.
Pair MakeReferencePair(const std::string& dir, int records) {
    const std::string path = dir + "/Quelmora.edb";
    quelmora::RecordStore store;
    if (!store.CreateDatabase(path, quelmora::NodeRecordFields()) || !store.OpenDatabase(path))
        Fail("cannot create the reference pair");
    for (int i = 0; i < records; ++i) {
        store.AppendRecord({std::string("node ") + std::to_string(i), std::int32_t{i / 2}, std::int32_t{i % 8},
                            std::string(".\xD7\xD3\xB3\xCC\xD0\xF2 sub") + std::to_string(i) + "\r\nret ()\r\n",
                            i % 2 == 0, std::string("remark")});
    }
    store.GoToRecord(2);
    store.MarkDeleted();
    store.CloseDatabase();
    Pair pair{ReadBytes(path), ReadBytes(dir + "/Quelmora.edt")};
    EmptyFolder(dir);
    return pair;
}

struct Fixture {
    std::string dir;
    Pair reference;
    Pair other;  // another library: its companion does not belong to the reference
};

const Fixture& Setup() {
    static const Fixture fixture = [] {
        Fixture f;
        f.dir = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/store-fuzz-XXXXXX");
        if (!mkdtemp(f.dir.data())) Fail("no temporary folder");
        f.reference = MakeReferencePair(f.dir, 6);
        f.other = MakeReferencePair(f.dir, 1);
        return f;
    }();
    return fixture;
}

void ApplyEdits(FuzzedDataProvider& input, const Fixture& fixture, Pair& pair) {
    while (input.remaining_bytes() > 0) {
        std::string& file = input.ConsumeBool() ? pair.companion : pair.main;
        const auto offset = static_cast<std::size_t>(input.ConsumeIntegral<std::uint32_t>()) % (file.size() + 1);
        switch (input.ConsumeIntegralInRange(0, 4)) {
            case 0: {  // overwrite a run of bytes, growing the file when it runs past the end
                const std::string bytes = input.ConsumeRandomLengthString(64);
                if (offset + bytes.size() > file.size()) file.resize(offset + bytes.size());
                file.replace(offset, bytes.size(), bytes);
                break;
            }
            case 1:
                if (offset < file.size()) file[offset] = static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
                break;
            case 2:
                file.resize(offset);
                break;
            case 3:
                file = input.ConsumeRandomLengthString(8192);
                break;
            default:
                pair.companion = fixture.other.companion;
                break;
        }
    }
}

// Reads every field of every record, fields out of range included, and the tree's fields in one pass.
void ReadEverything(quelmora::RecordStore& store, const char* when) {
    const int count = store.RecordCount();
    if (count < 0) Fail("a negative record count", when);
    for (int r = 1; r <= count; ++r) {
        if (!store.GoToRecord(r) || store.CurrentRecordNumber() != r) Fail("cannot reach a record", when);
        for (int field = 0; field <= quelmora::FieldRemark + 1; ++field) store.ReadField(field);
        store.IsDeleted();
    }
    if (store.ReadTreeFields(quelmora::NodeTreeFields).size() != static_cast<std::size_t>(count))
        Fail("the tree's fields miss records", when);
}

void CheckUnchanged(const std::string& dir, const Pair& pair, const char* after) {
    if (ReadBytes(dir + "/Quelmora.edb") != pair.main || ReadBytes(dir + "/Quelmora.edt") != pair.companion) {
        std::fprintf(stderr, "store fuzz: the files changed after %s\n", after);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fixture& fixture = Setup();
    FuzzedDataProvider input(data, size);
    Pair pair = fixture.reference;
    ApplyEdits(input, fixture, pair);

    const std::string path = fixture.dir + "/Quelmora.edb";
    EmptyFolder(fixture.dir);
    WriteBytes(path, pair.main);
    WriteBytes(fixture.dir + "/Quelmora.edt", pair.companion);

    bool opened = false;
    {
        quelmora::RecordStore store;
        opened = store.OpenDatabase(path);
        if (opened != (store.LastOpenError() == quelmora::OpenError::None)) Fail("the open and its error disagree");
        if (opened) ReadEverything(store, " after an open for writing");
        store.CloseDatabase();
    }
    CheckUnchanged(fixture.dir, pair, opened ? "an open for writing and reads" : "a refused open");
    {
        quelmora::RecordStore store;
        if (store.OpenDatabaseReadOnly(path)) ReadEverything(store, " after an open for reading");
        store.CloseDatabase();
    }
    CheckUnchanged(fixture.dir, pair, "an open for reading");

    if (opened) {
        quelmora::RecordStore store;
        if (store.OpenDatabase(path)) {
            store.AppendRecord({std::string("new"), std::int32_t{0}, std::int32_t{1}, std::string("code"), false});
            store.GoToRecord(1);
            store.WriteField(quelmora::FieldCode, std::string(3000, 'x'));
            store.MarkDeleted();
            store.PurgeDeleted();
            ReadEverything(store, " after writes and a purge");
        }
        store.CloseDatabase();
    }
    EmptyFolder(fixture.dir);
    return 0;
}
