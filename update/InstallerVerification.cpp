/*
 * Decides whether a downloaded package may be installed by combining three results: trust in its
 * signature, the names of its signer and issuer, and its file version against the running build.
 */
#include "InstallerVerification.h"

#include "SigningIdentity.h"
#include "UpdateVersion.h"

namespace tnl::upd
{

bool isAcceptedIssuer (const juce::String& issuerName)
{
    return (issuerName.length() >= 7 && issuerName.contains (acceptedIssuerShort))
           || (issuerName.length() >= 21 && issuerName.contains (acceptedIssuerLong));
}

bool verifyInstallerPackage (juce::InputStream& package, const juce::String& buildVersion,
                             const std::vector<tnl::platform::PackageKey>& keys,
                             const std::function<bool()>& shouldStop)
{
    const auto status = tnl::platform::checkPackageTrust (package, keys, shouldStop);

    juce::String signerName, issuerName;
    // Names are read only once the package is trusted; otherwise namesRead is false and
    // publisherMatches fails with it.
    const bool namesRead = status == tnl::platform::packageTrusted
                           && tnl::platform::readSignerNames (package, keys, signerName, issuerName);

    const juce::String expected (expectedPublisherName);
    const bool publisherMatches = namesRead && signerName.length() == 23 && signerName == expected
                                  && isAcceptedIssuer (issuerName);

    const auto fileVersion = tnl::platform::readFileVersion (package);
    // An empty file version counts as not newer, so a package without a readable version is
    // refused.
    const bool newer = fileVersion.isNotEmpty() && isNewerVersion (fileVersion, buildVersion);

    return status == tnl::platform::packageTrusted && publisherMatches && newer;
}

} // namespace tnl::upd
