#pragma once

// The release side of signed installer packages: Ed25519 signing keys, the manifest, and the
// block appended to an installer (the layout platform/SignedPackage.h reads). Used by the
// kv5r-sign tool, the update demo and the tests, which sign with keys of their own.

#include "platform/SignedPackage.h"

#include <memory>

namespace tnl::sign
{

class SigningKey
{
public:
    // A fresh random key.
    static SigningKey generate();
    // A PEM private key file; an invalid key when it cannot be read.
    static SigningKey load (const juce::File& pem);

    bool isValid() const noexcept { return key != nullptr; }
    bool save (const juce::File& pem) const;
    std::array<std::uint8_t, 32> publicKey() const;
    juce::String publicKeyHex() const;
    // The 64-byte signature of data; empty on failure.
    juce::MemoryBlock sign (const void* data, size_t size) const;

private:
    std::shared_ptr<void> key; // EVP_PKEY
};

// The manifest's fields; empty length and digest are filled from the payload.
struct ManifestFields
{
    juce::String product = tnl::platform::packageProduct;
    juce::String platform = tnl::platform::packagePlatform;
    juce::String version;
    juce::String publisher = "Brovane Audio Tools Ltd";
    juce::int64 length = -1;
    juce::String sha256;
};

// Lower-case hex SHA-256 of data.
juce::String sha256Hex (const void* data, size_t size);

// payload | manifest | signature | manifest length | magic.
juce::MemoryBlock signedPackage (const SigningKey& key, const juce::MemoryBlock& payload, ManifestFields fields);

// A shell-script installer of the given size that writes "started" into marker and exits;
// the padding after the script is never read by the shell.
juce::MemoryBlock demoInstallerPayload (const juce::File& marker, size_t size);

} // namespace tnl::sign
