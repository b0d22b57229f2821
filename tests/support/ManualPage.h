#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace quorvel::test {

// A manual page's source (docs/man/<name>.1.in) with roff's escaped hyphens as plain ones, so
// that option names can be looked up as they are typed. Empty when the page is missing.
inline std::string ManualPageText(const std::string& name) {
    std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/docs/man/" + name + ".1.in");
    std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (std::size_t at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at))
        page.erase(at, 1);
    return page;
}

} // namespace quorvel::test
