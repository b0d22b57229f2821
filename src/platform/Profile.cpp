#include "platform/Profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace quorvel::profile {
namespace {

// No INI file comes near this size; refusing larger files keeps memory use bounded.
constexpr std::size_t MaxFileBytes = std::size_t{256} << 20;

constexpr std::string_view LineBreak = "\r\n";

// Space, tab and vertical tab are blanks in profile files. Form feed and Ctrl-Z are counted as
// well (a choice: unconfirmed for the classic functions, and harmless for our files).
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Requested section and key names lose surrounding spaces only: "\tSection1" does not find
// [Section1].
std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names match without regard to case, for ASCII letters only: other bytes are compared as they
// are, whatever code page they came from.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

std::string_view RemoveOuterQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

enum class LineKind { Blank, Section, Comment, Key, Text };

// One line of the file as byte offsets, and what a reader makes of it.
struct Line {
    std::size_t begin = 0;
    std::size_t textEnd = 0; // where the line break starts
    std::size_t end = 0;     // past the line break
    LineKind kind = LineKind::Blank;
    std::string_view name;      // section or key name, trimmed
    std::string_view value;     // key value, trimmed, quotes still on
    std::size_t valueBegin = 0; // key lines: just past the first '='

    bool HasBreak() const { return end != textEnd; }
};

// Walks the lines of a file without copying or storing them, so a file of millions of short
// lines costs no more memory than the file itself. CR LF, LF and a lone CR each end a line.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) {}

    bool Next(Line& line) {
        if (m_position >= m_text.size())
            return false;
        line = Line{};
        line.begin = m_position;
        const std::size_t breakAt = std::min(NextOf('\r', m_nextCr), NextOf('\n', m_nextLf));
        line.textEnd = breakAt;
        line.end = breakAt;
        if (breakAt < m_text.size()) {
            bool crLf = m_text[breakAt] == '\r' && breakAt + 1 < m_text.size() && m_text[breakAt + 1] == '\n';
            line.end += crLf ? 2 : 1;
        }
        m_position = line.end;
        Classify(line);
        return true;
    }

private:
    // Where the next `c` at or after the current position is (the end of the text when there is
    // none). Each character is searched for forwards from where it was last found, so a whole walk
    // looks at the text once per character whatever the mix of line breaks.
    std::size_t NextOf(char c, std::size_t& found) {
        if (found < m_position || found == NotSearched) {
            const void* at = std::memchr(m_text.data() + m_position, c, m_text.size() - m_position);
            found =
                at ? static_cast<std::size_t>(static_cast<const char*>(at) - m_text.data()) : m_text.size();
        }
        return found;
    }

    void Classify(Line& line) const {
        std::string_view text = m_text.substr(line.begin, line.textEnd - line.begin);
        std::size_t first = 0;
        while (first < text.size() && IsBlank(text[first]))
            ++first;
        if (first == text.size()) {
            line.kind = LineKind::Blank;
            return;
        }
        if (text[first] == '[') {
            // The name ends at the first ']'; the rest of the line is ignored. A header that lacks
            // the ']' still starts a section.
            std::string_view name = text.substr(first + 1);
            name = name.substr(0, name.find(']'));
            line.kind = LineKind::Section;
            line.name = TrimBlanks(name);
            return;
        }
        if (text[first] == ';') {
            line.kind = LineKind::Comment;
            return;
        }
        std::size_t equals = text.find('=', first);
        if (equals == std::string_view::npos) {
            line.kind = LineKind::Text;
            line.name = TrimBlanks(text);
            return;
        }
        line.kind = LineKind::Key;
        line.name = TrimBlanks(text.substr(0, equals));
        line.value = TrimBlanks(text.substr(equals + 1));
        line.valueBegin = line.begin + equals + 1;
    }

    static constexpr std::size_t NotSearched = static_cast<std::size_t>(-1);
    std::string_view m_text;
    std::size_t m_position = 0;
    std::size_t m_nextCr = NotSearched;
    std::size_t m_nextLf = NotSearched;
};

