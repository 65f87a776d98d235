// JSONProperties.h - the properties of a process, carried through the JSON text.
#pragma once

#include "data/Nullable.h"
#include "data/RecordAccessors.h"

// Holds descriptive texts of a process, which the reader fills by member name through visitFields.
class JSONProperties {
public:
  // Starts empty, not null: a member missing from the JSON leaves it empty, an explicit null
  // resets it.
  Text language = std::string();
  Text owner = std::string();
  Text headerFontColor = std::string();
  Text headerBackgroundColor = std::string();
  Text headerLogo = std::string();

  LINTAVO_ACCESSORS(Language, language)
  LINTAVO_ACCESSORS(Owner, owner)
  LINTAVO_ACCESSORS(HeaderFontColor, headerFontColor)
  LINTAVO_ACCESSORS(HeaderBackgroundColor, headerBackgroundColor)
  LINTAVO_ACCESSORS(HeaderLogo, headerLogo)

  template <class Self, class Visitor>
  static void visitFields(Self& self, Visitor&& visit) {
    // Names match exactly, case included; after a rename, the reader would skip the old member as
    // unknown.
    visit("language", self.language);
    visit("owner", self.owner);
    visit("headerFontColor", self.headerFontColor);
    visit("headerBackgroundColor", self.headerBackgroundColor);
    visit("headerLogo", self.headerLogo);
  }
};
