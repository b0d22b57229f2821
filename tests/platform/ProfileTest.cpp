/*
 * Tests a library that reads and rewrites INI-style profile files. GetString looks up a value, a
 * key list or a section list and returns a count. WriteString sets, deletes or flushes one entry,
 * WriteStrings applies several entries at once, and the IsSafe and ValueReadsBack checks judge
 * text before it is written. Most tests are tables of cases. Each table row writes raw bytes into
 * a file inside a TempFolder, calls the library, and compares exact bytes through Visible. Write
 * tests also use Entries to check that nothing is left beside the target, and failures are checked
 * through Result's Ok, number and description.
 */
#include "platform/Profile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvel::profile {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// A fresh folder per test, removed with everything in it afterwards.
class TempFolder {
public:
    // mkdtemp replaces the trailing X's in place, so it needs a writable NUL-terminated copy of
    // the pattern rather than the std::string's buffer. Throwing on failure keeps a test from
    // running without its folder.
    explicit TempFolder(const fs::path& parent = fs::temp_directory_path()) {
        std::string pattern = (parent / "quorvel-profile-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = name.data();
    }
    // Restores the owner's rights on the folder before removing it, so its entries can still be
    // deleted if those rights were taken away. The error_code overloads keep the destructor from
    // throwing.
    ~TempFolder() {
        std::error_code ignored;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_path, ignored);
    }
    // Copying is deleted because two copies would both remove the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Only joins the name to the folder and creates nothing, so it also serves for paths that must
    // stay absent, such as missing.ini.
    std::string File(const std::string& name) const { return (m_path / name).string(); }

    // Names of everything in the folder: shows leftover temporary files.
    std::set<std::string> Entries() const {
        // A std::set sorts the names, so tests can compare against a set literal whatever order
        // the directory iterator yields.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_path))
            names.insert(entry.path().filename().string());
        return names;
    }

private:
    fs::path m_path;
};

// Binary mode keeps CR, LF and NUL bytes exactly as given. trunc replaces earlier contents, so one
// path can be reused for every table row. The ASSERT inside this void helper ends only the helper,
// and the calling test goes on.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << path;
}

