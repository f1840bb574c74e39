#pragma once

// Installer packages carry their signature in a block appended to the installer itself:
//
//     payload | manifest | signature (64 bytes) | manifest length (uint32 LE) | "KV5RSIG1"
//
// The manifest is UTF-8 JSON of at most 4096 bytes with "product", "platform", "version",
// "publisher", "length" (payload bytes) and "sha256" (lower-case hex of the payload); the
// signature is Ed25519 over the manifest bytes. A package is trusted when one of the given
// public keys verifies the signature, the product and platform are ours, and the payload's
// length and digest match the manifest. Each key slot carries the display name reported as
// the issuer of the packages it signed.

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tnl::platform
{

struct PackageKey
{
    std::array<std::uint8_t, 32> publicKey {};
    juce::String displayName;
};

// The trust result of a package; 0 is trusted, every other value names what failed.
enum PackageTrustStatus : std::uint32_t
{
    packageTrusted = 0,
    packageUnreadable = 1,
    packageNotSigned = 2,
    packageManifestMalformed = 3,
    packageSignatureUntrusted = 4,
    packageForeignProduct = 5,
    packagePayloadMismatch = 6,
    packageCheckCancelled = 7
};

inline constexpr const char* packageMagic = "KV5RSIG1";
inline constexpr int packageMagicSize = 8;
inline constexpr int packageSignatureSize = 64;
inline constexpr int packageMaxManifestSize = 4096;
inline constexpr const char* packageProduct = "KV-5R";
inline constexpr const char* packagePlatform = "win";

// Each reading comes in two forms: from a seekable stream over the package (which it
// positions itself) and from a file, which it opens by name.

// Checks the signature block and the payload against it; shouldStop (when given) is asked
// between chunks of the payload digest and ends the check with packageCheckCancelled.
std::uint32_t checkPackageTrust (juce::InputStream& package, const std::vector<PackageKey>& keys,
                                 const std::function<bool()>& shouldStop = {});
std::uint32_t checkPackageTrust (const juce::File& file, const std::vector<PackageKey>& keys,
                                 const std::function<bool()>& shouldStop = {});

// The manifest's publisher as the signer and the verifying key's display name as the issuer;
// true when both were read and are not empty.
bool readSignerNames (juce::InputStream& package, const std::vector<PackageKey>& keys,
                      juce::String& signerName, juce::String& issuerName);
bool readSignerNames (const juce::File& file, const std::vector<PackageKey>& keys,
                      juce::String& signerName, juce::String& issuerName);

// The manifest's version cut to its first three parts ("1.0.114.9" reads "1.0.114"); empty
// when the package has no readable manifest or the version is not dotted decimal numbers.
juce::String readFileVersion (juce::InputStream& package);
juce::String readFileVersion (const juce::File& file);

} // namespace tnl::platform
