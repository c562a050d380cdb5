// libFuzzer target for the settings file: any file content reads without a crash, every value read stays within
// the read buffer, and a write of a value under a name the file form can hold is read back as written, while
// every other key keeps the value it had. Built and run by scripts/test.d/fuzz.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/SettingsFile.h"
#include "text/GbkText.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& section, const std::string& key) {
    std::fprintf(stderr, "settings fuzz: %s ([%s] %s)\n", what, section.c_str(), key.c_str());
    std::abort();
}

const std::string& FilePath() {
    static const std::string path = [] {
        std::string dir =
            (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/settings-fuzz-XXXXXX");
        if (!mkdtemp(dir.data())) std::abort();
        return dir + "/Quelmora.ini";
    }();
    return path;
}

// Whether a name would be found again after it is written: GBK that does not end inside a two-byte character,
// since a trailing lead byte would swallow the ']' or '=' written after it.
bool EndsOnBoundary(const std::string& text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (quelmora::IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 == text.size()) return false;
        pos += quelmora::CharWidthAt(text, pos);
    }
    return true;
}

struct Name {
    std::string section;
    std::string key;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Names: the program's own sections and keys, then names taken from the input.
    std::vector<Name> names = {{"选择夹", "当前"}, {"树型框", "当前"}, {"查找", "内容"}, {"布局", "宽度"}};
    const std::string extraSection = input.ConsumeRandomLengthString(16);
    const std::string extraKey = input.ConsumeRandomLengthString(16);
    names.push_back({extraSection, extraKey});
    const std::string value = input.ConsumeRandomLengthString(4096);
    const std::size_t target = input.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1);
    const std::string content = input.ConsumeRemainingBytesAsString();

    const std::string& path = FilePath();
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    quelmora::SettingsFile settings(path);
    std::vector<std::string> before;
    for (const Name& name : names) {
        std::string read = settings.Read(name.section, name.key, "default");
        if (read.size() > quelmora::SettingsFile::ReadBufferSize - 1)
            Fail("a value longer than the buffer", name.section, name.key);
        before.push_back(std::move(read));
    }

    const Name& written = names[target];
    if (!settings.Write(written.section, written.key, value)) return 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string after = settings.Read(names[i].section, names[i].key, "default");
        const bool same = quelmora::AsciiLower(names[i].section) == quelmora::AsciiLower(written.section) &&
                          quelmora::AsciiLower(names[i].key) == quelmora::AsciiLower(written.key);
        if (same) {
            if (!EndsOnBoundary(written.section) || !EndsOnBoundary(written.key)) continue;
            if (after != quelmora::CutAtBoundary(value, quelmora::SettingsFile::ReadBufferSize - 1))
                Fail("a written value reads back differently", names[i].section, names[i].key);
        } else if (after != before[i]) {
            Fail("a write changed another key", names[i].section, names[i].key);
        }
    }
    return 0;
}