// Sizes the string from fs::file_size and reads the whole file in binary mode, so NULs and line
// breaks take part in comparisons unchanged.
std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::error_code error;
    std::string bytes(fs::file_size(path, error), '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The 07777 mask drops the file-type bits and keeps the permission, setuid, setgid and sticky
// bits, so the result compares directly with the modes passed to chmod. EXPECT is used instead of
// ASSERT so the helper can still return a value.
mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Shows NULs and line breaks in failure messages.
std::string Visible(const std::string& bytes) {
    // NUL, CR and LF each become a two-character backslash escape; every other byte passes through
    // unchanged.
    std::string shown;
    for (char c : bytes) {
        if (c == '\0')
            shown += "\\0";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else
            shown += c;
    }
    return shown;
}

// Holds the buffer GetString fills and the count it returns.
struct ReadResult {
    std::string out;
    std::size_t count;
};

ReadResult Get(const char* section, const char* key, const char* defaultValue, std::size_t bufferSize,
               const std::string& fileName) {
    // The buffer starts as "kumquat" so a call that must not touch it can be seen. For example,
    // the "size 0 leaves the buffer" row expects "kumquat" and a count of 0.
    ReadResult result{"kumquat", 0};
    // bufferSize is the capacity GetString may use in out, which need not match out's current
    // length; the return value becomes count.
    result.count = GetString(section, key, defaultValue, result.out, bufferSize, fileName);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Reading: matching and parsing

struct ReadCase {
    // A null section asks for the section list and a null key asks for the key list. expected is
    // the full buffer contents, including list terminators.
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::size_t bufferSize;
    std::string expected;
    std::size_t count;
};

// List results end each name with a NUL and add one more NUL at the end, and the count excludes
// that last NUL. For example, three sections of 8 characters give 3 × 9 = 27 counted bytes plus
// the final NUL: 28 bytes in a buffer of 29, count 27. A lookup that finds nothing returns the
// default "def" with count 3. A value longer than the buffer keeps bufferSize - 1 characters, so
// 60 gives 59.
const std::vector<ReadCase> ReadCases = {
    {"case-insensitive names", "[Section1]\r\nName1=val1\r\n", "SECTION1", "nAmE1", 100, "val1", 4},
    {"blanks around everything", " \t[ \tS1 \t]\r\n \tk1 \t= \tv 1 \t\r\n", "S1", "k1", 100, "v 1", 3},
    {"section list, names trimmed", "[ section1 ]\r\n[section2]\r\n[section3]\r\n", nullptr, nullptr, 29,
     "section1\0section2\0section3\0\0"s, 27},
    {"first duplicate key, no final break", "[s]\r\nk=first\r\nk=second", "s", "k", 100, "first", 5},
    {"section [] and unreachable top key", "\r\nk=top\r\n[]\r\nk=empty\r\n", "", "k", 100, "empty", 5},
    {"key above first header", "k=top\r\n[s]\r\n", "", "k", 100, "def", 3},
    {"name ends at first ]", "[a]b]\r\nk=v\r\n", "a", "k", 100, "v", 1},
    {"text after ] is no section", "[a]b]\r\nk=v\r\n", "a]b", "k", 100, "def", 3},
    {"[s]k=v defines no key", "[s]k=v\r\n", "s", "k", 100, "def", 3},
    {"header without ]", "[sec   \r\nk=v\r\n", "sec", "k", 100, "v", 1},
    {"no opening bracket", "sec]\r\nk=v\r\n", "sec", "k", 100, "def", 3},
    {"[ inside a name", "[[sec]\r\nk=v\r\n", "[sec", "k", 100, "v", 1},
    {"no inline comment", "[s]\r\nk=a ;b\r\nj=;x\r\n#h=1\r\n", "s", "k", 100, "a ;b", 4},
    {"value starting with ;", "[s]\r\nk=a ;b\r\nj=;x\r\n#h=1\r\n", "s", "j", 100, ";x", 2},
    {"# is ordinary", "[s]\r\nk=a ;b\r\nj=;x\r\n#h=1\r\n", "s", "#h", 100, "1", 1},
    {"comment never found", "[s]\r\n;k=v\r\n", "s", ";k", 100, "def", 3},
    {"key list skips comments and text", "[s]\r\nname1=val1\r\nname2=\r\n;c=1\r\nname3\r\nname4=val4\r\n",
     "s", nullptr, 100, "name1\0name2\0name4\0\0"s, 18},
    {"empty value is found", "[s]\r\nname1=val1\r\nname2=\r\nname3\r\nname4=val4\r\n", "s", "name2", 100, "",
     0},
    {"line without = is no key", "[s]\r\nname1=val1\r\nname2=\r\nname3\r\nname4=val4\r\n", "s", "name3", 100,
     "def", 3},
    {"key list of a missing section", "[s]\r\nk=v\r\n", "t", nullptr, 100, "\0"s, 0},
    {"CR-only file, quotes", "[section1]\rname1=val1\rname2=\"val2\"\rname3\rname4=a\r[section2]\r",
     "section1", "name2", 100, "val2", 4},
    {"CR-only file, last key", "[section1]\rname1=val1\rname2=\"val2\"\rname3\rname4=a\r[section2]\r",
     "section1", "name4", 100, "a", 1},
    {"LF-only file", "[Test]\nProfileInt=123\n", "Test", "ProfileInt", 100, "123", 3},
    {"UTF-8 BOM breaks first header", "\xEF\xBB\xBF[s]\r\nk=v\r\n[t]\r\nk2=v2\r\n", "s", "k", 100, "def", 3},
    {"UTF-8 BOM, later header", "\xEF\xBB\xBF[s]\r\nk=v\r\n[t]\r\nk2=v2\r\n", "t", "k2", 100, "v2", 2},
    {"blanks inside quotes kept", "[s]\r\nk = \"  v  \"\r\n", "s", "k", 100, "  v  ", 5},
    {"single quotes", "[s]\r\nk='v'\r\n", "s", "k", 100, "v", 1},
    {"only the outer pair", "[s]\r\nk=\"'v'\"\r\n", "s", "k", 100, "'v'", 3},
    {"unmatched quotes kept", "[s]\r\nk=\"v'\r\n", "s", "k", 100, "\"v'", 3},
    {"quotes in key names kept", "[s]\r\n\"k\"=v\r\n", "s", "k", 100, "def", 3},
    {"spaces around requested names", "[Section1]\r\nName1=val1\r\n", "  Section1 ", " Name1  ", 100, "val1",
     4},
    {"tab before requested section", "[Section1]\r\nName1=val1\r\n", "\tSection1", "Name1", 100, "def", 3},
    {"tab after requested key", "[Section1]\r\nName1=val1\r\n", "Section1", "Name1\t", 100, "def", 3},
    {"only first duplicate section", "[s]\r\na=1\r\n[t]\r\n[S]\r\nb=2\r\n", "s", "b", 100, "def", 3},
    {"section list keeps duplicates", "[s]\r\na=1\r\n[t]\r\n[S]\r\nb=2\r\n", nullptr, "a", 100,
     "s\0t\0S\0\0"s, 6},
    {"non-ASCII bytes not folded", "[s]\r\n\xC3\xA9=1\r\n", "s", "\xC3\x89", 100, "def", 3},
    {"bytes come back unchanged", "[s]\r\nk=\xC3\xA9t\xC3\xA9\x01\r\n", "s", "k", 100,
     "\xC3\xA9t\xC3\xA9\x01", 6},
    {"NULs in the file", "\0\0[s]\0\r\n[s]\r\nk=a\0b\r\n"s, "s", "k", 100, "a\0b"s, 3},
    {"UTF-16 file matches nothing", "\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0"s, "s", "k", 100, "def", 3},
    {"60-character buffer keeps 59", "[s]\r\nk=" + std::string(70, 'x') + "\r\n", "s", "k", 60,
     std::string(59, 'x'), 59},
};

// All rows share one file path, which is overwritten per row. SCOPED_TRACE tags any failure with
// the row's name.
TEST(ProfileReadTest, MatchesAndParsesLikeTheClassicFunction) {
    TempFolder folder;
    const std::string file = folder.File("read.ini");
    for (const ReadCase& row : ReadCases) {
        SCOPED_TRACE(row.name);
        WriteBytes(file, row.file);
        // "def" is the default for every row, so a row expecting "def" with count 3 means
        // GetString found no match.
        ReadResult result = Get(row.section, row.key, "def", row.bufferSize, file);
        // Both sides go through Visible so a mismatch shows where NULs and breaks differ.
        EXPECT_EQ(Visible(result.out), Visible(row.expected));
        EXPECT_EQ(result.count, row.count);
    }
}

// ---------------------------------------------------------------------------------------------
// Reading: defaults, buffer size and the returned count

struct BufferCase {
    // When missingFile is set, the path used is one that is never created.
    const char* name;
    bool missingFile;
    const char* section;
    const char* key;
    const char* defaultValue;
    std::size_t bufferSize;
    std::string expected;
    std::size_t count;
};

// Section and key lists cut to fit keep the two closing NULs inside the buffer and count size - 2.
// For example, a key list in 16 bytes holds "name1\0name2\0na\0\0" with count 14, and 19 bytes is
// exactly enough for the full 18-byte list plus its final NUL. Trailing spaces of the default are
// trimmed, but leading blanks and tabs are kept.
const std::vector<BufferCase> BufferCases = {
    {"value fits", false, "section1", "name1", "def", 5, "val1", 4},
    {"value cut to size - 1", false, "section1", "name1", "def", 4, "val", 3},
    {"size 0 leaves the buffer", false, "section1", "name1", "def", 0, "kumquat", 0},
    {"size 1 gives empty", false, "section1", "name4", "def", 1, "", 0},
    {"missing key", false, "section1", "notakey", "default", 100, "default", 7},
    {"missing section", false, "notasection", "name1", "default", 100, "default", 7},
    {"missing file", true, "section1", "name1", "default", 100, "default", 7},
    {"section \"\" absent", false, "", "name1", "default", 100, "default", 7},
    {"null default", false, "section1", "x", nullptr, 100, "", 0},
    {"empty default", false, "section1", "x", "", 100, "", 0},
    {"trailing spaces of default", false, "section1", "x", "default  ", 100, "default", 7},
    {"tabs and leading spaces of default", false, "section1", "x", "  d\t", 100, "  d\t", 4},
    {"empty section, empty default", false, "section2", "DoesntExist", "", 100, "", 0},
    {"default cut to size - 1", false, "section1", "x", "default", 4, "def", 3},
    {"default keeps quotes", false, "section1", "x", "\"q\"", 100, "\"q\"", 3},
    {"key list", false, "section1", nullptr, "default", 260, "name1\0name2\0name4\0\0"s, 18},
    {"key list exactly fits", false, "section1", nullptr, "default", 19, "name1\0name2\0name4\0\0"s, 18},
    {"key list cut", false, "section1", nullptr, "default", 16, "name1\0name2\0na\0\0"s, 14},
    {"section list cut", false, nullptr, "name1", "default", 16, "section1\0secti\0\0"s, 14},
    {"list in size 1", false, "section1", nullptr, "default", 1, "\0"s, 0},
    {"list in size 2", false, "section1", nullptr, "default", 2, "\0\0"s, 0},
    {"section list of missing file", true, nullptr, nullptr, "default", 100, "\0"s, 0},
};

// The file is written once and only read by every row, so the rows cannot affect each other.
TEST(ProfileReadTest, DefaultsBufferSizeAndCount) {
    TempFolder folder;
    const std::string file = folder.File("buffer.ini");
    // name3 has no '=' and so is no key; name2's value is quoted; section2 has no keys at all.
    WriteBytes(file, "[section1]\r\nname1=val1\r\nname2=\"val2\"\r\nname3\r\nname4=a\r\n[section2]\r\n");
    for (const BufferCase& row : BufferCases) {
        SCOPED_TRACE(row.name);
        ReadResult result = Get(row.section, row.key, row.defaultValue, row.bufferSize,
                                row.missingFile ? folder.File("missing.ini") : file);
        EXPECT_EQ(Visible(result.out), Visible(row.expected));
        EXPECT_EQ(result.count, row.count);
    }
}

// ---------------------------------------------------------------------------------------------
// Writing: creating, appending, replacing and deleting

struct Call {
    // A null value deletes the key, a null key deletes the whole section whatever the value is,
    // and three nulls make a call that changes no file.
    const char* section;
    const char* key;
    const char* value;
};

struct ReadBack {
    // Read back after all calls with the default "def" and a 100-byte buffer.
    const char* section;
    const char* key;
    std::string expected;
};

struct WriteCase {
    const char* name;
    std::optional<std::string> before; // no value: the file does not exist
    std::vector<Call> calls;
    // The exact bytes the file must hold after the calls.
    std::string after;
    // Defaults to empty so rows that read nothing back can leave it out.
    std::vector<ReadBack> reads = {};
};

// Rows expect every added or replaced line to end in CR LF even in LF-only or CR-only files. A
// replaced line keeps the stored key spelling and indentation but drops any text after the old
// value. A new key goes after the section's last key and before blank lines and comments. Deleting
// a section keeps the comments and blank lines inside it.
const std::vector<WriteCase> WriteCases = {
    {"new file", std::nullopt, {{"App", "key", "string"}}, "[App]\r\nkey=string\r\n"},
    {"new file, empty value", std::nullopt, {{"App", "key", ""}}, "[App]\r\nkey=\r\n"},
    {"sections and keys in order, no blank lines",
     "",
     {{"App1", "key1", "string1"},
      {"App1", "key2", "string2"},
      {"App1", "key3", "string3"},
      {"App2", "key4", "string4"},
      {"App3", "key5", "string5"}},
     "[App1]\r\nkey1=string1\r\nkey2=string2\r\nkey3=string3\r\n[App2]\r\nkey4=string4\r\n[App3]\r\nkey5="
     "string5\r\n"},
    {"names lose spaces, value verbatim",
     std::nullopt,
     {{"   sec   ", "  key  ", " value "}},
     "[sec]\r\nkey= value \r\n",
     {{"sec", "key", "value"}, {"   sec   ", "  key  ", "value"}}},
    {"names keep tabs", std::nullopt, {{"\tsec\t", "k", "v"}}, "[\tsec\t]\r\nk=v\r\n"},
    {"NULs before the first section survive",
     "Data \0 before \0 first \0 section"s,
     {{"section1", "key1", "string1"}},
     "Data \0 before \0 first \0 section\r\n[section1]\r\nkey1=string1\r\n"s},
    {"UTF-8 BOM kept as bytes", "\xEF\xBB\xBF", {{"S", "k", "v"}}, "\xEF\xBB\xBF\r\n[S]\r\nk=v\r\n"},
    {"new section after trailing comment",
     "[a]\r\nx=1\r\n\r\n;end\r\n",
     {{"b", "y", "2"}},
     "[a]\r\nx=1\r\n\r\n;end\r\n[b]\r\ny=2\r\n"},
    {"new keys after the last key",
     "[S]\r\nb=value\r\na=value\r\n",
     {{"S", "z", ""}, {"S", "b", ""}, {"S", "y", ""}, {"S", "a", ""}},
     "[S]\r\nb=\r\na=\r\nz=\r\ny=\r\n"},
    {"new key before blank lines",
     "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n",
     {{"a", "z", "3"}},
     "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n"},
    {"new key before trailing comment",
     "[s]\r\na=1\r\n;note\r\nstray\r\n\r\n[t]\r\n",
     {{"s", "b", "2"}},
     "[s]\r\na=1\r\nb=2\r\n;note\r\nstray\r\n\r\n[t]\r\n"},
    {"new key in a header-only section without break", "[s]", {{"S", "k", "v"}}, "[s]\r\nk=v\r\n"},
    {"new key in a section of comments",
     "[s]\r\n;c\r\n[t]\r\n",
     {{"s", "k", "v"}},
     "[s]\r\nk=v\r\n;c\r\n[t]\r\n"},
    {"top key of the same name untouched", "k=top\r\n[s]\r\n", {{"s", "k", "v"}}, "k=top\r\n[s]\r\nk=v\r\n"},
    {"replace keeps spelling and indentation",
     "[SeC]\r\n  KEY = old ; note\r\nx=1\r\n",
     {{"sec", "key", "new"}},
     "[SeC]\r\n  KEY =new\r\nx=1\r\n",
     {{"sec", "key", "new"}}},
    {"replace adds a break to the last line", "[s]\r\nk=old", {{"s", "k", "new"}}, "[s]\r\nk=new\r\n"},
    {"replace in an LF file", "[s]\nk=old\nj=2\n", {{"s", "k", "new"}}, "[s]\nk=new\r\nj=2\n"},
    {"CR-only file, new section", "[a]\rx=1\r", {{"b", "y", "2"}}, "[a]\rx=1\r[b]\r\ny=2\r\n"},
    {"CR-only file, new key", "[a]\rx=1\r", {{"a", "z", "3"}}, "[a]\rx=1\rz=3\r\n"},
    {"only the first duplicates change",
     "[s]\r\nk=1\r\nk=2\r\n[s]\r\nk=3\r\n",
     {{"S", "K", "9"}, {"s", "z", "0"}},
     "[s]\r\nk=9\r\nk=2\r\nz=0\r\n[s]\r\nk=3\r\n"},
    {"delete a key, twice",
     "[App1]\r\nkey1=string1\r\nkey2=string2\r\nkey3=string3\r\n[App2]\r\nkey4=string4\r\n",
     {{"App1", "key2", nullptr}, {"App1", "key2", nullptr}},
     "[App1]\r\nkey1=string1\r\nkey3=string3\r\n[App2]\r\nkey4=string4\r\n"},
    {"empty section stays", "[App3]\r\nkey5=string5\r\n", {{"App3", "key5", nullptr}}, "[App3]\r\n"},
    {"delete the last line without break", "[s]\r\na=1\r\nb=2", {{"s", "b", nullptr}}, "[s]\r\na=1\r\n"},
    {"delete a section, value ignored",
     "[App1]\r\nkey1=string1\r\n[App2]\r\nkey4=string4\r\n[App3]\r\nkey5=string5\r\n",
     {{"App1", nullptr, "string1"}},
     "[App2]\r\nkey4=string4\r\n[App3]\r\nkey5=string5\r\n"},
    {"delete two sections",
     "[App1]\r\nkey1=string1\r\n[App2]\r\nkey4=string4\r\n[App3]\r\nkey5=string5\r\n",
     {{"App1", nullptr, "string1"}, {"App2", nullptr, nullptr}},
     "[App3]\r\nkey5=string5\r\n"},
    {"deleted sections keep their comments",
     ";c0\r\n[S]\r\n;c1\r\n[S2]\r\n;c2\r\n",
     {{"S", nullptr, nullptr}, {"S2", nullptr, nullptr}},
     ";c0\r\n;c1\r\n;c2\r\n"},
    {"deleted section keeps blank lines",
     "[a]\r\nk=1\r\nstray\r\n\r\n[b]\r\nj=2\r\n",
     {{"A", nullptr, nullptr}},
     "\r\n[b]\r\nj=2\r\n"},
    {"delete key in missing file creates it", std::nullopt, {{"App", "key", nullptr}}, ""},
    {"delete section in missing file creates it", std::nullopt, {{"App", nullptr, "string"}}, ""},
    {"flush call changes nothing", "[s]\r\n", {{nullptr, nullptr, nullptr}}, "[s]\r\n"},
    {"comment keys are written, never found",
     std::nullopt,
     {{"S", ";key", "v"}, {"S", ";key", "v"}, {"S", ";key", nullptr}},
     "[S]\r\n;key=v\r\n;key=v\r\n",
     {{"S", ";key", "def"}}},
    {"empty key name",
     std::nullopt,
     {{"S", "", ";comment"}},
     "[S]\r\n=;comment\r\n",
     {{"S", "", ";comment"}}},
    {"empty section name", "", {{"", "k", "v"}}, "[]\r\nk=v\r\n", {{"", "k", "v"}}},
    {"key with =",
     std::nullopt,
     {{"S", "a/b=c", "v"}},
     "[S]\r\na/b=c=v\r\n",
     {{"S", "a/b=c", "def"}, {"S", "a/b", "c=v"}}},
    {"quoted value written verbatim",
     std::nullopt,
     {{"S", "k", "\"x\""}},
     "[S]\r\nk=\"x\"\r\n",
     {{"S", "k", "x"}}},
    {"line break in a value is written",
     std::nullopt,
     {{"S", "k", "x\r\ny=1"}},
     "[S]\r\nk=x\r\ny=1\r\n",
     {{"S", "y", "1"}}},
    {"new flash image",
     std::nullopt,
     {{"Device", "Name", "Quorvel"},
      {"Flash Data", "20", "1A"},
      {"Flash Data", "21", "00"},
      {"Flash Data", "22", "C3"}},
     "[Device]\r\nName=Quorvel\r\n[Flash Data]\r\n20=1A\r\n21=00\r\n22=C3\r\n"},
    {"saving over an image merges",
     "[Device]\r\nName=Quorvel\r\n[Flash Data]\r\n20=1A\r\n21=00\r\n",
     {{"Device", "Name", "Quorvel"},
      {"Flash Data", "20", "FF"},
      {"Flash Data", "21", ""},
      {"Ram Data", "0", "01"}},
     "[Device]\r\nName=Quorvel\r\n[Flash Data]\r\n20=FF\r\n21=\r\n[Ram Data]\r\n0=01\r\n",
     {{"flash data", "20", "FF"}, {"Ram Data", "0", "01"}}},
};

TEST(ProfileWriteTest, WritesLikeTheClassicFunction) {
    // Each row gets a fresh TempFolder inside the loop, so rows that start from no file really
    // find none.
    for (const WriteCase& row : WriteCases) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::string file = folder.File("write.ini");
        // When before is empty, no file is written, which the create-on-write rows need.
        if (row.before)
            WriteBytes(file, *row.before);
        for (const Call& call : row.calls) {
            // Every call in these rows must succeed with error number 0, including deletes aimed
            // at a missing file.
            Result result = WriteString(call.section, call.key, call.value, file);
            EXPECT_TRUE(result.Ok()) << result.description;
            EXPECT_EQ(result.number, 0);
        }
        EXPECT_EQ(Visible(ReadBytes(file)), Visible(row.after));
        // Only write.ini may remain in the folder; anything else, such as a leftover temporary
        // file, fails the row.
        EXPECT_EQ(folder.Entries(), std::set<std::string>{"write.ini"});
        for (const ReadBack& read : row.reads) {
            // Reads back with default "def", so a row expecting "def" shows that the written key
            // cannot be found.
            ReadResult result = Get(read.section, read.key, "def", 100, file);
            EXPECT_EQ(Visible(result.out), Visible(read.expected)) << read.section << "/" << read.key;
        }
    }
}

// Several keys as one change: the bytes of the same WriteString calls one after the other.

std::vector<Entry> EntriesOf(const std::vector<Call>& calls) {
    // Copies each call into an Entry. The test below passes only rows whose three fields are all
    // non-null.
    std::vector<Entry> entries;
    for (const Call& call : calls)
        entries.push_back({call.section, call.key, call.value});
    return entries;
}

// Reuses the write table, but a row containing any null field (a delete or the no-change call) is
// skipped. For each remaining row, one WriteStrings call must give the same bytes as that row's
// WriteString calls and leave no other file.
TEST(ProfileWriteTest, WriteStringsGivesTheBytesOfTheSameWriteStringCalls) {
    for (const WriteCase& row : WriteCases) {
        const bool setsKeysOnly = std::all_of(row.calls.begin(), row.calls.end(), [](const Call& call) {
            return call.section != nullptr && call.key != nullptr && call.value != nullptr;
        });
        if (!setsKeysOnly)
            continue;
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::string file = folder.File("write.ini");
        if (row.before)
            WriteBytes(file, *row.before);
        const Result result = WriteStrings(EntriesOf(row.calls), file);
        EXPECT_TRUE(result.Ok()) << result.description;
        EXPECT_EQ(Visible(ReadBytes(file)), Visible(row.after));
        EXPECT_EQ(folder.Entries(), std::set<std::string>{"write.ini"});
    }
}

// Files and entries drawn from small alphabets, so that entries keep meeting each other's sections
// and keys, duplicates, odd line breaks and lines that belong to no section. On a memory file
// system where one is available: the calls synchronise every file they write.
TEST(ProfileWriteTest, WriteStringsAgreesWithOneCallPerEntryOnMixedFiles) {
    // The existing comment gives the reason; the fallback keeps the test running where /dev/shm is
    // absent.
    const fs::path memory = "/dev/shm";
    TempFolder folder(fs::is_directory(memory) ? memory : fs::temp_directory_path());
    // The fixed seed 7 makes every run draw the same 300 files and entries, so a failing round
    // number can be reproduced.
    std::mt19937 generator(7);
    // Draws a uniform index from 0 to size - 1; every alphabet below is non-empty, so the range is
    // valid.
    auto pick = [&](const std::vector<std::string>& choices) {
        return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(generator)];
    };
    // Case variants, padded and empty names make entries keep landing in each other's sections and
    // keys.
    const std::vector<std::string> sections = {"a", "A", "b", " b ", "Flash Data", ""};
    const std::vector<std::string> keys = {"k", "K", "j", "20", " 21", ""};
    const std::vector<std::string> values = {"1", "", " v ", "\"q\"", "x;y"};
    const std::vector<std::string> breaks = {"\r\n", "\n", "\r"};
    // Lines that belong to no section or read oddly: a comment, text without '=', blanks, a
    // top-level key, text after ']' and a header without ']'.
    const std::vector<std::string> others = {";c", "stray", "", "  ", "k=top", "[a]b]", "[b"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        // Zero lines gives an empty file.
        const int lineCount = std::uniform_int_distribution<int>(0, 9)(generator);
        for (int line = 0; line < lineCount; ++line) {
            // Headers, key lines and other lines are drawn with equal chance.
            switch (std::uniform_int_distribution<int>(0, 2)(generator)) {
            case 0:
                text += "[" + pick(sections) + "]";
                break;
            case 1:
                text += pick(keys) + "=" + pick(values);
                break;
            default:
                text += pick(others);
                break;
            }
            // The last line goes without a break now and then.
            if (line + 1 < lineCount || generator() % 3 != 0)
                text += pick(breaks);
        }
        std::vector<Entry> entries;
        // At least one entry, so WriteStrings always has something to apply.
        const int entryCount = std::uniform_int_distribution<int>(1, 6)(generator);
        for (int i = 0; i < entryCount; ++i)
            entries.push_back({pick(sections), pick(keys), pick(values)});
        // Once in a while an entry that is not plain sends the whole change the one-at-a-time way.
        if (round % 10 == 0)
            entries.push_back({"a", "k", "x\r\n[b]\r\nk=y"});

        // Both files start from the same text. one.ini gets a single WriteStrings call, each.ini
        // gets one WriteString per entry in the same order, and their bytes must match.
        const std::string one = folder.File("one.ini");
        const std::string each = folder.File("each.ini");
        WriteBytes(one, text);
        WriteBytes(each, text);
        ASSERT_TRUE(WriteStrings(entries, one).Ok());
        for (const Entry& entry : entries)
            ASSERT_TRUE(
                WriteString(entry.section.c_str(), entry.key.c_str(), entry.value.c_str(), each).Ok());
        // The message carries the round and the generated file text.
        ASSERT_EQ(Visible(ReadBytes(one)), Visible(ReadBytes(each)))
            << "round " << round << ": " << Visible(text);
    }
}

