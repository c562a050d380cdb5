#pragma once
// The settings file: an INI file of GBK lines ("[section]", "key=value"). Every read and write opens the file
// afresh; nothing is cached. Section and key names compare without regard to ASCII case, the first of
// duplicates wins, and lines starting with ';' are comments.
#include <string>

#include "interaction/SettingsAccess.h"

namespace quelmora {

class SettingsFile : public SettingsAccess {
public:
    // A read fills a buffer of this many bytes, the last of them a terminating zero.
    static constexpr std::size_t ReadBufferSize = 10240;
    // A settings file larger than this is no settings file of ours (every read would read it whole): it reads as
    // missing.
    static constexpr long long MaxFileSize = 1024 * 1024;

    explicit SettingsFile(std::string path);

    const std::string& Path() const { return path_; }

    // The value, or defaultValue when the key, its section or the file is missing (or larger than MaxFileSize); either
    // way cut to its first ReadBufferSize - 1 bytes at a character boundary. Blanks around the value are dropped, as is
    // one pair of quotes enclosing it (Write adds such a pair to keep blanks and quotes that belong to the value).
    std::string Read(const std::string& section, const std::string& key,
                     const std::string& defaultValue = {}) const override;

    // Replaces the key's line, or adds it at the end of its section, or adds the section at the end of the file;
    // every other line stays as it was. The new file is written beside the old one, flushed and renamed over
    // it, so the file is never left half written. Fails for names that the file form cannot hold (empty,
    // brackets in a section name, '=' in a key, leading ';' or '[') and for any line break, and leaves a file or
    // folder alone whose mode lets nobody write (a read-only settings file is not replaced by a new one). Writes
    // only to a regular file, or where there is none: a symbolic link (or anything else) at the path is left
    // alone, its target too, and the value is lost.
    bool Write(const std::string& section, const std::string& key, const std::string& value) override;

    // Start-up: a regular settings file larger than MaxFileSize is renamed to "Quelmora.ini.broken" (a number
    // added when that exists), so the program starts with the defaults and writes a new one. Returns what the
    // user is to be told (GBK), once: that, or that the settings file is a link or no file, whose settings are
    // read but never written; empty when all is well.
    std::string CheckAtStart();

private:
    std::string path_;
};

}  // namespace quelmora
