/*
 * Checks dotted version texts and orders them part by part as numbers; the comparison does not
 * validate its input itself.
 */
#include "UpdateVersion.h"

#include <cstdlib>

namespace tnl::upd
{

bool isValidVersion (const juce::String& version)
{
    // 23 is four parts of five digits plus three dots.
    if (version.isEmpty() || version.length() > 23 || ! version.containsOnly ("0123456789."))
        return false;

    juce::StringArray parts;
    parts.addTokens (version, ".", "");
    if (parts.size() < 2 || parts.size() > 4)
        return false;

    // The split keeps empty tokens, so "1..2" and "1." fail here.
    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 5)
            return false;
    return true;
}

bool isNewerVersion (const juce::String& a, const juce::String& b)
{
    juce::StringArray pa, pb;
    pa.addTokens (a, ".", "");
    pb.addTokens (b, ".", "");

    for (int i = 0; i < juce::jmax (pa.size(), pb.size()); ++i)
    {
        const long x = i < pa.size() ? std::atol (pa[i].toRawUTF8()) : 0;
        const long y = i < pb.size() ? std::atol (pb[i].toRawUTF8()) : 0;
        // The first difference decides, as numbers: 1.0.114 beats 1.0.99, though text order would
        // say otherwise.
        if (x != y)
            return x > y;
    }
    return false;
}

} // namespace tnl::upd