// ---------------------------------------------------------------------------------------------
// Failures: the file is left exactly as it was and nothing else is created

void ExpectFailure(const Result& result, int errorNumber) {
    // number is the error code and description must equal strerror of that code.
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.number, errorNumber);
    EXPECT_EQ(result.description, std::strerror(errorNumber));
}

// For each read-only mode, all four call forms must fail with EACCES: replace, add, delete a key
// and delete a section. The file must keep its mode, its bytes and be the only entry.
TEST(ProfileWriteTest, ReadOnlyFileIsNeverReplaced) {
    TempFolder folder;
    const std::string file = folder.File("ro.ini");
    const std::string original = "[s]\r\nk=1\r\n";
    for (mode_t mode : {0444, 0400, 0000}) {
        SCOPED_TRACE(mode);
        WriteBytes(file, original);
        // Mode 0000 also blocks reading, so the calls must fail without the file's contents being
        // needed.
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        ExpectFailure(WriteString("s", "k", "2", file), EACCES);
        ExpectFailure(WriteString("s", "new", "2", file), EACCES);
        ExpectFailure(WriteString("s", "k", nullptr, file), EACCES);
        ExpectFailure(WriteString("s", nullptr, nullptr, file), EACCES);
        EXPECT_EQ(ModeOf(file), mode);
        // Read access is restored before ReadBytes, since 0000 would leave the file unreadable.
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
        EXPECT_EQ(ReadBytes(file), original);
        EXPECT_EQ(folder.Entries(), std::set<std::string>{"ro.ini"});
    }
}

