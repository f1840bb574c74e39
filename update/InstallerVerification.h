#pragma once

// Whether a downloaded file is a genuine installer of this product that is newer than the
// running build: trusted signature, the maker's publisher from an accepted issuer, and a newer
// file version.

#include "platform/SignedPackage.h"

namespace tnl::upd
{

// True only when the package (a seekable stream) is trusted by one of keys, its signer is the expected publisher
// from an accepted issuer, and its file version is newer than buildVersion. shouldStop (when
// given) may end the payload check early, which fails it.
bool verifyInstallerPackage (juce::InputStream& package, const juce::String& buildVersion,
                             const std::vector<tnl::platform::PackageKey>& keys,
                             const std::function<bool()>& shouldStop = {});
// The issuer rule: at least 7 characters containing the short accepted name, or at least 21
// containing the long one (case-sensitive).
bool isAcceptedIssuer (const juce::String& issuerName);

} // namespace tnl::upd
