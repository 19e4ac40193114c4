// Settings files in the Windows profile syntax, and the settings-file class TIniFile.
//
// Reading follows the profile rules the games rely on: section and key names match without
// regard to case, the first match wins, values are trimmed of blanks, lose one pair of enclosing
// quotes (double or single) and are read up to 2047 bytes.
// Writing replaces the line of the key, adds the key at the end of its section, or appends the
// section at the end of the file; every other byte of the file stays as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vesk::ini {

// Longest value a reader returns.
constexpr size_t kMaxValueBytes = 2047;
// A larger file is not a settings file: it reads as empty and is never rewritten.
constexpr size_t kMaxFileBytes = size_t{4} << 20;

// The trimmed value of section/key without one pair of enclosing quotes; false when the key is absent (an empty value is present).
bool ReadValue(std::string_view bytes, std::string_view section, std::string_view key, std::string& value);

// The number rule: longer than two characters and starting "0x"/"0X": hexadecimal after it;
// otherwise decimal with an optional sign, or hexadecimal behind "$" (also after a sign).
// Anything else, an empty text or a value outside 32 bits, gives def.
int ParseNumber(std::string_view text, int def);

// The file with section/key set to value (a value is cut at its first CR or LF, which would
// end the line). New lines follow the file's own line ends (CRLF for a new file).
std::string WriteValue(std::string_view bytes, std::string_view section, std::string_view key, std::string_view value);

// The file without any line of section/key; a section left with nothing in it is removed too.
std::string DeleteKey(std::string_view bytes, std::string_view section, std::string_view key);

}  // namespace vesk::ini

// The settings-file class: reads the file once, keeps changes in memory and writes them back
// with one atomic replace (UpdateFile, also run by the destructor when something changed).
class TIniFile {
public:
    explicit TIniFile(std::string path);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void DeleteKey(std::string_view section, std::string_view key);

    // Writes the changes. False when the file could not be replaced (the old file is then
    // untouched) or when it existed but could not be read (so it is never overwritten).
    bool UpdateFile();

    const std::string& FileName() const { return path_; }
    // The file's bytes with the changes so far.
    const std::string& Bytes() const { return bytes_; }
    // False when a file exists at the path but could not be read as a settings file.
    bool Readable() const { return readable_; }

private:
    std::string path_;
    std::string bytes_;
    bool readable_ = true;
    bool dirty_ = false;
};