// A missing parent folder gives ENOENT and an empty path gives EACCES. A null section together
// with a key or a value gives ENOENT. Only the all-null call succeeds, and none of these calls may
// create a file.
TEST(ProfileWriteTest, RefusedCallsCreateNothing) {
    TempFolder folder;
    ExpectFailure(WriteString("s", "k", "v", folder.File("no-such-folder/x.ini")), ENOENT);
    ExpectFailure(WriteString("s", "k", "v", ""), EACCES);
    ExpectFailure(WriteString(nullptr, "k", "v", folder.File("x.ini")), ENOENT);
    ExpectFailure(WriteString(nullptr, nullptr, "v", folder.File("x.ini")), ENOENT);
    EXPECT_TRUE(WriteString(nullptr, nullptr, nullptr, folder.File("x.ini")).Ok());
    EXPECT_TRUE(folder.Entries().empty());

    // A refused call must also leave an existing file's bytes unchanged.
    const std::string file = folder.File("kept.ini");
    WriteBytes(file, "[s]\r\nk=1\r\n");
    ExpectFailure(WriteString(nullptr, "k", "v", file), ENOENT);
    EXPECT_EQ(ReadBytes(file), "[s]\r\nk=1\r\n");
}

// After the FF FE mark, the bytes spell a section s holding k=v in two-byte characters. Setting
// and deleting must fail with EILSEQ, and reading finds nothing and returns the default. The file
// stays byte for byte the same.
TEST(ProfileWriteTest, Utf16FileIsReadButNeverWritten) {
    TempFolder folder;
    const std::string file = folder.File("wide.ini");
    const std::string wide = "\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0"s;
    WriteBytes(file, wide);
    ExpectFailure(WriteString("s", "k", "x", file), EILSEQ);
    ExpectFailure(WriteString("s", "k", nullptr, file), EILSEQ);
    EXPECT_EQ(Get("s", "k", "def", 100, file).out, "def");
    EXPECT_EQ(ReadBytes(file), wide);
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"wide.ini"});
}

