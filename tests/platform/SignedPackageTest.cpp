// The signature block at the end of an installer: what the trust check, the signer names and
// the file version read from it, that damaged blocks read as unsigned, and the files held open
// that the checks read.
#include "PackageSigner.h"
#include "platform/HeldFile.h"
#include "platform/JsonGuard.h"
#include "platform/PrivateFiles.h"
#include "platform/SignedPackage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A scratch directory for one test. TemporaryFile picks an unused path, and the constructor makes
// a directory there. The destructor body runs before the member's own destructor, so the contents
// are gone by the time TemporaryFile deletes its path; a plain delete would fail on a directory
// that still has files in it.
struct Files
{
    juce::TemporaryFile folder;
    Files() { folder.getFile().createDirectory(); }
    ~Files() { folder.getFile().deleteRecursively(); }
    // Calls that share a name replace the same file, so a File returned earlier then refers to the
    // new bytes. A test that needs two files at once must pass different names.
    juce::File write (const juce::MemoryBlock& bytes, const char* name = "package")
    {
        auto f = folder.getFile().getChildFile (name);
        f.deleteFile();
        f.create(); // an empty block still makes an (empty) file
        if (bytes.getSize() > 0)
            f.replaceWithData (bytes.getData(), bytes.getSize());
        return f;
    }
};

// 5000 zero bytes. The manifest cases below repeat this size when they compute the hash and when
// they claim a length of 4999, so change them together.
juce::MemoryBlock somePayload() { return juce::MemoryBlock (5000, true); }
} // namespace

TEST (SignedPackage, ReadsTrustNamesAndVersion)
{
    Files files;
    const auto key = tnl::sign::SigningKey::generate();
    const auto other = tnl::sign::SigningKey::generate();
    // The signing key sits in the second slot, so the checks must go on past a key that does not
    // match.
    const std::vector<tnl::platform::PackageKey> keys { { other.publicKey(), "First Slot" }, { key.publicKey(), "Second Slot" } };

    tnl::sign::ManifestFields fields;
    fields.version = "1.0.114.9";
    const auto file = files.write (tnl::sign::signedPackage (key, somePayload(), fields));

    EXPECT_EQ (tnl::platform::checkPackageTrust (file, keys), tnl::platform::packageTrusted);
    juce::String signer, issuer;
    EXPECT_TRUE (tnl::platform::readSignerNames (file, keys, signer, issuer));
    EXPECT_EQ (signer, "Brovane Audio Tools Ltd");
    EXPECT_EQ (issuer, "Second Slot"); // the slot whose key verified
    EXPECT_EQ (tnl::platform::readFileVersion (file), "1.0.114");

    EXPECT_EQ (tnl::platform::checkPackageTrust (file, { keys[0] }), tnl::platform::packageSignatureUntrusted);
    EXPECT_FALSE (tnl::platform::readSignerNames (file, { keys[0] }, signer, issuer));

    // A stop request ends the payload check.
    EXPECT_EQ (tnl::platform::checkPackageTrust (file, keys, [] { return true; }), tnl::platform::packageCheckCancelled);
}

