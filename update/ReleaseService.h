#pragma once

// Addresses on the release service: the release query and the installer download, and the
// rule every address of a request (the first and each redirect) must pass.

#include <juce_core/juce_core.h>

namespace tnl::upd
{

// The release service's origin from the build ("https://host", no trailing slash); empty when
// the build names no release service.
juce::String buildReleaseHost();

// host + "/releases/kv5r/win?v=" + this build's version; empty without a host.
juce::String releaseQueryUrl (const juce::String& releaseHost);

// host + "/dl/kv5r/win/" + latest + "?via=plugin"; empty without a host or a valid latest.
juce::String installerDownloadUrl (const juce::String& releaseHost, const juce::String& latest);

// An address a request may go to: https with a host name, or, only when loopbackHttp is set,
// plain http to 127.0.0.1.
bool isPermittedAddress (const juce::String& url, bool loopbackHttp);

// The address a redirect's Location names, absolute or relative to the origin of from; empty
// when it cannot be resolved.
juce::String resolveRedirect (const juce::String& from, const juce::String& location);

} // namespace tnl::upd