// Looks a key up in the first section of that name (later sections of the same name are never
// searched, and lines above the first header belong to no section). The value keeps its quotes.
bool FindValue(std::string_view text, std::string_view section, std::string_view key,
               std::string_view& value) {
    LineReader reader(text);
    Line line;
    bool inSection = false;
    while (reader.Next(line)) {
        if (line.kind == LineKind::Section) {
            if (inSection)
                return false;
            inSection = SameName(line.name, section);
        } else if (inSection && line.kind == LineKind::Key && SameName(line.name, key)) {
            value = line.value;
            return true;
        }
    }
    return false;
}

// The names of all sections (section null) or the key names of the first section of the given
// name, each followed by a NUL. Collecting stops once the list is longer than the buffer.
// Empty names are left out (a choice: an empty name would end a NUL-separated list early).
std::string CollectNames(std::string_view text, const char* section, std::size_t bufferSize) {
    std::string names;
    std::string_view wanted = section == nullptr ? std::string_view{} : TrimSpaces(section);
    LineReader reader(text);
    Line line;
    bool inSection = false;
    while (names.size() < bufferSize && reader.Next(line)) {
        bool listed = false;
        if (line.kind == LineKind::Section) {
            if (section == nullptr)
                listed = true;
            else if (inSection)
                break;
            else
                inSection = SameName(line.name, wanted);
        } else if (line.kind == LineKind::Key) {
            listed = inSection;
        }
        if (listed && !line.name.empty()) {
            names.append(line.name);
            names.push_back('\0');
        }
    }
    return names;
}

// A list that fits gets its final NUL; one that does not is cut bufferSize - 2 characters in and
// ends in two NULs, and that count is returned (0 for the smallest buffers).
std::size_t CopyList(const std::string& names, std::size_t bufferSize, std::string& out) {
    if (names.size() + 1 <= bufferSize) {
        out = names;
        out.push_back('\0');
        return names.size();
    }
    std::size_t kept = bufferSize >= 2 ? bufferSize - 2 : 0;
    out.assign(names, 0, kept);
    out.append(std::min<std::size_t>(bufferSize, 2), '\0');
    return kept;
}

std::size_t CopyValue(std::string_view value, std::size_t bufferSize, std::string& out) {
    std::size_t count = std::min(value.size(), bufferSize - 1);
    out.assign(value.data(), count);
    return count;
}

// Reads the whole file. Returns 0 or the errno of the failure. Only regular files are read: a
// FIFO or a device named by mistake must neither block nor stream forever.
int ReadWholeFile(const std::string& fileName, std::string& content, struct stat& status) {
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno;
    int error = 0;
    if (::fstat(fd, &status) != 0)
        error = errno;
    else if (S_ISDIR(status.st_mode))
        error = EISDIR;
    else if (!S_ISREG(status.st_mode))
        error = EINVAL;
    else if (static_cast<std::size_t>(status.st_size) > MaxFileBytes)
        error = EFBIG;
    if (error == 0) {
        // One read normally fetches it all; the loop covers short reads and a file that grows.
        content.resize(static_cast<std::size_t>(status.st_size) + 1);
        std::size_t filled = 0;
        for (;;) {
            if (filled == content.size()) {
                if (content.size() > MaxFileBytes) {
                    error = EFBIG;
                    break;
                }
                content.resize(std::min(content.size() * 2, MaxFileBytes + 1));
            }
            ssize_t count = ::read(fd, content.data() + filled, content.size() - filled);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                error = errno;
                break;
            }
            if (count == 0)
                break;
            filled += static_cast<std::size_t>(count);
        }
        content.resize(error == 0 ? filled : 0);
    }
    ::close(fd);
    return error;
}

bool EndsWithBreak(std::string_view text) {
    return !text.empty() && (text.back() == '\r' || text.back() == '\n');
}

std::string KeyLine(std::string_view key, std::string_view value) {
    std::string entry;
    entry.reserve(key.size() + value.size() + 3);
    entry.append(key).append("=").append(value).append(LineBreak);
    return entry;
}

