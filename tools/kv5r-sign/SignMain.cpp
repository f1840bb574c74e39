// kv5r-sign: appends the signature block to an installer.
//
//     kv5r-sign KEY PAYLOAD VERSION OUT   sign PAYLOAD as VERSION with the PEM key KEY into OUT
//     kv5r-sign --new-key KEY             write a new key to KEY and print its public key (hex)
#include "PackageSigner.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "--new-key")
    {
        const auto key = tnl::sign::SigningKey::generate();
        const juce::File pem (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
        if (! key.save (pem))
        {
            std::cerr << "kv5r-sign: cannot write " << argv[2] << "\n";
            return 1;
        }
        std::cout << key.publicKeyHex() << "\n";
        return 0;
    }

    if (argc != 5)
    {
        std::cerr << "usage: kv5r-sign KEY PAYLOAD VERSION OUT | kv5r-sign --new-key KEY\n";
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto key = tnl::sign::SigningKey::load (cwd.getChildFile (argv[1]));
    if (! key.isValid())
    {
        std::cerr << "kv5r-sign: " << argv[1] << " is not an Ed25519 private key\n";
        return 1;
    }

    juce::MemoryBlock payload;
    if (! cwd.getChildFile (argv[2]).loadFileAsData (payload))
    {
        std::cerr << "kv5r-sign: cannot read " << argv[2] << "\n";
        return 1;
    }

    tnl::sign::ManifestFields fields;
    fields.version = argv[3];
    const auto package = tnl::sign::signedPackage (key, payload, fields);
    if (! cwd.getChildFile (argv[4]).replaceWithData (package.getData(), package.getSize()))
    {
        std::cerr << "kv5r-sign: cannot write " << argv[4] << "\n";
        return 1;
    }
    std::cout << "signed " << argv[2] << " as " << argv[3] << " (" << (long long) payload.getSize()
              << " payload bytes) with key " << key.publicKeyHex() << "\n";
    return 0;
}