TEST (SignedPackage, DamagedOrForeignBlocks)
{
    Files files;
    const auto key = tnl::sign::SigningKey::generate();
    const std::vector<tnl::platform::PackageKey> keys { { key.publicKey(), "Slot" } };
    tnl::sign::ManifestFields fields;
    fields.version = "1.0.120";
    const auto good = tnl::sign::signedPackage (key, somePayload(), fields);

    // Each edit works on a fresh copy of the good package, so one damage cannot leak into the next
    // case.
    const auto variant = [&] (std::function<void (juce::MemoryBlock&)> edit) {
        auto b = good;
        edit (b);
        return b;
    };
    // The length takes four bytes and the magic the eight after it, hence 12 from the end. memcpy
    // writes the host's byte order, so this relies on a little-endian machine.
    const auto setLength = [] (juce::MemoryBlock& b, juce::uint32 n) { // little-endian, before the magic
        std::memcpy (static_cast<char*> (b.getData()) + b.getSize() - 12, &n, 4);
    };

    // The byte that many bytes before the manifest's end (it ends where the signature begins).
    const auto manifestByte = [] (juce::MemoryBlock& b, int fromEnd) -> char& {
        // The block ends with signature, length and magic, in that order. Stepping back over the
        // three lands just past the manifest, so fromEnd 1 is its last byte.
        const auto trailer = (size_t) (tnl::platform::packageSignatureSize + 4 + tnl::platform::packageMagicSize);
        return static_cast<char*> (b.getData())[b.getSize() - trailer - (size_t) fromEnd];
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        std::uint32_t status;
    };
    // Damage to the block's structure reads as unsigned. The two UTF-8 cases also break the
    // signature yet expect the same status, so the text check must come before verification.
    // Length 5000 would still fit in the file, which holds 5000 payload bytes plus the block, so
    // the limit itself is what refuses it. The last two cases leave manifest and signature whole
    // and change the payload's content or its size.
    const Case cases[] = {
        { "empty", juce::MemoryBlock(), tnl::platform::packageNotSigned },
        { "payload only", somePayload(), tnl::platform::packageNotSigned },
        { "magic broken", variant ([] (auto& b) { static_cast<char*> (b.getData())[b.getSize() - 1] = 'X'; }), tnl::platform::packageNotSigned },
        { "length past the start", variant ([&] (auto& b) { setLength (b, 0x7fffffff); }), tnl::platform::packageNotSigned },
        { "length over 4096", variant ([&] (auto& b) { setLength (b, 5000); }), tnl::platform::packageNotSigned },
        { "length zero", variant ([&] (auto& b) { setLength (b, 0); }), tnl::platform::packageNotSigned },
        // The manifest's last byte a lead byte, then a byte no UTF-8 text holds.
        { "manifest ends inside a character", variant ([&] (auto& b) { manifestByte (b, 1) = '\xe2'; }), tnl::platform::packageNotSigned },
        { "manifest not UTF-8", variant ([&] (auto& b) { manifestByte (b, 2) = '\xff'; }), tnl::platform::packageNotSigned },
        { "signature byte", variant ([] (auto& b) { static_cast<char*> (b.getData())[b.getSize() - 20] ^= 1; }), tnl::platform::packageSignatureUntrusted },
        { "payload byte", variant ([] (auto& b) { static_cast<char*> (b.getData())[10] ^= 1; }), tnl::platform::packagePayloadMismatch },
        { "cut short", variant ([] (auto& b) { b.removeSection (0, 1); }), tnl::platform::packagePayloadMismatch },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tnl::platform::checkPackageTrust (files.write (c.bytes), keys), c.status) << c.what;

    // These manifests are signed after the edit, so the signature verifies and the status comes
    // from the fields themselves. Only the first element spells out the pair type; the braces
    // after it take theirs from it.
    for (const auto& [edit, status] : { std::pair<std::function<void (tnl::sign::ManifestFields&)>, std::uint32_t> {
                                            [] (auto& f) { f.platform = "linux"; }, tnl::platform::packageForeignProduct },
                                        { [] (auto& f) { f.sha256 = f.sha256.toUpperCase() + "X"; }, tnl::platform::packagePayloadMismatch },
                                        { [] (auto& f) { f.length = 4999; }, tnl::platform::packagePayloadMismatch } })
    {
        auto f = fields;
        // The correct hash goes in before the edit, so the edit that appends an X starts from a
        // real digest and makes it one character too long.
        f.sha256 = tnl::sign::sha256Hex (somePayload().getData(), 5000);
        edit (f);
        EXPECT_EQ (tnl::platform::checkPackageTrust (files.write (tnl::sign::signedPackage (key, somePayload(), f)), keys), status);
    }

    // A file that is not there has its own status, unlike an empty one, which counts as unsigned.
    EXPECT_EQ (tnl::platform::checkPackageTrust (files.folder.getFile().getChildFile ("missing"), keys), tnl::platform::packageUnreadable);
    EXPECT_EQ (tnl::platform::readFileVersion (files.write (somePayload())), "");
}

TEST (PrivateFiles, FreshFolderAndNewFileOnly)
{
    Files files;
    const auto folder = tnl::platform::createPrivateFolder (files.folder.getFile(), "dl-");
    ASSERT_TRUE (folder.isDirectory());
    // The empty braces zero the struct, so if stat fails the mode compares as 0 and the check
    // fails instead of reading leftover memory.
    struct stat st
    {
    };
    ::stat (folder.getFullPathName().toRawUTF8(), &st);
    // The mask drops the file type bits and keeps the permissions: access for the owner and nobody
    // else.
    EXPECT_EQ (st.st_mode & 0777, 0700u);

    const auto file = folder.getChildFile ("a.part");
    {
        // The inner scope destroys the writer before the file's size and mode are checked.
        tnl::platform::PrivateFileWriter w (file);
        ASSERT_TRUE (w.openedOk());
        juce::MemoryBlock data (40000, true);
        EXPECT_TRUE (w.write (data.getData(), data.getSize()));
        EXPECT_TRUE (w.flushToDisk());
    }
    EXPECT_EQ (file.getSize(), 40000);
    ::stat (file.getFullPathName().toRawUTF8(), &st);
    EXPECT_EQ (st.st_mode & 0777, 0600u);

    // Neither an existing file nor a link to one is opened.
    EXPECT_FALSE (tnl::platform::PrivateFileWriter (file).openedOk());
    const auto link = folder.getChildFile ("b.part");
    ASSERT_TRUE (file.createSymbolicLink (link, false));
    EXPECT_FALSE (tnl::platform::PrivateFileWriter (link).openedOk());
    // The size is unchanged, so the refused opens did not truncate the file, either directly or
    // through the link.
    EXPECT_EQ (file.getSize(), 40000);

    // A missing parent is not created; failure comes back as a default File.
    EXPECT_EQ (tnl::platform::createPrivateFolder (folder.getChildFile ("missing"), "x"), juce::File());
}