// Sets a key: the first key of that name in the first section of that name is replaced in place
// (the bytes up to and including its first '=' stay, so the key keeps its spelling and
// indentation, and the line then ends in CR LF); a new key goes after the last key of the
// section, before any comments or blank lines that follow it; a new section goes at the end.
std::string SetKey(std::string_view text, std::string_view section, std::string_view key,
                   std::string_view value) {
    LineReader reader(text);
    Line line;
    bool inSection = false;
    bool sectionFound = false;
    std::size_t insertAt = 0;
    bool insertNeedsBreak = false;
    while (reader.Next(line)) {
        if (line.kind == LineKind::Section) {
            if (inSection)
                break;
            if (SameName(line.name, section)) {
                inSection = sectionFound = true;
                insertAt = line.end;
                insertNeedsBreak = !line.HasBreak();
            }
        } else if (inSection && line.kind == LineKind::Key) {
            if (SameName(line.name, key)) {
                std::string result;
                result.reserve(text.size() + value.size() + 2);
                result.append(text.substr(0, line.valueBegin)).append(value).append(LineBreak);
                result.append(text.substr(line.end));
                return result;
            }
            insertAt = line.end;
            insertNeedsBreak = !line.HasBreak();
        }
    }
    std::string entry = KeyLine(key, value);
    std::string result;
    result.reserve(text.size() + section.size() + entry.size() + 6);
    if (sectionFound) {
        result.append(text.substr(0, insertAt));
        if (insertNeedsBreak)
            result.append(LineBreak);
        result.append(entry).append(text.substr(insertAt));
        return result;
    }
    // No blank line goes before the new section; a last line without a break gets one first.
    result.append(text);
    if (!text.empty() && !EndsWithBreak(text))
        result.append(LineBreak);
    result.append("[").append(section).append("]").append(LineBreak).append(entry);
    return result;
}

// ASCII letters folded, for looking names up in a map the way SameName compares them.
std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = FoldAscii(c);
    return folded;
}

// Whether SetKeys may apply the entry: one whose names and value cannot change how the lines
// around it are read (no line break, no ']' in a section name, no '=' in a key name, ...).
bool IsPlainEntry(const Entry& entry) {
    return IsSafeSectionName(TrimSpaces(entry.section)) && IsSafeKeyName(TrimSpaces(entry.key)) &&
           IsSafeValue(entry.value);
}

