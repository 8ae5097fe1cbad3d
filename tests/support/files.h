// Small file helpers for the tests.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The whole file's bytes; empty when it cannot be read.
std::vector<unsigned char> readFileBytes(const std::string& path);

}  // namespace testsupport
