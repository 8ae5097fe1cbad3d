/*
 * Test file helpers: readFileBytes loads a whole file in 4096-byte chunks and returns an empty
 * vector when fopen fails. ScratchDirectory::enter records the current directory, creates a unique
 * directory under /tmp with mkdtemp, optionally creates a subdirectory inside it, and changes into
 * it. leave changes back and removes the tree.
 */
#include "tests/support/files.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace testsupport {

std::vector<unsigned char> readFileBytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    unsigned char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(f);
    return bytes;
}

bool ScratchDirectory::enter(const std::string& prefix, const std::string& subdirectory)
{
    char buffer[4096];
    if (!getcwd(buffer, sizeof buffer))
        return false;
    m_oldDir = buffer;
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp fills the XXXXXX in place, so pattern becomes the real path.
    if (!mkdtemp(&pattern[0]))
        return false;
    // m_dir is set before the subdirectory step, so leave() still removes the directory when that
    // step fails.
    m_dir = pattern;
    std::error_code error;
    if (!subdirectory.empty() && !std::filesystem::create_directories(m_dir + "/" + subdirectory, error))
        return false;
    return chdir(m_dir.c_str()) == 0;
}

bool ScratchDirectory::leave()
{
    // A scratch directory that was never entered, or was already left, is a successful no-op.
    if (m_dir.empty())
        return true;
    bool back = chdir(m_oldDir.c_str()) == 0;
    std::error_code error;
    // The directory is removed even when changing back failed; both outcomes are folded into the
    // result.
    std::filesystem::remove_all(m_dir, error);
    m_dir.clear();
    return back && !error;
}

}  // namespace testsupport
