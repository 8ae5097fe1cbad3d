// Small file helpers for the tests.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The whole file's bytes; empty when it cannot be read.
std::vector<unsigned char> readFileBytes(const std::string& path);

// A fresh directory under /tmp that a test works in: enter() makes it (with the given
// subdirectory) and changes into it; leave() goes back and removes it.
class ScratchDirectory {
public:
    bool enter(const std::string& prefix, const std::string& subdirectory);
    bool leave();
    const std::string& path() const { return m_dir; }

private:
    std::string m_oldDir;
    std::string m_dir;
};

}  // namespace testsupport
