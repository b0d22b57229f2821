// The INI reader and writer on arbitrary files and names.
// Input: section, key and value (each a length byte and its bytes), the reading buffer size, then
// the file's content.

#include "Check.h"
#include "FuzzInput.h"
#include "ScratchFiles.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace quorvel;
using fuzz::Check;

// The names and values a caller can pass: C strings end at the first null character.
std::string AsCString(const std::string& text) {
    return text.c_str();
}

// Names match without regard to the case of ASCII letters.
bool SameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

void Read(const std::string& section, const std::string& key, std::size_t bufferSize,
          const std::string& path) {
    std::string out;
    const std::size_t count = profile::GetString(section.c_str(), key.c_str(), "dflt", out, bufferSize, path);
    Check(count == out.size(), "a value's count is the number of characters copied");
    Check(bufferSize == 0 || count < bufferSize, "a value leaves room for its terminating null");

    for (const char* listSection : {static_cast<const char*>(nullptr), section.c_str()}) {
        std::string names;
        const std::size_t listCount =
            profile::GetString(listSection, nullptr, "dflt", names, bufferSize, path);
        Check(names.size() <= bufferSize, "a list fits the buffer");
        Check(listCount <= names.size(), "a list's count does not exceed what it copied");
    }

    const std::vector<std::string> keys{AsCString(key), "Port", AsCString(key) + "x"};
    const std::vector<std::string> values =
        profile::GetStrings(section.c_str(), keys, "dflt", bufferSize, path);
    Check(values.size() == keys.size(), "one value per key");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string one;
        profile::GetString(section.c_str(), keys[i].c_str(), "dflt", one, bufferSize, path);
        Check(values[i] == one, "reading several keys at once gives what reading each one gives");
    }
}

// Writing several keys as one change gives the same bytes as writing them one by one, and a key
// written with a safe name and a value that reads back is then read as written.
void Write(const std::string& section, const std::string& key, const std::string& value,
           const std::string& content) {
    const std::vector<profile::Entry> entries{
        {AsCString(section), AsCString(key), AsCString(value)},
        {"Device", "Name", "Quorvel"},
        {AsCString(section), "Port", "2"},
    };
    const std::string together = fuzz::WriteScratchFile("together.ini", content);
    const std::string oneByOne = fuzz::WriteScratchFile("one-by-one.ini", content);
    const Result all = profile::WriteStrings(entries, together);
    bool eachOk = true;
    for (const profile::Entry& entry : entries)
        eachOk = profile::WriteString(entry.section.c_str(), entry.key.c_str(), entry.value.c_str(), oneByOne)
                     .Ok() &&
                 eachOk;
    Check(all.Ok() == eachOk, "both ways of writing succeed or fail together");
    if (!all.Ok()) {
        Check(fuzz::ReadScratchFile(together) == content, "a failed write leaves the file as it was");
        return;
    }
    Check(fuzz::ReadScratchFile(together) == fuzz::ReadScratchFile(oneByOne),
          "several keys written at once give the bytes of writing them one by one");

    const std::string keyName = AsCString(key);
    if (profile::IsSafeSectionName(AsCString(section)) && profile::IsSafeKeyName(keyName) &&
        profile::ValueReadsBack(AsCString(value)) && !SameName(keyName, "Port") &&
        !(SameName(AsCString(section), "Device") && SameName(keyName, "Name"))) {
        std::string out;
        profile::GetString(section.c_str(), key.c_str(), "dflt", out, 4096, together);
        Check(out == AsCString(value), "a safe key reads back the value written");
    }

    // Deleting what was written: the key, then the whole section.
    profile::WriteString(section.c_str(), key.c_str(), nullptr, together);
    profile::WriteString(section.c_str(), nullptr, nullptr, together);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::string section = input.Text();
    const std::string key = input.Text();
    const std::string value = input.Text();
    const std::size_t bufferSize = input.Byte();
    const std::string content = input.Rest();

    Read(section, key, bufferSize, fuzz::WriteScratchFile("read.ini", content));
    Write(section, key, value, content);
    return 0;
}
