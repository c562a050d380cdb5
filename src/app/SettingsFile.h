#pragma once
// The settings file: an INI file of GBK lines ("[section]", "key=value"). Every read and write opens the file
// afresh; nothing is cached. Section and key names compare without regard to ASCII case, the first of
// duplicates wins, and lines starting with ';' are comments.
#include <string>

#include "library/SettingsAccess.h"

namespace quelmora {

class SettingsFile : public SettingsAccess {
public:
    // A read fills a buffer of this many bytes, the last of them a terminating zero.
    static constexpr std::size_t ReadBufferSize = 10240;

    explicit SettingsFile(std::string path);

    const std::string& Path() const { return path_; }

    // The value, or defaultValue when the key, its section or the file is missing; either way cut to its
    // first ReadBufferSize - 1 bytes at a character boundary. Blanks around the value are dropped, as is one
    // pair of quotes enclosing it (Write adds such a pair to keep blanks and quotes that belong to the value).
    std::string Read(const std::string& section, const std::string& key,
                     const std::string& defaultValue = {}) const override;

    // Replaces the key's line, or adds it at the end of its section, or adds the section at the end of the file;
    // every other line stays as it was. The new file is written beside the old one, flushed and renamed over
    // it, so the file is never left half written. Fails for names that the file form cannot hold (empty,
    // brackets in a section name, '=' in a key, leading ';' or '[') and for any line break, and leaves a file or
    // folder alone whose mode lets nobody write (a read-only settings file is not replaced by a new one).
    bool Write(const std::string& section, const std::string& key, const std::string& value) override;

private:
    std::string path_;
};

}  // namespace quelmora
