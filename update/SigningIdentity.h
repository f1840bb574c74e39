#pragma once

// The maker's code-signing identity, fixed in the build: the publisher name a package must
// carry, the issuer names that are accepted, and the public keys of the two signing slots
// (each slot's display name is the issuer it reports). The private halves are held by the
// release process, never by this source tree.

#include "platform/SignedPackage.h"

namespace tnl::upd
{

// 23 characters, compared exactly.
inline constexpr const char* expectedPublisherName = "Brovane Audio Tools Ltd";
// 7 and 21 characters; an issuer is accepted when its name contains either.
inline constexpr const char* acceptedIssuerShort = "Brovane";
inline constexpr const char* acceptedIssuerLong = "Tarnel Release Signer";

inline std::vector<tnl::platform::PackageKey> pinnedPackageKeys()
{
    return {
        { { 0x42, 0x88, 0x67, 0x18, 0xcb, 0xa4, 0x33, 0x55, 0x6b, 0x2d, 0x26, 0xb5, 0xba, 0x46, 0xe4, 0xc1,
            0x4d, 0xa8, 0x3c, 0x13, 0xe8, 0xb6, 0x35, 0x00, 0x45, 0x24, 0x2c, 0x5a, 0x09, 0x7c, 0x36, 0xe6 },
          "Brovane Release Key 2026" },
        { { 0x38, 0xd5, 0x63, 0x8b, 0x64, 0xe3, 0x50, 0xbb, 0x0b, 0xcc, 0x81, 0x3c, 0x13, 0x67, 0x8b, 0x31,
            0xa4, 0xcf, 0x17, 0xdd, 0x80, 0x1b, 0xa1, 0x2c, 0xf5, 0xe2, 0xbd, 0x7e, 0x96, 0x20, 0x4f, 0x57 },
          "Tarnel Release Signer" },
    };
}

} // namespace tnl::upd