TEST(ProfileWriteTest, OtherKindsOfFileAreNeitherReadNorReplaced) {
    TempFolder folder;
    const std::string subfolder = folder.File("sub");
    ASSERT_EQ(::mkdir(subfolder.c_str(), 0755), 0);
    // A folder path fails to write with EISDIR and reads as missing.
    ExpectFailure(WriteString("s", "k", "v", subfolder), EISDIR);
    EXPECT_EQ(Get("s", "k", "def", 100, subfolder).out, "def");

    // Opening a FIFO must not wait for a writer, and renaming over it would destroy it.
    const std::string fifo = folder.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(Get("s", "k", "def", 100, fifo).out, "def");
    // Writing to a FIFO fails with EINVAL, and the checks below confirm it is still a FIFO
    // afterwards.
    ExpectFailure(WriteString("s", "k", "v", fifo), EINVAL);
    struct stat status {};
    ASSERT_EQ(::stat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    // The extra parentheses keep the comma inside the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"fifo", "sub"}));
}

// A write that fails half-way (here: the file size limit) leaves the original and no temporary file.
TEST(ProfileWriteTest, FailedWriteLeavesTheOriginal) {
    TempFolder folder;
    const std::string file = folder.File("big.ini");
    // The original is 10 + 1000 + 2 = 1012 bytes, below the 4096-byte limit set below, while a
    // 10000-byte value pushes any rewrite past it.
    const std::string original = "[s]\r\nk=1\r\n" + std::string(1000, ';') + "\r\n";
    WriteBytes(file, original);

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG instead of ending the
    // process.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit changes; the hard limit stays, so the saved limits can be put back.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    Result result = WriteString("s", "k", std::string(10000, 'x').c_str(), file);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ExpectFailure(result, EFBIG);
    EXPECT_EQ(ReadBytes(file), original);
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"big.ini"});
}

