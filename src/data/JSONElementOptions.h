// JSONElementOptions.h - the ten markers of an element.
#pragma once

#include "data/Nullable.h"
#include "data/RecordAccessors.h"

// Keeps an element's marker flags, which start as false rather than absent. Each JSONElement
// creates its own set and owns it through a unique_ptr, and visitFields passes the flags to a
// visitor by name, in declaration order.
class JSONElementOptions {
public:
  Flag multiInstance = false;
  Flag noInterrupt = false;  // non-interrupting event
  Flag adhoc = false;
  Flag loop = false;
  Flag critical = false;
  Flag marked = false;  // the exclusive gateway's marker is shown
  // JSONElement has its own collapsed and expanded fields as well. Nothing in this class keeps the
  // two pairs equal or stops both flags from being true.
  Flag collapsed = false;
  Flag expanded = false;
  Flag join = false;  // converging gateway
  Flag compensation = false;

  LINTAVO_ACCESSORS(MultiInstance, multiInstance)
  LINTAVO_ACCESSORS(NoInterrupt, noInterrupt)
  LINTAVO_ACCESSORS(Adhoc, adhoc)
  LINTAVO_ACCESSORS(Loop, loop)
  LINTAVO_ACCESSORS(Critical, critical)
  LINTAVO_ACCESSORS(Marked, marked)
  LINTAVO_ACCESSORS(Collapsed, collapsed)
  LINTAVO_ACCESSORS(Expanded, expanded)
  LINTAVO_ACCESSORS(Join, join)
  LINTAVO_ACCESSORS(Compensation, compensation)

  template <class Self, class Visitor>
  static void visitFields(Self& self, Visitor&& visit) {
    visit("multiInstance", self.multiInstance);
    visit("noInterrupt", self.noInterrupt);
    visit("adhoc", self.adhoc);
    visit("loop", self.loop);
    visit("critical", self.critical);
    visit("marked", self.marked);
    visit("collapsed", self.collapsed);
    visit("expanded", self.expanded);
    visit("join", self.join);
    visit("compensation", self.compensation);
  }
};