TEST (JsonGuard, DepthCountsBracketsOutsideStrings)
{
    // Object, array and inner object are open at once, which makes 3.
    EXPECT_EQ (tnl::platform::jsonNestingDepth ("{\"a\": [1, {\"b\": 2}]}"), 3);
    // The escaped quote does not end the string, so the brackets on both sides of it are text and
    // the outer brace alone counts.
    EXPECT_EQ (tnl::platform::jsonNestingDepth ("{\"a\": \"[[[[\\\"[[\"}"), 1);
    // 32 levels are the deepest accepted; the next line shows 33 refused although its brackets
    // balance.
    EXPECT_TRUE (tnl::platform::parseGuardedJson (juce::String::repeatedString ("[", 32) + juce::String::repeatedString ("]", 32)).isArray());
    EXPECT_TRUE (tnl::platform::parseGuardedJson (juce::String::repeatedString ("[", 33) + juce::String::repeatedString ("]", 33)).isVoid());
    EXPECT_TRUE (tnl::platform::parseGuardedJson (juce::String::repeatedString ("[", 300000)).isVoid());
    EXPECT_FALSE (tnl::platform::isJsonObject (tnl::platform::parseGuardedJson ("[1]")));
    EXPECT_TRUE (tnl::platform::isJsonObject (tnl::platform::parseGuardedJson ("{}")));
}

TEST (HeldFile, ReadsTheFileItOpenedWhateverItsNameNamesLater)
{
    Files files;
    const auto key = tnl::sign::SigningKey::generate();
    const std::vector<tnl::platform::PackageKey> keys { { key.publicKey(), "Slot" } };
    tnl::sign::ManifestFields fields;
    fields.version = "1.0.120";
    const auto package = tnl::sign::signedPackage (key, somePayload(), fields);

    const auto file = files.folder.getFile().getChildFile ("a.part");
    // Declared outside the block so that it outlives the writer whose descriptor it is made from.
    tnl::platform::HeldFile held;
    {
        tnl::platform::PrivateFileWriter w (file);
        ASSERT_TRUE (w.write (package.getData(), package.getSize()));
        ASSERT_TRUE (w.flushToDisk());
        // Reopened from the descriptor, not the path, and while the writer still has it open.
        held = tnl::platform::HeldFile::reopen (w.descriptor());
    }
    ASSERT_TRUE (held.isValid());

    // Another file now has the name; the held one is still the signed package.
    files.write (somePayload(), "other");
    ASSERT_TRUE (files.folder.getFile().getChildFile ("other").moveFileTo (file));
    // Going by path finds the unsigned replacement, which proves the name really changed hands
    // before the held file is checked.
    EXPECT_EQ (tnl::platform::checkPackageTrust (file, keys), tnl::platform::packageNotSigned);
    const auto in = held.createInputStream();
    EXPECT_EQ (in->getTotalLength(), (juce::int64) package.getSize());
    EXPECT_EQ (tnl::platform::checkPackageTrust (*in, keys), tnl::platform::packageTrusted);
    // A second stream is taken from the same held file while the first still exists.
    EXPECT_EQ (tnl::platform::readFileVersion (*held.createInputStream()), "1.0.120");

    // Only regular files are held: not a pipe, not a closed descriptor.
    int ends[2];
    ASSERT_EQ (::pipe (ends), 0);
    // This descriptor is open and valid, so it is the file type that gets it refused.
    EXPECT_FALSE (tnl::platform::HeldFile::reopen (ends[0]).isValid());
    ::close (ends[0]);
    ::close (ends[1]);
    // Must follow the close directly: the next file opened could be given the same descriptor
    // number and make this valid again.
    EXPECT_FALSE (tnl::platform::HeldFile::reopen (ends[0]).isValid());
    EXPECT_FALSE (tnl::platform::HeldFile::reopen (-1).isValid());
}
