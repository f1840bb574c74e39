/*
 * Builds the addresses for the release query and the installer download, and decides which
 * addresses and redirects may be followed. An empty string means there is no usable address, and
 * isPermittedAddress refuses it too.
 */
#include "ReleaseService.h"

#include "UpdateVersion.h"

#ifndef KV5R_RELEASE_HOST
#define KV5R_RELEASE_HOST ""
#endif

namespace tnl::upd
{
namespace
{
// "scheme://authority" of an absolute address, or empty.
juce::String originOf (const juce::String& url)
{
    // At least one character must precede "://".
    const int schemeEnd = url.indexOf ("://");
    if (schemeEnd <= 0)
        return {};
    const int pathStart = url.indexOfAnyOf ("/?#", schemeEnd + 3);
    return pathStart < 0 ? url : url.substring (0, pathStart);
}
} // namespace

juce::String buildReleaseHost()
{
    // Trailing slashes go because the paths added later begin with one.
    return juce::String (KV5R_RELEASE_HOST).trimCharactersAtEnd ("/");
}

juce::String releaseQueryUrl (const juce::String& releaseHost)
{
    if (releaseHost.isEmpty())
        return {};
    return releaseHost + "/releases/kv5r/win?v=" + thisBuildVersion;
}

juce::String installerDownloadUrl (const juce::String& releaseHost, const juce::String& latest)
{
    // latest becomes part of the path, so it must be a valid version first.
    if (releaseHost.isEmpty() || ! isValidVersion (latest))
        return {};
    return releaseHost + "/dl/kv5r/win/" + latest + "?via=plugin";
}

bool isPermittedAddress (const juce::String& url, bool loopbackHttp)
{
    const auto origin = originOf (url);
    // Refusing "@" rules out user info, so the text before the first colon is the host.
    if (origin.isEmpty() || origin.containsAnyOf (" \t\r\n\\@"))
        return false;

    const auto scheme = origin.upToFirstOccurrenceOf ("://", false, false);
    const auto authority = origin.fromFirstOccurrenceOf ("://", false, false);
    const auto host = authority.upToFirstOccurrenceOf (":", false, false);
    const auto port = authority.fromFirstOccurrenceOf (":", false, false);

    // An empty port passes, since containsOnly is true for an empty string.
    if (host.isEmpty() || ! port.containsOnly ("0123456789"))
        return false;
    if (scheme == "https")
        return true;
    return loopbackHttp && scheme == "http" && host == "127.0.0.1";
}

juce::String resolveRedirect (const juce::String& from, const juce::String& location)
{
    const auto target = location.trim();
    if (target.isEmpty())
        return {};
    if (target.contains ("://"))
        return target;
    // "/b" is joined to the origin of from; "b" and "//host/b" give an empty result.
    if (target.startsWithChar ('/') && ! target.startsWith ("//"))
    {
        const auto origin = originOf (from);
        return origin.isEmpty() ? juce::String() : origin + target;
    }
    return {};
}

} // namespace tnl::upd