TEST(ProfileWriteTest, PermissionsCarryOver) {
    TempFolder folder;
    const std::string file = folder.File("mode.ini");
    // Each mode must survive the rewrite exactly, including group- and other-writable ones.
    for (mode_t mode : {0640, 0604, 0660, 0666}) {
        SCOPED_TRACE(mode);
        WriteBytes(file, "[s]\r\n");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        ASSERT_TRUE(WriteString("s", "k", "v", file).Ok());
        EXPECT_EQ(ModeOf(file), mode);
        ::chmod(file.c_str(), 0600);
        EXPECT_EQ(ReadBytes(file), "[s]\r\nk=v\r\n");
    }

    // A new file gets the mode any newly created file gets.
    mode_t mask = ::umask(022);
    const std::string fresh = folder.File("fresh.ini");
    ASSERT_TRUE(WriteString("s", "k", "v", fresh).Ok());
    ::umask(mask);
    EXPECT_EQ(ModeOf(fresh), 0644);
}

// The link holds a relative target, which resolves inside the folder. After the write, the link
// must still be a symbolic link, the target must hold the new bytes, and no third file may appear.
TEST(ProfileWriteTest, SymbolicLinkKeepsPointingAtTheRewrittenFile) {
    TempFolder folder;
    const std::string target = folder.File("target.ini");
    const std::string link = folder.File("link.ini");
    WriteBytes(target, "[s]\r\nk=1\r\n");
    ASSERT_EQ(::symlink("target.ini", link.c_str()), 0);
    ASSERT_TRUE(WriteString("s", "k", "2", link).Ok());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "[s]\r\nk=2\r\n");
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"link.ini", "target.ini"}));
}

