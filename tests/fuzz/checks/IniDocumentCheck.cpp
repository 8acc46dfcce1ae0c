/*
 * Parses a file's bytes with IniDocument and checks a chain of properties. Written back unchanged,
 * a file must equal its own lines, each ended with the file's line end, and every lookup must
 * agree with a reference reading of the lines. The written text must read the same and must give
 * the same bytes when written again. Two setValue calls, one on an existing key and one adding
 * kNewKey, must each read back, leave every other value alone and change at most their own lines.
 * viewOf flattens a document into (section, key, value) entries so that two documents can be
 * compared.
 */
#include "IniDocumentCheck.h"

#include <cwctype>
#include <utility>
#include <vector>

#include "FuzzInput.h"
#include "IniDocument.h"
#include "ReferenceIni.h"

namespace qzfuzz {

namespace {

using qz::posix::IniDocument;

// Each set writes this value, and the reread document must return exactly it.
constexpr const wchar_t* kNewValue = L"0x5A5A set";
constexpr const wchar_t* kNewKey = L"FuzzAddedKey";

// What the profile functions can read of a document: each section name in
// file order with the keys and values its lookups give.
struct Entry {
  std::wstring section;
  std::wstring key;
  std::wstring value;
  bool operator==(const Entry&) const = default;
};
using View = std::vector<Entry>;

View viewOf(const IniDocument& doc) {
  View view;
  for (const std::wstring& section : doc.sectionNames()) {
    // A section whose key list is absent adds no entries.
    for (const std::wstring& key : doc.keyNames(section).value_or(std::vector<std::wstring>{})) {
      // A listed key with no value still gets an entry, under a marker, so it counts in
      // comparisons.
      view.push_back({section, key, doc.value(section, key).value_or(L"\x1F(none)")});
    }
  }
  return view;
}

std::wstring lowered(const std::wstring& text) {
  std::wstring out;
  for (const wchar_t c : text) {
    out += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  }
  return out;
}

std::string describe(const View& view) {
  std::string text;
  for (const Entry& entry : view) {
    text += "[" + narrow(entry.section) + "] " + narrow(entry.key) + "=" + narrow(entry.value) + "\n";
  }
  return text;
}

// The view without the entries of section/key (the one set).
View without(View view, const std::wstring& section, const std::wstring& key) {
  std::erase_if(view, [&](const Entry& entry) {
    // Names match without regard to case, so a set that reaches a key spelled in another case
    // removes that key from both views.
    return lowered(entry.section) == lowered(section) && lowered(entry.key) == lowered(key);
  });
  return view;
}

bool utf8Text(std::string_view bytes) {
  // Only a leading UTF-16 byte order mark (FF FE or FE FF) counts as non-UTF-8.
  return !bytes.starts_with("\xFF\xFE") && !bytes.starts_with("\xFE\xFF");
}

// A set changes one line or adds a section and key at the end of one: every
// other line of the file is still there, byte for byte and in its place.
std::string checkOtherLines(const std::string& before, const std::string& after) {
  if (!utf8Text(before)) {
    return {};
  }
  const std::vector<std::string_view> was = rawLines(before).lines;
  const std::vector<std::string_view> now = rawLines(after).lines;
  size_t head = 0;
  // The head counts the lines both texts share at the start.
  while (head < was.size() && head < now.size() && was[head] == now[head]) {
    ++head;
  }
  size_t tail = 0;
  // The tail counts shared lines from the end within what the head left, so the two never overlap.
  while (tail < was.size() - head && tail < now.size() - head &&
         was[was.size() - 1 - tail] == now[now.size() - 1 - tail]) {
    ++tail;
  }
  // Example: [a,b] becoming [a,b,[s],k] gives head 2 and tail 0, so no old line changed and two
  // new ones were added, which passes; a third changed line fails.
  if (was.size() - head - tail > 1 || now.size() - head - tail > 2) {
    return "a set changed other lines than its own, from line " + std::to_string(head + 1);
  }
  return {};
}

std::string checkSet(const IniDocument& original, const std::wstring& section, const std::wstring& key) {
  // The copy leaves original intact, so its serialization is the before-state.
  IniDocument doc = original;
  const View before = viewOf(doc);
  doc.setValue(section, key, kNewValue);
  const std::string written = doc.serialize();
  if (std::string problem = checkOtherLines(original.serialize(), written); !problem.empty()) {
    return problem;
  }
  const IniDocument reread = IniDocument::parse(written);
  if (reread.value(section, key) != std::optional<std::wstring>(kNewValue)) {
    return "[" + narrow(section) + "] " + narrow(key) + " set does not read back:\n" + describe(viewOf(reread));
  }
  // Values other than the one set must be unchanged, compared after the set key is dropped from
  // both views.
  if (without(viewOf(reread), section, key) != without(before, section, key)) {
    return "setting [" + narrow(section) + "] " + narrow(key) + " changed other values:\nbefore\n" +
           describe(before) + "after\n" + describe(viewOf(reread));
  }
  return {};
}

// Written back unchanged, a UTF-8 file is its lines as they were, each ended
// the one way the file ends its lines.
std::string expectedUnchanged(std::string_view input) {
  std::string bom;
  // A UTF-8 byte order mark must survive in front, and the lines are split after it.
  if (input.starts_with("\xEF\xBB\xBF")) {
    bom = input.substr(0, 3);
    input.remove_prefix(3);
  }
  const RawLines raw = rawLines(input);
  std::string text = bom;
  for (const std::string_view line : raw.lines) {
    // Every line, the last included, gets the single end the file uses.
    text.append(line).append(raw.crlf ? "\r\n" : "\n");
  }
  return text;
}

// Each section a lookup finds, and each key or bare name in it, reads as
// the line itself says.
std::string checkValues(const IniDocument& doc, std::string_view input) {
  const std::optional<std::vector<ReferenceIniLine>> lines = referenceIniLines(input);
  // Texts with no reference reading skip the value checks.
  if (!lines) {
    return {};
  }
  std::vector<std::wstring> sections;
  for (const ReferenceIniLine& line : *lines) {
    if (line.kind == ReferenceIniLine::Kind::Section) {
      sections.push_back(line.name);
    }
  }
  // Names must come in file order with repeats kept, since each header line adds one.
  if (doc.sectionNames() != sections) {
    return "the section names read are not the file's headers";
  }
  for (const ReferenceEntry& entry : lookupEntries(*lines)) {
    const std::optional<std::wstring> value = doc.value(entry.section, entry.key);
    if (value != entry.value) {
      return "[" + narrow(entry.section) + "] " + narrow(entry.key) + " reads as " +
             (value ? "'" + narrow(*value) + "'" : "nothing") + ", its line says " +
             (entry.value ? "'" + narrow(*entry.value) + "'" : "no value");
    }
  }
  return {};
}

} // namespace

std::string checkIniDocument(std::string_view input) {
  const IniDocument doc = IniDocument::parse(std::string(input));
  const std::string written = doc.serialize();
  // UTF-16 inputs skip only the byte comparison, and the later checks still run.
  if (utf8Text(input) && written != expectedUnchanged(input)) {
    return "a file written back unchanged is not its lines as they were";
  }
  if (std::string problem = checkValues(doc, input); !problem.empty()) {
    return problem;
  }
  const IniDocument reread = IniDocument::parse(written);
  if (viewOf(reread) != viewOf(doc)) {
    return "written back unchanged, the file reads otherwise:\nbefore\n" + describe(viewOf(doc)) + "after\n" +
           describe(viewOf(reread));
  }
  // Writing must be stable: the second serialization gives the first one's bytes.
  if (reread.serialize() != written) {
    return "a file written back unchanged gives other bytes when written again";
  }
  const View view = viewOf(doc);
  const std::vector<std::wstring> sections = doc.sectionNames();
  if (!view.empty()) {
    // The first set overwrites the first existing key.
    if (std::string problem = checkSet(doc, view.front().section, view.front().key); !problem.empty()) {
      return problem;
    }
  }
  // The second set adds a new key to the first section, or to a new section when the file has
  // none.
  return checkSet(doc, sections.empty() ? std::wstring(L"FuzzAddedSection") : sections.front(), kNewKey);
}

} // namespace qzfuzz
