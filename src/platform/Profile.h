#pragma once

#include "platform/Result.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The INI profile reader and writer, with the observable behaviour of the classic
// private-profile functions (settings file and image files share it). Files are handled as bytes.
namespace quorvel::profile {

// Reads a value, or a list when section or key is null (section names when section is null,
// key names of the section when key is null). `out` receives exactly the characters the
// classic function copies into a buffer of `bufferSize` characters, without the terminating NUL
// of a single value; a list keeps its separating NULs and its final double NUL. The result is the
// count the classic function returns. A null `defaultValue` counts as "".
// With a `bufferSize` of 0 nothing is copied and `out` is left as it was.
std::size_t GetString(const char* section, const char* key, const char* defaultValue, std::string& out,
                      std::size_t bufferSize, const std::string& fileName);

// Several values of one section in one reading of the file: each is exactly what GetString gives
// for that key (the copied characters; the count is their length). For callers that read many
// keys of a file that may be large, which GetString would read and search again for every key.
// Nothing is read for a null section or a `bufferSize` of 0, and every value is then empty.
std::vector<std::string> GetStrings(const char* section, const std::vector<std::string>& keys,
                                    const char* defaultValue, std::size_t bufferSize,
                                    const std::string& fileName);

// Writes `value` under `key` in `section`. A null value deletes the key, a null key deletes the
// section. The file is rewritten through a temporary file in the same folder that is renamed over
// it, so a crash or a full disk never leaves half a file; a read-only file is never replaced.
// Failures: EACCES for an empty file name or a file without write permission (or without any
// write bit in its mode), ENOENT for a null section or a missing folder, EILSEQ for a UTF-16
// file (FF FE), which this writer would corrupt; otherwise the errno of the failing call.
Result WriteString(const char* section, const char* key, const char* value, const std::string& fileName);

// One key of a WriteStrings call.
struct Entry {
    std::string section;
    std::string key;
    std::string value;
};

// Writes several keys as one change: each entry is applied in order exactly as WriteString would
// apply it, to the file's content in memory, and the file is then replaced once. So the file holds
// either all of the entries or none of them (a failure leaves it as it was), and the result is
// byte for byte what the same WriteString calls one after the other would give.
Result WriteStrings(const std::vector<Entry>& entries, const std::string& fileName);

// Checks for callers. Like the classic function, the writer puts whatever it is given into the
// file, even text that breaks the layout (a value with a line break adds a line of its own); the
// callers that take names or values from the user check them with these first. A null character
// counts as unsafe everywhere, because the writer's C strings would cut the text at it.

// No line break and no ']' (it would end the name), no blanks around it.
bool IsSafeSectionName(std::string_view section);
// No line break and no '=' (the line is split at the first one), does not start with ';' (a
// comment) or '[' (a section header), no blanks around it.
bool IsSafeKeyName(std::string_view key);
// No line break: the value stays on its own line.
bool IsSafeValue(std::string_view value);
// A safe value that also reads back exactly as written: reading trims blanks around a value and
// removes one pair of matching outer quotes.
bool ValueReadsBack(std::string_view value);

} // namespace quorvel::profile