// ---------------------------------------------------------------------------------------------
// Large and hostile content stays correct (speed is measured in bench/, not here)

std::string RandomBytes(std::size_t size) {
    // The fixed seed gives the same noise every run. Only whole 4-byte words are filled, so any
    // size % 4 trailing bytes stay NUL; 10 << 20 leaves none.
    std::mt19937 generator(20240611);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        std::uint32_t word = generator();
        std::memcpy(bytes.data() + i, &word, 4);
    }
    return bytes;
}

TEST(ProfileLargeFileTest, TenMegabytesOfBinaryData) {
    TempFolder folder;
    const std::string file = folder.File("binary.ini");
    // 10 << 20 is 10,485,760 bytes of noise before the readable tail.
    const std::string noise = RandomBytes(10 << 20);
    const std::string tail = "\r\n[Tail]\r\nk=v\r\n";
    WriteBytes(file, noise + tail);

    EXPECT_EQ(Get("Tail", "k", "def", 100, file).out, "v");
    ReadResult sections = Get(nullptr, nullptr, "def", 100, file);
    // A cut list in a 100-byte buffer counts 100 - 2 = 98, the same rule as the 16-byte key list
    // cut to a count of 14.
    EXPECT_EQ(sections.count, 98u); // the noise holds more section headers than fit

    // Tail is the last section, so k2 is appended after its last key and Fresh after that. The
    // noise must come back unchanged.
    ASSERT_TRUE(WriteString("Tail", "k2", "w", file).Ok());
    ASSERT_TRUE(WriteString("Fresh", "a", "b", file).Ok());
    EXPECT_EQ(ReadBytes(file), noise + tail + "k2=w\r\n" + "[Fresh]\r\na=b\r\n");
    EXPECT_EQ(Get("Tail", "k2", "def", 100, file).out, "w");
    EXPECT_EQ(Get("Fresh", "a", "def", 100, file).out, "b");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"binary.ini"});
}

