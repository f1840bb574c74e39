#pragma once

// The write-or-compare flow of the tests that keep one text line per case, its first word the
// case's name (lines starting with '#' are comments): with KV5R_WRITE_REFERENCES set it rewrites
// the file with the header and every case's line; otherwise each case's line must equal the
// stored line of its name, and the file must hold as many lines as there are cases.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// lineOf (case) gives the case's whole line; nameOf (case) its name.
template <typename Case, typename Line, typename Name>
void checkStoredLines (const std::vector<Case>& cases, const std::string& path, const std::string& header, Line&& lineOf,
                       Name&& nameOf)
{
    if (std::getenv ("KV5R_WRITE_REFERENCES") != nullptr)
    {
        std::ofstream out (path);
        out << header << '\n';
        for (const auto& k : cases)
            out << lineOf (k) << '\n';
        SUCCEED() << "references written to " << path;
        return;
    }

    std::map<std::string, std::string> stored;
    std::ifstream in (path);
    for (std::string line; std::getline (in, line);)
        if (! line.empty() && line[0] != '#')
            stored[line.substr (0, line.find (' '))] = line;
    ASSERT_FALSE (stored.empty()) << "no references in " << path;
    EXPECT_EQ (stored.size(), cases.size());

    for (const auto& k : cases)
    {
        const std::string name = nameOf (k);
        const auto found = stored.find (name);
        ASSERT_NE (found, stored.end()) << name << " has no stored reference";
        EXPECT_EQ (lineOf (k), found->second) << name << " differs from its reference";
    }
}
