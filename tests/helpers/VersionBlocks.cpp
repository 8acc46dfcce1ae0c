// Version blocks with one thing missing or wrong, for the failure paths of
// getProductVersion; the variant is chosen by the build.
#include "qz/posix/versionblock.h"

namespace {

using qz::versionblock::Contents;
using qz::versionblock::Table;
using qz::versionblock::Text;

#if defined(QZ_BLOCK_BROKEN)
// A block whose root is not a version-information node: its length can be
// read, its contents cannot.
[[gnu::used, gnu::section(".qzversion"), gnu::aligned(4)]] static const uint8_t qz_version_block[16] = {
    16, 0, 0, 0, 0, 0, 'X', 0, 'Y', 0, 0, 0, 0, 0, 0, 0};
#else
constexpr Text kEnglish[] = {{u"ProductName", u"Probe"}, {u"ProductVersion", u"1.0.2.8"}};
constexpr Text kGerman[] = {{u"ProductName", u"Probe"}, {u"ProductVersion", u"2.0.0.1"}};
constexpr Text kNoVersion[] = {{u"ProductName", u"Probe"}, {u"FileVersion", u"1.0.2.8"}};

#if defined(QZ_BLOCK_NO_TRANSLATION)
constexpr Table kTables[] = {{u"040904b0", kEnglish, 2}};
constexpr Contents kContents = {{1, 0, 2, 8}, {1, 0, 2, 8}, kTables, 1, nullptr, 0};
#elif defined(QZ_BLOCK_NO_PRODUCT_VERSION)
// The first translation's table lacks ProductVersion; another table has it.
constexpr Table kTables[] = {{u"040904b0", kNoVersion, 2}, {u"040704e4", kGerman, 2}};
constexpr uint32_t kTranslations[] = {0x04B00409, 0x04E40407};
constexpr Contents kContents = {{1, 0, 2, 8}, {1, 0, 2, 8}, kTables, 2, kTranslations, 2};
#elif defined(QZ_BLOCK_GERMAN_FIRST)
// Two translations: the first one names the table that is read.
constexpr Table kTables[] = {{u"040904b0", kEnglish, 2}, {u"040704e4", kGerman, 2}};
constexpr uint32_t kTranslations[] = {0x04E40407, 0x04B00409};
constexpr Contents kContents = {{2, 0, 0, 1}, {2, 0, 0, 1}, kTables, 2, kTranslations, 2};
#endif

QZ_VERSION_BLOCK(kContents);
#endif

} // namespace