TEST(ProfileLargeFileTest, OneHugeLineAndMillionsOfEmptyLines) {
    TempFolder folder;
    const std::string line = folder.File("line.ini");
    // Everything after "[s]" stays on the same line, since a header's name ends at the first ']',
    // and the file has no line break at all.
    WriteBytes(line, "[s]" + std::string(10 << 20, 'x'));
    EXPECT_EQ(Get("s", "k", "def", 100, line).out, "def");
    ASSERT_TRUE(WriteString("s", "k", "v", line).Ok());
    EXPECT_EQ(Get("s", "k", "def", 100, line).out, "v");
    // The size grows by 2 for the CR LF added to the huge last line and 5 for "k=v\r\n".
    EXPECT_EQ(ReadBytes(line).size(), 3 + (10u << 20) + 2 + 5);

    const std::string breaks = folder.File("breaks.ini");
    // 2 << 20 is 2,097,152 LF bytes ahead of the section.
    WriteBytes(breaks, std::string(2 << 20, '\n') + "[s]\nk=v\n");
    EXPECT_EQ(Get("s", "k", "def", 100, breaks).out, "v");
    ASSERT_TRUE(WriteString("s", nullptr, nullptr, breaks).Ok());
    // Deleting the section removes only its header and key lines and leaves every blank line
    // before it.
    EXPECT_EQ(ReadBytes(breaks), std::string(2 << 20, '\n'));
}

TEST(ProfileLargeFileTest, LongValuesAreCutToTheBuffer) {
    TempFolder folder;
    const std::string file = folder.File("long.ini");
    // The value is written through WriteString first, so this also covers the write path for long
    // values.
    const std::string value(100000, 'v');
    ASSERT_TRUE(WriteString("s", "k", value.c_str(), file).Ok());
    // A 60-byte buffer keeps 59 characters and counts 59; a buffer larger than the value returns
    // it whole.
    ReadResult shortRead = Get("s", "k", "def", 60, file);
    EXPECT_EQ(shortRead.out, std::string(59, 'v'));
    EXPECT_EQ(shortRead.count, 59u);
    ReadResult fullRead = Get("s", "k", "def", 200000, file);
    EXPECT_EQ(fullRead.out, value);
    EXPECT_EQ(fullRead.count, value.size());
}

// ---------------------------------------------------------------------------------------------
// Caller-side checks

TEST(ProfileCheckTest, FlagsTextThatWouldNotReadBack) {
    // Section names fail when reading them back would give a different name: a ']' ends the name
    // early, a leading blank is trimmed, and a line break splits the line.
    EXPECT_TRUE(IsSafeSectionName("Flash Data"));
    EXPECT_TRUE(IsSafeSectionName(""));
    EXPECT_FALSE(IsSafeSectionName("a]b"));
    EXPECT_FALSE(IsSafeSectionName(" s"));
    EXPECT_FALSE(IsSafeSectionName("s\n"));

    EXPECT_TRUE(IsSafeKeyName("MODE/WOE"));
    EXPECT_TRUE(IsSafeKeyName("Comm Delay"));
    // Key names fail on '=', a leading ';' or '[', trailing tabs, line breaks and NUL bytes.
    EXPECT_FALSE(IsSafeKeyName("a=b"));
    EXPECT_FALSE(IsSafeKeyName(";k"));
    EXPECT_FALSE(IsSafeKeyName("[k"));
    EXPECT_FALSE(IsSafeKeyName("k\t"));
    EXPECT_FALSE(IsSafeKeyName("k\r"));
    // The s suffix keeps the NUL inside the string; a plain literal would end at it.
    EXPECT_FALSE(IsSafeKeyName("k\0"s));

    // A value may contain ';' and outer spaces, but no line break.
    EXPECT_TRUE(IsSafeValue("1A"));
    EXPECT_TRUE(IsSafeValue(" a ;b "));
    EXPECT_FALSE(IsSafeValue("x\r\ny=1"));
    EXPECT_FALSE(IsSafeValue("x\n"));

    // ValueReadsBack fails when GetString would return other text: matching outer quotes are
    // removed and leading or trailing blanks are trimmed. An unmatched pair such as "v' is kept as
    // written.
    EXPECT_TRUE(ValueReadsBack(""));
    EXPECT_TRUE(ValueReadsBack("0.07"));
    EXPECT_TRUE(ValueReadsBack("\"v'"));
    EXPECT_FALSE(ValueReadsBack("\"x\""));
    EXPECT_FALSE(ValueReadsBack("'x'"));
    EXPECT_FALSE(ValueReadsBack(" v"));
    EXPECT_FALSE(ValueReadsBack("v\t"));
    EXPECT_FALSE(ValueReadsBack("x\ny"));
}

} // namespace
} // namespace quorvel::profile
