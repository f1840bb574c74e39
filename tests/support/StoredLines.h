#pragma once

// The write-or-compare flow of the tests that keep one text line per case, its first word the
// case's name (lines starting with '#' are comments): with KV5R_WRITE_REFERENCES set it rewrites
// the file with the header and every case's line; otherwise each case's line must equal the
// stored line of its name, and the file must hold as many lines as there are cases.
//
// The stored lines pin the bits of the SIMD build. The scalar build (KV5R_SCALAR_DSP) holds its
// lines to them within the tolerance renders' 1e-5 instead: every number within 1e-5 of the
// stored one, the hashes (words of 16 hexadecimal digits, which pin bits) not compared.

#include "processor/dsp/DspForm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace storedlines
{
inline bool isHash (const std::string& word)
{
    return word.size() == 16 && word.find_first_not_of ("0123456789abcdef") == std::string::npos;
}

// The line's words, split at blanks.
inline std::vector<std::string> wordsOf (const std::string& line)
{
    std::istringstream in (line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back (w);
    return words;
}

// The scalar build's comparison (above): empty when the lines agree, else what differs.
inline std::string differenceWithin (const std::string& actual, const std::string& stored, double tolerance)
{
    const auto a = wordsOf (actual), b = wordsOf (stored);
    if (a.size() != b.size())
        return "a different number of words";
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i] == b[i] || (isHash (a[i]) && isHash (b[i])))
            continue;
        char* endA = nullptr;
        char* endB = nullptr;
        const double x = std::strtod (a[i].c_str(), &endA), y = std::strtod (b[i].c_str(), &endB);
        if (*endA != '\0' || *endB != '\0' || ! (std::abs (x - y) <= tolerance))
            return "word " + std::to_string (i) + ": " + a[i] + " against " + b[i];
    }
    return {};
}
} // namespace storedlines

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
#if defined(KV5R_SCALAR_DSP)
        EXPECT_EQ (storedlines::differenceWithin (lineOf (k), found->second, 1.0e-5), "") << name << " differs from its reference";
#else
        EXPECT_EQ (lineOf (k), found->second) << name << " differs from its reference";
#endif
    }
}
