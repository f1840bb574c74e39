/*
 * Reads a signature block from the end of a package and answers questions about trust, signer and
 * version from it. Each public function first runs readSignatureBlock, which splits the trailer
 * and parses the manifest. The trust check then finds a verifying key, compares the manifest's
 * fields and finally hashes the payload, so the costly pass over the file comes last. The signer
 * names also depend on a verifying key, while the version is read without consulting one. The File
 * overloads open a stream and hand over to the stream versions.
 */
#include "SignedPackage.h"

#include "JsonGuard.h"
#include "Utf8Text.h"

#include <openssl/evp.h>

#include <memory>

namespace tnl::platform
{
namespace
{
struct SignatureBlock
{
    // Kept exactly as read, because the signature covers these bytes and not the parsed values;
    // JSON written out again could differ in spacing or order.
    juce::MemoryBlock manifestBytes;
    juce::var manifest;
    std::array<std::uint8_t, packageSignatureSize> signature {};
    juce::int64 payloadLength = 0;
};

// 64 + 4 + 8 = 76 bytes, the part of the trailer whose size does not depend on the manifest.
constexpr int trailerFixedSize = packageSignatureSize + 4 + packageMagicSize;

// Reads the block at the package's end; false when there is none or it is malformed.
bool readSignatureBlock (juce::InputStream& in, SignatureBlock& block)
{
    const auto size = in.getTotalLength();
    if (size < trailerFixedSize)
        return false;

    char tail[4 + packageMagicSize];
    if (! in.setPosition (size - (juce::int64) sizeof (tail)) || in.read (tail, (int) sizeof (tail)) != (int) sizeof (tail))
        return false;
    if (std::memcmp (tail + 4, packageMagic, (size_t) packageMagicSize) != 0)
        return false;

    // The unsigned 32-bit length is widened before it is compared, so a large value cannot turn
    // negative, and it is bounded before it sizes an allocation or a read.
    const auto manifestSize = (juce::int64) juce::ByteOrder::littleEndianInt (tail);
    if (manifestSize <= 0 || manifestSize > packageMaxManifestSize || size < trailerFixedSize + manifestSize)
        return false;

    // With a package of 1000 bytes and a manifest of 300, the payload is bytes 0 to 623, the
    // manifest starts at 624, the signature at 924 and the tail at 988. The signature read needs
    // no seek because it continues where the manifest read ended.
    block.payloadLength = size - trailerFixedSize - manifestSize;
    block.manifestBytes.setSize ((size_t) manifestSize);
    if (! in.setPosition (block.payloadLength)
        || in.read (block.manifestBytes.getData(), (int) manifestSize) != (int) manifestSize
        || in.read (block.signature.data(), packageSignatureSize) != packageSignatureSize)
        return false;

    // The manifest is outside text: only well-formed UTF-8 becomes a string (the framework's
    // decoder would read past the block's end behind a lead byte at its end).
    const auto text = textFromUtf8 (block.manifestBytes.getData(), (size_t) manifestSize);
    if (! text.has_value())
        return false;
    block.manifest = parseGuardedJson (*text);
    return isJsonObject (block.manifest);
}

bool keyVerifies (const PackageKey& key, const SignatureBlock& block)
{
    std::unique_ptr<EVP_PKEY, decltype (&EVP_PKEY_free)> pkey (
        EVP_PKEY_new_raw_public_key (EVP_PKEY_ED25519, nullptr, key.publicKey.data(), key.publicKey.size()), &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype (&EVP_MD_CTX_free)> ctx (EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No digest is named because Ed25519 does its own hashing, which is also why the one-shot
    // EVP_DigestVerify is used. A key that OpenSSL does not accept gives a null pkey and counts as
    // not verifying, so the search moves on to the next one.
    if (pkey == nullptr || ctx == nullptr || EVP_DigestVerifyInit (ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;

    // Only 1 means success: a mismatch gives 0 and other errors may be negative, so the result
    // must not be used as a plain truth value.
    return EVP_DigestVerify (ctx.get(), block.signature.data(), block.signature.size(),
                             static_cast<const unsigned char*> (block.manifestBytes.getData()),
                             block.manifestBytes.getSize())
           == 1;
}

// Index of the first key that verifies the block's signature, or -1.
int findVerifyingKey (const std::vector<PackageKey>& keys, const SignatureBlock& block)
{
    for (size_t i = 0; i < keys.size(); ++i)
        if (keyVerifies (keys[i], block))
            return (int) i;
    return -1;
}

// Lower-case hex SHA-256 of the package's first length bytes; empty on a read failure or stop.
juce::String payloadDigest (juce::InputStream& in, juce::int64 length, const std::function<bool()>& shouldStop, bool& stopped)
{
    std::unique_ptr<EVP_MD_CTX, decltype (&EVP_MD_CTX_free)> ctx (EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (! in.setPosition (0) || ctx == nullptr || EVP_DigestInit_ex (ctx.get(), EVP_sha256(), nullptr) != 1)
        return {};

    juce::HeapBlock<char> buffer (65536);
    for (juce::int64 left = length; left > 0;)
    {
        // Asked before each chunk, so a stop takes effect within 64 KiB of reading. The flag lets
        // the caller tell a stop from a read failure, since both return an empty string.
        if (shouldStop && shouldStop())
        {
            stopped = true;
            return {};
        }
        // The last chunk is cut to what is left, which keeps the manifest and signature out of the
        // digest: 150000 bytes are read as 65536, 65536 and 18928.
        const int chunk = (int) juce::jmin<juce::int64> (left, 65536);
        if (in.read (buffer.get(), chunk) != chunk || EVP_DigestUpdate (ctx.get(), buffer.get(), (size_t) chunk) != 1)
            return {};
        left -= chunk;
    }

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (EVP_DigestFinal_ex (ctx.get(), digest, &digestSize) != 1)
        return {};
    return juce::String::toHexString (digest, (int) digestSize, 0);
}

// A manifest "length" that is a whole number equal to the payload's size.
bool lengthMatches (const juce::var& value, juce::int64 payloadLength)
{
    // The parser may deliver a number as int, int64 or double, so each is compared in its own
    // type. A length written as a string or left out is refused.
    if (value.isInt() || value.isInt64())
        return (juce::int64) value == payloadLength;
    if (value.isDouble())
        return (double) value == (double) payloadLength;
    return false;
}
} // namespace

std::uint32_t checkPackageTrust (juce::InputStream& package, const std::vector<PackageKey>& keys,
                                 const std::function<bool()>& shouldStop)
{
    SignatureBlock block;
    if (! readSignatureBlock (package, block))
        return packageNotSigned;

    // Must come before the manifest's fields are compared, since they count for nothing until a
    // key has vouched for their bytes.
    if (findVerifyingKey (keys, block) < 0)
        return packageSignatureUntrusted;

    const auto& m = block.manifest;
    if (m["product"].toString() != packageProduct || m["platform"].toString() != packagePlatform)
        return packageForeignProduct;

    // A SHA-256 digest is 32 bytes, so 64 hex digits. This and the length are compared first
    // because they cost nothing next to hashing the payload.
    const auto expectedDigest = m["sha256"].toString();
    if (! lengthMatches (m["length"], block.payloadLength) || expectedDigest.length() != 64)
        return packagePayloadMismatch;

    bool stopped = false;
    const auto digest = payloadDigest (package, block.payloadLength, shouldStop, stopped);
    // Tested before the empty digest, which would otherwise report a cancelled check as a payload
    // mismatch.
    if (stopped)
        return packageCheckCancelled;
    if (digest.isEmpty() || digest != expectedDigest) // case-sensitive: lower-case hex only
        return packagePayloadMismatch;

    return packageTrusted;
}

std::uint32_t checkPackageTrust (const juce::File& file, const std::vector<PackageKey>& keys,
                                 const std::function<bool()>& shouldStop)
{
    juce::FileInputStream in (file);
    if (! file.existsAsFile() || ! in.openedOk())
        return packageUnreadable;
    return checkPackageTrust (in, keys, shouldStop);
}

bool readSignerNames (juce::InputStream& package, const std::vector<PackageKey>& keys,
                      juce::String& signerName, juce::String& issuerName)
{
    SignatureBlock block;
    if (! readSignatureBlock (package, block))
        return false;

    // The index ties the issuer's name to the key that verified; if several keys would verify, the
    // first in the list names the issuer.
    const int slot = findVerifyingKey (keys, block);
    if (slot < 0)
        return false;

    signerName = block.manifest["publisher"].toString();
    issuerName = keys[(size_t) slot].displayName;
    // Both outputs are already assigned here, so they may hold values even when the result is
    // false.
    return signerName.isNotEmpty() && issuerName.isNotEmpty();
}

bool readSignerNames (const juce::File& file, const std::vector<PackageKey>& keys,
                      juce::String& signerName, juce::String& issuerName)
{
    juce::FileInputStream in (file);
    return in.openedOk() && readSignerNames (in, keys, signerName, issuerName);
}

juce::String readFileVersion (juce::InputStream& package)
{
    SignatureBlock block;
    if (! readSignatureBlock (package, block))
        return {};

    auto parts = juce::StringArray::fromTokens (block.manifest["version"].toString(), ".", "");
    if (parts.size() < 1)
        return {};
    // Runs before the cut to three parts, so a bad fourth part still rejects the version:
    // "1.0.114.x" gives an empty string, and so does "1..2" because of its empty middle part.
    for (const auto& part : parts)
        if (part.isEmpty() || ! part.containsOnly ("0123456789"))
            return {};

    // Shorter versions pass unchanged, so "1.2" stays "1.2" and is not padded.
    parts.removeRange (3, parts.size());
    return parts.joinIntoString (".");
}

juce::String readFileVersion (const juce::File& file)
{
    juce::FileInputStream in (file);
    return in.openedOk() ? readFileVersion (in) : juce::String();
}

} // namespace tnl::platform
