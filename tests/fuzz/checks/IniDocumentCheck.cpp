#include "IniDocumentCheck.h"

#include <cwctype>
#include <utility>
#include <vector>

#include "FuzzInput.h"
#include "IniDocument.h"

namespace qzfuzz {

namespace {

using qz::posix::IniDocument;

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
    for (const std::wstring& key : doc.keyNames(section).value_or(std::vector<std::wstring>{})) {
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
    return lowered(entry.section) == lowered(section) && lowered(entry.key) == lowered(key);
  });
  return view;
}

std::string checkSet(const IniDocument& original, const std::wstring& section, const std::wstring& key) {
  IniDocument doc = original;
  const View before = viewOf(doc);
  doc.setValue(section, key, kNewValue);
  const IniDocument reread = IniDocument::parse(doc.serialize());
  if (reread.value(section, key) != std::optional<std::wstring>(kNewValue)) {
    return "[" + narrow(section) + "] " + narrow(key) + " set does not read back:\n" + describe(viewOf(reread));
  }
  if (without(viewOf(reread), section, key) != without(before, section, key)) {
    return "setting [" + narrow(section) + "] " + narrow(key) + " changed other values:\nbefore\n" +
           describe(before) + "after\n" + describe(viewOf(reread));
  }
  return {};
}

} // namespace

std::string checkIniDocument(std::string_view input) {
  const IniDocument doc = IniDocument::parse(std::string(input));
  const std::string written = doc.serialize();
  const IniDocument reread = IniDocument::parse(written);
  if (viewOf(reread) != viewOf(doc)) {
    return "written back unchanged, the file reads otherwise:\nbefore\n" + describe(viewOf(doc)) + "after\n" +
           describe(viewOf(reread));
  }
  if (reread.serialize() != written) {
    return "a file written back unchanged gives other bytes when written again";
  }
  const View view = viewOf(doc);
  const std::vector<std::wstring> sections = doc.sectionNames();
  if (!view.empty()) {
    if (std::string problem = checkSet(doc, view.front().section, view.front().key); !problem.empty()) {
      return problem;
    }
  }
  return checkSet(doc, sections.empty() ? std::wstring(L"FuzzAddedSection") : sections.front(), kNewKey);
}

} // namespace qzfuzz