// Sets many plain keys in one walk over the text and one copy of it, with exactly the result of
// SetKey applied to each entry in turn (which copies the whole text once per entry). The first
// section of each name is found once; a key found there is replaced in place, later entries for
// the same key replacing it again; a new key goes after the section's last key, and later new
// keys after it; a new section goes at the end, in the order the entries named it.
std::string SetKeys(std::string_view text, const std::vector<Entry>& entries) {
    struct Added {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name; // as first spelt, for a new section
        bool inText = false;
        Line insertAfter;                                           // its last key line, or its header
        std::unordered_map<std::string, Line> keys;                 // folded name -> the first such key line
        std::unordered_map<std::string, std::string_view> replaced; // folded name -> new value
        std::vector<Added> added;
        std::unordered_map<std::string, std::size_t> addedKeys; // folded name -> index in added
    };
    std::unordered_map<std::string, Section> sections;
    for (const Entry& entry : entries)
        sections.try_emplace(Folded(TrimSpaces(entry.section)));

    // One walk to find, for every section an entry names, its first header, its keys and where new
    // keys would go. Nothing else of the text is kept.
    {
        LineReader reader(text);
        Line line;
        Section* current = nullptr;
        while (reader.Next(line)) {
            if (line.kind == LineKind::Section) {
                current = nullptr;
                auto found = sections.find(Folded(line.name));
                if (found != sections.end() && !found->second.inText) {
                    current = &found->second;
                    current->inText = true;
                    current->insertAfter = line;
                }
            } else if (current != nullptr && line.kind == LineKind::Key) {
                current->keys.try_emplace(Folded(line.name), line);
                current->insertAfter = line;
            }
        }
    }

    std::vector<Section*> newSections;
    std::size_t addedBytes = 0;
    for (const Entry& entry : entries) {
        const std::string_view sectionName = TrimSpaces(entry.section);
        const std::string_view key = TrimSpaces(entry.key);
        Section& section = sections[Folded(sectionName)];
        if (!section.inText && section.added.empty()) {
            section.name = std::string(sectionName);
            newSections.push_back(&section);
        }
        std::string foldedKey = Folded(key);
        if (section.keys.count(foldedKey) != 0) {
            section.replaced[std::move(foldedKey)] = entry.value;
        } else if (auto added = section.addedKeys.find(foldedKey); added != section.addedKeys.end()) {
            section.added[added->second].value = entry.value;
        } else {
            section.addedKeys.emplace(std::move(foldedKey), section.added.size());
            section.added.push_back({std::string(key), entry.value});
        }
        addedBytes += sectionName.size() + key.size() + entry.value.size() + 8;
    }

    // The changes inside the text, as spans of it to leave out and what goes in their place.
    struct Edit {
        std::size_t from;
        std::size_t to;
        std::string text;
    };
    std::vector<Edit> edits;
    for (auto& [name, section] : sections) {
        if (!section.inText)
            continue;
        bool lastLineReplaced = false;
        for (const auto& [key, value] : section.replaced) {
            const Line& line = section.keys.at(key);
            std::string replacement(value);
            replacement.append(LineBreak);
            edits.push_back({line.valueBegin, line.end, std::move(replacement)});
            lastLineReplaced = lastLineReplaced || line.begin == section.insertAfter.begin;
        }
        if (section.added.empty())
            continue;
        // Only the last line can lack a break; the first key put after it supplies one.
        std::string inserted =
            !lastLineReplaced && !section.insertAfter.HasBreak() ? std::string(LineBreak) : "";
        for (const Added& added : section.added)
            inserted.append(KeyLine(added.key, added.value));
        edits.push_back({section.insertAfter.end, section.insertAfter.end, std::move(inserted)});
    }
    // A replacement of a line comes before keys inserted after it.
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.from != b.from ? a.from < b.from : a.to > b.to; });

    std::string result;
    result.reserve(text.size() + addedBytes);
    std::size_t copied = 0;
    for (const Edit& edit : edits) {
        result.append(text.substr(copied, edit.from - copied)).append(edit.text);
        copied = edit.to;
    }
    result.append(text.substr(copied));
    // No blank line goes before a new section; a last line without a break gets one first.
    if (!newSections.empty() && !result.empty() && !EndsWithBreak(result))
        result.append(LineBreak);
    for (const Section* section : newSections) {
        result.append("[").append(section->name).append("]").append(LineBreak);
        for (const Added& added : section->added)
            result.append(KeyLine(added.key, added.value));
    }
    return result;
}

// Deletes the line of the first key of that name in the first section of that name.
std::string DeleteKey(std::string_view text, std::string_view section, std::string_view key) {
    LineReader reader(text);
    Line line;
    bool inSection = false;
    while (reader.Next(line)) {
        if (line.kind == LineKind::Section) {
            if (inSection)
                break;
            inSection = SameName(line.name, section);
        } else if (inSection && line.kind == LineKind::Key && SameName(line.name, key)) {
            std::string result(text.substr(0, line.begin));
            result.append(text.substr(line.end));
            return result;
        }
    }
    return std::string(text);
}

// Deletes the first section of that name: its header and its entries (key lines and lines
// without '='). Comment lines survive, and so do blank lines (a choice: blank lines are never
// added or removed).
std::string DeleteSection(std::string_view text, std::string_view section) {
    std::string result;
    result.reserve(text.size());
    LineReader reader(text);
    Line line;
    enum class State { Before, Inside, After } state = State::Before;
    while (reader.Next(line)) {
        if (line.kind == LineKind::Section && state != State::After) {
            if (state == State::Inside)
                state = State::After;
            else if (SameName(line.name, section))
                state = State::Inside;
        }
        bool removed = state == State::Inside && (line.kind == LineKind::Section ||
                                                  line.kind == LineKind::Key || line.kind == LineKind::Text);
        if (!removed)
            result.append(text.substr(line.begin, line.end - line.begin));
    }
    return result;
}

