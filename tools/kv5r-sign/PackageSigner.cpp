/*
 * Makes, loads and stores Ed25519 keys and builds signed packages with them. OpenSSL key objects
 * pass through own, which ties their lifetime to a shared pointer; a failed generate or load
 * leaves that pointer empty instead of throwing. signedPackage describes the payload in a JSON
 * manifest, signs the manifest's bytes and appends both with a fixed-size trailer, so a reader can
 * work backwards from the end.
 */
#include "PackageSigner.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>

namespace tnl::sign
{
namespace
{
EVP_PKEY* raw (const std::shared_ptr<void>& p) { return static_cast<EVP_PKEY*> (p.get()); }
// Takes ownership: the last copy of the pointer frees the key. Null, as left by a failed OpenSSL
// call, gives an empty pointer.
std::shared_ptr<void> own (EVP_PKEY* p)
{
    if (p == nullptr)
        return {};
    return std::shared_ptr<void> (p, [] (void* k) { EVP_PKEY_free (static_cast<EVP_PKEY*> (k)); });
}
} // namespace

SigningKey SigningKey::generate()
{
    SigningKey k;
    EVP_PKEY* p = nullptr;
    if (auto* ctx = EVP_PKEY_CTX_new_id (EVP_PKEY_ED25519, nullptr))
    {
        if (EVP_PKEY_keygen_init (ctx) == 1)
            EVP_PKEY_keygen (ctx, &p);
        EVP_PKEY_CTX_free (ctx);
    }
    k.key = own (p);
    return k;
}

SigningKey SigningKey::load (const juce::File& pem)
{
    SigningKey k;
    if (auto* f = std::fopen (pem.getFullPathName().toRawUTF8(), "rb"))
    {
        k.key = own (PEM_read_PrivateKey (f, nullptr, nullptr, nullptr));
        std::fclose (f);
    }
    // PEM can hold other key types; those are dropped because publicKey and sign rely on Ed25519's
    // fixed sizes.
    if (k.isValid() && EVP_PKEY_get_id (raw (k.key)) != EVP_PKEY_ED25519)
        k.key.reset();
    return k;
}

bool SigningKey::save (const juce::File& pem) const
{
    if (! isValid())
        return false;
    auto* f = std::fopen (pem.getFullPathName().toRawUTF8(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = PEM_write_PrivateKey (f, raw (key), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Closing comes first so that the file is closed even after a failed write; buffered data may
    // also fail to reach the disk only at this point.
    return std::fclose (f) == 0 && ok;
}

std::array<std::uint8_t, 32> SigningKey::publicKey() const
{
    std::array<std::uint8_t, 32> out {};
    size_t size = out.size();
    if (isValid())
        EVP_PKEY_get_raw_public_key (raw (key), out.data(), &size);
    return out;
}

juce::String SigningKey::publicKeyHex() const
{
    const auto k = publicKey();
    return juce::String::toHexString (k.data(), (int) k.size(), 0);
}

// Returns an empty block on failure. No digest is named because Ed25519 does its own hashing and
// takes the whole message in one call.
juce::MemoryBlock SigningKey::sign (const void* data, size_t size) const
{
    juce::MemoryBlock signature;
    auto* ctx = EVP_MD_CTX_new();
    size_t length = tnl::platform::packageSignatureSize;
    signature.setSize (length);
    if (! isValid() || ctx == nullptr || EVP_DigestSignInit (ctx, nullptr, nullptr, nullptr, raw (key)) != 1
        || EVP_DigestSign (ctx, static_cast<unsigned char*> (signature.getData()), &length,
                           static_cast<const unsigned char*> (data), size)
               != 1
        || length != (size_t) tnl::platform::packageSignatureSize)
        signature.reset();
    EVP_MD_CTX_free (ctx);
    return signature;
}

juce::String sha256Hex (const void* data, size_t size)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (EVP_Digest (data, size, digest, &digestSize, EVP_sha256(), nullptr) != 1)
        return {};
    return juce::String::toHexString (digest, (int) digestSize, 0);
}

juce::MemoryBlock signedPackage (const SigningKey& key, const juce::MemoryBlock& payload, ManifestFields fields)
{
    // A negative length or an empty hash means it is taken from the payload; values the caller has
    // set go into the manifest as they are.
    if (fields.length < 0)
        fields.length = (juce::int64) payload.getSize();
    if (fields.sha256.isEmpty())
        fields.sha256 = sha256Hex (payload.getData(), payload.getSize());

    auto* object = new juce::DynamicObject();
    object->setProperty ("product", fields.product);
    object->setProperty ("platform", fields.platform);
    object->setProperty ("version", fields.version);
    object->setProperty ("publisher", fields.publisher);
    object->setProperty ("length", fields.length);
    object->setProperty ("sha256", fields.sha256);
    const auto manifest = juce::JSON::toString (juce::var (object), true);
    const auto manifestSize = manifest.getNumBytesAsUTF8();

    juce::MemoryBlock out (payload);
    out.append (manifest.toRawUTF8(), manifestSize);
    // Signs the very bytes appended above, since formatting the JSON again could change them. The
    // signature reaches the payload only through the length and hash in the manifest.
    const auto signature = key.sign (manifest.toRawUTF8(), manifestSize);
    out.append (signature.getData(), signature.getSize());
    // Stored little-endian on every machine: a manifest of 300 bytes gives 2C 01 00 00.
    const auto sizeLE = juce::ByteOrder::swapIfBigEndian ((juce::uint32) manifestSize);
    out.append (&sizeLE, 4);
    out.append (tnl::platform::packageMagic, (size_t) tnl::platform::packageMagicSize);
    return out;
}

juce::MemoryBlock demoInstallerPayload (const juce::File& marker, size_t size)
{
    // Each single quote closes the quoted text, adds an escaped quote and opens it again, so it's
    // becomes it'\''s within the script's quotes.
    const auto quoted = marker.getFullPathName().replace ("'", "'\\''");
    const juce::String script = "#!/bin/sh\necho started > '" + quoted + "'\nexit 0\n";

    juce::MemoryBlock out (script.toRawUTF8(), script.getNumBytesAsUTF8());
    // The padding follows exit 0, so the shell doesn't run it. A size smaller than the script
    // gives the whole script, unpadded.
    if (out.getSize() < size)
    {
        juce::MemoryBlock padding (size - out.getSize());
        padding.fillWith ('#');
        out.append (padding.getData(), padding.getSize());
    }
    return out;
}

} // namespace tnl::sign