Result Failure(int errorNumber) {
    return Result{errorNumber, std::strerror(errorNumber)};
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return 0;
}

// The mode a newly created file gets from open(): 0666 less the process's umask. Reading the
// umask means setting it; the program has a single thread, so nothing can create a file in between.
mode_t NewFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes the new content next to the file and renames it over the file, so that at any moment
// the file holds either its old or its new content in full. On failure the temporary file is
// removed and the original is untouched.
int ReplaceFile(const std::string& path, std::string_view content, const struct stat* original) {
    std::size_t slash = path.rfind('/');
    std::size_t baseBegin = slash == std::string::npos ? 0 : slash + 1;
    // A long base name is shortened so that the temporary name stays within NAME_MAX.
    std::string pattern = path.substr(0, baseBegin) + "." + path.substr(baseBegin, 200) + ".XXXXXX";
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;

    // The original's owner and permission bits carry over. Both are best effort: a file system
    // without Unix permissions refuses them, and its files all look alike anyway.
    if (original != nullptr) {
        struct stat created {};
        if (::fstat(fd, &created) == 0 &&
            (created.st_uid != original->st_uid || created.st_gid != original->st_gid)) {
            // Only the owner may give a file away; when that fails the new file stays this user's.
            [[maybe_unused]] const int given = ::fchown(fd, original->st_uid, original->st_gid);
        }
    }
    (void)::fchmod(fd, original != nullptr ? (original->st_mode & 07777) : NewFileMode());

    int error = WriteAll(fd, content);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(tempName.data(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(tempName.data());
        return error;
    }
    // Make the rename itself durable; a folder that cannot be synced does not undo the write.
    int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return 0;
}

bool HasForbidden(std::string_view text, std::string_view forbidden) {
    return text.find_first_of(forbidden) != std::string_view::npos;
}

bool HasSurroundingBlanks(std::string_view text) {
    return TrimBlanks(text).size() != text.size();
}

} // namespace

std::size_t GetString(const char* section, const char* key, const char* defaultValue, std::string& out,
                      std::size_t bufferSize, const std::string& fileName) {
    if (bufferSize == 0)
        return 0;
    // Every call reads the file afresh; a file that is missing or cannot be read is simply empty.
    std::string content;
    struct stat status {};
    if (ReadWholeFile(fileName, content, status) != 0)
        content.clear();

    if (section == nullptr || key == nullptr)
        return CopyList(CollectNames(content, section, bufferSize), bufferSize, out);

    std::string_view value;
    if (FindValue(content, TrimSpaces(section), TrimSpaces(key), value))
        return CopyValue(RemoveOuterQuotes(value), bufferSize, out);

    // The default loses trailing spaces (but not tabs or line breaks) and keeps any quotes.
    std::string_view fallback = defaultValue == nullptr ? std::string_view{} : std::string_view{defaultValue};
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.remove_suffix(1);
    return CopyValue(fallback, bufferSize, out);
}

std::vector<std::string> GetStrings(const char* section, const std::vector<std::string>& keys,
                                    const char* defaultValue, std::size_t bufferSize,
                                    const std::string& fileName) {
    std::vector<std::string> values(keys.size());
    if (bufferSize == 0 || section == nullptr)
        return values;
    std::string content;
    struct stat status {};
    if (ReadWholeFile(fileName, content, status) != 0)
        content.clear();

    // One walk through the first section of that name; each key takes the first line that names it.
    std::vector<bool> found(keys.size(), false);
    std::size_t missing = keys.size();
    const std::string_view wanted = TrimSpaces(section);
    LineReader reader(content);
    Line line;
    bool inSection = false;
    while (missing > 0 && reader.Next(line)) {
        if (line.kind == LineKind::Section) {
            if (inSection)
                break;
            inSection = SameName(line.name, wanted);
        } else if (inSection && line.kind == LineKind::Key) {
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (!found[i] && SameName(line.name, TrimSpaces(keys[i]))) {
                    found[i] = true;
                    --missing;
                    CopyValue(RemoveOuterQuotes(line.value), bufferSize, values[i]);
                }
            }
        }
    }

    std::string_view fallback = defaultValue == nullptr ? std::string_view{} : std::string_view{defaultValue};
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.remove_suffix(1);
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (!found[i])
            CopyValue(fallback, bufferSize, values[i]);
    return values;
}

namespace {

// Reads the file (through a symbolic link, its target), lets `edit` turn its content into the new
// content and replaces the file with that, all or nothing. A missing file counts as empty.
Result Rewrite(const std::string& fileName, const std::function<std::string(const std::string&)>& edit) {
    // Through a symbolic link the target is rewritten; renaming over the link would replace it.
    std::string path = fileName;
    struct stat linkStatus {};
    if (::lstat(fileName.c_str(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode)) {
        char* resolved = ::realpath(fileName.c_str(), nullptr);
        if (resolved == nullptr)
            return Failure(errno);
        path = resolved;
        std::free(resolved);
    }

    std::string content;
    struct stat status {};
    int readError = ReadWholeFile(path, content, status);
    bool exists = readError == 0;
    if (!exists && readError != ENOENT)
        return Failure(readError);
    if (exists) {
        // The tests and some installations run as root, for whom access() allows everything, so
        // a file whose mode has no write bit at all counts as read-only too.
        if (::access(path.c_str(), W_OK) != 0)
            return Failure(errno);
        if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return Failure(EACCES);
        // A UTF-16 file would need UTF-16 lines; ANSI lines would corrupt it.
        if (content.size() >= 2 && content[0] == '\xFF' && content[1] == '\xFE')
            return Failure(EILSEQ);
    }

    std::string updated = edit(content);

    // Nothing to change leaves the file alone. A delete in a missing file still creates it, empty.
    if (exists && updated == content)
        return {};
    int error = ReplaceFile(path, updated, exists ? &status : nullptr);
    if (error != 0)
        return Failure(error);
    return {};
}

} // namespace

Result WriteString(const char* section, const char* key, const char* value, const std::string& fileName) {
    if (fileName.empty())
        return Failure(EACCES);
    if (section == nullptr) {
        // All three null asks to flush a cache; there is none, so that succeeds. A null section
        // with anything else fails and creates nothing.
        if (key == nullptr && value == nullptr)
            return {};
        return Failure(ENOENT);
    }
    return Rewrite(fileName, [&](const std::string& content) {
        std::string_view sectionName = TrimSpaces(section);
        if (key == nullptr)
            return DeleteSection(content, sectionName);
        if (value == nullptr)
            return DeleteKey(content, sectionName, TrimSpaces(key));
        return SetKey(content, sectionName, TrimSpaces(key), value);
    });
}

Result WriteStrings(const std::vector<Entry>& entries, const std::string& fileName) {
    if (fileName.empty())
        return Failure(EACCES);
    if (entries.empty())
        return {};
    return Rewrite(fileName, [&](const std::string& content) {
        if (std::all_of(entries.begin(), entries.end(), IsPlainEntry))
            return SetKeys(content, entries);
        // An entry that adds lines or sections of its own changes how the following entries find
        // theirs; only applying them one at a time gets that right.
        std::string text = content;
        for (const Entry& entry : entries)
            text = SetKey(text, TrimSpaces(entry.section), TrimSpaces(entry.key), entry.value);
        return text;
    });
}

bool IsSafeSectionName(std::string_view section) {
    return !HasForbidden(section, std::string_view("\r\n]\0", 4)) && !HasSurroundingBlanks(section);
}

bool IsSafeKeyName(std::string_view key) {
    if (HasForbidden(key, std::string_view("\r\n=\0", 4)) || HasSurroundingBlanks(key))
        return false;
    return key.empty() || (key.front() != ';' && key.front() != '[');
}

bool IsSafeValue(std::string_view value) {
    return !HasForbidden(value, std::string_view("\r\n\0", 3));
}

bool ValueReadsBack(std::string_view value) {
    return IsSafeValue(value) && !HasSurroundingBlanks(value) &&
           RemoveOuterQuotes(value).size() == value.size();
}

} // namespace quorvel::profile
